/*
 * Turns a staffing requirement into an editable draft and back, checks the draft's input and words
 * it in German. fromDto() works out from the fields that are set which target and bound are meant;
 * the draft then holds its numbers and times as text, which small accessors parse anew on each
 * call. validate() and toDto() both build on these accessors, so toDto() is meant for a draft that
 * validate() found no errors in. The day filter, its presets and its label must agree on how
 * holidays count, with appliesTo() as the measure. Names, wires and labels come from constant
 * tables indexed by the enumeration value, so their rows have to stand in the order of the
 * enumerators.
 */
#include "features/admin/staffing/staffing_rule.h"

#include "core/calendar/austrian_holidays.h"
#include "core/format/formatters.h"
#include "core/models/custom_time.h"

#include <QDate>
#include <QHashFunctions>
#include <QRegularExpression>

#include <algorithm>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// One member of the staffing enumerations: its name in the debugging text,
// its wire (empty where nothing is exchanged) and its label.
struct StaffingEnumRow {
    std::u16string_view name;
    std::u16string_view wire;
    std::u16string_view label;
};

// The wires are empty because the target itself isn't exchanged: fromDto() infers it from the
// fields that are set, and toDto() writes just the fields that belong to it.
constexpr StaffingEnumRow kStaffingTargetRows[] = {
    {u"shiftType", u"", u""},
    {u"category", u"", u""},
    {u"window", u"", u""},
};

// No wires here either, since the bound is expressed through minCount and maxCount.
constexpr StaffingEnumRow kStaffingBoundRows[] = {
    {u"atLeast", u"", u"Mindestens"},
    {u"atMost", u"", u"Höchstens"},
    {u"exactly", u"", u"Genau"},
    {u"range", u"", u"Von – bis"},
};

// Monday comes first: StaffingWeekday::of() maps Qt's 1 to 7 onto these rows as 0 to 6.
constexpr StaffingEnumRow kStaffingWeekdayRows[] = {
    {u"mon", u"MON", u"Mo"}, {u"tue", u"TUE", u"Di"}, {u"wed", u"WED", u"Mi"}, {u"thu", u"THU", u"Do"},
    {u"fri", u"FRI", u"Fr"}, {u"sat", u"SAT", u"Sa"}, {u"sun", u"SUN", u"So"},
};

// "Alle": the short word for every day of the month, beside "Gerade" and "Ungerade".
constexpr StaffingEnumRow kStaffingMonthDayRows[] = {
    {u"all", u"ALL", u"Alle"},
    {u"even", u"EVEN", u"Gerade"},
    {u"odd", u"ODD", u"Ungerade"},
};

constexpr StaffingEnumRow kStaffingHolidayRows[] = {
    {u"asSunday", u"AS_SUNDAY", u"wie Sonntag"},
    {u"exclude", u"EXCLUDE", u"nie an Feiertagen"},
    {u"only", u"ONLY", u"nur an Feiertagen"},
    {u"ignore", u"IGNORE", u"wie Wochentag"},
};

// A preset is a reading of a day filter, worked out by StaffingDayPreset::of(), and so has no
// wire.
constexpr StaffingEnumRow kStaffingPresetRows[] = {
    {u"all", u"", u"allen Tagen"},
    {u"weekdays", u"", u"Werktags (Mo–Fr)"},
    {u"weekend", u"", u"Wochenende & Feiertag"},
    {u"even", u"", u"geraden Tagen"},
    {u"odd", u"", u"ungeraden Tagen"},
    {u"custom", u"", u"eigene Auswahl …"},
};

// The length is passed along because a view need not end in a null character.
QString staffingText(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QString staffingDebug(std::u16string_view type, const StaffingEnumRow &row)
{
    return staffingText(type) + u'.' + staffingText(row.name);
}

// The first row whose wire equals the text exactly.
template<std::size_t N>
std::optional<int> staffingRowOfWire(const StaffingEnumRow (&rows)[N], const std::optional<QString> &wire)
{
    if (!wire)
        return std::nullopt;
    for (std::size_t i = 0; i < N; ++i) {
        // Rows without a wire are skipped, so an empty text can't match one of them. The
        // comparison respects case: "MON" gives row 0, "mon" gives none. Callers cast the index to
        // their enumeration.
        if (!rows[i].wire.empty() && *wire == staffingText(rows[i].wire))
            return int(i);
    }
    return std::nullopt;
}

constexpr StaffingWeekdaySet kStaffingMonToFri{StaffingWeekday::Mon, StaffingWeekday::Tue, StaffingWeekday::Wed,
                                                StaffingWeekday::Thu, StaffingWeekday::Fri};
constexpr StaffingWeekdaySet kStaffingSatSun{StaffingWeekday::Sat, StaffingWeekday::Sun};

// Empty text, "3,5" or a number beyond 64 bits gives none and not 0, so validate() can tell a
// missing number from a zero. A negative number is returned as it is and left to the range checks
// there.
std::optional<qint64> parseStaffingNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The question mark stands in labels and in identity() for a number that is missing or can't be
// read.
QString staffingNumberText(std::optional<qint64> value)
{
    return value ? QString::number(*value) : u"?"_s;
}

QString staffingTimeInput(const std::optional<LocalTime> &time)
{
    return time ? time->toString() : QString();
}

// Differs from staffingTimeInput() in what a missing time becomes: an empty field there, a visible
// "null" in the identity text here.
QString staffingTimeOrNull(const std::optional<LocalTime> &time)
{
    return time ? time->toString() : u"null"_s;
}

QString staffingIdOrNull(std::optional<qint64> id)
{
    return id ? QString::number(*id) : u"null"_s;
}

// Bounds the count, the maximum and the condition's count in validate(). Two messages there spell
// the number out, so they have to change along with it.
constexpr qint64 kStaffingMaxPersons = 100;

} // namespace

