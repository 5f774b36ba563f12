#pragma once

class PlatformRegistry;
class QWidget;

// Registers this platform's adapters with the application, in the order the
// application expects to find them. The main window's visibility is one of them.
void registerPlatformPlugins(PlatformRegistry &registry, QWidget *mainWindow);
