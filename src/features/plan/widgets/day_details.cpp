/*
 * Builds the detail views of a roster plan: one day with its sick people, staffing, pool duties
 * and findings, and one employee's month with sums and findings. In both views buildBody() turns a
 * plan into a new widget tree, so nothing in that tree may hold state that has to survive a
 * rebuild. The day's staffing is judged once by daySeverity(), and that one severity colours the
 * table and its gap rows. Each open gap can get a DayGapActions, which watches the plan and the
 * clock itself and keeps its busy state across its own rebuilds. Clicks that open another sheet or
 * editor look for their origin through followUpOrigin().
 */
#include "features/plan/widgets/day_details.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/plan_models.h"
#include "core/models/pool_models.h"
#include "core/models/shift_type_models.h"
#include "core/models/validation_models.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/content_button.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/pill.h"
#include "core/widgets/sick_marks.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/held_plan.h"
#include "features/plan/plan_providers.h"
#include "features/plan/widgets/cell_details.h"
#include "features/plan/widgets/gap_market.h"
#include "features/plan/widgets/neighbour_days.h"
#include "features/plan/widgets/pool_duty_editor.h"
#include "features/plan/widgets/weeks_sheet.h"
#include "features/roster/roster_layout.h"
#include "features/roster/roster_marks.h"
#include "features/roster/roster_texts.h"
#include "features/roster/staffing_rules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Widths from 300 up keep window and count on one line; 299 already stacks them. heightForWidth()
// and resizeEvent() must use the same limit, or the predicted height would belong to the other
// arrangement.
constexpr int kGapRowOneLineWidth = 300;
const QString kNoFindings = QStringLiteral("Keine Auffälligkeiten.");

// The count of a requirement with its qualification.
QString statusCountText(const StaffingStatusDto &status)
{
    // Without a qualification the bare count is the whole text. A window requirement gets the
    // label right after the count, and the others get a second figure, so a qualifiedActual of 1
    // adds " · 1 " and the label.
    QString text = staffingCount(status);
    if (!status.qualification)
        return text;
    if (isWindowRequirement(status))
        return text + QLatin1Char(' ') + ruleQualificationLabel(status);
    return text + QStringLiteral(" · %1 %2").arg(status.qualifiedActual).arg(ruleQualificationLabel(status));
}

// The pixmap is rendered once, for the pixel ratio the label has at creation. It does not follow a
// later change of colour or screen by itself.
QLabel *iconOnly(Icon icon, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(iconPixmap(icon, color, size, label->devicePixelRatioF()));
    return label;
}

// The key becomes the object name, by which the button can be found.
QPushButton *textButton(const QString &text, Icon icon, const QColor &iconColor, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(tintedIcon(icon, iconColor), text, parent);
    button->setObjectName(key);
    setThemeVariant(button, ThemeVariant::TextButton);
    return button;
}

// One requirement in the day's table.
QWidget *staffingBlock(const StaffingStatusDto &status, int index, Severity severity, QWidget *parent)
{
    // The severity passed in is that of the whole day, not of this requirement. The index is the
    // position in the day's list and makes the object names of the block and its gap rows distinct
    // within the table.
    const DesignTokens &t = DesignTokens::of();
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("day-staffing-%1").arg(index));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                               DesignTokens::kSpaceSM);
    column->setSpacing(DesignTokens::kSpaceXsS);
    auto *row = new QHBoxLayout;
    row->setSpacing(DesignTokens::kSpaceS);
    // The stretch of 1 gives the spare width to the label, which may wrap, while the count and the
    // difference keep to one line.
    row->addWidget(detailText(status.label, 13, t.textPrimary(), block, QStringLiteral("day-staffing-label")), 1);
    QLabel *count = detailText(statusCountText(status), 13, t.textSecondary(), block, QStringLiteral("day-staffing-count"));
    count->setWordWrap(false);
    row->addWidget(count);
    if (status.ok) {
        QLabel *check = iconOnly(Icon::Check, t.panels().staffingOkCheck, 18, block);
        check->setObjectName(QStringLiteral("day-staffing-ok"));
        row->addWidget(check);
    } else {
        // The fallback to an empty string is never used here: staffingDifferenceText() returns
        // nothing just for a status that is ok, and that case went to the other branch.
        QLabel *difference = detailText(staffingDifferenceText(status).value_or(QString()), 13,
                                        t.severityText(severity), block, QStringLiteral("day-staffing-difference"), 600);
        difference->setWordWrap(false);
        row->addWidget(difference);
    }
    column->addLayout(row);
    // One bound is enough to list the gaps, but the window line needs both, since it dereferences
    // both. With a start and no end the gap rows appear without that line above them.
    if (status.windowStart || status.windowEnd) {
        if (status.windowStart && status.windowEnd) {
            QString line = QStringLiteral("Zeitfenster ") + staffingWindowLine(*status.windowStart, *status.windowEnd);
            if (status.qualification)
                line += QStringLiteral(" · gezählt: ") + ruleQualificationLabel(status);
            column->addWidget(detailText(line, 12, t.textSecondary(), block, QStringLiteral("day-staffing-window")));
        }
        for (int g = 0; g < status.gaps.size(); ++g) {
            const StaffingGapDto &gap = status.gaps[g];
            auto *gapRow = new StaffingGapRow(staffingGapRange(gap), staffingGapNote(status, gap),
                                              staffingGapCount(status, gap), severity, block);
            gapRow->setObjectName(QStringLiteral("day-staffing-%1-gap-%2").arg(index).arg(g));
            column->addWidget(gapRow);
        }
    }
    return block;
}

