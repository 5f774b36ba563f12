#pragma once

// The month plan of a station and the records it embeds: time-off markers,
// assignments, the writing order, sick days, market offers, and the answers
// that a saved cell patches into a held plan.

#include "core/models/absence_enums.h"
#include "core/models/calendar_models.h"
#include "core/models/calendar_types.h"
#include "core/models/cell_key.h"
#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"
#include "core/models/lazy_index.h"
#include "core/models/organization_enums.h"
#include "core/models/plan_enums.h"
#include "core/models/pool_models.h"
#include "core/models/shift_type_models.h"
#include "core/models/swap_models.h"
#include "core/models/validation_models.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The mark a time-off request leaves on its person's day.
struct TimeOffMarkerDto {
    qint64 requestId = 0;
    qint64 userId = 0;
    QDate date;
    TimeOffKind kind = TimeOffKind::FullDay;
    TimeOffStatus status = TimeOffStatus::Withdrawn;
    qint64 minutes = 0;
    std::optional<LocalTime> newEnd; // early ends only
    QString label = QStringLiteral("NG");
    std::optional<qint64> stationId;
    std::optional<QString> accountTypeCode;

    [[nodiscard]] static TimeOffMarkerDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] bool isVacation() const { return accountTypeCode == QStringLiteral("URLAUB"); }
};

// The sick report that covers an assigned cell.
struct SickMarkDto {
    qint64 reportId = 0;

    [[nodiscard]] static SickMarkDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const SickMarkDto &, const SickMarkDto &) = default;
};

// One cell's duty: of a shift type, or with own times (`custom`).
struct AssignmentDto {
    qint64 id = 0;
    qint64 userId = 0;
    QDate date;
    std::optional<qint64> shiftTypeId;
    std::optional<QString> code;
    bool custom = true;
    std::optional<QString> storedLabel; // the key "label" as read; label() is what cells show
    std::optional<ShiftCategory> category;
    std::optional<LocalTime> startTime;
    std::optional<LocalTime> endTime;
    qint64 breakMinutes = 0;
    qint64 workMinutes = 0;
    bool overridden = false;
    bool additional = false;
    std::optional<QString> note;
    bool outOfTurn = false;
    bool changedAfterRelease = false;
    std::optional<UserRef> updatedBy;
    std::optional<QDateTime> updatedAt;
    std::optional<TimeOffMarkerDto> timeOff;
    std::optional<SickMarkDto> sick;

    [[nodiscard]] static AssignmentDto fromJson(const Json &json);
    // Writes label() under "label", never the stored text.
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString label() const;
    // The stored category, else the day-or-night rule for own times, else none.
    [[nodiscard]] std::optional<ShiftCategory> effectiveCategory() const;
    [[nodiscard]] CellKey cellKey() const { return CellKey{userId, date}; }
};

// Body that sets one cell: a shift type, or own times.
struct AssignmentUpsert {
    qint64 userId = 0;
    QDate date;
    std::optional<qint64> shiftTypeId;
    std::optional<LocalTime> startTime;
    std::optional<LocalTime> endTime;
    std::optional<qint64> breakMinutes;
    bool additional = false;
    std::optional<QString> note;

    [[nodiscard]] Json toJson() const;
};

struct PlanEmployeeDto {
    qint64 userId = 0;
    QString displayName;
    std::optional<Qualification> qualification;
    std::optional<Gender> gender;
    std::optional<qint64> weeklyMinutes;
    std::optional<qint64> targetMinutes;
    std::optional<qint64> writingPosition;
    StationRole role = StationRole::Employee;
    std::optional<QString> color;

    [[nodiscard]] static PlanEmployeeDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct WritingTurnDto {
    qint64 userId = 0;
    QString displayName;
    std::optional<Gender> gender;
    qint64 position = 0;
    std::optional<QDateTime> completedAt;
    bool skipped = false;
    std::optional<qint64> group;
    std::optional<QString> groupName;

    [[nodiscard]] static WritingTurnDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] bool isFinished() const { return completedAt.has_value() || skipped; }
};

struct ReleaseAcknowledgementDto {
    QString comment;
    qint64 violationCount = 0;
    std::optional<UserRef> by;
    QDateTime at;

