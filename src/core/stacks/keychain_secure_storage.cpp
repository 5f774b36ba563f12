#include "core/stacks/keychain_secure_storage.h"

#include "core/platform/service_wait.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcKeychain, "velmoranthix.platform.keychain")

namespace {

constexpr auto kKeyringCheckKey = "velmoranthix.keyringCheck";

// Whatever the job did, a keyring answered it when it succeeded or found nothing.
void noteKeyringAnswer(const std::shared_ptr<std::optional<bool>> &usable, QKeychain::Error error)
{
    *usable = error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

// The failure in German; the keyring's own text (English, possibly several
// lines) goes to the debug log under the category, on one line.
SecureStorageError keyringFailure(const QKeychain::Job &job)
{
    QString reason;
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
        reason = QStringLiteral("kein Schlüsselbund erreichbar");
        break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        reason = QStringLiteral("der Zugriff auf den Schlüsselbund wurde verweigert");
        break;
    case QKeychain::CouldNotDeleteEntry:
        reason = QStringLiteral("der Eintrag im Schlüsselbund konnte nicht gelöscht werden");
        break;
    default:
        reason = QStringLiteral("der Schlüsselbund hat einen Fehler gemeldet");
        break;
    }
    qCDebug(lcKeychain).noquote() << QStringLiteral("Schlüsselbund, Fehler %1: %2")
                                         .arg(int(job.error()))
                                         .arg(job.errorString().simplified());
    return SecureStorageError(reason);
}

// The jobs belong to the application: a keyring that has not answered when
// the program ends (a locked keyring's prompt, a Secret Service that hangs)
// goes with it, and the read, write or check waiting on it ends with an error
// instead of staying suspended, with every frame awaiting it. No time limit:
// the user may take a while to unlock the keyring.
QObject *jobOwner()
{
    return QCoreApplication::instance();
}

// Waits for the job; throws when it went before it answered (it is gone then).
QCoro::Task<void> finished(QKeychain::Job *job)
{
    // Named: a co_await inside the condition's expression does not survive GCC 12.
    const ServiceWait outcome = co_await awaitServiceSignal(job, &QKeychain::Job::finished);
    if (outcome != ServiceWait::Answered)
        throw SecureStorageError(QStringLiteral("der Schlüsselbund hat bis zum Programmende nicht geantwortet"));
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    const auto usable = m_usable;
    auto *job = new QKeychain::ReadPasswordJob(m_service, jobOwner());
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
    co_await finished(job);
    noteKeyringAnswer(usable, job->error());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw keyringFailure(*job);
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value)
{
    const auto usable = m_usable;
    auto *job = new QKeychain::WritePasswordJob(m_service, jobOwner());
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await finished(job);
    noteKeyringAnswer(usable, job->error());
    if (job->error() != QKeychain::NoError)
        throw keyringFailure(*job);
}

QCoro::Task<void> KeychainSecureStorage::remove(QString key)
{
    const auto usable = m_usable;
    auto *job = new QKeychain::DeletePasswordJob(m_service, jobOwner());
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
    co_await finished(job);
    noteKeyringAnswer(usable, job->error());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw keyringFailure(*job);
}

QCoro::Task<bool> KeychainSecureStorage::isPersistent()
{
    const auto usable = m_usable;
    if (!usable->has_value()) {
        auto *job = new QKeychain::ReadPasswordJob(m_service, jobOwner());
        job->setAutoDelete(true);
        job->setKey(QString::fromLatin1(kKeyringCheckKey));
        job->start();
        try {
            co_await finished(job);
        } catch (const SecureStorageError &) {
            co_return false;
        }
        noteKeyringAnswer(usable, job->error());
    }
    co_return usable->value_or(false);
}
