// The calculator screen headless against the loopback server: debounced and
// immediate previews, answers out of order, invalid input, the server's field
// errors and which edits clear them, the save state, the dirty mark, the
// leave question, the adoption's questions, the rights gate, the inputs
// locked during a save and the reset question.

#include "features/admin/staffing/calculator/staffing_calculator_screen.h"

#include "features/admin/admin_leave_guard.h"
#include "features/admin/admin_providers.h"
#include "features/admin/calculator/staffing_suggestion.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/format/formatters.h"
#include "core/session/session_controller.h"
#include "core/widgets/admin_save_bar.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"

#include "support/samples/calculator_samples.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace staffing_calculator_screen_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace testing_support;

namespace {

// Full paths as the server sees them; the ApiClient set up in init() already has the /api part in
// its base address.
const QString kCalculator = u"/api/stations/7/staffing-calculator"_s;
const QString kPreview = u"/api/stations/7/staffing-calculator/preview"_s;

// Despite its name it builds a session for whichever role is passed; the rights test uses it with
// Employee. The role is entered twice, in the organization's station list and in the selected
// station, and the two must agree.
Session stationAdmin(StationRole role = StationRole::StationAdmin)
{
    Session session;
    session.user.id = 201;
    session.user.displayName = u"Eva Berger"_s;
    MeOrganization organization;
    organization.organizationId = 3;
    organization.role = OrgRole::Member;
    organization.status = MembershipStatus::Active;
    organization.stations = {{7, u"Wohnbereich Nord"_s, role}};
    session.organization = organization;
    session.station = StationChoice{7, u"Wohnbereich Nord"_s, role};
    return session;
}

// The first label under root whose text holds part.
QLabel *labelHolding(QWidget *root, const QString &part)
{
    // The search starts at root's window and not at root, so labels anywhere in that window count,
    // including those of a question opened over the page.
    for (QLabel *label : root->window()->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text().contains(part))
            return label;
    }
    return nullptr;
}

QString labelText(QWidget *root, const QString &key)
{
    auto *label = findWidget<QLabel>(root, key);
    return label ? label->text() : u"<none>"_s;
}

Json fieldErrorReply(std::initializer_list<std::pair<const char *, const char *>> fields,
                     const std::string &message = "Eingaben unvollständig.")
{
    // Made an object explicitly, because a default Json is null and would be sent as null if the
    // list were empty.
    Json errors = Json::object();
    for (const auto &[key, text] : fields)
        errors[key] = text;
    return {{"error", "VALIDATION_ERROR"}, {"message", message}, {"fieldErrors", errors}};
}

// Changes one figure of the sample, so that a test can tell from a single label which answer is on
// screen.
StaffingCalculatorDto withRequired(double required)
{
    StaffingCalculatorDto state = sampleCalculatorState();
    state.result.requiredFte = required;
    return state;
}

// Null when there is no scroll area of that name.
QScrollBar *barOf(QWidget *root, const QString &area)
{
    auto *scroll = findWidget<QScrollArea>(root, area);
    return scroll ? scroll->verticalScrollBar() : nullptr;
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function and each data row. Every run
// therefore has a server, a provider scope and a window of its own; only the calculator timings
// are shared and have to be restored.
class StaffingCalculatorScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void quickDigitsSendOnePreview();
    void theSwitchPreviewsAtOnce();
    void onlyTheLatestAnswerCounts();
    void aPreviewWithoutItsScopeEndsTheUpdate();
    void invalidInputSendsNothing();
    void fieldErrorsAtTheFieldOrInTheNotice_data();
    void fieldErrorsAtTheFieldOrInTheNotice();
    void editsClearTheirRelatedErrors_data();
    void editsClearTheirRelatedErrors();
    void saveStateBeforeAndAfterSaving();
    void typingTheOldValueBackIsClean();
    void backWhileDirtyAsksAndKeepsEditing();
    void adoptionOfferAndQuestion();
    void withoutTheRightNothingIsSent_data();
    void withoutTheRightNothingIsSent();
    void inputsAreLockedWhileSaving();
    void theResetQuestionNamesTheServersReduction();
    void theLayoutByWidthAndItsScrolling_data();
    void aFailedLoadOffersARetry();
    void aNewServerStateWaitsUntilThePageIsClean();
    void theLayoutByWidthAndItsScrolling();

private:
    // Shows the screen with the given state as the server's reply and returns its page, or null if
    // the inputs do not appear in time.
    CalculatorPage *open(const StaffingCalculatorDto &state = sampleCalculatorState());
    QLineEdit *edit(const QString &key) const { return findWidget<QLineEdit>(m_window.get(), key); }
    // Counts from the start of the test, so a second preview shows as 2 and not as another 1.
    [[nodiscard]] int previews() const { return m_server->count("POST", kPreview); }

    // Declared in order of dependence. Members are destroyed in reverse, so the window goes before
    // the scope and the scope before the server, the same order that cleanup() follows.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
    CalculatorTimings m_timings;
};

