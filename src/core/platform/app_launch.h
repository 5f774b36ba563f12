#pragma once

// What the host program hands to the application library's entry point.
// Both sides are built by the same compiler from this header.

#include <functional>
#include <string>
#include <vector>

class QWidget;

struct AppLaunch {
    QWidget *window = nullptr;                 // the main window; the application fills it
    std::vector<std::string> arguments;        // UTF-8, without the program path
    std::string dataDir;                       // the fonts, icons and translations
    std::string moduleDir;                     // libapp.so and libapp_stacks.so
    // Runs a step right after the window's first frame, ahead of other queued
    // work; for what that frame does not show. Called before the entry returns.
    std::function<void(std::function<void()>)> afterFirstFrame;
};

// Returns 0 when the application's root is in place; anything else means the
// user interface could not be created.
using AppEntryFunction = int (*)(const AppLaunch *launch);
inline constexpr const char *kAppEntrySymbol = "velmoranthix_app_main";
