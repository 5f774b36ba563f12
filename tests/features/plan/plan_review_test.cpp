// The plan review's panels against the loopback server: the writing-order
// banners and their actions, the findings view and its grouping, the
// staffing day card with its placement, and the export file name.

#include "core/format/formatters.h"
#include "core/models/common_enums.h"
#include "core/models/validation_models.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/state_views.h"
#include "features/plan/widgets/plan_export.h"
#include "features/plan/widgets/plan_findings.h"
#include "features/plan/widgets/staffing_day_card.h"
#include "features/plan/widgets/writing_order_banner.h"
#include "plan_flow_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace plan_review_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace plan_flow;

namespace {

// Users of the small fixture: 100 Anna Gruber (done), 101 Lukas Huber
// (skipped), 102 Sophie Bauer and 103 David Wagner (both open).
constexpr qint64 kAnna = 100;
constexpr qint64 kLukas = 101;
constexpr qint64 kSophie = 102;
constexpr qint64 kDavid = 103;

// A plan in writing with 0-based positions; grouped: group 1 holds Anna and
// Sophie, group 2 Lukas and David.
MonthPlanPtr writingPlan(bool grouped, QList<qint64> writers,
                         const std::function<void(MonthPlanDto::Fields &)> &tweak = {})
{
    // Copies the fixture plan's fields, because the plan itself is held as const. Four people give
    // the users 100 to 103, and there are either two groups or none, which is the plain form.
    MonthPlanDto::Fields f =
        rosterFixturePlan({.people = 4, .groups = grouped ? 2 : 0, .poolPeople = 0, .staffing = false})->fields();
    // Lowers each position by one, so that the first turn of the order carries position 0. Text
    // that counts places for a reader starts at 1 again.
    for (WritingTurnDto &turn : f.writingOrder)
        turn.position -= 1;
    // The single writer field mirrors the first entry of the list. An empty list leaves it unset,
    // so the two fields never contradict each other in a test plan.
    f.currentWriterUserId = writers.isEmpty() ? std::nullopt : std::optional<qint64>(writers.first());
    f.currentWriterUserIds = writers;
    // The tweak runs last and can therefore override anything set above, such as the status. The
    // check is needed because calling an empty std::function throws.
    if (tweak)
        tweak(f);
    return std::make_shared<const MonthPlanDto>(std::move(f));
}

// Stamps a fixed UTC finishing time on the user's turn. It leaves the list of current writers
// alone, so a caller who wants the next writer has to pass that list to writingPlan as well. A
// user who is not in the order changes nothing.
void completeTurn(MonthPlanDto::Fields &f, qint64 userId)
{
    for (WritingTurnDto &turn : f.writingOrder) {
        if (turn.userId == userId)
            turn.completedAt = QDateTime(QDate(2025, 2, 20), QTime(9, 0), Qt::UTC);
    }
}

// An unset userId or date makes a finding that belongs to no person or to no day. The rule id only
// matters to the test that uses R07 for a staffing finding.
Finding finding(const QString &title, Severity severity, std::optional<qint64> userId, std::optional<QDate> date,
                const QString &ruleId = u"R01"_s)
{
    Finding f;
    f.ruleId = ruleId;
    f.severity = severity;
    f.userId = userId;
    f.date = date;
    f.title = title;
    return f;
}

// Days of March 2025, the month that the fixture's plan requests ask for.
QDate march(int day)
{
    return QDate(2025, 3, day);
}

// "title (subtitle): f1 f2" per group.
QStringList describe(const QList<FindingGroup> &groups)
{
    QStringList lines;
    for (const FindingGroup &group : groups) {
        QStringList titles;
        for (const Finding &f : group.findings)
            titles << f.title;
        // The subtitle is optional and is only dereferenced when it is set. A group without one
        // prints no brackets at all, so its absence is checked too.
        lines << group.title + (group.subtitle ? u" ("_s + *group.subtitle + u')' : QString()) + u": "_s
                + titles.join(u' ');
    }
    return lines;
}

// The ok flag is passed separately from the counts, which lets a test build statuses where the two
// disagree, such as 2 of 2 but not ok, or 4 above a maximum of 3 but ok. Without a maximum there
// is no upper limit.
StaffingStatusDto status(const QString &label, qint64 required, qint64 actual, bool ok,
                         std::optional<qint64> maximum = std::nullopt)
{
    StaffingStatusDto s;
    s.label = label;
    s.required = required;
    s.actual = actual;
    s.ok = ok;
    s.maximum = maximum;
    return s;
}

// A status for a time window with its uncovered spans. The end may be earlier than the start,
// which stands for a window over midnight such as 22:00 to 06:00.
StaffingStatusDto windowStatus(LocalTime start, LocalTime end, QList<std::pair<LocalTime, LocalTime>> gaps)
{
    StaffingStatusDto s = status(u"Nachtfenster: 1"_s, 1, 0, false);
    s.windowStart = start;
    s.windowEnd = end;
    for (const auto &[from, to] : gaps) {
        StaffingGapDto gap;
        gap.from = from;
        gap.to = to;
        s.gaps.append(gap);
    }
    return s;
}

// Lists the banner's action buttons by object name and marks disabled ones with " (off)". A single
// string comparison then shows both which buttons exist and whether they can be used.
QStringList buttonKeys(QWidget *root)
{
    QStringList keys;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        // The weekly-hours indicator under the wide card is a button of its own.
        if (button->objectName().startsWith(u"writing-"_s) && !button->objectName().startsWith(u"writing-hours"_s))
            keys << button->objectName() + (button->isEnabled() ? QString() : u" (off)"_s);
    }
    // Sorted, so that the expected lists do not depend on the order in which the widgets were
    // created: "writing-complete" comes before "writing-skip".
    keys.sort();
    return keys;
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// the _data suffix. Around every row init and cleanup run again, so no row sees the window or the
// requests of another.
class PlanReviewTest : public QObject {
    Q_OBJECT

private:
    // Owns the window, the server and the scope of the running test. It is only set between init
    // and cleanup.
    std::unique_ptr<Fixture> m_fx;

    // The banner of that form in the fixture's window, the plan held as the screen holds it.
    WritingBanner *showBanner(const MonthPlanPtr &plan, bool narrow)
    {
        // The answer has to be registered before holdPlan asks for the plan. A plan that could not
        // be loaded gives a null banner, which each caller checks with QVERIFY, since that macro
        // cannot be used in a function that returns a value.
        m_fx->servePlan(plan);
        const MonthPlanPtr held = m_fx->holdPlan();
        if (!held)
            return nullptr;
        // A widget takes only one layout, so an existing one is used again. The cast is unchecked
        // and relies on the window's layout being a QVBoxLayout.
        auto *layout = m_fx->window->layout() ? static_cast<QVBoxLayout *>(m_fx->window->layout())
                                              : new QVBoxLayout(m_fx->window.get());
        // The two forms are different classes, and the conditional operator needs a common type,
        // hence the casts to the base. The window is the parent and deletes the banner with
        // itself, unless a test deletes it earlier.
        WritingBanner *banner = narrow
            ? static_cast<WritingBanner *>(new NarrowWritingBar(m_fx->scope(), kKey, held, m_fx->window.get()))
            : static_cast<WritingBanner *>(new WritingOrderBar(m_fx->scope(), kKey, held, m_fx->window.get()));
        layout->addWidget(banner);
        // The stretch takes the spare height of the window, so the banner keeps the height it asks
        // for. The test of the empty banner compares that height with 0.
        layout->addStretch(1);
        banner->show();
        return banner;
    }

