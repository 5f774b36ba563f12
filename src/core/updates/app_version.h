#pragma once

// The version of the program and of the releases the update service offers.
//
//   const auto version = AppVersion::tryParse(QStringLiteral("2.4.1-rc.2+37"));
//   version->display();            // "2.4.1-rc.2"
//   version->isNewerThan(other);   // build numbers included
//
// Equality is by toString(), stricter than ordering: 1.0 and 1.0.0 compare
// as the same version but are not equal.

#include <QList>
#include <QString>

#include <optional>

class AppVersion final {
public:
    // The largest part or build number a version text can carry (nine digits).
    static constexpr qint64 kMaxNumber = 999'999'999;

    // "0"; only for containers that need a default.
    AppVersion() : m_parts{0} {}

    [[nodiscard]] static std::optional<AppVersion> tryParse(const std::optional<QString> &text);
    // The version text with the build number of a separate text; a build text
    // that is no number leaves the parsed version as it is.
    [[nodiscard]] static std::optional<AppVersion> fromParts(const std::optional<QString> &versionText,
                                                            const std::optional<QString> &buildText);

    [[nodiscard]] AppVersion withBuild(std::optional<int> build) const;

    [[nodiscard]] const QList<int> &parts() const { return m_parts; }
    [[nodiscard]] const std::optional<QString> &preRelease() const { return m_preRelease; }
    [[nodiscard]] std::optional<int> build() const { return m_build; }

    [[nodiscard]] QString display() const;
    [[nodiscard]] QString displayWithBuild() const;
    // The form sent to the update service and stored in the preferences.
    [[nodiscard]] QString toString() const;

    // Negative, zero or positive; the build number plays no part.
    [[nodiscard]] int compareVersion(const AppVersion &other) const;
    // compareVersion, then the build numbers when both have one.
    [[nodiscard]] int compareWithBuild(const AppVersion &other) const;
    [[nodiscard]] bool isNewerThan(const AppVersion &other) const { return compareWithBuild(other) > 0; }
    [[nodiscard]] bool isOlderThan(const AppVersion &other) const { return compareWithBuild(other) < 0; }

    friend bool operator==(const AppVersion &a, const AppVersion &b) { return a.toString() == b.toString(); }

private:
    AppVersion(QList<int> parts, std::optional<QString> preRelease, std::optional<int> build);

    QList<int> m_parts;
    std::optional<QString> m_preRelease;
    std::optional<int> m_build;
};

[[nodiscard]] size_t qHash(const AppVersion &version, size_t seed = 0);

// The running program.
struct InstalledApp {
    AppVersion version;
    // Runs as an installed Windows package: the only case that updates itself.
    bool packaged = false;

    friend bool operator==(const InstalledApp &, const InstalledApp &) = default;
};

// The version field of a Windows package full name (name_version_arch_resource_publisher).
[[nodiscard]] std::optional<AppVersion> packageVersionFromFullName(const std::optional<QString> &fullName);
// The package name's version, else the package information's, else 1.0.1.
[[nodiscard]] AppVersion installedVersion(const std::optional<QString> &buildText,
                                          const std::optional<QString> &versionText,
                                          const std::optional<QString> &packageFullName);
[[nodiscard]] bool isPackagedExecutable(const QString &executablePath, const std::optional<QString> &packageFamilyName);
