#pragma once

// A station's staffing requirement as the staffing editors hold it: the day
// filter (`StaffingDays`) with its enumerations and presets, the editable
// draft (`StaffingRuleDraft`) with its conversion from and to the server's
// record, its checks and its derived values, the split of a save's field
// errors by list position, and the German texts of days, windows and counts.
// Pure: QtCore and the models only, so the accrual rules use the day filter too.
//
//   const StaffingDays days = StaffingDays::of(requirement);
//   days.appliesTo(QDate(2026, 12, 8));                     // holiday rules included
//   staffingDayLabel(days);                                 // "Mo–Fr", "nur Feiertage", …
//   auto draft = StaffingRuleDraft::fromDto(7, requirement);
//   draft->countInput = u"3"_s;
//   if (draft->validate().isEmpty()) send(draft->toDto());
//
// The enumerations are small value classes around a plain enum (they convert
// both ways, so they compare and switch like one) with their wire, label and
// debugging text ("StaffingHolidays.asSunday").

#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/shift_type_models.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <bit>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class QDate;

// Field key to German message, in the order the checks (or the server) gave them.
using StaffingFieldErrors = QList<std::pair<QString, QString>>;

// What a requirement counts. Never sent as such; its member names are part of
// the identity texts.
class StaffingTarget final {
public:
    enum Value : quint8 { ShiftType, Category, Window };
    static constexpr int kCount = 3;
    constexpr StaffingTarget(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    [[nodiscard]] QString memberName() const;  // "shiftType", "category", "window"
    [[nodiscard]] QString debugText() const;   // "StaffingTarget.window"

private:
    Value m_value;
};

// The kind of limit. Not sent as such: it decides "minCount" and "maxCount".
class StaffingBound final {
public:
    enum Value : quint8 { AtLeast, AtMost, Exactly, Range };
    static constexpr int kCount = 4;
    constexpr StaffingBound(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    [[nodiscard]] static constexpr std::array<StaffingBound, kCount> all();
    [[nodiscard]] QString label() const;  // "Mindestens", "Höchstens", "Genau", "Von – bis"
    [[nodiscard]] QString debugText() const;

private:
    Value m_value;
};

constexpr std::array<StaffingBound, StaffingBound::kCount> StaffingBound::all()
{
    return {StaffingBound::AtLeast, StaffingBound::AtMost, StaffingBound::Exactly, StaffingBound::Range};
}

class StaffingWeekday final {
public:
    enum Value : quint8 { Mon, Tue, Wed, Thu, Fri, Sat, Sun };
    static constexpr int kCount = 7;
    constexpr StaffingWeekday(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    // Monday first.
    [[nodiscard]] static constexpr std::array<StaffingWeekday, kCount> all();
    // Exact and case-sensitive; none for anything else.
    [[nodiscard]] static std::optional<StaffingWeekday> fromWire(const std::optional<QString> &wire);
    // Monday is Mon.
    [[nodiscard]] static StaffingWeekday of(const QDate &date);
    [[nodiscard]] QString wire() const;   // "MON" … "SUN"
    [[nodiscard]] QString label() const;  // "Mo" … "So"
    [[nodiscard]] QString debugText() const;
    [[nodiscard]] constexpr bool isWeekend() const { return m_value == Sat || m_value == Sun; }

private:
    Value m_value;
};

constexpr std::array<StaffingWeekday, StaffingWeekday::kCount> StaffingWeekday::all()
{
    return {StaffingWeekday::Mon, StaffingWeekday::Tue, StaffingWeekday::Wed, StaffingWeekday::Thu, StaffingWeekday::Fri, StaffingWeekday::Sat, StaffingWeekday::Sun};
}

class StaffingMonthDays final {
public:
    enum Value : quint8 { All, Even, Odd };
    static constexpr int kCount = 3;
    constexpr StaffingMonthDays(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    [[nodiscard]] static constexpr std::array<StaffingMonthDays, kCount> all();
    // Exact; All for anything else and for none.
    [[nodiscard]] static StaffingMonthDays fromWire(const std::optional<QString> &wire);
    [[nodiscard]] QString wire() const;   // "ALL", "EVEN", "ODD"
    [[nodiscard]] QString label() const;  // "Alle", "Gerade", "Ungerade"
    [[nodiscard]] QString debugText() const;
    // Whether a day of the month (1–31) passes.
    [[nodiscard]] constexpr bool matches(int dayOfMonth) const
    {
        return m_value == All || (m_value == Even) == (dayOfMonth % 2 == 0);
    }

private:
    Value m_value;
};

constexpr std::array<StaffingMonthDays, StaffingMonthDays::kCount> StaffingMonthDays::all()
{
    return {StaffingMonthDays::All, StaffingMonthDays::Even, StaffingMonthDays::Odd};
}

class StaffingHolidays final {
public:
    enum Value : quint8 { AsSunday, Exclude, Only, Ignore };
    static constexpr int kCount = 4;
    constexpr StaffingHolidays(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    [[nodiscard]] static constexpr std::array<StaffingHolidays, kCount> all();
    // Exact; AsSunday for anything else and for none.
    [[nodiscard]] static StaffingHolidays fromWire(const std::optional<QString> &wire);
    [[nodiscard]] QString wire() const;   // "AS_SUNDAY", "EXCLUDE", "ONLY", "IGNORE"
    [[nodiscard]] QString label() const;  // "wie Sonntag", "nie an Feiertagen", …
    [[nodiscard]] QString debugText() const;

private:
    Value m_value;
};

constexpr std::array<StaffingHolidays, StaffingHolidays::kCount> StaffingHolidays::all()
{
    return {StaffingHolidays::AsSunday, StaffingHolidays::Exclude, StaffingHolidays::Only, StaffingHolidays::Ignore};
}

// A set of weekdays as seven bits (Monday the lowest), so that order and
// repetitions never matter.
class StaffingWeekdaySet final {
public:
    constexpr StaffingWeekdaySet() = default;
    constexpr StaffingWeekdaySet(std::initializer_list<StaffingWeekday> days)
    {
        for (const StaffingWeekday day : days)
            m_mask |= bit(day);
    }
    [[nodiscard]] static constexpr StaffingWeekdaySet fromMask(quint8 mask)
    {
        StaffingWeekdaySet set;
        set.m_mask = mask & kAllMask;
        return set;
    }
    [[nodiscard]] static constexpr StaffingWeekdaySet everyDay() { return fromMask(kAllMask); }
    [[nodiscard]] static StaffingWeekdaySet fromList(const QList<StaffingWeekday> &days);

