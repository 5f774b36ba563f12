// "/settings/notifications" end to end: the signed-in fixture on the
// loopback server, the page reached through the router. What each control
// sends, what the page shows per record, the order and the undo of quick
// saves, the device switch and the badge that follows the polls.

#include "core/models/json_utils.h"
#include "core/models/notification_models.h"
#include "core/notifications/notification_poller.h"
#include "core/notifications/system_notifier.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/shell/shell_services.h"
#include "core/state/provider.h"
#include "core/widgets/settings_section.h"
#include "core/widgets/state_views.h"
#include "features/notifications/notification_providers.h"
#include "core/widgets/toggle_switch.h"

#include "support/app_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QFloat16>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace notification_settings_test {


using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

const QString kSettings = QStringLiteral("/api/me/notification-settings");

// Builds one entry of "types". A push argument of nullopt leaves its key out altogether instead of
// writing null, and a push of false is still written, since the checks below ask whether a value
// is present.
Json type(const char *wire, const char *label, bool email, std::optional<bool> push, bool emailDefault,
          std::optional<bool> pushDefault)
{
    Json json{{"type", wire}, {"label", label}, {"email", email}, {"emailDefault", emailDefault}};
    if (push)
        json["push"] = *push;
    if (pushDefault)
        json["pushDefault"] = *pushDefault;
    return json;
}

// Swap and plan at their defaults, a closed cover request without push keys
// and a type this program does not know, without a label.
Json record(bool emailEnabled = true, bool hasEmail = true)
{
    // SWAP_REQUESTED, PLAN_RELEASED and NEW_THING carry values equal to their defaults, so a page
    // opened on this record has nothing to reset. The tests rely on that start: the first push
    // click on one of these types turns true into false.
    return {{"emailEnabled", emailEnabled},
            {"hasEmail", hasEmail},
            {"types", Json::array({type("SWAP_REQUESTED", "Tauschanfrage erhalten", false, true, false, true),
                                   type("PLAN_RELEASED", "", true, true, true, true),
                                   type("COVER_CLOSED", "Einspringen erledigt", false, std::nullopt, false, std::nullopt),
                                   type("NEW_THING", "", false, true, false, true)})}};
}

// Expected values take the way through the DTO because reading fills in what the JSON leaves out:
// COVER_CLOSED goes in with four keys and comes out of toJson() with six.
NotificationSettingsDto dto(const Json &json)
{
    return NotificationSettingsDto::fromJson(json);
}

Json bodyOf(const HttpTestServer::Request &request)
{
    return Json::parse(request.body.toStdString());
}

// Finds a toggle below root by its accessible name, such as "Tauschanfrage erhalten: Push". Hidden
// buttons are passed over, and the result is null when no visible one matches.
QAbstractButton *byName(QWidget *root, const QString &name)
{
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == name && button->isVisible())
            return button;
    }
    return nullptr;
}

} // namespace

// Each test function, and each data row of one, runs between its own init() and cleanup(), so
// handlers and request counts start afresh and a test can expect exactly one PUT. What a test
// changes on m_service or on the server for the first load has to be in place before open() starts
// the page.
class NotificationSettingsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_app.reset(); }
    void controlsSendTheWholeRecord_data();
    void controlsSendTheWholeRecord();
    void pageFollowsTheRecord_data();
    void pageFollowsTheRecord();
    void groupsAndLabels();
    void quickTogglesGoOneAfterTheOther();
    void firstAnswerKeepsTheWaitingChange_data();
    void firstAnswerKeepsTheWaitingChange();
    void failedLoadKeepsTheDeviceSection();
    void deviceSwitchStoresTheSetting();
    void deviceSwitchFollowsTheService_data();
    void deviceSwitchFollowsTheService();
    void badgeFollowsPolls();

