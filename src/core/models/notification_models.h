/*
 * The raw type text ties these records together: notifications and type settings store it, and
 * type() looks it up in one table that gives each enum value its wire text, German wording and
 * group. A notification carries its target in a NotificationData, a page bundles notifications
 * with counts, and the settings hold a list of switches by type. No method here changes its own
 * object; a change returns a new record, which the caller has to keep. Notifications and settings
 * can be compared with ==, pages and unread counts cannot.
 */
#pragma once

// In-app notifications and the user's choice of which of them also arrive by
// e-mail or as system notifications. A notification keeps the type text the
// server sent; its JSON form is also the payload of a system notification and
// must read back into an equal record.

#include "core/models/activity_enums.h"
#include "core/models/calendar_types.h"
#include "core/models/json_fwd.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The group of a notification type (no JSON form).
enum class NotificationKind { Swap, Plan, Account, Membership, TimeOff, Sick, Market, Other };

// The values travel as the texts in the table below, not as numbers. A new value needs a row there
// with its text, wording and group.
enum class NotificationType {
    SwapRequested,
    SwapAccepted,
    SwapDeclined,
    SwapCancelled,
    SwapApprovalNeeded,
    SwapApproved,
    SwapRejected,
    SwapStale,
    WritingTurn,
    PlanInReview,
    PlanReleased,
    PlanClosed,
    ShiftChanged,
    JoinRequest,
    MembershipApproved,
    AccountExpiring,
    PlanDeadline,
    TimeOffRequested,
    TimeOffApproved,
    TimeOffRejected,
    TimeOffRevoked,
    TimeOffWithdrawn,
    LoginCodeRedeemed,
    SickReported,
    SickUpdated,
    CoverRequest,
    CoverAccepted,
    CoverDeclined,
    CoverClosed,
    MarketOffer,
    MarketApplied,
    MarketAssigned,
    MarketClosed,
    Unknown,
};

// Adds the group to the common table row, so that a type and its group are kept in one place and
// need no second switch.
struct NotificationTypeMember : WireMember<NotificationType> {
    NotificationKind kind;
};

