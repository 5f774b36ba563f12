/*
 * Fits a column of cards to a new list of keyed entries and can scroll to one of them. setEntries
 * builds the new key-to-card map beside the old one, lets go of the cards that dropped out, puts
 * the rest in their places and only then swaps the maps. The cards are held by QPointer, so one
 * deleted elsewhere reads as null and is made anew.
 */
#include "core/widgets/keyed_card_list.h"

#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

KeyedCardList::KeyedCardList(int spacing, QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
}

void KeyedCardList::setEntries(const QList<Entry> &entries)
{
    QHash<QString, QPointer<QWidget>> kept;
    QStringList order;
    for (const Entry &entry : entries) {
        // Tested before make runs, so a repeated key builds no second card.
        if (kept.contains(entry.key))
            continue;  // a key twice keeps its first place
        QPointer<QWidget> card = m_cards.value(entry.key);
        if (card) {
            if (entry.update)
                entry.update(card);
        } else {
            card = entry.make();
            if (!card)
                continue;
        }
        kept.insert(entry.key, card);
        order.append(entry.key);
    }
    // The dropped cards leave the layout before the placing loop, so its indices count just the
    // cards that stay. deleteLater lets a card finish the handler that may have led here.
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        if (it.value() && !kept.contains(it.key())) {
            m_layout->removeWidget(it.value());
            it.value()->hide();
            it.value()->deleteLater();
        }
    }
    // Put every card at its index; a kept card that already stands there is not moved.
    for (int index = 0; index < order.size(); ++index) {
        QWidget *card = kept.value(order[index]);
        if (m_layout->indexOf(card) != index) {
            m_layout->removeWidget(card);
            m_layout->insertWidget(index, card);
        }
        if (card->parentWidget() != this)
            card->setParent(this);
        card->show();
    }
    m_cards = std::move(kept);
    m_order = std::move(order);
}

QWidget *KeyedCardList::widgetFor(const QString &key) const
{
    return m_cards.value(key).data();
}

bool KeyedCardList::scrollToKey(const QString &key, qreal fraction, int durationMs)
{
    QWidget *card = widgetFor(key);
    if (!card)
        return false;
    QScrollArea *area = nullptr;
    for (QWidget *up = parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);
    if (!area || !area->widget())
        return false;
    QScrollBar *bar = area->verticalScrollBar();
    const int top = card->mapTo(area->widget(), QPoint(0, 0)).y();
    // With top 900, a view 500 high and fraction 0.2 the target is 900 - 100 = 800, then held
    // within the bar's range.
    const int target = std::clamp(top - int(area->viewport()->height() * fraction), bar->minimum(), bar->maximum());
    auto *animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(std::max(0, durationMs));
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return true;
}
