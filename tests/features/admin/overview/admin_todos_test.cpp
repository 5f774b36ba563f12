// The administration's to-do list against the loopback server with a fixed
// clock (Tuesday 10 March 2026): what is collected for which viewer, in which
// order, what a slow or failing source does, the badge total, and the texts
// of every kind of row.

#include "features/admin/overview/admin_todos.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/settings/program_clock.h"
#include "features/sick/sick_providers.h"

#include "support/samples/admin_todo_samples.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"

#include <QFloat16>
#include <QTest>

#include <memory>

namespace admin_todos_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace admin_todo_samples;
using namespace testing_support;

namespace {

// Used both to register answers and to count requests, so a changed path has to be changed here
// once.
const QString kSick = u"/api/stations/7/sick-reports"_s;
const QString kSwaps = u"/api/stations/7/swaps"_s;
const QString kApprovals = u"/api/me/time-off-approvals"_s;

// Keeps the order of the list, so comparing the ids checks the sorting as well as the selection.
QStringList idsOf(const AdminTodos &todos)
{
    QStringList ids;
    for (const AdminTodo &todo : todos.items)
        ids << todo.id();
    return ids;
}

AdminTodo sickTodo(SickReportDto report)
{
    // The open days are taken before the report is moved into the to-do; afterwards the report
    // would have nothing reliable left to read.
    QList<SickDayDto> open = sickTodoOpenDays(report, kToday);
    return AdminTodo{SickTodo{std::move(report), std::move(open)}};
}

// Several requests form one group and thus one row. The flag marks a station other than the
// selected one, which adds the station name to the subtitle.
AdminTodo timeOffTodo(QList<TimeOffRequestDto> requests, bool other = false)
{
    return AdminTodo{TimeOffTodo{TimeOffGroup(std::move(requests)), other}};
}

} // namespace

class AdminTodosTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void collecting_data();
    void collecting();
    void aSlowSourceLoadsAndAFailingOneIsLeftOut();
    void lookTexts_data();
    void lookTexts();

private:
    ProviderScope &scope() { return m_env->scope(); }
    // Listens to both providers until they settle; the list once nothing loads.
    AdminTodos settled();

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    // Optional, because a subscription exists only once a test has started listening. Holding them
    // here keeps the providers listened to until cleanup().
    std::optional<ProviderSubscription> m_todos;
    std::optional<ProviderSubscription> m_total;
};

void AdminTodosTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>(TestScopeOptions{.clock = [] { return kNow; }});
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // Reports: 31 new without open days; 32 acknowledged, open only in the
    // past; 33 acknowledged, today open but staffed; 34 acknowledged with an
    // open day tomorrow; 35 ended and never acknowledged.
    const QList<SickReportDto> reports{
        sickReport(31, u"Eva Berger"_s, false, {}),
        sickReport(32, u"Paul Gruber"_s, true, {sickDay(kToday.addDays(-2)), sickDay(kToday.addDays(-1))}),
        sickReport(33, u"Sara Wolf"_s, true, {sickDay(kToday, true)}),
        sickReport(34, u"Lena Auer"_s, true, {sickDay(kToday.addDays(2), std::nullopt), sickDay(kToday.addDays(1))}),
        sickReport(35, u"Max Moser"_s, false, {sickDay(kToday)}, SickReportStatus::Ended),
    };
    // Rows 31 and 34 are what the viewer should see: 31 because it is new, 34 because of its open
    // day tomorrow. Report 35 would qualify by its open day and missing acknowledgement, but it
    // has ended.
    m_server->on("GET", kSick, Reply::json(listJson(reports)));
    // Swap 42 is still pending, so it must not show up; 41 is the one that waits for a decision.
    m_server->on("GET", kSwaps, Reply::json(listJson(QList<SwapRequestDto>{swap(41), swap(42, SwapStatus::Pending)})));
    // Request 52 is already approved and must be left out, which leaves ng-51 for this station.
    m_server->on("GET", u"/api/stations/7/time-off-requests"_s,
                 Reply::json(listJson(QList<TimeOffRequestDto>{
                     request(51, kLedStation, kToday.addDays(3)),
                     request(52, kLedStation, kToday.addDays(4), std::nullopt, TimeOffStatus::Approved)})));
    m_server->on("GET", u"/api/stations/8/time-off-requests"_s,
                 Reply::json(listJson(QList<TimeOffRequestDto>{request(61, kOtherStation, kToday.addDays(5))})));
}

void AdminTodosTest::cleanup()
{
    // The subscriptions come from the scope, so they are released before it. The server goes last,
    // after the client that uses it.
    m_todos.reset();
    m_total.reset();
    m_env.reset();
    m_server.reset();
}

