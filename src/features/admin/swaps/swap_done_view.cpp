/*
 * Shows finished swaps as a list narrowed by search text, result and period, with the chosen
 * swap's history in a side pane when wide and in a sheet when narrow. setSwaps stores the data and
 * derives one entry per swap; refilter turns the entries into counts, a visible order and the
 * model's rows, and then updateChrome brings chips, empty note, heights and detail into line. A
 * layout change runs build, which makes new widgets, while search, filters and choice stay in the
 * view's own fields and so survive it. Entries and model rows point into m_swaps, so replacing the
 * swaps has to be followed by rebuilding both.
 */
#include "features/admin/swaps/swap_done_view.h"

#include "features/admin/swaps/swap_done_model.h"

#include "core/format/formatters.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/swap_colors.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/state_views.h"
#include "features/swaps/swap_parts.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
QString swapResultFilterLabel(SwapResultFilter filter)
{
    switch (filter) {
    case SwapResultFilter::All: return u"Alle"_s;
    case SwapResultFilter::Applied: return u"Bestätigt"_s;
    case SwapResultFilter::Rejected: return u"Abgelehnt"_s;
    case SwapResultFilter::Other: return u"Sonstige"_s;
    }
    // Reached by a value outside the enum. The switch has no default, so a compiler can warn when
    // a new enumerator is left without a label.
    return {};
}

// The fixed part of a chip's object name. buildFilterHeader names the chips with it and
// updateChrome finds them by it again, so both must keep going through this function.
QString swapResultFilterName(SwapResultFilter filter)
{
    switch (filter) {
    case SwapResultFilter::All: return u"all"_s;
    case SwapResultFilter::Applied: return u"applied"_s;
    case SwapResultFilter::Rejected: return u"rejected"_s;
    case SwapResultFilter::Other: return u"other"_s;
    }
    return {};
}

// Sorts the statuses into the groups of the chips. A status that none of the three narrower groups
// names matches All alone, so their counts can add up to less than the count of All.
bool swapResultFilterMatches(SwapResultFilter filter, SwapStatus status)
{
    switch (filter) {
    case SwapResultFilter::All: return true;
    case SwapResultFilter::Applied: return status == SwapStatus::Applied;
    // Two statuses share this group: a Declined swap counts and shows under the same chip as a
    // Rejected one.
    case SwapResultFilter::Rejected: return status == SwapStatus::Rejected || status == SwapStatus::Declined;
    case SwapResultFilter::Other:
        return status == SwapStatus::Cancelled || status == SwapStatus::Stale || status == SwapStatus::Expired;
    }
    return false;
}

QString swapPeriodFilterLabel(SwapPeriodFilter period)
{
    switch (period) {
    case SwapPeriodFilter::Days30: return u"Letzte 30 Tage"_s;
    case SwapPeriodFilter::Days90: return u"Letzte 90 Tage"_s;
    case SwapPeriodFilter::All: return u"Alle"_s;
    }
    return {};
}

QString swapPeriodFilterName(SwapPeriodFilter period)
{
    switch (period) {
    case SwapPeriodFilter::Days30: return u"days30"_s;
    case SwapPeriodFilter::Days90: return u"days90"_s;
    case SwapPeriodFilter::All: return u"all"_s;
    }
    return {};
}

// No value means no lower limit on the day; refilter then leaves its start date empty and skips
// the period test.
std::optional<int> swapPeriodFilterDays(SwapPeriodFilter period)
{
    switch (period) {
    case SwapPeriodFilter::Days30: return 30;
    case SwapPeriodFilter::Days90: return 90;
    case SwapPeriodFilter::All: return std::nullopt;
    }
    return std::nullopt;
}

// --- SwapDoneView

QString SwapDoneView::searchTextOf(const SwapRequestDto &swap)
{
    // Lower-cased in the same way as normalizedQuery, since matchesQuery compares exactly. The
    // blanks keep the end of one part from running into the next, though a query with a blank in
    // it can still match across two parts.
    return (swap.requester.displayName + u' ' + swap.target.displayName + u' '
            + swapGivesSummary(requesterGives(swap.items)) + u' ' + swapGivesSummary(targetGives(swap.items)))
        .toLower();
}

