/*
 * Checks the login building blocks one at a time: the password rule, the code field, the mode
 * switch, the page layout, the server pill and the server switcher panel. Slots ending in _data
 * fill a table, and the slot of the same name runs once per row, taking its columns with QFETCH.
 * The tests of the pure widgets build them directly, while the pill and switcher tests go through
 * a TestScope, whose providers hold the settings and accounts. In those, the server address and
 * timing overrides are set before the widget is built, and where accounts matter they are loaded
 * first. Tests that need answers run their own loopback HttpTestServer and build addresses from
 * it, because its port is known only at run time.
 */
#include "core/api/server_address.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_timings.h"
#include "core/settings/settings_controller.h"
#include "features/auth/login_controls.h"
#include "features/auth/login_layout.h"
#include "features/auth/server_pill.h"
#include "features/auth/server_switcher.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace auth_test {

using namespace testing_support;

// Q_OBJECT in a .cpp file needs the generated auth_test.moc included at the end of the file.
// Without that include the meta-object code is not compiled in and the slots cannot be found.
class AuthFeatureTest final : public QObject {
    Q_OBJECT

private slots:
    void validateNewPassword_data();
    void validateNewPassword();
    void codeFieldKeepsDigitsAndFirstSix();
    void codeFieldCompletesAgainAfterBackspace();
    void disabledModeSwitchIgnoresTaps();
    void brandPanelWidth_data();
    void brandPanelWidth();
    void layoutArrangementFollowsWidth();
    void serverPillInfo_data();
    void serverPillInfo();
    void pillHiddenForProductionOnly();
    void pillShownForLocalServer();
    void switcherDropsStaleProbe();
    void switcherRejectsInvalidAddress();
};

void AuthFeatureTest::validateNewPassword_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << "" << "Bitte Passwort eingeben.";
    QTest::newRow("seven") << "1234567" << "Mindestens 8 Zeichen.";
    QTest::newRow("eight") << "12345678" << QString();
    // Eight blanks pass, so the value is measured as typed, without trimming; seven digits fail
    // and eight pass, which puts the limit at exactly 8.
    QTest::newRow("eight blanks") << "        " << QString();
}

void AuthFeatureTest::validateNewPassword()
{
    QFETCH(QString, value);
    QFETCH(QString, error);
    // The leading :: picks the free function, since inside the class the plain name means this
    // slot. No error becomes a null string, matching the passing rows.
    QCOMPARE(::validateNewPassword(value).value_or(QString()), error);
}

void AuthFeatureTest::codeFieldKeepsDigitsAndFirstSix()
{
    VerificationCodeField field;
    QSignalSpy completed(&field, &VerificationCodeField::completed);
    field.show();
    // The letter is dropped and 1234 remains, two digits short of six, so completed must stay
    // silent.
    QVERIFY(typeInto(&field, QStringLiteral("12a34")));
    QCOMPARE(field.text(), QStringLiteral("1234"));
    QCOMPARE(completed.count(), 0);

    field.clear();
    QApplication::clipboard()->setText(QStringLiteral("1234567"));
    // Seven pasted digits are cut to the first six. The whole paste counts as one completion, and
    // the signal carries the shortened text.
    QVERIFY(pressKeys(&field, QKeySequence::Paste));
    QCOMPARE(field.text(), QStringLiteral("123456"));
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.at(0).at(0).toString(), QStringLiteral("123456"));
}

void AuthFeatureTest::codeFieldCompletesAgainAfterBackspace()
{
    VerificationCodeField field;
    QSignalSpy completed(&field, &VerificationCodeField::completed);
    field.show();
    QVERIFY(typeInto(&field, QStringLiteral("654321")));
    QCOMPARE(completed.count(), 1);
    QVERIFY(pressKey(&field, Qt::Key_Backspace));
    QCOMPARE(field.text(), QStringLiteral("65432"));
    // The five digits left by Backspace must still be there: 65432 plus 1 makes six again and
    // fires a second time.
    QVERIFY(typeInto(&field, QStringLiteral("1"), true));
    QCOMPARE(completed.count(), 2);
    // Return on a full field reports completion again although the text has not changed, so the
    // same code can be sent once more.
    QVERIFY(pressKey(&field, Qt::Key_Return));
    QCOMPARE(completed.count(), 3);
}

