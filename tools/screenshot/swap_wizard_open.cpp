/*
 * Prepares the replies for the swap wizard and walks the open wizard to one of three steps.
 * prepareSwapWizardOpening registers the options and the preview, and openSwapWizardStep then
 * opens the wizard and clicks through it by widget name. Those names are made of user ids and
 * dates, so the clicks work only while they agree with what wizardOptions offers: the first
 * colleague and the pair 12 and 14 March. Each step builds on the one before it and stops early
 * when it is the one asked for.
 */
#include "screenshot/swap_wizard_open.h"

#include "core/models/json_utils.h"
#include "core/models/swap_option_models.h"
#include "features/swaps/swap_display_rules.h"
#include "features/swaps/swap_wizard.h"
#include "support/app_fixture.h"
#include "support/roster_fixture.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <optional>

using namespace testing_support;

namespace {

// Has to lie in the month of kWizardKey. The option name clicked in openSwapWizardStep spells this
// date out, so the two change together.
const QDate kMyDay(2025, 3, 12);
const PlanKey kWizardKey(7, YearMonth(2025, 3));

// The message is the same for each finding; rule, severity, title, person and day come from the
// caller.
Finding finding(const QString &rule, Severity severity, const QString &title, qint64 user, QDate date)
{
    Finding f;
    f.ruleId = rule;
    f.severity = severity;
    f.title = title;
    f.message = QStringLiteral("Zwischen zwei Diensten liegen weniger als 11 Stunden.");
    f.userId = user;
    f.date = date;
    return f;
}

// No findings (std::nullopt) and an empty list are different inputs, and both are passed on as
// they are.
SwapOptionDto optionOf(const MonthPlanDto &plan, qint64 me, qint64 colleague, QDate mine, QDate theirs,
                       std::optional<QList<Finding>> findings)
{
    SwapOptionDto o;
    o.myDate = mine;
    o.theirDate = theirs;
    o.sameDay = mine == theirs;
    // One date when both duties fall on the same day, otherwise two, the member's first: 12 and 14
    // March give two, 12 and 12 March give one.
    o.dates = {mine};
    if (!o.sameDay)
        o.dates.append(theirs);
    o.myShift = planSwapShift(plan, me, mine);
    o.theirShift = planSwapShift(plan, colleague, theirs);
    o.findings = std::move(findings);
    return o;
}

// The member is the fixture's first person; the next six are the colleagues.
SwapOptionsDto wizardOptions()
{
    const MonthPlanPtr plan = rosterFixturePlan();
    const qint64 me = kRosterFixtureFirstUser;
    SwapOptionsDto options;
    options.myDate = kMyDay;
    // The index is a position in the plan's employees, where 0 is the member. at() needs that
    // position to exist, so the plan must have at least six people for the entries up to 5.
    const auto entry = [&](int index, QList<SwapOptionDto> list, std::optional<QString> reason = std::nullopt) {
        const PlanEmployeeDto &person = plan->employees().at(index);
        options.colleagues.append({UserRef{person.userId, person.displayName, person.gender}, std::move(list), reason});
    };
    const qint64 first = plan->employees().at(1).userId;
    // The first colleague covers four cases: an empty list of findings, a warning, no findings
    // value, and a swap on the same day. The pair with 14 March must stay, since
    // openSwapWizardStep clicks it.
    entry(1, {optionOf(*plan, me, first, kMyDay, QDate(2025, 3, 14), QList<Finding>()),
              optionOf(*plan, me, first, kMyDay, QDate(2025, 3, 18),
                       QList<Finding>{finding(QStringLiteral("R11"), Severity::Warning, QStringLiteral("Ruhezeit knapp"), me,
                                              QDate(2025, 3, 18))}),
              optionOf(*plan, me, first, kMyDay, QDate(2025, 3, 21), std::nullopt),
              optionOf(*plan, me, first, kMyDay, kMyDay, QList<Finding>())});
    const qint64 second = plan->employees().at(2).userId;
    entry(2, {optionOf(*plan, me, second, kMyDay, QDate(2025, 3, 20),
                       QList<Finding>{finding(QStringLiteral("R03"), Severity::Violation, QStringLiteral("Ruhezeit unterschritten"),
                                              me, QDate(2025, 3, 20))})});
    const qint64 third = plan->employees().at(3).userId;
    entry(3, {optionOf(*plan, me, third, kMyDay, kMyDay, QList<Finding>())});
    // Two ways of having no options: with a reason here, and without one in the next entry.
    entry(4, {}, QStringLiteral("Urlaub im ganzen Zeitraum"));
    entry(5, {});
    return options;
}

} // namespace

const QStringList &swapWizardOpenings()
{
    // Static, so the returned reference stays valid for callers that loop over it.
    static const QStringList openings{QStringLiteral("swap-wizard"), QStringLiteral("swap-wizard-option"),
                                      QStringLiteral("swap-wizard-ready")};
    return openings;
}

void prepareSwapWizardOpening(AppFixture &app)
{
    // The replies are tied to their path, so both this one and the preview below serve plan 901
    // only.
    app.server().on("POST", QStringLiteral("/api/plans/901/swaps/options"), HttpTestServer::Reply::json(wizardOptions().toJson()));
    const MonthPlanPtr plan = rosterFixturePlan();
    SwapPreviewDto preview;
    preview.requiresApproval = true;
    // Matches the option that gets clicked: the first colleague and 14 March.
    preview.previewFindings = {finding(QStringLiteral("R11"), Severity::Warning, QStringLiteral("Ruhezeit knapp"),
                                       plan->employees().at(1).userId, QDate(2025, 3, 14))};
    app.server().on("POST", QStringLiteral("/api/plans/901/swaps/preview"), HttpTestServer::Reply::json(preview.toJson()));
}

bool openSwapWizardStep(AppFixture &app, const QString &what)
{
    // The wizard lives until the picture is taken.
    static std::optional<QCoro::Task<void>> running;
    // The optional is empty until the first call; a further call replaces the task it holds.
    running.emplace(openSwapWizard(app.window(), app.scope(), kWizardKey, kMyDay));
    QWidget *wizard = waitForWidget(app.window(), QStringLiteral("swap-wizard"), 10000);
    // The same person as entry(1, ...) in wizardOptions, so the name follows the fixture's ids.
    const QString first = QStringLiteral("swap-colleague-%1").arg(rosterFixturePlan()->employees().at(1).userId);
    if (!wizard || !waitForWidget(wizard, first, 10000))
        return false;
    if (what != QStringLiteral("swap-wizard")) {
        if (!clickNamed(wizard, first))
            return false;
        // The member's date comes first, then the colleague's.
        const QString option = QStringLiteral("swap-option-2025-03-12-2025-03-14");
        if (!waitForWidget(wizard, option))
            return false;
        // The order counts: the option is clicked first, and only then is there a preview whose
        // findings can be waited for. For "swap-wizard-option" the condition ends at the name and
        // nothing is clicked.
        if (what == QStringLiteral("swap-wizard-ready")
            && (!clickNamed(wizard, option) || !waitForWidget(wizard, QStringLiteral("swap-preview-findings"))))
            return false;
    }
    (void)waitUntil([] { return false; }, 600);
    return true;
}
