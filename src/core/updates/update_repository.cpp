/*
 * Asks the update service for the latest Windows release and turns its reply into a checked
 * UpdateCheckResult. checkWindows sends the request, waits on a TransferWatch under one deadline,
 * sorts out transport errors and HTTP statuses, and hands the body of a 200 reply to
 * readUpdateCheckBody. From there the two fromJson methods read the fields and throw ModelError
 * for a bad one, which readUpdateCheckBody turns into UpdateCheckException. isOffered and
 * updateCheckOutcome then weigh the result against the installed version.
 */
#include "core/updates/update_repository.h"

#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/models/json_utils.h"
#include "core/settings/settings_controller.h"
#include "core/updates/update_transfer_p.h"

#include <QDeadlineTimer>
#include <QHashFunctions>

#include <cmath>
#include <limits>

namespace {

const QString kBadRelease = QStringLiteral("Ungültige Update-Angaben.");
const QString kBadAnswer = QStringLiteral("Ungültige Update-Antwort.");
const QString kInvalidAnswerPrefix = QStringLiteral("Ungültige Antwort: ");

ModelError badRelease(const QString &source = {})
{
    return ModelError::formatError(kBadRelease, source);
}

// Whole bytes; a negative size or one beyond 64 bits is refused, not wrapped.
qint64 readReleaseSize(const Json &value)
{
    // Goes first because is_number_integer is true for unsigned values as well. Read as signed,
    // 9223372036854775808 would turn negative; here the comparison refuses it.
    if (value.is_number_unsigned()) {
        const auto size = value.get<std::uint64_t>();
        if (size > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw badRelease(QString::fromStdString(value.dump()));
        return qint64(size);
    }
    // The parser stores numbers with a minus sign as signed: -5 is refused, "-0" passes as 0.
    if (value.is_number_integer()) {
        const auto size = value.get<std::int64_t>();
        if (size < 0)
            throw badRelease(QString::fromStdString(value.dump()));
        return size;
    }
    if (value.is_number_float()) {
        // A fraction is cut off, so 1024.9 gives 1024. For -0.5 the cut leaves -0.0, which passes
        // as not negative, so the test below also looks at the uncut value.
        const double size = std::trunc(value.get<double>());
        // 2^63 is the first double past the range.
        if (!(size >= 0.0) || size >= 9223372036854775808.0 || value.get<double>() < 0.0)
            throw badRelease(QString::fromStdString(value.dump()));
        return qint64(size);
    }
    throw badRelease(jsonKindName(value));
}

// The integer part of a number a version can carry; anything else is ignored.
std::optional<int> readReleaseBuild(const Json &value)
{
    // A build number that cannot be used does not spoil the release: 22.9 gives 22, while -1 or a
    // text gives none.
    if (!value.is_number())
        return std::nullopt;
    const double build = std::trunc(value.get<double>());
    if (!(build >= 0.0) || build > double(AppVersion::kMaxNumber))
        return std::nullopt;
    return int(build);
}

QString readReleaseText(const Json &value)
{
    if (!value.is_string())
        throw badRelease(jsonKindName(value));
    return QString::fromStdString(value.get_ref<const std::string &>());
}

// A version written "1.0.1+22" becomes "current=1.0.1%2B22".
QByteArray checkQuery(const AppVersion &installed)
{
    // QUrlQuery would leave "+" bare, which servers read as a blank.
    return QByteArrayLiteral("current=") + QUrl::toPercentEncoding(installed.toString());
}

[[noreturn]] void failInvalidAnswer(const QString &message)
{
    throw UpdateCheckException(kInvalidAnswerPrefix + message, false);
}

// Announced or received beyond the limit; the exchange is then aborted.
bool tooLarge(HttpExchange &reply)
{
    // Exactly 524288 bytes pass. A reply without an announced length is judged by the bytes
    // waiting, which is why checkWindows lets the buffer hold one byte more than the limit: with a
    // buffer of just the limit, the excess would never show and the check would wait for its
    // deadline.
    if (reply.announcedLength().value_or(0) <= kMaxUpdateCheckBytes && reply.bytesAvailable() <= kMaxUpdateCheckBytes)
        return false;
    reply.abort();
    return true;
}

[[noreturn]] void failTooLarge()
{
    throw UpdateCheckException(QStringLiteral("Die Antwort des Update-Dienstes ist zu groß."), false);
}

} // namespace

UpdateCheckResult readUpdateCheckBody(const QByteArray &body, UpdateAddressRule rule)
{
    if (!body.isValidUtf8())
        failInvalidAnswer(QStringLiteral("Ungültiges UTF-8"));
    Json json;
    try {
        // An empty body is a syntax error too and ends in the same exception.
        json = Json::parse(body.cbegin(), body.cend());
    } catch (const Json::exception &) {
        // Syntax, and numbers beyond a double ("1e999").
        failInvalidAnswer(QStringLiteral("Ungültiges JSON"));
    }
    if (!json.is_object())
        failInvalidAnswer(QStringLiteral("Kein Objekt"));
    try {
        return UpdateCheckResult::fromJson(json, rule);
    } catch (const ModelError &error) {
        failInvalidAnswer(error.message());
    }
}

bool isAllowedUpdateAddress(const QUrl &url, UpdateAddressRule rule)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (rule == UpdateAddressRule::AllowPlainHttp && scheme == QLatin1String("http"));
}

