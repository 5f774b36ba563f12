// The change detail (its panel, extra lines, timeline, the sheet's cap and
// the close-then-open of "Im Dienstplan zeigen") and the station view's
// figures, filters and table.

#include "features/activity/widgets/log_change_detail.h"
#include "features/activity/widgets/log_station_view.h"

#include "core/widgets/choice_chip.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/modal_overlay.h"
#include "features/activity/widgets/log_view_colors.h"
#include "log_fixtures.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace log_detail_station_test {

using namespace Qt::StringLiterals;
using namespace log_fixtures;
using namespace testing_support;

namespace {

// The change replaces an early duty with a late one, both of 450 minutes, and is made by a station
// admin who is not the person concerned. Tests override single fields on the returned copy.
PlanChange changeOf(const char *id, QDate date, qint64 userId, const char *name, PlanChangeKind kind)
{
    PlanChange c;
    c.id = QString::fromLatin1(id);
    c.date = date;
    // Made at 09:30 on the day before the duty. A change for 5 March is thus dated 4 March, which
    // the table test looks for as "04.03.".
    c.at = QDateTime(date.addDays(-1), QTime(9, 30));
    c.user = ActivityPerson{userId, QString::fromUtf8(name)};
    c.kind = kind;
    c.title = u"Dienst geändert"_s;
    c.actor = ActivityActor{9, u"Maria Lead"_s, ActivityActorRole::StationAdmin};
    c.before = shift("F", t(6), t(14), 450);
    c.after = shift("S", t(14), t(22), 450);
    return c;
}

// A null id leaves the entry without a link to any change, so it cannot match the change on show.
// The hour must lie between 0 and 23 to give a valid time.
PlanDayHistoryEntry entryOf(const char *changeId, PlanChangeKind kind, int hour)
{
    PlanDayHistoryEntry e;
    e.at = QDateTime(QDate(2025, 3, 4), QTime(hour, 0));
    e.kind = kind;
    e.actor = ActivityActor{9, u"Maria Lead"_s, ActivityActorRole::StationAdmin};
    e.after = shift("T", t(7), t(15), 450);
    if (changeId)
        e.changeId = QString::fromLatin1(changeId);
    return e;
}

// A missing label and an empty one both give an empty string, so comparing with QString() passes
// for either. Tests that need the label to be absent use findWidget() instead.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = findWidget<QLabel>(root, name);
    return label ? label->text() : QString();
}

// Collects all labels that share the name, at any depth, so a test can compare the number of
// lines, their order and their text in one go.
QStringList labelTexts(QWidget *root, const QString &name)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>(name))
        texts << label->text();
    return texts;
}

// March 2025: Anna (1) twice on the 5th, Ben (2) on the 6th.
QList<PlanChange> stationMonth()
{
    // Three different kinds, two people and a single change after release. The counts in the
    // filter rows come from this: 3 in total, 2 for Anna, 1 for Ben, 1 after release.
    PlanChange a1 = changeOf("a1", QDate(2025, 3, 5), 1, "Anna Berger", PlanChangeKind::Entered);
    PlanChange a2 = changeOf("a2", QDate(2025, 3, 5), 1, "Anna Berger", PlanChangeKind::Shortened);
    a2.afterRelease = true;
    PlanChange b1 = changeOf("b1", QDate(2025, 3, 6), 2, "Ben Czerny", PlanChangeKind::Swapped);
    return {a1, a2, b1};
}

} // namespace

// The content tests build the detail view directly, and only the two size tests open it in an
// overlay. The station tests feed filters, figures and table separately, so none of them depends
// on the others being wired together.
class LogDetailStationTest final : public QObject {
    Q_OBJECT

private slots:
    // Detail
    void rejectedChange();
    void historyFillsTheChangesNode();
    void values_data();
    void values();
    void extraLines_data();
    void extraLines();
    void narrowSheetIsCappedAndClosesFirst();
    void wideDialogIsCapped();
    // Station view
    void filters_data();
    void filters();
    void chipKeepsItsSelection();
    void afterReleaseBox();
    void figureColours_data();
    void figureColours();
    void tableGroupsByDay();
    void tableScrollsSideways();
    void tableNamesActorsPlainly();
    void tableRowsToAssistiveTechnology();
};

