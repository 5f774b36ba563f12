// The shift types section and form, headless against the loopback server:
// the pure rules (duration, code, description, next sort order), the form's
// defaults, category change, request body, checks and failures, and the
// section's counts, selection and vanished types.

#include "features/admin/shift_types/shift_type_form.h"
#include "features/admin/shift_types/shift_types_section.h"
#include "features/admin/admin_providers.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/shift_type_models.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/form_kit.h"
#include "features/admin/widgets/color_palette_picker.h"

#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QComboBox>
#include <QFloat16>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace shift_types_test {

using Reply = HttpTestServer::Reply;
using testing_support::TestScope;
using testing_support::waitUntil;
using namespace Qt::StringLiterals;
using namespace testing_support;

using OptText = std::optional<QString>;

namespace {

// These ids are also written out in the request paths below ("/api/organizations/3/…",
// "/api/stations/4/…"), so a changed id must be changed there as well.
constexpr qint64 kOrg = 3;
constexpr qint64 kStation = 4;
// Has to carry the same station id as kStation. The GET and POST stubs are registered under this
// path, and the tests compare a recorded request with it.
const QString kShiftTypes = u"/api/stations/4/shift-types"_s;

// Tests name just the members they care about, as in type({.id = 7, .code = "N"}). Designated
// initialisers must follow the declaration order, so moving a member here breaks those calls.
struct TypeSpec {
    qint64 id = 1;
    const char *code = "T";
    const char *category = "DAY";
    const char *start = "07:00";
    const char *end = "15:30";
    bool active = true;
    int sortOrder = 10;
};

// The name is built from the code, so code "T" gives "Dienst T". Break and work minutes are fixed:
// 07:00 to 15:30 is 510 minutes, less 30 gives 480. They do not follow when a spec has other
// times.
Json typeJson(const TypeSpec &spec)
{
    Json j{{"id", spec.id}, {"stationId", kStation}, {"code", spec.code}, {"name", std::string("Dienst ") + spec.code},
           {"category", spec.category}, {"color", "#dcebfb"}, {"sortOrder", spec.sortOrder}, {"active", spec.active},
           {"breakMinutes", 30}, {"workMinutes", 480}};
    // A null start or end leaves the key out of the JSON. The check is also needed because a JSON
    // string must not be built from a null char pointer.
    if (spec.start)
        j["startTime"] = spec.start;
    if (spec.end)
        j["endTime"] = spec.end;
    return j;
}

// Goes through fromJson() instead of filling the struct, so a test starts with the same values
// that a server answer with this JSON would give.
ShiftTypeDto type(const TypeSpec &spec)
{
    return ShiftTypeDto::fromJson(typeJson(spec));
}

// The stored type the server answers a save with: the body, with an id and warnings.
Json storedFrom(const Json &body, qint64 id, Json warnings = Json::array())
{
    // Works on a copy, so the recorded request body stays as it was sent. The assignments below
    // replace a key that the body already has and add one that it lacks.
    Json stored = body;
    stored["id"] = id;
    stored["stationId"] = kStation;
    stored["catalogWarnings"] = std::move(warnings);
    return stored;
}

// Picks an entry as a user would. setCurrentIndex() alone does not emit activated(), because Qt
// sends that signal for user interaction only, so it is emitted by hand afterwards.
void choose(QComboBox *box, const QString &label)
{
    const int index = box->findText(label);
    // On an unknown label this fails the test and returns from the helper, so index -1 is never
    // applied to the box.
    QVERIFY2(index >= 0, qPrintable(label));
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

} // namespace

// Qt Test finds the private slots through moc and runs init() and cleanup() around each test
// function and each of its data rows, so no row sees the server, scope or window of another. A
// slot ending in _data is not a test itself but fills the table for the slot of the same name.
class ShiftTypesTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void durationMinutes_data();
    void durationMinutes();
    void codeRule_data();
    void codeRule();
    void description_data();
    void description();
    void nextSortOrder_data();
    void nextSortOrder();

    void aNewTypeStartsWithItsDefaults();
    void categoryChangeOfANewType_data();
    void categoryChangeOfANewType();
    void anExistingTypeKeepsColourAndSwitches();
    void freeSendsNoTimes();
    void absenceTimesGoTogether();
    void breakRules_data();
    void breakRules();
    void breakEntryOffSendsNoBreak();
    void catalogWarningsInTheSnackBar_data();
    void catalogWarningsInTheSnackBar();
    void aRefusedSaveShowsOnlyItsFields();
    void aNetworkFailureKeepsTheInput();
    void anUnknownCategoryTravelsBackRaw();
    void accountChoiceKeepsTheChosenAccount();
    void newInputsKeepWhatWasTyped();
    void deactivationAsksThenSends();
    void timeFieldOpensTheSharedDialog();

    void sectionCountsAndSwitch();
    void sectionWithoutTypes();
    void wideSectionSelectsTheCreatedType();
    void aVanishedTypeIsNotFound();
    void newAgainKeepsTheOpenForm();
    void narrowSectionPushesTheForm();

private:
    // Valid only between init() and cleanup(), because it dereferences m_env.
    ProviderScope &scope() { return m_env->scope(); }
    ShiftTypeForm *openForm(std::optional<ShiftTypeDto> edited, QList<ShiftTypeDto> all = {});
    ShiftTypesSection *openSection(int width);
    [[nodiscard]] std::optional<HttpTestServer::Request> lastWrite() const;
    // Searches below m_window. Tests also use a null result as the statement that a widget has not
    // been built, which is different from a widget that exists but is hidden.
    template<typename T = QWidget>
    T *named(const QString &name) const
    {
        return findWidget<T>(m_window.get(), name);
    }
    [[nodiscard]] QString fieldError(const QString &inputName) const;

