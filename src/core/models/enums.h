/*
 * Maps the server's texts to enum members and back through compile-time tables. A raw JSON value
 * passes through enumFromJson or enumFromJsonOrNull to findWireMember, which scans the table rows;
 * on a miss, the optional constants of the traits decide between a fallback, an absent value and a
 * ModelError. The way back uses the member's number as an index into the same table, so enum and
 * table must keep the same order. Extra data per member, such as ranks and flags, sits in derived
 * row types behind small inline accessors. CoverResult stands outside this scheme and has its own
 * two functions.
 */
#pragma once

// Wire enumerations: every closed set of values the server sends as an
// upper-case text ("AWAITING_APPROVAL") is an `enum class` plus one table.
// The generic readers below work on that table; no enumeration has lookup
// code of its own.
//
// Declaring one (members in the server's declaration order, the table in the
// same order as the enum, so that a member's value is its index):
//
//   enum class SwapBox { Incoming, Outgoing, All };
//
//   template<>
//   struct WireEnumTraits<SwapBox> {
//       static constexpr std::string_view kTypeName = "SwapBox";
//       static constexpr std::array kMembers{
//           WireMember<SwapBox>{SwapBox::Incoming, "INCOMING", u"Eingang"},
//           WireMember<SwapBox>{SwapBox::Outgoing, "OUTGOING", u"Gesendet"},
//           WireMember<SwapBox>{SwapBox::All, "ALL", u"Alle"},
//       };
//       static constexpr SwapBox kFallback = SwapBox::All;   // leave out: strict
//   };
//
// Further optional settings of a traits specialisation:
//   static constexpr bool kSearchSkipsUnknown = true;  // readers ignore the last member,
//                                                      // which must be UNKNOWN
//   static constexpr E kAbsentValue = E::Ok;           // enumFromJson of absent/null
//   static constexpr bool kUnknownReadsAbsent = true;  // enumFromJsonOrNull never fails
//
// Members with further fields use their own row type derived from WireMember
// (see SeverityMember below); wireMember(value).rank then reaches them.
//
// Reading and writing:
//
//   const auto box = enumFromJson<SwapBox>(field(body, "box"));          // fallback or ModelError
//   const auto maybe = enumFromJsonOrNull<SwapBox>(field(body, "box"));  // absent stays absent
//   const QString label = enumLabel(box);                                // "Eingang"
//   json["box"] = enumToJson(box);                                       // "INCOMING"
//   json["qualification"] = toJsonValue(wireValue(m_qualification, m_qualificationWire));

#include "core/models/json_utils.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <span>
#include <string_view>
#include <type_traits>

// One row of an enumeration's table.
template<typename E>
struct WireMember {
    // Must equal the row's position in the table, because wireMember() finds the row by this
    // number and not by searching.
    E value;
    // Keep it plain ASCII: reading compares it with the UTF-8 bytes of the JSON text, writing
    // decodes it as Latin-1, and the two agree only there. Changing it changes what is sent and
    // recognised.
    std::string_view wire;
    // UTF-16, so that umlauts survive the way into a QString. A row may leave it out; enumLabel()
    // then returns an empty text.
    std::u16string_view label = {};
};

// Specialised once per enumeration; see the example above.
template<typename E>
struct WireEnumTraits;

// Tests for the name and the shape of a table row; the optional settings are not part of it and
// are probed where they are used. Specialise the traits before the first use of the concept with a
// type, since its answer for that type must not change later in the program.
template<typename E>
concept WireEnum = std::is_enum_v<E> && requires {
    { WireEnumTraits<E>::kTypeName } -> std::convertible_to<std::string_view>;
    { WireEnumTraits<E>::kMembers.size() } -> std::convertible_to<std::size_t>;
    { WireEnumTraits<E>::kMembers[0].value } -> std::convertible_to<E>;
    { WireEnumTraits<E>::kMembers[0].wire } -> std::convertible_to<std::string_view>;
};

// The German label for a value this client does not know:
// "Unbekannt (NURSE)", or "Unbekannt" when nothing was received.
[[nodiscard]] QString unknownWireLabel(const std::optional<QString> &raw);

namespace wire_enum_detail {
// A table row type's members, as the rows are spelled in the traits.
template<typename E>
using Row = std::remove_cvref_t<decltype(WireEnumTraits<E>::kMembers[0])>;

// Compares each row's value with its index while compiling, so it costs nothing at run time. A
// member inserted in the middle of the enum without a row shifts the later ones and fails here. A
// member appended at the end leaves the existing rows in order, so its row has to be added in the
// same step.
template<typename E>
consteval bool tableIsInOrder()
{
    const auto &members = WireEnumTraits<E>::kMembers;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (static_cast<std::size_t>(members[i].value) != i)
            return false;
    }
    return true;
}

// Gives false when the traits do not mention the setting. The constant may be named only inside
// the if constexpr branch, which is dropped for traits without it; an ordinary if would not
// compile there.
template<typename E>
consteval bool skipsUnknown()
{
    if constexpr (requires { WireEnumTraits<E>::kSearchSkipsUnknown; })
        return WireEnumTraits<E>::kSearchSkipsUnknown;
    else
        return false;
}

// The type test must come first: get_ref throws on a JSON value that is not a string. With it,
// numbers, null and objects simply do not match. The reference also spares a copy for each row
// compared.
inline bool wireMatches(const Json &raw, std::string_view wire)
{
    return raw.is_string() && raw.get_ref<const std::string &>() == wire;
}

// The received value as it appears in the error: a string without quotes, everything else in its
// JSON spelling.
[[nodiscard]] QString rawSource(const Json &raw);
// Builds the error and leaves the throw to the caller, so that enumFromJson visibly ends in a
// throw and needs no return after it.
[[nodiscard]] ModelError unknownValue(std::string_view typeName, const Json &raw);
[[nodiscard]] QString fromUtf16(std::u16string_view text);
[[nodiscard]] QString fromLatin1(std::string_view text);
} // namespace wire_enum_detail

// All members in declaration order.
template<WireEnum E>
[[nodiscard]] constexpr std::span<const wire_enum_detail::Row<E>> wireMembers()
{
    // Checked here because the readers' default rows and the lookup by value both pass through
    // this function. The check runs once the function is instantiated for an enumeration, so a
    // table nobody uses yet is not tested.
    static_assert(wire_enum_detail::tableIsInOrder<E>(), "table rows must follow the enum's order");
    // The span points into a static constexpr array and therefore stays valid for the whole run of
    // the program.
    return std::span<const wire_enum_detail::Row<E>>(WireEnumTraits<E>::kMembers);
}

// The members the readers search: all, or all but the trailing UNKNOWN.
template<WireEnum E>
[[nodiscard]] constexpr std::span<const wire_enum_detail::Row<E>> readableMembers()
{
    const auto all = wireMembers<E>();
    // With the setting on, even the literal text UNKNOWN finds no row. It takes the same path as
    // an unrecognised text, so unmatchedWire() can keep it and the fallback supplies the member.
    if constexpr (wire_enum_detail::skipsUnknown<E>()) {
        // The line below cuts the last row without looking at it. Without this check, a member
        // added after UNKNOWN would silently become unreadable while UNKNOWN became readable.
        static_assert(WireEnumTraits<E>::kMembers.back().wire == "UNKNOWN",
                      "kSearchSkipsUnknown needs UNKNOWN as the last member");
        return all.first(all.size() - 1);
    } else {
        return all;
    }
}

// The enumeration's own fallback for unknown (and, with enumFromJson, absent) values.
template<WireEnum E>
[[nodiscard]] constexpr std::optional<E> defaultFallback()
{
    // Traits without kFallback yield an empty optional, and that is what makes an enumeration
    // strict: enumFromJson throws when it gets no fallback. Qualification yields Unknown here,
    // Gender yields nothing.
    if constexpr (requires { WireEnumTraits<E>::kFallback; })
        return E(WireEnumTraits<E>::kFallback);
    else
        return std::nullopt;
}

// Indexes the table directly, without a search or a bounds check, so the value must be a declared
// member; a number cast to the enum from elsewhere could point past the last row. The result has
// the table's own row type, which is why fields such as rank or isOpen can be read from it.
template<WireEnum E>
[[nodiscard]] constexpr const wire_enum_detail::Row<E> &wireMember(E value)
{
    return wireMembers<E>()[static_cast<std::size_t>(value)];
}

// Also the position of the row in wireMembers(), so it can select an entry in a list built from
// those rows: Qualification::Student gives 3. It says nothing about weight; for that, use the
// ranks.
template<WireEnum E>
[[nodiscard]] constexpr int enumIndex(E value)
{
    return static_cast<int>(value);
}

// Writes the member's own text and knows nothing of a raw one: Qualification::Unknown gives
// UNKNOWN. Use wireValue() where an unrecognised text has to go back as it came.
template<WireEnum E>
[[nodiscard]] QString enumWire(E value)
{
    return wire_enum_detail::fromLatin1(wireMember(value).wire);
}

// Empty for members whose rows carry no label, as with ActivityType and BalanceTakeoverMode, so
// those need their display text from somewhere else.
template<WireEnum E>
[[nodiscard]] QString enumLabel(E value)
{
    return wire_enum_detail::fromUtf16(wireMember(value).label);
}

