#pragma once

// What other screens show of the user's own sick reports.
//
//   const QHash<QString, qint64> days = scope.read(mySickDaysProvider);   // "2025-03-07" -> report id

#include "core/state/provider.h"

#include <QHash>
#include <QString>

// Day text to report id of the user's marked or skipped sick days of reports
// not withdrawn. Empty until the sick reports land.
inline const Provider<QHash<QString, qint64>> mySickDaysProvider(QStringLiteral("mySickDays"),
                                                                 [](Ref &) { return QHash<QString, qint64>{}; },
                                                                 ProviderBase::Lifetime::AutoDispose);