    // Members are destroyed in reverse order of declaration: window, scope, server. That is the
    // order cleanup() uses, so keep the two in step when adding a member.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};

// The server has to exist first because the client needs its URL, and the client override has to
// be in place before a form or section is built on the scope.
void ShiftTypesTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // One active and one deactivated account. The account test needs both: the first shows that
    // the list has loaded, the second is offered although it is inactive.
    m_server->on("GET", u"/api/organizations/3/account-types"_s,
                 Reply::json(Json::array({{{"id", 1}, {"organizationId", kOrg}, {"code", "UR"}, {"name", "Urlaub"}, {"active", true}},
                                          {{"id", 2}, {"organizationId", kOrg}, {"code", "ZA"}, {"name", "Zeitausgleich"},
                                           {"active", false}}})));
    // The station starts without shift types. Section tests that need some register their own
    // answer for the same path before they open the section.
    m_server->on("GET", kShiftTypes, Reply::json(Json::array()));
    m_server->on("GET", u"/api/stations/4/staffing"_s, Reply::json(Json::array()));
    // A save answers with what was sent.
    m_server->on("POST", kShiftTypes, [](const HttpTestServer::Request &request) {
        return Reply::json(storedFrom(request.json(), 50));
    });
    // Left hidden here. openForm() and openSection() show it once their content is in place.
    m_window = std::make_unique<QWidget>();
    m_window->resize(1100, 1400);
}

// The widgets go first because they were built on the scope, then the scope with its client, and
// last the server that the client talks to.
void ShiftTypesTest::cleanup()
{
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

// The window is the parent and deletes the form in cleanup(), unless a test deletes it earlier.
// There is no layout here, so the form gets the window's size by hand.
ShiftTypeForm *ShiftTypesTest::openForm(std::optional<ShiftTypeDto> edited, QList<ShiftTypeDto> all)
{
    // The last value is the sort order offered for a new type. It is passed in directly, not
    // worked out from the list, and the defaults test reads it back as "21".
    auto *form = new ShiftTypeForm(scope(), {kOrg, kStation, std::move(edited), std::move(all), 21}, m_window.get());
    form->resize(m_window->size());
    // isVisible() is true only when the ancestors are shown too, so without this the visibility
    // checks would fail for a form that is correct.
    m_window->show();
    return form;
}

// The width picks the presentation: 1280 shows list and form side by side, 500 opens the form only
// after a tile is clicked. Call it once per test, since a widget can have only one layout. Adding
// the section to the layout also makes the window its owner.
ShiftTypesSection *ShiftTypesTest::openSection(int width)
{
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *section = new ShiftTypesSection(scope(), kOrg, kStation);
    layout->addWidget(section);
    m_window->resize(width, 900);
    m_window->show();
    return section;
}

// Walks the recorded requests from the newest back and returns the first that is not a GET.
// Neither path nor method is filtered further, so a test that cares checks them itself. An empty
// result means that no save or deactivation has reached the server.
std::optional<HttpTestServer::Request> ShiftTypesTest::lastWrite() const
{
    // Kept in a local because both iterators of the loop must come from the same container.
    const auto requests = m_server->requests();
    for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
        if (it->method != "GET")
            return *it;
    }
    return std::nullopt;
}

// The message under the field that holds that input ("" when none shows).
QString ShiftTypesTest::fieldError(const QString &inputName) const
{
    // Starts at the input itself and climbs to the nearest enclosing FieldFrame, so it does not
    // matter how deeply the input is nested in its frame.
    for (QWidget *w = named(inputName); w; w = w->parentWidget()) {
        if (auto *frame = qobject_cast<FieldFrame *>(w))
            return frame->error().value_or(QString());
    }
    // Differs from the empty string on purpose of the comparison: a misspelt or missing input then
    // fails a test that expects no message, instead of passing it.
    return u"<kein Feld>"_s;
}

// ---------------------------------------------------------------------------

void ShiftTypesTest::durationMinutes_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("minutes");
    // 15:30 is minute 930 and 07:00 is minute 420, so 930 − 420 = 510.
    QTest::newRow("day") << 7 * 60 << 15 * 60 + 30 << 510;
    // 360 − 1320 = −960, and one day of 1440 minutes added gives 480.
    QTest::newRow("over midnight") << 22 * 60 << 6 * 60 << 480;
    // The difference is 0, but a shift is never taken to have no length, so the result is the full
    // 1440.
    QTest::newRow("equal times are a whole day") << 7 * 60 << 7 * 60 << 1440;
}

void ShiftTypesTest::durationMinutes()
{
    // Name and type of each QFETCH must match a column declared in the _data function; a mismatch
    // aborts the run.
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, minutes);
    QCOMPARE(shiftDurationMinutes(LocalTime::fromMinutes(start), LocalTime::fromMinutes(end)), minutes);
}

// An empty message stands for an accepted code. The edited id is empty for a new type.
void ShiftTypesTest::codeRule_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<ShiftTypeDto>>("types");
    QTest::addColumn<std::optional<qint64>>("edited");
    QTest::addColumn<OptText>("message");
    // One text covers length and character set, so the four rows that break either of them share
    // it.
    const OptText pattern = u"Kürzel: 1–10 Buchstaben, Ziffern, +, _ oder -."_s;
    const QList<ShiftTypeDto> activeN{type({.id = 7, .code = "N"})};
    const QList<ShiftTypeDto> inactiveN{type({.id = 7, .code = "N", .active = false})};
    // Two blanks count as no input, so trimming comes before the pattern check and the user is
    // asked for a code instead of being shown the pattern.
    QTest::newRow("empty") << u"  "_s << QList<ShiftTypeDto>{} << std::optional<qint64>() << OptText(u"Bitte ein Kürzel eingeben."_s);
    QTest::newRow("slash") << u"F/2"_s << QList<ShiftTypeDto>{} << std::optional<qint64>() << pattern;
    // Only outer blanks are dropped. One between the characters stays and breaks the pattern, in
    // contrast to the row " Ü+_-1 " below.
    QTest::newRow("blank inside") << u"F 2"_s << QList<ShiftTypeDto>{} << std::optional<qint64>() << pattern;
    QTest::newRow("eleven characters") << u"ABCDEFGHIJK"_s << QList<ShiftTypeDto>{} << std::optional<qint64>() << pattern;
    // QString::toUpper() turns ß into "SS", which would fit the pattern. The refusal therefore
    // cannot come from checking only the upper-cased text.
    QTest::newRow("sharp s") << u"ß"_s << QList<ShiftTypeDto>{} << std::optional<qint64>() << pattern;
    // Accepted after trimming: five characters, with the umlaut counted as a letter.
    QTest::newRow("umlauts and signs") << u" Ü+_-1 "_s << QList<ShiftTypeDto>{} << std::optional<qint64>() << OptText();
    // Upper and lower case are the same code: "n" collides with the stored "N", and the message
    // names the upper-case form.
    QTest::newRow("taken by an active type") << u"n"_s << activeN << std::optional<qint64>()
                                             << OptText(u"Das Kürzel „N“ ist auf dieser Station bereits vergeben."_s);
    // A deactivated type gives its code free, so shiftCodesInUse() must leave it out.
    QTest::newRow("an inactive type's code") << u"n"_s << inactiveN << std::optional<qint64>() << OptText();
    // Id 7 is the type being edited, so its code is left out of those in use. Otherwise an
    // existing type could not be saved without a new code.
    QTest::newRow("the edited type's own") << u"N"_s << activeN << std::optional<qint64>(7) << OptText();
}

