#include "features/plan/widgets/plan_findings.h"

#include "core/models/common_enums.h"
#include "core/models/plan_models.h"
#include "core/state/provider.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/flow_layout.h"
#include "features/plan/widgets/editor_frame.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/severity_marks.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_providers.h"

#include <QCoro/QCoroTask>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

constexpr int kValidationChipGap = 8;
constexpr int kPlanFindingsWidth = 760;

} // namespace

ValidationChips::ValidationChips(ValidationSummaryDto summary, std::function<void(std::optional<Severity>)> onTap,
                                 bool compact, QWidget *parent)
    : QWidget(parent), m_flow(new FlowLayout(kValidationChipGap, kValidationChipGap, this)), m_onTap(std::move(onTap)), m_compact(compact)
{
    setObjectName(QStringLiteral("validation-chips"));
    m_flow->setContentsMargins(0, 0, 0, 0);
    setSummary(summary);
}

void ValidationChips::setSummary(const ValidationSummaryDto &summary)
{
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        retireContent(item->widget());
        delete item;
    }
    const std::array counts{std::pair{Severity::Violation, summary.violations},
                            std::pair{Severity::Warning, summary.warnings},
                            std::pair{Severity::Unclear, summary.unclear}, std::pair{Severity::Info, summary.infos}};
    for (const auto &[severity, count] : counts) {
        if (count <= 0)
            continue;
        auto *chip = new SeverityBadge(
            severity, int(count), m_compact,
            [this, severity] {
                if (m_onTap)
                    m_onTap(severity);
            },
            this);
        chip->setObjectName(QStringLiteral("finding-chip-") + wireValue(severity));
        m_flow->addWidget(chip);
    }
    updateGeometry();
}

bool ValidationChips::hasAny(const ValidationSummaryDto &summary)
{
    return summary.violations > 0 || summary.warnings > 0 || summary.unclear > 0 || summary.infos > 0;
}

QCoro::Task<std::optional<Finding>> showPlanFindings(QPointer<QWidget> context, ProviderScope &scope, PlanKey key,
                                                     std::optional<Severity> severity)
{
    if (!context)
        co_return std::nullopt;
    QList<Finding> findings;
    const AsyncValue<MonthPlanPtr> held = scope.read(planControllerProvider(key));
    if (held.hasValue() && held.value()) {
        for (const Finding &finding : visibleFindings(held.value()->validation(), scope.read(planShowsStaffingProvider))) {
            if (!severity || finding.severity == *severity)
                findings.push_back(finding);
        }
    }
    // Picking a finding comes with the findings view; until then the sheet only lists them.
    // Named before the wait: GCC 12 destroys a closure made inside a co_await expression twice.
    SheetBuilder builder = [findings](ModalOverlay *, std::function<void()> close) {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("plan-findings"));
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(12);
            column->addWidget(new PanelHeading(QStringLiteral("Prüfung"), QStringLiteral("Auffälligkeiten"),
                                               std::move(close), content));
            column->addWidget(new FindingCardList(findings, QStringLiteral("Keine Auffälligkeiten."), content));
            column->addStretch(1);
            return content;
        };
    const AdaptiveSheetOptions options{.maxWidth = kPlanFindingsWidth};
    co_await awaitAdaptiveSheet(context, std::move(builder), options);
    co_return std::nullopt;
}
