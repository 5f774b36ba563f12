/*
 * Shows the stored accounts as a list to pick from and carries out the pick, such as switching,
 * adding or signing out accounts, opening the settings or changing the server.
 * showAccountSwitcher() puts an AccountSwitcherPanel into a sheet. The panel changes nothing
 * itself: it emits picked() with an AccountAction, which ends the sheet and comes back as its
 * result. AccountActionRunner::run() then reads the provider state afresh, asks for confirmation
 * before accounts are removed and hands over to the auth controller, the router or the server
 * switcher. When accounts, servers or the advanced option change, the panel rebuilds its whole
 * body from the providers instead of updating rows in place.
 */
#include "features/auth/account_switcher.h"

#include "core/api/server_address.h"
#include "core/auth/auth_controller.h"
#include "core/auth/server_profiles.h"
#include "core/models/organization_enums.h"
#include "core/models/wire_enum.h"
#include "core/router/app_router.h"
#include "core/settings/settings_controller.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/pill.h"
#include "core/widgets/widget_tasks.h"
#include "features/auth/login_flow.h"
#include "features/auth/server_switcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Used as a style sheet min-height, which measures the content box. The rows have no border and no
// vertical padding, so it is also the height of the whole row.
constexpr int kAccountActionRowHeight = 44;
constexpr qreal kLeadBadgePadX = 9;

// The lead's mark beside a name: a badge with the room of a name's tag.
PillMetrics leadBadgeMetrics()
{
    // Starts from the normal badge metrics and replaces the horizontal padding alone, so other
    // changes to the badge style carry over.
    PillMetrics metrics = pillMetrics(PillStyle::Badge);
    metrics.padX = kLeadBadgePadX;
    return metrics;
}

// A label for text inside rows and headings. Mouse events pass through it, so inside a button the
// click and the hover reach the button and not the label.
QLabel *switcherText(const QString &text, QWidget *parent, bool wrap = false)
{
    auto *label = new QLabel(text, parent);
    // Account and server names go through here. Without PlainText, QLabel would guess the format
    // and could render a name containing markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Builds one flat, left-aligned row. The style sheet colours the label alone, so the caller has to
// pass an icon already tinted to match.
QPushButton *actionRow(const QIcon &icon, const QString &label, const QColor &colour, QWidget *parent)
{
    auto *row = new QPushButton(icon, label, parent);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setIconSize(QSize(20, 20));
    // The height belongs in the sheet: polishing applies the application sheet's
    // button min-height, which would replace a minimum set on the widget.
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 0 %1px; color: %2;"
                                      " min-height: %4px; font-weight: 600; background: transparent; }"
                                      " QPushButton:hover { background: %3; }")
                           .arg(DesignTokens::kSpaceL)
                           .arg(colour.name(), DesignTokens::of(parent).hoverOverlay().name(QColor::HexArgb))
                           .arg(kAccountActionRowHeight));
    return row;
}

// Words the line under the title. The count is left out when exactly one account is shown, while
// zero takes the plural branch. With advanced set, 2 shown and 3 others give "2 Konten auf diesem
// Server · 3 auf anderen Servern".
QString accountsSummary(int shown, int others, bool advanced)
{
    QString text;
    if (shown == 1)
        text = QStringLiteral("Angemeldet auf diesem Gerät");
    else
        text = QString::number(shown)
            + (advanced ? QStringLiteral(" Konten auf diesem Server") : QStringLiteral(" Konten auf diesem Gerät"));
    if (others > 0)
        text += QStringLiteral(" · ") + QString::number(others) + QStringLiteral(" auf anderen Servern");
    return text;
}

