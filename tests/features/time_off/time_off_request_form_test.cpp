// The single-day time-off sheet against the loopback server: what it offers
// for a cell, the preview and balance texts, the body it sends, failures and
// a plan that cannot be loaded.

#include "features/time_off/time_off_request_form.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/activity_models.h"
#include "core/models/plan_models.h"
#include "core/platform/platform_registry.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/pill_tabs.h"
#include "core/widgets/skeletons.h"
#include "features/plan/plan_controller.h"
#include "features/time_off/time_off_result_view.h"

#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "time_off_plan_samples.h"
#include "time_off_samples.h"

#include <QFloat16>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace time_off_request_form_test {

using namespace Qt::StringLiterals;
using namespace time_off_samples;
using namespace time_off_plan_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// A weekend date, for the case where the day has no target hours to take off.
const QDate kSaturday(2025, 3, 15);

// Gives an empty string for a label that is missing or hidden, so comparing with QString() means
// "not shown". Visibility counts the parents too, which is why init() shows the window first.
QString textOf(QWidget *root, const QString &name)
{
    auto *label = findWidget<QLabel>(root, name);
    return label && label->isVisible() ? label->text() : QString();
}

bool shown(QWidget *root, const QString &name)
{
    QWidget *widget = findWidget(root, name);
    return widget && widget->isVisible();
}

} // namespace

// Every test runs a real form over a real HTTP client; only the server's replies, the session and
// the platform registry are set up here. The usual path is serve() for the plan, open() for the
// form, a wait for ready(), then input through type() or clicks, and last a look at the widgets
// and at the requests the server logged. Replies and sessions that differ from init() must be in
// place before open(), because the form starts loading with them.
class TimeOffRequestFormTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithWhatTheCellAllows_data();
    void opensWithWhatTheCellAllows();
    void previewFollowsTheNewEnd_data();
    void previewFollowsTheNewEnd();
    void quickChipWrapsIntoTheDay();
    void warningOnlyWhenTheCreditExceedsTheBalance_data();
    void warningOnlyWhenTheCreditExceedsTheBalance();
    void withoutOrganisationTheBalanceIsUnavailableButSendingWorks();
    void sendsTheBodyAndShowsTheResult_data();
    void sendsTheBodyAndShowsTheResult();
    void failuresKeepTheFormAndSendAgain_data();
    void failuresKeepTheFormAndSendAgain();
    void aPlanThatFailsToLoadOffersARetry();
    void aReplyAfterClosingChangesNothing();

private:
    // Valid only between init() and cleanup(), as each test gets a scope of its own.
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    void serve(Entry kind, qint64 userId = kMe, QDate date = kMonday);
    TimeOffRequestForm *open(CellRef cell, std::optional<TimeOffCellOption> option = std::nullopt,
                             bool vacation = false);
    [[nodiscard]] bool ready() const;
    [[nodiscard]] int posts() const;
    [[nodiscard]] Json lastPost() const;
    void type(const QString &text);

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    std::unique_ptr<PlatformRegistry> m_registry;
    std::unique_ptr<QWidget> m_window;
    // A QPointer, because the window owns the form and a test may delete it early; the pointer
    // then turns null by itself instead of dangling.
    QPointer<TimeOffRequestForm> m_form;
    // Counts how often the form asked to be closed. The form itself stays, since the callback does
    // no more than count.
    int m_closed = 0;
};

void TimeOffRequestFormTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
    // Set once for the whole run; init() and cleanup() leave it alone.
    ReducedMotion::setRequested(true);
}

