#pragma once

// The one source of "now" for everything that stores or compares times.
// Tests replace it (a fixed, steppable clock plugs in here).

#include "core/state/provider.h"

#include <QDateTime>

#include <functional>

using ProgramClock = std::function<QDateTime()>;

extern const Provider<ProgramClock> clockProvider;

// The clock's time, or the system's when the clock gives none.
[[nodiscard]] QDateTime programNow(ProviderScope &scope);
