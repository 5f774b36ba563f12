// The self-update's screens end to end: the signed-in fixture on the
// loopback server, a fake update platform, the banner under a shell page,
// the dialog opened from it and the settings tiles.

#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/shell/app_shell.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/updates/update_controller.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "features/updates/release_notes.h"
#include "features/updates/update_banner.h"
#include "features/updates/update_dialog.h"
#include "features/updates/update_tiles.h"

#include "support/app_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/update_fixture.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace update_screens_test {

using namespace testing_support;
using Reply = HttpTestServer::Reply;
using Kind = ReleaseNoteLine::Kind;
using Lines = QList<ReleaseNoteLine>;

namespace {

// A shell page that asks the server for nothing of its own.
const QString kDetailsPage = QStringLiteral("/settings");

// The visible buttons of a container, by object name, left to right.
QStringList visibleButtons(QWidget *root)
{
    // findChildren goes through all levels and also returns hidden buttons. isVisibleTo(root)
    // ignores whether root itself is on screen, so it tells what would show inside the container.
    QList<QPushButton *> buttons;
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (button->isVisibleTo(root) && !button->objectName().isEmpty())
            buttons.append(button);
    }
    // findChildren follows the object tree, not the layout. The buttons may have different
    // parents, so their positions are mapped to root before they are compared.
    std::sort(buttons.begin(), buttons.end(), [root](QPushButton *a, QPushButton *b) {
        return a->mapTo(root, QPoint()).x() < b->mapTo(root, QPoint()).x();
    });
    QStringList names;
    for (QPushButton *button : buttons)
        names.append(button->objectName());
    return names;
}

// The name under which a postponed release is remembered: the version, a dash and the first 12 hex
// digits of the package's SHA-256, so 1.2.0 gives "1.2.0-" and 12 digits. It has to match the key
// the program works out for the same offer, or the postponed rows would start with a visible
// banner.
QString releaseKey(const UpdateOffer &offer)
{
    return offer.version + QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(offer.package, QCryptographicHash::Sha256).toHex().left(12));
}

} // namespace

// Each test, and each row of a table, gets a new program, update platform and folder from init().
// Most tests then call startIn(), which drives the real controller to a phase through the loopback
// server, and look at the banner or the dialog from there. The others start the program themselves
// with their own server replies, or check plain functions and widgets without starting it.
class UpdateScreensTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void init();
    void cleanup();
    void bannerFollowsThePhase_data();
    void bannerFollowsThePhase();
    void bannerPutsItsButtonsBelowUnder560_data();
    void bannerPutsItsButtonsBelowUnder560();
    void dialogButtonsFollowThePhase_data();
    void dialogButtonsFollowThePhase();
    void dialogWithoutRelease();
    void releaseNotes_data();
    void releaseNotes();
    void emptyNotesSayNothingGiven();
    void checkSubtitle_data();
    void checkSubtitle();
    void checkTileOpensTheDialogOnARelease();
    void checkTileShowsTheNetworkTextInTheErrorColour();
    void browserDownload_data();
    void browserDownload();

private:
    // Starts the program on a shell page, then brings the update into the phase.
    [[nodiscard]] bool startIn(const QString &phase, bool mandatory = false, bool packaged = true, bool snoozed = false,
                               QSize size = QSize(1280, 820));
    // Null when the window has no banner; callers check it before use.
    [[nodiscard]] UpdateBanner *banner() const;
    // Reads the provider anew on each call, so the wait conditions see the current state and not a
    // copy from the start.
    [[nodiscard]] UpdateState state() const { return m_app->scope().read(updateControllerProvider); }
    [[nodiscard]] UpdateController &controller() const { return m_app->scope().controller(updateControllerProvider); }
    // Null if there is no banner to open it from or if the dialog doesn't turn up.
    [[nodiscard]] QWidget *openDialog();

    std::unique_ptr<AppFixture> m_app;
    // Shared with the program's scope; the tests keep their own pointer to change the installed
    // app and to count exit requests.
    std::shared_ptr<FakeUpdatePlatform> m_platform;
    // The folder the fake platform works in; it is deleted from disk together with this object.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Prepares the fixture without starting the program, so a test can still change server replies,
// the platform and the stored preferences.
void UpdateScreensTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_platform = std::make_shared<FakeUpdatePlatform>();
    m_platform->folder = m_folder->path();
    m_app = std::make_unique<AppFixture>();
    m_app->signIn();
    m_app->server().on("GET", QStringLiteral("/api/me/notifications/unread-count"), Reply::json({{"unreadCount", 0}}));
    // The callback reads m_platform when it runs, not here, so the platform has to stay set until
    // the program has started.
    m_app->setScopeSetup([this](ProviderScope &scope) { useLoopbackUpdates(scope, m_app->server(), m_platform); });
}