void TimeOffRequestFormTest::init()
{
    // The server comes first because the API client below is built with its address.
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<testing_support::TestScope>();
    m_registry = std::make_unique<PlatformRegistry>();
    m_registry->add<HomeWidgetAdapter>(std::make_shared<testing_support::FakeHomeWidgetAdapter>());
    // The scope gets a bare pointer, so m_registry has to outlive m_env; cleanup() keeps to that.
    scope().overrideWithValue(platformRegistryProvider, m_registry.get());
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // The session is read through testSessionProvider, and watched, so a test can switch to a lead
    // or drop the organisation by setting that one controller.
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    scope().controller(testSessionProvider).set(session(Role::Member));
    m_server->on("GET", u"/api/me/activity"_s, Reply::json(ActivityPage{}.toJson()));
    m_server->on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array()));
    // In minutes: 600 is 10:00 h, more than the 8:00 h a full day costs, so no balance warning
    // appears unless a test lowers it. The vacation account holds 9600, which is 20 days of 8:00
    // h.
    const QList<AccountBalanceDto> accounts{balance(u"NACHT_GUT"_s, true, true, 600),
                                            balance(u"URLAUB"_s, false, true, 9600)};
    // Users 100 and 101 are the signed-in person and the colleague a lead enters time off for.
    // Both need a reply, since the form asks for the balance of the person in the cell.
    m_server->on("GET", u"/api/organizations/3/users/100/accounts"_s, Reply::json(accountsJson(accounts)));
    m_server->on("GET", u"/api/organizations/3/users/101/accounts"_s, Reply::json(accountsJson(accounts)));
    m_window = std::make_unique<QWidget>();
    m_window->resize(560, 900);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    // Active and not just visible: keyboard focus needs an active window, and type() as well as
    // the tests that leave a field depend on focus.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // One test object serves all tests, so the count of the previous one has to be cleared.
    m_closed = 0;
}

// The order matters. The window goes first and takes the form with it, as the form holds a
// reference to the scope. The scope follows while the registry it points to still exists, and the
// registry goes last.
void TimeOffRequestFormTest::cleanup()
{
    m_window.reset();
    m_env.reset();
    m_server.reset();
    m_registry.reset();
}

// Sets the plan the next load gets. A later call for the same path takes over from an earlier
// reply, which the retry test uses to let a failing plan succeed.
void TimeOffRequestFormTest::serve(Entry kind, qint64 userId, QDate date)
{
    m_server->on("GET", kPlanPath, Reply::json(planWith(kind, userId, date).toJson()));
}

// The window owns the form, so cleanup() deletes it if the test did not. Call this before ready()
// and type(), which both work on m_form. Without an option the form picks its own start, and
// vacation switches it from NG to a vacation day.
TimeOffRequestForm *TimeOffRequestFormTest::open(CellRef cell, std::optional<TimeOffCellOption> option, bool vacation)
{
    auto *form = new TimeOffRequestForm(scope(), kKey, cell, option, vacation, [this] { ++m_closed; }, m_window.get());
    form->resize(520, 880);
    form->show();
    m_form = form;
    return form;
}

// The plan and the balances have arrived.
bool TimeOffRequestFormTest::ready() const
{
    // Two steps: the balance line shows up, then it stops saying that it is loading. Any other
    // text counts as ready, also the one for an unavailable balance. The visibility check comes
    // first and guards the lookup after it, which would otherwise use a null pointer.
    return m_form && shown(m_form, u"time-off-balance"_s)
        && !findWidget<TimeOffInfoLine>(m_form, u"time-off-balance"_s)->text().contains(u"geladen"_s);
}

// Counts only POSTs to the create path, so other traffic such as plan or account loads can't
// disturb the number.
int TimeOffRequestFormTest::posts() const
{
    int n = 0;
    for (const auto &request : m_server->requests())
        n += request.method == "POST" && request.path == kCreatePath;
    return n;
}

// Searches from the newest request backwards and takes the first POST, whatever its path. Without
// one it gives a JSON null.
Json TimeOffRequestFormTest::lastPost() const
{
    // A local copy keeps both iterators on the same list while the search runs.
    const auto log = m_server->requests();
    for (auto it = log.crbegin(); it != log.crend(); ++it) {
        if (it->method == "POST")
            return it->json();
    }
    return Json();
}

// Types into the inner line edit and leaves the focus there, so the text is not yet rewritten as
// HH:MM. A failing QVERIFY in here returns from this helper only: the test is marked as failed but
// its next lines still run.
void TimeOffRequestFormTest::type(const QString &text)
{
    QLineEdit *edit = m_form->newEndField()->lineEdit();
    edit->setFocus();
    QVERIFY(typeInto(edit, text));
}

