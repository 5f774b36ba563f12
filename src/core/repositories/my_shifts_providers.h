#pragma once

// The signed-in user's own entries of a month (GET /me/shifts from the first
// to the last day), earliest day first. The writes of other areas invalidate
// the family; it sits in core so that they can without linking my shifts.

#include "core/models/calendar_types.h"
#include "core/models/me_models.h"
#include "core/state/provider.h"

#include <QList>

#include <functional>
#include <memory>

// Hears every month that myShiftsProvider loaded, while its load is still
// current. The home-widget synchroniser sits above this layer and registers
// itself here; one listener at a time.
class MyShiftsMonthHook final {
public:
    using Listener = std::function<void(YearMonth, const QList<MyShiftDto> &)>;

    // Replaces the listener; clear() with the returned id ends only this registration.
    quint64 set(Listener listener)
    {
        m_listener = std::move(listener);
        return ++m_registration;
    }
    void clear(quint64 registration)
    {
        if (registration == m_registration)
            m_listener = nullptr;
    }
    void notify(YearMonth month, const QList<MyShiftDto> &shifts) const
    {
        if (m_listener)
            m_listener(month, shifts);
    }

private:
    Listener m_listener;
    quint64 m_registration = 0;
};

extern const Provider<std::shared_ptr<MyShiftsMonthHook>> myShiftsMonthHookProvider;

[[nodiscard]] QCoro::Task<QList<MyShiftDto>> loadMyShifts(Ref ref, YearMonth month);

extern const FutureProviderFamily<QList<MyShiftDto>, YearMonth> myShiftsProvider;
