// Reporting sick against the loopback server, today Monday 3 February 2025:
// the months asked and the body sent for each choice, the preview rows, the
// question before sending, the photos, a lead's report, an existing report,
// failures that keep the inputs, and the files of a report whose screen
// closed while it was being sent.

#include "features/sick/sick_report_screen.h"

#include "core/models/me_models.h"
#include "core/models/plan_models.h"
#include "core/models/shift_type_models.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/snack_bar.h"
#include "features/sick/sick_preview.h"
#include "features/sick/sick_uploads.h"

#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "sick_samples.h"
#include "sick_screen_env.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QFloat16>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <nlohmann/json.hpp>

namespace sick_report_screen_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using namespace sick_screen_env;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// Opens the report screen in a ScreenEnv, which brings a window, a provider scope, a scripted
// server, a fake picker and a settable clock, and works it by clicks and typing. Before a test
// runs, init() builds a fresh environment with default replies; the test then replaces single
// replies, calls open() and acts. Results are read from labels, from the screen's own accessors,
// from the provider scope and from the server's request log. A reply has to be registered before
// the step that makes the screen ask for it. ownRows stands apart and calls the preview function
// without a screen.
const QDate kToday(2025, 2, 3); // a Monday
const QString kOwnPath = u"/api/me/sick-reports"_s;
const QString kUploadPath = u"/api/me/sick-reports/5/attachments"_s;

// Builds a released shift with valid defaults, so that a test states only what matters to it. The
// name depends on the code alone: "N" gives Nachtdienst and any other code, even an empty one,
// gives Frühdienst, whatever the category. Tests that need another name set it afterwards.
MyShiftDto shift(QDate date, const QString &code, ShiftCategory category, std::optional<LocalTime> start = LocalTime(6, 30),
                 std::optional<LocalTime> end = LocalTime(14, 30))
{
    MyShiftDto s;
    s.planId = 901;
    s.stationId = kStation;
    s.date = date;
    s.code = code;
    s.custom = false;
    s.shiftTypeId = 1;
    s.name = code == u"N"_s ? u"Nachtdienst"_s : u"Frühdienst"_s;
    s.category = category;
    s.color = u"#1E7FE6"_s;
    s.start = start;
    s.end = end;
    s.planStatus = PlanStatus::Released;
    return s;
}

// The affected days are empty entries because only their number counts here: answer(3) is what
// makes the lead's snack bar say "3 Dienste". The default id 5 has to agree with kUploadPath, or
// the files sent after the report would go to a path without a reply.
SickReportResultDto answer(int affected, qint64 id = 5)
{
    SickReportResultDto result;
    result.report = report({.id = id, .from = kToday});
    for (int i = 0; i < affected; ++i)
        result.affected.append(SickDayDto{});
    return result;
}

QByteArray photo()
{
    // The length is given because the bytes are no plain text: four escaped bytes, 17 characters
    // and the literal's terminating zero make 22. Changing the text means counting again.
    return QByteArray("\xff\xd8\xff\xe0 not quite a jpeg", 22);
}

// Gives an empty string both for a null context and when no bar is showing, so isEmpty() on the
// result reads as "nothing was said" and a test can compare without checking pointers first.
QString snackText(QWidget *context)
{
    SnackBar *bar = context ? SnackBar::current(context) : nullptr;
    return bar ? bar->text() : QString();
}

// The station's plan of a month with one entry for the member.
Json planJson(YearMonth month, const QList<AssignmentDto> &entries)
{
    // The roster fixture supplies a complete plan whose people start at id 300, the member the
    // lead tests report for. Staffing, groups and filled cells are switched off, and the lists
    // that matter are overwritten in the JSON below, so no generated duty can slip into a preview.
    const MonthPlanPtr plan = rosterFixturePlan({.people = 2, .groups = 0, .filled = 0, .poolPeople = 0,
                                                 .staffing = false, .status = PlanStatus::Released, .firstUser = 300,
                                                 .firstDay = QDate(month.year(), month.month(), 1)});
    Json json = plan->toJson();
    ShiftTypeDto early;
    early.id = 1;
    early.stationId = kStation;
    early.code = u"F"_s;
    early.name = u"Frühdienst"_s;
    early.category = ShiftCategory::Day;
    early.startTime = LocalTime(6, 30);
    early.endTime = LocalTime(14, 30);
    early.color = u"#34A65F"_s;
    // The assignments carry only a type id and a code, so the preview has to take name, times and
    // colour from this type. Its id 1 must match the one entry() writes. The colour differs from
    // the one in shift(), which lets a test tell that it came from the plan.
    json["shiftTypes"] = Json::array({early.toJson()});
    json["assignments"] = Json::array();
    for (const AssignmentDto &entry : entries)
        json["assignments"].push_back(entry.toJson());
    json["sickDays"] = Json::array();
    json["timeOffRequests"] = Json::array();
    return json;
}

// The id is the day of the month, so entries of one plan have distinct ids only while they lie on
// different days, as the 27th and 28th do in the lead preview test.
AssignmentDto entry(qint64 userId, QDate date)
{
    AssignmentDto a;
    a.id = date.day();
    a.userId = userId;
    a.date = date;
    a.shiftTypeId = 1;
    a.code = u"F"_s;
    a.custom = false;
    return a;
}

} // namespace

// Every test function and every data row gets its own environment through init() and cleanup(), so
// replies, requests and picked files do not carry over from one to the next. Helpers such as
// open() and pickDay() work on the shared m_env.
class SickReportScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void choicesGivePreviewAndBody_data();
    void choicesGivePreviewAndBody();
    void cancelledPickerKeepsTheChoice();
    void ownRows_data();
    void ownRows();
    void manyRowsShowFourteen();
    void leadPreviewLeavesAFailedMonthOut();
    void ownShiftsFailingStillSends();
    void questionOnlyWithoutPhoto_data();
    void questionOnlyWithoutPhoto();
    void fivePhotosHideTheButton();
    void pickerCancelAndFailure_data();
    void pickerCancelAndFailure();
    void leadReportClosesAndNamesTheMember();
    void existingReport_data();
    void existingReport();
    void failureKeepsEveryInput();
    void filesReachTheServerAfterTheScreenClosed();
    void failedUploadWaitsOnTheDetailPage();
    void todayFollowsTheClock();
    void hintSaysWhenTheReportStarts();
    void typedFieldStaysAboveTheSendBar_data();
    void typedFieldStaysAboveTheSendBar();