QString StaffingTarget::memberName() const
{
    return staffingText(kStaffingTargetRows[m_value].name);
}

QString StaffingTarget::debugText() const
{
    return staffingDebug(u"StaffingTarget", kStaffingTargetRows[m_value]);
}

QString StaffingBound::label() const
{
    return staffingText(kStaffingBoundRows[m_value].label);
}

QString StaffingBound::debugText() const
{
    return staffingDebug(u"StaffingBound", kStaffingBoundRows[m_value]);
}

// Gives none for an unknown wire, so that the caller can leave the day out. The month days and
// holidays below fall back to a default instead.
std::optional<StaffingWeekday> StaffingWeekday::fromWire(const std::optional<QString> &wire)
{
    const auto row = staffingRowOfWire(kStaffingWeekdayRows, wire);
    return row ? std::optional<StaffingWeekday>(Value(*row)) : std::nullopt;
}

// Sunday, 7 in Qt, becomes 6. The clamp turns an invalid date into Monday, which keeps the index
// in range but says nothing true about the date, so validity has to be checked beforehand, as
// appliesTo() does.
StaffingWeekday StaffingWeekday::of(const QDate &date)
{
    // Qt counts Monday as 1, and an invalid date as 0.
    return Value(std::clamp(date.dayOfWeek(), 1, kCount) - 1);
}

QString StaffingWeekday::wire() const
{
    return staffingText(kStaffingWeekdayRows[m_value].wire);
}

QString StaffingWeekday::label() const
{
    return staffingText(kStaffingWeekdayRows[m_value].label);
}

QString StaffingWeekday::debugText() const
{
    return staffingDebug(u"StaffingWeekday", kStaffingWeekdayRows[m_value]);
}

// A missing or unknown wire means no restriction on the day of the month.
StaffingMonthDays StaffingMonthDays::fromWire(const std::optional<QString> &wire)
{
    return Value(staffingRowOfWire(kStaffingMonthDayRows, wire).value_or(All));
}

QString StaffingMonthDays::wire() const
{
    return staffingText(kStaffingMonthDayRows[m_value].wire);
}

QString StaffingMonthDays::label() const
{
    return staffingText(kStaffingMonthDayRows[m_value].label);
}

QString StaffingMonthDays::debugText() const
{
    return staffingDebug(u"StaffingMonthDays", kStaffingMonthDayRows[m_value]);
}

// A missing or unknown wire means that a holiday counts as a Sunday.
StaffingHolidays StaffingHolidays::fromWire(const std::optional<QString> &wire)
{
    return Value(staffingRowOfWire(kStaffingHolidayRows, wire).value_or(AsSunday));
}

QString StaffingHolidays::wire() const
{
    return staffingText(kStaffingHolidayRows[m_value].wire);
}

QString StaffingHolidays::label() const
{
    return staffingText(kStaffingHolidayRows[m_value].label);
}

QString StaffingHolidays::debugText() const
{
    return staffingDebug(u"StaffingHolidays", kStaffingHolidayRows[m_value]);
}

// Order and repetitions of the list are lost: a day named twice is in the set once.
StaffingWeekdaySet StaffingWeekdaySet::fromList(const QList<StaffingWeekday> &days)
{
    StaffingWeekdaySet set;
    for (const StaffingWeekday day : days)
        set = set.with(day);
    return set;
}

// The days come out in the order of the week, whatever order they were added in. weekdayWire() and
// identity() rely on this to give equal sets equal texts.
QList<StaffingWeekday> StaffingWeekdaySet::toList() const
{
    QList<StaffingWeekday> days;
    for (const StaffingWeekday day : StaffingWeekday::all()) {
        if (contains(day))
            days.append(day);
    }
    return days;
}

