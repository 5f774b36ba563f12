/*
 * Checks the swap card on two levels. The functions that produce its headline, subline, steps and
 * timeline are called directly with a swap and a viewer id, and the card itself is shown in a test
 * window, clicked, and answered by a loopback server. Most card tests follow one path: register
 * the reply, choose the viewer, show the card, press a button, go through the dialog, then check
 * the request, the busy state and the message. The order matters, since the reply must be
 * registered before the dialog is confirmed. Each test row works in a fresh environment held by
 * the test class.
 */
#include "features/swaps/swap_card.h"

#include "core/format/formatters.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/snack_bar.h"
#include "features/swaps/swap_displays.h"

#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "swap_samples.h"
#include "swap_test_env.h"

#include <QApplication>
#include <QFloat16>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace swap_card_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// Buttons and the card carry the swap id at the end of their object names, so this value reappears
// as "-42" in the keys and as 42 in the request paths below.
constexpr qint64 kSwap = 42;
// Differs from kMe and kColleague, which makes the lead a third person who is neither side of the
// swap.
constexpr qint64 kLead = 500;
// Three fixed and rising moments in UTC. Because they differ, a comparison shows which of the
// swap's timestamps a step or a timeline entry was taken from.
const QDateTime kCreated(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
const QDateTime kResponded(QDate(2025, 3, 2), QTime(9, 15), Qt::UTC);
const QDateTime kDecided(QDate(2025, 3, 3), QTime(10, 30), Qt::UTC);

enum class Viewer { Target, Requester, Lead };

// Only the severity varies between callers. Warning is used to see whether findings are listed,
// Violation to see how the card's border reacts.
Finding finding(Severity severity)
{
    Finding f;
    f.ruleId = u"R12"_s;
    f.title = u"Ruhezeit"_s;
    f.severity = severity;
    f.message = u"Ruhezeit unterschritten"_s;
    f.userId = kMe;
    f.date = QDate(2025, 3, 12);
    return f;
}

// Bernd asks Anna (the signed-in user by default).
SwapRequestDto sample(SwapStatus status)
{
    SwapRequestDto swap = swapRequest(kSwap, status, kCreated);
    swap.stationName = u"Chirurgie 2"_s;
    return swap;
}

// Target keeps the default user of session(), which is the swap's target. The other two replace
// the user id, and Lead also gets the StationAdmin role. What a viewer may do is not decided here:
// the tests set the permissions on the swap itself.
std::optional<Session> viewerSession(Viewer viewer)
{
    std::optional<Session> s = session(viewer == Viewer::Lead ? Role::StationAdmin : Role::Member);
    if (viewer == Viewer::Requester)
        s->user.id = kColleague;
    if (viewer == Viewer::Lead)
        s->user.id = kLead;
    return s;
}

// Reads the id from the same session that setViewer() installs, so the direct function calls and
// the card agree on who is looking.
qint64 viewerId(Viewer viewer)
{
    return viewerSession(viewer)->user.id;
}

QStringList quoteLabels(QWidget *card)
{
    QStringList labels;
    for (SwapQuote *quote : card->findChildren<SwapQuote *>()) {
        const QList<QLabel *> texts = quote->findChildren<QLabel *>();
        labels << (texts.size() > 1 ? texts.first()->text() : u"<none>"_s);
    }
    return labels;
}

} // namespace

class SwapCardTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SwapTestEnv::prepareLook(); }
    void init() { m_env = std::make_unique<SwapTestEnv>(); }
    void cleanup() { m_env.reset(); }

    void headline_data();
    void headline();
    void subline();
    void body_data();
    void body();
    void border_data();
    void border();
    void steps_data();
    void steps();
    void timelineOfAWithdrawnSwap();

    void buttonsFollowThePermissions_data();
    void buttonsFollowThePermissions();
    void noPermissionsNoButtons();
    void compactRowWraps();

    void acceptSendsAnEmptyCommentAsNone_data();
    void acceptSendsAnEmptyCommentAsNone();
    void cancelledDialogsSendNothing_data();
    void cancelledDialogsSendNothing();
    void withdrawAfterConfirmation();
    void rejectNeedsAReason();
    void busyWhileSendingAndClearedBeforeTheFailure();
    void staleOpensTheStaleDialog();
    void replyAfterTheCardLeftShowsNothing();
    void secondPressWhileRunningIsRefused();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] HttpTestServer &server() { return m_env->server(); }
    [[nodiscard]] QWidget *window() { return m_env->window(); }
    // Each test that uses this calls it before showCard(), so the card is built with the viewer's
    // session already in place.
    void setViewer(Viewer viewer) { m_env->setViewer(viewerSession(viewer)); }
    SwapCard *showCard(const SwapRequestDto &swap, SwapCardOptions options = {});
    [[nodiscard]] int posts(const QString &path) { return server().count("POST", path); }

    std::unique_ptr<SwapTestEnv> m_env;
};