void ShiftTypesTest::codeRule()
{
    QFETCH(QString, code);
    QFETCH(QList<ShiftTypeDto>, types);
    QFETCH(std::optional<qint64>, edited);
    QFETCH(OptText, message);
    QCOMPARE(validateShiftCode(code, shiftCodesInUse(types, edited)), message);
}

void ShiftTypesTest::description_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("text");
    // (+1) marks an end on the following day, as 06:00 is earlier than 22:00. The work time comes
    // from workMinutes, 450 = 7 × 60 + 30; the times alone would give 8:00.
    QTest::newRow("night") << uR"({"id":1,"code":"N","name":"Nacht","category":"NIGHT","startTime":"22:00","endTime":"06:00","workMinutes":450,"color":"#2F4253"})"_s
                           << u"Nachtdienst · 22:00–06:00 (+1) · 7:30 h Arbeit"_s;
    // Without absenceKind the text falls back to the label of the category. The credit mode NONE
    // is still spelled out, not left off.
    QTest::newRow("absence without times or kind")
        << uR"({"id":2,"code":"U","name":"Urlaub","category":"ABSENCE","creditMode":"NONE","color":"#EDE7F8"})"_s
        << u"Abwesenheit · Anrechnung: Keine Anrechnung"_s;
    // A known kind takes the place of the category label, and the times are put between it and the
    // credit mode.
    QTest::newRow("absence with kind and times")
        << uR"({"id":2,"code":"U","name":"Urlaub","category":"ABSENCE","absenceKind":"VACATION","startTime":"08:00","endTime":"12:00","creditMode":"DAILY_TARGET","color":"#EDE7F8"})"_s
        << u"Urlaub · 08:00–12:00 · Anrechnung: Tagessoll (Mo–Fr ohne Feiertag)"_s;
    // The JSON has times, but the description of a free type ignores them.
    QTest::newRow("free") << uR"({"id":3,"code":"X","name":"Frei","category":"FREE","startTime":"07:00","endTime":"15:00","color":"#EEF1F4"})"_s
                          << u"Frei"_s;
    // A category the client does not know gets a collective label and is otherwise described like
    // a working shift: 660 minutes are 11:00 h.
    QTest::newRow("outside the list")
        << uR"({"id":4,"code":"B","name":"Bereitschaft","category":"STANDBY","startTime":"07:00","endTime":"19:00","workMinutes":660,"color":"#EEF1F4"})"_s
        << u"Sonstiger Dienst · 07:00–19:00 · 11:00 h Arbeit"_s;
}

void ShiftTypesTest::description()
{
    QFETCH(QString, json);
    QFETCH(QString, text);
    Json parsed = Json::parse(json.toStdString());
    // The rows leave stationId out to stay short, so it is added before the DTO is read.
    parsed["stationId"] = kStation;
    QCOMPARE(describeShiftType(ShiftTypeDto::fromJson(parsed)), text);
}

void ShiftTypesTest::nextSortOrder_data()
{
    QTest::addColumn<QList<ShiftTypeDto>>("types");
    QTest::addColumn<qint64>("next");
    // The highest order decides, wherever it stands in the list: max(10, 20, 5) + 1 = 21.
    QTest::newRow("inactive ones count") << QList{type({.id = 1, .sortOrder = 10}), type({.id = 2, .sortOrder = 20}),
                                                  type({.id = 3, .active = false, .sortOrder = 5})}
                                         << qint64(21);
    // The highest order is 0, so 0 + 1 = 1, the same start as for an empty list.
    QTest::newRow("at or below zero") << QList{type({.id = 1, .sortOrder = 0}), type({.id = 2, .sortOrder = -4})} << qint64(1);
    QTest::newRow("no types") << QList<ShiftTypeDto>{} << qint64(1);
}

void ShiftTypesTest::nextSortOrder()
{
    QFETCH(QList<ShiftTypeDto>, types);
    QFETCH(qint64, next);
    QCOMPARE(nextShiftSortOrder(types), next);
}

// ---------------------------------------------------------------------------

void ShiftTypesTest::aNewTypeStartsWithItsDefaults()
{
    // Without an edited type the form is in creation mode, which the object name shows; the
    // section tests look for that name.
    ShiftTypeForm *form = openForm(std::nullopt);
    QCOMPARE(form->objectName(), u"new-shift-type-form"_s);
    QCOMPARE(named<QLabel>(u"shift-type-title"_s)->text(), u"Neue Dienstart"_s);
    QCOMPARE(named<QComboBox>(u"shift-type-category"_s)->currentText(), u"Tagdienst"_s);
    QCOMPARE(named<QLineEdit>(u"shift-type-break"_s)->text(), u"30"_s);
    // The value handed over by openForm() arrives unchanged in the sort field.
    QCOMPARE(named<QLineEdit>(u"shift-type-sort"_s)->text(), u"21"_s);
    QCOMPARE(form->color(), u"#DCEBFB"_s);
    QVERIFY(named<SwitchRow>(u"shift-type-break-entry"_s)->isChecked());
    QVERIFY(!named<SwitchRow>(u"shift-type-note-entry"_s)->isChecked());
    QVERIFY(!named<SwitchRow>(u"shift-type-free-times"_s)->isChecked());
    QVERIFY(named<SwitchRow>(u"shift-type-active"_s)->isChecked());
    // The names of the time inputs end in the category they were built for, so finding "-day" also
    // shows which category the form is in.
    QVERIFY(named(u"shift-type-start-day"_s));
    // A new type has neither notices nor a way to deactivate it.
    QVERIFY(!named(u"shift-type-change-scope"_s)->isVisible());
    QVERIFY(!named(u"deactivate-shift-type"_s)->isVisible());
    QCOMPARE(named<QPushButton>(u"save-shift-type"_s)->text(), u"Anlegen"_s);
    // Letters go upper case as typed; the input stops at ten characters.
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-code"_s, u"ab+1cdefghijk"_s));
    // Thirteen characters are typed and the first ten remain, with the letters in upper case;
    // "ijk" is dropped.
    QCOMPARE(named<QLineEdit>(u"shift-type-code"_s)->text(), u"AB+1CDEFGH"_s);
}

