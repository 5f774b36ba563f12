/*
 * Shows the details of one roster cell and keeps them in step with the held plan, the session and
 * the clock. HeldPlanView watches the plan of its key; on a change rebuild() first offers the plan
 * to refreshBody() and otherwise replaces the whole body, with a loading view while there is no
 * plan. CellDetailsView makes its widgets in buildBody() and fills, shows or hides them in
 * refreshBody(), so buildBody() has to set the widget pointers first. AfterReleaseNote stands
 * apart: it watches the cell's history and the session itself and remakes the lines under its
 * title each time.
 */
#include "features/plan/widgets/cell_details.h"

#include "core/models/custom_time.h"
#include "core/models/plan_models.h"
#include "core/models/shift_type_models.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/icons.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/pill.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/state_views.h"
#include "features/plan/cell_texts.h"
#include "features/plan/held_plan.h"
#include "features/plan/history/cell_history_sheet.h"
#include "features/plan/history/history_entries.h"
#include "features/plan/widgets/plan_sheets.h"
#include "features/roster/roster_texts.h"
#include "features/sick/widgets/sick_cell_note.h"
#include "features/swaps/cell_swap_entries.h"
#include "features/time_off/time_off_cell_section.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDetailLinesGap = 3;
// Shared by the placeholder and the shift chips, so a short code takes no less room than the "·"
// of an empty cell.
constexpr qreal kChipMinWidth = 28;
constexpr qreal kEmptyChipHeight = 26;

// The placeholder chip of an empty cell: a grey rounded box with a "·" in
// body text, as wide and high as the duty chips' smallest.
Pill *emptyCellChip(QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    PillMetrics metrics = pillMetrics(PillStyle::Badge);
    metrics.role = TextRole::BodyMedium;
    metrics.fontSize = 14;
    metrics.weight = QFont::Normal;
    metrics.height = kEmptyChipHeight;
    metrics.minWidth = kChipMinWidth;
    auto *chip = new Pill({.text = QStringLiteral("·"),
                           .tone = {tokens.divider(), tokens.textSecondary(), QColor()},
                           .style = PillStyle::Badge,
                           .metrics = metrics},
                          parent);
    chip->setObjectName(QStringLiteral("cell-empty-chip"));
    return chip;
}

CustomTimeChipData customChipData(const AssignmentDto &entry)
{
    CustomTimeChipData data;
    data.start = entry.startTime;
    data.end = entry.endTime;
    // An entry without a category compares unequal to Night, so the chip is then not marked as a
    // night duty.
    data.night = entry.effectiveCategory() == ShiftCategory::Night;
    data.additional = entry.additional;
    data.layout = CustomTimeLayout::Inline;
    data.fontSize = 13;
    return data;
}

ShiftChipData shiftChipData(const AssignmentDto &entry, const ShiftTypeDto *type)
{
    // The type is null when the plan knows no shift type of the entry's id. The entry's own label
    // is still shown, on the colour kept for unknown types.
    if (!type) {
        return ShiftChipData::hex(entry.label(), colorToHex(DesignTokens::of().panels().unknownTypeChip),
                                  ShiftChipSize::Large, {.free = false, .minWidth = kChipMinWidth});
    }
    return ShiftChipData::forType(*type, {.code = entry.label(), .additional = entry.additional,
                                          .minWidth = kChipMinWidth, .size = ShiftChipSize::Large});
}

} // namespace

