// The plan review end to end: the real route "/plan" with the signed-in
// fixture and the roster fixture plan on the loopback server; the findings
// view hands its finding to the roster, the staffing day card follows the
// pointer, and the plan leaves as PDF and CSV only through the platform fakes.

#include "core/models/plan_models.h"
#include "core/session/month_cursor.h"
#include "core/state/provider.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "features/plan/detail_target.h"
#include "features/plan/plan_providers.h"
#include "features/plan/plan_screen.h"
#include "features/plan/plan_view.h"
#include "features/plan/widgets/plan_export.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "support/app_fixture.h"
#include "support/grid_helpers.h"
#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace plan_review_screen_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The signed-in user is the first person of the roster fixture and the findings belong to the
// second, so a selection that lands on the user's own row would be noticed.
constexpr qint64 kMe = kRosterFixtureFirstUser;
constexpr qint64 kColleague = kRosterFixtureFirstUser + 1;
const QDate kFindingDay(2025, 3, 12);

FixtureUser lead()
{
    FixtureUser user;
    user.id = kMe;
    user.displayName = u"Anna Gruber"_s;
    // Station 7 has to agree with the paths that openPlan() answers, as the requests are made for
    // a station of the signed-in user.
    user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    return user;
}

// The fixture plan with two findings only: a colleague's cell and the plan as a whole.
MonthPlanPtr reviewPlan()
{
    const MonthPlanPtr base = rosterFixturePlan({.people = 8, .groups = 2});
    // One finding for each kind of target: a person with a day, a person without a day, and the
    // plan with neither. What a click leads to depends on which of these fields are set.
    Finding cell;
    cell.ruleId = u"R02"_s;
    cell.severity = Severity::Warning;
    cell.userId = kColleague;
    cell.date = kFindingDay;
    cell.title = u"Ruhezeit unterschritten"_s;
    // Copies severity and person from the cell finding, then clears the day, so this one too is a
    // warning about the colleague.
    Finding row = cell;
    row.ruleId = u"R10"_s;
    row.date = std::nullopt;
    row.title = u"Monatssoll überschritten"_s;
    Finding plan;
    plan.ruleId = u"R11"_s;
    plan.severity = Severity::Info;
    plan.title = u"Wochenenden ungleich verteilt"_s;
    // The totals are written by hand and must match the list below: cell and row are the two
    // warnings, the plan finding is the one info. The chips and filter texts are checked against
    // these numbers.
    ValidationSummaryDto summary;
    summary.warnings = 2;
    summary.infos = 1;
    const ValidationDto &v = base->validation();
    // The fixture plan is const, so a copy is made with the new findings. The summaries for people
    // and days and the version are carried over, which keeps the rest of the roster as the fixture
    // built it.
    return std::make_shared<const MonthPlanDto>(
        base->copyWith(ValidationDto(summary, {cell, row, plan}, v.employeeSummaries(), v.daySummaries()), base->version()));
}

} // namespace

class PlanReviewScreenTest : public QObject {
    Q_OBJECT

private:
    // Owns the server, the window and the platform fakes of one test; replaced for each test so
    // that requests and recorded calls do not add up.
    std::unique_ptr<AppFixture> m_app;
    MonthPlanPtr m_plan;
    // Borrowed from the window, like the grid below. Both are set by openPlan() and are valid
    // until cleanup().
    PlanView *m_view = nullptr;
    RosterGridView *m_grid = nullptr;

    [[nodiscard]] HttpTestServer &server() { return m_app->server(); }