private:
    // The shifts the server knows; each month's request gets that month's.
    void serveShifts(const QList<MyShiftDto> &shifts);
    SickReportScreen *open(std::optional<UserRef> person = std::nullopt, std::optional<qint64> station = std::nullopt);
    void pickDay(const QString &name, QDate day);
    void confirmQuestion(bool confirm);
    [[nodiscard]] QStringList askedMonths() const;

    // Owns the window and everything in it. Screen and widget pointers held by a test are good
    // only until cleanup() resets this, and those of a closed screen end even earlier.
    std::unique_ptr<ScreenEnv> m_env;
};

// Qt Test calls this before each test function and again before each data row. The replies set
// here are defaults for a plain own report: no shifts, no attachments, and a POST that succeeds
// with id 5. A test changes one by registering the same method and path again before it acts.
void SickReportScreenTest::init()
{
    m_env = std::make_unique<ScreenEnv>(QDateTime(kToday, QTime(6, 15)), QSize(900, 1000));
    HttpTestServer &server = m_env->server();
    serveShifts({});
    server.on("GET", u"/api/stations/7/contacts"_s, Reply::json(contacts(7, u"Chirurgie 2"_s, {}).toJson()));
    server.on("GET", u"/api/sick-reports/:id/attachments"_s, Reply::json(Json::array()));
    // Echoes the id from the path, so the detail page can open for whichever report a test leads
    // to: 5 after a successful send, 9 after the conflict in existingReport.
    server.on("GET", u"/api/sick-reports/:id"_s, [](const HttpTestServer::Request &request) {
        return Reply::json(report({.id = request.param(u"id"_s).toLongLong(), .from = kToday}).toJson());
    });
    server.on("POST", kOwnPath, Reply::json(201, answer(2).toJson()));
}

void SickReportScreenTest::cleanup()
{
    m_env.reset();
}

// Filters by the queried range, both ends included, as a fixed list would hand the same shifts to
// every month asked and a preview across two months would show them twice. The handler keeps its
// own copy of the list, so the caller's may go out of scope.
void SickReportScreenTest::serveShifts(const QList<MyShiftDto> &shifts)
{
    m_env->server().on("GET", u"/api/me/shifts"_s, [shifts](const HttpTestServer::Request &request) {
        const QDate from = QDate::fromString(request.queryValue(u"from"_s), Qt::ISODate);
        const QDate to = QDate::fromString(request.queryValue(u"to"_s), Qt::ISODate);
        Json list = Json::array();
        for (const MyShiftDto &s : shifts)
            if (s.date >= from && s.date <= to)
                list.push_back(s.toJson());
        return Reply::json(list);
    });
}

// Without arguments this is one's own report; with a person and a station it is a lead's report
// for that member. The window is shown first, because clicks, focus and layout need visible
// widgets. The result is null if the screen does not appear in time, so check it before use.
SickReportScreen *SickReportScreenTest::open(std::optional<UserRef> person, std::optional<qint64> station)
{
    m_env->window()->show();
    openSickReport(m_env->window(), m_env->scope(), person, station);
    return waitForWidget<SickReportScreen>(m_env->window(), u"sick-report"_s);
}

// Written for a bug: at 400 the message being typed lay under the fixed
// "Krankmeldung senden" bar after the window narrowed, and typing did not
// bring it back.
void SickReportScreenTest::typedFieldStaysAboveTheSendBar_data()
{
    // The two flags give three ways for the field to end up hidden or at risk: narrowing before
    // any focus, narrowing while focused, and scrolling away by hand between two bouts of typing.
    QTest::addColumn<bool>("focusFirst");   // the field has the focus before the window narrows
    QTest::addColumn<bool>("scrollAway");   // then the view is scrolled to the top by hand
    QTest::newRow("typed after narrowing") << false << false;
    QTest::newRow("focused, then narrowed") << true << false;
    QTest::newRow("scrolled away, then typed") << false << true;
}