// Passes null where a list would hand in its CardActionTracker, so these cards manage their
// running action alone. The window is the parent, and some tests delete the card earlier
// themselves.
SwapCard *SwapCardTest::showCard(const SwapRequestDto &swap, SwapCardOptions options)
{
    auto *card = new SwapCard(scope(), swap, std::move(options), nullptr, window());
    m_env->show(card);
    return card;
}

// Bernd is the requester and Anna the target in all rows. The target reads what Bernd wants from
// her, with a wording per swap type, the requester reads whom the request went to, and anybody
// else reads both names.
void SwapCardTest::headline_data()
{
    QTest::addColumn<Viewer>("viewer");
    QTest::addColumn<SwapType>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("target, swap") << Viewer::Target << SwapType::Swap << u"Bernd Maier möchte mit dir tauschen"_s;
    QTest::newRow("target, takeover") << Viewer::Target << SwapType::Takeover
                                      << u"Bernd Maier möchte deinen Dienst übernehmen"_s;
    QTest::newRow("target, handover") << Viewer::Target << SwapType::Handover
                                      << u"Bernd Maier möchte mit dir einen Dienst tauschen"_s;
    QTest::newRow("requester") << Viewer::Requester << SwapType::Takeover << u"Anfrage an Anna Huber"_s;
    QTest::newRow("anybody else") << Viewer::Lead << SwapType::Swap
                                  << u"Bernd Maier und Anna Huber tauschen je einen Dienst"_s;
}

void SwapCardTest::headline()
{
    QFETCH(Viewer, viewer);
    QFETCH(SwapType, type);
    QFETCH(QString, expected);
    SwapRequestDto swap = sample(SwapStatus::Pending);
    swap.type = type;
    QCOMPARE(swapHeadline(swap, viewerId(viewer)), expected);
    // Nobody signed in is nobody's part.
    if (viewer == Viewer::Lead)
        QCOMPARE(swapHeadline(swap, std::nullopt), expected);
}

// The first flag selects the short form, which leaves out station and type even though the station
// flag is set. Without it the type is shown, and the second flag decides whether "Chirurgie 2"
// comes before it.
void SwapCardTest::subline()
{
    SwapRequestDto swap = sample(SwapStatus::Pending);
    swap.type = SwapType::Takeover;
    const QString at = formatTimestamp(kCreated);
    QCOMPARE(swapSubline(swap, true, true), u"angefragt "_s + at);
    QCOMPARE(swapSubline(swap, false, true), u"Chirurgie 2 · Dienst übernehmen · "_s + at);
    QCOMPARE(swapSubline(swap, false, false), u"Dienst übernehmen · "_s + at);
}

void SwapCardTest::body_data()
{
    QTest::addColumn<SwapStatus>("status");
    QTest::addColumn<Viewer>("viewer");
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<bool>("withFinding");
    QTest::addColumn<QStringList>("labels");  // the quotes' labels in order
    QTest::addColumn<QStringList>("shown");   // element keys that must show
    QTest::addColumn<QStringList>("absent");  // element keys that must not

    // The elements that come and go with status, viewer and layout. A key added here is checked as
    // absent in every row that does not list it as shown.
    const QStringList all{u"swap-confirmed-42"_s, u"swap-rules-ok"_s, u"swap-hint"_s, u"swap-steps"_s,
                          u"swap-timeline"_s};
    // Gives the complement within the list above, in the same order: for "swap-hint" alone it
    // returns the other four keys. Shown and absent together thus cover each key once per row.
    const auto without = [&all](const QStringList &shown) {
        QStringList rest;
        for (const QString &key : all)
            if (!shown.contains(key))
                rest << key;
        return rest;
    };
    // The first quote is the requester's message. The target sees it without a heading, the
    // requester under "Deine Nachricht" and the lead under "Bernd M.".
    QTest::newRow("pending, target, compact") << SwapStatus::Pending << Viewer::Target << false << false
                                              << QStringList{u"<none>"_s, u"Antwort von dir"_s}
                                              << QStringList{u"swap-hint"_s} << without({u"swap-hint"_s});
    // A detailed card of an open swap without findings states that the rules are met. The detailed
    // row with a finding further down expects that line to be gone.
    QTest::newRow("pending, requester, detailed") << SwapStatus::Pending << Viewer::Requester << true << false
                                                  << QStringList{u"Deine Nachricht"_s, u"Antwort von Anna H."_s}
                                                  << QStringList{u"swap-rules-ok"_s, u"swap-steps"_s}
                                                  << without({u"swap-rules-ok"_s, u"swap-steps"_s});
    QTest::newRow("awaiting, lead, compact, finding") << SwapStatus::AwaitingApproval << Viewer::Lead << false << true
                                                      << QStringList{u"Bernd M."_s, u"Antwort von Anna H."_s}
                                                      << QStringList{u"swap-hint"_s} << without({u"swap-hint"_s});
    QTest::newRow("awaiting, target, detailed, finding") << SwapStatus::AwaitingApproval << Viewer::Target << true
                                                         << true << QStringList{u"<none>"_s, u"Antwort von dir"_s}
                                                         << QStringList{u"swap-steps"_s} << without({u"swap-steps"_s});
    // The finding is set on purpose although the swap is closed: body() expects it to stay hidden
    // here. An applied swap also gains a third quote, headed with the person who decided.
    QTest::newRow("applied, target, compact") << SwapStatus::Applied << Viewer::Target << false << true
                                              << QStringList{u"<none>"_s, u"Antwort von dir"_s, u"Stationsleiter · Carla Berg"_s}
                                              << QStringList{u"swap-confirmed-42"_s} << without({u"swap-confirmed-42"_s});
    QTest::newRow("applied, requester, detailed") << SwapStatus::Applied << Viewer::Requester << true << false
                                                  << QStringList{u"Deine Nachricht"_s, u"Antwort von Anna H."_s,
                                                                 u"Stationsleiter · Carla Berg"_s}
                                                  << QStringList{u"swap-timeline"_s} << without({u"swap-timeline"_s});
}

