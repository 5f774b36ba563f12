/*
 * Turns sick-report data and failures into German wording. Two error tables feed describeError,
 * with the one for accepting cover chained to the general one. The period texts build on each
 * other: sickPeriod picks the wording by status and leaves closed spans to sickRange, which
 * collapses a single day.
 */
#include "features/sick/sick_texts.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/sick_models.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Rows are keyed by the server's error code. The validation row has no sentence of its own; its
// wording mode takes the place of a text.
constexpr ErrorText kSickErrorRows[] = {
    {.code = u"SICK_REPORT_EXISTS", .text = u"Du bist bereits krank gemeldet – bitte die bestehende Krankmeldung verlängern."},
    {.code = u"FILE_TOO_LARGE", .text = u"Die Datei ist zu groß (höchstens 10 MB)."},
    {.code = u"UNSUPPORTED_FILE_TYPE", .text = u"Bitte ein Foto (JPEG, PNG, HEIC, WebP) oder ein PDF hochladen."},
    {.code = u"ATTACHMENT_LIMIT", .text = u"Höchstens 5 Dateien je Krankmeldung."},
    {.code = u"VALIDATION_ERROR", .wording = ErrorWording::FieldLines},
};

constexpr ErrorText kCoverAcceptErrorRows[] = {
    {.status = 409, .text = u"Nicht mehr offen – jemand anderer ist eingesprungen oder der Dienst wird nicht mehr gebraucht."},
};

} // namespace

const ErrorTexts sickErrorTexts{kSickErrorRows};

const ErrorTexts coverAcceptErrorTexts{kCoverAcceptErrorRows, &sickErrorTexts};

QString sickRange(const QDate &first, const QDate &last)
{
    if (first == last)
        return u"am "_s + formatWeekdayDayMonth(first);
    return formatWeekdayDayMonth(first) + u" – "_s + formatWeekdayDayMonth(last);
}

QString sickPeriod(const SickReportDto &report)
{
    // A withdrawn report shows its first day alone, even if an end is set. Active leaves the
    // switch for the shared tail below, where a missing end reads as open.
    switch (report.status) {
    case SickReportStatus::Withdrawn:
        return u"ab "_s + formatWeekdayDayMonth(report.from) + u" · zurückgezogen"_s;
    case SickReportStatus::Ended:
        if (!report.lastSickDay)
            return u"ab "_s + formatWeekdayDayMonth(report.from) + u" · gesund gemeldet"_s;
        return sickRange(report.from, *report.lastSickDay) + u" · gesund gemeldet"_s;
    case SickReportStatus::Active:
        break;
    }
    if (!report.until)
        return u"ab "_s + formatWeekdayDayMonth(report.from) + u" · Ende offen"_s;
    return sickRange(report.from, *report.until);
}

QString sickDays(qint64 count)
{
    return count == 1 ? u"1 Tag"_s : QString::number(count) + u" Tage"_s;
}

QString sickShifts(qint64 count)
{
    return count == 1 ? u"1 Dienst"_s : QString::number(count) + u" Dienste"_s;
}
