#include "features/sick/sick_report_screen.h"

#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/panel_titles.h"

#include <QLabel>
#include <QVBoxLayout>

void openSickReport(QWidget *context, ProviderScope &, std::optional<UserRef> person, std::optional<qint64>)
{
    if (!context)
        return;
    const QString who = person ? person->displayName : QString();
    showAdaptiveSheet(
        context,
        [who](ModalOverlay *, std::function<void()> close) {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("sick-report"));
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(12);
            column->addWidget(new PanelHeading(who, QStringLiteral("Krank melden"), std::move(close), content));
            auto *line = new QLabel(QStringLiteral("Das Formular für Krankmeldungen folgt in Kürze."), content);
            line->setObjectName(QStringLiteral("sick-report-later"));
            line->setTextFormat(Qt::PlainText);
            line->setWordWrap(true);
            column->addWidget(line);
            return content;
        },
        {.maxWidth = 520});
}
