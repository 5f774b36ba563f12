// The certificate upload queue against the loopback server: ids, errors,
// retry, discard, the reload after a stored file, the file name's header,
// and the queue's account.

#include "features/sick/sick_uploads.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/session_providers.h"
#include "features/sick/sick_providers.h"

#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/wait.h"
#include "sick_samples.h"

#include <QFloat16>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace sick_uploads_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using testing_support::testSessionProvider;
using Reply = HttpTestServer::Reply;

namespace {

// Uploads and the list use different paths, but both contain report 5, the id that activeKey()
// also uses; change them together.
const QString kUploadPath = u"/api/me/sick-reports/5/attachments"_s;
const QString kListPath = u"/api/sick-reports/5/attachments"_s;

// Plays the active account id. It starts as "a", and set() moves whatever watches it to another
// account, which is how a test switches users without a login.
class TestAccount final : public Controller<std::optional<QString>> {
public:
    std::optional<QString> build(Ref &) override { return u"a"_s; }
    void set(std::optional<QString> id) { setState(std::move(id)); }
};
const ControllerProvider<TestAccount> testAccountProvider(QStringLiteral("testAccount"));

Reply stored()
{
    SickAttachmentDto attachment;
    attachment.id = 12;
    attachment.sickReportId = 5;
    attachment.fileName = u"attest.pdf"_s;
    return Reply::json(201, attachment.toJson());
}

// The message here differs on purpose from the text the tests expect in the queue: the entry's
// error is not this server text.
Reply tooLarge()
{
    return Reply::json(413, Json{{"error", "FILE_TOO_LARGE"}, {"message", "Zu groß"}});
}

// Runs the task to its end and gives its result.
bool await(QCoro::Task<bool> task)
{
    std::optional<bool> result;
    // The lambda captures nothing and takes the task and the pointer as parameters, because
    // parameters live in the coroutine frame, while the closure object is gone once this statement
    // ends and the coroutine may still be suspended.
    [](QCoro::Task<bool> task, std::optional<bool> *result) -> QCoro::Task<void> {
        *result = co_await std::move(task);
    }(std::move(task), &result);
    // QVERIFY leaves its function with a plain return, which a function returning bool can't
    // contain, hence the void lambda. A timeout is still recorded as a failure, and the caller
    // then gets false.
    [&] { QVERIFY(testing_support::waitUntil([&] { return result.has_value(); })); }();
    return result.value_or(false);
}

} // namespace

class SickUploadsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void idsOnlyGrow();
    void retryClearsTheErrorFirst();
    void storedUploadLeavesAndListReloads_data();
    void storedUploadLeavesAndListReloads();
    void fileNameIsOneHeader();
    void queueStaysWithItsAccount();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] SickUploadsController &queue() { return scope().controller(sickUploadsProvider(activeKey())); }
    // Computed afresh on each call, so queue() and entries() follow an account switch. A test that
    // wants to stay with the earlier account must keep the controller reference or name the key
    // itself.
    [[nodiscard]] SickUploadsKey activeKey() { return activeSickUploadsKey(scope(), 5); }
    [[nodiscard]] QList<SickUpload> entries() { return scope().read(sickUploadsProvider(activeKey())); }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
};

void SickUploadsTest::init()
{
    // The server comes first because the API client is built from its URL.
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<testing_support::TestScope>();
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    scope().overrideWith(activeAccountIdProvider, [](Ref &ref) { return ref.watch(testAccountProvider); });
    scope().controller(testSessionProvider).set(session());
    // An empty list is the default answer, so a reload of the attachments succeeds in tests that
    // don't care about it.
    m_server->on("GET", kListPath, Reply::json(Json::array()));
}

void SickUploadsTest::cleanup()
{
    // The scope with its API client goes before the server it talks to.
    m_env.reset();
    m_server.reset();
}

void SickUploadsTest::idsOnlyGrow()
{
    // A refused upload stays in the queue as entry 1. Discarding it empties the queue, yet the
    // next file gets id 2; a reused id would let a retry or discard meant for the first file hit
    // the second.
    m_server->on("POST", kUploadPath, tooLarge());
    QVERIFY(!await(queue().upload("x", u"a.jpg"_s)));
    QCOMPARE(entries().size(), 1);
    QCOMPARE(entries().first().id, 1);
    QCOMPARE(entries().first().error, std::optional<QString>(u"Die Datei ist zu groß (höchstens 10 MB)."_s));
    queue().discard(1);
    QVERIFY(entries().isEmpty());
    QVERIFY(!await(queue().upload("y", u"b.jpg"_s)));
    QCOMPARE(entries().size(), 1);
    QCOMPARE(entries().first().id, 2);
    QCOMPARE(entries().first().name, u"b.jpg"_s);
}

void SickUploadsTest::retryClearsTheErrorFirst()
{
    m_server->on("POST", kUploadPath, tooLarge());
    QVERIFY(!await(queue().upload(QByteArray(4096, 'x'), u"a.jpg"_s)));
    QVERIFY(entries().first().error);
    // Unknown ids and running entries are refused at once.
    QVERIFY(!await(queue().retry(7)));

    // Listening starts after the failed upload, so the first list recorded here must come from the
    // retry, with progress 0.0 and no error left.
    QList<SickUpload> seen;
    const ProviderSubscription listening =
        scope().listen(sickUploadsProvider(activeKey()), [&seen](const QList<SickUpload> &list) {
            if (!list.isEmpty())
                seen.append(list.first());
        });
    // The delay keeps the retry running long enough for the checks and the second click below.
    m_server->on("POST", kUploadPath, stored().delayed(200));
    bool result = false;
    bool done = false;
    // await() would block until the retry has ended. A QCoro task runs at once up to its first
    // suspension, so the cleared entry can be checked straight after this call, before any
    // waiting.
    [](QCoro::Task<bool> task, bool *result, bool *done) -> QCoro::Task<void> {
        *result = co_await std::move(task);
        *done = true;
    }(queue().retry(1), &result, &done);
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.first().progress, 0.0);
    QCOMPARE(seen.first().error, std::nullopt);
    // A second click while it runs sends nothing.
    QVERIFY(!await(queue().retry(1)));
    QVERIFY(testing_support::waitUntil([&] { return done; }));
    QVERIFY(result);
    // One request from the failed upload and one from the retry; the refused calls for id 7 and
    // for the running entry added none.
    QCOMPARE(m_server->count("POST", kUploadPath), 2);
}

