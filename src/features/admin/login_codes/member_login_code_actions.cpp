/*
 * Decides who may hand a station member a login code and runs the create and revoke flows behind
 * that decision. A member record is reduced to a key, the provider answers for that key, and the
 * buttons exist only when the answer is yes. Each button starts a coroutine that asks first, then
 * calls the shared login code actions and shows the result or the error on the view it came from.
 * Views can disappear at any suspension, so the flows hold them through QPointer and test them
 * after awaiting. The panel at the end ties this together and rebuilds its card when the answer or
 * the member changes.
 */
#include "features/admin/login_codes/member_login_code_actions.h"

#include "core/format/formatters.h"
#include "core/models/organization_models.h"
#include "core/models/wire_enum.h"
#include "core/session/session_controller.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/admin_providers.h"
#include "features/admin/login_codes/login_code_actions.h"
#include "features/admin/login_codes/login_code_colors.h"
#include "features/admin/login_codes/login_code_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kChipIconSize = 12;

// Goes by the status in the member's summary alone and compares no expiry with the clock. A member
// without a summary, or with a redeemed, revoked or expired code, counts as having no active code.
bool hasActiveCode(const StationMemberDto &member)
{
    return member.loginCode && member.loginCode->status == LoginCodeStatus::Active;
}

QLabel *dialogText(const QString &text, ThemeVariant variant, const QString &name, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setObjectName(name);
    setThemeVariant(label, variant);
    return label;
}

// Starts a member's flow from its button; the button stays off until the flow ends.
void startFromButton(QPushButton *button, std::function<QCoro::Task<void>()> flow)
{
    // The button is also the connection's context object, so the stored flow goes away with the
    // button. Disabling it before the flow starts keeps a second click from starting the same flow
    // twice.
    QObject::connect(button, &QPushButton::clicked, button, [button, flow = std::move(flow)] {
        button->setEnabled(false);
        // A failure is shown, and the button is on again after it too.
        runReported(button, flow, [button] { button->setEnabled(true); });
    });
}

} // namespace

// Only the ids and the station administrator flag enter the key. A changed name, e-mail or code
// therefore gives an equal key, which is why followMember() has to rebuild by itself in that case.
LoginCodeIssueKey loginCodeIssueKey(const StationMemberDto &member, qint64 organizationId)
{
    return {organizationId, member.userId, member.role == StationRole::StationAdmin};
}

// Organisation administrators never load the member list for this.
const ProviderFamily<bool, LoginCodeIssueKey> canIssueLoginCodeProvider(
    u"canIssueLoginCode"_s, [](Ref &ref, LoginCodeIssueKey key) {
        // Watched rather than read, so that signing in or out, or changed rights, lead to a new
        // answer.
        const std::optional<Session> session = ref.watch(sessionProvider);
        if (!session)
            return false;
        // The rule takes a member record, but only the key is at hand: user id and role are filled
        // in and the other fields keep their defaults. If the rule is to depend on a further
        // field, that field must go into LoginCodeIssueKey as well, including its equality and
        // hash.
        StationMemberDto member;
        member.userId = key.userId;
        member.role = key.stationAdmin ? StationRole::StationAdmin : StationRole::Employee;
        if (session->isOrgAdmin())
            return canIssueLoginCode(*session, member, std::nullopt);
        // While the list has no value, entry stays empty and the rule decides without it. Watching
        // the list brings a new answer once it arrives.
        const AsyncValue<QList<MemberDto>> members = ref.watch(orgMembersProvider(key.organizationId));
        std::optional<MemberDto> entry;
        if (const QList<MemberDto> *list = members.valueOrNull()) {
            const auto found = std::find_if(list->cbegin(), list->cend(),
                                            [&](const MemberDto &candidate) { return candidate.userId == key.userId; });
            if (found != list->cend())
                entry = *found;
        }
        return canIssueLoginCode(*session, member, entry);
    });

// A single read that follows nothing: whoever keeps the result on screen has to watch the provider
// instead.
bool readCanIssueLoginCode(ProviderScope &scope, const StationMemberDto &member, qint64 organizationId)
{
    return scope.read(canIssueLoginCodeProvider(loginCodeIssueKey(member, organizationId)));
}

