// The range sheet against the loopback server: the 62-day limit, the body,
// the picker's bounds on a fixed clock, caption and balance line, the
// result, failures, and no sheet without a station.

#include "features/time_off/time_off_range_form.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/platform/platform_registry.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/skeletons.h"
#include "features/time_off/time_off_result_view.h"

#include "support/discard_question.h"
#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "time_off_samples.h"

#include <QCalendarWidget>
#include <QFloat16>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <memory>

namespace time_off_range_form_test {

using namespace Qt::StringLiterals;
using namespace time_off_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The date of the fixed clock that init() installs; the bounds of the picker are worked out from
// it.
const QDate kToday(2025, 3, 10);
const QString kCreatePath = u"/api/stations/7/time-off-requests"_s;
const QString kAccountsPath = u"/api/organizations/3/users/100/accounts"_s;

Json accountsJson(const QList<AccountBalanceDto> &balances)
{
    Json list = Json::array();
    for (const AccountBalanceDto &b : balances)
        list.push_back(b.toJson());
    return list;
}

// A widget that doesn't exist counts as not shown, so a negated check passes both for a hidden and
// for a missing one.
bool shown(QWidget *root, const QString &name)
{
    QWidget *widget = findWidget(root, name);
    return widget && widget->isVisible();
}

// Gives an empty text when there is no such label, so a comparison fails with a readable message
// instead of dereferencing null.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = findWidget<QLabel>(root, name);
    return label ? label->text() : QString();
}

} // namespace

// Drives the real form inside a window and checks both what it shows and what it posts. Most tests
// build the form through open() and count calls of its close callback; the closing and no-station
// tests go through openTimeOffRange(), since they are about the sheet around it.
class TimeOffRangeFormTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void atMostSixtyTwoDaysAreSent_data();
    void atMostSixtyTwoDaysAreSent();
    void pickerOffersTheBoundsOfTheClock();
    void captionAndBalanceLine_data();
    void captionAndBalanceLine();
    void aResultWithEveryDaySkipped();
    void aFailureKeepsTheRangeAndSendsAgain();
    void withoutStationNoSheetOpens();
    void closingWithATypedCommentAsksFirst_data();
    void closingWithATypedCommentAsksFirst();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    TimeOffRangeForm *open();
    [[nodiscard]] int posts() const;
    [[nodiscard]] Json lastPost() const;
    [[nodiscard]] int accountLoads() const;

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<PlatformRegistry> m_registry;
    std::unique_ptr<QWidget> m_window;
    // How often the form built by open() has asked to be closed.
    int m_closed = 0;
};

// Runs once, before the first test: fonts, theme and reduced motion hold for the whole process and
// must be in place before a widget is made.
void TimeOffRangeFormTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // Static, so the theme lives on after this function returns.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
    ReducedMotion::setRequested(true);
}

void TimeOffRangeFormTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    // Late in the evening of kToday, so the sheet's dates do not depend on the day the test is
    // run.
    m_env = std::make_unique<TestScope>(TestScopeOptions{.clock = [] { return QDateTime(kToday, QTime(22, 30)); }});
    m_registry = std::make_unique<PlatformRegistry>();
    m_registry->add<HomeWidgetAdapter>(std::make_shared<FakeHomeWidgetAdapter>());
    scope().overrideWithValue(platformRegistryProvider, m_registry.get());
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    scope().controller(testSessionProvider).set(session(Role::Member));
    // The 600 is what the balance line shows as "Prognose 10:00 h": 600 minutes are 10 hours.
    m_server->on("GET", kAccountsPath, Reply::json(accountsJson({balance(u"NACHT_GUT"_s, true, true, 600)})));
    m_window = std::make_unique<QWidget>();
    m_window->resize(560, 900);
    m_window->show();
    // A widget is visible in Qt only if its window is shown too, and shown() relies on that.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_closed = 0;
}

// The window goes first because it owns the forms, which work on the scope. The scope follows
// before the server, and the registry comes last because the scope has only a pointer to it.
void TimeOffRangeFormTest::cleanup()
{
    m_window.reset();
    m_env.reset();
    m_server.reset();
    m_registry.reset();
}

// The window is the parent and deletes the form, so the pointer returned is valid until cleanup()
// and must not be deleted by the test.
TimeOffRangeForm *TimeOffRangeFormTest::open()
{
    auto *form = new TimeOffRangeForm(scope(), [this] { ++m_closed; }, std::nullopt, m_window.get());
    form->resize(520, 860);
    form->show();
    return form;
}

