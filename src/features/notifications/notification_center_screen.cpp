/*
 * Shows the user's new notifications under a header whose buttons depend on the window width. A
 * provider holds the list. The body view watches it and passes each value to one scrolling list
 * view, which rebuilds its page as a whole, and the screen watches the same provider for failed
 * read marks. Taps and deletions are queued from a tile to the screen, then run as coroutines that
 * go back to the provider's controller, since the tile may be gone by then. Hiding the screen is
 * remembered, and the next show starts a new visit and reloads; resizing switches the header and
 * rebuilds the list only when the wide or narrow layout changes.
 */
#include "features/notifications/notification_center_screen.h"

#include "core/router/app_router.h"
#include "core/settings/program_clock.h"
#include "core/shell/app_shell.h"
#include "core/shell/shell_scaffold.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/divider.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/notifications/notification_navigation.h"
#include "features/notifications/notification_providers.h"
#include "features/notifications/notification_tile.h"

#include <QFrame>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

// The guarded pointer turns a click that arrives after the scope is destroyed into a no-op instead
// of a call through a dangling reference.
void goTo(const QPointer<ProviderScope> &scope, const QString &location)
{
    if (scope)
        scope->read(appRouterProvider)->go(location);
}

// Marks read (a failure is ignored), then opens. Failures of the opening
// itself show as a snack bar while the page is there.
void openNotification(QWidget *context, QPointer<ProviderScope> scope, NotificationDto notification)
{
    runReported(context, [scope, notification]() -> QCoro::Task<void> {
        // The task may start after the scope has gone; then nothing is marked and nothing opens.
        if (!scope)
            co_return;
        auto &list = scope->controller(notificationListProvider);
        // Navigator and router are fetched before the first suspension and held as shared
        // pointers. The opening after the wait therefore needs no second look at the scope, which
        // may have been destroyed meanwhile.
        const std::shared_ptr<NotificationNavigator> navigator = scope->read(notificationNavigatorProvider);
        const std::shared_ptr<AppRouter> router = scope->read(appRouterProvider);
        try {
            // Awaited first, so the mark is settled before navigation begins. The catch covers
            // this step alone: an exception from the opening below still leaves the coroutine and
            // reaches runReported.
            co_await list.markRead(notification);
        } catch (...) {
            // Opened all the same.
        }
        co_await navigator->open(notification, router);
    });
}

// Removes the entry through the list's controller. Nothing is caught here, unlike the read mark in
// openNotification, so a failed removal reaches runReported with the given widget as its context.
void deleteNotification(QWidget *context, QPointer<ProviderScope> scope, NotificationDto notification)
{
    runReported(context, [scope, notification]() -> QCoro::Task<void> {
        if (scope)
            co_await scope->controller(notificationListProvider).remove(notification);
    });
}

// The list itself: the hint, the groups with their cards, and on narrow
// windows the swipe line; or the empty state.
class NotificationListView final : public QScrollArea {
public:
    // The day is passed in once and used for both the grouping and the tiles, so all parts of one
    // view judge "today" by the same date.
    NotificationListView(ProviderScope &scope, QDate today, QWidget *parent)
        : QScrollArea(parent), m_scope(scope), m_today(today)
    {
        setObjectName(QStringLiteral("notification-list"));
        setAccessibleName(QStringLiteral("Mitteilungen"));
        // A container takes no focus: Tab goes to the notifications themselves.
        setFocusPolicy(Qt::NoFocus);
        // The page takes the width of the viewport, so with the horizontal bar switched off its
        // content has to wrap or shrink rather than scroll sideways.
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The page's minimum never widens the window.
        setMinimumWidth(0);
    }

    // Keeps its own copy of the list, so that a later change of layout can rebuild the page
    // without asking the provider again.
    void display(const NotificationList &list)
    {
        m_list = list;
        rebuild();
    }

