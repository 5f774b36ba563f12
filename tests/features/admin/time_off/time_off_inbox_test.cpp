// The lead's time-off inbox against the loopback server: tab counts and the
// summary line, the order of each tab, the upcoming rows of an empty open
// tab, one decision per card, focuses, the automatic refresh and the buttons
// for other stations.

#include "features/admin/time_off/time_off_inbox_section.h"
#include "core/widgets/count_tab.h"

#include "core/session/session_controller.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/refresh_action.h"
#include "features/time_off/time_off_providers.h"
#include "features/time_off/time_off_request_card.h"

#include "features/time_off/time_off_test_env.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <memory>

namespace time_off_inbox_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace time_off_samples;
using Reply = HttpTestServer::Reply;
using S = TimeOffStatus;

namespace {

// Runs the inbox section against a local HTTP server whose lists the tests fill and may change
// while it is open. init() registers a handler that reads the shared InboxLists at each request,
// and show() puts one section into the environment's window. The tests then poll the section,
// since counts, cards and notices follow asynchronous replies, and read the server's request log
// where the number of requests matters. The clock stands at 9:00 on 5 March 2025, and the sample
// dates lie around that day.
const QDate kToday(2025, 3, 5);
// The handler in init() and the counting in fetches() both match on this path. Its station has to
// be the one show() opens the section for, or the section would ask elsewhere and get none of the
// lists.
const QString kList = u"/api/stations/7/time-off-requests"_s;

// One day by user 200, with permissions that follow the status: a requested day gets the first
// two, an approved one the third, and the other statuses none. Days given the same group form one
// range and one card.
TimeOffRequestDto lead(qint64 id, QDate date, TimeOffStatus status, std::optional<QString> group = std::nullopt)
{
    TimeOffRequestDto r = day({.id = id, .date = date, .groupId = std::move(group), .status = status, .userId = 200});
    const bool open = status == S::Requested;
    r.permissions = permissions(open, open, status == S::Approved, false);
    return r;
}

Json listJson(const QList<TimeOffRequestDto> &requests)
{
    Json list = Json::array();
    for (const TimeOffRequestDto &r : requests)
        list.push_back(r.toJson());
    return list;
}

// The total is passed in and not summed from the stations, so the two can differ:
// tabCountsAndSummaryLine gives 4 overall but 3 for its only station.
Json summaryJson(int total, const QList<std::tuple<qint64, QString, int>> &stations)
{
    Json list = Json::array();
    for (const auto &[id, name, open] : stations)
        list.push_back(Json{{"stationId", id}, {"stationName", name.toStdString()}, {"openTimeOffRequests", open}});
    return Json{{"openTimeOffRequests", total}, {"stations", list}};
}

// The station's three lists by the "status" query, each with its own delay.
struct InboxLists {
    QList<TimeOffRequestDto> open, approved, done;
    // Holds back the done reply alone, so a test can look at the section while the other lists are
    // in and this one is not.
    int doneDelayMs = 0;
};

// Tells apart the three lists that share one path. Whatever is neither REQUESTED nor APPROVED
// falls to Done.
TimeOffInboxTab tabOf(const HttpTestServer::Request &request)
{
    const QString status = request.queryValue(u"status"_s);
    return status == u"REQUESTED"_s ? TimeOffInboxTab::Open
        : status == u"APPROVED"_s  ? TimeOffInboxTab::Approved
                                   : TimeOffInboxTab::Done;
}

// Ways in which the section still exists but nobody is looking at it; each is one row of
// ticksOnlyWhileShownAndActive.
enum class Away { Hidden, Minimised, Inactive };

} // namespace

class TimeOffInboxTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TimeOffTestEnv::prepareLook(); }
    void init();
    void cleanup();

    void tabCountsAndSummaryLine();
    void tabOrder_data();
    void tabOrder();
    void emptyOpenTabShowsThreeUpcoming();
    void oneDecisionPerCard();
    void goneNoticeUntilATabIsSelected();
    void focusOnAnotherTabSwitchesAndHighlights();
    void focusForAnotherStationStaysSet();
    void ticksOnlyWhileShownAndActive_data();
    void ticksOnlyWhileShownAndActive();
    void otherStationButtons();
    void summaryIsAskedAgainWhenTheInboxOpens_data();
    void summaryIsAskedAgainWhenTheInboxOpens();

private:
    // The long default keeps the automatic refresh from stepping in during the short waits of a
    // test; only the ticking test passes a shorter interval.
    TimeOffInboxSection *show(std::chrono::milliseconds interval = std::chrono::seconds(30));
    [[nodiscard]] int fetches(TimeOffInboxTab tab) const;
    [[nodiscard]] QStringList cardKeys() const { return m_section->cards()->keys(); }

    std::unique_ptr<TimeOffTestEnv> m_env;
    std::shared_ptr<InboxLists> m_lists;
    // Borrowed: the section is a child of the environment's window and is deleted with it, which
    // is why cleanup() clears this pointer before it resets m_env.
    TimeOffInboxSection *m_section = nullptr;
};

void TimeOffInboxTest::init()
{
    m_env = std::make_unique<TimeOffTestEnv>([] { return QDateTime(kToday, QTime(9, 0)); });
    m_env->setViewer(Role::StationAdmin);
    m_lists = std::make_shared<InboxLists>();
    // The lambda holds its own share of the lists, so they outlive any request still being
    // answered. It reads them anew each time; oneDecisionPerCard counts on that when it swaps the
    // open list during an approval.
    m_env->server().on("GET", kList, [lists = m_lists](const HttpTestServer::Request &request) {
        switch (tabOf(request)) {
        case TimeOffInboxTab::Open: return Reply::json(listJson(lists->open));
        case TimeOffInboxTab::Approved: return Reply::json(listJson(lists->approved));
        case TimeOffInboxTab::Done: break;
        }
        return Reply::json(listJson(lists->done)).delayed(lists->doneDelayMs);
    });
    m_env->server().on("GET", u"/api/stations/7/shift-types"_s, Reply::json(Json::array()));
}

void TimeOffInboxTest::cleanup()
{
    m_section = nullptr;
    m_env.reset();
    // Leave the program active for the next test.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
}

// Called once per test, after the lists and any extra replies are set, because the section starts
// fetching when it opens. The window takes ownership.
TimeOffInboxSection *TimeOffInboxTest::show(std::chrono::milliseconds interval)
{
    m_section = new TimeOffInboxSection(m_env->scope(), kStation, interval, m_env->window());
    m_env->window()->layout()->addWidget(m_section);
    m_section->show();
    return m_section;
}

// Goes by the server's log and not by the section's state, so a fetch counts whatever the section
// later does with the reply.
int TimeOffInboxTest::fetches(TimeOffInboxTab tab) const
{
    int count = 0;
    for (const HttpTestServer::Request &request : m_env->server().requests()) {
        if (request.method == "GET" && request.path == kList && tabOf(request) == tab)
            ++count;
    }
    return count;
}

