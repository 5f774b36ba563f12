// Feeds arbitrary bytes through the JSON readers, the text parsers and the
// common records. Reading may fail only with ModelError; any other exception,
// a crash or undefined behaviour is a finding.

#include "core/models/absence_enums.h"
#include "core/models/calendar_models.h"
#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/custom_time.h"
#include "core/models/json_utils.h"
#include "core/models/plan_enums.h"
#include "core/models/rule_enums.h"
#include "core/models/system_models.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Each reader gets a call of its own, so that one refusing the input does not keep the next from
// seeing it. Other exceptions pass through and end the run, as does a ModelError from a call made
// outside this wrapper.
template<typename Read>
void tolerate(Read &&read)
{
    try {
        read();
    } catch (const ModelError &) {
        // The one failure the model may raise.
    }
}

// Write what was read and read it again: writing must never fail, and what
// this client wrote must read back.
template<typename Record>
void roundTrip(const Json &object)
{
    tolerate([&] {
        // An object the record refuses throws here, and the steps below are skipped.
        const Record record = Record::fromJson(object);
        const Json written = record.toJson();
        (void)written.dump();
        (void)Record::fromJson(written);
    });
}

// Gets the whole raw input as well as each JSON string that readValue meets.
void readText(const QString &text)
{
    tolerate([&] { (void)dateToJson(parseDate(text)); });
    tolerate([&] { (void)timestampToJson(parseTimestamp(text)); });
    tolerate([&] {
        const LocalTime time = LocalTime::parse(text);
        (void)time.toJson();
        (void)CustomTime::durationMinutes(time, LocalTime(7, 0));
        (void)CustomTime::category(LocalTime(7, 0), time);
        (void)CustomTime::compactLabel(time, time);
    });
    // The try and optional forms report bad text by an empty result, so they run without tolerate.
    // For 23:59 the end passed on is minute 1440, one past the day's last, which fromMinutes has
    // to cope with.
    if (const auto time = LocalTime::tryParse(text))
        (void)CustomTime::label(*time, LocalTime::fromMinutes(time->minutesSinceMidnight() + 1));
    if (const auto time = CustomTime::parseTime(text))
        (void)CustomTime::shortTime(*time);
    if (const auto range = CustomTime::parseRange(text)) {
        (void)CustomTime::category(range->first, range->second);
        (void)CustomTime::legalBreakMinutes(range->first, range->second);
    }
    (void)CustomTime::withoutName(text);
    (void)unknownWireLabel(text);
}

// Each reader gets the value whatever its JSON type, so a list also reaches readInt and a number
// reaches decodeStringList. Only the text and record readers below are chosen by type.
void readValue(const Json &value)
{
    tolerate([&] { (void)readInt(value); });
    tolerate([&] { (void)readIntOrNull(value); });
    tolerate([&] { (void)readDoubleOrNull(value); });
    tolerate([&] { (void)readStringOrNull(value); });
    tolerate([&] { (void)readBoolOrNull(value); });
    tolerate([&] { (void)decodeStringList(value); });
    tolerate([&] { (void)asJsonMap(value); });
    tolerate([&] { (void)dateToJsonOrNull(parseDateOrNull(value)); });
    tolerate([&] { (void)timestampToJsonOrNull(parseTimestampOrNull(value)); });
    tolerate([&] { (void)readTimestamp(value); });
    tolerate([&] { (void)LocalTime::fromJsonOrNull(value); });
    tolerate([&] { (void)enumFromJson<Severity>(value); });
    tolerate([&] { (void)enumFromJsonOrNull<Gender>(value); });
    tolerate([&] { (void)wireValue(enumFromJson<Qualification>(value), readStringOrNull(value)); });
    tolerate([&] { (void)enumFromJson<WeekStatus>(value); });
    tolerate([&] { (void)enumFromJsonOrNull<HistoryUserRole>(value); });
    tolerate([&] { (void)unknownWires<ShiftCategory>(value); });
    (void)coverResultFromJson(value);
    tolerate([&] { (void)decodeList<Finding>(value, Finding::fromJson); });
    tolerate([&] { (void)decodeList<UserRef>(value, UserRef::fromJson); });
    tolerate([&] { (void)decodeOptional<CalendarDayDto>(value, CalendarDayDto::fromJson); });

    // The check has to come first: get_ref throws the JSON library's own type error for anything
    // but a string.
    if (value.is_string())
        readText(QString::fromStdString(value.get_ref<const std::string &>()));
    if (value.is_object()) {
        roundTrip<UserRef>(value);
        roundTrip<UserDto>(value);
        roundTrip<Finding>(value);
        roundTrip<CalendarDayDto>(value);
        roundTrip<ApiErrorDto>(value);
        roundTrip<HealthDto>(value);
        // Covers both an object with this key and one without it.
        tolerate([&] { (void)field(value, "id"); });
    }
}

// Takes the first 12 bytes as three integers in the machine's byte order and ignores the rest;
// shorter input is skipped. On a little-endian machine E9 07 00 00, 0D 00 00 00, FF FF FF FF gives
// year 2025, month 13 and steps -1. Nothing here is wrapped in tolerate, so the month type must
// take such values without throwing.
void readMonth(const std::uint8_t *data, std::size_t size)
{
    if (size < 12)
        return;
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t steps = 0;
    // Copied rather than read through a cast pointer, since the input need not be aligned for an
    // integer.
    std::memcpy(&year, data, 4);
    std::memcpy(&month, data + 4, 4);
    std::memcpy(&steps, data + 8, 4);
    const YearMonth ym(year, month);
    const YearMonth moved = ym.addMonths(steps);
    (void)moved.toString();
    (void)moved.compareTo(ym);
    (void)qHash(moved);
    // Dates only exist in QDate's range; stay well inside it.
    if (moved.year() > -100000 && moved.year() < 100000) {
        (void)moved.firstDay();
        (void)moved.lastDay();
        (void)moved.next().previous();
    }
    (void)LocalTime::fromMinutes(qint64(steps) * 977).toString();
}

} // namespace

// The same bytes are used three ways: as JSON, as plain text and as raw integers. The last two run
// even if the JSON is broken, so an input need not be valid JSON to reach the text parsers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    // With exceptions off, malformed JSON comes back as a discarded value instead of a throw that
    // would count as a finding.
    const Json value = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (!value.is_discarded()) {
        readValue(value);
        // Goes one level down only: for [1,[2]] it reads the list, 1 and [2], but not the inner 2.
        // Scalars are left out because iterating one yields the same value again.
        if (value.is_object() || value.is_array()) {
            for (const Json &element : value)
                readValue(element);
        }
    }
    // Text such as 07:30 without quotes is not JSON and reaches the time parsers only by this
    // call.
    readText(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    readMonth(data, size);
    return 0;
}
