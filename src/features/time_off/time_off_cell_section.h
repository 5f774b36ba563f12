#pragma once

// The time-off pieces placed next to a duty. For now the tiny label of a
// roster cell that carries time off: "NG?" while requested, "NG" for a
// decided day, "NG 2h" for an early end.
//
//   const TimeOffCellBadge badge = TimeOffCellBadge::of(*marker, metrics.dense);
//   badge.paint(painter, QRectF(topLeft, badge.measure()));

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;
struct TimeOffMarkerDto;

struct TimeOffCellBadge {
    QString text;
    bool requested = false;  // a white label with a thin border; decided ones are filled
    bool compact = false;    // the dense grid's smaller text

    [[nodiscard]] static TimeOffCellBadge of(const TimeOffMarkerDto &marker, bool compact);
    [[nodiscard]] static QString textOf(const TimeOffMarkerDto &marker);

    [[nodiscard]] QSizeF measure() const;
    // Centred in box at its measured size.
    void paint(QPainter &painter, const QRectF &box) const;

    friend bool operator==(const TimeOffCellBadge &, const TimeOffCellBadge &) = default;
};

enum class TimeOffCellParts { RequestOptions, ExistingMarker, Both };

// The time off beside a cell's duty: the existing marker's line. The request
// options join it when the time-off requests land; until then a section
// asked only for them stays empty.
class TimeOffCellSection final : public QWidget {
public:
    TimeOffCellSection(const TimeOffMarkerDto *marker, TimeOffCellParts parts, bool readOnly, bool dense,
                       int topSpacing, QWidget *parent = nullptr);
};

// The chip of a requested or approved time off on own-shift cards: the
// badge's text and what the request asks for.
class TimeOffMarkerChip final : public QWidget {
public:
    explicit TimeOffMarkerChip(const TimeOffMarkerDto &marker, QWidget *parent = nullptr);
};
