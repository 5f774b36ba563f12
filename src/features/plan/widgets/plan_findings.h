#pragma once

// The finding counts of a plan as chips, and the findings view that picks
// one finding to go to.

#include "core/models/common_models.h"
#include "core/models/validation_models.h"
#include "features/plan/plan_keys.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class FlowLayout;
class ProviderScope;
enum class Severity;

namespace QCoro {
template<typename T>
class Task;
}

// One chip per severity with findings; a tap passes its severity.
class ValidationChips final : public QWidget {
    Q_OBJECT

public:
    ValidationChips(ValidationSummaryDto summary, std::function<void(std::optional<Severity>)> onTap, bool compact,
                    QWidget *parent = nullptr);

    void setSummary(const ValidationSummaryDto &summary);
    [[nodiscard]] static bool hasAny(const ValidationSummaryDto &summary);

private:
    FlowLayout *m_flow;
    std::function<void(std::optional<Severity>)> m_onTap;
    bool m_compact;
};

// Completes with the finding the user picked, or none.
QCoro::Task<std::optional<Finding>> showPlanFindings(QPointer<QWidget> context, ProviderScope &scope, PlanKey key,
                                                     std::optional<Severity> severity);
