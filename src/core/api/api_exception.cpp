/*
 * Turns failed server exchanges into one exception type with a status, a code and a German text,
 * and reads failures back as wording, offline state or retry delay. fromResponse builds it from a
 * refused reply; the other factories fix code and text themselves and, apart from invalidResponse,
 * use status 0 for "no usable reply". The functions taking an exception_ptr strip nested wrappers
 * through unwrapError, then rethrow the failure to learn its type. Codes are compared as strings,
 * so a code changed in a factory has to change in the predicates too.
 */
#include "core/api/api_exception.h"

#include "core/models/json_utils.h"
#include "core/models/system_models.h"

#include <QRegularExpression>

namespace {

// The error body; none when it is not a readable error object. A body with a
// member of an unexpected type counts as unreadable rather than failing in
// place of the exception it describes.
std::optional<ApiErrorDto> readErrorBody(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The last argument turns parse exceptions off: broken text yields a discarded value, which
    // the next check rejects together with valid JSON that is no object, such as a list or a
    // number.
    const Json json = Json::parse(trimmed.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    try {
        return ApiErrorDto::fromJson(json);
    } catch (const ModelError &) {
        return std::nullopt;
    } catch (const Json::exception &) {
        return std::nullopt;
    }
}

// None has two sources here: no summary at all, or one that cannot be read. fromResponse tells
// them apart by looking at the raw value again.
std::optional<ValidationSummaryDto> readSummary(const std::optional<Json> &summary)
{
    if (!summary)
        return std::nullopt;
    try {
        return ValidationSummaryDto::fromJson(*summary);
    } catch (const ModelError &) {
        return std::nullopt;
    } catch (const Json::exception &) {
        return std::nullopt;
    }
}

} // namespace

// m_what is built by toString() from m_statusCode, m_code and m_message, so it has to stay
// declared after them: members are initialised in declaration order, whatever this list says.
// Storing the UTF-8 bytes lets what() return a pointer that stays valid as long as the exception.
ApiException::ApiException(int statusCode, QString code, QString message, FieldErrors fieldErrors,
                           std::optional<QString> body, std::optional<ValidationSummaryDto> summary,
                           std::exception_ptr cause, bool hasServerMessage)
    : m_statusCode(statusCode), m_code(std::move(code)), m_message(std::move(message)),
      m_fieldErrors(std::move(fieldErrors)), m_body(std::move(body)), m_summary(std::move(summary)),
      m_cause(std::move(cause)), m_hasServerMessage(hasServerMessage), m_what(toString().toUtf8())
{
}

QString ApiException::defaultCode(int statusCode)
{
    switch (statusCode) {
    case 400: return QStringLiteral("VALIDATION_ERROR");
    case 401: return QStringLiteral("UNAUTHORIZED");
    case 403: return QStringLiteral("FORBIDDEN");
    case 404: return QStringLiteral("NOT_FOUND");
    case 409: return QStringLiteral("CONFLICT");
    case 410: return QStringLiteral("LINK_EXPIRED");
    case 429: return QStringLiteral("TOO_MANY_REQUESTS");
    // A 503 becomes INTERNAL_ERROR, while an unlisted status below 500, such as 418, becomes
    // UNKNOWN.
    default: return statusCode >= 500 ? QStringLiteral("INTERNAL_ERROR") : QStringLiteral("UNKNOWN");
    }
}

QString ApiException::defaultMessage(int statusCode)
{
    switch (statusCode) {
    case 400: return QStringLiteral("Bitte Eingaben prüfen.");
    case 401: return QStringLiteral("Bitte erneut anmelden.");
    case 403: return QStringLiteral("Dafür fehlt die Berechtigung.");
    case 404: return QStringLiteral("Nicht gefunden.");
    case 409: return QStringLiteral("Konflikt mit dem aktuellen Stand – bitte neu laden.");
    case 410: return QStringLiteral("Nicht mehr gültig.");
    case 429: return QStringLiteral("Zu viele Versuche – bitte später erneut versuchen.");
    default:
        if (statusCode >= 500)
            return QStringLiteral("Serverfehler – bitte später erneut versuchen.");
        return QStringLiteral("Unbekannter Fehler (HTTP %1).").arg(statusCode);
    }
}

ApiException ApiException::fromResponse(int statusCode, const QString &body)
{
    auto parsed = readErrorBody(body);
    std::optional<ValidationSummaryDto> summary;
    if (parsed) {
        summary = readSummary(parsed->summary);
        // A summary with counts that are not numbers makes the body unreadable as a whole.
        if (parsed->summary && !summary)
            parsed.reset();
    }
    // Code and message fall back separately: a 404 with a message but an empty error keeps its
    // message and gets NOT_FOUND. The raw body is stored even when it could not be read.
    const bool hasCode = parsed && !parsed->error.isEmpty();
    const bool hasMessage = parsed && !parsed->message.isEmpty();
    return ApiException(statusCode, hasCode ? parsed->error : defaultCode(statusCode),
                        hasMessage ? parsed->message : defaultMessage(statusCode),
                        parsed ? parsed->fieldErrors : FieldErrors{}, body,
                        summary, nullptr, hasMessage);
}

// Status 0 with this code satisfies isNetworkError(), so apiRetryDelay grants retries;
// looksOffline searches the text of the cause.
ApiException ApiException::network(std::exception_ptr cause)
{
    return ApiException(0, QStringLiteral("NETWORK_ERROR"),
                        QStringLiteral("Server nicht erreichbar. Bitte Netzwerkverbindung und Server-Adresse prüfen."),
                        {}, std::nullopt, std::nullopt, std::move(cause));
}

ApiException ApiException::timeout(std::exception_ptr cause)
{
    return ApiException(0, QStringLiteral("TIMEOUT"), QStringLiteral("Zeitüberschreitung – der Server antwortet nicht."),
                        {}, std::nullopt, std::nullopt, std::move(cause));
}

// Shares status 0 with a connection failure, but isSecurityRefusal() recognises the code, which
// keeps it out of the retries.
ApiException ApiException::insecureConnection(std::exception_ptr cause)
{
    return ApiException(0, QStringLiteral("TLS_ERROR"), QStringLiteral("Die sichere Verbindung zum Server konnte nicht geprüft werden."),
                        {}, std::nullopt, std::nullopt, std::move(cause));
}

// Keeps the status of the reply, so a 200 with an undecodable body is no network error and gets no
// retry delay.
ApiException ApiException::invalidResponse(int statusCode, QString body, std::exception_ptr cause)
{
    return ApiException(statusCode, QStringLiteral("INVALID_RESPONSE"), QStringLiteral("Unerwartete Antwort vom Server."),
                        {}, std::move(body), std::nullopt, std::move(cause));
}

ApiException ApiException::accountChanged()
{
    return ApiException(0, QStringLiteral("ACCOUNT_CHANGED"), QStringLiteral("Das Konto wurde gewechselt – bitte neu laden."));
}

bool ApiException::isNetworkError() const
{
    // Works by exclusion: any other code with status 0, such as TIMEOUT, counts as a missing reply
    // and is retried. A new status-0 code that must not be retried has to be excluded here.
    return m_statusCode == 0 && m_code != QLatin1String("ACCOUNT_CHANGED") && !isSecurityRefusal();
}

bool ApiException::isSecurityRefusal() const
{
    return m_statusCode == 0 && (m_code == QLatin1String("TLS_ERROR") || m_code == QLatin1String("INSECURE_SERVER"));
}

bool ApiException::isTooManyRequests() const
{
    return m_statusCode == 429 || m_code == QLatin1String("TOO_MANY_REQUESTS");
}

bool ApiException::requiresViolationAck() const
{
    return m_code == QLatin1String("VIOLATIONS_REQUIRE_ACK");
}

std::optional<QString> ApiException::fieldError(const QString &field) const
{
    // With several entries for one field the first wins; spreadFieldErrors joins them instead.
    for (const auto &[name, text] : m_fieldErrors)
        if (name == field)
            return text;
    return std::nullopt;
}

QString ApiException::causeText() const
{
    if (!m_cause)
        return {};
    try {
        std::rethrow_exception(m_cause);
    } catch (const ModelError &error) {
        return error.message();
    } catch (const std::exception &error) {
        // Read as UTF-8, the encoding in which NetworkFailure stores its text.
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

QString ApiException::toString() const
{
    // All three texts go into one arg() call, so a "%1" inside a server message stays as it is
    // instead of being filled in.
    return QStringLiteral("ApiException(%1 %2: %3)").arg(QString::number(m_statusCode), m_code, m_message);
}

std::exception_ptr unwrapError(std::exception_ptr error)
{
    // Each round rethrows the failure and steps one wrapper inwards, until something that is no
    // nested_exception comes out. A null pointer skips the loop and is returned as null.
    while (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::nested_exception &wrapper) {
            // A wrapper with nothing inside is itself the failure; following its null pointer
            // would lose it.
            if (!wrapper.nested_ptr())
                return error;
            error = wrapper.nested_ptr();
        } catch (...) {
            return error;
        }
    }
    return error;
}

std::optional<ApiException> asApiException(std::exception_ptr error)
{
    error = unwrapError(std::move(error));
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &api) {
        // Returned as a copy, so the caller can use it after the handler has ended.
        return api;
    } catch (...) {
        return std::nullopt;
    }
}

QString describeError(std::exception_ptr error)
{
    error = unwrapError(std::move(error));
    if (!error)
        return QStringLiteral("Ein unerwarteter Fehler ist aufgetreten.");
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &api) {
        return api.message();
    } catch (const ModelError &model) {
        // A ModelError of another kind leaves the try block here and gets the general text at the
        // end.
        if (model.isFormatError())
            return QStringLiteral("Unerwartete Antwort vom Server.");
    } catch (const Json::exception &) {
        return QStringLiteral("Unerwartete Antwort vom Server.");
    } catch (const TimeoutFailure &) {
        return QStringLiteral("Zeitüberschreitung – der Server antwortet nicht.");
    } catch (const UserFacingError &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return QStringLiteral("Ein unerwarteter Fehler ist aufgetreten.");
}

bool isAccountChanged(std::exception_ptr error)
{
    const auto api = asApiException(std::move(error));
    return api && api->code() == QLatin1String("ACCOUNT_CHANGED");
}

bool looksOffline(std::exception_ptr error)
{
    // The closing word boundary keeps a listed number from matching the start of a longer one:
    // "errno = 7" fits, "errno = 71" does not.
    static const QRegularExpression kOfflinePattern(
        QStringLiteral("Network is unreachable|Network is down|errno = (7|101|10050|10051)\\b"));
    const auto api = asApiException(std::move(error));
    if (!api || api->code() != QLatin1String("NETWORK_ERROR"))
        return false;
    return kOfflinePattern.match(api->causeText()).hasMatch();
}

std::vector<std::chrono::milliseconds> apiRetryDelays()
{
    return {std::chrono::seconds(1), std::chrono::seconds(2)};
}

std::optional<std::chrono::milliseconds> apiRetryDelay(int retryCount, std::exception_ptr error)
{
    const auto api = asApiException(std::move(error));
    if (!api || !api->isNetworkError())
        return std::nullopt;
    const std::vector<std::chrono::milliseconds> delays = apiRetryDelays();
    // retryCount starts at 0: 0 gives 1 s, 1 gives 2 s, and 2 gives none, which ends the retries.
    if (retryCount < 0 || std::size_t(retryCount) >= delays.size())
        return std::nullopt;
    return delays[std::size_t(retryCount)];
}

bool apiRetryPolicy(std::exception_ptr error)
{
    // Asks about the first retry only, so the answer depends on the kind of failure and not on how
    // many retries have already run.
    return apiRetryDelay(0, std::move(error)).has_value();
}
