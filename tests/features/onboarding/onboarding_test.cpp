// The onboarding page and the founding of an organisation, through the real
// window and router against the loopback server.

#include "core/auth/auth_controller.h"
#include "core/models/json_utils.h"
#include "core/models/organization_models.h"
#include "core/router/app_router.h"
#include "core/session/session_controller.h"
#include "core/theme/app_theme.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "features/onboarding/found_organization_form.h"
#include "features/onboarding/onboarding_screen.h"
#include "support/app_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace onboarding_test {

using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// Nora Neu, signed in, of no organisation.
FixtureUser newcomer()
{
    FixtureUser user;
    // The first name stays what the fixture gives it, so the page greets this user as "Anna", not
    // "Nora".
    user.displayName = QStringLiteral("Nora Neu");
    user.withOrganization = false;
    return user;
}

// Goes through the DTO's own toJson(), so the answer is written in the program's own format. The
// fixed UTC time keeps it the same on each machine and day.
Json organizationJson(qint64 id, const QString &name)
{
    OrganizationDto organization;
    organization.id = id;
    organization.name = name;
    organization.createdAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    return organization.toJson();
}

// The record after founding: the user administers organisation 3 ("abc").
Json foundedMe()
{
    FixtureUser user = newcomer();
    user.withOrganization = true;
    user.role = OrgRole::OrgAdmin;
    user.stations = {};
    MeDto me = user.me();
    // Needs withOrganization set above, since first() must not be called on an empty list. The id
    // is left to the fixture and has to be 3, the id the creation answers with.
    me.organizations.first().organizationName = QStringLiteral("abc");
    return me.toJson();
}

// The name as it was sent, spaces included, so a test can tell whether the form trimmed it. get
// throws when the value is not a string.
QString nameOf(const HttpTestServer::Request &request)
{
    return QString::fromStdString(request.json()["name"].get<std::string>());
}

} // namespace

// The tests are the private slots; the helpers above them are plain members, so QTest does not run
// them as tests. Tests that need special answers lay their own handlers over those of the fixture
// or of serveFounding(): a later handler for the same method and path takes over from the earlier
// one.
class OnboardingTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> m_app;
    // GET /api/me answers with the founded record once POST /organizations was answered.
    std::shared_ptr<bool> m_founded;

    QWidget *window() const { return m_app->window(); }
    // The shown one: a page the router replaced may linger until its deletion.
    QWidget *shown(const QString &name) const { return waitForWidget(window(), name); }

    // A newcomer on "/onboarding" of a window of that size.
    void startNewcomer(QSize size = QSize(1280, 820))
    {
        // Signing in comes before start(), so the router already has a session to go by when it
        // decides on the first page.
        m_app->signIn(newcomer());
        QVERIFY(m_app->start(QStringLiteral("/onboarding"), size));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/onboarding"), 10000);
        QVERIFY(m_app->waitForScreen(QStringLiteral("onboarding-screen")));
    }

    // POST /organizations answers "abc" with id 3; from then on GET /me gives the founded record.
    void serveFounding(const Reply &meAfter = Reply::json(foundedMe()))
    {
        // Both handlers share one flag through m_founded: the creation sets it before it answers,
        // so a reload that follows the answer gets the founded record. A test that replaces the
        // creation handler has to set the same flag, or GET /api/me would stay on the old record.
        const Json before = newcomer().me().toJson();
        m_founded = std::make_shared<bool>(false);
        m_app->server().on("POST", QStringLiteral("/api/organizations"),
                           [founded = m_founded](const HttpTestServer::Request &request) {
                               *founded = true;
                               // Trimmed here as well, so the answer says "abc" whatever spaces
                               // were sent; whether the form trims is checked on the request
                               // itself.
                               return Reply::json(201, organizationJson(3, nameOf(request).trimmed()));
                           });
        m_app->server().on("GET", QStringLiteral("/api/me"), [founded = m_founded, before, meAfter](const auto &) {
            return *founded ? meAfter : Reply::json(before);
        });
    }

    void openForm()
    {
        QWidget *field = findWidget(window(), QStringLiteral("found-org-name"));
        // The toggle also closes the form, so pressing it while the field is shown would take the
        // form away.
        if (!field || !field->isVisible())
            QVERIFY(click(shown(QStringLiteral("onboarding-found-toggle"))));
        QVERIFY(waitForWidget(window(), QStringLiteral("found-org-name")));
    }