void StaffingCalculatorScreenTest::init()
{
    m_timings = calculatorTimings();
    // Short enough to keep the tests quick, yet long enough for digits typed in one go to fall
    // into a single wait. Tests that must rule out a delayed preview raise it to 60 s.
    calculatorTimings().previewDebounce = 80ms;
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    ProviderScope &scope = m_env->scope();
    scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // The session is watched, not copied once, so setting testSessionProvider later in a test
    // reaches a screen that is already open.
    scope.overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    scope.controller(testSessionProvider).set(stationAdmin());
    // The default answer to a preview; a test that needs another registers it over this one. The
    // load has no reply here, because open() registers it with the state it is given.
    m_server->on("POST", kPreview, Reply::json(sampleCalculatorState().toJson()));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 820);
}

void StaffingCalculatorScreenTest::cleanup()
{
    // The page goes while its scope still exists, and the scope's client while the server still
    // exists.
    m_window.reset();
    m_env.reset();
    m_server.reset();
    calculatorTimings() = m_timings;
}

// May be called once per test, since a widget takes only one layout. It also registers the load
// reply, so a test that wants a different reply for a later load must register that after this
// call.
CalculatorPage *StaffingCalculatorScreenTest::open(const StaffingCalculatorDto &state)
{
    m_server->on("GET", kCalculator, Reply::json(state.toJson()));
    // The window is the parent and owns the screen, so nothing here has to be deleted by hand.
    auto *screen = new StaffingCalculatorScreen(m_env->scope(), m_window.get());
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    m_window->show();
    if (!waitForWidget(m_window.get(), u"calc-residents-3"_s, 8000))
        return nullptr;
    return screen->page();
}

void StaffingCalculatorScreenTest::quickDigitsSendOnePreview()
{
    CalculatorPage *page = open();
    QVERIFY(page);
    QVERIFY(settle(m_env->scope()));
    // Loading alone asks for no preview; without this check the count of 1 below could come from
    // opening the page.
    QCOMPARE(previews(), 0);

    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"123"_s));
    // The mark is set with the first keystroke, while the request is still waiting for the
    // debounce to end.
    QVERIFY(page->isUpdating());
    QTRY_COMPARE(previews(), 1);
    QTRY_VERIFY(!page->isUpdating());
    // A second look after everything has finished, because QTRY_COMPARE stops at the first moment
    // the count is 1 and would miss a further preview.
    QVERIFY(settle(m_env->scope()));
    QCOMPARE(previews(), 1);
    const Json body = m_server->last("POST", kPreview)->json();
    // The request carries the finished number 123, not the 1 or 12 it passed through. The index
    // into residents is the care level that also ends the field's name.
    QCOMPARE(body["residents"][3].get<int>(), 123);
}

void StaffingCalculatorScreenTest::theSwitchPreviewsAtOnce()
{
    calculatorTimings().previewDebounce = 60s;  // only an immediate preview can arrive in time
    CalculatorPage *page = open();
    QVERIFY(page);
    QVERIFY(settle(m_env->scope()));
    auto *toggle = findWidget<QAbstractButton>(m_window.get(), u"calc-override-limits"_s);
    QVERIFY(toggle);
    QVERIFY(click(toggle));
    // QTRY_COMPARE gives up after 5 s by default, far short of the 60 s debounce, so a delayed
    // preview would fail here.
    QTRY_COMPARE(previews(), 1);
    QCOMPARE(m_server->last("POST", kPreview)->json()["overrideLimits"].get<bool>(), true);
}

void StaffingCalculatorScreenTest::onlyTheLatestAnswerCounts()
{
    int answered = 0;
    m_server->on("POST", kPreview, [&answered](const HttpTestServer::Request &) {
        // The first answer comes last.
        return ++answered == 1 ? Reply::json(withRequired(11).toJson()).delayed(1500)
                               : Reply::json(withRequired(22).toJson());
    });
    CalculatorPage *page = open();
    QVERIFY(page);
    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"9"_s));
    // The first request must be out before the next typing, otherwise the debounce would merge
    // both edits into one preview and nothing could overtake.
    QTRY_COMPARE(previews(), 1);
    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"10"_s));
    QTRY_COMPARE(previews(), 2);
    QTRY_COMPARE(labelText(m_window.get(), u"calc-required-fte"_s), u"22,00 VZÄ"_s);
    // The first answer is still on its way at this point; an outdated request does not keep the
    // update mark on.
    QVERIFY(!page->isUpdating());
    QVERIFY(settle(m_env->scope()));  // the late first answer is in
    QCOMPARE(labelText(m_window.get(), u"calc-required-fte"_s), u"22,00 VZÄ"_s);
    // The page's state is checked besides the label, so the late 11 may not have replaced it
    // unseen.
    QCOMPARE(page->shownState()->result.requiredFte, 22.0);
    QVERIFY(!page->isUpdating());
}