    [[nodiscard]] constexpr bool contains(StaffingWeekday day) const { return (m_mask & bit(day)) != 0; }
    [[nodiscard]] constexpr StaffingWeekdaySet with(StaffingWeekday day) const { return fromMask(m_mask | bit(day)); }
    [[nodiscard]] constexpr StaffingWeekdaySet without(StaffingWeekday day) const { return fromMask(m_mask & ~bit(day)); }
    [[nodiscard]] constexpr int size() const { return std::popcount(unsigned(m_mask)); }
    [[nodiscard]] constexpr bool isEmpty() const { return m_mask == 0; }
    [[nodiscard]] constexpr quint8 mask() const { return m_mask; }
    // Monday first.
    [[nodiscard]] QList<StaffingWeekday> toList() const;

    friend constexpr bool operator==(StaffingWeekdaySet, StaffingWeekdaySet) = default;

private:
    static constexpr quint8 kAllMask = 0x7F;
    [[nodiscard]] static constexpr quint8 bit(StaffingWeekday day) { return quint8(1u << unsigned(day)); }
    quint8 m_mask = 0;
};

// On which days a requirement (or an accrual rule) applies. Immutable.
class StaffingDays final {
public:
    // Every day.
    constexpr StaffingDays() = default;
    constexpr StaffingDays(StaffingWeekdaySet weekdays, StaffingMonthDays monthDays, StaffingHolidays holidays)
        : m_weekdays(weekdays), m_monthDays(monthDays), m_holidays(holidays)
    {
    }

    // All seven weekdays, every day of the month, holidays as Sunday.
    [[nodiscard]] static constexpr StaffingDays everyDay() { return {}; }
    // Monday to Friday, holidays excluded.
    [[nodiscard]] static constexpr StaffingDays workingDays()
    {
        using W = StaffingWeekday;
        return {{W::Mon, W::Tue, W::Wed, W::Thu, W::Fri}, StaffingMonthDays::All, StaffingHolidays::Exclude};
    }
    // Saturday and Sunday, holidays as Sunday.
    [[nodiscard]] static constexpr StaffingDays weekendAndHoliday()
    {
        return {{StaffingWeekday::Sat, StaffingWeekday::Sun}, StaffingMonthDays::All, StaffingHolidays::AsSunday};
    }

    // The filter of a requirement: its "weekdays", "monthDays" and "holidays",
    // or its day type when all three are absent.
    [[nodiscard]] static StaffingDays of(const StaffingRequirementDto &requirement);

    [[nodiscard]] constexpr StaffingWeekdaySet weekdays() const { return m_weekdays; }
    [[nodiscard]] constexpr StaffingMonthDays monthDays() const { return m_monthDays; }
    [[nodiscard]] constexpr StaffingHolidays holidays() const { return m_holidays; }

