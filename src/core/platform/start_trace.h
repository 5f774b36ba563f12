#pragma once

// Marks on the way to the first frame, for finding where a start spends its
// time. Silent unless VELMORANTHIX_START_TRACE is set; then each mark prints
// "start trace <what> ms <X>" to stderr, X on the monotonic clock, so the
// host's marks and the library's line up:
//
//   VELMORANTHIX_START_TRACE=1 QT_QPA_PLATFORM=offscreen build/ci/bin/velmoranthix_app
//
// Header-only: the host and the library each use it without linking the other.

#include <chrono>
#include <cstdio>
#include <cstdlib>

inline void startTrace(const char *what)
{
    static const bool enabled = std::getenv("VELMORANTHIX_START_TRACE") != nullptr;
    if (!enabled)
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const double ms = double(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) / 1000.0;
    std::fprintf(stderr, "start trace %s ms %.3f\n", what, ms);
}