QLabel *detailText(const QString &text, qreal pixelSize, const QColor &color, QWidget *parent, const QString &key,
                   int weight)
{
    auto *label = new MeasuredLabel(text, parent);
    if (!key.isEmpty())
        label->setObjectName(key);
    label->setFont(DesignTokens::of().textStyle(TextRole::BodyMedium).withPixelSize(pixelSize).withWeight(weight).font(
        label->font()));
    // QLabel draws its text with the WindowText role. Changing a copy of the label's own palette
    // leaves its other roles as they were.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

// Takes the body out of the column but leaves the deletion to the event loop, as the call may come
// from a signal of a widget inside it, which must outlive its own handler. Hidden at once, the old
// body does not show beside its successor until then. The caller's pointer becomes null through
// the reference, so a second call does nothing.
void retireBody(QVBoxLayout *column, QWidget *&body)
{
    if (!body)
        return;
    column->removeWidget(body);
    body->hide();
    body->deleteLater();
    body = nullptr;
}

QWidget *detailDivider(QWidget *parent)
{
    auto *line = divider(Qt::Horizontal, {}, parent);
    line->setObjectName(QStringLiteral("detail-divider"));
    return line;
}

HeldPlanView::HeldPlanView(ProviderScope &scope, PlanKey key, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_key(key), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    watchProvider(this, scope, heldPlanProvider(m_key), [this](const MonthPlanPtr &) { rebuild(); }, false);
}

void HeldPlanView::rebuild()
{
    if (!m_scope)
        return;
    const MonthPlanPtr plan = m_scope->read(heldPlanProvider(m_key));
    // m_bodyOfPlan tells a plan's body from the loading view. refreshBody() writes into widgets
    // that only buildBody() makes, so it must not run while the loading view stands. When it
    // returns true the standing body is kept, and with it the child widgets.
    if (plan && m_body && m_bodyOfPlan && refreshBody(*plan))
        return;
    retireBody(m_column, m_body);
    m_body = plan ? buildBody(*plan) : new LoadingView(QString(), SkeletonVariant::Cards, 1, this);
    m_bodyOfPlan = bool(plan);
    m_column->addWidget(m_body);
}

bool isWorkEntry(const AssignmentDto *assignment, const ShiftTypeDto *type)
{
    if (!assignment)
        return false;
    // The entry's own category goes first; the shift type's is asked only when the entry has none.
    // With neither, the comparisons below all fail and the entry does not count as work.
    std::optional<ShiftCategory> category = assignment->effectiveCategory();
    if (!category && type)
        category = type->category;
    return category == ShiftCategory::Day || category == ShiftCategory::Night || category == ShiftCategory::Training;
}

// The checks are independent and their order is the order of the lines: an additional duty with
// the note "x" gives "Notiz: x", then "Zusatzdienst (IST)". An entry to which none applies gives
// an empty list, and refreshBody() then hides the whole block.
QStringList assignmentFacts(const AssignmentDto &assignment)
{
    QStringList facts;
    if (assignment.note && !assignment.note->isEmpty())
        facts.append(QStringLiteral("Notiz: ") + *assignment.note);
    if (assignment.additional)
        facts.append(QStringLiteral("Zusatzdienst (IST)"));
    if (assignment.overridden)
        facts.append(QStringLiteral("Abweichende Zeiten · Pause %1 min").arg(assignment.breakMinutes));
    if (assignment.custom) {
        // A break of 0 is put into words only here; an overridden entry shows it as "Pause 0 min".
        facts.append(QStringLiteral("Ohne Dienstart · ")
                     + (assignment.breakMinutes == 0 ? QStringLiteral("keine Pause")
                                                     : QStringLiteral("Pause %1 min").arg(assignment.breakMinutes)));
    }
    return facts;
}

PanelNote::PanelNote(const QString &text, QWidget *parent) : MeasuredLabel(text, parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    setObjectName(QStringLiteral("panel-note"));
    // The fill in paintEvent() covers the whole rect, so these margins are what keeps the text off
    // its rounded edge.
    setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM, DesignTokens::kSpaceSM);
    setFont(t.textStyle(TextRole::BodySmall).font(font()));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, t.panels().noteText);
    setPalette(p);
}

void PanelNote::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::of(this).panels().noteFill);
    painter.drawRoundedRect(QRectF(rect()), DesignTokens::kRadius, DesignTokens::kRadius);
    // The painter has to end before the base class paints the text: the label opens a painter of
    // its own on this widget, and only one may be active at a time. The text must come second, or
    // the fill would cover it.
    painter.end();
    MeasuredLabel::paintEvent(event);
}

