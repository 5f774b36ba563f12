// The station's accounts section against the loopback server: the columns,
// the cells with their warnings and hints, taps through the grid's keys, the
// selection with its corner box and the bulk booking's labels, a member who
// leaves, where a person opens on wide and narrow windows, and the failed
// loads of either list.

#include "core/widgets/detail_page.h"
#include "core/widgets/state_views.h"
#include "features/admin/admin_providers.h"
#include "features/admin/station_accounts/person_accounts_view.h"
#include "features/admin/station_accounts/station_accounts_section.h"

#include "../station_accounts_env.h"
#include "support/grid_helpers.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace station_accounts_section_test {

using namespace testing_support;
using namespace station_accounts_env;
using namespace Qt::StringLiterals;
using Reply = HttpTestServer::Reply;

namespace {

// The ids in both paths, station 7 and organization 3, match the ones showSection() hands to the
// section. Change one without the other and the stubs no longer answer the section's requests.
const QString kRowsPath = u"/api/stations/7/accounts"_s;
const QString kTypesPath = u"/api/organizations/3/account-types"_s;

// The cap of 600 minutes is the limit the rows of cellsWarnAndHint() probe: 600 (10:00) gives no
// warning, 601 (10:01) does. The description is what the hover hint of this column's header shows.
AccountTypeDto cappedOvertime()
{
    AccountTypeDto type = accountType(2, u"Überstunden"_s);
    type.capMinutes = 600;
    type.description = u"Mehrstunden über dem Soll"_s;
    return type;
}

// Negative balances are allowed here, so -120 minutes stays without a warning, while the same
// value on kNight is expected to warn.
AccountTypeDto negativeHoliday()
{
    AccountTypeDto type = accountType(1, u"Urlaub"_s);
    type.allowNegative = true;
    return type;
}

// The false makes this the retired type: columnsFollowTheBalances() expects its column only once a
// member has a balance for type 3.
const AccountTypeDto kRetired = accountType(3, u"Altes Zeitkonto"_s, false);
const AccountTypeDto kNight = accountType(4, u"Nachtgutstunden"_s);

// Sorted by the section: Anna, Ben, cleo.
QList<StationAccountRowDto> threeMembers()
{
    // The order here is 102, 100, 101, not the order on screen. Tests that pick from this list
    // therefore get cleo as members[0], Anna as members[1] and Ben as members[2]. Only Ben has a
    // balance of type 1, which leaves Anna's cell in that column a dash.
    return {stationRow(102, u"cleo Wagner"_s, {stationBalance(4, 0)}),
            stationRow(100, u"Anna Huber"_s, {stationBalance(2, 480, 540), stationBalance(4, 0, 60)}),
            stationRow(101, u"Ben Maier"_s, {stationBalance(1, -120)})};
}

} // namespace

