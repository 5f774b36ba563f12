#include "features/swaps/swap_wizard.h"

#include "core/format/formatters.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/widget_tasks.h"

#include <QLabel>
#include <QVBoxLayout>

QCoro::Task<void> openSwapWizard(QWidget *context, ProviderScope &, PlanKey key, QDate myDate)
{
    if (!context)
        co_return;
    SheetBuilder builder = [key, myDate](ModalOverlay *, std::function<void()> close) -> QWidget * {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("swap-wizard"));
        content->setProperty("stationId", key.stationId);
        content->setProperty("date", myDate);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(
            new PanelHeading(formatDateWithWeekday(myDate), QStringLiteral("Tauschen anfragen"), std::move(close), content));
        auto *line = new QLabel(QStringLiteral("Der Tauschassistent folgt in Kürze."), content);
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        column->addWidget(line);
        return content;
    };
    co_await awaitAdaptiveSheet(context, std::move(builder), {.maxWidth = 620});
}
