/*
 * Pins down how version texts are read, printed and ordered, and how a version is put together
 * from a build number or a Windows package name. The table-driven tests take their rows from the
 * slot of the same name ending in _data, which Qt Test runs first. Absent input travels through
 * the tables as an empty optional, so it stays distinct from an empty string. Tests that need a
 * valid version get it from one helper, which stops the run on a bad text. The tests share no
 * state, so one can be run or changed alone.
 */
#include "core/updates/app_version.h"

#include "support/test_main.h"

#include <QSet>
#include <QTest>

#include <optional>

namespace app_version_test {

using OptText = std::optional<QString>;
using OptInt = std::optional<int>;

namespace {

// For texts the test itself relies on. qFatal ends the whole run, so a mistyped literal is named
// at once instead of an empty optional being dereferenced.
AppVersion parsed(const QString &text)
{
    const auto version = AppVersion::tryParse(text);
    if (!version)
        qFatal("not a version: %s", qPrintable(text));
    return *version;
}

} // namespace

class AppVersionTest : public QObject {
    Q_OBJECT

private slots:
    void tryParse_data();
    void tryParse();
    void texts_data();
    void texts();
    void compareVersion_data();
    void compareVersion();
    void preReleaseOrder();
    void equalityIsByText();
    void buildNumbers();
    void fromParts_data();
    void fromParts();
    void packageVersionFromFullName_data();
    void packageVersionFromFullName();
    void installedVersion_data();
    void installedVersion();
    void isPackagedExecutable_data();
    void isPackagedExecutable();
};

void AppVersionTest::tryParse_data()
{
    // A column's type must be exactly the one its rows stream and QFETCH names, which Qt Test
    // checks only at run time. A bare literal is stored as a QString, hence the explicit OptText
    // and OptInt in the rows.
    QTest::addColumn<OptText>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("parts");
    QTest::addColumn<OptText>("label");
    QTest::addColumn<OptInt>("build");

    QTest::newRow("leading v") << OptText("v1.2") << true << "1,2" << OptText() << OptInt();
    // Blanks and tabs at both ends are dropped, the hyphen starts the label and the plus sign
    // starts the build.
    QTest::newRow("blanks, label and build") << OptText("  2.0.0-rc.1+7 \t") << true << "2,0,0" << OptText("rc.1") << OptInt(7);
    QTest::newRow("four parts") << OptText("1.0.12.0") << true << "1,0,12,0" << OptText() << OptInt();
    // Nine digits still fit a 32-bit int. The limit goes by length, not value: 1234567890 would
    // fit too, but the ten-digit row below is refused.
    QTest::newRow("nine digits") << OptText("999999999") << true << "999999999" << OptText() << OptInt();
    QTest::newRow("five parts") << OptText("1.2.3.4.5") << false << "" << OptText() << OptInt();
    QTest::newRow("empty label") << OptText("1.2.3-") << false << "" << OptText() << OptInt();
    QTest::newRow("build not a number") << OptText("1.2.3+x") << false << "" << OptText() << OptInt();
    QTest::newRow("ten digits") << OptText("1.1234567890") << false << "" << OptText() << OptInt();
    QTest::newRow("capital V") << OptText("V1.2") << false << "" << OptText() << OptInt();
    QTest::newRow("label of 41") << OptText("1.0-" + QString(41, u'a')) << false << "" << OptText() << OptInt();
    // \d must not take other scripts' digits: Arabic-Indic one.
    QTest::newRow("non-ASCII digit") << OptText(QStringLiteral("1.\u0661")) << false << "" << OptText() << OptInt();
    QTest::newRow("empty") << OptText("") << false << "" << OptText() << OptInt();
    QTest::newRow("absent") << OptText() << false << "" << OptText() << OptInt();
}

void AppVersionTest::tryParse()
{
    QFETCH(OptText, text);
    QFETCH(bool, valid);
    const auto version = AppVersion::tryParse(text);
    QCOMPARE(version.has_value(), valid);
    // A refused text has nothing to take apart, and the other columns of such a row are only
    // fillers.
    if (!valid)
        return;
    QFETCH(QString, parts);
    QFETCH(OptText, label);
    QFETCH(OptInt, build);
    QStringList got;
    // Joining the parts checks their number as well as their values: 1.2 must give "1,2", not
    // "1,2,0".
    for (const int part : version->parts())
        got.append(QString::number(part));
    QCOMPARE(got.join(u','), parts);
    QCOMPARE(version->preRelease(), label);
    QCOMPARE(version->build(), build);
}

void AppVersionTest::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("withBuild");
    QTest::addColumn<QString>("string");

