/*
 * Filters a member list down to the join requests a user may decide, and carries out approving or
 * declining one as coroutines. A decision runs in a fixed order: fresh read, check of that read
 * against the member as shown, write, then the text for the user. A write that fails passes
 * through a second check, which either replaces the failure with JoinRequestNotOpen or lets it
 * through unchanged. The steps share nothing but a guarded pointer to the provider scope, tested
 * again after a suspension because the scope may have gone meanwhile. The badge count uses the
 * same filter as the list, so the two follow one rule.
 */
#include "features/admin/join_requests/join_request_actions.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"

#include "core/api/api_exception.h"
#include "core/repositories/organization_repository.h"
#include "core/session/session_controller.h"

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The scope of the decision; null once it is gone, and then nothing more is read or sent.
using DecisionScope = QPointer<ProviderScope>;

// Returns a copy, so the result stays valid after the list it was found in is gone, as in
// readMember.
std::optional<MemberDto> memberIn(const QList<MemberDto> &members, qint64 userId)
{
    const auto found = std::find_if(members.cbegin(), members.cend(),
                                    [userId](const MemberDto &m) { return m.userId == userId; });
    return found == members.cend() ? std::nullopt : std::optional<MemberDto>(*found);
}

// A failure that is no ApiException yields an empty optional and counts as not gone, so the caller
// passes it on as it is.
bool isGoneRefusal(const std::exception_ptr &failure)
{
    const std::optional<ApiException> api = asApiException(failure);
    return api && (api->statusCode() == 404 || api->statusCode() == 409);
}

// A guard for callers: the list always asks before it passes Confirmed.
[[noreturn]] void refuseUnconfirmedRemoval(const MemberDto &member)
{
    throw std::invalid_argument(
        (member.displayName
         + u" ist bereits Mitglied; Ablehnen entfernt die Person aus der Organisation und braucht eine Bestätigung."_s)
            .toStdString());
}

} // namespace

