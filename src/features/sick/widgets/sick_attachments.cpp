#include "features/sick/widgets/sick_attachments.h"

#include "core/models/sick_models.h"

SickAttachmentsSection::SickAttachmentsSection(ProviderScope &, const SickReportDto &, bool, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sick-attachments"));
    hide();
}
