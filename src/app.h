#pragma once

// The application's entry and its root. The entry prepares date formatting,
// the font and its licence entry, the preferences and the automatic server
// address, then creates the one provider scope of the run and the root in it.

#include "core/router/route_pages.h"
#include "core/state/provider.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

struct AppLaunch;
class AppFrame;
class FeatureRegistry;
class PreferencesStore;

// The session manager's request to save (the desktop session ends) writes
// what the store still holds back.
void writeOnSessionEnd(const std::shared_ptr<PreferencesStore> &preferences);

// True when "settings.serverBaseUrl" is absent or empty: then the entry resolves the automatic address.
[[nodiscard]] bool needsAutomaticServerBaseUrl(const PreferencesStore &preferences);

// What the shell and every feature registered (features/feature_list.h),
// built once per run on first use. Throws std::logic_error when two
// features claim one thing.
[[nodiscard]] const FeatureRegistry &appFeatures();
// Every feature's pages over the shell's placeholder and not-found pages.
[[nodiscard]] RoutePages buildRoutePages();

// Gives the scope its overrides (preferences, automatic address, the host's
// adapters, the hooks the features filled) and the retry policy of server
// failures.
void configureAppScope(ProviderScope &scope, std::shared_ptr<PreferencesStore> preferences,
                       std::optional<QString> automaticServerBaseUrl, class PlatformRegistry *platform);

// The root of the user interface: it keeps the router and the services alive
// and shows the frame (shell or page) the router asks for.
class VelmoranthixApp final : public QWidget {
    Q_OBJECT
public:
    VelmoranthixApp(ProviderScope &scope, QWidget *parent = nullptr);
    ~VelmoranthixApp() override;

    [[nodiscard]] AppFrame *frame() const { return m_frame; }

private:
    // Once per run, when the preferences had to start from the defaults.
    void showBrokenPreferencesNotice();

    ProviderScope *m_scope;
    std::vector<ProviderSubscription> m_services;
    AppFrame *m_frame = nullptr;
};

// Builds the application into the host's window, with the platform's
// adapters of `platform`. Returns 0 on success.
int runApplication(const AppLaunch &launch, PlatformRegistry *platform);
