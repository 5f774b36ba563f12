#include "core/widgets/icons.h"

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
#include <QSvgRenderer>

#include <array>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcIcons, "velmoranthix.widgets.icons")

namespace {

struct IconFile {
    Icon icon;
    const char *name;
};

// Outlined with fill 0 throughout; the filled bell alone carries a meaning
// (unread notifications). The build copies exactly these files: keep the
// list in src/core/widgets/CMakeLists.txt in step.
constexpr std::array kIconFiles{
    IconFile{Icon::Add, "add"},
    IconFile{Icon::ArrowBack, "arrow_back"},
    IconFile{Icon::ArrowDropDown, "arrow_drop_down"},
    IconFile{Icon::ArrowForward, "arrow_forward"},
    IconFile{Icon::Bedtime, "bedtime"},
    IconFile{Icon::CalendarMonth, "calendar_month"},
    IconFile{Icon::Check, "check"},
    IconFile{Icon::CheckCircle, "check_circle"},
    IconFile{Icon::CheckCircleFilled, "check_circle-fill"},
    IconFile{Icon::ChevronLeft, "chevron_left"},
    IconFile{Icon::ChevronRight, "chevron_right"},
    IconFile{Icon::Close, "close"},
    IconFile{Icon::CloudOff, "cloud_off"},
    IconFile{Icon::Code, "code"},
    IconFile{Icon::ContactPhone, "contact_phone"},
    IconFile{Icon::ContentCopy, "content_copy"},
    IconFile{Icon::Dns, "dns"},
    IconFile{Icon::DoneAll, "done_all"},
    IconFile{Icon::Domain, "domain"},
    IconFile{Icon::Drafts, "drafts"},
    IconFile{Icon::Edit, "edit"},
    IconFile{Icon::Error, "error"},
    IconFile{Icon::ExploreOff, "explore_off"},
    IconFile{Icon::Flag, "flag"},
    IconFile{Icon::FlashlightOff, "flashlight_off"},
    IconFile{Icon::FlashlightOn, "flashlight_on"},
    IconFile{Icon::FormatListNumbered, "format_list_numbered"},
    IconFile{Icon::Forum, "forum"},
    IconFile{Icon::Group, "group"},
    IconFile{Icon::Gavel, "gavel"},
    IconFile{Icon::GroupAdd, "group_add"},
    IconFile{Icon::Help, "help"},
    IconFile{Icon::History, "history"},
    IconFile{Icon::Hourglass, "hourglass_empty"},
    IconFile{Icon::HowToReg, "how_to_reg"},
    IconFile{Icon::Image, "image"},
    IconFile{Icon::Inbox, "inbox"},
    IconFile{Icon::Info, "info"},
    IconFile{Icon::Inventory, "inventory_2"},
    IconFile{Icon::Keyboard, "keyboard"},
    IconFile{Icon::Lock, "lock"},
    IconFile{Icon::LockOpen, "lock_open"},
    IconFile{Icon::Logout, "logout"},
    IconFile{Icon::Mail, "mail"},
    IconFile{Icon::MarkEmailUnread, "mark_email_unread"},
    IconFile{Icon::MoreHoriz, "more_horiz"},
    IconFile{Icon::MoreVert, "more_vert"},
    IconFile{Icon::NoPhotography, "no_photography"},
    IconFile{Icon::Notifications, "notifications"},
    IconFile{Icon::NotificationsFilled, "notifications-fill"},
    IconFile{Icon::OpenInNew, "open_in_new"},
    IconFile{Icon::Palette, "palette"},
    IconFile{Icon::PersonAdd, "person_add"},
    IconFile{Icon::PhotoLibrary, "photo_library"},
    IconFile{Icon::Pin, "pin"},
    IconFile{Icon::Print, "print"},
    IconFile{Icon::RateReview, "rate_review"},
    IconFile{Icon::ReceiptLong, "receipt_long"},
    IconFile{Icon::Redo, "redo"},
    IconFile{Icon::Refresh, "refresh"},
    IconFile{Icon::Remove, "remove"},
    IconFile{Icon::Schedule, "schedule"},
    IconFile{Icon::Search, "search"},
    IconFile{Icon::Settings, "settings"},
    IconFile{Icon::Sick, "sick"},
    IconFile{Icon::Storefront, "storefront"},
    IconFile{Icon::SwapHoriz, "swap_horiz"},
    IconFile{Icon::Table, "table"},
    IconFile{Icon::Today, "today"},
    IconFile{Icon::TrendingUp, "trending_up"},
    IconFile{Icon::Undo, "undo"},
    IconFile{Icon::Verified, "verified"},
    IconFile{Icon::Visibility, "visibility"},
    IconFile{Icon::VisibilityOff, "visibility_off"},
    IconFile{Icon::Warning, "warning"},
    IconFile{Icon::WifiOff, "wifi_off"},
    // Plan review
    IconFile{Icon::Autorenew, "autorenew"},
    IconFile{Icon::CropLandscape, "crop_landscape"},
    IconFile{Icon::CropPortrait, "crop_portrait"},
    IconFile{Icon::Event, "event"},
    IconFile{Icon::Mouse, "mouse"},
    IconFile{Icon::Person, "person"},
    IconFile{Icon::PictureAsPdf, "picture_as_pdf"},
    IconFile{Icon::TaskAlt, "task_alt"},
    // Activity log
    IconFile{Icon::Delete, "delete"},
    IconFile{Icon::EditCalendar, "edit_calendar"},
    IconFile{Icon::Healing, "healing"},
    IconFile{Icon::Nightlight, "nightlight"},
    IconFile{Icon::VolunteerActivism, "volunteer_activism"},
    IconFile{Icon::WbSunny, "wb_sunny"},
    // Administration sections
    IconFile{Icon::Shield, "shield"},
    // My shifts
    IconFile{Icon::ArrowUpward, "arrow_upward"},
    IconFile{Icon::EventAvailable, "event_available"},
    IconFile{Icon::LightMode, "light_mode"},
    IconFile{Icon::SentimentDissatisfied, "sentiment_dissatisfied"},
    // Onboarding and registration
    IconFile{Icon::QrCodeScanner, "qr_code_scanner"},
    IconFile{Icon::AlternateEmail, "alternate_email"},
    IconFile{Icon::MarkEmailRead, "mark_email_read"},
    IconFile{Icon::Terminal, "terminal"},
    // Notification centre
    IconFile{Icon::Alarm, "alarm"},
    IconFile{Icon::Cancel, "cancel"},
    IconFile{Icon::EventBusy, "event_busy"},
    IconFile{Icon::FactCheck, "fact_check"},
    IconFile{Icon::FrontHand, "front_hand"},
    IconFile{Icon::HourglassBottom, "hourglass_bottom"},
    IconFile{Icon::MedicalServices, "medical_services"},
    IconFile{Icon::Report, "report"},
    IconFile{Icon::SyncProblem, "sync_problem"},
    IconFile{Icon::Tune, "tune"},
    IconFile{Icon::Update, "update"},
    IconFile{Icon::VerifiedUser, "verified_user"},
    // Swaps
    IconFile{Icon::SwapVert, "swap_vert"},
    // Administration overview
    IconFile{Icon::Key, "key"},
    IconFile{Icon::QrCode, "qr_code"},
    // Self-update
    IconFile{Icon::Sync, "sync"},
    IconFile{Icon::Download, "download"},
    IconFile{Icon::RestartAlt, "restart_alt"},
    // Market
    IconFile{Icon::Block, "block"},
    IconFile{Icon::StickyNote, "sticky_note_2"},
    IconFile{Icon::KeyboardArrowDown, "keyboard_arrow_down"},
    IconFile{Icon::KeyboardArrowUp, "keyboard_arrow_up"},
    // Time off
    IconFile{Icon::DarkMode, "dark_mode"},
    IconFile{Icon::AccountBalanceWallet, "account_balance_wallet"},
    IconFile{Icon::DateRange, "date_range"},
    // Sick reports
    IconFile{Icon::PhotoCamera, "photo_camera"},
    IconFile{Icon::UploadFile, "upload_file"},
    IconFile{Icon::Call, "call"},
    IconFile{Icon::Favorite, "favorite"},
    // Station contacts
    IconFile{Icon::ArrowDownward, "arrow_downward"},
    // Sick attachments
    IconFile{Icon::BrokenImage, "broken_image"},
    IconFile{Icon::HideImage, "hide_image"},
    // Administration screen and menu
    IconFile{Icon::Badge, "badge"},
    IconFile{Icon::Dashboard, "dashboard"},
    IconFile{Icon::DomainDisabled, "domain_disabled"},
    IconFile{Icon::Savings, "savings"},
    IconFile{Icon::StackedBarChart, "stacked_bar_chart"},
};

constexpr bool iconFilesFollowTheEnum()
{
    for (std::size_t i = 0; i < kIconFiles.size(); ++i) {
        if (kIconFiles[i].icon != Icon(i))
            return false;
    }
    return true;
}
static_assert(iconFilesFollowTheEnum(), "kIconFiles lists every Icon once, in the enum's order");
static_assert(kIconFiles.back().icon == Icon::StackedBarChart, "a new Icon goes into kIconFiles");

// Material's opacity of disabled content.
constexpr qreal kIconDisabledOpacity = 0.38;
// Far above what the screens use; only a flood of colours (an animation) gets there.
constexpr qsizetype kIconCacheLimit = 2048;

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
    pixels = qMax(1, pixels);
    const IconCacheKey key{icon, color.rgba(), pixels, devicePixelRatio};
    IconStore &store = iconStore();
    auto cached = store.pixmaps.constFind(key);
    if (cached != store.pixmaps.constEnd())
        return *cached;

    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!store.broken.contains(icon)) {
        QSvgRenderer renderer(iconSvg(icon));
        if (renderer.isValid()) {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, pixels, pixels));
            // The symbols are one-colour shapes: keep their coverage, take the colour.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), color);
        } else {
            reportBrokenIcon(icon);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    if (store.pixmaps.size() >= kIconCacheLimit)
        store.pixmaps.clear();
    store.pixmaps.insert(key, pixmap);
    return pixmap;
}

