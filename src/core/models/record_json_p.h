#pragma once

// Small writing and reading helpers shared by the plan-side model files
// (shift types, validation, pool, swaps, plan, own shifts).

#include "core/models/json_utils.h"
#include "core/models/wire_enum.h"

#include <QList>

#include <optional>

namespace record_json {

// The "custom" flag of a duty: explicit when given, else a duty without a shift type.
[[nodiscard]] inline bool readCustom(const Json &object)
{
    const Json &custom = field(object, "custom");
    if (!custom.is_null())
        return readBool(custom);
    return field(object, "shiftTypeId").is_null();
}

[[nodiscard]] inline Json timeOrNull(const std::optional<LocalTime> &time)
{
    return toJsonValue(time);
}

template<WireEnum E>
[[nodiscard]] Json enumOrNull(const std::optional<E> &value)
{
    return value ? enumToJson(*value) : Json(nullptr);
}

// null for none, else the raw text for an unknown member, else the wire.
template<WireEnum E>
[[nodiscard]] Json wireOrNull(const std::optional<E> &value, const std::optional<QString> &raw)
{
    return value ? Json(wireValue(*value, raw).toStdString()) : Json(nullptr);
}

// For enumerations without an UNKNOWN member, whose readers fall back to a
// regular member: the raw text goes back while the member is still the one
// that text was read as, so an unknown server value is not overwritten.
template<WireEnum E>
[[nodiscard]] Json wireOrRaw(E value, const std::optional<QString> &raw)
{
    if (raw && !raw->isEmpty()) {
        const Json rawJson(raw->toStdString());
        if (!findWireMember<E>(rawJson) && defaultFallback<E>() == value)
            return rawJson;
    }
    return enumToJson(value);
}

template<WireEnum E>
[[nodiscard]] Json wireOrRawOrNull(const std::optional<E> &value, const std::optional<QString> &raw)
{
    return value ? wireOrRaw(*value, raw) : Json(nullptr);
}

template<typename T>
[[nodiscard]] Json listToJson(const QList<T> &items)
{
    Json out = Json::array();
    for (const T &item : items)
        out.push_back(item.toJson());
    return out;
}

template<typename T>
[[nodiscard]] Json recordOrNull(const std::optional<T> &record)
{
    return record ? record->toJson() : Json(nullptr);
}

} // namespace record_json