// The key follows the cell's own date, not the month on screen: a cell on 28 February shown at the
// edge of March reads and watches February's plan.
CellDetailsView::CellDetailsView(ProviderScope &scope, CellRef cell, qint64 stationId, bool neighbour, QWidget *parent)
    : HeldPlanView(scope, PlanKey(stationId, YearMonth(cell.date.year(), cell.date.month())), parent),
      m_cell(cell),
      m_neighbour(neighbour)
{
    setObjectName(QStringLiteral("cell-details"));
    // Besides the plan, the swap offer depends on the session and on today's date, and the wording
    // of the note on the user's rights. Both sources therefore lead to the same rebuild().
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &) { rebuild(); }, false);
    watchProvider(this, scope, clockProvider, [this](const ProgramClock &) { rebuild(); }, false);
    // The first build has to wait until here: rebuild() calls buildBody(), and inside the base
    // constructor this class's version, with m_cell and m_neighbour, would not be there yet.
    rebuild();
}

// Moves the view to another cell while the body stays. The station, the month and the neighbour
// flag remain those of the constructor, so the new cell must lie in the same month and be of the
// same kind; a cell elsewhere needs a new view.
void CellDetailsView::setCell(CellRef cell)
{
    if (cell == m_cell)
        return;
    m_cell = cell;
    rebuild();
}

namespace {

// A part only some cells have; hidden while empty, so the column spaces it like no part at all.
QWidget *detailSlot(QWidget *parent)
{
    auto *slot = new QWidget(parent);
    auto *column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, 0);
    slot->hide();
    return slot;
}

// Puts part (or nothing) into slot; the old part goes later, as a tap inside it may be what refreshes.
void fillSlot(QWidget *slot, QWidget *part)
{
    if (part)
        ContentSlot(slot->layout()).replace(part);
    else
        ContentSlot(slot->layout()).clear();
    slot->setVisible(part != nullptr);
}

} // namespace

// Makes the widgets and fixes their order from top to bottom, still without content. Texts and
// visibility come from the refreshBody() call at the end, so a first filling and a later one take
// the same path.
QWidget *CellDetailsView::buildBody(const MonthPlanDto &plan)
{
    const DesignTokens &t = DesignTokens::of(this);
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);

    // Chip, the duty's line (stretching) or, for an empty cell, the stretch.
    m_dutyRow = new QHBoxLayout;
    m_dutyRow->setSpacing(DesignTokens::kSpaceM);
    // The old chips belong to the body just retired. showChip() takes a pointer that is set as a
    // chip to reuse, so a stale one would send the data to a widget about to be deleted.
    m_emptyChip = nullptr;
    m_customChip = nullptr;
    m_shiftChip = nullptr;
    m_duty = detailText(QString(), 13, t.textPrimary(), body, QStringLiteral("cell-duty"));
    m_dutyRow->addWidget(m_duty, 1);
    m_dutyRow->addStretch(0);
    column->addLayout(m_dutyRow);

    m_facts = new QWidget(body);
    auto *facts = new QVBoxLayout(m_facts);
    facts->setContentsMargins(0, 0, 0, 0);
    facts->setSpacing(DesignTokens::kSpaceXs);
    column->addWidget(m_facts);
    m_sickSlot = detailSlot(body);
    column->addWidget(m_sickSlot);
    m_noFindings = detailText(QStringLiteral("Keine Auffälligkeiten für diesen Tag."), 13, t.panels().cellOkText, body,
                              QStringLiteral("cell-findings-empty"));
    column->addWidget(m_noFindings);
    m_findingsSlot = detailSlot(body);
    column->addWidget(m_findingsSlot);
    // The time-off part of the cell is split in two: the marker stands here above the swap notes,
    // the entry at the very end. Both get the new cell in refreshBody().
    m_markerSection = new TimeOffCellSection(
        *m_scope, m_key, m_cell, {.part = TimeOffSectionPart::Marker, .readOnly = m_neighbour, .topGap = 12}, body);
    column->addWidget(m_markerSection);
    m_openSwapsSlot = detailSlot(body);
    column->addWidget(m_openSwapsSlot);
    m_appliedSwapsSlot = detailSlot(body);
    column->addWidget(m_appliedSwapsSlot);
    m_note = new PanelNote(QString(), body);
    column->addWidget(m_note);

    m_swapButton = nullptr;  // made for the first cell that offers it
    m_entrySection = new TimeOffCellSection(
        *m_scope, m_key, m_cell, {.part = TimeOffSectionPart::Entry, .readOnly = m_neighbour, .topGap = 12}, body);
    column->addWidget(m_entrySection);

    (void)refreshBody(plan);
    return body;
}

