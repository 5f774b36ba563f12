// The German texts of staffing requirements: day labels and weekday runs,
// windows and shift times, counts and proposed labels, the sentences, helper
// lines and the texts of dependent requirements. Tables of cases.

#include "features/admin/staffing/staffing_rule.h"
#include "features/admin/staffing/staffing_sentence.h"

#include "core/models/json_utils.h"

#include "support/test_main.h"

#include <QTest>

#include <nlohmann/json.hpp>

namespace staffing_sentence_test {

using namespace Qt::StringLiterals;

namespace {

using W = StaffingWeekday;
using H = StaffingHolidays;
using M = StaffingMonthDays;

// Named sets keep the weekdays fixed across rows, so a difference between two expected texts comes
// from the month-day or holiday setting alone.
constexpr StaffingWeekdaySet kMonToFri{W::Mon, W::Tue, W::Wed, W::Thu, W::Fri};
constexpr StaffingWeekdaySet kWeekend{W::Sat, W::Sun};
constexpr StaffingWeekdaySet kAll = StaffingWeekdaySet::everyDay();

// Rows state a requirement as JSON and go through the real decoding, so a changed key or default
// in StaffingRequirementDto shows up here too. A key left out of the text reaches the draft as
// whatever fromJson makes of a missing value, which is how the rows without times or counts arise.
StaffingRuleDraftPtr draftOf(const QString &json)
{
    return StaffingRuleDraft::fromDto(1, StaffingRequirementDto::fromJson(Json::parse(json.toStdString())));
}

// Start and end default to nullopt so that a type without times can be built; the rows with id 7
// depend on that.
ShiftTypeDto shiftType(qint64 id, const QString &code, const QString &name, ShiftCategory category,
                       std::optional<LocalTime> start = std::nullopt, std::optional<LocalTime> end = std::nullopt)
{
    ShiftTypeDto type;
    type.id = id;
    type.code = code;
    type.name = name;
    type.category = category;
    type.startTime = start;
    type.endTime = end;
    return type;
}

// FD 06:45–14:15, ND 19:00–07:00, SD 12:00–20:00, K (no times).
QList<ShiftTypeDto> station()
{
    // List order matters: the helper text for the day category expects "FD, SD" in this sequence.
    // Ids 9 and 99 must stay unassigned, because rows use them as types that cannot be found.
    // "Spät" and "Kurs" do not end in "dienst", which selects the other plural form.
    return {shiftType(5, u"FD"_s, u"Frühdienst"_s, ShiftCategory::Day, LocalTime(6, 45), LocalTime(14, 15)),
            shiftType(4, u"ND"_s, u"Nachtdienst"_s, ShiftCategory::Night, LocalTime(19, 0), LocalTime(7, 0)),
            shiftType(6, u"SD"_s, u"Spät"_s, ShiftCategory::Day, LocalTime(12, 0), LocalTime(20, 0)),
            shiftType(7, u"K"_s, u"Kurs"_s, ShiftCategory::Training)};
}

} // namespace

// Qt Test runs the slot ending in _data before the slot of the same base name, then calls the
// latter once per row. A column's name and type must match the QFETCH that reads it, and the
// values of a row must follow the order of the addColumn calls.
class StaffingSentenceTest final : public QObject {
    Q_OBJECT

private slots:
    void dayLabel_data();
    void dayLabel();
    void weekdayRuns_data();
    void weekdayRuns();
    void timeTexts_data();
    void timeTexts();
    void countText_data();
    void countText();
    void categoryText();
    void typePhrase_data();
    void typePhrase();
    void sentences_data();
    void sentences();
    void helperText_data();
    void helperText();
    void dependencies_data();
    void dependencies();
    void labels_data();
    void labels();
};

// The three expected texts describe the same days for different places: the label joins its parts
// with commas, the days text with " · ", and the choice text has wording of its own for common
// choices, such as "allen Tagen".
void StaffingSentenceTest::dayLabel_data()
{
    QTest::addColumn<StaffingDays>("days");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("daysText");
    QTest::addColumn<QString>("choiceText");
    // An unrestricted rule has an empty label, so a proposed label gets no parentheses:
    // "Frühdienst: genau 2" in the labels table.
    QTest::newRow("every day") << StaffingDays::everyDay() << QString() << u"jeden Tag"_s << u"allen Tagen"_s;
    // With all seven weekdays chosen a holiday is covered whichever weekday it counts as, so
    // Ignore adds no suffix here, unlike in the Monday to Friday row below.
    QTest::newRow("every day, ignored") << StaffingDays(kAll, M::All, H::Ignore) << QString() << u"jeden Tag"_s
                                        << u"allen Tagen"_s;
    // The exclusion replaces "jeden Tag" rather than being appended to it.
    QTest::newRow("every day, excluded") << StaffingDays(kAll, M::All, H::Exclude) << u"ohne Feiertage"_s
                                         << u"ohne Feiertage"_s << u"ohne Feiertage"_s;
    // Under AsSunday a holiday counts as a Sunday, which is outside this set, so holidays drop out
    // without the text saying so.
    QTest::newRow("mon-fri") << StaffingDays(kMonToFri, M::All, H::AsSunday) << u"Mo–Fr"_s << u"Mo–Fr"_s
                             << u"Werktags (Mo–Fr)"_s;
    QTest::newRow("working days") << StaffingDays::workingDays() << u"Mo–Fr"_s << u"Mo–Fr"_s << u"Werktags (Mo–Fr)"_s;
    // Ignore lets a holiday on a Tuesday still count as a Tuesday. That departs from the plain
    // "Mo–Fr", so it is spelled out, and the choice text loses its "Werktags" form.
    QTest::newRow("mon-fri, ignored") << StaffingDays(kMonToFri, M::All, H::Ignore)
                                      << u"Mo–Fr, Feiertage wie Wochentag"_s << u"Mo–Fr · Feiertage wie Wochentag"_s
                                      << u"Mo–Fr · Feiertage wie Wochentag"_s;
    // The holiday setting is the same as in the plain Monday to Friday row, yet "ohne Feiertage"
    // appears as soon as a month-day filter joins in.
    QTest::newRow("mon-fri, even") << StaffingDays(kMonToFri, M::Even, H::AsSunday)
                                   << u"Mo–Fr, ohne Feiertage, gerade Tage"_s
                                   << u"Mo–Fr · ohne Feiertage · gerade Tage"_s
                                   << u"Mo–Fr · ohne Feiertage · gerade Tage"_s;
    // The set contains Sunday and holidays count as Sundays, so "Feiertag" joins the slash list.
    QTest::newRow("weekend") << StaffingDays::weekendAndHoliday() << u"Sa/So/Feiertag"_s << u"Sa/So/Feiertag"_s
                             << u"Wochenende & Feiertag"_s;
    QTest::newRow("weekend, odd") << StaffingDays(kWeekend, M::Odd, H::AsSunday) << u"Sa/So/Feiertag, ungerade Tage"_s
                                  << u"Sa/So/Feiertag · ungerade Tage"_s << u"Sa/So/Feiertag · ungerade Tage"_s;
    // Exclude removes "Feiertag" from the slash list and states the exclusion as a suffix instead.
    QTest::newRow("weekend, excluded") << StaffingDays(kWeekend, M::All, H::Exclude) << u"Sa/So, ohne Feiertage"_s
                                       << u"Sa/So · ohne Feiertage"_s << u"Sa/So · ohne Feiertage"_s;
    // Only makes the weekdays irrelevant: Monday to Friday is set but does not appear. The next
    // row expects the same base text from an empty set.
    QTest::newRow("only") << StaffingDays(kMonToFri, M::All, H::Only) << u"nur Feiertage"_s << u"nur Feiertage"_s
                          << u"nur Feiertage"_s;
    QTest::newRow("only, even") << StaffingDays({}, M::Even, H::Only) << u"nur Feiertage, gerade Tage"_s
                                << u"nur Feiertage · gerade Tage"_s << u"nur Feiertage · gerade Tage"_s;
    // With all weekdays chosen the month-day filter stands alone, and the choice text needs the
    // dative "geraden Tagen".
    QTest::newRow("every day, even") << StaffingDays(kAll, M::Even, H::AsSunday) << u"gerade Tage"_s
                                     << u"gerade Tage"_s << u"geraden Tagen"_s;
    // Sunday alone brings in "Feiertag"; Saturday is not required. Two separate days are joined by
    // a slash.
    QTest::newRow("wed and sun") << StaffingDays({W::Wed, W::Sun}, M::All, H::AsSunday) << u"Mi/So/Feiertag"_s
                                 << u"Mi/So/Feiertag"_s << u"Mi/So/Feiertag"_s;
}

void StaffingSentenceTest::dayLabel()
{
    QFETCH(StaffingDays, days);
    QFETCH(QString, label);
    QFETCH(QString, daysText);
    QFETCH(QString, choiceText);
    // QCOMPARE leaves the function on a mismatch, so a wrong label hides the results of the two
    // comparisons after it for that row.
    QCOMPARE(staffingDayLabel(days), label);
    QCOMPARE(staffingDaysText(days), daysText);
    QCOMPARE(staffingDayChoiceText(days), choiceText);
}

void StaffingSentenceTest::weekdayRuns_data()
{
    QTest::addColumn<StaffingWeekdaySet>("days");
    QTest::addColumn<QString>("text");
    // Three or more consecutive days collapse into a dash range, here Monday to Wednesday as
    // "Mo–Mi"; Friday stands apart and follows after a slash.
    QTest::newRow("mon, tue, wed, fri") << StaffingWeekdaySet{W::Mon, W::Tue, W::Wed, W::Fri} << u"Mo–Mi/Fr"_s;
    // A run of just two days stays a slash list, not "Mo–Di".
    QTest::newRow("mon, tue") << StaffingWeekdaySet{W::Mon, W::Tue} << u"Mo/Di"_s;
    // Output follows the week from Monday, not the order in the initialiser, and a run ends at
    // Sunday. Wrapping would give "Sa–Mo".
    QTest::newRow("sat, sun, mon does not wrap") << StaffingWeekdaySet{W::Sat, W::Sun, W::Mon} << u"Mo/Sa/So"_s;
    // The full set is still written as a range at this level; "jeden Tag" comes from the day texts
    // above.
    QTest::newRow("all") << kAll << u"Mo–So"_s;
    QTest::newRow("thu to sun") << StaffingWeekdaySet{W::Thu, W::Fri, W::Sat, W::Sun} << u"Do–So"_s;
    QTest::newRow("none") << StaffingWeekdaySet() << u"keine Wochentage"_s;
}

void StaffingSentenceTest::weekdayRuns()
{
    QFETCH(StaffingWeekdaySet, days);
    QFETCH(QString, text);
    QCOMPARE(staffingWeekdayText(days), text);
}

// The window text includes the duration, while the shift text leaves it out except for a full 24
// hours.
void StaffingSentenceTest::timeTexts_data()
{
    QTest::addColumn<LocalTime>("start");
    QTest::addColumn<LocalTime>("end");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("shift");
    // Equal start and end mean a full day, not an empty span.
    QTest::newRow("round the clock") << LocalTime(7, 0) << LocalTime(7, 0) << u"07:00–07:00 (24:00 h, rund um die Uhr)"_s
                                     << u"07:00–07:00 (24 h)"_s;
    // An end before the start belongs to the next day: 4:30 h up to midnight plus 7:00 h after it
    // gives 11:30 h.
    QTest::newRow("over midnight") << LocalTime(19, 30) << LocalTime(7, 0)
                                   << u"19:30–07:00 (über Mitternacht, 11:30 h)"_s
                                   << u"19:30–07:00 (über Mitternacht)"_s;
    QTest::newRow("within the day") << LocalTime(6, 45) << LocalTime(14, 15) << u"06:45–14:15 (7:30 h)"_s
                                    << u"06:45–14:15"_s;
    // An end of 00:00 also counts as crossing midnight, and the duration is 24:00 minus 16:00, so
    // 8:00 h.
    QTest::newRow("to midnight") << LocalTime(16, 0) << LocalTime(0, 0) << u"16:00–00:00 (über Mitternacht, 8:00 h)"_s
                                 << u"16:00–00:00 (über Mitternacht)"_s;
}

void StaffingSentenceTest::timeTexts()
{
    QFETCH(LocalTime, start);
    QFETCH(LocalTime, end);
    QFETCH(QString, window);
    QFETCH(QString, shift);
    QCOMPARE(staffingWindowText(start, end), window);
    QCOMPARE(staffingShiftTimeText(start, end), shift);
    // The range is the common prefix of the window texts: five characters, one en dash and five
    // more make 11. This relies on hours being padded to two digits.
    QCOMPARE(staffingWindowRange(start, end), window.left(11));
}

void StaffingSentenceTest::countText_data()
{
    QTest::addColumn<std::optional<qint64>>("minimum");
    QTest::addColumn<std::optional<qint64>>("maximum");
    QTest::addColumn<QString>("text");
    using N = std::optional<qint64>;
    // A minimum of 0 demands nothing, so just the upper bound is named.
    QTest::newRow("0 to 4") << N(0) << N(4) << u"höchstens 4"_s;
    QTest::newRow("2 to 4") << N(2) << N(4) << u"2 bis 4"_s;
    QTest::newRow("3 to 3") << N(3) << N(3) << u"genau 3"_s;
    // Equality has to win over the rule for a zero minimum, otherwise this would read "höchstens
    // 0".
    QTest::newRow("0 to 0") << N(0) << N(0) << u"genau 0"_s;
    // A missing minimum next to a maximum reads the same as 0.
    QTest::newRow("none to 4") << N() << N(4) << u"höchstens 4"_s;
    QTest::newRow("2, no maximum") << N(2) << N() << u"mind. 2"_s;
    // Without either bound the text keeps the "mind." form and puts a question mark where the
    // number belongs.
    QTest::newRow("none, none") << N() << N() << u"mind. ?"_s;
}

void StaffingSentenceTest::countText()
{
    using N = std::optional<qint64>;
    QFETCH(N, minimum);
    QFETCH(N, maximum);
    QFETCH(QString, text);
    QCOMPARE(staffingCountText(minimum, maximum), text);
}

void StaffingSentenceTest::categoryText()
{
    QCOMPARE(staffingCategoryText(ShiftCategory::Night), u"Alle Nachtdienste"_s);
    QCOMPARE(staffingCategoryText(ShiftCategory::Day), u"Alle Tagdienste"_s);
    // Night and Day have nouns of their own; OnCall falls to a general form with the category in
    // parentheses.
    QCOMPARE(staffingCategoryText(ShiftCategory::OnCall), u"Alle Dienste (Rufbereitschaft)"_s);
}

void StaffingSentenceTest::typePhrase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<qint64>>("count");
    QTest::addColumn<QString>("phrase");
    using N = std::optional<qint64>;
    // The phrase leaves out the number, because the caller puts it in front: "Mindestens 2" plus
    // "Nachtdienste". Names ending in "dienst" take a plural "e".
    QTest::newRow("Nachtdienst, 2") << u"Nachtdienst"_s << N(2) << u"Nachtdienste"_s;
    // The ending is matched regardless of case, but the added "e" stays lower case.
    QTest::newRow("NACHTDIENST, 2") << u"NACHTDIENST"_s << N(2) << u"NACHTDIENSTe"_s;
    QTest::newRow("Dienst, 3") << u"Dienst"_s << N(3) << u"Dienste"_s;
    // A name without that ending cannot be given a plural reliably, so it stays unchanged behind a
    // multiplication sign, giving "2 × Früh" in a sentence.
    QTest::newRow("short name, 2") << u"Früh"_s << N(2) << u"× Früh"_s;
    // A missing count is treated as plural.
    QTest::newRow("no count") << u"Spätdienst"_s << N() << u"Spätdienste"_s;
    // A count of 1 leaves the name as it is, and the next row shows that a short name then loses
    // its "×" too.
    QTest::newRow("Nachtdienst, 1") << u"Nachtdienst"_s << N(1) << u"Nachtdienst"_s;
    QTest::newRow("short name, 1") << u"Früh"_s << N(1) << u"Früh"_s;
}