// m_message is declared before m_utf8 and so is initialised first; the bytes must come from the
// member, since the parameter has been moved from by then. Keeping them as a field keeps the
// pointer from what() valid as long as the exception lives.
JoinRequestNotOpen::JoinRequestNotOpen(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QSet<qint64> adminStationIdsOf(const Session &session)
{
    QSet<qint64> ids;
    if (!session.organization)
        return ids;
    for (const StationRoleRef &station : session.organization->stations) {
        if (station.role == StationRole::StationAdmin)
            ids.insert(station.stationId);
    }
    return ids;
}

QDateTime joinRequestTime(const MemberDto &member)
{
    return member.joinRequest ? member.joinRequest->requestedAt : member.joinedAt;
}

// An organisation administrator gets the open requests of all members. Others are measured against
// the stations they administer: with stations 3 and 5, a request for 3 is kept, one for 7 is
// skipped, and one that names no station is kept because they administer at least one.
QList<MemberDto> openJoinRequests(const Session &session, const QList<MemberDto> &members)
{
    const bool orgAdmin = session.isOrgAdmin();
    // Left empty for an organisation administrator, for whom the station check below is skipped
    // altogether.
    const QSet<qint64> led = orgAdmin ? QSet<qint64>() : adminStationIdsOf(session);
    QList<MemberDto> open;
    for (const MemberDto &member : members) {
        if (!member.hasOpenRequest())
            continue;
        if (!orgAdmin) {
            const std::optional<qint64> station = member.joinRequest ? member.joinRequest->stationId : std::nullopt;
            if (station ? !led.contains(*station) : led.isEmpty())
                continue;
        }
        open.append(member);
    }
    // The comparison must stay strict: equal times then compare as false both ways, which the sort
    // requires and which lets the stable sort keep their order.
    std::stable_sort(open.begin(), open.end(), [](const MemberDto &a, const MemberDto &b) {
        return joinRequestTime(a) > joinRequestTime(b);
    });
    return open;
}

JoinRequestNotOpen JoinRequestActions::notOpenMessage(const MemberDto &shown, const std::optional<MemberDto> &current)
{
    // Only a member shown pending who is still there with another status was demonstrably
    // approved. A missing member, or one already shown active, gets the general text.
    if (shown.status == MembershipStatus::Pending && current && current->status != MembershipStatus::Pending)
        return JoinRequestNotOpen(shown.displayName + u" wurde bereits von jemand anderem bestätigt."_s);
    return JoinRequestNotOpen(u"Die Anfrage von "_s + shown.displayName
                              + u" ist nicht mehr offen – sie wurde bereits von jemand anderem bearbeitet oder "
                                u"zurückgezogen."_s);
}

namespace {

// Tells two failures apart: a lost scope throws StaleRefError and ends the whole operation, while
// a failed fetch gives nullopt and leaves the choice to the caller. The scope test therefore
// stands outside the try block.
QCoro::Task<std::optional<QList<MemberDto>>> readMembers(DecisionScope scope, qint64 organizationId)
{
    // Straight from the server: the cached list may be the very one that is out of date.
    if (!scope)
        throw StaleRefError();
    const auto repository = scope->read(organizationRepositoryProvider);
    try {
        co_return co_await repository->getMembers(organizationId);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<MemberDto>> readMember(DecisionScope scope, qint64 organizationId, qint64 userId)
{
    const std::optional<QList<MemberDto>> members = co_await readMembers(scope, organizationId);
    co_return members ? memberIn(*members, userId) : std::nullopt;
}

// Invalidates the cached members before throwing, so that the outdated request does not stay in
// the list. Without a scope there is no cache to refresh, but the exception is still thrown.
[[noreturn]] void failNotOpen(const DecisionScope &scope, qint64 organizationId, const MemberDto &shown,
                              const std::optional<MemberDto> &current)
{
    if (scope)
        scope->invalidate(orgMembersProvider(organizationId));
    throw JoinRequestActions::notOpenMessage(shown, current);
}

// Returning normally means the write may be sent; a refusal is always an exception. The parameters
// are taken by value because the coroutine still needs them after its first suspension.
QCoro::Task<void> ensureOpen(DecisionScope scope, qint64 organizationId, MemberDto member, JoinDecision decision,
                             MemberRemoval removal)
{
    const std::optional<QList<MemberDto>> members = co_await readMembers(scope, organizationId);
    // True only for a decline without confirmation; an approval or a confirmed removal passes both
    // membership checks below.
    const bool removing = decision == JoinDecision::Decline && removal != MemberRemoval::Confirmed;
    if (!members) {
        // The server decides; only removing a member shown active needs the administrator's word.
        if (removing && member.status == MembershipStatus::Active)
            refuseUnconfirmedRemoval(member);
        co_return;
    }
    const std::optional<MemberDto> current = memberIn(*members, member.userId);
    if (!current || !current->hasOpenRequest())
        failNotOpen(scope, organizationId, member, current);
    if (removing && current->status == MembershipStatus::Active) {
        // Shown pending, approved meanwhile: what is left is a request for a further station, and
        // declining it now would remove a member nobody asked about.
        if (member.status == MembershipStatus::Pending)
            failNotOpen(scope, organizationId, member, current);
        refuseUnconfirmedRemoval(member);
    }
}

// After a 404 or 409 of the write: the request is gone; a second read words it.
QCoro::Task<void> failIfGone(DecisionScope scope, qint64 organizationId, MemberDto shown, std::exception_ptr failure)
{
    if (!isGoneRefusal(failure))
        co_return;
    // A failing read counts as the member being gone.
    const std::optional<MemberDto> current = co_await readMember(scope, organizationId, shown.userId);
    failNotOpen(scope, organizationId, shown, current);
}

// Looks for the station's name in the server's reply first, then in the caller's argument, then in
// the request, if that was for the same station. With station 7 approved and the reply naming it
// "Nord", the text ends in "ist jetzt in Nord."; with no name found it falls back to plain
// membership.
QString approvalText(const MemberDto &member, const MemberDto &approved, std::optional<qint64> stationId,
                     const std::optional<QString> &stationName)
{
    if (!stationId)
        return member.displayName + u" ist jetzt Mitglied."_s;
    std::optional<QString> name;
    for (const StationRoleRef &station : approved.stations) {
        if (station.stationId == *stationId && !name)
            name = station.stationName;
    }
    if (!name)
        name = stationName;
    if (!name && member.joinRequest && member.joinRequest->stationId == stationId)
        name = member.joinRequest->stationName;
    if (!name)
        return member.displayName + u" ist jetzt Mitglied."_s;
    return member.displayName + u" ist jetzt in "_s + *name + u'.';
}

QCoro::Task<QString> approveIn(DecisionScope scope, qint64 organizationId, MemberDto member,
                               std::optional<qint64> stationId, std::optional<QString> stationName)
{
    co_await ensureOpen(scope, organizationId, member, JoinDecision::Approve, MemberRemoval::NotConfirmed);
    // The scope may have been destroyed while ensureOpen was waiting, so it is tested again before
    // it is used.
    if (!scope)
        throw StaleRefError();
    const auto commands = scope->read(adminCommandsProvider);
    std::optional<MemberDto> approved;
    std::exception_ptr failure;
    try {
        approved = co_await commands->approveMember(organizationId, member.userId, stationId);
    } catch (...) {
        // The exception is only stored here, because C++ does not allow co_await inside a catch
        // block and the second read has to be awaited.
        failure = std::current_exception();
    }
    if (failure) {
        co_await failIfGone(scope, organizationId, member, failure);
        // Reached only when failIfGone returned, that is for a failure other than 404 or 409. It
        // also guarantees that approved holds a value below.
        std::rethrow_exception(failure);
    }
    co_return approvalText(member, *approved, stationId, stationName);
}

QCoro::Task<QString> declineIn(DecisionScope scope, qint64 organizationId, MemberDto member, MemberRemoval removal)
{
    co_await ensureOpen(scope, organizationId, member, JoinDecision::Decline, removal);
    if (!scope)
        throw StaleRefError();
    const auto commands = scope->read(adminCommandsProvider);
    std::exception_ptr failure;
    try {
        co_await commands->removeMember(organizationId, member.userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await failIfGone(scope, organizationId, member, failure);
        std::rethrow_exception(failure);
    }
    // The wording follows the removal argument, not the member's status.
    if (removal == MemberRemoval::Confirmed)
        co_return member.displayName + u" wurde entfernt."_s;
    co_return u"Anfrage von "_s + member.displayName + u" abgelehnt."_s;
}

} // namespace

QCoro::Task<QString> JoinRequestActions::approve(qint64 organizationId, MemberDto member,
                                                 std::optional<qint64> stationId,
                                                 std::optional<QString> stationName) const
{
    // Hands the coroutine its own copy of the guarded pointer instead of this, which is why the
    // task may outlive the object.
    return approveIn(m_scope, organizationId, std::move(member), stationId, std::move(stationName));
}

QCoro::Task<QString> JoinRequestActions::decline(qint64 organizationId, MemberDto member, MemberRemoval removal) const
{
    return declineIn(m_scope, organizationId, std::move(member), removal);
}

const Provider<std::shared_ptr<JoinRequestActions>> joinRequestActionsProvider(
    QStringLiteral("joinRequestActions"), [](Ref &ref) { return std::make_shared<JoinRequestActions>(ref.scope()); });

// Watches the session and the member list, so the number follows both, including the reload that
// failNotOpen triggers. The rights test comes before the members are watched; that order is what
// avoids the fetch for users without rights.
const Provider<int> openJoinRequestCountProvider(
    QStringLiteral("openJoinRequestCount"),
    [](Ref &ref) {
        const std::optional<Session> session = ref.watch(sessionProvider);
        if (!session || !session->organization || !(session->isOrgAdmin() || session->isStationAdminAnywhere()))
            return 0;
        const AsyncValue<QList<MemberDto>> members = ref.watch(orgMembersProvider(session->organization->organizationId));
        return members.hasValue() ? int(openJoinRequests(*session, members.value()).size()) : 0;
    },
    ProviderBase::Lifetime::AutoDispose);