// The card is inset by one line width on each side so that the blocks and dividers do not paint
// over its border. An empty list would give an empty card; DayDetailsView shows a sentence instead
// and does not call this.
QWidget *staffingTable(const QList<StaffingStatusDto> &statuses, Severity severity, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("day-staffing-table"));
    setThemeVariant(card, ThemeVariant::Card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                               DesignTokens::kLineWidth);
    column->setSpacing(0);
    for (int i = 0; i < statuses.size(); ++i) {
        if (i > 0)
            column->addWidget(detailDivider(card));
        column->addWidget(staffingBlock(statuses[i], i, severity, card));
    }
    return card;
}

// Name · duty (· zählt nicht zur Besetzung) and the sick pill.
QWidget *sickLine(const MonthPlanDto &plan, const PlanEmployeeDto &person, const QDate &date, QWidget *parent)
{
    // A null entry means that nothing is planned for the person that day, which reads as "frei".
    // The type stays null in that case too, so isWorkEntry() below is also called with two null
    // pointers.
    const AssignmentDto *entry = plan.assignmentFor(person.userId, date);
    const ShiftTypeDto *type = entry ? plan.shiftTypeById(entry->shiftTypeId) : nullptr;
    QString duty;
    if (!entry) {
        duty = QStringLiteral("frei");
    } else if (entry->custom) {
        duty = CustomTime::entryName(entry->startTime, entry->endTime);
    } else {
        // Label and time range may each be empty. Removing empty parts before the join avoids a
        // stray blank at either end.
        QStringList parts{entry->label(), CustomTime::label(entry->startTime, entry->endTime)};
        parts.removeAll(QString());
        duty = parts.join(QLatin1Char(' '));
    }
    QString text = person.displayName + QStringLiteral(" · ") + duty;
    if (isWorkEntry(entry, type))
        text += QStringLiteral(" · zählt nicht zur Besetzung");
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("day-sick-%1").arg(person.userId));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, DesignTokens::kSpaceXxs, 0, DesignTokens::kSpaceXxs);
    row->addWidget(detailText(text, 13, DesignTokens::of().textPrimary(), line, QStringLiteral("day-sick-text")), 1);
    row->addWidget(sickDayPill(false, line), 0, Qt::AlignVCenter);
    return line;
}

// The pool duty's chip, painted as in the grid.
class PoolChipSlot final : public QWidget {
public:
    // The chip is taken by value and kept, because painting happens long after the duty it was
    // made from has gone out of reach.
    PoolChipSlot(PoolDutyChip chip, QWidget *parent) : QWidget(parent), m_chip(std::move(chip))
    {
        setFixedSize(44, 26);
        // The slot lies on top of a button. Without this attribute it would take the mouse events
        // itself instead of leaving them to the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_chip.paint(painter, QRectF(rect()));
    }

private:
    PoolDutyChip m_chip;
};

QString poolLineText(const PoolDutyDto &duty)
{
    // Name and qualification are always there; the time range and the working time are added when
    // they have something to say. A duty with no range and 0 minutes is therefore just "name ·
    // qualification".
    QStringList parts{duty.displayName + QStringLiteral(" · ") + enumLabel(duty.qualification)};
    const QString range = CustomTime::label(duty.startTime, duty.endTime);
    if (!range.isEmpty())
        parts.append(range);
    // The blanks inside the formatted time become no-break spaces, so that a wrapping label cannot
    // separate the number from its unit.
    if (duty.workMinutes > 0)
        parts.append(formatMinutes(duty.workMinutes, {.withUnit = true}).replace(QLatin1Char(' '), QChar(0x00A0)));
    return parts.join(QStringLiteral(" · "));
}

