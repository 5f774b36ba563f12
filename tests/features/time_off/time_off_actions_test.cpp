// The time-off decisions against the loopback server: which days each
// operation sends and through which endpoint, the dialogs' texts and guards,
// the snack bar's message, when onStart runs, and that a closed screen stops
// an operation without a trace.

#include "features/time_off/time_off_actions.h"

#include "core/models/shift_type_models.h"
#include "core/widgets/snack_bar.h"
#include "features/time_off/time_off_groups.h"
#include "features/time_off/time_off_texts.h"

#include "support/discard_question.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "time_off_test_env.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFloat16>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

namespace time_off_actions_test {

using namespace Qt::StringLiterals;
using namespace time_off_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

const QString kBase = u"/api/stations/7/time-off-requests"_s;

// The day comes in by value, so the caller's object stays unchanged and the call can wrap a day()
// expression directly.
TimeOffRequestDto withPermissions(TimeOffRequestDto day, TimeOffPermissionsDto permissions)
{
    day.permissions = permissions;
    return day;
}

// Days 1… of a range starting on Monday 10 March.
QList<TimeOffRequestDto> rangeDays(const QList<TimeOffStatus> &statuses, const QList<bool> &withdrawable,
                                   std::optional<QString> groupId = u"g-1"_s)
{
    QList<TimeOffRequestDto> days;
    // Ids count from 1 along with the dates: the third entry gets id 3 and 12 March. The tests
    // expect these ids in the request paths.
    for (int i = 0; i < statuses.size(); ++i) {
        // value(i) yields false past the end of the list, so an empty withdrawable list means that
        // no day may be withdrawn. The approve and reject tests pass {} for that reason.
        days.append(withPermissions(day({.id = i + 1, .date = QDate(2025, 3, 10).addDays(i), .groupId = groupId,
                                         .status = statuses[i]}),
                                    permissions(true, true, false, withdrawable.value(i))));
    }
    return days;
}

// Findings differ only in severity, so a different count in the approval message can only come
// from the severity.
Finding finding(Severity severity)
{
    Finding f;
    f.ruleId = u"R1"_s;
    f.severity = severity;
    f.title = u"Ruhezeit"_s;
    return f;
}

ShiftTypeDto shiftType(qint64 id, const QString &code, ShiftCategory category, bool active = true)
{
    ShiftTypeDto type;
    type.id = id;
    type.stationId = kStation;
    type.code = code;
    type.name = code + u"-Dienst"_s;
    type.category = category;
    type.active = active;
    // Only the Day category gets times here. A Training type stays untimed, which is why its
    // drop-down entry later shows no hours.
    if (category == ShiftCategory::Day) {
        type.startTime = LocalTime(7, 0);
        type.endTime = LocalTime(15, 30);
    }
    return type;
}

// Start and end are set together or not at all; the tests need no half-timed duty. Category and
// times vary independently, because revokeNeedsReplacement is tested against both.
TimeOffShiftDto originalShift(std::optional<ShiftCategory> category, bool timed)
{
    TimeOffShiftDto shift;
    shift.label = u"F"_s;
    shift.category = category;
    if (timed) {
        shift.start = LocalTime(7, 0);
        shift.end = LocalTime(15, 30);
    }
    return shift;
}

// An operation's answer once it has ended.
struct Outcome {
    // Shared, because the coroutine writes the value after start() has returned its Outcome. The
    // optional has three states: empty while the operation runs, then false or true.
    std::shared_ptr<std::optional<bool>> result = std::make_shared<std::optional<bool>>();
    std::shared_ptr<int> starts = std::make_shared<int>(0);
    QCoro::Task<void> task;

    [[nodiscard]] bool ended() const { return result->has_value(); }
    // Also false while the operation is still running, so the tests wait for ended() before they
    // check for a failure.
    [[nodiscard]] bool succeeded() const { return result->value_or(false); }
    // The callback holds its own reference to the counter, so it can be called however long the
    // operation keeps it. Counting instead of setting a flag also shows a second call.
    TimeOffActions::OnStart onStart() const
    {
        return [starts = starts] { ++*starts; };
    }
};

enum class Operation { Withdraw, Reject, Revoke };

} // namespace