private:
    // Returns the outcome instead of checking it with QVERIFY, since that macro returns only from
    // the function it stands in; tests write QVERIFY(open()) and stop at a page that did not load.
    [[nodiscard]] bool open(const Json &settings = record(), QSize size = QSize(1280, 820));
    [[nodiscard]] QWidget *screen() const { return m_app->waitForScreen(QStringLiteral("notification-settings-screen")); }
    [[nodiscard]] HttpTestServer &server() { return m_app->server(); }

    std::unique_ptr<AppFixture> m_app;
    // Shared with the notifier built in init(): a new value of start set between init() and open()
    // reaches the notifier because both hold the same object.
    std::shared_ptr<FakeNotificationService> m_service;
};

void NotificationSettingsTest::init()
{
    // A load refused as an account change is repeated after this delay; ten milliseconds keep the
    // repeat short for the waits in open().
    ErrorView::setAccountChangedReloadDelay(std::chrono::milliseconds(10));
    m_app = std::make_unique<AppFixture>();
    m_app->signIn();
    // The desktop's notification service, started as each test tells it.
    m_service = std::make_shared<FakeNotificationService>();
    m_app->setScopeSetup([service = m_service](ProviderScope &scope) {
        scope.overrideWithValue(systemNotifierProvider, std::shared_ptr<SystemNotifier>(std::make_shared<LocalSystemNotifier>(
                                                            service, std::chrono::milliseconds(500))));
    });
    server().on("GET", QStringLiteral("/api/me/notifications/unread-count"), Reply::json({{"unreadCount", 0}}));
    // The server keeps what it gets.
    server().on("PUT", kSettings, [](const HttpTestServer::Request &request) {
        // Echoes the body, so a successful save leaves the page with exactly what it sent. Tests
        // with slow or failing saves put their own handler in its place.
        return Reply::json(Json::parse(request.body.toStdString()));
    });
}

bool NotificationSettingsTest::open(const Json &settings, QSize size)
{
    // Must stand before start(), because the page loads its record once the route opens.
    server().on("GET", kSettings, Reply::json(settings));
    if (!m_app->start(QStringLiteral("/settings/notifications"), size))
        return false;
    // The session settles after the start: a load refused as an account change loads again.
    const auto loaded = [this] {
        // Data in the provider does not yet mean that the rows are built. The reset button belongs
        // to the loaded part of the page (failedLoadKeepsTheDeviceSection finds it missing after a
        // failed load), so its presence marks a page ready for clicks.
        const auto state = m_app->scope().read(notificationSettingsProvider);
        return state.hasData() && screen() && findWidget(screen(), QStringLiteral("reset-recommended"));
    };
    if (!waitUntil(loaded))
        return false;
    if (!m_app->settle())
        return false;
    // Asked a second time because a reload during settle() can take the data away again; without
    // this a test could begin on a page in mid-load.
    return waitUntil(loaded);
}

void NotificationSettingsTest::controlsSendTheWholeRecord_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<Json>("expected");
    const NotificationSettingsDto base = dto(record());
    QTest::newRow("push of a type") << "Tauschanfrage erhalten: Push"
                                    << base.withTypePush(QStringLiteral("SWAP_REQUESTED"), false).toJson();
    // PLAN_RELEASED comes with an empty label, so the accessible name is built from the type's own
    // text. Its e-mail value starts as true, so the click must send false.
    QTest::newRow("e-mail of a type, label from the type")
        << "Dienstplan freigegeben: E-Mail" << base.withTypeEmail(QStringLiteral("PLAN_RELEASED"), false).toJson();
    QTest::newRow("e-mail switch") << "email-enabled" << base.copyWith(false, std::nullopt).toJson();
    // After a deviation, everything back to the defaults.
    QTest::newRow("reset") << "reset-recommended" << base.recommended().toJson();
}

