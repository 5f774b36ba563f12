#pragma once

// Readers for the server's JSON bodies. Every record's fromJson() goes through
// these, so a wrong kind or a malformed text fails the same way everywhere:
// with a ModelError that carries a German message and the offending text.
//
//   const Json body = Json::parse(bytes);
//   const auto id = readInt(field(body, "id"));
//   const auto day = parseDateOrNull(field(body, "day"));   // std::optional<QDate>
//   const auto items = decodeList<ItemDto>(field(body, "items"), ItemDto::fromJson);

#include <QDate>
#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <optional>
#include <string_view>

using Json = nlohmann::ordered_json;

class LocalTime;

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

[[nodiscard]] QDate mondayOf(const QDate &date);
[[nodiscard]] QDate addDays(const QDate &date, qint64 days);
[[nodiscard]] bool isSameDay(const QDate &a, const QDate &b);
[[nodiscard]] bool isSameDay(const QDateTime &a, const QDateTime &b);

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

// ---------------------------------------------------------------------------
// Month and time of day.

// A calendar month: the key of month plans, month cursors and month-keyed
// providers. The constructor takes any numbers; every operation yields months 1–12.
class YearMonth final {
public:
    constexpr YearMonth(int year, int month) : m_year(year), m_month(month) {}

    [[nodiscard]] static YearMonth fromDate(const QDate &date);
    [[nodiscard]] static YearMonth fromDate(const QDateTime &dateTime);

    [[nodiscard]] constexpr int year() const { return m_year; }
    [[nodiscard]] constexpr int month() const { return m_month; }

    [[nodiscard]] QDate firstDay() const;
    [[nodiscard]] QDate lastDay() const;
    [[nodiscard]] bool contains(const QDate &date) const;
    [[nodiscard]] bool contains(const QDateTime &dateTime) const;
    [[nodiscard]] YearMonth next() const { return addMonths(1); }
    [[nodiscard]] YearMonth previous() const { return addMonths(-1); }
    [[nodiscard]] YearMonth addMonths(qint64 months) const;
    // Negative, zero or positive, by year × 12 + month.
    [[nodiscard]] int compareTo(const YearMonth &other) const;
    // "2025-03".
    [[nodiscard]] QString toString() const;

    friend constexpr bool operator==(const YearMonth &, const YearMonth &) = default;
    friend bool operator<(const YearMonth &a, const YearMonth &b) { return a.compareTo(b) < 0; }
    friend bool operator>(const YearMonth &a, const YearMonth &b) { return a.compareTo(b) > 0; }
    friend bool operator<=(const YearMonth &a, const YearMonth &b) { return a.compareTo(b) <= 0; }
    friend bool operator>=(const YearMonth &a, const YearMonth &b) { return a.compareTo(b) >= 0; }

private:
    int m_year;
    int m_month;
};

[[nodiscard]] inline size_t qHash(const YearMonth &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.year(), key.month());
}

template<>
struct std::hash<YearMonth> {
    size_t operator()(const YearMonth &key) const noexcept { return qHash(key); }
};

// A time of day without a date; in JSON the text "HH:MM". Only parse() can
// make one outside 00:00–23:59 (it checks no range, like the server).
class LocalTime final {
public:
    constexpr LocalTime(int hour, int minute) : m_hour(hour), m_minute(minute) {}

    // Fails with "Ungültige Uhrzeit" without a colon, or the number error for a
    // part that is not a whole number; seconds are ignored (08:30:00 is 8:30).
    [[nodiscard]] static LocalTime parse(const QString &text);
    // Strict "H:MM" or "HH:MM" within one day, blanks trimmed; never fails.
    [[nodiscard]] static std::optional<LocalTime> tryParse(const QString &text);
    [[nodiscard]] static std::optional<LocalTime> fromJsonOrNull(const Json &value);
    // Wrapped into one day: 1500 is 01:00, −30 is 23:30.
    [[nodiscard]] static LocalTime fromMinutes(qint64 minutes);

    [[nodiscard]] constexpr int hour() const { return m_hour; }
    [[nodiscard]] constexpr int minute() const { return m_minute; }
    [[nodiscard]] int minutesSinceMidnight() const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;

    [[nodiscard]] int compareTo(const LocalTime &other) const;
    [[nodiscard]] bool isBefore(const LocalTime &other) const { return compareTo(other) < 0; }
    [[nodiscard]] bool isAfter(const LocalTime &other) const { return compareTo(other) > 0; }

    friend constexpr bool operator==(const LocalTime &, const LocalTime &) = default;

private:
    int m_hour;
    int m_minute;
};

[[nodiscard]] inline size_t qHash(const LocalTime &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.hour(), key.minute());
}

[[nodiscard]] inline Json toJsonValue(const std::optional<LocalTime> &time)
{
    return time ? time->toJson() : Json(nullptr);
}