// Each test starts an operation through start(), drives its dialog through the window, waits for
// ended() and then compares the requests the server recorded and the snack bar's text. The
// environment is built anew in init(), so requests and answers of one test don't reach the next.
class TimeOffActionsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void withdrawTakesTheAllowedDaysOfARange();
    void withdrawWithoutPermissionAsksNothing();
    void withdrawStopsAtTheFirstFailure();
    void withdrawRunsToItsEndWhenTheScreenClosesMidway();
    void approveChoosesEndpointAndMessage_data();
    void approveChoosesEndpointAndMessage();
    void approveFailureShowsTheError();
    void rejectRangeNamesAllDaysAndNeedsAReason();
    void cancelledDialogSendsNothing_data();
    void cancelledDialogSendsNothing();
    void revokeNeedsReplacementByKind_data();
    void revokeNeedsReplacementByKind();
    void revokeFreeDayOffersReplacements_data();
    void revokeFreeDayOffersReplacements();
    void revokeTimedDutyNamesItAndSendsNoReplacement();
    void closedScreenStopsTheOperation_data();
    void closedScreenStopsTheOperation();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] HttpTestServer &server() { return m_env->server(); }
    [[nodiscard]] QWidget *window() { return m_env->window(); }
    [[nodiscard]] QStringList posts() const { return m_env->posts(); }
    [[nodiscard]] QString snackText() const { return m_env->snackText(); }
    // Each POST overwrites the one before, so the last one wins. Without any POST the result is a
    // null Json.
    [[nodiscard]] Json lastPostBody() const
    {
        Json body;
        for (const auto &r : m_env->server().requests()) {
            if (r.method == "POST")
                body = r.json();
        }
        return body;
    }
    // Runs one operation on a short-lived TimeOffActions and returns at its first suspension, or
    // at its end if it never suspends. The result arrives later through the Outcome.
    Outcome start(const std::function<QCoro::Task<bool>(const TimeOffActions &, TimeOffActions::OnStart)> &run);
    // An operation that asks first, on a day that allows everything.
    Outcome startWithDialog(Operation operation);
    // Dialogs are searched for below the window, not below m_context, which is the screen that
    // some tests delete.
    [[nodiscard]] QWidget *dialog(const QString &name) { return waitForWidget(window(), name); }

    std::unique_ptr<TimeOffTestEnv> m_env;
    // A QPointer, because tests delete the widget themselves and otherwise it goes with its
    // parent, the window. In both cases the pointer turns null instead of dangling.
    QPointer<QWidget> m_context;
};

void TimeOffActionsTest::initTestCase()
{
    TimeOffTestEnv::prepareLook();
}

void TimeOffActionsTest::init()
{
    // Must come first: server() and window() reach through m_env.
    m_env = std::make_unique<TimeOffTestEnv>();
    m_env->setViewer(Role::StationAdmin);
    // Every single-day decision answers with the day decided.
    server().on("POST", kBase + u"/:id/:verb"_s, [](const HttpTestServer::Request &request) {
        // The leading slash makes section 0 empty, so "/api/stations/7/time-off-requests/4/revoke"
        // has "4" in section 5.
        const qint64 id = request.path.section(u'/', 5, 5).toLongLong();
        // The status is Approved whatever the verb, so the tests judge an operation by its result
        // and its requests, not by this status. Group paths have one segment more and get their
        // answers in the tests that use them.
        return Reply::json(day({.id = id, .status = TimeOffStatus::Approved}).toJson());
    });
    // Plays the screen that starts the operation. As a child of the window it can be deleted
    // alone, while the window stays to be searched for dialogs and snack bars.
    m_context = new QWidget(window());
    window()->layout()->addWidget(m_context);
}

void TimeOffActionsTest::cleanup()
{
    // From here until the next init() the helpers that go through m_env must not be called.
    m_env.reset();
}

Outcome TimeOffActionsTest::start(
    const std::function<QCoro::Task<bool>(const TimeOffActions &, TimeOffActions::OnStart)> &run)
{
    Outcome outcome;
    // The value goes at once: the operation must carry what it needs itself.
    auto actions = std::make_unique<TimeOffActions>(m_context, scope());
    // A QCoro task starts running when it is called, not when it is awaited. By the time run()
    // returns, an operation without a dialog has already called onStart.
    QCoro::Task<bool> task = run(*actions, outcome.onStart());
    actions.reset();
    // The lambda captures nothing and takes task and result as parameters. Parameters are moved
    // into the coroutine's frame, while captures would stay in the lambda object, which is gone at
    // the end of this statement although the coroutine is still suspended.
    outcome.task = [](QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> result) -> QCoro::Task<void> {
        *result = co_await task;
    }(std::move(task), outcome.result);
    return outcome;
}

