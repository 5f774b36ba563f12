/*
 * Shows one station's time-off requests in three tabs, grouped into cards from which a lead
 * approves, rejects or revokes. The watched providers lead to render(), which reads the lists and
 * the summary again, sets the tab counts, swaps the box of notices above the cards and updates the
 * cards by key. A card's button goes through act(), which holds one run per group until the
 * coroutine runAction() has ended. A focus passes through queueFocus() and applyFocus(), which may
 * first switch the tab and wait for that tab's list.
 */
#include "features/admin/time_off/time_off_inbox_section.h"

#include "features/admin/admin_providers.h"
#include "features/admin/time_off/time_off_inbox_colors.h"
#include "features/admin/widgets/section_header.h"

#include "core/api/api_exception.h"
#include "core/format/formatters.h"
#include "core/session/session_controller.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/count_tab.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/foreground_gate.h"
#include "core/widgets/icons.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/time_off/time_off_card_marks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// The switch has no default branch, so a compiler that checks enum switches can point here when a
// tab is added. Only a value outside the three reaches the empty string.
QString timeOffInboxTabLabel(TimeOffInboxTab tab)
{
    switch (tab) {
    case TimeOffInboxTab::Open: return u"Offen"_s;
    case TimeOffInboxTab::Approved: return u"Genehmigt · künftig"_s;
    case TimeOffInboxTab::Done: return u"Erledigt"_s;
    }
    return {};
}

// Fixed names for object names, kept apart from the visible labels: rewording a label leaves a
// name such as time-off-tab-approved as it is.
QString timeOffInboxTabName(TimeOffInboxTab tab)
{
    switch (tab) {
    case TimeOffInboxTab::Open: return u"open"_s;
    case TimeOffInboxTab::Approved: return u"approved"_s;
    case TimeOffInboxTab::Done: return u"done"_s;
    }
    return {};
}

namespace {

constexpr int kInboxTabHeight = 44;
constexpr int kContentMaxWidth = 1040;
constexpr int kUpcomingCount = 3;
constexpr int kScrollMs = 300;
// The order must match the enum's numeric values, because the buttons are appended in this order
// and later looked up with int(tab). Otherwise a tab would get another tab's count and check mark.
constexpr auto kAllTabs = {TimeOffInboxTab::Open, TimeOffInboxTab::Approved, TimeOffInboxTab::Done};

QFont tabFont(bool bold)
{
    return roleFont(TextRole::LabelLarge, 14, bold ? QFont::Bold : QFont::Medium);
}

QString emptyText(TimeOffInboxTab tab)
{
    switch (tab) {
    case TimeOffInboxTab::Open:
        return u"Nichts zu tun – kein NG-Antrag wartet auf dich. Neue Anträge kommen auch als Mitteilung."_s;
    case TimeOffInboxTab::Approved:
        return u"Keine genehmigten NG ab heute – genehmigte Anträge kannst du hier bei Ausfall widerrufen."_s;
    case TimeOffInboxTab::Done:
        return u"Noch nichts erledigt – hier stehen abgelehnte, zurückgezogene und widerrufene Anträge der letzten 90 Tage."_s;
    }
    return {};
}

// One group can hold several days, and these are named only when they outnumber the groups: 2
// groups with 5 requests give "2 offene Anträge · 5 Tage", 1 group with 1 request gives just "1
// offener Antrag".
QString summaryText(qsizetype groups, qsizetype requests)
{
    QString text = groups == 1 ? u"1 offener Antrag"_s : QString::number(groups) + u" offene Anträge"_s;
    if (requests > groups)
        text += u" · "_s + QString::number(requests) + u" Tage"_s;
    return text;
}

// Takes its arguments by value, so the coroutine frame owns them across a suspension and does not
// depend on the closure that started it. If the section or the scope is already gone, it ends
// without calling the action and lets go of run.
QCoro::Task<void> runAction(QPointer<QWidget> section, QPointer<ProviderScope> scope, TimeOffInboxSection::Action action,
                            int busy, std::shared_ptr<CardActionTracker::Run> run)
{
    if (!section || !scope)
        co_return;
    const TimeOffActions actions(section, *scope);
    // Named: GCC 12 destroys a closure written inside the co_await twice.
    TimeOffActions::OnStart onStart = [run, busy] { run->setBusy(busy); };
    co_await action(actions, std::move(onStart));
    // The running mark and the busy value end with run, also after a failure.
}

} // namespace

