#pragma once

// The one failure type of server exchanges, and the functions with which
// screens read any failure.
//
//   try { co_await client->get("/me"); }
//   catch (const ApiException &e) { if (e.isNetworkError()) ...; label->setText(e.message()); }
//   ...
//   errorLabel->setText(describeError(std::current_exception()));
//
// The text form (what()) carries status, code and message only: never the
// body, which may echo what the user sent.

#include "core/models/validation_models.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// Field name to message, in the order the server sent them.
using FieldErrors = QList<std::pair<QString, QString>>;

// A failure whose text is already written for the user, in German: shown as
// it is (a write refused before the data it needs has arrived, say).
class UserFacingError : public std::runtime_error {
public:
    explicit UserFacingError(const char *text) : std::runtime_error(text) {}
};

// The cause of an ApiException.network: what the network layer reported.
class NetworkFailure final : public std::runtime_error {
public:
    explicit NetworkFailure(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// The cause of an ApiException.timeout, and the failure of any other
// asynchronous wait that ran out of time.
class TimeoutFailure final : public std::runtime_error {
public:
    explicit TimeoutFailure(std::chrono::milliseconds limit)
        : std::runtime_error("no answer within " + std::to_string(limit.count()) + " ms"), m_limit(limit) {}
    [[nodiscard]] std::chrono::milliseconds limit() const { return m_limit; }

private:
    std::chrono::milliseconds m_limit;
};

class ApiException final : public std::exception {
public:
    ApiException(int statusCode, QString code, QString message, FieldErrors fieldErrors = {},
                 std::optional<QString> body = std::nullopt, std::optional<ValidationSummaryDto> summary = std::nullopt,
                 std::exception_ptr cause = nullptr, bool hasServerMessage = false);

    // A refused request: the server's error body where it is readable, the
    // status's defaults where it is not.
    [[nodiscard]] static ApiException fromResponse(int statusCode, const QString &body);
    [[nodiscard]] static ApiException network(std::exception_ptr cause);
    [[nodiscard]] static ApiException timeout(std::exception_ptr cause);
    // The server's certificate or the TLS handshake could not be verified:
    // told apart from a missing connection, since it may be an intercepted one.
    [[nodiscard]] static ApiException insecureConnection(std::exception_ptr cause);
    [[nodiscard]] static ApiException invalidResponse(int statusCode, QString body, std::exception_ptr cause = nullptr);
    // The refusal of a request of an account whose session is not yet confirmed.
    [[nodiscard]] static ApiException accountChanged();

    [[nodiscard]] static QString defaultCode(int statusCode);
    [[nodiscard]] static QString defaultMessage(int statusCode);

    [[nodiscard]] int statusCode() const { return m_statusCode; }
    [[nodiscard]] const QString &code() const { return m_code; }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const FieldErrors &fieldErrors() const { return m_fieldErrors; }
    [[nodiscard]] const std::optional<QString> &body() const { return m_body; }
    [[nodiscard]] const std::optional<ValidationSummaryDto> &summary() const { return m_summary; }
    [[nodiscard]] std::exception_ptr cause() const { return m_cause; }
    [[nodiscard]] bool hasServerMessage() const { return m_hasServerMessage; }

    // No reply came (connection failure or time-out); never the account-change
    // refusal, nor a security refusal.
    [[nodiscard]] bool isNetworkError() const;
    // The server's certificate failed the check ("TLS_ERROR") or the server is
    // plain http elsewhere ("INSECURE_SERVER"): the server may be there, the
    // connection is not one to use. Never retried by itself.
    [[nodiscard]] bool isSecurityRefusal() const;
    [[nodiscard]] bool isTooManyRequests() const;
    [[nodiscard]] bool requiresViolationAck() const;
    [[nodiscard]] std::optional<QString> fieldError(const QString &field) const;

    // The cause as text, empty without one.
    [[nodiscard]] QString causeText() const;
    // "ApiException(<status> <code>: <message>)"
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_statusCode;
    QString m_code;
    QString m_message;
    FieldErrors m_fieldErrors;
    std::optional<QString> m_body;
    std::optional<ValidationSummaryDto> m_summary;
    std::exception_ptr m_cause;
    bool m_hasServerMessage;
    QByteArray m_what;
};

// Takes the failure out of every std::nested_exception wrapper around it
// (the form in which a failure is passed on through other layers).
[[nodiscard]] std::exception_ptr unwrapError(std::exception_ptr error);
// The ApiException behind the failure, or none.
[[nodiscard]] std::optional<ApiException> asApiException(std::exception_ptr error);

// A German text for any failure.
[[nodiscard]] QString describeError(std::exception_ptr error);
[[nodiscard]] bool isAccountChanged(std::exception_ptr error);
// A connection failure whose cause says the device has no network.
[[nodiscard]] bool looksOffline(std::exception_ptr error);

// The schedule of the retries of a failed provider: after 1 s, then after 2 s.
// The one definition; the application scope takes it with setRetryDelays.
[[nodiscard]] std::vector<std::chrono::milliseconds> apiRetryDelays();
// The delay before retry number retryCount + 1 of a failed provider, or none:
// only failures without a reply (not the account-change refusal), as often as
// apiRetryDelays has entries.
[[nodiscard]] std::optional<std::chrono::milliseconds> apiRetryDelay(int retryCount, std::exception_ptr error);
// Which failures are retried, in the form ProviderScope::setRetryPolicy takes;
// apiRetryDelays gives the schedule.
[[nodiscard]] bool apiRetryPolicy(std::exception_ptr error);
