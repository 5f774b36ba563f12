#pragma once

// Wire enumerations: every closed set of values the server sends as an
// upper-case text ("AWAITING_APPROVAL") is an `enum class` plus one table.
// The generic functions below and the JSON readers in json_utils.h work on
// that table; no enumeration has lookup code of its own. The enumerations
// live in the area headers beside their records (plan_enums.h, swap_enums.h,
// …); this header and those need no JSON.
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
// (see SeverityMember in common_enums.h); wireMember(value).rank then reaches them.
//
// Reading and writing (the JSON half in json_utils.h):
//
//   const auto box = enumFromJson<SwapBox>(field(body, "box"));          // fallback or ModelError
//   const auto maybe = enumFromJsonOrNull<SwapBox>(field(body, "box"));  // absent stays absent
//   const QString label = enumLabel(box);                                // "Eingang"
//   json["box"] = enumToJson(box);                                       // "INCOMING"
//   json["qualification"] = toJsonValue(wireValue(m_qualification, m_qualificationWire));

#include <QString>

#include <concepts>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

// One row of an enumeration's table.
template<typename E>
struct WireMember {
    E value;
    std::string_view wire;
    std::u16string_view label = {};
};

// Specialised once per enumeration; see the example above.
template<typename E>
struct WireEnumTraits;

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

template<typename E>
consteval bool skipsUnknown()
{
    if constexpr (requires { WireEnumTraits<E>::kSearchSkipsUnknown; })
        return WireEnumTraits<E>::kSearchSkipsUnknown;
    else
        return false;
}

[[nodiscard]] QString fromUtf16(std::u16string_view text);
[[nodiscard]] QString fromLatin1(std::string_view text);
} // namespace wire_enum_detail

// All members in declaration order.
template<WireEnum E>
[[nodiscard]] constexpr std::span<const wire_enum_detail::Row<E>> wireMembers()
{
    static_assert(wire_enum_detail::tableIsInOrder<E>(), "table rows must follow the enum's order");
    return std::span<const wire_enum_detail::Row<E>>(WireEnumTraits<E>::kMembers);
}

// The members the readers search: all, or all but the trailing UNKNOWN.
template<WireEnum E>
[[nodiscard]] constexpr std::span<const wire_enum_detail::Row<E>> readableMembers()
{
    const auto all = wireMembers<E>();
    if constexpr (wire_enum_detail::skipsUnknown<E>()) {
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
    if constexpr (requires { WireEnumTraits<E>::kFallback; })
        return E(WireEnumTraits<E>::kFallback);
    else
        return std::nullopt;
}

template<WireEnum E>
[[nodiscard]] constexpr const wire_enum_detail::Row<E> &wireMember(E value)
{
    return wireMembers<E>()[static_cast<std::size_t>(value)];
}

template<WireEnum E>
[[nodiscard]] constexpr int enumIndex(E value)
{
    return static_cast<int>(value);
}

template<WireEnum E>
[[nodiscard]] QString enumWire(E value)
{
    return wire_enum_detail::fromLatin1(wireMember(value).wire);
}

template<WireEnum E>
[[nodiscard]] QString enumLabel(E value)
{
    return wire_enum_detail::fromUtf16(wireMember(value).label);
}

// The text to send: for a member UNKNOWN the raw text that was read (when
// there is one), so that a value this client does not know returns unchanged.
template<WireEnum E>
[[nodiscard]] QString wireValue(E value, const std::optional<QString> &raw = std::nullopt)
{
    const auto wire = wireMember(value).wire;
    if (wire == "UNKNOWN" && raw && !raw->isEmpty())
        return *raw;
    return wire_enum_detail::fromLatin1(wire);
}

// The member texts as QString.
[[nodiscard]] inline QString toQString(std::u16string_view text)
{
    return wire_enum_detail::fromUtf16(text);
}