QList<QPushButton *> loginCodeMemberActions(QWidget *context, ProviderScope &scope, const StationMemberDto &member,
                                            qint64 organizationId, qint64 stationId)
{
    // The rule is checked here too, so a caller that did not ask beforehand still gets no buttons.
    if (!readCanIssueLoginCode(scope, member, organizationId))
        return {};
    const DesignTokens &tokens = DesignTokens::of(context);
    QList<QPushButton *> buttons;
    // Any earlier code changes the label, whatever its status. A member whose code was redeemed
    // sees "Neuen Code erstellen" but no revoke button, since that one needs an active code.
    auto *create = new QPushButton(member.loginCode ? u"Neuen Code erstellen"_s : u"Login-Code erstellen"_s, context);
    create->setObjectName(u"member-create-login-code"_s);
    create->setMinimumHeight(DesignTokens::kControlHeight);
    create->setCursor(Qt::PointingHandCursor);
    create->setIcon(tintedIcon(Icon::QrCode, tokens.scheme().primary, tokens.textDisabled()));
    // The click comes later than this call, so the flows test the view before using it. The scope
    // is captured by reference and must outlive the buttons.
    QPointer<QWidget> view(context);
    startFromButton(create, [view, &scope, member, organizationId, stationId]() -> QCoro::Task<void> {
        if (view)
            (void)co_await createLoginCodeForMember(view, scope, member, organizationId, stationId);
    });
    buttons.append(create);
    if (hasActiveCode(member)) {
        const QColor error = tokens.scheme().error;
        QPushButton *revoke = linkButton(u"Code widerrufen"_s, context, error);
        revoke->setObjectName(u"member-revoke-login-code"_s);
        revoke->setMinimumHeight(DesignTokens::kControlHeight);
        revoke->setIcon(tintedIcon(Icon::Block, error, tokens.textDisabled()));
        startFromButton(revoke, [view, &scope, member, organizationId]() -> QCoro::Task<void> {
            if (view)
                co_await revokeLoginCodeOf(view, scope, member, organizationId);
        });
        buttons.append(revoke);
    }
    return buttons;
}

// The member is taken by value because the coroutine goes on after the caller's record may be
// gone. The scope stays a reference and has to live until the flow ends.
QCoro::Task<bool> createLoginCodeForMember(QWidget *view, ProviderScope &scope, StationMemberDto member,
                                           qint64 organizationId, qint64 stationId, std::optional<qint64> validDays)
{
    QPointer<QWidget> guard(view);
    // A given validity only skips the question: the server is always asked for 30 days.
    if (!validDays && !co_await showCreateLoginCodeDialog(view, member))
        co_return false;
    // The view may have been destroyed while the question was open; nothing has been requested
    // yet, so the flow ends without a code.
    if (!guard)
        co_return false;
    const auto actions = scope.read(loginCodeActionsProvider);
    try {
        LoginCodeCreatedDto created = co_await actions->createForMember(organizationId, stationId, member.userId);
        // The code already exists at this point, so the result is true even though no view is left
        // to show it on.
        if (!guard)
            co_return true;
        QList<LoginCodeCreatedDto> codes;
        codes.append(std::move(created));
        QString title = u"Login-Code für "_s + member.displayName;
        co_await showLoginCodeSheet(guard, scope, std::move(codes), organizationId, std::move(title), member.email);
        co_return true;
    } catch (...) {
        // Reported inside the handler, because std::current_exception() holds the failure only
        // there.
        if (guard)
            showLoginCodeError(guard, std::current_exception());
    }
    co_return false;
}

QCoro::Task<void> revokeLoginCodeOf(QWidget *view, ProviderScope &scope, StationMemberDto member, qint64 organizationId)
{
    QPointer<QWidget> guard(view);
    QString message = u"Der Login-Code von "_s + member.displayName
        + u" kann danach nicht mehr verwendet werden – auch nicht vom Ausdruck oder aus der E-Mail. Bestehende "
          u"Anmeldungen bleiben bestehen."_s;
    QString title = u"Login-Code widerrufen?"_s;
    QString confirmLabel = u"Widerrufen"_s;
    // From here on only guard may be used for the view, since it can vanish while the question is
    // open.
    const bool confirmed = co_await awaitConfirmDialog(view, std::move(title), std::move(message),
                                                       std::move(confirmLabel), {.destructive = true});
    if (!confirmed || !guard)
        co_return;
    const auto actions = scope.read(loginCodeActionsProvider);
    try {
        // Returns how many codes were revoked. With 0 the message says there was no active code
        // left, with 1 or more it says the code was revoked.
        const int revoked = co_await actions->revokeActiveOf(organizationId, member.userId);
        if (!guard)
            co_return;
        // The summary that showed the button may have been stale: say so rather than claim a revocation.
        showInfoSnackBar(guard, revoked > 0
                                    ? u"Login-Code von "_s + member.displayName + u" widerrufen."_s
                                    : u"Für "_s + member.displayName + u" gab es keinen aktiven Login-Code mehr."_s);
    } catch (...) {
        if (guard)
            showLoginCodeError(guard, std::current_exception());
    }
}

