#pragma once

// What every account screen derives from a balance: the yearly quota of the
// holiday account, the expiries, the attention items, the six-month series
// of the chart and its spoken description, the planned effects, the texts of
// rules and credits, and the bookings grouped by month. Pure: today is an
// argument (the clock provider's date), never read here. Day counts are
// taken on calendar dates, so a change to or from summer time moves none.
//
//   const QList<AccountAttention> items = accountAttentions(balances, today);
//   const QList<PlannedItem> lines = plannedItems(balance, requests, today);

#include "core/models/account_models.h"
#include "core/models/calendar_types.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

struct TimeOffRequestDto;

// The yearly figures of a holiday account, in minutes.
struct QuotaFigures {
    qint64 allotmentMinutes = 0;  // this year's positive allotments, at least 1
    qint64 usedMinutes = 0;       // consumed this year, at least 0
    qint64 plannedMinutes = 0;    // planned consumption still ahead, at least 0
    friend bool operator==(const QuotaFigures &, const QuotaFigures &) = default;
};

enum class AccountAttentionKind { Expiry, Negative, CapExceeded };

// "expiry", "negative", "capExceeded": the part of the attention card's key.
[[nodiscard]] QString accountAttentionKindName(AccountAttentionKind kind);

struct AccountAttention {
    AccountBalanceDto balance{};
    AccountAttentionKind kind = AccountAttentionKind::Expiry;
    QString title{};
    QString hint{};
    std::optional<QDate> date{};  // the expiry date; for Expiry only
};

// One month of the balance chart.
struct AccountMonthValue {
    YearMonth month{2000, 1};
    qint64 minutes = 0;            // the balance at the month's end
    bool isForecast = false;       // holds planned or not yet booked effects
    qint64 expiringMinutes = 0;    // credits expiring this month, from today on
    std::optional<QDate> firstExpiry{};
    friend bool operator==(const AccountMonthValue &, const AccountMonthValue &) = default;
};

enum class PlannedStatus { Requested, Approved, Planned, Credited };

// "beantragt", "genehmigt", "geplant", "gutgeschrieben".
[[nodiscard]] QString plannedStatusLabel(PlannedStatus status);

// One line of an account's planned effects.
struct PlannedItem {
    QDate date{};
    QString badge{};     // a shift code, "NG", "ND", "+" or "–"
    QString title{};
    QString subtitle{};
    qint64 minutes = 0;
    PlannedStatus status = PlannedStatus::Planned;
    QString key{};       // the line's identity within the list
    friend bool operator==(const PlannedItem &, const PlannedItem &) = default;
};

// The bookings of one month, newest first.
struct AccountEntryGroup {
    QList<AccountEntryDto> entries{};
    YearMonth month{2000, 1};
};

// The whole calendar days from a to b (negative when b lies before a).
[[nodiscard]] qint64 wholeDaysBetween(const QDate &a, const QDate &b);

// The holiday account ("URLAUB").
[[nodiscard]] bool isVacation(const AccountTypeDto &type);
// The type's requests still awaiting a decision.
[[nodiscard]] int openRequestCount(const AccountTypeDto &type, const QList<TimeOffRequestDto> &requests);
// The planned consumption as a positive number: the negated debits of the forecast.
[[nodiscard]] qint64 plannedUsageMinutes(const AccountBalanceDto &balance);
// This calendar year's figures; none without a positive allotment.
[[nodiscard]] std::optional<QuotaFigures> quotaFigures(const AccountBalanceDto &balance,
                                                       const QList<AccountEntryDto> &entries, const QDate &today);

// The known expiries from today to that many calendar days ahead, both
// included, by date. The windows in use: 45, 92 and 36,500 days.
[[nodiscard]] QList<ExpiringCreditDto> expiriesWithin(const AccountBalanceDto &balance, const QDate &today, int days);
[[nodiscard]] std::optional<ExpiringCreditDto> nextExpiry(const AccountBalanceDto &balance, const QDate &today);

// Soon expiries (14 days or fewer) by date, negatives, caps, later expiries by date.
[[nodiscard]] QList<AccountAttention> accountAttentions(const QList<AccountBalanceDto> &balances, const QDate &today);

// The balance at each month's end, oldest first: six months ending at the
// latest planned month (at most five ahead) with the bookings, else from the
// current month on.
[[nodiscard]] QList<AccountMonthValue> accountMonthSeries(const AccountBalanceDto &balance,
                                                          const std::optional<QList<AccountEntryDto>> &entries,
                                                          const QDate &today);
// "Verlauf des Saldos: Jänner 12:00 h, Februar 14:00 h (Prognose). 4:00 h verfallen am 28.02."
[[nodiscard]] QString accountChartSemantics(const QList<AccountMonthValue> &values);

// What is still to happen to the account: the type's open and approved
// requests, the planned effects (an absence debit net of the month's approved
// requests) and the credits of duties done, by date.
[[nodiscard]] QList<PlannedItem> plannedItems(const AccountBalanceDto &balance,
                                              const QList<TimeOffRequestDto> &requests, const QDate &today);

// A credit's comment without the rule's name in brackets and without a leading "Monatsabschluss ".
[[nodiscard]] QString creditText(const QString &comment, const std::optional<QString> &ruleName);
// Newest month first, each month's bookings newest first (equal dates by id, higher first).
[[nodiscard]] QList<AccountEntryGroup> groupEntriesByMonth(const QList<AccountEntryDto> &entries);
// The one-line description of an account under its name.
[[nodiscard]] QString accountRuleText(const AccountTypeDto &type, const std::optional<QuotaFigures> &quota,
                                      const QList<AccrualRuleRefDto> &rules);

// "≈ 1,5 Tage" at the daily target; none without a target above 0.
[[nodiscard]] std::optional<QString> formatWorkdays(qint64 minutes, const std::optional<qint64> &dailyTargetMinutes);
// "03/2026".
[[nodiscard]] QString formatMonthNumeric(const QDate &date);
