/*
 * Keeps the sign-in address and the advanced switch as controller state backed by the preferences
 * store. Each build() has to run before the other methods, because it fetches the store they write
 * to. A new address goes from the store to setState() and on to loginServerBaseUrlProvider, which
 * watches the controller.
 */
#include "core/settings/settings_controller.h"

#include "core/api/api_client.h"
#include "core/models/system_models.h"
#include "core/settings/preference_keys.h"
#include "core/settings/settings_logging.h"

Q_LOGGING_CATEGORY(lcSettings, "velmoranthix.settings")

#ifndef VELMORANTHIX_DEFAULT_ENDPOINT
#define VELMORANTHIX_DEFAULT_ENDPOINT "https://api.velmoranthix.at/api"
#endif

QString defaultServerBaseUrl()
{
    return QStringLiteral(VELMORANTHIX_DEFAULT_ENDPOINT);
}

QCoro::Task<QString> resolveAutomaticServerBaseUrl()
{
    co_return defaultServerBaseUrl();
}

AppSettings SettingsController::build(Ref &ref)
{
    // Kept because testConnection() reads httpClientProvider after build() has returned.
    m_scope = &ref.scope();
    m_preferences = ref.watch(sharedPreferencesProvider);
    m_automatic = ref.watch(automaticServerBaseUrlProvider);
    const auto saved = m_preferences->getString(PreferenceKeys::serverBaseUrl());
    // A saved empty text counts as no address; hasSavedServer() applies the same test.
    return AppSettings{saved && !saved->isEmpty() ? *saved : automaticServerBaseUrl()};
}

QString SettingsController::automaticServerBaseUrl() const
{
    return m_automatic ? *m_automatic : defaultServerBaseUrl();
}

void SettingsController::setServerBaseUrl(const QString &address)
{
    const QString normalized = ApiClient::normalizeBaseUrl(address);
    // Stored before it is published: if this throws, the state still holds the old address.
    m_preferences->setString(PreferenceKeys::serverBaseUrl(), normalized);
    setState(AppSettings{normalized});
}

void SettingsController::resetServerBaseUrl()
{
    m_preferences->remove(PreferenceKeys::serverBaseUrl());
    setState(AppSettings{automaticServerBaseUrl()});
}

bool SettingsController::hasSavedServer() const
{
    const auto saved = m_preferences->getString(PreferenceKeys::serverBaseUrl());
    return saved && !saved->isEmpty();
}

QCoro::Task<HealthDto> SettingsController::testConnection(QString address, std::chrono::milliseconds timeout) const
{
    ApiClient::Options options;
    options.timeout = timeout;
    // The coroutine frame owns the client, which keeps it alive while the request is awaited.
    const auto client = std::make_shared<ApiClient>(ApiClient::normalizeBaseUrl(address),
                                                    m_scope->read(httpClientProvider), std::move(options));
    const Json reply = co_await client->get(QStringLiteral("/health"));
    co_return HealthDto::fromJson(asJsonMap(reply));
}

QCoro::Task<bool> SettingsController::isReachable(QString address) const
{
    try {
        // Awaited inside the try, so a failed request or an unreadable reply is rethrown here and
        // becomes false.
        const HealthDto health = co_await testConnection(std::move(address), kReachabilityTimeout);
        co_return health.isUp();
    } catch (...) {
        co_return false;
    }
}

bool AdvancedOptionsSetting::build(Ref &ref)
{
    m_preferences = ref.watch(sharedPreferencesProvider);
    // A missing value, or one not stored as a boolean, means off.
    return m_preferences->getBool(PreferenceKeys::advancedOptions()).value_or(false);
}

void AdvancedOptionsSetting::set(bool enabled)
{
    setState(enabled);
    try {
        m_preferences->setBool(PreferenceKeys::advancedOptions(), enabled);
    } catch (const std::exception &e) {
        // PreferencesError builds its text with toStdString(), which gives UTF-8, so it is decoded
        // as such.
        qCWarning(lcSettings).noquote() << QStringLiteral("Einstellung konnte nicht gespeichert werden: ") + QString::fromUtf8(e.what());
    }
}

// With none here, automaticServerBaseUrl() falls back to the built-in endpoint.
const Provider<std::optional<QString>> automaticServerBaseUrlProvider(
    QStringLiteral("automaticServerBaseUrl"), [](Ref &) -> std::optional<QString> { return std::nullopt; });

const ControllerProvider<SettingsController> settingsControllerProvider(QStringLiteral("settingsController"));

const Provider<QString> loginServerBaseUrlProvider(QStringLiteral("loginServerBaseUrl"), [](Ref &ref) {
    return ref.watch(settingsControllerProvider).serverBaseUrl;
});

const ControllerProvider<AdvancedOptionsSetting> advancedOptionsProvider(QStringLiteral("advancedOptions"));
