/*
 * Checks how the change history of a single plan cell is put together and shown. The merging of
 * the plan's release into the loaded entries is tested on plain data; the sheet, its count of
 * changes and the retry after an error are tested on real widgets against a test server. Those
 * widget tests follow one order: choose the role, serve the plan and the history, hold the plan,
 * then open the widget and wait for the answer to appear. The helpers at the top place entries
 * relative to one fixed release time, which decides where the release mark belongs.
 */
#include "features/plan/history/cell_history_sheet.h"
#include "features/plan/history/history_widgets.h"
#include "features/plan/widgets/plan_sheets.h"

#include "core/widgets/state_views.h"
#include "features/plan/held_plan.h"
#include "plan_flow_fixture.h"

#include "support/test_main.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace cell_history_test {

using namespace Qt::StringLiterals;
using namespace plan_flow;
using testing_support::waitUntil;

namespace {

// Three different people, so that the author expected on the release mark tells which source was
// used: the last status change (lead or closer) or the acknowledgement.
const UserRef kLead{3, u"Lena Berg"_s, Gender::Female};
const UserRef kCloser{4, u"Otto Schluss"_s, Gender::Male};
const UserRef kAcker{5, u"Ada Bestätigt"_s, Gender::Female};
// A Tuesday, which the sheet's title shows as "Di 04.03." and the request sends as 2025-03-04.
const QDate kDay(2025, 3, 4);
const QDateTime kReleased(QDate(2025, 3, 1), QTime(12, 0));

// An assignment of F to the test user on kDay. Without an old value it is a first entry; with one
// it is a change.
PlanHistoryEntryDto entryAt(qint64 id, const QDateTime &when, std::optional<QString> oldValue = std::nullopt)
{
    PlanHistoryEntryDto e;
    e.id = id;
    e.timestamp = when;
    e.user = kLead;
    e.action = PlanHistoryAction::AssignmentSet;
    e.targetUser = UserRef{kMe, u"Anna Huber"_s, Gender::Female};
    e.date = kDay;
    e.oldValue = std::move(oldValue);
    e.newValue = u"F"_s;
    return e;
}

// Sets the release time for every status, including InReview, because a plan can go back to review
// after its release. The last status change belongs to kCloser for a closed plan and to kLead
// otherwise, so it names the releaser only while the plan is still Released.
MonthPlanDto::Fields releasedFields(PlanStatus status, bool acknowledged)
{
    MonthPlanDto::Fields f = smallPlan(status)->fields();
    f.releasedAt = kReleased;
    f.statusChangedBy = status == PlanStatus::Closed ? kCloser : kLead;
    if (acknowledged)
        f.releaseAcknowledgement = ReleaseAcknowledgementDto{u"ok"_s, 1, kAcker, kReleased};
    return f;
}

Json historyJson(const QList<PlanHistoryEntryDto> &entries)
{
    // Starts as an explicit array, so that an empty list is served as an empty array.
    Json list = Json::array();
    for (const PlanHistoryEntryDto &entry : entries)
        list.push_back(entry.toJson());
    return list;
}

QList<qint64> idsOf(const QList<PlanHistoryEntryDto> &entries)
{
    QList<qint64> ids;
    for (const auto &entry : entries)
        ids << entry.id;
    return ids;
}

} // namespace

