/*
 * Loads one shared library on demand and passes HTTP, keyring, PDF, QR code and SVG calls on to
 * the function table it returns. A single mutex-guarded record holds the folder, whether a load
 * was attempted and the resulting table, and everything here reaches that table through
 * appStacks(). The wrapper objects are cheap to create, because they fetch their real counterpart
 * on first use and then keep it. When the load fails, keyring access and PDF printing or saving
 * throw, while the rest do nothing or give an empty, null or false result.
 */
#include "core/stacks_loader/stacks_loader.h"

#include "core/api/http_client.h"
#include "core/platform/first_frame.h"
#include "core/platform/pdf_documents.h"
#include "core/platform/secure_storage.h"
#include "core/qr/qr_encoder.h"
#include "core/qr/qr_image_decoder.h"
#include "core/stacks/app_stacks.h"
#include "core/widgets/svg_picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMutex>
#include <QWidget>

Q_LOGGING_CATEGORY(lcStacksLoader, "velmoranthix.stacks")

namespace {

// The load state shared by the whole process. The mutex guards all the other fields; the table
// itself is read without it once appStacks() has handed it out.
struct StacksModule {
    QMutex mutex;
    QString dir;
    // Set before an attempt, so that a failed load is neither repeated nor logged again by every
    // later call.
    bool tried = false;
    // Its destructor leaves the module loaded: objects made by it live until exit.
    std::unique_ptr<QLibrary> library;
    // Null until a load succeeds. It is not replaced after that, so pointers already handed out
    // stay valid.
    const AppStacks *stacks = nullptr;
};

// The local static is built on the first call, which C++ makes safe when several threads arrive
// together.
StacksModule &stacksModule()
{
    static StacksModule module;
    return module;
}

// Picks the folder in order: the one set by the program, then the environment variable, then
// "data" beside the executable. With nothing set, a program in /opt/demo gives /opt/demo/data. A
// variable that is set but empty counts as unset.
QString moduleDir(const QString &set)
{
    if (!set.isEmpty())
        return set;
    const QString fromEnvironment = qEnvironmentVariable("VELMORANTHIX_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}

const AppStacks *loadModule(QLibrary *library)
{
    // resolve() loads the library itself if needed, so a missing file and a missing symbol both
    // end in the null check below.
    const auto entry = reinterpret_cast<AppStacksEntry>(library->resolve(kAppStacksEntry));
    if (!entry) {
        qCCritical(lcStacksLoader).noquote()
            << QStringLiteral("Netzwerk, Schlüsselbund, PDF, QR-Codes und Symbole nicht verfügbar: %1").arg(library->errorString());
        return nullptr;
    }
    const AppStacks *stacks = entry();
    // Checked before any other entry of the table is used: with a different version the layout of
    // the function pointers could differ from the one compiled in here.
    if (!stacks || stacks->version != AppStacks::kVersion) {
        qCCritical(lcStacksLoader) << "Netzwerk, Schlüsselbund, PDF, QR-Codes und Symbole nicht verfügbar:"
                                   << "die Bibliothek gehört zu einer anderen Version des Programms";
        return nullptr;
    }
    return stacks;
}

QString missingPdfText()
{
    return QStringLiteral("PDF-Dokumente können auf diesem Gerät nicht verarbeitet werden.");
}

} // namespace

// Named: coroutine frames with external linkage may not hold file-local types.
namespace stacks_loader_detail {

class LateSecureStorage final : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // The local shared_ptr sits in the coroutine frame and keeps the storage alive while the
        // call is suspended.
        const std::shared_ptr<SecureStorage> storage = co_await keyring();
        std::optional<QString> value = co_await storage->read(std::move(key));
        co_return value;
    }

    QCoro::Task<void> write(QString key, QString value) override
    {
        const std::shared_ptr<SecureStorage> storage = co_await keyring();
        co_await storage->write(std::move(key), std::move(value));
    }

    QCoro::Task<void> remove(QString key) override
    {
        const std::shared_ptr<SecureStorage> storage = co_await keyring();
        co_await storage->remove(std::move(key));
    }

    // Waits for the first frame like the other calls, since asking loads the module, but answers
    // false instead of throwing when there is none.
    QCoro::Task<bool> isPersistent() override
    {
        co_await afterFirstFrame();
        const std::shared_ptr<SecureStorage> storage = loaded();
        if (!storage)
            co_return false;
        const bool persistent = co_await storage->isPersistent();
        co_return persistent;
    }

private:
    // The keyring once the first frame is shown; throws when the module is missing.
    QCoro::Task<std::shared_ptr<SecureStorage>> keyring()
    {
        co_await afterFirstFrame();
        std::shared_ptr<SecureStorage> storage = loaded();
        if (!storage)
            throw SecureStorageError(QStringLiteral("Sicherer Speicher nicht verfügbar"));
        co_return storage;
    }

    // Only a storage that was obtained is kept. After a failure the next call asks appStacks()
    // again, so a folder set later can still help.
    std::shared_ptr<SecureStorage> loaded()
    {
        if (!m_storage) {
            if (const AppStacks *stacks = appStacks())
                m_storage = stacks->secureStorage();
        }
        return m_storage;
    }

    std::shared_ptr<SecureStorage> m_storage;
};

class LatePdfDocuments final : public PdfDocuments {
public:
    QCoro::Task<void> print(QByteArray pdf, QString documentName, KeptFileAccess access, QWidget *parent) override
    {
        // A throw from required() happens inside the coroutine, so the caller sees it when
        // awaiting the task, not at the call.
        const std::shared_ptr<PdfDocuments> documents = required();
        co_await documents->print(std::move(pdf), std::move(documentName), access, parent);
    }

