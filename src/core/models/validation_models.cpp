/*
 * Converts the result of a month plan's checks between JSON and records, and answers lookups by
 * person, day or cell. ValidationDto::fromJson decodes from the top and hands each nested list to
 * the fromJson of its element type; toJson walks the same tree back. Counts are read with a
 * default, while person ids, week numbers and dates are read without one. The lookups scan their
 * list in order, except findingsForCell, which goes through a hash built once from the findings.
 */
#include "core/models/validation_models.h"

#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

using namespace record_json;

// Each count falls back to 0 on its own, so a summary with only some of the keys can still be
// read.
ValidationSummaryDto ValidationSummaryDto::fromJson(const Json &json)
{
    ValidationSummaryDto s;
    s.violations = readIntOr(field(json, "violations"), 0);
    s.warnings = readIntOr(field(json, "warnings"), 0);
    s.unclear = readIntOr(field(json, "unclear"), 0);
    s.infos = readIntOr(field(json, "infos"), 0);
    return s;
}

Json ValidationSummaryDto::toJson() const
{
    Json j = Json::object();
    j["violations"] = violations;
    j["warnings"] = warnings;
    j["unclear"] = unclear;
    j["infos"] = infos;
    return j;
}

WeekSummaryDto WeekSummaryDto::fromJson(const Json &json)
{
    WeekSummaryDto w;
    w.isoWeek = readInt(field(json, "isoWeek"));
    w.from = parseDate(readString(field(json, "from")));
    w.to = parseDate(readString(field(json, "to")));
    w.workMinutes = readIntOr(field(json, "workMinutes"), 0);
    // Stays absent when not sent, so that a week without a maximum is not taken for one with a
    // limit of 0 minutes.
    w.maxMinutes = readIntOrNull(field(json, "maxMinutes"));
    // Absent means within limits, but an unknown text is an error, not "ok".
    const Json &status = field(json, "status");
    w.status = status.is_null() ? WeekStatus::Ok
                                : enumFromJson<WeekStatus>(readableMembers<WeekStatus>(), status, std::nullopt);
    w.partial = readBoolOr(field(json, "partial"), false);
    return w;
}

Json WeekSummaryDto::toJson() const
{
    Json j = Json::object();
    j["isoWeek"] = isoWeek;
    j["from"] = toStd(dateToJson(from));
    j["to"] = toStd(dateToJson(to));
    j["workMinutes"] = workMinutes;
    j["maxMinutes"] = toJsonValue(maxMinutes);
    j["status"] = enumToJson(status);
    j["partial"] = partial;
    return j;
}

EmployeeSummaryDto EmployeeSummaryDto::fromJson(const Json &json)
{
    EmployeeSummaryDto e;
    e.userId = readInt(field(json, "userId"));
    e.targetMinutes = readIntOr(field(json, "targetMinutes"), 0);
    e.plannedWorkMinutes = readIntOr(field(json, "plannedWorkMinutes"), 0);
    e.absenceCreditMinutes = readIntOr(field(json, "absenceCreditMinutes"), 0);
    e.differenceMinutes = readIntOr(field(json, "differenceMinutes"), 0);
    e.nightShifts = readIntOr(field(json, "nightShifts"), 0);
    e.weekendsWithShiftStart = readIntOr(field(json, "weekendsWithShiftStart"), 0);
    e.weekendsInMonth = readIntOr(field(json, "weekendsInMonth"), 0);
    e.onCallCount = readIntOr(field(json, "onCallCount"), 0);
    // Older servers send only the difference: below zero is time still missing.
    const Json &remaining = field(json, "remainingMinutes");
    // A difference of -90 gives 90 remaining and 0 over; a difference of 30 gives 0 remaining and
    // 30 over. A value that was sent is taken as it is, even if it disagrees with the difference.
    e.remainingMinutes = remaining.is_null() ? (e.differenceMinutes < 0 ? -e.differenceMinutes : 0) : readInt(remaining);
    const Json &over = field(json, "overMinutes");
    // Decided apart from remainingMinutes, so when just one of the two keys is sent, only the
    // other is derived.
    e.overMinutes = over.is_null() ? (e.differenceMinutes > 0 ? e.differenceMinutes : 0) : readInt(over);
    e.weeks = decodeList<WeekSummaryDto>(field(json, "weeks"), WeekSummaryDto::fromJson);
    return e;
}

