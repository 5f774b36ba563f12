// Feeds arbitrary bytes as a picture file through the picture readers: the
// QR search of a chosen picture (as the search sees it, and the code it
// finds) and the sick report's attachment reader, whole and scaled to cover
// a thumbnail. Unreadable or absurd pictures read as none; a crash, an
// exception or undefined behaviour is a finding.

#include "fuzz_support.h"

#include "core/qr/qr_image_decoder.h"
#include "features/sick/widgets/sick_images.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QSize>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz_support::ensureApplication<QGuiApplication>("pictures_fuzz");
    fuzz_support::silenceLogs();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto image = prepareQrSearchImage(bytes))
        (void)image->size();
    (void)decodeQrImageBytes(bytes);
    (void)readSickImage(bytes);
    (void)readSickImage(bytes, QSize(84, 84));
    (void)readSickImage(bytes, QSize(4000, 2));
    return 0;
}
