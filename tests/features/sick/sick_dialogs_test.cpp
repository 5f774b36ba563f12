// The change flows of a report: the extend dialog's reference day and rows,
// the end dialog's disabled rows, the withdrawal question before the first
// day, the outcome text, a cancelled picker, and a screen closed meanwhile.

#include "features/sick/sick_dialogs.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/sick_models.h"
#include "core/platform/platform_registry.h"
#include "core/settings/program_clock.h"
#include "core/widgets/snack_bar.h"

#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "sick_samples.h"

#include <QDialog>
#include <QFloat16>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace sick_dialogs_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// Drives the sick report dialogs in a shown window against an HTTP test server, with the day fixed
// so that expected dates can be written out. init builds server, scope, registry and window anew
// before each test, and cleanup takes them down in a set order. A test starts a coroutine without
// awaiting it, finds the widgets it opens by object name, clicks them and waits for a flag set at
// the coroutine's end. Tests of a dialog alone check the chosen value; tests of a whole flow stub
// the reply and check the request and the notice.
const QDate kToday(2025, 3, 10); // a Monday

// Only the list lengths matter to the outcome text, so the entries are default days: answer(3, 2,
// 0) has three affected, two restored and no kept ones.
SickReportResultDto answer(int affected, int restored, int kept)
{
    SickReportResultDto result;
    result.report = report();
    for (int i = 0; i < affected; ++i)
        result.affected.append(SickDayDto{});
    for (int i = 0; i < restored; ++i)
        result.restored.append(SickDayDto{});
    for (int i = 0; i < kept; ++i)
        result.kept.append(SickDayDto{});
    return result;
}

// The texts a choice row shows, in order.
QStringList rowTexts(QWidget *row)
{
    // findChildren also reaches nested labels and follows child order, so callers compare by
    // position. Labels without text are skipped, or they would shift the indexes.
    QStringList texts;
    for (const QLabel *label : row->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

// The flag is separate from the value because T is itself an optional here: an empty value alone
// could not tell "finished without a choice" from "still waiting".
template<typename T>
struct Pending {
    bool done = false;
    T value{};
};

// Runs the task in the background while the test goes on clicking. The lambda takes its inputs as
// parameters, not captures: parameters are kept in the coroutine frame, while captures would die
// with the temporary lambda at the first suspension. The Pending has to live until done is set.
template<typename T>
void start(QCoro::Task<T> task, Pending<T> *pending)
{
    [](QCoro::Task<T> task, Pending<T> *pending) -> QCoro::Task<void> {
        // The value is stored before the flag, so whoever sees done may read the value.
        pending->value = co_await std::move(task);
        pending->done = true;
    }(std::move(task), pending);
}

// Tasks without a result need their own overload, since Pending<void> would have a member of type
// void.
void start(QCoro::Task<void> task, bool *done)
{
    [](QCoro::Task<void> task, bool *done) -> QCoro::Task<void> {
        co_await std::move(task);
        *done = true;
    }(std::move(task), done);
}

} // namespace

class SickDialogsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void extendCountsFromTheReferenceDay_data();
    void extendCountsFromTheReferenceDay();
    void endDialogDisablesDaysBeforeTheReport();
    void endBeforeTheFirstDayAsksToWithdraw();
    void openEndSendsNoDay();
    void resultTexts_data();
    void resultTexts();
    void cancelledPickerKeepsTheDialog_data();
    void cancelledPickerKeepsTheDialog();
    void closedScreenShowsNothing();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    // The scope gets only a raw pointer to this registry, so it has to outlive m_env.
    std::unique_ptr<PlatformRegistry> m_registry;
    std::shared_ptr<FakeHomeWidgetAdapter> m_adapter;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through the widget tree. The QPointer turns null by itself when
    // closedScreenShowsNothing deletes the screen early.
    QPointer<QWidget> m_screen;
};

void SickDialogsTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    m_adapter = std::make_shared<FakeHomeWidgetAdapter>();
    m_registry = std::make_unique<PlatformRegistry>();
    m_registry->add<HomeWidgetAdapter>(m_adapter);
    scope().overrideWithValue(platformRegistryProvider, m_registry.get());
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // The session follows testSessionProvider, so setting that controller is enough to sign a user
    // in.
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    scope().controller(testSessionProvider).set(session());
    // The dialog functions are handed kToday, the flow functions only the scope. This clock gives
    // the same day on every call, so both kinds of test can expect the same dates.
    scope().overrideWithValue(clockProvider, ProgramClock([] { return QDateTime(kToday, QTime(22, 0)); }));
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 700);
    auto *layout = new QVBoxLayout(m_window.get());
    m_screen = new QWidget(m_window.get());
    layout->addWidget(m_screen);
    m_window->show();
}

void SickDialogsTest::cleanup()
{
    // The order matters: the widgets go before the scope they were opened with, the scope before
    // the server its client talks to, and the registry last because the scope points to it.
    m_window.reset();
    m_env.reset();
    m_server.reset();
    m_registry.reset();
}

// Each row gives the report, the day and texts expected for one and three more days, and whether
// the open end row is there.
void SickDialogsTest::extendCountsFromTheReferenceDay_data()
{
    QTest::addColumn<SickReportDto>("report");
    QTest::addColumn<QDate>("oneMore");
    QTest::addColumn<QString>("oneText");
    QTest::addColumn<QString>("threeText");
    QTest::addColumn<bool>("offersOpenEnd");
    const QDate from = kToday.addDays(-3);
    // The reference is the report's own end, 12.03., so one more day is Thursday 13.03. and three
    // more are Saturday 15.03.
    QTest::newRow("until") << report({.from = from, .until = kToday.addDays(2)}) << kToday.addDays(3)
                           << u"Do 13.03."_s << u"Sa 15.03."_s << true;
    // Without an until day the last marked day counts, here 11.03., giving 12.03. and 14.03. The
    // open end row is missing, as there is no end to lift.
    QTest::newRow("markedUntil") << report({.from = from, .markedUntil = kToday.addDays(1)}) << kToday.addDays(2)
                                 << u"Mi 12.03."_s << u"Fr 14.03."_s << false;
    QTest::newRow("none") << report({.from = from}) << kToday.addDays(1) << u"Di 11.03."_s << u"Do 13.03."_s << false;
    // An end on 06.03. lies before today, so counting starts from today, 10.03., as in the row
    // above. The open end is still offered because until is set.
    QTest::newRow("past until") << report({.from = from.addDays(-10), .until = kToday.addDays(-4)})
                                << kToday.addDays(1) << u"Di 11.03."_s << u"Do 13.03."_s << true;
}

void SickDialogsTest::extendCountsFromTheReferenceDay()
{
    QFETCH(SickReportDto, report);
    QFETCH(QDate, oneMore);
    QFETCH(QString, oneText);
    QFETCH(QString, threeText);
    QFETCH(bool, offersOpenEnd);
    Pending<std::optional<SickExtendChoice>> pending;
    start(showSickExtendDialog(m_screen, report, kToday), &pending);
    QWidget *dialog = waitForWidget(m_window.get(), u"sick-extend-dialog"_s);
    QVERIFY(dialog);
    QCOMPARE(rowTexts(findWidget(dialog, u"sick-extend-1"_s)),
             (QStringList{u"1 Tag mehr"_s, u"voraussichtlich bis "_s + oneText}));
    QCOMPARE(rowTexts(findWidget(dialog, u"sick-extend-3"_s)),
             (QStringList{u"3 Tage mehr"_s, u"voraussichtlich bis "_s + threeText}));
    // The row must be absent altogether, not just disabled, when no open end is offered.
    QCOMPARE(findWidget(dialog, u"sick-extend-open"_s) != nullptr, offersOpenEnd);
    QVERIFY(findWidget(dialog, u"sick-extend-date"_s));
    QVERIFY(clickNamed(dialog, u"sick-extend-1"_s));
    QVERIFY(waitUntil([&] { return pending.done; }));
    // Checks the outer optional before the next line dereferences it; the until day inside is an
    // optional of its own.
    QVERIFY(pending.value);
    QCOMPARE(pending.value->until, std::optional<QDate>(oneMore));
}

