/*
 * Shows why the session could not be restored and keeps retrying on a countdown. The constructor
 * creates the widgets once through the build helpers, and refresh() then fills in the changing
 * texts, colours and visibility from the auth, accounts and server address providers plus
 * m_attempt, m_remaining and m_retrying. The timer drives tick(), which counts down and ends in
 * retry(); the retry button calls the same method. retry() awaits restoreSession(), and its
 * completion callback raises the attempt, reloads the countdown and refreshes. refresh() uses the
 * widgets without null checks, so the build helpers have to run before it.
 */
#include "features/auth/unreachable_screen.h"

#include "core/api/api_exception.h"
#include "core/api/server_address.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_timings.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/widget_tasks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Caps the column only; the page around it can be wider, and the stretches in the constructor take
// up the rest.
constexpr int kUnreachableMaxWidth = 420;
// Compared with the width of the whole page, not of the column: at 479 px the buttons stack, at
// 480 px they stand side by side.
constexpr int kUnreachableStackBelow = 480;

// The pixmap has 36 device pixels at ratio 2, so the painter works on 18 by 18 logical units. The
// 12-unit box at offset 3 with a pen 2 wide paints from 2 to 16, which leaves an even margin of 2.
// The icon is a still picture; the moving ring is m_spinner in the status card.
QIcon unreachableSpinnerIcon(const QColor &colour)
{
    QPixmap pixmap(36, 36);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, from three o'clock and anticlockwise. The
    // arc therefore starts at twelve o'clock, and the negative span takes it 270 degrees clockwise
    // to nine o'clock.
    painter.drawArc(QRectF(3, 3, 12, 12), 90 * 16, -270 * 16);
    return QIcon(pixmap);
}

} // namespace

// Narrows the failure down step by step. Without an error the result is the general title, offline
// false and no detail; otherwise the title may be replaced, and a detail is added only where it
// tells the user more.
UnreachableWording unreachableWording(const std::optional<ApiException> &error)
{
    UnreachableWording wording;
    wording.title = QStringLiteral("Keine Verbindung zum Server");
    if (!error)
        return wording;
    // The helpers used below take an exception_ptr, so the stored error is wrapped in one first.
    const std::exception_ptr failure = std::make_exception_ptr(*error);
    wording.offline = looksOffline(failure);
    if (wording.offline)
        wording.title = QStringLiteral("Du bist offline");
    // No reply (status 0) and time-outs say nothing the title does not; a
    // server whose certificate failed the check does (it may not be the server).
    const auto api = asApiException(unwrapError(failure));
    // Status 0 counts as no reply unless it is a security refusal. A 503 or a refused certificate
    // therefore gets a detail line, while a plain status 0 does not.
    const bool noReply = api && api->statusCode() == 0 && !api->isSecurityRefusal();
    // The server did answer, with nothing this program can read: that is
    // no missing connection.
    if (!noReply && api && api->code() == QLatin1String("INVALID_RESPONSE")) {
        // Replaces the title chosen above and returns before a detail is set, so the card shows no
        // second line for this case.
        wording.title = QStringLiteral("Unerwartete Antwort vom Server.");
        return wording;
    }
    if (!noReply)
        wording.detail = describeError(failure);
    return wording;
}

// The clamp makes each int a valid index: attempt 1 gives 15, 2 gives 30, 3 and above give 60, and
// 0 or less gives 15. refresh() divides by the result, so no entry may be 0.
int UnreachableScreen::delayFor(int attempt)
{
    static constexpr int kDelays[] = {15, 30, 60};
    return kDelays[std::clamp(attempt - 1, 0, 2)];
}

