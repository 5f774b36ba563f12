/*
 * Ties the enumerators of the activity feed to the texts exchanged with the server, through one
 * WireEnumTraits specialisation per enum. Each specialisation holds a type name, a constexpr table
 * of rows and a fallback value, which the templates of wire_enum.h work from. The rows for
 * activity types also carry a category, and activityTypeCategory() looks it up there. ActivityItem
 * in activity_models.cpp relies on that lookup when an entry arrives without a category it can
 * use. An enumerator and its row belong together: adding, renaming or removing one means changing
 * both.
 */
#pragma once

// Wire enumerations: the activity feed and notifications.

#include "core/models/wire_enum.h"

#include <array>
#include <string_view>

// The groups an activity type can fall into. Unknown is a real member with its own wire text and
// label, so an entry that fits nowhere else can still be shown under "Sonstiges".
enum class ActivityCategory { Plan, Swap, TimeOff, Sick, Account, Membership, ForOthers, Unknown };

// Each row gives the enumerator, the text on the wire and the German label, in that order. The
// wire text is part of the exchange with the server and must stay as it is; the label is display
// text and is separate from it.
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
    // ActivityItem::category() treats Unknown as "nothing usable listed" and then asks the type
    // instead, so a different fallback here would have to be matched there.
    static constexpr T kFallback = T::Unknown;
};

// No labels; each type belongs to one category.
enum class ActivityType {
    ShiftAssigned,
    ShiftChanged,
    ShiftRemoved,
    SelfEntered,
    SelfChanged,
    SelfRemoved,
    // Late entries and removals are grouped under Plan in the table below, together with the
    // ordinary and the self-made shift changes.
    LateEntered,
    LateRemoved,
    SwapReceived,
    SwapSent,
    SwapAccepted,
    SwapDeclined,
    SwapApproved,
    SwapRejected,
    SwapCancelled,
    SwapApplied,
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
    // The cover types are grouped under Sick, although their wire texts start with COVER and not
    // with SICK.
    CoverRequested,
    CoverAccepted,
    CoverDeclined,
    AccountBooked,
    AccountAllotment,
    MembershipApproved,
    StationJoined,
    // The three types for changes made for somebody else have a category of their own, ForOthers,
    // and so stay apart from the Self and Shift types under Plan.
    EnteredForOther,
    ChangedForOther,
    RemovedForOther,
    Unknown,
};

// Extends the common row with the category. It remains an aggregate, so a row is written with
// inner braces for the WireMember base, followed by the category: {{T::SwapSent, "SWAP_SENT"},
// ActivityCategory::Swap}.
struct ActivityTypeMember : WireMember<ActivityType> {
    ActivityCategory category;
};

template<>
struct WireEnumTraits<ActivityType> {
    using T = ActivityType;
    static constexpr std::string_view kTypeName = "ActivityType";
    // The element type of the array is deduced from the rows, so they must all be
    // ActivityTypeMember; one plain WireMember row among them would not compile. The category is
    // stated row by row and cannot be derived from the wire text: STATION_JOINED belongs to
    // Membership, COVER_ACCEPTED to Sick.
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
    // Its row maps to ActivityCategory::Unknown, so an entry with an unlisted type and an unlisted
    // category ends up in that category.
    static constexpr T kFallback = T::Unknown;
};

// Takes the category from the row that wireMember() finds for the value, for example Sick for
// CoverDeclined. Since there is no switch to extend, a new type is covered once its row is in the
// table.
[[nodiscard]] inline ActivityCategory activityTypeCategory(ActivityType value) { return wireMember(value).category; }

// Who caused an entry. System stands for an entry without a personal actor;
// ActivityActor::fromJsonLenient() uses it when the actor is not a JSON object.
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
    // An unrecognised role becomes Employee, the role without "admin" in its name, and not System,
    // which would suggest that no person was involved. ActivityActor uses the same value as its
    // member default.
    static constexpr T kFallback = T::Employee;
};

enum class NotificationPriority { High, Normal };

template<>
struct WireEnumTraits<NotificationPriority> {
    using T = NotificationPriority;
    static constexpr std::string_view kTypeName = "NotificationPriority";
    static constexpr std::array kMembers{
        WireMember<NotificationPriority>{T::High, "HIGH", u"Wichtig"},
        WireMember<NotificationPriority>{T::Normal, "NORMAL", u"Normal"},
    };
    // Normal is the fallback, so High has to come from an explicit "HIGH" and not from a text that
    // is not listed.
    static constexpr T kFallback = T::Normal;
};
