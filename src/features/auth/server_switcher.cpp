/*
 * Lists the known servers with their reachability, lets the user add, rename or remove one, and
 * applies a choice. ServerSwitcherPanel only emits picked; its owner ends the sheet or page and
 * then hands the pick to ServerPickRunner, which does the switch. Probes run as coroutines beside
 * the list: those for known servers fill m_reachability and rebuild the rows, those for a typed
 * address are matched by a generation counter. Coroutines and dialog callbacks that use the panel
 * hold a QPointer to it, as it may be deleted before they finish.
 */
#include "features/auth/server_switcher.h"

#include "core/api/api_client.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_timings.h"
#include "core/settings/settings_controller.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/widget_tasks.h"
#include "features/auth/login_controls.h"
#include "features/auth/login_flow.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kServerMarkSize = 18;  // the "◉" of the current server

// Keeps "no text" apart from "empty text": a result that holds no QString gives nullopt, a saved
// empty name gives an empty string. The rename action relies on this difference.
std::optional<QString> sheetlessResult(const std::any &result)
{
    if (const QString *text = std::any_cast<QString>(&result))
        return *text;
    return std::nullopt;
}

// Both an unknown state and Checking keep the secondary colour; only a finished probe gives green
// or the error colour.
void styleBadge(QLabel *badge, std::optional<Reachability> state)
{
    const DesignTokens &tokens = DesignTokens::of(badge);
    QColor colour = tokens.textSecondary();
    if (state == Reachability::Reachable)
        colour = tokens.markGreen();
    else if (state == Reachability::Unreachable)
        colour = tokens.scheme().error;
    badge->setText(reachabilityText(state));
    setTextColor(badge, colour);
    setTextWeight(badge, QFont::DemiBold);
}

} // namespace

// Returns the open overlay, or null without a context. onResult gets the trimmed name after
// saving, or nullopt when the overlay finished without a text; it is not called once the context
// is gone.
ModalOverlay *showServerRenameDialog(QWidget *context, const ServerEntry &entry,
                                     std::function<void(std::optional<QString>)> onResult)
{
    if (!context)
        return nullptr;
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("serverRenameDialog"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    auto *title = plainLabel(QStringLiteral("Server umbenennen"), content);
    setThemeVariant(title, ThemeVariant::DialogTitle);
    column->addWidget(title);
    auto *host = plainLabel(entry.hostLabel, content);
    setThemeVariant(host, ThemeVariant::DialogContent);
    column->addWidget(host);
    column->addWidget(plainLabel(QStringLiteral("Name"), content));
    auto *field = new QLineEdit(entry.label.value_or(QString()), content);
    field->setObjectName(QStringLiteral("serverRenameField"));
    // QLineEdit cuts text that is already longer, so an existing label over 40 characters is
    // shortened on opening.
    field->setMaxLength(40);
    // The name that applies without an own label. It is shown as placeholder and in the help line,
    // so the effect of an empty field is visible.
    const QString defaultName = serverDisplayName(entry.baseUrl);
    field->setPlaceholderText(defaultName);
    column->addWidget(field);
    auto *help = plainLabel(QStringLiteral("Leer = „") + defaultName + QStringLiteral("“"), content);
    setThemeVariant(help, ThemeVariant::FieldHelp);
    column->addWidget(help);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), content);
    setThemeVariant(cancel, ThemeVariant::TextButton);
    buttons->addWidget(cancel);
    auto *save = new QPushButton(QStringLiteral("Speichern"), content);
    save->setObjectName(QStringLiteral("serverRenameSave"));
    setThemeVariant(save, ThemeVariant::FilledButton);
    buttons->addWidget(save);
    column->addLayout(buttons);

    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog, .maxWidth = 400});
    overlay->setContent(content);
    // Shared by the button and the Enter key, so both save the same trimmed text.
    auto accept = [overlay, field] { overlay->finish(field->text().trimmed()); };
    QObject::connect(save, &QPushButton::clicked, overlay, accept);
    QObject::connect(field, &QLineEdit::returnPressed, overlay, accept);
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->requestDismiss(); });
    // Saving and cancelling are both answered here; the type of the result tells them apart.
    QObject::connect(overlay, &ModalOverlay::finished, overlay, [overlay, onResult = std::move(onResult)] {
        if (overlay->hasContext() && onResult)
            onResult(sheetlessResult(overlay->result()));
    });
    overlay->open();
    field->setFocus(Qt::OtherFocusReason);
    // Typing replaces the old name at once.
    field->selectAll();
    return overlay;
}

