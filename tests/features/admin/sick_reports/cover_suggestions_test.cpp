// Cover suggestions: the inline block's rows and button, its loading,
// failure and empty states, the candidates' states, the whole list as dialog
// or sheet with two findings each, and asking (once per double press, a
// failure leaves the row usable).

#include "features/admin/sick_reports/cover_suggestions.h"

#include "core/widgets/finding_cards.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/pill.h"
#include "core/widgets/sick_marks.h"
#include "core/widgets/snack_bar.h"

#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "../../sick/sick_samples.h"
#include "../../sick/sick_ui_env.h"

#include <QFloat16>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace cover_suggestions_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The fixed clock handed to SickUiEnv, and also the start of the report. The expected texts are
// tied to kDay, two days later: the dialog title reads "Mi 12.03." and the request body carries
// "2025-03-12", so moving the day means changing both.
const QDateTime kNow(QDate(2025, 3, 10), QTime(9, 0));
const QDate kDay(2025, 3, 12);
// The 5 in this path also appears as the sickReportId in suggestions() and in the POST path of the
// two asking tests, so these values change together.
const QString kPath = u"/api/sick-reports/5/cover-suggestions"_s;

// The difference is entered by hand, not computed, so it has to stay planned minus target: 9000 -
// 9600 = -600. The id also ends up in the display name, which the success message is checked
// against.
CoverCandidateDto candidate(qint64 id, CoverResult result = CoverResult::Ok)
{
    CoverCandidateDto c;
    c.user.id = id;
    c.user.displayName = u"Kollegin %1"_s.arg(id);
    c.result = result;
    c.summary = u"Ruhezeit passt"_s;
    c.plannedMinutes = 9000;
    c.targetMinutes = 9600;
    c.differenceMinutes = -600;
    return c;
}

// Ids start at 11, so candidates(12) yields 11 to 22, and a count of 0 yields an empty list. Tests
// find rows and buttons by these ids.
QList<CoverCandidateDto> candidates(int count)
{
    QList<CoverCandidateDto> list;
    for (int i = 1; i <= count; ++i)
        list.append(candidate(10 + i));
    return list;
}

// Serialises the answer through the DTO's own toJson(). The staffing text and the required
// qualification come back in the subtitle that fullListShowsTwoFindings() expects.
Json suggestions(const QList<CoverCandidateDto> &list)
{
    CoverSuggestionsDto s;
    s.sickReportId = 5;
    s.date = kDay;
    s.stationId = kStation;
    s.shift.label = u"Tagdienst"_s;
    s.shift.description = u"Tagdienst 07:00–19:00"_s;
    StaffingInfoDto staffing;
    staffing.ok = false;
    staffing.text = u"2 von 3 im Dienst"_s;
    s.staffing = staffing;
    s.requiredQualification = Qualification::Dgkp;
    s.candidates = list;
    return s.toJson();
}

// The report spans three dates but lists a single marked day, so days.first() is always kDay.
// Tests call this again to learn the day id used in widget names, which works only while each call
// yields the same id.
SickReportDto leadReport()
{
    return report({.from = kNow.date(), .until = kDay, .days = {{kDay, SickDayState::Marked}}});
}

// Shown within root (the block hides whole parts, not their labels).
bool shown(QWidget *root, const QString &name)
{
    // isVisibleTo() also takes hidden ancestors below root into account, which isHidden() on the
    // label would miss. A widget that does not exist counts as not shown, so a negated check
    // passes for a misspelt name too.
    QWidget *widget = findWidget(root, name);
    return widget && widget->isVisibleTo(root);
}

// A missing label gives an empty string, so the comparison fails with a readable difference
// instead of dereferencing null.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = findWidget<QLabel>(root, name);
    return label ? label->text() : QString();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Because the Q_OBJECT class lives in a .cpp file, the .moc include at the
// end has to stay.
class CoverSuggestionsTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, so every row gets its
    // own server and window, and no environment is still alive when the next is built.
    void cleanup() { m_env.reset(); }

    void inlineRowsAndButton_data();
    void inlineRowsAndButton();
    void inlineFailureRetries();
    void pendingRequestsLine();
    void candidateStates_data();
    void candidateStates();
    void fullListShowsTwoFindings();
    void emptyFullList();
    void dialogOrSheet_data();
    void dialogOrSheet();
    void doubleAskSendsOneRequest();
    void failedAskLeavesTheRowUsable();

private:
    // The default day is built anew on each call. The default width of 900 lies above the 840 at
    // which the full list turns from sheet into dialog.
    CoverSuggestionsBlock *placeBlock(const Reply &reply, SickDayDto day = leadReport().days.first(),
                                      QSize size = QSize(900, 760));
    QWidget *openList(const Reply &reply, QSize size = QSize(900, 760));

    std::unique_ptr<SickUiEnv> m_env;
};