UnreachableScreen::UnreachableScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("unreachableScreen"));
    const DesignTokens &tokens = DesignTokens::of(this);
    // A plain child widget does not paint its palette's window colour by itself; this flag makes
    // the colour set below visible.
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, tokens.pageBackground());
    setPalette(page);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scrolled = new QWidget();
    scrolled->setObjectName(QStringLiteral("unreachableContent"));
    scrolled->setAutoFillBackground(true);
    QPalette scrolledPage = scrolled->palette();
    scrolledPage.setColor(QPalette::Window, tokens.pageBackground());
    scrolled->setPalette(scrolledPage);
    auto *scrolledLayout = new QVBoxLayout(scrolled);
    scrolledLayout->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl,
                                       DesignTokens::kSpaceXl);

    auto *column = new QWidget(scrolled);
    column->setMaximumWidth(kUnreachableMaxWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DesignTokens::kSpaceM);
    buildIntro(column, layout);
    layout->addWidget(buildStatusCard(column));
    layout->addLayout(buildActions(column));
    layout->addWidget(buildChecklist(column));

    // Together with the stretch after the column this centres the content vertically while the
    // page is taller than it.
    scrolledLayout->addStretch(1);
    auto *centre = new QHBoxLayout();
    centre->addStretch(1);
    // The factor 100 against 1 on either side gives the column nearly the full width on a narrow
    // page. Once it reaches its maximum of 420 px, the two stretches share the rest and keep it
    // centred.
    centre->addWidget(column, 100);
    centre->addStretch(1);
    scrolledLayout->addLayout(centre);
    scrolledLayout->addStretch(1);
    outer->addWidget(verticalScrollArea(scrolled, this), 1);

    // The footer is added beside the scroll area and not inside it, so account and logout stay in
    // view while the content scrolls.
    outer->addWidget(buildFooter());

    connect(m_retryButton, &QPushButton::clicked, this, &UnreachableScreen::retry);
    connect(m_serverButton, &QPushButton::clicked, this, [this] {
        if (const auto router = m_scope.read(appRouterProvider))
            router->push(QStringLiteral("/server"));
    });
    // m_remaining drops by one per timeout and is shown as seconds, so the countdown text is true
    // only with an interval of one second.
    m_ticker.setInterval(scope.read(authTimingsProvider).unreachableTick);
    connect(&m_ticker, &QTimer::timeout, this, &UnreachableScreen::tick);
    m_ticker.start();
    // The three watchers ignore the value they are given and call refresh(), which reads the
    // providers again. They are set up after the build helpers because refresh() needs the
    // widgets.
    watchProvider(this, scope, authControllerProvider, [this](const AuthState &) { refresh(); });
    watchProvider(this, scope, accountsControllerProvider, [this](const AccountsState &) { refresh(); });
    watchProvider(this, scope, serverBaseUrlProvider, [this](const QString &) { refresh(); });}

// The badge, the title and what happens next.
void UnreachableScreen::buildIntro(QWidget *column, QVBoxLayout *layout)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    m_badge = new QLabel(column);
    m_badge->setObjectName(QStringLiteral("unreachableBadge"));
    // refresh() passes 36, half of this side, to setFillLook(); change the two together. The dot
    // in the status card pairs 10 with 5 in the same way.
    m_badge->setFixedSize(72, 72);
    m_badge->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_badge, 0, Qt::AlignHCenter);
    m_title = plainLabel(QString(), column);
    m_title->setObjectName(QStringLiteral("unreachableTitle"));
    m_title->setFont(tokens.textStyle(TextRole::HeadlineSmall).font(font()));
    m_title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_title);
    m_explanation = plainLabel(QString(), column);
    m_explanation->setObjectName(QStringLiteral("unreachableExplanation"));
    m_explanation->setAlignment(Qt::AlignHCenter);
    setTextColor(m_explanation, tokens.textSecondary());
    layout->addWidget(m_explanation);
    layout->addSpacing(DesignTokens::kSpaceXs);

}

