// The lists derived from the sick reports and the member's station contacts,
// against the loopback server.

#include "features/sick/sick_providers.h"

#include "core/api/api_client.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/session_providers.h"

#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/wait.h"
#include "sick_samples.h"

#include <QFloat16>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace sick_providers_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using testing_support::testSessionProvider;
using Reply = HttpTestServer::Reply;

namespace {

using Days = QList<std::pair<QDate, SickDayState>>;
using SickDays = QHash<QString, qint64>;

// Tests the providers that derive values from sick reports and station contacts, with a real
// client and stubbed replies. init points the scope's client at a fresh server and signs in a
// sample session; tests needing another role or station set the session again before they listen.
// Each test then holds a subscription, waits for the data to land, and compares the derived value.
// Where the requests themselves matter, it also checks what the server received.
Json listOf(const QList<SickReportDto> &reports)
{
    // Starts as an explicit array, so that an empty list is sent as [] and not as null.
    Json list = Json::array();
    for (const SickReportDto &r : reports)
        list.push_back(r.toJson());
    return list;
}

} // namespace

class SickProvidersTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ownSickDays_data();
    void ownSickDays();
    void unacknowledgedCount_data();
    void unacknowledgedCount();
    void contactsSelectedStationFirst_data();
    void contactsSelectedStationFirst();
    void focusDropsOnAccountChange();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
};

void SickProvidersTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<testing_support::TestScope>();
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // Lets a test change the session midway by setting testSessionProvider, without building a new
    // scope.
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    scope().controller(testSessionProvider).set(session());
}

void SickProvidersTest::cleanup()
{
    // The scope, whose client talks to the server, goes first.
    m_env.reset();
    m_server.reset();
}

void SickProvidersTest::ownSickDays_data()
{
    QTest::addColumn<QList<SickReportDto>>("reports");
    QTest::addColumn<SickDays>("expected");
    const QDate d1(2025, 3, 10), d2(2025, 3, 11), d3(2025, 3, 12);
    // The result maps an ISO day to the id of its report. 10.03. is marked and 11.03. skipped, so
    // both point to report 1; 12.03. is restored and 13.03. kept, so neither appears.
    QTest::newRow("marked and skipped count, restored and kept not")
        << QList<SickReportDto>{report({.id = 1, .days = Days{{d1, SickDayState::Marked}, {d2, SickDayState::Skipped},
                                                              {d3, SickDayState::Restored}}}),
                                report({.id = 2, .status = SickReportStatus::Ended,
                                        .days = Days{{d3.addDays(1), SickDayState::Kept}}})}
        << SickDays{{u"2025-03-10"_s, 1}, {u"2025-03-11"_s, 1}};
    // The report's status outweighs its days: even a marked day is dropped once the report is
    // withdrawn.
    QTest::newRow("withdrawn adds none")
        << QList<SickReportDto>{report({.id = 1, .status = SickReportStatus::Withdrawn,
                                        .days = Days{{d1, SickDayState::Marked}}})}
        << SickDays{};
    // Both reports hold 10.03., and the day goes to report 2, the later in the list. That it has
    // ended does not matter.
    QTest::newRow("the later report wins")
        << QList<SickReportDto>{report({.id = 1, .days = Days{{d1, SickDayState::Marked}}}),
                                report({.id = 2, .status = SickReportStatus::Ended,
                                        .days = Days{{d1, SickDayState::Skipped}}})}
        << SickDays{{u"2025-03-10"_s, 2}};
}

void SickProvidersTest::ownSickDays()
{
    QFETCH(QList<SickReportDto>, reports);
    QFETCH(SickDays, expected);
    m_server->on("GET", u"/api/me/sick-reports"_s, Reply::json(listOf(reports)));
    // Keeps a listener on the derived provider for the whole test, so that it stays in use while
    // the list loads.
    const ProviderSubscription held = scope().listen(mySickDaysProvider, [](const auto &) {});
    // Empty before the list lands.
    QCOMPARE(scope().read(mySickDaysProvider), (SickDays{}));
    // Waits for the source list, not the derived days: these are empty before loading too, so the
    // withdrawn row could not tell "loaded" from "not yet".
    QVERIFY(testing_support::waitUntil([&] { return scope().read(mySickReportsProvider).hasData(); }));
    QCOMPARE(scope().read(mySickDaysProvider), expected);
}

void SickProvidersTest::unacknowledgedCount_data()
{
    // The role travels as an int and is cast back with Role(role) when the session is built.
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("asks");
    QTest::newRow("lead") << int(Role::StationAdmin) << true << 1 << true;
    QTest::newRow("organisation admin") << int(Role::OrgAdmin) << true << 1 << true;
    // A member has no count to see, so no request may go out either; expected 0 and asks false
    // belong together.
    QTest::newRow("member") << int(Role::Member) << true << 0 << false;
    // The role would allow it, but without a selected station there is no list to ask for.
    QTest::newRow("no station") << int(Role::StationAdmin) << false << 0 << false;
}

