/*
 * Measures and paints one row per open request and stacks the rows in a card, where a click hands
 * the row's request to the callback. LogOpenRequestRowData derives icon, colour, pill and texts
 * from the request on each call and caches nothing. Its heightForWidth() and paint() both take
 * their columns from columnsOf(), so the height a layout reserves fits the wrapped subline that is
 * drawn later. The row widget adds the button behaviour, hover and focus around that data, and
 * LogOpenRequests builds its rows once, in its constructor.
 */
#include "features/activity/widgets/log_open_requests.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/models/wire_enum.h"
#include "core/widgets/divider.h"
#include "core/widgets/paint_helpers.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kCircle = 34;
constexpr qreal kRowPadding = 14;
// Used above the title and again below the subline when the height is computed.
constexpr qreal kTextTop = 10;
constexpr qreal kTitleHeight = 20;

QFont requestTitleFont()
{
    return logFont(14, QFont::Bold);
}

QFont requestSublineFont()
{
    return logFont(12, QFont::Normal);
}

// Where title and subline go: between the icon and the pill.
struct RowColumns {
    // Measured from the row's left edge, so paint() adds rect.left() before drawing.
    qreal left = 0;
    qreal textWidth = 0;
    QSizeF pill;
};

// The pill is measured first because its width decides what is left for the text. With a row of
// 360 and a pill 100 wide, the text starts at 14 + 34 + 12 = 60 and gets 360 - 14 - 100 - 10 - 60
// = 176. The floor of 40 keeps the width positive in very narrow rows, where the text may then run
// under the pill.
RowColumns columnsOf(const LogOpenRequestRowData &row, qreal width)
{
    RowColumns c;
    c.pill = row.statusPill().measure();
    c.left = kRowPadding + kCircle + 12;
    c.textWidth = std::max<qreal>(40, width - kRowPadding - c.pill.width() - 10 - c.left);
    return c;
}

// The height of 1000 only gives the wrapping room. The font, the wrap flag and the text have to
// match the drawText() call in paint(), otherwise rows come out too tall or cut off.
QRectF sublineRect(const LogOpenRequestRowData &row, qreal textWidth)
{
    return QFontMetricsF(requestSublineFont())
        .boundingRect(QRectF(0, 0, textWidth, 1000), Qt::TextWordWrap, logOpenRequestSubline(row.request));
}

} // namespace

Icon LogOpenRequestRowData::icon() const
{
    switch (request.type) {
    case PlanOpenRequestType::Swap:
        return Icon::SwapHoriz;
    case PlanOpenRequestType::TimeOff:
        // A time-off request without details counts as plain time off, here and in iconColor().
        return request.timeOff && request.timeOff->vacation ? Icon::WbSunny : Icon::Nightlight;
    case PlanOpenRequestType::Unknown:
        break;
    }
    // Reached for Unknown and for a value outside the enumerators.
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

PillData LogOpenRequestRowData::statusPill() const
{
    // Only a request that waits for the viewer's own answer is set apart by colour; the other
    // statuses share the neutral tone.
    const LogTone tone =
        request.status == PlanOpenRequestStatus::AwaitingMyAnswer ? LogTone::Shortened : LogTone::Neutral;
    return logPillData(enumLabel(request.status), tone);
}

QString LogOpenRequestRowData::accessibleLabel() const
{
    return QStringList{logOpenRequestTitle(request), logOpenRequestSubline(request), enumLabel(request.status)}.join(
        QStringLiteral(", "));
}

// A subline 16 high gives 10 + 20 + 16 + 10 = 56, so the floor of 34 + 28 - 4 = 58 for the icon
// circle wins; two lines of 16 give 72. Rounding up keeps the last text line whole once the widget
// turns the result into an int.
qreal LogOpenRequestRowData::heightForWidth(qreal width) const
{
    const RowColumns c = columnsOf(*this, width);
    const qreal text = kTextTop + kTitleHeight + sublineRect(*this, c.textWidth).height() + kTextTop;
    return std::ceil(std::max(text, kCircle + 2 * kRowPadding - 4));
}

void LogOpenRequestRowData::paint(QPainter &painter, const QRectF &rect) const
{
    const DesignTokens &tokens = DesignTokens::of();
    const QRectF circle(rect.left() + kRowPadding, rect.center().y() - kCircle / 2, kCircle, kCircle);
    paintTintedIconCircle(painter, circle, icon(), iconColor(), 0.55);

    const RowColumns c = columnsOf(*this, rect.width());
    // Circle and pill are centred on the row's height, while title and subline hang from its top,
    // so a wrapped subline grows downwards without moving the title.
    const QRectF pillRect(rect.right() - kRowPadding - c.pill.width(), rect.center().y() - c.pill.height() / 2,
                          c.pill.width(), c.pill.height());
    statusPill().paint(painter, pillRect);

    const qreal left = rect.left() + c.left;
    paintElidedLine(painter, QRectF(left, rect.top() + kTextTop, c.textWidth, kTitleHeight), logOpenRequestTitle(request),
                    requestTitleFont(), tokens.textPrimary());
    painter.save();
    painter.setFont(requestSublineFont());
    painter.setPen(tokens.textSecondary());
    // The rectangle is as tall as the row although it starts 30 below its top. The text is aligned
    // to the top, so the spare height only keeps the last line from being clipped.
    painter.drawText(QRectF(left, rect.top() + kTextTop + kTitleHeight, c.textWidth, rect.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, logOpenRequestSubline(request));
    painter.restore();
}

LogOpenRequestRow::LogOpenRequestRow(const PlanOpenRequest &request, QWidget *parent)
    : LogRowButton(parent), m_data{request}
{
    setObjectName(QStringLiteral("logOpenRequest"));
    setAccessibleName(m_data.accessibleLabel());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The wrapped subline makes the height depend on the width, so the policy announces it along
    // with hasHeightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int LogOpenRequestRow::heightForWidth(int width) const
{
    return int(m_data.heightForWidth(width));
}

QSize LogOpenRequestRow::sizeHint() const
{
    return {360, heightForWidth(360)};
}

QSize LogOpenRequestRow::minimumSizeHint() const
{
    // The height is taken at the current width, not at the minimum: a row 500 wide whose subline
    // fits on one line isn't held at the two-line height it would need at 220.
    return {220, heightForWidth(std::max(220, width()))};
}

void LogOpenRequestRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The hover tint goes under the content and the focus ring over it, so the order of these
    // calls matters.
    if (underMouse()) {
        painter.fillRect(rect(), DesignTokens::of().hoverOverlay());
    }
    m_data.paint(painter, QRectF(rect()));
    paintFocusRing(painter, *this, DesignTokens::kRadiusSmall);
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
    setThemeVariant(card, ThemeVariant::Card);
    auto *rows = new QVBoxLayout(card);
    // The margin of one line width keeps the rows' hover fill off the card's border.
    rows->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                             DesignTokens::kLineWidth);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < requests.size(); ++i) {
        // Dividers go between rows only, so a single request has none.
        if (i > 0) {
            rows->addWidget(divider(Qt::Horizontal, {}, card));
        }
        auto *row = new LogOpenRequestRow(requests.at(i), card);
        // The request and the callback are captured by value: both the list and the onOpen
        // parameter are gone by the time of a click. An empty callback makes the click do nothing.
        QObject::connect(row, &QAbstractButton::clicked, row, [onOpen, request = requests.at(i)] {
            if (onOpen)
                onOpen(request);
        });
        rows->addWidget(row);
        m_rows << row;
    }
    layout->addWidget(card);
}
