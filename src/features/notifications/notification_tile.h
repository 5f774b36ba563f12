#pragma once

// One notification of the centre: the type's icon on a tinted circle, the
// title (bold while unread), the time, the body in at most two lines, the
// "Wichtig" mark of an important one and the unread dot. The whole tile is
// one button; a click opens the notification.
//
//   auto *tile = new NotificationTile(notification, today, open, remove, /*swipes=*/!wide, card);
//
// Deleting: the delete button, dragging the tile from right to left past a
// third of its width (narrow windows, mouse or touch), or the Delete key
// while it has the focus.

#include "core/models/notification_models.h"
#include "core/widgets/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QDate>

#include <functional>

class DesignTokens;
class QToolButton;

struct NotificationIconLook {
    Icon icon;
    QColor color;
};

// The glyph and colour of a type: the colour tells the kind of news.
[[nodiscard]] NotificationIconLook notificationIcon(const DesignTokens &tokens, NotificationType type);

class NotificationTile final : public QAbstractButton {
    Q_OBJECT

public:
    NotificationTile(NotificationDto notification, QDate today, std::function<void()> open,
                     std::function<void()> remove, bool swipes, QWidget *parent = nullptr);

    [[nodiscard]] const NotificationDto &notification() const { return m_notification; }
    // "Wichtig: " (important only) + "Ungelesen: " (unread only) + the title.
    [[nodiscard]] static QString accessibleLabel(const NotificationDto &notification);
    // The body's lines as shown at the tile's width: at most two, the last elided.
    [[nodiscard]] QStringList bodyLines() const;
    // The time beside the title (window at least 600 wide) or below the body.
    [[nodiscard]] bool timeBesideTitle() const;
    [[nodiscard]] QToolButton *deleteButton() const { return m_delete; }
    [[nodiscard]] qreal swipeOffset() const { return m_swipe; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Geometry;
    [[nodiscard]] Geometry geometryFor(int width) const;
    [[nodiscard]] QStringList bodyLinesFor(qreal width) const;

    NotificationDto m_notification;
    QDate m_today;
    std::function<void()> m_remove;
    QToolButton *m_delete = nullptr;
    bool m_swipes;
    qreal m_swipe = 0;       // how far the tile is dragged to the left
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
};