// An empty "picked" means that the colour was left alone. "noteAndFreeTimes" is the expected state
// of both switches, which change together in these rows.
void ShiftTypesTest::categoryChangeOfANewType_data()
{
    QTest::addColumn<OptText>("picked");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("color");
    QTest::addColumn<bool>("breakEntry");
    QTest::addColumn<bool>("noteAndFreeTimes");
    QTest::newRow("night takes its colour") << OptText() << u"Nachtdienst"_s << u"#2F4253"_s << true << false;
    // Same category as the row above, but a colour the user chose outranks the colour of the
    // category.
    QTest::newRow("a picked colour stays") << OptText(u"#E8343A"_s) << u"Nachtdienst"_s << u"#E8343A"_s << true << false;
    // Training flips the three switches from the defaults of a new type: break entry goes off,
    // note entry and free times go on.
    QTest::newRow("training sets the switches") << OptText() << u"Fortbildung"_s << u"#DDF2E5"_s << false << true;
}

void ShiftTypesTest::categoryChangeOfANewType()
{
    QFETCH(OptText, picked);
    QFETCH(QString, category);
    QFETCH(QString, color);
    QFETCH(bool, breakEntry);
    QFETCH(bool, noteAndFreeTimes);
    ShiftTypeForm *form = openForm(std::nullopt);
    if (picked) {
        auto *picker = named<ColorPalettePicker>(u"color-palette-picker"_s);
        // Emitting the picker's signal replaces the click on a swatch. It must come before the
        // category change, because the test is about an earlier choice surviving it.
        Q_EMIT picker->colorChosen(*picked);
    }
    choose(named<QComboBox>(u"shift-type-category"_s), category);
    QCOMPARE(form->color(), color);
    QCOMPARE(named<SwitchRow>(u"shift-type-break-entry"_s)->isChecked(), breakEntry);
    QCOMPARE(named<SwitchRow>(u"shift-type-note-entry"_s)->isChecked(), noteAndFreeTimes);
    QCOMPARE(named<SwitchRow>(u"shift-type-free-times"_s)->isChecked(), noteAndFreeTimes);
}

void ShiftTypesTest::anExistingTypeKeepsColourAndSwitches()
{
    ShiftTypeDto day = type({.id = 5, .code = "T"});
    // Set on the DTO because typeJson() writes no switches. It differs from the default of a new
    // type, so a form that fell back to defaults would be noticed.
    day.noteEntry = true;
    ShiftTypeForm *form = openForm(day, {day});
    QCOMPARE(form->color(), u"#DCEBFB"_s);  // stored lower case, edited upper case
    QVERIFY(named(u"shift-type-change-scope"_s)->isVisible());
    QVERIFY(named(u"deactivate-shift-type"_s)->isVisible());
    // The same step gives a new type another colour and other switches, as the training row above
    // shows. For a stored type they belong to the user's data and must stay.
    choose(named<QComboBox>(u"shift-type-category"_s), u"Fortbildung"_s);
    QCOMPARE(form->color(), u"#DCEBFB"_s);
    QVERIFY(named<SwitchRow>(u"shift-type-break-entry"_s)->isChecked());
    QVERIFY(named<SwitchRow>(u"shift-type-note-entry"_s)->isChecked());
    QVERIFY(!named<SwitchRow>(u"shift-type-free-times"_s)->isChecked());
    // The time inputs are new ones that show the times the change left.
    QVERIFY(!named(u"shift-type-start-day"_s));
    QCOMPARE(named<QPushButton>(u"shift-type-start-training"_s)->text(), u"07:00"_s);
}

// Fills in times and a switch first and changes to the free category afterwards, so the empty
// values in the request come from the form dropping them, not from never having been entered.
void ShiftTypesTest::freeSendsNoTimes()
{
    ShiftTypeForm *form = openForm(std::nullopt);
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-code"_s, u"X"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-name"_s, u"Frei"_s));
    form->startField()->pick(LocalTime(7, 0));
    form->endField()->pick(LocalTime(15, 0));
    named<SwitchRow>(u"shift-type-free-times"_s)->setChecked(true);
    choose(named<QComboBox>(u"shift-type-category"_s), u"Frei"_s);
    QVERIFY(!named(u"shift-type-start-free"_s)->isVisible());
    // isHidden() asks about the label's own state, so a hidden ancestor could not make this pass.
    QVERIFY(named<QLabel>(u"shift-type-duration"_s)->isHidden());
    QVERIFY(clickNamed(m_window.get(), u"save-shift-type"_s));
    // The click only starts the save. The request travels through the event loop, so the body can
    // be read only once the server has recorded it.
    QVERIFY(waitUntil([&] { return lastWrite().has_value(); }));
    const Json body = lastWrite()->json();
    QCOMPARE(lastWrite()->path, kShiftTypes);
    QCOMPARE(body["category"], Json("FREE"));
    // The key must be sent with the value null, not left out: operator[] on a const Json requires
    // that the key exists.
    QVERIFY(body["startTime"].is_null());
    QVERIFY(body["endTime"].is_null());
    // The break field of a new type starts at 30, so this shows that the value is reset for a
    // category without a break.
    QCOMPARE(body["breakMinutes"], Json(0));
    QCOMPARE(body["freeTimes"], Json(false));
    QVERIFY(body["absenceKind"].is_null());
    QCOMPARE(body["creditMode"], Json("NONE"));
}

