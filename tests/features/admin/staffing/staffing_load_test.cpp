// The staffing month load against a small March 2026 plan (the 1st is a
// Sunday, no public holiday): which requirement decides a day, who is
// counted, the worst day and the two summaries; the holiday notes of a
// day filter and the short date.

#include "features/admin/staffing/staffing_load.h"

#include "core/models/plan_models.h"
#include "features/admin/staffing/staffing_rule.h"

#include "support/test_main.h"

#include <QTest>

#include <functional>

namespace staffing_load_test {

using namespace Qt::StringLiterals;

namespace {

using W = StaffingWeekday;

// These ids are shared by the rules, the duties and the plan's types, so a changed value must
// still avoid the 7, 42 and 99 used directly in the rows.
constexpr qint64 kNight = 1;  // "ND"
constexpr qint64 kDay = 2;    // "HD"
constexpr qint64 kDgkp = 10, kPfa = 11, kPa = 12, kDgkp2 = 13, kNoQualification = 14;

ShiftTypeDto shiftType(qint64 id, const QString &code, ShiftCategory category)
{
    ShiftTypeDto type;
    type.id = id;
    type.code = code;
    type.name = code;
    type.category = category;
    return type;
}

// Handed to StaffingMonthLoad::of beside the plan. The plan calls type 2 "XX" and this list calls
// it "HD"; the expected counts hold only if the code is taken from here.
const QList<ShiftTypeDto> kGivenTypes{shiftType(kNight, u"ND"_s, ShiftCategory::Night),
                                      shiftType(kDay, u"HD"_s, ShiftCategory::Day)};

// A row states only what differs from these defaults: at least one person on the day shift, on
// every day of the month. The counts are text because a draft keeps them as typed, which lets the
// rows use blank and unreadable input.
struct Rule {
    StaffingBound bound = StaffingBound::AtLeast;
    QString count = u"1"_s;
    StaffingDays days{};
    std::optional<Qualification> qualification{};
    bool blocking = false;
    std::optional<qint64> whenShiftTypeId{};
    QString whenCount{};
    StaffingTarget target = StaffingTarget::ShiftType;
    std::optional<qint64> shiftTypeId = kDay;
};

// Turns a row's rule into the draft that the form would hold. The key matters only where several
// drafts must be told apart.
StaffingRuleDraftPtr draftOf(const Rule &rule, qint64 key = 1)
{
    StaffingRuleDraftOptions options;
    options.bound = rule.bound;
    options.blocking = rule.blocking;
    options.whenShiftTypeId = rule.whenShiftTypeId;
    auto draft = std::make_shared<StaffingRuleDraft>(rule.days, key, QString(), 0, rule.qualification, rule.shiftTypeId,
                                                     rule.target, std::nullopt, std::nullopt, options);
    // The typed text is set after construction and stands in for the 0 passed above, so whatever
    // the row contains reaches the reading of the count unchanged.
    draft->countInput = rule.count;
    draft->whenCountInput = rule.whenCount;
    return draft;
}

AssignmentDto assignment(int day, qint64 userId, std::optional<qint64> typeId = kDay,
                         std::optional<QString> code = u"HD"_s)
{
    AssignmentDto entry;
    // Day 2 and person 10 give id 210. Two duties of one person on one day share an id, which the
    // row about counting a person once makes use of.
    entry.id = day * 100 + userId;
    entry.userId = userId;
    entry.date = QDate(2026, 3, day);
    entry.shiftTypeId = typeId;
    entry.code = std::move(code);
    entry.custom = false;
    // Each type other than kNight becomes a day duty, including 42 with the code "nd"; such an
    // entry can match the night type by its code alone. Without a type the category stays unset.
    if (typeId)
        entry.category = *typeId == kNight ? ShiftCategory::Night : ShiftCategory::Day;
    return entry;
}

// The persons on the day shift of each listed day.
QList<AssignmentDto> onDays(const QList<int> &days, const QList<qint64> &persons)
{
    // Every person is put on every listed day, so two days and three persons make six duties.
    QList<AssignmentDto> list;
    for (const int day : days) {
        for (const qint64 person : persons)
            list.append(assignment(day, person));
    }
    return list;
}

MonthPlanDto planOf(const QList<AssignmentDto> &assignments)
{
    // The month is fixed to match the dates that assignment() builds.
    MonthPlanDto::Fields fields;
    fields.id = 5;
    fields.stationId = 3;
    fields.year = 2026;
    fields.month = 3;
    // The plan knows a second day type with the same code, written otherwise.
    fields.shiftTypes = {shiftType(kDay, u"XX"_s, ShiftCategory::Day), shiftType(7, u" hd "_s, ShiftCategory::Day)};
    const auto employee = [](qint64 id, std::optional<Qualification> qualification) {
        PlanEmployeeDto entry;
        entry.userId = id;
        entry.displayName = u"Person "_s + QString::number(id);
        entry.qualification = qualification;
        return entry;
    };
    // Two persons share the highest qualification and one has none, so the rows can tell counting
    // by qualification from counting heads.
    fields.employees = {employee(kDgkp, Qualification::Dgkp), employee(kPfa, Qualification::Pfa),
                        employee(kPa, Qualification::Pa), employee(kDgkp2, Qualification::Dgkp),
                        employee(kNoQualification, std::nullopt)};
    fields.assignments = assignments;
    return MonthPlanDto(std::move(fields));
}

// "3:over 3/2" for each asked day, joined by blanks.
QString describeDays(const StaffingMonthLoad &load, const QList<int> &days)
{
    QStringList parts;
    for (const int day : days) {
        // The load holds one entry per day starting with the 1st, so day 3 is at index 2. Asking
        // for a day outside the month would break the access.
        const StaffingDayCount &entry = load.days.at(day - 1);
        QString text = QString::number(day) + u':' + entry.load.label();
        // A day on which no rule applies has no count and shows its label only. A count without a
        // limit would print as -1 and stand out in the comparison.
        if (entry.count)
            text += u' ' + QString::number(*entry.count) + u'/' + QString::number(entry.limit.value_or(-1));
        parts << text;
    }
    return parts.join(u' ');
}

// One row of monthLoad. Only shownDays are compared day by day; the summaries cover the whole
// month.
struct Scenario {
    QList<Rule> rules;
    QList<AssignmentDto> assignments;
    QList<int> shownDays;
};

} // namespace

} // namespace staffing_load_test

