// The data behind the administration overview: the pure functions as tables
// of cases, and the three months against the loopback server with a fixed
// clock.

#include "features/admin/overview/overview_data.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/login_code_models.h"
#include "features/admin/login_codes/login_code_actions.h"
#include "features/admin/overview/overview_cards.h"
#include "features/plan/plan_controller.h"

#include "support/samples/admin_samples.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"

#include <QFloat16>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace overview_data_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

using Months = AsyncValue<QList<OverviewPlanMonth>>;

namespace {

// Tests the overview's calculations at two levels: functions fed with plans built in memory, and
// providers that load from a loopback server. The table tests edit a base plan's fields, build a
// MonthPlanDto from them and compare the result; duty lines are first flattened to text by
// describe(). Each test gets its own server and its own scope, whose clock stands at 09:00 on
// kOverviewToday. The server tests register their replies before waitForMonths() subscribes and
// waits, and the subscription then stays in m_listening until the test ends.
const YearMonth kMarch(2026, 3);
const YearMonth kApril(2026, 4);

// "F [Max M., Lena A.] 2/3 short"
QString describe(const DutyLine &line)
{
    // The label and the shift type's code are printed side by side because they can differ: a
    // status coded " f " that matches type F reads "f#F [Eva B., Max M.] 1/3 max 4 short".
    QString text = line.label;
    if (line.shiftType)
        text += u"#"_s + line.shiftType->code;
    text += u" ["_s + line.names.join(u", "_s) + u"] "_s + QString::number(line.actual);
    // Without a staffing status there is no required number, so "1 ok" and "1/1 ok" tell an
    // unchecked line from a satisfied one.
    if (line.required)
        text += u'/' + QString::number(*line.required);
    if (line.maximum)
        text += u" max "_s + QString::number(*line.maximum);
    // The order decides: "over" is what remains when a line is neither ok nor short.
    text += line.ok ? u" ok"_s : line.isShort() ? u" short"_s : u" over"_s;
    return text;
}

// Keeps the order of the lines, so comparing the string lists also checks how they were sorted.
QStringList describe(const QList<DutyLine> &lines)
{
    QStringList out;
    for (const DutyLine &line : lines)
        out << describe(line);
    return out;
}

using FieldsEdit = std::function<void(MonthPlanDto::Fields &)>;

// Local time on the fixed day; the scope's clock and the greeting rows both use it.
QDateTime at(int hour, int minute)
{
    return QDateTime(kOverviewToday, QTime(hour, minute));
}

} // namespace

class OverviewDataTest final : public QObject {
    Q_OBJECT

private slots:
    void shortNames_data();
    void shortNames();
    void todayOnDutyLines_data();
    void todayOnDutyLines();
    void staffingOfADay_data();
    void staffingOfADay();
    void fourteenDaysIntoAMonthWithoutPlan();
    void sentences_data();
    void sentences();
    void deadline_data();
    void deadline();
    void writingProgress();
    void greetings_data();
    void greetings();
    void inviteTexts_data();
    void inviteTexts();

    // Qt Test calls init() and cleanup() by their names around each test function, once per data
    // row, so the tables run with a fresh server too.
    void init();
    void cleanup();
    void plansOnlyForNextMonth();
    void aFailingPlanKeepsItsSummary();
    void aSavedCellComputesTheMonthsAgain();
    void loginCodeQueriesAreKeys();

private:
    // Dereferences m_env, so it may be called only between init() and cleanup().
    ProviderScope &scope() { return m_env->scope(); }
    void serveMonth(YearMonth month, const MonthPlanDto::Fields &plan);
    Months waitForMonths();

    // Members are destroyed in reverse order: the subscription, then the scope, then the server.
    // cleanup() keeps the same order, so a new member that depends on one of these belongs below
    // it.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    ProviderSubscription m_listening;
};

// --- Pure functions ----------------------------------------------------------

