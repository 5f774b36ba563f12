// Staffing requirement drafts and day filters: reading a requirement, writing
// it back, the checks with their German messages, the identity text, the
// day filter's test of a date, the presets and the split of a save's field
// errors. Tables of cases throughout.

#include "features/admin/staffing/staffing_rule.h"

#include "core/models/json_utils.h"

#include "support/test_main.h"

#include <QFloat16>
#include <QTest>

#include <nlohmann/json.hpp>

#include <functional>

namespace staffing_rule_test {

using namespace Qt::StringLiterals;

namespace {

using W = StaffingWeekday;
using DraftEdit = std::function<void(StaffingRuleDraft &)>;

// Goes through the real JSON reader, not a struct filled by hand, so a case also covers how
// missing keys, null and unknown wire values arrive in the requirement. The text has to be valid
// JSON, since the parse gets no fallback for a broken one.
StaffingRequirementDto requirementOf(const char *json)
{
    return StaffingRequirementDto::fromJson(Json::parse(json));
}

// Builds the draft under the fixed key 1. The duplicate test asks for keys 42 and 43, so a copy
// that wrongly kept the key of its source would show up there.
StaffingRuleDraftPtr draftOf(const char *json)
{
    return StaffingRuleDraft::fromDto(1, requirementOf(json));
}

// "minCount: Bitte eine Zahl eingeben." per error, in order.
QStringList describe(const StaffingFieldErrors &errors)
{
    // An entry without a field name still gives a line, with nothing before the colon: the key of
    // "[3]" is empty after the split and reads ": Ungültig.". Since the list keeps the order of
    // the errors, comparing it also fixes the order in which validate() reports.
    QStringList lines;
    for (const auto &[key, message] : errors)
        lines.append(key + u": "_s + message);
    return lines;
}

// One line for the whole filter, so that a failed QCOMPARE prints readable days. Weekdays come
// first, joined by commas, then the month days and the holiday mode. An empty weekday set leaves
// nothing before the first blank, so such a text starts with a space.
QString describe(const StaffingDays &days)
{
    return days.weekdayWire().join(u',') + u' ' + days.monthDays().debugText() + u' ' + days.holidays().debugText();
}

// Only the weekdays, without a holiday mode. StaffingDays::workingDays() has the same five days
// but also excludes holidays, so the tables use this set wherever the holiday mode is what varies.
constexpr StaffingWeekdaySet kMonToFri{W::Mon, W::Tue, W::Wed, W::Thu, W::Fri};
constexpr StaffingWeekdaySet kWeekend{W::Sat, W::Sun};
constexpr StaffingWeekdaySet kAll = StaffingWeekdaySet::everyDay();

} // namespace

// Qt Test runs the private slots as test functions and pairs them by name: a slot ending in _data
// fills the table, and the slot without the suffix then runs once per row. Renaming one of a pair
// without the other breaks the link. As the class with Q_OBJECT lives in a .cpp, the moc output
// has to be included at the end of it.
class StaffingRuleTest final : public QObject {
    Q_OBJECT

private slots:
    void enumerationTexts_data();
    void enumerationTexts();
    void wiresAreExact();
    void weekdayOfDate();

    void daysOfRequirement_data();
    void daysOfRequirement();
    void equalityIgnoresOrder();
    void appliesTo_data();
    void appliesTo();
    void presetOf_data();
    void presetOf();
    void presetApply_data();
    void presetApply();

    void fromDtoBounds_data();
    void fromDtoBounds();
    void fromDtoTargets_data();
    void fromDtoTargets();
    void requirementWithoutTargetAsksForTimes();
    void toDto_data();
    void toDto();
    void unknownWiresGoBackUnchanged();
    void validate_data();
    void validate();
    void derivedValues_data();
    void derivedValues();
    void conditionTexts();
    void duplicateCopiesAllButKeyAndLabel();
    void identity_data();
    void identity();

    void splitFieldErrors();
};

void StaffingRuleTest::enumerationTexts_data()
{
    // Wire, label and debugging text.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("expected");
    // The types do not all have the same texts, so the lambda asks at compile time which methods
    // exist and skips the rest. A weekday gives three texts, a bound two (no wire) and a target
    // only its debugging text. The length of the expected list therefore also checks which texts a
    // type offers.
    const auto texts = [](const auto &value) {
        QStringList list;
        if constexpr (requires { value.wire(); })
            list.append(value.wire());
        if constexpr (requires { value.label(); })
            list.append(value.label());
        list.append(value.debugText());
        return list;
    };
    // The outer W(...) turns the bare enumerator into the class object; the enumerator itself has
    // no wire(), label() or debugText() to call.
    QTest::newRow("monday") << texts(W(W::Mon)) << QStringList{u"MON"_s, u"Mo"_s, u"StaffingWeekday.mon"_s};
    QTest::newRow("sunday") << texts(W(W::Sun)) << QStringList{u"SUN"_s, u"So"_s, u"StaffingWeekday.sun"_s};
    QTest::newRow("all month days") << texts(StaffingMonthDays(StaffingMonthDays::All))
                                    << QStringList{u"ALL"_s, u"Alle"_s, u"StaffingMonthDays.all"_s};
    QTest::newRow("odd days") << texts(StaffingMonthDays(StaffingMonthDays::Odd))
                              << QStringList{u"ODD"_s, u"Ungerade"_s, u"StaffingMonthDays.odd"_s};
    QTest::newRow("as sunday") << texts(StaffingHolidays(StaffingHolidays::AsSunday))
                               << QStringList{u"AS_SUNDAY"_s, u"wie Sonntag"_s, u"StaffingHolidays.asSunday"_s};
    QTest::newRow("exclude") << texts(StaffingHolidays(StaffingHolidays::Exclude))
                             << QStringList{u"EXCLUDE"_s, u"nie an Feiertagen"_s, u"StaffingHolidays.exclude"_s};
    QTest::newRow("ignore") << texts(StaffingHolidays(StaffingHolidays::Ignore))
                            << QStringList{u"IGNORE"_s, u"wie Wochentag"_s, u"StaffingHolidays.ignore"_s};
    QTest::newRow("range") << texts(StaffingBound(StaffingBound::Range))
                           << QStringList{u"Von – bis"_s, u"StaffingBound.range"_s};
    QTest::newRow("at least") << texts(StaffingBound(StaffingBound::AtLeast))
                              << QStringList{u"Mindestens"_s, u"StaffingBound.atLeast"_s};
    // A single text is expected here. If the target gained a wire or a label, the lambda would
    // pick it up and this row would fail.
    QTest::newRow("window") << texts(StaffingTarget(StaffingTarget::Window)) << QStringList{u"StaffingTarget.window"_s};
    QTest::newRow("weekend preset") << texts(StaffingDayPreset(StaffingDayPreset::Weekend))
                                    << QStringList{u"Wochenende & Feiertag"_s, u"StaffingDayPreset.weekend"_s};
    QTest::newRow("custom preset") << texts(StaffingDayPreset(StaffingDayPreset::Custom))
                                   << QStringList{u"eigene Auswahl …"_s, u"StaffingDayPreset.custom"_s};
}

void StaffingRuleTest::enumerationTexts()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expected);
    QCOMPARE(texts, expected);
    // The member name comes without the class prefix of debugText(), which reads
    // "StaffingTarget.shiftType" for the same value. The identity text starts with the same word,
    // as in "shiftType|5|...".
    QCOMPARE(StaffingTarget(StaffingTarget::ShiftType).memberName(), u"shiftType"_s);
}

