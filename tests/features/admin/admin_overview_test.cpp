// The administration overview's two forms headless against the loopback
// server (Tuesday 10 March 2026, 09:00): which cards stand where for which
// viewer, the greeting, the station notice with its switch buttons, the
// split row at its breakpoint, and the month the compact form shows.

#include "features/admin/admin_overview.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "features/admin/overview/admin_todo_card.h"
#include "features/admin/overview/overview_cards.h"

#include "support/samples/admin_todo_samples.h"
#include "support/samples/admin_samples.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QFloat16>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace admin_overview_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace admin_todo_samples;
using namespace testing_support;

namespace {

// A missing label gives the same empty text as an empty one, so comparisons should be made with a
// text that is not empty.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = findWidget<QLabel>(root, name);
    return label ? label->text() : QString();
}

// Minimum and maximum fix the height, while the width may grow from its minimum. A layout can
// therefore spread the box sideways but not stretch it downwards.
QWidget *box(int width, int height)
{
    auto *widget = new QWidget;
    widget->setMinimumSize(width, height);
    widget->setMaximumHeight(height);
    return widget;
}

} // namespace

class AdminOverviewTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aLeadOfAStationLedBySomeoneElse();
    void aViewerWithoutStation_data();
    void aViewerWithoutStation();
    void aLeadOfTheSelectedStation();
    void greeting_data();
    void greeting();
    void splitRow_data();
    void splitRow();
    void compactWritingMonth_data();
    void compactWritingMonth();

private:
    ProviderScope &scope() { return m_env->scope(); }
    // A fixed value, not a provider to be changed later: call it before building the widget.
    // Choosing a station in the widget does not alter what sessionProvider returns.
    void setViewer(const Session &session)
    {
        scope().overrideWithValue(sessionProvider, std::optional<Session>(session));
    }
    // Returns the widget with its own type. Widgets shown before stay in the window, and the wide
    // and the compact form share object names, so look things up from the returned widget and not
    // from the window.
    template<typename W>
    W *show(W *widget, int width = 1100)
    {
        m_window->layout()->addWidget(widget);
        m_window->resize(width, 900);
        m_window->show();
        return widget;
    }

    // Declared first and so destroyed last, after the widgets and the scope whose client talks to
    // it.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
    QStringList m_opened;
};