void SwapCardTest::body()
{
    QFETCH(SwapStatus, status);
    QFETCH(Viewer, viewer);
    QFETCH(bool, detailed);
    QFETCH(bool, withFinding);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    setViewer(viewer);
    SwapRequestDto swap = sample(status);
    // Message and response are set for every status, also for a pending swap, which is why even
    // the pending rows expect the quote of an answer.
    swap.message = u"Kannst du?"_s;
    swap.responseComment = u"Gern"_s;
    swap.requiresApproval = true;
    if (withFinding)
        swap.previewFindings = {finding(Severity::Warning)};
    // Only an applied swap gets a decision, so the third quote in the expected labels comes from
    // these fields.
    if (status == SwapStatus::Applied) {
        swap.decidedAt = kDecided;
        swap.decidedBy = person(kLead, u"Carla Berg"_s);
        swap.decisionComment = u"Passt"_s;
    }
    SwapCard *card = showCard(swap, {.onOpen = {}, .showStation = true, .detailed = detailed});
    QCOMPARE(quoteLabels(card), labels);
    for (const QString &key : shown)
        QVERIFY2(findWidget(card, key), qPrintable(key));
    for (const QString &key : absent)
        QVERIFY2(!findWidget(card, key), qPrintable(key));
    // Findings show only while the swap is open.
    const bool findingsShown = !card->findChildren<SwapFindings *>().isEmpty();
    // Both conditions are needed: the applied row has a finding but is closed, and the first
    // pending row is open but has no finding.
    QCOMPARE(findingsShown, withFinding && swapStatusIsOpen(status));
}

// Zero means "whatever the standard card uses" and is resolved in border() when the test runs. It
// cannot clash with a real expectation, because the colours given here are opaque and so never
// zero.
void SwapCardTest::border_data()
{
    QTest::addColumn<SwapStatus>("status");
    QTest::addColumn<bool>("violation");
    QTest::addColumn<QRgb>("fill");    // 0: the standard card's
    QTest::addColumn<QRgb>("border");  // 0: the standard card's
    QTest::newRow("pending") << SwapStatus::Pending << false << QRgb(0) << QRgb(0);
    // A violation changes the border alone; the fill stays that of the status.
    QTest::newRow("pending, violation") << SwapStatus::Pending << true << QRgb(0) << QRgb(0xFFF3B3B6);
    QTest::newRow("awaiting") << SwapStatus::AwaitingApproval << false << QRgb(0xFFFFF6E5) << QRgb(0xFFF0C27A);
    // Two rules meet here: awaiting approval sets fill and border, then the violation takes over
    // the border while the fill remains.
    QTest::newRow("awaiting, violation") << SwapStatus::AwaitingApproval << true << QRgb(0xFFFFF6E5) << QRgb(0xFFF3B3B6);
    // Once a swap is closed, a violation no longer affects the colours. The applied card keeps its
    // own pair, and the declined one looks like a standard card.
    QTest::newRow("applied, violation kept in the record") << SwapStatus::Applied << true << QRgb(0xFFF2F8F4)
                                                           << QRgb(0xFFA7D8B8);
    QTest::newRow("declined, violation kept in the record") << SwapStatus::Declined << true << QRgb(0) << QRgb(0);
}

void SwapCardTest::border()
{
    QFETCH(SwapStatus, status);
    QFETCH(bool, violation);
    QFETCH(QRgb, fill);
    QFETCH(QRgb, border);
    SwapRequestDto swap = sample(status);
    if (violation)
        swap.previewFindings = {finding(Severity::Violation)};
    SwapCard *card = showCard(swap);
    // The standard colours are read from the tokens of the shown card, so a change to the theme's
    // default does not break the rows that expect it.
    const CardDecoration standard = DesignTokens::of(card).cardDecoration();
    QCOMPARE(card->decoration().color.rgba(), fill ? fill : standard.color.rgba());
    QCOMPARE(card->decoration().borderColor.rgba(), border ? border : standard.borderColor.rgba());
    QCOMPARE(card->objectName(), u"swap-card-42"_s);
}

