#pragma once

// The report-sick screen (oneself and a member), the report's page (just
// sent and plain), the certificate files with stored, running and failed
// tiles, and the picture viewer, for review by eye.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "sick-report-own", "sick-report-member", "sick-detail-sent", "sick-detail",
// "sick-attachments", "sick-viewer".
[[nodiscard]] QStringList sickReportGalleryPages();
// The page drawn at the window size; a null image for an unknown name.
[[nodiscard]] QImage renderSickReportGalleryPage(const QString &page, QSize windowSize);
