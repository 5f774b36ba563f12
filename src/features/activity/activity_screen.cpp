/*
 * Shows a month of changes to the duty plan, either the user's own or those of a station, and
 * marks the newest activity as seen. refreshShape() compares what the providers and the window
 * call for with m_shape and m_month: another shape rebuilds the frame, another month only follows
 * another list. A followed list reports to showList(), which hands its value to m_view, and
 * buildBody() turns the data into cards, painted rows or the station's dashboard. No list is
 * followed before the first showEvent(), and nothing is marked before m_painted is set.
 */
#include "features/activity/activity_screen.h"

#include "core/auth/auth_controller.h"
#include "core/format/formatters.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/shell/shell_scaffold.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/month_switcher.h"
#include "core/widgets/pill_tabs.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/activity/activity_providers.h"
#include "features/activity/log_wording.h"
#include "features/activity/widgets/log_change_card.h"
#include "features/activity/widgets/log_change_detail.h"
#include "features/activity/widgets/log_open_requests.h"
#include "features/activity/widgets/log_station_view.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kListMaxWidth = 720;
constexpr int kCardGap = 8;

QString emptyMonthTitle(const YearMonth &month)
{
    return u"Keine Änderungen im "_s + monthName(month.month());
}

QWidget *countLine(int count, const QString &suffix, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of();
    auto *line = new QWidget(parent);
    line->setObjectName(u"log-change-count"_s);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(DesignTokens::kSpaceXxs, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceXsS);
    row->addWidget(iconLabel(Icon::Edit, tokens.textSecondary(), 16, line));
    QLabel *text = logLabel(logChangeCount(count, suffix), 13, QFont::DemiBold, tokens.textPrimary(), line);
    text->setObjectName(u"log-change-count-text"_s);
    row->addWidget(text, 1);
    return line;
}

// At most the list's width, centred; the child takes the full height.
QWidget *centred(QWidget *content)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(DesignTokens::kSpaceL, 0, DesignTokens::kSpaceL, 0);
    // Stretch 0 beside 1 gives the content all the width up to its maximum of 720; only what is
    // left beyond that goes to the two sides.
    row->addStretch(0);
    content->setMaximumWidth(kListMaxWidth);
    row->addWidget(content, 1);
    row->addStretch(0);
    return holder;
}

// More than one station among the changes (none counts as one more).
bool severalStations(const QList<PlanChange> &changes)
{
    // Two changes at station 4 and one without a station give 1 + 1 = 2, so the cards name their
    // station; changes at station 4 alone give 1 and the name is left out. An empty list gives 0.
    QSet<qint64> stations;
    bool none = false;
    for (const PlanChange &change : changes) {
        if (change.station)
            stations.insert(change.station->id);
        else
            none = true;
    }
    return stations.size() + (none ? 1 : 0) > 1;
}

// --- The station's cards on narrow windows: painted rows of a list view.

class CardListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setCards(QList<LogChangeCardData> cards)
    {
        beginResetModel();
        m_cards = std::move(cards);
        endResetModel();
    }
    [[nodiscard]] const LogChangeCardData &card(int row) const { return m_cards.at(row); }
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_cards.size());
    }
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_cards.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return m_cards.at(index.row()).accessibleLabel();
        return {};
    }

private:
    QList<LogChangeCardData> m_cards;
};

