/*
 * Tries the parent's console first and creates a new one only when that fails and a debugger is
 * attached.
 */
#include "host/windows/console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

void attachConsoleIfPresent()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent())
        return;
    // Fails if the process already has a console.
    if (!AllocConsole())
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}