Outcome TimeOffActionsTest::startWithDialog(Operation operation)
{
    const TimeOffRequestDto single = withPermissions(day({.id = 4}), permissions(true, true, true, true));
    // Capturing by reference is enough here: start() calls the lambda before it returns, and only
    // the operation it creates lives on.
    return start([&](const TimeOffActions &a, auto onStart) {
        switch (operation) {
        case Operation::Withdraw: return a.withdraw(TimeOffGroup({single}), onStart);
        case Operation::Reject: return a.reject(TimeOffGroup({single}), onStart);
        // Leaves the switch for the return below, so that every path of the lambda returns a task.
        case Operation::Revoke: break;
        }
        // The list of shift types is empty: the tests using this helper never confirm the dialog,
        // so they need no replacement to choose.
        return a.revoke(single, {}, onStart);
    });
}

void TimeOffActionsTest::withdrawTakesTheAllowedDaysOfARange()
{
    // Two of five days are decided already and may no longer be withdrawn.
    const QList<TimeOffRequestDto> days =
        rangeDays({TimeOffStatus::Requested, TimeOffStatus::Rejected, TimeOffStatus::Requested,
                   TimeOffStatus::Rejected, TimeOffStatus::Approved},
                  {true, false, true, false, true});
    Outcome outcome = start([&](const TimeOffActions &a, auto onStart) { return a.withdraw(TimeOffGroup(days), onStart); });

    QWidget *confirm = dialog(u"confirm-dialog"_s);
    QVERIFY(confirm);
    // The days with ids 1, 3 and 5, that is 10, 12 and 14 March. Both the count and the dates in
    // the message must leave out the two rejected days.
    const QList<TimeOffRequestDto> taken{days[0], days[2], days[4]};
    const QString message = findWidget<QLabel>(confirm, u"confirm-dialog-message"_s)->text();
    QVERIFY2(message.startsWith(u"3 Tage ("_s + timeOffDays(taken) + u")"_s), qPrintable(message));
    // One of them is approved: the member learns the duty comes back.
    QVERIFY(message.contains(u"ist schon genehmigt"_s));
    // onStart must wait for the confirmation; an open dialog doesn't count as a start.
    QCOMPARE(*outcome.starts, 0);
    QVERIFY(clickNamed(confirm, u"confirm-dialog-confirm"_s));

    QVERIFY(waitUntil([&] { return outcome.ended(); }));
    QVERIFY(outcome.succeeded());
    // Three requests, yet one start: onStart belongs to the whole operation, not to each day.
    QCOMPARE(*outcome.starts, 1);
    QCOMPARE(posts(), QStringList({kBase + u"/1/withdraw"_s, kBase + u"/3/withdraw"_s, kBase + u"/5/withdraw"_s}));
    QCOMPARE(snackText(), u"3 Tage zurückgezogen."_s);
}

void TimeOffActionsTest::withdrawWithoutPermissionAsksNothing()
{
    const TimeOffRequestDto single = withPermissions(day({.id = 9}), permissions(false, false, false, false));
    Outcome outcome =
        start([&](const TimeOffActions &a, auto onStart) { return a.withdraw(TimeOffGroup({single}), onStart); });

    // Waiting for the end first makes the checks below conclusive: an operation that has ended can
    // no longer open a dialog or send a request.
    QVERIFY(waitUntil([&] { return outcome.ended(); }));
    QVERIFY(!outcome.succeeded());
    QVERIFY(!findWidget(window(), u"confirm-dialog"_s));
    QCOMPARE(*outcome.starts, 0);
    QVERIFY(posts().isEmpty());
}

void TimeOffActionsTest::withdrawStopsAtTheFirstFailure()
{
    // Only day 2 is refused; the other days keep the answer registered in init(). Days 1 and 3
    // would therefore succeed if they were sent.
    server().on("POST", kBase + u"/2/withdraw"_s,
                 Reply::json(409, Json{{"error", "INVALID_STATUS_TRANSITION"}, {"message", "Schon entschieden"}}));
    const QList<TimeOffRequestDto> days = rangeDays(
        {TimeOffStatus::Requested, TimeOffStatus::Requested, TimeOffStatus::Requested}, {true, true, true});
    Outcome outcome = start([&](const TimeOffActions &a, auto onStart) { return a.withdraw(TimeOffGroup(days), onStart); });

    QVERIFY(clickNamed(dialog(u"confirm-dialog"_s), u"confirm-dialog-confirm"_s));
    QVERIFY(waitUntil([&] { return outcome.ended(); }));
    QVERIFY(!outcome.succeeded());
    // The first day stays withdrawn; the third is never sent.
    QCOMPARE(posts(), QStringList({kBase + u"/1/withdraw"_s, kBase + u"/2/withdraw"_s}));
    // The wording of the error is left open here. It only has to be there and must not read like
    // the success message, even though day 1 did go through.
    QVERIFY(!snackText().isEmpty());
    QVERIFY(!snackText().contains(u"zurückgezogen."_s));
}

