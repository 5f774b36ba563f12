// The plan review's details, detail panel and gap market end to end: the
// real route "/plan" as a station lead or a member, the roster fixture plan
// on the loopback server and the program clock on 3 March 2025.

#include "core/models/market_models.h"
#include "core/models/plan_models.h"
#include "core/router/app_router.h"
#include "core/session/month_cursor.h"
#include "core/state/provider.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/pill.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/clock_time_field.h"
#include "features/market/market_offer_form.h"
#include "features/market/market_providers.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_providers.h"
#include "features/plan/plan_screen.h"
#include "features/plan/plan_view.h"
#include "features/plan/widgets/cell_details.h"
#include "features/plan/widgets/day_details.h"
#include "features/plan/widgets/plan_detail_panel.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "features/plan/widgets/staffing_gap_menu.h"
#include "support/app_fixture.h"
#include "support/grid_helpers.h"
#include "support/roster_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <functional>
#include <tuple>
#include <memory>

namespace plan_details_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The signed-in user of both member() and lead() has this id, so "own row" and "colleague's row"
// mean the same people whichever role a test opens the plan with. Change it here and not in
// FixtureUser, or the own-row cases stop testing the own row.
constexpr qint64 kMe = kRosterFixtureFirstUser;
constexpr qint64 kColleague = kRosterFixtureFirstUser + 1;
constexpr qint64 kDayShift = 1;  // "T", a market shift type of the fixture
// openPlan() sets the program clock to this day at 09:00. The tests lean on its distance to other
// dates: kDay lies two days ahead and may go to the market, 1 and 2 March are past days, and a
// deadline on this very day is not yet late.
const QDate kToday(2025, 3, 3);
const QDate kDay(2025, 3, 5);    // a Wednesday
// The paths, the lead's role and the offer replies below spell the station as 7, so the key has to
// name that same station and month for the plan provider to reach the routes that openPlan()
// registers.
const PlanKey kKey(kRosterFixtureStation, YearMonth(2025, 3));
const QString kMarketPath = u"/api/stations/7/market"_s;

// Builds a rule by shift code whose ok flag follows from the head count alone: dayRule(4, 2) is a
// gap of two, dayRule(2, 2) is fulfilled. A test that wants a shortfall for another reason, such
// as a missing qualification, has to set ok to false itself.
StaffingStatusDto dayRule(qint64 required, qint64 actual)
{
    StaffingStatusDto s;
    s.label = u"Tagdienst: %1"_s.arg(required);
    s.shiftCode = u"T"_s;
    s.required = required;
    s.actual = actual;
    s.ok = actual >= required;
    return s;
}

// The short form of an offer as the plan carries it. The applicant count steers what the gap menu
// offers: with 0 on the offers a click withdraws them, with 1 or more it leads to the market for a
// decision.
MarketOfferMarkerDto dayOffer(qint64 id, qint64 applicants = 0)
{
    MarketOfferMarkerDto o;
    o.id = id;
    o.date = kDay;
    o.shiftTypeId = kDayShift;
    o.code = u"T"_s;
    o.custom = false;
    o.category = ShiftCategory::Day;
    o.applicants = applicants;
    return o;
}

// The answer to a create or cancel request. It does not alter the plan: a handler must also change
// m_dayOffers, or the next plan load shows the offers as they were before.
Json offerReply(qint64 id)
{
    MarketOfferDto offer;
    offer.id = id;
    offer.stationId = 7;
    offer.date = kDay;
    offer.status = MarketOfferStatus::Open;
    return offer.toJson();
}

// The shown widget of that name: a panel's old content may wait for its deletion.
template<typename W = QWidget>
W *shownWidget(QWidget *root, const QString &name)
{
    // Visibility is asked relative to root, so the search also works while root itself is not on
    // screen. The first visible match wins; hidden ones of the same name are passed over, which a
    // plain search by name would not do. The result is null if none is shown.
    for (W *widget : root->findChildren<W *>(name)) {
        if (widget->isVisibleTo(root))
            return widget;
    }
    return nullptr;
}

// A missing label and an empty one both give an empty text, so comparing with QString() proves
// only that no text is there. Where the label's existence matters, the tests look for the widget
// itself.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = findWidget<QLabel>(root, name);
    return label ? label->text() : QString();
}

// Collects hidden labels as well as visible ones. With a null QString as the name Qt matches every
// object name, so the call then returns the texts of all labels below root.
QStringList labelTexts(QWidget *root, const QString &name)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>(name))
        texts << label->text();
    return texts;
}

// What a panel shows: every visible widget with its place, text, name and
// state, in reading order. Two panels that show the same read the same.
QStringList panelLook(QWidget *panel)
{
    // Compares two panels by what a user could see instead of by object identity, so a reused
    // panel and a new one can be held against each other. Hidden leftovers are skipped, as they
    // differ between the two without being seen.
    QStringList lines;
    for (QWidget *widget : panel->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(panel))
            continue;
        // The place is mapped into the panel's own coordinates. The panel in the window and a
        // free-standing one sit at different screen positions, and raw coordinates would make
        // equal content look different.
        const QRect place(widget->mapTo(panel, QPoint(0, 0)), widget->size());
        // The vertical place comes first and both numbers are padded to four digits, so that
        // sorting text sorts by position: a label at x 12, y 40 sized 200 by 18 begins "0040,0012
        // 200x18". The last four texts go in with a single arg() call, which keeps a percent sign
        // in a widget's text from being taken for a placeholder.
        QString line = u"%1,%2 %3x%4 %5 %6 \"%7\" \"%8\""_s.arg(place.y(), 4, 10, QChar(u'0'))
                           .arg(place.x(), 4, 10, QChar(u'0'))
                           .arg(place.width())
                           .arg(place.height())
                           .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                                visibleText(widget), widget->accessibleName());
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            line += button->isChecked() ? u" checked"_s : QString();
        if (!widget->isEnabled())
            line += u" disabled"_s;
        lines << line;
    }
    // findChildren() follows the order of the object tree, which depends on when widgets were
    // created. Sorting removes that, as a panel that swapped some of its parts has another tree
    // order than a new one.
    lines.sort();
    return lines;
}

// The cells of the moves on the colleague's row, each of its own kind.
const QDate kEmptyDay(2025, 3, 10);
const QDate kDutyDay(2025, 3, 11);     // "T" with a note and a warning
const QDate kWishDay(2025, 3, 12);     // a wished free day
const QDate kTimeOffDay(2025, 3, 13);  // "T" with approved time off
const QDate kOwnTimesDay(2025, 3, 14);
// The last day before the shown month. Its cell comes from the February plan that openPlan()
// serves, so placeMoveCells() leaves it alone: that function only edits the March plan.
const QDate kNeighbourDay(2025, 2, 28);

// Gives five days on two rows a known content. Whatever the fixture put there is removed first,
// then one assignment is placed on four of the days; kEmptyDay is cleared and gets nothing.
// Without the clearing, a fixture duty or sick day could stand beside the placed one and the cells
// would no longer be of one kind each.
void placeMoveCells(MonthPlanDto::Fields &f)
{
    const QList<QDate> days{kEmptyDay, kDutyDay, kWishDay, kTimeOffDay, kOwnTimesDay};
    for (const qint64 userId : {kMe, kColleague}) {
        const auto onDays = [&](qint64 user, const QDate &date) { return user == userId && days.contains(date); };
        f.assignments.removeIf([&](const AssignmentDto &a) { return onDays(a.userId, a.date); });
        f.sickDays.removeIf([&](const SickDayMarkDto &m) { return onDays(m.userId, m.date); });
        f.timeOffRequests.removeIf([&](const TimeOffMarkerDto &m) { return onDays(m.userId, m.date); });
    }
    // The wish type starts as a copy of the fixture's last shift type, so the fields not set here
    // keep valid values. That needs a fixture with at least one type. The id 6 is what the wish
    // day's assignment below refers to.
    ShiftTypeDto wish = f.shiftTypes.last();
    wish.id = 6;
    wish.code = u"W"_s;
    wish.name = u"Wunschfrei"_s;
    f.shiftTypes.append(wish);
    // Returns a reference into f.assignments so that the caller can adjust the new entry. Another
    // append may move the list's storage, so the reference is good only until the next call of
    // place().
    const auto place = [&](qint64 userId, const QDate &date, qint64 typeId, const QString &code) -> AssignmentDto & {
        AssignmentDto a;
        // Keeps the ids apart by day and person: on the 11th the first user's assignment gets 7011
        // and the colleague's 7111. The factor 100 is larger than any day number, so two rows
        // cannot collide.
        a.id = 7000 + date.day() + 100 * (userId - kMe);
        a.userId = userId;
        a.date = date;
        a.shiftTypeId = typeId;
        a.code = code;
        a.startTime = LocalTime(7, 0);
        a.endTime = LocalTime(19, 0);
        a.workMinutes = 690;
        f.assignments.append(a);
        return f.assignments.last();
    };
    for (const qint64 userId : {kMe, kColleague}) {
        place(userId, kDutyDay, kDayShift, u"T"_s).note = u"Übergabe <b>um 7</b>"_s;
        place(userId, kWishDay, 6, u"W"_s);
        place(userId, kTimeOffDay, kDayShift, u"T"_s);
        // An entry with its own times has no shift type: id 0, an empty code and the custom flag
        // together. Its end and work minutes are shortened as well, to 07:00–13:00 with 330
        // minutes, because place() filled in those of a long day duty.
        AssignmentDto &own = place(userId, kOwnTimesDay, 0, QString());
        own.custom = true;
        own.endTime = LocalTime(13, 0);
        own.workMinutes = 330;
    }
    // Only the colleague gets the time-off marker. On the first user's row the same day holds a
    // plain "T", so a move between the two rows also changes whether time off is shown.
    TimeOffMarkerDto marker;
    marker.requestId = 880;
    marker.userId = kColleague;
    marker.date = kTimeOffDay;
    marker.status = TimeOffStatus::Approved;
    marker.minutes = 90;
    f.timeOffRequests.append(marker);
    QList<Finding> findings = f.validation.findings();
    // Findings of these days go for every person, while findings without a date stay, since they
    // belong to no single cell. After this the warning added below is the only one dated on a move
    // day.
    findings.removeIf([&](const Finding &x) { return x.date && days.contains(*x.date); });
    Finding warning;
    warning.ruleId = u"R05"_s;
    warning.severity = Severity::Warning;
    warning.userId = kColleague;
    warning.date = kDutyDay;
    warning.title = u"Ruhezeit unter 11 Stunden"_s;
    warning.message = warning.title;
    // The warning has to stay the last element: placeMoveCellsWithFindings() takes the list's last
    // finding as the template for its copy.
    findings.append(warning);
    const ValidationDto &v = f.validation;
    // The new object is complete before the assignment replaces the one v refers to. Only the
    // findings change; the summary is handed on as it was and does not count the added warning.
    f.validation = ValidationDto(v.summary(), findings, v.employeeSummaries(), v.daySummaries());
}