void AuthFeatureTest::disabledModeSwitchIgnoresTaps()
{
    LoginModeSwitch modes(LoginMode::Link);
    QSignalSpy changed(&modes, &LoginModeSwitch::modeChanged);
    modes.resize(360, 48);
    modes.show();
    QVERIFY(clickText(&modes, QStringLiteral("E-Mail-Link")));
    QCOMPARE(changed.count(), 0); // the selected segment does not react
    modes.setSwitchEnabled(false);
    // An unselected segment is tapped on purpose. The selected one would stay silent anyway and
    // prove nothing about the disabled state.
    QVERIFY(clickText(&modes, QStringLiteral("Passwort")));
    QCOMPARE(changed.count(), 0);
    modes.setSwitchEnabled(true);
    QVERIFY(clickText(&modes, QStringLiteral("Mit Code")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<LoginMode>(), LoginMode::Code);
    QCOMPARE(modes.selected(), LoginMode::Link); // the page decides
}

void AuthFeatureTest::brandPanelWidth_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("panel");
    // The rows fit a share of 36 % held between 380 and 560: 1300 gives 468, 1000 would give 360
    // and is raised, 2000 would give 720 and is lowered.
    QTest::newRow("1000 raised to minimum") << 1000 << 380;
    QTest::newRow("1300") << 1300 << 468;
    QTest::newRow("2000 lowered to maximum") << 2000 << 560;
}

void AuthFeatureTest::brandPanelWidth()
{
    QFETCH(int, window);
    QFETCH(int, panel);
    QCOMPARE(LoginLayout::brandPanelWidth(window), panel);
}

void AuthFeatureTest::layoutArrangementFollowsWidth()
{
    LoginLayout layout({.body = new QLabel(QStringLiteral("Formular"))});
    layout.resize(840, 700);
    layout.show();
    // Polled, because the arrangement may change only after the resize has gone through the event
    // loop.
    QTRY_VERIFY(layout.isWideArrangement());
    QVERIFY(findWidget(&layout, QStringLiteral("loginBrandPanel"))->isVisible());
    QVERIFY(grabToPng(&layout, QStringLiteral("/tmp/signin1/login_layout_wide.png")));
    // One pixel decides: 840 is still wide and 839 is narrow, so the limit belongs to the wide
    // side.
    layout.resize(839, 700);
    QTRY_VERIFY(!layout.isWideArrangement());
    QVERIFY(findWidget(&layout, QStringLiteral("loginBrandRow"))->isVisible());
    QVERIFY(!findWidget(&layout, QStringLiteral("loginBrandPanel"))->isVisible());
    layout.resize(400, 700);
    QVERIFY(grabToPng(&layout, QStringLiteral("/tmp/signin1/login_layout_narrow.png")));
}

void AuthFeatureTest::serverPillInfo_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("production");
    const QString prod = defaultServerBaseUrl();
    // Surrounding blanks and extra trailing slashes must not turn the production address into a
    // foreign one.
    QTest::newRow("production with slashes and blanks") << "  " + prod + "//  " << QString() << "Produktion" << true;
    QTest::newRow("loopback on a port") << "http://127.0.0.1:8080/api" << QString()
                                        << "Lokaler Server · 127.0.0.1:8080" << false;
    // An own label wins over the text derived from the address and is trimmed first.
    QTest::newRow("own label") << "https://dienst.klinik.at/api" << "  Klinik  " << "Klinik" << false;
    // Recognising production is case-sensitive here. The row needs the default address to contain
    // the lower-case word; otherwise the replacement changes nothing and the address stays
    // production.
    QTest::newRow("upper-case host is not production")
        << QString(prod).replace(QStringLiteral("velmoranthix"), QStringLiteral("VELMORANTHIX")) << QString()
        << serverLabel(QString(prod).replace(QStringLiteral("velmoranthix"), QStringLiteral("VELMORANTHIX"))) << false;
}

void AuthFeatureTest::serverPillInfo()
{
    QFETCH(QString, address);
    QFETCH(QString, label);
    QFETCH(QString, expected);
    QFETCH(bool, production);
    // A null label stands for no label at all. The test is isNull, not isEmpty, so an empty but
    // non-null string would be passed on as a label.
    const ServerPillInfo info = ::serverPillInfo(address, label.isNull() ? std::nullopt : std::optional<QString>(label));
    QCOMPARE(info.label, expected);
    QCOMPARE(info.production, production);
    QCOMPARE(info.noteworthy, !production);
}

void AuthFeatureTest::pillHiddenForProductionOnly()
{
    TestScope env;
    // Loading is asynchronous, so the loaded flag is polled before the pill is built.
    auto accounts = env.scope().controller(accountsControllerProvider).ensureLoaded();
    QTRY_VERIFY(env.scope().read(accountsControllerProvider).loaded);
    Q_UNUSED(accounts);
    QWidget page;
    auto *pill = new ServerPill(env.scope(), &page);
    // The page is shown first because a child of a hidden parent is never visible, and the next
    // check would then pass for the wrong reason.
    page.show();
    QVERIFY(!pill->isVisible());
    QVERIFY(!loginServerPillVisible(env.scope()));
}

void AuthFeatureTest::pillShownForLocalServer()
{
    HttpTestServer server;
    TestScope env;
    env.scope().controller(settingsControllerProvider).setServerBaseUrl(server.url(QStringLiteral("/api")));
    auto accounts = env.scope().controller(accountsControllerProvider).ensureLoaded();
    QTRY_VERIFY(env.scope().read(accountsControllerProvider).loaded);
    Q_UNUSED(accounts);
    QWidget page;
    auto *pill = new ServerPill(env.scope(), &page);
    page.show();
    QTRY_VERIFY(pill->isVisible());
    QCOMPARE(pill->info().label, QStringLiteral("Lokaler Server · 127.0.0.1:%1").arg(server.port()));
    QCOMPARE(pill->actionWord(), QStringLiteral("Ändern"));
    QVERIFY(pill->info().noteworthy);
}