void AdminOverviewTest::init()
{
    // The server has to be running before the client is made, as the client takes its address from
    // it.
    m_server = std::make_unique<HttpTestServer>();
    // The clock always answers kNow, so greeting, date and current month do not depend on the day
    // the test runs.
    m_env = std::make_unique<TestScope>(TestScopeOptions{.clock = [] { return kNow; }});
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // By default nothing is waiting on any station; ":id" stands for whichever station is asked
    // for. Tests that need more register their own answers afterwards.
    m_server->on("GET", u"/api/me/time-off-approvals"_s, Reply::json(approvalsJson(0, {})));
    m_server->on("GET", u"/api/stations/:id/sick-reports"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/stations/:id/swaps"_s, Reply::json(Json::array()));
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_opened.clear();
}

void AdminOverviewTest::cleanup()
{
    // Reverse order of init(): first the widgets, then the scope they use, last the server the
    // scope's client calls.
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

void AdminOverviewTest::aLeadOfAStationLedBySomeoneElse()
{
    // Leads 7 and 9, looks at 8.
    Session session = viewer(Viewer::Lead, kOtherStation);
    session.organization->stations.append({9, u"Geriatrie <b>1</b>"_s, StationRole::StationAdmin});
    setViewer(session);
    auto *wide = show(new AdminOverview(scope(), {}));
    QVERIFY(waitForWidget(wide, u"admin-todos"_s));
    // The fixed clock stands at 09:00, which falls under the morning greeting.
    QCOMPARE(labelText(wide, u"overview-greeting-title"_s), u"Guten Morgen, Max"_s);
    QCOMPARE(labelText(wide, u"overview-greeting-date"_s), u"Dienstag, 10. März"_s);
    QVERIFY(!findWidget(wide, u"overview-today"_s));
    QVERIFY(!findWidget(wide, u"overview-plans-row"_s));
    QCOMPARE(labelText(wide, u"overview-station-notice-text"_s),
             u"Für „Chirurgie“ hast du keine Admin-Rechte – Dienstpläne, Besetzung und Team zeigt die Übersicht für "
             u"Stationen, die du verwaltest."_s);
    QCOMPARE(findWidget<QLabel>(wide, u"overview-station-notice-text"_s)->textFormat(), Qt::PlainText);
    // The station being looked at gets no button, since there would be nothing to switch to.
    QVERIFY(!findWidget(wide, u"overview-switch-station-8"_s));
    auto *toNine = findWidget<QPushButton>(wide, u"overview-switch-station-9"_s);
    QVERIFY(toNine);
    QCOMPARE(toNine->text(), u"Zu Geriatrie <b>1</b> wechseln"_s);
    auto *toSeven = findWidget<QPushButton>(wide, u"overview-switch-station-7"_s);
    QVERIFY(toSeven);
    QCOMPARE(toSeven->text(), u"Zu Interne 3 wechseln"_s);
    // The stations in the organisation's order.
    QVERIFY(toSeven->mapTo(wide, QPoint()).y() < toNine->mapTo(wide, QPoint()).y());
    QVERIFY(click(toSeven));
    // The choice is read from the controller, because sessionProvider is pinned to station 8 in
    // this test and cannot show it.
    QCOMPARE(scope().read(sessionControllerProvider).stationId, std::optional<qint64>(kLedStation));

    // For the same reason the compact form still sees a lead without rights on station 8. It keeps
    // greeting and to-dos but leaves out the notice and the cards of the station.
    auto *compact = show(new AdminOverviewCompact(scope(), {}), 400);
    QVERIFY(waitForWidget(compact, u"admin-todos-compact"_s));
    QVERIFY(findWidget(compact, u"overview-greeting"_s));
    QVERIFY(!findWidget(compact, u"overview-station-notice"_s));
    QVERIFY(!findWidget(compact, u"overview-today"_s));
    QVERIFY(!findWidget(compact, u"overview-staffing-compact"_s));
}

void AdminOverviewTest::aViewerWithoutStation_data()
{
    // The role travels as a plain number and is turned back into a Viewer in the test.
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("notice");
    QTest::newRow("organisation administrator")
        << int(Viewer::OrgAdmin)
        << u"Noch keine Station – lege unter „Stationen“ die erste an. Dienstpläne, Besetzung und Team erscheinen hier, "
           u"sobald eine Station gewählt ist."_s;
    QTest::newRow("member") << int(Viewer::Member) << u"Dir ist noch keine Station zugeordnet."_s;
}

void AdminOverviewTest::aViewerWithoutStation()
{
    QFETCH(int, role);
    QFETCH(QString, notice);
    setViewer(viewer(Viewer(role), std::nullopt));
    auto *wide = show(new AdminOverview(scope(), {}));
    QVERIFY(waitForWidget(wide, u"overview-station-notice"_s));
    QCOMPARE(labelText(wide, u"overview-station-notice-text"_s), notice);
    // Without any station there is none to switch to, so the notice stands without buttons.
    QVERIFY(findWidget(wide, u"overview-station-notice"_s)->findChildren<QPushButton *>().isEmpty());
    QVERIFY(findWidget(wide, u"admin-todos"_s));
    QVERIFY(!findWidget(wide, u"overview-today"_s));
    QVERIFY(!findWidget(wide, u"overview-plans-heading"_s));
}

void AdminOverviewTest::aLeadOfTheSelectedStation()
{
    serveOverviewSamples(*m_server);
    setViewer(viewer(Viewer::Lead));
    auto *wide = show(new AdminOverview(scope(), [this](const QString &id) { m_opened << id; }));
    QVERIFY(waitForWidget(wide, u"overview-today"_s));
    QVERIFY(findWidget(wide, u"overview-plans-row"_s));
    QVERIFY(findWidget(wide, u"overview-new-colleagues"_s));
    QVERIFY(!findWidget(wide, u"overview-station-notice"_s));
    // The overview does not navigate itself but hands the section's id to the callback, where the
    // test collects it.
    QVERIFY(clickNamed(wide, u"overview-staffing-rules"_s));
    QCOMPARE(m_opened, QStringList{u"staffing"_s});

    // Writes to the same list as the wide form, which is why "staffing" is expected twice at the
    // end.
    auto *compact = show(new AdminOverviewCompact(scope(), [this](const QString &id) { m_opened << id; }), 400);
    QVERIFY(waitForWidget(compact, u"overview-today"_s));
    QVERIFY(waitForWidget(compact, u"plan-month-2026-03"_s));
    QVERIFY(findWidget(compact, u"overview-new-colleagues"_s));
    // The two compact cards side by side, equally wide and high.
    QWidget *today = findWidget(compact, u"overview-today"_s);
    QWidget *month = findWidget(compact, u"overview-writing-month"_s);
    // The equal height comes only with the layout, after the cards have their content, so it is
    // waited for before the positions are compared.
    QVERIFY(waitUntil([&] { return today->height() == month->height(); }));
    QCOMPARE(today->y(), month->y());
    // One pixel of difference is allowed, as an odd width cannot be halved evenly.
    QVERIFY(qAbs(today->width() - month->width()) <= 1);
    QVERIFY(click(findWidget(compact, u"overview-staffing-compact"_s)));
    QCOMPARE(m_opened, (QStringList{u"staffing"_s, u"staffing"_s}));
}

void AdminOverviewTest::greeting_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    // The times sit on the edges: 10:59 is still morning, 11:00 is day and 17:00 is evening. The
    // names show that blanks around a first name are cut, and that one of blanks alone counts as
    // missing, so that the full name "Max Moser" steps in.
    QTest::newRow("trimmed first name") << u"  Max "_s << QTime(10, 59) << u"Guten Morgen, Max"_s;
    QTest::newRow("a first name of blanks") << u"   "_s << QTime(11, 0) << u"Guten Tag, Max Moser"_s;
    QTest::newRow("no first name, evening") << QString() << QTime(17, 0) << u"Guten Abend, Max Moser"_s;
}

void AdminOverviewTest::greeting()
{
    QFETCH(QString, firstName);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    Session session = viewer(Viewer::Lead);
    session.user.firstName = firstName;
    // Takes the time as an argument, so it needs neither the scope's clock nor the window.
    OverviewGreeting greeting(session, QDateTime(kToday, time), true);
    QCOMPARE(labelText(&greeting, u"overview-greeting-title"_s), text);
}

void AdminOverviewTest::splitRow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    // One pixel below and exactly at the breakpoint: 760 already belongs to the wide side.
    QTest::newRow("759") << 759 << false;
    QTest::newRow("760") << 760 << true;
}