void SickProvidersTest::unacknowledgedCount()
{
    QFETCH(int, role);
    QFETCH(bool, selected);
    QFETCH(int, expected);
    QFETCH(bool, asks);
    // Counted: active and unacknowledged only.
    m_server->on("GET", u"/api/stations/7/sick-reports"_s,
                 Reply::json(listOf({report({.id = 1}), report({.id = 2, .acknowledged = true}),
                                     report({.id = 3, .status = SickReportStatus::Ended})})));
    // Replaces the session from init before anything listens, so the first load already sees this
    // role and station.
    scope().controller(testSessionProvider)
        .set(session({.role = Role(role), .selected = selected ? std::optional<qint64>(kStation) : std::nullopt}));
    const ProviderSubscription held = scope().listen(unacknowledgedSickReportCountProvider, [](const int &) {});
    // Before a reply has landed the count reads 0 and not an error, whatever the role.
    QCOMPARE(scope().read(unacknowledgedSickReportCountProvider), 0);
    if (asks) {
        // Of the three reports only the first counts: the second is acknowledged, the third has
        // ended. So the value moves from 0 to 1.
        QVERIFY(testing_support::waitUntil(
            [&] { return scope().read(unacknowledgedSickReportCountProvider) == expected; }));
    } else {
        // Zero is also the starting value, so waiting for it would prove nothing. The scope is
        // left to settle, and the empty request list then shows that nothing was asked.
        QVERIFY(testing_support::settle(scope()));
        QCOMPARE(scope().read(unacknowledgedSickReportCountProvider), 0);
        QCOMPARE(m_server->requests().size(), 0);
    }
}

void SickProvidersTest::contactsSelectedStationFirst_data()
{
    QTest::addColumn<QList<qint64>>("membership");
    QTest::addColumn<qint64>("selected");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::addColumn<QStringList>("asked");
    // Station 8 fails: left out, the next still asked.
    QTest::newRow("selected moved first") << QList<qint64>{8, 9, 7} << qint64(7) << QList<qint64>{7, 9}
                                          << QStringList{u"/api/stations/7/contacts"_s, u"/api/stations/8/contacts"_s,
                                                         u"/api/stations/9/contacts"_s};
    // Station 7 is not in the membership and is still asked first. The others keep their order, 9
    // then 8, and the failing 8 is missing from the result.
    QTest::newRow("selected outside the membership") << QList<qint64>{9, 8} << qint64(7) << QList<qint64>{7, 9}
                                                     << QStringList{u"/api/stations/7/contacts"_s,
                                                                    u"/api/stations/9/contacts"_s,
                                                                    u"/api/stations/8/contacts"_s};
}

void SickProvidersTest::contactsSelectedStationFirst()
{
    QFETCH(QList<qint64>, membership);
    QFETCH(qint64, selected);
    QFETCH(QList<qint64>, expected);
    QFETCH(QStringList, asked);
    for (const qint64 id : {7, 9})
        m_server->on("GET", u"/api/stations/%1/contacts"_s.arg(id),
                     Reply::json(contacts(id, u"Station %1"_s.arg(id), {contact(id, u"Leitung"_s, u"0664 %1"_s.arg(id))})
                                     .toJson()));
    // The failing station. Its error must not turn the whole list into an error, so the wait for
    // hasData below still succeeds.
    m_server->on("GET", u"/api/stations/8/contacts"_s, Reply::json(500, Json{{"error", "INTERNAL"}}));
    scope().controller(testSessionProvider).set(session({.stations = membership, .selected = selected}));
    const ProviderSubscription held = scope().listen(mySickContactsProvider, [](const auto &) {});
    QVERIFY(testing_support::waitUntil([&] { return scope().read(mySickContactsProvider).hasData(); }));
    QList<qint64> ids;
    const auto contacts = scope().read(mySickContactsProvider);
    for (const StationContactsDto &station : contacts.value())
        ids.append(station.stationId);
    QCOMPARE(ids, expected);
    // One after the other, in that order.
    QStringList paths;
    for (const auto &request : m_server->requests())
        paths.append(request.path);
    // Compares the complete list of paths, so a repeated or additional request fails the test as
    // well as a wrong order.
    QCOMPARE(paths, asked);
}

void SickProvidersTest::focusDropsOnAccountChange()
{
    // Ties the active account to the session's user id, so that changing the user below counts as
    // an account change.
    scope().overrideWith(activeAccountIdProvider, [](Ref &ref) -> std::optional<QString> {
        const std::optional<Session> session = ref.watch(testSessionProvider);
        return session ? std::optional<QString>(QString::number(session->user.id)) : std::nullopt;
    });
    // The listener keeps the focus provider in use between setting the focus and switching the
    // user.
    const ProviderSubscription held = scope().listen(sickReportFocusProvider, [](const auto &) {});
    scope().controller(sickReportFocusProvider).set(qint64(5));
    QCOMPARE(scope().read(sickReportFocusProvider), std::optional<qint64>(5));
    // A copy of the sample session that differs only in the user id, so nothing else can be the
    // reason for the reset.
    std::optional<Session> other = session();
    other->user.id = 200;
    scope().controller(testSessionProvider).set(other);
    // Read directly after the switch, without waiting: the old account's focus must not be visible
    // to the new one even briefly.
    QCOMPARE(scope().read(sickReportFocusProvider), std::nullopt);
}

VELMORANTHIX_TEST_MAIN(SickProvidersTest)

} // namespace sick_providers_test
#include "sick_providers_test.moc"
