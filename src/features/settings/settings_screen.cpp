/*
 * Builds the settings page from the session, the stored accounts, the known servers and the update
 * state. Watches on these providers call rebuild(), which makes a fresh body and fills it section
 * by section, so the rows hold values from the time of the build and need no updating of their
 * own. Clicks open dialogs or go through runAccountAction() to the sign-in side, whose functions
 * come from SettingsServices and may be absent. Dialog callbacks hold the page in a QPointer and
 * confirm only while it is still visible.
 */
#include "features/settings/settings_screen.h"

#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/server_profiles.h"
#include "core/platform/license_registry.h"
#include "core/router/app_router.h"
#include "core/session/session_controller.h"
#include "core/settings/settings_controller.h"
#include "core/shell/app_shell.h"
#include "core/shell/shell_destinations.h"
#include "core/shell/shell_session.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/settings_section.h"
#include "core/widgets/snack_bar.h"
#include "core/updates/update_controller.h"
#include "core/widgets/widget_tasks.h"
#include "features/settings/account_deletion.h"
#include "features/settings/profile_dialogs.h"
#include "features/settings/settings_services.h"
#include "features/settings/settings_update_seam.h"
#include "features/settings/settings_widgets_p.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Width in pixels under which a server header moves its button below the name: at 479 it stands
// below, at 480 beside it.
constexpr int kHeaderStackBelow = 480;

// Treats a missing and an empty text alike, so an empty address or number counts as none on file.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Every account action goes through the sign-in runner; a failure becomes an error snack bar.
void runAccountAction(QWidget *context, ProviderScope &scope, SettingsAccountAction kind, const QString &arg = {})
{
    // The coroutine gets guarded pointers, since page and scope may go away before it runs. With
    // no scope left, or no runAccountAction service, the action ends without any effect.
    QPointer<ProviderScope> guard = &scope;
    QPointer<QWidget> page = context;
    runReported(context, [guard, page, kind, arg]() -> QCoro::Task<void> {
        if (!guard)
            co_return;
        const SettingsServices services = guard->read(settingsServicesProvider);
        if (services.runAccountAction)
            co_await services.runAccountAction(page, *guard, kind, arg);
    });
}

// The server of a group: its name with host label and "aktuell", and the way to switch to it.
class ServerGroupHeader final : public QWidget {
public:
    // An empty switchTo means that no button is created; accountsSection() passes one for the
    // current server. A current server whose name differs from its host reads "Name · Host ·
    // aktuell".
    ServerGroupHeader(const ServerEntry &server, std::function<void()> switchTo, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("server-group-header"));
        const DesignTokens &t = DesignTokens::of();
        QString text = server.displayName;
        if (server.hostLabel != server.displayName)
            text += QStringLiteral(" · ") + server.hostLabel;
        if (server.current)
            text += QStringLiteral(" · aktuell");
        m_icon = iconLabel(Icon::Dns, t.textSecondary(), 18, this);
        m_text = textLabel(text, TextRole::TitleSmall, this, {.color = t.textPrimary()});
        m_text->setObjectName(QStringLiteral("server-group-title"));
        m_text->setWordWrap(true);
        // Limits the title to two lines of text plus two pixels: a line spacing of 18 gives 38. A
        // longer title is cut off on screen, but the accessible name below still carries all of
        // it.
        m_text->setMaximumHeight(m_text->fontMetrics().lineSpacing() * 2 + 2);
        m_text->setAccessibleName(text);
        m_text->setAccessibleDescription(QStringLiteral("Überschrift"));
        if (switchTo) {
            m_switch = linkButton(QStringLiteral("Zu diesem Server wechseln"), this);
            m_switch->setObjectName(QStringLiteral("server-group-switch"));
            connect(m_switch, &QPushButton::clicked, this, std::move(switchTo));
        }
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceXs);
        m_grid->setHorizontalSpacing(DesignTokens::kSpaceS);
        m_grid->setVerticalSpacing(0);
        m_grid->addWidget(m_icon, 0, 0, Qt::AlignTop);
        m_grid->addWidget(m_text, 0, 1);
        m_grid->setColumnStretch(1, 1);
        // Puts the button into the grid for the first time. m_below is already false here, so
        // place() has to ask the grid as well whether the button is in it.
        place(false);
    }

    [[nodiscard]] bool buttonBelow() const { return m_below; }

