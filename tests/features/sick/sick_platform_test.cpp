// The phone and file services: the tel rule, the size limit checked before
// reading, the bare file name, and a cancelled file dialog.

#include "features/sick/sick_platform.h"

#include "core/printing/external_links.h"

#include "support/fake_platform.h"
#include "support/test_main.h"
#include "support/wait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace sick_platform_test {

using namespace Qt::StringLiterals;

namespace {

// Tests the phone launcher with a fake link launcher, the reading of picked files with real files
// in a temporary folder, and the picker with a real file dialog that gets rejected. The first two
// run from data rows covering accepted and refused input. Asynchronous calls are run to their end
// through waitUntil, either in await, which hands back the plain value, or by hand where the test
// has to act on the dialog while the call is pending.
template<typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    [](QCoro::Task<T> task, std::optional<T> *result) -> QCoro::Task<void> {
        *result = co_await std::move(task);
    }(std::move(task), &result);
    // QVERIFY returns without a value on failure, which a function returning T does not allow, so
    // it sits in a void lambda. After a timeout the test is marked failed and the next line gives
    // a default T.
    [&] { QVERIFY(testing_support::waitUntil([&] { return result.has_value(); })); }();
    return result.value_or(T{});
}

QString writeFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Sets the length without writing content, which is enough since the tests compare sizes, not
    // bytes.
    file.resize(size);
    return path;
}

} // namespace

class SickPlatformTest final : public QObject {
    Q_OBJECT

private slots:
    void phoneLauncherFollowsTheTelRule_data();
    void phoneLauncherFollowsTheTelRule();
    void sizeIsCheckedBeforeReading_data();
    void sizeIsCheckedBeforeReading();
    void cancelledDialogGivesNothing();
};

void SickPlatformTest::phoneLauncherFollowsTheTelRule_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("link");
    // The accepted link has its spaces removed but keeps the leading plus.
    QTest::newRow("raw number") << u"+43 664 1234567"_s << true << u"tel:+436641234567"_s;
    QTest::newRow("letters refused") << u"0664-HILFE"_s << false << QString();
    QTest::newRow("a scheme refused") << u"javascript:alert(1)"_s << false << QString();
}

void SickPlatformTest::phoneLauncherFollowsTheTelRule()
{
    QFETCH(QString, number);
    QFETCH(bool, accepted);
    QFETCH(QString, link);
    // Records the links it is asked to open, so no real phone application starts.
    const auto launcher = std::make_shared<testing_support::FakeLinkLauncher>();
    UrlPhoneLauncher phone(std::make_shared<UrlLauncherLinks>(launcher));
    QCOMPARE(await(phone.call(number)), accepted);
    if (accepted) {
        QCOMPARE(launcher->opened.size(), 1);
        QCOMPARE(launcher->opened.first().toString(), link);
    } else {
        // A refused number must not reach the launcher at all; the false result alone would not
        // show that.
        QVERIFY(launcher->opened.isEmpty());
    }
}

void SickPlatformTest::sizeIsCheckedBeforeReading_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("error");
    // The limit is inclusive: exactly kSickFileMaxBytes is read, one byte more is refused.
    QTest::newRow("the limit") << kSickFileMaxBytes << true << QString();
    QTest::newRow("one byte over") << kSickFileMaxBytes + 1 << true << u"Die Datei ist zu groß (höchstens 10 MB)."_s;
    // Not readable: refused by size, so it was never opened.
    QTest::newRow("over and unreadable") << kSickFileMaxBytes + 1 << false
                                         << u"Die Datei ist zu groß (höchstens 10 MB)."_s;
    // Well below the limit, so the size check passes and the refusal comes from reading.
    QTest::newRow("unreadable") << qint64(10) << false << u"Die Datei kann nicht gelesen werden."_s;
}

void SickPlatformTest::sizeIsCheckedBeforeReading()
{
    QFETCH(qint64, size);
    QFETCH(bool, readable);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QString path;
    // Only the small unreadable case uses a folder. The oversized one needs a real file, because
    // its size has to be what is refused.
    if (!readable && size <= kSickFileMaxBytes) {
        // A folder under the file's name: no rights open it as a file, so
        // the refusal is the same for every user.
        path = dir.filePath(u"Attest März.pdf"_s);
        QVERIFY(QDir().mkpath(path));
    } else {
        path = writeFile(dir, u"Attest März.pdf"_s, size);
        QVERIFY(!path.isEmpty());
        if (!readable)
            QFile::setPermissions(path, QFileDevice::WriteOwner);
    }
    try {
        const SickPickedFile file = readSickFile(path);
        // Reached only if nothing was thrown, so a row that expects an error fails here.
        QVERIFY(error.isEmpty());
        QCOMPARE(file.bytes.size(), size);
        QCOMPARE(file.name, u"Attest März.pdf"_s);
    } catch (const SickPickError &e) {
        // In a row that expects success, error is empty and any thrown message fails the
        // comparison.
        QCOMPARE(e.message(), error);
    }
}

void SickPlatformTest::cancelledDialogGivesNothing()
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    ImagePickerSickFilePicker picker;
    // The outer optional says the pick has finished, the inner one whether a file was chosen.
    std::optional<std::optional<SickPickedFile>> result;
    [](QCoro::Task<std::optional<SickPickedFile>> task,
       std::optional<std::optional<SickPickedFile>> *result) -> QCoro::Task<void> {
        *result = co_await std::move(task);
    }(picker.pick(&window, SickFileSource::File), &result);
    QFileDialog *dialog = nullptr;
    QVERIFY(testing_support::waitUntil([&] {
        // The dialog is a child of the given window and is polled for, as it need not exist yet
        // when pick first suspends.
        dialog = window.findChild<QFileDialog *>(u"sick-file-dialog"_s);
        return dialog != nullptr;
    }));
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    dialog->reject();
    QVERIFY(testing_support::waitUntil([&] { return result.has_value(); }));
    // Finished, but with no file: cancelling is an empty result, not an error.
    QVERIFY(!result->has_value());
}

VELMORANTHIX_TEST_MAIN(SickPlatformTest)

} // namespace sick_platform_test
#include "sick_platform_test.moc"
