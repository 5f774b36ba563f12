/*
 * Converts time-account data between JSON and typed values: account types, balances with their
 * forecasts, entries and station rows, plus the request bodies that create or change them. Reading
 * and writing name the same keys separately, so a new field has to be added on both sides. Nested
 * objects and lists go through the nested type's own fromJson and toJson. Request types are only
 * written, and AccountTypeUpsert can be filled from an existing account type.
 */
#include "core/models/account_models.h"

#include "core/models/json_utils.h"

namespace {

// toStdString gives UTF-8. An empty text becomes "" and not null; where null is meant,
// accountTextOrNull has to be used.
Json accountText(const QString &text)
{
    return Json(text.toStdString());
}

Json accountTextOrNull(const std::optional<QString> &text)
{
    // Only an unset optional becomes null; one that holds an empty text is still written as "".
    return text ? accountText(*text) : Json(nullptr);
}

template<typename T>
Json accountList(const QList<T> &items)
{
    // Starts as an array so that an empty list is written as [] and not as null.
    Json out = Json::array();
    for (const T &item : items)
        out.push_back(item.toJson());
    return out;
}

} // namespace

// The ids, code and name are read without a default; every other field has a stated default or may
// stay unset. Among the flags only active defaults to true, so a type that falls back there counts
// as active but not as payable, negative or usable for time off.
AccountTypeDto AccountTypeDto::fromJson(const Json &json)
{
    AccountTypeDto type;
    type.id = readInt(field(json, "id"));
    type.organizationId = readInt(field(json, "organizationId"));
    type.code = readString(field(json, "code"));
    type.name = readString(field(json, "name"));
    type.description = readStringOrNull(field(json, "description"));
    type.color = readStringOr(field(json, "color"), QString::fromUtf16(kAccountDefaultColor));
    type.nightCreditMinutes = readIntOr(field(json, "nightCreditMinutes"), 0);
    type.nightCreditCondition = enumFromJson<NightCreditCondition>(
        readableMembers<NightCreditCondition>(), field(json, "nightCreditCondition"), NightCreditCondition::None);
    type.expiryMonths = readIntOrNull(field(json, "expiryMonths"));
    type.validUntil = parseDateOrNull(field(json, "validUntil"));
    type.capMinutes = readIntOrNull(field(json, "capMinutes"));
    type.payable = readBoolOr(field(json, "payable"), false);
    type.allowNegative = readBoolOr(field(json, "allowNegative"), false);
    type.sortOrder = readIntOr(field(json, "sortOrder"), 0);
    type.active = readBoolOr(field(json, "active"), true);
    type.timeOffUsable = readBoolOr(field(json, "timeOffUsable"), false);
    type.timeOffLabel = readStringOrNull(field(json, "timeOffLabel"));
    return type;
}

// Writes every key whether or not its value is set, unlike AccountTypeUpsert::toJson, which leaves
// out two.
Json AccountTypeDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["organizationId"] = organizationId;
    out["code"] = accountText(code);
    out["name"] = accountText(name);
    out["description"] = accountTextOrNull(description);
    out["color"] = accountText(color);
    out["nightCreditMinutes"] = nightCreditMinutes;
    out["nightCreditCondition"] = enumToJson(nightCreditCondition);
    out["expiryMonths"] = toJsonValue(expiryMonths);
    out["validUntil"] = dateToJsonOrNull(validUntil);
    out["capMinutes"] = toJsonValue(capMinutes);
    out["payable"] = payable;
    out["allowNegative"] = allowNegative;
    out["sortOrder"] = sortOrder;
    out["active"] = active;
    out["timeOffUsable"] = timeOffUsable;
    out["timeOffLabel"] = accountTextOrNull(timeOffLabel);
    return out;
}

// Takes the type's own label first, then a fixed short form for one code, then the code itself. A
// label that is set but empty counts as missing: NACHT_GUT with an empty label gives "NG", with
// the label "Nacht" it gives "Nacht".
QString AccountTypeDto::timeOffShortName() const
{
    if (timeOffLabel && !timeOffLabel->isEmpty())
        return *timeOffLabel;
    if (code == u"NACHT_GUT")
        return QStringLiteral("NG");
    return code;
}