protected:
    // Measures the header's own width, not the window's, so the button follows the room it really
    // has.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place(event->size().width() < kHeaderStackBelow);
    }

private:
    // Moves the button between the column right of the title and the row beneath it. Returns early
    // if there is no button or it already stands where asked, which spares the layout a change on
    // every resize step.
    void place(bool below)
    {
        if (!m_switch || (below == m_below && m_grid->indexOf(m_switch) >= 0))
            return;
        m_below = below;
        // Taken out of its old cell first, so that the layout does not hold the button twice. This
        // changes only the layout; the button remains a child of the header.
        m_grid->removeWidget(m_switch);
        if (below)
            m_grid->addWidget(m_switch, 1, 1, Qt::AlignLeft);
        else
            m_grid->addWidget(m_switch, 0, 2, Qt::AlignVCenter);
    }

    QLabel *m_icon;
    QLabel *m_text;
    // Null if the group offers no switch; place() then has nothing to do.
    QPushButton *m_switch = nullptr;
    QGridLayout *m_grid;
    bool m_below = false;
};

// The menu of an account other than the active one.
QToolButton *accountMenu(const StoredAccount &account, std::function<void(SettingsAccountAction)> run, QWidget *parent)
{
    // The caller's run receives only the kind of action; which account is meant is already bound
    // into it by accountsSection(). Each menu entry keeps its own copy of run, because the entries
    // fire long after this function has returned.
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("account-menu"));
    const QString name = QStringLiteral("Aktionen für ") + account.label();
    setPlainToolTip(button, name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    button->setIcon(tintedIcon(Icon::MoreVert, DesignTokens::of().textSecondary()));
    // A click opens the menu at once, as the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    hideMenuArrow(button);
    button->setCursor(Qt::PointingHandCursor);
    // The button is the parent because QToolButton::setMenu() does not take ownership; this way
    // the menu goes away with its button.
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("account-menu-items"));
    // Both labels lead to the same SwitchTo action. The text only tells the person beforehand that
    // an account which is not signed in will ask for a new sign-in.
    QAction *switchTo = menu->addAction(account.isSignedIn() ? QStringLiteral("Zu diesem Konto wechseln")
                                                             : QStringLiteral("Neu anmelden"));
    QObject::connect(switchTo, &QAction::triggered, button, [run] { run(SettingsAccountAction::SwitchTo); });
    QAction *remove = menu->addAction(QStringLiteral("Abmelden"));
    // Signs out this one account through Remove, unlike the button at the foot of the page, which
    // sends Logout without an account id.
    QObject::connect(remove, &QAction::triggered, button, [run] { run(SettingsAccountAction::Remove); });
    button->setMenu(menu);
    return button;
}

// Shows the version and a description, and on request swaps the description for the licence texts.
// Both areas sit in the same column and exactly one of them is visible. The swap goes one way: the
// button that triggers it disappears with it, and the licences stay until the dialog is closed.
class AboutDialog final : public QWidget {
public:
    AboutDialog(ModalOverlay *overlay, const QString &versionText) : m_overlay(overlay)
    {
        setObjectName(QStringLiteral("about-dialog"));
        const DesignTokens &t = DesignTokens::of();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceM);
        auto *head = new QHBoxLayout;
        head->setSpacing(DesignTokens::kSpaceM);
        head->addWidget(new AppLogo(48, std::nullopt, appLogoPicturePath(), this), 0, Qt::AlignTop);
        auto *titles = new QVBoxLayout;
        titles->setSpacing(DesignTokens::kSpaceXxs);
        titles->addWidget(dialogTitle(QStringLiteral("Über Velmoranthix"), this));
        auto *version = textLabel(QStringLiteral("Version ") + versionText, TextRole::BodyMedium, this,
                                  {.color = t.textSecondary()});
        version->setObjectName(QStringLiteral("about-version"));
        titles->addWidget(version);
        head->addLayout(titles, 1);
        column->addLayout(head);
        m_text = new QWidget(this);
        auto *paragraphs = new QVBoxLayout(m_text);
        paragraphs->setContentsMargins(0, 0, 0, 0);
        paragraphs->setSpacing(DesignTokens::kSpaceS);
        paragraphs->addWidget(textLabel(
            QStringLiteral("Dienstplanung für Pflegestationen – Monatsplanung mit rotierender Schreibreihenfolge, "
                           "Stundenkonten und Regelprüfung nach den Wiener Dienstplanregeln (Morvik, QZW)."),
            TextRole::BodyMedium, m_text, {.color = t.dialogContentText()}));
        paragraphs->addWidget(textLabel(
            QStringLiteral("Die Regelprüfung warnt: gesetzeswidrige Dienste werden rot, Warnungen orange und ungeklärte "
                           "Fälle grau-blau markiert. Die Prüfung ersetzt keine rechtliche Beratung."),
            TextRole::BodyMedium, m_text, {.color = t.dialogContentText()}));
        column->addWidget(m_text);
        m_licenses = new QPlainTextEdit(this);
        m_licenses->setObjectName(QStringLiteral("about-licenses"));
        m_licenses->setReadOnly(true);
        m_licenses->setMinimumHeight(260);
        // Starts hidden and empty; the texts are gathered in showLicenses() only when someone asks
        // for them.
        m_licenses->hide();
        column->addWidget(m_licenses);
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceS);
        row->addStretch(1);
        auto *licenses = linkButton(QStringLiteral("Lizenzen"), this);
        licenses->setObjectName(QStringLiteral("about-show-licenses"));
        connect(licenses, &QPushButton::clicked, this, [this, licenses] {
            showLicenses();
            licenses->hide();
        });
        row->addWidget(licenses);
        auto *close = new QPushButton(QStringLiteral("Schließen"), this);
        close->setObjectName(QStringLiteral("about-close"));
        connect(close, &QPushButton::clicked, this, [this] {
            // The overlay is held in a QPointer and may already be gone when the click arrives.
            if (m_overlay)
                m_overlay->dismiss();
        });
        row->addWidget(close);
        column->addLayout(row);
    }