void SickReportScreenTest::typedFieldStaysAboveTheSendBar()
{
    QFETCH(bool, focusFirst);
    QFETCH(bool, scrollAway);
    SickReportScreen *screen = open();
    QVERIFY(screen);
    QWidget *message = waitForWidget(screen, u"sick-message"_s);
    QWidget *bar = findWidget(screen, u"sick-send-bar"_s);
    QVERIFY(message && bar);
    // Climbs from the field to the nearest enclosing scroll area. The area is found by type, so
    // the test does not depend on how many containers lie between them.
    QScrollArea *area = nullptr;
    for (QWidget *w = message->parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea *>(w);
    QVERIFY(area);
    // Whole inside the scrolling view and above the bar.
    const auto inView = [&] {
        const QRect field(message->mapTo(area->viewport(), QPoint(0, 0)), message->size());
        const int barTop = bar->mapTo(screen, QPoint(0, 0)).y();
        const int fieldBottom = message->mapTo(screen, QPoint(0, message->height())).y();
        return area->viewport()->rect().contains(field) && fieldBottom <= barTop;
    };
    // A resize reaches the layout only after events have run, so this waits for the new width and
    // for a scroll range above zero. Without a range the whole form would fit and the question of
    // what is in view would not arise.
    const auto narrow = [&] {
        m_env->window()->resize(400, 700);
        return waitUntil([&] { return screen->width() <= 400 && area->verticalScrollBar()->maximum() > 0; });
    };

    // Here the focus comes before the narrowing and nothing is typed afterwards, so the second
    // wait for inView can succeed only if the resize itself keeps the focused field visible.
    if (focusFirst) {
        QVERIFY(typeInto(message, u"Befund"_s));
        QVERIFY(waitUntil(inView));
        QVERIFY(narrow());
        // Narrowed with the focus in it, the field stays above the bar.
        QVERIFY(waitUntil(inView));
        return;
    }
    // Narrowed, the field low on the form lies out of view; typing brings it up.
    QVERIFY(narrow());
    // Makes the next wait meaningful: were the field already in view, typing would appear to work
    // without any scrolling.
    QVERIFY(!inView());
    QVERIFY(typeInto(message, u"Befund folgt"_s));
    QVERIFY(waitUntil(inView));
    if (scrollAway) {
        // Moves the view by the scroll bar while the focus stays in the field, so the next
        // character arrives without a focus change. Only the typing itself can then bring the
        // field back.
        area->verticalScrollBar()->setValue(0);
        QVERIFY(waitUntil([&] { return !inView(); }));
        // The last argument adds to the existing text instead of starting over; the comparison
        // below expects the first text with the full stop behind it.
        QVERIFY(typeInto(message, u"."_s, true));
        QVERIFY(waitUntil(inView));
        QCOMPARE(qobject_cast<QPlainTextEdit *>(message)->toPlainText(), u"Befund folgt."_s);
    }
}

// Written for a bug: a report from tomorrow on said "Gilt ab sofort".
void SickReportScreenTest::hintSaysWhenTheReportStarts()
{
    SickReportScreen *screen = open();
    QVERIFY(screen);
    // Looks the label up on each call, so the lambda reads the current text even if the preview
    // part has been rebuilt since the last call.
    const auto hint = [&] { return findWidget<QLabel>(screen, u"sick-affected-hint"_s)->text(); };
    QVERIFY(hint().startsWith(u"Gilt ab sofort, auch an freien Tagen."_s));
    QVERIFY(clickText(findWidget(screen, u"sick-start"_s), u"Ab morgen"_s));
    // Waits, since the text may change only after the click has been handled. The day after Monday
    // the 3rd is Tuesday the 4th, hence "Di 04.02.".
    QVERIFY(waitUntil([&] { return hint().startsWith(u"Gilt ab Di 04.02., auch an freien Tagen."_s); }));
}

// Relies on the naming scheme of the date dialogs: one base name with "-picker", "-calendar" and
// "-confirm" added. It waits until the dialog has gone, so the caller's next click lands on the
// screen. A failing QVERIFY returns from this helper only; the calling test goes on with its next
// line.
void SickReportScreenTest::pickDay(const QString &name, QDate day)
{
    auto *dialog = waitForWidget<DatePickerDialog>(m_env->window(), name + u"-picker"_s);
    QVERIFY(dialog);
    findWidget<QCalendarWidget>(dialog, name + u"-calendar"_s)->setSelectedDate(day);
    QVERIFY(clickNamed(dialog, name + u"-confirm"_s));
    QVERIFY(waitForWidgetGone(m_env->window(), name + u"-picker"_s));
}

// Answers the question asked before an own report without a photo. The title is compared because
// the conflict in existingReport uses a dialog with the same widget name; a click on the wrong one
// would otherwise go unnoticed.
void SickReportScreenTest::confirmQuestion(bool confirm)
{
    QWidget *dialog = waitForWidget(m_env->window(), u"confirm-dialog"_s);
    QVERIFY(dialog);
    QCOMPARE(findWidget<QLabel>(dialog, u"confirm-dialog-title"_s)->text(), u"Willst du dich wirklich krank melden?"_s);
    QVERIFY(clickText(dialog, confirm ? u"Krank melden"_s : u"Abbrechen"_s));
    QVERIFY(waitForWidgetGone(m_env->window(), u"confirm-dialog"_s));
}

// Gives each month range as "from..to" in the order first asked. Repeated requests are folded into
// one, so the list tells which months were wanted, not how often.
QStringList SickReportScreenTest::askedMonths() const
{
    QStringList months;
    for (const HttpTestServer::Request &request : m_env->server().requests())
        if (request.path == u"/api/me/shifts"_s)
            months.append(request.queryValue(u"from"_s) + u".."_s + request.queryValue(u"to"_s));
    months.removeDuplicates();
    return months;
}

void SickReportScreenTest::choicesGivePreviewAndBody_data()
{
    // Each step is a small command: "start:" or "until:" with an ISO date picks a day in the
    // matching calendar, and anything else is the name of a widget to click. No steps at all tests
    // the screen as it opens.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QDate>("previewFrom");
    QTest::addColumn<QDate>("previewTo");
    QTest::addColumn<QStringList>("months");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("until"); // empty: null
    QTest::addColumn<QString>("startText");
    const QStringList february{u"2025-02-01..2025-02-28"_s};
    // With the end left open the preview covers three days: Monday the 3rd to Wednesday the 5th.
    // The body still sends null, so the end of the preview is no promise about the end of the
    // report.
    QTest::newRow("today, unclear") << QStringList{} << kToday << QDate(2025, 2, 5) << february << u"2025-02-03"_s
                                    << QString() << u"Ab heute, Mo 03.02."_s;
    QTest::newRow("from tomorrow") << QStringList{u"segment-1"_s} << QDate(2025, 2, 4) << QDate(2025, 2, 6) << february
                                   << u"2025-02-04"_s << QString() << u"Ab morgen, Di 04.02."_s;
    // For a start in the past the open end counts from today, not from the start: 31 January plus
    // two days would stop on 2 February, but the preview runs to 5 February, today plus two. It
    // crosses a month, so both months must be asked.
    QTest::newRow("start picked on Friday") << QStringList{u"start:2025-01-31"_s} << QDate(2025, 1, 31)
                                            << QDate(2025, 2, 5)
                                            << QStringList{u"2025-01-01..2025-01-31"_s, february.first()}
                                            << u"2025-01-31"_s << QString() << u"Ab Fr 31.01."_s;
    QTest::newRow("one day") << QStringList{u"sick-until-oneDay"_s} << kToday << kToday << february << u"2025-02-03"_s
                             << u"2025-02-03"_s << u"Ab heute, Mo 03.02."_s;
    QTest::newRow("three days") << QStringList{u"sick-until-threeDays"_s} << kToday << QDate(2025, 2, 5) << february
                                << u"2025-02-03"_s << u"2025-02-05"_s << u"Ab heute, Mo 03.02."_s;
    // The order of the steps matters: an end on the 4th is valid until the start moves to the 6th.
    // The end then follows the start, which gives a report of one day, in the preview as well as
    // in the body.
    QTest::newRow("end before a start picked later")
        << QStringList{u"until:2025-02-04"_s, u"start:2025-02-06"_s} << QDate(2025, 2, 6) << QDate(2025, 2, 6)
        << february << u"2025-02-06"_s << u"2025-02-06"_s << u"Ab Do 06.02."_s;
    // The preview stops 30 days after the start, on 5 March, while the body keeps the full end of
    // 4 April. February and March are therefore the months the row requires.
    QTest::newRow("end 60 days out") << QStringList{u"until:2025-04-04"_s} << kToday << QDate(2025, 3, 5)
                                     << QStringList{february.first(), u"2025-03-01..2025-03-31"_s} << u"2025-02-03"_s
                                     << u"2025-04-04"_s << u"Ab heute, Mo 03.02."_s;
}

// Plays the steps, then checks the same choice three times: in the preview key and labels, in the
// months requested and in the JSON sent. The send comes last because the screen is gone once it
// succeeds.
void SickReportScreenTest::choicesGivePreviewAndBody()
{
    QFETCH(QStringList, steps);
    QFETCH(QDate, previewFrom);
    QFETCH(QDate, previewTo);
    QFETCH(QStringList, months);
    QFETCH(QString, from);
    QFETCH(QString, until);
    QFETCH(QString, startText);
    SickReportScreen *screen = open();
    QVERIFY(screen);
    for (const QString &step : steps) {
        if (step.startsWith(u"start:"_s)) {
            QVERIFY(clickNamed(screen, u"segment-2"_s));
            // Both prefixes are six characters long, so mid(6) leaves just the date:
            // "start:2025-01-31" becomes "2025-01-31".
            pickDay(u"sick-start-date"_s, QDate::fromString(step.mid(6), Qt::ISODate));
        } else if (step.startsWith(u"until:"_s)) {
            QVERIFY(clickNamed(screen, u"sick-until-date"_s));
            pickDay(u"sick-until-date"_s, QDate::fromString(step.mid(6), Qt::ISODate));
        } else {
            QVERIFY(clickNamed(screen, step));
        }
    }
    QCOMPARE(screen->previewKey().from, previewFrom);
    QCOMPARE(screen->previewKey().to, previewTo);
    QCOMPARE(findWidget<QLabel>(screen, u"sick-start-text"_s)->accessibleName(), startText);
    // The first row stands for a loaded preview; the count is read only after it. "0 Dienste" is
    // right in every row of the table, as init() serves no shifts.
    QVERIFY(waitUntil([&] { return findWidget(screen, u"sick-preview-row-0"_s) != nullptr; }));
    QCOMPARE(findWidget<QLabel>(screen, u"sick-affected-count"_s)->text(), u"0 Dienste"_s);
    // Checks that the month is among those asked and not that the lists are equal, since the
    // screen has already asked for February on opening, before any step changed the range.
    for (const QString &month : months)
        QVERIFY2(askedMonths().contains(month), qPrintable(askedMonths().join(u", "_s)));
    // The button for the end must show the moved date too, otherwise the form would still name the
    // 4th while the 6th is sent.
    if (!until.isEmpty() && steps.contains(u"start:2025-02-06"_s))
        QCOMPARE(findWidget<QAbstractButton>(screen, u"sick-until-date"_s)->text(), u"bis Do 06.02."_s);

    QVERIFY(clickNamed(screen, u"sick-send"_s));
    confirmQuestion(true);
    QVERIFY(waitUntil([&] { return m_env->server().count("POST", kOwnPath) == 1; }));
    const Json body = m_env->server().last("POST", kOwnPath)->json();
    QCOMPARE(body.at("from").get<std::string>(), from.toStdString());
    if (until.isEmpty())
        QVERIFY(body.at("until").is_null());
    else
        QCOMPARE(body.at("until").get<std::string>(), until.toStdString());
    QVERIFY(body.at("message").is_null());
    QCOMPARE(body.at("organizationId").get<qint64>(), kOrganization);
    // An own report leaves the member out entirely, in contrast to
    // leadReportClosesAndNamesTheMember, where the body carries a userId.
    QVERIFY(!body.contains("userId"));
    // The report's page replaces the screen, in its just-sent form.
    QVERIFY(waitForWidget(m_env->window(), u"sick-sent-title"_s));
    QVERIFY(waitForWidgetGone(m_env->window(), u"sick-report"_s));
}

// Follows the start choice through two cancelled pickers. Cancelling must restore both the date
// and the highlighted segment, although the click on "segment-2" has already happened by then.
void SickReportScreenTest::cancelledPickerKeepsTheChoice()
{
    SickReportScreen *screen = open();
    // Choosing tomorrow first makes the check sharp: had the screen fallen back to its default of
    // today after the cancel, from() would differ.
    QVERIFY(clickNamed(screen, u"segment-1"_s));
    QVERIFY(clickNamed(screen, u"segment-2"_s));
    auto *dialog = waitForWidget<DatePickerDialog>(m_env->window(), u"sick-start-date-picker"_s);
    QVERIFY(dialog);
    // Opened on today, the range for one's own report.
    QCOMPARE(findWidget<QCalendarWidget>(dialog, u"sick-start-date-calendar"_s)->minimumDate(), kToday.addDays(-14));
    // Seen from 3 February the calendar runs from 20 January to 6 April, 14 days back and 62
    // ahead. The dates picked by the other own-report tests have to stay inside it.
    QCOMPARE(findWidget<QCalendarWidget>(dialog, u"sick-start-date-calendar"_s)->maximumDate(), kToday.addDays(62));
    QVERIFY(clickText(dialog, u"Abbrechen"_s));
    QVERIFY(waitForWidgetGone(m_env->window(), u"sick-start-date-picker"_s));
    QCOMPARE(screen->from(), kToday.addDays(1));
    QVERIFY(findWidget<QPushButton>(screen, u"segment-1"_s)->isChecked());
    QVERIFY(!findWidget<QPushButton>(screen, u"segment-2"_s)->isChecked());
    // A tap on the selected "Datum …" opens the picker again.
    QVERIFY(clickNamed(screen, u"segment-2"_s));
    pickDay(u"sick-start-date"_s, kToday.addDays(-2));
    QVERIFY(clickNamed(screen, u"segment-2"_s));
    dialog = waitForWidget<DatePickerDialog>(m_env->window(), u"sick-start-date-picker"_s);
    QVERIFY(dialog);
    // The picker opens on the day picked before, 1 February, and not on today again; the cancel
    // that follows must leave that day in force.
    QCOMPARE(findWidget<QCalendarWidget>(dialog, u"sick-start-date-calendar"_s)->selectedDate(), kToday.addDays(-2));
    QVERIFY(clickText(dialog, u"Abbrechen"_s));
    QCOMPARE(screen->from(), kToday.addDays(-2));
}

void SickReportScreenTest::ownRows_data()
{
    QTest::addColumn<QList<MyShiftDto>>("shifts");
    QTest::addColumn<QStringList>("texts"); // per row: the text, "–" for a day without duty
    QTest::addColumn<qint64>("duties");
    const QDate mon = kToday;
    const QDate tue = kToday.addDays(1);
    // Two duties on Monday give two rows, so three days make four rows. The night shift belongs to
    // the day it starts on: its end at 07:00 on Tuesday adds nothing there.
    QTest::newRow("two duties on one day")
        << QList<MyShiftDto>{shift(mon, u"F"_s, ShiftCategory::Day),
                             shift(mon, u"N"_s, ShiftCategory::Night, LocalTime(20, 0), LocalTime(7, 0))}
        << QStringList{u"Frühdienst 06:30–14:30"_s, u"Nachtdienst 20:00–07:00"_s, u"–"_s, u"–"_s} << qint64(2);
    // Both shifts exist, yet each day shows just one row without duty. What counts is the
    // category, not the presence of a shift or its times, which are the default 06:30 to 14:30
    // here.
    QTest::newRow("on call and free are no duty")
        << QList<MyShiftDto>{shift(mon, u"R"_s, ShiftCategory::OnCall), shift(tue, u"X"_s, ShiftCategory::Free)}
        << QStringList{u"–"_s, u"–"_s, u"–"_s} << qint64(0);
    // A shift with its own times has no code, and its row shows the times alone, even though
    // shift() has filled in a name. The training is the reverse: it has no times, so its name
    // stands alone.
    MyShiftDto own = shift(tue, QString(), ShiftCategory::Day, LocalTime(8, 0), LocalTime(12, 0));
    own.code.reset();
    own.custom = true;
    MyShiftDto noTimes = shift(mon, u"T"_s, ShiftCategory::Training, std::nullopt, std::nullopt);
    noTimes.name = u"Fortbildung"_s;
    QTest::newRow("own time and a duty without times")
        << QList<MyShiftDto>{noTimes, own} << QStringList{u"Fortbildung"_s, u"08:00–12:00"_s, u"–"_s} << qint64(2);
}

// Feeds sickPreviewFromShifts directly with Monday to Wednesday, both included. Each row is
// reduced to its text or a dash, so one list comparison covers the order, the number of rows and
// the days without duty.
void SickReportScreenTest::ownRows()
{
    QFETCH(QList<MyShiftDto>, shifts);
    QFETCH(QStringList, texts);
    QFETCH(qint64, duties);
    const QList<SickPreviewDay> rows = sickPreviewFromShifts(kToday, kToday.addDays(2), shifts);
    QStringList shown;
    for (const SickPreviewDay &row : rows)
        shown.append(row.duty ? row.text.value_or(QString()) : u"–"_s);
    QCOMPARE(shown, texts);
    qint64 counted = 0;
    for (const SickPreviewDay &row : rows)
        counted += row.duty ? 1 : 0;
    QCOMPARE(counted, duties);
    // Where a duty has a code, that code is the row's label. The shift with its own times is left
    // out by the condition, as it has none to compare with.
    for (const SickPreviewDay &row : rows)
        if (row.duty && row.code)
            QCOMPARE(row.label, row.code);
}

// From the 3rd to the 22nd are 20 days, both ends counted. Fourteen get a row, numbered 0 to 13,
// and the remaining six are summed up in one line.
void SickReportScreenTest::manyRowsShowFourteen()
{
    SickReportScreen *screen = open();
    QVERIFY(clickNamed(screen, u"sick-until-date"_s));
    pickDay(u"sick-until-date"_s, QDate(2025, 2, 22)); // 20 days
    QVERIFY(waitForWidget(screen, u"sick-affected-more"_s));
    QCOMPARE(findWidget<QLabel>(screen, u"sick-affected-more"_s)->text(), u"… und 6 weitere Tage"_s);
    QVERIFY(findWidget(screen, u"sick-preview-row-13"_s));
    QVERIFY(!findWidget(screen, u"sick-preview-row-14"_s));
}

// A lead's preview is built from the station's plans, one per month. The range from 27 February to
// 2 March needs two of them, and the one for March fails. The preview must still arrive with all
// four days, the March days simply without duty.
void SickReportScreenTest::leadPreviewLeavesAFailedMonthOut()
{
    const qint64 member = 300;
    // The second entry belongs to another member on the 28th. It proves that the plan is filtered
    // by user, since otherwise that day would count as a duty.
    m_env->server().on("GET", u"/api/stations/7/plans/2025/2"_s,
                       Reply::json(planJson(YearMonth(2025, 2), {entry(member, QDate(2025, 2, 27)),
                                                                 entry(member + 1, QDate(2025, 2, 28))})));
    m_env->server().on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(500, Json{{"message", "kaputt"}}));
    SickReportScreen *screen = open(UserRef{member, u"Bernd <Berger>"_s, {}}, kStation);
    QVERIFY(screen);
    QVERIFY(clickNamed(screen, u"segment-2"_s));
    pickDay(u"sick-start-date"_s, QDate(2025, 2, 27));
    QVERIFY(clickNamed(screen, u"sick-until-date"_s));
    pickDay(u"sick-until-date"_s, QDate(2025, 3, 2));
    QVERIFY(waitUntil([&] {
        // The key is read again on every turn of the wait, because it changes with each date
        // picked. hasValue() and not an error is the point here: one failed month must not fail
        // the whole preview.
        const auto value = m_env->scope().read(sickPreviewProvider(screen->previewKey()));
        return value.hasValue();
    }, 8000));
    const QList<SickPreviewDay> rows = m_env->scope().read(sickPreviewProvider(screen->previewKey())).value();
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows.at(0).duty);
    QCOMPARE(rows.at(0).text, std::optional<QString>(u"Frühdienst 06:30–14:30"_s));
    QCOMPARE(rows.at(0).color, std::optional<QString>(u"#34A65F"_s));
    // Another member's duty, and the failed month's days: no duty.
    QVERIFY(!rows.at(1).duty && !rows.at(2).duty && !rows.at(3).duty);
    QVERIFY(waitUntil([&] { return findWidget<QLabel>(screen, u"sick-affected-count"_s)->text() == u"1 Dienst"_s; }));
    // A lead's report: no call card, no photos, the note's texts.
    QVERIFY(!findWidget(screen, u"sick-call-card"_s));
    QVERIFY(!findWidget(screen, u"sick-photos"_s));
    QCOMPARE(findWidget<LimitedTextEdit>(screen, u"sick-message"_s)->placeholderText(), u"z. B. Anruf 06:10"_s);
}