CoverSuggestionsBlock *CoverSuggestionsTest::placeBlock(const Reply &reply, SickDayDto day, QSize size)
{
    // The environment comes first because it owns the server, and the reply is registered before
    // the block is placed, so the block's first load already finds its answer.
    m_env = std::make_unique<SickUiEnv>(session({.role = Role::StationAdmin}), kNow, size);
    m_env->server().on("GET", kPath, reply);
    return m_env->place(new CoverSuggestionsBlock(m_env->scope(), leadReport(), day));
}

QWidget *CoverSuggestionsTest::openList(const Reply &reply, QSize size)
{
    m_env = std::make_unique<SickUiEnv>(session({.role = Role::StationAdmin}), kNow, size);
    m_env->server().on("GET", kPath, reply);
    auto *page = m_env->place(new QWidget);
    const SickReportDto r = leadReport();
    showCoverSuggestions(page, m_env->scope(), r, r.days.first());
    // Searched for from the window, not from the page, because the list opens in an overlay. It
    // may return before the candidates have arrived, so tests wait for a row or the empty text
    // themselves.
    return waitForWidget(m_env->window(), u"cover-suggestions"_s);
}

// Three and four sit on either side of the inline limit: with four candidates the block still
// shows three rows, and the button names the full count instead.
void CoverSuggestionsTest::inlineRowsAndButton_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("button");
    QTest::newRow("none") << 0 << 0 << u"Ersatz anfragen …"_s;
    QTest::newRow("three") << 3 << 3 << u"Ersatz anfragen …"_s;
    QTest::newRow("four") << 4 << 3 << u"Alle 4 Vorschläge"_s;
}

void CoverSuggestionsTest::inlineRowsAndButton()
{
    QFETCH(int, count);
    QFETCH(int, rows);
    QFETCH(QString, button);
    // The 100 ms delay keeps the load open long enough for the loading state to be checked before
    // the answer arrives.
    CoverSuggestionsBlock *block = placeBlock(Reply::json(suggestions(candidates(count))).delayed(100));
    const qint64 dayId = leadReport().days.first().id;
    // Loading: the placeholder and the plain button.
    QVERIFY(shown(block, u"sick-lead-loading-%1"_s.arg(dayId)));
    QCOMPARE(findWidget<QPushButton>(block, u"sick-lead-request-%1"_s.arg(dayId))->text(), u"Ersatz anfragen …"_s);
    QVERIFY(!shown(block, u"sick-lead-empty-%1"_s.arg(dayId)));

    QVERIFY(waitUntil([&] { return !shown(block, u"sick-lead-loading-%1"_s.arg(dayId)); }));
    QCOMPARE(block->findChildren<CoverCandidateRow *>().size(), rows);
    QCOMPARE(findWidget<QPushButton>(block, u"sick-lead-request-%1"_s.arg(dayId))->text(), button);
    QCOMPARE(shown(block, u"sick-lead-empty-%1"_s.arg(dayId)), count == 0);
    // Inline rows show no findings.
    QCOMPARE(block->findChildren<FindingTile *>().size(), 0);
}

void CoverSuggestionsTest::inlineFailureRetries()
{
    // The server's message "Fehler" must not surface here: the block shows its own fixed text for
    // a failed load.
    CoverSuggestionsBlock *block = placeBlock(Reply::json(500, Json{{"code", "X"}, {"message", "Fehler"}}));
    const qint64 dayId = leadReport().days.first().id;
    QVERIFY(waitUntil([&] { return shown(block, u"sick-lead-failed-%1"_s.arg(dayId)); }));
    QCOMPARE(labelText(block, u"sick-lead-failed-%1"_s.arg(dayId)), u"Vorschläge nicht verfügbar."_s);
    QVERIFY(!shown(block, u"sick-lead-empty-%1"_s.arg(dayId)));
    // Counted before the retry, so the later comparison proves that the click sent a new request.
    // The good reply has to replace the failing one before the click, or the retry would fail
    // again.
    const int loads = m_env->server().count("GET", kPath);
    m_env->server().on("GET", kPath, Reply::json(suggestions(candidates(2))));
    QVERIFY(clickNamed(block, u"sick-lead-retry-%1"_s.arg(dayId)));
    QVERIFY(waitUntil([&] { return block->findChildren<CoverCandidateRow *>().size() == 2; }));
    QVERIFY(m_env->server().count("GET", kPath) > loads);
    QVERIFY(!shown(block, u"sick-lead-failed-%1"_s.arg(dayId)));
}