QColor disabledIconColor(const QColor &color)
{
    QColor faded = color;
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
        return renderIcon(m_icon, colorFor(mode), qMin(size.width(), size.height()), scale);
    }

    QString key() const override { return QStringLiteral("velmoranthix-icon"); }
    QString iconName() override { return ::iconName(m_icon); }
    bool isNull() override { return false; }
    QIconEngine *clone() const override { return new CatalogueIconEngine(m_icon, m_color, m_disabled); }

private:
    [[nodiscard]] QColor colorFor(QIcon::Mode mode) const
    {
        if (mode != QIcon::Disabled)
            return m_color;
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
    return QString::fromLatin1(kIconFiles[std::size_t(icon)].name);
}

void setIconDataDir(const QString &dataDir)
{
    IconStore &store = iconStore();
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
    return renderIcon(icon, color, qRound(size * devicePixelRatio), devicePixelRatio);
}

void paintIcon(QPainter &painter, const QRectF &rect, Icon icon, const QColor &color)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Whole device pixels, so that the pixmap is drawn one to one.
    const int pixels = int(std::floor(qMin(rect.width(), rect.height()) * ratio + 1e-6));
    if (pixels < 1)
        return;
    const qreal side = pixels / ratio;
    const QPointF corner = rect.center() - QPointF(side / 2, side / 2);
    const QPointF snapped(std::round(corner.x() * ratio) / ratio, std::round(corner.y() * ratio) / ratio);
    painter.drawPixmap(snapped, renderIcon(icon, color, pixels, ratio));
}

QIcon tintedIcon(Icon icon, const QColor &color, const QColor &disabledColor)
{
    return QIcon(new CatalogueIconEngine(icon, color, disabledColor));
}

QLabel *iconLabel(Icon icon, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(iconPixmap(icon, color, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}
