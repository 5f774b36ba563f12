/*
 * Converts accrual rules, their change and delete messages and the credit preview between JSON and
 * plain structs. Decoding reads key by key through shared readers, most with a fallback, while ids
 * and example dates have none. For editing, a decoded rule becomes an upsert through `fromRule`,
 * and that upsert is sent alone or wrapped in a preview request, whose body nests the same JSON.
 * List entries with no matching enum member travel beside the known ones along this whole path, so
 * saving a rule does not lose them. The structs share no state, and encoding changes none of them.
 */
#include "core/models/accrual_models.h"

#include "core/models/json_utils.h"

namespace {

// `toStdString` yields UTF-8, the encoding JSON strings use, so umlauts in names and notes
// survive.
Json accrualText(const QString &text)
{
    return Json(text.toStdString());
}

// An unset text becomes an explicit null, whereas a set but empty text stays "", so the receiver
// can tell the two apart.
Json accrualTextOrNull(const std::optional<QString> &text)
{
    return text ? accrualText(*text) : Json(nullptr);
}

Json accrualTimeOrNull(const std::optional<LocalTime> &time)
{
    return time ? time->toJson() : Json(nullptr);
}

// The list is built on the first call and lives until the program ends, so handing out a reference
// is fine and callers copy it only when they assign it.
const QStringList &accrualAllWeekdays()
{
    static const QStringList kAccrualAllWeekdays{
        QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"), QStringLiteral("THU"),
        QStringLiteral("FRI"), QStringLiteral("SAT"), QStringLiteral("SUN"),
    };
    return kAccrualAllWeekdays;
}

// The known members of a list; texts naming none of them are read separately.
template<WireEnum E>
QList<E> accrualKnownMembers(const Json &raw)
{
    QList<E> out;
    // Null has to be tested before the array check: it means no entries, but it is not an array
    // and would otherwise raise the type error below.
    if (raw.is_null())
        return out;
    if (!raw.is_array())
        throw ModelError::typeError(QStringLiteral("Array"), raw);
    for (const Json &element : raw) {
        // An element matching no member is skipped without an error, so callers must also run
        // `unknownWires` over the same raw list or that text would be lost. Order and duplicates
        // of the matching elements are kept.
        if (const auto member = findWireMember<E>(element))
            out.push_back(*member);
    }
    return out;
}

// Known members come first and unknown texts follow, so the original mixing is not restored: a
// list read as known A, unknown X, known B is written back as A, B, X.
template<WireEnum E>
Json accrualMembersThenUnknown(const QList<E> &members, const QStringList &unknown)
{
    Json out = Json::array();
    for (const E member : members)
        out.push_back(enumToJson(member));
    for (const QString &text : unknown)
        out.push_back(accrualText(text));
    return out;
}

int accrualMonthPiece(const QString &piece, const QString &text)
{
    // Plain decimal digits only: no sign, no blanks, and short enough for an int.
    bool digits = !piece.isEmpty() && piece.size() <= 9;
    // The comparison accepts only ASCII 0 to 9; digits from other scripts, which `QChar::isDigit`
    // would let through, count as invalid. With at most nine digits the largest value is
    // 999999999, below the int limit of 2147483647, so `toInt` cannot overflow.
    for (const QChar c : piece)
        digits = digits && c >= u'0' && c <= u'9';
    // The error carries the whole text rather than the failing piece, so the message shows what
    // was actually received.
    if (!digits)
        throw ModelError::formatError(QStringLiteral("Ungültiger Monat"), text);
    return piece.toInt();
}

} // namespace