// The program goes first, since its scope uses the platform and the platform points into the
// folder. Removing the folder earlier would take files away from a running update.
void UpdateScreensTest::cleanup()
{
    m_app.reset();
    m_platform.reset();
    m_folder.reset();
}

// Walks the real path: offer, check, download, install, and stops at the phase asked for, so
// "installing" passes through "ready" and "ready" through a full download. Server replies and
// preferences are laid out before the start. False means that the start or one of the waits
// failed; nothing after it is tried.
bool UpdateScreensTest::startIn(const QString &phase, bool mandatory, bool packaged, bool snoozed, QSize size)
{
    // Set before the start, because the program reads the installed app once it runs.
    m_platform->installed.packaged = packaged;
    const UpdateOffer offer{.mandatory = mandatory};
    serveUpdate(m_app->server(), offer);
    // Sent in pieces, so the transfer is still under way while the test looks at it; a reply in
    // one go could be finished before the first check. It is set after serveUpdate, so this answer
    // counts for the package path.
    if (phase == QLatin1String("downloading"))
        m_app->server().on("GET", kUpdatePackagePath,
                           Reply::bytes(200, offer.package, "application/octet-stream").inPieces(512, 1500));
    // The offer stays valid and just the package is missing, so the check succeeds and the
    // download fails.
    if (phase == QLatin1String("failed"))
        m_app->server().on("GET", kUpdatePackagePath, Reply::empty(404));
    if (snoozed) {
        // Postponed at an earlier run, for an hour more.
        const auto preferences = PreferencesStore::openAt(m_app->preferencesPath());
        // Release and deadline belong together: the postponement applies to this one release until
        // the time stored next.
        preferences->setString(PreferenceKeys::updatesSnoozedRelease(), releaseKey(offer));
        // In milliseconds since the epoch. One hour ahead is far longer than a test runs, so the
        // deadline can't pass in between.
        preferences->setInt(PreferenceKeys::updatesSnoozedUntil(),
                            QDateTime::currentDateTime().addSecs(3600).toMSecsSinceEpoch());
    }
    // The preferences above have to be in the file by now.
    if (!m_app->start(kDetailsPage, size))
        return false;
    // The installed version arrives some time after the start; waiting here keeps the check from
    // running ahead of it.
    if (!waitUntil([this] { return state().installed.has_value(); }))
        return false;
    (void)controller().check(true);
    // Both halves are needed: "not checking" by itself also holds after a failed check, which
    // leaves no release to offer.
    if (!waitUntil([this] { return !state().checking && state().offeredRelease(); }))
        return false;
    if (phase == QLatin1String("idle"))
        return true;
    (void)controller().download();
    // Waits for received bytes and not just for the phase, since the banner test expects a
    // progress bar above zero.
    if (phase == QLatin1String("downloading"))
        return waitUntil([this] { return state().progress && state().progress->received > 0; });
    if (phase == QLatin1String("failed"))
        return waitUntil([this] { return state().phase == UpdatePhase::Failed; });
    // Reached for "ready" and "installing" alike; the install below needs the finished package.
    if (!waitUntil([this] { return state().phase == UpdatePhase::Ready; }))
        return false;
    if (phase == QLatin1String("ready"))
        return true;
    (void)controller().install();
    // Installing counts as reached when the phase has changed and the program has asked the
    // platform to let it exit. The fake merely counts that request, so the test process goes on.
    return waitUntil([this] { return state().phase == UpdatePhase::Installing && m_platform->exitRequests == 1; });
}

UpdateBanner *UpdateScreensTest::banner() const
{
    return m_app->window()->findChild<UpdateBanner *>(QStringLiteral("update-banner"));
}

// Takes the way a user has, the banner's details button, and falls back to a direct call where the
// banner offers no such button.
QWidget *UpdateScreensTest::openDialog()
{
    UpdateBanner *shown = banner();
    if (!shown)
        return nullptr;
    // A ready package of an installed app has "Installieren" in the banner instead.
    if (findWidget(shown, QStringLiteral("update-banner-details")))
        (void)clickNamed(shown, QStringLiteral("update-banner-details"));
    else
        showUpdateDialog(shown, m_app->scope());
    // Looked up from the window, since the dialog isn't a child of the banner.
    return waitForWidget(m_app->window(), QStringLiteral("update-dialog"));
}