private:
    // Joins the registered entries into one text, each as package name, blank line and licence,
    // with a ruled line between two entries. A single entry therefore has no rule.
    void showLicenses()
    {
        QStringList parts;
        for (const LicenseEntry &entry : registeredLicenses())
            parts << entry.package() + QStringLiteral("\n\n") + entry.text();
        // Plain text: a licence is shown as written.
        m_licenses->setPlainText(parts.join(QStringLiteral("\n\n――――――――\n\n")));
        m_text->hide();
        m_licenses->show();
    }

    QPointer<ModalOverlay> m_overlay;
    QWidget *m_text;
    QPlainTextEdit *m_licenses;
};

// Inside a holder that the frame shows; the button itself follows the width.
QToolButton *settingsBackButton(ProviderScope &scope, QWidget *page)
{
    // Made without a parent; the constructor of SettingsScreen puts it into the holder's layout,
    // which adopts it.
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("settings-back"));
    back->setIcon(tintedIcon(Icon::ArrowBack, DesignTokens::of().textPrimary()));
    back->setAccessibleName(QStringLiteral("Zurück"));
    back->setToolTip(QStringLiteral("Zurück"));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    QPointer<ProviderScope> guard = &scope;
    QObject::connect(back, &QToolButton::clicked, back, [guard, page] {
        // page tells returnToPreviousBranch() where the request comes from; without a scope there
        // is nothing to navigate with.
        if (guard)
            returnToPreviousBranch(page, *guard);
    });
    return back;
}

} // namespace

// The fixed text is used as long as installedVersionText() has no value. Once it has one, the
// watch on the update state sees the difference and rebuilds the page with it.
QString settingsVersionText(ProviderScope &scope)
{
    return installedVersionText(scope).value_or(QStringLiteral("1.0.1"));
}

// The dialog gets the overlay so that its button can dismiss it, and the content is set before the
// overlay opens. The version comes in as text, so the dialog shows what the caller shows.
ModalOverlay *showAboutDialog(QWidget *context, const QString &versionText)
{
    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog, .maxWidth = 520});
    overlay->setObjectName(QStringLiteral("about-overlay"));
    overlay->setContent(new AboutDialog(overlay, versionText));
    overlay->open();
    return overlay;
}

