#pragma once

// The list of licences that the about dialog shows. An entry's text is read
// only when the list is first asked for it, with its line breaks kept.
//
//   addLicense(QStringLiteral("IBM Plex Sans"), [dir] { return uiFontLicenseText(dir); });
//   for (const LicenseEntry &entry : registeredLicenses()) show(entry.package, entry.text());

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class LicenseEntry final {
public:
    LicenseEntry(QString package, std::function<QString()> load);

    [[nodiscard]] const QString &package() const { return m_package; }
    // Loaded on first use, then kept.
    [[nodiscard]] QString text() const;

private:
    QString m_package;
    std::shared_ptr<std::function<QString()>> m_load;
    std::shared_ptr<std::optional<QString>> m_text;
};

// For the whole run; the application entry adds the font's licence.
void addLicense(const QString &package, std::function<QString()> load);
[[nodiscard]] QList<LicenseEntry> registeredLicenses();
