/*
 * Defines three enumerations and, for each, a compile-time table that ties a member to its wire
 * text and its German caption. The tables sit in specialisations of WireEnumTraits, so generic
 * code can find them from the enumeration type alone. A new member needs a row in its table as
 * well, since nothing here links the two. Two of the traits also name a fallback member.
 */
#pragma once

// Wire enumerations: shift types: absences and how they credit time.

#include "core/models/wire_enum.h"

#include <array>
#include <string_view>

enum class AbsenceKind { Vacation, Sick, TimeOff, CareLeave, Other };

template<>
struct WireEnumTraits<AbsenceKind> {
    using T = AbsenceKind;
    static constexpr std::string_view kTypeName = "AbsenceKind";
    static constexpr std::array kMembers{
        WireMember<AbsenceKind>{T::Vacation, "VACATION", u"Urlaub"},
        WireMember<AbsenceKind>{T::Sick, "SICK", u"Krankenstand"},
        WireMember<AbsenceKind>{T::TimeOff, "TIME_OFF", u"Zeitausgleich"},
        WireMember<AbsenceKind>{T::CareLeave, "CARE_LEAVE", u"Pflegefreistellung"},
        WireMember<AbsenceKind>{T::Other, "OTHER", u"Sonstige Abwesenheit"},
    };
    static constexpr T kFallback = T::Other;
};

enum class CreditMode { DailyTarget, ShiftDuration, None };

template<>
struct WireEnumTraits<CreditMode> {
    using T = CreditMode;
    static constexpr std::string_view kTypeName = "CreditMode";
    static constexpr std::array kMembers{
        WireMember<CreditMode>{T::DailyTarget, "DAILY_TARGET", u"Tagessoll (Mo–Fr ohne Feiertag)"},
        WireMember<CreditMode>{T::ShiftDuration, "SHIFT_DURATION", u"Dauer der Dienstart"},
        WireMember<CreditMode>{T::None, "NONE", u"Keine Anrechnung"},
    };
    // The same member is the initial value of creditMode in ShiftTypeDto and ShiftTypeUpsert.
    static constexpr T kFallback = T::None;
};

enum class DayType { All, Weekday, WeekendHoliday };

// There is no kFallback here, so generic code that asks the traits for one does not compile for
// DayType.
template<>
struct WireEnumTraits<DayType> {
    using T = DayType;
    static constexpr std::string_view kTypeName = "DayType";
    static constexpr std::array kMembers{
        WireMember<DayType>{T::All, "ALL", u"Alle Tage"},
        WireMember<DayType>{T::Weekday, "WEEKDAY", u"Werktags (Mo–Fr)"},
        WireMember<DayType>{T::WeekendHoliday, "WEEKEND_HOLIDAY", u"Wochenende & Feiertag"},
    };
};
