/*
 * Checks a layout that sets items side by side and starts a new line when the next one no longer
 * fits. Children with a fixed size hint make each expected rectangle easy to work out by hand. Two
 * tests drive the layout directly, asking for the height at a width and then laying out at that
 * width, so the promised height and the given places must agree. The last goes through a shown
 * host widget, whose height for a width has to come from its layout.
 */
#include "core/widgets/flow_layout.h"

#include "support/test_main.h"

#include <QTest>
#include <QWidget>

namespace flow_layout_test {


namespace {

// A widget of a fixed preferred size, as the options of a picker are.
class Sized final : public QWidget {
public:
    Sized(int width, int height, int minWidth, QWidget *parent) : QWidget(parent), m_hint(width, height)
    {
        // The minimum is kept apart from the hint, so a test can tell how far an item may be
        // narrowed.
        setMinimumWidth(minWidth);
    }
    [[nodiscard]] QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

} // namespace

class FlowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void wrapsAtTheLineWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QRect>>("geometries");
        QTest::addColumn<int>("height");

        // Three items of 100 × 30 with 8 px between items and lines.
        QTest::newRow("all on one line") << 400
                                         << QList<QRect>{{0, 0, 100, 30}, {108, 0, 100, 30}, {216, 0, 100, 30}} << 30;
        // 3 × 100 + 2 × 8 = 316: no gap is counted after the last item.
        QTest::newRow("exactly three fit") << 316
                                           << QList<QRect>{{0, 0, 100, 30}, {108, 0, 100, 30}, {216, 0, 100, 30}}
                                           << 30;
        // The second line starts at 30 + 8 = 38, and 38 + 30 gives the height of 68.
        QTest::newRow("one pixel less wraps the third") << 315
                                                        << QList<QRect>{{0, 0, 100, 30}, {108, 0, 100, 30}, {0, 38, 100, 30}}
                                                        << 68;
        // Two items would need 208 px, so each gets its own line: 3 × 30 + 2 × 8 = 106.
        QTest::newRow("one per line") << 150 << QList<QRect>{{0, 0, 100, 30}, {0, 38, 100, 30}, {0, 76, 100, 30}} << 106;
        // Never below the minimum width (60), but narrowed to the line.
        QTest::newRow("narrower than an item") << 80 << QList<QRect>{{0, 0, 80, 30}, {0, 38, 80, 30}, {0, 76, 80, 30}}
                                               << 106;
    }

    void wrapsAtTheLineWidth()
    {
        QFETCH(int, width);
        QFETCH(QList<QRect>, geometries);
        QFETCH(int, height);

        QWidget host;
        // No margins are set here and the first item is expected at 0, 0, so the layout has to
        // start out without margins of its own.
        auto *flow = new FlowLayout(8, 8, &host);
        QList<QWidget *> items;
        for (int i = 0; i < 3; ++i) {
            items << new Sized(100, 30, 60, &host);
            flow->addWidget(items.last());
        }
        QCOMPARE(flow->heightForWidth(width), height);
        flow->setGeometry(QRect(0, 0, width, height));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(items.at(i)->geometry(), geometries.at(i));
    }

    void skipsHiddenItemsAndKeepsMargins()
    {
        QWidget host;
        auto *flow = new FlowLayout(8, 8, &host);
        flow->setContentsMargins(10, 5, 10, 5);
        auto *first = new Sized(100, 30, 0, &host);
        auto *hidden = new Sized(100, 30, 0, &host);
        auto *third = new Sized(100, 40, 0, &host);
        flow->addWidget(first);
        flow->addWidget(hidden);
        flow->addWidget(third);
        hidden->hide();
        // 10 + 100 + 8 + 100 + 10: the hidden item takes no room.
        QCOMPARE(flow->heightForWidth(228), 5 + 40 + 5);
        flow->setGeometry(QRect(0, 0, 228, 50));
        QCOMPARE(third->geometry(), QRect(118, 5, 100, 40));
        // The size hint is that of a single line: visible items, one gap and the margins.
        QCOMPARE(flow->sizeHint(), QSize(228, 50));
    }

    // The parent gives the flow the height its width needs.
    void parentLayoutFollowsTheWidth()
    {
        QWidget host;
        auto *flow = new FlowLayout(8, 8, &host);
        for (int i = 0; i < 4; ++i)
            flow->addWidget(new Sized(100, 30, 0, &host));
        host.resize(230, 10);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Two items take 208 px and a third would need 316, so four items make two lines: 30 + 8 +
        // 30 = 68. At 500 px all four fit, as they need 424.
        QCOMPARE(host.heightForWidth(230), 68);
        QCOMPARE(host.heightForWidth(500), 30);
    }
};

VELMORANTHIX_TEST_MAIN(FlowLayoutTest)

} // namespace flow_layout_test
#include "flow_layout_test.moc"
