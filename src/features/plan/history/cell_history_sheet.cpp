/*
 * Shows the history of one roster cell. CellHistorySheet watches the plan held for the cell's
 * month and rebuilds its content when that plan changes; it hands the plan to CurrentEntryCard,
 * while EntryHistoryTimeline watches the held plan itself. Card and timeline both read the history
 * under a key that contains the plan version, so a new version leads to a new history. The free
 * functions build that key, count the entries and merge the release into the list before the
 * timeline makes its rows.
 */
#include "features/plan/history/cell_history_sheet.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/shift_type_models.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/pill.h"
#include "core/widgets/plan_status_chip.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/state_views.h"
#include "features/plan/cell_texts.h"
#include "features/plan/held_plan.h"
#include "features/plan/history/history_widgets.h"
#include "features/plan/widgets/cell_details.h"
#include "features/plan/widgets/editor_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTimelineGap = 18;  // between the current entry and its history

PlanKey monthKeyOf(PlanKey key, CellRef cell)
{
    // Keeps the station but takes year and month from the cell: a cell on 31 March reached with an
    // April key is looked up in the March plan.
    return PlanKey(key.stationId, YearMonth(cell.date.year(), cell.date.month()));
}

QString countText(int count)
{
    // Only 1 takes the singular, so an empty history reads "0 Änderungen".
    return count == 1 ? u"1 Änderung"_s : QString::number(count) + u" Änderungen"_s;
}

} // namespace

CellHistoryKey cellHistoryKeyOf(const MonthPlanDto &plan, CellRef cell)
{
    // The version is part of the key: after a change to the plan the history is asked for anew
    // instead of showing the entries of the earlier version.
    return CellHistoryKey{cell.date, plan.id(), cell.userId, plan.version()};
}

std::optional<int> cellHistoryCount(const AsyncValue<QList<PlanHistoryEntryDto>> &history)
{
    // No data and an empty list differ: the first gives no count, the second gives 0, and
    // showCount displays only the latter.
    if (!history.hasData())
        return std::nullopt;
    return int(history.value().size());
}

std::optional<int> watchCellHistoryCount(QObject *watcher, ProviderScope &scope, const MonthPlanDto &plan,
                                         CellRef cell, std::function<void(std::optional<int>)> onCount)
{
    const auto &provider = cellHistoryProvider(cellHistoryKeyOf(plan, cell));
    watchProvider(watcher, scope, provider,
                  [onCount = std::move(onCount)](const AsyncValue<QList<PlanHistoryEntryDto>> &history) {
                      onCount(cellHistoryCount(history));
                  }, false);
    // The present count is returned, so the caller has to apply it itself, as CurrentEntryCard
    // does by wrapping the call in showCount.
    return cellHistoryCount(scope.read(provider));
}

std::optional<UserRef> releaseAuthorOf(const MonthPlanDto &plan)
{
    // Asked before the status, so a closed plan can still name who released it. An acknowledgement
    // without an author falls through to the status check.
    if (const auto &ack = plan.releaseAcknowledgement(); ack && ack->by)
        return ack->by;
    // A closed plan's last status change is its closing, not its release.
    if (plan.status() == PlanStatus::Released)
        return plan.statusChangedBy();
    // The mark then has no user, and milestoneMeta begins with the time alone.
    return std::nullopt;
}

QList<PlanHistoryEntryDto> entryTimeline(const QList<PlanHistoryEntryDto> &entries, const MonthPlanDto &plan)
{
    const std::optional<QDateTime> &released = plan.releasedAt();
    // This return and the next hand back the list in the order it came; sorting happens only when
    // the mark is merged in.
    if (!released)
        return entries;
    // Strictly earlier: with a release at 12:00, changes at 12:00 and 14:00 bring no mark, while
    // one at 11:59 does. An empty list never gets a mark.
    const bool changedBefore = std::any_of(entries.cbegin(), entries.cend(),
                                           [&](const PlanHistoryEntryDto &e) { return e.timestamp < *released; });
    if (!changedBefore)
        return entries;
    // Shaped like a delivered status change, so historyKindOf and the milestone texts treat it as
    // one. statusOfWire compares newValue with the wire names, so the string has to match the
    // released status exactly.
    PlanHistoryEntryDto mark;
    mark.id = kReleaseMarkId;
    mark.timestamp = *released;
    mark.user = releaseAuthorOf(plan);
    mark.action = PlanHistoryAction::StatusChanged;
    mark.oldValue = u"IN_REVIEW"_s;
    mark.newValue = u"RELEASED"_s;
    QList<PlanHistoryEntryDto> shown = entries;
    shown.append(mark);
    // The mark was appended last and the sort is stable, so it lands below a change of the same
    // instant. Changes at 14:00, 12:00 and 09:00 with a release at 12:00 give 14:00, 12:00, mark,
    // 09:00.
    std::stable_sort(shown.begin(), shown.end(), [](const PlanHistoryEntryDto &a, const PlanHistoryEntryDto &b) {
        return a.timestamp > b.timestamp;
    });
    return shown;
}

