#include "features/plan/widgets/cell_details.h"

#include "core/models/custom_time.h"
#include "core/models/plan_models.h"
#include "core/models/shift_type_models.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/divider.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/icons.h"
#include "core/widgets/panel_titles.h"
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
constexpr qreal kChipMinWidth = 28;

// The placeholder chip of an empty cell: a grey rounded box with a "·".
class EmptyChip final : public QLabel {
public:
    explicit EmptyChip(QWidget *parent) : QLabel(QStringLiteral("·"), parent)
    {
        setObjectName(QStringLiteral("cell-empty-chip"));
        setAlignment(Qt::AlignCenter);
        setMinimumSize(int(kChipMinWidth), 26);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, DesignTokens::of(this).textSecondary());
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::of(this).divider());
        painter.drawRoundedRect(QRectF(rect()), DesignTokens::kRadiusSmall, DesignTokens::kRadiusSmall);
        painter.end();
        QLabel::paintEvent(event);
    }
};

QWidget *dutyChip(const MonthPlanDto &plan, const AssignmentDto *entry, QWidget *parent)
{
    if (!entry)
        return new EmptyChip(parent);
    if (entry->custom) {
        CustomTimeChipData data;
        data.start = entry->startTime;
        data.end = entry->endTime;
        data.night = entry->effectiveCategory() == ShiftCategory::Night;
        data.additional = entry->additional;
        data.layout = CustomTimeLayout::Inline;
        data.fontSize = 13;
        return new CustomTimeChip(data, parent);
    }
    const ShiftTypeDto *type = plan.shiftTypeById(entry->shiftTypeId);
    if (!type) {
        return ShiftChip::hex(entry->label(), colorToHex(DesignTokens::of().panels().unknownTypeChip),
                              ShiftChipSize::Large, {.free = false, .minWidth = kChipMinWidth}, parent);
    }
    return ShiftChip::forType(*type,
                              {.code = entry->label(), .additional = entry->additional, .minWidth = kChipMinWidth,
                               .size = ShiftChipSize::Large},
                              parent);
}

} // namespace

QLabel *detailText(const QString &text, qreal pixelSize, const QColor &color, QWidget *parent, const QString &key,
                   int weight)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!key.isEmpty())
        label->setObjectName(key);
    label->setFont(DesignTokens::of().textStyle(TextRole::BodyMedium).withPixelSize(pixelSize).withWeight(weight).font(
        label->font()));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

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
    retireBody(m_column, m_body);
    const MonthPlanPtr plan = m_scope->read(heldPlanProvider(m_key));
    m_body = plan ? buildBody(*plan) : new LoadingView(QString(), SkeletonVariant::Cards, 1, this);
    m_column->addWidget(m_body);
}

bool isWorkEntry(const AssignmentDto *assignment, const ShiftTypeDto *type)
{
    if (!assignment)
        return false;
    std::optional<ShiftCategory> category = assignment->effectiveCategory();
    if (!category && type)
        category = type->category;
    return category == ShiftCategory::Day || category == ShiftCategory::Night || category == ShiftCategory::Training;
}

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
        facts.append(QStringLiteral("Ohne Dienstart · ")
                     + (assignment.breakMinutes == 0 ? QStringLiteral("keine Pause")
                                                     : QStringLiteral("Pause %1 min").arg(assignment.breakMinutes)));
    }
    return facts;
}

PanelNote::PanelNote(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    setObjectName(QStringLiteral("panel-note"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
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
    painter.end();
    QLabel::paintEvent(event);
}

CellDetailsView::CellDetailsView(ProviderScope &scope, CellRef cell, qint64 stationId, bool neighbour, QWidget *parent)
    : HeldPlanView(scope, PlanKey(stationId, YearMonth(cell.date.year(), cell.date.month())), parent),
      m_cell(cell),
      m_neighbour(neighbour)
{
    setObjectName(QStringLiteral("cell-details"));
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &) { rebuild(); }, false);
    watchProvider(this, scope, clockProvider, [this](const ProgramClock &) { rebuild(); }, false);
    rebuild();
}

void CellDetailsView::setCell(CellRef cell)
{
    if (cell == m_cell)
        return;
    m_cell = cell;
    rebuild();
}

