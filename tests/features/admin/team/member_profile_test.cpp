// A station member's profile and the employee form, headless against the
// loopback server: the weekly-hours hint and the duration checks as tables,
// the body of an update as the server receives it, the candidates of a new
// member, the administrator notices and the last-administrator question, a
// refused save, the gendered labels, and the employee form's e-mail switch,
// login-code box and its creation with and without a code.

#include "features/admin/team/employee_create_form.h"
#include "features/admin/team/member_profile_form.h"

#include "core/api/api_client.h"
#include "core/models/json_utils.h"
#include "core/session/session_controller.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/toggle_switch.h"

#include "../login_code_samples.h"
#include "support/accessibility_probe.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"
#include "team_samples.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFloat16>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace member_profile_test {

using Reply = HttpTestServer::Reply;
using testing_support::TestScope;
using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace team_samples;

namespace {

// Station 7 and organisation 3 in these paths have to agree with kStation and kOrg, which the
// forms are opened with; otherwise the routes set up here would never be hit.
const QString kMembers = u"/api/stations/7/members"_s;
const QString kOrgMembers = u"/api/organizations/3/members"_s;
const QString kEmployees = u"/api/stations/7/employees"_s;
using OptText = std::optional<QString>;

// Lets a test start from a serialised member, change single keys and parse the result, so that a
// member can carry a value this client has no name for, such as the qualification OP_PFLEGE.
StationMemberDto memberFromJson(Json json)
{
    return StationMemberDto::fromJson(json);
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so a
// server, a provider scope and a window last for one row only. A test adjusts the routes, opens
// one form, drives it through object names, and then reads the outcome from three places: the
// requests the server recorded, the snack bar, and what the callbacks left in m_saved and
// m_removed. Because Q_OBJECT stands in a .cpp file, the .moc include at the end is required.
class MemberProfileTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name plus _data and calls it once per row.
    // Renaming one without the other cuts the test off from its table.
    void theWeeklyHint_data();
    void theWeeklyHint();
    void durationChecks_data();
    void durationChecks();

    void anUpdateSendsTheWholeProfile();
    void candidatesLeaveOutPendingAndStationMembers();
    void withoutCandidatesNothingIsAdded();
    void adminNotices_data();
    void adminNotices();
    void removing_data();
    void removing();
    void aRefusedSaveStaysInTheForm();
    void genderedLabelsFollowTheGender();
    void tabGoesDownTheFormAndEveryStopIsNamed();
    void aCodeSheetOutlivesTheReloadItCauses_data();
    void aCodeSheetOutlivesTheReloadItCauses();

    void aBlankEmailSendsNoLink();
    void clearingTheEmailKeepsTheSwitchsChoice();
    void aStationAdminGivesNoCodeToANewStationAdmin();
    void aCreationWithCodeShowsTheSheetFirst();
    void aFailingCodeStillCompletes();
    void aRefusedCreationShowsTheAccountWording();

private:
    // Dereferences m_env, so it may be used only between init() and cleanup().
    ProviderScope &scope() { return m_env->scope(); }
    void setSession(OrgRole role);
    void serveStation(const QList<StationMemberDto> &members);
    MemberProfileForm *openForm(std::optional<StationMemberDto> member);
    EmployeeCreateForm *openEmployeeForm();
    // Looks once, without waiting, and the tests read a null result as "not there". For a widget
    // that appears only after a reply, use waitForWidget instead.
    template<typename T = QWidget>
    T *named(const QString &name) const
    {
        return findWidget<T>(m_window.get(), name);
    }
    [[nodiscard]] QList<HttpTestServer::Request> requests(const QByteArray &method, const QString &path) const;
    [[nodiscard]] QString snackText() const;
    // False as soon as one field could not be typed into. Callers wrap it in QVERIFY, since a
    // half-filled form would make later checks misleading.
    [[nodiscard]] bool fillEmployee(const QString &first, const QString &last, const QString &email);

    // Declared in the order of creation. Members are destroyed in reverse, so even without
    // cleanup() the window goes before the scope and the scope before the server.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
    // Filled by the callbacks of both forms; its size shows how often a form reported success, and
    // an empty list that it has not done so yet.
    QList<StationMemberDto> m_saved;
    int m_removed = 0;
};

// The server comes first because the API client needs its address, and the scope must exist before
// setSession() can override anything in it. The routes set here are defaults which a test replaces
// by registering the same method and path again.
void MemberProfileTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    setSession(OrgRole::OrgAdmin);
    // Empty lists are valid answers, so a form that loads members or login codes gets a proper
    // reply even when the test does not care about them.
    serveStation({});
    m_server->on("GET", kOrgMembers, Reply::json(Json::array()));
    m_server->on("GET", u"/api/organizations/3/login-codes"_s, Reply::json(Json::array()));
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 1600);
    // Passing the window as parent installs the layout on it; openForm() and the others reach it
    // through m_window->layout().
    new QVBoxLayout(m_window.get());
    // A child of a hidden window counts as invisible, so the isVisible() checks depend on the
    // window being shown.
    m_window->show();
    // Qt Test uses one object for the whole run, so results of the previous row would otherwise
    // still be counted.
    m_saved.clear();
    m_removed = 0;
}

