/*
 * Shows a report's certificate files and lets the user add, retry, discard, open, delete and
 * confirm them. Stored files, the upload queue and the image bytes come in through provider
 * watches and land in members of the section; rebuild() then makes the visible content anew from
 * those members. Clicks start coroutines that may outlive the section, so these hold it through a
 * QPointer and check it again after a wait before touching it. Tiles keep the state they were
 * built with, except that a stored file's picture can be put in later. Object names join the
 * parts: handlers and late pictures find their widgets by them.
 */
#include "features/sick/widgets/sick_attachments.h"

#include "core/api/error_texts.h"
#include "core/models/sick_models.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/sick_marks.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/sick/sick_attachment_viewer.h"
#include "features/sick/sick_commands.h"
#include "features/sick/sick_platform.h"
#include "features/sick/sick_providers.h"
#include "features/sick/sick_texts.h"
#include "features/sick/widgets/sick_images.h"
#include "features/sick/widgets/sick_markers.h"
#include "features/sick/widgets/sick_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace attachment_parts {

// Side of both tile kinds in logical pixels. The positions of corner buttons and progress ring are
// worked out from it, while the text offsets in the paint methods are fixed numbers that must be
// checked when it changes.
constexpr int kTileSize = 84;
constexpr qreal kTileRadius = 10;
constexpr int kTileGap = 10;
constexpr int kAttachmentMaxFiles = 5;
constexpr int kCornerSize = 26;
constexpr int kProgressSize = 34;

// Asks for the picture in device pixels so that it stays sharp: at a ratio of 1.5 the target is
// 126 by 126 for an 84 pixel tile. A null image makes the tiles paint without a picture.
QImage tilePicture(const QByteArray &bytes, qreal ratio)
{
    return readSickImage(bytes, QSize(kTileSize, kTileSize) * ratio);
}

