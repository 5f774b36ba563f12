/*
 * Checks how notification records are read from JSON, which defaults fill missing keys and what is
 * written back. Most cases start from notificationWith, which lays a few keys over a minimal
 * readable record, so a case states only the keys it is about; settings() supplies the record for
 * the settings cases. Decoded objects are compared with expected values, and input that must be
 * refused has to raise ModelError. The cases share no state and can run alone or in any order.
 */
#include "core/models/notification_models.h"
#include "core/models/json_utils.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace notification_models_test {

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// Keys in the extra text replace those of the minimal record, so a case can also give its own
// createdAt. With "{}" the result shows the defaults alone.
NotificationDto notificationWith(const char *extra)
{
    Json n = parse(R"({"id":1,"createdAt":"2025-03-01T10:00:00Z"})");
    n.update(parse(extra));
    return NotificationDto::fromJson(n);
}

// The first and third entries share a type, so a change by type name has two entries to reach. The
// second gives only its type and shows the defaults.
NotificationSettingsDto settings()
{
    return NotificationSettingsDto::fromJson(parse(R"({"emailEnabled":true,"hasEmail":true,"types":[
        {"type":"SWAP_REQUESTED","email":true,"emailDefault":false},
        {"type":"COVER_CLOSED"},
        {"type":"SWAP_REQUESTED","push":false}]})"));
}

} // namespace