void LogDetailStationTest::rejectedChange()
{
    // A rejected change left the plan as it was: the old value keeps its chip, and a sentence
    // stands where the new chip would be. The actor line must not repeat the rejection.
    PlanChange change = changeOf("c1", QDate(2025, 3, 5), 4, "Anna Huber", PlanChangeKind::Changed);
    change.status = PlanChangeStatus::Rejected;
    LogChangeDetailView view(change, 4, false, {}, {});
    QVERIFY(findWidget(&view, u"log-detail-before-chip"_s));
    QCOMPARE(labelText(&view, u"log-detail-after-rejected"_s), u"abgelehnt – unverändert"_s);
    QVERIFY(!findWidget(&view, u"log-detail-after-chip"_s));
    const QString actor = labelText(&view, u"log-detail-actor"_s);
    QVERIFY(actor.startsWith(u"Maria Lead"_s));
    QVERIFY(!actor.contains(u"Abgelehnt"_s, Qt::CaseInsensitive));
    // The third argument of the view decides on the person label: false leaves it out here, while
    // the history test passes true and finds it.
    QVERIFY(!findWidget(&view, u"log-detail-person"_s));
}

void LogDetailStationTest::historyFillsTheChangesNode()
{
    PlanChange change = changeOf("c2", QDate(2025, 3, 5), 4, "Anna Huber", PlanChangeKind::Changed);
    {
        // Without history there is no heading. The braces end this view's life before the change
        // is altered and shown again in a second one.
        LogChangeDetailView view(change, 4, true, {}, {});
        QVERIFY(!findWidget(&view, u"log-detail-history-heading"_s));
        QCOMPARE(labelText(&view, u"log-detail-person"_s), u"Anna Huber"_s);
    }
    change.station = ActivityStation{7, u"Interne 3"_s};
    // Only the middle entry carries the id of the change on show. The first names another change
    // and the last names none, so the expected marks are false, true, false.
    change.history = {entryOf("c1", PlanChangeKind::Entered, 8), entryOf("c2", PlanChangeKind::Changed, 9),
                      entryOf(nullptr, PlanChangeKind::Extended, 10)};
    LogChangeDetailView view(change, 4, true, {}, {});
    QCOMPARE(labelText(&view, u"log-detail-person"_s), u"Anna Huber · Interne 3"_s);
    QCOMPARE(labelText(&view, u"log-detail-history-heading"_s), u"Verlauf dieses Tages"_s);
    const QList<LogTimelineNode *> nodes = view.findChildren<LogTimelineNode *>();
    QCOMPARE(nodes.size(), 3);
    QList<bool> current;
    for (LogTimelineNode *node : nodes)
        current << node->isCurrent();
    // The inner parentheses are needed because the commas in the braces would otherwise be read as
    // separate arguments of the macro.
    QCOMPARE(current, (QList<bool>{false, true, false}));
}

void LogDetailStationTest::values_data()
{
    QTest::addColumn<std::optional<PlanCellValue>>("value");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("times");
    QTest::addColumn<QString>("work");
    // The 450 minutes are given as worked time and show as "7:30 h". They fit the eight hours from
    // 07:00 to 15:00 less the 30 minutes of break, which the work line names separately.
    PlanCellValue coded = shift("T", t(7), t(15), 450);
    coded.breakMinutes = 30;
    QTest::newRow("coded duty: chip, times, work line")
        << std::optional<PlanCellValue>(coded) << u"T"_s << u"07:00–15:00"_s << u"7:30 h · Pause 30 min"_s;
    // Own time has no code, so the chip takes the times and the separate times line stays empty.
    // No break is set, so the work line ends after the hours.
    QTest::newRow("own time: times in the chip only")
        << std::optional<PlanCellValue>(ownTime(t(8), t(12), 240)) << u"08:00–12:00"_s << QString() << u"4:00 h"_s;
    // A free value and no value at all read the same, and the code X is not shown. Each value is
    // wrapped in an optional because Qt Test requires the type of the column exactly.
    QTest::newRow("free day: frei, no work line")
        << std::optional<PlanCellValue>(freeValue("X")) << u"frei"_s << QString() << QString();
    QTest::newRow("nothing: frei, no work line") << std::optional<PlanCellValue>() << u"frei"_s << QString() << QString();
}

