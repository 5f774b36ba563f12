#pragma once

// The update service: is there a newer release for Windows?
//
//   const auto repository = scope.read(updateRepositoryProvider);
//   const auto result = co_await repository->checkWindows(installed.version);
//   if (updateCheckOutcome(result, installed.version) == UpdateCheckOutcome::Available) …
//
// The service is always the built-in endpoint, never the account's server,
// and it is asked around the ApiClient: no token, no account gate.

#include "core/models/json_fwd.h"
#include "core/state/provider.h"
#include "core/updates/app_version.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class HttpClient;

// Which addresses the update code talks to. The digest in the service's
// answer is the package's only trust anchor, so the answer and the package
// both come over TLS; only tests against the loopback server relax this.
enum class UpdateAddressRule {
    HttpsOnly,
    AllowPlainHttp,
};

// An absolute address with a host whose scheme the rule allows (never file:, data:, qrc:).
[[nodiscard]] bool isAllowedUpdateAddress(const QUrl &url, UpdateAddressRule rule);

struct UpdateRelease {
    AppVersion version;
    qint64 size = 0;
    // Lower-case hexadecimal.
    QString sha256;
    QUrl downloadUrl;
    std::optional<QString> releaseNotes;
    std::optional<QDateTime> publishedAt;

    // Throws ModelError (format) "Ungültige Update-Angaben.".
    [[nodiscard]] static UpdateRelease fromJson(const Json &json, UpdateAddressRule rule = UpdateAddressRule::HttpsOnly);

    // Names the downloaded files and marks a snoozed release.
    [[nodiscard]] QString key() const;

    // Release notes and publication time play no part.
    friend bool operator==(const UpdateRelease &a, const UpdateRelease &b)
    {
        return a.version == b.version && a.sha256 == b.sha256 && a.size == b.size && a.downloadUrl == b.downloadUrl;
    }
};

[[nodiscard]] size_t qHash(const UpdateRelease &release, size_t seed = 0);

struct UpdateCheckResult {
    bool available = false;
    // The installed version is no longer supported.
    bool mandatory = false;
    UpdateRelease latest;

    // Throws ModelError (format) "Ungültige Update-Antwort." without a release object.
    [[nodiscard]] static UpdateCheckResult fromJson(const Json &json,
                                                    UpdateAddressRule rule = UpdateAddressRule::HttpsOnly);

    friend bool operator==(const UpdateCheckResult &, const UpdateCheckResult &) = default;
};

// The message is for the debug output only.
class UpdateCheckException final : public std::exception {
public:
    UpdateCheckException(QString message, bool network);
    // The service's certificate or the TLS handshake failed the check: a
    // connection was made, to a server that may not be the service.
    [[nodiscard]] static UpdateCheckException insecure(QString message);

    [[nodiscard]] const QString &message() const { return m_message; }
    // True when no reply arrived (and no TLS check failed).
    [[nodiscard]] bool network() const { return m_network; }
    [[nodiscard]] bool isInsecure() const { return m_insecure; }
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    bool m_network;
    bool m_insecure = false;
    QByteArray m_what;
};

// The most a check's answer may hold: a manifest is a few hundred bytes. A
// larger one is refused ("Die Antwort des Update-Dienstes ist zu groß.").
inline constexpr qint64 kMaxUpdateCheckBytes = qint64(512) * 1024;

// The service's answer to a check: UTF-8 JSON holding a release; anything
// else throws UpdateCheckException "Ungültige Antwort: …".
[[nodiscard]] UpdateCheckResult readUpdateCheckBody(const QByteArray &body, UpdateAddressRule rule);

enum class UpdateCheckOutcome {
    Available,  // a newer release is offered
    UpToDate,   // the service answered but offers nothing newer
    NoRelease,  // the service has no release information
};

// Present, available and newer than the installed version, build numbers included.
[[nodiscard]] bool isOffered(const std::optional<UpdateCheckResult> &result, const AppVersion &installed);
[[nodiscard]] UpdateCheckOutcome updateCheckOutcome(const std::optional<UpdateCheckResult> &result,
                                                    const AppVersion &installed);

struct UpdateRepositoryOptions {
    UpdateAddressRule rule = UpdateAddressRule::HttpsOnly;
    // For the whole reply, body included.
    std::chrono::milliseconds timeout{15000};
};

class UpdateRepository final {
public:
    using Options = UpdateRepositoryOptions;

    UpdateRepository(std::shared_ptr<HttpClient> http, const QString &baseUrl, Options options = {});

    [[nodiscard]] const QString &baseUrl() const { return m_baseUrl; }

    // None when the service has no release information (204); fails with UpdateCheckException.
    [[nodiscard]] QCoro::Task<std::optional<UpdateCheckResult>> checkWindows(AppVersion installed) const;

private:
    std::shared_ptr<HttpClient> m_http;
    QString m_baseUrl;
    Options m_options;
};

[[nodiscard]] std::shared_ptr<UpdateRepository> buildUpdateRepository(Ref &ref);

// For the whole run, on the built-in endpoint over TLS.
extern const Provider<std::shared_ptr<UpdateRepository>> updateRepositoryProvider;