// The coarser dayType is read when weekdays, monthDays and holidays are all missing. One of them
// is enough to leave it aside, and the others then take their defaults: with monthDays EVEN alone
// the filter covers the whole week on even days, holidays as Sundays.
StaffingDays StaffingDays::of(const StaffingRequirementDto &requirement)
{
    if (!requirement.weekdays && !requirement.monthDays && !requirement.holidays) {
        switch (requirement.dayType.value_or(DayType::All)) {
        case DayType::Weekday: return workingDays();
        case DayType::WeekendHoliday: return weekendAndHoliday();
        case DayType::All: break;
        }
        return everyDay();
    }
    StaffingWeekdaySet weekdays = StaffingWeekdaySet::everyDay();
    if (requirement.weekdays) {
        // A list that is present replaces the full week, even if it is empty. Unknown wires are
        // dropped, so a list of nothing else also leaves no weekday, which validate() reports
        // unless the filter is for holidays alone.
        weekdays = {};
        for (const QString &wire : *requirement.weekdays) {
            if (const auto day = StaffingWeekday::fromWire(wire))
                weekdays = weekdays.with(*day);
        }
    }
    return {weekdays, StaffingMonthDays::fromWire(requirement.monthDays), StaffingHolidays::fromWire(requirement.holidays)};
}

// The day of the month is checked first and binds holidays too. Take 6 January, a holiday on an
// even day: a filter for odd days leaves it out even if it asks for holidays only.
bool StaffingDays::appliesTo(const QDate &date) const
{
    if (!date.isValid() || !m_monthDays.matches(date.day()))
        return false;
    const bool holiday = AustrianHolidays::isHoliday(date);
    const bool weekday = m_weekdays.contains(StaffingWeekday::of(date));
    switch (m_holidays) {
    // A holiday is looked up as Sunday and its own weekday no longer matters. One that falls on a
    // Wednesday is therefore outside Monday to Friday, but inside Saturday and Sunday.
    case StaffingHolidays::AsSunday: return holiday ? m_weekdays.contains(StaffingWeekday::Sun) : weekday;
    case StaffingHolidays::Exclude: return !holiday && weekday;
    // The weekdays play no part here, which is why validate() accepts an empty set with this
    // setting.
    case StaffingHolidays::Only: return holiday;
    case StaffingHolidays::Ignore: break;
    }
    return weekday;
}

QStringList StaffingDays::weekdayWire() const
{
    QStringList wires;
    for (const StaffingWeekday day : m_weekdays.toList())
        wires.append(day.wire());
    return wires;
}

size_t qHash(const StaffingDays &days, size_t seed) noexcept
{
    return qHashMulti(seed, days.weekdays().mask(), int(days.monthDays()), int(days.holidays()));
}

// Names a filter by the days it covers and not by its exact fields, so several filters can share a
// preset. The checks build on each other: later ones assume that the earlier combinations are
// gone.
StaffingDayPreset StaffingDayPreset::of(const StaffingDays &days)
{
    const StaffingHolidays holidays = days.holidays();
    if (holidays == StaffingHolidays::Only)
        return Custom;
    // With the full week selected, a holiday matches both as a Sunday and as its own weekday, so
    // these two settings cover the same days. Excluding holidays does not, and goes on to the
    // checks below.
    if (days.allWeekdays() && (holidays == StaffingHolidays::AsSunday || holidays == StaffingHolidays::Ignore)) {
        switch (days.monthDays()) {
        case StaffingMonthDays::Odd: return Odd;
        case StaffingMonthDays::Even: return Even;
        case StaffingMonthDays::All: break;
        }
        return All;
    }
    // From here on a restriction to even or odd days would come together with a partial week or
    // without holidays, and no preset describes that.
    if (days.monthDays() != StaffingMonthDays::All)
        return Custom;
    // Sunday isn't in this set, so counting holidays as Sundays drops them just as excluding them
    // does. Ignoring them would keep a holiday on a Tuesday, hence the exception.
    if (days.weekdays() == kStaffingMonToFri && holidays != StaffingHolidays::Ignore)
        return Weekdays;
    // Only by counting as a Sunday does a holiday in the middle of the week belong to this preset.
    if (days.weekdays() == kStaffingSatSun && holidays == StaffingHolidays::AsSunday)
        return Weekend;
    return Custom;
}

// A preset replaces the whole filter, including month days and holidays chosen before. Custom
// returns the filter untouched, so an own selection starts from what was set last.
StaffingDays StaffingDayPreset::apply(const StaffingDays &days) const
{
    const StaffingWeekdaySet every = StaffingWeekdaySet::everyDay();
    switch (m_value) {
    case All: return StaffingDays::everyDay();
    case Weekdays: return StaffingDays::workingDays();
    case Weekend: return StaffingDays::weekendAndHoliday();
    case Even: return {every, StaffingMonthDays::Even, StaffingHolidays::AsSunday};
    case Odd: return {every, StaffingMonthDays::Odd, StaffingHolidays::AsSunday};
    case Custom: break;
    }
    return days;
}

QString StaffingDayPreset::label() const
{
    return staffingText(kStaffingPresetRows[m_value].label);
}

QString StaffingDayPreset::debugText() const
{
    return staffingDebug(u"StaffingDayPreset", kStaffingPresetRows[m_value]);
}