// Unlike a lead's preview with a missing month, a failed request for one's own shifts is shown as
// an error. The preview is only information, so the send button stays enabled and the report goes
// out as usual.
void SickReportScreenTest::ownShiftsFailingStillSends()
{
    m_env->server().on("GET", u"/api/me/shifts"_s, Reply::json(500, Json{{"message", "kaputt"}}));
    SickReportScreen *screen = open();
    QVERIFY(waitForWidget(screen, u"sick-affected-error"_s, 8000));
    QCOMPARE(findWidget<QLabel>(screen, u"sick-affected-error"_s)->text(),
             u"Deine Dienste konnten nicht geladen werden – die Meldung geht trotzdem."_s);
    // The count stays blank instead of "0 Dienste", which would claim that no duty is affected
    // when the shifts are simply unknown.
    QVERIFY(findWidget<QLabel>(screen, u"sick-affected-count"_s)->text().isEmpty());
    QVERIFY(findWidget(screen, u"sick-send"_s)->isEnabled());
    QVERIFY(clickNamed(screen, u"sick-send"_s));
    confirmQuestion(true);
    QVERIFY(waitUntil([&] { return m_env->server().count("POST", kOwnPath) == 1; }));
}

// A photo makes the question needless, so confirm has no effect in the last row. The number sent
// is 0 only where the question is declined.
void SickReportScreenTest::questionOnlyWithoutPhoto_data()
{
    QTest::addColumn<bool>("withPhoto");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("sent");
    QTest::newRow("no photo, confirmed") << false << true << 1;
    QTest::newRow("no photo, cancelled") << false << false << 0;
    QTest::newRow("with a photo: no question") << true << false << 1;
}