// Paints each change as a card inside one list view, without a widget per row. Both overrides cast
// index.model() to CardListModel without a check, so the view must use that model directly; a
// proxy model in between would make the cast invalid.
class CardDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A card's height depends on its width, so the size has to be worked out for the width the row
    // will get. That is the viewport's width; the option's rectangle serves only when no item view
    // is given.
    [[nodiscard]] static qreal widthOf(const QStyleOptionViewItem &option)
    {
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            return view->viewport()->width();
        return option.rect.width();
    }

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const CardListModel *>(index.model());
        // Below 200 px the height is still computed for 200, so a view without a real width yet
        // gives a usable row. A layout height of 61.2 is rounded up to 62 and the gap of 8 is
        // added, which makes a row of 70.
        const qreal width = std::max<qreal>(200, widthOf(option));
        return {int(width), int(std::ceil(model->card(index.row()).layout(width).height)) + kCardGap};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const CardListModel *>(index.model());
        const LogChangeCardData &card = model->card(index.row());
        // Takes the gap off again: in a row of 70 the card covers the upper 62 and the lower 8
        // stay empty.
        const QRectF rect(option.rect.adjusted(0, 0, 0, -kCardGap));
        painter->save();
        painter->translate(rect.topLeft());
        card.paint(*painter, QRectF(QPointF(0, 0), rect.size()), card.layout(rect.width()));
        if (option.state & QStyle::State_HasFocus)
            paintFocusRing(*painter, QRectF(QPointF(0, 0), rect.size()), DesignTokens::kRadius);
        painter->restore();
    }
};

// The change list: the own changes as cards with the open requests above,
// or (station given) a station's changes as painted rows.
QWidget *changeList(const PlanChanges &changes, const YearMonth &month, const std::optional<QString> &stationName,
                    const std::function<void(const PlanChange &, bool)> &openChange,
                    const std::function<void(const PlanOpenRequest &)> &openRequest)
{
    // The station name is what selects the station view. Both views share the count line and the
    // empty state; the open requests belong to the own plan only.
    const bool stationView = stationName.has_value();
    auto *content = new QWidget;
    content->setObjectName(stationView ? u"log-station-list"_s : u"log-change-list"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, DesignTokens::kSpaceL, 0, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceSM);
    if (!stationView && openRequest && !changes.openRequests.isEmpty())
        column->addWidget(new LogOpenRequests(changes.openRequests, openRequest, content));
    if (changes.changes.isEmpty()) {
        const QString text = stationView
                                 ? u"Auf "_s + *stationName + u" wurde in diesem Monat nichts am Dienstplan geändert."_s
                                 : u"Ändert die Stationsleitung deinen Plan oder wird eine Anfrage entschieden, siehst du es hier."_s;
        auto *empty = new EmptyState(Icon::History, emptyMonthTitle(month), text, std::nullopt, content);
        empty->setObjectName(u"log-empty"_s);
        column->addWidget(empty, 1);
        return centred(content);
    }
    const LogChangeCardOptions options{.showPerson = stationView, .showStation = severalStations(changes.changes)};
    column->addWidget(countLine(int(changes.changes.size()),
                                stationView ? u"auf "_s + *stationName : u"an deinem Plan"_s, content));
    if (stationView) {
        auto *model = new CardListModel(content);
        QList<LogChangeCardData> cards;
        cards.reserve(changes.changes.size());
        for (const PlanChange &change : changes.changes)
            cards.append(LogChangeCardData{change, options});
        model->setCards(std::move(cards));
        auto *view = new QListView(content);
        view->setObjectName(u"log-station-cards"_s);
        view->setModel(model);
        view->setItemDelegate(new CardDelegate(view));
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Cards differ in height and can be tall; scrolling by item would jump a whole card at a
        // time.
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Row heights follow the viewport's width, so a resize has to lay the rows out again; in
        // Fixed mode the old heights would stay.
        view->setResizeMode(QListView::Adjust);
        view->setLayoutMode(QListView::Batched);
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->viewport()->setAutoFillBackground(false);
        view->setAutoFillBackground(false);
        view->viewport()->setCursor(Qt::PointingHandCursor);
        view->setAccessibleName(u"Änderungen der Station"_s);
        // Reads the change from the model at the moment of the tap. The true is showPerson: in a
        // station's log the detail has to name whose plan was changed.
        const auto tap = [model, openChange](const QModelIndex &index) {
            if (index.isValid() && openChange)
                openChange(model->card(index.row()).change, true);
        };
        QObject::connect(view, &QListView::clicked, view, tap);
        QObject::connect(view, &QListView::activated, view, tap);
        exposeListRows(view, {.kind = {}, .opens = {}, .open = tap, .selected = {}});
        column->addWidget(view, 1);
        return centred(content);
    }
    for (const PlanChange &change : changes.changes) {
        auto *card = new LogChangeCard(change, options, content);
        // The change is captured by value, because the list passed in may be gone by the time of a
        // click. The card is also the context object, so the connection ends with it.
        QObject::connect(card, &LogChangeCard::clicked, card, [openChange, change] {
            if (openChange)
                openChange(change, false);
        });
        column->addWidget(card);
    }
    column->addStretch(1);
    auto *scroll = verticalScrollArea(
        new ResponsiveCenter(content, kListMaxWidth + 32, QMargins(DesignTokens::kSpaceL, 0, DesignTokens::kSpaceL, 0)));
    scroll->setObjectName(u"log-change-scroll"_s);
    return scroll;
}