// The server, the countdown or the running attempt, its progress and the failure's detail.
QFrame *UnreachableScreen::buildStatusCard(QWidget *column)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    m_card = new QFrame(column);
    m_card->setObjectName(QStringLiteral("unreachableStatus"));
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    cardLayout->setSpacing(DesignTokens::kSpaceS);
    auto *header = new QHBoxLayout();
    header->setSpacing(DesignTokens::kSpaceS);
    m_dot = new QLabel(m_card);
    m_dot->setFixedSize(10, 10);
    header->addWidget(m_dot);
    auto *serverWord = plainLabel(QStringLiteral("Server"), m_card);
    serverWord->setWordWrap(false);
    setTextWeight(serverWord, QFont::DemiBold);
    header->addWidget(serverWord);
    // The member is a plain QLabel pointer, but refresh() casts it back to ElidedTextLabel with
    // static_cast. Whatever is created here must stay of that type.
    m_server = new ElidedTextLabel(QString(), m_card);
    m_server->setObjectName(QStringLiteral("unreachableServer"));
    m_server->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(m_server, tokens.textSecondary());
    // The stretch gives the address the width left over by the dot and the word "Server".
    header->addWidget(m_server, 1);
    cardLayout->addLayout(header);
    auto *statusRow = new QHBoxLayout();
    statusRow->setSpacing(DesignTokens::kSpaceS);
    m_spinner = new BusyRing({.size = 16, .inset = 2}, m_card);  // while a restore runs
    statusRow->addWidget(m_spinner);
    m_status = plainLabel(QString(), m_card);
    m_status->setObjectName(QStringLiteral("unreachableCountdown"));
    statusRow->addWidget(m_status, 1);
    m_attemptLabel = plainLabel(QString(), m_card);
    m_attemptLabel->setObjectName(QStringLiteral("unreachableAttempt"));
    m_attemptLabel->setWordWrap(false);
    setTextColor(m_attemptLabel, tokens.textSecondary());
    statusRow->addWidget(m_attemptLabel);
    cardLayout->addLayout(statusRow);
    m_progress = new QProgressBar(m_card);
    m_progress->setObjectName(QStringLiteral("unreachableProgress"));
    m_progress->setTextVisible(false);
    // The bar counts in thousandths of the current delay, so its range need not change when the
    // delay goes from 15 to 30 or 60.
    m_progress->setRange(0, 1000);
    m_progress->setFixedHeight(6);
    cardLayout->addWidget(m_progress);
    m_detail = plainLabel(QString(), m_card);
    m_detail->setObjectName(QStringLiteral("unreachableDetail"));
    setTextColor(m_detail, tokens.textSecondary());
    setTextPixelSize(m_detail, 12);
    cardLayout->addWidget(m_detail);
    return m_card;
}

// The layout is returned without a parent and belongs to the column once the constructor adds it.
// m_actions keeps a pointer to it so that resizeEvent() can turn its direction.
QBoxLayout *UnreachableScreen::buildActions(QWidget *column)
{
    auto *actions = new QBoxLayout(QBoxLayout::LeftToRight);
    m_actions = actions;
    actions->setSpacing(DesignTokens::kSpaceS);
    actions->addStretch(1);
    // Created without a text: label, icon and look depend on m_offline and m_retrying and come
    // from refresh().
    m_retryButton = new QPushButton(column);
    m_retryButton->setObjectName(QStringLiteral("unreachableRetry"));
    m_retryButton->setMinimumHeight(DesignTokens::kControlHeight);
    actions->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    m_serverButton = new QPushButton(QStringLiteral("Server wechseln"), column);
    m_serverButton->setObjectName(QStringLiteral("unreachableChangeServer"));
    m_serverButton->setMinimumHeight(DesignTokens::kControlHeight);
    actions->addWidget(m_serverButton, 0, Qt::AlignHCenter);
    actions->addStretch(1);
    return actions;
}

// The rows are fixed; only the visibility of the whole block changes, which is why refresh() needs
// it as a member.
QWidget *UnreachableScreen::buildChecklist(QWidget *column)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    m_checklist = new QWidget(column);
    m_checklist->setObjectName(QStringLiteral("unreachableChecklist"));
    auto *checks = new QVBoxLayout(m_checklist);
    checks->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
    checks->setSpacing(DesignTokens::kSpaceS);
    auto *checkTitle = plainLabel(QStringLiteral("Was du prüfen kannst"), m_checklist);
    setTextWeight(checkTitle, QFont::DemiBold);
    checks->addWidget(checkTitle);
    const QStringList rows = {QStringLiteral("WLAN oder mobile Daten eingeschaltet?"),
                              QStringLiteral("Im Klinik-Netz oder per VPN verbunden?"),
                              QStringLiteral("Stimmt die Server-Adresse? Sonst „Server wechseln“.")};
    for (int i = 0; i < rows.size(); ++i) {
        auto *row = new QHBoxLayout();
        auto *number = plainLabel(QString::number(i + 1), m_checklist);
        // The fixed width lines up the texts of all rows, and the top alignment below keeps the
        // number beside the first line when a text wraps.
        number->setFixedWidth(20);
        setTextColor(number, tokens.textSecondary());
        setTextWeight(number, QFont::DemiBold);
        row->addWidget(number, 0, Qt::AlignTop);
        row->addWidget(plainLabel(rows[i], m_checklist), 1);
        checks->addLayout(row);
    }
    return m_checklist;
}

