#pragma once

// What the plan's detail panel (or, on narrow windows, a sheet) shows: the
// selected cell, a day, a person's month, or a neighbour day without plan.

#include "features/roster/plan_keys.h"

#include <QDate>

#include <variant>

struct CellTarget {
    CellRef cell;
    friend bool operator==(const CellTarget &, const CellTarget &) = default;
};

struct DayTarget {
    QDate date;
    friend bool operator==(const DayTarget &, const DayTarget &) = default;
};

struct RowTarget {
    qint64 userId = 0;
    friend bool operator==(const RowTarget &, const RowTarget &) = default;
};

struct NoPlanTarget {
    QDate date;
    friend bool operator==(const NoPlanTarget &, const NoPlanTarget &) = default;
};

using DetailTarget = std::variant<CellTarget, DayTarget, RowTarget, NoPlanTarget>;
