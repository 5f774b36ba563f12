#pragma once

// The findings of a plan's rule checks: the count chips of the plan screen
// (ValidationChips) and the findings view, grouped by person or by day and
// narrowed by severity, that hands back the finding the user taps.
//
//   const std::optional<Finding> chosen = co_await showPlanFindings(screen, scope, key, Severity::Warning);

#include "core/models/common_models.h"
#include "core/models/validation_models.h"
#include "features/roster/plan_keys.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

template<typename T>
class AsyncValueView;
class FlowLayout;
class MonthPlanDto;
class ProviderScope;
class QListView;
class QStackedLayout;
class SegmentedChoice;
enum class Severity;
using MonthPlanPtr = std::shared_ptr<const MonthPlanDto>;

namespace QCoro {
template<typename T>
class Task;
}

// One chip per severity with findings; a tap passes its severity. All counts
// zero leave an empty element "summary-clean".
class ValidationChips final : public QWidget {
    Q_OBJECT

public:
    ValidationChips(ValidationSummaryDto summary, std::function<void(std::optional<Severity>)> onTap, bool compact,
                    QWidget *parent = nullptr);

    void setSummary(const ValidationSummaryDto &summary);
    [[nodiscard]] static bool hasAny(const ValidationSummaryDto &summary);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The compact row cut by its width names every count as its tool tip.
    void refreshCutTip();
    // A cut edge of the compact row shows a cue: more chips lie beyond it.
    void refreshCutCues();

    QWidget *m_row;
    QPointer<QWidget> m_cutBefore;
    QPointer<QWidget> m_cutAfter;
    QStringList m_texts;
    std::function<void(std::optional<Severity>)> m_onTap;
    bool m_compact;
};

enum class FindingGrouping { Person, Day };
[[nodiscard]] QString findingGroupingLabel(FindingGrouping grouping);

struct FindingGroup {
    QString title;
    std::optional<QString> subtitle;
    std::optional<qint64> personId;  // a group of one person: the header shows an avatar
    QList<Finding> findings;
};

class FindingRowsModel;

class PlanFindingsView final : public QWidget {
    Q_OBJECT

public:
    PlanFindingsView(ProviderScope &scope, PlanKey key, std::optional<Severity> startingSeverity,
                     std::function<void(const Finding &)> onSelect, QWidget *parent = nullptr);
    ~PlanFindingsView() override;

    // "Plan und Tage" first, then the plan's people in plan order, then unknown
    // people in the order of their first finding; empty groups left out.
    [[nodiscard]] static QList<FindingGroup> byPerson(const MonthPlanDto &plan, const QList<Finding> &findings);
    // "Ohne Datum" first, then the days in date order; empty groups left out.
    [[nodiscard]] static QList<FindingGroup> byDay(const MonthPlanDto &plan, const QList<Finding> &findings);
    // Without a day first, then the earlier day; on one day the more severe.
    [[nodiscard]] static bool byDateThenSeverity(const Finding &a, const Finding &b);

    [[nodiscard]] const QList<FindingGroup> &groups() const { return m_groups; }
    // Null while the plan loads or failed.
    [[nodiscard]] QListView *list() const;
    [[nodiscard]] FindingGrouping grouping() const { return m_grouping; }
    [[nodiscard]] bool isShown(Severity severity) const { return m_filter.contains(severity); }

    void toggle(Severity severity);
    void setGrouping(FindingGrouping grouping);


private:
    // Reads the plan again and shows it through the view.
    void rebuild();
    // The list in a stack with its empty view, built each time the plan is back after loading or an error.
    [[nodiscard]] QWidget *buildList();
    [[nodiscard]] QWidget *showFindings(const MonthPlanDto &plan, QWidget *current);

    ProviderScope &m_scope;
    PlanKey m_key;
    std::function<void(const Finding &)> m_onSelect;
    QSet<Severity> m_filter;
    FindingGrouping m_grouping = FindingGrouping::Person;
    QList<FindingGroup> m_groups;

    QWidget *m_controls;
    FlowLayout *m_chips;
    SegmentedChoice *m_groupingChoice;
    AsyncValueView<MonthPlanPtr> *m_view;
    // Inside the view's data widget, which goes while the plan loads or failed.
    QPointer<QStackedLayout> m_stack;
    QPointer<QListView> m_list;
    QPointer<FindingRowsModel> m_model;
    QPointer<QWidget> m_state;  // the empty view shown instead of the list
};

// A dialog of at most 760 px and 85 % of the height on wide windows, a page
// over the whole window on narrow ones. Completes with the finding the user
// chose, or none.
QCoro::Task<std::optional<Finding>> showPlanFindings(QPointer<QWidget> context, ProviderScope &scope, PlanKey key,
                                                     std::optional<Severity> severity);