// The whole line is one button, and its contents are child widgets in a layout. The label and the
// chevron let the mouse through for the same reason as the chip does.
QWidget *poolLine(const PoolDutyDto &duty, std::function<void()> onTap, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of();
    auto *button = new ContentButton(parent);
    button->setObjectName(QStringLiteral("day-pool-%1").arg(duty.id));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    const QString text = poolLineText(duty);
    // The visible text sits in a child label and the button has no text of its own, so a screen
    // reader needs the name set here.
    button->setAccessibleName(text);
    // In the narrow layout the line gets a minimum height of 44, which leaves enough room for a
    // finger.
    if (!isWide(parent))
        button->setMinimumHeight(44);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(DesignTokens::kSpaceXs, DesignTokens::kSpaceXs, DesignTokens::kSpaceXs,
                            DesignTokens::kSpaceXs);
    row->setSpacing(DesignTokens::kSpaceS);
    row->addWidget(new PoolChipSlot(PoolDutyChip::of(duty), button));
    QLabel *label = detailText(text, 13, t.textPrimary(), button);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 1);
    QLabel *chevron = iconOnly(Icon::ChevronRight, t.textSecondary(), 18, button);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    // The callback is moved into the connection and lives as long as the button does. An empty
    // callback is allowed and makes the click do nothing.
    QObject::connect(button, &QPushButton::clicked, button, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return button;
}

// "Befunde …" with the findings.
void addFindings(QVBoxLayout *column, const QString &title, const QList<Finding> &findings, QWidget *parent)
{
    column->addWidget(new DetailSectionTitle(title, parent));
    column->addWidget(new FindingCardList(findings, kNoFindings, parent));
}

} // namespace

// Gives the signed difference to the requirement, or nothing when it is met. A shortage wins over
// a surplus: with required 2, counted 1, maximum 4 and actual 5 the result is −1, not +1.
std::optional<QString> staffingDifferenceText(const StaffingStatusDto &status)
{
    if (status.ok)
        return std::nullopt;
    const qint64 counted = countedStaff(status);
    // This branch takes every case that is not a clear surplus. Required 3 and counted 1 give −2.
    // If the status is not ok although enough people are counted and no maximum is exceeded, the
    // subtraction gives 0 or less, and the lower limit of 1 turns it into −1.
    if (!status.maximum || *status.maximum >= status.actual || counted < status.required)
        return QStringLiteral("\u2212%1").arg(std::max<qint64>(1, status.required - counted));
    // Reached when a maximum is set, actual is above it and the required number is covered.
    // Required 2, counted 5, maximum 4 and actual 5 give +1.
    return QStringLiteral("+%1").arg(status.actual - *status.maximum);
}

// One open gap or one finding of severity Violation makes the day a violation. Otherwise the
// result is Warning, even for two empty lists, so callers must not read it as a sign that
// something is wrong.
Severity daySeverity(const QList<StaffingStatusDto> &statuses, const QList<Finding> &dayFindings)
{
    if (!staffingGaps(statuses).isEmpty())
        return Severity::Violation;
    for (const Finding &finding : dayFindings) {
        if (finding.severity == Severity::Violation)
            return Severity::Violation;
    }
    return Severity::Warning;
}

// Finds the widget from which a follow-up sheet or editor is opened. Inside a ModalOverlay that is
// the overlay's context widget, otherwise the window. The optional out parameter is written on
// both paths, with null when there is no overlay.
QWidget *followUpOrigin(QWidget *widget, ModalOverlay **sheet)
{
    // The walk begins with the widget itself, so passing an overlay finds that overlay. With
    // nested overlays the innermost one wins.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *overlay = qobject_cast<ModalOverlay *>(w)) {
            if (sheet)
                *sheet = overlay;
            return overlay->contextWidget();
        }
    }
    if (sheet)
        *sheet = nullptr;
    // A null widget skips the loop and ends here with null, so a caller that may pass null has to
    // check the result.
    return widget ? widget->window() : nullptr;
}

// -- StaffingGapRow ----------------------------------------------------------