// Wires are matched by exact case. What happens to an unknown one differs: a weekday gives
// nullopt, so that a list can leave it out, while month days and holidays fall back to All and
// AsSunday, so that a filter is complete in any case.
void StaffingRuleTest::wiresAreExact()
{
    QCOMPARE(StaffingWeekday::fromWire(u"SAT"_s), std::optional<StaffingWeekday>(W::Sat));
    QVERIFY(!StaffingWeekday::fromWire(u"sat"_s));
    QVERIFY(!StaffingWeekday::fromWire(std::nullopt));
    QCOMPARE(StaffingMonthDays::fromWire(u"EVEN"_s), StaffingMonthDays::Even);
    // Lower case counts as unknown and widens the filter to all month days instead of failing.
    QCOMPARE(StaffingMonthDays::fromWire(u"even"_s), StaffingMonthDays::All);
    QCOMPARE(StaffingMonthDays::fromWire(std::nullopt), StaffingMonthDays::All);
    QCOMPARE(StaffingHolidays::fromWire(u"ONLY"_s), StaffingHolidays::Only);
    QCOMPARE(StaffingHolidays::fromWire(u"Only"_s), StaffingHolidays::AsSunday);
    // A null QString takes the same way as an unknown wire and ends at AsSunday.
    QCOMPARE(StaffingHolidays::fromWire(QString()), StaffingHolidays::AsSunday);
    // matches() looks at the parity of the day of the month alone: 30 is even and fits, 31 is odd
    // and does not. All accepts the odd day 1 as well.
    QVERIFY(StaffingMonthDays(StaffingMonthDays::Even).matches(30));
    QVERIFY(!StaffingMonthDays(StaffingMonthDays::Even).matches(31));
    QVERIFY(StaffingMonthDays(StaffingMonthDays::Odd).matches(1));
    QVERIFY(StaffingMonthDays(StaffingMonthDays::All).matches(1));
}

void StaffingRuleTest::weekdayOfDate()
{
    // Monday and Sunday are the two ends of Qt's day numbering, 1 to 7, so a mapping that is off
    // by one fails here; Friday checks a day in between.
    QCOMPARE(StaffingWeekday::of(QDate(2026, 3, 2)), W::Mon);
    QCOMPARE(StaffingWeekday::of(QDate(2026, 3, 8)), W::Sun);
    QCOMPARE(StaffingWeekday::of(QDate(2026, 3, 6)), W::Fri);
}

void StaffingRuleTest::daysOfRequirement_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // dayType is the coarse form of the filter. It is read only when none of the finer keys
    // weekdays, monthDays and holidays is present, and it then stands for one of the three
    // ready-made filters.
    QTest::newRow("day type weekday") << u"{\"dayType\":\"WEEKDAY\"}"_s
                                      << describe(StaffingDays::workingDays());
    QTest::newRow("day type weekend and holiday") << u"{\"dayType\":\"WEEKEND_HOLIDAY\"}"_s
                                                  << describe(StaffingDays::weekendAndHoliday());
    QTest::newRow("day type all") << u"{\"dayType\":\"ALL\"}"_s << describe(StaffingDays::everyDay());
    // With no key at all the requirement counts on every day, the same as the day type ALL.
    QTest::newRow("nothing") << u"{}"_s << describe(StaffingDays::everyDay());
    // The finer filter wins over the day type as soon as one key is there.
    QTest::newRow("weekdays with unknown entry") << u"{\"dayType\":\"WEEKDAY\",\"weekdays\":[\"SUN\",\"SAT\",\"Monday\"]}"_s
                                                 << u"SAT,SUN StaffingMonthDays.all StaffingHolidays.asSunday"_s;
    // A single finer key is enough to leave the day type aside. The keys that are missing take
    // their defaults: all seven weekdays, and holidays as Sundays.
    QTest::newRow("odd without holidays") << u"{\"monthDays\":\"ODD\"}"_s
                                          << u"MON,TUE,WED,THU,FRI,SAT,SUN StaffingMonthDays.odd StaffingHolidays.asSunday"_s;
    // Both values are unknown, the second because of its lower case. They fall back to All and
    // AsSunday, and with the weekdays missing the result equals everyDay().
    QTest::newRow("unknown month days and holidays") << u"{\"monthDays\":\"WEEKLY\",\"holidays\":\"never\"}"_s
                                                     << describe(StaffingDays::everyDay());
    // An empty list is not the same as a missing key. Missing weekdays mean all seven, while an
    // empty list stays empty, so the expected text begins with the blank that follows the absent
    // weekdays.
    QTest::newRow("empty weekdays, only") << u"{\"weekdays\":[],\"holidays\":\"ONLY\"}"_s
                                          << u" StaffingMonthDays.all StaffingHolidays.only"_s;
}

void StaffingRuleTest::daysOfRequirement()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    // The bytes from toUtf8() are a temporary that lives until the end of the full expression. The
    // pointer is therefore valid while the JSON is parsed, but must not be stored for later.
    QCOMPARE(describe(StaffingDays::of(requirementOf(json.toUtf8().constData()))), expected);
}

// The weekdays behave as a set. The second filter lists them in another order and has MON twice,
// yet both filters are equal and both give MON,FRI in the order of the week.
void StaffingRuleTest::equalityIgnoresOrder()
{
    const StaffingDays a = StaffingDays::of(requirementOf(R"({"weekdays":["FRI","MON"],"holidays":"EXCLUDE"})"));
    const StaffingDays b = StaffingDays::of(requirementOf(R"({"weekdays":["MON","FRI","MON"],"holidays":"EXCLUDE"})"));
    QVERIFY(a == b);
    // Equal filters need equal hashes, or a lookup in a hash container would miss an entry that is
    // there.
    QCOMPARE(qHash(a), qHash(b));
    QCOMPARE(a.weekdayWire(), (QStringList{u"MON"_s, u"FRI"_s}));
    // copyWith() changes only the fields named in the braces. Three copies differ from the source
    // in one field each, which shows that the comparison looks at the holiday mode, the month days
    // and the weekdays.
    QVERIFY(a != a.copyWith({.holidays = StaffingHolidays::Ignore}));
    QVERIFY(a != a.copyWith({.monthDays = StaffingMonthDays::Even}));
    QVERIFY(a != a.copyWith({.weekdays = StaffingWeekdaySet{W::Mon}}));
    // Different values may share a hash by rule; the check shows that the holiday mode goes into
    // the hash at all.
    QVERIFY(qHash(a) != qHash(a.copyWith({.holidays = StaffingHolidays::Ignore})));
    // Only the month days were named, so the weekdays and the holiday mode have to come through
    // untouched.
    const StaffingDays changed = a.copyWith({.monthDays = StaffingMonthDays::Odd});
    QCOMPARE(changed.weekdays(), a.weekdays());
    QCOMPARE(changed.holidays(), StaffingHolidays::Exclude);
    QVERIFY(StaffingDays::everyDay().allWeekdays());
    QVERIFY(!a.allWeekdays());
}