    QTest::newRow("label and build") << "2.4.1-rc.2+37" << "2.4.1-rc.2" << "2.4.1-rc.2 (37)" << "2.4.1-rc.2+37";
    QTest::newRow("beta with build") << "1.2.3-beta+4" << "1.2.3-beta" << "1.2.3-beta (4)" << "1.2.3-beta+4";
    QTest::newRow("plain") << "v1.0" << "1.0" << "1.0" << "1.0";
    // Parts are kept as numbers, so the zeros are gone when the text is built again, as is a
    // leading v.
    QTest::newRow("leading zeros") << "01.002" << "1.2" << "1.2" << "1.2";
}

void AppVersionTest::texts()
{
    QFETCH(QString, text);
    const AppVersion version = parsed(text);
    // QTEST reads the expected value from the named column itself, so these columns need no
    // QFETCH.
    QTEST(version.display(), "display");
    QTEST(version.displayWithBuild(), "withBuild");
    QTEST(version.toString(), "string");
}

void AppVersionTest::compareVersion_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    QTest::newRow("missing parts are 0") << "1.0" << "1.0.0" << 0;
    QTest::newRow("numeric, not textual") << "1.10" << "1.9" << 1;
    QTest::newRow("later part decides") << "1.2.3" << "1.2.4" << -1;
    QTest::newRow("release above pre-release") << "1.0.0" << "1.0.0-rc.1" << 1;
    QTest::newRow("pre-release below release") << "1.0.0-rc.1" << "1.0.0" << -1;
    QTest::newRow("build ignored") << "1.2.3+99" << "1.2.3+1" << 0;
    QTest::newRow("numeric identifiers by value") << "1.0-rc.10" << "1.0-rc.9" << 1;
    // Too long for 64 bits, still compared by value.
    QTest::newRow("long numeric identifiers") << "1.0-99999999999999999999" << "1.0-100000000000000000000" << -1;
    // By value 007 is 7, so the labels tie, though as texts they differ.
    QTest::newRow("leading zeros in identifiers") << "1.0-rc.007" << "1.0-rc.7" << 0;
}

void AppVersionTest::compareVersion()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    const int forward = parsed(a).compareVersion(parsed(b));
    const int backward = parsed(b).compareVersion(parsed(a));
    // Only the sign of the result counts. The difference of the two tests turns 5 into 1, -3 into
    // -1 and leaves 0 as it is.
    QCOMPARE((forward > 0) - (forward < 0), expected);
    // Swapping the sides must flip the sign, or sorting by this order would be undefined.
    QCOMPARE((backward > 0) - (backward < 0), -expected);
}

void AppVersionTest::preReleaseOrder()
{
    // Lowest first, and the loops rely on that. Neighbours show one rule each: a shorter label
    // comes before its extension, a number before a word, 2 before 11, and the release after its
    // pre-releases.
    const QStringList ordered{"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                              "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0"};
    // Runs through all 64 pairs, not just neighbours, so each text is also compared with itself
    // and in both directions.
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        for (qsizetype j = 0; j < ordered.size(); ++j) {
            const int result = parsed(ordered[i]).compareVersion(parsed(ordered[j]));
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            QVERIFY2((result > 0) - (result < 0) == expected, qPrintable(ordered[i] + " vs " + ordered[j]));
        }
    }
}