// "Alle abmelden": how many accounts go, and from which servers when there are several.
QString logoutAllMessage(int count, const QList<ServerEntry> &known)
{
    // Servers without accounts are left out, so the choice of wording depends on how many servers
    // lose accounts and not on how many are known. With 3 accounts spread over A and B the text
    // starts "Alle 3 Konten auf allen Servern (A, B)"; with all 3 on A no server is named.
    QStringList servers;
    for (const ServerEntry &entry : known) {
        if (!entry.accounts.isEmpty())
            servers << entry.displayName;
    }
    return servers.size() < 2
        ? QStringLiteral("Alle ") + QString::number(count)
            + QStringLiteral(" Konten werden von diesem Gerät entfernt. Du kannst dich jederzeit wieder anmelden.")
        : QStringLiteral("Alle ") + QString::number(count) + QStringLiteral(" Konten auf allen Servern (")
            + servers.join(QStringLiteral(", "))
            + QStringLiteral(") werden von diesem Gerät entfernt. Du kannst dich jederzeit wieder anmelden.");
}

// The server named, else the current one.
std::optional<ServerEntry> serverToLogOut(const QList<ServerEntry> &known, const std::optional<QString> &baseUrl)
{
    // sameServer() decides the match, not plain string equality. The search goes on to the current
    // server when no address is given and also when no known server matches it. The result is
    // empty if no entry is marked current either.
    for (const ServerEntry &candidate : known) {
        if (baseUrl && sameServer(candidate.baseUrl, *baseUrl))
            return candidate;
    }
    std::optional<ServerEntry> current;
    for (const ServerEntry &candidate : known) {
        if (candidate.current)
            current = candidate;
    }
    return current;
}

QString logoutServerMessage(int count, const ServerEntry &entry)
{
    // Article, noun and verb must agree with the count, so it is tested twice: 1 gives "Das Konto
    // … wird", 2 gives "Die 2 Konten … werden".
    return (count == 1 ? QStringLiteral("Das Konto")
                       : QStringLiteral("Die ") + QString::number(count) + QStringLiteral(" Konten"))
        + QStringLiteral(" auf ") + entry.displayName + QStringLiteral(" (") + entry.hostLabel + QStringLiteral(") ")
        + (count == 1 ? QStringLiteral("wird") : QStringLiteral("werden"))
        + QStringLiteral(" von diesem Gerät entfernt. Deine Konten auf anderen Servern bleiben angemeldet.");
}

// The heading of one server's accounts when they come from several servers.
QWidget *serverGroupHeading(const ServerEntry &entry, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *group = new QWidget(parent);
    group->setObjectName(QStringLiteral("accountSwitcherGroup"));
    auto *groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL,
                                 DesignTokens::kSpaceXs);
    groupRow->setSpacing(DesignTokens::kSpaceS);
    auto *icon = new QLabel(group);
    // Rendered for the label's pixel ratio so that the 16 pixel icon stays sharp on scaled
    // screens.
    icon->setPixmap(iconPixmap(Icon::Dns, tokens.textSecondary(), 16, icon->devicePixelRatioF()));
    groupRow->addWidget(icon);
    QString text = entry.displayName;
    // The host is added only when it says more than the display name, so a server shown under its
    // host name does not appear as "host · host".
    if (entry.hostLabel != entry.displayName)
        text += QStringLiteral(" · ") + entry.hostLabel;
    auto *label = switcherText(text, group);
    setTextColor(label, tokens.textSecondary());
    setTextWeight(label, QFont::DemiBold);
    groupRow->addWidget(label, 1);
    return group;
}

} // namespace

// The active account first, then the others in the order of byRecentUse(), both limited to one
// server if an address is given. With A active on server 1 and a recent order of B (server 2), A,
// C (server 1), no address gives A, B, C and the address of server 1 gives A, C.
QList<StoredAccount> orderedAccounts(const AccountsState &accounts, const std::optional<QString> &serverBaseUrl)
{
    auto onServer = [&serverBaseUrl](const StoredAccount &account) {
        return !serverBaseUrl || sameServer(account.serverBaseUrl, *serverBaseUrl);
    };
    QList<StoredAccount> out;
    const auto active = accounts.active();
    // An active account on another server is not put in front; the filter applies to it as to the
    // rest.
    if (active && onServer(*active))
        out.push_back(*active);
    for (const StoredAccount &account : accounts.byRecentUse()) {
        // The active account was dealt with above, so it is skipped here by id. Without this it
        // would be listed twice.
        if (active && account.id == active->id)
            continue;
        if (onServer(account))
            out.push_back(account);
    }
    return out;
}