void StaffingRuleTest::appliesTo_data()
{
    QTest::addColumn<StaffingDays>("days");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("applies");
    // 6 January 2026 is a Tuesday and a holiday, 13 January an ordinary
    // Tuesday, 6 April 2026 Easter Monday, 1 January a Thursday and a holiday.
    const QDate holidayTuesday(2026, 1, 6);
    const QDate tuesday(2026, 1, 13);
    const QDate holidayMonday(2026, 4, 6);
    const QDate newYear(2026, 1, 1);
    // The helper takes the month days last and defaults them to All, whereas the constructor wants
    // them in the middle. Mind the swapped order when adding a row.
    const auto days = [](StaffingWeekdaySet w, StaffingHolidays h, StaffingMonthDays m = StaffingMonthDays::All) {
        return StaffingDays(w, m, h);
    };
    using H = StaffingHolidays;
    // AsSunday replaces the weekday of a holiday by Sunday. The holiday on a Tuesday thus drops
    // out of Monday to Friday and, in the next row, falls into Saturday and Sunday.
    QTest::newRow("as sunday, mon-fri, holiday tue") << days(kMonToFri, H::AsSunday) << holidayTuesday << false;
    QTest::newRow("as sunday, sat-sun, holiday tue") << days(kWeekend, H::AsSunday) << holidayTuesday << true;
    QTest::newRow("as sunday, mon-fri, tue") << days(kMonToFri, H::AsSunday) << tuesday << true;
    // The date is a Monday and Monday is selected, but as a holiday it counts as Sunday, so the
    // filter does not apply.
    QTest::newRow("as sunday, mon only, holiday mon") << days({W::Mon}, H::AsSunday) << holidayMonday << false;
    // Exclude turns holidays away before the weekdays matter: even with all seven selected the
    // date is refused.
    QTest::newRow("exclude, all, holiday tue") << days(kAll, H::Exclude) << holidayTuesday << false;
    QTest::newRow("exclude, all, holiday mon") << days(kAll, H::Exclude) << holidayMonday << false;
    QTest::newRow("exclude, mon-fri, tue") << days(kMonToFri, H::Exclude) << tuesday << true;
    // Only asks whether the date is a holiday and leaves the weekdays out of account. An empty set
    // still applies on the holiday, and the full set in the next row does not help an ordinary
    // Tuesday.
    QTest::newRow("only, none, holiday tue") << days({}, H::Only) << holidayTuesday << true;
    QTest::newRow("only, all, tue") << days(kAll, H::Only) << tuesday << false;
    QTest::newRow("only, sat-sun, holiday mon") << days(kWeekend, H::Only) << holidayMonday << true;
    // Ignore keeps the real weekday of a holiday, so the results for the holiday on a Tuesday are
    // the reverse of the AsSunday rows.
    QTest::newRow("ignore, mon-fri, holiday tue") << days(kMonToFri, H::Ignore) << holidayTuesday << true;
    QTest::newRow("ignore, sat-sun, holiday tue") << days(kWeekend, H::Ignore) << holidayTuesday << false;
    QTest::newRow("ignore, mon only, holiday mon") << days({W::Mon}, H::Ignore) << holidayMonday << true;
    // The month days are a further condition beside the holiday mode. 1 January is a holiday, but
    // 1 is odd, so Even refuses it and Odd in the next row lets it through.
    QTest::newRow("even, only, holiday on the 1st") << days(kAll, H::Only, StaffingMonthDays::Even) << newYear << false;
    QTest::newRow("odd, only, holiday on the 1st") << days({}, H::Only, StaffingMonthDays::Odd) << newYear << true;
    // 2 January 2026 is a Friday and no holiday, so with all weekdays selected only the parity of
    // the 2 decides these last two rows.
    QTest::newRow("even, all, the 2nd") << days(kAll, H::AsSunday, StaffingMonthDays::Even) << QDate(2026, 1, 2)
                                        << true;
    QTest::newRow("odd, all, the 2nd") << days(kAll, H::AsSunday, StaffingMonthDays::Odd) << QDate(2026, 1, 2)
                                       << false;
}

void StaffingRuleTest::appliesTo()
{
    QFETCH(StaffingDays, days);
    QFETCH(QDate, date);
    QFETCH(bool, applies);
    // appliesTo() receives nothing but the date, so it has to know by itself which dates are
    // holidays. The table relies on that for 1 and 6 January and for Easter Monday.
    QCOMPARE(days.appliesTo(date), applies);
}

void StaffingRuleTest::presetOf_data()
{
    QTest::addColumn<StaffingDays>("days");
    QTest::addColumn<int>("preset");
    using H = StaffingHolidays;
    using M = StaffingMonthDays;
    using P = StaffingDayPreset;
    QTest::newRow("every day") << StaffingDays::everyDay() << int(P::All);
    // With all seven weekdays it makes no difference whether a holiday counts as Sunday or as its
    // own weekday: it is in the set both ways. AsSunday and Ignore therefore give the same preset.
    QTest::newRow("every day, ignored") << StaffingDays(kAll, M::All, H::Ignore) << int(P::All);
    // Exclude takes the holidays out, so the filter no longer means every day and no preset fits,
    // although all weekdays are selected.
    QTest::newRow("every day, excluded") << StaffingDays(kAll, M::All, H::Exclude) << int(P::Custom);
    QTest::newRow("only wins over all") << StaffingDays(kAll, M::All, H::Only) << int(P::Custom);
    QTest::newRow("even") << StaffingDays(kAll, M::Even, H::AsSunday) << int(P::Even);
    // Odd accepts Ignore for the same reason as the preset for every day: the full weekday set
    // covers a holiday in either mode.
    QTest::newRow("odd, ignored") << StaffingDays(kAll, M::Odd, H::Ignore) << int(P::Odd);
    // Even and odd are presets for the full week only. Together with a narrower weekday set the
    // filter becomes a custom one.
    QTest::newRow("mon-fri, even") << StaffingDays(kMonToFri, M::Even, H::Exclude) << int(P::Custom);
    QTest::newRow("working days") << StaffingDays::workingDays() << int(P::Weekdays);
    // AsSunday has the same effect as Exclude here: a holiday turns into a Sunday, and Sunday is
    // not in Monday to Friday. Both forms are recognised as the working day preset.
    QTest::newRow("mon-fri, as sunday") << StaffingDays(kMonToFri, M::All, H::AsSunday) << int(P::Weekdays);
    // Ignore lets a holiday that falls on Monday to Friday count, which the working day preset
    // does not, so this one is custom.
    QTest::newRow("mon-fri, ignored") << StaffingDays(kMonToFri, M::All, H::Ignore) << int(P::Custom);
    QTest::newRow("weekend") << StaffingDays::weekendAndHoliday() << int(P::Weekend);
    QTest::newRow("weekend, excluded") << StaffingDays(kWeekend, M::All, H::Exclude) << int(P::Custom);
    QTest::newRow("mon-thu") << StaffingDays({W::Mon, W::Tue, W::Wed, W::Thu}, M::All, H::Exclude) << int(P::Custom);
}

