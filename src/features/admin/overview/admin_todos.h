#pragma once

// What waits for a station lead's decision: new or uncovered sick reports,
// swaps both colleagues accepted, and time-off requests. The list is
// computed from the features' own lists; it asks nothing of its own.
//
//   watchProvider(this, scope, adminTodosProvider, [this](const AdminTodos &todos) { ... });
//   const TodoLook look = todoLook(todo, today);
//   co_await openAdminTodo(this, scope, todo);   // sets the focus, replaces the location

#include "core/models/sick_models.h"
#include "core/models/swap_models.h"
#include "core/state/provider.h"
#include "core/widgets/icons.h"
#include "features/time_off/time_off_groups.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <variant>

class QWidget;

struct SickTodo {
    SickReportDto report;
    QList<SickDayDto> openDays; // by date
};

struct SwapTodo {
    SwapRequestDto swap;
};

struct TimeOffTodo {
    TimeOffGroup group;
    bool otherStation = false; // not the selected station's requests
};

struct AdminTodo {
    std::variant<SickTodo, SwapTodo, TimeOffTodo> kind;

    // "sick-12", "swap-4", "ng-31": the row's identity.
    [[nodiscard]] QString id() const;
    template<typename T>
    [[nodiscard]] const T *as() const
    {
        return std::get_if<T>(&kind);
    }
};

struct AdminTodos {
    QList<AdminTodo> items; // sick reports, then swaps, then time off
    bool loading = false;   // a source has no value yet

    [[nodiscard]] static const AdminTodos &empty();
};

[[nodiscard]] AdminTodos collectAdminTodos(Ref &ref);
[[nodiscard]] int countAdminOpenTotal(Ref &ref);

// Released when unwatched; empty, nothing asked, without administration rights.
extern const Provider<AdminTodos> adminTodosProvider;
// The menu's badge: the sum of the sections' counts (AdminSection::countProvider):
// swaps awaiting approval, open time-off requests (not groups), unacknowledged
// sick reports and open join requests; it may differ from the rows.
extern const Provider<int> adminOpenTotalProvider;

// The open days of a report as a to-do counts them: open, today or later,
// and without staffing information or short-staffed.
[[nodiscard]] QList<SickDayDto> sickTodoOpenDays(const SickReportDto &report, const QDate &today);

struct TodoLook {
    QString title{};
    QString subtitle{};
    Icon icon = Icon::Sick;
    QColor accent;
    QColor tile;
};

[[nodiscard]] TodoLook todoLook(const AdminTodo &todo, const QDate &today);

// Opens the matter: the sick-report or time-off section with its focus set
// (a time-off to-do of another station selects that station first), or the
// swap. Replaces the location; completes once navigation has started.
[[nodiscard]] QCoro::Task<void> openAdminTodo(QWidget *context, ProviderScope &scope, AdminTodo todo);