void StaffingCalculatorScreenTest::invalidInputSendsNothing()
{
    CalculatorPage *page = open();
    QVERIFY(page);
    QVERIFY(settle(m_env->scope()));
    // The comma is the decimal sign here, so two of them make no number, while the 1,8 typed later
    // is sent as 1.8.
    QVERIFY(typeInto(edit(u"calc-ratio-4"_s), u"1,2,3"_s));
    // No preview is scheduled for invalid input. The page shows calc-stale instead, since the
    // results no longer belong to what the fields say.
    QVERIFY(!page->isUpdating());
    QVERIFY(waitForWidget(m_window.get(), u"calc-stale"_s));
    // Saving is held back on the client: the click brings the notice and, as the counts below
    // show, no PUT.
    QVERIFY(clickNamed(m_window.get(), u"calc-save"_s));
    auto *notice = waitForWidget<NoticeBox>(m_window.get(), u"calc-error"_s);
    QVERIFY(notice);
    QCOMPARE(notice->message(), u"Bitte die markierten Felder prüfen."_s);
    QVERIFY(settle(m_env->scope()));
    QCOMPARE(previews(), 0);
    QCOMPARE(m_server->count("PUT", kCalculator), 0);

    QVERIFY(typeInto(edit(u"calc-ratio-4"_s), u"1,8"_s));
    // Correcting the field is enough to start a preview again, and its answer takes the stale mark
    // away.
    QTRY_COMPARE(previews(), 1);
    QCOMPARE(m_server->last("POST", kPreview)->json()["ratios"][4].get<double>(), 1.8);
    QVERIFY(waitForWidgetGone(m_window.get(), u"calc-stale"_s));
}

// Written for a bug: the "updating" mark stayed on for good.
void StaffingCalculatorScreenTest::aPreviewWithoutItsScopeEndsTheUpdate()
{
    CalculatorPage *page = open();
    QVERIFY(page);
    QTRY_VERIFY(!page->isUpdating());
    const int sent = previews();
    // The hour keeps the timer from firing during the test. The call only sets the page to
    // updating, and _preview() is then run by hand at the chosen moment.
    page->_schedulePreview(std::chrono::hours(1));
    QVERIFY(page->isUpdating());
    // Breaks the usual order on purpose: the page outlives its scope. The reset in cleanup() then
    // finds an empty pointer and does nothing.
    m_env.reset();  // the signed-in scope went: the preview cannot ask
    page->_preview();
    QTRY_VERIFY(!page->isUpdating());
    // The server is still running, so an unchanged count proves that no request went out.
    QCOMPARE(previews(), sent);
}

void StaffingCalculatorScreenTest::fieldErrorsAtTheFieldOrInTheNotice_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("fieldLine");  // the error line that shows it, or empty
    QTest::addColumn<QString>("notice");     // the error notice, or empty
    QTest::addColumn<QString>("message");    // the server's own message

    const QString incomplete = u"Eingaben unvollständig."_s;
    // The error line is named after the server's key, calc-error- followed by residents[3]. An
    // error with a line of its own stays out of the notice.
    QTest::newRow("a level's residents") << u"residents[3]"_s << u"calc-error-residents[3]"_s << QString()
                                         << incomplete;
    // An error without a line at a field goes into the notice, where its text follows the server's
    // message after one blank.
    QTest::newRow("plan check") << u"planCheck"_s << QString() << u"Eingaben unvollständig. Nicht erlaubt."_s
                                << incomplete;
    QTest::newRow("override limits") << u"overrideLimits"_s << QString() << u"Eingaben unvollständig. Nicht erlaubt."_s
                                     << incomplete;
    // The key looks like a residents field, but the levels end at 7, so there is no line for it
    // and it must not get lost.
    QTest::newRow("a level beyond 7") << u"residents[8]"_s << QString() << u"Eingaben unvollständig. Nicht erlaubt."_s
                                      << incomplete;
    // Written for a bug: the notice began with a blank.
    QTest::newRow("a blank message of the server's") << u"planCheck"_s << QString() << u"Nicht erlaubt."_s << u"  "_s;
    // An empty message gives way to a general text for the status 400. The two blanks of the row
    // above get no such replacement: there the notice holds the field's text alone.
    QTest::newRow("no message: the status's") << u"planCheck"_s << QString()
                                              << u"Bitte Eingaben prüfen. Nicht erlaubt."_s << QString();
}

