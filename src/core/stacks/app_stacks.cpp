/*
 * Fills the function table with the implementations linked into this binary, so callers reach them
 * through pointers alone. The three service entries create a new object on each call and leave its
 * ownership to the caller.
 */
#include "core/stacks/app_stacks.h"

#include "core/platform/pdf_documents.h"
#include "core/qr/qr_encoder.h"
#include "core/qr/qr_image_decoder.h"
#include "core/stacks/keychain_secure_storage.h"
#include "core/stacks/qt_http_client.h"
#include "core/stacks/qt_pdf_documents.h"
#include "core/widgets/svg_picture.h"

const AppStacks &linkedAppStacks()
{
    // Built once, on the first call, and then kept, so the returned reference stays valid until
    // static destruction.
    static const AppStacks stacks = [] {
        AppStacks table;
        table.httpClient = []() -> std::shared_ptr<HttpClient> { return std::make_shared<QtHttpClient>(); };
        table.secureStorage = []() -> std::shared_ptr<SecureStorage> { return std::make_shared<KeychainSecureStorage>(); };
        table.pdfDocuments = []() -> std::shared_ptr<PdfDocuments> { return std::make_shared<QtPdfDocuments>(); };
        table.pdfDocumentView = &createPdfDocumentView;
        table.encodeQr = &encodeQrModules;
        table.prepareQrSearch = &prepareQrSearchImage;
        table.decodeQr = &decodeQrImageBytes;
        table.svgPicture = &renderSvgPicture;
        return table;
    }();
    return stacks;
}
