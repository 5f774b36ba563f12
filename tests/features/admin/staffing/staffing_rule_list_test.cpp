// The staffing rule list: groups, rows, duplicates and counted-also texts
// as tables, then the pane headless: header, notices, the general group,
// the outlines and dimming of rows, and rows kept across updates.

#include "features/admin/staffing/staffing_rule_list.h"

#include "features/admin/staffing/staffing_list_colors.h"

#include "core/models/json_utils.h"
#include "core/widgets/pill.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/toggle_switch.h"

#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace staffing_rule_list_test {

using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// Code and name are the same string, so the texts expected below hold whichever of the two a row
// prints.
ShiftTypeDto shiftType(qint64 id, const QString &code, ShiftCategory category)
{
    ShiftTypeDto type;
    type.id = id;
    type.code = code;
    type.name = code;
    type.category = category;
    type.color = u"#1E7FE6"_s;
    return type;
}

// FD day, ND and N night.
QList<ShiftTypeDto> station()
{
    // The ids do not follow the list order, so a lookup by position instead of id would pick the
    // wrong type. Id 99 must stay unused here, because the "missing type" case relies on it.
    return {shiftType(5, u"FD"_s, ShiftCategory::Day), shiftType(4, u"ND"_s, ShiftCategory::Night),
            shiftType(6, u"N"_s, ShiftCategory::Night)};
}

// Goes through the DTO's JSON parser and then fromDto, so a field left out of the literal takes
// whatever those two set for it. The literals below name only the fields that matter to their
// case.
StaffingRuleDraftPtr draft(qint64 key, const char *json)
{
    return StaffingRuleDraft::fromDto(key, StaffingRequirementDto::fromJson(Json::parse(json)));
}

// Drafts keyed 0, 1, 2 … in list order.
QList<StaffingRuleDraftPtr> drafts(const QStringList &jsons)
{
    QList<StaffingRuleDraftPtr> out;
    // The key is the size before the append, so the first draft gets 0 and the next 1. The UTF-8
    // temporary lives until the end of the whole statement, which keeps the raw pointer valid
    // while draft() parses it.
    for (const QString &json : jsons)
        out.append(draft(out.size(), json.toUtf8().constData()));
    return out;
}

// "day:1 dependency:0,2": each row's group and the keys of its drafts.
QString layoutOf(const QList<StaffingRuleList::Row> &rows)
{
    QStringList parts;
    for (const auto &row : rows) {
        QStringList keys;
        for (const auto &d : row.drafts)
            keys << QString::number(d->key);
        parts << row.group.memberName() + u':' + keys.join(u',');
    }
    return parts.join(u' ');
}

// Turns a chip into one comparable string, looking at the shift type first, then the icon, then
// the text. An icon is reported only as present, not which one. A chip with none of the three
// gives an empty string, which matches no expected value in the table.
QString chipOf(const StaffingRowChipData &chip)
{
    if (chip.shiftType)
        return u"type "_s + chip.shiftType->code;
    if (chip.icon)
        return u"icon"_s;
    return chip.text.value_or(QString());
}

// Names no days, which the subtitles below show as "jeden Tag". Used twice in one list, it is also
// the standard pair of duplicates.
const char *const kNightAtLeastTwo = R"({"countCategory":"NIGHT","minCount":2})";
const char *const kFdAtLeastOne = R"({"shiftTypeId":5,"minCount":1})";

// The ids end up in object names: "min-duty" is found as "staffing-row-min-duty". Changing an id
// here breaks those lookups.
StaffingSettingsRows settingsRows()
{
    StaffingRuleRowInput minDuty{.id = u"min-duty"_s, .chip = {.icon = Icon::Timer}, .title = u"Mindestdauer je Dienst"_s,
                                 .switchKey = u"staffing-min-duty-active"_s};
    StaffingRuleRowInput wishFree{.id = u"wish-free"_s, .chip = {.icon = Icon::Event},
                                  .title = u"Wunschfrei unbegrenzt"_s, .switchKey = u"staffing-wish-free-active"_s};
    return {.rows = {minDuty, wishFree}};
}

} // namespace

// Q_OBJECT in a .cpp file needs the .moc include at the end of the file; without it the
// meta-object code is missing and the test does not link.
class StaffingRuleListTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row, not once per function, so every row of
    // a table starts with a new, empty window.
    void init();
    void cleanup();

    // Qt Test finds a table by the slot's name plus "_data". Renaming one without the other leaves
    // QFETCH without its columns.
    void groupAndChip_data();
    void groupAndChip();
    void rows_data();
    void rows();
    void duplicates_data();
    void duplicates();
    void subtitles_data();
    void subtitles();
    void outlinePrecedence_data();
    void outlinePrecedence();

    void aStationWithoutRequirements();
    void suggestionNotice_data();
    void suggestionNotice();
    void calculatorOnlyWithTheRight_data();
    void calculatorOnlyWithTheRight();
    void savingDisablesAddAndSwitches_data();
    void savingDisablesAddAndSwitches();
    void switchingOneDuplicateOffClearsBothMarks();
    void anInactiveRowIsDimmed();
    void rowsAreKeptAndFocusStays();
    void tapsAndKeys();
    void settingsFailureLine();