// Copies everything but id and organizationId, which the request body does not carry. A field
// added to the account type must be copied here too, or a request built from an existing type
// would carry the default in place of the stored value.
AccountTypeUpsert AccountTypeUpsert::fromAccountType(const AccountTypeDto &type)
{
    AccountTypeUpsert upsert;
    upsert.code = type.code;
    upsert.name = type.name;
    upsert.description = type.description;
    upsert.color = type.color;
    upsert.nightCreditMinutes = type.nightCreditMinutes;
    upsert.nightCreditCondition = type.nightCreditCondition;
    upsert.expiryMonths = type.expiryMonths;
    upsert.validUntil = type.validUntil;
    upsert.capMinutes = type.capMinutes;
    upsert.payable = type.payable;
    upsert.allowNegative = type.allowNegative;
    upsert.sortOrder = type.sortOrder;
    upsert.active = type.active;
    // Assigning the plain flag sets the optional, so a request built here always sends this key,
    // even when it is false.
    upsert.timeOffUsable = type.timeOffUsable;
    upsert.timeOffLabel = type.timeOffLabel;
    return upsert;
}

Json AccountTypeUpsert::toJson() const
{
    Json out = Json::object();
    out["code"] = accountText(code);
    out["name"] = accountText(name);
    out["description"] = accountTextOrNull(description);
    out["color"] = accountText(color);
    out["nightCreditMinutes"] = nightCreditMinutes;
    out["nightCreditCondition"] = enumToJson(nightCreditCondition);
    out["expiryMonths"] = toJsonValue(expiryMonths);
    out["validUntil"] = dateToJsonOrNull(validUntil);
    out["capMinutes"] = toJsonValue(capMinutes);
    out["payable"] = payable;
    out["allowNegative"] = allowNegative;
    out["sortOrder"] = sortOrder;
    out["active"] = active;
    // Left out when unset, whereas the optionals above keep their keys. Inside the branch the
    // value is dereferenced, so a set false is sent as false.
    if (timeOffUsable)
        out["timeOffUsable"] = *timeOffUsable;
    // An unset label sends no key at all and never null; a label that is set but empty goes out as
    // "".
    if (timeOffLabel)
        out["timeOffLabel"] = accountText(*timeOffLabel);
    return out;
}

ExpiringCreditDto ExpiringCreditDto::fromJson(const Json &json)
{
    ExpiringCreditDto credit;
    credit.minutes = readInt(field(json, "minutes"));
    // The day is read as required text. Optional days such as validUntil go through
    // parseDateOrNull instead.
    credit.expiresOn = parseDate(readString(field(json, "expiresOn")));
    return credit;
}

Json ExpiringCreditDto::toJson() const
{
    Json out = Json::object();
    out["minutes"] = minutes;
    out["expiresOn"] = accountText(dateToJson(expiresOn));
    return out;
}

ForecastEffectDto ForecastEffectDto::fromJson(const Json &json)
{
    ForecastEffectDto effect;
    effect.date = parseDate(readString(field(json, "date")));
    // Passes no default member, unlike nightCreditCondition, which names None.
    effect.planStatus = enumFromJson<PlanStatus>(readableMembers<PlanStatus>(), field(json, "planStatus"),
                                                 std::nullopt);
    // One node supplies both the enum value and the raw wire text, so the two always describe the
    // same input.
    const Json &kind = field(json, "kind");
    effect.kind = enumFromJson<AccountEntryKind>(kind);
    effect.kindWire = rawWire(kind);
    effect.minutes = readInt(field(json, "minutes"));
    effect.comment = readStringOr(field(json, "comment"), QString());
    effect.ruleId = readIntOrNull(field(json, "ruleId"));
    effect.ruleName = readStringOrNull(field(json, "ruleName"));
    return effect;
}

Json ForecastEffectDto::toJson() const
{
    Json out = Json::object();
    out["date"] = accountText(dateToJson(date));
    out["planStatus"] = enumToJson(planStatus);
    // Gets the raw text as well as the enum value, because the enum alone cannot tell which
    // unlisted kind was read. Code that changes kind must therefore keep kindWire in step.
    out["kind"] = accountText(wireValue(kind, kindWire));
    out["minutes"] = minutes;
    out["comment"] = accountText(comment);
    out["ruleId"] = toJsonValue(ruleId);
    out["ruleName"] = accountTextOrNull(ruleName);
    return out;
}

