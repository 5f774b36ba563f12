// Feeds arbitrary text through what the program reads back from the system:
// the payload of a tapped system notification, and the keyring's entries
// (the account list, the legacy session and the bare access token), read
// as the start reads them. A damaged entry reads as nothing or as an empty
// list; a notification payload may be refused with ModelError only. Any
// other exception, a crash or undefined behaviour is a finding.

#include "fuzz_support.h"

#include "core/auth/stored_accounts.h"
#include "core/models/json_utils.h"
#include "core/notifications/system_notifier.h"
#include "core/platform/secure_storage.h"

#include <QCoreApplication>
#include <QString>

#include <QCoro/QCoroTask>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void readTap(const QString &payload)
{
    try {
        const SystemNotificationTap tap = SystemNotificationTap::fromPayload(payload);
        (void)SystemNotificationTap::fromPayload(tap.toPayload());
    } catch (const ModelError &) {
    }
    (void)SystemNotificationTap::parse(payload);
}

// The text under one key of the keyring, the others empty.
void readKeyring(const char *key, const QString &text)
{
    const auto storage = std::make_shared<InMemorySecureStorage>();
    fuzz_support::finish(storage->write(QString::fromLatin1(key), text));
    SecureAccountStore accounts(storage);
    if (const auto read = fuzz_support::finish(accounts.read())) {
        for (const StoredAccount &account : read->accounts)
            (void)account.toString();
        (void)StoredAccounts::fromJson(read->toJson());
    }
    if (const auto tokens = fuzz_support::finish(accounts.readLegacySession()))
        (void)StoredTokens::fromJson(tokens->toJson());
    (void)fuzz_support::finish(SecureTokenStore(storage).read());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz_support::ensureApplication<QCoreApplication>("stored_payloads_fuzz");
    fuzz_support::silenceLogs();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    readTap(text);
    readKeyring(SecureAccountStore::kAccountsKey, text);
    readKeyring(SecureTokenStore::kSessionKey, text);
    readKeyring(SecureTokenStore::kAccessTokenKey, text);
    return 0;
}