QString SwapDoneView::normalizedQuery(const QString &search)
{
    return search.trimmed().toLower();
}

bool SwapDoneView::matchesQuery(const QString &haystack, const QString &query)
{
    return query.isEmpty() || haystack.contains(query);
}

bool SwapDoneView::matchesSearch(const SwapRequestDto &swap, const QString &search)
{
    const QString query = normalizedQuery(search);
    // Tests for the empty query first, which spares building the search text when the answer is
    // already known.
    return query.isEmpty() || matchesQuery(searchTextOf(swap), query);
}

// Builds the heading above a day's swaps. On 01.01.2025 the day before passes the second test and
// differs in year, which gives "GESTERN · DI 31.12.2024"; a day of the current year ends after the
// month.
QString SwapDoneView::dayTitle(const QDate &day, const QDate &today)
{
    QString title;
    if (day == today)
        title = u"Heute · "_s;
    else if (day == today.addDays(-1))
        title = u"Gestern · "_s;
    title += weekdayShortName(day.dayOfWeek()) + u" "_s + formatDayMonth(day);
    // Added without a blank, because the text of day and month already ends in a dot: "31.12." and
    // "2024" join to "31.12.2024".
    if (day.year() != today.year())
        title += QString::number(day.year());
    return title.toUpper();
}

