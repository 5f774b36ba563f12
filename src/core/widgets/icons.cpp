/*
 * Draws one-colour SVG symbols in a requested colour and caches the results. Pixmaps, painted
 * icons, labels and QIcons all end in renderIcon, which looks up the finished pixmap, else renders
 * the SVG, tints it and stores it. One store for the whole program holds the data folder, the file
 * contents, the icons known to be broken and the pixmaps; changing the folder empties all of it.
 * Sizes are logical pixels at the public functions and device pixels inside the renderer.
 */
#include "core/widgets/icons.h"

#include "core/widgets/svg_picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QSet>

#include <array>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcIcons, "velmoranthix.widgets.icons")

namespace {

struct IconFile {
    Icon icon;
    const char *name;
};

// From the enum's own list, so an Icon indexes its row.
constexpr std::array kIconFiles{
#define VELMORANTHIX_ICON(value, file) IconFile{Icon::value, file},
#include "core/widgets/icons.inc"
#undef VELMORANTHIX_ICON
};

// Material's opacity of disabled content.
constexpr qreal kIconDisabledOpacity = 0.38;
// Far above what the screens use; only a flood of colours (an animation) gets there.
constexpr qsizetype kIconCacheLimit = 2048;

// The ratio is part of the key because the pixmap carries it: 48 pixels at ratio 1 and at ratio 2
// have the same image size but different logical sizes.
struct IconCacheKey {
    Icon icon;
    QRgb rgba;
    int pixels;
    qreal devicePixelRatio;
    friend bool operator==(const IconCacheKey &, const IconCacheKey &) = default;
};

size_t qHash(const IconCacheKey &key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.icon), key.rgba, key.pixels, key.devicePixelRatio);
}

struct IconStore {
    QString dataDir;
    QHash<Icon, QByteArray> svgs;
    QSet<Icon> broken;  // reported once, then skipped
    QHash<IconCacheKey, QPixmap> pixmaps;
};

IconStore &iconStore()
{
    static IconStore store;
    return store;
}