// Sets up the parts that outlive a rebuild, namely the frame and the back button, and then the
// watches. The sections are left to rebuild(), which replaces them as a whole.
SettingsScreen::SettingsScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("settings-screen"));
    auto *holder = new QWidget;
    auto *holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    // The holder stays in the header while the button inside it is shown or hidden, so the
    // visibility set here and in resizeEvent() does not compete with what the frame does to the
    // holder.
    m_back = settingsBackButton(scope, this);
    holderRow->addWidget(m_back);
    m_content = settingsScreenFrame(this, scope, QStringLiteral("settings-column"), holder);
    m_back->setVisible(settingsInHeader(isWide(this)));

    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &) { rebuild(); }, false);
    watchProvider(this, scope, accountsControllerProvider, [this](const AccountsState &) { rebuild(); }, false);
    watchProvider(this, scope, knownServersProvider, [this](const QList<ServerEntry> &) { rebuild(); }, false);
    // The version and the tiles' presence: the tiles follow the rest of the state themselves.
    watchProvider(this, scope, updateControllerProvider, [this](const UpdateState &) {
        const bool supported = settingsShowsUpdateTiles(m_scope);
        const std::optional<QString> version = installedVersionText(m_scope);
        // A change that touches neither value ends here, for a rebuild would replace every section
        // of the page. A change of the version from 1.0.1 to 1.0.2 passes, because the about row
        // prints it.
        if (supported == m_updateSupported && version == m_installedVersion)
            return;
        m_updateSupported = supported;
        m_installedVersion = version;
        rebuild();
    }, false);
    // Both values are recorded at the start, so that the first update event is compared with what
    // the page was built from and not with the members' initial values.
    m_updateSupported = settingsShowsUpdateTiles(scope);
    m_installedVersion = installedVersionText(scope);
    // Registered last and, unlike the others, without the trailing false. Its callback needs
    // m_content, and the constructor does not call rebuild() directly.
    watchProvider(this, scope, advancedOptionsProvider, [this](const bool &) { rebuild(); });
}

void SettingsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The same rule as in the constructor, applied again because a new width can move the page
    // across the limit of isWide().
    m_back->setVisible(settingsInHeader(isWide(this)));
}

// Discards the old body and builds all sections anew from the current provider values. Rows and
// their connections are not reused, so code elsewhere must not keep pointers to them.
void SettingsScreen::rebuild()
{
    // Has to come first: the sections created below take m_body as their parent, and the returned
    // layout is the one they are added to.
    QVBoxLayout *body = replaceSettingsBody(m_content, m_body);
    ProviderScope &scope = m_scope;
    const DesignTokens &t = DesignTokens::of();
    const bool hasUser = scope.read(sessionProvider).has_value();
    // profileSection() reads the session without a check, so it may be called only when there is
    // one. The accounts, the settings entry and the about section do not need a signed-in person.
    if (hasUser)
        body->addWidget(profileSection());
    body->addWidget(accountsSection());

    auto *settings = new SettingsSection(QStringLiteral("Einstellungen"), {}, m_body);
    settings->setObjectName(QStringLiteral("section-settings"));
    auto *app = new SettingsEntry(QStringLiteral("Einstellungen"),
                                  scope.read(advancedOptionsProvider) ? QStringLiteral("Benachrichtigungen, Organisation und Server")
                                                                      : QStringLiteral("Benachrichtigungen und Organisation"),
                                  true, iconLabel(Icon::Settings, t.textSecondary(), 22, nullptr));
    app->setObjectName(QStringLiteral("settings-app"));
    QPointer<ProviderScope> guard(&m_scope);
    connect(app, &QPushButton::clicked, this, [guard] {
        if (guard)
            guard->read(appRouterProvider)->go(QStringLiteral("/settings/app"));
    });
    settings->addEntry(app);
    body->addWidget(settings);
    body->addWidget(aboutSection());

    auto *logout = new QPushButton(QStringLiteral("Abmelden"), m_body);
    logout->setMinimumHeight(40);
    logout->setCursor(Qt::PointingHandCursor);
    logout->setObjectName(QStringLiteral("settings-logout"));
    logout->setIcon(tintedIcon(Icon::Logout, t.scheme().error));
    setButtonTone(logout, ButtonTone::ErrorOutlined);
    connect(logout, &QPushButton::clicked, this, [this] { runAccountAction(this, m_scope, SettingsAccountAction::Logout); });
    body->addWidget(logout, 0, Qt::AlignLeft);

    // The section for deleting the account needs a signed-in person, like the profile, and extra
    // space sets it apart from the sign-out button.
    if (hasUser) {
        body->addSpacing(DesignTokens::kSpaceXl);
        body->addWidget(new DeleteAccountSection(scope, m_body));
    }
    // The body enters the page only now, when it is filled, at the first place in the column.
    m_content->insertWidget(0, m_body);
}

