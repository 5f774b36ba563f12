#pragma once

// The small controls of the plan-change log: the pill, the kind badge, the
// date tile, the after-release tag, the section label, the chip of a plan
// value and the summary line of a change. Each painted one is a value with
// measure() and paint() first (as ShiftChipData), so that a list can paint
// its rows without a widget per row; the widgets wrap the same functions.
//
//   const PillData pill = logPillData(u"+1:30 h"_s, LogTone::More);
//   pill.paint(painter, QRectF(topLeft, pill.measure()));
//   const QList<LogLineItem> items = logChangeLineItems(change);   // chips and spans
//   const LogLineLayout line = LogLineLayout::of(items, 13, width); // wrapped like words

#include "core/models/plan_change_models.h"
#include "core/widgets/icons.h"
#include "core/widgets/pill.h"
#include "core/widgets/shift_chips.h"
#include "features/activity/log_wording.h"

#include <QAbstractButton>
#include <QColor>
#include <QDate>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// The log's text at a size and weight: the small body style, tabular figures.
[[nodiscard]] QFont logFont(qreal pixelSize, int weight);
// A wrapping plain-text label in the log's font and a colour.
[[nodiscard]] QLabel *logLabel(const QString &text, qreal pixelSize, int weight, const QColor &color,
                               QWidget *parent);
// One line left-aligned in rect, cut with an ellipsis; plain text.
void paintElidedLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color);

// An icon in the colour, centred in a circle tinted with it; the icon takes
// iconShare of the circle's diameter.
void paintTintedIconCircle(QPainter &painter, const QRectF &circle, Icon icon, const QColor &color, qreal iconShare);

struct LogToneColors {
    QColor fill;
    QColor border;
    QColor text;
};
[[nodiscard]] LogToneColors logToneColors(LogTone tone);
[[nodiscard]] QColor logKindColor(PlanChangeKind kind);
[[nodiscard]] Icon logKindIcon(PlanChangeKind kind);

// A fully rounded pill on one line, bold text in the tone's colours.
[[nodiscard]] PillData logPillData(const QString &text, LogTone tone, qreal fontSize = 12);

// A small circle tinted with the kind's colour around its icon.
struct LogKindBadgeData {
    PlanChangeKind kind = PlanChangeKind::Unknown;
    qreal diameter = 22;

    [[nodiscard]] QSizeF measure() const { return {diameter, diameter}; }
    void paint(QPainter &painter, const QRectF &box) const;
};

// The weekday in upper case (red on the weekend) above the day of the month.
struct LogDateTileData {
    QDate date;

    [[nodiscard]] QString weekdayText() const;
    [[nodiscard]] QString dayText() const;
    [[nodiscard]] bool weekend() const;
    [[nodiscard]] QColor weekdayColor() const;
    [[nodiscard]] QSizeF measure() const;
    void paint(QPainter &painter, const QRectF &box) const;
};

// "nach Freigabe" in the shortened tone, with small corners.
[[nodiscard]] PillData logAfterReleaseTagData();

// A plan value as the log shows it: "frei" for a free dash, a grey box with
// the times for an own time, else the shared shift chip.
struct LogCellChipData {
    enum class Form { FreeText, OwnTime, Shift };

    std::optional<PlanCellValue> value;
    bool struck = false;
    ShiftChipSize size = ShiftChipSize::Small;

    [[nodiscard]] Form form() const;
    // "frei", the own time with "+" for an additional duty, or the code.
    [[nodiscard]] QString text() const;
    [[nodiscard]] QSizeF measure() const;
    void paint(QPainter &painter, const QRectF &box) const;

    friend bool operator==(const LogCellChipData &, const LogCellChipData &) = default;
};

enum class LogSpanStyle { Normal, Struck, Muted };

struct LogLineSpan {
    QString text;
    LogSpanStyle style = LogSpanStyle::Normal;
    friend bool operator==(const LogLineSpan &, const LogLineSpan &) = default;
};

// One item of a summary line: a chip, or a run of text spans.
struct LogLineItem {
    std::optional<LogCellChipData> chip;
    QList<LogLineSpan> spans;
    friend bool operator==(const LogLineItem &, const LogLineItem &) = default;
};

// The time spans of a changed duty: a changed start or end shows the old
// time struck before the new one ("07:00–13:00 15:00", "13:00" struck).
[[nodiscard]] QList<LogLineSpan> logTimeSpans(const std::optional<PlanCellValue> &before,
                                              const std::optional<PlanCellValue> &after, LogSpanStyle normal,
                                              LogSpanStyle struck);
// What the summary line of a change shows, in order.
[[nodiscard]] QList<LogLineItem> logChangeLineItems(const PlanChange &change);

// The summary line flowed into a width: chips and words on as many rows as it takes.
struct LogLineLayout {
    struct Piece {
        QRectF rect;
        std::optional<LogCellChipData> chip;
        QList<LogLineSpan> fragments; // one word, possibly in several styles
    };
    QList<Piece> pieces;
    qreal fontSize = 13;
    QSizeF size;

    [[nodiscard]] static LogLineLayout of(const QList<LogLineItem> &items, qreal fontSize, qreal width);
    // The whole line on one row.
    [[nodiscard]] static qreal naturalWidth(const QList<LogLineItem> &items, qreal fontSize);
    void paint(QPainter &painter, const QPointF &origin) const;
};

class LogKindBadge final : public QWidget {
    Q_OBJECT
public:
    explicit LogKindBadge(PlanChangeKind kind, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LogKindBadgeData m_data;
};

class LogDateTile final : public QWidget {
    Q_OBJECT
public:
    explicit LogDateTile(const QDate &date, QWidget *parent = nullptr);
    [[nodiscard]] const LogDateTileData &data() const { return m_data; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LogDateTileData m_data;
};

// A small bold grey heading in upper case.
class LogSectionLabel final : public QLabel {
    Q_OBJECT
public:
    explicit LogSectionLabel(const QString &text, QWidget *parent = nullptr);
};

class LogCellChip final : public QWidget {
    Q_OBJECT
public:
    LogCellChip(const std::optional<PlanCellValue> &value, bool struck, ShiftChipSize size, QWidget *parent = nullptr);
    [[nodiscard]] const LogCellChipData &data() const { return m_data; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LogCellChipData m_data;
};

// The summary line; its height follows the width it gets.
class LogChangeLine final : public QWidget {
    Q_OBJECT
public:
    LogChangeLine(const PlanChange &change, qreal fontSize, QWidget *parent = nullptr);
    [[nodiscard]] const QList<LogLineItem> &items() const { return m_items; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<LogLineItem> m_items;
    qreal m_fontSize;
    LogLineLayout m_layout;
};

// A painted row that is one button: screen readers read its accessible name
// as a whole; Space, Enter and Return press it.
class LogRowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LogRowButton(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
