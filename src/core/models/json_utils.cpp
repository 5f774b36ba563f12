/*
 * Turns JSON values into Qt and standard types and back, in a strict and a lenient family. Strict
 * readers usually take the result of field(), which notes the key per thread and returns a shared
 * null for a missing one; the reader then converts the value or throws a ModelError, so
 * lastFieldRead() can name the key afterwards. Lenient readers share the same number and text
 * parsing but turn a refusal into an absent value and leave the noted key alone. Writers emit
 * UTF-8 text, with timestamps converted to UTC first.
 */
#include "core/models/json_utils.h"

#include "core/models/json_trace.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

ModelError::ModelError(Kind kind, QString message, QString source)
    : m_kind(kind), m_message(std::move(message)), m_source(std::move(source))
{
    // Built from the members because the parameters have already been moved from. Keeping the
    // UTF-8 bytes in the object lets what() return a pointer that lives as long as the exception.
    // Example: "Ungültiges Datum (2025-13)".
    m_what = (m_source.isEmpty() ? m_message : m_message + QStringLiteral(" (") + m_source + u')').toUtf8();
}

// Names only the expected and received kinds; source() stays empty, so the value itself does not
// enter the message.
ModelError ModelError::typeError(const QString &expected, const Json &got)
{
    return ModelError(Kind::Type,
                      QStringLiteral("Falscher Datentyp: %1 erwartet, erhalten: %2").arg(expected, jsonKindName(got)));
}

ModelError ModelError::formatError(QString message, QString source)
{
    return ModelError(Kind::Format, std::move(message), std::move(source));
}

namespace {
const Json &jsonNull()
{
    // One static null gives field() and lenientField() something lasting to return by reference
    // when a key is missing.
    static const Json kJsonUtilsNull = nullptr;
    return kJsonUtilsNull;
}

// The whole number of a JSON number, decimals toward zero; absent for other
// kinds and outside 64 bits. readInt and lenientInt share it.
std::optional<qint64> jsonInteger(const Json &value)
{
    // is_number_integer() is true for unsigned values too: test those first.
    if (value.is_number_unsigned()) {
        const quint64 unsignedValue = value.get<quint64>();
        // Anything above 2^63 - 1 would change its value in a signed integer, so
        // 9223372036854775808 is absent.
        if (unsignedValue > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        // Outside the 64-bit range (or NaN) a cast would be undefined.
        const double truncated = std::trunc(value.get<double>());
        // The upper bound is exclusive because 2^63 - 1 has no exact double and would round up to
        // 2^63. Writing the test as a negated range also catches NaN, for which both comparisons
        // are false. A value of -2.7 was truncated to -2 before this and passes.
        if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
            return std::nullopt;
        return qint64(truncated);
    }
    return std::nullopt;
}

} // namespace

int parseDatePart(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Empty text, letters and numbers beyond the int range all end here.
    if (!ok)
        throw ModelError::formatError(QStringLiteral("Ungültige Zahl"), text);
    return value;
}

namespace {
// The key of the latest look-up; keys are short names, a longer one is cut.
struct LastField {
    char key[48] = {};
    std::size_t size = 0;
};
// One per thread, so decoding on one thread does not overwrite the key noted on another.
thread_local LastField t_lastField;
} // namespace

QString lastFieldRead()
{
    return QString::fromUtf8(t_lastField.key, qsizetype(t_lastField.size));
}

void clearLastFieldRead()
{
    // Resetting the size is enough: the old bytes remain, but lastFieldRead() reads no further
    // than size.
    t_lastField.size = 0;
}

const Json &field(const Json &object, std::string_view key)
{
    // Noted before the object check, so a look-up on a non-object is traced too. The key is stored
    // without a terminating zero, cut at 48 bytes, and size alone marks its end.
    t_lastField.size = std::min(key.size(), sizeof(t_lastField.key));
    std::memcpy(t_lastField.key, key.data(), t_lastField.size);
    if (!object.is_object())
        throw ModelError::typeError(QStringLiteral("Objekt"), object);
    const auto it = object.find(key);
    // The reference points into the given object or at the shared null, so the object must outlive
    // its use.
    return it == object.end() ? jsonNull() : *it;
}

bool hasKey(const Json &object, std::string_view key)
{
    // Does not note the key and does not throw, unlike field(): a non-object simply has no keys.
    return object.is_object() && object.contains(key);
}

QString jsonKindName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::object: return QStringLiteral("Objekt");
    case Json::value_t::array: return QStringLiteral("Array");
    case Json::value_t::string: return QStringLiteral("Text");
    case Json::value_t::boolean: return QStringLiteral("Wahrheitswert");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return QStringLiteral("Zahl");
    case Json::value_t::null: return QStringLiteral("null");
    // Reached by the library's remaining kinds, binary and discarded.
    default: return QStringLiteral("unbekannt");
    }
}

const Json &asJsonMap(const Json &value)
{
    if (!value.is_object())
        throw ModelError::formatError(QStringLiteral("JSON-Objekt erwartet, erhalten: ") + jsonKindName(value));
    return value;
}