void StaffingRuleTest::presetOf()
{
    QFETCH(StaffingDays, days);
    QFETCH(int, preset);
    // The table holds the preset as a plain number. Comparing the debugging texts makes a failure
    // name the two presets instead of printing two integers.
    QCOMPARE(StaffingDayPreset::of(days).debugText(), StaffingDayPreset(StaffingDayPreset::Value(preset)).debugText());
}

void StaffingRuleTest::presetApply_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<StaffingDays>("expected");
    using P = StaffingDayPreset;
    QTest::newRow("all") << int(P::All) << StaffingDays::everyDay();
    QTest::newRow("weekdays") << int(P::Weekdays) << StaffingDays::workingDays();
    QTest::newRow("weekend") << int(P::Weekend) << StaffingDays::weekendAndHoliday();
    // Even and odd reset the weekdays and the holiday mode of the filter.
    QTest::newRow("even") << int(P::Even)
                          << StaffingDays(kAll, StaffingMonthDays::Even, StaffingHolidays::AsSunday);
    QTest::newRow("odd") << int(P::Odd) << StaffingDays(kAll, StaffingMonthDays::Odd, StaffingHolidays::AsSunday);
    // Custom stands for whatever is set already, so applying it has to return the filter it was
    // given. The expected value is therefore the same as the starting filter in presetApply().
    QTest::newRow("custom") << int(P::Custom)
                            << StaffingDays({W::Tue}, StaffingMonthDays::Odd, StaffingHolidays::Only);
}

void StaffingRuleTest::presetApply()
{
    QFETCH(int, preset);
    QFETCH(StaffingDays, expected);
    // The starting filter lies away from the defaults in all three fields. If apply() kept an old
    // field instead of resetting it, for example Only after choosing Even, the comparison would
    // show it.
    const StaffingDays before({W::Tue}, StaffingMonthDays::Odd, StaffingHolidays::Only);
    const StaffingDays after = StaffingDayPreset(StaffingDayPreset::Value(preset)).apply(before);
    QCOMPARE(describe(after), describe(expected));
    // The way back has to lead to the same preset, or a choice would show as another one after
    // being applied. Custom is left out because it has no filter of its own to be recognised by.
    if (preset != StaffingDayPreset::Custom)
        QCOMPARE(int(StaffingDayPreset::of(after)), preset);
}

void StaffingRuleTest::fromDtoBounds_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("maximum");
    // The bound is not stored but worked out from the two counts. A minimum of 0 below a maximum
    // means AtMost, and the one count field then holds the maximum, 3, not the minimum.
    QTest::newRow("0 to 3") << u"{\"shiftTypeId\":5,\"minCount\":0,\"maxCount\":3}"_s << u"StaffingBound.atMost"_s
                            << u"3"_s << QString();
    QTest::newRow("2 to 2") << u"{\"shiftTypeId\":5,\"minCount\":2,\"maxCount\":2}"_s << u"StaffingBound.exactly"_s
                            << u"2"_s << QString();
    // Equal counts win over the zero minimum: 0 to 0 is Exactly 0 and not AtMost 0.
    QTest::newRow("0 to 0") << u"{\"shiftTypeId\":5,\"minCount\":0,\"maxCount\":0}"_s << u"StaffingBound.exactly"_s
                            << u"0"_s << QString();
    // Only a range needs both inputs: the first takes the minimum and the second the maximum. With
    // the other bounds the second input stays empty.
    QTest::newRow("2 to 5") << u"{\"shiftTypeId\":5,\"minCount\":2,\"maxCount\":5}"_s << u"StaffingBound.range"_s
                            << u"2"_s << u"5"_s;
    QTest::newRow("no maximum") << u"{\"shiftTypeId\":5,\"minCount\":2}"_s << u"StaffingBound.atLeast"_s << u"2"_s
                                << QString();
    // One window time is enough to make this a window requirement, and a window knows only a
    // minimum. The maximum of 5 is dropped on reading, so the bound is AtLeast and not Range.
    QTest::newRow("window counts at least") << u"{\"windowStart\":\"07:00\",\"minCount\":2,\"maxCount\":5}"_s
                                            << u"StaffingBound.atLeast"_s << u"2"_s << QString();
}

void StaffingRuleTest::fromDtoBounds()
{
    QFETCH(QString, json);
    QFETCH(QString, bound);
    QFETCH(QString, count);
    QFETCH(QString, maximum);
    const auto draft = draftOf(json.toUtf8().constData());
    QCOMPARE(draft->bound.debugText(), bound);
    QCOMPARE(draft->countInput, count);
    QCOMPARE(draft->maxInput, maximum);
    // offersRange records whether the requirement was a range when it was read. For the other
    // bounds it starts as false.
    QCOMPARE(draft->offersRange, bound == u"StaffingBound.range"_s);
}

void StaffingRuleTest::fromDtoTargets_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("target");
    QTest::newRow("shift type") << u"{\"shiftTypeId\":5}"_s << u"StaffingTarget.shiftType"_s;
    QTest::newRow("category") << u"{\"countCategory\":\"NIGHT\"}"_s << u"StaffingTarget.category"_s;
    // The category wins over the shift type when both are present.
    QTest::newRow("category beside a shift type") << u"{\"shiftTypeId\":5,\"countCategory\":\"NIGHT\"}"_s
                                                  << u"StaffingTarget.category"_s;
    // A window time wins over the category, and the end alone is enough for that. The order of
    // precedence is window, category, shift type.
    QTest::newRow("category with a window") << u"{\"countCategory\":\"NIGHT\",\"windowEnd\":\"06:00\"}"_s
                                            << u"StaffingTarget.window"_s;
    // A requirement that names no target becomes a window without times, which validate() then
    // reports as two missing fields.
    QTest::newRow("nothing") << u"{}"_s << u"StaffingTarget.window"_s;
}

void StaffingRuleTest::fromDtoTargets()
{
    QFETCH(QString, json);
    QFETCH(QString, target);
    QCOMPARE(draftOf(json.toUtf8().constData())->target.debugText(), target);
}

