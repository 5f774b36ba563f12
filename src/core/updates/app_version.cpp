/*
 * Parses version texts into number parts, an optional label and an optional build number, and
 * orders them. Parsing goes through one anchored pattern, so a text either fits as a whole or
 * gives no version. Ordering compares the parts first, then the labels identifier by identifier,
 * and the build numbers last and only on request. The free functions at the end use the same
 * parser to find the running program's version and to tell whether it runs from a package.
 */
#include "core/updates/app_version.h"

#include <QHashFunctions>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// Without Unicode properties \d is ASCII only: no other digits make a version.
const QRegularExpression &versionPattern()
{
    // One to four parts, then label and build: "v2.4.1-rc.2+37" captures "2.4.1", "rc.2" and "37".
    // Nine digits at most keep each number within int, so the later toInt calls cannot overflow.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^v?(\d{1,9}(?:\.\d{1,9}){0,3})(?:-([0-9A-Za-z.-]{1,40}))?(?:\+(\d{1,9}))?$)"));
    return pattern;
}

const QRegularExpression &packageVersionPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{1,5}(\.\d{1,5}){3}$)"));
    return pattern;
}

int sign(qint64 value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

struct NumericIdentifier {
    bool negative = false;
    QString digits; // without leading zeros
};

// A label identifier that reads as an integer; labels may carry up to 40
// digits, so they are compared as digit texts, never converted.
std::optional<NumericIdentifier> numericIdentifier(const QString &identifier)
{
    NumericIdentifier out;
    QString digits = identifier;
    if (digits.startsWith(u'-')) {
        out.negative = true;
        digits.remove(0, 1);
    }
    if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    qsizetype zeros = 0;
    // Stops before the last digit, so "007" becomes "7" and "000" becomes "0", never an empty
    // text.
    while (zeros < digits.size() - 1 && digits[zeros] == u'0')
        ++zeros;
    out.digits = digits.mid(zeros);
    // "-0" counts as plain zero; otherwise it would rank below "0".
    if (out.digits == QLatin1String("0"))
        out.negative = false;
    return out;
}

int compareNumeric(const NumericIdentifier &a, const NumericIdentifier &b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    // Without leading zeros the longer digit text is the larger number, and equal lengths compare
    // correctly as text. For -12 and -5 the magnitude is 1, which the negative sign turns into -1.
    int magnitude = sign(qint64(a.digits.size()) - qint64(b.digits.size()));
    if (magnitude == 0)
        magnitude = sign(a.digits.compare(b.digits));
    return a.negative ? -magnitude : magnitude;
}

// Ranks "rc.2" below "rc.10", because numeric identifiers compare by value, and any numeric
// identifier below a textual one. When all shared identifiers are equal the shorter label is
// lower, so "rc" comes before "rc.1".
int compareLabels(const QString &mine, const QString &theirs)
{
    const QStringList a = mine.split(u'.');
    const QStringList b = theirs.split(u'.');
    const qsizetype shorter = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < shorter; ++i) {
        const auto numA = numericIdentifier(a[i]);
        const auto numB = numericIdentifier(b[i]);
        int result = 0;
        if (numA && numB)
            result = compareNumeric(*numA, *numB);
        else if (numA)
            result = -1;
        else if (numB)
            result = 1;
        else
            result = sign(a[i].compare(b[i]));
        if (result != 0)
            return result;
    }
    return sign(qint64(a.size()) - qint64(b.size()));
}

// A build number within what a version text holds; none otherwise.
std::optional<int> buildNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Keeps to the range the version pattern allows, so the cast to int loses nothing.
    if (!ok || value < 0 || value > AppVersion::kMaxNumber)
        return std::nullopt;
    return int(value);
}

} // namespace

AppVersion::AppVersion(QList<int> parts, std::optional<QString> preRelease, std::optional<int> build)
    : m_parts(std::move(parts)), m_preRelease(std::move(preRelease)), m_build(build)
{
}

