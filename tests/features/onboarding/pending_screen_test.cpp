// The pending page of a join request, through the real window and router
// against the loopback server, with the silent refresh shortened.

#include "core/auth/auth_controller.h"
#include "core/auth/auth_timings.h"
#include "core/models/json_utils.h"
#include "core/notifications/notifications_revision.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "features/onboarding/onboarding_actions.h"
#include "features/onboarding/pending_screen.h"
#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

namespace pending_screen_test {

using namespace testing_support;
using Reply = HttpTestServer::Reply;
using namespace std::chrono_literals;

namespace {

// Built from a date and a time alone, so it is local time, and the expected summaries can spell
// out 09:41 in any time zone.
const QDateTime kRequestedAt(QDate(2026, 3, 2), QTime(9, 41));

// Absent and empty station names are passed on unchanged, because the summary is tested with both.
JoinRequestDto joinRequest(std::optional<QString> stationName, JoinVia via)
{
    JoinRequestDto request;
    request.stationId = 7;
    request.stationName = std::move(stationName);
    request.via = via;
    request.requestedAt = kRequestedAt;
    return request;
}

// Starts from the default fixture user, who has an organization; first() relies on that. The
// stations are emptied and the request is attached to the organization, so the answer describes
// someone who has asked to join Interne 3 but belongs to no station yet.
MeDto pendingMe()
{
    FixtureUser user;
    user.status = MembershipStatus::Pending;
    user.stations = {};
    MeDto me = user.me();
    me.organizations.first().joinRequest = joinRequest(QStringLiteral("Interne 3"), JoinVia::Qr);
    return me;
}

// The unchanged fixture user. Served after a pending start, this answer sends the app on to /plan.
MeDto confirmedMe()
{
    return FixtureUser().me();
}

} // namespace

// Tests that open the page go through startPending(), then change the server's answers and act
// through the window. Whether a refresh took place is read from the number of GET /api/me requests
// the loopback server has counted, compared with a number noted beforehand in the same test.
class PendingScreenTest final : public QObject {
    Q_OBJECT

private:
    // Created in init() and destroyed in cleanup(), which Qt Test runs around each test function
    // and each data row, so no server answers, request counts or snack bars carry over.
    std::unique_ptr<AppFixture> m_app;

    QWidget *window() const { return m_app->window(); }
    [[nodiscard]] int meRequests() const { return m_app->server().count("GET", QStringLiteral("/api/me")); }

