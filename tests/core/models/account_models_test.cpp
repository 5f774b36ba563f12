/*
 * Checks how the account records are read from JSON and written back: which defaults stand in for
 * missing keys, which keys a request body leaves out, and when reading fails with ModelError. The
 * slots parse a short JSON text or fill a record by hand, then compare its fields or what its
 * methods return. They share only constant text and a parse helper, so no slot depends on another
 * having run. Key counts and exact dumps pin the written form, so a key added to one of those
 * records must be counted here too.
 */
#include "core/models/account_models.h"
#include "core/models/json_utils.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace account_models_test {

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// The smallest text used here for a readable type; the same keys without organizationId are
// rejected in accountTypeDefaults.
const char *kAccountType = R"({"id":1,"organizationId":2,"code":"URLAUB","name":"Urlaub"})";

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake. Q_OBJECT in a .cpp file also needs the generated .moc included at the end.
class AccountModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accountTypeDefaults()
    {
        const auto type = AccountTypeDto::fromJson(parse(kAccountType));
        QCOMPARE(type.color, QStringLiteral("#1E7FE6"));
        QVERIFY(type.active);
        QCOMPARE(type.sortOrder, qint64(0));
        QCOMPARE(type.nightCreditMinutes, qint64(0));
        QCOMPARE(type.nightCreditCondition, NightCreditCondition::None);
        // Four keys were read, yet 17 are written: toJson writes out values that the input did not
        // have.
        QCOMPARE(type.toJson().size(), std::size_t(17));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)AccountTypeDto::fromJson(parse(R"({"id":1,"code":"X","name":"X"})")));
    }

    void timeOffShortName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label"); // "-" for none
        QTest::addColumn<QString>("expected");
        QTest::newRow("label wins") << "NACHT_GUT" << "ZA" << "ZA";
        // A label that is set but empty counts as no label, so the short name comes from the code:
        // NACHT_GUT becomes NG, while URLAUB in the next row stays as it is.
        QTest::newRow("empty label, night credit") << "NACHT_GUT" << "" << "NG";
        QTest::newRow("no label, holiday") << "URLAUB" << "-" << "URLAUB";
    }
    void timeOffShortName()
    {
        QFETCH(QString, code);
        QFETCH(QString, label);
        AccountTypeDto type;
        type.code = code;
        // With "-" the optional stays unset, which is a different input from the empty text in the
        // second row.
        if (label != u"-")
            type.timeOffLabel = label;
        QTEST(type.timeOffShortName(), "expected");
    }

    void upsertOptionalKeys()
    {
        const Json blank = AccountTypeUpsert().toJson();
        QVERIFY(!blank.contains("timeOffUsable"));
        QVERIFY(!blank.contains("timeOffLabel"));
        QCOMPARE(blank["color"], Json("#1E7FE6"));
        QCOMPARE(blank["active"], Json(true));

        const Json fromType = AccountTypeUpsert::fromAccountType(AccountTypeDto::fromJson(parse(kAccountType))).toJson();
        // A type that has been read holds a definite timeOffUsable, so false is written here,
        // while the blank upsert above omits the key.
        QCOMPARE(fromType["timeOffUsable"], Json(false));
        QVERIFY(!fromType.contains("timeOffLabel"));
        QVERIFY(!fromType.contains("id") && !fromType.contains("organizationId"));
    }

    void balance()
    {
        const auto balance = AccountBalanceDto::fromJson(parse(R"({"accountType":{"id":1,"organizationId":2,
            "code":"UE","name":"Überstunden"},"expiring":[{"minutes":60,"expiresOn":"2025-12-31"}],
            "forecast":[{"date":"2025-03-01","planStatus":"RELEASED","kind":"NEW_KIND","minutes":-30}]})"));
        QCOMPARE(balance.balanceMinutes, qint64(0));
        QCOMPARE(balance.knownExpiries().size(), 1);
        QCOMPARE(balance.forecast[0].kind, AccountEntryKind::Unknown);
        // An unlisted kind goes back unchanged.
        QCOMPARE(balance.toJson()["forecast"][0]["kind"], Json("NEW_KIND"));
        QVERIFY(AccountBalanceDto().knownExpiries().isEmpty());

        QVERIFY_THROWS_EXCEPTION(ModelError, (void)AccountBalanceDto::fromJson(parse(R"({"balanceMinutes":5})")));
        // This forecast row has no planStatus, unlike the one above, and that one gap fails the
        // whole balance.
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)AccountBalanceDto::fromJson(parse(R"({"accountType":{"id":1,
            "organizationId":2,"code":"UE","name":"x"},"forecast":[{"date":"2025-03-01","kind":"PAYOUT","minutes":1}]})")));
    }

    void entryBodies()
    {
        AccountEntryCreate create{3, QDate(2025, 3, 1), -120, AccountEntryKind::Payout, std::nullopt};
        // Comparing the dumped text also fixes the order of the keys, and shows that an unset
        // comment is written as null rather than left out.
        QCOMPARE(create.toJson().dump(),
                 std::string(R"({"accountTypeId":3,"date":"2025-03-01","minutes":-120,"kind":"PAYOUT","comment":null})"));
        BulkAccountEntryCreate bulk{3, QDate(2025, 3, 1), 60, AccountEntryKind::Allotment, QStringLiteral("x"), {4, 5}};
        QCOMPARE(bulk.toJson()["userIds"], parse("[4,5]"));
        QCOMPARE(bulk.toJson().begin().key(), std::string("accountTypeId"));

        BalanceTakeover takeover;
        takeover.date = QDate(2025, 1, 1);
        QCOMPARE(takeover.toJson().dump(), std::string(R"({"date":"2025-01-01","mode":"SET","items":[]})"));
        takeover.mode = BalanceTakeoverMode::Add;
        // The braces fill the item in declaration order: user 4, account type 3, 90 minutes.
        takeover.items = {{4, 3, 90}};
        QCOMPARE(takeover.toJson()["items"], parse(R"([{"userId":4,"accountTypeId":3,"minutes":90}])"));
        QCOMPARE(takeover.toJson()["mode"], Json("ADD"));
    }

    void entryAndStationRows()
    {
        const auto entry = AccountEntryDto::fromJson(parse(R"({"id":1,"accountTypeId":2,"userId":3,"date":"2025-03-01",
            "minutes":30,"kind":"ADJUSTMENT","createdAt":"2025-03-01T08:00:00Z"})"));
        QCOMPARE(entry.toJson().size(), std::size_t(13));
        // The time was read without milliseconds but is written with them, so the text does not
        // come back exactly as it arrived.
        QCOMPARE(entry.toJson()["createdAt"], Json("2025-03-01T08:00:00.000Z"));
        const auto row = StationAccountRowDto::fromJson(parse(R"({"userId":1,"displayName":"Anna",
            "balances":[{"accountTypeId":2,"code":"UE"}]})"));
        QCOMPARE(row.balances[0].projectedMinutes, qint64(0));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)StationAccountRowDto::fromJson(parse(R"({"userId":1})")));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(AccountModelsTest)

} // namespace account_models_test
#include "account_models_test.moc"
