/*
 * Checks the placeholders shown while content loads: how many columns the roster draws, when the
 * pulse runs, what is announced, and which skeleton the loading view picks. The widgets are built
 * without a surrounding page, sized by hand and then asked for their state or searched for
 * children. The reduced-motion request is shared by the whole process, so it is reset after each
 * test.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/state_views.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace skeletons_test {

using namespace testing_support;

class SkeletonsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void rosterColumnsFollowTheWidth_data();
    void rosterColumnsFollowTheWidth();
    void pulseRunsUnlessMotionIsReduced();
    void labelIsAnnouncedNeverDrawn();
    void placeholdersAreClippedNotScrolled();
    void loadingViewPicksTheVariantsSkeleton_data();
    void loadingViewPicksTheVariantsSkeleton();
};

void SkeletonsTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // Static, so that the theme stays valid after this function has returned.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
}

// Qt Test runs this after each test function, also after a failed one. The pulse test ends with
// reduced motion requested, and without the reset that would carry over into the tests after it.
void SkeletonsTest::cleanup()
{
    ReducedMotion::setRequested(false);
}

void SkeletonsTest::rosterColumnsFollowTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    // The rows fit (width − 120) / 38, rounded down and held between 4 and 31. A width of 200
    // gives 2 and is raised to 4, 500 gives 10, and 2000 gives 49 and is cut to 31.
    QTest::newRow("200 wide: never fewer than 4") << 200 << 4;
    QTest::newRow("500 wide") << 500 << 10;
    QTest::newRow("2000 wide: never more than 31") << 2000 << 31;
    // 120 + 11 × 38 = 538 is the first width with room for 11 columns; at 537 it is still 10.
    QTest::newRow("exactly one more column") << 120 + 11 * 38 << 11;
    QTest::newRow("one pixel short of it") << 120 + 11 * 38 - 1 << 10;
}

void SkeletonsTest::rosterColumnsFollowTheWidth()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(SkeletonRoster::columnsForWidth(width), columns);

    // The widget measures the width inside its outer spacing.
    SkeletonRoster roster(10, 12);
    // The 24 added here make up for that spacing, so a table width of 500 means a widget 524 wide.
    roster.resize(width + 24, 400);
    roster.show();
    QCOMPARE(roster.columnCount(), columns);
}

void SkeletonsTest::pulseRunsUnlessMotionIsReduced()
{
    auto *shape = new SkeletonBox(40, 20);
    SkeletonPulse pulse(shape);
    pulse.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pulse));
    QVERIFY(pulse.isPulsing());
    // The opacity changes over time, so the check is repeated until it has dropped or the time
    // limit of QTRY_VERIFY runs out.
    QTRY_VERIFY(pulse.childOpacity() < 0.99);

    // The switch must reach a pulse that is already running, and at once: nothing is waited for
    // before the checks. Full opacity matters because a pulse stopped halfway would leave the
    // shape faded.
    ReducedMotion::setRequested(true);
    QVERIFY(!pulse.isPulsing());
    QCOMPARE(pulse.childOpacity(), 1.0);

    ReducedMotion::setRequested(false);
    QVERIFY(pulse.isPulsing());

    // Requested before it is shown: static from the start.
    ReducedMotion::setRequested(true);
    SkeletonPulse still(new SkeletonBox(40, 20));
    still.show();
    QVERIFY(!still.isPulsing());
    QCOMPARE(still.childOpacity(), 1.0);
}

void SkeletonsTest::labelIsAnnouncedNeverDrawn()
{
    SkeletonList list(3, QStringLiteral("Tauschanfragen werden geladen"));
    list.resize(400, 300);
    list.show();
    const auto pulses = list.findChildren<SkeletonPulse *>();
    // The whole list has a single pulse, so the label is announced once and not for each of the
    // three rows.
    QCOMPARE(pulses.size(), 1);
    QCOMPARE(pulses.first()->label(), QStringLiteral("Tauschanfragen werden geladen"));
    QVERIFY(list.findChildren<QLabel *>().isEmpty());

    SkeletonRows rows(2);
    // No label was passed, so the default text applies.
    QCOMPARE(rows.findChild<SkeletonPulse *>()->label(), QStringLiteral("Wird geladen …"));
}

void SkeletonsTest::placeholdersAreClippedNotScrolled()
{
    QWidget area;
    auto *layout = new QVBoxLayout(&area);
    // Without margins the list gets exactly the 120 of the area, which the height check below
    // relies on.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *list = new SkeletonList(6);
    layout->addWidget(list);
    area.resize(400, 120);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QVERIFY(list->findChildren<QAbstractScrollArea *>().isEmpty());
    QCOMPARE(list->height(), 120);
    // The content keeps its natural height beyond the area's edge.
    int tallest = 0;
    // The search covers nested children too. One of them must be taller than 300 inside a list of
    // 120, which shows that the content is neither squeezed nor put into a scroll area.
    for (QWidget *child : list->findChildren<QWidget *>())
        tallest = qMax(tallest, child->height());
    QVERIFY2(tallest > 300, qPrintable(QString::number(tallest)));
}

void SkeletonsTest::loadingViewPicksTheVariantsSkeleton_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("className");
    // The names are compared with what the meta object reports, which would include a namespace,
    // so these strings expect the classes in the global one.
    QTest::newRow("list") << int(SkeletonVariant::List) << QStringLiteral("SkeletonList");
    QTest::newRow("cards") << int(SkeletonVariant::Cards) << QStringLiteral("SkeletonCards");
    QTest::newRow("form") << int(SkeletonVariant::Form) << QStringLiteral("SkeletonForm");
    QTest::newRow("roster") << int(SkeletonVariant::Roster) << QStringLiteral("SkeletonRoster");
}

void SkeletonsTest::loadingViewPicksTheVariantsSkeleton()
{
    QFETCH(int, variant);
    QFETCH(QString, className);
    LoadingView view(QStringLiteral("Plan wird geladen"), SkeletonVariant(variant));
    QCOMPARE(QString::fromLatin1(view.skeleton()->metaObject()->className()), className);
    QCOMPARE(view.accessibleName(), QStringLiteral("Plan wird geladen"));
    // The text given to the view must also reach the pulse inside its skeleton and replace the
    // default label there.
    QCOMPARE(view.findChild<SkeletonPulse *>()->label(), QStringLiteral("Plan wird geladen"));
}

VELMORANTHIX_TEST_MAIN(SkeletonsTest)

} // namespace skeletons_test
#include "skeletons_test.moc"
