#include "host/run_host.h"

#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace data_dir_test {

// Which folders the program takes from where it lies: an installation
// (<prefix>/bin beside <prefix>/lib/<multiarch>/velmoranthix for the modules
// and <prefix>/share/velmoranthix for the data) or a build folder (bin/data).
class DataDirTest : public QObject {
    Q_OBJECT

private:
    // Makes folder (relative to the prefix) and, when asked, a libapp.so in it.
    static void lay(const QDir &prefix, const QString &folder, bool withLibrary)
    {
        QVERIFY(prefix.mkpath(folder));
        if (!withLibrary)
            return;
        QFile library(prefix.filePath(folder + QStringLiteral("/libapp.so")));
        QVERIFY(library.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    void takesTheInstalledLayoutFirst_data()
    {
        QTest::addColumn<bool>("installedLibrary");
        QTest::addColumn<bool>("builtLibrary");
        QTest::addColumn<bool>("expectInstalled");
        QTest::addColumn<QString>("log");
        // Each row lays out both folders; a folder without the library (a
        // half-removed package) does not count.
        QTest::newRow("installed") << true << false << true << QStringLiteral("Programmdaten der Installation: ");
        QTest::newRow("build folder") << false << true << false << QStringLiteral("Programmdaten des Build-Ordners: ");
        QTest::newRow("both: the installation") << true << true << true << QStringLiteral("Programmdaten der Installation: ");
        QTest::newRow("neither: the build folder, for the load's error")
            << false << false << false << QStringLiteral("Keine Programmdaten gefunden in: ");
    }
    void takesTheInstalledLayoutFirst()
    {
        QFETCH(bool, installedLibrary);
        QFETCH(bool, builtLibrary);
        QFETCH(bool, expectInstalled);
        QFETCH(QString, log);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir prefix(root.path());
        QVERIFY(prefix.mkpath(QStringLiteral("bin")));
        const QString programDir = prefix.filePath(QStringLiteral("bin"));
        const QString installedModules =
            QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(VELMORANTHIX_INSTALLED_MODULES_FROM_BIN)));
        const QString installedData =
            QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(VELMORANTHIX_INSTALLED_DATA_FROM_BIN)));
        lay(QDir(programDir), QStringLiteral(VELMORANTHIX_INSTALLED_MODULES_FROM_BIN), installedLibrary);
        lay(QDir(programDir), QStringLiteral(VELMORANTHIX_INSTALLED_DATA_FROM_BIN), false);
        lay(QDir(programDir), QStringLiteral("data"), builtLibrary);
        // Both installed folders lie under the prefix, never inside bin/, and
        // the modules under lib/, where no ldconfig looks at them, apart from the data.
        for (const QString &installed : {installedModules, installedData}) {
            QVERIFY(installed.startsWith(prefix.path() + QLatin1Char('/')));
            QVERIFY(!installed.startsWith(programDir + QLatin1Char('/')));
        }
        QVERIFY(installedModules.startsWith(prefix.filePath(QStringLiteral("lib/"))));
        QVERIFY(installedData.startsWith(prefix.filePath(QStringLiteral("share/"))));
        const QString built = QDir(programDir).filePath(QStringLiteral("data"));
        const DataFolders expected = expectInstalled ? DataFolders{installedModules, installedData} : DataFolders{built, built};
        QTest::ignoreMessage(expectInstalled || builtLibrary ? QtInfoMsg : QtWarningMsg,
                             QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(log)));
        const DataFolders found = findDataFolders(programDir);
        QCOMPARE(found.modules, expected.modules);
        QCOMPARE(found.data, expected.data);
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(DataDirTest)

} // namespace data_dir_test
#include "data_dir_test.moc"
