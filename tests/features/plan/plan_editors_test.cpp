/*
 * Tests the form logic and the widgets with which a month plan's cells and pool duties are shown
 * and edited, against a local HTTP server that plays the backend. A test first builds a plan from
 * a small spec and serves it as JSON, then opens a widget on a shared window, drives it by object
 * name and checks the widget's state or the request the server logged. Replies must be registered
 * before the widget is opened or the save is clicked, because loading and saving run
 * asynchronously. Server, provider scope, window and close counter are rebuilt for each test, so
 * no state passes from one to the next.
 */
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/activity_models.h"
#include "core/models/plan_change_models.h"
#include "core/models/plan_models.h"
#include "core/models/swap_enums.h"
#include "core/models/swap_models.h"
#include "core/session/session_controller.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/severity_marks.h"
#include "core/widgets/shift_type_picker.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/snack_bar.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_providers.h"
#include "features/plan/widgets/cell_editor.h"
#include "core/widgets/modal_overlay.h"
#include "features/plan/widgets/narrow_cell_card.h"
#include "features/plan/widgets/plan_sheets.h"
#include "features/plan/widgets/pool_duty_editor.h"
#include "support/discard_question.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <memory>

namespace plan_editors_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The session belongs to this user, so a cell of kMe is the user's own and a cell of kColleague is
// someone else's.
constexpr qint64 kMe = 7;
constexpr qint64 kColleague = 8;
// Station 4, March 2026. The same numbers stand in the routes registered below, such as
// /api/stations/4/plans/2026/3, so key and routes have to change together.
const PlanKey kKey(4, YearMonth(2026, 3));
// A Thursday, which is why the expected titles and messages read "Do 05.03.".
const QDate kDay(2026, 3, 5);
// Expected on both time fields when own time is saved with nothing typed, so the constant serves
// the form tests and the widget test alike.
const QString kMissing = u"Bitte Diensttyp wählen oder Beginn und Ende eintragen."_s;

ShiftTypeDto shiftType(qint64 id, const QString &code, const QString &name, ShiftCategory category,
                       std::optional<LocalTime> start, std::optional<LocalTime> end, qint64 pause = 0)
{
    // The sort order follows the id, so a list sorted by either comes out the same. Flags such as
    // freeTimes, breakEntry and noteEntry keep their defaults here and are changed by the caller
    // where a type needs it.
    ShiftTypeDto t;
    t.id = id;
    t.stationId = 4;
    t.code = code;
    t.name = name;
    t.category = category;
    t.startTime = start;
    t.endTime = end;
    t.breakMinutes = pause;
    t.color = u"#1E7FE6"_s;
    t.sortOrder = id;
    return t;
}

// F fixed day, N night, FB training with free times and a break, S free
// times without a break, W the wish, X the free dash, K sick.
QList<ShiftTypeDto> stationTypes()
{
    // FB leaves breakEntry at its default. The rows that expect a typed break of 15 to be sent,
    // and the type's 10 for an empty field, depend on that default.
    ShiftTypeDto training = shiftType(3, u"FB"_s, u"Fortbildung"_s, ShiftCategory::Training, LocalTime(8, 0),
                                      LocalTime(16, 0), 10);
    training.freeTimes = true;
    training.noteEntry = true;
    ShiftTypeDto free = shiftType(4, u"S"_s, u"Sonderdienst"_s, ShiftCategory::Day, LocalTime(10, 0), LocalTime(14, 0), 30);
    free.freeTimes = true;
    // S still has a break of 30 of its own. That lets a test tell "the break is 0" apart from both
    // the type's 30 and whatever was typed.
    free.breakEntry = false;
    ShiftTypeDto sick = shiftType(7, u"K"_s, u"Krank"_s, ShiftCategory::Absence, std::nullopt, std::nullopt);
    // The kind of absence, not the code K, marks this type as sick leave. The visibility test
    // expects it for the administrator only.
    sick.absenceKind = AbsenceKind::Sick;
    return {shiftType(1, u"F"_s, u"Frühdienst"_s, ShiftCategory::Day, LocalTime(6, 0), LocalTime(14, 0), 30),
            shiftType(2, u"N"_s, u"Nachtdienst"_s, ShiftCategory::Night, LocalTime(19, 0), LocalTime(7, 0), 60),
            training,
            free,
            shiftType(5, u"W"_s, u"Wunschfrei"_s, ShiftCategory::Free, std::nullopt, std::nullopt),
            shiftType(6, u"X"_s, u"Frei"_s, ShiftCategory::Free, std::nullopt, std::nullopt),
            sick};
}

// Builds a stored cell entry. The id comes from the day of the month alone, 905 for 5 March, so
// entries of different days differ, but two people's entries on one day would share an id.
AssignmentDto entry(std::optional<qint64> typeId, std::optional<LocalTime> start, std::optional<LocalTime> end,
                    qint64 pause, qint64 userId = kMe, QDate date = kDay)
{
    AssignmentDto a;
    a.id = 900 + date.day();
    a.userId = userId;
    a.date = date;
    a.shiftTypeId = typeId;
    // An entry without a type is an own-time entry. Deriving the flag from the type keeps the two
    // from contradicting each other.
    a.custom = !typeId;
    a.startTime = start;
    a.endTime = end;
    a.breakMinutes = pause;
    return a;
}

// The rule id is the same for every finding, so tests tell findings apart by severity, title and
// text. User and date decide which cell the finding belongs to.
Finding finding(Severity severity, const QString &title, const QString &message = {}, qint64 userId = kMe,
                QDate date = kDay)
{
    Finding f;
    f.ruleId = u"R03"_s;
    f.severity = severity;
    f.userId = userId;
    f.date = date;
    f.title = title;
    f.message = message;
    return f;
}

struct PlanSpec {
    QList<AssignmentDto> assignments = {};
    QList<Finding> findings = {};
    QList<PoolDutyDto> poolDuties = {};
    PlanStatus status = PlanStatus::Writing;
    bool myTurnAhead = false; // a colleague writes first: wishes only
    QList<ShiftTypeDto> types = stationTypes();
    QList<OpenSwapDto> openSwaps = {};
    QList<OpenSwapDto> appliedSwaps = {};
    int month = 3; // of 2026; plan 12 is March's, 13 April's
};

// Turns a spec into the full plan the server would send. Form tests hand the result straight to
// the functions under test, while widget tests send it through JSON by way of serve().
MonthPlanDto planOf(const PlanSpec &spec)
{
    MonthPlanDto::Fields f;
    // The plan id decides the save route: March gives 9 + 3 = 12 and so /api/plans/12/assignments.
    // saveTrainingElsewhere() repeats this sum and must stay in step with it.
    f.id = 9 + spec.month;
    f.stationId = 4;
    f.stationName = u"Chirurgie 2"_s;
    f.year = 2026;
    f.month = spec.month;
    f.status = spec.status;
    f.version = 3;
    PlanEmployeeDto me;
    me.userId = kMe;
    me.displayName = u"Anna Huber"_s;
    me.gender = Gender::Female;
    PlanEmployeeDto colleague;
    colleague.userId = kColleague;
    colleague.displayName = u"Bernd Koller"_s;
    f.employees = {me, colleague};
    f.openSwaps = spec.openSwaps;
    f.appliedSwaps = spec.appliedSwaps;
    // One calendar day for each day of the month, 31 for March and 30 for April, with the weekday
    // taken from the date so that the two cannot disagree.
    for (int day = 1; day <= QDate(2026, spec.month, 1).daysInMonth(); ++day) {
        CalendarDayDto d;
        d.date = QDate(2026, spec.month, day);
        d.weekday = d.date.dayOfWeek();
        f.days.append(d);
    }
    // Puts the colleague first and current in the writing order and me second. That is the state
    // in which the editor offers only the wish.
    if (spec.myTurnAhead) {
        WritingTurnDto first;
        first.userId = kColleague;
        first.displayName = colleague.displayName;
        first.position = 1;
        WritingTurnDto second;
        second.userId = kMe;
        second.displayName = me.displayName;
        second.position = 2;
        f.writingOrder = {first, second};
        f.currentWriterUserId = kColleague;
        f.currentWriterUserIds = QList<qint64>{kColleague};
    } else {
        // Without a writing order nobody is the current writer, and the empty list says so
        // explicitly. The editor then offers all its sections.
        f.currentWriterUserIds = QList<qint64>{};
    }
    f.shiftTypes = spec.types;
    f.assignments = spec.assignments;
    f.validation = ValidationDto({}, spec.findings, {}, {});
    f.poolDuties = spec.poolDuties;
    f.includesPoolAndMarket = true;
    return MonthPlanDto(std::move(f));
}

// A form in type mode, as if a type had been chosen and its inline fields filled. Times and break
// are raw text, because parsing them is part of what buildUpsert() is tested for.
CellForm typeForm(qint64 typeId, const QString &start, const QString &end, const QString &pause)
{
    CellForm form;
    form.cell = CellRef(kMe, kDay);
    form.selectedType = typeId;
    form.inlineStart = start;
    form.inlineEnd = end;
    form.inlineBreak = pause;
    return form;
}

// A form in own-time mode with no type selected. The keep flag decides whether the typed break is
// sent or left out of the request.
CellForm ownForm(const QString &start, const QString &end, const QString &pause, bool keep)
{
    CellForm form;
    form.cell = CellRef(kMe, kDay);
    form.ownTime = true;
    form.ownStart = start;
    form.ownEnd = end;
    form.ownBreak = pause;
    form.keepStoredBreak = keep;
    return form;
}

// Writes an absent time as "-", so a data row can say "no time sent" in the same text column that
// otherwise holds a time like 07:00.
QString timeOrNone(const std::optional<LocalTime> &time)
{
    return time ? time->toString() : u"-"_s;
}

// Flattens the field errors into one comparable string such as "startTime=...|endTime=...". The
// keys are walked in a fixed order because a QHash has no dependable order of its own. Errors
// under any other key are left out of the text.
QString errorsText(const QHash<QString, QString> &errors)
{
    QStringList parts;
    for (const QString &key : {u"startTime"_s, u"endTime"_s, u"breakMinutes"_s}) {
        if (errors.contains(key))
            parts << key + u"="_s + errors.value(key);
    }
    return parts.join(u'|');
}

// The person is always Maria Berger with qualification PFA and the day always kDay. Tests vary the
// ids, the type and the times.
PoolDutyDto poolDuty(qint64 id, qint64 personId, std::optional<qint64> typeId, std::optional<LocalTime> start,
                     std::optional<LocalTime> end, const QString &code = {})
{
    PoolDutyDto d;
    d.id = id;
    d.poolPersonId = personId;
    d.firstName = u"Maria"_s;
    d.lastName = u"Berger"_s;
    d.displayName = u"Maria Berger"_s;
    d.qualification = Qualification::Pfa;
    d.date = kDay;
    d.shiftTypeId = typeId;
    d.custom = !typeId;
    // An empty code leaves the field as the DTO sets it up instead of storing an empty string.
    if (!code.isEmpty())
        d.code = code;
    d.startTime = start;
    d.endTime = end;
    return d;
}