// Numbers and times are turned into text here, so that the fields can hold unfinished input, which
// is judged later by parsing. Unless the options say otherwise, a range is offered just when the
// bound is one.
StaffingRuleDraft::StaffingRuleDraft(StaffingDays filter, qint64 draftKey, QString label, qint64 countValue,
                                     std::optional<Qualification> qualificationValue,
                                     std::optional<qint64> shiftTypeIdValue, StaffingTarget targetValue,
                                     std::optional<LocalTime> windowEnd, std::optional<LocalTime> windowStart,
                                     StaffingRuleDraftOptions options)
    : key(draftKey), target(targetValue), shiftTypeId(shiftTypeIdValue), startInput(staffingTimeInput(windowStart)),
      endInput(staffingTimeInput(windowEnd)), days(filter), countInput(QString::number(countValue)),
      maxInput(options.maxCount ? QString::number(*options.maxCount) : QString()),
      qualification(qualificationValue), qualificationWire(std::move(options.qualificationWire)),
      labelInput(std::move(label)), countCategory(options.countCategory),
      countCategoryWire(std::move(options.countCategoryWire)), bound(options.bound),
      offersRange(options.offersRange.value_or(options.bound == StaffingBound::Range)),
      whenShiftTypeId(options.whenShiftTypeId), whenShiftCode(std::move(options.whenShiftCode)),
      whenCountInput(options.whenCount ? QString::number(*options.whenCount) : QString()), active(options.active),
      blocking(options.blocking)
{
}

// Bound and count follow from the two numbers. A minimum of 2 without a maximum is "at least 2", 2
// and 2 is "exactly 2", 1 and 3 is a range, and 0 and 3 is "at most 3".
std::shared_ptr<StaffingRuleDraft> StaffingRuleDraft::fromDto(qint64 draftKey, const StaffingRequirementDto &r)
{
    StaffingTarget targetValue = StaffingTarget::ShiftType;
    // One window time is enough to make it a window, even beside a shift type. A requirement with
    // neither times, shift type nor category also becomes a window, with empty time fields that
    // validate() then asks for.
    if (r.windowStart || r.windowEnd || (!r.shiftTypeId && !r.countCategory))
        targetValue = StaffingTarget::Window;
    else if (r.isCategory())
        targetValue = StaffingTarget::Category;

    StaffingBound boundValue = StaffingBound::AtLeast;
    // A window keeps "at least" whatever maximum it comes with, as effectiveBound() knows no other
    // bound for it.
    if (targetValue != StaffingTarget::Window && r.maxCount) {
        // Equality is tested before the minimum's sign, so 0 and 0 reads as "exactly 0" and not as
        // "at most 0".
        if (r.minCount == *r.maxCount)
            boundValue = StaffingBound::Exactly;
        else if (r.minCount > 0)
            boundValue = StaffingBound::Range;
        else
            boundValue = StaffingBound::AtMost;
    }
    // "At most" has a single number, and the draft keeps it in the count field, so the maximum
    // goes there. It can be dereferenced because this bound arises only when a maximum is present.
    // The separate maximum field is filled for a range alone.
    const qint64 countValue = boundValue == StaffingBound::AtMost ? *r.maxCount : r.minCount;
    return std::make_shared<StaffingRuleDraft>(
        StaffingDays::of(r), draftKey, r.label, countValue, r.qualification, r.shiftTypeId, targetValue, r.windowEnd,
        r.windowStart,
        StaffingRuleDraftOptions{.active = r.active,
                                 .blocking = r.blocking,
                                 .bound = boundValue,
                                 .countCategory = r.countCategory.value_or(ShiftCategory::Day),
                                 .countCategoryWire = r.countCategoryWire,
                                 .maxCount = boundValue == StaffingBound::Range ? r.maxCount : std::nullopt,
                                 .qualificationWire = r.qualificationWire,
                                 .whenCount = r.whenCount,
                                 .whenShiftCode = r.whenShiftCode,
                                 .whenShiftTypeId = r.whenShiftTypeId});
}

// Writes what belongs to the current target, so input left over from a target chosen earlier stays
// in the draft and isn't passed on. "At most 3" becomes minimum 0 and maximum 3, "exactly 2"
// becomes 2 and 2.
StaffingRequirementDto StaffingRuleDraft::toDto() const
{
    StaffingRequirementDto r;
    if (target == StaffingTarget::ShiftType)
        r.shiftTypeId = shiftTypeId;
    // The fallback of 1 is for a count that can't be read, which validate() reports as an error.
    r.minCount = minValue().value_or(1);
    r.qualification = qualification;
    r.qualificationWire = qualificationWire;
    r.label = labelInput.trimmed();
    if (target == StaffingTarget::Window) {
        r.windowStart = start();
        r.windowEnd = end();
    }
    // The three day fields are written in full, even if the filter was read from a dayType.
    // StaffingDays::of() then reads the result by them and doesn't consult dayType.
    r.weekdays = days.weekdayWire();
    r.monthDays = days.monthDays().wire();
    r.holidays = days.holidays().wire();
    if (target == StaffingTarget::Category) {
        r.countCategory = countCategory;
        r.countCategoryWire = countCategoryWire;
    }
    r.maxCount = maxValue();
    // The condition's shift code isn't written: the id identifies the type, and the code serves as
    // a fallback for display in conditionCode().
    if (hasCondition()) {
        r.whenShiftTypeId = whenShiftTypeId;
        r.whenCount = conditionCount();
    }
    r.active = active;
    // The draft keeps the wish to block even while its bound or condition rules it out, so the
    // choice is back once that changes.
    r.blocking = blocking && canBlock();
    return r;
}