// email-enabled and reset-recommended are object names; the other rows give an accessible name for
// byName(). The reset needs two saves and returns early, as the common part below expects exactly
// one PUT.
void NotificationSettingsTest::controlsSendTheWholeRecord()
{
    QFETCH(QString, control);
    QFETCH(Json, expected);
    QVERIFY(open());
    if (control == QLatin1String("reset-recommended")) {
        // Recommended at first: deviate, then reset.
        auto *reset = findWidget<QPushButton>(screen(), control);
        QVERIFY(!reset->isEnabled());
        QVERIFY(click(byName(screen(), QStringLiteral("Tauschanfrage erhalten: Push"))));
        QVERIFY(waitUntil([&] { return server().count("PUT", kSettings) == 1 && reset->isEnabled(); }));
        QVERIFY(click(reset));
        QVERIFY(waitUntil([&] { return server().count("PUT", kSettings) == 2; }));
        QVERIFY(waitUntil([&] { return !reset->isEnabled(); }));
        QCOMPARE(bodyOf(*server().last("PUT", kSettings)), expected);
        return;
    }
    if (control == QLatin1String("email-enabled")) {
        auto *row = findWidget<SwitchRow>(screen(), control);
        QVERIFY(row && row->isChecked());
        QVERIFY(click(row->toggle()));
    } else {
        QVERIFY(click(byName(screen(), control)));
    }
    QVERIFY(waitUntil([&] { return server().count("PUT", kSettings) == 1; }));
    const Json sent = bodyOf(*server().last("PUT", kSettings));
    // The three keys are emailEnabled, hasEmail and types; each type below has six. Counting
    // matters beside the full comparison: expected comes from the DTO's toJson() too, so a key
    // dropped there would be missing on both sides and go unnoticed. COVER_CLOSED arrived with
    // four keys and must leave with six.
    QCOMPARE(sent.size(), std::size_t(3));
    for (const Json &entry : sent.at("types"))
        QCOMPARE(entry.size(), std::size_t(6));
    QCOMPARE(sent, expected);
}

void NotificationSettingsTest::pageFollowsTheRecord_data()
{
    QTest::addColumn<Json>("settings");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("switchEnabled");
    QTest::addColumn<bool>("emailTogglesEnabled");
    QTest::addColumn<bool>("note");
    QTest::addColumn<bool>("resetEnabled");
    QTest::newRow("address, e-mail on") << record(true, true) << true << true << true << false << false;
    QTest::newRow("no address") << record(true, false) << true << false << false << true << false;
    // The switch itself can be turned on again. E-mail being off as a whole does not count as a
    // deviation: the reset stays disabled.
    QTest::newRow("address, e-mail off: values shown disabled")
        << record(false, true) << false << true << false << false << false;
    Json deviating = record();
    deviating["types"][0]["email"] = true;
    QTest::newRow("a deviation allows the reset") << deviating << true << true << true << false << true;
}

void NotificationSettingsTest::pageFollowsTheRecord()
{
    QFETCH(Json, settings);
    QFETCH(bool, switchOn);
    QFETCH(bool, switchEnabled);
    QFETCH(bool, emailTogglesEnabled);
    QFETCH(bool, note);
    QFETCH(bool, resetEnabled);
    QVERIFY(open(settings));
    auto *row = findWidget<SwitchRow>(screen(), QStringLiteral("email-enabled"));
    QCOMPARE(row->isChecked(), switchOn);
    QCOMPARE(row->toggle()->isEnabled(), switchEnabled);
    QCOMPARE(findWidget(screen(), QStringLiteral("no-email-note")) != nullptr, note);
    QCOMPARE(findWidget<QPushButton>(screen(), QStringLiteral("reset-recommended"))->isEnabled(), resetEnabled);
    const NotificationSettingsDto shown = dto(settings);
    for (const NotificationTypeSettingDto &setting : shown.types) {
        // The page has to make the same fallback: PLAN_RELEASED with its empty label gives
        // "Dienstplan freigegeben", the unknown NEW_THING gives "Benachrichtigung".
        const QString label = setting.label.isEmpty() ? enumLabel(setting.type()) : setting.label;
        QAbstractButton *email = byName(screen(), label + QStringLiteral(": E-Mail"));
        QAbstractButton *push = byName(screen(), label + QStringLiteral(": Push"));
        QVERIFY2(email && push, qPrintable(label));
        QCOMPARE(email->isEnabled(), emailTogglesEnabled);
        // Locked toggles keep showing the stored value: with e-mail off, PLAN_RELEASED still reads
        // checked.
        QCOMPARE(email->isChecked(), setting.email);
        QVERIFY(push->isEnabled());
        QCOMPARE(push->isChecked(), setting.push);
    }
    // Push still works without e-mail.
    QVERIFY(click(byName(screen(), QStringLiteral("Tauschanfrage erhalten: Push"))));
    QVERIFY(waitUntil([&] { return server().count("PUT", kSettings) == 1; }));
}

