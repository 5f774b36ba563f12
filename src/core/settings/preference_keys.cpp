/*
 * Assembles the preference keys that contain an account or user id. The literals are part of the
 * stored format: after a change to one, values saved under the old key are no longer found.
 */
#include "core/settings/preference_keys.h"

QString PreferenceKeys::selectedOrganizationIdFor(const std::optional<QString> &accountId)
{
    // Account "a1" gives "session.a1.organizationId", no account gives "session.organizationId".
    return accountId ? QStringLiteral("session.") + *accountId + QStringLiteral(".organizationId") : legacyOrganizationId();
}

QString PreferenceKeys::selectedStationIdFor(const std::optional<QString> &accountId)
{
    return accountId ? QStringLiteral("session.") + *accountId + QStringLiteral(".stationId") : legacyStationId();
}

QString PreferenceKeys::lastSeenNotificationIdForAccount(const QString &accountId)
{
    // The "account." part keeps this form apart from the per-user one: account "12" ends in
    // "account.12", user 12 in plain "12".
    return QStringLiteral("notifications.lastSeenId.") + QStringLiteral("account.") + accountId;
}

QString PreferenceKeys::lastSeenNotificationIdForUser(qint64 userId)
{
    return QStringLiteral("notifications.lastSeenId.") + QString::number(userId);
}

QString PreferenceKeys::emailPromptDismissedFor(const QString &accountId)
{
    return QStringLiteral("profile.") + accountId + QStringLiteral(".emailPromptDismissed");
}

QString PreferenceKeys::activityLastSeenAtFor(const QString &accountId)
{
    return QStringLiteral("activity.") + accountId + QStringLiteral(".lastSeenAt");
}

QString PreferenceKeys::activityLastSeenAtForUser(qint64 userId)
{
    // User 7 gives "activity.user.7.lastSeenAt".
    return QStringLiteral("activity.user.") + QString::number(userId) + QStringLiteral(".lastSeenAt");
}