    // The month days first (also on holidays), then the holiday mode against
    // the Austrian public holidays.
    [[nodiscard]] bool appliesTo(const QDate &date) const;

    struct Changes {
        std::optional<StaffingWeekdaySet> weekdays{};
        std::optional<StaffingMonthDays> monthDays{};
        std::optional<StaffingHolidays> holidays{};
    };
    // The given fields replaced, the others kept.
    [[nodiscard]] constexpr StaffingDays copyWith(const Changes &changes) const
    {
        return {changes.weekdays.value_or(m_weekdays), changes.monthDays.value_or(m_monthDays),
                changes.holidays.value_or(m_holidays)};
    }

    [[nodiscard]] constexpr bool allWeekdays() const { return m_weekdays.size() == StaffingWeekday::kCount; }
    // The chosen weekdays' wires, Monday first.
    [[nodiscard]] QStringList weekdayWire() const;

    friend constexpr bool operator==(const StaffingDays &a, const StaffingDays &b)
    {
        return a.m_weekdays == b.m_weekdays && a.m_monthDays == b.m_monthDays && a.m_holidays == b.m_holidays;
    }

private:
    StaffingWeekdaySet m_weekdays = StaffingWeekdaySet::everyDay();
    StaffingMonthDays m_monthDays = StaffingMonthDays::All;
    StaffingHolidays m_holidays = StaffingHolidays::AsSunday;
};

// The seven weekday bits with the two members: equal filters hash alike.
[[nodiscard]] size_t qHash(const StaffingDays &days, size_t seed = 0) noexcept;

// The presets of a day filter, in the order the rule editor offers them.
class StaffingDayPreset final {
public:
    enum Value : quint8 { All, Weekdays, Weekend, Even, Odd, Custom };
    static constexpr int kCount = 6;
    constexpr StaffingDayPreset(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    [[nodiscard]] static constexpr std::array<StaffingDayPreset, kCount> all();
    // The preset a filter equals; Custom for any other.
    [[nodiscard]] static StaffingDayPreset of(const StaffingDays &days);
    // The preset's filter; Custom gives the filter unchanged. Even and odd
    // reset weekdays and holiday mode.
    [[nodiscard]] StaffingDays apply(const StaffingDays &days) const;
    [[nodiscard]] QString label() const;  // "allen Tagen", "Werktags (Mo–Fr)", …
    [[nodiscard]] QString debugText() const;

private:
    Value m_value;
};

constexpr std::array<StaffingDayPreset, StaffingDayPreset::kCount> StaffingDayPreset::all()
{
    return {StaffingDayPreset::All, StaffingDayPreset::Weekdays, StaffingDayPreset::Weekend, StaffingDayPreset::Even, StaffingDayPreset::Odd, StaffingDayPreset::Custom};
}

// The construction's options, defaults as a new requirement has them.
struct StaffingRuleDraftOptions {
    bool active = true;
    bool blocking = false;
    StaffingBound bound = StaffingBound::AtLeast;
    ShiftCategory countCategory = ShiftCategory::Day;
    std::optional<QString> countCategoryWire{};
    std::optional<qint64> maxCount{};
    std::optional<bool> offersRange{};  // none: yes exactly for the range bound
    std::optional<QString> qualificationWire{};
    std::optional<qint64> whenCount{};
    std::optional<QString> whenShiftCode{};
    std::optional<qint64> whenShiftTypeId{};
};

// One requirement being edited. The editors change every field but the key;
// the staffing section holds drafts by StaffingRuleDraftPtr, so a widget of
// the last frame may still read a draft the section has dropped.
class StaffingRuleDraft final {
public:
    StaffingRuleDraft(StaffingDays days, qint64 key, QString label, qint64 count,
                      std::optional<Qualification> qualification, std::optional<qint64> shiftTypeId,
                      StaffingTarget target, std::optional<LocalTime> windowEnd, std::optional<LocalTime> windowStart,
                      StaffingRuleDraftOptions options = {});

    [[nodiscard]] static std::shared_ptr<StaffingRuleDraft> fromDto(qint64 key, const StaffingRequirementDto &requirement);
    // No id, no codes, no day type; "weekdays", "monthDays" and "holidays" always.
    [[nodiscard]] StaffingRequirementDto toDto() const;
    // Empty when valid; the checks' order is kept.
    [[nodiscard]] StaffingFieldErrors validate() const;
    // Everything but key and label copied.
    [[nodiscard]] std::shared_ptr<StaffingRuleDraft> duplicate(qint64 newKey) const;
    // What the requirement demands, as text: equal identities are duplicates.
    [[nodiscard]] QString identity() const;

