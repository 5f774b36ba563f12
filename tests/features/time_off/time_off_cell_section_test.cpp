// The time-off block of a plan cell against the loopback server: which
// request buttons it offers to whom and when, the marker view with its
// details and decisions, a press while a decision runs, the roster badge
// and the own-shift chip.

#include "features/time_off/time_off_cell_section.h"

#include "core/models/plan_models.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/pill.h"
#include "core/widgets/snack_bar.h"
#include "features/plan/plan_controller.h"
#include "features/roster/roster_marks.h"
#include "features/time_off/time_off_colors.h"

#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "time_off_test_env.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QFloat16>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

namespace time_off_cell_section_test {

using namespace Qt::StringLiterals;
using namespace time_off_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The fixed day the whole test counts from: init() sets the clock to it, and the tables' day
// offsets are added to it. Offset 1 is Thursday the 13th, the colleague's day without a duty.
const QDate kToday(2025, 3, 12); // a Wednesday
constexpr qint64 kColleague = 101;
constexpr qint64 kRequest = 55;
// The key and the two paths below spell out the same station, month and request id. Changing one
// alone would make the section ask for a path that has no reply here.
const PlanKey kKey(kStation, YearMonth(2025, 3));
const QString kPlanPath = u"/api/stations/7/plans/2025/3"_s;
const QString kRequestPath = u"/api/stations/7/time-off-requests/55"_s;

// The id stays unique because a day of the month is below 100: the colleague's 12 March gives 101
// * 100 + 12 = 10112. The times agree with the work minutes: 07:00 to 15:30 is 510 minutes, less
// the 30 of break makes 480.
AssignmentDto duty(qint64 userId, const QDate &date)
{
    AssignmentDto a;
    a.id = userId * 100 + date.day();
    a.userId = userId;
    a.date = date;
    a.custom = true;
    a.category = ShiftCategory::Day;
    a.startTime = LocalTime(7, 0);
    a.endTime = LocalTime(15, 30);
    a.breakMinutes = 30;
    a.workMinutes = 480;
    return a;
}

// Leaves stationId unset, which markerWithoutStationLoadsFromThePlansStation() depends on. Every
// marker starts with the same request id, so a second one in a plan needs its own. The minutes are
// taken as given and not worked out from newEnd, so a caller can pass 90 or 120 with the same
// 13:00.
TimeOffMarkerDto marker(qint64 userId, const QDate &date, TimeOffStatus status, TimeOffKind kind = TimeOffKind::FullDay,
                        qint64 minutes = 480)
{
    TimeOffMarkerDto m;
    m.requestId = kRequest;
    m.userId = userId;
    m.date = date;
    m.kind = kind;
    m.status = status;
    m.minutes = minutes;
    if (kind == TimeOffKind::EarlyEnd)
        m.newEnd = LocalTime(13, 0);
    return m;
}

// The small fixture plan: duties for both people on every day but the
// colleague's free Thursday, and the given markers.
MonthPlanPtr plan(QList<TimeOffMarkerDto> markers = {})
{
    // Only the frame of the fixture plan is kept: its assignments are cleared and replaced, so the
    // duties below are the only ones. The loop runs to 31, the length of March.
    MonthPlanDto::Fields f = rosterFixturePlan({.people = 2, .groups = 0, .filled = 0, .poolPeople = 0,
                                                .staffing = false})
                                 ->fields();
    f.assignments.clear();
    for (int d = 1; d <= 31; ++d) {
        const QDate date(2025, 3, d);
        f.assignments.append(duty(kMe, date));
        // Skipping this one day leaves the colleague 30 duties against 31 for the viewer, and
        // gives the tests a cell where a whole free day can be entered.
        if (date != kToday.addDays(1))
            f.assignments.append(duty(kColleague, date));
    }
    f.timeOffRequests = std::move(markers);
    return std::make_shared<const MonthPlanDto>(std::move(f));
}

// The server's full answer for the marker's request. Which decisions the section offers follows
// from the permissions passed in, so a default-constructed set stands for a viewer who may do
// nothing more.
TimeOffRequestDto details(TimeOffPermissionsDto permissions, TimeOffStatus status = TimeOffStatus::Requested)
{
    TimeOffRequestDto r = day({.id = kRequest, .date = kToday, .status = status});
    r.comment = u"Arzttermin"_s;
    r.balanceBeforeMinutes = 300; // below the 480 asked for
    r.permissions = permissions;
    return r;
}

// The order matters in both lists: shownOf() returns names in the order it is given them, and the
// tests compare whole lists. Expected buttons in the tables must follow it, for example reject
// before approve.
const QStringList kRequestButtons{u"cell-time-off-earlyEnd"_s, u"cell-time-off-fullDay"_s, u"cell-time-off-freeDay"_s};
const QStringList kMarkerButtons{u"cell-time-off-reject"_s, u"cell-time-off-approve"_s, u"cell-time-off-revoke"_s,
                                 u"cell-time-off-withdraw"_s};

} // namespace

