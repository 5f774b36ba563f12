#pragma once

// Login codes as the loopback server answers them, for the tests of the
// actions, the result sheet and the member's login-code actions.

#include "core/models/json_fwd.h"
#include "core/models/login_code_models.h"

#include <nlohmann/json.hpp>

#include <string>

namespace login_code_samples {

inline constexpr qint64 kOrg = 3;
inline constexpr qint64 kStation = 7;

inline Json codeJson(qint64 id, const char *kind = "PERSONAL_LOGIN", const char *status = "ACTIVE")
{
    return {{"id", id}, {"kind", kind}, {"status", status}, {"organizationId", kOrg}, {"stationId", kStation},
            {"stationName", "Chirurgie <b>2</b>"}, {"displayName", "Eva Berger"}, {"expiresAt", "2026-03-05T10:00:00Z"}};
}

// The creation's answer, with its secret, display code and payload.
inline Json createdJson(qint64 id, const std::string &payload, const char *name = "Eva Berger")
{
    Json code = codeJson(id);
    code["displayName"] = name;
    return {{"code", code},
            {"secret", "SECRET-" + std::to_string(id)},
            {"displayCode", "ABCD-EFGH-" + std::to_string(1000 + id)},
            {"qrPayload", payload},
            {"expiresAt", "2026-03-05T10:00:00Z"}};
}

inline std::string localPayload()
{
    return "velmoranthix://login?code=ABCD-EFGH-JKLM&server=http%3A%2F%2Flocalhost%3A8080%2Fapi";
}

inline std::string barePayload()
{
    return "ABCD-EFGH-JKLM";
}

inline LoginCodeCreatedDto created(qint64 id, const std::string &payload = barePayload(), const char *name = "Eva Berger")
{
    return LoginCodeCreatedDto::fromJson(createdJson(id, payload, name));
}

} // namespace login_code_samples