void OverviewDataTest::shortNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one word") << u"Anna"_s << u"Anna"_s;
    QTest::newRow("first and last") << u"Anna Huber"_s << u"Anna H."_s;
    // Blanks and tabs only separate words; the first word and the initial of the last one count,
    // so "Maria", "Anna", "Huber" gives "Maria H.".
    QTest::newRow("blanks around three words") << u"  Maria \t Anna  Huber "_s << u"Maria H."_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks only") << u"   "_s << QString();
}

void OverviewDataTest::shortNames()
{
    QFETCH(QString, name);
    QTEST(overviewShortName(name), "expected");
}

void OverviewDataTest::todayOnDutyLines_data()
{
    // Qt Test matches each streamed value with its column's type. The rows therefore wrap their
    // lambdas in FieldsEdit and spell out empty QStringLists; a bare lambda would have a type of
    // its own.
    QTest::addColumn<FieldsEdit>("edit");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("sick");
    const QDate d = kOverviewToday;

    // 201 and 203 are sick. The F line loses Eva's name but still shows 2/2, since its count comes
    // from the status and not from the names. The S line disappears, because its only person is
    // sick.
    QTest::newRow("a sick duty gives no name; the sick list names its label")
        << FieldsEdit([d](MonthPlanDto::Fields &f) {
               f.assignments = {overviewDuty(201, d, u"F"_s, f), overviewDuty(202, d, u"F"_s, f),
                                overviewDuty(203, d, u"S"_s, f)};
               f.sickDays = {SickDayMarkDto{201, d, 9}, SickDayMarkDto{203, d, 10}};
               addStaffing(f, d, {overviewStatus(u"F"_s, 2, 2, true)});
           })
        << QStringList{u"F#F [Max M.] 2/2 ok"_s} << QStringList{u"Eva B. (F)"_s, u"Lena A. (S)"_s};
    // 204 has no duty that day, so no label follows the name. The N line has no status and
    // therefore no required number.
    QTest::newRow("a sick person without an entry is listed bare")
        << FieldsEdit([d](MonthPlanDto::Fields &f) {
               f.assignments = {overviewDuty(202, d, u"N"_s, f)};
               f.sickDays = {SickDayMarkDto{204, d, 11}};
           })
        << QStringList{u"N#N [Max M.] 1 ok"_s} << QStringList{u"Paul G."_s};
    QTest::newRow("codes differing in case and blanks form one line, decided by the first not ok")
        << FieldsEdit([d](MonthPlanDto::Fields &f) {
               f.assignments = {overviewDuty(201, d, u"F"_s, f), overviewDuty(202, d, u"F"_s, f)};
               // The helper takes code, required, actual, ok and an optional maximum. The second
               // status is the one not ok, so it supplies label and numbers: 1 of 3 with maximum
               // 4, although two people are named.
               addStaffing(f, d, {overviewStatus(u"F"_s, 2, 2, true), overviewStatus(u" f "_s, 3, 1, false, 4)});
           })
        << QStringList{u"f#F [Eva B., Max M.] 1/3 max 4 short"_s} << QStringList{};
    // With no status to read from, the count is the number of names, here two, and nothing can be
    // missing.
    QTest::newRow("a duty without staffing status counts its people, ok")
        << FieldsEdit([d](MonthPlanDto::Fields &f) {
               f.assignments = {overviewDuty(203, d, u"S"_s, f), overviewDuty(204, d, u"S"_s, f)};
           })
        << QStringList{u"S#S [Lena A., Paul G.] 2 ok"_s} << QStringList{};
    // The entries are given as window, N, F and come out as F, N, window. The status without a
    // code gets a line of its own under its label; it is not merged with Sara's hours.
    QTest::newRow("untyped lines after typed ones, time windows last")
        << FieldsEdit([d](MonthPlanDto::Fields &f) {
               f.assignments = {overviewOwnTime(205, d, LocalTime(7, 0), LocalTime(12, 0)),
                                overviewDuty(204, d, u"N"_s, f), overviewDuty(201, d, u"F"_s, f)};
               addStaffing(f, d, {overviewStatus(std::nullopt, 1, 0, false), overviewStatus(u"N"_s, 1, 1, true)});
           })
        << QStringList{u"F#F [Eva B.] 1 ok"_s, u"N#N [Paul G.] 1/1 ok"_s, u"07:00–12:00 [Sara W.] 1 ok"_s,
                       u"Mittag [] 0/1 short"_s}
        << QStringList{};
    // U and X entries give no line, and the duty of 203 falls on the next day. The unknown user
    // 999 still counts and is shown as "?".
    QTest::newRow("free days, absences, other days and unknown people")
        << FieldsEdit([d](MonthPlanDto::Fields &f) {
               f.assignments = {overviewDuty(201, d, u"U"_s, f), overviewDuty(202, d, u"X"_s, f),
                                overviewDuty(203, d.addDays(1), u"F"_s, f), overviewDuty(999, d, u"F"_s, f)};
           })
        << QStringList{u"F#F [?] 1 ok"_s} << QStringList{};
    // Nobody is assigned, yet the status alone makes a line. It is not ok, and 3 people exceed the
    // maximum of 2, hence "over".
    QTest::newRow("a status over its maximum is not short")
        << FieldsEdit([d](MonthPlanDto::Fields &f) { addStaffing(f, d, {overviewStatus(u"N"_s, 2, 3, false, 2)}); })
        << QStringList{u"N#N [] 3/2 max 2 over"_s} << QStringList{};
}

