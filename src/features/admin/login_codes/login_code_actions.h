#pragma once

// The organisation's login codes as the administration lists them: one
// entry per query (organisation, status, station, person), fetched with
// LoginCodeRepository::list in the server's order and released when no view
// watches it. An entry reloads only when invalidated or when the account or
// server changes; it does not follow the notifications or the resume tick.
//
//   const LoginCodeQuery query{.organizationId = 3, .status = LoginCodeStatus::Active, .stationId = 7};
//   watchProvider(this, scope, loginCodesProvider(query), [this](const auto &codes) { ... });

#include "core/models/auth_enums.h"
#include "core/models/login_code_models.h"
#include "core/state/provider.h"

#include <QHashFunctions>
#include <QList>

#include <optional>

struct LoginCodeQuery {
    qint64 organizationId = 0;
    std::optional<LoginCodeStatus> status;  // none: every status
    std::optional<qint64> stationId;        // none: every station of the organisation
    std::optional<qint64> userId;           // none: every person

    friend bool operator==(const LoginCodeQuery &, const LoginCodeQuery &) = default;
};

[[nodiscard]] size_t qHash(const LoginCodeQuery &query, size_t seed = 0) noexcept;

[[nodiscard]] QCoro::Task<QList<LoginCodeDto>> loadLoginCodes(Ref ref, LoginCodeQuery query);

extern const FutureProviderFamily<QList<LoginCodeDto>, LoginCodeQuery> loginCodesProvider;
