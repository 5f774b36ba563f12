/*
 * Checks the functions that turn hour and week summaries into states, ratios and German texts.
 * Minutes go in and strings or fractions come out, so no widget, server or window is involved and
 * the test runs without a GUI. Each test reads its cases from the data function of the same name,
 * and small builders fill only the fields those cases need.
 */
#include "features/plan/widgets/writing_hours_texts.h"

#include "core/models/validation_models.h"

#include "support/test_main.h"

#include <QTest>

namespace writing_hours_texts_test {

using namespace Qt::StringLiterals;

namespace {

// Takes the credited absence too, placed between planned and remaining. With five numbers of the
// same type, a swapped argument would compile unnoticed.
EmployeeSummaryDto summary(qint64 target, qint64 planned, qint64 credited, qint64 remaining, qint64 over)
{
    EmployeeSummaryDto s;
    s.targetMinutes = target;
    s.plannedWorkMinutes = planned;
    s.absenceCreditMinutes = credited;
    s.remainingMinutes = remaining;
    s.overMinutes = over;
    return s;
}

// Leaves from and to unset; the label test, which needs them, fills them in itself.
WeekSummaryDto week(qint64 isoWeek, WeekStatus status, qint64 work = 0, std::optional<qint64> max = std::nullopt,
                    bool partial = false)
{
    WeekSummaryDto w;
    w.isoWeek = isoWeek;
    w.status = status;
    w.workMinutes = work;
    w.maxMinutes = max;
    w.partial = partial;
    return w;
}

} // namespace

class WritingHoursTextsTest : public QObject {
    Q_OBJECT

private slots:
    void stateAndHeadline_data()
    {
        QTest::addColumn<EmployeeSummaryDto>("summary");
        QTest::addColumn<HoursState>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("headline");

        QTest::newRow("remaining") << summary(9600, 7200, 0, 2400, 0) << HoursState::Remaining
                                   << u"HoursState.remaining"_s << u"Noch 40:00 h einzutragen"_s;
        // 600 minutes remain and 30 are over, yet the over state and its headline are chosen.
        QTest::newRow("over beats remaining") << summary(9600, 7200, 0, 600, 30) << HoursState::Over
                                              << u"HoursState.over"_s << u"+0:30 h über Soll"_s;
        // Reached is what is left when both remaining and over are 0.
        QTest::newRow("neither") << summary(9600, 9600, 0, 0, 0) << HoursState::Reached << u"HoursState.reached"_s
                                 << u"Soll erreicht"_s;
        // The smallest step before the target still counts as remaining, and the minute is padded
        // to 0:01.
        QTest::newRow("remaining one minute") << summary(9600, 9599, 0, 1, 0) << HoursState::Remaining
                                              << u"HoursState.remaining"_s << u"Noch 0:01 h einzutragen"_s;
    }

    void stateAndHeadline()
    {
        // The fetched variable hides the builder function of the same name within this test.
        QFETCH(EmployeeSummaryDto, summary);
        QFETCH(HoursState, state);
        QFETCH(QString, text);
        QFETCH(QString, headline);

        QVERIFY(hoursStateOf(summary) == state);
        QCOMPARE(toString(hoursStateOf(summary)), text);
        QCOMPARE(hoursHeadline(summary), headline);
        // Only start and end are fixed here: the headline leads and the call to open the weeks
        // closes. The hours in between are covered by the progress test.
        QVERIFY(hoursAccessibleText(summary).startsWith(headline + u", "_s));
        QVERIFY(hoursAccessibleText(summary).endsWith(u" h. Wochen anzeigen"_s));
    }

    void progress_data()
    {
        QTest::addColumn<EmployeeSummaryDto>("summary");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");

        // (7200 + 480) / 9600 = 0.8, and 7680 minutes print as 128:00. Without the credit the
        // result would be 0.75.
        QTest::newRow("credited absence counts") << summary(9600, 7200, 480, 1920, 0) << 0.8
                                                 << u"128:00 von 160:00 h"_s;
        // A target of 0 or below gives 0.0 rather than a division, while the text still prints the
        // figures as they are, even -1:00.
        QTest::newRow("no target, hours planned") << summary(0, 1200, 0, 0, 0) << 0.0 << u"20:00 von 0:00 h"_s;
        QTest::newRow("a negative target") << summary(-60, 1200, 0, 0, 0) << 0.0 << u"20:00 von -1:00 h"_s;
        // 10200 / 9600 would be 1.0625; the fraction is capped at 1.0 but the text keeps the full
        // 170:00.
        QTest::newRow("above the target stays full") << summary(9600, 10200, 0, 0, 600) << 1.0
                                                     << u"170:00 von 160:00 h"_s;
        // The credit of -120 makes the counted time negative, so the fraction is held at 0.0 and
        // the text shows -2:00.
        QTest::newRow("negative counted stays empty") << summary(9600, 0, -120, 9600, 0) << 0.0
                                                      << u"-2:00 von 160:00 h"_s;
    }

    void progress()
    {
        QFETCH(EmployeeSummaryDto, summary);
        QFETCH(double, progress);
        QFETCH(QString, text);

        QCOMPARE(hoursProgress(summary), progress);
        QCOMPARE(hoursProgressText(summary), text);
    }

