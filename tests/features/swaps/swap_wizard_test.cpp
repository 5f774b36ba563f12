/*
 * Drives one swap wizard widget against a loopback server, without the rest of the program. For
 * each test init() builds a server with default replies, a provider scope pointing at it and a
 * window; a test then replaces the replies it needs and clicks, or calls the wizard's state
 * directly. Results are read from three sides: widgets found by object name, the state's fields,
 * and the bodies and counts of requests the server saw. cleanup() takes it down in an order that
 * lets widgets and the opener go before the scope they use.
 */
#include "features/swaps/swap_wizard.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/activity_models.h"
#include "core/models/plan_change_models.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/snack_bar.h"
#include "features/plan/plan_controller.h"

#include "support/http_test_server.h"
#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "swap_samples.h"

#include <QFloat16>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace swap_wizard_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// kPlanPath spells out station 7 and March 2025 of this key, and the other paths plan id 901; they
// have to follow the fixture plan, or requests miss their replies.
const PlanKey kKey(kRosterFixtureStation, YearMonth(2025, 3));
const QString kPlanPath = u"/api/stations/7/plans/2025/3"_s;
const QString kOptionsPath = u"/api/plans/901/swaps/options"_s;
const QString kPreviewPath = u"/api/plans/901/swaps/preview"_s;
const QString kCreatePath = u"/api/plans/901/swaps"_s;
constexpr qint64 kBusy = 102;      // no option, with a reason
constexpr qint64 kSameDayOnly = 103;

const QDate kMar10(2025, 3, 10);
const QDate kMar12(2025, 3, 12);
const QDate kMar14(2025, 3, 14);
const QDate kMar18(2025, 3, 18);

Finding finding(const QString &rule, Severity severity, const QString &title)
{
    Finding f;
    f.ruleId = rule;
    f.severity = severity;
    f.title = title;
    return f;
}

// Same-day options list their day once: 12 and 12 gives dates {12}, 12 and 14 gives {12, 14}. For
// findings an empty list and nullopt differ: the empty list counts as clean in the filter, nullopt
// does not.
SwapOptionDto option(QDate mine, QDate theirs, std::optional<QList<Finding>> findings = QList<Finding>())
{
    SwapOptionDto o;
    o.myDate = mine;
    o.theirDate = theirs;
    o.sameDay = mine == theirs;
    o.dates = {mine};
    if (!o.sameDay)
        o.dates.append(theirs);
    o.myShift = typeShift(u"F"_s, 450);
    o.theirShift = typeShift(u"N"_s, 600);
    o.findings = std::move(findings);
    return o;
}

SwapColleagueOptionsDto colleagueEntry(qint64 id, const QString &name, QList<SwapOptionDto> options,
                                       std::optional<QString> reason = std::nullopt)
{
    return SwapColleagueOptionsDto{person(id, name), std::move(options), std::move(reason)};
}

// Bernd has three options (the second one with a warning, the third a same-day one), the
// second colleague none, the third only same-day ones, all with findings.
SwapOptionsDto standardOptions()
{
    SwapOptionsDto options;
    // Order and counts are relied on. The first option of the first colleague, 12 against 14
    // March, is what openings() and atReadyStep() pick, the card counts are 3 and 2, and the clean
    // filter expects 1 and 0.
    options.colleagues = {
        colleagueEntry(kColleague, u"Bernd Maier"_s,
                       {option(kMar12, kMar14), option(kMar10, kMar18, QList<Finding>{finding(u"R05"_s, Severity::Warning, u"Wenig Ruhe"_s)}),
                        option(kMar12, kMar12, std::nullopt)}),
        colleagueEntry(kBusy, u"Clara Berg"_s, {}, u"im Urlaub"_s),
        colleagueEntry(kSameDayOnly, u"Dora Lenz"_s,
                       {option(kMar12, kMar12, QList<Finding>{finding(u"R01"_s, Severity::Violation, u"Zu lang"_s)}),
                        option(kMar14, kMar14, QList<Finding>{finding(u"R02"_s, Severity::Info, u"Hinweis"_s)})}),
    };
    return options;
}

// The two arguments decide what the ready step shows: the approval sentence in the hint, and the
// box with findings or the one without.
SwapPreviewDto preview(bool requiresApproval, QList<Finding> findings = {})
{
    SwapPreviewDto p;
    p.type = SwapType::Swap;
    p.requiresApproval = requiresApproval;
    p.previewFindings = std::move(findings);
    return p;
}

// The shown capitals of the caps labels under root.
QStringList capsTexts(QWidget *root)
{
    QStringList texts;
    for (const SwapCapsLabel *caps : root->findChildren<SwapCapsLabel *>()) {
        // isVisibleTo() asks whether the label would show if root did, so labels hidden within
        // root are left out even when root's own parents are not visible.
        if (caps->isVisibleTo(root))
            texts << caps->text();
    }
    return texts;
}

} // namespace

class SwapWizardTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openings_data();
    void openings();
    void withoutPlanOnlyThePlaceholderAndOneLoadWhenItArrives();
    void optionsAnsweredOutOfOrder();
    void previewOfThePreviousColleagueIsDropped();
    void answerAfterTheSheetClosedChangesNothing();
    void optionsErrorHidesTheOptionsUntilRetried();
    void sameDayCaptionOnlyBelowOtherDays_data();
    void sameDayCaptionOnlyBelowOtherDays();
    void cleanFilter();
    void quickOptionsStartWithTheChosenOne();
    void readyStepWording_data();
    void readyStepWording();
    void sendBody_data();
    void sendBody();
    void sendFailureGivesTheControlsBackFirst_data();
    void sendFailureGivesTheControlsBackFirst();
    void planClosedWhileOpen();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    // Opens the wizard and waits for it; the running opener is kept until cleanup.
    SwapWizard *open(QDate myDate = QDate(), std::optional<qint64> target = std::nullopt, QDate theirDate = QDate());
    // Both conditions are needed: the earlier options stay set during a reload, so has_value()
    // alone would be true while a new answer is still under way.
    [[nodiscard]] bool optionsShown(SwapWizard *wizard) const
    {
        return waitUntil([wizard] { return wizard->state().fields().options.has_value() && !wizard->state().fields().optionsLoading; });
    }
    [[nodiscard]] SwapWizard *atReadyStep(std::optional<qint64> colleague = kColleague);
    [[nodiscard]] QString primaryLabel(SwapWizard *wizard) const
    {
        auto *button = findWidget<BusyButton>(wizard, u"swap-wizard-primary"_s);
        return button ? button->label() : QString();
    }
    [[nodiscard]] bool primaryEnabled(SwapWizard *wizard) const
    {
        auto *button = findWidget<BusyButton>(wizard, u"swap-wizard-primary"_s);
        return button && button->isEnabled();
    }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
    // The coroutine behind the open wizard. It was started with the scope of m_env, so it has to
    // go before m_env does.
    std::optional<QCoro::Task<void>> m_opener;
    // The plan the server answers with, kept so that tests can take names from it or serve an
    // altered copy.
    MonthPlanPtr m_plan;
};

// Runs once for the whole class. The theme is static so that it outlives this function, and
// messages stay for 60 seconds so that none vanishes before a test looks for it.
void SwapWizardTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
    SnackBar::setDisplayTime(std::chrono::milliseconds(60000));
}

// Runs before each data row too, so request counts start at zero and replaced replies do not carry
// over. The server comes first because the client needs its URL, and the overrides stand before
// the wizard reads a provider.
void SwapWizardTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    // Four people, among whom employee 101 has to be: several tests read that name from the plan.
    m_plan = rosterFixturePlan({.people = 4, .groups = 0});
    m_server->on("GET", kPlanPath, Reply::json(m_plan->toJson()));
    m_server->on("POST", kOptionsPath, Reply::json(standardOptions().toJson()));
    m_server->on("POST", kPreviewPath, Reply::json(preview(true).toJson()));
    m_server->on("POST", kCreatePath, Reply::json(swapRequest(55, SwapStatus::Pending).toJson()));
    // What a write reloads.
    m_server->on("GET", u"/api/me/swaps"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/stations/:id/swaps"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/me/shifts"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/me/plan-changes"_s, Reply::json(PlanChanges{}.toJson()));
    m_server->on("GET", u"/api/stations/:id/plan-changes"_s, Reply::json(PlanChanges{}.toJson()));
    m_server->on("GET", u"/api/me/activity"_s, Reply::json(ActivityPage{}.toJson()));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 820);
    m_window->show();
}

// The order matters: window and wizard first, then the opener, then the scope both use, and the
// server last, after the scope that holds its client.
void SwapWizardTest::cleanup()
{
    m_window.reset();
    // Objects given to deleteLater() wait for an event loop; sending the deferred deletes here
    // removes them while the scope is still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_opener.reset();
    m_env.reset();
    m_server.reset();
}

SwapWizard *SwapWizardTest::open(QDate myDate, std::optional<qint64> target, QDate theirDate)
{
    m_opener.emplace(openSwapWizard(m_window.get(), scope(), kKey, myDate, target, theirDate));
    return waitForWidget<SwapWizard>(m_window.get(), u"swap-wizard"_s);
}