void TimeOffInboxTest::tabCountsAndSummaryLine()
{
    // The five days from 10 to 14 March share the group g5, so they make one range: the badge
    // shows 1 while the summary line speaks of 5 days.
    for (int i = 0; i < 5; ++i)
        m_lists->open.append(lead(1 + i, QDate(2025, 3, 10 + i), S::Requested, u"g5"_s));
    // The delay has to outlast the waits for the open count and the summary line; otherwise the
    // done count would already be there when the test checks that it is missing.
    m_lists->doneDelayMs = 600;
    // Three different figures are in play: 4 overall, 3 for this station and 1 group in the open
    // list. The number on the badge therefore tells which source it came from.
    m_env->server().on("GET", u"/api/me/time-off-approvals"_s,
                       Reply::json(summaryJson(4, {{kStation, u"Chirurgie 2"_s, 3}})));
    show();
    CountTab *open = m_section->tabs()->button(TimeOffInboxTab::Open);
    CountTab *done = m_section->tabs()->button(TimeOffInboxTab::Done);
    // One range is one request, however many days.
    QVERIFY(waitUntil([open] { return open->count() == 1; }));
    auto *summary = waitForWidget<QLabel>(m_section, u"time-off-inbox-summary"_s);
    QVERIFY(summary);
    QCOMPARE(summary->text(), u"1 offener Antrag · 5 Tage"_s);
    QVERIFY(open->badgeIsAlert());
    // The done list is still on its way: no count yet, so no badge; then 0, which shows.
    QCOMPARE(done->count(), std::nullopt);
    QCOMPARE(done->accessibleName(), u"Erledigt"_s);
    QVERIFY(waitUntil([done] { return done->count() == 0; }));
    QCOMPARE(done->accessibleName(), u"Erledigt, 0"_s);
    QVERIFY(!done->badgeIsAlert());

    // On another tab the open badge is the summary's count for this station.
    QVERIFY(click(m_section->tabs()->button(TimeOffInboxTab::Approved)));
    QCOMPARE(m_section->tab(), TimeOffInboxTab::Approved);
    // The badge moves from the list's 1 to the summary's 3 on leaving the open tab.
    QCOMPARE(open->count(), std::optional<int>(3));
    QVERIFY(!findWidget(m_section, u"time-off-inbox-summary"_s));
}

void TimeOffInboxTest::tabOrder_data()
{
    QTest::addColumn<TimeOffInboxTab>("tab");
    QTest::addColumn<QStringList>("keys");
    // A day without a group has "#" and its id as key. Id 11 is on 12 March and id 10 on 20 March,
    // so 11 comes first, though the server lists 10 first.
    QTest::newRow("open oldest first") << TimeOffInboxTab::Open << QStringList{u"#11"_s, u"#10"_s};
    QTest::newRow("approved oldest first") << TimeOffInboxTab::Approved << QStringList{u"#21"_s, u"#20"_s};
    // The dates run 3 March, 1 March, 20 February, which gives 32, 30, 31. That is neither the
    // reply's order nor the ids counted down, so only sorting by date passes.
    QTest::newRow("done newest first") << TimeOffInboxTab::Done << QStringList{u"#32"_s, u"#30"_s, u"#31"_s};
}

void TimeOffInboxTest::tabOrder()
{
    QFETCH(TimeOffInboxTab, tab);
    QFETCH(QStringList, keys);
    m_lists->open = {lead(10, QDate(2025, 3, 20), S::Requested), lead(11, QDate(2025, 3, 12), S::Requested)};
    m_lists->approved = {lead(20, QDate(2025, 3, 25), S::Approved), lead(21, QDate(2025, 3, 8), S::Approved)};
    m_lists->done = {lead(30, QDate(2025, 3, 1), S::Rejected), lead(31, QDate(2025, 2, 20), S::Withdrawn),
                     lead(32, QDate(2025, 3, 3), S::Revoked)};
    show();
    m_section->selectTab(tab);
    QVERIFY(waitUntil([&] { return cardKeys() == keys; }));
}

