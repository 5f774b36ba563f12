#include "features/activity/widgets/log_station_view.h"

#include "core/models/wire_enum.h"

QString logKindShort(const PlanChange &change)
{
    if (change.status == PlanChangeStatus::Rejected)
        return QStringLiteral("Abgelehnt");
    const bool labelled = change.timeOff && !change.timeOff->accountLabel.isEmpty();
    if (change.kind == PlanChangeKind::TimeOff)
        return labelled ? change.timeOff->accountLabel : QStringLiteral("NG");
    if (change.kind == PlanChangeKind::Vacation)
        return labelled ? change.timeOff->accountLabel : QStringLiteral("Urlaub");
    return enumLabel(change.kind);
}
