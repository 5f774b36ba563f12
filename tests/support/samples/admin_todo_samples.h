/*
 * Builds model objects for sick reports, swaps, time-off requests and sessions, with defaults that
 * a caller overrides only where a case differs. Small builders feed larger ones: person fills the
 * users, sickDay makes the days handed to sickReport, and typed makes the shift inside swap. Dates
 * hang on kToday and kNow, so the records keep their distance to each other if the day moves.
 * listJson and approvalsJson then turn records and counts into reply bodies.
 */
#pragma once

// Records behind the administration's to-do list, seen on Tuesday 10 March
// 2026: sick reports and swaps of station 7 ("Interne 3") and time-off
// requests of stations 7 and 8 ("Chirurgie"), and the sessions of a lead,
// an organisation administrator and a member. Header only: its users link
// the session and model libraries themselves.

#include "core/models/absence_enums.h"
#include "core/models/common_enums.h"
#include "core/models/me_models.h"
#include "core/models/organization_enums.h"
#include "core/models/sick_models.h"
#include "core/models/swap_enums.h"
#include "core/models/swap_models.h"
#include "core/models/time_off_models.h"
#include "core/session/session_controller.h"

#include "support/samples/admin_samples.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace admin_todo_samples {

// Initialised from kOverviewToday, which the included header defines earlier; kNow in turn needs
// kToday. Keep this order, as each value is built from the one before it at start-up.
inline const QDate kToday = testing_support::kOverviewToday;
inline const QDateTime kNow(kToday, QTime(9, 0));
inline constexpr qint64 kLedStation = 7;
inline constexpr qint64 kOtherStation = 8;
inline const QString kLedName = QStringLiteral("Interne 3");
inline const QString kOtherName = QStringLiteral("Chirurgie");

inline UserRef person(qint64 id, const QString &name)
{
    UserRef ref;
    ref.id = id;
    ref.displayName = name;
    return ref;
}

// Lead and OrgAdmin differ in where the right sits: a Lead is a plain organisation member with the
// StationAdmin role in station 7, while an OrgAdmin has only the Employee role there.
enum class Viewer { Member, Lead, OrgAdmin };

// The organisation lists station 7 (led by the viewer when a lead) and 8
// (led too when leadsOther); selected: the station chosen, none for none.
inline Session viewer(Viewer role, std::optional<qint64> selected = kLedStation, bool leadsOther = false)
{
    Session s;
    s.user.id = 202;
    s.user.firstName = QStringLiteral("Max");
    s.user.displayName = QStringLiteral("Max Moser");
    MeOrganization org;
    org.organizationId = 3;
    org.organizationName = QStringLiteral("Klinikum Nord");
    org.status = MembershipStatus::Active;
    org.role = role == Viewer::OrgAdmin ? OrgRole::OrgAdmin : OrgRole::Member;
    const StationRole led = role == Viewer::Lead ? StationRole::StationAdmin : StationRole::Employee;
    org.stations = {{kLedStation, kLedName, led},
                    {kOtherStation, kOtherName, leadsOther ? StationRole::StationAdmin : StationRole::Employee}};
    s.organization = org;
    if (selected) {
        // The lookup gives null for a station the organisation does not list. Selecting 9, for
        // example, yields a choice named "Station" without a role, while no selection leaves
        // s.station unset.
        const StationRoleRef *ref = org.stationById(*selected);
        s.station = StationChoice{*selected, ref ? ref->stationName : QStringLiteral("Station"),
                                  ref ? std::optional<StationRole>(ref->role) : std::nullopt};
    }
    return s;
}

// A marked day of the report; staffing none: no staffing information.
inline SickDayDto sickDay(const QDate &date, std::optional<bool> staffingOk = false,
                          std::optional<QString> label = QStringLiteral("F"))
{
    SickDayDto day;
    // The id is the day of the month, so it repeats across months and across reports that cover
    // the same date.
    day.id = date.day();
    day.date = date;
    day.stationId = kLedStation;
    day.stationName = kLedName;
    day.state = SickDayState::Marked;
    day.originalLabel = std::move(label);
    // Tests whether a value is present, not whether it is true: the default false still attaches
    // staffing information, marked as not ok.
    if (staffingOk) {
        StaffingInfoDto staffing;
        staffing.ok = *staffingOk;
        day.staffing = staffing;
    }
    return day;
}

