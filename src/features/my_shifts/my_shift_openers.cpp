/*
 * Defines the default value: a struct whose openers are all empty functions.
 */
#include "features/my_shifts/my_shift_openers.h"

const Provider<MyShiftOpeners> myShiftOpenersProvider(QStringLiteral("myShiftOpeners"),
                                                      [](Ref &) { return MyShiftOpeners{}; });