// The member's wire text as a JSON value.
template<WireEnum E>
[[nodiscard]] Json enumToJson(E value)
{
    // The copy into a std::string gives the JSON value a text of its own instead of a view into
    // the table.
    return Json(std::string(wireMember(value).wire));
}

// The member whose wire equals the raw value, searching the given members in
// order; case-sensitive, and a raw value that is not a text matches nothing.
template<WireEnum E, typename Members>
[[nodiscard]] std::optional<E> findWireMember(const Members &members, const Json &raw)
{
    // A linear scan; the rows may be a subset chosen by the caller, so a text that is valid for
    // the enumeration can still miss here.
    for (const auto &member : members) {
        if (wire_enum_detail::wireMatches(raw, member.wire))
            return E(member.value);
    }
    return std::nullopt;
}

// Searches the readable rows and applies no fallback, so the caller can tell a miss from a match
// that happens to equal the fallback. unmatchedWire() depends on that difference.
template<WireEnum E>
[[nodiscard]] std::optional<E> findWireMember(const Json &raw)
{
    return findWireMember<E>(readableMembers<E>(), raw);
}

// A match, else the fallback, else the format error "Unbekannter Wert für <Type>".
template<WireEnum E, typename Members>
[[nodiscard]] E enumFromJson(const Members &members, const Json &raw, std::optional<E> fallback)
{
    // The search comes before the fallback, so a fallback never hides a valid text. The rows and
    // the fallback are arguments, which lets a caller narrow the accepted set or choose another
    // default than the traits do.
    if (const auto found = findWireMember<E>(members, raw))
        return *found;
    if (fallback)
        return *fallback;
    // Reached for an unknown text and also for null or another JSON type, because none of these
    // match a row.
    throw wire_enum_detail::unknownValue(WireEnumTraits<E>::kTypeName, raw);
}

// Null uses kAbsentValue if the traits define it and otherwise counts as a miss. So null gives Ok
// for WeekStatus and Member for OrgRole, while Gender throws.
template<WireEnum E>
[[nodiscard]] E enumFromJson(const Json &raw)
{
    // Must run before the search, which would treat null as a miss; for WeekStatus, which has no
    // fallback, that would end in an error.
    if constexpr (requires { WireEnumTraits<E>::kAbsentValue; }) {
        if (raw.is_null())
            return E(WireEnumTraits<E>::kAbsentValue);
    }
    return enumFromJson<E>(readableMembers<E>(), raw, defaultFallback<E>());
}

// Absent or null gives absent; anything else reads as enumFromJson.
template<WireEnum E, typename Members>
[[nodiscard]] std::optional<E> enumFromJsonOrNull(const Members &members, const Json &raw, std::optional<E> fallback)
{
    // Returning here keeps the fallback away from a field that was not sent: for OrgRole null
    // stays absent, while an unknown text still becomes Member.
    if (raw.is_null())
        return std::nullopt;
    return enumFromJson<E>(members, raw, fallback);
}

template<WireEnum E>
[[nodiscard]] std::optional<E> enumFromJsonOrNull(const Json &raw)
{
    // In this mode the bare search result is the answer. Null, an unknown text and a value of
    // another type all come back absent, and neither a fallback nor an error is involved.
    if constexpr (requires { WireEnumTraits<E>::kUnknownReadsAbsent; }) {
        if (WireEnumTraits<E>::kUnknownReadsAbsent)
            return findWireMember<E>(raw);
    }
    // Without that setting, an unknown text gets the fallback of the traits or throws; only null
    // is absent.
    return enumFromJsonOrNull<E>(readableMembers<E>(), raw, defaultFallback<E>());
}

// The text to send: for a member UNKNOWN the raw text that was read (when
// there is one), so that a value this client does not know returns unchanged.
template<WireEnum E>
[[nodiscard]] QString wireValue(E value, const std::optional<QString> &raw = std::nullopt)
{
    const auto wire = wireMember(value).wire;
    // Tests the wire text and not a member, so one function serves each enumeration. For
    // Qualification, the text NURSE reads as Unknown; with the raw text kept, this returns NURSE.
    // Once the value is changed to Pa it returns PA, even if the old raw text is still passed in.
    // An empty raw text is ignored and UNKNOWN is sent.
    if (wire == "UNKNOWN" && raw && !raw->isEmpty())
        return *raw;
    return wire_enum_detail::fromLatin1(wire);
}

// The texts of a JSON array that name none of the given members, in order,
// duplicates kept. Non-text elements are skipped; absent counts as empty; any
// other non-array is a type error.
template<typename Members>
[[nodiscard]] QStringList unknownWires(const Json &raw, const Members &known)
{
    QStringList out;
    if (raw.is_null())
        return out;
    // Null has already returned above, so this error concerns a value that was sent with the wrong
    // type, such as a single text or an object.
    if (!raw.is_array())
        throw ModelError::typeError(QStringLiteral("Array"), raw);
    for (const Json &element : raw) {
        // Also keeps get_ref further down from throwing on a number or a nested value.
        if (!element.is_string())
            continue;
        bool matched = false;
        // The rows need nothing but a wire field here, so no enum type is involved and a table
        // subset works as well.
        for (const auto &member : known) {
            if (wire_enum_detail::wireMatches(element, member.wire)) {
                matched = true;
                break;
            }
        }
        // With the Qualification rows, the array PFA, NURSE, 7, NURSE leaves NURSE twice: PFA has
        // a row, 7 is not a text, and repeats are not merged.
        if (!matched)
            out.push_back(QString::fromStdString(element.get_ref<const std::string &>()));
    }
    return out;
}

// Compares with the readable rows, so for an enumeration that skips UNKNOWN the literal text
// UNKNOWN is listed as well.
template<WireEnum E>
[[nodiscard]] QStringList unknownWires(const Json &raw)
{
    return unknownWires(raw, readableMembers<E>());
}

// The text of a single value when it names no member (and so read as the
// fallback); absent for a member's text and for anything but a text.
template<WireEnum E>
[[nodiscard]] std::optional<QString> unmatchedWire(const Json &raw)
{
    // The type test also protects the get_ref below. For ShiftCategory, NIGHT gives absent, while
    // both a new text and the literal UNKNOWN come back as received. The result is what
    // wireValue() expects as its raw text.
    if (!raw.is_string() || findWireMember<E>(raw))
        return std::nullopt;
    return QString::fromStdString(raw.get_ref<const std::string &>());
}

// ---------------------------------------------------------------------------
// The enumerations most records carry.

enum class Severity { Violation, Warning, Unclear, Info };

// Adds to the common row what only severities need. Code that works with wire and label alone
// treats it like a plain WireMember.
struct SeverityMember : WireMember<Severity> {
    // For headings or counts of several findings; Unclear uses the same word in both forms.
    std::u16string_view pluralLabel;
    int rank = 0; // higher is worse
};

// Has no fallback: an unknown severity raises a format error instead of being shown at a level the
// server did not send.
template<>
struct WireEnumTraits<Severity> {
    static constexpr std::string_view kTypeName = "Severity";
    // The inner braces fill the WireMember base and the values after them the added fields, in
    // declaration order. The array's size follows from the number of rows.
    static constexpr std::array kMembers{
        SeverityMember{{Severity::Violation, "VIOLATION", u"Verstoß"}, u"Verstöße", 3},
        SeverityMember{{Severity::Warning, "WARNING", u"Warnung"}, u"Warnungen", 2},
        SeverityMember{{Severity::Unclear, "UNCLEAR", u"Ungeklärt"}, u"Ungeklärt", 1},
        SeverityMember{{Severity::Info, "INFO", u"Hinweis"}, u"Hinweise", 0},
    };
};

// Compare severities with this and not by enum value, which runs the other way: Violation has
// index 0 but rank 3, Info index 3 but rank 0.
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
    std::optional<Severity> worst;
    for (const Severity s : severities) {
        // The test for an empty result must stay first, since dereferencing an empty optional is
        // undefined. The strict comparison keeps the earlier of two equals. For Warning,
        // Violation, Info the ranks 2, 3, 0 end with Violation.
        if (!worst || severityRank(s) > severityRank(*worst))
            worst = s;
    }
    return worst;
}

// Needed for calls with a braced list, from which the template above cannot deduce its range type.
[[nodiscard]] inline std::optional<Severity> worstOf(std::initializer_list<Severity> severities)
{
    // The span only borrows the list's elements; that is enough, because the result is a copied
    // value.
    return worstOf(std::span<const Severity>(severities.begin(), severities.size()));
}

// Unknown has to stay last, because the readers cut off the last row. CustomTime::category()
// produces only Day and Night; the others come from elsewhere.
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
    // Covers an unknown text, and null too when read with enumFromJson. enumFromJsonOrNull keeps
    // null absent.
    static constexpr ShiftCategory kFallback = ShiftCategory::Unknown;
    // The text UNKNOWN still reads as Unknown, but by way of the fallback, so unmatchedWire()
    // reports it like other unrecognised texts.
    static constexpr bool kSearchSkipsUnknown = true;
};

// New members go before Unknown, with their row at the same position in the table.
enum class Qualification { Dgkp, Pfa, Pa, Student, Other, Unknown };

