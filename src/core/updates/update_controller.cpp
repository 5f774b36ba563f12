/*
 * Runs the whole update cycle as coroutines that publish their progress through one UpdateState.
 * build publishes the first state, then initialize reads the installed version, starts the timers
 * and opens the gate that checks wait behind. A check hands its result to apply, download brings
 * the offered package to the Ready phase, and install verifies it again before launching the
 * installer. Since the controller can be rebuilt or disposed during any co_await, the code tests
 * its ControllerToken before touching state afterwards; a download is also identified by the
 * cancel token in m_download.
 */
#include "core/updates/update_controller.h"

#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/settings/program_clock.h"
#include "core/updates/update_platform.h"
#include "core/updates/update_transfer_p.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>

#include <coroutine>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcUpdates, "velmoranthix.updates")

const QString kUnknownInstalled =
    QStringLiteral("Die installierte Version ist nicht bekannt – bitte Velmoranthix neu starten.");
const QString kNoConnection = QStringLiteral("Keine Verbindung zum Update-Server – bitte später erneut versuchen.");
const QString kInsecureConnection =
    QStringLiteral("Die sichere Verbindung zum Update-Server konnte nicht geprüft werden.");
const QString kCheckFailed = QStringLiteral("Die Update-Prüfung ist fehlgeschlagen – bitte später erneut versuchen.");
const QString kDownloadFailed = QStringLiteral("Der Download ist fehlgeschlagen – bitte erneut versuchen.");
// One day: 24 * 60 * 60 seconds.
constexpr qint64 kSnoozeSeconds = 86'400;

// Rethrows the stored exception to reach its type, so the pointer must not be null. The update
// exceptions come first so that their own toString() supplies the text.
QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UpdateCheckException &e) {
        return e.toString();
    } catch (const UpdateDownloadException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unbekannter Fehler");
    }
}

void debugLine(const QString &prefix, const std::exception_ptr &error)
{
    qCDebug(lcUpdates).noquote() << prefix + failureText(error);
}

// Ready and Failed are not busy, which lets a failed download be started again.
bool isBusy(UpdatePhase phase)
{
    return phase == UpdatePhase::Downloading || phase == UpdatePhase::Verifying || phase == UpdatePhase::Installing;
}

std::shared_ptr<PreferencesStore> preferencesOf(const Ref &ref)
{
    return ref.scope().read(sharedPreferencesProvider);
}

} // namespace