// Connects the enum to the shared wire-enum helpers, which find the table through this
// specialisation. The inner braces of a row fill the WireMember base, the value after them the
// kind.
template<>
struct WireEnumTraits<NotificationType> {
    using T = NotificationType;
    using K = NotificationKind;
    using M = NotificationTypeMember;
    static constexpr std::string_view kTypeName = "NotificationType";
    // The array size is deduced from the rows, so adding one needs no count to be adjusted. The
    // groups do not simply follow the names: the cover types belong to Sick, and LoginCodeRedeemed
    // to Membership.
    static constexpr std::array kMembers{
        M{{T::SwapRequested, "SWAP_REQUESTED", u"Tauschanfrage erhalten"}, K::Swap},
        M{{T::SwapAccepted, "SWAP_ACCEPTED", u"Tauschanfrage angenommen"}, K::Swap},
        M{{T::SwapDeclined, "SWAP_DECLINED", u"Tauschanfrage abgelehnt"}, K::Swap},
        M{{T::SwapCancelled, "SWAP_CANCELLED", u"Tauschanfrage zurückgezogen"}, K::Swap},
        M{{T::SwapApprovalNeeded, "SWAP_APPROVAL_NEEDED", u"Tausch wartet auf Freigabe"}, K::Swap},
        M{{T::SwapApproved, "SWAP_APPROVED", u"Tausch freigegeben"}, K::Swap},
        M{{T::SwapRejected, "SWAP_REJECTED", u"Tausch von der Leitung abgelehnt"}, K::Swap},
        M{{T::SwapStale, "SWAP_STALE", u"Tauschanfrage ungültig geworden"}, K::Swap},
        M{{T::WritingTurn, "WRITING_TURN", u"Du bist mit dem Dienstplan dran"}, K::Plan},
        M{{T::PlanInReview, "PLAN_IN_REVIEW", u"Dienstplan zur Prüfung"}, K::Plan},
        M{{T::PlanReleased, "PLAN_RELEASED", u"Dienstplan freigegeben"}, K::Plan},
        M{{T::PlanClosed, "PLAN_CLOSED", u"Monat abgeschlossen"}, K::Plan},
        M{{T::ShiftChanged, "SHIFT_CHANGED", u"Eigener Dienst geändert"}, K::Plan},
        M{{T::JoinRequest, "JOIN_REQUEST", u"Beitrittsanfrage"}, K::Membership},
        M{{T::MembershipApproved, "MEMBERSHIP_APPROVED", u"Beitritt bestätigt"}, K::Membership},
        M{{T::AccountExpiring, "ACCOUNT_EXPIRING", u"Stunden verfallen bald"}, K::Account},
        M{{T::PlanDeadline, "PLAN_DEADLINE", u"Planungsfrist läuft ab"}, K::Plan},
        M{{T::TimeOffRequested, "TIME_OFF_REQUESTED", u"NG beantragt"}, K::TimeOff},
        M{{T::TimeOffApproved, "TIME_OFF_APPROVED", u"NG genehmigt"}, K::TimeOff},
        M{{T::TimeOffRejected, "TIME_OFF_REJECTED", u"NG abgelehnt"}, K::TimeOff},
        M{{T::TimeOffRevoked, "TIME_OFF_REVOKED", u"NG widerrufen"}, K::TimeOff},
        M{{T::TimeOffWithdrawn, "TIME_OFF_WITHDRAWN", u"NG-Antrag zurückgezogen"}, K::TimeOff},
        M{{T::LoginCodeRedeemed, "LOGIN_CODE_REDEEMED", u"Login-Code eingelöst"}, K::Membership},
        M{{T::SickReported, "SICK_REPORTED", u"Krankmeldung"}, K::Sick},
        M{{T::SickUpdated, "SICK_UPDATED", u"Krankmeldung geändert"}, K::Sick},
        M{{T::CoverRequest, "COVER_REQUEST", u"Anfrage zum Einspringen"}, K::Sick},
        M{{T::CoverAccepted, "COVER_ACCEPTED", u"Einspringen zugesagt"}, K::Sick},
        M{{T::CoverDeclined, "COVER_DECLINED", u"Einspringen abgelehnt"}, K::Sick},
        M{{T::CoverClosed, "COVER_CLOSED", u"Anfrage zum Einspringen erledigt"}, K::Sick},
        M{{T::MarketOffer, "MARKET_OFFER", u"Dienst im Marktplatz"}, K::Market},
        M{{T::MarketApplied, "MARKET_APPLIED", u"Meldung im Marktplatz"}, K::Market},
        M{{T::MarketAssigned, "MARKET_ASSIGNED", u"Dienst aus dem Marktplatz bekommen"}, K::Market},
        M{{T::MarketClosed, "MARKET_CLOSED", u"Dienst im Marktplatz vergeben oder zurückgezogen"}, K::Market},
        M{{T::Unknown, "UNKNOWN", u"Benachrichtigung"}, K::Other},
    };
    // Has a row of its own in the table, so an unlisted text still leads to a wording and a group.
    static constexpr T kFallback = T::Unknown;
};

// A type that was read as Unknown lands in the group Other.
[[nodiscard]] inline NotificationKind notificationTypeKind(NotificationType value)
{
    return wireMember(value).kind;
}

// Fallback `Unknown` for absent, null or unlisted texts.
[[nodiscard]] NotificationType notificationTypeFromWire(const QString &wire);

// The ids and the day a notification points to; all optional.
struct NotificationData {
    std::optional<qint64> stationId;
    std::optional<qint64> planId;
    // Year and month are kept as received, without a range check; yearMonth() does the checking,
    // so use that for a calendar month.
    std::optional<qint64> year;
    std::optional<qint64> month;
    std::optional<QDate> date;
    std::optional<qint64> swapId;
    std::optional<qint64> accountTypeId;
    std::optional<qint64> organizationId;
    std::optional<qint64> userId;
    std::optional<qint64> timeOffRequestId;
    std::optional<qint64> sickReportId;
    std::optional<qint64> coverRequestId;
    std::optional<qint64> marketOfferId;

