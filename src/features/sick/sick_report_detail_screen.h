#pragma once

// The member's own view of one sick report, a page over the whole window.

#include "core/models/sick_models.h"

#include <functional>
#include <optional>

class ProviderScope;
class QWidget;

// Opens the page for reportId; report, when handed in, shows until the fresh
// one is loaded. onClosed runs when the page is left.
void openSickReportDetail(QWidget *context, ProviderScope &scope, qint64 reportId,
                          const std::optional<SickReportDto> &report = std::nullopt,
                          std::function<void()> onClosed = {});
