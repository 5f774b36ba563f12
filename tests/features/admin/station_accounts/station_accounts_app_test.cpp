// The station's accounts in the whole signed-in program: a lead of the
// selected station reaches the section at "/admin/accounts", opens the
// takeover, takes over one balance, and is back at the table with the new
// balance; a refused takeover says why and keeps the page with its values.

#include "core/theme/design_tokens.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/raw_paste_line_edit.h"
#include "features/admin/station_accounts/balance_takeover_view.h"
#include "features/admin/station_accounts/station_accounts_section.h"

#include "support/app_fixture.h"
#include "support/grid_helpers.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QImage>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <nlohmann/json.hpp>

namespace station_accounts_app_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

Json typeJson(qint64 id, const char *code, const char *name)
{
    AccountTypeDto type;
    type.id = id;
    type.organizationId = 3;
    type.code = QString::fromLatin1(code);
    type.name = QString::fromUtf8(name);
    type.sortOrder = id;
    return type.toJson();
}

Json rowsJson(qint64 overtime)
{
    StationAccountRowDto anna{.userId = 4, .displayName = u"Anna Huber"_s, .balances = {}};
    anna.balances.append({.accountTypeId = 2, .code = u"UEBERSTUNDEN"_s, .balanceMinutes = overtime,
                          .projectedMinutes = overtime});
    StationAccountRowDto ben{.userId = 5, .displayName = u"Ben Maier"_s, .balances = {}};
    return Json::array({anna.toJson(), ben.toJson()});
}

Json madeEntry(qint64 id, qint64 userId)
{
    AccountEntryDto entry;
    entry.id = id;
    entry.userId = userId;
    entry.accountTypeId = 1;
    entry.date = QDate(2025, 3, 10);
    entry.minutes = 480;
    entry.kind = AccountEntryKind::Allotment;
    entry.createdAt = QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC);
    return entry.toJson();
}

// What is not dimmed by the topmost dialog's layer, which lies over the whole
// window and the navigation in its bottom left corner (bar or rail) too: hit
// there and darker than the canvas. Empty when all is.
QString undimmed(QWidget *window)
{
    ModalOverlay *overlay = ModalOverlay::topmostOverlay(window);
    if (!overlay || overlay->geometry() != window->rect())
        return u"no layer over the whole window"_s;
    const QPoint corner(4, window->height() - 4);
    QWidget *atCorner = window->childAt(corner);
    if (atCorner != overlay && !overlay->isAncestorOf(atCorner))
        return u"corner hits "_s + (atCorner ? atCorner->objectName() : QString());
    const QImage shown = window->grab().toImage();
    const int canvas = qGray(DesignTokens::of().canvas().rgb());
    if (qGray(shown.pixel(corner)) >= canvas - 30)
        return u"corner bright: "_s + shown.pixelColor(corner).name();
    return {};
}

} // namespace

class StationAccountsAppTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void aLeadTakesOverABalance();
    void aRefusedTakeoverSaysWhyAndStays();
    void aBulkBookingStaysOpenUntilItsAnswer_data();
    void aBulkBookingStaysOpenUntilItsAnswer();
    void aDialogOverAPageDimsTheNavigation_data();
    void aDialogOverAPageDimsTheNavigation();
    void headersTakeTheRoomAndNamesStayApart();
    void everyTakeoverColumnIsInReachWhenNarrow();

private:
    // A lead of station 7 at the section, three account types, the given rows.
    StationAccountsSection *openSection(AppFixture &app, const Json &rows, QSize size);
};

