#include "core/settings/preferences_store.h"

#include "core/settings/settings_logging.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>

namespace {
constexpr QChar kTextTag = u's';
constexpr QChar kIntTag = u'i';
constexpr QChar kBoolTag = u'b';

QString encode(QChar tag, const QString &value)
{
    return QString(tag) + u':' + value;
}

// The tag a stored value starts with, or none for a value written by hand.
std::optional<QChar> typeTagOf(const QString &text)
{
    if (text.size() < 2 || text.at(1) != u':')
        return std::nullopt;
    const QChar tag = text.at(0);
    if (tag == kTextTag || tag == kIntTag || tag == kBoolTag)
        return tag;
    return std::nullopt;
}

QString typeName(QChar tag)
{
    if (tag == kIntTag)
        return QStringLiteral("eine Zahl");
    if (tag == kBoolTag)
        return QStringLiteral("ein Wahrheitswert (true oder false)");
    return QStringLiteral("ein Text");
}

void reportIgnored(const QString &key, const QString &why)
{
    qCWarning(lcSettings).noquote() << QStringLiteral("Die Einstellung „%1“ wird nicht beachtet: %2").arg(key, why);
}
} // namespace

PreferencesStore::PreferencesStore(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
}

PreferencesStore::~PreferencesStore() = default;

std::shared_ptr<PreferencesStore> PreferencesStore::openAt(const QString &path)
{
    return open(std::make_unique<QSettings>(path, QSettings::IniFormat));
}

std::shared_ptr<PreferencesStore> PreferencesStore::openDefault()
{
    return open(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmoranthix"),
                                            QStringLiteral("Velmoranthix")));
}

std::shared_ptr<PreferencesStore> PreferencesStore::open(std::unique_ptr<QSettings> settings)
{
    // QSettings reads the file at the first look. What it could not read it
    // would drop with the next write, and it keeps the read error for good.
    (void)settings->allKeys();
    if (settings->status() != QSettings::FormatError)
        return std::make_shared<PreferencesStore>(std::move(settings));
    const QString path = settings->fileName();
    const QSettings::Format format = settings->format();
    settings.reset();
    // An earlier copy is never written over.
    const QString stem = path + QStringLiteral(".defekt-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = stem;
    for (int n = 2; QFile::exists(copy); ++n)
        copy = stem + u'-' + QString::number(n);
    std::optional<QString> kept;
    if (QFile::copy(path, copy)) {
        kept = copy;
        qCWarning(lcSettings).noquote()
            << QStringLiteral("Die Einstellungen waren nicht lesbar; eine Kopie liegt unter „%1“, es gelten die Voreinstellungen.")
                   .arg(copy);
    } else {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("Die Einstellungen waren nicht lesbar und konnten nicht kopiert werden (%1); es gilt, was lesbar war.")
                   .arg(path);
    }
    // Without a copy the file is not removed: the store goes on with what
    // could be read of it.
    if (!kept)
        return std::make_shared<PreferencesStore>(std::make_unique<QSettings>(path, format));
    if (!QFile::remove(path))
        qCWarning(lcSettings).noquote() << QStringLiteral("Die unlesbaren Einstellungen konnten nicht entfernt werden (%1).").arg(path);
    auto store = std::make_shared<PreferencesStore>(std::make_unique<QSettings>(path, format));
    store->m_brokenFileCopy = std::move(kept);
    return store;
}

std::optional<QString> PreferencesStore::tagged(const QString &key, QChar tag) const
{
    const QVariant raw = m_settings->value(key);
    if (!raw.isValid())
        return std::nullopt;
    const QString text = raw.toString();
    const std::optional<QChar> found = typeTagOf(text);
    if (found == tag)
        return text.mid(2);
    // A value written into the file by hand has no tag; where text is
    // expected it is taken as it stands.
    if (!found && tag == kTextTag)
        return text;
    if (found)
        reportIgnored(key, QStringLiteral("Erwartet wird %1, gespeichert ist %2.").arg(typeName(tag), typeName(*found)));
    else
        reportIgnored(key, QStringLiteral("Erwartet wird %1 mit der Kennung „%2:“ davor, der Wert „%3“ hat keine.")
                               .arg(typeName(tag), QString(tag), text));
    return std::nullopt;
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    return tagged(key, kTextTag);
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    const auto text = tagged(key, kIntTag);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    if (!ok) {
        reportIgnored(key, QStringLiteral("„%1“ ist keine ganze Zahl.").arg(*text));
        return std::nullopt;
    }
    return value;
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    const auto text = tagged(key, kBoolTag);
    if (!text)
        return std::nullopt;
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
    reportIgnored(key, QStringLiteral("„%1“ ist weder true noch false.").arg(*text));
    return std::nullopt;
}

bool PreferencesStore::containsKey(const QString &key) const
{
    return m_settings->contains(key);
}

QStringList PreferencesStore::keys() const
{
    return m_settings->allKeys();
}

void PreferencesStore::setString(const QString &key, const QString &value)
{
    put(key, encode(kTextTag, value));
}

void PreferencesStore::setInt(const QString &key, qint64 value)
{
    put(key, encode(kIntTag, QString::number(value)));
}

void PreferencesStore::setBool(const QString &key, bool value)
{
    put(key, encode(kBoolTag, value ? QStringLiteral("true") : QStringLiteral("false")));
}

void PreferencesStore::remove(const QString &key)
{
    m_settings->remove(key);
    flush();
}

void PreferencesStore::put(const QString &key, const QString &encoded)
{
    m_settings->setValue(key, encoded);
    flush();
}

void PreferencesStore::flush()
{
    m_settings->sync();
    // Only an access error says the write failed: a read error (the file
    // changed by another hand) stays reported after writes that worked.
    if (m_settings->status() == QSettings::AccessError)
        throw PreferencesError(QStringLiteral("Einstellungen konnten nicht geschrieben werden (") + m_settings->fileName() + u')');
}

QString PreferencesStore::fileName() const
{
    return m_settings->fileName();
}

QString brokenPreferencesNotice(const QString &copyPath)
{
    return QStringLiteral("Die Einstellungen waren beschädigt und wurden zurückgesetzt. Eine Kopie der alten Datei liegt unter „%1“.")
        .arg(copyPath);
}

const Provider<std::shared_ptr<PreferencesStore>> sharedPreferencesProvider(
    QStringLiteral("sharedPreferences"), [](Ref &) -> std::shared_ptr<PreferencesStore> {
        throw std::logic_error("sharedPreferencesProvider must be overridden with the loaded instance.");
    });