// The circular progress of a running upload: the share when known, else a turning arc.
class UploadProgress final : public QWidget {
public:
    // The share is fixed for the widget's life. New progress arrives as a changed queue, and the
    // section's rebuild makes a new ring from it.
    UploadProgress(double progress, QWidget *parent) : QWidget(parent), m_progress(progress)
    {
        setFixedSize(kProgressSize, kProgressSize);
        // The ring lies over the middle of the tile, so the mouse has to reach the tile through
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(u"Wird hochgeladen …"_s);
        if (m_progress <= 0) {
            // An unknown share: a short arc turns over the track.
            auto *ring = new BusyRing({.size = kProgressSize, .inset = 3, .lineWidth = 3.5, .sweep = 100}, this);
            ring->setAccessibleName(accessibleName());
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = DesignTokens::of(this).scheme().primary;
        // The inset of 3 leaves room for half the 3.5 wide stroke, which would be cut off at the
        // widget's edge otherwise. It equals the BusyRing inset, so the turning arc runs on this
        // track.
        const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
        QColor track = accent;
        track.setAlphaF(0.2);
        painter.setPen(QPen(track, 3.5));
        painter.drawEllipse(ring);
        if (m_progress > 0) {
            painter.setPen(QPen(accent, 3.5, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree, with positive ones running
            // counterclockwise. The arc starts at twelve o'clock and the minus sign turns it
            // clockwise: a share of 0.25 gives -1440, a quarter circle. A share above 1 is held at
            // the full circle.
            painter.drawArc(ring, 90 * 16, -int(std::min(1.0, m_progress) * 360 * 16));
        }
    }

private:
    double m_progress;
};

QPushButton *sourceButton(SickFileSource source, QWidget *parent)
{
    QPushButton *button = outlinedButton(sickFileSourceLabel(source), 40, parent);
    button->setIcon(tintedIcon(sickFileSourceIcon(source), DesignTokens::of(parent).scheme().primary));
    return button;
}

// Who sees the files.
QWidget *privacyLine(bool lead, QWidget *parent)
{
    const SickColors &colors = sickColors();
    auto *privacy = new QWidget(parent);
    privacy->setObjectName(u"sick-attachments-privacy"_s);
    auto *privacyRow = new QHBoxLayout(privacy);
    privacyRow->setContentsMargins(0, 0, 0, 0);
    privacyRow->setSpacing(DesignTokens::kSpaceXsS);
    privacyRow->addWidget(iconLabel(Icon::Lock, colors.hintText, 14, privacy), 0, Qt::AlignTop);
    QLabel *privacyText = sickPlainLabel(lead ? u"Nur für die Person selbst und die Stationsleitung sichtbar"_s
                                                : u"Nur für dich und die Stationsleitung sichtbar"_s,
                                         12, 400, colors.hintText, privacy);
    privacyText->setWordWrap(true);
    privacyRow->addWidget(privacyText, 1);
    return privacy;
}

} // namespace attachment_parts

using namespace attachment_parts;

// ---------------------------------------------------------------------------

CornerButton::CornerButton(Icon icon, const QString &tip, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
{
    // The button shows just an icon, so the tip doubles as its name for screen readers.
    setPlainToolTip(this, tip);
    setAccessibleName(tip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kCornerSize, kCornerSize);
}

QSize CornerButton::sizeHint() const
{
    return {kCornerSize, kCornerSize};
}

void CornerButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DesignTokens &tokens = DesignTokens::of(this);
    painter.setPen(QPen(sickColors().tileBorder, 1));
    painter.setBrush(Qt::white);
    // Half a pixel of inset puts the 1 pixel border on whole pixels and inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const QColor ink = isEnabled() ? tokens.textPrimary() : tokens.textDisabled();
    paintIcon(painter, QRectF(rect()).adjusted(5, 5, -5, -5), m_icon, ink);
}

// ---------------------------------------------------------------------------

AttachmentTile::AttachmentTile(SickAttachmentDto attachment, QImage picture, QWidget *parent)
    : QAbstractButton(parent), m_attachment(std::move(attachment)), m_picture(std::move(picture))
{
    // watchPictures() looks the tile up by this name when a picture arrives late, so the two
    // patterns must stay the same.
    setObjectName(u"sick-attachment-%1"_s.arg(m_attachment.id));
    setFixedSize(kTileSize, kTileSize);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_attachment.fileName);
    setPlainToolTip(this, m_attachment.fileName);
}

// Swaps the picture in place, which spares a rebuild of the whole section for each image that
// finishes loading.
void AttachmentTile::setPicture(QImage picture)
{
    m_picture = std::move(picture);
    update();
}

QSize AttachmentTile::sizeHint() const
{
    return {kTileSize, kTileSize};
}

// Paints from the bottom up: white ground, picture or glyph, border, focus ring. The border comes
// after the picture because a covering image would hide it.
void AttachmentTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const SickColors &colors = sickColors();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, kTileRadius, kTileRadius);
    if (!m_picture.isNull()) {
        paintCoverImage(painter, box, m_picture, kTileRadius);
    } else {
        // FileGlyph: the type's icon and the name below it.
        const bool pdf = m_attachment.isPdf();
        // The 28 pixel icon ends 38 below the top of the box and the text starts at 42, which
        // leaves a gap of 4.
        paintIcon(painter, QRectF(box.center().x() - 14, box.top() + 10, 28, 28),
                  pdf ? Icon::PictureAsPdf : Icon::Image, pdf ? colors.pdfIcon : colors.fileIcon);
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        painter.setPen(DesignTokens::of(this).textSecondary());
        const QRectF textBox(box.left() + 6, box.top() + 42, box.width() - 12, box.height() - 46);
        const QFontMetricsF metrics(font);
        // Two lines at most: the second cut with an ellipsis.
        QString name = m_attachment.fileName;
        QString first = name;
        QString second;
        if (metrics.horizontalAdvance(name) > textBox.width()) {
            // Takes characters off the end until the rest fits the first line; what was cut goes
            // to the second. If 12 of 30 characters fit, the first line has those 12 and the
            // second the other 18, shortened if needed. Stopping at 1 ends the loop and keeps at
            // least one character even when that is too wide.
            int cut = int(name.size());
            while (cut > 1 && metrics.horizontalAdvance(name.left(cut)) > textBox.width())
                --cut;
            first = name.left(cut);
            second = metrics.elidedText(name.mid(cut), Qt::ElideRight, textBox.width());
        }
        painter.drawText(QRectF(textBox.left(), textBox.top(), textBox.width(), metrics.lineSpacing()),
                         Qt::AlignHCenter | Qt::AlignTop, first);
        if (!second.isEmpty())
            painter.drawText(QRectF(textBox.left(), textBox.top() + metrics.lineSpacing(), textBox.width(),
                                    metrics.lineSpacing()),
                             Qt::AlignHCenter | Qt::AlignTop, second);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.tileBorder, 1));
    painter.drawRoundedRect(box, kTileRadius, kTileRadius);
    paintFocusRing(painter, *this, kTileRadius);
}