qint64 readInt(const Json &value)
{
    if (const auto integer = jsonInteger(value))
        return *integer;
    // Reached for non-numbers and also for numbers outside 64 bits, which jsonInteger() gives back
    // as absent.
    throw ModelError::typeError(QStringLiteral("Zahl"), value);
}

std::optional<qint64> readIntOrNull(const Json &value)
{
    // Only null, which field() also gives for a missing key, reads as absent; a number sent as
    // text, such as "5", still throws. The other OrNull readers follow the same rule.
    if (value.is_null())
        return std::nullopt;
    return readInt(value);
}

qint64 readIntOr(const Json &value, qint64 fallback)
{
    return value.is_null() ? fallback : readInt(value);
}

double readDouble(const Json &value)
{
    // Whole numbers pass as well, so 8 reads as 8.0.
    if (!value.is_number())
        throw ModelError::typeError(QStringLiteral("Zahl"), value);
    return value.get<double>();
}

std::optional<double> readDoubleOrNull(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return readDouble(value);
}

double readDoubleOr(const Json &value, double fallback)
{
    return value.is_null() ? fallback : readDouble(value);
}

QString readString(const Json &value)
{
    if (!value.is_string())
        throw ModelError::typeError(QStringLiteral("Text"), value);
    return QString::fromStdString(value.get_ref<const std::string &>());
}

std::optional<QString> readStringOrNull(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return readString(value);
}

QString readStringOr(const Json &value, const QString &fallback)
{
    return value.is_null() ? fallback : readString(value);
}

bool readBool(const Json &value)
{
    // No conversion takes place: 0, 1 and "true" are refused.
    if (!value.is_boolean())
        throw ModelError::typeError(QStringLiteral("Wahrheitswert"), value);
    return value.get<bool>();
}

std::optional<bool> readBoolOrNull(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return readBool(value);
}

bool readBoolOr(const Json &value, bool fallback)
{
    return value.is_null() ? fallback : readBool(value);
}

std::optional<QString> rawWire(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get_ref<const std::string &>());
}

QStringList decodeStringList(const Json &value)
{
    if (value.is_null())
        return {};
    if (!value.is_array())
        throw ModelError::typeError(QStringLiteral("Array"), value);
    QStringList out;
    out.reserve(qsizetype(value.size()));
    // Elements are read strictly, so a single null or number in the array fails the whole list.
    for (const Json &element : value)
        out.push_back(readString(element));
    return out;
}

QString jsonValueAsText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    if (value.is_null())
        return QString();
    // Replace rather than throw on broken UTF-8: a text must always come out.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

const Json *lenientMap(const Json &value)
{
    return value.is_object() ? &value : nullptr;
}

const Json &lenientField(const Json &object, std::string_view key)
{
    // Checked first because find() is only meaningful on an object here; the shared null lets
    // lenient look-ups be nested without a test at each level.
    if (!object.is_object())
        return jsonNull();
    const auto it = object.find(key);
    return it == object.end() ? jsonNull() : *it;
}

std::optional<qint64> lenientInt(const Json &value)
{
    return jsonInteger(value);
}

bool lenientBool(const Json &value)
{
    return value.is_boolean() && value.get<bool>();
}

