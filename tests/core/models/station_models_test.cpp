/*
 * Checks station members, the profile that is sent to change them, new employees, contact updates
 * and stations. A member is read with StationMemberDto::fromJson, turned into a profile by
 * fromMember, adjusted by copyWith and written by toJson. Enum texts the program does not know
 * must survive that whole path, so that saving an unrelated change does not overwrite them. Other
 * tests fix the order of the keys, which of them are left out instead of written as null, and
 * which inputs make reading fail.
 */
#include "core/models/station_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace station_models_test {

namespace {

// Many values differ from the profile's defaults on purpose of the checks: 1800 minutes instead of
// 2400, and inactive instead of active. A field that fromMember forgot to copy would therefore
// show. The rotation position and e-mail are there to prove that the profile drops them.
Json memberJson()
{
    return jsonOf(R"({
        "userId": 12, "displayName": "Anna Berger", "email": "anna@example.at",
        "role": "EMPLOYEE", "weeklyMinutes": 1800, "qualification": "PFA",
        "employmentLaw": "VBO", "pregnant": true, "maxDailyMinutes": 600,
        "rotationPosition": 3, "active": false, "gender": "FEMALE"
    })");
}

// Returns the keys in the order in which the object iterates them, so comparing the list checks
// order as well as presence.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (const auto &[key, value] : object.items())
        keys.push_back(QString::fromStdString(key));
    return keys;
}

} // namespace

class StationModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Enumerations a profile sends back: what was read goes back as read,
    // after fromMember and after a copyWith that leaves the field alone.
    void fromMemberKeepsRawWires_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("written");
        QTest::newRow("unknown qualification") << "qualification" << R"("NURSE")" << "NURSE";
        // Absent and unreadable are different cases. An empty text or a number reads as UNKNOWN,
        // while an absent qualification becomes OTHER in the profile.
        QTest::newRow("empty qualification") << "qualification" << R"("")" << "UNKNOWN";
        QTest::newRow("known qualification") << "qualification" << R"("PA")" << "PA";
        QTest::newRow("qualification not a text") << "qualification" << "5" << "UNKNOWN";
        QTest::newRow("absent qualification") << "qualification" << "null" << "OTHER";
        QTest::newRow("unknown station role") << "role" << R"("WARD_CLERK")" << "WARD_CLERK";
        QTest::newRow("known station role") << "role" << R"("STATION_ADMIN")" << "STATION_ADMIN";
        QTest::newRow("absent station role") << "role" << "null" << "EMPLOYEE";
        QTest::newRow("unknown employment law") << "employmentLaw" << R"("KV_2024")" << "KV_2024";
        QTest::newRow("law DO") << "employmentLaw" << R"("DO")" << "DO";
        QTest::newRow("absent employment law") << "employmentLaw" << "null" << "OTHER";
    }
    void fromMemberKeepsRawWires()
    {
        QFETCH(QString, key);
        QFETCH(QString, json);
        QFETCH(QString, written);
        const std::string k = key.toStdString();
        // The std::string is a named variable, so the pointer from c_str stays valid during the
        // call and the same key can be used for the lookups below.
        const auto member = StationMemberDto::fromJson(withKey(memberJson(), k.c_str(), Json::parse(json.toStdString())));
        const auto upsert = StationMemberUpsert::fromMember(member);
        QCOMPARE(upsert.toJson()[k], Json(written.toStdString()));
        // The changes name two unrelated fields. What is left out of the braces stays unset and
        // counts as "leave alone", so the raw text has to be carried into the copy.
        const auto untouched = upsert.copyWith({.weeklyMinutes = 1200, .pregnant = false});
        QCOMPARE(untouched.toJson()[k], Json(written.toStdString()));
        // The member record itself survives being written and read again.
        QCOMPARE(StationMemberDto::fromJson(member.toJson()).toJson(), member.toJson());
    }

    void copyWithChangingAnEnumWritesTheNewMember_data()
    {
        QTest::addColumn<StationMemberUpsertChanges>("changes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("written");
        QTest::newRow("qualification to DGKP")
            << StationMemberUpsertChanges{.qualification = Qualification::Dgkp} << "qualification" << "DGKP";
        // NURSE reads as Unknown, so setting Unknown again is no change and the raw text stays.
        // Choosing Dgkp in the row above is a real change and replaces it.
        QTest::newRow("qualification to Unknown keeps the raw text")
            << StationMemberUpsertChanges{.qualification = Qualification::Unknown} << "qualification" << "NURSE";
        QTest::newRow("role to station admin")
            << StationMemberUpsertChanges{.role = StationRole::StationAdmin} << "role" << "STATION_ADMIN";
        // A form passing the shown fallback back unchanged must not overwrite the raw role.
        QTest::newRow("role given as the fallback it read as")
            << StationMemberUpsertChanges{.role = StationRole::Employee} << "role" << "WARD_CLERK";
        QTest::newRow("law to W-BedG")
            << StationMemberUpsertChanges{.employmentLaw = EmploymentLaw::WBedG} << "employmentLaw" << "W_BEDG";
        // KV_2024 reads as Other, so the same rule applies: a value equal to the current one keeps
        // the text.
        QTest::newRow("law given as its fallback")
            << StationMemberUpsertChanges{.employmentLaw = EmploymentLaw::Other} << "employmentLaw" << "KV_2024";
    }
    void copyWithChangingAnEnumWritesTheNewMember()
    {
        QFETCH(StationMemberUpsertChanges, changes);
        QFETCH(QString, key);
        QFETCH(QString, written);
        Json json = memberJson();
        // All three enums start with unknown texts, so a row that changes one of them works
        // against a raw value that could wrongly win.
        json["qualification"] = "NURSE";
        json["role"] = "WARD_CLERK";
        json["employmentLaw"] = "KV_2024";
        const auto upsert = StationMemberUpsert::fromMember(StationMemberDto::fromJson(json)).copyWith(changes);
        QCOMPARE(upsert.toJson()[key.toStdString()], Json(written.toStdString()));
    }

    void fromMemberDefaultsAbsentValues()
    {
        const auto member = StationMemberDto::fromJson(jsonOf(R"({"userId": 5, "displayName": "Bert"})"));
        QVERIFY(member.active);
        // The member record keeps "not given" as an empty optional. It is fromMember that turns it
        // into a definite value, here Other for both the qualification and the employment law.
        QVERIFY(!member.qualification);
        QVERIFY(!member.pregnant);
        const auto p = StationMemberUpsert::fromMember(member);
        QCOMPARE(p.userId, std::optional<qint64>(5));
        QCOMPARE(p.role, StationRole::Employee);
        // 2400 minutes are 40 hours a week.
        QCOMPARE(p.weeklyMinutes, 2400);
        QCOMPARE(p.qualification, Qualification::Other);
        QCOMPARE(p.employmentLaw, EmploymentLaw::Other);
        QVERIFY(!p.pregnant && !p.nursing && !p.youth && !p.partialRetirement && !p.protectedPartTime
                && !p.noNightShifts && !p.nschgEligible);
        QVERIFY(!p.maxDailyMinutes);
        QVERIFY(p.active);
        QVERIFY(!p.gender);
    }

    void fromMemberTakesMemberValues()
    {
        const auto p = StationMemberUpsert::fromMember(StationMemberDto::fromJson(memberJson()));
        QCOMPARE(p.weeklyMinutes, 1800);
        QCOMPARE(p.qualification, Qualification::Pfa);
        QCOMPARE(p.employmentLaw, EmploymentLaw::Vbo);
        QVERIFY(p.pregnant);
        QCOMPARE(p.maxDailyMinutes, std::optional<qint64>(600));
        QVERIFY(!p.active);
        QCOMPARE(p.gender, std::optional<Gender>(Gender::Female));
        // Rotation, sign-in and contact fields are no part of the profile.
        QVERIFY(!p.toJson().contains("rotationPosition"));
        QVERIFY(!p.toJson().contains("email"));
    }

    void copyWithClearsOnlyWhenAsked()
    {
        const auto p = StationMemberUpsert::fromMember(StationMemberDto::fromJson(memberJson()));
        // Fields that are not named keep their values, even those that may be empty.
        const auto kept = p.copyWith({.nursing = true});
        QCOMPARE(kept.maxDailyMinutes, std::optional<qint64>(600));
        QCOMPARE(kept.gender, std::optional<Gender>(Gender::Female));
        QVERIFY(kept.nursing);
        // An empty optional that is given on purpose clears the field. It has to be spelled out,
        // because leaving the field out means "keep". The cleared fields are then written as null,
        // not dropped.
        const auto cleared = p.copyWith({.maxDailyMinutes = std::optional<qint64>(), .gender = std::optional<Gender>()});
        QVERIFY(!cleared.maxDailyMinutes);
        QVERIFY(!cleared.gender);
        QCOMPARE(cleared.toJson()["maxDailyMinutes"], Json(nullptr));
        QCOMPARE(cleared.toJson()["gender"], Json(nullptr));
        const auto set = p.copyWith({.maxDailyMinutes = std::optional<qint64>(480)});
        QCOMPARE(set.maxDailyMinutes, std::optional<qint64>(480));
        // The original stays as it was.
        QCOMPARE(p.maxDailyMinutes, std::optional<qint64>(600));
    }

    void blankProfileAndKeyOrder()
    {
        const StationMemberUpsert blank;
        const Json json = blank.toJson();
        // userId is missing from the list because a blank profile has none; once set, it is
        // written first.
        QCOMPARE(keysOf(json),
                 (QStringList{"role", "weeklyMinutes", "qualification", "employmentLaw", "pregnant", "nursing",
                              "youth", "partialRetirement", "protectedPartTime", "noNightShifts",
                              "maxDailyMinutes", "nschgEligible", "active", "gender"}));
        QCOMPARE(json["role"], Json("EMPLOYEE"));
        QCOMPARE(json["weeklyMinutes"], Json(2400));
        // A blank profile starts with DGKP and W_BEDG, unlike one made from a member without these
        // values, which gets OTHER for both.
        QCOMPARE(json["qualification"], Json("DGKP"));
        QCOMPARE(json["employmentLaw"], Json("W_BEDG"));
        QCOMPARE(json["active"], Json(true));
        QCOMPARE(json["maxDailyMinutes"], Json(nullptr));
        QCOMPARE(keysOf(blank.copyWith({.userId = 9}).toJson()).first(), QStringLiteral("userId"));
    }

    void employeeCreateLeavesOutUserIdAndActive()
    {
        EmployeeCreate create;
        create.firstName = QStringLiteral("Clara");
        create.lastName = QStringLiteral("Dorn");
        // Both values are set on the profile so that the test can show them being left out. If
        // active were merely at its default, its absence would prove less.
        create.profile = StationMemberUpsert{}.copyWith({.userId = 44, .active = false});
        create.sendLoginLink = true;
        const Json json = create.toJson();
        // The profile's keys are placed between the e-mail and sendLoginLink and keep their own
        // order.
        QCOMPARE(keysOf(json),
                 (QStringList{"firstName", "lastName", "email", "role", "weeklyMinutes", "qualification",
                              "employmentLaw", "pregnant", "nursing", "youth", "partialRetirement",
                              "protectedPartTime", "noNightShifts", "maxDailyMinutes", "nschgEligible", "gender",
                              "sendLoginLink"}));
        QCOMPARE(json["email"], Json(nullptr));
    }

    void contactUpdateWritesAllKeys()
    {
        const ContactUpdate update{QStringLiteral("Eva"), QStringLiteral("Frank"), std::nullopt, Gender::Male};
        // The missing e-mail is written as null, so the key is present in each update.
        QCOMPARE(update.toJson(), jsonOf(R"({"firstName":"Eva","lastName":"Frank","email":null,"gender":"MALE"})"));
    }

    void memberToJsonLeavesOutOptionalTail()
    {
        const auto bare = StationMemberDto::fromJson(jsonOf(R"({"userId": 5, "displayName": "Bert"})")).toJson();
        // Login code and phone keys are dropped when unset, whereas the values below are written
        // as null. Code that reads this output has to expect both forms.
        QVERIFY(!bare.contains("loginCode"));
        QVERIFY(!bare.contains("phone"));
        QVERIFY(!bare.contains("phoneDisplay"));
        QCOMPARE(bare["emailEditable"], Json(nullptr));
        QCOMPARE(bare["qualification"], Json(nullptr));
        QCOMPARE(bare["employmentLaw"], Json(nullptr));
        QCOMPARE(bare["accountStatus"], Json(nullptr));

        const auto full = StationMemberDto::fromJson(jsonOf(R"({
            "userId": 5, "displayName": "Bert", "accountStatus": "SOMETHING",
            "loginCode": {"status": "ACTIVE"}, "phone": "+436641234", "phoneDisplay": "0664 1234"})"));
        // An unknown account status reads as NoEmail.
        QCOMPARE(full.accountStatus, std::optional<AccountStatus>(AccountStatus::NoEmail));
        QCOMPARE(full.loginCode->status, LoginCodeStatus::Active);
        const Json written = full.toJson();
        // The optional keys come last, so their presence does not shift the position of the
        // others.
        QCOMPARE(keysOf(written).mid(keysOf(written).size() - 3),
                 (QStringList{"loginCode", "phone", "phoneDisplay"}));
    }

    void memberReadingFails_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no userId") << "userId" << "" << "";
        QTest::newRow("no displayName") << "displayName" << "" << "";
        // Gender has no fallback: an unknown text fails with its own message, while an unknown
        // qualification or role is kept as raw text.
        QTest::newRow("unknown gender") << "gender" << R"("DIVERSE")" << "Unbekannter Wert für Gender";
        QTest::newRow("flag not a boolean") << "pregnant" << R"("yes")" << "";
        // Text is not converted, even when it holds a valid number.
        QTest::newRow("weekly minutes as text") << "weeklyMinutes" << R"("1800")" << "";
    }
    void memberReadingFails()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        const std::string k = key.toStdString();
        // An empty cell stands for removing the key; other cells are parsed as JSON.
        const Json json = withKey(memberJson(), k.c_str(),
                                  value.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(value.toStdString())));
        const auto error = modelErrorOf([&] { return StationMemberDto::fromJson(json); });
        QVERIFY(error);
        // Rows without a message expect a type error, which covers both a missing key and a value
        // of the wrong kind.
        if (!message.isEmpty())
            QCOMPARE(error->message(), message);
        else
            QVERIFY(error->isTypeError());
    }

    void stationInviteKeys_data()
    {
        QTest::addColumn<QString>("invite");
        QTest::addColumn<QStringList>("tail");
        QTest::newRow("no code") << R"({})" << QStringList{"memberCount", "admins"};
        // Starting the expected tail with admins shows that nothing was written between it and the
        // invite code, so a missing expiry leaves no key behind.
        QTest::newRow("code without expiry") << R"({"inviteCode": "K7P2", "inviteCodeUses": 3})"
                                             << QStringList{"admins", "inviteCode", "inviteCodeUses"};
        // The use count is not in this input but is still written, since it goes with the code.
        QTest::newRow("code with expiry")
            << R"({"inviteCode": "K7P2", "inviteCodeExpiresAt": "2025-03-01T10:00:00Z"})"
            << QStringList{"inviteCode", "inviteCodeExpiresAt", "inviteCodeUses"};
        // The expiry is written even without a code, but the use count is not.
        QTest::newRow("expiry without code") << R"({"inviteCodeExpiresAt": "2025-03-01T10:00:00Z"})"
                                             << QStringList{"admins", "inviteCodeExpiresAt"};
    }
    void stationInviteKeys()
    {
        QFETCH(QString, invite);
        QFETCH(QStringList, tail);
        Json json = jsonOf(R"({"id": 3, "organizationId": 1, "name": "4B", "admins": [{"id": 1, "displayName": "Lea"}]})");
        // Merges the row's keys into the base object; an empty object changes nothing.
        json.update(Json::parse(invite.toStdString()));
        const QStringList keys = keysOf(StationDto::fromJson(json).toJson());
        QCOMPARE(keys.mid(keys.size() - tail.size()), tail);
    }

    void stationTextFormMasksInviteCode()
    {
        const auto station = StationDto::fromJson(
            jsonOf(R"({"id": 3, "organizationId": 1, "name": "4B", "inviteCode": "SECRET-K7P2"})"));
        // The text form must not reveal the invite code, as it may end up in logs. The stars show
        // that the field is masked rather than dropped.
        QVERIFY(!station.toString().contains(QStringLiteral("SECRET")));
        QVERIFY(station.toString().contains(QStringLiteral("***")));
        QString debugText;
        // Streaming to QDebug is checked separately, because it could print the fields without
        // going through toString.
        QDebug(&debugText) << station;
        QVERIFY(!debugText.contains(QStringLiteral("SECRET")));
        QCOMPARE(station.inviteCodeUses, 0);
    }

    void stationReadingFails_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("id") << "id";
        QTest::newRow("organizationId") << "organizationId";
        QTest::newRow("name") << "name";
    }
    void stationReadingFails()
    {
        QFETCH(QString, key);
        // The base object holds just the three required keys, so the removed one is the only
        // possible cause of the error. The temporary string lives until the call has returned.
        const Json json = withKey(jsonOf(R"({"id": 3, "organizationId": 1, "name": "4B"})"),
                                  key.toStdString().c_str(), std::nullopt);
        const auto error = modelErrorOf([&] { return StationDto::fromJson(json); });
        QVERIFY(error && error->isTypeError());
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(StationModelsTest)

} // namespace station_models_test
#include "station_models_test.moc"
