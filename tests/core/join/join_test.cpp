// Login-code and station-code formats, payload links and the trust in
// servers named by links.

#include "core/join/invite_code.h"
#include "core/join/join_link.h"
#include "core/join/link_server.h"
#include "core/join/login_code.h"

#include "support/test_main.h"

#include <QTest>

namespace join_test {


// Most slots come in pairs: Qt Test runs the slot once for each row of the slot with the same name
// plus "_data", so the names must stay in step. The functions tested work on their arguments
// alone, hence there is no init() and no server.
class JoinTest final : public QObject {
    Q_OBJECT

private slots:
    void normalizesAndFormatsCodes_data();
    void normalizesAndFormatsCodes();
    void recognisesTypedCodes_data();
    void recognisesTypedCodes();
    void parsesLoginCodePayloads_data();
    void parsesLoginCodePayloads();
    void parsesJoinPayloads_data();
    void parsesJoinPayloads();
    void textFormsNeverShowTheLoginCode();
    void formatsTheCodeField_data();
    void formatsTheCodeField();
    void classifiesLinkServers_data();
    void classifiesLinkServers();
    void recognisesSecureOrLocalServers_data();
    void recognisesSecureOrLocalServers();
    void decodesPunycode_data();
    void decodesPunycode();
    void wordsQuestionAndRefusal();
};

void JoinTest::normalizesAndFormatsCodes_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("loginForm");
    QTest::addColumn<QString>("inviteForm");
    // Normalizing keeps ASCII letters and digits and turns them to upper case. The login form puts
    // a dash between all groups of four, the invite form only after the first group.
    QTest::newRow("mixed") << "ab-cd ef gh" << "ABCDEFGH" << "ABCD-EFGH" << "ABCD-EFGH";
    // Umlauts are removed, not replaced by a base letter: "äb1ö2ü" leaves B, 1 and 2.
    QTest::newRow("umlauts dropped") << "äb1ö2ü" << "B12" << "B12" << "B12";
    QTest::newRow("empty") << "" << "" << "" << "";
    // With twelve characters the two forms differ: the invite form leaves the last eight together.
    QTest::newRow("twelve") << "abcd1234efgh" << "ABCD1234EFGH" << "ABCD-1234-EFGH" << "ABCD-1234EFGH";
    QTest::newRow("ten: one dash only") << "abcdefghij" << "ABCDEFGHIJ" << "ABCD-EFGH-IJ" << "ABCD-EFGHIJ";
    // A full group gets no trailing dash; the dash appears only once a fifth character follows.
    QTest::newRow("four") << "abcd" << "ABCD" << "ABCD" << "ABCD";
}

void JoinTest::normalizesAndFormatsCodes()
{
    QFETCH(QString, input);
    QFETCH(QString, normalized);
    QFETCH(QString, loginForm);
    QFETCH(QString, inviteForm);
    // All three functions get the raw input, so the formatters have to normalize by themselves.
    QCOMPARE(normalizeInviteCode(input), normalized);
    QCOMPARE(formatLoginCode(input), loginForm);
    QCOMPARE(formatInviteCode(input), inviteForm);
}

void JoinTest::recognisesTypedCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("looksLikeLogin");
    // The enum travels through the table as an int and is cast the same way on both sides of the
    // comparison.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("wellFormedStation");
    QTest::newRow("dashes") << "ABCD-EFGH-1234" << true << int(TypedCodeKind::LoginCode) << false;
    QTest::newRow("blanks, lower case") << "  abcd efgh 1234 " << true << int(TypedCodeKind::LoginCode) << false;
    QTest::newRow("mixed separators") << "abcd-efgh 1234" << true << int(TypedCodeKind::LoginCode) << false;
    // The two checks differ here on purpose of the table: twelve characters classify as a login
    // code, but without separators the text does not look like one.
    QTest::newRow("no separators") << "ABCDEFGH1234" << false << int(TypedCodeKind::LoginCode) << false;
    // Eight characters make a station code, twelve a login code; the dash plays no part in that.
    QTest::newRow("station code") << "ABCD-EFGH" << false << int(TypedCodeKind::StationCode) << true;
    QTest::newRow("incomplete") << "ABCD-EF" << false << int(TypedCodeKind::Incomplete) << false;
    // Without "@" and "." there are 13 letters, which is neither 8 nor 12.
    QTest::newRow("e-mail") << "anna@example.at" << false << int(TypedCodeKind::Incomplete) << false;
}