// The macro specialises a Qt template and must stand at global scope, so the namespace is closed
// before it and opened again after. It has to come before the first addColumn or QFETCH of these
// types.
Q_DECLARE_METATYPE(staffing_load_test::Scenario)
Q_DECLARE_METATYPE(QList<staffing_load_test::Rule>)
Q_DECLARE_METATYPE(StaffingDays)

namespace staffing_load_test {

class StaffingLoadTest final : public QObject {
    Q_OBJECT

private slots:
    void monthLoad_data();
    void monthLoad();
    void previewNeedsCountedType_data();
    void previewNeedsCountedType();
    void loadKeepsMonthAndIgnoresOtherMonths();

    void holidayNotes_data();
    void holidayNotes();
    void shortDate();
};

void StaffingLoadTest::monthLoad_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("shortSummary");

    // Used by the first row. March 2026 has 22 days from Monday to Friday, all short of 2. The 3rd
    // lacks two and the 2nd only one, so the 3rd is named and 21 remain. Saturday the 7th falls to
    // the second rule and is full at 1 of 1.
    const StaffingDays monToFri{{W::Mon, W::Tue, W::Wed, W::Thu, W::Fri}, StaffingMonthDays::All,
                                StaffingHolidays::AsSunday};
    const StaffingDays saturdays{{W::Sat}, StaffingMonthDays::All, StaffingHolidays::AsSunday};

