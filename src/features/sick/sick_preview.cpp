/*
 * Works out the days and duties a sick report would cover, from one of two sources. loadPreview
 * lists the months the range touches, then waits for either the own shifts or the station plans of
 * those months. Two plain functions turn that data into rows in day order, without any loading of
 * their own. Both walk the range day by day and use the same category rule and text helpers, so a
 * change to one source usually needs a look at the other.
 */
#include "features/sick/sick_preview.h"

#include "core/models/calendar_types.h"
#include "core/models/custom_time.h"
#include "core/models/me_models.h"
#include "core/models/plan_models.h"
#include "core/repositories/my_shifts_providers.h"
#include "features/plan/plan_controller.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace {

// An empty category equals none of the three, so a duty of unknown category does not count.
bool countsAsDuty(std::optional<ShiftCategory> category)
{
    return category == ShiftCategory::Day || category == ShiftCategory::Night || category == ShiftCategory::Training;
}

// "Frühdienst 06:30–14:30"; the times only when both are known.
QString nameWithTimes(const QString &name, const std::optional<LocalTime> &start, const std::optional<LocalTime> &end)
{
    QString text = name;
    if (start && end)
        text += u' ' + start->toString() + u'–' + end->toString();
    // With an empty name the text would begin with a blank; trimming leaves just "06:30–14:30".
    return text.trimmed();
}

// A label that comes out empty is replaced by a fixed text, so the row still says something.
QString ownTimeText(const std::optional<LocalTime> &start, const std::optional<LocalTime> &end)
{
    const QString label = CustomTime::label(start, end);
    return label.isEmpty() ? u"Eigene Zeit"_s : label;
}

QList<YearMonth> monthsOf(QDate from, QDate to)
{
    QList<YearMonth> months;
    if (!from.isValid() || !to.isValid() || to < from)
        return months;
    // Both ends are reduced to their month, so 30 January to 2 March gives January, February and
    // March, though only two days of March are needed.
    for (YearMonth month = YearMonth::fromDate(from); month <= YearMonth::fromDate(to); month = month.next())
        months.append(month);
    return months;
}

} // namespace

size_t qHash(const SickPreviewKey &key, size_t seed)
{
    // A missing id hashes as -1. Should a real id be -1 too, the keys merely collide, since
    // operator== compares the optionals themselves.
    return qHashMulti(seed, key.from.toJulianDay(), key.to.toJulianDay(), key.stationId.value_or(-1),
                      key.userId.value_or(-1));
}

QList<SickPreviewDay> sickPreviewFromShifts(QDate from, QDate to, const QList<MyShiftDto> &shifts)
{
    QList<SickPreviewDay> rows;
    // An invalid start or an end before the start gives no rows. From the 3rd to the 5th with two
    // duties on the 4th there are four rows: one for the 3rd, two for the 4th, one for the 5th.
    for (QDate day = from; day.isValid() && day <= to; day = day.addDays(1)) {
        bool any = false;
        for (const MyShiftDto &shift : shifts) {
            if (shift.date != day || !countsAsDuty(shift.category))
                continue;
            any = true;
            SickPreviewDay row;
            row.day = day;
            row.duty = true;
            row.code = shift.code;
            // For an own time the stored label wins and the times are the fallback; otherwise the
            // code wins and the stored label is the fallback.
            if (shift.custom)
                row.label = shift.storedLabel ? *shift.storedLabel : CustomTime::label(shift.start, shift.end);
            else
                row.label = shift.code ? *shift.code : shift.storedLabel.value_or(QString());
            row.color = shift.color;
            row.text = shift.custom ? ownTimeText(shift.start, shift.end)
                                    : nameWithTimes(shift.name, shift.start, shift.end);
            rows.append(row);
        }
        if (!any)
            rows.append(SickPreviewDay{.day = day});
    }
    return rows;
}

