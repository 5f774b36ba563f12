#pragma once

// What the notification pages hold: the list of the notification centre and
// the person's notification settings on the server.
//
// The centre's list is what was unread when it was opened. Loading it counts
// as seeing it: the page is marked read on the server in the background, the
// stored last-seen id moves on; the items keep the
// read state the server sent. The badge takes the server's count once the
// marking succeeded; a failed marking leaves it as the server counts and is
// told on the page. Marking read and deleting show at once and put
// back only their own change when the server refuses.
//
//   co_await scope.controller(notificationListProvider).remove(notification);
//   NotificationGroup group = notificationGroupOf(notification.createdAt, today);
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
#include <QDate>
#include <QDateTime>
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
extern const ControllerProvider<NotificationSettingsController> notificationSettingsProvider;

// The centre's notifications, highest id first. markFailures counts the
// background markings that failed while the controller lived, the last one
// worded in markFailure, so that the page can tell each once.
struct NotificationList {
    QList<NotificationDto> items;
    int markFailures = 0;
    QString markFailure;
    friend bool operator==(const NotificationList &, const NotificationList &) = default;
};

class NotificationListController final : public AsyncController<NotificationList> {
public:
    // The unread page of up to 100 on top of the items held so far; again on
    // every notifications revision.
    QCoro::Task<NotificationList> build(Ref ref) override;

    // Shows it read at once; the server's answer replaces it, a failure puts
    // the earlier item back and is passed on. Nothing for a read one.
    [[nodiscard]] QCoro::Task<void> markRead(NotificationDto notification);
    // Takes it out at once; a failure puts back only this notification, at
    // its place by id, unless the list holds it again, and is passed on.
    [[nodiscard]] QCoro::Task<void> remove(NotificationDto notification);
    // Drops the list held so far: the next build is the server's page alone.
    void startVisit();

private:
    void replace(const NotificationDto &notification);
    void noteMarkFailure(QString text);

    int m_markFailures = 0;
    QString m_markFailure;
};

// Released when the centre closes: each visit starts from the server.
extern const ControllerProvider<NotificationListController> notificationListProvider;

enum class NotificationGroup { Today, Yesterday, Earlier };

// "Heute", "Gestern", "Früher".
[[nodiscard]] QString notificationGroupLabel(NotificationGroup group);
// By the local calendar day of the creation time.
[[nodiscard]] NotificationGroup notificationGroupOf(const QDateTime &createdAt, const QDate &today);
// "23:59" for today and yesterday, else date and time ("14.03.2025, 08:05").
[[nodiscard]] QString notificationTime(const QDateTime &createdAt, const QDate &today);