// Carries a second label, since the usual one is an abbreviation for several members: PFA has the
// long form Pflegefachassistenz.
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
    // Different unrecognised texts all collapse into Unknown. Whoever has to send the value back
    // must keep the raw text beside it, from unmatchedWire(), and write it with wireValue().
    static constexpr Qualification kFallback = Qualification::Unknown;
    static constexpr bool kSearchSkipsUnknown = true;
};

[[nodiscard]] inline QString qualificationLongLabel(Qualification value)
{
    return wire_enum_detail::fromUtf16(wireMember(value).longLabel);
}

// Strict: a text other than FEMALE or MALE throws, and null does too with enumFromJson. Read a
// field that may be missing with enumFromJsonOrNull.
enum class Gender { Female, Male };

template<>
struct WireEnumTraits<Gender> {
    static constexpr std::string_view kTypeName = "Gender";
    static constexpr std::array kMembers{
        WireMember<Gender>{Gender::Female, "FEMALE", u"Weiblich"},
        WireMember<Gender>{Gender::Male, "MALE", u"Männlich"},
    };
};

// The member texts as QString.
[[nodiscard]] inline QString toQString(std::u16string_view text)
{
    return wire_enum_detail::fromUtf16(text);
}

// ---------------------------------------------------------------------------
// The other enumerations shared across records.

enum class RuleSeverity { Block, Violation, Warning, Unclear, Info };

struct RuleSeverityMember : WireMember<RuleSeverity> {
    // Uses the scale of SeverityMember for the four levels both share, from Info 0 to Violation 3,
    // and puts Block above them at 4.
    int rank;
};

template<>
struct WireEnumTraits<RuleSeverity> {
    using T = RuleSeverity;
    static constexpr std::string_view kTypeName = "RuleSeverity";
    static constexpr std::array kMembers{
        RuleSeverityMember{{T::Block, "BLOCK", u"Sperre"}, 4},
        RuleSeverityMember{{T::Violation, "VIOLATION", u"Verstoß"}, 3},
        RuleSeverityMember{{T::Warning, "WARNING", u"Warnung"}, 2},
        RuleSeverityMember{{T::Unclear, "UNCLEAR", u"Ungeklärt"}, 1},
        RuleSeverityMember{{T::Info, "INFO", u"Hinweis"}, 0},
    };
    // An unknown level counts as a violation, so it ranks above warnings but does not read as a
    // block.
    static constexpr T kFallback = T::Violation;
};

// The role within the organisation; the role within a station is a separate enumeration with its
// own texts.
enum class OrgRole { OrgAdmin, Member };

template<>
struct WireEnumTraits<OrgRole> {
    using T = OrgRole;
    static constexpr std::string_view kTypeName = "OrgRole";
    static constexpr std::array kMembers{
        WireMember<OrgRole>{T::OrgAdmin, "ORG_ADMIN", u"Organisations-Admin"},
        WireMember<OrgRole>{T::Member, "MEMBER", u"Mitglied"},
    };
    // An unrecognised or missing role reads as the lesser one, so the admin role needs an exact
    // ORG_ADMIN.
    static constexpr T kFallback = T::Member;
};

// Strict: with no fallback, a new status text is an error and is taken neither for pending nor for
// active.
enum class MembershipStatus { Pending, Active };

template<>
struct WireEnumTraits<MembershipStatus> {
    using T = MembershipStatus;
    static constexpr std::string_view kTypeName = "MembershipStatus";
    static constexpr std::array kMembers{
        WireMember<MembershipStatus>{T::Pending, "PENDING", u"Wartet auf Bestätigung"},
        WireMember<MembershipStatus>{T::Active, "ACTIVE", u"Aktiv"},
    };
};

// The employee role has the text EMPLOYEE here, whereas OrgRole uses MEMBER; the two tables cannot
// stand in for each other.
enum class StationRole { StationAdmin, Employee };

template<>
struct WireEnumTraits<StationRole> {
    using T = StationRole;
    static constexpr std::string_view kTypeName = "StationRole";
    static constexpr std::array kMembers{
        WireMember<StationRole>{T::StationAdmin, "STATION_ADMIN", u"Stations-Admin"},
        WireMember<StationRole>{T::Employee, "EMPLOYEE", u"Mitarbeiter"},
    };
    // As with OrgRole, the admin role is reached only by its exact text.
    static constexpr T kFallback = T::Employee;
};

// Strict as well, so an invitation is never shown as open or accepted on the strength of an
// unknown text.
enum class InvitationStatus { Open, Accepted };

template<>
struct WireEnumTraits<InvitationStatus> {
    using T = InvitationStatus;
    static constexpr std::string_view kTypeName = "InvitationStatus";
    static constexpr std::array kMembers{
        WireMember<InvitationStatus>{T::Open, "OPEN", u"Offen"},
        WireMember<InvitationStatus>{T::Accepted, "ACCEPTED", u"Angenommen"},
    };
};

// The wire texts do not follow from the member names: Dienstordnung is DO and WBedG is W_BEDG.
// Look them up in the table.
enum class EmploymentLaw { WBedG, Vbo, Dienstordnung, Other };

template<>
struct WireEnumTraits<EmploymentLaw> {
    using T = EmploymentLaw;
    static constexpr std::string_view kTypeName = "EmploymentLaw";
    static constexpr std::array kMembers{
        WireMember<EmploymentLaw>{T::WBedG, "W_BEDG", u"W-BedG (Wiener Bedienstetengesetz)"},
        WireMember<EmploymentLaw>{T::Vbo, "VBO", u"VBO 1995 (Vertragsbedienstete)"},
        WireMember<EmploymentLaw>{T::Dienstordnung, "DO", u"DO 1994 (Beamte)"},
        WireMember<EmploymentLaw>{T::Other, "OTHER", u"Sonstiges"},
    };
    // Other is an ordinary member with its own text. wireValue() passes a raw text through only
    // for UNKNOWN, so an unrecognised law is written as OTHER.
    static constexpr T kFallback = T::Other;
};

// Other serves both as a kind the server sends and as the reading of an unknown text;
// unmatchedWire() tells the two apart, being absent for a real OTHER.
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
    // Keeps an absence of an unknown kind in the list as a general absence instead of failing the
    // whole record.
    static constexpr T kFallback = T::Other;
};

// Says what the credited time is based on: a target per day, the length of the shift type, or
// nothing.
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
    // An unrecognised mode reads as no credit, so no hours are credited on a guess.
    static constexpr T kFallback = T::None;
};

// Strict, even though All might look like a natural default: an unknown text throws and does not
// widen the setting to all days.
enum class DayType { All, Weekday, WeekendHoliday };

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

// Strict, so a plan with an unknown status cannot be read as being in one of the four phases. The
// order is that of the table and so also that of lists built from wireMembers().
enum class PlanStatus { Writing, InReview, Released, Closed };

template<>
struct WireEnumTraits<PlanStatus> {
    using T = PlanStatus;
    static constexpr std::string_view kTypeName = "PlanStatus";
    static constexpr std::array kMembers{
        WireMember<PlanStatus>{T::Writing, "WRITING", u"Schreibphase"},
        WireMember<PlanStatus>{T::InReview, "IN_REVIEW", u"In Prüfung"},
        WireMember<PlanStatus>{T::Released, "RELEASED", u"Freigegeben"},
        WireMember<PlanStatus>{T::Closed, "CLOSED", u"Abgeschlossen"},
    };
};

// The kinds of entry in a plan's history. A new member goes before Unknown, with its row inserted
// at the same place; forgetting the row shifts the ones after it and stops the build.
enum class PlanHistoryAction {
    AssignmentSet,
    AssignmentDeleted,
    StatusChanged,
    WritingCompleted,
    WritingSkipped,
    SwapApplied,
    // Applied and reverted are separate members for time off and for sick reports; swaps and cover
    // have only the applied one.
    TimeOffApplied,
    TimeOffReverted,
    SickApplied,
    SickReverted,
    CoverApplied,
    SickMarked,
    SickUnmarked,
    PoolSet,
    PoolDeleted,
    // Its label is a neutral Änderung, so an entry of an unknown kind can still be listed.
    Unknown,
};

