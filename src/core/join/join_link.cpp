/*
 * Turns link, QR or typed text into a station code with an optional server. Text with "://" that
 * parses as a URI is judged by its scheme, host or last path segment and never falls back to the
 * bare form; other text must be a short bare code. An address that validLinkServer refuses leaves
 * the link valid, just without a server.
 */
#include "core/join/join_link.h"

#include "core/api/api_client.h"
#include "core/api/link_uri.h"
#include "core/join/invite_code.h"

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
    // Measured before normalising, so separators count: "ABCD - EFGH" has 11 characters and
    // passes, while a longer sentence that happens to hold eight letters or digits is refused.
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