void StaffingSentenceTest::typePhrase()
{
    using N = std::optional<qint64>;
    QFETCH(QString, name);
    QFETCH(N, count);
    QFETCH(QString, phrase);
    QCOMPARE(staffingTypePhrase(name, count), phrase);
}

void StaffingSentenceTest::sentences_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("targetCode");
    QTest::newRow("at least 2 of a type") << u"{\"shiftTypeId\":4,\"minCount\":2}"_s << u"Mindestens 2 Nachtdienste"_s
                                          << u"ND"_s;
    QTest::newRow("exactly 1 of a type") << u"{\"shiftTypeId\":4,\"minCount\":1,\"maxCount\":1}"_s
                                         << u"Genau 1 Nachtdienst"_s << u"ND"_s;
    // The zero minimum selects "Höchstens", and the number passed on to the phrase is then the
    // maximum, 3, which yields "× Spät".
    QTest::newRow("at most 3 of a short name") << u"{\"shiftTypeId\":6,\"minCount\":0,\"maxCount\":3}"_s
                                               << u"Höchstens 3 × Spät"_s << u"SD"_s;
    // With a qualification the people are what is counted, so the shift type moves behind "im" and
    // stays singular.
    QTest::newRow("qualified in a type") << u"{\"shiftTypeId\":5,\"minCount\":1,\"qualification\":\"DGKP\"}"_s
                                         << u"Mindestens 1 DGKP im Frühdienst"_s << u"FD"_s;
    // Id 99 is not in the station, so a prompt takes the place of the name, without plural or "×",
    // and the code becomes "?".
    QTest::newRow("unknown type") << u"{\"shiftTypeId\":99,\"minCount\":2}"_s << u"Mindestens 2 Dienstart wählen"_s
                                  << u"?"_s;
    // The larger bound decides between singular and plural: the minimum is 1, but up to 3 gives
    // "Personen".
    QTest::newRow("range 1 to 3 is plural") << u"{\"countCategory\":\"NIGHT\",\"minCount\":1,\"maxCount\":3}"_s
                                            << u"1 bis 3 Personen im Nachtdienst"_s << u"Nachtdienst"_s;
    QTest::newRow("one person") << u"{\"countCategory\":\"NIGHT\",\"minCount\":1}"_s
                                << u"Mindestens 1 Person im Nachtdienst"_s << u"Nachtdienst"_s;
    // ON_CALL reads as "Tagdienst" in sentences and target codes, although staffingCategoryText
    // gives it a wording of its own.
    QTest::newRow("day category") << u"{\"countCategory\":\"ON_CALL\",\"minCount\":2,\"qualification\":\"PA\"}"_s
                                  << u"Mindestens 2 PA im Tagdienst"_s << u"Tagdienst"_s;
    // A qualification code with no known text is shown unchanged, so the requirement stays
    // readable.
    QTest::newRow("unknown qualification") << u"{\"countCategory\":\"DAY\",\"minCount\":2,\"qualification\":\"NURSE_X\"}"_s
                                           << u"Mindestens 2 NURSE_X im Tagdienst"_s << u"Tagdienst"_s;
    // Times follow directly without "im"; the next row, with neither type, category nor times,
    // falls back to "im Zeitfenster".
    QTest::newRow("window") << u"{\"windowStart\":\"19:30\",\"windowEnd\":\"07:00\",\"minCount\":3}"_s
                            << u"Mindestens 3 Personen 19:30–07:00"_s << u"19:30–07:00"_s;
    QTest::newRow("window without times") << u"{\"minCount\":1}"_s << u"Mindestens 1 Person im Zeitfenster"_s
                                          << u"Zeitfenster"_s;
}