template<>
struct WireEnumTraits<PlanHistoryAction> {
    using T = PlanHistoryAction;
    static constexpr std::string_view kTypeName = "PlanHistoryAction";
    static constexpr std::array kMembers{
        WireMember<PlanHistoryAction>{T::AssignmentSet, "ASSIGNMENT_SET", u"Dienst eingetragen"},
        WireMember<PlanHistoryAction>{T::AssignmentDeleted, "ASSIGNMENT_DELETED", u"Dienst gelöscht"},
        WireMember<PlanHistoryAction>{T::StatusChanged, "STATUS_CHANGED", u"Status geändert"},
        WireMember<PlanHistoryAction>{T::WritingCompleted, "WRITING_COMPLETED", u"Schreiben abgeschlossen"},
        WireMember<PlanHistoryAction>{T::WritingSkipped, "WRITING_SKIPPED", u"Schreiben übersprungen"},
        WireMember<PlanHistoryAction>{T::SwapApplied, "SWAP_APPLIED", u"Diensttausch"},
        WireMember<PlanHistoryAction>{T::TimeOffApplied, "TIME_OFF_APPLIED", u"NG genehmigt"},
        WireMember<PlanHistoryAction>{T::TimeOffReverted, "TIME_OFF_REVERTED", u"NG zurückgenommen"},
        WireMember<PlanHistoryAction>{T::SickApplied, "SICK_APPLIED", u"Krankmeldung"},
        WireMember<PlanHistoryAction>{T::SickReverted, "SICK_REVERTED", u"Krankmeldung zurückgenommen"},
        WireMember<PlanHistoryAction>{T::CoverApplied, "COVER_APPLIED", u"Eingesprungen"},
        WireMember<PlanHistoryAction>{T::SickMarked, "SICK_MARKED", u"Krank gemeldet"},
        WireMember<PlanHistoryAction>{T::SickUnmarked, "SICK_UNMARKED", u"Gesund gemeldet"},
        WireMember<PlanHistoryAction>{T::PoolSet, "POOL_SET", u"Pool-Dienst"},
        WireMember<PlanHistoryAction>{T::PoolDeleted, "POOL_DELETED", u"Pool-Dienst entfernt"},
        WireMember<PlanHistoryAction>{T::Unknown, "UNKNOWN", u"Änderung"},
    };
    // kSearchSkipsUnknown is not set here. The text UNKNOWN therefore matches its own row, and
    // unmatchedWire() is absent for it, while other unrecognised texts are returned.
    static constexpr T kFallback = T::Unknown;
};

// Read only as optional: an unknown role reads as absent, never as an error.
enum class HistoryUserRole { OrgAdmin, StationAdmin, Employee };

// Repeats texts found in OrgRole and StationRole, but STATION_ADMIN has another label here:
// Stationsleiter instead of Stations-Admin.
template<>
struct WireEnumTraits<HistoryUserRole> {
    using T = HistoryUserRole;
    static constexpr std::string_view kTypeName = "HistoryUserRole";
    static constexpr std::array kMembers{
        WireMember<HistoryUserRole>{T::OrgAdmin, "ORG_ADMIN", u"Organisations-Admin"},
        WireMember<HistoryUserRole>{T::StationAdmin, "STATION_ADMIN", u"Stationsleiter"},
        WireMember<HistoryUserRole>{T::Employee, "EMPLOYEE", u"Mitarbeiter"},
    };
    // Takes effect in enumFromJsonOrNull only. There is no kFallback, so enumFromJson would still
    // throw on an unknown role.
    static constexpr bool kUnknownReadsAbsent = true;
};

// NschgEligible and NotNschgEligible are complementary conditions; All covers both groups and None
// neither.
enum class NightCreditCondition { None, All, NschgEligible, NotNschgEligible };

template<>
struct WireEnumTraits<NightCreditCondition> {
    using T = NightCreditCondition;
    static constexpr std::string_view kTypeName = "NightCreditCondition";
    static constexpr std::array kMembers{
        WireMember<NightCreditCondition>{T::None, "NONE", u"Keine Nachtgutschrift"},
        WireMember<NightCreditCondition>{T::All, "ALL", u"Alle Nachtdienste"},
        WireMember<NightCreditCondition>{T::NschgEligible, "NSCHG_ELIGIBLE", u"Nur mit NSchG-Anspruch"},
        WireMember<NightCreditCondition>{T::NotNschgEligible, "NOT_NSCHG_ELIGIBLE", u"Nur ohne NSchG-Anspruch"},
    };
    // An unrecognised condition reads as no night credit.
    static constexpr T kFallback = T::None;
};

// Manual kinds are booked by hand; only their entries may be deleted.
enum class AccountEntryKind {
    // This member and the next two have isManual set in the table; the kinds after them do not.
    Allotment,
    Adjustment,
    Payout,
    AutoNightCredit,
    AbsenceDebit,
    Reversal,
    // Stays last for kSearchSkipsUnknown and counts as not manual, so an entry of an unknown kind
    // does not qualify for deletion.
    Unknown,
};

struct AccountEntryKindMember : WireMember<AccountEntryKind> {
    // Has no default on purpose of the table alone: each row states it, and a row that left it out
    // would be value-initialised to false.
    bool isManual;
};

template<>
struct WireEnumTraits<AccountEntryKind> {
    using T = AccountEntryKind;
    static constexpr std::string_view kTypeName = "AccountEntryKind";
    static constexpr std::array kMembers{
        AccountEntryKindMember{{T::Allotment, "ALLOTMENT", u"Kontingent"}, true},
        AccountEntryKindMember{{T::Adjustment, "ADJUSTMENT", u"Korrektur"}, true},
        AccountEntryKindMember{{T::Payout, "PAYOUT", u"Auszahlung"}, true},
        AccountEntryKindMember{{T::AutoNightCredit, "AUTO_NIGHT_CREDIT", u"Nachtdienst-Gutschrift"}, false},
        AccountEntryKindMember{{T::AbsenceDebit, "ABSENCE_DEBIT", u"Abbuchung Abwesenheit"}, false},
        AccountEntryKindMember{{T::Reversal, "REVERSAL", u"Storno"}, false},
        AccountEntryKindMember{{T::Unknown, "UNKNOWN", u"Buchung"}, false},
    };
    static constexpr T kFallback = T::Unknown;
    // An entry with the text UNKNOWN goes the way of the unrecognised ones, and its raw text stays
    // available through unmatchedWire().
    static constexpr bool kSearchSkipsUnknown = true;
};

// Tells where a rule comes from, not how serious a breach is; RuleSeverity is independent of it.
enum class RuleCategory { Legal, Employer, Local, Recommendation, Process, Custom };

struct RuleCategoryMember : WireMember<RuleCategory> {
    // One character for tight spaces. It need not be the label's first letter: Dienstgeber has W
    // and Empfehlung has P, so do not derive it from the label.
    std::u16string_view shortLabel;
};

template<>
struct WireEnumTraits<RuleCategory> {
    using T = RuleCategory;
    static constexpr std::string_view kTypeName = "RuleCategory";
    static constexpr std::array kMembers{
        RuleCategoryMember{{T::Legal, "LEGAL", u"Gesetz"}, u"G"},
        RuleCategoryMember{{T::Employer, "EMPLOYER", u"Dienstgeber"}, u"W"},
        RuleCategoryMember{{T::Local, "LOCAL", u"Örtliche Vereinbarung"}, u"L"},
        RuleCategoryMember{{T::Recommendation, "RECOMMENDATION", u"Empfehlung"}, u"P"},
        RuleCategoryMember{{T::Process, "PROCESS", u"Prozess"}, u"–"},
        RuleCategoryMember{{T::Custom, "CUSTOM", u"Eigene Regel"}, u"E"},
    };
    // An unrecognised category is shown as Prozess with a dash, and not as a law or an employer's
    // rule.
    static constexpr T kFallback = T::Process;
};

// The unit in which a rule's parameter is given. The enumeration only names it and converts
// nothing, so a value of 60 in minutes is not turned into an hour here.
enum class ParamUnit { Minutes, Days, Weeks, Count, Percent, Months };

template<>
struct WireEnumTraits<ParamUnit> {
    using T = ParamUnit;
    static constexpr std::string_view kTypeName = "ParamUnit";
    static constexpr std::array kMembers{
        WireMember<ParamUnit>{T::Minutes, "MINUTES", u"Minuten"},
        WireMember<ParamUnit>{T::Days, "DAYS", u"Tage"},
        WireMember<ParamUnit>{T::Weeks, "WEEKS", u"Wochen"},
        WireMember<ParamUnit>{T::Count, "COUNT", u"Anzahl"},
        WireMember<ParamUnit>{T::Percent, "PERCENT", u"Prozent"},
        WireMember<ParamUnit>{T::Months, "MONTHS", u"Monate"},
    };
    // An unknown unit makes the number a bare count, so that no time span or percentage is read
    // into it.
    static constexpr T kFallback = T::Count;
};

// Separates a person who has been invited from one without an e-mail address; both lack the active
// state.
enum class AccountStatus { Active, Invited, NoEmail };

template<>
struct WireEnumTraits<AccountStatus> {
    using T = AccountStatus;
    static constexpr std::string_view kTypeName = "AccountStatus";
    static constexpr std::array kMembers{
        WireMember<AccountStatus>{T::Active, "ACTIVE", u"Aktiv"},
        WireMember<AccountStatus>{T::Invited, "INVITED", u"Eingeladen"},
        WireMember<AccountStatus>{T::NoEmail, "NO_EMAIL", u"Ohne E-Mail"},
    };
    // An unrecognised status claims neither an active account nor a sent invitation.
    static constexpr T kFallback = T::NoEmail;
};

// Two states only; there is none for an expired or refused link.
enum class MagicLinkStatus { Pending, Confirmed };

template<>
struct WireEnumTraits<MagicLinkStatus> {
    using T = MagicLinkStatus;
    static constexpr std::string_view kTypeName = "MagicLinkStatus";
    static constexpr std::array kMembers{
        WireMember<MagicLinkStatus>{T::Pending, "PENDING", u"Wartet auf Bestätigung"},
        WireMember<MagicLinkStatus>{T::Confirmed, "CONFIRMED", u"Bestätigt"},
    };
    // Only the exact text CONFIRMED reads as confirmed. An unknown or missing status leaves the
    // link waiting.
    static constexpr T kFallback = T::Pending;
};