QString accountConfirmName(const StoredAccount &account)
{
    // An address made of blanks counts as missing, and the label is used instead.
    const QString email = account.email.value_or(QString()).trimmed();
    return email.isEmpty() ? account.label() : email;
}

// --- AccountActionRunner

QCoro::Task<void> AccountActionRunner::run(QWidget *context, AccountAction action) const
{
    // The scope is copied to a local and the widget is held by a QPointer because the coroutine
    // can be suspended for as long as a dialog is open. Code after a co_await must use locals and
    // not members, and must expect the page to be gone.
    ProviderScope *scope = m_scope;
    QPointer<QWidget> page(context);
    auto &auth = scope->controller(authControllerProvider);
    // A snapshot from the start of the action. Messages and lookups below work on it, and it does
    // not follow changes made while a dialog is open.
    const AccountsState accounts = scope->read(accountsControllerProvider);
    switch (action.kind) {
    case AccountActionKind::SwitchTo: {
        // The id comes from a row drawn earlier, so the account may have been removed since. In
        // that case nothing happens.
        const auto account = accounts.byId(action.accountId);
        if (!account)
            co_return;
        // A signed-out account goes straight to its sign-in form, past the chooser.
        if (!account->isSignedIn())
            scope->controller(accountChooserSkippedProvider).skip();
        co_await auth.switchAccount(account->id);
        co_return;
    }
    case AccountActionKind::Add:
        co_await auth.addAccount();
        co_return;
    case AccountActionKind::Settings:
        if (const auto router = scope->read(appRouterProvider))
            router->go(QStringLiteral("/settings"));
        co_return;
    case AccountActionKind::Logout:
        co_await logout(page);
        co_return;
    case AccountActionKind::LogoutAll: {
        const QString message =
            logoutAllMessage(int(accounts.accounts.size()), scope->read(knownServersProvider));
        if (co_await awaitConfirmDialog(page, QStringLiteral("Alle Konten abmelden?"), message,
                                        QStringLiteral("Alle abmelden"), {.destructive = true}))
            co_await auth.logoutAll();
        co_return;
    }
    case AccountActionKind::Remove: {
        const auto account = accounts.byId(action.accountId);
        if (!account)
            co_return;
        // Removing the active account also decides where the app goes next, so it takes the path
        // of "Abmelden", whose dialog can name the following account. Other accounts need only the
        // short question below.
        if (accounts.activeId == account->id) {
            co_await logout(page);
            co_return;
        }
        if (co_await awaitConfirmDialog(page, QStringLiteral("Konto abmelden?"),
                                        accountConfirmName(*account) + QStringLiteral(" wird von diesem Gerät entfernt."),
                                        QStringLiteral("Abmelden"), {.destructive = true}))
            co_await auth.logoutAccount(account->id);
        co_return;
    }
    case AccountActionKind::Servers:
        if (page)
            showServerSwitcher(page, *scope);
        co_return;
    case AccountActionKind::SwitchServer: {
        // The action carries its server as an optional; without one there is nothing to switch to.
        if (!action.serverBaseUrl)
            co_return;
        // Named first: a temporary inside the co_await would be destroyed twice (GCC 12).
        const ServerPick pick{*action.serverBaseUrl};
        co_await ServerPickRunner::of(*scope).run(pick);
        co_return;
    }
    case AccountActionKind::LogoutServer: {
        const std::optional<ServerEntry> entry =
            serverToLogOut(scope->read(knownServersProvider), action.serverBaseUrl);
        if (!entry)
            co_return;
        // The dialog text, the count and the logout call below all use the address of the entry
        // found, not the one in the action. What the user confirms is therefore the server that is
        // logged out, even when the entry came from the fallback to the current server.
        const QString message = logoutServerMessage(int(accounts.onServer(entry->baseUrl).size()), *entry);
        if (co_await awaitConfirmDialog(page, QStringLiteral("Alle Konten auf ") + entry->displayName
                                                  + QStringLiteral(" abmelden?"),
                                        message, QStringLiteral("Abmelden"), {.destructive = true}))
            co_await auth.logoutServer(entry->baseUrl);
        co_return;
    }
    }
}