void StaffingSentenceTest::sentences()
{
    QFETCH(QString, json);
    QFETCH(QString, sentence);
    QFETCH(QString, targetCode);
    const auto draft = draftOf(json);
    QCOMPARE(staffingSentence(*draft, station()), sentence);
    QCOMPARE(staffingTargetCode(*draft, station()), targetCode);
}

// The helper text is a chain of sentences: first what counts, then a qualification or a condition
// if there is one. The bool column says whether the condition sentence is wanted.
void StaffingSentenceTest::helperText_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("condition");
    QTest::addColumn<QString>("text");
    // The codes in parentheses are collected from the station's types of that category.
    QTest::newRow("night with pa") << u"{\"countCategory\":\"NIGHT\",\"minCount\":1,\"qualification\":\"PA\"}"_s << true
                                   << u"Zählt alle Nachtdienste (ND) und Eigene Zeit in der Nacht. Nur PA oder höher zählen."_s;
    // K is missing from the list because its category is Training. DGKP is not followed by "oder
    // höher", unlike PA and PFA.
    QTest::newRow("day with dgkp") << u"{\"countCategory\":\"DAY\",\"minCount\":1,\"qualification\":\"DGKP\"}"_s << true
                                   << u"Zählt alle Tagdienste (FD, SD) und Eigene Zeit am Tag. Nur DGKP zählen."_s;
    QTest::newRow("shift type with condition") << u"{\"shiftTypeId\":5,\"minCount\":2,\"whenShiftTypeId\":4,\"whenCount\":1}"_s
                                               << true
                                               << u"Zählt nur Frühdienst (FD) · 06:45–14:15. Gilt nur an Tagen mit genau 1 × ND."_s;
    // The requirement does carry a condition; the false flag alone suppresses its sentence.
    QTest::newRow("condition left out") << u"{\"shiftTypeId\":4,\"minCount\":2,\"whenShiftTypeId\":5,\"whenCount\":1}"_s
                                        << false << u"Zählt nur Nachtdienst (ND) · 19:00–07:00 (über Mitternacht)."_s;
    // Without times the separator goes as well, leaving no dangling " · ".
    QTest::newRow("type without times") << u"{\"shiftTypeId\":7,\"minCount\":1}"_s << true << u"Zählt nur Kurs (K)."_s;
    QTest::newRow("missing type") << u"{\"shiftTypeId\":99,\"minCount\":1}"_s << true << u"Bitte eine Dienstart wählen."_s;
    QTest::newRow("window over midnight") << u"{\"windowStart\":\"22:00\",\"windowEnd\":\"06:00\",\"minCount\":1}"_s << true
                                          << u"Zu jeder Zeit von 22:00 bis 06:00 (über Mitternacht) – Dienste und Eigene Zeit zählen."_s;
    // One missing time is enough to turn the window sentence into a prompt, while the
    // qualification sentence still follows it.
    QTest::newRow("window without end") << u"{\"windowStart\":\"22:00\",\"minCount\":1,\"qualification\":\"PFA\"}"_s << true
                                        << u"Beginn und Ende des Zeitfensters eingeben. Nur PFA oder höher zählen."_s;
}