// Pool types F, S and N (S is a day type with both times here) and ND.
QList<ShiftTypeDto> poolTypes()
{
    // Positions matter to the tests: index 0 is F and index 1 is S, which are switched off by
    // index, and the first three entries are F, S and N for the hint texts. W has no times, so it
    // must never show up as a pool type.
    return {shiftType(1, u"F"_s, u"Frühdienst"_s, ShiftCategory::Day, LocalTime(6, 0), LocalTime(14, 0), 30),
            shiftType(4, u"S"_s, u"Spätdienst"_s, ShiftCategory::Day, LocalTime(13, 0), LocalTime(21, 0), 30),
            shiftType(2, u"N"_s, u"Nachtdienst"_s, ShiftCategory::Night, LocalTime(19, 0), LocalTime(7, 0), 60),
            shiftType(8, u"ND"_s, u"Nachtdienst lang"_s, ShiftCategory::Night, LocalTime(20, 0), LocalTime(8, 0), 60),
            shiftType(5, u"W"_s, u"Wunschfrei"_s, ShiftCategory::Free, std::nullopt, std::nullopt)};
}

// The duty count and the last date are independent arguments, so a caller has to keep them
// consistent, for example 0 duties together with no date.
PoolPersonDto poolPerson(qint64 id, const QString &first, const QString &last, qint64 duties,
                         std::optional<QDate> lastUsed, Qualification q = Qualification::Dgkp)
{
    PoolPersonDto p;
    p.id = id;
    p.firstName = first;
    p.lastName = last;
    p.displayName = first + u' ' + last;
    p.qualification = q;
    p.dutiesHere = duties;
    p.lastUsedHere = lastUsed;
    return p;
}

Json errorBody(int status, const QString &code, const QList<std::pair<QString, QString>> &fields)
{
    // Starts as an empty object, since a default JSON value would be null. An error without field
    // errors therefore sends {} for fieldErrors.
    Json errors = Json::object();
    for (const auto &[name, text] : fields)
        errors[name.toStdString()] = text.toStdString();
    return Json{{"status", status}, {"error", code.toStdString()}, {"message", "Ungültige Eingabe"},
                {"fieldErrors", errors}};
}

// Gives the empty string both for a missing label and for a hidden one. A comparison with real
// text thus also proves that the label is visible, which needs the whole chain of parents to be
// shown.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = findWidget<QLabel>(root, name);
    return label && label->isVisible() ? label->text() : QString();
}

