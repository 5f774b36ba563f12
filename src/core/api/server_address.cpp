/*
 * Reduces server addresses to comparable keys and short labels, and sorts them by whether they
 * point at this computer. Comparison runs through one key built from the parsed address, so a hash
 * of keys and a direct comparison agree. The https rule builds on the strict loopback test: an
 * http address that fails it is refused with an ApiException. The functions keep no state and may
 * be called in any order.
 */
#include "core/api/server_address.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/link_uri.h"

#include <algorithm>

namespace {

int serverAddressEffectivePort(const QUrl &url)
{
    const QString scheme = url.scheme();
    const int fallback = scheme == u"http" ? 80 : scheme == u"https" ? 443 : 0;
    return url.port(fallback);
}

} // namespace

bool sameServer(const QString &a, const QString &b)
{
    return serverKey(a) == serverKey(b);
}

QString serverKey(const QString &address)
{
    const auto parsed = link_uri::parse(ApiClient::normalizeBaseUrl(address));
    // An address that does not parse equals only its own text; the leading
    // control character keeps it apart from every parsed key.
    if (!parsed)
        return QChar(0x01) + address;
    const QChar separator(0x02);
    return parsed->url.scheme() + separator + parsed->host + separator
        + QString::number(serverAddressEffectivePort(parsed->url)) + separator + parsed->url.path();
}

QString serverLabel(const QString &address)
{
    const auto url = link_uri::parse(address);
    if (!url || url->host.isEmpty())
        return address;
    // The scheme's own port, written out or not, is no part of the label.
    const int port = url->url.port();
    // A URL without a port yields the scheme's default: https with 443 shows the bare host, http
    // with 443 shows "host:443".
    const bool ownPort = port == serverAddressEffectivePort(QUrl(url->url.scheme() + QStringLiteral("://h")));
    return port >= 0 && !ownPort ? url->host + u':' + QString::number(port) : url->host;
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

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host == u"localhost" || host == u"::1" || host == u"0:0:0:0:0:0:0:1")
        return true;
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4 || parts.first() != u"127")
        return false;
    return std::all_of(parts.cbegin(), parts.cend(), [](const QString &part) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // toInt() also takes a sign and blanks: only plain digits are an octet.
        const bool digits = !part.isEmpty() && std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        return ok && digits && value >= 0 && value <= 255;
    });
}

} // namespace

bool isLoopbackServer(const QString &address)
{
    const auto url = link_uri::parse(address.trimmed());
    if (!url)
        return false;
    return isLoopbackHost(link_uri::bareHost(url->host)) && isLoopbackHost(link_uri::bareHost(url->url.host().toLower()));
}

bool isInsecureServer(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.scheme().toLower() == u"http" && !isLoopbackServer(address);
}

QString httpsRequiredMessage()
{
    return QStringLiteral("Die Adresse muss mit https:// beginnen (http:// nur für einen Server auf diesem Computer).");
}

void requireSecureServer(const QString &address)
{
    if (isInsecureServer(address))
        throw ApiException(0, QStringLiteral("INSECURE_SERVER"), httpsRequiredMessage());
}
