#pragma once

// Work that must not hold back the window's first frame waits here: the
// session bus, the keyring and the libraries loaded after the frame. The
// gate is open unless the program's host holds it until its window has shown
// the first frame, so tests and tools never wait.
//
//   co_await afterFirstFrame();
//   connectBus();

#include <QCoro/QCoroTask>

// Called by the application's entry before it builds the root.
void holdUntilFirstFrame();
// Opens the gate (again a no-op once open) and resumes everything waiting.
void releaseAfterFirstFrame();
[[nodiscard]] bool isAfterFirstFrame();
// Completes at once when the gate is open.
[[nodiscard]] QCoro::Task<void> afterFirstFrame();
