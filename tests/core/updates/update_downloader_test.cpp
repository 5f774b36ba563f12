/*
 * Tests the downloader that fetches a release package into a folder by way of a .part file,
 * resumes it and checks it by digest, and after that the speed meter and the German texts for
 * progress and failures. A typical test describes a package with releaseOf(), plants a finished or
 * partial file if it needs one, registers the server's reply and calls download(). It then looks
 * at four things: the outcome, the requests the server saw, the files left in the folder and the
 * progress reported. Failures travel as exceptions inside the task's outcome, and failureOf()
 * turns them into plain values. The bytes come from payload(), which gives the same content for
 * the same size, so data functions and tests can build them independently.
 */
#include "core/updates/update_downloader.h"

#include "core/api/api_client.h"
#include "core/api/task_runner.h"
#include "support/http_test_server.h"
#include "support/test_main.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace update_downloader_test {

using Reply = HttpTestServer::Reply;
using DownloadOutcome = task_runner::Outcome<QString>;
using OptText = std::optional<QString>;

namespace {

const QString kPackagePath = QStringLiteral("/pkg/velmoranthix.msix");

// Byte i depends on i alone, so a shorter payload is the beginning of a longer one. The term i /
// 251 shifts the pattern from block to block: byte 0 is 0, but byte 251 is 1. A piece written at
// the wrong offset therefore shows up in a comparison.
QByteArray payload(qsizetype size)
{
    // Left uninitialised because the loop writes each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 251) % 251);
    return bytes;
}

QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
// Tests that care about the difference ask QFileInfo.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folder as needed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write would plant a different file than the test believes. The file is closed on
    // return, so the download sees all of it.
    QCOMPARE(file.write(bytes), bytes.size());
}

// The end of a download in plain values. The fields stay at their defaults after a success and
// also after an exception of some other type, so a test that expects a certain kind fails on both.
struct Failure {
    bool cancelled = false;
    std::optional<DownloadFailure> kind;
    std::optional<QString> detail;
};

Failure failureOf(const DownloadOutcome &outcome)
{
    Failure out;
    if (!outcome.error)
        return out;
    try {
        // An exception_ptr does not give access to what it holds, so it is thrown once more and
        // sorted by the catch clauses.
        std::rethrow_exception(outcome.error);
    } catch (const UpdateDownloadException &error) {
        out.kind = error.kind();
        out.detail = error.detail();
    } catch (const DownloadCancelledException &) {
        out.cancelled = true;
    } catch (...) {
    }
    return out;
}

// A clock the test moves by hand.
struct SteppedClock {
    // Shared and not held by value: copies of the struct and the clocks made from it all see the
    // same time. This also lets advance() be const, and lets a lambda that captured a copy move
    // the time.
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC));
    [[nodiscard]] ProgramClock clock() const
    {
        // Copies the pointer and not the struct, so the clock may outlive the SteppedClock it came
        // from.
        return [now = now] { return *now; };
    }
    void advance(qint64 ms) const { *now = now->addMSecs(ms); }
};

} // namespace

class UpdateDownloaderTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function and each data row, so no
    // row meets the files or the request log of another.
    void init();
    void cleanup();

    void verifiedPackageIsReturnedWithoutRequest();
    void freshDownloadWritesThePackage();
    void movedPackageIsFollowed();
    void resumeFromPartialPackage_data();
    void resumeFromPartialPackage();
    void rangeNotSatisfiable_data();
    void rangeNotSatisfiable();
    void partialLongerThanReleaseStartsOver();
    void serverFailureKeepsPartial();
    void wrongDigestDeletesPartial();
    void moreBytesThanAnnounced();
    void shortBodyResumesNextTime_data();
    void shortBodyResumesNextTime();
    void stallsTimeOut_data();
    void stallsTimeOut();
    void cancel_data();
    void cancel();
    void unwritableFolderIsStorage();
    void plainHttpRefusedWithoutOverride();
    void progressIsThrottled();
    void verifyingLeavesRoomForTheWindow();
    void fileNamesStayInTheFolder_data();
    void fileNamesStayInTheFolder();
    void speedMeter();
    void progressValues();
    void wording_data();
    void wording();
    void failureTexts();

private:
    [[nodiscard]] UpdateRelease releaseOf(const QByteArray &bytes) const;
    [[nodiscard]] UpdateDownloader downloader(std::chrono::milliseconds headerTimeout = std::chrono::milliseconds(3000),
                                              std::chrono::milliseconds idleTimeout = std::chrono::milliseconds(3000)) const;
    // Runs one download to its end with the relaxed options. Without a token it makes one that
    // nobody cancels.
    DownloadOutcome download(const UpdateRelease &release, std::shared_ptr<DownloadCancelToken> cancel = {});

    std::unique_ptr<HttpTestServer> m_server;
    std::shared_ptr<HttpClient> m_http;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    // Filled by download() and emptied in init(), not between two downloads of one test. A test
    // with two of them has to look at the first reports before it starts the second.
    QList<DownloadProgress> m_progress;
};

void UpdateDownloaderTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_http = makeHttpClient();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Just a path: the folder is not created here, so the downloader has to do it, unless a test
    // plants a file first.
    m_folder = QDir(m_dir->path()).filePath(QStringLiteral("velmoranthix-updates"));
    m_progress.clear();
}

