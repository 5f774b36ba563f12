#pragma once

// The writing order while a plan is written: who writes now, who is next,
// where the signed-in user stands and how far the writing has got, with the
// own finish action and the lead's skip. WritingOrderBar above the wide
// roster, NarrowWritingBar above the narrow one, each plain or by writing
// groups; showWritingOrder opens the whole order.
//
//   auto *bar = new WritingOrderBar(scope, key, plan, parent);
//   bar->setPlan(newPlan);   // rebuilds for a new plan; an empty element unless the plan is in writing

#include "core/models/plan_models.h"
#include "core/widgets/writing_order_view.h"
#include "features/roster/plan_keys.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class ProviderScope;
class QHBoxLayout;
class QPushButton;
enum class ThemeVariant;
class QVBoxLayout;

// The user's own place: "du bist fertig", "du bist Position 4 (noch 2 vor dir)",
// or empty while writing or when not in the order.
[[nodiscard]] QString ownTurnStatus(const MonthPlanDto &plan, qint64 userId);
// The writing order by position.
[[nodiscard]] QList<WritingTurnDto> sortedWritingTurns(const MonthPlanDto &plan);
// The group's name without blanks, for the banner's narrow label column.
[[nodiscard]] QString writingGroupLabel(const WritingGroupTurns &group);
// The rows of one order: the group's turns, or the whole order by position.
[[nodiscard]] QList<WritingOrderEntry> writingOrderEntries(const MonthPlanDto &plan,
                                                           const std::optional<WritingGroupTurns> &group = std::nullopt);

// What both banner forms share: the plan, the session, the busy flag and the
// two actions. Busy disables every finish and skip button of the banner.
class WritingBanner : public QWidget {
    Q_OBJECT
public:
    void setPlan(MonthPlanPtr plan);
    [[nodiscard]] bool isBusy() const { return m_busy; }

    // Finishes the own turn; with a group number the next writer is that group's.
    void complete(std::optional<qint64> group);
    // Asks first. The grouped skip names the turn's user; the plain one sends
    // no user id and goes ahead only while the reloaded plan's first writer is
    // still the confirmed one.
    void skip(WritingTurnDto turn, bool grouped);

protected:
    WritingBanner(ProviderScope &scope, PlanKey key, MonthPlanPtr plan, QWidget *parent);

    // The content for the plan and the signed-in user; never called without both.
    virtual QWidget *buildContent(const MonthPlanDto &plan, qint64 me, bool lead) = 0;
    void rebuild();
    void openOrder();
    // A finish or skip button: disabled while busy.
    void addActionButton(QWidget *button) { m_buttons.append(button); }
    // "Überspringen" for that turn, keyed "writing-skip" or "writing-skip-" and the group.
    QPushButton *skipButton(const WritingTurnDto &turn, bool grouped, ThemeVariant variant, QWidget *parent);

    [[nodiscard]] ProviderScope &scope() const { return m_scope; }

private:
    void setBusy(bool busy);

    ProviderScope &m_scope;
    PlanKey m_key;
    MonthPlanPtr m_plan;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QList<QPointer<QWidget>> m_buttons;
    bool m_busy = false;
};

class WritingOrderBar final : public WritingBanner {
    Q_OBJECT
public:
    WritingOrderBar(ProviderScope &scope, PlanKey key, MonthPlanPtr plan, QWidget *parent = nullptr);

protected:
    QWidget *buildContent(const MonthPlanDto &plan, qint64 me, bool lead) override;

private:
    QWidget *plainRow(const MonthPlanDto &plan, qint64 me, bool lead, QWidget *parent);
    QWidget *groupedRow(const MonthPlanDto &plan, qint64 me, bool lead, QWidget *parent);
    // "Du bist dran" and "Ich bin fertig".
    void addOwnTurn(QHBoxLayout *row, QWidget *parent, std::optional<qint64> group);
    PlanKey m_key;
};

class NarrowWritingBar final : public WritingBanner {
    Q_OBJECT
public:
    NarrowWritingBar(ProviderScope &scope, PlanKey key, MonthPlanPtr plan, QWidget *parent = nullptr);

protected:
    QWidget *buildContent(const MonthPlanDto &plan, qint64 me, bool lead) override;

private:
    QWidget *plainBar(const MonthPlanDto &plan, qint64 me, bool lead);
    QWidget *groupedBar(const MonthPlanDto &plan, qint64 me, bool lead);
};

// An adaptive sheet of at most 520 px with the whole order (one card per
// writing group); highlights that person's turn.
void showWritingOrder(QWidget *screen, ProviderScope &scope, MonthPlanPtr plan, std::optional<qint64> highlightUserId);