void NotificationSettingsTest::groupsAndLabels()
{
    QVERIFY(open());
    QStringList titles;
    // findChildren walks the object tree in order, so the list checks the order of the sections as
    // well as their titles.
    for (auto *section : screen()->findChildren<SettingsSection *>())
        titles << section->title();
    QCOMPARE(titles, (QStringList{QStringLiteral("Dieses Gerät"), QStringLiteral("E-Mail"), QStringLiteral("Tausch"),
                                  QStringLiteral("Dienstplan"), QStringLiteral("Krankmeldung und Einspringen"),
                                  QStringLiteral("Verwaltung und Konto")}));
    // Empty label: the type's own; unknown type: "Benachrichtigung" in the last group.
    QVERIFY(byName(screen(), QStringLiteral("Dienstplan freigegeben: Push")));
    auto *last = screen()->findChildren<SettingsSection *>().constLast();
    // Searched in the last section alone: a match anywhere on the screen would not show that the
    // unknown type has landed in this group.
    QVERIFY(byName(last, QStringLiteral("Benachrichtigung: Push")));
    QVERIFY(!byName(screen(), QStringLiteral("Einspringen erledigt: Push"))->isChecked());
    QVERIFY(byName(screen(), QStringLiteral("Tauschanfrage erhalten: Push"))->isChecked());
    QVERIFY(findByText(screen(), QStringLiteral("Einstellungen · Benachrichtigungen")));
}

// Two quick changes: the second request waits for the first answer and carries both.
void NotificationSettingsTest::quickTogglesGoOneAfterTheOther()
{
    server().on("PUT", kSettings, [](const HttpTestServer::Request &request) {
        return Reply::json(Json::parse(request.body.toStdString())).delayed(250);
    });
    QVERIFY(open());
    // Both pointers are used until the end of the test, so it also relies on the page updating its
    // toggles in place during a save.
    QAbstractButton *swap = byName(screen(), QStringLiteral("Tauschanfrage erhalten: Push"));
    QAbstractButton *plan = byName(screen(), QStringLiteral("Dienstplan freigegeben: Push"));
    QVERIFY(click(swap));
    QVERIFY(click(plan));
    QVERIFY(!swap->isChecked());
    QVERIFY(!plan->isChecked());
    QVERIFY(waitUntil([&] { return server().count("PUT", kSettings) == 1; }));
    QVERIFY(settle());  // the first answer is still due
    QCOMPARE(server().count("PUT", kSettings), 1);
    QVERIFY(waitUntil([&] { return server().count("PUT", kSettings) == 2; }));
    const NotificationSettingsDto second = dto(bodyOf(*server().last("PUT", kSettings)));
    // A PUT carries the whole record, so a second body with the plan change alone would turn the
    // push of SWAP_REQUESTED back on.
    QCOMPARE(second, dto(record())
                         .withTypePush(QStringLiteral("SWAP_REQUESTED"), false)
                         .withTypePush(QStringLiteral("PLAN_RELEASED"), false));
    QVERIFY(!swap->isChecked());
    QVERIFY(!plan->isChecked());
}

void NotificationSettingsTest::firstAnswerKeepsTheWaitingChange_data()
{
    QTest::addColumn<int>("firstStatus");
    QTest::newRow("first succeeds") << 200;
    QTest::newRow("first fails") << 500;
}