QString defaultIconDataDir()
{
    // Read afresh on each call, so a default folder is never kept in the store.
    const QString fromEnvironment = qEnvironmentVariable("VELMORANTHIX_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}

const QByteArray &iconSvg(Icon icon)
{
    IconStore &store = iconStore();
    auto found = store.svgs.constFind(icon);
    if (found != store.svgs.constEnd())
        return *found;
    QFile file(iconFilePath(icon));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // A file that cannot be opened is stored as empty bytes, so it is not read again until the
    // store is reset. The returned reference points into the hash; use it before the next insert
    // or reset.
    return *store.svgs.insert(icon, bytes);
}

void reportBrokenIcon(Icon icon)
{
    iconStore().broken.insert(icon);
    qCWarning(lcIcons, "Symbol fehlt oder ist beschädigt: %s", qPrintable(iconFilePath(icon)));
}

// A square of pixels device pixels for a screen of the ratio.
QPixmap renderIcon(Icon icon, const QColor &color, int pixels, qreal devicePixelRatio)
{
    // Sizes of 0 or less become 1, so there is always an image to paint on and to cache.
    pixels = qMax(1, pixels);
    const IconCacheKey key{icon, color.rgba(), pixels, devicePixelRatio};
    IconStore &store = iconStore();
    auto cached = store.pixmaps.constFind(key);
    if (cached != store.pixmaps.constEnd())
        return *cached;

    QImage image;
    if (!store.broken.contains(icon)) {
        image = renderSvgPicture(iconSvg(icon), pixels);
        if (!image.isNull()) {
            QPainter painter(&image);
            // The symbols are one-colour shapes: keep their coverage, take the colour.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), color);
        } else {
            reportBrokenIcon(icon);
        }
    }
    // A broken icon becomes a transparent square of the requested size, cached like any other, so
    // callers need no special case.
    if (image.isNull()) {
        image = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // Drops the whole cache instead of single entries. Pixmaps already handed out stay valid,
    // since QPixmap shares its data by reference count.
    if (store.pixmaps.size() >= kIconCacheLimit)
        store.pixmaps.clear();
    store.pixmaps.insert(key, pixmap);
    return pixmap;
}

QColor disabledIconColor(const QColor &color)
{
    QColor faded = color;
    // Scales the colour's own alpha instead of replacing it: an alpha of 0.5 becomes 0.19.
    faded.setAlphaF(color.alphaF() * kIconDisabledOpacity);
    return faded;
}

// Renders on demand through the cache, so a QIcon is sharp at whatever size
// and ratio a style asks for.
class CatalogueIconEngine final : public QIconEngine {
public:
    CatalogueIconEngine(Icon icon, QColor color, QColor disabled)
        : m_icon(icon), m_color(std::move(color)), m_disabled(std::move(disabled))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        paintIcon(*painter, rect, m_icon, colorFor(mode));
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // The symbols are square, so the shorter side decides.
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // size is in device pixels here.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // Passes the size on unmultiplied, with scale used only as the pixmap's ratio; multiplying
        // again would make the icon too large.
        return renderIcon(m_icon, colorFor(mode), qMin(size.width(), size.height()), scale);
    }

    QString key() const override { return QStringLiteral("velmoranthix-icon"); }
    QString iconName() override { return ::iconName(m_icon); }
    bool isNull() override { return false; }
    // QIcon asks for a copy when it detaches; the engine holds only values, so copying them is
    // enough.
    QIconEngine *clone() const override { return new CatalogueIconEngine(m_icon, m_color, m_disabled); }

private:
    [[nodiscard]] QColor colorFor(QIcon::Mode mode) const
    {
        if (mode != QIcon::Disabled)
            return m_color;
        // An invalid colour, the default of tintedIcon, means that the normal colour is faded.
        return m_disabled.isValid() ? m_disabled : disabledIconColor(m_color);
    }

    Icon m_icon;
    QColor m_color;
    QColor m_disabled;
};

} // namespace

const QList<Icon> &catalogueIcons()
{
    static const QList<Icon> icons = [] {
        QList<Icon> all;
        for (const IconFile &file : kIconFiles)
            all.append(file.icon);
        return all;
    }();
    return icons;
}

QString iconName(Icon icon)
{
    // Works without a search because the enum and the table are generated from the same list in
    // the same order.
    return QString::fromLatin1(kIconFiles[std::size_t(icon)].name);
}

void setIconDataDir(const QString &dataDir)
{
    IconStore &store = iconStore();
    // Replaces everything at once: contents and pixmaps from the old folder would be wrong in the
    // new one, and icons marked broken get another try.
    store = IconStore{};
    store.dataDir = dataDir;
}

QString iconDataDir()
{
    const IconStore &store = iconStore();
    return store.dataDir.isEmpty() ? defaultIconDataDir() : store.dataDir;
}

QString iconFilePath(Icon icon)
{
    return QDir(iconDataDir()).filePath(QStringLiteral("icons/%1.svg").arg(iconName(icon)));
}

QString iconLicenseText(const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(QStringLiteral("icons/LICENSE.txt")));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcIcons, "Lizenztext der Symbole fehlt: %s", qPrintable(file.fileName()));
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QPixmap iconPixmap(Icon icon, const QColor &color, int size, qreal devicePixelRatio)
{
    // A size of 18 at ratio 1.25 gives 22.5, rounded to 23 device pixels.
    return renderIcon(icon, color, qRound(size * devicePixelRatio), devicePixelRatio);
}

void paintIcon(QPainter &painter, const QRectF &rect, Icon icon, const QColor &color)
{
    // The small amount added before rounding down keeps a product that floating-point error left
    // just under a whole number from losing a pixel.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Whole device pixels, so that the pixmap is drawn one to one.
    const int pixels = int(std::floor(qMin(rect.width(), rect.height()) * ratio + 1e-6));
    if (pixels < 1)
        return;
    // Back to logical units for centring. A 25 by 25 rect at (10, 10) with ratio 1.25 gives 31
    // pixels and a side of 24.8; the corner 10.1 is 12.625 device pixels, which snaps to 13, or
    // 10.4 logical.
    const qreal side = pixels / ratio;
    const QPointF corner = rect.center() - QPointF(side / 2, side / 2);
    const QPointF snapped(std::round(corner.x() * ratio) / ratio, std::round(corner.y() * ratio) / ratio);
    painter.drawPixmap(snapped, renderIcon(icon, color, pixels, ratio));
}

QIcon tintedIcon(Icon icon, const QColor &color, const QColor &disabledColor)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new CatalogueIconEngine(icon, color, disabledColor));
}

QLabel *iconLabel(Icon icon, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(iconPixmap(icon, color, size, label->devicePixelRatioF()));
    // The pixmap carries the label's ratio, so its logical size matches this fixed size up to
    // rounding.
    label->setFixedSize(size, size);
    return label;
}
