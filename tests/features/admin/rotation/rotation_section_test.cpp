// The rotation section against the loopback server: what an empty wheel and
// an empty group say, the move menu, dragging, moves inside a group, what a
// save sends (groups, the month to apply from), failures, rotations that
// arrive while edits are open, and the controls while a save runs. Then the
// group editor dialog and the preview pane on their own.

#include "features/admin/rotation/rotation_section.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/rotation/rotation_logic.h"

#include "core/settings/program_clock.h"
#include "core/widgets/admin_save_bar.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/month_switcher.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/writing_order_view.h"

#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "../sick_section_env.h"

#include <QAbstractButton>
#include <QFloat16>
#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

namespace rotation_section_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The loopback server is given its answers by method and path. These paths carry station 7, the
// same number that rotationJson writes into its answer.
const QString kRotation = u"/api/stations/7/rotation"_s;
const QString kPreview = u"/api/stations/7/rotation/preview"_s;
const QString kMembers = u"/api/stations/7/members"_s;
// The program's clock stands in the month that is also the default anchor, so position 1 writes
// first "this month" and the expected month names stay the same whenever the tests run.
const QDateTime kNow(QDate(2025, 3, 15), QTime(10, 0));

// Group numbers chosen in the group editor, by qualification wire.
using Choices = QList<std::pair<QString, int>>;

struct Member {
    qint64 id;
    const char *name;
    // Group 2 by default, so a test that turns groups on without choosing any starts with group 1
    // empty.
    qint64 group = 2;
};

// A, B, C and D in positions 1 to 4.
QList<Member> fourMembers(qint64 group = 2)
{
    return {{1, "Anna Auer", group}, {2, "Bernd Berger", group}, {3, "Clara Chen", group}, {4, "David Dorn", group}};
}

// What the server's rotation says, with defaults that make a plain case: four members, groups off,
// anchor in the current month, no fixed months. A test names just the fields it cares about.
struct RotationOptions {
    QList<Member> members = fourMembers();
    bool groupsEnabled = false;
    std::optional<Json> groups{};  // absent: the server's two default groups
    QList<std::pair<int, int>> fixed{};
    int anchorYear = 2025;
    int anchorMonth = 3;
};

Json rotationJson(const RotationOptions &o)
{
    Json members = Json::array();
    // Positions are numbered from the order of the list, so swapping two entries in a test is
    // enough to make the server send another order.
    qint64 position = 1;
    for (const Member &m : o.members)
        members.push_back({{"userId", m.id}, {"displayName", m.name}, {"position", position++}, {"group", m.group}});
    Json months = Json::array();
    for (const auto &[year, month] : o.fixed)
        months.push_back({{"year", year}, {"month", month}, {"fixed", true}});
    Json json = {{"stationId", 7}, {"anchorYear", o.anchorYear}, {"anchorMonth", o.anchorMonth},
                 {"members", members}, {"groupsEnabled", o.groupsEnabled}, {"writingMonths", months}};
    // Leaving the key out and sending an empty list are two different answers. The tests use both,
    // and an explicit list as the third case.
    if (o.groups)
        json["groups"] = *o.groups;
    return json;
}

// The whole text of a label, pill or button.
QString textOf(QWidget *root, const QString &name)
{
    // The elided labels come first because they can show a shortened text; their full text is what
    // the tests compare. A missing root or widget passes through the casts as null and ends in an
    // empty string, so a comparison fails instead of crashing.
    QWidget *widget = root ? findWidget(root, name) : nullptr;
    if (auto *elided = dynamic_cast<ElidedTextLabel *>(widget))
        return elided->fullText();
    if (auto *lines = dynamic_cast<ElidedLinesLabel *>(widget))
        return lines->fullText();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *pill = qobject_cast<Pill *>(widget))
        return pill->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    return {};
}

// A control made anew is laid out a moment after it shows; a tap needs its place.
bool tap(QWidget *root, const QString &name)
{
    // The control is looked up again on each turn of the wait, and the guarded pointer turns null
    // if it is deleted in between. Controls can be rebuilt after an edit, so a pointer taken once
    // could be stale by the time of the click.
    QPointer<QWidget> control;
    const bool placed = waitUntil([&] {
        control = root ? findWidget(root, name) : nullptr;
        return control && control->isVisible() && !control->size().isEmpty();
    });
    // The click is tried only on a control that was found, visible and given a size. False means
    // either that this did not happen in time or that the click failed.
    return placed && click(control);
}

QList<qint64> idsOf(const QList<RotationMemberDto> &members)
{
    QList<qint64> ids;
    for (const RotationMemberDto &m : members)
        ids.append(m.userId);
    return ids;
}

QList<qint64> sentUserIds(const HttpTestServer::Request &request)
{
    QList<qint64> ids;
    // The body needs a name of its own: looping over a part of a temporary would leave the loop
    // reading an object that is already gone.
    const Json body = request.json();
    for (const Json &id : body.at("userIds"))
        ids.append(id.get<qint64>());
    return ids;
}

// The menu entries are actions, not widgets, so they are found by object name among the children,
// such as rotation-move-down-1. They can be checked and triggered without opening the menu; the
// result is null when there is no such entry.
QAction *moveAction(QWidget *root, const QString &target, qint64 userId)
{
    return root->findChild<QAction *>(u"rotation-move-"_s + target + u'-' + QString::number(userId));
}

// Presses the row's drag handle, moves it to y in the list's coordinates and lets go.
bool dragRow(QWidget *list, qint64 userId, int y)
{
    QWidget *handle = findWidget(list, u"rotation-drag-"_s + QString::number(userId));
    // A handle that is switched off counts as a drag that could not start, so the caller's check
    // fails here and not later on an unchanged order.
    if (!handle || !handle->isEnabled())
        return false;
    // Mouse events are given in the handle's own coordinates, while the caller thinks in those of
    // the list. The target keeps the handle's x and is worked out before the first move, so it
    // does not depend on where the handle is during the drag.
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    const QPoint target = handle->mapFrom(list, QPoint(handle->mapTo(list, start).x(), y));
    // The pointer goes by way of half the target height before it reaches the target. The last
    // move and the release share one point, so the row is let go exactly where the pointer was
    // last seen.
    QTest::mouseMove(handle, handle->mapFrom(list, QPoint(handle->mapTo(list, start).x(), y / 2)));
    QTest::mouseMove(handle, target);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, target);
    // True says that the events were sent, not that the row moved; the callers check the order
    // themselves.
    return true;
}

// With a name, the month has one person, who is both the first writer and the whole order. Without
// one, both stay empty, which the preview has to show as a dash.
RotationMonthDto month(int year, int m, std::optional<QString> first, bool fixed = false)
{
    RotationMonthDto dto;
    dto.year = year;
    dto.month = m;
    dto.fixed = fixed;
    if (first) {
        dto.firstWriter = UserRef{.id = 1, .displayName = *first, .gender = std::nullopt};
        dto.order = {*dto.firstWriter};
    }
    return dto;
}

RotationMonthGroupDto monthGroup(qint64 group, const QString &name, const QString &first)
{
    // The id comes from the group number, 10 for group 1 and 20 for group 2, so the people of
    // different groups in one month do not share an id.
    const UserRef person{.id = group * 10, .displayName = first, .gender = std::nullopt};
    return {.group = group, .name = name, .firstWriter = person, .order = {person}};
}

} // namespace

// The tests run through the same steps: init builds an environment, a test sets the server's
// answers, shows the section or the preview, acts on it and then reads the widgets and the
// requests the server received. Later answers for a path replace earlier ones, so a test can
// change what the server says while the section is open.
class RotationSectionTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, while init and cleanup run around every test and every data
    // row.
    void initTestCase() { SickSectionEnv::prepareLook(); }
    void init()
    {
        // A fresh environment brings a fresh server, so the request counts start at zero and no
        // answer is left over from another test.
        m_env = std::make_unique<SickSectionEnv>();
        // The clock has to be replaced before a section is shown, because the texts about the
        // current month depend on it.
        m_env->scope().overrideWithValue(clockProvider, ProgramClock([] { return kNow; }));
        // Empty lists stand ready for the preview and the members, which the section can ask for
        // in any test. A test that cares about either sets its own answer on the same path.
        m_env->server().on("GET", kPreview, Reply::json(Json::array()));
        m_env->server().on("GET", kMembers, Reply::json(Json::array()));
    }
    void cleanup() { m_env.reset(); }

    void anEmptyWheelAndAnEmptyGroupSaySo();
    void theMoveMenuOffersWhatFits_data();
    void theMoveMenuOffersWhatFits();
    void draggingAndTheMenuMoveTheSame_data();
    void draggingAndTheMenuMoveTheSame();
    void aMoveInsideAGroupLeavesTheOthers();
    void aDragLandsWhereItsLineShows_data();
    void aDragLandsWhereItsLineShows();
    void groupsAreSentOnlyWhenRedefined_data();
    void groupsAreSentOnlyWhenRedefined();
    void newGroupsPlaceMembersByQualification_data();
    void newGroupsPlaceMembersByQualification();
    void withoutFixedMonthsNothingIsAsked();
    void theApplyFromDialogOffersTheFixedMonths_data();
    void theApplyFromDialogOffersTheFixedMonths();
    void aFailedSaveKeepsTheEdits();
    void aRotationArrivingWhileDirtyWaitsForDiscard();
    void whileSavingTheEditingControlsAreOff();
    void aRegroupingWhileASaveRunsFollowsIt();
    void aFailureBesideTheRequestIsReported();
    void groupsAreNamedByTheirQualifications();

    void theGroupEditorOffersAndNames_data();
    void theGroupEditorOffersAndNames();
    void cancellingTheGroupEditorReturnsNothing();

    void thePreviewRowsAndMarks();
    void thePreviewWithoutMonthsOrMembers();
    void thePreviewKeepsItsViewAndSelection();
    void aFailedPreviewRetriesEveryPreview();
    void theOrderListGivesNamesTheRow_data();
    void theOrderListGivesNamesTheRow();
    void namesakesInGroupColumnsStayApart_data();
    void namesakesInGroupColumnsStayApart();

