/*
 * Decodes and encodes a station's contact list and builds the line of text shown for a contact.
 * StationContactsDto passes each list entry to StationContactDto, while StationContactUpsert only
 * writes, because it is the body of an edit and carries neither an id nor a sort order.
 */
#include "core/models/station_contact_models.h"

#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

StationContactDto StationContactDto::fromJson(const Json &json)
{
    StationContactDto out;
    out.id = readInt(field(json, "id"));
    out.label = readStringOr(field(json, "label"), {});
    out.phone = readStringOr(field(json, "phone"), {});
    // The phone must be read before this line, since it serves as the fallback. toJson then writes
    // the display number even if the input had none.
    out.phoneDisplay = readStringOr(field(json, "phoneDisplay"), out.phone);
    out.availability = readStringOrNull(field(json, "availability"));
    out.sortOrder = readIntOr(field(json, "sortOrder"), 0);
    return out;
}

Json StationContactDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["label"] = toJsonValue(label);
    out["phone"] = toJsonValue(phone);
    out["phoneDisplay"] = toJsonValue(phoneDisplay);
    out["availability"] = toJsonValue(availability);
    out["sortOrder"] = sortOrder;
    return out;
}

QString StationContactDto::subtitle() const
{
    QString out = phoneDisplay;
    if (availability) {
        if (const QString trimmed = availability->trimmed(); !trimmed.isEmpty())
            out += QStringLiteral(" · ") + trimmed;
    }
    return out;
}

StationContactsDto StationContactsDto::fromJson(const Json &json)
{
    StationContactsDto out;
    out.stationId = readInt(field(json, "stationId"));
    out.stationName = readStringOr(field(json, "stationName"), {});
    out.notifyOnSickReport = readBoolOr(field(json, "notifyOnSickReport"), true);
    out.contacts = decodeList<StationContactDto>(field(json, "contacts"), StationContactDto::fromJson);
    return out;
}

Json StationContactsDto::toJson() const
{
    Json out = Json::object();
    out["stationId"] = stationId;
    out["stationName"] = toJsonValue(stationName);
    out["notifyOnSickReport"] = notifyOnSickReport;
    out["contacts"] = record_json::listToJson(contacts);
    return out;
}

Json StationContactUpsert::toJson() const
{
    // Trimmed before the test, so an availability of blanks alone is written as null. Label and
    // phone are trimmed too, but stay texts even when nothing is left.
    const QString trimmedAvailability = availability.trimmed();
    Json out = Json::object();
    out["label"] = toJsonValue(label.trimmed());
    out["phone"] = toJsonValue(phone.trimmed());
    out["availability"] = trimmedAvailability.isEmpty() ? Json(nullptr) : toJsonValue(trimmedAvailability);
    return out;
}
