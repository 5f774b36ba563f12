/*
 * Ties each enum of the swap and shift market area to its wire text and German label through a
 * WireEnumTraits specialization. The DTO readers and writers hand these enums to enumFromJson and
 * enumToJson, so a value added to an enum also needs a row in its kMembers. Specializations for
 * enums that are read back also name a kFallback; the two that are only written leave it out.
 * SwapStatus rows carry an extra flag, which swapStatusIsOpen looks up instead of switching over
 * the values.
 */
#pragma once

// Wire enumerations: swaps and the shift market.

#include "core/models/wire_enum.h"

#include <array>
#include <string_view>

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
    // Swap is also the default member value of type in SwapRequestDto and SwapPreviewDto, so a
    // default-built record and the fallback agree.
    static constexpr T kFallback = T::Swap;
};

// Open swaps are still under way.
enum class SwapStatus { Pending, AwaitingApproval, Applied, Declined, Cancelled, Rejected, Stale, Expired };

// Extends the common row with isOpen, so the flag stands beside the wire text and cannot be
// forgotten for a new status. The inner braces in kMembers fill the WireMember base, the outer
// value fills isOpen.
struct SwapStatusMember : WireMember<SwapStatus> {
    bool isOpen;
};

template<>
struct WireEnumTraits<SwapStatus> {
    using T = SwapStatus;
    static constexpr std::string_view kTypeName = "SwapStatus";
    // The element type is deduced from the rows, so each row must be a SwapStatusMember; mixing in
    // a plain WireMember would not compile.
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
    // The Stale row has isOpen false, so a swap that falls back to it counts as finished, not as
    // still under way.
    static constexpr T kFallback = T::Stale;
};

// Works from the table row: Pending and AwaitingApproval give true, the six other statuses false.
// It has to stay below the specialization, which must be declared before its first use.
[[nodiscard]] inline bool swapStatusIsOpen(SwapStatus value) { return wireMember(value).isOpen; }

// Written only: the "box" query of the own swap list.
enum class SwapBox { Incoming, Outgoing, All };

template<>
struct WireEnumTraits<SwapBox> {
    using T = SwapBox;
    // No kFallback here, because the value is sent as a query and not read from a reply.
    static constexpr std::string_view kTypeName = "SwapBox";
    static constexpr std::array kMembers{
        WireMember<SwapBox>{T::Incoming, "INCOMING", u"Eingang"},
        WireMember<SwapBox>{T::Outgoing, "OUTGOING", u"Gesendet"},
        WireMember<SwapBox>{T::All, "ALL", u"Alle"},
    };
};

// Written only: the "state" query of the own swap list; Closed is never sent.
enum class SwapState { Open, Closed, All };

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
    // Cancelled rather than Open, so an offer that falls back is not presented as still available.
    static constexpr T kFallback = T::Cancelled;
};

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
    // Closed is a final state like Withdrawn or NotChosen; falling back to Pending would show an
    // application as still running.
    static constexpr T kFallback = T::Closed;
};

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
    // Warning sits between the extremes: falling back neither claims that nothing speaks against
    // the shift, as Ok would, nor rules it out, as Blocked would.
    static constexpr T kFallback = T::Warning;
};
