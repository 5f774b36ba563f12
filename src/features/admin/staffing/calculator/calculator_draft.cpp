/*
 * Holds a staffing calculation as the texts typed into a form and turns them into numbers only
 * when asked. Stored input comes in through load, which writes each number as text; the typed
 * readers parse those texts again on each call, and validate, toInput, overrides and the sums all
 * build on these readers. A reader gives a number for blank text and nothing for unreadable text,
 * and its callers rely on that difference. The defaults passed in last serve as the fallback for
 * blank fields, as the yardstick for overrides and as the target of a reset.
 */
#include "features/admin/staffing/calculator/calculator_draft.h"

#include "core/format/formatters.h"
#include "core/models/json_utils.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Shared by the decimal fields; the resident counts have their own message because they take whole
// numbers only.
const QString kNumberMessage = u"Bitte eine Zahl eingeben (Komma erlaubt)."_s;

// A server list shorter than eight would leave levels without a fallback and
// index past its end; the built-in ratios stand in for the missing ones.
CalculatorDefaults normalized(CalculatorDefaults defaults)
{
    const QList<double> &builtIn = builtInCalculatorDefaults().ratios;
    // Extra entries are cut off first, so the list ends with exactly levelCount ratios. A list of
    // six keeps its own values for levels 0 to 5 and gets the built-in ones for levels 6 and 7.
    if (defaults.ratios.size() > CalculatorField::levelCount)
        defaults.ratios.resize(CalculatorField::levelCount);
    for (qsizetype level = defaults.ratios.size(); level < CalculatorField::levelCount; ++level)
        defaults.ratios.append(builtIn.at(level));
    return defaults;
}

// load and reset both write numbers through this one function, so a field that was reset shows the
// same text as one freshly loaded with the default.
QString compact(double value)
{
    return formatDecimalCompact(value, 3);
}

// A whole number with an optional sign; too long for qint64 is unreadable.
std::optional<qint64> signedWholeNumber(const QString &trimmed)
{
    // Input such as "2,5" or "1 000" fails here, since only digits may follow the sign.
    static const QRegularExpression pattern(u"^[+-]?[0-9]+$"_s);
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

}  // namespace

// Builds the key of one level's field, "residents[3]" for level 3. validate files its message
// under this key and text finds the field by it, so both must use the same spelling.
QString CalculatorField::residents(int level)
{
    return u"residents[%1]"_s.arg(level);
}

QString CalculatorField::ratios(int level)
{
    return u"ratios[%1]"_s.arg(level);
}

CalculatorDraft::CalculatorDraft(const CalculatorDefaults &defaults)
    : m_defaults(normalized(defaults))
{
    // A blank count would also be read as 0; the text makes the zero visible in the field.
    residents.fill(u"0"_s);
}

// The level must lie in 0 to levelCount - 1; normalized guarantees an entry for each of these.
double CalculatorDraft::defaultRatio(int level) const
{
    return m_defaults.ratios.at(level);
}

void CalculatorDraft::load(const CalculatorInput &input, const CalculatorDefaults &defaults)
{
    // Must come first: defaultRatio and the value_or fallbacks below read the new defaults.
    m_defaults = normalized(defaults);
    for (int level = 0; level < levelCount; ++level) {
        // The stored lists may be shorter than levelCount. Levels past their end get "0" residents
        // and the default ratio, so no text of an earlier load remains.
        residents[level] = level < input.residents.size() ? QString::number(input.residents.at(level)) : u"0"_s;
        const std::optional<double> ratio =
            level < input.ratios.size() ? input.ratios.at(level) : std::optional<double>{};
        ratios[level] = compact(ratio.value_or(defaultRatio(level)));
    }
    additionalFte = compact(input.additionalFte);
    reductionPercent = compact(input.reductionPercent);
    dgkpMinShare = compact(input.dgkpMinShare.value_or(m_defaults.dgkpMinShare));
    supportMaxShare = compact(input.supportMaxShare.value_or(m_defaults.supportMaxShare));
    fullTimeHoursPerWeek = compact(input.fullTimeHoursPerWeek.value_or(m_defaults.fullTimeHoursPerWeek));
    additionalFteNote = input.additionalFteNote.value_or(QString());
    reductionReason = input.reductionReason.value_or(QString());
    notes = input.notes.value_or(QString());
    overrideLimits = input.overrideLimits;
    planCheck = input.planCheck;
}