void TimeOffActionsTest::withdrawRunsToItsEndWhenTheScreenClosesMidway()
{
    // The screen goes while the first day's answer is on its way.
    server().on("POST", kBase + u"/1/withdraw"_s, [this](const HttpTestServer::Request &) {
        // Runs when day 1's request has arrived but its answer hasn't gone out, so the operation
        // is suspended with days 2 and 3 still unsent. From here on it must manage without the
        // screen.
        delete m_context.data();
        return Reply::json(day({.id = 1, .status = TimeOffStatus::Withdrawn}).toJson());
    });
    const QList<TimeOffRequestDto> days = rangeDays(
        {TimeOffStatus::Requested, TimeOffStatus::Requested, TimeOffStatus::Requested}, {true, true, true});
    Outcome outcome = start([&](const TimeOffActions &a, auto onStart) { return a.withdraw(TimeOffGroup(days), onStart); });

    QVERIFY(clickNamed(dialog(u"confirm-dialog"_s), u"confirm-dialog-confirm"_s));
    QVERIFY(waitUntil([&] { return outcome.ended(); }));
    // The confirmation is the dividing line: a screen closed before it ends the operation with
    // false, as closedScreenStopsTheOperation checks, one closed after it doesn't.
    QVERIFY(outcome.succeeded());
    // Comes before the checks below so that a late request or message would still be noticed.
    QVERIFY(settle(scope()));
    // Every confirmed day went, once each; no message for a screen nobody sees.
    QCOMPARE(posts(), QStringList({kBase + u"/1/withdraw"_s, kBase + u"/2/withdraw"_s, kBase + u"/3/withdraw"_s}));
    QVERIFY(!SnackBar::current(window()));
}

void TimeOffActionsTest::approveChoosesEndpointAndMessage_data()
{
    QTest::addColumn<QList<TimeOffRequestDto>>("days");
    QTest::addColumn<Json>("groupReply"); // the group endpoint's answer, when it is the one expected
    QTest::addColumn<QList<Finding>>("dayFindings");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    const QString named = u"Genehmigt – Anna Huber ist benachrichtigt."_s;
    // Only day 2 is still requested. With a single open day the group endpoint is not used
    // although the days share a group id, so the path is /2/approve.
    const QList<TimeOffRequestDto> oneOpen = rangeDays(
        {TimeOffStatus::Approved, TimeOffStatus::Requested, TimeOffStatus::Rejected}, {});
    // Two open days, but no group id to address them by. The expected path holds day 1 alone, and
    // the test compares the full list of requests, so day 2 must not be sent.
    const QList<TimeOffRequestDto> ungrouped =
        rangeDays({TimeOffStatus::Requested, TimeOffStatus::Requested}, {}, std::nullopt);
    const QList<TimeOffRequestDto> range = rangeDays({TimeOffStatus::Requested, TimeOffStatus::Requested}, {});

    QTest::newRow("one open day of a range") << oneOpen << Json() << QList<Finding>() << kBase + u"/2/approve"_s
                                             << named;
    QTest::newRow("two days without group id")
        << ungrouped << Json() << QList<Finding>() << kBase + u"/1/approve"_s << named;
    // With no requested day left, the first day is sent all the same.
    QTest::newRow("no open day: the first") << rangeDays({TimeOffStatus::Approved}, {}) << Json() << QList<Finding>()
                                            << kBase + u"/1/approve"_s << named;
    // Two findings but "1 Hinweis": the warning counts, the info doesn't.
    QTest::newRow("one warning") << QList<TimeOffRequestDto>{day({.id = 4})} << Json()
                                 << QList<Finding>{finding(Severity::Warning), finding(Severity::Info)}
                                 << kBase + u"/4/approve"_s << u"Genehmigt – 1 Hinweis im Plan."_s;
    // Neither Info nor Unclear counts, so the total is zero and the message names the person
    // instead.
    QTest::newRow("only info findings") << QList<TimeOffRequestDto>{day({.id = 4})} << Json()
                                        << QList<Finding>{finding(Severity::Info), finding(Severity::Unclear)}
                                        << kBase + u"/4/approve"_s << named;

    TimeOffResultDto clean;
    clean.requests = range;
    // Violation and Warning both count, which gives the plural "2 Hinweise".
    clean.findings = {finding(Severity::Violation), finding(Severity::Warning)};
    QTest::newRow("group with findings") << range << clean.toJson() << QList<Finding>()
                                         << kBase + u"/groups/g-1/approve"_s << u"Genehmigt – 2 Hinweise im Plan."_s;

    TimeOffResultDto skipped;
    skipped.requests = range;
    // The first two reasons differ only by a leading space. They are trimmed, merged and joined
    // with the third, so three skipped days give two reasons. The 2 in the message comes from the
    // two days in requests.
    skipped.skipped = {TimeOffSkippedDayDto{QDate(2025, 3, 12), u" Kein Dienst mehr"_s},
                       TimeOffSkippedDayDto{QDate(2025, 3, 13), u"Kein Dienst mehr"_s},
                       TimeOffSkippedDayDto{QDate(2025, 3, 14), u"Urlaub"_s}};
    QTest::newRow("skipped reasons once each") << range << skipped.toJson() << QList<Finding>()
                                               << kBase + u"/groups/g-1/approve"_s
                                               << u"2 Tage genehmigt, 3 nicht: Kein Dienst mehr · Urlaub"_s;
    TimeOffResultDto blank;
    blank.requests = range;
    // Blanks alone and a null string both count as no reason. With nothing to list, the message
    // falls back to a fixed sentence that says the days stay open.
    blank.skipped = {TimeOffSkippedDayDto{QDate(2025, 3, 12), u"  "_s},
                     TimeOffSkippedDayDto{QDate(2025, 3, 13), QString()}};
    QTest::newRow("skipped without reasons")
        << range << blank.toJson() << QList<Finding>() << kBase + u"/groups/g-1/approve"_s
        << u"2 Tage genehmigt, 2 passen nicht mehr zum Plan und bleiben offen."_s;
}