// Takes down in the reverse order of init(): the window deletes the forms, which were built with
// the scope, and the scope's API client points at the server.
void MemberProfileTest::cleanup()
{
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

// Only the organisation role varies; the user stays administrator of the station. A test that
// needs another role than the one from init() sets it before opening its form.
void MemberProfileTest::setSession(OrgRole role)
{
    scope().overrideWithValue(sessionProvider, std::optional<Session>(sessionAs(role, StationRole::StationAdmin)));
}

// Changes what the next GET returns. A form that is already open sees the new list only when it
// loads again.
void MemberProfileTest::serveStation(const QList<StationMemberDto> &members)
{
    m_server->on("GET", kMembers, Reply::json(listJson(members)));
}

// Without a member the form adds somebody to the station; with one it edits that member. Adding
// the form to the layout makes it a child of the window, so the returned pointer is valid until
// cleanup() and must not be deleted by the caller.
MemberProfileForm *MemberProfileTest::openForm(std::optional<StationMemberDto> member)
{
    auto *form = new MemberProfileForm(scope(), kOrg, kStation, std::move(member));
    form->setOnSaved([this](const StationMemberDto &saved) { m_saved.append(saved); });
    form->setOnRemoved([this] { ++m_removed; });
    m_window->layout()->addWidget(form);
    QCoreApplication::processEvents();  // the layout shows its new child
    return form;
}

// The callback is handed over at construction here, yet it fills the same m_saved list. Ownership
// passes to the window as in openForm().
EmployeeCreateForm *MemberProfileTest::openEmployeeForm()
{
    auto *form = new EmployeeCreateForm(scope(), kStation, [this](const StationMemberDto &created) { m_saved.append(created); });
    m_window->layout()->addWidget(form);
    QCoreApplication::processEvents();
    return form;
}

// Compares method and path exactly and keeps the order of arrival, so first() is the earliest
// matching request. Callers check the size or wait for a result before they use first().
QList<HttpTestServer::Request> MemberProfileTest::requests(const QByteArray &method, const QString &path) const
{
    QList<HttpTestServer::Request> result;
    for (const auto &request : m_server->requests()) {
        if (request.method == method && request.path == path)
            result.append(request);
    }
    return result;
}

// No snack bar and one without text both give an empty string, which lets waitUntil() poll this
// before a bar exists.
QString MemberProfileTest::snackText() const
{
    SnackBar *bar = SnackBar::current(m_window.get());
    return bar ? bar->text() : QString();
}

// An empty email leaves the field untouched, while one of blanks is really typed, because
// isEmpty() is false for it. The blank-address test relies on that difference.
bool MemberProfileTest::fillEmployee(const QString &first, const QString &last, const QString &email)
{
    return typeIntoNamed(m_window.get(), u"employee-first-name"_s, first)
        && typeIntoNamed(m_window.get(), u"employee-last-name"_s, last)
        && (email.isEmpty() || typeIntoNamed(m_window.get(), u"employee-email"_s, email));
}

// The daily target is a fifth of the week in whole minutes: 38:30 is 2310 minutes, and 2310 / 5 =
// 462, shown as 7:42. For 39:59 it is 2399 / 5 = 479.8, cut to 479 or 7:59; rounding up would show
// 8:00 beside "Teilzeit". An entry without a colon is echoed as a duration instead.
void MemberProfileTest::theWeeklyHint_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("hint");
    QTest::newRow("40:00") << "40:00" << "Tagessoll 8:00 h · Vollzeit";
    QTest::newRow("38:30") << "38:30" << "Tagessoll 7:42 h · Teilzeit";
    QTest::newRow("39:59, rounded down") << "39:59" << "Tagessoll 7:59 h · Teilzeit";
    QTest::newRow("decimal 40: the echo") << "40" << "= 40:00 h";
    QTest::newRow("no duration") << "vierzig" << "h:mm oder Stunden, z. B. 40, 30 oder 38:30";
}

void MemberProfileTest::theWeeklyHint()
{
    QFETCH(QString, typed);
    QFETCH(QString, hint);
    // The fields are built on their own, without form or request, because the hint depends on the
    // typed text alone.
    MemberProfileFields *fields = memberProfileFields(StationMemberUpsert{}, {}, {}, m_window.get());
    m_window->layout()->addWidget(fields);
    QCoreApplication::processEvents();
    // A default profile starts at 40:00, so the first row types the value that is already there
    // and the others replace it.
    QCOMPARE(fields->weeklyField()->text(), u"40:00"_s);
    QVERIFY(typeInto(fields->weeklyField()->lineEdit(), typed));
    QCOMPARE(fields->weeklyField()->hintText(), hint);
}

// The upper limits are inclusive: 80:00 and 24:00 pass, one minute more fails. An empty weekly
// value is an error, whereas an empty daily limit is accepted, since a member may have none.
void MemberProfileTest::durationChecks_data()
{
    QTest::addColumn<bool>("weekly");
    QTest::addColumn<QString>("typed");
    // An optional keeps "accepted" (no value) apart from an error with an empty text.
    QTest::addColumn<OptText>("error");
    QTest::newRow("weekly 80:01") << true << "80:01" << OptText(u"Höchstens 80:00 h."_s);
    QTest::newRow("weekly 80:00") << true << "80:00" << OptText();
    QTest::newRow("weekly negative") << true << "-1:00" << OptText(u"Der Wert darf nicht negativ sein."_s);
    QTest::newRow("weekly empty") << true << "" << OptText(u"Bitte eine Dauer eingeben."_s);
    QTest::newRow("daily 0:59") << false << "0:59" << OptText(u"Mindestens 1:00 h."_s);
    QTest::newRow("daily 24:01") << false << "24:01" << OptText(u"Höchstens 24:00 h."_s);
    QTest::newRow("daily 24:00") << false << "24:00" << OptText();
    QTest::newRow("daily empty") << false << "" << OptText();
}

