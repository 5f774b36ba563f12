#pragma once

// Pictures of small marks (chips, badges, dots), each rendered once by the
// mark's own paint function and then only copied, so that a grid of
// thousands of cells draws no text per frame. Entries are keyed by the mark's
// kind, a text of its inputs, its box and the device pixel ratio, and the
// least recently used ones are dropped when the cache holds more pictures or
// more bytes than its limits.
//
//   ChipPixmapCache cache;
//   const ChipCacheKey key{kShiftChip, chip.code + chip.color.name(), box.size()};
//   cache.draw(painter, box.topLeft(), key, [&](QPainter &p, const QRectF &r) { chip.paint(p, r); });

#include <QHash>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <list>

class QPainter;
class QRectF;

struct ChipCacheKey {
    quint16 kind = 0;  // which mark; the caller's own numbering
    QString inputs;    // everything the mark's look depends on
    QSizeF box;        // logical pixels

    friend bool operator==(const ChipCacheKey &, const ChipCacheKey &) = default;
};

[[nodiscard]] size_t qHash(const ChipCacheKey &key, size_t seed = 0) noexcept;

class ChipPixmapCache final {
public:
    using PaintFunction = std::function<void(QPainter &, const QRectF &)>;

    // byteLimit 0: no limit on the pictures' bytes.
    explicit ChipPixmapCache(int capacity = 1024, qint64 byteLimit = 0);

    // The picture of the mark at the ratio; paint draws it into a box of
    // key.box at the origin, once per key and ratio.
    [[nodiscard]] const QPixmap &pixmap(const ChipCacheKey &key, qreal devicePixelRatio, const PaintFunction &paint);
    // Copies the picture to topLeft at the painter's device pixel ratio.
    void draw(QPainter &painter, const QPointF &topLeft, const ChipCacheKey &key, const PaintFunction &paint);
    // As draw, for a picture whose paint covers the whole box opaquely (a
    // cell's background): kept without an alpha channel, so drawing it is a
    // plain copy. The kind must never be drawn with draw() too.
    void drawOpaque(QPainter &painter, const QPointF &topLeft, const ChipCacheKey &key, const PaintFunction &paint);

    [[nodiscard]] int size() const { return int(m_entries.size()); }
    [[nodiscard]] int capacity() const { return m_capacity; }
    // The pictures' pixels, in bytes.
    [[nodiscard]] qint64 bytes() const { return m_bytes; }
    [[nodiscard]] qint64 byteLimit() const { return m_byteLimit; }
    // Drops the least recently used pictures that no longer fit.
    void setLimits(int capacity, qint64 byteLimit);
    // Renders since construction: a repeated key at one ratio renders once.
    [[nodiscard]] int renderCount() const { return m_renders; }
    void clear();

private:
    [[nodiscard]] const QPixmap &picture(const ChipCacheKey &key, qreal devicePixelRatio, const PaintFunction &paint,
                                         bool opaque);

    struct Entry {
        ChipCacheKey key;
        qreal ratio = 1;
        QPixmap pixmap;
    };
    struct Slot {
        ChipCacheKey key;
        qreal ratio = 1;
        friend bool operator==(const Slot &, const Slot &) = default;
        friend size_t qHash(const Slot &slot, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, slot.key, slot.ratio);
        }
    };

    void evict();

    int m_capacity;
    qint64 m_byteLimit;
    qint64 m_bytes = 0;
    int m_renders = 0;
    std::list<Entry> m_entries;  // most recently used first
    QHash<Slot, std::list<Entry>::iterator> m_index;
};
