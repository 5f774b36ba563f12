/*
 * Checks the sign-in, registration and magic link records together with the account deletion
 * check. It covers defaults for missing keys, the kind of error that bad input raises, and the
 * masking of tokens in text output while the JSON form keeps them. The tests start from a complete
 * sign-in answer and remove or replace single keys, so a failure points to the key that was
 * changed. Each test builds its own JSON, so nothing carries over between them.
 */
#include "core/models/auth_models.h"
#include "core/models/deletion_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QDebug>
#include <QTest>

namespace auth_models_test {

namespace {

Json userJson()
{
    return jsonOf(R"({"id": 7, "email": "a@example.at", "firstName": "Anna", "lastName": "Berger",
                      "displayName": "Anna Berger", "createdAt": "2024-01-01T00:00:00Z"})");
}

// Both tokens contain the word SECRET, which lets the masking test look for that one word in any
// output. A new secret added here should contain it as well.
Json authJson()
{
    Json json = jsonOf(R"({"accessToken": "ACCESS-SECRET", "expiresAt": "2025-03-01T10:00:00Z",
                           "refreshToken": "REFRESH-SECRET", "refreshExpiresAt": "2025-04-01T10:00:00Z"})");
    json["user"] = userJson();
    return json;
}

} // namespace

class AuthModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void authResponseDefaults()
    {
        Json json = authJson();
        // The refresh token and its expiry are removed together, since both are optional; the
        // access token and expiresAt are not.
        json.erase("refreshToken");
        json.erase("refreshExpiresAt");
        const auto auth = AuthResponse::fromJson(json);
        QCOMPARE(auth.tokenType, QStringLiteral("Bearer"));
        QVERIFY(!auth.refreshToken);
        QVERIFY(!auth.refreshExpiresAt);
        QCOMPARE(auth.user.id, 7);
        const Json written = auth.toJson();
        QCOMPARE(written["refreshToken"], Json(nullptr));
        QCOMPARE(written["refreshExpiresAt"], Json(nullptr));
        QCOMPARE(written["expiresAt"], Json("2025-03-01T10:00:00.000Z"));
        // What was written can be read again with the same result, including the nulls, so a null
        // refresh token must count the same as a missing one.
        QCOMPARE(AuthResponse::fromJson(written).toJson(), written);
    }

    void authResponseFails_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("messagePrefix");
        QTest::newRow("no access token") << "accessToken" << "" << "";
        QTest::newRow("no expiry") << "expiresAt" << "" << "";
        // The value column holds JSON source, so a text needs its own quotes inside the raw
        // string.
        QTest::newRow("expiry not ISO") << "expiresAt" << R"("morgen")" << "Ungültiger Zeitpunkt";
        QTest::newRow("no user") << "user" << "" << "JSON-Objekt erwartet, erhalten: ";
        QTest::newRow("user not an object") << "user" << "[]" << "JSON-Objekt erwartet, erhalten: ";
        QTest::newRow("token type a number") << "tokenType" << "1" << "";
    }
    void authResponseFails()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, messagePrefix);
        // An empty value cell is passed on as std::nullopt, which the "no ..." rows use for a
        // missing key; other cells are parsed and put in its place.
        const Json json = withKey(authJson(), key.toStdString().c_str(),
                                  value.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(value.toStdString())));
        const auto error = modelErrorOf([&] { return AuthResponse::fromJson(json); });
        QVERIFY(error);
        // An empty prefix stands for a type error. It needs its own branch because startsWith is
        // true for an empty text and would accept any message.
        if (messagePrefix.isEmpty())
            QVERIFY(error->isTypeError());
        else
            QVERIFY2(error->message().startsWith(messagePrefix), qPrintable(error->message()));
    }

    // Tokens must never reach logs through a record's text form.
    void textFormsMaskSecrets()
    {
        const auto auth = AuthResponse::fromJson(authJson());
        Json start = jsonOf(R"({"requestId": "r1", "pollToken": "POLL-SECRET", "expiresAt": "2025-03-01T10:00:00Z"})");
        // A link in a raw string spanning lines trips moc, so it is set here.
        start["devLink"] = "https://dev.example.at/LINK-SECRET";
        start["devCode"] = "CODE-SECRET";
        const auto magic = MagicLinkStartResponse::fromJson(start);
        Json poll = jsonOf(R"({"status": "CONFIRMED"})");
        poll["auth"] = authJson();
        // The sign-in sits one level down here, so the masking must also hold for a record printed
        // as part of another.
        const auto polled = MagicLinkPollResponse::fromJson(poll);

        QString debugText;
        // Streaming to QDebug is a separate way into the logs, so it is collected and checked
        // beside toString. The temporary ends with this statement, and debugText is complete
        // before the list copies it.
        QDebug(&debugText) << auth << magic << polled;
        const QStringList texts{auth.toString(), magic.toString(), polled.toString(), debugText};
        for (const QString &text : texts) {
            QVERIFY2(!text.contains(QStringLiteral("SECRET")), qPrintable(text));
            // Finding the asterisks as well rules out a text that passes only because it is empty
            // or leaves the fields out.
            QVERIFY(text.contains(QStringLiteral("***")));
        }
        // The wire form keeps them: it is what goes to secure storage.
        QCOMPARE(auth.toJson()["accessToken"], Json("ACCESS-SECRET"));
        QCOMPARE(magic.toJson()["pollToken"], Json("POLL-SECRET"));
    }

    void registerAndResend()
    {
        const auto reg = RegisterResponse::fromJson(jsonOf(R"({"userId": 3, "email": "b@example.at"})"));
        // Without the key, verification counts as required, so an answer that says nothing does
        // not let the user skip it.
        QVERIFY(reg.verificationRequired);
        QVERIFY(!reg.devVerificationCode);
        QCOMPARE(reg.toJson(),
                 jsonOf(R"({"userId":3,"email":"b@example.at","verificationRequired":true,"devVerificationCode":null})"));
        // An email alone is not enough; without userId the answer is rejected.
        QVERIFY(modelErrorOf([] { return RegisterResponse::fromJson(jsonOf(R"({"email": "b@example.at"})")); }));
        QCOMPARE(ResendResponse::fromJson(jsonOf(R"({"devVerificationCode": "123456"})")).devVerificationCode,
                 std::optional<QString>(QStringLiteral("123456")));
    }

    void magicLinkPoll_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<MagicLinkStatus>("expected");
        QTest::newRow("confirmed") << R"("CONFIRMED")" << MagicLinkStatus::Confirmed;
        QTest::newRow("pending") << R"("PENDING")" << MagicLinkStatus::Pending;
        // A status that is not known reads as Pending, and so does null. Only CONFIRMED itself can
        // therefore report a completed sign-in.
        QTest::newRow("unknown") << R"("EXPIRED")" << MagicLinkStatus::Pending;
        QTest::newRow("absent") << "null" << MagicLinkStatus::Pending;
    }
    void magicLinkPoll()
    {
        QFETCH(QString, status);
        QFETCH(MagicLinkStatus, expected);
        Json json = Json::object();
        json["status"] = Json::parse(status.toStdString());
        // The null sign-in is accepted in every row, even for CONFIRMED, so code that sees
        // Confirmed must still check auth before using it.
        json["auth"] = nullptr;
        const auto poll = MagicLinkPollResponse::fromJson(json);
        QCOMPARE(poll.status, expected);
        QVERIFY(!poll.auth);
        // Without a sign-in only the status is written.
        QCOMPARE(poll.toJson().size(), std::size_t(1));
    }

    void pollWithBrokenAuthFails()
    {
        Json json = jsonOf(R"({"status": "CONFIRMED"})");
        // A sign-in that is present but incomplete fails the whole poll. Reading it as absent
        // would hide the fault behind a Confirmed status without tokens.
        json["auth"] = withKey(authJson(), "accessToken", std::nullopt);
        QVERIFY(modelErrorOf([&] { return MagicLinkPollResponse::fromJson(json); }));
    }

    void sentToDefaultsToEmpty()
    {
        const auto start = MagicLinkStartResponse::fromJson(
            jsonOf(R"({"requestId": "r1", "pollToken": "p", "expiresAt": "2025-03-01T10:00:00Z"})"));
        // A missing sentTo becomes an empty text and is written as "", while the missing devLink
        // and devCode below are written as null.
        QCOMPARE(start.sentTo, QString());
        QVERIFY(!start.devCode);
        const auto link = LoginLinkResponse::fromJson(Json::object());
        QCOMPARE(link.sentTo, QString());
        QCOMPARE(link.toJson(), jsonOf(R"({"sentTo":"","devLink":null,"devCode":null})"));
    }

    void deletionCheck()
    {
        QVERIFY(AccountDeletionCheckDto::fromJson(Json::object()).blockingOrganizations.isEmpty());
        const auto check = AccountDeletionCheckDto::fromJson(
            jsonOf(R"({"blockingOrganizations": [{"id": 1, "name": "Klinik Nord"}, {"id": 2, "name": "Süd", "otherMembers": 4}]})"));
        QCOMPARE(check.blockingOrganizations.size(), 2);
        // The first organization has no otherMembers and counts as 0, whereas a missing name, as
        // in the case further down, is an error.
        QCOMPARE(check.blockingOrganizations[0].otherMembers, 0);
        QCOMPARE(check.blockingOrganizations[1].otherMembers, 4);
        QCOMPARE(check.toJson()["blockingOrganizations"][1],
                 jsonOf(R"({"id":2,"name":"Süd","otherMembers":4})"));
        QVERIFY(modelErrorOf([] {
            return AccountDeletionCheckDto::fromJson(jsonOf(R"({"blockingOrganizations": [{"id": 1}]})"));
        }));
        const auto notAList = modelErrorOf([] {
            return AccountDeletionCheckDto::fromJson(jsonOf(R"({"blockingOrganizations": {"id": 1}})"));
        });
        // The pointer-like result is tested first, so a read that wrongly succeeds fails the check
        // instead of dereferencing nothing.
        QVERIFY(notAList && notAList->message().startsWith(QStringLiteral("JSON-Array erwartet, erhalten: ")));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(AuthModelsTest)

} // namespace auth_models_test
#include "auth_models_test.moc"