SwapDoneView::SwapDoneView(ProviderScope &scope, const QList<SwapRequestDto> &swaps, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_model(new SwapDoneModel(this))
{
    setObjectName(u"swap-done-view"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Whether the widgets exist before or after setSwaps does not matter: updateChrome returns
    // while there is no list, and build calls updateChrome itself once the list is there.
    m_box = new BreakpointBox(kWideFrom, [this](bool wide) { return build(wide); }, this);
    layout->addWidget(m_box);
    setSwaps(swaps);
}

SwapDoneView::~SwapDoneView() = default;

// Takes the program's clock from the scope and falls back to the system's date when the scope is
// gone. Local time matters here, as the entries' days are local too.
QDate SwapDoneView::today() const
{
    if (!m_scope)
        return QDate::currentDate();
    return programNow(*m_scope).toLocalTime().date();
}

// Replaces the data and derives what filtering needs, so that a keystroke compares ready strings
// and numbers. The old entries, visible list and model rows point into the former data until
// refilter has run, so nothing may read them in between.
void SwapDoneView::setSwaps(const QList<SwapRequestDto> &swaps)
{
    m_swaps = swaps;
    // Tells updateDetail that the data is new, so the pane is rebuilt even when the same id stays
    // chosen.
    ++m_generation;
    m_entries.clear();
    m_entries.reserve(size_t(m_swaps.size()));
    // Read through as_const because the list shares its buffer with the caller's. A non-const loop
    // would detach it, and any later detach would leave the entries pointing into the old buffer.
    for (const SwapRequestDto &swap : std::as_const(m_swaps))
        m_entries.push_back({&swap, searchTextOf(swap), swap.createdAt.toLocalTime().date(), swap.createdAt.toMSecsSinceEpoch()});
    refilter();
}

// Applies period and search first, counts what is left for each result, and narrows by the chosen
// result last. The numbers on the chips therefore stay the same whichever chip is selected.
void SwapDoneView::refilter()
{
    const QDate now = today();
    const std::optional<int> days = swapPeriodFilterDays(m_period);
    // The first day still shown. With 30 days on 31.03. this is 01.03., and a swap of that very
    // day stays, as the loop drops just the earlier ones.
    const std::optional<QDate> from = days ? std::optional<QDate>(now.addDays(-*days)) : std::nullopt;
    const QString query = normalizedQuery(m_search);
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    m_visible.clear();
    for (const Entry &entry : m_entries) {
        if (from && entry.day < *from)
            continue;
        if (!matchesQuery(entry.haystack, query))
            continue;
        const SwapStatus status = entry.swap->status;
        // A swap raises All and at most one other count: a Declined one raises All and Rejected.
        // The enumerator's value is the index, so m_counts needs as many places as the enum has
        // values.
        for (const SwapResultFilter filter :
             {SwapResultFilter::All, SwapResultFilter::Applied, SwapResultFilter::Rejected, SwapResultFilter::Other})
            if (swapResultFilterMatches(filter, status))
                ++m_counts[int(filter)];
        if (swapResultFilterMatches(m_result, status))
            m_visible.push_back(&entry);
    }
    // Newest first, which also puts the swaps of one day next to each other as the headings below
    // need. Swaps with the same time keep the order in which they were given.
    std::stable_sort(m_visible.begin(), m_visible.end(),
                     [](const Entry *a, const Entry *b) { return a->createdMs > b->createdMs; });
    QList<SwapDoneModel::Row> rows;
    // Room for the worst case, in which every swap has a day of its own and so brings a heading.
    rows.reserve(qsizetype(m_visible.size() * 2));
    QDate day;
    for (const Entry *entry : m_visible) {
        // The date starts out invalid, so the first swap gets a heading. Two swaps of 03.02. and
        // one of 31.01. make five rows: heading, swap, swap, heading, swap.
        if (!day.isValid() || entry->day != day) {
            day = entry->day;
            rows.append({day, dayTitle(day, now), nullptr});
        }
        rows.append({entry->day, {}, entry->swap});
    }
    // The rows go in before updateChrome, which reads the model's content height and sets the
    // chosen row on it.
    m_model->setRows(std::move(rows));
    updateChrome();
}

// Works out the shown swap anew from the stored choice. A choice that the filters hide gives way
// to the first visible swap but stays in m_chosen, so it returns once the filters let it through
// again.
std::optional<qint64> SwapDoneView::shownId() const
{
    if (!m_wide || m_visible.empty())
        return std::nullopt;
    if (m_chosen)
        for (const Entry *entry : m_visible)
            if (entry->swap->id == *m_chosen)
                return m_chosen;
    return m_visible.front()->swap->id;
}

QList<qint64> SwapDoneView::visibleIds() const
{
    QList<qint64> ids;
    for (const Entry *entry : m_visible)
        ids.append(entry->swap->id);
    return ids;
}

int SwapDoneView::countFor(SwapResultFilter filter) const
{
    return m_counts[int(filter)];
}

QListView *SwapDoneView::listView() const
{
    return m_list;
}

bool SwapDoneView::isWide() const
{
    return m_wide;
}

QRect SwapDoneView::rectForKey(const QString &key) const
{
    if (!m_list)
        return {};
    const QModelIndex index = m_model->indexOfKey(key);
    return index.isValid() ? m_list->visualRect(index) : QRect();
}

// Sets search, result and period back together and filters once at the end. The blockers keep the
// two controls from calling setSearch and setPeriodFilter on the way, which would run the filter
// for each.
void SwapDoneView::reset()
{
    m_search.clear();
    if (m_searchField) {
        const QSignalBlocker blocker(m_searchField);
        m_searchField->clear();
    }
    m_result = SwapResultFilter::All;
    // Any age, which differs from the 30 days a new view starts with, so that no period can keep a
    // swap hidden after a reset.
    m_period = SwapPeriodFilter::All;
    if (m_periodMenu) {
        const QSignalBlocker blocker(m_periodMenu);
        m_periodMenu->setCurrentIndex(int(m_period));
    }
    refilter();
}

// Serves both typing and calls from code. When the user types, the field already holds the text
// and is left alone.
void SwapDoneView::setSearch(const QString &text)
{
    m_search = text;
    // setText would put the cursor at the end, which would disturb someone typing in the middle of
    // the text. The blocker stops the change from coming back here through textChanged.
    if (m_searchField && m_searchField->text() != text) {
        const QSignalBlocker blocker(m_searchField);
        m_searchField->setText(text);
    }
    refilter();
}

// Leaves the chips alone; refilter ends in updateChrome, which sets their checked state from
// m_result.
void SwapDoneView::setResultFilter(SwapResultFilter filter)
{
    m_result = filter;
    refilter();
}

void SwapDoneView::setPeriodFilter(SwapPeriodFilter period)
{
    m_period = period;
    // Enumerator and menu index are the same number here. The test and the blocker keep a choice
    // made in the menu from being written back to it.
    if (m_periodMenu && m_periodMenu->currentIndex() != int(period)) {
        const QSignalBlocker blocker(m_periodMenu);
        m_periodMenu->setCurrentIndex(int(period));
    }
    refilter();
}

void SwapDoneView::choose(qint64 id)
{
    rowTapped(id);
}

// Remembers the choice in both layouts, so a swap opened in a sheet is the one in the pane if the
// view becomes wide. The wide case needs no new filtering, as the visible set is unchanged.
void SwapDoneView::rowTapped(qint64 id)
{
    m_chosen = id;
    if (m_wide) {
        updateChrome();
        return;
    }
    const SwapRequestDto *swap = nullptr;
    for (const SwapRequestDto &candidate : std::as_const(m_swaps))
        if (candidate.id == id)
            swap = &candidate;
    if (!swap || !m_scope)
        return;
    const QPointer<ProviderScope> scope = m_scope;
    // A copy, because the pointer leads into m_swaps, which setSwaps may replace while the sheet's
    // callback is still held.
    const SwapRequestDto chosen = *swap;
    showAdaptiveSheet(this, [scope, chosen](ModalOverlay *, std::function<void()> close) -> QWidget * {
        // The callback has to return a widget, so a scope that has gone yields an empty one.
        if (!scope)
            return new QWidget;
        return new SwapDoneDetail(*scope, chosen, std::move(close));
    });
}

// Makes new filter controls for each layout and fills them from the view's fields. The member
// pointers then refer to the new controls, which setSearch, setPeriodFilter and updateChrome work
// on.
QWidget *SwapDoneView::buildFilterHeader(bool wide)
{
    const DesignTokens &tokens = DesignTokens::of();
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceML, DesignTokens::kSpaceL,
                               DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceSM);

    m_searchField = new QLineEdit(header);
    m_searchField->setObjectName(u"swap-done-search"_s);
    m_searchField->setPlaceholderText(u"Person oder Tag suchen"_s);
    m_searchField->setAccessibleName(u"Person oder Tag suchen"_s);
    m_searchField->setClearButtonEnabled(true);
    // The icon is a button to assistive technology: named apart from the
    // administration menu's search beside it.
    QAction *searchMark = m_searchField->addAction(tintedIcon(Icon::Search, tokens.textSecondary()),
        QLineEdit::LeadingPosition);
    searchMark->setText(u"Erledigte Tauschanfragen suchen"_s);
    // Set before the connection below, so restoring the text does not start a filter run in the
    // middle of build.
    m_searchField->setText(m_search);
    m_searchField->setMinimumHeight(DesignTokens::kControlHeightM);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) { setSearch(text); });

    m_periodMenu = new QComboBox(header);
    m_periodMenu->setObjectName(u"swap-done-period"_s);
    // The items follow the enum's order, because index and enumerator are converted by a plain
    // cast: index 1 is Days90.
    for (const SwapPeriodFilter period : {SwapPeriodFilter::Days30, SwapPeriodFilter::Days90, SwapPeriodFilter::All}) {
        m_periodMenu->addItem(swapPeriodFilterLabel(period));
        m_periodMenu->setItemData(m_periodMenu->count() - 1, u"swap-done-period-"_s + swapPeriodFilterName(period),
                                  Qt::UserRole);
    }
    m_periodMenu->setCurrentIndex(int(m_period));
    m_periodMenu->setMinimumHeight(DesignTokens::kControlHeightM);
    // Connected after the items and the index are set. The first item added moves the index from
    // -1 to 0, which would otherwise overwrite m_period with Days30.
    connect(m_periodMenu, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            setPeriodFilter(SwapPeriodFilter(index));
    });
    QLabel *periodLabel = swapText(u"Zeitraum"_s, TextRole::BodySmall, tokens.textSecondary(), header);
    periodLabel->setWordWrap(false);

    if (wide) {
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceSM);
        row->addWidget(m_searchField, 1);
        row->addWidget(periodLabel);
        row->addWidget(m_periodMenu);
        column->addLayout(row);
    } else {
        column->addWidget(m_searchField);
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceSM);
        row->addWidget(periodLabel);
        row->addWidget(m_periodMenu, 1);
        column->addLayout(row);
    }

    m_chips = new QWidget(header);
    // The chips wrap on narrow widths.
    auto *chipRow = new FlowLayout(8, 8, m_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    for (const SwapResultFilter filter :
         {SwapResultFilter::All, SwapResultFilter::Applied, SwapResultFilter::Rejected, SwapResultFilter::Other}) {
        // The label is a first text; updateChrome replaces it with the label and the count.
        auto *chip = new ChoiceChip(swapResultFilterLabel(filter), m_chips);
        chip->setObjectName(u"swap-result-"_s + swapResultFilterName(filter));
        connect(chip, &QAbstractButton::clicked, this, [this, filter] { setResultFilter(filter); });
        chipRow->addWidget(chip);
    }
    column->addWidget(m_chips);
    return header;
}

