/*
 * Founds an organisation and withdraws a membership through the repositories, and keeps the
 * session and the signed-in user in step with both writes. Every method reaches repositories and
 * controllers through the guarded scope, so a call made after the scope is gone throws instead of
 * touching it. The optional holder at the end starts empty and is emptied again by a withdrawal or
 * a change of user id.
 */
#include "features/onboarding/onboarding_actions.h"

#include "core/api/api_exception.h"
#include "core/auth/auth_controller.h"
#include "core/repositories/organization_repository.h"
#include "core/repositories/station_repository.h"
#include "core/session/session_controller.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOnboarding, "velmoranthix.onboarding")

ProviderScope &OnboardingActions::scope() const
{
    // The QPointer turns null once the scope is destroyed, which can happen while a coroutine
    // waits, so each use goes through this check again.
    if (!m_scope)
        throw StaleRefError();
    return *m_scope;
}

QCoro::Task<OrganizationDto> OnboardingActions::createOrganization(QString name, QString firstStation) const
{
    // If finish throws, the organisation already exists but is not returned. A caller that wants
    // to retry calls create and finish itself and repeats only finish.
    const OrganizationDto organization = co_await create(std::move(name), std::move(firstStation));
    co_await finish(organization);
    co_return organization;
}

QCoro::Task<OrganizationDto> OnboardingActions::create(QString name, QString firstStation) const
{
    const auto organizations = scope().read(organizationRepositoryProvider);
    const OrganizationDto organization = co_await organizations->createOrganization(name.trimmed());
    // A station name of blanks only trims to nothing and creates no station.
    const QString station = firstStation.trimmed();
    if (!station.isEmpty()) {
        // The scope lookup lies inside the try as well, so a scope lost during the first wait is
        // logged here and the organisation is still returned.
        try {
            const auto stations = scope().read(stationRepositoryProvider);
            (void)co_await stations->createStation(organization.id, station, std::nullopt);
        } catch (...) {
            // The organisation stands; the station can be added in the administration.
            qCWarning(lcOnboarding).noquote()
                << QStringLiteral("Erste Station konnte nicht angelegt werden: ") + describeError(std::current_exception());
        }
    }
    co_return organization;
}

QCoro::Task<void> OnboardingActions::finish(OrganizationDto organization) const
{
    scope().controller(sessionControllerProvider).selectOrganization(organization.id);
    scope().invalidate(organizationStationsProvider);
    (void)co_await scope().controller(authControllerProvider).refreshMe();
}

QCoro::Task<void> OnboardingActions::withdraw(qint64 organizationId) const
{
    const auto organizations = scope().read(organizationRepositoryProvider);
    co_await organizations->withdrawMembership(organizationId);
    // Reached only when the withdrawal succeeded; an exception above leaves the sent request in
    // place.
    scope().controller(sentJoinRequestProvider).clear();
    (void)co_await scope().controller(authControllerProvider).refreshMe();
}

namespace {

// The user's id alone: a changed name or address is no other user.
const Provider<std::optional<qint64>> signedInUserIdProvider(QStringLiteral("signedInUserId"), [](Ref &ref) {
    const auto user = ref.watch(currentUserProvider);
    return user ? std::optional<qint64>(user->id) : std::nullopt;
});

} // namespace

// The watched value is discarded; watching alone makes the state depend on the user id.
std::optional<SentJoinRequest> SentJoinRequestController::build(Ref &ref)
{
    (void)ref.watch(signedInUserIdProvider);
    return std::nullopt;
}

const Provider<std::shared_ptr<OnboardingActions>> onboardingActionsProvider(
    QStringLiteral("onboardingActions"), [](Ref &ref) { return std::make_shared<OnboardingActions>(ref.scope()); });

const ControllerProvider<SentJoinRequestController> sentJoinRequestProvider(QStringLiteral("sentJoinRequest"));