    // Cheap enough to call on each resize: as long as the window stays on the same side of the
    // wide limit, nothing is rebuilt. Before the first display() m_wide is empty, and the call
    // does nothing because there is no page yet.
    void rebuildIfLayoutChanged()
    {
        if (m_wide && *m_wide != isWide(this))
            rebuild();
    }

protected:
    // Built before it was placed: once shown in its window, the layout is decided again.
    void showEvent(QShowEvent *event) override
    {
        QScrollArea::showEvent(event);
        rebuildIfLayoutChanged();
    }

private:
    void rebuild()
    {
        // Read before the page is replaced, because setWidget() below deletes the old page and the
        // scroll range changes with it.
        const int scrolled = verticalScrollBar()->value();
        const bool wide = isWide(this);
        // Records the layout this page is built for; rebuildIfLayoutChanged() compares the window
        // against it.
        m_wide = wide;
        const int side = wide ? DesignTokens::kSpaceXl : DesignTokens::kSpaceM;
        // This area scrolls, and keeps its offset through a rebuild.
        auto *page = new PageFrame({.placement = PageFrame::Placement::StartWhenWide,
                                    .margins = QMargins(side, DesignTokens::kSpaceL, side, DesignTokens::kSpaceXl),
                                    .scrolls = false});
        page->setObjectName(QStringLiteral("notification-list-page"));
        QWidget *column = page->column();
        column->setObjectName(QStringLiteral("notification-column"));
        QVBoxLayout *content = page->columnLayout();
        if (m_list.items.isEmpty())
            fillEmpty(content, column);
        else
            fillGroups(content, column, wide);
        // The scroll area takes ownership of the new page and deletes the previous one with all
        // its tiles. A tile must therefore not trigger a rebuild from inside its own event
        // handler.
        setWidget(page);
        // The bar clamps the value to its range: an old offset of 400 on a page that now scrolls
        // only to 250 ends at 250.
        verticalScrollBar()->setValue(scrolled);
    }

    void fillEmpty(QVBoxLayout *content, QWidget *column)
    {
        // The button's action outlives this call, so it captures a guarded pointer rather than the
        // reference.
        QPointer<ProviderScope> scope(&m_scope);
        auto *empty = new EmptyState(
            Icon::Notifications, QStringLiteral("Nichts Neues"),
            QStringLiteral("Hier steht nur, was neu ist. Was du schon gesehen hast, findest du im Log."),
            EmptyState::Action{QStringLiteral("Zum Log"), [scope] { goTo(scope, QStringLiteral("/log")); }, Icon::History},
            column);
        empty->setObjectName(QStringLiteral("notifications-empty"));
        content->addSpacing(DesignTokens::kSpaceXl);
        content->addWidget(empty);
        content->addStretch(1);
    }

    void fillGroups(QVBoxLayout *content, QWidget *column, bool wide)
    {
        const DesignTokens &t = DesignTokens::of();
        auto *hint = textLabel(
            QStringLiteral("Gesehen – beim nächsten Öffnen ist die Liste wieder leer. Alles bleibt im Log."),
            TextRole::BodySmall, column, {.color = t.textSecondary(), .weight = 400, .pixelSize = 12});
        hint->setObjectName(QStringLiteral("notifications-hint"));
        content->addWidget(hint);
        // One bucket per group, indexed by the enum's value, so the three groups must have the
        // values 0 to 2; at() throws for anything else. Entries keep their order from the list:
        // for Today, Earlier, Today the first bucket holds the first and third entry in that
        // order.
        std::array<QList<NotificationDto>, 3> groups;
        for (const NotificationDto &item : std::as_const(m_list.items))
            groups.at(std::size_t(notificationGroupOf(item.createdAt, m_today))).append(item);
        // This sequence sets the order on the page. A group without entries is left out together
        // with its heading and spacing.
        for (const NotificationGroup group : {NotificationGroup::Today, NotificationGroup::Yesterday,
                                              NotificationGroup::Earlier}) {
            const QList<NotificationDto> &items = groups.at(std::size_t(group));
            if (items.isEmpty())
                continue;
            content->addSpacing(DesignTokens::kSpaceL);
            auto *heading = textLabel(notificationGroupLabel(group), TextRole::TitleSmall, column,
                                      {.color = t.textSecondary(), .weight = 600, .pixelSize = 13});
            heading->setObjectName(QStringLiteral("notification-group"));
            content->addWidget(heading);
            content->addSpacing(DesignTokens::kSpaceS);
            content->addWidget(card(items, wide, column));
        }
        // The same condition is handed to the tiles in card(), so the line about swiping appears
        // just where the tiles are built for the narrow layout.
        if (!wide) {
            content->addSpacing(DesignTokens::kSpaceM);
            auto *swipe = textLabel(QStringLiteral("Zum Löschen nach links wischen."), TextRole::BodySmall, column,
                                    {.color = t.textDisabled(), .weight = 400, .pixelSize = 12});
            swipe->setObjectName(QStringLiteral("notifications-swipe-hint"));
            swipe->setAlignment(Qt::AlignHCenter);
            content->addWidget(swipe);
        }
        content->addStretch(1);
    }

