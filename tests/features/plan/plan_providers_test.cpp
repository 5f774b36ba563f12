/*
 * Checks the state behind the plan without any widget: the keys for plan and cell, the focused
 * day, the key of the current plan, and the helpers that filter findings, pool people and names.
 * Two small controllers replace the active account and the current station; the real providers are
 * overridden to watch them, so a test changes either one by calling set. The clock is fixed in
 * March 2026, the month the plan starts in for each test. Focus and plan key are then observed
 * while month, account or station move, and the pure helpers run through tables of rows.
 */
#include "features/plan/plan_providers.h"

#include "core/auth/accounts_controller.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"

#include "support/test_main.h"
#include "support/test_scope.h"

#include <QDateTime>
#include <QTest>

namespace plan_providers_test {

using testing_support::TestScope;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the account switcher: the active account id the scope reads.
class TestAccount final : public Controller<std::optional<QString>> {
public:
    // Starts with an account already active, so switching to another id is a change from one
    // account to another.
    std::optional<QString> build(Ref &) override { return u"account-a"_s; }
    // Lets a test push a new state from outside, which then reaches whatever watches the provider.
    void set(std::optional<QString> id) { setState(std::move(id)); }
};
const ControllerProvider<TestAccount> testAccountProvider("testAccount");

// Stands in for the session's resolved station.
class TestStation final : public Controller<std::optional<StationChoice>> {
public:
    // Starts without a station, so the plan key has to be empty until a test sets one.
    std::optional<StationChoice> build(Ref &) override { return std::nullopt; }
    void set(std::optional<StationChoice> station) { setState(std::move(station)); }
};
const ControllerProvider<TestStation> testStationProvider("testStation");

Finding finding(const char *ruleId, Severity severity)
{
    Finding f;
    f.ruleId = QString::fromLatin1(ruleId);
    f.severity = severity;
    return f;
}

// The summary is passed separately from the findings and needn't match them; several rows below
// rely on that.
ValidationDto validation(ValidationSummaryDto summary, QList<Finding> findings)
{
    return ValidationDto(summary, std::move(findings), {}, {});
}

PoolPersonDto poolPerson(qint64 id, const char *first, const char *last, const char *display)
{
    PoolPersonDto p;
    p.id = id;
    p.firstName = QString::fromUtf8(first);
    p.lastName = QString::fromUtf8(last);
    p.displayName = QString::fromUtf8(display);
    return p;
}

// Keeps order and duplicates, so comparing ids also checks the order of the people.
QList<qint64> idsOf(const QList<PoolPersonDto> &people)
{
    QList<qint64> ids;
    for (const PoolPersonDto &p : people)
        ids << p.id;
    return ids;
}

// The order is violations, warnings, unclear, infos, so "2/1/0/1" means two violations, one
// warning, nothing unclear and one info.
QString summaryText(const ValidationSummaryDto &s)
{
    return u"%1/%2/%3/%4"_s.arg(s.violations).arg(s.warnings).arg(s.unclear).arg(s.infos);
}

} // namespace

class PlanProvidersTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textForms_data();
    void textForms();
    void cellRefsCompareCalendarDays();
    void focusShowMovesTheMonthFirst();
    void focusIsDroppedWhenTheMonthMoves();
    void focusIsDroppedWhenTheAccountChanges();
    void currentPlanKeyFollowsTheStationId();
    void visibleFindingsAndSummary_data();
    void visibleFindingsAndSummary();
    void filterPoolPeople_data();
    void filterPoolPeople();
    void splitPoolName_data();
    void splitPoolName();

private:
    // These accessors go through m_env on each call and so work only between init and cleanup.
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] PlanFocusController &focus() { return scope().controller(planFocusProvider); }
    [[nodiscard]] PlanFocusPtr currentFocus() { return scope().read(planFocusProvider); }

    std::unique_ptr<TestScope> m_env;
};

