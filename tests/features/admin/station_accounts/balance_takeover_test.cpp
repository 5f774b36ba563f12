// The balance takeover: what each cell's text means in either mode, the
// summary and button texts, pasting a copied grid by every paste path, and
// the takeover against the loopback server: the body, a failure, and the
// reloads that bring the new balances into an open person's view.

#include "core/widgets/busy_button.h"
#include "core/widgets/raw_paste_line_edit.h"
#include "core/widgets/segmented_choice.h"
#include "features/admin/station_accounts/balance_takeover_view.h"
#include "features/admin/station_accounts/person_accounts_view.h"

#include "../station_accounts_env.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <memory>

namespace balance_takeover_test {

using namespace testing_support;
using namespace station_accounts_env;
using namespace Qt::StringLiterals;
using Reply = HttpTestServer::Reply;

namespace {

// The 7 has to match the stationId that showView() passes in, or the takeover's POST would miss
// the replies set up here.
const QString kTakeoverPath = u"/api/stations/7/account-balances"_s;
const QString kAnnaBalancesPath = u"/api/organizations/3/users/100/accounts"_s;
// The ":type" part is a route parameter, so one handler and one count cover the entries of
// whichever account type the person view asks for.
const QString kAnnaEntriesPath = u"/api/organizations/3/users/100/accounts/:type/entries"_s;

const AccountTypeDto kHoliday = accountType(1, u"Urlaub"_s);
const AccountTypeDto kOvertime = accountType(2, u"Überstunden"_s);
// The third argument switches the type off. The page is given this type like the others, so the
// tests can tell that it gets no column.
const AccountTypeDto kRetired = accountType(3, u"Altes Zeitkonto"_s, false);
const AccountTypeDto kNight = accountType(4, u"Nachtgutstunden"_s);

// Anna holds 8:00 overtime and a balance of the retired type; Ben nothing; Cleo 1:00 of each.
QList<StationAccountRowDto> rows()
{
    // Balances are in minutes: 480 is 8:00, 60 is 1:00. The order matters too, since paste()
    // addresses rows by index: Anna is row 0, Ben 1 and Cleo 2.
    return {stationRow(100, u"Anna Huber"_s, {stationBalance(2, 480), stationBalance(3, 60)}),
            stationRow(101, u"Ben Maier"_s),
            stationRow(102, u"Cleo Wagner"_s, {stationBalance(1, 60), stationBalance(2, 60), stationBalance(4, 60)})};
}

// Finds the note by the field's object name plus "-note", below the field's parent. The result is
// null when either name changes, and the callers read it without asking.
QLabel *noteOf(RawPasteLineEdit *field)
{
    return field->parentWidget()->findChild<QLabel *>(field->objectName() + u"-note"_s);
}

} // namespace

// QTest runs every private slot as a test and calls init() and cleanup() around each data row, so
// server replies, request counts and the view never carry over from one row to the next.
class BalanceTakeoverTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { StationAccountsEnv::prepareLook(); }
    void init() { m_env = std::make_unique<StationAccountsEnv>(); }
    void cleanup()
    {
        // Clearing a QPointer deletes nothing. It only drops the reference before the environment
        // with its window and server goes.
        m_view.clear();
        m_env.reset();
    }

