#include "features/admin/login_codes/login_code_actions.h"

#include "core/repositories/login_code_repository.h"

size_t qHash(const LoginCodeQuery &query, size_t seed) noexcept
{
    // An absent field hashes apart from every value it could hold.
    const auto part = [](const auto &value) { return value ? qHash(qint64(*value)) + 1 : size_t(0); };
    return qHashMulti(seed, query.organizationId, part(query.status), part(query.stationId), part(query.userId));
}

QCoro::Task<QList<LoginCodeDto>> loadLoginCodes(Ref ref, LoginCodeQuery query)
{
    const auto repository = ref.watch(loginCodeRepositoryProvider);
    co_return co_await repository->list(query.organizationId, query.status, query.userId, query.stationId);
}

const FutureProviderFamily<QList<LoginCodeDto>, LoginCodeQuery> loginCodesProvider(QStringLiteral("loginCodes"),
                                                                                  loadLoginCodes);
