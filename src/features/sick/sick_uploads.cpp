/*
 * Keeps a queue of file uploads for one account and one report. Both upload and retry end in send,
 * which writes progress or an error into the queue entry and removes the entry once the transfer
 * succeeds. A failed entry stays with its bytes, so retry can send it again. A transfer may
 * outlast the controller, so after a wait the queue is touched only while the token is alive.
 */
#include "features/sick/sick_uploads.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/auth/accounts_controller.h"
#include "core/repositories/sick_report_repository.h"
#include "features/sick/sick_commands.h"
#include "features/sick/sick_texts.h"

#include <QPointer>

#include <exception>

SickUpload SickUpload::copyWith(SickUploadChange change) const
{
    // The error is optional twice over: an empty outer value keeps the old error, an empty inner
    // one clears it, as retry does.
    SickUpload copy = *this;
    if (change.progress)
        copy.progress = *change.progress;
    if (change.error)
        copy.error = *change.error;
    return copy;
}

size_t qHash(const SickUploadsKey &key, size_t seed)
{
    return qHashMulti(seed, key.accountId.has_value(), key.accountId.value_or(QString()), key.reportId);
}

const SickUpload *SickUploadsController::find(qint64 uploadId) const
{
    // The pointer leads into the current queue, so don't use it after the next setState; retry
    // copies bytes and name out first.
    for (const SickUpload &upload : state()) {
        if (upload.id == uploadId)
            return &upload;
    }
    return nullptr;
}

void SickUploadsController::replace(qint64 uploadId, SickUploadChange change)
{
    QList<SickUpload> queue = state();
    for (SickUpload &upload : queue) {
        if (upload.id == uploadId)
            upload = upload.copyWith(change);
    }
    setState(std::move(queue));
}

void SickUploadsController::discard(qint64 uploadId)
{
    QList<SickUpload> queue = state();
    queue.removeIf([uploadId](const SickUpload &upload) { return upload.id == uploadId; });
    setState(std::move(queue));
}

QCoro::Task<bool> SickUploadsController::upload(QByteArray bytes, QString name)
{
    const qint64 id = ++m_lastId;
    QList<SickUpload> queue = state();
    queue.append(SickUpload{id, name, bytes, 0.0, std::nullopt});
    setState(std::move(queue));
    co_return co_await send(id, std::move(bytes), std::move(name));
}

QCoro::Task<bool> SickUploadsController::uploadAll(QList<SickPickedFile> files)
{
    const ControllerToken token = this->token();
    bool all = true;
    // Files go one after another, and a failure doesn't stop the rest: if the second of three
    // fails, the third is still sent and the result is false. An empty list gives true.
    for (SickPickedFile &file : files) {
        if (!token.alive())
            co_return false;
        const bool stored = co_await upload(std::move(file.bytes), std::move(file.name));
        all = all && stored;
    }
    co_return all;
}

QCoro::Task<bool> SickUploadsController::retry(qint64 uploadId)
{
    const SickUpload *entry = find(uploadId);
    // Only a failed entry: a second click while it runs sends nothing.
    if (!entry || !entry->error)
        co_return false;
    const QByteArray bytes = entry->bytes;
    const QString name = entry->name;
    replace(uploadId, {.progress = 0.0, .error = std::optional<QString>()});
    co_return co_await send(uploadId, bytes, name);
}

QCoro::Task<bool> SickUploadsController::send(qint64 uploadId, QByteArray bytes, QString name)
{
    const ControllerToken token = this->token();
    const QPointer<ProviderScope> scope = &ref().scope();
    std::exception_ptr failure;
    try {
        // Thrown inside the try, so an account switch ends as an error on the entry, like a failed
        // transfer.
        if (scope->read(activeAccountIdProvider) != m_key.accountId)
            throw ApiException::accountChanged();
        // Read now: the transfer stays on this account's client to its end.
        const std::shared_ptr<SickReportRepository> repository = scope->read(sickReportRepositoryProvider);
        const ApiClient::Progress progress = [this, token, uploadId](double share) {
            if (!token.alive())
                return;
            // Progress that arrives after the entry has failed or left the queue is dropped.
            const SickUpload *entry = find(uploadId);
            if (entry && !entry->error)
                replace(uploadId, {.progress = share});
        };
        QCoro::Task<SickAttachmentDto> work =
            repository->uploadAttachment(m_key.reportId, std::move(bytes), std::move(name), progress);
        (void)co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the controller or scope gone, only the outcome is returned and the queue stays
    // untouched.
    if (!token.alive() || !scope)
        co_return !failure;
    if (failure) {
        if (find(uploadId))
            replace(uploadId, {.error = std::optional<QString>(describeError(failure, sickErrorTexts))});
        co_return false;
    }
    discard(uploadId);
    scope->read(sickCommandsProvider)->changed();
    co_return true;
}

const ControllerProviderFamily<SickUploadsController, SickUploadsKey> sickUploadsProvider(
    QStringLiteral("sickUploads"), ProviderBase::Lifetime::KeepAlive);

SickUploadsKey activeSickUploadsKey(ProviderScope &scope, qint64 reportId)
{
    // The account is fixed at this call; after a switch, send refuses uploads under the old key.
    return SickUploadsKey{scope.read(activeAccountIdProvider), reportId};
}