// Reachable and Unreachable have their own texts; Checking and an unknown state share the last
// one.
QString reachabilityText(std::optional<Reachability> state)
{
    if (state == Reachability::Reachable)
        return QStringLiteral("erreichbar");
    if (state == Reachability::Unreachable)
        return QStringLiteral("nicht erreichbar");
    return QStringLiteral("prüfe …");
}

// Applies a pick in one of two ways. If an account is being added and none is active, the server
// becomes the target for the new account; otherwise the app switches to it.
QCoro::Task<void> ServerPickRunner::run(ServerPick pick) const
{
    // Copied into the coroutine's frame, so nothing after a suspension reads the runner itself.
    ProviderScope *scope = m_scope;
    // Comes first, before accounts are loaded or any state is changed.
    requireSecureServer(pick.baseUrl);
    // Waits for the accounts, because the choice below would be wrong on a state that is not
    // loaded yet.
    const AccountsState accounts = co_await scope->controller(accountsControllerProvider).ensureLoaded();
    auto &auth = scope->controller(authControllerProvider);
    if (!accounts.active() && accounts.adding) {
        co_await auth.addAccount(pick.baseUrl);
        co_return;
    }
    // Reset before the switch, so that the switch already runs with the cleared value.
    scope->controller(accountChooserSkippedProvider).reset();
    co_await auth.switchServer(pick.baseUrl);
}

// Builds the list card and the hidden form for a new address, then starts the probes. The probes
// come after the widgets because their answers call rebuildList, which needs m_list.
ServerSwitcherPanel::ServerSwitcherPanel(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("serverSwitcherPanel"));
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl,
                               DesignTokens::kSpaceXl);
    column->setSpacing(DesignTokens::kSpaceM);
    auto *title = plainLabel(QStringLiteral("Server"), this);
    title->setFont(tokens.textStyle(TextRole::TitleLarge).font(font()));
    column->addWidget(title);
    // Read once: the sentence does not change while the panel is open.
    const AccountsState accounts = scope.read(accountsControllerProvider);
    column->addWidget(plainLabel(
        (!accounts.active() && accounts.adding)
            ? QStringLiteral("Auf welchem Server möchtest du das Konto hinzufügen?")
            : QStringLiteral("Deine Konten sind je Server gespeichert – beim Wechsel siehst du nur die Konten dieses Servers."),
        this));

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("knownServers"));
    card->setAccessibleName(QStringLiteral("Bekannte Server"));
    setThemeVariant(card, ThemeVariant::Card);
    m_list = new QVBoxLayout(card);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    column->addWidget(card);

    // Link and form take turns: showing the form hides the link. The lambda uses m_form and
    // m_address, which are created further down but exist before a click can arrive.
    m_addButton = new LoginTextLink(QStringLiteral("Anderen Server hinzufügen"), [this] {
        m_addButton->hide();
        m_form->show();
        m_address->setFocus();
    }, this);
    column->addWidget(m_addButton, 0, Qt::AlignLeft);

    m_form = new QWidget(this);
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(plainLabel(QStringLiteral("Anderen Server hinzufügen"), m_form));
    auto *fieldRow = new QHBoxLayout();
    m_address = new QLineEdit(m_form);
    m_address->setObjectName(QStringLiteral("serverAddressField"));
    m_address->setPlaceholderText(QStringLiteral("https://dienstplan.klinik.example/api"));
    m_address->setAccessibleName(QStringLiteral("Serveradresse"));
    m_address->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText);
    fieldRow->addWidget(m_address, 1);
    m_addressBadge = new QLabel(m_form);
    m_addressBadge->setObjectName(QStringLiteral("serverAddressBadge"));
    m_addressBadge->hide();
    fieldRow->addWidget(m_addressBadge);
    form->addLayout(fieldRow);
    m_addressError = plainLabel(QString(), m_form);
    m_addressError->setObjectName(QStringLiteral("serverAddressError"));
    setTextColor(m_addressError, tokens.fieldErrorText());
    m_addressError->hide();
    form->addWidget(m_addressError);
    auto *submit = new LoginPrimaryButton(QStringLiteral("Hinzufügen und wechseln"), m_form);
    form->addWidget(submit);
    m_form->hide();
    column->addWidget(m_form);
    column->addStretch(1);

    // Single shot and restarted on each valid edit, so a probe starts only after typing has paused
    // for the set interval.
    m_probeTimer.setSingleShot(true);
    m_probeTimer.setInterval(scope.read(authTimingsProvider).probeDebounce);
    connect(&m_probeTimer, &QTimer::timeout, this, &ServerSwitcherPanel::probeNewAddress);
    connect(m_address, &QLineEdit::textChanged, this, &ServerSwitcherPanel::onAddressChanged);
    connect(m_address, &QLineEdit::returnPressed, this, &ServerSwitcherPanel::submitNewAddress);
    connect(submit, &QPushButton::clicked, this, &ServerSwitcherPanel::submitNewAddress);

    // Only the servers known when the panel opens are probed.
    for (const ServerEntry &entry : scope.read(knownServersProvider)) {
        // A plain-http server elsewhere is not asked: it is only shown, to be corrected.
        if (m_reachability.contains(entry.baseUrl) || isInsecureServer(entry.baseUrl))
            continue;
        // Marked before the probe starts, so a server listed twice is asked once and its row has a
        // state from the start.
        m_reachability.insert(entry.baseUrl, Reachability::Checking);
        runReported(this, probeKnown(entry.baseUrl));
    }
    // A rename, a removal or a change of the current server reaches the rows through this watch;
    // the actions themselves do not touch the list.
    watchProvider(this, scope, knownServersProvider, [this](const QList<ServerEntry> &) { rebuildList(); });
}