void AdminOverviewTest::splitRow()
{
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    QPointer<QWidget> first;
    QPointer<QWidget> second;
    // The row is given functions that build its two parts. Storing the result in the QPointers
    // lets the test see the boxes now in use, even if the row builds them more than once. The
    // unequal heights, 120 and 60, make stretching visible.
    auto *row = new OverviewSplitRow([&first] { return first = box(10, 120); }, [&second] { return second = box(10, 60); });
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(row);
    // The stretch takes up the rest of the window's height, so the row keeps the height it needs
    // itself.
    column->addStretch(1);
    holder->setFixedWidth(width);
    show(holder, width);
    // A box starts from a minimum width of 10, so a greater width shows that the layout has given
    // it its share.
    QVERIFY(waitUntil([&] { return row->sideBySide() == sideBySide && first && second && first->width() > 10; }));
    if (sideBySide) {
        QCOMPARE(first->y(), second->y());
        QCOMPARE(second->height(), 60); // top-aligned, not stretched to the row
        // The first part is twice as wide as the second. At 760 the gap of 16 leaves 744, which
        // makes 496 and 248; two pixels are allowed for rounding.
        QVERIFY(qAbs(first->width() - 2 * second->width()) <= 2);
        QCOMPARE(first->width() + 16 + second->width(), width);
    } else {
        QCOMPARE(first->width(), width);
        QCOMPARE(second->width(), width);
        // Stacked, the second part starts below the first with the same gap: 120 + 16 = 136
        // further down.
        QCOMPARE(second->y(), first->y() + first->height() + 16);
    }
}