private:
    // The returned list belongs to m_window, so the pointer is good until cleanup and must not be
    // deleted by a test.
    StaffingRuleList *show(StaffingRuleListInput input, int width = 760);

    std::unique_ptr<QWidget> m_window;
};

void StaffingRuleListTest::init()
{
    m_window = std::make_unique<QWidget>();
}

void StaffingRuleListTest::cleanup()
{
    // Deletes the list, its layout and anything else a test has parented to the window.
    m_window.reset();
}

StaffingRuleList *StaffingRuleListTest::show(StaffingRuleListInput input, int width)
{
    // Constructing the layout with the window as parent installs it there. A window takes only one
    // layout, so show() is meant to be called once per test; later changes go through setInput on
    // the returned list.
    auto *layout = new QVBoxLayout(m_window.get());
    auto *list = new StaffingRuleList(m_window.get());
    layout->addWidget(list);
    // The usual settings rows are filled in only when the test gave neither rows nor a failure
    // text. With a failure text the rows stay empty, which settingsFailureLine depends on. Direct
    // calls to setInput bypass this, so they pass settingsRows() themselves.
    if (input.settings.rows.isEmpty() && input.settings.failureText.isEmpty())
        input.settings = settingsRows();
    list->setInput(std::move(input));
    // Only the size of the window is set here. Tests of the compact form pass a smaller width
    // together with wide = false in the input, so that both agree.
    m_window->resize(width, 900);
    // isVisible() is true only when all parents are shown too, so without this every check for a
    // visible widget would fail.
    m_window->show();
    return list;
}

void StaffingRuleListTest::groupAndChip_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("chip");
    // The counted type 5 is a day type, yet the group is "dependency": a condition outweighs the
    // category of the type.
    QTest::newRow("condition") << uR"({"shiftTypeId":5,"minCount":1,"whenShiftTypeId":4,"whenCount":1})"_s
                               << u"dependency"_s << u"⇄"_s;
    // A time window in turn outweighs a condition, so this rule lands in "window" although it has
    // both.
    QTest::newRow("window, also with a condition")
        << uR"({"windowStart":"07:00","windowEnd":"19:30","minCount":3,"whenShiftTypeId":4,"whenCount":1})"_s
        << u"window"_s << u"icon"_s;
    QTest::newRow("night category") << uR"({"countCategory":"NIGHT","minCount":1})"_s << u"night"_s << u"Nacht"_s;
    QTest::newRow("day category") << uR"({"countCategory":"DAY","minCount":1})"_s << u"day"_s << u"Tag"_s;
    // There is no group for on-call duties; they are listed with the day rules and share the "Tag"
    // chip.
    QTest::newRow("on-call category") << uR"({"countCategory":"ON_CALL","minCount":1})"_s << u"day"_s << u"Tag"_s;
    QTest::newRow("night type") << uR"({"shiftTypeId":4,"minCount":1})"_s << u"night"_s << u"type ND"_s;
    QTest::newRow("day type") << uR"({"shiftTypeId":5,"minCount":1})"_s << u"day"_s << u"type FD"_s;
    // An id that the station does not have must still give a row. It falls into the day group with
    // "?" as chip, so the rule stays reachable.
    QTest::newRow("missing type") << uR"({"shiftTypeId":99,"minCount":1})"_s << u"day"_s << u"?"_s;
}

void StaffingRuleListTest::groupAndChip()
{
    QFETCH(QString, json);
    QFETCH(QString, group);
    QFETCH(QString, chip);
    const StaffingRuleListInput input{.drafts = drafts({json}), .shiftTypes = station()};
    // The group is asked for directly here, apart from the row building below, so a failure shows
    // which of the two went wrong.
    QCOMPARE(StaffingRuleGroup::of(*input.drafts.front(), input.shiftTypes).memberName(), group);
    const auto rows = StaffingRuleList::rows(input.drafts, input.shiftTypes);
    // QCOMPARE leaves the function on failure, so front() below is never called on an empty list.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(chipOf(StaffingRuleList::rowInput(rows.front(), input, {}).chip), chip);
}