private:
    RotationSection *showSection(const RotationOptions &options, QSize size = QSize(1280, 820))
    {
        // The answer must be in place before the section exists, since the section reads its
        // rotation from the server. The wait ends once the anchor is known and the editor is
        // built; if that does not happen the result is null, which the tests check first.
        m_env->server().on("GET", kRotation, Reply::json(rotationJson(options)));
        auto *section = m_env->show(new RotationSection(m_env->scope(), sick_samples::kStation), size);
        if (!waitUntil([section] { return section->anchor().has_value() && findWidget(section, u"rotation-editor"_s); }))
            return nullptr;
        return section;
    }
    // The PUT body once the save has answered.
    std::optional<HttpTestServer::Request> saveAndWait(RotationSection *section)
    {
        // The count is taken before the tap so that a save from earlier in the same test is not
        // mistaken for this one.
        const int before = m_env->server().count("PUT", kRotation);
        if (!tap(section, u"rotation-save"_s))
            return std::nullopt;
        // Both conditions are needed: the server counts the request before the section has handled
        // the answer. In a test with fixed months the dialog comes first and no request follows
        // the tap, so those tests tap the button themselves.
        if (!waitUntil([&] { return m_env->server().count("PUT", kRotation) > before && !section->isSaving(); }))
            return std::nullopt;
        return m_env->server().last("PUT", kRotation);
    }
    // The answer is fixed in advance and does not reflect what was sent. Tests that use it
    // therefore check the request body for the edit, not the order shown after the save.
    void answerSaves(const RotationOptions &options)
    {
        m_env->server().on("PUT", kRotation, Reply::json(rotationJson(options)));
    }

    // Owned here and rebuilt for each test; widgets found under an earlier environment must not be
    // used after it is reset.
    std::unique_ptr<SickSectionEnv> m_env;
};

void RotationSectionTest::anEmptyWheelAndAnEmptyGroupSaySo()
{
    RotationSection *section = showSection({.members = {}});
    QVERIFY(section);
    QCOMPARE(textOf(findWidget(section, u"rotation-header"_s), u"section-header-title"_s),
             u"Schreibreihenfolge (0 im Rad)"_s);
    QVERIFY(textOf(findWidget(section, u"rotation-header"_s), u"section-header-title-subtitle"_s).contains(u"Nach 0 Monaten ist das Rad einmal durch."_s));
    auto *empty = findWidget<EmptyState>(section, u"rotation-empty"_s);
    QVERIFY(empty);
    QCOMPARE(empty->title(), u"Noch niemand im Rad"_s);
    QCOMPARE(empty->message(), u"Stationsmitglieder kommen automatisch ans Ende des Rads."_s);
    QCOMPARE(textOf(section, u"rotation-save-state"_s), u"Gespeichert"_s);
    // Nothing has been edited, so there is nothing to save and the button stays off.
    QVERIFY(!findWidget<QAbstractButton>(section, u"rotation-save"_s)->isEnabled());

    // Everyone in group 1: group 2 says so and names no first month.
    m_env.reset();
    // The second case needs a new server and window, but Qt Test calls init only once per test
    // function, so it is called by hand after the old environment is gone.
    init();
    section = showSection({.members = fourMembers(1), .groupsEnabled = true});
    QVERIFY(section);
    QCOMPARE(textOf(section, u"rotation-group-empty-2"_s), u"Niemand in dieser Gruppe."_s);
    QCOMPARE(textOf(section, u"rotation-group-heading-2"_s), u" – 0 im Rad"_s);
    // The month is named because someone is there to write in it: the current month is the anchor,
    // so position 1 of the four is first in March. The empty group's heading above stops after the
    // count.
    QCOMPARE(textOf(section, u"rotation-group-heading-1"_s), u" – 4 im Rad · Position 1 schreibt zuerst im März 2025"_s);
    QCOMPARE(textOf(section, u"rotation-group-chip-1"_s), u"1 · DGKP"_s);
    QVERIFY(textOf(findWidget(section, u"rotation-header"_s), u"section-header-title-subtitle"_s).contains(u"in jeder Gruppe"_s));
}

void RotationSectionTest::theMoveMenuOffersWhatFits_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("userId");
    // The four values stand in the order of the targets list in the test below; changing one order
    // without the other would check the wrong entries.
    QTest::addColumn<QList<bool>>("enabled");  // top, up, down, bottom
    QTest::newRow("first") << 4 << qint64(1) << QList<bool>{false, false, true, true};
    QTest::newRow("middle") << 4 << qint64(2) << QList<bool>{true, true, true, true};
    QTest::newRow("last") << 4 << qint64(4) << QList<bool>{true, true, false, false};
    // Alone in the wheel, a member is first and last at once, so none of the four moves is
    // possible.
    QTest::newRow("only") << 1 << qint64(1) << QList<bool>{false, false, false, false};
}

void RotationSectionTest::theMoveMenuOffersWhatFits()
{
    QFETCH(int, count);
    QFETCH(qint64, userId);
    QFETCH(QList<bool>, enabled);
    // Cuts the wheel to its first members, so the one row with a count of 1 has a single member
    // and the others have all four.
    RotationSection *section = showSection({.members = fourMembers().mid(0, count)});
    QVERIFY(section);
    const QStringList targets{u"top"_s, u"up"_s, u"down"_s, u"bottom"_s};
    for (int i = 0; i < targets.size(); ++i) {
        QAction *action = moveAction(section, targets.at(i), userId);
        QVERIFY2(action, qPrintable(targets.at(i)));
        QCOMPARE(action->isEnabled(), enabled.at(i));
    }
    QCOMPARE(findWidget<QToolButton>(section, u"rotation-move-"_s + QString::number(userId))->toolTip(), u"Verschieben"_s);
    QCOMPARE(findWidget(section, u"rotation-drag-"_s + QString::number(userId))->toolTip(), u"Ziehen zum Verschieben"_s);
}

// The two rows take different ways to the same move, and everything after the move is checked
// alike for both.
void RotationSectionTest::draggingAndTheMenuMoveTheSame_data()
{
    QTest::addColumn<bool>("drag");
    QTest::newRow("drag onto the last place") << true;
    QTest::newRow("Ans Ende") << false;
}

void RotationSectionTest::draggingAndTheMenuMoveTheSame()
{
    QFETCH(bool, drag);
    RotationSection *section = showSection({});
    QVERIFY(section);
    answerSaves({});
    // In March 2025, the anchor, position 1 writes first; position 2 in April.
    QCOMPARE(textOf(section, u"rotation-next-1"_s), u"schreibt diesen Monat zuerst"_s);
    QCOMPARE(textOf(section, u"rotation-next-2"_s), u"zuerst im April 2025"_s);
    if (drag) {
        auto *list = waitForWidget(section, u"rotation-rows"_s);
        QVERIFY(list);
        // Before the layout has run, the rows all sit at y 0 and a drag would have no real target.
        // The last row having moved down shows that the list is laid out.
        QVERIFY(waitUntil([list] { return list->height() > 0 && findWidget(list, u"rotation-row-4"_s)->y() > 0; }));
        // The last pixel line inside the list, below the middle of the last row, so member 1 lands
        // after member 4.
        QVERIFY(dragRow(list, 1, list->height() - 1));
    } else {
        moveAction(section, u"bottom"_s, 1)->trigger();
    }
    QCOMPARE(idsOf(section->members()), (QList<qint64>{2, 3, 4, 1}));
    QVERIFY(section->isDirty());
    QCOMPARE(textOf(section, u"rotation-save-state"_s), u"Ungespeicherte Änderungen"_s);
    // Positions are renumbered at once, before any save: with member 1 at the end, member 2 is now
    // the first.
    QCOMPARE(textOf(section, u"rotation-position-2"_s), u"1."_s);
    const std::optional<HttpTestServer::Request> put = saveAndWait(section);
    QVERIFY(put);
    // The request carries the whole order, not just the member that moved.
    QCOMPARE(sentUserIds(*put), (QList<qint64>{2, 3, 4, 1}));
}