void ShiftTypesTest::absenceTimesGoTogether()
{
    ShiftTypeForm *form = openForm(std::nullopt);
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-code"_s, u"U"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-name"_s, u"Urlaub"_s));
    choose(named<QComboBox>(u"shift-type-category"_s), u"Abwesenheit"_s);
    // An absence without kind becomes vacation, credited to the daily target.
    QCOMPARE(named<QComboBox>(u"shift-type-absence-kind"_s)->currentText(), u"Urlaub"_s);
    QCOMPARE(named<QComboBox>(u"shift-type-credit-mode"_s)->currentText(), u"Tagessoll (Mo–Fr ohne Feiertag)"_s);
    // Only the start is set, which leaves the pair incomplete; both fields then show the same
    // message and nothing is sent.
    form->startField()->pick(LocalTime(8, 0));
    QVERIFY(clickNamed(m_window.get(), u"save-shift-type"_s));
    QCOMPARE(fieldError(u"shift-type-start-absence"_s), u"Beginn und Ende nur gemeinsam."_s);
    QCOMPARE(fieldError(u"shift-type-end-absence"_s), u"Beginn und Ende nur gemeinsam."_s);
    QVERIFY(!lastWrite());
    // Clearing the start is allowed here, and both empty is valid.
    QVERIFY(waitUntil([&] { return form->startField()->clearButton()->isVisible(); }));
    QVERIFY(click(form->startField()->clearButton()));
    // The message under the end goes away when the start is cleared, without another save, so the
    // two fields are checked as a pair.
    QCOMPARE(fieldError(u"shift-type-end-absence"_s), QString());
    QVERIFY(clickNamed(m_window.get(), u"save-shift-type"_s));
    QVERIFY(waitUntil([&] { return lastWrite().has_value(); }));
    const Json body = lastWrite()->json();
    QCOMPARE(body["absenceKind"], Json("VACATION"));
    QCOMPARE(body["creditMode"], Json("DAILY_TARGET"));
    QVERIFY(body["startTime"].is_null());
    // The default break of 30 is not sent for an absence, just as for a free type.
    QCOMPARE(body["breakMinutes"], Json(0));
}

void ShiftTypesTest::breakRules_data()
{
    QTest::addColumn<QString>("breakText");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("duration");
    // 22:00 to 06:00 is 480 minutes; less 30 leaves 450, shown as 7:30 h.
    QTest::newRow("a break inside the shift") << u"30"_s << QString() << u"22:00–06:00 (+1) · Dauer 8:00 h · Arbeit 7:30 h"_s;
    // The break must be strictly shorter, so 480 against 480 is refused. The label still follows
    // the input and shows 480 − 480 = 0:00 h.
    QTest::newRow("as long as the shift") << u"480"_s << u"Die Pause muss kürzer als der Dienst sein."_s
                                         << u"22:00–06:00 (+1) · Dauer 8:00 h · Arbeit 0:00 h"_s;
    // 721 breaks the upper limit of 720 and is also longer than the shift of 480; the limit's
    // message is the one shown. The empty duration means that the label is not compared in this
    // row.
    QTest::newRow("beyond the integer rule") << u"721"_s << u"Höchstens 720."_s << QString();
}

void ShiftTypesTest::breakRules()
{
    QFETCH(QString, breakText);
    QFETCH(QString, message);
    QFETCH(QString, duration);
    ShiftTypeForm *form = openForm(std::nullopt);
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-code"_s, u"N"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-name"_s, u"Nacht"_s));
    form->startField()->pick(LocalTime(22, 0));
    form->endField()->pick(LocalTime(6, 0));
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-break"_s, breakText));
    if (!duration.isEmpty())
        QCOMPARE(named<QLabel>(u"shift-type-duration"_s)->text(), duration);
    QVERIFY(clickNamed(m_window.get(), u"save-shift-type"_s));
    // Read straight after the click, which works because the form checks its input before it sends
    // anything.
    QCOMPARE(fieldError(u"shift-type-break"_s), message);
    if (message.isEmpty()) {
        QVERIFY(waitUntil([&] { return lastWrite().has_value(); }));
        QCOMPARE(lastWrite()->json()["breakMinutes"], Json(30));
        QCOMPARE(lastWrite()->json()["startTime"], Json("22:00"));
    } else {
        // Lets outstanding work finish first. Without it the next check could pass only because a
        // request had not arrived yet.
        QVERIFY(settle(scope()));
        QVERIFY(!lastWrite());
    }
}

void ShiftTypesTest::breakEntryOffSendsNoBreak()
{
    ShiftTypeForm *form = openForm(std::nullopt);
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-code"_s, u"T"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-name"_s, u"Tag"_s));
    form->startField()->pick(LocalTime(7, 0));
    form->endField()->pick(LocalTime(15, 0));
    // Above the limit of 720, so it would stop the save if the hidden field were still checked.
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-break"_s, u"999"_s));
    named<SwitchRow>(u"shift-type-break-entry"_s)->setChecked(false);
    QVERIFY(!named(u"shift-type-break"_s)->isVisible());
    // 07:00 to 15:00 is 480 minutes and no break is taken off, so duration and work time are
    // equal.
    QCOMPARE(named<QLabel>(u"shift-type-duration"_s)->text(), u"07:00–15:00 · Dauer 8:00 h · Arbeit 8:00 h"_s);
    QVERIFY(clickNamed(m_window.get(), u"save-shift-type"_s));
    QVERIFY(waitUntil([&] { return lastWrite().has_value(); }));
    QCOMPARE(lastWrite()->json()["breakMinutes"], Json(0));
    QCOMPARE(lastWrite()->json()["breakEntry"], Json(false));
}