void OverviewDataTest::todayOnDutyLines()
{
    QFETCH(FieldsEdit, edit);
    MonthPlanDto::Fields fields = overviewPlanFields(kMarch);
    // The edit has to run before the MonthPlanDto is built from the fields, as it changes only
    // this row's own copy.
    edit(fields);
    const TodayOnDuty duty = todayOnDuty(MonthPlanDto(fields), kOverviewToday);
    QTEST(describe(duty.lines), "lines");
    QTEST(duty.sick, "sick");
}

void OverviewDataTest::staffingOfADay_data()
{
    QTest::addColumn<QList<StaffingStatusDto>>("statuses");
    QTest::addColumn<DayStaffingState>("state");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("details");

    // Four people cover the two required, but only one is qualified. The shortfall is 2 − 1 = 1;
    // counting all four would hide it.
    StaffingStatusDto qualified = overviewStatus(u"F"_s, 2, 4, false);
    qualified.qualification = Qualification::Dgkp;
    qualified.qualifiedActual = 1;
    // The surplus is measured from the maximum, 5 − 3 = 2, and not from the required number, which
    // would give 3.
    QTest::newRow("over its maximum counts as over, never short")
        << QList<StaffingStatusDto>{overviewStatus(u"N"_s, 2, 5, false, 3)} << DayStaffingState::Over << u"+2 N"_s
        << QStringList{u"+2 N"_s};
    QTest::newRow("the qualified count is compared") << QList<StaffingStatusDto>{qualified} << DayStaffingState::Short
                                                     << u"−1 F"_s << QStringList{u"−1 F"_s};
    // Not ok although 3 of 2 are there and no maximum is set. The plain difference would be −1, so
    // the shortfall is raised to 1. The blanks around the code are dropped.
    QTest::newRow("a shortfall is at least one")
        << QList<StaffingStatusDto>{overviewStatus(u" S "_s, 2, 3, false)} << DayStaffingState::Short << u"−1 S"_s
        << QStringList{u"−1 S"_s};
    // N comes first in the input with 3 − 1 = 2 too many, but F and S each lack 2. One shortfall
    // is enough to make the day short; the label is the first detail after short ones have moved
    // to the front.
    QTest::newRow("any short day is short, details short first")
        << QList<StaffingStatusDto>{overviewStatus(u"N"_s, 1, 3, false, 1), overviewStatus(u"F"_s, 3, 1, false),
                                    overviewStatus(u"S"_s, 3, 1, false)}
        << DayStaffingState::Short << u"−2 F"_s << QStringList{u"−2 F"_s, u"−2 S"_s, u"+2 N"_s};
    // The number stands alone, without a trailing blank where the code would be.
    QTest::newRow("a time window has no code")
        << QList<StaffingStatusDto>{overviewStatus(std::nullopt, 2, 0, false)} << DayStaffingState::Short << u"−2"_s
        << QStringList{u"−2"_s};
    QTest::newRow("ok statuses only") << QList<StaffingStatusDto>{overviewStatus(u"F"_s, 2, 2, true, 3)}
                                      << DayStaffingState::Ok << u"✓"_s << QStringList{};
    QTest::newRow("a day without summary") << QList<StaffingStatusDto>{} << DayStaffingState::Ok << u"✓"_s
                                           << QStringList{};
}