// The label of Handover also speaks of swapping, so distinguish the types by member and not by
// displayed text.
enum class SwapType { Handover, Takeover, Swap };

template<>
struct WireEnumTraits<SwapType> {
    using T = SwapType;
    static constexpr std::string_view kTypeName = "SwapType";
    static constexpr std::array kMembers{
        WireMember<SwapType>{T::Handover, "HANDOVER", u"Dienst tauschen"},
        WireMember<SwapType>{T::Takeover, "TAKEOVER", u"Dienst übernehmen"},
        WireMember<SwapType>{T::Swap, "SWAP", u"Diensttausch"},
    };
    // Swap is a real type as well as the reading of an unknown one; the raw text alone shows which
    // it was.
    static constexpr T kFallback = T::Swap;
};

// Open swaps are still under way.
enum class SwapStatus { Pending, AwaitingApproval, Applied, Declined, Cancelled, Rejected, Stale, Expired };

struct SwapStatusMember : WireMember<SwapStatus> {
    // True for Pending and AwaitingApproval: the first awaits an answer, the second a decision
    // after it. The six others are final in this table.
    bool isOpen;
};

template<>
struct WireEnumTraits<SwapStatus> {
    using T = SwapStatus;
    static constexpr std::string_view kTypeName = "SwapStatus";
    static constexpr std::array kMembers{
        SwapStatusMember{{T::Pending, "PENDING", u"Offen"}, true},
        SwapStatusMember{{T::AwaitingApproval, "AWAITING_APPROVAL", u"In Prüfung"}, true},
        SwapStatusMember{{T::Applied, "APPLIED", u"Bestätigt"}, false},
        SwapStatusMember{{T::Declined, "DECLINED", u"Abgelehnt"}, false},
        SwapStatusMember{{T::Cancelled, "CANCELLED", u"Zurückgezogen"}, false},
        SwapStatusMember{{T::Rejected, "REJECTED", u"Von der Leitung abgelehnt"}, false},
        SwapStatusMember{{T::Stale, "STALE", u"Ungültig geworden"}, false},
        SwapStatusMember{{T::Expired, "EXPIRED", u"Abgelaufen"}, false},
    };
    // Stale is not open, so a swap with an unknown status does not count as still under way.
    static constexpr T kFallback = T::Stale;
};

// Written only: the "box" query of the own swap list.
enum class SwapBox { Incoming, Outgoing, All };

// The actual table has no fallback: as the value is only sent, the reading side is not needed, and
// reading an unknown text would throw.
template<>
struct WireEnumTraits<SwapBox> {
    using T = SwapBox;
    static constexpr std::string_view kTypeName = "SwapBox";
    static constexpr std::array kMembers{
        WireMember<SwapBox>{T::Incoming, "INCOMING", u"Eingang"},
        WireMember<SwapBox>{T::Outgoing, "OUTGOING", u"Gesendet"},
        WireMember<SwapBox>{T::All, "ALL", u"Alle"},
    };
};

// Written only: the "state" query of the own swap list; Closed is never sent.
enum class SwapState { Open, Closed, All };

// Uses the text ALL just as SwapBox does, but for the state and not the direction; the separate
// types keep the two queries from being mixed up.
template<>
struct WireEnumTraits<SwapState> {
    using T = SwapState;
    static constexpr std::string_view kTypeName = "SwapState";
    static constexpr std::array kMembers{
        WireMember<SwapState>{T::Open, "OPEN", u"Offen"},
        WireMember<SwapState>{T::Closed, "CLOSED", u"Abgeschlossen"},
        WireMember<SwapState>{T::All, "ALL", u"Alle"},
    };
};

// High comes first, so lists built from the table begin with the urgent level.
enum class NotificationPriority { High, Normal };

template<>
struct WireEnumTraits<NotificationPriority> {
    using T = NotificationPriority;
    static constexpr std::string_view kTypeName = "NotificationPriority";
    static constexpr std::array kMembers{
        WireMember<NotificationPriority>{T::High, "HIGH", u"Wichtig"},
        WireMember<NotificationPriority>{T::Normal, "NORMAL", u"Normal"},
    };
    // An unknown or missing priority does not make a notification urgent.
    static constexpr T kFallback = T::Normal;
};

// The three kinds cover part of a day, one whole day and a span of time; which further fields
// belong to a kind is not fixed here.
enum class TimeOffKind { EarlyEnd, FullDay, Range };

template<>
struct WireEnumTraits<TimeOffKind> {
    using T = TimeOffKind;
    static constexpr std::string_view kTypeName = "TimeOffKind";
    static constexpr std::array kMembers{
        WireMember<TimeOffKind>{T::EarlyEnd, "EARLY_END", u"Früher gehen"},
        WireMember<TimeOffKind>{T::FullDay, "FULL_DAY", u"Ganzer Tag"},
        WireMember<TimeOffKind>{T::Range, "RANGE", u"Zeitraum"},
    };
    // An unrecognised kind reads as one full day, not as part of one and not as a longer span.
    static constexpr T kFallback = T::FullDay;
};

enum class TimeOffStatus { Requested, Approved, Rejected, Withdrawn, Revoked };

struct TimeOffStatusMember : WireMember<TimeOffStatus> {
    // Set for Requested and Approved: a request still undecided counts as active just like a
    // granted one. Test for Approved itself where only granted time off matters.
    bool isActive;
};

template<>
struct WireEnumTraits<TimeOffStatus> {
    using T = TimeOffStatus;
    static constexpr std::string_view kTypeName = "TimeOffStatus";
    static constexpr std::array kMembers{
        TimeOffStatusMember{{T::Requested, "REQUESTED", u"beantragt"}, true},
        TimeOffStatusMember{{T::Approved, "APPROVED", u"genehmigt"}, true},
        TimeOffStatusMember{{T::Rejected, "REJECTED", u"abgelehnt"}, false},
        TimeOffStatusMember{{T::Withdrawn, "WITHDRAWN", u"zurückgezogen"}, false},
        TimeOffStatusMember{{T::Revoked, "REVOKED", u"widerrufen"}, false},
    };
    // An unknown status reads as an inactive one, so it does not count as time off requested or
    // granted.
    static constexpr T kFallback = T::Withdrawn;
};

// Only for comparing rules with each other or with severityRank(): the scales match from 0 to 3,
// and Block adds 4.
[[nodiscard]] inline int ruleSeverityRank(RuleSeverity value) { return wireMember(value).rank; }
// The severity that findings of a rule with this severity carry.
[[nodiscard]] Severity ruleSeverityFinding(RuleSeverity value);
// Reads the flag from the table, so a new kind is classified in its row and not at the places that
// ask.
[[nodiscard]] inline bool accountEntryKindIsManual(AccountEntryKind value) { return wireMember(value).isManual; }
[[nodiscard]] inline QString ruleCategoryShortLabel(RuleCategory value) { return toQString(wireMember(value).shortLabel); }
// Going through this instead of comparing with Pending keeps swaps that wait for approval among
// the open ones.
[[nodiscard]] inline bool swapStatusIsOpen(SwapStatus value) { return wireMember(value).isOpen; }
[[nodiscard]] inline bool timeOffStatusIsActive(TimeOffStatus value) { return wireMember(value).isActive; }

// ---------------------------------------------------------------------------
// Time accounts.

// How a balance takeover of the time accounts is meant: the new balance, or a change. Written only.
enum class BalanceTakeoverMode { Set, Add };

// The rows have no labels, so enumLabel() is empty for both. With a balance of 10 and an entry of
// 4, Set means 4 and Add means 14.
template<>
struct WireEnumTraits<BalanceTakeoverMode> {
    using T = BalanceTakeoverMode;
    static constexpr std::string_view kTypeName = "BalanceTakeoverMode";
    static constexpr std::array kMembers{
        WireMember<BalanceTakeoverMode>{T::Set, "SET"},
        WireMember<BalanceTakeoverMode>{T::Add, "ADD"},
    };
};

// ---------------------------------------------------------------------------
// Enumerations of the feature records.

enum class AccrualTrigger { ShiftCategory, ShiftTypes, TimeWindow };

template<>
struct WireEnumTraits<AccrualTrigger> {
    using T = AccrualTrigger;
    static constexpr std::string_view kTypeName = "AccrualTrigger";
    static constexpr std::array kMembers{
        WireMember<AccrualTrigger>{T::ShiftCategory, "SHIFT_CATEGORY", u"Dienstkategorie"},
        WireMember<AccrualTrigger>{T::ShiftTypes, "SHIFT_TYPES", u"Dienstarten"},
        WireMember<AccrualTrigger>{T::TimeWindow, "TIME_WINDOW", u"Zeitfenster"},
    };
    // An unknown trigger reads as the category one; the record then has to be understood with that
    // trigger's settings.
    static constexpr T kFallback = T::ShiftCategory;
};

// Decides how the amount of an accrual rule is meant, so the number alone says nothing: 30 may be
// per shift, per hour or a percentage.
enum class AccrualAmountMode { PerShift, PerHour, Percent };

