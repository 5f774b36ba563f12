/*
 * Checks the decoding, derived values and output of the shift market models. Most tests start from
 * one small open offer, add or replace keys, decode it and compare what the model worked out.
 * Unknown texts mostly turn into a cautious fallback value, whereas wrong JSON types and missing
 * required keys have to raise a model error. The table tests feed one JSON text per row into a
 * slot of the same name.
 */
#include "core/models/market_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace market_models_test {

namespace {

// Has no "mine", "applicants" or "canManage", so tests can add them or check what their absence
// means. Both id and shift are needed for decoding, see shiftFallbacks().
Json offerJson()
{
    return jsonOf(R"({"id": 1, "stationId": 3, "date": "2025-03-03", "status": "OPEN",
                      "shift": {"shiftTypeId": 4, "code": "T1", "name": "Tagdienst"}})");
}

} // namespace

class MarketModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Applying needs three things at once: an open offer, canApply set in "mine", and no pending
    // application of one's own. The rows break these conditions one by one.
    void canApplyNow_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("mine"); // empty: no "mine"
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("canApply");
        // Without "mine" nothing grants the permission, so an open offer alone is not enough.
        QTest::newRow("open without mine") << "OPEN" << "" << true << false;
        QTest::newRow("open, may apply, not applied") << "OPEN" << R"({"canApply": true})" << true << true;
        QTest::newRow("already pending") << "OPEN" << R"({"canApply": true, "status": "PENDING"})" << true << false;
        QTest::newRow("withdrawn may apply again") << "OPEN" << R"({"canApply": true, "status": "WITHDRAWN"})" << true << true;
        // "mine" is present but lacks canApply, which reads as false. The withdrawn status by
        // itself does not permit a new application.
        QTest::newRow("server says no") << "OPEN" << R"({"status": "WITHDRAWN"})" << true << false;
        QTest::newRow("assigned") << "ASSIGNED" << R"({"canApply": true})" << false << false;
        // The unknown status becomes Cancelled, so the offer counts as closed even though canApply
        // is true.
        QTest::newRow("unknown status reads cancelled") << "PAUSED" << R"({"canApply": true})" << false << false;
    }
    void canApplyNow()
    {
        QFETCH(QString, status);
        QFETCH(QString, mine);
        QFETCH(bool, open);
        QFETCH(bool, canApply);
        Json json = offerJson();
        json["status"] = status.toStdString();
        // The key is left out entirely for an empty column, as an empty text is not valid JSON and
        // could not be parsed.
        if (!mine.isEmpty())
            json["mine"] = Json::parse(mine.toStdString());
        const auto offer = MarketOfferDto::fromJson(json);
        QCOMPARE(offer.isOpen(), open);
        QCOMPARE(offer.canApplyNow(), canApply);
        if (status == QLatin1String("PAUSED"))
            QCOMPARE(offer.status, MarketOfferStatus::Cancelled);
    }

    // Of the four applicants only 1 and 3 are pending. The filter has to return them in the order
    // of the list, so pending[1] is application 3.
    void pendingApplicantsKeepOrder()
    {
        Json json = offerJson();
        json["applicants"] = jsonOf(R"([
            {"applicationId": 1, "user": {"id": 1, "displayName": "A"}, "status": "PENDING"},
            {"applicationId": 2, "user": {"id": 2, "displayName": "B"}, "status": "WITHDRAWN"},
            {"applicationId": 3, "user": {"id": 3, "displayName": "C"}, "status": "PENDING"},
            {"applicationId": 4, "user": {"id": 4, "displayName": "D"}}])");
        const auto offer = MarketOfferDto::fromJson(json);
        // The fourth applicant has no status and reads as Closed, which keeps it out of the
        // pending list.
        QCOMPARE(offer.applicants[3].status, MarketApplicationStatus::Closed);
        const auto pending = offer.pendingApplicants();
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending[0].applicationId, 1);
        QCOMPARE(pending[1].applicationId, 3);
        // A missing canManage gives no rights.
        QVERIFY(!offer.canManage);
        QCOMPARE(MarketOfferDto::fromJson(offer.toJson()).toJson(), offer.toJson());
    }

    // A shift counts as own time when it has no shiftTypeId and "custom" is not given. Name, label
    // and description each have their own fallbacks, so a row may fill one and leave another
    // empty.
    void shiftNames_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("description");
        // With start and end known, the name is built from the times and the name sent is dropped.
        // The description is missing and takes the label "L".
        QTest::newRow("own time with both times")
            << R"({"start": "07:00", "end": "15:30", "name": "ignored", "label": "L"})" << true << "07:00–15:30" << "L" << "L";
        QTest::newRow("own time without end") << R"({"start": "07:00"})" << true << "Eigene Zeit" << "" << "";
        // Here the shift type has no name, so the label steps in for it and for the description.
        QTest::newRow("shift type without name") << R"({"shiftTypeId": 4, "label": "Früh"})" << false << "Früh" << "Früh" << "Früh";
        // The code replaces a missing label, but the description follows only a label that was
        // really sent and stays empty.
        QTest::newRow("label falls back to code") << R"({"shiftTypeId": 4, "code": "T1", "name": "Tag"})" << false << "Tag" << "T1" << "";
        // An explicit false wins over the missing shift type. The code fills the label only, so
        // the name remains empty.
        QTest::newRow("explicit custom false without type") << R"({"custom": false, "code": "X"})" << false << "" << "X" << "";
        // The leading "Eigene Zeit " is cut from the description because the name already says it,
        // leaving "07:00–15:00".
        QTest::newRow("description drops own-time name")
            << R"({"custom": true, "description": "Eigene Zeit 07:00–15:00"})" << true << "Eigene Zeit" << "" << "07:00–15:00";
    }
    void shiftNames()
    {
        QFETCH(QString, json);
        QFETCH(bool, custom);
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QString, description);
        const auto shift = MarketShiftDto::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(shift.custom, custom);
        QCOMPARE(shift.name, name);
        QCOMPARE(shift.label, label);
        QCOMPARE(shift.description, description);
    }

    void shiftFallbacks()
    {
        const auto shift = MarketShiftDto::fromJson(jsonOf(R"({"category": "EXTRA", "requiredQualification": "NURSE", "breakMinutes": 30.9})"));
        // A text that is present but unknown gives Unknown, while a missing category gives no
        // value, as the check on the empty object below shows.
        QCOMPARE(shift.category, std::optional<ShiftCategory>(ShiftCategory::Unknown));
        QCOMPARE(shift.requiredQualification, std::optional<Qualification>(Qualification::Unknown));
        // Fractions are cut off, not rounded: 30.9 becomes 30, not 31.
        QCOMPARE(shift.breakMinutes, 30);
        QVERIFY(!shift.color);
        QVERIFY(!MarketShiftDto::fromJson(Json::object()).category);
        // Times need the colon, and a malformed one fails the whole shift instead of being
        // ignored.
        QVERIFY(modelErrorOf([] { return MarketShiftDto::fromJson(jsonOf(R"({"start": "0700"})")); }));
        QVERIFY(modelErrorOf([] { return MarketOfferDto::fromJson(withKey(offerJson(), "shift", std::nullopt)); }));
        // An id sent as a string is not converted to a number.
        QVERIFY(modelErrorOf([] { return MarketOfferDto::fromJson(withKey(offerJson(), "id", Json("1"))); }));
    }

    void check()
    {
        const auto bare = MarketCheckDto::fromJson(Json::object());
        // A check without a result reads as Warning, so missing data is not taken for a positive
        // answer.
        QCOMPARE(bare.result, MarketCheckResult::Warning);
        QVERIFY(bare.qualificationOk);
        // All eight keys are written even when nothing was read, with empty texts and lists and
        // zero minutes.
        QCOMPARE(bare.toJson(),
                 jsonOf(R"({"result":"WARNING","summary":"","blockers":[],"findings":[],"qualificationOk":true,"plannedMinutes":0,"targetMinutes":0,"differenceMinutes":0})"));
        QVERIFY(modelErrorOf([] { return MarketCheckDto::fromJson(jsonOf(R"({"blockers": [1]})")); }));
        const auto mine = MarketMineDto::fromJson(jsonOf(R"({"status": "SOMETHING"})"));
        // An unknown status of one's own becomes Closed, but a missing one stays without a value.
        // This differs from an applicant, where a missing status is Closed too.
        QCOMPARE(mine.status, std::optional<MarketApplicationStatus>(MarketApplicationStatus::Closed));
        QVERIFY(!MarketMineDto::fromJson(Json::object()).status);
    }

    // "-" means that the note is never assigned, which a blank note cannot express. The second
    // column is JSON text, hence the quotes inside the last literal.
    void createBody_data()
    {
        QTest::addColumn<QString>("note"); // "-" for none
        QTest::addColumn<QString>("written");
        QTest::newRow("no note") << "-" << "null";
        QTest::newRow("blanks") << "   " << "null";
        QTest::newRow("word with blanks") << "  Bitte melden  " << R"("Bitte melden")";
    }
    void createBody()
    {
        QFETCH(QString, note);
        QFETCH(QString, written);
        MarketOfferCreate create;
        create.date = QDate(2025, 3, 3);
        create.startTime = LocalTime(7, 0);
        create.endTime = LocalTime(15, 30);
        if (note != QLatin1String("-"))
            create.note = note;
        // Members left unset are expected as null, not left out. The note is added separately
        // because it is the only part that changes between rows.
        Json expected = jsonOf(R"({"date":"2025-03-03","shiftTypeId":null,"startTime":"07:00","endTime":"15:30","breakMinutes":null})");
        expected["note"] = Json::parse(written.toStdString());
        QCOMPARE(create.toJson(), expected);
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(MarketModelsTest)

} // namespace market_models_test
#include "market_models_test.moc"
