#pragma once

// The QR picture of a login code's payload: error correction M, square dark
// modules on white, painted module by module at a whole-pixel module size,
// centred inside the given side and white margin. Assistive technology reads
// only "QR-Code zum Anmelden", never the payload.
//
//   auto *qr = new QrCodeView(created.qrPayload, {.side = 196, .margin = 12});

#include "core/qr/qr_encoder.h"

#include <QWidget>

#include <optional>

class QrCodeView final : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int side = 196;   // of the whole square
        int margin = 12;  // white around the symbol, at least
    };

    QrCodeView(const QString &payload, Look look, QWidget *parent = nullptr);
    ~QrCodeView() override;

    // The edge of one module as painted (0 when nothing could be encoded).
    [[nodiscard]] int moduleSize() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
    std::optional<QrModules> m_modules;
};