// ---------------------------------------------------------------------------

void TimeOffRequestFormTest::opensWithWhatTheCellAllows_data()
{
    // Enum values travel as int and are cast back in the test. An empty tabs list means that no
    // tab bar is visible, an empty notice that none is shown.
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("lead");     // a station lead on Bernd's cell
    QTest::addColumn<bool>("saturday");
    QTest::addColumn<bool>("vacation");
    QTest::addColumn<int>("option");    // -1: none
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("eyebrow");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<bool>("sendable");

    const QStringList both{u"Früher gehen"_s, u"Ganzer Tag mit NG"_s};
    // The form starts on leaving early with no end entered, so the preview shows a prompt and the
    // button stays disabled.
    QTest::newRow("own timed duty, no option") << int(Entry::Day) << false << false << false << -1 << both << QString()
                                               << u"NG beantragen"_s << u"Neues Dienstende eintragen."_s << false;
    // Vacation takes the whole duty, so there is nothing to choose or to type: no tabs, and it can
    // be sent at once.
    QTest::newRow("vacation on a timed duty")
        << int(Entry::Day) << false << false << true << -1 << QStringList() << QString() << u"Urlaub beantragen"_s
        << u"8:00 h Urlaub · ganzer Dienst frei"_s << true;
    QTest::newRow("vacation on a Saturday without entry")
        << int(Entry::None) << false << true << true << -1 << QStringList()
        << u"An diesem Tag gibt es kein Tagessoll (Wochenende oder Feiertag) – kein Urlaubstag möglich."_s
        << u"Urlaub beantragen"_s << QString() << false;
    QTest::newRow("absence") << int(Entry::Absence) << false << false << false << -1 << QStringList()
                             << u"Bei „U“ ist kein NG möglich (Abwesenheit oder Rufbereitschaft)."_s
                             << u"NG beantragen"_s << QString() << false;
    // Without a duty there is no end to bring forward, so the preselected early end gives way to a
    // whole NG day of 8:00 h, which needs no input.
    QTest::newRow("early end preselected on a free working day")
        << int(Entry::None) << false << false << false << int(TimeOffCellOption::EarlyEnd) << QStringList()
        << QString() << u"NG beantragen"_s << u"8:00 h NG · NG-Tag"_s << true;
    // A lead's entry takes effect at once, which changes the title, the button and the note at the
    // foot of the form.
    QTest::newRow("lead on another person's cell")
        << int(Entry::Day) << true << false << false << int(TimeOffCellOption::FullDay) << both << QString()
        << u"NG eintragen (gilt sofort)"_s << u"8:00 h NG · ganzer Dienst frei"_s << true;
}

