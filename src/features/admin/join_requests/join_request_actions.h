#pragma once

// Who may decide which join request, and the two decisions. Both read the
// organisation's members afresh first (bypassing the cached list) and send
// nothing for a request that someone else approved or the person withdrew
// meanwhile: they fail with JoinRequestNotOpen, an expected outcome that the
// list shows as information. A 404 or 409 of the write means the same; a
// second read then words it.
//
//   const auto actions = scope.read(joinRequestActionsProvider);
//   const QString done = co_await actions->approve(orgId, member, stationId, stationName);
//
// Declining an active member (one who asks for a further station) removes
// the person from the whole organisation, since the server has no way to
// decline the station alone: it is sent only with MemberRemoval::Confirmed.

#include "core/models/organization_models.h"
#include "core/state/provider.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

struct Session;

enum class JoinDecision { Approve, Decline };

// The request is no longer open; message() is the German text for the user.
class JoinRequestNotOpen final : public std::exception {
public:
    explicit JoinRequestNotOpen(QString message);
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Whether the administrator agreed that declining removes an active member from the organisation.
enum class MemberRemoval { NotConfirmed, Confirmed };

// The stations of the current membership that the user administers; empty without organisation.
[[nodiscard]] QSet<qint64> adminStationIdsOf(const Session &session);
// The join request's time, or the joining time without one.
[[nodiscard]] QDateTime joinRequestTime(const MemberDto &member);
// The open requests this user may decide, newest first (ties keep the list's order).
[[nodiscard]] QList<MemberDto> openJoinRequests(const Session &session, const QList<MemberDto> &members);

class JoinRequestActions final {
public:
    explicit JoinRequestActions(ProviderScope &scope) : m_scope(&scope) {}

    // The confirmation: "… ist jetzt in <Station>." or "… ist jetzt Mitglied.".
    [[nodiscard]] QCoro::Task<QString> approve(qint64 organizationId, MemberDto member, std::optional<qint64> stationId,
                                               std::optional<QString> stationName) const;
    // The confirmation: "Anfrage von … abgelehnt.", or "… wurde entfernt." for a confirmed removal.
    [[nodiscard]] QCoro::Task<QString> decline(qint64 organizationId, MemberDto member,
                                               MemberRemoval removal = MemberRemoval::NotConfirmed) const;

    // current: the member as read now, none when gone.
    [[nodiscard]] static JoinRequestNotOpen notOpenMessage(const MemberDto &shown, const std::optional<MemberDto> &current);

private:
    // Null once the scope is gone. The operations run on without this object.
    QPointer<ProviderScope> m_scope;
};

extern const Provider<std::shared_ptr<JoinRequestActions>> joinRequestActionsProvider;

// How many open requests the user may decide, in the session's organisation:
// the menu's badge of "Beitrittsanfragen" and part of the administration's
// open total. 0 (and nothing fetched) without administration rights, and
// while the members have not come.
extern const Provider<int> openJoinRequestCountProvider;