void SickReportScreenTest::questionOnlyWithoutPhoto()
{
    QFETCH(bool, withPhoto);
    QFETCH(bool, confirm);
    QFETCH(int, sent);
    m_env->server().on("POST", kUploadPath, Reply::json(201, Json{{"id", 12}, {"sickReportId", 5}, {"fileName", "a.jpg"}}));
    SickReportScreen *screen = open();
    if (withPhoto) {
        // The fake picker answers from its queue, so the file has to be queued before the click
        // that asks for it. Waiting for the row makes sure the photo is attached before the report
        // is sent.
        m_env->picker().queueFile(photo(), u"a.jpg"_s);
        QVERIFY(clickNamed(screen, u"sick-photo-file"_s));
        QVERIFY(waitForWidget(screen, u"sick-photo-row-0"_s));
    }
    QVERIFY(clickNamed(screen, u"sick-send"_s));
    if (!withPhoto) {
        // A second press while the question is open does nothing.
        (void)clickNamed(screen, u"sick-send"_s);
        confirmQuestion(confirm);
    }
    if (sent) {
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kOwnPath) == 1; }));
    } else {
        // A request that must not happen cannot be waited for. The scope is left to settle first,
        // so a report sent by mistake would have reached the count below.
        QVERIFY(settle(m_env->scope()));
        QVERIFY(screen->findChild<BusyButton *>(u"sick-send"_s)->isEnabled());
    }
    QCOMPARE(m_env->server().count("POST", kOwnPath), sent);
    QVERIFY(!findWidget(m_env->window(), u"confirm-dialog"_s));
    if (withPhoto)
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kUploadPath) == 1; }));
}

