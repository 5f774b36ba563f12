/*
 * Builds a sick report and two cover requests as model objects and serves their JSON on two
 * routes, so the answers have the form the application's own models write. openSick() clicks
 * nothing; it waits until a card made from that data appears, so prepareSickOpening() has to come
 * first.
 */
#include "screenshot/sick_cards_open.h"

#include "core/models/cover_models.h"
#include "core/models/sick_models.h"

#include "support/app_fixture.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <nlohmann/json.hpp>

using testing_support::AppFixture;
using Reply = HttpTestServer::Reply;

namespace {

Finding rule(Severity severity, const QString &title, const QString &message)
{
    Finding f;
    f.severity = severity;
    f.title = title;
    f.message = message;
    return f;
}

// Both requests share the station, the requester and the pending state; canRespond is set so that
// the member may answer.
CoverRequestDto request(qint64 id, const QDate &date, const QString &code, const QString &label,
                        const QString &description, const QString &color)
{
    CoverRequestDto r;
    r.id = id;
    r.stationId = 7;
    r.stationName = QStringLiteral("Interne 3 – Kardiologie");
    r.date = date;
    r.shift.code = code;
    r.shift.label = label;
    r.shift.description = description;
    r.shift.color = color;
    r.status = CoverRequestStatus::Pending;
    UserRef lead;
    lead.id = 90;
    lead.displayName = QStringLiteral("Petra Leitner");
    r.requestedBy = lead;
    r.canRespond = true;
    return r;
}

} // namespace

const QStringList &sickOpenings()
{
    static const QStringList openings{QStringLiteral("sick-cards")};
    return openings;
}

void prepareSickOpening(AppFixture &app)
{
    // The dates hang on the current day, so the report covers today whenever the tool runs. With
    // today as 12 March it spans 11 to 14 March, and the requests fall on 15 and 17 March, after
    // its end.
    const QDate today = QDate::currentDate();
    SickReportDto report;
    report.id = 5;
    report.from = today.addDays(-1);
    report.until = today.addDays(2);
    report.openEnded = false;
    report.status = SickReportStatus::Active;
    report.permissions.extend = true;
    report.permissions.end = true;
    report.permissions.uploadAttachment = true;
    SickDayDto day;
    day.id = 51;
    day.date = today;
    day.stationId = 7;
    day.state = SickDayState::Marked;
    report.days = {day};
    CoverRequestDto night = request(31, today.addDays(3), QStringLiteral("N"), QStringLiteral("Nachtdienst"),
                                    QStringLiteral("Nachtdienst 19:00–07:00"), QStringLiteral("#5E35B1"));
    night.message = QStringLiteral("Magst du einspringen? Danke!");
    CoverRequestDto day2 = request(32, today.addDays(5), QStringLiteral("T"), QStringLiteral("Tagdienst"),
                                   QStringLiteral("Tagdienst 07:00–19:00"), QStringLiteral("#1E88E5"));
    // This request carries a violation and a warning while the night request gets no findings, so
    // the picture has a card of either kind.
    day2.findings = {rule(Severity::Violation, QStringLiteral("Ruhezeit"),
                          QStringLiteral("Nur 10 Stunden nach deinem Nachtdienst.")),
                     rule(Severity::Warning, QStringLiteral("Wochenstunden"),
                          QStringLiteral("Über 48 Stunden in der Woche."))};
    app.server().on("GET", QStringLiteral("/api/me/sick-reports"), Reply::json(Json::array({report.toJson()})));
    app.server().on("GET", QStringLiteral("/api/me/cover-requests"),
                    Reply::json(Json::array({night.toJson(), day2.toJson()})));
}

bool openSick(AppFixture &app, const QString &what)
{
    if (what != QStringLiteral("sick-cards"))
        return false;
    // The 32 is the id given to day2 in prepareSickOpening(), the last in the served list;
    // changing it there means changing it here.
    const bool shown = testing_support::waitForWidget(app.window(), QStringLiteral("cover-request-32"), 10000);
    (void)testing_support::waitUntil([] { return false; }, 400);
    return shown;
}
