#pragma once

// The station lead's time-off inbox ("NG-Anträge"): the station's requests
// in three tabs (open, approved from today on, done in the last 90 days) as
// lead cards that approve, reject and revoke. It points to other stations
// with open requests, refreshes itself every interval while it is shown and
// the program is active, and jumps to the request of a time-off focus.
//
//   auto *section = new TimeOffInboxSection(scope, stationId, std::chrono::seconds(30));

#include "features/time_off/time_off_actions.h"
#include "features/time_off/time_off_groups.h"
#include "features/time_off/time_off_providers.h"
#include "features/time_off/time_off_request_card.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CountTab;
class ForegroundGate;
class KeyedCardList;
class ProviderScope;
class QTimer;
class QVBoxLayout;
class RefreshAction;
class TimeOffCardMarks;

[[nodiscard]] QString timeOffInboxTabLabel(TimeOffInboxTab tab); // "Offen", "Genehmigt · künftig", "Erledigt"
[[nodiscard]] QString timeOffInboxTabName(TimeOffInboxTab tab);  // "open", "approved", "done"

using TimeOffTabCounts = QHash<TimeOffInboxTab, std::optional<int>>;

// The three tabs side by side, wrapping when narrow. Every tap calls onSelect, also on the selected tab.
class InboxTabs final : public QWidget {
    Q_OBJECT
public:
    InboxTabs(TimeOffInboxTab selected, const TimeOffTabCounts &counts, std::function<void(TimeOffInboxTab)> onSelect,
              QWidget *parent = nullptr);
    void setState(TimeOffInboxTab selected, const TimeOffTabCounts &counts);
    // A tab: its label, a count badge when there is a count (also 0).
    [[nodiscard]] CountTab *button(TimeOffInboxTab tab) const;

private:
    QList<CountTab *> m_buttons;
};

// One approved group ahead: who, what and how much; no action.
class UpcomingRow final : public QWidget {
    Q_OBJECT
public:
    explicit UpcomingRow(const TimeOffGroup &group, QWidget *parent = nullptr);
};

class TimeOffInboxSection final : public QWidget {
    Q_OBJECT
public:
    // One decision with its onStart; the group and the day are the action's own.
    using Action = std::function<QCoro::Task<bool>(TimeOffActions, TimeOffActions::OnStart)>;

    TimeOffInboxSection(ProviderScope &scope, qint64 stationId, std::chrono::milliseconds refreshInterval,
                        QWidget *parent = nullptr);
    ~TimeOffInboxSection() override;

    [[nodiscard]] StationTimeOffKey query() const { return {m_stationId, m_tab}; }
    // Fetches the shown tab's list and the summary again; returns when the list has settled.
    QCoro::Task<void> refreshNow();
    // One automatic refresh: only while shown, visible and the program active.
    void tick();
    void applyFocus(std::shared_ptr<const TimeOffFocus> focus, QList<TimeOffGroup> groups);
    // Runs one decision on one card; a card runs one at a time, its dialog included.
    void act(const TimeOffGroup &group, TimeOffBusy busy, Action action);

    [[nodiscard]] TimeOffInboxTab tab() const { return m_tab; }
    // What a tap on a tab does: that tab, and the gone notice cleared.
    void selectTab(TimeOffInboxTab tab);
    [[nodiscard]] InboxTabs *tabs() const { return m_tabs; }
    [[nodiscard]] KeyedCardList *cards() const { return m_cards; }
    [[nodiscard]] RefreshAction *refreshAction() const { return m_refresh; }
    [[nodiscard]] std::optional<qint64> highlightedId() const;
    // The automatic refresh's ticks, and the end of the highlight.
    [[nodiscard]] QTimer *refreshTimer() const { return m_refreshTimer; }
    [[nodiscard]] QTimer *highlightTimer() const;
    [[nodiscard]] std::optional<QString> goneNotice() const { return m_gone; }
    // Shown in a window that is not minimised.
    [[nodiscard]] bool isShownNow() const;

private:
    void setTab(TimeOffInboxTab tab);
    void watchList();
    void render();
    void renderCards(const QList<TimeOffGroup> &groups);
    void queueFocus(const QList<TimeOffGroup> &groups);
    [[nodiscard]] TimeOffRequestCardFields fieldsFor(const TimeOffGroup &group);
    [[nodiscard]] QWidget *buildDynamic(const QList<TimeOffGroup> &groups);

    ProviderScope &m_scope;
    qint64 m_stationId;
    TimeOffInboxTab m_tab = TimeOffInboxTab::Open;
    TimeOffCardMarks *m_marks;
    RefreshAction *m_refresh;
    QTimer *m_refreshTimer;
    std::optional<QString> m_gone;
    ForegroundGate *m_gate = nullptr;

    QObject *m_listWatch = nullptr;
    QVBoxLayout *m_column;
    InboxTabs *m_tabs;
    QPointer<QWidget> m_dynamic;
    KeyedCardList *m_cards;
};