// An empty title stands for a hidden banner, an empty detail for a hidden second line. The buttons
// are listed from left to right, so their order is checked too.
void UpdateScreensTest::bannerFollowsThePhase_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<bool>("packaged");
    QTest::addColumn<bool>("snoozed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QStringList>("buttons");

    const QString later = QStringLiteral("update-banner-later");
    const QString details = QStringLiteral("update-banner-details");
    const QString retry = QStringLiteral("update-banner-retry");
    const QString install = QStringLiteral("update-banner-install");
    const QString available = QStringLiteral("Version 1.2.0 ist verfügbar");
    QTest::newRow("offered") << "idle" << false << true << false << available << "Installiert ist 1.0.1." << false
                             << QStringList{later, details};
    // The same offer as above; the stored postponement is the one difference.
    QTest::newRow("postponed: hidden") << "idle" << false << true << true << QString() << QString() << false
                                       << QStringList{};
    // A mandatory update overrides the stored postponement and leaves no way to postpone again.
    QTest::newRow("mandatory, postponed before: shown, no Später")
        << "idle" << true << true << true << "Bitte aktualisieren – diese Version wird nicht mehr unterstützt"
        << "Version 1.2.0 ist verfügbar." << true << QStringList{details};
    // Postponing silences the offer, not a running download. The detail is just a piece of the
    // text, because the amounts and times around it change.
    QTest::newRow("postponed but downloading: shown")
        << "downloading" << false << true << true << "Update 1.2.0 wird geladen" << " von 4 KB · " << false
        << QStringList{details};
    // The HTTP status of the package request appears in the text; it comes from the 404 that
    // startIn sets for this phase.
    QTest::newRow("failed") << "failed" << false << true << false << "Update 1.2.0: Download fehlgeschlagen"
                            << "Der Update-Server liefert die Datei gerade nicht (HTTP 404) – bitte später erneut versuchen."
                            << true << QStringList{retry, details};
    // This row and the next differ in packaged alone: a packaged app can install from the banner,
    // any other gets the details button.
    QTest::newRow("ready, packaged") << "ready" << false << true << false << "Update 1.2.0 ist bereit"
                                     << "Installieren startet den App Installer von Windows." << false
                                     << QStringList{install};
    QTest::newRow("ready, not packaged") << "ready" << false << false << false << "Update 1.2.0 ist bereit"
                                         << "Installieren startet den App Installer von Windows." << false
                                         << QStringList{details};
    QTest::newRow("installing") << "installing" << false << true << false << "App Installer wird geöffnet …"
                                << QString() << false << QStringList{details};
}

// Brings the program into the row's phase, then checks the banner from outside in: visibility,
// place, texts, tone, buttons and progress bar.
void UpdateScreensTest::bannerFollowsThePhase()
{
    QFETCH(QString, phase);
    QFETCH(bool, mandatory);
    QFETCH(bool, packaged);
    QFETCH(bool, snoozed);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(bool, warning);
    QFETCH(QStringList, buttons);
    QVERIFY(startIn(phase, mandatory, packaged, snoozed));
    UpdateBanner *shown = banner();
    QVERIFY(shown);
    QVERIFY(settle());  // a download may stay under way: only the events
    // A hidden banner has no further texts or buttons to compare, so the row ends here.
    if (title.isEmpty()) {
        QVERIFY(!shown->isVisible());
        QCOMPARE(shown->sizeHint().height() > 0 && shown->isVisible(), false);
        return;
    }
    QVERIFY(shown->isVisible());
    // Below the page, inside the shell.
    bool inShell = false;
    // Climbs the parents until a shell turns up; a banner placed next to the shell in the window
    // would run out of parents and fail.
    for (QWidget *up = shown->parentWidget(); up && !inShell; up = up->parentWidget())
        inShell = qobject_cast<AppShell *>(up) != nullptr;
    QVERIFY(inShell);
    QWidget *page = findWidget(m_app->window(), QStringLiteral("route-placeholder"));
    // Checked where the placeholder page is found. The top of the banner may lie at most one pixel
    // above the bottom of the page.
    if (page)
        QVERIFY(shown->mapTo(m_app->window(), QPoint()).y() >= page->mapTo(m_app->window(), QPoint()).y() + page->height() - 1);
    QCOMPARE(findWidget<QLabel>(shown, QStringLiteral("update-banner-title"))->text(), title);
    auto *second = findWidget<QLabel>(shown, QStringLiteral("update-banner-detail"));
    // The tooltip is read instead of the label's text, and a hidden label counts as empty, which
    // is what the "installing" row expects.
    const QString shownDetail = second->isVisible() ? toolTipAsRead(second->toolTip()) : QString();
    // While downloading, speed and time left follow the size.
    if (phase == QLatin1String("downloading"))
        QVERIFY2(shownDetail.contains(detail), qPrintable(shownDetail));
    else
        QCOMPARE(shownDetail, detail);
    // The tone is a property of the card, so the colours themselves aren't compared here.
    QCOMPARE(findWidget(shown, QStringLiteral("update-banner-card"))->property("tone").toString(),
             warning ? QStringLiteral("warning") : QStringLiteral("info"));
    QCOMPARE(visibleButtons(shown), buttons);
    auto *bar = findWidget<QProgressBar>(shown, QStringLiteral("update-banner-progress"));
    QCOMPARE(bar->isVisible(), phase == QLatin1String("downloading"));
    if (phase == QLatin1String("downloading")) {
        // Determinate once a progress came in.
        QCOMPARE(bar->maximum(), 1000);
        QVERIFY(bar->value() > 0);
        // The bar counts in thousandths and cuts off the rest: a fraction of 0.1259 gives 125.
        QCOMPARE(bar->value(), int(state().progress->fraction() * 1000.0));
    }
}