template<>
struct WireEnumTraits<AccrualAmountMode> {
    using T = AccrualAmountMode;
    static constexpr std::string_view kTypeName = "AccrualAmountMode";
    static constexpr std::array kMembers{
        WireMember<AccrualAmountMode>{T::PerShift, "PER_SHIFT", u"pro Dienst"},
        WireMember<AccrualAmountMode>{T::PerHour, "PER_HOUR", u"pro Stunde"},
        WireMember<AccrualAmountMode>{T::Percent, "PERCENT", u"Prozent"},
    };
    // An unknown mode applies the amount once per shift and does not multiply it by hours.
    static constexpr T kFallback = T::PerShift;
};

// A yes-or-no condition with a third state for no condition; a plain bool could not hold it.
enum class AnyYesNo { Any, Yes, No };

template<>
struct WireEnumTraits<AnyYesNo> {
    using T = AnyYesNo;
    static constexpr std::string_view kTypeName = "AnyYesNo";
    static constexpr std::array kMembers{
        WireMember<AnyYesNo>{T::Any, "ANY", u"egal"},
        WireMember<AnyYesNo>{T::Yes, "YES", u"ja"},
        WireMember<AnyYesNo>{T::No, "NO", u"nein"},
    };
    // An unknown or missing value sets no condition, the same as an explicit ANY.
    static constexpr T kFallback = T::Any;
};

// The groups into which ActivityType sorts its members. Removing or renaming one also means
// changing the rows of that table.
enum class ActivityCategory { Plan, Swap, TimeOff, Sick, Account, Membership, ForOthers, Unknown };

template<>
struct WireEnumTraits<ActivityCategory> {
    using T = ActivityCategory;
    static constexpr std::string_view kTypeName = "ActivityCategory";
    static constexpr std::array kMembers{
        WireMember<ActivityCategory>{T::Plan, "PLAN", u"Dienste"},
        WireMember<ActivityCategory>{T::Swap, "SWAP", u"Tausch"},
        WireMember<ActivityCategory>{T::TimeOff, "TIME_OFF", u"NG"},
        WireMember<ActivityCategory>{T::Sick, "SICK", u"Krank"},
        WireMember<ActivityCategory>{T::Account, "ACCOUNT", u"Konten"},
        WireMember<ActivityCategory>{T::Membership, "MEMBERSHIP", u"Mitgliedschaft"},
        WireMember<ActivityCategory>{T::ForOthers, "FOR_OTHERS", u"Für andere"},
        WireMember<ActivityCategory>{T::Unknown, "UNKNOWN", u"Sonstiges"},
    };
    // The text UNKNOWN matches its own row, since the skip setting is not used here; the result
    // equals the fallback.
    static constexpr T kFallback = T::Unknown;
};

// No labels; each type belongs to one category.
enum class ActivityType {
    // The types from here to LateRemoved belong to the category Plan.
    ShiftAssigned,
    ShiftChanged,
    ShiftRemoved,
    SelfEntered,
    SelfChanged,
    SelfRemoved,
    LateEntered,
    LateRemoved,
    // From here to SwapApplied the category is Swap, whichever side acted.
    SwapReceived,
    SwapSent,
    SwapAccepted,
    SwapDeclined,
    SwapApproved,
    SwapRejected,
    SwapCancelled,
    SwapApplied,
    // From here to TimeOffEnteredByLead the category is TimeOff.
    TimeOffRequested,
    TimeOffApproved,
    TimeOffRejected,
    TimeOffRevoked,
    TimeOffWithdrawn,
    TimeOffEnteredByLead,
    SickReported,
    SickExtended,
    SickEnded,
    SickEnteredByLead,
    // The three cover types have no category of their own; the table files them under Sick
    // together with the sick reports.
    CoverRequested,
    CoverAccepted,
    CoverDeclined,
    AccountBooked,
    AccountAllotment,
    MembershipApproved,
    StationJoined,
    // This and the next two describe entries made for someone else and have the category
    // ForOthers, not Plan.
    EnteredForOther,
    ChangedForOther,
    RemovedForOther,
    // Belongs to ActivityCategory::Unknown, so an unrecognised activity still falls into a group
    // that has a label.
    Unknown,
};

struct ActivityTypeMember : WireMember<ActivityType> {
    // Kept in the row so that type and group are defined in one place. A type added without one
    // would be value-initialised to Plan, the first category.
    ActivityCategory category;
};

template<>
struct WireEnumTraits<ActivityType> {
    using T = ActivityType;
    static constexpr std::string_view kTypeName = "ActivityType";
    // The inner braces hold only value and wire; the label keeps its empty default, so the wording
    // of an activity has to come from elsewhere.
    static constexpr std::array kMembers{
        ActivityTypeMember{{T::ShiftAssigned, "SHIFT_ASSIGNED"}, ActivityCategory::Plan},
        ActivityTypeMember{{T::ShiftChanged, "SHIFT_CHANGED"}, ActivityCategory::Plan},
        ActivityTypeMember{{T::ShiftRemoved, "SHIFT_REMOVED"}, ActivityCategory::Plan},
        ActivityTypeMember{{T::SelfEntered, "SELF_ENTERED"}, ActivityCategory::Plan},
        ActivityTypeMember{{T::SelfChanged, "SELF_CHANGED"}, ActivityCategory::Plan},
        ActivityTypeMember{{T::SelfRemoved, "SELF_REMOVED"}, ActivityCategory::Plan},
        ActivityTypeMember{{T::LateEntered, "LATE_ENTERED"}, ActivityCategory::Plan},
        ActivityTypeMember{{T::LateRemoved, "LATE_REMOVED"}, ActivityCategory::Plan},
        ActivityTypeMember{{T::SwapReceived, "SWAP_RECEIVED"}, ActivityCategory::Swap},
        ActivityTypeMember{{T::SwapSent, "SWAP_SENT"}, ActivityCategory::Swap},
        ActivityTypeMember{{T::SwapAccepted, "SWAP_ACCEPTED"}, ActivityCategory::Swap},
        ActivityTypeMember{{T::SwapDeclined, "SWAP_DECLINED"}, ActivityCategory::Swap},
        ActivityTypeMember{{T::SwapApproved, "SWAP_APPROVED"}, ActivityCategory::Swap},
        ActivityTypeMember{{T::SwapRejected, "SWAP_REJECTED"}, ActivityCategory::Swap},
        ActivityTypeMember{{T::SwapCancelled, "SWAP_CANCELLED"}, ActivityCategory::Swap},
        ActivityTypeMember{{T::SwapApplied, "SWAP_APPLIED"}, ActivityCategory::Swap},
        ActivityTypeMember{{T::TimeOffRequested, "TIME_OFF_REQUESTED"}, ActivityCategory::TimeOff},
        ActivityTypeMember{{T::TimeOffApproved, "TIME_OFF_APPROVED"}, ActivityCategory::TimeOff},
        ActivityTypeMember{{T::TimeOffRejected, "TIME_OFF_REJECTED"}, ActivityCategory::TimeOff},
        ActivityTypeMember{{T::TimeOffRevoked, "TIME_OFF_REVOKED"}, ActivityCategory::TimeOff},
        ActivityTypeMember{{T::TimeOffWithdrawn, "TIME_OFF_WITHDRAWN"}, ActivityCategory::TimeOff},
        ActivityTypeMember{{T::TimeOffEnteredByLead, "TIME_OFF_ENTERED_BY_LEAD"}, ActivityCategory::TimeOff},
        ActivityTypeMember{{T::SickReported, "SICK_REPORTED"}, ActivityCategory::Sick},
        ActivityTypeMember{{T::SickExtended, "SICK_EXTENDED"}, ActivityCategory::Sick},
        ActivityTypeMember{{T::SickEnded, "SICK_ENDED"}, ActivityCategory::Sick},
        ActivityTypeMember{{T::SickEnteredByLead, "SICK_ENTERED_BY_LEAD"}, ActivityCategory::Sick},
        ActivityTypeMember{{T::CoverRequested, "COVER_REQUESTED"}, ActivityCategory::Sick},
        ActivityTypeMember{{T::CoverAccepted, "COVER_ACCEPTED"}, ActivityCategory::Sick},
        ActivityTypeMember{{T::CoverDeclined, "COVER_DECLINED"}, ActivityCategory::Sick},
        ActivityTypeMember{{T::AccountBooked, "ACCOUNT_BOOKED"}, ActivityCategory::Account},
        ActivityTypeMember{{T::AccountAllotment, "ACCOUNT_ALLOTMENT"}, ActivityCategory::Account},
        ActivityTypeMember{{T::MembershipApproved, "MEMBERSHIP_APPROVED"}, ActivityCategory::Membership},
        ActivityTypeMember{{T::StationJoined, "STATION_JOINED"}, ActivityCategory::Membership},
        ActivityTypeMember{{T::EnteredForOther, "ENTERED_FOR_OTHER"}, ActivityCategory::ForOthers},
        ActivityTypeMember{{T::ChangedForOther, "CHANGED_FOR_OTHER"}, ActivityCategory::ForOthers},
        ActivityTypeMember{{T::RemovedForOther, "REMOVED_FOR_OTHER"}, ActivityCategory::ForOthers},
        ActivityTypeMember{{T::Unknown, "UNKNOWN"}, ActivityCategory::Unknown},
    };
    // Unrecognised types remain readable, and through their row they also get the category
    // Unknown.
    static constexpr T kFallback = T::Unknown;
};

