// The member's report page: the just-sent form against the plain one, the
// state and closing lines, the marked days, the action bar by permissions,
// contacts and the watched clock, and the report shown through a failed refetch.

#include "features/sick/sick_report_detail_screen.h"

#include "core/widgets/busy_button.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/pill.h"
#include "core/widgets/sick_marks.h"
#include "core/widgets/state_views.h"
#include "features/sick/sick_providers.h"
#include "features/sick/sick_texts.h"

#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "sick_samples.h"
#include "sick_screen_env.h"

#include <QFloat16>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

namespace sick_detail_screen_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using namespace sick_screen_env;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The screen's clock stands at 10:00 on this day. The dates in the rows lie around it: Monday is
// 03.02., tomorrow is Do 06.02. and Friday is 07.02.
const QDate kToday(2025, 2, 5); // a Wednesday
// Belongs to report 5, the id that show() and the other tests pass to the screen.
const QString kReportPath = u"/api/sick-reports/5"_s;

// A missing label reads as an empty text, so a comparison with the expected wording fails cleanly
// and no null pointer is followed.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = findWidget<QLabel>(root, name);
    return label ? label->text() : QString();
}

} // namespace

class SickDetailScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void justSentAgainstPlain_data();
    void justSentAgainstPlain();
    void stateAndClosingLines_data();
    void stateAndClosingLines();
    void dayRows();
    void withdrawnDaysAreNoLongerSick();
    void actionBar_data();
    void actionBar();
    void failedRefetchKeepsTheLastReport();
    void nothingToShowGivesTheErrorView();

private:
    SickReportDetailScreen *show(const SickReportDto &served, std::optional<SickReportDto> handed, bool justSent);
    void serveContacts(const QList<StationContactDto> &list);

    std::unique_ptr<ScreenEnv> m_env;
};

// Gives every row its own environment with the defaults no attachments and no contacts. The report
// has no default here because each test serves its own.
void SickDetailScreenTest::init()
{
    m_env = std::make_unique<ScreenEnv>(QDateTime(kToday, QTime(10, 0)));
    m_env->server().on("GET", u"/api/sick-reports/5/attachments"_s, Reply::json(Json::array()));
    serveContacts({});
}

void SickDetailScreenTest::cleanup()
{
    m_env.reset();
}

// Registering the path again replaces the earlier list, so a test can override the empty one from
// init(), provided it does so before the screen loads.
void SickDetailScreenTest::serveContacts(const QList<StationContactDto> &list)
{
    m_env->server().on("GET", u"/api/stations/7/contacts"_s, Reply::json(contacts(7, u"Chirurgie 2"_s, list).toJson()));
}

// Places the screen with two possible sources for report 5: served is what the server answers,
// handed is what the opener already knew. It returns only when report and contacts have loaded and
// the screen has settled, so callers can check for missing widgets straight away.
SickReportDetailScreen *SickDetailScreenTest::show(const SickReportDto &served, std::optional<SickReportDto> handed,
                                                   bool justSent)
{
    // Registered before the screen is created, because the wait below needs the provider to get an
    // answer.
    m_env->server().on("GET", kReportPath, Reply::json(served.toJson()));
    auto *screen = m_env->place(new SickReportDetailScreen(m_env->scope(), 5, std::move(handed), justSent));
    // The lambda gives QVERIFY a function without a return value to leave, as show() itself
    // returns a pointer.
    [&] {
        QVERIFY(waitUntil([&] { return m_env->scope().read(sickReportProvider(5)).hasData(); }));
        QVERIFY(waitUntil([&] { return m_env->scope().read(mySickContactsProvider).hasData(); }));
        QVERIFY(settle(m_env->scope()));  // the screen shows both
    }();
    return screen;
}