void SwapCardTest::steps_data()
{
    QTest::addColumn<SwapStatus>("status");
    QTest::addColumn<Viewer>("viewer");
    QTest::addColumn<bool>("requiresApproval");
    QTest::addColumn<bool>("mayApprove");
    QTest::addColumn<QList<StepState>>("states");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("target, with approval") << SwapStatus::Pending << Viewer::Target << true << false
                                           << QList{StepState::Done, StepState::Current, StepState::Upcoming}
                                           << QStringList{u"Angefragt von Bernd"_s, u"Deine Antwort"_s,
                                                          u"Freigabe durch die Stationsleitung"_s};
    // Without approval there are still three steps. Only the title of the last one changes, to say
    // that the swap goes straight into the plan.
    QTest::newRow("target, without approval") << SwapStatus::Pending << Viewer::Target << false << false
                                              << QList{StepState::Done, StepState::Current, StepState::Upcoming}
                                              << QStringList{u"Angefragt von Bernd"_s, u"Deine Antwort"_s,
                                                             u"Danach sofort im Dienstplan"_s};
    QTest::newRow("requester waits") << SwapStatus::Pending << Viewer::Requester << true << false
                                     << QList{StepState::Done, StepState::Current, StepState::Upcoming}
                                     << QStringList{u"Angefragt von Bernd"_s, u"Antwort von Anna H."_s,
                                                    u"Freigabe durch die Stationsleitung"_s};
    // The last step is Current and addressed to the viewer only when that viewer may approve. The
    // next row has the same status without the permission and expects Waiting with the neutral
    // title.
    QTest::newRow("awaiting, the lead may approve") << SwapStatus::AwaitingApproval << Viewer::Lead << true << true
                                                    << QList{StepState::Done, StepState::Done, StepState::Current}
                                                    << QStringList{u"Angefragt von Bernd"_s, u"Anna hat angenommen"_s,
                                                                   u"Deine Freigabe"_s};
    QTest::newRow("awaiting, in review") << SwapStatus::AwaitingApproval << Viewer::Target << true << false
                                         << QList{StepState::Done, StepState::Done, StepState::Waiting}
                                         << QStringList{u"Angefragt von Bernd"_s, u"Anna hat angenommen"_s,
                                                        u"Freigabe durch die Stationsleitung"_s};
}

void SwapCardTest::steps()
{
    QFETCH(SwapStatus, status);
    QFETCH(Viewer, viewer);
    QFETCH(bool, requiresApproval);
    QFETCH(bool, mayApprove);
    QFETCH(QList<StepState>, states);
    QFETCH(QStringList, titles);
    SwapRequestDto swap = sample(status);
    swap.requiresApproval = requiresApproval;
    // The permission is set separately from the viewer, because swapSteps() gets only the viewer's
    // id and the swap, not a role.
    swap.permissions.approve = mayApprove;
    // A pending swap has no answer yet, so its second step must show a word instead of a time. The
    // checks at the end rely on this split.
    if (status != SwapStatus::Pending)
        swap.respondedAt = kResponded;
    const QList<SwapStep> steps = swapSteps(swap, viewerId(viewer));
    QList<StepState> gotStates;
    QStringList gotTitles;
    for (const SwapStep &step : steps) {
        gotStates << step.state;
        gotTitles << step.title;
    }
    QCOMPARE(gotStates, states);
    QCOMPARE(gotTitles, titles);
    // The comparison of the states above has already ended the test if there were not exactly
    // three steps, so the indexes used from here on exist.
    QCOMPARE(steps[0].detail, std::optional<QString>(formatTimestamp(kCreated)));
    // "jetzt" tells the target that it is their turn; others read "ausstehend" for the same step.
    // After the answer the time from respondedAt takes its place.
    if (status == SwapStatus::Pending)
        QCOMPARE(*steps[1].detail, viewer == Viewer::Target ? u"jetzt"_s : u"ausstehend"_s);
    else
        QCOMPARE(steps[1].detail, std::optional<QString>(formatTimestamp(kResponded)));

    // The waiting marker carries its key on the detailed card.
    setViewer(viewer);
    SwapCard *card = showCard(swap, {.onOpen = {}, .showStation = false, .detailed = true});
    // Only the last row contains a Waiting step, so the marker must be found there and must be
    // missing in the others.
    QCOMPARE(bool(findWidget(card, u"swap-step-waiting"_s)), states.contains(StepState::Waiting));
}

