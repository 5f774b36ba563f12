/*
 * Gives callers one place to get key names from, so that reader and writer of a setting cannot
 * drift apart in spelling. Fixed keys are returned inline; those that take an id are put together
 * in the source file. Nothing here reads or writes a preference.
 */
#pragma once

// Every preference key of the program. Per-account keys are built from the
// account's local id; without an id the selection keys fall back to the
// legacy single-account keys.

#include <QString>

#include <optional>

// Keys must keep to letters, digits, ".", "_" and "-" and to 200 characters at most, ids included:
// when PreferencesStore rebuilds a damaged file, it leaves out the values of other keys. The dots
// are plain characters to QSettings, which groups by "/".
struct PreferenceKeys {
    [[nodiscard]] static QString serverBaseUrl() { return QStringLiteral("settings.serverBaseUrl"); }
    [[nodiscard]] static QString advancedOptions() { return QStringLiteral("settings.advancedOptions"); }
    [[nodiscard]] static QString serverProfiles() { return QStringLiteral("servers.profiles"); }
    // These two double as the fall-back of the selection keys below, used while there is no
    // account id.
    [[nodiscard]] static QString legacyOrganizationId() { return QStringLiteral("session.organizationId"); }
    [[nodiscard]] static QString legacyStationId() { return QStringLiteral("session.stationId"); }
    [[nodiscard]] static QString notificationsSystemEnabled() { return QStringLiteral("notifications.systemEnabled"); }
    [[nodiscard]] static QString notificationsPermissionRequested() { return QStringLiteral("notifications.permissionRequested"); }
    [[nodiscard]] static QString updatesAutoCheck() { return QStringLiteral("updates.autoCheck"); }
    [[nodiscard]] static QString updatesLastCheckedAt() { return QStringLiteral("updates.lastCheckedAt"); }
    [[nodiscard]] static QString updatesPendingInstall() { return QStringLiteral("updates.pendingInstall"); }
    [[nodiscard]] static QString updatesSnoozedRelease() { return QStringLiteral("updates.snoozedRelease"); }
    [[nodiscard]] static QString updatesSnoozedUntil() { return QStringLiteral("updates.snoozedUntil"); }

    // Takes an optional id, unlike the account keys further down, which have no fall-back and need
    // a real one.
    [[nodiscard]] static QString selectedOrganizationIdFor(const std::optional<QString> &accountId);
    [[nodiscard]] static QString selectedStationIdFor(const std::optional<QString> &accountId);
    [[nodiscard]] static QString lastSeenNotificationIdForAccount(const QString &accountId);
    // The older per-user form, taken over into the account key once.
    [[nodiscard]] static QString lastSeenNotificationIdForUser(qint64 userId);
    [[nodiscard]] static QString emailPromptDismissedFor(const QString &accountId);
    [[nodiscard]] static QString activityLastSeenAtFor(const QString &accountId);
    [[nodiscard]] static QString activityLastSeenAtForUser(qint64 userId);
};