void OverviewDataTest::staffingOfADay()
{
    QFETCH(QList<StaffingStatusDto>, statuses);
    MonthPlanDto::Fields fields = overviewPlanFields(kMarch);
    // For the empty row the plan gets no staffing entry at all for the day. The expected state is
    // still Ok and not NoPlan, because the month has a plan.
    if (!statuses.isEmpty())
        addStaffing(fields, kOverviewToday, statuses);
    // The plans are passed with their months. Only the first day is checked in detail, since the
    // statuses were added to that one.
    const QList<DayStaffing> days =
        staffingDays(kOverviewToday, {{kMarch, std::make_shared<const MonthPlanDto>(fields)}});
    QCOMPARE(days.size(), 14);
    QCOMPARE(days.first().date, kOverviewToday);
    QTEST(days.first().state, "state");
    QTEST(days.first().label, "label");
    QTEST(days.first().details, "details");
    // The minus sign, never the hyphen.
    QVERIFY(!days.first().label.contains(u'-'));
}

void OverviewDataTest::fourteenDaysIntoAMonthWithoutPlan()
{
    // Day 0 is 25 March, so index 6 is 31 March, the last day with a plan, and index 7 is 1 April.
    // Indexes 7 to 13 are the seven days the sentence counts.
    const QDate today(2026, 3, 25);
    const auto march = std::make_shared<const MonthPlanDto>(overviewPlanFields(kMarch));
    const QList<DayStaffing> days = staffingDays(today, {{kMarch, march}});
    QCOMPARE(days.at(6).date, QDate(2026, 3, 31));
    QCOMPARE(days.at(6).state, DayStaffingState::Ok);
    QCOMPARE(days.at(7).state, DayStaffingState::NoPlan);
    QCOMPARE(days.at(7).label, u"–"_s);
    QCOMPARE(days.last().date, QDate(2026, 4, 7));
    QCOMPARE(staffingSentence(days), u"Jeder geplante Tag ist ausreichend besetzt – für 7 Tage gibt es noch keinen Plan."_s);
}

void OverviewDataTest::sentences_data()
{
    QTest::addColumn<QList<DayStaffing>>("days");
    QTest::addColumn<QString>("sentence");
    // Monday 9 March 2026 onwards, each day in the state its letter names.
    const auto days = [](const QString &states) {
        QList<DayStaffing> out;
        // Only date and state are filled in, so the expected sentences must follow from these two;
        // labels and details stay at their defaults.
        for (int i = 0; i < states.size(); ++i) {
            DayStaffing day;
            day.date = QDate(2026, 3, 9).addDays(i);
            const QChar c = states.at(i);
            // Any letter other than s, o and n becomes Ok; the rows write k for it.
            day.state = c == u's' ? DayStaffingState::Short
                        : c == u'o' ? DayStaffingState::Over
                        : c == u'n' ? DayStaffingState::NoPlan
                                    : DayStaffingState::Ok;
            out << day;
        }
        return out;
    };
    QTest::newRow("all fine") << days(u"kkkkkkkkkkkkkk"_s) << u"Alle 14 Tage sind ausreichend besetzt."_s;
    QTest::newRow("no plan at all") << days(u"nnnnnnnnnnnnnn"_s) << u"Für diese Tage gibt es noch keinen Plan."_s;
    // A single day takes the singular "1 Tag", and the praise is limited to planned days as soon
    // as one has no plan.
    QTest::newRow("one day without plan")
        << days(u"kkkkkkkkkkkkkn"_s) << u"Jeder geplante Tag ist ausreichend besetzt – für 1 Tag gibt es noch keinen Plan."_s;
    // The short days are 9, 10, 11 and 13 March. The count says four, but only the first three
    // dates are written out before the ellipsis.
    QTest::newRow("four short days list three")
        << days(u"ssskskkkkkkkkk"_s) << u"An 4 Tagen fehlt Personal (Mo 09.03., Di 10.03., Mi 11.03. …)."_s;
    // Index 1 is short (10 March), index 3 over (12 March), and the last two have no plan. The
    // clauses keep this order of kinds, and only the first starts with a capital.
    QTest::newRow("three clauses")
        << days(u"kskokkkkkkkknn"_s)
        << u"An 1 Tag fehlt Personal (Di 10.03.); an 1 Tag sind zu viele eingeteilt (Do 12.03.); für 2 Tage gibt es noch keinen Plan."_s;
    // Without a shortfall the clause about too many people opens the sentence, so it takes the
    // capital "An".
    QTest::newRow("over days only")
        << days(u"ookkkkkkkkkkkk"_s) << u"An 2 Tagen sind zu viele eingeteilt (Mo 09.03., Di 10.03.)."_s;
}