// Holds at most one chip of each kind, made when first needed and later only given new data. Going
// from an empty cell to a shift and back makes two chips, not three; the one that does not fit is
// hidden.
void CellDetailsView::showChip(const AssignmentDto *entry, const ShiftTypeDto *type)
{
    // The body is found through the note, its direct child. m_body is no help during the first
    // filling, as rebuild() sets it only once buildBody() has returned.
    QWidget *body = m_note->parentWidget();
    const auto add = [this](QWidget *chip) {
        m_dutyRow->insertWidget(0, chip, 0, Qt::AlignVCenter);
        return chip;
    };
    QWidget *shown = nullptr;
    if (!entry) {
        if (!m_emptyChip)
            m_emptyChip = add(emptyCellChip(body));
        shown = m_emptyChip;
    } else if (entry->custom) {
        if (m_customChip)
            m_customChip->setData(customChipData(*entry));
        else
            m_customChip = static_cast<CustomTimeChip *>(add(new CustomTimeChip(customChipData(*entry), body)));
        shown = m_customChip;
    } else {
        if (m_shiftChip)
            m_shiftChip->setData(shiftChipData(*entry, type));
        else
            m_shiftChip = static_cast<ShiftChip *>(add(new ShiftChip(shiftChipData(*entry, type), body)));
        shown = m_shiftChip;
    }
    // A kind not needed so far is still null here. The casts give the list one element type.
    for (QWidget *chip : {m_emptyChip, static_cast<QWidget *>(m_customChip), static_cast<QWidget *>(m_shiftChip)}) {
        if (chip)
            chip->setVisible(chip == shown);
    }
}

namespace {

// Each part shown lays its parent out at once, measuring every wrapped text
// again; held, the parts change first and the body is laid out once after.
class LayoutHold {
public:
    explicit LayoutHold(std::initializer_list<QLayout *> layouts) : m_layouts(layouts)
    {
        for (QLayout *layout : m_layouts)
            layout->setEnabled(false);
    }
    ~LayoutHold()
    {
        // Enabling a layout does not by itself make it measure again. invalidate() drops the sizes
        // cached before the parts changed.
        for (QLayout *layout : m_layouts) {
            layout->setEnabled(true);
            layout->invalidate();
        }
    }
    // A copy would switch the layouts on again at its own end, while the first hold still needs
    // them off.
    LayoutHold(const LayoutHold &) = delete;
    LayoutHold &operator=(const LayoutHold &) = delete;

private:
    QList<QLayout *> m_layouts;
};

} // namespace