// QtTest runs a private slot once per row of the slot with the same name plus _data. Q_OBJECT in a
// source file needs the .moc include at the end.
class NotificationModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void priorityAndPushDefaults_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("priority");
        QTest::addColumn<bool>("push");
        QTest::newRow("revoked is high") << R"({"type":"TIME_OFF_REVOKED"})" << int(NotificationPriority::High) << true;
        // This type defaults to High, so Normal can only come from the stated priority.
        QTest::newRow("explicit priority wins") << R"({"type":"TIME_OFF_REVOKED","priority":"NORMAL"})"
                                                << int(NotificationPriority::Normal) << true;
        QTest::newRow("unlisted priority") << R"({"priority":"URGENT"})" << int(NotificationPriority::Normal) << true;
        QTest::newRow("cover closed not pushed") << R"({"type":"COVER_CLOSED"})" << int(NotificationPriority::Normal)
                                                 << false;
        QTest::newRow("explicit push wins") << R"({"type":"COVER_CLOSED","push":true})"
                                            << int(NotificationPriority::Normal) << true;
        QTest::newRow("no type") << "{}" << int(NotificationPriority::Normal) << true;
    }
    void priorityAndPushDefaults()
    {
        QFETCH(QString, json);
        // The temporary std::string lives until the full statement ends, so the pointer stays
        // valid during the call.
        const auto n = notificationWith(json.toStdString().c_str());
        QTEST(int(n.priority), "priority");
        QTEST(n.push, "push");
    }

    void typeAndReading()
    {
        const auto bare = notificationWith("{}");
        QCOMPARE(bare.typeWire, QStringLiteral("UNKNOWN"));
        QCOMPARE(bare.type(), NotificationType::Unknown);
        // The enum cannot hold a type it does not know, so the original text is kept and written
        // back instead of UNKNOWN.
        QCOMPARE(notificationWith(R"({"type":"SOMETHING_NEW"})").toJson()["type"], Json("SOMETHING_NEW"));
        QCOMPARE(notificationTypeKind(notificationWith(R"({"type":"COVER_CLOSED"})").type()), NotificationKind::Sick);
        QCOMPARE(enumLabel(NotificationType::WritingTurn), QStringLiteral("Du bist mit dem Dienstplan dran"));
        // This count must change together with the wire table of the enum.
        QCOMPARE(wireMembers<NotificationType>().size(), std::size_t(34));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)notificationWith(R"({"push":"yes"})"));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)notificationWith(R"({"data":{"date":"2025-13"}})"));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)NotificationDto::fromJson(parse(R"({"id":1})")));
    }

    void jsonRoundTrip()
    {
        const auto n = notificationWith(R"({"type":"SWAP_REQUESTED","title":"T","body":"B",
            "createdAt":"2025-03-01T11:00:00+01:00","readAt":"2025-03-02T08:00:00Z","data":{"swapId":4,"date":"2025-03-03"}})");
        QCOMPARE(NotificationDto::fromJson(n.toJson()), n);
        // Two keys went in and 13 come out, so keys without a value are written too.
        QCOMPARE(n.toJson()["data"].size(), std::size_t(13));
    }

    void markedRead()
    {
        const auto unread = notificationWith("{}");
        const QDateTime at(QDate(2025, 3, 5), QTime(9, 0), Qt::UTC);
        const auto read = unread.markedRead(at);
        QCOMPARE(read.readAt, std::optional(at));
        QVERIFY(!unread.readAt);
        // A second call with a later time changes nothing: the first read time stays.
        QCOMPARE(read.markedRead(at.addDays(1)), read);
    }

    void dataMonth()
    {
        // Month 13 is out of range, so year and month are ignored and the date gives March 2025.
        const auto fallsBackToDate = NotificationData::fromJson(parse(R"({"year":2025,"month":13,"date":"2025-03-09"})"));
        QCOMPARE(fallsBackToDate.yearMonth(), std::optional(YearMonth(2025, 3)));
        QVERIFY(!NotificationData::fromJson(parse(R"({"year":2025})")).yearMonth());
        QCOMPARE(NotificationData::fromJson(parse(R"({"year":2024,"month":2})")).yearMonth(),
                 std::optional(YearMonth(2024, 2)));
    }

    void pageCounts()
    {
        QCOMPARE(NotificationPageDto::fromJson(parse("{}")).unreadCount, qint64(0));
        QCOMPARE(NotificationPageDto::fromJson(parse(R"({"unreadCount":null})")).unreadCount, qint64(0));
        QCOMPARE(NotificationPageDto::fromJson(parse(R"({"unreadCount":3.0})")).unreadCount, qint64(3));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)NotificationPageDto::fromJson(parse(R"({"total":"5"})")));
        // Comparing the dumped text checks the key order as well as the values.
        QCOMPARE(UnreadCountDto::fromJson(parse("{}")).toJson().dump(), std::string(R"({"unreadCount":0,"latestId":null})"));
    }

    void typeSettingDefaults()
    {
        const auto s = settings();
        QCOMPARE(s.types[1].typeWire, QStringLiteral("COVER_CLOSED"));
        QVERIFY(!s.types[1].push);
        QVERIFY(!s.types[1].pushDefault);
        QVERIFY(s.types[2].pushDefault);
        QCOMPARE(s.types[2].emailDefault, s.types[2].email);
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)NotificationSettingsDto::fromJson(parse(R"({"types":[{}]})")));
        QVERIFY_THROWS_EXCEPTION(ModelError,
                                 (void)NotificationSettingsDto::fromJson(parse(R"({"types":[{"type":"X","email":1}]})")));
    }

    void settingChanges()
    {
        const auto s = settings();
        // Two entries differ from their defaults: the first has email on against emailDefault
        // false, the third has push off against a default of true.
        QVERIFY(!s.isRecommended());
        const auto recommended = s.recommended();
        QVERIFY(recommended.isRecommended());
        QVERIFY(!recommended.types[0].email);
        QVERIFY(recommended.types[2].push);
        QCOMPARE(recommended.hasEmail, s.hasEmail);
        QVERIFY(NotificationSettingsDto().isRecommended());

        const auto pushed = s.withTypePush(QStringLiteral("SWAP_REQUESTED"), true);
        // Both entries of the repeated type change, not just the first one found.
        QVERIFY(pushed.types[0].push && pushed.types[2].push);
        QCOMPARE(pushed.types[1], s.types[1]);
        QCOMPARE(s.withTypePush(QStringLiteral("NOPE"), true), s);
        const auto mailed = s.withTypeEmail(QStringLiteral("COVER_CLOSED"), true);
        QVERIFY(mailed.types[1].email);
        QVERIFY(!s.types[1].email);

        // The absent second argument leaves the rest as it was, so only emailEnabled differs from
        // s.
        const auto off = s.copyWith(false, std::nullopt);
        QVERIFY(!off.emailEnabled);
        QVERIFY(off.hasEmail);
        QCOMPARE(off.types, s.types);
        QCOMPARE(s.toJson().begin().key(), std::string("emailEnabled"));
        QCOMPARE(s.toJson()["types"][0].size(), std::size_t(6));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(NotificationModelsTest)

} // namespace notification_models_test
#include "notification_models_test.moc"
