/*
 * Shows what the held month plan says about one employee's day and offers a way to close the card,
 * unfold the findings or open a neighbour month. The cell, the station and the expanded flag are
 * the state; rebuild reads the plan anew and replaces the whole content from them. The
 * constructor, setCell, the plan watch and the Details button all end in rebuild, so no part of
 * the content is updated on its own. A change of month has to renew the watch as well, because
 * plans are held per station and month.
 */
#include "features/plan/widgets/narrow_cell_card.h"

#include "core/format/formatters.h"
#include "core/models/plan_models.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/severity_marks.h"
#include "core/widgets/shift_chips.h"
#include "features/plan/cell_texts.h"
#include "features/plan/held_plan.h"
#include "features/plan/widgets/cell_details.h"
#include "features/plan/widgets/editor_frame.h"
#include "features/plan/widgets/neighbour_days.h"
#include "features/roster/roster_texts.h"
#include "features/sick/widgets/sick_cell_note.h"
#include "features/swaps/cell_swap_entries.h"
#include "features/time_off/time_off_cell_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {


// Leaves out what is missing: a message M with a source S gives "M – Quelle: S.", a source alone
// gives "Quelle: S.", and neither gives an empty text, for which findingBlock adds no label.
QString findingText(const Finding &finding)
{
    QStringList parts;
    if (!finding.message.isEmpty())
        parts << finding.message;
    if (finding.source && !finding.source->isEmpty())
        parts << QStringLiteral("Quelle: ") + *finding.source + QStringLiteral(".");
    return parts.join(QStringLiteral(" – "));
}

// The entry's code and times: "F · 06:00–14:00 (30 min Pause)".
QString dutyLine(const AssignmentDto &entry)
{
    QString line = entry.label();
    if (entry.startTime && entry.endTime)
        line += QStringLiteral(" · ") + entry.startTime->toString() + QStringLiteral("–") + entry.endTime->toString();
    if (entry.breakMinutes > 0)
        line += QStringLiteral(" (") + QString::number(entry.breakMinutes) + QStringLiteral(" min Pause)");
    return line;
}

// The duty's chip: its own times, an unknown type in grey, or the type's chip.
QWidget *entryChip(const AssignmentDto &entry, const ShiftTypeDto *type, QWidget *parent)
{
    // Custom times are handled before the type is looked at, so a custom entry gets its own chip
    // even when no shift type is found for it.
    if (entry.custom) {
        CustomTimeChipData data;
        data.start = entry.startTime;
        data.end = entry.endTime;
        data.night = entry.effectiveCategory() == ShiftCategory::Night;
        data.additional = entry.additional;
        data.layout = CustomTimeLayout::Inline;
        return new CustomTimeChip(data, parent);
    }
    if (!type)
        return ShiftChip::hex(entry.label(), QStringLiteral("#7C8FA3"), ShiftChipSize::Regular, {}, parent);
    return ShiftChip::forType(*type, {.code = entry.label(), .additional = entry.additional, .bold = true}, parent);
}

// One finding: its title (with the severity when there are several) and, unless collapsed, its text.
QWidget *findingBlock(const Finding &finding, qsizetype index, bool many, bool expanded, const QFont &bold,
                      QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("card-finding-") + QString::number(index));
    auto *blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(DesignTokens::kSpaceXxs);
    auto *titleRow = new QHBoxLayout;
    if (many)
        titleRow->addWidget(severityPill(finding.severity, finding.ruleId, block));
    auto *findingTitle = textLabel(finding.title,
                                   TextStyle{}, block, {.objectName = QStringLiteral("card-finding-title")});
    findingTitle->setFont(bold);
    // In the collapsed list each title takes a single line. The ignored size policy and the
    // minimum width of 1 let a long title be narrower than its text instead of widening the card.
    if (many && !expanded) {
        findingTitle->setWordWrap(false);
        findingTitle->setMinimumWidth(1);
        findingTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    titleRow->addWidget(findingTitle, 1);
    blockColumn->addLayout(titleRow);
    const QString text = findingText(finding);
    // A single finding shows its text whatever the expanded flag says, because the card has no
    // Details button in that case.
    if ((!many || expanded) && !text.isEmpty())
        blockColumn->addWidget(textLabel(text,
                                         TextStyle{}, block, {.objectName = QStringLiteral("card-finding-text")}));
    return block;
}

} // namespace

NarrowCellCard::NarrowCellCard(ProviderScope &scope, CellRef cell, qint64 stationId, std::function<void()> onOpenMonth,
                               std::function<void()> onClose, QWidget *parent)
    : QFrame(parent), m_scope(scope), m_cell(cell), m_stationId(stationId), m_onOpenMonth(std::move(onOpenMonth)),
      m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("cell-card"));
    setAccessibleDescription(QStringLiteral("Prüfergebnis der gewählten Zelle"));
    // The column has to exist before rebuild, which adds the content to it. It stays for the life
    // of the card while the content below it is exchanged.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    watchPlan();
    rebuild();
}

