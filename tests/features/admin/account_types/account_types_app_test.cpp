// The account types in the whole signed-in program: an organisation
// administrator reaches the section at "/admin/account-types", creates a
// type and finds its form and tile once the list has reloaded.

#include "features/admin/account_types/account_type_form.h"
#include "features/admin/account_types/account_types_section.h"

#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QLineEdit>
#include <QTest>

#include <nlohmann/json.hpp>

namespace account_types_app_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

class AccountTypesAppTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void anAdministratorCreatesAType();
};

void AccountTypesAppTest::anAdministratorCreatesAType()
{
    AppFixture app;
    FixtureUser admin;
    admin.role = OrgRole::OrgAdmin;
    app.signIn(admin);
    Json types = Json::array({{{"id", 1}, {"organizationId", 3}, {"code", "URLAUB"}, {"name", "Urlaub"}, {"sortOrder", 4}}});
    app.server().on("GET", u"/api/organizations/3/account-types"_s,
                    [&types](const HttpTestServer::Request &) { return Reply::json(types); });
    app.server().on("GET", u"/api/organizations/3/accrual-rules"_s, Reply::json(Json::array()));
    app.server().on("POST", u"/api/organizations/3/account-types"_s, [&types](const HttpTestServer::Request &request) {
        Json stored = request.json();
        stored["id"] = 8;
        stored["organizationId"] = 3;
        types.push_back(stored);
        return Reply::json(201, stored);
    });
    QVERIFY(app.start(u"/admin/account-types"_s, QSize(1280, 820)));
    auto *section = qobject_cast<AccountTypesSection *>(app.waitForScreen(u"account-types-section"_s));
    QVERIFY(section);
    QVERIFY(!findWidget(app.window(), u"route-placeholder"_s));
    QVERIFY(waitForText(section, u"Kontoarten (1)"_s));

    QVERIFY(waitUntil([&] { return clickNamed(section, u"new-account-type"_s); }));
    QVERIFY(waitForWidget(section, u"new-account-type-form"_s));
    QCOMPARE(findWidget<QLineEdit>(section, u"account-type-sort"_s)->text(), u"5"_s);
    QVERIFY(typeIntoNamed(section, u"account-type-code"_s, u"ueberstunden"_s));
    QVERIFY(typeIntoNamed(section, u"account-type-name"_s, u"Überstunden"_s));
    QVERIFY(clickNamed(section, u"save-account-type"_s));

    QVERIFY(waitForWidget(section, u"account-type-form-8"_s));
    QVERIFY(waitForText(section, u"Kontoarten (2)"_s));
    QVERIFY(waitForText(app.window(), u"Kontoart „Überstunden“ gespeichert."_s));
    const Json body = app.server().last("POST", u"/api/organizations/3/account-types"_s)->json();
    QCOMPARE(body.at("code"), Json("UEBERSTUNDEN"));
    QCOMPARE(body.at("sortOrder"), Json(5));
    auto *tile = qobject_cast<AdminListTile *>(findWidget(section, u"account-type-8"_s));
    QVERIFY(tile && tile->isSelected());
}

VELMORANTHIX_TEST_MAIN(AccountTypesAppTest)

} // namespace account_types_app_test
#include "account_types_app_test.moc"
