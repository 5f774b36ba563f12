/*
 * Supplies the default providers for joining by QR code, a torch controller and the flow that
 * reads a code from an image. The controller keeps request and state apart: toggle() runs the
 * attached action and leaves the lit flag alone, which report() sets.
 */
#include "core/qr/join_platform.h"

#include "core/qr/join_platform_plugins.h"
#include "core/widgets/snack_bar.h"

JoinCapabilities JoinCapabilities::of()
{
    // No desktop platform here scans with a camera.
    return JoinCapabilities{.cameraScan = false};
}

void QrTorchController::attach(Action action)
{
    m_action = std::move(action);
    // Emitted on every attach, even when the lit flag stays as it was.
    Q_EMIT changed();
}

void QrTorchController::report(bool lit)
{
    // Starting from false, report(true) emits once and a second report(true) emits nothing.
    if (m_on == lit) {
        return;
    }
    m_on = lit;
    Q_EMIT changed();
}

QCoro::Task<void> QrTorchController::toggle()
{
    if (!m_action) {
        co_return;
    }
    const Action action = m_action; // a re-attach while it runs must not free it
    co_await action();
}

const Provider<JoinCapabilities> joinCapabilitiesProvider(
    QStringLiteral("joinCapabilities"), [](Ref &) { return JoinCapabilities::of(); });

const Provider<std::shared_ptr<QrImageScanner>> qrImageScannerProvider(
    QStringLiteral("qrImageScanner"),
    [](Ref &) -> std::shared_ptr<QrImageScanner> { return std::make_shared<PluginQrImageScanner>(); });

const Provider<std::shared_ptr<SystemSettingsLauncher>> systemSettingsLauncherProvider(
    QStringLiteral("systemSettingsLauncher"),
    [](Ref &) -> std::shared_ptr<SystemSettingsLauncher> { return std::make_shared<PluginSystemSettingsLauncher>(); });

const Provider<QrCameraBuilder> qrCameraBuilderProvider(
    QStringLiteral("qrCameraBuilder"), [](Ref &) { return QrCameraBuilder{}; });

QCoro::Task<std::optional<QString>> pickQrFromImage(QPointer<QWidget> context, ProviderScope &scope)
{
    const std::shared_ptr<QrImageScanner> scanner = scope.read(qrImageScannerProvider);
    std::optional<QString> text;
    try {
        const std::optional<QString> path = co_await scanner->pickImage(context.data());
        // No chosen image ends quietly with none, unlike the two cases below, which show a
        // message.
        if (!path) {
            co_return std::nullopt;
        }
        text = co_await scanner->decode(*path);
    } catch (...) {
        // The widget may have been deleted while the picker or the decoder was awaited, which
        // leaves this pointer null.
        if (context) {
            showErrorMessage(context, kQrImageUnreadableText);
        }
        co_return std::nullopt;
    }
    // Decoding worked but found no code, so the text differs from the one for an exception.
    if (!text) {
        if (context) {
            showErrorMessage(context, kQrNoCodeFoundText);
        }
        co_return std::nullopt;
    }
    co_return text;
}