AdminTodos AdminTodosTest::settled()
{
    // The callbacks are empty because the values are read directly. Listening is what keeps both
    // providers active while their sources load.
    m_todos = scope().listen(adminTodosProvider, [](const AdminTodos &) {});
    m_total = scope().listen(adminOpenTotalProvider, [](int) {});
    bool done = waitUntil([&] { return !scope().read(adminTodosProvider).loading; });
    // Let the counters' own lists arrive too.
    done = done && settle(scope());
    // The list is checked again because arriving answers may have set it loading once more. Each
    // step runs only if the one before succeeded, so a timeout is not followed by further waits.
    done = done && waitUntil([&] { return !scope().read(adminTodosProvider).loading; });
    // A timeout gives a warning here and does not end the test. The caller still gets the
    // unfinished list, and collecting() then fails on its loading flag.
    if (!done)
        qWarning("the to-do list kept loading");
    return scope().read(adminTodosProvider);
}

// The role travels as an int and the summary as JSON text, both turned back in collecting(). The
// expected total stands on its own because it is not the number of rows.
void AdminTodosTest::collecting_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<qint64>("selected"); // 0: none
    QTest::addColumn<QByteArray>("approvals");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("total");

    // The first number is the overall count of open requests, followed by pairs of station id and
    // open count: (4, {{8, 3}, {7, 1}}) means 4 open, 3 at station 8 and 1 at station 7.
    const auto approvals = [](qint64 open, const QList<std::pair<qint64, qint64>> &stations) {
        return QByteArray::fromStdString(approvalsJson(open, stations).dump());
    };
    // The summary would report 2 open requests, yet a member gets an empty list and a total of 0.
    QTest::newRow("no rights: nothing asked") << int(Viewer::Member) << qint64(7) << approvals(2, {{7, 2}})
                                              << QStringList() << 0;
    // Without a selected station the rows follow the summary, so station 8 comes before 7, and
    // station 9 with 0 open adds nothing. The total is the summary's 3, although two rows are
    // listed.
    QTest::newRow("no station: time off of the summary's stations")
        << int(Viewer::OrgAdmin) << qint64(0) << approvals(3, {{8, 2}, {7, 1}, {9, 0}})
        << QStringList{u"ng-61"_s, u"ng-51"_s} << 3;
    // The summary counts 1 open request but names no station, so the selected one is asked. The
    // total is 3 with four rows: the 1 from the summary plus 2 from sick reports and swaps.
    QTest::newRow("a summary without station entries: the selected station's")
        << int(Viewer::Lead) << qint64(7) << approvals(1, {})
        << QStringList{u"sick-31"_s, u"sick-34"_s, u"swap-41"_s, u"ng-51"_s} << 3;
    // The summary names station 8 first, yet ng-51 of the selected station 7 precedes ng-61. The
    // total is 4 from the summary plus the same 2.
    QTest::newRow("the selected station's time off first")
        << int(Viewer::Lead) << qint64(7) << approvals(4, {{8, 3}, {7, 1}})
        << QStringList{u"sick-31"_s, u"sick-34"_s, u"swap-41"_s, u"ng-51"_s, u"ng-61"_s} << 6;
    // The server still holds request 51, but a summary of 0 keeps the list from asking for it.
    // Three rows remain with a total of 2.
    QTest::newRow("no open requests: no time off asked")
        << int(Viewer::Lead) << qint64(7) << approvals(0, {{8, 0}})
        << QStringList{u"sick-31"_s, u"sick-34"_s, u"swap-41"_s} << 2;
}

void AdminTodosTest::collecting()
{
    QFETCH(int, role);
    QFETCH(qint64, selected);
    QFETCH(QByteArray, approvals);
    QFETCH(QStringList, ids);
    QFETCH(int, total);
    m_server->on("GET", kApprovals, Reply::json(Json::parse(approvals.toStdString())));
    // The 0 in the table becomes an empty optional, a session without a selected station.
    const std::optional<qint64> station = selected ? std::optional<qint64>(selected) : std::nullopt;
    // The session has to be set before settled() starts to listen, since it decides which sources
    // are asked.
    scope().overrideWithValue(sessionProvider, std::optional<Session>(viewer(Viewer(role), station)));

    const AdminTodos todos = settled();
    QCOMPARE(idsOf(todos), ids);
    QVERIFY(!todos.loading);
    QCOMPARE(scope().read(adminOpenTotalProvider), total);
    // Not even the summary may be requested for a member, so the server must have seen nothing.
    if (Viewer(role) == Viewer::Member)
        QCOMPARE(m_server->requests().size(), 0);
    // Sick reports and swaps only for an administered selected station.
    const bool stationRead = station && Viewer(role) != Viewer::Member;
    // Compares the fact of a request, not a number, because the list and the badge total may both
    // cause loads.
    QCOMPARE(m_server->count("GET", kSick) > 0, stationRead);
    QCOMPARE(m_server->count("GET", kSwaps) > 0, stationRead);
    // The other station's requests only when the summary names it with open ones.
    QCOMPARE(m_server->count("GET", u"/api/stations/8/time-off-requests"_s) > 0, ids.contains(u"ng-61"_s));
    for (const AdminTodo &todo : todos.items) {
        // Other kinds of to-do give null here and are skipped. With no station selected the value
        // is 0, which matches no station id, so both time-off rows then count as another
        // station's.
        if (const auto *timeOff = todo.as<TimeOffTodo>())
            QCOMPARE(timeOff->otherStation, timeOff->group.first().station.id != selected);
    }
}