// Types a valid number so that a preview is sent, and lets the server refuse it with one field
// error. The refused field need not be the one that was edited; for planCheck and overrideLimits
// it is not.
void StaffingCalculatorScreenTest::fieldErrorsAtTheFieldOrInTheNotice()
{
    QFETCH(QString, field);
    QFETCH(QString, fieldLine);
    QFETCH(QString, notice);
    QFETCH(QString, message);

    // Needs a variable of its own: fieldErrorReply() takes bare character pointers, and
    // key.c_str() must stay valid until the call has read it.
    const std::string key = field.toStdString();
    m_server->on("POST", kPreview,
                 Reply::json(400, fieldErrorReply({{key.c_str(), "Nicht erlaubt."}}, message.toStdString())));
    CalculatorPage *page = open();
    QVERIFY(page);
    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"9"_s));
    QTRY_COMPARE(page->serverFieldErrors().value(field), u"Nicht erlaubt."_s);
    // The notice is read without waiting further down, so the update has to be over first.
    QTRY_VERIFY(!page->isUpdating());
    if (!fieldLine.isEmpty()) {
        auto *line = findWidget<ErrorLine>(m_window.get(), fieldLine);
        QVERIFY(line);
        QTRY_COMPARE(line->text(), u"Nicht erlaubt."_s);
        QVERIFY(waitForWidget(m_window.get(), u"calc-stale"_s));
    }
    auto *shown = findWidget<NoticeBox>(m_window.get(), u"calc-error"_s);
    if (notice.isEmpty()) {
        // Either is fine here: a notice that was never made or one that is hidden.
        QVERIFY(!shown || !shown->isVisible());
    } else {
        QVERIFY(shown);
        QCOMPARE(shown->message(), notice);
    }
}

void StaffingCalculatorScreenTest::editsClearTheirRelatedErrors_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    // Listed alphabetically, because the comparison with keys() goes position by position.
    QTest::addColumn<QStringList>("remaining");

    const QStringList all = {u"dgkpMinShare"_s, u"notes"_s, u"reductionPercent"_s, u"reductionReason"_s,
                             u"supportMaxShare"_s};
    // The percentage and its reason belong together, so an edit of the first clears the errors of
    // both.
    QTest::newRow("the reduction") << u"calc-reduction"_s << u"0"_s
                                   << QStringList{u"dgkpMinShare"_s, u"notes"_s, u"supportMaxShare"_s};
    // The relation runs one way: editing the DGKP share also clears the support share's error,
    // while the row below clears only its own. The notes error stays in every row.
    QTest::newRow("the DGKP share") << u"calc-dgkp-share"_s << u"35"_s
                                    << QStringList{u"notes"_s, u"reductionPercent"_s, u"reductionReason"_s};
    QTest::newRow("the support share alone") << u"calc-support-share"_s << u"15"_s
                                             << QStringList{u"dgkpMinShare"_s, u"notes"_s, u"reductionPercent"_s,
                                                            u"reductionReason"_s};
}

void StaffingCalculatorScreenTest::editsClearTheirRelatedErrors()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QStringList, remaining);

    m_server->on("POST", kPreview,
                 Reply::json(400, fieldErrorReply({{"reductionPercent", "Zu hoch."},
                                                   {"reductionReason", "Fehlt."},
                                                   {"dgkpMinShare", "Zu niedrig."},
                                                   {"supportMaxShare", "Zu hoch."},
                                                   {"notes", "Zu lang."}})));
    CalculatorPage *page = open();
    QVERIFY(page);
    // Edits a field that is not among the five errors, just to bring them in with the preview's
    // answer.
    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"9"_s));
    QTRY_COMPARE(page->serverFieldErrors().size(), 5);
    QTRY_VERIFY(!page->isUpdating());
    calculatorTimings().previewDebounce = 60s;  // the next answer would bring the errors back
    QVERIFY(typeInto(edit(control), typed));
    // Compared at once, without waiting: the errors fall with the edit itself and not with a later
    // answer.
    QCOMPARE(page->serverFieldErrors().keys(), remaining);
}