    [[nodiscard]] static NotificationData fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // Year and a month 1–12 when both are given, else the month of `date`.
    [[nodiscard]] std::optional<YearMonth> yearMonth() const;
    // The defaulted comparison of NotificationDto relies on this one for its data member.
    friend bool operator==(const NotificationData &, const NotificationData &) = default;
};

// One notification as the server describes it. The initial values below apply to a record built in
// code; fromJson picks push and priority by the type when the JSON has none.
struct NotificationDto {
    qint64 id = 0;
    // The same text as the table's row for Unknown, so a fresh record already has a valid type.
    QString typeWire = QStringLiteral("UNKNOWN");
    QString title;
    QString body;
    QDateTime createdAt;
    std::optional<QDateTime> readAt; // absent while unread
    // Not optional: a notification that points nowhere has a record with empty fields.
    NotificationData data;
    NotificationPriority priority = NotificationPriority::Normal;
    bool push = true;

    [[nodiscard]] static NotificationDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // Looked up on each call instead of being stored, so it cannot drift from typeWire. Take
    // typeWire to tell two unlisted types apart, as both give Unknown here.
    [[nodiscard]] NotificationType type() const { return notificationTypeFromWire(typeWire); }
    [[nodiscard]] bool isRead() const { return readAt.has_value(); }
    // A read notification keeps its first reading time.
    [[nodiscard]] NotificationDto markedRead(const QDateTime &at) const;
    // Includes typeWire, so two notifications with different unlisted types are unequal although
    // type() is the same for both.
    friend bool operator==(const NotificationDto &, const NotificationDto &) = default;
};

// One page of the list. The counts come from the server next to the items, so a page with no items
// can still report unread ones.
struct NotificationPageDto {
    QList<NotificationDto> items;
    qint64 unreadCount = 0;
    qint64 page = 0;
    qint64 size = 0;
    qint64 total = 0;

    [[nodiscard]] static NotificationPageDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// A small answer that tells how much is unread without carrying the notifications themselves.
struct UnreadCountDto {
    qint64 unreadCount = 0;
    std::optional<qint64> latestId; // the newest notification

    [[nodiscard]] static UnreadCountDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// The switches of one notification type for both channels, each with its recommended value beside
// it. NotificationSettingsDto compares or copies these pairs to check or restore the
// recommendation.
struct NotificationTypeSettingDto {
    QString typeWire;
    QString label;
    bool email = false;
    bool push = true;
    // The defaults take part in toJson too, so they go along when the settings are sent.
    bool emailDefault = false;
    bool pushDefault = true;

    [[nodiscard]] static NotificationTypeSettingDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] NotificationType type() const { return notificationTypeFromWire(typeWire); }
    friend bool operator==(const NotificationTypeSettingDto &, const NotificationTypeSettingDto &) = default;
};

// The user's settings; also the body of the settings update.
struct NotificationSettingsDto {
    // Separate from the email switch of each type: withTypeEmail and recommended() leave it
    // unchanged, and only copyWith sets it.
    bool emailEnabled = false;
    bool hasEmail = false;
    QList<NotificationTypeSettingDto> types; // the server's order

    [[nodiscard]] static NotificationSettingsDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;

    // Every type at its defaults; true for an empty list.
    [[nodiscard]] bool isRecommended() const;
    // Applies the defaults stored in each entry, so it needs no request to the server to work them
    // out.
    [[nodiscard]] NotificationSettingsDto recommended() const;
    // Every setting whose type text equals `typeWire` changes; the order stays.
    [[nodiscard]] NotificationSettingsDto withTypePush(const QString &typeWire, bool push) const;
    // Matches by text in the same way as withTypePush and touches the email switch only.
    [[nodiscard]] NotificationSettingsDto withTypeEmail(const QString &typeWire, bool email) const;
    // `hasEmail` is the server's and is always kept.
    [[nodiscard]] NotificationSettingsDto copyWith(std::optional<bool> emailEnabled,
                                                   std::optional<QList<NotificationTypeSettingDto>> types) const;
    // The order of the types counts: the same switches in another order compare as unequal.
    friend bool operator==(const NotificationSettingsDto &, const NotificationSettingsDto &) = default;
};