void NarrowCellCard::setCell(CellRef cell, std::function<void()> onOpenMonth)
{
    // Both comparisons need the old cell, so they come before m_cell is overwritten. Moving from
    // 30 April to 1 May sets both flags; moving from 1 to 2 May sets only the first and keeps the
    // current watch.
    const bool other = !(cell == m_cell);
    const bool otherMonth = YearMonth(cell.date.year(), cell.date.month()) !=
                            YearMonth(m_cell.date.year(), m_cell.date.month());
    m_cell = cell;
    m_onOpenMonth = std::move(onOpenMonth);
    if (other)
        m_expanded = false;
    if (otherMonth)
        watchPlan();
    // Runs for an unchanged cell too, since the callback may have been added or removed, and that
    // decides whether the card shows a neighbour day. The findings stay expanded in that case.
    rebuild();
}

void NarrowCellCard::watchPlan()
{
    // The watch is tied to this helper object, so deleting it drops the watch on the previous
    // month; on the first call the pointer is null and the delete does nothing. rebuild does not
    // call this method, so a plan change does not delete the watch it was reported through.
    delete m_watch;
    m_watch = new QObject(this);
    const PlanKey key(m_stationId, YearMonth(m_cell.date.year(), m_cell.date.month()));
    watchProvider(m_watch, m_scope, heldPlanProvider(key), [this](const MonthPlanPtr &) { rebuild(); }, false);
}

namespace {

// The corners of the red frame: the narrow card's own, rounder than the theme's cards.
constexpr qreal kViolationFrameRadius = 8;

// The red frame of a card whose cell breaks a rule; no box otherwise.
void showViolationBorder(QWidget *card, bool violation)
{
    // Both branches are needed because one card serves many cells: without the clearing, the red
    // frame would remain after a switch to a cell that breaks no rule.
    if (violation)
        setBoxLook(card, {.color = Qt::transparent,
                          .borderColor = DesignTokens::of(card).panels().violationBorder,
                          .radius = kViolationFrameRadius});
    else
        clearBoxLook(card);
}

} // namespace

