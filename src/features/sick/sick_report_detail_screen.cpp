#include "features/sick/sick_report_detail_screen.h"

#include "core/models/sick_models.h"
#include "core/widgets/detail_page.h"

#include <QLabel>

// Until the detail screen lands, the page only names the report.
void openSickReportDetail(QWidget *context, ProviderScope &, qint64 reportId,
                          const std::optional<SickReportDto> &, std::function<void()> onClosed)
{
    if (!context)
        return;
    pushDetailPage(
        context, QStringLiteral("Meine Krankmeldung"),
        [reportId](DetailPage *) {
            auto *line = new QLabel(QStringLiteral("Krankmeldung %1").arg(reportId));
            line->setObjectName(QStringLiteral("sick-report-detail"));
            line->setTextFormat(Qt::PlainText);
            return line;
        },
        DetailPlacement::Window, [onClosed = std::move(onClosed)](const std::any &) {
            if (onClosed)
                onClosed();
        });
}