// Collects the errors of the whole draft instead of stopping at the first, with at most one
// message per field. An empty list means that the draft can be handed to toDto(). Fields that
// don't matter for the current target aren't checked, whatever they contain.
StaffingFieldErrors StaffingRuleDraft::validate() const
{
    StaffingFieldErrors errors;
    const auto fail = [&errors](const QString &key, const QString &message) { errors.append({key, message}); };
    if (target == StaffingTarget::ShiftType && !shiftTypeId)
        fail(u"shiftTypeId"_s, u"Bitte eine Dienstart wählen."_s);
    if (target == StaffingTarget::Window) {
        if (startInput.trimmed().isEmpty())
            fail(u"windowStart"_s, u"Beginn des Zeitfensters fehlt."_s);
        else if (!start())
            fail(u"windowStart"_s, u"Uhrzeit als HH:mm, z. B. 07:00."_s);
        if (endInput.trimmed().isEmpty())
            fail(u"windowEnd"_s, u"Ende des Zeitfensters fehlt."_s);
        else if (!end())
            fail(u"windowEnd"_s, u"Uhrzeit als HH:mm, z. B. 19:30."_s);
    }
    // Without a weekday the filter would cover no day, except when it applies to holidays alone.
    if (days.weekdays().isEmpty() && days.holidays() != StaffingHolidays::Only)
        fail(u"weekdays"_s, u"Mindestens einen Wochentag wählen."_s);
    // The key is minCount for every bound, because it names the one count field, even where
    // toDto() turns its number into the maximum.
    const auto countValue = count();
    if (!countValue)
        fail(u"minCount"_s, u"Bitte eine Zahl eingeben."_s);
    else if (*countValue < countFloor())
        fail(u"minCount"_s, u"Mindestens 1 Person."_s);
    else if (*countValue > kStaffingMaxPersons)
        fail(u"minCount"_s, u"Höchstens 100 Personen."_s);
    // Just a range reads the second number; "at most" and "exactly" take their maximum from the
    // count. Equal numbers pass: a range from 2 to 2 is written as 2 and 2 and is read back as
    // "exactly 2".
    if (effectiveBound() == StaffingBound::Range) {
        const auto upperValue = upper();
        if (!upperValue)
            fail(u"maxCount"_s, u"Bitte eine Zahl eingeben."_s);
        else if (*upperValue > kStaffingMaxPersons)
            fail(u"maxCount"_s, u"Höchstens 100 Personen."_s);
        else if (countValue && *upperValue < *countValue)
            fail(u"maxCount"_s, u"Höchstanzahl muss mindestens so groß wie die Mindestanzahl sein."_s);
    }
    if (hasCondition()) {
        const auto when = conditionCount();
        if (!when)
            fail(u"whenCount"_s, u"Anzahl für die Bedingung fehlt."_s);
        else if (*when > kStaffingMaxPersons)
            fail(u"whenCount"_s, u"Anzahl ist zu groß."_s);
    }
    return errors;
}

// The copy gets a new key and an empty label. Numbers and times pass through parsing, so
// unreadable input isn't carried over: a count becomes 1, the others become empty. The maximum is
// handed on whatever the bound, so it is still there if the copy is switched to a range.
std::shared_ptr<StaffingRuleDraft> StaffingRuleDraft::duplicate(qint64 newKey) const
{
    return std::make_shared<StaffingRuleDraft>(
        days, newKey, QString(), count().value_or(1), qualification, shiftTypeId, target, end(), start(),
        StaffingRuleDraftOptions{.active = active,
                                 .blocking = blocking,
                                 .bound = bound,
                                 .countCategory = countCategory,
                                 .countCategoryWire = countCategoryWire,
                                 .maxCount = upper(),
                                 .offersRange = offersRange,
                                 .qualificationWire = qualificationWire,
                                 .whenCount = conditionCount(),
                                 .whenShiftCode = whenShiftCode,
                                 .whenShiftTypeId = whenShiftTypeId});
}