// The move cells, and findings that differ by day: another rule on the wish
// day, the duty day's warning again on the own-times day.
void placeMoveCellsWithFindings(MonthPlanDto::Fields &f)
{
    placeMoveCells(f);
    // Leaves the colleague's row with R05 on the 11th, R07 on the 12th and the R05 copy on the
    // 14th, while the 10th and 13th have no finding. A route over these days can thus meet other
    // findings, none at all, or the same finding under another date.
    QList<Finding> findings = f.validation.findings();
    Finding rest = findings.last();
    rest.date = kOwnTimesDay;
    findings.append(rest);
    Finding other;
    other.ruleId = u"R07"_s;
    other.severity = Severity::Violation;
    other.userId = kColleague;
    other.date = kWishDay;
    other.title = u"Mehr als sechs Dienste in Folge"_s;
    other.message = other.title;
    findings.append(other);
    const ValidationDto &v = f.validation;
    f.validation = ValidationDto(v.summary(), findings, v.employeeSummaries(), v.daySummaries());
}

} // namespace

// A test first sets the day's staffing, offers, options or tweak, then calls openPlan(), which
// starts the app against the fixture's server. The plan route reads those members at each request,
// so a handler that changes m_dayOffers while a test runs changes what the next reload shows.
// Tests of a single view build it directly on the running app's scope; the others work on the
// screen's own panel and overlays.
class PlanDetailsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> m_app;
    // Both pointers are set by openPlan() and belong to the app's window. They are valid from a
    // successful openPlan() until cleanup(), so nothing may use them before that call.
    PlanView *m_view = nullptr;
    RosterGridView *m_grid = nullptr;
    // The day's staffing and open offers as the server has them now.
    QList<StaffingStatusDto> m_dayStaffing;
    QList<MarketOfferMarkerDto> m_dayOffers;
    // Runs as the last step of planJson(), after the staffing and offers are in place, and can
    // therefore replace any part of the plan. It is called again for each request of the March
    // plan and so must give the same result each time.
    std::function<void(MonthPlanDto::Fields &)> m_tweak;
    // Applies to the March plan only; February is built with fixed options. Tests change the
    // status or the pool people here, which has to happen before openPlan() for the first load to
    // see it.
    RosterFixtureOptions m_options{.people = 8, .groups = 2};

    [[nodiscard]] HttpTestServer &server() { return m_app->server(); }

    // The fixture plan with the test's day.
    [[nodiscard]] Json planJson() const
    {
        // Starts from a new fixture plan on each call, so edits do not pile up over several
        // reloads. The result depends only on the members as they are at that moment.
        MonthPlanDto::Fields f = rosterFixturePlan(m_options)->fields();
        QList<DaySummaryDto> days = f.validation.daySummaries();
        for (DaySummaryDto &day : days) {
            // An empty m_dayStaffing means "leave the fixture's staffing", not "no rules on this
            // day". Other days keep the fixture's staffing in either case.
            if (day.date == kDay && !m_dayStaffing.isEmpty())
                day.staffing = m_dayStaffing;
        }
        const ValidationDto &v = f.validation;
        f.validation = ValidationDto(v.summary(), v.findings(), v.employeeSummaries(), days);
        // The fixture's own offers on the day are dropped even when a test sets none, so the
        // counts in the menu, such as "2 × T", come from m_dayOffers alone.
        f.openMarketOffers.removeIf([](const MarketOfferMarkerDto &o) { return o.date == kDay; });
        f.openMarketOffers.append(m_dayOffers);
        if (m_tweak)
            m_tweak(f);
        return MonthPlanDto(std::move(f)).toJson();
    }

    // Returns false if the app does not start or the grid does not get its plan in time, so
    // callers wrap it in QVERIFY. User, clock and routes are set before start(), because the
    // screen may begin loading as soon as the route opens.
    [[nodiscard]] bool openPlan(const FixtureUser &user, QSize size = QSize(1280, 820))
    {
        m_app->signIn(user);
        m_app->setNow(QDateTime(kToday, QTime(9, 0)));
        // The reply is worked out per request and not once. The market tests depend on it: after a
        // create or cancel the menu and the request counts are judged on a freshly loaded plan.
        server().on("GET", u"/api/stations/7/plans/2025/3"_s, [this](const HttpTestServer::Request &) {
            return Reply::json(planJson());
        });
        // February has a plan too, so its last day shows in the roster.
        const MonthPlanPtr february = rosterFixturePlan(
            {.people = 8, .groups = 2, .firstDay = QDate(2025, 2, 1), .planId = kRosterFixturePlanId - 1});
        server().on("GET", u"/api/stations/7/plans/2025/2"_s, Reply::json(february->toJson()));
        Json list = Json::array();
        // The month list must agree with the plans served above. March takes its status from
        // m_options, so a test for a released plan gets the same status in the list and in the
        // plan itself; February is always in writing.
        for (const auto &[id, month, status] : {std::tuple{kRosterFixturePlanId - 1, 2, PlanStatus::Writing},
                                                std::tuple{kRosterFixturePlanId, 3, m_options.status}}) {
            PlanSummaryDto summary;
            summary.id = id;
            summary.year = 2025;
            summary.month = month;
            summary.status = status;
            list.push_back(summary.toJson());
        }
        server().on("GET", u"/api/stations/7/plans"_s, Reply::json(list));
        if (!m_app->start(u"/plan"_s, size))
            return false;
        // The month is chosen explicitly, so the tests do not depend on which month the screen
        // would pick when it starts.
        m_app->scope().controller(planMonthProvider).set(YearMonth(2025, 3));
        // Each poll looks the widgets up again and stores them, so the members end up pointing at
        // the screen that finally fulfils the condition. A visible grid is not enough: it must
        // also hold a snapshot, or clicks on its cells would find nothing to hit.
        return waitUntil([this] {
            auto *screen = findWidget<PlanScreen>(m_app->window(), u"plan-screen"_s);
            m_view = screen ? screen->view() : nullptr;
            m_grid = m_view ? m_view->gridCard()->grid() : nullptr;
            return m_grid && m_grid->isVisible() && m_grid->snapshot();
        }, 10000);
    }

    // No station role is set here, which is what makes this user a plain member. lead() builds on
    // it and adds only the admin role for station 7, so the two differ in rights and not in
    // identity.
    static FixtureUser member()
    {
        FixtureUser user;
        user.id = kMe;
        user.displayName = u"Anna Gruber"_s;
        return user;
    }

    static FixtureUser lead()
    {
        FixtureUser user = member();
        user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
        return user;
    }

    // Looks only inside overlays that are still open, and only at visible content. A null result
    // is therefore how the tests show that a menu, sheet or form has gone.
    [[nodiscard]] QWidget *overlayContent(const QString &name) const
    {
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(m_app->window())) {
            if (QWidget *found = findWidget(overlay, name); found && found->isVisible())
                return found;
        }
        return nullptr;
    }

    [[nodiscard]] QWidget *openGapMenu()
    {
        // A gap whose offers cover it wears the market mark.
        const QString cell = u"staffing-%1"_s.arg(kDay.day());
        // The second click is tried only if the first finds no such element, as a day shows a
        // plain gap mark or a market mark depending on its offers.
        if (!clickElement(m_grid, cell, u"staffing-gap-%1"_s.arg(kDay.day()))
            && !clickElement(m_grid, cell, u"staffing-market-%1"_s.arg(kDay.day())))
            return nullptr;
        // The wait's own result is dropped on purpose: on a timeout the menu is still null, and
        // the callers check exactly that.
        QWidget *menu = nullptr;
        (void)waitUntil([&] { return (menu = overlayContent(u"gap-menu"_s)) != nullptr; });
        return menu;
    }

    // No snack bar gives an empty text, so a test can compare at any moment without first checking
    // that a bar is up.
    [[nodiscard]] QString snackText() const
    {
        SnackBar *bar = SnackBar::current(m_app->window());
        return bar ? bar->text() : QString();
    }

    [[nodiscard]] QList<Json> marketBodies() const
    {
        QList<Json> bodies;
        for (const HttpTestServer::Request &request : m_app->server().requests()) {
            // The path must match exactly, which keeps cancel requests out, since they go to
            // /api/market/<id>/cancel. A refused create still counts, because the requests are
            // read and not the replies.
            if (request.method == "POST" && request.path == kMarketPath)
                bodies << Json::parse(request.body.toStdString());
        }
        return bodies;
    }

    [[nodiscard]] PlanDetailPanel *panel() const { return m_view->detailPanel(); }

