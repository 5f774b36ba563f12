/*
 * Fakes the notification settings and the bell's unread count. type() makes one row of the
 * settings, with the chosen channels and their defaults; the rows go out together with two
 * switches that both follow hasEmail. Saving is answered from the request itself.
 */
#include "notification_replies.h"

#include "core/models/json_utils.h"
#include "support/app_fixture.h"

namespace {

Json type(const char *wire, const char *label, bool email, bool push, bool emailDefault, bool pushDefault = true)
{
    return {{"type", wire}, {"label", label}, {"email", email}, {"push", push}, {"emailDefault", emailDefault},
            {"pushDefault", pushDefault}};
}

} // namespace

void serveNotificationReplies(testing_support::AppFixture &app, bool hasEmail)
{
    const Json types = Json::array({
        type("SWAP_REQUESTED", "Tauschanfrage erhalten", true, true, true),
        type("SWAP_ACCEPTED", "Tauschanfrage angenommen", false, true, false),
        type("SWAP_APPROVAL_NEEDED", "Tausch wartet auf Freigabe", true, true, true),
        type("WRITING_TURN", "Du bist mit dem Dienstplan dran", true, true, true),
        type("PLAN_RELEASED", "Dienstplan freigegeben", true, false, true),
        type("SHIFT_CHANGED", "Eigener Dienst geändert", false, true, false),
        type("TIME_OFF_APPROVED", "NG genehmigt", false, true, false),
        type("TIME_OFF_REVOKED", "NG widerrufen", true, true, true),
        type("COVER_REQUEST", "Anfrage zum Einspringen", false, true, false),
        type("COVER_CLOSED", "Anfrage zum Einspringen erledigt", false, false, false, false),
        type("MARKET_OFFER", "Dienst im Marktplatz", false, true, false),
        type("JOIN_REQUEST", "Beitrittsanfrage", true, true, true),
        type("ACCOUNT_EXPIRING", "Stunden verfallen bald", false, true, false),
    });
    // The rows are the same with and without an address; only emailEnabled and hasEmail differ.
    const Json settings{{"emailEnabled", hasEmail}, {"hasEmail", hasEmail}, {"types", types}};
    app.server().on("GET", QStringLiteral("/api/me/notification-settings"), HttpTestServer::Reply::json(settings));
    // Echoes the sent settings without keeping them, so a later GET gives the first ones again.
    // The body must be valid JSON, as parse throws otherwise.
    app.server().on("PUT", QStringLiteral("/api/me/notification-settings"), [](const HttpTestServer::Request &request) {
        return HttpTestServer::Reply::json(Json::parse(request.body.toStdString()));
    });
    // latestId 120 matches the id of the newest entry in the notification centre's list.
    app.server().on("GET", QStringLiteral("/api/me/notifications/unread-count"),
                    HttpTestServer::Reply::json({{"unreadCount", 3}, {"latestId", 120}}));
}