void RotationSectionTest::aMoveInsideAGroupLeavesTheOthers()
{
    // The groups alternate in the list, so a move that treated the wheel as one list would also
    // change the places of the other group.
    const QList<Member> members{{1, "Anna Auer", 1}, {2, "Bernd Berger", 2}, {3, "Clara Chen", 1},
                                {4, "David Dorn", 2}, {5, "Emil Eder", 1}};
    RotationSection *section = showSection({.members = members, .groupsEnabled = true});
    QVERIFY(section);
    answerSaves({.members = members, .groupsEnabled = true});
    // A drag inside group 1 moves Anna to its end; group 2 keeps its order.
    auto *list = waitForWidget(section, u"rotation-rows-1"_s);
    QVERIFY(list);
    // Member 5 is the last one of group 1, so its row leaving y 0 shows that this group's list is
    // laid out.
    QVERIFY(waitUntil([list] { return findWidget(list, u"rotation-row-5"_s)->y() > 0; }));
    QVERIFY(dragRow(list, 1, list->height() - 1));
    QCOMPARE(idsOf(section->membersOf(1)), (QList<qint64>{3, 5, 1}));
    QCOMPARE(idsOf(section->membersOf(2)), (QList<qint64>{2, 4}));
    // Within its group Clara is first now.
    QCOMPARE(textOf(section, u"rotation-position-3"_s), u"1."_s);
    // Positions count within a group, so member 3 of group 1 and member 2 of group 2 both show 1.
    QCOMPARE(textOf(section, u"rotation-position-2"_s), u"1."_s);
    // Up inside group 2: the first of group 2 cannot go up, the second can.
    QVERIFY(!moveAction(section, u"up"_s, 2)->isEnabled());
    moveAction(section, u"up"_s, 4)->trigger();
    QCOMPARE(idsOf(section->membersOf(2)), (QList<qint64>{4, 2}));
    QCOMPARE(idsOf(section->membersOf(1)), (QList<qint64>{3, 5, 1}));
    const std::optional<HttpTestServer::Request> put = saveAndWait(section);
    QVERIFY(put);
    // The ids are sent group by group, 3, 5, 1 and then 4, 2, although the server's list had the
    // two groups mixed.
    QCOMPARE(sentUserIds(*put), (QList<qint64>{3, 5, 1, 4, 2}));
}

void RotationSectionTest::aDragLandsWhereItsLineShows_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<qint64>("dragged");
    // The dragged row ends up in the place this row had. Going down it lands behind that row,
    // going up in front of it: 1 onto 3 gives 2, 3, 1, while 5 onto 3 gives 5, 3.
    QTest::addColumn<qint64>("onto");  // whose place the dragged row takes
    QTest::addColumn<QList<qint64>>("sent");
    // Without groups: 1 to 5 in order.
    QTest::newRow("down, first to a middle place") << false << qint64(1) << qint64(3) << QList<qint64>{2, 3, 1, 4, 5};
    QTest::newRow("down by one") << false << qint64(2) << qint64(3) << QList<qint64>{1, 3, 2, 4, 5};
    QTest::newRow("down, middle to the last place") << false << qint64(3) << qint64(5) << QList<qint64>{1, 2, 4, 5, 3};
    QTest::newRow("up, last to the first place") << false << qint64(5) << qint64(1) << QList<qint64>{5, 1, 2, 3, 4};
    QTest::newRow("up, last to a middle place") << false << qint64(5) << qint64(3) << QList<qint64>{1, 2, 5, 3, 4};
    QTest::newRow("up by one") << false << qint64(4) << qint64(3) << QList<qint64>{1, 2, 4, 3, 5};
    // Groups: 1, 3, 5, 6 in group 1, then 2, 4 in group 2; the other group keeps its order.
    QTest::newRow("group 1 down, first to a middle place") << true << qint64(1) << qint64(5) << QList<qint64>{3, 5, 1, 6, 2, 4};
    QTest::newRow("group 1 up, middle to the first place") << true << qint64(5) << qint64(1) << QList<qint64>{5, 1, 3, 6, 2, 4};
    QTest::newRow("group 1 up, last to a middle place") << true << qint64(6) << qint64(3) << QList<qint64>{1, 6, 3, 5, 2, 4};
    // Dragging in the second group leaves the first four ids as they were, so the move is confined
    // to the end of the sent list.
    QTest::newRow("group 2 down, first to the last place") << true << qint64(2) << qint64(4) << QList<qint64>{1, 3, 5, 6, 4, 2};
}

void RotationSectionTest::aDragLandsWhereItsLineShows()
{
    QFETCH(bool, grouped);
    QFETCH(qint64, dragged);
    QFETCH(qint64, onto);
    QFETCH(QList<qint64>, sent);
    const QList<Member> members = grouped ? QList<Member>{{1, "Anna Auer", 1}, {2, "Bernd Berger", 2}, {3, "Clara Chen", 1},
                                                          {4, "David Dorn", 2}, {5, "Emil Eder", 1}, {6, "Fanny Frank", 1}}
                                          : QList<Member>{{1, "Anna Auer"}, {2, "Bernd Berger"}, {3, "Clara Chen"},
                                                          {4, "David Dorn"}, {5, "Emil Eder"}};
    const RotationOptions options{.members = members, .groupsEnabled = grouped};
    RotationSection *section = showSection(options);
    QVERIFY(section);
    answerSaves(options);
    // Each group has a list of its own, named after its number, so the dragged member's group
    // decides which list to drag in. Without groups there is a single list with no number in its
    // name.
    qint64 group = 0;
    for (const Member &m : members) {
        if (m.id == dragged)
            group = m.group;
    }
    auto *list = waitForWidget(section, grouped ? u"rotation-rows-"_s + QString::number(group) : u"rotation-rows"_s);
    QVERIFY(list);
    // Both rows must be laid out at different heights, since the direction of the drag is read
    // from their places.
    QVERIFY(waitUntil([&] {
        QWidget *target = findWidget(list, u"rotation-row-"_s + QString::number(onto));
        QWidget *from = findWidget(list, u"rotation-row-"_s + QString::number(dragged));
        return target && from && target->height() > 0 && target->y() != from->y();
    }));
    // Onto a row below: under its middle; above: over its middle.
    QWidget *target = findWidget(list, u"rotation-row-"_s + QString::number(onto));
    QWidget *from = findWidget(list, u"rotation-row-"_s + QString::number(dragged));
    // The place is mapped into the list's coordinates, the same that dragRow expects for its
    // target height.
    const QRect place(target->mapTo(list, QPoint(0, 0)), target->size());
    const bool down = target->mapTo(list, QPoint(0, 0)).y() > from->mapTo(list, QPoint(0, 0)).y();
    // The drop point lies two pixels inside the far edge of the target row, seen from the dragged
    // one. That is clearly past the row's middle in either direction, which is what makes the row
    // take that place.
    QVERIFY(dragRow(list, dragged, down ? place.bottom() - 2 : place.top() + 2));
    QVERIFY(section->isDirty());
    const std::optional<HttpTestServer::Request> put = saveAndWait(section);
    QVERIFY(put);
    // The order is checked as it is sent, so the test covers both where the row landed and what a
    // save makes of it.
    QCOMPARE(sentUserIds(*put), sent);
}

void RotationSectionTest::groupsAreSentOnlyWhenRedefined_data()
{
    QTest::addColumn<bool>("editGroups");
    QTest::newRow("the switch alone") << false;
    QTest::newRow("new groups") << true;
}

