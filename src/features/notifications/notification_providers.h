#pragma once

// What the notification pages hold: the person's notification settings on
// the server.
//
// Saves are optimistic: a change shows at once, and the page's changes go to
// the server one request at a time, each carrying everything shown. The
// controller keeps the record the server confirmed and the changes not yet
// confirmed; a failed request undoes only its own changes (their operations
// pass the failure on), while changes made meanwhile stay shown and go next.
//
//   auto &settings = scope.controller(notificationSettingsProvider);
//   co_await settings.setTypePush(u"SWAP_REQUESTED"_s, false);

#include "core/models/notification_models.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <memory>

class NotificationSettingsSave;

class NotificationSettingsController final : public AsyncController<NotificationSettingsDto> {
public:
    NotificationSettingsController();
    ~NotificationSettingsController() override;

    QCoro::Task<NotificationSettingsDto> build(Ref ref) override;

    // Each saves nothing while no record is held; a failure is passed on.
    [[nodiscard]] QCoro::Task<void> setTypePush(QString typeWire, bool push);
    [[nodiscard]] QCoro::Task<void> setTypeEmail(QString typeWire, bool email);
    [[nodiscard]] QCoro::Task<void> setEmailEnabled(bool enabled);
    [[nodiscard]] QCoro::Task<void> resetToRecommended();

private:
    using Change = std::function<NotificationSettingsDto(const NotificationSettingsDto &)>;
    struct Pending {
        Change change;
        std::shared_ptr<NotificationSettingsSave> save;
    };

    [[nodiscard]] QCoro::Task<void> save(Change change);
    [[nodiscard]] NotificationSettingsDto shown() const;
    void send();

    std::optional<NotificationSettingsDto> m_confirmed;
    QList<Pending> m_sending;
    QList<Pending> m_waiting;
    quint64 m_generation = 0;
};

// Released when no page watches it: each visit loads anew.
inline const ControllerProvider<NotificationSettingsController> notificationSettingsProvider(
    QStringLiteral("notificationSettings"), ProviderBase::Lifetime::AutoDispose);