// --- InboxTabs

InboxTabs::InboxTabs(TimeOffInboxTab selected, const TimeOffTabCounts &counts,
                     std::function<void(TimeOffInboxTab)> onSelect, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"time-off-inbox-tabs"_s);
    auto *flow = new FlowLayout(4, 0, this);
    flow->setContentsMargins(0, 0, 0, 0);
    const TimeOffInboxColors &c = timeOffInboxColors();
    const CountTabLook look{.font = tabFont(false),
                            .selectedFont = tabFont(true),
                            .text = c.inboxTabText,
                            .selectedText = c.inboxTabSelected,
                            .underline = c.inboxTabUnderline,
                            .badgeFill = c.inboxBadgeFill,
                            .badgeText = c.inboxBadgeText,
                            .alertFill = c.inboxBadgeAlertFill,
                            .alertText = c.inboxBadgeAlertText,
                            .height = kInboxTabHeight};
    for (const TimeOffInboxTab tab : kAllTabs) {
        auto *button = new CountTab(look, this);
        button->setObjectName(u"time-off-tab-"_s + timeOffInboxTabName(tab));
        button->setLabel(timeOffInboxTabLabel(tab));
        connect(button, &QAbstractButton::clicked, this, [onSelect, tab, button] {
            // A tap on the selected tab keeps it selected.
            button->setChecked(true);
            // In the inbox section this call ends in setState(), which then settles the check
            // marks of all three buttons.
            if (onSelect)
                onSelect(tab);
        });
        m_buttons.append(button);
        flow->addWidget(button);
    }
    setState(selected, counts);
}

// A tab missing from counts yields no value, which stays distinct from a count of 0. Only the open
// tab can ask for the alert look, and only from 1 upwards; 0 or an unknown count does not.
void InboxTabs::setState(TimeOffInboxTab selected, const TimeOffTabCounts &counts)
{
    for (const TimeOffInboxTab tab : kAllTabs) {
        CountTab *button = m_buttons.value(int(tab));
        const std::optional<int> count = counts.value(tab);
        button->setCount(count, tab == TimeOffInboxTab::Open && count.value_or(0) > 0);
        button->setChecked(tab == selected);
    }
}

CountTab *InboxTabs::button(TimeOffInboxTab tab) const
{
    return m_buttons.value(int(tab));
}

// --- UpcomingRow

UpcomingRow::UpcomingRow(const TimeOffGroup &group, QWidget *parent) : QWidget(parent)
{
    const DesignTokens &t = DesignTokens::of();
    // Set before the labels are made, since their names are built from objectName(): a first
    // request with id 17 gives time-off-upcoming-17-name. The group must hold at least one
    // request.
    setObjectName(u"time-off-upcoming-"_s + QString::number(group.first().id));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, DesignTokens::kSpaceXsS, 0, DesignTokens::kSpaceXsS);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(new AvatarInitials(group.user().displayName, 32, std::nullopt, false, this), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    texts->addWidget(textLabel(
        group.user().displayName, TextRole::BodyMedium, this,
        {.color = t.textPrimary(), .weight = QFont::Bold, .pixelSize = 14, .objectName = objectName() + u"-name"_s}));
    texts->addWidget(textLabel(timeOffGroupHeadline(group), TextRole::BodyMedium, this,
                               {.color = t.textSecondary(),
                                .weight = QFont::Normal,
                                .pixelSize = 13,
                                .objectName = objectName() + u"-what"_s}));
    row->addLayout(texts, 1);
    QLabel *minutes = textLabel(
        formatMinutes(group.totalMinutes(), {.withUnit = true}), TextRole::BodyMedium, this,
        {.color = t.textPrimary(), .weight = QFont::Bold, .pixelSize = 14, .objectName = objectName() + u"-minutes"_s});
    // The minutes stay on one line; the texts beside them carry the stretch and take up the
    // remaining width.
    minutes->setWordWrap(false);
    row->addWidget(minutes, 0, Qt::AlignVCenter);
}

// --- TimeOffInboxSection