StationAccountsSection *StationAccountsAppTest::openSection(AppFixture &app, const Json &rows, QSize size)
{
    FixtureUser lead;
    lead.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    app.signIn(lead);
    app.setNow(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    app.server().on("GET", u"/api/organizations/3/account-types"_s,
                    Reply::json(Json::array({typeJson(1, "URLAUB", "Urlaub"), typeJson(2, "UEBERSTUNDEN", "Überstunden"),
                                             typeJson(3, "NACHT_GUT", "Nachtgutstunden")})));
    app.server().on("GET", u"/api/stations/7/accounts"_s, Reply::json(rows));
    if (!app.start(u"/admin/accounts"_s, size))
        return nullptr;
    auto *section = qobject_cast<StationAccountsSection *>(app.waitForScreen(u"station-accounts-section"_s));
    if (!section || !waitUntil([&] { return section->table() && section->table()->content().rows.size() == qsizetype(rows.size()); }))
        return nullptr;
    return section;
}

void StationAccountsAppTest::aLeadTakesOverABalance()
{
    AppFixture app;
    FixtureUser lead;
    lead.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    app.signIn(lead);
    app.setNow(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    app.server().on("GET", u"/api/organizations/3/account-types"_s,
                    Reply::json(Json::array({typeJson(1, "URLAUB", "Urlaub"), typeJson(2, "UEBERSTUNDEN", "Überstunden")})));
    app.server().onSequence("GET", u"/api/stations/7/accounts"_s, {Reply::json(rowsJson(480)), Reply::json(rowsJson(600))});
    app.server().on("POST", u"/api/stations/7/account-balances"_s, Reply::json(201, Json::array()));
    QVERIFY(app.start(u"/admin/accounts"_s, QSize(1280, 820)));
    auto *section = qobject_cast<StationAccountsSection *>(app.waitForScreen(u"station-accounts-section"_s));
    QVERIFY(section);
    QVERIFY(waitUntil([&] { return section->table() && section->table()->content().rows.size() == 2; }));

    // A layout decided again may leave its old content for a moment: the shown button is clicked.
    QVERIFY(waitUntil([&] { return clickNamed(section, u"balance-takeover-open"_s); }));
    auto *view = qobject_cast<BalanceTakeoverView *>(app.waitForScreen(u"balance-takeover"_s));
    QVERIFY(view);
    auto *page = qobject_cast<DetailPage *>(waitForWidget(app.window(), u"detail-page"_s));
    QVERIFY(page);
    QCOMPARE(page->title(), u"Konten der Station · Stände erfassen"_s);
    QVERIFY(typeInto(view->cell(4, 2), u"10"_s));
    QVERIFY(clickNamed(view, u"takeover-submit"_s));
    QWidget *confirm = waitForWidget(app.window(), u"takeover-confirm"_s);
    QVERIFY(confirm && clickNamed(confirm, u"takeover-confirm-submit"_s));
    QVERIFY(waitUntil([&] {
        return app.snackText() == u"Übernommen – 1 Buchung „Übernahme“ zum 10.03.2025 angelegt."_s;
    }));
    // The page has closed and the table shows the reloaded balance.
    QVERIFY(waitForWidgetGone(app.window(), u"balance-takeover"_s));
    QVERIFY(waitUntil([&] {
        const StationAccountBalanceDto *balance = section->table()->content().rows.first().balanceFor(2);
        return balance && balance->balanceMinutes == 600;
    }));
    QCOMPARE(app.location(), u"/admin/accounts"_s);
}

void StationAccountsAppTest::aRefusedTakeoverSaysWhyAndStays()
{
    AppFixture app;
    StationAccountsSection *section = openSection(app, rowsJson(480), QSize(1280, 820));
    QVERIFY(section);
    app.server().on("POST", u"/api/stations/7/account-balances"_s,
                    Reply::json(422, {{"code", "VALIDATION"}, {"message", "Der Stichtag liegt in einem gesperrten Monat."}}));
    QVERIFY(waitUntil([&] { return clickNamed(section, u"balance-takeover-open"_s); }));
    auto *view = qobject_cast<BalanceTakeoverView *>(app.waitForScreen(u"balance-takeover"_s));
    QVERIFY(view);
    QVERIFY(typeInto(view->cell(4, 2), u"10"_s));
    QVERIFY(clickNamed(view, u"takeover-submit"_s));
    QWidget *confirm = waitForWidget(app.window(), u"takeover-confirm"_s);
    QVERIFY(confirm && clickNamed(confirm, u"takeover-confirm-submit"_s));
    QVERIFY(waitUntil([&] { return app.snackText().contains(u"Der Stichtag liegt in einem gesperrten Monat."_s); }));
    QVERIFY(waitUntil([&] { return !view->isBusy(); }));
    QVERIFY(findWidget(app.window(), u"balance-takeover"_s));
    QCOMPARE(view->cell(4, 2)->text(), u"10"_s);
    QCOMPARE(app.server().count("GET", u"/api/stations/7/accounts"_s), 1);
}

// Neither Escape nor a tap on the dim layer closes the running bulk booking;
// its real outcome is reported. The layer covers the whole window, the
// navigation too.
void StationAccountsAppTest::aBulkBookingStaysOpenUntilItsAnswer_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("narrow") << QSize(400, 700);
    QTest::newRow("wide") << QSize(1280, 820);
}

void StationAccountsAppTest::aBulkBookingStaysOpenUntilItsAnswer()
{
    QFETCH(QSize, size);
    AppFixture app;
    StationAccountsSection *section = openSection(app, rowsJson(480), size);
    QVERIFY(section);
    app.server().on("POST", u"/api/organizations/3/account-entries/bulk"_s,
                    Reply::json(201, Json::array({madeEntry(90, 4), madeEntry(91, 5)})).delayed(600));
    QVERIFY(waitUntil([&] { return clickElement(section->table(), u"accounts-corner"_s, u"select-all-accounts"_s); }));
    QVERIFY(waitUntil([&] { return clickNamed(section, u"bulk-booking"_s); }));
    QWidget *dialog = waitForWidget(app.window(), u"booking-dialog"_s);
    QVERIFY(dialog);
    ModalOverlay *overlay = ModalOverlay::topmostOverlay(app.window());
    QVERIFY(overlay);
    // Written for a bug: at 400 the navigation stayed bright under the dim layer and looked usable.
    QCOMPARE(undimmed(app.window()), QString());

    QVERIFY(typeIntoNamed(dialog, u"booking-minutes"_s, u"8"_s));
    QVERIFY(clickNamed(dialog, u"confirm-booking"_s));
    QVERIFY(waitUntil([&] { return app.server().count("POST", u"/api/organizations/3/account-entries/bulk"_s) == 1; }));
    QVERIFY(pressKey(findWidget(dialog, u"booking-comment"_s), Qt::Key_Escape));
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(findWidget(app.window(), u"booking-dialog"_s));
    QVERIFY(waitUntil([&] { return app.snackText() == u"2 Buchungen erstellt."_s; }, 5000));
    QVERIFY(waitForWidgetGone(app.window(), u"booking-dialog"_s));
}

// Written for a bug: opened from a pushed page (a person's accounts, the
// takeover), a dialog's dim layer left the navigation bright below it.
void StationAccountsAppTest::aDialogOverAPageDimsTheNavigation_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("takeover");
    QTest::newRow("a person's booking, narrow") << QSize(400, 700) << false;
    QTest::newRow("takeover confirmation, narrow") << QSize(400, 700) << true;
    QTest::newRow("takeover confirmation, wide") << QSize(1280, 820) << true;
}