void StaffingRuleListTest::rows_data()
{
    QTest::addColumn<QStringList>("jsons");
    QTest::addColumn<QString>("layout");
    // Both night rules depend on FD but differ in counts, and the second also in its day type. The
    // third turns the pair around, with FD depending on ND.
    const QString nightByFd = uR"({"shiftTypeId":4,"minCount":1,"whenShiftTypeId":5,"whenCount":1})"_s;
    const QString nightByFdTwo = uR"({"shiftTypeId":4,"minCount":2,"whenShiftTypeId":5,"whenCount":2,"dayType":"WEEKDAY"})"_s;
    const QString fdByNd = uR"({"shiftTypeId":5,"minCount":1,"whenShiftTypeId":4,"whenCount":1})"_s;
    // Drafts 0 and 2 share counted type 4 and condition type 5, so they form one row at the place
    // of draft 0. Draft 3 has 5 and 4 the other way round and keeps its own row: the direction is
    // part of the key. Draft 1 comes first because the day group precedes dependencies.
    QTest::newRow("one dependency key, one row at the first's place")
        << QStringList{nightByFd, QString::fromUtf8(kFdAtLeastOne), nightByFdTwo, fdByNd}
        << u"day:1 dependency:0,2 dependency:3"_s;
    // The groups come as day, night, window, dependency, whatever the list order: the window rule
    // is draft 0 but follows all day and night rows. Within a group the list order holds, hence
    // day 2 before 5 and night 1 before 3.
    QTest::newRow("ordered by group, list order kept")
        << QStringList{uR"({"windowStart":"07:00","windowEnd":"19:30","minCount":3})"_s,
                       uR"({"shiftTypeId":4,"minCount":1})"_s, uR"({"countCategory":"DAY","minCount":4})"_s,
                       QString::fromUtf8(kNightAtLeastTwo), fdByNd, QString::fromUtf8(kFdAtLeastOne)}
        << u"day:2 day:5 night:1 night:3 window:0 dependency:4"_s;
    QTest::newRow("none") << QStringList{} << QString();
}

void StaffingRuleListTest::rows()
{
    QFETCH(QStringList, jsons);
    QFETCH(QString, layout);
    const auto list = drafts(jsons);
    const auto rows = StaffingRuleList::rows(list, station());
    QCOMPARE(layoutOf(rows), layout);
    // Keys run from 0 upwards in these short lists, so 1000 belongs to no draft and must not be
    // found in any row.
    for (const auto &row : rows) {
        QVERIFY(row.contains(row.first()->key));
        QVERIFY(!row.contains(1000));
    }
}

void StaffingRuleListTest::duplicates_data()
{
    QTest::addColumn<QStringList>("jsons");
    QTest::addColumn<QList<bool>>("active");
    QTest::addColumn<QList<qint64>>("keys");
    const QString same = QString::fromUtf8(kNightAtLeastTwo);
    QTest::newRow("two alike") << QStringList{same, same} << QList<bool>{true, true} << QList<qint64>{0, 1};
    // An inactive rule repeats nothing. With one of the two off, the other is no duplicate either,
    // so the expected set is empty rather than {0}.
    QTest::newRow("one of two off") << QStringList{same, same} << QList<bool>{true, false} << QList<qint64>{};
    QTest::newRow("three alike") << QStringList{same, same, same} << QList<bool>{true, true, true}
                                 << QList<qint64>{0, 1, 2};
    // Alike rules need not be neighbours: 0 and 2 are marked, the different rule 1 between them is
    // not.
    QTest::newRow("an other between") << QStringList{same, QString::fromUtf8(kFdAtLeastOne), same}
                                      << QList<bool>{true, true, true} << QList<qint64>{0, 2};
    // The days are part of the identity, so the same minimum for every day and for weekdays only
    // are two distinct rules.
    QTest::newRow("other days") << QStringList{same, uR"({"countCategory":"NIGHT","minCount":2,"dayType":"WEEKDAY"})"_s}
                                << QList<bool>{true, true} << QList<qint64>{};
    // The count is no part of the identity: two minimums of one thing repeat each other.
    QTest::newRow("other count") << QStringList{same, uR"({"countCategory":"NIGHT","minCount":3})"_s}
                                 << QList<bool>{true, true} << QList<qint64>{0, 1};
}