void JoinTest::recognisesTypedCodes()
{
    QFETCH(QString, text);
    QFETCH(bool, looksLikeLogin);
    QFETCH(int, kind);
    QFETCH(bool, wellFormedStation);
    QCOMPARE(looksLikeLoginCode(text), looksLikeLogin);
    QCOMPARE(int(classifyTypedCode(text)), kind);
    QCOMPARE(isWellFormedInviteCode(text), wellFormedStation);
}

void JoinTest::parsesLoginCodePayloads_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<QString>("code");
    QTest::addColumn<std::optional<QString>>("server");
    // Qt Test requires the streamed type to match the column type exactly, so a bare std::nullopt
    // would not do here.
    const std::optional<QString> none;
    // Twelve characters and two blanks make 14, which is still short enough for a bare code.
    QTest::newRow("bare with blanks (14 chars)") << "abcd efgh 1234" << true << "ABCDEFGH1234" << none;
    // Normalized this would be the valid ABCDEFGH1234, but the raw text has 23 characters. The
    // length is limited before normalizing, so longer text that happens to contain twelve usable
    // characters is not taken for a code.
    QTest::newRow("bare too long before normalising") << "ab cd ef gh 12 34 - - -" << false << "" << none;
    QTest::newRow("bare wrong length") << "ABCD-EFGH" << false << "" << none;
    // The server is percent-decoded and loses its trailing slash, so it compares equal to an
    // address written without one.
    QTest::newRow("app link with server")
        << "velmoranthix://login?code=abcd-efgh-1234&server=https%3A%2F%2Fplan.example.at%2Fapi%2F" << true
        << "ABCDEFGH1234" << std::optional<QString>("https://plan.example.at/api");
    // Once the text is an app link, a bad code ends the parsing; the link is not tried again as
    // bare text.
    QTest::newRow("app link, code of 11: no bare fallback") << "velmoranthix://login?code=ABCDEFGH123" << false << "" << none;
    // An unusable server does not spoil the link: the code stays and the server is left empty.
    QTest::newRow("app link, server not http") << "velmoranthix://login?code=ABCDEFGH1234&server=ftp%3A%2F%2Fh" << true
                                               << "ABCDEFGH1234" << none;
    QTest::newRow("app link, server without host") << "velmoranthix://login?code=ABCDEFGH1234&server=justaword" << true
                                                   << "ABCDEFGH1234" << none;
    // A web link has no server parameter. The server is what stands before "/auth/code", with the
    // host in lower case, and the code is in "c".
    QTest::newRow("web link at the root") << "https://Plan.Example.at/auth/code?c=abcd-efgh-1234" << true
                                          << "ABCDEFGH1234" << std::optional<QString>("https://plan.example.at");
    // Port and path prefix belong to the server, so "/api/v1" is kept. Parsing accepts plain http;
    // whether such a server may be used is decided separately by classifyLinkServer().
    QTest::newRow("web link with prefix and port") << "http://10.0.0.5:8080/api/v1/auth/code?c=ABCDEFGH1234" << true
                                                   << "ABCDEFGH1234" << std::optional<QString>("http://10.0.0.5:8080/api/v1");
    // The path has to end exactly in "/auth/code"; one more slash makes the link unknown.
    QTest::newRow("web link, slash after code") << "https://h.at/auth/code/?c=ABCDEFGH1234" << false << "" << none;
    QTest::newRow("web link, wrong path") << "https://h.at/login?c=ABCDEFGH1234" << false << "" << none;
    QTest::newRow("other scheme") << "ftp://h.at/auth/code?c=ABCDEFGH1234" << false << "" << none;
    QTest::newRow("blank") << "   " << false << "" << none;
}

