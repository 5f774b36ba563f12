/*
 * Hands out the local system time through a provider; programNow() tests the function first, since
 * calling an empty one throws.
 */
#include "core/settings/program_clock.h"

const Provider<ProgramClock> clockProvider(QStringLiteral("clock"), [](Ref &) -> ProgramClock {
    return [] { return QDateTime::currentDateTime(); };
});

QDateTime programNow(ProviderScope &scope)
{
    const ProgramClock clock = scope.read(clockProvider);
    return clock ? clock() : QDateTime::currentDateTime();
}
