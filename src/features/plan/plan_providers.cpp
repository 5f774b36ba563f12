/*
 * Holds the state and the rules by which screens share a plan. The focus controller ties a
 * requested day to the month cursor, and the current key combines that cursor with the selected
 * station, so moving the month changes both. The history and pool loaders fetch through
 * repositories taken from the scope, while the remaining functions are pure filters whose callers
 * pass in whether staffing is shown.
 */
#include "features/plan/plan_providers.h"

#include "core/auth/accounts_controller.h"
#include "core/repositories/plan_repository.h"
#include "core/repositories/pool_repository.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"

#include <algorithm>

namespace {

constexpr qint64 kPlanSummaryCountCap = qint64(1) << 30;
const QString kStaffingRuleId = QStringLiteral("R07");
constexpr qsizetype kPoolSuggestionCount = 4;

// Keeps the result between 0 and the cap: 5 less 2 gives 3, while 2 less 3 gives 0 and not a
// negative count.
qint64 countWithout(qint64 count, qint64 removed)
{
    return std::clamp(count - removed, qint64(0), kPlanSummaryCountCap);
}

} // namespace

PlanFocusPtr PlanFocusController::build(Ref &ref)
{
    // A new account starts without focus.
    (void)ref.watch(activeAccountIdProvider);
    // Kept for show(), which gets no Ref of its own.
    m_scope = &ref.scope();
    // The subscription is a member so that it lives on after build(). With a focus in March, a
    // move of the cursor to April drops it, while a notification for March leaves it alone.
    m_month = ref.scope().listen(planMonthProvider, [this](const CursorMonth &month) {
        const PlanFocusPtr focus = state();
        if (focus && focus->month() != YearMonth(month))
            setState(nullptr);
    });
    return nullptr;
}

void PlanFocusController::show(QDate day, std::optional<qint64> userId)
{
    auto focus = std::make_shared<const PlanFocus>(day, userId);
    // If the cursor moves from February to March, the listener drops an old February focus here,
    // before the new one is stored. Until build() has run there is no scope, and only the state is
    // set.
    if (m_scope)
        m_scope->controller(planMonthProvider).set(focus->month());
    setState(std::move(focus));
}

std::optional<PlanKey> buildCurrentPlanKey(Ref &ref)
{
    // Without a station the function returns before it watches the month, so month changes do not
    // rebuild an absent key.
    const std::optional<qint64> stationId = ref.watch(currentStationIdProvider);
    if (!stationId)
        return std::nullopt;
    return PlanKey(*stationId, ref.watch(planMonthProvider));
}

bool buildPlanShowsStaffing(Ref &ref)
{
    const std::optional<Session> session = ref.watch(sessionProvider);
    return session && session->canAdministerStation();
}

// Ref and id are taken by value because the coroutine needs them beyond the caller's statement;
// the local repository handle likewise stays in its frame during the wait.
QCoro::Task<QList<PlanHistoryEntryDto>> loadPlanHistory(Ref ref, qint64 planId)
{
    const auto repository = ref.watch(planRepositoryProvider);
    co_return co_await repository->getHistory(planId);
}

QCoro::Task<QList<PlanHistoryEntryDto>> loadCellHistory(Ref ref, CellHistoryKey key)
{
    const auto repository = ref.watch(planRepositoryProvider);
    co_return co_await repository->getHistory(key.planId, key.userId, key.date);
}

QCoro::Task<QList<PoolPersonDto>> loadPoolPeople(Ref ref, qint64 stationId)
{
    const auto repository = ref.watch(poolRepositoryProvider);
    co_return co_await repository->getPeople(stationId);
}

bool isStaffingFinding(const Finding &finding)
{
    return finding.ruleId == kStaffingRuleId;
}

QList<Finding> visibleFindings(const ValidationDto &validation, bool staffingShown)
{
    if (staffingShown)
        return validation.findings();
    QList<Finding> out;
    for (const Finding &finding : validation.findings()) {
        if (!isStaffingFinding(finding))
            out.push_back(finding);
    }
    return out;
}

// Subtracts from the given summary instead of counting the visible findings: 5 warnings of which 2
// concern staffing become 3. Anything the summary counts beyond the list of findings is therefore
// kept.
ValidationSummaryDto visibleSummary(const ValidationDto &validation, bool staffingShown)
{
    const ValidationSummaryDto &summary = validation.summary();
    if (staffingShown)
        return summary;
    qint64 violations = 0;
    qint64 warnings = 0;
    qint64 unclear = 0;
    qint64 infos = 0;
    bool any = false;
    for (const Finding &finding : validation.findings()) {
        if (!isStaffingFinding(finding))
            continue;
        any = true;
        switch (finding.severity) {
        case Severity::Violation: ++violations; break;
        case Severity::Warning: ++warnings; break;
        case Severity::Unclear: ++unclear; break;
        case Severity::Info: ++infos; break;
        }
    }
    // With nothing to subtract, the summary is returned untouched, without passing through the
    // cap.
    if (!any)
        return summary;
    ValidationSummaryDto out;
    out.violations = countWithout(summary.violations, violations);
    out.warnings = countWithout(summary.warnings, warnings);
    out.unclear = countWithout(summary.unclear, unclear);
    out.infos = countWithout(summary.infos, infos);
    return out;
}

QList<PoolPersonDto> filterPoolPeople(const QList<PoolPersonDto> &people, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    // first() must not be asked for more than the list holds, hence the minimum: 2 people give 2,
    // 7 give 4.
    if (needle.isEmpty())
        return people.first(std::min(people.size(), kPoolSuggestionCount));
    QList<PoolPersonDto> out;
    for (const PoolPersonDto &person : people) {
        // Joined with a blank, so that a query can run from the end of the first name into the
        // last name.
        const QString fullName = (person.firstName + u' ' + person.lastName).toLower();
        if (fullName.contains(needle) || person.displayName.toLower().contains(needle))
            out.push_back(person);
    }
    return out;
}

// "A  B C" gives "A" and "B C"; a single word leaves the last name empty, and blank text leaves
// both empty.
PoolName splitPoolName(const QString &text)
{
    QStringList words = text.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString first = words.takeFirst();
    return PoolName{first, words.join(u' ')};
}

const ControllerProvider<PlanFocusController> planFocusProvider(QStringLiteral("planFocus"));

const Provider<std::optional<PlanKey>> currentPlanKeyProvider(QStringLiteral("currentPlanKey"), buildCurrentPlanKey);

const Provider<bool> planShowsStaffingProvider(QStringLiteral("planShowsStaffing"), buildPlanShowsStaffing);

// Uses the same build function as the staffing provider, so both follow the same right; a change
// to that function affects both.
const Provider<bool> planShowsHistoryProvider(QStringLiteral("planShowsHistory"), buildPlanShowsStaffing);

const FutureProviderFamily<QList<PlanHistoryEntryDto>, qint64> planHistoryProvider(QStringLiteral("planHistory"),
                                                                                  loadPlanHistory);

const FutureProviderFamily<QList<PlanHistoryEntryDto>, CellHistoryKey> cellHistoryProvider(
    QStringLiteral("cellHistory"), loadCellHistory);

const FutureProviderFamily<QList<PoolPersonDto>, qint64> poolPeopleProvider(QStringLiteral("poolPeople"),
                                                                           loadPoolPeople);