    [[nodiscard]] static ReleaseAcknowledgementDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// A day of a person that a sick report covers (cells without an assignment).
struct SickDayMarkDto {
    qint64 userId = 0;
    QDate date;
    qint64 reportId = 0;

    [[nodiscard]] static SickDayMarkDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] CellKey cellKey() const { return CellKey{userId, date}; }
};

struct MarketOfferMarkerDto {
    qint64 id = 0;
    QDate date;
    std::optional<qint64> shiftTypeId;
    std::optional<QString> code;
    bool custom = true;
    std::optional<ShiftCategory> category;
    std::optional<LocalTime> startTime;
    std::optional<LocalTime> endTime;
    qint64 applicants = 0;

    [[nodiscard]] static MarketOfferMarkerDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// The turns of one writing group, by position.
struct WritingGroupTurns {
    qint64 group = 0;
    QString name;
    QList<WritingTurnDto> turns;
    std::optional<WritingTurnDto> current;

    // 1-based place of the person in `turns`; 0 when not in this group.
    [[nodiscard]] int positionOf(qint64 userId) const;
};

// How far the writing order limits a person's entries.
enum class WritingLimit {
    None,   // no limit
    Before, // the turn has not come yet: only wishes for a free day
    After,  // the turn is over: entries count as late
    Locked, // no entries at all
};

// A free day that a person wished for ("W", or a name with "wunsch").
[[nodiscard]] bool isWishFreeType(const ShiftTypeDto *shiftType);
[[nodiscard]] inline bool isWishFreeType(const std::optional<ShiftTypeDto> &shiftType)
{
    return isWishFreeType(shiftType ? &*shiftType : nullptr);
}

struct AssignmentChangeResponse;

// One station's month as the server sends it. Immutable: hold it as
// std::shared_ptr<const MonthPlanDto>. The cell lookups build their hash index
// at first use; copies and patched plans start without one. Pointers returned
// by lookups stay valid as long as this object.
class MonthPlanDto final {
public:
    struct Fields {
        qint64 id = 0;
        qint64 stationId = 0;
        QString stationName;
        qint64 year = 0;
        qint64 month = 0;
        PlanStatus status = PlanStatus::Writing;
        qint64 version = 0;
        std::optional<QDate> deadline;
        std::optional<QDateTime> statusChangedAt;
        std::optional<UserRef> statusChangedBy;
        std::optional<QDateTime> releasedAt;
        std::optional<ReleaseAcknowledgementDto> releaseAcknowledgement;
        QList<CalendarDayDto> days;
        qint64 workingDays = 0;
        QList<PlanEmployeeDto> employees;
        QList<WritingTurnDto> writingOrder;
        std::optional<qint64> currentWriterUserId;
        // None: derived from currentWriterUserId.
        std::optional<QList<qint64>> currentWriterUserIds;
        QList<ShiftTypeDto> shiftTypes;
        QList<AssignmentDto> assignments;
        ValidationDto validation;
        QList<OpenSwapDto> openSwaps;
        QList<OpenSwapDto> appliedSwaps;
        QList<TimeOffMarkerDto> timeOffRequests;
        QList<SickDayMarkDto> sickDays;
        QList<PoolDutyDto> poolDuties;
        QList<MarketOfferMarkerDto> openMarketOffers;
        bool includesPoolAndMarket = false;
    };

    explicit MonthPlanDto(Fields fields);