// Returns messages by field key; an empty map means that nothing was objected to. Blank number
// fields pass, because their readers supply a fallback.
QMap<QString, QString> CalculatorDraft::validate() const
{
    QMap<QString, QString> messages;
    for (int level = 0; level < levelCount; ++level) {
        if (!residentsAt(level))
            messages.insert(CalculatorField::residents(level), u"Bitte eine ganze Zahl eingeben."_s);
        if (!ratioAt(level))
            messages.insert(CalculatorField::ratios(level), kNumberMessage);
    }
    if (!additionalFteValue())
        messages.insert(CalculatorField::additionalFte, kNumberMessage);
    if (const std::optional<double> reduction = reductionValue(); !reduction) {
        messages.insert(CalculatorField::reductionPercent, kNumberMessage);
    } else {
        // The limit itself is still allowed: with a maximum of 10, "10" passes and "12" is refused
        // unless overrideLimits is set.
        if (*reduction > m_defaults.maxReductionPercent && !overrideLimits)
            messages.insert(CalculatorField::reductionPercent,
                            u"Nach § 4 Abs. 2 höchstens "_s + compact(m_defaults.maxReductionPercent)
                                + u" % – mehr nur mit „Grenzen überschreiben“."_s);
        // Checked apart from the limit, so overrideLimits does not remove the need for a reason. A
        // blank reduction field counts with its default here too.
        if (*reduction > 0 && reductionReason.trimmed().isEmpty())
            messages.insert(CalculatorField::reductionReason,
                            u"Begründung fehlt (§ 4 Abs. 2: Arbeitsmarkt- oder Ausbildungssituation oder besonders "
                            u"berücksichtigungswürdige Gründe)."_s);
    }
    if (!dgkpShareValue())
        messages.insert(CalculatorField::dgkpMinShare, kNumberMessage);
    if (!supportShareValue())
        messages.insert(CalculatorField::supportMaxShare, kNumberMessage);
    if (!fullTimeValue())
        messages.insert(CalculatorField::fullTimeHoursPerWeek, kNumberMessage);
    return messages;
}

// Does not fail on unreadable text but puts a substitute in its place, so a caller that must tell
// the user about errors needs validate as well. Unreadable ratios, shares and hours become the
// default, while unreadable counts, additional FTE and reduction become 0.
CalculatorInput CalculatorDraft::toInput() const
{
    // Text of nothing but spaces is stored as no text at all.
    const auto textOrNone = [](const QString &text) -> std::optional<QString> {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    };
    CalculatorInput input;
    for (int level = 0; level < levelCount; ++level) {
        input.residents.append(residentsAt(level).value_or(0));
        input.ratios.append(ratioAt(level).value_or(defaultRatio(level)));
    }
    input.additionalFte = additionalFteValue().value_or(0);
    input.additionalFteNote = textOrNone(additionalFteNote);
    input.reductionPercent = reductionValue().value_or(0);
    input.reductionReason = textOrNone(reductionReason);
    input.overrideLimits = overrideLimits;
    input.dgkpMinShare = dgkpShareValue().value_or(m_defaults.dgkpMinShare);
    input.supportMaxShare = supportShareValue().value_or(m_defaults.supportMaxShare);
    input.fullTimeHoursPerWeek = fullTimeValue().value_or(m_defaults.fullTimeHoursPerWeek);
    input.notes = textOrNone(notes);
    input.planCheck = planCheck;
    return input;
}

// Gives a string for telling two states of the draft apart. The parsed input alone would not do: a
// ratio of "abc" and a blank one both become the default in toInput. The trimmed raw texts are
// therefore added, while spaces around a text make no difference.
QString CalculatorDraft::signature() const
{
    Json out = toInput().toJson();
    Json raw = Json::array();
    const auto add = [&raw](const QString &text) { raw.push_back(text.trimmed().toStdString()); };
    for (const QString &text : residents)
        add(text);
    for (const QString &text : ratios)
        add(text);
    for (const QString *text : {&additionalFte, &reductionPercent, &dgkpMinShare, &supportMaxShare, &fullTimeHoursPerWeek})
        add(*text);
    out["raw"] = std::move(raw);
    return QString::fromStdString(out.dump());
}

// Lists the keys of the fields that depart from the defaults. Residents and additional FTE are
// left out, as they have no default to compare with.
QStringList CalculatorDraft::overrides() const
{
    QStringList keys;
    for (int level = 0; level < levelCount; ++level) {
        if (_differs(ratioAt(level), defaultRatio(level)))
            keys.append(CalculatorField::ratios(level));
    }
    if (_differs(reductionValue(), m_defaults.reductionPercent))
        keys.append(CalculatorField::reductionPercent);
    if (_differs(dgkpShareValue(), m_defaults.dgkpMinShare))
        keys.append(CalculatorField::dgkpMinShare);
    if (_differs(supportShareValue(), m_defaults.supportMaxShare))
        keys.append(CalculatorField::supportMaxShare);
    if (_differs(fullTimeValue(), m_defaults.fullTimeHoursPerWeek))
        keys.append(CalculatorField::fullTimeHoursPerWeek);
    return keys;
}