// Derived remaining and over minutes are written like received ones, so reading this JSON again
// takes them directly and derives nothing.
Json EmployeeSummaryDto::toJson() const
{
    Json j = Json::object();
    j["userId"] = userId;
    j["targetMinutes"] = targetMinutes;
    j["plannedWorkMinutes"] = plannedWorkMinutes;
    j["absenceCreditMinutes"] = absenceCreditMinutes;
    j["differenceMinutes"] = differenceMinutes;
    j["nightShifts"] = nightShifts;
    j["weekendsWithShiftStart"] = weekendsWithShiftStart;
    j["weekendsInMonth"] = weekendsInMonth;
    j["onCallCount"] = onCallCount;
    j["remainingMinutes"] = remainingMinutes;
    j["overMinutes"] = overMinutes;
    j["weeks"] = listToJson(weeks);
    return j;
}

StaffingGapDto StaffingGapDto::fromJson(const Json &json)
{
    StaffingGapDto g;
    g.from = LocalTime::parse(readString(field(json, "from")));
    g.to = LocalTime::parse(readString(field(json, "to")));
    g.actual = readIntOr(field(json, "actual"), 0);
    const Json &qualified = field(json, "qualifiedActual");
    // Without a separate count everybody present counts as qualified: an actual of 2 alone gives
    // 2, but a sent 0 stays 0.
    g.qualifiedActual = qualified.is_null() ? g.actual : readInt(qualified);
    return g;
}

Json StaffingGapDto::toJson() const
{
    Json j = Json::object();
    j["from"] = from.toJson();
    j["to"] = to.toJson();
    j["actual"] = actual;
    j["qualifiedActual"] = qualifiedActual;
    return j;
}

StaffingStatusDto StaffingStatusDto::fromJson(const Json &json)
{
    StaffingStatusDto s;
    s.label = readStringOr(field(json, "label"), QString());
    s.shiftCode = readStringOrNull(field(json, "shiftCode"));
    s.required = readIntOr(field(json, "required"), 0);
    s.actual = readIntOr(field(json, "actual"), 0);
    s.qualification = enumFromJsonOrNull<Qualification>(field(json, "qualification"));
    // Unlike in StaffingGapDto, a missing count becomes 0 here and does not take over the actual
    // count.
    s.qualifiedActual = readIntOr(field(json, "qualifiedActual"), 0);
    s.ok = readBoolOr(field(json, "ok"), true);
    s.windowStart = LocalTime::fromJsonOrNull(field(json, "windowStart"));
    s.windowEnd = LocalTime::fromJsonOrNull(field(json, "windowEnd"));
    s.gaps = decodeList<StaffingGapDto>(field(json, "gaps"), StaffingGapDto::fromJson);
    s.maximum = readIntOrNull(field(json, "maximum"));
    s.category = enumFromJsonOrNull<ShiftCategory>(field(json, "category"));
    // Turning Unknown into absent keeps the field's promise never to hold it; toJson then leaves
    // the key out. An absent category compares unequal and passes through untouched.
    if (s.category == ShiftCategory::Unknown)
        s.category.reset();
    return s;
}

Json StaffingStatusDto::toJson() const
{
    Json j = Json::object();
    j["label"] = toStd(label);
    j["shiftCode"] = toJsonValue(shiftCode);
    j["required"] = required;
    j["actual"] = actual;
    j["qualification"] = enumOrNull(qualification);
    j["qualifiedActual"] = qualifiedActual;
    j["ok"] = ok;
    j["windowStart"] = timeOrNull(windowStart);
    j["windowEnd"] = timeOrNull(windowEnd);
    // Requirements without a window never had gaps; the server sends null for them.
    j["gaps"] = (!windowStart && gaps.isEmpty()) ? Json(nullptr) : listToJson(gaps);
    // An absent maximum or category drops its key altogether, whereas shiftCode, qualification and
    // the window times are written in every case.
    if (maximum)
        j["maximum"] = *maximum;
    if (category)
        j["category"] = enumToJson(*category);
    return j;
}

DaySummaryDto DaySummaryDto::fromJson(const Json &json)
{
    DaySummaryDto d;
    d.date = parseDate(readString(field(json, "date")));
    d.staffing = decodeList<StaffingStatusDto>(field(json, "staffing"), StaffingStatusDto::fromJson);
    return d;
}

