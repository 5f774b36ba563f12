/*
 * Opens one sick-report attachment on a page of its own and fills that page once the bytes are
 * there. showSickAttachment pushes the page, SickAttachmentViewer watches the bytes provider, and
 * contentFor picks by content between a PDF view, a zoomable picture and a placeholder. The
 * picture view keeps a single zoom factor relative to the fitted size and computes its transform
 * afresh from it on zooming and resizing. Printing reuses the bytes already loaded and runs as a
 * coroutine that can outlast the page.
 */
#include "features/sick/sick_attachment_viewer.h"

#include "core/platform/pdf_documents.h"
#include "core/printing/pdf_output.h"
#include "core/theme/design_tokens.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/icons.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "features/sick/sick_providers.h"
#include "features/sick/widgets/sick_images.h"

#include <QBuffer>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <QCoro/QCoroTask>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace viewer_parts {

// One wheel event's factor. Eight steps from the fitted size give about 5.96, so the ninth is the
// one cut to kMaxZoom.
constexpr qreal kWheelStep = 1.25;

QWidget *emptyState(Icon icon, const QString &title, const QString &message, const QString &name)
{
    auto *state = new EmptyState(icon, title, message);
    state->setObjectName(name);
    return state;
}

} // namespace viewer_parts

using namespace viewer_parts;

// Cuts at the later of the last slash and the last backslash, so both path styles work:
// "a\b/c.pdf" gives "c.pdf". With neither, both searches return -1 and mid(0) keeps the whole
// name.
QString sickDocumentName(const QString &fileName)
{
    const qsizetype cut = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    QString name = fileName.mid(cut + 1);
    // Format characters go as well, since marks such as the right-to-left override change how a
    // name reads. This runs before trimming so that spaces they enclosed are trimmed too.
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
    name = name.trimmed();
    // A name ending in a separator, such as "a/", is empty by now and gets the fixed name, as do
    // the two directory names.
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        return u"Krankenstandsbestätigung.pdf"_s;
    return name;
}

SickImageView::SickImageView(const QImage &image, QWidget *parent) : QGraphicsView(parent)
{
    setObjectName(u"sick-attachment-viewer"_s);
    auto *scene = new QGraphicsScene(this);
    // The scene owns the item and the view owns the scene, so m_item stays valid as long as the
    // view does.
    m_item = scene->addPixmap(QPixmap::fromImage(image));
    m_item->setTransformationMode(Qt::SmoothTransformation);
    setScene(scene);
    setSceneRect(m_item->boundingRect());
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(sickColors().viewerBackground);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setAccessibleName(u"Bild"_s);
}

// A factor that would overshoot is cut to the limit: 5.0 times 1.25 is 6.25 and becomes 6.0. At a
// limit nothing changes and the transform is left alone.
void SickImageView::zoomBy(qreal factor)
{
    const qreal next = std::clamp(m_zoom * factor, 1.0, kMaxZoom);
    if (qFuzzyCompare(next, m_zoom))
        return;
    m_zoom = next;
    apply();
}

void SickImageView::wheelEvent(QWheelEvent *event)
{
    // Only the sign counts, so each event is one full step whatever its delta. A purely horizontal
    // turn goes to the base class, which scrolls.
    const int steps = event->angleDelta().y();
    if (steps == 0) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    zoomBy(steps > 0 ? kWheelStep : 1.0 / kWheelStep);
    event->accept();
}

void SickImageView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    apply();
}

void SickImageView::apply()
{
    const QSizeF picture = m_item->boundingRect().size();
    const QSize room = viewport()->size();
    // Keeps the divisions below from dividing by zero, for instance before the view has a size.
    if (picture.isEmpty() || room.isEmpty())
        return;
    // Fitted: the whole picture in the view, small ones not enlarged.
    const qreal fit = std::min({1.0, room.width() / picture.width(), room.height() / picture.height()});
    // Replaces the old transform instead of multiplying it, so repeated calls do not add up.
    setTransform(QTransform::fromScale(fit * m_zoom, fit * m_zoom));
}

void showSickAttachment(QWidget *context, ProviderScope &scope, const SickAttachmentDto &attachment)
{
    if (!context)
        return;
    // Lets the page builder return an empty widget if the scope has gone by the time it runs.
    QPointer<ProviderScope> guard(&scope);
    pushDetailPage(
        context, attachment.fileName,
        [guard, attachment](DetailPage *) -> QWidget * {
            if (!guard)
                return new QWidget;
            return new SickAttachmentViewer(*guard, attachment);
        },
        DetailPlacement::BranchPage);
}