    // The editable texts read as whole numbers (surrounding blanks allowed).
    [[nodiscard]] std::optional<qint64> count() const;
    [[nodiscard]] std::optional<qint64> upper() const;
    [[nodiscard]] std::optional<qint64> conditionCount() const;
    // The window's times as typed, read like own times.
    [[nodiscard]] std::optional<LocalTime> start() const;
    [[nodiscard]] std::optional<LocalTime> end() const;
    // A window always counts at least.
    [[nodiscard]] StaffingBound effectiveBound() const;
    [[nodiscard]] bool hasMaximum() const;
    [[nodiscard]] bool hasCondition() const;
    [[nodiscard]] bool canBlock() const;
    [[nodiscard]] std::optional<qint64> minValue() const;
    [[nodiscard]] std::optional<qint64> maxValue() const;
    [[nodiscard]] qint64 countFloor() const;
    [[nodiscard]] std::optional<ShiftTypeDto> shiftType(const QList<ShiftTypeDto> &types) const;
    [[nodiscard]] std::optional<QString> conditionCode(const QList<ShiftTypeDto> &types) const;
    // "2 ND": the condition count (or "?") and its code.
    [[nodiscard]] std::optional<QString> conditionText(const QList<ShiftTypeDto> &types) const;

    // Texts: what is counted ("Alle Nachtdienste", "07:00–19:30", the type's
    // name), the proposed label, the counted type's times.
    [[nodiscard]] std::optional<QString> targetName(const QList<ShiftTypeDto> &types) const;
    [[nodiscard]] QString defaultLabel(const QList<ShiftTypeDto> &types) const;
    [[nodiscard]] std::optional<QString> shiftTimeText(const QList<ShiftTypeDto> &types) const;

    const qint64 key;
    StaffingTarget target;
    std::optional<qint64> shiftTypeId;
    QString startInput;
    QString endInput;
    StaffingDays days;
    QString countInput;
    QString maxInput;
    std::optional<Qualification> qualification;
    std::optional<QString> qualificationWire;
    QString labelInput;
    ShiftCategory countCategory;
    std::optional<QString> countCategoryWire;
    StaffingBound bound;
    bool offersRange;
    std::optional<qint64> whenShiftTypeId;
    std::optional<QString> whenShiftCode;
    QString whenCountInput;
    bool active;
    bool blocking;
    StaffingFieldErrors serverErrors;
};

using StaffingRuleDraftPtr = std::shared_ptr<StaffingRuleDraft>;

// The server's field errors of a list save, by the draft's position in the
// list ("[2].minCount" → 2, "minCount"); keys without a position, and
// positions beyond int, go to the general list.
struct StaffingFieldErrorSplit {
    QMap<int, StaffingFieldErrors> byPosition;
    QStringList general;
};
[[nodiscard]] StaffingFieldErrorSplit splitStaffingFieldErrors(const StaffingFieldErrors &fieldErrors);

// The day filter's short label: empty for every day, "Mo–Fr",
// "Sa/So/Feiertag", or parts joined by ", " ("Mo–Fr, ohne Feiertage").
[[nodiscard]] QString staffingDayLabel(const StaffingDays &days);
// Runs of three or more days as "Mo–Mi", shorter runs day by day, joined by
// "/"; "keine Wochentage" for none.
[[nodiscard]] QString staffingWeekdayText(StaffingWeekdaySet weekdays);
// "19:30–07:00".
[[nodiscard]] QString staffingWindowRange(const LocalTime &start, const LocalTime &end);
// The range with its length: "19:30–07:00 (über Mitternacht, 11:30 h)".
[[nodiscard]] QString staffingWindowText(const LocalTime &start, const LocalTime &end);
// A shift type's times: "06:45–14:15", with " (24 h)" or " (über Mitternacht)".
[[nodiscard]] QString staffingShiftTimeText(const LocalTime &start, const LocalTime &end);
// "Alle Nachtdienste", "Alle Tagdienste", "Alle Dienste (Rufbereitschaft)".
[[nodiscard]] QString staffingCategoryText(ShiftCategory category);
// "mind. 2", "genau 3", "höchstens 4", "2 bis 4".
[[nodiscard]] QString staffingCountText(std::optional<qint64> minimum, std::optional<qint64> maximum);
// "Nachtdienst (Mo–Fr) bei 2 ND: mind. 2 DGKP". An unknown qualification
// shows the raw wire it was read with.
[[nodiscard]] QString staffingDefaultLabel(const QString &name, const StaffingDays &days, std::optional<qint64> minimum,
                                           std::optional<Qualification> qualification,
                                           const std::optional<QString> &conditionText, std::optional<qint64> maximum,
                                           const std::optional<QString> &qualificationWire = std::nullopt);