// No state is shared between the tests: each widget test builds its own Fixture with its own
// server answers.
class CellHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Fixture::initTheme(); }

    // Entries are listed newest first, and the expected ids keep that order. `author` is the
    // person the release mark should name, or nobody if that can't be known.
    void mergesTheRelease_data()
    {
        QTest::addColumn<QList<PlanHistoryEntryDto>>("entries");
        QTest::addColumn<MonthPlanDto::Fields>("plan");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<std::optional<UserRef>>("author");

        const QList<PlanHistoryEntryDto> before{entryAt(1, kReleased.addDays(-2))};
        // With the release on 1 March at 12:00, entry 3 falls on 3 March, entry 2 one minute after
        // the release and entry 1 on 28 February. The mark therefore belongs between 2 and 1.
        const QList<PlanHistoryEntryDto> around{entryAt(3, kReleased.addDays(2), u"S"_s), entryAt(2, kReleased.addSecs(60)),
                                               entryAt(1, kReleased.addDays(-1))};
        const QList<PlanHistoryEntryDto> after{entryAt(2, kReleased.addDays(2)), entryAt(1, kReleased.addDays(1))};
        const std::optional<UserRef> nobody;

        QTest::newRow("no release") << before << smallPlan(PlanStatus::Writing)->fields() << QList<qint64>{1}
                                    << nobody;
        // No mark here although the plan is released: no listed change is older than the release,
        // so the timeline stays 2, 1.
        QTest::newRow("all changes after the release")
            << after << releasedFields(PlanStatus::Released, false) << QList<qint64>{2, 1} << nobody;
        QTest::newRow("release after the only change")
            << before << releasedFields(PlanStatus::Released, false) << QList<qint64>{kReleaseMarkId, 1}
            << std::optional(kLead);
        QTest::newRow("merged by time") << around << releasedFields(PlanStatus::Released, false)
                                        << QList<qint64>{3, 2, kReleaseMarkId, 1} << std::optional(kLead);
        // The acknowledgement takes precedence over the last status change, so kAcker is named and
        // not kCloser.
        QTest::newRow("acknowledged") << before << releasedFields(PlanStatus::Closed, true)
                                      << QList<qint64>{kReleaseMarkId, 1} << std::optional(kAcker);
        // The last status change of a closed plan is the closing: nobody is named.
        QTest::newRow("closed without acknowledgement")
            << before << releasedFields(PlanStatus::Closed, false) << QList<qint64>{kReleaseMarkId, 1} << nobody;
        // The release time is still there, so the mark stays. The last status change is no longer
        // the release, so kLead must not be named for it.
        QTest::newRow("back in review") << before << releasedFields(PlanStatus::InReview, false)
                                        << QList<qint64>{kReleaseMarkId, 1} << nobody;
    }

    void mergesTheRelease()
    {
        QFETCH(QList<PlanHistoryEntryDto>, entries);
        QFETCH(MonthPlanDto::Fields, plan);
        QFETCH(std::optional<UserRef>, author);
        const QList<PlanHistoryEntryDto> shown = entryTimeline(entries, MonthPlanDto(plan));
        // QTEST fetches the expected value from the "ids" column itself, which is why that column
        // has no QFETCH above.
        QTEST(idsOf(shown), "ids");
        // Rows without a mark skip the whole body, so their `author` value is not compared.
        for (const PlanHistoryEntryDto &entry : shown) {
            if (entry.id != kReleaseMarkId)
                continue;
            QCOMPARE(entry.timestamp, kReleased);
            QCOMPARE(entry.user, author);
            QCOMPARE(entry.action, PlanHistoryAction::StatusChanged);
            QCOMPARE(entry.oldValue, std::optional(u"IN_REVIEW"_s));
            QCOMPARE(entry.newValue, std::optional(u"RELEASED"_s));
            QCOMPARE(milestoneTitle(entry), u"Plan freigegeben"_s);
        }
    }

    // Follows one sheet from opening to closing: the query it sends, the order and look of its
    // entries, the count and the close button.
    void showsTheSheetWithTheReleaseMark()
    {
        Fixture f;
        f.setRole(Role::StationAdmin);
        const auto plan = std::make_shared<const MonthPlanDto>(releasedFields(PlanStatus::Released, false));
        f.servePlan(plan);
        // One day after the release, while the other entry is one day before it, so the mark lands
        // between them. The comment contains markup to show that it is displayed literally.
        auto late = entryAt(2, kReleased.addDays(1), u"F"_s);
        late.afterRelease = true;
        late.comment = u"<b>Bitte</b> tauschen"_s;
        f.server->on("GET", u"/api/plans/:id/history"_s,
                     Reply::json(historyJson({late, entryAt(1, kReleased.addDays(-1))})));
        f.holdPlan();

        ModalOverlay *overlay = openCellHistory(f.window.get(), f.scope(), kKey, CellRef(kMe, kDay));
        QVERIFY(overlay);
        QWidget *sheet = overlayContent(f.window.get(), u"cell-history"_s);
        QVERIFY(sheet);
        // The timeline only exists once the history has been answered, so everything below depends
        // on this wait.
        QVERIFY(waitUntil([&] { return sheet->findChild<QWidget *>(u"entry-timeline"_s) != nullptr; }));

        const auto *title = sheet->findChild<QLabel *>(u"cell-history-title"_s);
        QVERIFY(title);
        QVERIFY(title->text().endsWith(u" · Di 04.03."_s));
        const auto *request = f.server->last("GET", u"/api/plans/:id/history"_s).operator->();
        // The sheet asks for the history of one cell, narrowed by user and day.
        QCOMPARE(request->queryValue(u"userId"_s), QString::number(kMe));
        QCOMPARE(request->queryValue(u"date"_s), u"2025-03-04"_s);

        // The double dash is the separator followed by the minus sign of the mark's id.
        auto *mark = sheet->findChild<SwapPartiesBuilder *>(u"history-item--1"_s);
        QVERIFY(mark);
        QVERIFY(mark->findChild<QLabel *>(u"history-title"_s)->text() == u"Plan freigegeben"_s);
        const QList<HistoryTimelineItem *> items = sheet->findChildren<HistoryTimelineItem *>();
        // Two served entries plus the release mark.
        QCOMPARE(items.size(), 3);
        // Adds up the isLast() flags: exactly one item may close the timeline, and the check after
        // it makes sure that this is the oldest entry.
        int lastOnes = 0;
        for (const HistoryTimelineItem *item : items)
            lastOnes += item->isLast();
        QCOMPARE(lastOnes, 1);
        QVERIFY(sheet->findChild<SwapPartiesBuilder *>(u"history-item-1"_s)
                    ->findChild<HistoryTimelineItem *>()
                    ->isLast());
        // The after-release change carries its badge, and its comment as plain text.
        auto *changed = sheet->findChild<SwapPartiesBuilder *>(u"history-item-2"_s);
        QVERIFY(changed->findChild<QWidget *>(u"history-badge-after-release"_s));
        QVERIFY(changed->findChild<QWidget *>(u"history-node-edit"_s));
        // Stays false if no label carries the quoted comment, so a missing comment fails as well.
        // QLabel's automatic format would take the tags for rich text and show a bold word.
        bool plainComment = false;
        for (const QLabel *label : changed->findChildren<QLabel *>()) {
            if (label->text() == u"„<b>Bitte</b> tauschen“"_s)
                plainComment = label->textFormat() == Qt::PlainText;
        }
        QVERIFY(plainComment);

        const auto *line = sheet->findChild<QLabel *>(u"history-current-line"_s);
        // Three items are shown but two changes counted: the release mark is not a change of the
        // cell.
        QVERIFY(waitUntil([&] { return line->text().contains(u"2 Änderungen"_s); }));

        sheet->findChild<QToolButton *>(u"cell-history-close"_s)->click();
        QVERIFY(waitUntil([&] { return overlay->isFinished(); }));
    }

    void countsChanges_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("count");
        QTest::newRow("one") << 1 << u"1 Änderung"_s;
        QTest::newRow("three") << 3 << u"3 Änderungen"_s;
        QTest::newRow("none loaded") << 0 << u"0 Änderungen"_s;
    }

    // Builds the sheet directly, without an overlay, and compares the end of the count line. Since
    // the end has to match, "1 Änderungen" would not pass for "1 Änderung".
    void countsChanges()
    {
        QFETCH(int, entries);
        QFETCH(QString, count);
        Fixture f;
        f.setRole(Role::StationAdmin);
        f.servePlan(smallPlan());
        QList<PlanHistoryEntryDto> list;
        // Goes back one day per entry, so the list is newest first as elsewhere: three entries
        // fall on 1 March, 28 February and 27 February.
        for (int i = 0; i < entries; ++i)
            list << entryAt(i + 1, kReleased.addDays(-i));
        f.server->on("GET", u"/api/plans/:id/history"_s, Reply::json(historyJson(list)));
        f.holdPlan();

        CellHistorySheet sheet(f.scope(), kKey, CellRef(kMe, kDay), [] {});
        sheet.show();
        // Looks the label up afresh on each try, because it may not exist yet or may still show an
        // earlier text.
        QVERIFY(waitUntil([&] {
            const auto *line = sheet.findChild<QLabel *>(u"history-current-line"_s);
            return line && line->text().endsWith(count);
        }));
        // An empty history is a valid answer: the count reads zero and a hint takes the place of
        // the timeline.
        if (entries == 0) {
            auto *empty = sheet.findChild<EmptyState *>();
            QVERIFY(empty);
            QCOMPARE(empty->title(), u"Noch keine Änderungen"_s);
        }
    }

    // The first answer fails and the second delivers one entry, so the timeline can only appear if
    // the retry button really asks again.
    void retriesAFailedHistory()
    {
        Fixture f;
        f.setRole(Role::StationAdmin);
        f.servePlan(smallPlan());
        f.server->onSequence("GET", u"/api/plans/:id/history"_s,
                             {Reply::json(500, Json{{"message", "kaputt"}}), Reply::json(historyJson({entryAt(1, kReleased)}))});
        f.holdPlan();

        EntryHistoryTimeline timeline(f.scope(), kKey, CellRef(kMe, kDay), HistoryTimelineVariant::Panel);
        timeline.show();
        ErrorView *error = nullptr;
        // The condition also stores the view it finds, so `error` is set once the wait has
        // succeeded.
        QVERIFY(waitUntil([&] { return (error = timeline.findChild<ErrorView *>()) != nullptr; }));
        // The count is left out while the history failed.
        QCOMPARE(watchCellHistoryCount(&timeline, f.scope(), *f.scope().read(heldPlanProvider(kKey)), CellRef(kMe, kDay),
                                       [](std::optional<int>) {}),
                 std::optional<int>());
        const int before = f.server->count("GET", u"/api/plans/:id/history"_s);
        QPushButton *retry = error->emptyState()->actionButton();
        QVERIFY(retry);
        retry->click();
        QVERIFY(waitUntil([&] { return timeline.findChild<HistoryTimelineItem *>() != nullptr; }));
        // One click, one request: the failed attempt is already contained in `before`.
        QCOMPARE(f.server->count("GET", u"/api/plans/:id/history"_s), before + 1);
        // The entry has no old value and gets the start node; the change with an old value in the
        // sheet test gets the edit node.
        QVERIFY(timeline.findChild<QWidget *>(u"history-node-start"_s));
    }
};

VELMORANTHIX_TEST_MAIN(CellHistoryTest)

} // namespace cell_history_test
#include "cell_history_test.moc"
