#pragma once

// One duty looks the same everywhere: ShiftChip shows a shift type's code in
// its colours, CustomTimeChip a duty with own times as a grey time label.
// Both are values first (ShiftChipData, CustomTimeChipData) with measure()
// and paint(), which the roster grid uses to draw cells without widgets; the
// widgets wrap the same functions.
//
//   const ShiftChipData chip = ShiftChipData::forType(type, {.additional = true});
//   const QSizeF size = chip.measure();
//   chip.paint(painter, QRectF(topLeft, size));

#include "core/models/calendar_types.h"

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPainter;
struct ShiftTypeDto;

// large: detail panels and editors; small and dense: lists and the densest grids.
enum class ShiftChipSize { Dense, Small, Regular, Large };

struct ShiftChipSizeMetrics {
    qreal fontSize{};
    QMarginsF padding{};
};
[[nodiscard]] ShiftChipSizeMetrics shiftChipSizeMetrics(ShiftChipSize size);

struct ShiftChipTypeOptions {
    std::optional<QString> code{};  // instead of the shift type's code
    bool additional = false;
    std::optional<bool> bold{};
    std::optional<qreal> minWidth{};
    ShiftChipSize size = ShiftChipSize::Regular;
    bool strikethrough = false;
};

struct ShiftChipHexOptions {
    bool free = false;
    std::optional<qreal> minWidth{};
    QString tooltip{};
};

struct ShiftChipData {
    QString code{};
    QColor color{};
    bool free = false;
    bool additional = false;
    ShiftChipSize size = ShiftChipSize::Regular;
    std::optional<bool> bold{};
    std::optional<qreal> minWidth{};
    QString tooltip{};
    bool strikethrough = false;

    [[nodiscard]] static ShiftChipData forType(const ShiftTypeDto &type, const ShiftChipTypeOptions &options = {});
    [[nodiscard]] static ShiftChipData hex(const QString &code, const std::optional<QString> &colorText,
                                           ShiftChipSize size, const ShiftChipHexOptions &options = {});

    // A free type with code "X": a bare dash, no frame.
    [[nodiscard]] bool isFreeDay() const;
    [[nodiscard]] int weight() const;
    [[nodiscard]] QString label() const;
    // "Frei", "Dienst N", "Dienst N (Zusatzdienst)".
    [[nodiscard]] QString accessibleLabel() const;
    [[nodiscard]] QSizeF measure() const;
    // Draws the chip centred in box at its measured size.
    void paint(QPainter &painter, const QRectF &box) const;

    bool operator==(const ShiftChipData &) const = default;
};

class ShiftChip final : public QWidget {
    Q_OBJECT
public:
    explicit ShiftChip(ShiftChipData data, QWidget *parent = nullptr);
    ShiftChip(const QString &code, const QColor &color, QWidget *parent = nullptr);

    [[nodiscard]] static ShiftChip *forType(const ShiftTypeDto &type, const ShiftChipTypeOptions &options = {},
                                            QWidget *parent = nullptr);
    [[nodiscard]] static ShiftChip *hex(const QString &code, const std::optional<QString> &colorText,
                                        ShiftChipSize size, const ShiftChipHexOptions &options = {},
                                        QWidget *parent = nullptr);

    [[nodiscard]] const ShiftChipData &data() const { return m_data; }
    void setData(const ShiftChipData &data);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyData();
    ShiftChipData m_data;
};

// How the two times of an own-time chip are arranged.
enum class CustomTimeLayout { Stacked, Compact, Inline };

struct CustomTimeChipData {
    std::optional<LocalTime> start{};
    std::optional<LocalTime> end{};
    bool night = false;
    bool additional = false;
    CustomTimeLayout layout = CustomTimeLayout::Stacked;
    std::optional<qreal> fontSize{};
    QString tooltip{};
    bool strikethrough = false;

    [[nodiscard]] bool isMissingTime() const { return !start || !end; }
    // One text for inline, two lines otherwise ("?" and "?" without both times).
    [[nodiscard]] QStringList lines() const;
    [[nodiscard]] qreal effectiveFontSize() const;
    [[nodiscard]] QMarginsF padding() const;
    [[nodiscard]] QColor fill() const;
    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] QString accessibleLabel() const;
    // Natural size, before any shrinking.
    [[nodiscard]] QSizeF measure() const;
    // Draws the chip centred in box; the stacked forms shrink as a whole to
    // fit box (never grow), the inline form keeps its size.
    void paint(QPainter &painter, const QRectF &box) const;

    bool operator==(const CustomTimeChipData &) const = default;
};

class CustomTimeChip final : public QWidget {
    Q_OBJECT
public:
    explicit CustomTimeChip(CustomTimeChipData data, QWidget *parent = nullptr);

    [[nodiscard]] const CustomTimeChipData &data() const { return m_data; }
    void setData(const CustomTimeChipData &data);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyData();
    CustomTimeChipData m_data;
};
