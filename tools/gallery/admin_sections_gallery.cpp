/*
 * Draws the shift type and station sections, either as a list or with one entry's form open. A
 * local test server answers the requests, and the forms are reached by clicking a tile, as a user
 * would. Every wait that fails ends in a null image, so a picture is only returned once the
 * expected widgets are there.
 */
#include "gallery/admin_sections_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/api/api_client.h"
#include "core/auth/auth_controller.h"
#include "core/auth/session_providers.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "features/admin/shift_types/shift_types_section.h"
#include "features/admin/stations/stations_section.h"

#include "support/samples/admin_samples.h"
#include "support/http_test_server.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Keeps the server ahead of the scope, so the scope and its client are destroyed first. The
// organization id 3 is the one the sections are opened with below.
struct Backend {
    HttpTestServer server;
    ProviderScope scope;

    Backend()
    {
        testing_support::serveAdminSamples(server);
        scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
        UserDto user;
        user.id = 4;
        user.displayName = u"Sophie Bauer"_s;
        scope.overrideWithValue(currentUserProvider, std::optional<UserDto>(user));
        scope.overrideWithValue(currentOrganizationIdProvider, std::optional<qint64>(3));
    }
};

// Several rounds, since layouts and repaints can post new events while the earlier ones are
// handled.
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
    // The prefix matches both station pages, "admin-stations" and "admin-station-form"; the other
    // names begin with "admin-shift".
    const bool stations = page.startsWith(u"admin-station"_s);
    if (stations)
        column->addWidget(new StationsSection(backend.scope, 3));
    else
        column->addWidget(new ShiftTypesSection(backend.scope, 3, 7));
    window.show();
    // The first tile shows that the list has loaded. Clicking before that would find nothing.
    const QString firstTile = stations ? u"station-8"_s : u"shift-type-1"_s;
    if (!waitForWidget(&window, firstTile, 10000))
        return {};
    // Both stay empty for the plain list pages, which then skip the click.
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
    // The order matters: the wait for the form starts only after a successful click. For
    // "admin-shift-type-night" that means clicking shift-type-3 and then waiting for
    // shift-type-form-3.
    if (!tile.isEmpty() && (!clickNamed(&window, tile) || !waitForWidget(&window, form, 10000)))
        return {};
    settle();
    // A pause of full length, since its condition never holds; the event rounds on both sides
    // handle what is pending before and after it.
    Q_UNUSED(waitUntil([] { return false; }, 300));
    settle();
    return window.grab().toImage();
}

void registerAdminSectionsGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, adminSectionsGalleryPages(), renderAdminSectionsGalleryPage);
}
