#pragma once

// The result of the server's rule and staffing checks of a month plan.

#include "core/models/calendar_types.h"
#include "core/models/cell_key.h"
#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"
#include "core/models/lazy_index.h"
#include "core/models/rule_enums.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct ValidationSummaryDto {
    qint64 violations = 0;
    qint64 warnings = 0;
    qint64 unclear = 0;
    qint64 infos = 0;

    [[nodiscard]] static ValidationSummaryDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct WeekSummaryDto {
    qint64 isoWeek = 0;
    QDate from;
    QDate to;
    qint64 workMinutes = 0;
    std::optional<qint64> maxMinutes;
    WeekStatus status = WeekStatus::Ok;
    bool partial = false;

    [[nodiscard]] static WeekSummaryDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct EmployeeSummaryDto {
    qint64 userId = 0;
    qint64 targetMinutes = 0;
    qint64 plannedWorkMinutes = 0;
    qint64 absenceCreditMinutes = 0;
    qint64 differenceMinutes = 0;
    qint64 nightShifts = 0;
    qint64 weekendsWithShiftStart = 0;
    qint64 weekendsInMonth = 0;
    qint64 onCallCount = 0;
    qint64 remainingMinutes = 0;
    qint64 overMinutes = 0;
    QList<WeekSummaryDto> weeks;

    [[nodiscard]] static EmployeeSummaryDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct StaffingGapDto {
    LocalTime from{0, 0};
    LocalTime to{0, 0};
    qint64 actual = 0;
    qint64 qualifiedActual = 0;

    [[nodiscard]] static StaffingGapDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// The state of one staffing requirement on one day.
struct StaffingStatusDto {
    QString label;
    std::optional<QString> shiftCode;
    qint64 required = 0;
    qint64 actual = 0;
    std::optional<Qualification> qualification;
    qint64 qualifiedActual = 0;
    bool ok = true;
    std::optional<LocalTime> windowStart;
    std::optional<LocalTime> windowEnd;
    QList<StaffingGapDto> gaps;
    std::optional<qint64> maximum;
    std::optional<ShiftCategory> category; // never ShiftCategory::Unknown

    [[nodiscard]] static StaffingStatusDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct DaySummaryDto {
    QDate date;
    QList<StaffingStatusDto> staffing;

    [[nodiscard]] static DaySummaryDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// Findings belong to a cell (person and date), a row (person only) or a day
// (date only). The cell index is built at the first findingsForCell() and
// lives as long as this object; copies start without it.
class ValidationDto final {
public:
    // The empty validation: zero counts and no lists.
    ValidationDto() = default;
    ValidationDto(ValidationSummaryDto summary, QList<Finding> findings, QList<EmployeeSummaryDto> employeeSummaries,
                  QList<DaySummaryDto> daySummaries);

    [[nodiscard]] static ValidationDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] const ValidationSummaryDto &summary() const { return m_summary; }
    [[nodiscard]] const QList<Finding> &findings() const { return m_findings; }
    [[nodiscard]] const QList<EmployeeSummaryDto> &employeeSummaries() const { return m_employeeSummaries; }
    [[nodiscard]] const QList<DaySummaryDto> &daySummaries() const { return m_daySummaries; }

    // Null when the person has no summary; valid while this object lives.
    [[nodiscard]] const EmployeeSummaryDto *summaryFor(qint64 userId) const;
    [[nodiscard]] const DaySummaryDto *daySummaryFor(const QDate &date) const;
    // The findings of one cell in list order; a shared empty list for none.
    [[nodiscard]] const QList<Finding> &findingsForCell(qint64 userId, const QDate &date) const;
    [[nodiscard]] const QList<Finding> &findingsForCell(const CellKey &key) const;
    [[nodiscard]] QList<Finding> dayFindings(const QDate &date) const;
    [[nodiscard]] QList<Finding> rowFindings(qint64 userId) const;

    [[nodiscard]] bool isCellIndexBuilt() const { return m_byCell.isBuilt(); }

private:
    ValidationSummaryDto m_summary;
    QList<Finding> m_findings;
    QList<EmployeeSummaryDto> m_employeeSummaries;
    QList<DaySummaryDto> m_daySummaries;
    LazyIndex<QHash<CellKey, QList<Finding>>> m_byCell;
};
