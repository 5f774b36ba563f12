/*
 * Turns two kinds of events, a change of a card's running action and a change of the highlight,
 * into updates of the card on screen. The tracker reports a group key, which goes straight to
 * refresh; a highlight is held as a first day's id, which refreshFirst turns into keys. Both
 * search the list and groups last handed to show, so show must follow each new list.
 */
#include "features/time_off/time_off_card_marks.h"

#include "core/widgets/card_action_tracker.h"
#include "core/widgets/keyed_card_list.h"

#include <QTimer>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kHighlight(2000);

} // namespace

TimeOffCardMarks::TimeOffCardMarks(FieldsFor fieldsFor, QObject *parent)
    : QObject(parent), m_fieldsFor(std::move(fieldsFor)), m_tracker(new CardActionTracker(this)),
      m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // The highlight is emptied before the refresh, so fields built during it already find no
    // highlighted card.
    connect(m_timer, &QTimer::timeout, this, [this] { refreshFirst(std::exchange(m_highlighted, std::nullopt)); });
    connect(m_tracker, &CardActionTracker::changed, this, [this](const QString &key) { refresh(key); });
}

void TimeOffCardMarks::show(KeyedCardList *cards, const QList<TimeOffGroup> &groups)
{
    m_cards = cards;
    m_groups.clear();
    for (const TimeOffGroup &group : groups)
        m_groups.insert(group.key(), group);
}

std::optional<TimeOffBusy> TimeOffCardMarks::busyOf(const TimeOffGroup &group) const
{
    if (const std::optional<int> busy = m_tracker->busy(group.key()))
        return TimeOffBusy(*busy);
    return std::nullopt;
}

bool TimeOffCardMarks::isHighlighted(const TimeOffGroup &group) const
{
    return m_highlighted == group.first().id;
}

void TimeOffCardMarks::highlight(const TimeOffGroup &group)
{
    m_timer->stop();
    const std::optional<qint64> was = std::exchange(m_highlighted, group.first().id);
    // The old card is refreshed after the new id is stored, so it loses its mark.
    refreshFirst(was);
    refreshFirst(m_highlighted);
    m_timer->start(kHighlight);
}

void TimeOffCardMarks::refreshFirst(std::optional<qint64> firstId)
{
    if (!firstId)
        return;
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
        if (it.value().first().id == *firstId)
            refresh(it.key());
    }
}

void TimeOffCardMarks::refresh(const QString &key)
{
    const auto group = m_groups.constFind(key);
    // Null once the list is destroyed, since m_cards does not own it.
    auto *cards = qobject_cast<KeyedCardList *>(m_cards.data());
    if (group == m_groups.cend() || !cards)
        return;
    auto *card = dynamic_cast<TimeOffRequestCard *>(cards->widgetFor(key));
    if (!card)
        return;
    const TimeOffRequestCardFields fields = m_fieldsFor(*group);
    if (fields.busy == card->fields().busy) {
        card->setHighlighted(fields.highlighted);
        return;
    }
    card->setGroup(*group, fields);
}