// Each test builds one or two sections in the environment's window, over a plan and request
// details served by the loopback server. The usual order is to register the replies, set the
// viewer, call show(), and then look at the widgets by object name. Qt Test runs init() and
// cleanup() around every data row, so replies, viewer and request counts never carry over from one
// row to the next.
class TimeOffCellSectionTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestButtons_data();
    void requestButtons();
    void requestButtonsNameTheAccount_data();
    void requestButtonsNameTheAccount();
    void markerView_data();
    void markerView();
    void markerWithoutStationLoadsFromThePlansStation();
    void failedDetailsShowTheMarkerLineOnly();
    void secondPressWhileApprovingSendsNothing();
    void badgeText_data();
    void badgeText();
    void badgePaintsItsState_data();
    void badgePaintsItsState();
    void markerChipText();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    TimeOffCellSection *show(CellRef cell, TimeOffSectionOptions options = {});
    // Searches the whole window and not one section. A button that was never built and one that is
    // hidden are both left out, as isVisible() also needs every parent to be visible.
    [[nodiscard]] QStringList shownOf(const QStringList &names) const
    {
        QStringList shown;
        for (const QString &name : names) {
            if (QWidget *w = findWidget(window(), name); w && w->isVisible())
                shown << name;
        }
        return shown;
    }

    [[nodiscard]] HttpTestServer &server() { return m_env->server(); }
    [[nodiscard]] QWidget *window() const { return m_env->window(); }

    std::unique_ptr<TimeOffTestEnv> m_env;
};

void TimeOffCellSectionTest::initTestCase()
{
    TimeOffTestEnv::prepareLook();
}

void TimeOffCellSectionTest::init()
{
    // Ten o'clock lies inside the 07:00 to 15:30 duty, so today's duty has begun but not ended
    // when the sections are shown.
    m_env = std::make_unique<TimeOffTestEnv>([] { return QDateTime(kToday, QTime(10, 0)); });
    // The default plan has no markers. A test that needs some registers the same path again, and
    // does so before show(), which waits for the plan.
    server().on("GET", kPlanPath, Reply::json(plan()->toJson()));
}

void TimeOffCellSectionTest::cleanup()
{
    m_env.reset();
}

// Returns a section that has already reacted to the plan; without the waits a test could look at
// it before it knows the cell's duty or marker. Their results are dropped, so a plan that fails to
// load shows up in the caller's checks. The window is the parent and owns the section.
TimeOffCellSection *TimeOffCellSectionTest::show(CellRef cell, TimeOffSectionOptions options)
{
    auto *section = new TimeOffCellSection(scope(), kKey, cell, std::move(options), window());
    window()->layout()->addWidget(section);
    // The plan arrives: the section has decided what to show.
    (void)waitUntil([this] { return scope().read(planControllerProvider(kKey)).hasData(); });
    (void)settle(scope());
    return section;
}