// The title depends on justSent alone. The reminder to call needs both, a report just sent and one
// still active, so only the first row has it.
void SickDetailScreenTest::justSentAgainstPlain_data()
{
    QTest::addColumn<bool>("justSent");
    QTest::addColumn<SickReportStatus>("status");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("reminder");
    QTest::newRow("just sent") << true << SickReportStatus::Active << u"Krankmeldung"_s << true;
    QTest::newRow("just sent, no longer active") << true << SickReportStatus::Ended << u"Krankmeldung"_s << false;
    QTest::newRow("plain") << false << SickReportStatus::Active << u"Meine Krankmeldung"_s << false;
    QTest::newRow("just sent, then withdrawn") << true << SickReportStatus::Withdrawn << u"Krankmeldung"_s << false;
}

// Opens the page through pushSickReportDetail() and not through show(), because the title belongs
// to the surrounding DetailPage.
void SickDetailScreenTest::justSentAgainstPlain()
{
    QFETCH(bool, justSent);
    QFETCH(SickReportStatus, status);
    QFETCH(QString, title);
    QFETCH(bool, reminder);
    const SickReportDto r = report({.status = status, .from = kToday});
    m_env->server().on("GET", kReportPath, Reply::json(r.toJson()));
    m_env->window()->show();
    DetailPage *page = pushSickReportDetail(m_env->window(), m_env->scope(), 5, r, justSent);
    QVERIFY(page);
    QCOMPARE(page->title(), title);
    QVERIFY(waitForWidget(page, u"sick-summary"_s));
    // The greeting stays with a report that stands.
    const bool greeted = justSent && status != SickReportStatus::Withdrawn;
    QCOMPARE(findWidget(page, u"sick-sent-title"_s) != nullptr, greeted);
    if (greeted)
        QCOMPARE(labelText(page, u"sick-sent-title"_s), u"Krankmeldung gesendet"_s);
    QCOMPARE(findWidget(page, u"sick-call-reminder"_s) != nullptr, reminder);
    // Closes the page while the scope and server it uses still exist; cleanup() destroys them
    // afterwards.
    page->dismiss();
}

// The closing text has three forms: with an open end it adds a sentence about the following days,
// with a known end it drops that sentence, and an ended or withdrawn report says only that duties
// count again.
void SickDetailScreenTest::stateAndClosingLines_data()
{
    QTest::addColumn<SickReportDto>("report");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<bool>("attachments");
    const QString openClosing = u"Gilt ab sofort, auch an freien Tagen. Solange kein Ende feststeht, werden auch die "
                                u"nächsten Tage als krank markiert. Deine Dienste bleiben im Plan stehen – die "
                                u"Stationsleitung kümmert sich um Ersatz."_s;
    const QString endClosing = u"Gilt ab sofort, auch an freien Tagen. Deine Dienste bleiben im Plan stehen – die "
                               u"Stationsleitung kümmert sich um Ersatz."_s;
    const QString pastClosing = u"Ab dem Tag danach zählen deine Dienste wieder wie geplant."_s;
    // Monday lies before today, so the closing line says "ab sofort"; without an end date the
    // state line reads "Ende noch offen".
    QTest::newRow("open end") << report({.from = QDate(2025, 2, 3)}) << u"Krank ab Mo 03.02."_s
                              << u"Ende noch offen"_s << openClosing << true;
    QTest::newRow("with an end") << report({.from = QDate(2025, 2, 3), .until = QDate(2025, 2, 7)})
                                 << u"Krank ab Mo 03.02."_s << u"bis Fr 07.02."_s << endClosing << true;
    // A report for tomorrow starts tomorrow, not at once.
    QTest::newRow("starts tomorrow") << report({.from = kToday.addDays(1), .until = QDate(2025, 2, 7)})
                                     << u"Krank ab Do 06.02."_s << u"bis Fr 07.02."_s
                                     << u"Gilt ab Do 06.02., auch an freien Tagen. Deine Dienste bleiben im Plan stehen – "
                                        u"die Stationsleitung kümmert sich um Ersatz."_s
                                     << true;
    const SickReportDto ended = report({.status = SickReportStatus::Ended, .from = QDate(2025, 2, 3),
                                        .until = QDate(2025, 2, 4), .lastSickDay = QDate(2025, 2, 4)});
    // The expected period comes from sickPeriod() itself, so this row checks that the screen uses
    // that function and not how it words the range.
    QTest::newRow("ended") << ended << sickPeriod(ended) << u"gesund gemeldet"_s << pastClosing << true;
    const SickReportDto withdrawn = report({.status = SickReportStatus::Withdrawn, .from = QDate(2025, 2, 3)});
    // The only row without the attachments section: an ended report keeps it, a withdrawn one does
    // not.
    QTest::newRow("withdrawn") << withdrawn << sickPeriod(withdrawn) << u"zurückgezogen"_s << pastClosing << false;
}