void StaffingRuleTest::requirementWithoutTargetAsksForTimes()
{
    const auto draft = draftOf(R"({"minCount":2,"label":"Frühdienst","active":false,"blocking":true,
                                   "qualification":"DGKP","whenShiftTypeId":4,"whenCount":1,"whenShiftCode":"ND"})");
    // Nothing in the JSON names a target. The values beside it still have to be read in full,
    // because the draft falls back to an empty window rather than refusing the requirement.
    QCOMPARE(draft->target, StaffingTarget::Window);
    QCOMPARE(draft->startInput, QString());
    QCOMPARE(draft->endInput, QString());
    QCOMPARE(draft->labelInput, u"Frühdienst"_s);
    QCOMPARE(draft->qualification, std::optional<Qualification>(Qualification::Dgkp));
    // The JSON has no category, so this is the default the draft holds in case the target is
    // switched to a category later.
    QCOMPARE(draft->countCategory, ShiftCategory::Day);
    // A window does not use a condition, yet the draft keeps the one it was given; toDto() leaves
    // it out.
    QCOMPARE(draft->whenShiftTypeId, std::optional<qint64>(4));
    QCOMPARE(draft->whenCountInput, u"1"_s);
    QVERIFY(!draft->active);
    QVERIFY(draft->blocking);
    QVERIFY(draft->serverErrors.isEmpty());
    // The two times are the only complaints. The condition and the blocking flag, which a window
    // does not use, raise none.
    QCOMPARE(describe(draft->validate()),
             (QStringList{u"windowStart: Beginn des Zeitfensters fehlt."_s, u"windowEnd: Ende des Zeitfensters fehlt."_s}));
}

void StaffingRuleTest::toDto_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<DraftEdit>("edit");
    QTest::addColumn<QString>("expected");
    // Spelled out as DraftEdit because Qt Test takes the type of a column value from the
    // expression. A bare lambda has a type of its own and would not match the column, which is
    // also why the edits below are wrapped.
    const DraftEdit none = [](StaffingRuleDraft &) {};
    QTest::newRow("at most 3") << u"{\"shiftTypeId\":5,\"shiftCode\":\"ND\",\"minCount\":0,\"maxCount\":3,\"id\":9}"_s
                               << none
                               << uR"({"shiftTypeId":5,"minCount":0,"qualification":null,"label":"","weekdays":["MON","TUE","WED","THU","FRI","SAT","SUN"],"monthDays":"ALL","holidays":"AS_SUNDAY","maxCount":3})"_s;
    // The edit forces a range of 2 to 4 onto a window, but windows are sent with a minimum only,
    // so maxCount is absent from the result. The label is trimmed from "  Nacht  " to "Nacht".
    QTest::newRow("window with range") << u"{\"windowStart\":\"19:30\",\"windowEnd\":\"07:00\",\"minCount\":2}"_s
                                       << DraftEdit([](StaffingRuleDraft &d) {
                                              d.bound = StaffingBound::Range;
                                              d.maxInput = u"4"_s;
                                              d.labelInput = u"  Nacht  "_s;
                                          })
                                       << uR"({"shiftTypeId":null,"minCount":2,"qualification":null,"label":"Nacht","windowStart":"19:30","windowEnd":"07:00","weekdays":["MON","TUE","WED","THU","FRI","SAT","SUN"],"monthDays":"ALL","holidays":"AS_SUNDAY"})"_s;
    // Blocking is set, yet it is not sent, because a requirement with a condition cannot block
    // even though it has a maximum.
    QTest::newRow("blocking with condition") << u"{\"shiftTypeId\":5,\"minCount\":2,\"maxCount\":2,\"blocking\":true,\"whenShiftTypeId\":4,\"whenCount\":1}"_s
                                             << none
                                             << uR"({"shiftTypeId":5,"minCount":2,"qualification":null,"label":"","weekdays":["MON","TUE","WED","THU","FRI","SAT","SUN"],"monthDays":"ALL","holidays":"AS_SUNDAY","maxCount":2,"whenShiftTypeId":4,"whenCount":1})"_s;
    // A maximum and no condition: here blocking is sent. The day type goes out written as the
    // finer filter, with Monday to Friday and holidays excluded.
    QTest::newRow("blocking with maximum") << u"{\"shiftTypeId\":5,\"minCount\":1,\"maxCount\":3,\"blocking\":true,\"dayType\":\"WEEKDAY\"}"_s
                                           << none
                                           << uR"({"shiftTypeId":5,"minCount":1,"qualification":null,"label":"","weekdays":["MON","TUE","WED","THU","FRI"],"monthDays":"ALL","holidays":"EXCLUDE","maxCount":3,"blocking":true})"_s;
    // Without a maximum there is nothing that could block, so the flag is left out.
    QTest::newRow("blocking without maximum") << u"{\"shiftTypeId\":5,\"minCount\":1,\"blocking\":true}"_s << none
                                              << uR"({"shiftTypeId":5,"minCount":1,"qualification":null,"label":"","weekdays":["MON","TUE","WED","THU","FRI","SAT","SUN"],"monthDays":"ALL","holidays":"AS_SUNDAY"})"_s;
    // The target decides what is sent. For a category the shift type goes out as null, although
    // the requirement came with 5. The active flag appears only when it is false.
    QTest::newRow("category drops shift type") << u"{\"shiftTypeId\":5,\"countCategory\":\"NIGHT\",\"minCount\":2,\"active\":false}"_s
                                               << none
                                               << uR"({"shiftTypeId":null,"minCount":2,"qualification":null,"label":"","weekdays":["MON","TUE","WED","THU","FRI","SAT","SUN"],"monthDays":"ALL","holidays":"AS_SUNDAY","countCategory":"NIGHT","active":false})"_s;
    // The draft still holds the condition it was read with, but a window goes out without
    // whenShiftTypeId and whenCount.
    QTest::newRow("condition of a window is dropped") << u"{\"windowStart\":\"07:00\",\"windowEnd\":\"19:00\",\"minCount\":1,\"whenShiftTypeId\":4,\"whenCount\":1}"_s
                                                      << none
                                                      << uR"({"shiftTypeId":null,"minCount":1,"qualification":null,"label":"","windowStart":"07:00","windowEnd":"19:00","weekdays":["MON","TUE","WED","THU","FRI","SAT","SUN"],"monthDays":"ALL","holidays":"AS_SUNDAY"})"_s;
    // toDto() does not fail on a text that is no number and puts 1 in its place. Refusing such an
    // input is the task of validate(), so the draft has to be checked before it is sent.
    QTest::newRow("unreadable count sends one") << u"{\"shiftTypeId\":5,\"minCount\":2}"_s
                                                << DraftEdit([](StaffingRuleDraft &d) { d.countInput = u"zwei"_s; })
                                                << uR"({"shiftTypeId":5,"minCount":1,"qualification":null,"label":"","weekdays":["MON","TUE","WED","THU","FRI","SAT","SUN"],"monthDays":"ALL","holidays":"AS_SUNDAY"})"_s;
}

void StaffingRuleTest::toDto()
{
    QFETCH(QString, json);
    QFETCH(DraftEdit, edit);
    QFETCH(QString, expected);
    const auto draft = draftOf(json.toUtf8().constData());
    edit(*draft);
    const StaffingRequirementDto dto = draft->toDto();
    // The id, the shift codes and the coarse day type are not written by a draft. The requirements
    // in the table do carry some of them, such as the id 9 and the code ND in the first row.
    QVERIFY(!dto.id);
    QVERIFY(!dto.shiftCode);
    QVERIFY(!dto.dayType);
    QVERIFY(!dto.whenShiftCode);
    // Comparing the dumped text checks more than the values: the order of the keys, and whether an
    // empty value is sent as null, as for the qualification, or left out, as for maxCount.
    QCOMPARE(QString::fromStdString(dto.toUpsertJson().dump()), expected);
}