void StaffingCalculatorScreenTest::saveStateBeforeAndAfterSaving()
{
    StaffingCalculatorDto fresh = sampleCalculatorState();
    // A station that has never saved: the server sends its values with saved off and with neither
    // time nor author.
    fresh.saved = false;
    fresh.updatedAt.reset();
    fresh.updatedBy.reset();
    const StaffingCalculatorDto stored = sampleCalculatorState();
    m_server->on("PUT", kCalculator, Reply::json(stored.toJson()));
    CalculatorPage *page = open(fresh);
    QVERIFY(page);
    QCOMPARE(labelText(m_window.get(), u"calc-save-state"_s), u"Noch nicht gespeichert – Gesetzeswerte"_s);
    auto *save = findWidget<BusyButton>(m_window.get(), u"calc-save"_s);
    QVERIFY(save);
    // Save is on although nothing was changed, because values that were never stored may be saved
    // as they stand. After the first save it takes an edit to turn it on again.
    QVERIFY(save->isEnabled());
    QVERIFY(!page->isDirty());

    QVERIFY(click(save));
    // The time and the name come from the server's reply to the PUT, not from the clock or the
    // session of the test.
    QTRY_COMPARE(labelText(m_window.get(), u"calc-save-state"_s),
                 u"Gespeichert "_s + formatTimestamp(*stored.updatedAt) + u" · Eva Berger"_s);
    QTRY_VERIFY(!save->isEnabled());
    QVERIFY(SnackBar::current(m_window.get()));
    QCOMPARE(SnackBar::current(m_window.get())->text(), u"Besetzungsvorgaben-Rechner gespeichert."_s);
    // Nothing was typed, so the request carries the sample's own 8 for level 3.
    QCOMPARE(m_server->last("PUT", kCalculator)->json()["residents"][3].get<int>(), 8);

    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"9"_s));
    QVERIFY(save->isEnabled());
}

void StaffingCalculatorScreenTest::typingTheOldValueBackIsClean()
{
    CalculatorPage *page = open();
    QVERIFY(page);
    const std::shared_ptr<AdminLeaveGuard> guard = m_env->scope().read(adminLeaveGuardProvider);
    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"9"_s));
    QVERIFY(page->isDirty());
    // The guard keeps its mark per page, so it is asked about this very page.
    QVERIFY(guard->isMarked(page));
    QCOMPARE(labelText(m_window.get(), u"calc-save-state"_s), u"Ungespeicherte Änderungen"_s);

    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"8"_s));
    // Being dirty is a comparison with the loaded values, not a record of having typed: 9 differs
    // from the loaded 8, and 8 typed again does not.
    QVERIFY(!page->isDirty());
    QVERIFY(!guard->isMarked(page));
    QVERIFY(labelText(m_window.get(), u"calc-save-state"_s) != u"Ungespeicherte Änderungen"_s);
    QVERIFY(!findWidget<BusyButton>(m_window.get(), u"calc-save"_s)->isEnabled());
    // Leaving asks nothing.
    QVERIFY(clickNamed(m_window.get(), u"calc-back"_s));
    // Nothing can signal that a question stays away, so the test waits 400 ms for it and expects
    // to come out empty.
    QVERIFY(!waitForText(m_window.get(), u"Änderungen verwerfen?"_s, 400));
}

void StaffingCalculatorScreenTest::backWhileDirtyAsksAndKeepsEditing()
{
    CalculatorPage *page = open();
    QVERIFY(page);
    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"12"_s));
    QVERIFY(clickNamed(m_window.get(), u"calc-back"_s));
    QVERIFY(waitForText(m_window.get(), u"Änderungen verwerfen?"_s));
    QVERIFY(clickText(m_window.get(), u"Weiter bearbeiten"_s));
    // The answer is given once the question has left the window; only then do the checks show what
    // the page kept.
    QVERIFY(waitUntil([&] { return !findByText(m_window.get(), u"Änderungen verwerfen?"_s); }));
    QVERIFY(page->isDirty());
    QCOMPARE(edit(u"calc-residents-3"_s)->text(), u"12"_s);
}