void UpdateDownloaderTest::cleanup()
{
    // The client goes before the server it has been talking to, and the folder last, when nothing
    // writes to it any more.
    m_http.reset();
    m_server.reset();
    m_dir.reset();
}

UpdateRelease UpdateDownloaderTest::releaseOf(const QByteArray &bytes) const
{
    UpdateRelease release;
    // The build number belongs to the version and shows up in the file names, see
    // fileNamesStayInTheFolder_data().
    release.version = *AppVersion::tryParse(QStringLiteral("2.1.0+40"));
    release.size = bytes.size();
    // Size and digest describe the bytes passed in. Tests provoke a mismatch by serving other
    // bytes or by changing a field afterwards.
    release.sha256 = sha256Of(bytes);
    release.downloadUrl = QUrl(m_server->url(kPackagePath));
    return release;
}

// The loopback server speaks plain HTTP: only tests relax the rule.
UpdateDownloader UpdateDownloaderTest::downloader(std::chrono::milliseconds headerTimeout,
                                                  std::chrono::milliseconds idleTimeout) const
{
    UpdateDownloaderOptions options;
    options.rule = UpdateAddressRule::AllowPlainHttp;
    options.headerTimeout = headerTimeout;
    options.idleTimeout = idleTimeout;
    // Short, so that a quick loopback download can still give reports between the first and the
    // last.
    options.progressInterval = std::chrono::milliseconds(50);
    return UpdateDownloader(m_http, options);
}

DownloadOutcome UpdateDownloaderTest::download(const UpdateRelease &release, std::shared_ptr<DownloadCancelToken> cancel)
{
    if (!cancel)
        cancel = std::make_shared<DownloadCancelToken>();
    // A local object that the task may use until it ends; run() waits for that, for up to ten
    // seconds.
    const UpdateDownloader loader = downloader();
    return task_runner::run(loader.download(release, m_folder, cancel,
                                            [this](const DownloadProgress &p) { m_progress.append(p); }),
                            10000);
}

void UpdateDownloaderTest::verifiedPackageIsReturnedWithoutRequest()
{
    const QByteArray bytes = payload(4000);
    const UpdateRelease release = releaseOf(bytes);
    writeFile(targetFile(m_folder, release), bytes);

    const auto outcome = download(release);
    QVERIFY(outcome.ok());
    QCOMPARE(*outcome.value, targetFile(m_folder, release));
    QCOMPARE(m_server->requests().size(), 0);
    // A package that is already there gives a single report: all 4000 bytes, and no speed, as
    // nothing was transferred.
    QCOMPARE(m_progress, (QList<DownloadProgress>{{4000, 4000, std::nullopt}}));

    // A finished package that does not verify is thrown away and fetched anew.
    writeFile(targetFile(m_folder, release), payload(3999) + 'x');
    // The file just planted has the right size of 4000 bytes and differs in the last one, where
    // payload() would give 241 and 'x' is 120. The size alone would not reveal it.
    m_server->on("GET", kPackagePath, Reply::bytes(200, bytes, "application/octet-stream"));
    QVERIFY(download(release).ok());
    QCOMPARE(readAll(targetFile(m_folder, release)), bytes);
    // The first half made no request, so this one belongs to the second.
    QCOMPARE(m_server->requests().size(), 1);
}

void UpdateDownloaderTest::freshDownloadWritesThePackage()
{
    const QByteArray bytes = payload(700 * 1024);
    const UpdateRelease release = releaseOf(bytes);
    m_server->on("GET", kPackagePath, Reply::bytes(200, bytes, "application/octet-stream"));

    const auto outcome = download(release);
    QVERIFY(outcome.ok());
    QCOMPARE(readAll(*outcome.value), bytes);
    // After a success just the finished package is left, which the next call can return without a
    // request.
    QVERIFY(!QFileInfo::exists(partFile(m_folder, release)));
    // Without a partial package there is nothing to resume, so the whole file is asked for.
    QVERIFY(!m_server->requests().first().hasHeader("range"));
    QCOMPARE(m_progress.first(), (DownloadProgress{0, bytes.size(), std::nullopt}));
    QCOMPARE(m_progress.last().received, bytes.size());
    // Reports may repeat a value but may not go back.
    for (qsizetype i = 1; i < m_progress.size(); ++i)
        QVERIFY(m_progress[i].received >= m_progress[i - 1].received);
}

void UpdateDownloaderTest::movedPackageIsFollowed()
{
    // Mirrors move packages: the download, unlike a request with a token,
    // follows (its digest checks what arrives), to another host too.
    HttpTestServer mirror;
    const QByteArray bytes = payload(64 * 1024);
    const UpdateRelease release = releaseOf(bytes);
    mirror.on("GET", QStringLiteral("/mirror/pkg"), Reply::bytes(200, bytes, "application/octet-stream"));
    // The Location is an absolute address of a second server, so following it needs a new
    // connection and not just another path.
    m_server->on("GET", kPackagePath, Reply::empty(302).withHeader("Location", mirror.url(QStringLiteral("/mirror/pkg")).toUtf8()));

    const auto outcome = download(release);
    QVERIFY(outcome.ok());
    QCOMPARE(readAll(*outcome.value), bytes);
    QCOMPARE(mirror.count("GET", QStringLiteral("/mirror/pkg")), 1);
}