void StaffingRuleListTest::duplicates()
{
    QFETCH(QStringList, jsons);
    QFETCH(QList<bool>, active);
    QFETCH(QList<qint64>, keys);
    auto list = drafts(jsons);
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i]->active = active[i];
    // Compared as a set, since the order in which the keys are found does not matter.
    const QSet<qint64> expected(keys.begin(), keys.end());
    QCOMPARE(StaffingRuleList::duplicateKeys(list), expected);

    auto *pane = show({.drafts = list, .shiftTypes = station()});
    const auto notices = pane->findChildren<NoticeBox *>(u"staffing-duplicates"_s);
    // The notice is looked for once and must exist even without duplicates; only its visibility
    // changes.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.front()->isVisible(), !expected.isEmpty());
    for (const auto &d : list) {
        // Rows are looked up by the key as text. None of these rules has a condition, so no two
        // share a row and each draft must have its own.
        auto *row = pane->row(QString::number(d->key));
        QVERIFY(row);
        // Compares two booleans, so it also fails when a row is marked that should not be.
        QCOMPARE(row->outline() == StaffingRuleRow::Outline::Duplicate, expected.contains(d->key));
    }
}

void StaffingRuleListTest::subtitles_data()
{
    QTest::addColumn<QStringList>("jsons");
    QTest::addColumn<QList<bool>>("active");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("subtitle");
    const QString byFdOne = uR"({"shiftTypeId":4,"minCount":1,"whenShiftTypeId":5,"whenCount":1})"_s;
    const QString byFdTwoWeekdays =
        uR"({"shiftTypeId":4,"minCount":2,"whenShiftTypeId":5,"whenCount":2,"weekdays":["MON","TUE","WED","THU","FRI"]})"_s;
    const QString byFdTwo = uR"({"shiftTypeId":4,"minCount":2,"whenShiftTypeId":5,"whenCount":2})"_s;
    const QString night = QString::fromUtf8(kNightAtLeastTwo);
    const QString nType = uR"({"shiftTypeId":6,"minCount":1})"_s;
    // One rule applies every day and the other Monday to Friday, so no single day text fits the
    // row and the closing words say that the days differ.
    QTest::newRow("dependency, days differ") << QStringList{byFdOne, byFdTwoWeekdays} << QList<bool>{true, true} << true
                                             << u"1 FD → mind. 1 ND · 2 FD → mind. 2 ND · unterschiedliche Tage"_s;
    // When all drafts of a row apply every day, the days are left out entirely, unlike in a row
    // with a single category rule, which says "jeden Tag".
    QTest::newRow("dependency, every day alike") << QStringList{byFdOne, byFdTwo} << QList<bool>{true, true} << true
                                                 << u"1 FD → mind. 1 ND · 2 FD → mind. 2 ND"_s;
    // Days that are restricted but the same in both drafts are named once, at the end.
    QTest::newRow("dependency, Mo–Fr alike")
        << QStringList{uR"({"shiftTypeId":4,"minCount":1,"whenShiftTypeId":5,"whenCount":1,"weekdays":["MON","TUE","WED","THU","FRI"]})"_s,
                       byFdTwoWeekdays}
        << QList<bool>{true, true} << true << u"1 FD → mind. 1 ND · 2 FD → mind. 2 ND · Mo–Fr"_s;
    // The category minimum counts every night duty, so N, which has a rule of its own and is a
    // night type, is named as counted too.
    QTest::newRow("counted also") << QStringList{night, nType} << QList<bool>{true, true} << true
                                  << u"jeden Tag · N mitgezählt"_s;
    // Switching the rule for N off does not take N out of the text; the category still covers that
    // type.
    QTest::newRow("counted also beside an inactive type") << QStringList{night, nType} << QList<bool>{true, false}
                                                          << true << u"jeden Tag · N mitgezählt"_s;
    // ND has rules at keys 1 and 3 but appears once, ahead of N from key 2.
    QTest::newRow("codes once, in list order")
        << QStringList{night, uR"({"shiftTypeId":4,"minCount":1})"_s, nType, uR"({"shiftTypeId":4,"minCount":3,"dayType":"WEEKEND_HOLIDAY"})"_s}
        << QList<bool>{true, true, true, true} << true << u"jeden Tag · ND, N mitgezählt"_s;
    // N is a night type, so a day category does not mention it.
    QTest::newRow("other category counts nothing") << QStringList{uR"({"countCategory":"DAY","minCount":2})"_s, nType}
                                                   << QList<bool>{true, true} << true << u"jeden Tag"_s;
    // In the compact form the effect is appended to the days. A maximum with the blocking flag
    // reads "sperrt".
    QTest::newRow("compact, blocking")
        << QStringList{uR"({"countCategory":"NIGHT","maxCount":3,"blocking":true})"_s} << QList<bool>{true} << false
        << u"jeden Tag · sperrt"_s;
    // The flag is set here as well, but the rule has only a minimum, so the text stays "warnt".
    QTest::newRow("compact, a minimum never blocks")
        << QStringList{uR"({"countCategory":"NIGHT","minCount":2,"blocking":true})"_s} << QList<bool>{true} << false
        << u"jeden Tag · warnt"_s;
    QTest::newRow("compact, warning") << QStringList{night} << QList<bool>{true} << false << u"jeden Tag · warnt"_s;
}