// Adds System for entries no person made. The texts of the admin roles equal those of
// HistoryUserRole, but the labels are worded differently.
enum class ActivityActorRole { StationAdmin, OrgAdmin, Employee, System };

template<>
struct WireEnumTraits<ActivityActorRole> {
    using T = ActivityActorRole;
    static constexpr std::string_view kTypeName = "ActivityActorRole";
    static constexpr std::array kMembers{
        WireMember<ActivityActorRole>{T::StationAdmin, "STATION_ADMIN", u"Stationsleitung"},
        WireMember<ActivityActorRole>{T::OrgAdmin, "ORG_ADMIN", u"Organisationsadmin"},
        WireMember<ActivityActorRole>{T::Employee, "EMPLOYEE", u"Mitarbeiter"},
        WireMember<ActivityActorRole>{T::System, "SYSTEM", u"System"},
    };
    // An unknown role names neither a lead nor the system as the one who acted.
    static constexpr T kFallback = T::Employee;
};

// How a colleague's duty relates to one's own: the same shift, partly the same hours, or one
// following the other.
enum class ColleagueRelation { SameShift, Overlap, Handover };

template<>
struct WireEnumTraits<ColleagueRelation> {
    using T = ColleagueRelation;
    static constexpr std::string_view kTypeName = "ColleagueRelation";
    static constexpr std::array kMembers{
        WireMember<ColleagueRelation>{T::SameShift, "SAME_SHIFT", u"Gleicher Dienst"},
        WireMember<ColleagueRelation>{T::Overlap, "OVERLAP", u"Überschneidet sich"},
        WireMember<ColleagueRelation>{T::Handover, "HANDOVER", u"Übergabe"},
    };
    // Overlap is the loosest of the three, so an unknown relation claims neither the same shift
    // nor a handover.
    static constexpr T kFallback = T::Overlap;
};

// The kinds of marking in the plan; two concern sickness and two concern requests that are still
// open.
enum class HighlightKind { SickDuty, SickFree, TimeOffRequested, VacationRequested };

struct HighlightKindMember : WireMember<HighlightKind> {
    // A full sentence for explaining the marking, where the label is only its name.
    std::u16string_view description;
    // The short text for a plan cell. SickDuty and SickFree share the same K, so the marker alone
    // does not identify the kind.
    std::u16string_view marker;
};

template<>
struct WireEnumTraits<HighlightKind> {
    using T = HighlightKind;
    static constexpr std::string_view kTypeName = "HighlightKind";
    static constexpr std::array kMembers{
        HighlightKindMember{{T::SickDuty, "SICK_DUTY", u"Krank gemeldet · Dienst"}, u"Ein geplanter Dienst an einem Krankheitstag: Er bleibt stehen, gilt aber als nicht geleistet.", u"K"},
        HighlightKindMember{{T::SickFree, "SICK_FREE", u"Krank · freier Tag"}, u"Krank an einem Tag ohne Dienst: In der Zelle steht „K“ in dieser Farbe.", u"K"},
        HighlightKindMember{{T::TimeOffRequested, "TIME_OFF_REQUESTED", u"NG beantragt"}, u"Ein offener Antrag auf Frei aus einem Zeitkonto (NG, Zeitausgleich), noch nicht entschieden.", u"NG?"},
        HighlightKindMember{{T::VacationRequested, "VACATION_REQUESTED", u"Urlaub beantragt"}, u"Ein offener Urlaubsantrag, noch nicht entschieden.", u"U?"},
    };
    // An unknown kind reads as SickDuty and brings that member's marker and description with it.
    static constexpr T kFallback = T::SickDuty;
};

// None is a real choice and different from an absent value: with enumFromJsonOrNull, the text NONE
// gives None and null gives nothing.
enum class LineStyle { None, Solid, Dashed };

template<>
struct WireEnumTraits<LineStyle> {
    using T = LineStyle;
    static constexpr std::string_view kTypeName = "LineStyle";
    static constexpr std::array kMembers{
        WireMember<LineStyle>{T::None, "NONE", u"Keiner"},
        WireMember<LineStyle>{T::Solid, "SOLID", u"Durchgehend"},
        WireMember<LineStyle>{T::Dashed, "DASHED", u"Strichliert"},
    };
    // An unknown style draws no line.
    static constexpr T kFallback = T::None;
};

// The way someone came to join: by typing a code, by scanning one, or through a nearby device.
enum class JoinVia { Code, Qr, Nearby };

template<>
struct WireEnumTraits<JoinVia> {
    using T = JoinVia;
    static constexpr std::string_view kTypeName = "JoinVia";
    static constexpr std::array kMembers{
        WireMember<JoinVia>{T::Code, "CODE", u"Code"},
        WireMember<JoinVia>{T::Qr, "QR", u"QR-Code"},
        WireMember<JoinVia>{T::Nearby, "NEARBY", u"In der Nähe"},
    };
    // An unknown way reads as the plain code.
    static constexpr T kFallback = T::Code;
};

// Separates a code for signing in from a personal invitation; the status of the code is held
// apart, in LoginCodeStatus.
enum class LoginCodeKind { PersonalLogin, PersonalInvite };

template<>
struct WireEnumTraits<LoginCodeKind> {
    using T = LoginCodeKind;
    static constexpr std::string_view kTypeName = "LoginCodeKind";
    static constexpr std::array kMembers{
        WireMember<LoginCodeKind>{T::PersonalLogin, "PERSONAL_LOGIN", u"Login-Code"},
        WireMember<LoginCodeKind>{T::PersonalInvite, "PERSONAL_INVITE", u"Persönliche Einladung"},
    };
    // An unknown kind is taken for a sign-in code and labelled as such.
    static constexpr T kFallback = T::PersonalLogin;
};

// Only Active is usable going by the labels; the other three name different ways in which a code
// came to its end.
enum class LoginCodeStatus { Active, Redeemed, Revoked, Expired };

template<>
struct WireEnumTraits<LoginCodeStatus> {
    using T = LoginCodeStatus;
    static constexpr std::string_view kTypeName = "LoginCodeStatus";
    static constexpr std::array kMembers{
        WireMember<LoginCodeStatus>{T::Active, "ACTIVE", u"Aktiv"},
        WireMember<LoginCodeStatus>{T::Redeemed, "REDEEMED", u"Eingelöst"},
        WireMember<LoginCodeStatus>{T::Revoked, "REVOKED", u"Widerrufen"},
        WireMember<LoginCodeStatus>{T::Expired, "EXPIRED", u"Abgelaufen"},
    };
    // A code with an unknown status is shown as expired and not as active.
    static constexpr T kFallback = T::Expired;
};

// Written only, for the sheet of login codes.
enum class LoginCodePdfLayout { Letter };

// A single member still needs the table, since enumWire() and enumToJson() take the text from
// there. It has no label, and reading another text would throw.
template<>
struct WireEnumTraits<LoginCodePdfLayout> {
    using T = LoginCodePdfLayout;
    static constexpr std::string_view kTypeName = "LoginCodePdfLayout";
    static constexpr std::array kMembers{
        WireMember<LoginCodePdfLayout>{T::Letter, "LETTER"},
    };
};

// The state of the offered duty itself; the people who apply for it have their own states in
// MarketApplicationStatus.
enum class MarketOfferStatus { Open, Assigned, Cancelled };

template<>
struct WireEnumTraits<MarketOfferStatus> {
    using T = MarketOfferStatus;
    static constexpr std::string_view kTypeName = "MarketOfferStatus";
    static constexpr std::array kMembers{
        WireMember<MarketOfferStatus>{T::Open, "OPEN", u"Offen"},
        WireMember<MarketOfferStatus>{T::Assigned, "ASSIGNED", u"Vergeben"},
        WireMember<MarketOfferStatus>{T::Cancelled, "CANCELLED", u"Zurückgezogen"},
    };
    // An offer with an unknown status reads as withdrawn, so it does not appear open for
    // applications.
    static constexpr T kFallback = T::Cancelled;
};

// NotChosen means that someone else was picked, while Closed, by its label, means that the duty
// itself was withdrawn.
enum class MarketApplicationStatus { Pending, Withdrawn, Accepted, NotChosen, Closed };

template<>
struct WireEnumTraits<MarketApplicationStatus> {
    using T = MarketApplicationStatus;
    static constexpr std::string_view kTypeName = "MarketApplicationStatus";
    static constexpr std::array kMembers{
        WireMember<MarketApplicationStatus>{T::Pending, "PENDING", u"Gemeldet"},
        WireMember<MarketApplicationStatus>{T::Withdrawn, "WITHDRAWN", u"Zurückgezogen"},
        WireMember<MarketApplicationStatus>{T::Accepted, "ACCEPTED", u"Bekommen"},
        WireMember<MarketApplicationStatus>{T::NotChosen, "NOT_CHOSEN", u"Nicht gewählt"},
        WireMember<MarketApplicationStatus>{T::Closed, "CLOSED", u"Dienst zurückgezogen"},
    };
    // An unknown status ends the application without saying that the duty was won or lost to
    // another.
    static constexpr T kFallback = T::Closed;
};

