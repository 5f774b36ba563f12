/*
 * Saves the list of accounts, with their tokens, as one JSON text in the secure storage and reads
 * it back. Reading is tolerant: a broken account is skipped and logged, and an unreadable text
 * gives an empty list, so damaged data does not stop the caller. SecureTokenStore reads and clears
 * the separate entries of a single session, which SecureAccountStore offers as the legacy session.
 * The providers at the end choose the storage, from the platform registry or in memory, and build
 * the account store on it.
 */
#include "core/auth/stored_accounts.h"

#include "core/api/api_exception.h"
#include "core/models/json_utils.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcStoredAccounts, "velmoranthix.auth.accounts")

namespace {
const QString &accountsKey()
{
    static const QString kKey = QString::fromLatin1(SecureAccountStore::kAccountsKey);
    return kKey;
}

QDateTime epochUtc()
{
    return QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

void warnStored(const QString &text)
{
    qCWarning(lcStoredAccounts).noquote() << text;
}

// The JSON of a stored text; std::nullopt and a debug line when it is no JSON.
std::optional<Json> parseStoredText(const QString &text, const QString &prefix)
{
    try {
        return Json::parse(text.toStdString());
    } catch (...) {
        qCWarning(lcStoredAccounts).noquote() << prefix + describeStorageFailure(std::current_exception());
        return std::nullopt;
    }
}
} // namespace

// ---------------------------------------------------------------------------

StoredAccount StoredAccount::fromJson(const Json &json)
{
    StoredAccount out;
    out.id = readString(field(json, "id"));
    out.serverBaseUrl = readString(field(json, "serverBaseUrl"));
    const Json &userId = field(json, "userId");
    if (!userId.is_null()) {
        if (!userId.is_number())
            throw ModelError::typeError(QStringLiteral("Zahl"), userId);
        // 12.0 reads as 12: any JSON number, truncated.
        out.userId = userId.is_number_float() ? qint64(userId.get<double>()) : readInt(userId);
    }
    out.email = readStringOrNull(field(json, "email"));
    out.displayName = readStringOrNull(field(json, "displayName"));
    out.organisationName = readStringOrNull(field(json, "organisationName"));
    out.stationLead = readBoolOr(field(json, "stationLead"), false);
    // A missing tokens entry, or one that is no object, leaves the account without tokens instead
    // of making it unreadable.
    if (const Json &tokens = field(json, "tokens"); tokens.is_object())
        out.tokens = StoredTokens::fromJson(tokens);
    // An account without a stored time gets 1970-01-01 UTC, so it counts as used longer ago than
    // one with a present-day time.
    out.lastUsedAt = parseTimestampOrNull(field(json, "lastUsedAt")).value_or(epochUtc());
    out.sessionExpired = readBoolOr(field(json, "sessionExpired"), false);
    return out;
}

Json StoredAccount::toJson() const
{
    Json out = Json::object();
    out["id"] = toStd(id);
    out["serverBaseUrl"] = toStd(serverBaseUrl);
    out["userId"] = toJsonValue(userId);
    out["email"] = toJsonValue(email);
    out["displayName"] = toJsonValue(displayName);
    out["organisationName"] = toJsonValue(organisationName);
    out["stationLead"] = stationLead;
    out["tokens"] = tokens ? tokens->toJson() : Json(nullptr);
    out["lastUsedAt"] = toStd(timestampToJson(lastUsedAt));
    out["sessionExpired"] = sessionExpired;
    return out;
}

StoredAccount StoredAccount::copyWith(const StoredAccountChanges &changes) const
{
    // An empty field in changes means "keep", so it cannot also mean "remove"; the two clear flags
    // do that. They are tested after the matching value and win: with both tokens and clearTokens
    // set, the copy has no tokens.
    StoredAccount out = *this;
    if (changes.userId)
        out.userId = changes.userId;
    if (changes.email)
        out.email = changes.email;
    if (changes.displayName)
        out.displayName = changes.displayName;
    if (changes.organisationName)
        out.organisationName = changes.organisationName;
    if (changes.clearOrganisationName)
        out.organisationName.reset();
    if (changes.stationLead)
        out.stationLead = *changes.stationLead;
    if (changes.tokens)
        out.tokens = changes.tokens;
    if (changes.clearTokens)
        out.tokens.reset();
    if (changes.lastUsedAt)
        out.lastUsedAt = *changes.lastUsedAt;
    if (changes.sessionExpired)
        out.sessionExpired = *changes.sessionExpired;
    return out;
}

QString StoredAccount::label() const
{
    // Text of spaces alone counts as missing: a display name of two blanks falls through to the
    // email, and if that is blank too, to the fixed word.
    if (displayName && !displayName->trimmed().isEmpty())
        return displayName->trimmed();
    if (email && !email->trimmed().isEmpty())
        return email->trimmed();
    return QStringLiteral("Konto");
}

QString StoredAccount::toString() const
{
    // This text can end up in logs, so the tokens are left out of it.
    return QStringLiteral("StoredAccount(") + id + QStringLiteral(", ") + label() + QStringLiteral(" @ ") + serverBaseUrl
        + (isSignedIn() ? QString() : QStringLiteral(", abgemeldet")) + u')';
}

StoredAccounts StoredAccounts::fromJson(const Json &json, QStringList *skippedFailures)
{
    StoredAccounts out;
    const Json &accounts = field(json, "accounts");
    if (!accounts.is_null()) {
        if (!accounts.is_array())
            throw ModelError::typeError(QStringLiteral("Array"), accounts);
        for (const Json &element : accounts) {
            // The try sits inside the loop so that one broken entry costs only itself: of three
            // accounts with a bad second one, the first and third are kept. An accounts value that
            // is no array still fails the whole call.
            try {
                if (!element.is_object())
                    throw ModelError::typeError(QStringLiteral("Objekt"), element);
                out.accounts.push_back(StoredAccount::fromJson(element));
            } catch (...) {
                if (skippedFailures)
                    skippedFailures->push_back(describeStorageFailure(std::current_exception()));
            }
        }
    }
    out.activeId = readStringOrNull(field(json, "activeId"));
    return out;
}

Json StoredAccounts::toJson() const
{
    Json list = Json::array();
    for (const StoredAccount &account : accounts)
        list.push_back(account.toJson());
    Json out = Json::object();
    out["version"] = 1;
    out["activeId"] = toJsonValue(activeId);
    out["accounts"] = std::move(list);
    return out;
}

// ---------------------------------------------------------------------------

QCoro::Task<std::optional<StoredTokens>> SecureTokenStore::read() const
{
    // The copy in the coroutine frame keeps the storage alive if this object is destroyed while a
    // read is suspended.
    const auto storage = m_storage;
    const std::optional<QString> session = co_await storage->read(QString::fromLatin1(kSessionKey));
    if (session && !session->isEmpty()) {
        if (const auto json = parseStoredText(*session, QStringLiteral("Gespeicherte Anmeldung unlesbar: "))) {
            if (json->is_object()) {
                try {
                    co_return StoredTokens::fromJson(*json);
                } catch (...) {
                    warnStored(QStringLiteral("Gespeicherte Anmeldung unlesbar: ") + describeStorageFailure(std::current_exception()));
                }
            }
        }
    }
    // Reached when the session entry is missing, empty or unreadable. The token found here has
    // neither expiry nor refresh token, so SessionTokens uses it as it is until the server refuses
    // it, and then ends the session.
    const std::optional<QString> accessToken = co_await storage->read(QString::fromLatin1(kAccessTokenKey));
    if (accessToken && !accessToken->isEmpty())
        co_return StoredTokens{*accessToken, std::nullopt, std::nullopt, std::nullopt};
    co_return std::nullopt;
}

QCoro::Task<void> SecureTokenStore::clear() const
{
    const auto storage = m_storage;
    // Both entries have to go: with only the session removed, the next read would fall back to the
    // plain access token and find a session again.
    co_await storage->remove(QString::fromLatin1(kSessionKey));
    co_await storage->remove(QString::fromLatin1(kAccessTokenKey));
}

SecureAccountStore::SecureAccountStore(std::shared_ptr<SecureStorage> storage)
    : m_storage(storage), m_legacy(storage)
{
}

QCoro::Task<std::optional<StoredAccounts>> SecureAccountStore::read()
{
    const auto storage = m_storage;
    const std::optional<QString> text = co_await storage->read(accountsKey());
    // nullopt means that nothing is stored, while a text that cannot be read gives an empty list,
    // so the caller can tell the two apart. A failure of the storage itself is not caught here and
    // reaches the caller.
    if (!text || text->isEmpty())
        co_return std::nullopt;
    const QString prefix = QStringLiteral("Gespeicherte Konten unlesbar: ");
    const auto json = parseStoredText(*text, prefix);
    if (!json || !json->is_object())
        co_return StoredAccounts{};
    try {
        QStringList skipped;
        StoredAccounts accounts = StoredAccounts::fromJson(*json, &skipped);
        for (const QString &failure : skipped)
            warnStored(prefix + failure + QStringLiteral(" (Konto übersprungen)"));
        co_return accounts;
    } catch (...) {
        warnStored(prefix + describeStorageFailure(std::current_exception()));
        co_return StoredAccounts{};
    }
}

QCoro::Task<void> SecureAccountStore::write(StoredAccounts accounts)
{
    const auto storage = m_storage;
    // All accounts share one entry, so each write replaces the whole list; an account missing from
    // the argument is gone from the storage.
    co_await storage->write(accountsKey(), QString::fromStdString(accounts.toJson().dump()));
}

QCoro::Task<std::optional<StoredTokens>> SecureAccountStore::readLegacySession()
{
    // A member coroutine keeps only a pointer to its object. The local copy makes sure that object
    // exists until the read has finished, even if this store is destroyed meanwhile.
    const SecureTokenStore legacy = m_legacy;
    co_return co_await legacy.read();
}

QCoro::Task<void> SecureAccountStore::clearLegacySession()
{
    const SecureTokenStore legacy = m_legacy;
    co_await legacy.clear();
}

// ---------------------------------------------------------------------------

QString newAccountId()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    unsigned char bytes[16];
    // Each word gives four bytes, lowest first: byte 5 is words[1] shifted right by 8.
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
    // These bits mark a random UUID, version 4 with the standard variant. For example 0xAB in byte
    // 6 becomes 0x4B and 0xFF in byte 8 becomes 0xBF; 122 random bits remain.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    QString out;
    out.reserve(36);
    static const char kHexDigits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        // The dashes give groups of 8, 4, 4, 4 and 12 digits: 32 digits and 4 dashes fill the 36
        // reserved characters.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.append(u'-');
        out.append(QLatin1Char(kHexDigits[bytes[i] >> 4]));
        out.append(QLatin1Char(kHexDigits[bytes[i] & 0x0F]));
    }
    return out;
}

