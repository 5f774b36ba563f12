#pragma once

// Small helpers for the record tests: JSON from text, and the model error a
// reading raises. Include it wherever QCOMPARE takes Json: QtTest declares a
// qCompare for qfloat16, and trying Json's converting operator against it
// needs the complete class.

#include "core/models/json_utils.h"

#include <QString>
#include <QtCore/qfloat16.h>

#include <optional>

[[nodiscard]] inline Json jsonOf(const char *text)
{
    return Json::parse(text);
}

// The error the call raises, or none when it succeeds.
template<typename Call>
[[nodiscard]] std::optional<ModelError> modelErrorOf(Call &&call)
{
    try {
        (void)call();
    } catch (const ModelError &error) {
        return error;
    }
    return std::nullopt;
}

// A copy of the object with one key set (null included) or, for an absent value, removed.
[[nodiscard]] inline Json withKey(Json object, const char *key, const std::optional<Json> &value)
{
    if (value)
        object[key] = *value;
    else
        object.erase(key);
    return object;
}
