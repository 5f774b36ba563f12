// One person's accounts for the administrator, against the loopback server:
// the header's booking button, the chips and the shown account, the
// booking's first type, bookings with their delete button or lock, the
// deletion question, and failures.

#include "core/models/json_utils.h"
#include "core/repositories/account_providers.h"
#include "core/state/provider.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/state_views.h"
#include "features/accounts/widgets/account_tiles.h"
#include "features/admin/station_accounts/person_accounts_view.h"

#include "../station_accounts_env.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace person_accounts_view_test {

using namespace testing_support;
using namespace station_accounts_env;
using namespace Qt::StringLiterals;
using Reply = HttpTestServer::Reply;

namespace {

// The paths spell out organization 3 and user 100, so they must match the ids that showView()
// hands to the view. Segments such as :type and :id are placeholders: one registration answers
// every type or entry, and counting by the pattern adds them all up.
const QString kTypesPath = u"/api/organizations/3/account-types"_s;
const QString kBalancesPath = u"/api/organizations/3/users/100/accounts"_s;
const QString kEntriesPath = u"/api/organizations/3/users/100/accounts/:type/entries"_s;
const QString kDeletePath = u"/api/account-entries/:id"_s;

// Urlaub comes first in the type list but has no balance in the default replies. That keeps the
// first bookable type (1) different from the first shown account (2).
const AccountTypeDto kHoliday = accountType(1, u"Urlaub"_s);
const AccountTypeDto kOvertime = accountType(2, u"Überstunden"_s);
const AccountTypeDto kNight = accountType(3, u"Nachtgutschrift"_s);

// The default type 2 is the first account in the default balances, so these entries belong to the
// account shown before any tap.
AccountEntryDto entryOf(qint64 id, AccountEntryKind kind, qint64 minutes, QDate date, qint64 typeId = 2)
{
    AccountEntryDto entry = account_samples::entry({.id = id, .date = date, .minutes = minutes, .kind = kind});
    entry.accountTypeId = typeId;
    return entry;
}

} // namespace

