#pragma once

// The requests as users see them: the days of one range (one group id) or a
// single day alone. The key names a card in every list: the group id, or
// "#" and the day's id ("#42").
//
//   for (const TimeOffGroup &group : groupTimeOffRequests(days, {.newestFirst = true}))
//       busy.contains(group.key());

#include "core/models/time_off_models.h"

#include <QList>
#include <QString>

#include <optional>

class TimeOffGroup final {
public:
    // days must not be empty; they are put into date order, equal dates by id.
    explicit TimeOffGroup(QList<TimeOffRequestDto> days);

    [[nodiscard]] const QList<TimeOffRequestDto> &requests() const { return m_requests; }
    [[nodiscard]] const TimeOffRequestDto &first() const { return m_requests.first(); }
    [[nodiscard]] QString key() const;
    [[nodiscard]] const std::optional<QString> &groupId() const { return first().groupId; }
    [[nodiscard]] bool isRange() const { return first().groupId.has_value(); }
    [[nodiscard]] const UserRef &user() const { return first().user; }
    // Every day, decided or not.
    [[nodiscard]] qint64 totalMinutes() const;
    [[nodiscard]] bool balanceInsufficient() const;
    // The days still waiting for a decision, in group order.
    [[nodiscard]] QList<TimeOffRequestDto> open() const;
    [[nodiscard]] bool contains(qint64 requestId) const;

private:
    QList<TimeOffRequestDto> m_requests;
};

struct TimeOffGrouping {
    bool newestFirst = false; // latest first day first, ties reversed too
};

[[nodiscard]] QList<TimeOffGroup> groupTimeOffRequests(const QList<TimeOffRequestDto> &days,
                                                       TimeOffGrouping options = {});