// Clicks through to the last step: choose the colleague, choose their first option, wait for the
// preview. A null result means one of these failed. colleague has to hold the id of someone with
// options, because it is dereferenced and the first list entry is taken.
SwapWizard *SwapWizardTest::atReadyStep(std::optional<qint64> colleague)
{
    SwapWizard *wizard = open();
    if (!wizard || !optionsShown(wizard))
        return nullptr;
    if (!clickNamed(wizard, u"swap-colleague-%1"_s.arg(*colleague)))
        return nullptr;
    // first refers into this list, so the list is kept in a local. For Bernd the name clicked
    // becomes swap-option-2025-03-12-2025-03-14.
    const QList<SwapOptionDto> options = wizard->state().colleagueOptions();
    const SwapOptionDto &first = options.first();
    if (!clickNamed(wizard, u"swap-option-%1-%2"_s.arg(first.myDate.toString(u"yyyy-MM-dd"_s), first.theirDate.toString(u"yyyy-MM-dd"_s))))
        return nullptr;
    if (!waitUntil([wizard] { return wizard->state().fields().preview.has_value(); }))
        return nullptr;
    return wizard;
}

// One row per way to open the wizard. Presets decide the request body, whether the colleague step
// comes first, the captions of the card and the wording; the texts are expected exactly.
void SwapWizardTest::openings_data()
{
    QTest::addColumn<QDate>("myDate");
    QTest::addColumn<std::optional<qint64>>("target");
    QTest::addColumn<QDate>("theirDate");
    QTest::addColumn<QString>("requestBody");
    QTest::addColumn<bool>("startsWithColleagues");
    QTest::addColumn<QString>("firstButton");
    QTest::addColumn<QStringList>("cardCaps");
    QTest::addColumn<bool>("canChange");
    QTest::addColumn<QString>("optionButton");
    QTest::addColumn<QString>("title");

    QTest::newRow("own day") << kMar12 << std::optional<qint64>() << QDate() << uR"({"myDate":"2025-03-12"})"_s << true
                             << u"Kollegen wählen"_s << QStringList{u"DU GIBST"_s, u"AN"_s} << true << u"Tag wählen"_s
                             << u"Welchen Dienst übernimmst du?"_s;
    // With day and colleague given, the wizard starts at the option step and the card offers no
    // change of colleague.
    QTest::newRow("colleague's day") << QDate() << std::optional<qint64>(kColleague) << kMar14
                                     << uR"({"theirDate":"2025-03-14","targetUserId":101})"_s << false << u"Dienst wählen"_s
                                     << QStringList{u"DU ÜBERNIMMST"_s, u"VON"_s} << false << u"Dienst wählen"_s
                                     << u"Welchen Dienst gibst du ab?"_s;
    QTest::newRow("no preset") << QDate() << std::optional<qint64>() << QDate() << u"{}"_s << true << u"Kollegen wählen"_s
                               << QStringList{u"MIT"_s} << true << u"Dienst wählen"_s << u"Welcher Tausch passt?"_s;
}

void SwapWizardTest::openings()
{
    QFETCH(QDate, myDate);
    QFETCH(std::optional<qint64>, target);
    QFETCH(QDate, theirDate);
    QFETCH(QString, requestBody);
    QFETCH(bool, startsWithColleagues);
    QFETCH(QString, firstButton);
    QFETCH(QStringList, cardCaps);
    QFETCH(bool, canChange);
    QFETCH(QString, optionButton);
    QFETCH(QString, title);

    SwapWizard *wizard = open(myDate, target, theirDate);
    QVERIFY(wizard);
    QVERIFY(optionsShown(wizard));
    // Opening asks once, and the dumped body is compared as text, so an absent preset must not
    // appear even as null.
    QCOMPARE(m_server->count("POST", kOptionsPath), 1);
    QCOMPARE(QString::fromStdString(m_server->last("POST", kOptionsPath)->json().dump()), requestBody);
    QCOMPARE(primaryLabel(wizard), firstButton);
    QVERIFY(!primaryEnabled(wizard));
    // The footer stands below the scrolling step, the heading above it.
    QWidget *scroll = findWidget(wizard, u"swap-wizard-scroll"_s);
    QWidget *primary = findWidget(wizard, u"swap-wizard-primary"_s);
    // Positions are mapped into the wizard's coordinates because the widgets may have different
    // parents: the button's top must be at or below the bottom edge of the scroll area.
    QVERIFY(primary->mapTo(wizard, QPoint(0, 0)).y() >= scroll->mapTo(wizard, QPoint(0, scroll->height())).y());
    QVERIFY(findWidget(wizard, u"panel-heading"_s)->mapTo(wizard, QPoint(0, 0)).y() < scroll->mapTo(wizard, QPoint(0, 0)).y());
    QCOMPARE(findWidget(wizard, u"swap-colleague-lists"_s) != nullptr, startsWithColleagues);
    // Only the own day is shown above the colleagues.
    QCOMPARE(findWidget(wizard, u"swap-give-box"_s) != nullptr, startsWithColleagues && myDate.isValid());
    if (startsWithColleagues)
        QVERIFY(clickNamed(wizard, u"swap-colleague-%1"_s.arg(kColleague)));

    QWidget *card = waitForWidget(wizard, u"swap-chosen-colleague"_s);
    QVERIFY(card);
    QCOMPARE(capsTexts(card), cardCaps);
    QCOMPARE(findWidget(card, u"swap-colleague-change"_s) != nullptr, canChange);
    QCOMPARE(primaryLabel(wizard), optionButton);
    QVERIFY(findByText(wizard, title));

    // The server gives the same options whatever the body says, so the three rows reach the same
    // option, 12 against 14 March, and share the expected preview body below.
    const SwapOptionDto first = wizard->state().colleagueOptions().first();
    QVERIFY(clickNamed(wizard, u"swap-option-%1-%2"_s.arg(first.myDate.toString(u"yyyy-MM-dd"_s), first.theirDate.toString(u"yyyy-MM-dd"_s))));
    QVERIFY(waitUntil([&] { return primaryEnabled(wizard); }));
    QCOMPARE(primaryLabel(wizard), u"Anfrage senden"_s);
    // The preview names the option's days and never a message.
    QCOMPARE(QString::fromStdString(m_server->last("POST", kPreviewPath)->json().dump()),
             uR"({"targetUserId":101,"dates":["2025-03-12","2025-03-14"],"message":null})"_s);

    QVERIFY(clickNamed(wizard, u"swap-wizard-primary"_s));
    QVERIFY(waitUntil([this] { return m_server->count("POST", kCreatePath) == 1; }));
    QVERIFY(waitForWidgetGone(m_window.get(), u"swap-wizard"_s));
    const QString name = m_plan->employeeById(kColleague)->displayName;
    QVERIFY(waitForText(m_window.get(), u"Tauschanfrage an %1 gesendet."_s.arg(name)));
    QVERIFY(waitUntil([this] { return m_opener->isReady(); }));
}