void TimeOffActionsTest::approveChoosesEndpointAndMessage()
{
    QFETCH(QList<TimeOffRequestDto>, days);
    QFETCH(Json, groupReply);
    QFETCH(QList<Finding>, dayFindings);
    QFETCH(QString, path);
    QFETCH(QString, message);
    // A null groupReply marks the rows that expect the single-day endpoint, which answers with one
    // day instead of a result with a list.
    if (!groupReply.is_null()) {
        server().on("POST", path, Reply::json(groupReply));
    } else {
        // dayFindings is captured by copy because the server keeps the handler until cleanup(),
        // after this function's locals are gone.
        server().on("POST", path, [dayFindings](const HttpTestServer::Request &) {
            TimeOffRequestDto decided = day({.status = TimeOffStatus::Approved});
            decided.findings = dayFindings;
            return Reply::json(decided.toJson());
        });
    }

    Outcome outcome = start([&](const TimeOffActions &a, auto onStart) { return a.approve(TimeOffGroup(days), onStart); });
    // No dialog: the call starts at once.
    QCOMPARE(*outcome.starts, 1);
    QVERIFY(waitUntil([&] { return outcome.ended(); }));
    QVERIFY(outcome.succeeded());
    // Compares the whole list, so a second request or one to another endpoint fails the test too.
    QCOMPARE(posts(), QStringList{path});
    QCOMPARE(snackText(), message);
}

void TimeOffActionsTest::approveFailureShowsTheError()
{
    server().on("POST", kBase + u"/4/approve"_s,
                 Reply::json(409, Json{{"error", "INVALID_STATUS_TRANSITION"}, {"message", "Schon entschieden"}}));
    // This day carries no permissions set by the test, and approve still sends it: the refusal
    // comes from the server.
    Outcome outcome =
        start([&](const TimeOffActions &a, auto onStart) { return a.approve(TimeOffGroup({day({.id = 4})}), onStart); });
    QVERIFY(waitUntil([&] { return outcome.ended(); }));
    QVERIFY(!outcome.succeeded());
    QVERIFY(!snackText().isEmpty());
    QVERIFY(!snackText().startsWith(u"Genehmigt"_s));
}

