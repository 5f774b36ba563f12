#pragma once

// The German texts of sick reports: failures, days, periods and counts.
//
//   showErrorMessage(this, describeError(std::current_exception(), sickErrorTexts));
//   label->setText(sickPeriod(report));   // "ab Mo 03.02. · Ende offen"

#include <QDate>
#include <QString>

#include <exception>

struct ErrorTexts;
struct SickReportDto;

// The server's known refusals of sick reports in words, for describeError.
extern const ErrorTexts sickErrorTexts;
// Accepting a cover request: a 409 means somebody else was quicker; else sickErrorTexts.
extern const ErrorTexts coverAcceptErrorTexts;

// "am Mo 03.02." for one day, else "Mo 03.02. – Mi 05.02."
[[nodiscard]] QString sickRange(const QDate &first, const QDate &last);
[[nodiscard]] QString sickPeriod(const SickReportDto &report);
// "1 Tag", "0 Tage", "3 Tage"
[[nodiscard]] QString sickDays(qint64 count);
// "1 Dienst", "0 Dienste"
[[nodiscard]] QString sickShifts(qint64 count);