void TimeOffInboxTest::emptyOpenTabShowsThreeUpcoming()
{
    // Five days make four groups: the range r on 6 and 7 March, then id 21 on the 8th, id 24 on
    // the 9th and id 20 on the 25th. Only the first three are shown as upcoming, so id 20 drops
    // out.
    m_lists->approved = {lead(20, QDate(2025, 3, 25), S::Approved), lead(21, QDate(2025, 3, 8), S::Approved),
                         lead(22, QDate(2025, 3, 6), S::Approved, u"r"_s), lead(23, QDate(2025, 3, 7), S::Approved, u"r"_s),
                         lead(24, QDate(2025, 3, 9), S::Approved)};
    show();
    auto *empty = waitForWidget<NoticeBox>(m_section, u"time-off-inbox-empty"_s);
    QVERIFY(empty);
    QCOMPARE(empty->tone(), NoticeTone::Success);
    QVERIFY(empty->message().startsWith(u"Nichts zu tun – kein NG-Antrag wartet auf dich."_s));
    QVERIFY(waitForWidget(m_section, u"time-off-upcoming-heading"_s));
    QCOMPARE(findWidget<QLabel>(m_section, u"time-off-upcoming-heading"_s)->text(), u"Als Nächstes genehmigt"_s);
    QStringList rows;
    for (const UpcomingRow *row : m_section->findChildren<UpcomingRow *>())
        rows.append(row->objectName());
    // A range's row is named after its first day, hence 22 and no row for 23.
    QCOMPARE(rows, QStringList({u"time-off-upcoming-22"_s, u"time-off-upcoming-21"_s, u"time-off-upcoming-24"_s}));
    QCOMPARE(findWidget<QLabel>(m_section, u"time-off-upcoming-22-what"_s)->text(), u"Zeitraum · Do 06.03. – Fr 07.03. · 2 Tage"_s);
    QCOMPARE(findWidget<QLabel>(m_section, u"time-off-upcoming-22-minutes"_s)->text(), u"16:00 h"_s);

    QVERIFY(clickNamed(m_section, u"time-off-show-approved"_s));
    QCOMPARE(m_section->tab(), TimeOffInboxTab::Approved);
    // The approved tab has no limit of three: all four groups appear, with the range as one card.
    QVERIFY(waitUntil([&] { return cardKeys().size() == 4; }));
}

void TimeOffInboxTest::oneDecisionPerCard()
{
    m_lists->open = {lead(40, QDate(2025, 3, 12), S::Requested), lead(41, QDate(2025, 3, 13), S::Requested)};
    const QString approve = kList + u"/40/approve"_s;
    TimeOffRequestDto approved = lead(40, QDate(2025, 3, 12), S::Approved);
    // The delay keeps the approval running while the second press is made and the busy label is
    // read.
    m_env->server().on("POST", approve, Reply::json(approved.toJson()).delayed(400));
    show();
    QVERIFY(waitUntil([&] { return cardKeys().size() == 2; }));
    auto *card = dynamic_cast<TimeOffRequestCard *>(m_section->cards()->widgetFor(u"#40"_s));
    QVERIFY(card);
    // Two presses on "Genehmigen": the second one finds the first still running.
    const auto press = card->fields().onApprove;
    // Calling the card's callback directly gets the second press through even if the button is
    // disabled by then, so it is the guard behind the button that has to stop it.
    press();
    press();
    // What the server lists once the approval is through.
    m_lists->open = {lead(41, QDate(2025, 3, 13), S::Requested)};
    QVERIFY(waitUntil([card] { return card->fields().busy == TimeOffBusy::Approve; }));
    QCOMPARE(findWidget<QPushButton>(card, u"time-off-approve-40"_s)->text().trimmed(), u"Wird genehmigt …"_s);

    // "Ablehnen" on the other card: its dialog is open, a second press asks nothing more.
    auto *other = dynamic_cast<TimeOffRequestCard *>(m_section->cards()->widgetFor(u"#41"_s));
    QVERIFY(clickNamed(other, u"time-off-reject-41"_s));
    QVERIFY(waitForWidget(m_env->window(), u"comment-dialog"_s));
    // click() acts on the button itself and does not depend on the pointer reaching it past the
    // open dialog.
    findWidget<QPushButton>(other, u"time-off-reject-41"_s)->click();
    // A second dialog would need a moment to appear; without this pause the count below could pass
    // too early.
    QVERIFY(settle());
    QCOMPARE(m_env->window()->findChildren<QWidget *>(u"comment-dialog"_s).size(), 1);
    // Cancelling sends nothing, so the approval stays the only POST in the log that is checked at
    // the end.
    QVERIFY(clickNamed(findWidget(m_env->window(), u"comment-dialog"_s), u"comment-dialog-cancel"_s));

    // The approval ends, the list reloads; the approved card has gone, the other keeps its widget.
    QVERIFY(waitUntil([&] { return cardKeys() == QStringList{u"#41"_s}; }, 5000));
    QCOMPARE(m_section->cards()->widgetFor(u"#41"_s), other);
    // The first check shows that two presses led to one request, the second that no other POST
    // went out, such as a rejection of 41.
    QCOMPARE(m_env->server().count("POST", approve), 1);
    QCOMPARE(m_env->posts(), QStringList{approve});
    QVERIFY(!other->fields().busy);
}