// The count decides the wording: 0 adds nothing, 1 uses the singular "Hinweis", 2 the plural
// "Hinweise".
void ShiftTypesTest::catalogWarningsInTheSnackBar_data()
{
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << u"Dienstart T gespeichert."_s;
    QTest::newRow("one") << 1 << u"Dienstart T gespeichert – 1 Hinweis aus dem QZW-Katalog (nur Warnung)."_s;
    QTest::newRow("two") << 2 << u"Dienstart T gespeichert – 2 Hinweise aus dem QZW-Katalog (nur Warnung)."_s;
}

void ShiftTypesTest::catalogWarningsInTheSnackBar()
{
    QFETCH(int, warnings);
    QFETCH(QString, text);
    const ShiftTypeDto day = type({.id = 5, .code = "T"});
    m_server->on("PUT", u"/api/shift-types/5"_s, [warnings](const HttpTestServer::Request &request) {
        Json list = Json::array();
        for (int i = 0; i < warnings; ++i)
            list.push_back("R21: Hinweis " + std::to_string(i + 1));
        // The answer carries the sent fields plus the generated list, so the number of warnings is
        // the only thing that changes between rows.
        return Reply::json(storedFrom(request.json(), 5, list));
    });
    ShiftTypeForm *form = openForm(day, {day});
    std::optional<ShiftTypeDto> saved;
    form->setOnSaved([&](const ShiftTypeDto &stored) { saved = stored; });
    QVERIFY(clickNamed(m_window.get(), u"save-shift-type"_s));
    QVERIFY(waitForText(m_window.get(), text));
    // Has to hold before saved is dereferenced below; it also shows that the callback ran for a
    // save that came with warnings.
    QVERIFY(saved);
    QCOMPARE(saved->catalogWarnings.size(), warnings);
}

// The answer names two fields. The code message appears at its input, the sort order message does
// not, and the general message goes to the form's error line.
void ShiftTypesTest::aRefusedSaveShowsOnlyItsFields()
{
    m_server->on("POST", kShiftTypes,
                 Reply::json(422, {{"error", "VALIDATION"},
                                   {"message", "Bitte Eingaben prüfen."},
                                   {"fieldErrors", {{"code", "Kürzel schon vergeben."}, {"sortOrder", "Zu groß."}}}}));
    ShiftTypeForm *form = openForm(std::nullopt);
    bool saved = false;
    form->setOnSaved([&](const ShiftTypeDto &) { saved = true; });
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-code"_s, u"t"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-name"_s, u"Tagdienst lang"_s));
    form->startField()->pick(LocalTime(7, 0));
    form->endField()->pick(LocalTime(19, 0));
    QVERIFY(clickNamed(m_window.get(), u"save-shift-type"_s));
    // The error line exists before there is an error, so the test waits for its message and not
    // for the widget.
    QVERIFY(waitUntil([&] { return m_window->findChildren<ErrorLine *>().first()->message().has_value(); }));
    QCOMPARE(m_window->findChildren<ErrorLine *>().first()->message(), OptText(u"Bitte Eingaben prüfen."_s));
    QCOMPARE(fieldError(u"shift-type-code"_s), u"Kürzel schon vergeben."_s);
    // The refusal does contain an entry for sortOrder, but the form shows nothing at that field.
    QCOMPARE(fieldError(u"shift-type-sort"_s), QString());
    QVERIFY(!saved);
    QVERIFY(!findByText(m_window.get(), u"Dienstart T gespeichert."_s));
    // "t" was typed and turned into upper case on input. The refusal itself must leave the entries
    // alone, so that the user can correct them and save again.
    QCOMPARE(named<QLineEdit>(u"shift-type-code"_s)->text(), u"T"_s);
    QCOMPARE(named<QLineEdit>(u"shift-type-name"_s)->text(), u"Tagdienst lang"_s);
    QCOMPARE(named<QPushButton>(u"shift-type-end-day"_s)->text(), u"19:00"_s);
    // The button has to be usable again after a failed save, or the corrected input could not be
    // sent.
    QVERIFY(named(u"save-shift-type"_s)->isEnabled());
}

void ShiftTypesTest::aNetworkFailureKeepsTheInput()
{
    Reply dropped = Reply::empty();
    // The connection breaks off without an answer, so this takes the transport error path, not the
    // 422 path of the previous test.
    dropped.dropConnection = true;
    m_server->on("POST", kShiftTypes, dropped);
    ShiftTypeForm *form = openForm(std::nullopt);
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-code"_s, u"T"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-name"_s, u"Tag"_s));
    form->startField()->pick(LocalTime(7, 0));
    form->endField()->pick(LocalTime(15, 0));
    QVERIFY(clickNamed(m_window.get(), u"save-shift-type"_s));
    QVERIFY(waitUntil([&] { return m_window->findChildren<ErrorLine *>().first()->message().has_value(); }, 15000));
    // There is no server message to compare with, so only the presence of some text is required,
    // not its wording.
    QVERIFY(!m_window->findChildren<ErrorLine *>().first()->message()->isEmpty());
    QCOMPARE(named<QLineEdit>(u"shift-type-name"_s)->text(), u"Tag"_s);
}

void ShiftTypesTest::anUnknownCategoryTravelsBackRaw()
{
    // STANDBY is not one of the categories the form knows. The type is built from its own JSON
    // because TypeSpec has no required qualification.
    ShiftTypeDto standby = ShiftTypeDto::fromJson(
        {{"id", 8}, {"stationId", kStation}, {"code", "B"}, {"name", "Bereitschaft"}, {"category", "STANDBY"}, {"startTime", "07:00"},
         {"endTime", "19:00"}, {"color", "#EEF1F4"}, {"requiredQualification", "MIDWIFE"}, {"sortOrder", 3}});
    m_server->on("PUT", u"/api/shift-types/8"_s,
                 [](const HttpTestServer::Request &request) { return Reply::json(storedFrom(request.json(), 8)); });
    openForm(standby, {standby});
    QCOMPARE(named<QComboBox>(u"shift-type-category"_s)->count(), 7);
    // Inputs for a category outside the list end in "-unknown", not in the raw category text.
    QVERIFY(named(u"shift-type-start-unknown"_s));
    QVERIFY(clickNamed(m_window.get(), u"save-shift-type"_s));
    QVERIFY(waitUntil([&] { return lastWrite().has_value(); }));
    // The raw text goes back to the server. Sending a substitute would change the category of the
    // type through a save that never touched it.
    QCOMPARE(lastWrite()->json()["category"], Json("STANDBY"));
    QCOMPARE(lastWrite()->json()["requiredQualification"], Json("MIDWIFE"));
}

