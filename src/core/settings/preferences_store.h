#pragma once

// The store of simple preferences (texts, 64-bit integers and booleans by
// key) on top of QSettings. QSettings' INI files hand every value back as
// text, so each value is written with a one-letter type tag and read back as
// exactly the type it was written with; reading it as another type gives none.
// A value without a tag (written into the file by hand) reads as text; where
// a number or a boolean is expected it is ignored. Every ignored value leaves
// a warning of the settings category saying why.
//
//   auto prefs = PreferencesStore::openAt(dir.filePath("prefs.ini"));
//   prefs->setInt(QStringLiteral("session.organizationId"), 5);
//   prefs->getInt(QStringLiteral("session.organizationId"));   // 5
//   prefs->getString(QStringLiteral("session.organizationId")); // none
//
// A change is in the store at once; the file is written at most once per
// kFlushInterval, from the event loop rather than inside the change, and
// when the store goes or the program ends. A write the file system refuses
// throws PreferencesError: at once where the folder cannot hold the file,
// else from the first change after the refused write.
//
// A damaged file (garbage before its sections, a value longer than
// kMaxValueSize, also over continued lines, a file over kMaxFileSize) is not
// written over: it is copied beside itself, and the
// store goes on with every value that could still be read; a user of the
// store that finds a value damaged calls reportDamage(). brokenFileCopy()
// names the copy for the notice.

#include "core/state/provider.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QSettings;

class PreferencesError final : public std::runtime_error {
public:
    explicit PreferencesError(const QString &reason) : std::runtime_error(reason.toStdString()) {}
};

class PreferencesStore final {
public:
    // Far more than any value this program writes (500 servers take about 150 KB).
    static constexpr qsizetype kMaxValueSize = 1024 * 1024;
    // The most of a file that is read: a larger one is damaged, and the
    // entries of its first kMaxFileSize - kMaxValueSize bytes are kept.
    static constexpr qint64 kMaxFileSize = qint64(4) * kMaxValueSize;
    static constexpr std::chrono::milliseconds kFlushInterval{300};

    explicit PreferencesStore(std::unique_ptr<QSettings> settings);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

    // An INI file at that path (tests use a temporary folder).
    [[nodiscard]] static std::shared_ptr<PreferencesStore> openAt(const QString &path);
    // The current user's preferences of this program.
    [[nodiscard]] static std::shared_ptr<PreferencesStore> openDefault();

    [[nodiscard]] std::optional<QString> getString(const QString &key) const;
    [[nodiscard]] std::optional<qint64> getInt(const QString &key) const;
    [[nodiscard]] std::optional<bool> getBool(const QString &key) const;
    [[nodiscard]] bool containsKey(const QString &key) const;
    [[nodiscard]] QStringList keys() const;

    void setString(const QString &key, const QString &value);
    void setInt(const QString &key, qint64 value);
    void setBool(const QString &key, bool value);
    // Removing an absent key is not an error.
    void remove(const QString &key);

    [[nodiscard]] QString fileName() const;
    // Where the damaged file was kept, if it was: at the opening or by reportDamage().
    [[nodiscard]] const std::optional<QString> &brokenFileCopy() const { return m_brokenFileCopy; }
    // A value that could not be read (what says which, for the log): keeps a
    // copy of the file once per run and tells the listener of it.
    void reportDamage(const QString &what);
    // Called with the copy once it exists (at once when it does already).
    void setDamageListener(std::function<void(const QString &copy)> listener);
    // Writes what is pending now (tests, before the file is copied, and when
    // the program is asked to end).
    void writeNow();
    // Writes what is pending and takes in what another copy of the program
    // wrote to the file since: a value merged with what is stored reads it here.
    void reload();

private:
    // An INI file; settings: the store's QSettings for path if made already, else null.
    [[nodiscard]] static std::shared_ptr<PreferencesStore> open(const QString &path, std::unique_ptr<QSettings> settings);

    void put(const QString &key, const QString &encoded);
    void checkWritable() const;
    void scheduleWrite();
    [[nodiscard]] std::optional<QString> tagged(const QString &key, QChar tag) const;

    std::unique_ptr<QSettings> m_settings;
    std::optional<QString> m_brokenFileCopy;
    std::function<void(const QString &)> m_damageListener;
    QTimer m_flushTimer;
    bool m_pending = false;
    bool m_writeFailed = false;
};

// The German notice of a damaged file: what was readable holds, and the
// copy of the file lies at copyPath.
[[nodiscard]] QString brokenPreferencesNotice(const QString &copyPath);

// The opened store. The application entry replaces it with the store it
// opened; without that every use fails.
extern const Provider<std::shared_ptr<PreferencesStore>> sharedPreferencesProvider;
