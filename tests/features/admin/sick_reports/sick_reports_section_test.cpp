// The leads' sick reports: loading and empty states, the key figures, tabs
// and selection, the widths that switch the layout, a focus set elsewhere,
// reporting a member sick, and the list kept through a failed reload.

#include "features/admin/sick_reports/sick_report_lead_view.h"
#include "features/admin/sick_reports/sick_reports_section.h"

#include "core/router/app_router.h"
#include "core/settings/program_clock.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "features/admin/widgets/split_layout.h"
#include "features/sick/sick_providers.h"

#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "../sick_section_env.h"

#include <QFloat16>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

namespace sick_reports_section_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// A Monday, which the subtitle "ab Mo 10.03." relies on. The section's clock is set to the same
// day in init().
const QDate kToday(2025, 3, 10);
// The paths are written out for station 7 and have to match kStation, with which showSection
// builds the section.
const QString kReports = u"/api/stations/7/sick-reports"_s;
const QString kMembers = u"/api/stations/7/members"_s;
// The section's own margins around what its layout decides from.
constexpr int kSectionMargins = 32;

struct Figures {
    int sickToday = 0, openShifts = 0, unseen = 0, noCertificate = 0;
};

// By default a report is acknowledged and has a receipt date, so it adds nothing to the unseen
// figure or the one for missing certificates. A test removes exactly what it wants counted. The
// user's id follows from the report's, 1 giving 201.
SickReportDto current(qint64 id, const QString &name, QDate from = kToday, bool acknowledged = true)
{
    SickReportDto r = report({.id = id, .from = from, .acknowledged = acknowledged});
    r.user = UserRef{200 + id, name, std::nullopt};
    r.confirmationReceivedAt = QDateTime(from, QTime(12, 0), Qt::UTC);
    return r;
}

// Lies entirely in the past, from 20 to 15 days before kToday. The status can be changed because
// ended and withdrawn reports share the same tab.
SickReportDto done(qint64 id, const QString &name, SickReportStatus status = SickReportStatus::Ended)
{
    SickReportDto r = report({.id = id, .status = status, .from = kToday.addDays(-20),
                              .lastSickDay = kToday.addDays(-15), .acknowledged = true});
    r.user = UserRef{200 + id, name, std::nullopt};
    return r;
}

// Starts from an explicit array: a default Json value is null, so an empty list would otherwise be
// sent as null instead of [].
Json listJson(const QList<SickReportDto> &reports)
{
    Json array = Json::array();
    for (const SickReportDto &r : reports)
        array.push_back(r.toJson());
    return array;
}

// Without a position the key is left out altogether rather than sent as null.
Json member(qint64 id, const QString &name, bool active, std::optional<int> position = std::nullopt)
{
    Json json = {{"userId", id}, {"displayName", name.toStdString()}, {"role", "EMPLOYEE"}, {"active", active}};
    if (position)
        json["rotationPosition"] = *position;
    return json;
}

} // namespace

// Each test first registers its replies, then calls showSection and waits for widgets by object
// name. init() and cleanup() give each row its own server, scope and window, so request counts
// start at zero and no focus is left over from the row before.
class SickReportsSectionTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SickSectionEnv::prepareLook(); }
    void init();
    void cleanup() { m_env.reset(); }

    void beforeTheFirstLoadOnlyTheHeader();
    void anEmptyStation();
    void aRefusalShowsTheErrorView();
    void onlyDoneReports();
    void keyFigures_data();
    void keyFigures();
    void rowsMarkNewAndShortOfStaff();
    void tabsAndFiguresMoveTheSelection();
    void widthsSwitchTheLayout_data();
    void widthsSwitchTheLayout();
    void aFocusOpensOnce_data();
    void aFocusOpensOnce();
    void aNewerFocusWins();
    void reportingSickOffersActiveMembers();
    void membersFailureShowsNoDialog();
    void contactsGoToTheirSection();
    void aFailedReloadKeepsTheList();

