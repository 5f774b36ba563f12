/*
 * Ties each enumerator to its wire text and German label through one compile-time table per enum,
 * held in a specialisation of WireEnumTraits. Severity and Qualification extend the common row
 * with extra columns, which the small helper functions fetch through wireMember(). Only
 * ShiftCategory and Qualification name a fallback member. worstOf() builds on the severity ranks
 * to reduce a list to its gravest entry.
 */
#pragma once

// The wire enumerations most records carry: severities, shift categories,
// qualifications, gender.

#include "core/models/wire_enum.h"

#include <QString>

#include <array>
#include <concepts>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <span>
#include <string_view>

enum class Severity { Violation, Warning, Unclear, Info };

// A table row with two more columns. In the initialisers the inner braces fill the WireMember
// base, and the values after them fill these fields in order.
struct SeverityMember : WireMember<Severity> {
    std::u16string_view pluralLabel;
    int rank = 0; // higher is worse
};

template<>
struct WireEnumTraits<Severity> {
    static constexpr std::string_view kTypeName = "Severity";
    // Element type and size are deduced from the rows, so each row must have the same type, and a
    // new row needs no count to be changed. The rank is set by hand and runs against the
    // declaration order: Violation is declared first but has rank 3, so compare severities by
    // rank, not by enumerator value.
    static constexpr std::array kMembers{
        SeverityMember{{Severity::Violation, "VIOLATION", u"Verstoß"}, u"Verstöße", 3},
        SeverityMember{{Severity::Warning, "WARNING", u"Warnung"}, u"Warnungen", 2},
        SeverityMember{{Severity::Unclear, "UNCLEAR", u"Ungeklärt"}, u"Ungeklärt", 1},
        SeverityMember{{Severity::Info, "INFO", u"Hinweis"}, u"Hinweise", 0},
    };
};

[[nodiscard]] inline int severityRank(Severity value) { return wireMember(value).rank; }
[[nodiscard]] inline QString severityPluralLabel(Severity value)
{
    return wire_enum_detail::fromUtf16(wireMember(value).pluralLabel);
}

// The worst member; among equals the first one seen. Absent when empty.
template<std::ranges::input_range R>
    requires std::convertible_to<std::ranges::range_reference_t<R>, Severity>
[[nodiscard]] std::optional<Severity> worstOf(const R &severities)
{
    // Stays empty until the first element, which is taken whatever its rank. A list of only Info,
    // rank 0, therefore yields Info and not an absent result.
    std::optional<Severity> worst;
    for (const Severity s : severities) {
        // The strict comparison keeps the earlier of two equals: Info, Warning, Warning takes the
        // first Warning and ignores the second.
        if (!worst || severityRank(s) > severityRank(*worst))
            worst = s;
    }
    return worst;
}

// A braced list cannot be deduced as the template's range type, so this overload takes it and
// passes a span on to the template. The span copies nothing and is used only during the call,
// while the list is still alive.
[[nodiscard]] inline std::optional<Severity> worstOf(std::initializer_list<Severity> severities)
{
    return worstOf(std::span<const Severity>(severities.begin(), severities.size()));
}

enum class ShiftCategory { Day, Night, OnCall, Training, Absence, Free, Unknown };

template<>
struct WireEnumTraits<ShiftCategory> {
    static constexpr std::string_view kTypeName = "ShiftCategory";
    static constexpr std::array kMembers{
        WireMember<ShiftCategory>{ShiftCategory::Day, "DAY", u"Tagdienst"},
        WireMember<ShiftCategory>{ShiftCategory::Night, "NIGHT", u"Nachtdienst"},
        WireMember<ShiftCategory>{ShiftCategory::OnCall, "ON_CALL", u"Rufbereitschaft"},
        WireMember<ShiftCategory>{ShiftCategory::Training, "TRAINING", u"Fortbildung"},
        WireMember<ShiftCategory>{ShiftCategory::Absence, "ABSENCE", u"Abwesenheit"},
        WireMember<ShiftCategory>{ShiftCategory::Free, "FREE", u"Frei"},
        WireMember<ShiftCategory>{ShiftCategory::Unknown, "UNKNOWN", u"Sonstiger Dienst"},
    };
    // Severity and Gender declare no such member; an unknown gender text, for one, fails to read.
    static constexpr ShiftCategory kFallback = ShiftCategory::Unknown;
    static constexpr bool kSearchSkipsUnknown = true;
};

enum class Qualification { Dgkp, Pfa, Pa, Student, Other, Unknown };

// Adds the written-out name beside the short label, which for the first three qualifications
// equals the wire text.
struct QualificationMember : WireMember<Qualification> {
    std::u16string_view longLabel;
};

template<>
struct WireEnumTraits<Qualification> {
    static constexpr std::string_view kTypeName = "Qualification";
    static constexpr std::array kMembers{
        QualificationMember{{Qualification::Dgkp, "DGKP", u"DGKP"}, u"Diplomierte Gesundheits- und Krankenpflege"},
        QualificationMember{{Qualification::Pfa, "PFA", u"PFA"}, u"Pflegefachassistenz"},
        QualificationMember{{Qualification::Pa, "PA", u"PA"}, u"Pflegeassistenz"},
        QualificationMember{{Qualification::Student, "STUDENT", u"Auszubildender"}, u"In Ausbildung"},
        QualificationMember{{Qualification::Other, "OTHER", u"Sonstige"}, u"Sonstige Qualifikation"},
        QualificationMember{{Qualification::Unknown, "UNKNOWN", u"Unbekannt"}, u"Unbekannte Qualifikation"},
    };
    static constexpr Qualification kFallback = Qualification::Unknown;
    static constexpr bool kSearchSkipsUnknown = true;
};

[[nodiscard]] inline QString qualificationLongLabel(Qualification value)
{
    return wire_enum_detail::fromUtf16(wireMember(value).longLabel);
}

enum class Gender { Female, Male };

template<>
struct WireEnumTraits<Gender> {
    static constexpr std::string_view kTypeName = "Gender";
    static constexpr std::array kMembers{
        WireMember<Gender>{Gender::Female, "FEMALE", u"Weiblich"},
        WireMember<Gender>{Gender::Male, "MALE", u"Männlich"},
    };
};
