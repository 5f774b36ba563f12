#pragma once
// The full page for scanning a login code's QR picture with the camera.
// Where camera scanning is not available (this platform) it shows the
// "unsupported" panel and offers a picture or the typed code instead. It
// closes with a login-code link, a station-code link, the wish to type the
// code, or nothing.
#include "core/join/join_link.h"
#include "core/qr/join_platform.h"
#include "core/join/login_code.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class ProviderScope;
class QLabel;
class QPushButton;

struct JoinQrResult {
    std::optional<LoginCodeLink> loginCode;
    std::optional<JoinLink> joinLink;
    bool typeCode = false; // "Code eingeben"
    [[nodiscard]] bool isEmpty() const { return !loginCode && !joinLink && !typeCode; }
};

// Corner brackets and a middle line over the scan area; lets all input through.
class ScanFrame final : public QWidget {
    Q_OBJECT
public:
    explicit ScanFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class JoinQrPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScanAreaSide = 260;

    explicit JoinQrPage(ProviderScope &scope, QWidget *parent = nullptr);

    // A scanned or opened text; one the camera reports again is handled once.
    void handle(const QString &text);
    [[nodiscard]] std::optional<QrCameraFailure> effectiveFailure() const;
    [[nodiscard]] QrTorchController *torch() const { return m_torch; }

signals:
    void closed(const JoinQrResult &result);

private:
    void showFailure(QrCameraFailure failure);
    void refresh();
    void fromPhotos();
    QCoro::Task<void> fromPhotosTask();
    void finish(JoinQrResult result);

    ProviderScope &m_scope;
    bool m_cameraScan = false;
    QrTorchController *m_torch;
    std::optional<QrCameraFailure> m_cameraFailure;
    std::optional<QString> m_message;
    std::optional<QString> m_lastCode;
    bool m_closed = false;

    QWidget *m_scanArea;
    QWidget *m_camera = nullptr;
    QWidget *m_failurePanel = nullptr;
    QLabel *m_messageText;
    QPushButton *m_torchButton;
};