void UpdateDownloaderTest::resumeFromPartialPackage_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<OptText>("failure");
    // The number of bytes in the first progress report: 1000 when the partial package is kept, 0
    // when it is rewritten. Failing rows hold -1, which the test does not look at.
    QTest::addColumn<qint64>("firstReport");

    const QByteArray bytes = payload(5000);
    // The last 4000 of 5000 bytes. The matching Content-Range is 1000-4999/5000, as the end counts
    // from 0 and is included.
    const Reply rest = Reply::bytes(206, bytes.mid(1000), "application/octet-stream");
    QTest::newRow("206 from the offset appends")
        << rest.withHeader("Content-Range", "bytes 1000-4999/5000") << OptText() << qint64(1000);
    // Header names do not depend on case in HTTP, and the second space after the unit is accepted
    // as well.
    QTest::newRow("header name in any case")
        << rest.withHeader("CONTENT-RANGE", "bytes  1000-4999/5000") << OptText() << qint64(1000);
    // The request asked for byte 1000 onwards. Appending an answer that starts at 0 would give a
    // file of 6000 bytes with the beginning in it twice.
    QTest::newRow("206 from 0") << Reply::bytes(206, bytes, "application/octet-stream")
                                        .withHeader("Content-Range", "bytes 0-4999/5000")
                                << OptText("Content-Range passt nicht") << qint64(-1);
    // Without the header nobody can tell where the bytes belong, so they are refused although they
    // would fit.
    QTest::newRow("206 without content-range") << rest << OptText("Content-Range passt nicht") << qint64(-1);
    // The pattern itself is case-sensitive.
    QTest::newRow("unit in capitals") << rest.withHeader("Content-Range", "BYTES 1000-4999/5000")
                                      << OptText("Content-Range passt nicht") << qint64(-1);
    // A server may ignore the range and send everything. The partial package is then overwritten
    // and not extended.
    QTest::newRow("200 rewrites from the start")
        << Reply::bytes(200, bytes, "application/octet-stream") << OptText() << qint64(0);
}

void UpdateDownloaderTest::resumeFromPartialPackage()
{
    QFETCH(Reply, reply);
    QFETCH(OptText, failure);
    QFETCH(qint64, firstReport);
    const QByteArray bytes = payload(5000);
    const UpdateRelease release = releaseOf(bytes);
    // The .part file's length is the only note of how far a download came; the request below
    // derives its offset from it.
    writeFile(partFile(m_folder, release), bytes.left(1000));
    m_server->on("GET", kPackagePath, reply);

    const auto outcome = download(release);
    QCOMPARE(m_server->requests().size(), 1);
    // Open at the end: from byte 1000 to the end of the file.
    QCOMPARE(m_server->requests().first().header("range"), QByteArray("bytes=1000-"));
    if (!failure) {
        QVERIFY(outcome.ok());
        QCOMPARE(readAll(*outcome.value), bytes);
        QCOMPARE(m_progress.first().received, firstReport);
        return;
    }
    const Failure got = failureOf(outcome);
    QCOMPARE(got.kind, DownloadFailure::Server);
    QCOMPARE(got.detail, failure);
    // An answer for the wrong range costs the partial package too, while a plain HTTP 500 keeps
    // it, see serverFailureKeepsPartial().
    QVERIFY(!QFileInfo::exists(partFile(m_folder, release)));
    QVERIFY(!QFileInfo::exists(targetFile(m_folder, release)));
}

void UpdateDownloaderTest::rangeNotSatisfiable_data()
{
    QTest::addColumn<QByteArray>("part");
    // Tells whether a request is expected at all; a partial package of the full size is judged
    // without one.
    QTest::addColumn<bool>("fetches");
    QTest::addColumn<bool>("ok");

    const QByteArray bytes = payload(5000);
    QByteArray wrong = bytes;
    // One changed byte with the size untouched, so the digest has to find it.
    wrong[10] = char(wrong[10] ^ 0x55);
    // A partial package as long as the release is not fetched: verification decides.
    QTest::newRow("complete and correct") << bytes << false << true;
    QTest::newRow("complete but wrong") << wrong << false << false;
    // A shorter one asks for the rest; the 416 writes nothing and verification fails.
    QTest::newRow("short, answered with 416") << bytes.left(3000) << true << false;
}

void UpdateDownloaderTest::rangeNotSatisfiable()
{
    QFETCH(QByteArray, part);
    QFETCH(bool, fetches);
    QFETCH(bool, ok);
    const QByteArray bytes = payload(5000);
    const UpdateRelease release = releaseOf(bytes);
    writeFile(partFile(m_folder, release), part);
    // The reply carries a text as its body, which must not end up in the package.
    m_server->on("GET", kPackagePath, Reply::bytes(416, "not this range", "text/plain"));

    const auto outcome = download(release);
    QCOMPARE(m_server->requests().size(), fetches ? 1 : 0);
    if (fetches)
        QCOMPARE(m_server->requests().first().header("range"), "bytes=" + QByteArray::number(part.size()) + "-");
    // None of the three rows reports progress, since no byte of the package arrives.
    QVERIFY(m_progress.isEmpty());
    // Gone either way: renamed to the finished package if it verifies, deleted if it does not.
    QVERIFY(!QFileInfo::exists(partFile(m_folder, release)));
    if (ok) {
        QVERIFY(outcome.ok());
        QCOMPARE(readAll(*outcome.value), bytes);
        return;
    }
    const Failure got = failureOf(outcome);
    QCOMPARE(got.kind, DownloadFailure::Corrupt);
    QCOMPARE(got.detail, std::nullopt);
}

