/*
 * Reduces typed or pasted codes to upper-case A–Z and 0–9 and tells their kind by the length that
 * is left. The formatters and length checks normalise first, so they accept text with or without
 * separators; looksLikeLoginCode is the exception and tests the raw grouping.
 */
#include "core/join/invite_code.h"

#include <QRegularExpression>

QString normalizeInviteCode(const QString &text)
{
    const QString upper = text.toUpper();
    QString out;
    out.reserve(upper.size());
    for (const QChar c : upper) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    }
    return out;
}

QString formatLoginCode(const QString &text)
{
    const QString code = normalizeInviteCode(text);
    QString out;
    for (qsizetype i = 0; i < code.size(); i += 4) {
        if (i > 0)
            out.append(u'-');
        out.append(code.mid(i, 4));
    }
    return out;
}

QString formatInviteCode(const QString &text)
{
    const QString code = normalizeInviteCode(text);
    if (code.size() <= 4)
        return code;
    return code.left(4) + u'-' + code.mid(4);
}

bool isWellFormedInviteCode(const QString &text)
{
    return normalizeInviteCode(text).size() == kStationCodeLength;
}

bool looksLikeLoginCode(const QString &text)
{
    // Compiled once and kept for later calls. Twelve characters without separators do not match
    // here, although classifyTypedCode takes them for a login code.
    static const QRegularExpression kTypedLoginCodePattern(
        QStringLiteral("^[A-Za-z0-9]{4}[- ][A-Za-z0-9]{4}[- ][A-Za-z0-9]{4}$"));
    return kTypedLoginCodePattern.match(text.trimmed()).hasMatch();
}

TypedCodeKind classifyTypedCode(const QString &text)
{
    switch (normalizeInviteCode(text).size()) {
    case kLoginCodeLength: return TypedCodeKind::LoginCode;
    case kStationCodeLength: return TypedCodeKind::StationCode;
    default: return TypedCodeKind::Incomplete;
    }
}
