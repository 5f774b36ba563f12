/*
 * Shows a join request that waits for confirmation and keeps asking for news. A timer, a new
 * notifications revision and the button "Status prüfen" all lead to refresh(), which reloads the
 * account through the auth controller; the watch on meProvider redraws the page when the account
 * changes. The screen itself does not navigate once the request is confirmed. m_busy is the lock
 * shared by the manual check and the withdrawal: while it is set, the action buttons are disabled
 * and no refresh starts. Both run as coroutines and must make sure the screen still exists before
 * touching it after an await.
 */
#include "features/onboarding/pending_screen.h"

#include "core/auth/auth_controller.h"
#include "core/auth/auth_timings.h"
#include "core/format/formatters.h"
#include "core/notifications/notifications_revision.h"
#include "core/router/app_router.h"
#include "core/state/provider.h"
#include "core/models/common_enums.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/onboarding/onboarding_actions.h"
#include "features/onboarding/onboarding_controls_p.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kStepTextTopPadding = 3;  // the title's first line level with the marker
constexpr int kWideBodyPaddingV = 40;
constexpr int kWideBodyMaxWidth = 520;

// Takes the first pending organisation; with several, the page shows and withdraws only that one.
// No account and no pending request both give nullopt.
std::optional<MeOrganization> pendingOrganizationOf(const std::optional<MeDto> &me)
{
    if (!me)
        return std::nullopt;
    const QList<MeOrganization> pending = me->pendingOrganizations();
    return pending.isEmpty() ? std::nullopt : std::optional<MeOrganization>(pending.constFirst());
}

// The station of the request, else the organisation.
QString requestTarget(const MeOrganization &organization)
{
    const std::optional<JoinRequestDto> &request = organization.joinRequest;
    // An empty station name counts as missing: a request with the station "" at "Klinik Nord"
    // gives "Klinik Nord".
    if (request && request->stationName && !request->stationName->isEmpty())
        return *request->stationName;
    return organization.organizationName;
}

QString viaText(JoinVia via)
{
    // Without a default branch the compiler can warn when JoinVia gains a value; a value not
    // listed here falls through to the empty text.
    switch (via) {
    case JoinVia::Nearby:
        return QStringLiteral("in der Nähe");
    case JoinVia::Qr:
        return QStringLiteral("per QR-Code");
    case JoinVia::Code:
        return QStringLiteral("per Code");
    }
    return {};
}

// Done is drawn as a tinted disc with a check mark, Open as a ring with a dot.
enum class MarkerKind { Done, Open };

