/*
 * Shows a month plan's change history with summary tiles, filters and a searchable list. Data
 * arrives in two nested steps: the plan view calls showPlan(), which opens a second view on that
 * plan's history, and its entries go to showHistory(). That derives swap parties, the summary and
 * search texts, then builds the content for the wide or narrow layout. The filter controls write
 * to the shared m_filters and call applyFilters(), which picks the visible entries afresh and
 * hands them to the list. Since the choices live in m_filters and not in the widgets, filters can
 * be rebuilt on new data or a layout change without losing them.
 */
#include "features/plan/history/plan_history_screen.h"

#include "core/format/formatters.h"
#include "core/router/app_router.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/state_views.h"
#include "features/plan/history/history_list.h"
#include "features/plan/history/history_widgets.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_providers.h"
#include "features/plan/widgets/editor_frame.h"
#include "features/plan/widgets/plan_sheets.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFilterRowPaddingV = 3;
constexpr int kFilterColumnWidth = 352;

// A compact check box, the label and the count in grey figures; a tap
// anywhere on the row toggles it.
class FilterCheckRow final : public QWidget {
public:
    // The row keeps no state besides the check box. onChange receives the new state after each
    // toggle, whether it came from the box itself or from a tap elsewhere on the row.
    FilterCheckRow(const QString &key, const QString &label, bool value, std::optional<int> count,
                   std::function<void(bool)> onChange, QWidget *parent)
        : QWidget(parent)
    {
        const DesignTokens &t = DesignTokens::of(this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, kFilterRowPaddingV, 0, kFilterRowPaddingV);
        // The label "Meyer & Sohn" is handed over as "Meyer && Sohn", which Qt draws with a single
        // "&". The accessible name on the next line takes the label unescaped.
        row->setSpacing(DesignTokens::kSpaceS);
        // A check box reads "&" as a mnemonic; names and labels are plain text.
        m_box = new QCheckBox(QString(label).replace(u'&', u"&&"_s), this);
        m_box->setAccessibleName(label);
        m_box->setObjectName(key);
        m_box->setChecked(value);
        m_box->setFont(roleFont(TextRole::BodyMedium, 13.5, 400));
        row->addWidget(m_box, 1);
        // Without a count the figure is left out altogether; a count of 0 is still shown as "0".
        if (count) {
            QLabel *figure = historyLabel(QString::number(*count), styleFont(DesignTokens::numeric(), 12.5, 500),
                                          t.textSecondary(), this);
            figure->setObjectName(key + u"-count"_s);
            row->addWidget(figure);
        }
        // Connected after setChecked() above, so setting the initial value does not call onChange
        // while the filters are still being built.
        connect(m_box, &QCheckBox::toggled, this, [onChange = std::move(onChange)](bool checked) { onChange(checked); });
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Clicks that the check box handles itself do not get here, so one click toggles once. Clicks
    // on the count or the free space are ignored by the child widgets and travel up to the row.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the row changes nothing, so a press can be taken back by dragging away
        // before letting go.
        if (rect().contains(event->position().toPoint()))
            m_box->toggle();
    }

private:
    QCheckBox *m_box;
};

// A card with its title in small bold type above its rows, announced as a group.
QWidget *filterGroup(const QString &title, const QList<QWidget *> &rows, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    auto *card = new QFrame(parent);
    card->setObjectName(u"history-filter-group"_s);
    card->setAccessibleName(title);
    styleAsBox(card, t.canvas(), t.border());
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(DesignTokens::kSpaceML, DesignTokens::kSpaceM, DesignTokens::kSpaceML,
                               DesignTokens::kSpaceSM);
    column->setSpacing(DesignTokens::kSpaceXxs);
    column->addWidget(historyLabel(title, roleFont(TextRole::LabelMedium, 12, 700), t.textSecondary(), card));
    column->addSpacing(DesignTokens::kSpaceXs);
    // The rows may come in with another parent; from here on the card owns them and deletes them
    // with itself.
    for (QWidget *row : rows) {
        row->setParent(card);
        column->addWidget(row);
    }
    return card;
}