StaffingGapRow::StaffingGapRow(const QString &window, const std::optional<QString> &note, const QString &count,
                               Severity severity, QWidget *parent)
    : QWidget(parent), m_severity(severity)
{
    const DesignTokens &t = DesignTokens::of(this);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceXsS, DesignTokens::kSpaceSM,
                               DesignTokens::kSpaceXsS);
    m_grid->setHorizontalSpacing(DesignTokens::kSpaceS);
    m_grid->setVerticalSpacing(DesignTokens::kSpaceXxs);
    m_window = new QWidget(this);
    auto *windowRow = new QHBoxLayout(m_window);
    windowRow->setContentsMargins(0, 0, 0, 0);
    windowRow->setSpacing(DesignTokens::kSpaceXsS);
    QLabel *range = detailText(window, 13, t.severityText(severity), m_window, QStringLiteral("gap-window"), 600);
    // The window text must stay on one line, because heightForWidth() takes the plain size hint of
    // this part and does not reckon with wrapping.
    range->setWordWrap(false);
    windowRow->addWidget(range);
    if (note) {
        // The icon is chosen by comparing the text itself: exactly this wording gets the night
        // icon and any other note the arrow. If the wording changes where the note is made, it has
        // to change here as well.
        const bool midnight = *note == u"über Mitternacht";
        windowRow->addWidget(iconOnly(midnight ? Icon::Bedtime : Icon::ArrowForward, t.textSecondary(), 14, m_window));
        QLabel *noteLabel = detailText(*note, 12, t.textSecondary(), m_window, QStringLiteral("gap-note"));
        noteLabel->setWordWrap(false);
        windowRow->addWidget(noteLabel);
    }
    windowRow->addStretch(1);
    m_count = detailText(count, 12, t.textPrimary(), this, QStringLiteral("gap-count"));
    // The row starts on one line, and the first resizeEvent() stacks it if the width is too small.
    // Both parts must exist by now, since arrange() places them.
    arrange(false);
}

