#pragma once

// The time-off pieces placed next to a duty: the block of a plan cell (the
// request buttons, or the marker with the decisions the server allows) and
// the pill of an own-shift card. The tiny label of a roster cell is the
// roster's (TimeOffCellBadge, features/roster/roster_marks.h).
//
//   column->addWidget(new TimeOffCellSection(scope, key, cell, {.compact = true, .topGap = 12}, body));

#include "core/models/account_models.h"
#include "core/repositories/account_providers.h"
#include "core/state/family_watch.h"
#include "core/state/provider.h"
#include "features/roster/plan_keys.h"
#include "features/time_off/time_off_rules.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class Pill;
class QVBoxLayout;
struct TimeOffMarkerDto;

// Opens the request form for a cell on the option tapped and runs it to its
// end. The form is a screen, so the application entry fills this in; empty, a
// tap does nothing.
using TimeOffRequestOpener =
    std::function<void(QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell, TimeOffCellOption option)>;
extern const Provider<TimeOffRequestOpener> timeOffRequestOpenerProvider;

// What a cell section shows: only the request buttons, only an existing marker, or either.
enum class TimeOffSectionPart { Entry, Marker, Both };

struct TimeOffSectionOptions {
    TimeOffSectionPart part = TimeOffSectionPart::Both;
    bool readOnly = false; // no request buttons, no decisions
    bool compact = false;  // small text buttons and tighter spacing, for cards
    // The widget the request form opens from; the cell editor closes itself
    // first and yields the screen beneath. None, or a null answer: the section.
    std::function<QWidget *()> hostContext{};
    int topGap = 0; // above the block when it shows something
};

// The time off of one plan cell. Follows the plan, the signed-in user and the
// clock; empty (and hidden) while the plan or the user is missing.
class TimeOffCellSection final : public QWidget {
public:
    TimeOffCellSection(ProviderScope &scope, PlanKey planKey, CellRef cell, TimeOffSectionOptions options = {},
                       QWidget *parent = nullptr);
    ~TimeOffCellSection() override;

    // Another cell of the same month.
    void setCell(CellRef cell);

private:
    void rebuild();
    void clear();


    QPointer<ProviderScope> m_scope;
    PlanKey m_key;
    CellRef m_cell;
    TimeOffSectionOptions m_options;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    // What the shown request block offers (empty while none is shown): the
    // same offer on the next cell keeps its buttons.
    bool m_requestOwn = false;
    QList<int> m_requestOptions;
    QString m_requestLabel;
    // The balance that names the buttons: the cell person's time-off account.
    FamilyWatch<ProviderFamily<std::optional<AccountBalanceDto>, AccountOwner>> m_balance;
    bool m_following = false;
};

// The pill on an own-shift card: "NG beantragt · 1:30 h", dashed while it waits.
[[nodiscard]] Pill *timeOffMarkerChip(const TimeOffMarkerDto &marker, QWidget *parent = nullptr);