void StaffingCalculatorScreenTest::adoptionOfferAndQuestion()
{
    StaffingCalculatorDto empty = sampleCalculatorState();
    empty.result.totalResidents = 0;
    CalculatorPage *page = open(empty);
    QVERIFY(page);
    // With no residents at all the button is not even made, in contrast to the next case, where it
    // is there but leads to no question.
    QVERIFY(!findWidget(m_window.get(), u"calc-adopt"_s));

    // Residents whose result yields nobody.
    StaffingCalculatorDto nobody = sampleCalculatorState();
    // One resident makes the button appear, while the zeros in the result leave nobody to suggest.
    // The click then ends in a short message instead of the question.
    nobody.result.totalResidents = 1;
    nobody.result.requiredFte = 0;
    nobody.result.dgkpMinFte = 0;
    nobody.result.perDay8h = 0;
    m_server->on("POST", kPreview, Reply::json(nobody.toJson()));
    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"1"_s));
    // The button comes with the answer to the preview, so it has to be waited for before the
    // click.
    QVERIFY(waitForWidget(m_window.get(), u"calc-adopt"_s));
    QVERIFY(clickNamed(m_window.get(), u"calc-adopt"_s));
    QTRY_VERIFY(SnackBar::current(m_window.get()));
    QCOMPARE(SnackBar::current(m_window.get())->text(), u"Ohne Bewohner gibt es keinen Vorschlag."_s);

    // While dirty the question ends with the warning; cancelling keeps everything.
    m_server->on("POST", kPreview, Reply::json(sampleCalculatorState().toJson()));
    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"9"_s));
    // 35 is the sample's total and replaces the 1 of the previous answer. Waiting for it makes
    // sure that the next click meets the new result and not the one that yields nobody.
    QTRY_COMPARE(page->shownState()->result.totalResidents, 35);
    QVERIFY(page->isDirty());
    QVERIFY(waitForWidget(m_window.get(), u"calc-adopt"_s));  // the new card's button
    QVERIFY(clickNamed(m_window.get(), u"calc-adopt"_s));
    QVERIFY(waitForText(m_window.get(), u"Als Besetzungsvorgabe übernehmen?"_s));
    QLabel *message = labelHolding(m_window.get(), u"werden zwei neue Vorgaben"_s);
    QVERIFY(message);
    // Checks the end of the text, because the warning about unsaved input is added after the
    // regular question.
    QVERIFY2(message->text().endsWith(u"„Speichern“. Ungespeicherte Eingaben im Rechner gehen verloren."_s),
             qPrintable(message->text()));
    QVERIFY(message->text().contains(u"(≈ 13,5 Personen pro Tag"_s));
    QVERIFY(clickText(m_window.get(), u"Abbrechen"_s));
    QVERIFY(waitUntil([&] { return !findByText(m_window.get(), u"Als Besetzungsvorgabe übernehmen?"_s); }));
    QVERIFY(page->isDirty());
    // Cancelling must leave no suggestion behind, or the staffing section would find one to take
    // up.
    QVERIFY(!m_env->scope().read(pendingStaffingSuggestionProvider));
}

void StaffingCalculatorScreenTest::withoutTheRightNothingIsSent_data()
{
    QTest::addColumn<bool>("station");
    QTest::newRow("an employee of the station") << true;
    QTest::newRow("no station selected") << false;
}

void StaffingCalculatorScreenTest::withoutTheRightNothingIsSent()
{
    QFETCH(bool, station);
    // The first row keeps the station with a role that has no admin rights; the second also drops
    // the selected station, while the membership in the organization stays.
    Session session = stationAdmin(StationRole::Employee);
    if (!station)
        session.station.reset();
    m_env->scope().controller(testSessionProvider).set(session);
    // Built by hand, because open() waits for the input fields and these must not appear here.
    auto *screen = new StaffingCalculatorScreen(m_env->scope(), m_window.get());
    screen->resize(1280, 820);
    m_window->show();
    screen->show();
    auto *lock = waitForWidget<EmptyState>(m_window.get(), u"calc-locked"_s);
    QVERIFY(lock);
    QVERIFY(findByText(lock, u"Keine Admin-Rechte für diese Station"_s));
    QVERIFY(!findWidget(m_window.get(), u"calc-back"_s));
    QVERIFY(settle(m_env->scope()));
    // Not even the load is asked for, so the lock does not depend on a refusal by the server.
    QVERIFY(m_server->requests().isEmpty());

    // The right granted later opens the calculator.
    m_env->scope().controller(testSessionProvider).set(stationAdmin());
    m_server->on("GET", kCalculator, Reply::json(sampleCalculatorState().toJson()));
    // The same screen changes over once the session does; it is not built a second time.
    QVERIFY(waitForWidget(m_window.get(), u"calc-residents-3"_s, 8000));
}

