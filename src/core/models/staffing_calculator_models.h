/*
 * Plain value types carry one station's staffing calculation between JSON and the client, each
 * decoding itself with a static fromJson and encoding itself with toJson. StaffingCalculatorDto is
 * the root and holds the other types by value, directly or nested in lists, so copying it copies
 * the whole calculation. The members are public and independent: changing the input does not
 * update the result, actual staffing or checks held beside it. A root built without JSON takes its
 * defaults from builtInCalculatorDefaults.
 */
#pragma once

// The staffing calculator of a station: the input the user enters, the legal
// defaults, and the requirement, actual staffing, checks, hints and legal
// basis that the server computes. Decimals that are whole are written as JSON
// integers (40, not 40.0).

#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A decimal as JSON: an integer when whole and below 1e15 in magnitude, else a decimal.
[[nodiscard]] Json calculatorNumber(double value);

struct CalculatorInput {
    QList<qint64> residents;             // per care level, in level order
    // An entry can be empty and still hold its place, so the entries after it keep their index.
    // Test an entry before reading it.
    QList<std::optional<double>> ratios; // residents per full-time equivalent
    double additionalFte = 0;
    std::optional<QString> additionalFteNote;
    double reductionPercent = 0;
    std::optional<QString> reductionReason;
    bool overrideLimits = false;
    // Empty differs from 0 in these three settings: 0 is a value, empty means none was given.
    // CalculatorDefaults has a plain number under each of the same names.
    std::optional<double> dgkpMinShare;
    std::optional<double> supportMaxShare;
    std::optional<double> fullTimeHoursPerWeek;
    std::optional<QString> notes;
    bool planCheck = false;

    [[nodiscard]] static CalculatorInput fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// A default-built value has its numbers set but an empty ratios list, so check the size before
// indexing it. Percentages are whole points: 10 means ten percent, not 0.10.
struct CalculatorDefaults {
    QList<double> ratios;
    double reductionPercent = 0;
    double maxReductionPercent = 10;
    double dgkpMinShare = 30;
    double supportMaxShare = 20;
    double fullTimeHoursPerWeek = 40;

    [[nodiscard]] static CalculatorDefaults fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

[[nodiscard]] const CalculatorDefaults &builtInCalculatorDefaults();

// A ratio counts residents per full-time equivalent, so a higher ratio means fewer staff: 20
// residents correspond to 4 at a ratio of 5, but to 2 at 10. The ratio starts at 0, so test it
// before dividing by it.
struct CalculatorLevelDto {
    qint64 level = 0;
    qint64 residents = 0;
    double ratio = 0;
    double fte = 0;

    [[nodiscard]] static CalculatorLevelDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct CalculatorResultDto {
    qint64 totalResidents = 0;
    double minFte = 0;
    double reductionPercent = 0;
    double reductionFte = 0;
    double additionalFte = 0;
    double requiredFte = 0;
    double weeklyHours = 0;
    double dgkpMinFte = 0;
    double dgkpMinWeeklyHours = 0;
    double supportMaxFte = 0;
    double supportMaxWeeklyHours = 0;
    double careMinFte = 0;
    double careMinWeeklyHours = 0;
    double perDayHours = 0;
    double perDay8h = 0;
    double perDay12h = 0;
    QString perDayNote;
    QList<CalculatorLevelDto> byLevel;

    [[nodiscard]] static CalculatorResultDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct ActualGroupDto {
    QString group; // "DGKP", "CARE", "SUPPORT"
    QString label;
    QStringList qualifications;
    qint64 members = 0;
    double fte = 0;
    double weeklyHours = 0;

    [[nodiscard]] static ActualGroupDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct UnmappedQualificationDto {
    std::optional<QString> qualification; // the raw wire
    QString label;
    qint64 members = 0;
    double fte = 0;
    double weeklyHours = 0;
    QString hint;

    [[nodiscard]] static UnmappedQualificationDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct CalculatorActualDto {
    QList<ActualGroupDto> groups;
    QList<UnmappedQualificationDto> unmapped;
    double totalFte = 0;
    double countableFte = 0;
    double nursingFte = 0;
    double weeklyHours = 0;
    std::optional<double> dgkpSharePercent;

    [[nodiscard]] static CalculatorActualDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// The ids name minimums as well as a maximum, so target and actual alone do not show which way the
// comparison runs; ok carries the verdict. It starts as false, so a default-built check reads as
// not met.
struct CalculatorCheckDto {
    QString id; // "TOTAL", "DGKP_MIN", "SUPPORT_MAX"
    bool ok = false;
    QString label;
    double target = 0;
    double actual = 0;
    QString message;

    [[nodiscard]] static CalculatorCheckDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct CalculatorHintDto {
    QString id;
    Severity severity = Severity::Info;
    std::optional<QString> field;
    QString message;

    [[nodiscard]] static CalculatorHintDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct LegalSectionDto {
    QString section;
    QString summary;

    [[nodiscard]] static LegalSectionDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct LegalBasisDto {
    QString title;
    QString shortTitle;
    QString citation;
    QString version;
    std::optional<QDate> inForceSince;
    std::optional<QDate> checkedAt;
    std::optional<QString> eli;
    std::optional<QString> consolidatedUrl;
    QList<LegalSectionDto> sections;
    std::optional<QString> interpretationNote;

    [[nodiscard]] static LegalBasisDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct StaffingCalculatorDto {
    qint64 stationId = 0;
    bool saved = false;
    CalculatorInput input;
    // Copied for each new root, so editing one calculation's defaults leaves the built-in ones
    // unchanged.
    CalculatorDefaults defaults = builtInCalculatorDefaults();
    QStringList overrides;
    CalculatorResultDto result;
    CalculatorActualDto actual;
    // check() returns a copy, so altering what it returns does not change this list.
    QList<CalculatorCheckDto> checks;
    QList<CalculatorHintDto> hints;
    LegalBasisDto legal;
    std::optional<UserRef> updatedBy;
    std::optional<QDateTime> updatedAt;

    [[nodiscard]] static StaffingCalculatorDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // The first check with exactly this id.
    [[nodiscard]] std::optional<CalculatorCheckDto> check(const QString &id) const;
};