std::optional<QString> lenientString(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    QString text = QString::fromStdString(value.get_ref<const std::string &>());
    // Trimming is for the test only; a text with content is returned with its surrounding blanks.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

namespace {
// The strict text parser's result, or absent where it would fail.
template<typename T>
std::optional<T> lenientlyParsed(const Json &value, T (*parse)(const QString &))
{
    if (!value.is_string())
        return std::nullopt;
    // Only ModelError is turned into absent; any other exception passes through.
    try {
        return parse(QString::fromStdString(value.get_ref<const std::string &>()));
    } catch (const ModelError &) {
        return std::nullopt;
    }
}
} // namespace

std::optional<QDate> lenientDate(const Json &value)
{
    // Uses the strict parser, so out-of-range days carry over here too instead of reading as
    // absent.
    return lenientlyParsed<QDate>(value, parseDate);
}

std::optional<QDateTime> lenientTimestamp(const Json &value)
{
    return lenientlyParsed<QDateTime>(value, parseTimestamp);
}

std::optional<LocalTime> lenientTime(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return LocalTime::tryParse(QString::fromStdString(value.get_ref<const std::string &>()));
}

std::optional<QString> lenientId(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    // The number 17 and the text "17" both give "17", so ids compare alike however they were sent.
    // An empty text stays present.
    return jsonValueAsText(value);
}

QDate parseDate(const QString &text)
{
    const QStringList parts = text.split(u'-');
    if (parts.size() != 3)
        throw ModelError::formatError(QStringLiteral("Ungültiges Datum"), text);
    const int year = parseDatePart(parts[0]);
    const qint64 month = parseDatePart(parts[1]);
    const qint64 day = parseDatePart(parts[2]);
    // Carry over like calendar arithmetic: month 13 is January of the next year.
    // The month offset goes through years first so that no int can overflow.
    const qint64 monthOffset = month - 1;
    // Rounds toward minus infinity, so the months left over are always 0 to 11. Month 13 has
    // offset 12, carry 1 and 0 left, giving January of the next year; month 0 has offset -1, carry
    // -1 and 11 left, giving December of the year before.
    const qint64 yearCarry = monthOffset >= 0 ? monthOffset / 12 : -((-monthOffset + 11) / 12);
    const qint64 carriedYear = qint64(year) + yearCarry;
    // Half the int range keeps the narrowing to int below lossless.
    if (carriedYear < std::numeric_limits<int>::min() / 2 || carriedYear > std::numeric_limits<int>::max() / 2)
        throw ModelError::formatError(QStringLiteral("Ungültiges Datum"), text);
    // Starting from 1 January keeps addMonths() from clamping a day to a shorter month; the days
    // are added last. For 2025-02-30 this goes to 1 February, then 29 days on to 2 March.
    const QDate date = QDate(int(carriedYear), 1, 1).addMonths(int(monthOffset - yearCarry * 12)).addDays(day - 1);
    // Catches what the calendar cannot represent, such as year 0.
    if (!date.isValid())
        throw ModelError::formatError(QStringLiteral("Ungültiges Datum"), text);
    return date;
}

std::optional<QDate> parseDateOrNull(const Json &value)
{
    // An empty text is not null: it reaches parseDate() and throws.
    if (value.is_null())
        return std::nullopt;
    return parseDate(readString(value));
}

QDateTime parseTimestamp(const QString &text)
{
    // Time, seconds, fraction and zone are each optional, and the zone may be written Z, +02,
    // +0200 or +02:00.
    static const QRegularExpression kTimestampPattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto m = kTimestampPattern.match(text.trimmed());
    if (!m.hasMatch())
        throw ModelError::formatError(QStringLiteral("Ungültiger Zeitpunkt"), text);
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int msec = 0;
    if (const QString fraction = m.captured(7); !fraction.isEmpty())
        msec = (fraction + QStringLiteral("00")).left(3).toInt();
    // Parts that were not captured convert to 0, so a date alone means midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec);
    // Nothing carries over here, unlike in parseDate(): 2025-02-30 is refused.
    if (!date.isValid() || !time.isValid())
        throw ModelError::formatError(QStringLiteral("Ungültiger Zeitpunkt"), text);
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    if (zone.compare(u"z", Qt::CaseInsensitive) == 0)
        return QDateTime(date, time, Qt::UTC);
    const int sign = zone.startsWith(u'-') ? -1 : 1;
    const QString digits = QString(zone.mid(1)).remove(u':');
    // "-05:30" becomes the digits 0530 and then -(5 * 3600 + 30 * 60) = -19800 seconds. For "+02"
    // the minutes part is empty and counts as 0.
    const int offsetSeconds = sign * (digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60);
    return QDateTime(date, time, QTimeZone(offsetSeconds)).toUTC();
}

std::optional<QDateTime> parseTimestampOrNull(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return parseTimestamp(readString(value));
}

QDateTime readTimestamp(const Json &value)
{
    return parseTimestamp(readString(value));
}

QString zeroPad2(int value)
{
    // Two is a minimum width: 7 gives "07", while 123 is not cut.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString dateToJson(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(zeroPad2(date.month()), zeroPad2(date.day()));
}

Json dateToJsonOrNull(const std::optional<QDate> &date)
{
    return date ? Json(dateToJson(*date).toStdString()) : Json(nullptr);
}

QString timestampToJson(const QDateTime &timestamp)
{
    // The conversion must come before formatting because the Z is appended as plain text. 10:00 at
    // +02:00 is written as 08:00:00.000Z.
    return timestamp.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

Json timestampToJsonOrNull(const std::optional<QDateTime> &timestamp)
{
    return timestamp ? Json(timestampToJson(*timestamp).toStdString()) : Json(nullptr);
}

Json toJsonValue(const QStringList &texts)
{
    // Starting from an array makes an empty list come out as [] and not as null.
    Json out = Json::array();
    for (const QString &text : texts)
        out.push_back(text.toStdString());
    return out;
}

// ---------------------------------------------------------------------------
// Wire enumerations

namespace wire_enum_detail {

QString rawSource(const Json &raw)
{
    // A text goes in without JSON quotes. A null comes out as the word null, where
    // jsonValueAsText() gives an empty text.
    if (raw.is_string())
        return QString::fromStdString(raw.get_ref<const std::string &>());
    // Replace rather than throw on broken UTF-8: the message must always be built.
    return QString::fromStdString(raw.dump(-1, ' ', false, Json::error_handler_t::replace));
}

ModelError unknownValue(std::string_view typeName, const Json &raw)
{
    // enumFromJson() raises this only when no member matches and no fallback was given; the
    // refused value travels along as source().
    return ModelError::formatError(QStringLiteral("Unbekannter Wert für ") + fromLatin1(typeName), rawSource(raw));
}

} // namespace wire_enum_detail