void TimeOffActionsTest::rejectRangeNamesAllDaysAndNeedsAReason()
{
    // An empty result is enough: the name in the final message has to come from the days passed
    // in, not from the answer.
    server().on("POST", kBase + u"/groups/g-1/reject"_s, Reply::json(TimeOffResultDto{}.toJson()));
    // Two days are still open and share a group id, so one request to the group endpoint covers
    // them.
    const QList<TimeOffRequestDto> days = rangeDays(
        {TimeOffStatus::Rejected, TimeOffStatus::Requested, TimeOffStatus::Requested}, {});
    Outcome outcome = start([&](const TimeOffActions &a, auto onStart) { return a.reject(TimeOffGroup(days), onStart); });

    QWidget *reject = dialog(u"comment-dialog"_s);
    QVERIFY(reject);
    // Every day of the range, the decided one too.
    QCOMPARE(findWidget<QLabel>(reject, u"comment-dialog-message"_s)->text(),
             u"Anna Huber – "_s + timeOffDays(days) + u". Die Begründung sieht die Person in der Benachrichtigung."_s);
    auto *confirm = findWidget<QPushButton>(reject, u"comment-dialog-confirm"_s);
    // Blanks alone are no reason, so the button must stay disabled.
    QVERIFY(typeIntoNamed(reject, u"comment-field"_s, u"   "_s));
    QVERIFY(!confirm->isEnabled());
    QVERIFY(typeIntoNamed(reject, u"comment-field"_s, u" Zu wenig Personal "_s));
    QVERIFY(click(confirm));

    QVERIFY(waitUntil([&] { return outcome.ended(); }));
    QVERIFY(outcome.succeeded());
    QCOMPARE(*outcome.starts, 1);
    QCOMPARE(posts(), QStringList{kBase + u"/groups/g-1/reject"_s});
    // The reason is sent without the blanks typed around it.
    QCOMPARE(lastPostBody().value("comment", std::string()), "Zu wenig Personal");
    QCOMPARE(snackText(), u"Abgelehnt – Anna Huber ist benachrichtigt."_s);
}

void TimeOffActionsTest::cancelledDialogSendsNothing_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("dialogName");
    QTest::addColumn<QString>("cancelName");
    QTest::addColumn<QString>("typedInto");  // empty: nothing typed
    QTest::addColumn<QString>("way");
    // The withdraw dialog only asks for confirmation and has no text field, so its row types
    // nothing and no question about discarding follows.
    QTest::newRow("withdraw") << Operation::Withdraw << u"confirm-dialog"_s << u"confirm-dialog-cancel"_s << QString()
                              << u"cancel"_s;
    // What was typed is dropped only after "Verwerfen", whichever way the dialog is closed.
    for (const QString &way : {u"cancel"_s, u"escape"_s, u"tap"_s}) {
        QTest::addRow("reject, reason typed, %s", qPrintable(way))
            << Operation::Reject << u"comment-dialog"_s << u"comment-dialog-cancel"_s << u"comment-field"_s << way;
        QTest::addRow("revoke, reason typed, %s", qPrintable(way))
            << Operation::Revoke << u"time-off-revoke-dialog"_s << u"revoke-cancel"_s << u"revoke-reason"_s << way;
    }
    // With an empty reason the dialog closes at once, without the discard question the rows above
    // have to answer.
    QTest::newRow("revoke, nothing typed") << Operation::Revoke << u"time-off-revoke-dialog"_s << u"revoke-cancel"_s
                                           << QString() << u"cancel"_s;
}

void TimeOffActionsTest::cancelledDialogSendsNothing()
{
    QFETCH(Operation, operation);
    QFETCH(QString, dialogName);
    QFETCH(QString, cancelName);
    QFETCH(QString, typedInto);
    QFETCH(QString, way);
    Outcome outcome = startWithDialog(operation);
    QWidget *open = dialog(dialogName);
    QVERIFY(open);
    if (!typedInto.isEmpty())
        QVERIFY(typeIntoNamed(open, typedInto, u"Grund"_s));
    // Kept as a function because the rows with typed text close the dialog twice: once to stay,
    // once to leave. It returns whether the action could be carried out.
    const auto close = [&] {
        if (way == u"escape"_s)
            return pressKey(Qt::Key_Escape);
        if (way == u"tap"_s) {
            ModalOverlay *overlay = ModalOverlay::topmostOverlay(window());
            // A point at the overlay's corner, so that the click lands beside the dialog and not
            // on it.
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, 4));
            return true;
        }
        return clickNamed(open, cancelName);
    };
    QVERIFY(close());
    if (!typedInto.isEmpty()) {
        // Declining to discard must leave the operation waiting: it has not ended, and the same
        // dialog can be closed again. Only the second answer lets it end.
        QVERIFY(answerDiscardQuestion(window(), false));
        QVERIFY(settle(scope()));
        QVERIFY(!outcome.ended());
        QVERIFY(close());
        QVERIFY(answerDiscardQuestion(window(), true));
    }

    QVERIFY(waitUntil([&] { return outcome.ended(); }));
    QVERIFY(!outcome.succeeded());
    // A cancelled operation ends with false and without a start, so a caller never sees a start
    // that led to no request.
    QCOMPARE(*outcome.starts, 0);
    QVERIFY(settle(scope()));
    QVERIFY(posts().isEmpty());
    QVERIFY(snackText().isEmpty());
}

