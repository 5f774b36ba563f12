#include "features/plan/widgets/plan_export.h"

#include "core/printing/export_download.h"
#include "core/repositories/plan_repository.h"
#include "core/state/provider.h"
#include "core/widgets/snack_bar.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

void showPlanPrintDialog(QWidget *screen, ProviderScope &, MonthPlanPtr plan)
{
    if (screen && plan)
        showInfoSnackBar(screen, QStringLiteral("Drucken folgt in Kürze."));
}

namespace {

QCoro::Task<void> exportCsv(QPointer<QWidget> screen, QPointer<ProviderScope> scope, qint64 planId)
{
    if (!screen || !scope)
        co_return;
    const auto repository = scope->read(planRepositoryProvider);
    // Named before the wait: GCC 12 destroys a closure made inside a co_await expression twice.
    ExportLinkRequest request = [repository, planId]() { return repository->exportLink(planId); };
    const bool opened = co_await downloadViaExportLink(
        screen, *scope, std::move(request),
        QStringLiteral("Kein Browser gefunden, um die CSV-Datei herunterzuladen."),
        QStringLiteral("Die CSV-Datei wird im Browser heruntergeladen (für Excel)."));
    Q_UNUSED(opened);
}

} // namespace

void exportPlanCsv(QWidget *screen, ProviderScope &scope, MonthPlanPtr plan)
{
    if (!screen || !plan)
        return;
    auto task = exportCsv(QPointer<QWidget>(screen), QPointer<ProviderScope>(&scope), plan->id());
    Q_UNUSED(task); // runs to its end by itself; downloadViaExportLink reports failures
}