// Each test registers its special replies first, then calls showView() and waits for named
// widgets. Qt Test runs init() and cleanup() around every test function and every data row, so no
// server reply, request count or view carries over.
class PersonAccountsViewTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { StationAccountsEnv::prepareLook(); }

    void init()
    {
        // A new environment brings a new server, which is why the request counts in the tests can
        // be compared with absolute numbers. The replies below are defaults that a test replaces
        // by registering the same method and path before the view is shown.
        m_env = std::make_unique<StationAccountsEnv>();
        HttpTestServer &server = m_env->server();
        server.on("GET", kTypesPath, Reply::json(typesJson({kHoliday, kOvertime, kNight})));
        // Balances are in minutes: 750 is 12 × 60 + 30 and appears as 12:30 h, -120 appears as
        // -2:00 h.
        server.on("GET", kBalancesPath,
                  Reply::json(balancesJson({account_samples::balanceOf(kOvertime, 750),
                                            account_samples::balanceOf(kNight, -120)})));
        server.on("GET", kEntriesPath, Reply::json(Json::array()));
        server.on("DELETE", kDeletePath, Reply::empty(204));
    }

    void cleanup()
    {
        // Clearing the QPointer only forgets the view, it deletes nothing. The environment is torn
        // down after it.
        m_view.clear();
        m_env.reset();
    }

    // Without accounts "Keine Konten"; booking stays possible and the account appears after it.
    void noAccountsStillBooksAndTheAccountAppears()
    {
        HttpTestServer &server = m_env->server();
        // The first load gets an empty list, the reload after the booking gets the Urlaub account.
        // The new chip therefore comes from this second reply and not from the minutes typed into
        // the dialog.
        server.onSequence("GET", kBalancesPath,
                          {Reply::json(Json::array()), Reply::json(balancesJson({account_samples::balanceOf(kHoliday, 480)}))});
        server.on("POST", u"/api/organizations/3/users/100/account-entries"_s,
                  Reply::json(201, createdEntryJson(77, account_samples::kMe)));
        showView();
        auto *empty = waitForWidget<EmptyState>(m_view, u"person-accounts-empty"_s);
        QVERIFY(empty);
        QCOMPARE(empty->title(), u"Keine Konten"_s);
        QVERIFY(!findWidget(m_view, u"person-account-chips"_s));
        auto *book = findWidget<QPushButton>(m_view, u"add-booking"_s);
        // The button becomes enabled only after the view has appeared, so the test waits before
        // clicking.
        QVERIFY(waitUntil([&] { return book->isEnabled(); }));

        QVERIFY(click(book));
        QWidget *dialog = waitForWidget(m_env->window(), u"booking-dialog"_s);
        QVERIFY(dialog);
        QVERIFY(typeIntoNamed(dialog, u"booking-minutes"_s, u"200"_s));
        QVERIFY(clickNamed(dialog, u"confirm-booking"_s));
        QVERIFY(waitUntil([&] { return m_env->snackText() == u"Buchung für Anna Huber erstellt."_s; }));
        QVERIFY(waitForWidget(m_view, u"person-account-1"_s));
        // Exactly two loads: the initial one and a single reload after the booking.
        QCOMPARE(server.count("GET", kBalancesPath), 2);
    }

    void allTypesDeactivatedDisableBooking()
    {
        // The false flag makes both types inactive. The balances still list accounts 2 and 3, so
        // chips appear although nothing can be booked.
        m_env->server().on("GET", kTypesPath,
                           Reply::json(typesJson({accountType(1, u"Urlaub"_s, false), accountType(2, u"Alt"_s, false)})));
        showView();
        QVERIFY(waitForWidget(m_view, u"person-account-2"_s));
        // A button that is still waiting for the types could be disabled too. Seeing the request
        // and letting the scope settle makes the check below speak about the loaded, all-inactive
        // list.
        QVERIFY(waitUntil([&] { return m_env->server().count("GET", kTypesPath) == 1; }));
        QVERIFY(settle(m_env->scope()));
        QVERIFY(!findWidget(m_view, u"add-booking"_s)->isEnabled());
    }

    // Untapped, the first account is shown but the dialog starts with the first active type;
    // after a tap it starts with the tapped one.
    void bookingStartsWithTheTappedTypeOnly()
    {
        showView();
        auto *overtime = waitForWidget<ChoiceChip>(m_view, u"person-account-2"_s);
        QVERIFY(overtime);
        QCOMPARE(overtime->text(), u"Überstunden 12:30 h"_s);
        QCOMPARE(findWidget<ChoiceChip>(m_view, u"person-account-3"_s)->text(), u"Nachtgutschrift -2:00 h"_s);
        QVERIFY(overtime->isChecked());
        // The shown account is 2, yet the dialog opens with Urlaub, which is type 1: a default
        // selection does not count as a choice.
        QCOMPARE(m_view->shownAccountTypeId(), 2);
        QCOMPARE(dialogFirstType(), u"Urlaub"_s);

        QVERIFY(clickNamed(m_view, u"person-account-3"_s));
        QVERIFY(waitUntil([&] { return m_view->shownAccountTypeId() == 3; }));
        QVERIFY(findWidget<ChoiceChip>(m_view, u"person-account-3"_s)->isChecked());
        QVERIFY(!findWidget<ChoiceChip>(m_view, u"person-account-2"_s)->isChecked());
        // The concrete path counts only the requests for account 3, whereas kEntriesPath would
        // also include the first load for account 2.
        QVERIFY(waitUntil([&] { return m_env->server().count("GET", u"/api/organizations/3/users/100/accounts/3/entries"_s) == 1; }));
        QCOMPARE(dialogFirstType(), u"Nachtgutschrift"_s);
    }

    // The chosen account gone from a reload: the first is shown, the choice kept; back again, it is shown again.
    void shownAccountFallsBackWithoutLosingTheChoice()
    {
        const Json both = balancesJson({account_samples::balanceOf(kOvertime, 750), account_samples::balanceOf(kNight, -120)});
        // Three loads are played in order: both accounts, Überstunden alone, then both again. Each
        // invalidate() below moves on to the next reply.
        m_env->server().onSequence("GET", kBalancesPath,
                                   {Reply::json(both), Reply::json(balancesJson({account_samples::balanceOf(kOvertime, 750)})),
                                    Reply::json(both)});
        showView();
        QVERIFY(waitForWidget(m_view, u"person-account-3"_s));
        QVERIFY(clickNamed(m_view, u"person-account-3"_s));
        QCOMPARE(m_view->shownAccountTypeId(), 3);

        // The owner is the key of the provider, so it must hold the same organization and user as
        // the view. With another pair the invalidation would not reach the balances shown here.
        const AccountOwner owner{account_samples::kOrganization, account_samples::kMe};
        m_env->scope().invalidate(userAccountsProvider(owner));
        QVERIFY(waitUntil([&] { return m_view->shownAccountTypeId() == 2; }));
        // Shown and chosen account are separate values: 2 is on display while 3 stays remembered,
        // which lets the third reply bring it back without a tap.
        QCOMPARE(m_view->chosenAccountTypeId(), 3);
        // Waiting for the chip to go ensures that the second reply has reached the screen before
        // the third load is started.
        QVERIFY(waitForWidgetGone(m_view, u"person-account-3"_s));

        m_env->scope().invalidate(userAccountsProvider(owner));
        QVERIFY(waitUntil([&] { return m_view->shownAccountTypeId() == 3; }));
    }

    void accountWithoutBookingsSaysSo()
    {
        showView();
        auto *heading = waitForWidget<QLabel>(m_view, u"person-entries-heading"_s);
        QVERIFY(heading);
        // An empty list still gets its heading with a count of zero, and the hint stands below the
        // account card instead of replacing it.
        QCOMPARE(heading->text(), u"Buchungen (0)"_s);
        QCOMPARE(findWidget<QLabel>(m_view, u"person-entries-empty"_s)->text(),
                 u"Noch keine Buchungen auf diesem Konto."_s);
        QVERIFY(m_view->findChild<AccountOverviewCard *>());
    }

    // Manual bookings can be deleted; automatic ones and kinds this client does not know are locked.
    void onlyManualBookingsCanBeDeleted_data()
    {
        // The kind is a plain string as the server sends it, so a row can also name a kind that
        // has no enum value.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("deletable");
        QTest::newRow("allotment") << u"ALLOTMENT"_s << true;
        QTest::newRow("adjustment") << u"ADJUSTMENT"_s << true;
        QTest::newRow("payout") << u"PAYOUT"_s << true;
        QTest::newRow("night credit") << u"AUTO_NIGHT_CREDIT"_s << false;
        QTest::newRow("absence debit") << u"ABSENCE_DEBIT"_s << false;
        QTest::newRow("reversal") << u"REVERSAL"_s << false;
        QTest::newRow("unknown kind") << u"CARRY_OVER"_s << false;
    }

    void onlyManualBookingsCanBeDeleted()
    {
        QFETCH(QString, kind);
        QFETCH(bool, deletable);
        // The entry is built with a valid kind and then overwritten in the JSON, because an
        // unknown kind cannot be expressed through AccountEntryKind.
        Json entry = entryOf(5, AccountEntryKind::Adjustment, 60, QDate(2025, 3, 1)).toJson();
        entry["kind"] = kind.toStdString();
        m_env->server().on("GET", kEntriesPath, Reply::json(Json::array({entry})));
        showView();
        QVERIFY(waitForWidget(m_view, u"person-entry-5"_s));
        QCOMPARE(findWidget<QLabel>(m_view, u"person-entries-heading"_s)->text(), u"Buchungen (1)"_s);
        // A missing widget is found as null, so the two lookups show which one the row carries.
        // Each data row expects exactly one: the delete button or the lock.
        auto *remove = findWidget<QToolButton>(m_view, u"delete-entry-5"_s);
        auto *lock = findWidget<QLabel>(m_view, u"locked-entry-5"_s);
        QCOMPARE(bool(remove), deletable);
        QCOMPARE(bool(lock), !deletable);
        if (remove)
            QCOMPARE(toolTipAsRead(remove->toolTip()), u"Buchung löschen"_s);
        if (lock)
            QCOMPARE(toolTipAsRead(lock->toolTip()), u"Automatische Buchung – wird über den Monatsabschluss korrigiert."_s);
    }

    void deletionAsksThenDeletesAndTheListReloads()
    {
        // -480 minutes are -8 × 60, which the question shows as -8:00 h; the Adjustment kind reads
        // as Korrektur there.
        m_env->server().on("GET", kEntriesPath,
                           Reply::json(entriesJson({entryOf(42, AccountEntryKind::Adjustment, -480, QDate(2025, 3, 3))})));
        showView();
        QVERIFY(waitForWidget(m_view, u"delete-entry-42"_s));
        QVERIFY(clickNamed(m_view, u"delete-entry-42"_s));
        // Dialogs are looked up from the window, not from the view.
        QWidget *question = waitForWidget(m_env->window(), u"confirm-dialog"_s);
        QVERIFY(question);
        QCOMPARE(findWidget<QLabel>(question, u"confirm-dialog-title"_s)->text(), u"Buchung löschen?"_s);
        QCOMPARE(findWidget<QLabel>(question, u"confirm-dialog-message"_s)->text(),
                 u"Korrektur vom 03.03.2025 über -8:00 h wird entfernt."_s);
        auto *confirm = findWidget<QPushButton>(question, u"confirm-dialog-confirm"_s);
        QCOMPARE(confirm->text(), u"Löschen"_s);
        QCOMPARE(findWidget<QPushButton>(question, u"confirm-dialog-cancel"_s)->text(), u"Abbrechen"_s);
        // The count is taken before confirming, so a higher one afterwards proves a new load. The
        // canned list still contains entry 42, so the row disappearing could not serve as proof.
        const int fetched = m_env->server().count("GET", kEntriesPath);
        QVERIFY(click(confirm));
        QVERIFY(waitUntil([&] { return m_env->snackText() == u"Buchung gelöscht."_s; }));
        QCOMPARE(m_env->server().count("DELETE", kDeletePath), 1);
        // The pattern matches any entry id; the recorded path shows that it was entry 42 that was
        // deleted.
        QCOMPARE(m_env->server().last("DELETE", kDeletePath)->path, u"/api/account-entries/42"_s);
        QVERIFY(waitUntil([&] { return m_env->server().count("GET", kEntriesPath) > fetched; }));
    }

    void cancelledDeletionSendsNothing()
    {
        m_env->server().on("GET", kEntriesPath,
                           Reply::json(entriesJson({entryOf(42, AccountEntryKind::Payout, -600, QDate(2025, 3, 3))})));
        showView();
        QVERIFY(waitForWidget(m_view, u"delete-entry-42"_s));
        QVERIFY(clickNamed(m_view, u"delete-entry-42"_s));
        QWidget *question = waitForWidget(m_env->window(), u"confirm-dialog"_s);
        QVERIFY(question);
        QCOMPARE(findWidget<QLabel>(question, u"confirm-dialog-message"_s)->text(),
                 u"Auszahlung vom 03.03.2025 über -10:00 h wird entfernt."_s);
        QVERIFY(clickNamed(question, u"confirm-dialog-cancel"_s));
        QVERIFY(waitForWidgetGone(m_env->window(), u"confirm-dialog"_s));
        // A count of zero would also hold if a request were merely late. Settling first gives a
        // wrongly sent DELETE time to show up.
        QVERIFY(settle(m_env->scope()));
        QCOMPARE(m_env->server().count("DELETE", kDeletePath), 0);
        QCOMPARE(m_env->snackText(), QString());
    }

    void failedDeletionKeepsTheListAndSaysWhy()
    {
        m_env->server().on("GET", kEntriesPath,
                           Reply::json(entriesJson({entryOf(42, AccountEntryKind::Allotment, 600, QDate(2025, 3, 3))})));
        // The message in the error body is what the snack bar must show, word for word.
        m_env->server().on("DELETE", kDeletePath,
                           Reply::json(409, {{"code", "ENTRY_LOCKED"}, {"message", "Die Buchung ist abgerechnet."}}));
        showView();
        QVERIFY(waitForWidget(m_view, u"delete-entry-42"_s));
        QVERIFY(clickNamed(m_view, u"delete-entry-42"_s));
        QVERIFY(clickNamed(waitForWidget(m_env->window(), u"confirm-dialog"_s), u"confirm-dialog-confirm"_s));
        QVERIFY(waitUntil([&] { return m_env->snackText() == u"Die Buchung ist abgerechnet."_s; }));
        QVERIFY(findWidget(m_view, u"person-entry-42"_s));
        // The row can be tried again.
        QVERIFY(findWidget(m_view, u"delete-entry-42"_s)->isEnabled());
    }

    // A failed booking list: the violation notice in its place; chips and card stay.
    void failedBookingListShowsTheNoticeInItsPlace()
    {
        // Only the entries fail; the balances still load, so the chips and the card have their
        // data.
        m_env->server().on("GET", kEntriesPath,
                           Reply::json(500, {{"code", "INTERNAL"}, {"message", "Die Buchungen sind nicht lesbar."}}));
        showView();
        auto *notice = waitForWidget<NoticeBox>(m_view, u"person-entries-error"_s, 8000);
        QVERIFY(notice);
        QCOMPARE(notice->tone(), NoticeTone::Violation);
        QCOMPARE(notice->message(), u"Die Buchungen sind nicht lesbar."_s);
        QVERIFY(!findWidget(m_view, u"person-entries-heading"_s));
        QVERIFY(findWidget(m_view, u"person-account-2"_s));
        QVERIFY(m_view->findChild<AccountOverviewCard *>());
    }

    void closeButtonOnlyWithACloseAction()
    {
        int closed = 0;
        showView([&] { ++closed; });
        auto *close = waitForWidget<QToolButton>(m_view, u"person-accounts-close"_s);
        QVERIFY(close);
        QCOMPARE(toolTipAsRead(close->toolTip()), u"Schließen"_s);
        QVERIFY(click(close));
        QCOMPARE(closed, 1);
        // The click only ran the callback, so the test removes the view itself. deleteLater()
        // takes effect in the event loop, and the QPointer turning null tells when the old view is
        // gone and a second one can be shown.
        m_view->deleteLater();
        QVERIFY(waitUntil([&] { return m_view.isNull(); }));
        showView();
        // The header must be there first, otherwise the missing close button would prove nothing.
        QVERIFY(waitForWidget(m_view, u"add-booking"_s));
        QVERIFY(!findWidget(m_view, u"person-accounts-close"_s));
    }

    // Three accounts in the side panel's 420 px: every chip whole, on more lines when needed.
    void everyChipShowsItsWholeText()
    {
        // 9600 minutes are 160 hours, which gives a long chip text beside the two default
        // accounts.
        m_env->server().on("GET", kBalancesPath,
                           Reply::json(balancesJson({account_samples::balanceOf(kHoliday, 9600),
                                                     account_samples::balanceOf(kOvertime, 750),
                                                     account_samples::balanceOf(kNight, -120)})));
        // The window is narrowed before the view is shown, so the chips are laid out at this width
        // from the start.
        m_env->window()->resize(420, 700);
        showView();
        QWidget *row = waitForWidget(m_view, u"person-account-chips"_s, 5000);
        QVERIFY(row);
        QVERIFY(waitForWidget(m_view, u"person-account-3"_s));
        // The layout may still be running after the chips exist, so the width is polled; zero is
        // ruled out because it would satisfy the upper limit.
        QTRY_VERIFY(row->width() > 0 && row->width() <= 420);
        const QList<QAbstractButton *> chips = row->findChildren<QAbstractButton *>();
        QCOMPARE(chips.size(), 3);
        for (QAbstractButton *chip : chips) {
            // A chip narrower than its size hint would cut its text. The second check catches
            // chips that run past the row's edge; geometry() is relative to the parent, so it fits
            // row->rect() only for direct children of the row.
            QVERIFY2(chip->width() >= chip->sizeHint().width(), qPrintable(chip->text()));
            QVERIFY2(row->rect().contains(chip->geometry()), qPrintable(chip->text()));
        }
    }

