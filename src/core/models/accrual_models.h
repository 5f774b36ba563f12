#pragma once

// Accrual rules credit time to one time account for duties that meet their
// conditions; the preview shows what a rule would credit in one month.
// Category and qualification texts this client does not know are kept beside
// the known members and written back after them.

#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/json_fwd.h"
#include "core/models/time_account_enums.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct AccrualRuleDto {
    qint64 id = 0;
    qint64 organizationId = 0;
    QString name;
    qint64 accountTypeId = 0;
    QString accountTypeCode;
    QString accountTypeName;
    bool active = true;
    std::optional<QDate> validFrom;
    std::optional<QDate> validUntil;
    qint64 sortOrder = 0;
    std::optional<QString> note;
    AccrualTrigger trigger = AccrualTrigger::ShiftCategory;
    QList<ShiftCategory> categories;
    QStringList shiftTypeCodes;
    std::optional<LocalTime> windowStart;
    std::optional<LocalTime> windowEnd;
    AccrualAmountMode amountMode = AccrualAmountMode::PerShift;
    qint64 amountValue = 0;
    std::optional<qint64> minMinutes;
    QStringList weekdays;
    QString monthDays = QStringLiteral("ALL");
    QString holidays = QStringLiteral("AS_SUNDAY");
    AnyYesNo nschgEligible = AnyYesNo::Any;
    QList<Qualification> qualifications;
    QStringList unknownCategories;
    QStringList unknownQualifications;
    AnyYesNo additional = AnyYesNo::Any;
    bool includeCustom = true;
    std::optional<qint64> monthlyCapMinutes;
    QString summary;
    bool booked = false;

    [[nodiscard]] static AccrualRuleDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// A short reference inside an account balance.
struct AccrualRuleRefDto {
    qint64 id = 0;
    QString name;
    QString summary;

    [[nodiscard]] static AccrualRuleRefDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// Body of creating or changing a rule, and the rule a preview evaluates.
// Only the keys of its trigger are sent.
struct AccrualRuleUpsert {
    QString name;
    qint64 accountTypeId = 0;
    bool active = true;
    std::optional<QDate> validFrom;
    std::optional<QDate> validUntil;
    std::optional<qint64> sortOrder; // left out when a rule is duplicated
    std::optional<QString> note;
    AccrualTrigger trigger = AccrualTrigger::ShiftCategory;
    QList<ShiftCategory> categories;
    QStringList shiftTypeCodes;
    std::optional<LocalTime> windowStart;
    std::optional<LocalTime> windowEnd;
    AccrualAmountMode amountMode = AccrualAmountMode::PerShift;
    qint64 amountValue = 0;
    std::optional<qint64> minMinutes;
    std::optional<QStringList> weekdays; // none: every day
    QString monthDays = QStringLiteral("ALL");
    QString holidays = QStringLiteral("AS_SUNDAY");
    AnyYesNo nschgEligible = AnyYesNo::Any;
    QList<Qualification> qualifications;
    QStringList unknownCategories;
    QStringList unknownQualifications;
    AnyYesNo additional = AnyYesNo::Any;
    bool includeCustom = true;
    std::optional<qint64> monthlyCapMinutes;

    [[nodiscard]] static AccrualRuleUpsert fromRule(const AccrualRuleDto &rule);
    [[nodiscard]] AccrualRuleUpsert copyWith(bool newActive) const;
    [[nodiscard]] Json toJson() const;
};

struct AccrualRuleDeleteResult {
    bool deleted = true; // false: kept and switched off because credits were booked
    std::optional<AccrualRuleDto> rule;

    [[nodiscard]] static AccrualRuleDeleteResult fromJson(const Json &json);
};

struct AccrualPreviewRequest {
    AccrualRuleUpsert rule;
    std::optional<qint64> ruleId;
    std::optional<YearMonth> month;
    std::optional<qint64> stationId;

    [[nodiscard]] Json toJson() const;
};

struct AccrualPreviewExampleDto {
    QString label;
    std::optional<QString> shiftCode;
    QDate date;
    qint64 minutesInScope = 0;
    qint64 creditMinutes = 0;
    std::optional<QString> note;

    [[nodiscard]] static AccrualPreviewExampleDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct AccrualPreviewPersonDto {
    qint64 userId = 0;
    QString displayName;
    qint64 count = 0;
    qint64 creditMinutes = 0;

    [[nodiscard]] static AccrualPreviewPersonDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct AccrualPreviewDto {
    QString summary;
    QList<AccrualPreviewExampleDto> examples;
    YearMonth month{2026, 1};
    std::optional<qint64> stationId;
    std::optional<QString> stationName;
    bool monthClosed = false;
    std::optional<qint64> personCount;
    std::optional<qint64> totalMinutes;
    std::optional<QList<AccrualPreviewPersonDto>> monthTotals; // none is not an empty list
    QStringList warnings;

    [[nodiscard]] static AccrualPreviewDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // "2025-11" or "2025-11-03": the first two pieces; fails with a format
    // error without "-", with pieces that are no numbers, or a month outside 1–12.
    [[nodiscard]] static YearMonth parseMonth(const QString &text);
};
