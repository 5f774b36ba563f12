/*
 * Turns each storage operation into one keyring job and suspends until the job's finished signal.
 * The outcome is also recorded in a shared flag, which isPersistent() reads; it probes the keyring
 * itself only when no earlier job has left an answer. Errors reach the callers of read, write and
 * remove as SecureStorageError, while isPersistent() turns them into false.
 */
#include "core/platform/linux/keychain_secure_storage.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

constexpr auto kKeyringCheckKey = "velmoranthix.keyringCheck";

// Whatever the job did, a keyring answered it when it succeeded or found nothing.
void noteKeyringAnswer(const std::shared_ptr<std::optional<bool>> &usable, QKeychain::Error error)
{
    *usable = error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    // Holds the flag by its own reference, so recording the answer after the wait needs no access
    // to this object, which may be gone by then.
    const auto usable = m_usable;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    noteKeyringAnswer(usable, job->error());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw SecureStorageError(job->errorString());
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value)
{
    const auto usable = m_usable;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    noteKeyringAnswer(usable, job->error());
    if (job->error() != QKeychain::NoError)
        throw SecureStorageError(job->errorString());
}

QCoro::Task<void> KeychainSecureStorage::remove(QString key)
{
    const auto usable = m_usable;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    noteKeyringAnswer(usable, job->error());
    // Removing a key that is not there succeeds, since the wanted state already holds.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecureStorageError(job->errorString());
}

QCoro::Task<bool> KeychainSecureStorage::isPersistent()
{
    const auto usable = m_usable;
    if (!usable->has_value()) {
        auto *job = new QKeychain::ReadPasswordJob(m_service);
        job->setAutoDelete(true);
        // The value read is ignored: a missing entry proves just as well that a keyring answers,
        // so nothing has to be written first.
        job->setKey(QString::fromLatin1(kKeyringCheckKey));
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        noteKeyringAnswer(usable, job->error());
    }
    co_return usable->value_or(false);
}
