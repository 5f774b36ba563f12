/*
 * Gives the fixture's test server fixed replies for one member: the balances of three accounts,
 * the bookings of each and an empty list of time-off requests. The replies are built as DTOs and
 * serialised by their own toJson. The account type's id ties the parts together: it stands in the
 * balance, in the bookings and in the path of the entries.
 */
#include "screenshot/account_replies.h"

#include "core/models/account_models.h"

#include "support/app_fixture.h"
#include "support/roster_fixture.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

// The organisation id is the one in the request path of serveAccountReplies; the id doubles as the
// sort order, so accounts sort as they are numbered.
AccountTypeDto type(qint64 id, const QString &code, const QString &name, const QString &color)
{
    AccountTypeDto t;
    t.id = id;
    t.organizationId = 3;
    t.code = code;
    t.name = name;
    t.color = color;
    t.sortOrder = id;
    return t;
}

// Minutes are signed: credits are positive, debits for absences negative.
AccountEntryDto booking(qint64 id, qint64 typeId, QDate date, qint64 minutes, AccountEntryKind kind,
                        const QString &comment)
{
    AccountEntryDto e;
    e.id = id;
    e.accountTypeId = typeId;
    e.userId = kRosterFixtureFirstUser;
    e.date = date;
    e.minutes = minutes;
    e.kind = kind;
    e.comment = comment;
    e.createdAt = QDateTime(date, QTime(8, 0));
    return e;
}

Json listOf(const QList<AccountEntryDto> &entries)
{
    // Starts as an explicit array, because a default Json value is null and an empty list would
    // then not be written as [].
    Json list = Json::array();
    for (const AccountEntryDto &e : entries)
        list.push_back(e.toJson());
    return list;
}

} // namespace

void serveAccountReplies(testing_support::AppFixture &app)
{
    // The fixed time lies after the latest booking (28 February) and before both upcoming expiries
    // (15 March and 31 May), so the sample dates keep their meaning whenever the program runs.
    app.setNow(QDateTime(QDate(2025, 3, 5), QTime(9, 30)));
    const QString base = u"/api/organizations/3/users/"_s + QString::number(kRosterFixtureFirstUser) + u"/accounts"_s;

    AccountBalanceDto overtime;
    overtime.accountType = type(1, u"UEBERSTUNDEN"_s, u"Überstunden"_s, u"#1666C2"_s);
    overtime.accountType.capMinutes = 6000;
    overtime.accountType.expiryMonths = 6;
    // In minutes: 1935 is 32:15 hours, and the projection of 2415 adds 8 hours by the end of the
    // month.
    overtime.balanceMinutes = 1935;
    overtime.projectedMinutes = 2415;
    overtime.projectedUntil = QDate(2025, 3, 31);
    overtime.upcomingExpiries = {{240, QDate(2025, 3, 15)}, {180, QDate(2025, 5, 31)}};
    overtime.warnings = {u"Die Obergrenze wird mit den offenen Plänen fast erreicht."_s};

    AccountBalanceDto vacation;
    vacation.accountType = type(2, u"URLAUB"_s, u"Urlaub"_s, u"#1B6A3C"_s);
    // Matches the holiday bookings below: 12000 allotted less 2880 taken leaves 9120. Change them
    // together.
    vacation.balanceMinutes = 9120;
    vacation.projectedMinutes = 8160;
    vacation.projectedUntil = QDate(2025, 3, 31);

    AccountBalanceDto night;
    night.accountType = type(3, u"NACHT_GUT"_s, u"Nachtgutstunden"_s, u"#5B3FA8"_s);
    night.accountType.timeOffUsable = true;
    night.accountType.timeOffLabel = u"NG"_s;
    night.balanceMinutes = 2250;
    // Equal to the balance, as nothing is planned against this account; it has no projection date
    // either.
    night.projectedMinutes = 2250;

    Json balances = Json::array({overtime.toJson(), vacation.toJson(), night.toJson()});
    app.server().on("GET", base, HttpTestServer::Reply::json(balances));
    app.server().on("GET", base + u"/1/entries"_s,
                    HttpTestServer::Reply::json(listOf(
                        {booking(11, 1, QDate(2025, 2, 28), 300, AccountEntryKind::Adjustment, u"Monatsabschluss Februar"_s),
                         booking(12, 1, QDate(2025, 2, 12), -120, AccountEntryKind::AbsenceDebit, u"Zeitausgleich"_s),
                         booking(13, 1, QDate(2025, 1, 31), 420, AccountEntryKind::Adjustment, u"Monatsabschluss Jänner"_s)})));
    app.server().on("GET", base + u"/2/entries"_s,
                    HttpTestServer::Reply::json(listOf(
                        {booking(21, 2, QDate(2025, 1, 1), 12000, AccountEntryKind::Allotment, u"Jahresurlaub 2025"_s),
                         booking(22, 2, QDate(2025, 2, 17), -2880, AccountEntryKind::AbsenceDebit, u"Semesterferien"_s)})));
    app.server().on("GET", base + u"/3/entries"_s,
                    HttpTestServer::Reply::json(listOf(
                        {booking(31, 3, QDate(2025, 2, 28), 90, AccountEntryKind::AutoNightCredit, u"Nachtdienste Februar"_s)})));
    // No requests, but still a valid reply.
    app.server().on("GET", u"/api/me/time-off-requests"_s, HttpTestServer::Reply::json(Json::array()));
}