    // Brings the app to the pending page in two stages. The server first answers with a pending
    // membership, whatever the test wants later, and `me` replaces that answer once the page is
    // up. The default refresh of one hour keeps the timer out of tests that don't concern it;
    // timer tests pass milliseconds instead.
    void startPending(std::chrono::milliseconds refresh = 1h, const Reply &me = Reply::json(pendingMe().toJson()))
    {
        m_app->signIn();
        m_app->server().on("GET", QStringLiteral("/api/me"), Reply::json(pendingMe().toJson()));
        // Registered before start(), so that the page is created with this refresh interval.
        m_app->setScopeSetup([refresh](ProviderScope &scope) {
            AuthTimings timings;
            timings.pendingRefresh = refresh;
            scope.overrideWithValue(authTimingsProvider, timings);
        });
        QVERIFY(m_app->start(QStringLiteral("/pending")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/pending"), 10000);
        QVERIFY(m_app->waitForScreen(QStringLiteral("pending-screen")));
        // Swapped only now: a confirmed or failing answer during the start would keep the app from
        // settling on /pending.
        m_app->server().on("GET", QStringLiteral("/api/me"), me);
    }

    // True only if all three buttons exist and share the given state. A missing button or a mixed
    // state gives false for either argument, so actionsEnabled(false) is stricter than
    // !actionsEnabled(true).
    [[nodiscard]] bool actionsEnabled(bool enabled) const
    {
        for (const QString &name : {QStringLiteral("pending-check"), QStringLiteral("pending-other"),
                                    QStringLiteral("pending-withdraw")}) {
            auto *button = findWidget<QPushButton>(window(), name);
            if (!button || button->isEnabled() != enabled)
                return false;
        }
        return true;
    }

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void init() { m_app = std::make_unique<AppFixture>(); }
    void cleanup() { m_app.reset(); }

    // One organization is altered from row to row. Each row stores its own copy, so later changes
    // leave earlier rows alone. Without a usable station name the summary falls back to the
    // organization, as in "Klinikum Nord · in der Nähe · 09:41".
    void summaryNamesTheRequest_data()
    {
        QTest::addColumn<std::optional<MeOrganization>>("pending");
        QTest::addColumn<QString>("summary");
        MeOrganization organization = pendingMe().organizations.first();
        QTest::newRow("station, QR and time") << std::optional(organization) << QStringLiteral("Interne 3 · per QR-Code · 09:41");
        organization.joinRequest = joinRequest(std::nullopt, JoinVia::Nearby);
        QTest::newRow("without station name") << std::optional(organization)
                                              << QStringLiteral("Klinikum Nord · in der Nähe · 09:41");
        // An empty name has to be treated like an absent one; otherwise the summary would begin
        // with a bare separator.
        organization.joinRequest = joinRequest(QString(), JoinVia::Code);
        QTest::newRow("empty station name") << std::optional(organization) << QStringLiteral("Klinikum Nord · per Code · 09:41");
        // Without a request there is neither a way of joining nor a time to show, so the
        // organization's name stands alone.
        organization.joinRequest.reset();
        QTest::newRow("without request") << std::optional(organization) << QStringLiteral("Klinikum Nord");
        // With no organization at all, the summary is the plain word "gesendet".
        QTest::newRow("nothing pending") << std::optional<MeOrganization>() << QStringLiteral("gesendet");
    }
    void summaryNamesTheRequest()
    {
        QFETCH(std::optional<MeOrganization>, pending);
        QFETCH(QString, summary);
        QCOMPARE(joinRequestSummary(pending), summary);
    }

    // The request travels as JSON from the server to the page here, so this also covers the way
    // station, joining method and time survive that trip, which the summary test above skips.
    void pageShowsTheRequest()
    {
        startPending();
        auto *detail = waitForWidget<QLabel>(window(), QStringLiteral("pending-step-request-detail"));
        QVERIFY(detail);
        QCOMPARE(detail->text(), QStringLiteral("Interne 3 · per QR-Code · 09:41"));
        QCOMPARE(findWidget<QLabel>(window(), QStringLiteral("pending-step-account-detail"))->text(),
                 QStringLiteral("anna@example.at"));
        QVERIFY(actionsEnabled(true));
        QVERIFY(findWidget(window(), QStringLiteral("onboarding-progress")));
    }

    void manualCheck_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("still pending") << false;
        QTest::newRow("confirmed meanwhile") << true;
    }
    // The timer is set to one hour, so the click is what fetches the new answer. A confirmed
    // membership leads to /plan without a message; an unchanged one has to be told, since the user
    // asked for the check.
    void manualCheck()
    {
        QFETCH(bool, confirmed);
        startPending(1h, Reply::json((confirmed ? confirmedMe() : pendingMe()).toJson()));
        QVERIFY(clickNamed(window(), QStringLiteral("pending-check")));
        if (confirmed) {
            QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/plan"), 5000);
            QCOMPARE(m_app->snackText(), QString());
        } else {
            QTRY_COMPARE(m_app->snackText(),
                         QStringLiteral("Noch nicht bestätigt – du bekommst eine Mitteilung, sobald es so weit ist."));
            // Retried, because the snack bar may appear before the check has released the buttons.
            QTRY_VERIFY(actionsEnabled(true));
        }
    }

    // Runs the same 503 answer through both ways of refreshing: the click must show the server's
    // message, the timer must not.
    void failedManualCheckIsToldAndTheTimerIsSilent()
    {
        startPending(1h, Reply::json(503, Json{{"error", "UNAVAILABLE"}, {"message", "Server überlastet"}}));
        QVERIFY(clickNamed(window(), QStringLiteral("pending-check")));
        QTRY_COMPARE(m_app->snackText(), QStringLiteral("Server überlastet"));
        QTRY_VERIFY(actionsEnabled(true));
        // Hidden so that the same text showing up again can only come from a later refresh.
        SnackBar::current(window())->hide();
        const int before = meRequests();
        QTimer *timer = findWidget<PendingScreen>(window(), QStringLiteral("pending-screen"))->refreshTimer();
        // Changing the interval of a running QTimer restarts it with the new value, so the hour
        // shrinks to 20 ms. An inactive timer would stay inactive and the wait below would time
        // out.
        timer->setInterval(20);
        QTRY_VERIFY(meRequests() > before);
        // The silent looks' answers are in before the snack bar is looked at.
        timer->stop();
        QVERIFY(m_app->settle());
        // Passes if there is no snack bar, if it is hidden, or if it shows something else. Only a
        // visible repeat of the error counts as a failure.
        QVERIFY(!SnackBar::current(window()) || !SnackBar::current(window())->isVisible()
                || SnackBar::current(window())->text() != QStringLiteral("Server überlastet"));
        QCOMPARE(m_app->location(), QStringLiteral("/pending"));
    }

    // A bumped notifications revision has to trigger a refresh by itself; the timer is an hour
    // away and cannot supply the request.
    void newRevisionRunsOneSilentRefresh()
    {
        startPending();
        // Lets requests from the start finish first, so they don't slip into the count after
        // `before`.
        QVERIFY(m_app->settle());
        const int before = meRequests();
        m_app->scope().controller(notificationsRevisionProvider).bump();
        QTRY_COMPARE(meRequests(), before + 1);
        QVERIFY(m_app->settle());
        // QTRY_COMPARE stops at the first match. Settling and comparing again catches a second
        // request that arrives a little later.
        QCOMPARE(meRequests(), before + 1);
        QCOMPARE(m_app->snackText(), QString());
    }

    void timerRefreshesAlsoUnderTheOnboardingPage()
    {
        startPending(80ms);
        const int before = meRequests();
        // Two further requests show that the timer repeats. The comparison is >= because more
        // ticks may pass between two polls.
        QTRY_VERIFY_WITH_TIMEOUT(meRequests() >= before + 2, 3000);
        QVERIFY(clickNamed(window(), QStringLiteral("pending-other")));
        QTRY_COMPARE(m_app->location(), QStringLiteral("/onboarding"));
        // Counted after the move to /onboarding. Two more are asked for because the first could
        // still stem from a tick just before the page was covered.
        const int covered = meRequests();
        QTRY_VERIFY_WITH_TIMEOUT(meRequests() >= covered + 2, 3000);
        // Back on the page; a silent refresh says nothing.
        QVERIFY(clickNamed(window(), QStringLiteral("onboarding-back")));
        QTRY_COMPARE(m_app->location(), QStringLiteral("/pending"));
        QCOMPARE(m_app->snackText(), QString());
    }

    // Answers take 600 ms while the timer ticks every 40 ms, which leaves room for roughly fifteen
    // ticks during one check. That makes the busy state long enough to observe.
    void busyDisablesTheActionsAndTheTimerWaits()
    {
        startPending(40ms, Reply::json(pendingMe().toJson()).delayed(600));
        auto *screen = findWidget<PendingScreen>(window(), QStringLiteral("pending-screen"));
        QTimer *timer = screen->refreshTimer();
        QSignalSpy ticks(timer, &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= 2);
        // Silent refreshes may overlap; let those under way end first.
        timer->stop();
        QVERIFY(m_app->settle());
        const int before = meRequests();
        // Context object for the connection below. It ends with this function and takes the
        // connection along, while the timer lives on until cleanup(); the lambda refers to locals
        // and must not be called after that.
        QObject probe;
        int ticksWhileBusy = 0;
        // Connected after the screen's own handler: it sees the tick once the screen has handled it.
        connect(timer, &QTimer::timeout, &probe, [&] { ticksWhileBusy += screen->isBusy() ? 1 : 0; });
        timer->start();
        QVERIFY(clickNamed(window(), QStringLiteral("pending-check")));
        QTRY_VERIFY(screen->isBusy());
        QVERIFY(actionsEnabled(false));
        // The ticks during the check send nothing of their own.
        QTRY_VERIFY(ticksWhileBusy >= 2);
        // The single extra request is the one from the click.
        QCOMPARE(meRequests(), before + 1);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), 3000);
        QVERIFY(actionsEnabled(true));
    }