void PlanProvidersTest::init()
{
    testing_support::TestScopeOptions options;
    // The expectations for the starting month rest on this date: 10 March 2026 makes it 2026-03.
    options.clock = [] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); };
    m_env = std::make_unique<TestScope>(options);
    // Watching, rather than reading once, makes the override rebuild when the test controller
    // changes.
    scope().overrideWith(activeAccountIdProvider, [](Ref &ref) { return ref.watch(testAccountProvider); });
    scope().overrideWith(currentStationProvider, [](Ref &ref) { return ref.watch(testStationProvider); });
}

void PlanProvidersTest::cleanup()
{
    m_env.reset();
}

void PlanProvidersTest::textForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plan key") << PlanKey(12, YearMonth(2026, 3)).toString() << u"PlanKey(12, 2026-03)"_s;
    QTest::newRow("cell") << CellRef(7, QDate(2026, 3, 5)).toString() << u"CellRef(7, 2026-03-05)"_s;
    // A focus without a person prints null in the place of the id.
    QTest::newRow("focus without person") << PlanFocus(QDate(2026, 3, 5), std::nullopt).toString()
                                          << u"PlanFocus(2026-03-05, null)"_s;
    QTest::newRow("focus with person") << PlanFocus(QDate(2026, 3, 5), qint64(7)).toString() << u"PlanFocus(2026-03-05, 7)"_s;
}

