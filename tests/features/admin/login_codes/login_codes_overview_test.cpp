// The personal invitation and the overview of an organisation's login codes,
// headless against the loopback server: who gets a station choice, the
// request and the sheet's title, then the overview's query per filter, the
// rows' details and the revocation.

#include "features/admin/login_codes/login_codes_overview.h"
#include "features/admin/login_codes/member_login_code_actions.h"
#include "features/admin/login_codes/personal_invite_form.h"

#include "core/api/api_client.h"
#include "core/format/formatters.h"
#include "core/auth/session_providers.h"
#include "core/session/session_controller.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"

#include "../login_code_samples.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace login_codes_overview_test {

using Reply = HttpTestServer::Reply;
using testing_support::TestScope;
using testing_support::waitUntil;
using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace login_code_samples;

namespace {

const QString kCodes = u"/api/organizations/3/login-codes"_s;

Session sessionAs(OrgRole role, QList<StationRoleRef> stations)
{
    Session session;
    session.user.id = 9;
    MeOrganization organization;
    organization.organizationId = kOrg;
    organization.status = MembershipStatus::Active;
    organization.role = role;
    organization.stations = stations;
    session.organization = organization;
    session.station = StationChoice{stations.first().stationId, stations.first().stationName, stations.first().role};
    return session;
}

LoginCodeDto codeOf(LoginCodeKind kind, LoginCodeStatus status)
{
    LoginCodeDto code;
    code.id = 4;
    code.kind = kind;
    code.status = status;
    code.expiresAt = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    return code;
}

} // namespace

class LoginCodesOverviewTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aLeadOfOneStationGetsNoChoiceAndThatStation();
    void anEmptyFormSendsNoPrefill();
    void theTitleShortensTheStationAndNamesThePerson();

    void details_data();
    void details();
    void revokeQuestion_data();
    void revokeQuestion();
    void eachChipQueriesItsStatus();
    void aLeadGetsNoAllStations();
    void onlyActiveRowsCanBeRevoked();
    void aNarrowRowKeepsTheWholeName();
    void revokingAsksAndReports();

private:
    ProviderScope &scope() { return m_env->scope(); }
    void setSession(const Session &session, const QList<StationChoice> &available);
    void place(QWidget *widget);
    template<typename T = QWidget>
    T *named(const QString &name) const
    {
        return findWidget<T>(m_window.get(), name);
    }
    [[nodiscard]] QList<HttpTestServer::Request> requests(const QByteArray &method, const QString &path) const;

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};

void LoginCodesOverviewTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    setSession(sessionAs(OrgRole::OrgAdmin, {StationRoleRef{kStation, u"Chirurgie"_s, StationRole::StationAdmin}}),
               {StationChoice{kStation, u"Chirurgie"_s, StationRole::StationAdmin}, StationChoice{8, u"Interne"_s, {}}});
    m_server->on("GET", kCodes, Reply::json(Json::array()));
    m_server->on("GET", u"/api/stations/7/members"_s, Reply::json(Json::array()));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 820);
}

