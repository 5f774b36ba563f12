/*
 * Maps the states of sign-in links and login codes to their wire texts and German labels. Each
 * enum is paired with a WireEnumTraits table, and the three that are read also name a fallback;
 * MagicLinkPollResponse in auth_models.cpp uses the first of them.
 */
#pragma once

// Wire enumerations: sign-in links and login codes.

#include "core/models/wire_enum.h"

#include <array>
#include <string_view>

enum class MagicLinkStatus { Pending, Confirmed };

template<>
struct WireEnumTraits<MagicLinkStatus> {
    using T = MagicLinkStatus;
    static constexpr std::string_view kTypeName = "MagicLinkStatus";
    static constexpr std::array kMembers{
        WireMember<MagicLinkStatus>{T::Pending, "PENDING", u"Wartet auf Bestätigung"},
        WireMember<MagicLinkStatus>{T::Confirmed, "CONFIRMED", u"Bestätigt"},
    };
    static constexpr T kFallback = T::Pending;
};

// Tells a code for signing in from a personal invitation.
enum class LoginCodeKind { PersonalLogin, PersonalInvite };

template<>
struct WireEnumTraits<LoginCodeKind> {
    using T = LoginCodeKind;
    static constexpr std::string_view kTypeName = "LoginCodeKind";
    static constexpr std::array kMembers{
        WireMember<LoginCodeKind>{T::PersonalLogin, "PERSONAL_LOGIN", u"Login-Code"},
        WireMember<LoginCodeKind>{T::PersonalInvite, "PERSONAL_INVITE", u"Persönliche Einladung"},
    };
    static constexpr T kFallback = T::PersonalLogin;
};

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
    // Of the four states, the fallback is one in which the code no longer works, not Active.
    static constexpr T kFallback = T::Expired;
};

// Written only, for the sheet of login codes.
enum class LoginCodePdfLayout { Letter };

// Has neither label nor kFallback, so template code that needs the fallback does not compile for
// this enum.
template<>
struct WireEnumTraits<LoginCodePdfLayout> {
    using T = LoginCodePdfLayout;
    static constexpr std::string_view kTypeName = "LoginCodePdfLayout";
    static constexpr std::array kMembers{
        WireMember<LoginCodePdfLayout>{T::Letter, "LETTER"},
    };
};