void MemberProfileTest::durationChecks()
{
    QFETCH(bool, weekly);
    QFETCH(QString, typed);
    QFETCH(OptText, error);
    QCOMPARE(weekly ? validateWeeklyHours(typed) : validateDailyLimit(typed), error);
}

// Loads a member with unusual values, changes three fields and compares the complete body, so a
// key that is lost, added or altered on the way through the form fails the test.
void MemberProfileTest::anUpdateSendsTheWholeProfile()
{
    Json json = stationMember(21, u"Eva Berger"_s).toJson();
    json["qualification"] = "OP_PFLEGE";
    // The member is loaded as inactive, yet the body expected below carries active as true: saving
    // the profile sends an active member.
    json["active"] = false;
    json["maxDailyMinutes"] = 600;
    json["youth"] = true;
    const StationMemberDto member = memberFromJson(json);
    serveStation({member});
    Json saved = json;
    saved["active"] = true;
    m_server->on("PUT", kMembers + u"/21"_s, Reply::json(saved));
    openForm(member);
    auto *qualification = named<QComboBox>(u"member-qualification"_s);
    // An unknown qualification gets an entry showing its raw value, counted among the six. Falling
    // back to a known entry would silently overwrite the stored value on the next save.
    QCOMPARE(qualification->currentText(), u"Unbekannt (OP_PFLEGE)"_s);
    QCOMPARE(qualification->count(), 6);
    // 600 minutes are shown as 10:00.
    QCOMPARE(named<QLineEdit>(u"member-max-daily"_s)->text(), u"10:00"_s);
    // Blanks count as no limit, so maxDailyMinutes goes out as null and not as 0 or the old 600.
    QVERIFY(typeIntoNamed(m_window.get(), u"member-max-daily"_s, u"  "_s));
    // A decimal comma is accepted: 38,5 hours are 38.5 × 60 = 2310 minutes in the body.
    QVERIFY(typeIntoNamed(m_window.get(), u"member-weekly"_s, u"38,5"_s));
    QVERIFY(clickNamed(m_window.get(), u"member-nschg"_s));
    QVERIFY(clickNamed(m_window.get(), u"save-station-member"_s));
    // The message appears after the reply has been handled, so from here on both the recorded
    // request and the callback can be checked.
    QVERIFY(waitUntil([&] { return snackText() == u"Profil von Eva Berger gespeichert."_s; }));
    const QList<HttpTestServer::Request> puts = requests("PUT", kMembers + u"/21"_s);
    QCOMPARE(puts.size(), 1);
    // The untouched values, youth and OP_PFLEGE among them, have to come back as loaded; only the
    // weekly minutes, the daily limit and nschgEligible stem from the input above.
    QCOMPARE(puts.first().json(), Json::parse(R"({"userId":21,"role":"EMPLOYEE","weeklyMinutes":2310,
        "qualification":"OP_PFLEGE","employmentLaw":"W_BEDG","pregnant":false,"nursing":false,"youth":true,
        "partialRetirement":false,"protectedPartTime":false,"noNightShifts":false,"maxDailyMinutes":null,
        "nschgEligible":true,"active":true,"gender":null})"));
    QCOMPARE(m_saved.size(), 1);
    QCOMPARE(m_saved.first().userId, 21);
}

void MemberProfileTest::candidatesLeaveOutPendingAndStationMembers()
{
    // Of the four organisation members below, 21 is on the station already and 31 is still
    // pending, which leaves 30 and 32.
    serveStation({stationMember(21, u"Eva Berger"_s)});
    m_server->on("GET", kOrgMembers,
                 Reply::json(Json::array({orgMemberJson(21, "Eva Berger"), orgMemberJson(30, "Paul Gruber"),
                                          orgMemberJson(31, "Lena Moser", "PENDING"),
                                          orgMemberJson(32, "Anna Huber", "ACTIVE", "anna@example.at")})));
    const StationMemberDto added = stationMember(32, u"Anna Huber"_s);
    m_server->on("POST", kMembers, Reply::json(added.toJson()));
    openForm(std::nullopt);
    auto *candidates = waitForWidget<QComboBox>(m_window.get(), u"member-candidate"_s);
    QVERIFY(candidates);
    // The list is put together from two replies, the station's members and the organisation's, so
    // the test waits for the final count rather than for the box alone.
    QVERIFY(waitUntil([&] { return candidates->count() == 2; }));
    // In the order of the organisation's list (by name).
    QCOMPARE(candidates->itemText(0), u"Anna Huber · anna@example.at"_s);
    // A member without an address is listed by name only, with no trailing separator.
    QCOMPARE(candidates->itemText(1), u"Paul Gruber"_s);
    // Nobody is preselected; otherwise a hasty save could add the first person in the list.
    QCOMPARE(candidates->currentIndex(), -1);

    QVERIFY(clickNamed(m_window.get(), u"save-station-member"_s));
    QVERIFY(waitForText(m_window.get(), u"Bitte eine Person auswählen."_s));
    // Shows that no request was sent, and not merely that none has arrived yet: pending work has
    // to finish before the list is checked.
    QVERIFY(settle(scope()));
    QVERIFY(requests("POST", kMembers).isEmpty());

    candidates->setCurrentIndex(0);
    // Qt emits activated() only when the user picks an entry, not for setCurrentIndex(), so the
    // test emits it by hand.
    Q_EMIT candidates->activated(0);
    QVERIFY(clickNamed(m_window.get(), u"save-station-member"_s));
    QVERIFY(waitUntil([&] { return snackText() == u"Anna Huber ist jetzt auf der Station (Ende des Rads)."_s; }));
    // Apart from the chosen person, the values are the form's defaults; 2400 minutes are the 40:00
    // of an untouched weekly field.
    const Json body = requests("POST", kMembers).first().json();
    QCOMPARE(body["userId"], Json(32));
    QCOMPARE(body["role"], Json("EMPLOYEE"));
    QCOMPARE(body["weeklyMinutes"], Json(2400));
    QCOMPARE(body["qualification"], Json("DGKP"));
    QCOMPARE(body["active"], Json(true));
    QCOMPARE(m_saved.size(), 1);
}