void AuthFeatureTest::switcherDropsStaleProbe()
{
    HttpTestServer server;
    // The slow address says UP after 400 ms, the fast one fails at once with 503, and the plain
    // one is the server in use.
    server.on("GET", QStringLiteral("/slow/api/health"), HttpTestServer::Reply::json({{"status", "UP"}}).delayed(400));
    server.on("GET", QStringLiteral("/fast/api/health"), HttpTestServer::Reply::json(503, {{"status", "DOWN"}}));
    server.on("GET", QStringLiteral("/api/health"), HttpTestServer::Reply::json({{"status", "UP"}}));
    TestScope env;
    // The shortened debounce is in place before the panel exists, so a probe starts about 20 ms
    // after typing.
    env.scope().overrideWithValue(authTimingsProvider, AuthTimings{.probeDebounce = std::chrono::milliseconds(20)});
    env.scope().controller(settingsControllerProvider).setServerBaseUrl(server.url(QStringLiteral("/api")));
    auto accounts = env.scope().controller(accountsControllerProvider).ensureLoaded();
    QTRY_VERIFY(env.scope().read(accountsControllerProvider).loaded);
    Q_UNUSED(accounts);

    ServerSwitcherPanel panel(env.scope());
    panel.resize(460, 600);
    panel.show();
    QTRY_COMPARE(panel.reachabilityOf(server.url(QStringLiteral("/api"))), std::optional(Reachability::Reachable));

    QVERIFY(clickText(&panel, QStringLiteral("Anderen Server hinzufügen")));
    auto *field = findWidget<QLineEdit>(&panel, QStringLiteral("serverAddressField"));
    auto *badge = findWidget<QLabel>(&panel, QStringLiteral("serverAddressBadge"));
    QVERIFY(typeInto(field, server.url(QStringLiteral("/slow/api"))));
    QVERIFY(badge->isVisible());
    QCOMPARE(badge->text(), QStringLiteral("prüfe …"));
    // The slow request must have reached the server before the text changes. Otherwise the
    // debounce could swallow it and no late answer would exist.
    QTRY_COMPARE(server.count("GET", QStringLiteral("/slow/api/health")), 1);
    QVERIFY(typeInto(field, server.url(QStringLiteral("/fast/api"))));
    // A 503 is an answer, yet the badge counts it as not reachable.
    QTRY_COMPARE(badge->text(), QStringLiteral("nicht erreichbar"));
    // The slow answer (UP) for the earlier text arrives later and is dropped.
    QVERIFY(settle());
    // Three requests are expected: the server in use, the slow address and the fast one.
    QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() >= 3, 2000);
    QSignalSpy picked(&panel, &ServerSwitcherPanel::picked);
    // The 700 ms window outlasts the 400 ms delay, so the late UP falls inside it. The wait has to
    // run out without the badge turning.
    QVERIFY(!QTest::qWaitFor([&] { return badge->text() == QStringLiteral("erreichbar"); }, 700));
    QCOMPARE(badge->text(), QStringLiteral("nicht erreichbar"));

    // With a scheme other than http or https the badge goes away at once, without a probe result.
    QVERIFY(typeInto(field, QStringLiteral("ftp://x")));
    QVERIFY(!badge->isVisible());
    QVERIFY(grabToPng(&panel, QStringLiteral("/tmp/signin1/server_switcher.png")));
}

void AuthFeatureTest::switcherRejectsInvalidAddress()
{
    TestScope env;
    ServerSwitcherPanel panel(env.scope());
    QSignalSpy picked(&panel, &ServerSwitcherPanel::picked);
    panel.show();
    QVERIFY(clickText(&panel, QStringLiteral("Anderen Server hinzufügen")));
    auto *field = findWidget<QLineEdit>(&panel, QStringLiteral("serverAddressField"));
    QVERIFY(pressKey(field, Qt::Key_Return));
    QCOMPARE(picked.count(), 0);
    QCOMPARE(findWidget<QLabel>(&panel, QStringLiteral("serverAddressError"))->text(),
             QStringLiteral("Bitte die Server-Adresse eingeben."));
    // Blanks and the trailing slash are gone from the picked address. The pick is checked without
    // waiting, so it does not depend on that address answering.
    QVERIFY(typeInto(field, QStringLiteral(" http://127.0.0.1:9/api/ ")));
    QVERIFY(pressKey(field, Qt::Key_Return));
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).value<ServerPick>().baseUrl, QStringLiteral("http://127.0.0.1:9/api"));
}

VELMORANTHIX_TEST_MAIN(AuthFeatureTest)

} // namespace auth_test
#include "auth_test.moc"
