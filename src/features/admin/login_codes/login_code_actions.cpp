/*
 * Carries out the administration's login-code operations through the repository and chooses which
 * cached lists reload afterwards. A write takes the repository from the scope, starts the request
 * as a task and hands it to runWrite() with the matching reload function; pdf() changes no list
 * and awaits the repository directly. Reading goes through loginCodesProvider, whose entries are
 * keyed by LoginCodeQuery. The last part holds the rule for offering a code at all and the German
 * wording of failures.
 */
#include "features/admin/login_codes/login_code_actions.h"

#include "core/api/error_texts.h"
#include "core/api/write_frame.h"
#include "core/models/organization_models.h"
#include "core/models/station_models.h"
#include "core/repositories/login_code_repository.h"
#include "core/session/session_controller.h"
#include "features/admin/admin_providers.h"

#include <algorithm>

namespace {

using ScopeRef = QPointer<ProviderScope>;

// The actions hold the scope weakly, so a call after its destruction ends in StaleRefError instead
// of reading through a null pointer. The methods that call this are coroutines: the exception
// reaches whoever awaits their task.
std::shared_ptr<LoginCodeRepository> repositoryOf(const ScopeRef &scope)
{
    if (!scope)
        throw StaleRefError();
    return scope->read(loginCodeRepositoryProvider);
}

// Every station team (each member's code state) and every code list.
void reloadAllLists(ProviderScope &scope)
{
    scope.invalidateFamily(stationMembersProvider);
    scope.invalidateFamily(loginCodesProvider);
}

// Enough after sendEmail(), which changes a code's own data but not a member's code state in the
// station teams.
void reloadCodeLists(ProviderScope &scope)
{
    scope.invalidateFamily(loginCodesProvider);
}

// Takes the shared pointer by value, so the repository outlives every await of the walk. If one
// revocation throws, the codes before it stay revoked and the count is lost.
QCoro::Task<int> revokeEach(std::shared_ptr<LoginCodeRepository> repository, qint64 organizationId, qint64 userId)
{
    // Fetched once, before the first revocation: a code created during the walk is not included.
    const QList<LoginCodeDto> active = co_await repository->list(organizationId, LoginCodeStatus::Active, userId);
    int revoked = 0;
    for (const LoginCodeDto &code : active) {
        // The query filters by status and person but not by kind. With two active login codes and
        // one invitation, two are revoked and the result is 2.
        if (code.kind != LoginCodeKind::PersonalLogin)
            continue;
        (void)co_await repository->revoke(organizationId, code.id);
        ++revoked;
    }
    co_return revoked;
}

// Expired, revoked and used codes share one text because the next step is the same: create a new
// one.
constexpr QStringView kNoLongerValid = u"Dieser Code ist nicht mehr gültig – erstelle einfach einen neuen.";

constexpr ErrorText kLoginCodeAdminErrorRows[] = {
    {.code = u"LOGIN_CODE_EXPIRED", .text = kNoLongerValid},
    {.code = u"LOGIN_CODE_REVOKED", .text = kNoLongerValid},
    {.code = u"LOGIN_CODE_USED", .text = kNoLongerValid},
    {.code = u"INVALID_LOGIN_CODE", .text = u"Der Code passt nicht mehr – erstelle einfach einen neuen."},
    {.code = u"CONFLICT", .text = u"Der Code wurde bereits eingelöst."},
};

} // namespace

size_t qHash(const LoginCodeQuery &query, size_t seed) noexcept
{
    // An absent field hashes apart from every value it could hold.
    const auto part = [](const auto &value) { return value ? qHash(qint64(*value)) + 1 : size_t(0); };
    // Covers the same four fields as the defaulted comparison, so equal queries hash equally and
    // find the same entry.
    return qHashMulti(seed, query.organizationId, part(query.status), part(query.stationId), part(query.userId));
}

QCoro::Task<QList<LoginCodeDto>> loadLoginCodes(Ref ref, LoginCodeQuery query)
{
    // Watched rather than read once: when the provider yields another repository, the entry loads
    // again.
    const auto repository = ref.watch(loginCodeRepositoryProvider);
    // The repository takes the person before the station, unlike the field order of the query.
    // Both are optional numbers, so a swap would still compile.
    co_return co_await repository->list(query.organizationId, query.status, query.userId, query.stationId);
}

const FutureProviderFamily<QList<LoginCodeDto>, LoginCodeQuery> loginCodesProvider(QStringLiteral("loginCodes"),
                                                                                  loadLoginCodes);

QCoro::Task<LoginCodeCreatedDto> LoginCodeActions::createForMember(qint64 organizationId, qint64 stationId,
                                                                   qint64 userId) const
{
    LoginCodeCreateRequest request;
    // The kind that revokeEach() looks for: these are the codes revokeActiveOf() can withdraw
    // later.
    request.kind = LoginCodeKind::PersonalLogin;
    request.userId = userId;
    request.stationId = stationId;
    request.validDays = kMemberValidDays;
    const auto repository = repositoryOf(m_scope);
    QCoro::Task<LoginCodeCreatedDto> work = repository->create(organizationId, std::move(request));
    co_return co_await runWrite(m_scope, std::move(work), &reloadAllLists, kNoStaleReload);
}

