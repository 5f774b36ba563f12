/*
 * Maps the enums for time accounts, bookings and accrual rules to their wire texts and, where
 * shown to users, German labels. Each enum has a WireEnumTraits specialization whose kMembers
 * table holds one row per value, so a new value needs a new row. Booking kinds carry an additional
 * flag in their rows, which accountEntryKindIsManual reads. The one enum that is only written has
 * neither labels nor a kFallback.
 */
#pragma once

// Wire enumerations: time accounts, their bookings and accrual rules.

#include "core/models/wire_enum.h"

#include <array>
#include <string_view>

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
    // Falling back to None grants no night credit, rather than crediting shifts by a rule that was
    // not understood.
    static constexpr T kFallback = T::None;
};

// Manual kinds are booked by hand; only their entries may be deleted.
enum class AccountEntryKind {
    Allotment,
    Adjustment,
    Payout,
    // This kind and the two after it are flagged as not manual in the table below, so their
    // entries may not be deleted.
    AutoNightCredit,
    AbsenceDebit,
    Reversal,
    // Holds a row of its own with the neutral label "Buchung", so an entry of this kind can still
    // be displayed.
    Unknown,
};

// Adds isManual to the common row; the inner braces of each row fill the WireMember base and the
// last value fills the flag.
struct AccountEntryKindMember : WireMember<AccountEntryKind> {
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
    // The Unknown row is not manual, so an entry that falls back to it is not treated as
    // deletable.
    static constexpr T kFallback = T::Unknown;
    static constexpr bool kSearchSkipsUnknown = true;
};

// Reads the flag from the table row: Payout gives true, Reversal and Unknown give false.
[[nodiscard]] inline bool accountEntryKindIsManual(AccountEntryKind value) { return wireMember(value).isManual; }

// How a balance takeover of the time accounts is meant: the new balance, or a change. Written only.
enum class BalanceTakeoverMode { Set, Add };

template<>
struct WireEnumTraits<BalanceTakeoverMode> {
    using T = BalanceTakeoverMode;
    static constexpr std::string_view kTypeName = "BalanceTakeoverMode";
    // The rows stop after the wire text, which leaves the label at its default; give them labels
    // before showing this enum to users.
    static constexpr std::array kMembers{
        WireMember<BalanceTakeoverMode>{T::Set, "SET"},
        WireMember<BalanceTakeoverMode>{T::Add, "ADD"},
    };
};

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
    static constexpr T kFallback = T::ShiftCategory;
};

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
    static constexpr T kFallback = T::PerShift;
};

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
    // Any stands for "egal", so falling back sets neither a yes nor a no as the condition.
    static constexpr T kFallback = T::Any;
};
