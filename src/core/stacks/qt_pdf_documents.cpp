#include "core/stacks/qt_pdf_documents.h"

#include "core/widgets/file_dates.h"

#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QScreen>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <memory>

namespace {

// Pages are rendered at most this fine: a 1200 dpi printer would otherwise ask
// for images of hundreds of megabytes per page.
constexpr qreal kPdfRenderMaxDpi = 300;
constexpr qreal kPdfPointsPerInch = 72;

QString unreadablePdfText()
{
    return QStringLiteral("Das PDF-Dokument konnte nicht gelesen werden.");
}

void renderPages(QPdfDocument &document, QPrinter &printer)
{
    printer.setFullPage(true);
    QPainter painter;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        // Each page keeps its own size and orientation.
        printer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
        if (page == 0) {
            if (!painter.begin(&printer))
                throw PdfDocumentError(QStringLiteral("Der Drucker hat das Dokument abgelehnt."));
        } else {
            printer.newPage();
        }
        const qreal dpi = std::min<qreal>(printer.resolution(), kPdfRenderMaxDpi);
        const QSize imageSize = (points * dpi / kPdfPointsPerInch).toSize();
        const QImage image = document.render(page, imageSize);
        const QRectF target = printer.pageLayout().fullRectPixels(printer.resolution());
        painter.drawImage(QRectF(QPointF(0, 0), target.size()), image);
    }
    if (painter.isActive())
        painter.end();
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The file a printer writes to itself ("Print to File"), when the document
// must be the owner's alone; empty otherwise. The file is made (or, when it
// is there, restricted) before the printer opens it: Qt's printer would make
// it with the usual mode, readable by everyone.
QString ownerOnlyPrintFile(const QPrinter &printer, KeptFileAccess access)
{
    if (access != KeptFileAccess::OwnerOnly || printer.outputFormat() != QPrinter::PdfFormat)
        return {};
    const QString path = printer.outputFileName();
    if (path.isEmpty())
        return {};
    QFile file(path);
    const bool ready = file.exists() ? file.setPermissions(kOwnerOnly)
                                     : file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly);
    if (!ready)
        throw PdfDocumentError(QStringLiteral("Die Datei konnte nicht gespeichert werden."));
    return path;
}

} // namespace

// Named: coroutine frames with external linkage may not hold file-local types.
namespace qt_pdf_detail {

// The document over its own copy of the bytes; throws when PDFium cannot read them.
struct LoadedPdf {
    QByteArray bytes;
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QPdfDocument> document;
};

QCoro::Task<std::shared_ptr<LoadedPdf>> loadPdf(QByteArray pdf)
{
    auto loaded = std::make_shared<LoadedPdf>();
    loaded->bytes = std::move(pdf);
    loaded->buffer = std::make_unique<QBuffer>(&loaded->bytes);
    loaded->buffer->open(QIODevice::ReadOnly);
    loaded->document = std::make_unique<QPdfDocument>();
    loaded->document->load(loaded->buffer.get());
    while (loaded->document->status() == QPdfDocument::Status::Loading)
        co_await qCoro(loaded->document.get(), &QPdfDocument::statusChanged);
    if (loaded->document->status() != QPdfDocument::Status::Ready || loaded->document->pageCount() < 1)
        throw PdfDocumentError(unreadablePdfText());
    co_return loaded;
}

} // namespace qt_pdf_detail

QCoro::Task<void> QtPdfDocuments::print(QByteArray pdf, QString documentName, KeptFileAccess access, QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    const std::shared_ptr<qt_pdf_detail::LoadedPdf> loaded = co_await qt_pdf_detail::loadPdf(std::move(pdf));
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(documentName);
    printer->setCreator(QStringLiteral("Velmoranthix"));
    // Deleted once its answer is in: one deleted on close takes its queued
    // answer along, and the wait would never end.
    QPointer<QPrintPreviewDialog> dialog = new QPrintPreviewDialog(printer.get(), owner.data());
    dialog->setWindowTitle(documentName);
    QObject::connect(dialog.data(), &QPrintPreviewDialog::paintRequested, dialog.data(),
                     [loaded, access](QPrinter *target) {
                         // An exception must not cross the dialog's event handling.
                         try {
                             const QString file = ownerOnlyPrintFile(*target, access);
                             renderPages(*loaded->document, *target);
                             // As the printer left it, in case it made the file anew.
                             if (!file.isEmpty())
                                 QFile::setPermissions(file, kOwnerOnly);
                         } catch (const std::exception &) {
                             qWarning("Das PDF-Dokument konnte nicht gedruckt werden.");
                         }
                     });
    // The printer lives as long as the dialog.
    QObject::connect(dialog.data(), &QObject::destroyed, [printer] {});
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
}

QCoro::Task<bool> QtPdfDocuments::save(QByteArray pdf, QString fileName, std::optional<QRect> anchor,
                                       KeptFileAccess access, QWidget *parent)
{
    Q_UNUSED(anchor); // a save dialog is placed by the window manager
    // Deleted once its answer is read (see print()).
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QStringLiteral("PDF speichern"));
    showFileDatesInGerman(dialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PDF-Dokumente (*.pdf)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->selectFile(fileName);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return false;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return false;
    QSaveFile file(chosen.constFirst());
    // Set on the new file before a byte is in it; it keeps an existing
    // file's mode otherwise.
    const bool opened = file.open(QIODevice::WriteOnly)
                        && (access != KeptFileAccess::OwnerOnly
                            || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    if (!opened || file.write(pdf) != pdf.size() || !file.commit())
        throw PdfDocumentError(QStringLiteral("Die Datei konnte nicht gespeichert werden."));
    co_return true;
}

void QtPdfDocuments::preview(QByteArray pdf, QString title, QWidget *parent)
{
    auto *window = new QDialog(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->setObjectName(QStringLiteral("pdf-preview"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createPdfDocumentView(pdf, window, {}));
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableSize() : QSize(1280, 900);
    window->resize(std::min(900, available.width() * 9 / 10), available.height() * 9 / 10);
    window->show();
}

bool QtPdfDocuments::canPrint() const
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}
