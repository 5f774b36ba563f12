#pragma once

// The certificate uploads of one report: a queue with progress, the German
// error of a failed try, retry and discard. The queues live for the run, so
// an upload goes on when its screen closes and a failed one waits.
//
// A queue belongs to the account that was active when it was made: a file
// must never reach another account's report or server. Screens read only
// the active account's queue (activeSickUploadsKey); a run or retry while
// another account is active sends nothing and leaves the account-change error.
//
//   auto &uploads = scope.controller(sickUploadsProvider(activeSickUploadsKey(scope, reportId)));
//   const bool stored = co_await uploads.upload(file.bytes, file.name);

#include "core/state/provider.h"
#include "features/sick/sick_platform.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

struct SickUploadChange {
    std::optional<double> progress = std::nullopt;
    // Absent keeps the error; a present none clears it.
    std::optional<std::optional<QString>> error = std::nullopt;
};

struct SickUpload {
    qint64 id = 0;
    QString name;
    QByteArray bytes;
    double progress = 0.0;
    std::optional<QString> error;

    [[nodiscard]] SickUpload copyWith(SickUploadChange change) const;
    friend bool operator==(const SickUpload &, const SickUpload &) = default;
};

struct SickUploadsKey {
    std::optional<QString> accountId;
    qint64 reportId = 0;
    friend bool operator==(const SickUploadsKey &, const SickUploadsKey &) = default;
};
[[nodiscard]] size_t qHash(const SickUploadsKey &key, size_t seed = 0);

class SickUploadsController final : public Controller<QList<SickUpload>> {
public:
    explicit SickUploadsController(SickUploadsKey key) : m_key(std::move(key)) {}

    // Never rebuilt: watches nothing.
    QList<SickUpload> build(Ref &) override { return {}; }

    // Queues the file and sends it; true when the server stored it. Never throws.
    [[nodiscard]] QCoro::Task<bool> upload(QByteArray bytes, QString name);
    // Queues the files and sends them one after the other, whoever is still
    // watching; true when every one was stored. Never throws.
    [[nodiscard]] QCoro::Task<bool> uploadAll(QList<SickPickedFile> files);
    // Sends a failed entry again; false at once for an unknown or running one.
    [[nodiscard]] QCoro::Task<bool> retry(qint64 uploadId);
    // A running transfer is not stopped; its later reports find no entry.
    void discard(qint64 uploadId);

    [[nodiscard]] const SickUploadsKey &key() const { return m_key; }

private:
    [[nodiscard]] QCoro::Task<bool> send(qint64 uploadId, QByteArray bytes, QString name);
    void replace(qint64 uploadId, SickUploadChange change);
    [[nodiscard]] const SickUpload *find(qint64 uploadId) const;

    SickUploadsKey m_key;
    qint64 m_lastId = 0;
};

extern const ControllerProviderFamily<SickUploadsController, SickUploadsKey> sickUploadsProvider;

// The key of a report's queue under the account active now.
[[nodiscard]] SickUploadsKey activeSickUploadsKey(ProviderScope &scope, qint64 reportId);
