/*
 * Checks how activity items and pages are read, and where reading is strict or forgiving. Unlisted
 * types, categories and roles fall back to a known value, and broken parts of a swap are dropped,
 * but a bad cell value, time or date fails the whole page. Most tests build an item through
 * itemWith, which adds the keys under test to a minimal item; the others read a page or a single
 * value directly.
 */
#include "core/models/activity_models.h"
#include "core/models/json_utils.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace activity_models_test {

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// Starts from an item with just an id and a time, and lets the keys in extra add to or replace
// them. A key given in extra wins, so a test can also override id or at.
ActivityItem itemWith(const char *extra)
{
    Json item = parse(R"({"id":1,"at":"2025-03-01T10:00:00Z"})");
    item.update(parse(extra));
    return ActivityItem::fromJson(item);
}

} // namespace

class ActivityModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typeAndCategory()
    {
        const auto bare = itemWith("{}");
        QCOMPARE(bare.typeWire, QStringLiteral("UNKNOWN"));
        QCOMPARE(bare.categoryWire, QStringLiteral("UNKNOWN"));
        // The id came in as the number 1 and is held as text.
        QCOMPARE(bare.id, QStringLiteral("1"));

        // No category was sent, so it is derived from the type: SWAP_SENT gives SWAP.
        QCOMPARE(itemWith(R"({"type":"SWAP_SENT"})").categoryWire, QStringLiteral("SWAP"));

        const auto unlisted = itemWith(R"({"type":"SICK_ENDED","category":"NEW_CATEGORY"})");
        // The category text is not listed, so category() falls back to the type, and SICK_ENDED
        // gives Sick. The text itself is kept and written back unchanged.
        QCOMPARE(unlisted.category(), ActivityCategory::Sick);
        QCOMPARE(unlisted.toJson()["category"], Json("NEW_CATEGORY"));
        QCOMPARE(itemWith(R"({"type":"FUTURE"})").type(), ActivityType::Unknown);
    }

    // A cell value is a text, a number or an object; blanks and empty codes read as absent.
    void values_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("written");
        QTest::newRow("text trimmed") << R"("  N  ")" << true << R"("N")";
        QTest::newRow("blank text") << R"("   ")" << false << "";
        QTest::newRow("integer") << "0" << true << R"("0")";
        // A number is turned into text in its JSON form, so 5.0 keeps its decimal place and does
        // not become 5.
        QTest::newRow("whole real") << "5.0" << true << R"("5.0")";
        QTest::newRow("real") << "1.25" << true << R"("1.25")";
        QTest::newRow("label only") << R"({"label":"Frei"})" << true
                                    << R"({"code":null,"name":"Frei","color":null,"start":null,"end":null,"text":null})";
        QTest::newRow("empty code only") << R"({"code":""})" << false << "";
        QTest::newRow("value as text") << R"({"value":"x"})" << true << R"("x")";
        // A null start gives way to startTime, and an empty end to endTime; both are written under
        // the short names.
        QTest::newRow("start from startTime")
            << R"({"code":"N","start":null,"startTime":"22:00","end":"","endTime":"06:00"})" << true
            << R"({"code":"N","name":null,"color":null,"start":"22:00","end":null,"text":null})";
        // A time that cannot be read becomes null and the value survives because of its code. A
        // code of the wrong type, in contrast, fails the page in the next test.
        QTest::newRow("unparsable time") << R"({"code":"N","start":"late"})" << true
                                         << R"({"code":"N","name":null,"color":null,"start":null,"end":null,"text":null})";
        QTest::newRow("null") << "null" << false << "";
    }
    void values()
    {
        QFETCH(QString, json);
        QFETCH(bool, present);
        QFETCH(QString, written);
        const auto value = ActivityValue::fromJsonOrNull(Json::parse(json.toStdString()));
        QCOMPARE(value.has_value(), present);
        if (value)
            QCOMPARE(QString::fromStdString(value->toJson().dump()), written);
    }

    void badValuesFailThePage_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("boolean value") << R"({"items":[{"id":1,"at":"2025-03-01T10:00:00Z","before":true}]})";
        QTest::newRow("code as number") << R"({"items":[{"id":1,"at":"2025-03-01T10:00:00Z","after":{"code":5}}]})";
        QTest::newRow("missing at") << R"({"items":[{"id":1}]})";
        QTest::newRow("bad date") << R"({"items":[{"id":1,"at":"2025-03-01T10:00:00Z","date":"2025/03/01"}]})";
        QTest::newRow("subject without id") << R"({"items":[{"id":1,"at":"2025-03-01T10:00:00Z","subject":{}}]})";
        QTest::newRow("items not a list") << R"({"items":{}})";
    }
    void badValuesFailThePage()
    {
        QFETCH(QString, json);
        // There is one faulty item at most in each row, and the error must reach the caller of the
        // page rather than leave the item out.
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)ActivityPage::fromJson(Json::parse(json.toStdString())));
    }

    void swapInfoIsLenient()
    {
        // Every oddity here is tolerated: the id 5.9 is cut to 5, the text "true" does not count
        // as true, and the comment is trimmed.
        const auto item = itemWith(R"({"swap":{"counterpart":{"id":5.9,"displayName":"Ben"},"status":"PENDING",
            "requiresApproval":"true","sentByMe":true,"comment":"  hallo  ",
            "days":[{"date":"2025-03-05","afterDuty":true},{"date":"kaputt"},{"date":"2025-03-02","beforeDuty":"x"},7]}})");
        QVERIFY(item.swap);
        QCOMPARE(item.swap->counterpart->id, qint64(5));
        QVERIFY(!item.swap->requiresApproval);
        QVERIFY(item.swap->sentByMe);
        QCOMPARE(item.swap->comment, std::optional(QStringLiteral("hallo")));
        // Of four entries, "kaputt" has no valid date and 7 is not an object, so two remain. They
        // are sorted by date, which puts 2 March before 5 March although it was sent later.
        QCOMPARE(item.swap->days.size(), 2);
        QCOMPARE(item.swap->days[0].date, QDate(2025, 3, 2));
        QVERIFY(!item.swap->days[0].beforeDuty);
        QCOMPARE(item.swap->days[1].afterDuty, std::optional(true));

        const auto textId = itemWith(R"({"swap":{"counterpart":{"id":"5"},"comment":"   "}})");
        // An id sent as text is not converted; the counterpart is dropped while the swap itself
        // stays.
        QVERIFY(!textId.swap->counterpart);
        QVERIFY(!textId.swap->comment);
        QVERIFY(!itemWith(R"({"swap":[1]})").swap);
    }

    void refsAndCursor()
    {
        const Json refs = itemWith("{}").toJson()["refs"];
        QCOMPARE(refs.size(), std::size_t(8));
        // An unset accountTypeId is left out, unlike planId, which is written as null, so the
        // count of eight does not include it.
        QVERIFY(!refs.contains("accountTypeId"));
        QCOMPARE(refs["planId"], Json(nullptr));

        // The cursor may arrive as a number and is kept as text, and an empty text means there is
        // no further cursor.
        QCOMPARE(ActivityPage::fromJson(parse(R"({"nextCursor":40})")).nextCursor, std::optional(QStringLiteral("40")));
        QVERIFY(!ActivityPage::fromJson(parse(R"({"nextCursor":""})")).nextCursor);
        QVERIFY(ActivityPage::fromJson(parse("{}")).items.isEmpty());
    }

    void actorRoleFallsBack()
    {
        const auto item = itemWith(R"({"actor":{"displayName":"Leitung","role":"SUPERVISOR"}})");
        QCOMPARE(item.actor->role, ActivityActorRole::Employee);
        QVERIFY(!item.actor->id);
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(ActivityModelsTest)

} // namespace activity_models_test
#include "activity_models_test.moc"
