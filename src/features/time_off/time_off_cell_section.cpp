#include "features/time_off/time_off_cell_section.h"

#include "core/models/plan_models.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/paint_helpers.h"
#include "features/time_off/time_off_texts.h"

#include <QLabel>
#include <QPainter>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QFont badgeFont(bool compact)
{
    return styleFont(DesignTokens::numeric(DesignTokens::of().textStyle(TextRole::LabelSmall)), compact ? 7.5 : 8.5,
                     QFont::Bold);
}

} // namespace

QString TimeOffCellBadge::textOf(const TimeOffMarkerDto &marker)
{
    if (marker.status == TimeOffStatus::Requested)
        return marker.label + u"?"_s;
    if (marker.kind != TimeOffKind::EarlyEnd)
        return marker.label;
    return marker.label + u" "_s + formatShortHours(marker.minutes);
}

TimeOffCellBadge TimeOffCellBadge::of(const TimeOffMarkerDto &marker, bool compact)
{
    return TimeOffCellBadge{textOf(marker), marker.status == TimeOffStatus::Requested, compact};
}

QSizeF TimeOffCellBadge::measure() const
{
    const QFont font = badgeFont(compact);
    return QSizeF(std::ceil(textAdvance(font, text)) + (compact ? 4 : 6), compact ? 10 : 12);
}

void TimeOffCellBadge::paint(QPainter &painter, const QRectF &box) const
{
    const RosterColors &c = DesignTokens::of().roster();
    const QSizeF size = measure();
    const QRectF shape(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                       size.height());
    // A request waits in a white label with a thin border; a decision fills it.
    CardDecoration{requested ? c.timeOffRequestFill : c.timeOffInk, c.timeOffInk, requested ? 0.8 : 0, 3}.paint(
        painter, shape);
    drawCentredLine(painter, shape, text, badgeFont(compact), requested ? c.timeOffRequestText : c.timeOffDecidedText);
}

TimeOffCellSection::TimeOffCellSection(const TimeOffMarkerDto *marker, TimeOffCellParts parts, bool readOnly,
                                       bool dense, int topSpacing, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(readOnly)
    setObjectName(QStringLiteral("time-off-cell-section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, topSpacing, 0, 0);
    if (!marker || parts == TimeOffCellParts::RequestOptions) {
        hide();
        return;
    }
    auto *line = new QLabel(timeOffMarkerLine(*marker), this);
    line->setObjectName(QStringLiteral("time-off-marker"));
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    if (dense) {
        QFont font = line->font();
        font.setPixelSize(12);
        line->setFont(font);
    }
    column->addWidget(line);
}

TimeOffMarkerChip::TimeOffMarkerChip(const TimeOffMarkerDto &marker, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("time-off-marker-chip"));
    const RosterColors &c = DesignTokens::of().roster();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(TimeOffCellBadge::textOf(marker) + u" · "_s + timeOffMarkerWhat(marker), this);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(u"QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 4px;"
                         " padding: 1px 6px; font-size: 12px; }"_s
                             .arg(c.timeOffRequestText.name(), c.timeOffRequestFill.name(), c.timeOffInk.name()));
    row->addWidget(label);
    row->addStretch(1);
    setAccessibleName(label->text());
}
