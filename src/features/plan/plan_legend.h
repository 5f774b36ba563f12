#pragma once

// The legend of the roster's marks, drawn with the grid's own painters, in an
// adaptive sheet of at most 480 px (key "plan-legend"). The staffing entries
// appear only to those who see the staffing.

class ModalOverlay;
class ProviderScope;
class QWidget;

ModalOverlay *showPlanLegend(QWidget *context, ProviderScope &scope);
