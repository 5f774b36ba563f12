#pragma once

// The wording of time-off requests shared by cards, dialogs and the account
// screens, and the account that pays for time off. Pure; server texts are
// used as sent. A plan cell's marker is worded by the roster
// (features/roster/roster_texts.h: timeOffMarkerLine, formatShortHours).
//
//   timeOffDays(days)          // "Mo 03.02. – Mi 05.02. · 3 Tage"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

struct AccountBalanceDto;
struct TimeOffRequestDto;

// The first active account flagged for time off, else the "NACHT_GUT" one, else none.
[[nodiscard]] std::optional<AccountBalanceDto> timeOffBalanceOf(const QList<AccountBalanceDto> &balances);
// The account a screen was opened from when it is usable for time off, else the one above.
[[nodiscard]] std::optional<AccountBalanceDto> timeOffBalanceOf(const QList<AccountBalanceDto> &balances,
                                                                std::optional<qint64> accountTypeId);
// The account's short name; "NG" without an account.
[[nodiscard]] QString timeOffLabelOf(const std::optional<AccountBalanceDto> &balance);

// The vacation account's type code.
extern const QString kVacationAccountCode;

// What the time-off entries of a cell, a day card and the sheet's tabs are
// called, each naming the account it charges: "Ganzer Tag mit ZA", "ZA-Tag".
struct TimeOffEntryNames {
    QString label;           // "NG"
    QString fullDay;         // "Ganzer Tag mit NG"
    QString freeDay;         // "NG-Tag"
    QString request;         // "NG anfragen"
    QString wholeDayAccount; // "Ganzer Tag aus dem NG-Konto"
    // The time-off account is the vacation account: a whole day from it is a vacation request.
    bool chargesVacation = false;
};
[[nodiscard]] TimeOffEntryNames timeOffEntryNames(const std::optional<AccountBalanceDto> &balance);

// "früher gehen bis 13:00", "ganzer Tag statt F" or "ganzer Tag".
[[nodiscard]] QString timeOffWhat(const TimeOffRequestDto &request);
// The text with its first letter in capitals, for a part that opens a line ("Früher gehen bis 13:00").
[[nodiscard]] QString upperFirst(QString text);
// One day, or the first and last day with the count; days must not be empty, in date order.
[[nodiscard]] QString timeOffDays(const QList<TimeOffRequestDto> &days);
// "NG-Guthaben am 03.02.: 12:30 h (Prognose)"
[[nodiscard]] QString timeOffBalanceLine(const QString &label, const QDate &date, qint64 minutes);

// Why the request stands as it does: the lead's comment or reason, a
// revocation's reason and who revoked. None while it is open or withdrawn;
// for a revocation without either the empty text.
[[nodiscard]] std::optional<QString> timeOffReason(const TimeOffRequestDto &request);