private:
    SickReportsSection *showSection(int width = 1280);
    [[nodiscard]] QWidget *window() { return m_env->window(); }
    // Looked up anew on each call, so a test holds no pointer to a figure across a rebuild of the
    // section.
    [[nodiscard]] SickFigure *figure(const QString &key) { return findWidget<SickFigure>(window(), key); }
    // The report the shown lead view is of, from its text.
    // The report of the lead's view beside the list, 0 without one.
    [[nodiscard]] qint64 shownReportId()
    {
        // Searches the whole window, so it finds the view beside the list as well as one on a
        // pushed page. It waits up to two seconds itself, and a result of 0 lets the callers'
        // waitUntil simply try again.
        auto *view = qobject_cast<SickReportLeadView *>(waitForWidget(window(), u"sick-lead-view"_s, 2000));
        return view ? view->reportId() : 0;
    }
    [[nodiscard]] QString snackText() const { return m_env->snackText(); }

    std::unique_ptr<SickSectionEnv> m_env;
    // Not owned: it points into m_env and is valid from init() until cleanup().
    HttpTestServer *m_server = nullptr;
};

// The router and the clock are replaced before any section exists, so a section built later meets
// these from its first read. The clock stands still at 10:00 on kToday; otherwise the figure for
// today would depend on the day of the run.
void SickReportsSectionTest::init()
{
    m_env = std::make_unique<SickSectionEnv>();
    m_server = &m_env->server();
    ProviderScope &scope = m_env->scope();
    scope.overrideWith(appRouterProvider, [](Ref &) { return std::make_shared<AppRouter>(); });
    scope.overrideWithValue(clockProvider, ProgramClock([] { return QDateTime(kToday, QTime(10, 0)); }));
}

// The first load starts with the section, so the replies have to be registered before this call.
SickReportsSection *SickReportsSectionTest::showSection(int width)
{
    return m_env->show(new SickReportsSection(m_env->scope(), kStation), QSize(width, 820));
}

void SickReportsSectionTest::beforeTheFirstLoadOnlyTheHeader()
{
    Reply stalled = Reply::json(Json::array());
    // The reply is held back, which keeps the section in its first load for as long as the checks
    // take.
    stalled.stall = true;
    m_server->on("GET", kReports, stalled);
    showSection();
    QVERIFY(waitForWidget(window(), u"sick-reports-loading"_s));
    QVERIFY(waitForWidget(window(), u"loading-view"_s));
    QCOMPARE(findWidget(window(), u"loading-view"_s)->accessibleName(), u"Krankmeldungen werden geladen …"_s);
    // Reporting somebody sick and editing the contacts do not depend on the list, so both are
    // usable before it arrives.
    QVERIFY(findWidget(window(), u"sick-report-for"_s)->isEnabled());
    QVERIFY(findWidget(window(), u"sick-edit-contacts"_s)->isEnabled());
    // Two different checks: the figures already exist and are merely hidden, while the tabs and
    // the lead's view have not been built at all.
    QVERIFY(!findWidget(window(), u"sick-kpis"_s)->isVisible());
    QVERIFY(!findWidget(window(), u"sick-tab-active"_s));
    QVERIFY(!findWidget(window(), u"sick-lead-view"_s));
}

void SickReportsSectionTest::anEmptyStation()
{
    m_server->on("GET", kReports, Reply::json(Json::array()));
    showSection();
    QVERIFY(waitForWidget(window(), u"sick-reports-empty"_s));
    QVERIFY(waitForText(window(), u"Niemand krank gemeldet"_s));
    // No reports at all means no tabs and no figures. A station with nothing but done reports
    // keeps both, as onlyDoneReports shows.
    QVERIFY(!findWidget(window(), u"sick-tab-active"_s));
    QVERIFY(!findWidget(window(), u"sick-kpis"_s)->isVisible());
}

void SickReportsSectionTest::aRefusalShowsTheErrorView()
{
    // The first request is refused and the second succeeds, so the row at the end can come only
    // from the repeated request.
    m_server->onSequence("GET", kReports,
                         {Reply::json(403, {{"error", "FORBIDDEN"}, {"message", "Keine Admin-Rechte für diese Station."}}),
                          Reply::json(listJson({current(1, u"Anna Huber"_s)}))});
    showSection();
    QVERIFY(waitForText(window(), u"Keine Admin-Rechte für diese Station."_s));
    QVERIFY(findWidget(window(), u"sick-report-for"_s)->isEnabled());
    QVERIFY(!findWidget(window(), u"sick-kpis"_s)->isVisible());
    QVERIFY(waitUntil([&] { return !window()->findChildren<ErrorView *>().isEmpty(); }));
    // The error view's own button has to start the load again; nothing else in this test does.
    QVERIFY(click(window()->findChildren<ErrorView *>().first()->emptyState()->actionButton()));
    QVERIFY(waitForWidget(window(), u"sick-report-1"_s));
}

