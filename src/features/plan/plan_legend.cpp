#include "features/plan/plan_legend.h"

ModalOverlay *showPlanLegend(QWidget *, ProviderScope &)
{
    return nullptr;
}