TimeOffInboxSection::TimeOffInboxSection(ProviderScope &scope, qint64 stationId,
                                         std::chrono::milliseconds refreshInterval, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_stationId(stationId),
      m_marks(new TimeOffCardMarks([this](const TimeOffGroup &group) { return fieldsFor(group); }, this)),
      m_refreshTimer(new QTimer(this))
{
    setObjectName(u"time-off-inbox"_s);
    // A focus for this station (or for any) opens its tab.
    if (const std::shared_ptr<const TimeOffFocus> focus = scope.read(timeOffFocusProvider);
        focus && (!focus->stationId || *focus->stationId == stationId))
        m_tab = focus->tab;
    // Asked before anything below watches or reads the summary, because afterwards its existence
    // would no longer tell whether it was there before this inbox opened.
    const bool summaryKnown = scope.exists(timeOffApprovalsProvider);

    // Pulling down becomes F5 and the header's button; a failure shows only in the notice.
    const QPointer<TimeOffInboxSection> self(this);
    m_refresh = new RefreshAction(this, [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->refreshNow();
    });
    m_refresh->setReportsFailure(false);
    m_refresh->button()->setObjectName(u"time-off-inbox-refresh"_s);

    auto *content = new QWidget;
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                              DesignTokens::kSpaceXl);
    auto *column = new QWidget(content);
    column->setMaximumWidth(kContentMaxWidth);
    // Left-aligned: beyond its maximum width the space stays on the right.
    outer->addWidget(column, 1);
    outer->addStretch(0);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(DesignTokens::kSpaceM);
    m_column->addWidget(new SectionHeader(
        u"NG-Anträge"_s,
        u"Früher gehen, NG-Tage und Zeiträume genehmigen oder ablehnen – bei Ausfall widerrufen. Zu wenig Guthaben ist nur "
        u"ein Hinweis, nichts wird gesperrt."_s,
        QList<QWidget *>{m_refresh->button()}, QMargins(), column));
    // Starts without counts; the first render(), run by watchList() further down, fills them in.
    // The tabs, the card list and the column must therefore all exist before that call.
    m_tabs = new InboxTabs(m_tab, {}, [this](TimeOffInboxTab tab) { selectTab(tab); }, column);
    m_column->addWidget(m_tabs);
    // render() looks up this list's index to insert the state box, which is how the box comes to
    // lie between the tabs and the cards.
    m_cards = new KeyedCardList(12, column);
    m_cards->setObjectName(u"time-off-inbox-cards"_s);
    m_column->addWidget(m_cards);
    m_column->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QScrollArea *area = verticalScrollArea(content, this);
    area->setObjectName(u"time-off-inbox-scroll"_s);
    layout->addWidget(area);

    m_gate = new ForegroundGate(this);

    // Generic, because the providers deliver different value types. The delivered value is
    // ignored: render() reads everything it needs again, so it does not matter which provider
    // changed.
    const auto rerender = [this](const auto &) { render(); };
    // The approved and done lists are watched whichever tab is shown, since their tab counts come
    // from the lists themselves. The open list needs no such watch: away from its tab, its count
    // comes from the summary.
    watchProvider(this, scope, stationTimeOffRequestsProvider(StationTimeOffKey{stationId, TimeOffInboxTab::Approved}),
                  rerender, false);
    watchProvider(this, scope, stationTimeOffRequestsProvider(StationTimeOffKey{stationId, TimeOffInboxTab::Done}),
                  rerender, false);
    watchProvider(this, scope, timeOffApprovalsProvider,
                  rerender, false);
    // render() does not use the shift types. They are watched here so that they are already asked
    // for when a lead revokes a day and onRevoke reads them.
    watchProvider(this, scope, shiftTypesProvider(stationId),
                  rerender, false);
    // A focus set while the inbox is already open arrives through this watch, by way of render()
    // and queueFocus().
    watchProvider(this, scope, timeOffFocusProvider,
                  rerender, false);
    // Also does the first render.
    watchList();

    // The summary is asked again whenever the inbox opens.
    QTimer::singleShot(0, this, [this, summaryKnown] {
        // Only a summary from before this inbox is dropped; one first asked for by the setup above
        // is new anyway.
        if (summaryKnown)
            m_scope.invalidate(timeOffApprovalsProvider);
    });
    m_refreshTimer->setInterval(refreshInterval);
    connect(m_refreshTimer, &QTimer::timeout, this, &TimeOffInboxSection::tick);
    m_refreshTimer->start();
}

TimeOffInboxSection::~TimeOffInboxSection() = default;

bool TimeOffInboxSection::isShownNow() const
{
    return m_gate->isPageShown();
}

