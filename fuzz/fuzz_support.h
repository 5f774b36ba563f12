#pragma once

// What each fuzz target does before its first input: no log lines (writing
// them costs more than the reading under test, and the replay stays quiet).

#include <QLoggingCategory>
#include <QString>

namespace fuzz_support {

inline void silenceLogs()
{
    static const bool silenced = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
        return true;
    }();
    Q_UNUSED(silenced);
}

} // namespace fuzz_support
