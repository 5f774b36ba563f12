#pragma once

// What a list of time-off cards marks on its cards: the running action of
// each card (one at a time, from the press to its end, dialogs included)
// and the card a focus pointed to, highlighted for two seconds. A change
// shows on the kept card: a new busy value rebuilds it, a new highlight only
// fades its frame.
//
//   m_marks = new TimeOffCardMarks([this](const TimeOffGroup &g) { return fieldsFor(g); }, this);
//   m_marks->show(cards, groups);          // after every new list
//   fields.busy = m_marks->busyOf(group);  // in fieldsFor

#include "features/time_off/time_off_groups.h"
#include "features/time_off/time_off_request_card.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class CardActionTracker;
class KeyedCardList;
class QTimer;

class TimeOffCardMarks final : public QObject {
    Q_OBJECT
public:
    using FieldsFor = std::function<TimeOffRequestCardFields(const TimeOffGroup &)>;

    TimeOffCardMarks(FieldsFor fieldsFor, QObject *parent);

    [[nodiscard]] CardActionTracker *tracker() const { return m_tracker; }
    // The list and the groups its cards show now, by group key.
    void show(KeyedCardList *cards, const QList<TimeOffGroup> &groups);
    [[nodiscard]] std::optional<TimeOffBusy> busyOf(const TimeOffGroup &group) const;
    [[nodiscard]] bool isHighlighted(const TimeOffGroup &group) const;
    // The first day's id of the highlighted card.
    [[nodiscard]] std::optional<qint64> highlighted() const { return m_highlighted; }
    // Highlights the group's card for two seconds; a new highlight restarts them.
    void highlight(const TimeOffGroup &group);
    // Ends the highlight when it fires; a test may shorten what is left of it.
    [[nodiscard]] QTimer *highlightTimer() const { return m_timer; }

private:
    void refresh(const QString &key);
    void refreshFirst(std::optional<qint64> firstId);

    FieldsFor m_fieldsFor;
    CardActionTracker *m_tracker;
    QTimer *m_timer;
    QPointer<QObject> m_cards;
    QHash<QString, TimeOffGroup> m_groups;
    std::optional<qint64> m_highlighted;
};