void SickDialogsTest::endDialogDisablesDaysBeforeTheReport()
{
    Pending<std::optional<QDate>> pending;
    // The report begins today, so yesterday would be a last sick day before its first day, while
    // today is the earliest valid one.
    start(showSickEndDialog(m_screen, report({.from = kToday}), kToday), &pending);
    QWidget *dialog = waitForWidget(m_window.get(), u"sick-end-dialog"_s);
    QVERIFY(dialog);
    QWidget *yesterday = findWidget(dialog, u"sick-end-yesterday"_s);
    QWidget *today = findWidget(dialog, u"sick-end-today"_s);
    QVERIFY(yesterday && today);
    QVERIFY(!yesterday->isEnabled());
    QVERIFY(today->isEnabled());
    // The second text of the row. value(1) gives an empty string if the row has fewer texts, so
    // the comparison fails instead of the list access asserting.
    QCOMPARE(rowTexts(today).value(1), u"letzter Krankheitstag Mo 10.03."_s);
    // A tap on the disabled row does nothing.
    QTest::mouseClick(yesterday, Qt::LeftButton);
    // Lets outstanding work run first; checking done directly after the click could pass merely
    // because the coroutine had not had its turn.
    QVERIFY(settle(scope()));
    QVERIFY(!pending.done);
    QVERIFY(clickNamed(dialog, u"sick-end-today"_s));
    QVERIFY(waitUntil([&] { return pending.done; }));
    QCOMPARE(pending.value, std::optional<QDate>(kToday));
}

void SickDialogsTest::endBeforeTheFirstDayAsksToWithdraw()
{
    // The answer still lists the days the report had marked; the notice says only what came back.
    m_server->on("POST", u"/api/sick-reports/5/withdraw"_s, Reply::json(answer(3, 2, 0).toJson()));
    bool done = false;
    // The first day is 12.03., two days ahead, so there is no last sick day to choose and the flow
    // asks about withdrawing instead.
    start(endSickReport(m_screen, scope(), report({.from = kToday.addDays(2)})), &done);
    QWidget *confirm = waitForWidget(m_window.get(), u"confirm-dialog"_s);
    QVERIFY(confirm);
    QVERIFY(!findWidget(m_window.get(), u"sick-end-dialog"_s));
    QCOMPARE(findWidget<QLabel>(confirm, u"confirm-dialog-title"_s)->text(), u"Krankmeldung zurückziehen?"_s);
    QVERIFY(clickNamed(confirm, u"confirm-dialog-confirm"_s));
    QVERIFY(waitUntil([&] { return done; }));
    QCOMPARE(m_server->count("POST", u"/api/sick-reports/5/withdraw"_s), 1);
    QVERIFY(SnackBar::current(m_screen));
    // The reply has three affected and two restored days; only the two restored ones may appear.
    QCOMPARE(SnackBar::current(m_screen)->text(), u"Zurückgezogen · 2 Tage nicht mehr krank"_s);
}

