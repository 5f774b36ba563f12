#pragma once

// Readers and writers for the server's JSON bodies, with the full JSON header.
// Every record's fromJson() goes through these, so a wrong kind or a malformed
// text fails the same way everywhere: with a ModelError that carries a German
// message and the offending text. Headers that only name Json include
// json_fwd.h; the calendar values are in calendar_types.h, the enumeration
// tables in wire_enum.h and the area headers (*_enums.h).
//
//   const Json body = Json::parse(bytes);
//   const auto id = readInt(field(body, "id"));
//   const auto day = parseDateOrNull(field(body, "day"));   // std::optional<QDate>
//   const auto items = decodeList<ItemDto>(field(body, "items"), ItemDto::fromJson);

#include "core/models/calendar_types.h"
#include "core/models/json_fwd.h"
#include "core/models/wire_enum.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string_view>

// The one failure type of the domain model.
class ModelError final : public std::exception {
public:
    enum class Kind {
        Type,    // a value of the wrong JSON kind, or a required value missing
        Format,  // a text that cannot be read; message() is German
    };

    ModelError(Kind kind, QString message, QString source = {});

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool isTypeError() const { return m_kind == Kind::Type; }
    [[nodiscard]] bool isFormatError() const { return m_kind == Kind::Format; }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const QString &source() const { return m_source; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

    static ModelError typeError(const QString &expected, const Json &got);
    static ModelError formatError(QString message, QString source = {});

private:
    Kind m_kind;
    QString m_message;
    QString m_source;
    QByteArray m_what;
};

// The value under key, or null when the key is absent (the two read alike).
// A value that is not an object has no fields: that is a type error.
[[nodiscard]] const Json &field(const Json &object, std::string_view key);
// True when the key exists, even with null; for the few fields that tell the two apart.
[[nodiscard]] bool hasKey(const Json &object, std::string_view key);
[[nodiscard]] inline bool isAbsent(const Json &value) { return value.is_null(); }

// A short German name of the value's kind, for messages.
[[nodiscard]] QString jsonKindName(const Json &value);

[[nodiscard]] const Json &asJsonMap(const Json &value);

[[nodiscard]] qint64 readInt(const Json &value);
[[nodiscard]] std::optional<qint64> readIntOrNull(const Json &value);
// Absent or null gives the fallback; any other non-number is a type error.
[[nodiscard]] qint64 readIntOr(const Json &value, qint64 fallback);
[[nodiscard]] double readDouble(const Json &value);
[[nodiscard]] std::optional<double> readDoubleOrNull(const Json &value);
[[nodiscard]] double readDoubleOr(const Json &value, double fallback);
[[nodiscard]] QString readString(const Json &value);
[[nodiscard]] std::optional<QString> readStringOrNull(const Json &value);
// Absent or null gives the fallback; any other non-text is a type error.
[[nodiscard]] QString readStringOr(const Json &value, const QString &fallback);
[[nodiscard]] bool readBool(const Json &value);
[[nodiscard]] std::optional<bool> readBoolOrNull(const Json &value);
// Absent or null gives the fallback (false for server permissions).
[[nodiscard]] bool readBoolOr(const Json &value, bool fallback);

// The text as sent, also empty; absent for anything else. Records keep it
// beside an enumeration so that a value this client does not know goes back unchanged.
[[nodiscard]] std::optional<QString> rawWire(const Json &value);

[[nodiscard]] QStringList decodeStringList(const Json &value);
// Any JSON value as text: a text as it is, a number in its decimal digits,
// null as the empty text, anything else in its JSON form.
[[nodiscard]] QString jsonValueAsText(const Json &value);

template<typename T, typename Decoder>
[[nodiscard]] QList<T> decodeList(const Json &value, Decoder &&decode)
{
    if (value.is_null())
        return {};
    if (!value.is_array())
        throw ModelError::formatError(QStringLiteral("JSON-Array erwartet, erhalten: ") + jsonKindName(value));
    QList<T> out;
    out.reserve(qsizetype(value.size()));
    for (const Json &element : value)
        out.push_back(decode(asJsonMap(element)));
    return out;
}

template<typename T, typename Decoder>
[[nodiscard]] std::optional<T> decodeOptional(const Json &value, Decoder &&decode)
{
    if (value.is_null())
        return std::nullopt;
    return decode(asJsonMap(value));
}

// Lenient readers, for bodies that are shown as far as they can be read
// (the plan-change log): they never throw. A value of the wrong kind or a
// malformed text gives absent, a list element that is not an object or that
// its reader refuses is dropped.

// The object, or nullptr for anything else.
[[nodiscard]] const Json *lenientMap(const Json &value);
// The value under key, or null; null also for anything that is not an object.
[[nodiscard]] const Json &lenientField(const Json &object, std::string_view key);
// Whole numbers, and decimals toward zero; absent outside 64 bits.
[[nodiscard]] std::optional<qint64> lenientInt(const Json &value);
// True only for true.
[[nodiscard]] bool lenientBool(const Json &value);
// Absent also for an empty or blank text.
[[nodiscard]] std::optional<QString> lenientString(const Json &value);
[[nodiscard]] std::optional<QDate> lenientDate(const Json &value);
[[nodiscard]] std::optional<QDateTime> lenientTimestamp(const Json &value);
// Only "H:MM" or "HH:MM" within one day (LocalTime::tryParse).
[[nodiscard]] std::optional<LocalTime> lenientTime(const Json &value);
// Any present, non-null value as text (jsonValueAsText): ids come as numbers or texts.
[[nodiscard]] std::optional<QString> lenientId(const Json &value);

// read(element) returns std::optional<T>; absent drops the element.
template<typename T, typename Reader>
[[nodiscard]] QList<T> lenientList(const Json &value, Reader &&read)
{
    QList<T> out;
    if (!value.is_array())
        return out;
    for (const Json &element : value) {
        if (!element.is_object())
            continue;
        if (std::optional<T> record = read(element))
            out.push_back(std::move(*record));
    }
    return out;
}

// A whole decimal number in a text (a part of a date or a time); anything else
// is the format error "Ungültige Zahl".
[[nodiscard]] int parseDatePart(const QString &text);
// Dates are local calendar dates; out-of-range months and days carry over
// the way calendar arithmetic does (2025-02-30 is 2 March 2025).
[[nodiscard]] QDate parseDate(const QString &text);
[[nodiscard]] std::optional<QDate> parseDateOrNull(const Json &value);
// ISO 8601 date-time; with "Z" or an offset the result is UTC, else local time.
[[nodiscard]] QDateTime parseTimestamp(const QString &text);
[[nodiscard]] std::optional<QDateTime> parseTimestampOrNull(const Json &value);
// A required timestamp: absent is a type error.
[[nodiscard]] QDateTime readTimestamp(const Json &value);

[[nodiscard]] QString zeroPad2(int value);
[[nodiscard]] QString dateToJson(const QDate &date);
[[nodiscard]] Json dateToJsonOrNull(const std::optional<QDate> &date);
[[nodiscard]] QString timestampToJson(const QDateTime &timestamp);
[[nodiscard]] Json timestampToJsonOrNull(const std::optional<QDateTime> &timestamp);

// Conversions between the two text types at the JSON boundary.
[[nodiscard]] inline QString toQString(const std::string &text) { return QString::fromStdString(text); }
[[nodiscard]] inline std::string toStd(const QString &text) { return text.toStdString(); }
[[nodiscard]] inline Json toJsonValue(const QString &text) { return text.toStdString(); }
[[nodiscard]] inline Json toJsonValue(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}
[[nodiscard]] inline Json toJsonValue(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}
[[nodiscard]] Json toJsonValue(const QStringList &texts);

[[nodiscard]] inline Json toJsonValue(const std::optional<LocalTime> &time)
{
    return time ? time->toJson() : Json(nullptr);
}

// ---------------------------------------------------------------------------
// Wire enumerations (their tables: wire_enum.h).

namespace wire_enum_detail {
inline bool wireMatches(const Json &raw, std::string_view wire)
{
    return raw.is_string() && raw.get_ref<const std::string &>() == wire;
}

[[nodiscard]] QString rawSource(const Json &raw);
[[nodiscard]] ModelError unknownValue(std::string_view typeName, const Json &raw);
} // namespace wire_enum_detail

// The member's wire text as a JSON value.
template<WireEnum E>
[[nodiscard]] Json enumToJson(E value)
{
    return Json(std::string(wireMember(value).wire));
}

// The member whose wire equals the raw value, searching the given members in
// order; case-sensitive, and a raw value that is not a text matches nothing.
template<WireEnum E, typename Members>
[[nodiscard]] std::optional<E> findWireMember(const Members &members, const Json &raw)
{
    for (const auto &member : members) {
        if (wire_enum_detail::wireMatches(raw, member.wire))
            return E(member.value);
    }
    return std::nullopt;
}

template<WireEnum E>
[[nodiscard]] std::optional<E> findWireMember(const Json &raw)
{
    return findWireMember<E>(readableMembers<E>(), raw);
}

// A match, else the fallback, else the format error "Unbekannter Wert für <Type>".
template<WireEnum E, typename Members>
[[nodiscard]] E enumFromJson(const Members &members, const Json &raw, std::optional<E> fallback)
{
    if (const auto found = findWireMember<E>(members, raw))
        return *found;
    if (fallback)
        return *fallback;
    throw wire_enum_detail::unknownValue(WireEnumTraits<E>::kTypeName, raw);
}

template<WireEnum E>
[[nodiscard]] E enumFromJson(const Json &raw)
{
    if constexpr (requires { WireEnumTraits<E>::kAbsentValue; }) {
        if (raw.is_null())
            return E(WireEnumTraits<E>::kAbsentValue);
    }
    return enumFromJson<E>(readableMembers<E>(), raw, defaultFallback<E>());
}

// Absent or null gives absent; anything else reads as enumFromJson.
template<WireEnum E, typename Members>
[[nodiscard]] std::optional<E> enumFromJsonOrNull(const Members &members, const Json &raw, std::optional<E> fallback)
{
    if (raw.is_null())
        return std::nullopt;
    return enumFromJson<E>(members, raw, fallback);
}

template<WireEnum E>
[[nodiscard]] std::optional<E> enumFromJsonOrNull(const Json &raw)
{
    if constexpr (requires { WireEnumTraits<E>::kUnknownReadsAbsent; }) {
        if (WireEnumTraits<E>::kUnknownReadsAbsent)
            return findWireMember<E>(raw);
    }
    return enumFromJsonOrNull<E>(readableMembers<E>(), raw, defaultFallback<E>());
}

// The texts of a JSON array that name none of the given members, in order,
// duplicates kept. Non-text elements are skipped; absent counts as empty; any
// other non-array is a type error.
template<typename Members>
[[nodiscard]] QStringList unknownWires(const Json &raw, const Members &known)
{
    QStringList out;
    if (raw.is_null())
        return out;
    if (!raw.is_array())
        throw ModelError::typeError(QStringLiteral("Array"), raw);
    for (const Json &element : raw) {
        if (!element.is_string())
            continue;
        bool matched = false;
        for (const auto &member : known) {
            if (wire_enum_detail::wireMatches(element, member.wire)) {
                matched = true;
                break;
            }
        }
        if (!matched)
            out.push_back(QString::fromStdString(element.get_ref<const std::string &>()));
    }
    return out;
}

template<WireEnum E>
[[nodiscard]] QStringList unknownWires(const Json &raw)
{
    return unknownWires(raw, readableMembers<E>());
}

// The text of a single value when it names no member (and so read as the
// fallback); absent for a member's text and for anything but a text.
template<WireEnum E>
[[nodiscard]] std::optional<QString> unmatchedWire(const Json &raw)
{
    if (!raw.is_string() || findWireMember<E>(raw))
        return std::nullopt;
    return QString::fromStdString(raw.get_ref<const std::string &>());
}