// The marker of a timeline step with the line down to the next one.
class TimelineMarker final : public QWidget {
public:
    TimelineMarker(MarkerKind kind, std::optional<QColor> line, QWidget *parent)
        : QWidget(parent), m_kind(kind), m_line(std::move(line))
    {
        // Leaves 2 px around the 24 px circle. The height is only a minimum: the row stretches the
        // marker to the height of the step's texts, and that gives the line its length.
        setFixedWidth(28);
        setMinimumHeight(28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const DesignTokens &tokens = DesignTokens::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(2, 2, 24, 24);
        // Runs from below the circle to the bottom edge, at the circle's centre x = 2 + 12 = 14.
        // In a step 60 px high the line is 32 px long; at the minimum height of 28 it has no
        // length.
        if (m_line) {
            painter.setPen(QPen(*m_line, 2));
            painter.drawLine(QPointF(14, 28), QPointF(14, height()));
        }
        if (m_kind == MarkerKind::Done) {
            painter.setPen(Qt::NoPen);
            QColor fill = tokens.markGreen();
            // Alpha 40 of 255, about 16 percent, keeps the disc pale behind the check mark in full
            // green.
            fill.setAlpha(40);
            painter.setBrush(fill);
            painter.drawEllipse(circle);
            paintIcon(painter, circle.adjusted(5, 5, -5, -5), Icon::Check, tokens.markGreen());
        } else {
            const QColor orange = tokens.severityText(Severity::Warning);
            painter.setPen(QPen(orange, 2));
            painter.setBrush(Qt::NoBrush);
            // The 2 px pen straddles the outline, so the ring is drawn 1 px smaller: edges at 3
            // and 25 put its outer rim at 2 and 26, level with the Done disc.
            painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
            painter.setPen(Qt::NoPen);
            painter.setBrush(orange);
            painter.drawEllipse(circle.center(), 4, 4);
        }
    }

private:
    MarkerKind m_kind;
    std::optional<QColor> m_line;
};

// The line colour stands for the connection to the next step; nullopt marks the last step, which
// gets neither a line nor space below.
QWidget *timelineStep(const QString &objectName, MarkerKind kind, std::optional<QColor> line, const QString &title,
                      const QString &detail, const QColor &detailColor, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *step = new QWidget(parent);
    step->setObjectName(objectName);
    auto *row = new QHBoxLayout(step);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(new TimelineMarker(kind, std::move(line), step));
    auto *texts = new QVBoxLayout();
    // The line was moved from above, but a moved-from std::optional still reports whether it held
    // a value, so this test stays correct. The bottom margin makes the step taller and thereby the
    // marker's line longer.
    texts->setContentsMargins(0, kStepTextTopPadding, 0, line ? DesignTokens::kSpaceL : 0);
    texts->setSpacing(DesignTokens::kSpaceXxs);
    texts->addWidget(plainLabel(title, step, tokens.textPrimary(), 14, true));
    auto *detailLabel = plainLabel(detail, step, detailColor, 13);
    // For "pending-step-request" this gives "pending-step-request-detail", so the detail text can
    // be found apart from its step.
    detailLabel->setObjectName(objectName + QStringLiteral("-detail"));
    texts->addWidget(detailLabel);
    row->addLayout(texts, 1);
    return step;
}

} // namespace

QString joinRequestSummary(const std::optional<MeOrganization> &pending)
{
    // Also covers a missing account, since pendingOrganizationOf() returns nullopt for it.
    if (!pending)
        return QStringLiteral("gesendet");
    QStringList parts;
    const QString target = requestTarget(*pending);
    if (!target.isEmpty())
        parts << target;
    // The reference binds to the optional itself, and the condition tests whether it holds a
    // request. Without one, the organisation name is all the summary can show.
    if (const std::optional<JoinRequestDto> &request = pending->joinRequest) {
        parts << viaText(request->via);
        // An invalid time is left out, so the text is then for example "Station 3 · per QR-Code".
        if (request->requestedAt.isValid())
            parts << formatClock(request->requestedAt);
    }
    // Empty only when the organisation has neither a name nor a join request.
    return parts.isEmpty() ? QStringLiteral("gesendet") : parts.join(QStringLiteral(" · "));
}

PendingScreen::PendingScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("pending-screen"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Created stopped; showEvent() starts it. The interval is read once here, so a later change of
    // the timings does not reach this timer.
    m_timer = new QTimer(this);
    m_timer->setInterval(scope.read(authTimingsProvider).pendingRefresh);
    connect(m_timer, &QTimer::timeout, this, [this] { refresh(true); });
    // Generic, so that it fits the value type of either provider below. The value is ignored
    // because rebuild() reads the account afresh, and before the first build there is nothing to
    // redraw.
    const auto redraw = [this](const auto &) {
        if (m_content)
            rebuild();
    };
    watchProvider(this, scope, meProvider, redraw, false);
    watchProvider(this, scope, sentJoinRequestProvider, redraw, false);
    // News such as the confirmation of the request: look at once.
    watchProvider(this, scope, notificationsRevisionProvider, [this](const int &) { refresh(true); }, false);
}

PendingScreen::~PendingScreen() = default;

void PendingScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show and resize can come in either order; only the first of them finds m_content empty and
    // builds.
    if (!m_content) {
        m_wide = isWide(this);
        rebuild();
    }
    // From the first showing on, also while another page lies over this one.
    if (!m_timer->isActive())
        m_timer->start();
}

void PendingScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The first build waits for the first size: the page is made before it is placed.
    const bool wide = isWide(this);
    // Besides the first build only a crossed breakpoint rebuilds. m_busy is a member, so a running
    // check or withdrawal keeps the new buttons disabled too.
    if (!m_content || wide != m_wide) {
        m_wide = wide;
        rebuild();
    }
}

// Redraws instead of switching the buttons directly, because buildBody() derives their enabled
// state from m_busy. Whoever sets true has to reach setBusy(false) on every path on which the
// screen still exists, or the buttons and refresh() stay locked.
void PendingScreen::setBusy(bool busy)
{
    m_busy = busy;
    if (m_content)
        rebuild();
}

void PendingScreen::rebuild()
{
    const std::optional<MeDto> me = m_scope.read(meProvider);
    // Stays empty without an account: the wide header is built even then, while the phone layout
    // leaves its account button out.
    const std::optional<UserDto> user = me ? std::optional<UserDto>(me->user) : std::nullopt;
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_wide) {
        column->addWidget(new OnboardingWideHeader(m_scope, user, page));
        auto *centre = new CentredColumn(buildBody(me, true), kWideBodyMaxWidth,
                                         QMargins(DesignTokens::kSpaceXl, kWideBodyPaddingV, DesignTokens::kSpaceXl,
                                                  kWideBodyPaddingV));
        column->addWidget(verticalScrollArea(centre, page), 1);
    } else {
        auto *content = new QWidget();
        auto *inner = new QVBoxLayout(content);
        inner->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
        inner->setSpacing(DesignTokens::kSpaceL);
        auto *top = new QHBoxLayout();
        top->setSpacing(DesignTokens::kSpaceM);
        top->addWidget(new PhoneProgress(OnboardingStep::Confirm, content), 1);
        if (user)
            top->addWidget(new OnboardingAccountButton(m_scope, user->displayName, content));
        inner->addLayout(top);
        // Stretch 1 gives the body the remaining height, which the stretch inside buildBody()
        // needs to push the actions down.
        inner->addWidget(buildBody(me, false), 1);
        column->addWidget(verticalScrollArea(content, page), 1);
    }
    // The old page goes only once the new one is complete. It may contain the button whose click
    // is being handled, so it has to outlive that handler.
    retireContent(m_content);
    m_content = page;
    m_layout->addWidget(page);
    page->show();
}