void JoinTest::parsesLoginCodePayloads()
{
    QFETCH(QString, payload);
    QFETCH(bool, recognised);
    QFETCH(QString, code);
    QFETCH(std::optional<QString>, server);
    const auto link = parseLoginCodePayload(payload);
    QCOMPARE(link.has_value(), recognised);
    // The comparison above has already settled whether a link was expected, so rows without one
    // skip the code and server columns.
    if (link) {
        QCOMPARE(link->code, code);
        QCOMPARE(link->server, server);
    }
}

void JoinTest::parsesJoinPayloads_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<QString>("code");
    QTest::addColumn<std::optional<QString>>("server");
    const std::optional<QString> none;
    QTest::newRow("bare with dash") << "abcd-efgh" << true << "ABCDEFGH" << none;
    // Twelve characters are refused here, not cut to eight, so a login code cannot pass as a
    // station code.
    QTest::newRow("login code is never a station code") << "ABCDEFGH1234" << false << "" << none;
    QTest::newRow("app link") << "velmoranthix://join?code=ABCD-EFGH&server=https%3A%2F%2Fh.at" << true << "ABCDEFGH"
                              << std::optional<QString>("https://h.at");
    // Unlike a login web link, a join web link names no server, even though it has a host.
    QTest::newRow("web link") << "https://h.at/app/join?code=abcdefgh" << true << "ABCDEFGH" << none;
    QTest::newRow("web link, code too short") << "https://h.at/join?code=abc" << false << "" << none;
    // Path and code would fit, so it is the scheme alone that rules this out.
    QTest::newRow("other scheme") << "mailto://h.at/join?code=ABCDEFGH" << false << "" << none;
}

void JoinTest::parsesJoinPayloads()
{
    QFETCH(QString, payload);
    QFETCH(bool, recognised);
    QFETCH(QString, code);
    QFETCH(std::optional<QString>, server);
    const auto link = parseJoinPayload(payload);
    QCOMPARE(link.has_value(), recognised);
    if (link) {
        QCOMPARE(link->code, code);
        QCOMPARE(link->server, server);
    }
}

// The code grants a sign-in, so the text form replaces it with "****" and shows only the server,
// which keeps it out of any output built from toString().
void JoinTest::textFormsNeverShowTheLoginCode()
{
    const LoginCodeLink link{QStringLiteral("ABCDEFGH1234"), QStringLiteral("https://h.at/api")};
    QCOMPARE(link.toString(), QStringLiteral("LoginCodeLink(**** @ https://h.at/api)"));
    // The outer parentheses are needed: the preprocessor does not see braces as a group and would
    // split the macro argument at the comma.
    QCOMPARE((LoginCodeLink{QStringLiteral("ABCDEFGH1234"), std::nullopt}.toString()), QStringLiteral("LoginCodeLink(****)"));
    // Port 443 is the default for https and the trailing slash carries no meaning, so this is the
    // same server.
    QVERIFY(!link.isForOtherServer(QStringLiteral("https://h.at:443/api/")));
    // A different scheme is enough to make it another server.
    QVERIFY(link.isForOtherServer(QStringLiteral("http://h.at/api")));
    // A link that names no server can never point to a different one.
    QVERIFY(!(LoginCodeLink{QStringLiteral("ABCDEFGH1234"), std::nullopt}.isForOtherServer(QStringLiteral("https://x"))));
}

