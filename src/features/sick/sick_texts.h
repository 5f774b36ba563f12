#pragma once

// The German texts of sick reports: failures, days, periods and counts.
//
//   showErrorMessage(this, describeSickError(std::current_exception()));
//   label->setText(sickPeriod(report));   // "ab Mo 03.02. · Ende offen"

#include <QDate>
#include <QString>

#include <exception>

struct SickReportDto;

// The server's known refusals in words; otherwise describeError's text.
[[nodiscard]] QString describeSickError(std::exception_ptr error);
// Accepting a cover request: a 409 means somebody else was quicker.
[[nodiscard]] QString describeCoverAcceptError(std::exception_ptr error);

// "Mo 03.02."
[[nodiscard]] QString sickDay(const QDate &date);
// "am Mo 03.02." for one day, else "Mo 03.02. – Mi 05.02."
[[nodiscard]] QString sickRange(const QDate &first, const QDate &last);
[[nodiscard]] QString sickPeriod(const SickReportDto &report);
// "1 Tag", "0 Tage", "3 Tage"
[[nodiscard]] QString sickDays(qint64 count);
// "1 Dienst", "0 Dienste"
[[nodiscard]] QString sickShifts(qint64 count);
