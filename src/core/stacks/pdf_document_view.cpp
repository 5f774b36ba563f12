#include "core/platform/pdf_documents.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

#include <memory>

QWidget *createPdfDocumentView(const QByteArray &pdf, QWidget *parent, std::function<void()> onUnreadable)
{
    // Children are deleted in the order they came: the view goes first, then
    // the document, which closes before its buffer (its child) goes. A buffer
    // deleted first made pdfium read freed memory; a document inside the
    // view told the half-destroyed view of its closing.
    auto *frame = new QWidget(parent);
    auto *view = new QPdfView(frame);
    auto *document = new QPdfDocument(frame);
    auto *buffer = new QBuffer(document);
    buffer->setData(pdf);
    buffer->open(QIODevice::ReadOnly);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view->setDocument(document);
    auto told = std::make_shared<bool>(false);
    auto check = [document, told, onUnreadable = std::move(onUnreadable)] {
        if (*told || !onUnreadable)
            return;
        const QPdfDocument::Status status = document->status();
        if (status != QPdfDocument::Status::Error
            && !(status == QPdfDocument::Status::Ready && document->pageCount() < 1))
            return;
        *told = true;
        onUnreadable();
    };
    QObject::connect(document, &QPdfDocument::statusChanged, frame, check);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    document->load(buffer);
    check();
    return frame;
}
