/*
 * Forwards PDF work to the platform's document adapter, which may be null. Printing, sharing and
 * previewing reach it through documents(), the one place that turns a missing adapter into an
 * exception.
 */
#include "core/printing/pdf_output.h"

#include "core/auth/stored_accounts.h"
#include "core/platform/platform_registry.h"

PrintingPdfOutput::PrintingPdfOutput(std::shared_ptr<PdfDocuments> documents) : m_documents(std::move(documents)) {}

PdfDocuments &PrintingPdfOutput::documents() const
{
    if (!m_documents)
        throw PdfDocumentError(QStringLiteral("PDF-Dokumente können auf diesem System nicht ausgegeben werden."));
    return *m_documents;
}

QCoro::Task<void> PrintingPdfOutput::print(QByteArray pdf, QString documentName, KeptFileAccess access, QWidget *context)
{
    // As this is a coroutine, an exception from documents() reaches the caller when the task is
    // awaited, not at the call.
    co_await documents().print(std::move(pdf), std::move(documentName), access, context);
}

QCoro::Task<void> PrintingPdfOutput::share(QByteArray pdf, QString fileName, std::optional<QRect> anchor,
                                           KeptFileAccess access, QWidget *context)
{
    (void)co_await documents().save(std::move(pdf), std::move(fileName), anchor, access, context);
}

void PrintingPdfOutput::preview(QByteArray pdf, QString title, QWidget *context)
{
    // Not a coroutine: a missing adapter throws straight out of this call.
    documents().preview(std::move(pdf), std::move(title), context);
}

bool PrintingPdfOutput::canPrint() const
{
    // Tests the pointer itself instead of using documents(), so a missing adapter answers false
    // and does not throw.
    return m_documents && m_documents->canPrint();
}

std::shared_ptr<PdfOutput> buildPdfOutput(Ref &ref)
{
    PlatformRegistry *registry = ref.watch(platformRegistryProvider);
    return std::make_shared<PrintingPdfOutput>(registry ? registry->get<PdfDocuments>() : nullptr);
}

const Provider<std::shared_ptr<PdfOutput>> pdfOutputProvider(QStringLiteral("pdfOutput"), buildPdfOutput);
