/*
 * Shows an organisation's login codes as a list that can be narrowed by status and station, and
 * lets an active code be revoked. The filter state lives in two members, the chosen status and the
 * all-stations switch, and query() turns them into the key of the provider that loads the list. A
 * chip click changes that state first, then redraws the chips, then puts in a list view for the
 * new query. The session decides whether the all-stations switch is offered. Revoking runs as a
 * coroutine beside the list, so it holds guarded pointers and checks them again after each wait.
 */
#include "features/admin/login_codes/login_codes_overview.h"

#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/login_codes/login_code_actions.h"
#include "features/admin/login_codes/member_login_code_actions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace {

// The badge before a code: an invitation in blue, a member's login code in grey.
constexpr QRgb kInviteBadgeIcon = 0xFF1666C2;
constexpr QRgb kInviteBadgeFill = 0xFFE6F0FC;
constexpr QRgb kLoginBadgeIcon = 0xFF5B6B7B;
constexpr QRgb kLoginBadgeFill = 0xFFEEF1F4;
constexpr int kBadgeSize = 36;
constexpr int kBadgeIconSize = 20;

// One entry of the status row. An empty status stands for no restriction, not for an unknown
// status.
struct StatusFilter {
    QString label;
    std::optional<LoginCodeStatus> status;
};

// The order here is the order of the chips. The list is built once on first use and then shared,
// so the returned reference stays valid.
const QList<StatusFilter> &statusFilters()
{
    static const QList<StatusFilter> filters{{u"Offen"_s, LoginCodeStatus::Active},
                                             {u"Eingelöst"_s, LoginCodeStatus::Redeemed},
                                             {u"Abgelaufen"_s, LoginCodeStatus::Expired},
                                             {u"Widerrufen"_s, LoginCodeStatus::Revoked},
                                             {u"Alle"_s, std::nullopt}};
    return filters;
}

// The conversion to local time comes before the date is taken, because the day can differ: 31 May
// 22:30 UTC is already 1 June at UTC+2.
QString localDayMonth(const QDateTime &instant)
{
    return formatDayMonth(instant.toLocalTime().date());
}

// The kind's icon on a round badge.
QWidget *codeBadge(const LoginCodeDto &code, QWidget *parent)
{
    // Every kind other than a personal invitation gets the grey login-code look, so a kind added
    // later would land there too.
    const bool invite = code.kind == LoginCodeKind::PersonalInvite;
    // The side padding is (36 - 20) / 2 = 8, so 8 + 20 + 8 gives a width of 36, equal to the
    // height, which makes the badge round.
    const PillMetrics round{.padX = (kBadgeSize - kBadgeIconSize) / 2.0,
                            .height = kBadgeSize,
                            .iconSize = kBadgeIconSize,
                            .gap = 0,
                            .minWidth = kBadgeSize};
    auto *badge = new Pill({.tone = {.fill = QColor::fromRgba(invite ? kInviteBadgeFill : kLoginBadgeFill),
                                     .text = QColor::fromRgba(invite ? kInviteBadgeIcon : kLoginBadgeIcon)},
                            .style = PillStyle::Badge,
                            .icon = invite ? Icon::MarkEmailRead : Icon::QrCode,
                            .metrics = round},
                           parent);
    badge->setFixedSize(kBadgeSize, kBadgeSize);
    return badge;
}

