#pragma once

// What the highlights section shows of a rule besides its editor: the one
// line that describes it, and cells that look exactly as the roster paints
// a marked cell (the roster's cell painter, chip and badges).
//
//   label->setText(describeHighlight(rule));
//   row->addWidget(new HighlightPreviewCell(rule, u"HD"_s));

#include "core/models/highlight_models.h"

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// The palette name of a colour in lower case ("rot"), else the colour upper-cased.
[[nodiscard]] QString highlightColorName(const QString &color);
// "Rahmen rot · Streifen rot · „K“"; "Nur der Eintrag selbst" when nothing marks the cell.
[[nodiscard]] QString describeHighlight(const HighlightRuleDto &rule);

// The size of every preview cell, as in the section's list.
inline constexpr QSize kHighlightPreviewSize{44, 36};

class HighlightPreviewCell final : public QWidget {
    Q_OBJECT
public:
    // chipColor: the shift type's colour; none gives the default chip colour.
    HighlightPreviewCell(HighlightRuleDto rule, QString code, std::optional<QColor> chipColor = std::nullopt,
                         QWidget *parent = nullptr);

    [[nodiscard]] const HighlightRuleDto &rule() const { return m_rule; }
    [[nodiscard]] QString code() const { return m_code; }
    // The chip's colour as painted.
    [[nodiscard]] QColor chipColor() const;

    static void paint(QPainter &painter, const QRectF &cell, const HighlightRuleDto &rule, const QString &code,
                      const std::optional<QColor> &chipColor);
    [[nodiscard]] QSize sizeHint() const override { return kHighlightPreviewSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HighlightRuleDto m_rule;
    QString m_code;
    std::optional<QColor> m_chipColor;
};

// The fixed look of a rule violation, which no rule changes.
class ViolationPreviewCell final : public QWidget {
    Q_OBJECT
public:
    explicit ViolationPreviewCell(QWidget *parent = nullptr);

    static void paint(QPainter &painter, const QRectF &cell);
    [[nodiscard]] QSize sizeHint() const override { return kHighlightPreviewSize; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A grey caption above a framed box holding a preview cell (taken over).
class HighlightPreviewSample final : public QWidget {
    Q_OBJECT
public:
    HighlightPreviewSample(const QString &caption, QWidget *cell, QWidget *parent = nullptr);

    [[nodiscard]] QString caption() const { return m_caption; }
    [[nodiscard]] QWidget *cell() const { return m_cell; }

private:
    QString m_caption;
    QWidget *m_cell;
};
