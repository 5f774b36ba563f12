#include "gallery/admin_sections_gallery.h"

#include "core/api/api_client.h"
#include "core/auth/auth_controller.h"
#include "core/auth/session_providers.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "features/admin/shift_types/shift_types_section.h"
#include "features/admin/stations/stations_section.h"

#include "support/http_test_server.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;

namespace {

Json shiftType(qint64 id, const char *code, const char *name, const char *category, const char *color, Json extra = {})
{
    Json j{{"id", id}, {"stationId", 7}, {"code", code}, {"name", name}, {"category", category}, {"color", color},
           {"sortOrder", id * 10}, {"active", true}, {"breakMinutes", 30}};
    if (extra.is_object()) {
        for (auto it = extra.begin(); it != extra.end(); ++it)
            j[it.key()] = it.value();
    }
    return j;
}

Json sampleShiftTypes()
{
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
        if (description)
            j["description"] = description;
        return j;
    };
    return Json::array({
        station(7, "Interne 3 – Kardiologie", "Kardiologische Normalstation mit Telemetrie, 28 Betten.", 31,
                {{{"id", 4}, {"displayName", "Sophie Bauer"}}}),
        station(8, "Chirurgie 2 – Unfallchirurgie", nullptr, 24,
                {{{"id", 5}, {"displayName", "Markus Leitner"}}, {{"id", 6}, {"displayName", "Eva Berger"}}}),
        station(9, "Geburtshilfe", "Kreißsaal und Wochenbettstation", 1180, Json::array()),
    });
}

struct Backend {
    HttpTestServer server;
    ProviderScope scope;

    Backend()
    {
        server.on("GET", u"/api/stations/7/shift-types"_s, Reply::json(sampleShiftTypes()));
        server.on("GET", u"/api/organizations/3/stations"_s, Reply::json(sampleStations()));
        server.on("GET", u"/api/organizations/3/account-types"_s,
                  Reply::json(Json::array({{{"id", 1}, {"organizationId", 3}, {"code", "UR"}, {"name", "Urlaub"}, {"active", true}},
                                           {{"id", 2}, {"organizationId", 3}, {"code", "ZA"}, {"name", "Zeitausgleich"},
                                            {"active", true}}})));
        scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
        UserDto user;
        user.id = 4;
        user.displayName = u"Sophie Bauer"_s;
        scope.overrideWithValue(currentUserProvider, std::optional<UserDto>(user));
        scope.overrideWithValue(currentOrganizationIdProvider, std::optional<qint64>(3));
    }
};

void settle()
{
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
}

} // namespace

QStringList adminSectionsGalleryPages()
{
    return {u"admin-shift-types"_s, u"admin-shift-type-night"_s, u"admin-shift-type-absence"_s, u"admin-stations"_s,
            u"admin-station-form"_s};
}

QImage renderAdminSectionsGalleryPage(const QString &page, QSize windowSize)
{
    using namespace testing_support;
    if (!adminSectionsGalleryPages().contains(page))
        return {};
    Backend backend;
    QWidget window;
    window.resize(windowSize);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    const bool stations = page.startsWith(u"admin-station"_s);
    if (stations)
        column->addWidget(new StationsSection(backend.scope, 3));
    else
        column->addWidget(new ShiftTypesSection(backend.scope, 3, 7));
    window.show();
    const QString firstTile = stations ? u"station-8"_s : u"shift-type-1"_s;
    if (!waitForWidget(&window, firstTile, 10000))
        return {};
    QString tile;
    QString form;
    if (page == u"admin-shift-type-night"_s) {
        tile = u"shift-type-3"_s;
        form = u"shift-type-form-3"_s;
    } else if (page == u"admin-shift-type-absence"_s) {
        tile = u"shift-type-4"_s;
        form = u"shift-type-form-4"_s;
    } else if (page == u"admin-station-form"_s) {
        tile = u"station-9"_s;
        form = u"station-form-9"_s;
    }
    if (!tile.isEmpty() && (!clickNamed(&window, tile) || !waitForWidget(&window, form, 10000)))
        return {};
    settle();
    Q_UNUSED(waitUntil([] { return false; }, 300));
    settle();
    return window.grab().toImage();
}