// "E-Mail ändern" for an address on file, else "E-Mail hinterlegen"; either may wait for its link.
SettingsEntry *SettingsScreen::emailEntry(const UserDto &user)
{
    const DesignTokens &t = DesignTokens::of();
    QPointer<SettingsScreen> self(this);
    const SettingsServices services = m_scope.read(settingsServicesProvider);
    // The pending address is independent of the one on file, which gives four cases: with an
    // address the row shows it, plus the pending change if there is one; without, it either asks
    // for an address or reminds of the link already sent.
    const bool pending = present(user.pendingEmail);
    SettingsEntry *email = nullptr;
    if (present(user.email)) {
        const QString current = *user.email;
        // The wording for a pending change comes from a service; without that service the row
        // falls back to the current address alone.
        const QString subtitle = pending && services.pendingChangeText ? services.pendingChangeText(current, *user.pendingEmail)
                                                                       : current;
        email = new SettingsEntry(QStringLiteral("E-Mail ändern"), subtitle, true,
                                  iconLabel(Icon::Mail, t.textSecondary(), 22, nullptr));
        // Address and user are copied into the click handler, so the dialog opens with the values
        // this row was built from. A changed session leads to a rebuild and thereby to a new
        // handler. The services are read again at the click.
        connect(email, &QPushButton::clicked, this, [this, self, current, user] {
            const SettingsServices services = m_scope.read(settingsServicesProvider);
            if (!services.showOwnEmailDialog)
                return;
            services.showOwnEmailDialog(this, m_scope, current, user.pendingEmail, [self, current](std::optional<QString> sentTo) {
                // No value means that nothing was sent. A page that is gone or hidden shows no
                // message either.
                if (!sentTo || !self || !self->isVisible())
                    return;
                // The result equal to the address on file means that the change was withdrawn. A
                // different result means a change is waiting, and the message names the current
                // address, because the link that releases it went there.
                showInfoSnackBar(self, *sentTo == current
                                           ? QStringLiteral("Änderung zurückgezogen – deine Adresse bleibt ") + current
                                                 + QStringLiteral(".")
                                           : QStringLiteral("Bitte gib die Änderung über den Link frei, den wir an ") + current
                                                 + QStringLiteral(" geschickt haben."));
            });
        });
    } else {
        // Without an address on file the pending one moves into the title, provided the service
        // for its wording exists; otherwise the title stays the plain invitation, while the
        // subtitle still points to the link.
        const QString title = pending && services.pendingEmailText ? services.pendingEmailText(*user.pendingEmail)
                                                                   : QStringLiteral("E-Mail hinterlegen");
        email = new SettingsEntry(title,
                                  pending ? QStringLiteral("Öffne den Link in der E-Mail. Andere Adresse? Hier tippen.")
                                          : QStringLiteral("Damit kannst du dich auch ohne Code anmelden."),
                                  true, iconLabel(Icon::AlternateEmail, t.textSecondary(), 22, nullptr));
        connect(email, &QPushButton::clicked, this, [this, self] {
            const SettingsServices services = m_scope.read(settingsServicesProvider);
            if (!services.showOwnEmailDialog)
                return;
            services.showOwnEmailDialog(this, m_scope, std::nullopt, std::nullopt, [self](std::optional<QString> sentTo) {
                if (!sentTo || !self || !self->isVisible())
                    return;
                // Here the message names the address that was just entered, since the link goes to
                // that one; with an address on file it goes to the current one.
                showInfoSnackBar(self, QStringLiteral("Fast geschafft – bitte bestätige den Link, den wir an ") + *sentTo
                                           + QStringLiteral(" geschickt haben."));
            });
        });
    }
    return email;
}

