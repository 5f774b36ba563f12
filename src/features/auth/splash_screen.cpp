/*
 * Builds the waiting page of the session restore: one child page at a time, chosen from the
 * account state, the window width and two timers, and replaced as a whole on a change. The timer
 * callbacks, the accounts watcher, a resize across the wide limit and retry() all end in
 * rebuild(), which reads the accounts afresh. m_slow and m_keyringWait carry the elapsed waits
 * from one build to the next, so the pages themselves hold nothing that must survive. The
 * slow-start hint on a page leads back into retry().
 */
#include "features/auth/splash_screen.h"

#include "core/api/server_address.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_timings.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/session/month_cursor.h"
#include "core/shell/shell_destinations.h"
#include "core/shell/shell_navigation.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/month_switcher.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/state_views.h"
#include "core/widgets/icons.h"
#include "core/widgets/widget_tasks.h"
#include "features/auth/loading_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Also the base for the keyring text, which may be 120 wider, so 460; a change here moves both.
constexpr int kSlowHintMaxWidth = 340;

// The centred column of a waiting page, the loading mark on top; the caller
// adds its texts and the closing stretch.
QVBoxLayout *markColumn(QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl);
    column->setSpacing(DesignTokens::kSpaceL);
    // Pairs with the caller's closing stretch, also 1. Without that second stretch the column
    // would sink to the bottom edge.
    column->addStretch(1);
    column->addWidget(new LoadingMark(96, page), 0, Qt::AlignHCenter);
    return column;
}

} // namespace

// --- SlowStartHint

SlowStartHint::SlowStartHint(ProviderScope &scope, std::function<void()> retry, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("slowStartHint"));
    const DesignTokens &tokens = DesignTokens::of(this);
    const QColor tone = tokens.severityText(Severity::Warning);
    setBoxLook(this, tokens.cardDecoration(tokens.severityFill(Severity::Warning), tokens.severityRing(Severity::Warning),
                                         DesignTokens::kRadius + 2));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
    column->setSpacing(DesignTokens::kSpaceXs);
    auto *row = new QHBoxLayout();
    row->setSpacing(DesignTokens::kSpaceM);
    auto *icon = new QLabel(this);
    icon->setPixmap(iconPixmap(Icon::Schedule, tone, 22, icon->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(DesignTokens::kSpaceXs);
    auto *title = plainLabel(QStringLiteral("Das dauert länger als sonst"), this);
    setTextWeight(title, QFont::Bold);
    setTextColor(title, tone);
    texts->addWidget(title);
    texts->addWidget(plainLabel(QStringLiteral("Der Server antwortet langsam. Wir versuchen es weiter."), this));
    // Starts empty; the address watcher writes the text. That watcher is set up at the end of the
    // constructor because its callback uses m_server.
    m_server = plainLabel(QString(), this);
    m_server->setObjectName(QStringLiteral("slowStartServer"));
    setTextColor(m_server, tokens.textSecondary());
    texts->addWidget(m_server);
    row->addLayout(texts, 1);
    column->addLayout(row);
    auto *actions = new QHBoxLayout();
    actions->addStretch(1);
    auto *change = new QPushButton(QStringLiteral("Server wechseln"), this);
    setThemeVariant(change, ThemeVariant::TextButton);
    // The QPointer turns null when the scope is destroyed, so a later click does nothing instead
    // of reaching through a dangling reference. A null router likewise leaves the click without
    // effect.
    QPointer<ProviderScope> guard(&scope);
    connect(change, &QPushButton::clicked, this, [guard] {
        if (guard)
            if (const auto router = guard->read(appRouterProvider))
                router->push(QStringLiteral("/server"));
    });
    actions->addWidget(change);
    auto *again = new QPushButton(QStringLiteral("Erneut versuchen"), this);
    again->setObjectName(QStringLiteral("slowStartRetry"));
    // The callback moves into the lambda, so the parameter is not usable below. An empty one
    // leaves the button without effect.
    connect(again, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    actions->addWidget(again);
    column->addLayout(actions);
    watchProvider(this, scope, serverBaseUrlProvider,
                  [this](const QString &address) { m_server->setText(QStringLiteral("Server: ") + serverLabel(address)); });
}

// --- SplashScreen

SplashScreen::SplashScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("splashScreen"));
    // The Window colour set below is painted because of this flag; a plain child widget otherwise
    // lets its parent show through.
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, DesignTokens::of(this).pageBackground());
    setPalette(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_slowTimer.setSingleShot(true);
    // Both intervals are read once, here; a later change of the timings does not reach this
    // screen.
    m_slowTimer.setInterval(scope.read(authTimingsProvider).slowStartHint);
    connect(&m_slowTimer, &QTimer::timeout, this, [this] {
        m_slow = true;
        rebuild();
    });
    m_keyringTimer.setSingleShot(true);
    m_keyringTimer.setInterval(scope.read(authTimingsProvider).keyringWaitHint);
    connect(&m_keyringTimer, &QTimer::timeout, this, [this] {
        // The accounts may have arrived before the timer fired; then there is nothing left to
        // explain and the page stays as it is. m_keyringWait is not cleared once set, but
        // rebuild() looks at it just while the accounts are not loaded.
        if (m_scope.read(accountsControllerProvider).loaded)
            return;
        m_keyringWait = true;
        rebuild();
    });
    // Runs once per screen: retry() restarts the slow timer, not this one.
    m_keyringTimer.start();
    startWait();
    watchProvider(this, scope, accountsControllerProvider, [this](const AccountsState &) { rebuild(); });
}