// Asks before signing out the active account and says which account takes over. Used for
// "Abmelden" and for removing the account that is active.
QCoro::Task<void> AccountActionRunner::logout(QWidget *context) const
{
    ProviderScope *scope = m_scope;
    QPointer<QWidget> page(context);
    const AccountsState accounts = scope->read(accountsControllerProvider);
    const auto active = accounts.active();
    // Needed for the message alone: logout() below gets no account to continue with. If the
    // controller's choice of the next account changes, this call has to change with it, or the
    // dialog announces the wrong one.
    const auto next = active ? accounts.mostRecentSignedIn(active->id, active->serverBaseUrl) : std::nullopt;
    // The title counts all stored accounts, while the message depends on there being a next one.
    // Several accounts without a next one therefore give the longer title with the general
    // message.
    const QString title = accounts.accounts.size() < 2 ? QStringLiteral("Abmelden?")
                                                       : QStringLiteral("Von diesem Konto abmelden?");
    QString message = QStringLiteral("Du kannst dich jederzeit wieder anmelden.");
    if (active && next) {
        QString where;
        // The server is named only if the next account is on a different one, for example "Danach
        // geht es mit Bea auf Nord weiter." On the same server, or if no known server matches, the
        // place stays empty.
        if (!sameServer(next->serverBaseUrl, active->serverBaseUrl)) {
            for (const ServerEntry &entry : scope->read(knownServersProvider)) {
                if (sameServer(entry.baseUrl, next->serverBaseUrl)) {
                    where = QStringLiteral(" auf ") + entry.displayName;
                    break;
                }
            }
        }
        message = accountConfirmName(*active) + QStringLiteral(" wird von diesem Gerät entfernt. Danach geht es mit ")
            + next->label() + where + QStringLiteral(" weiter.");
    }
    if (co_await awaitConfirmDialog(page, title, message, QStringLiteral("Abmelden"), {.destructive = true}))
        co_await scope->controller(authControllerProvider).logout();
}

// --- AccountTile