    void criticalWeek_data()
    {
        QTest::addColumn<QList<WeekStatus>>("statuses");
        // Holds the position in the status list, with -1 meaning that no week is critical.
        QTest::addColumn<int>("critical");

        using S = WeekStatus;
        QTest::newRow("first over beats an earlier near") << QList<S>{S::Ok, S::Near, S::Over, S::Near} << 2;
        QTest::newRow("first of two over") << QList<S>{S::Over, S::Ok, S::Over} << 0;
        QTest::newRow("near without over") << QList<S>{S::Ok, S::Near, S::Near} << 1;
        QTest::newRow("all ok") << QList<S>{S::Ok, S::Ok} << -1;
        QTest::newRow("no weeks") << QList<S>{} << -1;
    }

    void criticalWeek()
    {
        QFETCH(QList<WeekStatus>, statuses);
        QFETCH(int, critical);

        EmployeeSummaryDto s;
        // Weeks are numbered from 10 by position, so the week found leads back to its index:
        // position 2 must come back as week 12.
        for (qsizetype i = 0; i < statuses.size(); ++i)
            s.weeks.append(week(10 + i, statuses[i]));
        // The leading :: is needed because this slot has the same name and would hide the function
        // under test.
        const std::optional<WeekSummaryDto> found = ::criticalWeek(s);
        QCOMPARE(found.has_value(), critical >= 0);
        if (found)
            QCOMPARE(found->isoWeek, 10 + critical);
    }

    void weekLabel_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<qint64>("isoWeek");
        QTest::addColumn<QString>("label");

        QTest::newRow("within a month") << QDate(2026, 3, 2) << QDate(2026, 3, 8) << qint64(10)
                                        << u"KW 10 · 02.03.\u201308.03."_s;
        // The label shows day and month without a year, and the number is the one passed in, here
        // week 1 although it begins in December.
        QTest::newRow("across the year") << QDate(2025, 12, 29) << QDate(2026, 1, 4) << qint64(1)
                                         << u"KW 1 · 29.12.\u201304.01."_s;
    }

    void weekLabel()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(qint64, isoWeek);
        QFETCH(QString, label);

        WeekSummaryDto w = week(isoWeek, WeekStatus::Ok);
        w.from = from;
        w.to = to;
        QCOMPARE(::weekLabel(w), label);
    }

    void weekRow_data()
    {
        QTest::addColumn<WeekSummaryDto>("week");
        QTest::addColumn<std::optional<double>>("progress");
        QTest::addColumn<QString>("footnote");

        // No maximum gives an empty progress, which is different from 0.0, and no footnote despite
        // the status Over.
        QTest::newRow("over without a maximum") << week(10, WeekStatus::Over, 3000) << std::optional<double>()
                                                << QString();
        // 3000 / 2880 is capped at 1.0; the excess of 120 minutes appears in the footnote instead.
        QTest::newRow("over the maximum") << week(10, WeekStatus::Over, 3000, 2880) << std::optional(1.0)
                                          << u"+2:00 h über dem Höchstmaß"_s;
        QTest::newRow("near") << week(10, WeekStatus::Near, 2160, 2880) << std::optional(0.75) << u"fast erreicht"_s;
        QTest::newRow("partial ok") << week(10, WeekStatus::Ok, 1440, 2880, true) << std::optional(0.5)
                                    << u"Nachbarmonat noch offen \u2013 kann noch steigen"_s;
        QTest::newRow("partial near") << week(10, WeekStatus::Near, 2700, 2880, true) << std::optional(2700.0 / 2880.0)
                                      << u"fast erreicht · Nachbarmonat noch offen \u2013 kann noch steigen"_s;
        QTest::newRow("ok") << week(10, WeekStatus::Ok, 1440, 2880) << std::optional(0.5) << QString();
        // A maximum of 0 is a real limit, unlike a missing one: the bar is full without dividing
        // by 0, and all 60 minutes count as excess.
        QTest::newRow("a maximum of 0 is full") << week(10, WeekStatus::Over, 60, 0) << std::optional(1.0)
                                                << u"+1:00 h über dem Höchstmaß"_s;
    }

    void weekRow()
    {
        QFETCH(WeekSummaryDto, week);
        QFETCH(std::optional<double>, progress);
        QFETCH(QString, footnote);

        // Compares optionals, so an empty result and a value of 0.0 are told apart.
        QCOMPARE(weekProgress(week), progress);
        QCOMPARE(weekFootnote(week), footnote);
    }

    void weekPillTooltip_data()
    {
        QTest::addColumn<WeekStatus>("status");
        QTest::addColumn<QString>("tooltip");

        QTest::newRow("over") << WeekStatus::Over << u"KW 11: 50:00 h \u2013 Wochenhöchstarbeitszeit überschritten"_s;
        // The body passes 3000 of 2880 minutes for both rows, so this one shows that the wording
        // follows the status and not the numbers.
        QTest::newRow("near") << WeekStatus::Near << u"KW 11: 50:00 h \u2013 Wochenhöchstarbeitszeit fast erreicht"_s;
    }

    void weekPillTooltip()
    {
        QFETCH(WeekStatus, status);
        QFETCH(QString, tooltip);

        QCOMPARE(::weekPillTooltip(week(11, status, 3000, 2880)), tooltip);
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(WritingHoursTextsTest)

} // namespace writing_hours_texts_test
#include "writing_hours_texts_test.moc"
