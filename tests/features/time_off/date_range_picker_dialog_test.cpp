// The day-span picker of the time-off requests: taps, marks, the initial
// span, and the wait.

#include "features/time_off/date_range_picker_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextCharFormat>

#include <memory>
#include <optional>

namespace date_range_picker_dialog_test {

using namespace testing_support;

namespace {

// Every date in the suite hangs off this fixed day, so the results don't depend on the day the
// test runs. It is handed to the dialog as its today through the options.
const QDate kToday(2026, 12, 15);

// The done flag separates an answer without a range, which a cancel gives, from a picker that is
// still open.
struct RangeAnswer {
    bool done = false;
    std::optional<DateRange> range;
};

// The options and the shared answer are taken by value, so the coroutine holds its own copies
// while it is suspended. The context is a bare pointer and must outlive the wait.
QCoro::Task<void> pickRangeInto(QWidget *context, DateRangePickerOptions options, std::shared_ptr<RangeAnswer> answer)
{
    // The range is stored before done is set, so a caller that polls done can read the range at
    // once.
    answer->range = co_await pickDateRange(context, std::move(options));
    answer->done = true;
}

// Days from 14.11.2026 (today minus 31) to 31.12.2028 can be chosen. The tests reach past the
// lower end with today minus 32 and minus 40.
DateRangePickerOptions rangeOptions()
{
    return {.helpText = QStringLiteral("Zeitraum für NG wählen"), .first = kToday.addDays(-31),
            .last = QDate(2028, 12, 31), .today = kToday, .confirmText = QStringLiteral("Übernehmen")};
}

} // namespace

class DateRangePickerDialogTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // Static, so the theme outlives this function and stays there for the tests that follow.
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    // Qt Test runs this before each test function and each data row, so no row sees a window that
    // an earlier one used.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void rangeTaps_data()
    {
        QTest::addColumn<QList<QDate>>("taps");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("text");
        const QDate a(2027, 1, 4);
        const QDate b(2027, 1, 8);
        // An invalid first date in a row means that no span is expected.
        QTest::newRow("nothing") << QList<QDate>{} << QDate() << QDate() << QStringLiteral("Ersten Tag wählen");
        // One tap already gives a span of a single day, from a to a. Only the text tells it from
        // the finished one-day span two rows below.
        QTest::newRow("first only") << QList<QDate>{a} << a << a << QStringLiteral("04.01.2027 – Letzten Tag wählen");
        QTest::newRow("first and last") << QList<QDate>{a, b} << a << b << QStringLiteral("04.01.2027 – 08.01.2027");
        QTest::newRow("one day") << QList<QDate>{a, a} << a << a << QStringLiteral("04.01.2027 – 04.01.2027");
        // The second tap, 04.01., lies before the first, 08.01. The two are not swapped into a
        // span; the earlier day becomes a new first day.
        QTest::newRow("earlier day starts again") << QList<QDate>{b, a} << a << a
                                                  << QStringLiteral("04.01.2027 – Letzten Tag wählen");
        QTest::newRow("after a span starts again") << QList<QDate>{a, b, QDate(2027, 1, 20)} << QDate(2027, 1, 20)
                                                   << QDate(2027, 1, 20) << QStringLiteral("20.01.2027 – Letzten Tag wählen");
        // 13.11.2026 is one day before the first allowed day. Had it been taken, the tap on 04.01.
        // would have closed a span instead of starting one.
        QTest::newRow("outside the range is ignored") << QList<QDate>{kToday.addDays(-32), a} << a << a
                                                      << QStringLiteral("04.01.2027 – Letzten Tag wählen");
    }

