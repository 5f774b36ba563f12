#pragma once

#include "core/platform/pdf_documents.h"

// QtPdf renders the pages; QtPrintSupport prints them at the printer's
// resolution, one printer page per document page in the document's own size.
class QtPdfDocuments final : public PdfDocuments {
public:
    QCoro::Task<void> print(QByteArray pdf, QString documentName, KeptFileAccess access, QWidget *parent) override;
    QCoro::Task<bool> save(QByteArray pdf, QString fileName, std::optional<QRect> anchor, KeptFileAccess access,
                           QWidget *parent) override;
    void preview(QByteArray pdf, QString title, QWidget *parent) override;
    // A printer known to the print system.
    [[nodiscard]] bool canPrint() const override;
};