// Begins a full new wait and forgets the old one. With a 5 s interval and a retry 8 s after the
// start, the hint goes and comes back at 13 s if the screen is still there. It does not redraw, so
// a caller that wants the hint gone must call rebuild() afterwards.
void SplashScreen::startWait()
{
    m_slowTimer.stop();
    m_slow = false;
    m_slowTimer.start();
}

// The order matters: startWait() clears m_slow first, otherwise rebuild() would put the hint
// straight back.
void SplashScreen::retry()
{
    startWait();
    rebuild();
    // The coroutine captures the scope's address and not this, so the restore uses no member of
    // the screen while it is suspended.
    ProviderScope *scopePtr = &m_scope;
    runReported(this, [scopePtr]() -> QCoro::Task<void> {
        co_await scopePtr->controller(authControllerProvider).restoreSession();
    });
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rebuilds when the width crosses the limit, not on every resize step, which would restart the
    // page's animation all the time. Before the first build m_page is null and there is nothing to
    // replace.
    if (m_page && isWide(this) != m_builtWide)
        rebuild();
}

// Picks the page from the top down, so the keyring notice needs accounts that are still unread. A
// signed-in active account gets the plan skeleton in a narrow window and the brand page in a wide
// one; no active account, or a signed-out one, gets the brand page at any width.
void SplashScreen::rebuild()
{
    if (m_page) {
        // The call can come from the retry button inside this very page, so the page must outlive
        // the click handler: deleteLater() waits for the event loop. Hiding it at once makes the
        // layout skip it, so old and new page do not share the space meanwhile.
        m_page->hide();
        m_page->deleteLater();
        m_page = nullptr;
    }
    const AccountsState accounts = m_scope.read(accountsControllerProvider);
    m_builtWide = isWide(this);
    if (!accounts.loaded && m_keyringWait) {
        m_shown = Shown::KeyringWait;
        m_page = buildKeyringWait();
    } else if (!accounts.loaded) {
        m_shown = Shown::Blank;
        // An empty widget rather than null, so the layout and resizeEvent() treat this state like
        // the others.
        m_page = new QWidget(this);
    } else if (const auto active = accounts.active(); active && active->isSignedIn() && !m_builtWide) {
        m_shown = Shown::PlanSkeleton;
        m_page = buildPlanSkeleton(*active);
    } else {
        m_shown = Shown::Brand;
        m_page = buildBrandPage();
    }
    layout()->addWidget(m_page);
}

QWidget *SplashScreen::buildBrandPage()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("splashBrandPage"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Lets the content grow to the viewport; at its bare size hint the column's stretches would
    // have no room to centre anything.
    scroll->setWidgetResizable(true);
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("splashBrandContent"));
    content->setAutoFillBackground(true);
    QPalette contentPage = content->palette();
    contentPage.setColor(QPalette::Window, tokens.pageBackground());
    content->setPalette(contentPage);
    QVBoxLayout *column = markColumn(content);
    auto *name = plainLabel(QStringLiteral("Velmoranthix"), content);
    name->setFont(tokens.textStyle(TextRole::HeadlineMedium).font(font()));
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    auto *progress = new QProgressBar(content);
    progress->setObjectName(QStringLiteral("splashProgress"));
    // An equal minimum and maximum of 0 makes Qt show a busy indicator instead of a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(180, 4);
    column->addWidget(progress, 0, Qt::AlignHCenter);
    auto *checking = plainLabel(QStringLiteral("Anmeldung wird geprüft …"), content);
    checking->setAlignment(Qt::AlignHCenter);
    setTextColor(checking, tokens.textSecondary());
    column->addWidget(checking);
    if (m_slow) {
        // Centred by stretches, not by alignment, so the wrapped text gets
        // the height it needs at the hint's own width.
        auto *hintRow = new QHBoxLayout();
        hintRow->addStretch(1);
        auto *hint = new SlowStartHint(m_scope, [this] { retry(); }, content);
        hint->setMaximumWidth(kSlowHintMaxWidth);
        hint->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The weights 1:100:1 give the hint nearly the whole row until its maximum stops it.
        // Spacing aside, a row of 600 leaves 340 for the hint and 130 on either side, while a row
        // of 300 gives it about 294.
        hintRow->addWidget(hint, 100);
        hintRow->addStretch(1);
        column->addSpacing(DesignTokens::kSpaceS);
        column->addLayout(hintRow);
    }
    column->addStretch(1);
    // Hands over ownership: content was created without a parent and now belongs to the scroll
    // area.
    scroll->setWidget(content);
    return scroll;
}