AccountBalanceDto AccountBalanceDto::fromJson(const Json &json)
{
    AccountBalanceDto balance;
    balance.accountType = AccountTypeDto::fromJson(asJsonMap(field(json, "accountType")));
    balance.balanceMinutes = readIntOr(field(json, "balanceMinutes"), 0);
    balance.projectedMinutes = readIntOr(field(json, "projectedMinutes"), 0);
    // expiring and upcomingExpiries have the same item type, as have forecast and credited. The
    // compiler will not notice swapped keys, so compare each one with its line in toJson.
    balance.expiring = decodeList<ExpiringCreditDto>(field(json, "expiring"), ExpiringCreditDto::fromJson);
    balance.capExceeded = readBoolOr(field(json, "capExceeded"), false);
    balance.warnings = decodeStringList(field(json, "warnings"));
    balance.upcomingExpiries = decodeList<ExpiringCreditDto>(field(json, "upcomingExpiries"),
                                                             ExpiringCreditDto::fromJson);
    balance.projectedUntil = parseDateOrNull(field(json, "projectedUntil"));
    balance.forecast = decodeList<ForecastEffectDto>(field(json, "forecast"), ForecastEffectDto::fromJson);
    balance.accrualRules = decodeList<AccrualRuleRefDto>(field(json, "accrualRules"), AccrualRuleRefDto::fromJson);
    balance.credited = decodeList<ForecastEffectDto>(field(json, "credited"), ForecastEffectDto::fromJson);
    return balance;
}

Json AccountBalanceDto::toJson() const
{
    Json out = Json::object();
    out["accountType"] = accountType.toJson();
    out["balanceMinutes"] = balanceMinutes;
    out["projectedMinutes"] = projectedMinutes;
    out["expiring"] = accountList(expiring);
    out["capExceeded"] = capExceeded;
    out["warnings"] = toJsonValue(warnings);
    out["upcomingExpiries"] = accountList(upcomingExpiries);
    out["projectedUntil"] = dateToJsonOrNull(projectedUntil);
    out["forecast"] = accountList(forecast);
    out["accrualRules"] = accountList(accrualRules);
    out["credited"] = accountList(credited);
    return out;
}

// Prefers upcomingExpiries and uses expiring only when that list is empty; the two are never
// merged. The result refers to a member, so it must not outlive the balance, and it is an empty
// list when both are empty.
const QList<ExpiringCreditDto> &AccountBalanceDto::knownExpiries() const
{
    return upcomingExpiries.isEmpty() ? expiring : upcomingExpiries;
}

AccountEntryDto AccountEntryDto::fromJson(const Json &json)
{
    AccountEntryDto entry;
    entry.id = readInt(field(json, "id"));
    entry.accountTypeId = readInt(field(json, "accountTypeId"));
    entry.userId = readInt(field(json, "userId"));
    entry.date = parseDate(readString(field(json, "date")));
    entry.minutes = readInt(field(json, "minutes"));
    const Json &kind = field(json, "kind");
    entry.kind = enumFromJson<AccountEntryKind>(kind);
    entry.kindWire = rawWire(kind);
    entry.comment = readStringOrNull(field(json, "comment"));
    entry.planId = readIntOrNull(field(json, "planId"));
    entry.expiresOn = parseDateOrNull(field(json, "expiresOn"));
    // The author may be missing, in which case toJson writes the key as null.
    entry.createdBy = decodeOptional<UserRef>(field(json, "createdBy"), UserRef::fromJson);
    // A point in time, with its own reader and writer; date and expiresOn are calendar days.
    entry.createdAt = readTimestamp(field(json, "createdAt"));
    entry.ruleId = readIntOrNull(field(json, "ruleId"));
    entry.ruleName = readStringOrNull(field(json, "ruleName"));
    return entry;
}