// One pixel on each side of the limit: 560 itself still belongs to the single line.
void UpdateScreensTest::bannerPutsItsButtonsBelowUnder560_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("oneLine");
    QTest::newRow("559") << 559 << false;
    QTest::newRow("560") << 560 << true;
}

// Uses a second banner in a host of its own, because the width of the one in the shell follows the
// window and couldn't be set to the pixel.
void UpdateScreensTest::bannerPutsItsButtonsBelowUnder560()
{
    QFETCH(int, width);
    QFETCH(bool, oneLine);
    QVERIFY(startIn(QStringLiteral("idle")));
    auto *host = new QWidget(m_app->window());
    auto *column = new QVBoxLayout(host);
    // With the layout's default margins the banner would be narrower than its host, and the limit
    // would be tested at the wrong width.
    column->setContentsMargins(0, 0, 0, 0);
    // Hides the member function banner() for the rest of the test; the checks below are about this
    // widget and not the one in the shell.
    auto *banner = new UpdateBanner(m_app->scope(), false, host);
    column->addWidget(banner);
    host->setFixedWidth(width);
    host->show();
    host->adjustSize();
    // Showing and resizing take effect through events, so the width is awaited before anything is
    // measured.
    QVERIFY(waitUntil([&] { return banner->isVisible() && banner->width() == width; }));
    QCOMPARE(banner->isOneLine(), oneLine);
    QWidget *title = findWidget(banner, QStringLiteral("update-banner-title"));
    QWidget *later = findWidget(banner, QStringLiteral("update-banner-later"));
    // The lower edge of the title and the upper edge of the button, both in the banner's
    // coordinates, so the nesting of their layouts doesn't matter.
    const int titleBottom = title->mapTo(banner, QPoint(0, title->height())).y();
    const int buttonTop = later->mapTo(banner, QPoint()).y();
    // On one line the button starts above the title's lower edge; below it, at that edge or
    // further down.
    QCOMPARE(buttonTop >= titleBottom, !oneLine);
    // Below, they stand at the right.
    QWidget *details = findWidget(banner, QStringLiteral("update-banner-details"));
    // The right edge of the last button lies within 40 pixels of the banner's edge: beyond 519 at
    // a width of 559, beyond 520 at 560. This holds for both layouts.
    QVERIFY(details->mapTo(banner, QPoint(details->width(), 0)).x() > width - 40);
}

// The notice column is the object name of the box that must be present in that phase; its text
// isn't compared.
void UpdateScreensTest::dialogButtonsFollowThePhase_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<bool>("packaged");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<QString>("notice");

    // Packaged or not decides the way to the file: the program's own download here, the browser in
    // the next row.
    QTest::newRow("offered, packaged")
        << "idle" << false << true << QStringList{"update-dialog-later", "update-dialog-download"} << QStringList{}
        << "update-dialog-hint";
    QTest::newRow("offered, not packaged")
        << "idle" << false << false << QStringList{"update-dialog-later", "update-dialog-browser"} << QStringList{}
        << "update-dialog-not-packaged";
    // The left button can close the dialog, but under another name than "later", as a mandatory
    // update can't be postponed.
    QTest::newRow("mandatory") << "idle" << true << true
                               << QStringList{"update-dialog-dismiss", "update-dialog-download"} << QStringList{}
                               << "update-dialog-mandatory";
    QTest::newRow("downloading") << "downloading" << false << true
                                 << QStringList{"update-dialog-cancel", "update-dialog-background"} << QStringList{}
                                 << "update-dialog-progress";
    QTest::newRow("failed") << "failed" << false << true << QStringList{"update-dialog-later", "update-dialog-retry"}
                            << QStringList{} << "update-dialog-error";
    QTest::newRow("ready, packaged") << "ready" << false << true
                                     << QStringList{"update-dialog-later", "update-dialog-install"} << QStringList{}
                                     << "update-dialog-ready";
    // A finished package alone isn't enough: without a packaged app there is no install button,
    // and the notice says why.
    QTest::newRow("ready, not packaged") << "ready" << false << false << QStringList{"update-dialog-later"}
                                         << QStringList{} << "update-dialog-not-packaged";
    // The sole button is disabled, so the dialog offers no action while the installer opens.
    QTest::newRow("installing") << "installing" << false << true << QStringList{"update-dialog-opening"}
                                << QStringList{"update-dialog-opening"} << "update-dialog-installing";
}

