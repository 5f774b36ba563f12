#pragma once

// The certificate files of a report: list, upload, delete, and the lead's
// receipt. Until the attachments land it shows nothing.

#include <QWidget>

class ProviderScope;
struct SickReportDto;

class SickAttachmentsSection final : public QWidget {
    Q_OBJECT
public:
    // lead: the lead's form, which never uploads or deletes.
    SickAttachmentsSection(ProviderScope &scope, const SickReportDto &report, bool lead, QWidget *parent = nullptr);
};
