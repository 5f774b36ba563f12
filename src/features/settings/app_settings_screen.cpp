/*
 * Builds the app settings page from the session and the state of the advanced options. No row is
 * updated in place: a change of either provider runs rebuild(), which replaces the whole body
 * inside a frame that stays. Rows that lead somewhere push a route, while the switch sets its
 * provider, and that change comes back as another rebuild that adds or removes the server card.
 */
#include "features/settings/app_settings_screen.h"

#include "core/models/organization_enums.h"
#include "core/router/app_router.h"
#include "core/session/session_controller.h"
#include "core/settings/settings_controller.h"
#include "core/shell/route_back_button.h"
#include "core/shell/shell_session.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"
#include "core/widgets/settings_section.h"
#include "core/widgets/toggle_switch.h"
#include "features/settings/server_settings.h"
#include "features/settings/settings_widgets_p.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

AppSettingsScreen::AppSettingsScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("app-settings-screen"));
    m_content = settingsScreenFrame(this, scope, QStringLiteral("app-settings-column"),
                                    routeBackButton(scope, QStringLiteral("/settings"), QStringLiteral("app-settings-back")));
    // Both callbacks ignore the value they are given. rebuild() reads both providers itself, so a
    // change of one is always drawn with the current state of the other.
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &) { rebuild(); }, false);
    watchProvider(this, scope, advancedOptionsProvider, [this](const bool &) { rebuild(); });
}

void AppSettingsScreen::rebuild()
{
    const DesignTokens &t = DesignTokens::of();
    // Has to come first: the sections below take the new m_body as their parent and are placed in
    // the layout returned here.
    QVBoxLayout *body = replaceSettingsBody(m_content, m_body);
    ProviderScope &scope = m_scope;
    const std::optional<Session> session = scope.read(sessionProvider);
    const bool advanced = scope.read(advancedOptionsProvider);

    auto *notifications = new SettingsSection(QStringLiteral("Benachrichtigungen"), {}, m_body);
    notifications->setObjectName(QStringLiteral("section-notifications"));
    auto *openNotifications = new SettingsEntry(QStringLiteral("Benachrichtigungen"),
                                                QStringLiteral("E-Mail je Art und Systembenachrichtigungen auf diesem Gerät"),
                                                true, iconLabel(Icon::Notifications, t.textSecondary(), 22, nullptr));
    openNotifications->setObjectName(QStringLiteral("app-settings-notifications"));
    // The click handlers hold the scope through a guarded pointer, because the reference m_scope
    // cannot tell whether the scope still exists.
    QPointer<ProviderScope> guard(&m_scope);
    connect(openNotifications, &QPushButton::clicked, this, [guard] {
        if (guard)
            guard->read(appRouterProvider)->push(QStringLiteral("/settings/notifications"));
    });
    notifications->addEntry(openNotifications);
    body->addWidget(notifications);

    auto *organization = new SettingsSection(QStringLiteral("Organisation"), {}, m_body);
    organization->setObjectName(QStringLiteral("section-organization"));
    // Without a session, or in one without an organisation, the row says so and its second line
    // stays empty.
    const std::optional<MeOrganization> org = session ? session->organization : std::nullopt;
    // This row and the station row are for reading: they have no click handler and pass false
    // where the rows that lead somewhere pass true.
    auto *orgEntry = new SettingsEntry(org ? org->organizationName : QStringLiteral("Keine Organisation"),
                                       org ? enumLabel(org->role) : QString(), false,
                                       iconLabel(Icon::Domain, t.textSecondary(), 22, nullptr));
    orgEntry->setObjectName(QStringLiteral("app-settings-organization"));
    organization->addEntry(orgEntry);
    const std::optional<StationChoice> station = session ? session->station : std::nullopt;
    QString stationRole;
    if (station) {
        // A station without a role of the person's own is labelled as the view of an organisation
        // administrator. session needs no check here, because station can only come from it.
        stationRole = station->role ? stationRoleLabelFor(*station->role, session->user.gender)
                                    : QStringLiteral("Ansicht als Organisations-Admin");
    }
    auto *stationEntry = new SettingsEntry(station ? station->name : QStringLiteral("Keine Station ausgewählt"), stationRole,
                                           false, iconLabel(Icon::Group, t.textSecondary(), 22, nullptr));
    stationEntry->setObjectName(QStringLiteral("app-settings-station"));
    organization->addEntry(stationEntry);
    auto *found = new SettingsEntry(QStringLiteral("Neue Organisation gründen"), QString(), true,
                                    iconLabel(Icon::Add, t.textSecondary(), 22, nullptr));
    found->setObjectName(QStringLiteral("app-settings-found"));
    connect(found, &QPushButton::clicked, this, [guard] {
        if (guard)
            guard->read(appRouterProvider)->push(QStringLiteral("/onboarding"));
    });
    organization->addEntry(found);
    body->addWidget(organization);

    auto *extended = new SettingsSection(QStringLiteral("Erweitert"), {}, m_body);
    extended->setObjectName(QStringLiteral("section-advanced"));
    auto *advancedSwitch = new SwitchRow(
        QStringLiteral("Erweiterte Optionen"),
        QStringLiteral("Zeigt die Serverauswahl – nur nötig, wenn deine Organisation einen eigenen Server hat."), advanced,
        extended);
    advancedSwitch->setObjectName(QStringLiteral("advanced-options"));
    // Setting the provider leads to rebuild(), which replaces the body that holds this switch. The
    // handler therefore must not use the switch after the call.
    connect(advancedSwitch, &SwitchRow::toggled, this, [guard](bool on) {
        // Takes effect at once; the preference is written behind it.
        if (guard)
            guard->controller(advancedOptionsProvider).set(on);
    });
    extended->addEntry(advancedSwitch);
    body->addWidget(extended);

    // The card exists only while the options are on; switching them off removes it with the old
    // body instead of hiding it.
    if (advanced) {
        auto *server = new SettingsSection(QStringLiteral("Server"), {}, m_body);
        server->setObjectName(QStringLiteral("section-server"));
        server->addEntry(new ServerSettingsCard(scope, server));
        body->addWidget(server);
    }
    // Index 0 puts the body ahead of anything else the frame keeps in this column. It is inserted
    // once all its sections are complete.
    m_content->insertWidget(0, m_body);
}