// ---------------------------------------------------------------------------

UploadTile::UploadTile(SickUpload upload, QImage picture, QWidget *parent)
    : QWidget(parent), m_upload(std::move(upload)), m_picture(std::move(picture))
{
    // Read from the member, since the parameter has been moved from.
    const qint64 id = m_upload.id;
    setObjectName(u"sick-upload-tile-%1"_s.arg(id));
    setFixedSize(kTileSize, kTileSize);
    // The full error text is found here; the tile's band has room for one fixed word.
    setPlainToolTip(this, m_upload.error.value_or(u"Wird hochgeladen …"_s));
    setAccessibleName(m_upload.name);
    // A tile is either running or failed for its whole life. Without an error it gets the ring and
    // no buttons, so buildTiles() finds nothing to connect on it.
    if (!m_upload.error) {
        auto *progress = new UploadProgress(m_upload.progress, this);
        progress->setObjectName(u"sick-upload-progress-%1"_s.arg(id));
        progress->move((kTileSize - kProgressSize) / 2, (kTileSize - kProgressSize) / 2);
        return;
    }
    // Both buttons are left unconnected here: the tile does not know the queue, and buildTiles()
    // finds them by object name.
    auto *retry = new CornerButton(Icon::Refresh, u"Erneut versuchen"_s, this);
    retry->setObjectName(u"sick-upload-retry-%1"_s.arg(id));
    auto *discard = new CornerButton(Icon::Delete, u"Verwerfen"_s, this);
    discard->setObjectName(u"sick-upload-discard-%1"_s.arg(id));
    // Centres the buttons in the space above the 18 pixel failure band: (84 - 18 - 26) / 2 = 20.
    // Side by side they start at x 13 and 45, with 6 pixels between them. The 18 must match the
    // band height in paintEvent().
    const int top = (kTileSize - 18 - kCornerSize) / 2;
    retry->move(kTileSize / 2 - kCornerSize - 3, top);
    discard->move(kTileSize / 2 + 3, top);
}

QSize UploadTile::sizeHint() const
{
    return {kTileSize, kTileSize};
}

void UploadTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const SickColors &colors = sickColors();
    painter.setPen(Qt::NoPen);
    // The pale fill is the ground for files without a picture, such as those that could not be
    // decoded.
    painter.setBrush(colors.tilePaleFill);
    painter.drawRoundedRect(box, kTileRadius, kTileRadius);
    if (!m_picture.isNull())
        paintCoverImage(painter, box, m_picture, kTileRadius);
    QColor veil(Qt::white);
    // The veil lies over the picture and below the child widgets, so ring and buttons stay in full
    // colour. A failed upload is faded more strongly than a running one.
    veil.setAlphaF(m_upload.error ? 0.75 : 0.55);
    painter.setBrush(veil);
    painter.drawRoundedRect(box, kTileRadius, kTileRadius);
    if (m_upload.error) {
        // The band is a plain rectangle at the bottom edge; without the clip its corners would
        // stick out of the rounded tile. The restore drops the clip again before the border is
        // drawn.
        QPainterPath clip;
        clip.addRoundedRect(box, kTileRadius, kTileRadius);
        painter.save();
        painter.setClipPath(clip);
        const QRectF band(box.left(), box.bottom() - 18, box.width(), 18);
        painter.fillRect(band, colors.failedBand);
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(band, Qt::AlignCenter, u"Fehlgeschlagen"_s);
        painter.restore();
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.tileBorder, 1));
    painter.drawRoundedRect(box, kTileRadius, kTileRadius);
}

// ---------------------------------------------------------------------------