void TimeOffRequestFormTest::opensWithWhatTheCellAllows()
{
    QFETCH(int, entry);
    QFETCH(bool, lead);
    QFETCH(bool, saturday);
    QFETCH(bool, vacation);
    QFETCH(int, option);
    QFETCH(QStringList, tabs);
    QFETCH(QString, notice);
    QFETCH(QString, eyebrow);
    QFETCH(QString, headline);
    QFETCH(bool, sendable);

    const qint64 user = lead ? kColleague : kMe;
    const QDate date = saturday ? kSaturday : kMonday;
    // The role is switched before open(), so the form never sees the member session.
    if (lead)
        scope().controller(testSessionProvider).set(session(Role::StationAdmin));
    serve(Entry(entry), user, date);
    auto *form = open(CellRef(user, date),
                      option < 0 ? std::nullopt : std::optional<TimeOffCellOption>(TimeOffCellOption(option)), vacation);
    // The title shows that the form has been built for the loaded plan; the checks that follow up
    // to the preview don't wait any more.
    QTRY_VERIFY(findByText(form, eyebrow));
    QVERIFY(findByText(form, (lead ? u"Bernd Koller · "_s : u"Anna Huber · "_s) + (saturday ? u"Sa 15.03."_s
                                                                                              : u"Mo 10.03."_s)));

    // A missing bar and a hidden one both leave the list empty, which is what rows without tabs
    // expect.
    auto *bar = findWidget<PillTabs>(form, u"time-off-options"_s);
    QStringList shownTabs;
    if (bar && bar->isVisible()) {
        for (QAbstractButton *segment : bar->segments())
            shownTabs << visibleText(segment).trimmed();
    }
    QCOMPARE(shownTabs, tabs);
    // With no option given, the early end is the one selected.
    if (!tabs.isEmpty())
        QCOMPARE(bar->selected().toInt(), int(option < 0 ? TimeOffCellOption::EarlyEnd : TimeOffCellOption(option)));

    auto *box = findWidget<NoticeBox>(form, u"time-off-not-possible"_s);
    QCOMPARE(box && box->isVisible() ? box->message() : QString(), notice);
    if (!notice.isEmpty()) {
        // Nothing else follows the notice: no preview, no comment and no button.
        QVERIFY(!shown(form, u"time-off-preview"_s));
        QVERIFY(!shown(form, u"time-off-comment"_s));
        QVERIFY(!shown(form, u"time-off-submit"_s));
        return;
    }
    // Waits, as the preview may follow later than the title. On opening it must not be in its
    // error state, not even when it only asks for an end.
    QTRY_COMPARE(textOf(form, u"time-off-preview-text"_s), headline);
    QVERIFY(!findWidget(form, u"time-off-preview"_s)->property("errorState").toBool());
    auto *submit = findWidget<BusyButton>(form, u"time-off-submit"_s);
    QVERIFY(submit && submit->isVisible());
    QCOMPARE(submit->label(), eyebrow);
    QCOMPARE(submit->isEnabled(), sendable);
    // The field for the new end belongs to the early end. Among the rows that get this far, that
    // holds only for the one without option and vacation; the row with EarlyEnd has no duty to
    // shorten. A new row with EarlyEnd on a timed duty would not fit this condition.
    QCOMPARE(shown(form, u"time-off-new-end"_s), !vacation && option < 0);
    QVERIFY(findByText(form, lead ? u"Gilt sofort ohne Genehmigung – Bernd Koller wird benachrichtigt."_s
                                  : u"Die Stationsleitung entscheidet. Bis dahin bleibt der Plan unverändert."_s));
}

void TimeOffRequestFormTest::previewFollowsTheNewEnd_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterLeaving");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("error");

    // The duty from 07:00 to 15:30 is 8:30 h long with 8:00 h of work, so it holds a 0:30 h break.
    // Ending at 13:00 leaves 6:00 h without a break. The credit is the difference in working time,
    // 8:00 - 6:00 = 2:00 h, and not the 2:30 h between the two ends.
    QTest::newRow("whole hour") << u"13"_s << u"13:00"_s << u"2:00 h NG · Dienst bis 13:00"_s
                                << u"statt 07:00–15:30 · Arbeitszeit 6:00 h · ohne Pause"_s << false;
    // Only the rewriting to 07:30 matters here; the empty headline makes the test stop before the
    // preview checks.
    QTest::newRow("digits only") << u"730"_s << u"07:30"_s << QString() << QString() << false;
    // Text that is no time stays as typed. The headline remains the prompt, and the detail line
    // carries the error.
    QTest::newRow("letters") << u"abc"_s << u"abc"_s << u"Neues Dienstende eintragen."_s
                             << u"Bitte als HH:mm angeben."_s << true;
}