void AdminOverviewTest::compactWritingMonth_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("loaded"); // "2026-3:RELEASED"; months not listed here fail to load
    QTest::addColumn<QString>("shown");      // none: nothing

    // Builds the plan list as the server would send it. Each plan's id is 500 plus its month, so
    // March is 503. An empty list becomes "[]", which is not an empty byte array; the last row
    // below relies on that difference.
    const auto list = [](const QList<std::pair<int, const char *>> &months) {
        Json array = Json::array();
        for (const auto &[month, status] : months)
            array.push_back(overviewPlanSummary(500 + month, YearMonth(2026, month), status));
        return QByteArray::fromStdString(array.dump());
    };
    // March is released, so the card goes on to April, the month still being written.
    QTest::newRow("the next month in writing") << list({{3, "RELEASED"}, {4, "WRITING"}})
                                               << QStringList{u"3:RELEASED"_s, u"4:WRITING"_s} << u"plan-month-2026-04"_s;
    // No month is in writing, so the first in the list is shown.
    QTest::newRow("none in writing: the first") << list({{3, "RELEASED"}, {4, "IN_REVIEW"}})
                                                << QStringList{u"3:RELEASED"_s, u"4:IN_REVIEW"_s} << u"plan-month-2026-03"_s;
    // The list calls March WRITING, but the loaded plan says RELEASED and wins. April is in
    // review, which leaves May.
    QTest::newRow("the loaded plan's status wins") << list({{3, "WRITING"}, {4, "IN_REVIEW"}, {5, "WRITING"}})
                                                   << QStringList{u"3:RELEASED"_s, u"4:IN_REVIEW"_s, u"5:WRITING"_s}
                                                   << u"plan-month-2026-05"_s;
    // The plan of April is not served, so its status is taken from the list, where it is WRITING.
    QTest::newRow("a plan that failed counts by its summary")
        << list({{3, "RELEASED"}, {4, "WRITING"}}) << QStringList{u"3:RELEASED"_s} << u"plan-month-2026-04"_s;
    // An empty list still gives a card, for March 2026, the month of the fixed clock.
    QTest::newRow("no plan at all: the first month") << list({}) << QStringList() << u"plan-month-2026-03"_s;
    // The empty byte array tells the test to let the list request fail; no card may appear then.
    QTest::newRow("the plan list failed: nothing") << QByteArray() << QStringList() << QString();
}

void AdminOverviewTest::compactWritingMonth()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, loaded);
    QFETCH(QString, shown);
    if (list.isEmpty())
        m_server->on("GET", u"/api/stations/7/plans"_s, Reply::json(500, {{"code", "BOOM"}}));
    else
        m_server->on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::parse(list.toStdString())));
    for (const QString &entry : loaded) {
        // An entry is split at its colon: "4:WRITING" gives month 4 and status "WRITING". Any
        // status other than RELEASED and IN_REVIEW is served as Writing, so a misspelt one would
        // not be noticed.
        const int month = entry.section(u':', 0, 0).toInt();
        const QString status = entry.section(u':', 1);
        const PlanStatus planStatus = status == u"RELEASED"_s    ? PlanStatus::Released
                                      : status == u"IN_REVIEW"_s ? PlanStatus::InReview
                                                                 : PlanStatus::Writing;
        // Only the months named in the row get an answer, under a path such as ".../plans/2026/4".
        m_server->on("GET", u"/api/stations/7/plans/2026/%1"_s.arg(month),
                     Reply::json(MonthPlanDto(overviewPlanFields(YearMonth(2026, month), planStatus)).toJson()));
    }
    setViewer(viewer(Viewer::Lead));
    auto *month = show(new CompactWritingMonth(scope(), kLedStation), 400);
    // First the list has to be there, or have failed; the plans of its months are requested from
    // what it says, so settle() then waits for the rest.
    QVERIFY(waitUntil([&] { return !scope().read(overviewPlansProvider(kLedStation)).isLoading(); }));
    QVERIFY(settle(scope()));
    const QList<PlanMonthCard *> cards = month->findChildren<PlanMonthCard *>();
    if (shown.isEmpty()) {
        // Checked after settling, as a card that comes too late would otherwise go unseen. The
        // return leaves out the checks for a card below.
        QVERIFY(cards.isEmpty());
        return;
    }
    // The cards are searched again instead of using the list from above, since the card may be
    // replaced while plans load. Exactly one has to remain, and its name tells the month.
    QVERIFY(waitUntil([&] { return month->findChildren<PlanMonthCard *>().size() == 1; }));
    QCOMPARE(month->findChildren<PlanMonthCard *>().first()->objectName(), shown);
    QVERIFY(month->findChildren<PlanMonthCard *>().first()->isCompact());
}

VELMORANTHIX_TEST_MAIN(AdminOverviewTest)

} // namespace admin_overview_test
#include "admin_overview_test.moc"
