#pragma once

// The colleagues who could stand in on one day of a sick report, and the
// requests to them.

#include <functional>

class ProviderScope;
class QWidget;
struct SickDayDto;
struct SickReportDto;

// The whole list: a dialog on wide windows, a bottom sheet on narrow ones.
// onClosed runs when it is closed.
void showCoverSuggestions(QWidget *context, ProviderScope &scope, const SickReportDto &report, const SickDayDto &day,
                          std::function<void()> onClosed = {});