private Q_SLOTS:
    // Qt Test runs this once, before the first test. Font and theme have to be in place before
    // widgets are built, because the popup positions, row widths and panel comparisons below are
    // measured in pixels.
    void initTestCase()
    {
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        installAppTheme(buildAppTheme());
    }

    // Runs before each test function and each of its data rows. All of them share one test object,
    // so the members must be reset here, and a new AppFixture lets the request counts start from
    // zero.
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        m_dayStaffing.clear();
        m_dayOffers.clear();
        m_tweak = {};
        m_options = {.people = 8, .groups = 2};
    }

    void cleanup()
    {
        // The pointers are cleared before the app goes, as resetting it destroys the window they
        // point into.
        m_view = nullptr;
        m_grid = nullptr;
        m_app.reset();
    }

    // -- The gap market -------------------------------------------------------

    void createPutsTheQualifiedShortfallOnTheMarket_data()
    {
        QTest::addColumn<bool>("secondFails");
        QTest::newRow("both created") << false;
        QTest::newRow("the second is refused") << true;
    }

    void createPutsTheQualifiedShortfallOnTheMarket()
    {
        QFETCH(bool, secondFails);
        // The head count is met with 2 of 2, yet nobody present has the required qualification, so
        // two qualified people are missing. The menu has to offer "2 Dienste" from that shortfall,
        // where required minus actual would give 0. dayRule() set ok to true, hence the override.
        StaffingStatusDto gap = dayRule(2, 2);
        gap.qualification = Qualification::Dgkp;
        gap.qualifiedActual = 0;
        gap.ok = false;
        m_dayStaffing = {gap};
        QVERIFY(openPlan(lead()));
        int posted = 0;
        // Replies are chosen by order of arrival. An accepted request also adds a marker, 701 for
        // the first and 702 for the second, so a reload finds the offer; the refused second one
        // adds nothing and leaves one duty uncovered.
        server().on("POST", kMarketPath, [&, secondFails](const HttpTestServer::Request &) {
            ++posted;
            if (secondFails && posted == 2)
                return Reply::json(409, Json{{"code", "CONFLICT"}, {"message", "Für diesen Tag ist schon genug offen."}});
            m_dayOffers.append(dayOffer(700 + posted));
            return Reply::json(offerReply(700 + posted)).delayed(posted == 1 ? 150 : 0);
        });

        QWidget *menu = openGapMenu();
        QVERIFY(menu);
        auto *tile = findWidget<GapActionTile>(menu, u"gap-menu-market"_s);
        QVERIFY(tile);
        QCOMPARE(tile->title(), u"Auf den Marktplatz stellen"_s);
        QVERIFY2(tile->subtitle().contains(u"2 Dienste"_s), qPrintable(tile->subtitle()));
        QTest::mouseClick(tile, Qt::LeftButton);

        // Complete success closes the menu and reports both offers in one message. A partial
        // failure has to tell both halves: the error in the menu carries the server's own text,
        // while the snack bar names the one offer that was created.
        if (!secondFails) {
            QVERIFY(waitUntil([&] { return !overlayContent(u"gap-menu"_s); }));
            QCOMPARE(snackText(), u"2 × T am Mi 05.03. stehen im Marktplatz"_s);
        } else {
            QVERIFY(waitUntil([&] { return findWidget<NoticeBox>(menu, u"gap-menu-error"_s) != nullptr; }));
            QCOMPARE(findWidget<NoticeBox>(menu, u"gap-menu-error"_s)->message(), u"Für diesen Tag ist schon genug offen."_s);
            QCOMPARE(snackText(), u"T am Mi 05.03. steht im Marktplatz"_s);
            // The menu works from the reloaded plan: one offer exists, one is still to create.
            QVERIFY(waitUntil([&] {
                // The tile is searched again on each poll because the reload may have replaced the
                // one clicked before. Waiting for it to be enabled too makes sure the request is
                // finished and the second try is possible.
                auto *again = findWidget<GapActionTile>(menu, u"gap-menu-market"_s);
                return again && again->isEnabled() && again->subtitle().contains(u"1 Dienst ·"_s);
            }));
            QVERIFY(overlayContent(u"gap-menu"_s));
        }
        const QList<Json> bodies = marketBodies();
        // Two requests in either data row: one offer per missing duty, not one offer with a
        // quantity. Each names the shift type and leaves the start time null, and the required
        // qualification travels as the note.
        QCOMPARE(bodies.size(), 2);
        for (const Json &body : bodies) {
            QCOMPARE(body["date"].get<std::string>(), std::string("2025-03-05"));
            QCOMPARE(body["shiftTypeId"].get<qint64>(), kDayShift);
            QCOMPARE(body["note"].get<std::string>(), std::string("Bitte DGKP"));
            QVERIFY(body["startTime"].is_null());
        }
        // One load comes from opening the plan, so a second one proves that it was read again
        // after the creation.
        QVERIFY(server().count("GET", u"/api/stations/7/plans/2025/3"_s) >= 2);
    }

    void withdrawCancelsTheOffersWithoutApplicants()
    {
        // Two are missing and two offers are open, so the gap is fully covered. With no applicants
        // on either, the tile turns from creating offers to taking them back.
        m_dayStaffing = {dayRule(4, 2)};
        m_dayOffers = {dayOffer(801), dayOffer(802)};
        QVERIFY(openPlan(lead()));
        server().on("POST", u"/api/market/:id/cancel"_s, [this](const HttpTestServer::Request &request) {
            // Splitting "/api/market/801/cancel" at the slashes gives an empty part 0 before the
            // leading slash, then "api", "market" and the id as part 3.
            const qint64 id = request.path.section(u'/', 3, 3).toLongLong();
            m_dayOffers.removeIf([id](const MarketOfferMarkerDto &o) { return o.id == id; });
            return Reply::json(offerReply(id));
        });
        QWidget *menu = openGapMenu();
        QVERIFY(menu);
        auto *tile = findWidget<GapActionTile>(menu, u"gap-menu-market"_s);
        QCOMPARE(tile->title(), u"Steht schon im Marktplatz"_s);
        QCOMPARE(tile->subtitle(), u"Tippen nimmt das Angebot wieder heraus"_s);
        QCOMPARE(labelText(menu, u"gap-menu-market-note"_s), u"Schon im Marktplatz: 2 × T"_s);
        QTest::mouseClick(tile, Qt::LeftButton);
        // The menu goes before the withdrawal starts.
        QVERIFY(!overlayContent(u"gap-menu"_s));
        // The message comes once the withdrawal is through, so the exact counts after it are
        // final: one request for each offer, none sent twice.
        QVERIFY(waitUntil([&] { return snackText() == u"Angebot für Mi 05.03. zurückgezogen"_s; }));
        QCOMPARE(server().count("POST", u"/api/market/801/cancel"_s), 1);
        QCOMPARE(server().count("POST", u"/api/market/802/cancel"_s), 1);
    }

    void decideSelectsTheMarketTabAndGoesThere()
    {
        m_dayStaffing = {dayRule(4, 2)};
        // The gap is covered as in the withdrawal test, but one of the offers has an applicant.
        // That alone changes the tile's action, because an offer somebody answered is to be
        // decided and not withdrawn with a tap.
        m_dayOffers = {dayOffer(801), dayOffer(802, 1)};
        QVERIFY(openPlan(lead()));
        QWidget *menu = openGapMenu();
        QVERIFY(menu);
        auto *tile = findWidget<GapActionTile>(menu, u"gap-menu-market"_s);
        QCOMPARE(tile->subtitle(), u"1 Meldung – im Marktplatz entscheiden"_s);
        QCOMPARE(labelText(menu, u"gap-menu-market-note"_s), u"Schon im Marktplatz: 2 × T (1 Meldung)"_s);
        QTest::mouseClick(tile, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_app->location() == u"/market"_s; }));
        // The route alone is not enough: "/market" has several tabs, and the chosen one is kept in
        // a provider that the menu has to set for the visitor to land on the offers.
        QCOMPARE(m_app->scope().read(forumTabProvider), std::optional(ForumTab::Market));
        QVERIFY(!overlayContent(u"gap-menu"_s));
    }

    void formOpensTheOfferFormWithTheFirstGap()
    {
        // This rule describes a time window and has no shift code, so there is no shift type to
        // create an offer from. The menu falls back to the offer form, filled with the first of
        // the two gaps, 06:00–07:30; the one at noon is not carried over.
        StaffingStatusDto window;
        window.label = u"Frühfenster: 2"_s;
        window.required = 2;
        window.actual = 1;
        window.ok = false;
        window.windowStart = LocalTime(6, 0);
        window.windowEnd = LocalTime(14, 0);
        window.gaps = {StaffingGapDto{LocalTime(6, 0), LocalTime(7, 30), 1, 1},
                       StaffingGapDto{LocalTime(12, 0), LocalTime(13, 0), 1, 1}};
        m_dayStaffing = {window};
        QVERIFY(openPlan(lead()));
        QWidget *menu = openGapMenu();
        QVERIFY(menu);
        auto *tile = findWidget<GapActionTile>(menu, u"gap-menu-market"_s);
        QCOMPARE(tile->subtitle(), u"Formular mit Tag und Zeit 06:00–07:30 vorbelegt"_s);
        // Counted before the click, so that the last check can ask for one more load than up to
        // this point instead of a fixed number.
        const int loads = server().count("GET", u"/api/stations/7/plans/2025/3"_s);
        QTest::mouseClick(tile, Qt::LeftButton);
        MarketOfferForm *form = nullptr;
        QVERIFY(waitUntil([&] {
            return (form = qobject_cast<MarketOfferForm *>(overlayContent(u"market-form"_s))) != nullptr;
        }));
        QVERIFY(!overlayContent(u"gap-menu"_s));
        QCOMPARE(form->shownDate(), kDay);
        QCOMPARE(form->times()->start()->text(), u"06:00"_s);
        QCOMPARE(form->times()->end()->text(), u"07:30"_s);
        // Closing the form reloads the plan.
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return server().count("GET", u"/api/stations/7/plans/2025/3"_s) > loads; }));
    }

    void menuChipsChooseTheGap()
    {
        StaffingStatusDto night = dayRule(2, 1);
        night.label = u"Nachtdienst: 2"_s;
        night.shiftCode = u"ND"_s;
        StaffingStatusDto late = dayRule(3, 1);
        late.label = u"Spätdienst: 3"_s;
        late.shiftCode = u"S"_s;
        // The chips are numbered in the order of this list: 0 night, 1 day, 2 late. All three are
        // unfulfilled, so each gets a chip and there is no chip 3.
        m_dayStaffing = {night, dayRule(4, 2), late};
        QVERIFY(openPlan(lead()));
        QWidget *menu = openGapMenu();
        QVERIFY(menu);
        for (int i = 0; i < 3; ++i)
            QVERIFY(findWidget(menu, u"gap-menu-gap-%1"_s.arg(i)));
        QVERIFY(!findWidget(menu, u"gap-menu-gap-3"_s));
        // The clicked gap is shown first.
        QCOMPARE(labelText(menu, u"gap-menu-rule"_s), u"Regel: Nachtdienst: 2"_s);
        QVERIFY(clickNamed(menu, u"gap-menu-gap-2"_s));
        QVERIFY(waitUntil([&] { return labelText(menu, u"gap-menu-rule"_s) == u"Regel: Spätdienst: 3"_s; }));
        // The count belongs to the newly chosen rule: 3 required, 1 there, 2 missing. A menu that
        // changed only the rule's name would still show the night duty's numbers.
        QCOMPARE(labelText(menu, u"gap-menu-count"_s), u"1 von 3 · es fehlen 2"_s);
    }

    void popupPlacementAndClosing()
    {
        m_dayStaffing = {dayRule(4, 2)};
        QVERIFY(openPlan(lead()));
        const QList<StaffingStatusDto> gaps{dayRule(4, 2)};
        // A low anchor near the right edge: above it and 16 px from the edge.
        ModalOverlay *popup = openStaffingGapMenu(m_view, m_app->scope(), QRect(1260, 600, 16, 16), kDay, gaps, kKey);
        QVERIFY(popup);
        QCOMPARE(popup->form(), ModalOverlay::Form::Placed);
        // The panel gets its size from its layout a little later than the call returns. Reading
        // the geometry before that would compare positions of an unfinished popup.
        QVERIFY(waitUntil([&] { return popup->panel()->height() > 100; }));
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. Starting at the
        // anchor's x of 1260, a panel 360 wide would pass the window's edge, so it is pushed back
        // to end at 1264. Its lower edge is at 578, 22 px above the anchor's top.
        QCOMPARE(popup->panel()->geometry().right() + 1, 1280 - 16);
        QCOMPARE(popup->panel()->geometry().bottom() + 1, 600 - 22);
        QCOMPARE(popup->panel()->width(), 360);
        // The QPointer turns null when the overlay is destroyed, so the waits below prove that
        // closing also deletes the popup and does not merely hide it.
        QPointer<ModalOverlay> guard(popup);
        QTest::keyClick(popup->content(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !guard; }));

        // A high anchor opens below; a click outside closes it.
        popup = openStaffingGapMenu(m_view, m_app->scope(), QRect(400, 120, 16, 16), kDay, gaps, kKey);
        QVERIFY(waitUntil([&] { return popup->panel()->height() > 100; }));
        // The anchor spans y 120 to 136 and the popup begins 6 px below it, at 142.
        QCOMPARE(popup->panel()->geometry().top(), 120 + 16 + 6);
        guard = popup;
        // The click goes to the overlay itself, at a point left of the panel, which starts near
        // the anchor at x 400.
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(50, 700));
        QVERIFY(waitUntil([&] { return !guard; }));

        // Without an anchor it is the adaptive sheet.
        ModalOverlay *sheet = openStaffingGapMenu(m_view, m_app->scope(), QRect(), kDay, gaps, kKey);
        QCOMPARE(sheet->form(), ModalOverlay::Form::Dialog);
        QVERIFY(sheet->panel()->width() <= 420);
        guard = sheet;
        QVERIFY(clickNamed(sheet->content(), u"gap-menu-close"_s));
        QVERIFY(waitUntil([&] { return !guard; }));
    }

    void narrowWindowGetsABottomSheet()
    {
        m_dayStaffing = {dayRule(4, 2)};
        QVERIFY(openPlan(lead(), QSize(400, 700)));
        // An anchor is given, as from a click in the grid, but at a width of 400 it is ignored:
        // the narrow window takes precedence over the placed form.
        ModalOverlay *sheet = openStaffingGapMenu(m_view, m_app->scope(), QRect(100, 500, 16, 16), kDay,
                                                  {dayRule(4, 2)}, kKey);
        QCOMPARE(sheet->form(), ModalOverlay::Form::BottomSheet);
    }

    void narrowDaySheetClosesBeforeDecide()
    {
        m_dayStaffing = {dayRule(4, 2)};
        m_dayOffers = {dayOffer(801), dayOffer(802, 2)};
        QVERIFY(openPlan(lead(), QSize(400, 700)));
        // In the narrow window the day's details open as an overlay, while the wide window shows
        // them in the side panel. Only here can the details lie over the screen that the button
        // navigates to.
        m_view->state().showDay(kDay);
        QWidget *day = nullptr;
        QVERIFY(waitUntil([&] { return (day = overlayContent(u"day-details"_s)) != nullptr; }));
        auto *market = findWidget<QPushButton>(day, u"day-gap-market-0"_s);
        QVERIFY(market);
        QCOMPARE(market->text(), u"Im Marktplatz"_s);
        QCOMPARE(toolTipAsRead(market->toolTip()), u"2 Meldungen – im Marktplatz entscheiden"_s);
        QTest::mouseClick(market, Qt::LeftButton);
        // Checked right after the click, without a wait: the sheet must be closed in the same
        // step, before the navigation, so that it does not remain above the market page.
        QVERIFY(!overlayContent(u"day-details"_s));
        QVERIFY(waitUntil([&] { return m_app->location() == u"/market"_s; }));
    }

    void dayGapActionsOfAPastDayAreBlocked()
    {
        m_dayStaffing = {dayRule(4, 2)};
        QVERIFY(openPlan(lead()));
        // The day shown is 1 March, two days before the program's today, while the staffing set
        // above applies to 5 March only. The gap seen here is one the fixture itself has on that
        // day. The pool button stays usable, so only the market is barred for past days.
        auto *view = new DayDetailsView(m_app->scope(), kKey, QDate(2025, 3, 1), {});
        // The view has no parent, so this pointer owns it. QVERIFY leaves the function on failure,
        // and the view is still destroyed then, before cleanup() takes the app away.
        std::unique_ptr<QWidget> owner(view);
        QVERIFY(waitUntil([&] { return findWidget(view, u"day-gap-0"_s) != nullptr; }));
        auto *market = findWidget<QPushButton>(view, u"day-gap-market-0"_s);
        QVERIFY(!market->isEnabled());
        QCOMPARE(labelText(view, u"day-gap-reason"_s), u"Vergangene Tage können nicht in den Marktplatz."_s);
        QVERIFY(findWidget<QPushButton>(view, u"day-gap-pool-0"_s)->isEnabled());
    }

    // -- Day and person details ---------------------------------------------------

    void dayDetailsFollowTheRights_data()
    {
        // The three flags are independent conditions. Staffing needs only the lead's role; the
        // pool section and the gap actions need the role, pool data and a day of the shown month
        // all at once, so each later row takes away one of them.
        QTest::addColumn<bool>("isLead");
        QTest::addColumn<bool>("poolData");
        QTest::addColumn<bool>("neighbour");
        QTest::newRow("lead") << true << true << false;
        QTest::newRow("member") << false << true << false;
        QTest::newRow("lead, plan without pool data") << true << false << false;
        QTest::newRow("lead, neighbour day") << true << true << true;
    }

    void dayDetailsFollowTheRights()
    {
        QFETCH(bool, isLead);
        QFETCH(bool, poolData);
        QFETCH(bool, neighbour);
        if (!poolData)
            m_options.poolPeople = 0;
        m_dayStaffing = {dayRule(4, 2)};
        // Both findings have a date but no person, so they belong to the day as a whole. They
        // differ in rule, severity and title: the understaffing is for the lead's eyes, the rest
        // rule is shown to members too.
        Finding staffing;
        staffing.ruleId = u"R07"_s;
        staffing.severity = Severity::Violation;
        staffing.date = kDay;
        staffing.title = u"Unterbesetzt"_s;
        Finding rest = staffing;
        rest.ruleId = u"R05"_s;
        rest.severity = Severity::Info;
        // The tags must appear as written. A label that treated the title as rich text would show
        // the word in italics instead.
        rest.title = u"Feiertagsruhe <i>beachten</i>"_s;
        m_tweak = [&](MonthPlanDto::Fields &f) {
            const ValidationDto &v = f.validation;
            // Replaces all findings of the plan with these two, so what the fixture's own checks
            // found cannot slip into the list of titles.
            f.validation = ValidationDto(v.summary(), {staffing, rest}, v.employeeSummaries(), v.daySummaries());
        };
        QVERIFY(openPlan(isLead ? lead() : member()));
        // The callback for opening the other month doubles as the sign of a neighbour day: an
        // empty function means a day of the shown month. Its body does nothing because only the
        // button's presence is checked.
        auto *view = new DayDetailsView(m_app->scope(), kKey, kDay, {}, neighbour ? std::function<void()>([] {})
                                                                                 : std::function<void()>());
        std::unique_ptr<QWidget> owner(view);
        view->resize(360, 900);
        QVERIFY(waitUntil([&] { return findWidget(view, u"panel-heading"_s) != nullptr; }));
        auto *heading = findWidget<PanelHeading>(view, u"panel-heading"_s);
        QVERIFY(heading->eyebrow().startsWith(u"Tag · "_s) && heading->eyebrow().endsWith(u" Einträge"_s));
        QCOMPARE(heading->title(), u"Mittwoch, 05.03."_s);
        const QStringList sections = labelTexts(view, u"detail-section-title"_s);
        QCOMPARE(sections.contains(u"Besetzung"_s), isLead);
        QCOMPARE(sections.contains(u"Pool-Dienste"_s), isLead && poolData && !neighbour);
        QCOMPARE(findWidget(view, u"day-gap-0"_s) != nullptr, isLead && poolData && !neighbour);
        QCOMPARE(findWidget(view, u"day-open-month"_s) != nullptr, neighbour);
        QCOMPARE(findWidget(view, u"day-staffing-0"_s) != nullptr, isLead);
        QStringList titles = labelTexts(view, u"finding-title"_s);
        QCOMPARE(titles.contains(u"Unterbesetzt"_s), isLead);
        QVERIFY(titles.contains(u"Feiertagsruhe <i>beachten</i>"_s));
        // The difference is actual minus required, 2 − 4, and is written with the typographic
        // minus sign U+2212. A plain hyphen would fail the comparison.
        if (isLead)
            QCOMPARE(labelText(findWidget(view, u"day-staffing-0"_s), u"day-staffing-difference"_s), u"\u22122"_s);
    }

    void gapNotesInANightWindow()
    {
        StaffingStatusDto night;
        night.label = u"Nachtfenster: 2"_s;
        night.required = 2;
        night.actual = 1;
        night.ok = false;
        night.windowStart = LocalTime(20, 0);
        night.windowEnd = LocalTime(6, 0);
        // The window runs past midnight, so a gap's clock times alone do not tell its day.
        // 02:00–04:00 lies wholly after midnight and is marked as the next day; 22:00–02:00
        // crosses over; 22:00–00:00 ends exactly at midnight, which does not count as crossing and
        // gets no note.
        night.gaps = {StaffingGapDto{LocalTime(2, 0), LocalTime(4, 0), 1, 1},
                      StaffingGapDto{LocalTime(22, 0), LocalTime(2, 0), 1, 1},
                      StaffingGapDto{LocalTime(22, 0), LocalTime(0, 0), 1, 1}};
        m_dayStaffing = {night};
        QVERIFY(openPlan(lead()));
        auto *view = new DayDetailsView(m_app->scope(), kKey, kDay, {});
        std::unique_ptr<QWidget> owner(view);
        view->resize(420, 900);
        // The view is shown so that its layout really runs. The width checks below read the row's
        // laid-out size, which a widget that was only resized need not have yet.
        view->show();
        QVERIFY(waitUntil([&] { return findWidget(view, u"day-staffing-0-gap-2"_s) != nullptr; }));
        const auto noteOf = [&](int gap) {
            return labelText(findWidget(view, u"day-staffing-0-gap-%1"_s.arg(gap)), u"gap-note"_s);
        };
        QCOMPARE(noteOf(0), u"Folgetag"_s);
        QCOMPARE(noteOf(1), u"über Mitternacht"_s);
        QCOMPARE(noteOf(2), QString());
        auto *row = findWidget<StaffingGapRow>(view, u"day-staffing-0-gap-0"_s);
        // The row puts its parts below each other under 300 px and side by side from there on.
        // Both directions wait for the row's own width, because it is smaller than the view's and
        // follows the resize with a delay.
        QVERIFY(waitUntil([&] { return row->width() >= 300; }));
        QVERIFY(!row->isStacked());
        view->resize(280, 900);
        QVERIFY(waitUntil([&] { return row->width() < 300 && row->isStacked(); }));
    }

    void personDetailsShowTheirConditionalRows_data()
    {
        QTest::addColumn<qint64>("target");
        QTest::addColumn<qint64>("over");
        QTest::addColumn<qint64>("onCall");
        QTest::addColumn<bool>("weeks");
        // An empty label stands for "neither of the two": without a target there is nothing left
        // to enter and nothing to exceed.
        QTest::addColumn<QString>("remainingLabel");
        QTest::newRow("under target, no on-call, no weeks") << qint64(9000) << qint64(0) << qint64(0) << false
                                                            << u"Noch einzutragen"_s;
        QTest::newRow("over target, on-call, weeks") << qint64(9000) << qint64(120) << qint64(2) << true << u"Über Soll"_s;
        QTest::newRow("no target") << qint64(0) << qint64(0) << qint64(1) << true << QString();
    }

    void personDetailsShowTheirConditionalRows()
    {
        QFETCH(qint64, target);
        QFETCH(qint64, over);
        QFETCH(qint64, onCall);
        QFETCH(bool, weeks);
        QFETCH(QString, remainingLabel);
        m_tweak = [&](MonthPlanDto::Fields &f) {
            // One summary for the colleague replaces those of all employees. In the row under
            // target, 9000 − 8000 leaves 1000 minutes to enter and a difference of −1000. In the
            // row over target, the difference and the overtime are both 120 and nothing remains.
            EmployeeSummaryDto summary;
            summary.userId = kColleague;
            summary.targetMinutes = target;
            summary.plannedWorkMinutes = 8000;
            summary.differenceMinutes = over > 0 ? over : -1000;
            summary.overMinutes = over;
            summary.remainingMinutes = over > 0 ? 0 : 1000;
            summary.onCallCount = onCall;
            summary.weekendsWithShiftStart = 2;
            summary.weekendsInMonth = 5;
            // A single week with default values is enough, as the section depends on whether the
            // list has entries and not on their content.
            if (weeks)
                summary.weeks = {WeekSummaryDto{}};
            const ValidationDto &v = f.validation;
            f.validation = ValidationDto(v.summary(), v.findings(), {summary}, v.daySummaries());
        };
        QVERIFY(openPlan(lead()));
        auto *view = new EmployeeMonthDetails(m_app->scope(), kKey, kColleague, {});
        std::unique_ptr<QWidget> owner(view);
        QVERIFY(waitUntil([&] { return findWidget(view, u"details-weekends"_s) != nullptr; }));
        QCOMPARE(findWidget(view, u"details-remaining"_s) != nullptr, target > 0);
        const QStringList labels = labelTexts(view, QString());
        // At most one of the two captions may show. Checking both in every row catches a view that
        // adds the second without removing the first.
        QCOMPARE(labels.contains(u"Noch einzutragen"_s), remainingLabel == u"Noch einzutragen"_s);
        QCOMPARE(labels.contains(u"Über Soll"_s), remainingLabel == u"Über Soll"_s);
        QCOMPARE(findWidget(view, u"details-on-call"_s) != nullptr, onCall > 0);
        QCOMPARE(findWidget(view, u"details-weeks"_s) != nullptr, weeks);
        QCOMPARE(labelText(view, u"details-weekends"_s), u"2 von 5"_s);
        QVERIFY(labelTexts(view, u"detail-section-title"_s).contains(u"Befunde zur Zeile"_s));
    }

    // -- Cell details and the panel ----------------------------------------------------

    void cellDetailsOfFixtureCells_data()
    {
        QTest::addColumn<int>("kind");  // 0 empty, 1 own time, 2 unknown type
        QTest::addColumn<bool>("neighbour");
        QTest::addColumn<QString>("duty");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("asLead");
        // An empty cell gets a general hint on warnings, while a saved entry is confirmed first.
        // The expected duties follow from the minutes set in the test: 330 gives "5:30 h" and 420
        // gives "7:00 h", the planned work time and not the span from start to end.
        const QString emptyNote = u"Regeln warnen – nur Regeln mit „Sperre“ verhindern einen Eintrag."_s;
        const QString savedNote = u"Eintrag ist gespeichert. Regeln warnen – Freigabe trotz Verstoß braucht eine Begründung."_s;
        QTest::newRow("empty") << 0 << false << QString() << emptyNote << true;
        QTest::newRow("own time") << 1 << false << u"5:30 h"_s << savedNote << true;
        QTest::newRow("unknown shift type") << 2 << false << u"QQ 07:00–15:00 · 7:00 h"_s << savedNote << true;
        QTest::newRow("empty, neighbour day") << 0 << true << QString() << QString() << true;
        // Releasing despite a finding is the lead's: a member is not told of it.
        QTest::newRow("own time, seen by a member")
            << 1 << false << u"5:30 h"_s
            << u"Eintrag ist gespeichert. Regeln warnen – nur Regeln mit „Sperre“ verhindern einen Eintrag."_s << false;
    }

    void cellDetailsOfFixtureCells()
    {
        QFETCH(int, kind);
        QFETCH(bool, neighbour);
        QFETCH(QString, duty);
        QFETCH(QString, note);
        QFETCH(bool, asLead);
        m_tweak = [kind](MonthPlanDto::Fields &f) {
            // The fixture's own duty is removed for every kind, so kind 0 leaves the cell really
            // empty and the other kinds do not end up with two entries on one day.
            f.assignments.removeIf([](const AssignmentDto &a) { return a.userId == kColleague && a.date == kDay; });
            if (kind == 0)
                return;
            AssignmentDto a;
            a.id = 5555;
            a.userId = kColleague;
            a.date = kDay;
            a.custom = kind == 1;
            a.startTime = LocalTime(7, 0);
            a.endTime = kind == 1 ? LocalTime(13, 0) : LocalTime(15, 0);
            a.workMinutes = kind == 1 ? 330 : 420;
            if (kind == 2) {
                // This id matches none of the shift types, so the view cannot look up a name or
                // times. It has to show the code and the times stored in the assignment: "QQ
                // 07:00–15:00".
                a.shiftTypeId = 99;
                a.code = u"QQ"_s;
            }
            f.assignments.append(a);
        };
        QVERIFY(openPlan(asLead ? lead() : member()));
        // The neighbour row uses the same date as the others. The flag passed here, and not the
        // date, is what makes the view read-only, which removes the swap button even for a lead.
        auto *view = new CellDetailsView(m_app->scope(), CellRef(kColleague, kDay), 7, neighbour);
        std::unique_ptr<QWidget> owner(view);
        QVERIFY(waitUntil([&] { return findWidget(view, u"panel-note"_s) != nullptr; }));
        QCOMPARE(labelText(view, u"cell-duty"_s), duty);
        QCOMPARE(findWidget(view, u"cell-empty-chip"_s) != nullptr, kind == 0);
        const QString shownNote = labelText(view, u"panel-note"_s);
        if (neighbour)
            QVERIFY2(shownNote.contains(u"nur zur Ansicht"_s) || shownNote.contains(u"Ansicht"_s), qPrintable(shownNote));
        else
            QCOMPARE(shownNote, note);
        if (kind == 1)
            QCOMPARE(labelTexts(view, u"cell-fact"_s), QStringList{u"Ohne Dienstart · keine Pause"_s});
        // Asked only for the lead, whose button depends on nothing but the neighbour flag in these
        // rows. When a member sees it is covered by the swap test that follows.
        if (asLead)
            QCOMPARE(findWidget(view, u"panel-swap"_s) != nullptr, !neighbour);
    }

    void swapButtonOnlyForColleaguesToday_data()
    {
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("shown");
        // The limit is today inclusive: 3 March still shows the button, 2 March does not. The own
        // row has none on any account here, even though its day lies ahead.
        QTest::newRow("colleague, coming day") << kColleague << kDay << true;
        QTest::newRow("colleague, today") << kColleague << kToday << true;
        QTest::newRow("own row: an offer, no button") << kMe << kDay << false;
        QTest::newRow("a day before today") << kColleague << kToday.addDays(-1) << false;
    }

    void swapButtonOnlyForColleaguesToday()
    {
        QFETCH(qint64, userId);
        QFETCH(QDate, date);
        QFETCH(bool, shown);
        QVERIFY(openPlan(member()));
        auto *view = new CellDetailsView(m_app->scope(), CellRef(userId, date), 7, false);
        std::unique_ptr<QWidget> owner(view);
        QVERIFY(waitUntil([&] { return findWidget(view, u"panel-note"_s) != nullptr; }));
        QCOMPARE(findWidget(view, u"panel-swap"_s) != nullptr, shown);
    }

    void guideTellsOnlyALeadOfReleasing_data()
    {
        QTest::addColumn<bool>("asLead");
        QTest::newRow("lead") << true;
        QTest::newRow("member") << false;
    }

    // Written for a bug: every member read "Freigabe trotz Verstoß braucht eine Begründung".
    void guideTellsOnlyALeadOfReleasing()
    {
        QFETCH(bool, asLead);
        QVERIFY(openPlan(asLead ? lead() : member()));
        QWidget *guide = nullptr;
        QVERIFY(waitUntil([&] { return (guide = shownWidget(panel(), u"panel-guide"_s)) != nullptr; }));
        QCOMPARE(findByText(guide, u"Regeln warnen – Freigabe trotz Verstoß braucht eine Begründung."_s) != nullptr, asLead);
    }

    void panelShowsWhatIsSelected()
    {
        QVERIFY(openPlan(lead()));
        QVERIFY(waitUntil([&] { return shownWidget(panel(), u"panel-guide"_s) != nullptr; }));
        // The grid draws its cells itself, so a cell is addressed by a key made of the user's id
        // and the ISO date, for example "cell-<id>-2025-03-05", and not by a widget's name.
        QVERIFY(clickKey(m_grid, u"cell-%1-%2"_s.arg(kColleague).arg(kDay.toString(Qt::ISODate))));
        QVERIFY(waitUntil([&] { return shownWidget(panel(), u"cell-details"_s) != nullptr; }));
        auto *heading = shownWidget<PanelHeading>(panel(), u"panel-heading"_s);
        QCOMPARE(heading->eyebrow(), u"Ausgewählt"_s);
        QVERIFY(heading->title().endsWith(u" · Mi 05.03."_s));
        QVERIFY(shownWidget(panel(), u"panel-tab-history"_s));
        QVERIFY(shownWidget(panel(), u"panel-month-history"_s));

        // The history tab stays chosen from cell to cell, and goes after a day.
        QVERIFY(clickNamed(panel(), u"panel-tab-history"_s));
        QVERIFY(waitUntil([&] { return shownWidget(panel(), u"panel-history"_s) != nullptr; }));
        // The tab is checked by what is shown and by cellTab() together, so a panel that kept the
        // setting but fell back to the details would not pass.
        m_view->state().select(CellRef(kColleague, kDay.addDays(1)));
        QVERIFY(waitUntil([&] {
            return shownWidget(panel(), u"panel-history"_s) && panel()->cellTab() == CellPanelTab::History;
        }));
        m_view->state().showDay(kDay);
        QVERIFY(waitUntil([&] { return shownWidget(panel(), u"day-details"_s) != nullptr; }));
        m_view->state().select(CellRef(kColleague, kDay));
        QVERIFY(waitUntil([&] { return shownWidget(panel(), u"cell-details"_s) != nullptr; }));
        // Showing a day in between ends the cell's panel and with it the chosen tab. Coming back
        // to a cell starts with the details again, even for the cell whose history was open
        // earlier.
        QCOMPARE(panel()->cellTab(), CellPanelTab::Details);

        m_view->state().showRow(kColleague);
        QVERIFY(waitUntil([&] { return shownWidget(panel(), u"employee-details"_s) != nullptr; }));
    }

    // A move from cell to cell keeps the panel's widgets where it can; what
    // it shows then is what a panel made for the cell shows.
    void movedPanelShowsWhatAFreshOneShows_data()
    {
        QTest::addColumn<bool>("isLead");
        QTest::addColumn<CellRef>("from");
        QTest::addColumn<CellRef>("to");
        QTest::addColumn<bool>("historyTab");
        // The column tells whether the same CellPanel object must survive the move. It does
        // between cells with the same rights in the same month. It is replaced where a member goes
        // from an editable cell to a read-only one, and where the move crosses between the shown
        // month and a neighbour day, in either direction.
        QTest::addColumn<bool>("kept");
        const auto colleague = [](const QDate &date) { return CellRef(kColleague, date); };
        const auto own = [](const QDate &date) { return CellRef(kMe, date); };
        QTest::newRow("duty to empty cell") << true << colleague(kDutyDay) << colleague(kEmptyDay) << false << true;
        QTest::newRow("empty cell to duty with note and finding")
            << true << colleague(kEmptyDay) << colleague(kDutyDay) << false << true;
        QTest::newRow("duty to wish") << true << colleague(kDutyDay) << colleague(kWishDay) << false << true;
        QTest::newRow("wish to time off") << true << colleague(kWishDay) << colleague(kTimeOffDay) << false << true;
        QTest::newRow("shift chip to own times") << true << colleague(kDutyDay) << colleague(kOwnTimesDay) << false << true;
        QTest::newRow("own times to empty") << true << colleague(kOwnTimesDay) << colleague(kEmptyDay) << false << true;
        QTest::newRow("other person") << true << colleague(kDutyDay) << own(kDutyDay) << false << true;
        QTest::newRow("history tab chosen") << true << colleague(kDutyDay) << colleague(kEmptyDay) << true << true;
        QTest::newRow("history tab, other person") << true << own(kWishDay) << colleague(kTimeOffDay) << true << true;
        QTest::newRow("member: own empty cell to own wish") << false << own(kEmptyDay) << own(kWishDay) << false << true;
        QTest::newRow("member: read-only colleague after own cell")
            << false << own(kEmptyDay) << colleague(kDutyDay) << false << false;
        QTest::newRow("member: colleague to colleague") << false << colleague(kDutyDay) << colleague(kWishDay) << false
                                                        << true;
        QTest::newRow("neighbour day after the month's") << true << colleague(kDutyDay) << colleague(kNeighbourDay)
                                                         << false << false;
        QTest::newRow("the month's after a neighbour day")
            << true << colleague(kNeighbourDay) << colleague(kEmptyDay) << false << false;
    }

    void movedPanelShowsWhatAFreshOneShows()
    {
        QFETCH(bool, isLead);
        QFETCH(CellRef, from);
        QFETCH(CellRef, to);
        QFETCH(bool, historyTab);
        QFETCH(bool, kept);
        m_tweak = placeMoveCells;
        QVERIFY(openPlan(isLead ? lead() : member()));
        // Each cell has its own number of changes, so a count left from the cell before shows.
        server().on("GET", u"/api/plans/:id/history"_s, [](const HttpTestServer::Request &request) {
            const QDate date = QDate::fromString(request.queryValue(u"date"_s), Qt::ISODate);
            Json list = Json::array();
            // The number of changes is the day modulo 4 plus 1: the 11th has 4, the 10th has 3,
            // the 12th has 1 and the 13th has 2.
            for (int i = 0; i < date.day() % 4 + 1; ++i) {
                PlanHistoryEntryDto entry;
                entry.id = 60 + i;
                entry.timestamp = QDateTime(QDate(2025, 3, 1), QTime(8, i), Qt::UTC);
                entry.action = PlanHistoryAction::AssignmentSet;
                entry.newValue = i % 2 ? u"F"_s : u"ND"_s;
                list.push_back(entry.toJson());
            }
            return Reply::json(list);
        });
        const auto shown = [this](const QString &name) { return shownWidget(panel(), name) != nullptr; };
        const QString body = historyTab ? u"panel-history"_s : u"cell-details"_s;

        m_view->state().select(from);
        QVERIFY(waitUntil([&] { return shown(u"cell-details"_s); }));
        if (historyTab) {
            QVERIFY(clickNamed(panel(), u"panel-tab-history"_s));
            QVERIFY(waitUntil([&] { return shown(body); }));
        }
        // Becomes null if the panel is deleted, so the comparison after the move cannot be fooled
        // by a new panel that happens to get the old one's address.
        const QPointer<CellPanel> before = shownWidget<CellPanel>(panel(), u"panel-cell"_s);
        QVERIFY(before);
        m_view->state().select(to);
        QVERIFY(waitUntil([&] { return shown(body); }));
        QCOMPARE(shownWidget<CellPanel>(panel(), u"panel-cell"_s) == before, kept);

        QPointer<PlanViewState> state(&m_view->state());
        // The reference panel is built by hand with the real view's plan, size and editing rule.
        // For a cell that may not be edited the factory returns an empty function, which decides
        // whether an edit button appears; the functions themselves do nothing, as only the look is
        // compared.
        PlanDetailPanel fresh(
            m_app->scope(), kKey, [] {},
            [state](const CellRef &cell) -> std::function<void()> {
                if (!state || !state->canEdit(cell))
                    return {};
                return [] {};
            },
            [](QDate, std::optional<qint64>) {});
        // Same size before the comparison, because panelLook() records places and sizes: another
        // width would wrap texts differently and shift everything below.
        fresh.resize(panel()->size());
        fresh.setPlan(m_view->givenPlan());
        fresh.setTarget(CellTarget{to});
        fresh.show();
        if (historyTab) {
            QVERIFY(waitUntil([&] { return shownWidget(&fresh, u"panel-tab-history"_s) != nullptr; }));
            // A new panel starts on the details, so the tab has to be chosen here as well before
            // the two can look alike.
            QVERIFY(clickNamed(&fresh, u"panel-tab-history"_s));
        }
        QVERIFY(waitUntil([&] { return shownWidget(&fresh, body) != nullptr; }));
        // The comparison is repeated until it holds or times out. The history count and the final
        // layout arrive later than the content the waits above look for, and at different times in
        // the two panels.
        QTRY_COMPARE(panelLook(panel()), panelLook(&fresh));
        QCOMPARE(panel()->cellTab(), historyTab ? CellPanelTab::History : CellPanelTab::Details);
    }

    // The findings list stays hidden on a cell without: the next cell must
    // still show its own findings, not the kept ones.
    void routeEndsOnWhatAFreshPanelShows_data()
    {
        QTest::addColumn<QList<QDate>>("route");
        // With the cells of placeMoveCellsWithFindings() this goes from R05 over a cell without
        // findings to R07. The last panel must show R07 alone, although the list was hidden in
        // between and still held the first cell's entry.
        QTest::newRow("findings, none, other findings") << QList<QDate>{kDutyDay, kEmptyDay, kWishDay};
        QTest::newRow("findings, none, the same again") << QList<QDate>{kDutyDay, kEmptyDay, kDutyDay};
        QTest::newRow("the same finding on another day") << QList<QDate>{kDutyDay, kOwnTimesDay};
        QTest::newRow("other findings, then none") << QList<QDate>{kWishDay, kDutyDay, kEmptyDay};
        QTest::newRow("time off between findings") << QList<QDate>{kWishDay, kTimeOffDay, kDutyDay};
    }

    void routeEndsOnWhatAFreshPanelShows()
    {
        QFETCH(QList<QDate>, route);
        m_tweak = placeMoveCellsWithFindings;
        QVERIFY(openPlan(lead()));
        for (const QDate &date : route) {
            m_view->state().select(CellRef(kColleague, date));
            // From the second step on the details are already visible, so this wait can end at
            // once. The repeated comparison at the end is what gives the last cell time to settle.
            QVERIFY(waitUntil([&] { return shownWidget(panel(), u"cell-details"_s) != nullptr; }));
        }
        const CellRef last(kColleague, route.last());
        QPointer<PlanViewState> state(&m_view->state());
        PlanDetailPanel fresh(
            m_app->scope(), kKey, [] {},
            [state](const CellRef &cell) -> std::function<void()> {
                if (!state || !state->canEdit(cell))
                    return {};
                return [] {};
            },
            [](QDate, std::optional<qint64>) {});
        fresh.resize(panel()->size());
        fresh.setPlan(m_view->givenPlan());
        fresh.setTarget(CellTarget{last});
        fresh.show();
        QVERIFY(waitUntil([&] { return shownWidget(&fresh, u"cell-details"_s) != nullptr; }));
        QTRY_COMPARE(panelLook(panel()), panelLook(&fresh));
    }

    void historyTabCountsTheCellsChanges_data()
    {
        QTest::addColumn<int>("changes");
        QTest::newRow("one change, no singular") << 1;
        QTest::newRow("none loaded") << 0;
    }

    void historyTabCountsTheCellsChanges()
    {
        QFETCH(int, changes);
        QVERIFY(openPlan(lead()));
        // Registered before the cell is selected, since it is the selection that makes the panel
        // ask for the history.
        server().on("GET", u"/api/plans/:id/history"_s, [changes](const HttpTestServer::Request &) {
            Json list = Json::array();
            for (int i = 0; i < changes; ++i) {
                PlanHistoryEntryDto entry;
                entry.id = 40 + i;
                entry.timestamp = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
                entry.action = PlanHistoryAction::AssignmentSet;
                entry.newValue = u"T"_s;
                list.push_back(entry.toJson());
            }
            return Reply::json(list);
        });
        m_view->state().select(CellRef(kColleague, kDay));
        QWidget *tab = nullptr;
        QVERIFY(waitUntil([&] {
            tab = shownWidget(panel(), u"panel-tab-history"_s);
            // The wait ends only when the badge shows the number from this reply. Zero is shown as
            // "0" and not as a missing badge, so an empty history counts as loaded.
            auto *pill = tab ? shownWidget<Pill>(tab, u"panel-history-count"_s) : nullptr;
            return pill && pill->text() == QString::number(changes);
        }));
        // The spoken name uses the plural form for every number, so a single change reads
        // "Verlauf, 1 Änderungen".
        QCOMPARE(tab->accessibleName(), u"Verlauf, %1 Änderungen"_s.arg(changes));
        QVERIFY(clickNamed(panel(), u"panel-tab-history"_s));
        QVERIFY(waitUntil([&] { return shownWidget(panel(), u"panel-history"_s) != nullptr; }));
    }

    void afterReleaseNoteNamesTheChange_data()
    {
        QTest::addColumn<bool>("isLead");
        QTest::addColumn<bool>("historyAnswers");
        QTest::newRow("lead") << true << true;
        QTest::newRow("member: no way to the history") << false << true;
        QTest::newRow("history refused: the fallback") << true << false;
    }

    void afterReleaseNoteNamesTheChange()
    {
        QFETCH(bool, isLead);
        QFETCH(bool, historyAnswers);
        QVERIFY(openPlan(isLead ? lead() : member()));
        server().on("GET", u"/api/plans/:id/history"_s, [historyAnswers](const HttpTestServer::Request &) {
            if (!historyAnswers)
                return Reply::json(403, Json{{"code", "FORBIDDEN"}, {"message", "Kein Zugriff."}});
            // Two changes of the same cell, of which only the second was made after the release.
            // The note must pick that one and take both values from it: F as the old duty, ND as
            // the new one.
            PlanHistoryEntryDto before;
            before.id = 1;
            before.timestamp = QDateTime(QDate(2025, 3, 2), QTime(8, 0), Qt::UTC);
            before.action = PlanHistoryAction::AssignmentSet;
            before.newValue = u"F"_s;
            PlanHistoryEntryDto after = before;
            after.id = 2;
            after.oldValue = u"F"_s;
            after.newValue = u"ND"_s;
            after.afterRelease = true;
            UserRef author;
            author.id = 9;
            author.displayName = u"Karin <b>Lehner</b>"_s;
            after.user = author;
            return Reply::json(Json::array({before.toJson(), after.toJson()}));
        });
        // Calling value() needs a loaded plan. openPlan() has waited for the grid's snapshot, so
        // the provider has its data by now.
        const MonthPlanPtr plan = m_app->scope().read(planControllerProvider(kKey)).value();
        auto *note = new AfterReleaseNote(m_app->scope(), plan, CellRef(kColleague, kDay), kKey);
        std::unique_ptr<QWidget> owner(note);
        if (historyAnswers) {
            QVERIFY(waitUntil([&] { return !labelText(note, u"after-release-change"_s).isEmpty(); }));
            QCOMPARE(labelText(note, u"after-release-change"_s), u"vorher Dienst F → jetzt Dienst ND"_s);
            QVERIFY(labelText(note, u"after-release-author"_s).startsWith(u"Karin <b>Lehner</b> · "_s));
        } else {
            // First waits until the request was really sent, so that the fallback text is judged
            // as the answer to the refusal and not as something shown before the history was asked
            // for.
            QVERIFY(waitUntil([&] { return server().count("GET", u"/api/plans/:id/history"_s) > 0; }));
            QVERIFY(waitUntil([&] { return labelText(note, u"after-release-fallback"_s) == u"Wer was geändert hat, sieht die Stationsleitung im Verlauf."_s; }));
            QCOMPARE(labelText(note, u"after-release-fallback"_s),
                     u"Wer was geändert hat, sieht die Stationsleitung im Verlauf."_s);
        }
        // The way to the history depends on the role alone. A lead keeps the button even when the
        // history was refused, and a member gets none even when it was answered.
        QCOMPARE(findWidget(note, u"cell-after-release-history"_s) != nullptr, isLead);
    }

    void panelFooter_data()
    {
        QTest::addColumn<bool>("isLead");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // For a colleague's cell a member has neither an action nor an empty footer bar, so the
        // container is listed along with its buttons.
        const QStringList all{u"panel-edit"_s, u"panel-month-history"_s, u"panel-open-month"_s, u"panel-footer"_s};
        QTest::newRow("lead, month's cell") << true << kDay
                                            << QStringList{u"panel-edit"_s, u"panel-month-history"_s, u"panel-footer"_s}
                                            << QStringList{u"panel-open-month"_s};
        QTest::newRow("lead, neighbour cell") << true << QDate(2025, 2, 28)
                                              << QStringList{u"panel-open-month"_s, u"panel-footer"_s}
                                              << QStringList{u"panel-edit"_s, u"panel-month-history"_s};
        QTest::newRow("member, colleague's cell: no footer") << false << kDay << QStringList() << all;
    }

    void panelFooter()
    {
        QFETCH(bool, isLead);
        QFETCH(QDate, date);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QVERIFY(openPlan(isLead ? lead() : member()));
        m_view->state().select(CellRef(kColleague, date));
        // The cell panel stands once its month's plan is there.
        QVERIFY(waitUntil([&] { return shownWidget(panel(), u"cell-details"_s) != nullptr; }));
        // The name is given as the failure message, as otherwise a failing loop would not tell
        // which of the widgets was meant.
        for (const QString &name : shown)
            QVERIFY2(shownWidget(panel(), name), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!shownWidget(panel(), name), qPrintable(name));
        // The history tab follows the role and also exists on the neighbour day, unlike the button
        // for the month's history in the footer.
        QCOMPARE(shownWidget(panel(), u"panel-tab-history"_s) != nullptr, isLead);
        // A cell of another month names that month in its heading, because "Fr 28.02." under a
        // March plan could be misread; a March cell has just "Ausgewählt".
        if (date.month() != 3) {
            auto *heading = shownWidget<PanelHeading>(panel(), u"panel-heading"_s);
            QCOMPARE(heading->eyebrow(), u"Ausgewählt · Februar 2025"_s);
        }
    }

    void guideShowsTheDeadline_data()
    {
        QTest::addColumn<PlanStatus>("status");
        QTest::addColumn<QDate>("deadline");
        QTest::addColumn<QString>("expected");
        // The deadline day itself still counts as in time. The wording turns to "überschritten"
        // only when the day is past and the plan is still being written; a released plan keeps the
        // plain text however late the date is.
        QTest::newRow("due today") << PlanStatus::Writing << kToday << u"Freigabe bis 03.03.2025 (R09)"_s;
        QTest::newRow("writing, a day late") << PlanStatus::Writing << kToday.addDays(-1)
                                             << u"Planungsfrist (R09) überschritten: Freigabe bis 02.03.2025"_s;
        QTest::newRow("released, a day late") << PlanStatus::Released << kToday.addDays(-1)
                                              << u"Freigabe bis 02.03.2025 (R09)"_s;
    }

    void guideShowsTheDeadline()
    {
        QFETCH(PlanStatus, status);
        QFETCH(QDate, deadline);
        QFETCH(QString, expected);
        // Set before openPlan(), so the fixture plan and the month list both carry this status
        // from the first load on.
        m_options.status = status;
        m_tweak = [deadline](MonthPlanDto::Fields &f) { f.deadline = deadline; };
        QVERIFY(openPlan(lead()));
        QVERIFY(waitUntil([&] { return !labelText(panel(), u"guide-deadline"_s).isEmpty(); }));
        QCOMPARE(labelText(panel(), u"guide-deadline"_s), expected);
    }
};

// The class with Q_OBJECT lives in this source file and not in a header, so its generated
// meta-object code is included right after the namespace closes. Without it the private slots
// would have no meta data for Qt Test to find them by.
VELMORANTHIX_TEST_MAIN(PlanDetailsTest)

} // namespace plan_details_test
#include "plan_details_test.moc"