void PlanProvidersTest::textForms()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void PlanProvidersTest::cellRefsCompareCalendarDays()
{
    const CellRef midnight(7, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    const CellRef afternoon(7, QDateTime(QDate(2026, 3, 5), QTime(15, 30)));
    QVERIFY(midnight == afternoon);
    // Equal values must have equal hashes, or a lookup in a hash would miss the cell depending on
    // the time of day it was built with.
    QCOMPARE(qHash(midnight), qHash(afternoon));
    QVERIFY(!(CellRef(7, QDate(2026, 3, 5)) == CellRef(8, QDate(2026, 3, 5))));
    // A moment in UTC counts on the local calendar day.
    const QDateTime utc(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC);
    // The expected day is computed, not written out, so the test holds in any time zone. In UTC+1,
    // 23:30 UTC is 00:30 on the next day, so the cell lies on 6 March; in UTC it stays on 5 March.
    QCOMPARE(CellRef(7, utc).date, utc.toLocalTime().date());
    // The same plan reached another way is the same key, with the same hash.
    const PlanKey march(12, YearMonth(2026, 3));
    const PlanKey fromFebruary(12, YearMonth(2026, 2).next());
    QVERIFY(march == fromFebruary);
    QCOMPARE(qHash(march), qHash(fromFebruary));
    QVERIFY(!(march == PlanKey(13, YearMonth(2026, 3))));
    QVERIFY(!(PlanKey(12, YearMonth(2026, 3)) == PlanKey(12, YearMonth(2026, 4))));
}

void PlanProvidersTest::focusShowMovesTheMonthFirst()
{
    // March is already the month shown, so this call sets a focus without moving the plan.
    focus().show(QDate(2026, 3, 5));
    const PlanFocusPtr march = currentFocus();
    QVERIFY(march);

    // Another month: the plan moves there, the old focus goes, the new one stays.
    focus().show(QDate(2026, 5, 20), qint64(7));
    // A move of the month drops the focus, so show has to move the month before it sets the new
    // focus. In the other order, the new focus would be lost with the old one.
    QCOMPARE(YearMonth(scope().read(planMonthProvider)), YearMonth(2026, 5));
    const PlanFocusPtr may = currentFocus();
    QVERIFY(may && may != march);
    QCOMPARE(may->day(), QDate(2026, 5, 20));
    QCOMPARE(may->userId(), std::optional<qint64>(7));

    // Every show is a new focus, even for the same day.
    focus().show(QDate(2026, 5, 20), qint64(7));
    // Day and person are the same as in the focus held by may, so the two can differ only as
    // objects.
    QVERIFY(currentFocus() != may);
    focus().clear();
    QVERIFY(!currentFocus());
}

void PlanProvidersTest::focusIsDroppedWhenTheMonthMoves()
{
    focus().show(QDate(2026, 3, 5));
    auto &month = scope().controller(planMonthProvider);
    month.set(YearMonth(2026, 3)); // the same month keeps it
    QVERIFY(currentFocus());
    month.next();
    QVERIFY(!currentFocus());
    // Going back to the month of the old focus doesn't bring it back: once dropped, it is gone.
    month.previous();
    QVERIFY(!currentFocus());
}

void PlanProvidersTest::focusIsDroppedWhenTheAccountChanges()
{
    focus().show(QDate(2026, 3, 5));
    QVERIFY(currentFocus());
    scope().controller(testAccountProvider).set(u"account-b"_s);
    // The month is still March, so it is the change of account that drops the focus, not a move of
    // the month.
    QCOMPARE(YearMonth(scope().read(planMonthProvider)), YearMonth(2026, 3));
    QVERIFY(!currentFocus());
}

void PlanProvidersTest::currentPlanKeyFollowsTheStationId()
{
    // Collects each change of the key, so that a needless notification would show up as an extra
    // entry.
    QList<std::optional<PlanKey>> seen;
    auto subscription = scope().listen(currentPlanKeyProvider, [&](const std::optional<PlanKey> &key) { seen << key; });
    QVERIFY(!scope().read(currentPlanKeyProvider));

    auto &station = scope().controller(testStationProvider);
    station.set(StationChoice{4, u"Station A"_s, StationRole::Employee});
    // Built from both sources: the id from the station, the month from the plan's month, which the
    // clock put in March.
    QCOMPARE(scope().read(currentPlanKeyProvider), std::optional<PlanKey>(PlanKey(4, YearMonth(2026, 3))));
    // A new name or role of the same station is no new key.
    station.set(StationChoice{4, u"Station A1"_s, StationRole::StationAdmin});
    scope().controller(planMonthProvider).next();
    // Four things happened but two were reported: the key for station 4 in March, then the one for
    // April. Neither the empty key at the start nor the new name and role adds an entry.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.last(), std::optional<PlanKey>(PlanKey(4, YearMonth(2026, 4))));
    station.set(std::nullopt);
    QVERIFY(!scope().read(currentPlanKeyProvider));
}

void PlanProvidersTest::visibleFindingsAndSummary_data()
{
    QTest::addColumn<ValidationDto>("validation");
    QTest::addColumn<bool>("staffingShown");
    QTest::addColumn<QStringList>("findings");
    QTest::addColumn<QString>("summary");

    // One violation and one warning carry R07. Taken off the counts 3/2/0/1, they leave 2/1/0/1.
    // The info has no finding in this list and still counts, so the summary is reduced, not
    // counted anew from the findings.
    const QList<Finding> mixed{finding("R01", Severity::Violation), finding("R07", Severity::Violation),
                               finding("R02", Severity::Warning), finding("R07", Severity::Warning),
                               finding("R03", Severity::Violation)};
    const ValidationSummaryDto counts{3, 2, 0, 1};
    QTest::newRow("without staffing: counts less the R07 findings")
        << validation(counts, mixed) << false << QStringList{u"R01"_s, u"R02"_s, u"R03"_s} << u"2/1/0/1"_s;
    QTest::newRow("with staffing: everything") << validation(counts, mixed) << true
                                               << QStringList{u"R01"_s, u"R07"_s, u"R02"_s, u"R07"_s, u"R03"_s}
                                               << u"3/2/0/1"_s;
    // Five unclear are sent with only one finding in the list. As there is no R07 to take off, the
    // five stay.
    QTest::newRow("no staffing finding: the summary as sent")
        << validation(ValidationSummaryDto{0, 0, 5, 0}, {finding("R02", Severity::Unclear)}) << false
        << QStringList{u"R02"_s} << u"0/0/5/0"_s;
    // One unclear and one info would be taken off counts that are already zero; the result stops
    // at zero instead of becoming -1.
    QTest::newRow("counts never go below zero")
        << validation(ValidationSummaryDto{0, 0, 0, 0}, {finding("R07", Severity::Info), finding("R07", Severity::Unclear)})
        << false << QStringList{} << u"0/0/0/0"_s;
    // The count of 2^40 is cut to 2^30 = 1073741824. The R07 finding matters here, since without
    // one the summary would be passed on as sent.
    QTest::newRow("counts stay within 2^30")
        << validation(ValidationSummaryDto{qint64(1) << 40, 0, 0, 0}, {finding("R07", Severity::Warning)}) << false
        << QStringList{} << u"1073741824/0/0/0"_s;
}

void PlanProvidersTest::visibleFindingsAndSummary()
{
    QFETCH(ValidationDto, validation);
    QFETCH(bool, staffingShown);
    QFETCH(QStringList, findings);
    QFETCH(QString, summary);
    QStringList rules;
    // The rule ids are gathered in the order returned, so the check also covers that filtering
    // keeps the order.
    for (const Finding &f : visibleFindings(validation, staffingShown))
        rules << f.ruleId;
    QCOMPARE(rules, findings);
    QCOMPARE(summaryText(visibleSummary(validation, staffingShown)), summary);
}

void PlanProvidersTest::filterPoolPeople_data()
{
    QTest::addColumn<QList<PoolPersonDto>>("people");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<qint64>>("ids");
    // "ma" finds Maier, Mario and Maurer, hence ids 1, 3 and 5. The fifth person is there to show
    // that a blank query stops after four.
    const QList<PoolPersonDto> pool{poolPerson(1, "Anna", "Maier", "Anna M."), poolPerson(2, "Eva", "Roth", "Eva R."),
                                    poolPerson(3, "Mario", "Rossi", "Mario R."), poolPerson(4, "Jana", "Huber", "Jana H."),
                                    poolPerson(5, "Karl", "Maurer", "K. M.")};
    QTest::newRow("blanks only: the first four") << pool << u"   "_s << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("empty, fewer than four") << pool.first(2) << QString() << QList<qint64>{1, 2};
    QTest::newRow("ma: names or display names, in list order") << pool << u"ma"_s << QList<qint64>{1, 3, 5};
    QTest::newRow("trimmed and without case") << pool << u" MA "_s << QList<qint64>{1, 3, 5};
    // Matches "Eva Roth" over the gap between the names, so first and last name are searched as
    // one text joined by a blank.
    QTest::newRow("across first and last name") << pool << u"a ro"_s << QList<qint64>{2};
    // Karl Maurer has no "k. m" in his full name, so the hit must come from "K. M.".
    QTest::newRow("display name only") << pool << u"k. m"_s << QList<qint64>{5};
    QTest::newRow("nobody") << pool << u"zz"_s << QList<qint64>{};
}

void PlanProvidersTest::filterPoolPeople()
{
    QFETCH(QList<PoolPersonDto>, people);
    QFETCH(QString, query);
    QFETCH(QList<qint64>, ids);
    // The leading :: is needed, because the test method of the same name hides the free function
    // inside this class.
    QCOMPARE(idsOf(::filterPoolPeople(people, query)), ids);
}

void PlanProvidersTest::splitPoolName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // The first word becomes the first name and the rest the last name. Outer blanks are dropped
    // and inner runs shrink to one, so "Maria   Huber" becomes "Maria Huber".
    QTest::newRow("three words with extra blanks") << u"  Anna  Maria   Huber "_s << u"Anna"_s << u"Maria Huber"_s;
    QTest::newRow("tabs and line breaks") << u"Anna\tMaria\nHuber"_s << u"Anna"_s << u"Maria Huber"_s;
    // A single word counts as the first name and leaves the last name empty.
    QTest::newRow("one word") << u"Anna"_s << u"Anna"_s << QString();
    QTest::newRow("blanks only") << u"   "_s << QString() << QString();
}

void PlanProvidersTest::splitPoolName()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const PoolName name = ::splitPoolName(text);
    QCOMPARE(name.firstName, first);
    QCOMPARE(name.lastName, last);
}

// No test here builds a widget, so the main without a GUI is enough.
VELMORANTHIX_TEST_GUILESS_MAIN(PlanProvidersTest)

} // namespace plan_providers_test
#include "plan_providers_test.moc"