void RotationSectionTest::groupsAreSentOnlyWhenRedefined()
{
    QFETCH(bool, editGroups);
    // An empty list of groups shows the two default groups.
    RotationSection *section = showSection({.members = fourMembers(), .groupsEnabled = true, .groups = Json::array()});
    QVERIFY(section);
    answerSaves({});
    QCOMPARE(textOf(section, u"rotation-group-chip-1"_s), u"1 · DGKP"_s);
    QCOMPARE(textOf(section, u"rotation-group-chip-2"_s), u"2 · PFA / PA"_s);
    if (editGroups) {
        // The dialog belongs to the window, not to the section, so its controls are looked up from
        // the window.
        QVERIFY(tap(section, u"rotation-edit-groups"_s));
        QVERIFY(waitForWidget(m_env->window(), u"rotation-groups-dialog"_s));
        QVERIFY(tap(m_env->window(), u"rotation-groups-preset-three"_s));
        QVERIFY(tap(m_env->window(), u"rotation-groups-apply"_s));
        // The new groups are not there as soon as the dialog closes: the members' qualifications
        // are read first, so the test has to wait for the third group.
        QVERIFY(waitUntil([section] { return section->groups().size() == 3; }));
        QCOMPARE(textOf(section, u"rotation-group-chip-3"_s), u"3 · PA"_s);
    } else {
        QVERIFY(tap(section, u"rotation-groups-switch"_s));
        QVERIFY(!section->groupsEnabled());
        QVERIFY(!findWidget(section, u"rotation-group-chip-1"_s));
        // With groups off the chips disappear and the subtitle counts one turn over the whole
        // wheel, four members and so four months.
        QVERIFY(textOf(findWidget(section, u"rotation-header"_s), u"section-header-title-subtitle"_s).contains(u"Nach 4 Monaten"_s));
    }
    QVERIFY(section->isDirty());
    const std::optional<HttpTestServer::Request> put = saveAndWait(section);
    QVERIFY(put);
    const Json body = put->json();
    // The switch turned groups off; new groups leave them on.
    QCOMPARE(body.at("groupsEnabled").get<bool>(), editGroups);
    // The key itself must be missing when the groups were not redefined; turning the switch does
    // not count as redefining them.
    QCOMPARE(body.contains("groups"), editGroups);
    if (editGroups)
        QCOMPARE(body.at("groups"), Json::parse(R"([["DGKP"], ["PFA"], ["PA", "STUDENT", "OTHER"]])"));
    QCOMPARE(body.at("anchorYear").get<int>(), 2025);
    QCOMPARE(body.at("anchorMonth").get<int>(), 3);
    // The server named no fixed months, so there was nothing to choose and no month to apply from
    // is sent.
    QVERIFY(!body.contains("applyFromYear") && !body.contains("applyFromMonth"));
}

void RotationSectionTest::newGroupsPlaceMembersByQualification_data()
{
    QTest::addColumn<bool>("membersLoad");
    QTest::addColumn<QList<qint64>>("groups");  // of members 1 to 4 afterwards
    // Anna DGKP, Bernd PFA, Clara PA, David none; all in group 2 before.
    QTest::newRow("by the members' qualifications") << true << QList<qint64>{1, 2, 3, 3};
    // Without the members the old group 2 (PFA, PA, …) spreads over two new groups: the last.
    QTest::newRow("the members fail to load") << false << QList<qint64>{3, 3, 3, 3};
}

void RotationSectionTest::newGroupsPlaceMembersByQualification()
{
    QFETCH(bool, membersLoad);
    QFETCH(QList<qint64>, groups);
    if (membersLoad) {
        // Member 4 is in the list but has no qualification key. That is the case of a known member
        // without a qualification, not of a member who is missing from the answer.
        m_env->server().on("GET", kMembers,
                           Reply::json(Json::array({{{"userId", 1}, {"displayName", "Anna Auer"}, {"role", "EMPLOYEE"},
                                                     {"qualification", "DGKP"}},
                                                    {{"userId", 2}, {"displayName", "Bernd Berger"}, {"role", "EMPLOYEE"},
                                                     {"qualification", "PFA"}},
                                                    {{"userId", 3}, {"displayName", "Clara Chen"}, {"role", "EMPLOYEE"},
                                                     {"qualification", "PA"}},
                                                    {{"userId", 4}, {"displayName", "David Dorn"}, {"role", "EMPLOYEE"}}})));
    } else {
        // With no qualifications to go by, each member follows the old group 2. Its PFA now lies
        // in group 2 and its PA in group 3, so the old group has no single successor and everyone
        // goes to the last, 3.
        m_env->server().on("GET", kMembers, Reply::json(500, {{"code", "INTERNAL"}, {"message", "kaputt"}}));
    }
    RotationSection *section = showSection({.members = fourMembers(), .groupsEnabled = true});
    QVERIFY(section);
    QVERIFY(tap(section, u"rotation-edit-groups"_s));
    QVERIFY(waitForWidget(m_env->window(), u"rotation-groups-dialog"_s));
    QVERIFY(tap(m_env->window(), u"rotation-groups-preset-three"_s));
    QVERIFY(tap(m_env->window(), u"rotation-groups-apply"_s));
    // The third group appears only after the read of the members has ended, whether it worked or
    // failed, so from here on the placing can be checked.
    QVERIFY(waitUntil([section] { return section->groups().size() == 3; }));
    QList<qint64> shown;
    for (const RotationMemberDto &member : section->members())
        shown.append(member.group);
    QCOMPARE(shown, groups);
    // A failed read of the members says nothing.
    QCOMPARE(m_env->snackText(), QString());
    // Failing to read the members is covered by the fallback, so neither a snack nor the section's
    // own error may appear.
    QVERIFY(!section->error());
}

void RotationSectionTest::withoutFixedMonthsNothingIsAsked()
{
    RotationSection *section = showSection({});
    QVERIFY(section);
    // The server's answer carries the new anchor, so after the save the section still shows April
    // and has no open edits.
    answerSaves({.anchorMonth = 4});
    QVERIFY(click(findWidget<MonthSwitcher>(section, u"rotation-anchor"_s)->nextButton()));
    QCOMPARE(*section->anchor(), YearMonth(2025, 4));
    QVERIFY(tap(section, u"rotation-save"_s));
    // A waiting dialog would hold the request back, so its arrival already shows that the save
    // went straight through.
    QVERIFY(waitUntil([&] { return m_env->server().count("PUT", kRotation) == 1 && !section->isSaving(); }));
    QVERIFY(!findWidget(m_env->window(), u"rotation-apply-from-dialog"_s));
    QCOMPARE(m_env->server().last("PUT", kRotation)->json().at("anchorMonth").get<int>(), 4);
    QCOMPARE(m_env->snackText(),
             u"Schreibreihenfolge gespeichert. Monate, deren Schreibphase begonnen hat, behalten ihre Reihenfolge."_s);
    // Taking over the server's answer ends the edit; without that the state would go on saying
    // there are unsaved changes.
    QVERIFY(!section->isDirty());
    QCOMPARE(textOf(section, u"rotation-save-state"_s), u"Gespeichert"_s);
}

void RotationSectionTest::theApplyFromDialogOffersTheFixedMonths_data()
{
    // An empty option means that the test touches no choice and saves with the one that is
    // preselected.
    QTest::addColumn<QString>("option");  // empty: dismissed
    QTest::addColumn<std::optional<int>>("month");
    QTest::addColumn<QString>("message");
    QTest::newRow("April") << u"rotation-apply-from-2025-04"_s << std::optional<int>(4)
                           << u"Schreibreihenfolge gespeichert – gilt ab April 2025."_s;
    // Keeping the preselected choice sends no month, and the message is the same as after a save
    // without fixed months.
    QTest::newRow("May, preselected") << QString() << std::optional<int>()
                                      << u"Schreibreihenfolge gespeichert. Monate, deren Schreibphase begonnen hat, "
                                         u"behalten ihre Reihenfolge."_s;
    QTest::newRow("cancelled") << u"rotation-apply-from-cancel"_s << std::optional<int>() << QString();
}