void SickReportsSectionTest::onlyDoneReports()
{
    // One ended and one withdrawn report: both belong to the done tab, which therefore counts 2.
    m_server->on("GET", kReports,
                 Reply::json(listJson({done(1, u"Anna Huber"_s), done(2, u"Bernd Maier"_s, SickReportStatus::Withdrawn)})));
    showSection();
    QVERIFY(waitForWidget(window(), u"sick-list-empty"_s));
    QCOMPARE(findWidget<QLabel>(window(), u"sick-list-empty"_s)->text(), u"Derzeit ist niemand krank gemeldet."_s);
    for (const QString &key :
         {u"sick-kpi-active"_s, u"sick-kpi-understaffed"_s, u"sick-kpi-unseen"_s, u"sick-kpi-certificate"_s}) {
        QCOMPARE(figure(key)->count(), 0);
        // A figure of zero has a tone of its own, so it does not look like something to act on.
        QCOMPARE(figure(key)->tone(), SickFigure::Tone::Zero);
    }
    QVERIFY(waitForText(window(), u"Keine Krankmeldung ausgewählt"_s));
    QCOMPARE(visibleText(findWidget(window(), u"sick-tab-done"_s)), u"Erledigt 2"_s);
}

void SickReportsSectionTest::keyFigures_data()
{
    QTest::addColumn<QList<SickReportDto>>("reports");
    QTest::addColumn<QList<int>>("counts");  // today, open duties, unseen, without certificate

    // Not yet begun, so nobody is sick today, but unacknowledged, so it already counts as unseen.
    SickReportDto tomorrow = current(1, u"Anna Huber"_s, kToday.addDays(1), false);
    QTest::newRow("starting tomorrow") << QList<SickReportDto>{tomorrow} << QList<int>{0, 0, 1, 0};

    // A receipt date or an uploaded file is enough. Of these three reports the first has the date,
    // the second a file and the third neither, which leaves one without a certificate. All three
    // begin today, hence the 3.
    SickReportDto paper = current(1, u"Anna Huber"_s);
    SickReportDto file = current(2, u"Bernd Maier"_s);
    file.confirmationReceivedAt.reset();
    file.attachmentCount = 1;
    SickReportDto nothing = current(3, u"Clara Berger"_s);
    nothing.confirmationReceivedAt.reset();
    QTest::newRow("receipt on paper, one file, nothing") << QList<SickReportDto>{paper, file, nothing}
                                                         << QList<int>{3, 0, 0, 1};

    // The figure adds up duties rather than reports: 3 and 2 make 5. The 4 of the ended report are
    // left out.
    SickReportDto three = current(1, u"Anna Huber"_s);
    three.understaffedShifts = 3;
    SickReportDto two = current(2, u"Bernd Maier"_s);
    two.understaffedShifts = 2;
    SickReportDto ended = done(3, u"Clara Berger"_s);
    ended.understaffedShifts = 4;
    QTest::newRow("understaffed 3 and 2") << QList<SickReportDto>{three, two, ended} << QList<int>{2, 5, 0, 0};
}

void SickReportsSectionTest::keyFigures()
{
    QFETCH(QList<SickReportDto>, reports);
    QFETCH(QList<int>, counts);
    m_server->on("GET", kReports, Reply::json(listJson(reports)));
    showSection();
    QVERIFY(waitForWidget(window(), u"sick-kpis"_s));
    // The same order as in the counts column; the index connects the two and also picks the tone.
    const QStringList keys = {u"sick-kpi-active"_s, u"sick-kpi-understaffed"_s, u"sick-kpi-unseen"_s,
                              u"sick-kpi-certificate"_s};
    for (int index = 0; index < keys.size(); ++index) {
        SickFigure *shown = figure(keys[index]);
        QCOMPARE(shown->count(), counts[index]);
        // Zero comes first whatever the figure. Above zero, the missing certificates at index 3
        // are a warning and the other three are an alert.
        const SickFigure::Tone tone = counts[index] == 0 ? SickFigure::Tone::Zero
                                      : index == 3       ? SickFigure::Tone::Warning
                                                         : SickFigure::Tone::Alert;
        QCOMPARE(shown->tone(), tone);
    }
    QCOMPARE(figure(u"sick-kpi-unseen"_s)->accessibleName(), u"Noch nicht gesehen: "_s + QString::number(counts[2]));
    // A report starting tomorrow is a current one all the same.
    QCOMPARE(visibleText(findWidget(window(), u"sick-tab-active"_s)),
             u"Aktuell "_s + QString::number(std::count_if(reports.cbegin(), reports.cend(), [](const auto &r) {
                 return r.status == SickReportStatus::Active;
             })));
}