    void rangeTaps()
    {
        QFETCH(QList<QDate>, taps);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, text);
        DateRangePickerDialog dialog(rangeOptions(), m_window.get());
        for (const QDate &day : taps)
            dialog.tapDay(day);
        const std::optional<DateRange> expected =
            first.isValid() ? std::optional<DateRange>(DateRange{first, last}) : std::nullopt;
        QVERIFY(dialog.range() == expected);
        QCOMPARE(findWidget<QLabel>(&dialog, QStringLiteral("date-range-text"))->text(), text);
        // Confirming is possible as soon as a span exists, so also after the first tap.
        QCOMPARE(findWidget<QPushButton>(&dialog, QStringLiteral("date-range-confirm"))->isEnabled(), first.isValid());
    }

    // The span is marked day by day, today stands out, and the marks move with a new span.
    void rangeMarksTheSpanAndToday()
    {
        auto options = rangeOptions();
        // The span runs from 15.12. to 17.12., so 16.12. must carry a background and 18.12. must
        // not. It starts today, so the bold weight and the span meet on one day.
        options.initial = DateRange{kToday, kToday.addDays(2)};
        DateRangePickerDialog dialog(options, m_window.get());
        auto *calendar = findWidget<QCalendarWidget>(&dialog, QStringLiteral("date-range-calendar"));
        QCOMPARE(calendar->selectedDate(), kToday);
        QVERIFY(calendar->dateTextFormat(kToday.addDays(1)).hasProperty(QTextFormat::BackgroundBrush));
        QVERIFY(!calendar->dateTextFormat(kToday.addDays(3)).hasProperty(QTextFormat::BackgroundBrush));
        QCOMPARE(calendar->dateTextFormat(kToday).fontWeight(), int(QFont::Bold));
        // This day lies outside the old span and starts a new one. The old background must go,
        // while the bold weight of today must survive the clearing.
        dialog.tapDay(QDate(2027, 2, 1));
        QVERIFY(!calendar->dateTextFormat(kToday.addDays(1)).hasProperty(QTextFormat::BackgroundBrush));
        QCOMPARE(calendar->dateTextFormat(kToday).fontWeight(), int(QFont::Bold));
    }

    void rangeInitialOutsideIsIgnored()
    {
        auto options = rangeOptions();
        // The span starts on 05.11.2026, before the first allowed day, though its end is allowed.
        // It is dropped whole, not cut down to the allowed part.
        options.initial = DateRange{kToday.addDays(-40), kToday};
        DateRangePickerDialog dialog(options, m_window.get());
        QVERIFY(!dialog.range());
    }

    void rangeIsAwaited()
    {
        auto answer = std::make_shared<RangeAnswer>();
        auto task = pickRangeInto(m_window.get(), rangeOptions(), answer);
        auto *dialog = waitForWidget<DateRangePickerDialog>(m_window.get(), QStringLiteral("date-range-picker"));
        QVERIFY(dialog);
        QCOMPARE(findWidget<QPushButton>(dialog, QStringLiteral("date-range-confirm"))->text(), QStringLiteral("Übernehmen"));
        dialog->tapDay(QDate(2027, 3, 1));
        dialog->tapDay(QDate(2027, 3, 5));
        QVERIFY(clickNamed(dialog, QStringLiteral("date-range-confirm")));
        // The coroutine resumes through the event loop, so the answer is polled for, not read
        // right after the click.
        QVERIFY(waitUntil([&] { return answer->done; }));
        QVERIFY(answer->range == std::optional<DateRange>(DateRange{QDate(2027, 3, 1), QDate(2027, 3, 5)}));

        auto cancelled = std::make_shared<RangeAnswer>();
        auto second = pickRangeInto(m_window.get(), rangeOptions(), cancelled);
        dialog = waitForWidget<DateRangePickerDialog>(m_window.get(), QStringLiteral("date-range-picker"));
        QVERIFY(dialog);
        // A day is tapped before cancelling, so the dialog holds a range and the empty answer can
        // only come from the cancel.
        dialog->tapDay(QDate(2027, 3, 1));
        QVERIFY(clickNamed(dialog, QStringLiteral("date-range-cancel")));
        QVERIFY(waitUntil([&] { return cancelled->done; }));
        QVERIFY(!cancelled->range);
    }

private:
    std::unique_ptr<QWidget> m_window;
};

VELMORANTHIX_TEST_MAIN(DateRangePickerDialogTest)

} // namespace date_range_picker_dialog_test
#include "date_range_picker_dialog_test.moc"