// Makes membership follow a flag. Both calls are harmless when repeated: inserting a present value
// or removing an absent one leaves the set as it was.
template<typename T>
void setMember(QSet<T> &set, const T &value, bool member)
{
    if (member)
        set.insert(value);
    else
        set.remove(value);
}

// Empty when nobody is signed in. The session is read at the moment of the call and not watched,
// so a caller that needs the current user asks again.
std::optional<qint64> signedInUserId(ProviderScope &scope)
{
    const std::optional<Session> session = scope.read(sessionProvider);
    return session ? std::optional<qint64>(session->user.id) : std::nullopt;
}

} // namespace

// Joins the station name, if there is one, with the release or, for a plan without a release time,
// the label of its status. The person is added only when known and named, so the text can end
// after the date.
QString historyWideSubtitle(const MonthPlanDto &plan)
{
    QStringList parts;
    if (!plan.stationName().isEmpty())
        parts << plan.stationName();
    if (const auto &released = plan.releasedAt()) {
        // Local time is taken before the date, because the day can differ: 22:30 UTC on 30 April
        // is already 1 May at 00:30 in a zone two hours ahead.
        QString text = u"Plan freigegeben am "_s + formatDayMonth(released->toLocalTime().date());
        std::optional<UserRef> by;
        // The acknowledgement's person comes first. The last status change stands in for it only
        // while the plan's status is still Released, since a later change would name someone who
        // did not release the plan.
        if (const auto &ack = plan.releaseAcknowledgement(); ack && ack->by)
            by = ack->by;
        else if (plan.status() == PlanStatus::Released)
            by = plan.statusChangedBy(); // once closed, the last change is the closing
        if (by && !by->displayName.isEmpty())
            text += u" von "_s + by->displayName;
        parts << text;
    } else {
        parts << enumLabel(plan.status());
    }
    return parts.join(u" · "_s);
}

// Takes a finished summary and does not update itself; new numbers need new tiles, which
// rebuildFilters() makes. The wide flag changes just the vertical padding and the size of the
// figures.
HistorySummaryTiles::HistorySummaryTiles(const HistorySummary &summary, bool wide, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"history-summary"_s);
    const DesignTokens &t = DesignTokens::of(this);
    const HistoryColors &c = t.history();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    // The key becomes part of the tile's object name and amber selects the after-release colours
    // for fill, border and both texts.
    struct Tile {
        QString key;
        int value;
        QString label;
        bool amber;
    };
    const QList<Tile> tiles{{u"changes"_s, summary.changes, u"Änderungen"_s, false},
                            {u"after-release"_s, summary.afterRelease, u"nach Freigabe"_s, true},
                            {u"swaps"_s, summary.swaps, historySwapsLabel(summary.swaps), false}};
    for (const Tile &tile : tiles) {
        auto *frame = new QFrame(this);
        const QString name = u"history-summary-"_s + tile.key;
        frame->setObjectName(name);
        const QColor fill = tile.amber ? c.afterReleaseFill : t.canvas();
        const QColor border = tile.amber ? c.afterReleaseBorder : t.border();
        const QColor text = tile.amber ? c.afterReleaseText : t.textPrimary();
        styleAsBox(frame, fill, border);
        // Figure and label are two separate labels, so the frame carries both as one name, such as
        // "3 Änderungen".
        frame->setAccessibleName(QString::number(tile.value) + u' ' + tile.label);
        auto *column = new QVBoxLayout(frame);
        column->setContentsMargins(DesignTokens::kSpaceM, wide ? DesignTokens::kSpaceSM : DesignTokens::kSpaceS,
                                   DesignTokens::kSpaceM, wide ? DesignTokens::kSpaceSM : DesignTokens::kSpaceS);
        column->setSpacing(0);
        QLabel *figure = historyLabel(QString::number(tile.value),
                                      styleFont(DesignTokens::numeric(), wide ? 22 : 19, 700), text, frame);
        figure->setObjectName(u"history-summary-value"_s);
        column->addWidget(figure);
        QLabel *label = historyLabel(tile.label, roleFont(TextRole::BodySmall, 12, 500),
                                     tile.amber ? c.afterReleaseText : t.textSecondary(), frame);
        label->setObjectName(u"history-summary-label"_s);
        column->addWidget(label);
        row->addWidget(frame, 1);
    }
}