void JoinTest::formatsTheCodeField_data()
{
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    // The cursor position in the new text before formatting; together with the old text it shows
    // where a dash was deleted.
    QTest::addColumn<int>("newCursor");
    QTest::addColumn<QString>("shown");
    QTest::newRow("typing groups") << "ABC" << "ABCd" << 4 << "ABCD";
    // The dash comes with the fifth character, not after the fourth, so that a backspace at the
    // end removes a real character.
    QTest::newRow("fifth character") << "ABCD" << "ABCDe" << 5 << "ABCD-E";
    // Twelve characters are the limit; what is typed beyond them is discarded and the text stays
    // as it was.
    QTest::newRow("thirteenth character dropped") << "ABCD-EFGH-1234" << "ABCD-EFGH-12345" << 15 << "ABCD-EFGH-1234";
    // A pasted payload is parsed and replaced by its code. Filtering the link like typed text
    // would have filled the field with letters from "https".
    QTest::newRow("pasted login link") << "" << "https://h.at/auth/code?c=abcdefgh1234" << 37 << "ABCD-EFGH-1234";
    QTest::newRow("pasted station link") << "" << "velmoranthix://join?code=abcdefgh" << 33 << "ABCD-EFGH";
    QTest::newRow("bare station code") << "" << "abcd-efgh" << 9 << "ABCD-EFGH";
    // Backspace right after the "-" of "ABCD-E": the "-" and the "D" go.
    QTest::newRow("backspace after dash") << "ABCD-E" << "ABCDE" << 4 << "ABCE";
    // Only the dash was deleted, and formatting would put it right back, so the D before the
    // cursor goes as well. ABCEFGH12 remains and is grouped anew as ABCE-FGH1-2.
    QTest::newRow("backspace at a dash in the middle") << "ABCD-EFGH-12" << "ABCDEFGH-12" << 4 << "ABCE-FGH1-2";
    // A real character was deleted here, so nothing further is removed.
    QTest::newRow("plain backspace") << "ABCD-EF" << "ABCD-E" << 6 << "ABCD-E";
}

void JoinTest::formatsTheCodeField()
{
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(int, newCursor);
    QFETCH(QString, shown);
    // Base and extent are equal, which means a plain cursor without selected text. The old cursor
    // stands at the end of the old text.
    const CodeFieldValue result = LoginCodeInputFormatter::formatEditUpdate(
        CodeFieldValue{oldText, int(oldText.size()), int(oldText.size())}, CodeFieldValue{newText, newCursor, newCursor});
    QCOMPARE(result.text, shown);
    // After each edit the cursor goes to the end of the formatted text, wherever it was before.
    QCOMPARE(result.selectionBase, int(shown.size()));
    QCOMPARE(result.selectionExtent, int(shown.size()));
}

void JoinTest::classifiesLinkServers_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<LinkServerTrust>("trust");
    // Current: https://plan.example.at/api; known: a plain-http public server and an https one.
    QTest::newRow("current with slash") << "https://plan.example.at/api/" << LinkServerTrust::Current;
    // Upper and lower case in the host and the default port do not make a different server.
    QTest::newRow("current with default port") << "https://PLAN.example.at:443/api" << LinkServerTrust::Current;
    QTest::newRow("known https") << "https://dienst.example.at/api" << LinkServerTrust::Known;
    // Stored from before, it gets nothing sent: moving there would only leave the session.
    QTest::newRow("known over plain http") << "http://old.example.com/api" << LinkServerTrust::Insecure;
    QTest::newRow("unknown https") << "https://other.example.com/api" << LinkServerTrust::Unknown;
    // Plain http to this computer is allowed, but the address is in no list and so still counts as
    // Unknown.
    QTest::newRow("http 127.x") << "http://127.0.0.1:8080" << LinkServerTrust::Unknown;
    QTest::newRow("http localhost") << "http://localhost:8080/api" << LinkServerTrust::Unknown;
    QTest::newRow("http ::1") << "http://[::1]:8080" << LinkServerTrust::Unknown;
    // As a typed address: plain http only on this computer, the private networks too are refused.
    QTest::newRow("http 192.168") << "http://192.168.0.10:8080/api" << LinkServerTrust::Insecure;
    QTest::newRow("http 10.x") << "http://10.1.2.3/api" << LinkServerTrust::Insecure;
    QTest::newRow("http 172.16") << "http://172.16.0.1" << LinkServerTrust::Insecure;
    QTest::newRow("http 172.31") << "http://172.31.255.255" << LinkServerTrust::Insecure;
    // Only "localhost" itself counts as this computer, not names below it.
    QTest::newRow("http *.localhost") << "http://plan.localhost" << LinkServerTrust::Insecure;
    QTest::newRow("http localhost.evil") << "http://localhost.evil.example" << LinkServerTrust::Insecure;
    QTest::newRow("http 127.0.0.1.evil") << "http://127.0.0.1.evil.example" << LinkServerTrust::Insecure;
    QTest::newRow("http 172.32") << "http://172.32.0.1" << LinkServerTrust::Insecure;
    QTest::newRow("http link-local") << "http://169.254.1.1" << LinkServerTrust::Insecure;
    QTest::newRow("http public name") << "http://evil.example.com/api" << LinkServerTrust::Insecure;
    // Unusual number notations are not interpreted as local addresses, so they end up refused like
    // public names.
    QTest::newRow("http one number") << "http://167772161" << LinkServerTrust::Insecure;
    QTest::newRow("http hex octet") << "http://0x0a.0.0.1" << LinkServerTrust::Insecure;
    QTest::newRow("http fd00 IPv6") << "http://[fd00::1]" << LinkServerTrust::Insecure;
    QTest::newRow("other scheme") << "ftp://10.0.0.1" << LinkServerTrust::Insecure;
    // An address that cannot be parsed gets the strictest answer.
    QTest::newRow("unparsable") << "http://exa mple" << LinkServerTrust::Insecure;
}