void OverviewDataTest::sentences()
{
    QFETCH(QList<DayStaffing>, days);
    QTEST(staffingSentence(days), "sentence");
}

void OverviewDataTest::deadline_data()
{
    QTest::addColumn<PlanStatus>("status");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("overdue");
    const QDate deadline(2026, 3, 10);
    // The deadline day itself is still in time; a plan is overdue from the following day.
    QTest::newRow("writing, on the day") << PlanStatus::Writing << deadline << false;
    QTest::newRow("writing, the next day") << PlanStatus::Writing << deadline.addDays(1) << true;
    QTest::newRow("in review, the next day") << PlanStatus::InReview << deadline.addDays(1) << true;
    // Once released or closed, a plan is not overdue, even five days past its deadline.
    QTest::newRow("released") << PlanStatus::Released << deadline.addDays(5) << false;
    QTest::newRow("closed") << PlanStatus::Closed << deadline.addDays(5) << false;
}

void OverviewDataTest::deadline()
{
    QFETCH(PlanStatus, status);
    QFETCH(QDate, today);
    MonthPlanDto::Fields fields = overviewPlanFields(kMarch, status);
    fields.deadline = QDate(2026, 3, 10);
    QTEST(deadlineOverdue(MonthPlanDto(fields), today), "overdue");
    // A plan without a deadline must not be overdue, whatever the row's status and date.
    fields.deadline.reset();
    QVERIFY(!deadlineOverdue(MonthPlanDto(fields), today));
}

void OverviewDataTest::writingProgress()
{
    // Without groups: sorted by position, the current writer's place among them.
    MonthPlanDto::Fields single = overviewPlanFields(kMarch);
    // The turns are given as 3, 1, 2 to make sorting necessary. Max is second after sorting, so
    // his position is 2, and Eva's finished turn makes done 1 of 3.
    single.writingOrder = {overviewTurn(203, "Lena Auer", 3, false), overviewTurn(201, "Eva Berger", 1, true),
                           overviewTurn(202, "Max Moser", 2, false)};
    single.currentWriterUserIds = QList<qint64>{202};
    QList<WritingProgress> progress = writingProgressOf(MonthPlanDto(single));
    QCOMPARE(progress.size(), 1);
    // Ungrouped plans give exactly one entry, with no group name.
    QVERIFY(!progress.first().groupName);
    QCOMPARE(progress.first().current->userId, 202);
    QCOMPARE(progress.first().position, 2);
    QCOMPARE(progress.first().done, 1);
    QCOMPARE(progress.first().total, 3);
    // Released: no current writer, position 0.
    single.status = PlanStatus::Released;
    // User 202 is still listed as current writer here, so the 0 comes from the status and not from
    // a missing id.
    QCOMPARE(writingProgressOf(MonthPlanDto(single)).first().position, 0);

    // Grouped: one entry per group; a finished group has no current turn.
    MonthPlanDto::Fields grouped = overviewPlanFields(kMarch);
    // Paul has position 4 in the whole order but is second in his group, so the expected position
    // is 2 of 2.
    grouped.writingOrder = {overviewTurn(201, "Eva Berger", 1, true, 1), overviewTurn(202, "Max Moser", 2, true, 1),
                            overviewTurn(203, "Lena Auer", 3, true, 2), overviewTurn(204, "Paul Gruber", 4, false, 2)};
    grouped.currentWriterUserIds = QList<qint64>{204};
    progress = writingProgressOf(MonthPlanDto(grouped));
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.at(0).groupName, u"DGKP"_s);
    QVERIFY(!progress.at(0).current);
    QCOMPARE(progress.at(0).done, 2);
    // Position 0 stands for "nobody's turn", here because both members are done.
    QCOMPARE(progress.at(0).position, 0);
    QCOMPARE(progress.at(1).groupName, u"PFA / PA"_s);
    QCOMPARE(progress.at(1).current->userId, 204);
    QCOMPARE(progress.at(1).position, 2);
    QCOMPARE(progress.at(1).total, 2);
}