// A value this program does not know becomes Unknown in the draft, but its text is remembered.
// Saving an otherwise unchanged requirement thus does not overwrite EVENING or NURSE_PLUS with
// something else.
void StaffingRuleTest::unknownWiresGoBackUnchanged()
{
    const auto draft = draftOf(R"({"countCategory":"EVENING","qualification":"NURSE_PLUS","minCount":1})");
    QCOMPARE(draft->target, StaffingTarget::Category);
    QCOMPARE(draft->countCategory, ShiftCategory::Unknown);
    QCOMPARE(draft->qualification, std::optional<Qualification>(Qualification::Unknown));
    const Json body = draft->toDto().toUpsertJson();
    QCOMPARE(body.at("countCategory").get<std::string>(), std::string("EVENING"));
    QCOMPARE(body.at("qualification").get<std::string>(), std::string("NURSE_PLUS"));
}

void StaffingRuleTest::validate_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<DraftEdit>("edit");
    QTest::addColumn<QStringList>("errors");
    const char *shift = R"({"shiftTypeId":5,"minCount":2})";
    const char *window = R"({"windowStart":"07:00","windowEnd":"19:00","minCount":2})";
    const char *atMost = R"({"shiftTypeId":5,"minCount":0,"maxCount":3})";
    const char *exactly = R"({"shiftTypeId":5,"minCount":2,"maxCount":2})";
    const char *range = R"({"shiftTypeId":5,"minCount":2,"maxCount":4})";
    const char *condition = R"({"shiftTypeId":5,"minCount":2,"whenShiftTypeId":4,"whenCount":1})";
    // Takes a pointer to one of the text fields, so that a row can name the single input it
    // changes. Field and text are captured by value because the edit runs later, in validate(),
    // when this function has returned.
    const auto set = [](QString StaffingRuleDraft::*field, const QString &text) {
        return DraftEdit([field, text](StaffingRuleDraft &d) { d.*field = text; });
    };
    const DraftEdit none = [](StaffingRuleDraft &) {};
    QTest::newRow("valid") << QString::fromUtf8(shift) << none << QStringList();
    QTest::newRow("no shift type") << QString::fromUtf8(shift)
                                   << DraftEdit([](StaffingRuleDraft &d) { d.shiftTypeId.reset(); })
                                   << QStringList{u"shiftTypeId: Bitte eine Dienstart wählen."_s};
    // Blanks count as no input and give the message for a missing time. A text that is present but
    // unreadable gets the one about the format, as in the next row.
    QTest::newRow("blank start") << QString::fromUtf8(window) << set(&StaffingRuleDraft::startInput, u"  "_s)
                                 << QStringList{u"windowStart: Beginn des Zeitfensters fehlt."_s};
    // The first text has no time format, and the second has the form but an hour beyond 23. Both
    // inputs are reported in one go, each with an example of its own.
    QTest::newRow("unreadable times") << QString::fromUtf8(window)
                                      << DraftEdit([](StaffingRuleDraft &d) {
                                             d.startInput = u"7 Uhr"_s;
                                             d.endInput = u"25:00"_s;
                                         })
                                      << QStringList{u"windowStart: Uhrzeit als HH:mm, z. B. 07:00."_s,
                                                     u"windowEnd: Uhrzeit als HH:mm, z. B. 19:30."_s};
    QTest::newRow("no weekday") << QString::fromUtf8(shift)
                                << DraftEdit([](StaffingRuleDraft &d) { d.days = d.days.copyWith({.weekdays = StaffingWeekdaySet()}); })
                                << QStringList{u"weekdays: Mindestens einen Wochentag wählen."_s};
    // With Only the weekdays play no part in whether a date fits, so an empty set is allowed here,
    // unlike in the row before.
    QTest::newRow("no weekday, holidays only") << QString::fromUtf8(shift)
                                               << DraftEdit([](StaffingRuleDraft &d) {
                                                      d.days = StaffingDays({}, StaffingMonthDays::All, StaffingHolidays::Only);
                                                  })
                                               << QStringList();
    QTest::newRow("no count") << QString::fromUtf8(shift) << set(&StaffingRuleDraft::countInput, u""_s)
                              << QStringList{u"minCount: Bitte eine Zahl eingeben."_s};
    // The smallest count depends on the bound, as given by countFloor(). For AtLeast it is 1,
    // since a minimum of 0 would demand nothing.
    QTest::newRow("count 0 at least") << QString::fromUtf8(shift) << set(&StaffingRuleDraft::countInput, u"0"_s)
                                      << QStringList{u"minCount: Mindestens 1 Person."_s};
    QTest::newRow("count 0 in a window") << QString::fromUtf8(window) << set(&StaffingRuleDraft::countInput, u"0"_s)
                                         << QStringList{u"minCount: Mindestens 1 Person."_s};
    // For AtMost and Exactly the floor is 0: nobody at all is a meaningful upper limit. The
    // Exactly row also shows that blanks around the number are accepted.
    QTest::newRow("count 0 at most") << QString::fromUtf8(atMost) << set(&StaffingRuleDraft::countInput, u"0"_s)
                                     << QStringList();
    QTest::newRow("count 0 exactly") << QString::fromUtf8(exactly) << set(&StaffingRuleDraft::countInput, u" 0 "_s)
                                     << QStringList();
    // The limit of 100 is inclusive: 100 passes and 101 in the next row does not.
    QTest::newRow("count 100") << QString::fromUtf8(shift) << set(&StaffingRuleDraft::countInput, u"100"_s)
                               << QStringList();
    // For AtMost the number is sent as maxCount, yet the error is filed under minCount. The key
    // names the one count input, which serves as the maximum here.
    QTest::newRow("count 101") << QString::fromUtf8(atMost) << set(&StaffingRuleDraft::countInput, u"101"_s)
                               << QStringList{u"minCount: Höchstens 100 Personen."_s};
    // Both numbers are readable and within their limits, so only their order is wrong. It is
    // reported once, at the maximum.
    QTest::newRow("range 5 to 3") << QString::fromUtf8(range)
                                  << DraftEdit([](StaffingRuleDraft &d) {
                                         d.countInput = u"5"_s;
                                         d.maxInput = u"3"_s;
                                     })
                                  << QStringList{u"maxCount: Höchstanzahl muss mindestens so groß wie die Mindestanzahl sein."_s};
    QTest::newRow("range without maximum") << QString::fromUtf8(range) << set(&StaffingRuleDraft::maxInput, u"viele"_s)
                                           << QStringList{u"maxCount: Bitte eine Zahl eingeben."_s};
    QTest::newRow("range to 101") << QString::fromUtf8(range) << set(&StaffingRuleDraft::maxInput, u"101"_s)
                                  << QStringList{u"maxCount: Höchstens 100 Personen."_s};
    QTest::newRow("range to 100") << QString::fromUtf8(range) << set(&StaffingRuleDraft::maxInput, u"100"_s)
                                  << QStringList();
    // The count of the condition has its own messages and its own key, so the error can be shown
    // beside that input and not beside the main count.
    QTest::newRow("no condition count") << QString::fromUtf8(condition) << set(&StaffingRuleDraft::whenCountInput, u""_s)
                                        << QStringList{u"whenCount: Anzahl für die Bedingung fehlt."_s};
    QTest::newRow("condition count 101") << QString::fromUtf8(condition)
                                         << set(&StaffingRuleDraft::whenCountInput, u"101"_s)
                                         << QStringList{u"whenCount: Anzahl ist zu groß."_s};
    // The edit breaks the inputs roughly from back to front, but the errors come in a fixed order:
    // target, weekdays, count, condition. The order of the changes has no influence.
    QTest::newRow("order of several") << QString::fromUtf8(condition)
                                      << DraftEdit([](StaffingRuleDraft &d) {
                                             d.whenCountInput.clear();
                                             d.countInput = u"x"_s;
                                             d.shiftTypeId.reset();
                                             d.days = d.days.copyWith({.weekdays = StaffingWeekdaySet()});
                                         })
                                      << QStringList{u"shiftTypeId: Bitte eine Dienstart wählen."_s,
                                                     u"weekdays: Mindestens einen Wochentag wählen."_s,
                                                     u"minCount: Bitte eine Zahl eingeben."_s,
                                                     u"whenCount: Anzahl für die Bedingung fehlt."_s};
}