// The waiting change stays shown through the first answer and is sent next;
// a failure undoes only the first change and says so.
void NotificationSettingsTest::firstAnswerKeepsTheWaitingChange()
{
    QFETCH(int, firstStatus);
    // Owned by the handler too, which stays registered on the server until cleanup() and so
    // outlives the locals of this function.
    auto puts = std::make_shared<int>(0);
    server().on("PUT", kSettings, [puts, firstStatus](const HttpTestServer::Request &request) {
        const bool first = (*puts)++ == 0;
        if (first && firstStatus != 200)
            return Reply::json(firstStatus, {{"code", "INTERNAL"}, {"message", "Speichern fehlgeschlagen."}}).delayed(200);
        // The later answer takes 400 ms so that the checks after the second request run while that
        // save is still open.
        return Reply::json(Json::parse(request.body.toStdString())).delayed(first ? 200 : 400);
    });
    QVERIFY(open());
    QAbstractButton *swap = byName(screen(), QStringLiteral("Tauschanfrage erhalten: Push"));
    QAbstractButton *plan = byName(screen(), QStringLiteral("Dienstplan freigegeben: Push"));
    QVERIFY(click(swap));
    QVERIFY(click(plan));
    // The second request leaves once the first answer is in; the plan change is still shown.
    QVERIFY(waitUntil([&] { return server().count("PUT", kSettings) == 2; }));
    // The first request left before the plan click, so its echo still has the push of
    // PLAN_RELEASED on; taking over that answer as it stands would flip this toggle back.
    QVERIFY(!plan->isChecked());
    // After 500 the swap change is undone and the toggle reads on again; after 200 it stays off.
    QCOMPARE(swap->isChecked(), firstStatus != 200);
    NotificationSettingsDto expected = dto(record()).withTypePush(QStringLiteral("PLAN_RELEASED"), false);
    // A failed change must not ride along with the next save: after 500 the body carries the plan
    // change alone, after 200 it carries both.
    if (firstStatus == 200)
        expected = expected.withTypePush(QStringLiteral("SWAP_REQUESTED"), false);
    QCOMPARE(dto(bodyOf(*server().last("PUT", kSettings))), expected);
    QVERIFY(m_app->settle());
    QVERIFY(!plan->isChecked());
    QCOMPARE(swap->isChecked(), firstStatus != 200);
    auto *snack = findWidget<QLabel>(m_app->window(), QStringLiteral("snack-bar-text"));
    QCOMPARE(snack != nullptr, firstStatus != 200);
    if (snack)
        QCOMPARE(snack->text(), QStringLiteral("Speichern fehlgeschlagen."));
}

void NotificationSettingsTest::failedLoadKeepsTheDeviceSection()
{
    auto failing = std::make_shared<bool>(true);
    server().on("GET", kSettings, [failing](const HttpTestServer::Request &) {
        return *failing ? Reply::json(500, {{"code", "INTERNAL"}, {"message", "Serverfehler."}}) : Reply::json(record());
    });
    // Not through open(), which waits for loaded data and would give up here.
    QVERIFY(m_app->start(QStringLiteral("/settings/notifications")));
    QVERIFY(screen());
    // Null while no visible button carries the text, which lets waitUntil poll it. The return type
    // is spelled out because the pointer and nullptr would otherwise be deduced as two different
    // types.
    const auto retry = [this]() -> QWidget * {
        for (QWidget *button : findAllByText(screen(), QStringLiteral("Erneut versuchen"))) {
            if (button->isVisible())
                return button;
        }
        return nullptr;
    };
    QVERIFY(waitUntil([&] { return retry() != nullptr; }));
    QVERIFY(findWidget(screen(), QStringLiteral("system-notifications-enabled"))->isVisible());
    QVERIFY(!findWidget(screen(), QStringLiteral("reset-recommended")));
    *failing = false;
    QVERIFY(click(retry()));
    QVERIFY(waitUntil([this] { return findWidget(screen(), QStringLiteral("reset-recommended")); }));
}