void StaffingRuleListTest::subtitles()
{
    QFETCH(QStringList, jsons);
    QFETCH(QList<bool>, active);
    QFETCH(bool, wide);
    QFETCH(QString, subtitle);
    auto list = drafts(jsons);
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i]->active = active[i];
    auto *pane = show({.drafts = list, .shiftTypes = station(), .wide = wide}, wide ? 760 : 400);
    // Row "0" is the row of the first draft. In the dependency cases it stands for draft 1 as
    // well, which is why one subtitle holds both conditions.
    auto *row = pane->row(u"0"_s);
    QVERIFY(row);
    QCOMPARE(row->subtitleLabel()->text(), subtitle);
    QCOMPARE(findWidget<QLabel>(pane, u"staffing-row-0-days"_s), row->subtitleLabel());
    // A compact row says its effect in the subtitle and shows no pill.
    QCOMPARE(row->effectPill()->isVisible(), wide);
}

void StaffingRuleListTest::outlinePrecedence_data()
{
    QTest::addColumn<bool>("serverError");
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<bool>("validationShown");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("outline");
    using O = StaffingRuleRow::Outline;
    // The expected order is error, then selected, then duplicate. Every case starts from two alike
    // rules, so a duplicate mark is always waiting underneath.
    QTest::newRow("server error over selected and duplicate") << true << false << false << true << int(O::Error);
    QTest::newRow("local error while shown") << false << true << true << true << int(O::Error);
    // The same invalid count as in the case above, but with validationShown off: the error stays
    // hidden and the duplicate mark shows through.
    QTest::newRow("local error not yet shown") << false << true << false << false << int(O::Duplicate);
    QTest::newRow("selected over duplicate") << false << false << false << true << int(O::Selected);
    QTest::newRow("duplicate") << false << false << false << false << int(O::Duplicate);
}

void StaffingRuleListTest::outlinePrecedence()
{
    QFETCH(bool, serverError);
    QFETCH(bool, invalid);
    QFETCH(bool, validationShown);
    QFETCH(bool, selected);
    QFETCH(int, outline);
    auto list = drafts({QString::fromUtf8(kNightAtLeastTwo), QString::fromUtf8(kNightAtLeastTwo)});
    if (serverError)
        list[0]->serverErrors = {{u"minCount"_s, u"Zu viele."_s}};
    // Emptying the count makes the draft invalid locally. It does not undo the duplicate, because
    // the count is not part of the identity.
    if (invalid)
        list[0]->countInput = QString();
    // Key 0 is a real draft, so "nothing selected" has to be nullopt and not 0.
    auto *pane = show({.drafts = list, .shiftTypes = station(), .selectedKey = selected ? std::optional<qint64>(0) : std::nullopt,
                       .validationShown = validationShown});
    QCOMPARE(int(pane->row(u"0"_s)->outline()), outline);
    // The second draft never gets an error or the selection, so it keeps its duplicate mark in
    // every case. Whatever is done to the first must not spill over.
    QCOMPARE(int(pane->row(u"1"_s)->outline()), int(StaffingRuleRow::Outline::Duplicate));
}

void StaffingRuleListTest::aStationWithoutRequirements()
{
    auto *pane = show({.shiftTypes = station(), .stationName = u"3 Nord"_s});
    QCOMPARE(findWidget<QLabel>(pane, u"staffing-summary"_s)->text(), u"0 aktiv · gilt nur für 3 Nord"_s);
    auto *empty = findWidget<QLabel>(pane, u"staffing-empty"_s);
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->text(), u"Noch keine Regeln – ohne Regeln prüft der Plan keine Besetzung."_s);
    auto *general = findWidget<QLabel>(pane, u"staffing-group-general"_s);
    QVERIFY(general->isVisible());
    QCOMPARE(general->text(), u"ALLGEMEIN"_s);
    // A heading of a group without rows may be absent or merely hidden; both pass.
    for (const QString &group : {u"day"_s, u"night"_s, u"window"_s, u"dependency"_s}) {
        auto *heading = findWidget<QLabel>(pane, u"staffing-group-"_s + group);
        QVERIFY2(!heading || !heading->isVisible(), qPrintable(group));
    }
    // The general rows do not depend on requirements and stay visible beside the empty text.
    QVERIFY(findWidget(pane, u"staffing-row-min-duty"_s)->isVisible());
    QVERIFY(findWidget(pane, u"staffing-row-wish-free"_s)->isVisible());
    QVERIFY(!findWidget(pane, u"staffing-duplicates"_s)->isVisible());
    QVERIFY(!findWidget(pane, u"staffing-suggestion"_s)->isVisible());

    // Requirements arrive: the empty text goes, their group heading comes; a summary counts only active ones.
    auto list = drafts({QString::fromUtf8(kNightAtLeastTwo), QString::fromUtf8(kFdAtLeastOne)});
    // Of two rules one is now off, so the summary must read 1. The inactive FD rule still has a
    // row, so its day heading is expected below.
    list[1]->active = false;
    // No station name is passed this time, and the part "gilt nur für" disappears from the
    // summary. The label held in empty is checked again afterwards, so it has to survive the
    // update.
    pane->setInput({.drafts = list, .shiftTypes = station(), .settings = settingsRows()});
    QCOMPARE(findWidget<QLabel>(pane, u"staffing-summary"_s)->text(), u"1 aktiv"_s);
    QVERIFY(!empty->isVisible());
    QVERIFY(findWidget(pane, u"staffing-group-night"_s)->isVisible());
    QCOMPARE(findWidget<QLabel>(pane, u"staffing-group-day"_s)->text(), u"TAGDIENSTE"_s);
}