void SwapWizardTest::withoutPlanOnlyThePlaceholderAndOneLoadWhenItArrives()
{
    // The reply is replaced before open() and held back 400 ms, long enough to see the wizard
    // without a plan.
    Reply stalled = Reply::json(m_plan->toJson());
    stalled.delayMs = 400;
    m_server->on("GET", kPlanPath, stalled);
    SwapWizard *wizard = open();
    QVERIFY(wizard);
    QWidget *loading = findWidget(wizard, u"swap-wizard-loading"_s);
    QVERIFY(loading && loading->isVisible());
    QVERIFY(!findWidget(wizard, u"panel-heading"_s)->isVisible());
    QVERIFY(!findWidget(wizard, u"swap-wizard-footer"_s)->isVisible());
    QVERIFY(settle());  // the plan stalls: only the events, and the state asks for nothing
    QVERIFY(!wizard->state().fields().optionsLoading);
    QCOMPARE(m_server->count("POST", kOptionsPath), 0);

    // Once the plan arrives the wizard asks for the options by itself, exactly once.
    QVERIFY(optionsShown(wizard));
    QCOMPARE(m_server->count("POST", kOptionsPath), 1);
    QVERIFY(findWidget(wizard, u"panel-heading"_s)->isVisible());
    // A new value of a plan that had one loads no options.
    m_server->on("GET", kPlanPath, Reply::json(m_plan->toJson()));
    // The count before invalidating tells the reload from the first load. Without waiting for it
    // and then settling, the unchanged options count would prove nothing.
    const int loads = m_server->count("GET", kPlanPath);
    scope().invalidate(planControllerProvider(kKey));
    QVERIFY(waitUntil([&] { return m_server->count("GET", kPlanPath) > loads; }));
    QVERIFY(settle(scope()));
    QCOMPARE(m_server->count("POST", kOptionsPath), 1);

    // Escape still closes it.
    QVERIFY(pressKey(wizard, Qt::Key_Escape));
    QVERIFY(waitForWidgetGone(m_window.get(), u"swap-wizard"_s));
}

void SwapWizardTest::optionsAnsweredOutOfOrder()
{
    SwapOptionsDto older;
    older.colleagues = {colleagueEntry(kColleague, u"Bernd Maier"_s, {option(kMar10, kMar18)})};
    // The first request gets the old answer with one colleague after 500 ms, the second the three
    // standard colleagues at once, so the answers cross.
    m_server->onSequence("POST", kOptionsPath,
                         {Reply::json(older.toJson()).delayed(500), Reply::json(standardOptions().toJson())});
    SwapWizard *wizard = open();
    QVERIFY(wizard);
    // The first request must have reached the server before the second goes out, or the slow reply
    // could fall to the wrong one.
    QVERIFY(waitUntil([this] { return m_server->count("POST", kOptionsPath) == 1; }));
    wizard->state().loadOptions();
    QVERIFY(waitUntil([wizard] { return !wizard->state().fields().optionsLoading; }));
    QCOMPARE(wizard->state().fields().options->colleagues.size(), 3);
    // The older answer arrives last and is dropped.
    QVERIFY(settle(scope()));
    QCOMPARE(wizard->state().fields().options->colleagues.size(), 3);
    // optionsRequestSeq counts the loads: 1 for opening, 2 for loadOptions(), so an answer to
    // request 1 can be told as outdated.
    QCOMPARE(wizard->state().fields().optionsRequestSeq, 2);
}