void SickReportsSectionTest::rowsMarkNewAndShortOfStaff()
{
    SickReportDto one = current(1, u"Anna Huber"_s, kToday, false);
    // A single open duty is written without a number, "Dienst offen"; from two on the number is
    // named, as in the second row.
    one.understaffedShifts = 1;
    SickReportDto seen = current(2, u"Bernd Maier"_s);
    seen.understaffedShifts = 2;
    m_server->on("GET", kReports, Reply::json(listJson({one, seen})));
    showSection();
    QWidget *row = waitForWidget(window(), u"sick-report-1"_s);
    QVERIFY(row);
    QVERIFY(findWidget(row, u"sick-report-new-1"_s));
    QCOMPARE(findWidget<QLabel>(row, u"sick-report-subtitle"_s)->text(), u"ab Mo 10.03. · Ende offen · Dienst offen"_s);
    QWidget *other = findWidget(window(), u"sick-report-2"_s);
    // This report is acknowledged, so the mark for new ones must be missing from its row.
    QVERIFY(!findWidget(other, u"sick-report-new-2"_s));
    QVERIFY(findWidget<QLabel>(other, u"sick-report-subtitle"_s)->text().endsWith(u" · 2 Dienste offen"_s));
}

void SickReportsSectionTest::tabsAndFiguresMoveTheSelection()
{
    m_server->on("GET", kReports,
                 Reply::json(listJson({current(1, u"Anna Huber"_s), current(2, u"Bernd Maier"_s),
                                       done(3, u"Clara Berger"_s), done(4, u"Dora Egger"_s)})));
    SickReportsSection *section = showSection();
    QVERIFY(waitForWidget(window(), u"sick-report-1"_s));
    // The checks below need the wide layout, where a selection is marked in the list and shown
    // beside it.
    QVERIFY(section->isWide());
    // Nothing has been clicked yet: the first report of the tab is selected by itself.
    QCOMPARE(shownReportId(), qint64(1));
    QVERIFY(findWidget<SickReportTile>(window(), u"sick-report-1"_s)->marked());

    QVERIFY(clickNamed(window(), u"sick-tab-done"_s));
    QVERIFY(waitForWidget(window(), u"sick-report-3"_s));
    // Changing the tab moves the selection to the first report there. The next step picks the
    // second, so that a kept selection can be told from this default.
    QCOMPARE(shownReportId(), qint64(3));
    QVERIFY(click(waitForWidget(window(), u"sick-report-4"_s)));
    QVERIFY(waitUntil([&] { return shownReportId() == 4; }));

    // A key figure changes the list like the tab does but leaves the selection alone: report 4
    // stays open although the current list does not contain it, so neither row is marked.
    QVERIFY(clickNamed(window(), u"sick-kpi-unseen"_s));
    QVERIFY(waitForWidget(window(), u"sick-report-1"_s));
    QVERIFY(!section->showsDone());
    QCOMPARE(shownReportId(), qint64(4));
    for (const QString &key : {u"sick-report-1"_s, u"sick-report-2"_s})
        QVERIFY(!waitForWidget<SickReportTile>(window(), key)->marked());

    // Back on the tab itself: its first report again.
    QVERIFY(clickNamed(window(), u"sick-tab-active"_s));
    QVERIFY(waitUntil([&] { return shownReportId() == 1; }));
}

// Each threshold is tested from both sides: the figures go from two to four columns at 640, and
// the list and the report stand side by side from 760.
void SickReportsSectionTest::widthsSwitchTheLayout_data()
{
    QTest::addColumn<int>("width");  // what the section's layout gets
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("columns");
    QTest::newRow("639") << 639 << false << 2;
    QTest::newRow("640") << 640 << false << 4;
    QTest::newRow("759") << 759 << false << 4;
    QTest::newRow("760") << 760 << true << 4;
}