void StaffingSentenceTest::helperText()
{
    QFETCH(QString, json);
    QFETCH(bool, condition);
    QFETCH(QString, text);
    QCOMPARE(staffingHelperText(*draftOf(json), station(), condition), text);
    // This checks the expected text, which equals the real output once the comparison above has
    // passed.
    QVERIFY(!text.endsWith(u'\n'));
}

// The first three rows differ in their counts but share one key. The key is built from the kind of
// target, the target and the condition's type id, so requirements that vary just in numbers can be
// grouped under one title.
void StaffingSentenceTest::dependencies_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("key");
    QTest::newRow("at least of a type") << u"{\"shiftTypeId\":5,\"minCount\":2,\"whenShiftTypeId\":4,\"whenCount\":1}"_s
                                        << u"FD richtet sich nach ND"_s << u"1 ND → mind. 2 FD"_s << u"shiftType|5|4"_s;
    // Equal bounds shrink to a bare "2", shorter than the "genau 2" of staffingCountText. A
    // condition count of 0 is a real value and is printed, unlike a missing one.
    QTest::newRow("exactly") << u"{\"shiftTypeId\":5,\"minCount\":2,\"maxCount\":2,\"whenShiftTypeId\":4,\"whenCount\":0}"_s
                             << u"FD richtet sich nach ND"_s << u"0 ND → 2 FD"_s << u"shiftType|5|4"_s;
    // The range uses an en dash here, not "bis".
    QTest::newRow("range") << u"{\"shiftTypeId\":5,\"minCount\":2,\"maxCount\":4,\"whenShiftTypeId\":4,\"whenCount\":2}"_s
                           << u"FD richtet sich nach ND"_s << u"2 ND → 2–4 FD"_s << u"shiftType|5|4"_s;
    // Id 9 is not in the station, so the code delivered with the requirement, "RB", names the
    // condition. The key still uses the id.
    QTest::newRow("category at most") << u"{\"countCategory\":\"NIGHT\",\"minCount\":0,\"maxCount\":3,\"whenShiftTypeId\":9,\"whenCount\":1,\"whenShiftCode\":\"RB\"}"_s
                                      << u"Nachtdienst richtet sich nach RB"_s << u"1 RB → höchstens 3 im Nachtdienst"_s
                                      << u"category|NIGHT|9"_s;
    // With neither a count nor a code, each gets its own question mark, hence "? ?".
    QTest::newRow("unknown condition type") << u"{\"shiftTypeId\":5,\"minCount\":1,\"whenShiftTypeId\":9}"_s
                                            << u"FD richtet sich nach ?"_s << u"? ? → mind. 1 FD"_s << u"shiftType|5|9"_s;
    // Without any condition a single "?" stands for the whole left side. Missing key parts are
    // written as "null", and the window's times do not enter the key.
    QTest::newRow("window has none") << u"{\"windowStart\":\"07:00\",\"windowEnd\":\"19:00\",\"minCount\":1}"_s
                                     << u"07:00–19:00 richtet sich nach ?"_s << u"? → mind. 1 im 07:00–19:00"_s
                                     << u"window|null|null"_s;
}