void SwapWizardTest::previewOfThePreviousColleagueIsDropped()
{
    // The delay of 400 ms leaves room to change the colleague while the preview is still loading.
    m_server->on("POST", kPreviewPath, Reply::json(preview(false).toJson()).delayed(400));
    SwapWizard *wizard = open();
    QVERIFY(wizard && optionsShown(wizard));
    QVERIFY(clickNamed(wizard, u"swap-colleague-%1"_s.arg(kColleague)));
    QVERIFY(clickNamed(wizard, u"swap-option-2025-03-12-2025-03-14"_s));
    QVERIFY(wizard->state().fields().previewLoading);
    QVERIFY(waitForWidget(wizard, u"swap-side-give"_s));
    // Another colleague while the preview is under way.
    wizard->state().chooseColleague(kSameDayOnly);
    // The request did go out; settling then lets its late answer arrive, so the empty preview
    // shows that the answer was dropped and not merely late.
    QVERIFY(waitUntil([this] { return m_server->count("POST", kPreviewPath) == 1; }));
    QVERIFY(settle(scope()));
    QVERIFY(!wizard->state().fields().preview);
    QVERIFY(!wizard->state().fields().previewLoading);
    QCOMPARE(*wizard->state().fields().colleagueId, kSameDayOnly);
    QVERIFY(findWidget(wizard, u"swap-chosen-colleague"_s));
}

void SwapWizardTest::answerAfterTheSheetClosedChangesNothing()
{
    m_server->on("POST", kOptionsPath, Reply::json(standardOptions().toJson()).delayed(300));
    SwapWizard *wizard = open();
    QVERIFY(wizard);
    QVERIFY(waitUntil([this] { return m_server->count("POST", kOptionsPath) == 1; }));
    // The close button works while the request runs; the request is left to finish.
    auto *close = findWidget<QAbstractButton>(wizard, u"panel-close"_s);
    QVERIFY(close && close->isEnabled());
    QVERIFY(click(close));
    QVERIFY(waitForWidgetGone(m_window.get(), u"swap-wizard"_s));
    // The opener must finish, and settling gives the delayed answer time to come in with no wizard
    // left to take it.
    QVERIFY(waitUntil([this] { return m_opener->isReady(); }));
    QVERIFY(settle(scope()));
    QCOMPARE(m_server->count("POST", kOptionsPath), 1);
}

void SwapWizardTest::optionsErrorHidesTheOptionsUntilRetried()
{
    // Three loads in turn: a good answer, a 500, and a good one held back 300 ms so that the faded
    // lists can be seen during the retry.
    m_server->onSequence("POST", kOptionsPath,
                         {Reply::json(standardOptions().toJson()), Reply::json(500, Json{{"error", "INTERNAL"}}),
                          Reply::json(standardOptions().toJson()).delayed(300)});
    SwapWizard *wizard = open();
    QVERIFY(wizard && optionsShown(wizard));
    wizard->state().loadOptions();
    QVERIFY(waitForWidget(wizard, u"swap-options-error"_s));
    // The earlier options are kept but not shown while the error stands.
    QVERIFY(wizard->state().fields().options);
    QVERIFY(!findWidget(wizard, u"swap-colleague-%1"_s.arg(kColleague)));
    QVERIFY(clickNamed(wizard, u"swap-options-retry"_s));
    // While reloading, the earlier options stand at half opacity.
    QWidget *lists = waitForWidget(wizard, u"swap-colleague-lists"_s);
    QVERIFY(lists);
    // The fade is a graphics effect on the lists, present during a reload and gone afterwards; the
    // lists are looked up again for that last check.
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(lists->graphicsEffect());
    QVERIFY(fade);
    QCOMPARE(fade->opacity(), 0.5);
    QVERIFY(optionsShown(wizard));
    QVERIFY(!findWidget(wizard, u"swap-colleague-lists"_s)->graphicsEffect());
    QCOMPARE(m_server->count("POST", kOptionsPath), 3);
}