void StaffingRuleListTest::suggestionNotice_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("start");
    QTest::newRow("one") << 1 << u"Neue Regel aus dem Rechner: "_s;
    QTest::newRow("two") << 2 << u"2 neue Regeln aus dem Rechner: "_s;
}

void StaffingRuleListTest::suggestionNotice()
{
    QFETCH(int, count);
    QFETCH(QString, start);
    const StaffingSuggestion suggestion{.stationId = 7, .persons = 5, .dgkpPersons = 2, .perDay8h = 4.2};
    // The draft list is empty on purpose: the notice follows appliedSuggestion and appliedCount,
    // not the rules in the list.
    auto *pane = show({.shiftTypes = station(), .appliedSuggestion = suggestion, .appliedCount = count});
    auto *notice = findWidget<NoticeBox>(pane, u"staffing-suggestion"_s);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->tone(), NoticeTone::Info);
    // The middle part comes from description() itself, so this pins the text around it but not the
    // wording of the suggestion.
    QCOMPARE(notice->message(), start + suggestion.description()
                                    + u". Grober Richtwert – bitte prüfen; gespeichert wird erst mit „Speichern“."_s);
}

void StaffingRuleListTest::calculatorOnlyWithTheRight_data()
{
    QTest::addColumn<bool>("canAdminister");
    QTest::newRow("may administer") << true;
    QTest::newRow("may not") << false;
}

void StaffingRuleListTest::calculatorOnlyWithTheRight()
{
    QFETCH(bool, canAdminister);
    auto *pane = show({.shiftTypes = station(), .canAdminister = canAdminister});
    QSignalSpy calculator(pane, &StaffingRuleList::calculatorRequested);
    auto *button = findWidget<QPushButton>(pane, u"open-staffing-calculator"_s);
    // The button exists in both cases and is only hidden without the right, so the tooltip can be
    // checked either way.
    QCOMPARE(button->isVisible(), canAdminister);
    QCOMPARE(button->toolTip(), u"Besetzungsvorgaben-Rechner"_s);
    if (canAdminister) {
        QVERIFY(click(button));
        QCOMPARE(calculator.size(), 1);
    }
}

void StaffingRuleListTest::savingDisablesAddAndSwitches_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("saving");
    QTest::newRow("wide") << true << false;
    QTest::newRow("wide, saving") << true << true;
    QTest::newRow("narrow") << false << false;
    QTest::newRow("narrow, saving") << false << true;
}

void StaffingRuleListTest::savingDisablesAddAndSwitches()
{
    QFETCH(bool, wide);
    QFETCH(bool, saving);
    auto *pane = show({.drafts = drafts({QString::fromUtf8(kNightAtLeastTwo)}), .shiftTypes = station(), .wide = wide,
                       .saving = saving},
                      wide ? 760 : 400);
    QSignalSpy added(pane, &StaffingRuleList::addRequested);
    QSignalSpy toggled(pane, &StaffingRuleList::activeToggled);
    // Fetched by the base class, as the test only needs what the labelled and the round button
    // have in common.
    auto *add = findWidget<QAbstractButton>(pane, u"staffing-new"_s);
    QVERIFY(add->isVisible());
    QCOMPARE(add->isEnabled(), !saving);
    QCOMPARE(add->text().isEmpty(), !wide);  // narrow: the round icon button
    if (!wide)
        QCOMPARE(add->size(), QSize(44, 44));
    // The name must be available in both forms. The narrow button has no text, so there it has to
    // come from the tooltip.
    QCOMPARE(add->toolTip().isEmpty() ? add->text() : add->toolTip(), u"Neue Regel"_s);
    auto *toggle = findWidget<ToggleSwitch>(pane, u"staffing-active-0"_s);
    QCOMPARE(toggle->isEnabled(), !saving);
    // The tooltip names what a click would do. The rule is active, so it offers switching off,
    // also while saving has the switch disabled.
    QCOMPARE(toggle->toolTip(), u"Ausschalten"_s);
    if (!saving) {
        QVERIFY(click(add));
        QCOMPARE(added.size(), 1);
        QVERIFY(click(toggle));
        QCOMPARE(toggled.size(), 1);
        // The signal carries the draft's key and the wanted new state, not the current one: an
        // active rule reports false.
        QCOMPARE(toggled.front(), (QVariantList{qint64(0), false}));
    }
}