// The key is moved to the cell's month first, and the layout is installed before rebuild, which
// adds its content through layout().
EntryHistoryTimeline::EntryHistoryTimeline(ProviderScope &scope, PlanKey key, CellRef cell,
                                           HistoryTimelineVariant variant, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_key(monthKeyOf(key, cell)), m_cell(cell), m_variant(variant)
{
    setObjectName(u"entry-history"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The delivered plan is ignored because rebuild reads the provider itself; the first build and
    // later ones thus take the same path.
    watchProvider(this, scope, heldPlanProvider(m_key), [this](const MonthPlanPtr &) { rebuild(); }, false);
    rebuild();
}

// Replaces the content only when the history key changes, so a new plan object with the same id
// and version leaves the rows in place.
void EntryHistoryTimeline::rebuild()
{
    const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key));
    const std::optional<CellHistoryKey> historyKey =
        plan ? std::optional(cellHistoryKeyOf(*plan, m_cell)) : std::nullopt;
    // The m_content test matters on the first run: without a held plan both keys are empty and
    // equal, and the loading view would never be made.
    if (m_content && historyKey == m_historyKey)
        return;
    m_historyKey = historyKey;
    retireContent(m_content);
    if (!plan) {
        m_content = new LoadingView(QString(), SkeletonVariant::List, 3, this);
        layout()->addWidget(m_content);
        return;
    }
    // The builder may run again when the history changes, so it captures the plan and the variant
    // by value and the scope through a guarded pointer. The plan it holds is the one the history
    // key was made from.
    QPointer<ProviderScope> scope(&m_scope);
    const HistoryTimelineVariant variant = m_variant;
    auto build = [scope, plan, variant](const QList<PlanHistoryEntryDto> &entries, QWidget *) -> QWidget * {
        // The rows below dereference the scope, so an empty widget stands in once it is gone.
        if (!scope)
            return new QWidget;
        if (entries.isEmpty()) {
            auto *holder = new QWidget;
            auto *column = new QVBoxLayout(holder);
            column->setContentsMargins(0, DesignTokens::kSpaceL, 0, DesignTokens::kSpaceL);
            column->addWidget(new EmptyState(Icon::History, u"Noch keine Änderungen"_s,
                                             u"Für diesen Tag wurde noch nichts eingetragen oder geändert."_s, {},
                                             holder));
            return holder;
        }
        const QList<PlanHistoryEntryDto> shown = entryTimeline(entries, *plan);
        // Pairs come from the delivered entries; the release mark is not a swap and would add
        // nothing. The result is looked up by entry id.
        const QHash<qint64, SwapParties> pairs = pairSwaps(entries);
        auto *list = new QWidget;
        list->setObjectName(u"entry-timeline"_s);
        list->setAccessibleName(u"Änderungen, neueste zuerst"_s);
        auto *column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const PlanHistoryEntryDto &entry = shown.at(i);
            // Taken from the merged list. The mark is never last, since it is added only when some
            // change is older.
            const bool last = i == shown.size() - 1;
            const auto found = pairs.constFind(entry.id);
            // pairSwaps leaves out a swap whose partner row is not in the list, so such an entry
            // starts without parties; the item is built from the parties passed in as settled.
            const std::optional<SwapParties> parties =
                found != pairs.cend() ? std::optional(*found) : std::nullopt;
            auto *item = new SwapPartiesBuilder(
                *scope, entry, parties,
                [entry, plan, last, variant](const std::optional<SwapParties> &settled, QWidget *parent) -> QWidget * {
                    return new HistoryTimelineItem(entry, *plan, settled, last, variant, parent);
                },
                list);
            // The release mark has id −1 and is therefore named "history-item--1".
            item->setObjectName(u"history-item-"_s + QString::number(entry.id));
            column->addWidget(item);
        }
        return list;
    };
    // A key exists here because the plan does; the branch without a plan has returned above.
    m_content = AsyncValueView<QList<PlanHistoryEntryDto>>::watching(m_scope, cellHistoryProvider(*historyKey),
                                                                    std::move(build), this,
                                                                    u"Verlauf wird geladen …"_s);
    layout()->addWidget(m_content);
}