// Each test stubs the rows path first and shows the section afterwards, because showing it starts
// the loads. A later change of the data comes from the next reply of an onSequence() stub, fetched
// by invalidating stationAccountsProvider(7).
class StationAccountsSectionTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test. The shortened delays serve cellsWarnAndHint(), the one
    // test that hovers.
    void initTestCase()
    {
        StationAccountsEnv::prepareLook();
        shortenHoverTipDelays();
    }
    // Runs before every test and every data row, so request counts and stubbed sequences never
    // carry over. The account types are the same for all tests; only aFailedListOffersARetry()
    // stubs their path anew.
    void init()
    {
        m_env = std::make_unique<StationAccountsEnv>();
        m_env->server().on("GET", kTypesPath, Reply::json(typesJson({cappedOvertime(), negativeHoliday(), kRetired, kNight})));
    }
    // clear() only forgets the section and deletes nothing. The environment goes afterwards, so
    // m_section never refers to a section of the previous test.
    void cleanup()
    {
        m_section.clear();
        m_env.reset();
    }

    void withoutMembersBothButtonsAreOff()
    {
        // An empty list is a successful load: it leads to the empty state and a count of 0 in the
        // title, not to the error view.
        m_env->server().on("GET", kRowsPath, Reply::json(Json::array()));
        showSection();
        QVERIFY(waitForWidget(m_section, u"station-accounts-empty"_s));
        QCOMPARE(findWidget<EmptyState>(m_section, u"station-accounts-empty"_s)->title(), u"Noch niemand auf der Station"_s);
        QVERIFY(!findWidget(m_section, u"balance-takeover-open"_s)->isEnabled());
        QVERIFY(!findWidget(m_section, u"bulk-booking"_s)->isEnabled());
        QCOMPARE(findWidget<QLabel>(m_section, u"section-header-title"_s)->text(), u"Konten der Station (0)"_s);
    }

    // Rows by name regardless of case; types by sort order; a retired type only while someone holds it.
    void columnsFollowTheBalances()
    {
        // The first reply serves the initial load, the second the reload below. In the second
        // nobody has a balance of types 1, 2 or 4, yet their columns must stay; type 3 joins
        // because Anna now has 60 minutes on it.
        m_env->server().onSequence(
            "GET", kRowsPath,
            {Reply::json(rowsJson(threeMembers())),
             Reply::json(rowsJson({stationRow(100, u"Anna Huber"_s, {stationBalance(3, 60)}), stationRow(101, u"Ben Maier"_s)}))});
        AccountsTable *table = shownTable();
        QCOMPARE(columnIds(table), (QList<qint64>{1, 2, 4}));
        // Grid row 0 is the header and column 0 holds the people, so {1, 0} is the first person,
        // Anna, and {3, 0} the third, cleo.
        QCOMPARE(table->cellKey({1, 0}), u"account-row-100"_s);
        QCOMPARE(table->cellKey({3, 0}), u"account-row-102"_s);
        QCOMPARE(findWidget<QLabel>(m_section, u"section-header-title"_s)->text(), u"Konten der Station (3)"_s);
        m_env->scope().invalidate(stationAccountsProvider(7));
        // The drop from three rows to two shows that the second reply has reached the table; the
        // columns are compared only after that.
        QVERIFY(waitUntil([&] { return table->content().rows.size() == 2; }));
        QCOMPARE(columnIds(table), (QList<qint64>{1, 2, 3, 4}));
        QCOMPARE(table->rowAxis().extent(0), AccountsTable::kHeaderHeight);
        QCOMPARE(table->rowAxis().extent(1), AccountsTable::kRowHeight);
        // At least 132 wide; the room beside the person column is shared out.
        QVERIFY(table->columnWidth() >= AccountsTable::kColumnWidth);
        // Column 0 is the person column, so index 1 is the first account type. Its extent on the
        // axis must agree with the width the table reports.
        QCOMPARE(table->columnAxis().extent(1), table->columnWidth());
    }

    // Values are in minutes and shown as h:mm, so 601 becomes 10:01 and 90 becomes 1:30. The arrow
    // with the projection appears only where it differs from the balance.
    void cellsWarnAndHint_data()
    {
        QTest::addColumn<qint64>("typeId");
        QTest::addColumn<int>("balance");
        QTest::addColumn<int>("projected");
        QTest::addColumn<bool>("warns");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("hint");
        QTest::newRow("at the cap") << qint64(2) << 600 << 600 << false << u"10:00"_s
                                    << u"Saldo 10:00 h\nPrognose 10:00 h"_s;
        QTest::newRow("a minute over the cap")
            << qint64(2) << 601 << 601 << true << u"10:01"_s
            << u"Saldo 10:01 h\nPrognose 10:01 h\nObergrenze 10:00 h überschritten (R94)"_s;
        // The warning depends on the balance alone: a projection of 900 lies over the cap of 600,
        // but the balance of 480 does not, so neither a fill nor a line about the cap is expected.
        QTest::newRow("projection over the cap") << qint64(2) << 480 << 900 << false << u"8:00 → 15:00"_s
                                                 << u"Saldo 8:00 h\nPrognose 15:00 h"_s;
        QTest::newRow("negative where allowed") << qint64(1) << -120 << -120 << false << u"-2:00"_s
                                                << u"Saldo -2:00 h\nPrognose -2:00 h"_s;
        // The same -120 as in the row before, on a type without allowNegative: now the cell is
        // filled and the hint gains a third line.
        QTest::newRow("negative where not") << qint64(4) << -120 << -120 << true << u"-2:00"_s
                                            << u"Saldo -2:00 h\nPrognose -2:00 h\nNegativer Saldo"_s;
        QTest::newRow("zero on zero") << qint64(4) << 0 << 0 << false << u"0:00"_s << u"Saldo 0:00 h\nPrognose 0:00 h"_s;
        QTest::newRow("zero with a projection") << qint64(4) << 0 << 90 << false << u"0:00 → 1:30"_s
                                                << u"Saldo 0:00 h\nPrognose 1:30 h"_s;
    }

    // What the cell shows (its accessible name), its fill and its hover hint.
    void cellsWarnAndHint()
    {
        QFETCH(qint64, typeId);
        QFETCH(int, balance);
        QFETCH(int, projected);
        QFETCH(bool, warns);
        QFETCH(QString, shown);
        QFETCH(QString, hint);
        // One member with a single balance, so the tested cell is the only one in the grid with a
        // value.
        m_env->server().on("GET", kRowsPath,
                           Reply::json(rowsJson({stationRow(100, u"Anna Huber"_s, {stationBalance(typeId, balance, projected)})})));
        AccountsTable *table = shownTable();
        // Balance cells are keyed by user and then type, for example "account-100-2" for Anna's
        // overtime.
        const QString key = u"account-100-%1"_s.arg(typeId);
        const GridCell cell = table->cellForKey(key);
        QVERIFY(cell.isValid());
        // Only the end of the accessible name is compared, from the last ": " on; what stands
        // before the value is left open.
        QVERIFY(table->cellAccessibleName(cell).endsWith(u": "_s + shown));
        // A cell without a warning has an invalid colour as its fill, so validity alone tells the
        // two cases apart.
        QCOMPARE(table->cellFill(cell).isValid(), warns);
        QVERIFY(hoverKey(table, key));
        QVERIFY(waitUntil([&] { return table->toolTipFor({cell, {}}).text == hint; }));
    }

    // "–" takes no tap; a balance and the name open the person; the type's hint is its description.
    void dashCellsIgnoreTaps()
    {
        m_env->server().on("GET", kRowsPath, Reply::json(rowsJson(threeMembers())));
        AccountsTable *table = shownTable();
        // The click itself succeeds, since the cell exists; what matters is that no person is open
        // afterwards.
        QVERIFY(clickKey(table, u"account-100-1"_s));
        QVERIFY(!m_section->openUserId());
        QVERIFY(!table->cellTakesTaps(table->cellForKey(u"account-100-1"_s)));
        // Type 2 has a description and shows it. Type 4 has none, so its hint falls back to the
        // name.
        QCOMPARE(table->toolTipFor({table->cellForKey(u"account-type-2"_s), {}}).text, u"Mehrstunden über dem Soll"_s);
        QCOMPARE(table->toolTipFor({table->cellForKey(u"account-type-4"_s), {}}).text, u"Nachtgutstunden"_s);
        // The counterpart to the dash: the same row, but a cell with a balance, and the tap opens
        // Anna.
        QVERIFY(clickKey(table, u"account-100-2"_s));
        QCOMPARE(m_section->openUserId(), std::optional<qint64>(100));
    }

    // Some selected: mixed; the corner then selects everybody and next clears the selection.
    void theCornerBoxHasThreeStates()
    {
        m_env->server().on("GET", kRowsPath, Reply::json(rowsJson(threeMembers())));
        AccountsTable *table = shownTable();
        auto *bulk = findWidget<QPushButton>(m_section, u"bulk-booking"_s);
        QCOMPARE(table->cornerState(), Qt::Unchecked);
        // The click goes to the checkbox element inside the person cell, not to the cell as a
        // whole, which would open the person.
        QVERIFY(clickElement(table, u"account-row-101"_s, u"select-account-101"_s));
        QCOMPARE(table->cornerState(), Qt::PartiallyChecked);
        QVERIFY(!m_section->openUserId());  // the box is no tap on the row
        QCOMPARE(bulk->text(), u"Sammelbuchung (1)"_s);
        // From the mixed state, one of three, the click adds the missing two instead of clearing.
        // Only the next click, from three of three, goes back to none.
        QVERIFY(clickElement(table, u"accounts-corner"_s, u"select-all-accounts"_s));
        QCOMPARE(table->cornerState(), Qt::Checked);
        QCOMPARE(m_section->selection().size(), 3);
        QCOMPARE(bulk->text(), u"Sammelbuchung (3)"_s);
        QVERIFY(clickElement(table, u"accounts-corner"_s, u"select-all-accounts"_s));
        QCOMPARE(table->cornerState(), Qt::Unchecked);
        // With nobody selected the count disappears from the label altogether, rather than reading
        // (0), and the button is off.
        QCOMPARE(bulk->text(), u"Sammelbuchung"_s);
        QVERIFY(!bulk->isEnabled());
    }

    // The label has three cases: a single person is named, some are counted, and everybody gets a
    // wording of their own. With three members, two selected is still "some".
    void bulkBookingNamesThePeople_data()
    {
        QTest::addColumn<QList<qint64>>("selected");
        QTest::addColumn<QString>("label");
        QTest::newRow("one") << QList<qint64>{101} << u"Ben Maier"_s;
        QTest::newRow("two of three") << QList<qint64>{102, 100} << u"2 ausgewählte Personen"_s;
        QTest::newRow("all") << QList<qint64>{100, 101, 102} << u"Alle 3 Mitglieder der Station"_s;
    }

    // The dialog's label; after booking the count's message, and the selection stays.
    void bulkBookingNamesThePeople()
    {
        QFETCH(QList<qint64>, selected);
        QFETCH(QString, label);
        m_env->server().on("GET", kRowsPath, Reply::json(rowsJson(threeMembers())));
        Json created = Json::array();
        // The server answers with one created entry per selected person; the ids are shifted by
        // 1000, so person 101 gets entry 1101.
        for (qint64 id : selected)
            created.push_back(createdEntryJson(id + 1000, id));
        m_env->server().on("POST", u"/api/organizations/3/account-entries/bulk"_s, Reply::json(201, created));
        // The path for a single person answers with one entry object, the bulk path above with the
        // whole array. With both stubbed, every data row gets a fitting answer.
        m_env->server().on("POST", u"/api/organizations/3/users/:user/account-entries"_s, Reply::json(201, created[0]));
        AccountsTable *table = shownTable();
        for (qint64 id : selected)
            QVERIFY(clickElement(table, u"account-row-%1"_s.arg(id), u"select-account-%1"_s.arg(id)));
        QVERIFY(clickNamed(m_section, u"bulk-booking"_s));
        QWidget *dialog = waitForWidget(m_env->window(), u"booking-dialog"_s);
        QVERIFY(dialog);
        QCOMPARE(findWidget<QLabel>(dialog, u"booking-people"_s)->text(), label);
        QVERIFY(typeIntoNamed(dialog, u"booking-minutes"_s, u"1:00"_s));
        QVERIFY(clickNamed(dialog, u"confirm-booking"_s));
        // German needs the singular for one booking, so the expected message is chosen by the
        // number of people.
        const QString done = selected.size() == 1 ? u"1 Buchung erstellt."_s
                                                  : QString::number(selected.size()) + u" Buchungen erstellt."_s;
        QVERIFY(waitUntil([&] { return m_env->snackText() == done; }));
        // Only rows with several people look at the bulk request; for one person the test says
        // nothing about which path was used.
        if (selected.size() > 1) {
            const Json body = m_env->server().last("POST", u"/api/organizations/3/account-entries/bulk"_s)->json();
            QCOMPARE(body["userIds"].size(), std::size_t(selected.size()));
        }
        QCOMPARE(m_section->selection().size(), selected.size());
    }

    // A member who leaves drops out of the selection and the button's count.
    void aMemberWhoLeavesLeavesTheSelection()
    {
        // Kept in a variable so that the second reply can reuse members[1] and members[2], Anna
        // and Ben. The one who leaves is cleo, 102.
        const QList<StationAccountRowDto> members = threeMembers();
        m_env->server().onSequence("GET", kRowsPath,
                                   {Reply::json(rowsJson(members)), Reply::json(rowsJson({members[1], members[2]}))});
        AccountsTable *table = shownTable();
        QVERIFY(clickElement(table, u"account-row-102"_s, u"select-account-102"_s));
        QVERIFY(clickElement(table, u"account-row-101"_s, u"select-account-101"_s));
        m_env->scope().invalidate(stationAccountsProvider(7));
        QVERIFY(waitUntil([&] { return table->content().rows.size() == 2; }));
        // Selected were 102 and 101; after the reload only 101 is left. That is one of two rows,
        // so the corner box is mixed.
        QCOMPARE(m_section->selection(), QList<qint64>{101});
        QCOMPARE(findWidget<QPushButton>(m_section, u"bulk-booking"_s)->text(), u"Sammelbuchung (1)"_s);
        QCOMPARE(table->cornerState(), Qt::PartiallyChecked);
    }

    // Wide: the panel and the highlight follow the person across reloads, and come back with the row.
    void wideThePanelFollowsThePerson()
    {
        const QList<StationAccountRowDto> members = threeMembers();
        // Four replies for four loads: all three members; Aaron in place of cleo; cleo and Ben
        // without Anna; all three again. Each invalidate() below takes the next one, so steps and
        // replies must keep the same order.
        m_env->server().onSequence("GET", kRowsPath,
                                   {Reply::json(rowsJson(members)),
                                    Reply::json(rowsJson({members[1], members[2], stationRow(103, u"Aaron Berg"_s)})),
                                    Reply::json(rowsJson({members[0], members[2]})), Reply::json(rowsJson(members))});
        m_env->server().on("GET", u"/api/organizations/3/users/:user/accounts"_s, Reply::json(Json::array()));
        // Resized before the section is shown, so that it is wide from the start and the person
        // opens in the panel instead of on a page.
        m_env->window()->resize(1280, 820);
        AccountsTable *table = shownTable();
        QVERIFY(clickKey(table, u"account-row-100"_s));
        // A QPointer, because it turns null if the view is deleted. A panel rebuilt during the
        // reload would thus fail the comparison below.
        QPointer<PersonAccountsView> panel = m_section->panel();
        QVERIFY(panel);
        QCOMPARE(panel->width(), 420);
        QCOMPARE(table->content().openUserId, std::optional<qint64>(100));
        QCOMPARE(table->content().personWidth, AccountsTable::kPersonWidthWide);

        m_env->scope().invalidate(stationAccountsProvider(7));  // Anna is now the second row
        // Aaron sorts before Anna, which moves her from the first row to the second. The highlight
        // must follow her user id, not the row number.
        QVERIFY(waitUntil([&] { return table->content().rows.first().userId == 103; }));
        QCOMPARE(m_section->panel(), panel.data());  // the same view: nothing of it is lost
        QCOMPARE(table->content().openUserId, std::optional<qint64>(100));

        m_env->scope().invalidate(stationAccountsProvider(7));  // Anna has left
        // The size alone would do to notice the new list, which shrinks from three to two; the
        // first row, Ben, confirms that it is Anna who is missing.
        QVERIFY(waitUntil([&] { return table->content().rows.size() == 2 && table->content().rows.first().userId == 101; }));
        QVERIFY(!m_section->panel());
        QVERIFY(!table->content().openUserId);

        m_env->scope().invalidate(stationAccountsProvider(7));  // and is back
        // Nobody taps a row here: the panel returns because the section still remembers the person
        // while her row is absent.
        QVERIFY(waitUntil([&] { return m_section->panel() != nullptr; }));
        QCOMPARE(table->content().openUserId, std::optional<qint64>(100));
        // Closing, unlike leaving the station, makes the section forget the person, so
        // openUserId() is empty at the end.
        QVERIFY(clickNamed(m_section->panel(), u"person-accounts-close"_s));
        QVERIFY(waitUntil([&] { return !m_section->panel(); }));
        QVERIFY(!m_section->openUserId());
    }

    // Narrow: a page titled with the name, and no row highlighted.
    void narrowAPersonOpensAPage()
    {
        m_env->server().on("GET", kRowsPath, Reply::json(rowsJson(threeMembers())));
        m_env->server().on("GET", u"/api/organizations/3/users/:user/accounts"_s, Reply::json(Json::array()));
        m_env->window()->resize(600, 760);
        AccountsTable *table = shownTable();
        // The person column's width shows that the narrow layout is in force. Clicking earlier
        // could still meet the wide one, where a person opens beside the table.
        QVERIFY(waitUntil([&] { return table->content().personWidth == AccountsTable::kPersonWidthNarrow; }));
        QVERIFY(clickKey(table, u"account-row-101"_s));
        auto *page = qobject_cast<DetailPage *>(waitForWidget(m_env->window(), u"detail-page"_s));
        QVERIFY(page);
        QCOMPARE(page->title(), u"Konten · Ben Maier"_s);
        QVERIFY(qobject_cast<PersonAccountsView *>(page->body()));
        // The close button belongs to the panel beside the table; the same view used as a page's
        // body must not have it.
        QVERIFY(!page->findChild<QWidget *>(u"person-accounts-close"_s));
        QVERIFY(!table->content().openUserId);
        QVERIFY(!m_section->panel());
    }

    // Either list failing shows the error; its retry asks for both, and the table follows.
    void aFailedListOffersARetry_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("the rows") << kRowsPath;
        QTest::newRow("the account types") << kTypesPath;
    }
    void aFailedListOffersARetry()
    {
        QFETCH(QString, failing);
        m_env->server().on("GET", kRowsPath, Reply::json(rowsJson(threeMembers())));
        const Reply failure = Reply::json(500, {{"code", "INTERNAL"}, {"message", "Kaputt."}});
        const Reply types = Reply::json(typesJson({cappedOvertime(), negativeHoliday()}));
        const Reply rows = Reply::json(rowsJson(threeMembers()));
        // This stub comes after the general ones, for the same path as one of them: the first load
        // of the chosen list fails with 500, the retry gets valid data. The other list answers
        // normally throughout.
        m_env->server().onSequence("GET", failing, {failure, failing == kRowsPath ? rows : types});
        showSection();
        QVERIFY(waitForWidget(m_section, u"error-view"_s));
        QVERIFY(!findWidget(m_section, u"station-accounts-table"_s));
        // Counted before the retry, so that the comparisons at the end prove a new request for
        // both lists, including the one that had loaded without trouble.
        const int rowsAsked = m_env->server().count("GET", kRowsPath);
        const int typesAsked = m_env->server().count("GET", kTypesPath);
        QVERIFY(clickNamed(m_section, u"error-retry"_s));
        auto *table = qobject_cast<AccountsTable *>(waitForWidget(m_section, u"station-accounts-table"_s));
        QVERIFY(table);
        QVERIFY(waitUntil([&] { return table->content().rows.size() == 3; }));
        QVERIFY(m_env->server().count("GET", kRowsPath) > rowsAsked);
        QVERIFY(m_env->server().count("GET", kTypesPath) > typesAsked);
        QVERIFY(!findWidget(m_section, u"error-view"_s));
    }

    // The table stays through a reload that fails.
    void aFailedReloadKeepsTheTable()
    {
        m_env->server().onSequence("GET", kRowsPath,
                                   {Reply::json(rowsJson(threeMembers())),
                                    Reply::json(500, {{"code", "INTERNAL"}, {"message", "Kaputt."}})});
        // Held by a QPointer, so the second check of the table after the failure also notices if
        // the widget was deleted and replaced.
        QPointer<AccountsTable> table = shownTable();
        QVERIFY(table);
        m_env->scope().invalidate(stationAccountsProvider(7));
        QVERIFY(waitUntil([&] { return m_env->server().count("GET", kRowsPath) == 2; }));
        // The second request being counted does not mean its failure has been taken in. Without
        // this wait the checks below could pass on the state before the error.
        QVERIFY(waitUntil([&] { return m_env->scope().read(stationAccountsProvider(7)).hasError(); }));
        QVERIFY(table);
        QVERIFY(table->isVisible());
        QCOMPARE(table->content().rows.size(), 3);
        QVERIFY(!findWidget(m_section, u"error-view"_s));
    }