// The caption parts same-day options from the others, so it needs both kinds. Bernd has two other
// days and one same day, 3 cards and a caption; Dora has two same days, 2 cards without one.
void SwapWizardTest::sameDayCaptionOnlyBelowOtherDays_data()
{
    QTest::addColumn<qint64>("colleague");
    QTest::addColumn<bool>("caption");
    QTest::addColumn<int>("cards");
    QTest::newRow("other days and a same day") << kColleague << true << 3;
    QTest::newRow("only same days") << kSameDayOnly << false << 2;
}

void SwapWizardTest::sameDayCaptionOnlyBelowOtherDays()
{
    QFETCH(qint64, colleague);
    QFETCH(bool, caption);
    QFETCH(int, cards);

    SwapWizard *wizard = open();
    QVERIFY(wizard && optionsShown(wizard));
    // The colleague without options cannot be chosen and stands under its caption.
    QVERIFY(capsTexts(wizard).contains(u"KEIN PASSENDER TAG"_s));
    QVERIFY(!qobject_cast<QAbstractButton *>(findWidget(wizard, u"swap-no-option-%1"_s.arg(kBusy))));
    QVERIFY(clickNamed(wizard, u"swap-colleague-%1"_s.arg(colleague)));
    QVERIFY(waitForWidget(wizard, u"swap-option-lists"_s));
    QCOMPARE(findWidget(wizard, u"swap-same-day-caption"_s) != nullptr, caption);
    QCOMPARE(wizard->findChildren<SwapOptionCard *>().size(), cards);
}

// Follows the filter through two colleagues. The severity of a finding makes no difference: Dora's
// two options carry a violation and an info, so the clean count is 0 and choosing it shows a text
// in place of cards.
void SwapWizardTest::cleanFilter()
{
    SwapWizard *wizard = open();
    QVERIFY(wizard && optionsShown(wizard));
    QVERIFY(clickNamed(wizard, u"swap-colleague-%1"_s.arg(kSameDayOnly)));
    auto *clean = waitForWidget<ChoiceChip>(wizard, u"swap-filter-clean"_s);
    QVERIFY(clean);
    // Both options carry findings: none is clean.
    QCOMPARE(clean->text(), u"Ohne Auffälligkeiten 0"_s);
    QVERIFY(click(clean));
    QVERIFY(waitForText(wizard, u"Kein Tag ohne Auffälligkeiten."_s));
    QVERIFY(wizard->findChildren<SwapOptionCard *>().isEmpty());
    QVERIFY(findWidget<ChoiceChip>(wizard, u"swap-filter-clean"_s)->isChecked());
    QVERIFY(clickNamed(wizard, u"swap-filter-all"_s));
    QVERIFY(waitUntil([wizard] { return wizard->findChildren<SwapOptionCard *>().size() == 2; }));
    QVERIFY(!wizard->state().fields().onlyClean);

    // Bernd: one clean option of three (an absent list is not clean); changing the colleague clears the filter.
    QVERIFY(clickNamed(wizard, u"swap-colleague-change"_s));
    QVERIFY(clickNamed(wizard, u"swap-colleague-%1"_s.arg(kColleague)));
    // Looked up again instead of reusing the earlier pointer, because the option step has been
    // left and entered anew. Of Bernd's options 12/14 has an empty list, 10/18 a warning and 12/12
    // no list, which leaves 1.
    clean = waitForWidget<ChoiceChip>(wizard, u"swap-filter-clean"_s);
    QCOMPARE(clean->text(), u"Ohne Auffälligkeiten 1"_s);
    QCOMPARE(findWidget<ChoiceChip>(wizard, u"swap-filter-all"_s)->text(), u"Alle 3"_s);
    QVERIFY(click(clean));
    QVERIFY(waitUntil([wizard] { return wizard->findChildren<SwapOptionCard *>().size() == 1; }));
    // The filter is on at this point, so this shows that going back to the colleagues turns it
    // off.
    QVERIFY(clickNamed(wizard, u"swap-colleague-change"_s));
    QVERIFY(!wizard->state().fields().onlyClean);
    QVERIFY(wizard->state().fields().searchText.isEmpty());
}