void TimeOffCellSectionTest::requestButtons_data()
{
    // QTest compares the type of each value with its column, so ids must be qint64 and an empty
    // expectation is written as QStringList() or QString().
    QTest::addColumn<Role>("viewer");
    QTest::addColumn<qint64>("person");
    QTest::addColumn<int>("dayOffset");
    QTest::addColumn<TimeOffSectionPart>("part");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("caption");
    // This local list hides the helper function duty() for the rest of the method. It holds what a
    // cell with a duty offers: leaving early or taking the full day.
    const QStringList duty{u"cell-time-off-earlyEnd"_s, u"cell-time-off-fullDay"_s};
    const QString own = u"NG – Nachtdienst-Gutstunden nutzen"_s;
    const QString entered = u"NG eintragen (gilt sofort)"_s;
    QTest::newRow("own duty today") << Role::Member << kMe << 0 << TimeOffSectionPart::Both << false << duty << own;
    QTest::newRow("own duty yesterday") << Role::Member << kMe << -1 << TimeOffSectionPart::Both << false
                                        << QStringList() << QString();
    QTest::newRow("lead, yesterday") << Role::StationAdmin << kColleague << -1 << TimeOffSectionPart::Both << false
                                     << QStringList() << QString();
    // Offset 1 is the colleague's day without a duty, so only the free-day button is expected. The
    // caption differs too, because a lead's entry applies at once and is not a request.
    QTest::newRow("lead, colleague's free working day")
        << Role::StationAdmin << kColleague << 1 << TimeOffSectionPart::Entry << false
        << QStringList{u"cell-time-off-freeDay"_s} << entered;
    // The same cell as in the row above, seen by a plain member: the colleague's time off is not
    // theirs to enter.
    QTest::newRow("member on a colleague's cell") << Role::Member << kColleague << 1 << TimeOffSectionPart::Both
                                                  << false << QStringList() << QString();
    // The cell that offers two buttons in the first row offers none here, since the marker part
    // has nothing to show without a marker.
    QTest::newRow("marker part without marker") << Role::Member << kMe << 0 << TimeOffSectionPart::Marker << false
                                                << QStringList() << QString();
    QTest::newRow("read only") << Role::Member << kMe << 0 << TimeOffSectionPart::Both << true << QStringList()
                               << QString();
}

void TimeOffCellSectionTest::requestButtons()
{
    QFETCH(Role, viewer);
    QFETCH(qint64, person);
    QFETCH(int, dayOffset);
    QFETCH(TimeOffSectionPart, part);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, buttons);
    QFETCH(QString, caption);
    m_env->setViewer(viewer);
    TimeOffCellSection *section = show(CellRef(person, kToday.addDays(dayOffset)), {.part = part, .readOnly = readOnly});

    QCOMPARE(shownOf(kRequestButtons), buttons);
    // A section with nothing to offer hides itself entirely and does not stay as an empty block in
    // the cell.
    QCOMPARE(section->isVisible(), !buttons.isEmpty());
    // Rows without buttons carry an empty caption, and the label is not looked up for them.
    if (!caption.isEmpty())
        QCOMPARE(findWidget<QLabel>(section, u"cell-time-off-caption"_s)->text(), caption);
}

void TimeOffCellSectionTest::requestButtonsNameTheAccount_data()
{
    QTest::addColumn<Role>("viewer");
    QTest::addColumn<qint64>("person");
    QTest::addColumn<int>("dayOffset");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QStringList>("labels"); // of the buttons shown, in order
    QTest::addColumn<QString>("caption");
    QTest::newRow("own duty, ZA") << Role::Member << kMe << 0 << u"ZA"_s << u"ZA"_s
                                  << QStringList{u"Früher gehen"_s, u"Ganzer Tag mit ZA"_s}
                                  << u"ZA – Zeitausgleich nutzen"_s;
    // Label and name are both "Urlaub" here, so the caption says it once. In the ZA row they
    // differ, and the caption joins them: "ZA – Zeitausgleich nutzen".
    QTest::newRow("own duty, the vacation account") << Role::Member << kMe << 0 << u"URLAUB"_s << u"Urlaub"_s
                                                    << QStringList{u"Früher gehen"_s, u"Ganzer Tag mit Urlaub"_s}
                                                    << u"Urlaub nutzen"_s;
    QTest::newRow("lead, colleague's free working day, ZA")
        << Role::StationAdmin << kColleague << 1 << u"ZA"_s << u"ZA"_s << QStringList{u"ZA-Tag"_s}
        << u"ZA eintragen (gilt sofort)"_s;
}