    void withdrawal_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }
    // Cancelling must send nothing and keep the page; confirming must delete the membership once,
    // move to /onboarding and clear the remembered request.
    void withdrawal()
    {
        QFETCH(bool, confirm);
        // Shared between the two handlers below, which stay registered on the server after this
        // function has returned, so it cannot be a plain local variable.
        auto withdrawn = std::make_shared<bool>(false);
        FixtureUser nobody;
        nobody.withOrganization = false;
        startPending(1h);
        m_app->server().on("DELETE", QStringLiteral("/api/organizations/3/membership"), [withdrawn](const auto &) {
            *withdrawn = true;
            return Reply::empty(204);
        });
        // Answers according to the flag: pending until the DELETE has arrived, then a user without
        // an organization. Any refresh before the withdrawal therefore still sees the request.
        m_app->server().on("GET", QStringLiteral("/api/me"), [withdrawn, after = nobody.me().toJson()](const auto &) {
            return Reply::json(*withdrawn ? after : pendingMe().toJson());
        });
        QVERIFY(clickNamed(window(), QStringLiteral("pending-withdraw")));
        QVERIFY(waitForText(window(), QStringLiteral("Anfrage zurückziehen?")));
        QVERIFY(waitForText(window(), QStringLiteral("Deine Anfrage bei Interne 3 wird gelöscht. Du kannst danach einer "
                                                     "anderen Station beitreten.")));
        QVERIFY(clickText(window(), confirm ? QStringLiteral("Zurückziehen") : QStringLiteral("Abbrechen")));
        if (confirm) {
            QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/onboarding"), 5000);
            QCOMPARE(m_app->server().count("DELETE", QStringLiteral("/api/organizations/3/membership")), 1);
            QVERIFY(!m_app->scope().read(sentJoinRequestProvider));
        } else {
            // Gives a wrongly sent DELETE time to reach the server before zero is compared.
            QVERIFY(m_app->settle());
            QCOMPARE(m_app->server().count("DELETE", QStringLiteral("/api/organizations/3/membership")), 0);
            QCOMPARE(m_app->location(), QStringLiteral("/pending"));
            QVERIFY(actionsEnabled(true));
        }
    }

    // A refused withdrawal shows the server's own message, gives the buttons back and stays on
    // /pending, where /api/me still reports the request.
    void failedWithdrawalKeepsThePage()
    {
        startPending();
        m_app->server().on("DELETE", QStringLiteral("/api/organizations/3/membership"),
                           Reply::json(409, Json{{"error", "CONFLICT"}, {"message", "Schon bestätigt"}}));
        QVERIFY(clickNamed(window(), QStringLiteral("pending-withdraw")));
        QVERIFY(waitForText(window(), QStringLiteral("Anfrage zurückziehen?")));
        QVERIFY(clickText(window(), QStringLiteral("Zurückziehen")));
        QTRY_COMPARE(m_app->snackText(), QStringLiteral("Schon bestätigt"));
        QTRY_VERIFY(actionsEnabled(true));
        QCOMPARE(m_app->location(), QStringLiteral("/pending"));
    }
};

VELMORANTHIX_TEST_MAIN(PendingScreenTest)

} // namespace pending_screen_test
#include "pending_screen_test.moc"