void OverviewDataTest::greetings_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("greeting");
    // The rows sit on both sides of each change: 11:00 and 17:00 already belong to the later
    // greeting.
    QTest::newRow("10:59") << at(10, 59) << u"Guten Morgen"_s;
    QTest::newRow("11:00") << at(11, 0) << u"Guten Tag"_s;
    QTest::newRow("16:59") << at(16, 59) << u"Guten Tag"_s;
    QTest::newRow("17:00") << at(17, 0) << u"Guten Abend"_s;
}

void OverviewDataTest::greetings()
{
    QFETCH(QDateTime, now);
    QTEST(overviewGreeting(now), "greeting");
}

void OverviewDataTest::inviteTexts_data()
{
    QTest::addColumn<std::optional<QString>>("first");
    QTest::addColumn<std::optional<QString>>("displayName");
    QTest::addColumn<QDateTime>("expires");
    QTest::addColumn<QString>("text");
    const QDate d = kOverviewToday;
    // Days are counted by calendar date and not by hours: tomorrow at 23:30 is more than a day
    // away at 09:00 but still "1 Tag".
    QTest::newRow("tomorrow, late in the evening")
        << std::optional<QString>(u"Julia"_s) << std::optional<QString>() << QDateTime(d.addDays(1), QTime(23, 30))
        << u"Julia S. · DGKP – noch nicht eingelöst · 1 Tag"_s;
    QTest::newRow("in five days") << std::optional<QString>(u"Julia"_s) << std::optional<QString>()
                                  << QDateTime(d.addDays(5), QTime(0, 10))
                                  << u"Julia S. · DGKP – noch nicht eingelöst · 5 Tage"_s;
    // Without a prefill the display name is shortened instead, and no qualification follows it.
    QTest::newRow("today") << std::optional<QString>() << std::optional<QString>(u"Tobias Lang"_s)
                           << QDateTime(d, QTime(23, 59)) << u"Tobias L. – noch nicht eingelöst · läuft heute ab"_s;
    // With neither prefill nor display name a fixed text takes the name's place. An expiry in the
    // past reads like one of today, so no negative number of days appears.
    QTest::newRow("expired") << std::optional<QString>() << std::optional<QString>()
                             << QDateTime(d.addDays(-2), QTime(8, 0)) << u"ohne Namen – noch nicht eingelöst · läuft heute ab"_s;
}

void OverviewDataTest::inviteTexts()
{
    QFETCH(std::optional<QString>, first);
    QFETCH(std::optional<QString>, displayName);
    QFETCH(QDateTime, expires);
    LoginCodeDto code;
    code.kind = LoginCodeKind::PersonalInvite;
    code.status = LoginCodeStatus::Active;
    code.displayName = displayName;
    // The surname and qualification exist only in the prefill, so rows without a first name test
    // what the text falls back to.
    if (first)
        code.prefill = LoginCodePrefill{first, u"Steiner"_s, std::nullopt, Qualification::Dgkp, std::nullopt};
    // The expiry is handed over in UTC while the days are meant locally. In a zone one hour ahead,
    // 00:10 becomes 23:10 of the day before, and counting by the UTC date would lose a day.
    code.expiresAt = expires.toUTC();
    QTEST(openInviteText(code, kOverviewToday), "text");
}