// Shows one fixed plan, which must not be null. Only the number of changes is updated later; for
// another plan CellHistorySheet creates a new card.
CurrentEntryCard::CurrentEntryCard(ProviderScope &scope, MonthPlanPtr plan, CellRef cell, QWidget *parent)
    : QWidget(parent), m_plan(std::move(plan)), m_cell(cell)
{
    setObjectName(u"history-current"_s);
    const DesignTokens &t = DesignTokens::of(this);
    const HistoryColors &c = t.history();
    styleAsBox(this, c.boxFill, t.border());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceM);

    // The parameter was moved into m_plan, so only the member may be used from here on.
    const AssignmentDto *assignment = m_plan->assignmentFor(cell.userId, cell.date);
    QString title;
    // Three cases choose chip and title: no entry, own times, or a shift type. The first uses an
    // empty HistoryValue for its chip.
    if (!assignment) {
        row->addWidget(new HistoryValueChip(HistoryValue{}, *m_plan, false, false, this));
        title = u"Kein Dienst eingetragen"_s;
    } else if (assignment->custom) {
        CustomTimeChipData chip;
        chip.start = assignment->startTime;
        chip.end = assignment->endTime;
        chip.night = assignment->effectiveCategory() == ShiftCategory::Night;
        chip.additional = assignment->additional;
        chip.layout = CustomTimeLayout::Inline;
        chip.fontSize = 13;
        row->addWidget(new CustomTimeChip(chip, this));
        title = CustomTime::entryName(assignment->startTime, assignment->endTime);
    } else {
        // Null when the plan does not list the type; the chip then takes the colour for unknown
        // codes and the label serves as title.
        const ShiftTypeDto *type = m_plan->shiftTypeById(assignment->shiftTypeId);
        const QString label = assignment->label();
        if (type) {
            row->addWidget(ShiftChip::forType(
                *type, {.code = label, .additional = assignment->additional, .minWidth = 34, .size = ShiftChipSize::Large},
                this));
        } else {
            row->addWidget(ShiftChip::hex(label, colorToHex(c.unknownCode), ShiftChipSize::Large, {.minWidth = 34}, this));
        }
        title = type && !type->name.isEmpty() ? type->name : label;
        // "Frühdienst" with 06:45 and 13:15 becomes "Frühdienst 06:45–13:15". A free type keeps
        // its bare name, while an entry without a known type still gets its range.
        const QString range = CustomTime::label(assignment->startTime, assignment->endTime);
        if (!range.isEmpty() && !(type && type->category == ShiftCategory::Free))
            title += u' ' + range;
    }
    // Kept as a member because showCount composes the line again with every new count.
    if (assignment && assignment->workMinutes > 0)
        m_workText = formatMinutes(assignment->workMinutes, {.withUnit = true}) + u" Arbeit"_s;

    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    texts->addWidget(historyLabel(u"Aktuell"_s, roleFont(TextRole::BodySmall, 12, 400), t.textSecondary(), this));
    QLabel *titleLabel = historyLabel(title, roleFont(TextRole::TitleMedium, 15, 700), t.textPrimary(), this);
    titleLabel->setObjectName(u"history-current-title"_s);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    // Created empty, and before the watch below, because showCount writes to it at once.
    m_line = historyLabel(QString(), styleFont(DesignTokens::numeric(), 12, 400), t.textSecondary(), this);
    m_line->setObjectName(u"history-current-line"_s);
    texts->addWidget(m_line);
    row->addLayout(texts, 1);
    row->addWidget(planStatusChip(m_plan->status(), true, QString(), this), 0, Qt::AlignVCenter);

    // The guard turns a callback that arrives after the card's destruction into a no-op.
    QPointer<CurrentEntryCard> self(this);
    showCount(watchCellHistoryCount(this, scope, *m_plan, cell, [self](std::optional<int> count) {
        if (self)
            self->showCount(count);
    }));
}