// The limit is five: the add button goes with the fifth file and returns once one is removed. Each
// row is awaited before the next pick, so the names keep the order of the loop.
void SickReportScreenTest::fivePhotosHideTheButton()
{
    SickReportScreen *screen = open();
    for (int i = 0; i < 5; ++i) {
        m_env->picker().queueFile(photo(), u"foto-%1.jpg"_s.arg(i));
        QVERIFY(clickNamed(screen, u"sick-photo-file"_s));
        QVERIFY(waitForWidget(screen, u"sick-photo-row-%1"_s.arg(i)));
    }
    QVERIFY(waitForWidgetGone(screen, u"sick-photo-file"_s));
    QCOMPARE(findWidget(screen, u"sick-photo-remove-2"_s)->toolTip(), u"Foto entfernen"_s);
    QVERIFY(clickNamed(screen, u"sick-photo-remove-2"_s));
    QVERIFY(waitForWidget(screen, u"sick-photo-file"_s));
    QCOMPARE(screen->files().size(), 4);
    // Removing index 2 of foto-0 to foto-4 moves the later ones up, so foto-3 now stands at index
    // 2. This shows that the right file went, not just any one.
    QCOMPARE(screen->files().at(2).name, u"foto-3.jpg"_s);
}

void SickReportScreenTest::pickerCancelAndFailure_data()
{
    // The picker reports a cancel and a failure alike without a file; only the error text tells
    // them apart. A cancel stays silent, while a failure is shown with a lead-in before the
    // picker's own words.
    QTest::addColumn<std::optional<QString>>("error");
    QTest::addColumn<QString>("snack");
    QTest::newRow("cancelled") << std::optional<QString>() << QString();
    QTest::newRow("unreadable") << std::optional<QString>(u"Die Datei konnte nicht gelesen werden."_s)
                                << u"Foto konnte nicht geöffnet werden: Die Datei konnte nicht gelesen werden."_s;
    QTest::newRow("too large") << std::optional<QString>(u"Die Datei ist zu groß (höchstens 10 MB)."_s)
                               << u"Foto konnte nicht geöffnet werden: Die Datei ist zu groß (höchstens 10 MB)."_s;
}

