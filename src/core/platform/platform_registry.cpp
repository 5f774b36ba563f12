#include "core/platform/platform_registry.h"
#include "core/platform/incoming_links.h"