void TimeOffRequestFormTest::previewFollowsTheNewEnd()
{
    QFETCH(QString, typed);
    QFETCH(QString, afterLeaving);
    QFETCH(QString, headline);
    QFETCH(QString, detail);
    QFETCH(bool, error);

    serve(Entry::Day);
    auto *form = open(CellRef(kMe, kMonday));
    QTRY_VERIFY(ready());
    type(typed);
    // Leaving the field writes a time in its HH:MM form; anything else stays as typed.
    findWidget<QWidget>(form, u"time-off-comment"_s)->setFocus();
    // Waits for the field to have handled the loss of focus, after which the preview below is
    // compared without waiting.
    QTRY_COMPARE(form->newEndField()->text(), afterLeaving);

    if (!headline.isEmpty())
        QCOMPARE(textOf(form, u"time-off-preview-text"_s), headline);
    if (headline.isEmpty())
        return;
    QWidget *preview = findWidget(form, u"time-off-preview"_s);
    QCOMPARE(textOf(form, u"time-off-preview-detail"_s), detail);
    QCOMPARE(preview->property("errorState").toBool(), error);
    auto *detailLabel = findWidget<QLabel>(form, u"time-off-preview-detail"_s);
    // The colour is read from the same tokens the app uses, so a change of theme values doesn't
    // break the test, but a mix-up of the two colours does.
    const PanelColors &c = DesignTokens::of().panels();
    QCOMPARE(detailLabel->palette().color(QPalette::WindowText),
             error ? c.timeOffPreviewErrorDetail : c.timeOffPreviewDetail);
    QCOMPARE(findWidget<BusyButton>(form, u"time-off-submit"_s)->isEnabled(), !error);
}

// The duty ends at 01:00 on the next day, so two hours earlier lies before midnight: 01:00 - 2:00
// h has to give 23:00 and not a negative time.
void TimeOffRequestFormTest::quickChipWrapsIntoTheDay()
{
    serve(Entry::LateCustom);
    auto *form = open(CellRef(kMe, kMonday));
    QTRY_VERIFY(ready());
    auto *chip = findWidget<QPushButton>(form, u"time-off-quick-2"_s);
    QVERIFY(chip && chip->isEnabled());
    // The caption uses the real minus sign U+2212, so a plain hyphen would not match.
    QCOMPARE(chip->text(), u"\u22122 h"_s);
    QCOMPARE(toolTipAsRead(chip->toolTip()), u"2 h früher gehen"_s);
    // Plants an old error on the field, to prove that the chip clears it along with setting the
    // time.
    form->newEndField()->setError(u"Alt"_s);
    QVERIFY(click(chip));
    QCOMPARE(form->newEndField()->text(), u"23:00"_s);
    QVERIFY(!form->newEndField()->error());
    // The field's text alone doesn't show that the form took the time over, so the request body is
    // checked too.
    QTRY_VERIFY(form->body().has_value());
    QCOMPARE(form->body()->newEnd, LocalTime(23, 0));
}

// A full day costs 480 minutes. A balance of exactly 480 covers it and must not warn; 479 is the
// first value that does.
void TimeOffRequestFormTest::warningOnlyWhenTheCreditExceedsTheBalance_data()
{
    QTest::addColumn<qint64>("balance");
    QTest::addColumn<bool>("warning");
    QTest::newRow("equal to the credit") << qint64(480) << false;
    QTest::newRow("one minute less") << qint64(479) << true;
}

void TimeOffRequestFormTest::warningOnlyWhenTheCreditExceedsTheBalance()
{
    QFETCH(qint64, balance);
    QFETCH(bool, warning);
    // Replaces the reply from init() and must come before open(). The function is written with its
    // namespace because the fetched column named balance hides it here.
    m_server->on("GET", u"/api/organizations/3/users/100/accounts"_s,
                 Reply::json(accountsJson({time_off_samples::balance(u"NACHT_GUT"_s, true, true, balance)})));
    serve(Entry::Day);
    auto *form = open(CellRef(kMe, kMonday), TimeOffCellOption::FullDay);
    QTRY_VERIFY(ready());
    // 479 minutes read as 7:59 h, 480 as 8:00 h.
    QCOMPARE(findWidget<TimeOffInfoLine>(form, u"time-off-balance"_s)->text(),
             u"NG-Guthaben am 10.03.: "_s + (warning ? u"7:59 h"_s : u"8:00 h"_s) + u" (Prognose)"_s);
    auto *notice = findWidget<NoticeBox>(form, u"time-off-balance-warning"_s);
    // The notice may be missing or merely hidden when there is nothing to warn about; both count
    // as no warning.
    QCOMPARE(notice && notice->isVisible(), warning);
    if (warning) {
        QCOMPARE(notice->message(), u"Das Guthaben reicht nicht: 7:59 h verfügbar, 8:00 h beantragt. Du kannst "
                                    "trotzdem beantragen – die Stationsleitung sieht den Hinweis."_s);
    }
    // The warning never holds the request back.
    QVERIFY(findWidget<BusyButton>(form, u"time-off-submit"_s)->isEnabled());
}