// Gives exactly one row per day of the range, unlike the shifts version, because a plan is asked
// for a single assignment per member and day.
QList<SickPreviewDay> sickPreviewFromPlans(QDate from, QDate to, qint64 userId,
                                           const QList<std::shared_ptr<const MonthPlanDto>> &plans)
{
    QList<SickPreviewDay> rows;
    for (QDate day = from; day.isValid() && day <= to; day = day.addDays(1)) {
        // Borrowed from the shared pointers in plans, which keep it alive for the whole loop. It
        // stays null when no plan of the day's month is held, and the day then has no duty.
        const MonthPlanDto *plan = nullptr;
        for (const auto &candidate : plans) {
            if (candidate && candidate->yearMonth() == YearMonth::fromDate(day))
                plan = candidate.get();
        }
        const AssignmentDto *entry = plan ? plan->assignmentFor(userId, day) : nullptr;
        const ShiftTypeDto *type = entry ? plan->shiftTypeById(entry->shiftTypeId) : nullptr;
        std::optional<ShiftCategory> category;
        if (entry) {
            // The entry's own category comes first, then one worked out from its own times, then
            // the type's. An own time with only a start therefore takes the type's category, and
            // without a type it counts as no duty.
            if (entry->category)
                category = entry->category;
            else if (entry->custom && entry->startTime && entry->endTime)
                category = CustomTime::category(*entry->startTime, *entry->endTime);
            else if (type)
                category = type->category;
        }
        if (!entry || !countsAsDuty(category)) {
            rows.append(SickPreviewDay{.day = day});
            continue;
        }
        SickPreviewDay row;
        row.day = day;
        row.duty = true;
        row.code = entry->code;
        if (entry->custom)
            row.label = entry->storedLabel ? *entry->storedLabel : CustomTime::label(entry->startTime, entry->endTime);
        else
            row.label = entry->code ? *entry->code : entry->storedLabel.value_or(QString());
        // The type may not be found in the plan, so colour, name and times each have a fallback.
        row.color = type ? type->color : u"#9E9E9E"_s;
        if (entry->custom) {
            row.text = ownTimeText(entry->startTime, entry->endTime);
        } else {
            const QString name = type ? type->name : entry->code ? *entry->code : entry->storedLabel.value_or(QString());
            // Start and end fall back separately: an entry that starts at 07:00 and has no end, on
            // a type of 06:30–14:30, shows 07:00–14:30.
            const std::optional<LocalTime> start = entry->startTime ? entry->startTime : type ? type->startTime : std::nullopt;
            const std::optional<LocalTime> end = entry->endTime ? entry->endTime : type ? type->endTime : std::nullopt;
            row.text = nameWithTimes(name, start, end);
        }
        rows.append(row);
    }
    return rows;
}

namespace {

// Ref and key are taken by value so that the coroutine holds its own copies across the waits.
QCoro::Task<QList<SickPreviewDay>> loadPreview(Ref ref, SickPreviewKey key)
{
    const QList<YearMonth> months = monthsOf(key.from, key.to);
    // One missing id is enough to choose the own shifts; a plan lookup needs both.
    if (!key.userId || !key.stationId) {
        QList<MyShiftDto> shifts;
        for (const YearMonth &month : months)
            shifts += co_await ref.future(myShiftsProvider(month));
        co_return sickPreviewFromShifts(key.from, key.to, shifts);
    }
    QList<std::shared_ptr<const MonthPlanDto>> plans;
    for (const YearMonth &month : months) {
        try {
            plans.append(co_await ref.future(planControllerProvider(PlanKey(*key.stationId, month))));
        } catch (const StaleRefError &) {
            // A stale ref concerns the whole run and not one month. It must be caught before the
            // catch-all, which would otherwise turn it into days without duty.
            throw;
        } catch (...) {
            // A month without a plan shows days without duty.
        }
    }
    co_return sickPreviewFromPlans(key.from, key.to, *key.userId, plans);
}

} // namespace

const FutureProviderFamily<QList<SickPreviewDay>, SickPreviewKey> sickPreviewProvider(QStringLiteral("sickPreview"),
                                                                                      loadPreview);
