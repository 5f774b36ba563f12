#pragma once
// The station lead's swap inbox: the swaps to approve, those still waiting
// for the colleague and the finished ones, in three tabs. The cards keep
// their widgets (and a running decision) through the reload a decision
// causes; the selected tab stays through reloads.
//
//   auto *section = new SwapApprovalsSection(scope, stationId);
#include "core/models/swap_models.h"
#include "features/swaps/swap_display_rules.h"
#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
class CardActionTracker;
class CountTab;
class KeyedCardList;
class ProviderScope;
class QHBoxLayout;
class QVBoxLayout;
class RefreshAction;
class SwapDoneView;

enum class SwapTab { Review, Waiting, Done };
[[nodiscard]] QString swapTabLabel(SwapTab tab);
[[nodiscard]] QString swapTabShortLabel(SwapTab tab);
[[nodiscard]] QString swapTabName(SwapTab tab);  // "review", "waiting", "done"

// The three tabs; below 520 px they share the row and "Warten" is short.
class SwapTabs final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBreakpoint = 520;
    SwapTabs(SwapTab selected, QHash<SwapTab, int> counts, std::function<void(SwapTab)> onTap,
             QWidget *parent = nullptr);
    void setState(SwapTab selected, QHash<SwapTab, int> counts);
    [[nodiscard]] CountTab *button(SwapTab tab) const;
    [[nodiscard]] bool isNarrow() const { return m_narrow; }

private:
    void decide();
    QHBoxLayout *m_row;
    QList<CountTab *> m_buttons;
    SwapTab m_selected;
    QHash<SwapTab, int> m_counts;
    std::function<void(SwapTab)> m_onTap;
    bool m_narrow = false;
    bool m_decided = false;
};

// One swap awaiting approval with everything the decision needs.
class SwapApprovalCard final : public QWidget {
    Q_OBJECT
public:
    // "Ungleicher Tausch: 2 Dienste gegen 1 – Anna H. bekommt 2:00 h mehr.", or none when even.
    [[nodiscard]] static std::optional<QString> unevenHint(const SwapRequestDto &swap);
    // "angefragt von Anna H. · 01.03.2025, 09:00 · angenommen von …"
    [[nodiscard]] static QString headerLine(const SwapRequestDto &swap);

    SwapApprovalCard(ProviderScope &scope, SwapRequestDto swap, CardActionTracker *tracker, QWidget *parent = nullptr);
    void setSwap(const SwapRequestDto &swap);
    [[nodiscard]] const SwapRequestDto &swap() const { return m_swap; }
    [[nodiscard]] bool busy() const;
    [[nodiscard]] bool hasViolation() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Decision { Approve, Reject };
    void rebuild();
    [[nodiscard]] QLayout *buildHead();
    void addWords(QVBoxLayout *column);
    [[nodiscard]] QWidget *buildRules();
    [[nodiscard]] QLayout *buildActions();
    void applyBusy();
    void start(Decision decision);
    [[nodiscard]] QString key() const;
    ProviderScope &m_scope;
    SwapRequestDto m_swap;
    QPointer<CardActionTracker> m_tracker;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    QList<QPointer<QWidget>> m_buttons;
    QPointer<QWidget> m_progress;
};

class SwapApprovalsSection final : public QWidget {
    Q_OBJECT
public:
    SwapApprovalsSection(ProviderScope &scope, qint64 stationId, QWidget *parent = nullptr);
    ~SwapApprovalsSection() override;

    [[nodiscard]] SwapTab selectedTab() const { return m_tab; }
    void selectTab(SwapTab tab);
    [[nodiscard]] SwapTabs *tabs() const;
    [[nodiscard]] KeyedCardList *cards() const;
    [[nodiscard]] SwapDoneView *doneView() const;
    [[nodiscard]] RefreshAction *refreshAction() const { return m_refresh; }

private:
    QWidget *showData(const QList<SwapRequestDto> &swaps, QWidget *current);
    void rebuildBody();
    void fillBody();

    ProviderScope &m_scope;
    qint64 m_stationId;
    SwapTab m_tab = SwapTab::Review;
    CardActionTracker *m_tracker;
    RefreshAction *m_refresh;
    QList<SwapRequestDto> m_review, m_waiting, m_doneSwaps;
    QPointer<QWidget> m_content;
    QPointer<QVBoxLayout> m_bodyLayout;
    QPointer<SwapTabs> m_tabs;
    QPointer<QWidget> m_body;
    QPointer<KeyedCardList> m_cards;
    QPointer<QWidget> m_notice;
    QPointer<SwapDoneView> m_done;
};