void MemberProfileTest::withoutCandidatesNothingIsAdded()
{
    serveStation({stationMember(21, u"Eva Berger"_s)});
    // Member 21 is on the station and 31 is pending, so nobody is left to choose.
    m_server->on("GET", kOrgMembers,
                 Reply::json(Json::array({orgMemberJson(21, "Eva Berger"), orgMemberJson(31, "Lena Moser", "PENDING")})));
    openForm(std::nullopt);
    auto *notice = waitForWidget<NoticeBox>(m_window.get(), u"member-no-candidates"_s);
    QVERIFY(notice);
    QCOMPARE(notice->message(), u"Alle aktiven Mitglieder der Organisation sind bereits auf dieser Station. Neue "
                                u"Kollegen bekommen einen persönlichen Login-Code (Stationsteam › Login-Codes)."_s);
    // The box still exists but is hidden; if the form stopped creating it, named() would give null
    // and this line would crash instead of failing.
    QVERIFY(!named(u"member-candidate"_s)->isVisible());
    // The save button can still be clicked; what matters is that no POST follows.
    QVERIFY(clickNamed(m_window.get(), u"save-station-member"_s));
    QVERIFY(settle(scope()));
    QVERIFY(requests("POST", kMembers).isEmpty());
}

// otherAdmins counts administrators besides the edited member. The warning needs an administrator
// who gives up the role with no other left; the info counts those already there, hence "einen
// Admin" for 1 and "2 Admins" for 2.
void MemberProfileTest::adminNotices_data()
{
    QTest::addColumn<StationRole>("loaded");
    QTest::addColumn<StationRole>("chosen");
    QTest::addColumn<int>("otherAdmins");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<OptText>("text");
    QTest::newRow("the only admin becomes employee")
        << StationRole::StationAdmin << StationRole::Employee << 0 << "no-admin-warning"
        << OptText(u"Die Station hätte danach keinen Stations-Admin. Pro Station ist ein Admin vorgesehen – du kannst "
                   u"trotzdem speichern."_s);
    QTest::newRow("a second admin") << StationRole::Employee << StationRole::StationAdmin << 1 << "admin-count-info"
                                    << OptText(u"Die Station hat bereits einen Admin. Vorgesehen ist einer pro Station; "
                                               u"mehrere sind möglich."_s);
    QTest::newRow("a third admin") << StationRole::Employee << StationRole::StationAdmin << 2 << "admin-count-info"
                                   << OptText(u"Die Station hat bereits 2 Admins. Vorgesehen ist einer pro Station; "
                                              u"mehrere sind möglich."_s);
    // The loaded role decides: an employee without admins around gets no warning.
    QTest::newRow("an employee stays employee") << StationRole::Employee << StationRole::Employee << 0
                                                << "no-admin-warning" << OptText();
    // One administrator remains after the change, so there is nothing to warn about.
    QTest::newRow("one of two admins steps down") << StationRole::StationAdmin << StationRole::Employee << 1
                                                  << "no-admin-warning" << OptText();
}

void MemberProfileTest::adminNotices()
{
    QFETCH(StationRole, loaded);
    QFETCH(StationRole, chosen);
    QFETCH(int, otherAdmins);
    QFETCH(QString, notice);
    QFETCH(OptText, text);
    const StationMemberDto edited = stationMember(21, u"Eva Berger"_s, loaded);
    QList<StationMemberDto> members{edited, stationMember(22, u"Paul Gruber"_s)};
    // The ids start at 30 to stay clear of 21 and 22, which are already in the list.
    for (int i = 0; i < otherAdmins; ++i)
        members.append(stationMember(30 + i, u"Admin %1"_s.arg(i), StationRole::StationAdmin));
    serveStation(members);
    MemberProfileForm *form = openForm(edited);
    // The list loads: the notice follows it.
    QVERIFY(waitUntil([&] { return !requests("GET", kMembers).isEmpty(); }));
    // A recorded request only proves that the server was asked; the form also has to process the
    // reply before the number of administrators is right.
    QVERIFY(settle(scope()));
    if (chosen != loaded)
        QVERIFY(clickNamed(m_window.get(), u"member-station-role-"_s + enumWire(chosen)));
    // Makes sure the click took effect. Otherwise a row that expects no notice could pass without
    // the role ever having changed.
    QCOMPARE(form->profile().role, chosen);
    auto *box = named<NoticeBox>(notice);
    // A missing box is turned into an empty optional, so the rows without a text require that no
    // such box is found, not just that it is blank.
    QCOMPARE(box ? OptText(box->message()) : OptText(), text);
}

