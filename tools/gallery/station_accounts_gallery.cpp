/*
 * Renders the booking dialog and one person's accounts into images, with real widgets that load
 * from a local HTTP server. StationAccountsBackend registers the replies and overrides the API
 * client and the clock in its scope, and the widgets get both from there. The render function
 * shows a window, waits for the loaded entries where a person's view is part of the page, then
 * opens and fills the dialog if the page asks for it. The event loop has to run between showing
 * and grabbing, because the replies arrive asynchronously. Ids are shared between the routes, the
 * sample data and the widgets' inputs, so they have to change together.
 */
#include "gallery/station_accounts_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/divider.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "features/admin/station_accounts/booking_dialog.h"
#include "features/admin/station_accounts/person_accounts_view.h"

#include "support/http_test_server.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A fixed day keeps the pictures the same on each run. It lies after the newest entry, 3 March,
// and before the end of the projection, 31 March.
const QDate kStationAccountsToday(2025, 3, 10);
constexpr int kPersonPanelWidth = 420;

// The organization id 3 is the one in the server's routes and in the widgets' inputs. The sort
// order simply follows the id.
AccountTypeDto galleryType(qint64 id, const QString &code, const QString &name, const QString &color, bool payable)
{
    AccountTypeDto t;
    t.id = id;
    t.organizationId = 3;
    t.code = code;
    t.name = name;
    t.color = color;
    t.payable = payable;
    t.sortOrder = id;
    return t;
}

// The order matters: galleryBalances() pairs these types with its minutes by index.
QList<AccountTypeDto> galleryTypes()
{
    return {galleryType(1, u"UEBERSTUNDEN"_s, u"Überstunden"_s, u"#1E7FE6"_s, true),
            galleryType(2, u"URLAUB"_s, u"Urlaub"_s, u"#34A65F"_s, false),
            galleryType(3, u"NACHT_GUT"_s, u"Nachtgutstunden"_s, u"#4A6A8A"_s, false)};
}

Json galleryBalances()
{
    const QList<AccountTypeDto> types = galleryTypes();
    // One value for each account type, in the order of galleryTypes(): 12:30 h, 160 h and minus 2
    // h. The loop runs over the types, so a further type needs a further value here or the array
    // is read past its end.
    const qint64 minutes[] = {750, 9600, -120};
    Json array = Json::array();
    for (int i = 0; i < types.size(); ++i) {
        AccountBalanceDto b;
        b.accountType = types.at(i);
        b.balanceMinutes = minutes[i];
        // Only the first account changes until the end of the month: 750 + 480 = 1230 minutes. For
        // the others the projection equals the balance.
        b.projectedMinutes = minutes[i] + (i == 0 ? 480 : 0);
        b.projectedUntil = QDate(2025, 3, 31);
        array.push_back(b.toJson());
    }
    return array;
}

Json galleryEntry(qint64 id, QDate date, qint64 minutes, AccountEntryKind kind, std::optional<QString> comment)
{
    AccountEntryDto e;
    e.id = id;
    e.accountTypeId = 1;
    e.userId = 100;
    e.date = date;
    e.minutes = minutes;
    e.kind = kind;
    e.comment = std::move(comment);
    e.createdAt = QDateTime(date, QTime(8, 0), Qt::UTC);
    // The automatic night credit is the one kind here that no person created, so it keeps an empty
    // creator.
    if (kind != AccountEntryKind::AutoNightCredit)
        e.createdBy = UserRef{7, u"Lea Leitner"_s, std::nullopt};
    return e.toJson();
}

// Newest first. The four amounts add up to the balance of the first account: 1770 - 600 + 60 - 480
// = 750 minutes, so a changed amount needs a changed balance. The render function waits for the
// entry with id 14.
Json galleryEntries()
{
    return Json::array({galleryEntry(14, QDate(2025, 3, 3), -480, AccountEntryKind::Adjustment, u"Doppelt erfasst"_s),
                        galleryEntry(13, QDate(2025, 2, 28), 60, AccountEntryKind::AutoNightCredit, std::nullopt),
                        galleryEntry(12, QDate(2025, 2, 14), -600, AccountEntryKind::Payout, u"Auszahlung Februar"_s),
                        galleryEntry(11, QDate(2025, 1, 31), 1770, AccountEntryKind::Adjustment, u"Übertrag 2024"_s)});
}

// The server is declared before the scope and so outlives it when both are destroyed; the client
// in the scope points at the server's address.
struct StationAccountsBackend {
    HttpTestServer server;
    ProviderScope scope;