int TimeOffRangeFormTest::posts() const
{
    int n = 0;
    for (const auto &request : m_server->requests())
        n += request.method == "POST" && request.path == kCreatePath;
    return n;
}

// Searches the log from its end and returns the body of the newest POST to any path, or a null
// value when there was none.
Json TimeOffRangeFormTest::lastPost() const
{
    // Kept in a local, so that both ends of the loop belong to the same list.
    const auto log = m_server->requests();
    for (auto it = log.crbegin(); it != log.crend(); ++it) {
        if (it->method == "POST")
            return it->json();
    }
    return Json();
}

int TimeOffRangeFormTest::accountLoads() const
{
    int n = 0;
    for (const auto &request : m_server->requests())
        n += request.method == "GET" && request.path == kAccountsPath;
    return n;
}

// ---------------------------------------------------------------------------

void TimeOffRangeFormTest::atMostSixtyTwoDaysAreSent_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("sent");

    // Both ends count: 31 days of March, 30 of April and 1 May make 62, the longest range allowed.
    // The next row ends one day later and is refused.
    QTest::newRow("62 days") << QDate(2025, 3, 1) << QDate(2025, 5, 1) << u"Sa, 01.03.2025 – Do, 01.05.2025"_s
                             << u"62 Kalendertage"_s << true;
    QTest::newRow("63 days") << QDate(2025, 3, 1) << QDate(2025, 5, 2) << u"Sa, 01.03.2025 – Fr, 02.05.2025"_s
                             << u"63 Kalendertage"_s << false;
    // First and last day may be the same; the count is then in the singular.
    QTest::newRow("one day") << QDate(2025, 3, 12) << QDate(2025, 3, 12) << u"Mi, 12.03.2025 – Mi, 12.03.2025"_s
                             << u"1 Kalendertag"_s << true;
    // Chosen from 14 back to 12 March. Text and request must both run forwards, three days from 12
    // to 14.
    QTest::newRow("picked backwards") << QDate(2025, 3, 14) << QDate(2025, 3, 12)
                                      << u"Mi, 12.03.2025 – Fr, 14.03.2025"_s << u"3 Kalendertage"_s << true;
}

// A range within the limit is posted once and leads to the result; a longer one is stopped in the
// form with a message and never reaches the server.
void TimeOffRangeFormTest::atMostSixtyTwoDaysAreSent()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, text);
    QFETCH(QString, count);
    QFETCH(bool, sent);

    TimeOffResultDto result;
    result.requests = {day({.id = 80, .date = std::min(first, last), .groupId = u"g-1"_s})};
    m_server->on("POST", kCreatePath, Reply::json(result.toJson()));
    auto *form = open();
    // Waits for the account to load, because its code goes into the request;
    // captionAndBalanceLine() shows that null is sent without one.
    QTRY_VERIFY(findByText(form, u"NG-Guthaben: 0:00 h · Prognose 10:00 h"_s));
    QCOMPARE(labelText(form, u"time-off-range-text"_s), u"Von – bis wählen"_s);
    QVERIFY(!findWidget<BusyButton>(form, u"time-off-submit"_s)->isEnabled());

    form->setRange({first, last});
    QCOMPARE(labelText(form, u"time-off-range-text"_s), text);
    QCOMPARE(labelText(form, u"time-off-range-count"_s), count);
    // The button can be pressed for 63 days as well: the limit is reported after the press, not by
    // disabling it.
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    if (!sent) {
        auto *error = findWidget<ErrorLine>(form, u"time-off-error"_s);
        QVERIFY(error && error->isVisible());
        QCOMPARE(error->text(), u"Höchstens 62 Tage auf einmal – bitte den Zeitraum teilen."_s);
        // Lets any work that was started finish first, so that zero posts means none is still to
        // come.
        QVERIFY(settle(scope()));
        QCOMPARE(posts(), 0);
        // Another span clears the message.
        form->setRange({first, first.addDays(3)});
        QVERIFY(!shown(form, u"time-off-error"_s));
        return;
    }
    QTRY_VERIFY(shown(form, u"time-off-result"_s));
    QCOMPARE(posts(), 1);
    // The expected body is ordered with min and max, so for the row picked backwards it has from
    // 2025-03-12 and to 2025-03-14.
    const QString from = std::min(first, last).toString(Qt::ISODate);
    const QString to = std::max(first, last).toString(Qt::ISODate);
    QCOMPARE(lastPost(), (Json{{"kind", "RANGE"}, {"date", nullptr}, {"from", from.toStdString()},
                              {"to", to.toStdString()}, {"newEnd", nullptr}, {"accountTypeCode", "NACHT_GUT"},
                              {"comment", nullptr}, {"userId", nullptr}}));
}