    // Every row is typed into a balance of 8:00. The same text can mean different things per mode,
    // so the expected notes are written out for both.
    void aCellReadsItsText_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("note");
        // The states travel as int in the data table, and the test casts its own result the same
        // way before comparing.
        const int empty = int(TakeoverCellState::Empty);
        const int invalid = int(TakeoverCellState::Invalid);
        const int changed = int(TakeoverCellState::Changed);
        const int unchanged = int(TakeoverCellState::Unchanged);
        const QString wrong = u"Format: 12:30 oder 12,5"_s;
        for (const bool add : {false, true}) {
            const char *mode = add ? "add " : "set ";
            // Starts a row and fills its first column, so each call below streams only text, state
            // and note, in the order of the columns. The prefix keeps names apart that occur in
            // both modes, such as "set 12:30" and "add 12:30".
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow((QByteArray(mode) + name).constData()) << add; };
            // Blanks count as an empty cell, not as a wrong one, and the note goes on showing the
            // current balance.
            row("blanks") << u"   "_s << empty << u"jetzt 8:00 h"_s;
            // Refused in both modes: minutes stop at 59, and after a colon they need two digits,
            // so 1:5 is read neither as 1:05 nor as 1:50.
            row("12:60") << u"12:60"_s << invalid << wrong;
            row("1:5") << u"1:5"_s << invalid << wrong;
            row("abc") << u"abc"_s << invalid << wrong;
            if (!add) {
                // On a balance of 8:00: the balance itself in any notation is no change.
                row("8:00") << u"8:00"_s << unchanged << u"unverändert"_s;
                row("8") << u"8"_s << unchanged << u"unverändert"_s;
                row("8,0") << u"8,0"_s << unchanged << u"unverändert"_s;
                // 12:30 is 750 minutes, and 750 - 480 leaves 270, so the booking is +4:30. The
                // next three rows reach the same 750 by other notations.
                row("12:30") << u"12:30"_s << changed << u"Buchung +4:30 h"_s;
                row("12,5") << u"12,5"_s << changed << u"Buchung +4:30 h"_s;
                row("12.5") << u"12.5"_s << changed << u"Buchung +4:30 h"_s;
                row("12:30 h") << u"12:30 h"_s << changed << u"Buchung +4:30 h"_s;
                // The typed sign is the typographic minus, not the hyphen of the keyboard, and
                // must be read as one. -240 - 480 is -720, hence -12:00; the note itself writes a
                // hyphen.
                row("minus sign") << u"−4:00"_s << changed << u"Buchung -12:00 h"_s;
                // A plus does not make the value relative in this mode: +2 is a new balance of 120
                // minutes, and 120 - 480 gives -6:00.
                row("+2") << u"+2"_s << changed << u"Buchung -6:00 h"_s;
            } else {
                // Here zero is the text that changes nothing, however it is written; the balance
                // of 8:00 plays no part in it.
                row("0") << u"0"_s << unchanged << u"unverändert"_s;
                row("0:00") << u"0:00"_s << unchanged << u"unverändert"_s;
                row("+0") << u"+0"_s << unchanged << u"unverändert"_s;
                // The typed value is the booking itself, so 12:30 stays +12:30 instead of the
                // +4:30 it gives as a new balance.
                row("12:30") << u"12:30"_s << changed << u"Buchung +12:30 h"_s;
                row("12,5") << u"12,5"_s << changed << u"Buchung +12:30 h"_s;
                row("12.5") << u"12.5"_s << changed << u"Buchung +12:30 h"_s;
                row("12:30 h") << u"12:30 h"_s << changed << u"Buchung +12:30 h"_s;
                row("minus sign") << u"−4:00"_s << changed << u"Buchung -4:00 h"_s;
                row("+2") << u"+2"_s << changed << u"Buchung +2:00 h"_s;
            }
        }
    }

    // Typed into Anna's overtime (8:00) on the page: the note, and what the summary counts.
    void aCellReadsItsText()
    {
        QFETCH(bool, add);
        QFETCH(QString, text);
        QFETCH(int, state);
        QFETCH(QString, note);
        showView();
        // A new view starts in the set mode, which the "set" rows rely on; only the "add" rows
        // switch.
        if (add)
            m_view->setMode(BalanceTakeoverMode::Add);
        RawPasteLineEdit *field = m_view->cell(100, 2);
        QVERIFY(field);
        QVERIFY(typeInto(field, text));
        QCOMPARE(noteOf(field)->text(), note);
        // Asks the reading function directly as well, with Anna's 480 minutes, so that a wrong
        // reading can be told from a page that shows it wrongly.
        QCOMPARE(int(takeoverCellLook(text, 480, add ? BalanceTakeoverMode::Add : BalanceTakeoverMode::Set).state), state);
        const TakeoverEvaluation evaluation = m_view->evaluate();
        // All other cells are empty, so each count is 0 or 1. Empty and unchanged cells appear in
        // neither.
        QCOMPARE(evaluation.invalid, state == int(TakeoverCellState::Invalid) ? 1 : 0);
        QCOMPARE(evaluation.changes.size(), state == int(TakeoverCellState::Changed) ? 1 : 0);
        auto *submit = findWidget<BusyButton>(m_view, u"takeover-submit"_s);
        // Only a real change gives the button something to do; a cell that is empty, unchanged or
        // unreadable leaves it without an action.
        QCOMPARE(submit->hasAction(), state == int(TakeoverCellState::Changed));
    }

    void columnsPlaceholdersAndTheMode()
    {
        showView();
        // Only active types, in the given order; the retired one has no column although Anna holds it.
        QCOMPARE(m_view->types().size(), 3);
        // The night account was given as the fourth type but stands at index 2, because the
        // retired one before it is left out.
        QCOMPARE(m_view->types().at(2).id, kNight.id);
        QVERIFY(!m_view->cell(100, kRetired.id));
        // A screen reader names a field by account and person, never by its key.
        QCOMPARE(m_view->cell(100, kHoliday.id)->accessibleName(), u"Urlaub, Anna Huber"_s);
        QCOMPARE(m_view->cell(102, kNight.id)->accessibleName(), u"Nachtgutstunden, Cleo Wagner"_s);
        // The accounts scroll sideways; the person column stands beside them.
        QCOMPARE(findWidget(m_view, u"takeover-grid"_s)->width(), 150 * 3);
        QCOMPARE(findWidget(m_view, u"takeover-people"_s)->width(), 190);
        // In the set mode the placeholder is the current balance, so an empty field still tells
        // what would stay.
        QCOMPARE(m_view->cell(100, 2)->placeholderText(), u"8:00"_s);
        QCOMPARE(noteOf(m_view->cell(101, 2))->text(), u"jetzt 0:00 h"_s);

        // Ben has no balance: 0 counts as his current one.
        QVERIFY(typeInto(m_view->cell(101, 1), u"2:00"_s));
        // A missing balance must give a before of 0 and not drop the change: 2:00 becomes 0 to 120
        // minutes.
        QCOMPARE(m_view->evaluate().changes.first().before, 0);
        QCOMPARE(m_view->evaluate().changes.first().after, 120);

        // 10:00 on Anna's 8:00 is +2:00 as a new balance and +10:00 as a change; the texts stay.
        QVERIFY(typeInto(m_view->cell(100, 2), u"10:00"_s));
        QCOMPARE(noteOf(m_view->cell(100, 2))->text(), u"Buchung +2:00 h"_s);
        // Switching the mode reads every filled cell again without touching its text, so the note,
        // the placeholder and the result all have to follow.
        QVERIFY(clickNamed(m_view, u"takeover-mode-ADD"_s));
        QCOMPARE(m_view->mode(), BalanceTakeoverMode::Add);
        QCOMPARE(m_view->cell(100, 2)->text(), u"10:00"_s);
        QCOMPARE(noteOf(m_view->cell(100, 2))->text(), u"Buchung +10:00 h"_s);
        // Ben's cell was filled first, yet Anna's change comes first: the changes follow the rows,
        // not the order of typing. After is 480 + 600 = 1080 minutes.
        QCOMPARE(m_view->evaluate().changes.first().after, 1080);
        // A change has no current value to suggest, so the placeholder turns into a neutral +0:00.
        QCOMPARE(m_view->cell(100, 2)->placeholderText(), u"+0:00"_s);
        QVERIFY(findWidget<QLabel>(m_view, u"takeover-explanation"_s)->text().startsWith(u"Trag nur die Veränderung ein"_s));
    }

    void summaryAndButtonCount_data()
    {
        QTest::addColumn<QStringList>("texts");  // Anna's, Ben's and Cleo's overtime
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("button");
        QTest::newRow("nothing") << QStringList{u""_s, u""_s, u""_s} << u"Noch nichts geändert."_s << u"Stände übernehmen"_s;
        // "8" is Anna's own 8:00 and "1:00" is Cleo's, so both cells are filled and still nothing
        // counts as changed.
        QTest::newRow("unchanged") << QStringList{u"8"_s, u""_s, u"1:00"_s} << u"Noch nichts geändert."_s
                                   << u"Stände übernehmen"_s;
        // The test sets no date; 10.03.2025 is what the view starts with, and the same day goes
        // into the request body.
        QTest::newRow("one") << QStringList{u"9"_s, u""_s, u""_s} << u"1 Wert geändert · Stichtag 10.03.2025"_s
                             << u"Stände übernehmen (1)"_s;
        QTest::newRow("two") << QStringList{u"9"_s, u"1"_s, u""_s} << u"2 Werte geändert · Stichtag 10.03.2025"_s
                             << u"Stände übernehmen (2)"_s;
        // An invalid value takes over the summary, while the button goes on counting the valid
        // changes: Anna's 9 is the (1).
        QTest::newRow("one invalid") << QStringList{u"9"_s, u"x"_s, u""_s} << u"1 Wert ist ungültig – bitte korrigieren."_s
                                     << u"Stände übernehmen (1)"_s;
        // 9:99 fails on its minutes and x on its form. With no valid change left, the button loses
        // its number.
        QTest::newRow("two invalid") << QStringList{u"9:99"_s, u"x"_s, u""_s}
                                     << u"2 Werte sind ungültig – bitte korrigieren."_s << u"Stände übernehmen"_s;
    }

    void summaryAndButtonCount()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, summary);
        QFETCH(QString, button);
        showView();
        const QList<qint64> users{100, 101, 102};
        // setText() emits textChanged but not textEdited, so the summary has to follow every
        // change of a text and not just the keyboard.
        for (int i = 0; i < users.size(); ++i)
            m_view->cell(users[i], 2)->setText(texts[i]);
        QCOMPARE(findWidget<QLabel>(m_view, u"takeover-summary"_s)->text(), summary);
        QCOMPARE(findWidget<BusyButton>(m_view, u"takeover-submit"_s)->label(), button);
    }

    void everyPastePathSpreadsTheGrid_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Ctrl+V") << u"ctrl-v"_s;
        QTest::newRow("Shift+Insert") << u"shift-insert"_s;
        QTest::newRow("context menu") << u"menu"_s;
    }

    // Two lines of three values at Ben's holiday (second-to-last row and column): two of each line land.
    void everyPastePathSpreadsTheGrid()
    {
        QFETCH(QString, way);
        showView();
        // Stands in the paste's way on purpose. The paste must replace it, and as "5:00" and "5"
        // are the same minutes, only the text shows that it did.
        m_view->cell(102, kNight.id)->setText(u"5:00"_s);
        // Tabs part the columns and line ends the rows. From the middle column only two fit, so
        // the 3 and the 6 fall off the right edge and must not wrap into the next row.
        QApplication::clipboard()->setText(u"1\t2\t3\n4\t5\t6"_s);
        RawPasteLineEdit *target = m_view->cell(101, kOvertime.id);
        target->setFocus();
        if (way == u"ctrl-v"_s) {
            QVERIFY(pressKey(target, Qt::Key_V, Qt::ControlModifier));
        } else if (way == u"shift-insert"_s) {
            QVERIFY(pressKey(target, Qt::Key_Insert, Qt::ShiftModifier));
        } else {
            // The event asks for the menu as the keyboard does. The menu must open without
            // blocking, or sendEvent() would not return and the wait below would never start.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4), target->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(target, &event);
            QVERIFY(waitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // Qt gives the paste action of a line edit's standard menu this object name, so the
            // lookup does not depend on the menu's language.
            auto *paste = menu->findChild<QAction *>(u"edit-paste"_s);
            QVERIFY(paste);
            // trigger() runs the action without a click on the menu, which therefore stays open
            // and is closed by hand.
            paste->trigger();
            menu->close();
        }
        QCOMPARE(target->text(), u"1"_s);  // the pasted cell keeps the first value
        QVERIFY(!target->hasSelectedText());
        QCOMPARE(m_view->cell(101, kNight.id)->text(), u"2"_s);
        QCOMPARE(m_view->cell(102, kOvertime.id)->text(), u"4"_s);
        QCOMPARE(m_view->cell(102, kNight.id)->text(), u"5"_s);
        // Cells to the left of the target and above it stay as they were: the grid spreads only
        // right and down.
        QCOMPARE(m_view->cell(101, kHoliday.id)->text(), QString());
        QCOMPARE(m_view->cell(100, kOvertime.id)->text(), QString());
        // The new 5 is 300 minutes against Cleo's 60, so the note was worked out again from the
        // pasted text.
        QCOMPARE(noteOf(m_view->cell(102, kNight.id))->text(), u"Buchung +4:00 h"_s);
        // The four pasted cells all differ from their balances: 1 and 2 against Ben's 0, 4 and 5
        // against Cleo's 1:00.
        QCOMPARE(m_view->evaluate().changes.size(), 4);
    }

    // Windows line ends with a final one fill as many rows as there are lines; empty values empty their cells.
    void windowsLinesAndEmptyValues()
    {
        showView();
        // The 9 must be emptied by the paste. The 7:00 one row below the pasted lines must survive
        // it.
        m_view->cell(100, kOvertime.id)->setText(u"9"_s);
        m_view->cell(102, kHoliday.id)->setText(u"7:00"_s);
        // Starts at row 0 and column 0. The empty value ends in "\r", which must not stay in the
        // cell, and the last line end must not count as a third row, or Cleo's 7:00 would be
        // wiped.
        QVERIFY(m_view->paste(0, 0, u"2\t\r\n3\t4\r\n"_s));
        QCOMPARE(m_view->cell(100, kHoliday.id)->text(), u"2"_s);
        QCOMPARE(m_view->cell(100, kOvertime.id)->text(), QString());
        QCOMPARE(m_view->cell(101, kHoliday.id)->text(), u"3"_s);
        QCOMPARE(m_view->cell(101, kOvertime.id)->text(), u"4"_s);
        QCOMPARE(m_view->cell(102, kHoliday.id)->text(), u"7:00"_s);
        // Ordinary typing is no paste.
        QVERIFY(!m_view->paste(0, 0, u"12:30"_s));
    }

    // The body as sent, the singular texts on the way, and after success the reloads of the mend.
    void aTakeoverSendsTheChangesAndReloadsThePerson_data()
    {
        // Both rows send -240 minutes; what differs is the mode beside it and the balance that
        // comes out.
        QTest::addColumn<bool>("add");
        QTest::addColumn<int>("minutes");
        QTest::newRow("set carries the balance") << false << -240;
        QTest::newRow("add carries the change") << true << -240;
    }

    void aTakeoverSendsTheChangesAndReloadsThePerson()
    {
        QFETCH(bool, add);
        QFETCH(int, minutes);
        HttpTestServer &server = m_env->server();
        server.on("GET", u"/api/organizations/3/account-types"_s, Reply::json(typesJson({kHoliday, kOvertime, kNight})));
        // The first answer is Anna's 8:00, the second what the server holds after the takeover:
        // 480 - 240 = 240 when adding, -240 when setting.
        server.onSequence("GET", kAnnaBalancesPath,
                          {Reply::json(balancesJson({account_samples::balanceOf(kOvertime, 480)})),
                           Reply::json(balancesJson({account_samples::balanceOf(kOvertime, add ? 240 : -240)}))});
        server.on("GET", kAnnaEntriesPath, Reply::json(Json::array()));
        server.on("POST", kTakeoverPath, Reply::json(201, Json::array({createdEntryJson(9, 100)})));
        // Anna's accounts are open beside the page, as the section's panel shows them.
        auto *person = m_env->show(new PersonAccountsView(
            m_env->scope(), {.organizationId = 3, .userId = 100, .displayName = u"Anna Huber"_s, .onClose = [] {}}));
        // The chip proves that the first balances have arrived, so the next request is the reload
        // and gets the second answer of the sequence.
        QVERIFY(waitUntil([&] { return person->findChild<QWidget *>(u"person-account-2"_s) != nullptr; }));
        // How many entry requests opening the person takes is left open, so the later check
        // compares with this number instead of a fixed one.
        const int entriesBefore = server.count("GET", kAnnaEntriesPath);
        showView();
        if (add)
            QVERIFY(clickNamed(m_view, u"takeover-mode-ADD"_s));
        // The two notations both mean -240 minutes, so the body below must come out alike.
        QVERIFY(typeInto(m_view->cell(100, kOvertime.id), add ? u"-4:00"_s : u"-4"_s));
        QCOMPARE(findWidget<QLabel>(m_view, u"takeover-summary"_s)->text(), u"1 Wert geändert · Stichtag 10.03.2025"_s);
        QVERIFY(clickNamed(m_view, u"takeover-submit"_s));
        // The question is looked up from the window, as it need not lie inside the view.
        QWidget *confirm = waitForWidget(m_env->window(), u"takeover-confirm"_s);
        QVERIFY(confirm);
        QCOMPARE(findWidget<QLabel>(confirm, u"takeover-confirm-title"_s)->text(), u"1 Stand übernehmen?"_s);
        auto *yes = findWidget<QAbstractButton>(confirm, u"takeover-confirm-submit"_s);
        QCOMPARE(yes->text(), u"1 Buchung anlegen"_s);
        // Setting shows the step from 480 to -240, which is -720 minutes or -12:00; adding shows
        // the change as typed.
        QCOMPARE(findWidget<QLabel>(confirm, u"takeover-confirm-difference"_s)->text(),
                 add ? u"-4:00 h"_s : u"-12:00 h"_s);
        QVERIFY(click(yes));
        // Waits for the request to arrive, because last() below has nothing to return before that.
        QVERIFY(waitUntil([&] { return server.count("POST", kTakeoverPath) == 1; }));
        const Json body = server.last("POST", kTakeoverPath)->json();
        QCOMPARE(QString::fromStdString(body["date"].get<std::string>()), u"2025-03-10"_s);
        QCOMPARE(QString::fromStdString(body["mode"].get<std::string>()), add ? u"ADD"_s : u"SET"_s);
        // Only the changed cell is sent; the empty ones make no items.
        QCOMPARE(body["items"].size(), std::size_t(1));
        QCOMPARE(body["items"][0]["userId"].get<qint64>(), 100);
        QCOMPARE(body["items"][0]["accountTypeId"].get<qint64>(), kOvertime.id);
        // In the set mode the body carries the new balance of -240, not the -720 shown in the
        // question: the difference is left to the server.
        QCOMPARE(body["items"][0]["minutes"].get<int>(), minutes);
        QVERIFY(waitUntil([&] {
            return m_env->snackText() == u"Übernommen – 1 Buchung „Übernahme“ zum 10.03.2025 angelegt."_s;
        }));
        // The open person's balances and bookings refetch, and the chip shows the new balance.
        QVERIFY(waitUntil([&] { return server.count("GET", kAnnaBalancesPath) == 2; }));
        QVERIFY(waitUntil([&] { return server.count("GET", kAnnaEntriesPath) > entriesBefore; }));
        const QString shown = add ? u"4:00 h"_s : u"-4:00 h"_s;
        QVERIFY(waitUntil([&] {
            // The chip is looked up on every try, since a reload may replace it by a new one.
            auto *chip = person->findChild<QAbstractButton *>(u"person-account-2"_s);
            return chip && chip->text().endsWith(shown);
        }));
    }

    // A refused takeover shows the server's message; busy ends and every value stays.
    void aFailureKeepsTheValues()
    {
        HttpTestServer &server = m_env->server();
        // The delay keeps the request open long enough to look at the busy state before the
        // refusal arrives.
        server.on("POST", kTakeoverPath,
                  Reply::json(500, Json{{"code", "INTERNAL"}, {"message", "Übernahme fehlgeschlagen"}}).delayed(150));
        showView();
        QVERIFY(typeInto(m_view->cell(100, kOvertime.id), u"9"_s));
        // An unreadable value that is then corrected must leave no trace, or the submit below
        // would not get as far as the question.
        QVERIFY(typeInto(m_view->cell(102, kNight.id), u"abc"_s));
        QVERIFY(typeInto(m_view->cell(102, kNight.id), u"2"_s));
        QVERIFY(clickNamed(m_view, u"takeover-submit"_s));
        QWidget *confirm = waitForWidget(m_env->window(), u"takeover-confirm"_s);
        QVERIFY(confirm && clickNamed(confirm, u"takeover-confirm-submit"_s));
        // Busy: the date, the mode, the cells and the button are off.
        QVERIFY(waitUntil([&] { return m_view->isBusy(); }));
        QVERIFY(!findWidget(m_view, u"takeover-date"_s)->isEnabled());
        QVERIFY(!findWidget(m_view, u"takeover-mode"_s)->isEnabled());
        QVERIFY(!m_view->cell(100, kOvertime.id)->isEnabled());
        QVERIFY(!findWidget<BusyButton>(m_view, u"takeover-submit"_s)->hasAction());
        QVERIFY(waitUntil([&] { return !m_view->isBusy(); }));
        // The message is waited for on its own, so the test does not rely on it standing the
        // moment busy ends.
        QVERIFY(waitUntil([&] { return !m_env->snackText().isEmpty(); }));
        QVERIFY(!m_env->snackText().startsWith(u"Übernommen"_s));
        QCOMPARE(m_view->cell(100, kOvertime.id)->text(), u"9"_s);
        QCOMPARE(m_view->cell(102, kNight.id)->text(), u"2"_s);
        QVERIFY(m_view->cell(100, kOvertime.id)->isEnabled());
        // With the values kept and the action back, the same takeover can be sent again without
        // typing.
        QVERIFY(findWidget<BusyButton>(m_view, u"takeover-submit"_s)->hasAction());
        // Nothing was booked, so a failure must not reload the station's accounts either.
        QCOMPARE(server.count("GET", u"/api/stations/7/accounts"_s), 0);
    }

    // "Zurück" sends nothing.
    void goingBackSendsNothing()
    {
        showView();
        QVERIFY(typeInto(m_view->cell(100, kOvertime.id), u"9"_s));
        QVERIFY(clickNamed(m_view, u"takeover-submit"_s));
        QWidget *confirm = waitForWidget(m_env->window(), u"takeover-confirm"_s);
        QVERIFY(confirm && clickNamed(confirm, u"takeover-confirm-back"_s));
        // Counts the requests only once the question is gone, when its answer has been handled.
        QVERIFY(waitForWidgetGone(m_env->window(), u"takeover-confirm"_s));
        QVERIFY(!m_view->isBusy());
        QCOMPARE(m_env->server().count("POST", kTakeoverPath), 0);
    }

private:
    void showView()
    {
        // Takes all four types, the retired one included, because leaving that out is the view's
        // work and part of what is tested.
        m_view = m_env->show(new BalanceTakeoverView(
            m_env->scope(), {.stationId = 7, .rows = rows(), .accountTypes = {kHoliday, kOvertime, kRetired, kNight}}));
        // Focus and key presses need a window that is really on screen, so no test goes on before
        // it is.
        QVERIFY(QTest::qWaitForWindowExposed(m_env->window()));
    }

    std::unique_ptr<StationAccountsEnv> m_env;
    // Not the owner: the pointer turns null by itself when the view is destroyed.
    QPointer<BalanceTakeoverView> m_view;
};

VELMORANTHIX_TEST_MAIN(BalanceTakeoverTest)

} // namespace balance_takeover_test
#include "balance_takeover_test.moc"