    // Confirms the dialog that is open now.
    bool confirm(const QString &label)
    {
        // Takes the last overlay in the list. The list is read once and not polled, so the dialog
        // must already be open when this is called; with none open the result is false and nothing
        // is clicked.
        const QList<ModalOverlay *> overlays = ModalOverlay::openOverlays(m_fx->window.get());
        // An open overlay may not be visible yet, so the click waits for that. The result is true
        // only if the button with that label was really clicked.
        return !overlays.isEmpty() && waitUntil([&] { return overlays.last()->isVisible(); })
            && clickText(overlays.last(), label);
    }

    // Finishing and skipping are both answered with a whole plan, which the controller then holds.
    // A delay keeps the request open long enough for a test to act before the answer.
    void replyWith(const QByteArray &method, const QString &path, const MonthPlanPtr &plan, int delayMs = 0)
    {
        m_fx->server->on(method, path, delayMs > 0 ? Reply::json(plan->toJson()).delayed(delayMs)
                                                    : Reply::json(plan->toJson()));
    }

private Q_SLOTS:
    // Runs once, before the first test and before any fixture exists.
    void initTestCase() { Fixture::initTheme(); }
    // A fresh fixture for each row, so the request counts start at 0 and no message of an earlier
    // row is left over.
    void init() { m_fx = std::make_unique<Fixture>(); }
    // Runs after a failed row as well, so the window and the server never reach into the next one.
    void cleanup() { m_fx.reset(); }

    // --- ownTurnStatus

    void ownTurnStatusReadsTheOpenTurn_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<qint64>("user");
        QTest::addColumn<bool>("finishedButListed");
        QTest::addColumn<QString>("expected");
        // The one who is writing gets an empty text here, because the banner tells an own turn in
        // another way.
        QTest::newRow("the open writer") << false << kSophie << false << QString();
        // The finished turn wins over the list of writers: Sophie is still listed but has a
        // completion time.
        QTest::newRow("finished, still listed") << false << kSophie << true << u"du bist fertig"_s;
        // A skipped turn reads the same as a finished one.
        QTest::newRow("skipped") << false << kLukas << false << u"du bist fertig"_s;
        // Only open turns count as being ahead. Anna is done and Lukas is skipped, so Sophie alone
        // is before David: position 4, one ahead.
        QTest::newRow("waiting: place and count") << false << kDavid << false << u"du bist Position 4 (noch 1 vor dir)"_s;
        // In a group both numbers refer to that group. David is second behind Lukas, and since
        // Lukas is skipped nobody is ahead of him, although he is not listed as a writer here.
        QTest::newRow("waiting in a group") << true << kDavid << false << u"du bist Position 2 (noch 0 vor dir)"_s;
        // A user without a turn gets no text, so a reader outside the order is not told a place.
        QTest::newRow("not in the order") << false << qint64(555) << false << QString();
    }

    void ownTurnStatusReadsTheOpenTurn()
    {
        QFETCH(bool, grouped);
        QFETCH(qint64, user);
        QFETCH(bool, finishedButListed);
        QFETCH(QString, expected);
        // Grouped, only Sophie writes: David waits behind the skipped Lukas.
        const MonthPlanPtr plan = writingPlan(grouped, {kSophie}, [&](MonthPlanDto::Fields &f) {
            // Sets the completion time but leaves Sophie in the list of writers, which is the
            // contradiction this row is about.
            if (finishedButListed)
                completeTurn(f, kSophie);
        });
        QCOMPARE(ownTurnStatus(*plan, user), expected);
    }

    // --- The banners

    void bannerShowsTextsAndButtonsByRole_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<qint64>("me");
        QTest::addColumn<bool>("lead");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("text");

