/*
 * Checks which HTTP request the account calls send to a test server and what they make of the
 * reply. requests_data() builds a table in which a row holds the call, the expected request and
 * the reply; requests() then runs once per row and leaves the comparison to verifyRequestRow.
 * Where the result differs from the reply's JSON, the row names the result as well. Deleting an
 * accrual rule, which has two kinds of success, and the failures have slots of their own. All
 * slots share one fixture with its server and client.
 */
#include "core/repositories/account_repository.h"

#include "core/repositories/repository_test_support.h"

#include "support/test_main.h"

#include <QTest>

namespace account_repository_test {

using namespace repository_testing;
using Reply = HttpTestServer::Reply;

class AccountRepositoryTest final : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests() { verifyRequestRow(m_fixture); }
    void deletedRuleReplies();
    void failuresPassThrough();

private:
    // Lives as long as the test object, so replies set on its server can outlast a slot. QTest
    // runs the slots in the order they are declared, which puts the catch-all reply of
    // failuresPassThrough() last.
    Fixture m_fixture;
};

void AccountRepositoryTest::requests_data()
{
    // QTest needs the columns before the first row is added.
    addRequestColumns();
    // Builds the repository from the client a row is given when it runs. The rows capture by copy,
    // since they run after this function has returned and references to its locals would dangle.
    const auto repo = [](auto client) { return AccountRepository(client); };
    const Json type = recorded<AccountTypeDto>([](AccountTypeDto &r) { r.id = 5; });
    const Json entry = recorded<AccountEntryDto>([](AccountEntryDto &r) {
        r.id = 17;
        r.date = QDate(2026, 3, 1);
        r.createdAt = kStamp;
    });
    const Json rule = recorded<AccrualRuleDto>([](AccrualRuleDto &r) { r.id = 23; });
    AccountTypeUpsert typeUpsert;
    typeUpsert.code = QStringLiteral("UE");
    AccountEntryCreate entryCreate;
    entryCreate.accountTypeId = 5;
    entryCreate.date = QDate(2026, 3, 1);
    // A negative amount has to reach the server with its sign. The row expects
    // entryCreate.toJson(), so it checks that the entry is passed on unchanged and not how its
    // JSON is spelled.
    entryCreate.minutes = -90;
    BulkAccountEntryCreate bulk;
    bulk.accountTypeId = 5;
    bulk.date = QDate(2026, 3, 1);
    bulk.minutes = 60;
    bulk.userIds = {7, 8};
    BalanceTakeover takeover;
    takeover.date = QDate(2026, 1, 1);
    takeover.items = {BalanceTakeover::Item{7, 5, 120}};
    // Left at its defaults, like the rule inside the preview requests below. That is why
    // ruleUpsert.toJson() can stand for their "rule" part.
    AccrualRuleUpsert ruleUpsert;
    AccrualPreviewRequest newRulePreview;
    newRulePreview.month = YearMonth(2026, 3);
    // Takes the month from newRulePreview and adds the two optional ids.
    AccrualPreviewRequest fullPreview = newRulePreview;
    fullPreview.ruleId = 23;
    fullPreview.stationId = 4;

    // Sent holds the method, the path, the query and the body, where std::nullopt means no body.
    // The path leaves out the /api prefix, which deletedRuleReplies() has to write out for the
    // server.
    addRow("balances of a person", [=](auto c) { return result(repo(c).getUserAccounts(1, 7)); },
           Sent{"GET", "/organizations/1/users/7/accounts", "", std::nullopt},
           recordedList<AccountBalanceDto>([](AccountBalanceDto &r) { r.accountType.id = 5; }));
    addRow("entries of an account", [=](auto c) { return result(repo(c).getAccountEntries(1, 7, 5)); },
           Sent{"GET", "/organizations/1/users/7/accounts/5/entries", "", std::nullopt}, Json::array({entry}));
    addRow("account types", [=](auto c) { return result(repo(c).getAccountTypes(1)); },
           Sent{"GET", "/organizations/1/account-types", "", std::nullopt}, Json::array({type}));
    addRow("create account type", [=](auto c) { return result(repo(c).createAccountType(1, typeUpsert)); },
           Sent{"POST", "/organizations/1/account-types", "", typeUpsert.toJson()}, type);
    addRow("update account type: under the type alone", [=](auto c) { return result(repo(c).updateAccountType(5, typeUpsert)); },
           Sent{"PUT", "/account-types/5", "", typeUpsert.toJson()}, type);
    // The last argument is the expected result. A delete has no value to compare, so its success
    // shows as "done".
    addRow("delete account type", [=](auto c) { return result(repo(c).deleteAccountType(5)); },
           Sent{"DELETE", "/account-types/5", "", std::nullopt}, Reply::empty(204), Json("done"));
    addRow("station accounts", [=](auto c) { return result(repo(c).getStationAccounts(4)); },
           Sent{"GET", "/stations/4/accounts", "", std::nullopt},
           recordedList<StationAccountRowDto>([](StationAccountRowDto &r) { r.displayName = QStringLiteral("Anna B."); }));
    addRow("book an entry", [=](auto c) { return result(repo(c).createAccountEntry(1, 7, entryCreate)); },
           Sent{"POST", "/organizations/1/users/7/account-entries", "", entryCreate.toJson()}, entry);
    addRow("book for several people", [=](auto c) { return result(repo(c).createBulkAccountEntries(1, bulk)); },
           Sent{"POST", "/organizations/1/account-entries/bulk", "", bulk.toJson()}, Json::array({entry}));
    addRow("delete an entry", [=](auto c) { return result(repo(c).deleteAccountEntry(17)); },
           Sent{"DELETE", "/account-entries/17", "", std::nullopt}, Reply::empty(204), Json("done"));
    addRow("take over balances", [=](auto c) { return result(repo(c).takeOverBalances(4, takeover)); },
           Sent{"POST", "/stations/4/account-balances", "", takeover.toJson()}, Json::array({entry}));
    // An empty reply counts as an empty list here, while createAccrualRule reports it as an error.
    addRow("take over balances, empty reply", [=](auto c) { return result(repo(c).takeOverBalances(4, takeover)); },
           Sent{"POST", "/stations/4/account-balances", "", takeover.toJson()}, Reply::empty(204), Json::array());
    addRow("accrual rules", [=](auto c) { return result(repo(c).getAccrualRules(1)); },
           Sent{"GET", "/organizations/1/accrual-rules", "", std::nullopt}, Json::array({rule}));
    addRow("create accrual rule", [=](auto c) { return result(repo(c).createAccrualRule(1, ruleUpsert)); },
           Sent{"POST", "/organizations/1/accrual-rules", "", ruleUpsert.toJson()}, rule);
    addRow("update accrual rule", [=](auto c) { return result(repo(c).updateAccrualRule(1, 23, ruleUpsert)); },
           Sent{"PUT", "/organizations/1/accrual-rules/23", "", ruleUpsert.toJson()}, rule);
    // Neither ruleId nor stationId is in the expected body, not even as null; the next row has
    // both. The month goes out as text, year first and padded: YearMonth(2026, 3) becomes
    // "2026-03".
    addRow("preview of a new rule without station", [=](auto c) { return result(repo(c).previewAccrualRule(1, newRulePreview)); },
           Sent{"POST", "/organizations/1/accrual-rules/preview", "", Json{{"rule", ruleUpsert.toJson()}, {"month", "2026-03"}}},
           recorded<AccrualPreviewDto>([](AccrualPreviewDto &r) { r.summary = QStringLiteral("3 Gutschriften"); }));
    addRow("preview of a stored rule for a station", [=](auto c) { return result(repo(c).previewAccrualRule(1, fullPreview)); },
           Sent{"POST", "/organizations/1/accrual-rules/preview", "",
                Json{{"rule", ruleUpsert.toJson()}, {"ruleId", 23}, {"month", "2026-03"}, {"stationId", 4}}},
           recorded<AccrualPreviewDto>([](AccrualPreviewDto &r) { r.summary = QStringLiteral("3 Gutschriften"); }));
}

