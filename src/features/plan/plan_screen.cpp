#include "features/plan/plan_screen.h"

#include "core/api/api_exception.h"
#include "core/format/formatters.h"
#include "core/session/session_controller.h"
#include "core/shell/shell_services.h"
#include "core/state/family_watch.h"
#include "core/state/provider.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_providers.h"
#include "features/plan/plan_view.h"
#include "features/plan/widgets/plan_header.h"

#include <QVBoxLayout>

namespace {

bool isUnauthorized(std::exception_ptr error)
{
    try {
        std::rethrow_exception(unwrapError(error));
    } catch (const ApiException &api) {
        return api.statusCode() == 401;
    } catch (...) {
        return false;
    }
}

// The key of the plan the screen shows: none until a station is chosen.
const Provider<std::optional<PlanKey>> shownPlanKeyProvider("shownPlanKey", [](Ref &ref) -> std::optional<PlanKey> {
    if (!ref.watch(currentStationProvider))
        return std::nullopt;
    return ref.watch(currentPlanKeyProvider);
});

} // namespace

PlanScreen::PlanScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("plan-screen"));
    m_wide = isWide(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Sign-in's e-mail prompt card goes here, below the header.
    m_promptSlot = new QWidget(this);
    m_promptSlot->setObjectName(QStringLiteral("plan-prompt-slot"));
    m_promptSlot->setLayout(new QVBoxLayout);
    m_promptSlot->layout()->setContentsMargins(0, 0, 0, 0);
    m_promptSlot->hide();
    rebuildPrompt();

    m_body = new AsyncValueView<MonthPlanPtr>(
        [this](const MonthPlanPtr &plan, QWidget *current) { return showPlan(plan, current); },
        [this] { m_member->invalidate(); }, this);
    m_body->setObjectName(QStringLiteral("plan-body"));
    m_body->setSkeleton(SkeletonVariant::Roster);
    m_body->setErrorTitle(QStringLiteral("Dienstplan konnte nicht geladen werden"));
    // A failed refetch behind a shown plan keeps the plan; onMember tells the failure once.
    m_body->setKeepDataOnError(true);
    m_body->setShowsRefreshLine(true);
    m_column->addWidget(m_promptSlot);
    m_column->addWidget(m_body, 1);

    m_member = std::make_unique<FamilyWatch<ControllerProviderFamily<PlanController, PlanKey>>>(
        scope, planControllerProvider, [this](const AsyncValue<MonthPlanPtr> &value) { onMember(value); });
    m_leftMonth = std::make_unique<FamilyWatch<ControllerProviderFamily<PlanController, PlanKey>>>(
        scope, planControllerProvider, [](const AsyncValue<MonthPlanPtr> &) {});
    rebuildHeader();
    watchProvider(this, scope, shownPlanKeyProvider, [this](const std::optional<PlanKey> &key) { followKey(key); });
}

PlanScreen::~PlanScreen() = default;

PlanView *PlanScreen::view() const
{
    return m_body->shown() == AsyncValueViewBase::Shown::Data ? qobject_cast<PlanView *>(m_body->currentWidget())
                                                               : nullptr;
}

void PlanScreen::followKey(const std::optional<PlanKey> &key)
{
    if (key)
        m_body->setLoadingLabel(QStringLiteral("Dienstplan %1 wird geladen …").arg(formatYearMonth(key->month)));
    if (const std::optional<PlanKey> left = m_member->key(); left && key && *left != *key) {
        m_leftMonth->follow(*left);
    }
    m_moving = true;
    const bool moved = m_member->follow(key);
    m_moving = false;
    if (key || (!moved && m_body->shown() == AsyncValueViewBase::Shown::Empty))
        return;
    m_plan = nullptr;
    if (m_wideHeader)
        m_wideHeader->setPlan(m_plan);
    if (m_narrowHeader)
        m_narrowHeader->setPlan(std::nullopt, m_plan);
    const QPointer<PlanView> before = view();
    m_body->showEmpty(new EmptyState(Icon::CalendarMonth, QStringLiteral("Noch keine Station"),
                                     QStringLiteral("Sobald du einer Station zugeordnet bist, erscheint hier der "
                                                    "Monatsplan.")));
    retireIfReplaced(before);
}

void PlanScreen::onMember(const AsyncValue<MonthPlanPtr> &value)
{
    m_plan = value.hasValue() ? value.value() : nullptr;
    // A failed refetch behind a shown plan: the plan stays, the failure is told once.
    if (!m_moving && value.hasError() && m_plan && isVisible() && !isUnauthorized(value.error()))
        showErrorSnackBar(this, value.error());
    if (m_wideHeader)
        m_wideHeader->setPlan(m_plan);
    if (m_narrowHeader)
        m_narrowHeader->setPlan(m_member->key(), m_plan);
    const QPointer<PlanView> before = view();
    m_body->setValue(value);
    retireIfReplaced(before);
    // A new view, or the narrow header's bar made for the plan, comes last in
    // Qt's Tab chain (after the navigation); Tab goes as the screen is read.
    setTabOrderByLayout(this);
}

void PlanScreen::retireIfReplaced(const QPointer<PlanView> &before) const
{
    // It goes with the next turn of the event loop; work queued for it meanwhile
    // (a build after its neighbours) would only hold up the page that replaces it.
    if (before && view() != before)
        before->state().retire();
}

QWidget *PlanScreen::showPlan(const MonthPlanPtr &plan, QWidget *current)
{
    const PlanKey key = *m_member->key();
    if (auto *view = qobject_cast<PlanView *>(current); view && view->key() == key) {
        view->setPlan(plan);
        return view;
    }
    // Placed at once: the view picks its layout from the window it is in.
    return new PlanView(m_scope, key, plan, m_body);
}

void PlanScreen::rebuildHeader()
{
    delete m_header;
    m_wideHeader = nullptr;
    m_narrowHeader = nullptr;
    if (m_wide) {
        m_wideHeader = new PlanHeaderRow(m_scope, this);
        m_wideHeader->setPlan(m_plan);
        m_header = m_wideHeader;
    } else {
        m_narrowHeader = new NarrowPlanHeader(m_scope, this);
        m_narrowHeader->setPlan(m_member->key(), m_plan);
        m_header = m_narrowHeader;
    }
    m_column->insertWidget(0, m_header);
    // Made after the plan below it: Tab goes through the header first, as it is read.
    setTabOrderByLayout(this);
}

void PlanScreen::rebuildPrompt()
{
    // The slot's widget comes from sign-in; its margins follow the layout.
    const ShellServices services = m_scope.read(shellServicesProvider);
    if (!services.emailPrompt)
        return;
    delete m_prompt;
    m_prompt = services.emailPrompt(m_scope, m_wide, m_promptSlot);
    m_promptSlot->layout()->addWidget(m_prompt);
    m_promptSlot->show();
}

void PlanScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = isWide(this);
    if (wide != m_wide) {
        m_wide = wide;
        rebuildHeader();
        rebuildPrompt();
    }
}