QString describeStorageFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ModelError &e) {
        // message() only: the source part may quote the stored value.
        return e.message();
    } catch (const Json::exception &) {
        // The JSON library's own message can quote the text it failed on, which may contain
        // tokens, so a fixed phrase is used. This handler must stay ahead of std::exception, the
        // base class of Json::exception.
        return QStringLiteral("kein gültiges JSON");
    } catch (const ApiException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unbekannter Fehler");
    }
}

std::shared_ptr<SecureStorage> registeredSecureStorage(PlatformRegistry *registry)
{
    if (registry) {
        if (auto storage = registry->get<SecureStorage>())
            return storage;
    }
    qCWarning(lcStoredAccounts).noquote()
        << QStringLiteral("Kein sicherer Speicher verfügbar – Anmeldungen bleiben nur bis zum Beenden im Arbeitsspeicher.");
    auto memory = std::make_shared<InMemorySecureStorage>();
    // Marks the replacement as not lasting, so that secureStoragePersistentProvider can report
    // that sign-ins will not survive the end of the program.
    memory->setPersistent(false);
    return memory;
}

// With this default of nullptr, registeredSecureStorage logs its warning and falls back to memory.
const Provider<PlatformRegistry *> platformRegistryProvider(
    QStringLiteral("platformRegistry"), [](Ref &) -> PlatformRegistry * { return nullptr; });

const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider(
    QStringLiteral("secureStorage"),
    [](Ref &ref) { return registeredSecureStorage(ref.watch(platformRegistryProvider)); });

// Ref is taken by value here, unlike in the other providers: the coroutine can outlast the call
// that started it, so its frame needs its own copy.
const FutureProvider<bool> secureStoragePersistentProvider(
    QStringLiteral("secureStoragePersistent"), [](Ref ref) -> QCoro::Task<bool> {
        const std::shared_ptr<SecureStorage> storage = ref.watch(secureStorageProvider);
        co_return co_await storage->isPersistent();
    });

const Provider<std::shared_ptr<AccountStore>> accountStoreProvider(
    QStringLiteral("accountStore"), [](Ref &ref) -> std::shared_ptr<AccountStore> {
        return std::make_shared<SecureAccountStore>(ref.watch(secureStorageProvider));
    });