// Work time of 6:00 h and two changes give "6:00 h Arbeit · 2 Änderungen". While the count is
// missing only the work time stays, and with neither the line is hidden so that it takes no room.
void CurrentEntryCard::showCount(std::optional<int> count)
{
    QStringList parts;
    if (!m_workText.isEmpty())
        parts << m_workText;
    if (count)
        parts << countText(*count);
    m_line->setText(parts.join(u" · "_s));
    m_line->setVisible(!parts.isEmpty());
}

CellHistorySheet::CellHistorySheet(ProviderScope &scope, PlanKey key, CellRef cell, std::function<void()> onClose,
                                   QWidget *parent)
    : QWidget(parent), m_scope(scope), m_key(monthKeyOf(key, cell)), m_cell(cell), m_onClose(std::move(onClose))
{
    setObjectName(u"cell-history"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    watchProvider(this, scope, heldPlanProvider(m_key), [this](const MonthPlanPtr &) { rebuild(); }, false);
    rebuild();
}

// Discards and remakes the whole content, header included, whenever the held plan is another one.
void CellHistorySheet::rebuild()
{
    const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key));
    // m_built covers the first run, when a missing plan equals the null m_shown and nothing would
    // be built. The plans themselves are compared here, not their versions as in the timeline.
    if (m_built && plan == m_shown)
        return;
    m_built = true;
    m_shown = plan;
    retireContent(m_content);
    const DesignTokens &t = DesignTokens::of(this);
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    layout()->addWidget(m_content);

    auto *header = new QHBoxLayout;
    header->setSpacing(DesignTokens::kSpaceS);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    QFont eyebrowFont = roleFont(TextRole::LabelMedium, 12, 600);
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    texts->addWidget(historyLabel(u"VERLAUF"_s, eyebrowFont, t.textSecondary(), m_content));
    // Null without a plan and also when the plan does not list the user; both lead to the neutral
    // "Mitarbeiter" in the title.
    const PlanEmployeeDto *person = plan ? plan->employeeById(m_cell.userId) : nullptr;
    QLabel *title = historyLabel(cellTitle(person ? person->displayName : u"Mitarbeiter"_s, m_cell.date),
                               roleFont(TextRole::TitleLarge, 18, 700), t.textPrimary(), m_content);
    title->setObjectName(u"cell-history-title"_s);
    title->setWordWrap(true);
    title->setAccessibleDescription(u"Überschrift"_s);
    texts->addWidget(title);
    header->addLayout(texts, 1);
    // The callback is passed on without std::move, because every rebuild needs it again for a new
    // button.
    QToolButton *close = panelCloseButton(u"cell-history-close"_s, m_onClose, m_content);
    close->setIconSize(QSize(22, 22));
    close->setFixedSize(44, 44);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(DesignTokens::kSpaceS);
    column->addWidget(detailDivider(m_content));

    // The header with its close button already stands, so the sheet can be closed while no plan is
    // held.
    if (!plan) {
        column->addSpacing(DesignTokens::kSpaceML);
        column->addWidget(new LoadingView(QString(), SkeletonVariant::List, 3, m_content));
        return;
    }
    column->addSpacing(DesignTokens::kSpaceML);
    column->addWidget(new CurrentEntryCard(m_scope, plan, m_cell, m_content));
    column->addSpacing(kTimelineGap);
    column->addWidget(new EntryHistoryTimeline(m_scope, m_key, m_cell, HistoryTimelineVariant::Sheet, m_content));
    column->addSpacing(DesignTokens::kSpaceXs);
    column->addWidget(detailDivider(m_content));
    column->addSpacing(DesignTokens::kSpaceM);
    QLabel *note = historyLabel(u"Änderungen nach der Freigabe brauchen die Zustimmung von Mitarbeiter und "
                              "Führungskraft (R49). Der ursprünglich freigegebene Stand bleibt nachvollziehbar."_s,
                              roleFont(TextRole::BodySmall, 12, 400), t.textSecondary(), m_content);
    note->setObjectName(u"cell-history-note"_s);
    note->setWordWrap(true);
    column->addWidget(note);
}