    QCoro::Task<bool> save(QByteArray pdf, QString fileName, std::optional<QRect> anchor, KeptFileAccess access,
                           QWidget *parent) override
    {
        const std::shared_ptr<PdfDocuments> documents = required();
        const bool saved = co_await documents->save(std::move(pdf), std::move(fileName), anchor, access, parent);
        co_return saved;
    }

    // Has no task to carry an error, so without the module it silently shows nothing.
    void preview(QByteArray pdf, QString title, QWidget *parent) override
    {
        if (const std::shared_ptr<PdfDocuments> documents = loaded())
            documents->preview(std::move(pdf), std::move(title), parent);
    }

    // Even this query loads the module if nothing has done so yet.
    [[nodiscard]] bool canPrint() const override
    {
        const std::shared_ptr<PdfDocuments> documents = loaded();
        return documents && documents->canPrint();
    }

private:
    std::shared_ptr<PdfDocuments> required() const
    {
        std::shared_ptr<PdfDocuments> documents = loaded();
        if (!documents)
            throw PdfDocumentError(missingPdfText());
        return documents;
    }

    std::shared_ptr<PdfDocuments> loaded() const
    {
        if (!m_documents) {
            if (const AppStacks *stacks = appStacks())
                m_documents = stacks->pdfDocuments();
        }
        return m_documents;
    }

    // Mutable because the const canPrint() may be the first call and fills it.
    mutable std::shared_ptr<PdfDocuments> m_documents;
};

// The module's client, made with the first exchange: a start that sends
// nothing before its first frame does not open QtNetwork before it.
class LateHttpClient final : public HttpClient {
public:
    std::unique_ptr<HttpExchange> send(const HttpRequest &request) override
    {
        // Tested before the client is made, so a send after close() cannot load the module or open
        // a new client. Callers must expect null here and when the module cannot be loaded.
        if (m_closed)
            return nullptr;
        if (!m_client) {
            const AppStacks *stacks = appStacks();
            if (!stacks)
                return nullptr;
            m_client = stacks->httpClient();
        }
        return m_client->send(request);
    }

    void close() override
    {
        // Remembered here as well, because close() may come before the first send, when there is
        // no client to tell.
        m_closed = true;
        if (m_client)
            m_client->close();
    }

    [[nodiscard]] bool isBusy() const override { return m_client && m_client->isBusy(); }

private:
    std::shared_ptr<HttpClient> m_client;
    bool m_closed = false;
};

} // namespace stacks_loader_detail

std::shared_ptr<HttpClient> makeHttpClient()
{
    return std::make_shared<stacks_loader_detail::LateHttpClient>();
}

// Call this before the first use. If folder A failed, setting B allows one more attempt, while
// setting A again does not; after a successful load the new folder has no effect.
void setAppStacksDir(const QString &dir)
{
    StacksModule &module = stacksModule();
    const QMutexLocker lock(&module.mutex);
    // A folder that failed is not tried again, another one is.
    if (module.dir != dir && !module.stacks)
        module.tried = false;
    module.dir = dir;
}

const AppStacks *appStacks()
{
    StacksModule &module = stacksModule();
    // Held during the whole load, so threads arriving meanwhile wait and get the finished table.
    // QMutex is not recursive by default, so the module's entry function must not call back into
    // appStacks().
    const QMutexLocker lock(&module.mutex);
    if (!module.tried) {
        module.tried = true;
        module.library = std::make_unique<QLibrary>(QDir(moduleDir(module.dir)).filePath(QStringLiteral("libapp_stacks.so")));
        module.stacks = loadModule(module.library.get());
    }
    return module.stacks;
}

// Only looks at the state and never starts a load, unlike appStacks().
bool appStacksLoaded()
{
    StacksModule &module = stacksModule();
    const QMutexLocker lock(&module.mutex);
    return module.stacks != nullptr;
}

std::shared_ptr<SecureStorage> makeLateSecureStorage()
{
    return std::make_shared<stacks_loader_detail::LateSecureStorage>();
}

std::shared_ptr<PdfDocuments> makeLatePdfDocuments()
{
    return std::make_shared<stacks_loader_detail::LatePdfDocuments>();
}

// The functions that core/stacks defines for tests and tools, here through the module.

std::optional<QrModules> encodeQrModules(const QString &text, QrErrorLevel level)
{
    const AppStacks *stacks = appStacks();
    // Without the module the result is nullopt, so a caller cannot tell that case from an empty
    // answer of the module itself.
    return stacks ? stacks->encodeQr(text, level) : std::nullopt;
}

std::optional<QImage> prepareQrSearchImage(const QByteArray &bytes)
{
    const AppStacks *stacks = appStacks();
    return stacks ? stacks->prepareQrSearch(bytes) : std::nullopt;
}

std::optional<QString> decodeQrImageBytes(const QByteArray &bytes)
{
    const AppStacks *stacks = appStacks();
    return stacks ? stacks->decodeQr(bytes) : std::nullopt;
}

QImage renderSvgPicture(const QByteArray &svg, int pixels)
{
    const AppStacks *stacks = appStacks();
    return stacks ? stacks->svgPicture(svg, pixels) : QImage();
}

QWidget *createPdfDocumentView(const QByteArray &pdf, QWidget *parent, std::function<void()> onUnreadable)
{
    if (const AppStacks *stacks = appStacks())
        return stacks->pdfDocumentView(pdf, parent, std::move(onUnreadable));
    // Without the module the view is empty and says so at once.
    auto *empty = new QWidget(parent);
    // Queued so that the callback runs from the event loop, after the caller has received the
    // widget. Using the widget as context drops the call if it is destroyed first.
    if (onUnreadable)
        QMetaObject::invokeMethod(empty, std::move(onUnreadable), Qt::QueuedConnection);
    return empty;
}