void StationAccountsAppTest::aDialogOverAPageDimsTheNavigation()
{
    QFETCH(QSize, size);
    QFETCH(bool, takeover);
    AppFixture app;
    StationAccountsSection *section = openSection(app, rowsJson(480), size);
    QVERIFY(section);
    // As the user goes: from the table to the page, and from its button to the dialog.
    if (takeover) {
        QVERIFY(waitUntil([&] { return clickNamed(section, u"balance-takeover-open"_s); }));
        auto *view = qobject_cast<BalanceTakeoverView *>(app.waitForScreen(u"balance-takeover"_s));
        QVERIFY(view);
        QVERIFY(typeInto(view->cell(4, 2), u"10"_s));
        QVERIFY(clickNamed(view, u"takeover-submit"_s));
        QVERIFY(waitForWidget(app.window(), u"takeover-confirm"_s));
    } else {
        QVERIFY(waitUntil([&] { return clickKey(section->table(), u"account-row-4"_s); }));
        QWidget *book = waitForWidget(app.window(), u"add-booking"_s);
        QVERIFY(book && waitUntil([&] { return book->isEnabled(); }));
        QVERIFY(clickNamed(app.window(), u"add-booking"_s));
        QVERIFY(waitForWidget(app.window(), u"booking-dialog"_s));
    }
    QVERIFY(findWidget(app.window(), u"detail-page"_s));
    (void)waitUntil([&] { return undimmed(app.window()).isEmpty(); });
    QCOMPARE(undimmed(app.window()), QString());
}

