#include "core/qr/qr_encoder.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <stdexcept>

namespace {

// The writer's 0–8 scale: 0–2 give L, 3–4 M, 5–6 Q, 7–8 H in the symbol.
int eccScaleOf(QrErrorLevel level)
{
    switch (level) {
    case QrErrorLevel::Low:
        return 1;
    case QrErrorLevel::Medium:
        return 4;
    case QrErrorLevel::Quartile:
        return 6;
    case QrErrorLevel::High:
        return 8;
    }
    return 4;
}

} // namespace

std::optional<QrModules> encodeQrModules(const QString &text, QrErrorLevel level)
{
    if (text.isEmpty())
        return std::nullopt;
    ZXing::BitMatrix matrix;
    try {
        // Width and height 0 with no margin: one pixel per module.
        matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                     .setEncoding(ZXing::CharacterSet::UTF8)
                     .setEccLevel(eccScaleOf(level))
                     .setMargin(0)
                     .encode(text.toStdString(), 0, 0);
    } catch (const std::exception &) {
        return std::nullopt; // too long for the largest symbol
    }
    if (matrix.width() <= 0 || matrix.width() != matrix.height())
        return std::nullopt;
    QrModules modules;
    modules.side = matrix.width();
    modules.dark.reserve(modules.side * modules.side);
    for (int y = 0; y < modules.side; ++y) {
        for (int x = 0; x < modules.side; ++x)
            modules.dark.append(matrix.get(x, y));
    }
    return modules;
}
