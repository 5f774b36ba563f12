// The system half of the package identity and the shell's "open" verb. The
// functions are looked up by name, so a Windows without them answers none.

#include "core/platform/package_identity.h"

#include <windows.h>

#include <string>

namespace {

std::optional<QString> packageName(const char *function)
{
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel)
        return std::nullopt;
    // LONG WINAPI (UINT32 *, PWSTR): the same layout as PackageNameFunction.
    const auto query = reinterpret_cast<PackageNameFunction>(GetProcAddress(kernel, function));
    return readPackageName(query);
}

} // namespace

std::optional<QString> currentPackageFamilyName()
{
    return packageName("GetCurrentPackageFamilyName");
}

std::optional<QString> currentPackageFullName()
{
    return packageName("GetCurrentPackageFullName");
}

bool shellOpen(const QString &path)
{
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (!shell)
        return false;
    using ShellExecuteFunction = HINSTANCE(WINAPI *)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    const auto execute = reinterpret_cast<ShellExecuteFunction>(GetProcAddress(shell, "ShellExecuteW"));
    bool started = false;
    if (execute) {
        const std::wstring file = path.toStdWString();
        const auto result = reinterpret_cast<INT_PTR>(execute(nullptr, L"open", file.c_str(), nullptr, nullptr, 1));
        started = result > 32;
    }
    FreeLibrary(shell);
    return started;
}
