#include "features/plan/widgets/plan_detail_panel.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/shift_type_models.h"
#include "core/models/validation_models.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/panel_titles.h"
#include "features/plan/cell_texts.h"
#include "features/plan/widgets/neighbour_days.h"
#include "features/plan/widgets/staffing_rules.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kPadding = 16;

QLabel *plainLine(const QString &text, QWidget *parent, const QString &key = {})
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!key.isEmpty())
        label->setObjectName(key);
    return label;
}

QLabel *placeholderLine(QWidget *parent)
{
    QLabel *line = plainLine(QStringLiteral("Weitere Angaben folgen in Kürze."), parent, QStringLiteral("panel-placeholder"));
    line->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::of().textSecondary().name()));
    return line;
}

const PlanEmployeeDto *employeeOf(const MonthPlanDto &plan, qint64 userId)
{
    for (const PlanEmployeeDto &employee : plan.employees()) {
        if (employee.userId == userId)
            return &employee;
    }
    return nullptr;
}

// One line for what the cell holds.
QString entryLine(const MonthPlanDto &plan, const CellRef &cell)
{
    const AssignmentDto *entry = plan.assignmentFor(cell.userId, cell.date);
    if (!entry)
        return QStringLiteral("Kein Eintrag");
    if (const ShiftTypeDto *type = plan.shiftTypeById(entry->shiftTypeId))
        return QStringLiteral("%1 · %2").arg(type->code, type->name);
    return CustomTime::entryName(entry->startTime, entry->endTime);
}

} // namespace

PlanDetailPanel::PlanDetailPanel(ProviderScope &scope, PlanKey key, std::function<void()> onClose,
                                 EditActionFor editActionFor, OpenMonth openMonth, QWidget *parent)
    : QFrame(parent),
      m_scope(&scope),
      m_key(key),
      m_onClose(std::move(onClose)),
      m_editActionFor(std::move(editActionFor)),
      m_openMonth(std::move(openMonth))
{
    setObjectName(QStringLiteral("plan-detail-panel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget(scroll);
    inner->setAutoFillBackground(false);
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(kPadding, kPadding - 4, kPadding, kPadding);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    rebuild();
}

void PlanDetailPanel::setTarget(std::optional<DetailTarget> target)
{
    if (target == m_target)
        return;
    m_target = std::move(target);
    rebuild();
}

void PlanDetailPanel::setPlan(MonthPlanPtr plan)
{
    if (plan == m_plan)
        return;
    m_plan = std::move(plan);
    rebuild();
}

void PlanDetailPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DesignTokens::of().cardDecoration().paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void PlanDetailPanel::rebuild()
{
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->deleteLater();
        m_content = nullptr;
    }
    QWidget *parent = m_column->parentWidget();
    if (!m_plan || !m_target) {
        auto *hint = new QWidget(parent);
        hint->setObjectName(QStringLiteral("panel-hint"));
        auto *column = new QVBoxLayout(hint);
        column->setContentsMargins(0, 4, 0, 0);
        column->addWidget(new DetailSectionTitle(QStringLiteral("Details"), hint));
        column->addWidget(plainLine(QStringLiteral("Wähle eine Zelle, einen Tag oder eine Person, um hier mehr zu sehen."),
                                    hint));
        m_content = hint;
    } else if (const auto *cell = std::get_if<CellTarget>(&*m_target)) {
        m_content = buildCell(cell->cell);
    } else if (const auto *day = std::get_if<DayTarget>(&*m_target)) {
        m_content = buildDay(day->date);
    } else if (const auto *row = std::get_if<RowTarget>(&*m_target)) {
        m_content = buildRow(row->userId);
    } else if (const auto *missing = std::get_if<NoPlanTarget>(&*m_target)) {
        const QDate date = missing->date;
        const OpenMonth openMonth = m_openMonth;
        m_content = new NeighbourNoPlanView(
            date,
            [openMonth, date] {
                if (openMonth)
                    openMonth(date, std::nullopt);
            },
            m_onClose, parent);
    }
    m_column->insertWidget(0, m_content);
    if (m_column->count() == 1)
        m_column->addStretch(1);
    updateGeometry();
}

QWidget *PlanDetailPanel::buildCell(const CellRef &cell)
{
    auto *box = new QWidget(m_column->parentWidget());
    box->setObjectName(QStringLiteral("panel-cell"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const PlanEmployeeDto *person = employeeOf(*m_plan, cell.userId);
    const QString name = person ? person->displayName : QString();
    column->addWidget(new PanelHeading(formatDateWithWeekday(cell.date), cellTitle(name, cell.date), m_onClose, box));
    column->addWidget(plainLine(entryLine(*m_plan, cell), box, QStringLiteral("panel-entry")));
    if (const std::function<void()> edit = m_editActionFor ? m_editActionFor(cell) : std::function<void()>()) {
        auto *button = new QPushButton(QStringLiteral("Bearbeiten"), box);
        button->setObjectName(QStringLiteral("panel-edit"));
        connect(button, &QPushButton::clicked, box, edit);
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    column->addWidget(new DetailSectionTitle(QStringLiteral("Hinweise"), box));
    column->addWidget(new FindingCardList(m_plan->validation().findingsForCell(cell.userId, cell.date),
                                          QStringLiteral("Keine Auffälligkeiten."), box));
    return box;
}

QWidget *PlanDetailPanel::buildDay(const QDate &date)
{
    auto *box = new QWidget(m_column->parentWidget());
    box->setObjectName(QStringLiteral("panel-day"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PanelHeading(QStringLiteral("Tag"), formatDateWithWeekday(date), m_onClose, box));
    if (const DaySummaryDto *summary = m_plan->validation().daySummaryFor(date); summary && !summary->staffing.isEmpty()) {
        column->addWidget(new DetailSectionTitle(QStringLiteral("Besetzung"), box));
        for (const StaffingStatusDto &status : summary->staffing)
            column->addWidget(plainLine(describeStaffing(status), box));
    }
    column->addWidget(new DetailSectionTitle(QStringLiteral("Hinweise"), box));
    column->addWidget(new FindingCardList(m_plan->validation().dayFindings(date), QStringLiteral("Keine Auffälligkeiten."), box));
    column->addWidget(placeholderLine(box));
    return box;
}

QWidget *PlanDetailPanel::buildRow(qint64 userId)
{
    auto *box = new QWidget(m_column->parentWidget());
    box->setObjectName(QStringLiteral("panel-row"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const PlanEmployeeDto *person = employeeOf(*m_plan, userId);
    column->addWidget(new PanelHeading(person ? employeeQualificationLine(*person) : QString(),
                                       person ? person->displayName : QStringLiteral("Person"), m_onClose, box));
    column->addWidget(new DetailSectionTitle(QStringLiteral("Hinweise"), box));
    column->addWidget(new FindingCardList(m_plan->validation().rowFindings(userId), QStringLiteral("Keine Auffälligkeiten."), box));
    column->addWidget(placeholderLine(box));
    return box;
}
