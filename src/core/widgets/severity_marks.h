#pragma once

// One look per severity everywhere: the counting badge of the findings
// summary, the small pill, the frame that marks a cell, and the corner marks.
// Every mark the roster grid draws has a static paint() beside its widget, so
// the grid paints thousands of cells without a widget per cell.

#include "core/models/common_enums.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class Pill;
class QPainter;

// Fill and ring of a cell by severity.
struct SeverityPainter {
    std::optional<QColor> fill{};
    std::optional<QColor> ring{};
    bool dashed = false;
    std::optional<QColor> fallbackRing{};

    // The cell look of a severity: cellFill and cellRing, dashed for unclear,
    // and the hairline of the border colour where there is no ring (info).
    [[nodiscard]] static SeverityPainter forCell(Severity severity);
    // 6, at most half the box's shorter side.
    [[nodiscard]] static qreal cornerRadius(const QSizeF &box);
    void paint(QPainter &painter, const QRectF &box) const;

    bool operator==(const SeverityPainter &) const = default;
};

// A red circle with a white "!".
class ViolationBadge final : public QWidget {
    Q_OBJECT
public:
    explicit ViolationBadge(qreal diameter = 12, QWidget *parent = nullptr);
    static void paint(QPainter &painter, const QRectF &box);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A plain blue dot.
class InfoDot final : public QWidget {
    Q_OBJECT
public:
    explicit InfoDot(qreal diameter = 7, QWidget *parent = nullptr);
    static void paint(QPainter &painter, const QRectF &box);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "1 Warnung", "2 Warnungen": a tappable counter.
class SeverityBadge final : public QAbstractButton {
    Q_OBJECT
public:
    SeverityBadge(Severity severity, int count, bool compact = false, std::function<void()> onTap = {},
                  QWidget *parent = nullptr);

    [[nodiscard]] static QString badgeText(Severity severity, int count);
    [[nodiscard]] static QSizeF measure(Severity severity, int count, bool compact);
    static void paint(QPainter &painter, const QRectF &box, Severity severity, int count, bool compact);

    [[nodiscard]] Severity severity() const { return m_severity; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Severity m_severity;
    int m_count;
    bool m_compact;
};

// "Verstoß · R03": the severity and the rule id in a rounded pill.
[[nodiscard]] QString severityPillText(Severity severity, const QString &ruleId);
[[nodiscard]] Pill *severityPill(Severity severity, const QString &ruleId = {}, QWidget *parent = nullptr);

// Shows how a cell of a severity looks: the cell's fill and ring behind the
// content, the violation badge or info dot over its top right corner.
class SeverityFrame final : public QWidget {
    Q_OBJECT
public:
    SeverityFrame(Severity severity, QWidget *content, QWidget *parent = nullptr);

    // Paints the frame and its corner mark into box (the grid's cell form).
    static void paint(QPainter &painter, const QRectF &box, Severity severity);

    [[nodiscard]] Severity severity() const { return m_severity; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Severity m_severity;
    QPointer<QWidget> m_marks;
};
