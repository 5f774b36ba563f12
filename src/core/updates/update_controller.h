#pragma once

// The self-update for the whole run: learns the installed version, checks
// the update service on a timer and on request, downloads and verifies the
// package, hands it to the system installer and ends the program, lets the
// user postpone a release and clears old downloads. The root keeps it alive.
//
//   const UpdateState &state = scope.read(updateControllerProvider);
//   auto &updates = scope.controller(updateControllerProvider);
//   co_await updates.check(true);     // manual: failures become checkError
//   co_await updates.download();      // phase downloading, verifying, ready or failed
//   co_await updates.install();       // ends the program 1.5 s after the installer opened
//
// No operation fails towards its caller. A development mode with simulated
// installs is left out: `simulated` stays false.

#include "core/state/provider.h"
#include "core/updates/app_version.h"
#include "core/updates/update_downloader.h"
#include "core/updates/update_repository.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QTimer;
class UpdatePlatform;

enum class UpdatePhase { Idle, Downloading, Verifying, Ready, Installing, Failed };

// Marks a field of UpdateStateChange as "set to none".
struct UpdateClear {};
inline constexpr UpdateClear kUpdateClear{};

// One field of a change: kept (the default), set, or cleared.
template<typename T>
class UpdateField {
public:
    UpdateField() = default;
    UpdateField(T value) : m_given(true), m_value(std::move(value)) {}
    UpdateField(UpdateClear) : m_given(true) {}
    [[nodiscard]] std::optional<T> apply(const std::optional<T> &current) const { return m_given ? m_value : current; }

private:
    bool m_given = false;
    std::optional<T> m_value;
};

struct UpdateStateChange;

struct UpdateState {
    bool supported = false;
    std::optional<InstalledApp> installed;
    bool checking = false;
    std::optional<QDateTime> lastCheckedAt;
    // Of the last check the user started.
    std::optional<QString> checkError;
    // Only when it offers a newer release.
    std::optional<UpdateCheckResult> result;
    std::optional<UpdateCheckOutcome> outcome;
    std::optional<QDateTime> snoozedUntil;
    UpdatePhase phase = UpdatePhase::Idle;
    std::optional<DownloadProgress> progress;
    // The user text of the last download or hand-over failure.
    std::optional<QString> errorMessage;
    // The finished, verified package.
    std::optional<QString> file;
    bool simulated = false;
    // Handed to the installer at an earlier run but not installed.
    std::optional<AppVersion> notInstalled;

    [[nodiscard]] UpdateState copyWith(const UpdateStateChange &change) const;

    [[nodiscard]] bool mandatory() const;
    [[nodiscard]] bool isSnoozed(const QDateTime &now) const;
    [[nodiscard]] bool showBanner(const QDateTime &now) const;
    [[nodiscard]] bool lastInstallFailed() const;
    // The release of an available result.
    [[nodiscard]] const UpdateRelease *offeredRelease() const;

    friend bool operator==(const UpdateState &, const UpdateState &) = default;
};

// Fields not given are kept; the optional ones can also be cleared with kUpdateClear.
struct UpdateStateChange {
    std::optional<bool> supported{};
    UpdateField<InstalledApp> installed{};
    std::optional<bool> checking{};
    UpdateField<QDateTime> lastCheckedAt{};
    UpdateField<QString> checkError{};
    UpdateField<UpdateCheckResult> result{};
    UpdateField<UpdateCheckOutcome> outcome{};
    UpdateField<QDateTime> snoozedUntil{};
    std::optional<UpdatePhase> phase{};
    UpdateField<DownloadProgress> progress{};
    UpdateField<QString> errorMessage{};
    UpdateField<QString> file{};
    std::optional<bool> simulated{};
    UpdateField<AppVersion> notInstalled{};
};

// The waits of the self-update; tests shorten them.
struct UpdateTimings {
    std::chrono::milliseconds firstCheck{10000};
    std::chrono::milliseconds interval{21'600'000}; // 6 hours
};

extern const Provider<UpdateTimings> updateTimingsProvider;

// The switch for automatic checks ("updates.autoCheck", true when absent).
class UpdateAutoCheckSetting final : public Controller<bool> {
public:
    bool build(Ref &ref) override;
    // Publishes at once, then stores; a refused write only reaches the debug output.
    void set(bool value);
};

extern const ControllerProvider<UpdateAutoCheckSetting> updateAutoCheckProvider;

class UpdateController final : public Controller<UpdateState> {
public:
    UpdateController();
    ~UpdateController() override;

    UpdateState build(Ref &ref) override;

    QCoro::Task<void> check(bool manual = false);
    QCoro::Task<void> download();
    void cancelDownload();
    QCoro::Task<void> install();
    QCoro::Task<void> snooze();

    // The automatic checks are scheduled (the repeating timer runs; for tests).
    [[nodiscard]] bool timersRunning() const;

private:
    class Gate;

    QCoro::Task<void> initialize(ControllerToken life);
    [[nodiscard]] std::optional<AppVersion> takePendingInstall(const AppVersion &installed);
    void schedule();
    void stopTimers();
    void apply(std::optional<UpdateCheckResult> result, QDateTime time, UpdateCheckOutcome outcome);
    QCoro::Task<void> cleanOldDownloads(AppVersion installed, ControllerToken life);
    void dispose();

    std::shared_ptr<UpdatePlatform> m_platform;
    std::shared_ptr<Gate> m_initialized;
    std::unique_ptr<QTimer> m_firstTimer;
    std::unique_ptr<QTimer> m_repeatTimer;
    std::shared_ptr<DownloadCancelToken> m_download;
    ProviderSubscription m_autoCheck;
};

extern const ControllerProvider<UpdateController> updateControllerProvider;

// Only the fixed "supported" flag: what the root keeps alive for the run
// without hearing every change of the state.
extern const Provider<bool> updateSupportedProvider;
