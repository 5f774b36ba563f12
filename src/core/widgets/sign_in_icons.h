#pragma once
// The symbols of the sign-in form, the login-code form, the e-mail waiting
// view and the QR page, painted so that they take any colour and stay sharp.
#include <QColor>
#include <QIcon>
#include <QPixmap>

enum class SignInIcon {
    Mail,
    MailUnread,
    MailRead,
    Eye,
    EyeOff,
    Image,
    Pin,
    Building,
    Lock,
    ArrowForward,
    ArrowBack,
    Refresh,
    DevMode,
    Copy,
    QrScanner,
    CameraOff,
    Keyboard,
    Photo,
    Torch,
    TorchOff,
    Close,
};

[[nodiscard]] QIcon signInIcon(SignInIcon icon, const QColor &color, int size = 20);
[[nodiscard]] QPixmap signInPixmap(SignInIcon icon, const QColor &color, int size, qreal devicePixelRatio = 2.0);