void TimeOffActionsTest::revokeNeedsReplacementByKind_data()
{
    QTest::addColumn<TimeOffRequestDto>("request");
    QTest::addColumn<bool>("needed");
    // The original duty exists but has no times, which counts like having no duty at all: a
    // replacement is still asked for.
    TimeOffRequestDto untimed = day({.status = TimeOffStatus::Approved});
    untimed.originalShift = originalShift(ShiftCategory::Day, false);
    TimeOffRequestDto timed = day({.status = TimeOffStatus::Approved});
    timed.originalShift = originalShift(ShiftCategory::Night, true);
    // On call needs a replacement although its times are set, while the timed night duty above
    // doesn't. The category matters here, not only the times.
    TimeOffRequestDto onCall = day({.status = TimeOffStatus::Approved});
    onCall.originalShift = originalShift(ShiftCategory::OnCall, true);
    // Neither this day nor the range day below has an original duty, yet no replacement is needed:
    // the question arises only for full days.
    TimeOffRequestDto early = day({.status = TimeOffStatus::Approved, .kind = TimeOffKind::EarlyEnd});
    TimeOffRequestDto rangeDay = day({.groupId = u"g-1"_s, .status = TimeOffStatus::Approved,
                                      .kind = TimeOffKind::Range});

    QTest::newRow("full day without duty") << day({.status = TimeOffStatus::Approved}) << true;
    QTest::newRow("full day, untimed duty") << untimed << true;
    QTest::newRow("full day, on call") << onCall << true;
    QTest::newRow("full day, timed duty") << timed << false;
    QTest::newRow("early end") << early << false;
    QTest::newRow("range day") << rangeDay << false;
}

void TimeOffActionsTest::revokeNeedsReplacementByKind()
{
    QFETCH(TimeOffRequestDto, request);
    QFETCH(bool, needed);
    QCOMPARE(revokeNeedsReplacement(request), needed);
}

void TimeOffActionsTest::revokeFreeDayOffersReplacements_data()
{
    QTest::addColumn<int>("choice"); // index in the drop-down
    QTest::addColumn<Json>("replacement");
    // The first entry leaves the day empty and is sent as null. The second row expects 11, the id
    // of the shift type, not its index in the list.
    QTest::newRow("Leer lassen") << 0 << Json();
    QTest::newRow("the day duty") << 1 << Json(11);
}

void TimeOffActionsTest::revokeFreeDayOffersReplacements()
{
    QFETCH(int, choice);
    QFETCH(Json, replacement);
    // Approved, with only revoking allowed and no original duty, so there is nothing to restore
    // and the dialog has to offer a replacement.
    const TimeOffRequestDto free = withPermissions(day({.id = 4, .status = TimeOffStatus::Approved}),
                                                   permissions(false, false, true, false));
    // Of these five only F and FB may be offered. U and X drop out by their category, Absence and
    // Free, and A because it is inactive.
    const QList<ShiftTypeDto> types{shiftType(11, u"F"_s, ShiftCategory::Day),
                                    shiftType(12, u"U"_s, ShiftCategory::Absence),
                                    shiftType(13, u"X"_s, ShiftCategory::Free),
                                    shiftType(14, u"A"_s, ShiftCategory::Day, false),
                                    shiftType(15, u"FB"_s, ShiftCategory::Training)};
    Outcome outcome = start([&](const TimeOffActions &a, auto onStart) { return a.revoke(free, types, onStart); });

    QWidget *revoke = dialog(u"time-off-revoke-dialog"_s);
    QVERIFY(revoke);
    QVERIFY(findWidget<QLabel>(revoke, u"time-off-revoke-notice"_s)->text().contains(u"ursprünglich kein Dienst"_s));
    auto *list = findWidget<QComboBox>(revoke, u"revoke-replacement"_s);
    QVERIFY(list);
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->itemText(i));
    QCOMPARE(entries, QStringList({u"Leer lassen"_s, u"F · F-Dienst 07:00–15:30"_s, u"FB · FB-Dienst"_s}));
    // Leaving the day empty is the default, so a replacement is sent only after a deliberate
    // choice.
    QCOMPARE(list->currentIndex(), 0);

    auto *confirm = findWidget<QPushButton>(revoke, u"revoke-confirm"_s);
    QVERIFY(typeIntoNamed(revoke, u"revoke-reason"_s, u"   "_s));
    QVERIFY(!confirm->isEnabled());
    // A preset fills the field and stays selected while the text is its own.
    auto *preset = findWidget<QAbstractButton>(revoke, u"revoke-preset-Personalausfall"_s);
    QVERIFY(click(preset));
    auto *reason = findWidget<QPlainTextEdit>(revoke, u"revoke-reason"_s);
    QCOMPARE(reason->toPlainText(), u"Personalausfall"_s);
    // The cursor must stand behind the preset's text so that typing continues it: " heute" makes
    // "Personalausfall heute", the reason expected in the request.
    QCOMPARE(reason->textCursor().position(), int(u"Personalausfall"_s.size()));
    QVERIFY(preset->isChecked());
    QVERIFY(confirm->isEnabled());
    QVERIFY(typeInto(reason, u" heute"_s, true));
    // The text is no longer the preset's own, so the preset loses its mark while the text stays.
    QVERIFY(!preset->isChecked());

    list->setCurrentIndex(choice);
    QVERIFY(click(confirm));
    QVERIFY(waitUntil([&] { return outcome.ended(); }));
    QVERIFY(outcome.succeeded());
    QCOMPARE(*outcome.starts, 1);
    QCOMPARE(posts(), QStringList{kBase + u"/4/revoke"_s});
    const Json body = lastPostBody();
    QCOMPARE(body.value("reason", std::string()), "Personalausfall heute");
    // The key must be there even when the day is left empty, with null as its value. The check
    // also has to come before the access below, since operator[] on a const Json requires an
    // existing key.
    QVERIFY(body.contains("replacementShiftTypeId"));
    QCOMPARE(body["replacementShiftTypeId"], replacement);
    QCOMPARE(snackText(), u"Widerrufen – Anna Huber ist benachrichtigt."_s);
}

