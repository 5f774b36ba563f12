#pragma once

// The accounts kept on this device, as they lie in the user's secure
// storage: one JSON list under "velmoranthix.accounts" with every account's
// tokens, plus the one-time takeover of the older single-account keys.
// Only AccountsController calls the store.
//
// Stored texts hold tokens: nothing here ever writes a stored text, a token
// or a parser message quoting one to the debug output.

#include "core/auth/session_tokens.h"
#include "core/models/json_fwd.h"
#include "core/platform/platform_registry.h"
#include "core/platform/secure_storage.h"
#include "core/state/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

struct StoredAccountChanges {
    std::optional<qint64> userId = std::nullopt;
    std::optional<QString> email = std::nullopt;
    std::optional<QString> displayName = std::nullopt;
    std::optional<QString> organisationName = std::nullopt;
    std::optional<bool> stationLead = std::nullopt;
    std::optional<StoredTokens> tokens = std::nullopt;
    std::optional<QDateTime> lastUsedAt = std::nullopt;
    std::optional<bool> sessionExpired = std::nullopt;
    bool clearOrganisationName = false; // wins over organisationName
    bool clearTokens = false;           // wins over tokens
};

// One account on one server. id and serverBaseUrl never change.
struct StoredAccount {
    QString id; // a version-4 UUID made on this device
    QString serverBaseUrl;
    std::optional<qint64> userId;
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<QString> organisationName;
    bool stationLead = false;
    std::optional<StoredTokens> tokens;
    QDateTime lastUsedAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    bool sessionExpired = false;

    [[nodiscard]] static StoredAccount fromJson(const Json &json);
    // Every key, null where absent. Holds the tokens in clear: secure storage only.
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] StoredAccount copyWith(const StoredAccountChanges &changes) const;
    // Display name, else e-mail, else "Konto".
    [[nodiscard]] QString label() const;
    // Holds tokens and is not marked expired.
    [[nodiscard]] bool isSignedIn() const { return tokens.has_value() && !sessionExpired; }
    // "StoredAccount(id, label @ server)" with ", abgemeldet" when signed out; never a token.
    [[nodiscard]] QString toString() const;

    friend bool operator==(const StoredAccount &, const StoredAccount &) = default;
};

struct StoredAccounts {
    QList<StoredAccount> accounts;
    std::optional<QString> activeId;

    // A malformed account is skipped (its failure goes to skippedFailures)
    // so that one bad entry cannot empty the list; a malformed list throws.
    [[nodiscard]] static StoredAccounts fromJson(const Json &json, QStringList *skippedFailures = nullptr);
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const StoredAccounts &, const StoredAccounts &) = default;
};

// The legacy single-account store: read and clear only.
class SecureTokenStore final {
public:
    static constexpr auto kSessionKey = "velmoranthix.session";
    static constexpr auto kAccessTokenKey = "velmoranthix.accessToken";

    explicit SecureTokenStore(std::shared_ptr<SecureStorage> storage) : m_storage(std::move(storage)) {}

    // The tokens object, else a bare access token, else none. A failure of
    // the storage itself reaches the caller.
    [[nodiscard]] QCoro::Task<std::optional<StoredTokens>> read() const;
    [[nodiscard]] QCoro::Task<void> clear() const;

private:
    std::shared_ptr<SecureStorage> m_storage;
};

class AccountStore {
public:
    virtual ~AccountStore() = default;
    // None when nothing (or the empty text) is stored: only then does the
    // takeover of the legacy keys run. An unreadable list reads as empty.
    [[nodiscard]] virtual QCoro::Task<std::optional<StoredAccounts>> read() = 0;
    [[nodiscard]] virtual QCoro::Task<void> write(StoredAccounts accounts) = 0;
    [[nodiscard]] virtual QCoro::Task<std::optional<StoredTokens>> readLegacySession() = 0;
    [[nodiscard]] virtual QCoro::Task<void> clearLegacySession() = 0;
};

class SecureAccountStore final : public AccountStore {
public:
    static constexpr auto kAccountsKey = "velmoranthix.accounts";

    explicit SecureAccountStore(std::shared_ptr<SecureStorage> storage);

    [[nodiscard]] QCoro::Task<std::optional<StoredAccounts>> read() override;
    [[nodiscard]] QCoro::Task<void> write(StoredAccounts accounts) override;
    [[nodiscard]] QCoro::Task<std::optional<StoredTokens>> readLegacySession() override;
    [[nodiscard]] QCoro::Task<void> clearLegacySession() override;

private:
    std::shared_ptr<SecureStorage> m_storage;
    SecureTokenStore m_legacy;
};

// A version-4 UUID from the system's cryptographically secure generator,
// in lower-case 8-4-4-4-12 form.
[[nodiscard]] QString newAccountId();

// A failure as text for the debug output, never quoting stored data: parser
// messages (which may repeat a token) are replaced by a fixed text.
[[nodiscard]] QString describeStorageFailure(std::exception_ptr error);

// The adapters the host registered; the entry replaces it with its registry.
extern const Provider<PlatformRegistry *> platformRegistryProvider;

// The registered keyring, or memory only (with a German debug line) when the
// host registered none: tokens are then never written to any file.
[[nodiscard]] std::shared_ptr<SecureStorage> registeredSecureStorage(PlatformRegistry *registry);

extern const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider;

// Whether sign-ins are still there at the next start (see SecureStorage::isPersistent).
extern const FutureProvider<bool> secureStoragePersistentProvider;

extern const Provider<std::shared_ptr<AccountStore>> accountStoreProvider;
