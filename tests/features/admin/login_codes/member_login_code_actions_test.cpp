// A member's login code, headless against the loopback server: the wording
// of codes as tables, the buttons for each state of the member's code, the
// question before a code is made, creating it into the one-time sheet, and
// revoking, also when nothing was active any more.

#include "features/admin/login_codes/member_login_code_actions.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/organization_models.h"
#include "core/session/session_controller.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/snack_bar.h"
#include "features/admin/login_codes/login_code_sheet.h"

#include "../../../core/api/task_runner.h"
#include "../login_code_samples.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QFloat16>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace member_login_code_actions_test {

using Reply = HttpTestServer::Reply;
using testing_support::TestScope;
using testing_support::waitUntil;
using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace login_code_samples;

namespace {

// The list and the creation share this path, told apart by the method, and revoking() appends a
// code's id and "/revoke" to it. The 3 has to agree with kOrg, which the panels are given, because
// the routes are registered by their literal path.
const QString kCodes = u"/api/organizations/3/login-codes"_s;
// Ten o'clock UTC stays on 5 March in local zones from UTC-10 to UTC+13, so "05.03." holds there
// whether the day is taken in UTC or in local time.
const QDateTime kExpiry = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
const QDateTime kRedeemed = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

using OptText = std::optional<QString>;
using OptTime = std::optional<QDateTime>;

// Without a status the member has no loginCode at all and the expiry is dropped, so
// member(std::nullopt) still stands for "never had a code" despite the default expiry.
StationMemberDto member(std::optional<LoginCodeStatus> status, OptTime expiry = kExpiry,
                        StationRole role = StationRole::Employee)
{
    StationMemberDto m;
    // Differs from the signed-in user 9 of sessionAs(), and comes back in the creation's expected
    // body.
    m.userId = 20;
    // The two leading blanks are deliberate input. Titles and snack bars keep the name as it is,
    // so "für" plus one blank plus the name gives three blanks in the expected texts, while the
    // dialog's message addresses her as "Eva".
    m.displayName = u"  Eva Maria Berger"_s;
    m.email = u"eva@example.at"_s;
    m.role = role;
    if (status)
        m.loginCode = LoginCodeSummary{*status, expiry, std::nullopt};
    return m;
}

// The role in the organization and the role at the station are set apart, so a test can have a
// station admin who is a plain member of the organization.
Session sessionAs(OrgRole role, StationRole here)
{
    Session session;
    session.user.id = 9;
    MeOrganization organization;
    organization.organizationId = kOrg;
    organization.status = MembershipStatus::Active;
    organization.role = role;
    organization.stations = {StationRoleRef{kStation, u"Chirurgie"_s, here}};
    session.organization = organization;
    // Repeats the station from the organization's list. Both entries must carry the same id and
    // role, or the session would contradict itself about what the user may do here.
    session.station = StationChoice{kStation, u"Chirurgie"_s, here};
    return session;
}

// Builds a code with just the parts a row names. Absent optionals stay absent in the DTO, so the
// rows can tell "no prefill" from "a prefill with blank names".
LoginCodeDto code(LoginCodeStatus status, OptText displayName, OptText first, OptText last, OptText revokedBy)
{
    LoginCodeDto c;
    c.status = status;
    c.displayName = displayName;
    // Tests whether a name was given, not whether it has text: a first name of two blanks still
    // creates a prefill, which the "no name, expired" row needs.
    if (first || last) {
        LoginCodePrefill prefill;
        prefill.firstName = first;
        prefill.lastName = last;
        c.prefill = prefill;
    }
    // A revoked code without a user here is the case that reads "automatisch widerrufen".
    if (revokedBy) {
        UserRef by;
        by.id = 2;
        by.displayName = *revokedBy;
        c.revokedBy = by;
    }
    return c;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so no row sees
// another's server, scope or window. The first tables call the text functions directly. The later
// tests put a panel or dialog into m_window, drive it by object names, and judge the outcome by
// posts(), snackText() and the widgets still there.
class MemberLoginCodeActionsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statusTexts_data();
    void statusTexts();
    void codeNamesAndRevocations_data();
    void codeNamesAndRevocations();
    void theChipReadsAsLoginCode();

    void buttonsForEachState_data();
    void buttonsForEachState();
    void aStationAdminGetsNoPanelForAnotherStationAdmin();
    void aReloadedRecordIsFollowed_data();
    void aReloadedRecordIsFollowed();
    void theDialog_data();
    void theDialog();
    void creatingShowsTheCodeOnce();
    void aGivenValidityAsksNothingAndStillSends30Days();
    void aRefusedCreationIsShown();
    void revoking_data();
    void revoking();
    void cancellingARevocationSendsNothing();

private:
    // Valid between init() and cleanup() only, as m_env is null outside them.
    ProviderScope &scope() { return m_env->scope(); }
    void openPanel(const StationMemberDto &m);
    template<typename T = QWidget>
    T *named(const QString &name) const
    {
        // Searches anew on each call and gives null when there is no such widget. The tests use
        // that null to assert absence, and look names up again rather than keep pointers over a
        // rebuild.
        return findWidget<T>(m_window.get(), name);
    }
    [[nodiscard]] QList<HttpTestServer::Request> posts() const;
    [[nodiscard]] QString snackText() const;

    // Declared in the order init() fills them, so even the implicit destruction runs backwards:
    // window, scope, server.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};

void MemberLoginCodeActionsTest::init()
{
    // The server comes first because its URL goes into the ApiClient below.
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // The default user is an admin of both the organization and the station. Tests about narrower
    // rights override the session again before they build a panel.
    scope().overrideWithValue(sessionProvider,
                              std::optional<Session>(sessionAs(OrgRole::OrgAdmin, StationRole::StationAdmin)));
    // Empty lists answer the loads that panels start by themselves. A test that needs other
    // content registers the same route again, as revoking() does for the codes.
    m_server->on("GET", u"/api/stations/7/members"_s, Reply::json(Json::array()));
    m_server->on("GET", kCodes, Reply::json(Json::array()));
    m_server->on("GET", u"/api/organizations/3/members"_s, Reply::json(Json::array()));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 820);
    // Shown, because isVisible() is false for any child of a hidden window and the tests check
    // visibility.
    m_window->show();
}

void MemberLoginCodeActionsTest::cleanup()
{
    // The window goes first: its panels were given a reference to the scope. The server goes last,
    // so the client in the scope never outlives the address it talks to.
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

// Call it once per test, since a widget takes one layout and Qt refuses a second. A further panel
// is added through m_window->layout(). The layout hands the panel to the window, which deletes it.
void MemberLoginCodeActionsTest::openPanel(const StationMemberDto &m)
{
    auto *layout = new QVBoxLayout(m_window.get());
    layout->addWidget(new LoginCodeMemberPanel(scope(), kOrg, kStation, m));
    layout->addStretch(1);
}

// Keeps the order of arrival. The GET requests are left out because lists load on their own and
// would blur the count of what a click has sent.
QList<HttpTestServer::Request> MemberLoginCodeActionsTest::posts() const
{
    QList<HttpTestServer::Request> result;
    for (const auto &request : m_server->requests()) {
        if (request.method == "POST")
            result.append(request);
    }
    return result;
}

// Empty while no bar is up, so waitUntil() can poll it before the message appears.
QString MemberLoginCodeActionsTest::snackText() const
{
    SnackBar *bar = SnackBar::current(m_window.get());
    return bar ? bar->text() : QString();
}

// Optional values are wrapped in OptTime because Qt Test needs a cell to have exactly its column's
// type. Plain literals are fine for the text, as they are stored as QString.
void MemberLoginCodeActionsTest::statusTexts_data()
{
    QTest::addColumn<LoginCodeStatus>("status");
    QTest::addColumn<OptTime>("expiry");
    QTest::addColumn<OptTime>("redeemed");
    QTest::addColumn<QString>("text");
    QTest::newRow("active until") << LoginCodeStatus::Active << OptTime(kExpiry) << OptTime() << "Code aktiv bis 05.03.";
    // A redemption time on an active code is ignored, and without an expiry the "bis" part falls
    // away.
    QTest::newRow("active") << LoginCodeStatus::Active << OptTime() << OptTime(kRedeemed) << "Code aktiv";
    // Both dates are given so that the row shows which one counts: the redemption on 02.03., not
    // the expiry on 05.03.
    QTest::newRow("redeemed on") << LoginCodeStatus::Redeemed << OptTime(kExpiry) << OptTime(kRedeemed) << "Eingelöst 02.03.";
    QTest::newRow("redeemed") << LoginCodeStatus::Redeemed << OptTime(kExpiry) << OptTime() << "Eingelöst";
    // Both dates are present and neither may appear.
    QTest::newRow("revoked") << LoginCodeStatus::Revoked << OptTime(kExpiry) << OptTime(kRedeemed) << "Widerrufen";
    QTest::newRow("expired") << LoginCodeStatus::Expired << OptTime(kExpiry) << OptTime() << "Abgelaufen";
}

void MemberLoginCodeActionsTest::statusTexts()
{
    QFETCH(LoginCodeStatus, status);
    QFETCH(OptTime, expiry);
    QFETCH(OptTime, redeemed);
    QFETCH(QString, text);
    QCOMPARE(loginCodeStatusText(status, expiry, redeemed), text);
}

void MemberLoginCodeActionsTest::codeNamesAndRevocations_data()
{
    QTest::addColumn<LoginCodeDto>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<OptText>("revocation");
    // The prefill says "Lena", yet the code's own display name wins.
    QTest::newRow("own name, revoked by someone")
        << code(LoginCodeStatus::Revoked, u"Eva Berger"_s, u"Lena"_s, {}, u"Anna Huber"_s) << "Eva Berger"
        << OptText(u"widerrufen von Anna Huber"_s);
    // With no display name the prefill's parts are trimmed and joined: " Lena " and "Moser" give
    // "Lena Moser".
    QTest::newRow("prefill's name, revoked by the system")
        << code(LoginCodeStatus::Revoked, {}, u" Lena "_s, u"Moser"_s, {}) << "Lena Moser"
        << OptText(u"automatisch widerrufen"_s);
    // A name of blanks counts as none, so the fixed wording steps in. A code that was not revoked
    // yields no revocation text rather than an empty one.
    QTest::newRow("no name, expired") << code(LoginCodeStatus::Expired, {}, u"  "_s, {}, {}) << "Persönliche Einladung"
                                      << OptText();
    QTest::newRow("active") << code(LoginCodeStatus::Active, u"Eva"_s, {}, {}, {}) << "Eva" << OptText();
}

void MemberLoginCodeActionsTest::codeNamesAndRevocations()
{
    // From here on this local hides the helper function code().
    QFETCH(LoginCodeDto, code);
    QFETCH(QString, name);
    QFETCH(OptText, revocation);
    QCOMPARE(loginCodeName(code), name);
    QCOMPARE(loginCodeRevocationText(code), revocation);
}

void MemberLoginCodeActionsTest::theChipReadsAsLoginCode()
{
    // Made without a parent, so the test owns the chip and has to delete it.
    const std::unique_ptr<Pill> chip(loginCodeStatusChip(LoginCodeStatus::Active, kExpiry, std::nullopt));
    // The status is part of the object name, and the panel tests find the chip by it.
    QCOMPARE(chip->objectName(), u"login-code-status-ACTIVE"_s);
    QCOMPARE(chip->text(), u"Code aktiv bis 05.03."_s);
    QCOMPARE(chip->accessibleName(), u"Login-Code: Code aktiv bis 05.03."_s);
    QCOMPARE(chip->tone().fill, QColor(0xE6F0FC));
    const std::unique_ptr<Pill> closed(loginCodeStatusChip(LoginCodeStatus::Expired, std::nullopt, std::nullopt));
    QCOMPARE(closed->tone().border, QColor(0xD5DEE7));
}

void MemberLoginCodeActionsTest::buttonsForEachState_data()
{
    QTest::addColumn<std::optional<LoginCodeStatus>>("status");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("none") << std::optional<LoginCodeStatus>() << QStringList{u"Login-Code erstellen"_s};
    // Of all the states, the active one alone offers revoking.
    QTest::newRow("active") << std::optional(LoginCodeStatus::Active)
                            << QStringList{u"Neuen Code erstellen"_s, u"Code widerrufen"_s};
    QTest::newRow("redeemed") << std::optional(LoginCodeStatus::Redeemed) << QStringList{u"Neuen Code erstellen"_s};
    QTest::newRow("revoked") << std::optional(LoginCodeStatus::Revoked) << QStringList{u"Neuen Code erstellen"_s};
    QTest::newRow("expired") << std::optional(LoginCodeStatus::Expired) << QStringList{u"Neuen Code erstellen"_s};
}

void MemberLoginCodeActionsTest::buttonsForEachState()
{
    QFETCH(std::optional<LoginCodeStatus>, status);
    QFETCH(QStringList, buttons);
    openPanel(member(status));
    QVERIFY(waitForWidget(m_window.get(), u"login-code-panel"_s));
    QStringList shown;
    // Collects every push button below the panel, so a surplus button fails the row just like a
    // missing one, and so does another order.
    for (auto *button : named(u"login-code-panel"_s)->findChildren<QPushButton *>())
        shown << button->text();
    QCOMPARE(shown, buttons);
    const QRegularExpression chipName(u"^login-code-status-"_s);
    // The name's prefix matches a chip of any status. A chip is expected exactly when the member
    // has a code.
    QCOMPARE(!named(u"login-code-panel"_s)->findChildren<Pill *>(chipName).isEmpty(), status.has_value());
}

void MemberLoginCodeActionsTest::aStationAdminGetsNoPanelForAnotherStationAdmin()
{
    scope().overrideWithValue(sessionProvider, std::optional<Session>(sessionAs(OrgRole::Member, StationRole::StationAdmin)));
    openPanel(member(std::nullopt, kExpiry, StationRole::StationAdmin));
    // Gives a panel that fills itself late a turn to do so before its absence is asserted.
    QCoreApplication::processEvents();
    QVERIFY(!named(u"login-code-panel"_s));
    QVERIFY(!named(u"member-create-login-code"_s));
    // A plain employee gets the panel, while the member list loads too.
    StationMemberDto plain = member(std::nullopt);
    plain.userId = 21;
    auto *panel = new LoginCodeMemberPanel(scope(), kOrg, kStation, plain);
    m_window->layout()->addWidget(panel);
    // Searches below the new panel, not the window, because the first panel is still in the window
    // too.
    QVERIFY(waitUntil([&] { return panel->findChild<QPushButton *>(u"member-create-login-code"_s); }));
}

void MemberLoginCodeActionsTest::aReloadedRecordIsFollowed_data()
{
    QTest::addColumn<std::optional<LoginCodeStatus>>("status");
    QTest::addColumn<StationRole>("role");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("revocable");
    QTest::newRow("the same role, now with an active code")
        << std::optional(LoginCodeStatus::Active) << StationRole::Employee << true << true;
    QTest::newRow("now a station admin") << std::optional<LoginCodeStatus>() << StationRole::StationAdmin << false
                                         << false;
}

// The panel stays while its member is reloaded: a new code shows, a new role is asked again.
void MemberLoginCodeActionsTest::aReloadedRecordIsFollowed()
{
    QFETCH(std::optional<LoginCodeStatus>, status);
    QFETCH(StationRole, role);
    QFETCH(bool, offered);
    QFETCH(bool, revocable);
    // The same narrow session as in the test above, under which another station admin gets no
    // panel. The second row depends on it.
    scope().overrideWithValue(sessionProvider, std::optional<Session>(sessionAs(OrgRole::Member, StationRole::StationAdmin)));
    openPanel(member(std::nullopt));
    // The pointer is kept on purpose: the same panel object has to take the new record.
    auto *panel = m_window->findChild<LoginCodeMemberPanel *>();
    QVERIFY(waitForWidget(m_window.get(), u"member-create-login-code"_s));
    QVERIFY(!named(u"member-revoke-login-code"_s));

    panel->setMember(member(status, kExpiry, role));
    // In the first row the create button is there already, so the poll ends at once and the new
    // code must show by then. In the second row it waits for the button to go.
    QTRY_COMPARE(named(u"member-create-login-code"_s) != nullptr, offered);
    QCOMPARE(named(u"member-revoke-login-code"_s) != nullptr, revocable);
    QCOMPARE(panel->isVisible(), offered);
    QCOMPARE(named(u"login-code-status-ACTIVE"_s) != nullptr, revocable);
}

void MemberLoginCodeActionsTest::theDialog_data()
{
    QTest::addColumn<std::optional<LoginCodeStatus>>("status");
    QTest::addColumn<OptTime>("expiry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<OptText>("warning");
    // Only an active code changes the title and brings the warning. A redeemed one, in the last
    // row, is treated like none.
    QTest::newRow("first code") << std::optional<LoginCodeStatus>() << OptTime() << "Login-Code für   Eva Maria Berger"
                                << OptText();
    QTest::newRow("replacing one with an expiry")
        << std::optional(LoginCodeStatus::Active) << OptTime(kExpiry) << "Neuen Login-Code erstellen"
        << OptText(u"Der aktive Code (gültig bis 05.03.) wird dabei ungültig."_s);
    QTest::newRow("replacing one without expiry")
        << std::optional(LoginCodeStatus::Active) << OptTime() << "Neuen Login-Code erstellen"
        << OptText(u"Der aktive Code wird dabei ungültig."_s);
    QTest::newRow("after a redeemed one") << std::optional(LoginCodeStatus::Redeemed) << OptTime(kExpiry)
                                          << "Login-Code für   Eva Maria Berger" << OptText();
}

void MemberLoginCodeActionsTest::theDialog()
{
    QFETCH(std::optional<LoginCodeStatus>, status);
    QFETCH(OptTime, expiry);
    QFETCH(QString, title);
    QFETCH(OptText, warning);
    // Starts the dialog's task without blocking, so the test can press the buttons the task is
    // waiting for. The answer is read after waitDone().
    auto answer = task_runner::start(showCreateLoginCodeDialog(m_window.get(), member(status, expiry)));
    QVERIFY(waitForWidget(m_window.get(), u"create-login-code"_s));
    QCOMPARE(named<QLabel>(u"create-login-code-title"_s)->text(), title);
    QCOMPARE(named<QLabel>(u"create-login-code-message"_s)->text(),
             u"Mit dem Code meldet sich Eva direkt in der App an – ohne E-Mail und Passwort. Du kannst ihn ausdrucken, "
             u"als PDF teilen oder per E-Mail senden."_s);
    QCOMPARE(named<QLabel>(u"login-code-validity-hint"_s)->text(),
             u"Der Code ist 30 Tage gültig und nur einmal einlösbar."_s);
    auto *notice = named<NoticeBox>(u"login-code-replace-warning"_s);
    // A missing notice becomes an empty optional, so one comparison covers both "no warning" and
    // the warning's exact text.
    QCOMPARE(notice ? OptText(notice->message()) : OptText(), warning);
    QVERIFY(clickNamed(m_window.get(), u"create-login-code-cancel"_s));
    QVERIFY(task_runner::waitDone(answer));
    QCOMPARE(*answer->value, false);

    // The first dialog is used up by its answer, so confirming needs a second one for the same
    // member.
    answer = task_runner::start(showCreateLoginCodeDialog(m_window.get(), member(status, expiry)));
    QVERIFY(waitForWidget(m_window.get(), u"create-login-code-confirm"_s));
    QVERIFY(clickNamed(m_window.get(), u"create-login-code-confirm"_s));
    QVERIFY(task_runner::waitDone(answer));
    QCOMPARE(*answer->value, true);
}

void MemberLoginCodeActionsTest::creatingShowsTheCodeOnce()
{
    m_server->on("POST", kCodes, Reply::json(createdJson(5, barePayload())));
    openPanel(member(LoginCodeStatus::Expired));
    QVERIFY(waitForWidget(m_window.get(), u"member-create-login-code"_s));
    QVERIFY(clickNamed(m_window.get(), u"member-create-login-code"_s));
    QVERIFY(waitForWidget(m_window.get(), u"create-login-code-confirm"_s));
    // While the question is open the panel's button is disabled, which keeps a second creation
    // from being started beside it.
    QVERIFY(!named(u"member-create-login-code"_s)->isEnabled());
    QVERIFY(clickNamed(m_window.get(), u"create-login-code-confirm"_s));
    QVERIFY(waitForWidget(m_window.get(), u"login-code-result"_s));
    QCOMPARE(posts().size(), 1);
    // The whole body is compared, so a field added to the request fails here too.
    QCOMPARE(posts().first().json(), Json::parse(R"({"kind":"PERSONAL_LOGIN","userId":20,"stationId":7,"validDays":30})"));
    QCOMPARE(named<QLabel>(u"login-code-title"_s)->text(), u"Login-Code für   Eva Maria Berger"_s);
    QVERIFY(clickNamed(m_window.get(), u"login-code-open-mail"_s));
    // The mail field starts with the member's own address.
    QCOMPARE(named<QLineEdit>(u"login-code-mail"_s)->text(), u"eva@example.at"_s);
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(waitForWidgetGone(m_window.get(), u"login-code-result"_s));
    // Looked up inside the condition and checked for null, since the button may be replaced while
    // the panel reloads.
    QVERIFY(waitUntil([&] { return named(u"member-create-login-code"_s) && named(u"member-create-login-code"_s)->isEnabled(); }));
}

void MemberLoginCodeActionsTest::aGivenValidityAsksNothingAndStillSends30Days()
{
    m_server->on("POST", kCodes, Reply::json(createdJson(5, barePayload())));
    StationMemberDto withoutMail = member(std::nullopt);
    withoutMail.email.reset();
    // Called without a panel. The 14 passed here skips the question, but the request still carries
    // 30, as checked below.
    auto created = task_runner::start(createLoginCodeForMember(m_window.get(), scope(), withoutMail, kOrg, kStation, 14));
    QVERIFY(waitForWidget(m_window.get(), u"login-code-result"_s));
    QVERIFY(!named(u"create-login-code"_s));
    QCOMPARE(posts().first().json()["validDays"], Json(30));
    QVERIFY(clickNamed(m_window.get(), u"login-code-open-mail"_s));
    QCOMPARE(named<QLineEdit>(u"login-code-mail"_s)->text(), QString());
    // The task stays open as long as the sheet does, and ends with true once "done" is pressed.
    QVERIFY(!created->done);
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(task_runner::waitDone(created));
    QCOMPARE(*created->value, true);
}

void MemberLoginCodeActionsTest::aRefusedCreationIsShown()
{
    m_server->on("POST", kCodes, Reply::json(409, {{"error", "CONFLICT"}, {"message", "Conflict"}}));
    auto created = task_runner::start(createLoginCodeForMember(m_window.get(), scope(), member(std::nullopt), kOrg, kStation, 30));
    QVERIFY(task_runner::waitDone(created));
    // A refusal ends the task with false. The message goes to the snack bar and no sheet opens.
    QCOMPARE(*created->value, false);
    QCOMPARE(snackText(), u"Der Code wurde bereits eingelöst."_s);
    QVERIFY(!named(u"login-code-result"_s));
}

void MemberLoginCodeActionsTest::revoking_data()
{
    // Does double duty: how many active codes the server lists, and how many POST requests are
    // expected.
    QTest::addColumn<int>("active");
    QTest::addColumn<QString>("text");
    QTest::newRow("one active") << 1 << "Login-Code von   Eva Maria Berger widerrufen.";
    // The member's summary was stale: nothing was left to revoke.
    QTest::newRow("none left") << 0 << "Für   Eva Maria Berger gab es keinen aktiven Login-Code mehr.";
}

void MemberLoginCodeActionsTest::revoking()
{
    QFETCH(int, active);
    QFETCH(QString, text);
    // The member claims an active code in both rows. This list decides: with code 4 in it one
    // revocation is sent, with an empty list none.
    m_server->on("GET", kCodes, Reply::json(active > 0 ? Json::array({codeJson(4)}) : Json::array()));
    m_server->on("POST", kCodes + u"/4/revoke"_s, Reply::json(codeJson(4, "PERSONAL_LOGIN", "REVOKED")));
    openPanel(member(LoginCodeStatus::Active));
    QVERIFY(waitForWidget(m_window.get(), u"member-revoke-login-code"_s));
    QVERIFY(clickNamed(m_window.get(), u"member-revoke-login-code"_s));
    QVERIFY(waitForWidget(m_window.get(), u"confirm-dialog"_s));
    QVERIFY(findByText(m_window.get(), u"Login-Code widerrufen?"_s));
    QVERIFY(clickText(m_window.get(), u"Widerrufen"_s));
    QVERIFY(waitUntil([&] { return snackText() == text; }));
    QCOMPARE(posts().size(), active);
}

void MemberLoginCodeActionsTest::cancellingARevocationSendsNothing()
{
    openPanel(member(LoginCodeStatus::Active));
    QVERIFY(waitForWidget(m_window.get(), u"member-revoke-login-code"_s));
    QVERIFY(clickNamed(m_window.get(), u"member-revoke-login-code"_s));
    QVERIFY(waitForWidget(m_window.get(), u"confirm-dialog"_s));
    QVERIFY(clickText(m_window.get(), u"Abbrechen"_s));
    // The button coming back shows that the cancelled flow is over. Checking the requests earlier
    // could pass before anything had a chance to be sent.
    QVERIFY(waitUntil([&] { return named(u"member-revoke-login-code"_s)->isEnabled(); }));
    QVERIFY(posts().isEmpty());
}

VELMORANTHIX_TEST_MAIN(MemberLoginCodeActionsTest)

} // namespace member_login_code_actions_test
#include "member_login_code_actions_test.moc"
