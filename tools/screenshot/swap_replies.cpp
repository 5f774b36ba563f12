/*
 * Answers the test server's swap list and single swap endpoints with four fixed requests between
 * people of the roster fixture. serveSwapReplies builds each one through request(), which takes
 * people from personOf and shifts from duty, and then sets what differs: messages, times, findings
 * and permissions. The list handler picks a box by query and the detail handler looks up by id,
 * both from copies they captured, so they keep answering after the function has returned. The
 * state "admin" empties the list and moves the permissions from answering or cancelling to
 * deciding.
 */
#include "screenshot/swap_replies.h"

#include "core/models/json_utils.h"
#include "core/models/swap_models.h"
#include "support/app_fixture.h"
#include "support/roster_fixture.h"

#include <QHash>

using namespace Qt::StringLiterals;
using testing_support::AppFixture;
using Reply = HttpTestServer::Reply;

namespace {

// An id the plan does not know still gives a reference with that id, just without a display name.
UserRef personOf(const MonthPlanDto &plan, qint64 id)
{
    UserRef ref;
    ref.id = id;
    if (const PlanEmployeeDto *employee = plan.employeeById(id))
        ref.displayName = employee->displayName;
    return ref;
}

// The minutes are passed in and not derived from the times: the early duty spans 510 minutes from
// 6:45 to 15:15 but counts 480. An end before the start means the next day, as with 21:00 to 7:00,
// which is 600 minutes.
SwapShiftDto duty(const QString &code, const QString &name, LocalTime start, LocalTime end, qint64 minutes,
                  const QString &color, ShiftCategory category)
{
    SwapShiftDto shift;
    shift.shiftTypeId = 1;
    shift.code = code;
    shift.custom = false;
    shift.name = name;
    shift.startTime = start;
    shift.endTime = end;
    shift.color = color;
    shift.category = category;
    shift.workMinutes = minutes;
    return shift;
}

// The day is a day of March 2025, the month fixed below, and must be between 1 and 31 to give a
// valid date. Each request swaps the same early and night duty, so they differ in id, people,
// status and day.
SwapRequestDto request(const MonthPlanDto &plan, qint64 id, SwapStatus status, qint64 requester, qint64 target, int day)
{
    SwapRequestDto swap;
    swap.id = id;
    swap.planId = plan.id();
    swap.stationId = 7;
    swap.stationName = u"Interne 3 – Kardiologie"_s;
    swap.year = 2025;
    swap.month = 3;
    swap.type = SwapType::Swap;
    swap.status = status;
    swap.requester = personOf(plan, requester);
    swap.target = personOf(plan, target);
    const SwapShiftDto early = duty(u"F"_s, u"Frühdienst"_s, LocalTime(6, 45), LocalTime(15, 15), 480, u"#1E7FE6"_s,
                                    ShiftCategory::Day);
    const SwapShiftDto night = duty(u"N"_s, u"Nachtdienst"_s, LocalTime(21, 0), LocalTime(7, 0), 600, u"#5B3FA8"_s,
                                    ShiftCategory::Night);
    swap.items = {SwapItemDto{QDate(2025, 3, day), early, night}};
    swap.createdAt = QDateTime(QDate(2025, 3, 2), QTime(9, 12));
    swap.requiresApproval = true;
    return swap;
}

} // namespace

void serveSwapReplies(AppFixture &app, const QString &state)
{
    const MonthPlanPtr plan = rosterFixturePlan();
    const qint64 me = kRosterFixtureFirstUser;
    const qint64 colleague = me + 1;
    const qint64 other = me + 3;
    const bool admin = state == u"admin"_s;

    SwapRequestDto incoming = request(*plan, 61, SwapStatus::Pending, colleague, me, 18);
    incoming.message = u"Ich hätte am 18. einen Arzttermin – würdest du tauschen?"_s;
    incoming.permissions.accept = !admin;
    incoming.permissions.decline = !admin;

    SwapRequestDto review = request(*plan, 62, SwapStatus::AwaitingApproval, me, other, 21);
    review.respondedAt = QDateTime(QDate(2025, 3, 3), QTime(7, 40));
    review.responseComment = u"Passt für mich."_s;
    Finding rest;
    rest.ruleId = u"R12"_s;
    rest.severity = Severity::Warning;
    rest.userId = other;
    // The day after the swapped one (21 March), and the finding is about the other person, not the
    // member.
    rest.date = QDate(2025, 3, 22);
    rest.title = u"Ruhezeit"_s;
    rest.message = u"Nur 9 Stunden Ruhe vor dem nächsten Dienst."_s;
    review.previewFindings = {rest};
    // Either the member can cancel or the lead can approve and reject, never both in one state.
    review.permissions.cancel = !admin;
    review.permissions.approve = admin;
    review.permissions.reject = admin;

    SwapRequestDto applied = request(*plan, 63, SwapStatus::Applied, me, colleague, 9);
    applied.respondedAt = QDateTime(QDate(2025, 3, 3), QTime(12, 5));
    applied.decidedAt = QDateTime(QDate(2025, 3, 4), QTime(8, 30));
    applied.appliedAt = applied.decidedAt;
    // The lead is neither of the two people swapping (me and me + 1). personOf fills in only id
    // and name, so the gender is set here.
    UserRef lead = personOf(*plan, me + 2);
    lead.gender = Gender::Female;
    applied.decidedBy = lead;
    applied.decisionComment = u"Danke fürs Abstimmen."_s;

    SwapRequestDto declined = request(*plan, 64, SwapStatus::Declined, other, me, 27);
    declined.respondedAt = QDateTime(QDate(2025, 3, 2), QTime(18, 20));
    declined.responseComment = u"Da bin ich leider selbst verplant."_s;

    // Split by direction: 61 and 64 have the member as target, 62 and 63 as requester.
    const QList<SwapRequestDto> inBox{incoming, declined};
    const QList<SwapRequestDto> outBox{review, applied};
    app.server().on("GET", u"/api/me/swaps"_s, [inBox, outBox, admin](const HttpTestServer::Request &request) {
        Json list = Json::array();
        // The administrator gets an empty array, not an error. For the member, a missing or
        // different box value falls through to the outgoing list.
        if (!admin)
            for (const SwapRequestDto &swap : request.queryValue(u"box"_s) == u"INCOMING" ? inBox : outBox)
                list.push_back(swap.toJson());
        return Reply::json(list);
    });
    QHash<qint64, SwapRequestDto> byId;
    for (const SwapRequestDto &swap : {incoming, review, applied, declined})
        byId.insert(swap.id, swap);
    app.server().on("GET", u"/api/swaps/:id"_s, [byId](const HttpTestServer::Request &request) {
        // Text that is not a number becomes 0, which is no key in the map, and so ends in the 404
        // below.
        const qint64 id = request.params.value(u"id"_s).toLongLong();
        // value() alone would give a default request for an unknown id and answer it as found, so
        // contains() decides first.
        return byId.contains(id) ? Reply::json(byId.value(id).toJson()) : Reply::json(404, Json{{"error", "NOT_FOUND"}});
    });
}
