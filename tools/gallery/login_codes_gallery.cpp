/*
 * Opens the login code sheet over a nearly bare window, grabs the window while the sheet is up,
 * then closes the sheet through its own button. The codes are written as JSON and read by the
 * DTO's parser, so no server is needed. The event loop has to run between these steps, which
 * settle() does.
 */
#include "gallery/login_codes_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/models/json_utils.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "features/admin/login_codes/login_code_sheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The display code also goes into the QR payload, so the text and the picture agree. The expiry
// likewise stands both in the inner code object and beside it.
LoginCodeCreatedDto sample(qint64 id, const char *name, const char *code, const char *expires)
{
    const Json json = {
        {"code",
         {{"id", id}, {"kind", "PERSONAL_LOGIN"}, {"status", "ACTIVE"}, {"organizationId", 3}, {"stationId", 7},
          {"stationName", "Chirurgie 2 · Unfallchirurgie"}, {"displayName", name}, {"expiresAt", expires}}},
        {"secret", "gallery"},
        {"displayCode", code},
        {"qrPayload", std::string("velmoranthix://login?code=") + code + "&server=http%3A%2F%2Flocalhost%3A8080%2Fapi"},
        {"expiresAt", expires}};
    return LoginCodeCreatedDto::fromJson(json);
}

void settle()
{
    // Runs events for about 300 ms, in slices of at most 20 ms, so that the sheet can open or
    // close and paint.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

QStringList loginCodesGalleryPages()
{
    return {u"login-code-sheet"_s, u"login-code-sheet-list"_s};
}

QImage renderLoginCodesGalleryPage(const QString &page, QSize windowSize)
{
    if (!loginCodesGalleryPages().contains(page))
        return {};
    ProviderScope scope;
    QWidget window;
    window.resize(windowSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesignTokens::of().pageBackground());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(u"Stationsteam"_s), 0, Qt::AlignTop);
    window.show();
    QList<LoginCodeCreatedDto> codes{sample(41, "Eva Berger", "K7QM-2XPD-9HTR", "2026-04-09T21:59:00Z")};
    if (page == u"login-code-sheet-list") {
        codes.append(sample(42, "Paul Gruber-Hinterberger", "W3ZN-8CFA-M4LE", "2026-04-09T21:59:00Z"));
        codes.append(sample(43, "Lena Moser", "T9RB-5KVH-2QJX", "2026-04-09T21:59:00Z"));
    }
    // The 3 in the list title is plain text, so it has to change along with the codes appended
    // above.
    const QString title = codes.size() == 1 ? u"Login-Code für Eva Berger"_s : u"Login-Codes für 3 Mitglieder"_s;
    // The call returns while the sheet is still open, and the task is held until the function
    // ends.
    auto task = showLoginCodeSheet(&window, scope, codes, 3, title, u"eva.berger@example.at"_s);
    Q_UNUSED(task);
    settle();
    QImage picture = window.grab().toImage();
    // The picture is already taken. Closing the sheet and settling once more lets it finish before
    // the window and the scope are destroyed.
    if (QWidget *done = window.findChild<QWidget *>(u"login-code-done"_s))
        QMetaObject::invokeMethod(done, "click");
    settle();
    return picture;
}

void registerLoginCodesGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, loginCodesGalleryPages(), renderLoginCodesGalleryPage);
}