AccountTile::AccountTile(const StoredAccount &account, AccountTileOptions options, QWidget *parent)
    : QPushButton(parent), m_account(account)
{
    // The tile is a QPushButton without text of its own; everything visible is laid out on top of
    // it. The avatar, labels and marks created here let mouse events through, so that the whole
    // surface acts as one button.
    setObjectName(QStringLiteral("accountTile"));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const DesignTokens &tokens = DesignTokens::of(this);
    const bool signedOut = !account.isSignedIn();
    // Two options, because a caller can mark the active account by avatar and tick and still leave
    // the row without the tint.
    const bool tinted = options.active && options.highlightActive;
    // Tinted while it is the active account.
    setThemeVariant(this, ThemeVariant::ListRow);
    setStyleProperty(this, kCurrentRowProperty, tinted);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceL, options.large ? DesignTokens::kSpaceM : DesignTokens::kSpaceS,
                            DesignTokens::kSpaceS, options.large ? DesignTokens::kSpaceM : DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceM);
    auto *avatar = new AvatarInitials(account.label(), options.large ? 44 : 36,
                                      signedOut ? std::optional<QColor>(tokens.textDisabled()) : std::nullopt,
                                      options.active, this);
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(avatar, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(DesignTokens::kSpaceXxs);
    auto *nameRow = new QHBoxLayout();
    nameRow->setSpacing(DesignTokens::kSpaceS);
    auto *name = new ElidedTextLabel(account.label(), this);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    name->setObjectName(QStringLiteral("accountTileName"));
    QFont nameFont = tokens.textStyle(options.large ? TextRole::TitleMedium : TextRole::BodyLarge).font(font());
    if (options.large)
        nameFont.setWeight(QFont::Bold);
    name->setFont(nameFont);
    // No stretch on the name and all of it on the space after the badge, so the badge sits right
    // beside the name and not at the far edge.
    nameRow->addWidget(name, 0);
    if (account.stationLead) {
        auto *badge = new Pill({.text = enumLabel(StationRole::StationAdmin),
                                .tone = {.fill = tokens.scheme().secondaryContainer,
                                         .text = tokens.scheme().onSecondaryContainer},
                                .style = PillStyle::Badge,
                                .metrics = leadBadgeMetrics()},
                               this);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        nameRow->addWidget(badge, 0, Qt::AlignVCenter);
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    const QString email = account.email.value_or(QString());
    // The label can be the address itself; the second line is left out then so that it does not
    // appear twice. The spoken name below applies the same test.
    if (!email.isEmpty() && email != account.label()) {
        auto *line = new ElidedTextLabel(email, this);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        setTextColor(line, tokens.textSecondary());
        texts->addWidget(line);
    }
    const QString organisation = account.organisationName.value_or(QString());
    if (!organisation.isEmpty()) {
        auto *line = new ElidedTextLabel(organisation, this);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        setTextColor(line, tokens.textSecondary());
        texts->addWidget(line);
    }
    if (signedOut) {
        auto *expired = new QHBoxLayout();
        expired->setSpacing(DesignTokens::kSpaceXs);
        auto *mark = new QLabel(this);
        mark->setPixmap(iconPixmap(Icon::Error, tokens.scheme().error, 14, mark->devicePixelRatioF()));
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        expired->addWidget(mark);
        auto *text = switcherText(QStringLiteral("Anmeldung abgelaufen"), this);
        text->setObjectName(QStringLiteral("accountTileExpired"));
        setTextColor(text, tokens.scheme().error);
        expired->addWidget(text, 1);
        texts->addLayout(expired);
    }
    row->addLayout(texts, 1);

    // A trailing widget takes the place of the tick. It is not made transparent for the mouse, so
    // a button passed here receives its own clicks and does not trigger the tile.
    if (options.trailing) {
        options.trailing->setParent(this);
        row->addWidget(options.trailing, 0, Qt::AlignVCenter);
    } else if (options.active) {
        auto *check = new QLabel(this);
        check->setObjectName(QStringLiteral("accountTileCheck"));
        check->setPixmap(iconPixmap(Icon::Check, tokens.scheme().primary, 20, check->devicePixelRatioF()));
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(check, 0, Qt::AlignVCenter);
    }
    // The button has no text a screen reader could fall back on, so the name is put together here,
    // with the expired state that is otherwise shown by colour, icon and a separate label.
    QStringList spoken{account.label()};
    if (!email.isEmpty() && email != account.label())
        spoken << email;
    if (signedOut)
        spoken << QStringLiteral("Anmeldung abgelaufen");
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

QSize AccountTile::sizeHint() const
{
    // QPushButton computes its hint from its own text and icon, both empty here, and ignores a
    // layout. With the Fixed vertical policy that hint sets the height, so the tile would cut off
    // its lines without this override.
    return layout() ? layout()->sizeHint() : QPushButton::sizeHint();
}

QSize AccountTile::minimumSizeHint() const
{
    // The same for the lower bound, taken from the layout's minimum so that the lines keep their
    // height when space is short.
    return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
}

// --- AccountSwitcherPanel

AccountSwitcherPanel::AccountSwitcherPanel(ProviderScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_content(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("accountSwitcherPanel"));
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    // One generic lambda serves four watchers with different value types. The value passed in is
    // ignored, since rebuild() reads the providers itself.
    auto refresh = [this](const auto &) { rebuild(); };
    watchProvider(this, scope, accountsControllerProvider, std::function<void(const AccountsState &)>(refresh), false);
    watchProvider(this, scope, currentServerProvider, std::function<void(const ServerEntry &)>(refresh), false);
    watchProvider(this, scope, advancedOptionsProvider, std::function<void(const bool &)>(refresh), false);
    watchProvider(this, scope, knownServersProvider, std::function<void(const QList<ServerEntry> &)>(refresh), false);
    // Fills the panel the first time; the watchers above take care of later changes.
    rebuild();
}

void AccountSwitcherPanel::rebuild()
{
    // A rebuild can be set off while a click in the old body is still being handled, so the body
    // must not be deleted at once. It is removed when control returns to the event loop, and
    // hidden until then because a hidden widget takes no room in the layout beside its successor.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_content->addWidget(m_body);
    const DesignTokens &tokens = DesignTokens::of(this);
    const AccountsState accounts = m_scope.read(accountsControllerProvider);
    const ServerEntry current = m_scope.read(currentServerProvider);
    const bool advanced = m_scope.read(advancedOptionsProvider);
    // With advanced options the list is limited to the current server; otherwise no address is
    // passed and accounts of all servers are listed.
    const QList<StoredAccount> shown = orderedAccounts(accounts, advanced ? std::optional(current.baseUrl) : std::nullopt);
    // Accounts left out by the server filter. With 5 stored and 2 on the current server this is 3,
    // which feeds the summary and decides on the server logout row below.
    const int others = int(accounts.accounts.size() - shown.size());

    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, DesignTokens::kSpaceL, 0, DesignTokens::kSpaceS);
    column->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(DesignTokens::kSpaceL, 0, DesignTokens::kSpaceL, 0);
    auto *title = switcherText(QStringLiteral("Konten"), m_body);
    title->setFont(tokens.textStyle(TextRole::TitleLarge).font(font()));
    header->addWidget(title, 1);
    if (advanced) {
        auto *chip = new QPushButton(QStringLiteral("Server: ") + current.displayName + QStringLiteral("  ▾"), m_body);
        chip->setObjectName(QStringLiteral("accountSwitcherServerChip"));
        // Spells out the host and what the button does, since the visible text has just the name
        // and an arrow.
        chip->setAccessibleName(QStringLiteral("Server: ") + current.displayName + QStringLiteral(", ") + current.hostLabel
                                + QStringLiteral(". Server wechseln"));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this] { emit picked({.kind = AccountActionKind::Servers}); });
        header->addWidget(chip);
    }
    column->addLayout(header);
    auto *summary = switcherText(accountsSummary(int(shown.size()), others, advanced), m_body, true);
    summary->setObjectName(QStringLiteral("accountSwitcherSummary"));
    summary->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceXs, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    setTextColor(summary, tokens.textSecondary());
    column->addWidget(summary);
    column->addWidget(divider(Qt::Horizontal, {}, m_body));

    // Captures the accounts by reference and is therefore for use within rebuild() only. The click
    // handler outlives this call, which is why it gets its own copy of the id.
    auto addTile = [this, column, &accounts](const StoredAccount &account) {
        auto *tile = new AccountTile(account, {.active = accounts.activeId == account.id}, m_body);
        const QString id = account.id;
        connect(tile, &QPushButton::clicked, this,
                [this, id] { emit picked({.kind = AccountActionKind::SwitchTo, .accountId = id}); });
        column->addWidget(tile);
        column->addWidget(divider(Qt::Horizontal, {}, m_body));
    };
    // Stays empty with advanced options, where the list covers one server and the chip already
    // names it.
    QList<ServerEntry> groups;
    if (!advanced) {
        for (const ServerEntry &entry : m_scope.read(knownServersProvider)) {
            if (!entry.accounts.isEmpty())
                groups << entry;
        }
    }
    // Headings appear from two servers with accounts upwards. Each group is ordered on its own, so
    // the active account leads its group but not necessarily the whole list, as the groups follow
    // the order of the known servers.
    if (groups.size() >= 2) {
        for (const ServerEntry &entry : std::as_const(groups)) {
            column->addWidget(serverGroupHeading(entry, m_body));
            for (const StoredAccount &account : orderedAccounts(accounts, entry.baseUrl))
                addTile(account);
        }
    } else {
        for (const StoredAccount &account : shown)
            addTile(account);
    }

    // Returns a click handler holding its own copy of the action, because the handler runs long
    // after the temporary passed in is gone.
    auto pick = [this](AccountAction action) { return [this, action] { emit picked(action); }; };
    const QColor errorColour = tokens.scheme().error;
    auto *add = actionRow(tintedIcon(Icon::Add, tokens.scheme().primary), QStringLiteral("Konto hinzufügen"),
                          tokens.scheme().primary, m_body);
    connect(add, &QPushButton::clicked, this, pick({.kind = AccountActionKind::Add}));
    column->addWidget(add);
    column->addWidget(divider(Qt::Horizontal, {}, m_body));
    auto *settings = actionRow(tintedIcon(Icon::Settings, tokens.textSecondary()), QStringLiteral("Einstellungen"),
                               tokens.textPrimary(), m_body);
    connect(settings, &QPushButton::clicked, this, pick({.kind = AccountActionKind::Settings}));
    column->addWidget(settings);
    auto *logout = actionRow(tintedIcon(Icon::Logout, errorColour), QStringLiteral("Abmelden"), errorColour, m_body);
    connect(logout, &QPushButton::clicked, this, pick({.kind = AccountActionKind::Logout}));
    column->addWidget(logout);
    // Offered only where it differs from its neighbours. With 2 accounts here and 1 elsewhere both
    // this row and "Alle abmelden" appear; with 2 here and none elsewhere they would do the same,
    // and with 1 here there is no group to sign out.
    if (advanced && shown.size() >= 2 && others >= 1) {
        auto *row = actionRow(tintedIcon(Icon::Logout, errorColour), QStringLiteral("Alle auf diesem Server abmelden"),
                              errorColour, m_body);
        connect(row, &QPushButton::clicked, this,
                pick({.kind = AccountActionKind::LogoutServer, .serverBaseUrl = current.baseUrl}));
        column->addWidget(row);
    }
    // Counts the accounts of all servers, not just those shown, so with advanced options the row
    // can appear under a single tile.
    if (accounts.accounts.size() >= 2) {
        auto *row = actionRow(tintedIcon(Icon::Logout, errorColour), QStringLiteral("Alle abmelden"), errorColour, m_body);
        connect(row, &QPushButton::clicked, this, pick({.kind = AccountActionKind::LogoutAll}));
        column->addWidget(row);
    }
}