void StaffingRuleListTest::switchingOneDuplicateOffClearsBothMarks()
{
    auto list = drafts({QString::fromUtf8(kNightAtLeastTwo), QString::fromUtf8(kNightAtLeastTwo)});
    // Two errors on one draft, so that the test can tell clearing the error of the switched field
    // from clearing all of them.
    list[1]->serverErrors = {{u"active"_s, u"Nicht erlaubt."_s}, {u"minCount"_s, u"Zu viele."_s}};
    auto *pane = show({.drafts = list, .shiftTypes = station()});
    // The pane only reports the tap; the test plays the owner that applies it and hands the input
    // back. Without this handler neither the draft nor the marks would change.
    connect(pane, &StaffingRuleList::activeToggled, pane, [pane](qint64 key, bool on) {
        // Copying the input copies pointers, not drafts, so setActive below also changes the
        // drafts that the test holds in list.
        StaffingRuleListInput next = pane->input();
        for (const auto &row : StaffingRuleList::rows(next.drafts, next.shiftTypes))
            if (row.contains(key))
                row.setActive(on);
        pane->setInput(std::move(next));
    });
    auto *duplicates = findWidget(pane, u"staffing-duplicates"_s);
    QVERIFY(duplicates->isVisible());
    QVERIFY(click(findWidget(pane, u"staffing-active-1"_s)));
    QVERIFY(!list[1]->active);
    // Switching removed the "active" error, which the new state has made outdated, and kept the
    // one for the count.
    QCOMPARE(list[1]->serverErrors, (StaffingFieldErrors{{u"minCount"_s, u"Zu viele."_s}}));
    QVERIFY(!duplicates->isVisible());
    QCOMPARE(pane->row(u"0"_s)->outline(), StaffingRuleRow::Outline::None);
    // Neither row is a duplicate any more, but the remaining count error still outlines row 1,
    // even though its rule is off.
    QCOMPARE(pane->row(u"1"_s)->outline(), StaffingRuleRow::Outline::Error);
    QCOMPARE(findWidget<ToggleSwitch>(pane, u"staffing-active-1"_s)->toolTip(), u"Einschalten"_s);
}

void StaffingRuleListTest::anInactiveRowIsDimmed()
{
    auto list = drafts({QString::fromUtf8(kFdAtLeastOne), QString::fromUtf8(kNightAtLeastTwo)});
    list[0]->active = false;
    auto *pane = show({.drafts = list, .shiftTypes = station()});
    const StaffingListColors &c = staffingListColors();
    // A missing or disabled effect counts as full opacity, so the row is free to keep a disabled
    // effect after it is switched on again.
    const auto opacity = [](QWidget *widget) {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
        return effect && effect->isEnabled() ? effect->opacity() : 1.0;
    };
    auto *off = pane->row(u"0"_s);
    auto *on = pane->row(u"1"_s);
    QCOMPARE(opacity(off->chip()), 0.45);
    QCOMPARE(opacity(off->effectPill()), 0.45);
    // Chip and pill are dimmed by opacity, the two texts by a muted colour instead.
    QCOMPARE(off->titleLabel()->palette().color(QPalette::WindowText), c.muted);
    QCOMPARE(off->subtitleLabel()->palette().color(QPalette::WindowText), c.muted);
    QCOMPARE(opacity(on->chip()), 1.0);
    QCOMPARE(on->titleLabel()->palette().color(QPalette::WindowText), c.title);
    QCOMPARE(on->subtitleLabel()->palette().color(QPalette::WindowText), c.subtitle);
    QVERIFY(off->chip()->shiftChip());
    QCOMPARE(off->chip()->shiftChip()->data().code, u"FD"_s);

    // Switched on again, in place: full colours.
    list[0]->active = true;
    pane->setInput({.drafts = list, .shiftTypes = station(), .settings = settingsRows()});
    // The row must be the same widget as before. The checks after this read through the old
    // pointer, so they depend on it.
    QCOMPARE(pane->row(u"0"_s), off);
    QCOMPARE(opacity(off->chip()), 1.0);
    QCOMPARE(off->titleLabel()->palette().color(QPalette::WindowText), c.title);
}