void RotationSectionTest::theApplyFromDialogOffersTheFixedMonths()
{
    QFETCH(QString, option);
    QFETCH(std::optional<int>, month);
    QFETCH(QString, message);
    // March and April are fixed, so the dialog offers both and, as the later choice, May, the
    // first month after them.
    const RotationOptions options{.fixed = {{2025, 3}, {2025, 4}}};
    RotationSection *section = showSection(options);
    QVERIFY(section);
    answerSaves(options);
    moveAction(section, u"down"_s, 1)->trigger();
    // The tap only opens the dialog; saveAndWait would wait here for a request that is not sent
    // until the dialog is answered.
    QVERIFY(tap(section, u"rotation-save"_s));
    QWidget *dialog = waitForWidget(m_env->window(), u"rotation-apply-from-dialog"_s);
    QVERIFY(dialog);
    QCOMPARE(textOf(dialog, u"rotation-apply-from-title"_s), u"Ab wann gilt die neue Reihenfolge?"_s);
    QCOMPARE(textOf(dialog, u"rotation-apply-from-2025-03-title"_s), u"Ab März 2025"_s);
    QCOMPARE(textOf(dialog, u"rotation-apply-from-2025-04-hint"_s), u"Schreibphase läuft – bekommt die neue Reihenfolge"_s);
    QCOMPARE(textOf(dialog, u"rotation-apply-from-later-title"_s), u"Ab Mai 2025"_s);
    QCOMPARE(textOf(dialog, u"rotation-apply-from-later-hint"_s), u"Laufende Schreibphasen behalten ihre Reihenfolge"_s);
    // The choice that leaves running months alone is the default, so changing a month whose
    // writing phase has begun takes a deliberate tap.
    QVERIFY(findWidget<QAbstractButton>(dialog, u"rotation-apply-from-later"_s)->isChecked());
    QVERIFY(!findWidget<QAbstractButton>(dialog, u"rotation-apply-from-2025-03"_s)->isChecked());

    if (option == u"rotation-apply-from-cancel"_s) {
        QVERIFY(tap(dialog, option));
        QVERIFY(waitForWidgetGone(m_env->window(), u"rotation-apply-from-dialog"_s));
        // Lets pending work finish first. Without it a count of zero could only mean that the
        // request had not been sent yet.
        QVERIFY(settle(m_env->scope()));
        QCOMPARE(m_env->server().count("PUT", kRotation), 0);
        QVERIFY(section->isDirty() && !section->isSaving());
        // Cancelling ends the save but not the edit: member 1 is still one place down and the
        // section still has unsaved changes.
        QCOMPARE(idsOf(section->members()), (QList<qint64>{2, 1, 3, 4}));
        return;
    }
    if (!option.isEmpty()) {
        QVERIFY(tap(dialog, option));
        QVERIFY(findWidget<QAbstractButton>(dialog, option)->isChecked());
        // The choices exclude each other, so picking a month must also clear the preselected one.
        QVERIFY(!findWidget<QAbstractButton>(dialog, u"rotation-apply-from-later"_s)->isChecked());
    }
    QVERIFY(tap(dialog, u"rotation-apply-from-save"_s));
    QVERIFY(waitUntil([&] { return m_env->server().count("PUT", kRotation) == 1 && !section->isSaving(); }));
    const Json body = m_env->server().last("PUT", kRotation)->json();
    // Year and month are sent together or not at all.
    QCOMPARE(body.contains("applyFromYear"), month.has_value());
    QCOMPARE(body.contains("applyFromMonth"), month.has_value());
    if (month) {
        QCOMPARE(body.at("applyFromYear").get<int>(), 2025);
        QCOMPARE(body.at("applyFromMonth").get<int>(), *month);
    }
    QCOMPARE(m_env->snackText(), message);
}

void RotationSectionTest::aFailedSaveKeepsTheEdits()
{
    RotationSection *section = showSection({});
    QVERIFY(section);
    // The answer holds a general message and an error for one field; the notice has to begin with
    // the first and also contain the second.
    m_env->server().on("PUT", kRotation,
                       Reply::json(400, {{"code", "VALIDATION_ERROR"}, {"message", "Ungültige Reihenfolge."},
                                         {"fieldErrors", {{"userIds", "Doppelte Person."}}}}));
    moveAction(section, u"bottom"_s, 1)->trigger();
    QVERIFY(tap(section, u"rotation-save"_s));
    auto *notice = waitForWidget<NoticeBox>(section, u"rotation-error"_s);
    QVERIFY(notice);
    QCOMPARE(notice->tone(), NoticeTone::Violation);
    QVERIFY(notice->message().startsWith(u"Ungültige Reihenfolge."_s));
    QVERIFY(notice->message().contains(u"Doppelte Person."_s));
    // After a failure the section leaves the saving state but keeps the edit, so the save button
    // is on again and the same order can be sent once more.
    QVERIFY(section->isDirty() && !section->isSaving());
    QCOMPARE(idsOf(section->members()), (QList<qint64>{2, 3, 4, 1}));
    QCOMPARE(textOf(section, u"rotation-save-state"_s), u"Ungespeicherte Änderungen"_s);
    QVERIFY(findWidget<QAbstractButton>(section, u"rotation-save"_s)->isEnabled());

    // Discarding takes the server's order back and keeps the notice; the next edit hides it.
    QVERIFY(tap(section, u"rotation-discard"_s));
    // The server refused the order, so the last rotation it sent, the original one, is what a
    // discard goes back to.
    QCOMPARE(idsOf(section->members()), (QList<qint64>{1, 2, 3, 4}));
    QVERIFY(findWidget(section, u"rotation-error"_s));
    moveAction(section, u"bottom"_s, 1)->trigger();
    QVERIFY(!findWidget(section, u"rotation-error"_s));
    QVERIFY(!section->error());
}

void RotationSectionTest::aRotationArrivingWhileDirtyWaitsForDiscard()
{
    RotationSection *section = showSection({});
    QVERIFY(section);
    // The edit comes first: the section must already have unsaved changes when the newer rotation
    // arrives.
    moveAction(section, u"bottom"_s, 1)->trigger();
    // A newer rotation (Clara and David swapped) while edits are open.
    QList<Member> newer = fourMembers();
    std::swap(newer[2], newer[3]);
    m_env->server().on("GET", kRotation, Reply::json(rotationJson({.members = newer})));
    const int reads = m_env->server().count("GET", kRotation);
    // Makes the provider read again, which stands for a change from elsewhere reaching the open
    // section.
    m_env->scope().invalidate(rotationProvider(sick_samples::kStation));
    QVERIFY(waitUntil([&] { return m_env->server().count("GET", kRotation) > reads; }));
    // The server having seen the request does not mean the section has the answer. Only after
    // things have settled does the unchanged order below say that the new rotation was held back.
    QVERIFY(settle(m_env->scope()));
    QCOMPARE(idsOf(section->members()), (QList<qint64>{2, 3, 4, 1}));
    QVERIFY(section->isDirty());

    QVERIFY(tap(section, u"rotation-discard"_s));
    // The discard shows the newer rotation, with members 3 and 4 swapped, and not the one the
    // section had when the edit began.
    QCOMPARE(idsOf(section->members()), (QList<qint64>{1, 2, 4, 3}));
    QVERIFY(!section->isDirty());
    QCOMPARE(textOf(section, u"rotation-save-state"_s), u"Gespeichert"_s);
}

void RotationSectionTest::whileSavingTheEditingControlsAreOff()
{
    RotationSection *section = showSection({.groupsEnabled = true});
    QVERIFY(section);
    // The save answers late with the edit; the reload afterwards brings the server's newer order.
    QList<Member> reloaded = fourMembers();
    std::swap(reloaded[0], reloaded[3]);
    // The delay keeps the save running long enough for the checks below to see the controls
    // switched off.
    m_env->server().on("PUT", kRotation, Reply::json(rotationJson({.members = fourMembers(), .groupsEnabled = true})).delayed(600));
    moveAction(section, u"bottom"_s, 1)->trigger();
    // Set only after the section has loaded, so the swapped order can come from no other read than
    // the reload after the save.
    m_env->server().on("GET", kRotation, Reply::json(rotationJson({.members = reloaded, .groupsEnabled = true})));
    QVERIFY(tap(section, u"rotation-save"_s));
    QVERIFY(waitUntil([section] { return section->isSaving(); }));

    // Looks the control up by name at each call, because controls may be rebuilt between the
    // checks during the save and those after it.
    const auto enabled = [section](const QString &name) {
        QWidget *w = findWidget(section, name);
        return w && w->isEnabled();
    };
    QVERIFY(!enabled(u"rotation-groups-switch"_s));
    QVERIFY(!enabled(u"rotation-edit-groups"_s));
    auto *anchor = findWidget<MonthSwitcher>(section, u"rotation-anchor"_s);
    QVERIFY(!anchor->previousButton()->isEnabled() && !anchor->nextButton()->isEnabled());
    QVERIFY(!enabled(u"rotation-move-1"_s));
    QVERIFY(!enabled(u"rotation-drag-1"_s));
    QVERIFY(!enabled(u"rotation-discard"_s));
    QVERIFY(findWidget<BusyButton>(section, u"rotation-save"_s)->isBusy());
    // A second save does not start.
    section->save();

    // The direct call above goes round the busy button, so a second start has to be refused by
    // save itself. The count after this wait still being 1 shows that it was.
    QVERIFY(waitUntil([section] { return !section->isSaving(); }, 5000));
    QCOMPARE(m_env->server().count("PUT", kRotation), 1);
    QVERIFY(enabled(u"rotation-groups-switch"_s));
    QVERIFY(enabled(u"rotation-move-1"_s));
    // The month switcher is fetched again rather than trusting the earlier pointer. The single
    // equals sign is meant: it assigns and checks for null in one step.
    QVERIFY(anchor = findWidget<MonthSwitcher>(section, u"rotation-anchor"_s));
    QVERIFY(anchor->nextButton()->isEnabled());
    // The answer is taken, then the reload replaces it.
    QVERIFY(waitUntil([section] { return idsOf(section->members()) == QList<qint64>{4, 2, 3, 1}; }));
    // The reloaded order 4, 2, 3, 1 matches neither the edit, 2, 3, 4, 1, nor the save's answer,
    // 1, 2, 3, 4, so each source can be told apart. Taking it over must not count as an edit.
    QVERIFY(!section->isDirty());
}