// Gives nullopt for a server that was not probed, which is shown with the same text as Checking.
std::optional<Reachability> ServerSwitcherPanel::reachabilityOf(const QString &baseUrl) const
{
    const auto it = m_reachability.constFind(baseUrl);
    return it == m_reachability.cend() ? std::nullopt : std::optional<Reachability>(*it);
}

// Asks one known server and redraws the list with the answer. baseUrl is taken by value, since the
// entry it came from may be gone when the answer arrives.
QCoro::Task<void> ServerSwitcherPanel::probeKnown(QString baseUrl)
{
    QPointer<ServerSwitcherPanel> self(this);
    const bool up = co_await m_scope.controller(settingsControllerProvider).isReachable(baseUrl);
    if (!self)
        co_return;
    m_reachability.insert(baseUrl, up ? Reachability::Reachable : Reachability::Unreachable);
    rebuildList();
}

// Runs on every edit, also on the setText in correctAddress. It discards the old result and its
// error, then starts the waiting time anew if the text is a valid address.
void ServerSwitcherPanel::onAddressChanged(const QString &text)
{
    m_probeTimer.stop();
    // Makes answers still on their way outdated. A probe started at generation 5 finds 6 after one
    // more edit and is dropped in probeAddress.
    ++m_generation;
    m_addressError->hide();
    // A returned value is a fault. An incomplete address is not reported while typing; the badge
    // just disappears, and submitNewAddress shows the fault.
    if (validateServerBaseUrl(text)) {
        m_addressChecking = false;
        m_addressResult.reset();
    } else {
        // Set when the wait begins, not when the probe does, so the badge reads as checking during
        // the pause too.
        m_addressChecking = true;
        m_addressResult.reset();
        m_probeTimer.start();
    }
    showNewAddressBadge();
}

// Pairs the text with the present generation, so the answer can be matched to exactly this input.
void ServerSwitcherPanel::probeNewAddress()
{
    runReported(this, probeAddress(ApiClient::normalizeBaseUrl(m_address->text()), m_generation));
}

QCoro::Task<void> ServerSwitcherPanel::probeAddress(QString address, int generation)
{
    QPointer<ServerSwitcherPanel> self(this);
    const bool up = co_await m_scope.controller(settingsControllerProvider).isReachable(address);
    // A late answer for an earlier text never overwrites the newer one.
    if (!self || generation != m_generation)
        co_return;
    // The checking flag has to be cleared as well, because showNewAddressBadge ignores a result
    // while it is set.
    m_addressChecking = false;
    m_addressResult = up;
    showNewAddressBadge();
}