void StaffingRuleTest::validate()
{
    QFETCH(QString, json);
    QFETCH(DraftEdit, edit);
    QFETCH(QStringList, errors);
    const auto draft = draftOf(json.toUtf8().constData());
    edit(*draft);
    QCOMPARE(describe(draft->validate()), errors);
}

void StaffingRuleTest::derivedValues_data()
{
    QTest::addColumn<QString>("json");
    // min, max, floor, hasMaximum, canBlock ("-" for none)
    QTest::addColumn<QString>("expected");
    // A dash stands for no maximum, so maxValue() is nullopt and not 0. That matters because 0 is
    // a valid maximum.
    QTest::newRow("at least") << u"{\"shiftTypeId\":5,\"minCount\":2}"_s << u"2 - 1 no no"_s;
    QTest::newRow("at most") << u"{\"shiftTypeId\":5,\"minCount\":0,\"maxCount\":3}"_s << u"0 3 0 yes yes"_s;
    // An exact count supplies both values from the one input, so 2 is minimum and maximum at once.
    QTest::newRow("exactly") << u"{\"shiftTypeId\":5,\"minCount\":2,\"maxCount\":2}"_s << u"2 2 0 yes yes"_s;
    QTest::newRow("range") << u"{\"shiftTypeId\":5,\"minCount\":2,\"maxCount\":4}"_s << u"2 4 1 yes yes"_s;
    // The count of the condition is missing, but the shift type alone already makes a condition,
    // and that is enough to rule out blocking.
    QTest::newRow("range with condition") << u"{\"shiftTypeId\":5,\"minCount\":2,\"maxCount\":4,\"whenShiftTypeId\":1}"_s
                                          << u"2 4 1 yes no"_s;
    QTest::newRow("window") << u"{\"windowStart\":\"07:00\",\"minCount\":3}"_s << u"3 - 1 no no"_s;
}

void StaffingRuleTest::derivedValues()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    const auto draft = draftOf(json.toUtf8().constData());
    const auto number = [](std::optional<qint64> v) { return v ? QString::number(*v) : u"-"_s; };
    const auto flag = [](bool v) { return v ? u"yes"_s : u"no"_s; };
    // The five values are joined into one text per row, for example "2 4 1 yes yes" for a range of
    // 2 to 4, so a failure shows all of them side by side.
    QCOMPARE(QStringList({number(draft->minValue()), number(draft->maxValue()), QString::number(draft->countFloor()),
                          flag(draft->hasMaximum()), flag(draft->canBlock())})
                 .join(u' '),
             expected);
}

void StaffingRuleTest::conditionTexts()
{
    QList<ShiftTypeDto> types;
    ShiftTypeDto night;
    night.id = 4;
    night.code = u"ND"_s;
    types.append(night);
    // The requirement brings the code N for shift type 4 while the list of types calls it ND. The
    // list wins, so a renamed shift type appears under its current code.
    const auto known = draftOf(R"({"shiftTypeId":5,"minCount":1,"whenShiftTypeId":4,"whenCount":2,"whenShiftCode":"N"})");
    QCOMPARE(known->conditionCode(types), std::optional<QString>(u"ND"_s));
    QCOMPARE(known->conditionText(types), std::optional<QString>(u"2 ND"_s));
    // With a list that lacks the type, the code that came with the requirement is used instead.
    QCOMPARE(known->conditionCode({}), std::optional<QString>(u"N"_s));
    // With neither a list entry nor a code, and with an unreadable count, a question mark replaces
    // both parts. The text still appears, as the condition itself is there.
    known->whenShiftCode.reset();
    known->whenCountInput = u"zwei"_s;
    QCOMPARE(known->conditionText({}), std::optional<QString>(u"? ?"_s));
    const auto window = draftOf(R"({"windowStart":"07:00","minCount":1,"whenShiftTypeId":4,"whenCount":2})");
    // The requirement names a condition, but for a window hasCondition() says no and there is no
    // text to show.
    QVERIFY(!window->hasCondition());
    QVERIFY(!window->conditionText(types));
}

void StaffingRuleTest::duplicateCopiesAllButKeyAndLabel()
{
    const auto draft = draftOf(R"({"shiftTypeId":5,"minCount":2,"maxCount":4,"label":"Früh","qualification":"PA",
                                   "weekdays":["MON"],"holidays":"IGNORE","whenShiftTypeId":4,"whenCount":1,
                                   "whenShiftCode":"ND","active":false,"blocking":true})");
    // Gives the source a server error, so that the check on the copy proves the errors are cleared
    // and were not just empty from the start.
    draft->serverErrors.append({u"minCount"_s, u"Zu viele."_s});
    const auto copy = draft->duplicate(42);
    QCOMPARE(copy->key, qint64(42));
    QCOMPARE(copy->labelInput, QString());
    QVERIFY(copy->serverErrors.isEmpty());
    // The identity leaves out the label, so the copy matches its source although its own label is
    // empty.
    QCOMPARE(copy->identity(), draft->identity());
    QCOMPARE(copy->maxInput, u"4"_s);
    QCOMPARE(copy->whenShiftCode, draft->whenShiftCode);
    QCOMPARE(copy->offersRange, draft->offersRange);
    QCOMPARE(copy->active, false);
    // The flag is copied as it stands, although the condition keeps this draft from blocking. It
    // takes effect again once the condition is removed and a maximum remains.
    QCOMPARE(copy->blocking, true);
    QCOMPARE(describe(copy->days), describe(draft->days));

    // Unreadable texts: no count becomes one, an unreadable time an empty text.
    const auto window = draftOf(R"({"windowStart":"07:00","windowEnd":"19:00","minCount":2})");
    // The source may hold half-typed inputs when it is duplicated. The copy gets the value 1 for
    // the unreadable count and an empty end time, while the readable start stays 07:00.
    window->countInput = u"?"_s;
    window->endInput = u"abends"_s;
    const auto windowCopy = window->duplicate(43);
    QCOMPARE(windowCopy->countInput, u"1"_s);
    QCOMPARE(windowCopy->startInput, u"07:00"_s);
    QCOMPARE(windowCopy->endInput, QString());
}