void CoverSuggestionsTest::pendingRequestsLine()
{
    SickDayDto day = leadReport().days.first();
    QList<CoverRequestBriefDto> requests;
    // A declined request sits between two pending ones, so the expected line shows both that it is
    // skipped and that the remaining names keep their order.
    for (const auto &[id, name, status] : {std::tuple{1, u"Eva Berger"_s, CoverRequestStatus::Pending},
                                           std::tuple{2, u"Max Gruber"_s, CoverRequestStatus::Declined},
                                           std::tuple{3, u"Lena Bauer"_s, CoverRequestStatus::Pending}}) {
        CoverRequestBriefDto request;
        request.id = id;
        request.user.displayName = name;
        request.status = status;
        requests.append(request);
    }
    day.coverRequests = requests;
    CoverSuggestionsBlock *block = placeBlock(Reply::json(suggestions({})), day);
    // Compared without waiting: the names come from the day passed to the block, not from the
    // suggestions reply.
    QCOMPARE(labelText(block, u"sick-lead-pending-%1"_s.arg(day.id)), u"angefragt: Eva Berger, Lena Bauer"_s);
}

void CoverSuggestionsTest::candidateStates_data()
{
    QTest::addColumn<CoverCandidateDto>("candidate");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("askable");
    QTest::addColumn<bool>("clean");
    QTest::addColumn<bool>("pending");

    // Clean and askable are separate: a warning or a wrong qualification can still be asked but is
    // not clean, while a declined candidate stays clean yet cannot be asked. For "asked already"
    // those two columns go unchecked, since the pill takes the button's place.
    QTest::newRow("clean match") << candidate(11) << u"Ruhezeit passt"_s << true << true << false;
    QTest::newRow("warning") << candidate(11, CoverResult::Warning) << u"Ruhezeit passt"_s << true << false << false;
    CoverCandidateDto wrong = candidate(11);
    wrong.qualificationOk = false;
    wrong.qualification = Qualification::Pfa;
    QTest::newRow("wrong qualification") << wrong << u"Ruhezeit passt · nur PFA"_s << true << false << false;
    CoverCandidateDto declined = candidate(11);
    declined.declined = true;
    QTest::newRow("declined") << declined << u"hat abgelehnt"_s << false << true << false;
    CoverCandidateDto asked = candidate(11);
    asked.pendingRequestId = 77;
    QTest::newRow("asked already") << asked << u"Ruhezeit passt"_s << false << true << true;
}

void CoverSuggestionsTest::candidateStates()
{
    QFETCH(CoverCandidateDto, candidate);
    QFETCH(QString, subtitle);
    QFETCH(bool, askable);
    QFETCH(bool, clean);
    QFETCH(bool, pending);
    CoverSuggestionsBlock *block = placeBlock(Reply::json(suggestions({candidate})));
    QWidget *row = waitForWidget(block, u"cover-candidate-11"_s);
    QVERIFY(row);
    QCOMPARE(labelText(row, u"cover-candidate-subtitle"_s), subtitle);
    auto *ask = findWidget<QPushButton>(row, u"cover-ask-11"_s);
    auto *pill = findWidget<Pill>(row, u"cover-pending-11"_s);
    QCOMPARE(pill != nullptr, pending);
    QCOMPARE(ask != nullptr, !pending);
    if (pill)
        QCOMPARE(pill->text(), u"angefragt"_s);
    if (ask) {
        QCOMPARE(ask->isEnabled(), askable);
        QCOMPARE(ask->property("cleanMatch").toBool(), clean);
    }
}

void CoverSuggestionsTest::fullListShowsTwoFindings()
{
    // Five findings on one candidate and none added to the other, so the two tiles counted across
    // the whole list show the limit per candidate at work.
    CoverCandidateDto busy = candidate(11, CoverResult::Violation);
    for (int i = 0; i < 5; ++i)
        busy.findings.append(finding(Severity::Violation, u"Regel %1"_s.arg(i)));
    QWidget *list = openList(Reply::json(suggestions({busy, candidate(12)})));
    QVERIFY(list);
    QVERIFY(waitForWidget(list, u"cover-candidate-11"_s));
    QCOMPARE(labelText(list, u"cover-suggestions-title"_s), u"Ersatz für Mi 12.03. · Tagdienst 07:00–19:00"_s);
    QCOMPARE(labelText(list, u"cover-suggestions-subtitle"_s),
             u"2 von 3 im Dienst · gesucht: DGKP · geprüft wie im Dienstplan"_s);
    QCOMPARE(list->findChildren<FindingTile *>().size(), 2);
    // Minutes are shown as hours: 9000 / 60 = 150:00, 9600 / 60 = 160:00 and -600 / 60 = -10:00.
    QCOMPARE(labelText(list, u"cover-candidate-month-11"_s), u"Monat danach: 150:00 h von 160:00 h (-10:00 h)"_s);
    QVERIFY(findWidget(list, u"cover-suggestions-empty"_s)->isHidden());
}

