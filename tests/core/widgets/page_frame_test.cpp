/*
 * Checks where a page puts its content column and how tall the page grows. Each test builds a
 * frame, fills its column layout, shows it at a fixed size and reads back the geometry, waiting
 * where the layout needs a moment to settle. Expected positions are worked out from the 760 px
 * column and the margins. The frame is tried both with its scroll area and without one, inside
 * another layout.
 */
#include "core/theme/design_tokens.h"
#include "core/widgets/page_frame.h"

#include "support/test_main.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// Lets a test data column carry the placement. It stands outside the namespace because it
// specialises a Qt template from the global one.
Q_DECLARE_METATYPE(PageFrame::Placement)

namespace page_frame_test {

using namespace Qt::StringLiterals;

class PageFrameTest : public QObject {
    Q_OBJECT

private slots:
    void columnIsPlacedByTheWidth_data()
    {
        QTest::addColumn<PageFrame::Placement>("placement");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columnX");
        QTest::addColumn<int>("columnWidth");

        // Wide: the column stops at 760; narrow: it fills the room between the 16 px margins.
        QTest::newRow("centred, 1280") << PageFrame::Placement::Centred << 1280 << (1280 - 760) / 2 << 760;
        // 400 minus a 16 px margin on both sides leaves 368 for the column.
        QTest::newRow("centred, 400") << PageFrame::Placement::Centred << 400 << 16 << 400 - 32;
        QTest::newRow("start when wide, 1280") << PageFrame::Placement::StartWhenWide << 1280 << 16 << 760;
        QTest::newRow("start when wide, 400") << PageFrame::Placement::StartWhenWide << 400 << 16 << 400 - 32;
        // Just below the wide layout the column is centred again, just above 760 plus margins.
        QTest::newRow("start when wide, 800") << PageFrame::Placement::StartWhenWide << 800 << 20 << 760;
        // The tightest full-width case: 760 + 2 * 16 = 792, so centring and the margin give the
        // same x.
        QTest::newRow("centred, 792") << PageFrame::Placement::Centred << 792 << 16 << 760;
    }

    void columnIsPlacedByTheWidth()
    {
        QFETCH(PageFrame::Placement, placement);
        QFETCH(int, width);
        QFETCH(int, columnX);
        QFETCH(int, columnWidth);

        PageFrame frame(PageFrame::Options{.placement = placement});
        frame.columnLayout()->addWidget(new QLabel(u"Inhalt"_s));
        frame.columnLayout()->addStretch(1);
        frame.resize(width, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        QTRY_COMPARE(frame.column()->width(), columnWidth);
        QCOMPARE(frame.column()->mapTo(&frame, QPoint(0, 0)), QPoint(columnX, 16));
        QCOMPARE(DesignTokens::kPageColumnWidth, 760);

        // A window that grows moves the column without a rebuild.
        QWidget *column = frame.column();
        // Even the narrowest row, 400, grows to 1000, which leaves 968 between the margins, so
        // every row ends at 760.
        frame.resize(width + 600, 700);
        QTRY_COMPARE(frame.column()->width(), 760);
        QCOMPARE(frame.column(), column);
    }

    // The column's wrapped text sets the page's height: nothing is cut off at the foot.
    void wrappedTextSetsTheScrollHeight()
    {
        PageFrame frame;
        auto *label = new QLabel(QString(u"Ein langer Absatz, der umbricht. "_s).repeated(80));
        label->setWordWrap(true);
        frame.columnLayout()->addWidget(label);
        frame.resize(400, 300);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        QTRY_VERIFY(frame.scrollArea()->verticalScrollBar()->maximum() > 0);
        QWidget *page = frame.scrollArea()->widget();
        // The label must get the full height its wrapped text needs at its final width; the page
        // then adds 16 px above and 24 px below.
        QTRY_COMPARE(label->height(), label->heightForWidth(label->width()));
        QCOMPARE(page->height(), 16 + label->height() + 24);
    }

    void columnWithoutScrolling()
    {
        QWidget outer;
        auto *layout = new QVBoxLayout(&outer);
        layout->setContentsMargins(0, 0, 0, 0);
        // Without margins and scrolling there is no scroll area, yet the column keeps its limit
        // and is centred: (1280 - 760) / 2 = 260. The outer layout makes the frame a child of the
        // window, which deletes it.
        auto *frame = new PageFrame(PageFrame::Options{.margins = QMargins(), .scrolls = false});
        layout->addWidget(frame);
        outer.resize(1280, 400);
        outer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&outer));
        QVERIFY(!frame->scrollArea());
        QTRY_COMPARE(frame->column()->geometry().width(), 760);
        QCOMPARE(frame->column()->mapTo(&outer, QPoint(0, 0)).x(), (1280 - 760) / 2);
    }
};

VELMORANTHIX_TEST_MAIN(PageFrameTest)

} // namespace page_frame_test
#include "page_frame_test.moc"