void StaffingRuleTest::identity_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<DraftEdit>("edit");
    QTest::addColumn<QString>("identity");
    const DraftEdit none = [](StaffingRuleDraft &) {};
    const QString base = u"{\"shiftTypeId\":5,\"minCount\":2,\"maxCount\":4,\"dayType\":\"WEEKDAY\"}"_s;
    // The parts are target, its value, weekdays, month days, holidays, qualification and "min" or
    // "max" for the bound; a condition adds an eighth. Two drafts with equal texts stand for the
    // same requirement, whatever their numbers are.
    const QString baseIdentity = u"shiftType|5|MON,TUE,WED,THU,FRI|ALL|EXCLUDE|null|max"_s;
    QTest::newRow("shift type") << base << none << baseIdentity;
    // These inputs can change without making it another requirement, so the text has to stay the
    // same. The maximum moves from 4 to 9, and the part still reads "max".
    QTest::newRow("label, maximum, active, blocking do not count")
        << base
        << DraftEdit([](StaffingRuleDraft &d) {
               d.labelInput = u"Anders"_s;
               d.maxInput = u"9"_s;
               d.active = false;
               d.blocking = true;
           })
        << baseIdentity;
    // The condition goes in as shift type and count, "4×1". With the bound AtLeast the part before
    // it is "min".
    QTest::newRow("qualification and condition")
        << u"{\"shiftTypeId\":5,\"minCount\":2,\"qualification\":\"DGKP\",\"whenShiftTypeId\":4,\"whenCount\":1}"_s << none
        << u"shiftType|5|MON,TUE,WED,THU,FRI,SAT,SUN|ALL|AS_SUNDAY|DGKP|min|4×1"_s;
    // No count was given for the condition, so a question mark takes its place and the condition
    // still sets this draft apart from one without it.
    QTest::newRow("condition count unreadable")
        << u"{\"shiftTypeId\":5,\"minCount\":2,\"whenShiftTypeId\":4}"_s << none
        << u"shiftType|5|MON,TUE,WED,THU,FRI,SAT,SUN|ALL|AS_SUNDAY|null|min|4×?"_s;
    QTest::newRow("no shift type") << base << DraftEdit([](StaffingRuleDraft &d) { d.shiftTypeId.reset(); })
                                   << u"shiftType|null|MON,TUE,WED,THU,FRI|ALL|EXCLUDE|null|max"_s;
    QTest::newRow("category") << u"{\"countCategory\":\"NIGHT\",\"minCount\":0,\"maxCount\":2,\"monthDays\":\"EVEN\"}"_s
                              << none << u"category|NIGHT|MON,TUE,WED,THU,FRI,SAT,SUN|EVEN|AS_SUNDAY|null|max"_s;
    // The end time "7:00" is normalised to "07:00", so two spellings of a time do not give two
    // identities. The bound is forced to AtMost, but a window counts as "min", and its condition
    // adds no part.
    QTest::newRow("window ignores condition and bound")
        << u"{\"windowStart\":\"19:30\",\"windowEnd\":\"7:00\",\"minCount\":2,\"whenShiftTypeId\":4}"_s
        << DraftEdit([](StaffingRuleDraft &d) { d.bound = StaffingBound::AtMost; })
        << u"window|19:30-07:00|MON,TUE,WED,THU,FRI,SAT,SUN|ALL|AS_SUNDAY|null|min"_s;
    // The unreadable start and the missing end both turn into null, so an incomplete window has an
    // identity too.
    QTest::newRow("unreadable time") << u"{\"windowStart\":\"19:30\",\"minCount\":2}"_s
                                     << DraftEdit([](StaffingRuleDraft &d) { d.startInput = u"spät"_s; })
                                     << u"window|null-null|MON,TUE,WED,THU,FRI,SAT,SUN|ALL|AS_SUNDAY|null|min"_s;
}

void StaffingRuleTest::identity()
{
    QFETCH(QString, json);
    QFETCH(DraftEdit, edit);
    QFETCH(QString, identity);
    const auto draft = draftOf(json.toUtf8().constData());
    edit(*draft);
    QCOMPARE(draft->identity(), identity);
}

void StaffingRuleTest::splitFieldErrors()
{
    // The number in brackets is the position of the draft, with or without a word before it, and
    // the rest is the field. An entry that does not fit this form goes to the general messages.
    const StaffingFieldErrorSplit split = splitStaffingFieldErrors({
        {u"[2].minCount"_s, u"Zu klein."_s},
        {u"rules[0].weekdays"_s, u"Kein Tag."_s},
        {u"[3]"_s, u"Ungültig."_s},
        {u"label"_s, u"Zu lang."_s},
        {u"[2].maxCount"_s, u"Zu groß."_s},
        // An index beyond int belongs to no draft, and never wraps to one.
        {u"[12345678901234567890].minCount"_s, u"Weit weg."_s},
        {u"[4294967298].minCount"_s, u"Auch weit weg."_s},
        {u"[1].min-count"_s, u"Kein Feld."_s},
    });
    // The keys come in ascending order, although position 2 was reported first. Position 1 is
    // absent because "min-count" is not accepted as a field name, and 4294967298, which is 2 to
    // the power of 32 plus 2, must not end up at position 2.
    QCOMPARE(split.byPosition.keys(), (QList<int>{0, 2, 3}));
    // Both errors of the same draft are kept, in the order in which they were reported.
    QCOMPARE(describe(split.byPosition.value(2)), (QStringList{u"minCount: Zu klein."_s, u"maxCount: Zu groß."_s}));
    QCOMPARE(describe(split.byPosition.value(0)), (QStringList{u"weekdays: Kein Tag."_s}));
    // "[3]" names a draft but no field, so the error stays with that draft under an empty key.
    QCOMPARE(describe(split.byPosition.value(3)), (QStringList{u": Ungültig."_s}));
    // General messages keep only their text, in the order they came; the field name is dropped,
    // even for the readable "label".
    QCOMPARE(split.general,
             (QStringList{u"Zu lang."_s, u"Weit weg."_s, u"Auch weit weg."_s, u"Kein Feld."_s}));
}

VELMORANTHIX_TEST_MAIN(StaffingRuleTest)

} // namespace staffing_rule_test
#include "staffing_rule_test.moc"