void AdminTodosTest::aSlowSourceLoadsAndAFailingOneIsLeftOut()
{
    // The summary is slow by 400 ms and the swaps fail, so one run shows both a list that is only
    // partly filled and one that lacks a source.
    m_server->on("GET", kApprovals, Reply::json(approvalsJson(1, {{7, 1}})).delayed(400));
    m_server->on("GET", kSwaps, Reply::json(500, {{"code", "BOOM"}, {"message", "kaputt"}}));
    scope().overrideWithValue(sessionProvider, std::optional<Session>(viewer(Viewer::Lead)));
    // The badge total is not listened to here, so the requests counted below come from the list
    // alone.
    m_todos = scope().listen(adminTodosProvider, [](const AdminTodos &) {});

    // The sick reports arrive first; the summary still has no value.
    QVERIFY(waitUntil([&] { return scope().read(adminTodosProvider).items.size() == 2; }));
    QVERIFY(scope().read(adminTodosProvider).loading);
    // The failed swaps must not hold the flag: it clears once the summary and the time off behind
    // it are in.
    QVERIFY(waitUntil([&] { return !scope().read(adminTodosProvider).loading; }, 5000));
    // The failed swaps give nothing and no error; the rest shows.
    QCOMPARE(idsOf(scope().read(adminTodosProvider)), (QStringList{u"sick-31"_s, u"sick-34"_s, u"ng-51"_s}));

    // A refresh of a list that has a value is not loading.
    m_server->on("GET", kSick, Reply::json(listJson(QList<SickReportDto>{})).delayed(300));
    scope().invalidate(stationSickReportsProvider(kLedStation));
    // The second GET has reached the server, but its answer is held back for 300 ms. In that gap
    // the old three rows must still stand, with no loading flag.
    QVERIFY(waitUntil([&] { return m_server->count("GET", kSick) == 2; }));
    QVERIFY(!scope().read(adminTodosProvider).loading);
    QCOMPARE(scope().read(adminTodosProvider).items.size(), 3);
    // The late answer is empty, so both sick rows go and the time-off row stays.
    QVERIFY(waitUntil([&] { return idsOf(scope().read(adminTodosProvider)) == QStringList{u"ng-51"_s}; }));
}

