#pragma once

// The card of one swap request and the answers its permissions allow: the
// target accepts or declines, the requester withdraws, the station lead
// approves or rejects. Compact in lists (with "Details"), detailed on the
// swap's page. Every answer goes through SwapActions, whose reload updates
// the card in place (setSwap); the card keeps its busy mark through that.
//
//   auto *card = new SwapCard(scope, swap, {.onOpen = open, .showStation = true});
//   list->... card->setSwap(reloaded);

#include "core/models/common_models.h"
#include "core/models/swap_models.h"
#include "core/widgets/card_action_tracker.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ProviderScope;
class QPushButton;
class QVBoxLayout;
struct CardDecoration;

// The card's title by the viewer's part in the swap.
[[nodiscard]] QString swapHeadline(const SwapRequestDto &swap, std::optional<qint64> viewerId);
// Detailed: "angefragt <time>"; compact: station (with showStation), type and time, joined by " · ".
[[nodiscard]] QString swapSubline(const SwapRequestDto &swap, bool detailed, bool showStation);
// "dir" for the viewer, else the short name.
[[nodiscard]] QString shortAuthor(const UserRef &user, std::optional<qint64> viewerId);
// "Stationsleitung" without decider, else "Stationsleiterin · Name" or "Stationsleiter · Name".
[[nodiscard]] QString swapDeciderLabel(const std::optional<UserRef> &decidedBy);

// The quoted texts of a swap with their labels, in the order shown: the
// requester's message (no label for the target, "Deine Nachricht" for the
// requester, the requester's short name for anybody else), the answer, the decision.
struct SwapQuoteLine {
    QString key;  // "message", "response", "decision"
    QString text;
    std::optional<QString> label;
};
[[nodiscard]] QList<SwapQuoteLine> swapQuoteLines(const SwapRequestDto &swap, std::optional<qint64> viewerId);

// What happens next on an open swap, as the card's three numbered steps show it.
enum class StepState { Done, Current, Waiting, Upcoming };
struct SwapStep {
    StepState state = StepState::Upcoming;
    QString title;
    std::optional<QString> detail;
};
[[nodiscard]] QList<SwapStep> swapSteps(const SwapRequestDto &swap, std::optional<qint64> viewerId);

// What has happened, as the card's history lists it.
struct SwapTimelineEntry {
    QString text;
    QDateTime at;
};
[[nodiscard]] QList<SwapTimelineEntry> swapTimeline(const SwapRequestDto &swap);

struct SwapCardOptions {
    std::function<void()> onOpen;  // a "Details" button when given
    bool showStation = false;      // compact: the sub-line starts with the station
    bool detailed = false;         // the detail page's form
};

class SwapCard final : public QWidget {
    Q_OBJECT
public:
    // A list passes its tracker so that the running answer of a card is kept
    // by key; without one the card keeps its own.
    SwapCard(ProviderScope &scope, SwapRequestDto swap, SwapCardOptions options, CardActionTracker *tracker = nullptr,
             QWidget *parent = nullptr);
    ~SwapCard() override;

    // A reloaded record: the body and buttons follow it, a running answer goes on.
    void setSwap(const SwapRequestDto &swap);
    [[nodiscard]] const SwapRequestDto &swap() const { return m_swap; }
    [[nodiscard]] bool busy() const;
    // The fill and border the card paints now.
    [[nodiscard]] CardDecoration decoration() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Answer { Accept, Decline, Withdraw, Approve, Reject };

    void rebuild();
    // Busy changes only the buttons and the progress marks, in place.
    void applyBusy();
    [[nodiscard]] QWidget *buildActions(QWidget *parent);
    void start(Answer answer);
    [[nodiscard]] QString trackerKey() const;

    ProviderScope &m_scope;
    SwapRequestDto m_swap;
    SwapCardOptions m_options;
    QPointer<CardActionTracker> m_tracker;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    QList<QPointer<QPushButton>> m_answerButtons;
    QPointer<QWidget> m_progress;
};