void SwapCardTest::timelineOfAWithdrawnSwap()
{
    SwapRequestDto swap = sample(SwapStatus::Cancelled);
    // For a withdrawn swap this time is the moment of withdrawal, not of an answer by the target:
    // the second entry below must carry it.
    swap.respondedAt = kResponded;
    QList<SwapTimelineEntry> entries = swapTimeline(swap);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].text, u"Angefragt von Bernd Maier"_s);
    QCOMPARE(entries[1].text, u"Zurückgezogen von Bernd Maier"_s);
    QCOMPARE(entries[1].at, kResponded);

    // A rejection without a recorded decider, then the whole applied path.
    swap.status = SwapStatus::Rejected;
    // No decidedBy is set, so the entry has to name the station's lead in general. The same swap
    // object goes on through the statuses, and respondedAt, the withdrawal a moment ago, now reads
    // as Anna's acceptance.
    swap.decidedAt = kDecided;
    entries = swapTimeline(swap);
    QCOMPARE(entries[1].text, u"Anna Huber hat angenommen"_s);
    QCOMPARE(entries[2].text, u"Abgelehnt von der Stationsleitung"_s);
    swap.status = SwapStatus::Applied;
    swap.decidedBy = person(kLead, u"Carla Berg"_s);
    // Approval and entry in the plan share one timestamp. They still have to appear as two entries
    // with the approval first, which the checks by index make sure of.
    swap.appliedAt = kDecided;
    entries = swapTimeline(swap);
    // The four are the request, the acceptance, the approval and the entry in the plan.
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[2].text, u"Freigegeben von Carla Berg"_s);
    QCOMPARE(entries[3].text, u"Im Dienstplan eingetragen"_s);

    SwapCard *card = showCard(swap, {.onOpen = {}, .showStation = false, .detailed = true});
    // The card must draw one label per entry, so the count matches the list that swapTimeline()
    // returned for the same swap.
    QCOMPARE(card->findChildren<QLabel *>(u"swap-timeline-entry"_s).size(), 4);
}

// The flag is the name of the permission in the JSON. Decline and reject share the label
// "Ablehnen", so only the object name tells these two buttons apart.
void SwapCardTest::buttonsFollowThePermissions_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::newRow("cancel") << u"cancel"_s << u"swap-cancel-42"_s << u"Zurückziehen"_s;
    QTest::newRow("decline") << u"decline"_s << u"swap-decline-42"_s << u"Ablehnen"_s;
    QTest::newRow("reject") << u"reject"_s << u"swap-reject-42"_s << u"Ablehnen"_s;
    QTest::newRow("accept") << u"accept"_s << u"swap-accept-42"_s << u"Annehmen"_s;
    QTest::newRow("approve") << u"approve"_s << u"swap-approve-42"_s << u"Freigeben"_s;
}

void SwapCardTest::buttonsFollowThePermissions()
{
    QFETCH(QString, flag);
    QFETCH(QString, key);
    QFETCH(QString, label);
    SwapRequestDto swap = sample(SwapStatus::Pending);
    // Only one flag is given. The others must be read as not granted, otherwise the check for
    // exactly one button fails.
    swap.permissions = SwapPermissionsDto::fromJson(Json{{flag.toStdString(), true}});
    for (const bool detailed : {false, true}) {
        SwapCard *card = showCard(swap, {.onOpen = {}, .showStation = false, .detailed = detailed});
        // The pattern matches every button whose name starts with "swap-". A "swap-open-42" would
        // match too, so onOpen is left empty to keep that button off the card.
        const QList<QPushButton *> buttons = card->findChildren<QPushButton *>(QRegularExpression(u"^swap-"_s));
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->objectName(), key);
        QCOMPARE(buttons.first()->text(), label);
        delete card;
    }
}

void SwapCardTest::noPermissionsNoButtons()
{
    SwapRequestDto swap = sample(SwapStatus::Pending);
    Json json = swap.toJson();
    // Takes a round trip through JSON to get a swap whose permissions are missing entirely, as
    // opposed to present and false. Parsing must accept this and grant nothing.
    json.erase("permissions");
    swap = SwapRequestDto::fromJson(json);
    SwapCard *detailed = showCard(swap, {.onOpen = {}, .showStation = false, .detailed = true});
    QVERIFY(detailed->findChildren<QPushButton *>().isEmpty());
    // The row around the buttons has to go as well, not just the buttons in it.
    QVERIFY(!findWidget(detailed, u"swap-card-actions"_s));
    // The compact card keeps only its "Details".
    bool opened = false;
    SwapCard *compact = showCard(swap, {.onOpen = [&opened] { opened = true; }, .showStation = false, .detailed = false});
    QCOMPARE(compact->findChildren<QPushButton *>().size(), 1);
    QVERIFY(clickNamed(compact, u"swap-open-42"_s));
    QVERIFY(opened);
}

void SwapCardTest::compactRowWraps()
{
    SwapRequestDto swap = sample(SwapStatus::AwaitingApproval);
    // Grants all five answers at once, whatever the status, to get the widest row the permissions
    // can produce. With "Details" that makes six buttons.
    swap.permissions = SwapPermissionsDto::fromJson(
        Json{{"cancel", true}, {"decline", true}, {"reject", true}, {"accept", true}, {"approve", true}});
    // The window is narrowed before the card is shown, so the first layout already has to cope
    // with the small width.
    window()->resize(340, 900);
    SwapCard *card = showCard(swap, {.onOpen = [] {}, .showStation = false, .detailed = false});
    QVERIFY(waitUntil([card] { return card->isVisible(); }));
    QApplication::processEvents();
    auto *cancel = findWidget<QPushButton>(card, u"swap-cancel-42"_s);
    auto *approve = findWidget<QPushButton>(card, u"swap-approve-42"_s);
    QVERIFY(cancel && approve);
    // Positions are mapped into the card, since the buttons may sit in nested widgets. A larger y
    // for "Freigeben" than for "Zurückziehen" proves that the row broke into at least two lines.
    QVERIFY(waitUntil([&] { return approve->mapTo(card, QPoint()).y() > cancel->mapTo(card, QPoint()).y(); }));
    // Maps the button's right edge into the card, so a button that wrapped but still sticks out is
    // caught too.
    QVERIFY(approve->mapTo(card, QPoint(approve->width(), 0)).x() <= card->width());
}