// Asks first, then revokes and reports the outcome in a snack bar. The parameters are taken by
// value because the coroutine goes on after the click handler has returned; a reference to the
// row's code could dangle by then.
QCoro::Task<void> revokeCode(QPointer<QWidget> view, QPointer<ProviderScope> scope, qint64 organizationId,
                             LoginCodeDto code)
{
    const bool confirmed = co_await awaitConfirmDialog(view, u"Code widerrufen?"_s, loginCodeRevokeQuestion(code),
                                                       u"Widerrufen"_s, ConfirmDialogOptions{.destructive = true});
    // The page or the scope may have gone while the dialog was open, so both are checked before
    // the scope is used. In that case nothing is revoked, even after a yes.
    if (!confirmed || !view || !scope)
        co_return;
    const auto actions = scope->read(loginCodeActionsProvider);
    try {
        const LoginCodeDto revoked = co_await actions->revoke(organizationId, code.id);
        Q_UNUSED(revoked);
        // A second wait lies behind this point, so the view is checked anew. If it is gone, the
        // revocation still stands and only the message is dropped.
        if (view)
            showInfoSnackBar(view, u"Code für "_s + loginCodeName(code) + u" widerrufen."_s);
    } catch (...) {
        // The failure ends here as a message and isn't passed on to the caller.
        if (view)
            showErrorMessage(view, describeLoginCodeAdminError(std::current_exception()));
    }
}

} // namespace

// Builds up to two lines, each with its parts joined by a middle dot: kind, station and creation
// on the first; redemption, validity, e-mail and revocation on the second. Missing values leave
// out their part, so no empty separators appear.
QString loginCodeDetails(const LoginCodeDto &code)
{
    QStringList first{enumLabel(code.kind)};
    if (code.stationName)
        first << *code.stationName;
    if (code.createdAt) {
        QString created = u"erstellt "_s + localDayMonth(*code.createdAt);
        // The creator's name hangs on the creation date: without a date it isn't shown either.
        if (code.createdBy)
            created += u" von "_s + code.createdBy->displayName;
        first << created;
    }
    QStringList second;
    if (code.redeemedAt) {
        QString redeemed = u"eingelöst "_s + formatTimestamp(code.redeemedAt->toLocalTime());
        if (code.redeemedDevice)
            redeemed += u" · "_s + *code.redeemedDevice;
        second << redeemed;
    }
    // The end of validity is given just for active codes; for the other states the date would read
    // as if the code could still be used.
    if (code.status == LoginCodeStatus::Active)
        second << u"gültig bis "_s + localDayMonth(code.expiresAt);
    if (code.sentToEmail)
        second << u"per E-Mail an "_s + *code.sentToEmail;
    if (const std::optional<QString> revocation = loginCodeRevocationText(code))
        second << *revocation;
    const QString head = first.join(u" · "_s);
    // A code with nothing for the second line, such as an expired one that was never mailed,
    // redeemed or revoked, gives one line without a trailing line break.
    return second.isEmpty() ? head : head + u'\n' + second.join(u" · "_s);
}

// The article is chosen together with the noun, since the two German nouns differ in gender.
QString loginCodeRevokeQuestion(const LoginCodeDto &code)
{
    return (code.kind == LoginCodeKind::PersonalInvite ? u"Die persönliche Einladung"_s : u"Der Login-Code"_s)
        + u" für "_s + loginCodeName(code) + u" kann danach nicht mehr verwendet werden."_s;
}

void openLoginCodesOverview(QWidget *context, ProviderScope &scope, qint64 organizationId, qint64 stationId)
{
    // The page builder keeps a guarded pointer instead of the reference, so that it can tell when
    // the scope is gone; it then returns an empty widget in place of the overview.
    QPointer<ProviderScope> guard(&scope);
    pushDetailPage(context, u"Login-Codes"_s, [guard, organizationId, stationId](DetailPage *page) -> QWidget * {
        if (!guard)
            return new QWidget(page);
        return new LoginCodesOverview(*guard, organizationId, stationId, page);
    });
}