void SickReportScreenTest::pickerCancelAndFailure()
{
    QFETCH(std::optional<QString>, error);
    QFETCH(QString, snack);
    SickReportScreen *screen = open();
    m_env->picker().queueFile(photo(), u"a.jpg"_s);
    QVERIFY(clickNamed(screen, u"sick-photo-file"_s));
    QVERIFY(waitForWidget(screen, u"sick-photo-row-0"_s));
    m_env->picker().answers.append({std::nullopt, error});
    QVERIFY(clickNamed(screen, u"sick-photo-file"_s));
    // The picker has been asked once for the first file and once for this one. Waiting for the
    // second call keeps the silent case from being checked before the picker has answered at all.
    QVERIFY(waitUntil([&] { return m_env->picker().asked == 2; }));
    if (snack.isEmpty()) {
        QVERIFY(settle(m_env->scope()));
        QVERIFY(snackText(screen).isEmpty());
    } else {
        QVERIFY(waitUntil([&] { return snackText(screen) == snack; }));
    }
    // The chosen file stays as it was.
    QCOMPARE(screen->files().size(), 1);
}

// A lead's report is sent without a question, closes the screen and leaves only a snack bar. No
// detail page follows, unlike after one's own report.
void SickReportScreenTest::leadReportClosesAndNamesTheMember()
{
    m_env->server().on("GET", u"/api/stations/7/plans/2025/2"_s, Reply::json(planJson(YearMonth(2025, 2), {})));
    // The delay keeps the request open for 150 ms, long enough to see the busy button and to press
    // it a second time. With an immediate answer the screen could be gone before either.
    m_env->server().on("POST", u"/api/stations/7/sick-reports"_s, Reply::json(201, answer(3).toJson()).delayed(150));
    SickReportScreen *screen = open(UserRef{300, u"Bernd Berger"_s, {}}, kStation);
    QVERIFY(screen);
    QVERIFY(typeIntoNamed(screen, u"sick-message"_s, u"Anruf 06:10"_s));
    QVERIFY(clickNamed(screen, u"sick-send"_s));
    // No question for a member; a second press sends nothing more.
    QVERIFY(!findWidget(m_env->window(), u"confirm-dialog"_s));
    QVERIFY(screen->findChild<BusyButton *>(u"sick-send"_s)->isBusy());
    (void)clickNamed(screen, u"sick-send"_s);
    QVERIFY(waitForWidgetGone(m_env->window(), u"sick-report"_s));
    QCOMPARE(m_env->server().count("POST", u"/api/stations/7/sick-reports"_s), 1);
    const Json body = m_env->server().last("POST", u"/api/stations/7/sick-reports"_s)->json();
    QCOMPARE(body.at("userId").get<qint64>(), 300);
    QCOMPARE(body.at("message").get<std::string>(), "Anruf 06:10");
    // Read from the window, since the screen that sent the report no longer exists. The three
    // duties come from the server's answer and not from the preview, whose plan has no entries.
    QVERIFY(waitUntil([&] {
        return snackText(m_env->window()) == u"Bernd Berger ist krank gemeldet – 3 Dienste krank markiert."_s;
    }));
    QVERIFY(!findWidget(m_env->window(), u"sick-report-detail"_s));
}

void SickReportScreenTest::existingReport_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("to the report") << true;
    QTest::newRow("declined") << false;
}

// The server refuses with 409 and names the existing report, 9, in its summary. The dialog then
// offers that report: accepting replaces the screen by its page, declining leaves every input as
// it was.
void SickReportScreenTest::existingReport()
{
    QFETCH(bool, open);
    m_env->server().on("POST", kOwnPath,
                       Reply::json(409, Json{{"error", "SICK_REPORT_EXISTS"},
                                             {"message", "Es gibt schon eine Krankmeldung."},
                                             {"summary", {{"sickReportId", 9}}}}));
    m_env->picker().queueFile(photo(), u"a.jpg"_s);
    // The fetched flag is also called open and hides the method, so the call needs this->.
    SickReportScreen *screen = this->open();
    QVERIFY(clickNamed(screen, u"sick-photo-file"_s));
    QVERIFY(waitForWidget(screen, u"sick-photo-row-0"_s));
    QVERIFY(typeIntoNamed(screen, u"sick-message"_s, u"Bis Freitag"_s));
    QVERIFY(clickNamed(screen, u"sick-send"_s));
    // With a photo attached there is no question before sending, so the only dialog that can
    // appear here is the one about the conflict.
    QWidget *dialog = waitForWidget(m_env->window(), u"confirm-dialog"_s);
    QVERIFY(dialog);
    QCOMPARE(findWidget<QLabel>(dialog, u"confirm-dialog-title"_s)->text(), u"Du bist bereits krank gemeldet"_s);
    QVERIFY(clickText(dialog, open ? u"Zur Krankmeldung"_s : u"Abbrechen"_s));
    if (open) {
        QVERIFY(waitForWidgetGone(m_env->window(), u"sick-report"_s));
        auto *page = waitForWidget<DetailPage>(m_env->window(), u"detail-page"_s);
        QVERIFY(waitForWidget(m_env->window(), u"sick-report-detail"_s));
        // The report is an older one, so its page must not open in the just-sent form.
        QVERIFY(!findWidget(m_env->window(), u"sick-sent-title"_s));
        QVERIFY(waitUntil([&] { return m_env->server().count("GET", u"/api/sick-reports/9"_s) >= 1; }));
        Q_UNUSED(page);
    } else {
        QVERIFY(waitForWidgetGone(m_env->window(), u"confirm-dialog"_s));
        QVERIFY(screen->findChild<BusyButton *>(u"sick-send"_s)->isEnabled());
        QCOMPARE(findWidget<LimitedTextEdit>(screen, u"sick-message"_s)->text(), u"Bis Freitag"_s);
        QCOMPARE(screen->files().size(), 1);
        QVERIFY(snackText(screen).isEmpty());
    }
    // The photo was never sent to a report.
    QCOMPARE(m_env->server().count("POST", u"/api/me/sick-reports/9/attachments"_s), 0);
}

