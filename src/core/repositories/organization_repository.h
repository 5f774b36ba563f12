#pragma once

// The organisation: read, found, rename, delete, its data export link, its
// members with their roles, approvals, invitations, and withdrawing one's
// own pending membership.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/organization_enums.h"
#include "core/models/organization_models.h"
#include "core/state/provider.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class OrganizationRepository final {
public:
    explicit OrganizationRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<OrganizationDto> getOrganization(qint64 orgId) const;
    [[nodiscard]] QCoro::Task<OrganizationDto> createOrganization(QString name) const;
    [[nodiscard]] QCoro::Task<OrganizationDto> updateOrganization(qint64 orgId, QString name) const;
    // The name goes along in the DELETE's body as the confirmation.
    [[nodiscard]] QCoro::Task<void> deleteOrganization(qint64 orgId, QString name) const;
    // A ZIP download link for the browser: https, or http only when the
    // account's server is http; anything else is an invalid response.
    [[nodiscard]] QCoro::Task<QUrl> exportLink(qint64 orgId) const;
    [[nodiscard]] QCoro::Task<QList<MemberDto>> getMembers(qint64 orgId) const;
    [[nodiscard]] QCoro::Task<MemberDto> updateMemberRole(qint64 orgId, qint64 userId, OrgRole role) const;
    [[nodiscard]] QCoro::Task<void> removeMember(qint64 orgId, qint64 userId) const;
    [[nodiscard]] QCoro::Task<MemberDto> approveMember(qint64 orgId, qint64 userId, std::optional<qint64> stationId,
                                                       std::optional<StationRole> stationRole) const;
    [[nodiscard]] QCoro::Task<QList<InvitationDto>> getInvitations(qint64 orgId) const;
    [[nodiscard]] QCoro::Task<InvitationDto> createInvitation(qint64 orgId, QString email, OrgRole role,
                                                              std::optional<qint64> stationId,
                                                              std::optional<StationRole> stationRole) const;
    [[nodiscard]] QCoro::Task<void> withdrawMembership(qint64 orgId) const;

private:
    [[nodiscard]] static QString orgPath(qint64 orgId, const QString &rest = {});

    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<OrganizationRepository>> organizationRepositoryProvider;