void UpdateDownloaderTest::partialLongerThanReleaseStartsOver()
{
    const QByteArray bytes = payload(2000);
    const UpdateRelease release = releaseOf(bytes);
    // With 2500 bytes on disk and 2000 in the release there is no offset to resume from. The first
    // 2000 bytes would even be right, but the file is dropped as a whole.
    writeFile(partFile(m_folder, release), payload(2500));
    m_server->on("GET", kPackagePath, Reply::bytes(200, bytes, "application/octet-stream"));

    const auto outcome = download(release);
    QVERIFY(outcome.ok());
    QVERIFY(!m_server->requests().first().hasHeader("range"));
    QCOMPARE(readAll(*outcome.value), bytes);
}

void UpdateDownloaderTest::serverFailureKeepsPartial()
{
    const QByteArray bytes = payload(5000);
    const UpdateRelease release = releaseOf(bytes);
    writeFile(partFile(m_folder, release), bytes.left(1000));
    // The error comes with a JSON body, and the comparison at the end shows that it was not
    // appended to the partial package.
    m_server->on("GET", kPackagePath, Reply::json(500, Json{{"code", "BROKEN"}}));

    const Failure got = failureOf(download(release));
    QCOMPARE(got.kind, DownloadFailure::Server);
    QCOMPARE(got.detail, QStringLiteral("HTTP 500"));
    // The bytes on disk are as good as before, so the next attempt can go on from 1000.
    QCOMPARE(readAll(partFile(m_folder, release)), bytes.left(1000));
}

void UpdateDownloaderTest::wrongDigestDeletesPartial()
{
    const QByteArray bytes = payload(3000);
    UpdateRelease release = releaseOf(bytes);
    // The size still matches, so the download runs to its end and fails at the digest.
    release.sha256 = sha256Of("something else");
    m_server->on("GET", kPackagePath, Reply::bytes(200, bytes, "application/octet-stream"));

    const Failure got = failureOf(download(release));
    QCOMPARE(got.kind, DownloadFailure::Corrupt);
    QCOMPARE(got.detail, std::nullopt);
    // Kept, the file would have its full size, and the next attempt would verify the same wrong
    // bytes again.
    QVERIFY(!QFileInfo::exists(partFile(m_folder, release)));
    QVERIFY(!QFileInfo::exists(targetFile(m_folder, release)));
}

void UpdateDownloaderTest::moreBytesThanAnnounced()
{
    const QByteArray bytes = payload(100);
    const UpdateRelease release = releaseOf(bytes);
    // 120 bytes for a release that announces 100.
    m_server->on("GET", kPackagePath, Reply::bytes(200, bytes + payload(20), "application/octet-stream"));

    const Failure got = failureOf(download(release));
    QCOMPARE(got.kind, DownloadFailure::Corrupt);
    // Stopped because of the size. The detail tells this apart from a wrong digest, which comes
    // without one.
    QCOMPARE(got.detail, QStringLiteral("Datei größer als angekündigt"));
    // The surplus stays on disk on purpose of this check: the next attempt must recognise the file
    // as too long.
    QVERIFY(QFileInfo(partFile(m_folder, release)).size() > 100);

    // The next attempt throws the oversized file away and starts from 0.
    m_server->clearLog();
    m_server->on("GET", kPackagePath, Reply::bytes(200, bytes, "application/octet-stream"));
    QVERIFY(download(release).ok());
    // The log was cleared, so the first request in it is that of the second attempt.
    QVERIFY(!m_server->requests().first().hasHeader("range"));
}

void UpdateDownloaderTest::shortBodyResumesNextTime_data()
{
    QTest::addColumn<Reply>("firstReply");
    QTest::addColumn<OptText>("detail");
    // How many bytes the first attempt leaves in the .part file, and so the offset of the second.
    QTest::addColumn<qint64>("kept");

    const QByteArray bytes = payload(100 * 1024);
    // The answer itself is complete, with 102,399 bytes, so HTTP sees nothing wrong. It is the
    // size in the release, 102,400, that shows a byte is missing.
    QTest::newRow("body ends early") << Reply::bytes(200, bytes.left(bytes.size() - 1), "application/octet-stream")
                                     << OptText("Verbindung vorzeitig beendet") << qint64(bytes.size() - 1);
    // The connection is lost midway: Qt's own failure text is the detail.
    QTest::newRow("connection cut") << Reply::bytes(200, bytes, "application/octet-stream").cutAfter(40 * 1024)
                                    << OptText() << qint64(40 * 1024);
}