    // Weekdays short (0 of 2) but the 2nd (1 of 2); the 7th (Saturday) full.
    QTest::newRow("first requirement decides, the second on weekends")
        << Scenario{{{.count = u"2"_s, .days = monToFri}, {.bound = StaffingBound::AtMost}},
                    {assignment(2, kDgkp), assignment(7, kDgkp)},
                    {2, 3, 7, 8}}
        << u"2:zu wenige 1/2 3:zu wenige 0/2 7:voll 1/1 8:frei 0/1"_s
        << u"Am 3.3. sind nur 0 eingetragen – nötig sind 2. Zu wenige noch an 21 Tagen."_s
        << u"März: 1 Tag voll"_s;
    // A minimum for Pfa accepts Dgkp too, so the 2nd reaches 2 of 2 and its third person is left
    // out. The other 30 days have 0; the 1st is the earliest of them and is named, which leaves
    // 29.
    QTest::newRow("at least 2 pfa counts dgkp and pfa, not pa")
        << Scenario{{{.count = u"2"_s, .qualification = Qualification::Pfa}},
                    onDays({2}, {kDgkp, kPfa, kPa}) + onDays({3}, {kPa, kNoQualification}),
                    {2, 3}}
        << u"2:erfüllt 2/2 3:zu wenige 0/2"_s
        << u"Am 1.3. sind nur 0 eingetragen – nötig sind 2. Zu wenige noch an 29 Tagen."_s
        << u"März: 30 Tage zu wenige"_s;
    // A maximum ignores the qualification: none of the three on the 2nd is Dgkp, yet they make 3
    // of 2.
    QTest::newRow("at most 2 dgkp counts everybody")
        << Scenario{{{.bound = StaffingBound::AtMost, .count = u"2"_s, .qualification = Qualification::Dgkp}},
                    onDays({2}, {kPfa, kPa, kNoQualification}) + onDays({3}, {kDgkp, kPa}),
                    {2, 3, 4}}
        << u"2:zu viele 3/2 3:voll 2/2 4:frei 0/2"_s << u"Am 2.3. sind 3 eingetragen – erlaubt sind 2."_s
        << u"März: 1 Tag voll, 1 Tag zu viele"_s;
    // Two duties under types 2 and 7 belong to one person, so the count is 1. The blocking flag
    // changes the sentence: employees can enter nothing more, where other rows say that the plan
    // marks further entries.
    QTest::newRow("the same person twice counts once")
        << Scenario{{{.bound = StaffingBound::AtMost, .blocking = true}},
                    {assignment(2, kDgkp), assignment(2, kDgkp, 7, u"HD"_s)},
                    {2}}
        << u"2:voll 1/1"_s << u"An 1 Tag ist die Grenze erreicht – Mitarbeiter können dort nichts mehr eintragen."_s
        << u"März: 1 Tag voll"_s;
    // Codes are compared without outer blanks and without regard to case, so " hd " and "Hd" both
    // match "HD" though their types are 7 and 99. An entry with neither type nor code is not
    // counted, which leaves the 3rd at 0.
    QTest::newRow("another type with the same code counts")
        << Scenario{{{.bound = StaffingBound::AtMost, .count = u"2"_s}},
                    {assignment(2, kDgkp, 7, u" hd "_s), assignment(2, kPfa, 99, u"Hd"_s),
                     assignment(2, kPa, kNight, u"ND"_s), assignment(3, kPa, std::nullopt, std::nullopt)},
                    {2, 3}}
        << u"2:voll 2/2 3:frei 0/2"_s << u"An 1 Tag ist die Grenze erreicht – weitere Einträge markiert der Plan."_s
        << u"März: 1 Tag voll"_s;
    // The 2nd does have a night duty, but an empty condition count is not taken as "any number":
    // the rule applies on no day, and both summaries say so.
    QTest::newRow("an empty condition count applies nowhere")
        << Scenario{{{.whenShiftTypeId = kNight, .whenCount = u""_s}},
                    {assignment(2, kDgkp), assignment(2, kPfa, kNight, u"ND"_s)},
                    {2}}
        << u"2:gilt nicht"_s << u"Die Regel gilt im März an keinem Tag."_s << u"März: an keinem Tag"_s;
    // Only the 2nd has exactly one night duty (one by id, one by a code in
    // another case on the 3rd makes two), so the second rule decides elsewhere.
    QTest::newRow("a condition picks the day's requirement")
        << Scenario{{{.bound = StaffingBound::Exactly, .count = u"2"_s, .whenShiftTypeId = kNight, .whenCount = u" 1 "_s},
                     {.bound = StaffingBound::AtMost, .count = u"3"_s}},
                    {assignment(2, kDgkp2, kNight, u"ND"_s), assignment(2, kDgkp), assignment(2, kPfa),
                     assignment(3, kDgkp2, kNight, u"ND"_s), assignment(3, kPa, 42, u"nd"_s), assignment(3, kDgkp)},
                    {2, 3}}
        << u"2:voll 2/2 3:frei 1/3"_s << u"An 1 Tag ist die Grenze erreicht – weitere Einträge markiert der Plan."_s
        << u"März: 1 Tag voll"_s;
    // The 5th is one over and the 9th two over, so the later day is named because its excess is
    // larger. The 5th is the one day left.
    QTest::newRow("the larger excess is the worst day")
        << Scenario{{{.bound = StaffingBound::AtMost, .count = u"2"_s}},
                    onDays({5}, {kDgkp, kPfa, kPa}) + onDays({9}, {kDgkp, kPfa, kPa, kDgkp2}),
                    {5, 9}}
        << u"5:zu viele 3/2 9:zu viele 4/2"_s
        << u"Am 9.3. sind 4 eingetragen – erlaubt sind 2. Zu viele noch an 1 Tag."_s << u"März: 2 Tage zu viele"_s;

