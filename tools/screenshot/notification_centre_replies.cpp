/*
 * Fakes the notification centre: one reply for the list and one for marking all as read. Creation
 * times are counted back from the given day, so the list spreads over today, yesterday and earlier
 * whatever that day is. Dates inside the texts and the data stay fixed.
 */
#include "notification_centre_replies.h"

#include "core/models/json_utils.h"
#include "support/app_fixture.h"

#include <QDateTime>

namespace {

// Times go out in UTC. A read entry also gets readAt, five minutes after its creation (16:05
// becomes 16:10); an unread one has no such key.
Json item(qint64 id, const char *type, const char *title, const char *body, const QDateTime &at, Json data,
          bool read = false, const char *priority = "NORMAL")
{
    Json json{{"id", id}, {"type", type}, {"title", title}, {"body", body},
              {"createdAt", toStd(at.toUTC().toString(Qt::ISODate))}, {"priority", priority}, {"data", std::move(data)}};
    if (read)
        json["readAt"] = toStd(at.addSecs(300).toUTC().toString(Qt::ISODate));
    return json;
}

} // namespace

void serveNotificationCentre(testing_support::AppFixture &app, QDate today, bool empty)
{
    // Builds local time: with today as 14 March, at(1, 23, 59) is 13 March one minute before
    // midnight, which still has to count as yesterday.
    const auto at = [today](int daysBack, int hour, int minute) {
        return QDateTime(today.addDays(-daysBack), QTime(hour, minute));
    };
    Json items = Json::array();
    // When empty is set, items stays an empty array rather than null, and total becomes 0.
    if (!empty) {
        items = Json::array({
            item(120, "TIME_OFF_REVOKED", "NG widerrufen",
                 "Dein Zeitausgleich am 14.03. wurde von der Stationsleitung widerrufen, weil der Dienst nicht "
                 "besetzt werden kann. Bitte melde dich bei Sophie Bauer.",
                 at(0, 8, 12), {{"stationId", 7}, {"timeOffRequestId", 55}, {"date", "2025-03-14"}}, false, "HIGH"),
            item(119, "SWAP_REQUESTED", "Tauschanfrage erhalten", "Jonas Maier möchte seinen Frühdienst am 18.03. mit dir tauschen.",
                 at(0, 7, 40), {{"swapId", 17}}),
            item(118, "PLAN_RELEASED", "Dienstplan freigegeben", "Der Dienstplan April 2025 ist freigegeben.",
                 at(1, 23, 59), {{"stationId", 7}, {"year", 2025}, {"month", 4}}),
            item(117, "MARKET_OFFER", "Dienst im Marktplatz", "Ein Nachtdienst am 21.03. ist im Marktplatz.",
                 at(1, 16, 5), {{"stationId", 7}, {"marketOfferId", 9}}, true),
            item(116, "ACCOUNT_EXPIRING", "Stunden verfallen bald", "12:30 h Mehrstunden verfallen Ende März.",
                 at(4, 9, 30), {{"accountTypeId", 3}}),
            item(115, "SICK_REPORTED", "Krankmeldung", "", at(6, 6, 15), {{"stationId", 7}, {"sickReportId", 4}}),
        });
    }
    const auto count = qint64(items.size());
    app.server().on("GET", QStringLiteral("/api/me/notifications"),
                    HttpTestServer::Reply::json(
                        Json{{"items", items}, {"unreadCount", count}, {"page", 0}, {"size", 100}, {"total", count}}));
    // A fixed answer: the list served above does not change after it.
    app.server().on("POST", QStringLiteral("/api/me/notifications/read-all"),
                    HttpTestServer::Reply::json(Json{{"unreadCount", 0}}));
}
