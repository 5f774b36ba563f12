#pragma once

class PlatformRegistry;

// Registers this platform's adapters with the application, in the order the
// application expects to find them.
void registerPlatformPlugins(PlatformRegistry &registry);
