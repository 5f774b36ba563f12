/*
 * Checks how organizations, members and invitations are read from JSON and written back. The two
 * JSON builders return complete, readable records, and a case changes or removes one key to see
 * whether the reading falls back or fails. Unlisted roles fall back to the plain role, while an
 * unlisted status or gender raises a ModelError. One case also makes sure that the invite code
 * does not show up in text output.
 */
#include "core/models/organization_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QDebug>
#include <QTest>

namespace organization_models_test {

namespace {

// Email, gender and joinRequest are left out, so the unchanged record also shows how missing
// optional keys are read.
Json memberJson()
{
    return jsonOf(R"({"membershipId": 1, "userId": 7, "displayName": "Anna Berger", "role": "ORG_ADMIN",
                      "status": "ACTIVE", "joinedAt": "2024-05-01T08:00:00Z",
                      "stations": [{"stationId": 3, "stationName": "4B", "role": "STATION_ADMIN"}]})");
}

Json invitationJson()
{
    return jsonOf(R"({"id": 9, "email": "neu@example.at", "role": "MEMBER", "status": "OPEN",
                      "createdAt": "2024-05-01T08:00:00Z"})");
}

} // namespace

class OrganizationModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void organizationDefaultsAndMaskedCode()
    {
        const auto org = OrganizationDto::fromJson(jsonOf(R"({"id": 2, "name": "Klinik", "createdAt": "2024-01-01T00:00:00Z"})"));
        QCOMPARE(org.memberCount, 0);
        QCOMPARE(org.stationCount, 0);
        QVERIFY(!org.inviteCode);
        // An absent code is written as null; the key is not left out.
        QCOMPARE(org.toJson()["inviteCode"], Json(nullptr));
        // createdAt has no default, so a record without it is refused.
        QVERIFY(modelErrorOf([] { return OrganizationDto::fromJson(jsonOf(R"({"id": 2, "name": "Klinik"})")); }));

        const auto withCode = OrganizationDto::fromJson(
            jsonOf(R"({"id": 2, "name": "Klinik", "inviteCode": "ORG-SECRET", "createdAt": "2024-01-01T00:00:00Z"})"));
        QString debugText;
        // The temporary QDebug ends with this statement, so debugText is complete when it is
        // checked below.
        QDebug(&debugText) << withCode;
        QVERIFY(!withCode.toString().contains(QStringLiteral("ORG-SECRET")));
        QVERIFY(!debugText.contains(QStringLiteral("ORG-SECRET")));
        QVERIFY(debugText.contains(QStringLiteral("***")));
    }

    // Either condition is enough for an open request: the status PENDING, or a join request on a
    // member who is already ACTIVE.
    void openRequest_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("withJoinRequest");
        QTest::addColumn<bool>("open");
        QTest::newRow("pending without request") << "PENDING" << false << true;
        QTest::newRow("active with request") << "ACTIVE" << true << true;
        QTest::newRow("active without request") << "ACTIVE" << false << false;
    }
    void openRequest()
    {
        QFETCH(QString, status);
        QFETCH(bool, withJoinRequest);
        QFETCH(bool, open);
        Json json = memberJson();
        json["status"] = status.toStdString();
        if (withJoinRequest)
            json["joinRequest"] = jsonOf(R"({"stationId": 3, "via": "QR", "requestedAt": "2024-05-02T08:00:00Z"})");
        const auto member = MemberDto::fromJson(json);
        QCOMPARE(member.hasOpenRequest(), open);
        // joinRequest is left out when absent, unlike gender, which memberReading expects as null.
        QCOMPARE(member.toJson().contains("joinRequest"), withJoinRequest);
    }

    void memberReading()
    {
        Json json = memberJson();
        // An unlisted role is read as Member instead of failing, so new role names do not block
        // the record.
        json["role"] = "SUPERUSER";
        const auto member = MemberDto::fromJson(json);
        QCOMPARE(member.role, OrgRole::Member);
        QVERIFY(!member.email);
        QCOMPARE(member.stations.size(), 1);
        QCOMPARE(member.stations[0].role, StationRole::StationAdmin);
        QCOMPARE(member.toJson()["gender"], Json(nullptr));

        // One bad status fails the whole list.
        Json list = Json::array({memberJson(), withKey(memberJson(), "status", Json("BANNED"))});
        const auto error = modelErrorOf([&] { return decodeList<MemberDto>(list, MemberDto::fromJson); });
        QVERIFY(error);
        // The message is compared word for word and names the enum, so renaming it there breaks
        // this check.
        QCOMPARE(error->message(), QStringLiteral("Unbekannter Wert für MembershipStatus"));
        QVERIFY(modelErrorOf([] { return MemberDto::fromJson(withKey(memberJson(), "status", std::nullopt)); }));
        QVERIFY(modelErrorOf([] { return MemberDto::fromJson(withKey(memberJson(), "displayName", std::nullopt)); }));
        // A missing gender is accepted, but an unlisted one raises an error.
        QVERIFY(modelErrorOf([] { return MemberDto::fromJson(withKey(memberJson(), "gender", Json("DIVERSE"))); }));
    }

    void invitation()
    {
        // The plain invitation has no station and no creator; both are optional and are written
        // back as null.
        const auto plain = InvitationDto::fromJson(invitationJson());
        QVERIFY(!plain.stationId);
        QVERIFY(!plain.stationRole);
        QVERIFY(!plain.createdBy);
        QCOMPARE(plain.toJson()["createdBy"], Json(nullptr));
        QCOMPARE(plain.toJson()["stationRole"], Json(nullptr));

        Json json = invitationJson();
        json["stationId"] = 3;
        // An unlisted station role becomes Employee, not an absent value, so the role counts as
        // given.
        json["stationRole"] = "CHARGE_NURSE";
        json["createdBy"] = jsonOf(R"({"id": 1, "displayName": "Lea"})");
        const auto station = InvitationDto::fromJson(json);
        QCOMPARE(station.stationRole, std::optional<StationRole>(StationRole::Employee));
        QCOMPARE(station.createdBy->displayName, QStringLiteral("Lea"));

        const auto error = modelErrorOf([] { return InvitationDto::fromJson(withKey(invitationJson(), "status", Json("SENT"))); });
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("Unbekannter Wert für InvitationStatus"));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(OrganizationModelsTest)

} // namespace organization_models_test
#include "organization_models_test.moc"