// The rule's id and its account type id are read without a fallback, since a rule could not be
// addressed or assigned without them. The other plain values fall back to the same defaults the
// struct declares; keep both places in step when changing one.
AccrualRuleDto AccrualRuleDto::fromJson(const Json &json)
{
    AccrualRuleDto rule;
    rule.id = readInt(field(json, "id"));
    rule.organizationId = readIntOr(field(json, "organizationId"), 0);
    rule.name = readStringOr(field(json, "name"), QString());
    rule.accountTypeId = readInt(field(json, "accountTypeId"));
    rule.accountTypeCode = readStringOr(field(json, "accountTypeCode"), QString());
    rule.accountTypeName = readStringOr(field(json, "accountTypeName"), QString());
    rule.active = readBoolOr(field(json, "active"), true);
    rule.validFrom = parseDateOrNull(field(json, "validFrom"));
    rule.validUntil = parseDateOrNull(field(json, "validUntil"));
    rule.sortOrder = readIntOr(field(json, "sortOrder"), 0);
    rule.note = readStringOrNull(field(json, "note"));
    rule.trigger = enumFromJson<AccrualTrigger>(readableMembers<AccrualTrigger>(), field(json, "trigger"),
                                                AccrualTrigger::ShiftCategory);
    // The same raw list is read twice, once for the enum members and once for the texts that match
    // none. Qualifications below follow the same pattern.
    const Json &categories = field(json, "categories");
    rule.categories = accrualKnownMembers<ShiftCategory>(categories);
    rule.unknownCategories = unknownWires<ShiftCategory>(categories);
    rule.shiftTypeCodes = decodeStringList(field(json, "shiftTypeCodes"));
    rule.windowStart = LocalTime::fromJsonOrNull(field(json, "windowStart"));
    rule.windowEnd = LocalTime::fromJsonOrNull(field(json, "windowEnd"));
    rule.amountMode = enumFromJson<AccrualAmountMode>(readableMembers<AccrualAmountMode>(), field(json, "amountMode"),
                                                      AccrualAmountMode::PerShift);
    rule.amountValue = readIntOr(field(json, "amountValue"), 0);
    rule.minMinutes = readIntOrNull(field(json, "minMinutes"));
    const Json &weekdays = field(json, "weekdays");
    // Null stands for no restriction and is expanded to all seven days, so readers of the struct
    // need no special case. An empty array is not null and stays an empty list.
    rule.weekdays = weekdays.is_null() ? accrualAllWeekdays() : decodeStringList(weekdays);
    rule.monthDays = readStringOr(field(json, "monthDays"), QStringLiteral("ALL"));
    rule.holidays = readStringOr(field(json, "holidays"), QStringLiteral("AS_SUNDAY"));
    rule.nschgEligible = enumFromJson<AnyYesNo>(readableMembers<AnyYesNo>(), field(json, "nschgEligible"),
                                                AnyYesNo::Any);
    const Json &qualifications = field(json, "qualifications");
    rule.qualifications = accrualKnownMembers<Qualification>(qualifications);
    rule.unknownQualifications = unknownWires<Qualification>(qualifications);
    rule.additional = enumFromJson<AnyYesNo>(readableMembers<AnyYesNo>(), field(json, "additional"), AnyYesNo::Any);
    rule.includeCustom = readBoolOr(field(json, "includeCustom"), true);
    rule.monthlyCapMinutes = readIntOrNull(field(json, "monthlyCapMinutes"));
    rule.summary = readStringOr(field(json, "summary"), QString());
    rule.booked = readBoolOr(field(json, "booked"), false);
    return rule;
}