// Tells whether two drafts regulate the same thing, not whether they are equal: count, maximum,
// label, active and blocking are left out. A minimum for shift type 5 on Monday and Tuesday gives
// "shiftType|5|MON,TUE|ALL|AS_SUNDAY|null|min"; a condition of 2 of shift type 7 adds "|7×2".
QString StaffingRuleDraft::identity() const
{
    QStringList parts{target.memberName()};
    switch (target) {
    case StaffingTarget::Window: parts.append(staffingTimeOrNull(start()) + u'-' + staffingTimeOrNull(end())); break;
    case StaffingTarget::Category: parts.append(wireValue(countCategory, countCategoryWire)); break;
    case StaffingTarget::ShiftType: parts.append(staffingIdOrNull(shiftTypeId)); break;
    }
    parts.append(days.weekdayWire().join(u','));
    parts.append(days.monthDays().wire());
    parts.append(days.holidays().wire());
    parts.append(qualification ? wireValue(*qualification, qualificationWire) : u"null"_s);
    // "At most", "exactly" and a range all count as "max", so two such drafts for the same target
    // and days have the same identity, while a plain minimum beside them has another.
    parts.append(target == StaffingTarget::Window || bound == StaffingBound::AtLeast ? u"min"_s : u"max"_s);
    if (target != StaffingTarget::Window && whenShiftTypeId)
        parts.append(QString::number(*whenShiftTypeId) + u'×' + staffingNumberText(conditionCount()));
    return parts.join(u'|');
}

std::optional<qint64> StaffingRuleDraft::count() const
{
    return parseStaffingNumber(countInput);
}

std::optional<qint64> StaffingRuleDraft::upper() const
{
    return parseStaffingNumber(maxInput);
}

std::optional<qint64> StaffingRuleDraft::conditionCount() const
{
    return parseStaffingNumber(whenCountInput);
}

std::optional<LocalTime> StaffingRuleDraft::start() const
{
    return CustomTime::parseTime(startInput);
}

std::optional<LocalTime> StaffingRuleDraft::end() const
{
    return CustomTime::parseTime(endInput);
}

// The chosen bound stays in the draft when the target becomes a window, but is read as "at least"
// meanwhile. Code that uses the bound directly has to rule out the window itself.
StaffingBound StaffingRuleDraft::effectiveBound() const
{
    return target == StaffingTarget::Window ? StaffingBound(StaffingBound::AtLeast) : bound;
}

bool StaffingRuleDraft::hasMaximum() const
{
    return effectiveBound() != StaffingBound::AtLeast;
}

// As with the bound, a condition chosen earlier is kept but has no effect while the target is a
// window.
bool StaffingRuleDraft::hasCondition() const
{
    return target != StaffingTarget::Window && whenShiftTypeId.has_value();
}

// Blocking takes a maximum without a condition. A window has no maximum here and so can't block.
bool StaffingRuleDraft::canBlock() const
{
    return hasMaximum() && !hasCondition();
}

// "At most" has a minimum of 0 even if its count can't be read. For the other bounds the minimum
// is the count itself.
std::optional<qint64> StaffingRuleDraft::minValue() const
{
    if (target != StaffingTarget::Window && bound == StaffingBound::AtMost)
        return 0;
    return count();
}

// None has two causes: the bound has no maximum, or its number can't be read. validate() tells
// them apart by asking for the number where the bound needs one.
std::optional<qint64> StaffingRuleDraft::maxValue() const
{
    switch (effectiveBound()) {
    case StaffingBound::AtLeast: return std::nullopt;
    case StaffingBound::AtMost:
    case StaffingBound::Exactly: return count();
    case StaffingBound::Range: break;
    }
    return upper();
}

// A minimum of 0 would demand nothing, so "at least" and a range begin at 1. "At most 0" and
// "exactly 0" do say something, namely that nobody may be entered.
qint64 StaffingRuleDraft::countFloor() const
{
    if (target == StaffingTarget::Window)
        return 1;
    return bound == StaffingBound::AtLeast || bound == StaffingBound::Range ? 1 : 0;
}

// An id that isn't in the given list gives none, just like a target that isn't a shift type, so
// callers must handle both alike.
std::optional<ShiftTypeDto> StaffingRuleDraft::shiftType(const QList<ShiftTypeDto> &types) const
{
    if (target != StaffingTarget::ShiftType || !shiftTypeId)
        return std::nullopt;
    for (const ShiftTypeDto &type : types) {
        if (type.id == *shiftTypeId)
            return type;
    }
    return std::nullopt;
}

// If the list doesn't contain the type, the code that came with the requirement is used, and a
// question mark if there was none. None is returned solely for a draft without a condition in
// effect.
std::optional<QString> StaffingRuleDraft::conditionCode(const QList<ShiftTypeDto> &types) const
{
    if (!hasCondition())
        return std::nullopt;
    for (const ShiftTypeDto &type : types) {
        if (type.id == *whenShiftTypeId)
            return type.code;
    }
    return whenShiftCode.value_or(u"?"_s);
}

