/*
 * Rates a server address that came with a link against the current and the remembered ones, and
 * builds the texts that name it. For display, each host label goes through the Punycode decoder
 * and then through a check that the result reads as stored; a label that fails either keeps its
 * "xn--" form. hasPunycodeHost compares this display form with the plain server label, which
 * decides whether the question also states the technical address.
 */
#include "core/join/link_server.h"

#include "core/api/link_uri.h"
#include "core/api/server_address.h"

#include <QUrl>

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

namespace {
// RFC 3492 parameters.
constexpr qint64 kPunyBase = 36;
constexpr qint64 kPunyTMin = 1;
constexpr qint64 kPunyTMax = 26;
constexpr qint64 kPunySkew = 38;
constexpr qint64 kPunyDamp = 700;
constexpr qint64 kPunyInitialBias = 72;
constexpr qint64 kPunyInitialN = 128;
// 0x10FFFF × 64: no valid label needs a larger index or weight.
constexpr qint64 kPunyBound = 0x43FFFC0;
constexpr qint64 kMaxCodePoint = 0x10FFFF;

// Letters of either case stand for 0 to 25 and digits for 26 to 35, so '0' gives 26. The -1 for
// any other character makes the decoder give up.
qint64 punyDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return u - u'a';
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'0' && u <= u'9')
        return u - u'0' + 26;
    return -1;
}

// Sets the bias for the next number from the size of the one just read. For a first delta of 745
// with 6 points, 745 / 700 gives 1, the loop is skipped, and 36 * 1 / 39 rounds down to a bias of
// 0.
qint64 adaptBias(qint64 delta, qint64 numPoints, bool firstTime)
{
    delta = firstTime ? delta / kPunyDamp : delta / 2;
    delta += delta / numPoints;
    qint64 k = 0;
    while (delta > ((kPunyBase - kPunyTMin) * kPunyTMax) / 2) {
        delta /= kPunyBase - kPunyTMin;
        k += kPunyBase;
    }
    return k + (kPunyBase - kPunyTMin + 1) * delta / (delta + kPunySkew);
}

// Takes the label without its "xn--". In "bcher-kva" the part before the last hyphen is copied as
// it is; k, v and a (10, 21, 0) then add up to 745. With six possible positions n becomes 128 +
// 124 = 252 (ü) and the remainder 1 is its place: "bücher".
std::optional<QString> decodePunycode(const QString &input)
{
    std::vector<char32_t> output;
    const qsizetype delimiter = input.lastIndexOf(u'-');
    qsizetype pos = 0;
    // Without a hyphen the whole text is digits. If the only hyphen comes first, it is left to
    // punyDigit, which rejects it.
    if (delimiter > 0) {
        for (qsizetype j = 0; j < delimiter; ++j) {
            if (input.at(j).unicode() > 127)
                return std::nullopt;
            output.push_back(input.at(j).unicode());
        }
        pos = delimiter + 1;
    }
    qint64 n = kPunyInitialN;
    qint64 i = 0;
    qint64 bias = kPunyInitialBias;
    while (pos < input.size()) {
        const qint64 oldI = i;
        qint64 w = 1;
        for (qint64 k = kPunyBase;; k += kPunyBase) {
            if (pos >= input.size())
                return std::nullopt;
            const qint64 digit = punyDigit(input.at(pos++));
            if (digit < 0)
                return std::nullopt;
            i += digit * w;
            // Checked after every digit: with a digit of at most 35 and a weight within the bound,
            // the sum cannot overflow qint64 before it gets here.
            if (i > kPunyBound)
                return std::nullopt;
            // This is k - bias held between 1 and 26. With bias 72, k = 36 and k = 72 give 1, and
            // k = 108 gives 26. A digit below the threshold ends the number.
            const qint64 t = k <= bias ? kPunyTMin : k >= bias + kPunyTMax ? kPunyTMax : k - bias;
            if (digit < t)
                break;
            w *= kPunyBase - t;
            if (w > kPunyBound)
                return std::nullopt;
        }
        const auto points = qint64(output.size()) + 1;
        // oldI is 0 only for the first number, because each round leaves i at 1 or more.
        bias = adaptBias(i - oldI, points, oldI == 0);
        // The quotient moves the code point on and the remainder is the insert position, so n has
        // to be updated before i is reduced.
        n += i / points;
        i %= points;
        if (n > kMaxCodePoint)
            return std::nullopt;
        output.insert(output.begin() + i, char32_t(n));
        // Steps past the character just inserted; the next number counts from there.
        ++i;
    }
    return QString::fromUcs4(output.data(), qsizetype(output.size()));
}

