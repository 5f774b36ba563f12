/*
 * Checks how the login code models read JSON, fill gaps and write JSON back. Each test builds its
 * input from the two helpers or a literal, decodes it with a static fromJson, then compares fields
 * or the output of toJson. Where a slot has a partner ending in _data, Qt Test calls that partner
 * first and runs the slot once per row. Rejected input is tested through modelErrorOf, whose
 * result is truthy when decoding raised a model error. The text forms of objects that hold a
 * secret or an access token are checked as well.
 */
#include "core/models/login_code_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QDebug>
#include <QTest>

namespace login_code_models_test {

namespace {

// Holds the three keys that decoding insists on (id, organizationId, expiresAt) and a few optional
// ones. Kind and status differ from the values used as fallbacks, so a decoder that ignored them
// would be noticed.
Json codeJson()
{
    return jsonOf(R"({"id": 41, "kind": "PERSONAL_INVITE", "status": "ACTIVE", "organizationId": 2,
                      "stationId": 5, "expiresAt": "2025-03-10T08:00:00Z"})");
}

// Leaves out webUrl and the outer expiresAt on purpose, because createdCode() checks what replaces
// them. The nested code brings its own expiresAt.
Json createdJson()
{
    Json json = jsonOf(R"({"secret": "TOP-SECRET-1", "displayCode": "ABCD-EFGH", "qrPayload": "velmoranthix://login?c=x"})");
    json["code"] = codeJson();
    return json;
}

} // namespace

// The class has Q_OBJECT inside a .cpp file, so the generated .moc file has to be included after
// it, at the end.
class LoginCodeModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Column names and types must match the QFETCH calls in prefillNames(), since they are looked
    // up at run time and a mismatch aborts the test.
    void prefillNames_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("displayName"); // empty: none
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("written");
        QTest::newRow("first name with blanks") << R"({"firstName": "  Anna  "})" << "Anna" << false
                                                << R"({"firstName":"Anna"})";
        QTest::newRow("both names") << R"({"firstName": "Anna", "lastName": " Berger"})" << "Anna Berger" << false
                                    << R"({"firstName":"Anna","lastName":"Berger"})";
        // Names are trimmed first, and one that ends up blank counts as missing. Nothing is left
        // here, so the prefill is empty and writes no key.
        QTest::newRow("blank names only") << R"({"firstName": "  ", "lastName": ""})" << "" << true << "{}";
        // Having no display name is not the same as being empty: the minutes alone make isEmpty()
        // false.
        QTest::newRow("weekly minutes only") << R"({"weeklyMinutes": 1200})" << "" << false
                                             << R"({"weeklyMinutes":1200})";
        // An unknown qualification is kept as UNKNOWN and survives writing, while an unknown
        // gender is an error, see prefillUnknownGenderFails().
        QTest::newRow("unknown qualification writes UNKNOWN")
            << R"({"qualification": "NURSE"})" << "" << false << R"({"qualification":"UNKNOWN"})";
        QTest::newRow("gender") << R"({"gender": "MALE"})" << "" << false << R"({"gender":"MALE"})";
    }
    void prefillNames()
    {
        QFETCH(QString, json);
        QFETCH(QString, displayName);
        QFETCH(bool, empty);
        QFETCH(QString, written);
        const auto prefill = LoginCodePrefill::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(prefill.displayName().value_or(QString()), displayName);
        // The comparison above turns a missing name into an empty string, so this one makes sure
        // that the optional really has no value instead of holding "".
        QCOMPARE(prefill.displayName().has_value(), !displayName.isEmpty());
        QCOMPARE(prefill.isEmpty(), empty);
        QCOMPARE(prefill.toJson(), Json::parse(written.toStdString()));
    }

    void prefillUnknownGenderFails()
    {
        const auto error = modelErrorOf([] { return LoginCodePrefill::fromJson(jsonOf(R"({"gender": "DIVERSE"})")); });
        QVERIFY(error);
        // The message is compared word for word, so rewording it in the model breaks this test.
        QCOMPARE(error->message(), QStringLiteral("Unbekannter Wert für Gender"));
    }

    // Unset members are left out of the body instead of being written as null. The kind is not
    // assigned before the first comparison, which therefore also pins PERSONAL_LOGIN as its
    // default.
    void createRequestKeys()
    {
        LoginCodeCreateRequest request;
        request.stationId = 5;
        request.validDays = 14;
        // The prefill is set but holds only blanks, so the expected body has no "prefill" key at
        // all.
        request.prefill = LoginCodePrefill{QStringLiteral("  "), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        QCOMPARE(request.toJson(), jsonOf(R"({"kind":"PERSONAL_LOGIN","stationId":5,"validDays":14})"));
        request.userId = 9;
        request.kind = LoginCodeKind::PersonalInvite;
        // Writes into the prefill assigned above. One real value is enough to bring the key back,
        // and the blank first name still stays out of it.
        request.prefill->weeklyMinutes = 600;
        QCOMPARE(request.toJson(),
                 jsonOf(R"({"kind":"PERSONAL_INVITE","userId":9,"stationId":5,"prefill":{"weeklyMinutes":600},"validDays":14})"));
    }

    // Unknown and null texts do not fail. The kind falls back to PersonalLogin and the status to
    // Expired, so a code with an unreadable status does not count as active.
    void codeFallbacks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<LoginCodeKind>("expectedKind");
        QTest::addColumn<LoginCodeStatus>("expectedStatus");
        QTest::newRow("known") << "PERSONAL_INVITE" << "REDEEMED" << LoginCodeKind::PersonalInvite
                               << LoginCodeStatus::Redeemed;
        QTest::newRow("unknown texts") << "GROUP" << "PAUSED" << LoginCodeKind::PersonalLogin
                                       << LoginCodeStatus::Expired;
        QTest::newRow("absent") << "" << "" << LoginCodeKind::PersonalLogin << LoginCodeStatus::Expired;
    }
    void codeFallbacks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(LoginCodeKind, expectedKind);
        QFETCH(LoginCodeStatus, expectedStatus);
        Json json = codeJson();
        // An empty column becomes an explicit null, so the key remains in the object. The "absent"
        // row thus covers null values, not missing keys.
        json["kind"] = kind.isEmpty() ? Json(nullptr) : Json(kind.toStdString());
        json["status"] = status.isEmpty() ? Json(nullptr) : Json(status.toStdString());
        const auto code = LoginCodeDto::fromJson(json);
        QCOMPARE(code.kind, expectedKind);
        QCOMPARE(code.status, expectedStatus);
        // The summary reads the same JSON and has to reach the same status as the full object.
        QCOMPARE(LoginCodeSummary::fromJson(json).status, expectedStatus);
    }

    void codeRoundTripAndFailures()
    {
        const auto code = LoginCodeDto::fromJson(codeJson());
        const Json written = code.toJson();
        // Six keys go in and 18 come out, so unset fields are written too, "user" for instance as
        // null. A field added to or removed from the output changes this number.
        QCOMPARE(written.size(), std::size_t(18));
        QCOMPARE(written["user"], Json(nullptr));
        // Comparing the JSON of both passes shows that reading and writing again loses nothing
        // that the first pass wrote.
        QCOMPARE(LoginCodeDto::fromJson(written).toJson(), written);
        // Drops one required key at a time. The key doubles as the failure message, which tells
        // the loop passes apart.
        for (const char *key : {"id", "organizationId", "expiresAt"})
            QVERIFY2(modelErrorOf([&] { return LoginCodeDto::fromJson(withKey(codeJson(), key, std::nullopt)); }), key);
    }

    void createdCode()
    {
        const auto created = LoginCodeCreatedDto::fromJson(createdJson());
        QCOMPARE(created.webUrl, QString());
        // Without an expiry of its own, the created object takes over the one of the nested code.
        QCOMPARE(created.expiresAt, created.code.expiresAt);
        Json withExpiry = createdJson();
        // An outer expiry wins over the nested one: 5 March is kept although the code says 10
        // March. Writing adds milliseconds, so 08:00:00Z becomes 08:00:00.000Z.
        withExpiry["expiresAt"] = "2025-03-05T08:00:00Z";
        QCOMPARE(timestampToJson(LoginCodeCreatedDto::fromJson(withExpiry).expiresAt),
                 QStringLiteral("2025-03-05T08:00:00.000Z"));

        Json mailed = codeJson();
        mailed["sentToEmail"] = "c@example.at";
        // withCode() returns a new object that swaps the code and keeps the secret, the display
        // code and the expiry. The source object stays as it was, which the last check of this
        // block confirms.
        const auto replaced = created.withCode(LoginCodeDto::fromJson(mailed));
        QCOMPARE(replaced.secret, created.secret);
        QCOMPARE(replaced.displayCode, created.displayCode);
        QCOMPARE(replaced.expiresAt, created.expiresAt);
        QCOMPARE(replaced.code.sentToEmail, std::optional<QString>(QStringLiteral("c@example.at")));
        QVERIFY(!created.code.sentToEmail);

        for (const char *key : {"code", "secret", "displayCode", "qrPayload"})
            QVERIFY2(modelErrorOf([&] { return LoginCodeCreatedDto::fromJson(withKey(createdJson(), key, std::nullopt)); }),
                     key);
        // The key is present here but holds a string, and only an object is accepted.
        QVERIFY(modelErrorOf([] { return LoginCodeCreatedDto::fromJson(withKey(createdJson(), "code", Json("41"))); }));
    }

    // The mask must look the same for an ordinary secret, an empty one and one equal to the mask,
    // so the text does not even tell whether a secret is set.
    void textFormsHideTheSecret_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("plain") << "TOP-SECRET-1";
        QTest::newRow("empty") << "";
        QTest::newRow("looks like the mask") << "***";
    }
    void textFormsHideTheSecret()
    {
        QFETCH(QString, secret);
        Json json = createdJson();
        json["secret"] = secret.toStdString();
        const auto created = LoginCodeCreatedDto::fromJson(json);
        const LoginCodePdfItem item{created.code.id, created.secret};
        QCOMPARE(created.toString(), QStringLiteral("LoginCodeCreatedDto(41, secret: ***)"));
        QCOMPARE(item.toString(), QStringLiteral("LoginCodePdfItem(41, secret: ***)"));
        QString debugText;
        // The temporary QDebug writes into debugText and is destroyed at the end of this
        // statement, so the text is complete before it is compared. trimmed() removes a blank the
        // stream may leave at the end.
        QDebug(&debugText) << created << item;
        QCOMPARE(debugText.trimmed(), QStringLiteral("LoginCodeCreatedDto(41, secret: ***) LoginCodePdfItem(41, secret: ***)"));
        // The sheet request itself must carry it.
        QCOMPARE(item.toJson()["secret"], Json(secret.toStdString()));
    }

    void redeemResponse()
    {
        // An empty needsProfile object still counts as present, with its email flag false. The
        // missing kind becomes PersonalLogin and the missing organization name an empty string.
        const auto welcome = LoginCodeRedeemResponse::fromJson(jsonOf(R"({"needsProfile": {}})"));
        QVERIFY(!welcome.auth);
        QVERIFY(welcome.needsProfile);
        QVERIFY(!welcome.needsProfile->email);
        QCOMPARE(welcome.organizationName, QString());
        QCOMPARE(welcome.kind, LoginCodeKind::PersonalLogin);
        // Absent auth, stationName and prefill are written as null here, unlike in
        // LoginCodeCreateRequest, which drops unset keys.
        QCOMPARE(welcome.toJson(),
                 jsonOf(R"({"kind":"PERSONAL_LOGIN","auth":null,"needsProfile":{"email":false},"organizationName":"","stationName":null,"prefill":null})"));

        // The other outcome: auth is present and carries a token, which must not show up in the
        // text form of the whole response.
        Json signedIn = jsonOf(R"({"kind": "PERSONAL_LOGIN", "organizationName": "Klinik"})");
        signedIn["auth"] = jsonOf(R"({"accessToken": "ACCESS-SECRET", "expiresAt": "2025-03-01T10:00:00Z",
            "user": {"id": 7, "firstName": "A", "lastName": "B", "displayName": "A B", "createdAt": "2024-01-01T00:00:00Z"}})");
        const auto redeemed = LoginCodeRedeemResponse::fromJson(signedIn);
        QVERIFY(redeemed.auth);
        QVERIFY(!redeemed.toString().contains(QStringLiteral("ACCESS-SECRET")));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(LoginCodeModelsTest)

} // namespace login_code_models_test
#include "login_code_models_test.moc"
