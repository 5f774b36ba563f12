#pragma once

// The card of open requests above the personal change list: "Offene
// Anfragen", then one row per request with its icon, title, subline and
// status pill. Each row is one button.
//
//   auto *requests = new LogOpenRequests(changes.openRequests, [this](const PlanOpenRequest &r) { open(r); }, this);

#include "features/activity/widgets/log_widgets.h"

#include <QList>
#include <QWidget>

#include <functional>

struct LogOpenRequestRowData {
    PlanOpenRequest request;

    [[nodiscard]] Icon icon() const;
    [[nodiscard]] QColor iconColor() const;
    [[nodiscard]] PillData statusPill() const;
    // Title, subline and status, joined by ", ".
    [[nodiscard]] QString accessibleLabel() const;
    // The subline wraps onto a second line where the row is narrow.
    [[nodiscard]] qreal heightForWidth(qreal width) const;
    void paint(QPainter &painter, const QRectF &rect) const;
};

class LogOpenRequestRow final : public LogRowButton {
    Q_OBJECT
public:
    explicit LogOpenRequestRow(const PlanOpenRequest &request, QWidget *parent = nullptr);
    [[nodiscard]] const LogOpenRequestRowData &data() const { return m_data; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LogOpenRequestRowData m_data;
};

class LogOpenRequests final : public QWidget {
    Q_OBJECT
public:
    using OpenAction = std::function<void(const PlanOpenRequest &)>;
    LogOpenRequests(const QList<PlanOpenRequest> &requests, OpenAction onOpen, QWidget *parent = nullptr);

    [[nodiscard]] QList<LogOpenRequestRow *> rows() const { return m_rows; }

private:
    QList<LogOpenRequestRow *> m_rows;
};