// Scripts that a name of one language writes side by side (Japanese,
// Chinese, Korean, each with Latin); any other mix hides a look-alike.
bool isUsualScriptMix(const std::set<QChar::Script> &scripts)
{
    static const std::set<QChar::Script> kMixes[] = {
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana},
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Bopomofo},
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hangul},
    };
    // An empty set passes too: a label may hold nothing but characters shared by all scripts.
    if (scripts.size() <= 1)
        return true;
    // std::includes needs both ranges sorted, which std::set provides. Latin with Hiragana fits
    // the first mix, Latin with Cyrillic fits none.
    return std::any_of(std::cbegin(kMixes), std::cend(kMixes), [&](const std::set<QChar::Script> &mix) {
        return std::includes(mix.cbegin(), mix.cend(), scripts.cbegin(), scripts.cend());
    });
}

// Whether a decoded label may be shown in place of its technical form: it
// must read as it is stored. Control and format characters (the right-to-left
// override among them), spaces, unassigned code points and any character that
// turns the writing direction could show the name in another order; mixed
// scripts a look-alike; and a label that encodes back to another form (a
// mapped full stop, letters in another normal form) is not the name typed.
bool isShowableLabel(const QString &label, const QString &decoded)
{
    bool beyondAscii = false;
    std::set<QChar::Script> scripts;
    // Works on whole code points, so that a character outside the basic plane is not judged as two
    // surrogate halves.
    for (const char32_t c : decoded.toUcs4()) {
        beyondAscii = beyondAscii || c > 127;
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return false;
        default: break;
        }
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI: return false;
        default: break;
        }
        const QChar::Script script = QChar::script(c);
        // Digits and hyphens are Common, so "bücher-24" counts as Latin alone.
        if (script != QChar::Script_Common && script != QChar::Script_Inherited)
            scripts.insert(script);
    }
    if (!beyondAscii || !isUsualScriptMix(scripts))
        return false;
    // toAce gives an empty result for a name it cannot encode, and that does not match the label
    // either. Case is ignored because host names do not depend on it.
    return QString::fromLatin1(QUrl::toAce(decoded)).compare(label, Qt::CaseInsensitive) == 0;
}
} // namespace

LinkServerTrust classifyLinkServer(const QString &linkServer, const QString &currentServer, const QStringList &knownServers)
{
    // Comes first, so a link to the server in use rates as Current whatever its scheme.
    if (sameServer(linkServer, currentServer))
        return LinkServerTrust::Current;
    // Before the known ones: a server stored from before on plain http gets
    // nothing sent either, so moving there would only lose the session.
    if (!isSecureOrLocalServer(linkServer))
        return LinkServerTrust::Insecure;
    for (const QString &known : knownServers) {
        if (sameServer(known, linkServer))
            return LinkServerTrust::Known;
    }
    return LinkServerTrust::Unknown;
}

bool isSecureOrLocalServer(const QString &address)
{
    const auto url = link_uri::parse(address.trimmed());
    if (!url)
        return false;
    if (url->url.scheme() == u"https")
        return true;
    if (url->url.scheme() == u"http")
        return isLoopbackServer(address);
    return false;
}

QString decodePunycodeLabel(const QString &label)
{
    if (!label.toLower().startsWith(QStringLiteral("xn--")))
        return label;
    // Cuts the four characters of the prefix. The test above ignores case, so "XN--" is cut in the
    // same way.
    const std::optional<QString> decoded = decodePunycode(label.mid(4));
    return decoded && isShowableLabel(label, *decoded) ? *decoded : label;
}

QString displayServerHost(const QString &address)
{
    const auto url = link_uri::parse(address);
    if (!url || url->host.isEmpty())
        return address;
    QString host = url->host;
    // A host in brackets is an IPv6 address and has no name labels to decode.
    if (!host.startsWith(u'[')) {
        QStringList labels = host.split(u'.');
        for (QString &label : labels)
            label = decodePunycodeLabel(label);
        host = labels.join(u'.');
    }
    // port() is -1 when the address states none.
    return url->url.port() >= 0 ? host + u':' + QString::number(url->url.port()) : host;
}

bool hasPunycodeHost(const QString &address)
{
    return displayServerHost(address) != serverLabel(address);
}

QString insecureServerMessage(const QString &address)
{
    return QStringLiteral("Die Adresse ") + displayServerHost(address)
        + QStringLiteral(" aus dem QR-Code/Link ist unverschlüsselt (http://). Aus Sicherheitsgründen verbindet sich die App "
                         "nur mit https://-Servern (oder mit einem Server auf diesem Computer). Bitte frag deine "
                         "Stationsleitung nach einem aktuellen Code.");
}

QString linkServerQuestionText(const QString &address, const QString &detail)
{
    QString text = QStringLiteral("Diese Adresse kommt aus einem QR-Code/Link");
    if (hasPunycodeHost(address))
        text += QStringLiteral(" (technische Adresse: ") + serverLabel(address) + u')';
    return text + QStringLiteral(". ") + detail
        + QStringLiteral(" Verbinde dich nur, wenn du der Adresse vertraust – z. B. weil sie von deiner Stationsleitung stammt.");
}