// A tick that finds the gate closed is dropped, not made up for later. The timer keeps running, so
// the next tick simply checks again.
void TimeOffInboxSection::tick()
{
    if (!m_gate->isOpen())
        return;
    // The other tabs' lists reload by their own triggers.
    m_scope.invalidate(stationTimeOffRequestsProvider(query()));
    m_scope.invalidate(timeOffApprovalsProvider);
}

QCoro::Task<void> TimeOffInboxSection::refreshNow()
{
    const QPointer<ProviderScope> scope(&m_scope);
    if (!scope)
        co_return;
    // Chosen before the first suspension, so a tab change during the wait does not alter which
    // list is refreshed. Nothing after the co_await touches the section, which may be gone by
    // then.
    const auto *list = &stationTimeOffRequestsProvider(query());
    scope->invalidate(timeOffApprovalsProvider);
    try {
        co_await refreshProvider(scope, list);
    } catch (...) {
        // The list shows its failure.
    }
}

// The path of a tap on a tab: it takes the notice about a missing request away. Code that must
// keep the notice calls setTab() directly.
void TimeOffInboxSection::selectTab(TimeOffInboxTab tab)
{
    m_gone.reset();
    setTab(tab);
}

// Renders exactly once either way, since watchList() renders by itself. An unchanged tab still
// needs it: a tap on the selected tab may just have cleared the notice.
void TimeOffInboxSection::setTab(TimeOffInboxTab tab)
{
    const bool changed = tab != m_tab;
    m_tab = tab;
    if (changed)
        watchList();
    else
        render();
}

// Ties the watch on the current tab's list to an object of its own. Deleting that object ends the
// watch on the former tab's list while the section's other watches stay; without this, each tab
// change would leave one more watch behind.
void TimeOffInboxSection::watchList()
{
    delete m_listWatch;
    m_listWatch = new QObject(this);
    watchProvider(m_listWatch, m_scope, stationTimeOffRequestsProvider(query()),
                  [this](const AsyncValue<QList<TimeOffRequestDto>> &) { render(); }, false);
    render();
}

// May run at any time and as often as needed, since it keeps no partial state: the box above the
// cards is built anew, whereas the cards are matched by key.
void TimeOffInboxSection::render()
{
    const AsyncValue<QList<TimeOffRequestDto>> list = m_scope.read(stationTimeOffRequestsProvider(query()));
    const AsyncValue<QList<TimeOffRequestDto>> approved =
        m_scope.read(stationTimeOffRequestsProvider(StationTimeOffKey{m_stationId, TimeOffInboxTab::Approved}));
    const AsyncValue<QList<TimeOffRequestDto>> done =
        m_scope.read(stationTimeOffRequestsProvider(StationTimeOffKey{m_stationId, TimeOffInboxTab::Done}));
    const AsyncValue<PendingApprovalsDto> summary = m_scope.read(timeOffApprovalsProvider);

    // Empty both when there are no requests and when the list has not arrived; buildDynamic()
    // tells the two apart with hasValue(). Only the done tab sorts the newest first.
    const QList<TimeOffGroup> groups = list.hasValue()
        ? groupTimeOffRequests(list.value(), {.newestFirst = m_tab == TimeOffInboxTab::Done})
        : QList<TimeOffGroup>();
    TimeOffTabCounts counts;
    // On the open tab the loaded list gives the count, so the badge agrees with the cards: 5
    // requests in 2 groups count as 2. On the other tabs, or before the list is there, the
    // summary's number for this station stands in, and 0 if there is no summary.
    if (m_tab == TimeOffInboxTab::Open && list.hasValue())
        counts.insert(TimeOffInboxTab::Open, int(groups.size()));
    else
        counts.insert(TimeOffInboxTab::Open, summary.hasValue() ? summary.value().openFor(m_stationId) : 0);
    // No value, rather than 0, while the list is unknown, so that a list still loading is not
    // shown as an empty one.
    counts.insert(TimeOffInboxTab::Approved,
                  approved.hasValue() ? std::optional<int>(int(groupTimeOffRequests(approved.value()).size()))
                                      : std::nullopt);
    counts.insert(TimeOffInboxTab::Done,
                  done.hasValue() ? std::optional<int>(int(groupTimeOffRequests(done.value()).size())) : std::nullopt);
    m_tabs->setState(m_tab, counts);

    QWidget *dynamic = buildDynamic(groups);
    if (m_dynamic) {
        delete m_column->replaceWidget(m_dynamic, dynamic); // the old widget's layout item is ours to delete
        // Not a plain delete: the button that shows the approved requests sits in this old box,
        // and its click leads straight here through setTab(), so the button is still inside its
        // own signal.
        retireContent(m_dynamic);
    } else {
        m_column->insertWidget(m_column->indexOf(m_cards), dynamic);
    }
    m_dynamic = dynamic;
    renderCards(groups);
    // Waits for a finished load. During a reload the old list is still readable but may lack a
    // newly made request, and the focus would wrongly report it as gone.
    if (list.hasValue() && !list.isLoading())
        queueFocus(groups);
}