void UpdateDownloaderTest::shortBodyResumesNextTime()
{
    QFETCH(Reply, firstReply);
    QFETCH(OptText, detail);
    QFETCH(qint64, kept);
    const QByteArray bytes = payload(100 * 1024);
    const UpdateRelease release = releaseOf(bytes);
    m_server->on("GET", kPackagePath, firstReply);

    const Failure got = failureOf(download(release));
    QCOMPARE(got.kind, DownloadFailure::Network);
    // Where Qt supplies the wording it is not compared, just required to be there.
    if (detail)
        QCOMPARE(got.detail, detail);
    else
        QVERIFY(got.detail && !got.detail->isEmpty());
    // What arrived before the failure must be on disk in full, as the second attempt builds on it.
    QCOMPARE(readAll(partFile(m_folder, release)), bytes.left(kept));

    m_server->clearLog();
    // After the cut connection this becomes bytes 40960-102399/102400, the part that was still
    // missing.
    m_server->on("GET", kPackagePath,
                 Reply::bytes(206, bytes.mid(kept), "application/octet-stream")
                     .withHeader("Content-Range", "bytes " + QByteArray::number(kept) + "-" + QByteArray::number(bytes.size() - 1)
                                     + "/" + QByteArray::number(bytes.size())));
    const auto second = download(release);
    QVERIFY(second.ok());
    QCOMPARE(m_server->requests().first().header("range"), "bytes=" + QByteArray::number(kept) + "-");
    // Both halves together must give the package byte for byte, without a gap or an overlap at the
    // seam.
    QCOMPARE(readAll(*second.value), bytes);
}

void UpdateDownloaderTest::stallsTimeOut_data()
{
    QTest::addColumn<Reply>("reply");

    // The request is accepted but not even the headers come back, which is a matter for the header
    // limit.
    Reply stall = Reply::bytes(200, payload(1000), "application/octet-stream");
    stall.stall = true;
    QTest::newRow("no headers") << stall;
    Reply stallBody = Reply::bytes(200, payload(1000), "application/octet-stream");
    // The headers arrive, so from here on the idle limit has to notice the silence.
    stallBody.stallBody = true;
    QTest::newRow("headers, then no body") << stallBody;
    // Some of the body, then silence: the idle limit runs from the last chunk.
    QTest::newRow("body stops midway") << Reply::bytes(200, payload(1000), "application/octet-stream").inPieces(400, 5000);
}

void UpdateDownloaderTest::stallsTimeOut()
{
    QFETCH(Reply, reply);
    const QByteArray bytes = payload(1000);
    const UpdateRelease release = releaseOf(bytes);
    m_server->on("GET", kPackagePath, reply);
    // Both limits are 250 ms, so whichever applies to the row ends the wait quickly.
    const UpdateDownloader loader = downloader(std::chrono::milliseconds(250), std::chrono::milliseconds(250));
    QElapsedTimer clock;
    clock.start();
    const auto outcome = task_runner::run(
        loader.download(release, m_folder, std::make_shared<DownloadCancelToken>(), [](const DownloadProgress &) {}));
    const Failure got = failureOf(outcome);
    QCOMPARE(got.kind, DownloadFailure::Network);
    QCOMPARE(got.detail, QStringLiteral("Zeitüberschreitung"));
    // Well above the 250 ms, to allow for a slow machine, but below the 5000 ms between the two
    // pieces of the last row. A download that waited for the second piece would not pass.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // The connection must be closed as well and not just given up. The server notices this a
    // little later, hence the retrying comparison.
    QTRY_COMPARE(m_server->openConnections(), 0);
}

void UpdateDownloaderTest::cancel_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("before the request") << "before";
    QTest::newRow("waiting for headers") << "headers";
    QTest::newRow("during the body") << "body";
}

void UpdateDownloaderTest::cancel()
{
    QFETCH(QString, when);
    const QByteArray bytes = payload(4000);
    const UpdateRelease release = releaseOf(bytes);
    writeFile(partFile(m_folder, release), bytes.left(500));
    // Continues the 500 planted bytes up to 3999, which makes 3500 bytes. In pieces of 300 with
    // 100 ms between them they take over a second, time enough to cancel in the middle.
    Reply reply = Reply::bytes(206, bytes.mid(500), "application/octet-stream").withHeader("Content-Range", "bytes 500-3999/4000");
    if (when == QLatin1String("headers"))
        reply.stall = true;
    else
        reply = reply.inPieces(300, 100);
    m_server->on("GET", kPackagePath, reply);

    auto token = std::make_shared<DownloadCancelToken>();
    // In this row the token is cancelled again further down, so a second cancel() has to do no
    // harm.
    if (when == QLatin1String("before"))
        token->cancel();
    // Far longer than the test lasts, so that the end comes from the token and not from a time
    // limit.
    const UpdateDownloader loader = downloader(std::chrono::milliseconds(20000), std::chrono::milliseconds(20000));
    QList<DownloadProgress> progress;
    const auto outcome = task_runner::start(loader.download(
        release, m_folder, token, [&progress](const DownloadProgress &p) { progress.append(p); }));
    // The request has reached the server, which does not answer it: the download is waiting for
    // headers now.
    if (when == QLatin1String("headers"))
        QTRY_COMPARE(m_server->requests().size(), 1);
    // The 500 bytes on disk and the first piece of 300 make 800, so more than that means the body
    // is well under way.
    if (when == QLatin1String("body"))
        QTRY_VERIFY(!progress.isEmpty() && progress.last().received > 800);
    QElapsedTimer clock;
    clock.start();
    token->cancel();
    QVERIFY(task_runner::waitDone(outcome, 2000));
    // Cancelling has to take effect at once and not with the next piece or the 20-second limit.
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(failureOf(*outcome).cancelled);
    if (when == QLatin1String("before"))
        QCOMPARE(m_server->requests().size(), 0);
    // What arrived is kept for the next attempt.
    const QByteArray kept = readAll(partFile(m_folder, release));
    // At least the planted bytes are left. How many more depends on the moment of cancelling, so
    // the content is compared as a beginning of the package.
    QVERIFY(kept.size() >= 500);
    QCOMPARE(kept, bytes.left(kept.size()));
    QTRY_COMPARE(m_server->openConnections(), 0);
}

