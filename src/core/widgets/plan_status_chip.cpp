#include "core/widgets/plan_status_chip.h"

#include "core/widgets/paint_helpers.h"
#include "core/widgets/widget_palette.h"

#include <QPainter>

#include <cmath>

namespace {

QFont planStatusFont(bool compact)
{
    return roleFont(TextRole::LabelMedium, compact ? 11 : 12, 600);
}

} // namespace

PlanStatusColors planStatusColors(PlanStatus status)
{
    const WidgetColors &c = widgetColors();
    switch (status) {
    case PlanStatus::Writing: return {c.brandBlue, c.navy};
    case PlanStatus::InReview: return {c.amber, c.amberText};
    case PlanStatus::Released: return {c.green, c.greenText};
    case PlanStatus::Closed: return {c.grey, c.closedText};
    }
    return {c.grey, c.closedText};
}

PlanStatusChip::PlanStatusChip(PlanStatus status, bool compact, const QString &tooltip, QWidget *parent)
    : QWidget(parent), m_status(status), m_compact(compact)
{
    setObjectName(QStringLiteral("plan-status-chip"));
    setToolTip(plainToolTip(tooltip));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStatus(status);
}

void PlanStatusChip::setStatus(PlanStatus status)
{
    m_status = status;
    setAccessibleName(QStringLiteral("Status: ") + enumLabel(status));
    updateGeometry();
    update();
}

QSizeF PlanStatusChip::measure(PlanStatus status, bool compact)
{
    const QFont font = planStatusFont(compact);
    const qreal padX = compact ? 8 : 10;
    const qreal padY = compact ? 2 : 4;
    return {textAdvance(font, enumLabel(status)) + 2 * padX + 2, fontPixelSize(font) * 1.3 + 2 * padY + 2};
}

void PlanStatusChip::paint(QPainter &painter, const QRectF &box, PlanStatus status, bool compact)
{
    const PlanStatusColors colors = planStatusColors(status);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(Qt::NoBrush);
    const QRectF frame = box.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    drawCentredLine(painter, box, enumLabel(status), planStatusFont(compact), colors.text);
    painter.restore();
}

QSize PlanStatusChip::sizeHint() const
{
    const QSizeF size = measure(m_status, m_compact);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void PlanStatusChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_status, m_compact);
}