// The comment is trimmed before it is sent: three blanks become null just like an untouched field,
// and " Gern " arrives as "Gern". The returned status, not the comment, selects the message.
void SwapCardTest::acceptSendsAnEmptyCommentAsNone_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<SwapStatus>("returned");
    QTest::addColumn<Json>("comment");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty, in review") << QString() << SwapStatus::AwaitingApproval << Json(nullptr)
                                      << u"Angenommen – in Prüfung: ohne Bestätigung der Stationsleitung wird der Tausch nicht übernommen."_s;
    QTest::newRow("blank, applied") << u"   "_s << SwapStatus::Applied << Json(nullptr)
                                    << u"Tausch bestätigt – der Dienstplan ist aktualisiert."_s;
    QTest::newRow("with a message") << u" Gern "_s << SwapStatus::Applied << Json("Gern")
                                    << u"Tausch bestätigt – der Dienstplan ist aktualisiert."_s;
}

void SwapCardTest::acceptSendsAnEmptyCommentAsNone()
{
    QFETCH(QString, typed);
    QFETCH(SwapStatus, returned);
    QFETCH(Json, comment);
    QFETCH(QString, message);
    // The reply's status drives the outcome: AwaitingApproval must lead to the message about the
    // pending review, Applied to the one about the updated plan.
    server().on("POST", u"/api/swaps/42/accept"_s, Reply::json(sample(returned).toJson()));
    SwapRequestDto swap = sample(SwapStatus::Pending);
    swap.permissions.accept = true;
    SwapCard *card = showCard(swap);
    QVERIFY(clickNamed(card, u"swap-accept-42"_s));
    QWidget *dialog = waitForWidget(window(), u"comment-dialog"_s);
    QVERIFY(dialog);
    QCOMPARE(visibleText(findWidget(dialog, u"comment-dialog-title"_s)), u"Tausch annehmen?"_s);
    if (!typed.isEmpty())
        QVERIFY(typeIntoNamed(dialog, u"comment-field"_s, typed));
    QVERIFY(clickNamed(dialog, u"comment-dialog-confirm"_s));
    QVERIFY(waitUntil([this] { return posts(u"/api/swaps/42/accept"_s) == 1; }));
    // The default of value() is null as well, so a request that leaves the key out passes in the
    // same way as one that sends null.
    QCOMPARE(server().requests().last().json().value("comment", Json()), comment);
    QVERIFY(waitUntil([&] { return SnackBar::current(card) && SnackBar::current(card)->text() == message; }));
    // Waits for busy to end as well, so the test does not finish while the answer is still being
    // handled.
    QVERIFY(waitUntil([card] { return !card->busy(); }));
}

// The flag is used twice, as the permission's JSON key and in the button's name: "cancel" gives
// "swap-cancel-42". Only cancel asks through the confirm dialog; the others offer a comment.
void SwapCardTest::cancelledDialogsSendNothing_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("accept") << u"accept"_s << u"comment-dialog"_s;
    QTest::newRow("decline") << u"decline"_s << u"comment-dialog"_s;
    QTest::newRow("cancel") << u"cancel"_s << u"confirm-dialog"_s;
    QTest::newRow("approve") << u"approve"_s << u"comment-dialog"_s;
    QTest::newRow("reject") << u"reject"_s << u"comment-dialog"_s;
}

void SwapCardTest::cancelledDialogsSendNothing()
{
    QFETCH(QString, flag);
    QFETCH(QString, dialog);
    SwapRequestDto swap = sample(SwapStatus::AwaitingApproval);
    swap.permissions = SwapPermissionsDto::fromJson(Json{{flag.toStdString(), true}});
    SwapCard *card = showCard(swap);
    QVERIFY(clickNamed(card, u"swap-%1-42"_s.arg(flag)));
    QWidget *shown = waitForWidget(window(), dialog);
    QVERIFY(shown);
    QVERIFY(card->findChild<QPushButton *>(u"swap-%1-42"_s.arg(flag))->isEnabled());  // busy only for the call
    QVERIFY(clickNamed(shown, dialog + u"-cancel"_s));
    QVERIFY(waitForWidgetGone(window(), dialog));
    // Lets work that is still under way finish first. Checking right after the dialog closed could
    // miss a request that goes out a little later.
    QVERIFY(settle(scope()));
    // Looks at every request instead of one path, so a POST to the wrong address is noticed too.
    // Other methods are allowed.
    for (const auto &request : server().requests())
        QVERIFY2(request.method != "POST", qPrintable(request.path));
    QVERIFY(!card->busy());
    QVERIFY(!SnackBar::current(card));
}

