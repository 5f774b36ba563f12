#pragma once

// One certificate file, laid over the page that opened it: a picture with
// zoom and panning, a PDF in the window with printing, or the word that the
// format cannot be shown. The bytes stay in memory; nothing is written to disk.
//
//   showSickAttachment(this, scope, attachment);

#include "core/models/sick_models.h"

#include <QGraphicsView>
#include <QImage>
#include <QWidget>

class ProviderScope;
class QGraphicsPixmapItem;

// Pushes the viewer for the file over the page that holds context.
void showSickAttachment(QWidget *context, ProviderScope &scope, const SickAttachmentDto &attachment);

// The name the print dialog offers as a file name: the last segment of
// fileName without separators or control characters ("../a/b.pdf" gives "b.pdf").
[[nodiscard]] QString sickDocumentName(const QString &fileName);

// A picture fitted into the view, zoomable up to six times that and pannable.
class SickImageView final : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr qreal kMaxZoom = 6.0;

    explicit SickImageView(const QImage &image, QWidget *parent = nullptr);
    // 1 is fitted into the view.
    [[nodiscard]] qreal zoom() const { return m_zoom; }
    // Clamped between fitted and six times that.
    void zoomBy(qreal factor);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply();

    QGraphicsPixmapItem *m_item = nullptr;
    qreal m_zoom = 1.0;
};

// The page body: loads the file's bytes and shows them by the file's type.
class SickAttachmentViewer final : public QWidget {
    Q_OBJECT
public:
    SickAttachmentViewer(ProviderScope &scope, SickAttachmentDto attachment, QWidget *parent = nullptr);

private:
    [[nodiscard]] QWidget *contentFor(const QByteArray &bytes);
    [[nodiscard]] QWidget *pdfContent(const QByteArray &bytes);
    void print(const QByteArray &bytes);

    ProviderScope *m_scope;
    SickAttachmentDto m_attachment;
};