QWidget *CellDetailsView::buildBody(const MonthPlanDto &plan)
{
    const DesignTokens &t = DesignTokens::of(this);
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);

    const AssignmentDto *entry = plan.assignmentFor(m_cell.userId, m_cell.date);
    const ShiftTypeDto *type = entry ? plan.shiftTypeById(entry->shiftTypeId) : nullptr;
    const std::optional<Session> session = m_scope->read(sessionProvider);
    const QDate today = programNow(*m_scope).date();
    const std::optional<CellSwapAction> swap = cellSwapAction(m_cell, plan, session, today);

    auto *duty = new QHBoxLayout;
    duty->setSpacing(DesignTokens::kSpaceM);
    duty->addWidget(dutyChip(plan, entry, body), 0, Qt::AlignVCenter);
    if (entry)
        duty->addWidget(detailText(describeDuty(*entry, type), 13, t.textPrimary(), body, QStringLiteral("cell-duty")), 1);
    else
        duty->addStretch(1);
    column->addLayout(duty);

    if (entry) {
        auto *facts = new QVBoxLayout;
        facts->setSpacing(DesignTokens::kSpaceXs);
        for (const QString &fact : assignmentFacts(*entry))
            facts->addWidget(detailText(fact, 12, t.textSecondary(), body, QStringLiteral("cell-fact")));
        column->addLayout(facts);
    }
    if (const std::optional<qint64> report = plan.sickReportIdFor(m_cell.userId, m_cell.date))
        column->addWidget(new SickCellNote(*m_scope, *report, m_cell.userId, isWorkEntry(entry, type), body));

    if (const QList<Finding> findings = plan.validation().findingsForCell(m_cell.userId, m_cell.date); findings.isEmpty())
        column->addWidget(detailText(QStringLiteral("Keine Auffälligkeiten für diesen Tag."), 13, t.panels().cellOkText,
                                     body, QStringLiteral("cell-findings-empty")));
    else
        column->addWidget(new FindingCardList(findings, QStringLiteral("Keine Auffälligkeiten."), body));

    column->addWidget(new TimeOffCellSection(*m_scope, m_key, m_cell,
                                             {.part = TimeOffSectionPart::Marker, .readOnly = m_neighbour, .topGap = 12},
                                             body));
    if (!plan.openSwapsFor(m_cell.userId, m_cell.date).isEmpty())
        column->addWidget(new OpenSwapsNote(*m_scope, plan, m_cell, body));
    if (!plan.appliedSwapsFor(m_cell.userId, m_cell.date).isEmpty())
        column->addWidget(new AppliedSwapsNote(*m_scope, plan, m_cell, body));

    QString note;
    if (m_neighbour)
        note = neighbourDayNote(m_cell.date);
    else if (!entry)
        note = QStringLiteral("Regeln warnen – nur Regeln mit „Sperre“ verhindern einen Eintrag.");
    else
        note = QStringLiteral("Eintrag ist gespeichert. Regeln warnen – Freigabe trotz Verstoß braucht eine Begründung.");
    column->addWidget(new PanelNote(note, body));

    if (!m_neighbour && swap && swap->kind == CellSwapKind::Request) {
        auto *button = new QPushButton(tintedIcon(Icon::SwapHoriz, t.textPrimary()), QStringLiteral("Tausch anfragen"), body);
        button->setObjectName(QStringLiteral("panel-swap"));
        QPointer<ProviderScope> scope = m_scope;
        const PlanKey key = m_key;
        const CellRef cell = m_cell;
        const CellSwapAction action = *swap;
        connect(button, &QPushButton::clicked, body, [button, scope, key, cell, action] {
            if (scope)
                startCellSwap(button, *scope, key, cell, action);
        });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    column->addWidget(new TimeOffCellSection(*m_scope, m_key, m_cell,
                                             {.part = TimeOffSectionPart::Entry, .readOnly = m_neighbour, .topGap = 12},
                                             body));
    return body;
}

CellHeader::CellHeader(const QString &name, const QDate &date, const std::optional<QString> &holiday,
                       std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cell-header"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QString eyebrow = QStringLiteral("Dienst ändern");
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
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(t.panels().afterReleaseDot.name()));
    row->addWidget(dot, 0, Qt::AlignTop);
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(kDetailLinesGap);
    m_lines->addWidget(detailText(QStringLiteral("Nach der Freigabe geändert"), 14, t.panels().afterReleaseTitle, this,
                                  QStringLiteral("after-release-title"), 600));
    row->addLayout(m_lines, 1);
    if (m_plan) {
        watchProvider(this, scope, cellHistoryProvider(cellHistoryKeyOf(*m_plan, m_cell)),
                      [this](const AsyncValue<QList<PlanHistoryEntryDto>> &) { rebuild(); }, false);
    }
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
        if (history.hasValue() && !history.isLoading()) {
            for (const PlanHistoryEntryDto &entry : history.value()) {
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
        column->addWidget(detailText(QStringLiteral("vorher %1 → jetzt %2")
                                         .arg(HistoryValue::parse(change->oldValue).name(*m_plan),
                                              HistoryValue::parse(change->newValue).name(*m_plan)),
                                     13, t.textPrimary(), m_body, QStringLiteral("after-release-change")));
        const QString author = change->user ? change->user->displayName : QStringLiteral("System");
        QLabel *who = detailText(author + QStringLiteral(" · ") + historyWhen(*change), 12, t.textSecondary(), m_body,
                                 QStringLiteral("after-release-author"));
        who->setFont(DesignTokens::numeric(t.textStyle(TextRole::BodySmall)).font(who->font()));
        column->addWidget(who);
    }
    const std::optional<Session> session = m_scope->read(sessionProvider);
    if (session && session->canAdministerStation()) {
        auto *open = new QPushButton(QStringLiteral("Im Verlauf ansehen"), m_body);
        open->setObjectName(QStringLiteral("cell-after-release-history"));
        setThemeVariant(open, ThemeVariant::TextButton);
        open->setIcon(tintedIcon(Icon::ChevronRight, t.primaryButton()));
        open->setLayoutDirection(Qt::RightToLeft);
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
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}