// --- The three months against the server ------------------------------------

void OverviewDataTest::init()
{
    // The server comes first because the client needs its address. The client must be overridden
    // before a test reads a provider that uses it.
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>(TestScopeOptions{.clock = [] { return at(9, 0); }});
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
}

void OverviewDataTest::cleanup()
{
    // Listener first, then the scope, and the server last, so nothing still alive in the scope is
    // left talking to a server that is gone.
    m_listening.reset();
    m_env.reset();
    m_server.reset();
}

void OverviewDataTest::serveMonth(YearMonth month, const MonthPlanDto::Fields &plan)
{
    // Year and month go into the path without padding, as in "2026/3". Calling this again for a
    // month replaces its reply, which aSavedCellComputesTheMonthsAgain() relies on.
    m_server->on("GET", u"/api/stations/7/plans/%1/%2"_s.arg(month.year()).arg(month.month()),
                 Reply::json(MonthPlanDto(plan).toJson()));
}

Months OverviewDataTest::waitForMonths()
{
    // The empty callback is enough: the subscription only keeps the provider alive, and the state
    // is polled below. After a timeout a default Months is returned, so callers check hasData()
    // before they use value().
    m_listening = scope().listen(overviewPlansProvider(kOverviewStation), [](const Months &) {});
    const bool settled = waitUntil([&] { return !scope().read(overviewPlansProvider(kOverviewStation)).isLoading(); });
    return settled ? scope().read(overviewPlansProvider(kOverviewStation)) : Months();
}

void OverviewDataTest::plansOnlyForNextMonth()
{
    // Only April is in the plan list, so only April's plan may be requested. March and May must
    // still appear in the result, as entries without a summary or a plan.
    m_server->on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array({overviewPlanSummary(504, kApril, "WRITING")})));
    serveMonth(kApril, overviewPlanFields(kApril));
    const Months months = waitForMonths();
    QVERIFY(months.hasData());
    const QList<OverviewPlanMonth> &list = months.value();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).month, kMarch);
    QVERIFY(!list.at(0).summary && !list.at(0).plan);
    QCOMPARE(list.at(1).summary->id, 504);
    QVERIFY(list.at(1).plan);
    QCOMPARE(list.at(2).month, YearMonth(2026, 5));
    QVERIFY(!list.at(2).plan);
    // The missing plans above could also come from failed requests; the counts show that none was
    // sent for March or May.
    QCOMPARE(m_server->count("GET", u"/api/stations/7/plans/2026/3"_s), 0);
    QCOMPARE(m_server->count("GET", u"/api/stations/7/plans/2026/5"_s), 0);
    QCOMPARE(m_server->count("GET", u"/api/stations/7/plans/2026/4"_s), 1);
}

void OverviewDataTest::aFailingPlanKeepsItsSummary()
{
    m_server->on("GET", u"/api/stations/7/plans"_s,
                 Reply::json(Json::array({overviewPlanSummary(503, kMarch, "RELEASED", 2, 1),
                                          overviewPlanSummary(504, kApril, "WRITING")})));
    // March fails after April has answered: the order stays the months'.
    m_server->on("GET", u"/api/stations/7/plans/2026/3"_s,
                 Reply::json(500, {{"code", "BOOM"}, {"message", "kaputt"}}).delayed(80));
    serveMonth(kApril, overviewPlanFields(kApril));
    const Months months = waitForMonths();
    // One failed plan must not turn the whole result into an error: March keeps its summary and
    // lacks only its plan, while April is complete.
    QVERIFY(months.hasData());
    QCOMPARE(months.value().at(0).month, kMarch);
    QCOMPARE(months.value().at(0).summary->status, PlanStatus::Released);
    QCOMPARE(months.value().at(0).summary->violations, 2);
    QVERIFY(!months.value().at(0).plan);
    QVERIFY(months.value().at(1).plan);
}

