/*
 * Checks the models for the signed-in user: the memberships with their stations, and the user's
 * own shifts. Two helpers supply valid JSON, which the tests decode directly, extend or damage
 * before decoding. Some unknown values fall back to a harmless one, but an unknown membership
 * status or plan status must fail. Several tests decode their own output again to show that
 * nothing written is lost.
 */
#include "core/models/me_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace me_models_test {

namespace {
// The first membership is a pending admin with station 5 listed twice. The second is active, has a
// role the model does not know, and lacks both stations and a join request.
Json meJson()
{
    return jsonOf(R"({
        "user": {"id": 1, "email": "a@b.at", "firstName": "Anna", "lastName": "Berger", "displayName": "Anna Berger",
                 "createdAt": "2024-01-01T00:00:00Z"},
        "organizations": [
            {"organizationId": 10, "organizationName": "Klinik", "role": "ORG_ADMIN", "status": "PENDING",
             "stations": [{"stationId": 5, "stationName": "3B", "role": "STATION_ADMIN"},
                          {"stationId": 5, "stationName": "3B alt", "role": "EMPLOYEE"}],
             "joinRequest": {"stationId": 5, "stationName": "3B", "via": "QR", "requestedAt": "2025-01-02T10:00:00Z"}},
            {"organizationId": 11, "organizationName": "Heim", "role": "SUPERUSER", "status": "ACTIVE"}
        ]
    })");
}

// Has no shift type, times, name or label, so each row of shiftNameAndLabel_data() decides these
// alone. Both planStatus and color are required.
Json shiftJson()
{
    return jsonOf(R"({"planId": 1, "stationId": 2, "stationName": "3B", "date": "2025-03-03", "color": "#112233",
                      "planStatus": "RELEASED"})");
}
} // namespace

class MeModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void memberships()
    {
        const auto me = MeDto::fromJson(meJson());
        QCOMPARE(me.organizations.size(), 2);
        const auto &pending = me.organizations[0];
        QVERIFY(!pending.isOrgAdmin()); // pending admins have no rights yet
        // Unlike the organization role, a station role counts here while the membership is still
        // pending.
        QVERIFY(pending.isAnyStationAdmin());
        // Station 5 appears twice and the first entry wins, so the name is "3B" and not "3B alt".
        QCOMPARE(pending.stationById(5)->stationName, QStringLiteral("3B"));
        QVERIFY(!pending.stationById(6));
        QCOMPARE(pending.joinRequest->via, JoinVia::Qr);
        const auto &active = me.organizations[1];
        // The unknown role SUPERUSER drops to Member, the role without admin rights, instead of
        // failing.
        QCOMPARE(active.role, OrgRole::Member);
        QVERIFY(active.stations.isEmpty());
        QVERIFY(!active.isAnyStationAdmin());
        // The two filters split the list by status: organization 10 is pending, 11 is active.
        QCOMPARE(me.pendingOrganizations().size(), 1);
        QCOMPARE(me.activeOrganizations().first().organizationId, qint64(11));
        QVERIFY(me.hasActiveOrganization());
        // A missing join request is left out of the output instead of being written as null.
        QVERIFY(!active.toJson().contains("joinRequest"));
        QCOMPARE(MeDto::fromJson(me.toJson()).toJson(), me.toJson());

        // Works on a copy of the user. copyWith() replaces the user and carries the organizations
        // over unchanged.
        auto user = me.user;
        user.displayName = QStringLiteral("Anna B.");
        const auto changed = me.copyWith(user);
        QCOMPARE(changed.user.displayName, QStringLiteral("Anna B."));
        QCOMPARE(changed.organizations.size(), 2);
    }

    // A membership status has no fallback: missing or unknown, it fails the whole object. The role
    // is treated more leniently, see memberships().
    void meFailures_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("user not an object") << R"({"user": 5})";
        QTest::newRow("membership without status")
            << R"({"user": {"id": 1, "firstName": "A", "lastName": "B", "displayName": "AB", "createdAt": "2024-01-01T00:00:00Z"},
                   "organizations": [{"organizationId": 1, "organizationName": "K"}]})";
        QTest::newRow("membership with unknown status")
            << R"({"user": {"id": 1, "firstName": "A", "lastName": "B", "displayName": "AB", "createdAt": "2024-01-01T00:00:00Z"},
                   "organizations": [{"organizationId": 1, "organizationName": "K", "status": "BANNED"}]})";
    }
    void meFailures()
    {
        QFETCH(QString, json);
        const Json value = Json::parse(json.toStdString());
        // Checks only that a model error is raised, not which one, so a row could also pass
        // because of a second mistake in its JSON.
        QVERIFY(modelErrorOf([&] { return MeDto::fromJson(value); }));
    }

    // Covers rules that differ from MarketShiftDto: the name here falls back to "Eigene Zeit",
    // even for shifts that are not custom, and label() is computed by a method.
    void shiftNameAndLabel_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        // With both times present, name and label are both built from them, and the name sent is
        // ignored.
        QTest::newRow("own times ignore the name")
            << R"({"start": "07:00", "end": "15:30", "name": "Anders"})" << true << QStringLiteral("07:00–15:30")
            << QStringLiteral("07:00–15:30");
        QTest::newRow("own time without end") << R"({"start": "07:00"})" << true << "Eigene Zeit" << "";
        // A stored label is used for label() only and does not replace the name.
        QTest::newRow("own time with stored label") << R"({"start": "07:00", "label": "Kurs"})" << true
                                                    << "Eigene Zeit" << "Kurs";
        // The code serves as the label but not as the name.
        QTest::newRow("shift type without name") << R"({"shiftTypeId": 4, "code": "T"})" << false << "Eigene Zeit"
                                                 << "T";
        QTest::newRow("not custom, no shift type, stored label") << R"({"custom": false, "label": "Tag"})" << false
                                                                 << "Eigene Zeit" << "Tag";
        // The fallback does not work the other way round: a name does not fill an empty label.
        QTest::newRow("not custom, nothing") << R"({"custom": false, "name": "Tag"})" << false << "Tag" << "";
    }
    void shiftNameAndLabel()
    {
        QFETCH(QString, extra);
        QFETCH(bool, custom);
        QFETCH(QString, name);
        QFETCH(QString, label);
        Json json = shiftJson();
        // Lays the keys of the row over the base shift and would overwrite equal ones. The
        // required keys stay in place, so a failure points to the name and label rules.
        json.update(Json::parse(extra.toStdString()));
        const auto s = MyShiftDto::fromJson(json);
        QCOMPARE(s.custom, custom);
        QCOMPARE(s.name, name);
        QCOMPARE(s.label(), label);
        const Json back = s.toJson();
        // The computed label is written, not just a stored one. For the row with only a code, "T"
        // appears in the output.
        QCOMPARE(back["label"], Json(label.toStdString()));
        // The number of keys is the same for every row, so absent values do not shorten the
        // output. A new field in toJson() changes it.
        QCOMPARE(back.size(), size_t(21));
    }

    void shiftDefaultsAndFailures()
    {
        const auto s = MyShiftDto::fromJson(shiftJson());
        QCOMPARE(s.workMinutes, qint64(0));
        QVERIFY(!s.additional);
        QVERIFY(s.findings.isEmpty() && s.colleagues.isEmpty());
        QVERIFY(!s.staffing && !s.timeOff && !s.sick);
        QVERIFY(modelErrorOf([] { return MyShiftDto::fromJson(withKey(shiftJson(), "planStatus", std::nullopt)); }));
        // DRAFT is refused just like a missing status, so only shifts of a plan with an accepted
        // status can be decoded.
        QVERIFY(modelErrorOf([] { return MyShiftDto::fromJson(withKey(shiftJson(), "planStatus", Json("DRAFT"))); }));
        QVERIFY(modelErrorOf([] { return MyShiftDto::fromJson(withKey(shiftJson(), "color", std::nullopt)); }));
        // One bad duty fails the whole list.
        const Json list = Json::array({shiftJson(), withKey(shiftJson(), "planStatus", Json("DRAFT"))});
        // The first entry is valid, yet no partial list is returned: the error of the second one
        // passes through decodeList.
        QVERIFY(modelErrorOf([&] { return decodeList<MyShiftDto>(list, MyShiftDto::fromJson); }));
    }

    void staffingAndColleagues()
    {
        Json json = shiftJson();
        json["staffing"] = jsonOf(R"({"shiftCode": "T", "required": 3, "rules": [{"label": "Früh"}]})");
        json["colleagues"] = jsonOf(R"([
            {"userId": 5, "date": "2025-03-03", "shiftCode": "N", "relation": "HANDOVER", "qualification": "NURSE"},
            {"userId": 6, "date": "2025-03-03", "relation": "SIDEWAYS"},
            {"userId": 7, "date": "2025-03-03", "shiftCode": "N", "label": "Nacht"}])");
        const auto s = MyShiftDto::fromJson(json);
        // The input has no "ok", so a missing flag reads as true.
        QVERIFY(s.staffing->ok);
        QCOMPARE(s.staffing->rules.size(), 1);
        // The first colleague has no label and shows the shift code "N". The second has neither
        // and gets an empty text, while the third keeps its own label "Nacht" despite having a
        // code.
        QCOMPARE(s.colleagues[0].label, QStringLiteral("N"));
        QCOMPARE(s.colleagues[0].relation, ColleagueRelation::Handover);
        QCOMPARE(s.colleagues[0].qualification, Qualification::Unknown);
        QCOMPARE(s.colleagues[1].label, QString());
        // The unknown relation SIDEWAYS falls back to Overlap, and the colleague stays in the
        // list.
        QCOMPARE(s.colleagues[1].relation, ColleagueRelation::Overlap);
        QCOMPARE(s.colleagues[2].label, QStringLiteral("Nacht"));
        // Runs with staffing and colleagues filled in, so the nested objects have to survive
        // writing and reading as well.
        QCOMPARE(MyShiftDto::fromJson(s.toJson()).toJson(), s.toJson());
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(MeModelsTest)

} // namespace me_models_test
#include "me_models_test.moc"