void MemberProfileTest::removing_data()
{
    QTest::addColumn<StationRole>("role");
    QTest::addColumn<bool>("warned");
    QTest::newRow("the only admin") << StationRole::StationAdmin << true;
    QTest::newRow("an employee") << StationRole::Employee << false;
}

void MemberProfileTest::removing()
{
    QFETCH(StationRole, role);
    QFETCH(bool, warned);
    // The second member is an ordinary one, so in the first row Eva Berger is the station's only
    // administrator.
    const StationMemberDto edited = stationMember(21, u"Eva Berger"_s, role);
    serveStation({edited, stationMember(22, u"Paul Gruber"_s)});
    m_server->on("DELETE", kMembers + u"/21"_s, Reply::empty(204));
    openForm(edited);
    QVERIFY(waitUntil([&] { return !requests("GET", kMembers).isEmpty(); }));
    // The question depends on who else is administrator, so the loaded list has to be in place
    // before the button is clicked.
    QVERIFY(settle(scope()));
    // Choosing employee first changes nothing: the role as loaded counts.
    if (role == StationRole::StationAdmin)
        QVERIFY(clickNamed(m_window.get(), u"member-station-role-EMPLOYEE"_s));
    QVERIFY(clickNamed(m_window.get(), u"remove-station-member"_s));
    QVERIFY(waitForWidget(m_window.get(), u"confirm-dialog"_s));
    QVERIFY(findByText(m_window.get(), u"Eva Berger von der Station entfernen?"_s));
    const QString message = u"Die Person verschwindet aus dem Rad und aus künftigen Plänen dieser Station. Sie bleibt "
                            u"Mitglied der Organisation; bestehende Einträge und Konten bleiben erhalten."_s;
    // The warning is appended to the usual message after a blank line, and the whole text is
    // compared, so the employee's row would also fail if the warning showed up there.
    QVERIFY(findByText(m_window.get(),
                       warned ? message + u"\n\nAchtung: Die Station hat danach keinen Stations-Admin mehr."_s : message));
    QVERIFY(clickText(m_window.get(), u"Entfernen"_s));
    QVERIFY(waitUntil([&] { return snackText() == u"Eva Berger wurde von der Station entfernt."_s; }));
    QCOMPARE(requests("DELETE", kMembers + u"/21"_s).size(), 1);
    // The callback has to run exactly once, matching the single DELETE.
    QCOMPARE(m_removed, 1);
}

void MemberProfileTest::aRefusedSaveStaysInTheForm()
{
    const StationMemberDto edited = stationMember(21, u"Eva Berger"_s);
    serveStation({edited});
    // The reply names two fields: weeklyMinutes has an input in the form, rotation has none.
    m_server->on("PUT", kMembers + u"/21"_s,
                 Reply::json(422, {{"error", "VALIDATION_ERROR"},
                                   {"message", "Eingaben prüfen."},
                                   {"fieldErrors", {{"weeklyMinutes", "Mehr als der Vertrag."}, {"rotation", "Egal."}}}}));
    MemberProfileForm *form = openForm(edited);
    QVERIFY(typeIntoNamed(m_window.get(), u"member-weekly"_s, u"45:00"_s));
    QVERIFY(clickNamed(m_window.get(), u"save-station-member"_s));
    // The error line is part of the form from the start, so the pointer can be fetched before the
    // reply and then polled for its message.
    auto *error = named<ErrorLine>(u"member-form-error"_s);
    QVERIFY(waitUntil([&] { return error->message() == u"Eingaben prüfen."_s; }));
    // The server's text lands on the matching input. The one for rotation is dropped, as checked
    // next, while the general message is still shown.
    QCOMPARE(form->fields()->weeklyField()->frame()->error(), OptText(u"Mehr als der Vertrag."_s));
    QVERIFY(!findByText(m_window.get(), u"Egal."_s));
    // The typed value must survive the refusal and both buttons must work again, so that the user
    // can correct the entry and retry.
    QCOMPARE(form->fields()->weeklyField()->text(), u"45:00"_s);
    QVERIFY(named(u"save-station-member"_s)->isEnabled());
    QVERIFY(named(u"remove-station-member"_s)->isEnabled());
    QVERIFY(snackText().isEmpty());
    QVERIFY(m_saved.isEmpty());
}

