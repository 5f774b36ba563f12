/*
 * Brings the app into a chosen state of an update and opens the views that show it. prepareUpdate
 * sets up the offer, the package reply and a fake platform; driveUpdate then runs the real
 * controller through check and download until the wanted phase is reached; openUpdateView shows
 * the dialog or the settings tiles. The phase name must be the same in the first two calls,
 * because the package reply decides which phase the download can reach. The pointer from
 * prepareUpdate has to be kept for as long as the update is in use.
 */
#include "screenshot/update_states.h"

#include "core/state/provider.h"
#include "core/updates/update_controller.h"
#include "core/widgets/settings_section.h"
#include "features/updates/update_tiles.h"

#include "support/app_fixture.h"
#include "support/update_fixture.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

using testing_support::AppFixture;
using testing_support::FakeUpdatePlatform;
using Reply = HttpTestServer::Reply;

namespace {

// The temporary folder is deleted together with this object. The platform is shared because the
// scope setup holds it too.
struct UpdateRun {
    QTemporaryDir folder;
    std::shared_ptr<FakeUpdatePlatform> platform = std::make_shared<FakeUpdatePlatform>();
};

const QString kNotes = QStringLiteral(
    "## Neu\n- Tauschbörse zeigt offene Dienste der ganzen Station\n- Schnellere Pläne bei großen Teams\n\n"
    "## Behoben\n- **Export**: Nachtdienste über den Monatswechsel werden richtig gezählt\n"
    "- Benachrichtigungen erscheinen nicht mehr doppelt");

} // namespace

const QStringList &updatePhases()
{
    static const QStringList phases{QStringLiteral("available"), QStringLiteral("mandatory"),
                                    QStringLiteral("downloading"), QStringLiteral("failed"),
                                    QStringLiteral("ready"), QStringLiteral("not-packaged")};
    return phases;
}

const QStringList &updateOpenings()
{
    static const QStringList openings{QStringLiteral("update-dialog"), QStringLiteral("update-tiles")};
    return openings;
}

// The caller must hold the result until the picture is taken, since releasing it removes the
// folder the platform points to. As a shared_ptr<void> it hides the type but still destroys the
// UpdateRun properly.
std::shared_ptr<void> prepareUpdate(AppFixture &app, const QString &phase)
{
    auto run = std::make_shared<UpdateRun>();
    run->platform->folder = run->folder.path();
    run->platform->installed.packaged = phase != QLatin1String("not-packaged");
    testing_support::UpdateOffer offer{.version = QStringLiteral("1.2.0"),
                                       .mandatory = phase == QLatin1String("mandatory"),
                                       .package = testing_support::updatePackage(18 * 1024 * 1024),
                                       .notes = kNotes};
    testing_support::serveUpdate(app.server(), offer);
    // Sent in pieces so that the download can be caught midway: 18 MiB in pieces of 256 KiB makes
    // 72.
    if (phase == QLatin1String("downloading"))
        app.server().on("GET", testing_support::kUpdatePackagePath,
                        Reply::bytes(200, offer.package, "application/octet-stream").inPieces(256 * 1024, 100));
    // The error makes the download end in the Failed phase that driveUpdate waits for.
    if (phase == QLatin1String("failed"))
        app.server().on("GET", testing_support::kUpdatePackagePath, Reply::empty(503));
    // Only the platform goes into the lambda, not the run, so the folder's lifetime stays with the
    // returned pointer.
    std::shared_ptr<FakeUpdatePlatform> platform = run->platform;
    app.setScopeSetup([&app, platform](ProviderScope &scope) {
        testing_support::useLoopbackUpdates(scope, app.server(), platform);
    });
    return run;
}

// Returns false when a stage is not reached in time: 10 seconds each for the installed version and
// the offer, 20 for the download.
bool driveUpdate(AppFixture &app, const QString &phase)
{
    ProviderScope &scope = app.scope();
    // Reads the state afresh on each call, so the waits below see the changes.
    const auto state = [&scope]() -> UpdateState { return scope.read(updateControllerProvider); };
    if (!testing_support::waitUntil([&] { return state().installed.has_value(); }, 10000))
        return false;
    (void)scope.controller(updateControllerProvider).check(true);
    // Both parts are needed: an idle controller without an offer, before or after the check, does
    // not count. A check that finds nothing therefore ends in the timeout.
    if (!testing_support::waitUntil([&] { return !state().checking && state().offeredRelease(); }, 10000))
        return false;
    // The other phases are complete once the release is offered and start no download.
    if (phase == QLatin1String("downloading") || phase == QLatin1String("failed") || phase == QLatin1String("ready")) {
        (void)scope.controller(updateControllerProvider).download();
        const bool reached = testing_support::waitUntil(
            [&] {
                // Waits for more than 3 MiB, which is 12 of the 72 pieces, and for a known speed.
                // The function then returns while the download is still running.
                if (phase == QLatin1String("downloading"))
                    return state().progress && state().progress->received > 3 * 1024 * 1024 && state().progress->bytesPerSecond;
                // Only "failed" and "ready" get here. A download that fails when "ready" was asked
                // for waits out the time and returns false.
                return state().phase == (phase == QLatin1String("failed") ? UpdatePhase::Failed : UpdatePhase::Ready);
            },
            20000);
        if (!reached)
            return false;
    }
    (void)testing_support::waitUntil([] { return false; }, 300);
    return true;
}

bool openUpdateView(AppFixture &app, const QString &what)
{
    if (what == QLatin1String("update-dialog")) {
        // The button belongs to the update banner, so driveUpdate has to have brought up an offer
        // first.
        if (!testing_support::clickNamed(app.window(), QStringLiteral("update-banner-details")))
            return false;
        (void)testing_support::waitUntil([] { return false; }, 500);
        return testing_support::findWidget(app.window(), QStringLiteral("update-dialog")) != nullptr;
    }
    // The tiles as the settings page's about section will hold them, over the page.
    QWidget *page = testing_support::findWidget(app.window(), QStringLiteral("route-placeholder"));
    if (!page)
        return false;
    // The page owns the host, and the host owns the layout and the section, so nothing here needs
    // deleting.
    auto *host = new QWidget(page);
    // A child widget paints no background of its own by default, and the page would show through.
    host->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(16, 16, 16, 16);
    auto *section = new SettingsSection(QStringLiteral("Über die App"), {}, host);
    for (QWidget *tile : updateSettingsTiles(app.scope(), section))
        section->addEntry(tile);
    column->addWidget(section);
    column->addStretch(1);
    // The host is in no layout of the page, so it takes the page's size by hand, once.
    host->setGeometry(page->rect());
    // A child added to a parent that is already visible stays hidden until it is shown.
    host->show();
    (void)testing_support::waitUntil([] { return false; }, 400);
    return true;
}