// Ignores m_slow, so the slow timer firing during this wait builds the same page again without a
// hint.
QWidget *SplashScreen::buildKeyringWait()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("splashKeyringWait"));
    QVBoxLayout *column = markColumn(page);
    auto *title = plainLabel(QStringLiteral("Warte auf den Schlüsselbund …"), page);
    title->setObjectName(QStringLiteral("keyringWaitTitle"));
    title->setFont(tokens.textStyle(TextRole::TitleLarge).font(font()));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto *what = plainLabel(QStringLiteral("Die gespeicherten Anmeldungen liegen im Schlüsselbund dieses Computers. Ist er "
                                           "gesperrt, fragt ein eigenes Fenster nach dem Passwort, mit dem du dich am Computer "
                                           "angemeldet hast. Gib es dort ein, dann geht es hier von selbst weiter; brichst du "
                                           "ab, geht es ohne die gespeicherten Anmeldungen weiter."),
                            page);
    what->setObjectName(QStringLiteral("keyringWaitText"));
    what->setWordWrap(true);
    what->setAlignment(Qt::AlignHCenter);
    what->setMaximumWidth(kSlowHintMaxWidth + 120);
    setTextColor(what, tokens.textSecondary());
    column->addWidget(what, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// Imitates the plan page with real bars that get empty callbacks and let the mouse through, so the
// slow-start hint is the part that answers clicks.
QWidget *SplashScreen::buildPlanSkeleton(const StoredAccount &account)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("splashPlanSkeleton"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(page);
    setThemeVariant(bar, ThemeVariant::AppBar);
    bar->setAttribute(Qt::WA_StyledBackground);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL, DesignTokens::kSpaceS);
    auto *title = plainLabel(QStringLiteral("Dienstplan"), bar);
    setThemeVariant(title, ThemeVariant::AppBarTitle);
    barRow->addWidget(title, 1);
    auto *bell = new QLabel(bar);
    bell->setPixmap(iconPixmap(Icon::Notifications, tokens.textSecondary(), 22, bell->devicePixelRatioF()));
    barRow->addWidget(bell);
    barRow->addSpacing(DesignTokens::kSpaceS);
    barRow->addWidget(new AvatarInitials(account.label(), 32, std::nullopt, false, bar));
    column->addWidget(bar);

    // The month is read once and not watched; a change shows up with the next rebuild().
    auto *month = new MonthBar(m_scope.read(planMonthProvider), {}, {}, page);
    month->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(month);
    // No maximum width as on the brand page, since this page is built for narrow windows.
    if (m_slow) {
        auto *hintBox = new QWidget(page);
        auto *hintRow = new QVBoxLayout(hintBox);
        hintRow->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, 0);
        hintRow->addWidget(new SlowStartHint(m_scope, [this] { retry(); }, hintBox));
        column->addWidget(hintBox);
    }
    column->addWidget(new LoadingView(QStringLiteral("Dienstplan wird geladen …"), SkeletonVariant::Roster, std::nullopt, page),
                      1);

    auto *navigation = new AppNavigationBar(page);
    navigation->setObjectName(QStringLiteral("splashNavigationBar"));
    const QList<ShellDestination> destinations = visibleShellDestinations(account.stationLead, false, kShellBranchCount);
    // The selection is a position in the visible list, not a branch number. With branches 2, 0, 1
    // the loop selects position 1; if branch 0 is absent, the first entry stays selected.
    int selected = 0;
    for (int i = 0; i < destinations.size(); ++i) {
        if (destinations[i].branch == 0)
            selected = i;
    }
    navigation->setDestinations(destinations, selected, {}, {});
    navigation->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(navigation);
    return page;
}