// Puts one field back to its default; a key without a default, such as one for residents, changes
// nothing.
void CalculatorDraft::reset(const QString &key)
{
    for (int level = 0; level < levelCount; ++level) {
        if (key == CalculatorField::ratios(level)) {
            ratios[level] = compact(defaultRatio(level));
            return;
        }
    }
    if (key == CalculatorField::reductionPercent) {
        reductionPercent = compact(m_defaults.reductionPercent);
        // The permission to exceed the limit belongs to the reduction, so it goes when the
        // reduction returns to its default.
        overrideLimits = false;
    } else if (key == CalculatorField::dgkpMinShare) {
        dgkpMinShare = compact(m_defaults.dgkpMinShare);
    } else if (key == CalculatorField::supportMaxShare) {
        supportMaxShare = compact(m_defaults.supportMaxShare);
    } else if (key == CalculatorField::fullTimeHoursPerWeek) {
        fullTimeHoursPerWeek = compact(m_defaults.fullTimeHoursPerWeek);
    }
}

void CalculatorDraft::resetAll()
{
    const QStringList keys = overrides();
    for (const QString &key : keys)
        reset(key);
    // Needed besides the loop: reset clears the flag only if the reduction was among the
    // overrides.
    overrideLimits = false;
}

std::optional<qint64> CalculatorDraft::residentsAt(int level) const
{
    const QString trimmed = residents.at(level).trimmed();
    if (trimmed.isEmpty())
        return 0;
    return signedWholeNumber(trimmed);
}

std::optional<double> CalculatorDraft::ratioAt(int level) const
{
    return _decimal(ratios.at(level), defaultRatio(level));
}

// Full-time equivalents for one level: 12 residents at a ratio of 4 give 3. A ratio of 0 or less
// yields nothing, which also keeps the division from a zero divisor.
std::optional<double> CalculatorDraft::levelFte(int level) const
{
    const std::optional<qint64> count = residentsAt(level);
    const std::optional<double> ratio = ratioAt(level);
    if (!count || !ratio || *ratio <= 0)
        return std::nullopt;
    return double(*count) / *ratio;
}

// Levels without a usable count or ratio add 0, so the sum stays available while the user is still
// typing.
double CalculatorDraft::minFte() const
{
    double sum = 0;
    for (int level = 0; level < levelCount; ++level)
        sum += levelFte(level).value_or(0);
    return sum;
}

qint64 CalculatorDraft::totalResidents() const
{
    qint64 sum = 0;
    for (int level = 0; level < levelCount; ++level)
        sum += residentsAt(level).value_or(0);
    return sum;
}

std::optional<double> CalculatorDraft::additionalFteValue() const
{
    return _decimal(additionalFte, 0);
}

// Blank means the default reduction, not necessarily 0.
std::optional<double> CalculatorDraft::reductionValue() const
{
    return _decimal(reductionPercent, m_defaults.reductionPercent);
}

std::optional<double> CalculatorDraft::dgkpShareValue() const
{
    return _decimal(dgkpMinShare, m_defaults.dgkpMinShare);
}

std::optional<double> CalculatorDraft::supportShareValue() const
{
    return _decimal(supportMaxShare, m_defaults.supportMaxShare);
}

std::optional<double> CalculatorDraft::fullTimeValue() const
{
    return _decimal(fullTimeHoursPerWeek, m_defaults.fullTimeHoursPerWeek);
}

// Finds the editable text behind a key, or null for an unknown one. The pointer leads into this
// draft, so writing through it changes the draft directly, and it must not outlive the draft.
QString *CalculatorDraft::text(const QString &key)
{
    for (int level = 0; level < levelCount; ++level) {
        if (key == CalculatorField::residents(level))
            return &residents[level];
        if (key == CalculatorField::ratios(level))
            return &ratios[level];
    }
    const std::pair<const QString *, QString *> named[] = {
        {&CalculatorField::additionalFte, &additionalFte},
        {&CalculatorField::additionalFteNote, &additionalFteNote},
        {&CalculatorField::reductionPercent, &reductionPercent},
        {&CalculatorField::reductionReason, &reductionReason},
        {&CalculatorField::dgkpMinShare, &dgkpMinShare},
        {&CalculatorField::supportMaxShare, &supportMaxShare},
        {&CalculatorField::fullTimeHoursPerWeek, &fullTimeHoursPerWeek},
        {&CalculatorField::notes, &notes},
    };
    for (const auto &[name, field] : named) {
        if (key == *name)
            return field;
    }
    return nullptr;
}

// Blank text takes the fallback before the parser sees it, which keeps "left empty" apart from
// "not readable".
std::optional<double> CalculatorDraft::_decimal(const QString &text, double fallback)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return fallback;
    return parseDecimalInput(trimmed);
}

// Unreadable text counts as different, so overrides lists it and resetAll replaces it. The small
// tolerance keeps rounding noise in floating-point values from being taken for a change.
bool CalculatorDraft::_differs(const std::optional<double> &value, double legal)
{
    return !value || std::abs(*value - legal) > 1e-9;
}