// Builds the same body for both layouts; wide only decides where the spare height goes. The three
// steps have fixed states, done, done and open, and only their detail texts depend on the account.
QWidget *PendingScreen::buildBody(const std::optional<MeDto> &me, bool wide)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const std::optional<MeOrganization> pending = pendingOrganizationOf(me);
    auto *body = new QWidget();
    body->setObjectName(QStringLiteral("pending-body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);

    auto *badge = new QLabel(body);
    badge->setFixedSize(64, 64);
    QColor badgeFill = tokens.scheme().primary;
    // Alpha 28 of 255, about 11 percent, tints the badge behind an icon of the same colour at full
    // strength.
    badgeFill.setAlpha(28);
    setFillLook(badge, badgeFill, 32);
    badge->setAlignment(Qt::AlignCenter);
    // The device pixel ratio keeps the icon sharp on scaled screens: at a ratio of 2 its 32 px
    // cover 64 real pixels.
    badge->setPixmap(iconPixmap(Icon::MarkEmailRead, tokens.scheme().primary, 32, devicePixelRatioF()));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto *heading = plainLabel(QStringLiteral("Anfrage gesendet"), body, tokens.textPrimary(), 22, true);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto *lead = plainLabel(QStringLiteral("Die Stationsleitung wurde benachrichtigt. Sobald die Anfrage bestätigt ist, "
                                                "bekommst du eine Mitteilung."),
                                 body, tokens.textSecondary(), 14);
    lead->setAlignment(Qt::AlignCenter);
    column->addWidget(lead);

    auto *timeline = cardFrame(QStringLiteral("pending-timeline"), body);
    auto *steps = new QVBoxLayout(timeline);
    steps->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    // No gap between the steps, so each marker's line reaches the next one; the visible distance
    // comes from the bottom margin in timelineStep().
    steps->setSpacing(0);
    QColor lightGreen = tokens.markGreen();
    lightGreen.setAlpha(90);
    // The email is optional; without one the detail text stays empty and the step is shown all the
    // same.
    steps->addWidget(timelineStep(QStringLiteral("pending-step-account"), MarkerKind::Done, lightGreen,
                                  QStringLiteral("Konto angelegt"), me ? me->user.email.value_or(QString()) : QString(),
                                  tokens.textSecondary(), timeline));
    steps->addWidget(timelineStep(QStringLiteral("pending-step-request"), MarkerKind::Done, tokens.divider(),
                                  QStringLiteral("Beitritt angefragt"), joinRequestSummary(pending), tokens.textSecondary(),
                                  timeline));
    steps->addWidget(timelineStep(QStringLiteral("pending-step-confirm"), MarkerKind::Open, std::nullopt,
                                  QStringLiteral("Bestätigung durch Stationsleitung"), QStringLiteral("ausstehend"),
                                  tokens.severityText(Severity::Warning).darker(115), timeline));
    column->addWidget(timeline);

    auto *hint = cardFrame(QStringLiteral("pending-hint"), body, tokens.severityFill(Severity::Info),
                                tokens.severityRing(Severity::Info));
    auto *hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    hintRow->setSpacing(DesignTokens::kSpaceM);
    hintRow->addWidget(iconLabel(Icon::Info, tokens.severityText(Severity::Info), 20, hint), 0, Qt::AlignTop);
    hintRow->addWidget(plainLabel(QStringLiteral("Steht deine Stationsleitung neben dir? Sie kann die Anfrage sofort "
                                                      "unter „Beitrittsanfragen“ bestätigen."),
                                       hint, tokens.textPrimary(), 13),
                       1);
    column->addWidget(hint);
    // On the phone the stretch stands before the actions and pushes them to the lower edge. In the
    // wide layout it follows the last button, so everything stays together at the top.
    if (!wide)
        column->addStretch(1);

    auto *actions = new QWidget(body);
    auto *flow = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceXs, actions);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *check = linkButton(QStringLiteral("Status prüfen"), actions);
    check->setObjectName(QStringLiteral("pending-check"));
    check->setIcon(tintedIcon(Icon::Refresh, tokens.scheme().primary, tokens.textDisabled()));
    check->setEnabled(!m_busy);
    connect(check, &QPushButton::clicked, this, [this] { refresh(false); });
    flow->addWidget(check);
    auto *other = linkButton(QStringLiteral("Andere Station beitreten"), actions);
    other->setObjectName(QStringLiteral("pending-other"));
    other->setEnabled(!m_busy);
    // Uses push() and not go(), so this page stays underneath and the back action of the
    // onboarding page can pop to it.
    connect(other, &QPushButton::clicked, this, [this] { m_scope.read(appRouterProvider)->push(QStringLiteral("/onboarding")); });
    flow->addWidget(other);
    auto *actionsRow = new QHBoxLayout();
    actionsRow->addStretch(1);
    actionsRow->addWidget(actions);
    actionsRow->addStretch(1);
    column->addLayout(actionsRow);
    auto *withdrawButton =
        linkButton(QStringLiteral("Anfrage zurückziehen"), body, tokens.severityText(Severity::Violation));
    withdrawButton->setObjectName(QStringLiteral("pending-withdraw"));
    // Needs a pending request besides the free lock; withdraw() checks both again when the click
    // arrives.
    withdrawButton->setEnabled(!m_busy && pending.has_value());
    connect(withdrawButton, &QPushButton::clicked, this, &PendingScreen::withdraw);
    column->addWidget(withdrawButton, 0, Qt::AlignHCenter);
    if (wide)
        column->addStretch(1);
    return body;
}

