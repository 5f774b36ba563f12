// The entry of data/libapp_stacks.so: the table of the stacks that the
// program loads after its first frame (core/stacks/app_stacks.h).

#include "core/stacks/app_stacks.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const AppStacks *velmoranthix_app_stacks()
{
    return &linkedAppStacks();
}
