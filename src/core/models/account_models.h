#pragma once

// Time accounts: account types, a person's balances with forecast and
// expiring credits, bookings, the station's balance table and the bodies that
// book entries and take over balances on a key date.

#include "core/models/accrual_models.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"
#include "core/models/plan_enums.h"
#include "core/models/time_account_enums.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

inline constexpr char16_t kAccountDefaultColor[] = u"#1E7FE6";

struct AccountTypeDto {
    qint64 id = 0;
    qint64 organizationId = 0;
    QString code;
    QString name;
    std::optional<QString> description;
    QString color = QString::fromUtf16(kAccountDefaultColor);
    qint64 nightCreditMinutes = 0;
    NightCreditCondition nightCreditCondition = NightCreditCondition::None;
    std::optional<qint64> expiryMonths;
    std::optional<QDate> validUntil;
    std::optional<qint64> capMinutes;
    bool payable = false;
    bool allowNegative = false;
    qint64 sortOrder = 0;
    bool active = true;
    bool timeOffUsable = false;
    std::optional<QString> timeOffLabel;

    [[nodiscard]] static AccountTypeDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // The label when set and not empty, "NG" for "NACHT_GUT", else the code.
    [[nodiscard]] QString timeOffShortName() const;
};

// Body of creating or changing an account type; a default-made one is the blank upsert.
struct AccountTypeUpsert {
    QString code;
    QString name;
    std::optional<QString> description;
    QString color = QString::fromUtf16(kAccountDefaultColor);
    qint64 nightCreditMinutes = 0;
    NightCreditCondition nightCreditCondition = NightCreditCondition::None;
    std::optional<qint64> expiryMonths;
    std::optional<QDate> validUntil;
    std::optional<qint64> capMinutes;
    bool payable = false;
    bool allowNegative = false;
    qint64 sortOrder = 0;
    bool active = true;
    std::optional<bool> timeOffUsable;
    std::optional<QString> timeOffLabel;

    [[nodiscard]] static AccountTypeUpsert fromAccountType(const AccountTypeDto &type);
    [[nodiscard]] Json toJson() const;
};

struct ExpiringCreditDto {
    qint64 minutes = 0;
    QDate expiresOn;

    [[nodiscard]] static ExpiringCreditDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct ForecastEffectDto {
    QDate date;
    PlanStatus planStatus = PlanStatus::Writing;
    AccountEntryKind kind = AccountEntryKind::Unknown;
    std::optional<QString> kindWire;
    qint64 minutes = 0;
    QString comment;
    std::optional<qint64> ruleId;
    std::optional<QString> ruleName;

    [[nodiscard]] static ForecastEffectDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct AccountBalanceDto {
    AccountTypeDto accountType;
    qint64 balanceMinutes = 0;
    qint64 projectedMinutes = 0;
    QList<ExpiringCreditDto> expiring;
    bool capExceeded = false;
    QStringList warnings;
    QList<ExpiringCreditDto> upcomingExpiries;
    std::optional<QDate> projectedUntil;
    QList<ForecastEffectDto> forecast;
    QList<AccrualRuleRefDto> accrualRules;
    QList<ForecastEffectDto> credited;

    [[nodiscard]] static AccountBalanceDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // `upcomingExpiries` when it has entries, else `expiring`.
    [[nodiscard]] const QList<ExpiringCreditDto> &knownExpiries() const;
};

struct AccountEntryDto {
    qint64 id = 0;
    qint64 accountTypeId = 0;
    qint64 userId = 0;
    QDate date;
    qint64 minutes = 0;
    AccountEntryKind kind = AccountEntryKind::Unknown;
    std::optional<QString> kindWire;
    std::optional<QString> comment;
    std::optional<qint64> planId;
    std::optional<QDate> expiresOn;
    std::optional<UserRef> createdBy;
    QDateTime createdAt;
    std::optional<qint64> ruleId;
    std::optional<QString> ruleName;

    [[nodiscard]] static AccountEntryDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// Body of booking one entry for one person; a payout carries negative minutes.
struct AccountEntryCreate {
    qint64 accountTypeId = 0;
    QDate date;
    qint64 minutes = 0;
    AccountEntryKind kind = AccountEntryKind::Adjustment;
    std::optional<QString> comment;

    [[nodiscard]] Json toJson() const;
};

struct BulkAccountEntryCreate {
    qint64 accountTypeId = 0;
    QDate date;
    qint64 minutes = 0;
    AccountEntryKind kind = AccountEntryKind::Adjustment;
    std::optional<QString> comment;
    QList<qint64> userIds;

    [[nodiscard]] Json toJson() const;
};

struct StationAccountBalanceDto {
    qint64 accountTypeId = 0;
    QString code;
    qint64 balanceMinutes = 0;
    qint64 projectedMinutes = 0;

    [[nodiscard]] static StationAccountBalanceDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct StationAccountRowDto {
    qint64 userId = 0;
    QString displayName;
    QList<StationAccountBalanceDto> balances;

    [[nodiscard]] static StationAccountRowDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // The first balance of the type; null without one.
    [[nodiscard]] const StationAccountBalanceDto *balanceFor(qint64 accountTypeId) const;
};

// Body of a balance takeover: per person and account the balance on the key
// date (`Set`) or the change to book (`Add`).
struct BalanceTakeover {
    struct Item {
        qint64 userId = 0;
        qint64 accountTypeId = 0;
        qint64 minutes = 0;
    };

    QDate date;
    BalanceTakeoverMode mode = BalanceTakeoverMode::Set;
    QList<Item> items;

    [[nodiscard]] Json toJson() const;
};
