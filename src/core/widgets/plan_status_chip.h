#pragma once

// The plan's status as an outlined, fully rounded chip.

#include "core/models/plan_enums.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QPainter;

struct PlanStatusColors {
    QColor border;
    QColor text;
};
[[nodiscard]] PlanStatusColors planStatusColors(PlanStatus status);

class PlanStatusChip final : public QWidget {
    Q_OBJECT
public:
    explicit PlanStatusChip(PlanStatus status, bool compact = false, const QString &tooltip = {},
                            QWidget *parent = nullptr);

    void setStatus(PlanStatus status);
    [[nodiscard]] PlanStatus status() const { return m_status; }

    [[nodiscard]] static QSizeF measure(PlanStatus status, bool compact);
    static void paint(QPainter &painter, const QRectF &box, PlanStatus status, bool compact);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PlanStatus m_status;
    bool m_compact;
};