// The pending initialisation: checks started before it ended wait here.
class UpdateController::Gate final {
public:
    [[nodiscard]] bool isOpen() const { return m_open; }
    void open()
    {
        // dispose and initialize may both open the same gate; the second call does nothing.
        if (m_open)
            return;
        m_open = true;
        // The flag is set and the list moved out before anything resumes. A resumed coroutine that
        // awaits the gate again passes straight through, and the loop uses only the local list,
        // even if the gate is destroyed meanwhile.
        const std::vector<std::coroutine_handle<>> waiters = std::move(m_waiters);
        for (const std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    struct Awaiter {
        // Not owning: the waiting coroutine must hold a shared_ptr to the gate for as long as it
        // is suspended, as check does.
        Gate *gate;
        [[nodiscard]] bool await_ready() const { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> handle) const { gate->m_waiters.push_back(handle); }
        void await_resume() const {}
    };

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// --- UpdateState

UpdateState UpdateState::copyWith(const UpdateStateChange &change) const
{
    // Starts from a full copy. Members with value_or keep their value when the change leaves them
    // out; members that may also be emptied go through apply, where kUpdateClear differs from not
    // being mentioned.
    UpdateState next = *this;
    next.supported = change.supported.value_or(supported);
    next.installed = change.installed.apply(installed);
    next.checking = change.checking.value_or(checking);
    next.lastCheckedAt = change.lastCheckedAt.apply(lastCheckedAt);
    next.checkError = change.checkError.apply(checkError);
    next.result = change.result.apply(result);
    next.outcome = change.outcome.apply(outcome);
    next.snoozedUntil = change.snoozedUntil.apply(snoozedUntil);
    next.phase = change.phase.value_or(phase);
    next.progress = change.progress.apply(progress);
    next.errorMessage = change.errorMessage.apply(errorMessage);
    next.file = change.file.apply(file);
    next.simulated = change.simulated.value_or(simulated);
    next.notInstalled = change.notInstalled.apply(notInstalled);
    return next;
}

// The pointer leads into this state's own result. Callers that go on to setState or co_await copy
// the release first.
const UpdateRelease *UpdateState::offeredRelease() const
{
    return result && result->available ? &result->latest : nullptr;
}

bool UpdateState::mandatory() const
{
    return result && result->available && result->mandatory;
}

bool UpdateState::isSnoozed(const QDateTime &now) const
{
    // A mandatory update ignores any snooze, and the snooze is over at the exact moment of
    // snoozedUntil.
    return !mandatory() && snoozedUntil && now < *snoozedUntil;
}

bool UpdateState::showBanner(const QDateTime &now) const
{
    // Once a download or installation has left the Idle phase, the banner shows even during a
    // snooze.
    return offeredRelease() && (phase != UpdatePhase::Idle || !isSnoozed(now));
}

bool UpdateState::lastInstallFailed() const
{
    const UpdateRelease *release = offeredRelease();
    // Uses the strict equality of AppVersion, so a pending 1.0 does not match an offered 1.0.0.
    return notInstalled && release && *notInstalled == release->version;
}

// --- UpdateAutoCheckSetting

bool UpdateAutoCheckSetting::build(Ref &ref)
{
    // Automatic checks are on until a stored value says otherwise.
    return ref.watch(sharedPreferencesProvider)->getBool(PreferenceKeys::updatesAutoCheck()).value_or(true);
}

void UpdateAutoCheckSetting::set(bool value)
{
    // The state changes before the write, so a failed save still leaves the choice in force for
    // this run.
    setState(value);
    try {
        preferencesOf(ref())->setBool(PreferenceKeys::updatesAutoCheck(), value);
    } catch (const std::exception &e) {
        qCDebug(lcUpdates).noquote() << QStringLiteral("Einstellung konnte nicht gespeichert werden: ")
                + QString::fromUtf8(e.what());
    }
}

// --- UpdateController

UpdateController::UpdateController() = default;

UpdateController::~UpdateController()
{
    dispose();
}

UpdateState UpdateController::build(Ref &ref)
{
    // Clears what an earlier build left behind: timers, subscription, download and waiting checks.
    dispose();
    m_platform = ref.watch(updatePlatformProvider);
    m_initialized = std::make_shared<Gate>();
    ref.onDispose([this] { dispose(); });
    if (!m_platform || !m_platform->supported()) {
        // initialize does not run in this case, so the gate is opened here.
        m_initialized->open();
        return UpdateState{};
    }
    // Switching the setting starts or stops the timers at once; dispose drops the subscription.
    m_autoCheck = ref.scope().listen(updateAutoCheckProvider, [this](const bool &) { schedule(); });
    UpdateState state;
    state.supported = true;
    try {
        if (const std::optional<qint64> ms = preferencesOf(ref)->getInt(PreferenceKeys::updatesLastCheckedAt()))
            state.lastCheckedAt = QDateTime::fromMSecsSinceEpoch(*ms);
    } catch (const std::exception &e) {
        qCDebug(lcUpdates).noquote() << QStringLiteral("Letzte Update-Prüfung nicht lesbar: ")
                + QString::fromUtf8(e.what());
    }
    (void)initialize(token());
    // initialize was only started above and has yet to pass its first co_await, so this state goes
    // out without an installed version.
    return state;
}

// Runs from build, from onDispose and from the destructor, so every step must bear repetition and
// members that are still null.
void UpdateController::dispose()
{
    stopTimers();
    m_autoCheck.reset();
    // The member is emptied before cancel(), so the running download no longer counts as current
    // and writes no more state.
    if (const std::shared_ptr<DownloadCancelToken> running = std::exchange(m_download, nullptr))
        running->cancel();
    // Waiting checks end: they find the controller gone.
    if (const std::shared_ptr<Gate> gate = m_initialized)
        gate->open();
}

QCoro::Task<void> UpdateController::initialize(ControllerToken life)
{
    // The state is published by build first.
    NextEventLoopTurn turn;
    co_await turn;
    if (!life.isCurrent())
        co_return;
    // Local copies keep this run's gate and platform alive across the co_await, even when a
    // rebuild replaces the members.
    const std::shared_ptr<Gate> gate = m_initialized;
    const std::shared_ptr<UpdatePlatform> platform = m_platform;
    std::optional<InstalledApp> installed;
    try {
        installed = co_await platform->installedApp();
    } catch (...) {
        qCDebug(lcUpdates).noquote() << QStringLiteral("Installierte Version nicht lesbar: ")
                + failureText(std::current_exception());
    }
    // The gate opens on failure too, or waiting checks would hang. They then find no installed
    // version, and a manual one reports that.
    if (!life.isCurrent() || !installed) {
        gate->open();
        co_return;
    }
    const std::optional<AppVersion> notInstalled = takePendingInstall(installed->version);
    // Must come before schedule and the gate: both schedule and the resumed checks read installed
    // from the state.
    setState(state().copyWith({.installed = *installed,
                               .notInstalled = notInstalled ? UpdateField<AppVersion>(*notInstalled) : kUpdateClear}));
    schedule();
    // Resumes the waiting checks inside this call, so the token is tested again afterwards.
    gate->open();
    if (life.isCurrent())
        (void)cleanOldDownloads(installed->version, life);
}

std::optional<AppVersion> UpdateController::takePendingInstall(const AppVersion &installed)
{
    try {
        const std::shared_ptr<PreferencesStore> preferences = preferencesOf(ref());
        const std::optional<AppVersion> pending =
            AppVersion::tryParse(preferences->getString(PreferenceKeys::updatesPendingInstall()));
        if (!pending)
            return std::nullopt;
        // Removed before the comparison, so a failed installation is reported on one start only.
        preferences->remove(PreferenceKeys::updatesPendingInstall());
        return installed.isOlderThan(*pending) ? pending : std::nullopt;
    } catch (const std::exception &e) {
        qCDebug(lcUpdates).noquote() << QStringLiteral("Offene Installation nicht lesbar: ") + QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

void UpdateController::stopTimers()
{
    m_firstTimer.reset();
    m_repeatTimer.reset();
}

bool UpdateController::timersRunning() const
{
    // The repeating timer is enough to ask: schedule starts both together, and the first one ends
    // after a single shot.
    return m_repeatTimer && m_repeatTimer->isActive();
}

void UpdateController::schedule()
{
    // Always begins from no timers, so repeated calls never stack them, and each early return
    // below leaves automatic checks off.
    stopTimers();
    const UpdateState &current = state();
    if (!current.supported || !current.installed || !current.installed->packaged)
        return;
    if (!ref().scope().read(updateAutoCheckProvider))
        return;
    const UpdateTimings timings = ref().scope().read(updateTimingsProvider);
    const ControllerToken life = token();
    const auto start = [this, life](std::unique_ptr<QTimer> &timer, std::chrono::milliseconds wait, bool once) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(once);
        timer->setInterval(wait);
        // The timer is its own connection context, so destroying it also ends the connection.
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, life] {
            // The check runs as not manual, so its failures reach the log but not the user.
            if (life.isCurrent())
                (void)check(false);
        });
        timer->start();
    };
    start(m_firstTimer, timings.firstCheck, true);
    start(m_repeatTimer, timings.interval, false);
}

QCoro::Task<void> UpdateController::check(bool manual)
{
    if (!state().supported)
        co_return;
    const ControllerToken life = token();
    // Held in the coroutine frame because the awaiter keeps only a raw pointer and dispose or
    // build may run during the wait.
    const std::shared_ptr<Gate> gate = m_initialized;
    Gate::Awaiter initialized{gate.get()};
    co_await initialized;
    // Tested after the wait, not before. Of two checks waiting at the gate, the first to resume
    // sets checking and the second ends here.
    if (!life.isCurrent() || state().checking)
        co_return;
    if (!state().installed) {
        if (manual)
            setState(state().copyWith({.checkError = kUnknownInstalled}));
        co_return;
    }
    // Nothing awaited between the test above and this: a second check is dropped.
    setState(state().copyWith({.checking = true, .checkError = kUpdateClear}));
    // A copy, since the state may be replaced while the server is asked.
    const AppVersion installed = state().installed->version;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<UpdateRepository> repository = ref().scope().read(updateRepositoryProvider);
        const std::optional<UpdateCheckResult> result = co_await repository->checkWindows(installed);
        if (!life.isCurrent())
            co_return;
        const QDateTime now = programNow(ref().scope());
        // Has its own handler so that a failed save does not turn a successful check into a failed
        // one.
        try {
            preferencesOf(ref())->setInt(PreferenceKeys::updatesLastCheckedAt(), now.toMSecsSinceEpoch());
        } catch (const std::exception &e) {
            qCDebug(lcUpdates).noquote() << QStringLiteral("Zeit der Update-Prüfung nicht gespeichert: ")
                    + QString::fromUtf8(e.what());
        }
        // A release that is not offered is dropped, but the outcome is still worked out from the
        // full answer.
        apply(isOffered(result, installed) ? result : std::nullopt, now, updateCheckOutcome(result, installed));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    debugLine(QStringLiteral("Update-Prüfung fehlgeschlagen: "), failure);
    if (!life.isCurrent())
        co_return;
    // An automatic check that fails changes nothing but this flag; checkError was cleared at the
    // start and stays empty.
    UpdateStateChange change{.checking = false};
    if (manual) {
        change.checkError = kCheckFailed;
        try {
            // Rethrown only to pick the message. Insecure is tested before network, so it wins
            // when both hold; any other exception keeps the general text.
            std::rethrow_exception(failure);
        } catch (const UpdateCheckException &e) {
            if (e.isInsecure())
                change.checkError = kInsecureConnection;
            else if (e.network())
                change.checkError = kNoConnection;
        } catch (...) {
        }
    }
    setState(state().copyWith(change));
}

// Takes over the result of a successful check. When the same release is found again, its download,
// finished file and phase survive; otherwise, and also when nothing is offered, the running
// download is cancelled and its fields are reset.
void UpdateController::apply(std::optional<UpdateCheckResult> result, QDateTime time, UpdateCheckOutcome outcome)
{
    const UpdateState &current = state();
    const bool same = current.result && result && current.result->latest == result->latest;
    if (!same) {
        if (const std::shared_ptr<DownloadCancelToken> running = std::exchange(m_download, nullptr))
            running->cancel();
    }
    std::optional<QString> snoozedKey;
    std::optional<qint64> snoozedMs;
    try {
        const std::shared_ptr<PreferencesStore> preferences = preferencesOf(ref());
        snoozedKey = preferences->getString(PreferenceKeys::updatesSnoozedRelease());
        snoozedMs = preferences->getInt(PreferenceKeys::updatesSnoozedUntil());
    } catch (const std::exception &e) {
        qCDebug(lcUpdates).noquote() << QStringLiteral("Zurückgestelltes Update nicht lesbar: ")
                + QString::fromUtf8(e.what());
    }
    // A stored snooze counts only for the release it was made for, so a newer one shows at once.
    // An expired time may be passed on, because isSnoozed compares it with the clock.
    const bool snoozed = result && snoozedKey && snoozedMs && result->latest.key() == *snoozedKey;
    UpdateStateChange change{.checking = false,
                             .lastCheckedAt = time,
                             .result = result ? UpdateField<UpdateCheckResult>(*result) : kUpdateClear,
                             .outcome = outcome,
                             .snoozedUntil = snoozed ? UpdateField<QDateTime>(QDateTime::fromMSecsSinceEpoch(*snoozedMs))
                                                     : kUpdateClear};
    if (!same) {
        change.phase = UpdatePhase::Idle;
        change.progress = kUpdateClear;
        change.errorMessage = kUpdateClear;
        change.file = kUpdateClear;
    }
    setState(current.copyWith(change));
}

QCoro::Task<void> UpdateController::download()
{
    const UpdateRelease *offered = state().offeredRelease();
    // Nothing to do without an offer, during a running step or when the finished file is already
    // there.
    if (!offered || isBusy(state().phase) || (state().phase == UpdatePhase::Ready && state().file))
        co_return;
    // Copied because the setState below replaces the state that the pointer leads into.
    const UpdateRelease release = *offered;
    auto cancel = std::make_shared<DownloadCancelToken>();
    // The token doubles as the identity of this attempt: cancelling empties the member and a newer
    // download puts in another.
    m_download = cancel;
    setState(state().copyWith({.phase = UpdatePhase::Downloading,
                               .progress = DownloadProgress{0, release.size, std::nullopt},
                               .errorMessage = kUpdateClear,
                               .simulated = false}));
    const ControllerToken life = token();
    // True only while the controller lives and no cancel, reset or newer download has taken the
    // place of this attempt.
    const auto current = [this, life, cancel] { return life.isCurrent() && m_download == cancel; };
    const std::shared_ptr<UpdatePlatform> platform = m_platform;
    std::exception_ptr failure;
    std::optional<QString> file;
    QString folder;
    try {
        folder = co_await platform->downloadDirectory();
    } catch (...) {
        failure = std::current_exception();
    }
    // Cancelled while the folder was looked up: end quietly. A failure goes on, so that it is at
    // least logged.
    if (!current() && !failure)
        co_return;
    if (!failure) {
        try {
            const std::shared_ptr<UpdateDownloader> downloader = ref().scope().read(updateDownloaderProvider);
            UpdateDownloader::ProgressCallback onProgress = [this, current](const DownloadProgress &progress) {
                // Late progress from a cancelled attempt must not overwrite the Idle phase.
                if (!current())
                    return;
                // All bytes received means the check of the file is next: 30 of 40 shows
                // Downloading, 40 of 40 shows Verifying.
                setState(state().copyWith({.phase = progress.received < progress.total ? UpdatePhase::Downloading
                                                                                        : UpdatePhase::Verifying,
                                           .progress = progress}));
            };
            file = co_await downloader->download(release, folder, cancel, std::move(onProgress));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Read before the reset below, which makes current() false. Only the current attempt clears
    // the member; an outdated one would drop the token of its successor.
    const bool stillCurrent = current();
    if (stillCurrent)
        m_download.reset();
    if (!failure) {
        if (stillCurrent && file)
            setState(state().copyWith({.phase = UpdatePhase::Ready, .file = *file}));
        co_return;
    }
    try {
        // Sorts the failure by type: a cancellation returns to Idle without a message, while the
        // others are logged and lead to Failed. An outdated attempt changes no state.
        std::rethrow_exception(failure);
    } catch (const DownloadCancelledException &) {
        if (stillCurrent)
            setState(state().copyWith({.phase = UpdatePhase::Idle, .progress = kUpdateClear}));
    } catch (const UpdateDownloadException &e) {
        debugLine(QStringLiteral("Update-Download fehlgeschlagen: "), failure);
        if (stillCurrent)
            setState(state().copyWith({.phase = UpdatePhase::Failed, .errorMessage = describeDownloadFailure(e)}));
    } catch (...) {
        debugLine(QStringLiteral("Update-Download fehlgeschlagen: "), failure);
        if (stillCurrent)
            setState(state().copyWith({.phase = UpdatePhase::Failed, .errorMessage = kDownloadFailed}));
    }
}

void UpdateController::cancelDownload()
{
    // Taking the token out first makes the running coroutine outdated, so the Idle state set below
    // is not overwritten when it ends.
    const std::shared_ptr<DownloadCancelToken> running = std::exchange(m_download, nullptr);
    if (!running)
        return;
    running->cancel();
    setState(state().copyWith({.phase = UpdatePhase::Idle, .progress = kUpdateClear}));
}

QCoro::Task<void> UpdateController::install()
{
    const UpdateState &current = state();
    const UpdateRelease *offered = current.offeredRelease();
    // Only a finished download of a release still on offer can be installed, and only when the
    // program runs as a package.
    if (current.phase != UpdatePhase::Ready || !current.file || !current.installed || !current.installed->packaged
        || !offered)
        co_return;
    // Copies, since the references above lead into the state that setState replaces.
    const UpdateRelease release = *offered;
    const QString file = *current.file;
    setState(current.copyWith({.phase = UpdatePhase::Installing, .errorMessage = kUpdateClear}));
    const ControllerToken life = token();
    const std::shared_ptr<UpdatePlatform> platform = m_platform;

    // The package may have lain on disk for hours: check it again before
    // anything is stored or opened.
    bool intact = false;
    try {
        // An exception leaves intact false, so an unreadable package is handled like a damaged
        // one.
        intact = co_await verifyPackage(file, release);
    } catch (...) {
        debugLine(QStringLiteral("Update-Paket nicht lesbar: "), std::current_exception());
    }
    if (!life.isCurrent())
        co_return;
    if (!intact) {
        // The bad file goes from both disk and state, so the next download starts afresh.
        QFile::remove(file);
        setState(state().copyWith({.phase = UpdatePhase::Failed,
                                   .errorMessage = describeDownloadFailure(UpdateDownloadException(DownloadFailure::Corrupt)),
                                   .file = kUpdateClear}));
        co_return;
    }

    const std::shared_ptr<PreferencesStore> preferences = preferencesOf(ref());
    std::exception_ptr failure;
    try {
        // Written before the launch, because the program exits right after a successful one. The
        // next start reads it in takePendingInstall to see whether the new version is running.
        preferences->setString(PreferenceKeys::updatesPendingInstall(), release.version.toString());
        co_await platform->launchInstaller(file);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        debugLine(QStringLiteral("App Installer konnte nicht gestartet werden: "), failure);
        // Nothing was launched, so the note must go, or the next start would report a failed
        // installation. This happens even when the controller is gone, hence before the token
        // test.
        try {
            preferences->remove(PreferenceKeys::updatesPendingInstall());
        } catch (const std::exception &e) {
            qCDebug(lcUpdates).noquote() << QStringLiteral("Offene Installation nicht gelöscht: ")
                    + QString::fromUtf8(e.what());
        }
        if (!life.isCurrent())
            co_return;
        // Back to Ready with the file kept, so install can be tried again.
        setState(state().copyWith(
            {.phase = UpdatePhase::Ready,
             .errorMessage = QStringLiteral("Der App Installer von Windows konnte nicht geöffnet werden. Das Update liegt "
                                            "unter %1 – bitte die Datei per Doppelklick öffnen.")
                                 .arg(QDir::toNativeSeparators(file))}));
        co_return;
    }
    if (!life.isCurrent())
        co_return;
    // No automatic check may start while the program is closing.
    stopTimers();
    platform->exitApp();
}

QCoro::Task<void> UpdateController::snooze()
{
    const UpdateRelease *offered = state().offeredRelease();
    // A mandatory release cannot be put off.
    if (!offered || state().mandatory())
        co_return;
    // Taken before setState, which replaces the state that offered points into.
    const QString key = offered->key();
    const QDateTime until = programNow(ref().scope()).addSecs(kSnoozeSeconds);
    // The state comes first, so the banner hides for this run even if saving fails.
    setState(state().copyWith({.snoozedUntil = until}));
    try {
        const std::shared_ptr<PreferencesStore> preferences = preferencesOf(ref());
        // The key is stored with the time so that apply can tie the snooze to this one release.
        preferences->setString(PreferenceKeys::updatesSnoozedRelease(), key);
        preferences->setInt(PreferenceKeys::updatesSnoozedUntil(), until.toMSecsSinceEpoch());
    } catch (const std::exception &e) {
        qCDebug(lcUpdates).noquote() << QStringLiteral("Zurückstellen nicht gespeichert: ") + QString::fromUtf8(e.what());
    }
    co_return;
}

QCoro::Task<void> UpdateController::cleanOldDownloads(AppVersion installed, ControllerToken life)
{
    // The greedy group runs up to the last hyphen before the hex digits, so a name ending in
    // "2.4.1-rc.2-0a1b.msix.part" yields "2.4.1-rc.2". Unfinished .part files match as well.
    static const QRegularExpression pattern(QStringLiteral("^velmoranthix-(.+)-[0-9a-f]{1,12}\\.msix(\\.part)?$"));
    const std::shared_ptr<UpdatePlatform> platform = m_platform;
    try {
        const QString folder = co_await platform->downloadDirectory();
        if (!life.isCurrent())
            co_return;
        // Regular files only, never through a link: the folder is checked, its entries too.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo &entry : entries) {
            if (entry.isSymLink() || !entry.isFile())
                continue;
            const QRegularExpressionMatch match = pattern.match(entry.fileName());
            if (!match.hasMatch())
                continue;
            const std::optional<AppVersion> version = AppVersion::tryParse(match.captured(1));
            // Keeps packages newer than the running version, which may still be installed, and
            // files whose version does not parse. The running version and older ones are deleted.
            if (!version || version->compareWithBuild(installed) > 0)
                continue;
            QFile doomed(entry.filePath());
            // The first file that cannot be deleted ends the loop through the handler below; the
            // rest wait for the next initialisation.
            if (!doomed.remove())
                throw std::runtime_error(QStringLiteral("%1: %2").arg(entry.filePath(), doomed.errorString()).toStdString());
        }
    } catch (...) {
        debugLine(QStringLiteral("Alte Updates konnten nicht gelöscht werden: "), std::current_exception());
    }
}

// schedule reads these values each time it sets up the timers.
const Provider<UpdateTimings> updateTimingsProvider(QStringLiteral("updateTimings"),
                                                    [](Ref &) { return UpdateTimings{}; });

const ControllerProvider<UpdateAutoCheckSetting> updateAutoCheckProvider(QStringLiteral("updateAutoCheck"));

const ControllerProvider<UpdateController> updateControllerProvider(QStringLiteral("updateController"));

// Follows the controller's state, where build sets the flag from the platform.
const Provider<bool> updateSupportedProvider(QStringLiteral("updateSupported"), [](Ref &ref) {
    return ref.watch(updateControllerProvider).supported;
});