// May be called only while a session exists; rebuild() checks this. The rows pass the user on by
// copy, so an open dialog does not depend on this section surviving a rebuild.
QWidget *SettingsScreen::profileSection()
{
    ProviderScope &scope = m_scope;
    const DesignTokens &t = DesignTokens::of();
    // A copy on purpose: user below refers into it and has to stay valid to the end of the method.
    const Session session = *scope.read(sessionProvider);
    const UserDto &user = session.user;
    auto *section = new SettingsSection(QStringLiteral("Profil"), {}, m_body);
    section->setObjectName(QStringLiteral("section-profile"));

    QStringList identity;
    if (present(user.email))
        identity << *user.email;
    // Station and organization may each be missing; their role is then passed as an empty
    // optional, so that neither is read when absent.
    const QString role = sessionRoleLabel(session.station ? session.station->role : std::nullopt, session.isOrgAdmin(),
                                          session.organization ? std::optional(session.organization->role) : std::nullopt,
                                          user.gender);
    if (!role.isEmpty())
        identity << role;
    // Address and role are joined only as far as they exist: both give "address · role", one alone
    // stands without the dot, and with neither the subtitle is empty.
    auto *who = new SettingsEntry(user.displayName, identity.join(QStringLiteral(" · ")), false,
                                  new AvatarInitials(user.displayName, 40));
    who->setObjectName(QStringLiteral("settings-identity"));
    section->addEntry(who);

    QPointer<SettingsScreen> self(this);
    // Makes the result callback for the three dialogs below. Each call binds its own message and a
    // copy of the guarded page pointer, so the callback can run after this method has ended; a
    // cancelled dialog reports false and shows nothing.
    auto confirm = [self](const QString &message) {
        return [self, message](bool saved) {
            if (saved && self && self->isVisible())
                showInfoSnackBar(self, message);
        };
    };

    auto *profile = new SettingsEntry(QStringLiteral("Profil bearbeiten"), QString(), true,
                                      iconLabel(Icon::Edit, t.textSecondary(), 22, nullptr));
    profile->setObjectName(QStringLiteral("settings-profile"));
    connect(profile, &QPushButton::clicked, this, [this, user, confirm] {
        showEditProfileDialog(this, m_scope, user, confirm(QStringLiteral("Profil gespeichert.")));
    });
    section->addEntry(profile);

    // Prefers the formatted number and falls back to the stored one. The formatted number counts
    // only if a stored one exists; otherwise the row invites the person to add it.
    const QString phoneSubtitle =
        present(user.phone) ? (present(user.phoneDisplay) ? *user.phoneDisplay : *user.phone)
                                  + QStringLiteral(" · nur für Leitungen sichtbar")
                            : QStringLiteral("Optional – nur für Leitungen sichtbar");
    auto *phone = new SettingsEntry(QStringLiteral("Telefonnummer"), phoneSubtitle, true,
                                    iconLabel(Icon::ContactPhone, t.textSecondary(), 22, nullptr));
    phone->setObjectName(QStringLiteral("settings-phone"));
    connect(phone, &QPushButton::clicked, this, [this, user, confirm] {
        showOwnPhoneDialog(this, m_scope, user, confirm(QStringLiteral("Telefonnummer gespeichert.")));
    });
    section->addEntry(phone);

    SettingsEntry *email = emailEntry(user);
    // Named here and not in emailEntry(), so both variants of the row carry the same name.
    email->setObjectName(QStringLiteral("settings-email"));
    section->addEntry(email);

    // Only the label depends on whether a password exists; both cases open the same dialog, which
    // is not given the user.
    auto *password = new SettingsEntry(user.hasPassword ? QStringLiteral("Passwort ändern") : QStringLiteral("Passwort festlegen"),
                                       QString(), true, iconLabel(Icon::Lock, t.textSecondary(), 22, nullptr));
    password->setObjectName(QStringLiteral("settings-password"));
    connect(password, &QPushButton::clicked, this, [this, confirm] {
        showChangePasswordDialog(this, m_scope, confirm(QStringLiteral("Passwort gespeichert.")));
    });
    section->addEntry(password);
    return section;
}