    // Brings the app to the point where the roster of March 2025 is on screen. The order matters:
    // sign-in and replies come before the start, because the route loads its data as soon as it
    // opens. False means the app did not start or the grid did not appear in time.
    [[nodiscard]] bool openPlan(QSize size = QSize(1280, 820))
    {
        m_plan = reviewPlan();
        m_app->signIn(lead());
        server().on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(m_plan->toJson()));
        // The list of plans has to tell the same story as the plan itself, so id and status are
        // taken from it.
        PlanSummaryDto summary;
        summary.id = m_plan->id();
        summary.year = 2025;
        summary.month = 3;
        summary.status = m_plan->status();
        server().on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array({summary.toJson()})));
        if (!m_app->start(u"/plan"_s, size))
            return false;
        // The app would otherwise show the month its cursor starts with, while the plan reply
        // registered above is for 2025/3 only.
        m_app->scope().controller(planMonthProvider).set(YearMonth(2025, 3));
        // Looks the widgets up again in each round, so the members hold what the last round found.
        // A visible grid is not enough: it also needs a snapshot, and the view's key must already
        // be on March, or a test could act on the month shown before.
        return waitUntil([this] {
            auto *screen = findWidget<PlanScreen>(m_app->window(), u"plan-screen"_s);
            m_view = screen ? screen->view() : nullptr;
            m_grid = m_view ? m_view->gridCard()->grid() : nullptr;
            return m_grid && m_grid->isVisible() && m_grid->snapshot() && m_view->key().month == YearMonth(2025, 3);
        }, 10000);
    }

    // The start rebuilds the grid a few times (neighbour months, activity); new
    // content ends a pending hover, so hover tests wait for a still grid: every
    // request answered and its answer shown, with no rebuild in that round.
    // (Waiting for a quiet spell instead lost the hover under load, when an
    // answer came after the spell.)
    [[nodiscard]] bool waitForQuietGrid()
    {
        return waitUntil([&] {
            // Compares the snapshot before and after a settled round. If it was replaced
            // meanwhile, the round does not count and another one follows.
            const RosterSnapshotPtr before = m_grid->snapshot();
            return m_app->settle() && m_grid->snapshot() == before;
        }, 10000);
    }

    // Returns an empty string when no bar is shown, so callers can wait for a text without a check
    // for null.
    [[nodiscard]] QString snackText() const
    {
        SnackBar *bar = SnackBar::current(m_app->window());
        return bar ? bar->text() : QString();
    }

    // Null when no open overlay has the name; the tests use this both to wait for the findings to
    // open and to wait until they are gone.
    [[nodiscard]] QWidget *overlayNamed(const QString &name) const
    {
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(m_app->window())) {
            if (overlay->objectName() == name)
                return overlay;
        }
        return nullptr;
    }

    // Clicks the finding tile of that title in the open findings view.
    [[nodiscard]] bool clickTile(const QString &title)
    {
        auto *list = waitForWidget<QListView>(m_app->window(), u"findings-list"_s);
        if (!list)
            return false;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            // The title is only the end of the tile's text, so the comparison includes the ": "
            // before it. A title that merely ends in the same words does not match.
            if (index.data().toString().endsWith(u": "_s + title)) {
                // Must come before visualRect(): the rectangle of a row scrolled out of view lies
                // outside the viewport, and the click would miss it.
                list->scrollTo(index);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                // Says that the click was sent, not that it had an effect; callers wait for the
                // result themselves.
                return true;
            }
        }
        return false;
    }

