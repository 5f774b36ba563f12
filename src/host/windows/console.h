#pragma once

// Attaches to the parent's console, or opens one under a debugger, so that
// output reaches a terminal. Windows only.
void attachConsoleIfPresent();