void JoinTest::classifiesLinkServers()
{
    QFETCH(QString, link);
    QFETCH(LinkServerTrust, trust);
    // The current server is in this list too, yet its rows expect Current, so that check comes
    // before the list. The plain-http entry expects Insecure, so being listed does not outweigh
    // the missing encryption.
    const QStringList known{QStringLiteral("https://plan.example.at/api"), QStringLiteral("http://old.example.com/api"),
                            QStringLiteral("https://dienst.example.at/api")};
    QCOMPARE(classifyLinkServer(link, QStringLiteral("https://plan.example.at/api"), known), trust);
}

void JoinTest::recognisesSecureOrLocalServers_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("secureOrLocal");
    QTest::newRow("https anywhere") << "https://public.example.com" << true;
    QTest::newRow("127.0.0.1") << "http://127.0.0.1:8080" << true;
    // The written-out form of "::1" is recognised as the same loopback address.
    QTest::newRow("0:0:0:0:0:0:0:1") << "http://[0:0:0:0:0:0:0:1]" << true;
    // Private networks count as remote, because only https or this computer is accepted.
    QTest::newRow("10.0.0.0") << "http://10.0.0.0" << false;
    QTest::newRow("172.31.0.1") << "http://172.31.0.1" << false;
    QTest::newRow("192.168.255.1") << "http://192.168.255.1" << false;
    QTest::newRow("11.0.0.1") << "http://11.0.0.1" << false;
    // An empty address is neither https nor local, so it is refused.
    QTest::newRow("empty") << "" << false;
}

void JoinTest::recognisesSecureOrLocalServers()
{
    QFETCH(QString, address);
    QFETCH(bool, secureOrLocal);
    QCOMPARE(isSecureOrLocalServer(address), secureOrLocal);
}

void JoinTest::decodesPunycode_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("decoded");
    // "bcher" holds the plain letters, and "kva" encodes both the ü and its place after the b.
    QTest::newRow("bücher") << "xn--bcher-kva" << QStringLiteral("bücher");
    QTest::newRow("upper-case prefix") << "XN--bcher-kva" << QStringLiteral("bücher");
    QTest::newRow("münchen") << "xn--mnchen-3ya" << QStringLiteral("münchen");
    // There is no further hyphen after the prefix, so the whole rest is encoded text.
    QTest::newRow("no basic code points") << "xn--wgv71a" << QStringLiteral("日本");
    // All letters are Cyrillic, so the label is decoded although it resembles a Latin word. The
    // question text makes up for this by adding the technical address.
    QTest::newRow("cyrillic look-alike") << "xn--80ak6aa92e" << QStringLiteral("аррӏе");
    QTest::newRow("plain label") << "plan" << "plan";
    // From here on, a label that cannot be decoded comes back unchanged. The underscore is not a
    // Punycode digit; those are the letters a to z and 0 to 9.
    QTest::newRow("character outside the alphabet") << "xn--bcher-k_a" << "xn--bcher-k_a";
    // The last number is cut off: "kva" without its final "a" has no end.
    QTest::newRow("ends inside a number") << "xn--bcher-kv" << "xn--bcher-kv";
    QTest::newRow("basic code point above 127") << QStringLiteral("xn--bü-kva") << QStringLiteral("xn--bü-kva");
    // The index grows beyond the valid range, so decoding must stop before the value wraps around.
    QTest::newRow("overflowing index") << "xn--99999999999" << "xn--99999999999";
    // Decodes, but would not read as stored: the technical form is shown.
    QTest::newRow("right-to-left override") << "xn--evilmoc-376c" << "xn--evilmoc-376c";
    QTest::newRow("zero-width joiner") << "xn--abc-fn0a" << "xn--abc-fn0a";
    QTest::newRow("right-to-left letters") << "xn--9dbne9b" << "xn--9dbne9b";
    // Latin and Cyrillic mixed in one label would pass for a purely Latin name, so it is not shown
    // decoded.
    QTest::newRow("Latin with a Cyrillic a") << "xn--pypal-4ve" << "xn--pypal-4ve";
    // The decoded character looks like a dot and would feign a boundary between two labels.
    QTest::newRow("ideographic full stop") << "xn--ab-yka4629b" << "xn--ab-yka4629b";
    QTest::newRow("nothing beyond ASCII") << "xn--abc-" << "xn--abc-";
    // Kanji and Hiragana normally appear together in Japanese, so this mix of scripts is allowed.
    QTest::newRow("Japanese scripts together") << "xn--38jv62nb2a" << QStringLiteral("日本ご");
}