// Builds the box between tabs and cards from top to bottom: other stations, the missing-request
// notice, a load failure, then either the loading view, the empty text or the summary line. The
// box is returned without a parent; render() puts it into the column, which adopts it.
QWidget *TimeOffInboxSection::buildDynamic(const QList<TimeOffGroup> &groups)
{
    const DesignTokens &t = DesignTokens::of();
    const AsyncValue<QList<TimeOffRequestDto>> list = m_scope.read(stationTimeOffRequestsProvider(query()));
    const AsyncValue<PendingApprovalsDto> summary = m_scope.read(timeOffApprovalsProvider);
    auto *box = new QWidget;
    box->setObjectName(u"time-off-inbox-state"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);

    // Other stations with open requests.
    if (summary.hasValue()) {
        auto *others = new QWidget(box);
        auto *flow = new FlowLayout(8, 4, others);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const StationPendingTimeOffDto &station : summary.value().stations) {
            if (station.stationId == m_stationId || station.openTimeOffRequests <= 0)
                continue;
            auto *button = new QPushButton(tintedIcon(Icon::SwapHoriz, t.scheme().primary),
                                           station.stationName + u": "_s
                                               + QString::number(station.openTimeOffRequests) + u" offen – wechseln"_s,
                                           others);
            button->setObjectName(u"time-off-other-station-"_s + QString::number(station.stationId));
            setThemeVariant(button, ThemeVariant::TextButton);
            // The click handler keeps a guarded scope and a copy of the id, because the loop's
            // reference points into a local value that ends with this method.
            const QPointer<ProviderScope> scope(&m_scope);
            const qint64 id = station.stationId;
            connect(button, &QPushButton::clicked, button, [scope, id] {
                if (scope)
                    scope->controller(sessionControllerProvider).selectStation(id);
            });
            flow->addWidget(button);
        }
        // With no other station to offer, the row is removed again; an empty one in the column
        // would still cost a gap.
        if (flow->count() > 0)
            column->addWidget(others);
        else
            delete others;
    }

    // Stays through later renders until a tab is tapped or a focus finds its request.
    if (m_gone) {
        auto *gone = new NoticeBox(*m_gone, NoticeTone::Warning, {}, std::nullopt, box);
        gone->setObjectName(u"time-off-request-gone"_s);
        column->addWidget(gone);
    }
    // A failed reload can leave the earlier list in place. The prefix then says that only the
    // update failed, and the cards remain; without a list the bare error text stands alone.
    if (list.hasError()) {
        const QString text = describeError(list.error());
        auto *failure = new NoticeBox(list.hasValue() ? u"Aktualisieren fehlgeschlagen: "_s + text : text,
                                      NoticeTone::Violation, {}, std::nullopt, box);
        failure->setObjectName(u"time-off-inbox-error"_s);
        column->addWidget(failure);
    }
    // With neither a value nor an error the list is still on its way; with an error alone, the
    // notice above already says enough.
    if (!list.hasValue()) {
        if (!list.hasError()) {
            auto *loading = new LoadingView(u"Anträge werden geladen …"_s, SkeletonVariant::List, std::nullopt, box);
            loading->setObjectName(u"time-off-inbox-loading"_s);
            column->addWidget(loading);
        }
    } else if (groups.isEmpty()) {
        // An empty open tab means the work is done and gets the success tone; on the other tabs it
        // is mere information.
        const bool open = m_tab == TimeOffInboxTab::Open;
        auto *empty = new NoticeBox(emptyText(m_tab), open ? NoticeTone::Success : NoticeTone::Info, {}, std::nullopt, box);
        empty->setObjectName(u"time-off-inbox-empty"_s);
        column->addWidget(empty);
        const AsyncValue<QList<TimeOffRequestDto>> approved =
            m_scope.read(stationTimeOffRequestsProvider(StationTimeOffKey{m_stationId, TimeOffInboxTab::Approved}));
        const QList<TimeOffGroup> ahead =
            approved.hasValue() ? groupTimeOffRequests(approved.value()) : QList<TimeOffGroup>();
        // Only the empty open tab looks ahead to approved requests. Of 5 approved groups it shows
        // the first 3, of 2 it shows both; while that list is unknown, the block is left out.
        if (open && !ahead.isEmpty()) {
            auto *head = new QHBoxLayout;
            head->setSpacing(DesignTokens::kSpaceS);
            head->addWidget(textLabel(u"Als Nächstes genehmigt"_s, TextRole::BodyMedium, box,
                                      {.color = t.textPrimary(),
                                       .weight = QFont::Bold,
                                       .pixelSize = 14,
                                       .objectName = u"time-off-upcoming-heading"_s}),
                            1);
            auto *all = new QPushButton(u"Alle genehmigten ansehen"_s, box);
            all->setObjectName(u"time-off-show-approved"_s);
            setThemeVariant(all, ThemeVariant::TextButton);
            // Leaves a gone notice in place.
            connect(all, &QPushButton::clicked, this, [this] { setTab(TimeOffInboxTab::Approved); });
            head->addWidget(all);
            column->addLayout(head);
            for (qsizetype i = 0; i < std::min<qsizetype>(kUpcomingCount, ahead.size()); ++i)
                column->addWidget(new UpcomingRow(ahead.at(i), box));
        }
    } else if (m_tab == TimeOffInboxTab::Open) {
        // Passes the number of groups and the number of single requests, as the latter are the
        // days in the text.
        column->addWidget(textLabel(summaryText(groups.size(), list.value().size()), TextRole::BodyMedium, box,
                                    {.color = t.textPrimary(),
                                     .weight = QFont::DemiBold,
                                     .pixelSize = 14,
                                     .objectName = u"time-off-inbox-summary"_s}));
    }
    return box;
}