private Q_SLOTS:
    // Runs once for the whole class. The fonts are loaded before the theme is built, and they must
    // be there before the first window, as text widths take part in the layout.
    void initTestCase()
    {
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        installAppTheme(buildAppTheme());
    }

    void init() { m_app = std::make_unique<AppFixture>(); }
    // Runs after each row, also after a failed check. The borrowed pointers are cleared first, so
    // that none outlives the window that goes with the fixture.
    void cleanup()
    {
        m_view = nullptr;
        m_grid = nullptr;
        m_app.reset();
    }

    // --- Findings

    void chosenFindingSelectsItsCell_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("form");
        // The second column names the panel expected inside the overlay: the same view is a dialog
        // in a wide window and a full page in a narrow one.
        QTest::newRow("wide: a dialog") << QSize(1280, 820) << u"overlay-dialog"_s;
        QTest::newRow("narrow: a page over the shell") << QSize(400, 700) << u"overlay-page"_s;
    }

    void chosenFindingSelectsItsCell()
    {
        QFETCH(QSize, size);
        QFETCH(QString, form);
        QVERIFY(openPlan(size));
        // The chip depends on the loaded plan and may come a little after the grid, so it is
        // awaited before the click.
        QVERIFY(waitUntil([&] { return findWidget(m_view, u"summary-WARNING"_s) != nullptr; }));
        QVERIFY(clickNamed(m_view, u"summary-WARNING"_s));
        QWidget *overlay = nullptr;
        // Keeps the pointer found in the condition for the checks that follow, and waits for
        // visibility as well as existence.
        QVERIFY(waitUntil([&] { return (overlay = overlayNamed(u"plan-findings-overlay"_s)) && overlay->isVisible(); }));
        QWidget *panel = findWidget(overlay, form);
        QVERIFY(panel);
        if (form == u"overlay-dialog"_s) {
            // At most 760 wide and 85 % of the window's height; a long list takes all of it.
            QCOMPARE(panel->width(), 760);
            // The 820 is the window height of the wide row: 820 * 0.85 gives 697. Changing that
            // row's size means changing this line.
            QCOMPARE(panel->height(), int(820 * 0.85));
        } else {
            // The page has no margin: it covers the full window, 400 by 700 in this row.
            QCOMPARE(panel->geometry(), m_app->window()->rect());
        }
        QCOMPARE(findWidget<QLabel>(overlay, u"findings-title"_s)->text(), u"Befunde – März 2025"_s);
        // Opened from the warning chip: only warnings are on, the others still count.
        QVERIFY(findWidget<QAbstractButton>(overlay, u"filter-WARNING"_s)->isChecked());
        QVERIFY(!findWidget<QAbstractButton>(overlay, u"filter-INFO"_s)->isChecked());
        QCOMPARE(findWidget<QAbstractButton>(overlay, u"filter-INFO"_s)->text(), u"1 Hinweis"_s);
        QCOMPARE(findWidget<QAbstractButton>(overlay, u"filter-WARNING"_s)->text(), u"2 Warnungen"_s);

        // From here the choice is followed through: the overlay closes, the finding's person and
        // day become the selection, and the grid takes the focus so the keyboard goes on from
        // there.
        QVERIFY(clickTile(u"Ruhezeit unterschritten"_s));
        QVERIFY(waitUntil([&] { return !overlayNamed(u"plan-findings-overlay"_s); }));
        QVERIFY(waitUntil([&] { return m_view->state().selected() == CellRef(kColleague, kFindingDay); }));
        QVERIFY(waitUntil([&] { return m_grid->hasFocus(); }));
        // A selected cell could still be scrolled out of sight. A visible width above 0 shows that
        // the grid has moved to it, which matters most in the narrow window.
        QVERIFY(waitUntil([&] { return m_grid->visibleCellRect(m_grid->cellOf(CellRef(kColleague, kFindingDay))).width() > 0; }));
    }

    // A finding of a person without a day opens that person's row in the panel.
    void chosenFindingOfAPersonShowsTheRow()
    {
        QVERIFY(openPlan());
        QVERIFY(waitUntil([&] { return findWidget(m_view, u"summary-WARNING"_s) != nullptr; }));
        QVERIFY(clickNamed(m_view, u"summary-WARNING"_s));
        QVERIFY(clickTile(u"Monatssoll überschritten"_s));
        QVERIFY(waitUntil([&] { return !overlayNamed(u"plan-findings-overlay"_s); }));
        // The alternative is checked before std::get, which would throw for any other kind of
        // target while the wait is still going on.
        QVERIFY(waitUntil([&] {
            const auto &target = m_view->state().target();
            return target && std::holds_alternative<RowTarget>(*target)
                && std::get<RowTarget>(*target).userId == kColleague;
        }));
        // The finding has no day, so there is no cell to select.
        QVERIFY(!m_view->state().selected());
    }

    // Written for a bug: the painted tiles were cells whose toggle ticked
    // nothing; a finding is chosen by press, a group header is read only.
    void findingsToAssistiveTechnology()
    {
        QVERIFY(openPlan());
        QVERIFY(waitUntil([&] { return findWidget(m_view, u"summary-WARNING"_s) != nullptr; }));
        QVERIFY(clickNamed(m_view, u"summary-WARNING"_s));
        auto *view = waitForWidget<QListView>(m_app->window(), u"findings-list"_s);
        QVERIFY(view);
        // The list widget can exist before its rows do. More than one row means a group header and
        // at least one finding, which the steps below rely on.
        QVERIFY(waitUntil([&] { return view->isVisible() && view->model()->rowCount() > 1; }));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), u"Befunde"_s);
        // The first child is a group header, as findings are listed under their groups.
        QAccessibleInterface *header = list->child(0);
        QCOMPARE(header->role(), QAccessible::Heading);
        QVERIFY(header->actionInterface()->actionNames().isEmpty());
        QAccessibleInterface *chosen = nullptr;
        // Searches by the accessible name, the text a screen reader would speak, and not by
        // position, so the order of the groups may change.
        for (int i = 0; i < list->childCount(); ++i) {
            if (list->child(i)->text(QAccessible::Name).endsWith(u": Monatssoll überschritten"_s))
                chosen = list->child(i);
        }
        QVERIFY(chosen);
        QCOMPARE(chosen->role(), QAccessible::ListItem);
        // Press is the only action offered; a toggle would promise a tick that a finding does not
        // have.
        QCOMPARE(chosen->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // Pressing through the accessibility interface must end where the mouse click does:
        // overlay closed, row of the colleague in the panel.
        chosen->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(waitUntil([&] { return !overlayNamed(u"plan-findings-overlay"_s); }));
        QVERIFY(waitUntil([&] {
            const auto &target = m_view->state().target();
            return target && std::holds_alternative<RowTarget>(*target)
                && std::get<RowTarget>(*target).userId == kColleague;
        }));
    }

    void closingTheFindingsHandsBackNothing()
    {
        QVERIFY(openPlan());
        QVERIFY(waitUntil([&] { return findWidget(m_view, u"summary-INFO"_s) != nullptr; }));
        // Taken before the findings open, because the plan may start with a selection of its own;
        // the rule is that closing does not change it.
        const std::optional<CellRef> before = m_view->state().selected();
        QVERIFY(clickNamed(m_view, u"summary-INFO"_s));
        QWidget *overlay = nullptr;
        QVERIFY(waitUntil([&] { return (overlay = overlayNamed(u"plan-findings-overlay"_s)) && overlay->isVisible(); }));
        QVERIFY(clickNamed(overlay, u"findings-close"_s));
        QVERIFY(waitUntil([&] { return !overlayNamed(u"plan-findings-overlay"_s); }));
        // Lets outstanding work finish first. Without it a late hand-over would arrive after the
        // checks and go unnoticed.
        QVERIFY(m_app->settle());
        QCOMPARE(m_view->state().selected(), before);
        QVERIFY(!m_view->state().target());
    }

    // --- The staffing hover

    void staffingCardFollowsThePointer()
    {
        QVERIFY(openPlan());
        // New grid content ends a pending hover, so the pointer may move only when no more answers
        // are due.
        QVERIFY(waitForQuietGrid());
        QElapsedTimer timer;
        // Started before the pointer moves, so the measured time includes the full delay and
        // cannot come out too short.
        timer.start();
        QVERIFY(hoverKey(m_grid, u"staffing-5"_s));
        // Not at once: only after the delay, checked by the time below.
        QVERIFY(!findWidget(m_app->window(), u"staffing-card"_s));
        QWidget *card = nullptr;
        // The inner wait is kept to 50 so that the outer loop gets to look again soon.
        QVERIFY(waitUntil([&] { return (card = waitForWidget(m_app->window(), u"staffing-card"_s, 50)) != nullptr; }));
        // The grid's one 400 ms wait is a coarse timer: it may fire up to 5 % early.
        QVERIFY(timer.elapsed() >= 380);
        // The footer lies in the lower half: the card opens above the cell and takes no mouse.
        const QRect cell = m_grid->rectForKey(u"staffing-5"_s).translated(m_grid->viewport()->mapTo(m_app->window(), QPoint()));
        QWidget *hover = card->parentWidget();
        QVERIFY(hover->testAttribute(Qt::WA_TransparentForMouseEvents));
        // QRect::bottom() is the last row inside, one less than top plus height, hence the + 1.
        // With a cell top at 700 the card would end at 694, leaving 6 px free.
        QCOMPARE(hover->geometry().bottom() + 1, cell.top() - 6);
        // A press on the cell hides it.
        QTest::mousePress(m_grid->viewport(), Qt::LeftButton, {}, m_grid->rectForKey(u"staffing-5"_s).center());
        QVERIFY(waitUntil([&] { return !hover->isVisible(); }));
        // Ends the press, so that the next part does not start with a button held down.
        QTest::mouseRelease(m_grid->viewport(), Qt::LeftButton, {}, m_grid->rectForKey(u"staffing-5"_s).center());

        // Leaving within the delay never shows it.
        leaveGrid(m_grid);
        // Hover and leave follow each other with no wait between them, well within the delay.
        QVERIFY(hoverKey(m_grid, u"staffing-6"_s));
        leaveGrid(m_grid);
        // Well past the delay, the card has not come.
        QVERIFY(!waitUntil([&] {
            // The card from the first part may still exist hidden, so visibility is checked as
            // well. This wait is meant to run out: 800 is twice the delay of 400 ms.
            const QWidget *shown = findWidget(m_app->window(), u"staffing-card"_s);
            return shown && shown->isVisible();
        }, 800));
    }

    void staffingCardKeepsAwayFromTheRightEdge()
    {
        QVERIFY(openPlan());
        QVERIFY(waitForQuietGrid());
        // The last days are out of view at first; scrolling to the end brings day 31 to the right
        // edge, where a centred card would stick out.
        m_grid->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->maximum());
        QVERIFY(hoverKey(m_grid, u"staffing-31"_s));
        QWidget *card = waitForWidget(m_app->window(), u"staffing-card"_s, 3000);
        QVERIFY(card);
        // As with bottom(), right() is one less than the edge. In the window of 1280 the card may
        // reach 1272 at most.
        QVERIFY(card->parentWidget()->geometry().right() + 1 <= m_app->window()->width() - 8);
    }

    // --- Export

    void printDialogHandsTheBytesOn_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("kind");
        QTest::newRow("landscape print") << false << u"plan-print-go"_s << u"print"_s;
        QTest::newRow("portrait share") << true << u"plan-print-share"_s << u"save"_s;
    }

    void printDialogHandsTheBytesOn()
    {
        QFETCH(bool, portrait);
        QFETCH(QString, button);
        QFETCH(QString, kind);
        QVERIFY(openPlan());
        // The bytes need not form a readable document, as the fake only records them; the test
        // compares them unchanged.
        const QByteArray pdf("%PDF-1.7 fixture");
        server().on("GET", u"/api/plans/901/export"_s, Reply::bytes(200, pdf, "application/pdf"));
        showPlanPrintDialog(m_view, m_app->scope(), m_plan);
        QWidget *dialog = waitForWidget(m_app->window(), u"plan-print-dialog"_s);
        QVERIFY(dialog);
        auto *note = findWidget<QLabel>(dialog, u"plan-print-note"_s);
        // The dialog starts in landscape, so the first row prints without touching the
        // orientation.
        QCOMPARE(note->text(), u"A4 quer: der ganze Monat auf einer Seitenbreite."_s);
        if (portrait) {
            QVERIFY(clickNamed(dialog, u"plan-print-portrait"_s));
            QCOMPARE(note->text(),
                     u"A4 hoch: der Monat in zwei Hälften (1.–15. und 16.–Monatsende) – größer lesbar."_s);
        }
        QVERIFY(clickNamed(dialog, button));
        // The hand-over follows the answer of the server, so once it is recorded the request can
        // be read as well.
        QVERIFY(waitUntil([&] { return !m_app->pdfDocuments().calls.isEmpty(); }));
        const auto request = server().last("GET", u"/api/plans/901/export"_s);
        // The chosen orientation reaches the server as the format; nothing else in this test would
        // show a mix-up, since the reply is the same for both.
        QCOMPARE(request->query.queryItemValue(u"format"_s), portrait ? u"PDF_PORTRAIT"_s : u"PDF_LANDSCAPE"_s);
        const FakePdfDocuments::Call call = m_app->pdfDocuments().calls.first();
        QCOMPARE(call.kind, kind);
        QCOMPARE(call.pdf, pdf);
        QCOMPARE(call.name, planExportName(*m_plan));
        QVERIFY(!call.anchor);
        QCOMPARE(call.access, KeptFileAccess::Usual);
        // The dialog closes by itself, but only after success; the next test holds the opposite
        // case.
        QVERIFY(waitForWidgetGone(m_app->window(), u"plan-print-dialog"_s));
    }

    void failedPdfKeepsTheDialogAndItsOrientation()
    {
        QVERIFY(openPlan());
        // The delay of 200 keeps the request open long enough for the disabled buttons to be
        // checked; an immediate error could enable them again first.
        server().on("GET", u"/api/plans/901/export"_s,
                    Reply::json(500, Json{{"code", "INTERNAL"}, {"message", "PDF konnte nicht erstellt werden."}}).delayed(200));
        showPlanPrintDialog(m_view, m_app->scope(), m_plan);
        QWidget *dialog = waitForWidget(m_app->window(), u"plan-print-dialog"_s);
        QVERIFY(dialog);
        QVERIFY(clickNamed(dialog, u"plan-print-portrait"_s));
        QVERIFY(clickNamed(dialog, u"plan-print-go"_s));
        // Busy: nothing of the dialog can be used meanwhile.
        for (const QString &name : {u"plan-print-go"_s, u"plan-print-share"_s, u"plan-print-cancel"_s, u"plan-print-landscape"_s})
            QVERIFY2(!findWidget(dialog, name)->isEnabled(), qPrintable(name));
        // The text is the server's own message, passed on to the user as it is.
        QVERIFY(waitUntil([&] { return snackText() == u"PDF konnte nicht erstellt werden."_s; }));
        QVERIFY(dialog->isVisible());
        // The choice survives the failure and the print button works again, so the user can retry
        // without setting up the dialog anew. No bytes may have reached the platform.
        QVERIFY(findWidget<QAbstractButton>(dialog, u"plan-print-portrait"_s)->isChecked());
        QVERIFY(findWidget(dialog, u"plan-print-go"_s)->isEnabled());
        QVERIFY(m_app->pdfDocuments().calls.isEmpty());
    }

    void csvLinkGoesOnlyToTheBrowser_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << u"https://files.example.org/plan-901.csv?t=1"_s << true;
        // A link with a scheme that runs code instead of loading a page must not be handed to the
        // system, even though it comes from the server.
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    }

    void csvLinkGoesOnlyToTheBrowser()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QVERIFY(openPlan());
        // The reply holds just a link: for CSV the app asks the server for an address and leaves
        // the download to the browser.
        server().on("POST", u"/api/plans/901/export-link"_s, Reply::json(Json{{"url", url.toStdString()}}));
        exportPlanCsv(m_view, m_app->scope(), m_plan);
        QVERIFY(waitUntil([&] { return server().count("POST", u"/api/plans/901/export-link"_s) == 1; }));
        const Json body = Json::parse(server().last("POST", u"/api/plans/901/export-link"_s)->body.toStdString());
        QCOMPARE(QString::fromStdString(body["format"].get<std::string>()), u"CSV"_s);
        if (opened) {
            QVERIFY(waitUntil([&] { return snackText() == u"Die CSV-Datei wird im Browser heruntergeladen (für Excel)."_s; }));
            // Compares the full list, so a second launch of the same link would fail too, and so
            // would a lost query part.
            QCOMPARE(m_app->linkLauncher().opened, QList<QUrl>{QUrl(url)});
        } else {
            // Waits for a message first. It marks the end of the export, and only then does an
            // empty launcher list prove that the link was refused and not merely still on its way.
            QVERIFY(waitUntil([&] { return !snackText().isEmpty(); }));
            QVERIFY(snackText() != u"Die CSV-Datei wird im Browser heruntergeladen (für Excel)."_s);
            QVERIFY(m_app->linkLauncher().opened.isEmpty());
        }
    }
};

VELMORANTHIX_TEST_MAIN(PlanReviewScreenTest)

} // namespace plan_review_screen_test
#include "plan_review_screen_test.moc"
