#pragma once

// Tells of every provider build in one scope as it starts (a rebuild too),
// for tests and diagnostics: how often a screen's data is built.
//
//   int builds = 0;
//   setProviderBuildObserver(scope, [&](const ProviderBase &built) { builds += &built == &planProvider; });

#include <functional>

class ProviderBase;
class ProviderScope;

using ProviderBuildObserver = std::function<void(const ProviderBase &)>;

// Replaces the scope's observer; an empty one ends it, and so does the scope.
void setProviderBuildObserver(ProviderScope &scope, ProviderBuildObserver observer);