void LogDetailStationTest::values()
{
    QFETCH(std::optional<PlanCellValue>, value);
    QFETCH(QString, chip);
    QFETCH(QString, times);
    QFETCH(QString, work);
    PlanChange change = changeOf("c1", QDate(2025, 3, 5), 4, "Anna Huber", PlanChangeKind::Changed);
    // Only the new value varies. The status stays at its default, so the view builds the after
    // chip, which a rejected change would not have.
    change.after = value;
    LogChangeDetailView view(change, 4, false, {}, {});
    auto *shown = findWidget<LogCellChip>(&view, u"log-detail-after-chip"_s);
    QVERIFY(shown);
    QCOMPARE(shown->data().text(), chip);
    QCOMPARE(labelText(&view, u"log-detail-after-times"_s), times);
    QCOMPARE(labelText(&view, u"log-detail-after-work"_s), work);
}

// Covers the lines below the panel for swap, time off and sick leave, including the cases where
// details are missing and no line may appear.
void LogDetailStationTest::extraLines_data()
{
    QTest::addColumn<PlanChange>("change");
    QTest::addColumn<QStringList>("lines");
    // The kind alone gives no line: this change is a swap but has no swap details, so the list
    // stays empty.
    const PlanChange base = changeOf("c1", QDate(2025, 3, 5), 4, "Anna Huber", PlanChangeKind::Swapped);
    QTest::newRow("none") << base << QStringList();

    PlanChange swap = base;
    // One line names the partner and a second gives the other day with its values before and
    // after. The free value again reads "frei" instead of its code.
    swap.swap = PlanChangeSwap{};
    swap.swap->counterpart = ActivityPerson{5, u"Bernd Auer"_s};
    swap.swap->otherDate = QDate(2025, 3, 7);
    swap.swap->otherBefore = shift("N");
    swap.swap->otherAfter = freeValue("X");
    QTest::newRow("swap with another day")
        << swap << QStringList{u"Tausch mit Bernd Auer"_s, u"Gegentag Fr 07.03.: N → frei"_s};

    // All the parts are filled: label, range, days and minutes, joined in that order, with 90
    // minutes written as "1:30 h".
    PlanChange timeOff = base;
    timeOff.kind = PlanChangeKind::TimeOff;
    timeOff.timeOff = PlanChangeTimeOff{};
    timeOff.timeOff->accountLabel = u"Zeitausgleich"_s;
    timeOff.timeOff->from = QDate(2025, 3, 3);
    timeOff.timeOff->to = QDate(2025, 3, 5);
    timeOff.timeOff->days = 3;
    timeOff.timeOff->minutes = 90;
    QTest::newRow("time off over days with minutes")
        << timeOff << QStringList{u"Zeitausgleich Mo 03.–Mi 05.03. · 3 Tage · 1:30 h"_s};

    // With from and to equal, a single date remains, now with its own month. One day and zero
    // minutes add nothing, so both parts drop out.
    PlanChange oneDay = timeOff;
    oneDay.timeOff->to = oneDay.timeOff->from;
    oneDay.timeOff->days = 1;
    oneDay.timeOff->minutes = 0;
    QTest::newRow("one day without minutes") << oneDay << QStringList{u"Zeitausgleich Mo 03.03."_s};

    // Without a start there is no line at all, even though label, end, days and minutes are still
    // filled in from the copied row.
    PlanChange noStart = timeOff;
    noStart.timeOff->from.reset();
    QTest::newRow("time off without start") << noStart << QStringList();

    // The first field of the sick details stays empty. The range from Wednesday to Thursday counts
    // both ends and gives 2 days.
    PlanChange sick = base;
    sick.kind = PlanChangeKind::Sick;
    sick.sick = PlanChangeSick{std::nullopt, QDate(2025, 3, 5), QDate(2025, 3, 6), 2};
    QTest::newRow("sick report") << sick << QStringList{u"Krank Mi 05.–Do 06.03. · 2 Tage"_s};
}

