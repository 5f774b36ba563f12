#pragma once

#include "core/platform/secure_storage.h"

#include <memory>

// The desktop keyring through qtkeychain (Secret Service / KWallet).
// qtkeychain has no way to ask whether a keyring is there: a job without one
// fails (with "Unknown error" when the session bus has no Secret Service).
// isPersistent() therefore answers from the last job, or from reading a key
// that was never written when no job ran yet (a working keyring answers
// "not found").
class KeychainSecureStorage final : public SecureStorage {
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("Velmoranthix"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    QCoro::Task<bool> isPersistent() override;

private:
    QString m_service;
    // Shared with running jobs, which may end after the storage is gone.
    std::shared_ptr<std::optional<bool>> m_usable = std::make_shared<std::optional<bool>>();
};
