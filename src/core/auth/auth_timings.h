#pragma once
// The waits of the sign-in and join pages in one place, so that tests
// replace them with short ones instead of waiting for real seconds.
#include "core/state/provider.h"

#include <chrono>

struct AuthTimings {
    std::chrono::milliseconds slowStartHint{5000};   // splash: until the slow-start hint
    std::chrono::milliseconds keyringWaitHint{800};  // splash: a keyring read this long pending is waiting for the user
    std::chrono::milliseconds unreachableTick{1000}; // unreachable page: one countdown step
    std::chrono::milliseconds probeDebounce{600};    // server switcher: quiet time before a probe
    std::chrono::milliseconds magicLinkPoll{2000};   // e-mail sign-in: asks whether the link was opened
    std::chrono::milliseconds magicLinkTick{1000};   // e-mail sign-in: one second of the resend wait
    std::chrono::milliseconds pendingRefresh{30000}; // pending page: the silent look at the join request
    std::chrono::milliseconds verifyCooldownTick{1000}; // verification: one second of the resend wait
};

extern const Provider<AuthTimings> authTimingsProvider;