void SickDialogsTest::openEndSendsNoDay()
{
    m_server->on("POST", u"/api/sick-reports/5/extend"_s, Reply::json(answer(1, 0, 0).toJson()));
    bool done = false;
    // An until day is needed here, since the open end row is offered only for a report that has
    // one.
    start(extendSickReport(m_screen, scope(), report({.from = kToday.addDays(-1), .until = kToday})), &done);
    QWidget *dialog = waitForWidget(m_window.get(), u"sick-extend-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"sick-extend-open"_s));
    QVERIFY(waitUntil([&] { return done; }));
    const std::optional<HttpTestServer::Request> sent = m_server->last("POST", u"/api/sick-reports/5/extend"_s);
    QVERIFY(sent);
    // The key must be present with an explicit null. An empty object would not compare equal.
    QCOMPARE(sent->json(), Json({{"until", nullptr}}));
    QVERIFY(SnackBar::current(m_screen));
    QCOMPARE(SnackBar::current(m_screen)->text(), u"Ende offen · 1 Dienst krank markiert"_s);
}

void SickDialogsTest::resultTexts_data()
{
    QTest::addColumn<SickReportResultDto>("answer");
    QTest::addColumn<QString>("expected");
    // With all counts at zero the head stands alone, without a trailing separator.
    QTest::newRow("head alone") << answer(0, 0, 0) << u"Gesund gemeldet"_s;
    // Fixes the order affected, restored, kept, and the number forms: 2 gives "Dienste", 1 gives
    // "Tag" and "Dienst".
    QTest::newRow("all three") << answer(2, 1, 1)
                               << u"Gesund gemeldet · 2 Dienste krank markiert · 1 Tag nicht mehr krank · "
                                  u"für 1 Dienst ist schon jemand eingesprungen – bitte prüfen"_s;
    QTest::newRow("restored only") << answer(0, 3, 0) << u"Gesund gemeldet · 3 Tage nicht mehr krank"_s;
}

void SickDialogsTest::resultTexts()
{
    QFETCH(SickReportResultDto, answer);
    QFETCH(QString, expected);
    // Called directly with a fixed head, so neither a dialog nor a request is involved.
    QCOMPARE(sickResultText(answer, u"Gesund gemeldet"_s), expected);
}

void SickDialogsTest::cancelledPickerKeepsTheDialog_data()
{
    QTest::addColumn<QDate>("from");
    QTest::newRow("recent report") << kToday.addDays(-2);
    // The day after the reference lies past the picker's last day.
    QTest::newRow("begun 400 days ago") << kToday.addDays(-400);
}

void SickDialogsTest::cancelledPickerKeepsTheDialog()
{
    QFETCH(QDate, from);
    Pending<std::optional<SickExtendChoice>> pending;
    start(showSickExtendDialog(m_screen, report({.from = from}), kToday), &pending);
    QWidget *dialog = waitForWidget(m_window.get(), u"sick-extend-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"sick-extend-date"_s));
    // Searched without a root window, unlike the dialog itself, which is found below m_window.
    auto *picker = waitForWidget<QDialog>(nullptr, u"sick-extend-picker"_s);
    QVERIFY(picker);
    picker->reject();
    QVERIFY(settle(scope()));
    // Cancelling the picker must not finish the extend dialog's task; only a choice in the dialog
    // does so below.
    QVERIFY(!pending.done);
    QVERIFY(findWidget(m_window.get(), u"sick-extend-dialog"_s));
    QVERIFY(clickNamed(dialog, u"sick-extend-3"_s));
    QVERIFY(waitUntil([&] { return pending.done; }));
    // The dialog still works after the cancelled picker. Neither report has an end or a marked
    // day, so both rows count from today: 10.03. plus three is 13.03.
    QCOMPARE(pending.value->until, std::optional<QDate>(kToday.addDays(3)));
}

void SickDialogsTest::closedScreenShowsNothing()
{
    // The delay leaves a gap between the request's arrival and its reply, in which the screen can
    // be deleted.
    m_server->on("POST", u"/api/sick-reports/5/end"_s, Reply::json(answer(0, 1, 0).toJson()).delayed(200));
    bool done = false;
    start(endSickReport(m_screen, scope(), report({.from = kToday.addDays(-2)})), &done);
    QWidget *dialog = waitForWidget(m_window.get(), u"sick-end-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"sick-end-yesterday"_s));
    // Waiting for the server to have the request makes sure the screen goes while the reply is
    // outstanding, not before anything was sent.
    QVERIFY(waitUntil([&] { return m_server->count("POST", u"/api/sick-reports/5/end"_s) == 1; }));
    delete m_screen.data();
    // The flow must still run to its end with its screen gone.
    QVERIFY(waitUntil([&] { return done; }));
    // Looks in the window because m_screen is null by now.
    QVERIFY(!SnackBar::current(m_window.get()));
    QCOMPARE(m_server->last("POST", u"/api/sick-reports/5/end"_s)->json(), Json({{"lastSickDay", "2025-03-09"}}));
}

VELMORANTHIX_TEST_MAIN(SickDialogsTest)

} // namespace sick_dialogs_test
#include "sick_dialogs_test.moc"