void PendingScreen::refresh(bool silent)
{
    // Also a silent look waits while a manual check or a withdrawal runs.
    if (m_busy)
        return;
    // Only a manual check takes the lock. A silent look leaves the buttons usable, so a manual
    // check may start while one is still running.
    if (!silent)
        setBusy(true);
    runReported(this, refreshTask(silent));
}

QCoro::Task<void> PendingScreen::refreshTask(bool silent)
{
    // The screen can be destroyed while refreshMe() is awaited. The QPointer is then null, and no
    // member may be touched any more.
    QPointer<PendingScreen> self(this);
    ProviderScope *scope = &m_scope;
    // Carries the error past the catch block, so that a manual check reaches setBusy(false) after
    // a failure as well as after success.
    std::exception_ptr failure;
    std::optional<MeDto> me;
    try {
        me = co_await scope->controller(authControllerProvider).refreshMe();
    } catch (...) {
        failure = std::current_exception();
    }
    // A silent look swallows its failure; the next tick tries again.
    if (silent || !self)
        co_return;
    // A failure is shown, an account still without an active organisation gets a note, and one
    // with an active organisation passes without a message.
    if (failure)
        showErrorSnackBar(self, failure);
    else if (!me->hasActiveOrganization())
        showInfoSnackBar(self, QStringLiteral("Noch nicht bestätigt – du bekommst eine Mitteilung, sobald es so weit ist."));
    // Only the manual check gets here, the one that took the lock. A silent look has returned
    // above and so cannot release a lock that someone else took in the meantime.
    setBusy(false);
}

void PendingScreen::withdraw()
{
    if (m_busy)
        return;
    // Read at the click and not captured when the button was built, so the dialog names the
    // request as it stands now.
    const std::optional<MeOrganization> pending = pendingOrganizationOf(m_scope.read(meProvider));
    if (!pending)
        return;
    runReported(this, withdrawTask(*pending));
}

// The organisation is taken by value so that it lives in the coroutine frame; the caller's local
// is gone while the dialog is still open.
QCoro::Task<void> PendingScreen::withdrawTask(MeOrganization organization)
{
    QPointer<PendingScreen> self(this);
    ProviderScope *scope = &m_scope;
    const QString message = QStringLiteral("Deine Anfrage bei ") + requestTarget(organization)
                            + QStringLiteral(" wird gelöscht. Du kannst danach einer anderen Station beitreten.");
    ConfirmDialogOptions options{.cancelLabel = QStringLiteral("Abbrechen"), .destructive = true};
    const bool confirmed = co_await awaitConfirmDialog(this, QStringLiteral("Anfrage zurückziehen?"), message,
                                                       QStringLiteral("Zurückziehen"), std::move(options));
    // Much can happen while the dialog is open, so the state is checked again. The order matters:
    // m_busy is a member and may be read only once self is known to be set.
    if (!confirmed || !self || m_busy)
        co_return;
    // Locked only after the confirmation, so the silent looks go on while the dialog is open.
    setBusy(true);
    // Both shared pointers are taken before the next await and live in the coroutine, so the
    // withdrawal and the navigation can finish even if the screen goes away meanwhile.
    const std::shared_ptr<AppRouter> router = scope->read(appRouterProvider);
    const std::shared_ptr<OnboardingActions> actions = scope->read(onboardingActionsProvider);
    std::exception_ptr failure;
    try {
        co_await actions->withdraw(organization.organizationId);
        // Reached only when the withdrawal succeeded. It may run before the self check because it
        // uses nothing of the screen.
        router->go(QStringLiteral("/onboarding"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        showErrorSnackBar(self, failure);
    // After a failure this allows another try; after success it matters only if the navigation has
    // not destroyed the screen yet.
    setBusy(false);
}
