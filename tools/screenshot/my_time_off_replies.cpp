/*
 * Fakes the member's time-off page at a fixed moment. It sets the app's clock, answers the request
 * list with items that are waiting, approved and rejected, and answers the account balances with
 * one account. request() fills the fields the items share; the caller adds what is special, such
 * as the new end or the comment of a decision. Requests and balance refer to the same account
 * type, 5, so they must be changed together.
 */
#include "screenshot/my_time_off_replies.h"

#include "core/models/account_models.h"
#include "core/models/time_off_models.h"

#include "support/app_fixture.h"
#include "support/roster_fixture.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

TimeOffRequestDto request(qint64 id, QDate date, TimeOffStatus status, qint64 minutes,
                          std::optional<QString> group = std::nullopt, TimeOffKind kind = TimeOffKind::FullDay)
{
    TimeOffRequestDto r;
    r.id = id;
    r.groupId = std::move(group);
    // Reads r.groupId, as group has just been moved from. A group makes the request a Range
    // whatever kind was passed.
    r.kind = r.groupId ? TimeOffKind::Range : kind;
    r.date = date;
    r.user.id = kRosterFixtureFirstUser;
    r.user.displayName = u"Anna Gruber"_s;
    r.station = TimeOffStationRef{7, u"Interne 3 – Kardiologie"_s};
    r.accountType = TimeOffAccountRef{5, u"NACHT_GUT"_s, u"NG"_s, u"Nachtgutstunden"_s};
    r.minutes = minutes;
    r.status = status;
    r.createdAt = QDateTime(QDate(2025, 3, 1), QTime(8, 15));
    r.permissions.withdraw = status == TimeOffStatus::Requested || status == TimeOffStatus::Approved;
    return r;
}

} // namespace

void serveMyTimeOffReplies(testing_support::AppFixture &app)
{
    using S = TimeOffStatus;
    // Puts the dates on the right side of today: 12 March is still ahead, 24 February is past.
    app.setNow(QDateTime(QDate(2025, 3, 5), QTime(9, 30)));
    QList<TimeOffRequestDto> requests;
    // Gives 501 to 503 on 17 to 19 March, tied into one range by the shared group id.
    for (int i = 0; i < 3; ++i)
        requests << request(501 + i, QDate(2025, 3, 17 + i), S::Requested, 480, u"r-march"_s);
    TimeOffRequestDto early = request(510, QDate(2025, 3, 12), S::Approved, 120, std::nullopt, TimeOffKind::EarlyEnd);
    early.newEnd = LocalTime(13, 0);
    requests << early << request(511, QDate(2025, 3, 28), S::Approved, 600);
    TimeOffRequestDto rejected = request(520, QDate(2025, 2, 24), S::Rejected, 480);
    rejected.decisionComment = u"An diesem Tag ist die Station zu knapp besetzt."_s;
    requests << rejected << request(521, QDate(2025, 2, 10), S::Approved, 480);
    Json list = Json::array();
    for (const TimeOffRequestDto &r : requests)
        list.push_back(r.toJson());
    app.server().on("GET", u"/api/me/time-off-requests"_s, HttpTestServer::Reply::json(list));

    AccountBalanceDto balance;
    balance.accountType.id = 5;
    balance.accountType.code = u"NACHT_GUT"_s;
    balance.accountType.name = u"Nachtgutstunden"_s;
    balance.accountType.active = true;
    balance.accountType.timeOffUsable = true;
    balance.accountType.timeOffLabel = u"NG"_s;
    balance.balanceMinutes = 2250;
    balance.projectedMinutes = 1410;
    app.server().on("GET",
                    u"/api/organizations/3/users/"_s + QString::number(kRosterFixtureFirstUser)
                        + u"/accounts"_s,
                    HttpTestServer::Reply::json(Json::array({balance.toJson()})));
}