// A condition of 2 with the code "N" reads "2 N", and "? N" while its number is missing.
std::optional<QString> StaffingRuleDraft::conditionText(const QList<ShiftTypeDto> &types) const
{
    const auto code = conditionCode(types);
    if (!code)
        return std::nullopt;
    return staffingNumberText(conditionCount()) + u' ' + *code;
}

// A window has a name once both times can be read; one alone gives none.
std::optional<QString> StaffingRuleDraft::targetName(const QList<ShiftTypeDto> &types) const
{
    switch (target) {
    case StaffingTarget::Category: return staffingCategoryText(countCategory);
    case StaffingTarget::Window: {
        const auto from = start();
        const auto to = end();
        if (from && to)
            return staffingWindowRange(*from, *to);
        return std::nullopt;
    }
    case StaffingTarget::ShiftType: break;
    }
    if (const auto type = shiftType(types))
        return type->name;
    return std::nullopt;
}

// While the target is incomplete, a sample range or the general word takes the place of its name,
// so the label has its full form from the start.
QString StaffingRuleDraft::defaultLabel(const QList<ShiftTypeDto> &types) const
{
    const QString fallback = target == StaffingTarget::Window ? u"07:00–19:30"_s : u"Dienstart"_s;
    return staffingDefaultLabel(targetName(types).value_or(fallback), days, minValue(), qualification,
                                conditionText(types), maxValue(), qualificationWire);
}

// None also when the shift type lacks one of its two times.
std::optional<QString> StaffingRuleDraft::shiftTimeText(const QList<ShiftTypeDto> &types) const
{
    const auto type = shiftType(types);
    if (!type || !type->startTime || !type->endTime)
        return std::nullopt;
    return staffingShiftTimeText(*type->startTime, *type->endTime);
}

// Sorts errors by the index at the end of their key: "rules[2].minCount" goes to position 2 with
// the field "minCount", and "rules[2]" to position 2 with an empty field. A key without an index,
// or with a deeper path after it such as "rules[2].a.b", counts as general.
StaffingFieldErrorSplit splitStaffingFieldErrors(const StaffingFieldErrors &fieldErrors)
{
    // The keys come from the server: the index is read with a checked
    // conversion, and one beyond int names no draft.
    static const QRegularExpression positioned(uR"(\[(\d+)\]\.?(\w*)$)"_s);
    StaffingFieldErrorSplit split;
    for (const auto &[key, message] : fieldErrors) {
        const QRegularExpressionMatch match = positioned.match(key);
        bool ok = false;
        const int position = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        // Covers both a key that doesn't match and an index too large for int. The position isn't
        // compared with the number of drafts here.
        if (!ok) {
            split.general.append(message);
            continue;
        }
        split.byPosition[position].append({match.captured(2), message});
    }
    return split;
}

// Walks through the week run by run. Monday to Wednesday and Friday give "Mo–Mi/Fr". A run doesn't
// continue from Sunday to Monday, so these two give "Mo/So".
QString staffingWeekdayText(StaffingWeekdaySet weekdays)
{
    if (weekdays.isEmpty())
        return u"keine Wochentage"_s;
    QStringList pieces;
    const auto days = StaffingWeekday::all();
    for (int first = 0; first < StaffingWeekday::kCount;) {
        if (!weekdays.contains(days[first])) {
            ++first;
            continue;
        }
        int last = first;
        while (last + 1 < StaffingWeekday::kCount && weekdays.contains(days[last + 1]))
            ++last;
        // A difference of 2 means three days. Two neighbouring days are listed singly, so the
        // weekend reads "Sa/So" and not "Sa–So".
        if (last - first >= 2) {
            pieces.append(days[first].label() + u'–' + days[last].label());
        } else {
            for (int i = first; i <= last; ++i)
                pieces.append(days[i].label());
        }
        first = last + 1;
    }
    return pieces.join(u'/');
}

