/*
 * Declares a SecureStorage whose operations run as coroutines against the desktop keyring, with
 * all entries filed under one service name fixed at construction.
 */
#pragma once

#include "core/platform/secure_storage.h"

// The desktop keyring through qtkeychain (Secret Service / KWallet).
class KeychainSecureStorage final : public SecureStorage {
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("Velmoranthix"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};
