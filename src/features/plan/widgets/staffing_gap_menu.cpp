#include "features/plan/widgets/staffing_gap_menu.h"

#include "core/state/provider.h"
#include "features/plan/widgets/pool_duty_editor.h"
#include "features/plan/widgets/staffing_rules.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

QList<StaffingStatusDto> staffingGapsOf(const MonthPlanDto &plan, const QDate &date)
{
    const DaySummaryDto *summary = plan.validation().daySummaryFor(date);
    return summary ? staffingGaps(summary->staffing) : QList<StaffingStatusDto>();
}

QMenu *openStaffingGapMenu(QWidget *context, ProviderScope &scope, const QRect &anchor, const QDate &date,
                           const QList<StaffingStatusDto> &statuses, PlanKey key)
{
    auto *menu = new QMenu(context);
    menu->setObjectName(QStringLiteral("staffing-gap-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> screen(context);
    QPointer<ProviderScope> guard(&scope);
    for (int i = 0; i < statuses.size(); ++i) {
        const StaffingStatusDto status = statuses[i];
        // Labels come from the server; a menu entry shows them as written ("&" is no accelerator).
        QString label = QStringLiteral("Pool-Dienst: %1").arg(staffingShortLabel(status));
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = menu->addAction(label);
        action->setObjectName(QStringLiteral("gap-pool-%1").arg(i));
        QObject::connect(action, &QAction::triggered, menu, [screen, guard, key, date, status] {
            if (!screen || !guard)
                return;
            PoolDutyEditorOptions options;
            options.preset = status;
            openPoolDutyEditor(screen, *guard, key, date, std::move(options));
        });
    }
    const QWidget *window = context->window();
    menu->popup(window->mapToGlobal(anchor.bottomLeft()));
    return menu;
}