// The signed-in account and "Abmelden".
QFrame *UnreachableScreen::buildFooter()
{
    auto *footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("unreachableFooter"));
    setThemeVariant(footer, ThemeVariant::BottomBar);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL, DesignTokens::kSpaceS);
    // An empty slot with the stretch: refreshFooter() puts the account box here, and the logout
    // button keeps the right-hand end with or without an account.
    m_footerAccount = new QHBoxLayout();
    footerRow->addLayout(m_footerAccount, 1);
    auto *logout = new QPushButton(QStringLiteral("Abmelden"), footer);
    logout->setObjectName(QStringLiteral("unreachableLogout"));
    setThemeVariant(logout, ThemeVariant::TextButton);
    footerRow->addWidget(logout);

    connect(logout, &QPushButton::clicked, this, [this] {
        // The task gets the scope's address and not the page, so it needs nothing from a page that
        // may be deleted while logout() is pending.
        ProviderScope *scopePtr = &m_scope;
        runReported(this, [scopePtr]() -> QCoro::Task<void> {
            co_await scopePtr->controller(authControllerProvider).logout();
        });
    });
    return footer;
}

void UnreachableScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Side by side the two buttons need about 430 px; below that they stack.
    m_actions->setDirection(width() < kUnreachableStackBelow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// The timer keeps running during an attempt, and its ticks are dropped here. The step from 1
// starts the retry instead of showing 0: from 15, fourteen ticks count down to 1 and the fifteenth
// calls retry().
void UnreachableScreen::tick()
{
    if (m_retrying)
        return;
    if (m_remaining > 1) {
        --m_remaining;
        refresh();
        return;
    }
    retry();
}

// m_retrying is the lock: a click or a tick during a running attempt does nothing. The countdown
// is left as it is here and gets its new value when the attempt ends.
void UnreachableScreen::retry()
{
    if (m_retrying)
        return;
    m_retrying = true;
    // Has to follow the flag, because it draws the running state from it: ring shown, progress bar
    // hidden, button disabled.
    refresh();
    ProviderScope *scopePtr = &m_scope;
    // The page may be deleted while the restore is pending, so the completion callback checks this
    // pointer before it touches a member.
    QPointer<UnreachableScreen> self(this);
    // Whatever the restore's outcome, the countdown and the button come back.
    runReported(this, [scopePtr]() -> QCoro::Task<void> {
        co_await scopePtr->controller(authControllerProvider).restoreSession();
    }, [self] {
        if (!self)
            return;
        self->m_retrying = false;
        // Raised before the delay is looked up: after the first attempt m_attempt is 2 and the
        // countdown starts at 30. refresh() relies on m_remaining starting at delayFor(m_attempt)
        // for its progress value.
        ++self->m_attempt;
        self->m_remaining = delayFor(self->m_attempt);
        self->refresh();
    });
}

// Redraws everything that can change from the current state, without regard to what triggered it.
// It can be called at any time after the build and runs on each countdown step, so work added here
// should be cheap or be skipped when nothing changed, as in refreshFooter().
void UnreachableScreen::refresh()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const UnreachableWording wording = unreachableWording(m_scope.read(authControllerProvider).error);
    // Kept as a member for isOffline(); the branches below read it too.
    m_offline = wording.offline;
    const QString detail = wording.detail;
    const QColor amber = tokens.severityText(Severity::Warning);
    const QColor grey = tokens.textSecondary();
    const QColor blue = tokens.scheme().primary;
    const QColor badgeTone = m_offline ? grey : amber;
    m_badge->setPixmap(
        iconPixmap(m_offline ? Icon::WifiOff : Icon::CloudOff, badgeTone, 36, m_badge->devicePixelRatioF()));
    setFillLook(m_badge, m_offline ? tokens.scheme().surfaceContainerHigh : tokens.severityFill(Severity::Warning), 36);
    m_title->setText(wording.title);
    m_explanation->setText(
        m_offline ? QStringLiteral("Dein Gerät hat gerade kein Internet. Sobald es wieder Netz hat, geht es von selbst weiter.")
                  : QStringLiteral("Deine Daten bleiben gespeichert. Sobald der Server wieder antwortet, geht es von selbst weiter."));
    setBoxLook(m_card,
               tokens.cardDecoration(tokens.canvas(), m_retrying ? blue : tokens.border(), DesignTokens::kRadius + 2));
    setFillLook(m_dot, m_retrying ? blue : (m_offline ? grey : amber), 5);
    static_cast<ElidedTextLabel *>(m_server)->setFullText(serverLabel(m_scope.read(serverBaseUrlProvider)));
    // m_attempt goes up only when an attempt ends, so this number means the running attempt in one
    // branch and the next one in the other.
    const QString attemptText = QString::number(m_attempt) + QStringLiteral(". Versuch");
    m_spinner->setVisible(m_retrying);
    if (m_retrying) {
        m_status->setText(QStringLiteral("Verbinde mit dem Server … (") + attemptText + QLatin1Char(')'));
        m_attemptLabel->hide();
        m_progress->hide();
    } else {
        m_status->setText(QStringLiteral("Nächster Versuch in ") + QString::number(m_remaining) + QStringLiteral(" s"));
        m_attemptLabel->setText(attemptText);
        m_attemptLabel->show();
        const int delay = delayFor(m_attempt);
        // Multiplied before dividing, since the integer quotient alone would be 0. With a delay of
        // 30, 15 s left gives 500 and 1 s left gives 966; the bar never reaches 1000 because
        // tick() retries at 1.
        m_progress->setValue((delay - m_remaining) * 1000 / delay);
        m_progress->show();
    }
    m_detail->setText(detail);
    // Hidden when empty, so that the card's layout keeps no row or spacing for it.
    m_detail->setVisible(!detail.isEmpty());

    m_retryButton->setEnabled(!m_retrying);
    m_retryButton->setText(m_retrying ? QStringLiteral("Verbinde …")
                                      : (m_offline ? QStringLiteral("Erneut versuchen")
                                                   : QStringLiteral("Jetzt erneut versuchen")));
    // The emphasis follows the cause: in server trouble the retry button is filled and the server
    // button has its icon, while offline both step back and the checklist goes.
    setThemeVariant(m_retryButton, m_offline ? ThemeVariant::None : ThemeVariant::FilledButton);
    const QColor retryInk = m_offline || m_retrying ? tokens.scheme().primary : tokens.textOnAccent();
    m_retryButton->setIcon(m_retrying ? unreachableSpinnerIcon(tokens.textDisabled())
                                      : tintedIcon(Icon::Refresh, retryInk));
    setThemeVariant(m_serverButton, m_offline ? ThemeVariant::TextButton : ThemeVariant::None);
    m_serverButton->setIcon(m_offline ? QIcon() : tintedIcon(Icon::Dns, tokens.scheme().primary));
    m_checklist->setVisible(!m_offline);
    refreshFooter();
}

