/*
 * Checks how findings of different severity look, read and react to taps. The painters draw into
 * transparent off-screen images whose pixels are then probed, while the badge, card and tile are
 * built as real widgets and asked for their text, children and click results. Where a test has a
 * companion slot that fills a table, the test fetches its inputs and expected values from there by
 * column name. The expected texts are German and include the exact separators, so a change of
 * wording or format shows up here.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/dashed_rrect_painter.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/severity_marks.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace severity_marks_test {

using namespace testing_support;

namespace {

// Counts even the faintest alpha as paint, so the result only means something for an image that
// started out fully transparent, as blank() provides. It stops at the first painted pixel.
bool paintsAnything(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0)
                return true;
    return false;
}

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // QImage does not initialise its pixels, so without this fill leftover memory could be taken
    // for paint.
    image.fill(Qt::transparent);
    return image;
}

Finding sampleFinding()
{
    Finding finding;
    finding.ruleId = QStringLiteral("R03");
    finding.severity = Severity::Warning;
    // The tags in the title matter to findingTextsArePlain, which expects them to reach the label
    // as literal characters.
    finding.title = QStringLiteral("Ruhezeit <i>knapp</i>");
    finding.message = QStringLiteral("Nur 11 Stunden zwischen zwei Diensten.");
    return finding;
}

} // namespace

// Qt Test calls the private slots itself: initTestCase once before the others, and a slot ending
// in _data before its namesake, which then runs once for each row. The slots share no fields, so
// each test builds its own widgets and images.
class SeverityMarksTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void dashedOutlineOnTooSmallBoxPaintsNothing();
    void dashedOutlineReducesItsRadius();
    void severityPainterRadius_data();
    void severityPainterRadius();
    void cellLookBySeverity();
    void badgeText_data();
    void badgeText();
    void badgeReactsToTaps();
    void pillText_data();
    void pillText();
    void findingContentShowsOnlyWhatItHas_data();
    void findingContentShowsOnlyWhatItHas();
    void findingTextsArePlain();
    void findingTileRunsItsAction();
};

void SeverityMarksTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // The static keeps the theme alive after this function returns, so it stays valid for the
    // later tests even if installAppTheme holds on to a reference.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
}

void SeverityMarksTest::dashedOutlineOnTooSmallBoxPaintsNothing()
{
    const DashedRRectPainter outline =
        DashedRRectPainter::make(QColor(Qt::black), 4, 2, 3, 2, QColor(Qt::red));
    // A stroke 2 wide in a box 2 high leaves 2 − 2 = 0 for the outline, so the path must be empty.
    // The paint call below must then draw nothing at all, not even the red given as the last
    // argument.
    QVERIFY(outline.outline(QRectF(0, 0, 40, 2)).isEmpty());
    QImage image = blank(40, 10);
    QPainter painter(&image);
    outline.paint(painter, QRectF(0, 0, 40, 2));
    // The painter is ended before the image is read, so that all drawing has reached the pixels.
    painter.end();
    QVERIFY(!paintsAnything(image));

    // The same outline in a box 10 high has to leave a mark. Without this half, a painter that
    // never draws would pass the test.
    QImage visible = blank(40, 10);
    QPainter again(&visible);
    outline.paint(again, QRectF(0, 0, 40, 10));
    again.end();
    QVERIFY(paintsAnything(visible));
}

void SeverityMarksTest::dashedOutlineReducesItsRadius()
{
    const DashedRRectPainter outline = DashedRRectPainter::make(QColor(Qt::black), 20, 1, 3, 2);
    QCOMPARE(outline.effectiveRadius(QRectF(0, 0, 40, 11)), 5.0);  // half of 11 − 1
    // Here half of 100 − 1 is 49.5, more than the requested 20, so the radius is kept as asked.
    QCOMPARE(outline.effectiveRadius(QRectF(0, 0, 100, 100)), 20.0);
}

void SeverityMarksTest::severityPainterRadius_data()
{
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<qreal>("radius");
    // The radius is 6 at most and never more than half the shorter side: a height of 8 gives 4, a
    // height of 30 would give 15 and is held at 6, and a width of 5 gives 2.5.
    QTest::newRow("8 high") << QSizeF(40, 8) << 4.0;
    QTest::newRow("roomy") << QSizeF(40, 30) << 6.0;
    QTest::newRow("narrow") << QSizeF(5, 30) << 2.5;
}

void SeverityMarksTest::severityPainterRadius()
{
    QFETCH(QSizeF, box);
    QFETCH(qreal, radius);
    QCOMPARE(SeverityPainter::cornerRadius(box), radius);
}

void SeverityMarksTest::cellLookBySeverity()
{
    const DesignTokens &t = DesignTokens::of();
    const SeverityPainter unclear = SeverityPainter::forCell(Severity::Unclear);
    QVERIFY(unclear.dashed);
    QCOMPARE(unclear.ring, t.cellRing(Severity::Unclear));
    const SeverityPainter info = SeverityPainter::forCell(Severity::Info);
    // An info cell has neither ring nor fill of its own and only names the plain border colour as
    // a fallback. The expected value is wrapped in an optional because QCOMPARE wants the same
    // type on both sides.
    QVERIFY(!info.ring);
    QVERIFY(!info.fill);
    QCOMPARE(info.fallbackRing, std::optional<QColor>(t.border()));
    const SeverityPainter violation = SeverityPainter::forCell(Severity::Violation);
    QVERIFY(!violation.dashed);
    QCOMPARE(violation.fill, t.cellFill(Severity::Violation));

    // A violation frame carries the red badge in its corner, warnings nothing.
    QImage image = blank(40, 30);
    QPainter painter(&image);
    SeverityFrame::paint(painter, QRectF(0, 0, 40, 30), Severity::Violation);
    painter.end();
    // The probe is (28, 8). A circle of radius 6 set 2 in from the top and right edges has its
    // centre at (32, 8), so the point 4 to the left is inside the badge but off its centre. rgb()
    // leaves alpha out of the comparison.
    QCOMPARE(image.pixelColor(40 - 2 - 6 - 4, 2 + 6).rgb(), t.markBand().rgb());
    QImage warning = blank(40, 30);
    QPainter warningPainter(&warning);
    SeverityFrame::paint(warningPainter, QRectF(0, 0, 40, 30), Severity::Warning);
    warningPainter.end();
    // The point (32, 6) would lie inside the badge of a violation. For a warning the cell's own
    // fill has to show there.
    QCOMPARE(warning.pixelColor(40 - 8, 6).rgb(), t.severityFill(Severity::Warning).rgb());
}

void SeverityMarksTest::badgeText_data()
{
    QTest::addColumn<int>("severity");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // Only a count of exactly 1 takes the singular; zero takes the plural, as in "0 Warnungen".
    QTest::newRow("one warning") << int(Severity::Warning) << 1 << QStringLiteral("1 Warnung");
    QTest::newRow("no warnings") << int(Severity::Warning) << 0 << QStringLiteral("0 Warnungen");
    QTest::newRow("two violations") << int(Severity::Violation) << 2 << QStringLiteral("2 Verstöße");
    QTest::newRow("one violation") << int(Severity::Violation) << 1 << QStringLiteral("1 Verstoß");
    QTest::newRow("three notes") << int(Severity::Info) << 3 << QStringLiteral("3 Hinweise");
}

void SeverityMarksTest::badgeText()
{
    QFETCH(int, severity);
    QFETCH(int, count);
    QFETCH(QString, text);
    SeverityBadge badge(Severity(severity), count);
    QCOMPARE(badge.text(), text);
    QCOMPARE(badge.accessibleName(), text);
    // The two calls differ only in the last flag, so the height difference comes from it: true
    // must give the lower badge.
    QVERIFY(SeverityBadge::measure(Severity(severity), count, true).height()
            < SeverityBadge::measure(Severity(severity), count, false).height());
}

void SeverityMarksTest::badgeReactsToTaps()
{
    int taps = 0;
    SeverityBadge badge(Severity::Violation, 2, false, [&taps] { ++taps; });
    // The badge has no parent layout to size it, so it gets its own hint before the click is sent.
    badge.resize(badge.sizeHint());
    badge.show();
    QVERIFY(click(&badge));
    QCOMPARE(taps, 1);
}

void SeverityMarksTest::pillText_data()
{
    QTest::addColumn<QString>("ruleId");
    QTest::addColumn<QString>("text");
    QTest::newRow("with rule") << QStringLiteral("R07") << QStringLiteral("Verstoß · R07");
    // A null rule id must drop the separator as well as the id.
    QTest::newRow("without rule") << QString() << QStringLiteral("Verstoß");
}

void SeverityMarksTest::pillText()
{
    QFETCH(QString, ruleId);
    QFETCH(QString, text);
    QCOMPARE(severityPillText(Severity::Violation, ruleId), text);
}

void SeverityMarksTest::findingContentShowsOnlyWhatItHas_data()
{
    QTest::addColumn<bool>("withMessage");
    // An optional tells a source that is absent from one that is present but empty. Both must end
    // up showing no source line.
    QTest::addColumn<std::optional<QString>>("source");
    QTest::addColumn<std::optional<QString>>("person");
    QTest::addColumn<bool>("withDate");
    QTest::addColumn<bool>("showDate");
    QTest::addColumn<QString>("meta");
    QTest::addColumn<bool>("sourceShown");

    QTest::newRow("pill row only") << false << std::optional<QString>() << std::optional<QString>() << false << true
                                   << QString() << false;
    QTest::newRow("empty source adds nothing") << true << std::optional<QString>(QString()) << std::optional<QString>()
                                               << false << false << QString() << false;
    QTest::newRow("source") << true << std::optional<QString>(QStringLiteral("KA-AZG § 4")) << std::optional<QString>()
                            << false << false << QString() << true;
    // The date is asked for but the finding has none, so the name stands alone without a trailing
    // separator. The next row sets 5 March 2026, a Thursday, hence "Do".
    QTest::newRow("person without date") << false << std::optional<QString>()
                                         << std::optional<QString>(QStringLiteral("Anna Huber")) << false << true
                                         << QStringLiteral("Anna Huber") << false;
    QTest::newRow("person and date") << false << std::optional<QString>()
                                     << std::optional<QString>(QStringLiteral("Anna Huber")) << true << true
                                     << QStringLiteral("Anna Huber · Do, 05.03.2026") << false;
    QTest::newRow("date not asked for") << false << std::optional<QString>() << std::optional<QString>() << true << false
                                        << QString() << false;
}

void SeverityMarksTest::findingContentShowsOnlyWhatItHas()
{
    QFETCH(bool, withMessage);
    QFETCH(std::optional<QString>, source);
    QFETCH(std::optional<QString>, person);
    QFETCH(bool, withDate);
    QFETCH(bool, showDate);
    QFETCH(QString, meta);
    QFETCH(bool, sourceShown);

    Finding finding = sampleFinding();
    if (!withMessage)
        finding.message.clear();
    finding.source = source;
    if (withDate)
        finding.date = QDate(2026, 3, 5);
    FindingContent content(finding, person, showDate, false);
    QCOMPARE(FindingContent::metaLine(finding, person, showDate), meta);
    // The widget must exist exactly when the text is non-empty, so an empty meta line leaves no
    // blank label behind. Message and source follow the same pattern below.
    QCOMPARE(bool(findWidget(&content, QStringLiteral("finding-meta"))), !meta.isEmpty());
    QCOMPARE(bool(findWidget(&content, QStringLiteral("finding-message"))), withMessage);
    QCOMPARE(bool(findWidget(&content, QStringLiteral("finding-source"))), sourceShown);
    if (sourceShown)
        QCOMPARE(visibleText(findWidget(&content, QStringLiteral("finding-source"))), QStringLiteral("Quelle: KA-AZG § 4"));
}

void SeverityMarksTest::findingTextsArePlain()
{
    FindingCard card(sampleFinding());
    QCOMPARE(card.accessibleName(), QStringLiteral("Warnung"));
    // QLabel's default format guesses whether a text is markup and would render the tags in the
    // sample title. Every label in the card is therefore checked, not only the title.
    for (QLabel *label : card.findChildren<QLabel *>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(visibleText(findWidget(&card, QStringLiteral("finding-title"))), QStringLiteral("Ruhezeit <i>knapp</i>"));
}

void SeverityMarksTest::findingTileRunsItsAction()
{
    int taps = 0;
    FindingTile tile(sampleFinding(), QStringLiteral("Anna Huber"), true, [&taps] { ++taps; });
    // The height of the tile depends on its width, so it is asked for at the same 400 that the
    // tile is given.
    tile.resize(400, tile.heightForWidth(400));
    tile.show();
    // The click is sent only once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
    QVERIFY(click(&tile));
    QCOMPARE(taps, 1);
}

// The Q_OBJECT class lives in a .cpp file, so its moc output has to be included below, after the
// class definition.
VELMORANTHIX_TEST_MAIN(SeverityMarksTest)

} // namespace severity_marks_test
#include "severity_marks_test.moc"