// A compareVersion result of 0 does not mean equal: 1.0 and 1.0.0 tie in order, yet remain two
// different values.
void AppVersionTest::equalityIsByText()
{
    const AppVersion short_ = parsed("1.0");
    const AppVersion long_ = parsed("1.0.0");
    QCOMPARE(short_.compareVersion(long_), 0);
    QVERIFY(!(short_ == long_));
    QCOMPARE(short_.toString(), QStringLiteral("1.0"));
    QCOMPARE(long_.toString(), QStringLiteral("1.0.0"));
    QVERIFY(parsed("v1.0") == short_);

    // Four go in and three stay: v1.0 falls together with 1.0, while 1.0.0 and 1.0+1 count as
    // values of their own.
    const QSet<AppVersion> set{short_, long_, parsed("v1.0"), parsed("1.0+1")};
    QCOMPARE(set.size(), 3);
    // Equal versions must hash alike, or QSet would keep both.
    QCOMPARE(qHash(short_), qHash(parsed("1.0")));
}

void AppVersionTest::buildNumbers()
{
    const AppVersion five = parsed("1.2.3+5");
    const AppVersion twelve = parsed("1.2.3+12");
    const AppVersion none = parsed("1.2.3");
    QCOMPARE(five.compareVersion(twelve), 0);
    // Builds compare as numbers; as text, 12 would come before 5.
    QVERIFY(five.compareWithBuild(twelve) < 0);
    QVERIFY(twelve.isNewerThan(five));
    QVERIFY(five.isOlderThan(twelve));
    // Without a build on one side, neither is newer.
    QCOMPARE(none.compareWithBuild(twelve), 0);
    // Both directions are false here, so "not newer" must not be read as "older or the same
    // build".
    QVERIFY(!twelve.isNewerThan(none));
    QVERIFY(!none.isNewerThan(twelve));
    // The version decides before the build does.
    QVERIFY(parsed("1.2.4+1").isNewerThan(twelve));

    QCOMPARE(five.withBuild(9).toString(), QStringLiteral("1.2.3+9"));
    // An empty optional keeps the build already there; it does not remove it.
    QCOMPARE(five.withBuild(std::nullopt).toString(), QStringLiteral("1.2.3+5"));
    QCOMPARE(parsed("1.0-rc").withBuild(2).toString(), QStringLiteral("1.0-rc+2"));
}

void AppVersionTest::fromParts_data()
{
    QTest::addColumn<OptText>("version");
    QTest::addColumn<OptText>("build");
    QTest::addColumn<OptText>("expected");

    QTest::newRow("build with blanks") << OptText("1.4.0") << OptText(" 17 ") << OptText("1.4.0+17");
    // An unusable build is dropped and the version still counts, whereas an unusable version
    // leaves no result, however good the build.
    QTest::newRow("build not a number") << OptText("1.4.0") << OptText("abc") << OptText("1.4.0");
    QTest::newRow("no build") << OptText("1.4.0+3") << OptText() << OptText("1.4.0+3");
    QTest::newRow("build replaces") << OptText("1.4.0+3") << OptText("8") << OptText("1.4.0+8");
    QTest::newRow("negative build") << OptText("1.4.0") << OptText("-2") << OptText("1.4.0");
    // The nine-digit limit holds for a build passed separately too.
    QTest::newRow("build of ten digits") << OptText("1.4.0") << OptText("1234567890") << OptText("1.4.0");
    QTest::newRow("bad version") << OptText("1.4.x") << OptText("17") << OptText();
    QTest::newRow("absent version") << OptText() << OptText("17") << OptText();
}

void AppVersionTest::fromParts()
{
    QFETCH(OptText, version);
    QFETCH(OptText, build);
    QFETCH(OptText, expected);
    const auto result = AppVersion::fromParts(version, build);
    QCOMPARE(result ? OptText(result->toString()) : OptText(), expected);
}

