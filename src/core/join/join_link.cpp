#include "core/join/join_link.h"

#include "core/api/api_client.h"
#include "core/join/invite_code.h"
#include "core/join/link_uri_p.h"

namespace {
int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme();
    const int fallback = scheme == u"http" ? 80 : scheme == u"https" ? 443 : 0;
    return url.port(fallback);
}
} // namespace

QString JoinLink::toString() const
{
    return QStringLiteral("JoinLink(") + code + (server ? QStringLiteral(" @ ") + *server : QString()) + u')';
}

std::optional<JoinLink> parseJoinPayload(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.contains(QStringLiteral("://"))) {
        if (const auto url = link_uri::parse(trimmed)) {
            const QString scheme = url->url.scheme();
            bool qualifies = false;
            if (scheme == u"velmoranthix" && url->host == u"join") {
                qualifies = true;
            } else if (scheme == u"https" || scheme == u"http") {
                const QStringList segments = link_uri::pathSegments(url->url);
                qualifies = !segments.isEmpty() && segments.last() == u"join";
            }
            if (!qualifies)
                return std::nullopt;
            const QString raw = link_uri::queryValue(url->url, QStringLiteral("code"));
            if (!isWellFormedInviteCode(raw))
                return std::nullopt;
            return JoinLink{normalizeInviteCode(raw), validLinkServer(link_uri::optionalQueryValue(url->url, QStringLiteral("server")))};
        }
    }
    if (trimmed.size() > kLoginCodeLength)
        return std::nullopt;
    const QString code = normalizeInviteCode(trimmed);
    if (code.size() != kStationCodeLength)
        return std::nullopt;
    return JoinLink{code, std::nullopt};
}

std::optional<QString> validLinkServer(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const auto url = link_uri::parse(trimmed);
    if (!url || (url->url.scheme() != u"http" && url->url.scheme() != u"https") || url->host.isEmpty())
        return std::nullopt;
    return ApiClient::normalizeBaseUrl(trimmed);
}

bool sameServer(const QString &a, const QString &b)
{
    const auto left = link_uri::parse(ApiClient::normalizeBaseUrl(a));
    const auto right = link_uri::parse(ApiClient::normalizeBaseUrl(b));
    if (!left || !right)
        return a == b;
    return left->url.scheme() == right->url.scheme() && left->host == right->host && effectivePort(left->url) == effectivePort(right->url)
        && left->url.path() == right->url.path();
}

QString serverLabel(const QString &address)
{
    const auto url = link_uri::parse(address);
    if (!url || url->host.isEmpty())
        return address;
    return url->url.port() >= 0 ? url->host + u':' + QString::number(url->url.port()) : url->host;
}

bool isLocalOnlyServer(const QString &address)
{
    const auto url = link_uri::parse(address.trimmed());
    const QString host = link_uri::bareHost(url ? url->host : QString());
    if (host.isEmpty())
        return true;
    return host == u"localhost" || host.endsWith(QStringLiteral(".localhost")) || host.startsWith(QStringLiteral("127."))
        || host == u"::1" || host == u"0:0:0:0:0:0:0:1" || host == u"0.0.0.0" || host == u"10.0.2.2";
}
