// The staffing section headless against the loopback server: station 7's
// requirements, shift types and settings as the server keeps them; the wide
// layout with its detail pane and save bar, the narrow one with its page;
// selection after deletions, condition lines, the save with its snapshot,
// refused fields by list position, the settings step, deliveries while
// dirty, the calculator's suggestion and the section read-only while it saves.

#include "features/admin/staffing/staffing_section.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_leave_guard.h"
#include "features/admin/admin_providers.h"
#include "features/admin/calculator/staffing_suggestion.h"
#include "features/admin/staffing/staffing_rule_editor.h"
#include "features/admin/widgets/live_detail_page.h"

#include "core/api/api_client.h"
#include "core/session/session_controller.h"
#include "core/widgets/admin_save_bar.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/number_stepper.h"
#include "core/widgets/snack_bar.h"

#include "support/accessibility_probe.h"
#include "support/samples/admin_samples.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <chrono>

namespace staffing_section_test {

using Reply = HttpTestServer::Reply;
using Request = HttpTestServer::Request;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// The paths below and in Backend::serve spell the same 7 as plain text, so a change of this number
// has to be made in each of them too.
constexpr qint64 kStation = 7;
const QString kStaffing = u"/api/stations/7/staffing"_s;
const QString kSettings = u"/api/stations/7/staffing/settings"_s;

// Builds one requirement as the server would send it. Without a shift type it gets a time window
// instead: requirement(13, std::nullopt, 3) gives shiftTypeId null, minCount 3 and the window
// 07:00 to 19:30.
Json requirement(qint64 id, std::optional<qint64> shiftTypeId, qint64 minCount, Json extra = Json::object())
{
    Json j = {{"id", id}, {"minCount", minCount}, {"label", ""}, {"active", true}};
    // The key is written in both cases, with an explicit null for a window, so the field is
    // present in each entry. Wrapping both branches in Json gives the conditional one common type.
    j["shiftTypeId"] = shiftTypeId ? Json(*shiftTypeId) : Json(nullptr);
    if (!shiftTypeId) {
        j["windowStart"] = "07:00";
        j["windowEnd"] = "19:30";
    }
    // Copied last so that a key in extra replaces a default of the same name. Tests use it to add
    // whenShiftTypeId and whenCount, which turn a plain requirement into a condition line.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        j[it.key()] = it.value();
    return j;
}

// A day type, a night type and a window: one row in each group.
Json threeGroups()
{
    // Many tests address these by position: draft 0 is the day type, draft 1 the night type with
    // shift type 3, draft 2 the window. Reordering them changes what those tests click.
    return Json::array({requirement(11, 1, 2), requirement(12, 3, 1), requirement(13, std::nullopt, 3)});
}

// Five requirements of the day group, in the order the server keeps them.
Json five()
{
    Json list = Json::array();
    // Gives ids 20 to 24 with shift types 1, 2, 1, 2, 1 and minimum counts 1 to 5, so each
    // position can be told apart by its count.
    for (qint64 i = 0; i < 5; ++i)
        list.push_back(requirement(20 + i, i % 2 == 0 ? 1 : 2, i + 1));
    return list;
}

// The station's staffing as the server keeps it.
struct Backend {
    // The handlers read this at the time of each request. A test sets it before open() to choose
    // the first load, or changes it later to play a save made by somebody else.
    Json list = threeGroups();
    Json settings = {{"minDutyMinutes", 300}, {"minDutyActive", true}, {"maxWishFreePerMonth", 4}};
    std::optional<Reply> putReply;       // answers the PUT instead of storing it
    std::optional<Reply> settingsReply;  // answers the settings PUT instead of storing it
    // Delays only the answer to a stored PUT; a reply set in putReply goes out as it is.
    int putDelayMs = 0;

    // Registers handlers that capture this object, so it must stay at its address for as long as
    // the server answers. Assigning new values to its fields is fine and takes effect with the
    // next request.
    void serve(HttpTestServer &server)
    {
        server.on("GET", kStaffing, [this](const Request &) { return Reply::json(list); });
        // Storing replaces the whole list, as the client sends it in full. A requirement missing
        // from the body is therefore gone afterwards.
        server.on("PUT", kStaffing, [this](const Request &request) {
            if (putReply)
                return *putReply;
            Json stored = Json::array();
            // New ids are handed out from 100 on each PUT, so three stored entries come back as
            // 100, 101 and 102. The client cannot rely on the ids it loaded surviving a save.
            qint64 id = 100;
            // Taken by value because the id is written into the entry before it is stored.
            for (Json entry : request.json()) {
                entry["id"] = id++;
                stored.push_back(entry);
            }
            // The list is already replaced when the delayed answer is still on its way, so a GET
            // in that time would return the new list.
            list = stored;
            return Reply::json(stored).delayed(putDelayMs);
        });
        server.on("GET", kSettings, [this](const Request &) { return Reply::json(settings); });
        server.on("PUT", kSettings, [this](const Request &request) {
            if (settingsReply)
                return *settingsReply;
            // The body becomes the settings as a whole; a field left out of the request would be
            // missing from the next GET.
            settings = request.json();
            return Reply::json(settings);
        });
        // These two answers are fixed and do not depend on the fields above. The shift type ids
        // used throughout the tests refer to this sample.
        server.on("GET", u"/api/stations/7/shift-types"_s, Reply::json(sampleShiftTypes()));
        server.on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array()));
    }
};

// The message is what the error notice must show, while fieldErrors maps a key such as
// "[2].minCount" to the text for that field. The 422 status sets it apart from the bare 500 used
// for a failed request.
Reply refusal(Json fieldErrors, const char *message = "Die Regeln wurden nicht gespeichert.")
{
    return Reply::json(422, {{"error", "VALIDATION"}, {"message", message}, {"fieldErrors", std::move(fieldErrors)}});
}

// The session names the same station as the requests, with the administrator's role for it.
Session stationAdmin()
{
    Session session;
    session.user.id = 4;
    session.station = StationChoice{kStation, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin};
    return session;
}

// Waits until a widget of this name is visible and returns it, or null when the wait runs out.
// Hidden widgets of the same name are passed over, which matters for "save-staffing": both the
// save bar and the narrow page have a button called that. With several visible ones the last in
// child order is returned.
QWidget *shown(QWidget *root, const QString &name)
{
    QWidget *found = nullptr;
    (void)waitUntil([&] {
        for (QWidget *widget : root->findChildren<QWidget *>(name)) {
            if (widget->isVisible())
                found = widget;
        }
        return found != nullptr;
    });
    return found;
}

// Returns an empty string if no such notice becomes visible or the widget is not a NoticeBox, so a
// comparison with an expected text fails without dereferencing null.
QString noticeText(QWidget *root, const QString &key)
{
    auto *box = qobject_cast<NoticeBox *>(shown(root, key));
    return box ? box->message() : QString();
}

} // namespace

// Qt Test calls init and cleanup around each test function and around each row of its _data
// function, so server, scope, window and backend are new every time. A typical test adjusts
// m_backend, calls open(), acts through clicks on named widgets, then checks both the section's
// state and the requests the server received.
class StaffingSectionTest final : public QObject {
    Q_OBJECT

private slots:
    // Long enough that a message is still on the screen when a test polls for it, even after slow
    // steps in between.
    void initTestCase() { SnackBar::setDisplayTime(std::chrono::minutes(1)); }
    void init();
    void cleanup();

