/*
 * Measures, paints and handles the input of one notification row, which is itself a button. The
 * geometry is computed afresh from the width whenever it is needed, and the size hints, the
 * painting and the body lines take it from the same function, so height and drawing agree. A press
 * stores its position, a move to the left turns it into a swipe, and the release either calls the
 * remove callback or leaves the click to the button class. The remove callback is shared by the
 * delete button, the Delete key and the swipe; without one none of the three works.
 */
#include "features/notifications/notification_tile.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/paint_helpers.h"
#include "features/notifications/notification_providers.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPadH = 16;
constexpr int kPadV = 12;
constexpr int kBadge = 36;
constexpr int kBadgeGap = 12;
constexpr int kDot = 8;
constexpr int kDeleteSize = 32;
constexpr int kLineGap = 4;
constexpr int kImportantHeight = 18;
constexpr int kAccentWidth = 3;
// Compared with the width of the top-level window, not of the tile.
constexpr int kTimeBesideMinWindow = 600;
// Up to this many pixels to the left a press still counts as a click; beyond it the swipe begins.
constexpr qreal kDragStart = 8;

// Bold text is wider and may be taller, so measuring and painting must pass the same unread state
// or the elided title no longer fits its box.
QFont titleFont(bool unread)
{
    return roleFont(TextRole::TitleSmall, 14, unread ? 700 : 500);
}

QFont bodyFont()
{
    return roleFont(TextRole::BodyMedium, 13, 400);
}

QFont smallFont()
{
    return roleFont(TextRole::BodySmall, 12, 400);
}

QFont importantFont()
{
    return roleFont(TextRole::LabelSmall, 11, 600);
}

QString importantLabel()
{
    return QStringLiteral("Wichtig");
}

} // namespace

// The switch has no default label, so a compiler warning can point out a newly added type without
// a case. Unknown, and a value outside the enumeration, end at the neutral icon after the switch.
NotificationIconLook notificationIcon(const DesignTokens &tokens, NotificationType type)
{
    const NotificationColors &c = tokens.notifications();
    using T = NotificationType;
    switch (type) {
    case T::SwapRequested:
        return {Icon::SwapHoriz, c.info};
    case T::SwapAccepted:
    case T::SwapApproved:
    case T::CoverAccepted:
    case T::MarketAssigned:
        return {Icon::CheckCircle, c.granted};
    case T::SwapDeclined:
    case T::SwapRejected:
    case T::CoverDeclined:
        return {Icon::Cancel, c.refused};
    case T::SwapCancelled:
    case T::TimeOffWithdrawn:
        return {Icon::Undo, c.closed};
    case T::SwapStale:
        return {Icon::SyncProblem, c.closed};
    case T::SwapApprovalNeeded:
        return {Icon::VerifiedUser, c.attention};
    case T::WritingTurn:
        return {Icon::EditCalendar, c.info};
    case T::PlanInReview:
        return {Icon::FactCheck, c.info};
    case T::PlanReleased:
    case T::TimeOffApproved:
        return {Icon::EventAvailable, c.granted};
    case T::PlanClosed:
        return {Icon::Lock, c.closed};
    case T::ShiftChanged:
        return {Icon::Update, c.attention};
    case T::JoinRequest:
        return {Icon::PersonAdd, c.info};
    case T::MembershipApproved:
        return {Icon::HowToReg, c.granted};
    case T::AccountExpiring:
        return {Icon::HourglassBottom, c.attention};
    case T::PlanDeadline:
        return {Icon::Alarm, c.attention};
    case T::TimeOffRequested:
        return {Icon::Nightlight, c.timeOff};
    case T::TimeOffRejected:
        return {Icon::EventBusy, c.refused};
    case T::TimeOffRevoked:
        return {Icon::Report, c.refused};
    case T::LoginCodeRedeemed:
        return {Icon::QrCodeScanner, c.granted};
    case T::SickReported:
        return {Icon::Sick, c.sickness};
    case T::SickUpdated:
        return {Icon::MedicalServices, c.sickness};
    case T::CoverRequest:
        return {Icon::VolunteerActivism, c.info};
    case T::CoverClosed:
    case T::MarketClosed:
        return {Icon::TaskAlt, c.closed};
    case T::MarketOffer:
        return {Icon::Storefront, c.info};
    case T::MarketApplied:
        return {Icon::FrontHand, c.attention};
    case T::Unknown:
        break;
    }
    return {Icon::Notifications, c.closed};
}