void RotationSectionTest::aRegroupingWhileASaveRunsFollowsIt()
{
    // The members answer while the save still runs.
    m_env->server().on("GET", kMembers,
                       Reply::json(Json::array({{{"userId", 1}, {"displayName", "Anna Auer"}, {"role", "EMPLOYEE"},
                                                 {"qualification", "DGKP"}}}))
                           .delayed(300));
    RotationSection *section = showSection({.members = fourMembers(), .groupsEnabled = true});
    QVERIFY(section);
    // The save takes 900 and the members 300, so the members' answer falls inside the running
    // save. With the delays the other way round the test would not reach the case it is for.
    m_env->server().on("PUT", kRotation,
                       Reply::json(rotationJson({.members = fourMembers(), .groupsEnabled = true})).delayed(900));
    moveAction(section, u"bottom"_s, 1)->trigger();
    QVERIFY(tap(section, u"rotation-edit-groups"_s));
    QVERIFY(waitForWidget(m_env->window(), u"rotation-groups-dialog"_s));
    QVERIFY(tap(m_env->window(), u"rotation-groups-preset-three"_s));
    QVERIFY(tap(m_env->window(), u"rotation-groups-apply"_s));
    QVERIFY(waitForWidgetGone(m_env->window(), u"rotation-groups-dialog"_s));
    // Still two groups: a regrouping is put into effect only when the members have answered, so
    // the save started next goes out without it.
    QCOMPARE(section->groups().size(), 2);  // the members are still on their way
    QVERIFY(tap(section, u"rotation-save"_s));
    QVERIFY(waitUntil([section] { return section->isSaving(); }));
    QVERIFY(waitUntil([&] { return m_env->server().count("GET", kMembers) >= 1; }));

    // When the save ends its answer replaces the wheel. A regrouping applied before that would be
    // overwritten, so it has to come after.
    QVERIFY(waitUntil([section] { return !section->isSaving(); }, 5000));
    // The saved wheel came back, and the regrouping lies on it, unsaved.
    QVERIFY(waitUntil([section] { return section->groups().size() == 3; }));
    QVERIFY(section->isDirty());
    // Only member 1 is in the members' answer, as DGKP, and goes to group 1. The other three
    // follow their old group, which has split, to the last group.
    QCOMPARE(section->membersOf(1).size(), 1);
    // The finished request must not contain the new groups, since they still have to be saved by a
    // further request.
    QVERIFY(!m_env->server().last("PUT", kRotation)->json().contains("groups"));
}

void RotationSectionTest::aFailureBesideTheRequestIsReported()
{
    RotationSection *section = showSection({});
    QVERIFY(section);
    // Makes an edit first so that there is something to save; the save button is off without one.
    moveAction(section, u"bottom"_s, 1)->trigger();
    // The write facade cannot be had: the save fails before any request.
    m_env->scope().overrideWith(adminCommandsProvider, [](Ref &) -> std::shared_ptr<AdminCommands> {
        throw std::runtime_error("no commands");
    });
    QVERIFY(tap(section, u"rotation-save"_s));
    // The failure is no server answer, so there is no request to wait for; the snack is the sign
    // that it was caught.
    QVERIFY(waitUntil([&] { return !m_env->snackText().isEmpty(); }));
    // The saving state must end on this path too, otherwise the editing controls would stay
    // switched off.
    QVERIFY(!section->isSaving());
    QVERIFY(section->isDirty());
    QCOMPARE(m_env->server().count("PUT", kRotation), 0);
}

void RotationSectionTest::groupsAreNamedByTheirQualifications()
{
    // The server names the groups in words; the section names them as the group editor does.
    const Json named = Json::parse(R"([{"group": 1, "name": "Diplompflege", "qualifications": ["DGKP"]},
                                       {"group": 2, "name": "Pflegeassistenz",
                                        "qualifications": ["PFA", "PA", "STUDENT", "OTHER"]}])");
    // The preview's groups carry the same worded names as the rotation's. They have no
    // qualifications of their own here, so the section has to match them by number to name them.
    RotationMonthDto march = month(2025, 3, u"Anna Auer"_s);
    march.groups = {monthGroup(1, u"Diplompflege"_s, u"Anna Auer"_s), monthGroup(2, u"Pflegeassistenz"_s, u"Bernd Berger"_s)};
    // Replaces the empty preview from init, and has to do so before the section is shown and asks
    // for it.
    m_env->server().on("GET", kPreview, Reply::json(Json::array({march.toJson()})));
    RotationSection *section = showSection({.members = fourMembers(), .groupsEnabled = true, .groups = named});
    QVERIFY(section);
    QCOMPARE(textOf(section, u"rotation-group-chip-1"_s), u"1 · DGKP"_s);
    QCOMPARE(textOf(section, u"rotation-group-chip-2"_s), u"2 · PFA / PA"_s);
    QCOMPARE(textOf(section, u"rotation-group-name-2"_s), u"PFA / PA"_s);
    // The preview is read by a request of its own and can arrive after the editor is ready, so it
    // gets its own wait.
    QVERIFY(waitForWidget(section, u"rotation-preview-heading-2"_s));
    QCOMPARE(textOf(section, u"rotation-preview-heading-1"_s), u"DGKP"_s);
    QCOMPARE(textOf(section, u"rotation-preview-heading-2"_s), u"PFA / PA"_s);
    QCOMPARE(textOf(section, u"rotation-preview-group-2"_s), u"PFA / PA"_s);
}

void RotationSectionTest::theGroupEditorOffersAndNames_data()
{
    QTest::addColumn<QualificationGroups>("groups");
    QTest::addColumn<Choices>("choices");
    // The highest number each qualification offers: three for one or two groups, and five when
    // there are five groups.
    QTest::addColumn<int>("highest");
    QTest::addColumn<QualificationGroups>("result");
    QTest::addColumn<QString>("line");
    using Q = Qualification;
    const QualificationGroups defaults = WritingGroups::defaults();
    // No taps at all: applying the dialog as it opens must give back the groups it was given.
    QTest::newRow("defaults") << defaults << Choices{} << 3 << defaults
                              << u"Ergebnis: 1 · DGKP   2 · PFA / PA"_s;
    QTest::newRow("PA and the rest apart")
        << defaults << Choices{{u"pa"_s, 3}, {u"student"_s, 3}, {u"other"_s, 3}} << 3
        << QualificationGroups{{Q::Dgkp}, {Q::Pfa}, {Q::Pa, Q::Student, Q::Other}}
        << u"Ergebnis: 1 · DGKP   2 · PFA   3 · PA"_s;
    // DGKP is in group 1 already, so moving the other four there empties group 2 and it vanishes.
    // The name leaves out students and others, because the group also holds DGKP, PFA and PA.
    QTest::newRow("one for all") << defaults
                                 << Choices{{u"pfa"_s, 1}, {u"pa"_s, 1}, {u"student"_s, 1},
                                                                   {u"other"_s, 1}}
                                 << 3 << QualificationGroups{{Q::Dgkp, Q::Pfa, Q::Pa, Q::Student, Q::Other}}
                                 << u"Ergebnis: 1 · DGKP / PFA / PA"_s;
    // DGKP goes to 3 and the others to 1, so number 2 is empty. Empty numbers are dropped, and
    // DGKP comes out as group 2.
    QTest::newRow("numbers close up")
        << defaults
        << Choices{{u"dgkp"_s, 3}, {u"pfa"_s, 1}, {u"pa"_s, 1}, {u"student"_s, 1}, {u"other"_s, 1}}
        << 3 << QualificationGroups{{Q::Pfa, Q::Pa, Q::Student, Q::Other}, {Q::Dgkp}}
        << u"Ergebnis: 1 · PFA / PA   2 · DGKP"_s;
    // Students and others are named only here and in the row of five, where a group holds none of
    // DGKP, PFA and PA and would otherwise have no name.
    QTest::newRow("trainees and others alone")
        << defaults << Choices{{u"pfa"_s, 1}, {u"pa"_s, 1}} << 3
        << QualificationGroups{{Q::Dgkp, Q::Pfa, Q::Pa}, {Q::Student, Q::Other}}
        << u"Ergebnis: 1 · DGKP / PFA / PA   2 · Auszubildende / Sonstige"_s;
    const QualificationGroups five{{Q::Dgkp}, {Q::Pfa}, {Q::Pa}, {Q::Student}, {Q::Other}};
    QTest::newRow("five groups") << five << Choices{} << 5 << five
                                 << u"Ergebnis: 1 · DGKP   2 · PFA   3 · PA   4 · Auszubildende   5 · Sonstige"_s;
    const QualificationGroups one{{Q::Dgkp, Q::Pfa, Q::Pa, Q::Student, Q::Other}};
    QTest::newRow("one group") << one << Choices{} << 3 << one << u"Ergebnis: 1 · DGKP / PFA / PA"_s;
}