// The station's dashboard: figures, filters and the table, following the
// filter in place.
class StationPage final : public QWidget {
public:
    // The page shows one fixed list of changes; new data comes with a new page from buildBody().
    // The filter callbacks hold a QPointer to the scope and not this page, and they do nothing
    // once the scope is gone.
    StationPage(ProviderScope &scope, const PlanChanges &changes, const YearMonth &month,
                std::function<void(const PlanChange &, bool)> openChange)
        : m_scope(scope), m_guard(&scope), m_changes(changes.changes), m_month(month)
    {
        setObjectName(u"log-station-page"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceL, DesignTokens::kSpaceXl,
                                   DesignTokens::kSpaceL);
        column->setSpacing(DesignTokens::kSpaceML);
        column->addWidget(new LogKpis(changes.stats, this));
        QPointer<ProviderScope> guard = m_guard;
        LogStationFilterActions actions;
        actions.setPerson = [guard](std::optional<qint64> person) {
            if (guard)
                (void)guard->controller(logStationFilterProvider).setPerson(person);
        };
        actions.setKind = [guard](std::optional<LogKindFilter> kind) {
            if (guard)
                (void)guard->controller(logStationFilterProvider).setKind(kind);
        };
        actions.setAfterReleaseOnly = [guard](bool value) {
            if (guard)
                (void)guard->controller(logStationFilterProvider).setAfterReleaseOnly(value);
        };
        m_filters = new LogStationFilters(std::move(actions), this);
        column->addWidget(m_filters);
        m_table = new LogStationTable([openChange](const PlanChange &change) {
            if (openChange)
                openChange(change, true);
        }, this);
        column->addWidget(m_table, 1);
        m_emptyMonth = new EmptyState(Icon::History, emptyMonthTitle(month),
                                      u"In diesem Monat wurde nichts am Dienstplan geändert."_s, std::nullopt, this);
        m_emptyMonth->setObjectName(u"log-empty"_s);
        column->addWidget(m_emptyMonth, 1);
        m_emptyFilter = new EmptyState(Icon::Search, u"Keine Änderungen für diesen Filter"_s, QString(),
                                       EmptyState::Action{u"Alle anzeigen"_s,
                                                          [guard] {
                                                              if (guard)
                                                                  (void)guard->controller(logStationFilterProvider)
                                                                      .reset();
                                                          }},
                                       this);
        m_emptyFilter->setObjectName(u"log-empty-filter"_s);
        column->addWidget(m_emptyFilter, 1);
        // Has to stay last: apply() uses the filters, the table and both empty states. Nothing
        // else in the constructor calls it, so the first filling comes through this watch as well.
        watchProvider(this, scope, logStationFilterProvider, [this](const LogStationFilter &) { apply(); });
    }

private:
    void apply()
    {
        if (!m_guard)
            return;
        const LogStationFilter filter = m_scope.read(logStationFilterProvider);
        m_filters->setState(m_changes, filter);
        QList<PlanChange> shown = filterLogChanges(m_changes, filter);
        // Exactly one of the three parts is visible. With 12 changes of which the filter keeps
        // none, none is false and filteredAway is true, so the page offers to show all again; with
        // no changes at all the month itself is named as empty.
        const bool none = m_changes.isEmpty();
        const bool filteredAway = !none && shown.isEmpty();
        m_emptyMonth->setVisible(none);
        m_emptyFilter->setVisible(filteredAway);
        m_table->setVisible(!shown.isEmpty());
        m_table->setChanges(std::move(shown));
    }