// Moves the two parts between one line and two. Both leave the grid before they are added again,
// because a widget must not sit in two cells. On the first call neither is in the grid yet, and
// removing them has no effect.
void StaffingGapRow::arrange(bool stacked)
{
    m_stacked = stacked;
    m_grid->removeWidget(m_window);
    m_grid->removeWidget(m_count);
    m_grid->addWidget(m_window, 0, 0);
    if (stacked) {
        m_grid->addWidget(m_count, 1, 0);
        m_count->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        m_grid->addWidget(m_count, 0, 1);
        m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Predicts the height for a width the row does not have yet, so it goes by the argument and not by
// m_stacked. On one line the taller part decides, with the count measured at half the inner width;
// stacked, both heights and the spacing between them add up.
int StaffingGapRow::heightForWidth(int width) const
{
    const QMargins m = m_grid->contentsMargins();
    const int inner = width - m.left() - m.right();
    if (width >= kGapRowOneLineWidth)
        return m.top() + m.bottom() + std::max(m_window->sizeHint().height(), m_count->heightForWidth(inner / 2));
    return m.top() + m.bottom() + m_window->sizeHint().height() + m_grid->verticalSpacing()
           + m_count->heightForWidth(inner);
}

void StaffingGapRow::resizeEvent(QResizeEvent *event)
{
    const bool stacked = event->size().width() < kGapRowOneLineWidth;
    // Rearranging on every resize would invalidate the layout each time. It is needed just when
    // the width crosses the limit, for example from 310 to 290.
    if (stacked != m_stacked)
        arrange(stacked);
    QWidget::resizeEvent(event);
}

void StaffingGapRow::paintEvent(QPaintEvent *)
{
    const DesignTokens &t = DesignTokens::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = t.severityRing(m_severity);
    ring.setAlphaF(0.6);
    painter.setPen(QPen(ring, 1));
    painter.setBrush(t.severityFill(m_severity));
    // The inset of half a pixel puts the centre of the one-pixel pen inside the widget; on the
    // bare rectangle the outer half of the line would be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DesignTokens::kRadiusSmall,
                            DesignTokens::kRadiusSmall);
}

// -- DayGapActions -------------------------------------------------------------

DayGapActions::DayGapActions(ProviderScope &scope, int index, PlanKey key, QDate date, const StaffingStatusDto &status,
                             QWidget *parent)
    : QWidget(parent),
      m_scope(&scope),
      m_index(index),
      m_key(key),
      m_date(date),
      m_status(std::make_unique<StaffingStatusDto>(status))
{
    setObjectName(QStringLiteral("day-gap-%1").arg(index));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
    // The constructor ends with its own rebuild(), and these two watches cover what changes later.
    // The clock matters because the market state of the gap is worked out against today's date.
    watchProvider(this, scope, heldPlanProvider(key), [this](const MonthPlanPtr &) { rebuild(); }, false);
    watchProvider(this, scope, clockProvider, [this](const ProgramClock &) { rebuild(); }, false);
    rebuild();
}

// Defined here because m_status is a unique_ptr, and deleting through it needs the complete type
// of StaffingStatusDto, which this file includes.
DayGapActions::~DayGapActions() = default;

void DayGapActions::rebuild()
{
    if (!m_scope)
        return;
    // The old body goes first, and both button pointers are cleared with it. If the plan is gone,
    // rebuild() returns below with no buttons, and setBusy() relies on null to skip them.
    retireBody(m_column, m_body);
    m_market = nullptr;
    m_pool = nullptr;
    const MonthPlanPtr plan = m_scope->read(heldPlanProvider(m_key));
    if (!plan)
        return;
    const DesignTokens &t = DesignTokens::of(this);
    // The market state is derived afresh from the current plan and date, while m_status stays the
    // copy taken at construction.
    const GapMarket market = gapMarketOf(*plan, m_date, *m_status, programNow(*m_scope).date());
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXsS);
    column->addWidget(detailText(staffingGapTarget(*m_status) + QStringLiteral(": ") + gapCountText(*m_status), 12,
                                 t.panels().gapHeading, m_body, QStringLiteral("day-gap-heading"), 600));
    auto *buttons = new QWidget(m_body);
    auto *flow = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    // Withdraw and Decide mean that the gap is already in the market, so the button names the
    // state instead of offering to put it there. Past and Closed block the market button but leave
    // the pool button usable.
    const bool inMarket = market.mode == GapMarketMode::Withdraw || market.mode == GapMarketMode::Decide;
    const bool blocked = market.mode == GapMarketMode::Past || market.mode == GapMarketMode::Closed;
    m_market = new QPushButton(tintedIcon(Icon::Storefront, t.panels().marketAccent),
                               inMarket ? QStringLiteral("Im Marktplatz") : QStringLiteral("Auf den Marktplatz"), buttons);
    m_market->setObjectName(QStringLiteral("day-gap-market-%1").arg(m_index));
    setPlainToolTip(m_market, market.subtitle(*m_status));
    // The property keeps the blocked state on the button, so that setBusy(false) does not enable a
    // button that must stay disabled.
    m_market->setProperty("blocked", blocked);
    connect(m_market, &QPushButton::clicked, this, &DayGapActions::runMarket);
    flow->addWidget(m_market);
    m_pool = new QPushButton(tintedIcon(Icon::PersonAdd, t.panels().poolAccent), QStringLiteral("Pool-Dienst"), buttons);
    m_pool->setObjectName(QStringLiteral("day-gap-pool-%1").arg(m_index));
    connect(m_pool, &QPushButton::clicked, this, &DayGapActions::openPool);
    flow->addWidget(m_pool);
    column->addWidget(buttons);
    // A blocked button gets its reason as visible text too, since a tooltip cannot be reached by
    // touch.
    if (blocked)
        column->addWidget(detailText(market.subtitle(*m_status), 12, t.textSecondary(), m_body,
                                     QStringLiteral("day-gap-reason")));
    m_column->addWidget(m_body);
    // New buttons start out enabled. A plan change during a running action rebuilds them, and this
    // call carries the busy state over.
    setBusy(m_busy);
}

// The market button is enabled when nothing runs and it is not blocked; the pool button depends on
// the running action alone. m_busy is set even when there are no buttons, and the next rebuild()
// applies it.
void DayGapActions::setBusy(bool busy)
{
    m_busy = busy;
    if (m_market) {
        m_market->setEnabled(!busy && !m_market->property("blocked").toBool());
        // Progress in place of the shop icon while the action runs.
        m_market->setIcon(tintedIcon(busy ? Icon::Hourglass : Icon::Storefront, DesignTokens::of(this).panels().marketAccent));
    }
    if (m_pool)
        m_pool->setEnabled(!busy);
}