// Puts the data of m_cell into the standing widgets and returns true in each case, so rebuild()
// makes a new body only when a plan arrives after none or the plan is gone. The note, the slots
// and both time-off sections must exist before the call.
bool CellDetailsView::refreshBody(const MonthPlanDto &plan)
{
    const DesignTokens &t = DesignTokens::of(this);
    QWidget *body = m_note->parentWidget();
    // Lasts until the function returns, after the last part is set. The facts' layout is named
    // first, so it is live again before the body's, which contains it.
    const LayoutHold hold{m_facts->layout(), body->layout()};
    const AssignmentDto *entry = plan.assignmentFor(m_cell.userId, m_cell.date);
    const ShiftTypeDto *type = entry ? plan.shiftTypeById(entry->shiftTypeId) : nullptr;
    const std::optional<Session> session = m_scope->read(sessionProvider);
    const QDate today = programNow(*m_scope).date();
    const std::optional<CellSwapAction> swap = cellSwapAction(m_cell, plan, session, today);

    showChip(entry, type);
    // A hidden line keeps its text: shown again with the same one, it is not measured again.
    if (entry)
        setLabelText(m_duty, describeDuty(*entry, type));
    m_duty->setVisible(entry != nullptr);
    // The last item is the stretch added in buildBody(). Chips go in at index 0, so it moves from
    // index 2 with one chip to 3 with two, but stays last. On an empty cell it takes over the
    // stretch of the hidden duty line and keeps the chip at the left.
    m_dutyRow->setStretch(m_dutyRow->count() - 1, entry ? 0 : 1);

    const QStringList facts = entry ? assignmentFacts(*entry) : QStringList();
    QLayout *factColumn = m_facts->layout();
    // Labels are added but not taken away. After a cell with three facts, a cell with one fills
    // the first label and hides the other two, ready for the next cell. New ones start empty and
    // get their text in the loop below.
    for (int i = factColumn->count(); i < facts.size(); ++i)
        factColumn->addWidget(detailText(QString(), 12, t.textSecondary(), m_facts, QStringLiteral("cell-fact")));
    for (int i = 0; i < factColumn->count(); ++i) {
        auto *label = static_cast<QLabel *>(factColumn->itemAt(i)->widget());
        if (i < facts.size())
            setLabelText(label, facts.at(i));
        label->setVisible(i < facts.size());
    }
    m_facts->setVisible(!facts.isEmpty());

    // The sick note and the findings stay, hidden on a cell without, until a
    // cell shows other ones: a new part would be laid out and measured anew.
    const std::optional<qint64> report = plan.sickReportIdFor(m_cell.userId, m_cell.date);
    // These three values are all that tells one sick note from another. If the duty is removed
    // from a reported day, report and person stay the same but the last value turns false, and a
    // new note is made.
    std::optional<std::tuple<qint64, qint64, bool>> sick;
    if (report)
        sick.emplace(*report, m_cell.userId, isWorkEntry(entry, type));
    if (sick && sick != m_shownSick) {
        m_shownSick = sick;
        fillSlot(m_sickSlot, new SickCellNote(*m_scope, *report, m_cell.userId, std::get<2>(*sick)));
    }
    m_sickSlot->setVisible(sick.has_value());

    QList<Finding> findings = plan.validation().findingsForCell(m_cell.userId, m_cell.date);
    // Works on copies, so the plan keeps its person and date. Without the two, findings that
    // differ in nothing else count as equal below, and the cards can stay when the selection moves
    // on.
    for (Finding &finding : findings) {
        finding.userId.reset();
        finding.date.reset();
    }
    m_noFindings->setVisible(findings.isEmpty());
    if (!findings.isEmpty() && findings != m_shownFindings) {
        m_shownFindings = findings;
        fillSlot(m_findingsSlot, new FindingCardList(findings, QStringLiteral("Keine Auffälligkeiten.")));
    }
    m_findingsSlot->setVisible(!findings.isEmpty());

    m_markerSection->setCell(m_cell);
    // The swap notes take the plan and the cell when they are made, and nothing here compares them
    // with the ones before. They are therefore made anew at each refresh; null empties and hides
    // the slot.
    fillSlot(m_openSwapsSlot,
             plan.openSwapsFor(m_cell.userId, m_cell.date).isEmpty() ? nullptr : new OpenSwapsNote(*m_scope, plan, m_cell));
    fillSlot(m_appliedSwapsSlot, plan.appliedSwapsFor(m_cell.userId, m_cell.date).isEmpty()
                                     ? nullptr
                                     : new AppliedSwapsNote(*m_scope, plan, m_cell));

    // The first match wins: a neighbour day gets its own note with or without an entry, then comes
    // the empty cell. The user's rights matter only for a saved entry.
    if (m_neighbour)
        setLabelText(m_note, neighbourDayNote(m_cell.date));
    else if (!entry)
        setLabelText(m_note, QStringLiteral("Regeln warnen – nur Regeln mit „Sperre“ verhindern einen Eintrag."));
    else if (session && session->canAdministerStation())
        setLabelText(m_note, QStringLiteral("Eintrag ist gespeichert. Regeln warnen – Freigabe trotz Verstoß braucht eine Begründung."));
    else // releasing is the lead's
        setLabelText(m_note, QStringLiteral("Eintrag ist gespeichert. Regeln warnen – nur Regeln mit „Sperre“ verhindern einen Eintrag."));

    // The button is connected once and looks up this function at the click, so a refresh only has
    // to exchange the function. It is emptied first, or a cell without a swap to request would
    // keep the action of the cell before and still show the button.
    m_startSwap = {};
    if (!m_neighbour && swap && swap->kind == CellSwapKind::Request) {
        // Key, cell and action are captured by value: the request goes to the cell this refresh
        // was for. Scope and button are looked up again at the click, as either may be gone by
        // then.
        m_startSwap = [this, key = m_key, cell = m_cell, action = *swap] {
            if (m_scope && m_swapButton)
                startCellSwap(m_swapButton, *m_scope, key, cell, action);
        };
    }
    if (m_startSwap && !m_swapButton) {
        m_swapButton = new QPushButton(tintedIcon(Icon::SwapHoriz, DesignTokens::of(this).textPrimary()),
                                       QStringLiteral("Tausch anfragen"), body);
        m_swapButton->setObjectName(QStringLiteral("panel-swap"));
        // With the body as context the connection ends together with the body.
        connect(m_swapButton, &QPushButton::clicked, body, [this] {
            // Runs a copy: the swap may lead to a refresh that assigns m_startSwap, which would
            // destroy the function in the middle of its own call.
            if (const std::function<void()> start = m_startSwap)
                start();
        });
        auto *column = static_cast<QVBoxLayout *>(body->layout());
        // The button is made late, so its place is worked out from the note: directly below it and
        // above the entry section, where appending would put it under that section.
        column->insertWidget(column->indexOf(m_note) + 1, m_swapButton, 0, Qt::AlignLeft);
    }
    if (m_swapButton)
        m_swapButton->setVisible(bool(m_startSwap));
    m_entrySection->setCell(m_cell);
    return true;
}

