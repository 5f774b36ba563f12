#pragma once

// The one small rounded label of the program: a status, a tag on a row, a
// chip, a badge beside a title. A rounded rectangle with an optional solid
// or dashed border, an optional leading icon and one line of plain text that
// ends in an ellipsis when room runs out. The style gives the figures (text
// style, padding, height, radius), the caller the colours, so each feature
// keeps its own colour set. PillData measures and paints without a widget
// (painted tables, cached cells); Pill is the widget around it.
//
//   auto *pill = new Pill({.text = enumLabel(status), .tone = statusTone(status), .style = PillStyle::Status});
//   pill->setAccessibleName(u"Status: "_s + pill->text());
//
//   const PillData mark{.text = u"neu"_s, .tone = PillTone::soft(colors.accent), .style = PillStyle::Badge};
//   mark.paint(painter, QRectF(topLeft, mark.measure()));

#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

enum class PillStyle {
    Chip,    // 12 px label, fully rounded: kinds, people, values
    Tag,     // 22 px high, small bold label, room for an icon: tags on rows
    Badge,   // 11 px label, small corners: a short mark beside a title
    Status,  // 20 px high, 11 px semi-bold, fully rounded: a record's state
};

// The colours of one pill; an invalid fill or border is not painted.
struct PillTone {
    QColor fill{};
    QColor text{};
    QColor border{};
    QColor icon{};  // invalid: the text's colour

    // The colour at 12 % with a border at 50 %, text and icon in the colour.
    [[nodiscard]] static PillTone soft(const QColor &color);
    // No fill, border, text and icon in the colour.
    [[nodiscard]] static PillTone outlined(const QColor &color);

    bool operator==(const PillTone &) const = default;
};

enum class PillOutline { Solid, Dashed };

// The dashes of a dashed outline, in logical pixels.
struct PillDash {
    qreal dash = 3;
    qreal gap = 2;
    bool operator==(const PillDash &) const = default;
};

// A style's figures in logical pixels.
struct PillMetrics {
    TextRole role = TextRole::LabelMedium;
    qreal fontSize = 12;
    int weight = 600;
    qreal padX = 10;
    qreal padY = 4;                // around the text's line, unless height is fixed
    // The text's room from each side when less than padX: a cut text keeps
    // more of itself, a whole one stays centred as with padX.
    std::optional<qreal> textInset{};
    std::optional<qreal> height{}; // a fixed height
    std::optional<qreal> radius{}; // none: half the height
    qreal iconSize = 14;
    qreal gap = 4;                 // between icon and text
    // The room before the icon when it differs from padX.
    std::optional<qreal> padStart{};
    qreal borderWidth = 1;         // the border runs inside the box
    std::optional<qreal> minWidth{};  // never narrower (a count badge is at least round)
    bool tabular = false;          // digits of one width: a count keeps its width as it changes

    bool operator==(const PillMetrics &) const = default;
};
[[nodiscard]] PillMetrics pillMetrics(PillStyle style);

struct PillData {
    QString text{};
    PillTone tone{};
    PillStyle style = PillStyle::Tag;
    std::optional<Icon> icon{};
    PillOutline outline = PillOutline::Solid;
    // The style's figures changed for one use (a denser list, a larger header).
    std::optional<PillMetrics> metrics{};
    // Other dashes for a dashed outline (a feature's own chip).
    std::optional<PillDash> dash{};

    [[nodiscard]] PillMetrics effectiveMetrics() const;
    [[nodiscard]] QFont font() const;
    // The whole text on one line.
    [[nodiscard]] QSizeF measure() const;
    // Icon and an ellipsis.
    [[nodiscard]] QSizeF minimumSize() const;
    // The text as it fits a pill of width (elided at the end).
    [[nodiscard]] QString shownText(qreal width) const;
    // Draws the pill filling box, the border inside it.
    void paint(QPainter &painter, const QRectF &box) const;

    bool operator==(const PillData &) const = default;
};

class Pill final : public QWidget {
    Q_OBJECT
public:
    explicit Pill(PillData data, QWidget *parent = nullptr);

    [[nodiscard]] const PillData &data() const { return m_data; }
    void setData(const PillData &data);
    void setText(const QString &text);
    void setTone(const PillTone &tone);
    [[nodiscard]] QString text() const { return m_data.text; }
    [[nodiscard]] PillTone tone() const { return m_data.tone; }
    // The text as painted at the current width.
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh(const QString &oldText);
    void followWidth();

    PillData m_data;
    QString m_cutToolTip;
};