    QWidget *card(const QList<NotificationDto> &items, bool wide, QWidget *parent)
    {
        auto *card = new QFrame(parent);
        card->setObjectName(QStringLiteral("notificationCard"));
        setThemeVariant(card, ThemeVariant::Card);
        auto *rows = new QVBoxLayout(card);
        // Keeps the rows one line width inside the frame's edge; with no spacing between them,
        // only the dividers separate the tiles.
        rows->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                                 DesignTokens::kLineWidth);
        rows->setSpacing(0);
        // Opening and deleting go on after the list is gone; they report on
        // the view that holds the list, which stays with the screen.
        QPointer<ProviderScope> scope(&m_scope);
        const QPointer<QWidget> list(this);
        for (int i = 0; i < items.size(); ++i) {
            // The divider goes before each row but the first, so three entries get two dividers
            // and a single entry gets none.
            if (i > 0) {
                rows->addWidget(divider(Qt::Horizontal, {}, card));
            }
            // A copy for the callbacks: the list passed in is a local of fillGroups() and is gone
            // by the time a tile is used.
            const NotificationDto item = items.at(i);
            // Queued: both may replace this list, tile and all.
            auto open = [list, scope, item] {
                // The parent is looked up at the moment of the tap, as the view is created without
                // one. As the timer's context the parent also cancels the queued call if it is
                // destroyed first, so the captured raw pointer is not used after that.
                if (QWidget *screen = list ? list->parentWidget() : nullptr)
                    QTimer::singleShot(0, screen, [screen, scope, item] { openNotification(screen, scope, item); });
            };
            auto remove = [list, scope, item] {
                if (QWidget *screen = list ? list->parentWidget() : nullptr)
                    QTimer::singleShot(0, screen, [screen, scope, item] { deleteNotification(screen, scope, item); });
            };
            rows->addWidget(new NotificationTile(item, m_today, open, remove, !wide, card));
        }
        return card;
    }

    ProviderScope &m_scope;
    QDate m_today;
    NotificationList m_list;
    std::optional<bool> m_wide;
};

// Loading, the error view without a list, or the list (also while a newer
// one loads, and after a reload failed: the refresh action tells that).
AsyncValueView<NotificationList> *centerBody(ProviderScope &scope, QDate today, QWidget *parent)
{
    // Reuses the list view already on display, which is what lets the scroll offset survive a new
    // value. When the current widget is missing or of another kind, the cast gives null and a new
    // view is made. The class has no Q_OBJECT macro, hence dynamic_cast instead of qobject_cast.
    auto *body = AsyncValueView<NotificationList>::watching(
        scope, notificationListProvider,
        [&scope, today](const NotificationList &list, QWidget *current) -> QWidget * {
            auto *view = dynamic_cast<NotificationListView *>(current);
            if (!view)
                view = new NotificationListView(scope, today, nullptr);
            view->display(list);
            return view;
        },
        parent, QStringLiteral("Benachrichtigungen werden geladen …"));
    body->setObjectName(QStringLiteral("notification-center-body"));
    body->setSkeleton(SkeletonVariant::List, 5);
    body->setKeepDataOnError(true);
    return body;
}

} // namespace

