/*
 * Both entry points open the same kind of sheet for one roster cell and differ only in object name
 * and title. The shared coroutine builds a heading and one fixed sentence from the cell alone,
 * hands that builder to the adaptive sheet and stays suspended until the awaited sheet is done.
 */
#include "features/time_off/time_off_request_sheet.h"

#include "core/format/formatters.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/widget_tasks.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QCoro::Task<void> openRequestSheet(QWidget *context, const QString &objectName, const QString &title, CellRef cell)
{
    // Without a context widget the coroutine finishes at once and no sheet is opened.
    if (!context)
        co_return;
    // The texts and the cell are captured by value, so the builder stays valid wherever it is
    // moved or stored.
    SheetBuilder builder = [objectName, title, cell](ModalOverlay *, std::function<void()> close) -> QWidget * {
        auto *content = new QWidget;
        content->setObjectName(objectName);
        // Dynamic properties let the cell be read from the plain QWidget without a class of its
        // own.
        content->setProperty("date", cell.date);
        content->setProperty("userId", cell.userId);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(new PanelHeading(formatDateWithWeekday(cell.date), title, std::move(close), content));
        auto *line = new QLabel(QStringLiteral("Das Antragsformular folgt in Kürze."), content);
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        column->addWidget(line);
        return content;
    };
    co_await awaitAdaptiveSheet(context, std::move(builder), {.maxWidth = 520});
}

} // namespace

QCoro::Task<void> openTimeOffRequest(QWidget *context, ProviderScope &, PlanKey, CellRef cell)
{
    co_await openRequestSheet(context, QStringLiteral("time-off-request"), QStringLiteral("NG anfragen"), cell);
}

QCoro::Task<void> openVacationRequest(QWidget *context, ProviderScope &, PlanKey, CellRef cell)
{
    co_await openRequestSheet(context, QStringLiteral("vacation-request"), QStringLiteral("Urlaub anfragen"), cell);
}