// Replaces the account box only when the label changed. refresh() comes here on each countdown
// step, and without the check the avatar and labels would be created anew each time.
void UnreachableScreen::refreshFooter()
{
    const auto active = m_scope.read(accountsControllerProvider).active();
    const std::optional<QString> label = active ? std::optional(active->label()) : std::nullopt;
    // The box is tested as well because m_footerFor starts empty: with no account the first call
    // would otherwise count as unchanged and never create a box.
    if (m_footerAccountBox && label == m_footerFor)
        return;
    m_footerFor = label;
    if (m_footerAccountBox) {
        // deleteLater() waits for the event loop, so the old box is hidden at once; otherwise it
        // would stand beside the new one until then.
        m_footerAccountBox->hide();
        m_footerAccountBox->deleteLater();
    }
    m_footerAccountBox = new QWidget(this);
    m_footerAccountBox->setObjectName(QStringLiteral("unreachableAccount"));
    m_footerAccount->addWidget(m_footerAccountBox);
    // Without an account the box stays empty, but it exists, so later calls return at the check
    // above until a label appears.
    if (!label)
        return;
    auto *row = new QHBoxLayout(m_footerAccountBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(new AvatarInitials(*label, 32, std::nullopt, false, m_footerAccountBox));
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto *caption = plainLabel(QStringLiteral("Angemeldet als"), m_footerAccountBox);
    setTextColor(caption, DesignTokens::of(this).textSecondary());
    setTextPixelSize(caption, 11);
    texts->addWidget(caption);
    auto *name = new ElidedTextLabel(QString(), m_footerAccountBox);
    name->setObjectName(QStringLiteral("unreachableAccountName"));
    name->setFullText(*label);
    setTextWeight(name, QFont::DemiBold);
    texts->addWidget(name);
    row->addLayout(texts, 1);
}