    // Fills 29 days with two persons each, so that only the 3rd and the 8th fall short, each by
    // one. With the shortfall equal, the earlier date decides.
    QList<int> allButTwo;
    for (int day = 1; day <= 31; ++day) {
        if (day != 3 && day != 8)
            allButTwo << day;
    }
    QTest::newRow("equal shortfalls: the earlier day")
        << Scenario{{{.count = u"2"_s}}, onDays(allButTwo, {kDgkp, kPfa}) + onDays({3, 8}, {kPa}), {3, 8}}
        << u"3:zu wenige 1/2 8:zu wenige 1/2"_s
        << u"Am 3.3. ist nur 1 eingetragen – nötig sind 2. Zu wenige noch an 1 Tag."_s << u"März: 2 Tage zu wenige"_s;
    // The four Saturdays are all the days the rule covers. Days it does not cover are not held
    // against the summary, which still says that all days are met.
    QTest::newRow("minimums met, some days off")
        << Scenario{{{.days = saturdays}}, onDays({7, 14, 21, 28}, {kPa}), {6, 7}}
        << u"6:gilt nicht 7:erfüllt 1/1"_s << u"An allen Tagen sind genug eingetragen."_s
        << u"März: alle Tage erfüllt"_s;
    // Text that gives no number turns into a limit of 0, and the day is then judged as a minimum:
    // three persons read as met, 3/0, and not as too many.
    QTest::newRow("an unreadable maximum is a minimum of 0")
        << Scenario{{{.bound = StaffingBound::AtMost, .count = u"zwei"_s}}, onDays({2}, {kDgkp, kPfa, kPa}), {1, 2}}
        << u"1:erfüllt 0/0 2:erfüllt 3/0"_s << u"An allen Tagen ist noch Platz."_s << u"März: an allen Tagen Platz"_s;
    // A category rule names no shift type. The Day category on the entry itself decides, so the
    // night duty on the 3rd is not counted.
    QTest::newRow("a category counts every day duty")
        << Scenario{{{.bound = StaffingBound::AtMost, .count = u"1"_s, .target = StaffingTarget::Category,
                      .shiftTypeId = std::nullopt}},
                    [] {
                        // assignment() leaves the category unset when there is no type, so it is
                        // filled in by hand to get a duty that only its category describes.
                        auto own = assignment(2, kPa, std::nullopt, std::nullopt);
                        own.category = ShiftCategory::Day;
                        return QList<AssignmentDto>{assignment(2, kDgkp), own, assignment(3, kPfa, kNight, u"ND"_s)};
                    }(),
                    {2, 3}}
        << u"2:zu viele 2/1 3:frei 0/1"_s << u"Am 2.3. sind 2 eingetragen – erlaubt ist 1."_s
        << u"März: 1 Tag zu viele"_s;
}

void StaffingLoadTest::monthLoad()
{
    QFETCH(Scenario, scenario);
    QFETCH(QString, days);
    QFETCH(QString, sentence);
    QFETCH(QString, shortSummary);

    QList<StaffingRuleDraftPtr> drafts;
    // The order of the drafts is part of the test, as the first rule that applies decides a day.
    // The keys run from 1, so no two drafts share one.
    for (const Rule &rule : scenario.rules)
        drafts << draftOf(rule, drafts.size() + 1);
    const auto load = StaffingMonthLoad::of(planOf(scenario.assignments), drafts, kGivenTypes);
    // Checked before the result is used, because reading an empty optional is undefined.
    QVERIFY(load.has_value());
    // A full month is also what describeDays needs for its index.
    QCOMPARE(load->days.size(), 31);
    QCOMPARE(describeDays(*load, scenario.shownDays), days);
    QCOMPARE(load->sentence(), sentence);
    QCOMPARE(load->shortSummary(), shortSummary);
}

void StaffingLoadTest::previewNeedsCountedType_data()
{
    QTest::addColumn<QList<Rule>>("rules");
    QTest::newRow("no requirement") << QList<Rule>{};
    // The first rule is the countable default, so the missing result comes from the window alone:
    // one such rule rules out the whole load.
    QTest::newRow("a window among them")
        << QList<Rule>{{}, {.target = StaffingTarget::Window, .shiftTypeId = std::nullopt}};
    QTest::newRow("a shift type not chosen") << QList<Rule>{{.shiftTypeId = std::nullopt}};
}

void StaffingLoadTest::previewNeedsCountedType()
{
    QFETCH(QList<Rule>, rules);
    QList<StaffingRuleDraftPtr> drafts;
    for (const Rule &rule : rules)
        drafts << draftOf(rule);
    // The plan has no duties, but that is no reason for an empty result; the rules alone decide
    // here.
    QVERIFY(!StaffingMonthLoad::of(planOf({}), drafts, kGivenTypes).has_value());
}