NotificationCenterScreen::NotificationCenterScreen(ProviderScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("notification-center-screen"));
    const DesignTokens &t = DesignTokens::of();
    const QDate today = programNow(scope).date();
    auto *body = centerBody(scope, today, this);
    // Lets resizeEvent() reach the list view, whose type is known only in this source file. The
    // current widget is asked for on each call, because the body may be showing a loading or error
    // view instead.
    m_bodyLayoutChanged = [body] {
        if (auto *list = dynamic_cast<NotificationListView *>(body->currentWidget()))
            list->rebuildIfLayoutChanged();
    };

    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    auto *refresh = RefreshAction::forProvider(this, scope, notificationListProvider);
    refresh->button()->setObjectName(QStringLiteral("notifications-refresh"));
    row->addWidget(refresh->button());
    // Both forms of the settings button are created up front and lead to the same place;
    // updateHeader() shows one of them at a time.
    m_settingsWide = new QPushButton(tintedIcon(Icon::Tune, t.scheme().primary), QStringLiteral("Einstellungen"), actions);
    m_settingsWide->setObjectName(QStringLiteral("notifications-settings"));
    m_settingsWide->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_settingsWide);
    m_settingsNarrow = new QToolButton(actions);
    m_settingsNarrow->setObjectName(QStringLiteral("notifications-settings-narrow"));
    m_settingsNarrow->setIcon(tintedIcon(Icon::Tune, t.textPrimary()));
    m_settingsNarrow->setToolTip(QStringLiteral("Benachrichtigungs-Einstellungen"));
    m_settingsNarrow->setAccessibleName(QStringLiteral("Benachrichtigungs-Einstellungen"));
    m_settingsNarrow->setAutoRaise(true);
    m_settingsNarrow->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_settingsNarrow);
    const auto toSettings = [this] { m_scope.read(appRouterProvider)->go(QStringLiteral("/settings/notifications")); };
    connect(m_settingsWide, &QPushButton::clicked, this, toSettings);
    connect(m_settingsNarrow, &QToolButton::clicked, this, toSettings);

    auto *leading = new QWidget;
    auto *leadingRow = new QHBoxLayout(leading);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    m_back = new QToolButton(leading);
    m_back->setObjectName(QStringLiteral("notifications-back"));
    m_back->setIcon(tintedIcon(Icon::ArrowBack, t.textPrimary()));
    m_back->setToolTip(QStringLiteral("Zurück"));
    m_back->setAccessibleName(QStringLiteral("Zurück"));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    leadingRow->addWidget(m_back);
    connect(m_back, &QToolButton::clicked, this, [this] { returnToPreviousBranch(this, m_scope); });

    ShellScaffoldOptions options;
    options.title = QStringLiteral("Benachrichtigungen");
    options.actions = {actions};
    options.leading = leading;
    // The back button is the narrow window's only: on a wide one the title lines up with the list.
    options.leadingNarrowOnly = true;
    options.showStationSwitcher = false;
    auto *frame = new ShellScaffold(scope, options, body, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // Needs the three buttons created above. The width may still change before the screen is
    // shown, so resizeEvent() repeats the call.
    updateHeader();
    // Only failures from now on: an earlier visit told its own.
    if (const AsyncValue<NotificationList> held = scope.read(notificationListProvider); held.hasValue())
        m_markFailuresTold = held.value().markFailures;
    // The failure count tells a new failure from a list that merely arrived again. With 2 already
    // told, a value with 2 stays silent, while one with 3 shows its message and raises the mark to
    // 3. A jump from 2 to 4 gives a single message, the one carried by that value.
    watchProvider(this, scope, notificationListProvider, [this](const AsyncValue<NotificationList> &list) {
        if (!list.hasValue() || list.value().markFailures <= m_markFailuresTold)
            return;
        m_markFailuresTold = list.value().markFailures;
        showErrorMessage(this, list.value().markFailure);
    });
}

// One reading of the width decides all three buttons, so the header cannot mix the two layouts.
void NotificationCenterScreen::updateHeader()
{
    const bool wide = isWide(this);
    m_settingsWide->setVisible(wide);
    m_settingsNarrow->setVisible(!wide);
    m_back->setVisible(!wide);
}

void NotificationCenterScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Another page took its place; a minimised window leaves nothing.
    if (!event->spontaneous())
        m_left = true;
}

void NotificationCenterScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The spontaneous check comes first, so restoring a minimised window does not use up the flag.
    // The exchange clears it, so one departure leads to one reload, and a show without an earlier
    // departure reloads nothing.
    if (event->spontaneous() || !std::exchange(m_left, false))
        return;
    // The shell keeps the page between visits: a new visit starts from the
    // server, without the list seen last time.
    m_scope.controller(notificationListProvider).startVisit();
    // Follows startVisit(), so the reload is requested only once the new visit has begun.
    m_scope.invalidate(notificationListProvider);
}

// Also serves the list view, which does not watch its own size for a change of layout.
void NotificationCenterScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateHeader();
    if (m_bodyLayoutChanged)
        m_bodyLayoutChanged();
}
