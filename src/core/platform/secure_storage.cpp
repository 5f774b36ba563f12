/*
 * Keeps texts in a hash in memory; read, write and remove pass one failure check before touching
 * it, so a failing store throws with its values unchanged.
 */
#include "core/platform/secure_storage.h"

namespace {
void throwIfFailing(bool failing)
{
    if (failing)
        throw SecureStorageError(QStringLiteral("Sicherer Speicher nicht verfügbar"));
}
} // namespace

QCoro::Task<std::optional<QString>> InMemorySecureStorage::read(QString key)
{
    throwIfFailing(m_failing);
    const auto it = m_values.constFind(key);
    // A stored empty text comes back as a value; only a missing key gives none.
    co_return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<void> InMemorySecureStorage::write(QString key, QString value)
{
    throwIfFailing(m_failing);
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> InMemorySecureStorage::remove(QString key)
{
    throwIfFailing(m_failing);
    m_values.remove(key);
    co_return;
}

QCoro::Task<bool> InMemorySecureStorage::isPersistent()
{
    co_return m_persistent;
}
