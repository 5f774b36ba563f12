// The home widget in the whole program: the root keeps the synchroniser's
// triggers alive, a stored account's start writes one snapshot, the own
// shifts hand their month over, and signing out writes the signed-out one.
// Without a bridge registered the program asks the server nothing for it.

#include "core/auth/auth_controller.h"
#include "core/home_widget/home_widget_sync.h"
#include "core/models/json_utils.h"
#include "core/router/app_router.h"

#include "home_widget_fixtures.h"
#include "support/app_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"

#include <QFloat16> // QCOMPARE of a Json value looks at the qfloat16 overload
#include <QTest>

namespace home_widget_app_test {

using namespace Qt::StringLiterals;
using home_widget_fixtures::entry;
using testing_support::AppFixture;
using testing_support::FakeHomeWidgetAdapter;
using testing_support::waitUntil;
using Reply = HttpTestServer::Reply;

namespace {

const QDateTime kNow(QDate(2025, 3, 10), QTime(10, 0));
const QString kShifts = u"/api/me/shifts"_s;

void serve(AppFixture &app)
{
    app.signIn();
    app.setNow(kNow);
    const QList<MyShiftDto> shifts{entry({.date = QDate(2025, 3, 11)}), entry({.date = QDate(2025, 4, 2)})};
    app.server().on("GET", kShifts, [shifts](const HttpTestServer::Request &request) {
        const QDate from = QDate::fromString(request.queryValue(u"from"_s), Qt::ISODate);
        const QDate to = QDate::fromString(request.queryValue(u"to"_s), Qt::ISODate);
        Json list = Json::array();
        for (const MyShiftDto &shift : shifts) {
            if (shift.date >= from && shift.date <= to)
                list.push_back(shift.toJson());
        }
        return Reply::json(list);
    });
    app.server().on("GET", u"/api/me/swaps"_s, Reply::json(Json::array()));
    app.server().on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array()));
    app.server().on("*", u"/api/auth/*"_s, Reply::empty(204));
}

// The synchroniser's own request: the whole load range. (Its incoming swap
// count is the same request as the Forum badge's, so it tells nothing here.)
int widgetRequests(AppFixture &app)
{
    int count = 0;
    for (const HttpTestServer::Request &request : app.server().requests()) {
        const bool range = request.path == kShifts && request.queryValue(u"to"_s) == u"2025-04-10"_s;
        count += range ? 1 : 0;
    }
    return count;
}

} // namespace

class HomeWidgetAppTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void startOwnShiftsAndSignOut();
    void withoutBridgeNothingIsAsked();
};

void HomeWidgetAppTest::startOwnShiftsAndSignOut()
{
    AppFixture app;
    serve(app);
    const auto adapter = std::make_shared<FakeHomeWidgetAdapter>();
    app.setScopeSetup([adapter](ProviderScope &scope) {
        scope.overrideWithValue(homeWidgetAdapterProvider, std::shared_ptr<HomeWidgetAdapter>(adapter));
    });
    const auto saved = [&adapter](qsizetype index) {
        return Json::parse(adapter->saves.value(index).text.toStdString());
    };

    QVERIFY(app.start(u"/plan"_s));
    QCOMPARE(app.location(), u"/plan"_s);
    QVERIFY(waitUntil([&] { return adapter->saves.size() >= 1; }));
    QVERIFY(app.settle());
    QCOMPARE(adapter->saves.size(), 1);
    QCOMPARE(saved(0).at("loggedIn"), Json(true));
    QCOMPARE(saved(0).at("upcoming").size(), std::size_t(2));

    // The screen's month goes to the snapshot without a load of its own.
    app.server().clearLog();
    app.router().go(u"/my-shifts"_s);
    QVERIFY(waitUntil([&] { return adapter->saves.size() >= 2; }));
    QCOMPARE(app.server().count("GET", kShifts), 1);
    QCOMPARE(app.server().last("GET", kShifts)->queryValue(u"to"_s), u"2025-03-31"_s);
    QCOMPARE(saved(1).at("loggedIn"), Json(true));
    QCOMPARE(widgetRequests(app), 0);

    QCoro::waitFor(app.scope().controller(authControllerProvider).logoutAll());
    QVERIFY(waitUntil([&] { return saved(adapter->saves.size() - 1).at("loggedIn") == Json(false); }));
    QCOMPARE(saved(adapter->saves.size() - 1).at("month"), Json(nullptr));
}

void HomeWidgetAppTest::withoutBridgeNothingIsAsked()
{
    AppFixture app;
    serve(app);
    QVERIFY(app.start(u"/plan"_s));
    app.router().go(u"/my-shifts"_s);
    QVERIFY(waitUntil([&] { return app.server().count("GET", kShifts) >= 1; }));
    QVERIFY(app.settle());

    QVERIFY(!app.scope().read(homeWidgetSyncProvider)->isEnabled());
    // Only the screen's month; no widget range.
    QCOMPARE(app.server().count("GET", kShifts), 1);
    QCOMPARE(widgetRequests(app), 0);
    QCoro::waitFor(app.scope().controller(authControllerProvider).logoutAll());
}

VELMORANTHIX_TEST_MAIN(HomeWidgetAppTest)

} // namespace home_widget_app_test
#include "home_widget_app_test.moc"