    [[nodiscard]] static MonthPlanDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] const Fields &fields() const { return m_f; }
    [[nodiscard]] qint64 id() const { return m_f.id; }
    [[nodiscard]] qint64 stationId() const { return m_f.stationId; }
    [[nodiscard]] const QString &stationName() const { return m_f.stationName; }
    [[nodiscard]] qint64 year() const { return m_f.year; }
    [[nodiscard]] qint64 month() const { return m_f.month; }
    [[nodiscard]] PlanStatus status() const { return m_f.status; }
    [[nodiscard]] qint64 version() const { return m_f.version; }
    [[nodiscard]] const std::optional<QDate> &deadline() const { return m_f.deadline; }
    [[nodiscard]] const std::optional<QDateTime> &statusChangedAt() const { return m_f.statusChangedAt; }
    [[nodiscard]] const std::optional<UserRef> &statusChangedBy() const { return m_f.statusChangedBy; }
    [[nodiscard]] const std::optional<QDateTime> &releasedAt() const { return m_f.releasedAt; }
    [[nodiscard]] const std::optional<ReleaseAcknowledgementDto> &releaseAcknowledgement() const
    {
        return m_f.releaseAcknowledgement;
    }
    [[nodiscard]] const QList<CalendarDayDto> &days() const { return m_f.days; }
    [[nodiscard]] qint64 workingDays() const { return m_f.workingDays; }
    [[nodiscard]] const QList<PlanEmployeeDto> &employees() const { return m_f.employees; }
    [[nodiscard]] const QList<WritingTurnDto> &writingOrder() const { return m_f.writingOrder; }
    [[nodiscard]] const std::optional<qint64> &currentWriterUserId() const { return m_f.currentWriterUserId; }
    [[nodiscard]] const QList<qint64> &currentWriterUserIds() const { return *m_f.currentWriterUserIds; }
    [[nodiscard]] const QList<ShiftTypeDto> &shiftTypes() const { return m_f.shiftTypes; }
    [[nodiscard]] const QList<AssignmentDto> &assignments() const { return m_f.assignments; }
    [[nodiscard]] const ValidationDto &validation() const { return m_f.validation; }
    [[nodiscard]] const QList<OpenSwapDto> &openSwaps() const { return m_f.openSwaps; }
    [[nodiscard]] const QList<OpenSwapDto> &appliedSwaps() const { return m_f.appliedSwaps; }
    [[nodiscard]] const QList<TimeOffMarkerDto> &timeOffRequests() const { return m_f.timeOffRequests; }
    [[nodiscard]] const QList<SickDayMarkDto> &sickDays() const { return m_f.sickDays; }
    [[nodiscard]] const QList<PoolDutyDto> &poolDuties() const { return m_f.poolDuties; }
    [[nodiscard]] const QList<MarketOfferMarkerDto> &openMarketOffers() const { return m_f.openMarketOffers; }
    [[nodiscard]] bool includesPoolAndMarket() const { return m_f.includesPoolAndMarket; }

    // Cell lookups: one hash lookup each after the first call.
    [[nodiscard]] const AssignmentDto *assignmentFor(qint64 userId, const QDate &date) const;
    [[nodiscard]] const AssignmentDto *assignmentFor(const CellKey &key) const;
    // The plan's marker list wins over the assignment's own mark.
    [[nodiscard]] const TimeOffMarkerDto *timeOffFor(qint64 userId, const QDate &date) const;
    // The assignment's own sick mark wins over the plan's sick-day list.
    [[nodiscard]] std::optional<qint64> sickReportIdFor(qint64 userId, const QDate &date) const;
    [[nodiscard]] std::optional<qint64> sickReportIdFor(const CellKey &key) const;
    [[nodiscard]] bool isSick(qint64 userId, const QDate &date) const;
    [[nodiscard]] const ShiftTypeDto *shiftTypeById(std::optional<qint64> id) const;
    [[nodiscard]] const PlanEmployeeDto *employeeById(qint64 userId) const;

    // Day lookups: short lists, scanned on every call.
    [[nodiscard]] QList<PoolDutyDto> poolDutiesOn(const QDate &date) const;
    [[nodiscard]] const PoolDutyDto *poolDutyFor(qint64 poolPersonId, const QDate &date) const;
    // One row per pool person, by last name, first name (lower case), then id.
    [[nodiscard]] QList<PoolPersonRow> poolPeople() const;
    [[nodiscard]] QList<OpenSwapDto> openSwapsFor(qint64 userId, const QDate &date) const;
    [[nodiscard]] QList<OpenSwapDto> appliedSwapsFor(qint64 userId, const QDate &date) const;
    [[nodiscard]] QList<MarketOfferMarkerDto> openOffersOn(const QDate &date) const;
    [[nodiscard]] YearMonth yearMonth() const { return YearMonth(int(m_f.year), int(m_f.month)); }