// Compares buttons, notice and title for each phase, then uses two of the buttons for real:
// cancelling a download and postponing an offer.
void UpdateScreensTest::dialogButtonsFollowThePhase()
{
    QFETCH(QString, phase);
    QFETCH(bool, mandatory);
    QFETCH(bool, packaged);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, disabled);
    QFETCH(QString, notice);
    QVERIFY(startIn(phase, mandatory, packaged));
    QWidget *dialog = openDialog();
    QVERIFY(dialog);
    QWidget *actions = waitForWidget(dialog, QStringLiteral("update-dialog-actions"));
    QVERIFY(actions);
    QCOMPARE(visibleButtons(actions), buttons);
    // Goes through all buttons of the row, so one that is disabled without being listed fails as
    // well.
    for (QPushButton *button : actions->findChildren<QPushButton *>())
        QCOMPARE(button->isEnabled(), !disabled.contains(button->objectName()));
    QVERIFY2(findWidget(dialog, notice), qPrintable(notice));
    // The title depends on whether the update is mandatory, not on the phase.
    QCOMPARE(findWidget<QLabel>(dialog, QStringLiteral("update-dialog-title"))->text(),
             mandatory ? QStringLiteral("Update erforderlich") : QStringLiteral("Update verfügbar"));

    if (phase == QLatin1String("downloading")) {
        // "Abbrechen" stops the download; the dialog follows.
        QVERIFY(clickNamed(actions, QStringLiteral("update-dialog-cancel")));
        // Cancelling leads back to Idle and not to Failed; the offer is still there, so the
        // download can be started again.
        QVERIFY(waitUntil([this] { return state().phase == UpdatePhase::Idle; }));
        QVERIFY(waitUntil([&] {
            // Looked up anew on each try, so the wait doesn't depend on the earlier row of buttons
            // outliving the change of phase.
            QWidget *now = findWidget(dialog, QStringLiteral("update-dialog-actions"));
            return now && visibleButtons(now).contains(QStringLiteral("update-dialog-download"));
        }));
    }
    // Of the rows in the table, just "offered, packaged" meets this condition.
    if (phase == QLatin1String("idle") && !mandatory && packaged) {
        // "Später" closes, then postpones: the banner goes.
        QVERIFY(clickNamed(actions, QStringLiteral("update-dialog-later")));
        QVERIFY(waitUntil([this] { return ModalOverlay::openOverlays(m_app->window()).isEmpty(); }));
        // The stored deadline and the hidden banner are awaited together, since the banner follows
        // the state.
        QVERIFY(waitUntil([this] { return state().snoozedUntil.has_value() && !banner()->isVisible(); }));
    }
}

// Covers the dialog without an offer: first with no information from the server, then after a
// check that finds the installed version to be the newest.
void UpdateScreensTest::dialogWithoutRelease()
{
    // 204 is an answer without a body: the server has no release to tell about, which is neither
    // an error nor "up to date".
    m_app->server().on("GET", kUpdateCheckPath, Reply::empty(204));
    QVERIFY(m_app->start(kDetailsPage));
    // The message below names the installed version, so it has to be known before the dialog
    // opens.
    QVERIFY(waitUntil([this] { return state().installed.has_value(); }));
    // Opened directly from the window, as there is no offer that a banner could lead from.
    showUpdateDialog(m_app->window(), m_app->scope());
    QWidget *dialog = waitForWidget(m_app->window(), QStringLiteral("update-dialog"));
    QVERIFY(dialog);
    QCOMPARE(findWidget<QLabel>(dialog, QStringLiteral("update-dialog-title"))->text(),
             QStringLiteral("Keine Update-Informationen"));
    QCOMPARE(findWidget<QLabel>(dialog, QStringLiteral("update-dialog-message"))->text(),
             QStringLiteral("Keine Update-Informationen vom Server – bitte später erneut versuchen. Installiert ist "
                            "Version 1.0.1."));
    // A check that finds nothing newer turns it into "up to date".
    m_app->server().on("GET", kUpdateCheckPath,
                       Reply::json(updateAnswer(m_app->server(), {.version = QStringLiteral("1.0.1")})));
    (void)controller().check(true);
    // The server now names 1.0.1, the installed version. Equal versions count as up to date, not
    // as an update.
    QVERIFY(waitUntil([this] { return state().outcome == UpdateCheckOutcome::UpToDate; }));
    // The open dialog has to change by itself; it isn't closed and opened again. The title is
    // searched for anew on each try, in case its widgets are replaced.
    QVERIFY(waitUntil([&] {
        auto *title = findWidget<QLabel>(m_app->window(), QStringLiteral("update-dialog-title"));
        return title && title->text() == QStringLiteral("Kein Update verfügbar");
    }));
    QCOMPARE(findWidget<QLabel>(m_app->window(), QStringLiteral("update-dialog-message"))->text(),
             QStringLiteral("Velmoranthix ist auf dem neuesten Stand (Version 1.0.1)."));
    QVERIFY(clickNamed(m_app->window(), QStringLiteral("update-dialog-ok")));
    QVERIFY(waitUntil([this] { return ModalOverlay::openOverlays(m_app->window()).isEmpty(); }));
}

