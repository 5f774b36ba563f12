// Feeds arbitrary bytes through what the program reads from its own files:
// the preferences file (every value by key, and the settings and server
// profiles the program builds from it), the server profiles' JSON and the
// stored accounts' JSON, joined into the list of known servers. A damaged
// file must read as defaults: any exception, a crash or undefined behaviour
// is a finding.

#include "fuzz_support.h"

#include "core/auth/accounts_controller.h"
#include "core/auth/server_profiles.h"
#include "core/auth/stored_accounts.h"
#include "core/models/json_utils.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/settings/settings_controller.h"
#include "core/state/provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A fresh preferences file (earlier runs' copies of broken files removed).
QString freshPreferencesPath()
{
    static QTemporaryDir folder;
    QDir(folder.path()).removeRecursively();
    QDir().mkpath(folder.path());
    return QDir(folder.path()).filePath(QStringLiteral("prefs.ini"));
}

// What the start builds from the preferences.
void buildFrom(const std::shared_ptr<PreferencesStore> &store)
{
    ProviderScope scope;
    scope.overrideWithValue(sharedPreferencesProvider, store);
    (void)scope.read(settingsControllerProvider);
    (void)scope.read(advancedOptionsProvider);
    (void)scope.read(serverProfilesProvider);
}

// The bytes as the preferences file, read as the program reads it at the start.
void readPreferencesFile(const QByteArray &bytes)
{
    const QString path = freshPreferencesPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(bytes);
    }
    const std::shared_ptr<PreferencesStore> store = PreferencesStore::openAt(path);
    for (const QString &key : store->keys()) {
        (void)store->getString(key);
        (void)store->getInt(key);
        (void)store->getBool(key);
    }
    buildFrom(store);
}

// The bytes as the values the program keeps as texts: the server address
// and the profile list (JSON).
void readPreferenceValues(const QByteArray &bytes)
{
    const std::shared_ptr<PreferencesStore> store = PreferencesStore::openAt(freshPreferencesPath());
    const QString text = QString::fromUtf8(bytes);
    try {
        store->setString(PreferenceKeys::serverBaseUrl(), text);
        store->setString(PreferenceKeys::serverProfiles(), text);
    } catch (const PreferencesError &) {
        return;
    }
    buildFrom(store);
}

// The bytes as the stored profile list and as the stored accounts, joined as the server list joins them.
void readStoredJson(const QByteArray &bytes)
{
    const Json json = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return;
    ServerProfiles profiles{{}, true};
    try {
        profiles.servers = decodeList<ServerProfile>(field(json, "servers"), ServerProfile::fromJson);
        for (const ServerProfile &profile : profiles.servers)
            (void)ServerProfile::fromJson(profile.toJson());
    } catch (const ModelError &) {
    }
    AccountsState accounts;
    accounts.loaded = true;
    try {
        QStringList skipped;
        const StoredAccounts stored = StoredAccounts::fromJson(json, &skipped);
        accounts.accounts = stored.accounts;
        accounts.activeId = stored.activeId;
        (void)StoredAccounts::fromJson(stored.toJson());
    } catch (const ModelError &) {
    }
    for (const StoredAccount &account : accounts.accounts)
        (void)account.toString();
    const QString current = profiles.servers.isEmpty() ? QStringLiteral("https://api.velmoranthix.at/api")
                                                       : profiles.servers.first().baseUrl;
    for (const ServerEntry &entry : buildKnownServers(profiles, accounts, current))
        (void)entry.toString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The settings need an application (its name places nothing here: the file is given).
    static int argc = 1;
    static char name[] = "settings_fuzz";
    static char *argv[] = {name, nullptr};
    static const std::unique_ptr<QCoreApplication> app =
        QCoreApplication::instance() ? nullptr : std::make_unique<QCoreApplication>(argc, argv);
    fuzz_support::silenceLogs();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    readPreferencesFile(bytes);
    readPreferenceValues(bytes);
    readStoredJson(bytes);
    return 0;
}