// Puts a filter into words, with fixed short forms first and a text built from parts for the rest.
// Monday and Wednesday on even days, holidays as Sundays, give "Mo/Mi, ohne Feiertage, gerade
// Tage".
QString staffingDayLabel(const StaffingDays &days)
{
    const StaffingWeekdaySet weekdays = days.weekdays();
    const StaffingHolidays holidays = days.holidays();
    const StaffingMonthDays monthDays = days.monthDays();
    if (monthDays == StaffingMonthDays::All && holidays != StaffingHolidays::Only) {
        // The empty text stands for no restriction, and staffingDefaultLabel() then leaves out the
        // brackets.
        if (days.allWeekdays() && (holidays == StaffingHolidays::AsSunday || holidays == StaffingHolidays::Ignore))
            return {};
        // The two holiday settings cover the same days here, for the reason given in
        // StaffingDayPreset::of().
        if (weekdays == kStaffingMonToFri && (holidays == StaffingHolidays::AsSunday || holidays == StaffingHolidays::Exclude))
            return u"Mo–Fr"_s;
        if (weekdays == kStaffingSatSun && holidays == StaffingHolidays::AsSunday)
            return u"Sa/So/Feiertag"_s;
    }
    QStringList parts;
    if (holidays == StaffingHolidays::Only) {
        // Chosen weekdays aren't mentioned, since appliesTo() disregards them with this setting.
        parts.append(u"nur Feiertage"_s);
    } else if (!days.allWeekdays() || holidays == StaffingHolidays::Exclude) {
        // Stays empty for a full week that excludes holidays; the note alone then says what is
        // special.
        const QString dayText = days.allWeekdays() ? QString() : staffingWeekdayText(weekdays);
        std::optional<QString> note;
        switch (holidays) {
        case StaffingHolidays::AsSunday:
            // Holidays count as Sundays, but Sunday isn't selected, so in effect they are left out
            // and the text says so.
            if (!weekdays.contains(StaffingWeekday::Sun))
                note = u"ohne Feiertage"_s;
            break;
        case StaffingHolidays::Exclude: note = u"ohne Feiertage"_s; break;
        case StaffingHolidays::Ignore: note = u"Feiertage wie Wochentag"_s; break;
        case StaffingHolidays::Only: break;
        }
        // No note is left when holidays count as Sundays and Sunday is selected. They are then
        // covered and join the list of days: Friday and Sunday give "Fr/So/Feiertag".
        if (!note) {
            parts.append(dayText + u"/Feiertag"_s);
        } else {
            if (!dayText.isEmpty())
                parts.append(dayText);
            parts.append(*note);
        }
    }
    // This restriction comes last and may stand alone, as for a full week on even days.
    if (monthDays == StaffingMonthDays::Even)
        parts.append(u"gerade Tage"_s);
    else if (monthDays == StaffingMonthDays::Odd)
        parts.append(u"ungerade Tage"_s);
    return parts.join(u", "_s);
}

QString staffingWindowRange(const LocalTime &start, const LocalTime &end)
{
    return start.toString() + u'–' + end.toString();
}

QString staffingWindowText(const LocalTime &start, const LocalTime &end)
{
    const QString range = staffingWindowRange(start, end);
    // Equal times mean a full day. They must be handled first, because the end isn't after the
    // start and the window would otherwise be described as crossing midnight.
    if (start == end)
        return range + u" (24:00 h, rund um die Uhr)"_s;
    const QString length = formatMinutes(CustomTime::durationMinutes(start, end), {.withUnit = true});
    if (end.isAfter(start))
        return range + u" ("_s + length + u')';
    return range + u" (über Mitternacht, "_s + length + u')';
}

QString staffingShiftTimeText(const LocalTime &start, const LocalTime &end)
{
    const QString range = staffingWindowRange(start, end);
    // As in staffingWindowText(), equal times are a full day and have to be caught before the
    // midnight case. The length of other shifts isn't given here.
    if (start == end)
        return range + u" (24 h)"_s;
    if (end.isAfter(start))
        return range;
    return range + u" (über Mitternacht)"_s;
}

QString staffingCategoryText(ShiftCategory category)
{
    switch (category) {
    case ShiftCategory::Night: return u"Alle Nachtdienste"_s;
    case ShiftCategory::Day: return u"Alle Tagdienste"_s;
    default: break;
    }
    // The remaining categories have no wording of their own and show their general label in
    // brackets.
    return u"Alle Dienste ("_s + enumLabel(category) + u')';
}

// The order of the tests decides the wording: 2 without a maximum is "mind. 2", 0 and 0 is "genau
// 0", 0 and 3 is "höchstens 3", 1 and 3 is "1 bis 3". A minimum that is missing beside a maximum
// also reads as "höchstens".
QString staffingCountText(std::optional<qint64> minimum, std::optional<qint64> maximum)
{
    const QString min = staffingNumberText(minimum);
    if (!maximum)
        return u"mind. "_s + min;
    const QString max = QString::number(*maximum);
    if (minimum == maximum)
        return u"genau "_s + max;
    if (!minimum || *minimum <= 0)
        return u"höchstens "_s + max;
    return min + u" bis "_s + max;
}

// Strings the parts together and skips those that are empty or missing. Night shifts from Monday
// to Friday with a condition of 2 N and a minimum of 1 give "Alle Nachtdienste (Mo–Fr) bei 2 N:
// mind. 1", followed by the qualification if there is one.
QString staffingDefaultLabel(const QString &name, const StaffingDays &days, std::optional<qint64> minimum,
                             std::optional<Qualification> qualification, const std::optional<QString> &conditionText,
                             std::optional<qint64> maximum, const std::optional<QString> &qualificationWire)
{
    QString label = name;
    if (const QString dayLabel = staffingDayLabel(days); !dayLabel.isEmpty())
        label += u" ("_s + dayLabel + u')';
    if (conditionText)
        label += u" bei "_s + *conditionText;
    label += u": "_s + staffingCountText(minimum, maximum);
    if (qualification)
        label += u' ' + wireValue(*qualification, qualificationWire);
    return label;
}