// Fills in all kinds of input before the send fails: an end, a photo and a message. Afterwards the
// button must be usable and each input unchanged, so that a second try needs no typing.
void SickReportScreenTest::failureKeepsEveryInput()
{
    m_env->server().on("POST", kOwnPath, Reply::json(500, Json{{"message", "Interner Fehler"}}));
    SickReportScreen *screen = open();
    QVERIFY(clickNamed(screen, u"sick-until-threeDays"_s));
    m_env->picker().queueFile(photo(), u"a.jpg"_s);
    QVERIFY(clickNamed(screen, u"sick-photo-file"_s));
    QVERIFY(waitForWidget(screen, u"sick-photo-row-0"_s));
    QVERIFY(typeIntoNamed(screen, u"sick-message"_s, u"Bestätigung folgt"_s));
    QVERIFY(clickNamed(screen, u"sick-send"_s));
    QVERIFY(waitUntil([&] { return snackText(screen) == u"Interner Fehler"_s; }));
    QVERIFY(screen->findChild<BusyButton *>(u"sick-send"_s)->isEnabled());
    QCOMPARE(findWidget<LimitedTextEdit>(screen, u"sick-message"_s)->text(), u"Bestätigung folgt"_s);
    QCOMPARE(screen->files().size(), 1);
    // Three days with today as the first end on 5 February, today plus two.
    QCOMPARE(screen->to(), std::optional<QDate>(kToday.addDays(2)));
    QCOMPARE(m_env->server().count("POST", kUploadPath), 0);
}

// Sending the files must not depend on the screen. It is closed between the POST of the report and
// its answer, which is the first to bring the id the uploads need; both files must still arrive,
// and in the order picked.
void SickReportScreenTest::filesReachTheServerAfterTheScreenClosed()
{
    // Without the delay the answer could come before dismiss(), and the test would no longer cover
    // a screen closed in between.
    m_env->server().on("POST", kOwnPath, Reply::json(201, answer(1).toJson()).delayed(300));
    m_env->server().on("POST", kUploadPath, Reply::json(201, Json{{"id", 12}, {"sickReportId", 5}, {"fileName", "x"}}));
    SickReportScreen *screen = open();
    m_env->picker().queueFile("erste", u"eins.jpg"_s);
    m_env->picker().queueFile("zweite", u"zwei.pdf"_s);
    QVERIFY(clickNamed(screen, u"sick-photo-file"_s));
    QVERIFY(waitForWidget(screen, u"sick-photo-row-0"_s));
    QVERIFY(clickNamed(screen, u"sick-photo-file"_s));
    QVERIFY(waitForWidget(screen, u"sick-photo-row-1"_s));
    QVERIFY(clickNamed(screen, u"sick-send"_s));
    // The user leaves while the report is on its way.
    auto *page = m_env->window()->findChild<DetailPage *>();
    QVERIFY(page);
    page->dismiss();
    QVERIFY(waitForWidgetGone(m_env->window(), u"sick-report"_s));
    QVERIFY(waitUntil([&] { return m_env->server().count("POST", kUploadPath) == 2; }, 8000));
    QList<QByteArray> sent;
    for (const HttpTestServer::Request &request : m_env->server().requests())
        if (request.method == "POST" && request.path == kUploadPath && request.part("file"))
            sent.append(request.part("file")->data);
    // The different contents make the order visible. The extra parentheses keep the comma in the
    // braces from splitting the macro's arguments.
    QCOMPARE(sent, (QList<QByteArray>{"erste", "zweite"}));
    QVERIFY(settle(m_env->scope()));
    // Nothing is shown for a screen that has gone.
    QVERIFY(!findWidget(m_env->window(), u"sick-report-detail"_s));
    QVERIFY(snackText(m_env->window()).isEmpty());
}

// The report itself succeeds with the default reply and only its photo is refused with 413. The
// user therefore lands on the report's page, which has to offer the retry, since the form with the
// photo is gone.
void SickReportScreenTest::failedUploadWaitsOnTheDetailPage()
{
    m_env->server().on("POST", kUploadPath,
                       Reply::json(413, Json{{"error", "FILE_TOO_LARGE"}, {"message", "Zu groß"}}));
    SickReportScreen *screen = open();
    m_env->picker().queueFile(photo(), u"a.jpg"_s);
    QVERIFY(clickNamed(screen, u"sick-photo-file"_s));
    QVERIFY(waitForWidget(screen, u"sick-photo-row-0"_s));
    QVERIFY(clickNamed(screen, u"sick-send"_s));
    QWidget *detail = waitForWidget(m_env->window(), u"sick-report-detail"_s, 8000);
    QVERIFY(detail);
    QVERIFY(waitUntil([&] {
        return snackText(m_env->window())
            == u"Das Foto konnte nicht hochgeladen werden – bitte in der Krankmeldung erneut anhängen."_s;
    }));
    QVERIFY(waitForWidget(m_env->window(), u"sick-upload-retry-1"_s));
    // The queue is kept in the scope per report, here number 5, and not in the screen. The refused
    // file stays in it with its error, which is what a retry can build on.
    const QList<SickUpload> queue = m_env->scope().read(sickUploadsProvider(activeSickUploadsKey(m_env->scope(), 5)));
    QCOMPARE(queue.size(), 1);
    QVERIFY(queue.first().error);
}

// Leaves the screen open past midnight. A start of "today" is a relative choice, so date, label
// and preview range all have to move on with the clock.
void SickReportScreenTest::todayFollowsTheClock()
{
    SickReportScreen *screen = open();
    QCOMPARE(screen->previewKey().from, kToday);
    QVERIFY(waitUntil([&] { return findWidget(screen, u"sick-preview-row-0"_s) != nullptr; }));
    // Five past midnight on Tuesday is enough for a new day. The label is awaited first; once it
    // shows the 4th, the key must cover the 4th to the 6th.
    m_env->setNow(QDateTime(kToday.addDays(1), QTime(0, 5)));
    QVERIFY(waitUntil([&] {
        return findWidget<QLabel>(screen, u"sick-start-text"_s)->accessibleName() == u"Ab heute, Di 04.02."_s;
    }));
    QCOMPARE(screen->previewKey().from, kToday.addDays(1));
    QCOMPARE(screen->previewKey().to, kToday.addDays(3));
    // The old key is no longer watched and goes.
    QVERIFY(waitUntil([&] {
        return !m_env->scope().exists(sickPreviewProvider(SickPreviewKey{kToday, kToday.addDays(2)}));
    }));
}

VELMORANTHIX_TEST_MAIN(SickReportScreenTest)

} // namespace sick_report_screen_test
#include "sick_report_screen_test.moc"