void StaffingCalculatorScreenTest::inputsAreLockedWhileSaving()
{
    StaffingCalculatorDto stored = sampleCalculatorState();
    // The reply must equal what is on the page at saving, the typed 9 and the 1.8, so that the
    // page counts as clean afterwards.
    stored.input.residents[3] = 9;
    stored.input.ratios[4] = 1.8;
    // The 800 ms keep the save open long enough to look at the locked fields.
    m_server->on("PUT", kCalculator, Reply::json(stored.toJson()).delayed(800));
    StaffingCalculatorDto state = sampleCalculatorState();
    state.input.ratios[4] = 1.8;  // an override: "Auf Gesetzeswerte zurücksetzen" is on
    CalculatorPage *page = open(state);
    QVERIFY(page);
    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"9"_s));
    auto *resetAll = findWidget<QPushButton>(m_window.get(), u"calc-reset-all"_s);
    // Checked before the save too, since a button that was off all along would pass the check for
    // the lock without being locked.
    QVERIFY(resetAll->isEnabled());
    QVERIFY(clickNamed(m_window.get(), u"calc-save"_s));
    QVERIFY(page->isSaving());
    QVERIFY(!edit(u"calc-residents-3"_s)->isEnabled());
    QVERIFY(!edit(u"calc-ratio-4"_s)->isEnabled());
    QVERIFY(!edit(u"calc-reduction"_s)->isEnabled());
    QVERIFY(!resetAll->isEnabled());
    QTRY_VERIFY(!page->isSaving());
    QVERIFY(edit(u"calc-residents-3"_s)->isEnabled());
    QVERIFY(resetAll->isEnabled());
    // The fields are unlocked with the saved values in them, and the page compares with these from
    // now on.
    QCOMPARE(edit(u"calc-residents-3"_s)->text(), u"9"_s);
    QVERIFY(!page->isDirty());
}

void StaffingCalculatorScreenTest::theResetQuestionNamesTheServersReduction()
{
    StaffingCalculatorDto state = sampleCalculatorState();
    // The default and the input both have 2.5, so the reduction does not count as adjusted. Only
    // the ratio of level 4 differs, 1.8 against the 1.75 in the text below, which gives the count
    // of 1.
    state.defaults.reductionPercent = 2.5;
    state.input.reductionPercent = 2.5;
    state.input.reductionReason = u"Arbeitsmarkt"_s;
    state.input.ratios[4] = 1.8;
    CalculatorPage *page = open(state);
    QVERIFY(page);
    QCOMPARE(labelText(m_window.get(), u"calc-override-count"_s), u"1 Wert angepasst"_s);
    QVERIFY(clickNamed(m_window.get(), u"calc-reset-all"_s));
    QVERIFY(waitForText(m_window.get(), u"Auf Gesetzeswerte zurücksetzen?"_s));
    QLabel *message = labelHolding(m_window.get(), u"Verhältnisse je Pflegegeldstufe"_s);
    QVERIFY(message);
    // The figures in the text are those the reset will restore, among them the server's 2,5 % for
    // the reduction. The whole sentence is compared, so a changed sample default has to be changed
    // here as well.
    QCOMPARE(message->text(),
             u"Verhältnisse je Pflegegeldstufe (§ 4 Abs. 1: 20 · 20 · 7 · 2 · 1,75 · 1,5 · 1,25 · 1), "
             u"Unterschreitung (2,5 %), DGKP-Anteil (30 %), Betreuung/Hilfe (20 %) und Vollzeit (40 h) werden "
             u"zurückgesetzt. Bewohner, § 5-Mehrbedarf und Notizen bleiben. Gespeichert wird erst mit „Speichern“."_s);
    QVERIFY(clickText(m_window.get(), u"Zurücksetzen"_s));
    QTRY_COMPARE(edit(u"calc-ratio-4"_s)->text(), u"1,75"_s);
    QTRY_COMPARE(previews(), 1);
    // Resetting is an edit like any other: it asks for a preview and leaves the page unsaved.
    QVERIFY(page->isDirty());
    // The count label stays in the page and is only hidden, so it is found and then asked whether
    // it is visible.
    QVERIFY(!findWidget(m_window.get(), u"calc-override-count"_s)->isVisible());
}

// The test functions defined below this line are declared in the class above and run like the
// others.
VELMORANTHIX_TEST_MAIN(StaffingCalculatorScreenTest)

void StaffingCalculatorScreenTest::theLayoutByWidthAndItsScrolling_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    // The two widths lie on either side of the 980 at which the layout changes.
    QTest::newRow("two columns from 980") << 1280 << true;
    QTest::newRow("one list below") << 720 << false;
}

