#include "core/settings/preferences_store.h"

#include "core/settings/settings_logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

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
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushInterval);
    QObject::connect(&m_flushTimer, &QTimer::timeout, &m_flushTimer, [this] { writeNow(); });
    // What is still pending when the program ends is written then.
    if (QCoreApplication *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, &m_flushTimer, [this] { writeNow(); });
}

PreferencesStore::~PreferencesStore()
{
    writeNow();
}

std::shared_ptr<PreferencesStore> PreferencesStore::openAt(const QString &path)
{
    // QSettings only after the look for overlong values: it reads the file whole.
    return open(path, nullptr);
}

std::shared_ptr<PreferencesStore> PreferencesStore::openDefault()
{
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmoranthix"),
                                                QStringLiteral("Velmoranthix"));
    const QString path = settings->fileName();
    return open(path, std::move(settings));
}

namespace {

// Keys this program writes: letters, digits, ".", "_" and "-". Anything else
// read from a damaged file is garbage that happened to hold a "=".
bool isCleanKey(const QString &key)
{
    if (key.isEmpty() || key.size() > 200)
        return false;
    return std::all_of(key.cbegin(), key.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_'
            || c == u'-';
    });
}

// A line that ends in an odd number of backslashes goes on in the next one:
// QSettings reads them as one.
bool continuesOnNextLine(const QByteArray &line)
{
    qsizetype end = line.size();
    while (end > 0 && (line.at(end - 1) == '\n' || line.at(end - 1) == '\r'))
        --end;
    qsizetype backslashes = 0;
    while (end - backslashes > 0 && line.at(end - backslashes - 1) == '\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

struct ScreenedFile {
    QByteArray kept;
    QStringList damage;
};

// The file without the values longer than a value may be (continued lines
// joined first) and cut at the file limit, read line by line: QSettings
// would read a 50 MB value whole, and every write would rewrite it. None when
// nothing had to go.
std::optional<ScreenedFile> screenFile(const QString &path)
{
    QFile file(path);
    if (file.size() <= PreferencesStore::kMaxValueSize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    constexpr qint64 kLineLimit = PreferencesStore::kMaxValueSize + 256;
    constexpr qint64 kPiece = 64 * 1024;
    // What a cut file keeps: room is left for one more value of any size, so
    // that the next change does not put it over the limit again.
    constexpr qint64 kKeptOfCutFile = PreferencesStore::kMaxFileSize - PreferencesStore::kMaxValueSize;
    ScreenedFile out;
    bool overlong = false;
    bool overCap = false;
    qsizetype keptOfCutFile = 0;
    QByteArray entry; // the lines of one entry so far, while short enough
    bool entryTooLong = false;
    qint64 read = 0;
    while (!file.atEnd()) {
        const QByteArray piece = file.readLine(kPiece);
        if (piece.isEmpty())
            break;
        read += piece.size();
        if (read > PreferencesStore::kMaxFileSize) {
            overCap = true;
            break;
        }
        if (!entryTooLong && entry.size() + piece.size() > kLineLimit) {
            entryTooLong = true;
            entry.clear();
        }
        if (!entryTooLong)
            entry += piece;
        const bool lineEnds = piece.endsWith('\n') || file.atEnd();
        if (!lineEnds || continuesOnNextLine(piece))
            continue;
        if (entryTooLong) {
            overlong = true;
        } else {
            out.kept += entry;
            if (!entry.endsWith('\n'))
                out.kept += '\n';
            if (out.kept.size() <= kKeptOfCutFile)
                keptOfCutFile = out.kept.size();
        }
        entry.clear();
        entryTooLong = false;
    }
    if (!overlong && !overCap)
        return std::nullopt;
    // An entry still open at the limit goes with what follows it.
    if (overCap)
        out.kept.truncate(keptOfCutFile);
    if (overlong)
        out.damage << QStringLiteral("ein Wert war länger als %1 MB").arg(PreferencesStore::kMaxValueSize / (1024 * 1024));
    if (overCap)
        out.damage << QStringLiteral("die Datei war größer als %1 MB").arg(PreferencesStore::kMaxFileSize / (1024 * 1024));
    return out;
}

// A copy beside the file; an earlier copy is never written over.
std::optional<QString> keepCopy(const QString &path)
{
    const QString stem = path + QStringLiteral(".defekt-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = stem;
    for (int n = 2; QFile::exists(copy); ++n)
        copy = stem + u'-' + QString::number(n);
    if (!QFile::copy(path, copy))
        return std::nullopt;
    return copy;
}

} // namespace

std::shared_ptr<PreferencesStore> PreferencesStore::open(const QString &path, std::unique_ptr<QSettings> settings)
{
    constexpr QSettings::Format format = QSettings::IniFormat;
    std::optional<QString> kept;
    QStringList damage;
    // An overlong value and what lies past the file limit are left out
    // before QSettings reads the file, whose original is kept first.
    if (const std::optional<ScreenedFile> screened = screenFile(path)) {
        settings.reset();
        kept = keepCopy(path);
        QFile rewritten(path);
        if (kept && rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate))
            rewritten.write(screened->kept);
        rewritten.close();
        damage << screened->damage;
    }
    if (!settings)
        settings = std::make_unique<QSettings>(path, format);
    // QSettings reads the file at the first look. What it could not read it
    // would drop with the next write, and it keeps the read error for good.
    const QStringList keys = settings->allKeys();
    const bool unreadable = settings->status() == QSettings::FormatError;
    if (unreadable)
        damage << QStringLiteral("die Datei war nicht lesbar");
    QList<std::pair<QString, QVariant>> readable;
    for (const QString &key : keys) {
        const QVariant value = settings->value(key);
        if (!isCleanKey(key))
            continue;
        if (value.toString().size() > kMaxValueSize) {
            damage << QStringLiteral("„%1“ war zu lang").arg(key);
            continue;
        }
        readable.push_back({key, value});
    }
    if (damage.isEmpty())
        return std::make_shared<PreferencesStore>(std::move(settings));

    settings.reset();
    if (!kept)
        kept = keepCopy(path);
    if (!kept) {
        // Without a copy the file is not written over: the store goes on
        // with what could be read of it.
        qCWarning(lcSettings).noquote()
            << QStringLiteral("Die Einstellungen waren beschädigt (%1) und konnten nicht kopiert werden (%2); es gilt, was lesbar war.")
                   .arg(damage.join(QStringLiteral(", ")), path);
        return std::make_shared<PreferencesStore>(std::make_unique<QSettings>(path, format));
    }
    qCWarning(lcSettings).noquote()
        << QStringLiteral("Die Einstellungen waren beschädigt (%1); eine Kopie liegt unter „%2“, es gilt, was lesbar war (%3 Werte).")
               .arg(damage.join(QStringLiteral(", ")), *kept)
               .arg(readable.size());
    // A fresh file with what was readable, the server address among it.
    if (!QFile::remove(path))
        qCWarning(lcSettings).noquote() << QStringLiteral("Die beschädigten Einstellungen konnten nicht entfernt werden (%1).").arg(path);
    auto fresh = std::make_unique<QSettings>(path, format);
    for (const auto &[key, value] : readable)
        fresh->setValue(key, value);
    auto store = std::make_shared<PreferencesStore>(std::move(fresh));
    store->m_brokenFileCopy = std::move(kept);
    store->m_pending = true;
    store->writeNow();
    return store;
}

void PreferencesStore::reportDamage(const QString &what)
{
    if (m_brokenFileCopy)
        return;
    // The file as it lies on disk, the damaged value read from it in it.
    m_brokenFileCopy = keepCopy(m_settings->fileName());
    qCWarning(lcSettings).noquote() << QStringLiteral("Einstellungen beschädigt: %1; eine Kopie liegt unter „%2“.")
                                           .arg(what, m_brokenFileCopy.value_or(QStringLiteral("(keine Kopie)")));
    if (m_brokenFileCopy && m_damageListener)
        m_damageListener(*m_brokenFileCopy);
}

void PreferencesStore::setDamageListener(std::function<void(const QString &copy)> listener)
{
    m_damageListener = std::move(listener);
    if (m_brokenFileCopy && m_damageListener)
        m_damageListener(*m_brokenFileCopy);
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
    checkWritable();
    m_settings->remove(key);
    scheduleWrite();
}

void PreferencesStore::put(const QString &key, const QString &encoded)
{
    checkWritable();
    m_settings->setValue(key, encoded);
    scheduleWrite();
}

void PreferencesStore::checkWritable() const
{
    if (m_writeFailed)
        throw PreferencesError(QStringLiteral("Einstellungen konnten nicht geschrieben werden (") + m_settings->fileName() + u')');
    // A folder that cannot hold the file, or a folder in the file's place,
    // refuses at once, not only at the write after the interval.
    const QFileInfo file(m_settings->fileName());
    if (file.exists() && !file.isFile())
        throw PreferencesError(QStringLiteral("Einstellungen konnten nicht geschrieben werden (") + m_settings->fileName() + u')');
    QFileInfo folder(file.absolutePath());
    while (!folder.exists() && !folder.isRoot() && folder.absolutePath() != folder.absoluteFilePath())
        folder = QFileInfo(folder.absolutePath());
    if (folder.exists() && !folder.isDir())
        throw PreferencesError(QStringLiteral("Einstellungen konnten nicht geschrieben werden (") + m_settings->fileName() + u')');
}

void PreferencesStore::scheduleWrite()
{
    m_pending = true;
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void PreferencesStore::writeNow()
{
    m_flushTimer.stop();
    if (!m_pending)
        return;
    m_pending = false;
    m_settings->sync();
    // Only an access error says the write failed: a read error (the file
    // changed by another hand) stays reported after writes that worked.
    if (m_settings->status() == QSettings::AccessError) {
        m_writeFailed = true;
        qCWarning(lcSettings).noquote() << QStringLiteral("Einstellungen konnten nicht geschrieben werden (%1).")
                                               .arg(m_settings->fileName());
    }
}

void PreferencesStore::reload()
{
    // QSettings merges on sync: keys changed here are written, the others read anew.
    m_pending = true;
    writeNow();
}

QString PreferencesStore::fileName() const
{
    return m_settings->fileName();
}

QString brokenPreferencesNotice(const QString &copyPath)
{
    return QStringLiteral("Die Einstellungen waren beschädigt. Was lesbar war, gilt weiter; eine Kopie der alten Datei liegt "
                          "unter „%1“.")
        .arg(copyPath);
}

const Provider<std::shared_ptr<PreferencesStore>> sharedPreferencesProvider(
    QStringLiteral("sharedPreferences"), [](Ref &) -> std::shared_ptr<PreferencesStore> {
        throw std::logic_error("sharedPreferencesProvider must be overridden with the loaded instance.");
    });