PlanHistoryScreen::PlanHistoryScreen(ProviderScope &scope, PlanKey key, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_key(key)
{
    setObjectName(u"plan-history"_s);
    const DesignTokens &t = DesignTokens::of(this);
    // The palette's window colour below is painted by this widget only with auto fill switched on.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, t.pageBackground());
    setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(u"history-title-bar"_s);
    setThemeVariant(bar, ThemeVariant::TopBar);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceM,
                               DesignTokens::kSpaceS);
    barRow->setSpacing(DesignTokens::kSpaceS);
    auto *back = new QToolButton(bar);
    back->setObjectName(u"history-back"_s);
    back->setIcon(tintedIcon(Icon::ArrowBack, t.textPrimary()));
    back->setIconSize(QSize(22, 22));
    back->setToolTip(u"Zurück"_s);
    back->setAccessibleName(u"Zurück"_s);
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] {
        if (const auto router = m_scope.read(appRouterProvider))
            router->pop();
    });
    barRow->addWidget(back, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = historyLabel(QString(), roleFont(TextRole::TitleLarge, 17, 700), t.textPrimary(), bar);
    m_title->setObjectName(u"history-title-text"_s);
    m_subtitle = historyLabel(QString(), roleFont(TextRole::BodySmall, 12.5, 400), t.textSecondary(), bar);
    m_subtitle->setObjectName(u"history-subtitle"_s);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    barRow->addLayout(texts, 1);

    m_search = new QLineEdit(bar);
    m_search->setObjectName(u"history-search"_s);
    m_search->setPlaceholderText(u"Person oder Datum suchen"_s);
    m_search->setAccessibleName(u"Person oder Datum suchen"_s);
    // Named: the icon is a button to assistive technology.
    // The icon is a button to assistive technology: it needs a name.
    QAction *searchMark = m_search->addAction(tintedIcon(Icon::Search, t.textSecondary()),
        QLineEdit::LeadingPosition);
    searchMark->setText(QStringLiteral("Suchen"));
    m_search->setFixedSize(280, 40);
    m_search->setClearButtonEnabled(true);
    // Typing may start before the history has arrived. The query is kept in m_filters even though
    // applyFilters() returns early then, and it takes effect once the list exists.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filters.query = text;
        applyFilters();
    });
    barRow->addWidget(m_search, 0, Qt::AlignVCenter);

    // Pull to refresh is the page's refresh action: F5 and the button.
    QPointer<PlanHistoryScreen> self(this);
    // Does nothing until showPlan() has stored a plan id. Scope and provider are taken from the
    // screen before the co_await and the screen is not touched afterwards, because it may be
    // destroyed while the reload runs.
    m_refresh = new RefreshAction(this, [self]() -> QCoro::Task<void> {
        if (!self || !self->m_historyPlanId)
            co_return;
        QPointer<ProviderScope> scope(&self->m_scope);
        const auto *provider = &planHistoryProvider(*self->m_historyPlanId);
        co_await refreshProvider(scope, provider);
    });
    m_refresh->button()->setObjectName(u"history-refresh"_s);
    m_refresh->button()->setParent(bar);
    barRow->addWidget(m_refresh->button(), 0, Qt::AlignVCenter);
    column->addWidget(bar);

    // Narrow until a width says otherwise: the wide bar would stretch a narrow window.
    m_wide = parent && isWideWidth(parent->window()->width());
    // Needs m_search, m_title and m_subtitle, so it runs after the title bar is built. No plan is
    // loaded yet, so the titles start with the month alone.
    updateTitles();
    // The plan first, then its history inside; a failed reload of the plan keeps what is shown.
    auto *planView = AsyncValueView<MonthPlanPtr>::watching(
        scope, planControllerProvider(key),
        [this](const MonthPlanPtr &plan, QWidget *current) { return showPlan(plan, current); }, this,
        u"Verlauf wird geladen …"_s);
    planView->setKeepDataOnError(true);
    column->addWidget(planView, 1);
}

PlanHistoryScreen::~PlanHistoryScreen() = default;

HistoryList *PlanHistoryScreen::list() const
{
    return m_list;
}

