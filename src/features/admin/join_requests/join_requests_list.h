#pragma once

// The organisation's open join requests that the signed-in administrator may
// decide: one tile each, newest first, with the station approving takes the
// person into (chosen in a bottom sheet) and the two decisions. It refreshes
// itself every period while it is the visible page and the program is in the
// foreground, F5 and its button reload it, and a join-request focus scrolls
// to the request and highlights it, or says that it is no longer open.
//
//   auto *list = new JoinRequestsList(scope, organizationId, std::chrono::seconds(30));

#include "features/admin/join_requests/join_request_actions.h"
#include "features/admin/join_requests/join_request_focus.h"

#include "core/models/organization_models.h"
#include "core/session/session_controller.h"
#include "core/state/async_value.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class CardActionTracker;
class ForegroundGate;
class JoinRequestTile;
struct JoinRequestTileFields;
class KeyedCardList;
class ModalOverlay;
class ProviderScope;
class QLabel;
class QTimer;
class QVBoxLayout;
class RefreshAction;
template<typename T>
class AsyncValueView;

// The list's times; tests shorten them.
struct JoinRequestTimings {
    std::chrono::milliseconds highlight{2000};  // a focused tile stays highlighted
    std::chrono::milliseconds scroll{300};      // bringing it into view
    std::chrono::milliseconds colour{250};      // the tile's colours moving to and from the highlight
};

// A choice made in the station sheet: a station, or explicitly none.
using JoinStationPick = std::optional<qint64>;

// What approving one request does, as the tile shows it.
struct JoinRequestTarget {
    std::optional<qint64> stationId;
    std::optional<QString> name;
    bool mayChooseStation = false;
    bool differs = false;  // from the station the request names
    std::optional<QString> requestedName;
    QDateTime requestTime;
};

// All available stations for an organisation administrator, else those the user administers; in their order.
[[nodiscard]] QList<StationChoice> joinStationOptions(const Session &session, const QList<StationChoice> &available);
// chosen: what the station sheet holds for the member, if anything.
[[nodiscard]] JoinRequestTarget joinRequestTarget(const Session &session, const MemberDto &member,
                                                  const QList<StationChoice> &options,
                                                  const std::optional<JoinStationPick> &chosen);

// The bottom sheet of the station choice; onPicked runs only for a tapped entry, while context lives.
ModalOverlay *showJoinStationSheet(QWidget *context, const MemberDto &member, const QList<StationChoice> &options,
                                   bool offerNone, std::optional<qint64> target,
                                   std::function<void(JoinStationPick)> onPicked);

class JoinRequestsList final : public QWidget {
    Q_OBJECT
public:
    JoinRequestsList(ProviderScope &scope, qint64 organizationId, std::chrono::milliseconds refreshPeriod,
                     JoinRequestTimings timings = {}, QWidget *parent = nullptr);
    ~JoinRequestsList() override;

    [[nodiscard]] qint64 organizationId() const { return m_organizationId; }
    // One automatic refresh: only while shown and the program in the foreground.
    void tick();
    // The list fetched again; returns when it settled, a failure only in the notice.
    QCoro::Task<void> refreshNow();
    // Both buttons of a tile; one decision per member at a time.
    void decide(const MemberDto &member, JoinDecision decision);
    void chooseStation(const MemberDto &member);

    [[nodiscard]] std::optional<qint64> highlightedUserId() const { return m_highlighted; }
    [[nodiscard]] std::optional<QString> goneMessage() const { return m_gone; }
    [[nodiscard]] JoinRequestTile *tileFor(qint64 userId) const;
    [[nodiscard]] KeyedCardList *tiles() const { return m_content ? m_tiles : nullptr; }
    [[nodiscard]] RefreshAction *refreshAction() const { return m_refresh; }
    [[nodiscard]] QTimer *refreshTimer() const { return m_refreshTimer; }

private:
    void render();
    QWidget *showMembers(const QList<MemberDto> &members, QWidget *current);
    void queueFocus();
    void applyFocus(const JoinRequestFocus &focus);
    [[nodiscard]] QList<StationChoice> options() const;
    [[nodiscard]] JoinRequestTarget targetOf(const MemberDto &member) const;
    [[nodiscard]] JoinRequestTileFields fieldsFor(const MemberDto &member);

    ProviderScope &m_scope;
    qint64 m_organizationId;
    JoinRequestTimings m_timings;
    std::optional<Session> m_session;
    AsyncValue<QList<MemberDto>> m_members;
    QList<StationChoice> m_stations;
    QHash<qint64, JoinStationPick> m_choices;
    std::optional<qint64> m_highlighted;
    std::optional<QString> m_gone;

    CardActionTracker *m_decisions;
    ForegroundGate *m_gate;
    RefreshAction *m_refresh;
    QTimer *m_refreshTimer;
    QTimer *m_highlightTimer;
    AsyncValueView<QList<MemberDto>> *m_view = nullptr;
    // The shown content; rebuilt after an error or loading view. Its parts are valid while it lives.
    QPointer<QWidget> m_content;
    QVBoxLayout *m_notices = nullptr;
    QWidget *m_emptyBox = nullptr;
    QLabel *m_count = nullptr;
    KeyedCardList *m_tiles = nullptr;
};