void OverviewDataTest::aSavedCellComputesTheMonthsAgain()
{
    m_server->on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array({overviewPlanSummary(503, kMarch, "WRITING")})));
    MonthPlanDto::Fields march = overviewPlanFields(kMarch);
    serveMonth(kMarch, march);
    const Months first = waitForMonths();
    QVERIFY(first.hasData());
    // The month starts without duties, so the line expected at the end can only come from the
    // reloaded plan.
    QVERIFY(todayOnDuty(*first.value().at(0).plan, kOverviewToday).lines.isEmpty());

    // The plan changes on the server; its controller reloads, and the overview follows.
    march.version = 2;
    march.assignments = {overviewDuty(202, kOverviewToday, u"F"_s, march)};
    serveMonth(kMarch, march);
    // The same station and month as the overview's first entry; reloading through this controller
    // is what has to reach the overview.
    auto &controller = scope().controller(planControllerProvider(PlanKey(kOverviewStation, kMarch)));
    // Runs the event loop until the reload has finished; the overview may still be computing,
    // hence the wait for version 2 that follows.
    QCoro::waitFor(controller.reload());
    QVERIFY(waitUntil([&] {
        const Months now = scope().read(overviewPlansProvider(kOverviewStation));
        return now.hasData() && now.value().at(0).plan && now.value().at(0).plan->version() == 2;
    }));
    const Months now = scope().read(overviewPlansProvider(kOverviewStation));
    QCOMPARE(describe(todayOnDuty(*now.value().at(0).plan, kOverviewToday).lines), QStringList{u"F#F [Max M.] 1 ok"_s});
    // The plan list is not asked for again.
    QCOMPARE(m_server->count("GET", u"/api/stations/7/plans"_s), 1);
}

void OverviewDataTest::loginCodeQueriesAreKeys()
{
    m_server->on("GET", u"/api/organizations/3/login-codes"_s, Reply::json(Json::array()));
    // Organization, status, station and user, in this order; an absent value leaves that filter
    // out of the request.
    const LoginCodeQuery active{3, LoginCodeStatus::Active, 7, std::nullopt};
    const LoginCodeQuery all{3, std::nullopt, std::nullopt, std::nullopt};
    QVERIFY(active == (LoginCodeQuery{3, LoginCodeStatus::Active, 7, std::nullopt}));
    QVERIFY(!(active == all));
    // An absent station is not station 0.
    QVERIFY(!(all == LoginCodeQuery{3, std::nullopt, 0, std::nullopt}));
    // Compares addresses: two equal queries built separately must lead to the very same provider,
    // or each use would hold and fetch its own list.
    QCOMPARE(&loginCodesProvider(active), &loginCodesProvider(LoginCodeQuery{3, LoginCodeStatus::Active, 7, std::nullopt}));

    auto held = scope().listen(loginCodesProvider(active), [](const auto &) {});
    auto other = scope().listen(loginCodesProvider(all), [](const auto &) {});
    QVERIFY(waitUntil([&] { return m_server->requests().size() == 2; }));
    QStringList queries;
    for (const auto &request : m_server->requests()) {
        // Absent filters come out as empty text, so the query without filters reads "||".
        queries << request.queryValue(u"status"_s) + u'|' + request.queryValue(u"stationId"_s) + u'|'
                + request.queryValue(u"userId"_s);
    }
    // The two requests may arrive in either order; sorting makes the comparison independent of it.
    queries.sort();
    QCOMPARE(queries, (QStringList{u"ACTIVE|7|"_s, u"||"_s}));
    // Unwatched entries go; watched ones are not fetched again on their own.
    other.reset();
    // The entry need not be gone at once after the last listener leaves, so its removal is waited
    // for.
    QVERIFY(waitUntil([&] { return !scope().exists(loginCodesProvider(all)); }));
    QVERIFY(scope().exists(loginCodesProvider(active)));
    // Lets pending work finish first; a late second fetch would otherwise be missed by the count
    // below.
    QVERIFY(settle(scope()));
    QCOMPARE(m_server->requests().size(), 2);
}

VELMORANTHIX_TEST_MAIN(OverviewDataTest)

} // namespace overview_data_test
#include "overview_data_test.moc"