// Runs for an empty list too, which clears the cards of the former tab.
void TimeOffInboxSection::renderCards(const QList<TimeOffGroup> &groups)
{
    m_marks->show(m_cards, groups);
    QList<KeyedCardList::Entry> entries;
    for (const TimeOffGroup &group : groups) {
        // The closures copy the group, as they may run after the loop has ended. Both ask
        // fieldsFor() at the moment they run, so a card gets the busy and highlight marks of that
        // time. The cast below holds because the first closure makes nothing but
        // TimeOffRequestCards.
        entries.append({group.key(), [this, group]() -> QWidget * { return new TimeOffRequestCard(group, fieldsFor(group)); },
                        [this, group](QWidget *card) {
                            static_cast<TimeOffRequestCard *>(card)->setGroup(group, fieldsFor(group));
                        }});
    }
    m_cards->setEntries(entries);
}

// Also handed to m_marks in the constructor, so cards get the same fields whether a render or a
// changed mark updates them. The callbacks hold a guarded pointer to the section and their own
// copy of the group, and do nothing once the section is gone.
TimeOffRequestCardFields TimeOffInboxSection::fieldsFor(const TimeOffGroup &group)
{
    TimeOffRequestCardFields fields;
    fields.forLead = true;
    fields.busy = m_marks->busyOf(group);
    fields.highlighted = m_marks->isHighlighted(group);
    const QPointer<TimeOffInboxSection> self(this);
    fields.onApprove = [self, group] {
        if (self)
            self->act(group, TimeOffBusy::Approve,
                      [group](TimeOffActions actions, TimeOffActions::OnStart onStart) {
                          return actions.approve(group, std::move(onStart));
                      });
    };
    fields.onReject = [self, group] {
        if (self)
            self->act(group, TimeOffBusy::Reject, [group](TimeOffActions actions, TimeOffActions::OnStart onStart) {
                return actions.reject(group, std::move(onStart));
            });
    };
    // Unlike approving and rejecting, revoking concerns a single day. The run is still kept under
    // the group's key, so the whole card counts as busy meanwhile.
    fields.onRevoke = [self, group](const TimeOffRequestDto &day) {
        if (!self)
            return;
        // Read at the click, not when the card is built, so the newest shift types are used. If
        // they have not arrived, the action gets an empty list.
        const AsyncValue<QList<ShiftTypeDto>> types = self->m_scope.read(shiftTypesProvider(self->m_stationId));
        const QList<ShiftTypeDto> shiftTypes = types.hasValue() ? types.value() : QList<ShiftTypeDto>();
        self->act(group, TimeOffBusy::Revoke,
                  [day, shiftTypes](TimeOffActions actions, TimeOffActions::OnStart onStart) {
                      return actions.revoke(day, shiftTypes, std::move(onStart));
                  });
    };
    return fields;
}

