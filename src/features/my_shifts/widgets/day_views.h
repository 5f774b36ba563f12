#pragma once

// One day of the user's own entries and what can be done on it, shown in the
// day page and in the side panel of the wide layout: the shift cards (or the
// free-day card), the edit button of the own roster cell and the day actions
// (enter a duty, swap, night-credit time off, vacation, history).
//
//   auto *actions = new MyShiftDayActions(scope, date, dayShifts, /*compact*/ true);

#include "core/models/me_models.h"
#include "core/state/provider.h"
#include "features/my_shifts/widgets/my_shift_looks.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;
class QToolButton;
class QIcon;
enum class Icon;
class MonthPlanDto;
template<typename Family>
class FamilyWatch;
class PlanController;
struct PlanKey;
struct AccountBalanceDto;
struct AccountOwner;

// The month's entries of the day, in list order; a refresh keeps them as
// data, a first load and a failure pass on without any.
[[nodiscard]] AsyncValue<QList<MyShiftDto>> myShiftsOnDay(ProviderScope &scope, const QDate &date);

// Opens the user's own cell of the day at the station in the cell editor;
// nothing without a signed-in user.
void openOwnCellEditor(QWidget *context, ProviderScope &scope, const QDate &date, qint64 stationId);

// The station of the first entry, else the selected one.
[[nodiscard]] std::optional<qint64> dayStationOf(ProviderScope &scope, const QList<MyShiftDto> &dayShifts);

class MyShiftEditButton final : public QWidget {
    Q_OBJECT
public:
    MyShiftEditButton(ProviderScope &scope, const QDate &date, const QList<MyShiftDto> &dayShifts,
                      QWidget *parent = nullptr);
    [[nodiscard]] QToolButton *button() const { return m_button; }

private:
    QToolButton *m_button = nullptr;
};

// One action: a tile with the icon, title over subtitle, a chevron.
class MyShiftRequestCard final : public CardButton {
    Q_OBJECT
public:
    MyShiftRequestCard(Icon icon, const QColor &color, const QString &title, const QString &subtitle,
                       std::function<void()> onTap, bool compact, QWidget *parent = nullptr);
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString subtitle() const { return m_subtitle; }

private:
    QString m_title;
    QString m_subtitle;
};

// Rebuilt whenever the session, the clock or the plan of the day changes.
class MyShiftDayActions final : public QWidget {
    Q_OBJECT
public:
    MyShiftDayActions(ProviderScope &scope, const QDate &date, const QList<MyShiftDto> &dayShifts, bool compact,
                      QWidget *parent = nullptr);
    ~MyShiftDayActions() override;
    // The keys of the cards shown, in order.
    [[nodiscard]] QStringList cardKeys() const;

private:
    void follow();
    void rebuild();

    ProviderScope &m_scope;
    QDate m_date;
    QList<MyShiftDto> m_shifts;
    bool m_compact;
    QVBoxLayout *m_column;
    QWidget *m_cards = nullptr;
    // The day's plan: watching it loads it when nobody has yet.
    std::unique_ptr<FamilyWatch<ControllerProviderFamily<PlanController, PlanKey>>> m_plan;
    std::shared_ptr<const MonthPlanDto> m_heldPlan;  // the latest plan, also while it reloads or failed
    // The own time-off account, whose name the time-off entry carries.
    std::unique_ptr<FamilyWatch<ProviderFamily<std::optional<AccountBalanceDto>, AccountOwner>>> m_balance;
    bool m_moving = false;
};

// The day's shift cards, or the free-day card.
class MyShiftDayDetails final : public QWidget {
    Q_OBJECT
public:
    MyShiftDayDetails(ProviderScope &scope, const QDate &date, const QList<MyShiftDto> &dayShifts,
                      bool severalStations, QWidget *parent = nullptr);
};

// The side column of the wide layout: the long day label with the edit
// button, the details and the compact actions.
class MyShiftsDayPanel final : public QWidget {
    Q_OBJECT
public:
    MyShiftsDayPanel(ProviderScope &scope, const QDate &date, const QList<MyShiftDto> &dayShifts,
                     bool severalStations, QWidget *parent = nullptr);
};