void MemberProfileTest::genderedLabelsFollowTheGender()
{
    StationMemberDto edited = stationMember(21, u"Eva Berger"_s);
    edited.gender = Gender::Female;
    serveStation({edited});
    MemberProfileForm *form = openForm(edited);
    // Segment and switch are fetched once and read after every change, so the form has to relabel
    // the existing widgets; rebuilding them would leave these pointers dangling.
    QAbstractButton *employee = form->findChild<SegmentedChoice *>(u"member-station-role"_s)->segment(u"EMPLOYEE"_s);
    SwitchRow *youth = form->fields()->protectionSwitch(u"youth");
    QCOMPARE(employee->text(), u"Mitarbeiterin"_s);
    QCOMPARE(youth->title(), u"Jugendliche (unter 18)"_s);
    QVERIFY(clickNamed(m_window.get(), u"gender-male"_s));
    QCOMPARE(employee->text(), u"Mitarbeiter"_s);
    QCOMPARE(youth->title(), u"Jugendlicher (unter 18)"_s);
    // Goes through female first. Coming straight from male, the masculine label would prove
    // nothing, as it could simply be left over.
    QVERIFY(clickNamed(m_window.get(), u"gender-female"_s));
    QVERIFY(clickNamed(m_window.get(), u"gender-none"_s));
    QCOMPARE(employee->text(), u"Mitarbeiter"_s);
    // Without a choice the masculine wording is used for display only; the request carries no
    // gender.
    QCOMPARE(form->request().gender, std::nullopt);
}

void MemberProfileTest::tabGoesDownTheFormAndEveryStopIsNamed()
{
    StationMemberDto edited = stationMember(21, u"Eva Berger"_s);
    // An invited account with an editable address makes the card offer both the login link and the
    // address change, which the expected order below contains.
    edited.accountStatus = AccountStatus::Invited;
    edited.email = u"eva@example.at"_s;
    edited.emailEditable = true;
    serveStation({edited});
    // As in the team section, something takes the focus before the form.
    auto *search = new QLineEdit(m_window.get());
    search->setObjectName(u"team-search"_s);
    search->setAccessibleName(u"Suche"_s);
    m_window->layout()->addWidget(search);
    openForm(edited);
    QVERIFY(waitForWidget(m_window.get(), u"account-send-login-link"_s));
    QVERIFY(settle(scope()));
    // The account card is built after the fields below it; Tab still goes top to bottom.
    QStringList order;
    // The accessible name is required for each stop found, including those that the expected list
    // leaves out.
    for (QWidget *stop : tabStops(m_window.get())) {
        QVERIFY2(!accessibleName(stop).isEmpty(), qPrintable(stop->objectName()));
        order << stop->objectName();
    }
    const QStringList expected{u"team-search"_s, u"account-phone-edit"_s, u"account-send-login-link"_s, u"account-edit-email"_s,
                               u"member-create-login-code"_s, u"gender-none"_s, u"member-station-role-STATION_ADMIN"_s,
                               u"member-weekly"_s, u"member-qualification"_s, u"remove-station-member"_s,
                               u"save-station-member"_s};
    // Checks for a subsequence: each search starts one past the previous hit, so other stops may
    // lie in between. A missing or misplaced name makes indexOf() return -1, which is never
    // greater than at, not even on the first pass when at is itself -1.
    qsizetype at = -1;
    for (const QString &name : expected) {
        const qsizetype next = order.indexOf(name, at + 1);
        QVERIFY2(next > at, qPrintable(name + u" in "_s + order.join(u", "_s)));
        at = next;
    }
}

// The card with the code button differs by account, and in both variants it is refreshed by the
// reload while its sheet is open.
void MemberProfileTest::aCodeSheetOutlivesTheReloadItCauses_data()
{
    QTest::addColumn<bool>("employeeAccount");
    QTest::newRow("a member's login-code card") << false;
    QTest::newRow("an employee account's card") << true;
}

void MemberProfileTest::aCodeSheetOutlivesTheReloadItCauses()
{
    QFETCH(bool, employeeAccount);
    StationMemberDto edited = stationMember(21, u"Eva Berger"_s);
    if (employeeAccount)
        edited.accountStatus = AccountStatus::NoEmail;
    serveStation({edited});
    m_server->on("POST", u"/api/organizations/3/login-codes"_s,
                 Reply::json(login_code_samples::createdJson(5, login_code_samples::barePayload())));
    openForm(edited);
    QVERIFY(waitForWidget(m_window.get(), u"member-create-login-code"_s));
    QVERIFY(settle(scope()));
    // Counted before the click, so that the reload caused by the creation can be told from the
    // loads made on opening.
    const qsizetype loads = requests("GET", kMembers).size();
    // The creation reloads the station's members, which now report the new code.
    StationMemberDto withCode = edited;
    withCode.loginCode = LoginCodeSummary{LoginCodeStatus::Active, QDateTime(QDate(2026, 3, 5), QTime(10, 0)), std::nullopt};
    // Replaced before the click, because the reload may follow the creation at once and must
    // already find the new code.
    serveStation({withCode});
    QVERIFY(clickNamed(m_window.get(), u"member-create-login-code"_s));
    QVERIFY(waitForWidget(m_window.get(), u"create-login-code-confirm"_s));
    QVERIFY(clickNamed(m_window.get(), u"create-login-code-confirm"_s));
    QVERIFY(waitForWidget(m_window.get(), u"login-code-result"_s));
    QVERIFY(waitUntil([&] { return requests("GET", kMembers).size() > loads; }));
    QVERIFY(settle(scope()));
    // The ACTIVE status proves that the reloaded member has reached the card. Without this wait
    // the next check could run before the rebuild that might take the sheet away.
    QVERIFY(waitForWidget(m_window.get(), u"login-code-status-ACTIVE"_s));
    QVERIFY(named(u"login-code-result"_s) && named(u"login-code-result"_s)->isVisible());
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(waitForWidgetGone(m_window.get(), u"login-code-result"_s));
}