void StaffingSentenceTest::dependencies()
{
    QFETCH(QString, json);
    QFETCH(QString, title);
    QFETCH(QString, part);
    QFETCH(QString, key);
    const auto draft = draftOf(json);
    QCOMPARE(staffingDependencyTitle(*draft, station()), title);
    QCOMPARE(staffingDependencyPart(*draft, station()), part);
    QCOMPARE(staffingDependencyKey(*draft), key);
}

void StaffingSentenceTest::labels_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("targetName");
    QTest::addColumn<QString>("shiftTime");
    // This row fixes the order of the parts: target name, days in parentheses, condition after
    // "bei", then the count and the qualification.
    QTest::newRow("type with days, condition, qualification")
        << u"{\"shiftTypeId\":4,\"minCount\":2,\"dayType\":\"WEEKDAY\",\"qualification\":\"DGKP\",\"whenShiftTypeId\":5,\"whenCount\":1}"_s
        << u"Nachtdienst (Mo–Fr) bei 1 FD: mind. 2 DGKP"_s << u"Nachtdienst"_s << u"19:00–07:00 (über Mitternacht)"_s;
    QTest::newRow("category at most") << u"{\"countCategory\":\"NIGHT\",\"minCount\":0,\"maxCount\":3}"_s
                                      << u"Alle Nachtdienste: höchstens 3"_s << u"Alle Nachtdienste"_s << QString();
    QTest::newRow("exactly, every day") << u"{\"shiftTypeId\":5,\"minCount\":2,\"maxCount\":2}"_s
                                        << u"Frühdienst: genau 2"_s << u"Frühdienst"_s << u"06:45–14:15"_s;
    // The days appear because the holiday setting restricts them, even though the JSON names no
    // weekdays.
    QTest::newRow("range, holidays only") << u"{\"shiftTypeId\":5,\"minCount\":1,\"maxCount\":3,\"holidays\":\"ONLY\"}"_s
                                          << u"Frühdienst (nur Feiertage): 1 bis 3"_s << u"Frühdienst"_s
                                          << u"06:45–14:15"_s;
    // The label fills in the missing end as 19:30, whereas targetName gives no name for a
    // half-entered window.
    QTest::newRow("window without times") << u"{\"windowStart\":\"07:00\",\"minCount\":2}"_s
                                          << u"07:00–19:30: mind. 2"_s << QString() << QString();
    QTest::newRow("window") << u"{\"windowStart\":\"07:00\",\"windowEnd\":\"07:00\",\"minCount\":2}"_s
                            << u"07:00–07:00: mind. 2"_s << u"07:00–07:00"_s << QString();
    // The label falls back to the neutral "Dienstart" instead of the prompt used in sentences, and
    // there is no target name.
    QTest::newRow("unknown type") << u"{\"shiftTypeId\":99,\"minCount\":1,\"qualification\":\"NURSE_X\"}"_s
                                  << u"Dienstart: mind. 1 NURSE_X"_s << QString() << QString();
    QTest::newRow("type without times") << u"{\"shiftTypeId\":7,\"minCount\":1}"_s << u"Kurs: mind. 1"_s << u"Kurs"_s
                                        << QString();
}

void StaffingSentenceTest::labels()
{
    QFETCH(QString, json);
    QFETCH(QString, label);
    QFETCH(QString, targetName);
    QFETCH(QString, shiftTime);
    const auto draft = draftOf(json);
    QCOMPARE(draft->defaultLabel(station()), label);
    // An absent value and an empty string both pass where the table has QString(), so these rows
    // do not tell the two apart.
    QCOMPARE(draft->targetName(station()).value_or(QString()), targetName);
    QCOMPARE(draft->shiftTimeText(station()).value_or(QString()), shiftTime);
}

VELMORANTHIX_TEST_MAIN(StaffingSentenceTest)

} // namespace staffing_sentence_test
#include "staffing_sentence_test.moc"