void TimeOffRequestFormTest::withoutOrganisationTheBalanceIsUnavailableButSendingWorks()
{
    std::optional<Session> member = session(Role::Member);
    // Dropped from a copy that is then set as the session. The account requests carry the
    // organisation's id in their path, so without one there is no balance to ask for.
    member->organization.reset();
    scope().controller(testSessionProvider).set(member);
    serve(Entry::Day);
    m_server->on("POST", kCreatePath, Reply::json(createdJson(TimeOffStatus::Requested)));
    auto *form = open(CellRef(kMe, kMonday), TimeOffCellOption::FullDay);
    // Holds here as well, because the text for an unavailable balance is not the loading text.
    QTRY_VERIFY(ready());
    QCOMPARE(findWidget<TimeOffInfoLine>(form, u"time-off-balance"_s)->text(), u"NG-Guthaben nicht verfügbar"_s);
    // An unknown balance is not taken for zero, which would have warned.
    QVERIFY(!findWidget(form, u"time-off-balance-warning"_s));
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QTRY_VERIFY(shown(form, u"time-off-result"_s));
    // Without the organisation's accounts no account code can be named. An explicit null and a
    // missing key both pass, as operator[] gives null for either.
    QCOMPARE(lastPost()["accountTypeCode"], Json());
}

void TimeOffRequestFormTest::sendsTheBodyAndShowsTheResult_data()
{
    QTest::addColumn<bool>("lead");
    QTest::addColumn<bool>("vacation");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QByteArray>("body"); // the JSON sent
    QTest::addColumn<bool>("offersMine");

    // The comment goes out without its outer spaces. For a request of one's own userId is null,
    // since the cell belongs to the signed-in person.
    QTest::newRow("own early end")
        << false << false << u"13"_s << u"  Arzttermin "_s
        << QByteArray(R"({"kind":"EARLY_END","date":"2025-03-10","from":null,"to":null,"newEnd":"13:00",)"
                      R"("accountTypeCode":"NACHT_GUT","comment":"Arzttermin","userId":null})")
        << true;
    // Vacation is sent as a FULL_DAY on another account, and an empty comment as null instead of
    // "". The link to the list of NG requests is not offered afterwards.
    QTest::newRow("own vacation day")
        << false << true << QString() << QString()
        << QByteArray(R"({"kind":"FULL_DAY","date":"2025-03-10","from":null,"to":null,"newEnd":null,)"
                      R"("accountTypeCode":"URLAUB","comment":null,"userId":null})")
        << false;
    // Only an entry for someone else names the person, here 101.
    QTest::newRow("lead enters a day for Bernd")
        << true << false << QString() << QString()
        << QByteArray(R"({"kind":"FULL_DAY","date":"2025-03-10","from":null,"to":null,"newEnd":null,)"
                      R"("accountTypeCode":"NACHT_GUT","comment":null,"userId":101})")
        << false;
}