// Written for a bug: the buttons said "NG" whatever account the request charged.
void TimeOffCellSectionTest::requestButtonsNameTheAccount()
{
    QFETCH(Role, viewer);
    QFETCH(qint64, person);
    QFETCH(int, dayOffset);
    QFETCH(QString, code);
    QFETCH(QString, shortName);
    QFETCH(QStringList, labels);
    QFETCH(QString, caption);
    // The sample balance gets the row's label and name, the two texts the expected captions are
    // made of. They are set on the DTO before it is serialised, so the section receives them as it
    // would from the server.
    AccountBalanceDto account = balance(code, true, true);
    account.accountType.timeOffLabel = shortName;
    account.accountType.name = code == u"ZA"_s ? u"Zeitausgleich"_s : u"Urlaub"_s;
    Json list = Json::array();
    list.push_back(account.toJson());
    // The path carries the person whose cell is shown, not the viewer: in the lead's row the
    // colleague's accounts are the ones served.
    server().on("GET", u"/api/organizations/3/users/%1/accounts"_s.arg(person), Reply::json(list));
    m_env->setViewer(viewer);
    TimeOffCellSection *section = show(CellRef(person, kToday.addDays(dayOffset)), {.part = TimeOffSectionPart::Entry});
    // The buttons follow the balance once it has loaded.
    QVERIFY(waitUntil([&] { return findWidget<QLabel>(section, u"cell-time-off-caption"_s)->text() == caption; }));
    // Collects the texts of visible buttons only, in the order of kRequestButtons. The early-end
    // label names no account and reads the same for each one.
    QStringList shown;
    for (const QString &name : kRequestButtons) {
        if (auto *button = findWidget<QPushButton>(section, name); button && button->isVisible())
            shown << button->text();
    }
    QCOMPARE(shown, labels);
}

void TimeOffCellSectionTest::markerView_data()
{
    QTest::addColumn<Role>("viewer");
    QTest::addColumn<qint64>("person");
    QTest::addColumn<TimeOffSectionPart>("part");
    QTest::addColumn<bool>("readOnly");
    // Whether the section should ask the server for the request's details. This is separate from
    // the buttons: the read-only row loads the details and still offers no decision.
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("own request") << Role::Member << kMe << TimeOffSectionPart::Both << false << true
                                 << QStringList{u"cell-time-off-withdraw"_s};
    QTest::newRow("lead on a colleague's request")
        << Role::StationAdmin << kColleague << TimeOffSectionPart::Marker << false << true
        << QStringList{u"cell-time-off-reject"_s, u"cell-time-off-approve"_s};
    QTest::newRow("read only") << Role::StationAdmin << kColleague << TimeOffSectionPart::Both << true << true
                               << QStringList();
    // Neither the person nor a lead: the marker line only, nothing asked for.
    QTest::newRow("member on a colleague's request")
        << Role::Member << kColleague << TimeOffSectionPart::Both << false << false << QStringList();
}