// Writes the conditions of every trigger regardless of which one is set, unlike the upsert, which
// sends only those of its own. Unset optional values appear as null instead of being left out.
Json AccrualRuleDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["organizationId"] = organizationId;
    out["name"] = accrualText(name);
    out["accountTypeId"] = accountTypeId;
    out["accountTypeCode"] = accrualText(accountTypeCode);
    out["accountTypeName"] = accrualText(accountTypeName);
    out["active"] = active;
    out["validFrom"] = dateToJsonOrNull(validFrom);
    out["validUntil"] = dateToJsonOrNull(validUntil);
    out["sortOrder"] = sortOrder;
    out["note"] = accrualTextOrNull(note);
    out["trigger"] = enumToJson(trigger);
    out["categories"] = accrualMembersThenUnknown(categories, unknownCategories);
    out["shiftTypeCodes"] = toJsonValue(shiftTypeCodes);
    out["windowStart"] = accrualTimeOrNull(windowStart);
    out["windowEnd"] = accrualTimeOrNull(windowEnd);
    out["amountMode"] = enumToJson(amountMode);
    out["amountValue"] = amountValue;
    out["minMinutes"] = toJsonValue(minMinutes);
    out["weekdays"] = toJsonValue(weekdays);
    out["monthDays"] = accrualText(monthDays);
    out["holidays"] = accrualText(holidays);
    out["nschgEligible"] = enumToJson(nschgEligible);
    out["qualifications"] = accrualMembersThenUnknown(qualifications, unknownQualifications);
    out["additional"] = enumToJson(additional);
    out["includeCustom"] = includeCustom;
    out["monthlyCapMinutes"] = toJsonValue(monthlyCapMinutes);
    out["summary"] = accrualText(summary);
    out["booked"] = booked;
    return out;
}

// Only the id has no fallback; a reference lacking its name or summary still decodes, with empty
// texts.
AccrualRuleRefDto AccrualRuleRefDto::fromJson(const Json &json)
{
    AccrualRuleRefDto ref;
    ref.id = readInt(field(json, "id"));
    ref.name = readStringOr(field(json, "name"), QString());
    ref.summary = readStringOr(field(json, "summary"), QString());
    return ref;
}

Json AccrualRuleRefDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["name"] = accrualText(name);
    out["summary"] = accrualText(summary);
    return out;
}

// Carries over what can be edited and leaves behind the id, the organization, the account type's
// code and name, the summary and the booked flag, for which an upsert has no members. `sortOrder`
// and `weekdays` are always set afterwards, even when the position is 0, so a caller duplicating a
// rule has to clear `sortOrder` itself.
AccrualRuleUpsert AccrualRuleUpsert::fromRule(const AccrualRuleDto &rule)
{
    AccrualRuleUpsert upsert;
    upsert.name = rule.name;
    upsert.accountTypeId = rule.accountTypeId;
    upsert.active = rule.active;
    upsert.validFrom = rule.validFrom;
    upsert.validUntil = rule.validUntil;
    upsert.sortOrder = rule.sortOrder;
    upsert.note = rule.note;
    upsert.trigger = rule.trigger;
    upsert.categories = rule.categories;
    upsert.shiftTypeCodes = rule.shiftTypeCodes;
    upsert.windowStart = rule.windowStart;
    upsert.windowEnd = rule.windowEnd;
    upsert.amountMode = rule.amountMode;
    upsert.amountValue = rule.amountValue;
    upsert.minMinutes = rule.minMinutes;
    upsert.weekdays = rule.weekdays;
    upsert.monthDays = rule.monthDays;
    upsert.holidays = rule.holidays;
    upsert.nschgEligible = rule.nschgEligible;
    upsert.qualifications = rule.qualifications;
    // Without these two copies, an edit of some other value would send the lists back without the
    // entries this client does not know.
    upsert.unknownCategories = rule.unknownCategories;
    upsert.unknownQualifications = rule.unknownQualifications;
    upsert.additional = rule.additional;
    upsert.includeCustom = rule.includeCustom;
    upsert.monthlyCapMinutes = rule.monthlyCapMinutes;
    return upsert;
}

// Changes a copy and leaves this object as it was; every other value, including the position and
// the unknown texts, is sent again unchanged.
AccrualRuleUpsert AccrualRuleUpsert::copyWith(bool newActive) const
{
    AccrualRuleUpsert copy = *this;
    copy.active = newActive;
    return copy;
}