void UpdateDownloaderTest::unwritableFolderIsStorage()
{
    // A folder below a plain file cannot exist, whoever runs the test.
    const QString blocker = QDir(m_dir->path()).filePath(QStringLiteral("blocker"));
    writeFile(blocker, "x");
    // download() takes the folder from this member, and init() sets it again for the next test.
    m_folder = QDir(blocker).filePath(QStringLiteral("updates"));
    const UpdateRelease release = releaseOf(payload(100));
    m_server->on("GET", kPackagePath, Reply::bytes(200, payload(100), "application/octet-stream"));

    const Failure got = failureOf(download(release));
    QCOMPARE(got.kind, DownloadFailure::Storage);
    QVERIFY(got.detail && !got.detail->isEmpty());
    // The folder is prepared before the server is asked, so nothing is transferred that could not
    // be stored.
    QCOMPARE(m_server->requests().size(), 0);
}

void UpdateDownloaderTest::plainHttpRefusedWithoutOverride()
{
    const UpdateRelease release = releaseOf(payload(100));
    m_server->on("GET", kPackagePath, Reply::bytes(200, payload(100), "application/octet-stream"));
    // Built without options and so with the strict address rule, unlike downloader(), which
    // relaxes it for the loopback server.
    const UpdateDownloader strict(m_http);
    const auto outcome = task_runner::run(
        strict.download(release, m_folder, std::make_shared<DownloadCancelToken>(), [](const DownloadProgress &) {}));
    // Reported like a failure of the server, and without having sent a request.
    QCOMPARE(failureOf(outcome).kind, DownloadFailure::Server);
    QCOMPARE(m_server->requests().size(), 0);
}

void UpdateDownloaderTest::progressIsThrottled()
{
    const QByteArray bytes = payload(24 * 1024);
    const UpdateRelease release = releaseOf(bytes);
    // 24 pieces of 1 KB with 10 ms between them, so that the body arrives in many chunks.
    m_server->on("GET", kPackagePath, Reply::bytes(200, bytes, "application/octet-stream").inPieces(1024, 10));
    SteppedClock stepped;
    UpdateDownloaderOptions options;
    options.rule = UpdateAddressRule::AllowPlainHttp;
    // Every reading of the clock moves it on by 30 ms; each chunk reads it twice.
    options.clock = [stepped] {
        // The captured copy shares its time with the outer object, so moving it works although the
        // lambda's captures are const.
        stepped.advance(30);
        return *stepped.now;
    };
    const UpdateDownloader loader(m_http, options);
    QList<DownloadProgress> progress;
    const auto outcome = task_runner::run(loader.download(
        release, m_folder, std::make_shared<DownloadCancelToken>(), [&progress](const DownloadProgress &p) { progress.append(p); }));
    QVERIFY(outcome.ok());
    // First and last reports, and between them at most one per 200 ms of clock.
    QCOMPARE(progress.first(), (DownloadProgress{0, bytes.size(), std::nullopt}));
    QCOMPARE(progress.last().received, bytes.size());
    QVERIFY(progress.last().bytesPerSecond.has_value());
    // A chunk moves the clock by 60 ms, so 200 ms are over after four chunks, which gives about
    // six reports for 24. The upper limit of 10 leaves room, and the lower one of 3 demands at
    // least one report between first and last. Chunks may arrive joined, so the exact number is
    // not fixed.
    QVERIFY2(progress.size() >= 3 && progress.size() <= 2 + 24 / 3, qPrintable(QString::number(progress.size())));
}

void UpdateDownloaderTest::verifyingLeavesRoomForTheWindow()
{
    // 64 MB take long enough to hash for a timer to fall into the work.
    const QByteArray bytes = payload(64 * 1024 * 1024);
    const UpdateRelease release = releaseOf(bytes);
    writeFile(targetFile(m_folder, release), bytes);

    const UpdateDownloader loader = downloader();
    const auto outcome = task_runner::start(
        loader.download(release, m_folder, std::make_shared<DownloadCancelToken>(), [](const DownloadProgress &) {}));
    bool firedWhileVerifying = false;
    // A timer of 0 ms fires as soon as the event loop gets its turn. If verifying ran in one go on
    // this thread, the timer would come after the end and find the outcome done.
    QTimer::singleShot(0, this, [&] { firedWhileVerifying = !outcome->done; });
    QVERIFY(task_runner::waitDone(outcome, 30000));
    QVERIFY(outcome->ok());
    QVERIFY(firedWhileVerifying);
}

