#pragma once

// Sample data of the administration sections for tools and end-to-end
// pictures: the shift types of station 7 (day, early, a night type with two
// catalogue warnings, vacation, training, free and a deactivated late
// type), the stations of organisation 3 (one admin, two admins, none) and
// the organisation's account types.
//
//   serveAdminSamples(app.server());   // after signIn(), whose station list it replaces

#include "core/models/accrual_models.h"
#include "core/models/account_models.h"
#include "core/models/json_fwd.h"
#include "core/models/plan_models.h"

#include <QDate>

#include <optional>

class HttpTestServer;

namespace testing_support {

[[nodiscard]] Json sampleShiftTypes();
[[nodiscard]] Json sampleStations();
[[nodiscard]] Json sampleAccountTypes();
// GET routes of the three lists.
void serveAdminSamples(HttpTestServer &server);

// --- The account types of the pictures: holiday (expiry), overtime (cap,
// payable, negative), night credit, care leave (valid until) and a
// deactivated type; accrual rules on three of them, one booked, two off.
[[nodiscard]] QList<AccountTypeDto> sampleAccountTypeCatalogue();
[[nodiscard]] QList<AccrualRuleDto> sampleAccrualRules();
// GET routes of both lists of organisation 3.
void serveAccountTypeSamples(HttpTestServer &server);

// --- Join requests of organisation 3, asked minutes and hours before 9:00 of
// the overview's day (kOverviewToday, below):
// Lena Wagner (301, pending, "In der Nähe" into station 7), Tobias Huber
// (302, pending, QR code without station, no e-mail), Miriam Koller (303,
// active in station 9, asks for station 8 by code) and the active Paul
// Gruber (304) without request.
inline constexpr qint64 kJoinNearby = 301;
inline constexpr qint64 kJoinNoStation = 302;
inline constexpr qint64 kJoinFurtherStation = 303;
[[nodiscard]] Json sampleJoinRequestMembers();
// GET /api/organizations/3/members with those.
void serveJoinRequestSamples(HttpTestServer &server);

// --- The administration overview: station 7 seen on Tuesday 10 March 2026.
// A small plan of five people (Eva Berger 201, Max Moser 202, Lena Auer 203,
// Paul Gruber 204, Sara Wolf 205) and the types F (sort 10), S (20), N (30),
// U (absence) and X (free); tests add duties, statuses and sick days.
inline const QDate kOverviewToday(2026, 3, 10);
inline constexpr qint64 kOverviewStation = 7;

[[nodiscard]] MonthPlanDto::Fields overviewPlanFields(YearMonth month, PlanStatus status = PlanStatus::Writing);
[[nodiscard]] AssignmentDto overviewDuty(qint64 userId, const QDate &date, const QString &code,
                                         const MonthPlanDto::Fields &plan);
// A writing turn; a finished one is marked skipped.
[[nodiscard]] WritingTurnDto overviewTurn(qint64 userId, const char *name, qint64 position, bool finished,
                                          std::optional<qint64> group = std::nullopt);
// A duty with own times and no shift type.
[[nodiscard]] AssignmentDto overviewOwnTime(qint64 userId, const QDate &date, LocalTime start, LocalTime end);
[[nodiscard]] StaffingStatusDto overviewStatus(std::optional<QString> code, qint64 required, qint64 actual, bool ok,
                                               std::optional<qint64> maximum = std::nullopt);
// Adds the statuses to the plan's day summary of date.
void addStaffing(MonthPlanDto::Fields &plan, const QDate &date, QList<StaffingStatusDto> statuses);
[[nodiscard]] Json overviewPlanSummary(qint64 id, YearMonth month, const char *status, qint64 violations = 0,
                                       qint64 warnings = 0);
// The GET routes of a whole overview for pictures: March being written in
// two groups with staffing and a sick person, April in review, May not
// begun (with its first writers), open invitations and the team.
void serveOverviewSamples(HttpTestServer &server);

} // namespace testing_support
