/*
 * Tests quick actions from the link that names them to the dialog they open. The runner is given
 * replacement targets that write to a log instead of opening screens, so a test can compare which
 * steps ran, with what values and in which order. The clock reads a member variable, which lets
 * tests move time forward. Coroutines are waited for on the spot, except where a dialog must be
 * answered while the task is still suspended.
 */
#include "core/auth/accounts_controller.h"
#include "core/auth/stored_accounts.h"
#include "core/platform/platform_registry.h"
#include "core/settings/preferences_store.h"
#include "core/settings/program_clock.h"
#include "core/widgets/snack_bar.h"
#include "features/quick_actions/quick_action.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace quick_action_test {

using namespace testing_support;

namespace {

// The token is derived from the id, so two accounts never share one here.
StoredAccount account(const QString &id)
{
    StoredAccount a;
    a.id = id;
    a.serverBaseUrl = QStringLiteral("https://dienst.example.at/api");
    a.tokens = StoredTokens{QStringLiteral("t-") + id, std::nullopt, std::nullopt, std::nullopt};
    return a;
}

} // namespace

class QuickActionTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<InMemorySecureStorage> m_storage;
    std::unique_ptr<PlatformRegistry> m_registry;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QWidget> m_screen;
    // The clock override reads this member on every call, so changing it moves the time for a
    // scope that already exists.
    QDateTime m_now = QDateTime(QDate(2025, 3, 10), QTime(9, 0));
    // The provider override hands out a copy of this, so a test changes the targets before it
    // calls the runner.
    QuickActionTargets m_targets;
    QStringList m_log;

    PendingQuickAction &pending() { return m_scope->controller(pendingQuickActionProvider); }

    // Writes through a store of its own on the storage that the registry also hands out. It has to
    // run before the accounts controller loads.
    void storeAccounts(const QList<StoredAccount> &accounts)
    {
        StoredAccounts stored;
        stored.accounts = accounts;
        SecureAccountStore store(m_storage);
        QCoro::waitFor(store.write(stored));
    }

    // Blocks until the action is finished. A test that has to answer a dialog starts the task
    // itself instead.
    void run(QuickAction action) { QCoro::waitFor(runQuickAction(m_screen.get(), *m_scope, action)); }

    [[nodiscard]] QString snackText() const
    {
        SnackBar *bar = SnackBar::current(m_screen.get());
        return bar ? bar->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_storage = std::make_shared<InMemorySecureStorage>();
        m_registry = std::make_unique<PlatformRegistry>();
        m_registry->add<SecureStorage>(m_storage);
        // Qt Test uses one object for all test functions, so log and time must be reset by hand.
        m_log.clear();
        m_now = QDateTime(QDate(2025, 3, 10), QTime(9, 0));
        m_scope = std::make_unique<ProviderScope>();
        m_scope->overrideWithValue(platformRegistryProvider, m_registry.get());
        // The preferences live in a new temporary folder for each test, so no setting carries
        // over.
        m_scope->overrideWithValue(sharedPreferencesProvider,
                                   PreferencesStore::openAt(m_dir->filePath(QStringLiteral("prefs.ini"))));
        m_scope->overrideWithValue(clockProvider, ProgramClock([this] { return m_now; }));
        // A test source of the feature screens: it records what the runner opens.
        m_targets = {};
        // User 4 is at station 9 without the needed role, while 7 and 8 have it. The runner
        // therefore falls back to station 7, the number seen in the expected logs.
        m_targets.session = [](ProviderScope &) {
            return std::optional<QuickActionSessionView>(QuickActionSessionView{
                4, QuickActionStationChoice{9, false}, {{9, false}, {7, true}, {8, true}}});
        };
        // May lies after the clock's March, so the default makes the shown month win in a swap.
        m_targets.myShiftsMonth = [](ProviderScope &) { return YearMonth(2025, 5); };
        m_targets.holdPlan = [this](ProviderScope &, QuickActionPlanKey key) -> QCoro::Task<std::shared_ptr<void>> {
            m_log << QStringLiteral("plan %1 %2").arg(key.stationId).arg(key.month.toString());
            auto log = &m_log;
            // The handle holds a null pointer, but a shared_ptr given a deleter still calls it
            // when the last copy goes. That is how the log shows when the runner lets go of the
            // plan. The deleter captures only the address of the log, not the coroutine's own
            // state.
            co_return std::shared_ptr<void>(nullptr, [log](void *) { log->append(QStringLiteral("released")); });
        };
        m_targets.openSickReport = [this](QWidget *, ProviderScope &) -> QCoro::Task<void> {
            m_log << QStringLiteral("sick");
            co_return;
        };
        m_targets.openVacationRequest = [this](QWidget *, ProviderScope &, QuickActionPlanKey key, qint64 user,
                                               QDate day) -> QCoro::Task<void> {
            m_log << QStringLiteral("vacation %1 %2 %3").arg(key.stationId).arg(user).arg(day.toString(Qt::ISODate));
            co_return;
        };
        m_targets.openTimeOffRequest = [this](QWidget *, ProviderScope &, QuickActionPlanKey, qint64,
                                              QDate day) -> QCoro::Task<void> {
            m_log << QStringLiteral("time off %1").arg(day.toString(Qt::ISODate));
            co_return;
        };
        m_targets.openSwapWizard = [this](QWidget *, ProviderScope &, QuickActionPlanKey key) -> QCoro::Task<void> {
            m_log << QStringLiteral("swap %1").arg(key.month.toString());
            co_return;
        };
        m_targets.pickDay = [this](QWidget *, QDate today, bool vacation) -> QCoro::Task<std::optional<QDate>> {
            m_log << QStringLiteral("pick %1 %2").arg(today.toString(Qt::ISODate), vacation ? "U" : "NG");
            // 10 March plus 21 days is 31 March, a day in the same month that cannot be confused
            // with today.
            co_return today.addDays(21);
        };
        m_scope->overrideWith(quickActionTargetsProvider, [this](Ref &) { return m_targets; });
        m_screen = std::make_unique<QWidget>();
        m_screen->resize(500, 400);
        m_screen->show();
    }

    void cleanup()
    {
        // The screen goes before the scope. Dropping the scope here also lets the next init()
        // replace the registry, to which the scope holds only a raw pointer.
        m_screen.reset();
        m_scope.reset();
    }

    // A link counts only with the host "action" and exactly one known segment in the right case; a
    // trailing slash is tolerated. Anything else gives an empty result.
    void fromUri_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<std::optional<QuickAction>>("action");
        QTest::newRow("sick") << "velmoranthix://action/sick" << std::optional(QuickAction::Sick);
        QTest::newRow("vacation") << "velmoranthix://action/vacation" << std::optional(QuickAction::Vacation);
        QTest::newRow("time off") << "velmoranthix://action/time-off" << std::optional(QuickAction::TimeOff);
        QTest::newRow("swap with trailing slash") << "velmoranthix://action/swap/" << std::optional(QuickAction::Swap);
        QTest::newRow("two segments") << "velmoranthix://action/sick/now" << std::optional<QuickAction>();
        QTest::newRow("no segment") << "velmoranthix://action" << std::optional<QuickAction>();
        QTest::newRow("other host") << "velmoranthix://plan/sick" << std::optional<QuickAction>();
        QTest::newRow("case matters") << "velmoranthix://action/Sick" << std::optional<QuickAction>();
        QTest::newRow("unknown kind") << "velmoranthix://action/holiday" << std::optional<QuickAction>();
    }

    void fromUri()
    {
        QFETCH(QString, link);
        QFETCH(std::optional<QuickAction>, action);
        QCOMPARE(quickActionFromUri(QUrl(link)), action);
        // For accepted links the way back is checked too: the segment written for an action must
        // be read as the same action.
        if (action)
            QCOMPARE(quickActionFromUri(QUrl(QStringLiteral("velmoranthix://action/") + quickActionSegment(*action))),
                     action);
    }

    void pendingActionExpires_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("runs");
        QTest::newRow("14 minutes") << 14 << true;
        // The limit is inclusive: at exactly 15 minutes the action still runs, and at 16 it has
        // lapsed.
        QTest::newRow("15 minutes") << 15 << true;
        QTest::newRow("16 minutes") << 16 << false;
    }

    void pendingActionExpires()
    {
        QFETCH(int, minutes);
        QFETCH(bool, runs);
        pending().set(QuickAction::Vacation);
        // Reading leaves the action in place; only take() removes it, as the checks below show.
        QCOMPARE(m_scope->read(pendingQuickActionProvider), std::optional(QuickAction::Vacation));
        m_now = m_now.addSecs(minutes * 60);
        QCOMPARE(pending().take().has_value(), runs);
        // Nothing stays pending either way.
        QCOMPARE(m_scope->read(pendingQuickActionProvider), std::nullopt);
        QCOMPARE(pending().take(), std::nullopt);
    }

    void accountSwitchClearsButFirstSignInKeeps()
    {
        storeAccounts({account(QStringLiteral("a")), account(QStringLiteral("b"))});
        auto &accounts = m_scope->controller(accountsControllerProvider);
        QCoro::waitFor(accounts.ensureLoaded());
        // Leaves no account active although two are stored, which sets up the first sign-in below.
        QCoro::waitFor(accounts.startAdding());
        QCOMPARE(m_scope->read(activeAccountIdProvider), std::nullopt);
        pending().set(QuickAction::Sick);
        // Going from no account to "a" keeps the action, so a link opened before signing in still
        // works afterwards.
        QCoro::waitFor(accounts.activateLoaded(QStringLiteral("a")));
        QCOMPARE(m_scope->read(pendingQuickActionProvider), std::optional(QuickAction::Sick));
        // Going from "a" to "b" is a real switch, and the action meant for the former account is
        // dropped.
        QCoro::waitFor(accounts.activateLoaded(QStringLiteral("b")));
        QCOMPARE(m_scope->read(pendingQuickActionProvider), std::nullopt);
        QCOMPARE(pending().take(), std::nullopt);
    }

    void stationChoice()
    {
        // The current station wins if it has the role, even when the list holds others.
        QCOMPARE(quickActionStation({4, QuickActionStationChoice{9, true}, {{7, true}}}), std::optional<qint64>(9));
        // If the current station lacks the role, the first one in the list that has it is taken;
        // here 9 is passed over for 7.
        QCOMPARE(quickActionStation({4, QuickActionStationChoice{9, false}, {{9, false}, {7, true}}}),
                 std::optional<qint64>(7));
        // No current station and none with the role gives no choice at all.
        QCOMPARE(quickActionStation({4, std::nullopt, {{9, false}}}), std::nullopt);
    }

    void withoutStationRoleNothingOpens()
    {
        m_targets.session = [](ProviderScope &) {
            return std::optional<QuickActionSessionView>(QuickActionSessionView{4, std::nullopt, {{9, false}}});
        };
        run(QuickAction::Vacation);
        QCOMPARE(snackText(), QStringLiteral("Dafür musst du einer Station angehören."));
        // The log is empty, so the day was not asked for either: the station is checked before the
        // picker.
        QVERIFY(m_log.isEmpty());
    }

    void vacationAsksForTheDayAndHoldsThePlan()
    {
        run(QuickAction::Vacation);
        // The order is the point: ask for the day, hold the plan of station 7 for that day's
        // month, open the request, and release the plan only after the request is done.
        QCOMPARE(m_log, (QStringList{"pick 2025-03-10 U", "plan 7 2025-03", "vacation 7 4 2025-03-31", "released"}));
    }

    void withoutItsOwnPickerTheProgramsDayPickerAsks()
    {
        // The other arm of the choice of picker: the program's own dialog (the
        // arm that GCC 12 ran wrongly while both awaited in one expression).
        m_targets.pickDay = nullptr;
        // Started without waiting, because the task stays suspended at the dialog until the lines
        // below fill it in.
        auto task = runQuickAction(m_screen.get(), *m_scope, QuickAction::TimeOff);
        // The dialog is a window of its own, so the search has no root widget.
        auto *dialog = qobject_cast<QDialog *>(waitForWidget(nullptr, QStringLiteral("quick-action-day-picker")));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("NG für welchen Tag?"));
        QVERIFY(typeInto(findWidget<QLineEdit>(dialog, QStringLiteral("quick-action-day-field")), QStringLiteral("14.03.2025")));
        QVERIFY(clickText(dialog, QStringLiteral("Weiter")));
        // Once the dialog is accepted, the rest of the action runs to its end; the log is complete
        // only after this.
        QCoro::waitFor(std::move(task));
        QCOMPARE(m_log, (QStringList{"plan 7 2025-03", "time off 2025-03-14", "released"}));
    }

    void cancelledPickerLoadsNothing()
    {
        m_targets.pickDay = [](QWidget *, QDate, bool) -> QCoro::Task<std::optional<QDate>> { co_return std::nullopt; };
        run(QuickAction::TimeOff);
        // Not even the plan is held, since its month depends on the day that was not given.
        QVERIFY(m_log.isEmpty());
    }

    // The swap uses the later of the shown month and the current one: May stays May, but February
    // is raised to March.
    void swapMonth_data()
    {
        QTest::addColumn<int>("shownMonth");
        QTest::addColumn<QString>("planMonth");
        QTest::newRow("later month shown") << 5 << "2025-05";
        QTest::newRow("earlier month shown") << 2 << "2025-03";
    }

    void swapMonth()
    {
        QFETCH(int, shownMonth);
        QFETCH(QString, planMonth);
        m_targets.myShiftsMonth = [shownMonth](ProviderScope &) { return YearMonth(2025, shownMonth); };
        run(QuickAction::Swap);
        QCOMPARE(m_log, (QStringList{"plan 7 " + planMonth, "swap " + planMonth, "released"}));
    }

    void failedPlanShowsTheErrorAndOpensNothing()
    {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine, so
        // the error arrives through the awaited task and not from the call itself.
        m_targets.holdPlan = [](ProviderScope &, QuickActionPlanKey) -> QCoro::Task<std::shared_ptr<void>> {
            throw std::runtime_error("Plan nicht geladen");
            co_return std::shared_ptr<void>();
        };
        run(QuickAction::Swap);
        // Only the presence of a message is checked, not its wording.
        QVERIFY(!snackText().isEmpty());
        QVERIFY(m_log.isEmpty());
    }

    void leftScreenOpensNothing()
    {
        // Hides the screen while the plan is loading. The plan is delivered all the same, so the
        // test shows that the runner looks at the screen again after waiting.
        m_targets.holdPlan = [this](ProviderScope &, QuickActionPlanKey) -> QCoro::Task<std::shared_ptr<void>> {
            m_screen->hide();
            co_return std::make_shared<int>(1);
        };
        run(QuickAction::Swap);
        QVERIFY(m_log.isEmpty());
        QCOMPARE(snackText(), QString());
    }

    void sickOpensTheReport()
    {
        run(QuickAction::Sick);
        QCOMPARE(m_log, QStringList{"sick"});
    }

    void lastSelectableDay()
    {
        QCOMPARE(quickActionLastDay(QDate(2025, 3, 10)), QDate(2026, 3, 10));
        // 29 February has no counterpart in 2025, and the limit moves on to 1 March, whereas
        // QDate::addYears() would go back to 28 February.
        QCOMPARE(quickActionLastDay(QDate(2024, 2, 29)), QDate(2025, 3, 1));
    }

    void dayPicker_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error"); // empty: accepted
        // An empty entry means that nothing is typed and the preselected day after today is
        // accepted.
        QTest::newRow("tomorrow preselected") << "" << "";
        QTest::newRow("typed day") << "24.12.2025" << "";
        QTest::newRow("malformed") << "24-12-2025" << "Bitte als TT.MM.JJJJ angeben.";
        // The form is right but the day does not exist, and it gets the same message as a
        // malformed entry.
        QTest::newRow("impossible") << "30.02.2025" << "Bitte als TT.MM.JJJJ angeben.";
        QTest::newRow("before today") << "09.03.2025" << "Dieser Tag ist nicht möglich.";
        // The last possible day is 10 March 2026, so this is the first one refused.
        QTest::newRow("beyond a year") << "11.03.2026" << "Dieser Tag ist nicht möglich.";
    }

    void dayPicker()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        auto task = pickQuickActionDay(m_screen.get(), QDate(2025, 3, 10), true);
        auto *dialog = qobject_cast<QDialog *>(waitForWidget(nullptr, QStringLiteral("quick-action-day-picker")));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Urlaub für welchen Tag?"));
        auto *field = findWidget<QLineEdit>(dialog, QStringLiteral("quick-action-day-field"));
        QCOMPARE(field->text(), QStringLiteral("11.03.2025"));
        if (!typed.isEmpty())
            QVERIFY(typeInto(field, typed));
        QVERIFY(clickText(dialog, QStringLiteral("Weiter")));
        // A refused entry keeps the dialog open with the typed text intact. The test then cancels,
        // which ends the task with an empty result and leaves no dialog behind.
        if (!error.isEmpty()) {
            QVERIFY(waitForText(dialog, error));
            QCOMPARE(field->text(), typed);
            QVERIFY(clickText(dialog, QStringLiteral("Abbrechen")));
            QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
            return;
        }
        // Two rows are accepted, so the expected day is either the preselected 11 March or the
        // typed 24 December.
        const QDate expected = typed.isEmpty() ? QDate(2025, 3, 11) : QDate(2025, 12, 24);
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<QDate>(expected));
    }
};

VELMORANTHIX_TEST_MAIN(QuickActionTest)

} // namespace quick_action_test
#include "quick_action_test.moc"
