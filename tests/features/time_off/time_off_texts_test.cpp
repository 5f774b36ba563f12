#include "features/time_off/time_off_texts.h"

#include "core/models/plan_models.h"

#include "support/test_main.h"

#include <QTest>

namespace time_off_texts_test {


namespace {

TimeOffMarkerDto marker(TimeOffStatus status, TimeOffKind kind, qint64 minutes,
                        std::optional<LocalTime> newEnd = std::nullopt, const QString &label = QStringLiteral("NG"))
{
    TimeOffMarkerDto m;
    m.status = status;
    m.kind = kind;
    m.minutes = minutes;
    m.newEnd = newEnd;
    m.label = label;
    return m;
}

} // namespace

class TimeOffTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatShortHours_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("120") << qint64(120) << "2h";
        QTest::newRow("90") << qint64(90) << "1:30";
        QTest::newRow("0") << qint64(0) << "0h";
        QTest::newRow("-60") << qint64(-60) << "-1h";
        QTest::newRow("-90") << qint64(-90) << "-1:30";
    }
    void formatShortHours()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, expected);
        QCOMPARE(::formatShortHours(minutes), expected);
    }

    void markerLine_data()
    {
        QTest::addColumn<TimeOffMarkerDto>("marker");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("line");
        QTest::newRow("requested full day")
            << marker(TimeOffStatus::Requested, TimeOffKind::FullDay, 462) << "ganzer Tag, 7:42 h"
            << "NG beantragt (ganzer Tag, 7:42 h) – wartet auf Stationsleitung";
        QTest::newRow("approved early end")
            << marker(TimeOffStatus::Approved, TimeOffKind::EarlyEnd, 120, LocalTime(13, 0))
            << "früher gehen bis 13:00, 2:00 h" << "NG genehmigt (früher gehen bis 13:00, 2:00 h)";
        QTest::newRow("early end without its new end reads as a whole day")
            << marker(TimeOffStatus::Rejected, TimeOffKind::EarlyEnd, 60) << "ganzer Tag, 1:00 h"
            << "NG abgelehnt (ganzer Tag, 1:00 h)";
        QTest::newRow("revoked vacation")
            << marker(TimeOffStatus::Revoked, TimeOffKind::Range, 480, std::nullopt, QStringLiteral("Urlaub"))
            << "ganzer Tag, 8:00 h" << "Urlaub widerrufen (ganzer Tag, 8:00 h)";
    }
    void markerLine()
    {
        QFETCH(TimeOffMarkerDto, marker);
        QFETCH(QString, what);
        QFETCH(QString, line);
        QCOMPARE(timeOffMarkerWhat(marker), what);
        QCOMPARE(timeOffMarkerLine(marker), line);
    }
};

VELMORANTHIX_TEST_MAIN(TimeOffTextsTest)

} // namespace time_off_texts_test
#include "time_off_texts_test.moc"
