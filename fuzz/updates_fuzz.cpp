// Feeds arbitrary bytes through the readers of the update service: the
// answer to an update check (as the service sends it, under both address
// rules), the release in it, and the version texts of the service, the
// preferences and the Windows package. The answer may be refused with
// UpdateCheckException only; any other exception, a crash or undefined
// behaviour is a finding.

#include "fuzz_support.h"

#include "core/models/json_utils.h"
#include "core/updates/app_version.h"
#include "core/updates/update_repository.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

void readVersion(const QString &text)
{
    const AppVersion installed = *AppVersion::tryParse(QStringLiteral("1.0.1"));
    // A test build: its label is compared part by part.
    const AppVersion labelled = *AppVersion::tryParse(QStringLiteral("1.0.1-beta.2+7"));
    if (const auto version = AppVersion::tryParse(text)) {
        (void)version->display();
        (void)version->displayWithBuild();
        (void)AppVersion::tryParse(version->toString());
        (void)version->compareWithBuild(installed);
        (void)version->compareWithBuild(labelled);
        (void)labelled.compareVersion(*version);
        (void)qHash(*version);
    }
    (void)AppVersion::fromParts(text, QStringLiteral("42"));
    (void)AppVersion::fromParts(QStringLiteral("1.2.3"), text);
    (void)packageVersionFromFullName(text);
    (void)installedVersion(text, text, text);
    (void)isPackagedExecutable(text, text);
}

void readAnswer(const QByteArray &body, UpdateAddressRule rule)
{
    const AppVersion installed = *AppVersion::tryParse(QStringLiteral("1.0.1"));
    try {
        const UpdateCheckResult result = readUpdateCheckBody(body, rule);
        (void)result.latest.key();
        (void)qHash(result.latest);
        (void)isAllowedUpdateAddress(result.latest.downloadUrl, rule);
        (void)updateCheckOutcome(result, installed);
    } catch (const UpdateCheckException &error) {
        (void)error.toString();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz_support::silenceLogs();
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    readAnswer(body, UpdateAddressRule::HttpsOnly);
    readAnswer(body, UpdateAddressRule::AllowPlainHttp);
    readVersion(QString::fromUtf8(body));
    return 0;
}
