// Runs the seeds through a fuzz target without libFuzzer, so that every
// build (also one with GCC and no sanitizer) replays them:
//   fuzz_replay <target> <corpus folder>...
// Each file is one input; a folder that does not exist holds none. A crash,
// an uncaught exception or a target that does not return 0 fails the run;
// so do folders without any input.

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

using FuzzEntry = int (*)(const std::uint8_t *, std::size_t);

#define VELMORANTHIX_FUZZ_TARGET(name) extern "C" int velmoranthix_fuzz_##name(const std::uint8_t *, std::size_t);
#include "fuzz_targets.inc"
#undef VELMORANTHIX_FUZZ_TARGET

namespace {

struct Target {
    const char *name;
    FuzzEntry entry;
};

#define VELMORANTHIX_FUZZ_TARGET(name) {#name, velmoranthix_fuzz_##name},
constexpr Target kTargets[] = {
#include "fuzz_targets.inc"
};
#undef VELMORANTHIX_FUZZ_TARGET

} // namespace

int main(int argc, char **argv)
{
    // Some readers use Qt's text codecs, settings and pictures: an application object gives them their defaults.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <target> <corpus folder>...\n", argv[0]);
        return 2;
    }
    FuzzEntry entry = nullptr;
    for (const Target &target : kTargets) {
        if (std::strcmp(target.name, argv[1]) == 0)
            entry = target.entry;
    }
    if (!entry) {
        std::fprintf(stderr, "unknown target %s\n", argv[1]);
        return 2;
    }
    QFileInfoList files;
    for (int i = 2; i < argc; ++i)
        files += QDir(QString::fromLocal8Bit(argv[i])).entryInfoList(QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no inputs for %s\n", argv[1]);
        return 1;
    }
    int failures = 0;
    for (const QFileInfo &info : files) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(info.filePath()));
            ++failures;
            continue;
        }
        const QByteArray input = file.readAll();
        std::fprintf(stderr, "%s: %s (%lld bytes)\n", argv[1], qPrintable(info.fileName()), qlonglong(input.size()));
        if (entry(reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size())) != 0) {
            std::fprintf(stderr, "  refused with a non-zero result\n");
            ++failures;
        }
    }
    std::fprintf(stderr, "%s: %lld inputs, %d failed\n", argv[1], qlonglong(files.size()), failures);
    return failures == 0 ? 0 : 1;
}