Json AccountEntryDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["accountTypeId"] = accountTypeId;
    out["userId"] = userId;
    out["date"] = accountText(dateToJson(date));
    out["minutes"] = minutes;
    out["kind"] = accountText(wireValue(kind, kindWire));
    out["comment"] = accountTextOrNull(comment);
    out["planId"] = toJsonValue(planId);
    out["expiresOn"] = dateToJsonOrNull(expiresOn);
    out["createdBy"] = createdBy ? createdBy->toJson() : Json(nullptr);
    out["createdAt"] = accountText(timestampToJson(createdAt));
    out["ruleId"] = toJsonValue(ruleId);
    out["ruleName"] = accountTextOrNull(ruleName);
    return out;
}

// Names no user. BulkAccountEntryCreate takes this same body and adds the list of users to it.
Json AccountEntryCreate::toJson() const
{
    Json out = Json::object();
    out["accountTypeId"] = accountTypeId;
    out["date"] = accountText(dateToJson(date));
    out["minutes"] = minutes;
    // A new entry gets its kind from the enum, so no raw wire text is needed here, unlike in
    // AccountEntryDto.
    out["kind"] = enumToJson(kind);
    out["comment"] = accountTextOrNull(comment);
    return out;
}

Json BulkAccountEntryCreate::toJson() const
{
    // Keeps the shared keys in one place. The values are matched to the fields of
    // AccountEntryCreate by position, so reordering those fields means changing this line too.
    Json out = AccountEntryCreate{accountTypeId, date, minutes, kind, comment}.toJson();
    // Made as an array first, so an empty selection is sent as []. Ids go out in their given
    // order, and a repeated id is sent twice.
    Json ids = Json::array();
    for (const qint64 id : userIds)
        ids.push_back(id);
    out["userIds"] = std::move(ids);
    return out;
}

// Carries just the id and code of the account type, not the full description that
// AccountBalanceDto holds. Both minute counts fall back to 0.
StationAccountBalanceDto StationAccountBalanceDto::fromJson(const Json &json)
{
    StationAccountBalanceDto balance;
    balance.accountTypeId = readInt(field(json, "accountTypeId"));
    balance.code = readString(field(json, "code"));
    balance.balanceMinutes = readIntOr(field(json, "balanceMinutes"), 0);
    balance.projectedMinutes = readIntOr(field(json, "projectedMinutes"), 0);
    return balance;
}

Json StationAccountBalanceDto::toJson() const
{
    Json out = Json::object();
    out["accountTypeId"] = accountTypeId;
    out["code"] = accountText(code);
    out["balanceMinutes"] = balanceMinutes;
    out["projectedMinutes"] = projectedMinutes;
    return out;
}

// One user with a balance for each account type listed. The row does not check that a type occurs
// once; balanceFor settles that by taking the first.
StationAccountRowDto StationAccountRowDto::fromJson(const Json &json)
{
    StationAccountRowDto row;
    row.userId = readInt(field(json, "userId"));
    row.displayName = readString(field(json, "displayName"));
    row.balances = decodeList<StationAccountBalanceDto>(field(json, "balances"), StationAccountBalanceDto::fromJson);
    return row;
}

Json StationAccountRowDto::toJson() const
{
    Json out = Json::object();
    out["userId"] = userId;
    out["displayName"] = accountText(displayName);
    out["balances"] = accountList(balances);
    return out;
}

// Searches from the front and gives nullptr when the user has no balance for the type, so callers
// must test the result. The pointer leads into this row's own list and becomes invalid when the
// list changes or the row goes away.
const StationAccountBalanceDto *StationAccountRowDto::balanceFor(qint64 accountTypeId) const
{
    for (const StationAccountBalanceDto &balance : balances) {
        if (balance.accountTypeId == accountTypeId)
            return &balance;
    }
    return nullptr;
}

// One date and one mode apply to the whole request, while each item states its own user, account
// type and minutes. An empty item list is still sent, as [].
Json BalanceTakeover::toJson() const
{
    Json out = Json::object();
    out["date"] = accountText(dateToJson(date));
    out["mode"] = enumToJson(mode);
    Json list = Json::array();
    for (const Item &item : items) {
        // Created anew for each item, because the finished object is moved into the list at the
        // end of the round.
        Json entry = Json::object();
        entry["userId"] = item.userId;
        entry["accountTypeId"] = item.accountTypeId;
        entry["minutes"] = item.minutes;
        list.push_back(std::move(entry));
    }
    out["items"] = std::move(list);
    return out;
}