void TimeOffInboxTest::goneNoticeUntilATabIsSelected()
{
    m_lists->open = {lead(10, QDate(2025, 3, 20), S::Requested)};
    show();
    QVERIFY(waitUntil([&] { return cardKeys().size() == 1; }));
    // The open list is loaded by now and holds only id 10, so the section can tell that 99 is not
    // in it. Before that reply, a missing id would prove nothing.
    m_env->scope().controller(timeOffFocusProvider).set(
        std::make_shared<const TimeOffFocus>(TimeOffFocus{99, kStation, TimeOffInboxTab::Open}));
    auto *gone = waitForWidget<NoticeBox>(m_section, u"time-off-request-gone"_s);
    QVERIFY(gone);
    QCOMPARE(gone->tone(), NoticeTone::Warning);
    QCOMPARE(gone->message(), u"Dieser Antrag ist nicht mehr offen – er wurde bereits entschieden oder zurückgezogen. "
                              u"Unter „Genehmigt“ und „Erledigt“ findest du ihn."_s);
    QVERIFY(!m_section->highlightedId());
    // A focus that finds no request is used up all the same. Left in the provider, it could raise
    // the notice again later.
    QVERIFY(!m_env->scope().read(timeOffFocusProvider));
    // Any tab removes it, the selected one too.
    QVERIFY(click(m_section->tabs()->button(TimeOffInboxTab::Open)));
    QVERIFY(waitForWidgetGone(m_section, u"time-off-request-gone"_s));
    QCOMPARE(m_section->tab(), TimeOffInboxTab::Open);
}