void TimeOffCellSectionTest::markerView()
{
    QFETCH(Role, viewer);
    QFETCH(qint64, person);
    QFETCH(TimeOffSectionPart, part);
    QFETCH(bool, readOnly);
    QFETCH(bool, loads);
    QFETCH(QStringList, buttons);
    // Replaces the plan from init() with one that holds a single open request on the row's person,
    // today.
    server().on("GET", kPlanPath, Reply::json(plan({marker(person, kToday, TimeOffStatus::Requested)})->toJson()));
    // The server lets each viewer do what the row expects, and the lead both decisions.
    const bool lead = viewer == Role::StationAdmin;
    server().on("GET", kRequestPath, Reply::json(details(permissions(lead, lead, false, !lead)).toJson()));
    m_env->setViewer(viewer);
    TimeOffCellSection *section = show(CellRef(person, kToday), {.part = part, .readOnly = readOnly});

    QVERIFY(section->isVisible());
    auto *line = findWidget<QLabel>(section, u"cell-time-off-line"_s);
    QVERIFY(line);
    QVERIFY(findWidget(section, u"cell-time-off-requested"_s));
    // No request buttons beside a marker.
    QCOMPARE(shownOf(kRequestButtons), QStringList());
    if (loads) {
        QVERIFY(waitForWidget(section, u"cell-time-off-comment"_s));
        QCOMPARE(findWidget<QLabel>(section, u"cell-time-off-comment"_s)->text(), u"„Arzttermin“"_s);
        QVERIFY(findWidget(section, u"cell-time-off-balance"_s));
        // The balance of 300 minutes in details() does not cover the 480 of the request. The
        // shortage is only a hint: the lead's row still expects the approve button.
        QCOMPARE(findWidget<QLabel>(section, u"cell-time-off-warning"_s)->text(),
                 u"NG-Guthaben reicht nicht (Hinweis P04 – sperrt nicht)."_s);
    } else {
        // Lets pending work finish first, so that the missing comment and the count of 0 below
        // mean that no request was made, and not that it was still on its way.
        QVERIFY(settle(scope()));
        QVERIFY(!findWidget(section, u"cell-time-off-comment"_s));
    }
    QCOMPARE(server().count("GET", kRequestPath), loads ? 1 : 0);
    // For a lead the permissions above are true, true, false, false, which gives reject and
    // approve; for a member only the last is true, which gives withdraw. The read-only row has the
    // lead's permissions and must still show nothing.
    QCOMPARE(shownOf(kMarkerButtons), buttons);
}

// The first marker names no station, so its details must come from station 7, the plan's own; the
// second names station 9 and must be asked for there. Separate request ids keep the two paths
// apart.
void TimeOffCellSectionTest::markerWithoutStationLoadsFromThePlansStation()
{
    TimeOffMarkerDto elsewhere = marker(kMe, kToday.addDays(2), TimeOffStatus::Approved);
    elsewhere.requestId = 56;
    elsewhere.stationId = 9;
    server().on("GET", kPlanPath,
                 Reply::json(plan({marker(kMe, kToday, TimeOffStatus::Approved), elsewhere})->toJson()));
    server().on("GET", kRequestPath, Reply::json(details({}, TimeOffStatus::Approved).toJson()));
    server().on("GET", u"/api/stations/9/time-off-requests/56"_s,
                 Reply::json(details({}, TimeOffStatus::Approved).toJson()));
    // Both sections stand in the same window, so the checks below search inside one section each
    // and not from the window.
    TimeOffCellSection *own = show(CellRef(kMe, kToday));
    TimeOffCellSection *other = show(CellRef(kMe, kToday.addDays(2)));
    QVERIFY(waitUntil([this] { return server().count("GET", u"/api/stations/9/time-off-requests/56"_s) == 1; }));
    QVERIFY(waitUntil([this] { return server().count("GET", kRequestPath) == 1; }));
    // Decided: the filled box, not the dashed one.
    QVERIFY(findWidget(own, u"cell-time-off-frame"_s));
    QVERIFY(!findWidget(other, u"cell-time-off-requested"_s));
}

void TimeOffCellSectionTest::failedDetailsShowTheMarkerLineOnly()
{
    server().on("GET", kPlanPath, Reply::json(plan({marker(kMe, kToday, TimeOffStatus::Requested)})->toJson()));
    server().on("GET", kRequestPath, Reply::json(500, Json{{"error", "INTERNAL"}, {"message", "kaputt"}}));
    TimeOffCellSection *section = show(CellRef(kMe, kToday));
    // At least one request, not exactly one, so the check also holds if the failed call is tried
    // again. Settling afterwards gives the section time to take in the failure.
    QVERIFY(waitUntil([this] { return server().count("GET", kRequestPath) >= 1; }));
    QVERIFY(settle(scope()));
    QVERIFY(findWidget(section, u"cell-time-off-line"_s));
    QVERIFY(!findWidget(section, u"cell-time-off-comment"_s));
    // The permissions come with the details, so without them no decision is offered, not even
    // withdrawing one's own request. The failure stays quiet: no snack bar appears.
    QCOMPARE(shownOf(kMarkerButtons), QStringList());
    QVERIFY(!SnackBar::current(window()));
}