SickAttachmentViewer::SickAttachmentViewer(ProviderScope &scope, SickAttachmentDto attachment, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_attachment(std::move(attachment))
{
    setObjectName(u"sick-attachment-page"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Reads the id from m_attachment because the parameter was already moved from in the
    // initializer list.
    auto *view = AsyncValueView<QByteArray>::watching(
        scope, sickAttachmentBytesProvider(m_attachment.id),
        [this](const QByteArray &bytes, QWidget *) { return contentFor(bytes); }, this, u"Datei wird geladen …"_s);
    column->addWidget(view, 1);
}

QWidget *SickAttachmentViewer::contentFor(const QByteArray &bytes)
{
    // The content decides: uploads carry no type of their own.
    const SickFileKind kind = sickFileKindOf(bytes);
    // The attachment's own idea of its type counts only when the bytes are not recognised. Such a
    // file still goes to the PDF view, which reports it if it cannot be read.
    if (kind == SickFileKind::Pdf || (kind == SickFileKind::Unknown && m_attachment.isPdf()))
        return pdfContent(bytes);
    if (kind == SickFileKind::Heic)
        return emptyState(Icon::HideImage, u"Vorschau nicht möglich"_s,
                          u"Dieses Format (HEIC) kann die App nicht anzeigen."_s, u"sick-attachment-unsupported"_s);
    if (kind == SickFileKind::Unknown && !m_attachment.isDisplayableImage())
        return emptyState(Icon::HideImage, u"Vorschau nicht möglich"_s,
                          u"Diese Datei ist weder ein Bild (JPEG, PNG, WebP) noch ein PDF."_s,
                          u"sick-attachment-unsupported"_s);
    // Recognised pictures arrive here, and so do unknown bytes the attachment calls a displayable
    // image; a failed decode shows up as a null image.
    const QImage image = readSickImage(bytes);
    if (image.isNull())
        return emptyState(Icon::BrokenImage, u"Bild kann nicht angezeigt werden"_s, {}, u"sick-attachment-broken"_s);
    return new SickImageView(image);
}

QWidget *SickAttachmentViewer::pdfContent(const QByteArray &bytes)
{
    auto *content = new QWidget;
    content->setObjectName(u"sick-attachment-pdf"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Without an output that can print there is no button bar, and print stays null for the guard
    // below.
    const auto output = m_scope->read(pdfOutputProvider);
    QPushButton *print = nullptr;
    if (output && output->canPrint()) {
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL,
                                DesignTokens::kSpaceS);
        bar->addStretch(1);
        print = outlinedButton(u"Drucken"_s, 36, content);
        print->setObjectName(u"sick-attachment-print"_s);
        print->setIcon(tintedIcon(Icon::Print, print->palette().buttonText().color()));
        // The closure holds its own reference to the bytes. The explicit this-> is needed because
        // the local button hides the method of the same name.
        connect(print, &QPushButton::clicked, this, [this, bytes] { this->print(bytes); });
        bar->addWidget(print);
        column->addLayout(bar);
    }

    // The view may find the document unreadable while it is made, before it is placed.
    struct Shown {
        QPointer<QWidget> view;
        bool unreadable = false;
    };
    // Shared ownership, because the callback can run long after this function has returned.
    auto shown = std::make_shared<Shown>();
    QPointer<QPushButton> printGuard(print);
    auto sayUnreadable = [shown, column, printGuard] {
        shown->view->hide();
        if (printGuard)
            printGuard->hide();
        column->addWidget(emptyState(Icon::PictureAsPdf, u"Das PDF-Dokument konnte nicht gelesen werden."_s, {},
                                     u"sick-attachment-unreadable"_s),
                          1);
    };
    // Two cases: with the view already placed, the message replaces it at once; during creation
    // shown->view is still null, so only the flag is set and the check after placing the view acts
    // on it.
    QWidget *view = createPdfDocumentView(bytes, content, [shown, sayUnreadable] {
        if (shown->view)
            sayUnreadable();
        else
            shown->unreadable = true;
    });
    view->setObjectName(u"sick-attachment-pdf-view"_s);
    column->addWidget(view, 1);
    shown->view = view;
    if (shown->unreadable)
        sayUnreadable();
    return content;
}

namespace sick_viewer_detail {

// The parameters are taken by value so that they live in the coroutine while it is suspended. The
// context is guarded because the page can be closed meanwhile; an error is then dropped silently.
QCoro::Task<void> printDocument(QPointer<QWidget> context, std::shared_ptr<PdfOutput> output, QByteArray bytes,
                                QString name)
{
    try {
        co_await output->print(std::move(bytes), std::move(name), KeptFileAccess::Usual, context.data());
    } catch (const PdfDocumentError &error) {
        if (context)
            showErrorMessage(context, error.text());
    } catch (...) {
        if (context)
            showErrorMessage(context, u"Das PDF-Dokument konnte nicht gedruckt werden."_s);
    }
}

} // namespace sick_viewer_detail

void SickAttachmentViewer::print(const QByteArray &bytes)
{
    const auto output = m_scope->read(pdfOutputProvider);
    if (!output)
        return;
    // The returned task is not kept: a QCoro task starts at once and runs on without its handle.
    // Nobody awaits it, so printDocument has to catch every exception itself.
    sick_viewer_detail::printDocument(this, output, bytes, sickDocumentName(m_attachment.fileName));
}