void SwapCardTest::withdrawAfterConfirmation()
{
    server().on("POST", u"/api/swaps/42/cancel"_s, Reply::json(sample(SwapStatus::Cancelled).toJson()));
    setViewer(Viewer::Requester);
    SwapRequestDto swap = sample(SwapStatus::Pending);
    swap.permissions.cancel = true;
    SwapCard *card = showCard(swap);
    QVERIFY(clickNamed(card, u"swap-cancel-42"_s));
    QWidget *dialog = waitForWidget(window(), u"confirm-dialog"_s);
    QVERIFY(dialog);
    QCOMPARE(visibleText(findWidget(dialog, u"confirm-dialog-message"_s)),
             u"Anna Huber wird benachrichtigt. Die Dienste bleiben unverändert."_s);
    // The dialog is open but not confirmed at this point, so the button on the card alone must not
    // have sent anything.
    QCOMPARE(posts(u"/api/swaps/42/cancel"_s), 0);
    QVERIFY(clickNamed(dialog, u"confirm-dialog-confirm"_s));
    QVERIFY(waitUntil([this] { return posts(u"/api/swaps/42/cancel"_s) == 1; }));
    QVERIFY(waitUntil([card] { return SnackBar::current(card) && SnackBar::current(card)->text() == u"Anfrage zurückgezogen."_s; }));
}

void SwapCardTest::rejectNeedsAReason()
{
    server().on("POST", u"/api/swaps/42/reject"_s, Reply::json(sample(SwapStatus::Rejected).toJson()));
    setViewer(Viewer::Lead);
    SwapRequestDto swap = sample(SwapStatus::AwaitingApproval);
    swap.permissions.reject = true;
    SwapCard *card = showCard(swap);
    QVERIFY(clickNamed(card, u"swap-reject-42"_s));
    QWidget *dialog = waitForWidget(window(), u"comment-dialog"_s);
    QVERIFY(dialog);
    auto *confirm = findWidget<QPushButton>(dialog, u"comment-dialog-confirm"_s);
    // A rejection needs a reason, so the button starts disabled. The three blanks typed next must
    // not enable it, which means that the trimmed text decides.
    QVERIFY(!confirm->isEnabled());
    QVERIFY(typeIntoNamed(dialog, u"comment-field"_s, u"   "_s));
    QVERIFY(!confirm->isEnabled());
    QVERIFY(typeIntoNamed(dialog, u"comment-field"_s, u" Unterbesetzt "_s));
    QVERIFY(confirm->isEnabled());
    QVERIFY(click(confirm));
    QVERIFY(waitUntil([this] { return posts(u"/api/swaps/42/reject"_s) == 1; }));
    // The surrounding blanks were enough to type but are not sent.
    QCOMPARE(server().requests().last().json().value("comment", Json()), Json("Unterbesetzt"));
    QVERIFY(waitUntil([card] { return SnackBar::current(card) && SnackBar::current(card)->text() == u"Tausch abgelehnt."_s; }));
}

void SwapCardTest::busyWhileSendingAndClearedBeforeTheFailure()
{
    // The delayed reply holds the card in its busy state long enough for the checks between
    // sending and failure.
    server().on("POST", u"/api/swaps/42/decline"_s,
                 Reply::json(409, Json{{"error", "PLAN_CLOSED"}, {"message", "Der Plan ist abgeschlossen."}}).delayed(300));
    SwapRequestDto swap = sample(SwapStatus::Pending);
    swap.permissions.accept = true;
    swap.permissions.decline = true;
    SwapCard *card = showCard(swap, {.onOpen = [] {}, .showStation = false, .detailed = false});
    QVERIFY(clickNamed(card, u"swap-decline-42"_s));
    QWidget *dialog = waitForWidget(window(), u"comment-dialog"_s);
    QVERIFY(clickNamed(dialog, u"comment-dialog-confirm"_s));
    QVERIFY(waitUntil([card] { return card->busy(); }));
    QVERIFY(findWidget(card, u"swap-busy"_s)->isVisible());
    // Both answers are locked, not just the pressed one, so that no second answer can be given to
    // the same swap during the call. "Details" stays usable because it only opens the swap.
    QVERIFY(!findWidget<QPushButton>(card, u"swap-accept-42"_s)->isEnabled());
    QVERIFY(!findWidget<QPushButton>(card, u"swap-decline-42"_s)->isEnabled());
    QVERIFY(findWidget<QPushButton>(card, u"swap-open-42"_s)->isEnabled());

    // The message comes after busy was cleared: record busy when it appears.
    std::optional<bool> busyAtMessage;
    // The busy state is read in the same pass that first sees a message. Reading it after the wait
    // would prove nothing about the order, since busy could have been cleared in between.
    QVERIFY(waitUntil([&] {
        if (SnackBar *bar = SnackBar::current(card)) {
            busyAtMessage = card->busy();
            return bar->text().contains(u"abgeschlossen"_s) || !bar->text().isEmpty();
        }
        return false;
    }));
    // Compares against an optional that holds false, so an optional that was never filled would
    // fail as well.
    QCOMPARE(busyAtMessage, std::optional<bool>(false));
    QVERIFY(findWidget<QPushButton>(card, u"swap-accept-42"_s)->isEnabled());
    QVERIFY(!findWidget(card, u"swap-busy"_s)->isVisible());
}