QCoro::Task<LoginCodeCreatedDto> LoginCodeActions::createInvite(qint64 organizationId, LoginCodePrefill prefill,
                                                                qint64 stationId, qint64 validDays) const
{
    LoginCodeCreateRequest request;
    // No userId is set for an invitation, and the validity comes from the caller instead of
    // kMemberValidDays.
    request.kind = LoginCodeKind::PersonalInvite;
    request.stationId = stationId;
    if (!prefill.isEmpty())
        request.prefill = std::move(prefill);
    request.validDays = validDays;
    const auto repository = repositoryOf(m_scope);
    QCoro::Task<LoginCodeCreatedDto> work = repository->create(organizationId, std::move(request));
    co_return co_await runWrite(m_scope, std::move(work), &reloadAllLists, kNoStaleReload);
}

QCoro::Task<QList<LoginCodeCreatedDto>> LoginCodeActions::createBatch(qint64 organizationId, qint64 stationId,
                                                                      QList<qint64> userIds) const
{
    const auto repository = repositoryOf(m_scope);
    // A single request covers all members, so there is no partly finished walk on this side as
    // there is in revokeActiveOf().
    QCoro::Task<QList<LoginCodeCreatedDto>> work = repository->createBatch(organizationId, stationId, std::move(userIds));
    co_return co_await runWrite(m_scope, std::move(work), &reloadAllLists, kNoStaleReload);
}

QCoro::Task<LoginCodeDto> LoginCodeActions::revoke(qint64 organizationId, qint64 codeId) const
{
    const auto repository = repositoryOf(m_scope);
    QCoro::Task<LoginCodeDto> work = repository->revoke(organizationId, codeId);
    co_return co_await runWrite(m_scope, std::move(work), &reloadAllLists, kNoStaleReload);
}

QCoro::Task<int> LoginCodeActions::revokeActiveOf(qint64 organizationId, qint64 userId) const
{
    // The whole walk is one task for runWrite(), so revoking three codes reloads the lists once,
    // not three times.
    QCoro::Task<int> work = revokeEach(repositoryOf(m_scope), organizationId, userId);
    co_return co_await runWrite(m_scope, std::move(work), &reloadAllLists, kNoStaleReload);
}

QCoro::Task<LoginCodeDto> LoginCodeActions::sendEmail(qint64 organizationId, LoginCodeCreatedDto created,
                                                      QString email) const
{
    const auto repository = repositoryOf(m_scope);
    QCoro::Task<LoginCodeDto> work = repository->sendEmail(organizationId, created.code.id, email.trimmed(), created.secret);
    co_return co_await runWrite(m_scope, std::move(work), &reloadCodeLists, kNoStaleReload);
}

QCoro::Task<QByteArray> LoginCodeActions::pdf(QList<LoginCodeCreatedDto> codes) const
{
    // Only id and secret are passed on for each code.
    QList<LoginCodePdfItem> items;
    items.reserve(codes.size());
    for (const LoginCodeCreatedDto &created : codes)
        items.append({.codeId = created.code.id, .secret = created.secret});
    const auto repository = repositoryOf(m_scope);
    co_return co_await repository->pdf(std::move(items));
}

const Provider<std::shared_ptr<LoginCodeActions>> loginCodeActionsProvider(
    QStringLiteral("loginCodeActions"), [](Ref &ref) { return std::make_shared<LoginCodeActions>(ref.scope()); });

// Tests run from the widest right downwards. What remains after the first two is a station
// administrator, who is not offered codes for other administrators.
bool canIssueLoginCode(const Session &session, const StationMemberDto &member, const std::optional<MemberDto> &orgMember)
{
    if (session.isOrgAdmin())
        return true;
    if (!session.canAdministerStation())
        return false;
    if (member.role == StationRole::StationAdmin)
        return false;
    // Without the organisation entry only the role in this station is known, and that has already
    // passed.
    if (!orgMember)
        return true;
    if (orgMember->role == OrgRole::OrgAdmin)
        return false;
    // One administered station anywhere is enough to refuse: someone who is no administrator in
    // station 7 but is one in station 9 gets false.
    return std::none_of(orgMember->stations.cbegin(), orgMember->stations.cend(),
                        [](const StationRoleRef &station) { return station.role == StationRole::StationAdmin; });
}

const ErrorTexts loginCodeAdminErrorTexts{kLoginCodeAdminErrorRows};

QString describeLoginCodeAdminError(std::exception_ptr failure)
{
    return describeError(std::move(failure), loginCodeAdminErrorTexts);
}