QCoro::Task<bool> showCreateLoginCodeDialog(QWidget *view, StationMemberDto member)
{
    // Taken once, so that the title and the warning agree with each other.
    const bool active = hasActiveCode(member);
    QString title = active ? u"Neuen Login-Code erstellen"_s : u"Login-Code für "_s + member.displayName;
    QString message = u"Mit dem Code meldet sich "_s + firstNameOf(member.displayName.trimmed())
        + u" direkt in der App an – ohne E-Mail und Passwort. Du kannst ihn ausdrucken, als PDF teilen oder per "
          u"E-Mail senden."_s;
    // Stays empty unless a code is about to be replaced. With an expiry on 5 March it reads "Der
    // aktive Code (gültig bis 05.03.) wird dabei ungültig."; without an expiry the bracket is left
    // out.
    std::optional<QString> warning;
    if (active) {
        warning = u"Der aktive Code"_s;
        if (const std::optional<QDateTime> &expiry = member.loginCode->expiresAt)
            *warning += u" (gültig bis "_s + formatDayMonth(expiry->toLocalTime().date()) + u')';
        *warning += u" wird dabei ungültig."_s;
    }
    ConfirmDialogOptions options{.name = u"create-login-code"_s};
    // The warning is captured by value because the dialog calls this after the local variables may
    // be out of reach. The parts take the dialog as parent and are deleted with it.
    options.below = [warning](QWidget *dialog) {
        QList<QWidget *> parts;
        if (warning) {
            auto *notice = new NoticeBox(*warning, NoticeTone::Warning, {}, std::nullopt, dialog);
            notice->setObjectName(u"login-code-replace-warning"_s);
            parts.append(notice);
        }
        parts.append(dialogText(u"Der Code ist 30 Tage gültig und nur einmal einlösbar."_s, ThemeVariant::FieldHelp,
                                u"login-code-validity-hint"_s, dialog));
        return parts;
    };
    QString confirmLabel = u"Code erstellen"_s;
    co_return co_await awaitConfirmDialog(view, std::move(title), std::move(message), std::move(confirmLabel),
                                          std::move(options));
}

QString loginCodeStatusText(LoginCodeStatus status, const std::optional<QDateTime> &expiresAt,
                            const std::optional<QDateTime> &redeemedAt)
{
    // Converted to local time before the date is taken, as the day can differ: 23:30 UTC on 4
    // March is already 5 March in a zone one hour ahead.
    const auto day = [](const QDateTime &instant) { return formatDayMonth(instant.toLocalTime().date()); };
    switch (status) {
    case LoginCodeStatus::Active:
        // A missing or invalid date drops the day from the text instead of printing an empty one;
        // the redeemed case does the same.
        return expiresAt && expiresAt->isValid() ? u"Code aktiv bis "_s + day(*expiresAt) : u"Code aktiv"_s;
    case LoginCodeStatus::Redeemed:
        return redeemedAt && redeemedAt->isValid() ? u"Eingelöst "_s + day(*redeemedAt) : u"Eingelöst"_s;
    case LoginCodeStatus::Revoked:
        return u"Widerrufen"_s;
    // Leaves the switch for the shared return, which also catches a value outside the enumerators.
    // Without a default label the compiler can still warn about a status added later.
    case LoginCodeStatus::Expired:
        break;
    }
    return u"Abgelaufen"_s;
}

std::optional<QString> loginCodeRevocationText(const LoginCodeDto &code)
{
    // A known revoker wins whatever the status says; "automatisch" is left for revoked codes that
    // name nobody.
    if (code.revokedBy)
        return u"widerrufen von "_s + code.revokedBy->displayName;
    if (code.status == LoginCodeStatus::Revoked)
        return u"automatisch widerrufen"_s;
    return std::nullopt;
}