void SwapWizardTest::quickOptionsStartWithTheChosenOne()
{
    SwapWizard *wizard = open();
    QVERIFY(wizard && optionsShown(wizard));
    QVERIFY(clickNamed(wizard, u"swap-colleague-%1"_s.arg(kColleague)));
    // The last of Bernd's options: the quick list starts with it, then the first two.
    QVERIFY(clickNamed(wizard, u"swap-option-2025-03-12-2025-03-12"_s));
    QVERIFY(waitUntil([wizard] { return wizard->state().fields().preview.has_value(); }));
    QStringList order;
    // findChildren() walks the object tree, so the order read is that of the children. The prefix
    // has 18 characters, and mid(18) leaves the two days, such as 2025-03-12-2025-03-14.
    for (QAbstractButton *button : wizard->findChildren<QAbstractButton *>()) {
        if (button->objectName().startsWith(u"swap-quick-option-"))
            order << button->objectName().mid(18);
    }
    QCOMPARE(order, (QStringList{u"2025-03-12-2025-03-12"_s, u"2025-03-12-2025-03-14"_s, u"2025-03-10-2025-03-18"_s}));
    QVERIFY(findByText(wizard, u"Alle 3 Möglichkeiten"_s));
    QVERIFY(findByText(wizard, u"Tausch am selben Tag – ihr tauscht nur die Dienste dieses Tages."_s));

    // Another quick option asks for its preview; the chosen one cannot be tapped.
    const int previews = m_server->count("POST", kPreviewPath);
    // No request is expected, so there is no event to wait for: settle first, then compare the
    // count with the one taken before.
    QVERIFY(clickNamed(wizard, u"swap-quick-option-2025-03-12-2025-03-12"_s));
    QVERIFY(settle(scope()));
    QCOMPARE(m_server->count("POST", kPreviewPath), previews);
    QVERIFY(clickNamed(wizard, u"swap-quick-option-2025-03-10-2025-03-18"_s));
    QVERIFY(waitUntil([&] { return m_server->count("POST", kPreviewPath) == previews + 1; }));
    QCOMPARE(wizard->state().fields().option->myDate, kMar10);
    QVERIFY(findByText(wizard, u"Anderer Tag?"_s));
    // "Alle 3 Möglichkeiten" returns to the option step with the filter as it was.
    QVERIFY(clickNamed(wizard, u"swap-all-options"_s));
    QVERIFY(waitForWidget(wizard, u"swap-option-lists"_s));
}

void SwapWizardTest::readyStepWording_data()
{
    QTest::addColumn<bool>("female");
    QTest::addColumn<bool>("approval");
    QTest::addColumn<QList<Finding>>("findings");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("box");

    // Data functions run before init(), so m_plan cannot be relied on here and the name comes from
    // a fixture plan built with the same arguments.
    const QString s = shortNameOf(rosterFixturePlan({.people = 4, .groups = 0})->employeeById(kColleague)->displayName);
    QTest::newRow("approval, male") << false << true << QList<Finding>()
                                    << u"%1 bekommt die Anfrage sofort. Nach seiner Zusage gibt die Stationsleitung frei."_s.arg(s)
                                    << u"swap-preview-clean"_s;
    // Between this row and the one above just the possessive changes, seiner or ihrer. It stands
    // in the approval sentence, which the last row does not have.
    QTest::newRow("approval, female") << true << true << QList<Finding>()
                                      << u"%1 bekommt die Anfrage sofort. Nach ihrer Zusage gibt die Stationsleitung frei."_s.arg(s)
                                      << u"swap-preview-clean"_s;
    QTest::newRow("no approval, findings") << true << false << QList<Finding>{finding(u"R05"_s, Severity::Warning, u"Wenig Ruhe"_s)}
                                           << u"%1 bekommt die Anfrage sofort."_s.arg(s) << u"swap-preview-findings"_s;
}

void SwapWizardTest::readyStepWording()
{
    QFETCH(bool, female);
    QFETCH(bool, approval);
    QFETCH(QList<Finding>, findings);
    QFETCH(QString, hint);
    QFETCH(QString, box);

    // The gender is changed in the plan's JSON and the reply replaced before the wizard opens, so
    // its first load already has it.
    Json plan = m_plan->toJson();
    for (Json &employee : plan["employees"]) {
        if (employee["userId"] == kColleague)
            employee["gender"] = female ? "FEMALE" : "MALE";
    }
    m_server->on("GET", kPlanPath, Reply::json(plan));
    m_server->on("POST", kPreviewPath, Reply::json(preview(approval, findings).toJson()));
    SwapWizard *wizard = atReadyStep();
    QVERIFY(wizard);
    QVERIFY(waitForWidget(wizard, box));
    auto *label = findWidget<QLabel>(wizard, u"swap-approval-hint"_s);
    QVERIFY(label);
    QCOMPARE(label->text(), hint);
}

// message is the JSON value itself, quotes included, as it is put into the expected body: the
// typed text loses its two leading spaces and the newline, while blanks alone come out as null.
void SwapWizardTest::sendBody_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("trimmed") << u"  Danke dir!\n"_s << uR"("Danke dir!")"_s;
    QTest::newRow("blank is none") << u"   \n "_s << u"null"_s;
    QTest::newRow("nothing typed") << QString() << u"null"_s;
}