void SickReportsSectionTest::widthsSwitchTheLayout()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    QFETCH(int, columns);
    m_server->on("GET", kReports, Reply::json(listJson({current(1, u"Anna Huber"_s), current(2, u"Bernd Maier"_s)})));
    // The window has to be wider than the layout by the margins: a layout of 760 needs a window of
    // 792.
    SickReportsSection *section = showSection(width + kSectionMargins);
    QVERIFY(waitForWidget(window(), u"sick-report-1"_s));
    // Both values are awaited together, since the layout may settle only after the first row has
    // appeared.
    QVERIFY(waitUntil([&] { return section->figures()->columns() == columns && section->isWide() == wide; }));
    // Confirms the margins assumed above. If they changed, this line would fail, instead of the
    // thresholds being tested at the wrong widths.
    QCOMPARE(availableWidthOf(section->figures()), qreal(width));
    QCOMPARE(findWidget(window(), u"sick-lead-view"_s) != nullptr, wide);
    if (wide)
        return;
    // Narrow: rows end in a chevron and a tap pushes the report's page.
    QVERIFY(click(waitForWidget(window(), u"sick-report-2"_s)));
    QVERIFY(waitUntil([&] { return detailPagesOver(window()).size() == 1; }));
    QCOMPARE(shownReportId(), qint64(2));
}

// Report 99 is not in the list. It has to open all the same, and the list then stays on the
// current reports.
void SickReportsSectionTest::aFocusOpensOnce_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qint64>("focus");
    QTest::addColumn<bool>("showsDone");
    QTest::newRow("wide, a done report") << 1280 << qint64(3) << true;
    QTest::newRow("wide, outside the list") << 1280 << qint64(99) << false;
    QTest::newRow("narrow, a current report") << 400 << qint64(2) << false;
    QTest::newRow("narrow, outside the list") << 400 << qint64(99) << false;
}

void SickReportsSectionTest::aFocusOpensOnce()
{
    QFETCH(int, width);
    QFETCH(qint64, focus);
    QFETCH(bool, showsDone);
    m_server->on("GET", kReports,
                 Reply::json(listJson({current(1, u"Anna Huber"_s), current(2, u"Bernd Maier"_s),
                                       done(3, u"Clara Berger"_s)})));
    ProviderScope &scope = m_env->scope();
    // Set before the section exists, so the section has to pick up a focus that is already
    // waiting.
    scope.controller(sickReportFocusProvider).set(focus);
    SickReportsSection *section = showSection(width);
    QVERIFY(waitUntil([&] { return shownReportId() == focus; }));
    QCOMPARE(scope.read(sickReportFocusProvider), std::nullopt);
    QCOMPARE(section->showsDone(), showsDone);
    // The threshold as a window width: 760 plus 32 is 792, so 1280 is wide and 400 is narrow.
    const bool wide = width >= 760 + kSectionMargins;
    // In the wide layout the report appears beside the list and no page is pushed; in the narrow
    // one exactly one is.
    QCOMPARE(detailPagesOver(window()).size(), wide ? 0 : 1);

    // Reloads rebuild the section; the focus was acted on already.
    scope.invalidate(stationSickReportsProvider(kStation));
    QVERIFY(waitUntil([&] { return m_server->count("GET", kReports) == 2; }));
    // That no second page opens can be checked only once the reload has been worked off; looking
    // earlier would pass without proving anything.
    QVERIFY(settle(scope));
    QCOMPARE(detailPagesOver(window()).size(), wide ? 0 : 1);
    if (wide)
        QCOMPARE(section->effectiveSelection(), std::optional<qint64>(focus));
}

void SickReportsSectionTest::aNewerFocusWins()
{
    m_server->on("GET", kReports,
                 Reply::json(listJson({current(1, u"Anna Huber"_s), current(2, u"Bernd Maier"_s),
                                       done(3, u"Clara Berger"_s)})));
    SickReportsSection *section = showSection();
    QVERIFY(waitForWidget(window(), u"sick-report-1"_s));
    ProviderScope &scope = m_env->scope();
    // The section is already showing here, unlike in aFocusOpensOnce. Both values are set without
    // returning to the event loop in between, and the later one must win.
    scope.controller(sickReportFocusProvider).set(qint64(2));
    scope.controller(sickReportFocusProvider).set(qint64(3));
    QVERIFY(waitUntil([&] { return shownReportId() == 3; }));
    QVERIFY(section->showsDone());
    QCOMPARE(scope.read(sickReportFocusProvider), std::nullopt);
}

