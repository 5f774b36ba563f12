/*
 * Converts one calendar day from and to JSON. Date and weekday use the plain readers; the weekend
 * flag falls back to false, and the holiday may stay empty, which isNonWorkingDay() relies on.
 */
#include "core/models/calendar_models.h"

#include "core/models/json_utils.h"

CalendarDayDto CalendarDayDto::fromJson(const Json &json)
{
    CalendarDayDto day;
    day.date = parseDate(readString(field(json, "date")));
    day.weekday = readInt(field(json, "weekday"));
    day.weekend = readBoolOr(field(json, "weekend"), false);
    day.holiday = readStringOrNull(field(json, "holiday"));
    return day;
}

Json CalendarDayDto::toJson() const
{
    Json out = Json::object();
    out["date"] = toStd(dateToJson(date));
    out["weekday"] = weekday;
    out["weekend"] = weekend;
    out["holiday"] = toJsonValue(holiday);
    return out;
}