void TimeOffRangeFormTest::pickerOffersTheBoundsOfTheClock()
{
    auto *form = open();
    QTRY_VERIFY(shown(form, u"time-off-range-pick"_s));
    QVERIFY(clickNamed(form, u"time-off-range-pick"_s));
    auto *picker = waitForWidget<DateRangePickerDialog>(m_window.get(), u"time-off-range-picker"_s);
    QVERIFY(picker);
    auto *calendar = findWidget<QCalendarWidget>(picker, u"time-off-range-calendar"_s);
    // 31 days before the fixed 10 March: 10 days back is 28 February, another 21 is 7 February.
    // The upper bound is the last day of the second year after the current one.
    QCOMPARE(calendar->minimumDate(), QDate(2025, 2, 7));
    QCOMPARE(calendar->maximumDate(), QDate(2027, 12, 31));
    QVERIFY(findByText(picker, u"Zeitraum für NG wählen"_s));
    // A day before the first selectable one cannot be chosen.
    picker->tapDay(QDate(2025, 2, 6));
    // The tap on 6 February, one day too early, must not have begun a range.
    QVERIFY(!picker->range());
    // The first tap sets one end and the second the other; nothing reaches the form until the
    // confirm button is pressed.
    picker->tapDay(QDate(2025, 3, 12));
    picker->tapDay(QDate(2025, 3, 20));
    auto *confirm = findWidget<QPushButton>(picker, u"time-off-range-confirm"_s);
    QCOMPARE(confirm->text(), u"Übernehmen"_s);
    QVERIFY(click(confirm));
    QTRY_VERIFY(form->range().has_value());
    QVERIFY(form->range() == (DateRange{QDate(2025, 3, 12), QDate(2025, 3, 20)}));
    // 12 to 20 March with both ends counted.
    QCOMPARE(labelText(form, u"time-off-range-count"_s), u"9 Kalendertage"_s);

    // Cancelling keeps the span; the picker starts at it.
    QVERIFY(waitForWidgetGone(m_window.get(), u"time-off-range-picker"_s));
    QVERIFY(clickNamed(form, u"time-off-range-pick"_s));
    picker = waitForWidget<DateRangePickerDialog>(m_window.get(), u"time-off-range-picker"_s);
    QVERIFY(picker);
    QVERIFY(picker->range() == (DateRange{QDate(2025, 3, 12), QDate(2025, 3, 20)}));
    // Changes the selection inside the picker only; after cancelling, the form must still have 12
    // to 20 March.
    picker->tapDay(QDate(2025, 4, 1));
    QVERIFY(clickNamed(picker, u"time-off-range-cancel"_s));
    QVERIFY(waitForWidgetGone(m_window.get(), u"time-off-range-picker"_s));
    QVERIFY(form->range() == (DateRange{QDate(2025, 3, 12), QDate(2025, 3, 20)}));
}

void TimeOffRangeFormTest::captionAndBalanceLine_data()
{
    QTest::addColumn<QString>("stationName");
    QTest::addColumn<bool>("account");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<bool>("sendsCode");

    QTest::newRow("named station with its account")
        << u"Chirurgie 2"_s << true << u"Chirurgie 2 · wie Urlaub"_s << u"NG-Guthaben: 0:00 h · Prognose 10:00 h"_s
        << true;
    // Without a name the caption falls back to "Station", and without an account the line says so
    // and the request goes out with a null code.
    QTest::newRow("station without name, no account")
        << QString() << false << u"Station · wie Urlaub"_s << u"NG-Guthaben nicht verfügbar"_s << false;
}

