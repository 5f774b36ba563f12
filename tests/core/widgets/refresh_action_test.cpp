// F5 and the refresh button against the loopback server: the data stays while
// the list reloads, a failure shows as a snack bar and leaves the data.

#include "core/api/api_client.h"
#include "core/state/provider.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include "core/api/http_client.h"
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace refresh_action_test {

using namespace testing_support;

namespace {

// Each test runs a real request path: a provider fetches the station names through an API client,
// a view shows them in one label, and the refresh action loads the same provider again. The client
// provider yields a null pointer by default, so init must override it in the scope before the view
// starts to watch. Tests set the server's answer first, show the window, and then change the
// answer for the reload. They judge the result by the label, the view's state, the request count
// and the finished signal.
const Provider<std::shared_ptr<ApiClient>> refreshTestClientProvider("refreshTestClient", [](Ref &) {
    return std::shared_ptr<ApiClient>();
});

// The station names, in the server's order.
const FutureProvider<QStringList> refreshTestStationsProvider("refreshTestStations", [](Ref ref) -> QCoro::Task<QStringList> {
    const auto client = ref.watch(refreshTestClientProvider);
    // The path is added to the client's base URL, which ends in /api, so the server sees
    // /api/stations; the tests register and count that longer path.
    const Json body = co_await client->get(QStringLiteral("/stations"));
    QStringList names;
    for (const Json &station : body)
        names << QString::fromStdString(station.at("name").get<std::string>());
    co_return names;
});

Json stationsBody(const QStringList &names)
{
    // Starting from an explicit array makes an empty list of names [] and not null. One name gives
    // [{"name": "Interne 3"}].
    Json body = Json::array();
    for (const QString &name : names)
        body.push_back({{"name", name.toStdString()}});
    return body;
}

HttpTestServer::Reply unavailable()
{
    // The message is what the snack bar must show word for word in the failed reload test.
    return HttpTestServer::Reply::json(503, {{"code", "UNAVAILABLE"}, {"message", "Wartung bis 6 Uhr."}});
}

} // namespace

class RefreshActionTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // Static, so that the theme outlives every window the tests create.
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    // Runs before every test and every data row, so request counts start at zero. The order
    // matters: the client needs the server's URL, and the view and the action need the scope with
    // its override in place.
    void init()
    {
        m_server = std::make_unique<HttpTestServer>();
        m_http = makeHttpClient();
        m_scope = std::make_unique<ProviderScope>();
        m_scope->overrideWithValue(refreshTestClientProvider,
                                   std::make_shared<ApiClient>(m_server->url(QStringLiteral("/api")), m_http));
        m_window = std::make_unique<QWidget>();
        m_window->resize(640, 480);
        auto *layout = new QVBoxLayout(m_window.get());
        m_page = new QWidget(m_window.get());
        layout->addWidget(m_page);
        auto *pageLayout = new QVBoxLayout(m_page);
        m_view = AsyncValueView<QStringList>::watching(
            *m_scope, refreshTestStationsProvider,
            [](const QStringList &names, QWidget *current) -> QWidget * {
                // The builder is handed the widget now shown. A label from an earlier load is
                // reused with new text; a new one is made only when there is none.
                auto *label = qobject_cast<QLabel *>(current);
                if (!label) {
                    label = new QLabel;
                    label->setObjectName(QStringLiteral("station-names"));
                }
                label->setText(names.join(QStringLiteral(", ")));
                return label;
            },
            m_page);
        // Needed for the failed reload: without it the error could take the place of the names
        // already loaded.
        m_view->setKeepDataOnError(true);
        pageLayout->addWidget(m_view);
        m_refresh = RefreshAction::forProvider(m_page, *m_scope, refreshTestStationsProvider);
        pageLayout->addWidget(m_refresh->button());
    }

    // Takes things down in the reverse order of init: the window first, as its view and action
    // work on the scope, and the server last. A scope that a test has already reset is no problem,
    // since resetting an empty pointer does nothing.
    void cleanup()
    {
        m_window.reset();
        m_scope.reset();
        m_http.reset();
        m_server.reset();
    }

    void reloadKeepsTheDataWhileItRuns_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F5") << true;
        QTest::newRow("button") << false;
    }

    void reloadKeepsTheDataWhileItRuns()
    {
        QFETCH(bool, byKey);
        m_server->on("GET", QStringLiteral("/api/stations"), HttpTestServer::Reply::json(stationsBody({"Interne 3", "Chirurgie 1"})));
        showWindow();
        QVERIFY(waitForNames(QStringLiteral("Interne 3, Chirurgie 1")));

        // This replaces the first answer. The delay of 400 ms holds the reload open long enough to
        // check the busy state and the old names, and lets the wait below start before the
        // finished signal comes.
        m_server->on("GET", QStringLiteral("/api/stations"),
                     HttpTestServer::Reply::json(stationsBody({"Interne 3", "Chirurgie 1", "Geriatrie"})).delayed(400));
        QSignalSpy finished(m_refresh, &RefreshAction::finished);
        if (byKey)
            QVERIFY(pressKey(m_refresh->button(), Qt::Key_F5));
        else
            QVERIFY(click(m_refresh->button()));
        QVERIFY(m_refresh->isBusy());
        QVERIFY(!m_refresh->button()->isEnabled());
        // A second press while it runs starts nothing.
        m_refresh->trigger();
        // One request from the first load and one from the reload; had the second press started
        // another, there would be three. The count is checked again after the end, when a late
        // request would show too.
        QTRY_VERIFY(m_server->count("GET", QStringLiteral("/api/stations")) == 2);
        QCOMPARE(m_view->shown(), AsyncValueViewBase::Shown::Data);
        QCOMPARE(namesShown(), QStringLiteral("Interne 3, Chirurgie 1"));

        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(!m_refresh->isBusy());
        QVERIFY(m_refresh->button()->isEnabled());
        QCOMPARE(namesShown(), QStringLiteral("Interne 3, Chirurgie 1, Geriatrie"));
        QCOMPARE(m_server->count("GET", QStringLiteral("/api/stations")), 2);
        QVERIFY(!SnackBar::current(m_window.get()));
    }

    void failedReloadShowsASnackBarAndKeepsTheData()
    {
        m_server->on("GET", QStringLiteral("/api/stations"), HttpTestServer::Reply::json(stationsBody({"Interne 3"})));
        showWindow();
        QVERIFY(waitForNames(QStringLiteral("Interne 3")));

        m_server->on("GET", QStringLiteral("/api/stations"), unavailable());
        // One spy serves both reloads, so the failed one is entry 0 and the later good one is
        // entry 1.
        QSignalSpy finished(m_refresh, &RefreshAction::finished);
        m_refresh->trigger();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(SnackBar::current(m_window.get()));
        QCOMPARE(SnackBar::current(m_window.get())->text(), QStringLiteral("Wartung bis 6 Uhr."));
        QCOMPARE(m_view->shown(), AsyncValueViewBase::Shown::Data);
        QCOMPARE(namesShown(), QStringLiteral("Interne 3"));

        // The next try that works shows the new list.
        m_server->on("GET", QStringLiteral("/api/stations"), HttpTestServer::Reply::json(stationsBody({"Geriatrie"})));
        m_refresh->trigger();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(1).at(0).toBool(), true);
        QCOMPARE(namesShown(), QStringLiteral("Geriatrie"));
    }

    void failedFirstLoadStillShowsTheErrorView()
    {
        m_server->on("GET", QStringLiteral("/api/stations"), unavailable());
        showWindow();
        // Keeping data on error has nothing to keep here, because no load has succeeded yet, so
        // the error view appears.
        QTRY_COMPARE(m_view->shown(), AsyncValueViewBase::Shown::Error);
        m_server->on("GET", QStringLiteral("/api/stations"), HttpTestServer::Reply::json(stationsBody({"Interne 3"})));
        QVERIFY(pressKey(m_refresh->button(), Qt::Key_F5));
        QVERIFY(waitForNames(QStringLiteral("Interne 3")));
    }

    void hiddenPageIgnoresTheKey()
    {
        m_server->on("GET", QStringLiteral("/api/stations"), HttpTestServer::Reply::json(stationsBody({"Interne 3"})));
        showWindow();
        QVERIFY(waitForNames(QStringLiteral("Interne 3")));
        // Pages under the one shown (a navigator's stack) keep their action but not the key.
        m_page->hide();
        // The key goes to the window, as the button is hidden along with its page. The count of 1
        // below is the first load alone.
        QTest::keyClick(m_window.get(), Qt::Key_F5);
        QVERIFY(!m_refresh->isBusy());
        QCOMPARE(m_server->count("GET", QStringLiteral("/api/stations")), 1);
    }

    void pageGoneDuringReloadEndsQuietly()
    {
        m_server->on("GET", QStringLiteral("/api/stations"), HttpTestServer::Reply::json(stationsBody({"Interne 3"})));
        showWindow();
        QVERIFY(waitForNames(QStringLiteral("Interne 3")));
        // The delay makes sure the page is deleted before the failure arrives.
        m_server->on("GET", QStringLiteral("/api/stations"), unavailable().delayed(100));
        m_refresh->trigger();
        // Deleting the page deletes the view inside it too, so the rest of the test looks only at
        // the server, the scope and the window.
        delete m_page;
        m_page = nullptr;
        // The reload ends with the page gone: no snack bar for a page nobody sees.
        QTRY_COMPARE(m_server->count("GET", QStringLiteral("/api/stations")), 2);
        // Waits until the failure has reached the provider; checking for a snack bar earlier would
        // pass without proving anything.
        QTRY_VERIFY(!m_scope->read(refreshTestStationsProvider).isLoading());
        QVERIFY(!SnackBar::current(m_window.get()));
    }

    void scopeGoneDuringReloadEndsTheWait()
    {
        m_server->on("GET", QStringLiteral("/api/stations"), HttpTestServer::Reply::json(stationsBody({"Interne 3"})));
        showWindow();
        QVERIFY(waitForNames(QStringLiteral("Interne 3")));
        HttpTestServer::Reply stall;
        stall.stall = true;
        m_server->on("GET", QStringLiteral("/api/stations"), stall);
        QSignalSpy finished(m_refresh, &RefreshAction::finished);
        m_refresh->trigger();
        QVERIFY(m_refresh->isBusy());
        m_scope.reset();
        // A reload that can never answer must not leave the page busy for good,
        // and it ends with the scope, before any event loop runs again: its
        // frames would otherwise stay for good when none does.
        QCOMPARE(finished.count(), 1);
        // The signal carries true although no new data came: the end of the scope is not reported
        // as a failed reload.
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(!m_refresh->isBusy());
    }

private:
    void showWindow()
    {
        m_window->show();
        m_window->activateWindow();
        // Qt shortcuts fire only in the active window, so being visible is not enough for F5.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    [[nodiscard]] QString namesShown() const
    {
        auto *label = findWidget<QLabel>(m_view, QStringLiteral("station-names"));
        // Empty while no label exists, which lets waitForNames poll before the first answer is in.
        return label ? label->text() : QString();
    }

    [[nodiscard]] bool waitForNames(const QString &names) const
    {
        return waitUntil([this, names] { return namesShown() == names; });
    }

    // Members are destroyed in reverse order of declaration, so the order here, window after scope
    // after client after server, matches cleanup.
    std::unique_ptr<HttpTestServer> m_server;
    std::shared_ptr<HttpClient> m_http;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QWidget> m_window;
    QWidget *m_page = nullptr;
    AsyncValueView<QStringList> *m_view = nullptr;
    RefreshAction *m_refresh = nullptr;
};

VELMORANTHIX_TEST_MAIN(RefreshActionTest)

} // namespace refresh_action_test
#include "refresh_action_test.moc"