void MemberProfileTest::aBlankEmailSendsNoLink()
{
    StationMemberDto created = stationMember(40, u"Paula Gruber"_s);
    m_server->on("POST", kEmployees, Reply::json(created.toJson()));
    EmployeeCreateForm *form = openEmployeeForm();
    auto *link = named<SwitchRow>(u"employee-send-link"_s);
    // The blanks around the first name are trimmed in the body, and an address of nothing but
    // blanks is sent as null.
    QVERIFY(fillEmployee(u" Paula "_s, u"Gruber"_s, u"   "_s));
    QVERIFY(!form->hasEmail());
    // Without an address the switch shows off and is locked, with the reason beside it, since a
    // link would have nowhere to go.
    QVERIFY(!link->isChecked());
    QVERIFY(!link->toggle()->isEnabled());
    QVERIFY(findByText(m_window.get(), u"Nur mit E-Mail-Adresse möglich."_s));
    QVERIFY(clickNamed(m_window.get(), u"gender-female"_s));
    QVERIFY(clickNamed(m_window.get(), u"save-employee"_s));
    // The reply names no gender: the form's choice words the message.
    QVERIFY(waitUntil([&] { return m_saved.size() == 1; }));
    QCOMPARE(snackText(), u"Mitarbeiterin Paula Gruber angelegt und ans Ende des Rads gesetzt."_s);
    const QList<HttpTestServer::Request> posts = requests("POST", kEmployees);
    QCOMPARE(posts.size(), 1);
    // Unlike an update, the creation carries no userId and no active flag; the id 40 comes from
    // the reply.
    QCOMPARE(posts.first().json(), Json::parse(R"({"firstName":"Paula","lastName":"Gruber","email":null,
        "role":"EMPLOYEE","weeklyMinutes":2400,"qualification":"DGKP","employmentLaw":"W_BEDG","pregnant":false,
        "nursing":false,"youth":false,"partialRetirement":false,"protectedPartTime":false,"noNightShifts":false,
        "maxDailyMinutes":null,"nschgEligible":false,"gender":"FEMALE","sendLoginLink":false})"));
    QCOMPARE(m_saved.first().userId, 40);
}

void MemberProfileTest::clearingTheEmailKeepsTheSwitchsChoice()
{
    m_server->on("POST", kEmployees, Reply::json(stationMember(40, u"Paul Gruber"_s).toJson()));
    EmployeeCreateForm *form = openEmployeeForm();
    auto *link = named<SwitchRow>(u"employee-send-link"_s);
    QVERIFY(fillEmployee(u"Paul"_s, u"Gruber"_s, u"paul@example.at"_s));
    // The link is on by default once there is an address.
    QVERIFY(link->isChecked());
    QVERIFY(findByText(m_window.get(), u"Willkommensmail mit Anmeldelink (7 Tage gültig)."_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"employee-email"_s, QString()));
    // The switch shows off while there is no address, but the user's choice is stored separately,
    // so typing the address again brings it back.
    QVERIFY(!link->isChecked());
    QVERIFY(!form->request().sendLoginLink);
    QVERIFY(typeIntoNamed(m_window.get(), u"employee-email"_s, u"paul@example.at"_s));
    QVERIFY(link->isChecked());
    // Cleared once more before saving: the stored choice is still "on", and the request must
    // follow the missing address instead.
    QVERIFY(typeIntoNamed(m_window.get(), u"employee-email"_s, QString()));
    QVERIFY(clickNamed(m_window.get(), u"save-employee"_s));
    QVERIFY(waitUntil([&] { return m_saved.size() == 1; }));
    const Json body = requests("POST", kEmployees).first().json();
    QCOMPARE(body["sendLoginLink"], Json(false));
    QCOMPARE(body["email"], Json(nullptr));
}

void MemberProfileTest::aStationAdminGivesNoCodeToANewStationAdmin()
{
    // Set before the form is opened. The user is now an ordinary member of the organisation but
    // still administrator of the station.
    setSession(OrgRole::Member);
    EmployeeCreateForm *form = openEmployeeForm();
    auto *code = named<QCheckBox>(u"employee-login-code"_s);
    QVERIFY(code->isEnabled());
    QVERIFY(clickNamed(m_window.get(), u"employee-login-code"_s));
    QVERIFY(code->isChecked());
    // Choosing the administrator role clears and locks the box, and the text next to it gives the
    // reason.
    QVERIFY(clickNamed(m_window.get(), u"employee-station-role-STATION_ADMIN"_s));
    QVERIFY(!form->loginCodeAllowed());
    QVERIFY(!code->isChecked());
    QVERIFY(!code->isEnabled());
    QCOMPARE(named<QLabel>(u"employee-login-code-text"_s)->text(),
             u"Für Stations-Admins erstellt nur ein Organisations-Admin einen Login-Code."_s);
    // The earlier tick comes back with the employee role, so passing through the other role does
    // not lose it.
    QVERIFY(clickNamed(m_window.get(), u"employee-station-role-EMPLOYEE"_s));
    QVERIFY(code->isEnabled());
    QVERIFY(code->isChecked());
}

