#pragma once

// Reading URIs as typed: the payload parsers and the comparison of server
// addresses share these.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace link_uri {

// The host exactly as written, lower case; brackets of an IPv6 address
// stay. QUrl would rewrite "10.0.0" as "10.0.0.0" and "0x7f.1" as
// "127.0.0.1", which must not turn a public-looking text into a private host.
[[nodiscard]] inline QString writtenHost(const QString &text)
{
    const qsizetype start = text.indexOf(QStringLiteral("://"));
    if (start < 0)
        return {};
    qsizetype end = start + 3;
    while (end < text.size() && text.at(end) != u'/' && text.at(end) != u'?' && text.at(end) != u'#')
        ++end;
    QString authority = text.mid(start + 3, end - start - 3);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        return close < 0 ? authority.toLower() : authority.left(close + 1).toLower();
    }
    if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0)
        authority = authority.left(colon);
    return authority.toLower();
}

struct ParsedUri {
    QUrl url;
    QString host; // as written, lower case
};

// The text as a URI, or none when it does not parse.
[[nodiscard]] inline std::optional<ParsedUri> parse(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QString host = url.host().isEmpty() ? QString() : writtenHost(text);
    return ParsedUri{std::move(url), std::move(host)};
}

// The decoded path segments; "/a/b/" gives "a", "b" and an empty last one.
[[nodiscard]] inline QStringList pathSegments(const QUrl &url)
{
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        return {};
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    return path.split(u'/');
}

// A query value, percent-decoded; a missing one is the empty text.
[[nodiscard]] inline QString queryValue(const QUrl &url, const QString &key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

[[nodiscard]] inline std::optional<QString> optionalQueryValue(const QUrl &url, const QString &key)
{
    const QUrlQuery query(url);
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// The host without one pair of surrounding brackets.
[[nodiscard]] inline QString bareHost(const QString &host)
{
    if (host.size() >= 2 && host.startsWith(u'[') && host.endsWith(u']'))
        return host.mid(1, host.size() - 2);
    return host;
}

} // namespace link_uri