void SickReportsSectionTest::reportingSickOffersActiveMembers()
{
    m_server->on("GET", kReports, Reply::json(listJson({current(1, u"Anna Huber"_s)})));
    m_server->on("GET", kMembers,
                 Reply::json(Json::array({member(31, u"Bernd Maier"_s, true, 2), member(32, u"Clara Berger"_s, false, 1),
                                          member(33, u"Dora Egger"_s, true, 1)})));
    showSection();
    QVERIFY(waitForWidget(window(), u"sick-report-1"_s));
    QVERIFY(clickNamed(window(), u"sick-report-for"_s));
    QWidget *dialog = waitForWidget(window(), u"sick-pick-person"_s);
    QVERIFY(dialog);
    QVERIFY(waitForText(dialog, u"Wer ist krank?"_s));
    QVERIFY(waitForWidget(dialog, u"sick-pick-31"_s));
    QVERIFY(waitForWidget(dialog, u"sick-pick-33"_s));
    QVERIFY(!findWidget(dialog, u"sick-pick-32"_s));
    // In the writing order.
    QVERIFY(findWidget(dialog, u"sick-pick-33"_s)->y() < findWidget(dialog, u"sick-pick-31"_s)->y());

    QVERIFY(clickNamed(dialog, u"sick-pick-31"_s));
    // The page is looked up again on each try, because it does not exist until the choice has been
    // handled.
    QVERIFY(waitUntil([&] {
        auto *page = window()->findChild<DetailPage *>();
        return page && findWidget(page, u"sick-report"_s) && page->title() == u"Krank melden: Bernd Maier"_s;
    }));
    QVERIFY(waitForWidgetGone(window(), u"sick-pick-person"_s));
}

void SickReportsSectionTest::membersFailureShowsNoDialog()
{
    m_server->on("GET", kReports, Reply::json(listJson({current(1, u"Anna Huber"_s)})));
    m_server->on("GET", kMembers, Reply::json(403, {{"error", "FORBIDDEN"}, {"message", "Keine Berechtigung."}}));
    showSection();
    QVERIFY(waitForWidget(window(), u"sick-report-1"_s));
    QVERIFY(clickNamed(window(), u"sick-report-for"_s));
    // The message shows that the refusal has arrived, so the missing dialog checked below is a
    // result and not just a delay.
    QVERIFY(waitUntil([&] { return !snackText().isEmpty(); }));
    QCOMPARE(snackText(), u"Keine Berechtigung."_s);
    QVERIFY(!findWidget(window(), u"sick-pick-person"_s));
}

void SickReportsSectionTest::contactsGoToTheirSection()
{
    m_server->on("GET", kReports, Reply::json(Json::array()));
    showSection();
    // Clicked without waiting for the list, since the button is usable while it loads.
    QVERIFY(clickNamed(window(), u"sick-edit-contacts"_s));
    QCOMPARE(m_env->scope().read(appRouterProvider)->location(), u"/admin/contacts"_s);
}

void SickReportsSectionTest::aFailedReloadKeepsTheList()
{
    m_server->onSequence("GET", kReports,
                         {Reply::json(listJson({current(1, u"Anna Huber"_s), current(2, u"Bernd Maier"_s)})),
                          Reply::json(500, {{"message", "Serverfehler"}})});
    SickReportsSection *section = showSection();
    QVERIFY(waitForWidget(window(), u"sick-report-2"_s));
    // Selects the second report on purpose: the first is selected by default, so only the second
    // can show that the selection survives the reload.
    QVERIFY(click(findWidget(window(), u"sick-report-2"_s)));
    // Connected before the trigger, so that the signal cannot be missed.
    QSignalSpy finished(section->refreshAction(), &RefreshAction::finished);
    section->refreshAction()->trigger();
    QVERIFY(waitUntil([&] { return finished.size() == 1; }));
    QCOMPARE(finished.first().first().toBool(), false);
    // The second request proves that the reload went to the server and failed there, rather than
    // not being sent at all.
    QCOMPARE(m_server->count("GET", kReports), 2);
    QVERIFY(waitForWidget(window(), u"sick-report-1"_s));
    QVERIFY(findWidget(window(), u"sick-tab-active"_s));
    QCOMPARE(figure(u"sick-kpi-active"_s)->count(), 2);
    QCOMPARE(shownReportId(), qint64(2));
}

VELMORANTHIX_TEST_MAIN(SickReportsSectionTest)

} // namespace sick_reports_section_test
#include "sick_reports_section_test.moc"