    void aStationWithoutRequirements();
    void wideSelectsTheFirstRowAndShowsItsEditor();
    void templatesStartNewRequirements();
    void aCopyStandsBehindItsOriginal();
    void editorTypesKeepADeactivatedType();
    void removingARowSelectsItsNeighbour_data();
    void removingARowSelectsItsNeighbour();
    void aFurtherConditionLineCountsOneMore_data();
    void aFurtherConditionLineCountsOneMore();
    void removingAConditionLineKeepsTheRowSelected();
    void aSettingChangedBackSendsNothing();
    void thePutCarriesTheWholeOrderedList();
    void refusedFieldsByPosition_data();
    void refusedFieldsByPosition();
    void aNetworkFailureKeepsTheDrafts();
    void aFailureBeforeTheRequestLeavesTheSectionUsable();
    void settingsStepAfterTheList_data();
    void settingsStepAfterTheList();
    void aNewerListWhileDirtyWaitsForDiscard();
    void theSyncAfterSaveTakesTheRefreshedList();
    void incompleteEntriesSendNothing();
    void theSuggestionAppends_data();
    void theSuggestionAppends();
    void aSuggestionForAnotherStationStays();
    void theSectionIsReadOnlyWhileSaving();
    void theDirtyMarkFollowsTheLeaveGuard();
    void narrowTapOpensThePageAndDeleteClosesIt();
    void narrowIncompleteSaveOpensThePageAtTheFirst();
    void aFailedLoadOffersTheRetry();
    void failedSettingsDoNotStopTheSection();
    void everyStopIsNamedInReadingOrder();

private:
    // Valid only between init and cleanup, since m_env is empty outside of them.
    ProviderScope &scope() { return m_env->scope(); }
    StaffingSection *open(QSize size = QSize(1280, 820));
    QWidget *window() { return m_window.get(); }
    QList<Json> puts() const;
    bool toggleActive(StaffingSection *section, int index);
    QString snackText() const;

    // The window uses the scope and the scope's client uses the server, so they are created in
    // this order and released in the opposite one.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
    Backend m_backend;
};

void StaffingSectionTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    // A fresh value before serve(), so that neither stored lists nor prepared refusals of an
    // earlier test reach this one.
    m_backend = Backend();
    m_backend.serve(*m_server);
    m_env = std::make_unique<TestScope>();
    // The overrides are in place before any section exists, so the first load already goes to the
    // loopback server with the test session.
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    scope().overrideWithValue(sessionProvider, std::optional<Session>(stationAdmin()));
    scope().overrideWithValue(availableStationsProvider,
                              QList<StationChoice>{{kStation, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}});
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(u"test-window"_s);
}