// Version, size, digest and address must be usable or the whole release is refused. An unusable
// build number or release notes that are no string are left out instead.
UpdateRelease UpdateRelease::fromJson(const Json &json, UpdateAddressRule rule)
{
    if (!json.is_object())
        throw badRelease(jsonKindName(json));
    UpdateRelease release;
    const auto version = AppVersion::tryParse(readReleaseText(field(json, "version")));
    if (!version)
        throw badRelease(QString::fromStdString(field(json, "version").dump()));
    release.version = version->withBuild(readReleaseBuild(field(json, "build")));
    release.size = readReleaseSize(field(json, "size"));
    // One spelling for the digest, since equality, hash and key() all compare it as text.
    release.sha256 = readReleaseText(field(json, "sha256")).toLower();
    const QString address = readReleaseText(field(json, "downloadUrl"));
    // Strict parsing makes a malformed address invalid, where Qt's default mode would try to
    // repair it; the check below then refuses it.
    release.downloadUrl = QUrl(address, QUrl::StrictMode);
    if (!isAllowedUpdateAddress(release.downloadUrl, rule))
        throw badRelease(address);
    if (const Json &notes = field(json, "releaseNotes"); notes.is_string()) {
        const QString text = QString::fromStdString(notes.get_ref<const std::string &>()).trimmed();
        if (!text.isEmpty())
            release.releaseNotes = text;
    }
    release.publishedAt = lenientTimestamp(field(json, "publishedAt"));
    return release;
}

// The start of the digest tells two packages of the same version apart: version "1.0.1+22" with a
// digest beginning 0a1b2c3d4e5f67 gives "1.0.1+22-0a1b2c3d4e5f".
QString UpdateRelease::key() const
{
    return version.toString() + u'-' + sha256.left(12);
}

// Must use no field that operator== ignores, or equal releases would get different hashes.
size_t qHash(const UpdateRelease &release, size_t seed)
{
    return qHashMulti(seed, release.version, release.sha256, release.size, release.downloadUrl);
}

UpdateCheckResult UpdateCheckResult::fromJson(const Json &json, UpdateAddressRule rule)
{
    const Json &latest = field(json, "latest");
    if (!latest.is_object())
        throw ModelError::formatError(kBadAnswer);
    UpdateCheckResult result;
    result.available = lenientBool(field(json, "available"));
    result.mandatory = lenientBool(field(json, "mandatory"));
    result.latest = UpdateRelease::fromJson(latest, rule);
    return result;
}

// m_what is built from m_message, so m_message has to stay declared before it. The stored bytes
// keep the pointer from what() valid as long as the exception lives.
UpdateCheckException::UpdateCheckException(QString message, bool network)
    : m_message(std::move(message)), m_network(network), m_what(toString().toUtf8())
{
}

UpdateCheckException UpdateCheckException::insecure(QString message)
{
    UpdateCheckException failure(std::move(message), false);
    failure.m_insecure = true;
    return failure;
}

QString UpdateCheckException::toString() const
{
    return QStringLiteral("UpdateCheckException(") + m_message + u')';
}