void LoginCodesOverviewTest::cleanup()
{
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

void LoginCodesOverviewTest::setSession(const Session &session, const QList<StationChoice> &available)
{
    scope().overrideWithValue(sessionProvider, std::optional<Session>(session));
    scope().overrideWithValue(availableStationsProvider, available);
}

void LoginCodesOverviewTest::place(QWidget *widget)
{
    auto *layout = new QVBoxLayout(m_window.get());
    layout->addWidget(widget);
    m_window->show();
}

QList<HttpTestServer::Request> LoginCodesOverviewTest::requests(const QByteArray &method, const QString &path) const
{
    QList<HttpTestServer::Request> result;
    for (const auto &request : m_server->requests()) {
        if (request.method == method && request.path == path)
            result.append(request);
    }
    return result;
}

void LoginCodesOverviewTest::aLeadOfOneStationGetsNoChoiceAndThatStation()
{
    setSession(sessionAs(OrgRole::Member, {StationRoleRef{8, u"Interne"_s, StationRole::StationAdmin}}),
               {StationChoice{kStation, u"Chirurgie"_s, StationRole::Employee},
                StationChoice{8, u"Interne"_s, StationRole::StationAdmin}});
    m_server->on("POST", kCodes, Reply::json(createdJson(5, barePayload())));
    // Opened for a station the lead does not administer.
    auto *form = new PersonalInviteForm(scope(), kOrg, kStation);
    place(form);
    QCOMPARE(form->stationId(), qint64(8));
    QVERIFY(!named(u"personal-invite-station"_s)->isVisible());
    QVERIFY(clickNamed(m_window.get(), u"personal-invite-create"_s));
    QVERIFY(waitForWidget(m_window.get(), u"login-code-result"_s));
    const Json body = requests("POST", kCodes).first().json();
    QCOMPARE(body["stationId"], Json(8));
    QCOMPARE(body["kind"], Json("PERSONAL_INVITE"));
    QCOMPARE(body["validDays"], Json(30));
}

void LoginCodesOverviewTest::anEmptyFormSendsNoPrefill()
{
    m_server->on("POST", kCodes, Reply::json(createdJson(5, barePayload())));
    bool created = false;
    auto *form = new PersonalInviteForm(scope(), kOrg, kStation, [&created] { created = true; });
    place(form);
    // An organisation administrator chooses among every station.
    QCOMPARE(named<QComboBox>(u"personal-invite-station"_s)->count(), 2);
    QVERIFY(named(u"personal-invite-station"_s)->isVisible());
    named<QLineEdit>(u"personal-invite-first-name"_s)->setText(u"   "_s);
    QVERIFY(clickNamed(m_window.get(), u"personal-invite-create"_s));
    QVERIFY(waitForWidget(m_window.get(), u"login-code-result"_s));
    const Json body = requests("POST", kCodes).first().json();
    QVERIFY(!body.contains("prefill"));
    // The server's station name of the answer: "Chirurgie <b>2</b>", as plain text.
    QCOMPARE(named<QLabel>(u"login-code-title"_s)->text(), u"Persönliche Einladung · Chirurgie <b>2</b>"_s);
    QVERIFY(!created);
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(waitUntil([&] { return created; }));
    QCOMPARE(named<QLineEdit>(u"personal-invite-first-name"_s)->text(), QString());
    QCOMPARE(form->stationId(), kStation);
}

void LoginCodesOverviewTest::theTitleShortensTheStationAndNamesThePerson()
{
    Json answer = createdJson(5, barePayload());
    answer["code"]["stationName"] = "Chirurgie – 3. Stock";
    m_server->on("POST", kCodes, Reply::json(answer));
    auto *form = new PersonalInviteForm(scope(), kOrg, kStation);
    place(form);
    named<QLineEdit>(u"personal-invite-first-name"_s)->setText(u" Lena "_s);
    named<QLineEdit>(u"personal-invite-last-name"_s)->setText(u"Moser"_s);
    named<QLineEdit>(u"personal-invite-weekly"_s)->setText(u"20"_s);
    QVERIFY(clickNamed(m_window.get(), u"personal-invite-create"_s));
    QVERIFY(waitForWidget(m_window.get(), u"login-code-result"_s));
    QCOMPARE(named<QLabel>(u"login-code-title"_s)->text(), u"Persönliche Einladung · Chirurgie · Lena Moser"_s);
    const Json prefill = requests("POST", kCodes).first().json()["prefill"];
    QCOMPARE(prefill["firstName"], Json("Lena"));
    QCOMPARE(prefill["weeklyMinutes"], Json(1200));
}

void LoginCodesOverviewTest::details_data()
{
    QTest::addColumn<LoginCodeDto>("code");
    QTest::addColumn<QString>("details");
    const QDateTime created(QDate(2026, 2, 3), QTime(12, 0), Qt::UTC);
    LoginCodeDto active = codeOf(LoginCodeKind::PersonalInvite, LoginCodeStatus::Active);
    active.stationName = u"Chirurgie"_s;
    active.createdAt = created;
    active.createdBy = UserRef{2, u"Anna Huber"_s, std::nullopt};
    active.sentToEmail = u"lena@example.at"_s;
    QTest::newRow("active invitation") << active
        << u"Persönliche Einladung · Chirurgie · erstellt 03.02. von Anna Huber\ngültig bis 05.03. · per E-Mail an lena@example.at"_s;
    LoginCodeDto redeemed = codeOf(LoginCodeKind::PersonalLogin, LoginCodeStatus::Redeemed);
    redeemed.redeemedAt = created;
    redeemed.redeemedDevice = u"iPhone"_s;
    QTest::newRow("redeemed") << redeemed
        << u"Login-Code\neingelöst "_s + formatTimestamp(created.toLocalTime()) + u" · iPhone"_s;
    QTest::newRow("expired: one line") << codeOf(LoginCodeKind::PersonalLogin, LoginCodeStatus::Expired)
                                       << u"Login-Code"_s;
}

void LoginCodesOverviewTest::details()
{
    QFETCH(LoginCodeDto, code);
    QFETCH(QString, details);
    QCOMPARE(loginCodeDetails(code), details);
}

void LoginCodesOverviewTest::revokeQuestion_data()
{
    QTest::addColumn<LoginCodeDto>("code");
    QTest::addColumn<QString>("question");
    QTest::newRow("invitation without a name") << codeOf(LoginCodeKind::PersonalInvite, LoginCodeStatus::Active)
        << u"Die persönliche Einladung für Persönliche Einladung kann danach nicht mehr verwendet werden."_s;
    LoginCodeDto named = codeOf(LoginCodeKind::PersonalLogin, LoginCodeStatus::Active);
    named.displayName = u"Eva Berger"_s;
    QTest::newRow("login code") << named << u"Der Login-Code für Eva Berger kann danach nicht mehr verwendet werden."_s;
}

void LoginCodesOverviewTest::revokeQuestion()
{
    QFETCH(LoginCodeDto, code);
    QFETCH(QString, question);
    QCOMPARE(loginCodeRevokeQuestion(code), question);
}

void LoginCodesOverviewTest::eachChipQueriesItsStatus()
{
    auto *overview = new LoginCodesOverview(scope(), kOrg, kStation);
    place(overview);
    QVERIFY(waitUntil([&] { return requests("GET", kCodes).size() == 1; }));
    auto last = [&] { return requests("GET", kCodes).last().query; };
    QCOMPARE(last().queryItemValue(u"status"_s), u"ACTIVE"_s);
    QCOMPARE(last().queryItemValue(u"stationId"_s), u"7"_s);
    const QList<std::pair<QString, QString>> chips{{u"REDEEMED"_s, u"REDEEMED"_s}, {u"EXPIRED"_s, u"EXPIRED"_s},
                                                   {u"REVOKED"_s, u"REVOKED"_s}, {u"ALL"_s, QString()}};
    for (const auto &[key, status] : chips) {
        const qsizetype before = requests("GET", kCodes).size();
        QVERIFY(clickNamed(m_window.get(), u"login-codes-filter-"_s + key));
        QVERIFY(waitUntil([&] { return requests("GET", kCodes).size() == before + 1; }));
        QCOMPARE(last().hasQueryItem(u"status"_s), !status.isEmpty());
        QCOMPARE(last().queryItemValue(u"status"_s), status);
    }
    const qsizetype before = requests("GET", kCodes).size();
    QVERIFY(clickNamed(m_window.get(), u"login-codes-all-stations"_s));
    QVERIFY(waitUntil([&] { return requests("GET", kCodes).size() == before + 1; }));
    QVERIFY(!last().hasQueryItem(u"stationId"_s));
    QVERIFY(!last().hasQueryItem(u"status"_s));
    QVERIFY(waitUntil([&] { return findByText(m_window.get(), u"Keine Login-Codes"_s) != nullptr; }));
}

void LoginCodesOverviewTest::aLeadGetsNoAllStations()
{
    setSession(sessionAs(OrgRole::Member, {StationRoleRef{kStation, u"Chirurgie"_s, StationRole::StationAdmin}}),
               {StationChoice{kStation, u"Chirurgie"_s, StationRole::StationAdmin}});
    place(new LoginCodesOverview(scope(), kOrg, kStation));
    QVERIFY(waitUntil([&] { return requests("GET", kCodes).size() == 1; }));
    QVERIFY(!named(u"login-codes-all-stations"_s)->isVisible());
    QVERIFY(named(u"login-codes-filter-ALL"_s)->isVisible());
}

void LoginCodesOverviewTest::onlyActiveRowsCanBeRevoked()
{
    Json redeemed = codeJson(5, "PERSONAL_LOGIN", "REDEEMED");
    redeemed["redeemedAt"] = "2026-03-02T10:00:00Z";
    m_server->on("GET", kCodes, Reply::json(Json::array({codeJson(4, "PERSONAL_INVITE"), redeemed,
                                                         codeJson(6, "PERSONAL_LOGIN", "EXPIRED")})));
    place(new LoginCodesOverview(scope(), kOrg, kStation));
    QVERIFY(waitForWidget(m_window.get(), u"login-code-row-6"_s));
    QVERIFY(named(u"login-code-revoke-4"_s));
    QVERIFY(!named(u"login-code-revoke-5"_s));
    QVERIFY(!named(u"login-code-revoke-6"_s));
    QVERIFY(named<QLabel>(u"login-code-details-5"_s)->text().section(u'\n', 1).startsWith(u"eingelöst "_s));
    QVERIFY(!named<QLabel>(u"login-code-details-6"_s)->text().contains(u"gültig bis"_s));
    // The server's station name stays plain text.
    QCOMPARE(named<QLabel>(u"login-code-details-4"_s)->textFormat(), Qt::PlainText);
}

void LoginCodesOverviewTest::aNarrowRowKeepsTheWholeName()
{
    Json code = codeJson(4);
    code["displayName"] = "Alexander Hohenberger-Stein";
    m_server->on("GET", kCodes, Reply::json(Json::array({code})));
    m_window->resize(400, 700);
    place(new LoginCodesOverview(scope(), kOrg, kStation));
    QVERIFY(waitForWidget(m_window.get(), u"login-code-row-4"_s));
    auto *name = dynamic_cast<ElidedTextLabel *>(named(u"login-code-name-4"_s));
    QVERIFY(name);
    // The status chip gives way: it goes under the name rather than cutting it.
    QVERIFY(waitUntil([&] { return name->text() == name->fullText(); }));
    QWidget *title = named(u"login-code-title-4"_s);
    QVERIFY(title->findChild<Pill *>()->y() > name->y());
    // Wide, both share the line.
    m_window->resize(1280, 820);
    QVERIFY(waitUntil([&] { return title->findChild<Pill *>()->y() == name->y(); }));
}

void LoginCodesOverviewTest::revokingAsksAndReports()
{
    m_server->on("GET", kCodes, Reply::json(Json::array({codeJson(4, "PERSONAL_INVITE")})));
    m_server->on("POST", kCodes + u"/4/revoke"_s, Reply::json(codeJson(4, "PERSONAL_INVITE", "REVOKED")));
    place(new LoginCodesOverview(scope(), kOrg, kStation));
    QVERIFY(waitForWidget(m_window.get(), u"login-code-revoke-4"_s));
    QVERIFY(clickNamed(m_window.get(), u"login-code-revoke-4"_s));
    QVERIFY(waitForWidget(m_window.get(), u"confirm-dialog"_s));
    QVERIFY(clickText(m_window.get(), u"Abbrechen"_s));
    QVERIFY(waitForWidgetGone(m_window.get(), u"confirm-dialog"_s));
    QVERIFY(requests("POST", kCodes + u"/4/revoke"_s).isEmpty());
    // Asked again on the next press.
    QVERIFY(clickNamed(m_window.get(), u"login-code-revoke-4"_s));
    QVERIFY(waitForWidget(m_window.get(), u"confirm-dialog"_s));
    QVERIFY(findByText(m_window.get(),
                       u"Die persönliche Einladung für Eva Berger kann danach nicht mehr verwendet werden."_s));
    // The filter chip "Widerrufen" reads the same: the dialog's own button.
    QVERIFY(clickNamed(m_window.get(), u"confirm-dialog-confirm"_s));
    QVERIFY(waitUntil([&] {
        SnackBar *bar = SnackBar::current(m_window.get());
        return bar && bar->text() == u"Code für Eva Berger widerrufen."_s;
    }));
    QCOMPARE(requests("POST", kCodes + u"/4/revoke"_s).size(), 1);
}

VELMORANTHIX_TEST_MAIN(LoginCodesOverviewTest)

} // namespace login_codes_overview_test
#include "login_codes_overview_test.moc"