void TimeOffRequestFormTest::sendsTheBodyAndShowsTheResult()
{
    QFETCH(bool, lead);
    QFETCH(bool, vacation);
    QFETCH(QString, typed);
    QFETCH(QString, comment);
    QFETCH(QByteArray, body);
    QFETCH(bool, offersMine);

    const qint64 user = lead ? kColleague : kMe;
    if (lead)
        scope().controller(testSessionProvider).set(session(Role::StationAdmin));
    serve(Entry::Day, user);
    // The reply fits the role: a lead's entry comes back as approved, a member's as requested.
    m_server->on("POST", kCreatePath,
                 Reply::json(createdJson(lead ? TimeOffStatus::Approved : TimeOffStatus::Requested, user)));
    // The lead's row asks for the full day outright. The member's rows pass no option, so they
    // start on the early end, or on vacation if the row says so.
    auto *form = open(CellRef(user, kMonday), lead ? std::optional(TimeOffCellOption::FullDay) : std::nullopt,
                      vacation);
    QTRY_VERIFY(ready());
    if (!typed.isEmpty())
        type(typed);
    if (!comment.isEmpty())
        findWidget<LimitedTextEdit>(form, u"time-off-comment"_s)->setText(comment);
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QTRY_VERIFY(shown(form, u"time-off-result"_s));
    // One click must lead to exactly one request, also when the result has already replaced the
    // form.
    QCOMPARE(posts(), 1);
    // Both sides are compared as parsed JSON, so the order of the keys doesn't matter, while a
    // missing or additional key does.
    QCOMPARE(lastPost(), Json::parse(body.toStdString()));
    QCOMPARE(shown(form, u"time-off-open-mine"_s), offersMine);
    if (offersMine)
        QCOMPARE(visibleText(findWidget(form, u"time-off-open-mine"_s)), u"Meine NG-Anträge"_s);
    QVERIFY(!shown(form, u"time-off-submit"_s));
    // The form only reports that it is done; closing is up to the host, so the count of callbacks
    // is what gets checked.
    QVERIFY(clickNamed(form, u"time-off-done"_s));
    QCOMPARE(m_closed, 1);
}

void TimeOffRequestFormTest::failuresKeepTheFormAndSendAgain_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("fieldError");
    QTest::addColumn<QString>("notice");

    // The message for newEnd goes under its field. With nothing else to report the notice stays
    // empty, and the general text "Ungültig" is not shown there.
    QTest::newRow("new end refused by the server")
        << 400 << QByteArray(R"({"error":"VALIDATION_ERROR","message":"Ungültig","fieldErrors":{"newEnd":"Zu früh."}})")
        << u"Zu früh."_s << QString();
    // Once dropped: beside the field's own message the others never showed.
    QTest::newRow("the new end's message under the field, the rest in the notice")
        << 400
        << QByteArray(R"({"error":"VALIDATION_ERROR","message":"Ungültig","fieldErrors":{"newEnd":"Zu früh.","date":"Kein Dienst."}})")
        << u"Zu früh."_s << u"Kein Dienst."_s;
    // The form answers this error code with a text of its own; the server's "Schon da" must not
    // appear.
    QTest::newRow("a request exists")
        << 409 << QByteArray(R"({"error":"TIME_OFF_EXISTS","message":"Schon da"})") << QString()
        << u"Für diesen Tag gibt es schon einen offenen oder genehmigten NG-Antrag. Unter „Meine NG-Anträge“ "
           "kannst du ihn ansehen oder zurückziehen."_s;
}

void TimeOffRequestFormTest::failuresKeepTheFormAndSendAgain()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, fieldError);
    QFETCH(QString, notice);

    serve(Entry::Day);
    // Replies in turn: the first POST fails, the second succeeds, so one form goes through both
    // outcomes.
    m_server->onSequence("POST", kCreatePath,
                         {Reply::json(status, Json::parse(reply.toStdString())),
                          Reply::json(createdJson(TimeOffStatus::Requested))});
    auto *form = open(CellRef(kMe, kMonday));
    QTRY_VERIFY(ready());
    type(u"13:00"_s);
    findWidget<LimitedTextEdit>(form, u"time-off-comment"_s)->setText(u"Arzttermin"_s);
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    // The button being enabled again is the sign that the failed send is over; the error texts are
    // read only after that.
    QTRY_VERIFY(findWidget<BusyButton>(form, u"time-off-submit"_s)->isEnabled());

    QCOMPARE(form->newEndField()->error().value_or(QString()), fieldError);
    auto *error = findWidget<ErrorLine>(form, u"time-off-error"_s);
    QCOMPARE(error && error->isVisible() ? error->text() : QString(), notice);
    // A failure must not cost the user any input: time and comment are both still there.
    QCOMPARE(form->newEndField()->text(), u"13:00"_s);
    QCOMPARE(findWidget<LimitedTextEdit>(form, u"time-off-comment"_s)->text(), u"Arzttermin"_s);

    // Sends again without touching a field, so the old error on the new end must not block the
    // button.
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QTRY_VERIFY(shown(form, u"time-off-result"_s));
    // Two in all, the failed one and the repeat. The comment in the second proves that it was sent
    // from the kept input.
    QCOMPARE(posts(), 2);
    QCOMPARE(lastPost()["comment"], Json("Arzttermin"));
}