std::optional<AppVersion> AppVersion::tryParse(const std::optional<QString> &text)
{
    const QString trimmed = text ? text->trimmed() : QString();
    const QRegularExpressionMatch match = versionPattern().match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    QList<int> parts;
    for (const QString &piece : match.captured(1).split(u'.'))
        parts.append(piece.toInt());
    std::optional<QString> label;
    // Asks whether the group took part in the match, so a version without a label holds no value
    // rather than an empty text.
    if (match.hasCaptured(2))
        label = match.captured(2);
    std::optional<int> build;
    if (match.hasCaptured(3))
        build = match.captured(3).toInt();
    return AppVersion(std::move(parts), std::move(label), build);
}

std::optional<AppVersion> AppVersion::fromParts(const std::optional<QString> &versionText,
                                                const std::optional<QString> &buildText)
{
    const auto version = tryParse(versionText);
    if (!version)
        return std::nullopt;
    const auto build = buildNumber(buildText ? buildText->trimmed() : QString());
    // A valid separate number replaces a build number that the version text itself carried.
    return build ? version->withBuild(build) : version;
}

AppVersion AppVersion::withBuild(std::optional<int> build) const
{
    if (!build)
        return *this;
    return AppVersion(m_parts, m_preRelease, build);
}

QString AppVersion::display() const
{
    QStringList pieces;
    for (const int part : m_parts)
        pieces.append(QString::number(part));
    QString out = pieces.join(u'.');
    if (m_preRelease)
        out += u'-' + *m_preRelease;
    return out;
}

QString AppVersion::displayWithBuild() const
{
    return m_build ? display() + QStringLiteral(" (") + QString::number(*m_build) + u')' : display();
}

QString AppVersion::toString() const
{
    return m_build ? display() + u'+' + QString::number(*m_build) : display();
}

int AppVersion::compareVersion(const AppVersion &other) const
{
    const qsizetype longer = std::max(m_parts.size(), other.m_parts.size());
    for (qsizetype i = 0; i < longer; ++i) {
        const qint64 mine = i < m_parts.size() ? m_parts[i] : 0;
        const qint64 theirs = i < other.m_parts.size() ? other.m_parts[i] : 0;
        if (mine != theirs)
            return sign(mine - theirs);
    }
    if (!m_preRelease && !other.m_preRelease)
        return 0;
    // A release ranks above its pre-releases.
    if (!m_preRelease)
        return 1;
    if (!other.m_preRelease)
        return -1;
    return compareLabels(*m_preRelease, *other.m_preRelease);
}

int AppVersion::compareWithBuild(const AppVersion &other) const
{
    const int result = compareVersion(other);
    // A build number missing on either side leaves the versions tied: 2.0+5 against 2.0 gives 0.
    if (result != 0 || !m_build || !other.m_build)
        return result;
    return sign(qint64(*m_build) - qint64(*other.m_build));
}

size_t qHash(const AppVersion &version, size_t seed)
{
    // Hashes the text that operator== compares, so equal versions get equal hashes; change both
    // together.
    return qHash(version.toString(), seed);
}

std::optional<AppVersion> packageVersionFromFullName(const std::optional<QString> &fullName)
{
    if (!fullName)
        return std::nullopt;
    const QStringList fields = fullName->split(u'_');
    if (fields.size() < 5 || !packageVersionPattern().match(fields[1]).hasMatch())
        return std::nullopt;
    return AppVersion::tryParse(fields[1]);
}

AppVersion installedVersion(const std::optional<QString> &buildText, const std::optional<QString> &versionText,
                            const std::optional<QString> &packageFullName)
{
    if (auto fromName = packageVersionFromFullName(packageFullName))
        return *fromName;
    if (auto fromInfo = AppVersion::fromParts(versionText.value_or(QString()), buildText))
        return *fromInfo;
    // The literal fits the version pattern, so the dereference always finds a value.
    return *AppVersion::tryParse(QStringLiteral("1.0.1"));
}

bool isPackagedExecutable(const QString &executablePath, const std::optional<QString> &packageFamilyName)
{
    if (packageFamilyName && !packageFamilyName->isEmpty())
        return true;
    // Lower case and backslashes throughout let one search match either slash style and any
    // spelling of the folder name.
    QString path = executablePath.toLower();
    path.replace(u'/', u'\\');
    return path.contains(QLatin1String("\\windowsapps\\"));
}