void NarrowCellCard::rebuild()
{
    // The click on Details reaches this method from a button inside the old content, so the
    // content is handed to retireContent and not deleted on the spot. On the first call there is
    // none and the pointer is null.
    retireContent(m_content);
    m_content = new QWidget(this);
    m_column->addWidget(m_content);
    auto *outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(0, 0, 0, 0);
    const PlanKey key(m_stationId, YearMonth(m_cell.date.year(), m_cell.date.month()));
    const MonthPlanPtr plan = m_scope.read(heldPlanProvider(key));
    // Without a held plan the card stays empty and loses its frame. The watch calls rebuild again
    // when the plan changes.
    if (!plan) {
        showViolationBorder(this, false);
        m_content->show();
        return;
    }
    const DesignTokens &t = DesignTokens::of(this);
    // The lookups may return null: the employee may be missing from the plan, the day may have no
    // entry, and the entry's shift type may be unknown. The results belong to the plan, so use
    // them only while the local plan pointer holds it.
    const PlanEmployeeDto *person = plan->employeeById(m_cell.userId);
    const AssignmentDto *entry = plan->assignmentFor(m_cell.userId, m_cell.date);
    const ShiftTypeDto *type = entry ? plan->shiftTypeById(entry->shiftTypeId) : nullptr;
    const QList<Finding> findings =
        sortedBySeverity(plan->validation().findingsForCell(m_cell.userId, m_cell.date));
    // Two or more findings change the layout: each block gets its own severity pill, the texts
    // fold away and a Details button appears. With exactly one, the pill sits in the header and
    // the text is always visible.
    const bool many = findings.size() >= 2;
    // The callback doubles as the marker for a day of a neighbour month; there is no separate
    // flag.
    const bool neighbour = bool(m_onOpenMonth);
    const bool violation = std::any_of(findings.begin(), findings.end(),
                                       [](const Finding &f) { return f.severity == Severity::Violation; });
    setProperty("alert", violation);
    showViolationBorder(this, violation);

    // Created without a parent and passed to the scroll area at the end. The return for a missing
    // plan lies before this line, so no body is left without an owner.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);

    auto *header = new QHBoxLayout;
    header->setSpacing(DesignTokens::kSpaceS);
    if (entry) {
        QWidget *chip = entryChip(*entry, type, body);
        chip->setObjectName(QStringLiteral("card-chip"));
        header->addWidget(chip, 0, Qt::AlignVCenter);
    }
    auto *title = textLabel(cellTitle(person ? person->displayName : QStringLiteral("Mitarbeiter"), m_cell.date),
                            TextStyle{}, body, {.objectName = QStringLiteral("card-title")});
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    header->addWidget(title, 1);
    if (findings.size() == 1)
        header->addWidget(severityPill(findings.first().severity, findings.first().ruleId, body));
    auto *close = new QToolButton(body);
    close->setObjectName(QStringLiteral("card-close"));
    close->setIcon(tintedIcon(Icon::Close, t.textSecondary()));
    close->setToolTip(QStringLiteral("Schließen"));
    close->setAccessibleName(QStringLiteral("Schließen"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    // The duty line appears only when there are no findings; otherwise the finding blocks take its
    // place and the chip alone shows the entry.
    if (entry && findings.isEmpty())
        column->addWidget(textLabel(dutyLine(*entry), TextStyle{}, body, {.objectName = QStringLiteral("card-duty")}));
    // The flag is true only for an entry with a known shift type that is neither custom nor an
    // absence or free type. A sick report on an empty day, or on one with an unknown type, passes
    // false.
    if (const std::optional<qint64> report = plan->sickReportIdFor(m_cell.userId, m_cell.date))
        column->addWidget(new SickCellNote(m_scope, *report, m_cell.userId, entry && !entry->custom && type &&
                                                                         type->category != ShiftCategory::Absence &&
                                                                         type->category != ShiftCategory::Free,
                                           body));
    if (entry && entry->changedAfterRelease)
        column->addWidget(new AfterReleaseNote(m_scope, plan, m_cell, key, body));

    for (qsizetype i = 0; i < findings.size(); ++i)
        column->addWidget(findingBlock(findings.at(i), i, many, m_expanded, bold, body));

    column->addWidget(new TimeOffCellSection(
        m_scope, PlanKey(m_stationId, YearMonth(m_cell.date.year(), m_cell.date.month())), m_cell,
        {.part = TimeOffSectionPart::Marker, .readOnly = true, .compact = true, .topGap = 8}, body));
    column->addWidget(new OpenSwapsNote(m_scope, *plan, m_cell, body));
    column->addWidget(new AppliedSwapsNote(m_scope, *plan, m_cell, body));

    // A neighbour day gets its own note even without findings. The confirmation needs an entry and
    // no findings, so an empty cell of the own month shows neither note.
    if (neighbour) {
        auto *note = textLabel(neighbourDayNote(m_cell.date),
                               TextStyle{}, body, {.objectName = QStringLiteral("card-note")});
        setTextColor(note, t.textSecondary());
        column->addWidget(note);
    } else if (entry && findings.isEmpty()) {
        auto *note = textLabel(QStringLiteral("Gespeichert – keine Auffälligkeiten."),
                               TextStyle{}, body, {.objectName = QStringLiteral("card-note")});
        setTextColor(note, t.panels().successIcon);
        column->addWidget(note);
    }

    // The same two conditions decide the buttons in cardActions, so the row is not added when it
    // would hold no button.
    if (neighbour || many)
        column->addLayout(cardActions(many, body));
    column->addStretch(1);
    outer->addWidget(verticalScrollArea(body, m_content));
    // A child created after its parent became visible starts hidden, so each rebuild has to show
    // the new content.
    m_content->show();
}

// "Details" or "Weniger" for several findings; a neighbour month's day opens its month.
QLayout *NarrowCellCard::cardActions(bool many, QWidget *body)
{
    const DesignTokens &t = DesignTokens::of(this);
    auto *actions = new QHBoxLayout;
    if (many) {
        auto *details = new QPushButton(m_expanded ? QStringLiteral("Weniger") : QStringLiteral("Details"), body);
        details->setObjectName(QStringLiteral("card-details"));
        setThemeVariant(details, ThemeVariant::TextButton);
        details->setIcon(tintedIcon(m_expanded ? Icon::ChevronLeft : Icon::ChevronRight, t.primaryButton()));
        connect(details, &QPushButton::clicked, this, [this] {
            // The flag changes before the rebuild, which reads it for the texts and for the label
            // and icon of the new button. The button that was clicked belongs to the content being
            // replaced, so do not use it after this call.
            m_expanded = !m_expanded;
            rebuild();
        });
        actions->addWidget(details);
    }
    actions->addStretch(1);
    if (m_onOpenMonth) {
        auto *open = new OpenMonthButton(m_cell.date, m_onOpenMonth, true, body);
        open->setObjectName(QStringLiteral("card-open-month"));
        actions->addWidget(open);
    }
    return actions;
}