void StaffingCalculatorScreenTest::theLayoutByWidthAndItsScrolling()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    // Sized before the screen is made, so the page is laid out for this width from the start.
    m_window->resize(width, 820);
    CalculatorPage *page = open();
    QVERIFY(page);
    QTRY_COMPARE(page->isWide(), wide);
    QWidget *results = findWidget(m_window.get(), u"calc-results"_s);
    QVERIFY(results);
    auto *resultsScroll = findWidget<QScrollArea>(m_window.get(), u"calc-results-scroll"_s);
    QCOMPARE(resultsScroll->isVisible(), wide);
    // The same results widget is looked for in both layouts: in a scroll area of its own when
    // wide, outside it when narrow.
    QCOMPARE(resultsScroll->widget()->isAncestorOf(results), wide);
    QWidget *link = findWidget(m_window.get(), u"calc-bar-result"_s);
    QCOMPARE(link->isVisible(), !wide);

    // The bar that moves the results: their own when wide, that of the input list when narrow,
    // where everything is in one column.
    QScrollBar *controller = barOf(m_window.get(), wide ? u"calc-results-scroll"_s : u"calc-inputs"_s);
    QCOMPARE(controller->value(), 0);
    if (!wide) {
        QVERIFY(findByText(link, u"Mind. 18,95 VZÄ"_s));
        QVERIFY(click(link));
        QTRY_VERIFY(controller->value() > 0);
        // Back to the top, otherwise the position left by the result link would already satisfy
        // the check after the legal link.
        controller->setValue(0);
    }
    // The legal link unfolds the legal basis and brings it into view.
    QVERIFY(clickNamed(m_window.get(), u"calc-legal-link"_s));
    QVERIFY(waitForWidget(m_window.get(), u"calc-legal-details"_s));
    auto *legal = findWidget(m_window.get(), u"calc-legal-card"_s);
    QTRY_VERIFY(controller->value() > 0);
    // A moved bar alone does not show that the right part came into view, so more than 200 pixels
    // of the card's height must be visible.
    QTRY_VERIFY(legal->visibleRegion().boundingRect().height() > 200);
}

void StaffingCalculatorScreenTest::aFailedLoadOffersARetry()
{
    // The first load fails and the second succeeds, so only a retry that really asks again can
    // bring up the fields. open() is not used, because it would register its own reply and wait
    // for them at once.
    m_server->onSequence("GET", kCalculator,
                         {Reply::json(500, {{"error", "INTERNAL_ERROR"}, {"message", "Kaputt."}}),
                          Reply::json(sampleCalculatorState().toJson())});
    auto *screen = new StaffingCalculatorScreen(m_env->scope(), m_window.get());
    auto *layout = new QVBoxLayout(m_window.get());
    layout->addWidget(screen);
    m_window->show();
    QVERIFY(waitForText(m_window.get(), u"Erneut versuchen"_s, 8000));
    // The save button exists even after a failed load but is hidden until there is something to
    // save.
    QVERIFY(!findWidget(m_window.get(), u"calc-save"_s)->isVisible());
    QVERIFY(clickText(m_window.get(), u"Erneut versuchen"_s));
    QVERIFY(waitForWidget(m_window.get(), u"calc-residents-3"_s, 8000));
    QVERIFY(findWidget(m_window.get(), u"calc-save"_s)->isVisible());
}

void StaffingCalculatorScreenTest::aNewServerStateWaitsUntilThePageIsClean()
{
    CalculatorPage *page = open();
    QVERIFY(page);
    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"9"_s));
    QVERIFY(page->isDirty());

    StaffingCalculatorDto newer = sampleCalculatorState();
    // Changes level 5 while the test types into level 3, so the newer state and the typed input
    // can be told apart on the page.
    newer.input.residents[5] = 11;
    // Must follow open(), which registered the older state for the same path.
    m_server->on("GET", kCalculator, Reply::json(newer.toJson()));
    m_env->scope().invalidate(staffingCalculatorProvider(7));
    // Waits until the provider holds the newer state. Only then does the 7 still shown for level 5
    // mean that the page is holding it back, and not that the load is unfinished.
    QTRY_VERIFY(m_env->scope().read(staffingCalculatorProvider(7)).hasValue()
                && m_env->scope().read(staffingCalculatorProvider(7)).value().input.residents[5] == 11);
    QCOMPARE(edit(u"calc-residents-3"_s)->text(), u"9"_s);  // typed input is kept
    QCOMPARE(edit(u"calc-residents-5"_s)->text(), u"7"_s);

    QVERIFY(typeInto(edit(u"calc-residents-3"_s), u"8"_s));  // clean again: the newer state is taken
    QTRY_COMPARE(edit(u"calc-residents-5"_s)->text(), u"11"_s);
    // The newer state also has 8 for level 3, so taking it over leaves no difference to what was
    // typed.
    QVERIFY(!page->isDirty());
}

}  // namespace staffing_calculator_screen_test

#include "staffing_calculator_screen_test.moc"