void RotationSectionTest::theGroupEditorOffersAndNames()
{
    QFETCH(QualificationGroups, groups);
    QFETCH(Choices, choices);
    QFETCH(int, highest);
    QFETCH(QualificationGroups, result);
    QFETCH(QString, line);
    ModalOverlay *overlay = openRotationGroupEditor(m_env->window(), groups);
    QVERIFY(overlay);
    // The overlay may delete itself once it is closed, so it is watched through a guarded pointer
    // that then turns null.
    QPointer<ModalOverlay> guard(overlay);
    QWidget *dialog = waitForWidget(m_env->window(), u"rotation-groups-dialog"_s);
    QVERIFY(dialog);
    for (const QString &qualification : {u"dgkp"_s, u"pfa"_s, u"pa"_s, u"student"_s, u"other"_s}) {
        auto *segments = findWidget<SegmentedChoice>(dialog, u"rotation-groups-"_s + qualification);
        QVERIFY(segments);
        // The highest number must be on offer and the next one must not, for each of the five
        // qualifications.
        QVERIFY(segments->segment(QString::number(highest)));
        QVERIFY(!segments->segment(QString::number(highest + 1)));
    }
    if (groups == WritingGroups::defaults()) {
        QCOMPARE(findWidget<SegmentedChoice>(dialog, u"rotation-groups-dgkp"_s)->selected(), u"1"_s);
        QCOMPARE(findWidget<SegmentedChoice>(dialog, u"rotation-groups-other"_s)->selected(), u"2"_s);
    }
    // The choices are tapped one after another on the open dialog, so each row describes a path
    // from its starting groups to its result.
    for (const auto &[qualification, number] : choices)
        QVERIFY(tap(dialog, u"rotation-groups-"_s + qualification + u'-' + QString::number(number)));
    // The result line is read through its accessible name, which gives the whole line as one text.
    QCOMPARE(findWidget(dialog, u"rotation-groups-result"_s)->accessibleName(), line);
    QVERIFY(tap(dialog, u"rotation-groups-apply"_s));
    QVERIFY(waitUntil([&] { return !guard || guard->isFinished(); }));
    // The wait above also ends when the overlay is gone, but the result lives in it, so here it
    // must still exist.
    QVERIFY(guard);
    // Given a pointer, any_cast returns null for a result that is empty or of another type, where
    // the other form would throw.
    const auto *chosen = std::any_cast<QualificationGroups>(&guard->result());
    QVERIFY(chosen);
    QCOMPARE(*chosen, result);
}

void RotationSectionTest::cancellingTheGroupEditorReturnsNothing()
{
    ModalOverlay *overlay = openRotationGroupEditor(m_env->window(), WritingGroups::defaults());
    QPointer<ModalOverlay> guard(overlay);
    QWidget *dialog = waitForWidget(m_env->window(), u"rotation-groups-dialog"_s);
    QVERIFY(dialog);
    // The groups are changed twice before cancelling, so the test shows that edits made in the
    // dialog are dropped and not just that an untouched dialog returns nothing.
    QVERIFY(tap(dialog, u"rotation-groups-preset-three"_s));
    QVERIFY(tap(dialog, u"rotation-groups-dgkp-3"_s));
    QVERIFY(tap(dialog, u"rotation-groups-cancel"_s));
    QVERIFY(waitUntil([&] { return !guard || guard->isFinished(); }));
    // An overlay that is already deleted counts as having returned nothing.
    QVERIFY(!guard || !guard->result().has_value());
}

void RotationSectionTest::thePreviewRowsAndMarks()
{
    // Without groups: the first row's chip, the fixed month's mark.
    QList<RotationMonthDto> single{month(2025, 3, u"Anna Auer"_s), month(2025, 4, u"Bernd Berger"_s, true),
                                   month(2025, 5, std::nullopt)};
    // Months passed in directly are shown as an unsaved preview. Passing no value instead makes
    // the preview read the saved one from the server, as later tests do.
    auto *preview = m_env->show(new RotationPreview(m_env->scope(), 7, YearMonth(2025, 3), single), QSize(800, 900));
    QVERIFY(findWidget(preview, u"rotation-preview-unsaved"_s));
    QWidget *first = findWidget(preview, u"rotation-preview-row-0"_s);
    QVERIFY(first);
    QVERIFY(findWidget(first, u"rotation-preview-current"_s));
    QVERIFY(!findWidget(first, u"rotation-preview-marks"_s));
    QCOMPARE(textOf(first, u"rotation-preview-first"_s), u"Anna Auer"_s);
    QCOMPARE(textOf(findWidget(preview, u"rotation-preview-row-1"_s), u"rotation-preview-marks"_s),
             u"festgelegt – Schreibphase läuft"_s);
    QCOMPARE(textOf(findWidget(preview, u"rotation-preview-row-2"_s), u"rotation-preview-first"_s), u"–"_s);
    // Column headings belong to groups, and none of these months has any.
    QVERIFY(!findWidget(preview, u"rotation-preview-headings"_s));

    // With groups: the first row's subtitle begins with "aktuell", joined with the fixed mark;
    // a month without group 2 shows "–" in its column; the newest month names the group.
    RotationMonthDto march = month(2025, 3, u"Anna Auer"_s, true);
    march.groups = {monthGroup(1, u"DGKP"_s, u"Anna Auer"_s), monthGroup(2, u"PFA"_s, u"Bernd Berger"_s)};
    // April has no entry for group 2 although its neighbours do. The column must stay, with a dash
    // in April's row.
    RotationMonthDto april = month(2025, 4, u"Clara Chen"_s);
    april.groups = {monthGroup(1, u"DGKP"_s, u"Clara Chen"_s)};
    RotationMonthDto may = month(2025, 5, u"David Dorn"_s);
    may.groups = {monthGroup(1, u"DGKP"_s, u"David Dorn"_s), monthGroup(2, u"PFA / PA"_s, u"Emil Eder"_s)};
    preview->showMonths(YearMonth(2025, 3), QList<RotationMonthDto>{march, april, may});
    // The rows are built anew for the new months, so the first row has to be looked up again.
    first = findWidget(preview, u"rotation-preview-row-0"_s);
    QVERIFY(first);
    QVERIFY(!findWidget(first, u"rotation-preview-current"_s));
    QCOMPARE(textOf(first, u"rotation-preview-marks"_s), u"aktuell · festgelegt – Schreibphase läuft"_s);
    QWidget *second = findWidget(preview, u"rotation-preview-row-1"_s);
    QCOMPARE(textOf(second, u"rotation-preview-cell-1"_s), u"Clara Chen"_s);
    QCOMPARE(textOf(second, u"rotation-preview-cell-2"_s), u"–"_s);
    QVERIFY(!findWidget(second, u"rotation-preview-marks"_s));
    // The heading follows May, the newest month that has group 2, while the order below belongs to
    // the selected March and keeps that month's own name, PFA.
    QCOMPARE(textOf(preview, u"rotation-preview-heading-2"_s), u"PFA / PA"_s);
    // The selected month's groups each with their order.
    QCOMPARE(textOf(preview, u"rotation-preview-group-2"_s), u"PFA"_s);
    QVERIFY(findWidget(preview, u"rotation-preview-order-1"_s));
}

void RotationSectionTest::thePreviewWithoutMonthsOrMembers()
{
    auto *preview = m_env->show(new RotationPreview(m_env->scope(), 7, YearMonth(2025, 3), QList<RotationMonthDto>{}),
                                QSize(800, 900));
    QCOMPARE(textOf(findWidget(preview, u"rotation-preview-header"_s), u"section-header-title"_s),
             u"Vorschau: wer schreibt zuerst"_s);
    QVERIFY(findWidget(preview, u"rotation-preview-unsaved"_s));
    // An empty list of months is still an unsaved preview with its header, but it has no rows and
    // no choice between list and wheel.
    QVERIFY(!findWidget(preview, u"rotation-preview-row-0"_s));
    QVERIFY(!findWidget(preview, u"rotation-view"_s));

    // An empty wheel: twelve months, each without a first writer, and an empty order.
    const QList<RotationMonthDto> empty =
        localRotationPreview({}, YearMonth(2025, 3), YearMonth(2025, 3), {}, RotationGroupDto::of(WritingGroups::defaults()), true);
    preview->showMonths(YearMonth(2025, 3), empty);
    // Rows count from 0, so row 11 is the last of the twelve. Groups are on but nobody is in them,
    // so the months carry no groups and the plain column for the first writer is used.
    QVERIFY(findWidget(preview, u"rotation-preview-row-11"_s));
    QCOMPARE(textOf(findWidget(preview, u"rotation-preview-row-5"_s), u"rotation-preview-first"_s), u"–"_s);
    QVERIFY(findWidget(preview, u"rotation-preview-order"_s));
}

