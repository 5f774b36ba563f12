#include "features/admin/sick_reports/cover_suggestions.h"

#include "core/models/sick_models.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/panel_titles.h"

#include <QLabel>
#include <QVBoxLayout>

// Until the cover suggestions land, the sheet only says so.
void showCoverSuggestions(QWidget *context, ProviderScope &, const SickReportDto &, const SickDayDto &,
                          std::function<void()> onClosed)
{
    if (!context)
        return;
    showAdaptiveSheet(
        context,
        [](ModalOverlay *, std::function<void()> close) {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("cover-suggestions"));
            auto *column = new QVBoxLayout(content);
            column->addWidget(new PanelHeading(QString(), QStringLiteral("Ersatz anfragen"), std::move(close), content));
            auto *line = new QLabel(QStringLiteral("Die Vorschläge folgen in Kürze."), content);
            line->setTextFormat(Qt::PlainText);
            column->addWidget(line);
            return content;
        },
        {.maxWidth = 560}, [onClosed = std::move(onClosed)](const std::any &) {
            if (onClosed)
                onClosed();
        });
}