    ProviderScope &m_scope;
    // m_scope is a plain reference and cannot tell that the scope has ended; this pointer turns
    // null then, so it is checked before m_scope is used.
    QPointer<ProviderScope> m_guard;
    QList<PlanChange> m_changes;
    YearMonth m_month;
    LogStationFilters *m_filters;
    LogStationTable *m_table;
    EmptyState *m_emptyMonth;
    EmptyState *m_emptyFilter;
};

// The parameters are held by value in the coroutine's frame, so the navigator and the target live
// on while it is suspended, even if the page is closed. The page is held weakly and is needed only
// to show an error.
QCoro::Task<void> runOpenTarget(QPointer<ActivityScreen> page, std::shared_ptr<ActivityNavigator> navigator,
                                ActivityTarget target)
{
    try {
        co_await navigator->openTarget(std::move(target));
    } catch (...) {
        // Only while the page is still there to show it.
        if (page && page->isVisible())
            showErrorSnackBar(page, std::current_exception());
    }
}

} // namespace

ActivityScreen::ActivityScreen(ProviderScope &scope, QWidget *parent)
    : QWidget(parent),
      m_scope(scope),
      m_guard(&scope),
      m_ownList(scope, myPlanChangesProvider, [this](const AsyncValue<PlanChanges> &) { showList(); }),
      m_stationList(scope, stationPlanChangesProvider, [this](const AsyncValue<PlanChanges> &) { showList(); })
{
    setObjectName(u"activity-screen"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Pull to refresh on a desktop: F5 and the header's button. Both wait for
    // the new month and ignore its failure; the page keeps what it shows.
    QPointer<ActivityScreen> self(this);
    m_refresh = new RefreshAction(this, [self]() -> QCoro::Task<void> {
        if (!self || !self->m_guard)
            co_return;
        // The scope and the month are taken before the wait, and nothing of the page is touched
        // after it, since the page can be closed while the request runs.
        QPointer<ProviderScope> guard = self->m_guard;
        const YearMonth month = self->m_month;
        try {
            if (self->m_shape.scope == LogScope::Station && self->m_shape.stationId)
                co_await refreshProvider(guard, &stationPlanChangesProvider({month, *self->m_shape.stationId}));
            else
                co_await refreshProvider(guard, &myPlanChangesProvider(month));
        } catch (...) {
        }
    });
    m_refresh->setReportsFailure(false);
    m_refresh->button()->setObjectName(u"log-refresh"_s);

    // The providers hand over different types, hence a generic lambda. Its argument is ignored,
    // because refreshShape() reads the values again itself and does nothing when neither shape nor
    // month differs.
    const auto changed = [this](const auto &) { refreshShape(); };
    watchProvider(this, scope, logIsLeadProvider, changed, false);
    watchProvider(this, scope, currentStationProvider, changed, false);
    watchProvider(this, scope, logScopeProvider, changed, false);
    watchProvider(this, scope, logMonthProvider, changed, false);
    watchProvider(this, scope, sessionProvider, changed, false);
    // Keeps the latest activity watched while the page lives.
    watchProvider(this, scope, activityLatestProvider, [this](const auto &) { scheduleMarkSeen(); }, false);
    // Builds the first frame, since m_built is still false, but follows no list before the page is
    // shown.
    refreshShape();
}

ActivityScreen::~ActivityScreen() = default;

// Works out layout and scope without changing anything. Tabs need a lead with a selected station.
// A scope chosen by tab wins at any width; with none chosen, a wide window shows the station and a
// narrow one the own plan. The station goes into the shape only in station scope, so moving from
// one station to another while the own plan is shown does not rebuild the frame.
ActivityScreen::Shape ActivityScreen::currentShape() const
{
    Shape shape;
    shape.wide = isWide(this);
    const std::optional<StationChoice> station = m_scope.read(currentStationProvider);
    shape.tabs = m_scope.read(logIsLeadProvider) && station.has_value();
    if (shape.tabs) {
        const std::optional<LogScope> chosen = m_scope.read(logScopeProvider);
        shape.scope = chosen.value_or(shape.wide ? LogScope::Station : LogScope::Mine);
    }
    if (shape.scope == LogScope::Station && station) {
        shape.stationId = station->id;
        shape.stationName = station->name;
    }
    const std::optional<Session> session = m_scope.read(sessionProvider);
    shape.switcher = session && session->canAccessAdministration();
    return shape;
}

void ActivityScreen::refreshShape()
{
    if (!m_guard)
        return;
    const Shape shape = currentShape();
    const YearMonth month = m_scope.read(logMonthProvider);
    // m_shape and m_month are stored first, because rebuildFrame() and the list it follows read
    // them. A new month alone keeps the frame and updates just the switcher and the list.
    if (!m_built || shape != m_shape) {
        m_shape = shape;
        m_month = month;
        rebuildFrame();
        return;
    }
    if (month != m_month) {
        m_month = month;
        if (m_switcher)
            m_switcher->setMonth(month);
        if (m_shown)
            followList();
    }
}

namespace {

// "Mein Plan" and "Station": a tab chosen selects the log's scope.
PillTabs *scopeTabs(QPointer<ProviderScope> guard, LogScope shown, QWidget *parent)
{
    // Each tab carries its LogScope as an int, which the callback turns back into the scope.
    // Choosing a tab does not touch the page directly: the change comes back through the watch on
    // logScopeProvider.
    auto *tabs = new PillTabs({PillTab{int(LogScope::Mine), u"Mein Plan"_s, std::nullopt, u"log-tab-mine"_s},
                               PillTab{int(LogScope::Station), u"Station"_s, std::nullopt, u"log-tab-station"_s}},
                              int(shown),
                              [guard](const QVariant &value) {
                                  if (guard)
                                      (void)guard->controller(logScopeProvider).select(LogScope(value.toInt()));
                              },
                              false, parent);
    tabs->setObjectName(u"log-tabs"_s);
    return tabs;
}

} // namespace

// Makes a complete new frame from m_shape. A wide window with tabs has tabs and month switcher in
// one row; without tabs the switcher goes into the scaffold's options; a narrow window gets a
// month bar with the tabs, if there are some, beneath it. The refresh button is carried over from
// frame to frame.
void ActivityScreen::rebuildFrame()
{
    m_built = true;
    QPointer<ProviderScope> guard = m_guard;
    const auto previous = [guard] {
        if (guard)
            (void)guard->controller(logMonthProvider).previous();
    };
    const auto next = [guard] {
        if (guard)
            (void)guard->controller(logMonthProvider).next();
    };

    auto *body = new QWidget;
    body->setObjectName(u"log-body"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    PillTabs *tabs = m_shape.tabs ? scopeTabs(guard, m_shape.scope, body) : nullptr;

    ShellScaffoldOptions options;
    options.title = u"Log"_s;
    options.showStationSwitcher = m_shape.switcher;
    // Taken out of the old frame first, as deleting that frame would delete its children and the
    // button with them.
    m_refresh->button()->setParent(this);
    options.actions << m_refresh->button();
    m_switcher = nullptr;
    if (m_shape.wide && tabs) {
        auto *bar = new QWidget(body);
        bar->setObjectName(u"log-tab-row"_s);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceM, DesignTokens::kSpaceXl, 0);
        row->addWidget(tabs, 0, Qt::AlignLeft | Qt::AlignVCenter);
        row->addStretch(1);
        auto *switcher = new MonthSwitcher(m_month, previous, next, bar);
        m_switcher = switcher;
        row->addWidget(switcher, 0, Qt::AlignRight | Qt::AlignVCenter);
        column->addWidget(bar);
        if (m_shape.scope == LogScope::Station)
            options.subtitle = m_shape.stationName + u" · alle Änderungen am Dienstplan"_s;
    } else if (m_shape.wide) {
        auto *switcher = new MonthSwitcher(m_month, previous, next);
        m_switcher = switcher;
        options.bottom = switcher;
    } else {
        auto *bar = new MonthBar(m_month, previous, next, body);
        m_switcher = bar->switcher();
        column->addWidget(bar);
        if (tabs) {
            auto *holder = new QWidget(body);
            auto *row = new QHBoxLayout(holder);
            row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceSM, DesignTokens::kSpaceL, 0);
            row->addWidget(tabs, 0, Qt::AlignHCenter);
            column->addWidget(holder);
        }
    }

    m_progress = new QProgressBar(body);
    m_progress->setObjectName(u"log-progress"_s);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    m_progress->hide();
    column->addWidget(m_progress);

    // The second callback reads m_shape and m_month when it runs, so it asks again for the month
    // shown then and not for the one shown when the frame was built.
    m_view = new AsyncValueView<PlanChanges>(
        [this](const PlanChanges &changes, QWidget *current) { return buildBody(changes, current); },
        [this] {
            if (!m_guard)
                return;
            if (m_shape.scope == LogScope::Station && m_shape.stationId)
                m_scope.invalidate(stationPlanChangesProvider({m_month, *m_shape.stationId}));
            else
                m_scope.invalidate(myPlanChangesProvider(m_month));
        },
        body);
    m_view->setObjectName(u"log-view"_s);
    m_view->setLoadingLabel(u"Log wird geladen …"_s);
    m_view->setKeepDataOnError(true);
    column->addWidget(m_view, 1);

    auto *frame = new ShellScaffold(m_scope, options, body, this);
    frame->installEventFilter(this);
    if (m_frame) {
        // Deleted later and not at once: a tab inside the old frame can be what led here, and its
        // click handler may still be running.
        m_frame->hide();
        m_frame->deleteLater();
    }
    m_frame = frame;
    layout()->addWidget(frame);
    // The new view holds nothing yet, and followList() fills it even when the month stays the
    // same.
    if (m_shown)
        followList();
}