CellHeader::CellHeader(const QString &name, const QDate &date, const std::optional<QString> &holiday, bool hasEntry,
                       std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cell-header"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The same words as the button that opened the editor.
    QString eyebrow = hasEntry ? QStringLiteral("Dienst ändern") : QStringLiteral("Dienst eintragen");
    // An unset and an empty holiday both leave out the separator. An existing entry on "Neujahr"
    // gives "Dienst ändern · Neujahr".
    if (holiday && !holiday->isEmpty())
        eyebrow += QStringLiteral(" · ") + *holiday;
    m_heading = new PanelHeading(eyebrow, cellTitle(name, date), std::move(onClose), this);
    column->addWidget(m_heading);
}

AfterReleaseNote::AfterReleaseNote(ProviderScope &scope, MonthPlanPtr plan, CellRef cell, PlanKey key, QWidget *parent)
    : QFrame(parent), m_scope(&scope), m_plan(std::move(plan)), m_cell(cell), m_key(key)
{
    const DesignTokens &t = DesignTokens::of(this);
    setObjectName(QStringLiteral("cell-after-release-note"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                            DesignTokens::kSpaceSM);
    row->setSpacing(DesignTokens::kSpaceSM);
    auto *dot = new QWidget(this);
    dot->setFixedSize(10, 10);
    setFillLook(dot, t.panels().afterReleaseDot, 5);
    row->addWidget(dot, 0, Qt::AlignTop);
    // The title goes into this column once and stays; rebuild() replaces only m_body below it.
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(kDetailLinesGap);
    m_lines->addWidget(detailText(QStringLiteral("Nach der Freigabe geändert"), 14, t.panels().afterReleaseTitle, this,
                                  QStringLiteral("after-release-title"), 600));
    row->addLayout(m_lines, 1);
    // The history key is made from the plan, so without one there is no history to watch, and
    // rebuild() shows the general sentence instead.
    if (m_plan) {
        watchProvider(this, scope, cellHistoryProvider(cellHistoryKeyOf(*m_plan, m_cell)),
                      [this](const AsyncValue<QList<PlanHistoryEntryDto>> &) { rebuild(); }, false);
    }
    // The session decides whether the button to the history is there.
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &) { rebuild(); }, false);
    rebuild();
}

