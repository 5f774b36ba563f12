#pragma once

// The program's side of core/stacks: loads data/libapp_stacks.so on first
// use, from any thread, and defines the stacks' functions (the HTTP client,
// the QR codec, the SVG drawing, the PDF view) by forwarding to it. Only `app` links this; tests
// and tools link core_stacks instead.

#include <QString>

#include <memory>

class PdfDocuments;
class SecureStorage;
struct AppStacks;

// The folder of the module (the program's data folder); set before first use.
// Once the module is loaded, later folders are not looked at.
void setAppStacksDir(const QString &dir);

// The module's table, loaded on the first call; null when it cannot be loaded
// (logged once). Thread-safe.
[[nodiscard]] const AppStacks *appStacks();
[[nodiscard]] bool appStacksLoaded();

// The desktop keyring, reached only after the first frame (the session's
// restore asks before it): failures when the module is missing are
// SecureStorageError, and it then reports itself as not persistent.
[[nodiscard]] std::shared_ptr<SecureStorage> makeLateSecureStorage();
// PDF output through the module, loaded when a document is first printed,
// saved or shown; failures when it is missing are PdfDocumentError.
[[nodiscard]] std::shared_ptr<PdfDocuments> makeLatePdfDocuments();