void ActivityScreen::followList()
{
    if (!m_guard)
        return;
    // The month left behind is let go before the next one is followed; a move
    // shows the list through the watch, staying on the same month shows it here.
    bool moved = false;
    // At most one list is followed at a time. Station scope without a station id counts as the own
    // plan, here as in showList() and buildBody().
    if (m_shape.scope == LogScope::Station && m_shape.stationId) {
        m_ownList.follow(std::nullopt);
        moved = m_stationList.follow(StationPlanChangesKey{m_month, *m_shape.stationId});
    } else {
        m_stationList.follow(std::nullopt);
        moved = m_ownList.follow(m_month);
    }
    if (!moved)
        showList();
}

void ActivityScreen::showList()
{
    if (!m_guard || !m_view)
        return;
    const AsyncValue<PlanChanges> value = m_shape.scope == LogScope::Station && m_shape.stationId
                                              ? m_scope.read(stationPlanChangesProvider({m_month, *m_shape.stationId}))
                                              : m_scope.read(myPlanChangesProvider(m_month));
    m_progress->setVisible(value.isRefreshing());
    m_view->setValue(value);
}

// Ignores the widget shown so far and makes a new body for the value. A wide window in station
// scope gets the dashboard and a narrow one the painted rows. The own plan gets the card list, and
// only that call passes a handler for open requests.
QWidget *ActivityScreen::buildBody(const PlanChanges &changes, QWidget *)
{
    QPointer<ActivityScreen> self(this);
    const auto openChange = [self](const PlanChange &change, bool showPerson) {
        if (self)
            self->openChange(change, showPerson);
    };
    if (m_shape.scope == LogScope::Station && m_shape.stationId) {
        if (m_shape.wide)
            return new StationPage(m_scope, changes, m_month, openChange);
        return changeList(changes, m_month, m_shape.stationName, openChange, {});
    }
    return changeList(changes, m_month, std::nullopt, openChange, [self](const PlanOpenRequest &request) {
        if (self)
            self->openRequest(request);
    });
}

void ActivityScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only now is the window's width known: a lead on a wide window fetches
    // the station's month and never the own one first.
    if (!m_shown) {
        m_shown = true;
        refreshShape();
        // refreshShape() has already followed a list if the shape or the month differed, since
        // m_shown is set before it; both keys are empty only when nothing changed.
        if (!m_stationList.key() && !m_ownList.key())
            followList();
    }
    // Shown again after its first paint, the page need not wait for another one to mark what came
    // in while it was hidden.
    if (m_painted) {
        scheduleMarkSeen();
        return;
    }
    // The frame's paint usually comes first; a frame without a paint of its
    // own still counts as drawn once the turn that showed it is over.
    QPointer<ActivityScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_painted && self->isVisible()) {
            self->m_painted = true;
            self->scheduleMarkSeen();
        }
    });
}

void ActivityScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_built && isWide(this) != m_shape.wide)
        refreshShape();
}

// Watches without consuming: the paint goes on to the frame. m_painted stays set for the life of
// the page, so a rebuilt frame does not wait again.
bool ActivityScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        scheduleMarkSeen();
    }
    return QWidget::eventFilter(watched, event);
}

void ActivityScreen::scheduleMarkSeen()
{
    // Only the visible page marks, and only after its first frame.
    if (!m_painted || m_markScheduled || !isVisible())
        return;
    // Several causes in one turn, such as a paint and new activity, lead to a single call of
    // markSeen().
    m_markScheduled = true;
    QPointer<ActivityScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_markScheduled = false;
        self->markSeen();
    });
}