void DayGapActions::runMarket()
{
    if (m_busy || !m_scope)
        return;
    ModalOverlay *sheet = nullptr;
    // The origin is looked up before the sheet is dismissed, while the parent chain still leads to
    // it. The QPointer turns null if that widget goes away later.
    QPointer<QWidget> origin = followUpOrigin(this, &sheet);
    const GapMarketScope scope = GapMarketScope::read(*m_scope, m_key);
    // The state is worked out again at the click and not taken from the last rebuild(). Without a
    // plan a default GapMarket stands in for this check.
    const GapMarket market = scope.plan ? gapMarketOf(*scope.plan, m_date, *m_status, scope.today) : GapMarket{};
    // Deciding happens in the market: the sheet this sits in goes first.
    if (market.mode == GapMarketMode::Decide && sheet)
        sheet->dismiss();
    QPointer<DayGapActions> self(this);
    if (self)
        setBusy(true);
    // Date and status are copied because the action can run longer than this widget lives, and the
    // coroutine must not read members after that.
    const QDate date = m_date;
    const StaffingStatusDto status = *m_status;
    runReported(origin ? origin.data() : window(), [self, origin, scope, date, status]() -> QCoro::Task<void> {
        const std::optional<QString> error = co_await runGapMarket(origin, scope, date, status);
        // After the await both the widget and the origin may be gone, so each is checked on its
        // own. An error is still shown when just this widget has disappeared.
        if (self)
            self->setBusy(false);
        if (error && origin)
            showErrorMessage(origin, *error);
    });
}

void DayGapActions::openPool()
{
    if (m_busy || !m_scope)
        return;
    QWidget *origin = followUpOrigin(this);
    PoolDutyEditorOptions options;
    // The gap is handed over as a preset for a new duty; an existing duty would go into
    // options.existing, as the pool lines do it.
    options.preset = *m_status;
    openPoolDutyEditor(origin ? origin : window(), *m_scope, m_key, m_date, std::move(options));
}

// -- DayDetailsView -------------------------------------------------------------

DayDetailsView::DayDetailsView(ProviderScope &scope, PlanKey key, QDate date, std::function<void()> onClose,
                               std::function<void()> openMonth, QWidget *parent)
    : HeldPlanView(scope, key, parent),
      m_date(date),
      m_onClose(std::move(onClose)),
      m_openMonth(std::move(openMonth))
{
    setObjectName(QStringLiteral("day-details"));
    // Whether staffing is shown is a setting outside the plan, so it needs a watch of its own. The
    // date and both callbacks are set before the first rebuild(), because buildBody() reads them.
    watchProvider(this, scope, planShowsStaffingProvider, [this](const bool &) { rebuild(); }, false);
    rebuild();
}