void TimeOffCellSectionTest::secondPressWhileApprovingSendsNothing()
{
    server().on("GET", kPlanPath,
                 Reply::json(plan({marker(kColleague, kToday, TimeOffStatus::Requested)})->toJson()));
    server().on("GET", kRequestPath, Reply::json(details(permissions(true, true, false, false)).toJson()));
    server().on("GET", u"/api/stations/7/time-off-requests"_s, Reply::json(Json::array()));
    server().on("GET", u"/api/stations/:id/plan-changes"_s, Reply::json(PlanChanges{}.toJson()));
    // The delay keeps the call open while the button texts, the disabled state and the further
    // presses are checked. An immediate reply could end the running state before them.
    server().on("POST", kRequestPath + u"/approve"_s,
                 Reply::json(details({}, TimeOffStatus::Approved).toJson()).delayed(300));
    m_env->setViewer(Role::StationAdmin);
    TimeOffCellSection *section = show(CellRef(kColleague, kToday));

    auto *approve = waitForWidget<QPushButton>(section, u"cell-time-off-approve"_s);
    QVERIFY(approve);
    // mouseClick() delivers its events before it returns, so the running state can be checked on
    // the next line without waiting.
    QTest::mouseClick(approve, Qt::LeftButton);
    // While the call runs every decision is disabled and the running one says so.
    QCOMPARE(approve->text(), u"Wird genehmigt …"_s);
    QVERIFY(!findWidget<QPushButton>(section, u"cell-time-off-reject"_s)->isEnabled());
    // Two ways to press again, a mouse event and a direct click(). Qt ignores both on a disabled
    // button.
    QTest::mouseClick(approve, Qt::LeftButton);
    approve->click();

    // current() may be null until the snack bar appears, hence the check before its text is read.
    QVERIFY(waitUntil([this] {
        return SnackBar::current(window())
            && SnackBar::current(window())->text() == u"Genehmigt – Anna Huber ist benachrichtigt."_s;
    }));
    // Counted only after the success message, when the first call has been answered: three
    // presses, one POST.
    QCOMPARE(server().count("POST", kRequestPath + u"/approve"_s), 1);
}

void TimeOffCellSectionTest::badgeText_data()
{
    QTest::addColumn<TimeOffMarkerDto>("input");
    QTest::addColumn<QString>("text");
    // An open request shows a question mark in place of its 120 minutes.
    QTest::newRow("requested early end") << marker(kMe, kToday, TimeOffStatus::Requested, TimeOffKind::EarlyEnd, 120)
                                         << u"NG?"_s;
    QTest::newRow("approved, whole hours")
        << marker(kMe, kToday, TimeOffStatus::Approved, TimeOffKind::EarlyEnd, 120) << u"NG 2h"_s;
    // 90 minutes are written 1:30, while the 120 of the row above shorten to 2h. The full day
    // below shows no amount, although its marker holds 480 minutes.
    QTest::newRow("approved, with minutes")
        << marker(kMe, kToday, TimeOffStatus::Approved, TimeOffKind::EarlyEnd, 90) << u"NG 1:30"_s;
    QTest::newRow("approved full day") << marker(kMe, kToday, TimeOffStatus::Approved) << u"NG"_s;
}

void TimeOffCellSectionTest::badgeText()
{
    QFETCH(TimeOffMarkerDto, input);
    QFETCH(QString, text);
    QCOMPARE(TimeOffCellBadge::textOf(input), text);
    // The compact form keeps the full text; what it changes is the height, which
    // badgePaintsItsState() measures.
    QCOMPARE(TimeOffCellBadge::of(input, true).text, text);
}