// Checks visibility again, because the page may have been hidden between the scheduling and this
// turn. Without a latest activity nothing is marked; the watch on activityLatestProvider schedules
// the next try when one arrives.
void ActivityScreen::markSeen()
{
    if (!m_guard || !isVisible())
        return;
    const AsyncValue<std::optional<QDateTime>> latest = m_scope.read(activityLatestProvider);
    if (latest.hasValue() && latest.value())
        m_scope.controller(activitySeenProvider).markSeen(*latest.value());
}

void ActivityScreen::openChange(const PlanChange &change, bool showPerson)
{
    const std::optional<UserDto> user = m_scope.read(currentUserProvider);
    const std::optional<qint64> viewer = user ? std::optional<qint64>(user->id) : std::nullopt;
    QPointer<ActivityScreen> self(this);
    // The target is worked out now and copied into the callback, so the jump no longer needs the
    // change; the weak pointer covers a page closed before the jump is chosen.
    const ActivityPlanTarget target = activityTargetOf(change);
    showLogChangeDetail(this, change, [self, target] {
        if (self)
            self->openTarget(target);
    }, viewer, showPerson);
}

void ActivityScreen::openRequest(const PlanOpenRequest &request)
{
    openTarget(activityTargetOf(request));
}

void ActivityScreen::openTarget(const ActivityTarget &target)
{
    if (!m_guard)
        return;
    const std::shared_ptr<ActivityNavigator> navigator = m_scope.read(activityNavigatorProvider);
    if (!navigator)
        return;
    runReported(this, runOpenTarget(QPointer<ActivityScreen>(this), navigator, target));
}