// The layout of the tile in its own coordinates for one width. An empty rectangle or an empty line
// list tells paintEvent to leave that part out.
struct NotificationTile::Geometry {
    QRectF badge;
    QRectF title;
    QRectF time;          // empty when the time goes below the body
    QRectF important;     // empty for a normal one
    QRectF body;
    QRectF timeBelow;     // empty when the time stands beside the title
    QRectF dot;
    int height = 0;
    QStringList lines;
};

// The initialiser list moves the notification into its member, so the body has to read
// m_notification; the parameter is already emptied there.
NotificationTile::NotificationTile(NotificationDto notification, QDate today, std::function<void()> open,
                                   std::function<void()> remove, bool swipes, QWidget *parent)
    : QAbstractButton(parent), m_notification(std::move(notification)), m_today(today), m_remove(std::move(remove)),
      m_swipes(swipes)
{
    setObjectName(QStringLiteral("notification-tile"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the hover overlay in paintEvent
    // depends on.
    setAttribute(Qt::WA_Hover);
    // Layouts may not stretch the tile vertically; its height comes from the hints, which follow
    // the width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Plain text: the title and body come from the server.
    setText(m_notification.title);
    setAccessibleName(accessibleLabel(m_notification));
    setPlainToolTip(this, m_notification.title);
    // An empty function is not connected, since calling one throws std::bad_function_call.
    if (open)
        connect(this, &QAbstractButton::clicked, this, std::move(open));
    // The button on narrow windows too: a swipe is no way for a keyboard or a screen reader.
    if (m_remove) {
        // A child widget with its own mouse handling: a click on it deletes without also opening
        // the notification.
        m_delete = new QToolButton(this);
        m_delete->setObjectName(QStringLiteral("notification-delete"));
        m_delete->setIcon(tintedIcon(Icon::Close, DesignTokens::of().textSecondary()));
        m_delete->setToolTip(QStringLiteral("Löschen"));
        // One per tile: each names the notification it deletes.
        m_delete->setAccessibleName(QStringLiteral("Mitteilung „%1“ löschen").arg(m_notification.title));
        m_delete->setAutoRaise(true);
        m_delete->setCursor(Qt::PointingHandCursor);
        m_delete->setFixedSize(kDeleteSize, kDeleteSize);
        connect(m_delete, &QToolButton::clicked, this, [this] { m_remove(); });
    }
}

// Puts into words what the tile shows by accent bar, bold title and dot: an important unread
// "Dienstplan" becomes "Wichtig: Ungelesen: Dienstplan".
QString NotificationTile::accessibleLabel(const NotificationDto &notification)
{
    QString label;
    if (notification.priority == NotificationPriority::High)
        label += QStringLiteral("Wichtig: ");
    if (!notification.isRead())
        label += QStringLiteral("Ungelesen: ");
    return label + notification.title;
}

// Asks the window, so a narrow card inside a wide window still has the time beside the title.
bool NotificationTile::timeBesideTitle() const
{
    return window()->width() >= kTimeBesideMinWindow;
}

// Lets QTextLayout break the body into at most two lines and folds what is left over into the last
// one. An empty body or a width of zero or less gives no lines, and geometryFor then reserves no
// space for a body.
QStringList NotificationTile::bodyLinesFor(qreal width) const
{
    QStringList lines;
    // Line breaks and runs of spaces become single spaces, so the text wraps by width alone.
    const QString body = m_notification.body.simplified();
    if (body.isEmpty() || width <= 0)
        return lines;
    const QFont font = bodyFont();
    QTextLayout layout(body, font);
    QTextOption option;
    // A word longer than the line, such as a long address, is split instead of running out of the
    // tile.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int consumed = 0;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Index of the first character not yet laid out; below the body's size after the loop
        // means that text is left over.
        consumed = line.textStart() + line.textLength();
        lines << body.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (consumed < body.size() && !lines.isEmpty()) {
        const QFontMetricsF metrics(font);
        // With the rest joined on, the line is too long for the width, so elidedText cuts it and
        // adds the ellipsis. Of 100 characters with 78 laid out, the last 22 are appended here.
        lines.last() = metrics.elidedText(lines.last() + QStringLiteral(" ") + body.mid(consumed), Qt::ElideRight, width);
    }
    return lines;
}

// Stacks the parts from top to bottom, with y as the running lower edge. For a tile 400 wide with
// a delete button, left is 16 + 36 + 12 = 64 and right is 400 - 16 - 8 - 12 - 32 = 332, which
// leaves 268 for the text.
NotificationTile::Geometry NotificationTile::geometryFor(int width) const
{
    Geometry g;
    const bool beside = timeBesideTitle();
    const QFontMetricsF titleMetrics(titleFont(!m_notification.isRead()));
    const QFontMetricsF bodyMetrics(bodyFont());
    const QFontMetricsF smallMetrics(smallFont());
    const qreal left = kPadH + kBadge + kBadgeGap;
    qreal right = width - kPadH - kDot - kBadgeGap;
    if (m_delete)
        right -= kDeleteSize;
    // The floor of 40 keeps the widths positive on a tile that is very narrow or not yet laid out.
    const qreal textWidth = std::max<qreal>(right - left, 40);
    qreal y = kPadV;
    const QString time = notificationTime(m_notification.createdAt, m_today);
    qreal titleWidth = textWidth;
    if (beside) {
        // Rounded up so that a fraction of a pixel does not clip the time.
        const qreal timeWidth = std::ceil(smallMetrics.horizontalAdvance(time));
        titleWidth = std::max<qreal>(textWidth - timeWidth - kBadgeGap, 40);
        // The same top and height as the title, so both are centred on one line.
        g.time = QRectF(left + titleWidth + kBadgeGap, y, timeWidth, titleMetrics.height());
    }
    g.title = QRectF(left, y, titleWidth, titleMetrics.height());
    y += titleMetrics.height();
    if (m_notification.priority == NotificationPriority::High) {
        y += kLineGap;
        // The extra 12 gives the centred label 6 pixels of room on either side.
        const qreal w = std::ceil(QFontMetricsF(importantFont()).horizontalAdvance(importantLabel())) + 12;
        g.important = QRectF(left, y, w, kImportantHeight);
        y += kImportantHeight;
    }
    g.lines = bodyLinesFor(textWidth);
    if (!g.lines.isEmpty()) {
        y += kLineGap;
        g.body = QRectF(left, y, textWidth, bodyMetrics.lineSpacing() * g.lines.size());
        y += g.body.height();
    }
    if (!beside) {
        y += kLineGap;
        g.timeBelow = QRectF(left, y, textWidth, smallMetrics.height());
        y += smallMetrics.height();
    }
    y += kPadV;
    // A short text still leaves room for the badge with its padding: at least 36 + 24 = 60.
    g.height = int(std::ceil(std::max<qreal>(y, kBadge + 2 * kPadV)));
    g.badge = QRectF(kPadH, kPadV, kBadge, kBadge);
    // With a delete button the dot moves left by 32 + 6. At width 400 it covers 338 to 346,
    // between the text ending at 332 and the button starting at 358.
    g.dot = QRectF(width - kPadH - kDot - (m_delete ? kDeleteSize + kBadgeGap / 2 : 0), (g.height - kDot) / 2.0, kDot,
                   kDot);
    return g;
}

QStringList NotificationTile::bodyLines() const
{
    return geometryFor(width()).lines;
}

QSize NotificationTile::sizeHint() const
{
    // A tile without a real width yet is measured at 320, so that its first height is not that of
    // a very narrow one.
    const int w = std::max(width(), 320);
    return QSize(w, heightForWidth(w));
}

QSize NotificationTile::minimumSizeHint() const
{
    return QSize(200, heightForWidth(200));
}

int NotificationTile::heightForWidth(int width) const
{
    return geometryFor(width).height;
}

void NotificationTile::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    if (m_delete)
        m_delete->move(width() - kPadH - kDeleteSize + 6, (height() - kDeleteSize) / 2);
    // A new width can wrap the body differently or move the time. The layout is asked again only
    // when the height no longer fits, which avoids needless passes.
    if (heightForWidth(width()) != height())
        updateGeometry();
}

void NotificationTile::paintEvent(QPaintEvent *)
{
    const DesignTokens &t = DesignTokens::of();
    const NotificationColors &c = t.notifications();
    const Geometry g = geometryFor(width());
    const bool unread = !m_notification.isRead();
    const bool high = m_notification.priority == NotificationPriority::High;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    if (m_swipe > 0) {
        // What lies under the tile while it is dragged away.
        painter.fillRect(rect(), c.swipeFill);
        const QString label = QStringLiteral("Löschen");
        painter.setFont(roleFont(TextRole::LabelLarge, 13, 600));
        const qreal labelWidth = QFontMetricsF(painter.font()).horizontalAdvance(label);
        const QRectF text(width() - kPadH - labelWidth, 0, labelWidth, height());
        paintIcon(painter, QRectF(text.left() - 28, (height() - 20) / 2.0, 20, 20), Icon::Delete, c.swipeText);
        painter.setPen(c.swipeText);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, label);
        // Everything painted from here on moves left with the drag and covers the delete layer,
        // except for the strip uncovered on the right.
        painter.translate(-m_swipe, 0);
    }

    // The tint needs both important and unread; the accent bar below stays on an important one
    // that has been read.
    const QColor background = high && unread ? c.highTint : t.canvas();
    painter.fillRect(rect(), background);
    if (underMouse() && m_swipe == 0)
        painter.fillRect(rect(), t.hoverOverlay());
    if (high)
        painter.fillRect(QRectF(0, 0, kAccentWidth, height()), c.highAccent);

    const NotificationIconLook look = notificationIcon(t, m_notification.type());
    QColor tint = look.color;
    // The circle is the icon's own colour at 12 percent opacity.
    tint.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(g.badge);
    paintIcon(painter, g.badge.adjusted(8, 8, -8, -8), look.icon, look.color);

    painter.setFont(titleFont(unread));
    painter.setPen(t.textPrimary());
    // Elided with the font just set on the painter, so the measured and the drawn width match.
    const QString title = QFontMetricsF(painter.font()).elidedText(m_notification.title, Qt::ElideRight, g.title.width());
    painter.drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter, title);

    const QString time = notificationTime(m_notification.createdAt, m_today);
    painter.setFont(smallFont());
    painter.setPen(t.textSecondary());
    if (!g.time.isEmpty())
        painter.drawText(g.time, Qt::AlignRight | Qt::AlignVCenter, time);
    if (!g.timeBelow.isEmpty())
        painter.drawText(g.timeBelow, Qt::AlignLeft | Qt::AlignVCenter, time);

    if (!g.important.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.importantFill);
        painter.drawRoundedRect(g.important, DesignTokens::kRadiusSmall, DesignTokens::kRadiusSmall);
        painter.setFont(importantFont());
        painter.setPen(c.importantText);
        painter.drawText(g.important, Qt::AlignCenter, importantLabel());
    }

    if (!g.lines.isEmpty()) {
        painter.setFont(bodyFont());
        painter.setPen(t.textSecondary());
        // The same line spacing as in geometryFor, so the separately drawn lines fill the body's
        // rectangle exactly.
        const qreal lineHeight = QFontMetricsF(bodyFont()).lineSpacing();
        for (int i = 0; i < g.lines.size(); ++i)
            painter.drawText(QRectF(g.body.left(), g.body.top() + i * lineHeight, g.body.width(), lineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, g.lines.at(i));
    }

    if (unread) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.unreadDot);
        painter.drawEllipse(g.dot);
    }

    // Painted last so that nothing covers the ring.
    paintFocusRing(painter, *this, 0);
}

void NotificationTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && m_remove) {
        m_remove();
        return;
    }
    // Return and Enter are turned into a click here; other keys, such as Space, go on to the
    // button class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void NotificationTile::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = event->position();
    m_dragging = false;
    QAbstractButton::mousePressEvent(event);
}

void NotificationTile::mouseMoveEvent(QMouseEvent *event)
{
    // A swipe needs narrow-window mode, a remove callback, a recorded press and the left button
    // still held.
    if (m_swipes && m_remove && m_pressAt && (event->buttons() & Qt::LeftButton)) {
        // Positive to the left: pressed at x = 300 and now at 250 gives 50.
        const qreal dx = m_pressAt->x() - event->position().x();
        if (!m_dragging && dx > kDragStart) {
            m_dragging = true;
            // The press is no longer a click. The moves that follow skip the base class, which
            // would show the button as pressed again while the pointer is over it.
            setDown(false);
        }
        if (m_dragging) {
            // Dragging back to the right stops at 0 but remains a swipe, so letting go there does
            // not open the notification.
            m_swipe = std::clamp<qreal>(dx, 0, width());
            update();
            return;
        }
    }
    QAbstractButton::mouseMoveEvent(event);
}

void NotificationTile::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressAt.reset();
    if (m_dragging) {
        m_dragging = false;
        // Must be read before m_swipe is reset. On a tile 360 wide the drag has to exceed 120.
        const bool past = m_swipe > width() / 3.0;
        m_swipe = 0;
        update();
        setDown(false);
        if (past)
            m_remove();
        // Skipping the base class keeps a finished or abandoned swipe from emitting clicked.
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}