SickAttachmentsSection::SickAttachmentsSection(ProviderScope &scope, const SickReportDto &report, bool lead,
                                               QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_report(report), m_lead(lead),
      m_uploadsKey(activeSickUploadsKey(scope, report.id))
{
    setObjectName(u"sick-attachments"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The picker itself is not used in this callback; pickAndUpload() reads it from the same
    // provider at the press.
    watchProvider(this, scope, sickFilePickerProvider, [](const std::shared_ptr<SickFilePicker> &) {});
    watchProvider(this, scope, sickAttachmentsProvider(report.id),
                  [this](const AsyncValue<QList<SickAttachmentDto>> &value) {
                      // A state without a value, such as a first load, leaves the last list
                      // standing. A failure drops the list if it brings no value of its own; if it
                      // brings one, that list stays on screen and the error line is held back by
                      // rebuild().
                      if (value.hasValue())
                          m_files = value.value();
                      m_filesFailed = value.hasError();
                      if (m_filesFailed && !value.hasValue())
                          m_files.reset();
                      // Goes before rebuild(), so that a picture delivered during the call is
                      // already in m_pictures when the tiles are made.
                      watchPictures();
                      rebuild();
                  });
    // Uses the key taken at construction, so the section stays with the queue of the account it
    // was opened under.
    watchProvider(this, scope, sickUploadsProvider(m_uploadsKey), [this](const QList<SickUpload> &queue) {
        m_queue = queue;
        // Pictures of uploads that left the queue are no longer needed.
        QSet<qint64> kept;
        for (const SickUpload &upload : queue)
            kept.insert(upload.id);
        // erase() returns the next entry, which is why the loop head has no step of its own.
        for (auto it = m_uploadPictures.begin(); it != m_uploadPictures.end();)
            it = kept.contains(it.key()) ? std::next(it) : m_uploadPictures.erase(it);
        rebuild();
    });
}

void SickAttachmentsSection::setReport(const SickReportDto &report)
{
    // The watches and the upload key are bound to the first report's id, so a different report
    // would show mixed data. It needs a new section.
    if (report.id != m_report.id)
        return;
    m_report = report;
    rebuild();
}

SickUploadsController &SickAttachmentsSection::uploads() const
{
    return m_scope->controller(sickUploadsProvider(m_uploadsKey));
}

// Stored and queued files share the limit: 3 stored and 2 queued make 5, which is not below the
// limit, so the buttons go. A failed upload keeps its place in the count while it is in the queue.
// A list that is absent counts as zero.
bool SickAttachmentsSection::offersUpload() const
{
    const qsizetype stored = m_files ? m_files->size() : 0;
    return !m_lead && m_report.permissions.uploadAttachment && stored + m_queue.size() < kAttachmentMaxFiles;
}

// Starts one watch of the bytes for each displayable image. It runs with every new state of the
// list, and m_watchedBytes keeps a file from being watched twice. Other files keep their glyph.
void SickAttachmentsSection::watchPictures()
{
    if (!m_files)
        return;
    for (const SickAttachmentDto &file : *m_files) {
        if (!file.isDisplayableImage() || m_watchedBytes.contains(file.id))
            continue;
        m_watchedBytes.insert(file.id);
        // Copied for the callback, which runs when the loop variable is long gone.
        const qint64 id = file.id;
        // The bytes are kept next to the picture so that a repeated delivery of the same content
        // is not decoded again. With no entry yet, value() gives an empty array, so empty bytes
        // also end here and the glyph stays.
        watchProvider(this, *m_scope, sickAttachmentBytesProvider(id), [this, id](const AsyncValue<QByteArray> &bytes) {
            // The last picture stays while new bytes load; undecodable ones fall back to the glyph.
            if (!bytes.hasValue() || m_pictureBytes.value(id) == bytes.value())
                return;
            m_pictureBytes.insert(id, bytes.value());
            m_pictures.insert(id, tilePicture(bytes.value(), devicePixelRatioF()));
            // The tile on screen is updated directly. If there is none at the moment, the picture
            // waits in m_pictures for the next buildTiles().
            if (auto *tile = findChild<AttachmentTile *>(u"sick-attachment-%1"_s.arg(id)))
                tile->setPicture(m_pictures.value(id));
        });
    }
}

// Decodes a queued file once and keeps the result by upload id, because each change of the queue,
// progress included, rebuilds the tiles. A null picture is kept too, so an undecodable file is not
// tried again at every step.
QImage SickAttachmentsSection::uploadPicture(const SickUpload &upload)
{
    auto found = m_uploadPictures.constFind(upload.id);
    if (found != m_uploadPictures.constEnd())
        return *found;
    const QImage picture = tilePicture(upload.bytes, devicePixelRatioF());
    m_uploadPictures.insert(upload.id, picture);
    return picture;
}

// Replaces the whole section with one made from the current members. Every change of state ends
// here, so a new member that affects the display needs no further update code, just a rebuild()
// after it is set.
void SickAttachmentsSection::rebuild()
{
    // A rebuild can start inside the click of a button that belongs to the old section, as in
    // askDelete() and confirmReceipt(). The old widgets, and the handler with its captured
    // attachment, must therefore outlast this call.
    if (m_section)
        retireContent(m_section);
    const SickColors &colors = sickColors();
    const QList<SickAttachmentDto> files = m_files.value_or(QList<SickAttachmentDto>{});

    Pill *pill = nullptr;
    // Three states: received once the report has a receipt time, whatever files exist; missing
    // with no stored file; not yet confirmed with at least one. Queued uploads do not count as
    // stored.
    if (m_report.confirmationReceivedAt) {
        pill = sickPill(u"Bestätigung erhalten"_s, colors.green.fill, colors.green.text);
        pill->setObjectName(u"sick-receipt-received"_s);
    } else {
        pill = sickPill(files.isEmpty() ? u"Bestätigung fehlt"_s : u"Noch nicht bestätigt"_s,
                            colors.attachmentWarningFill, colors.amber.text);
        pill->setObjectName(u"sick-receipt-missing"_s);
    }
    // The pill is never cut: the title wraps first.
    pill->setMinimumWidth(pill->sizeHint().width());
    m_section = new SickSection(u"Krankenstandsbestätigung"_s, pill, 12, this);
    m_column->addWidget(m_section);

    // The error line stands in for a list that is not there. With files from an earlier load on
    // screen it is left out, and queued uploads still get their tiles below it.
    if (m_filesFailed && files.isEmpty()) {
        QLabel *line = sickPlainLabel(u"Dateien konnten nicht geladen werden."_s, 13, 400,
                                      DesignTokens::of(this).fieldErrorText(), m_section);
        line->setObjectName(u"sick-attachments-error"_s);
        line->setWordWrap(true);
        m_section->addChild(line);
    } else if (files.isEmpty() && m_queue.isEmpty()) {
        // The member is asked for a photo. The lead reads that the certificate came on paper if
        // the receipt is set and the report counts no attachments, and otherwise that nothing has
        // been uploaded.
        QString text;
        if (!m_lead)
            text = u"Foto der Krankenstandsbestätigung – auch später möglich."_s;
        else if (m_report.confirmationReceivedAt && m_report.attachmentCount == 0)
            text = u"Auf Papier erhalten – keine Datei hochgeladen."_s;
        else
            text = u"Noch keine Bestätigung hochgeladen."_s;
        QLabel *line = sickPlainLabel(text, 13, 400, colors.hintText, m_section);
        line->setObjectName(u"sick-attachments-empty"_s);
        line->setWordWrap(true);
        m_section->addChild(line);
    }

    if (!files.isEmpty() || !m_queue.isEmpty())
        m_section->addChild(buildTiles(files));

    // Asked again on each rebuild, so the row disappears as soon as the fifth file enters the
    // queue and returns when one leaves.
    if (offersUpload()) {
        auto *row = new QWidget(m_section);
        auto *buttons = new FlowLayout(8, 8, row);
        buttons->setContentsMargins(0, 0, 0, 0);
        for (const SickFileSource source : {SickFileSource::File}) {
            QPushButton *button = sourceButton(source, row);
            button->setObjectName(u"sick-upload-"_s + sickFileSourceName(source));
            connect(button, &QPushButton::clicked, this, [this, source] { pick(source); });
            buttons->addWidget(button);
        }
        m_section->addChild(row);
    }

    // The lead's form and the permission are both needed. The button stays visible but disabled
    // while a request runs; the rebuild at its end enables it again.
    if (m_lead && m_report.permissions.confirmReceipt) {
        auto *row = new QWidget(m_section);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QPushButton *receipt = outlinedButton(u"Bestätigung erhalten"_s, 40, row);
        receipt->setObjectName(u"sick-confirm-receipt"_s);
        receipt->setIcon(tintedIcon(Icon::Check, DesignTokens::of(this).scheme().primary));
        receipt->setEnabled(!m_receiptBusy);
        connect(receipt, &QPushButton::clicked, this, &SickAttachmentsSection::confirmReceipt);
        line->addWidget(receipt);
        line->addStretch(1);
        m_section->addChild(row);
    }

    m_section->addChild(privacyLine(m_lead, m_section));
}

// The stored files, then the uploads still in the queue.
QWidget *SickAttachmentsSection::buildTiles(const QList<SickAttachmentDto> &files)
{
    // A child of the current m_section, so rebuild() has to create that section before it calls
    // this.
    auto *tiles = new QWidget(m_section);
    tiles->setObjectName(u"sick-attachment-tiles"_s);
    auto *flow = new FlowLayout(kTileGap, kTileGap, tiles);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const SickAttachmentDto &file : files) {
        // A picture that has not arrived yet comes out of the hash as a null image, and the tile
        // starts with its glyph.
        auto *tile = new AttachmentTile(file, m_pictures.value(file.id), tiles);
        // The file is captured by value because the list belongs to the running rebuild().
        connect(tile, &QAbstractButton::clicked, this, [this, file] { showSickAttachment(this, *m_scope, file); });
        if (!m_lead && file.deletable) {
            // A child of the tile, so a click on it goes to the delete question and does not open
            // the file. It sits 4 pixels from the top right corner, at x 84 - 26 - 4 = 54.
            auto *remove = new CornerButton(Icon::Close, u"Löschen"_s, tile);
            remove->setObjectName(u"sick-attachment-delete-%1"_s.arg(file.id));
            remove->move(kTileSize - kCornerSize - 4, 4);
            remove->setEnabled(!m_deleting.contains(file.id));
            connect(remove, &QAbstractButton::clicked, this, [this, file] { askDelete(file); });
        }
        flow->addWidget(tile);
    }
    for (const SickUpload &upload : m_queue) {
        auto *tile = new UploadTile(upload, uploadPicture(upload), tiles);
        const qint64 id = upload.id;
        // Present on failed tiles only; for a running upload the search gives null and nothing is
        // connected.
        if (auto *retry = tile->findChild<QAbstractButton *>(u"sick-upload-retry-%1"_s.arg(id))) {
            connect(retry, &QAbstractButton::clicked, this, [this, id] {
                // The coroutine reaches the section through the guard, as the section may be
                // destroyed before it runs. The result is dropped because a new failure comes back
                // as the entry's error through the queue watch.
                QPointer<SickAttachmentsSection> guard(this);
                runReported(this, [guard, id]() -> QCoro::Task<void> {
                    if (guard)
                        (void)co_await guard->uploads().retry(id);
                });
            });
        }
        if (auto *discard = tile->findChild<QAbstractButton *>(u"sick-upload-discard-%1"_s.arg(id)))
            connect(discard, &QAbstractButton::clicked, this, [this, id] { uploads().discard(id); });
        flow->addWidget(tile);
    }
    return tiles;
}

// Named: coroutine frames with external linkage may not hold file-local types.
namespace sick_attachments_detail {

// Picks one file and uploads it. The key is passed by value from the section, so the file goes to
// the queue of the account the section was opened under, even if another one became active while
// the picker was open.
QCoro::Task<void> pickAndUpload(QPointer<SickAttachmentsSection> section, ProviderScope *scope, SickUploadsKey key,
                                SickFileSource source)
{
    std::optional<SickPickedFile> file;
    try {
        const auto picker = scope->read(sickFilePickerProvider);
        file = co_await picker->pick(section.data(), source);
    } catch (const SickPickError &error) {
        // The picker may have been open for long, so the section is checked before it is used to
        // show a message.
        if (section)
            showErrorMessage(section, u"Foto konnte nicht geöffnet werden: "_s + error.message());
        co_return;
    } catch (...) {
        if (section)
            showErrorMessage(section,
                             u"Foto konnte nicht geöffnet werden: "_s + describeError(std::current_exception(), sickErrorTexts));
        co_return;
    }
    // No file came back, or the section closed while the picker was open: nothing is queued in
    // either case.
    if (!file || !section)
        co_return;
    // The queue outlives the section: the upload goes on when the screen closes.
    QPointer<ProviderScope> scopeGuard(scope);
    auto &uploads = scope->controller(sickUploadsProvider(key));
    // No try block is needed, as upload() does not throw. A false result shows no message here,
    // because the failed entry stays in the queue and its tile tells the user.
    const bool stored = co_await uploads.upload(file->bytes, file->name);
    if (stored && section && scopeGuard)
        showInfoSnackBar(section, u"Bestätigung hochgeladen – die Stationsleitung sieht sie."_s);
}

// Asks first, then deletes. As long as the section lives, done() is called after a refusal, a
// success and a failure alike, since it releases the busy mark that askDelete() set. The shared
// pointer keeps the commands alive across the waits.
QCoro::Task<void> deleteAttachment(QPointer<SickAttachmentsSection> section, std::shared_ptr<SickCommands> commands,
                                   SickAttachmentDto attachment, std::function<void()> done)
{
    const bool confirmed = co_await awaitConfirmDialog(section.data(), u"Datei löschen?"_s,
                                                       u"„"_s + attachment.fileName + u"“ wird gelöscht."_s,
                                                       u"Löschen"_s, {.destructive = true});
    // With the section gone there is no mark to release, and the file is not deleted even if the
    // answer was yes.
    if (!section) {
        co_return;
    }
    if (confirmed) {
        try {
            co_await commands->deleteAttachment(attachment);
        } catch (...) {
            if (section)
                showErrorMessage(section, describeError(std::current_exception(), sickErrorTexts));
        }
    }
    if (section)
        done();
}

// Sends the receipt and hands the new report to done(). After a failure done() still runs, with
// none, so that the button becomes usable again while the old report stays.
QCoro::Task<void> confirmReceipt(QPointer<SickAttachmentsSection> section, std::shared_ptr<SickCommands> commands,
                                 SickReportDto report, std::function<void(std::optional<SickReportDto>)> done)
{
    std::optional<SickReportDto> updated;
    try {
        updated = co_await commands->confirmationReceived(report);
        if (section)
            showInfoSnackBar(section, u"Bestätigung als erhalten vermerkt."_s);
    } catch (...) {
        if (section)
            showErrorMessage(section, describeError(std::current_exception(), sickErrorTexts));
    }
    if (section)
        done(updated);
}

} // namespace sick_attachments_detail

// Returns at once; the coroutine goes on by itself and handles its own errors.
void SickAttachmentsSection::pick(SickFileSource source)
{
    sick_attachments_detail::pickAndUpload(this, m_scope, m_uploadsKey, source);
}

void SickAttachmentsSection::askDelete(const SickAttachmentDto &attachment)
{
    if (m_deleting.contains(attachment.id))
        return;
    // Busy from the press: a second click neither asks again nor sends twice.
    m_deleting.insert(attachment.id);
    // Shows the delete button disabled while the question is open and the request runs.
    rebuild();
    // Copied because the callback runs after this method has returned, when the reference is no
    // longer valid.
    const qint64 id = attachment.id;
    QPointer<SickAttachmentsSection> self(this);
    sick_attachments_detail::deleteAttachment(this, m_scope->read(sickCommandsProvider), attachment, [self, id] {
        if (!self)
            return;
        self->m_deleting.remove(id);
        self->rebuild();
    });
}

void SickAttachmentsSection::confirmReceipt()
{
    if (m_receiptBusy)
        return;
    // Set before the request starts, so a second click is turned away by the check above until the
    // callback clears it.
    m_receiptBusy = true;
    rebuild();
    QPointer<SickAttachmentsSection> self(this);
    sick_attachments_detail::confirmReceipt(this, m_scope->read(sickCommandsProvider), m_report,
                                            [self](std::optional<SickReportDto> updated) {
        if (!self)
            return;
        self->m_receiptBusy = false;
        // None after a failure leaves the report as it was. The id check keeps the rule of
        // setReport(): the section stays with one report.
        if (updated && updated->id == self->m_report.id)
            self->m_report = *updated;
        self->rebuild();
    });
}