void SwapWizardTest::sendBody()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);

    SwapWizard *wizard = atReadyStep();
    QVERIFY(wizard);
    auto *field = findWidget<LimitedTextEdit>(wizard, u"swap-message"_s);
    QVERIFY(field && field->isVisible());
    if (!typed.isEmpty())
        QVERIFY(typeInto(field, typed));
    QVERIFY(clickNamed(wizard, u"swap-wizard-primary"_s));
    QVERIFY(waitUntil([this] { return m_server->count("POST", kCreatePath) == 1; }));
    QCOMPARE(QString::fromStdString(m_server->last("POST", kCreatePath)->json().dump()),
             uR"({"targetUserId":101,"dates":["2025-03-12","2025-03-14"],"message":%1})"_s.arg(message));
}

void SwapWizardTest::sendFailureGivesTheControlsBackFirst_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");  // object name of the dialog, or the snack bar's text
    QTest::newRow("stale: the dialog") << u"SWAP_STALE"_s << u"swap-stale-dialog"_s;
    // An empty name stands for the snack bar; the test then waits for a visible one and does not
    // compare its text.
    QTest::newRow("other: the message") << u"PLAN_CLOSED"_s << QString();
}

void SwapWizardTest::sendFailureGivesTheControlsBackFirst()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);

    // 200 ms leave time to look at the busy controls before the 409 comes back.
    m_server->on("POST", kCreatePath, Reply::json(409, Json{{"error", code.toStdString()}}).delayed(200));
    SwapWizard *wizard = atReadyStep();
    QVERIFY(wizard);
    auto *field = findWidget<LimitedTextEdit>(wizard, u"swap-message"_s);
    QVERIFY(typeInto(field, u"Bitte"_s));
    QVERIFY(clickNamed(wizard, u"swap-wizard-primary"_s));
    // While it is sent the main button turns busy and the cancel button and the field are off.
    QVERIFY(findWidget<BusyButton>(wizard, u"swap-wizard-primary"_s)->isBusy());
    QVERIFY(!findWidget(wizard, u"swap-wizard-cancel"_s)->isEnabled());
    QVERIFY(!field->isEnabled());
    QVERIFY(findWidget(wizard, u"panel-close"_s)->isEnabled());
    // A second send while the first runs sends nothing.
    wizard->state().send();

    // Checks the four signs in one go and without waiting, so that it can be asked at the moment
    // the dialog or message is seen.
    const auto controlsBack = [&] {
        return findWidget(wizard, u"swap-wizard-cancel"_s)->isEnabled() && field->isEnabled() && primaryEnabled(wizard)
            && !findWidget<BusyButton>(wizard, u"swap-wizard-primary"_s)->isBusy();
    };
    if (!shown.isEmpty()) {
        QVERIFY(waitForWidget(m_window.get(), shown));
    } else {
        QVERIFY(waitUntil([&] {
            const SnackBar *bar = m_window->findChild<SnackBar *>();
            return bar && bar->isVisible();
        }));
    }
    // A plain check and not a wait: the controls have to be back by the time the failure is shown,
    // not some time after.
    QVERIFY(controlsBack());
    // After the failure the typed text, option, preview and colleague are as before, so the user
    // can send again without starting over.
    QCOMPARE(field->text(), u"Bitte"_s);
    QCOMPARE(wizard->state().fields().option->myDate, kMar12);
    QVERIFY(wizard->state().fields().preview);
    QCOMPARE(*wizard->state().fields().colleagueId, kColleague);
    QVERIFY(findWidget(m_window.get(), u"swap-wizard"_s));
    // One request in total covers the second send() above, which was called while the first was
    // under way.
    QCOMPARE(m_server->count("POST", kCreatePath), 1);
}

void SwapWizardTest::planClosedWhileOpen()
{
    SwapWizard *wizard = atReadyStep();
    QVERIFY(wizard);
    // The closed plan is an altered copy of the same plan, served to the reload that invalidate()
    // brings about while the wizard stands at its last step.
    Json closed = m_plan->toJson();
    closed["status"] = "CLOSED";
    m_server->on("GET", kPlanPath, Reply::json(closed));
    scope().invalidate(planControllerProvider(kKey));
    QVERIFY(waitForWidget(wizard, u"swap-closed-notice"_s));
    QVERIFY(findByText(wizard, u"Der Monat ist abgeschlossen – Tausche sind nicht mehr möglich."_s));
    QCOMPARE(primaryLabel(wizard), u"Anfrage senden"_s);
    QVERIFY(!primaryEnabled(wizard));
    QVERIFY(!findWidget(wizard, u"swap-side-give"_s));
    // A closed plan asks for no options.
    const int before = m_server->count("POST", kOptionsPath);
    // Called on the state directly, since the count could otherwise stay the same just because
    // nothing asked for options.
    wizard->state().loadOptions();
    QVERIFY(settle(scope()));
    QCOMPARE(m_server->count("POST", kOptionsPath), before);
}

VELMORANTHIX_TEST_MAIN(SwapWizardTest)

} // namespace swap_wizard_test
#include "swap_wizard_test.moc"