void MemberProfileTest::aCreationWithCodeShowsTheSheetFirst()
{
    StationMemberDto created = stationMember(40, u"Eva Berger"_s);
    created.email = u"eva@example.at"_s;
    created.gender = Gender::Female;
    m_server->on("POST", kEmployees, Reply::json(created.toJson()));
    m_server->on("POST", u"/api/organizations/3/login-codes"_s,
                 Reply::json(login_code_samples::createdJson(5, login_code_samples::barePayload())));
    openEmployeeForm();
    QVERIFY(fillEmployee(u"Eva"_s, u"Berger"_s, u"eva@example.at"_s));
    QVERIFY(clickNamed(m_window.get(), u"employee-login-code"_s));
    QVERIFY(clickNamed(m_window.get(), u"save-employee"_s));
    // Saving runs in a chain: the employee is created, a code is requested for the new id, and the
    // sheet opens.
    QVERIFY(waitForWidget(m_window.get(), u"login-code-result"_s));
    // The code is created directly by the save, without the separate creation dialog in between.
    QVERIFY(!named(u"create-login-code"_s));
    // The form is usable again while the sheet is open; the caller waits for it.
    QVERIFY(named(u"save-employee"_s)->isEnabled());
    QVERIFY(m_saved.isEmpty());
    // Link and code do not exclude each other: with an address given, the link stays on although a
    // code is requested too.
    QCOMPARE(requests("POST", kEmployees).first().json()["sendLoginLink"], Json(true));
    const Json code = requests("POST", u"/api/organizations/3/login-codes"_s).first().json();
    // The id is the one from the creation's reply, so the code request can only follow that reply.
    QCOMPARE(code["userId"], Json(40));
    QCOMPARE(code["validDays"], Json(30));
    QCOMPARE(named<QLabel>(u"login-code-title"_s)->text(), u"Login-Code für Eva Berger"_s);
    // Closing the sheet is what triggers the callback; reporting earlier would let the caller move
    // on while the code is still on display.
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(waitUntil([&] { return m_saved.size() == 1; }));
    QCOMPARE(m_saved.first().userId, 40);
}

void MemberProfileTest::aFailingCodeStillCompletes()
{
    m_server->on("POST", kEmployees, Reply::json(stationMember(40, u"Paul Gruber"_s).toJson()));
    // The employee exists by the time the code is refused, so the form has to report the creation
    // all the same.
    m_server->on("POST", u"/api/organizations/3/login-codes"_s,
                 Reply::json(403, {{"error", "FORBIDDEN"}, {"message", "Keine Berechtigung."}}));
    openEmployeeForm();
    QVERIFY(fillEmployee(u"Paul"_s, u"Gruber"_s, QString()));
    QVERIFY(clickNamed(m_window.get(), u"employee-login-code"_s));
    QVERIFY(clickNamed(m_window.get(), u"save-employee"_s));
    QVERIFY(waitUntil([&] { return m_saved.size() == 1; }));
    // The request is made once and not repeated, and no sheet opens without a code.
    QCOMPARE(requests("POST", u"/api/organizations/3/login-codes"_s).size(), 1);
    QVERIFY(!named(u"login-code-result"_s));
    // The snack bar must say something, but not the usual success message with "angelegt", which
    // would hide that the code is missing.
    QVERIFY(!snackText().isEmpty());
    QVERIFY(!snackText().contains(u"angelegt"_s));
}

void MemberProfileTest::aRefusedCreationShowsTheAccountWording()
{
    // The reply carries a code, a general message and a text for the email field, and the form
    // treats each of them differently.
    m_server->on("POST", kEmployees,
                 Reply::json(409, {{"error", "EMAIL_TAKEN"},
                                   {"message", "Adresse vergeben."},
                                   {"fieldErrors", {{"email", "Gehört einem anderen Konto."}}}}));
    openEmployeeForm();
    // Nothing is sent before the names are there.
    QVERIFY(clickNamed(m_window.get(), u"save-employee"_s));
    QVERIFY(waitForText(m_window.get(), u"Bitte Vorname eingeben."_s));
    QVERIFY(findByText(m_window.get(), u"Bitte Nachname eingeben."_s));
    // Waits for pending work, so that a request sent in spite of the missing names would be in the
    // list by now.
    QVERIFY(settle(scope()));
    QVERIFY(requests("POST", kEmployees).isEmpty());

    QVERIFY(fillEmployee(u"Eva"_s, u"Berger"_s, u"eva@example.at"_s));
    QVERIFY(clickNamed(m_window.get(), u"save-employee"_s));
    auto *error = named<ErrorLine>(u"employee-form-error"_s);
    // For EMAIL_TAKEN the form shows its own sentence in place of the server's "Adresse
    // vergeben."; the field's text is shown as received.
    QVERIFY(waitUntil([&] { return error->message() == u"Diese E-Mail-Adresse gehört bereits zu einem anderen Konto."_s; }));
    QVERIFY(findByText(m_window.get(), u"Gehört einem anderen Konto."_s));
    // Nothing is cleared and the button works again, so only the address has to be corrected.
    QCOMPARE(named<QLineEdit>(u"employee-email"_s)->text(), u"eva@example.at"_s);
    QVERIFY(named(u"save-employee"_s)->isEnabled());
    QVERIFY(m_saved.isEmpty());
}

VELMORANTHIX_TEST_MAIN(MemberProfileTest)

} // namespace member_profile_test
#include "member_profile_test.moc"
