#pragma once

// The servers this client works with: the rules for a typed server address,
// the remembered servers (preference "servers.profiles": an own name, the
// last account used there, the time of last use) and the list of known
// servers that the server and account switchers show.

#include "core/api/server_address.h"
#include "core/auth/accounts_controller.h"
#include "core/settings/preferences_store.h"
#include "core/state/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The local development server: the example of the validation message.
[[nodiscard]] QString localDevServerBaseUrl();

// An error text for a typed address, or none: blanks, other schemes than
// http and https, addresses without host, and http to another computer
// (isInsecureServer) are refused.
[[nodiscard]] std::optional<QString> validateServerBaseUrl(const std::optional<QString> &text);
// isInsecureServer, httpsRequiredMessage and requireSecureServer live in
// core/api/server_address.h: the API client refuses such a server itself.
// The trimmed label, else "Produktion", else "Lokal", else the host (and port).
[[nodiscard]] QString serverDisplayName(const QString &address, const std::optional<QString> &label = std::nullopt);
[[nodiscard]] bool isProductionServer(const QString &address);
[[nodiscard]] bool isLocalDevServer(const QString &address);
// "1 Konto", otherwise "<n> Konten".
[[nodiscard]] QString accountCountLabel(int count);

struct ServerProfileChanges {
    std::optional<QString> label = std::nullopt;
    std::optional<QString> lastActiveAccountId = std::nullopt;
    std::optional<QDateTime> lastUsedAt = std::nullopt;
    bool clearLabel = false; // wins over label
};

struct ServerProfile {
    QString baseUrl; // normalised
    std::optional<QString> label;
    std::optional<QString> lastActiveAccountId;
    std::optional<QDateTime> lastUsedAt;

    [[nodiscard]] static ServerProfile fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] ServerProfile copyWith(const ServerProfileChanges &changes) const;
    // "ServerProfile(address „label“)".
    [[nodiscard]] QString toString() const;

    friend bool operator==(const ServerProfile &, const ServerProfile &) = default;
};

struct ServerProfiles {
    QList<ServerProfile> servers;
    bool stored = false; // a list has been stored or read before

    [[nodiscard]] std::optional<ServerProfile> of(const QString &address) const;
    friend bool operator==(const ServerProfiles &, const ServerProfiles &) = default;
};

struct ServerEntry {
    QString baseUrl;
    QString displayName;
    QString hostLabel;
    std::optional<QString> label; // untrimmed, as the user typed it
    QList<StoredAccount> accounts; // most recently used first
    bool current = false;
    std::optional<QDateTime> lastUsedAt;

    [[nodiscard]] bool production() const { return isProductionServer(baseUrl); }
    [[nodiscard]] bool removable() const { return accounts.isEmpty() && !production() && !current; }
    [[nodiscard]] QString toString() const;

    friend bool operator==(const ServerEntry &, const ServerEntry &) = default;
};

// Every change publishes at once and then rewrites the whole preference; a
// refused write only reaches the debug output.
class ServerProfilesController final : public Controller<ServerProfiles> {
public:
    ServerProfiles build(Ref &ref) override;

    void recordUse(const QString &address, const std::optional<QString> &accountId = std::nullopt);
    // A label of blanks removes the label.
    void rename(const QString &address, const QString &label);
    void remove(const QString &address);
    // Adds profiles for the servers of the stored accounts (all of them
    // while no list was ever stored, later only the missing ones).
    void syncWith(const AccountsState &accounts);

private:
    void upsert(const QString &address, const ServerProfileChanges &changes);
    void store(QList<ServerProfile> servers);

    ProviderScope *m_scope = nullptr;
    std::shared_ptr<PreferencesStore> m_preferences;
    // The list as last read or written here.
    QList<ServerProfile> m_base;
};

extern const ControllerProvider<ServerProfilesController> serverProfilesProvider;

[[nodiscard]] QList<ServerEntry> buildKnownServers(const ServerProfiles &profiles, const AccountsState &accounts,
                                                   const QString &currentServer);

// Current first, then by last use (newest first), production before others
// on a tie, then by display name.
extern const Provider<QList<ServerEntry>> knownServersProvider;

extern const Provider<ServerEntry> currentServerProvider;