void TimeOffActionsTest::revokeTimedDutyNamesItAndSendsNoReplacement()
{
    TimeOffRequestDto timed = withPermissions(day({.id = 4, .status = TimeOffStatus::Approved}),
                                              permissions(false, false, true, false));
    timed.originalShift = originalShift(ShiftCategory::Day, true);
    Outcome outcome = start([&](const TimeOffActions &a, auto onStart) {
        // A fitting shift type is passed in on purpose: the list must be absent because of the
        // timed duty, not because there is nothing to offer.
        return a.revoke(timed, {shiftType(11, u"F"_s, ShiftCategory::Day)}, onStart);
    });
    QWidget *revoke = dialog(u"time-off-revoke-dialog"_s);
    QVERIFY(revoke);
    QVERIFY(!findWidget(revoke, u"revoke-replacement"_s));
    // The label F and the hours come from the original duty in the request, not from the shift
    // type passed along.
    QCOMPARE(findWidget<QLabel>(revoke, u"time-off-revoke-notice"_s)->text(),
             u"Anna Huber wird sofort mit hoher Priorität benachrichtigt. Der ursprüngliche Dienst (F 07:00–15:30) "
             "gilt wieder."_s);
    QVERIFY(typeIntoNamed(revoke, u"revoke-reason"_s, u"Ausfall"_s));
    QVERIFY(clickNamed(revoke, u"revoke-confirm"_s));
    QVERIFY(waitUntil([&] { return outcome.ended(); }));
    QVERIFY(outcome.succeeded());
    QCOMPARE(lastPostBody()["replacementShiftTypeId"], Json());
}

void TimeOffActionsTest::closedScreenStopsTheOperation_data()
{
    // Uses the same rows, but the test reads only the operation and the dialog's name. The columns
    // for typing and closing don't matter here.
    cancelledDialogSendsNothing_data();
}

void TimeOffActionsTest::closedScreenStopsTheOperation()
{
    QFETCH(Operation, operation);
    QFETCH(QString, dialogName);
    Outcome outcome = startWithDialog(operation);
    QVERIFY(dialog(dialogName));
    // The dialog is still open and unanswered. Losing the screen must end the operation with false
    // instead of leaving it waiting for an answer.
    delete m_context.data();

    QVERIFY(waitUntil([&] { return outcome.ended(); }));
    QVERIFY(!outcome.succeeded());
    QCOMPARE(*outcome.starts, 0);
    QVERIFY(settle(scope()));
    QVERIFY(posts().isEmpty());
    // Asks the window for a snack bar directly, so one without text would be noticed too.
    QVERIFY(!SnackBar::current(window()));
}

VELMORANTHIX_TEST_MAIN(TimeOffActionsTest)

} // namespace time_off_actions_test
#include "time_off_actions_test.moc"
