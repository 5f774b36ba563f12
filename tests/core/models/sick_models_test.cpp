/*
 * Checks sick reports, their days, cover requests, attachments and the bodies sent to create a
 * report. JSON built by the helpers goes through fromJson, and the tests then look at what the
 * models work out from it: whether a report is open-ended or may be extended, which days still
 * need cover, and which phone number to call. A second theme is input that is absent or unknown,
 * where each enum has its own fallback and flags start out false unless stated otherwise. Table
 * columns often hold JSON text, which lets one column carry both null and a quoted string.
 */
#include "core/models/sick_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>
#include <QTimeZone>

namespace sick_models_test {

namespace {

// Has neither until nor openEnded, nor permissions or days, so each test adds just the keys it is
// about. Removing from or user makes the object unreadable.
Json reportJson()
{
    return jsonOf(R"({"id": 1, "user": {"id": 7, "displayName": "Anna"}, "from": "2025-03-03", "status": "ACTIVE"})");
}

// Builds one day of a report. A covered day differs only by its coveredBy person; the state stays
// whatever was passed, since the models treat the two separately.
Json day(qint64 id, const char *date, const char *state, bool covered = false)
{
    Json json = Json::object();
    json["id"] = id;
    json["date"] = date;
    json["stationId"] = 3;
    json["state"] = state;
    if (covered)
        json["coveredBy"] = jsonOf(R"({"id": 8, "displayName": "Bert"})");
    return json;
}

// Keeps the order of the list, so comparing the ids checks the sorting as well as the selection.
QList<qint64> idsOf(const QList<SickDayDto> &days)
{
    QList<qint64> ids;
    for (const SickDayDto &d : days)
        ids.push_back(d.id);
    return ids;
}

} // namespace

class SickModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openEnded_data()
    {
        QTest::addColumn<QString>("until");
        QTest::addColumn<QString>("openEnded");
        QTest::addColumn<bool>("expected");
        // With openEnded null the answer comes from until: no end date means open-ended. An
        // explicit openEnded wins over that in both directions, as the last two rows show.
        QTest::newRow("neither") << "null" << "null" << true;
        QTest::newRow("until only") << R"("2025-03-07")" << "null" << false;
        QTest::newRow("explicit false without until") << "null" << "false" << false;
        QTest::newRow("explicit true with until") << R"("2025-03-07")" << "true" << true;
    }
    void openEnded()
    {
        QFETCH(QString, until);
        QFETCH(QString, openEnded);
        QFETCH(bool, expected);
        Json json = reportJson();
        // The column text is parsed, so null becomes a JSON null and the quoted date becomes a
        // string. Assigning the text directly would store the word null as a string.
        json["until"] = Json::parse(until.toStdString());
        json["openEnded"] = Json::parse(openEnded.toStdString());
        QCOMPARE(SickReportDto::fromJson(json).openEnded, expected);
    }

    void defaultsAndRoundTrip()
    {
        Json json = reportJson();
        json["status"] = "PAUSED";
        const auto report = SickReportDto::fromJson(json);
        // PAUSED is not a known status and reads as Ended, so such a report is not taken for an
        // active one.
        QCOMPARE(report.status, SickReportStatus::Ended);
        // With no permissions object in the input, every action is denied.
        QVERIFY(!report.permissions.extend && !report.permissions.end && !report.permissions.withdraw
                && !report.permissions.acknowledge && !report.permissions.confirmReceipt
                && !report.permissions.uploadAttachment && !report.permissions.requestCover);
        QCOMPARE(report.attachmentCount, 0);
        QVERIFY(!report.reportedByAdmin);
        // Output is compared with output, not with the input, because toJson also writes defaults
        // that the input did not contain.
        QCOMPARE(SickReportDto::fromJson(report.toJson()).toJson(), report.toJson());
        QVERIFY(modelErrorOf([] { return SickReportDto::fromJson(withKey(reportJson(), "from", std::nullopt)); }));
        QVERIFY(modelErrorOf([] { return SickReportDto::fromJson(withKey(reportJson(), "user", std::nullopt)); }));
        // A day that is a number instead of an object fails the whole report; it is not skipped.
        QVERIFY(modelErrorOf([] { return SickReportDto::fromJson(withKey(reportJson(), "days", Json::array({1}))); }));
    }