// Wide: the type columns share the free room, so "Nachtgutstunden" is not
// cut; two people named alike stay apart on a narrow window.
void StationAccountsAppTest::headersTakeTheRoomAndNamesStayApart()
{
    {
        AppFixture app;
        StationAccountsSection *section = openSection(app, rowsJson(480), QSize(1280, 820));
        QVERIFY(section);
        AccountsTable *table = section->table();
        QTRY_VERIFY(table->columnWidth() > AccountsTable::kColumnWidth);
        QCOMPARE(table->columnWidth(), (table->viewport()->width() - AccountsTable::kPersonWidthWide) / 3);
    }
    {
        // Narrow: the sideways bar lies below the rows, over none of them.
        AppFixture app;
        StationAccountsSection *section = openSection(app, rowsJson(480), QSize(400, 700));
        QVERIFY(section);
        AccountsTable *table = section->table();
        QScrollBar *bar = table->overlayScrollBar(Qt::Horizontal);
        QTRY_VERIFY(bar->isVisible());
        const QRect barRect(bar->mapTo(table, QPoint(0, 0)), bar->size());
        const QRect port(table->viewport()->mapTo(table, QPoint(0, 0)), table->viewport()->size());
        QVERIFY(!barRect.intersects(port));
        QVERIFY(table->rect().contains(barRect));
    }
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Room for "Alexander", not for the whole name.
    const int width = metrics.horizontalAdvance(u"Alexander Li"_s);
    const QStringList first = stationAccountsName(metrics, u"Alexander Lindner"_s, width);
    const QStringList second = stationAccountsName(metrics, u"Alexander Steiner"_s, width);
    QCOMPARE(first, (QStringList{u"Alexander"_s, u"Lindner"_s}));
    QCOMPARE(second, (QStringList{u"Alexander"_s, u"Steiner"_s}));
}

// Narrow: the grid is wider than the page; a sideways bar above the bottom bar
// scrolls it, whatever the number of people.
void StationAccountsAppTest::everyTakeoverColumnIsInReachWhenNarrow()
{
    Json rows = Json::array();
    for (int i = 0; i < 30; ++i) {
        StationAccountRowDto row{.userId = 10 + i, .displayName = u"Person %1"_s.arg(i, 2, 10, QLatin1Char('0')), .balances = {}};
        rows.push_back(row.toJson());
    }
    AppFixture app;
    StationAccountsSection *section = openSection(app, rows, QSize(400, 700));
    QVERIFY(section);
    QVERIFY(waitUntil([&] { return clickNamed(section, u"balance-takeover-open"_s); }));
    auto *view = qobject_cast<BalanceTakeoverView *>(app.waitForScreen(u"balance-takeover"_s));
    QVERIFY(view);
    QScrollBar *bar = view->sidewaysBar();
    QTRY_VERIFY(bar->isVisible());
    const QRect inWindow(bar->mapTo(app.window(), QPoint(0, 0)), bar->size());
    QVERIFY(app.window()->rect().contains(inWindow));
    bar->setValue(bar->maximum());
    QCOMPARE(view->gridArea()->horizontalScrollBar()->value(), bar->maximum());
    QVERIFY(bar->maximum() > 0);
    // Scrolled to the last accounts, each row still shows whose it is, level with its fields.
    QWidget *person = findWidget(view, u"takeover-person-10"_s);
    QVERIFY(person);
    QCOMPARE(person->visibleRegion(), QRegion(person->rect()));
    QWidget *last = view->cell(10, view->types().last().id);
    QVERIFY(!last->visibleRegion().isEmpty());
    QWidget *line = last->parentWidget()->parentWidget();  // field, its cell, the row
    QCOMPARE(person->mapTo(view, QPoint(0, 0)).y(), line->mapTo(view, QPoint(0, 0)).y());
    QCOMPARE(person->height(), line->height());
}

VELMORANTHIX_TEST_MAIN(StationAccountsAppTest)

} // namespace station_accounts_app_test
#include "station_accounts_app_test.moc"