Json DaySummaryDto::toJson() const
{
    Json j = Json::object();
    j["date"] = toStd(dateToJson(date));
    j["staffing"] = listToJson(staffing);
    return j;
}

// The lists are taken by value and moved into place. The cell index is left unbuilt, so
// constructing a validation costs nothing for lookups that may never come.
ValidationDto::ValidationDto(ValidationSummaryDto summary, QList<Finding> findings,
                             QList<EmployeeSummaryDto> employeeSummaries, QList<DaySummaryDto> daySummaries)
    : m_summary(summary),
      m_findings(std::move(findings)),
      m_employeeSummaries(std::move(employeeSummaries)),
      m_daySummaries(std::move(daySummaries))
{
}

ValidationDto ValidationDto::fromJson(const Json &json)
{
    // A missing summary ends up as zero counts; they are not recounted from the findings.
    auto summary = decodeOptional<ValidationSummaryDto>(field(json, "summary"), ValidationSummaryDto::fromJson);
    auto findings = decodeList<Finding>(field(json, "findings"), Finding::fromJson);
    auto employees = decodeList<EmployeeSummaryDto>(field(json, "employeeSummaries"), EmployeeSummaryDto::fromJson);
    auto days = decodeList<DaySummaryDto>(field(json, "daySummaries"), DaySummaryDto::fromJson);
    return ValidationDto(summary.value_or(ValidationSummaryDto{}), std::move(findings), std::move(employees),
                         std::move(days));
}

Json ValidationDto::toJson() const
{
    Json j = Json::object();
    j["summary"] = m_summary.toJson();
    j["findings"] = listToJson(m_findings);
    j["employeeSummaries"] = listToJson(m_employeeSummaries);
    j["daySummaries"] = listToJson(m_daySummaries);
    return j;
}

// The first entry wins if a person is listed twice. The pointer leads into the member list, so
// assigning another validation to this object invalidates it as well.
const EmployeeSummaryDto *ValidationDto::summaryFor(qint64 userId) const
{
    for (const auto &summary : m_employeeSummaries) {
        if (summary.userId == userId)
            return &summary;
    }
    return nullptr;
}

const DaySummaryDto *ValidationDto::daySummaryFor(const QDate &date) const
{
    for (const auto &day : m_daySummaries) {
        if (isSameDay(day.date, date))
            return &day;
    }
    return nullptr;
}

// Forwards to the key overload so that both share one index.
const QList<Finding> &ValidationDto::findingsForCell(qint64 userId, const QDate &date) const
{
    return findingsForCell(CellKey{userId, date});
}

// The index holds copies of the findings, so code that changes m_findings after the first call
// would also have to discard it. The returned reference may point into the index and must not
// outlive this object.
const QList<Finding> &ValidationDto::findingsForCell(const CellKey &key) const
{
    // Static because a reference is returned: a local empty list would be gone by the time the
    // caller reads it.
    static const QList<Finding> kNoCellFindings;
    const auto &index = m_byCell.get([this] {
        QHash<CellKey, QList<Finding>> byCell;
        for (const Finding &finding : m_findings) {
            // Only findings with both person and date get a key. With two findings for person 7 on
            // 3 May and one for person 7 without a date, that cell holds two, in list order, and
            // the third is left to rowFindings.
            if (finding.userId && finding.date)
                byCell[CellKey{*finding.userId, *finding.date}].push_back(finding);
        }
        return byCell;
    });
    // Looks up without inserting, so asking for an empty cell does not grow the index.
    const auto it = index.constFind(key);
    return it == index.constEnd() ? kNoCellFindings : *it;
}

QList<Finding> ValidationDto::dayFindings(const QDate &date) const
{
    QList<Finding> out;
    for (const Finding &finding : m_findings) {
        // The date is tested before it is dereferenced. A finding with neither person nor date
        // matches no cell, day or row and is reachable only through findings().
        if (!finding.userId && finding.date && isSameDay(*finding.date, date))
            out.push_back(finding);
    }
    return out;
}

QList<Finding> ValidationDto::rowFindings(qint64 userId) const
{
    QList<Finding> out;
    for (const Finding &finding : m_findings) {
        // A finding without a person compares unequal to every id, so it needs no test of its own.
        if (finding.userId == userId && !finding.date)
            out.push_back(finding);
    }
    return out;
}