// Each row is a text and the exact list of lines it must become, gaps included.
void UpdateScreensTest::releaseNotes_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<Lines>("lines");
    // "## " makes a heading and "- " a bullet, the empty line becomes a gap, and the asterisks
    // around "Fix" disappear while the word stays in its line.
    const Lines example{{Kind::Heading, QStringLiteral("Neu")},
                        {Kind::Bullet, QStringLiteral("Schnellere Pläne")},
                        {Kind::Gap, {}},
                        {Kind::Text, QStringLiteral("Fix im Export")}};
    QTest::newRow("heading, bullet, gap, bold") << QStringLiteral("## Neu\n- Schnellere Pläne\n\n**Fix** im Export")
                                                << example;
    // Windows line ends must give the same list; a "\r" left over would end up in the texts or
    // turn the empty line into text.
    QTest::newRow("the same with CRLF") << QStringLiteral("## Neu\r\n- Schnellere Pläne\r\n\r\n**Fix** im Export")
                                        << example;
    // The input splits into "", "  ", "A", "", "", "B". The first two come before any content and
    // are dropped, a line of blanks counting as empty; the two in the middle stay as two gaps.
    QTest::newRow("leading blanks add nothing, several add several")
        << QStringLiteral("\n  \nA\n\n\nB") << Lines{{Kind::Text, QStringLiteral("A")}, {Kind::Gap, {}},
                                                     {Kind::Gap, {}}, {Kind::Text, QStringLiteral("B")}};
    // Blanks before the bullet sign are ignored, and a pair of underscores is removed like a pair
    // of asterisks.
    QTest::newRow("bullets of three kinds, underscores")
        << QStringLiteral("* eins\n• zwei\n  - __drei__") << Lines{{Kind::Bullet, QStringLiteral("eins")},
                                                                   {Kind::Bullet, QStringLiteral("zwei")},
                                                                   {Kind::Bullet, QStringLiteral("drei")}};
    // A heading sign needs a blank after it and may not be seven hashes long, and a bullet needs
    // its blank too. Lines that miss this keep their signs.
    QTest::newRow("seven hashes or no blank are text")
        << QStringLiteral("####### zu tief\n#kein Titel\n-kein Punkt")
        << Lines{{Kind::Text, QStringLiteral("####### zu tief")},
                 {Kind::Text, QStringLiteral("#kein Titel")},
                 {Kind::Text, QStringLiteral("-kein Punkt")}};
    // HTML passes through the parser unchanged; showing it harmlessly is the panel's part, checked
    // in the test itself.
    QTest::newRow("markup stays text") << QStringLiteral("<b>fett</b> & <a href=x>x</a>")
                                       << Lines{{Kind::Text, QStringLiteral("<b>fett</b> & <a href=x>x</a>")}};
}