    StationAccountsBackend()
    {
        Json types = Json::array();
        for (const AccountTypeDto &t : galleryTypes())
            types.push_back(t.toJson());
        server.on("GET", u"/api/organizations/3/account-types"_s, HttpTestServer::Reply::json(types));
        server.on("GET", u"/api/organizations/3/users/100/accounts"_s, HttpTestServer::Reply::json(galleryBalances()));
        // The type is a placeholder in the path, so whichever account is opened gets the same four
        // entries.
        server.on("GET", u"/api/organizations/3/users/100/accounts/:type/entries"_s,
                  HttpTestServer::Reply::json(galleryEntries()));
        scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
        scope.overrideWithValue(clockProvider,
                                ProgramClock([] { return QDateTime(kStationAccountsToday, QTime(10, 0)); }));
    }
};

// Lets pending events, late replies and repaints run before a picture is taken. The condition is
// never true, so the wait uses up its full 300 ms on each call, and its result carries no
// information.
void settleGallery()
{
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    Q_UNUSED(testing_support::waitUntil([] { return false; }, 300));
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
}

// The person's view as the section shows it: a side panel on wide windows, the page on narrow ones.
QWidget *personPage(StationAccountsBackend &backend, QWidget &window, QSize windowSize)
{
    // A wide window passes a callback that does nothing, a narrow one an empty std::function. The
    // view can tell the two apart by testing the function.
    auto *view = new PersonAccountsView(backend.scope, {.organizationId = 3, .userId = 100,
                                                        .displayName = u"Anna Huber"_s,
                                                        .onClose = isWideWidth(windowSize.width()) ? std::function<void()>([] {}) : std::function<void()>()});
    QPalette panel = view->palette();
    panel.setColor(QPalette::Window, Qt::white);
    view->setPalette(panel);
    // Without this a child widget does not paint its palette's window colour, and the page
    // background would show through the white panel.
    view->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch pushes the divider and the 420 pixel panel to the right edge; a narrow window
    // gives the view its full width instead.
    if (isWideWidth(windowSize.width())) {
        row->addStretch(1);
        row->addWidget(divider(Qt::Vertical));
        view->setFixedWidth(kPersonPanelWidth);
    }
    row->addWidget(view, isWideWidth(windowSize.width()) ? 0 : 1);
    return view;
}

} // namespace

QStringList stationAccountsGalleryPages()
{
    return {u"admin-booking-dialog"_s, u"admin-booking-dialog-group"_s, u"admin-person-accounts"_s};
}

QImage renderStationAccountsGalleryPage(const QString &page, QSize windowSize)
{
    using namespace testing_support;
    if (!stationAccountsGalleryPages().contains(page))
        return {};
    // Declared before the window, so the widgets are gone before the scope and the server they
    // use.
    StationAccountsBackend backend;
    QWidget window;
    window.resize(windowSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesignTokens::of().pageBackground());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    const bool group = page == u"admin-booking-dialog-group"_s;
    // One person's booking opens from their view; a group's from the station's table, left out here.
    if (!group) {
        QWidget *view = personPage(backend, window, windowSize);
        window.show();
        // This button can appear only once the entries have been loaded, so it marks the view as
        // filled. After 10 seconds without it the page gives up with a null image.
        if (!waitForWidget(view, u"delete-entry-14"_s, 10000))
            return {};
    } else {
        window.show();
    }
    if (page == u"admin-person-accounts"_s) {
        settleGallery();
        return window.grab().toImage();
    }
    BookingPeople people{.label = u"Anna Huber"_s, .userIds = {100}};
    // The number in the label is plain text and has to match the count of user ids, four here.
    if (group)
        people = {.label = u"4 ausgewählte Personen der Station Interne 3"_s, .userIds = {100, 101, 102, 103}};
    // The group starts on account type 2 and the single person on type 1, both ids from
    // galleryTypes().
    ModalOverlay *overlay = openBookingDialog(
        &window, backend.scope, {.accountTypes = galleryTypes(), .organizationId = 3, .people = people,
                                 .initialAccountTypeId = group ? std::optional<qint64>(2) : std::optional<qint64>(1)});
    if (!overlay)
        return {};
    // The steps are joined with &&, so the first one that fails stops the rest. For one person the
    // payout kind is chosen before the amount is typed; the group keeps the dialog's initial kind
    // and adds a comment.
    const bool typed = group ? typeIntoNamed(&window, u"booking-minutes"_s, u"200"_s)
                                   && typeIntoNamed(&window, u"booking-comment"_s, u"Urlaubskontingent 2026"_s)
                             : clickNamed(&window, u"booking-kind-PAYOUT"_s)
                                   && typeIntoNamed(&window, u"booking-minutes"_s, u"12,5"_s);
    if (!typed) {
        qWarning("%s: the dialog did not take the input", qPrintable(page));
        return {};
    }
    settleGallery();
    QImage image = window.grab().toImage();
    // Comes after the grab, or the dialog would be missing from the picture, and while the window
    // and the backend still exist.
    overlay->dismiss();
    return image;
}

void registerStationAccountsGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, stationAccountsGalleryPages(), renderStationAccountsGalleryPage);
}
