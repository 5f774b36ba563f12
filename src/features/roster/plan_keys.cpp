/*
 * Builds readable texts for the roster keys and reduces a moment to its local day.
 */
#include "features/roster/plan_keys.h"

#include "core/models/json_utils.h"

#include <QDateTime>

QString PlanKey::toString() const
{
    return QStringLiteral("PlanKey(%1, %2)").arg(stationId).arg(month.toString());
}

// Converting before dropping the time matters near midnight: 23:30 UTC is already the next day at
// UTC+1.
CellRef::CellRef(qint64 userId, const QDateTime &moment) : userId(userId), date(moment.toLocalTime().date()) {}

QString CellRef::toString() const
{
    return QStringLiteral("CellRef(%1, %2)").arg(userId).arg(dateToJson(date));
}

QString PlanFocus::toString() const
{
    const QString person = m_userId ? QString::number(*m_userId) : QStringLiteral("null");
    return QStringLiteral("PlanFocus(%1, %2)").arg(dateToJson(m_day), person);
}