// Rebuilds the content only when the width crosses between narrow and wide. The first resize
// always passes, because m_layoutBuilt is still false, and so confirms or corrects the
// constructor's guess.
void PlanHistoryScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = isWide(this);
    if (wide == m_wide && m_layoutBuilt)
        return;
    m_wide = wide;
    m_layoutBuilt = true;
    m_filters.wide = wide;
    updateTitles();
    // Before the history has arrived there is no content to rebuild; showHistory() later builds it
    // with the m_wide set here.
    if (m_content)
        rebuildContent();
}

// Called whenever the plan or the layout changes. The narrow title leaves the month to the
// subtitle, while the wide one carries it itself and uses the subtitle for station and release.
void PlanHistoryScreen::updateTitles()
{
    m_search->setVisible(m_wide);
    if (m_wide) {
        m_title->setText(u"Verlauf · "_s + formatYearMonth(m_key.month));
        m_subtitle->setText(m_plan ? historyWideSubtitle(*m_plan) : QString());
    } else {
        m_title->setText(u"Verlauf"_s);
        QStringList parts;
        if (m_plan && !m_plan->stationName().isEmpty())
            parts << m_plan->stationName();
        parts << formatYearMonth(m_key.month);
        m_subtitle->setText(parts.join(u" · "_s));
    }
    // In the wide layout the subtitle is empty until the plan is loaded; hiding the label then
    // keeps it from taking up a line under the title.
    m_subtitle->setVisible(!m_subtitle->text().isEmpty());
}

QWidget *PlanHistoryScreen::showPlan(const MonthPlanPtr &plan, QWidget *current)
{
    if (!plan)
        return new LoadingView(u"Verlauf wird geladen …"_s, SkeletonVariant::List);
    // Compared before m_plan is overwritten on the next line, as it needs the previous plan. With
    // the order swapped, the ids would always match and a different plan would never get its own
    // history view.
    const bool samePlan = current && m_plan && m_plan->id() == plan->id();
    m_plan = plan;
    updateTitles();
    if (samePlan) {
        applyFilters();
        return current;
    }
    // From here on the refresh action reloads this plan's history, so the id has to change
    // together with the view built below.
    m_historyPlanId = plan->id();
    QPointer<PlanHistoryScreen> self(this);
    auto *view = AsyncValueView<QList<PlanHistoryEntryDto>>::watching(
        m_scope, planHistoryProvider(plan->id()),
        [self](const QList<PlanHistoryEntryDto> &entries, QWidget *current) -> QWidget * {
            // The builder must return a widget even when the screen is gone, hence an empty one
            // instead of touching its members.
            if (!self)
                return new QWidget;
            // No current widget means the view is showing data for the first time. The list and
            // filter pointers are reset with the new content, so that showHistory() sees no list
            // and builds everything into it. On later data the same content widget is returned and
            // updated in place.
            if (!current) {
                self->m_content = new QWidget;
                self->m_content->setObjectName(u"history-content"_s);
                auto *layout = new QHBoxLayout(self->m_content);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->setSpacing(0);
                self->m_list = nullptr;
                self->m_filterHost = nullptr;
            }
            self->showHistory(entries);
            return self->m_content;
        },
        nullptr, u"Verlauf wird geladen …"_s);
    // A failed refresh keeps the list, the filters and the typed search.
    view->setKeepDataOnError(true);
    return view;
}

// Derives everything that depends on the full set of entries once per load, so that a keystroke in
// the search only has to filter.
void PlanHistoryScreen::showHistory(const QList<PlanHistoryEntryDto> &entries)
{
    m_entries = entries;
    m_parties = pairSwaps(entries);
    m_summary = historySummary(entries);
    // The search texts run parallel to m_entries: text i belongs to entry i. Both are replaced
    // together here, and reordering or dropping entries in one alone would match queries against
    // the wrong rows.
    m_searchTexts.clear();
    m_searchTexts.reserve(entries.size());
    for (const PlanHistoryEntryDto &entry : entries) {
        // Entries without known swap parties still get a text, built without them, so that the
        // indexes stay in step.
        const auto found = m_parties.constFind(entry.id);
        m_searchTexts.append(
            historySearchText(entry, found != m_parties.cend() ? std::optional(*found) : std::nullopt));
    }
    // With a list in place only the filters are rebuilt, because the tiles, the persons and their
    // counts come from the new entries. The list widget stays and gets its entries below.
    if (!m_list)
        rebuildContent();
    else
        rebuildFilters();
    // Needed after rebuildFilters(), which does not touch the list; rebuildContent() has already
    // applied the filters itself.
    applyFilters();
}

