#pragma once

// The Windows package identity of the running process. The two-call
// protocol of the system's package-name functions is portable (and tested
// with a fake function); the system functions themselves exist on Windows only.
//
//   const std::optional<QString> family = currentPackageFamilyName();   // Windows
//   readPackageName(fakeFunction);                                     // tests

#include <QString>

#include <optional>

// The shape of GetCurrentPackageFamilyName and GetCurrentPackageFullName:
// a length in UTF-16 units (in and out) and a buffer, a 32-bit result.
using PackageNameFunction = quint32 (*)(quint32 *length, char16_t *buffer);

// The system's "buffer too small": the first call's answer for a process with identity.
inline constexpr quint32 kPackageNameBufferTooSmall = 122;

// Asks with length 0 for the length, then with a zero-filled buffer of that
// size; none without identity, on any failure and for an empty text.
[[nodiscard]] std::optional<QString> readPackageName(PackageNameFunction function);

#ifdef Q_OS_WIN
// From kernel32 by name, so that a system without the functions answers none.
[[nodiscard]] std::optional<QString> currentPackageFamilyName();
[[nodiscard]] std::optional<QString> currentPackageFullName();
// ShellExecuteW with "open"; true when the shell reported a start (a result above 32).
[[nodiscard]] bool shellOpen(const QString &path);
#endif