void TimeOffInboxSection::act(const TimeOffGroup &group, TimeOffBusy busy, Action action)
{
    // No run is handed out if the tracker refuses the key, and the tap is then dropped. This keeps
    // a second tap from starting another action on the same group.
    std::unique_ptr<CardActionTracker::Run> run = m_marks->tracker()->tryStart(group.key());
    if (!run)
        return;
    runReported(this, [section = QPointer<QWidget>(this), scope = QPointer<ProviderScope>(&m_scope),
                       action = std::move(action), busy = int(busy),
                       shared = std::shared_ptr<CardActionTracker::Run>(std::move(run))] {
        // This closure is no coroutine itself; it passes its captures on as arguments, which
        // runAction() copies into its own frame. The run is shared because the start callback
        // there holds it as well.
        return runAction(section, scope, action, busy, shared);
    });
}

std::optional<qint64> TimeOffInboxSection::highlightedId() const
{
    return m_marks->highlighted();
}

QTimer *TimeOffInboxSection::highlightTimer() const
{
    return m_marks->highlightTimer();
}

// A focus for another station is left untouched. The delay also matters for the watches:
// applyFocus() may change the tab and so delete m_listWatch, whose own callback can be what
// started this render. If the tab changes before the timer fires, the groups are out of date and
// are dropped; the new tab's render queues again.
void TimeOffInboxSection::queueFocus(const QList<TimeOffGroup> &groups)
{
    const std::shared_ptr<const TimeOffFocus> focus = m_scope.read(timeOffFocusProvider);
    if (!focus || (focus->stationId && *focus->stationId != m_stationId))
        return;
    // After the next frame; the groups belong to the tab shown now.
    QTimer::singleShot(0, this, [this, focus, groups, tab = m_tab] {
        if (tab == m_tab)
            applyFocus(focus, groups);
    });
}

// Takes up to two passes. With a focus on the done tab while the open tab is shown, the first pass
// only switches the tab and leaves the focus set; once the done list has loaded, render() queues
// it again and the second pass looks for the request.
void TimeOffInboxSection::applyFocus(std::shared_ptr<const TimeOffFocus> focus, QList<TimeOffGroup> groups)
{
    if (!focus)
        return;
    // This very focus: a cleared or replaced one stops here, so queued copies act once.
    if (m_scope.read(timeOffFocusProvider) != focus)
        return;
    if (focus->tab != m_tab) {
        setTab(focus->tab);
        return;
    }
    // Cleared before any render() below, since each render queues a focus that is still set; a
    // request that cannot be found would otherwise render and queue without end.
    m_scope.controller(timeOffFocusProvider).clear();
    const auto found = std::find_if(groups.cbegin(), groups.cend(),
                                    [&focus](const TimeOffGroup &g) { return g.contains(focus->requestId); });
    if (found == groups.cend()) {
        m_gone = m_tab == TimeOffInboxTab::Open
            ? u"Dieser Antrag ist nicht mehr offen – er wurde bereits entschieden oder zurückgezogen. Unter „Genehmigt“ "
              u"und „Erledigt“ findest du ihn."_s
            : u"Dieser Antrag ist hier nicht mehr zu finden."_s;
        render();
        return;
    }
    // A notice left by an earlier focus no longer applies once this request is found. The extra
    // render is needed only if that notice is on screen, and it comes before the highlight.
    const bool hadGone = m_gone.has_value();
    m_gone.reset();
    if (hadGone)
        render();
    m_marks->highlight(*found);
    // Copied, because found points into the local list of groups, which is gone when the timer
    // fires.
    const QString key = found->key();
    QTimer::singleShot(0, this, [this, key] {
        // The card may have disappeared through another render in the meantime; then there is
        // nothing to scroll to.
        if (m_cards->widgetFor(key))
            m_cards->scrollToKey(key, 0.1, kScrollMs);
    });
}