// Replaces filters and list with new ones for the current m_wide. Safe to call repeatedly, as
// entries, parties and filter choices are members and outlive the widgets.
void PlanHistoryScreen::rebuildContent()
{
    if (!m_content)
        return;
    // The cast relies on showPlan() giving the content a QHBoxLayout. The same layout serves both
    // forms: turning its direction puts the filters beside the list when wide and above it when
    // narrow.
    auto *row = static_cast<QHBoxLayout *>(m_content->layout());
    ContentSlot(row).clear();
    m_filterHost = nullptr;
    m_list = new HistoryList(m_scope, m_content);
    connect(m_list, &HistoryList::cellHistoryRequested, this, [this](CellRef cell) {
        openCellHistory(this, m_scope, m_key, cell);
    });
    if (m_wide) {
        row->setDirection(QBoxLayout::LeftToRight);
        m_filterHost = new QWidget(m_content);
        m_filterHost->setFixedWidth(kFilterColumnWidth);
        auto *hostLayout = new QVBoxLayout(m_filterHost);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_filterHost);
        row->addWidget(m_list, 1);
    } else {
        row->setDirection(QBoxLayout::TopToBottom);
        m_filterHost = new QWidget(m_content);
        auto *hostLayout = new QVBoxLayout(m_filterHost);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_filterHost);
        row->addWidget(m_list, 1);
    }
    rebuildFilters();
    // The new list starts without entries, so it is filled here from the members already loaded.
    applyFilters();
}

// Swaps the filter widgets inside their host, so the list next to it is left alone. The new
// controls take their state from m_filters.
void PlanHistoryScreen::rebuildFilters()
{
    if (!m_filterHost)
        return;
    ContentSlot(m_filterHost->layout()).replace(m_wide ? buildWideFilters(m_filterHost) : buildPhoneFilters(m_filterHost));
}

QWidget *PlanHistoryScreen::buildWideFilters(QWidget *parent)
{
    // Made without a parent, as the scroll area at the end takes it over.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceL, DesignTokens::kSpaceS,
                               DesignTokens::kSpaceXl);
    layout->setSpacing(DesignTokens::kSpaceM);
    layout->addWidget(new HistorySummaryTiles(m_summary, true, column));

    QList<QWidget *> kinds;
    for (const HistoryKindFilter filter : {HistoryKindFilter::Duties, HistoryKindFilter::Swaps, HistoryKindFilter::Process}) {
        kinds << new FilterCheckRow(u"history-kind-"_s + historyKindFilterName(filter), historyKindFilterLabel(filter),
                                    m_filters.kinds.contains(filter), std::nullopt,
                                    [this, filter](bool on) {
                                        setMember(m_filters.kinds, filter, on);
                                        applyFilters();
                                    },
                                    column);
    }
    kinds << new FilterCheckRow(u"history-only-after-release"_s, u"Nur nach Freigabe"_s, m_filters.onlyAfterRelease,
                                std::nullopt,
                                [this](bool on) {
                                    m_filters.onlyAfterRelease = on;
                                    applyFilters();
                                },
                                column);
    layout->addWidget(filterGroup(u"Art"_s, kinds, column));

    const QList<HistoryPerson> persons = historyPersons(m_entries);
    // The group is left out when the entries name no persons, instead of showing a title with
    // nothing under it.
    if (!persons.isEmpty()) {
        QList<QWidget *> rows;
        for (const HistoryPerson &person : persons) {
            const qint64 id = person.userId;
            // The set holds the hidden persons, so the check is inverted both ways. Unticking
            // person 12 calls back with shown = false and inserts 12; ticking again removes it.
            // Someone who first appears after a refresh is in no set and therefore starts out
            // ticked.
            rows << new FilterCheckRow(u"history-person-"_s + QString::number(id), person.displayName,
                                       !m_filters.hiddenPersons.contains(id), person.count,
                                       [this, id](bool shown) {
                                           setMember(m_filters.hiddenPersons, id, !shown);
                                           applyFilters();
                                       },
                                       column);
        }
        layout->addWidget(filterGroup(u"Personen"_s, rows, column));
    }
    // Takes up the spare height, so the groups stay at the top and are not spread over the column.
    layout->addStretch(1);
    QScrollArea *area = verticalScrollArea(column, parent);
    area->setObjectName(u"history-wide-filters"_s);
    return area;
}

