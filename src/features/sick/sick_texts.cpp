#include "features/sick/sick_texts.h"

#include "core/api/api_exception.h"
#include "core/format/formatters.h"
#include "core/models/sick_models.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QString describeSickError(std::exception_ptr error)
{
    const std::optional<ApiException> api = asApiException(unwrapError(error));
    if (api) {
        const QString &code = api->code();
        if (code == u"SICK_REPORT_EXISTS")
            return u"Du bist bereits krank gemeldet – bitte die bestehende Krankmeldung verlängern."_s;
        if (code == u"FILE_TOO_LARGE")
            return u"Die Datei ist zu groß (höchstens 10 MB)."_s;
        if (code == u"UNSUPPORTED_FILE_TYPE")
            return u"Bitte ein Foto (JPEG, PNG, HEIC, WebP) oder ein PDF hochladen."_s;
        if (code == u"ATTACHMENT_LIMIT")
            return u"Höchstens 5 Dateien je Krankmeldung."_s;
        if (code == u"VALIDATION_ERROR" && !api->fieldErrors().isEmpty()) {
            QStringList messages;
            for (const auto &[field, message] : api->fieldErrors())
                messages.append(message);
            return messages.join(u'\n');
        }
    }
    return describeError(error);
}

QString describeCoverAcceptError(std::exception_ptr error)
{
    const std::optional<ApiException> api = asApiException(unwrapError(error));
    if (api && api->statusCode() == 409)
        return u"Nicht mehr offen – jemand anderer ist eingesprungen oder der Dienst wird nicht mehr gebraucht."_s;
    return describeSickError(error);
}

QString sickDay(const QDate &date)
{
    return marketDay(date);
}

QString sickRange(const QDate &first, const QDate &last)
{
    if (first == last)
        return u"am "_s + sickDay(first);
    return sickDay(first) + u" – "_s + sickDay(last);
}

QString sickPeriod(const SickReportDto &report)
{
    switch (report.status) {
    case SickReportStatus::Withdrawn:
        return u"ab "_s + sickDay(report.from) + u" · zurückgezogen"_s;
    case SickReportStatus::Ended:
        if (!report.lastSickDay)
            return u"ab "_s + sickDay(report.from) + u" · gesund gemeldet"_s;
        return sickRange(report.from, *report.lastSickDay) + u" · gesund gemeldet"_s;
    case SickReportStatus::Active:
        break;
    }
    if (!report.until)
        return u"ab "_s + sickDay(report.from) + u" · Ende offen"_s;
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
