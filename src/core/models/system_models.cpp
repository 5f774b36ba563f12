/*
 * Converts the server's error body and the health answer to and from JSON. Error reading is
 * lenient about missing parts, and field errors are flattened into name and text pairs that
 * fieldError searches.
 */
#include "core/models/system_models.h"

#include "core/models/json_utils.h"

ApiErrorDto ApiErrorDto::fromJson(const Json &json)
{
    ApiErrorDto dto;
    const Json &status = field(json, "status");
    // A null status becomes 0, which is no HTTP status code.
    dto.status = status.is_null() ? 0 : readInt(status);
    dto.error = readStringOr(field(json, "error"), QString());
    dto.message = readStringOr(field(json, "message"), QString());
    if (const Json &errors = field(json, "fieldErrors"); !errors.is_null()) {
        for (const auto &[key, value] : asJsonMap(errors).items()) {
            // Texts are taken as they are; other values are dumped compactly, so true becomes
            // "true". The replace handler keeps invalid UTF-8 from throwing during the dump.
            const QString text = value.is_string()
                ? QString::fromStdString(value.get_ref<const std::string &>())
                : QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
            dto.fieldErrors.push_back({QString::fromStdString(key), text});
        }
    }
    if (const Json &summary = field(json, "summary"); !summary.is_null())
        dto.summary = asJsonMap(summary);
    return dto;
}

Json ApiErrorDto::toJson() const
{
    Json out = Json::object();
    out["status"] = status;
    out["error"] = toStd(error);
    out["message"] = toStd(message);
    Json errors = Json::object();
    for (const auto &[name, text] : fieldErrors)
        errors[toStd(name)] = toStd(text);
    out["fieldErrors"] = std::move(errors);
    // The key is left out when there is no summary, while fieldErrors is written even if empty.
    if (summary)
        out["summary"] = *summary;
    return out;
}

std::optional<QString> ApiErrorDto::fieldError(const QString &name) const
{
    // Compares names exactly, including case, and the first match wins.
    for (const auto &[key, text] : fieldErrors) {
        if (key == name)
            return text;
    }
    return std::nullopt;
}

HealthDto HealthDto::fromJson(const Json &json)
{
    HealthDto dto;
    // With no status the text is "UNKNOWN", so isUp() is false.
    dto.status = readStringOr(field(json, "status"), QStringLiteral("UNKNOWN"));
    dto.version = readStringOrNull(field(json, "version"));
    return dto;
}

Json HealthDto::toJson() const
{
    Json out = Json::object();
    out["status"] = toStd(status);
    out["version"] = toJsonValue(version);
    return out;
}
