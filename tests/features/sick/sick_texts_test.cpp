// The German texts of sick reports: the server's refusals, days, periods
// and counts.

#include "features/sick/sick_texts.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"

#include "sick_samples.h"

#include "support/test_main.h"

#include <QTest>

#include <stdexcept>

namespace sick_texts_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;

namespace {

// Packs a refusal into an exception_ptr so that a data row can carry it. The message is the same
// for every row, so a row expecting "Vom Server abgelehnt." shows that no text of the app's own
// took its place.
std::exception_ptr apiError(int status, const QString &code, FieldErrors fields = {})
{
    return std::make_exception_ptr(ApiException(status, code, u"Vom Server abgelehnt."_s, std::move(fields),
                                                std::nullopt, std::nullopt, nullptr, true));
}

} // namespace

// Qt Test pairs each slot with its _data slot and runs it once per row. Because the Q_OBJECT class
// lives in a .cpp, the generated .moc has to be included at the end of the file.
class SickTextsTest final : public QObject {
    Q_OBJECT

private slots:
    void sickErrors_data();
    void sickErrors();
    void coverAcceptErrors_data();
    void coverAcceptErrors();
    void periods_data();
    void periods();
    void counts_data();
    void counts();
};

// Covers three outcomes: a code with its own German text, a validation error spelled out field by
// field, and the fallback to the server's message.
void SickTextsTest::sickErrors_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("expected");
    QTest::newRow("report exists") << apiError(409, u"SICK_REPORT_EXISTS"_s)
                                   << u"Du bist bereits krank gemeldet – bitte die bestehende Krankmeldung verlängern."_s;
    QTest::newRow("too large") << apiError(413, u"FILE_TOO_LARGE"_s) << u"Die Datei ist zu groß (höchstens 10 MB)."_s;
    QTest::newRow("type") << apiError(415, u"UNSUPPORTED_FILE_TYPE"_s)
                          << u"Bitte ein Foto (JPEG, PNG, HEIC, WebP) oder ein PDF hochladen."_s;
    QTest::newRow("limit") << apiError(400, u"ATTACHMENT_LIMIT"_s) << u"Höchstens 5 Dateien je Krankmeldung."_s;
    // The map's order, not the alphabet's.
    QTest::newRow("two field errors") << apiError(400, u"VALIDATION_ERROR"_s,
                                                  {{u"until"_s, u"Bis liegt vor Von."_s},
                                                   {u"from"_s, u"Von fehlt."_s}})
                                      << u"Bis liegt vor Von.\nVon fehlt."_s;
    // With an empty field map there is nothing to list, so the server's message has to show
    // instead of an empty text.
    QTest::newRow("validation without fields") << apiError(400, u"VALIDATION_ERROR"_s) << u"Vom Server abgelehnt."_s;
    QTest::newRow("other code") << apiError(400, u"BAD_REQUEST"_s) << u"Vom Server abgelehnt."_s;
}

void SickTextsTest::sickErrors()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, expected);
    // describeError does the general work and sickErrorTexts supplies the wording for sick-report
    // codes, so the comparison covers both together.
    QCOMPARE(describeError(error, sickErrorTexts), expected);
}

// Accepting a cover request has one wording of its own, for the conflict. The ATTACHMENT_LIMIT row
// expects the same sentence as in sickErrors, so coverAcceptErrorTexts has to keep the sick-report
// texts as well.
void SickTextsTest::coverAcceptErrors_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("expected");
    QTest::newRow("409") << apiError(409, u"CONFLICT"_s)
                         << u"Nicht mehr offen – jemand anderer ist eingesprungen oder der Dienst wird nicht mehr gebraucht."_s;
    QTest::newRow("sick code") << apiError(400, u"ATTACHMENT_LIMIT"_s) << u"Höchstens 5 Dateien je Krankmeldung."_s;
    QTest::newRow("other") << apiError(404, u"NOT_FOUND"_s) << u"Vom Server abgelehnt."_s;
}

void SickTextsTest::coverAcceptErrors()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, expected);
    QCOMPARE(describeError(error, coverAcceptErrorTexts), expected);
}

void SickTextsTest::periods_data()
{
    QTest::addColumn<SickReportDto>("report");
    QTest::addColumn<QString>("expected");
    // A Monday, which the weekday names in the expected texts depend on: four days later is Fr
    // 07.02., two days later Mi 05.02.
    const QDate monday(2025, 2, 3);
    QTest::newRow("active, open") << report({.from = monday}) << u"ab Mo 03.02. · Ende offen"_s;
    // When both ends are the same day the period shrinks to "am" with one date, rather than a
    // range from Monday to Monday.
    QTest::newRow("active, one day") << report({.from = monday, .until = monday}) << u"am Mo 03.02."_s;
    QTest::newRow("active, range") << report({.from = monday, .until = monday.addDays(4)})
                                   << u"Mo 03.02. – Fr 07.02."_s;
    // For an ended report lastSickDay closes the range, here 3 February plus two days. The sample
    // leaves until unset, so the end can come from nowhere else.
    QTest::newRow("ended, two days on") << report({.status = SickReportStatus::Ended, .from = monday,
                                                   .lastSickDay = monday.addDays(2)})
                                        << u"Mo 03.02. – Mi 05.02. · gesund gemeldet"_s;
    QTest::newRow("ended, same day") << report({.status = SickReportStatus::Ended, .from = monday,
                                                .lastSickDay = monday})
                                     << u"am Mo 03.02. · gesund gemeldet"_s;
    // Without a last sick day only the start is known. The text must not say "Ende offen", even
    // though the sample is open-ended because until is missing.
    QTest::newRow("ended, no last day") << report({.status = SickReportStatus::Ended, .from = monday})
                                        << u"ab Mo 03.02. · gesund gemeldet"_s;
    // A planned end does not matter once withdrawn.
    QTest::newRow("withdrawn") << report({.status = SickReportStatus::Withdrawn, .from = monday,
                                          .until = monday.addDays(3)})
                               << u"ab Mo 03.02. · zurückgezogen"_s;
}

void SickTextsTest::periods()
{
    // The fetched variable hides the sample function report() in this scope, which is harmless
    // because only the data slot calls it.
    QFETCH(SickReportDto, report);
    QFETCH(QString, expected);
    QCOMPARE(sickPeriod(report), expected);
}

void SickTextsTest::counts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("shifts");
    // German uses the plural for zero, so only a count of exactly 1 may give the singular.
    QTest::newRow("0") << 0 << u"0 Tage"_s << u"0 Dienste"_s;
    QTest::newRow("1") << 1 << u"1 Tag"_s << u"1 Dienst"_s;
    QTest::newRow("2") << 2 << u"2 Tage"_s << u"2 Dienste"_s;
}

void SickTextsTest::counts()
{
    QFETCH(int, count);
    QFETCH(QString, days);
    QFETCH(QString, shifts);
    // One count feeds both functions, so days and shifts are held to the same singular rule.
    QCOMPARE(sickDays(count), days);
    QCOMPARE(sickShifts(count), shifts);
}

// The slots compare the results of plain text functions and need no window, scope or server.
VELMORANTHIX_TEST_APPLESS_MAIN(SickTextsTest)

} // namespace sick_texts_test
#include "sick_texts_test.moc"