void AfterReleaseNote::rebuild()
{
    if (!m_scope)
        return;
    retireBody(m_lines, m_body);
    const DesignTokens &t = DesignTokens::of(this);
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kDetailLinesGap);
    std::optional<PlanHistoryEntryDto> change;
    if (m_plan) {
        const AsyncValue<QList<PlanHistoryEntryDto>> history =
            m_scope->read(cellHistoryProvider(cellHistoryKeyOf(*m_plan, m_cell)));
        // A list that is being loaded again counts as none, even if it still holds the old value:
        // the general sentence stands until loading is done.
        if (history.hasValue() && !history.isLoading()) {
            for (const PlanHistoryEntryDto &entry : history.value()) {
                // The first marked entry in the list's own order is the one shown; later ones are
                // not looked at.
                if (entry.afterRelease) {
                    change = entry;
                    break;
                }
            }
        }
    }
    if (!change) {
        column->addWidget(detailText(QStringLiteral("Wer was geändert hat, sieht die Stationsleitung im Verlauf."), 13,
                                     t.textPrimary(), m_body, QStringLiteral("after-release-fallback")));
    } else {
        // A change is found only when there is a plan, so m_plan can be dereferenced here to turn
        // the two stored values into names.
        column->addWidget(detailText(QStringLiteral("vorher %1 → jetzt %2")
                                         .arg(HistoryValue::parse(change->oldValue).name(*m_plan),
                                              HistoryValue::parse(change->newValue).name(*m_plan)),
                                     13, t.textPrimary(), m_body, QStringLiteral("after-release-change")));
        // A change without a user is shown as made by "System".
        const QString author = change->user ? change->user->displayName : QStringLiteral("System");
        QLabel *who = detailText(author + QStringLiteral(" · ") + historyWhen(*change), 12, t.textSecondary(), m_body,
                                 QStringLiteral("after-release-author"));
        // Replaces the font set by detailText(), so the size is that of BodySmall and not the 12
        // passed above; the colour stays.
        who->setFont(DesignTokens::numeric(t.textStyle(TextRole::BodySmall)).font(who->font()));
        column->addWidget(who);
    }
    const std::optional<Session> session = m_scope->read(sessionProvider);
    if (session && session->canAdministerStation()) {
        auto *open = new QPushButton(QStringLiteral("Im Verlauf ansehen"), m_body);
        open->setObjectName(QStringLiteral("cell-after-release-history"));
        setThemeVariant(open, ThemeVariant::TextButton);
        open->setIcon(tintedIcon(Icon::ChevronRight, t.primaryButton()));
        // A button puts its icon on the leading side. Right-to-left makes that the right one, so
        // the arrow follows the text.
        open->setLayoutDirection(Qt::RightToLeft);
        // The click may come after the scope is gone. The guarded pointer is then null and the
        // click does nothing.
        QPointer<ProviderScope> scope = m_scope;
        const PlanKey key = m_key;
        const CellRef cell = m_cell;
        connect(open, &QPushButton::clicked, this, [this, scope, key, cell] {
            if (scope)
                openCellHistory(window(), *scope, key, cell);
        });
        column->addWidget(open, 0, Qt::AlignLeft);
    }
    m_lines->addWidget(m_body);
}

void AfterReleaseNote::paintEvent(QPaintEvent *)
{
    const PanelColors &c = DesignTokens::of(this).panels();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(c.afterReleaseBorder, 1));
    painter.setBrush(c.afterReleaseFill);
    // A pen of width 1 lies half on each side of the path. Moved in by 0.5, a 100 wide note has
    // its path from 0.5 to 99.5 and its border from 0 to 100, so no edge is cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}
