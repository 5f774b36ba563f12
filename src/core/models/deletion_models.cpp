/*
 * Reads the account deletion check with its list of blocking organisations from JSON and writes
 * both back under the same keys.
 */
#include "core/models/deletion_models.h"

#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

BlockingOrganizationDto BlockingOrganizationDto::fromJson(const Json &json)
{
    BlockingOrganizationDto out;
    out.id = readInt(field(json, "id"));
    out.name = readString(field(json, "name"));
    // The one field read with a fallback; 0 is also the value that marks an only member.
    out.otherMembers = readIntOr(field(json, "otherMembers"), 0);
    return out;
}

Json BlockingOrganizationDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["name"] = toJsonValue(name);
    out["otherMembers"] = otherMembers;
    return out;
}

AccountDeletionCheckDto AccountDeletionCheckDto::fromJson(const Json &json)
{
    // The braces fill the struct by position, so the order of its fields matters here.
    return {decodeList<BlockingOrganizationDto>(field(json, "blockingOrganizations"),
                                                BlockingOrganizationDto::fromJson)};
}

Json AccountDeletionCheckDto::toJson() const
{
    Json out = Json::object();
    out["blockingOrganizations"] = record_json::listToJson(blockingOrganizations);
    return out;
}
