#pragma once

// A vertical list of cards, each under a text key. A new list keeps the card
// of every key that stays (updated in place, so a card that waits for its own
// answer lives on through the reload), makes cards for new keys and lets the
// others go; the order follows the list.
//
//   list->setItems<SwapRequestDto>(swaps, [](const SwapRequestDto &s) { return QString::number(s.id); },
//       [](const SwapRequestDto &s) -> QWidget * { return new SwapCard(...); },
//       [](QWidget *card, const SwapRequestDto &s) { static_cast<SwapCard *>(card)->setSwap(s); });

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

class KeyedCardList final : public QWidget {
    Q_OBJECT
public:
    explicit KeyedCardList(int spacing = 12, QWidget *parent = nullptr);

    // One entry of a new list: its key, how to make its card, how to update a kept one.
    struct Entry {
        QString key;
        std::function<QWidget *()> make;
        std::function<void(QWidget *)> update;
    };
    void setEntries(const QList<Entry> &entries);

    template<typename T, typename KeyOf, typename Make, typename Update>
    void setItems(const QList<T> &items, KeyOf keyOf, Make make, Update update)
    {
        QList<Entry> entries;
        entries.reserve(items.size());
        for (const T &item : items)
            entries.append(Entry{keyOf(item), [make, item] { return make(item); },
                                 [update, item](QWidget *card) { update(card, item); }});
        setEntries(entries);
    }

    [[nodiscard]] QWidget *widgetFor(const QString &key) const;
    [[nodiscard]] QStringList keys() const { return m_order; }

    // Scrolls the nearest scroll area around the list so that the card's top
    // stands at fraction of the visible height; false without that card or area.
    bool scrollToKey(const QString &key, qreal fraction = 0.2, int durationMs = 300);

private:
    QVBoxLayout *m_layout;
    QHash<QString, QPointer<QWidget>> m_cards;
    QStringList m_order;
};