void TimeOffRangeFormTest::captionAndBalanceLine()
{
    QFETCH(QString, stationName);
    QFETCH(bool, account);
    QFETCH(QString, caption);
    QFETCH(QString, balance);
    QFETCH(bool, sendsCode);

    std::optional<Session> member = session(Role::Member);
    // The copy of the session is changed before it is set, and the form is opened after that, so
    // the caption is built from the new name.
    member->station->name = stationName;
    scope().controller(testSessionProvider).set(member);
    if (!account)
        m_server->on("GET", kAccountsPath, Reply::json(Json::array()));
    TimeOffResultDto result;
    result.requests = {day({.id = 80, .date = kToday})};
    m_server->on("POST", kCreatePath, Reply::json(result.toJson()));
    auto *form = open();
    // Waits for the answer about the accounts to be asked for once, so the text checked below
    // comes after a load and not from before it.
    QTRY_COMPARE(accountLoads(), 1);
    QTRY_VERIFY(findByText(form, balance));
    QVERIFY(settle(scope()));
    // Written for a bug: without a time-off account the line kept saying it was loading.
    QCOMPARE(findWidget<TimeOffInfoLine>(form, u"time-off-balance"_s)->text(), balance);
    QCOMPARE(form->findChild<PanelHeading *>()->eyebrow(), caption);
    QCOMPARE(form->findChild<PanelHeading *>()->title(), u"NG planen"_s);
    form->setRange({kToday, kToday.addDays(1)});
    // The blanks around the word must be gone in the request, as the last check shows.
    findWidget<LimitedTextEdit>(form, u"time-off-comment"_s)->setText(u"  Familienfeier  "_s);
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QTRY_COMPARE(posts(), 1);
    // A missing account doesn't block the request; the code is sent as null.
    QCOMPARE(lastPost()["accountTypeCode"], sendsCode ? Json("NACHT_GUT") : Json());
    QCOMPARE(lastPost()["comment"], Json("Familienfeier"));
}

// 15 and 16 March 2025 are a Saturday and a Sunday, both skipped by the server. A successful reply
// without a single request still counts as a result and must say that no day was requested.
void TimeOffRangeFormTest::aResultWithEveryDaySkipped()
{
    TimeOffResultDto result;
    result.skipped = {TimeOffSkippedDayDto{QDate(2025, 3, 15), u"Wochenende ohne Dienst"_s},
                      TimeOffSkippedDayDto{QDate(2025, 3, 16), u"Wochenende ohne Dienst"_s}};
    m_server->on("POST", kCreatePath, Reply::json(result.toJson()));
    auto *form = open();
    QTRY_VERIFY(findByText(form, u"NG-Guthaben: 0:00 h · Prognose 10:00 h"_s));
    form->setRange({QDate(2025, 3, 15), QDate(2025, 3, 16)});
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QTRY_VERIFY(shown(form, u"time-off-result"_s));
    QVERIFY(findByText(form, u"Kein Tag beantragt."_s));
    // The result takes the place of the input fields, so the comment is no longer visible.
    QVERIFY(!shown(form, u"time-off-comment"_s));
    QCOMPARE(visibleText(findWidget(form, u"time-off-open-mine"_s)), u"Meine NG-Anträge"_s);
    QVERIFY(clickNamed(form, u"time-off-done"_s));
    // Pressing the button closes exactly once, through the callback passed in open().
    QCOMPARE(m_closed, 1);
}

void TimeOffRangeFormTest::aFailureKeepsTheRangeAndSendsAgain()
{
    TimeOffResultDto result;
    result.requests = {day({.id = 80, .date = kToday})};
    // The replies are used in order: the first press gets the 409, the second the created day.
    m_server->onSequence("POST", kCreatePath,
                         {Reply::json(409, Json{{"error", "TIME_OFF_EXISTS"}, {"message", "Schon da"}}),
                          Reply::json(result.toJson())});
    auto *form = open();
    QTRY_VERIFY(findByText(form, u"NG-Guthaben: 0:00 h · Prognose 10:00 h"_s));
    form->setRange({kToday, kToday.addDays(4)});
    findWidget<LimitedTextEdit>(form, u"time-off-comment"_s)->setText(u"Reise"_s);
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QTRY_VERIFY(shown(form, u"time-off-error"_s));
    QVERIFY(findWidget<ErrorLine>(form, u"time-off-error"_s)->text().startsWith(u"Für diesen Tag gibt es schon"_s));
    // Range and comment survive the failure and the button is enabled again, so the second press
    // needs no new input.
    QVERIFY(form->range() == (DateRange{kToday, kToday.addDays(4)}));
    QCOMPARE(findWidget<LimitedTextEdit>(form, u"time-off-comment"_s)->text(), u"Reise"_s);
    QVERIFY(findWidget<BusyButton>(form, u"time-off-submit"_s)->isEnabled());
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QTRY_VERIFY(shown(form, u"time-off-result"_s));
    // One post per press: the form must not repeat the refused request by itself.
    QCOMPARE(posts(), 2);
}