// Every label's text inside a composed widget (notices, cards).
QString labelsText(QWidget *root)
{
    // Unlike labelText() this also collects hidden labels. A check that some text is absent is
    // therefore strict, while a check that it is present does not prove it can be seen. A null
    // root gives the empty string.
    QStringList texts;
    if (root) {
        for (QLabel *label : root->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts.join(u' ');
}

// Comparing JSON as text keeps the types apart, since the number 1 dumps as 1 and the string as
// "1". A failed comparison then also prints both values in readable form.
QString dumped(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// False for a missing widget as well as for a hidden one, so !shown() accepts either way of
// leaving something out.
bool shown(QWidget *root, const QString &name)
{
    QWidget *widget = findWidget(root, name);
    return widget && widget->isVisible();
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". init() and cleanup() surround every single row, so rows cannot affect each other.
class PlanEditorsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fonts, theme and motion setting are process-wide and so are set up once. Being static,
        // the theme object lives on after this method returns. Reduced motion is requested before
        // any widget exists.
        loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
        ReducedMotion::setRequested(true);
    }

    void init()
    {
        // The server has to exist before the scope is configured, because the API client is built
        // with the URL of the running server. The session goes into the scope afterwards, as a
        // plain employee.
        m_server = std::make_unique<HttpTestServer>();
        m_env = std::make_unique<TestScope>();
        m_env->scope().overrideWithValue(apiClientProvider,
                                         std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
        setSession(false);
        // Empty answers for requests that a widget or a provider may make on the side. Tests that
        // need content register the same route again, as the pool search does with its seven
        // people, and count on the later registration.
        m_server->on("GET", u"/api/me/activity"_s, Reply::json(ActivityPage{}.toJson()));
        m_server->on("GET", u"/api/plans/:id/history"_s, Reply::json(Json::array()));
        m_server->on("GET", u"/api/me/shifts"_s, Reply::json(Json::array()));
        m_server->on("GET", u"/api/me/plan-changes"_s, Reply::json(PlanChanges{}.toJson()));
        m_server->on("GET", u"/api/stations/:id/plan-changes"_s, Reply::json(PlanChanges{}.toJson()));
        m_server->on("GET", u"/api/stations/4/pool-people"_s, Reply::json(Json::array()));
        // One shown window is the parent of every widget under test. Visibility checks depend on
        // it, since a child of a hidden window never counts as visible.
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The test object is reused for all tests, so the counter would otherwise still hold the
        // closes of the test before.
        m_closed = 0;
    }

    void cleanup()
    {
        // The order matters. The window goes first and deletes its child widgets while the scope
        // they were given still exists. The subscription is dropped before its scope, and the
        // server ends last, when no client is left.
        m_window.reset();
        m_held.reset();
        m_env.reset();
        m_server.reset();
    }

    // --- The request of the cell editor -----------------------------------

    void typeUpsert_data()
    {
        // In the columns start and end, "-" means that the request carries no time. Rows with an
        // error leave them empty, because the test stops before comparing them.
        QTest::addColumn<CellForm>("form");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("pause"); // -1: absent
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("error");

        // The typed values equal F's own 06:00, 14:00 and 30, so nothing needs to be overridden
        // and the type alone is enough.
        QTest::newRow("the type's own times send the type alone")
            << typeForm(1, u"06:00"_s, u"14:00"_s, u"30"_s) << u"-"_s << u"-"_s << -1 << QString() << QString();
        // As soon as one value differs from the type's, all three go out together. The break of 30
        // is sent here although it equals F's.
        QTest::newRow("changed times are sent back")
            << typeForm(1, u"07:00"_s, u"15:00"_s, u"30"_s) << u"07:00"_s << u"15:00"_s << 30 << QString() << QString();
        QTest::newRow("nothing typed for fixed times")
            << typeForm(1, QString(), QString(), QString()) << u"-"_s << u"-"_s << -1 << QString() << QString();
        // W has no times of its own, so the values left in the inline fields are ignored and are
        // not an error.
        QTest::newRow("a free type carries no times")
            << typeForm(5, u"06:00"_s, u"14:00"_s, u"30"_s) << u"-"_s << u"-"_s << -1 << QString() << QString();
        // Id 99 is not among the plan's types. The id is still sent, but without a type to judge
        // them by, the times are dropped.
        QTest::newRow("a type the plan lacks carries no times")
            << typeForm(99, u"06:00"_s, u"14:00"_s, u"30"_s) << u"-"_s << u"-"_s << -1 << QString() << QString();
        // Typed times are read leniently: "8" becomes 08:00 and "12.30" becomes 12:30, and the
        // blanks around 15 do not matter.
        QTest::newRow("typed break with breakEntry")
            << typeForm(3, u"8"_s, u"12.30"_s, u" 15 "_s) << u"08:00"_s << u"12:30"_s << 15 << QString() << QString();
        // 12:00 differs from FB's 16:00, so times must be sent and a break with them. The empty
        // field then falls back to FB's own 10.
        QTest::newRow("an empty break field takes the type's")
            << typeForm(3, u"08:00"_s, u"12:00"_s, QString()) << u"08:00"_s << u"12:00"_s << 10 << QString() << QString();
        // The typed 45 does not count because S takes no break, and neither does S's own 30. The
        // request says 0 rather than leaving the break out.
        QTest::newRow("without breakEntry the break is 0")
            << typeForm(4, u"10:00"_s, u"15:00"_s, u"45"_s) << u"10:00"_s << u"15:00"_s << 0 << QString() << QString();
        // Blanks count as empty. With neither time given the message asks for both and names the
        // type, here Fortbildung.
        QTest::newRow("free times left empty")
            << typeForm(3, u" "_s, QString(), QString()) << QString() << QString() << -1 << QString()
            << u"Bitte Beginn und Ende der Fortbildung eintragen."_s;
        // Once something is typed but one value cannot be read, the message explains the format.
        // It mentions the break because FB has a break field.
        QTest::newRow("no time, with breakEntry")
            << typeForm(3, u"08:00"_s, u"xx"_s, QString()) << QString() << QString() << -1 << QString()
            << u"Bitte Beginn und Ende als HH:mm und die Pause in ganzen Minuten angeben."_s;
        // Both times are fine here, so the break alone makes the form fail, with the same message
        // as an unreadable time.
        QTest::newRow("negative break")
            << typeForm(3, u"08:00"_s, u"12:00"_s, u"-5"_s) << QString() << QString() << -1 << QString()
            << u"Bitte Beginn und Ende als HH:mm und die Pause in ganzen Minuten angeben."_s;
        // 25:00 has the shape of a time but is out of range. The message leaves the break out,
        // since S has no field for it.
        QTest::newRow("no time, without breakEntry")
            << typeForm(4, u"25:00"_s, u"14:00"_s, QString()) << QString() << QString() << -1 << QString()
            << u"Bitte Beginn und Ende als HH:mm angeben."_s;
        // The times equal FB's own, so only type and note are sent. Trimming removes the outer
        // blanks and leaves the angle brackets as typed.
        CellForm noted = typeForm(3, u"08:00"_s, u"16:00"_s, u"10"_s);
        noted.note = u"  Kurs <b>Wunde</b> "_s;
        QTest::newRow("the note of a noteEntry type, trimmed")
            << noted << u"-"_s << u"-"_s << -1 << u"Kurs <b>Wunde</b>"_s << QString();
        // This pair shows the two ways a note gets into the request. F takes no notes, so leftover
        // text is dropped, but with notePresent set the same text is sent, so saving does not
        // silently lose a stored note.
        CellForm unwanted = typeForm(1, QString(), QString(), QString());
        unwanted.note = u"liegt noch da"_s;
        QTest::newRow("no note for a type without noteEntry") << unwanted << u"-"_s << u"-"_s << -1 << QString() << QString();
        CellForm kept = unwanted;
        kept.notePresent = true;
        QTest::newRow("a stored note stays") << kept << u"-"_s << u"-"_s << -1 << u"liegt noch da"_s << QString();
    }

    void typeUpsert()
    {
        // A result holds either an error or an upsert, never both. In type mode the problem is
        // reported as one message for the whole form, so the field errors have to stay empty in
        // every row.
        QFETCH(CellForm, form);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, pause);
        QFETCH(QString, note);
        QFETCH(QString, error);

        const CellFormResult result = buildUpsert(form, planOf({}));
        QCOMPARE(result.error.value_or(QString()), error);
        QCOMPARE(result.upsert.has_value(), error.isEmpty());
        QVERIFY(result.fieldErrors.isEmpty());
        // Rows with an error end here, as there is no request left to compare.
        if (!result.upsert)
            return;
        QCOMPARE(result.upsert->shiftTypeId, form.selectedType);
        QCOMPARE(timeOrNone(result.upsert->startTime), start);
        QCOMPARE(timeOrNone(result.upsert->endTime), end);
        // An absent break reads as -1, which keeps it apart from a break of 0 that is really sent.
        QCOMPARE(result.upsert->breakMinutes.value_or(-1), qint64(pause));
        QCOMPARE(result.upsert->note.value_or(QString()), note);
    }

    void ownTimeUpsert_data()
    {
        // Own time reports its problems per field, so the expected errors are written in the form
        // errorsText() produces. An empty text means the form is valid.
        QTest::addColumn<CellForm>("form");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<int>("pause"); // -1: absent

        // Blanks count as nothing typed, so both fields get the same message. It also mentions
        // choosing a type, since that would be the other way out.
        QTest::newRow("nothing typed") << ownForm(QString(), u" "_s, QString(), false)
                                       << u"startTime="_s + kMissing + u"|endTime="_s + kMissing << -1;
        // Each field is judged on its own: the start cannot be read while the end is merely
        // missing, so the two messages differ.
        QTest::newRow("not a time") << ownForm(u"ab"_s, QString(), QString(), false)
                                    << u"startTime=Bitte als HH:mm angeben.|endTime="_s + kMissing << -1;
        // "7" is read as 07:00 before the comparison, so the times are equal although the texts
        // are not. Only the end is marked.
        QTest::newRow("equal times") << ownForm(u"07:00"_s, u"7"_s, QString(), false)
                                     << u"endTime=Beginn und Ende dürfen nicht gleich sein."_s << -1;
        QTest::newRow("break no whole number") << ownForm(u"09:00"_s, u"15:00"_s, u"4,5"_s, true)
                                               << u"breakMinutes=Bitte die Pause in ganzen Minuten angeben."_s << -1;
        // 09:00 to 10:00 lasts 60 minutes, and a break of 60 would leave no work. The break must
        // be strictly shorter than the duty.
        QTest::newRow("break as long as the duty") << ownForm(u"09:00"_s, u"10:00"_s, u"60"_s, true)
                                                   << u"breakMinutes=Die Pause muss kürzer als der Dienst sein."_s << -1;
        // An end before the start means the next day: 2 hours up to midnight plus 6 after it make
        // 480 minutes. Without that wrap the length would be negative.
        QTest::newRow("22:00 to 06:00 counts 480 minutes") << ownForm(u"22:00"_s, u"06:00"_s, u"480"_s, true)
                                                           << u"breakMinutes=Die Pause muss kürzer als der Dienst sein."_s
                                                           << -1;
        // The other side of the same limit: 479 is less than 480, so the form is valid and the
        // break is sent.
        QTest::newRow("a break just shorter than the night") << ownForm(u"22:00"_s, u"06:00"_s, u"479"_s, true)
                                                             << QString() << 479;
        QTest::newRow("a kept break is sent") << ownForm(u"09:00"_s, u"15:00"_s, u"45"_s, true) << QString() << 45;
        // Without the keep flag the typed 0 is not sent as a 0. The break is left out altogether.
        QTest::newRow("otherwise the server's rule") << ownForm(u"09:00"_s, u"15:00"_s, u"0"_s, false) << QString()
                                                     << -1;
    }

    void ownTimeUpsert()
    {
        QFETCH(CellForm, form);
        QFETCH(QString, errors);
        QFETCH(int, pause);

        // The general error has to stay empty here, the reverse of type mode, because each message
        // belongs to one of the time fields.
        const CellFormResult result = buildUpsert(form, planOf({}));
        QCOMPARE(errorsText(result.fieldErrors), errors);
        QVERIFY(!result.error);
        QCOMPARE(result.upsert.has_value(), errors.isEmpty());
        if (!result.upsert)
            return;
        // An own-time request must not name a type, since type and own time exclude each other in
        // one cell.
        QVERIFY(!result.upsert->shiftTypeId);
        QCOMPARE(result.upsert->breakMinutes.value_or(-1), qint64(pause));
    }

    // --- The cell editor ---------------------------------------------------

    void headerNamesWhatTheEditorDoes_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("eyebrow");
        // The same words as the button that opened it.
        QTest::newRow("empty cell") << false << u"Dienst eintragen"_s;
        QTest::newRow("a duty") << true << u"Dienst ändern"_s;
    }

    void headerNamesWhatTheEditorDoes()
    {
        QFETCH(bool, filled);
        QFETCH(QString, eyebrow);
        // The filled row is an F duty from 07:00 to 15:00, the other an empty cell. Nothing else
        // differs, so the heading can depend only on whether an entry is stored.
        serve({.assignments = filled ? QList<AssignmentDto>{entry(1, LocalTime(7, 0), LocalTime(15, 0), 30)}
                                     : QList<AssignmentDto>{}});
        CellEditor *editor = openEditor();
        PanelHeading *heading = nullptr;
        // The plan arrives over HTTP, so the heading is looked up repeatedly until it exists or
        // the timeout is reached.
        QTRY_VERIFY((heading = findWidget<PanelHeading>(editor, u"panel-heading"_s)));
        QCOMPARE(heading->eyebrow(), eyebrow);
    }

    void emptyCellOpensInOwnTimeAndSendsNothingEmpty()
    {
        // With no entry and nobody's turn pending, the editor starts in own time with no type
        // selected and nothing to delete.
        serve({});
        CellEditor *editor = openEditor();
        QTRY_VERIFY(shown(editor, u"editor-custom"_s));
        QVERIFY(shown(editor, u"editor-save-time"_s));
        QVERIFY(!shown(editor, u"editor-save-types"_s));
        for (ShiftTypeOption *option : editor->findChildren<ShiftTypeOption *>())
            QVERIFY2(!option->isSelected(), qPrintable(option->objectName()));
        QVERIFY(!shown(editor, u"editor-delete"_s));

        // The form is checked before anything is sent, so the errors are already there straight
        // after the click, with no waiting.
        QVERIFY(clickNamed(editor, u"editor-save"_s));
        auto *start = findWidget<ClockTimeField>(editor, u"custom-start-field"_s);
        auto *end = findWidget<ClockTimeField>(editor, u"custom-end-field"_s);
        QCOMPARE(start->error().value_or(QString()), kMissing);
        QCOMPARE(end->error().value_or(QString()), kMissing);
        // Counting at once would prove little, as a wrongly sent request might still be on its
        // way. The count is taken after the scope has settled.
        QVERIFY(settle(m_env->scope()));
        QCOMPARE(puts(), 0);
    }

    // Visible types: never the free dash X; sick only for those who administer.
    void visibleTypes_data()
    {
        // X is missing in both rows and K appears only in the second. The order F, N, FB, S, W is
        // part of the comparison too.
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("an employee") << false << QStringList{u"F"_s, u"N"_s, u"FB"_s, u"S"_s, u"W"_s};
        QTest::newRow("the station's administrator") << true << QStringList{u"F"_s, u"N"_s, u"FB"_s, u"S"_s, u"W"_s, u"K"_s};
    }

    void visibleTypes()
    {
        QFETCH(bool, admin);
        QFETCH(QStringList, codes);
        QStringList got;
        for (const ShiftTypeDto &type : visibleShiftTypes(planOf({}), false, admin))
            got << type.code;
        QCOMPARE(got, codes);
    }

    void tappingTheSelectedTypeAgainGoesToOwnTimes()
    {
        // The stored entry is F without times of its own, so the editor opens in type mode with F
        // selected.
        serve({.assignments = {entry(1, std::nullopt, std::nullopt, 30)}});
        CellEditor *editor = openEditor();
        ShiftTypeOption *option = nullptr;
        QTRY_VERIFY((option = findWidget<ShiftTypeOption>(editor, u"shift-option-F"_s)) && option->isSelected());
        QVERIFY(!editor->form().ownTime);
        QVERIFY(shown(editor, u"editor-save-types"_s));

        // A second tap on the selected type clears it, and own time is the only mode left without
        // a type. The start field is then empty, so F's 06:00 is not carried over.
        QVERIFY(clickNamed(editor, u"shift-option-F"_s));
        QVERIFY(editor->form().ownTime);
        QVERIFY(!editor->form().selectedType);
        QVERIFY(shown(editor, u"editor-custom"_s));
        QCOMPARE(findWidget<ClockTimeField>(editor, u"custom-start-field"_s)->text(), QString());
        for (ShiftTypeOption *o : editor->findChildren<ShiftTypeOption *>())
            QVERIFY(!o->isSelected());
    }

    // A stored entry of F with other times sends them back when saved as it is.
    void storedTimesGoBack()
    {
        // 07:00 to 15:00 differs from F's usual 06:00 to 14:00. Saving without a touch must repeat
        // these times, because a request with the type alone would put the duty back to F's own
        // hours.
        serve({.assignments = {entry(1, LocalTime(7, 0), LocalTime(15, 0), 30)}});
        answerPut();
        CellEditor *editor = openEditor();
        QTRY_VERIFY(shown(editor, u"editor-save-types"_s));
        QVERIFY(clickNamed(editor, u"editor-save"_s));
        // The editor calls its close callback once the save has succeeded, so this wait also makes
        // sure that the request is in the log.
        QTRY_COMPARE(m_closed, 1);
        const Json body = lastPut();
        QCOMPARE(dumped(body["shiftTypeId"]), dumped(Json(1)));
        QCOMPARE(dumped(body["startTime"]), dumped(Json("07:00")));
        QCOMPARE(dumped(body["endTime"]), dumped(Json("15:00")));
        QCOMPARE(dumped(body["breakMinutes"]), dumped(Json(30)));
    }

    // 09:00–15:00 has no legal break; a stored 45 goes back only untouched.
    void keptBreak_data()
    {
        // "null" is the JSON text of a break left open. The column is compared with the dumped
        // body, not with a number.
        QTest::addColumn<bool>("touch");
        QTest::addColumn<QString>("pause");
        QTest::newRow("times untouched") << false << u"45"_s;
        QTest::newRow("start retyped") << true << u"null"_s;
    }

    void keptBreak()
    {
        QFETCH(bool, touch);
        QFETCH(QString, pause);
        serve({.assignments = {entry(std::nullopt, LocalTime(9, 0), LocalTime(15, 0), 45)}});
        answerPut();
        CellEditor *editor = openEditor();
        QTRY_VERIFY(shown(editor, u"editor-custom"_s));
        QCOMPARE(findWidget<ClockTimeField>(editor, u"custom-start-field"_s)->text(), u"09:00"_s);
        // The typed time is the one already there. The retyping itself makes the editor give up
        // the stored break, even though 09:00 stays 09:00.
        if (touch)
            QVERIFY(typeIntoNamed(editor, u"custom-start"_s, u"09:00"_s));
        QVERIFY(clickNamed(editor, u"editor-save"_s));
        QTRY_COMPARE(m_closed, 1);
        const Json body = lastPut();
        QCOMPARE(dumped(body["startTime"]), dumped(Json("09:00")));
        QCOMPARE(dumped(body["endTime"]), dumped(Json("15:00")));
        QCOMPARE(dumped(body["shiftTypeId"]), dumped(Json(nullptr)));
        QCOMPARE(dumped(body["breakMinutes"]), pause);
    }

    void wishOnly()
    {
        // With a colleague's turn first, only the wish W can be entered. The editor preselects it,
        // so a single click on save is enough.
        serve({.myTurnAhead = true});
        answerPut();
        CellEditor *editor = openEditor();
        QTRY_VERIFY(shown(editor, u"editor-wish-only"_s));
        QVERIFY(editor->wishOnly());
        QStringList codes;
        for (ShiftTypeOption *option : editor->findChildren<ShiftTypeOption *>())
            codes << option->objectName();
        QCOMPARE(codes, QStringList{u"shift-option-W"_s});
        QVERIFY(findWidget<ShiftTypeOption>(editor, u"shift-option-W"_s)->isSelected());
        // The test covers everything that would let me enter more than a wish: own time, inline
        // times, note, time off, swap. Delete is missing as well, because the cell has no entry
        // yet.
        for (const QString &hidden : {u"editor-custom"_s, u"editor-time-box"_s, u"editor-note"_s,
                                      u"editor-save-types"_s, u"editor-save-time"_s, u"cell-time-off"_s,
                                      u"editor-swap"_s, u"editor-delete"_s})
            QVERIFY2(!shown(editor, hidden), qPrintable(hidden));

        // The preselected wish stays chosen: there is no own-time section to go to.
        QVERIFY(clickNamed(editor, u"shift-option-W"_s));
        QVERIFY(!editor->form().ownTime);
        // 5 is the id of W. Elsewhere a tap on the selected type clears it, but here it has to be
        // ignored, or the form would be left with neither type nor own time.
        QCOMPARE(editor->form().selectedType, std::optional<qint64>(5));
        QVERIFY(findWidget<ShiftTypeOption>(editor, u"shift-option-W"_s)->isSelected());

        QVERIFY(clickNamed(editor, u"editor-save"_s));
        QTRY_COMPARE(m_closed, 1);
        QCOMPARE(dumped(lastPut()["shiftTypeId"]), dumped(Json(5)));
    }

    void wishOnlyDeletesTheWish()
    {
        // The cell already holds the wish, so the delete button exists this time and its label
        // names the wish rather than a duty.
        serve({.assignments = {entry(5, std::nullopt, std::nullopt, 0)}, .myTurnAhead = true});
        CellEditor *editor = openEditor();
        QPushButton *remove = nullptr;
        QTRY_VERIFY((remove = findWidget<QPushButton>(editor, u"editor-delete"_s)));
        QCOMPARE(remove->text(), u"Wunschfrei löschen"_s);
    }

    void validationErrorInTypeModeShowsEveryLine()
    {
        // Type mode has no fields to which the messages for type and date could be attached. Both
        // therefore go into the one error line, each on a line of its own.
        serve({.assignments = {entry(1, std::nullopt, std::nullopt, 30)}});
        m_server->on("PUT", u"/api/plans/12/assignments"_s,
                     Reply::json(400, errorBody(400, u"VALIDATION_ERROR"_s,
                                                {{u"shiftTypeId"_s, u"Dienstart ist an diesem Tag gesperrt"_s},
                                                 {u"date"_s, u"Tag liegt außerhalb des Plans"_s}})));
        CellEditor *editor = openEditor();
        QTRY_VERIFY(shown(editor, u"editor-save-types"_s));
        QVERIFY(clickNamed(editor, u"editor-save"_s));
        // The editor is busy as soon as save is clicked, so this waits for the reply to be
        // handled. The close counter is only meaningful after that.
        QTRY_VERIFY(!editor->isBusy());
        QCOMPARE(m_closed, 0);
        auto *error = findWidget<ErrorLine>(editor, u"editor-error"_s);
        QVERIFY(error);
        QCOMPARE(error->message().value_or(QString()),
                 u"Dienstart ist an diesem Tag gesperrt\nTag liegt außerhalb des Plans"_s);
    }

    // Once dropped: in own time the messages of fields the time section lacks never showed.
    void validationErrorInOwnTimeSplitsFieldsFromTheRest()
    {
        // The start error has a field in the time section and is shown there, while the date has
        // none and falls to the error line. Neither message may appear in the other's place or get
        // lost.
        serve({});
        m_server->on("PUT", u"/api/plans/12/assignments"_s,
                     Reply::json(400, errorBody(400, u"VALIDATION_ERROR"_s,
                                                {{u"startTime"_s, u"Beginn liegt zu früh"_s},
                                                 {u"date"_s, u"Tag liegt außerhalb des Plans"_s}})));
        CellEditor *editor = openEditor();
        QTRY_VERIFY(shown(editor, u"editor-custom"_s));
        QVERIFY(typeIntoNamed(editor, u"custom-start"_s, u"08:00"_s));
        QVERIFY(typeIntoNamed(editor, u"custom-end"_s, u"12:30"_s));
        QVERIFY(clickNamed(editor, u"editor-save"_s));
        QTRY_VERIFY(!editor->isBusy());
        QCOMPARE(m_closed, 0);
        QCOMPARE(findWidget<ClockTimeField>(editor, u"custom-start-field"_s)->error().value_or(QString()),
                 u"Beginn liegt zu früh"_s);
        QCOMPARE(findWidget<ErrorLine>(editor, u"editor-error"_s)->message().value_or(QString()),
                 u"Tag liegt außerhalb des Plans"_s);
    }

    void failedSaveKeepsEveryInput()
    {
        // The answer is held back for 150 ms so that the locked state can be checked between the
        // click and the reply.
        serve({});
        m_server->on("PUT", u"/api/plans/12/assignments"_s,
                     Reply::json(500, errorBody(500, u"INTERNAL"_s, {})).delayed(150));
        CellEditor *editor = openEditor();
        QTRY_VERIFY(shown(editor, u"editor-custom"_s));
        QVERIFY(typeIntoNamed(editor, u"custom-start"_s, u"08:00"_s));
        QVERIFY(typeIntoNamed(editor, u"custom-end"_s, u"12:30"_s));
        QVERIFY(clickNamed(editor, u"editor-save"_s));
        // Checked right after the click without waiting, since a delay in locking would leave room
        // for a second save.
        QVERIFY(editor->isBusy());
        // Only the header's close stays usable while the request runs.
        QVERIFY(!findWidget<QPushButton>(editor, u"editor-save"_s)->isEnabled());
        QVERIFY(!findWidget<QPushButton>(editor, u"editor-cancel"_s)->isEnabled());
        QVERIFY(!findWidget<QLineEdit>(editor, u"custom-start"_s)->isEnabled());
        QVERIFY(findWidget(editor, u"panel-close"_s)->isEnabled());
        QTRY_VERIFY(!editor->isBusy());
        QCOMPARE(m_closed, 0);
        // After the failure the typed times must still be there and the save button usable again,
        // so that the user can simply try once more.
        QCOMPARE(findWidget<ClockTimeField>(editor, u"custom-start-field"_s)->text(), u"08:00"_s);
        QCOMPARE(findWidget<ClockTimeField>(editor, u"custom-end-field"_s)->text(), u"12:30"_s);
        QVERIFY(editor->form().ownTime);
        QVERIFY(findWidget<QPushButton>(editor, u"editor-save"_s)->isEnabled());
        QTRY_VERIFY(SnackBar::current(m_window.get()));
    }

    // The editor went away while its request ran: the reply only reaches the plan.
    void replyAfterCloseIsDropped()
    {
        serve({});
        // The reply comes 300 ms late, which leaves time to destroy the editor while the request
        // is under way.
        answerPut(300);
        QPointer<CellEditor> editor = openEditor();
        QTRY_VERIFY(shown(editor, u"editor-custom"_s));
        QVERIFY(typeIntoNamed(editor, u"custom-start"_s, u"08:00"_s));
        QVERIFY(typeIntoNamed(editor, u"custom-end"_s, u"12:00"_s));
        QVERIFY(clickNamed(editor, u"editor-save"_s));
        // Deletes the editor directly instead of closing it, so its callback has not run. When the
        // reply comes, nothing may touch the deleted widget.
        delete editor.data();
        // First the request has to arrive, then its reply has to be worked through. Only then do
        // "no close" and "no snack bar" say anything about the reply.
        QTRY_COMPARE(puts(), 1);
        QVERIFY(settle(m_env->scope()));
        QCOMPARE(m_closed, 0);
        QVERIFY(!SnackBar::current(m_window.get()));
        // The plan's controller, kept alive by the subscription from openEditor(), finishes the
        // save on its own. The new entry must be in its plan although the editor is gone.
        const MonthPlanPtr plan = m_env->scope().controller(planControllerProvider(kKey)).state().value();
        QVERIFY(plan->assignmentFor(kMe, kDay));
    }

    void releaseHint_data()
    {
        QTest::addColumn<PlanStatus>("status");
        QTest::addColumn<bool>("closingSentence");
        QTest::newRow("released") << PlanStatus::Released << false;
        QTest::newRow("closed") << PlanStatus::Closed << true;
    }

    void releaseHint()
    {
        QFETCH(PlanStatus, status);
        QFETCH(bool, closingSentence);
        // Editing a released or closed plan is tested as station administrator. The session is
        // replaced before the editor is built, so it starts with the right role.
        setSession(true);
        serve({.status = status});
        CellEditor *editor = openEditor();
        NoticeBox *hint = nullptr;
        QTRY_VERIFY((hint = findWidget<NoticeBox>(editor, u"editor-release-hint"_s)));
        const QString text = labelsText(hint);
        QVERIFY2(text.contains(u"brauchen die Zustimmung der Mitarbeiterin und der Führungskraft (R49)."_s),
                 qPrintable(text));
        // Both rows share the sentence about consent. The one about account postings is added only
        // for the closed plan and has to stand at the very end.
        QCOMPARE(text.endsWith(u" Die Kontobuchungen des Monatsabschlusses werden automatisch neu gebucht."_s),
                 closingSentence);
    }

    // Another save (by the keyboard, by someone else) replaces the typed input; a running save does not.
    void storedEntryChangeResets()
    {
        serve({.assignments = {entry(1, std::nullopt, std::nullopt, 30)}});
        CellEditor *editor = openEditor();
        QTRY_VERIFY(shown(editor, u"editor-save-types"_s));
        // This choice is never saved. It is the input that the change coming from outside has to
        // replace.
        QVERIFY(clickNamed(editor, u"shift-option-N"_s));
        QCOMPARE(editor->form().selectedType, std::optional<qint64>(2));

        // Goes through the plan's controller, so the editor learns of it only through the plan.
        // The selection moves from the unsaved N to the stored FB, and 08:00 comes with it.
        saveTrainingElsewhere(kKey, kDay);
        QTRY_COMPARE(editor->form().selectedType, std::optional<qint64>(3));
        QCOMPARE(editor->form().inlineStart, u"08:00"_s);
        QVERIFY(shown(editor, u"editor-time-box"_s));
    }

    // A cell of another month: the editor fills from that month's plan once it
    // has loaded, and a later save there reaches the open form.
    void aCellOfAnotherMonthFollowsItsPlan()
    {
        serve({.assignments = {entry(1, std::nullopt, std::nullopt, 30)}});
        // serve() registers March only, so the April plan gets its own route. Its id is 9 + 4 =
        // 13, which saveTrainingElsewhere() uses for the save.
        const PlanKey april(4, YearMonth(2026, 4));
        const QDate aprilDay(2026, 4, 9);
        m_server->on("GET", u"/api/stations/4/plans/2026/4"_s,
                     Reply::json(planOf({.assignments = {entry(2, std::nullopt, std::nullopt, 60, kMe, aprilDay)},
                                         .month = 4})
                                     .toJson())
                         .delayed(100));
        CellEditor *editor = openEditor();
        QTRY_COMPARE(editor->form().selectedType, std::optional<qint64>(1));

        // The April answer takes 100 ms, so just after the switch no plan is there yet. The form
        // must be empty then and must not go on showing March's F for an April day.
        editor->setCell(april, CellRef(kMe, aprilDay));
        QVERIFY(!editor->form().selectedType);
        QTRY_COMPARE(editor->form().selectedType, std::optional<qint64>(2));
        QVERIFY(shown(editor, u"editor-save-types"_s));

        // The save goes to April's plan, not to the one the editor was opened with. It reaches the
        // form only if the editor now follows the April plan.
        saveTrainingElsewhere(april, aprilDay);
        QTRY_COMPARE(editor->form().selectedType, std::optional<qint64>(3));
        QCOMPARE(editor->form().inlineStart, u"08:00"_s);
    }

    // --- The pool duty editor -----------------------------------------------

    void poolStartUp_data()
    {
        // The editor can be opened from a duty, a person or a staffing gap. Each row fills one of
        // the three and states what the editor should begin with. Start and end are compared only
        // in own time.
        QTest::addColumn<std::optional<PoolDutyDto>>("existing");
        QTest::addColumn<std::optional<qint64>>("personId");
        QTest::addColumn<std::optional<StaffingStatusDto>>("preset");
        QTest::addColumn<qint64>("picked"); // -1: none
        QTest::addColumn<QString>("kind");  // chip marked
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");

        const auto none = std::optional<PoolDutyDto>();
        QTest::newRow("a duty F") << std::optional(poolDuty(50, 31, 1, LocalTime(6, 0), LocalTime(14, 0), u"F"_s))
                                  << std::optional<qint64>() << std::optional<StaffingStatusDto>() << qint64(31)
                                  << u"pool-kind-F"_s << QString() << QString();
        // Only the person is given, so the editor has to find that person's duty of the day in the
        // plan. It is the own-time duty served by the test, hence the free chip and 06:30 to
        // 12:00.
        QTest::newRow("the plan's duty of the person") << none << std::optional<qint64>(31)
                                                       << std::optional<StaffingStatusDto>() << qint64(31)
                                                       << u"pool-kind-free"_s << u"06:30"_s << u"12:00"_s;
        // Person 77 has no duty on that day, so there is nothing to take a name from. The editor
        // starts with the search and no chip marked.
        QTest::newRow("an unknown person") << none << std::optional<qint64>(77) << std::optional<StaffingStatusDto>()
                                           << qint64(-1) << QString() << QString() << QString();
        StaffingStatusDto code;
        code.label = u"Nacht"_s;
        // The blanks and the lower case are deliberate, as the code must still find the type ND.
        code.shiftCode = u" nd "_s;
        QTest::newRow("the preset  nd ") << none << std::optional<qint64>() << std::optional(code) << qint64(-1)
                                         << u"pool-kind-ND"_s << QString() << QString();
        // No pool type has the code Q. The editor then marks no chip rather than picking one that
        // does not match.
        StaffingStatusDto unknown = code;
        unknown.shiftCode = u"Q"_s;
        QTest::newRow("an unknown code") << none << std::optional<qint64>() << std::optional(unknown) << qint64(-1)
                                         << QString() << QString() << QString();
        StaffingStatusDto window;
        window.label = u"Nachtwache"_s;
        window.windowStart = LocalTime(19, 0);
        window.windowEnd = LocalTime(7, 0);
        // The window runs from 19:00 to 07:00, but people are missing only from 22:00 on. The
        // editor proposes the gap and not the whole window.
        window.gaps = {StaffingGapDto{LocalTime(22, 0), LocalTime(7, 0), 0, 0}};
        QTest::newRow("a window with a gap") << none << std::optional<qint64>() << std::optional(window) << qint64(-1)
                                             << u"pool-kind-free"_s << u"22:00"_s << u"07:00"_s;
    }

    void poolStartUp()
    {
        QFETCH(std::optional<PoolDutyDto>, existing);
        QFETCH(std::optional<qint64>, personId);
        QFETCH(std::optional<StaffingStatusDto>, preset);
        QFETCH(qint64, picked);
        QFETCH(QString, kind);
        QFETCH(QString, start);
        QFETCH(QString, end);

        // Person 31 has an own-time duty 06:30–12:00 that day.
        servePool({poolDuty(60, 31, std::nullopt, LocalTime(6, 30), LocalTime(12, 0))});
        PoolDutyEditor *editor = openPool(existing, personId, preset);
        QCOMPARE(editor->picked() ? editor->picked()->id : qint64(-1), picked);
        // Search field and picked person exclude each other, so exactly one of the two is visible
        // in each row.
        QCOMPARE(shown(editor, u"pool-search"_s), picked < 0);
        QCOMPARE(shown(editor, u"pool-picked"_s), picked >= 0);
        QStringList marked;
        // Collecting the marked chips into a list also catches a second one marked by mistake,
        // which looking at the expected chip alone would miss.
        for (KindChip *chip : editor->findChildren<KindChip *>()) {
            if (chip->isChecked())
                marked << chip->objectName();
        }
        QCOMPARE(marked, kind.isEmpty() ? QStringList() : QStringList{kind});
        QCOMPARE(editor->ownTime(), kind == u"pool-kind-free"_s);
        if (editor->ownTime()) {
            QCOMPARE(findWidget<ClockTimeField>(editor, u"custom-start-field"_s)->text(), start);
            QCOMPARE(findWidget<ClockTimeField>(editor, u"custom-end-field"_s)->text(), end);
        }
    }

    void poolPersonLine_data()
    {
        // Zero, one and several duties are separate cases: "noch nie hier" has no date, one duty
        // takes the singular "Dienst" and more take "Dienste".
        QTest::addColumn<PoolPersonDto>("person");
        QTest::addColumn<QString>("line");
        QTest::newRow("never here") << poolPerson(1, u"Eva"_s, u"Roth"_s, 0, std::nullopt, Qualification::Pfa)
                                    << u"PFA · noch nie hier"_s;
        QTest::newRow("one duty") << poolPerson(1, u"Eva"_s, u"Roth"_s, 1, QDate(2026, 2, 27))
                                  << u"DGKP · 1 Dienst · zuletzt 27.02."_s;
        QTest::newRow("several") << poolPerson(1, u"Eva"_s, u"Roth"_s, 4, QDate(2026, 3, 2), Qualification::Pa)
                                 << u"PA · 4 Dienste · zuletzt 02.03."_s;
    }

    void poolPersonLine()
    {
        QFETCH(PoolPersonDto, person);
        QFETCH(QString, line);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it inside the class.
        QCOMPARE(::poolPersonLine(person), line);
    }

    void freeHint_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QList<ShiftTypeDto>>("types");
        QTest::addColumn<QString>("hint");
        // The first three pool types are F, S and N. The hint lists exactly the types it is given,
        // so taking more would change the expected text.
        const QList<ShiftTypeDto> fsn = poolTypes().mid(0, 3);
        // 22:00 to 06:00 wraps past midnight and gives 8:00 h, counted as night duty. The codes
        // appear twice, joined by slashes for the requirement and as a spoken list for the choice.
        QTest::newRow("across midnight with F, S and N")
            << u"22:00"_s << u"06:00"_s << fsn
            << u"8:00 h · zählt als Nachtdienst – für F/S/N-Vorgaben bitte F, S oder N wählen"_s;
        QTest::newRow("one pool type") << u"07:00"_s << u"13:30"_s << fsn.mid(0, 1)
                                       << u"6:30 h · zählt als Tagdienst – für F-Vorgaben bitte F wählen"_s;
        // With no type to recommend, the second half of the sentence is left out and only length
        // and kind of duty remain.
        QTest::newRow("no pool types") << u"07:00"_s << u"13:30"_s << QList<ShiftTypeDto>()
                                       << u"6:30 h · zählt als Tagdienst"_s;
        // Equal or unreadable times have no length, so there is no hint at all, not one saying
        // 0:00 h.
        QTest::newRow("equal times") << u"07:00"_s << u"07:00"_s << fsn << QString();
        QTest::newRow("not a time") << u"7 Uhr"_s << u"13:00"_s << fsn << QString();
    }

    void freeHint()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QList<ShiftTypeDto>, types);
        QFETCH(QString, hint);
        // Qualified with :: for the same reason as in poolPersonLine(). No hint reads as an empty
        // string here.
        QCOMPARE(::freeHint(start, end, types).value_or(QString()), hint);
    }

    // Inactive, of the wrong category or without both times: no pool type.
    void poolShiftTypesOfThePlan()
    {
        QList<ShiftTypeDto> types = poolTypes();
        // Index 1 is S. It has the right category and both times, so being inactive is the only
        // thing that keeps it out, just as T fails only for its missing end and W for its category
        // and lack of times.
        types[1].active = false;
        ShiftTypeDto open = shiftType(9, u"T"_s, u"Tag offen"_s, ShiftCategory::Day, LocalTime(7, 0), std::nullopt);
        types.append(open);
        QStringList codes;
        for (const ShiftTypeDto &type : poolShiftTypes(planOf({.types = types})))
            codes << type.code;
        QCOMPARE(codes, (QStringList{u"F"_s, u"N"_s, u"ND"_s}));
    }

    void poolSearchAndCreate()
    {
        QList<PoolPersonDto> people;
        // Seven people with ids 101 to 107, more than the list shows at once. The title counts all
        // seven while only four options are offered.
        for (int i = 1; i <= 7; ++i)
            people << poolPerson(100 + i, u"Person"_s, QString::number(i), i, QDate(2026, 2, i));
        Json list = Json::array();
        for (const PoolPersonDto &p : people)
            list.push_back(p.toJson());
        m_server->on("GET", u"/api/stations/4/pool-people"_s, Reply::json(list));
        servePool({});
        answerPool();
        PoolDutyEditor *editor = openPool(std::nullopt, std::nullopt, std::nullopt);
        QTRY_COMPARE(labelText(editor, u"pool-list-title"_s), u"ZULETZT EINGESETZT · 7 GESPEICHERT"_s);
        QCOMPARE(editor->findChildren<PersonOption *>().size(), 4);

        QVERIFY(typeIntoNamed(editor, u"pool-search"_s, u"Anna Maria Huber"_s));
        QTRY_COMPARE(labelText(editor, u"pool-list-title"_s), u"0 TREFFER"_s);
        // No saved person matches the typed name, so the editor offers to create one under that
        // name.
        auto *create = findWidget<QPushButton>(editor, u"pool-create"_s);
        QCOMPARE(create->text(), u"„Anna Maria Huber“ als neue Poolkraft anlegen"_s);
        QVERIFY(click(create));
        // The name is split at its first blank, so "Anna Maria Huber" gives the first name Anna
        // and the last name Maria Huber. Both fields can still be edited.
        QCOMPARE(findWidget<QLineEdit>(editor, u"pool-first"_s)->text(), u"Anna"_s);
        QCOMPARE(findWidget<QLineEdit>(editor, u"pool-last"_s)->text(), u"Maria Huber"_s);
        // A person alone is not enough. The button stays off until a kind of duty is chosen as
        // well, which happens a few lines further down.
        QVERIFY(!findWidget<QPushButton>(editor, u"pool-save"_s)->isEnabled());

        // The blanks added here must be gone in the request, where the last name is compared
        // without them.
        QVERIFY(typeIntoNamed(editor, u"pool-last"_s, u"  Maria Huber  "_s));
        auto *qualification = findWidget<QComboBox>(editor, u"pool-qualification"_s);
        QCOMPARE(qualification->count(), 3);
        QCOMPARE(qualification->currentText(), u"DGKP"_s);
        QVERIFY(clickNamed(editor, u"pool-kind-N"_s));
        QVERIFY(findWidget<QPushButton>(editor, u"pool-save"_s)->isEnabled());
        // Taken before the save so that a later fetch can be recognised. Either a further request
        // or a provider without data is accepted, since both mean that the old list is no longer
        // used.
        const int peopleFetches = count("GET", u"/api/stations/4/pool-people"_s);
        QVERIFY(clickNamed(editor, u"pool-save"_s));
        QTRY_COMPARE(m_closed, 1);
        const Json body = lastBody("PUT");
        // A new person has no id yet. The request carries the person's details instead, and the id
        // is sent as null.
        QCOMPARE(dumped(body["poolPersonId"]), dumped(Json(nullptr)));
        QCOMPARE(dumped(body["newPerson"]["firstName"]), dumped(Json("Anna")));
        QCOMPARE(dumped(body["newPerson"]["lastName"]), dumped(Json("Maria Huber")));
        QCOMPARE(dumped(body["newPerson"]["qualification"]), dumped(Json("DGKP")));
        QCOMPARE(dumped(body["shiftTypeId"]), dumped(Json(2)));
        QCOMPARE(dumped(body["startTime"]), dumped(Json(nullptr)));
        QTRY_VERIFY(SnackBar::current(m_window.get()));
        // The reply from answerPool() puts the new person's first and last name together and has
        // the code N, which fits the chip clicked above.
        QCOMPARE(SnackBar::current(m_window.get())->text(), u"Anna Maria Huber · N am Do 05.03. eingetragen"_s);
        // The saved people are fetched again for the next editor.
        QTRY_VERIFY(count("GET", u"/api/stations/4/pool-people"_s) > peopleFetches ||
                    !m_env->scope().read(poolPeopleProvider(4)).hasData());
    }

    void poolKindsAndTheirErrors()
    {
        servePool({});
        // One error for the type, one for a time and one for the day. Each has a different place
        // in the editor, and the middle one belongs to a section that is not open yet.
        m_server->on("PUT", u"/api/plans/12/pool-duties"_s,
                     Reply::json(400, errorBody(400, u"VALIDATION_ERROR"_s,
                                                {{u"shiftTypeId"_s, u"Dienstart gesperrt"_s},
                                                 {u"startTime"_s, u"Beginn fehlt"_s},
                                                 {u"date"_s, u"Tag ist abgeschlossen"_s}})));
        PoolDutyEditor *editor = openPool(std::optional(poolDuty(50, 31, 1, LocalTime(6, 0), LocalTime(14, 0))),
                                          std::nullopt, std::nullopt);
        QVERIFY(clickNamed(editor, u"pool-save"_s));
        QTRY_VERIFY(!editor->isBusy());
        QCOMPARE(labelText(editor, u"pool-kind-error"_s), u"Dienstart gesperrt"_s);
        QVERIFY(labelsText(findWidget(editor, u"pool-error"_s)).contains(u"Tag ist abgeschlossen"_s));
        // The time error is not shown among the general ones even while its field is hidden. It
        // waits for the field and appears there once own time is chosen.
        QVERIFY(!labelsText(findWidget(editor, u"pool-error"_s)).contains(u"Beginn fehlt"_s));

        // "Zeit frei" clears the type's error only; typing clears the time errors.
        QVERIFY(clickNamed(editor, u"pool-kind-free"_s));
        QVERIFY(!shown(editor, u"pool-kind-error"_s));
        QCOMPARE(findWidget<ClockTimeField>(editor, u"custom-start-field"_s)->error().value_or(QString()),
                 u"Beginn fehlt"_s);
        QVERIFY(typeIntoNamed(editor, u"custom-start"_s, u"22:00"_s));
        QVERIFY(!findWidget<ClockTimeField>(editor, u"custom-start-field"_s)->error());
        // With both times valid the hint appears and saving is possible again, so the failed
        // attempt leaves nothing blocked.
        QVERIFY(typeIntoNamed(editor, u"custom-end"_s, u"06:00"_s));
        QTRY_VERIFY(labelText(editor, u"pool-free-hint"_s).startsWith(u"8:00 h · zählt als Nachtdienst"_s));
        QVERIFY(findWidget<QPushButton>(editor, u"pool-save"_s)->isEnabled());
    }

    void poolFieldErrorsInPlace()
    {
        servePool({});
        // The last name has a field of its own, while "newPerson" stands for the person as a whole
        // and has none. The first goes next to its field, the second into the general message.
        m_server->on("PUT", u"/api/plans/12/pool-duties"_s,
                     Reply::json(400, errorBody(400, u"VALIDATION_ERROR"_s,
                                                {{u"lastName"_s, u"Nachname zu lang"_s},
                                                 {u"newPerson"_s, u"Person gibt es schon"_s}})));
        PoolDutyEditor *editor = openPool(std::nullopt, std::nullopt, std::nullopt);
        QVERIFY(typeIntoNamed(editor, u"pool-search"_s, u"Eva Roth"_s));
        QVERIFY(clickNamed(editor, u"pool-create"_s));
        QVERIFY(clickNamed(editor, u"pool-kind-F"_s));
        QVERIFY(clickNamed(editor, u"pool-save"_s));
        QTRY_VERIFY(!editor->isBusy());
        QCOMPARE(labelText(editor, u"pool-last-error"_s), u"Nachname zu lang"_s);
        QCOMPARE(labelsText(findWidget(editor, u"pool-error"_s)).trimmed(), u"Person gibt es schon"_s);
        // The editor stays open after the failure, and the name that was split from the search
        // text must still be there to be corrected.
        QCOMPARE(findWidget<QLineEdit>(editor, u"pool-first"_s)->text(), u"Eva"_s);
        QCOMPARE(m_closed, 0);
    }

    // A changed duty keeps its note; busy disables everything, the close button too.
    void poolChangeKeepsTheNote()
    {
        PoolDutyDto duty = poolDuty(50, 31, 1, LocalTime(6, 0), LocalTime(14, 0));
        duty.note = u"  Schlüssel im Büro  "_s;
        servePool({duty});
        // The delay of 200 ms keeps the save running long enough to look at the disabled buttons.
        answerPool(200);
        // Only person 31 is given. The heading says "ändern" because the editor has found duty 50
        // in the plan and is changing it.
        PoolDutyEditor *editor = openPool(std::nullopt, std::optional<qint64>(31), std::nullopt);
        QCOMPARE(findWidget<PanelHeading>(editor, u"panel-heading"_s)->title(), u"Pool-Dienst ändern"_s);
        QVERIFY(clickNamed(editor, u"pool-kind-N"_s));
        QVERIFY(clickNamed(editor, u"pool-save"_s));
        QVERIFY(editor->isBusy());
        // Stricter than the cell editor, whose close button stays usable during a save. Here even
        // "panel-close" is off until the reply is in.
        for (const QString &name : {u"panel-close"_s, u"pool-delete"_s, u"pool-cancel"_s, u"pool-save"_s,
                                    u"pool-change-person"_s, u"pool-kind-F"_s})
            QVERIFY2(!findWidget(editor, name)->isEnabled(), qPrintable(name));
        QTRY_COMPARE(m_closed, 1);
        const Json body = lastBody("PUT");
        // Sending id 50 makes this a change of the existing duty. The note was never touched in
        // the editor and is still sent, trimmed, so that the change does not wipe it.
        QCOMPARE(dumped(body["id"]), dumped(Json(50)));
        QCOMPARE(dumped(body["poolPersonId"]), dumped(Json(31)));
        QCOMPARE(dumped(body["shiftTypeId"]), dumped(Json(2)));
        QCOMPARE(dumped(body["note"]), dumped(Json("Schlüssel im Büro")));
    }

    void poolRemoveWithoutAsking()
    {
        servePool({poolDuty(50, 31, 1, LocalTime(6, 0), LocalTime(14, 0))});
        PoolDutyChangeResponse reply;
        reply.planVersion = 4;
        m_server->on("DELETE", u"/api/plans/12/pool-duties/50"_s, Reply::json(reply.toJson()));
        PoolDutyEditor *editor = openPool(std::nullopt, std::optional<qint64>(31), std::nullopt);
        // A single click sends the request, with no question in between. The count of exactly one
        // also rules out a repeated delete.
        QVERIFY(clickNamed(editor, u"pool-delete"_s));
        QTRY_COMPARE(m_closed, 1);
        QCOMPARE(count("DELETE", u"/api/plans/12/pool-duties/50"_s), 1);
        QTRY_VERIFY(SnackBar::current(m_window.get()));
        QCOMPARE(SnackBar::current(m_window.get())->text(), u"Pool-Dienst am Do 05.03. entfernt"_s);
    }

    void poolUnpickBringsBackTheSearch()
    {
        servePool({poolDuty(60, 31, 1, LocalTime(6, 0), LocalTime(14, 0))});
        PoolDutyEditor *editor = openPool(std::nullopt, std::optional<qint64>(31), std::nullopt);
        QVERIFY(shown(editor, u"pool-picked"_s));
        // The qualification shown comes from the duty itself, since the list of saved pool people
        // is empty in this test.
        QVERIFY(labelsText(findWidget(editor, u"pool-picked"_s)).contains(u"PFA"_s));
        // Letting go of the person brings the search back with an empty field, so the former name
        // does not filter the list.
        QVERIFY(clickNamed(editor, u"pool-change-person"_s));
        QVERIFY(!editor->picked());
        QVERIFY(shown(editor, u"pool-search"_s));
        QCOMPARE(findWidget<QLineEdit>(editor, u"pool-search"_s)->text(), QString());
    }

    // A duty whose type is no pool type any more keeps a chip of its own, first and marked.
    void poolInactiveKind()
    {
        QList<ShiftTypeDto> types = poolTypes();
        // Index 0 is F, the type of the duty being edited. Once inactive it is no pool type, yet
        // the duty must not look as if it had no kind.
        types[0].active = false;
        servePool({}, types);
        PoolDutyEditor *editor = openPool(std::optional(poolDuty(50, 31, 1, LocalTime(6, 30), LocalTime(14, 0), u"F"_s)),
                                          std::nullopt, std::nullopt);
        const QList<KindChip *> chips = editor->findChildren<KindChip *>();
        QVERIFY(!chips.isEmpty());
        QCOMPARE(chips.first()->objectName(), u"pool-kind-inactive"_s);
        QVERIFY(chips.first()->isChecked());
        // The chip shows the duty's own times, 06:30 to 14:00, and not F's usual 06:00 start. A
        // regular F chip must not appear beside it.
        QCOMPARE(chips.first()->text(), u"06:30–14:00"_s);
        QVERIFY(!findWidget(editor, u"pool-kind-F"_s));
    }

    // --- The narrow cell card -----------------------------------------------

    void cardWithOneFinding()
    {
        // A single finding shows its text at once, so there is no button for details. The line
        // with the duty is left out even though the cell has one.
        serve({.assignments = {entry(1, std::nullopt, std::nullopt, 30)},
               .findings = {finding(Severity::Warning, u"Ruhezeit knapp"_s, u"Nur 10 h Ruhe"_s)}});
        NarrowCellCard *card = openCard(CellRef(kMe, kDay));
        QTRY_VERIFY(findWidget(card, u"card-title"_s));
        QCOMPARE(labelText(card, u"card-title"_s), u"Anna Huber · Do 05.03."_s);
        QVERIFY(card->findChildren<QWidget *>(u"severity-pill"_s).size() == 1);
        QCOMPARE(labelText(card, u"card-finding-text"_s), u"Nur 10 h Ruhe"_s);
        QVERIFY(!findWidget(card, u"card-details"_s));
        QVERIFY(!findWidget(card, u"card-duty"_s));
    }

    void cardWithThreeFindings()
    {
        // The findings are deliberately out of order, so the expected titles prove that the card
        // sorts them from violation to information. The entry on the following day has no finding
        // and is used at the end.
        serve({.assignments = {entry(1, std::nullopt, std::nullopt, 30), entry(1, std::nullopt, std::nullopt, 30, kMe, kDay.addDays(1))},
               .findings = {finding(Severity::Info, u"Hinweis"_s, u"a"_s), finding(Severity::Violation, u"Verstoß"_s, u"b"_s),
                            finding(Severity::Warning, u"Warnung"_s, u"c"_s)}});
        NarrowCellCard *card = openCard(CellRef(kMe, kDay));
        QTRY_VERIFY(findWidget(card, u"card-details"_s));
        QStringList titles;
        for (QLabel *title : card->findChildren<QLabel *>(u"card-finding-title"_s))
            titles << title->text();
        QCOMPARE(titles, (QStringList{u"Verstoß"_s, u"Warnung"_s, u"Hinweis"_s}));
        // With several findings only the titles are shown at first. Their texts are not merely
        // hidden but do not exist until the details are opened.
        QVERIFY(card->findChildren<QLabel *>(u"card-finding-text"_s).isEmpty());
        QVERIFY(clickNamed(card, u"card-details"_s));
        QCOMPARE(card->findChildren<QLabel *>(u"card-finding-text"_s).size(), 3);
        QCOMPARE(findWidget<QPushButton>(card, u"card-details"_s)->text(), u"Weniger"_s);

        // The same day with a time of 15:00 is still the same cell, because only the day counts.
        // The card therefore stays open, whereas a real change of cell closes the details.
        card->setCell(CellRef(kMe, QDateTime(kDay, QTime(15, 0))), {});
        QVERIFY(card->isExpanded());
        card->setCell(CellRef(kMe, kDay.addDays(1)), {});
        QVERIFY(!card->isExpanded());
        QCOMPARE(labelText(card, u"card-note"_s), u"Gespeichert – keine Auffälligkeiten."_s);
        QVERIFY(shown(card, u"card-duty"_s));
    }

    void cardOfANeighbourDay()
    {
        serve({});
        int opened = 0;
        // The callback for opening the month is passed here, unlike in the test of the empty cell.
        // With it the card shows a note and the button that calls it.
        NarrowCellCard *card = openCard(CellRef(kMe, kDay), [&opened] { ++opened; });
        QTRY_VERIFY(findWidget(card, u"card-open-month"_s));
        QVERIFY(!labelText(card, u"card-note"_s).isEmpty());
        QVERIFY(!findWidget(card, u"card-chip"_s));
        QVERIFY(clickNamed(card, u"card-open-month"_s));
        QCOMPARE(opened, 1);
    }

    void cardOfAnEmptyCell()
    {
        serve({});
        // Same empty plan but no callback for the month. Apart from the title, nothing is shown.
        NarrowCellCard *card = openCard(CellRef(kColleague, kDay));
        QTRY_VERIFY(findWidget(card, u"card-title"_s));
        QCOMPARE(labelText(card, u"card-title"_s), u"Bernd Koller · Do 05.03."_s);
        for (const QString &name : {u"card-chip"_s, u"card-duty"_s, u"card-note"_s, u"card-details"_s,
                                    u"card-open-month"_s})
            QVERIFY2(!shown(card, name), qPrintable(name));
    }

    // The notes of the swaps of the cell: who the other party is, and who may open them.
    void cardShowsTheSwapsOfItsDay_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("appliedOpens");
        QTest::newRow("a party opens both") << false << true;
        QTest::newRow("the lead opens both") << true << true;
    }

    void cardShowsTheSwapsOfItsDay()
    {
        QFETCH(bool, admin);
        QFETCH(bool, appliedOpens);
        setSession(admin);
        // Builds a swap that touches kDay only, so all three belong to the card's cell. Requester
        // and target are swapped between calls to test both sides.
        const auto swap = [](qint64 id, SwapStatus status, qint64 requester, qint64 target) {
            OpenSwapDto s;
            s.id = id;
            s.status = status;
            s.requesterId = requester;
            s.targetId = target;
            s.dates = {kDay};
            return s;
        };
        serve({.openSwaps = {swap(31, SwapStatus::Pending, kMe, kColleague), swap(32, SwapStatus::AwaitingApproval, kColleague, kMe)},
               .appliedSwaps = {swap(33, SwapStatus::Applied, 99, kMe)}});
        NarrowCellCard *card = openCard(CellRef(kMe, kDay));
        QTRY_VERIFY(findWidget(card, u"open-swap-31"_s));
        // A row may consist of several labels, so their texts are joined without a separator and
        // compared as one sentence. The row has to exist, as the result of the lookup is used
        // directly.
        const auto rowText = [card](const QString &key) {
            QStringList texts;
            for (const QLabel *label : findWidget(card, key)->findChildren<QLabel *>())
                texts << label->text();
            return texts.join(QString()).trimmed();
        };
        QCOMPARE(rowText(u"open-swap-31"_s), u"Offener Tausch mit Bernd Koller"_s);
        QCOMPARE(rowText(u"open-swap-32"_s), u"Tausch in Prüfung – wird erst mit Bestätigung der Stationsleitung übernommen"_s);
        // The other party is not in the plan.
        QCOMPARE(rowText(u"applied-swap-33"_s), u"Getauscht mit Kollege"_s);
        QCOMPARE(findWidget(card, u"applied-swap-33"_s)->cursor().shape() == Qt::PointingHandCursor, appliedOpens);
    }

    void appliedSwapOfAColleagueIsPlainTextForOthers()
    {
        OpenSwapDto applied;
        applied.id = 34;
        applied.status = SwapStatus::Applied;
        // Neither party is the signed-in user, who is a plain employee here. The note is still
        // shown, but without the hand cursor, as it leads nowhere.
        applied.requesterId = kColleague;
        applied.targetId = 99;
        applied.dates = {kDay};
        serve({.appliedSwaps = {applied}});
        NarrowCellCard *card = openCard(CellRef(kColleague, kDay));
        QTRY_VERIFY(findWidget(card, u"applied-swap-34"_s));
        QVERIFY(findWidget(card, u"applied-swap-34"_s)->cursor().shape() != Qt::PointingHandCursor);
        QVERIFY(!shown(card, u"open-swaps-note"_s));
    }

    // --- The openers ----------------------------------------------------------

    void cellEditorOpensWithoutOuterScrolling()
    {
        serve({});
        // The opener expects somebody else to keep the plan loaded, so the test subscribes before
        // calling it.
        holdPlan();
        ModalOverlay *sheet = openCellEditor(m_window.get(), m_env->scope(), kKey, CellRef(kMe, kDay));
        QVERIFY(sheet);
        CellEditor *editor = nullptr;
        QTRY_VERIFY((editor = findWidget<CellEditor>(m_window.get(), u"cell-editor"_s)));
        QTRY_VERIFY(shown(editor, u"editor-custom"_s));
        // Nothing has been typed, so cancelling closes the sheet at once, without the question
        // tested below.
        QVERIFY(clickNamed(editor, u"editor-cancel"_s));
        QTRY_VERIFY(ModalOverlay::openOverlays(m_window.get()).isEmpty());
    }

    // Written for a bug: at 400 a tap above the editor's sheet dropped the times
    // typed. Escape in the sheet asks too; only the grid's own inline editor
    // cancels at once.
    void cellEditorSheetAsksBeforeDroppingTypedTimes_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("tap above the sheet") << u"tap"_s;
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("Abbrechen") << u"cancel"_s;
    }

    void cellEditorSheetAsksBeforeDroppingTypedTimes()
    {
        QFETCH(QString, way);
        // At a width of 400 the editor opens as a sheet from the bottom, which leaves a strip
        // above it to tap on.
        m_window->resize(400, 700);
        serve({});
        holdPlan();
        QPointer<ModalOverlay> sheet = openCellEditor(m_window.get(), m_env->scope(), kKey, CellRef(kMe, kDay));
        QVERIFY(sheet);
        QCOMPARE(sheet->form(), ModalOverlay::Form::BottomSheet);
        CellEditor *editor = nullptr;
        QTRY_VERIFY((editor = findWidget<CellEditor>(m_window.get(), u"cell-editor"_s)));
        QTRY_VERIFY(shown(editor, u"editor-custom"_s));
        QVERIFY(typeIntoNamed(editor, u"custom-start"_s, u"07:00"_s));
        QVERIFY(typeIntoNamed(editor, u"custom-end"_s, u"13:00"_s));
        // Performs the chosen way of closing. It is called twice, as the first question is
        // declined and the second accepted.
        const auto close = [&] {
            if (way == u"escape"_s)
                return pressKey(Qt::Key_Escape);
            if (way == u"cancel"_s)
                return clickNamed(editor, u"editor-cancel"_s);
            // 4 pixels below the overlay's upper edge and half way across the 400, so the tap
            // lands on the overlay and not on the sheet.
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(200, 4));
            return true;
        };
        QVERIFY(close());
        // Declining must leave the sheet open with 07:00 still in the field. Only the second
        // attempt, answered with yes, may remove the overlay.
        QVERIFY(answerDiscardQuestion(m_window.get(), false));
        QCOMPARE(findWidget<QLineEdit>(editor, u"custom-start"_s)->text(), u"07:00"_s);
        QVERIFY(close());
        QVERIFY(answerDiscardQuestion(m_window.get(), true));
        QTRY_VERIFY(ModalOverlay::openOverlays(m_window.get()).isEmpty());
    }

    // The open button closes the panel first, then opens the month.
    void neighbourWithoutPlanClosesBeforeOpening()
    {
        // Starts at -1 so that "never called" differs from 0, which means that the callback ran
        // after the panel had gone.
        int overlaysWhenOpened = -1;
        openNeighbourNoPlan(m_window.get(), QDate(2026, 4, 2), [this, &overlaysWhenOpened] {
            overlaysWhenOpened = int(ModalOverlay::openOverlays(m_window.get()).size());
        });
        QTRY_VERIFY(findWidget(m_window.get(), u"no-plan-open-month"_s));
        QVERIFY(clickNamed(m_window.get(), u"no-plan-open-month"_s));
        QTRY_COMPARE(overlaysWhenOpened, 0);
    }