void TimeOffInboxTest::focusOnAnotherTabSwitchesAndHighlights()
{
    // Ids 31 and 32 are one withdrawn range, 20 and 21 February, under the key w; 30 and 33 are
    // single days.
    m_lists->done = {lead(30, QDate(2025, 3, 1), S::Rejected), lead(31, QDate(2025, 2, 20), S::Withdrawn, u"w"_s),
                     lead(32, QDate(2025, 2, 21), S::Withdrawn, u"w"_s), lead(33, QDate(2025, 2, 1), S::Revoked)};
    // Lets the focus arrive before the cards it is meant for, so the section has to keep it until
    // the done list is in.
    m_lists->doneDelayMs = 300;
    show();
    // A count of 0 means the empty open list has been loaded. A focus held against that list would
    // find nothing and bring up the gone notice.
    QVERIFY(waitUntil([&] { return m_section->tabs()->button(TimeOffInboxTab::Open)->count() == 0; }));
    // Id 32 is the range's second day, so the section has to find the group that contains it and
    // not just a first day. The station is left out, and the focus still counts for this section.
    m_env->scope().controller(timeOffFocusProvider).set(
        std::make_shared<const TimeOffFocus>(TimeOffFocus{32, std::nullopt, TimeOffInboxTab::Done}));
    QVERIFY(waitUntil([&] { return m_section->tab() == TimeOffInboxTab::Done; }));
    // The range's first day marks the card, once the done list is there.
    QVERIFY(waitUntil([&] { return m_section->highlightedId() == 31; }));
    QVERIFY(!m_env->scope().read(timeOffFocusProvider));
    // The open tab's groups never met the focus.
    QVERIFY(!findWidget(m_section, u"time-off-request-gone"_s));
    // A grouped card is found by its group, not by "#" and an id as a single day is.
    auto *card = dynamic_cast<TimeOffRequestCard *>(m_section->cards()->widgetFor(u"w"_s));
    QVERIFY(card && card->fields().highlighted);

    // A second focus within the two seconds restarts them: the first
    // highlight is let run down to its last 300 ms before the focus comes.
    QTimer *expiry = m_section->highlightTimer();
    QVERIFY(expiry->isActive());
    QCOMPARE(expiry->interval(), 2000);
    // start(300) also changes the timer's interval to 300 ms. Finding 2000 again after the second
    // focus, with more than 300 ms left, therefore proves a real restart and not the rest of the
    // old run.
    expiry->start(300);
    m_env->scope().controller(timeOffFocusProvider).set(
        std::make_shared<const TimeOffFocus>(TimeOffFocus{33, kStation, TimeOffInboxTab::Done}));
    QVERIFY(waitUntil([&] { return m_section->highlightedId() == 33; }));
    QVERIFY(!card->fields().highlighted);
    QVERIFY(expiry->isActive());
    QCOMPARE(expiry->interval(), 2000);
    QVERIFY(expiry->remainingTime() > 300);
    QCOMPARE(m_section->highlightedId(), std::optional<qint64>(33));
    // Nothing shortens the timer here, so this waits out the full two seconds; the default limit
    // of waitUntil has to be longer than that.
    QVERIFY(waitUntil([&] { return !m_section->highlightedId(); }));
}

void TimeOffInboxTest::focusForAnotherStationStaysSet()
{
    m_lists->open = {lead(10, QDate(2025, 3, 20), S::Requested)};
    // Id 10 is in this station's open list and the Done tab is not the current one, so the focus
    // would show its effect if it were taken. Only its station, 9, keeps the section from acting
    // on it.
    const auto focus = std::make_shared<const TimeOffFocus>(TimeOffFocus{10, 9, TimeOffInboxTab::Done});
    m_env->scope().controller(timeOffFocusProvider).set(focus);
    show();
    QVERIFY(waitUntil([&] { return cardKeys().size() == 1; }));
    // There is no event to wait for when nothing should happen, so the pending work is run to its
    // end before the checks.
    QVERIFY(settle(m_env->scope()));
    QCOMPARE(m_section->tab(), TimeOffInboxTab::Open);
    QCOMPARE(m_env->scope().read(timeOffFocusProvider), focus);
    QVERIFY(!m_section->highlightedId());
    QVERIFY(!findWidget(m_section, u"time-off-request-gone"_s));
}

void TimeOffInboxTest::ticksOnlyWhileShownAndActive_data()
{
    QTest::addColumn<Away>("away");
    QTest::newRow("hidden") << Away::Hidden;
    QTest::newRow("minimised") << Away::Minimised;
    QTest::newRow("inactive") << Away::Inactive;
}