// The server can answer a delete in two ways, and both are a success. An empty reply means the
// rule is gone; a body with deleted = false brings back the rule that was kept.
void AccountRepositoryTest::deletedRuleReplies()
{
    auto &server = m_fixture.server();
    server.on("DELETE", QStringLiteral("/api/organizations/1/accrual-rules/23"), Reply::empty(204));
    const auto empty = task_runner::run(AccountRepository(m_fixture.client()).deleteAccrualRule(1, 23));
    QVERIFY2(empty.ok(), qPrintable(describeError(empty.error)));
    QVERIFY(empty.value->deleted);
    QVERIFY(!empty.value->rule);
    // The delete itself has to go out without a body.
    QCOMPARE(server.last("DELETE", QStringLiteral("/api/organizations/1/accrual-rules/23"))->body, QByteArray());

    const Json rule = recorded<AccrualRuleDto>([](AccrualRuleDto &r) { r.id = 23; });
    // The same route gets a new reply, which has to replace the empty one for the second call.
    server.on("DELETE", QStringLiteral("/api/organizations/1/accrual-rules/23"),
              Reply::json(Json{{"deleted", false}, {"rule", rule}}));
    const auto kept = task_runner::run(AccountRepository(m_fixture.client()).deleteAccrualRule(1, 23));
    QVERIFY2(kept.ok(), qPrintable(describeError(kept.error)));
    QVERIFY(!kept.value->deleted);
    // The rule in the result is the one from the reply, with its id.
    QCOMPARE(kept.value->rule->id, qint64(23));
}

void AccountRepositoryTest::failuresPassThrough()
{
    // Runs the call against a 404 reply and hands back the error it ended with, which is checked
    // before its status is read.
    const auto refusal = m_fixture.refusal([](auto c) { return result(AccountRepository(c).deleteAccountEntry(17)); }, 404,
                                           Json{{"error", "NOT_FOUND"}, {"message", "Nicht gefunden."}});
    QVERIFY(refusal);
    QCOMPARE(refusal->statusCode(), 404);
    // Only deleteAccrualRule accepts an empty reply.
    m_fixture.server().on("*", QStringLiteral("/*"), Reply::empty(204));
    // A 204 carries no rule to return, so the call has to end in an error and not in a rule made
    // of defaults.
    const auto created = task_runner::run(AccountRepository(m_fixture.client()).createAccrualRule(1, AccrualRuleUpsert{}));
    QVERIFY(created.error);
}

VELMORANTHIX_TEST_GUILESS_MAIN(AccountRepositoryTest)

} // namespace account_repository_test
#include "account_repository_test.moc"