// The person's id follows from the report id, 1 giving user 201, so the name passed should fit
// that user. The report starts on 9 March with an open end, and an acknowledgement is dated 08:00
// on kToday.
inline SickReportDto sickReport(qint64 id, const QString &name, bool acknowledged, QList<SickDayDto> days,
                                SickReportStatus status = SickReportStatus::Active)
{
    SickReportDto report;
    report.id = id;
    report.user = person(200 + id, name);
    report.from = kToday.addDays(-1);
    report.openEnded = true;
    report.status = status;
    if (acknowledged)
        report.acknowledgedAt = kNow.addSecs(-3600);
    report.days = std::move(days);
    report.permissions.requestCover = true;
    return report;
}

// The times are 07:00 to 15:00 whatever the code, so a different code does not bring different
// hours.
inline SwapShiftDto typed(const QString &code)
{
    SwapShiftDto shift;
    shift.shiftTypeId = 1;
    shift.code = code;
    shift.custom = false;
    shift.startTime = LocalTime(7, 0);
    shift.endTime = LocalTime(15, 0);
    return shift;
}

inline SwapShiftDto ownTime(LocalTime start, LocalTime end)
{
    SwapShiftDto shift;
    shift.custom = true;
    shift.startTime = start;
    shift.endTime = end;
    return shift;
}

inline SwapRequestDto swap(qint64 id, SwapStatus status = SwapStatus::AwaitingApproval, int violations = 0)
{
    SwapRequestDto s;
    s.id = id;
    s.planId = 901;
    s.stationId = kLedStation;
    s.year = 2026;
    s.month = 3;
    s.status = status;
    s.requester = person(201, QStringLiteral("Eva Berger"));
    s.target = person(203, QStringLiteral("Lena Maria Auer"));
    s.items = {SwapItemDto{kToday.addDays(1), typed(QStringLiteral("F")), std::nullopt}};
    // Runs once more than violations to append the warning last: 2 gives violations R00 and R01
    // and the warning R02, and 0 gives the warning R00 alone.
    for (int i = 0; i <= violations; ++i) {
        Finding finding;
        finding.ruleId = QStringLiteral("R0%1").arg(i);
        // One warning besides the violations: only violations count.
        finding.severity = i < violations ? Severity::Violation : Severity::Warning;
        s.previewFindings.append(finding);
    }
    s.createdAt = kNow.addDays(-1);
    s.permissions.approve = true;
    s.permissions.reject = true;
    return s;
}

inline TimeOffRequestDto request(qint64 id, qint64 stationId, const QDate &date,
                                 std::optional<QString> groupId = std::nullopt,
                                 TimeOffStatus status = TimeOffStatus::Requested)
{
    TimeOffRequestDto r;
    r.id = id;
    r.groupId = std::move(groupId);
    // Reads r.groupId because the parameter has just been moved from. Having a group id is what
    // makes the request a Range.
    r.kind = r.groupId ? TimeOffKind::Range : TimeOffKind::FullDay;
    r.date = date;
    r.user = person(203, QStringLiteral("Lena Auer"));
    r.station = TimeOffStationRef{stationId, stationId == kLedStation ? kLedName : kOtherName};
    r.accountType.id = 1;
    r.accountType.code = QStringLiteral("NG");
    r.accountType.label = QStringLiteral("NG");
    r.minutes = 462;
    r.status = status;
    r.createdAt = kNow.addDays(-2);
    r.balanceBeforeMinutes = 6000;
    r.permissions.approve = true;
    r.permissions.reject = true;
    return r;
}

// Works for record types with a toJson method. Starting from Json::array() makes an empty list
// serialise as [] and not null.
template<typename T>
Json listJson(const QList<T> &records)
{
    Json array = Json::array();
    for (const T &record : records)
        array.push_back(record.toJson());
    return array;
}

// "openTimeOffRequests" and the station entries, each (id, open count).
inline Json approvalsJson(qint64 open, const QList<std::pair<qint64, qint64>> &stations)
{
    // The total open is passed separately and not summed from the counts, so callers keep the two
    // in step. Station names repeat kLedName and kOtherName as literals, and ids other than 7 get
    // the second.
    Json entries = Json::array();
    for (const auto &[id, count] : stations)
        entries.push_back({{"stationId", id}, {"stationName", id == kLedStation ? "Interne 3" : "Chirurgie"},
                           {"openTimeOffRequests", count}});
    return {{"openTimeOffRequests", open}, {"stations", entries}};
}

} // namespace admin_todo_samples
