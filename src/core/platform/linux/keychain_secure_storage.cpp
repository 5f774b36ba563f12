#include "core/platform/linux/keychain_secure_storage.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

KeychainSecureStorage::KeychainSecureStorage(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw SecureStorageError(job->errorString());
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        throw SecureStorageError(job->errorString());
}

QCoro::Task<void> KeychainSecureStorage::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecureStorageError(job->errorString());
}