namespace {

// Builds one of two notes: with swaps present it blames the filters and offers a reset, without
// any it says that nothing is finished yet. updateChrome tells the two apart by whether the reset
// button exists, so that button must keep its name.
QWidget *emptyNote(bool hasSwaps, SwapDoneView *view)
{
    auto *note = new QWidget;
    note->setObjectName(u"swap-done-empty"_s);
    auto *column = new QVBoxLayout(note);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceXl, DesignTokens::kSpaceL,
                               DesignTokens::kSpaceXl);
    column->setSpacing(DesignTokens::kSpaceXsS);
    QLabel *text = swapText(hasSwaps ? u"Kein Tausch passt zu den Filtern."_s : u"Noch kein Tausch erledigt."_s,
                            TextRole::BodyMedium, DesignTokens::of().textSecondary(), note);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    if (hasSwaps) {
        auto *reset = new QPushButton(u"Filter zurücksetzen"_s, note);
        reset->setObjectName(u"swap-done-reset"_s);
        setThemeVariant(reset, ThemeVariant::TextButton);
        QObject::connect(reset, &QPushButton::clicked, view, [view] { view->reset(); });
        column->addWidget(reset, 0, Qt::AlignHCenter);
    }
    return note;
}

} // namespace

// Builds the widgets for one layout and returns their root without a parent. The list is created
// first and placed by the branch for the width; its layout then takes it over.
QWidget *SwapDoneView::build(bool wide)
{
    m_wide = wide;
    // Forgets what the former pane showed, since the new one starts empty.
    m_detailShown.reset();
    const SwapColors &colors = swapColors();
    auto *list = new QListView;
    list->setModel(m_model);
    list->setItemDelegate(new SwapDoneDelegate(list));
    list->setFrameShape(QFrame::NoFrame);
    // The highlighted row comes from the model's chosen id, which updateChrome sets, and not from
    // Qt's selection.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setAccessibleName(u"Erledigte Tauschanfragen"_s);
    // Day headings have no swap id, so a click on one does nothing.
    connect(list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (const std::optional<qint64> id = m_model->swapIdAt(index))
            rowTapped(*id);
    });
    SwapDoneModel *model = m_model;
    // Describes the rows by callbacks that ask the model at the time of the call. Opening a row
    // takes the same way as a click, and selected follows the model's chosen id because the list's
    // own selection is off.
    exposeListRows(list, {.kind = [model](const QModelIndex &index) {
                              return model->swapIdAt(index) ? ListRowKind::Item : ListRowKind::Heading;
                          },
                          .opens = {},
                          .open = [this](const QModelIndex &index) {
                              if (const std::optional<qint64> id = m_model->swapIdAt(index))
                                  rowTapped(*id);
                          },
                          .selected = [model](const QModelIndex &index) {
                              const std::optional<qint64> id = model->swapIdAt(index);
                              return id && model->chosen() == id;
                          }});
    m_list = list;

    auto *root = new QWidget;
    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);
    if (wide) {
        list->setObjectName(u"swap-done-rows"_s);
        QFrame *card = cardFrame(u"swap-done-card"_s, root);
        m_wideCard = card;
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                                DesignTokens::kLineWidth);
        row->setSpacing(0);
        auto *pane = new QWidget(card);
        // applyHeight looks the pane up by this name to set its width. In the narrow layout the
        // list itself has the name, which is why the list is called differently here.
        pane->setObjectName(u"swap-done-list"_s);
        auto *paneColumn = new QVBoxLayout(pane);
        paneColumn->setContentsMargins(0, 0, 0, 0);
        paneColumn->setSpacing(0);
        QWidget *header = buildFilterHeader(true);
        // A plain child widget does not paint its palette's window colour unless this is set.
        header->setAutoFillBackground(true);
        QPalette palette = header->palette();
        palette.setColor(QPalette::Window, colors.doneFilterFill);
        header->setPalette(palette);
        paneColumn->addWidget(header);
        paneColumn->addWidget(divider(Qt::Horizontal, {}, pane));
        m_emptyNote = emptyNote(!m_swaps.isEmpty(), this);
        paneColumn->addWidget(m_emptyNote);
        paneColumn->addWidget(list, 1);
        row->addWidget(pane);
        row->addWidget(divider(Qt::Vertical, {}, card));
        m_detailPane = new QWidget(card);
        m_detailPane->setObjectName(u"swap-done-detail-pane"_s);
        // Installs itself as the pane's layout. updateDetail puts its content there and reads a
        // count of 0 as nothing shown yet.
        new QVBoxLayout(m_detailPane);
        m_detailPane->layout()->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_detailPane, 1);
        rootLayout->addWidget(card);
    } else {
        // Cleared by hand, because the former layout's widgets may still exist and a QPointer
        // empties itself just when its object is destroyed.
        m_wideCard = nullptr;
        m_detailPane = nullptr;
        list->setObjectName(u"swap-done-list"_s);
        // applyHeight makes the narrow list as high as its content, so there is nothing left for
        // it to scroll.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QFrame *card = cardFrame(u"swap-done-filter-card"_s, root);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(0, 0, 0, 0);
        cardColumn->setSpacing(0);
        cardColumn->addWidget(buildFilterHeader(false));
        cardColumn->addWidget(divider(Qt::Horizontal, {}, card));
        m_emptyNote = emptyNote(!m_swaps.isEmpty(), this);
        cardColumn->addWidget(m_emptyNote);
        rootLayout->addWidget(card);
        rootLayout->addSpacing(DesignTokens::kSpaceS);
        rootLayout->addWidget(list);
    }
    // The new chips have no counts yet and the empty note is not hidden, so the state has to be
    // applied before the root is handed out.
    updateChrome();
    return root;
}

