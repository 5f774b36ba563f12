/*
 * Converts between what people type or paste and the drafts of the quick login codes, and sums up
 * a list of people in one line. Pasted text is split into lines, each line becomes a draft, and
 * its cells pass through the same hours parser that judges the typed field. Parsing is lenient:
 * what cannot be read becomes a missing value, not an error, and the upper limit on hours is
 * checked separately. The functions keep no state between calls.
 */
#include "features/admin/login_codes/quick_login_codes.h"

#include "features/admin/login_codes/quick_codes_parts.h"

#include "core/format/formatters.h"
#include "core/models/rotation_models.h"
#include "core/models/wire_enum.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

// The row editor's box index, its chips and menu and the paste parser all rely on this one list
// and its order.
QList<Qualification> quickCodeQualifications()
{
    return WritingGroups::groupable();
}

// many must bring its own leading space. Zero takes the plural as well.
QString quickCountText(qsizetype n, const QString &one, const QString &many)
{
    return n == 1 ? one : QString::number(n) + many;
}

// Presets the weekly hours, unlike the drafts made by parseQuickCodePaste, whose hours come from
// the pasted text alone.
QuickCodeDraft QuickCodeDraft::defaultValue()
{
    QuickCodeDraft value;
    value.weeklyMinutes = kDefaultWeeklyMinutes;
    return value;
}

LoginCodePrefill QuickCodeDraft::prefill() const
{
    LoginCodePrefill out;
    out.firstName = firstName;
    out.lastName = lastName;
    out.qualification = qualification;
    out.weeklyMinutes = weeklyMinutes;
    return out;
}

// nullopt stands for both an empty and an unreadable text, so a caller that must tell them apart
// checks for emptiness first, as quickCodeHoursValid does. Zero is accepted, and no upper limit
// applies here.
std::optional<qint64> parseQuickCodeHours(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<int> minutes = parseDurationInput(trimmed);
    if (!minutes || *minutes < 0)
        return std::nullopt;
    return *minutes;
}

// Whole hours appear as a bare number: 2400 minutes give "40", while 2310 leave a remainder of 30
// and go through formatMinutes. A missing value gives an empty text, zero gives "0".
QString quickCodeHoursText(std::optional<qint64> minutes)
{
    if (!minutes)
        return {};
    if (*minutes % 60 == 0)
        return QString::number(*minutes / 60);
    return formatMinutes(*minutes);
}

// Hours are optional, so an empty text is valid; the limit itself is still allowed.
bool quickCodeHoursValid(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    const std::optional<qint64> minutes = parseQuickCodeHours(text);
    return minutes && *minutes <= kQuickCodeMaxWeeklyMinutes;
}

std::optional<Qualification> parseQuickCodeQualification(const QString &text)
{
    const QString wanted = text.trimmed().toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    // Full matches with the wire value or the label, ignoring case, are tried before the prefixes
    // below, so an exact name wins.
    for (const Qualification qualification : quickCodeQualifications()) {
        if (enumWire(qualification).toLower() == wanted || enumLabel(qualification).toLower() == wanted)
            return qualification;
    }
    // Prefixes catch variants and endings: "Auszubildende" and "Schülerin" both become Student.
    if (wanted.startsWith(u"auszubild"_s) || wanted.startsWith(u"schül"_s) || wanted.startsWith(u"student"_s))
        return Qualification::Student;
    if (wanted.startsWith(u"sonst"_s))
        return Qualification::Other;
    return std::nullopt;
}

QList<QuickCodeDraft> parseQuickCodePaste(const QString &text)
{
    QString plain = text;
    // Turns Windows line ends into plain ones before the split.
    plain.remove(u'\r');
    QList<QuickCodeDraft> out;
    for (const QString &line : plain.split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QuickCodeDraft value;
        // A tab marks a row copied from a table, with first name, last name, qualification and
        // hours in that order; without one the line is read as a bare name.
        if (line.contains(u'\t')) {
            const QStringList cells = line.split(u'\t');
            // value() gives an empty text beyond the last cell, so a row with only two cells
            // leaves qualification and hours unset.
            const auto cell = [&cells](qsizetype index) { return cells.value(index).trimmed(); };
            value.firstName = cell(0);
            value.lastName = cell(1);
            value.qualification = parseQuickCodeQualification(cell(2));
            // Beyond 80 hours is taken as pasted and then shown as "prüfen".
            value.weeklyMinutes = parseQuickCodeHours(cell(3));
        } else {
            const QString words = line.simplified();
            // The last word becomes the last name: in "Anna Maria Huber" the last blank is at 10,
            // giving "Anna Maria" and "Huber". A single word is a first name.
            const qsizetype blank = words.lastIndexOf(u' ');
            if (blank < 0) {
                value.firstName = words;
            } else {
                value.firstName = words.left(blank);
                value.lastName = words.mid(blank + 1);
            }
        }
        out.append(value);
    }
    return out;
}

QString quickCodeSummary(const QList<std::optional<Qualification>> &qualifications, const RotationDto *rotation)
{
    if (qualifications.isEmpty())
        return u"Keine Personen"_s;
    const QString head = quickCountText(qualifications.size(), u"1 Person"_s, u" Personen"_s);

    QList<RotationGroupDto> groups;
    // Counts by group only with groups enabled and at least two of them; otherwise, and without a
    // rotation, by qualification label.
    if (rotation && rotation->groupsEnabled && rotation->groups.size() >= 2) {
        groups = rotation->groups;
        // Sorts a copy by group number. lists is built in the same order, so an index into one
        // fits the other.
        std::stable_sort(groups.begin(), groups.end(),
                         [](const RotationGroupDto &a, const RotationGroupDto &b) { return a.group < b.group; });
    }
    QualificationGroups lists;
    for (const RotationGroupDto &group : std::as_const(groups))
        lists.append(group.qualifications);

    // Names in the order they first occur; counts beside them.
    QStringList names;
    QList<int> counts;
    for (const std::optional<Qualification> &qualification : qualifications) {
        QString name;
        // groupOf counts from 1, hence the - 1; a result outside the list falls back to the last
        // group.
        if (!groups.isEmpty())
            name = groups.value(WritingGroups::groupOf(lists, qualification) - 1, groups.last()).name;
        else
            name = qualification ? enumLabel(*qualification) : u"ohne Qualifikation"_s;
        const qsizetype at = names.indexOf(name);
        if (at < 0) {
            names.append(name);
            counts.append(1);
        } else {
            ++counts[at];
        }
    }
    QList<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices so that names and counts stay paired. The largest count comes first and ties
    // keep their first occurrence: counts 1, 3, 1 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&counts](qsizetype a, qsizetype b) { return counts[a] > counts[b]; });
    QStringList entries;
    for (const qsizetype index : std::as_const(order))
        entries.append(QString::number(counts[index]) + u' ' + names[index]);
    // Two people without a qualification and without groups read "2 Personen · 2 ohne
    // Qualifikation".
    return head + u" · "_s + entries.join(u", "_s);
}
