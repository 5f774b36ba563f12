/*
 * Pairs each enumeration with a WireEnumTraits specialisation that ties its enumerators to a wire
 * text and a German label. Record code calls helpers such as enumFromJson and enumToJson with
 * these types and so needs no wire strings of its own. The tables are compile-time constants and
 * hold no state. MembershipStatus and InvitationStatus name no kFallback, the other enumerations
 * do.
 */
#pragma once

// Wire enumerations: organisations, stations and their members.

#include "core/models/wire_enum.h"

#include <array>
#include <string_view>

enum class OrgRole { OrgAdmin, Member };

template<>
struct WireEnumTraits<OrgRole> {
    using T = OrgRole;
    static constexpr std::string_view kTypeName = "OrgRole";
    // The array size is deduced from the rows, so a new enumerator needs a row but no count. Each
    // row spells out its full type because the deduction needs elements of one and the same type.
    static constexpr std::array kMembers{
        WireMember<OrgRole>{T::OrgAdmin, "ORG_ADMIN", u"Organisations-Admin"},
        WireMember<OrgRole>{T::Member, "MEMBER", u"Mitglied"},
    };
    // The fallback is the plain member, so a role replaced by it does not become an administrator.
    static constexpr T kFallback = T::Member;
};

enum class MembershipStatus { Pending, Active };

template<>
struct WireEnumTraits<MembershipStatus> {
    using T = MembershipStatus;
    static constexpr std::string_view kTypeName = "MembershipStatus";
    // No kFallback follows, so these traits offer no substitute for a text outside the two rows.
    // MemberDto::hasOpenRequest() depends on Pending being told apart from Active.
    static constexpr std::array kMembers{
        WireMember<MembershipStatus>{T::Pending, "PENDING", u"Wartet auf Bestätigung"},
        WireMember<MembershipStatus>{T::Active, "ACTIVE", u"Aktiv"},
    };
};

enum class StationRole { StationAdmin, Employee };

template<>
struct WireEnumTraits<StationRole> {
    using T = StationRole;
    static constexpr std::string_view kTypeName = "StationRole";
    static constexpr std::array kMembers{
        WireMember<StationRole>{T::StationAdmin, "STATION_ADMIN", u"Stations-Admin"},
        WireMember<StationRole>{T::Employee, "EMPLOYEE", u"Mitarbeiter"},
    };
    static constexpr T kFallback = T::Employee;
};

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

enum class EmploymentLaw { WBedG, Vbo, Dienstordnung, Other };

template<>
struct WireEnumTraits<EmploymentLaw> {
    using T = EmploymentLaw;
    static constexpr std::string_view kTypeName = "EmploymentLaw";
    // The wire text can't be derived from the enumerator: Dienstordnung travels as "DO" and WBedG
    // as "W_BEDG".
    static constexpr std::array kMembers{
        WireMember<EmploymentLaw>{T::WBedG, "W_BEDG", u"W-BedG (Wiener Bedienstetengesetz)"},
        WireMember<EmploymentLaw>{T::Vbo, "VBO", u"VBO 1995 (Vertragsbedienstete)"},
        WireMember<EmploymentLaw>{T::Dienstordnung, "DO", u"DO 1994 (Beamte)"},
        WireMember<EmploymentLaw>{T::Other, "OTHER", u"Sonstiges"},
    };
    static constexpr T kFallback = T::Other;
};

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
    // The fallback is NoEmail, so a status replaced by it does not count as Active.
    static constexpr T kFallback = T::NoEmail;
};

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
    static constexpr T kFallback = T::Code;
};