private:
    // Signs in as kMe at station 4, as administrator or as employee. Tests that need the other
    // role call it again before they open a widget.
    void setSession(bool admin)
    {
        Session session;
        session.user.id = kMe;
        session.user.displayName = u"Anna Huber"_s;
        session.station = StationChoice{4, u"Chirurgie 2"_s, admin ? StationRole::StationAdmin : StationRole::Employee};
        m_env->scope().overrideWithValue(sessionProvider, std::optional<Session>(session));
    }

    // Registers the March plan under the route that belongs to kKey, whatever month the spec
    // names. An empty list answers the request for the station's plans.
    void serve(const PlanSpec &spec)
    {
        m_server->on("GET", u"/api/stations/4/plans/2026/3"_s, Reply::json(planOf(spec).toJson()));
        m_server->on("GET", u"/api/stations/4/plans"_s, Reply::json(Json::array()));
    }

    // Pool tests use the pool types unless they bring their own, because here S needs fixed times
    // and ND has to exist.
    void servePool(QList<PoolDutyDto> duties, QList<ShiftTypeDto> types = poolTypes())
    {
        serve({.poolDuties = std::move(duties), .types = std::move(types)});
    }

    void answerPut(int delay = 0)
    {
        // Answers a save as the backend would, by echoing person, day, type and times under a
        // fixed id of 77. The break and note sent are not echoed, so tests read those from the
        // request. The keys read here must be present in the body, with null for "none".
        m_server->on("PUT", u"/api/plans/12/assignments"_s, [delay](const HttpTestServer::Request &request) {
            const Json body = request.json();
            AssignmentChangeResponse reply;
            AssignmentDto saved;
            saved.id = 77;
            saved.userId = body["userId"].get<qint64>();
            saved.date = QDate::fromString(QString::fromStdString(body["date"].get<std::string>()), Qt::ISODate);
            // A null type means own time and leaves the optional empty, from which the custom flag
            // is then derived.
            if (body["shiftTypeId"].is_number())
                saved.shiftTypeId = body["shiftTypeId"].get<qint64>();
            saved.custom = !saved.shiftTypeId;
            saved.startTime = LocalTime::fromJsonOrNull(body["startTime"]);
            saved.endTime = LocalTime::fromJsonOrNull(body["endTime"]);
            reply.assignment = saved;
            reply.planVersion = 4;
            const Reply answer = Reply::json(reply.toJson());
            // Only a positive delay holds the answer back. Tests use it to look at the editor
            // while the request is still running.
            return delay > 0 ? answer.delayed(delay) : answer;
        });
    }

    void answerPool(int delay = 0)
    {
        // The reply always has duty id 51 and the code N, whichever type was sent, so a message
        // built from it is right only for a save with N. The name is Maria Berger unless the
        // request brings a new person.
        m_server->on("PUT", u"/api/plans/12/pool-duties"_s, [delay](const HttpTestServer::Request &request) {
            const Json body = request.json();
            PoolDutyChangeResponse reply;
            PoolDutyDto duty = poolDuty(51, 40, std::nullopt, std::nullopt, std::nullopt, u"N"_s);
            if (body["newPerson"].is_object())
                duty.displayName = QString::fromStdString(body["newPerson"]["firstName"].get<std::string>()) + u' ' +
                                   QString::fromStdString(body["newPerson"]["lastName"].get<std::string>());
            if (body["shiftTypeId"].is_number())
                duty.shiftTypeId = body["shiftTypeId"].get<qint64>();
            duty.custom = !duty.shiftTypeId;
            reply.poolDuty = duty;
            reply.planVersion = 4;
            const Reply answer = Reply::json(reply.toJson());
            return delay > 0 ? answer.delayed(delay) : answer;
        });
    }

    // My cell of day becomes training 08:00–12:00 through the plan's controller, not the editor.
    void saveTrainingElsewhere(PlanKey key, QDate day)
    {
        // The reply is registered first and replaces an earlier one for the same route. Its plan
        // version of 5 lies above the 3 the plan was served with.
        AssignmentChangeResponse reply;
        reply.assignment = entry(3, LocalTime(8, 0), LocalTime(12, 0), 10, kMe, day);
        reply.planVersion = 5;
        // 9 + 3 = 12 for March and 9 + 4 = 13 for April, the same sum with which planOf() sets the
        // plan id.
        m_server->on("PUT", u"/api/plans/%1/assignments"_s.arg(9 + key.month.month()), Reply::json(reply.toJson()));
        AssignmentUpsert other;
        other.userId = kMe;
        other.date = day;
        other.shiftTypeId = 3;
        // The lambda is a coroutine and takes everything as parameters instead of capturing. Key
        // and upsert are copied into the coroutine and outlive this call, whereas captures would
        // vanish with the temporary lambda at the first suspension. Nobody awaits the task, so
        // callers have to wait for its effect.
        [](ProviderScope &scope, PlanKey plan, AssignmentUpsert upsert) -> QCoro::Task<void> {
            co_await scope.controller(planControllerProvider(plan)).saveAssignment(upsert);
        }(m_env->scope(), key, other);
    }

    // Opens the editor without a sheet around it. The window owns it, though a test may delete it
    // earlier. It is returned before the plan has arrived, so the first look at its content has to
    // wait.
    CellEditor *openEditor(CellRef cell = CellRef(kMe, kDay))
    {
        holdPlan();
        auto *editor = new CellEditor(m_env->scope(), kKey, cell, [this] { ++m_closed; }, m_window.get());
        editor->resize(560, 760);
        editor->show();
        return editor;
    }

    PoolDutyEditor *openPool(std::optional<PoolDutyDto> existing, std::optional<qint64> personId,
                             std::optional<StaffingStatusDto> preset)
    {
        holdPlan();
        // QTRY_VERIFY returns without a value when it fails, which a function returning a pointer
        // does not allow, hence the lambda around it. The plan has to be loaded first, because the
        // tests check the picked person and the chips straight after opening.
        [&] { QTRY_VERIFY(m_env->scope().controller(planControllerProvider(kKey)).state().hasData()); }();
        auto *editor = new PoolDutyEditor(m_env->scope(), kKey, kDay, personId, std::move(existing), std::move(preset),
                                          [this] { ++m_closed; }, m_window.get());
        editor->resize(560, 760);
        editor->show();
        return editor;
    }

    // Takes the station id instead of a plan key, so the month has to come from the cell's date.
    // Without a callback for the month the card offers no button for it.
    NarrowCellCard *openCard(CellRef cell, std::function<void()> openMonth = {})
    {
        auto *card = new NarrowCellCard(m_env->scope(), cell, 4, std::move(openMonth), [this] { ++m_closed; },
                                        m_window.get());
        card->resize(400, 600);
        card->show();
        return card;
    }

    // The sheet's host keeps the plan loaded in the app; here the test does.
    void holdPlan()
    {
        // Subscribes once per test and is harmless when called again. The callback does nothing,
        // as the subscription is there only to keep the plan's controller alive.
        if (!m_held)
            m_held = std::make_unique<ProviderSubscription>(m_env->scope().listen(
                planControllerProvider(kKey), [](const AsyncValue<MonthPlanPtr> &) {}));
    }

    // Counts the logged requests whose method and path both match exactly. Called right after a
    // click it may miss a request that is still on its way.
    int count(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        for (const HttpTestServer::Request &request : m_server->requests())
            n += request.method == method && request.path == path;
        return n;
    }

    // Covers March's plan only, as 12 is its id.
    int puts() const { return count("PUT", u"/api/plans/12/assignments"_s); }

    // The body of the newest request with this method, whatever its path. Without such a request
    // it is a null value, so call it only after waiting for the save.
    Json lastBody(const QByteArray &method) const
    {
        const QList<HttpTestServer::Request> log = m_server->requests();
        for (auto it = log.crbegin(); it != log.crend(); ++it) {
            if (it->method == method)
                return it->json();
        }
        return Json();
    }

    Json lastPut() const { return lastBody("PUT"); }

    // Members are destroyed in reverse order of declaration: window, subscription, scope, server.
    // That is the same order as in cleanup(), so keep it when adding a member.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<ProviderSubscription> m_held;
    std::unique_ptr<QWidget> m_window;
    // Goes up each time a widget calls its close callback. 0 means that it never asked to be
    // closed and 1 that it did so exactly once, which also catches a double call.
    int m_closed = 0;
};

VELMORANTHIX_TEST_MAIN(PlanEditorsTest)

} // namespace plan_editors_test
#include "plan_editors_test.moc"