// Brings the widgets into line with the filtered state. It runs after filtering, after a build and
// after a choice in the wide layout, and it leaves the visible set as it is.
void SwapDoneView::updateChrome()
{
    if (!m_list)
        return;
    // The chips: counts of the period-and-search set; "Sonstige" only with matches or selected.
    if (m_chips) {
        for (ChoiceChip *chip : m_chips->findChildren<ChoiceChip *>()) {
            for (const SwapResultFilter filter :
                 {SwapResultFilter::All, SwapResultFilter::Applied, SwapResultFilter::Rejected, SwapResultFilter::Other}) {
                if (chip->objectName() != u"swap-result-"_s + swapResultFilterName(filter))
                    continue;
                chip->setText(swapResultFilterLabel(filter) + u' ' + QString::number(countFor(filter)));
                chip->setChecked(m_result == filter);
                // A selected Other stays on screen with a count of 0, as the active filter would
                // otherwise have no chip to show it.
                if (filter == SwapResultFilter::Other)
                    chip->setVisible(countFor(filter) > 0 || m_result == filter);
                // The count changes the text's length, so the flow layout has to ask for the size
                // again.
                chip->updateGeometry();
            }
        }
    }
    // The empty note's text depends on whether any swap was given.
    if (m_emptyNote) {
        const bool empty = m_visible.empty();
        const bool hasReset = m_emptyNote->findChild<QPushButton *>(u"swap-done-reset"_s) != nullptr;
        // True when the note's kind no longer fits, for example when the first swaps arrive and
        // the note still lacks its reset button.
        if (hasReset != !m_swaps.isEmpty()) {
            QWidget *replacement = emptyNote(!m_swaps.isEmpty(), this);
            if (QLayout *layout = m_emptyNote->parentWidget()->layout()) {
                // replaceWidget hands back the old layout item, which the caller must delete. The
                // old note itself is a separate object and goes later, from the event loop.
                QLayoutItem *old = layout->replaceWidget(m_emptyNote, replacement);
                delete old;
            }
            m_emptyNote->deleteLater();
            m_emptyNote = replacement;
        }
        m_emptyNote->setVisible(empty);
        // The wide list stays even when empty, since its stretch takes up the free height and
        // holds header and note at the top.
        if (m_list)
            m_list->setVisible(!empty || m_wide);
    }
    m_model->setChosen(m_wide ? shownId() : std::nullopt);
    m_model->setChevrons(!m_wide);
    if (m_list)
        m_list->viewport()->update();
    applyHeight();
    updateDetail();
}