void SickDetailScreenTest::stateAndClosingLines()
{
    QFETCH(SickReportDto, report);
    QFETCH(QString, period);
    QFETCH(QString, state);
    QFETCH(QString, closing);
    QFETCH(bool, attachments);
    // Nothing is handed in, so everything on the screen comes from the served report.
    SickReportDetailScreen *screen = show(report, std::nullopt, false);
    QVERIFY(waitForWidget(screen, u"sick-summary"_s));
    QCOMPARE(labelText(screen, u"sick-summary-period"_s), period);
    QCOMPARE(labelText(screen, u"sick-summary-state"_s), state);
    QCOMPARE(labelText(screen, u"sick-summary-closing"_s), closing);
    QCOMPARE(findWidget(screen, u"sick-attachments"_s) != nullptr, attachments);
    // No days yet: no plan for them.
    QVERIFY(findWidget(screen, u"sick-no-plan"_s));
}

// Written for a bug: a withdrawn report kept its days' red "krank" marks.
void SickDetailScreenTest::withdrawnDaysAreNoLongerSick()
{
    // Mixes a day that is still marked with one already restored. The marked day is the critical
    // one, since its own state alone would call for the red pill.
    const SickReportDto r = report({.status = SickReportStatus::Withdrawn, .from = QDate(2025, 2, 3),
                                    .days = {{QDate(2025, 2, 3), SickDayState::Marked},
                                             {QDate(2025, 2, 4), SickDayState::Restored}}});
    // Passed as just sent on purpose: the greeting must still be missing, which shows that the
    // withdrawal outweighs the flag.
    SickReportDetailScreen *screen = show(r, std::nullopt, true);
    QWidget *marked = waitForWidget(screen, u"sick-day-2025-02-03"_s);
    QVERIFY(marked);
    QVERIFY(!marked->findChild<Pill *>(u"sick-day-pill"_s));
    QVERIFY(findByText(marked, u"wie geplant"_s));
    QVERIFY(!findWidget(screen, u"sick-sent"_s));
    // A withdrawal the server has already handed back lists its days all the same.
    const SickReportDto back = report({.status = SickReportStatus::Withdrawn, .from = QDate(2025, 2, 3),
                                       .days = {{QDate(2025, 2, 3), SickDayState::Restored},
                                                {QDate(2025, 2, 4), SickDayState::Restored}}});
    m_env->server().on("GET", kReportPath, Reply::json(back.toJson()));
    // A new reply on the server changes nothing by itself; invalidating the provider makes it
    // fetch the report again.
    m_env->scope().invalidate(sickReportProvider(5));
    QVERIFY(waitForWidget(screen, u"sick-day-2025-02-04"_s));
    // Restored days are left out of a running report but listed for a withdrawn one, so the hint
    // about a missing plan must not appear here.
    QVERIFY(!findWidget(screen, u"sick-no-plan"_s));
    QVERIFY(!findWidget(screen, u"sick-day-pill"_s));
}