void ShiftTypesTest::accountChoiceKeepsTheChosenAccount()
{
    // Account 2 is in the list from init() but deactivated; account 99 is not in the list at all.
    // A stored choice has to survive both cases.
    for (const qint64 account : {qint64(2), qint64(99)}) {
        ShiftTypeDto absence = type({.id = 9, .code = "ZA", .category = "ABSENCE", .start = nullptr, .end = nullptr});
        absence.accountTypeId = account;
        auto *form = openForm(absence, {absence});
        // Searches below this form, not the whole window, so the result belongs to the current
        // pass of the loop.
        auto *choice = findWidget<QComboBox>(form, u"shift-type-account"_s);
        // The accounts arrive after the form is built. The active account showing up in the box is
        // the sign that the list has loaded.
        QVERIFY(waitUntil([&] { return choice->findText(u"Urlaub (UR)"_s) >= 0; }));
        if (account == 2) {
            // The deactivated account stays because it is the chosen one.
            QCOMPARE(choice->currentText(), u"Zeitausgleich (ZA)"_s);
            QCOMPARE(choice->count(), 3);
        } else {
            // With no name to show, the entry is made from the id, so the stored choice stays
            // visible and selected.
            QCOMPARE(choice->currentText(), u"Kontoart #99"_s);
            QCOMPARE(choice->itemText(1), u"Urlaub (UR)"_s);
        }
        // The next pass opens a form with the same object names in the same window. Deleting a
        // child also takes it off its parent, so the window will not delete it again.
        delete form;
    }
}

void ShiftTypesTest::newInputsKeepWhatWasTyped()
{
    const ShiftTypeDto day = type({.id = 5, .code = "T"});
    ShiftTypeForm *form = openForm(day, {day});
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-name"_s, u"Früh lang"_s));
    // Plays a reload that arrives while the user is typing: the stored name differs from both the
    // old and the typed name, and the type has become inactive.
    ShiftTypeDto reloaded = day;
    reloaded.name = u"Frühdienst"_s;
    reloaded.active = false;
    reloaded.catalogWarnings = {u"R21: <b>zu lang</b>"_s};
    // Title, notices and the deactivate button follow the new inputs, whereas the edited name
    // field keeps its text.
    form->setInputs({kOrg, kStation, reloaded, {reloaded}, 21});
    QCOMPARE(named<QLabel>(u"shift-type-title"_s)->text(), u"Frühdienst"_s);
    QVERIFY(named(u"catalog-warnings"_s)->isVisible());
    QVERIFY(!named(u"deactivate-shift-type"_s)->isVisible());
    QCOMPARE(named<QLineEdit>(u"shift-type-name"_s)->text(), u"Früh lang"_s);
    // Server text stays plain text.
    QVERIFY(findByText(m_window.get(), u"• R21: <b>zu lang</b>"_s));
}

void ShiftTypesTest::deactivationAsksThenSends()
{
    const ShiftTypeDto night = type({.id = 6, .code = "N", .category = "NIGHT", .start = "22:00", .end = "06:00"});
    m_server->on("DELETE", u"/api/shift-types/6"_s, Reply::empty());
    ShiftTypeForm *form = openForm(night, {night});
    bool deactivated = false;
    form->setOnDeactivated([&] { deactivated = true; });
    QVERIFY(clickNamed(m_window.get(), u"deactivate-shift-type"_s));
    QVERIFY(waitForText(m_window.get(), u"Dienstart N deaktivieren?"_s));
    // Opening the dialog must not send anything yet; only the confirm button does.
    QVERIFY(!lastWrite());
    QVERIFY(clickNamed(m_window.get(), u"confirm-dialog-confirm"_s));
    QVERIFY(waitUntil([&] { return lastWrite().has_value(); }));
    QCOMPARE(lastWrite()->method, QByteArray("DELETE"));
    QVERIFY(waitForText(m_window.get(), u"Dienstart N deaktiviert."_s));
    // Checked after the snack bar text has appeared, so the reply has been handled by then.
    QVERIFY(deactivated);
}

void ShiftTypesTest::timeFieldOpensTheSharedDialog()
{
    ShiftTypeForm *form = openForm(std::nullopt);
    QVERIFY(click(form->startField()->button()));
    // The dialog is searched from the window, not from the form. The result is checked before use,
    // because the wait can end without a widget.
    auto *time = waitForWidget<QTimeEdit>(m_window.get(), u"clock-picker-time"_s);
    QVERIFY(time);
    QCOMPARE(time->time(), QTime(7, 0));
    QCOMPARE(findWidget<QLabel>(m_window.get(), u"clock-picker-title"_s)->text(), u"Beginn"_s);
    time->setTime(QTime(6, 45));
    QVERIFY(clickNamed(m_window.get(), u"clock-picker-ok"_s));
    // The dialog hands its result over through the event loop, so the value is polled and not read
    // right after the click.
    QVERIFY(waitUntil([&] { return form->startField()->value() == LocalTime(6, 45); }));
    QCOMPARE(form->startField()->button()->text(), u"06:45"_s);
    // A required time has no clear button.
    QVERIFY(!form->startField()->clearButton()->isVisible());
}

// ---------------------------------------------------------------------------

void ShiftTypesTest::sectionCountsAndSwitch()
{
    // Three active and two deactivated types: the heading counts the active ones only, and the
    // switch label names the other two.
    m_server->on("GET", kShiftTypes,
                 Reply::json(Json::array({typeJson({.id = 1, .code = "T"}), typeJson({.id = 2, .code = "F"}),
                                          typeJson({.id = 3, .code = "N"}), typeJson({.id = 4, .code = "A", .active = false}),
                                          typeJson({.id = 5, .code = "B", .active = false})})));
    openSection(1280);
    QVERIFY(waitForText(m_window.get(), u"Dienstarten (3)"_s));
    auto *toggle = named<SwitchRow>(u"show-inactive-shift-types"_s);
    QVERIFY(toggle);
    QVERIFY(findByText(m_window.get(), u"Deaktivierte anzeigen (2)"_s));
    QVERIFY(named(u"shift-type-3"_s));
    // The tile of a deactivated type is not built while the switch is off, so a null result is
    // expected here and not a hidden widget.
    QVERIFY(!named(u"shift-type-4"_s));
    toggle->setChecked(true);
    QVERIFY(waitForWidget(m_window.get(), u"shift-type-4"_s));
    QVERIFY(named(u"shift-type-5"_s));
}

