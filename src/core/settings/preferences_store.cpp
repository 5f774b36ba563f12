#include "core/settings/preferences_store.h"

#include <QSettings>

namespace {
constexpr QChar kTextTag = u's';
constexpr QChar kIntTag = u'i';
constexpr QChar kBoolTag = u'b';

QString encode(QChar tag, const QString &value)
{
    return QString(tag) + u':' + value;
}
} // namespace

PreferencesStore::PreferencesStore(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
}

PreferencesStore::~PreferencesStore() = default;

std::shared_ptr<PreferencesStore> PreferencesStore::openAt(const QString &path)
{
    return std::make_shared<PreferencesStore>(std::make_unique<QSettings>(path, QSettings::IniFormat));
}

std::shared_ptr<PreferencesStore> PreferencesStore::openDefault()
{
    return std::make_shared<PreferencesStore>(std::make_unique<QSettings>(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmoranthix"), QStringLiteral("Velmoranthix")));
}

std::optional<QString> PreferencesStore::tagged(const QString &key, QChar tag) const
{
    const QVariant raw = m_settings->value(key);
    if (!raw.isValid())
        return std::nullopt;
    const QString text = raw.toString();
    if (text.size() < 2 || text.at(0) != tag || text.at(1) != u':')
        return std::nullopt;
    return text.mid(2);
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
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    const auto text = tagged(key, kBoolTag);
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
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
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw PreferencesError(QStringLiteral("Einstellungen konnten nicht geschrieben werden (") + m_settings->fileName() + u')');
}

void PreferencesStore::put(const QString &key, const QString &encoded)
{
    m_settings->setValue(key, encoded);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw PreferencesError(QStringLiteral("Einstellungen konnten nicht geschrieben werden (") + m_settings->fileName() + u')');
}

QString PreferencesStore::fileName() const
{
    return m_settings->fileName();
}
