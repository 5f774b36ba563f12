#pragma once

// The month load shown: the station's plan of a month as the preview reads
// it, the card with its header, legend, strip of day cells and summary, and
// the line of holiday notes under a requirement's day filter.
//
//   auto *card = new StaffingLoadCard(scope, stationId, month, drafts, shiftTypes, /*compact*/ false, parent);
//   card->setRequirements(drafts, shiftTypes);   // after an edit: computed again
//   auto *notes = new StaffingHolidayNotes(StaffingDayPreview::of(draft->days, month).notes, parent);

#include "core/models/calendar_types.h"
#include "core/models/shift_type_models.h"
#include "core/state/async_value.h"
#include "core/state/family_watch.h"
#include "features/admin/staffing/staffing_colors.h"
#include "features/admin/staffing/staffing_load.h"
#include "features/roster/plan_keys.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QWidget>

#include <memory>

class MonthPlanDto;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class StaffingRuleDraft;

// The station's plan of the month, or null when it has none for the month.
// Released when no card watches it; rebuilt with the plan repository.
using StaffingPreviewPlan = std::shared_ptr<const MonthPlanDto>;
extern const FutureProviderFamily<StaffingPreviewPlan, PlanKey> staffingPreviewPlanProvider;

// A day state's fill, border and text colour.
[[nodiscard]] StaffingLoadTone staffingLoadColors(StaffingDayLoad load);

class StaffingLoadCard final : public QFrame {
    Q_OBJECT
public:
    StaffingLoadCard(ProviderScope &scope, qint64 stationId, YearMonth month,
                     QList<std::shared_ptr<StaffingRuleDraft>> requirements, QList<ShiftTypeDto> shiftTypes,
                     bool compact, QWidget *parent = nullptr);
    ~StaffingLoadCard() override;

    // New inputs: the load is computed again (never on a paint).
    void setRequirements(QList<std::shared_ptr<StaffingRuleDraft>> requirements, QList<ShiftTypeDto> shiftTypes);
    // The load of the shown plan, none while there is none.
    [[nodiscard]] const std::optional<StaffingMonthLoad> &load() const { return m_load; }

private:
    void planChanged(const AsyncValue<StaffingPreviewPlan> &plan);
    void rebuild();
    QLabel *hint(const QString &text);

    YearMonth m_month;
    bool m_compact;
    QList<std::shared_ptr<StaffingRuleDraft>> m_requirements;
    QList<ShiftTypeDto> m_shiftTypes;
    AsyncValue<StaffingPreviewPlan> m_plan = AsyncValue<StaffingPreviewPlan>::loading();
    std::optional<StaffingMonthLoad> m_load;
    QLabel *m_subtitle = nullptr;
    QWidget *m_legend = nullptr;
    QHBoxLayout *m_legendRow = nullptr;
    bool m_built = false;
    QVBoxLayout *m_body = nullptr;
    QLabel *m_summary = nullptr;
    FamilyWatch<FutureProviderFamily<StaffingPreviewPlan, PlanKey>> m_watch;
};

// An event icon and the notes' texts joined by " · ", in red; hidden without notes.
class StaffingHolidayNotes final : public QWidget {
    Q_OBJECT
public:
    explicit StaffingHolidayNotes(const QList<StaffingHolidayNote> &notes, QWidget *parent = nullptr);
};