void TimeOffRangeFormTest::closingWithATypedCommentAsksFirst_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("tap above the sheet") << u"tap"_s;
    QTest::newRow("Escape") << u"escape"_s;
    QTest::newRow("close button") << u"close"_s;
}

// Written for a bug: a tap beside "NG planen" dropped the comment typed.
// Once the request is sent, what was typed is kept and the sheet closes at once.
void TimeOffRangeFormTest::closingWithATypedCommentAsksFirst()
{
    QFETCH(QString, way);
    TimeOffResultDto result;
    result.requests = {day({.id = 80, .date = kToday})};
    m_server->on("POST", kCreatePath, Reply::json(result.toJson()));
    // Opens the sheet the way the app does. The task is kept to check at the end that it completes
    // once the sheet has closed.
    auto running = openTimeOffRange(m_window.get(), scope(), std::nullopt);
    // This is the comment field, despite the variable's name; finding it shows that the sheet has
    // been built.
    QWidget *form = waitForWidget(m_window.get(), u"time-off-comment"_s);
    QVERIFY(form);
    ModalOverlay *sheet = ModalOverlay::topmostOverlay(m_window.get());
    QVERIFY(sheet);
    QVERIFY(typeIntoNamed(sheet, u"time-off-comment"_s, u"Reise"_s));
    // Performs the way of closing named by the row and reports whether it could. The tap has no
    // result of its own, hence the plain true.
    const auto close = [&] {
        if (way == u"escape"_s)
            return pressKey(Qt::Key_Escape);
        if (way == u"close"_s)
            return clickNamed(sheet, u"panel-close"_s);
        // Four pixels below the top edge, in the middle: a point on the overlay above the sheet's
        // content.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 4));
        return true;
    };
    QVERIFY(close());
    // Answers no to discarding, after which the sheet has to be open still with the comment
    // untouched.
    QVERIFY(answerDiscardQuestion(m_window.get(), false));
    QCOMPARE(findWidget<LimitedTextEdit>(sheet, u"time-off-comment"_s)->text(), u"Reise"_s);

    // findChild looks at descendants only, so when the overlay's content is the form itself the
    // cast below has to find it.
    auto *sheetForm = sheet->content()->findChild<TimeOffRangeForm *>();
    if (!sheetForm)
        sheetForm = qobject_cast<TimeOffRangeForm *>(sheet->content());
    QVERIFY(sheetForm);
    QTRY_VERIFY(findByText(sheet, u"NG-Guthaben: 0:00 h · Prognose 10:00 h"_s));
    // A range of one day, enough to enable the button; the balance was awaited before so that the
    // request carries the account.
    sheetForm->setRange({kToday, kToday});
    QVERIFY(clickNamed(sheet, u"time-off-submit"_s));
    QTRY_VERIFY(shown(sheet, u"time-off-result"_s));
    // The overlay may be deleted while it closes. This pointer then turns null, whereas the raw
    // one must not be used after the next click.
    QPointer<ModalOverlay> sent(sheet);
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 4));
    QTRY_VERIFY(sent.isNull() || sent->isFinished());
    // Neither the sheet nor a discard question may be left on top: the comment has been sent, so
    // there is nothing to ask about.
    QCOMPARE(ModalOverlay::topmostOverlay(m_window.get()), nullptr);
    QTRY_VERIFY(running.isReady());
}

void TimeOffRangeFormTest::withoutStationNoSheetOpens()
{
    std::optional<Session> member = session(Role::Member);
    // The user is signed in but belongs to no station, which is the one thing the sheet cannot do
    // without.
    member->station.reset();
    scope().controller(testSessionProvider).set(member);
    // Shared with the coroutine, so the flag still exists if the coroutine should end after this
    // function has returned.
    const auto finished = std::make_shared<bool>(false);
    [](QWidget *context, ProviderScope *scope, std::shared_ptr<bool> done) -> QCoro::Task<void> {
        co_await openTimeOffRange(context, *scope);
        *done = true;
    }(m_window.get(), &scope(), finished);
    // It completes at once, with nothing opened.
    QVERIFY(*finished);
    // The user is told why nothing opened, as a text in the window that called for the sheet.
    QVERIFY(waitForText(m_window.get(), u"Dir ist noch keine Station zugeordnet."_s));
    QVERIFY(!findWidget(m_window.get(), u"time-off-range-sheet"_s));
}

VELMORANTHIX_TEST_MAIN(TimeOffRangeFormTest)

} // namespace time_off_range_form_test
#include "time_off_range_form_test.moc"