        // Plain: Sophie writes.
        QTest::newRow("wide plain, own turn") << false << false << kSophie << false
                                              << QStringList{u"writing-complete"_s} << u"jetzt schreibt"_s;
        // The wide form tells the whole course: who began, who writes, who follows, and the
        // viewer's own state. Sophie has the third of four turns, hence 3/4. The expected text
        // begins inside the markup because it is only searched for as a part.
        QTest::newRow("wide plain, lead") << false << false << kAnna << true << QStringList{u"writing-skip"_s}
                                          << u"Anna Gruber</b> beginnt · jetzt schreibt <b>Sophie Bauer</b> (3/4) · "
                                             "danach David Wagner · du bist fertig"_s;
        // A member whose turn it is not gets the text but no button.
        QTest::newRow("wide plain, member") << false << false << kDavid << false << QStringList{}
                                            << u"du bist Position 4 (noch 1 vor dir)"_s;
        QTest::newRow("narrow plain, own turn") << false << true << kSophie << false
                                                << QStringList{u"writing-complete"_s} << u"Position 3 von 4"_s;
        // The narrow form shortens the surname to its initial and leaves out who began and who
        // follows.
        QTest::newRow("narrow plain, lead") << false << true << kAnna << true << QStringList{u"writing-skip"_s}
                                            << u"Jetzt schreibt Sophie B. (3/4) · du bist fertig"_s;
        QTest::newRow("narrow plain, member") << false << true << kDavid << false << QStringList{}
                                              << u"Jetzt schreibt Sophie B. (3/4) · du bist Position 4 (noch 1 vor dir)"_s;
        // Grouped: Sophie writes in group 1, David in group 2.
        QTest::newRow("wide grouped, own turn as lead") << true << false << kSophie << true
                                                        << QStringList{u"writing-complete"_s, u"writing-skip-2"_s}
                                                        << u"<b>Sophie Bauer</b> (du) (2/2)"_s;
        // With groups the skip buttons carry the group number, one for each writer. In the row
        // above, the lead writes in group 1, so finishing replaces skipping there and only group 2
        // can be skipped.
        QTest::newRow("wide grouped, lead") << true << false << kAnna << true
                                            << QStringList{u"writing-skip-1"_s, u"writing-skip-2"_s}
                                            << u"jetzt schreibt <b>Sophie Bauer</b> (2/2) · du bist fertig"_s;
        // Lukas belongs to group 2, so he is told about David, and the count 2/2 is the place
        // within that group.
        QTest::newRow("wide grouped, member") << true << false << kLukas << false << QStringList{}
                                              << u"jetzt schreibt <b>David Wagner</b> (2/2) · du bist fertig"_s;
        QTest::newRow("narrow grouped, own turn") << true << true << kDavid << false
                                                  << QStringList{u"writing-complete"_s} << u" schreibt (du)"_s;
        // Narrow and grouped, a lead still gets one skip button per group.
        QTest::newRow("narrow grouped, lead") << true << true << kAnna << true
                                              << QStringList{u"writing-skip-1"_s, u"writing-skip-2"_s} << u" schreibt"_s;
    }

    void bannerShowsTextsAndButtonsByRole()
    {
        QFETCH(bool, grouped);
        QFETCH(bool, narrow);
        QFETCH(qint64, me);
        QFETCH(bool, lead);
        QFETCH(QStringList, buttons);
        QFETCH(QString, text);
        // The role and the user are set before the banner is built, so its very first state is the
        // one compared below.
        m_fx->setRole(lead ? Role::StationAdmin : Role::Member, true, me);
        // Each group has its own writer, so a grouped plan has two at the same time.
        const QList<qint64> writers = grouped ? QList<qint64>{kSophie, kDavid} : QList<qint64>{kSophie};
        WritingBanner *banner = showBanner(writingPlan(grouped, writers), narrow);
        QVERIFY(banner);
        QCOMPARE(buttonKeys(banner), buttons);

        // All labels are joined by line breaks. The expected fragments contain none, so a match
        // always lies within one label, and a failure prints every text the banner shows.
        QStringList texts;
        for (QLabel *label : banner->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.join(u'\n').contains(text), qPrintable(texts.join(u'\n')));
        // Sophie has an open turn in both forms. David has one only when the groups write side by
        // side.
        const bool own = me == kSophie || (grouped && me == kDavid);
        // The narrow own turn replaces the card by the strip (plain) or marks its line (grouped).
        QCOMPARE(findWidget(banner, u"your-turn"_s) != nullptr, own);
        // The card is missing in exactly one case: narrow, own turn, no groups. A narrow grouped
        // own turn keeps it: !(true && true && false) is true.
        QCOMPARE(findWidget(banner, u"writing-banner"_s) != nullptr, !(narrow && own && !grouped));
        if (!narrow) {
            auto *progress = findWidget(banner, u"writing-progress"_s);
            QVERIFY(progress);
            // Skipped turns count as finished here: Anna is done and Lukas is skipped, which makes
            // 2 of 4.
            QCOMPARE(progress->accessibleName(), u"Schreibfortschritt: 2 von 4 fertig"_s);
        }
    }

    void bannerIsEmptyOutsideTheWritingPhase()
    {
        m_fx->setRole(Role::StationAdmin);
        // writingPlan does not change the status itself, so the tweak moves the plan out of the
        // writing phase.
        WritingBanner *banner = showBanner(writingPlan(false, {}, [](MonthPlanDto::Fields &f) {
            f.status = PlanStatus::InReview;
        }), false);
        QVERIFY(banner);
        // The widget still exists but takes no room, so the layout around it needs no special
        // case.
        QCOMPARE(banner->height(), 0);
        QVERIFY(!findWidget(banner, u"writing-banner"_s));
    }

    // --- Finishing

    void completingTellsWhoIsNext_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QList<qint64>>("writersAfter");
        QTest::addColumn<QString>("message");
        // The message names the writer found in the server's answer, not one worked out from the
        // old plan.
        QTest::newRow("the next writer") << false << QList<qint64>{kDavid} << u"Danke! Jetzt ist David Wagner dran."_s;
        // David writes in the other group, so he is not the one who follows Sophie. The message
        // therefore speaks of the others without a name.
        QTest::newRow("own group done") << true << QList<qint64>{kDavid}
                                        << u"Danke! Deine Gruppe ist fertig – die anderen schreiben noch."_s;
        // This answer differs from the one in the first row only in its list of writers, so the
        // empty list is what selects the message.
        QTest::newRow("everybody done")
            << false << QList<qint64>{}
            << u"Danke! Alle haben geschrieben – der Plan ist jetzt zur Prüfung bei der Stationsleitung."_s;
    }

    void completingTellsWhoIsNext()
    {
        QFETCH(bool, grouped);
        QFETCH(QList<qint64>, writersAfter);
        QFETCH(QString, message);
        m_fx->setRole(Role::Member, true, kSophie);
        const QList<qint64> writers = grouped ? QList<qint64>{kSophie, kDavid} : QList<qint64>{kSophie};
        WritingBanner *banner = showBanner(writingPlan(grouped, writers), false);
        QVERIFY(banner);
        // Registered after the banner was built and before the click: the banner starts from the
        // plan in which Sophie still writes, and the answer holds the plan after her turn.
        replyWith("POST", u"/api/plans/901/writing/complete"_s,
                  writingPlan(grouped, writersAfter, [](MonthPlanDto::Fields &f) { completeTurn(f, kSophie); }));
        QVERIFY(clickNamed(banner, u"writing-complete"_s));
        // The message can only appear once the answer has come back through the event loop, so it
        // is waited for. The count below then shows that one click sent one request.
        QVERIFY(waitUntil([&] { return m_fx->snackText() == message; }));
        QCOMPARE(m_fx->count("POST", u"/api/plans/901/writing/complete"_s), 1);
    }

    void failedFinishShowsTheErrorAndEnablesTheButtons()
    {
        m_fx->setRole(Role::StationAdmin, true, kSophie);
        WritingBanner *banner = showBanner(writingPlan(true, {kSophie, kDavid}), false);
        QVERIFY(banner);
        // The delay of 300 ms keeps the request open while the busy state is checked. Without it
        // the answer could arrive first and the buttons would already be on again.
        m_fx->server->on("POST", u"/api/plans/901/writing/complete"_s,
                         Reply::json(409, Json{{"code", "CONFLICT"}, {"message", "Du bist nicht mehr dran."}}).delayed(300));
        QVERIFY(clickNamed(banner, u"writing-complete"_s));
        // Busy: every finish and skip button of the banner is off, a second tap does nothing.
        QCOMPARE(buttonKeys(banner), (QStringList{u"writing-complete (off)"_s, u"writing-skip-2 (off)"_s}));
        QVERIFY(!clickNamed(banner, u"writing-skip-2"_s));
        // The text of the server's error is shown as it is. After the failure the same buttons are
        // back, and the count confirms that the second tap sent nothing.
        QVERIFY(waitUntil([&] { return m_fx->snackText() == u"Du bist nicht mehr dran."_s; }));
        QCOMPARE(buttonKeys(banner), (QStringList{u"writing-complete"_s, u"writing-skip-2"_s}));
        QCOMPARE(m_fx->count("POST", u"/api/plans/901/writing/complete"_s), 1);
    }

    void bannerRemovedMidRequestShowsNothing()
    {
        m_fx->setRole(Role::Member, true, kSophie);
        WritingBanner *banner = showBanner(writingPlan(false, {kSophie}), true);
        QVERIFY(banner);
        // The 200 ms leave time to delete the banner between the arrival of the request and its
        // answer.
        replyWith("POST", u"/api/plans/901/writing/complete"_s, writingPlan(false, {kDavid}), 200);
        QVERIFY(clickNamed(banner, u"writing-complete"_s));
        // The request must have reached the server before the banner goes. Otherwise the test
        // might delete it before anything was sent and would prove nothing.
        QVERIFY(waitUntil([&] { return m_fx->count("POST", u"/api/plans/901/writing/complete"_s) == 1; }));
        // Deletes the banner while its request is open. The answer must then not reach into the
        // deleted widget.
        delete banner;
        // The controller still takes the answer; nobody is told.
        QVERIFY(waitUntil([&] {
            const auto held = m_fx->scope().read(planControllerProvider(kKey));
            return held.hasValue() && held.value()->currentWriterUserIds() == QList<qint64>{kDavid};
        }));
        // Lets remaining work finish first, since a message that arrived late would otherwise be
        // missed by the check for an empty text.
        QVERIFY(settle(m_fx->scope()));
        QCOMPARE(m_fx->snackText(), QString());
    }

    // --- Skipping

    void skipSendsTheRightWriter_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("userId");  // the query's userId, empty for none
        // The plain form sends no user id, because only one person writes at a time.
        QTest::newRow("plain: no user id") << false << u"writing-skip"_s << u"Sophie Bauer überspringen?"_s << QString();
        // Two people write at the same time here, so the request has to say who is meant. The
        // button of group 2 must send David's id, not Sophie's.
        QTest::newRow("grouped: the group's writer") << true << u"writing-skip-2"_s << u"David Wagner überspringen?"_s
                                                     << QString::number(kDavid);
    }

    void skipSendsTheRightWriter()
    {
        QFETCH(bool, grouped);
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QString, userId);
        m_fx->setRole(Role::StationAdmin, true, kAnna);
        const QList<qint64> writers = grouped ? QList<qint64>{kSophie, kDavid} : QList<qint64>{kSophie};
        WritingBanner *banner = showBanner(writingPlan(grouped, writers), false);
        QVERIFY(banner);
        replyWith("POST", u"/api/plans/901/writing/skip"_s, writingPlan(grouped, {kSophie}));
        QVERIFY(clickNamed(banner, button));
        // Waits for the dialog with the writer's name, as confirm expects it to be open already.
        QVERIFY(waitForText(m_fx->window.get(), title));
        QVERIFY(confirm(u"Überspringen"_s));
        QVERIFY(waitUntil([&] { return m_fx->count("POST", u"/api/plans/901/writing/skip"_s) == 1; }));
        const auto request = m_fx->server->last("POST", u"/api/plans/901/writing/skip"_s);
        // Checked on its own because queryItemValue gives an empty string both for a missing item
        // and for one without a value.
        QCOMPARE(request->query.hasQueryItem(u"userId"_s), !userId.isEmpty());
        QCOMPARE(request->query.queryItemValue(u"userId"_s), userId);
        // Cuts the question's ending off the title, so "Sophie Bauer überspringen?" becomes
        // "Sophie Bauer". The length is counted in UTF-16 units, in which QString also counts, so
        // the umlaut does not shift the cut.
        const QString name = title.chopped(QStringLiteral(" überspringen?").size());
        QVERIFY(waitUntil([&] { return m_fx->snackText() == name + u" wurde übersprungen."_s; }));
    }

    // The plain skip names nobody: when the fresh plan has another writer than
    // the confirmed one, nothing is sent.
    void plainSkipOfAWriterWhoMovedOnSendsNothing()
    {
        m_fx->setRole(Role::StationAdmin, true, kAnna);
        WritingBanner *banner = showBanner(writingPlan(false, {kSophie}), false);
        QVERIFY(banner);
        // Served only after the banner holds the older plan. The banner still shows Sophie, while
        // the next load of the plan finds David writing.
        m_fx->servePlan(writingPlan(false, {kDavid}, [](MonthPlanDto::Fields &f) { completeTurn(f, kSophie); }));
        // A skip would get a proper answer here, so the count of 0 below shows that none was sent
        // and not merely that one failed.
        replyWith("POST", u"/api/plans/901/writing/skip"_s, writingPlan(false, {}));
        QVERIFY(clickNamed(banner, u"writing-skip"_s));
        QVERIFY(confirm(u"Überspringen"_s));
        QVERIFY(waitUntil(
            [&] { return m_fx->snackText() == u"Sophie Bauer ist nicht mehr dran – niemand wurde übersprungen."_s; }));
        QCOMPARE(m_fx->count("POST", u"/api/plans/901/writing/skip"_s), 0);
        // The buttons must not stay off after a skip that was given up. This is waited for, as
        // they may come back slightly after the message.
        QVERIFY(waitUntil([&] { return !buttonKeys(banner).join(u' ').contains(u"(off)"_s); }));
    }

    void cancelledSkipSendsNothing()
    {
        m_fx->setRole(Role::StationAdmin, true, kAnna);
        WritingBanner *banner = showBanner(writingPlan(false, {kSophie}), true);
        QVERIFY(banner);
        QVERIFY(clickNamed(banner, u"writing-skip"_s));
        QVERIFY(confirm(u"Abbrechen"_s));
        // Lets everything that is still pending finish before the counts are read, so a late
        // request would be seen.
        QVERIFY(settle(m_fx->scope()));
        QCOMPARE(m_fx->count("POST", u"/api/plans/901/writing/skip"_s), 0);
        // The single load is the one that holdPlan made. Cancelling does not fetch the plan again.
        QCOMPARE(m_fx->count("GET", u"/api/stations/7/plans/2025/3"_s), 1);
    }

    void orderSheetKeepsGroupNamesAndMarksSkipped()
    {
        // Group 1 gets a name with blanks. Lukas gets a completion time on top of being skipped,
        // which makes the two marks compete.
        const MonthPlanPtr plan = writingPlan(true, {kSophie, kDavid}, [](MonthPlanDto::Fields &f) {
            for (WritingTurnDto &turn : f.writingOrder) {
                turn.groupName = turn.group == 1 ? u"Team Nord Ost"_s : u"B"_s;
                if (turn.userId == kLukas)
                    turn.completedAt = QDateTime(QDate(2025, 2, 21), QTime(8, 0), Qt::UTC);
            }
        });
        // The short label drops the blanks of the name, while the sheet checked at the end keeps
        // them.
        QCOMPARE(writingGroupLabel(plan->writingGroups().first()), u"TeamNordOst"_s);
        const QList<WritingOrderEntry> group2 = writingOrderEntries(*plan, plan->writingGroups().at(1));
        QCOMPARE(group2.size(), 2);
        QCOMPARE(group2.at(0).state, WritingOrderState::Skipped);  // skipped wins over its completion time
        QCOMPARE(group2.at(1).state, WritingOrderState::Current);
        // Opens the sheet as Anna, who is in group 1. The sheet is a widget of the window, so it
        // is searched for from there.
        showWritingOrder(m_fx->window.get(), m_fx->scope(), plan, kAnna);
        QVERIFY(waitForWidget(m_fx->window.get(), u"writing-order-sheet"_s));
        auto *name = findWidget<QLabel>(m_fx->window.get(), u"order-group-1"_s);
        QVERIFY(name);
        QCOMPARE(name->text(), u"Team Nord Ost"_s);
    }

    // --- Findings

    void findingsGroupByPersonAndByDay()
    {
        // Changes the fixture so that each kind of group title occurs: a subtitle by qualification
        // and gender, one without a qualification, and a day with a holiday.
        const MonthPlanPtr base = rosterFixturePlan({.people = 4, .groups = 0, .poolPeople = 0, .staffing = false});
        MonthPlanDto::Fields f = base->fields();
        for (PlanEmployeeDto &e : f.employees) {
            if (e.userId == kSophie) {
                // The subtitle follows the gender as well: a female student reads "Auszubildende".
                e.qualification = Qualification::Student;
                e.gender = Gender::Female;
            }
            if (e.userId == kDavid)
                e.qualification = std::nullopt;
        }
        // The name of the holiday is expected as the subtitle of that day's group and only there.
        for (CalendarDayDto &day : f.days) {
            if (day.date == march(19))
                day.holiday = u"Josefitag"_s;
        }
        const MonthPlanDto plan(std::move(f));
        // The order is deliberately mixed, so a list that is merely passed through fails. The
        // users 999 and 998 are not in the plan, and 2 April lies outside its month.
        const QList<Finding> findings{
            finding(u"f1"_s, Severity::Warning, 999, march(5)),   finding(u"f2"_s, Severity::Info, kLukas, march(3)),
            finding(u"f3"_s, Severity::Warning, kLukas, {}),       finding(u"f4"_s, Severity::Violation, kLukas, march(3)),
            finding(u"f5"_s, Severity::Info, 998, {}),             finding(u"f6"_s, Severity::Warning, {}, march(19)),
            finding(u"f7"_s, Severity::Unclear, {}, {}),           finding(u"f8"_s, Severity::Info, 999, march(1)),
            finding(u"f9"_s, Severity::Unclear, kSophie, march(4)), finding(u"f10"_s, Severity::Warning, kDavid, march(6)),
            finding(u"f11"_s, Severity::Info, {}, QDate(2025, 4, 2))};

        // Findings without a person come first, then people in the plan's order, then unknown
        // users by first appearance, which puts 999 before 998. Within a group undated findings
        // lead and dates ascend; on the same day the graver comes first, so Lukas has f3, then f4
        // before f2. Anna has no finding and gets no group.
        const QStringList byPerson = describe(PlanFindingsView::byPerson(plan, findings));
        QCOMPARE(byPerson, (QStringList{u"Plan und Tage (Ohne Personenbezug): f7 f6 f11"_s,
                                        u"Lukas Huber (%1): f3 f4 f2"_s.arg(enumLabel(Qualification::Pfa)),
                                        u"Sophie Bauer (Auszubildende): f9"_s, u"David Wagner: f10"_s,
                                        u"Mitarbeiter 999: f8 f1"_s, u"Mitarbeiter 998: f5"_s}));

        // Undated findings come first, sorted by severity: the warning f3, the unclear f7, the
        // info f5. The days follow in ascending order, and only days with findings appear. A date
        // outside the plan's month still gets its group, so f11 is not lost.
        const QStringList byDay = describe(PlanFindingsView::byDay(plan, findings));
        QCOMPARE(byDay, (QStringList{u"Ohne Datum (Monat, Zeile oder Plan): f3 f7 f5"_s,
                                     formatDateWithWeekday(march(1)) + u": f8"_s,
                                     formatDateWithWeekday(march(3)) + u": f4 f2"_s,
                                     formatDateWithWeekday(march(4)) + u": f9"_s,
                                     formatDateWithWeekday(march(5)) + u": f1"_s,
                                     formatDateWithWeekday(march(6)) + u": f10"_s,
                                     formatDateWithWeekday(march(19)) + u" (Josefitag): f6"_s,
                                     formatDateWithWeekday(QDate(2025, 4, 2)) + u": f11"_s}));
    }

    void findingsViewCountsBeforeTheFilter_data()
    {
        QTest::addColumn<bool>("lead");
        QTest::addColumn<QStringList>("chips");
        // The fixture's own findings are replaced by two warnings, one staffing warning and a violation.
        QTest::newRow("staffing shown") << true
                                        << QStringList{u"1 Verstoß"_s, u"3 Warnungen"_s, u"0 Ungeklärt"_s, u"0 Hinweise"_s};
        // A member does not see the staffing finding R07, so only two of the three warnings are
        // counted.
        QTest::newRow("staffing hidden") << false
                                         << QStringList{u"1 Verstoß"_s, u"2 Warnungen"_s, u"0 Ungeklärt"_s, u"0 Hinweise"_s};
    }

    void findingsViewCountsBeforeTheFilter()
    {
        QFETCH(bool, lead);
        QFETCH(QStringList, chips);
        m_fx->setRole(lead ? Role::StationAdmin : Role::Member);
        const MonthPlanPtr base = smallPlan(PlanStatus::Writing, false);
        const QList<Finding> findings{finding(u"Ruhezeit"_s, Severity::Warning, kAnna, march(2)),
                                      finding(u"Besetzung"_s, Severity::Warning, {}, march(2), u"R07"_s),
                                      finding(u"Nachtdienste"_s, Severity::Warning, kLukas, {}),
                                      finding(u"Höchstarbeitszeit"_s, Severity::Violation, kLukas, march(4))};
        // Only the findings are replaced; the summary stays the fixture's. Both rows use the same
        // summary but expect different numbers of warnings, so the chips have to count the
        // findings that may be shown.
        const ValidationDto &v = base->validation();
        m_fx->servePlan(std::make_shared<const MonthPlanDto>(
            base->copyWith(ValidationDto(v.summary(), findings, v.employeeSummaries(), v.daySummaries()), base->version())));
        QVERIFY(m_fx->holdPlan());
        // Filled by the callback below when a tile is tapped. It stays empty until then, so the
        // later check shows that the tap arrived.
        std::optional<Finding> chosen;
        auto *view = new PlanFindingsView(m_fx->scope(), kKey, Severity::Warning,
                                          [&chosen](const Finding &f) { chosen = f; }, m_fx->window.get());
        // A definite size gives the list room to lay out its tiles, which the mouse click further
        // down needs.
        view->resize(760, 600);
        view->show();

        QStringList texts;
        // Reads the chips by severity in the order of the expected list, not in the order in which
        // they lie in the window.
        for (Severity s : {Severity::Violation, Severity::Warning, Severity::Unclear, Severity::Info})
            texts << findWidget<QAbstractButton>(view, u"filter-"_s + wireValue(s))->text();
        QCOMPARE(texts, chips);
        // The severity given to the constructor is the only filter switched on, yet the chips
        // above also count the severities that are not listed.
        QVERIFY(findWidget<QAbstractButton>(view, u"filter-WARNING"_s)->isChecked());
        QVERIFY(!findWidget<QAbstractButton>(view, u"filter-VIOLATION"_s)->isChecked());
        // Only warnings are listed, a header before each group's tiles.
        qsizetype listed = 0;
        // Counts the findings over all groups and checks that no other severity slipped in.
        for (const FindingGroup &group : view->groups()) {
            listed += group.findings.size();
            for (const Finding &f : group.findings)
                QCOMPARE(f.severity, Severity::Warning);
        }
        QCOMPARE(listed, lead ? 3 : 2);
        // The model has one row for each finding plus one header row for each group.
        QCOMPARE(view->list()->model()->rowCount(), int(listed + view->groups().size()));

        // A tap on the first tile hands its finding back.
        const QModelIndex tile = view->list()->model()->index(1, 0);
        // Row 0 is the header of the first group, so row 1 is the first tile. visualRect uses the
        // coordinates of the viewport, so the click has to go there and not to the list itself.
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->list()->visualRect(tile).center());
        QVERIFY(chosen.has_value());
        QCOMPARE(chosen->severity, Severity::Warning);

        // Every severity off: the filter's empty state, the counts stay.
        QVERIFY(clickNamed(view, u"filter-WARNING"_s));
        auto *empty = waitForWidget<EmptyState>(view, u"findings-empty"_s);
        QVERIFY(empty);
        QCOMPARE(empty->title(), u"Keine Befunde für diesen Filter"_s);
        // Unlike a plan without findings, an empty filter gives no message, because it says
        // nothing about the plan itself.
        QCOMPARE(empty->message(), QString());
        QCOMPARE(findWidget<QAbstractButton>(view, u"filter-WARNING"_s)->text(), chips.at(1));
    }

    void findingsViewOfACleanPlan()
    {
        m_fx->setRole(Role::StationAdmin);
        const MonthPlanPtr base = smallPlan(PlanStatus::Writing, false);
        const ValidationDto &v = base->validation();
        // The summary and the findings are emptied together, while the summaries per employee and
        // per day stay as they were.
        m_fx->servePlan(std::make_shared<const MonthPlanDto>(
            base->copyWith(ValidationDto({}, {}, v.employeeSummaries(), v.daySummaries()), base->version())));
        QVERIFY(m_fx->holdPlan());
        // No severity is preselected, and the empty callback is allowed because this test taps no
        // tile.
        auto *view = new PlanFindingsView(m_fx->scope(), kKey, std::nullopt, {}, m_fx->window.get());
        view->show();
        auto *empty = waitForWidget<EmptyState>(view, u"findings-empty"_s);
        QVERIFY(empty);
        QCOMPARE(empty->title(), u"Keine Auffälligkeiten"_s);
        QCOMPARE(empty->message(), u"Der Plan erfüllt alle geprüften Regeln."_s);
        // The chips are still there with a count of 0, so the filter row does not vanish on a plan
        // without findings.
        QCOMPARE(findWidget<QAbstractButton>(view, u"filter-INFO"_s)->text(), u"0 Hinweise"_s);
    }

    void findingsViewOfAPlanThatFailsShowsTheErrorWithRetry()
    {
        m_fx->setRole(Role::StationAdmin);
        // No plan is held beforehand in this test, so the view itself runs into the failing load.
        // The failure must be registered before the view is created.
        m_fx->server->on("GET", u"/api/stations/7/plans/2025/3"_s,
                         Reply::json(500, Json{{"code", "INTERNAL"}, {"message", "Kaputt"}}));
        auto *view = new PlanFindingsView(m_fx->scope(), kKey, std::nullopt, {}, m_fx->window.get());
        view->show();
        QVERIFY(waitUntil([&] { return view->findChild<ErrorView *>() != nullptr; }, 10000));
        // The server answers properly from here on, and this must happen before the retry is
        // clicked.
        m_fx->servePlan(smallPlan());
        // Taken after the failure, since the number of loads made so far is not fixed. Only the
        // growth after the click is checked.
        const int before = m_fx->count("GET", u"/api/stations/7/plans/2025/3"_s);
        auto *retry = view->findChild<ErrorView *>()->emptyState()->actionButton();
        QVERIFY(retry);
        QVERIFY(click(retry));
        QVERIFY(waitUntil([&] { return !view->groups().isEmpty(); }, 10000));
        QVERIFY(m_fx->count("GET", u"/api/stations/7/plans/2025/3"_s) > before);
    }

    void validationChips_data()
    {
        QTest::addColumn<qint64>("violations");
        QTest::addColumn<qint64>("warnings");
        QTest::addColumn<QStringList>("keys");
        // A kind with a count of 0 gets no chip here, unlike in the findings view, which keeps its
        // zeros.
        QTest::newRow("only warnings") << qint64(0) << qint64(2) << QStringList{u"summary-WARNING"_s};
        // Without any finding a single chip takes the place of the others, so the row is never
        // empty.
        QTest::newRow("all zero") << qint64(0) << qint64(0) << QStringList{u"summary-clean"_s};
        QTest::newRow("two kinds") << qint64(1) << qint64(2) << QStringList{u"summary-VIOLATION"_s, u"summary-WARNING"_s};
    }

    void validationChips()
    {
        QFETCH(qint64, violations);
        QFETCH(qint64, warnings);
        QFETCH(QStringList, keys);
        ValidationSummaryDto summary;
        summary.violations = violations;
        summary.warnings = warnings;
        std::optional<Severity> tapped;
        // Both forms must offer the same chips, so the loop builds each one anew from the same
        // summary.
        for (bool compact : {false, true}) {
            ValidationChips chips(summary, [&tapped](std::optional<Severity> s) { tapped = s; }, compact);
            QStringList found;
            // The chips are told apart from the other child widgets by the prefix of their object
            // name, then sorted to match the expected lists.
            for (QWidget *child : chips.findChildren<QWidget *>()) {
                if (child->objectName().startsWith(u"summary-"_s))
                    found << child->objectName();
            }
            found.sort();
            QCOMPARE(found, keys);
            // hasAny is false exactly in the row in which the clean chip is expected.
            QCOMPARE(ValidationChips::hasAny(summary), keys != QStringList{u"summary-clean"_s});
            if (warnings > 0) {
                chips.show();
                QVERIFY(click(findWidget(&chips, u"summary-WARNING"_s)));
                // An empty optional never equals a severity, so this also fails when the callback
                // was not called.
                QVERIFY(tapped == Severity::Warning);
            }
        }
    }

    // Written for a bug: at 400 px the last chip ("4 Hinweise") was cut and
    // could be neither read nor reached with the mouse.
    void aCutCompactRowTellsAllAndTurnsWithTheWheel()
    {
        ValidationSummaryDto summary;
        summary.violations = 53;
        summary.warnings = 60;
        summary.unclear = 36;
        summary.infos = 4;
        ValidationChips chips(summary, {}, true);
        // 900 px is wide enough for all four chips, which gives the uncut state to start from.
        chips.resize(900, chips.sizeHint().height());
        chips.show();
        // The layout only has its final sizes once the window is shown, and whether the row is cut
        // depends on them.
        QVERIFY(QTest::qWaitForWindowExposed(&chips));
        auto *row = chips.findChild<QScrollArea *>();
        QVERIFY(row);
        // The tooltip is only set when something is cut, so a row that fits stays without one.
        QTRY_COMPARE(row->toolTip(), QString());  // all fits
        // A cut edge shows a cue on the row; an edge with nothing beyond shows none.
        const auto cue = [&](const QString &edge) { return findWidget(&chips, u"chips-cut-"_s + edge); };
        // Both cues always exist and are merely hidden, so their presence and their visibility are
        // checked apart.
        QVERIFY(cue(u"before"_s) && cue(u"after"_s));
        QVERIFY(!cue(u"before"_s)->isVisible() && !cue(u"after"_s)->isVisible());

        // Narrow enough to cut the row, at an unchanged height, so only the width causes the
        // difference.
        chips.resize(260, chips.height());
        const QString all = u"53 Verstöße · 60 Warnungen · 36 Ungeklärt · 4 Hinweise"_s;
        // The row learns of its new width through events, so the tooltip and the range of the
        // scroll bar are polled. The tooltip lists all the kinds, not just the cut ones.
        QTRY_COMPARE(row->toolTip(), plainToolTip(all));
        QScrollBar *bar = row->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // The row starts at its left end, so there is something hidden after it and nothing before
        // it.
        QCOMPARE(bar->value(), 0);
        QTRY_VERIFY(cue(u"after"_s)->isVisible());
        QVERIFY(!cue(u"before"_s)->isVisible());
        // Converted to the coordinates of the row, since the cue need not be its direct child. It
        // has to end flush with the row's inner right edge.
        const QRect after(cue(u"after"_s)->mapTo(row, QPoint(0, 0)), cue(u"after"_s)->size());
        QCOMPARE(after.right(), row->contentsRect().right());
        const QPointF at(10, 10);
        // One notch of an ordinary mouse wheel: the pixel delta is empty and the angle is -120 on
        // the vertical axis. The row scrolls sideways, so it has to turn this vertical movement
        // into a horizontal one.
        QWheelEvent wheel(at, row->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the bar and the cues can be checked without waiting. In
        // the middle of the range there is content on the left, so the cue before appears.
        QApplication::sendEvent(row->viewport(), &wheel);
        QVERIFY(bar->value() > 0);
        QVERIFY(cue(u"before"_s)->isVisible());
        // At the far end nothing is left beyond the right edge, so the two cues have changed
        // places compared with the start.
        bar->setValue(bar->maximum());
        QVERIFY(!cue(u"after"_s)->isVisible());
        QVERIFY(cue(u"before"_s)->isVisible());
    }

    // --- The staffing day card

    void staffingBadge_data()
    {
        QTest::addColumn<QList<StaffingStatusDto>>("statuses");
        QTest::addColumn<bool>("severe");
        QTest::addColumn<QString>("text");
        // The tone travels as an int, so the enum needs no registration with Qt's meta types to be
        // a test column.
        QTest::addColumn<int>("tone");
        // Three people where at most two are allowed, so the status is over its maximum.
        const auto over = [](const QString &label) { return status(label, 1, 3, false, 2); };
        QTest::newRow("all fulfilled") << QList<StaffingStatusDto>{status(u"Früh: 2"_s, 2, 2, true)} << false
                                       << u"Alles erfüllt"_s << int(StaffingTone::Fulfilled);
        // As soon as a rule is over its maximum, the badge counts the violated rules instead of
        // the missing people: two over and one under make 3. The tone is a violation even though
        // severe is false.
        QTest::newRow("over and under") << QList<StaffingStatusDto>{over(u"A"_s), over(u"B"_s), status(u"C"_s, 2, 1, false)}
                                        << false << u"3 Regeln verletzt"_s << int(StaffingTone::Violation);
        // The gaps of a window are added up: 1:30 h and 0:30 h make 2:00 h. The hours are shown
        // here instead of the number of missing people.
        QTest::newRow("one window with two gaps")
            << QList<StaffingStatusDto>{windowStatus(LocalTime(6, 0), LocalTime(14, 0),
                                                     {{LocalTime(6, 0), LocalTime(7, 30)}, {LocalTime(12, 0), LocalTime(12, 30)}})}
            << false << u"Lücke 2:00 h"_s << int(StaffingTone::Warning);
        // The shortfalls are added over the rules: 3 - 1 = 2 and 2 - 1 = 1 make 3. The severe flag
        // raises the tone from a warning to a violation.
        QTest::newRow("missing 2 and 1, severe") << QList<StaffingStatusDto>{status(u"A"_s, 3, 1, false), status(u"B"_s, 2, 1, false)}
                                                 << true << u"3 fehlen"_s << int(StaffingTone::Violation);
        QTest::newRow("missing 1") << QList<StaffingStatusDto>{status(u"A"_s, 2, 1, false)} << false << u"1 fehlt"_s
                                   << int(StaffingTone::Warning);
        // Not ok although the count reaches the requirement: still one missing.
        QTest::newRow("not ok at the requirement") << QList<StaffingStatusDto>{status(u"A"_s, 2, 2, false)} << false
                                                   << u"1 fehlt"_s << int(StaffingTone::Warning);
    }

    void staffingBadge()
    {
        QFETCH(QList<StaffingStatusDto>, statuses);
        QFETCH(bool, severe);
        QFETCH(QString, text);
        QFETCH(int, tone);
        const std::optional<StaffingBadgeText> badge = staffingCardBadge(statuses, severe);
        QVERIFY(badge);
        QCOMPARE(badge->text, text);
        QCOMPARE(int(badge->tone), tone);
        // Without any status there is no badge at all, whatever severe says, so callers have to
        // handle the empty result.
        QVERIFY(!staffingCardBadge({}, severe));
    }

    void staffingReason_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("reason");
        // The number in the label selects the verb: 1 takes "ist", and 3 in the next row takes
        // "sind".
        QTest::newRow("ist") << u"Nachtbereitschaft bei 1 ND: mind. 1"_s
                             << u"Gilt, weil 1 ND eingetragen ist. Gefordert: mind. 1."_s;
        QTest::newRow("sind") << u"Nachtbereitschaft bei 3 ND: mind. 1"_s
                              << u"Gilt, weil 3 ND eingetragen sind. Gefordert: mind. 1."_s;
        // A label without the "bei ... ND" part names no condition, so only the requirement
        // remains.
        QTest::newRow("no condition") << u"Frühdienst: mind. 1"_s << u"Gefordert: mind. 1."_s;
        // \d is ASCII only: Arabic-Indic digits are no number.
        QTest::newRow("other digits") << u"Bereitschaft bei \u0663 ND: mind. 1"_s << u"Gefordert: mind. 1."_s;
        // Twenty nines do not fit into 64 bits. The condition is then left out, rather than shown
        // with a wrong number.
        QTest::newRow("too long for a number") << u"Bereitschaft bei 99999999999999999999 ND: mind. 1"_s
                                               << u"Gefordert: mind. 1."_s;
    }

    void staffingReason()
    {
        QFETCH(QString, label);
        QFETCH(QString, reason);
        QCOMPARE(staffingRuleReason(status(label, 1, 0, false)), reason);
    }

    void ruleBoundFromTheNumbers_data()
    {
        QTest::addColumn<qint64>("required");
        QTest::addColumn<std::optional<qint64>>("maximum");
        QTest::addColumn<QString>("bound");
        // The four rows cover each way to word a bound: 2 without a maximum, 3 to 3, 2 to 4, and 0
        // to 4, where a requirement of 0 leaves only the upper limit.
        QTest::newRow("no maximum") << qint64(2) << std::optional<qint64>() << u"mind. 2"_s;
        QTest::newRow("exact") << qint64(3) << std::optional<qint64>(3) << u"genau 3"_s;
        QTest::newRow("range") << qint64(2) << std::optional<qint64>(4) << u"2 bis 4"_s;
        QTest::newRow("at most") << qint64(0) << std::optional<qint64>(4) << u"höchstens 4"_s;
    }

    void ruleBoundFromTheNumbers()
    {
        QFETCH(qint64, required);
        QFETCH(std::optional<qint64>, maximum);
        QFETCH(QString, bound);
        // A label without ": " is all name; the bound comes from the numbers.
        const StaffingStatusDto s = status(u"Frühdienst"_s, required, 0, false, maximum);
        QCOMPARE(staffingRuleName(s), u"Frühdienst"_s);
        QCOMPARE(::staffingRuleBound(s), bound);
        // When the label carries text after ": ", that text is the bound and the numbers are
        // ignored, so "3 bis 5" comes out in all four rows.
        QCOMPARE(::staffingRuleBound(status(u"Früh: 3 bis 5"_s, required, 0, false, maximum)), u"3 bis 5"_s);
    }

    void staffingNamesAndDots()
    {
        // At most four names are written out. Of six, the other two become "+2", while exactly
        // four get no addition.
        QCOMPARE(staffingNames({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s}), u"A, B, C, D +2"_s);
        QCOMPARE(staffingNames({u"A"_s, u"B"_s, u"C"_s, u"D"_s}), u"A, B, C, D"_s);

        StaffingDayPeople people;
        people.free = {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s};
        // The group holds its short code, a colour and its two people. The code and the number of
        // people return in the subtitle as "2 F".
        people.groups = {{u"F"_s, u"#5AA9F0"_s, {u"Anna Gruber"_s, u"Lukas Huber"_s}}};
        // One rule with a large bound and one with a small one, so that the two kinds of dot
        // display can be compared on one card.
        StaffingDayCard card(march(3), {status(u"Früh: mind. 12"_s, 12, 3, false), status(u"Nacht: mind. 2"_s, 2, 1, false)},
                             people, false);
        const QList<QWidget *> dots = card.findChildren<QWidget *>(u"staffing-card-dots"_s);
        QCOMPARE(dots.size(), 2);
        QCOMPARE(dots.at(0)->sizeHint().width(), 0);  // a bound above 10 draws no dots
        // Two dots of 9 px with a gap of 3 px between them make 21 px.
        QCOMPARE(dots.at(1)->sizeHint().width(), 2 * 9 + 3);
        // The object name contains the whole label of the rule, so each problem on the card has
        // its own line of free people.
        auto *free = findWidget<QLabel>(&card, u"staffing-card-free-Früh: mind. 12"_s);
        QVERIFY(free);
        QCOMPARE(free->text(), u"Frei: A, B, C, D +2"_s);
        QCOMPARE(findWidget<QLabel>(&card, u"staffing-card-subtitle"_s)->text(), u"2 F"_s);
        QVERIFY(findWidget(&card, u"staffing-card-duty"_s));
        QVERIFY(findWidget(&card, u"staffing-card-hint"_s));
        // The card has a fixed width of 400 px, which the placement test below expects as well.
        QCOMPARE(card.width(), 400);
    }

    void staffingWindowBar()
    {
        // 22:00 to 06:00 crosses midnight and is 8 hours long, which is 480 minutes. The gap from
        // 05:00 starts 7 hours in, at minute 420, and reaches the end.
        const StaffingStatusDto s = windowStatus(LocalTime(22, 0), LocalTime(6, 0), {{LocalTime(5, 0), LocalTime(6, 0)}});
        const WindowBar bar = windowBarOf(s);
        QCOMPARE(bar.length, 480);
        // Segments are given in minutes from the start of the window and join without holes. The
        // flag marks the uncovered one.
        QCOMPARE(bar.segments, (QList<WindowSegment>{{0, 420, false}, {420, 480, true}}));
        QCOMPARE(bar.labels, (QStringList{u"22:00"_s, u"05:00"_s, u"06:00"_s}));
        QCOMPARE(staffingGapMinutes(s), 60);
        // A gap from the start adds no label of its own; one over midnight counts its minutes.
        const StaffingStatusDto night = windowStatus(LocalTime(22, 0), LocalTime(6, 0), {{LocalTime(22, 0), LocalTime(2, 0)}});
        QCOMPARE(windowBarOf(night).labels, (QStringList{u"22:00"_s, u"06:00"_s}));
        // 22:00 to 02:00 is 4 hours, or 240 minutes. Subtracting the clock times directly would
        // give a negative number.
        QCOMPARE(staffingGapMinutes(night), 240);
    }

    void staffingCardSections()
    {
        // Ok above its maximum: over-staffed and fulfilled at once.
        const StaffingStatusDto okAbove = status(u"Früh: 2 bis 3"_s, 2, 4, true, 3);
        // The first rule is listed twice because 4 is above the maximum of 3 while its ok flag is
        // set. The sections therefore add up to three entries for two rules.
        const StaffingSections sections = staffingSectionsOf({okAbove, status(u"Nacht: mind. 2"_s, 2, 2, true)});
        QCOMPARE(sections.over.size(), 1);
        QCOMPARE(sections.under.size(), 0);
        QCOMPARE(sections.fulfilled.size(), 2);
        // The card shows this rule both as a problem and as fulfilled, and the badge still counts
        // it as violated.
        StaffingDayCard card(march(2), {okAbove}, {}, false);
        QVERIFY(findWidget(&card, u"staffing-card-problem-Früh: 2 bis 3"_s));
        QVERIFY(findWidget(&card, u"staffing-card-ok-Früh: 2 bis 3"_s));
        QCOMPARE(findWidget<Pill>(&card, u"staffing-card-badge"_s)->text(), u"1 Regel verletzt"_s);
        // For a rule over its maximum the reason tells what is allowed, not what is required.
        QCOMPARE(findWidget<QLabel>(&card, u"staffing-card-reason"_s)->text(), u"Erlaubt: 2 bis 3."_s);

        // A day without rules shows a placeholder, and neither a badge nor a hint, since there is
        // nothing to explain.
        StaffingDayCard empty(march(2), {}, {}, false);
        QVERIFY(findWidget(&empty, u"staffing-card-none"_s));
        QVERIFY(!findWidget(&empty, u"staffing-card-badge"_s));
        QVERIFY(!findWidget(&empty, u"staffing-card-hint"_s));
    }

    void staffingHoverPlacement_data()
    {
        QTest::addColumn<QRect>("control");
        QTest::addColumn<QRect>("expected");
        // Lower half: above the cell, 6 px away, at most as high as the room above.
        QTest::newRow("lower half") << QRect(300, 700, 40, 30) << QRect(300, 700 - 6 - 500, 400, 500);
        // Near the right edge: 8 px from it.
        QTest::newRow("right edge") << QRect(1250, 100, 40, 30) << QRect(1280 - 400 - 8, 136, 400, 500);
        // The cell starts at x = 2, so the card is moved to the margin of 8 px. Below the cell it
        // starts at 100 + 30 + 6 = 136.
        QTest::newRow("left edge") << QRect(2, 100, 40, 30) << QRect(8, 136, 400, 500);
        // Little room: the card is cut to the room (never below 120).
        QTest::newRow("little room above") << QRect(300, 430, 40, 30) << QRect(300, 430 - 6 - 416, 400, 416);
    }

    void staffingHoverPlacement()
    {
        QFETCH(QRect, control);
        QFETCH(QRect, expected);
        // The window is 1280 by 820 and the card would like to be 500 high. With the cell at 430
        // the room above is 430 - 6 - 8 = 416, so the card is cut to that and keeps 8 px to the
        // top. At the right edge x is 1280 - 400 - 8 = 872.
        QCOMPARE(staffingHoverGeometry(control, QSize(1280, 820), 500), expected);
        // Without a cell to attach to there is no place for the card, and the empty rectangle says
        // so.
        QVERIFY(staffingHoverGeometry(QRect(), QSize(1280, 820), 500).isEmpty());
    }

    // --- Export name

    void planExportName_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("name");
        // The slash cannot stay in a file name and becomes a hyphen, while the umlaut is kept.
        QTest::newRow("slash and umlaut") << u"Interne 3/Süd"_s << u"Dienstplan-Interne-3-Süd-2025-03.pdf"_s;
        // Blanks at the ends are dropped, and a run of blanks in the middle becomes a single
        // hyphen.
        QTest::newRow("blanks around and between") << u"  Chirurgie  A "_s << u"Dienstplan-Chirurgie-A-2025-03.pdf"_s;
        // Nothing is left of such a name, so the two hyphens around it stand next to each other.
        // The month still makes it a usable file name.
        QTest::newRow("punctuation only") << u"/.."_s << u"Dienstplan--2025-03.pdf"_s;
        // The u followed by a combining diaeresis has to come out as the single character ü.
        // QString compares code units, so the decomposed form would not match.
        QTest::newRow("decomposed ü") << u"Su\u0308d"_s << u"Dienstplan-Süd-2025-03.pdf"_s;
        // The dots and slashes in front are removed completely and leave no leading hyphens.
        QTest::newRow("no way out of the folder") << u"../../etc"_s << u"Dienstplan-etc-2025-03.pdf"_s;
    }

    void planExportName()
    {
        QFETCH(QString, station);
        QFETCH(QString, name);
        MonthPlanDto::Fields f = smallPlan()->fields();
        f.stationName = station;
        // The leading colons are needed because this slot has the same name as the free function
        // and would hide it. The month in the name comes from the fixture's plan.
        QCOMPARE(::planExportName(MonthPlanDto(std::move(f))), name);
    }
};

VELMORANTHIX_TEST_MAIN(PlanReviewTest)

} // namespace plan_review_test
#include "plan_review_test.moc"
