/*
 * Each wire enumeration here has a WireEnumTraits specialisation that keeps value, wire text and
 * German label together in one table and names a fallback member. Generic lookups such as
 * wireMember work from these tables, so a new enumerator needs a row as well. TimeOffStatus adds a
 * flag to its rows, while CoverResult has no traits and is handled by its own two functions.
 */
#pragma once

// Wire enumerations: time off, sick reports and the requests to cover for them.

#include "core/models/json_fwd.h"
#include "core/models/wire_enum.h"

#include <QString>

#include <array>
#include <string_view>

enum class TimeOffKind { EarlyEnd, FullDay, Range };

template<>
struct WireEnumTraits<TimeOffKind> {
    using T = TimeOffKind;
    static constexpr std::string_view kTypeName = "TimeOffKind";
    // Element type and size are deduced, so all rows must have the same type, and a new row needs
    // no count to be changed.
    static constexpr std::array kMembers{
        WireMember<TimeOffKind>{T::EarlyEnd, "EARLY_END", u"Früher gehen"},
        WireMember<TimeOffKind>{T::FullDay, "FULL_DAY", u"Ganzer Tag"},
        WireMember<TimeOffKind>{T::Range, "RANGE", u"Zeitraum"},
    };
    // Named on its own and not taken from the first row, so reordering the table does not change
    // it.
    static constexpr T kFallback = T::FullDay;
};

enum class TimeOffStatus { Requested, Approved, Rejected, Withdrawn, Revoked };

// Adds a flag to the common row, so that whether a status is active is stated beside its texts. In
// the table the inner braces fill the WireMember base and the last value fills isActive.
struct TimeOffStatusMember : WireMember<TimeOffStatus> {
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
    // An inactive status, so a request that ends up with the fallback does not count as active.
    static constexpr T kFallback = T::Withdrawn;
};

// True for Requested and Approved, false for the other three.
[[nodiscard]] inline bool timeOffStatusIsActive(TimeOffStatus value) { return wireMember(value).isActive; }

enum class SickReportStatus { Active, Ended, Withdrawn };

template<>
struct WireEnumTraits<SickReportStatus> {
    using T = SickReportStatus;
    static constexpr std::string_view kTypeName = "SickReportStatus";
    // "WITHDRAWN" also occurs in TimeOffStatus. The tables are separate for each type, so the same
    // wire text can belong to both and carry its own label.
    static constexpr std::array kMembers{
        WireMember<SickReportStatus>{T::Active, "ACTIVE", u"Krank gemeldet"},
        WireMember<SickReportStatus>{T::Ended, "ENDED", u"Gesund gemeldet"},
        WireMember<SickReportStatus>{T::Withdrawn, "WITHDRAWN", u"Zurückgezogen"},
    };
    static constexpr T kFallback = T::Ended;
};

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
    static constexpr T kFallback = T::Skipped;
};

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
    static constexpr T kFallback = T::Closed;
};

// The check result of a cover candidate; no wire enumeration: anything but
// "VIOLATION" or "WARNING", absent included, reads as Ok.
enum class CoverResult { Ok, Warning, Violation };

[[nodiscard]] CoverResult coverResultFromJson(const Json &raw);
// "OK", "WARNING" or "VIOLATION".
[[nodiscard]] QString coverResultName(CoverResult value);
