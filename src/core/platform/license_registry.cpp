/*
 * Collects licence entries in one process-wide list, in order of registration.
 */
#include "core/platform/license_registry.h"

namespace {

QList<LicenseEntry> &licenseList()
{
    static QList<LicenseEntry> entries;
    return entries;
}

} // namespace

// Copies share the loader and the cached text, so a text read through a returned list is not
// loaded again.
LicenseEntry::LicenseEntry(QString package, std::function<QString()> load)
    : m_package(std::move(package)), m_load(std::make_shared<std::function<QString()>>(std::move(load))),
      m_text(std::make_shared<std::optional<QString>>())
{
}

QString LicenseEntry::text() const
{
    if (!m_text->has_value())
        *m_text = *m_load ? (*m_load)() : QString();
    return **m_text;
}

void addLicense(const QString &package, std::function<QString()> load)
{
    for (const LicenseEntry &entry : licenseList()) {
        // The first registration of a package wins; a later loader is dropped.
        if (entry.package() == package)
            return;
    }
    licenseList().append(LicenseEntry(package, std::move(load)));
}

QList<LicenseEntry> registeredLicenses()
{
    return licenseList();
}
