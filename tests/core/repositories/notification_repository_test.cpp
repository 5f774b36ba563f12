/*
 * Checks the requests for notifications, their settings and the activity list against a test
 * server, and how the replies are read. requests_data() fills the table, requests() runs once per
 * row through verifyRequestRow, and failuresPassThrough() covers a refused call. The slots share
 * one fixture.
 */
#include "core/repositories/activity_repository.h"
#include "core/repositories/notification_repository.h"

#include "core/repositories/repository_test_support.h"

#include "support/test_main.h"

#include <QTest>

namespace notification_repository_test {

using namespace repository_testing;
using Reply = HttpTestServer::Reply;

class NotificationRepositoryTest final : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests() { verifyRequestRow(m_fixture); }
    void failuresPassThrough();

private:
    Fixture m_fixture;
};

void NotificationRepositoryTest::requests_data()
{
    // The columns have to exist before the first row is added.
    addRequestColumns();
    // Captured by copy in the rows, which run after this function has returned.
    const auto repo = [](auto client) { return NotificationRepository(client); };
    const Json page = recorded<NotificationPageDto>([](NotificationPageDto &) {});
    const Json unread = recorded<UnreadCountDto>([](UnreadCountDto &r) { r.unreadCount = 3; });
    const Json notification = recorded<NotificationDto>([](NotificationDto &r) {
        r.id = 42;
        r.createdAt = kStamp;
    });
    const Json settings = recorded<NotificationSettingsDto>([](NotificationSettingsDto &r) { r.emailEnabled = true; });
    // The call takes size, page and the unread flag, while the query names them the other way
    // round: (20, 0, true) becomes unreadOnly=true&page=0&size=20.
    addRow("poll: unread page 0 of 20", [=](auto c) { return result(repo(c).getNotifications(20, 0, true)); },
           Sent{"GET", "/me/notifications", "unreadOnly=true&page=0&size=20", std::nullopt}, page);
    // The flag is left to its default and still has to appear as unreadOnly=false.
    addRow("list: always all three", [=](auto c) { return result(repo(c).getNotifications(100, 2)); },
           Sent{"GET", "/me/notifications", "unreadOnly=false&page=2&size=100", std::nullopt}, page);
    addRow("unread count", [=](auto c) { return result(repo(c).getUnreadCount()); },
           Sent{"GET", "/me/notifications/unread-count", "", std::nullopt}, unread);
    addRow("mark read", [=](auto c) { return result(repo(c).markRead(42)); },
           Sent{"POST", "/me/notifications/42/read", "", std::nullopt}, notification);
    addRow("mark all read gives the count", [=](auto c) { return result(repo(c).markAllRead()); },
           Sent{"POST", "/me/notifications/read-all", "", std::nullopt}, unread);
    addRow("delete", [=](auto c) { return result(repo(c).del(42)); },
           Sent{"DELETE", "/me/notifications/42", "", std::nullopt}, Reply::empty(204), Json("done"));
    addRow("settings", [=](auto c) { return result(repo(c).getSettings()); },
           Sent{"GET", "/me/notification-settings", "", std::nullopt}, settings);
    // The settings are read from JSON and written again for the request. The body has to equal the
    // original, so a field lost on the way would fail the row.
    addRow("update settings", [=](auto c) { return result(repo(c).updateSettings(NotificationSettingsDto::fromJson(settings))); },
           Sent{"PUT", "/me/notification-settings", "", settings}, settings);
    // The caller gives no limit; the 20 comes from the repository's side.
    addRow("activity: only the newest 20", [](auto c) { return result(ActivityRepository(c).getActivity()); },
           Sent{"GET", "/me/activity", "limit=20", std::nullopt}, recorded<ActivityPage>([](ActivityPage &) {}));
}

void NotificationRepositoryTest::failuresPassThrough()
{
    const auto refusal = m_fixture.refusal([](auto c) { return result(NotificationRepository(c).markRead(42)); }, 404,
                                           Json{{"error", "NOT_FOUND"}, {"message", "Weg."}});
    QVERIFY(refusal);
    // The code comes from the "error" field of the reply's body, so the body has to be read even
    // when the call fails.
    QCOMPARE(refusal->code(), QStringLiteral("NOT_FOUND"));
}

VELMORANTHIX_TEST_GUILESS_MAIN(NotificationRepositoryTest)

} // namespace notification_repository_test
#include "notification_repository_test.moc"