// Shows one of three things: nothing without a valid address, the checking text while waiting or
// probing, and the outcome afterwards.
void ServerSwitcherPanel::showNewAddressBadge()
{
    if (!m_addressChecking && !m_addressResult) {
        m_addressBadge->hide();
        return;
    }
    std::optional<Reachability> state;
    if (!m_addressChecking && m_addressResult)
        state = *m_addressResult ? Reachability::Reachable : Reachability::Unreachable;
    styleBadge(m_addressBadge, state);
    m_addressBadge->show();
}

// Validates again, because Enter and the button work at any time, even before the probe has
// answered. The probe's result does not hold back the pick.
void ServerSwitcherPanel::submitNewAddress()
{
    if (const auto fault = validateServerBaseUrl(m_address->text())) {
        m_addressError->setText(*fault);
        m_addressError->show();
        return;
    }
    emit picked(ServerPick{ApiClient::normalizeBaseUrl(m_address->text())});
}

// Opens the form with an address that must be changed to https and explains why.
void ServerSwitcherPanel::correctAddress(const QString &address)
{
    m_addButton->hide();
    m_form->show();
    // Has to come before the error is shown: a changed text runs onAddressChanged, which hides the
    // error line.
    m_address->setText(address);
    m_addressError->setText(httpsRequiredMessage());
    m_addressError->show();
    m_address->setFocus();
    m_address->setCursorPosition(int(address.indexOf(QStringLiteral("://"))));
}

// Replaces all rows instead of updating them, so a row can keep the values of its entry as fixed
// copies. Dividers stand only between rows: three servers give two.
void ServerSwitcherPanel::rebuildList()
{
    ContentSlot(m_list).clear();
    const QList<ServerEntry> servers = m_scope.read(knownServersProvider);
    for (int i = 0; i < servers.size(); ++i) {
        if (i > 0) {
            m_list->addWidget(divider(Qt::Horizontal));
        }
        m_list->addWidget(rowFor(servers[i]));
    }
}

