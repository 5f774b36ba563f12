/*
 * Draws the form for quick login codes and its result by driving the real view against a local
 * test server with prepared answers. QuickBackend holds that server and a provider scope whose API
 * client points to it. The renderer opens the view, pastes three people, presses the create button
 * for the result page and grabs the window. It waits for named widgets between the steps and gives
 * a null image when one does not come.
 */
#include "gallery/quick_codes_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/rotation_models.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "features/admin/login_codes/quick_login_codes.h"

#include "support/http_test_server.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Made-up codes, one for each of the three people pasted in.
const char *const kQuickSampleCodes[] = {"K7QM-2XPD-9HTR", "W3ZN-8CFA-M4LE", "T9RB-5KVH-2QJX"};

// The server is declared before the scope and so outlives it, including the client the scope
// holds. The POST handler keeps a pointer to this object and counts in it, so the object must stay
// where it was created.
struct QuickBackend {
    HttpTestServer server;
    ProviderScope scope;
    int created = 0;

    QuickBackend()
    {
        RotationDto rotation;
        rotation.stationId = 7;
        rotation.groupsEnabled = true;
        rotation.groups = RotationGroupDto::of(WritingGroups::defaults());
        server.on("GET", u"/api/stations/7/rotation"_s, HttpTestServer::Reply::json(rotation.toJson()));
        server.on("GET", u"/api/organizations/3/login-codes"_s, HttpTestServer::Reply::json(Json::array()));
        server.on("POST", u"/api/organizations/3/login-codes"_s, [this](const HttpTestServer::Request &) {
            // The first request takes code 0 and leaves the counter at 1, so its record below gets
            // id 41. A fourth request would start again at code 0, with id 44.
            const std::string code = kQuickSampleCodes[created++ % 3];
            const Json record = {{"id", 40 + created}, {"kind", "PERSONAL_INVITE"}, {"status", "ACTIVE"},
                                 {"organizationId", 3}, {"stationId", 7}, {"expiresAt", "2026-04-09T21:59:00Z"}};
            return HttpTestServer::Reply::json(
                {{"code", record},
                 {"secret", "gallery"},
                 {"displayCode", code},
                 {"qrPayload", "velmoranthix://login?code=" + code + "&server=https%3A%2F%2Fplan.example.at%2Fapi"},
                 {"expiresAt", "2026-04-09T21:59:00Z"}});
        });
        // The base address ends in /api, the prefix that the routes above spell out in full.
        scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
    }
};

} // namespace

QStringList quickCodesGalleryPages()
{
    return {u"quick-login-codes"_s, u"quick-login-codes-result"_s};
}

QImage renderQuickCodesGalleryPage(const QString &page, QSize windowSize)
{
    using namespace testing_support;
    if (!quickCodesGalleryPages().contains(page))
        return {};
    // Declared before the window, so the view is destroyed first, while the scope it works with
    // still exists.
    QuickBackend backend;
    QWidget window;
    window.resize(windowSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesignTokens::of().pageBackground());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(u"Übersicht"_s), 0, Qt::AlignTop);
    window.show();
    // Organisation 3 and station 7 have to match the paths the server answers.
    showQuickLoginCodes(&window, backend.scope, 3, 7, u"Interne 3 – Kardiologie"_s);
    auto *first = qobject_cast<QLineEdit *>(waitForWidget(&window, u"quick-code-first-0"_s));
    if (!first)
        return {};
    // Three people as a spreadsheet gives them: the paste makes the rows.
    first->setText(u"Anna\tMeier\tDGKP\t38,5\nBen\tHuber\tPFA\t40\nCem Kaya"_s);
    // Rows count from 0, so this is the third person's; once it is there, the pasted lines have
    // been split up.
    if (!waitForWidget(&window, u"quick-code-first-2"_s))
        return {};
    if (page == u"quick-login-codes-result"_s) {
        // The result appears only after the requests to the server, hence the longer limit.
        if (!clickNamed(&window, u"quick-codes-create"_s) || !waitForWidget(&window, u"quick-codes-result"_s, 10000))
            return {};
    }
    // The condition is never true, so this always waits the full time and lets the view settle
    // before the picture.
    Q_UNUSED(waitUntil([] { return false; }, 300));
    return window.grab().toImage();
}

void registerQuickCodesGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, quickCodesGalleryPages(), renderQuickCodesGalleryPage);
}