private:
    // Replies must be registered before this call, since the view loads its data once it is shown.
    // An empty onClose leaves the header without a close button.
    void showView(std::function<void()> onClose = {})
    {
        m_view = m_env->show(new PersonAccountsView(m_env->scope(),
                                                    {.organizationId = account_samples::kOrganization,
                                                     .userId = account_samples::kMe,
                                                     .displayName = u"Anna Huber"_s,
                                                     .onClose = std::move(onClose)}));
    }

    // Opens the booking dialog from the header, reads the type it starts with and cancels.
    QString dialogFirstType()
    {
        // QVERIFY cannot be used in a function that returns a value, so each failed step returns
        // an empty string, which then fails the caller's comparison with a type name.
        auto *book = findWidget<QPushButton>(m_view, u"add-booking"_s);
        if (!waitUntil([&] { return book->isEnabled(); }) || !click(book))
            return {};
        QWidget *dialog = waitForWidget(m_env->window(), u"booking-dialog"_s);
        if (!dialog)
            return {};
        auto *types = findWidget<QComboBox>(dialog, u"booking-account-type"_s);
        // The text is copied before cancelling, as the combo box may go away with the dialog.
        const QString first = types ? types->currentText() : QString();
        // Waiting until the dialog is gone keeps a second call in the same test from finding the
        // old one.
        if (!clickNamed(dialog, u"booking-cancel"_s) || !waitForWidgetGone(m_env->window(), u"booking-dialog"_s))
            return {};
        return first;
    }

    std::unique_ptr<StationAccountsEnv> m_env;
    // Becomes null by itself when the view is deleted, which closeButtonOnlyWithACloseAction()
    // relies on.
    QPointer<PersonAccountsView> m_view;
};

// The .moc include at the end is needed because a Q_OBJECT class is defined in a .cpp file, and it
// has to come after that class.
VELMORANTHIX_TEST_MAIN(PersonAccountsViewTest)

} // namespace person_accounts_view_test
#include "person_accounts_view_test.moc"