// Builds one row from an entry: mark, texts, badge and menu. The parts of the accessible name are
// collected in spoken along the way, in the order in which they appear.
QWidget *ServerSwitcherPanel::rowFor(const ServerEntry &entry)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *row = new ContentButton();
    row->setObjectName(QStringLiteral("serverRow"));
    row->setCursor(Qt::PointingHandCursor);
    // Checkable so that the current server is exposed as selected. A click toggles such a button
    // by itself, which the click handler below undoes.
    row->setCheckable(true);
    row->setChecked(entry.current);
    exposeAsSelectable(row, SelectableRole::Button);
    // Tinted while it is the current server.
    setThemeVariant(row, ThemeVariant::ListRow);
    setStyleProperty(row, kCurrentRowProperty, entry.current);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM);
    auto *mark = new QLabel(entry.current ? QStringLiteral("◉") : QStringLiteral("○"), row);
    setTextColor(mark, tokens.scheme().primary);
    setTextPixelSize(mark, kServerMarkSize);
    layout->addWidget(mark);
    auto *texts = new QVBoxLayout();
    auto *name = plainLabel(entry.displayName, row);
    setTextWeight(name, QFont::DemiBold);
    texts->addWidget(name);
    QStringList spoken{entry.displayName};
    // Without an own label the two may be equal; the host is then neither shown nor spoken twice.
    if (entry.hostLabel != entry.displayName) {
        // A host has few places to break: cut it rather than clip it beside the badge.
        auto *host = new ElidedTextLabel(entry.hostLabel, row);
        setTextColor(host, tokens.textSecondary());
        texts->addWidget(host);
        spoken << entry.hostLabel;
    }
    const QString count = accountCountLabel(int(entry.accounts.size()));
    auto *countLabel = plainLabel(count, row);
    setTextColor(countLabel, tokens.textSecondary());
    texts->addWidget(countLabel);
    spoken << count;
    // Such a server is not probed by the constructor, so the row carries the https message in
    // place of a badge, and a click leads to correction instead of a pick.
    const bool insecure = isInsecureServer(entry.baseUrl);
    if (insecure) {
        auto *fault = plainLabel(httpsRequiredMessage(), row);
        fault->setObjectName(QStringLiteral("serverInsecure"));
        setTextColor(fault, tokens.fieldErrorText());
        texts->addWidget(fault);
        spoken << httpsRequiredMessage();
    }
    layout->addLayout(texts, 1);
    if (!insecure) {
        auto *badge = new QLabel(row);
        badge->setObjectName(QStringLiteral("reachabilityBadge"));
        const auto state = reachabilityOf(entry.baseUrl);
        styleBadge(badge, state);
        layout->addWidget(badge);
        spoken << reachabilityText(state);
    }
    row->setAccessibleName(spoken.join(QStringLiteral(", ")));

    auto *menu = new QMenu(row);
    const QString baseUrl = entry.baseUrl;
    // The entry is copied into the action, because the list may be rebuilt while the dialog is
    // open. A cancelled dialog gives no name and changes nothing.
    menu->addAction(QStringLiteral("Umbenennen"), this, [this, entry] {
        QPointer<ServerSwitcherPanel> self(this);
        showServerRenameDialog(this, entry, [self, baseUrl = entry.baseUrl](const std::optional<QString> &name) {
            // An empty name removes the own label, so the default name applies again.
            if (name && self)
                self->m_scope.controller(serverProfilesProvider).rename(baseUrl, *name);
        });
    });
    // The production server gets no remove action at all. For others the text names what stands in
    // the way, and accounts come before being current: a current server with accounts asks to sign
    // them out first.
    if (!entry.production()) {
        QString text = QStringLiteral("Server entfernen");
        if (!entry.accounts.isEmpty())
            text = QStringLiteral("Server entfernen – erst die Konten abmelden");
        else if (entry.current)
            text = QStringLiteral("Server entfernen – zuerst anderen Server wählen");
        QAction *remove = menu->addAction(text);
        // removable() alone decides whether the action can be used; the text only explains.
        remove->setEnabled(entry.removable());
        const QString message = entry.displayName + QStringLiteral(" (") + entry.hostLabel
            + QStringLiteral(") wird aus der Liste entfernt. Du kannst ihn jederzeit wieder hinzufügen.");
        // Address and message are copies, so the dialog does not depend on the row. The removal
        // runs only after confirmation and while the panel still exists.
        connect(remove, &QAction::triggered, this, [this, baseUrl, message] {
            QPointer<ServerSwitcherPanel> self(this);
            showConfirmDialog(this, QStringLiteral("Server entfernen?"), message, QStringLiteral("Entfernen"),
                              {.destructive = true}, [self, baseUrl](bool confirmed) {
                                  if (confirmed && self)
                                      self->m_scope.controller(serverProfilesProvider).remove(baseUrl);
                              });
        });
    }
    QToolButton *menuButton = rowMenuButton(entry.displayName, menu, row);
    menuButton->setObjectName(QStringLiteral("serverMenu"));
    layout->addWidget(menuButton);
    // Works on copies made when the row was built, so it needs no lookup in the list.
    connect(row, &QPushButton::clicked, this, [this, row, baseUrl, current = entry.current, insecure] {
        row->setChecked(current); // the mark follows the current server, not the tap
        if (insecure) {
            // Not used: the address goes into the field, to be corrected to https.
            correctAddress(baseUrl);
            return;
        }
        emit picked(ServerPick{baseUrl});
    });
    return row;
}

// Opens the panel in a sheet over the context. A pick travels as the sheet's result: picked ends
// the sheet with it, and the result callback then runs the switch.
void showServerSwitcher(QWidget *context, ProviderScope &scope)
{
    // The page may be deleted while the sheet is open; the callback then drops the pick.
    QPointer<QWidget> page(context);
    ProviderScope *scopePtr = &scope;
    showAdaptiveSheet(
        context,
        [scopePtr](ModalOverlay *sheet, std::function<void()>) {
            auto *panel = new ServerSwitcherPanel(*scopePtr);
            // Bound to the sheet, so the connection ends with it.
            QObject::connect(panel, &ServerSwitcherPanel::picked, sheet,
                             [sheet](const ServerPick &pick) { sheet->finish(pick); });
            return panel;
        },
        {.maxWidth = 460},
        [page, scopePtr](const std::any &result) {
            // Empty when the sheet ended without a pick; nothing is switched then.
            const auto pick = sheetResult<ServerPick>(result);
            if (!pick || !page)
                return;
            // Runs as a task of the page and not of the panel, which belongs to the sheet that has
            // just ended.
            runReported(page, [scopePtr, pick = *pick]() -> QCoro::Task<void> {
                co_await ServerPickRunner::of(*scopePtr).run(pick);
            });
        });
}
