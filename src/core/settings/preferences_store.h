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
// Writes are flushed at once; a write the file system refuses throws
// PreferencesError.
//
// A file that cannot be read (damaged, garbage before its sections) is not
// written over: it is copied beside itself, and the store starts from the
// defaults; brokenFileCopy() names the copy for the notice of the start.

#include "core/state/provider.h"

#include <QString>
#include <QStringList>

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
    // Where the unreadable file found at the opening was kept, if it was.
    [[nodiscard]] const std::optional<QString> &brokenFileCopy() const { return m_brokenFileCopy; }

private:
    [[nodiscard]] static std::shared_ptr<PreferencesStore> open(std::unique_ptr<QSettings> settings);

    void put(const QString &key, const QString &encoded);
    void flush();
    [[nodiscard]] std::optional<QString> tagged(const QString &key, QChar tag) const;

    std::unique_ptr<QSettings> m_settings;
    std::optional<QString> m_brokenFileCopy;
};

// The German notice of a start from the defaults: the file was unreadable
// and its copy lies at copyPath.
[[nodiscard]] QString brokenPreferencesNotice(const QString &copyPath);

// The opened store. The application entry replaces it with the store it
// opened; without that every use fails.
extern const Provider<std::shared_ptr<PreferencesStore>> sharedPreferencesProvider;