// Lists the accounts grouped by server, followed by the entries for adding an account and for
// signing out of all. Headers appear only if there is more than one group to tell apart.
QWidget *SettingsScreen::accountsSection()
{
    ProviderScope &scope = m_scope;
    const DesignTokens &t = DesignTokens::of();
    const SettingsServices services = scope.read(settingsServicesProvider);
    const AccountsState accounts = scope.read(accountsControllerProvider);
    QList<ServerEntry> groups;
    ServerEntry current;
    for (const ServerEntry &server : scope.read(knownServersProvider)) {
        if (server.current)
            current = server;
        // The current server is listed even without accounts, other servers only if they have
        // some. Example: the current one with none, a second with two and a third with none give
        // two groups, so headers are shown.
        if (server.current || !server.accounts.isEmpty())
            groups << server;
    }
    const bool multiServer = groups.size() >= 2;
    auto *section = new SettingsSection(QStringLiteral("Konten"), {}, m_body);
    section->setObjectName(QStringLiteral("section-accounts"));
    for (const ServerEntry &server : groups) {
        if (multiServer) {
            // Stays empty for the current server, which makes its header leave out the button.
            std::function<void()> switchTo;
            if (!server.current) {
                // Copied because the click handler outlives the loop and its server variable.
                const QString baseUrl = server.baseUrl;
                switchTo = [this, baseUrl] { runAccountAction(this, m_scope, SettingsAccountAction::SwitchServer, baseUrl); };
            }
            section->addEntry(new ServerGroupHeader(server, std::move(switchTo), section));
        }
        // Without these two services there are no account tiles; the headers and the entries
        // further down are still built.
        if (!services.orderedAccounts || !services.accountTile)
            continue;
        for (const StoredAccount &account : services.orderedAccounts(accounts, server.baseUrl)) {
            const bool active = account.id == accounts.activeId;
            const QString id = account.id;
            QWidget *menu = nullptr;
            // The active account gets no menu, so accountTile() receives null for it.
            if (!active) {
                menu = accountMenu(account, [this, id](SettingsAccountAction kind) {
                    runAccountAction(this, m_scope, kind, id);
                }, nullptr);
            }
            // The menu was created without a parent and is handed to the tile here, which has to
            // place it.
            QAbstractButton *tile = services.accountTile(account, active, menu, section);
            tile->setObjectName(QStringLiteral("settings-account"));
            // A click on the tile does the same as the first menu entry. It is connected for the
            // active account too, so SwitchTo can arrive with the id that is already active.
            connect(tile, &QAbstractButton::clicked, this,
                    [this, id] { runAccountAction(this, m_scope, SettingsAccountAction::SwitchTo, id); });
            section->addEntry(tile);
        }
    }
    // With several groups on the page the subtitle names the current server, so it is clear where
    // the new account will belong.
    auto *add = new SettingsEntry(QStringLiteral("Konto hinzufügen"),
                                  multiServer ? QStringLiteral("Auf ") + current.displayName
                                                    + QStringLiteral(" – die anderen Konten bleiben angemeldet")
                                              : QStringLiteral("Die anderen Konten bleiben angemeldet"),
                                  true, iconLabel(Icon::PersonAdd, t.textSecondary(), 22, nullptr));
    add->setObjectName(QStringLiteral("settings-add-account"));
    connect(add, &QPushButton::clicked, this, [this] { runAccountAction(this, m_scope, SettingsAccountAction::Add); });
    section->addEntry(add);
    // Counts the accounts of the whole state, not those of one group: one account on each of two
    // servers is enough for the entry to appear.
    if (accounts.accounts.size() >= 2) {
        auto *all = new SettingsEntry(QStringLiteral("Alle abmelden"), QString(), true,
                                      iconLabel(Icon::Logout, t.scheme().error, 22, nullptr));
        all->setObjectName(QStringLiteral("settings-logout-all"));
        all->setTitleColor(t.scheme().error);
        connect(all, &QPushButton::clicked, this, [this] { runAccountAction(this, m_scope, SettingsAccountAction::LogoutAll); });
        section->addEntry(all);
    }
    return section;
}

// The row and the dialog it opens use the same version text, fixed at the time of the build.
QWidget *SettingsScreen::aboutSection()
{
    ProviderScope &scope = m_scope;
    auto *section = new SettingsSection(QStringLiteral("Über"), {}, m_body);
    section->setObjectName(QStringLiteral("section-about"));
    const QString version = settingsVersionText(scope);
    // Grey like every other row's icon: the program's coloured logo stood out of the list.
    auto *about = new SettingsEntry(QStringLiteral("Über Velmoranthix"), QStringLiteral("Version ") + version, true,
                                    iconLabel(Icon::Info, DesignTokens::of().textSecondary(), 22, nullptr));
    about->setObjectName(QStringLiteral("settings-about"));
    connect(about, &QPushButton::clicked, this, [this, version] { showAboutDialog(this, version); });
    section->addEntry(about);
    // The same question that the watch in the constructor asks; when its answer changes, the page
    // is rebuilt and the tiles appear or vanish here.
    if (settingsShowsUpdateTiles(scope)) {
        for (QWidget *tile : settingsUpdateTiles(scope, section))
            section->addEntry(tile);
    }
    return section;
}
