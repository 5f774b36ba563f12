#pragma once

// The sick report: for oneself, or by a lead for a person of the plan.

#include "core/models/common_models.h"

#include <optional>

class ProviderScope;
class QWidget;

void openSickReport(QWidget *context, ProviderScope &scope, std::optional<UserRef> person = std::nullopt,
                    std::optional<qint64> stationId = std::nullopt);
