#pragma once

// The check that runs before the signed-in user deletes the account: the
// organisations that would be left without an administrator or a member.

#include "core/models/json_fwd.h"

#include <QList>
#include <QString>

struct BlockingOrganizationDto {
    qint64 id = 0;
    QString name;
    qint64 otherMembers = 0; // 0: the user is its only member, else its only administrator

    [[nodiscard]] static BlockingOrganizationDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct AccountDeletionCheckDto {
    QList<BlockingOrganizationDto> blockingOrganizations; // empty: nothing blocks the deletion

    [[nodiscard]] static AccountDeletionCheckDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};
