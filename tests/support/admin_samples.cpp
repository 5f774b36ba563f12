/*
 * Builds the JSON lists a test server returns for shift types, stations and account types, and
 * registers them as GET routes. Rows come from small helpers that fill the shared fields and add
 * what differs. The ids tie the lists together: the shift types belong to station 7, which the
 * station list places in organisation 3, and the vacation type books on account type 1.
 */
#include "support/admin_samples.h"

#include "support/http_test_server.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace testing_support {

namespace {

// Fields in extra win over the shared ones: vacation replaces the 30 minutes of break with 0, the
// old late type sets active to false.
Json shiftType(qint64 id, const char *code, const char *name, const char *category, const char *color, Json extra = {})
{
    Json j{{"id", id}, {"stationId", 7}, {"code", code}, {"name", name}, {"category", category}, {"color", color},
           {"sortOrder", id * 10}, {"active", true}, {"breakMinutes", 30}};
    // Without extra the argument is null, not an object, and the row keeps just the shared fields.
    if (extra.is_object()) {
        for (auto it = extra.begin(); it != extra.end(); ++it)
            j[it.key()] = it.value();
    }
    return j;
}

} // namespace

Json sampleShiftTypes()
{
    // workMinutes is written by hand as the span less the break, so change them together: 06:45 to
    // 15:15 is 510 minutes, less 30 gives 480. The night type ends on the next day: 19:00 to 07:00
    // is 720, less 30 gives 690.
    return Json::array({
        shiftType(1, "T", "Tagdienst", "DAY", "#DCEBFB",
                  {{"startTime", "07:00"}, {"endTime", "19:00"}, {"workMinutes", 690}}),
        shiftType(2, "F", "Frühdienst", "DAY", "#CFE3F7",
                  {{"startTime", "06:45"}, {"endTime", "15:15"}, {"workMinutes", 480}}),
        shiftType(3, "N", "Nachtdienst", "NIGHT", "#2F4253",
                  {{"startTime", "19:00"}, {"endTime", "07:00"}, {"workMinutes", 690}, {"breakMinutes", 30},
                   {"catalogWarnings", {"R21: Nachtdienste über 12 Stunden sind im QZW-Katalog nicht vorgesehen.",
                                        "R21: Ruhezeit nach dem Nachtdienst prüfen."}}}),
        shiftType(4, "U", "Urlaub", "ABSENCE", "#EDE7F8",
                  {{"absenceKind", "VACATION"}, {"creditMode", "DAILY_TARGET"}, {"accountTypeId", 1}, {"breakMinutes", 0},
                   {"breakEntry", false}}),
        shiftType(5, "FB", "Fortbildung", "TRAINING", "#DDF2E5",
                  {{"startTime", "08:00"}, {"endTime", "16:00"}, {"workMinutes", 450}, {"noteEntry", true},
                   {"freeTimes", true}}),
        shiftType(6, "X", "Frei", "FREE", "#EEF1F4"),
        shiftType(7, "S", "Spätdienst alt", "DAY", "#FFF2D9",
                  {{"startTime", "13:00"}, {"endTime", "21:00"}, {"workMinutes", 450}, {"active", false}}),
    });
}

Json sampleStations()
{
    const auto station = [](qint64 id, const char *name, const char *description, int members, Json admins) {
        Json j{{"id", id}, {"organizationId", 3}, {"name", name}, {"memberCount", members}, {"admins", std::move(admins)}};
        // A null description leaves the key out altogether, as for station 8.
        if (description)
            j["description"] = description;
        return j;
    };
    // Station 9 passes Json::array() because empty braces would give null instead of an empty
    // list.
    return Json::array({
        station(7, "Interne 3 – Kardiologie", "Kardiologische Normalstation mit Telemetrie, 28 Betten.", 31,
                {{{"id", 4}, {"displayName", "Sophie Bauer"}}}),
        station(8, "Geburtshilfe", nullptr, 24,
                {{{"id", 5}, {"displayName", "Markus Leitner"}}, {{"id", 6}, {"displayName", "Eva Berger"}}}),
        station(9, "Chirurgie 1", "Allgemein- und Unfallchirurgie, 24 Betten", 1180, Json::array()),
    });
}

Json sampleAccountTypes()
{
    return Json::array({{{"id", 1}, {"organizationId", 3}, {"code", "UR"}, {"name", "Urlaub"}, {"active", true}},
                        {{"id", 2}, {"organizationId", 3}, {"code", "ZA"}, {"name", "Zeitausgleich"}, {"active", true}}});
}

void serveAdminSamples(HttpTestServer &server)
{
    // The ids in these paths must match those inside the sample rows.
    server.on("GET", u"/api/stations/7/shift-types"_s, HttpTestServer::Reply::json(sampleShiftTypes()));
    server.on("GET", u"/api/organizations/3/stations"_s, HttpTestServer::Reply::json(sampleStations()));
    server.on("GET", u"/api/organizations/3/account-types"_s, HttpTestServer::Reply::json(sampleAccountTypes()));
}

} // namespace testing_support