void StaffingSectionTest::cleanup()
{
    // The window goes first because the section inside it works with the scope. The server goes
    // last, as the scope's client may still have a request to it.
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

// Builds the section inside the test window and waits until it is usable. Call it once per test,
// as it gives the window its layout, and prepare m_backend beforehand, as the first load starts
// from here. Returns null on a timeout, which the tests check with QVERIFY.
StaffingSection *StaffingSectionTest::open(QSize size)
{
    auto *column = new QVBoxLayout(m_window.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto *section = new StaffingSection(scope(), kStation, m_window.get());
    column->addWidget(section);
    m_window->resize(size);
    m_window->show();
    // Ready means that the list is visible, so the load is through, and that the layout fits the
    // width: 1280 must report wide, 400 must report narrow, with the border at 760. Without the
    // second half a test could act on the layout before the resize was handled.
    if (!waitUntil([&] { return shown(m_window.get(), u"staffing-list"_s) != nullptr && section->isWide() == (size.width() >= 760); }))
        return nullptr;
    return section;
}

// Collects the bodies of the list PUTs in the order the server recorded them. The path is compared
// in full, so a PUT of the settings, whose path only begins the same, is not included.
QList<Json> StaffingSectionTest::puts() const
{
    QList<Json> bodies;
    for (const Request &request : m_server->requests()) {
        if (request.method == "PUT" && request.path == kStaffing)
            bodies.append(request.json());
    }
    return bodies;
}

// Clicks the active switch of one draft, which is how most tests make the section dirty. The index
// counts drafts, not rows: a dependency row can hold several drafts.
bool StaffingSectionTest::toggleActive(StaffingSection *section, int index)
{
    // The key is looked up at each call, because syncing with the server gives the drafts new keys
    // and with them new widget names.
    const QString key = QString::number(section->drafts().at(index)->key);
    return click(shown(m_window.get(), u"staffing-active-"_s + key));
}

// Empty when no snack bar is up. Tests rely on that both to wait for a message and to show that a
// refused save announced no success.
QString StaffingSectionTest::snackText() const
{
    SnackBar *bar = SnackBar::current(m_window.get());
    return bar ? bar->text() : QString();
}

void StaffingSectionTest::aStationWithoutRequirements()
{
    // Set before open(), so the very first answer is the empty array.
    m_backend.list = Json::array();
    StaffingSection *section = open();
    QVERIFY(section);
    QWidget *detail = shown(window(), u"staffing-detail"_s);
    QVERIFY(detail);
    QVERIFY(waitForText(detail, u"Regel auswählen"_s));
    auto *state = qobject_cast<QLabel *>(shown(window(), u"staffing-save-state"_s));
    QVERIFY(state);
    QCOMPARE(state->text(), u"Gespeichert"_s);
    // With nothing to save the button must exist but be disabled; clean and empty look the same
    // here.
    QVERIFY(!findWidget<QAbstractButton>(window(), u"save-staffing"_s)->isEnabled());
    // The monostate alternative stands for no selection. Even the wide layout, which otherwise
    // selects the first row, has nothing to select in an empty list.
    QVERIFY(std::holds_alternative<std::monostate>(section->selection()));
}

void StaffingSectionTest::wideSelectsTheFirstRowAndShowsItsEditor()
{
    StaffingSection *section = open();
    QVERIFY(section);
    QCOMPARE(section->drafts().size(), 3);
    // The first row in display order, taken from rows() and not from drafts(), since rows are
    // grouped and each holds one or more drafts.
    const qint64 first = section->rows().constFirst().first()->key;
    QTRY_COMPARE(section->selectedKey(), std::optional<qint64>(first));
    QVERIFY(shown(window(), u"staffing-editor-"_s + QString::number(first)));
    QVERIFY(shown(window(), u"staffing-strip"_s));  // the month load under the editor
    QVERIFY(findByText(shown(window(), u"staffing-detail"_s), u"Regel bearbeiten"_s));

    // Another row: another editor, made anew under its own key.
    const qint64 night = section->drafts().at(1)->key;
    QVERIFY(click(shown(window(), u"staffing-row-"_s + QString::number(night))));
    QTRY_VERIFY(shown(window(), u"staffing-editor-"_s + QString::number(night)));
    QCOMPARE(section->selectedKey(), std::optional<qint64>(night));
    // Selecting only moves the view; it must not count as an edit.
    QVERIFY(!section->isDirty());
}

void StaffingSectionTest::templatesStartNewRequirements()
{
    StaffingSection *section = open();
    QVERIFY(section);
    // Right after loading, the last draft has the highest key. The added one is compared with it
    // below.
    const qint64 highest = section->drafts().constLast()->key;

    // Cancelled: nothing added, no key taken.
    QVERIFY(click(shown(window(), u"staffing-new"_s)));
    QWidget *dialog = shown(window(), u"staffing-templates"_s);
    QVERIFY(dialog);
    QVERIFY(click(shown(window(), u"staffing-template-cancel"_s)));
    QVERIFY(waitForWidgetGone(window(), u"staffing-templates"_s));
    QCOMPARE(section->drafts().size(), 3);
    QVERIFY(!section->isDirty());

    QVERIFY(click(shown(window(), u"staffing-new"_s)));
    QVERIFY(click(shown(window(), u"staffing-template-minimum"_s)));
    QVERIFY(click(shown(window(), u"staffing-template-next"_s)));
    QTRY_COMPARE(section->drafts().size(), 4);
    const StaffingRuleDraftPtr added = section->drafts().constLast();
    // Exactly one more than before: had the cancelled dialog used up a key, this would be highest
    // + 2.
    QCOMPARE(added->key, highest + 1);
    QCOMPARE(section->selectedKey(), std::optional<qint64>(added->key));
    QVERIFY(shown(window(), u"staffing-editor-"_s + QString::number(added->key)));
    QVERIFY(section->isDirty() && section->rulesEdited());
    // A new requirement exists only in the section until it is saved.
    QCOMPARE(puts().size(), 0);
}

void StaffingSectionTest::aCopyStandsBehindItsOriginal()
{
    // The third entry has a condition on shift type 3 and is the dependency row used in the second
    // half of the test.
    m_backend.list = Json::array({requirement(11, 1, 2), requirement(12, 3, 1),
                                  requirement(14, 1, 3, {{"whenShiftTypeId", 3}, {"whenCount", 2}})});
    StaffingSection *section = open();
    QVERIFY(section);
    const StaffingRuleDraftPtr first = section->drafts().at(0);
    QTRY_COMPARE(section->selectedKey(), std::optional<qint64>(first->key));
    QVERIFY(click(shown(window(), u"staffing-duplicate"_s)));
    QTRY_COMPARE(section->drafts().size(), 4);
    // The copy is inserted at index 1, directly after its original, and moves the others back: the
    // night requirement is now at 2 and the dependency at 3.
    const StaffingRuleDraftPtr copy = section->drafts().at(1);
    QVERIFY(copy != first);
    QVERIFY(copy->key > section->drafts().at(3)->key);  // a new key, never one in use
    // The identity describes what is demanded and leaves the key out, so original and copy are
    // equal here although they are two drafts.
    QCOMPARE(copy->identity(), first->identity());
    QCOMPARE(section->selectedKey(), std::optional<qint64>(copy->key));
    // Two requirements that demand the same are marked.
    QVERIFY(shown(window(), u"staffing-duplicates"_s));

    // A dependency row is extended by lines, not copied.
    const qint64 dependency = section->drafts().at(3)->key;
    QVERIFY(click(shown(window(), u"staffing-row-"_s + QString::number(dependency))));
    QTRY_VERIFY(shown(window(), u"staffing-editor-"_s + QString::number(dependency)));
    QWidget *copyButton = findWidget(shown(window(), u"staffing-detail"_s), u"staffing-duplicate"_s);
    QVERIFY(copyButton);
    QTRY_VERIFY(!copyButton->isEnabled());
    QVERIFY(copyButton->toolTip().contains(u"Abhängigkeiten über „+ Zeile“ erweitern"_s));
}

void StaffingSectionTest::editorTypesKeepADeactivatedType()
{
    // Type 7 ("S") was deactivated since; absences and free days are never offered.
    m_backend.list = Json::array({requirement(11, 7, 1), requirement(12, 1, 1)});
    StaffingSection *section = open();
    QVERIFY(section);
    // Reduces the types to their ids in the order offered, so that content and order can be
    // compared together.
    auto ids = [](const QList<ShiftTypeDto> &types) {
        QList<qint64> out;
        for (const ShiftTypeDto &type : types)
            out.append(type.id);
        return out;
    };
    const StaffingRuleDraftPtr old = section->drafts().at(0);
    // The types offered depend on the drafts being edited: only the one that already uses type 7
    // still gets it. Without it, the editor of the old requirement could not show its own value.
    const QList<qint64> forOld = ids(section->editorTypes({old}));
    const QList<qint64> forCurrent = ids(section->editorTypes({section->drafts().at(1)}));
    QVERIFY(forOld.contains(7));
    QCOMPARE(forOld.constLast(), qint64(7));  // after the work types
    QVERIFY(!forCurrent.contains(7));
    for (const qint64 never : {4, 6})
        QVERIFY(!forOld.contains(never) && !forCurrent.contains(never));
    // An exact comparison, so an additional type or a changed order is noticed as well.
    QCOMPARE(forCurrent, (QList<qint64>{1, 2, 3, 5}));
}

void StaffingSectionTest::removingARowSelectsItsNeighbour_data()
{
    QTest::addColumn<bool>("onlyOne");
    QTest::addColumn<int>("removed");   // row index
    QTest::addColumn<int>("selected");  // row index before the removal, -1 for nothing
    QTest::newRow("the last selects the one before") << false << 2 << 1;
    QTest::newRow("a middle one selects the next") << false << 1 << 2;
    QTest::newRow("the only one leaves nothing") << true << 0 << -1;
}

void StaffingSectionTest::removingARowSelectsItsNeighbour()
{
    QFETCH(bool, onlyOne);
    QFETCH(int, removed);
    QFETCH(int, selected);
    if (onlyOne)
        m_backend.list = Json::array({requirement(11, 1, 2)});
    StaffingSection *section = open();
    QVERIFY(section);
    // Kept from before the removal, because the expected selection is given as an index into the
    // old rows. Removing row 1 of 0, 1, 2 must select old row 2, which by then has moved up to
    // index 1.
    const QList<StaffingSection::Row> rows = section->rows();
    const qint64 removedKey = rows.at(removed).first()->key;
    // Clicked explicitly, since "staffing-remove" acts on the selected row and the wide layout
    // starts on the first one.
    QVERIFY(click(shown(window(), u"staffing-row-"_s + QString::number(removedKey))));
    QTRY_COMPARE(section->selectedKey(), std::optional<qint64>(removedKey));
    QVERIFY(click(shown(window(), u"staffing-remove"_s)));
    QTRY_VERIFY(section->rowWith(removedKey) == std::nullopt);
    if (selected < 0) {
        QVERIFY(std::holds_alternative<std::monostate>(section->selection()));
        QVERIFY(waitForText(shown(window(), u"staffing-detail"_s), u"Regel auswählen"_s));
    } else {
        QCOMPARE(section->selectedKey(), std::optional<qint64>(rows.at(selected).first()->key));
    }
    QVERIFY(section->isDirty());
    QCOMPARE(qobject_cast<QLabel *>(shown(window(), u"staffing-save-state"_s))->text(), u"Ungespeicherte Änderung"_s);
    // The guard must hear of the removal too, otherwise leaving the section would drop it without
    // a question.
    QVERIFY(scope().read(adminLeaveGuardProvider)->isMarked(section));
}

void StaffingSectionTest::aFurtherConditionLineCountsOneMore_data()
{
    QTest::addColumn<QString>("lastCount");
    QTest::addColumn<QString>("expected");
    // The next count is the last one plus one, after trimming: " 3 " gives 4. An empty or
    // unreadable count gives no number to continue from, so the new line starts at 1.
    QTest::newRow("empty") << QString() << u"1"_s;
    QTest::newRow("3") << u"3"_s << u"4"_s;
    QTest::newRow("blanks around 3") << u" 3 "_s << u"4"_s;
    QTest::newRow("no number") << u"x"_s << u"1"_s;
}

void StaffingSectionTest::aFurtherConditionLineCountsOneMore()
{
    QFETCH(QString, lastCount);
    QFETCH(QString, expected);
    m_backend.list = Json::array({requirement(11, 1, 2), requirement(14, 1, 3, {{"whenShiftTypeId", 3}, {"whenCount", 2}})});
    StaffingSection *section = open();
    QVERIFY(section);
    QCOMPARE(section->rows().size(), 2);
    const StaffingRuleDraftPtr dependency = section->drafts().at(1);
    // Written into the draft before its row is clicked, so the editor opens with this text. This
    // also allows input such as "x" without depending on what the field lets a user type.
    dependency->whenCountInput = lastCount;
    QVERIFY(click(shown(window(), u"staffing-row-"_s + QString::number(dependency->key))));
    QTRY_VERIFY(shown(window(), u"staffing-dep-add"_s));
    QVERIFY(click(shown(window(), u"staffing-dep-add"_s)));
    QTRY_COMPARE(section->drafts().size(), 3);
    const StaffingRuleDraftPtr added = section->drafts().at(2);
    QCOMPARE(added->whenCountInput, expected);
    QVERIFY(added->key > dependency->key);
    // The new line takes over the condition's shift type, which keeps it in the same row as the
    // line it follows.
    QCOMPARE(added->whenShiftTypeId, dependency->whenShiftTypeId);
    // One row still, the selection unchanged; the new line stands in the editor.
    QCOMPARE(section->rows().size(), 2);
    QCOMPARE(section->selectedKey(), std::optional<qint64>(dependency->key));
    QVERIFY(shown(window(), u"staffing-dep-"_s + QString::number(added->key)));
    QVERIFY(section->isDirty() && section->rulesEdited());
}

void StaffingSectionTest::removingAConditionLineKeepsTheRowSelected()
{
    // Entries 14 and 15 share the shift type 1 and the condition on type 3 and differ only in
    // their counts. They form one row with two lines, hence three drafts but two rows.
    m_backend.list = Json::array({requirement(11, 1, 2), requirement(14, 1, 3, {{"whenShiftTypeId", 3}, {"whenCount", 1}}),
                                  requirement(15, 1, 2, {{"whenShiftTypeId", 3}, {"whenCount", 2}})});
    StaffingSection *section = open();
    QVERIFY(section);
    QCOMPARE(section->rows().size(), 2);
    const StaffingRuleDraftPtr head = section->drafts().at(1);
    const StaffingRuleDraftPtr second = section->drafts().at(2);
    QVERIFY(click(shown(window(), u"staffing-row-"_s + QString::number(head->key))));
    QTRY_COMPARE(section->selectedKey(), std::optional<qint64>(head->key));
    // Each line has its own remove button named after its draft's key. It takes out this one line,
    // unlike "staffing-remove", which removes the selected row.
    QVERIFY(click(shown(window(), u"staffing-dep-"_s + QString::number(head->key) + u"-remove"_s)));
    QTRY_COMPARE(section->drafts().size(), 2);
    QVERIFY(!section->drafts().contains(head));
    // The selected line went: the row's remaining line is selected, in a new editor of its key.
    QCOMPARE(section->selectedKey(), std::optional<qint64>(second->key));
    QTRY_VERIFY(shown(window(), u"staffing-editor-"_s + QString::number(second->key)));
    QVERIFY(section->isDirty());
}

void StaffingSectionTest::aSettingChangedBackSendsNothing()
{
    StaffingSection *section = open();
    QVERIFY(section);
    QVERIFY(click(shown(window(), u"staffing-row-min-duty"_s)));
    // The loaded value is 300 minutes, shown as 5:00. Typing 6:00 makes it differ, and going back
    // to 5:00 leaves nothing to send.
    QVERIFY(typeInto(shown(window(), u"staffing-min-duty"_s), u"6:00"_s));
    QTRY_VERIFY(section->isDirty());
    QVERIFY(typeInto(shown(window(), u"staffing-min-duty"_s), u"5:00"_s));
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    // The message for a save without a list PUT; after one, the tests expect "Regeln gespeichert"
    // with the number of requirements instead.
    QTRY_COMPARE(snackText(), u"Besetzung gespeichert."_s);
    QVERIFY(!section->isDirty());
    QVERIFY(!section->isSaving());
    QCOMPARE(m_server->count("PUT", kStaffing), 0);
    QCOMPARE(m_server->count("PUT", kSettings), 0);
    // Even a save that sent nothing must clear the leave guard, or the user would be asked about
    // changes that do not exist.
    QVERIFY(!scope().read(adminLeaveGuardProvider)->hasUnsavedChanges());
}

void StaffingSectionTest::thePutCarriesTheWholeOrderedList()
{
    StaffingSection *section = open();
    QVERIFY(section);
    QVERIFY(toggleActive(section, 1));
    QTRY_VERIFY(section->isDirty());
    // Built before the click, because after the save the drafts are replaced by those made from
    // the answer.
    Json expected = Json::array();
    for (const StaffingRuleDraftPtr &draft : section->drafts())
        expected.push_back(draft->toDto().toUpsertJson());
    // Makes sure that the expected body really contains the edit. An inactive requirement is sent
    // along with active false and is not left out.
    QCOMPARE(expected.at(1).at("active").get<bool>(), false);
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    QTRY_COMPARE(snackText(), u"Regeln gespeichert (3)."_s);
    QCOMPARE(puts().size(), 1);
    // Compared as text, so a failure prints both bodies. The order of the entries counts, as the
    // server keeps the list in the order sent.
    QCOMPARE(QString::fromStdString(puts().constFirst().dump()), QString::fromStdString(expected.dump()));
    QCOMPARE(m_server->count("PUT", kSettings), 0);  // unchanged settings stay
    QVERIFY(!section->isDirty());
    QVERIFY(!section->isSaving());
    // The drafts are the server's answer now.
    QTRY_VERIFY(!section->drafts().isEmpty());
    // Read from the stored and returned list, so the switch must have survived the way to the
    // server and back.
    QCOMPARE(section->drafts().at(1)->active, false);
}

void StaffingSectionTest::refusedFieldsByPosition_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("marked");  // the draft that gets the message, -1: the notice
    // Positions count from 0 in the list as it was sent, so [2] is the third draft. A key that
    // leads to no draft must not lose its message; it goes to the notice instead.
    QTest::newRow("[2].minCount marks the third") << u"[2].minCount"_s << 2;
    QTest::newRow("[0] without a field") << u"[0]"_s << 0;
    QTest::newRow("[9] with five sent") << u"[9].minCount"_s << -1;
    // The number is larger than a signed 64-bit integer can hold (about 9.2 times ten to the
    // 18th), so reading the position must fail cleanly and not end up at some other draft.
    QTest::newRow("twenty digits") << u"[12345678901234567890].minCount"_s << -1;
    QTest::newRow("no position") << u"requirements"_s << -1;
}

void StaffingSectionTest::refusedFieldsByPosition()
{
    QFETCH(QString, key);
    QFETCH(int, marked);
    m_backend.list = five();
    // The nested braces make a JSON object with a single member: the key of this row and its
    // message.
    m_backend.putReply = refusal({{key.toStdString(), "Mindestens 1."}});
    StaffingSection *section = open();
    QVERIFY(section);
    QCOMPARE(section->drafts().size(), 5);
    QVERIFY(toggleActive(section, 4));
    QTRY_VERIFY(section->isDirty());
    // The drafts are shared pointers, so this copy of the list keeps the same objects. It serves
    // to show that the refusal neither replaced nor reordered them, and to reach the marked draft
    // by its position.
    const QList<StaffingRuleDraftPtr> sent = section->drafts();
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    QTRY_VERIFY(section->errorText());
    QTRY_VERIFY(!section->isSaving());
    QCOMPARE(puts().size(), 1);
    QVERIFY(section->isDirty());  // nothing was lost
    QVERIFY(section->drafts() == sent);
    const QString error = noticeText(window(), u"staffing-error"_s);
    if (marked >= 0) {
        // Everything after the first dot: "minCount" for "[2].minCount", and an empty string for
        // "[0]", where the message belongs to the requirement as a whole.
        const QString field = key.section(u'.', 1);
        QCOMPARE(sent.at(marked)->serverErrors, (StaffingFieldErrors{{field, u"Mindestens 1."_s}}));
        // The section moves the selection to the refused draft, so its editor is open even though
        // another row was selected when saving.
        QCOMPARE(section->selectedKey(), std::optional<qint64>(sent.at(marked)->key));
        // Only the general message, as the field's own text already stands in the editor.
        QCOMPARE(error, u"Die Regeln wurden nicht gespeichert."_s);
        QVERIFY(shown(window(), u"staffing-editor-"_s + QString::number(sent.at(marked)->key)));
        if (!field.isEmpty())
            QVERIFY(waitForText(shown(window(), u"staffing-detail"_s), u"Mindestens 1."_s));
        // An edit of the field removes its message.
        if (field == u"minCount"_s) {
            section->drafts().at(marked)->countInput = u"7"_s;
            auto *editor = shown(window(), u"staffing-editor-"_s + QString::number(sent.at(marked)->key))
                               ->findChild<StaffingRuleEditor *>();
            QVERIFY(editor);
            // Draft and callback are used directly, in the order an input would do it: first the
            // new text in the draft, then the report of which field changed. The report is what
            // removes the message.
            editor->inputs().changed(sent.at(marked), u"minCount"_s);
            QVERIFY(sent.at(marked)->serverErrors.isEmpty());
        }
    } else {
        for (const StaffingRuleDraftPtr &draft : sent)
            QVERIFY(draft->serverErrors.isEmpty());
        // No draft can show the field's text, so the notice adds it after the general message.
        QCOMPARE(error, u"Die Regeln wurden nicht gespeichert. Mindestens 1."_s);
    }
    QVERIFY(snackText().isEmpty());
}

void StaffingSectionTest::aNetworkFailureKeepsTheDrafts()
{
    // A 500 answer without a message or field errors. The section has to find a text of its own,
    // which is why only a non-empty error is required below.
    m_backend.putReply = Reply::json(500, {{"error", "BOOM"}});
    StaffingSection *section = open();
    QVERIFY(section);
    QVERIFY(toggleActive(section, 0));
    QTRY_VERIFY(section->isDirty());
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    QTRY_VERIFY(section->errorText());
    QTRY_VERIFY(!section->isSaving());
    QVERIFY(!section->errorText()->isEmpty());
    QVERIFY(section->isDirty() && section->rulesEdited());
    QCOMPARE(section->drafts().at(0)->active, false);
    // Saving again is possible: the next answer succeeds.
    m_backend.putReply.reset();
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    QTRY_COMPARE(snackText(), u"Regeln gespeichert (3)."_s);
    // The earlier error must not remain beside the success message.
    QVERIFY(!section->errorText());
}

void StaffingSectionTest::aFailureBeforeTheRequestLeavesTheSectionUsable()
{
    StaffingSection *section = open();
    QVERIFY(section);
    QVERIFY(toggleActive(section, 0));
    QTRY_VERIFY(section->isDirty());
    // The write facade cannot be had: the save fails before any request.
    scope().overrideWith(adminCommandsProvider, [](Ref &) -> std::shared_ptr<AdminCommands> {
        throw std::runtime_error("no commands");
    });
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    QTRY_VERIFY(!snackText().isEmpty());
    QVERIFY(!section->isSaving());
    QVERIFY(section->isDirty());
    QVERIFY(puts().isEmpty());
    QVERIFY(shown(window(), u"save-staffing"_s)->isEnabled());
}

void StaffingSectionTest::settingsStepAfterTheList_data()
{
    QTest::addColumn<bool>("settingsRefused");
    QTest::newRow("both saved") << false;
    QTest::newRow("settings refused") << true;
}

void StaffingSectionTest::settingsStepAfterTheList()
{
    QFETCH(bool, settingsRefused);
    // Only the settings step is refused. The list PUT before it is still stored, which produces a
    // save that is half done.
    if (settingsRefused)
        m_backend.settingsReply = Reply::json(409, {{"error", "CONFLICT"}, {"message", "Einstellungen sind gesperrt."}});
    StaffingSection *section = open();
    QVERIFY(section);
    QVERIFY(toggleActive(section, 0));
    QVERIFY(click(shown(window(), u"staffing-row-wish-free"_s)));
    QTRY_VERIFY(section->selection() == StaffingSection::Selection(StaffingSection::SettingSelection{StaffingSetting::WishFree}));
    QWidget *wishFree = shown(window(), u"staffing-settings-editor"_s);
    QVERIFY(wishFree);
    QLineEdit *field = wishFree->findChild<QLineEdit *>();
    QVERIFY(field);
    QVERIFY(typeInto(field, u"6"_s));
    // The backend holds 4, so 6 is a real difference and the settings have to be sent along.
    QTRY_VERIFY(section->settings()->differsFromSynced());
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    QTRY_VERIFY(!section->isSaving());
    QVERIFY(waitUntil([&] { return m_server->count("PUT", kSettings) == 1; }));

    QCOMPARE(puts().size(), 1);
    // The list went first and is synced from the answer.
    const Request settingsPut = *m_server->last("PUT", kSettings);
    QCOMPARE(settingsPut.json().at("maxWishFreePerMonth").get<qint64>(), 6);
    // Holds in both rows: the list is clean as soon as it is stored, whatever becomes of the
    // settings. Another save would then have only the settings left to send.
    QVERIFY(!section->rulesEdited());
    QCOMPARE(section->drafts().at(0)->active, false);
    if (settingsRefused) {
        QVERIFY(section->isDirty());
        // The section stays dirty on account of the settings alone, and the server's message is
        // shown unchanged.
        QCOMPARE(section->errorText(), std::optional<QString>(u"Einstellungen sind gesperrt."_s));
        QCOMPARE(noticeText(window(), u"staffing-error"_s), u"Einstellungen sind gesperrt."_s);
        QVERIFY(snackText().isEmpty());
        QVERIFY(scope().read(adminLeaveGuardProvider)->isMarked(section));
    } else {
        // The success message comes only after both steps.
        QTRY_COMPARE(snackText(), u"Regeln gespeichert (3)."_s);
        QVERIFY(!section->isDirty());
        QVERIFY(!section->errorText());
    }
}

void StaffingSectionTest::aNewerListWhileDirtyWaitsForDiscard()
{
    StaffingSection *section = open();
    QVERIFY(section);
    QVERIFY(toggleActive(section, 0));
    QTRY_VERIFY(section->isDirty());
    // Holds the edited drafts as shared pointers, so the comparisons below tell whether these same
    // objects are still in use.
    const QList<StaffingRuleDraftPtr> edited = section->drafts();

    // Another administrator saved meanwhile: the station has one requirement more.
    m_backend.list.push_back(requirement(15, 2, 4));
    const int gets = m_server->count("GET", kStaffing);
    scope().invalidate(staffingProvider(kStation));
    // The new request and its data are awaited first. Checking the drafts earlier would succeed
    // merely because the newer list had not arrived yet.
    QTRY_COMPARE(m_server->count("GET", kStaffing), gets + 1);
    QTRY_VERIFY(scope().read(staffingProvider(kStation)).hasData());
    QCOMPARE(scope().read(staffingProvider(kStation)).value().size(), 4);
    // The provider now holds four requirements while the section keeps its three edited ones;
    // replacing them here would lose the edit.
    QVERIFY(section->drafts() == edited);
    QVERIFY(section->isDirty());

    QVERIFY(click(shown(window(), u"discard-staffing"_s)));
    // Discarding goes to the newest list delivered, not back to the one the edit began with, so
    // the fourth requirement appears now.
    QTRY_COMPARE(section->drafts().size(), 4);
    QVERIFY(!section->isDirty());
    QCOMPARE(section->drafts().at(0)->active, true);
    // Keys are never reused.
    for (const StaffingRuleDraftPtr &draft : section->drafts()) {
        for (const StaffingRuleDraftPtr &old : edited)
            QVERIFY(draft->key != old->key);
    }
    // An equal list delivered again is a new delivery: clean, it is synced.
    const QList<StaffingRuleDraftPtr> discarded = section->drafts();
    scope().invalidate(staffingProvider(kStation));
    // The contents are equal, but the list compares pointers, so new draft objects show that the
    // delivery was taken.
    QTRY_VERIFY(section->drafts() != discarded);
    QCOMPARE(section->drafts().size(), 4);
}

void StaffingSectionTest::theSyncAfterSaveTakesTheRefreshedList()
{
    StaffingSection *section = open();
    QVERIFY(section);
    // Remembered as a key for the click and as position 1 for later: the stored entries get new
    // ids and the drafts new keys, so only the position can carry the selection over.
    const qint64 selectedBefore = section->drafts().at(1)->key;
    QVERIFY(click(shown(window(), u"staffing-row-"_s + QString::number(selectedBefore))));
    QVERIFY(toggleActive(section, 1));
    QTRY_VERIFY(section->isDirty());
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    QTRY_COMPARE(snackText(), u"Regeln gespeichert (3)."_s);
    // The answer, then the refreshed list: each synced once, the selection kept by position.
    QTRY_VERIFY(m_server->count("GET", kStaffing) >= 2);
    QVERIFY(waitUntil([&] { return scope().read(staffingProvider(kStation)).hasData(); }));
    QTRY_COMPARE(section->drafts().size(), 3);
    const qint64 afterRefresh = section->drafts().at(1)->key;
    QCOMPARE(section->selectedKey(), std::optional<qint64>(afterRefresh));
    // Drafts made by the sync get higher keys, so this also shows that the old draft has been
    // replaced.
    QVERIFY(afterRefresh > selectedBefore);
    QVERIFY(!section->isDirty());
}

void StaffingSectionTest::incompleteEntriesSendNothing()
{
    StaffingSection *section = open();
    QVERIFY(section);
    // Emptied directly in the draft, which does not go through the editor. The toggle on another
    // draft then makes the section dirty so that it can be saved.
    section->drafts().at(2)->countInput.clear();
    QVERIFY(toggleActive(section, 0));
    QTRY_VERIFY(section->isDirty());
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    QTRY_VERIFY(section->validationShown());
    // The selection goes to the incomplete draft, not to the one toggled just before.
    QCOMPARE(section->selectedKey(), std::optional<qint64>(section->drafts().at(2)->key));
    QCOMPARE(noticeText(window(), u"staffing-invalid"_s),
             u"Eine Regel ist unvollständig – bitte die markierten Felder prüfen."_s);
    QCOMPARE(puts().size(), 0);
    QVERIFY(!section->isSaving());

    // Two incomplete: counted.
    section->drafts().at(1)->countInput.clear();
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    QTRY_COMPARE(noticeText(window(), u"staffing-invalid"_s),
                 u"2 Regeln sind unvollständig – bitte die markierten Felder prüfen."_s);
    QCOMPARE(section->selectedKey(), std::optional<qint64>(section->drafts().at(1)->key));

    // Rules complete, a setting not: the setting is selected and its notice stands.
    section->drafts().at(1)->countInput = u"1"_s;
    section->drafts().at(2)->countInput = u"3"_s;
    // Five minutes is not accepted as a minimum duty. A setting that fails the check stops the
    // list as well, so neither PUT may be sent.
    section->settings()->setMinDutyText(u"0:05"_s);
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    QTRY_VERIFY(section->selection()
                == StaffingSection::Selection(StaffingSection::SettingSelection{StaffingSetting::MinDuty}));
    QCOMPARE(noticeText(window(), u"staffing-settings-invalid"_s),
             u"Die Einstellungen sind unvollständig – bitte die markierten Felder prüfen."_s);
    QVERIFY(findByText(shown(window(), u"staffing-detail"_s), u"Einstellung bearbeiten"_s));
    QCOMPARE(puts().size(), 0);
    QCOMPARE(m_server->count("PUT", kSettings), 0);
}

void StaffingSectionTest::theSuggestionAppends_data()
{
    QTest::addColumn<qint64>("persons");
    QTest::addColumn<qint64>("dgkp");
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<QString>("start");
    // The first count is always added and kept within 1 to 100, so 0 becomes 1. The DGKP count
    // adds a second requirement only if it is not 0, and 140 is cut to 100.
    QTest::newRow("DGKP 0") << qint64(4) << qint64(0) << QList<qint64>{4} << u"Neue Regel aus dem Rechner: "_s;
    QTest::newRow("DGKP 3") << qint64(5) << qint64(3) << QList<qint64>{5, 3} << u"2 neue Regeln aus dem Rechner: "_s;
    QTest::newRow("raised to 1, lowered to 100") << qint64(0) << qint64(140) << QList<qint64>{1, 100}
                                                 << u"2 neue Regeln aus dem Rechner: "_s;
}

void StaffingSectionTest::theSuggestionAppends()
{
    QFETCH(qint64, persons);
    QFETCH(qint64, dgkp);
    QFETCH(QList<qint64>, counts);
    QFETCH(QString, start);
    StaffingSection *section = open();
    QVERIFY(section);
    const QList<StaffingRuleDraftPtr> before = section->drafts();
    const StaffingSuggestion suggestion{.stationId = kStation, .persons = persons, .dgkpPersons = dgkp, .perDay8h = 4.2};
    // Set while the section is already open, so it has to react to the change and not just look
    // once when it is created.
    scope().controller(pendingStaffingSuggestionProvider).set(suggestion);
    QTRY_COMPARE(section->drafts().size(), before.size() + counts.size());
    QVERIFY(section->drafts().mid(0, before.size()) == before);  // nothing existing changes
    for (qsizetype i = 0; i < counts.size(); ++i) {
        const StaffingRuleDraftPtr &added = section->drafts().at(before.size() + i);
        QCOMPARE(added->count(), std::optional<qint64>(counts.at(i)));
        QVERIFY(added->target == StaffingTarget::Window);
        QCOMPARE(added->startInput, u"07:00"_s);
        QCOMPARE(added->endInput, u"19:30"_s);
        // The first requirement asks for persons of no particular qualification, the second for
        // DGKP within the same window.
        QVERIFY(added->qualification == (i == 0 ? std::nullopt : std::optional(Qualification::Dgkp)));
        QVERIFY(added->days == StaffingDays::everyDay());
    }
    QCOMPARE(section->selectedKey(), std::optional<qint64>(section->drafts().at(before.size())->key));
    // Taking the suggestion clears the provider; if it stayed, the same requirements could be
    // appended a second time.
    QVERIFY(!scope().read(pendingStaffingSuggestionProvider));  // taken
    QVERIFY(section->isDirty());
    QCOMPARE(puts().size(), 0);  // nothing written before "Speichern"
    // Only the beginning is compared, which is the part that depends on the number of requirements
    // added.
    QVERIFY(noticeText(window(), u"staffing-suggestion"_s).startsWith(start));
}

void StaffingSectionTest::aSuggestionForAnotherStationStays()
{
    StaffingSection *section = open();
    QVERIFY(section);
    const StaffingSuggestion elsewhere{.stationId = 8, .persons = 3, .dgkpPersons = 1};
    scope().controller(pendingStaffingSuggestionProvider).set(elsewhere);
    // The wait is expected to run out: for 300 ms nothing may be added. Its length is a compromise
    // between noticing a late reaction and keeping the test short.
    QVERIFY(!waitUntil([&] { return section->drafts().size() != 3; }, 300));
    // Left in the provider so that the section of station 8 can still take it.
    QVERIFY(scope().read(pendingStaffingSuggestionProvider) == std::optional<StaffingSuggestion>(elsewhere));
    QVERIFY(!section->isDirty());
}

void StaffingSectionTest::theSectionIsReadOnlyWhileSaving()
{
    // Keeps the answer back long enough to look at the section while the save is running.
    m_backend.putDelayMs = 800;
    StaffingSection *section = open();
    QVERIFY(section);
    QVERIFY(toggleActive(section, 0));
    QTRY_VERIFY(section->isDirty());
    // Taken before the save, since the sync afterwards changes the keys. The selection is set here
    // because the wide layout has chosen the first row.
    const QString editorKey = u"staffing-editor-"_s + QString::number(*section->selectedKey());
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    QTRY_VERIFY(section->isSaving());
    QWidget *editor = shown(window(), editorKey);
    QVERIFY(editor);
    QVERIFY(!editor->findChild<StaffingRuleEditor *>()->inputs().enabled);
    // A stepper that belongs to a hidden part of the editor does no harm, so each one only has to
    // be either disabled or invisible.
    for (NumberStepper *stepper : editor->findChildren<NumberStepper *>())
        QVERIFY(!stepper->isEnabled() || !stepper->isVisible());
    for (const QString &key : {u"staffing-duplicate"_s, u"staffing-remove"_s, u"discard-staffing"_s, u"staffing-new"_s})
        QVERIFY2(!shown(window(), key)->isEnabled(), qPrintable(key));
    QVERIFY(findWidget<BusyButton>(window(), u"save-staffing"_s)->isBusy());
    // An explicit limit well above the 800 ms delay of the answer.
    QTRY_VERIFY_WITH_TIMEOUT(!section->isSaving(), 5000);
    QTRY_VERIFY(shown(window(), u"staffing-remove"_s)->isEnabled());
    QCOMPARE(puts().size(), 1);
}

void StaffingSectionTest::theDirtyMarkFollowsTheLeaveGuard()
{
    // Held as a shared pointer so that the guard can be asked after the section is gone.
    const std::shared_ptr<AdminLeaveGuard> guard = scope().read(adminLeaveGuardProvider);
    {
        StaffingSection *section = open();
        QVERIFY(section);
        QVERIFY(!guard->isMarked(section));
        QVERIFY(toggleActive(section, 0));
        QTRY_VERIFY(guard->isMarked(section));
        QVERIFY(click(shown(window(), u"discard-staffing"_s)));
        QTRY_VERIFY(!guard->isMarked(section));
        QVERIFY(toggleActive(section, 0));
        QTRY_VERIFY(guard->isMarked(section));
        // Deleted directly while marked. Qt takes a destroyed child out of its parent and its
        // layout, so the window does not delete it again in cleanup.
        delete section;
    }
    // A section that ends takes its mark along.
    QVERIFY(!guard->hasUnsavedChanges());
}

void StaffingSectionTest::narrowTapOpensThePageAndDeleteClosesIt()
{
    StaffingSection *section = open(QSize(400, 700));
    QVERIFY(section);
    QVERIFY(!section->isWide());
    QVERIFY(std::holds_alternative<std::monostate>(section->selection()));  // narrow never selects by itself
    // Looked up with findWidget, because shown() would wait for a visibility that must not come.
    // While nothing has changed, the narrow layout hides the bar.
    QVERIFY(!findWidget(window(), u"staffing-save-bar"_s)->isVisible());
    const qint64 night = section->drafts().at(1)->key;
    QVERIFY(click(shown(window(), u"staffing-row-"_s + QString::number(night))));
    QTRY_VERIFY(section->isPageOpen());
    QVERIFY(shown(window(), u"staffing-page"_s));
    QVERIFY(shown(window(), u"staffing-editor-"_s + QString::number(night)));
    auto *title = qobject_cast<QLabel *>(shown(window(), u"detail-page-title"_s));
    QVERIFY(title);
    QCOMPARE(title->text(), u"Regel bearbeiten"_s);

    QVERIFY(click(shown(window(), u"staffing-remove"_s)));
    // With its requirement gone the page has nothing left to show, so it closes and gives the list
    // back.
    QTRY_VERIFY(!section->isPageOpen());
    QCOMPARE(section->drafts().size(), 2);
    QVERIFY(!section->rowWith(night));
    // Dirty: the save bar stands under the list.
    QTRY_VERIFY(findWidget(window(), u"staffing-save-bar"_s)->isVisible());
}

void StaffingSectionTest::narrowIncompleteSaveOpensThePageAtTheFirst()
{
    StaffingSection *section = open(QSize(400, 700));
    QVERIFY(section);
    section->drafts().at(2)->countInput.clear();
    // The edit makes the save bar appear, and on the narrow layout this is the way to save from
    // the list.
    QVERIFY(toggleActive(section, 0));
    QTRY_VERIFY(findWidget(window(), u"staffing-save-bar"_s)->isVisible());
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    QTRY_VERIFY(section->isPageOpen());
    QCOMPARE(section->selectedKey(), std::optional<qint64>(section->drafts().at(2)->key));
    QVERIFY(shown(window(), u"staffing-editor-"_s + QString::number(section->drafts().at(2)->key)));
    QWidget *page = shown(window(), u"staffing-page"_s);
    QVERIFY(page);
    // Searched inside the page, since a notice on the list underneath would not be seen by the
    // user.
    QCOMPARE(noticeText(page, u"staffing-invalid"_s),
             u"Eine Regel ist unvollständig – bitte die markierten Felder prüfen."_s);
    QCOMPARE(puts().size(), 0);

    // Mended on the page, its own "Speichern" sends and closes it.
    section->drafts().at(2)->countInput = u"2"_s;
    // The button is looked up through the page itself: the section's save bar has one of the same
    // name, and this test is about the one on the page.
    const QList<DetailPage *> pages = detailPagesOver(detailHostOf(section));
    QCOMPARE(pages.size(), 1);
    auto *pageSave = pages.constFirst()->findChild<BusyButton *>(u"save-staffing"_s);
    QVERIFY(pageSave);
    QVERIFY(pageSave->height() >= StaffingSection::kPageSaveHeight);
    QVERIFY(click(pageSave));
    QTRY_COMPARE(snackText(), u"Regeln gespeichert (3)."_s);
    QTRY_VERIFY(!section->isPageOpen());
}

void StaffingSectionTest::aFailedLoadOffersTheRetry()
{
    // The first GET fails and the second delivers the list. This replaces the handler that Backend
    // registered for the path.
    m_server->onSequence("GET", kStaffing, {Reply::json(500, {{"error", "BOOM"}}), Reply::json(threeGroups())});
    auto *column = new QVBoxLayout(m_window.get());
    // Assembled by hand instead of with open(), which waits for a visible list and would give up
    // here.
    auto *section = new StaffingSection(scope(), kStation, m_window.get());
    column->addWidget(section);
    m_window->resize(1280, 820);
    m_window->show();
    QWidget *retry = waitForText(window(), u"Erneut versuchen"_s);
    QVERIFY(retry);
    // The list may either not exist yet or be hidden; both are right as long as the failure stands
    // in its place.
    QVERIFY(!findWidget(window(), u"staffing-list"_s) || !findWidget(window(), u"staffing-list"_s)->isVisible());
    // Counted before the retry, so the check at the end proves a new request and not the one from
    // the first load.
    const int typeLoads = m_server->count("GET", u"/api/stations/7/shift-types"_s);
    QVERIFY(click(retry));
    QVERIFY(shown(window(), u"staffing-list"_s));
    QTRY_COMPARE(section->drafts().size(), 3);
    QVERIFY(m_server->count("GET", u"/api/stations/7/shift-types"_s) > typeLoads);  // both are loaded again
}

void StaffingSectionTest::failedSettingsDoNotStopTheSection()
{
    // Replaces the handler set in init before the section is opened. Requirements and shift types
    // still load, so open() succeeds.
    m_server->on("GET", kSettings, Reply::json(500, {{"error", "BOOM"}}));
    StaffingSection *section = open();
    QVERIFY(section);
    QCOMPARE(section->drafts().size(), 3);
    QVERIFY(!section->settings()->isLoaded());
    QVERIFY(shown(window(), u"staffing-settings-failure"_s));
    QVERIFY(!findWidget(window(), u"staffing-row-min-duty"_s) || !findWidget(window(), u"staffing-row-min-duty"_s)->isVisible());
    // The rules are saved; the settings are neither tested nor sent.
    QVERIFY(toggleActive(section, 2));
    QTRY_VERIFY(section->isDirty());
    QVERIFY(click(shown(window(), u"save-staffing"_s)));
    QTRY_COMPARE(snackText(), u"Regeln gespeichert (3)."_s);
    // Settings that were never loaded have no known state on the server; sending them could
    // overwrite the real values.
    QCOMPARE(m_server->count("PUT", kSettings), 0);
    QVERIFY(!section->isDirty());

    // Its retry loads them again.
    m_server->on("GET", kSettings, [this](const Request &) { return Reply::json(m_backend.settings); });
    QVERIFY(click(shown(window(), u"staffing-settings-retry"_s)));
    QTRY_VERIFY(section->settings()->isLoaded());
    QVERIFY(shown(window(), u"staffing-row-min-duty"_s));
}

void StaffingSectionTest::everyStopIsNamedInReadingOrder()
{
    m_backend.list = Json::array({requirement(11, 1, 2), requirement(14, 1, 3, {{"whenShiftTypeId", 3}, {"whenCount", 2}})});
    StaffingSection *section = open();
    QVERIFY(section);
    const qint64 dependency = section->drafts().at(1)->key;
    QVERIFY(click(shown(window(), u"staffing-row-"_s + QString::number(dependency))));
    QTRY_VERIFY(shown(window(), u"staffing-editor-"_s + QString::number(dependency)));
    // The edit enables the buttons of the save bar; a disabled widget takes no focus and would be
    // missing from the stops.
    QVERIFY(toggleActive(section, 0));
    QTRY_VERIFY(shown(window(), u"discard-staffing"_s));
    QVERIFY(waitUntil([&] { return shown(window(), u"discard-staffing"_s)->isEnabled(); }));

    const QList<QWidget *> stops = tabStops(window());
    // Guards the loop below, which would pass without checking anything if the list of stops were
    // empty.
    QVERIFY(stops.size() > 10);
    for (QWidget *stop : stops)
        QVERIFY2(!accessibleName(stop).isEmpty(), qPrintable(stop->objectName() + u' ' + stop->metaObject()->className()));
    // The list, then the detail pane, then the save bar.
    const auto indexOf = [&stops](const QString &name) {
        for (qsizetype i = 0; i < stops.size(); ++i) {
            if (stops.at(i)->objectName() == name)
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype list = indexOf(u"staffing-new"_s);
    const qsizetype remove = indexOf(u"staffing-remove"_s);
    const qsizetype discard = indexOf(u"discard-staffing"_s);
    // Checked before the order, because a missing first stop with -1 would otherwise count as
    // standing before the others.
    QVERIFY(list >= 0 && remove >= 0 && discard >= 0);
    QVERIFY(list < remove);
    QVERIFY(remove < discard);
}

VELMORANTHIX_TEST_MAIN(StaffingSectionTest)

} // namespace staffing_section_test
#include "staffing_section_test.moc"
