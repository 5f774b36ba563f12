/*
 * Builds an AuthTimings holding the defaults its members are declared with.
 */
#include "core/auth/auth_timings.h"

const Provider<AuthTimings> authTimingsProvider(QStringLiteral("authTimings"), [](Ref &) { return AuthTimings{}; });