void SickUploadsTest::storedUploadLeavesAndListReloads_data()
{
    QTest::addColumn<bool>("discardWhileRunning");
    QTest::newRow("stored") << false;
    QTest::newRow("discarded while running") << true;
}

void SickUploadsTest::storedUploadLeavesAndListReloads()
{
    QFETCH(bool, discardWhileRunning);
    const ProviderSubscription list = scope().listen(sickAttachmentsProvider(5), [](const auto &) {});
    // The first GET has to be over before the upload starts, so that a second one can be put down
    // to the stored file.
    QVERIFY(testing_support::waitUntil([&] { return scope().read(sickAttachmentsProvider(5)).hasData(); }));
    m_server->on("POST", kUploadPath, stored().delayed(150));

    bool result = false;
    bool done = false;
    [](QCoro::Task<bool> task, bool *result, bool *done) -> QCoro::Task<void> {
        *result = co_await std::move(task);
        *done = true;
    }(queue().upload("%PDF-1.4", u"attest.pdf"_s), &result, &done);
    QCOMPARE(entries().size(), 1);
    if (discardWhileRunning) {
        // Discarding removes the entry at once but doesn't undo the upload: the task still ends
        // with true and the list still reloads, since the server has the file.
        queue().discard(1);
        QVERIFY(entries().isEmpty());
    }
    QVERIFY(testing_support::waitUntil([&] { return done; }));
    QVERIFY(result);
    QVERIFY(entries().isEmpty());
    // Two requests: the initial load and the reload after the upload. The reload may arrive after
    // the task has ended, hence the wait.
    QVERIFY(testing_support::waitUntil([&] { return m_server->count("GET", kListPath) == 2; }));
    const std::optional<HttpTestServer::Request> sent = m_server->last("POST", kUploadPath);
    QVERIFY(sent && sent->part("file"));
    QCOMPARE(sent->part("file")->data, QByteArray("%PDF-1.4"));
}

void SickUploadsTest::fileNameIsOneHeader()
{
    m_server->on("POST", kUploadPath, stored());
    // The name contains a quote and line breaks. Written out unchanged, they would end the
    // Content-Disposition line and start an X-Injected header of their own.
    QVERIFY(await(queue().upload("x", u"a\"b\r\nX-Injected: 1\r\n.jpg"_s)));
    const std::optional<HttpTestServer::Request> sent = m_server->last("POST", kUploadPath);
    QVERIFY(sent);
    QCOMPARE(sent->parts.size(), 1);
    const HttpTestServer::MultipartPart &part = sent->parts.first();
    QVERIFY(part.header("X-Injected").isEmpty());
    // Each comparison adds 0 or 1. Case is ignored because header names are case-insensitive.
    int dispositions = 0;
    for (const auto &[name, value] : part.headers)
        dispositions += name.compare("Content-Disposition", Qt::CaseInsensitive) == 0;
    QCOMPARE(dispositions, 1);
    // The exact spelling of the cleaned name is left open; it just must not vanish.
    QVERIFY(!part.fileName.isEmpty());
    QCOMPARE(part.data, QByteArray("x"));
}

void SickUploadsTest::queueStaysWithItsAccount()
{
    m_server->on("POST", kUploadPath, tooLarge());
    // The reference keeps pointing at A's queue after the switch, when queue() would return B's.
    SickUploadsController &accountA = queue();
    QVERIFY(!await(accountA.upload("certificate of A", u"a.jpg"_s)));
    QCOMPARE(entries().size(), 1);

    // B's screens see B's queue only, and A's entry sends nothing under B.
    scope().controller(testAccountProvider).set(u"b"_s);
    QVERIFY(entries().isEmpty());
    // Clearing the log makes the later counts start at 0. The server would now accept the file, so
    // a false result can only come from the queue's own refusal.
    m_server->clearLog();
    m_server->on("POST", kUploadPath, stored());
    QVERIFY(!await(accountA.retry(1)));
    QCOMPARE(m_server->count("POST", kUploadPath), 0);
    // A's key is spelled out because entries() reads B's queue at this point. The refusal has to
    // leave a visible error on the entry.
    const std::optional<QString> refused = scope().read(sickUploadsProvider(SickUploadsKey{u"a"_s, 5})).first().error;
    QVERIFY(refused);
    QVERIFY(!refused->isEmpty());

    // Back on A it is still there, and goes out.
    scope().controller(testAccountProvider).set(u"a"_s);
    QCOMPARE(entries().size(), 1);
    QVERIFY(await(queue().retry(1)));
    // The retry under A is the first upload since the log was cleared.
    QCOMPARE(m_server->count("POST", kUploadPath), 1);
    QVERIFY(entries().isEmpty());
}

VELMORANTHIX_TEST_MAIN(SickUploadsTest)

} // namespace sick_uploads_test
#include "sick_uploads_test.moc"