// Puts one day of each kind into a single report: marked, skipped, marked with a replacement, and
// restored. Each has its own display, and the restored one has no row at all.
void SickDetailScreenTest::dayRows()
{
    SickReportDto r = report({.from = QDate(2025, 2, 3),
                              .days = {{QDate(2025, 2, 3), SickDayState::Marked},
                                       {QDate(2025, 2, 4), SickDayState::Skipped},
                                       {QDate(2025, 2, 5), SickDayState::Marked},
                                       {QDate(2025, 2, 6), SickDayState::Restored}}});
    r.days[0].originalCode = u"F"_s;
    // The tags are deliberate. The row must show them literally, which proves that text from the
    // server is not rendered as markup.
    r.days[0].originalDescription = u"<i>Frühdienst</i> 06:30–14:30"_s;
    r.days[2].originalCode = u"N"_s;
    // This day has a label but no description, and its row is expected to show the label.
    r.days[2].originalLabel = u"Nacht"_s;
    // A replacement changes the display of a day that is still marked: the row says so and loses
    // the pill.
    r.days[2].coveredBy = UserRef{200, u"Bernd Berger"_s, {}};
    r.message = u"Bestätigung folgt <b>morgen</b>"_s;
    SickReportDetailScreen *screen = show(r, std::nullopt, false);
    QWidget *first = waitForWidget(screen, u"sick-day-2025-02-03"_s);
    QVERIFY(first);
    QVERIFY(findByText(first, u"<i>Frühdienst</i> 06:30–14:30"_s));
    QVERIFY(first->findChild<Pill *>(u"sick-day-pill"_s));
    QVERIFY(findByText(findWidget(screen, u"sick-day-2025-02-04"_s), u"frei – krank gemeldet"_s));
    // Needs no further wait, as the first row is already there and all rows come from the same
    // report.
    QWidget *covered = findWidget(screen, u"sick-day-2025-02-05"_s);
    QVERIFY(findByText(covered, u"Ersatz eingetragen"_s));
    QVERIFY(findByText(covered, u"Nacht"_s));
    QVERIFY(!covered->findChild<Pill *>(u"sick-day-pill"_s));
    // A restored day is no sick day.
    QVERIFY(!findWidget(screen, u"sick-day-2025-02-06"_s));
    QVERIFY(!findWidget(screen, u"sick-no-plan"_s));
    // The quotation marks are added by the screen; the message between them stays as written, tags
    // included.
    QCOMPARE(labelText(screen, u"sick-message-text"_s), u"„Bestätigung folgt <b>morgen</b>“"_s);
    // A QLabel guesses the format by default and would render the tags, so the plain format has to
    // be set explicitly. The text comparison above would not notice the difference.
    QCOMPARE(findWidget<QLabel>(screen, u"sick-message-text"_s)->textFormat(), Qt::PlainText);
}

void SickDetailScreenTest::actionBar_data()
{
    QTest::addColumn<SickReportDto>("report");
    QTest::addColumn<bool>("contact");
    QTest::addColumn<QStringList>("buttons");
    SickReportDto active = report({.from = QDate(2025, 2, 3)});
    // With neither contact nor permission no button remains, and then the whole action bar must be
    // missing.
    QTest::newRow("nothing allowed, no contact") << active << false << QStringList{};
    // The call button needs no permission, only a contact and an active report.
    QTest::newRow("contact, active") << active << true << QStringList{u"sick-call-first"_s};
    // Works on a copy, so the rows that use active keep a report without permissions.
    SickReportDto allowed = active;
    allowed.permissions.extend = true;
    allowed.permissions.end = true;
    allowed.permissions.withdraw = true;
    QTest::newRow("every permission") << allowed << true
                                      << QStringList{u"sick-call-first"_s, u"sick-extend"_s, u"sick-end"_s,
                                                     u"sick-withdraw"_s};
    const SickReportDto endedToday = report(
        {.status = SickReportStatus::Ended, .from = QDate(2025, 2, 3), .until = kToday, .lastSickDay = kToday});
    // No permission is set, yet the button appears because the last sick day is today by the
    // watched clock.
    QTest::newRow("ended today: extendable, no call") << endedToday << true << QStringList{u"sick-extend"_s};
    const SickReportDto endedYesterday = report({.status = SickReportStatus::Ended, .from = QDate(2025, 2, 3),
                                                 .until = kToday.addDays(-1), .lastSickDay = kToday.addDays(-1)});
    // The same report with its last day moved to yesterday, 04.02., loses the button: the
    // extension without a permission ends with that day.
    QTest::newRow("ended yesterday") << endedYesterday << true << QStringList{};
    SickReportDto permitted = endedYesterday;
    permitted.permissions.extend = true;
    // The server's permission counts on its own, even when the last sick day has passed.
    QTest::newRow("ended yesterday with the permission") << permitted << false << QStringList{u"sick-extend"_s};
}

