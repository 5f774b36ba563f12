/*
 * Finds a twelve-character login code in a link, QR text or typed text, and keeps the code field
 * in shape during editing. parseLoginCodePayload chooses between fromUri and the bare form; the
 * formatter calls it for input that looks like a link, then tries the station-code parser, and
 * otherwise normalises what was typed. Both link forms pass their server through validLinkServer,
 * so an unusable address yields a code without a server.
 */
#include "core/join/login_code.h"

#include "core/api/link_uri.h"
#include "core/api/server_address.h"
#include "core/join/invite_code.h"
#include "core/join/join_link.h"

namespace {
// Leaves room for generous separators: "ABCD - EFGH - 1234" has 18 characters.
constexpr int kBareLoginCodeMaxLength = 20;

std::optional<LoginCodeLink> fromUri(const link_uri::ParsedUri &parsed)
{
    const QUrl &url = parsed.url;
    const QString scheme = url.scheme();
    if (scheme == u"velmoranthix" && parsed.host == u"login") {
        const QString code = normalizeInviteCode(link_uri::queryValue(url, QStringLiteral("code")));
        if (code.size() != kLoginCodeLength)
            return std::nullopt;
        return LoginCodeLink{code, validLinkServer(link_uri::optionalQueryValue(url, QStringLiteral("server")))};
    }
    if (scheme != u"https" && scheme != u"http")
        return std::nullopt;
    const QStringList segments = link_uri::pathSegments(url);
    // The size test comes first because the second-last segment is read by index.
    if (segments.size() < 2 || segments.at(segments.size() - 2) != u"auth" || segments.last() != u"code")
        return std::nullopt;
    const QString code = normalizeInviteCode(link_uri::queryValue(url, QStringLiteral("c")));
    if (code.size() != kLoginCodeLength)
        return std::nullopt;
    // The issuing server: the link's origin and the path before "auth".
    QString server = scheme + QStringLiteral("://") + parsed.host;
    if (url.port() >= 0)
        server += u':' + QString::number(url.port());
    for (const QString &segment : segments.mid(0, segments.size() - 2))
        server += u'/' + QString::fromUtf8(QUrl::toPercentEncoding(segment));
    return LoginCodeLink{code, validLinkServer(server)};
}
} // namespace

bool LoginCodeLink::isForOtherServer(const QString &currentServer) const
{
    return server && !sameServer(*server, currentServer);
}

QString LoginCodeLink::toString() const
{
    return QStringLiteral("LoginCodeLink(****") + (server ? QStringLiteral(" @ ") + *server : QString()) + u')';
}

std::optional<LoginCodeLink> parseLoginCodePayload(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.contains(QStringLiteral("://"))) {
        // A text that parses as a URI is never tried as a bare code.
        if (const auto url = link_uri::parse(trimmed))
            return fromUri(*url);
    }
    if (trimmed.size() > kBareLoginCodeMaxLength)
        return std::nullopt;
    const QString code = normalizeInviteCode(trimmed);
    if (code.size() != kLoginCodeLength)
        return std::nullopt;
    return LoginCodeLink{code, std::nullopt};
}

CodeFieldValue LoginCodeInputFormatter::formatEditUpdate(const CodeFieldValue &oldValue, const CodeFieldValue &newValue)
{
    const QString &typed = newValue.text;
    QString candidate = typed;
    // The marks tell a pasted link from plain typing. If neither parser accepts the text, it is
    // normalised as it was typed.
    if (typed.contains(QStringLiteral("://")) || typed.contains(QStringLiteral("code=")) || typed.contains(QStringLiteral("c="))) {
        if (const auto login = parseLoginCodePayload(typed))
            candidate = login->code;
        else if (const auto join = parseJoinPayload(typed))
            candidate = join->code;
    }
    QString code = normalizeInviteCode(candidate).left(kLoginCodeLength);

    // Backspace right after a "-" removed only the separator: take the
    // character before it too, so the groups do not snap back.
    const bool removedSeparator = oldValue.text.size() == typed.size() + 1
        && normalizeInviteCode(oldValue.text) == code
        && typed.count(u'-') < oldValue.text.count(u'-') && !code.isEmpty();
    // Editing "ABCD-EF" to "ABCDEF" leaves the same code with one hyphen fewer. With the cursor at
    // 4 the D is removed as well, and the field shows "ABCE-F".
    if (removedSeparator) {
        // The cursor offset counts separators but code has none, so the offset is turned into a
        // count of code characters. Without a selection the last character goes.
        const qsizetype position = newValue.selectionBase < 0
            ? code.size()
            : normalizeInviteCode(typed.left(newValue.selectionBase)).size();
        if (position > 0)
            code.remove(position - 1, 1);
    }
    const QString formatted = formatLoginCode(code);
    return CodeFieldValue{formatted, int(formatted.size()), int(formatted.size())};
}
