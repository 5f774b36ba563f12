#pragma once

// The PDF service: the server renders documents, this hands them to the
// system for printing, keeping (the share of this platform) or a preview.
//
//   co_await scope.read(pdfOutputProvider)->print(bytes, QStringLiteral("Velmoranthix-Login-Codes"),
//                                                 KeptFileAccess::OwnerOnly, this);
//
// Callers show failures themselves (PdfDocumentError carries a German text).

#include "core/platform/pdf_documents.h"
#include "core/state/provider.h"

#include <QByteArray>
#include <QPointer>
#include <QRect>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class PlatformRegistry;
class QWidget;

class PdfOutput {
public:
    virtual ~PdfOutput() = default;
    // Completes when the print dialog was closed (printed or cancelled); access
    // is that of a file the dialog prints to.
    [[nodiscard]] virtual QCoro::Task<void> print(QByteArray pdf, QString documentName, KeptFileAccess access,
                                                  QWidget *context) = 0;
    // fileName carries its ".pdf" ending; anchor is the rectangle of the control that asked.
    // Completes when the document was kept or the user cancelled.
    [[nodiscard]] virtual QCoro::Task<void> share(QByteArray pdf, QString fileName, std::optional<QRect> anchor,
                                                  KeptFileAccess access, QWidget *context) = 0;
    virtual void preview(QByteArray pdf, QString title, QWidget *context) = 0;
    // False where print() cannot work: no platform documents, or no printer.
    [[nodiscard]] virtual bool canPrint() const = 0;
};

// Through the registered platform documents; without one every call fails with a German text.
class PrintingPdfOutput final : public PdfOutput {
public:
    explicit PrintingPdfOutput(std::shared_ptr<PdfDocuments> documents);

    QCoro::Task<void> print(QByteArray pdf, QString documentName, KeptFileAccess access, QWidget *context) override;
    QCoro::Task<void> share(QByteArray pdf, QString fileName, std::optional<QRect> anchor, KeptFileAccess access,
                            QWidget *context) override;
    void preview(QByteArray pdf, QString title, QWidget *context) override;
    [[nodiscard]] bool canPrint() const override;

private:
    [[nodiscard]] PdfDocuments &documents() const;

    std::shared_ptr<PdfDocuments> m_documents;
};

[[nodiscard]] std::shared_ptr<PdfOutput> buildPdfOutput(Ref &ref);
extern const Provider<std::shared_ptr<PdfOutput>> pdfOutputProvider;