void AdminTodosTest::lookTexts_data()
{
    QTest::addColumn<AdminTodo>("todo");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QColor>("accent");

    // One accent for each kind of row: red for sick reports, blue for swaps, slate for time off.
    const QColor red(0xB4, 0x23, 0x18), blue(0x16, 0x66, 0xC2), slate(0x2F, 0x4A, 0x63);
    // The sample report starts on Monday, the day before the fixed today, and has no end. The sick
    // rows below share this start of the subtitle.
    const QString period = u"ab Mo 09.03. · Ende offen"_s;
    // The name is shortened to the first given name and the initial of the surname, so the middle
    // name drops out. Without an open day the title just states the report.
    QTest::newRow("sick, new, no open day")
        << sickTodo(sickReport(1, u"Eva Maria Berger"_s, false, {})) << u"Eva B. ist krank gemeldet"_s
        << period + u" · neu"_s << red;
    // The later day is passed first on purpose: the title must name the earliest open duty, N
    // tomorrow, and count the other as one more. An acknowledged report gets no "neu".
    QTest::newRow("sick, two open days from tomorrow")
        << sickTodo(sickReport(2, u"Eva Berger"_s, true, {sickDay(kToday.addDays(2)), sickDay(kToday.addDays(1), false, u"N"_s)}))
        << u"Eva B. ist krank – N morgen ohne Ersatz"_s << period + u" · 1 weiterer Dienst offen"_s << red;
    // Without a duty label the title falls back to the word "Dienst". Of three open days today's
    // goes into the title, which leaves 2 and needs the plural.
    QTest::newRow("sick, three open days, no duty label")
        << sickTodo(sickReport(3, u"Eva Berger"_s, false, {sickDay(kToday, false, std::nullopt), sickDay(kToday.addDays(1)),
                                                           sickDay(kToday.addDays(5))}))
        << u"Eva B. ist krank – Dienst heute ohne Ersatz"_s << period + u" · 2 weitere Dienste offen · neu"_s
        << red;
    // Beyond tomorrow the title switches from a word to weekday and date: today plus 3 is Friday
    // 13 March. With no further open day and no "neu", the subtitle is the bare period.
    QTest::newRow("sick, first open day later")
        << sickTodo(sickReport(4, u"Eva Berger"_s, true, {sickDay(kToday.addDays(3))}))
        << u"Eva B. ist krank – F Fr 13.03. ohne Ersatz"_s << period << red;

    // The swap is for tomorrow, yet it is shown with its date; the words for today and tomorrow
    // belong to the sick rows.
    QTest::newRow("swap without violations") << AdminTodo{SwapTodo{swap(5)}} << u"Tausch Eva B. ⇄ Lena A. (Mi 11.03.)"_s
                                             << u"F gegen frei · beide haben zugestimmt"_s << blue;
    SwapRequestDto twoDays = swap(6, SwapStatus::AwaitingApproval, 2);
    // The second day has nothing on one side, shown as "frei", and an own time without a label on
    // the other, shown as its hours. Days and exchanges are joined by commas in the same order.
    twoDays.items.append(SwapItemDto{kToday.addDays(2), std::nullopt, ownTime(LocalTime(6, 30), LocalTime(12, 0))});
    QTest::newRow("swap of two days with two violations")
        << AdminTodo{SwapTodo{twoDays}} << u"Tausch Eva B. ⇄ Lena A. (Mi 11.03., Do 12.03.)"_s
        << u"F gegen frei, frei gegen 06:30–12:00 · beide haben zugestimmt · 2 neue Verstöße"_s << blue;
    // A single violation takes the singular; the case above covers the plural.
    QTest::newRow("swap with one violation") << AdminTodo{SwapTodo{swap(7, SwapStatus::AwaitingApproval, 1)}}
                                             << u"Tausch Eva B. ⇄ Lena A. (Mi 11.03.)"_s
                                             << u"F gegen frei · beide haben zugestimmt · 1 neuer Verstoß"_s
                                             << blue;

    // A group id alone does not make a range: with one request in the group, the wording for a
    // single day is used.
    QTest::newRow("a single request of a range group")
        << timeOffTodo({request(8, kLedStation, kToday.addDays(3), u"g-1"_s)}) << u"NG-Tag für Lena A. am Fr 13.03."_s
        << u"Ganzer Tag, 7:42 h"_s << slate;
    // An early end shows the new end of work and the time it costs, so 120 minutes become 2:00 h.
    TimeOffRequestDto early = request(9, kLedStation, kToday.addDays(3));
    early.kind = TimeOffKind::EarlyEnd;
    early.newEnd = LocalTime(13, 0);
    early.minutes = 120;
    QTest::newRow("an early end") << timeOffTodo({early}) << u"Früher gehen für Lena A. am Fr 13.03."_s
                                  << u"Früher gehen bis 13:00, 2:00 h"_s << slate;
    // The requests arrive as Saturday, Friday, Sunday, but the title must run from Friday 13 to
    // Sunday 15 March. The hours are summed, 3 × 7:42 h = 23:06 h, and the station name follows
    // because the flag is set.
    QTest::newRow("a range of another station")
        << timeOffTodo({request(12, kOtherStation, kToday.addDays(4), u"g-2"_s), request(11, kOtherStation, kToday.addDays(3), u"g-2"_s),
                        request(13, kOtherStation, kToday.addDays(5), u"g-2"_s)},
                       true)
        << u"NG für Lena A.: Fr 13.03. – So 15.03. · 3 Tage"_s << u"Ganzer Tag, 23:06 h · Chirurgie"_s
        << slate;
    TimeOffRequestDto poor = request(14, kLedStation, kToday.addDays(3));
    // The full day costs 7:42 h, which is 462 minutes. A balance of 100 does not cover that, so
    // the subtitle gets the note.
    poor.balanceBeforeMinutes = 100;
    QTest::newRow("a balance that does not reach") << timeOffTodo({poor}) << u"NG-Tag für Lena A. am Fr 13.03."_s
                                                   << u"Ganzer Tag, 7:42 h · Guthaben reicht nicht"_s
                                                   << slate;
}

void AdminTodosTest::lookTexts()
{
    QFETCH(AdminTodo, todo);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QColor, accent);
    // Today is passed in and not read from a clock, because the words for today and tomorrow in
    // the titles depend on it.
    const TodoLook look = todoLook(todo, kToday);
    QCOMPARE(look.title, title);
    QCOMPARE(look.subtitle, subtitle);
    QCOMPARE(look.accent, accent);
}

VELMORANTHIX_TEST_MAIN(AdminTodosTest)

} // namespace admin_todos_test
#include "admin_todos_test.moc"