void showAccountSwitcher(QWidget *context, ProviderScope &scope)
{
    // The sheet stays open after this function has returned, so the page is guarded by a QPointer.
    // The scope is kept as a plain pointer and must outlive the sheet and the action started from
    // it.
    QPointer<QWidget> page(context);
    ProviderScope *scopePtr = &scope;
    showAdaptiveSheet(
        context,
        [scopePtr](ModalOverlay *sheet, std::function<void()>) {
            auto *panel = new AccountSwitcherPanel(*scopePtr);
            QObject::connect(panel, &AccountSwitcherPanel::picked, sheet,
                             [sheet](const AccountAction &action) { sheet->finish(action); });
            return panel;
        },
        {.maxWidth = 360},
        [page, scopePtr](const std::any &result) {
            const auto action = sheetResult<AccountAction>(result);
            // There is no action if the sheet was closed without a pick, and no page if it was
            // destroyed meanwhile; nothing is run in either case.
            if (!action || !page)
                return;
            QWidget *target = page;
            // A lambda's captures live in the closure and not in the coroutine frame. run() takes
            // the widget and the action by value, and nothing captured is read after the co_await;
            // keep it that way when adding steps.
            runReported(page, [scopePtr, target, action = *action]() -> QCoro::Task<void> {
                co_await AccountActionRunner::of(*scopePtr).run(target, action);
            });
        });
}
