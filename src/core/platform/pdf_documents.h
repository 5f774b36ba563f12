#pragma once

// Printing, saving and previewing PDF documents that the server rendered.
// The program never lays them out itself: pages are handed on unchanged.

#include <QByteArray>
#include <QRect>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

class QWidget;

// A document that cannot be read or a printer that refuses it; the German text is for the user.
class PdfDocumentError final : public std::runtime_error {
public:
    explicit PdfDocumentError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    [[nodiscard]] QString text() const { return m_text; }

private:
    QString m_text;
};

// Who may read a document kept on disk.
enum class KeptFileAccess {
    // As the user's own settings make new files (the umask).
    Usual,
    // The owner alone (0600), also over an existing file: documents that hold
    // working sign-in codes.
    OwnerOnly,
};

class PdfDocuments {
public:
    static constexpr auto kPlatformKey = "pdf-documents";
    virtual ~PdfDocuments() = default;

    // Completes when the print dialog was closed, printed or cancelled. A
    // document printed to a file gets the access of a saved one.
    [[nodiscard]] virtual QCoro::Task<void> print(QByteArray pdf, QString documentName, KeptFileAccess access,
                                                  QWidget *parent) = 0;
    // Lets the user keep the document under fileName (a save dialog on Linux, which has no
    // share sheet); completes when it was written or the user cancelled. True when written.
    [[nodiscard]] virtual QCoro::Task<bool> save(QByteArray pdf, QString fileName, std::optional<QRect> anchor,
                                                 KeptFileAccess access, QWidget *parent) = 0;
    // Shows the document in a window of the program; the window owns a copy of the bytes.
    virtual void preview(QByteArray pdf, QString title, QWidget *parent) = 0;
    // Whether printing can work here at all (Linux: a printer is known); callers hide the action otherwise.
    [[nodiscard]] virtual bool canPrint() const { return true; }
};

// The document's pages one below the other, fitted to the width, over its own
// copy of the bytes. onUnreadable runs once when the document cannot be read
// or has no page; the view then stays empty.
[[nodiscard]] QWidget *createPdfDocumentView(const QByteArray &pdf, QWidget *parent,
                                             std::function<void()> onUnreadable);
