#include "features/activity/widgets/log_open_requests.h"

#include "core/theme/design_tokens.h"
#include "core/models/wire_enum.h"
#include "core/widgets/paint_helpers.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal kRowHeight = 58;
constexpr qreal kCircle = 34;
constexpr qreal kRowPadding = 14;

} // namespace

Icon LogOpenRequestRowData::icon() const
{
    switch (request.type) {
    case PlanOpenRequestType::Swap:
        return Icon::SwapHoriz;
    case PlanOpenRequestType::TimeOff:
        return request.timeOff && request.timeOff->vacation ? Icon::WbSunny : Icon::Nightlight;
    case PlanOpenRequestType::Unknown:
        break;
    }
    return Icon::Help;
}

QColor LogOpenRequestRowData::iconColor() const
{
    switch (request.type) {
    case PlanOpenRequestType::Swap:
        return logKindColor(PlanChangeKind::Swapped);
    case PlanOpenRequestType::TimeOff:
        return logKindColor(request.timeOff && request.timeOff->vacation ? PlanChangeKind::Vacation
                                                                         : PlanChangeKind::TimeOff);
    case PlanOpenRequestType::Unknown:
        break;
    }
    return logKindColor(PlanChangeKind::Unknown);
}

LogPillData LogOpenRequestRowData::statusPill() const
{
    const LogTone tone =
        request.status == PlanOpenRequestStatus::AwaitingMyAnswer ? LogTone::Shortened : LogTone::Neutral;
    return LogPillData{enumLabel(request.status), tone};
}

QString LogOpenRequestRowData::accessibleLabel() const
{
    return QStringList{logOpenRequestTitle(request), logOpenRequestSubline(request), enumLabel(request.status)}.join(
        QStringLiteral(", "));
}

qreal LogOpenRequestRowData::height()
{
    return kRowHeight;
}

void LogOpenRequestRowData::paint(QPainter &painter, const QRectF &rect) const
{
    const DesignTokens &tokens = DesignTokens::of();
    const QColor color = iconColor();
    QColor tint = color;
    tint.setAlphaF(0.14);
    const QRectF circle(rect.left() + kRowPadding, rect.center().y() - kCircle / 2, kCircle, kCircle);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(circle);
    painter.restore();
    paintIcon(painter, circle.adjusted(8, 8, -8, -8), icon(), color);

    const LogPillData pill = statusPill();
    const QSizeF pillSize = pill.measure();
    const QRectF pillRect(rect.right() - kRowPadding - pillSize.width(), rect.center().y() - pillSize.height() / 2,
                          pillSize.width(), pillSize.height());
    pill.paint(painter, pillRect);

    const qreal left = circle.right() + 12;
    const qreal textWidth = std::max<qreal>(0, pillRect.left() - 10 - left);
    paintElidedLine(painter, QRectF(left, rect.top() + 10, textWidth, 20), logOpenRequestTitle(request),
               logFont(14, QFont::Bold), tokens.textPrimary());
    paintElidedLine(painter, QRectF(left, rect.top() + 30, textWidth, 18), logOpenRequestSubline(request),
               logFont(12, QFont::Normal), tokens.textSecondary());
}

LogOpenRequestRow::LogOpenRequestRow(const PlanOpenRequest &request, QWidget *parent)
    : LogRowButton(parent), m_data{request}
{
    setObjectName(QStringLiteral("logOpenRequest"));
    setAccessibleName(m_data.accessibleLabel());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LogOpenRequestRow::sizeHint() const
{
    return {360, int(LogOpenRequestRowData::height())};
}

QSize LogOpenRequestRow::minimumSizeHint() const
{
    return {220, int(LogOpenRequestRowData::height())};
}

void LogOpenRequestRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (underMouse()) {
        painter.fillRect(rect(), DesignTokens::of().hoverOverlay());
    }
    m_data.paint(painter, QRectF(rect()));
    paintFocusFrame(painter, QRectF(rect()), DesignTokens::kRadiusSmall);
}

LogOpenRequests::LogOpenRequests(const QList<PlanOpenRequest> &requests, OpenAction onOpen, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("logOpenRequests"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DesignTokens::kSpaceS);
    layout->addWidget(new LogSectionLabel(QStringLiteral("Offene Anfragen"), this));
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("logOpenRequestsCard"));
    card->setStyleSheet(QStringLiteral("#logOpenRequestsCard { %1 }").arg(DesignTokens::of().cardDecoration().styleSheet()));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (i > 0) {
            auto *divider = new QFrame(card);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(DesignTokens::of().divider().name()));
            rows->addWidget(divider);
        }
        auto *row = new LogOpenRequestRow(requests.at(i), card);
        QObject::connect(row, &QAbstractButton::clicked, row, [onOpen, request = requests.at(i)] {
            if (onOpen)
                onOpen(request);
        });
        rows->addWidget(row);
        m_rows << row;
    }
    layout->addWidget(card);
}