private slots:
    // Runs once, before the first fixture exists; init() and cleanup() run around each test and
    // each data row.
    void initTestCase() { AppFixture::prepareLook(); }
    void init() { m_app = std::make_unique<AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void titleFollowsTheRecord_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("title");
        QTest::newRow("first name") << QStringLiteral("Nora") << false << QStringLiteral("Willkommen, Nora!");
        QTest::newRow("empty first name") << QString() << false << QStringLiteral("Willkommen!");
        // A name of blanks counts as no name, so the comma is dropped along with it.
        QTest::newRow("blank first name") << QStringLiteral("  ") << false << QStringLiteral("Willkommen!");
        // An active membership outweighs the name: the page is then about a further organisation.
        QTest::newRow("active organisation") << QStringLiteral("Nora") << true << QStringLiteral("Neue Organisation gründen");
    }
    void titleFollowsTheRecord()
    {
        QFETCH(QString, firstName);
        QFETCH(bool, active);
        QFETCH(QString, title);
        FixtureUser user = newcomer();
        user.withOrganization = active;
        MeDto me = user.me();
        me.user.firstName = firstName;
        QCOMPARE(onboardingTitle(me), title);
        // Without a record there is no name to greet, and the title must still be complete.
        QCOMPARE(onboardingTitle(std::nullopt), QStringLiteral("Willkommen!"));
    }

    void newcomerSeesBothWaysWithoutBack()
    {
        startNewcomer();
        auto *title = qobject_cast<QLabel *>(shown(QStringLiteral("onboarding-title")));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Willkommen, Anna!"));
        QVERIFY(findWidget(window(), QStringLiteral("onboarding-code-card")));
        QVERIFY(findWidget(window(), QStringLiteral("onboarding-aside")));
        // With no membership there is no back control; backControlLeadsHome finds it for a pending
        // and for an active one.
        QVERIFY(!findWidget(window(), QStringLiteral("onboarding-back")));
        QVERIFY(!findWidget(window(), QStringLiteral("found-org-name")));
        QVERIFY(findWidget(window(), QStringLiteral("onboarding-logout")));
    }

    void backControlLeadsHome_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("target");
        QTest::newRow("pending, no history") << false << QStringLiteral("/pending");
        QTest::newRow("active organisation") << true << QStringLiteral("/plan");
    }
    void backControlLeadsHome()
    {
        QFETCH(bool, active);
        QFETCH(QString, target);
        // The plain fixture user has a membership, unlike newcomer(); its status alone decides
        // where back leads.
        FixtureUser user;
        user.status = active ? MembershipStatus::Active : MembershipStatus::Pending;
        m_app->signIn(user);
        QVERIFY(m_app->start(QStringLiteral("/onboarding")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/onboarding"), 10000);
        QVERIFY(m_app->waitForScreen(QStringLiteral("onboarding-screen")));
        if (active) {
            // A further organisation: the form at once, no login-code card, no toggle.
            QVERIFY(waitForWidget(window(), QStringLiteral("found-org-name")));
            QVERIFY(!findWidget(window(), QStringLiteral("onboarding-code-card")));
            QVERIFY(!findWidget(window(), QStringLiteral("onboarding-found-toggle")));
        }
        // The app was started on this very page, so there is no earlier one to return to; the
        // target follows from the status.
        QVERIFY(click(shown(QStringLiteral("onboarding-back"))));
        QTRY_COMPARE(m_app->location(), target);
    }

    void layoutsSwitchAtTheirBreakpoints()
    {
        // One pixel below the breakpoint at 840: the tile and the account button are expected
        // here, the card once the window is wide enough.
        startNewcomer(QSize(839, 820));
        auto *screen = qobject_cast<OnboardingScreen *>(shown(QStringLiteral("onboarding-screen")));
        QVERIFY(!screen->isWideLayout());
        QVERIFY(findWidget(window(), QStringLiteral("onboarding-code-tile")));
        QVERIFY(findWidget(window(), QStringLiteral("onboarding-account-button")));
        window()->resize(840, 820);
        QTRY_VERIFY(screen->isWideLayout());
        QVERIFY(waitForWidget(window(), QStringLiteral("onboarding-code-card")));

        // The aside beside the card from a content width of 860.
        for (const int target : {859, 860}) {
            BreakpointBox *box = nullptr;
            // The window is wider than the box by an amount this test does not know, so it
            // measures and corrects. With a window of 1000 and a box of 900, target 859 asks for
            // 1000 + 859 - 900 = 959. Further rounds catch a gap that itself changes with the
            // size.
            for (int attempt = 0; attempt < 4; ++attempt) {
                QTRY_VERIFY((box = window()->findChild<BreakpointBox *>()));
                const int width = int(box->availableWidth());
                if (width == target)
                    break;
                window()->resize(window()->width() + target - width, 820);
                // The new width shows in the box after the layout has run; measuring earlier would
                // correct by the old difference once more.
                QVERIFY(settle());
            }
            QCOMPARE(int(box->availableWidth()), target);
            // While the box is undecided, value_or supplies the opposite of what is expected: true
            // at 859, where false is wanted, and false at 860, where true is wanted. So an
            // undecided box cannot pass, and the macro goes on waiting.
            QTRY_COMPARE(box->wide().value_or(target < 860), target >= 860);
            QVERIFY(findWidget(box, target >= 860 ? QStringLiteral("onboarding-code-row")
                                                  : QStringLiteral("onboarding-code-stack")));
        }
    }

    void toggleReopensAnEmptyForm()
    {
        startNewcomer();
        auto *toggle = qobject_cast<QPushButton *>(shown(QStringLiteral("onboarding-found-toggle")));
        QCOMPARE(toggle->text(), QStringLiteral("Organisation gründen"));
        openForm();
        QVERIFY(typeInto(shown(QStringLiteral("found-org-name")), QStringLiteral("Klinikum")));
        toggle = qobject_cast<QPushButton *>(shown(QStringLiteral("onboarding-found-toggle")));
        QCOMPARE(toggle->text(), QStringLiteral("Abbrechen"));
        QVERIFY(click(toggle));
        QVERIFY(waitForWidgetGone(window(), QStringLiteral("found-org-name")));
        openForm();
        // The typed "Klinikum" is gone: closing the form discards its input.
        QCOMPARE(qobject_cast<QLineEdit *>(shown(QStringLiteral("found-org-name")))->text(), QString());
    }

    void loginCodeAddsAnAccountAndOpensTheCodeTab()
    {
        startNewcomer();
        QVERIFY(click(shown(QStringLiteral("onboarding-code-button"))));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/login?tab=code"), 5000);
        QCOMPARE(m_app->scope().read(authControllerProvider).status, AuthStatus::Unauthenticated);
        // The signed-in account stays stored to come back to.
        QCOMPARE(m_app->scope().read(accountsControllerProvider).accounts.size(), 1);
    }

    void shortNameIsRefusedAndNothingIsSent()
    {
        startNewcomer();
        serveFounding();
        openForm();
        // Six characters with the blanks, two without: the minimum of three applies to the trimmed
        // name.
        QVERIFY(typeInto(shown(QStringLiteral("found-org-name")), QStringLiteral("  ab  ")));
        QVERIFY(click(shown(QStringLiteral("found-org-submit"))));
        QVERIFY(waitForText(window(), QStringLiteral("Mindestens 3 Zeichen.")));
        // Gives a request that leaves late the time to be counted; without it the zero below would
        // prove little.
        QVERIFY(m_app->settle());
        QCOMPARE(m_app->server().count("POST", QStringLiteral("/api/organizations")), 0);
    }

    void foundsAndOpensTheAdministration_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<int>("stationStatus");
        QTest::addColumn<int>("stationRequests");
        QTest::newRow("no station") << QString() << 201 << 0;
        // Blanks count as no station, so no request for one goes out.
        QTest::newRow("blank station") << QStringLiteral("   ") << 201 << 0;
        QTest::newRow("station") << QStringLiteral(" Station 4B ") << 201 << 1;
        // The organisation exists by then, so a refused station does not bar the way to "/admin";
        // it ends as a warning in the log.
        QTest::newRow("failing station") << QStringLiteral("Station 4B") << 500 << 1;
    }
    void foundsAndOpensTheAdministration()
    {
        QFETCH(QString, station);
        QFETCH(int, stationStatus);
        QFETCH(int, stationRequests);
        startNewcomer();
        serveFounding();
        m_app->server().on("POST", QStringLiteral("/api/organizations/3/stations"),
                           stationStatus < 300 ? Reply::json(201, Json{{"id", 8}, {"organizationId", 3}, {"name", "Station 4B"}})
                                               : Reply::json(500, Json{{"error", "INTERNAL"}, {"message", "Kaputt"}}));
        // Has to be set up before the warning comes. QTest fails the test if the message stays
        // away, so this checks the warning too; the pattern leaves the end open for the cause.
        if (stationStatus >= 300)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Erste Station konnte nicht angelegt werden: ")));
        openForm();
        QVERIFY(typeInto(shown(QStringLiteral("found-org-name")), QStringLiteral(" abc ")));
        QVERIFY(typeInto(shown(QStringLiteral("found-org-station")), station));
        QVERIFY(click(shown(QStringLiteral("found-org-submit"))));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/admin"), 5000);
        QTRY_COMPARE(m_app->snackText(), QStringLiteral("Organisation „abc“ wurde angelegt. Du bist Organisations-Admin."));
        // Typed as " abc ", sent as "abc": nameOf() does no trimming, so the form must have done
        // it.
        QCOMPARE(nameOf(*m_app->server().last("POST", QStringLiteral("/api/organizations"))), QStringLiteral("abc"));
        QCOMPARE(m_app->server().count("POST", QStringLiteral("/api/organizations/3/stations")), stationRequests);
        if (stationRequests) {
            const Json body = m_app->server().last("POST", QStringLiteral("/api/organizations/3/stations"))->json();
            QCOMPARE(QString::fromStdString(body["name"].get<std::string>()), QStringLiteral("Station 4B"));
            // The key must be sent with an explicit null, not left out. contains comes first
            // because operator[] on a const object requires the key to exist.
            QVERIFY(body.contains("description") && body["description"].is_null());
        }
        // The session has moved to the new organisation; the redirect for "/admin" goes by this
        // id.
        QCOMPARE(m_app->scope().read(sessionControllerProvider).organizationId, std::optional<qint64>(3));
    }

    void twoQuickEntersSendOneRequest()
    {
        startNewcomer();
        serveFounding();
        // Replaces the handler from serveFounding() but keeps its flag. The 300 ms hold the first
        // request open while the second Enter is pressed.
        m_app->server().on("POST", QStringLiteral("/api/organizations"), [founded = m_founded](const auto &) {
            *founded = true;
            return Reply::json(201, organizationJson(3, QStringLiteral("abc"))).delayed(300);
        });
        openForm();
        auto *name = qobject_cast<QLineEdit *>(shown(QStringLiteral("found-org-name")));
        QVERIFY(typeInto(name, QStringLiteral("abc")));
        QVERIFY(pressKey(name, Qt::Key_Return));
        // Enter submits from the second field as well; it lands while the first founding is under
        // way and must not start another.
        QVERIFY(pressKey(shown(QStringLiteral("found-org-station")), Qt::Key_Return));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/admin"), 5000);
        QCOMPARE(m_app->server().count("POST", QStringLiteral("/api/organizations")), 1);
    }

    void retryAfterAFailedReloadCompletesTheSameFounding()
    {
        startNewcomer();
        // The reload after the creation fails once, then answers.
        serveFounding();
        auto reloads = std::make_shared<int>(0);
        const Json before = newcomer().me().toJson();
        m_app->server().on("GET", QStringLiteral("/api/me"), [founded = m_founded, reloads, before](const auto &) {
            // Loads before the creation are not counted, so the first reload after it is the one
            // that fails.
            if (!*founded)
                return Reply::json(before);
            // Incremented before the comparison: the first reload makes it 1 and gets 503, the
            // second makes it 2 and gets the founded record.
            return ++*reloads == 1 ? Reply::json(503, Json{{"error", "UNAVAILABLE"}, {"message", "Server überlastet"}})
                                   : Reply::json(foundedMe());
        });
        openForm();
        QVERIFY(typeInto(shown(QStringLiteral("found-org-name")), QStringLiteral("abc")));
        QVERIFY(typeInto(shown(QStringLiteral("found-org-station")), QStringLiteral("Station 4B")));
        QVERIFY(click(shown(QStringLiteral("found-org-submit"))));
        auto *error = waitForWidget<QLabel>(window(), QStringLiteral("found-org-name-error"));
        QTRY_COMPARE_WITH_TIMEOUT(error->text(), QStringLiteral("Server überlastet"), 5000);
        QCOMPARE(m_app->location(), QStringLiteral("/onboarding"));
        auto *form = qobject_cast<FoundOrganizationForm *>(shown(QStringLiteral("found-organization-form")));
        // The retry waits until the first run has ended, since a press during that run would not
        // start a new one.
        QTRY_VERIFY(!form->isBusy());

        QVERIFY(click(shown(QStringLiteral("found-org-submit"))));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/admin"), 5000);
        // Still one creation after two presses: the second press goes on from the organisation
        // already founded and does what is left. Another POST would found a second one. The
        // station, too, is sent once across both presses.
        QCOMPARE(m_app->server().count("POST", QStringLiteral("/api/organizations")), 1);
        QCOMPARE(m_app->server().count("POST", QStringLiteral("/api/organizations/3/stations")), 1);
        QTRY_COMPARE(m_app->snackText(), QStringLiteral("Organisation „abc“ wurde angelegt. Du bist Organisations-Admin."));
    }

    void failedCreationStartsOverOnTheNextPress()
    {
        startNewcomer();
        serveFounding();
        // Nothing was created here, unlike in the retry after a failed reload, so the next press
        // has to send the creation again. The sequence holds one answer, the refusal.
        m_app->server().onSequence("POST", QStringLiteral("/api/organizations"),
                                   {Reply::json(409, Json{{"error", "CONFLICT"}, {"message", "Name schon vergeben"}})});
        openForm();
        QVERIFY(typeInto(shown(QStringLiteral("found-org-name")), QStringLiteral("abc")));
        QVERIFY(click(shown(QStringLiteral("found-org-submit"))));
        QVERIFY(waitForText(window(), QStringLiteral("Name schon vergeben")));
        QTRY_VERIFY(!qobject_cast<FoundOrganizationForm *>(shown(QStringLiteral("found-organization-form")))->isBusy());
        QVERIFY(click(shown(QStringLiteral("found-org-submit"))));
        QTRY_COMPARE(m_app->server().count("POST", QStringLiteral("/api/organizations")), 2);
        QCOMPARE(qobject_cast<QLineEdit *>(shown(QStringLiteral("found-org-name")))->text(), QStringLiteral("abc"));
    }

    void memberFoundsAFurtherOrganisationAndAdministersIt()
    {
        // A plain member of organisation 3: "/admin" is closed to her before.
        m_app->signIn();
        MeDto after = FixtureUser().me();
        MeOrganization founded;
        founded.organizationId = 11;
        founded.organizationName = QStringLiteral("Pflegedirektion Süd");
        founded.role = OrgRole::OrgAdmin;
        founded.status = MembershipStatus::Active;
        // Appended behind the plain membership: code that looked at the first entry would still
        // see a member without admin rights.
        after.organizations.append(founded);
        auto created = std::make_shared<bool>(false);
        const Json before = FixtureUser().me().toJson();
        m_app->server().on("POST", QStringLiteral("/api/organizations"), [created](const auto &) {
            *created = true;
            return Reply::json(201, organizationJson(11, QStringLiteral("Pflegedirektion Süd")));
        });
        // The capture replaces the DTO of the same name with its JSON, so both branches of the
        // choice have the type Json.
        m_app->server().on("GET", QStringLiteral("/api/me"), [created, before, after = after.toJson()](const auto &) {
            return Reply::json(*created ? after : before);
        });
        m_app->server().on("GET", QStringLiteral("/api/organizations/11/stations"), Reply::json(Json::array()));
        QVERIFY(m_app->start(QStringLiteral("/onboarding")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/onboarding"), 10000);
        // Shows that the way is closed before the founding: the plain member is sent to "/plan".
        // Otherwise reaching "/admin" at the end would say nothing about the new role.
        m_app->router().go(QStringLiteral("/admin"));
        QTRY_COMPARE(m_app->location(), QStringLiteral("/plan"));
        m_app->router().go(QStringLiteral("/onboarding"));
        QVERIFY(waitForWidget(window(), QStringLiteral("found-org-name")));
        QVERIFY(typeInto(shown(QStringLiteral("found-org-name")), QStringLiteral("Pflegedirektion Süd")));
        QVERIFY(click(shown(QStringLiteral("found-org-submit"))));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/admin"), 5000);
        // It stays: the redirect asks the session's organisation, not the first membership.
        QVERIFY(m_app->settle());
        QCOMPARE(m_app->location(), QStringLiteral("/admin"));
    }

    void newUserRegistersVerifiesFoundsAndAdministers()
    {
        // No signIn() in this test: the session comes from the answer to the verification. GET
        // /api/me must give the newcomer's record by then, and the founded one after the creation.
        serveFounding();
        m_app->server().on("POST", QStringLiteral("/api/auth/register"),
                           Reply::json(201, Json{{"userId", 4},
                                                 {"email", "anna@example.at"},
                                                 {"verificationRequired", true},
                                                 {"devVerificationCode", "424242"}}));
        // The user in this answer belongs to no organisation, so the way leads from "/verify" to
        // "/onboarding".
        m_app->server().on("POST", QStringLiteral("/api/auth/verify"),
                           Reply::json(Json{{"accessToken", "tok-v"},
                                            {"expiresAt", "2099-01-01T00:00:00Z"},
                                            {"refreshToken", "refresh-v"},
                                            {"refreshExpiresAt", nullptr},
                                            {"user", newcomer().me().user.toJson()}}));
        QVERIFY(m_app->start(QStringLiteral("/register")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/register"), 10000);
        QVERIFY(typeInto(shown(QStringLiteral("register-first-name")), QStringLiteral("Anna")));
        QVERIFY(typeInto(shown(QStringLiteral("register-last-name")), QStringLiteral("Huber")));
        QVERIFY(typeInto(shown(QStringLiteral("register-email")), QStringLiteral("anna@example.at")));
        QVERIFY(typeInto(shown(QStringLiteral("register-password")), QStringLiteral("geheim123")));
        QVERIFY(typeInto(shown(QStringLiteral("register-password-repeat")), QStringLiteral("geheim123")));
        QVERIFY(click(shown(QStringLiteral("register-submit"))));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/verify"), 5000);
        // One press is enough: it takes over the code from the registration's answer, and the test
        // neither types nor submits anything more.
        QVERIFY(click(shown(QStringLiteral("verify-dev-apply"))));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/onboarding"), 5000);
        openForm();
        QVERIFY(typeInto(shown(QStringLiteral("found-org-name")), QStringLiteral("abc")));
        QVERIFY(click(shown(QStringLiteral("found-org-submit"))));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/admin"), 5000);
    }

    void phoneSheetStacksTheFields()
    {
        startNewcomer(QSize(400, 700));
        // At 400 pixels the form opens in a sheet from a button of its own, so openForm() with its
        // toggle does not fit here.
        QVERIFY(click(shown(QStringLiteral("onboarding-found-sheet"))));
        auto *sheet = waitForWidget<ModalOverlay>(window(), QStringLiteral("found-organization-sheet"));
        QVERIFY(sheet);
        QCOMPARE(sheet->form(), ModalOverlay::Form::BottomSheet);
        auto *name = waitForWidget(sheet, QStringLiteral("found-org-name"));
        auto *station = findWidget(sheet, QStringLiteral("found-org-station"));
        // Both positions are mapped into the sheet, as y() alone is relative to a parent that may
        // differ. The station must start below the name's bottom edge, not just below its top.
        QTRY_VERIFY(station->mapTo(sheet, QPoint()).y() > name->mapTo(sheet, QPoint()).y() + name->height());
    }

    void wideFormPutsTheFieldsSideBySide()
    {
        startNewcomer();
        openForm();
        auto *name = shown(QStringLiteral("found-org-name"));
        auto *station = shown(QStringLiteral("found-org-station"));
        auto *submit = shown(QStringLiteral("found-org-submit"));
        QTRY_COMPARE(station->mapTo(window(), QPoint()).y(), name->mapTo(window(), QPoint()).y());
        QVERIFY(station->mapTo(window(), QPoint()).x() > name->mapTo(window(), QPoint()).x() + name->width());
        QVERIFY(submit->mapTo(window(), QPoint()).y() > name->mapTo(window(), QPoint()).y() + name->height());
        // Written for a bug: the hint sat under the left field and the button under the right one.
        QWidget *form = shown(QStringLiteral("found-organization-form"));
        // The smallest rectangle around both fields, in the form's coordinates: its left edge is
        // that of the name, its right edge that of the station.
        const QRect fields = QRect(name->mapTo(form, QPoint()), name->size())
                                 .united(QRect(station->mapTo(form, QPoint()), station->size()));
        QLabel *hint = nullptr;
        // The hint is found by how its text begins; the last match is kept, and null means there
        // was none.
        for (auto *label : form->findChildren<QLabel *>()) {
            if (label->text().startsWith(QStringLiteral("Du wirst Organisations-Admin")))
                hint = label;
        }
        QVERIFY(hint);
        const QRect hintBox(hint->mapTo(form, QPoint()), hint->size());
        QCOMPARE(hintBox.left(), fields.left());
        QCOMPARE(hintBox.right(), fields.right());
        QVERIFY(hintBox.top() > fields.bottom());
        const QRect submitBox(submit->mapTo(form, QPoint()), submit->size());
        // The button ends flush with the right field, while the hint has to span both; its left
        // edge is left open.
        QCOMPARE(submitBox.right(), fields.right());
        QVERIFY(submitBox.top() > hintBox.bottom());
    }
};

VELMORANTHIX_TEST_MAIN(OnboardingTest)

} // namespace onboarding_test
#include "onboarding_test.moc"