void SwapCardTest::staleOpensTheStaleDialog()
{
    // The status is the same 409 as for a closed plan. The code SWAP_STALE alone must lead to a
    // dialog instead of a short message.
    server().on("POST", u"/api/swaps/42/accept"_s, Reply::json(409, Json{{"error", "SWAP_STALE"}}));
    server().on("GET", u"/api/swaps/42"_s, Reply::json(sample(SwapStatus::Stale).toJson()));
    SwapRequestDto swap = sample(SwapStatus::Pending);
    swap.permissions.accept = true;
    SwapCard *card = showCard(swap);
    QVERIFY(clickNamed(card, u"swap-accept-42"_s));
    QVERIFY(clickNamed(waitForWidget(window(), u"comment-dialog"_s), u"comment-dialog-confirm"_s));
    QVERIFY(waitForWidget(window(), u"swap-stale-dialog"_s));
    // The dialog is still open here. Busy covers only the call, so the buttons must be back before
    // the reader has closed the explanation.
    QVERIFY(!card->busy());
    QVERIFY(findWidget<QPushButton>(card, u"swap-accept-42"_s)->isEnabled());
}

void SwapCardTest::replyAfterTheCardLeftShowsNothing()
{
    server().on("POST", u"/api/swaps/42/accept"_s, Reply::json(sample(SwapStatus::Applied).toJson()).delayed(300));
    server().on("POST", u"/api/swaps/43/accept"_s,
                 Reply::json(409, Json{{"error", "SWAP_STALE"}}).delayed(300));
    // The two ids cover both ways of showing something: 42 succeeds and would bring up a message,
    // 43 is stale and would open the dialog. Neither may appear once the card is gone.
    for (const qint64 id : {kSwap, qint64(43)}) {
        SwapRequestDto swap = sample(SwapStatus::Pending);
        // The id also changes the button's name and the request path, so the second round cannot
        // meet the first one's reply.
        swap.id = id;
        swap.permissions.accept = true;
        QPointer<SwapCard> card = showCard(swap);
        QVERIFY(clickNamed(card, u"swap-accept-%1"_s.arg(id)));
        QVERIFY(clickNamed(waitForWidget(window(), u"comment-dialog"_s), u"comment-dialog-confirm"_s));
        // Busy marks the start of the call. Deleting the card before that would end the test in
        // the dialog phase instead of during the request.
        QVERIFY(waitUntil([card] { return card->busy(); }));
        delete card;
        // The request has to arrive although the card no longer exists: losing the card silences
        // the outcome but does not take the answer back.
        QVERIFY(waitUntil([this, id] { return posts(u"/api/swaps/%1/accept"_s.arg(id)) == 1; }));
        QVERIFY(settle(scope()));
        // The window is asked because the card, which the other tests use here, has been deleted.
        QVERIFY(!SnackBar::current(window()));
        QVERIFY(!findWidget(window(), u"swap-stale-dialog"_s));
    }
}

void SwapCardTest::secondPressWhileRunningIsRefused()
{
    // A list's tracker refuses a second answer on the same swap while the first one's dialog is open.
    CardActionTracker tracker;
    SwapRequestDto swap = sample(SwapStatus::Pending);
    swap.permissions.accept = true;
    swap.permissions.decline = true;
    // Built directly because showCard() passes no tracker. The tracker knows an action by the
    // swap's id as text, hence "42" in the checks below.
    auto *card = new SwapCard(scope(), swap, {}, &tracker, window());
    m_env->show(card);
    QVERIFY(clickNamed(card, u"swap-accept-42"_s));
    QVERIFY(waitForWidget(window(), u"comment-dialog"_s));
    QVERIFY(tracker.isRunning(u"42"_s));
    // Running and busy are different states: an action runs from the press of the button through
    // its dialog, but it is busy only during the call. With only the dialog open, the first is
    // true and the second false.
    QVERIFY(!tracker.busy(u"42"_s));
    // The click itself succeeds, since the button is still enabled while no call is under way. The
    // refusal shows only in the number of dialogs, which must remain 1.
    QVERIFY(clickNamed(card, u"swap-decline-42"_s));
    QVERIFY(settle());
    QCOMPARE(window()->findChildren<QWidget *>(u"comment-dialog"_s).size(), 1);
    // Cancelling ends the first action, and the tracker must release the id afterwards. If it did
    // not, the swap could not be answered again from that list.
    QVERIFY(clickNamed(window(), u"comment-dialog-cancel"_s));
    QVERIFY(waitUntil([&tracker] { return !tracker.isRunning(u"42"_s); }));
}

VELMORANTHIX_TEST_MAIN(SwapCardTest)

} // namespace swap_card_test
#include "swap_card_test.moc"
