#pragma once

// The libraries the first frame does not need — HTTP (QtNetwork), the
// keyring (qtkeychain), PDF and printing (QtPdf, QtPrintSupport), QR codes
// (zxing) and SVG drawings (QtSvg) — behind one table of functions. The
// program loads them from data/libapp_stacks.so after its first frame, or
// with its first HTTP exchange when that comes sooner (core/stacks_loader);
// tests and tools link core_stacks and call the functions directly.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class HttpClient;
class PdfDocuments;
class QWidget;
class SecureStorage;
struct QrModules;
enum class QrErrorLevel;

struct AppStacks {
    // Raised with every change of the table: a module of another build is refused.
    static constexpr int kVersion = 3;
    int version = kVersion;
    std::shared_ptr<HttpClient> (*httpClient)() = nullptr;
    std::shared_ptr<SecureStorage> (*secureStorage)() = nullptr;
    std::shared_ptr<PdfDocuments> (*pdfDocuments)() = nullptr;
    QWidget *(*pdfDocumentView)(const QByteArray &pdf, QWidget *parent, std::function<void()> onUnreadable) = nullptr;
    std::optional<QrModules> (*encodeQr)(const QString &text, QrErrorLevel level) = nullptr;
    std::optional<QImage> (*prepareQrSearch)(const QByteArray &bytes) = nullptr;
    std::optional<QString> (*decodeQr)(const QByteArray &bytes) = nullptr;
    QImage (*svgPicture)(const QByteArray &svg, int pixels) = nullptr;
};

// The module's one exported function.
inline constexpr auto kAppStacksEntry = "velmoranthix_app_stacks";
using AppStacksEntry = const AppStacks *(*)();

// The table over the implementations linked into this binary.
[[nodiscard]] const AppStacks &linkedAppStacks();