QWidget *PlanHistoryScreen::buildPhoneFilters(QWidget *parent)
{
    auto *band = new QFrame(parent);
    band->setObjectName(u"history-phone-filters"_s);
    setThemeVariant(band, ThemeVariant::TopBar);
    auto *column = new QVBoxLayout(band);
    column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                               DesignTokens::kSpaceSM);
    column->setSpacing(DesignTokens::kSpaceSM);
    column->addWidget(new HistorySummaryTiles(m_summary, false, band));

    auto *chips = new QWidget;
    chips->setObjectName(u"history-filter-chips"_s);
    chips->setAccessibleName(u"Filter"_s);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(DesignTokens::kSpaceS);
    // Guarded pointers, because each click handler below keeps a copy of this list and goes
    // through all the chips in it.
    QList<QPointer<ChoiceChip>> all;
    for (const HistoryQuickFilter filter :
         {HistoryQuickFilter::All, HistoryQuickFilter::Mine, HistoryQuickFilter::AfterRelease, HistoryQuickFilter::Status}) {
        auto *chip = new ChoiceChip(historyQuickFilterLabel(filter), chips);
        chip->setObjectName(u"history-filter-"_s + historyQuickFilterKey(filter));
        chip->setChecked(m_filters.quick == filter);
        chipRow->addWidget(chip);
        all << chip;
    }
    chipRow->addStretch(1);
    // Has to keep the same sequence as the loop that made the chips, since a click finds its
    // filter by position: the third chip, i = 2, selects AfterRelease.
    static const QList<HistoryQuickFilter> order{HistoryQuickFilter::All, HistoryQuickFilter::Mine,
                                                 HistoryQuickFilter::AfterRelease, HistoryQuickFilter::Status};
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Listens to clicked, which setChecked() does not emit, so updating the other chips does
        // not set off their handlers. Setting all of them also keeps the selected chip checked
        // when it is clicked again.
        connect(all.at(i), &QAbstractButton::clicked, this, [this, all, i] {
            m_filters.quick = order.at(i);
            for (qsizetype j = 0; j < all.size(); ++j) {
                if (all.at(j))
                    all.at(j)->setChecked(j == i);
            }
            applyFilters();
        });
    }
    auto *scroller = new QScrollArea(band);
    scroller->setWidget(chips);
    // The chips stretch to the band's width when there is room and scroll sideways when there is
    // not.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setFixedHeight(36);
    setThemeVariant(scroller, ThemeVariant::ClearScrollArea);
    // Must come after setWidget(), which switches the auto fill on.
    chips->setAutoFillBackground(false);  // the chips sit on the band's white
    column->addWidget(scroller);
    return band;
}

// The one path from the filters to the list, run after each change of query, filter, plan, entries
// or layout. It returns without effect until both plan and list exist, so callers need not check.
void PlanHistoryScreen::applyFilters()
{
    if (!m_list || !m_plan)
        return;
    // The copy gets its width flag from m_wide, which the constructor sets too, while
    // m_filters.wide is written in resizeEvent().
    HistoryFilterState filters = m_filters;
    filters.wide = m_wide;
    const QList<PlanHistoryEntryDto> visible =
        visibleHistoryEntries(m_entries, m_searchTexts, filters, signedInUserId(m_scope));
    // The last argument tells an empty history from one filtered down to nothing: with 40 entries
    // and no match, visible is empty but the flag is false. The parties are passed unfiltered, as
    // they are looked up by entry id.
    m_list->setEntries(m_plan, visible, m_parties, programNow(m_scope).date(), m_wide, m_entries.isEmpty());
}