QWidget *DayDetailsView::buildBody(const MonthPlanDto &plan)
{
    const DesignTokens &t = DesignTokens::of(this);
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const CalendarDayDto day = planDay(&plan, m_date);
    // A day may have no summary; the staffing list is then empty, which also means no gaps.
    const DaySummaryDto *summary = plan.validation().daySummaryFor(m_date);
    const QList<StaffingStatusDto> statuses = summary ? summary->staffing : QList<StaffingStatusDto>();
    const QList<PoolDutyDto> pool = plan.poolDutiesOn(m_date);
    // Pool duties and assignments are counted together: 2 duties and 5 assignments on the date
    // give "Tag · 7 Einträge". On a named holiday the heading shows its name in place of the
    // count.
    qsizetype entries = pool.size();
    for (const AssignmentDto &assignment : plan.assignments()) {
        if (assignment.date == m_date)
            ++entries;
    }
    const QList<Finding> findings = plan.validation().dayFindings(m_date);
    const QList<StaffingStatusDto> gaps = staffingGaps(statuses);
    const Severity severity = daySeverity(statuses, findings);

    const QString eyebrow = day.holiday && !day.holiday->isEmpty()
                                ? QStringLiteral("Feiertag · ") + *day.holiday
                                : QStringLiteral("Tag · %1 Einträge").arg(entries);
    column->addWidget(new PanelHeading(eyebrow, formatWeekdayLong(m_date) + QStringLiteral(", ") + formatDayMonth(m_date),
                                       m_onClose, body));

    // The list holds pointers into the plan's employees and is used up within this method; it must
    // not be kept in a widget or a callback.
    QList<const PlanEmployeeDto *> sick;
    for (const PlanEmployeeDto &person : plan.employees()) {
        if (plan.sickReportIdFor(person.userId, m_date))
            sick.append(&person);
    }
    if (!sick.isEmpty()) {
        column->addWidget(new DetailSectionTitle(QStringLiteral("Krank gemeldet"), body));
        for (const PlanEmployeeDto *person : sick)
            column->addWidget(sickLine(plan, *person, m_date, body));
    }

    // This switch governs more than the table: without it the gap actions and the pool duties are
    // left out as well.
    const bool staffingShown = m_scope->read(planShowsStaffingProvider);
    if (staffingShown) {
        column->addWidget(new DetailSectionTitle(QStringLiteral("Besetzung"), body));
        if (statuses.isEmpty())
            column->addWidget(detailText(QStringLiteral("Für diesen Tag gibt es keine Besetzungsvorgabe."), 13,
                                         t.textPrimary(), body, QStringLiteral("day-no-staffing")));
        else
            column->addWidget(staffingTable(statuses, severity, body));
        // A view that was given m_openMonth offers a way to the other month instead of editing, so
        // it gets no gap actions and no pool section even if the plan includes both.
        if (plan.includesPoolAndMarket() && !m_openMonth) {
            // The index counts the gaps and not the requirements. If just the third requirement is
            // open, its actions are still number 0, while its block in the table is number 2.
            for (int i = 0; i < gaps.size(); ++i)
                column->addWidget(new DayGapActions(*m_scope, i, m_key, m_date, gaps[i], body));
            column->addWidget(new DetailSectionTitle(QStringLiteral("Pool-Dienste"), body));
            // The click handlers below capture these copies and guarded pointers instead of this.
            // They do nothing once the body or the scope is gone, and the key and date remain
            // those the body was built for.
            QPointer<ProviderScope> scope = m_scope;
            const PlanKey key = m_key;
            const QDate date = m_date;
            QPointer<QWidget> self(body);
            for (const PoolDutyDto &duty : pool) {
                column->addWidget(poolLine(duty, [self, scope, key, date, duty] {
                    if (!self || !scope)
                        return;
                    PoolDutyEditorOptions options;
                    // An existing duty opens for editing with its values at the time of the build;
                    // the add button further down passes no options and so starts a new one.
                    options.existing = duty;
                    openPoolDutyEditor(followUpOrigin(self), *scope, key, date, std::move(options));
                }, body));
            }
            QPushButton *add = textButton(QStringLiteral("Pool-Dienst eintragen"), Icon::Add, t.panels().poolAccent,
                                          QStringLiteral("day-pool-add"), body);
            connect(add, &QPushButton::clicked, body, [self, scope, key, date] {
                if (self && scope)
                    openPoolDutyEditor(followUpOrigin(self), *scope, key, date);
            });
            column->addWidget(add, 0, Qt::AlignLeft);
        }
        addFindings(column, QStringLiteral("Befunde für den Tag"), findings, body);
    } else {
        // With staffing hidden, findings of rule R07 are dropped from the list and all others
        // stay. If no others exist, the card list receives an empty list along with the text for
        // that case.
        QList<Finding> visible;
        for (const Finding &finding : findings) {
            if (finding.ruleId != u"R07")
                visible.append(finding);
        }
        addFindings(column, QStringLiteral("Befunde für den Tag"), visible, body);
    }

    // The same callback that suppressed the editing parts above now adds the note and the button
    // leading to the month the day belongs to.
    if (m_openMonth) {
        column->addSpacing(DesignTokens::kSpaceL);
        column->addWidget(new PanelNote(neighbourDayNote(m_date), body));
        column->addSpacing(DesignTokens::kSpaceS);
        auto *open = new OpenMonthButton(m_date, m_openMonth, false, body);
        open->setObjectName(QStringLiteral("day-open-month"));
        column->addWidget(open, 0, Qt::AlignLeft);
    }
    return body;
}

// -- EmployeeMonthDetails --------------------------------------------------------

EmployeeMonthDetails::EmployeeMonthDetails(ProviderScope &scope, PlanKey key, qint64 userId,
                                           std::function<void()> onClose, QWidget *parent)
    : HeldPlanView(scope, key, parent), m_userId(userId), m_onClose(std::move(onClose))
{
    // The user id is set in the initialiser list, before rebuild(), since the whole body is looked
    // up by it.
    setObjectName(QStringLiteral("employee-details"));
    rebuild();
}