private:
    // Stubs must be in place before this call. Used directly by the tests that expect no table at
    // first: the empty station and the failed first load.
    void showSection()
    {
        m_section = m_env->show(new StationAccountsSection(m_env->scope(), 3, 7));
        QVERIFY(QTest::qWaitForWindowExposed(m_env->window()));
    }
    // Waits for the table and then for its first rows. Returns null if either fails to appear, so
    // it suits only tests whose first reply has at least one member.
    AccountsTable *shownTable()
    {
        showSection();
        auto *table = qobject_cast<AccountsTable *>(waitForWidget(m_section, u"station-accounts-table"_s));
        if (table && !waitUntil([&] { return !table->content().rows.isEmpty(); }))
            return nullptr;
        return table;
    }
    // The type ids from left to right, so comparing the list checks the order of the columns as
    // well as their presence.
    static QList<qint64> columnIds(const AccountsTable *table)
    {
        QList<qint64> ids;
        for (const AccountTypeDto &type : table->content().columns)
            ids.append(type.id);
        return ids;
    }

    std::unique_ptr<StationAccountsEnv> m_env;
    // Does not own the section: it becomes null by itself when the widget is destroyed.
    QPointer<StationAccountsSection> m_section;
};

VELMORANTHIX_TEST_MAIN(StationAccountsSectionTest)

} // namespace station_accounts_section_test
#include "station_accounts_section_test.moc"