Json AccrualRuleUpsert::toJson() const
{
    Json out = Json::object();
    out["name"] = accrualText(name);
    out["accountTypeId"] = accountTypeId;
    out["active"] = active;
    out["validFrom"] = dateToJsonOrNull(validFrom);
    out["validUntil"] = dateToJsonOrNull(validUntil);
    // The test is on presence, not value: a position of 0 is written, while an unset one omits the
    // key entirely instead of sending null like the other optional values.
    if (sortOrder)
        out["sortOrder"] = *sortOrder;
    out["note"] = accrualTextOrNull(note);
    out["trigger"] = enumToJson(trigger);
    // Values belonging to another trigger may still sit in the struct, for example after the user
    // switched it, but are not sent: with `TimeWindow` and filled categories, only the two window
    // keys go out. There is no default branch, so a new trigger needs its own case or its
    // conditions would be missing from the body.
    switch (trigger) {
    case AccrualTrigger::ShiftCategory:
        out["categories"] = accrualMembersThenUnknown(categories, unknownCategories);
        break;
    case AccrualTrigger::ShiftTypes:
        out["shiftTypeCodes"] = toJsonValue(shiftTypeCodes);
        break;
    case AccrualTrigger::TimeWindow:
        out["windowStart"] = accrualTimeOrNull(windowStart);
        out["windowEnd"] = accrualTimeOrNull(windowEnd);
        break;
    }
    out["amountMode"] = enumToJson(amountMode);
    out["amountValue"] = amountValue;
    out["minMinutes"] = toJsonValue(minMinutes);
    // Unset goes out as null, which `AccrualRuleDto::fromJson` reads as all seven days; a set but
    // empty list goes out as an empty array and keeps its different meaning.
    out["weekdays"] = weekdays ? toJsonValue(*weekdays) : Json(nullptr);
    out["monthDays"] = accrualText(monthDays);
    out["holidays"] = accrualText(holidays);
    out["nschgEligible"] = enumToJson(nschgEligible);
    out["qualifications"] = accrualMembersThenUnknown(qualifications, unknownQualifications);
    out["additional"] = enumToJson(additional);
    out["includeCustom"] = includeCustom;
    out["monthlyCapMinutes"] = toJsonValue(monthlyCapMinutes);
    return out;
}

AccrualRuleDeleteResult AccrualRuleDeleteResult::fromJson(const Json &json)
{
    AccrualRuleDeleteResult result;
    // The fallback is true, so a reply without this flag counts as a real deletion.
    result.deleted = readBoolOr(field(json, "deleted"), true);
    result.rule = decodeOptional<AccrualRuleDto>(field(json, "rule"), AccrualRuleDto::fromJson);
    return result;
}

// The rule is encoded by its own `toJson`, so the preview sees the same trigger-dependent keys
// that saving would send. The three optional keys are left out when unset, not written as null.
Json AccrualPreviewRequest::toJson() const
{
    Json out = Json::object();
    out["rule"] = rule.toJson();
    if (ruleId)
        out["ruleId"] = *ruleId;
    if (month)
        out["month"] = accrualText(month->toString());
    if (stationId)
        out["stationId"] = *stationId;
    return out;
}

AccrualPreviewExampleDto AccrualPreviewExampleDto::fromJson(const Json &json)
{
    AccrualPreviewExampleDto example;
    example.label = readStringOr(field(json, "label"), QString());
    example.shiftCode = readStringOrNull(field(json, "shiftCode"));
    // The date has no fallback, because an example without its day would have nothing meaningful
    // to show.
    example.date = parseDate(readString(field(json, "date")));
    example.minutesInScope = readIntOr(field(json, "minutesInScope"), 0);
    example.creditMinutes = readIntOr(field(json, "creditMinutes"), 0);
    example.note = readStringOrNull(field(json, "note"));
    return example;
}

Json AccrualPreviewExampleDto::toJson() const
{
    Json out = Json::object();
    out["label"] = accrualText(label);
    out["shiftCode"] = accrualTextOrNull(shiftCode);
    out["date"] = accrualText(dateToJson(date));
    out["minutesInScope"] = minutesInScope;
    out["creditMinutes"] = creditMinutes;
    out["note"] = accrualTextOrNull(note);
    return out;
}