void NotificationSettingsTest::deviceSwitchStoresTheSetting()
{
    QVERIFY(open());
    auto *row = findWidget<SwitchRow>(screen(), QStringLiteral("system-notifications-enabled"));
    QVERIFY(row->isChecked());
    QVERIFY(click(row->toggle()));
    const auto preferences = m_app->scope().read(sharedPreferencesProvider);
    QVERIFY(waitUntil([&] { return preferences->getBool(PreferenceKeys::notificationsSystemEnabled()) == false; }));
    QVERIFY(!m_app->scope().read(systemNotificationsEnabledProvider));
    QVERIFY(!row->isChecked());
    // The hint stays empty on this platform.
    QVERIFY(!findWidget(screen(), QStringLiteral("permission-hint-action")));
}

void NotificationSettingsTest::deviceSwitchFollowsTheService_data()
{
    QTest::addColumn<FakeNotificationService::Start>("start");
    QTest::addColumn<bool>("available");
    QTest::newRow("service answers") << FakeNotificationService::Start::Ready << true;
    // Written for a bug: the switch read "on" while the program had logged the service as missing.
    QTest::newRow("service missing") << FakeNotificationService::Start::Fail << false;
    QTest::newRow("service silent") << FakeNotificationService::Start::Never << false;
}

void NotificationSettingsTest::deviceSwitchFollowsTheService()
{
    QFETCH(FakeNotificationService::Start, start);
    QFETCH(bool, available);
    // The order matters: the app that uses this service is started by open().
    m_service->start = start;
    QVERIFY(open());
    auto *row = findWidget<SwitchRow>(screen(), QStringLiteral("system-notifications-enabled"));
    QVERIFY(row);
    // Waits for a verdict, not for a yes. A silent service gives no answer by itself, so the
    // result has to come from the notifier, which got 500 ms in init(); 3000 ms leave ample room
    // for that.
    QVERIFY(waitUntil([this] { return m_app->scope().read(systemNotificationsAvailableProvider).hasValue(); }, 3000));
    QTRY_COMPARE(row->isEnabled(), available);
    // With the service missing the switch reads off, although the stored choice, checked below, is
    // still on.
    QCOMPARE(row->isChecked(), available);
    auto *missing = findWidget<QLabel>(screen(), QStringLiteral("system-notifications-unavailable"));
    QVERIFY(missing);
    QCOMPARE(missing->isVisible(), !available);
    // The stored choice stays for a desktop that has the service again.
    QVERIFY(m_app->scope().read(systemNotificationsEnabledProvider));
    // Written for a bug: the text named the iPhone on a desktop.
    QStringList texts;
    for (auto *label : row->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY2(texts.join(u' ').contains(QStringLiteral("auf diesem Computer")), qPrintable(texts.join(u'|')));
    QVERIFY(!texts.join(u' ').contains(QStringLiteral("iPhone")));
}

void NotificationSettingsTest::badgeFollowsPolls()
{
    server().on("GET", QStringLiteral("/api/me/notifications/unread-count"),
                Reply::json({{"unreadCount", 5}, {"latestId", 30}}));
    QVERIFY(open());
    QVERIFY(waitUntil([this] { return m_app->scope().read(shellUnreadCountProvider) == 5; }));
    // latestId stays 30 while the count falls from 5 to 2, so the badge must follow the count
    // without anything new arriving.
    server().on("GET", QStringLiteral("/api/me/notifications/unread-count"),
                Reply::json({{"unreadCount", 2}, {"latestId", 30}}));
    // Polls now instead of waiting for the next turn. waitFor runs the event loop until the
    // coroutine is done, so the next line can compare at once.
    QCoro::waitFor(m_app->scope().read(notificationPollerProvider)->refresh());
    QCOMPARE(m_app->scope().read(shellUnreadCountProvider), 2);
}

VELMORANTHIX_TEST_MAIN(NotificationSettingsTest)

} // namespace notification_settings_test
#include "notification_settings_test.moc"
