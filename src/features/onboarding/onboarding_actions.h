#pragma once
// The writes of the onboarding road: founding an organisation (its first
// station, the selection, the reload of the user) and withdrawing a join
// request; and the holder of a sent join request, which the withdrawal clears.
//
//   auto actions = scope.read(onboardingActionsProvider);
//   const OrganizationDto created = co_await actions->createOrganization(name, station);

#include "core/models/organization_models.h"
#include "core/state/provider.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class OnboardingActions final {
public:
    explicit OnboardingActions(ProviderScope &scope) : m_scope(&scope) {}

    // create, then finish; failures of either pass to the caller.
    [[nodiscard]] QCoro::Task<OrganizationDto> createOrganization(QString name, QString firstStation) const;
    // The organisation (trimmed name) and, when a name is given, its first
    // station, whose failure is only logged.
    [[nodiscard]] QCoro::Task<OrganizationDto> create(QString name, QString firstStation) const;
    // Selects the organisation and reloads stations and user. Run again
    // after a failure, it completes the same founding.
    [[nodiscard]] QCoro::Task<void> finish(OrganizationDto organization) const;
    // Ends the pending membership in that organisation.
    [[nodiscard]] QCoro::Task<void> withdraw(qint64 organizationId) const;

private:
    [[nodiscard]] ProviderScope &scope() const;
    QPointer<ProviderScope> m_scope;
};

extern const Provider<std::shared_ptr<OnboardingActions>> onboardingActionsProvider;

// A join request sent from this device; nothing fills it yet.
struct SentJoinRequest {
    qint64 organizationId = 0;
    std::optional<qint64> stationId;
    friend bool operator==(const SentJoinRequest &, const SentJoinRequest &) = default;
};

class SentJoinRequestController final : public Controller<std::optional<SentJoinRequest>> {
public:
    // None again whenever the signed-in user changes.
    std::optional<SentJoinRequest> build(Ref &ref) override;
    void clear() { setState(std::nullopt); }
};

extern const ControllerProvider<SentJoinRequestController> sentJoinRequestProvider;