// The service's word alone is not enough: with available set but latest equal to the installed
// version, nothing is offered. The mandatory flag plays no part.
bool isOffered(const std::optional<UpdateCheckResult> &result, const AppVersion &installed)
{
    return result && result->available && result->latest.version.isNewerThan(installed);
}

UpdateCheckOutcome updateCheckOutcome(const std::optional<UpdateCheckResult> &result, const AppVersion &installed)
{
    if (!result)
        return UpdateCheckOutcome::NoRelease;
    return isOffered(result, installed) ? UpdateCheckOutcome::Available : UpdateCheckOutcome::UpToDate;
}

UpdateRepository::UpdateRepository(std::shared_ptr<HttpClient> http, const QString &baseUrl, Options options)
    : m_http(std::move(http)), m_baseUrl(ApiClient::normalizeBaseUrl(baseUrl)), m_options(options)
{
}

QCoro::Task<std::optional<UpdateCheckResult>> UpdateRepository::checkWindows(AppVersion installed) const
{
    // Copies: the repository may be replaced while the check waits.
    const auto http = m_http;
    const Options options = m_options;
    QUrl url(m_baseUrl + QStringLiteral("/app/updates/windows"));
    // Checked before anything is sent, so under HttpsOnly a plain http base address never causes a
    // request.
    if (!isAllowedUpdateAddress(url, options.rule))
        throw UpdateCheckException(QStringLiteral("Ungültige Update-Adresse: ") + m_baseUrl, false);
    url.setQuery(QString::fromLatin1(checkQuery(installed)), QUrl::StrictMode);

    HttpRequest request;
    request.url = url;
    // No token goes along: the service may move its answer.
    request.redirects = HttpRequest::Redirects::Follow;
    // Qt adds its own transport headers (Host, Connection, Accept-Encoding,
    // User-Agent and an Accept-Language from the system locale); this one is ours.
    request.headers.push_back({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    // Held back in the socket past the limit, which then ends the check.
    request.readBufferSize = kMaxUpdateCheckBytes + 1;
    const std::unique_ptr<HttpExchange> reply = http ? http->send(request) : nullptr;
    if (!reply)
        throw UpdateCheckException(QStringLiteral("the HTTP client was closed"), true);
    // Declared after reply and so destroyed before it, because the watch's destructor still uses
    // the exchange.
    TransferWatch watch(*reply, nullptr);
    // One limit for the whole reply: a trickling body must not hold the check.
    QDeadlineTimer deadline(options.timeout);
    while (!reply->isFinished()) {
        if (tooLarge(*reply))
            failTooLarge();
        if (deadline.hasExpired()) {
            reply->abort();
            throw UpdateCheckException(QStringLiteral("Zeitüberschreitung nach %1 ms").arg(options.timeout.count()), true);
        }
        // Each wait gets only what is left of the total: after a change at 4000 ms of 15000, at
        // most 11000 remain. The reason for waking is ignored, as the loop tests everything again.
        auto next = watch.next(std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
        (void)co_await next;
    }

    const std::optional<int> statusValue = reply->status();
    const int error = reply->error();
    // Has to come before the next test, which would report a failed handshake without a status as
    // a network failure.
    if (error == kHttpTlsHandshakeFailed)
        throw UpdateCheckException::insecure(reply->failureText());
    // In Qt's numbering, codes below 200 are connection and proxy errors; they fail the check even
    // if a status arrived before the connection broke. A 404 has a higher code and ends below as
    // "HTTP 404".
    if (!statusValue || (error != 0 && error < 200))
        throw UpdateCheckException(reply->failureText(), true);
    const int status = *statusValue;
    if (status == 204)
        co_return std::nullopt;
    if (status != 200)
        throw UpdateCheckException(QStringLiteral("HTTP ") + QString::number(status), false);
    // The loop does not look at a reply once it has finished, so a last piece beyond the limit
    // shows only here.
    if (tooLarge(*reply))
        failTooLarge();
    co_return readUpdateCheckBody(reply->readAll(), options.rule);
}

std::shared_ptr<UpdateRepository> buildUpdateRepository(Ref &ref)
{
    return std::make_shared<UpdateRepository>(ref.watch(httpClientProvider), defaultServerBaseUrl());
}

const Provider<std::shared_ptr<UpdateRepository>> updateRepositoryProvider(QStringLiteral("updateRepository"),
                                                                           buildUpdateRepository);