void UpdateDownloaderTest::fileNamesStayInTheFolder_data()
{
    QTest::addColumn<QString>("digest");
    QTest::addColumn<QString>("name");

    // The name takes the first 12 characters of the digest: 9f86d081884c7d65 becomes 9f86d081884c.
    QTest::newRow("hex") << "9f86d081884c7d65" << "velmoranthix-2.1.0+40-9f86d081884c.msix";
    // Slashes become underscores while dots may stay, as dots alone do not lead out of a folder.
    QTest::newRow("slashes and dots") << "../../evil" << "velmoranthix-2.1.0+40-.._.._evil.msix";
    // The text is c:\x\y. The colon and both backslashes are replaced one by one, which gives
    // c__x_y.
    QTest::newRow("backslash and colon") << "c:\\x\\y" << "velmoranthix-2.1.0+40-c__x_y.msix";
    QTest::newRow("non-ASCII") << QStringLiteral("\u00e4b") << "velmoranthix-2.1.0+40-_b.msix";
}

void UpdateDownloaderTest::fileNamesStayInTheFolder()
{
    QFETCH(QString, digest);
    QFETCH(QString, name);
    UpdateRelease release = releaseOf(payload(10));
    // The digest comes from the release description and becomes part of a file name, so it is
    // treated as arbitrary text here.
    release.sha256 = digest;
    const QString target = targetFile(m_folder, release);
    QCOMPARE(QFileInfo(target).fileName(), name);
    // Compares the parent folder, which would differ if a separator had survived in the name.
    QCOMPARE(QFileInfo(target).absolutePath(), QFileInfo(m_folder).absoluteFilePath());
    QCOMPARE(partFile(m_folder, release), target + ".part");
}

void UpdateDownloaderTest::speedMeter()
{
    SteppedClock stepped;
    SpeedMeter meter(stepped.clock());
    // Sets the first sample, 0 bytes at the current time. One sample alone gives no speed.
    meter.start(0);
    QCOMPARE(meter.bytesPerSecond(), std::nullopt);
    stepped.advance(150);
    meter.add(150000);
    QCOMPARE(meter.bytesPerSecond(), std::nullopt); // all within 200 ms

    // A steady 1 MB per second for ten seconds, a sample every 100 ms.
    meter.start(0);
    // After the loop the samples from 7.0 to 10.0 seconds are left, both ends included, which
    // makes the 31 expected below.
    for (int i = 1; i <= 100; ++i) {
        stepped.advance(100);
        meter.add(qint64(i) * 100000);
    }
    // Only the last 3 s remain (the samples 3 s old and younger).
    QCOMPARE(meter.sampleCount(), 31);
    QVERIFY(meter.bytesPerSecond().has_value());
    // From 7,000,000 to 10,000,000 bytes in 3 seconds is 1,000,000 per second.
    QVERIFY(qAbs(*meter.bytesPerSecond() - 1e6) < 1.0);

    // After a long pause the two newest samples remain and still give a speed.
    stepped.advance(10000);
    // The sample before this one is 10 seconds old, beyond the window of 3. It is kept all the
    // same, as a speed needs two points: 500,000 bytes in 10 seconds are 50,000 per second.
    meter.add(10000000 + 500000);
    QCOMPARE(meter.sampleCount(), 2);
    QVERIFY(qAbs(*meter.bytesPerSecond() - 50000.0) < 1.0);
}

void UpdateDownloaderTest::progressValues()
{
    QCOMPARE((DownloadProgress{50, 200, std::nullopt}).fraction(), 0.25);
    // A total of 0 gives 0 and not a division by zero.
    QCOMPARE((DownloadProgress{50, 0, std::nullopt}).fraction(), 0.0);
    // More than the total, or less than nothing as in the next line, is limited to the range from
    // 0 to 1.
    QCOMPARE((DownloadProgress{300, 200, std::nullopt}).fraction(), 1.0);
    QCOMPARE((DownloadProgress{-5, 200, std::nullopt}).fraction(), 0.0);

    // Without a speed, or with one of 0 as in the next line, there is no estimate instead of an
    // endless one.
    QCOMPARE((DownloadProgress{50, 200, std::nullopt}).remaining(), std::nullopt);
    QCOMPARE((DownloadProgress{50, 200, 0.0}).remaining(), std::nullopt);
    // 3000 bytes are left at 1000 per second, so 3 seconds.
    QCOMPARE((DownloadProgress{1000, 4000, 1000.0}).remaining(), std::chrono::milliseconds(3000));
    QCOMPARE((DownloadProgress{0, 1000, 3000.0}).remaining(), std::chrono::milliseconds(333));
    // More received than announced leaves nothing to wait for, not a negative time.
    QCOMPARE((DownloadProgress{5000, 4000, 1000.0}).remaining(), std::chrono::milliseconds(0));
}