void TimeOffRequestFormTest::aPlanThatFailsToLoadOffersARetry()
{
    // No plan has ever loaded at this point, so the error view has to take the place of the form.
    m_server->on("GET", kPlanPath, Reply::json(403, Json{{"error", "FORBIDDEN"}, {"message", "Kein Zugriff"}}));
    auto *form = open(CellRef(kMe, kMonday));
    QTRY_VERIFY(shown(form, u"error-view"_s));
    QVERIFY(!shown(form, u"loading-view"_s));
    // The good reply must be set before the click, as the retry loads the plan straight away.
    serve(Entry::Day);
    QVERIFY(clickNamed(form, u"error-retry"_s));
    QTRY_VERIFY(ready());
    QVERIFY(!shown(form, u"error-view"_s));
    // The focus stays in the field, so the text remains 13 and is not rewritten to 13:00. The
    // check after the reload counts on that.
    type(u"13"_s);

    // A failed reload while the plan is held keeps the form and what was typed.
    m_server->on("GET", kPlanPath, Reply::json(500, Json{{"error", "INTERNAL"}, {"message", "Fehler"}}));
    // The count is taken before the reload is triggered. First a further request has to reach the
    // server, then settle() lets its reply be worked off; without both waits the checks below
    // could pass before the failure had arrived.
    const int before = int(m_server->requests().size());
    scope().invalidate(planControllerProvider(kKey));
    QTRY_VERIFY(int(m_server->requests().size()) > before);
    QVERIFY(settle(scope()));
    QVERIFY(!shown(form, u"error-view"_s));
    QCOMPARE(form->newEndField()->text(), u"13"_s);
    // The preview still works out 2:00 h, which takes the duty from the plan loaded earlier.
    QCOMPARE(textOf(form, u"time-off-preview-text"_s), u"2:00 h NG · Dienst bis 13:00"_s);
}

void TimeOffRequestFormTest::aReplyAfterClosingChangesNothing()
{
    serve(Entry::Day);
    // The delay of 200 ms leaves room to delete the form while the request is still under way.
    m_server->on("POST", kCreatePath, Reply::json(createdJson(TimeOffStatus::Requested)).delayed(200));
    // The plan stays held, as the screen below the sheet holds it.
    auto held = scope().listen(planControllerProvider(kKey), [](const AsyncValue<MonthPlanPtr> &) {});
    auto *form = open(CellRef(kMe, kMonday), TimeOffCellOption::FullDay);
    QTRY_VERIFY(ready());
    // Counts the plan loads so far. The number is taken before the click, so that a reload caused
    // by the late reply stands out.
    const auto planLoads = [this] {
        int n = 0;
        for (const auto &request : m_server->requests())
            n += request.method == "GET" && request.path == kPlanPath;
        return n;
    };
    const int loads = planLoads();
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    // Confirms that the request is running at the moment the form is deleted; otherwise the test
    // would not cover a late reply.
    QVERIFY(findWidget<BusyButton>(form, u"time-off-submit"_s)->isBusy());
    // Deleting a child also takes it off its parent's list, so cleanup() won't delete it a second
    // time.
    delete form;
    // The late reply lands on no form; the commands still reload the plan.
    QTRY_VERIFY(planLoads() > loads);
    QCOMPARE(posts(), 1);
    // The QPointer turned null with the delete, and the late reply has not brought up another form
    // in its place.
    QVERIFY(!m_form);
}

// Inside the namespace for the class name, with the moc file after it, since this Q_OBJECT class
// too is declared in a source file.
VELMORANTHIX_TEST_MAIN(TimeOffRequestFormTest)

} // namespace time_off_request_form_test
#include "time_off_request_form_test.moc"