void TimeOffCellSectionTest::badgePaintsItsState_data()
{
    QTest::addColumn<TimeOffStatus>("status");
    QTest::addColumn<bool>("compact");
    QTest::newRow("requested") << TimeOffStatus::Requested << false;
    QTest::newRow("requested, dense") << TimeOffStatus::Requested << true;
    QTest::newRow("approved") << TimeOffStatus::Approved << false;
}

// Paints the badge on a transparent image and reads single pixels along its middle row. The area
// is larger than the badge, which is expected to be centred in it: a height of 12 covers rows 4 to
// 16, the compact 10 rows 5 to 15, so row 10 crosses both.
void TimeOffCellSectionTest::badgePaintsItsState()
{
    QFETCH(TimeOffStatus, status);
    QFETCH(bool, compact);
    const TimeOffCellBadge badge = TimeOffCellBadge::of(marker(kMe, kToday, status), compact);
    QCOMPARE(badge.measure().height(), compact ? 10.0 : 12.0);
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block destroys the painter, which ends painting before the image is read.
        QPainter painter(&image);
        badge.paint(painter, QRectF(0, 0, 40, 20));
    }
    const TimeOffColors &c = timeOffColors();
    const QSizeF size = badge.measure();
    // Just inside the label's left edge, in the middle: the border of a request, the fill of a decision.
    const qreal shapeLeft = 20 - size.width() / 2;
    const int left = int(std::floor(shapeLeft));
    const QColor edge = image.pixelColor(left, 10);
    // Between the border and the text.
    const QColor inner = image.pixelColor(int(std::ceil(shapeLeft + 1)), 10);
    // Only some coverage is asked of the edge. When the shape starts at a fraction, this pixel is
    // partly covered and its colour is a blend.
    QCOMPARE(edge.alpha() > 0, true);
    // A request has its own light or dark fill inside the border, while a decision is filled with
    // the very colour that outlines a request. rgb() leaves alpha out of the comparison.
    if (status == TimeOffStatus::Requested)
        QCOMPARE(inner.rgb(), c.requestedFill.rgb());
    else
        QCOMPARE(inner.rgb(), c.requestedBorder.rgb());
    // Nothing outside the measured size.
    QCOMPARE(image.pixelColor(left - 2, 10).alpha(), 0);
}

void TimeOffCellSectionTest::markerChipText()
{
    // The chip is created without a parent, so the test owns it and frees it through the
    // unique_ptr.
    std::unique_ptr<Pill> requested(
        timeOffMarkerChip(marker(kMe, kToday, TimeOffStatus::Requested, TimeOffKind::EarlyEnd, 90)));
    QCOMPARE(requested->text(), u"NG beantragt · 1:30 h"_s);
    // Unlike the cell badge, the chip gives the amount in every state and keeps the minutes: 480
    // become "8:00 h", where the badge for the same marker says just "NG".
    std::unique_ptr<Pill> approved(timeOffMarkerChip(marker(kMe, kToday, TimeOffStatus::Approved)));
    QCOMPARE(approved->text(), u"NG genehmigt · 8:00 h"_s);

    // Dashed while requested: the pill's middle stays clear of a fill.
    requested->resize(requested->sizeHint());
    // No layout sizes these chips, so they take their size hint before grab() renders them.
    approved->resize(approved->sizeHint());
    const QImage dashed = requested->grab().toImage();
    const QImage filled = approved->grab().toImage();
    const TimeOffColors &c = timeOffColors();
    // Both chips are read at the same spot, six pixels in from the right edge at half height. The
    // approved one has the marker fill there and the requested one must not.
    QCOMPARE(filled.pixelColor(filled.width() - 6, filled.height() / 2).rgb(), c.markerFill.rgb());
    QVERIFY(dashed.pixelColor(dashed.width() - 6, dashed.height() / 2).rgb() != c.markerFill.rgb());
}

VELMORANTHIX_TEST_MAIN(TimeOffCellSectionTest)

} // namespace time_off_cell_section_test
#include "time_off_cell_section_test.moc"