void UpdateDownloaderTest::wording_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");

    using std::chrono::milliseconds;
    QTest::newRow("1023 B") << formatBytes(1023) << "1023 B";
    QTest::newRow("1 KB") << formatBytes(1024) << "1 KB";
    // The unit is chosen before rounding: one byte below 1 MB is still counted in KB, and 1023.999
    // is then rounded to 1024.
    QTest::newRow("1024 KB") << formatBytes(1048575) << "1024 KB";
    QTest::newRow("1,0 MB") << formatBytes(1048576) << "1,0 MB";
    QTest::newRow("1,5 MB") << formatBytes(1572864) << "1,5 MB";
    QTest::newRow("1,00 GB") << formatBytes(1073741824) << "1,00 GB";
    // 5000 GB are written without a separator for the thousands; the comma marks the decimals.
    QTest::newRow("no grouping") << formatBytes(5000LL * 1073741824LL) << "5000,00 GB";
    // 1536.4 bytes are 1.5004 KB, and whole KB are rounded to the nearest, so 2.
    QTest::newRow("speed") << formatSpeed(1536.4) << "2 KB/s";
    // Times are rounded up and start at 1 second, so the text does not promise 0 seconds while
    // something is left.
    QTest::newRow("0.2 s") << formatRemaining(milliseconds(200)) << "noch ca. 1 s";
    QTest::newRow("0 s") << formatRemaining(milliseconds(0)) << "noch ca. 1 s";
    QTest::newRow("58.1 s") << formatRemaining(milliseconds(58100)) << "noch ca. 59 s";
    QTest::newRow("60 s") << formatRemaining(milliseconds(60000)) << "noch ca. 1 min";
    // One second more than a minute already counts as the second minute.
    QTest::newRow("61 s") << formatRemaining(milliseconds(61000)) << "noch ca. 2 min";
    QTest::newRow("3600 s") << formatRemaining(milliseconds(3600000)) << "noch ca. 1 h";
    // 3601 seconds are rounded up to 61 minutes and then split into hours and minutes.
    QTest::newRow("3601 s") << formatRemaining(milliseconds(3601000)) << "noch ca. 1 h 1 min";
    // Percentages are cut and not rounded, so 100 % does not appear before the end.
    QTest::newRow("0.999") << formatPercent(0.999) << "99 %";
    QTest::newRow("1.2") << formatPercent(1.2) << "100 %";
    QTest::newRow("negative") << formatPercent(-0.1) << "0 %";
    // As a double, 0.29 * 100 is slightly less than 29, and cutting it directly would give 28.
    QTest::newRow("0.29 is not 28") << formatPercent(0.29) << "29 %";
    QTest::newRow("progress, all pieces")
        << formatDownloadProgress({1048576, 4194304, 1048576.0}) << "1,0 MB von 4,0 MB · 1,0 MB/s · noch ca. 3 s";
    QTest::newRow("progress without speed") << formatDownloadProgress({512, 2048, std::nullopt}) << "512 B von 2 KB";
    // Nothing is left to load, so the time is omitted although a speed is known.
    QTest::newRow("progress done") << formatDownloadProgress({2048, 2048, 1024.0}) << "2 KB von 2 KB · 1 KB/s";
}

void UpdateDownloaderTest::wording()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

void UpdateDownloaderTest::failureTexts()
{
    // The detail x does not appear in the text: for the network it is of no use to the reader. The
    // same holds for the storage failure below.
    QCOMPARE(describeDownloadFailure(UpdateDownloadException(DownloadFailure::Network, QStringLiteral("x"))),
             QStringLiteral("Der Download wurde unterbrochen – bitte die Internetverbindung prüfen und erneut versuchen."));
    QCOMPARE(describeDownloadFailure(UpdateDownloadException(DownloadFailure::Corrupt)),
             QStringLiteral("Download beschädigt, bitte erneut versuchen."));
    // For the server the detail is shown in brackets, and the brackets vanish with it in the next
    // case.
    QCOMPARE(describeDownloadFailure(UpdateDownloadException(DownloadFailure::Server, QStringLiteral("HTTP 503"))),
             QStringLiteral("Der Update-Server liefert die Datei gerade nicht (HTTP 503) – bitte später erneut versuchen."));
    QCOMPARE(describeDownloadFailure(UpdateDownloadException(DownloadFailure::Server)),
             QStringLiteral("Der Update-Server liefert die Datei gerade nicht – bitte später erneut versuchen."));
    QCOMPARE(describeDownloadFailure(UpdateDownloadException(DownloadFailure::Storage, QStringLiteral("voll"))),
             QStringLiteral("Die Datei konnte nicht gespeichert werden – ist genug Speicherplatz frei?"));

    // The form for logs, with the detail after a colon if there is one. It is not the text shown
    // to the user.
    QCOMPARE(UpdateDownloadException(DownloadFailure::Network, QStringLiteral("Zeitüberschreitung")).toString(),
             QStringLiteral("UpdateDownloadException(DownloadFailure.network: Zeitüberschreitung)"));
    QCOMPARE(UpdateDownloadException(DownloadFailure::Corrupt).toString(),
             QStringLiteral("UpdateDownloadException(DownloadFailure.corrupt)"));
}

VELMORANTHIX_TEST_GUILESS_MAIN(UpdateDownloaderTest)

} // namespace update_downloader_test
#include "update_downloader_test.moc"
