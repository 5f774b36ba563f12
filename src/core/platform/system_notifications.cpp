/*
 * Reads the environment afresh on each call; no answer is cached.
 */
#include "core/platform/system_notifications.h"

#include <QtGlobal>

bool systemServicesSwitchedOff()
{
    return !qEnvironmentVariableIsEmpty("VELMORANTHIX_NO_SYSTEM_SERVICES");
}