// The order matters: the chips and the list slot have to exist before the session is watched,
// because that callback uses both.
LoginCodesOverview::LoginCodesOverview(ProviderScope &scope, qint64 organizationId, qint64 stationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_stationId(stationId)
{
    setObjectName(u"login-codes-overview"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, 0);
    column->setSpacing(DesignTokens::kSpaceM);

    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(0, 0, 0, 0);
    auto *filters = new QWidget(this);
    auto *flow = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, filters);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const StatusFilter &filter : statusFilters()) {
        auto *chip = new ChoiceChip(filter.label, filters);
        chip->setObjectName(u"login-codes-filter-"_s + (filter.status ? enumWire(*filter.status) : u"ALL"_s));
        chip->setCheckable(true);
        // A click on a checkable button toggles it before this runs, so clicking the chosen chip
        // would switch it off; refreshChips() sets it back from m_status.
        connect(chip, &QAbstractButton::clicked, this, [this, status = filter.status] {
            m_status = status;
            refreshChips();
            rebuildList();
        });
        flow->addWidget(chip);
        m_statusChips.append({chip, filter.status});
    }
    m_allStationsChip = new ChoiceChip(u"Alle Stationen"_s, filters, ChoiceChip::Form::Filter);
    m_allStationsChip->setObjectName(u"login-codes-all-stations"_s);
    m_allStationsChip->setCheckable(true);
    // Hidden until the session shows an organisation administrator.
    m_allStationsChip->hide();
    connect(m_allStationsChip, &QAbstractButton::clicked, this, [this] {
        m_allStations = !m_allStations;
        refreshChips();
        rebuildList();
    });
    flow->addWidget(m_allStationsChip);
    filterRow->addWidget(filters, 1);

    // Pulling the list down becomes F5 and the refresh button, for the filters shown now.
    QPointer<ProviderScope> guard(&scope);
    auto *refresh = new RefreshAction(this, [this, guard]() -> QCoro::Task<void> {
        return refreshProvider(guard, &loginCodesProvider(query()));
    });
    refresh->button()->setObjectName(u"login-codes-refresh"_s);
    filterRow->addWidget(refresh->button(), 0, Qt::AlignTop);
    column->addLayout(filterRow);
    column->addWidget(divider(Qt::Horizontal, {}, this));

    m_listSlot = new QVBoxLayout;
    m_listSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_listSlot, 1);

    watchProvider(this, m_scope, sessionProvider, [this](const std::optional<Session> &session) {
        const bool orgAdmin = session && session->isOrgAdmin();
        m_allStationsChip->setVisible(orgAdmin);
        // When the right is lost while all stations are shown, the list falls back to the page's
        // own station. Otherwise the wider query would stay on with its switch hidden.
        if (!orgAdmin && m_allStations) {
            m_allStations = false;
            rebuildList();
        }
        refreshChips();
    });
    refreshChips();
    rebuildList();
}

// For station 7, the query carries stationId 7 while the switch is off and no station while it is
// on. An empty status likewise means all states, and no person is ever singled out.
LoginCodeQuery LoginCodesOverview::query() const
{
    return LoginCodeQuery{.organizationId = m_organizationId,
                          .status = m_status,
                          .stationId = m_allStations ? std::nullopt : std::optional(m_stationId),
                          .userId = std::nullopt};
}

// Makes the chips follow the members, which are the single source of the filter. Two empty
// optionals compare equal, so "Alle" is checked when m_status is empty. setChecked() doesn't emit
// clicked, so this can't start another rebuild.
void LoginCodesOverview::refreshChips()
{
    for (const auto &[chip, status] : std::as_const(m_statusChips))
        chip->setChecked(status == m_status);
    m_allStationsChip->setChecked(m_allStations);
}

