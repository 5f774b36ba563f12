#pragma once

// The one source of "now" for everything that stores or compares times.
// Tests replace it (a fixed, steppable clock plugs in here).

#include "core/state/provider.h"

#include <QDateTime>

#include <functional>

using ProgramClock = std::function<QDateTime()>;

inline const Provider<ProgramClock> clockProvider(QStringLiteral("clock"), [](Ref &) -> ProgramClock {
    return [] { return QDateTime::currentDateTime(); };
});

// The clock's time, or the system's when the clock gives none.
[[nodiscard]] inline QDateTime programNow(ProviderScope &scope)
{
    const ProgramClock clock = scope.read(clockProvider);
    return clock ? clock() : QDateTime::currentDateTime();
}