void SickDetailScreenTest::actionBar()
{
    QFETCH(SickReportDto, report);
    QFETCH(bool, contact);
    QFETCH(QStringList, buttons);
    if (contact)
        serveContacts({sick_samples::contact(11, u"Stationsleitung"_s, u"0664 1"_s),
                       sick_samples::contact(12, u"Pflege"_s, u"0664 2"_s)});
    SickReportDetailScreen *screen = show(report, std::nullopt, false);
    QVERIFY(waitForWidget(screen, u"sick-summary"_s));
    const QStringList all{u"sick-call-first"_s, u"sick-extend"_s, u"sick-end"_s, u"sick-withdraw"_s};
    // Goes through all four buttons and compares in both directions, so an unexpected button fails
    // as well as a missing one. The name in the message tells which it was.
    for (const QString &name : all)
        QVERIFY2((findWidget(screen, name) != nullptr) == buttons.contains(name), qPrintable(name));
    QCOMPARE(findWidget(screen, u"sick-actions"_s) != nullptr, !buttons.isEmpty());
    if (buttons.contains(u"sick-call-first"_s))
        QCOMPARE(findWidget<BusyButton>(screen, u"sick-call-first"_s)->label(), u"Stationsleitung anrufen"_s);
}

void SickDetailScreenTest::failedRefetchKeepsTheLastReport()
{
    SickReportDto handed = report({.from = QDate(2025, 2, 3)});
    SickReportDto served = handed;
    // The handed report is open-ended and only the served one ends on 07.02., so the state line
    // reveals which of the two is on the screen.
    served.until = QDate(2025, 2, 7);
    SickReportDetailScreen *screen = show(served, handed, false);
    // The provider's report wins over the one handed in.
    QVERIFY(waitUntil([&] { return labelText(screen, u"sick-summary-state"_s) == u"bis Fr 07.02."_s; }));
    m_env->server().on("GET", kReportPath, Reply::json(500, Json{{"message", "kaputt"}}));
    m_env->scope().invalidate(sickReportProvider(5));
    // First waits until the provider really reports the error; checking earlier would only see the
    // screen from before the refetch.
    QVERIFY(waitUntil([&] { return m_env->scope().read(sickReportProvider(5)).hasError(); }, 8000));
    // Lets the screen react to the error, so the unchanged text below is a result and not just a
    // delay.
    QVERIFY(settle(m_env->scope()));
    QCOMPARE(labelText(screen, u"sick-summary-state"_s), u"bis Fr 07.02."_s);
    QVERIFY(!screen->findChild<ErrorView *>());
}

// Without a handed report and without an answer there is nothing to fall back on, so here the
// error view must appear.
void SickDetailScreenTest::nothingToShowGivesTheErrorView()
{
    m_env->server().on("GET", kReportPath, Reply::json(500, Json{{"message", "kaputt"}}));
    // Placed directly because show() waits for the report to have data, which cannot happen while
    // the server fails.
    auto *screen = m_env->place(new SickReportDetailScreen(m_env->scope(), 5, std::nullopt, false));
    QVERIFY(waitUntil([&] { return screen->findChild<ErrorView *>() != nullptr; }, 8000));
    // The working reply has to be registered before the click, since the retry button triggers the
    // next request.
    m_env->server().on("GET", kReportPath, Reply::json(report({.from = QDate(2025, 2, 3)}).toJson()));
    QVERIFY(clickText(screen, u"Erneut versuchen"_s));
    QVERIFY(waitForWidget(screen, u"sick-summary"_s, 8000));
}

VELMORANTHIX_TEST_MAIN(SickDetailScreenTest)

} // namespace sick_detail_screen_test
#include "sick_detail_screen_test.moc"