// Declared from harmless to impossible, the opposite direction to Severity, and without a rank
// field. Unlike CoverResult it is a wire enumeration and has the extra level Blocked.
enum class MarketCheckResult { Ok, Warning, Violation, Blocked };

template<>
struct WireEnumTraits<MarketCheckResult> {
    using T = MarketCheckResult;
    static constexpr std::string_view kTypeName = "MarketCheckResult";
    static constexpr std::array kMembers{
        WireMember<MarketCheckResult>{T::Ok, "OK", u"Nichts spricht dagegen"},
        WireMember<MarketCheckResult>{T::Warning, "WARNING", u"Warnung"},
        WireMember<MarketCheckResult>{T::Violation, "VIOLATION", u"Verstoß"},
        WireMember<MarketCheckResult>{T::Blocked, "BLOCKED", u"Nicht möglich"},
    };
    // An unknown result asks for attention: it neither reports that all is well nor rules the
    // person out.
    static constexpr T kFallback = T::Warning;
};

// An unknown status reads as applied: the server only lists changes it kept.
enum class PlanChangeStatus { Applied, Rejected, Unknown };

template<>
struct WireEnumTraits<PlanChangeStatus> {
    using T = PlanChangeStatus;
    static constexpr std::string_view kTypeName = "PlanChangeStatus";
    static constexpr std::array kMembers{
        WireMember<PlanChangeStatus>{T::Applied, "APPLIED", u"Übernommen"},
        WireMember<PlanChangeStatus>{T::Rejected, "REJECTED", u"Abgelehnt"},
        WireMember<PlanChangeStatus>{T::Unknown, "UNKNOWN", u"Unbekannt"},
    };
    // Differs from the other enumerations with an Unknown member: a new text, or null, becomes
    // Applied. Unknown itself comes only from the literal text UNKNOWN, which matches its row
    // because the skip setting is not used.
    static constexpr T kFallback = T::Applied;
};

// Labels a request as a swap or a time-off request, and as a neutral Anfrage when it is neither.
enum class PlanOpenRequestType { Swap, TimeOff, Unknown };

template<>
struct WireEnumTraits<PlanOpenRequestType> {
    using T = PlanOpenRequestType;
    static constexpr std::string_view kTypeName = "PlanOpenRequestType";
    static constexpr std::array kMembers{
        WireMember<PlanOpenRequestType>{T::Swap, "SWAP", u"Tausch"},
        WireMember<PlanOpenRequestType>{T::TimeOff, "TIME_OFF", u"Antrag"},
        WireMember<PlanOpenRequestType>{T::Unknown, "UNKNOWN", u"Anfrage"},
    };
    // An unknown type stays visible as a request without being taken for a swap or for time off.
    static constexpr T kFallback = T::Unknown;
};

// Distinguishes whose turn it is: the signed-in user, another person or the lead. Open and Unknown
// share the label Offen, so compare members and not labels.
enum class PlanOpenRequestStatus { AwaitingMyAnswer, AwaitingAnswer, AwaitingLead, Open, Unknown };

template<>
struct WireEnumTraits<PlanOpenRequestStatus> {
    using T = PlanOpenRequestStatus;
    static constexpr std::string_view kTypeName = "PlanOpenRequestStatus";
    static constexpr std::array kMembers{
        WireMember<PlanOpenRequestStatus>{T::AwaitingMyAnswer, "AWAITING_MY_ANSWER", u"Deine Antwort"},
        WireMember<PlanOpenRequestStatus>{T::AwaitingAnswer, "AWAITING_ANSWER", u"Wartet auf Antwort"},
        WireMember<PlanOpenRequestStatus>{T::AwaitingLead, "AWAITING_LEAD", u"Wartet auf Leitung"},
        WireMember<PlanOpenRequestStatus>{T::Open, "OPEN", u"Offen"},
        WireMember<PlanOpenRequestStatus>{T::Unknown, "UNKNOWN", u"Offen"},
    };
    // An unknown status does not ask the user for an answer; that needs the exact
    // AWAITING_MY_ANSWER.
    static constexpr T kFallback = T::Unknown;
};

// Absent reads as Ok; an unknown text is an error.
enum class WeekStatus { Ok, Near, Over };

template<>
struct WireEnumTraits<WeekStatus> {
    using T = WeekStatus;
    static constexpr std::string_view kTypeName = "WeekStatus";
    static constexpr std::array kMembers{
        WireMember<WeekStatus>{T::Ok, "OK", u"im Rahmen"},
        WireMember<WeekStatus>{T::Near, "NEAR", u"fast erreicht"},
        WireMember<WeekStatus>{T::Over, "OVER", u"überschritten"},
    };
    // Applies to null in enumFromJson only; enumFromJsonOrNull still returns absent for null. As
    // there is no kFallback, a text such as FULL throws.
    static constexpr T kAbsentValue = T::Ok;
};

// The span over which a custom rule counts. The same limit is much stricter per month than per
// week, so the period must always be read along with the number.
enum class CustomRulePeriod { Week, Month };

template<>
struct WireEnumTraits<CustomRulePeriod> {
    using T = CustomRulePeriod;
    static constexpr std::string_view kTypeName = "CustomRulePeriod";
    static constexpr std::array kMembers{
        WireMember<CustomRulePeriod>{T::Week, "WEEK", u"Woche"},
        WireMember<CustomRulePeriod>{T::Month, "MONTH", u"Monat"},
    };
    // An unknown or missing period is read as a month.
    static constexpr T kFallback = T::Month;
};

// Ended and Withdrawn both close a report, but only Ended stands for a recovery; a withdrawn one
// was taken back.
enum class SickReportStatus { Active, Ended, Withdrawn };

template<>
struct WireEnumTraits<SickReportStatus> {
    using T = SickReportStatus;
    static constexpr std::string_view kTypeName = "SickReportStatus";
    static constexpr std::array kMembers{
        WireMember<SickReportStatus>{T::Active, "ACTIVE", u"Krank gemeldet"},
        WireMember<SickReportStatus>{T::Ended, "ENDED", u"Gesund gemeldet"},
        WireMember<SickReportStatus>{T::Withdrawn, "WITHDRAWN", u"Zurückgezogen"},
    };
    // A report with an unknown status does not count as a current sickness.
    static constexpr T kFallback = T::Ended;
};

// The state of a single day within a sick report, as opposed to SickReportStatus for the report as
// a whole.
enum class SickDayState { Marked, Skipped, Restored, Kept };

template<>
struct WireEnumTraits<SickDayState> {
    using T = SickDayState;
    static constexpr std::string_view kTypeName = "SickDayState";
    static constexpr std::array kMembers{
        WireMember<SickDayState>{T::Marked, "MARKED", u"Krank"},
        WireMember<SickDayState>{T::Skipped, "SKIPPED", u"frei – krank gemeldet"},
        WireMember<SickDayState>{T::Restored, "RESTORED", u"Nicht mehr krank"},
        WireMember<SickDayState>{T::Kept, "KEPT", u"Beibehalten"},
    };
    // Skipped is labelled as a free day with a sick report, so an unknown state does not claim
    // that a duty was marked.
    static constexpr T kFallback = T::Skipped;
};

// Pending is the only state that still waits for the colleague; the three others are settled.
enum class CoverRequestStatus { Pending, Accepted, Declined, Closed };

template<>
struct WireEnumTraits<CoverRequestStatus> {
    using T = CoverRequestStatus;
    static constexpr std::string_view kTypeName = "CoverRequestStatus";
    static constexpr std::array kMembers{
        WireMember<CoverRequestStatus>{T::Pending, "PENDING", u"Angefragt"},
        WireMember<CoverRequestStatus>{T::Accepted, "ACCEPTED", u"Zugesagt"},
        WireMember<CoverRequestStatus>{T::Declined, "DECLINED", u"Abgelehnt"},
        WireMember<CoverRequestStatus>{T::Closed, "CLOSED", u"Erledigt"},
    };
    // Matches the default of CoverRequestDto::status, so an unknown text and an unfilled record
    // both appear as settled.
    static constexpr T kFallback = T::Closed;
};

// The category comes from the client's own table, so it is known even when a record carries only
// the type.
[[nodiscard]] inline ActivityCategory activityTypeCategory(ActivityType value) { return wireMember(value).category; }
[[nodiscard]] inline QString highlightKindDescription(HighlightKind value) { return toQString(wireMember(value).description); }
[[nodiscard]] inline QString highlightKindMarker(HighlightKind value) { return toQString(wireMember(value).marker); }

// The check result of a cover candidate; no wire enumeration: anything but
// "VIOLATION" or "WARNING", absent included, reads as Ok.
enum class CoverResult { Ok, Warning, Violation };

// Does not throw, whatever the JSON type. An unknown text becomes Ok and is written back as OK by
// coverResultName(), so the original text is lost on that way.
[[nodiscard]] CoverResult coverResultFromJson(const Json &raw);
// "OK", "WARNING" or "VIOLATION".
[[nodiscard]] QString coverResultName(CoverResult value);