void ShiftTypesTest::sectionWithoutTypes()
{
    // With nothing but a deactivated type the heading says 0 and the empty text shows. The switch
    // must still be offered, or that type could not be reached.
    m_server->on("GET", kShiftTypes, Reply::json(Json::array({typeJson({.id = 4, .code = "A", .active = false})})));
    openSection(1280);
    QVERIFY(waitForText(m_window.get(), u"Dienstarten (0)"_s));
    QVERIFY(findByText(m_window.get(), u"Keine Dienstarten"_s));
    QVERIFY(named(u"show-inactive-shift-types"_s));
}

void ShiftTypesTest::wideSectionSelectsTheCreatedType()
{
    // Both handlers below share this list by reference. A reload after the save therefore returns
    // the new type, as a real server would.
    Json list = Json::array({typeJson({.id = 1, .code = "T"})});
    m_server->on("GET", kShiftTypes, [&list](const HttpTestServer::Request &) { return Reply::json(list); });
    m_server->on("POST", kShiftTypes, [&list](const HttpTestServer::Request &request) {
        const Json stored = storedFrom(request.json(), 50);
        list.push_back(stored);
        return Reply::json(stored);
    });
    openSection(1280);
    QVERIFY(waitForText(m_window.get(), u"Dienstart auswählen"_s));
    QVERIFY(clickNamed(m_window.get(), u"new-shift-type"_s));
    QVERIFY(waitForWidget(m_window.get(), u"new-shift-type-form"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-code"_s, u"n"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-name"_s, u"Nacht"_s));
    // Fetched only after the wait above, because the section builds the form in response to the
    // click.
    auto *form = named<ShiftTypeForm>(u"new-shift-type-form"_s);
    form->startField()->pick(LocalTime(22, 0));
    form->endField()->pick(LocalTime(6, 0));
    QVERIFY(clickNamed(m_window.get(), u"save-shift-type"_s));
    // After the save the creation form gives way to the form of the stored type, whose name
    // carries the id 50 from the answer.
    QVERIFY(waitForWidget(m_window.get(), u"shift-type-form-50"_s));
    // The tile appears only when the reloaded list is shown, so it may still be null while polling
    // and is tested before isSelected().
    QVERIFY(waitUntil([&] {
        auto *tile = named<AdminListTile>(u"shift-type-50"_s);
        return tile && tile->isSelected();
    }));
    // One type at the start plus the created one gives 2.
    QVERIFY(findByText(m_window.get(), u"Dienstarten (2)"_s));
}

void ShiftTypesTest::aVanishedTypeIsNotFound()
{
    Json list = Json::array({typeJson({.id = 1, .code = "T"}), typeJson({.id = 2, .code = "F"})});
    m_server->on("GET", kShiftTypes, [&list](const HttpTestServer::Request &) { return Reply::json(list); });
    openSection(1280);
    QVERIFY(waitForWidget(m_window.get(), u"shift-type-2"_s));
    QVERIFY(clickNamed(m_window.get(), u"shift-type-2"_s));
    QVERIFY(waitForWidget(m_window.get(), u"shift-type-form-2"_s));
    // The argument is an index, not an id: position 1 holds the type with id 2, the one whose form
    // is open.
    list.erase(1);
    // Changing the list on the server does nothing by itself; the invalidation makes the section
    // load it again.
    scope().invalidate(shiftTypesProvider(kStation));
    QVERIFY(waitForText(m_window.get(), u"Dienstart nicht gefunden"_s));
    // Accepts a tile that is gone as well as one that still exists but is no longer shown.
    QVERIFY(!named(u"shift-type-2"_s) || !named(u"shift-type-2"_s)->isVisible());
}

void ShiftTypesTest::newAgainKeepsTheOpenForm()
{
    openSection(1280);
    QVERIFY(waitForWidget(m_window.get(), u"new-shift-type"_s));
    QVERIFY(clickNamed(m_window.get(), u"new-shift-type"_s));
    QVERIFY(waitForWidget(m_window.get(), u"new-shift-type-form"_s));
    // The pointer is kept for an identity check. A rebuilt form would have the same object name,
    // so finding it by name would prove nothing.
    QWidget *form = named(u"new-shift-type-form"_s);
    QVERIFY(typeIntoNamed(m_window.get(), u"shift-type-name"_s, u"Halb getippt"_s));
    QVERIFY(clickNamed(m_window.get(), u"new-shift-type"_s));
    // Gives a possible replacement of the form time to happen before the comparison.
    QVERIFY(settle());
    QCOMPARE(named(u"new-shift-type-form"_s), form);
    QCOMPARE(named<QLineEdit>(u"shift-type-name"_s)->text(), u"Halb getippt"_s);
}

void ShiftTypesTest::narrowSectionPushesTheForm()
{
    m_server->on("GET", kShiftTypes, Reply::json(Json::array({typeJson({.id = 1, .code = "T"})})));
    openSection(500);
    QVERIFY(waitForWidget(m_window.get(), u"shift-type-1"_s));
    // In the narrow layout the list stands alone until a tile is clicked.
    QVERIFY(!named(u"shift-type-form-1"_s));
    QVERIFY(clickNamed(m_window.get(), u"shift-type-1"_s));
    QVERIFY(waitForWidget(m_window.get(), u"shift-type-form-1"_s));
    // The title joins code and name; typeJson() made the name "Dienst T" from the code "T".
    QVERIFY(findByText(m_window.get(), u"T – Dienst T"_s));
}

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the meta-object code is missing at link time.
VELMORANTHIX_TEST_MAIN(ShiftTypesTest)

} // namespace shift_types_test
#include "shift_types_test.moc"