void JoinTest::decodesPunycode()
{
    QFETCH(QString, label);
    QFETCH(QString, decoded);
    QCOMPARE(decodePunycodeLabel(label), decoded);
}

void JoinTest::wordsQuestionAndRefusal()
{
    // A name that would show reversed goes into the question as it is stored.
    const QString reversed = QStringLiteral("https://xn--evilmoc-376c.example/api");
    QCOMPARE(displayServerHost(reversed), QStringLiteral("xn--evilmoc-376c.example"));
    // U+202E is the right-to-left override, which would turn around the text that follows it on
    // screen.
    QVERIFY(!displayServerHost(reversed).contains(QChar(0x202E)));
    // False despite the "xn--" prefix: it reports whether the shown host differs from the stored
    // one, and here both are the same.
    QVERIFY(!hasPunycodeHost(reversed));

    const QString encoded = QStringLiteral("https://xn--80ak6aa92e.com:8443/api");
    // Only the label is decoded; ".com" and the port stay as they are, and the path is left out.
    QCOMPARE(displayServerHost(encoded), QStringLiteral("аррӏе.com:8443"));
    QVERIFY(hasPunycodeHost(encoded));
    // The shown host differs from the stored one, so the technical address is added in brackets.
    // The second argument is placed as its own sentence before the closing advice.
    QCOMPARE(linkServerQuestionText(encoded, QStringLiteral("Der Server ist neu.")),
             QStringLiteral("Diese Adresse kommt aus einem QR-Code/Link (technische Adresse: xn--80ak6aa92e.com:8443). "
                            "Der Server ist neu. Verbinde dich nur, wenn du der Adresse vertraust – z. B. weil sie von "
                            "deiner Stationsleitung stammt."));
    const QString plain = QStringLiteral("http://plan.example.com");
    QVERIFY(!hasPunycodeHost(plain));
    // Shown and stored host are equal, so the brackets are left out.
    QCOMPARE(linkServerQuestionText(plain, QStringLiteral("X.")),
             QStringLiteral("Diese Adresse kommt aus einem QR-Code/Link. X. Verbinde dich nur, wenn du der Adresse "
                            "vertraust – z. B. weil sie von deiner Stationsleitung stammt."));
    // The refusal names the host in its readable form, without scheme and path, so the user can
    // recognise it.
    QCOMPARE(insecureServerMessage(QStringLiteral("http://xn--bcher-kva.example/api")),
             QStringLiteral("Die Adresse bücher.example aus dem QR-Code/Link ist unverschlüsselt (http://). Aus "
                            "Sicherheitsgründen verbindet sich die App nur mit https://-Servern (oder mit einem Server auf "
                            "diesem Computer). Bitte frag deine Stationsleitung nach einem aktuellen Code."));
}

VELMORANTHIX_TEST_GUILESS_MAIN(JoinTest)

} // namespace join_test
#include "join_test.moc"
