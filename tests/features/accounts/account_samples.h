/*
 * Inline builders fill account and time-off DTOs with fixed defaults, so a caller states just the
 * values that matter to it. Plain records take positional arguments; effects, entries and requests
 * take an options struct whose defaults cover whatever is left unset. Entries and requests belong
 * to kMe and by default point to account type 1, also the default id in accountType(), so records
 * built without ids fit together.
 */
#pragma once

// Small account records for the time-account tests: types, balances with
// expiries and effects, bookings and time-off requests of one account.

#include "core/models/account_models.h"
#include "core/models/time_off_models.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace account_samples {

inline constexpr qint64 kOrganization = 3;
inline constexpr qint64 kStation = 7;
inline constexpr qint64 kMe = 100;

inline AccountTypeDto accountType(const QString &code, const QString &name = {}, qint64 id = 1)
{
    AccountTypeDto type;
    type.id = id;
    type.organizationId = kOrganization;
    type.code = code;
    type.name = name.isEmpty() ? code : name;
    return type;
}

// An omitted projection copies the balance: 120 minutes alone gives 120 for both. An explicit
// projection of 0 stays 0, since the optional tells it apart from unset.
inline AccountBalanceDto balanceOf(const AccountTypeDto &type, qint64 minutes = 0, std::optional<qint64> projected = {})
{
    AccountBalanceDto balance;
    balance.accountType = type;
    balance.balanceMinutes = minutes;
    balance.projectedMinutes = projected.value_or(minutes);
    return balance;
}

inline ExpiringCreditDto credit(qint64 minutes, const QDate &expiresOn)
{
    return ExpiringCreditDto{minutes, expiresOn};
}

struct EffectOptions {
    QDate date{};
    qint64 minutes = 0;
    AccountEntryKind kind = AccountEntryKind::AbsenceDebit;
    QString comment = {};
    std::optional<qint64> ruleId = std::nullopt;
    std::optional<QString> ruleName = std::nullopt;
    PlanStatus planStatus = PlanStatus::Released;
};

inline ForecastEffectDto effect(EffectOptions o)
{
    ForecastEffectDto f;
    f.date = o.date;
    f.minutes = o.minutes;
    f.kind = o.kind;
    f.comment = o.comment;
    f.ruleId = o.ruleId;
    f.ruleName = o.ruleName;
    f.planStatus = o.planStatus;
    return f;
}

struct EntryOptions {
    qint64 id = 1;
    QDate date{};
    qint64 minutes = 0;
    AccountEntryKind kind = AccountEntryKind::Adjustment;
    std::optional<QString> comment = std::nullopt;
    std::optional<QString> ruleName = std::nullopt;
    std::optional<QDate> expiresOn = std::nullopt;
    std::optional<QString> createdBy = std::nullopt;
};

inline AccountEntryDto entry(EntryOptions o)
{
    AccountEntryDto e;
    e.id = o.id;
    // Fixed, unlike in request(): for another account type, change the field on the returned
    // entry.
    e.accountTypeId = 1;
    e.userId = kMe;
    e.date = o.date;
    e.minutes = o.minutes;
    e.kind = o.kind;
    e.comment = o.comment;
    e.ruleName = o.ruleName;
    e.expiresOn = o.expiresOn;
    if (o.createdBy)
        e.createdBy = UserRef{7, *o.createdBy, std::nullopt};
    // Derived from the booking date in UTC, so it depends on neither the clock nor the local time
    // zone. An unset date yields an invalid timestamp.
    e.createdAt = QDateTime(o.date, QTime(8, 0), Qt::UTC);
    return e;
}

struct RequestOptions {
    qint64 id = 1;
    QDate date{};
    TimeOffStatus status = TimeOffStatus::Requested;
    qint64 minutes = 480;
    qint64 accountTypeId = 1;
    QString label = {};
    std::optional<QString> decidedBy = std::nullopt;
};

inline TimeOffRequestDto request(RequestOptions o)
{
    TimeOffRequestDto r;
    r.id = o.id;
    // Stays FullDay even when the caller passes fewer minutes than the default 480.
    r.kind = TimeOffKind::FullDay;
    r.date = o.date;
    r.user = UserRef{kMe, QStringLiteral("Anna Huber"), std::nullopt};
    r.accountType = TimeOffAccountRef{o.accountTypeId, QStringLiteral("NACHT_GUT"), o.label, QStringLiteral("Nachtgut")};
    r.minutes = o.minutes;
    r.status = o.status;
    if (o.decidedBy)
        r.decidedBy = UserRef{9, *o.decidedBy, std::nullopt};
    // Created ten days ahead of the day off: a request for 15 March is stamped 5 March, 08:00 UTC.
    r.createdAt = QDateTime(o.date.addDays(-10), QTime(8, 0), Qt::UTC);
    return r;
}

} // namespace account_samples