void StaffingLoadTest::loadKeepsMonthAndIgnoresOtherMonths()
{
    // Moved to 1 April, the duty keeps the day number 1. A count that looked at the day of the
    // month only would put it on 1 March and make that day full.
    auto stray = assignment(1, kDgkp);
    stray.date = QDate(2026, 4, 1);  // the 1st of the next month
    const auto load = StaffingMonthLoad::of(planOf({stray}), {draftOf({.bound = StaffingBound::AtMost})}, kGivenTypes);
    QVERIFY(load.has_value());
    QCOMPARE(load->month, YearMonth(2026, 3));
    QCOMPARE(load->days.first().date, QDate(2026, 3, 1));
    QCOMPARE(load->days.last().date, QDate(2026, 3, 31));
    // All 31 days are free at 0 of 1, so the stray duty was counted nowhere.
    QCOMPARE(load->countOf(StaffingDayLoad::Free), 31);
    // A worst day exists only when some day has too few or too many.
    QVERIFY(!load->worst().has_value());
    QVERIFY(!load->minimumOnly);
    QVERIFY(!load->blocking);  // a maximum that is not marked blocking
}

void StaffingLoadTest::holidayNotes_data()
{
    QTest::addColumn<StaffingDays>("days");
    QTest::addColumn<QString>("notes");

    // January 2025: New Year on a Wednesday, Epiphany on a Monday.
    const StaffingWeekdaySet monToSat{W::Mon, W::Tue, W::Wed, W::Thu, W::Fri, W::Sat};
    QTest::newRow("as Sunday, Sunday not chosen")
        << StaffingDays(monToSat, StaffingMonthDays::All, StaffingHolidays::AsSunday)
        << u"Neujahr 1.1. ausgenommen (wie Sonntag) · Heilige Drei Könige 6.1. ausgenommen (wie Sonntag)"_s;
    // A holiday left out by Exclude lacks the addition about Sunday, as it is not treated as one
    // but dropped.
    QTest::newRow("excluded") << StaffingDays(monToSat, StaffingMonthDays::All, StaffingHolidays::Exclude)
                              << u"Neujahr 1.1. ausgenommen · Heilige Drei Könige 6.1. ausgenommen"_s;
    // Here the holidays are added and not taken away: both fall on weekdays outside the filter and
    // count as Sundays. The text then starts with the date instead of the name.
    QTest::newRow("weekend as Sunday adds a Monday")
        << StaffingDays::weekendAndHoliday() << u"1.1. Neujahr (wie Sonntag) · 6.1. Heilige Drei Könige (wie Sonntag)"_s;
    // The 6th is even and left out by the month days already, so the holiday changes nothing
    // there. A note is given only where the holiday makes the difference.
    QTest::newRow("odd month days skip the 6th")
        << StaffingDays(monToSat, StaffingMonthDays::Odd, StaffingHolidays::AsSunday)
        << u"Neujahr 1.1. ausgenommen (wie Sonntag)"_s;
    // New Year and Epiphany are included both by their own weekday and as a Sunday.
    QTest::newRow("every day as Sunday: nothing differs") << StaffingDays::everyDay() << QString();
    QTest::newRow("only holidays") << StaffingDays(monToSat, StaffingMonthDays::All, StaffingHolidays::Only)
                                   << QString();
    // Ignored holidays are plain weekdays, and both weekdays are chosen.
    QTest::newRow("holidays ignored") << StaffingDays(monToSat, StaffingMonthDays::All, StaffingHolidays::Ignore)
                                      << QString();
}

void StaffingLoadTest::holidayNotes()
{
    QFETCH(StaffingDays, days);
    QFETCH(QString, notes);
    QStringList texts;
    for (const StaffingHolidayNote &note : StaffingDayPreview::of(days, YearMonth(2025, 1)).notes)
        texts << note.text();
    // The same separator as in the notes line, so the expected texts read as they do on screen.
    QCOMPARE(texts.join(u" · "_s), notes);
}

void StaffingLoadTest::shortDate()
{
    // Neither day nor month is padded with a zero, and the year is left off.
    QCOMPARE(staffingShortDate(QDate(2026, 1, 6)), u"6.1."_s);
    QCOMPARE(staffingShortDate(QDate(2026, 12, 24)), u"24.12."_s);
}

VELMORANTHIX_TEST_MAIN(StaffingLoadTest)

} // namespace staffing_load_test

#include "staffing_load_test.moc"
