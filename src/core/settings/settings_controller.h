#pragma once

// The sign-in server (the saved address, else the automatic one) and the
// switch for advanced options, both kept in the preferences.
//
//   scope.controller(settingsControllerProvider).setServerBaseUrl(QStringLiteral(" https://h/api// "));
//   scope.read(loginServerBaseUrlProvider);   // "https://h/api"

#include "core/settings/preferences_store.h"
#include "core/state/provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

struct HealthDto;

// The built-in default endpoint: the production server's HTTPS address.
[[nodiscard]] QString defaultServerBaseUrl();

struct AppSettings {
    QString serverBaseUrl;
    friend bool operator==(const AppSettings &, const AppSettings &) = default;
};

// The automatic server address that the entry resolves at start when no
// address is saved; none unless the entry replaces it.
extern const Provider<std::optional<QString>> automaticServerBaseUrlProvider;

// Yields the built-in default endpoint; it looks nothing up.
[[nodiscard]] QCoro::Task<QString> resolveAutomaticServerBaseUrl();

class SettingsController final : public Controller<AppSettings> {
public:
    static constexpr std::chrono::milliseconds kConnectionTestTimeout{8000};
    static constexpr std::chrono::milliseconds kReachabilityTimeout{3000};

    AppSettings build(Ref &ref) override;

    [[nodiscard]] QString automaticServerBaseUrl() const;
    // Normalises, stores, then publishes; no validation here. Throws
    // PreferencesError when the store refuses the write.
    void setServerBaseUrl(const QString &address);
    void resetServerBaseUrl();
    [[nodiscard]] bool hasSavedServer() const;

    // GET /health through a client of its own for that address, without token.
    [[nodiscard]] QCoro::Task<HealthDto> testConnection(QString address,
                                                        std::chrono::milliseconds timeout = kConnectionTestTimeout) const;
    // Never fails: false on any failure or a status other than "UP".
    [[nodiscard]] QCoro::Task<bool> isReachable(QString address) const;

private:
    ProviderScope *m_scope = nullptr;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::optional<QString> m_automatic;
};

extern const ControllerProvider<SettingsController> settingsControllerProvider;

// The server for signing in.
extern const Provider<QString> loginServerBaseUrlProvider;

class AdvancedOptionsSetting final : public Controller<bool> {
public:
    bool build(Ref &ref) override;
    // Publishes at once, then stores; a refused write only reaches the debug output.
    void set(bool enabled);

private:
    std::shared_ptr<PreferencesStore> m_preferences;
};

extern const ControllerProvider<AdvancedOptionsSetting> advancedOptionsProvider;