void RotationSectionTest::thePreviewKeepsItsViewAndSelection()
{
    QList<RotationMonthDto> months{month(2025, 3, u"Anna Auer"_s), month(2025, 4, u"Bernd Berger"_s),
                                   month(2025, 5, u"Clara Chen"_s)};
    auto *preview = m_env->show(new RotationPreview(m_env->scope(), 7, YearMonth(2025, 3), months), QSize(800, 900));
    // The list is the view the preview opens with, so the wheel found later is the result of the
    // tap.
    QVERIFY(!preview->findChildren<WritingOrderList *>().isEmpty());
    QVERIFY(tap(preview, u"rotation-view-wheel"_s));
    QVERIFY(preview->wheelView());
    QVERIFY(tap(preview, u"rotation-preview-row-2"_s));
    QCOMPARE(preview->selectedIndex(), 2);
    // Selecting another month rebuilds the order shown, and the chosen view has to survive that.
    QVERIFY(preview->wheelView());
    QVERIFY(!preview->findChildren<RotationWheel *>().isEmpty());
    QCOMPARE(textOf(findWidget(preview, u"rotation-preview-order-header"_s), u"section-header-title"_s),
             u"Reihenfolge Mai 2025"_s);
    QVERIFY(findWidget<QAbstractButton>(preview, u"rotation-preview-row-2"_s)->isChecked());

    // Fewer months now: the last one is selected, still as a wheel, also in the saved preview.
    m_env->server().on("GET", kPreview,
                       Reply::json(Json::array({month(2025, 3, u"Anna Auer"_s).toJson(), month(2025, 4, u"Bernd Berger"_s).toJson()})));
    preview->showMonths(YearMonth(2025, 3), std::nullopt);
    // Row 1 was already there in the unsaved preview, so its presence alone would end the wait too
    // early. The unsaved mark going away shows that the server's months have taken over.
    QVERIFY(waitUntil([preview] { return findWidget(preview, u"rotation-preview-row-1"_s)
                                         && !findWidget(preview, u"rotation-preview-unsaved"_s); }));
    // Index 2 no longer exists with two months, so the selection falls back to index 1, the last
    // one left.
    QVERIFY(findWidget<QAbstractButton>(preview, u"rotation-preview-row-1"_s)->isChecked());
    QVERIFY(textOf(findWidget(preview, u"rotation-preview-header"_s), u"section-header-title-subtitle"_s)
            == u"Die nächsten 2 Monate laut gespeichertem Rad."_s);
    QVERIFY(!preview->findChildren<RotationWheel *>().isEmpty());
}

void RotationSectionTest::aFailedPreviewRetriesEveryPreview()
{
    m_env->server().on("GET", kPreview, Reply::json(500, {{"code", "INTERNAL"}, {"message", "kaputt"}}));
    // Without months of its own the preview reads the saved one from the server, which fails here.
    auto *preview = m_env->show(new RotationPreview(m_env->scope(), 7, YearMonth(2025, 3), std::nullopt), QSize(800, 900));
    auto *error = waitForWidget<ErrorView>(preview, u"error-view"_s);
    QVERIFY(error && error->emptyState());
    // A second preview of another month fails too; the retry of one reloads both.
    auto *other = m_env->show(new RotationPreview(m_env->scope(), 7, YearMonth(2025, 9), std::nullopt), QSize(800, 900));
    QVERIFY(waitForWidget<ErrorView>(other, u"error-view"_s));
    // The server works again from here on, but nothing is read until someone asks, so both
    // previews still show their errors when the button is clicked.
    m_env->server().on("GET", kPreview, Reply::json(Json::array({month(2025, 3, u"Anna Auer"_s).toJson()})));
    QVERIFY(click(error->emptyState()->actionButton()));
    QVERIFY(waitForWidget(preview, u"rotation-preview-row-0"_s));
    // Only the first preview's button was used. The second shows a row as well, because the retry
    // covers the saved previews of every month and not just its own.
    QVERIFY(waitForWidget(other, u"rotation-preview-row-0"_s));
}

void RotationSectionTest::theOrderListGivesNamesTheRow_data()
{
    QTest::addColumn<QSize>("size");
    // Narrow and wide sizes, since names could fit in one and be cut off in the other.
    QTest::newRow("narrow") << QSize(400, 700);
    QTest::newRow("wide pane") << QSize(800, 900);
}

void RotationSectionTest::theOrderListGivesNamesTheRow()
{
    QFETCH(QSize, size);
    // Namesakes differ only after the first name: the whole names must show.
    RotationMonthDto march = month(2025, 3, std::nullopt);
    const QStringList names{u"Christina Hofbauer"_s, u"Michael Brunner"_s, u"Michael Berger"_s, u"Theresa Lang"_s,
                            u"Theresa Lindner"_s};
    for (qsizetype i = 0; i < names.size(); ++i)
        march.order.append(UserRef{.id = 100 + i, .displayName = names.at(i), .gender = std::nullopt});
    // The first writer is taken from the order, so the two agree as they do in a real month.
    march.firstWriter = march.order.first();
    auto *preview = m_env->show(new RotationPreview(m_env->scope(), 7, YearMonth(2025, 3), QList<RotationMonthDto>{march}),
                                size);
    QWidget *order = findWidget(preview, u"rotation-preview-order"_s);
    QVERIFY(order);
    // Widths mean something only once the pane is visible and laid out.
    QVERIFY(waitUntil([&] { return order->isVisible() && order->width() > 0; }));
    const QList<QLabel *> shown = order->findChildren<QLabel *>(u"order-entry-name"_s);
    // The number of labels is checked first; with none found the loop below would pass without
    // looking at anything.
    QCOMPARE(shown.size(), names.size());
    for (QLabel *label : shown) {
        // The label must be at least as wide as its text in its own font, so nothing is cut off.
        // On failure the message gives the text and the width it had.
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                 qPrintable(label->text() + u" in "_s + QString::number(label->width()) + u" px"_s));
    }
    // The list takes the row the pane has.
    QVERIFY(order->width() >= preview->width() / 2);
}

void RotationSectionTest::namesakesInGroupColumnsStayApart_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("narrow") << QSize(400, 700);
    QTest::newRow("wide pane") << QSize(800, 900);
}

void RotationSectionTest::namesakesInGroupColumnsStayApart()
{
    QFETCH(QSize, size);
    // Three groups side by side: each column is narrow, and two first writers share a first name.
    RotationMonthDto march = month(2025, 3, std::nullopt);
    // The month's own order is empty: the names in the row have to come from the groups.
    march.groups = {monthGroup(1, u"DGKP"_s, u"Melanie Brunner"_s), monthGroup(2, u"PFA"_s, u"Melanie Berger"_s),
                    monthGroup(3, u"PA"_s, u"Christina Hofbauer"_s)};
    auto *preview = m_env->show(new RotationPreview(m_env->scope(), 7, YearMonth(2025, 3), QList<RotationMonthDto>{march}),
                                size);
    QWidget *row = findWidget(preview, u"rotation-preview-row-0"_s);
    QVERIFY(row);
    QVERIFY(waitUntil([&] { return row->isVisible() && row->width() > 0; }));
    QStringList shown;
    for (const QString &full : {u"Melanie Brunner"_s, u"Melanie Berger"_s, u"Christina Hofbauer"_s}) {
        // The cells are named by group number from 1, and one text has been collected for each
        // group before this one, so the count so far gives the next number.
        const int group = int(shown.size()) + 1;
        auto *cell = findWidget<QLabel>(row, u"rotation-preview-cell-"_s + QString::number(group));
        QVERIFY(cell);
        QCOMPARE(textOf(row, cell->objectName()), full);
        // The cell may shorten its text or break it over lines, so this is what is in sight, with
        // line breaks and runs of blanks turned into single ones. The whole name is checked
        // separately above through textOf.
        const QString text = cell->text().simplified();
        // The first name and the surname's first letters are in sight.
        const QString told = full.left(full.indexOf(u' ') + 3);
        // With the blank at index 7 the expected start is ten characters long: the first name, the
        // blank and two letters of the surname. Those two letters differ between the namesakes.
        QVERIFY2(text.startsWith(told), qPrintable(text + u" in "_s + QString::number(cell->width()) + u" px"_s));
        shown << text;
    }
    // Comparing the texts in sight is the point of the test: two people with the same first name
    // must not look the same in neighbouring columns.
    QVERIFY(shown.at(0) != shown.at(1));
}

VELMORANTHIX_TEST_MAIN(RotationSectionTest)

} // namespace rotation_section_test
#include "rotation_section_test.moc"
