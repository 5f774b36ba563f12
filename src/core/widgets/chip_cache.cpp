/*
 * Keeps rendered pixmaps in a list ordered by use, with a hash that leads from key and pixel ratio
 * to the list's iterators. Both draw functions and pixmap() end in picture(), which moves a found
 * entry to the front or renders, stores and then evicts. List, index and byte total describe the
 * same entries, so code that adds or removes one must update all three.
 */
#include "core/widgets/chip_cache.h"

#include <QPainter>
#include <QRectF>

#include <cmath>

size_t qHash(const ChipCacheKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.kind, key.inputs, key.box.width(), key.box.height());
}

namespace {

// Widened before multiplying, so large sizes do not overflow int; 40 x 20 device pixels at depth
// 32 give 3200 bytes.
qint64 bytesOf(const QPixmap &pixmap)
{
    return qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
}

} // namespace

ChipPixmapCache::ChipPixmapCache(int capacity, qint64 byteLimit)
    : m_capacity(qMax(1, capacity)), m_byteLimit(qMax<qint64>(0, byteLimit))
{
}

void ChipPixmapCache::setLimits(int capacity, qint64 byteLimit)
{
    m_capacity = qMax(1, capacity);
    m_byteLimit = qMax<qint64>(0, byteLimit);
    evict();
}

void ChipPixmapCache::evict()
{
    // The most recent picture stays whatever its size: a caller holds it.
    while (m_entries.size() > 1
           && (int(m_entries.size()) > m_capacity || (m_byteLimit > 0 && m_bytes > m_byteLimit))) {
        // A reference into the list, so the byte count and the index are settled before pop_back
        // destroys the entry.
        const Entry &last = m_entries.back();
        m_bytes -= bytesOf(last.pixmap);
        m_index.remove(Slot{last.key, last.ratio});
        m_entries.pop_back();
    }
}

const QPixmap &ChipPixmapCache::pixmap(const ChipCacheKey &key, qreal devicePixelRatio, const PaintFunction &paint)
{
    return picture(key, devicePixelRatio, paint, false);
}

const QPixmap &ChipPixmapCache::picture(const ChipCacheKey &key, qreal devicePixelRatio, const PaintFunction &paint,
                                        bool opaque)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const Slot slot{key, ratio};
    if (const auto found = m_index.constFind(slot); found != m_index.constEnd()) {
        // splice relinks the node without copying it, so the iterators held in the index stay
        // valid.
        m_entries.splice(m_entries.begin(), m_entries, *found);
        return m_entries.front().pixmap;
    }

    // Rounded up so no edge is cut: 10.5 logical pixels at ratio 1.5 are 15.75, hence 16. An empty
    // box still gets one pixel, as a null pixmap cannot be painted on.
    const QSize device(qMax(1, int(std::ceil(key.box.width() * ratio))),
                       qMax(1, int(std::ceil(key.box.height() * ratio))));
    QPixmap image(device);
    image.setDevicePixelRatio(ratio);
    // A transparent fill gives the picture its alpha channel; an opaque one keeps it without.
    image.fill(opaque ? Qt::black : Qt::transparent);
    {
        // The block ends the painter before the pixmap is moved into the list.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        paint(p, QRectF(QPointF(0, 0), key.box));
    }
    ++m_renders;

    m_bytes += bytesOf(image);
    m_entries.push_front(Entry{key, ratio, std::move(image)});
    m_index.insert(slot, m_entries.begin());
    evict();
    // Valid until this entry is evicted or the cache is cleared.
    return m_entries.front().pixmap;
}

void ChipPixmapCache::draw(QPainter &painter, const QPointF &topLeft, const ChipCacheKey &key,
                           const PaintFunction &paint)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    painter.drawPixmap(topLeft, pixmap(key, ratio, paint));
}

// The slot does not record opacity: for a key used both ways, the first render would decide for
// both.
void ChipPixmapCache::drawOpaque(QPainter &painter, const QPointF &topLeft, const ChipCacheKey &key,
                                 const PaintFunction &paint)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    painter.drawPixmap(topLeft, picture(key, ratio, paint, true));
}

void ChipPixmapCache::clear()
{
    m_index.clear();
    m_entries.clear();
    m_bytes = 0;
}