void CoverSuggestionsTest::emptyFullList()
{
    QWidget *list = openList(Reply::json(suggestions({})));
    QVERIFY(list);
    // Existence alone proves nothing, since the empty text is also present, though hidden, when
    // there are candidates. Hence the wait for it to be unhidden.
    QVERIFY(waitUntil([&] {
        QWidget *empty = findWidget(list, u"cover-suggestions-empty"_s);
        return empty && !empty->isHidden();
    }));
    QCOMPARE(labelText(list, u"cover-suggestions-empty"_s), u"Niemand ist an diesem Tag frei."_s);
}

void CoverSuggestionsTest::dialogOrSheet_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("form");
    QTest::newRow("839") << 839 << int(ModalOverlay::Form::BottomSheet);
    QTest::newRow("840") << 840 << int(ModalOverlay::Form::Dialog);
}

void CoverSuggestionsTest::dialogOrSheet()
{
    QFETCH(int, width);
    QFETCH(int, form);
    QWidget *list = openList(Reply::json(suggestions(candidates(12))), QSize(width, 900));
    QVERIFY(list);
    auto *sheet = findWidget<ModalOverlay>(m_env->window(), u"adaptive-sheet"_s);
    QVERIFY(sheet);
    QCOMPARE(int(sheet->form()), form);
    // Row 22 is the last of the twelve, so the list is filled before the panel is measured. Sizes
    // are read only after settle().
    QVERIFY(waitForWidget(list, u"cover-candidate-22"_s));
    QVERIFY(settle());
    if (form == int(ModalOverlay::Form::Dialog)) {
        QVERIFY(sheet->panel()->width() <= 560);
        QVERIFY(sheet->panel()->height() <= 640);
    } else {
        // At a window height of 900 the sheet may take up to 765 pixels, while the dialog is held
        // to fixed limits.
        QVERIFY(sheet->panel()->height() <= qRound(900 * 0.85));
    }
}

void CoverSuggestionsTest::doubleAskSendsOneRequest()
{
    CoverSuggestionsBlock *block = placeBlock(Reply::json(suggestions(candidates(2))));
    // The reply is held back for 200 ms so that the second press lands while the first request is
    // still running.
    m_env->server().on("POST", u"/api/sick-reports/5/cover-requests"_s,
                       Reply::json(coverRequest(40).toJson()).delayed(200));
    auto *ask = waitForWidget<QPushButton>(block, u"cover-ask-11"_s);
    QVERIFY(ask);
    QVERIFY(click(ask));
    // The button has to be disabled as soon as the click returns, without waiting for the server;
    // this is what makes the second press have no effect.
    QVERIFY(!ask->isEnabled());
    QTest::mouseClick(ask, Qt::LeftButton);
    // Requests are counted only after the success message, when the first one has been answered.
    QVERIFY(waitUntil([&] {
        const SnackBar *bar = SnackBar::current(m_env->window());
        return bar && bar->text() == u"Kollegin 11 wurde angefragt."_s;
    }));
    QCOMPARE(m_env->server().count("POST", u"/api/sick-reports/5/cover-requests"_s), 1);
    QCOMPARE(m_env->server().last("POST", u"/api/sick-reports/5/cover-requests"_s)->json(),
             Json({{"date", "2025-03-12"}, {"stationId", kStation}, {"userId", 11}, {"message", nullptr}}));
    // The other row was never busy.
    QVERIFY(findWidget<QPushButton>(block, u"cover-ask-12"_s)->isEnabled());
}

void CoverSuggestionsTest::failedAskLeavesTheRowUsable()
{
    CoverSuggestionsBlock *block = placeBlock(Reply::json(suggestions(candidates(1))));
    // Unlike a failed load, a failed request shows the server's own message in the snack bar.
    m_env->server().on("POST", u"/api/sick-reports/5/cover-requests"_s,
                       Reply::json(500, Json{{"code", "X"}, {"message", "Anfrage ging nicht"}}));
    auto *ask = waitForWidget<QPushButton>(block, u"cover-ask-11"_s);
    QVERIFY(ask);
    QVERIFY(click(ask));
    QVERIFY(waitUntil([&] { return SnackBar::current(m_env->window()) != nullptr; }));
    QCOMPARE(SnackBar::current(m_env->window())->text(), u"Anfrage ging nicht"_s);
    // Looked up again instead of reusing the earlier pointer, so the check also holds if the rows
    // were rebuilt after the failure. The wait that follows allows the button to be enabled later
    // than the message appears.
    ask = findWidget<QPushButton>(block, u"cover-ask-11"_s);
    QVERIFY(ask);
    QVERIFY(waitUntil([&] { return ask->isEnabled(); }));
}

VELMORANTHIX_TEST_MAIN(CoverSuggestionsTest)

} // namespace cover_suggestions_test
#include "cover_suggestions_test.moc"