QWidget *EmployeeMonthDetails::buildBody(const MonthPlanDto &plan)
{
    const DesignTokens &t = DesignTokens::of(this);
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The person may be missing from the plan. The heading then falls back to a general title and
    // the line above it holds the month alone.
    const PlanEmployeeDto *person = plan.employeeById(m_userId);
    QStringList eyebrow;
    if (person) {
        const QString line = employeeQualificationLine(*person);
        if (!line.isEmpty())
            eyebrow.append(line);
    }
    eyebrow.append(formatYearMonth(m_key.month));
    column->addWidget(new PanelHeading(eyebrow.join(QStringLiteral(" · ")),
                                       person ? person->displayName : QStringLiteral("Mitarbeiter"), m_onClose, body));

    // Without a summary the sums and the weeks button are left out, but the findings at the end
    // are still added.
    if (const EmployeeSummaryDto *summary = plan.validation().summaryFor(m_userId)) {
        column->addWidget(new DetailSectionTitle(QStringLiteral("Monatssumme"), body));
        auto *figures = new QGridLayout;
        figures->setHorizontalSpacing(DesignTokens::kSpaceM);
        figures->setVerticalSpacing(DesignTokens::kSpaceXsS);
        figures->setColumnStretch(0, 1);
        // Appends a pair of label and value below the last row, so the order of the calls is the
        // order on screen. A key, if given, names the value widget and not the label.
        const auto addRow = [&](const QString &label, QWidget *value, const QString &key = {}) {
            const int row = figures->rowCount();
            figures->addWidget(detailText(label, 13, t.textSecondary(), body), row, 0);
            if (!key.isEmpty())
                value->setObjectName(key);
            figures->addWidget(value, row, 1, Qt::AlignRight | Qt::AlignVCenter);
        };
        const auto minutes = [&](qint64 value, MinutesTextOptions options = {.withUnit = true}) {
            return new MinutesText(value, options, body);
        };
        const auto plain = [&](const QString &text) {
            QLabel *label = detailText(text, 13, t.textPrimary(), body);
            label->setWordWrap(false);
            return label;
        };
        addRow(QStringLiteral("Soll"), minutes(summary->targetMinutes), QStringLiteral("details-target"));
        addRow(QStringLiteral("Geplante Arbeit"), minutes(summary->plannedWorkMinutes));
        addRow(QStringLiteral("Abwesenheit (angerechnet)"), minutes(summary->absenceCreditMinutes));
        // The difference is the one figure here that asks for a sign and colouring; the others use
        // the default options of the helper above.
        addRow(QStringLiteral("Differenz"),
               minutes(summary->differenceMinutes, {.withUnit = true, .signedValue = true, .coloured = true}),
               QStringLiteral("details-difference"));
        // Without a target there is nothing to exceed or to fill, so neither row appears.
        // Otherwise exactly one does: 120 minutes over give "Über Soll", and 0 over give "Noch
        // einzutragen", even if nothing remains. Both use the same object name.
        if (summary->targetMinutes > 0) {
            if (summary->overMinutes > 0)
                addRow(QStringLiteral("Über Soll"), minutes(summary->overMinutes), QStringLiteral("details-remaining"));
            else
                addRow(QStringLiteral("Noch einzutragen"), minutes(summary->remainingMinutes),
                       QStringLiteral("details-remaining"));
        }
        addRow(QStringLiteral("Nachtdienste"), plain(formatCount(summary->nightShifts)), QStringLiteral("details-nights"));
        addRow(QStringLiteral("Wochenenden mit Dienstantritt"),
               plain(QStringLiteral("%1 von %2").arg(summary->weekendsWithShiftStart).arg(summary->weekendsInMonth)),
               QStringLiteral("details-weekends"));
        // On-call duties are listed from 1 upwards, whereas the night shifts above are shown even
        // when they are 0.
        if (summary->onCallCount > 0)
            addRow(QStringLiteral("Rufbereitschaften"), plain(formatCount(summary->onCallCount)),
                   QStringLiteral("details-on-call"));
        column->addLayout(figures);
        if (!summary->weeks.isEmpty()) {
            QPushButton *weeks = textButton(QStringLiteral("Wochen anzeigen"), Icon::CalendarMonth, t.textSecondary(),
                                            QStringLiteral("details-weeks"), body);
            QPointer<ProviderScope> scope = m_scope;
            const PlanKey key = m_key;
            const qint64 userId = m_userId;
            // The body is the context of the connection, so the handler is cut off when the body
            // is destroyed, and its plain pointer cannot be used after that. The scope has no such
            // tie and is checked.
            connect(weeks, &QPushButton::clicked, body, [body, scope, key, userId] {
                if (scope)
                    showWeeksSheet(followUpOrigin(body), *scope, key, userId);
            });
            column->addSpacing(DesignTokens::kSpaceS);
            column->addWidget(weeks, 0, Qt::AlignLeft);
        }
    }
    addFindings(column, QStringLiteral("Befunde zur Zeile"), plan.validation().rowFindings(m_userId), body);
    return body;
}