// A row must name its user; count and credit fall back to 0 and the display name to an empty text.
AccrualPreviewPersonDto AccrualPreviewPersonDto::fromJson(const Json &json)
{
    AccrualPreviewPersonDto person;
    person.userId = readInt(field(json, "userId"));
    person.displayName = readStringOr(field(json, "displayName"), QString());
    person.count = readIntOr(field(json, "count"), 0);
    person.creditMinutes = readIntOr(field(json, "creditMinutes"), 0);
    return person;
}

Json AccrualPreviewPersonDto::toJson() const
{
    Json out = Json::object();
    out["userId"] = userId;
    out["displayName"] = accrualText(displayName);
    out["count"] = count;
    out["creditMinutes"] = creditMinutes;
    return out;
}

// "2025-11-03" splits into "2025", "11" and "03"; the first two give November 2025 and the third
// is not looked at. A leading "-" produces an empty first piece, which the digit check refuses.
YearMonth AccrualPreviewDto::parseMonth(const QString &text)
{
    const QStringList pieces = text.split(u'-');
    if (pieces.size() < 2)
        throw ModelError::formatError(QStringLiteral("Ungültiger Monat"), text);
    const int year = accrualMonthPiece(pieces[0], text);
    const int month = accrualMonthPiece(pieces[1], text);
    // The digit check alone would let "2025-00" and "2025-13" through, so the range is tested
    // before a `YearMonth` is built from them.
    if (month < 1 || month > 12)
        throw ModelError::formatError(QStringLiteral("Ungültiger Monat"), text);
    return YearMonth(year, month);
}

AccrualPreviewDto AccrualPreviewDto::fromJson(const Json &json)
{
    AccrualPreviewDto preview;
    preview.summary = readStringOr(field(json, "summary"), QString());
    preview.examples = decodeList<AccrualPreviewExampleDto>(field(json, "examples"), AccrualPreviewExampleDto::fromJson);
    // Without a month text the struct keeps its declared default, January 2026, so that value
    // alone does not prove the reply named a month.
    if (const auto month = readStringOrNull(field(json, "month")))
        preview.month = parseMonth(*month);
    preview.stationId = readIntOrNull(field(json, "stationId"));
    preview.stationName = readStringOrNull(field(json, "stationName"));
    preview.monthClosed = readBoolOr(field(json, "monthClosed"), false);
    preview.personCount = readIntOrNull(field(json, "personCount"));
    preview.totalMinutes = readIntOrNull(field(json, "totalMinutes"));
    // Null leaves `monthTotals` unset, while an empty array sets it to an empty list; decoding
    // unconditionally would blur the two.
    const Json &totals = field(json, "monthTotals");
    if (!totals.is_null())
        preview.monthTotals = decodeList<AccrualPreviewPersonDto>(totals, AccrualPreviewPersonDto::fromJson);
    preview.warnings = decodeStringList(field(json, "warnings"));
    return preview;
}

Json AccrualPreviewDto::toJson() const
{
    Json out = Json::object();
    out["summary"] = accrualText(summary);
    // The trailing underscore keeps this array from hiding the member `examples`, which the loop
    // below has to read.
    Json examples_ = Json::array();
    for (const AccrualPreviewExampleDto &example : examples)
        examples_.push_back(example.toJson());
    out["examples"] = std::move(examples_);
    out["month"] = accrualText(month.toString());
    out["stationId"] = toJsonValue(stationId);
    out["stationName"] = accrualTextOrNull(stationName);
    out["monthClosed"] = monthClosed;
    out["personCount"] = toJsonValue(personCount);
    out["totalMinutes"] = toJsonValue(totalMinutes);
    if (monthTotals) {
        Json totals = Json::array();
        for (const AccrualPreviewPersonDto &person : *monthTotals)
            totals.push_back(person.toJson());
        out["monthTotals"] = std::move(totals);
    } else {
        // Written as null rather than as an empty array, so the difference between no totals and
        // totals without people survives reading the result back.
        out["monthTotals"] = nullptr;
    }
    out["warnings"] = toJsonValue(warnings);
    return out;
}