void UpdateScreensTest::releaseNotes()
{
    QFETCH(QString, notes);
    QFETCH(Lines, lines);
    QCOMPARE(parseReleaseNotes(notes), lines);

    // The panel shows them as plain text.
    ReleaseNotesPanel panel(notes);
    // A QLabel left at its default guesses the format and would render "<b>" as bold. The check
    // covers every label in the panel, so a new one needs the plain format too.
    for (QLabel *label : panel.findChildren<QLabel *>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

// Missing notes and notes made of nothing but blanks get the same placeholder; notes that are too
// long are limited in height.
void UpdateScreensTest::emptyNotesSayNothingGiven()
{
    for (const std::optional<QString> &notes : {std::optional<QString>(), std::optional<QString>(QStringLiteral(" \n\n"))}) {
        QVERIFY(parseReleaseNotes(notes).isEmpty());
        ReleaseNotesPanel panel(notes);
        auto *none = findWidget<QLabel>(&panel, QStringLiteral("release-notes-empty"));
        QVERIFY(none);
        QCOMPARE(none->text(), QStringLiteral("Keine Angaben."));
    }
    // Long notes scroll within 220 px.
    QString many;
    // Sixty bullets, far more than the height allows.
    for (int i = 0; i < 60; ++i)
        many += QStringLiteral("- Punkt %1\n").arg(i);
    ReleaseNotesPanel panel(many);
    panel.resize(400, 600);
    panel.show();
    // The panel was asked to be 600 high, so this holds if it limits itself and doesn't depend on
    // a layout around it.
    QVERIFY(panel.height() <= ReleaseNotesPanel::kMaxHeight);
}

// The row numbers give the order of precedence: the first case that applies sets the text. Several
// rows therefore set more than one condition to show which one wins.
void UpdateScreensTest::checkSubtitle_data()
{
    QTest::addColumn<UpdateState>("state");
    QTest::addColumn<QString>("subtitle");

    const QDateTime at(QDate(2026, 3, 5), QTime(7, 30));
    const QString t = QStringLiteral("zuletzt geprüft 05.03.2026, 07:30");
    const QString noInfo = QStringLiteral("Keine Update-Informationen vom Server – bitte später erneut versuchen.");
    UpdateState base;
    base.supported = true;
    base.lastCheckedAt = at;
    // The build number after the plus doesn't appear in the texts, which read "Version 1.0.1".
    base.installed = InstalledApp{*AppVersion::tryParse(QStringLiteral("1.0.1+22")), true};
    // Just the fact of an offer matters to the subtitle; the size, checksum and address are
    // placeholders that nothing here loads.
    UpdateCheckResult offered{true, false, UpdateRelease{*AppVersion::tryParse(QStringLiteral("1.2.0")), 10,
                                                         QStringLiteral("ab"), QUrl(QStringLiteral("https://x/p")),
                                                         std::nullopt, std::nullopt}};
    // Fields left out of the change keep the value from base. Emptying one therefore needs the
    // explicit kUpdateClear.
    const auto with = [&base](const UpdateStateChange &change) { return base.copyWith(change); };

    // An old error is still set, but a running check hides it.
    QTest::newRow("1 checking") << with({.checking = true, .checkError = QStringLiteral("alt")}) << "Wird geprüft …";
    QTest::newRow("2 error") << with({.checkError = QStringLiteral("Fehlertext")}) << "Fehlertext";
    // Without a time of the last check, even an existing offer isn't mentioned.
    QTest::newRow("3 never checked") << with({.lastCheckedAt = kUpdateClear, .result = offered}) << "Noch nicht geprüft";
    QTest::newRow("4 offered") << with({.result = offered, .outcome = UpdateCheckOutcome::Available})
                               << QStringLiteral("Update verfügbar · ") + t;
    QTest::newRow("5 up to date") << with({.outcome = UpdateCheckOutcome::UpToDate})
                                  << QStringLiteral("Version 1.0.1 ist aktuell · ") + t;
    QTest::newRow("6 up to date, version unknown")
        << with({.installed = kUpdateClear, .outcome = UpdateCheckOutcome::UpToDate}) << QStringLiteral("Aktuell · ") + t;
    QTest::newRow("7 no release") << with({.outcome = UpdateCheckOutcome::NoRelease})
                                  << noInfo + QStringLiteral(" Installiert: Version 1.0.1");
    QTest::newRow("8 no release, version unknown")
        << with({.installed = kUpdateClear, .outcome = UpdateCheckOutcome::NoRelease}) << noInfo;
    // With the version unknown the time starts the sentence, so it is written with a capital
    // letter, unlike in t.
    QTest::newRow("9 version unknown") << with({.installed = kUpdateClear})
                                       << QStringLiteral("Zuletzt geprüft 05.03.2026, 07:30");
    // The unchanged base: version and time are known, but no check has left an outcome.
    QTest::newRow("10 otherwise") << base << QStringLiteral("Installiert: Version 1.0.1 · ") + t;
}

// A plain function of the state; the program from init() isn't started. The local name hides the
// member function state().
void UpdateScreensTest::checkSubtitle()
{
    QFETCH(UpdateState, state);
    QFETCH(QString, subtitle);
    QCOMPARE(updateCheckSubtitle(state), subtitle);
}

// The tiles are placed in a host over the running program's window, so the check goes through the
// real controller and server.
void UpdateScreensTest::checkTileOpensTheDialogOnARelease()
{
    serveUpdate(m_app->server(), {});
    QVERIFY(m_app->start(kDetailsPage));
    auto *host = new QWidget(m_app->window());
    auto *column = new QVBoxLayout(host);
    const QList<QWidget *> tiles = updateSettingsTiles(m_app->scope(), host);
    // The order matters below: the first tile announces a found release.
    QCOMPARE(tiles.size(), 3);
    for (QWidget *tile : tiles)
        column->addWidget(tile);
    host->setGeometry(0, 0, 600, 300);
    host->show();
    // No release is known yet, so the tile stays hidden although its host is shown.
    QVERIFY(!tiles.at(0)->isVisible());
    QVERIFY(clickNamed(host, QStringLiteral("update-check-tile")));
    // One click leads to the dialog: the tile starts the check and opens the dialog itself once a
    // release is found.
    QWidget *dialog = waitForWidget(m_app->window(), QStringLiteral("update-dialog"));
    QVERIFY(dialog);
    QCOMPARE(findWidget<QLabel>(dialog, QStringLiteral("update-dialog-title"))->text(), QStringLiteral("Update verfügbar"));
    QVERIFY(tiles.at(0)->isVisible());
    QVERIFY(findByText(tiles.at(0), QStringLiteral("Version 1.2.0 ist verfügbar")));
}

// A check that fails is reported in the tile, in the error colour, and opens no dialog.
void UpdateScreensTest::checkTileShowsTheNetworkTextInTheErrorColour()
{
    Reply dropped;
    // The connection breaks off without an HTTP answer, so the text about the missing connection
    // is expected, not one with a status code.
    dropped.dropConnection = true;
    m_app->server().on("GET", kUpdateCheckPath, dropped);
    QVERIFY(m_app->start(kDetailsPage));
    auto *host = new QWidget(m_app->window());
    auto *column = new QVBoxLayout(host);
    for (QWidget *tile : updateSettingsTiles(m_app->scope(), host))
        column->addWidget(tile);
    host->setGeometry(0, 0, 600, 300);
    host->show();
    QVERIFY(waitUntil([this] { return state().installed.has_value(); }));
    QVERIFY(clickNamed(host, QStringLiteral("update-check-tile")));
    auto *subtitle = findWidget<QLabel>(host, QStringLiteral("update-check-subtitle"));
    const QString network = QStringLiteral("Keine Verbindung zum Update-Server – bitte später erneut versuchen.");
    // Waits for the label and not for the state, since the text on the tile is what counts here.
    QVERIFY(waitUntil([&] { return subtitle->text() == network; }, 8000));
    // Style and palette may not be applied until a widget is polished; without this the colour
    // could be read too early.
    subtitle->ensurePolished();
    // The expected colour comes from the label's own theme, so the test holds for whatever theme
    // is installed.
    QCOMPARE(subtitle->palette().color(QPalette::WindowText), DesignTokens::of(subtitle).scheme().error);
    // Checked after the error text has arrived, when the check is over.
    QVERIFY(ModalOverlay::openOverlays(m_app->window()).isEmpty());
}

void UpdateScreensTest::browserDownload_data()
{
    QTest::addColumn<bool>("accepts");
    QTest::newRow("opened") << true;
    QTest::newRow("no browser") << false;
}

void UpdateScreensTest::browserDownload()
{
    QFETCH(bool, accepts);
    // Set before the program starts. The fake records the address in both cases and merely answers
    // differently, so the wait below works for each row.
    m_app->linkLauncher().accepts = accepts;
    // Not packaged, because the dialog shows the browser button for such an app and the program's
    // own download otherwise.
    QVERIFY(startIn(QStringLiteral("idle"), false, false));
    QWidget *dialog = openDialog();
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, QStringLiteral("update-dialog-browser")));
    QVERIFY(waitUntil([this] { return !m_app->linkLauncher().opened.isEmpty(); }));
    // Exactly one address, and the full one: the server's base together with the package path.
    QCOMPARE(m_app->linkLauncher().opened, QList<QUrl>{QUrl(m_app->server().url(kUpdatePackagePath))});
    if (accepts) {
        // An unwanted message could come a moment later; handling the pending events first gives
        // the empty text its meaning.
        QVERIFY(settle());
        QCOMPARE(m_app->snackText(), QString());
    } else {
        // A refused launch isn't silent: the user reads in the snack bar that no browser opened.
        QVERIFY(waitUntil([this] { return m_app->snackText() == QStringLiteral("Der Browser konnte nicht geöffnet werden."); }));
    }
}

VELMORANTHIX_TEST_MAIN(UpdateScreensTest)

} // namespace update_screens_test
#include "update_screens_test.moc"