QString loginCodeName(const LoginCodeDto &code)
{
    // An empty display name counts as missing and falls through to the prefill.
    if (code.displayName && !code.displayName->isEmpty())
        return *code.displayName;
    if (code.prefill) {
        if (const std::optional<QString> name = code.prefill->displayName())
            return *name;
    }
    return u"Persönliche Einladung"_s;
}

Pill *loginCodeStatusChip(LoginCodeStatus status, const std::optional<QDateTime> &expiresAt,
                          const std::optional<QDateTime> &redeemedAt, QWidget *parent)
{
    const LoginCodeChipColors &colors = loginCodeColors().chip(status);
    PillMetrics metrics = pillMetrics(PillStyle::Chip);
    metrics.role = TextRole::LabelSmall;
    metrics.weight = QFont::DemiBold;
    metrics.iconSize = kChipIconSize;
    auto *chip = new Pill({.text = loginCodeStatusText(status, expiresAt, redeemedAt),
                           .tone = {colors.fill, colors.content, colors.border},
                           .style = PillStyle::Chip,
                           .icon = Icon::QrCode,
                           .metrics = metrics},
                          parent);
    chip->setObjectName(u"login-code-status-"_s + enumWire(status));
    chip->setAccessibleName(u"Login-Code: "_s + chip->text());
    return chip;
}

LoginCodeMemberPanel::LoginCodeMemberPanel(ProviderScope &scope, qint64 organizationId, qint64 stationId,
                                           StationMemberDto member, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_stationId(stationId),
      m_member(std::move(member)),
      m_canIssue(scope, canIssueLoginCodeProvider, [this](bool canIssue) { rebuild(canIssue); })
{
    // The layout must exist before followMember(), because rebuild() clears and fills it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    followMember();
}

void LoginCodeMemberPanel::setMember(StationMemberDto member)
{
    // Stored first, since both the key and the rebuilt card are taken from m_member.
    m_member = std::move(member);
    followMember();
}

// The rule follows the member's role; a record with the same role still shows its own code.
void LoginCodeMemberPanel::followMember()
{
    // When follow() returns false the key is unchanged and the card is rebuilt here with the
    // answer at hand. Without this, a code that went from active to redeemed would keep its old
    // chip and its revoke button.
    if (!m_canIssue.follow(loginCodeIssueKey(m_member, m_organizationId)))
        rebuild(m_canIssue.state());
}

void LoginCodeMemberPanel::rebuild(bool canIssue)
{
    ContentSlot(layout()).clear();
    // The panel itself is the context, so a running flow guards the panel and not the card that
    // the next rebuild throws away.
    const QList<QPushButton *> actions =
        canIssue ? loginCodeMemberActions(this, m_scope, m_member, m_organizationId, m_stationId) : QList<QPushButton *>();
    // An empty panel is hidden so that it takes no room in the surrounding layout.
    setVisible(!actions.isEmpty());
    if (actions.isEmpty())
        return;
    const DesignTokens &tokens = DesignTokens::of(this);
    // Created without a parent; adding it to the panel's layout at the end hands it over to the
    // panel.
    QFrame *card = cardFrame(u"login-code-panel"_s, nullptr, loginCodeColors().panelFill);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceSM);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(DesignTokens::kSpaceS);
    heading->addWidget(textLabel(u"Login-Code"_s, TextRole::TitleSmall, card,
                                 {.color = tokens.textPrimary(), .weight = QFont::Bold, .wrap = false}));
    // Shown for any status, so an expired or redeemed code is still visible beside the button for
    // a new one.
    if (const std::optional<LoginCodeSummary> &summary = m_member.loginCode)
        heading->addWidget(loginCodeStatusChip(summary->status, summary->expiresAt, summary->redeemedAt, card));
    heading->addStretch(1);
    column->addLayout(heading);
    auto *buttons = new QWidget(card);
    auto *flow = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *button : actions) {
        // The buttons were created as children of the panel. Moving them into the card makes them
        // go away with it.
        button->setParent(buttons);
        flow->addWidget(button);
    }
    column->addWidget(buttons);
    layout()->addWidget(card);
}
