#include "features/plan/plan_screen.h"

#include "core/api/api_exception.h"
#include "core/format/formatters.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/shell/shell_services.h"
#include "core/state/provider.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_providers.h"
#include "features/plan/plan_view.h"
#include "features/plan/widgets/plan_header.h"

#include <QProgressBar>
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

} // namespace

PlanScreen::PlanScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope), m_guard(&scope)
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
    m_bodyHost = new QWidget(this);
    m_bodyHost->setObjectName(QStringLiteral("plan-body-host"));
    auto *hostColumn = new QVBoxLayout(m_bodyHost);
    hostColumn->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_promptSlot);
    m_column->addWidget(m_bodyHost, 1);

    m_progress = new QProgressBar(m_bodyHost);
    m_progress->setObjectName(QStringLiteral("plan-reloading"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { border-radius: 0px; max-height: 2px; }"
                                             "QProgressBar::chunk { border-radius: 0px; }"));
    m_progress->hide();

    rebuildHeader();
    const auto follow = [this](const auto &) { followKey(); };
    m_subscriptions.push_back(scope.listen(currentStationProvider, follow));
    m_subscriptions.push_back(scope.listen(currentPlanKeyProvider, follow));
    m_subscriptions.push_back(scope.listen(planMonthProvider, follow));
    followKey();
}

PlanScreen::~PlanScreen() = default;

void PlanScreen::followKey()
{
    if (!m_guard)
        return;
    const std::optional<PlanKey> key =
        m_scope.read(currentStationProvider) ? m_scope.read(currentPlanKeyProvider) : std::nullopt;
    if (m_body != Body::None && key == m_key && (m_member || !key))
        return;
    m_key = key;
    m_member.reset();
    m_plan = nullptr;
    m_loading = false;
    if (m_key) {
        m_member = std::make_unique<ProviderSubscription>(m_scope.listen(
            planControllerProvider(*m_key), [this](const AsyncValue<MonthPlanPtr> &) { onMember(true); }));
    }
    onMember(false);
}

void PlanScreen::onMember(bool changed)
{
    if (!m_guard)
        return;
    std::exception_ptr failure;
    if (m_key) {
        const AsyncValue<MonthPlanPtr> value = m_scope.read(planControllerProvider(*m_key));
        m_plan = value.hasValue() ? value.value() : nullptr;
        m_loading = value.isLoading();
        failure = value.hasError() ? value.error() : nullptr;
        // A failed refetch behind a shown plan: the plan stays, the failure is told once.
        if (changed && failure && m_plan && isVisible() && !isUnauthorized(failure))
            showErrorSnackBar(this, failure);
    }
    if (m_wideHeader)
        m_wideHeader->setPlan(m_plan);
    if (m_narrowHeader)
        m_narrowHeader->setPlan(m_key, m_plan);

    if (!m_key) {
        if (m_body != Body::Empty) {
            replaceBody(new EmptyState(Icon::CalendarMonth, QStringLiteral("Noch keine Station"),
                                       QStringLiteral("Sobald du einer Station zugeordnet bist, erscheint hier der "
                                                      "Monatsplan.")),
                        Body::Empty);
        }
    } else if (!m_plan && failure) {
        QPointer<ProviderScope> guard = m_guard;
        const PlanKey key = *m_key;
        replaceBody(new ErrorView(
                        failure,
                        [guard, key] {
                            if (guard)
                                guard->invalidate(planControllerProvider(key));
                        },
                        QStringLiteral("Dienstplan konnte nicht geladen werden")),
                    Body::Error);
    } else if (!m_plan) {
        if (m_body != Body::Loading) {
            replaceBody(new LoadingView(QStringLiteral("Dienstplan %1 wird geladen …").arg(formatYearMonth(m_key->month)),
                                        SkeletonVariant::Roster),
                        Body::Loading);
        }
    } else if (m_body == Body::View && m_view && m_view->key() == *m_key) {
        m_view->setPlan(m_plan);
    } else {
        auto *view = new PlanView(m_scope, *m_key, m_plan, m_bodyHost);
        replaceBody(view, Body::View);
        m_view = view;
    }
    m_progress->setVisible(m_body == Body::View && m_loading);
    placeProgress();
}

void PlanScreen::replaceBody(QWidget *widget, Body kind)
{
    if (m_bodyWidget) {
        m_bodyWidget->hide();
        m_bodyWidget->deleteLater();
    }
    m_view = nullptr;
    m_bodyWidget = widget;
    m_body = kind;
    m_bodyHost->layout()->addWidget(widget);
    widget->show();
    m_progress->raise();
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
        m_narrowHeader->setPlan(m_key, m_plan);
        m_header = m_narrowHeader;
    }
    m_column->insertWidget(0, m_header);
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
    placeProgress();
}

void PlanScreen::placeProgress()
{
    m_progress->setGeometry(0, 0, m_bodyHost->width(), 2);
    m_progress->raise();
}
