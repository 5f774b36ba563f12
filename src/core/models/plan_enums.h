/*
 * Ties enum values to the texts the server sends and to the German labels shown to users. Each
 * enum here is followed by a WireEnumTraits specialisation whose kMembers table lists enumerator,
 * wire text and label side by side. Generic readers and writers such as enumFromJson and
 * enumToJson pick the table by enum type, so a new enumerator needs a row in its table as well.
 * Where a table names a kFallback, an unrecognised wire text reads as that member. The highlight
 * table uses a wider row type, which the two highlight functions rely on.
 */
#pragma once

// Wire enumerations: month plans, their history and change log, highlights and colleagues on a shift.

#include "core/models/wire_enum.h"

#include <QString>

#include <array>
#include <string_view>

// The status steers who may write: MonthPlanDto hands out writing turns only in Writing, and in
// the other statuses it locks everyone who cannot administer the station.
enum class PlanStatus { Writing, InReview, Released, Closed };

// There is no kFallback here, so no status stands in for an unrecognised wire text. A guessed
// status could open or lock a plan wrongly.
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

// Actions come in pairs where something can be undone, such as TimeOffApplied and TimeOffReverted.
// SickApplied and SickMarked are separate actions with their own wire texts and labels, so they
// must not be merged.
enum class PlanHistoryAction {
    AssignmentSet,
    AssignmentDeleted,
    StatusChanged,
    WritingCompleted,
    WritingSkipped,
    SwapApplied,
    TimeOffApplied,
    TimeOffReverted,
    SickApplied,
    SickReverted,
    CoverApplied,
    SickMarked,
    SickUnmarked,
    PoolSet,
    PoolDeleted,
    Unknown,
};

template<>
struct WireEnumTraits<PlanHistoryAction> {
    using T = PlanHistoryAction;
    // The type name as text, kept next to the table because C++ offers no portable way to get an
    // enum's name from its type.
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
    // An action this client does not know still gives a readable history entry, labelled with the
    // neutral "Änderung".
    static constexpr T kFallback = T::Unknown;
};

// Read only as optional: an unknown role reads as absent, never as an error.
enum class HistoryUserRole { OrgAdmin, StationAdmin, Employee };

template<>
struct WireEnumTraits<HistoryUserRole> {
    using T = HistoryUserRole;
    static constexpr std::string_view kTypeName = "HistoryUserRole";
    static constexpr std::array kMembers{
        WireMember<HistoryUserRole>{T::OrgAdmin, "ORG_ADMIN", u"Organisations-Admin"},
        WireMember<HistoryUserRole>{T::StationAdmin, "STATION_ADMIN", u"Stationsleiter"},
        WireMember<HistoryUserRole>{T::Employee, "EMPLOYEE", u"Mitarbeiter"},
    };
    // Used in place of a kFallback: no role here could stand in for an unrecognised one without
    // claiming rights the user may not have.
    static constexpr bool kUnknownReadsAbsent = true;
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
    // The fallback is not the Unknown member. Unknown stands only for the literal text "UNKNOWN",
    // while a text such as "PENDING" has no row and reads as Applied.
    static constexpr T kFallback = T::Applied;
};

// Unknown carries the general label "Anfrage", so a request of a new type can still be listed.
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
    static constexpr T kFallback = T::Unknown;
};

// AwaitingMyAnswer and AwaitingAnswer differ by viewpoint: the first label addresses the reader,
// the second says that the answer is still awaited.
enum class PlanOpenRequestStatus { AwaitingMyAnswer, AwaitingAnswer, AwaitingLead, Open, Unknown };

template<>
struct WireEnumTraits<PlanOpenRequestStatus> {
    using T = PlanOpenRequestStatus;
    static constexpr std::string_view kTypeName = "PlanOpenRequestStatus";
    // Open and Unknown share the label "Offen", so a label cannot be mapped back to a member. Only
    // the wire text tells them apart.
    static constexpr std::array kMembers{
        WireMember<PlanOpenRequestStatus>{T::AwaitingMyAnswer, "AWAITING_MY_ANSWER", u"Deine Antwort"},
        WireMember<PlanOpenRequestStatus>{T::AwaitingAnswer, "AWAITING_ANSWER", u"Wartet auf Antwort"},
        WireMember<PlanOpenRequestStatus>{T::AwaitingLead, "AWAITING_LEAD", u"Wartet auf Leitung"},
        WireMember<PlanOpenRequestStatus>{T::Open, "OPEN", u"Offen"},
        WireMember<PlanOpenRequestStatus>{T::Unknown, "UNKNOWN", u"Offen"},
    };
    static constexpr T kFallback = T::Unknown;
};

enum class HighlightKind { SickDuty, SickFree, TimeOffRequested, VacationRequested };

// Adds two display texts to the common row: a sentence of explanation and the short marker. Both
// are views, so they must point at text that outlives the table, as the literals below do.
struct HighlightKindMember : WireMember<HighlightKind> {
    std::u16string_view description;
    std::u16string_view marker;
};

template<>
struct WireEnumTraits<HighlightKind> {
    using T = HighlightKind;
    static constexpr std::string_view kTypeName = "HighlightKind";
    // The inner braces fill the WireMember base and the two texts after them fill the derived
    // fields. std::array deduces its element type from the rows, so they must all be
    // HighlightKindMember. SickDuty and SickFree share the marker "K", so the marker alone does
    // not identify the kind.
    static constexpr std::array kMembers{
        HighlightKindMember{{T::SickDuty, "SICK_DUTY", u"Krank gemeldet · Dienst"}, u"Ein geplanter Dienst an einem Krankheitstag: Er bleibt stehen, gilt aber als nicht geleistet.", u"K"},
        HighlightKindMember{{T::SickFree, "SICK_FREE", u"Krank · freier Tag"}, u"Krank an einem Tag ohne Dienst: In der Zelle steht „K“ in dieser Farbe.", u"K"},
        HighlightKindMember{{T::TimeOffRequested, "TIME_OFF_REQUESTED", u"NG beantragt"}, u"Ein offener Antrag auf Frei aus einem Zeitkonto (NG, Zeitausgleich), noch nicht entschieden.", u"NG?"},
        HighlightKindMember{{T::VacationRequested, "VACATION_REQUESTED", u"Urlaub beantragt"}, u"Ein offener Urlaubsantrag, noch nicht entschieden.", u"U?"},
    };
    // With no neutral member in this enum, an unrecognised kind takes on the label, description
    // and marker of SickDuty.
    static constexpr T kFallback = T::SickDuty;
};

// Compiles only because the rows of this table are HighlightKindMember; a plain WireMember has no
// description or marker.
[[nodiscard]] inline QString highlightKindDescription(HighlightKind value) { return toQString(wireMember(value).description); }
[[nodiscard]] inline QString highlightKindMarker(HighlightKind value) { return toQString(wireMember(value).marker); }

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
    // An unrecognised style reads as no line at all rather than as a wrong one.
    static constexpr T kFallback = T::None;
};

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
    // An unrecognised relation reads as Overlap, which claims less than an identical shift or a
    // handover.
    static constexpr T kFallback = T::Overlap;
};