// The query is fixed when the view is made, so each filter change needs a new view rather than an
// update of the old one. Call it after changing m_status or m_allStations.
void LoginCodesOverview::rebuildList()
{
    using View = AsyncValueView<QList<LoginCodeDto>>;
    QPointer<ProviderScope> guard(&m_scope);
    const qint64 organizationId = m_organizationId;
    auto *view = View::watching(
        m_scope, loginCodesProvider(query()),
        [this, guard, organizationId](const QList<LoginCodeDto> &codes, QWidget *) -> QWidget * {
            if (codes.isEmpty()) {
                return new EmptyState(Icon::QrCode, u"Keine Login-Codes"_s,
                                      u"Login-Codes erstellst du im Profil einer Person oder für mehrere in der "
                                      u"Teamliste."_s);
            }
            const DesignTokens &tokens = DesignTokens::of(this);
            auto *content = new QWidget;
            auto *rows = new QVBoxLayout(content);
            rows->setContentsMargins(0, 0, 0, DesignTokens::kSpaceXl);
            rows->setSpacing(0);
            for (const LoginCodeDto &code : codes) {
                auto *row = new QWidget(content);
                row->setObjectName(u"login-code-row-"_s + QString::number(code.id));
                auto *line = new QHBoxLayout(row);
                line->setContentsMargins(0, DesignTokens::kSpaceS, 0, DesignTokens::kSpaceS);
                line->setSpacing(DesignTokens::kSpaceM);
                line->addWidget(codeBadge(code, row), 0, Qt::AlignTop);
                auto *text = new QVBoxLayout;
                text->setSpacing(DesignTokens::kSpaceXxs);
                // The chip moves under the name where both do not fit: the name keeps the room it needs.
                auto *title = new QWidget(row);
                title->setObjectName(u"login-code-title-"_s + QString::number(code.id));
                auto *titleRow = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceXxs, title);
                titleRow->setContentsMargins(0, 0, 0, 0);
                auto *name = new ElidedTextLabel(loginCodeName(code), title);
                name->setObjectName(u"login-code-name-"_s + QString::number(code.id));
                name->setFont(tokens.textStyle(TextRole::TitleSmall).font(name->font()));
                // Made before the name gets its height, which is taken from this chip, but added
                // after it so that the name stands first.
                auto *chip = loginCodeStatusChip(code.status, code.expiresAt, code.redeemedAt, title);
                // As high as the chip, so that a shared line reads centred.
                name->setMinimumHeight(chip->sizeHint().height());
                titleRow->addWidget(name);
                titleRow->addWidget(chip);
                text->addWidget(title);
                text->addWidget(textLabel(loginCodeDetails(code), TextRole::BodySmall, row,
                                          {.color = tokens.textSecondary(),
                                           .tabular = true,
                                           .objectName = u"login-code-details-"_s + QString::number(code.id)}));
                line->addLayout(text, 1);
                if (code.status == LoginCodeStatus::Active) {
                    auto *revoke = new QToolButton(row);
                    revoke->setObjectName(u"login-code-revoke-"_s + QString::number(code.id));
                    revoke->setIcon(tintedIcon(Icon::Block, tokens.scheme().error));
                    revoke->setToolTip(u"Code widerrufen"_s);
                    // Names the code's holder as well, since a screen reader would otherwise meet
                    // the same button text on every row.
                    revoke->setAccessibleName(u"Code widerrufen: "_s + loginCodeName(code));
                    revoke->setAutoRaise(true);
                    QPointer<QWidget> self(this);
                    // The code is copied into the handler, because the list passed to this builder
                    // needn't outlive the call. The coroutine is tied to the overview, not to the
                    // row, so it can finish even if the rows are replaced meanwhile.
                    connect(revoke, &QToolButton::clicked, this, [self, guard, organizationId, code] {
                        runReported(self, revokeCode(self, guard, organizationId, code));
                    });
                    line->addWidget(revoke, 0, Qt::AlignVCenter);
                }
                rows->addWidget(row);
                rows->addWidget(divider(Qt::Horizontal, {}, content));
            }
            // Takes up the spare height, so that a few rows stay at the top instead of spreading
            // out.
            rows->addStretch(1);
            return verticalScrollArea(content);
        },
        nullptr, u"Login-Codes werden geladen …"_s);
    view->setKeepDataOnError(true);
    ContentSlot(m_listSlot).replace(view);
    m_list = view;
}
