#include "features/admin/sick_reports/sick_report_lead_view.h"

#include "core/models/sick_models.h"
#include "core/widgets/detail_page.h"

#include <QLabel>
#include <QVBoxLayout>

// Until the lead's view lands it only names the report.
SickReportLeadView::SickReportLeadView(ProviderScope &, qint64 reportId, const std::optional<SickReportDto> &, bool,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sick-lead-view"));
    auto *column = new QVBoxLayout(this);
    auto *line = new QLabel(QStringLiteral("Krankmeldung %1").arg(reportId), this);
    line->setTextFormat(Qt::PlainText);
    column->addWidget(line);
    column->addStretch();
}

void openSickReportLeadScreen(QWidget *context, ProviderScope &scope, qint64 reportId,
                              const std::optional<SickReportDto> &known, std::function<void()> onClosed)
{
    if (!context)
        return;
    pushDetailPage(
        context, QStringLiteral("Krankmeldung"),
        [&scope, reportId, known](DetailPage *) { return new SickReportLeadView(scope, reportId, known, false); },
        DetailPlacement::BranchPage, [onClosed = std::move(onClosed)](const std::any &) {
            if (onClosed)
                onClosed();
        });
}