    void phoneToCall_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("expected"); // "-" for none
        // Null, empty and blank numbers give no phone to call. Blanks around a real number are
        // kept, so the blank check must not alter the value that is returned.
        QTest::newRow("absent") << "null" << "-";
        QTest::newRow("empty") << R"("")" << "-";
        QTest::newRow("blanks") << R"("   ")" << "-";
        QTest::newRow("number with blanks kept") << R"(" 0664 1234 ")" << " 0664 1234 ";
    }
    void phoneToCall()
    {
        QFETCH(QString, phone);
        QFETCH(QString, expected);
        Json json = reportJson();
        json["userPhone"] = Json::parse(phone.toStdString());
        // The display form is set in every row, so the rows that expect "-" also prove that it is
        // not used in place of a missing number.
        json["userPhoneDisplay"] = "0664 / 1234";
        QCOMPARE(SickReportDto::fromJson(json).phoneToCall().value_or(QStringLiteral("-")), expected);
    }

    void derivedDayLists()
    {
        Json json = reportJson();
        // The days are out of date order and include pairs on one date: 2 and 3 on 3 March, 4 and
        // 5 on 4 March, 6 and 7 on 6 March. The pairs put the skipped day once first and once
        // second, so the choice cannot rest on position alone.
        json["days"] = Json::array({day(1, "2025-03-05", "MARKED"), day(2, "2025-03-03", "SKIPPED"),
                                    day(3, "2025-03-03", "MARKED"), day(4, "2025-03-04", "MARKED"),
                                    day(5, "2025-03-04", "SKIPPED"), day(6, "2025-03-06", "MARKED"),
                                    day(7, "2025-03-06", "MARKED"), day(8, "2025-03-07", "KEPT"),
                                    day(9, "2025-03-08", "RESTORED"), day(10, "2025-03-09", "MARKED", true),
                                    day(11, "2025-03-10", "SOMETHING")});
        const auto report = SickReportDto::fromJson(json);
        // Index 10 is the day with id 11. Its unknown state reads as Skipped.
        QCOMPARE(report.days[10].state, SickDayState::Skipped);
        // Marked and kept days count as affected, covered or not, and input order stays. Skipped
        // and restored days fall out.
        QCOMPARE(idsOf(report.affectedDays()), (QList<qint64>{1, 3, 4, 6, 7, 8, 10}));
        // Compared with the affected days, 8 is missing because it is kept and 10 because it
        // already has cover.
        QCOMPARE(idsOf(report.openDays()), (QList<qint64>{1, 3, 4, 6, 7}));
        // One day per date, marked over skipped, else the first; sorted by date.
        QCOMPARE(idsOf(report.sickDays()), (QList<qint64>{3, 4, 1, 6, 10, 11}));
    }

    void canExtend_data()
    {
        QTest::addColumn<bool>("permission");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("lastSickDay");
        QTest::addColumn<bool>("expected");
        // The server's permission is enough by itself. Without it, the report must be ended and
        // its last sick day must not lie before today, which is 10 March in this table. An active
        // or withdrawn report on the same date gets no such exception.
        QTest::newRow("server allows") << true << "ACTIVE" << "" << true;
        QTest::newRow("ended today") << false << "ENDED" << "2025-03-10" << true;
        QTest::newRow("ended tomorrow") << false << "ENDED" << "2025-03-11" << true;
        QTest::newRow("ended yesterday") << false << "ENDED" << "2025-03-09" << false;
        QTest::newRow("ended without last day") << false << "ENDED" << "" << false;
        QTest::newRow("active today") << false << "ACTIVE" << "2025-03-10" << false;
        QTest::newRow("withdrawn today") << false << "WITHDRAWN" << "2025-03-10" << false;
    }
    void canExtend()
    {
        QFETCH(bool, permission);
        QFETCH(QString, status);
        QFETCH(QString, lastSickDay);
        QFETCH(bool, expected);
        Json json = reportJson();
        json["status"] = status.toStdString();
        // An empty cell leaves the key out, so the report has no last sick day.
        if (!lastSickDay.isEmpty())
            json["lastSickDay"] = lastSickDay.toStdString();
        if (permission)
            json["permissions"] = jsonOf(R"({"extend": true})");
        const auto report = SickReportDto::fromJson(json);
        // Late evening and early morning of 10 March, local time: only the day counts.
        QCOMPARE(report.canExtend(QDateTime(QDate(2025, 3, 10), QTime(23, 59), Qt::LocalTime)), expected);
        QCOMPARE(report.canExtend(QDateTime(QDate(2025, 3, 10), QTime(0, 0), Qt::LocalTime)), expected);
    }

    void coverRequestsOfADay()
    {
        const auto absent = SickDayDto::fromJson(day(1, "2025-03-03", "MARKED"));
        // Absent requests and an empty list are kept apart: the first is written back as null, the
        // second as an empty array. Both give no pending requests.
        QVERIFY(!absent.coverRequests);
        QVERIFY(absent.pendingRequests().isEmpty());
        QCOMPARE(absent.toJson()["coverRequests"], Json(nullptr));
        QVERIFY(absent.isOpen());

        Json json = day(1, "2025-03-03", "MARKED");
        json["coverRequests"] = Json::array();
        const auto empty = SickDayDto::fromJson(json);
        QVERIFY(empty.coverRequests && empty.coverRequests->isEmpty());
        QCOMPARE(empty.toJson()["coverRequests"], Json::array());

        json["coverRequests"] = jsonOf(R"([{"id": 1, "user": {"id": 2, "displayName": "B"}, "status": "PENDING"},
                                           {"id": 2, "user": {"id": 3, "displayName": "C"}, "status": "DECLINED"},
                                           {"id": 3, "user": {"id": 4, "displayName": "D"}, "status": "NEW"},
                                           {"id": 4, "user": {"id": 5, "displayName": "E"}, "status": "PENDING"}])");
        const auto listed = SickDayDto::fromJson(json);
        // The unknown status NEW reads as Closed, so it does not count as pending. That leaves
        // requests 1 and 4, in input order.
        QCOMPARE(listed.coverRequests->at(2).status, CoverRequestStatus::Closed);
        QCOMPARE(listed.pendingRequests().size(), 2);
        QCOMPARE(listed.pendingRequests()[1].id, 4);
        // The day is still marked, but a covering person is enough to close it.
        QVERIFY(!SickDayDto::fromJson(day(1, "2025-03-03", "MARKED", true)).isOpen());
    }

    void attachments_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("pdf");
        // The type is matched as a whole and by case, so neither IMAGE/JPEG nor a type with
        // parameters counts as an image. HEIC is an image type too, but not one that is displayed.
        QTest::newRow("jpeg") << R"("image/jpeg")" << true << false;
        QTest::newRow("png") << R"("image/png")" << true << false;
        QTest::newRow("webp") << R"("image/webp")" << true << false;
        QTest::newRow("heic") << R"("image/heic")" << false << false;
        QTest::newRow("upper case") << R"("IMAGE/JPEG")" << false << false;
        QTest::newRow("with parameters") << R"("image/png; q=1")" << false << false;
        QTest::newRow("pdf") << R"("application/pdf")" << false << true;
        QTest::newRow("absent") << "null" << false << false;
    }
    void attachments()
    {
        QFETCH(QString, contentType);
        QFETCH(bool, image);
        QFETCH(bool, pdf);
        Json json = jsonOf(R"({"id": 1, "sickReportId": 2})");
        json["contentType"] = Json::parse(contentType.toStdString());
        const auto attachment = SickAttachmentDto::fromJson(json);
        QCOMPARE(attachment.isDisplayableImage(), image);
        QCOMPARE(attachment.isPdf(), pdf);
        // A missing type becomes the generic binary type, which is why neither of the checks above
        // matches it.
        if (contentType == QLatin1String("null"))
            QCOMPARE(attachment.contentType, QStringLiteral("application/octet-stream"));
        QVERIFY(!attachment.deletable);
    }

    void createBody()
    {
        SickReportCreate create;
        create.from = QDate(2025, 3, 3);
        create.message = QStringLiteral("   ");
        // until and message are written as null when they have no content, and a blank message
        // counts as none. userId and organizationId are left out entirely until they are set.
        QCOMPARE(create.toJson(), jsonOf(R"({"from":"2025-03-03","until":null,"message":null})"));
        create.until = QDate(2025, 3, 5);
        create.message = QStringLiteral(" Fieber ");
        create.userId = 7;
        create.organizationId = 2;
        // The message is trimmed on writing, so " Fieber " goes out as "Fieber".
        QCOMPARE(create.toJson(),
                 jsonOf(R"({"from":"2025-03-03","until":"2025-03-05","message":"Fieber","userId":7,"organizationId":2})"));
    }

    void resultAndStaffing()
    {
        Json json = Json::object();
        json["report"] = reportJson();
        json["affected"] = Json::array({day(1, "2025-03-03", "MARKED")});
        const auto result = SickReportResultDto::fromJson(json);
        QCOMPARE(result.affected.size(), 1);
        QVERIFY(result.kept.isEmpty());
        // Only the report is required here; the missing kept list above reads as empty.
        QVERIFY(modelErrorOf([] { return SickReportResultDto::fromJson(Json::object()); }));

        const auto staffing = StaffingInfoDto::fromJson(Json::object());
        // An empty object reads as sufficient staffing, with unknown numbers left null instead of
        // zero.
        QVERIFY(staffing.ok);
        QVERIFY(!staffing.required);
        QCOMPARE(staffing.toJson(), jsonOf(R"({"ok":true,"text":"","required":null,"actual":null,"statuses":[]})"));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(SickModelsTest)

} // namespace sick_models_test
#include "sick_models_test.moc"