    // Writing order.
    [[nodiscard]] bool isGrouped() const;
    [[nodiscard]] const WritingTurnDto *turnOf(qint64 userId) const;
    // The listed writers whose turn is still open; empty unless the plan is being written.
    [[nodiscard]] QList<WritingTurnDto> currentWriters() const;
    [[nodiscard]] std::optional<WritingTurnDto> currentWriter() const;
    // Listed as a current writer, whatever the state of the turn.
    [[nodiscard]] bool isCurrentWriter(qint64 userId) const;
    // Among currentWriters(): listed and the turn neither completed nor skipped.
    [[nodiscard]] bool hasOpenTurn(qint64 userId) const;
    [[nodiscard]] QList<WritingGroupTurns> writingGroups() const;
    [[nodiscard]] std::optional<WritingGroupTurns> writingGroupOf(qint64 userId) const;
    [[nodiscard]] WritingLimit writingLimitFor(qint64 userId, bool canAdministerStation) const;

    // Patching saved changes: each returns a new plan and leaves this one as it is.
    [[nodiscard]] MonthPlanDto copyWith(ValidationDto validation, qint64 version,
                                        std::optional<QList<AssignmentDto>> assignments = std::nullopt,
                                        std::optional<QList<PoolDutyDto>> poolDuties = std::nullopt,
                                        std::optional<QList<SickDayMarkDto>> sickDays = std::nullopt,
                                        std::optional<QList<TimeOffMarkerDto>> timeOffRequests = std::nullopt) const;
    [[nodiscard]] MonthPlanDto applyAssignmentChange(qint64 userId, const QDate &date,
                                                     const AssignmentChangeResponse &response) const;
    // replacedId: the duty the change replaced or deleted; none for a new duty.
    [[nodiscard]] MonthPlanDto applyPoolDutyChange(const PoolDutyChangeResponse &response,
                                                   std::optional<qint64> replacedId) const;

    // Whether a lookup index has been built (diagnostics and tests).
    [[nodiscard]] bool isAssignmentIndexBuilt() const { return m_assignmentsByCell.isBuilt(); }
    [[nodiscard]] bool isShiftTypeIndexBuilt() const { return m_shiftTypesById.isBuilt(); }

private:
    [[nodiscard]] const QHash<CellKey, qsizetype> &assignmentIndex() const;
    [[nodiscard]] QList<SickDayMarkDto> sickDaysAfter(const QList<std::pair<CellKey, qint64>> &earlier,
                                                      const QList<AssignmentDto> &newAssignments) const;

    Fields m_f;
    // Positions in the lists; the later entry of a key wins.
    LazyIndex<QHash<CellKey, qsizetype>> m_assignmentsByCell;
    LazyIndex<QHash<CellKey, qsizetype>> m_timeOffByCell;
    LazyIndex<QHash<CellKey, qint64>> m_sickDayByCell;
    LazyIndex<QHash<qint64, qsizetype>> m_shiftTypesById;
};

using MonthPlanPtr = std::shared_ptr<const MonthPlanDto>;

// The answer to setting or deleting a cell.
struct AssignmentChangeResponse {
    std::optional<AssignmentDto> assignment; // none after a deletion
    qint64 planVersion = 0;
    QList<Finding> cellFindings;
    ValidationDto validation;

    [[nodiscard]] static AssignmentChangeResponse fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// One entry of a station's list of plans.
struct PlanSummaryDto {
    qint64 id = 0;
    qint64 year = 0;
    qint64 month = 0;
    PlanStatus status = PlanStatus::Writing;
    qint64 violations = 0;
    qint64 warnings = 0;

    [[nodiscard]] static PlanSummaryDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] YearMonth yearMonth() const { return YearMonth(int(year), int(month)); }
};

// One entry of the history of a plan or of a cell.
struct PlanHistoryEntryDto {
    qint64 id = 0;
    QDateTime timestamp;
    std::optional<UserRef> user;
    std::optional<HistoryUserRole> userRole;
    PlanHistoryAction action = PlanHistoryAction::Unknown;
    std::optional<UserRef> targetUser;
    std::optional<QDate> date;
    std::optional<QString> oldValue;
    std::optional<QString> newValue;
    std::optional<QString> comment;
    bool afterRelease = false;

    [[nodiscard]] static PlanHistoryEntryDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};
