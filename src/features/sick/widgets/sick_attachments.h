#pragma once

// The certificate files of a report ("Krankenstandsbestätigung"): the stored
// files and the queued uploads as tiles, the pick-and-upload flow, delete,
// and the lead's "Bestätigung erhalten". Five files at most, stored and
// queued counted together. The lead's form never uploads or deletes,
// whatever the permissions say.
//
//   column->addWidget(new SickAttachmentsSection(scope, report, false, this));

#include "core/models/sick_models.h"
#include "features/sick/sick_uploads.h"

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QWidget>

#include <optional>

class ProviderScope;
class QVBoxLayout;
class SickSection;
enum class Icon;
enum class SickFileSource;

// The small circular white button on a tile.
class CornerButton final : public QAbstractButton {
    Q_OBJECT
public:
    CornerButton(Icon icon, const QString &tip, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon m_icon;
};

// A stored file: its picture covering the tile, or the FileGlyph.
class AttachmentTile final : public QAbstractButton {
    Q_OBJECT
public:
    AttachmentTile(SickAttachmentDto attachment, QImage picture, QWidget *parent = nullptr);
    void setPicture(QImage picture);
    [[nodiscard]] bool showsPicture() const { return !m_picture.isNull(); }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SickAttachmentDto m_attachment;
    QImage m_picture;
};

// A queued upload under its veil, with progress or, after a failure, retry and discard.
class UploadTile final : public QWidget {
    Q_OBJECT
public:
    UploadTile(SickUpload upload, QImage picture, QWidget *parent = nullptr);
    [[nodiscard]] bool showsPicture() const { return !m_picture.isNull(); }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SickUpload m_upload;
    QImage m_picture;
};

class SickAttachmentsSection final : public QWidget {
    Q_OBJECT
public:
    // lead: the lead's form, which never uploads or deletes.
    SickAttachmentsSection(ProviderScope &scope, const SickReportDto &report, bool lead, QWidget *parent = nullptr);

    // A newer state of the same report (receipt, count, permissions).
    void setReport(const SickReportDto &report);
    [[nodiscard]] const SickReportDto &report() const { return m_report; }
    // Uploading is offered: the member's form, the permission, fewer than five files.
    [[nodiscard]] bool offersUpload() const;

private:
    void rebuild();
    QWidget *buildTiles(const QList<SickAttachmentDto> &files);
    void watchPictures();
    [[nodiscard]] QImage uploadPicture(const SickUpload &upload);
    void pick(SickFileSource source);
    void askDelete(const SickAttachmentDto &attachment);
    void confirmReceipt();
    [[nodiscard]] SickUploadsController &uploads() const;

    ProviderScope *m_scope;
    SickReportDto m_report;
    bool m_lead;
    SickUploadsKey m_uploadsKey;
    QVBoxLayout *m_column = nullptr;
    SickSection *m_section = nullptr;
    std::optional<QList<SickAttachmentDto>> m_files; // none before the first list or after a failure without one
    bool m_filesFailed = false;
    QList<SickUpload> m_queue;
    // Decoded once per file: stored files by attachment id, uploads by upload id.
    QHash<qint64, QImage> m_pictures;
    QHash<qint64, QByteArray> m_pictureBytes;
    QSet<qint64> m_watchedBytes;
    QHash<qint64, QImage> m_uploadPictures;
    QSet<qint64> m_deleting;
    bool m_receiptBusy = false;
};
