#pragma once

// The member's swap requests, incoming and outgoing in one list: "Offen" and
// "Erledigt" with their counts, one compact card per swap whose "Details"
// opens the swap's page. A reload updates every card in place by swap id, so
// a card waiting for its own answer keeps its busy mark and its message.
// Also the Forum's swap view.

#include <QWidget>

class CardActionTracker;
class KeyedCardList;
class ProviderScope;
class RefreshAction;

class SwapsTab final : public QWidget {
    Q_OBJECT
public:
    explicit SwapsTab(ProviderScope &scope, QWidget *parent = nullptr);

    // F5 and the refresh button: both boxes reload.
    [[nodiscard]] RefreshAction *refreshAction() const { return m_refresh; }
    // The cards and section headings, keyed by swap id ("open", "done" for the headings).
    [[nodiscard]] KeyedCardList *cards() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ProviderScope &m_scope;
    CardActionTracker *m_tracker;
    RefreshAction *m_refresh;
    KeyedCardList *m_cards = nullptr;
    class SwapPageColumn *m_center = nullptr;
    bool m_failed = false;

    void placeState(bool failed);
};