void LogDetailStationTest::extraLines()
{
    QFETCH(PlanChange, change);
    QFETCH(QStringList, lines);
    LogChangeDetailView view(change, 4, false, {}, {});
    // The whole list is compared, so a surplus line or a changed order fails as well as a wrong
    // text.
    QCOMPARE(labelTexts(&view, u"log-detail-extra"_s), lines);
}

// At a width of 400 the detail opens as a bottom sheet. The test checks its height limit, that the
// body scrolls, and that the sheet is closed before the plan is opened.
void LogDetailStationTest::narrowSheetIsCappedAndClosesFirst()
{
    QWidget window;
    window.resize(400, 700);
    auto *page = new QWidget(&window);
    page->resize(400, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    PlanChange change = changeOf("c2", QDate(2025, 3, 5), 4, "Anna Huber", PlanChangeKind::Changed);
    // Fourteen entries make the content taller than the sheet. The hours run from 6 to 17 and then
    // start again, so they stay valid, and the fourth entry is the one that belongs to the change.
    for (int i = 0; i < 14; ++i)
        change.history << entryOf(i == 3 ? "c2" : nullptr, PlanChangeKind::Changed, 6 + i % 12);
    bool opened = false;
    bool stillOpen = true;
    // The callback records whether an overlay is still open at the moment it runs. Checking after
    // the click would not prove the order, since the sheet could have closed later.
    ModalOverlay *sheet = showLogChangeDetail(page, change, [&] {
        opened = true;
        stillOpen = !ModalOverlay::openOverlays(&window).isEmpty();
    }, 4, false);
    QVERIFY(sheet);
    QCOMPARE(sheet->form(), ModalOverlay::Form::BottomSheet);
    QVERIFY(waitUntil([&] { return sheet->panel()->isVisible(); }));
    // For a window 700 high the limit is 616 pixels.
    QVERIFY(sheet->panel()->height() <= int(700 * 0.88));
    auto *view = findWidget<LogChangeDetailView>(sheet, u"log-change-detail"_s);
    QVERIFY(view);
    // A scroll range above zero proves that the content exceeds the space for the body. It is
    // waited for because the range is only known once the layout has run.
    QVERIFY(waitUntil([&] { return view->body()->verticalScrollBar()->maximum() > 0; }));
    // The header stays in place while the body scrolls.
    QVERIFY(findWidget(sheet, u"log-detail-close"_s)->isVisible());

    QVERIFY(clickNamed(sheet, u"log-detail-show-in-plan"_s));
    // The callback runs some time after the click, so the test has to wait for it before stillOpen
    // says anything.
    QVERIFY(waitUntil([&] { return opened; }));
    QVERIFY(!stillOpen);
}

// In a wide window the same call gives a dialog, limited to 520 by 760 pixels. The twenty entries
// push against the height limit.
void LogDetailStationTest::wideDialogIsCapped()
{
    QWidget window;
    window.resize(1280, 1000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PlanChange change = changeOf("c2", QDate(2025, 3, 5), 4, "Anna Huber", PlanChangeKind::Changed);
    for (int i = 0; i < 20; ++i)
        change.history << entryOf(nullptr, PlanChangeKind::Changed, 6 + i % 12);
    // Stays true unless the callback for showing the plan runs, so the last check proves that
    // closing alone does not open the plan.
    bool closedWithoutPlan = true;
    ModalOverlay *dialog = showLogChangeDetail(&window, change, [&] { closedWithoutPlan = false; }, 4, false);
    QVERIFY(dialog);
    QCOMPARE(dialog->form(), ModalOverlay::Form::Dialog);
    QVERIFY(waitUntil([&] { return dialog->panel()->isVisible(); }));
    QVERIFY(dialog->panel()->width() <= 520);
    QVERIFY(dialog->panel()->height() <= 760);
    // The overlay may be deleted once it is closed. The guarded pointer then turns null, so the
    // wait can accept either a deleted or a finished overlay without touching freed memory.
    QPointer<ModalOverlay> guard(dialog);
    QVERIFY(clickNamed(dialog, u"log-detail-close"_s));
    QVERIFY(waitUntil([&] { return !guard || guard->isFinished(); }));
    QVERIFY(closedWithoutPlan);
}

// Each row gives the month and a filter, then the chips with their counts, the text on the person
// button, its highlight and the entries of the menu.
void LogDetailStationTest::filters_data()
{
    QTest::addColumn<QList<PlanChange>>("changes");
    QTest::addColumn<LogStationFilter>("filter");
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<QStringList>("menu");

    const QList<PlanChange> month = stationMonth();
    const QStringList fullMenu{u"Alle (3)"_s, u"Anna Berger (2)"_s, u"Ben Czerny (1)"_s};
    // Chips with a count of 0 stay visible, except Geändert, which is missing as long as it is not
    // selected.
    QTest::newRow("no filter: no Geändert chip")
        << month << LogStationFilter{}
        << QStringList{u"Alle 3"_s, u"Eingetragen 1"_s, u"Verlängert 0"_s, u"Verkürzt 1"_s, u"Gelöscht 0"_s,
                       u"Getauscht 1"_s, u"NG / Urlaub / Krank 0"_s}
        << u"Mitarbeiter: Alle (3)"_s << false << fullMenu;
    // A selected Geändert must be shown even at 0, or the active filter would have no chip. The
    // kind filter does not lower the counts, so Alle still reads 3.
    QTest::newRow("Geändert selected reads 0")
        << month << LogStationFilter{std::nullopt, LogKindFilter::Changed, false}
        << QStringList{u"Alle 3"_s, u"Eingetragen 1"_s, u"Verlängert 0"_s, u"Verkürzt 1"_s, u"Gelöscht 0"_s,
                       u"Geändert 0"_s, u"Getauscht 1"_s, u"NG / Urlaub / Krank 0"_s}
        << u"Mitarbeiter: Alle (3)"_s << false << fullMenu;
    QTest::newRow("a person counts only their changes; the menu keeps everyone")
        << month << LogStationFilter{2, std::nullopt, false}
        << QStringList{u"Alle 1"_s, u"Eingetragen 0"_s, u"Verlängert 0"_s, u"Verkürzt 0"_s, u"Gelöscht 0"_s,
                       u"Getauscht 1"_s, u"NG / Urlaub / Krank 0"_s}
        << u"Mitarbeiter: Ben Czerny"_s << true << fullMenu;
    // Only a2 was made after the release, so the chips count 1. The person button and its menu
    // keep counting the whole month.
    QTest::newRow("after release only")
        << month << LogStationFilter{std::nullopt, std::nullopt, true}
        << QStringList{u"Alle 1"_s, u"Eingetragen 0"_s, u"Verlängert 0"_s, u"Verkürzt 1"_s, u"Gelöscht 0"_s,
                       u"Getauscht 0"_s, u"NG / Urlaub / Krank 0"_s}
        << u"Mitarbeiter: Alle (3)"_s << false << fullMenu;
    // The selection stays active although nobody in the month has this id: all counts are 0 and
    // the button remains highlighted, but with no name to show its text falls back to Alle.
    QTest::newRow("a person no longer in the month")
        << month << LogStationFilter{77, std::nullopt, false}
        << QStringList{u"Alle 0"_s, u"Eingetragen 0"_s, u"Verlängert 0"_s, u"Verkürzt 0"_s, u"Gelöscht 0"_s,
                       u"Getauscht 0"_s, u"NG / Urlaub / Krank 0"_s}
        << u"Mitarbeiter: Alle (3)"_s << true << fullMenu;
}

void LogDetailStationTest::filters()
{
    QFETCH(QList<PlanChange>, changes);
    QFETCH(LogStationFilter, filter);
    QFETCH(QStringList, chips);
    QFETCH(QString, face);
    QFETCH(bool, highlighted);
    QFETCH(QStringList, menu);
    LogStationFilters filters({});
    filters.setState(changes, filter);
    QStringList shown;
    // The empty kind stands for the Alle chip and comes first. The others follow in the order of
    // the enum, so the expected texts are in that order and say nothing about positions on screen.
    QList<std::optional<LogKindFilter>> kinds{std::nullopt};
    for (const LogKindFilter kind : LogKindFilter::values())
        kinds << kind;
    for (const auto &kind : kinds) {
        // A kind without a chip gives null and is skipped, which is how the missing Geändert shows
        // up as a shorter list. Comparing against the filter for every chip found also proves that
        // no second one is checked.
        if (ChoiceChip *chip = filters.chip(kind)) {
            shown << chip->text();
            QCOMPARE(chip->isChecked(), kind == filter.kind);
        }
    }
    QCOMPARE(shown, chips);
    // The full text is read because the label may cut what it displays when space is short.
    QCOMPARE(dynamic_cast<ElidedTextLabel *>(findWidget(&filters, u"log-person-menu-text"_s))->fullText(), face);
    QCOMPARE(filters.personHighlighted(), highlighted);
    // The menu is built without a parent, so the unique pointer is its sole owner and deletes it
    // at the end of the test.
    std::unique_ptr<QMenu> list(filters.buildPersonMenu(nullptr));
    QStringList entries;
    QList<qint64> checked;
    for (QAction *action : list->actions()) {
        entries << action->text();
        if (action->isChecked())
            checked << action->data().toLongLong();
    }
    QCOMPARE(entries, menu);
    // The selection is marked, "Alle" without one; a person gone from the month marks nothing.
    const bool gone = filter.personId && *filter.personId != 1 && *filter.personId != 2;
    // The Alle entry carries -1 as its id, which is what the fallback stands for. With person 77
    // neither Alle nor any name is checked.
    QCOMPARE(checked, gone ? QList<qint64>() : QList<qint64>{filter.personId.value_or(-1)});
}

void LogDetailStationTest::chipKeepsItsSelection()
{
    QList<std::optional<LogKindFilter>> calls;
    // Starts with an id that is not in the month, so the empty value passed by Alle can be told
    // apart from a callback that did not run.
    std::optional<qint64> person = qint64(5);
    LogStationFilters filters({.setPerson = [&](std::optional<qint64> id) { person = id; },
                               .setKind = [&](std::optional<LogKindFilter> kind) { calls << kind; },
                               .setAfterReleaseOnly = {}});
    filters.setState(stationMonth(), LogStationFilter{std::nullopt, LogKindFilter::Shortened, false});
    filters.show();
    ChoiceChip *shortened = filters.chip(LogKindFilter::Shortened);
    // A click on the chip already selected reports the same kind again and leaves it checked,
    // instead of switching the filter off. Only Alle passes the empty kind.
    QVERIFY(click(shortened));
    QVERIFY(shortened->isChecked());
    QVERIFY(click(filters.chip(std::nullopt)));
    QCOMPARE(calls, (QList<std::optional<LogKindFilter>>{LogKindFilter::Shortened, std::nullopt}));
    // "Alle" in the person menu passes none.
    std::unique_ptr<QMenu> list(filters.buildPersonMenu(nullptr));
    list->actions().first()->trigger();
    QCOMPARE(person, std::optional<qint64>());
    // The last entry is Ben, so his id 2 arrives. It shows that each entry passes on its own
    // person and not its position in the menu.
    list->actions().last()->trigger();
    QCOMPARE(person, std::optional<qint64>(2));
}

void LogDetailStationTest::afterReleaseBox()
{
    QList<bool> calls;
    LogStationFilters filters({.setPerson = {}, .setKind = {}, .setAfterReleaseOnly = [&](bool on) { calls << on; }});
    filters.setState(stationMonth(), LogStationFilter{});
    filters.show();
    // The box needs its real size before the click, because the position is worked out from its
    // width and height.
    QVERIFY(QTest::qWaitForWindowExposed(&filters));
    QCheckBox *box = filters.afterReleaseBox();
    // A click on the text toggles it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 8, box->height() / 2));
    QCOMPARE(calls, QList<bool>{true});
    // Only a fully checked box counts as on. Going from checked to partly checked therefore
    // reports false, which gives the second call.
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
    QCOMPARE(calls, (QList<bool>{true, false}));
    // Showing a filter calls nothing.
    filters.setState(stationMonth(), LogStationFilter{std::nullopt, std::nullopt, true});
    // Still two calls: the state was set from outside and must not be reported back, or showing a
    // filter would look like a choice by the user.
    QCOMPARE(calls.size(), 2);
}

// The fourth figure is the change in minutes, and its sign picks the text and the colour: 0 gives
// "±0 h" in the normal colour, 90 gives "+1:30 h" in green, -45 gives "−0:45 h" in red.
void LogDetailStationTest::figureColours_data()
{
    QTest::addColumn<PlanChangeStats>("stats");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QColor>("afterColour");
    QTest::addColumn<QColor>("hoursColour");
    const LogViewColors &c = logViewColors();
    QTest::newRow("net zero is dark") << PlanChangeStats{4, 2, 0, 0} << u"±0 h"_s << c.figureText << c.figureText;
    // The third figure is 1 only here, and it alone turns the value for after release amber. At 0
    // that value keeps the normal colour.
    QTest::newRow("more hours green, after release amber")
        << PlanChangeStats{4, 2, 1, 90} << u"+1:30 h"_s << c.figureAmber << c.figureGreen;
    // The expected text uses the typographic minus sign, not the hyphen of the keyboard.
    QTest::newRow("fewer hours red") << PlanChangeStats{4, 2, 0, -45} << u"−0:45 h"_s << c.figureText << c.figureRed;
}

void LogDetailStationTest::figureColours()
{
    QFETCH(PlanChangeStats, stats);
    QFETCH(QString, hours);
    QFETCH(QColor, afterColour);
    QFETCH(QColor, hoursColour);
    LogKpis kpis(stats);
    auto *value = findWidget<QLabel>(&kpis, u"log-kpi-hours-value"_s);
    QCOMPARE(value->text(), hours);
    // The colour is read from the palette, so the label has to be coloured through it. A colour
    // set in another way would not be seen by this check.
    QCOMPARE(value->palette().color(QPalette::WindowText), hoursColour);
    QCOMPARE(findWidget<QLabel>(&kpis, u"log-kpi-after-release-value"_s)->palette().color(QPalette::WindowText),
             afterColour);
    QCOMPARE(findWidget<QLabel>(&kpis, u"log-kpi-changes-value"_s)->text(), QString::number(stats.changes));
}

// The model is a flat list in which each day adds a heading in front of its changes. Three changes
// on two days thus make five rows, and the tests below rely on these positions.
void LogDetailStationTest::tableGroupsByDay()
{
    LogStationTableModel model;
    model.setChanges(stationMonth());
    QStringList rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const LogStationTableModel::Row &row = model.row(i);
        if (row.kind == LogStationTableModel::RowKind::Day)
            rows << model.data(model.index(i), Qt::DisplayRole).toString();
        else
            rows << (row.firstOfDay ? u"change"_s : u"divider+change"_s);
    }
    QCOMPARE(rows, (QStringList{u"MI 05.03."_s, u"change"_s, u"divider+change"_s, u"DO 06.03."_s, u"change"_s}));
    // Setting an empty list must clear the headings too, not just the changes.
    model.setChanges({});
    QCOMPARE(model.rowCount(), 0);
}

void LogDetailStationTest::tableScrollsSideways()
{
    QList<QString> tapped;
    LogStationTable table([&](const PlanChange &change) { tapped << change.id; });
    table.setChanges(stationMonth());
    table.resize(700, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // The sheet does not shrink below 900 pixels. In a table 700 wide it therefore sticks out and
    // has to be scrolled sideways.
    QVERIFY(waitUntil([&] { return table.sheet()->width() >= 900; }));
    QVERIFY(table.sideways()->horizontalScrollBar()->maximum() > 0);
    table.resize(1200, 400);
    // Above that minimum the sheet grows with the table, so at 1200 there is nothing left to
    // scroll.
    QVERIFY(waitUntil([&] { return table.sheet()->width() > 1100; }));
    QCOMPARE(table.sideways()->horizontalScrollBar()->maximum(), 0);
    // A tap on a row opens its change; a day heading opens nothing.
    QListView *view = table.view();
    // Row 0 is the first heading and row 2 the second change of that day. Clicks go to the
    // viewport because visualRect() gives positions in its coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(table.model()->index(0)).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(table.model()->index(2)).center());
    QCOMPARE(tapped, QList<QString>{u"a2"_s});
}

void LogDetailStationTest::tableNamesActorsPlainly()
{
    PlanChange own = changeOf("o1", QDate(2025, 3, 5), 4, "Anna Huber", PlanChangeKind::Entered);
    // Person and actor are the same here, the case in which another wording, such as "du" or the
    // role, might be used instead of the name.
    own.actor = ActivityActor{4, u"Anna Huber"_s, ActivityActorRole::Employee};
    LogStationTableModel model;
    model.setChanges({own});
    // Row 0 is the day heading, so the only change is in row 1.
    const QString text = model.data(model.index(1), Qt::DisplayRole).toString();
    QVERIFY(text.contains(u"Anna Huber, 04.03."_s));
    // This looks for the two letters anywhere in the row's text, so a name or title containing a
    // lower-case "du" would make the test fail.
    QVERIFY(!text.contains(u"du"_s));
    QVERIFY(!text.contains(u"Mitarbeiter"_s));
}

// Written for a bug: the rows were Qt's selectable cells with a toggle that
// ticked nothing; a row opens its change, a day heading is read, not acted on.
void LogDetailStationTest::tableRowsToAssistiveTechnology()
{
    QList<QString> tapped;
    LogStationTable table([&](const PlanChange &change) { tapped << change.id; });
    table.setChanges(stationMonth());
    table.resize(1200, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(table.view());
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), u"Änderungen der Station"_s);
    // Two headings and three changes, in the same order as the rows of the model, so positions can
    // be used for both.
    QCOMPARE(list->childCount(), 5);
    QAccessibleInterface *day = list->child(3);
    QCOMPARE(day->role(), QAccessible::Heading);
    QCOMPARE(day->text(QAccessible::Name), u"DO 06.03."_s);
    // A heading still offers an action interface, but an empty one. The interface itself can
    // therefore be used without a check for null here.
    QVERIFY(day->actionInterface()->actionNames().isEmpty());
    QAccessibleInterface *row = list->child(4);
    QCOMPARE(row->role(), QAccessible::ListItem);
    QVERIFY(row->text(QAccessible::Name).startsWith(u"Ben Czerny, "_s));
    // Press is the only action, so no toggle or selection is announced. Carrying it out reaches
    // the same callback as a tap and passes on Ben's change b1.
    QCOMPARE(row->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(tapped, QList<QString>{u"b1"_s});
    // Its place is the painted row's, cut to what the card shows.
    const QRect painted = table.view()->visualRect(table.model()->index(4));
    // Assistive technology works in screen coordinates, while the view gives the row's place
    // within its viewport, so the corner is converted before comparing.
    QCOMPARE(row->rect().topLeft(), table.view()->viewport()->mapToGlobal(painted.topLeft()));
    QCOMPARE(row->rect().height(), painted.height());
    table.resize(700, 400);
    // The painted rectangle was taken at a width of 1200 and is not updated, while the row is
    // asked again on each try. Once the narrower layout has run, the row must be cut to the
    // visible part and end within the scroll area.
    QVERIFY(waitUntil([&] { return row->rect().width() < painted.width(); }));
    QVERIFY(row->rect().right() <= table.sideways()->viewport()->mapToGlobal(QPoint(table.sideways()->viewport()->width(), 0)).x());
}

VELMORANTHIX_TEST_MAIN(LogDetailStationTest)

} // namespace log_detail_station_test
#include "log_detail_station_test.moc"
