#include "core/stacks/keychain_secure_storage.h"

#include "core/platform/service_wait.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcKeychain, "velmoranthix.platform.keychain")

namespace {

constexpr auto kKeyringCheckKey = "velmoranthix.keyringCheck";

// What a job answered, read on the keyring's thread before the job goes.
struct KeyringAnswer {
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

// Whatever the job did, a keyring answered it when it succeeded or found nothing.
void noteKeyringAnswer(const std::shared_ptr<std::optional<bool>> &usable, QKeychain::Error error)
{
    *usable = error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

// The failure in German; the keyring's own text (English, possibly several
// lines) goes to the debug log under the category, on one line.
SecureStorageError keyringFailure(const KeyringAnswer &answer)
{
    QString reason;
    switch (answer.error) {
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
                                         .arg(int(answer.error))
                                         .arg(answer.errorString.simplified());
    return SecureStorageError(reason);
}

// The keyring's own thread. Some of qtkeychain's ways to the keyring wait for
// its answer where they ask (KWallet while it prompts for the wallet's
// password, a session bus that does not answer): on the window's thread that
// stopped drawing and closing until somebody answered. The thread is never
// ended or waited for: a call may still hang when the program ends.
QThread *keyringThread()
{
    static QThread *const thread = [] {
        auto *started = new QThread;
        started->setObjectName(QStringLiteral("keyring"));
        started->start();
        return started;
    }();
    return thread;
}

// Stands on the window's thread for one call and says when its answer is in.
// Its parent goes when the event loop ends: a keyring that has not answered
// by then ends every wait on it with an error, while those who wait (the
// window, the accounts) still exist. No time limit before that: the user may
// take a while to unlock the keyring.
class KeyringCall final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    KeyringAnswer answer;

Q_SIGNALS:
    void answered();
};

QObject *callOwner()
{
    static QPointer<QObject> owner;
    QCoreApplication *application = QCoreApplication::instance();
    if (!owner && application) {
        owner = new QObject(application);
        QObject::connect(application, &QCoreApplication::aboutToQuit, application, [] {
            // Not later: no event loop runs after this.
            delete owner.data();
        });
    }
    return owner.data();
}

// A receiver on the window's thread that lives as long as the process: the
// keyring's thread hands answers to it, also after the calls' owner went.
QObject *answerDesk()
{
    static QObject *const desk = new QObject;
    return desk;
}

// Runs the job on the keyring's thread and waits for its answer; throws when
// the program ended first.
QCoro::Task<KeyringAnswer> runJob(QKeychain::Job *job, bool withText)
{
    auto *call = new KeyringCall(callOwner());
    const QPointer<KeyringCall> guard(call);
    auto answer = std::make_shared<KeyringAnswer>();
    job->setAutoDelete(true);
    job->moveToThread(keyringThread());
    QObject::connect(job, &QKeychain::Job::finished, job, [answer, guard, withText](QKeychain::Job *done) {
        // Here, on the keyring's thread, while the job still exists.
        answer->error = done->error();
        answer->errorString = done->errorString();
        if (withText)
            if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
                answer->text = read->textData();
        QMetaObject::invokeMethod(answerDesk(), [answer, guard] {
            if (guard) {
                guard->answer = *answer;
                Q_EMIT guard->answered();
            }
        }, Qt::QueuedConnection);
    });
    QMetaObject::invokeMethod(job, [job] { job->start(); }, Qt::QueuedConnection);
    // Named: a co_await inside the condition's expression does not survive GCC 12.
    const ServiceWait outcome = co_await awaitServiceSignal(call, &KeyringCall::answered);
    if (outcome != ServiceWait::Answered)
        throw SecureStorageError(QStringLiteral("der Schlüsselbund hat bis zum Programmende nicht geantwortet"));
    KeyringAnswer out = call->answer;
    call->deleteLater();
    co_return out;
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    const auto usable = m_usable;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const KeyringAnswer answer = co_await runJob(job, true);
    noteKeyringAnswer(usable, answer.error);
    if (answer.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (answer.error != QKeychain::NoError)
        throw keyringFailure(answer);
    co_return answer.text;
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value)
{
    const auto usable = m_usable;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const KeyringAnswer answer = co_await runJob(job, false);
    noteKeyringAnswer(usable, answer.error);
    if (answer.error != QKeychain::NoError)
        throw keyringFailure(answer);
}

QCoro::Task<void> KeychainSecureStorage::remove(QString key)
{
    const auto usable = m_usable;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const KeyringAnswer answer = co_await runJob(job, false);
    noteKeyringAnswer(usable, answer.error);
    if (answer.error != QKeychain::NoError && answer.error != QKeychain::EntryNotFound)
        throw keyringFailure(answer);
}

QCoro::Task<bool> KeychainSecureStorage::isPersistent()
{
    const auto usable = m_usable;
    if (!usable->has_value()) {
        auto *job = new QKeychain::ReadPasswordJob(m_service);
        job->setKey(QString::fromLatin1(kKeyringCheckKey));
        KeyringAnswer answer;
        try {
            answer = co_await runJob(job, false);
        } catch (const SecureStorageError &) {
            co_return false;
        }
        noteKeyringAnswer(usable, answer.error);
    }
    co_return usable->value_or(false);
}

#include "keychain_secure_storage.moc"