// Fills the side pane with the shown swap, or with the empty state when the filters leave none.
void SwapDoneView::updateDetail()
{
    if (!m_wide || !m_detailPane)
        return;
    const std::optional<qint64> id = shownId();
    const SwapRequestDto *swap = nullptr;
    if (id)
        for (const SwapRequestDto &candidate : std::as_const(m_swaps))
            if (candidate.id == *id)
                swap = &candidate;
    // The same swap of the same data keeps its detail.
    QLayout *layout = m_detailPane->layout();
    // Keeps the pane, and with it the scroll position, when the same row is clicked again. After
    // setSwaps the generations differ, so new data for the same id is shown.
    if (m_detailShown == id && layout->count() > 0 && m_detailGeneration == m_generation)
        return;
    m_detailShown = id;
    m_detailGeneration = m_generation;
    const ContentSlot slot(layout);
    if (!swap || !m_scope) {
        slot.replace(new EmptyState(Icon::SwapHoriz, u"Kein Tausch ausgewählt"_s, {}, std::nullopt, m_detailPane));
        return;
    }
    auto *detail = new SwapDoneDetail(*m_scope, *swap);
    slot.replace(verticalScrollArea(detail, m_detailPane));
}

// Sizes the wide card by the window and its list by the view's width; the narrow list gets the
// height of its rows from the model.
void SwapDoneView::applyHeight()
{
    if (m_wide) {
        if (m_wideCard) {
            const int windowHeight = window() ? window()->height() : 820;
            // The window's height less 240, within limits: 900 gives 660, while 600 would give 360
            // and is raised to 420.
            m_wideCard->setFixedHeight(std::clamp(windowHeight - 240, 420, 2000));
        }
        // About half of the view, within limits: a width of 1000 gives 520, 720 gives 420 instead
        // of 374, and 1300 gives 620 instead of 676.
        if (QWidget *pane = m_wideCard ? m_wideCard->findChild<QWidget *>(u"swap-done-list"_s) : nullptr)
            pane->setFixedWidth(std::clamp(int(width() * 0.52), 420, 620));
        return;
    }
    if (m_list)
        m_list->setFixedHeight(m_model->contentHeight() + 2);
}

// Needed for the list pane, whose width depends on the view's own; the card's height comes from
// the window through eventFilter.
void SwapDoneView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyHeight();
}

// The wide card's height follows the window's.
void SwapDoneView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The view may sit in another window than at the last show, so the filter moves along and the
    // former window, if it still exists, is let go.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    applyHeight();
}

bool SwapDoneView::eventFilter(QObject *watched, QEvent *event)
{
    // The window already has its new size when this event arrives, so applyHeight reads the
    // current height. The event itself is passed on.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        applyHeight();
    return QWidget::eventFilter(watched, event);
}