void StaffingRuleListTest::rowsAreKeptAndFocusStays()
{
    auto list = drafts({QString::fromUtf8(kNightAtLeastTwo), QString::fromUtf8(kFdAtLeastOne)});
    auto *pane = show({.drafts = list, .shiftTypes = station()});
    // The field sits beside the pane in the same window, so only a side effect of an update could
    // take its focus away.
    auto *field = new QLineEdit(m_window.get());
    m_window->layout()->addWidget(field);
    field->show();
    // A widget gets the focus only in an active window, and activation arrives through the event
    // loop. Hence the wait, the activation and the polling check.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    auto *night = pane->row(u"0"_s);
    auto *fd = pane->row(u"1"_s);

    // Typing a count elsewhere: the list follows, the same rows, the focus stays.
    list[0]->countInput = u"3"_s;
    pane->setInput({.drafts = list, .shiftTypes = station(), .selectedKey = 0, .settings = settingsRows()});
    QCOMPARE(pane->row(u"0"_s), night);
    QCOMPARE(pane->row(u"1"_s), fd);
    // The title follows the typed text, not the stored minimum of 2.
    QVERIFY(night->titleLabel()->text().startsWith(u"Mindestens 3"_s));
    QVERIFY(night->input().selected);
    QCOMPARE(night->backgroundTarget(), staffingListColors().selectedFill);
    QVERIFY(field->hasFocus());

    // A removed draft's row goes; the other stays.
    list.removeFirst();
    pane->setInput({.drafts = list, .shiftTypes = station(), .settings = settingsRows()});
    // The lookup forgets the row at once, while its container may still exist for a moment; the
    // wait below covers that gap.
    QVERIFY(!pane->row(u"0"_s));
    QCOMPARE(pane->row(u"1"_s), fd);
    QVERIFY(waitForWidgetGone(pane, u"rule-row-0"_s));
    QVERIFY(field->hasFocus());
}

void StaffingRuleListTest::tapsAndKeys()
{
    const auto list = drafts({uR"({"shiftTypeId":4,"minCount":1,"whenShiftTypeId":5,"whenCount":1})"_s,
                              uR"({"shiftTypeId":4,"minCount":2,"whenShiftTypeId":5,"whenCount":2})"_s});
    auto *pane = show({.drafts = list, .shiftTypes = station()});
    QSignalSpy tapped(pane, &StaffingRuleList::rowTapped);
    // Both keys of a requirement row are there: the container and the row inside it.
    auto *holder = findWidget(pane, u"rule-row-0"_s);
    QVERIFY(holder);
    auto *row = findWidget<StaffingRuleRow>(holder, u"staffing-row-0"_s);
    QVERIFY(row);
    // Only the first draft's key names the container, so key 1 has none.
    QVERIFY(!findWidget(pane, u"rule-row-1"_s));  // the second draft joins the first one's row
    QCOMPARE(findWidget<QLabel>(row, u"staffing-row-0-title"_s)->text(), u"ND richtet sich nach FD"_s);
    QVERIFY(findWidget<Pill>(row, u"staffing-row-0-effect"_s));
    QVERIFY(!row->input().blocks);
    QVERIFY(click(row));
    QCOMPARE(tapped.size(), 1);
    // One tap on a shared row reports one key, that of its first draft, not one signal per draft.
    QCOMPARE(tapped.front().front().toLongLong(), 0);
    // Settings rows carry only the row key.
    QVERIFY(!findWidget(pane, u"rule-row-min-duty"_s));
    QVERIFY(row->minimumHeight() >= StaffingRuleRow::kMinHeight);
}

void StaffingRuleListTest::settingsFailureLine()
{
    int retried = 0;
    // The failure text with no rows keeps show() from filling in the default settings rows.
    auto *pane = show({.shiftTypes = station(),
                       .settings = {.failureText = u"Mindestdauer und Wunschfrei konnten nicht geladen werden: Fehler"_s,
                                    .retry = [&retried] { ++retried; }}});
    // The settings rows must not exist at all, while the general heading stays to carry the
    // failure line and the retry button.
    QVERIFY(!findWidget(pane, u"staffing-row-min-duty"_s));
    QVERIFY(findWidget(pane, u"staffing-group-general"_s)->isVisible());
    QVERIFY(findByText(pane, u"Mindestdauer und Wunschfrei konnten nicht geladen werden: Fehler"_s));
    QVERIFY(clickNamed(pane, u"staffing-settings-retry"_s));
    QCOMPARE(retried, 1);
}

VELMORANTHIX_TEST_MAIN(StaffingRuleListTest)

} // namespace staffing_rule_list_test
#include "staffing_rule_list_test.moc"