void TimeOffInboxTest::ticksOnlyWhileShownAndActive()
{
    QFETCH(Away, away);
    show(std::chrono::milliseconds(100));
    // The first fetch may come from opening the section; three show that the timer causes further
    // ones.
    QVERIFY(waitUntil([&] { return fetches(TimeOffInboxTab::Open) >= 3; }));
    switch (away) {
    case Away::Hidden: m_section->hide(); break;
    case Away::Minimised: m_env->window()->setWindowState(Qt::WindowMinimized); break;
    // Emitting the signal only informs its listeners and leaves the application's own state as it
    // was. Active therefore has to be announced in the same way, below and in cleanup().
    case Away::Inactive: Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive); break;
    }
    // A fetch under way when it went away ends first.
    QVERIFY(settle(m_env->scope()));
    const int before = fetches(TimeOffInboxTab::Open);
    // Several ticks pass (or the timer rests) without a fetch.
    QTimer *ticker = m_section->refreshTimer();
    // The spy starts after the fetch count was taken, so the ticks it counts all fall into the
    // time away.
    QSignalSpy ticks(ticker, &QTimer::timeout);
    QTRY_VERIFY(!ticker->isActive() || ticks.count() >= 4);
    QVERIFY(settle(m_env->scope()));
    QCOMPARE(fetches(TimeOffInboxTab::Open), before);

    switch (away) {
    case Away::Hidden: m_section->show(); break;
    case Away::Minimised: m_env->window()->setWindowState(Qt::WindowNoState); break;
    case Away::Inactive: Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive); break;
    }
    // Two more fetches are asked for, because one alone could come from the return itself; the
    // second needs the timer to be working again.
    QVERIFY(waitUntil([&] { return fetches(TimeOffInboxTab::Open) > before + 1; }, 2000));
}

void TimeOffInboxTest::otherStationButtons()
{
    m_env->server().on("GET", u"/api/me/time-off-approvals"_s,
                       Reply::json(summaryJson(5, {{kStation, u"Chirurgie 2"_s, 2}, {9, u"Interne 5"_s, 0},
                                                   {12, u"Unfall <b>Ost</b>"_s, 3}})));
    show();
    auto *button = waitForWidget<QPushButton>(m_section, u"time-off-other-station-12"_s);
    QVERIFY(button);
    // The name contains markup characters, which have to appear as they are and not turn into bold
    // text.
    QCOMPARE(button->text(), u"Unfall <b>Ost</b>: 3 offen – wechseln"_s);
    // Station 9 has nothing open and station 7 is the one on show, so neither gets a button; of
    // the three in the summary only 12 does.
    QVERIFY(!findWidget(m_section, u"time-off-other-station-9"_s));
    QVERIFY(!findWidget(m_section, u"time-off-other-station-7"_s));
    QVERIFY(click(button));
    QCOMPARE(m_env->scope().read(sessionControllerProvider).stationId, std::optional<qint64>(12));
}

void TimeOffInboxTest::summaryIsAskedAgainWhenTheInboxOpens_data()
{
    QTest::addColumn<bool>("knownBefore");
    QTest::addColumn<int>("fetches");
    // The listener's own fetch is the first and opening the inbox adds the second. Without a
    // listener the inbox's first use already fetches, and asking again on top would give 2 where 1
    // is expected.
    QTest::newRow("known before: asked again") << true << 2;
    QTest::newRow("first asked by the inbox: once") << false << 1;
}

void TimeOffInboxTest::summaryIsAskedAgainWhenTheInboxOpens()
{
    QFETCH(bool, knownBefore);
    // Hides the member function fetches() within this test; here the name stands for the expected
    // number of summary requests.
    QFETCH(int, fetches);
    const QString summary = u"/api/me/time-off-approvals"_s;
    // Declared outside the if so that the subscription lives until the test ends and the summary
    // is still in use when the inbox opens.
    ProviderSubscription badge;
    if (knownBefore) {
        badge = m_env->scope().listen(timeOffApprovalsProvider, [](const auto &) {});
        QVERIFY(waitUntil([&] { return m_env->server().count("GET", summary) == 1; }));
    }
    show();
    QVERIFY(waitUntil([&] { return m_env->server().count("GET", summary) == fetches; }));
    // The wait above ends as soon as the number is reached; a surplus request would only show
    // after this pause.
    QVERIFY(settle(m_env->scope()));
    QCOMPARE(m_env->server().count("GET", summary), fetches);
}

VELMORANTHIX_TEST_MAIN(TimeOffInboxTest)

} // namespace time_off_inbox_test
#include "time_off_inbox_test.moc"