void AppVersionTest::packageVersionFromFullName_data()
{
    QTest::addColumn<OptText>("fullName");
    QTest::addColumn<OptText>("expected");

    // Split at the underscores this gives five fields, the fourth one empty between the double
    // underscore. The next row lacks that empty field and is refused.
    QTest::newRow("package name") << OptText("Velmoranthix.App_1.0.12.0_x64__8wekyb3d8bbwe") << OptText("1.0.12.0");
    QTest::newRow("four fields") << OptText("Velmoranthix.App_1.0.12.0_x64_8wekyb3d8bbwe") << OptText();
    QTest::newRow("three numbers") << OptText("Velmoranthix.App_1.0.12_x64__8wekyb3d8bbwe") << OptText();
    // Stricter than tryParse, which takes up to nine digits in a part and also allows a label.
    QTest::newRow("six digits") << OptText("Velmoranthix.App_1.0.123456.0_x64__p") << OptText();
    QTest::newRow("label") << OptText("Velmoranthix.App_1.0.1.0-rc_x64__p") << OptText();
    QTest::newRow("absent") << OptText() << OptText();
}

void AppVersionTest::packageVersionFromFullName()
{
    QFETCH(OptText, fullName);
    QFETCH(OptText, expected);
    // The leading colons are needed: inside the class the plain name finds the test slot, which
    // hides the function under test.
    const auto version = ::packageVersionFromFullName(fullName);
    QCOMPARE(version ? OptText(version->toString()) : OptText(), expected);
}

void AppVersionTest::installedVersion_data()
{
    QTest::addColumn<OptText>("build");
    QTest::addColumn<OptText>("version");
    QTest::addColumn<OptText>("fullName");
    QTest::addColumn<QString>("expected");

    // A usable package name wins outright: neither the 1.4.0 nor the build 17 shows in the result.
    QTest::newRow("package name first") << OptText("17") << OptText("1.4.0") << OptText("App_2.0.1.0_x64__p") << "2.0.1.0";
    QTest::newRow("name unusable") << OptText(" 17 ") << OptText("1.4.0") << OptText("App_1.0.12_x64__p") << "1.4.0+17";
    QTest::newRow("no name") << OptText() << OptText("1.4.0") << OptText() << "1.4.0";
    // With no usable source the result is the fixed 1.0.1, so callers always get a version.
    QTest::newRow("nothing usable") << OptText("abc") << OptText("junk") << OptText("junk") << "1.0.1";
    QTest::newRow("nothing at all") << OptText() << OptText() << OptText() << "1.0.1";
}

void AppVersionTest::installedVersion()
{
    QFETCH(OptText, build);
    QFETCH(OptText, version);
    QFETCH(OptText, fullName);
    QTEST(::installedVersion(build, version, fullName).toString(), "expected");
}

void AppVersionTest::isPackagedExecutable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<OptText>("family");
    QTest::addColumn<bool>("expected");

    QTest::newRow("WindowsApps") << R"(C:\Program Files\WindowsApps\App_1.0.0.0_x64__p\velmoranthix.exe)" << OptText() << true;
    QTest::newRow("other case, forward slashes") << "c:/program files/WINDOWSAPPS/app/velmoranthix.exe" << OptText() << true;
    QTest::newRow("user folder") << R"(C:\Users\anna\Velmoranthix\velmoranthix.exe)" << OptText() << false;
    // A family name that is not empty is enough by itself, wherever the program lies; an empty one
    // counts as none.
    QTest::newRow("family name") << R"(C:\Users\anna\Velmoranthix\velmoranthix.exe)" << OptText("App_p") << true;
    QTest::newRow("empty family name") << R"(C:\Users\anna\velmoranthix.exe)" << OptText("") << false;
    // The folder name must match as a whole, so a search for the bare word in the path would
    // wrongly accept this row.
    QTest::newRow("only part of the name") << R"(C:\MyWindowsApps\velmoranthix.exe)" << OptText() << false;
}

void AppVersionTest::isPackagedExecutable()
{
    QFETCH(QString, path);
    QFETCH(OptText, family);
    QTEST(::isPackagedExecutable(path, family), "expected");
}

VELMORANTHIX_TEST_GUILESS_MAIN(AppVersionTest)

} // namespace app_version_test
#include "app_version_test.moc"
