/*
 * Checks the keyboard rules of a monthly roster grid through free functions fed with plain values,
 * so no widget is built. A key event and its context go into rosterKeyOutcome, which answers with
 * a command; arrow steps are then tried against rosterMoveTarget, and typed text runs through
 * resolveTypedEntry and on into typedUpsert. Most slots are table driven: Qt Test calls the slot
 * ending in _data first and then runs its partner once per row. The slots share no mutable state,
 * just constants and small builders for people, days and plans.
 */
#include "features/plan/roster_keyboard.h"

#include "support/test_main.h"

#include <QTest>

namespace roster_keyboard_test {

using namespace Qt::StringLiterals;

namespace {

// Three people give a top, a middle and a bottom row: Ben can move both ways, while Anna and Cleo
// sit at the edges.
constexpr qint64 kAnna = 1;
constexpr qint64 kBen = 2;
constexpr qint64 kCleo = 3;

// The order here is the row order the move tests rely on, so a row step of 1 from Anna lands on
// Ben.
const QList<qint64> kMembers{kAnna, kBen, kCleo};

// Holds just the month's own days. 28 February and 1 April are missing from it, which makes them
// neighbour days in the move table.
QList<QDate> marchDays()
{
    QList<QDate> days;
    for (int day = 1; day <= 31; ++day)
        days.append(QDate(2026, 3, day));
    return days;
}

// Days outside 1 to 31 give an invalid date and do not roll into the next month, so rows about
// neighbour days build their QDate directly.
QDate march(int day) { return QDate(2026, 3, day); }

// Fills just the id and the code and leaves the other fields at their defaults.
ShiftTypeDto shiftType(qint64 id, const QString &code)
{
    ShiftTypeDto type;
    type.id = id;
    type.code = code;
    return type;
}

AssignmentDto assignment(qint64 userId, const QDate &date, bool additional, std::optional<QString> note)
{
    AssignmentDto a;
    a.userId = userId;
    a.date = date;
    // The existing duty has type 10, while the upsert test types the code of type 11. A result
    // that kept the old type would therefore fail.
    a.shiftTypeId = 10;
    a.custom = false;
    a.additional = additional;
    a.note = std::move(note);
    return a;
}

// Builds the plan from a Fields struct that is moved in, so the whole content has to be set before
// the constructor call.
MonthPlanDto planWith(QList<AssignmentDto> assignments)
{
    MonthPlanDto::Fields f;
    f.id = 5;
    f.year = 2026;
    f.month = 3;
    // The second code is stored in lower case on purpose: typed text arrives in upper case, so
    // "ND" has to find "nd" with id 11.
    f.shiftTypes = {shiftType(10, u"HD"_s), shiftType(11, u"nd"_s)};
    f.assignments = std::move(assignments);
    return MonthPlanDto(std::move(f));
}

// Types a string key by key, the way the view feeds the rules.
QString typeAll(const QString &keys, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Typing needs a selected cell; without one a letter is ignored and the result would stay
    // empty.
    RosterKeyContext context{.hasSelection = true};
    for (const QChar c : keys) {
        // The key code is 0, so the character text and the modifiers alone decide the outcome.
        const RosterKeyOutcome outcome = rosterKeyOutcome({.key = 0, .text = QString(c), .modifiers = modifiers}, context);
        // Rejected characters leave the context as it was and the loop goes on. For "a b" the text
        // goes from "A" over an ignored blank to "AB".
        if (outcome.command == RosterKeyCommand::SetTyped)
            context.typed = outcome.typed;
    }
    return context.typed;
}

}  // namespace

// Qt Test finds the private slots through the meta-object. A table slot must carry the exact name
// of its test plus _data, otherwise the test runs without its rows.
class RosterKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void moveTarget_data();
    void moveTarget();
    void noMembersOrDaysGoNowhere();

    void arrowsMoveWithAndWithoutSelection_data();
    void arrowsMoveWithAndWithoutSelection();
    void keys_data();
    void keys();
    void typing_data();
    void typing();

    void resolve_data();
    void resolve();
    void upsertKeepsTheCellsFlagAndNote_data();
    void upsertKeepsTheCellsFlagAndNote();
};

// Rows give a selection, a row step, a day step and the cell expected after the move.
void RosterKeyboardTest::moveTarget_data()
{
    // The column type, the streamed values and the QFETCH type must match exactly, because Qt Test
    // does not convert between them. That is why plain cells are wrapped in std::optional below.
    QTest::addColumn<std::optional<CellRef>>("selected");
    QTest::addColumn<int>("rowStep");
    QTest::addColumn<int>("dayStep");
    QTest::addColumn<std::optional<CellRef>>("expected");

    const std::optional<CellRef> none;
    // The top left cell is where a move starts when nothing is selected, whatever the direction of
    // the arrow.
    const CellRef first(kAnna, march(1));
    QTest::newRow("no selection, right") << none << 0 << 1 << std::optional(first);
    QTest::newRow("no selection, down") << none << 1 << 0 << std::optional(first);
    QTest::newRow("no selection, left") << none << 0 << -1 << std::optional(first);
    QTest::newRow("right") << std::optional(CellRef(kBen, march(10))) << 0 << 1
                           << std::optional(CellRef(kBen, march(11)));
    QTest::newRow("up") << std::optional(CellRef(kBen, march(10))) << -1 << 0
                        << std::optional(CellRef(kAnna, march(10)));
    // Moves stop at the grid's edges: 31 March plus one day stays 31 March, and the row does not
    // change either.
    QTest::newRow("right on the last day stays") << std::optional(CellRef(kBen, march(31))) << 0 << 1
                                                 << std::optional(CellRef(kBen, march(31)));
    QTest::newRow("left on the first day stays, no wrap") << std::optional(CellRef(kBen, march(1))) << 0 << -1
                                                          << std::optional(CellRef(kBen, march(1)));
    QTest::newRow("down on the last person stays") << std::optional(CellRef(kCleo, march(4))) << 1 << 0
                                                   << std::optional(CellRef(kCleo, march(4)));
    QTest::newRow("up on the first person stays") << std::optional(CellRef(kAnna, march(4))) << -1 << 0
                                                  << std::optional(CellRef(kAnna, march(4)));
    // A neighbour day is not in the day list, so the move snaps to the nearest own day without
    // adding the step. From 28 February, right gives 1 March and not 2 March, and left gives 1
    // March too.
    QTest::newRow("previous neighbour, right: first own day") << std::optional(CellRef(kBen, QDate(2026, 2, 28)))
                                                              << 0 << 1 << std::optional(CellRef(kBen, march(1)));
    QTest::newRow("previous neighbour, left: first own day") << std::optional(CellRef(kBen, QDate(2026, 2, 28)))
                                                             << 0 << -1 << std::optional(CellRef(kBen, march(1)));
    // The same snap at the other end: left from 1 April gives 31 March, not 30 March.
    QTest::newRow("next neighbour, left: last own day") << std::optional(CellRef(kBen, QDate(2026, 4, 1))) << 0
                                                        << -1 << std::optional(CellRef(kBen, march(31)));
    QTest::newRow("next neighbour, right: last own day") << std::optional(CellRef(kBen, QDate(2026, 4, 1))) << 0
                                                         << 1 << std::optional(CellRef(kBen, march(31)));
    // The row step still counts while the day snaps, so down from Anna on 28 February reaches Ben
    // on 1 March.
    QTest::newRow("previous neighbour, down: next row") << std::optional(CellRef(kAnna, QDate(2026, 2, 28))) << 1
                                                        << 0 << std::optional(CellRef(kBen, march(1)));
    QTest::newRow("next neighbour, up: row above") << std::optional(CellRef(kCleo, QDate(2026, 4, 1))) << -1 << 0
                                                   << std::optional(CellRef(kBen, march(31)));
    // Id 99 is not in the member list, so the move behaves as if nothing were selected, although
    // 10 March itself is a listed day.
    QTest::newRow("person no longer listed") << std::optional(CellRef(99, march(10))) << 0 << 1
                                             << std::optional(first);
}

void RosterKeyboardTest::moveTarget()
{
    QFETCH(std::optional<CellRef>, selected);
    QFETCH(int, rowStep);
    QFETCH(int, dayStep);
    QFETCH(std::optional<CellRef>, expected);

    QCOMPARE(rosterMoveTarget(kMembers, marchDays(), selected, rowStep, dayStep), expected);
}

// With no rows or no columns there is no cell to land on, so the answer is an empty optional, both
// with a selection and without one.
void RosterKeyboardTest::noMembersOrDaysGoNowhere()
{
    const std::optional<CellRef> selected(CellRef(kAnna, march(3)));
    QCOMPARE(rosterMoveTarget({}, marchDays(), selected, 0, 1), std::optional<CellRef>());
    QCOMPARE(rosterMoveTarget({}, marchDays(), std::nullopt, 1, 0), std::optional<CellRef>());
    QCOMPARE(rosterMoveTarget(kMembers, {}, selected, 0, 1), std::optional<CellRef>());
}

void RosterKeyboardTest::arrowsMoveWithAndWithoutSelection_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("rowStep");
    QTest::addColumn<int>("dayStep");

    QTest::newRow("left") << int(Qt::Key_Left) << 0 << -1;
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << 1;
    QTest::newRow("up") << int(Qt::Key_Up) << -1 << 0;
    QTest::newRow("down") << int(Qt::Key_Down) << 1 << 0;
}

void RosterKeyboardTest::arrowsMoveWithAndWithoutSelection()
{
    QFETCH(int, key);
    QFETCH(int, rowStep);
    QFETCH(int, dayStep);

    // Pending text and a selection on a neighbour day must not hold the arrows back. Letters,
    // Enter and Delete differ: on a neighbour day they are ignored.
    const QList<RosterKeyContext> contexts{
        {},
        {.typed = u"N"_s, .hasSelection = true},
        {.hasSelection = true, .selectionOnNeighbourDay = true},
    };
    // A failing QCOMPARE leaves the slot at once, so later contexts go unchecked until the first
    // failure is solved.
    for (const RosterKeyContext &context : contexts) {
        const RosterKeyOutcome outcome = rosterKeyOutcome({.key = key}, context);
        QCOMPARE(outcome.command, RosterKeyCommand::Move);
        QCOMPARE(outcome.rowStep, rowStep);
        QCOMPARE(outcome.dayStep, dayStep);
    }
    // A release must not move as well, or one key stroke would go two cells.
    QCOMPARE(rosterKeyOutcome({.key = key, .release = true}, {.hasSelection = true}).command,
             RosterKeyCommand::Ignore);
}

// Rows hold the key event, then the context before it, then the expected command and text.
void RosterKeyboardTest::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("release");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("hasSelection");
    QTest::addColumn<bool>("neighbour");
    QTest::addColumn<RosterKeyCommand>("command");
    QTest::addColumn<QString>("newTyped");

    using C = RosterKeyCommand;
    const QString none;
    // Escape works in two stages: with pending text it drops the text, and with none left it
    // clears the selection.
    QTest::newRow("escape with text") << int(Qt::Key_Escape) << none << false << u"ND"_s << true << false
                                      << C::ClearTyped << none;
    QTest::newRow("escape without text") << int(Qt::Key_Escape) << none << false << none << true << false
                                         << C::ClearSelection << none;
    // The command is the same without a selection, so Escape still counts as handled here.
    QTest::newRow("escape without selection") << int(Qt::Key_Escape) << none << false << none << false << false
                                              << C::ClearSelection << none;
    // Return brings "\r" as its text. It must not end up in the typed entry, which stays "ND".
    QTest::newRow("enter with text") << int(Qt::Key_Return) << u"\r"_s << false << u"ND"_s << true << false
                                     << C::Apply << u"ND"_s;
    QTest::newRow("keypad enter with text") << int(Qt::Key_Enter) << u"\r"_s << false << u"7-13"_s << true
                                            << false << C::Apply << u"7-13"_s;
    QTest::newRow("enter without text") << int(Qt::Key_Return) << u"\r"_s << false << none << true << false
                                        << C::OpenEditor << none;
    QTest::newRow("keypad enter without text") << int(Qt::Key_Enter) << u"\r"_s << false << none << true << false
                                               << C::OpenEditor << none;
    QTest::newRow("backspace with text") << int(Qt::Key_Backspace) << u"\b"_s << false << u"ND"_s << true << false
                                         << C::SetTyped << u"N"_s;
    // Removing the last character still reports SetTyped with an empty text, whereas Backspace on
    // text that is already empty is ignored.
    QTest::newRow("backspace on the last character") << int(Qt::Key_Backspace) << u"\b"_s << false << u"N"_s << true
                                                     << false << C::SetTyped << none;
    QTest::newRow("backspace without text") << int(Qt::Key_Backspace) << u"\b"_s << false << none << true << false
                                            << C::Ignore << none;
    QTest::newRow("delete") << int(Qt::Key_Delete) << u"\x7f"_s << false << none << true << false << C::ClearCell
                            << none;
    // Delete empties the cell even while text is pending; it does not edit that text.
    QTest::newRow("delete with typed text") << int(Qt::Key_Delete) << u"\x7f"_s << false << u"N"_s << true << false
                                            << C::ClearCell << none;
    QTest::newRow("letter released") << int(Qt::Key_N) << u"n"_s << true << none << true << false << C::Ignore
                                     << none;
    QTest::newRow("escape released") << int(Qt::Key_Escape) << none << true << u"N"_s << true << false << C::Ignore
                                     << none;
    // Editing keys need a selected cell on one of the month's own days. The rows from here on
    // check a letter, Enter and Delete, first without a selection and then on a neighbour day.
    QTest::newRow("letter without selection") << int(Qt::Key_N) << u"n"_s << false << none << false << false
                                              << C::Ignore << none;
    QTest::newRow("enter without selection") << int(Qt::Key_Return) << u"\r"_s << false << u"N"_s << false << false
                                             << C::Ignore << none;
    QTest::newRow("delete without selection") << int(Qt::Key_Delete) << none << false << none << false << false
                                              << C::Ignore << none;
    QTest::newRow("letter on a neighbour day") << int(Qt::Key_N) << u"n"_s << false << none << true << true
                                               << C::Ignore << none;
    QTest::newRow("enter on a neighbour day") << int(Qt::Key_Return) << u"\r"_s << false << u"N"_s << true << true
                                              << C::Ignore << none;
    QTest::newRow("delete on a neighbour day") << int(Qt::Key_Delete) << none << false << none << true << true
                                               << C::Ignore << none;
    QTest::newRow("tab") << int(Qt::Key_Tab) << u"\t"_s << false << none << true << false << C::Ignore << none;
}

void RosterKeyboardTest::keys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, release);
    QFETCH(QString, typed);
    QFETCH(bool, hasSelection);
    QFETCH(bool, neighbour);
    QFETCH(RosterKeyCommand, command);
    QFETCH(QString, newTyped);

    const RosterKeyOutcome outcome = rosterKeyOutcome(
        {.key = key, .text = text, .release = release},
        {.typed = typed, .hasSelection = hasSelection, .selectionOnNeighbourDay = neighbour});
    QCOMPARE(outcome.command, command);
    // Ignore is the one command that counts as not handled.
    QCOMPARE(outcome.handled(), command != RosterKeyCommand::Ignore);
    // The text is compared just for the two commands that carry it, so newTyped has no effect in
    // the other rows.
    if (command == RosterKeyCommand::SetTyped || command == RosterKeyCommand::Apply)
        QCOMPARE(outcome.typed, newTyped);
}

void RosterKeyboardTest::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("typed");

    const Qt::KeyboardModifiers plain = Qt::NoModifier;
    QTest::newRow("lower case becomes upper") << u"nd"_s << plain << u"ND"_s;
    QTest::newRow("umlauts keep their dots") << u"äÖü"_s << plain << u"ÄÖÜ"_s;
    QTest::newRow("time range with colon and dash") << u"07:00-13:00"_s << plain << u"07:00-13:00"_s;
    QTest::newRow("en dash and full stop") << u"7.5–13"_s << plain << u"7.5–13"_s;
    // "07:00-13:00" is 11 characters long, the limit for typed text, so the final "1" is dropped.
    QTest::newRow("the 12th character is ignored") << u"07:00-13:001"_s << plain << u"07:00-13:00"_s;
    // Upper-casing "ß" as a string would give "SS". The row expects neither form, just the "A"
    // from the next key.
    QTest::newRow("sharp s never") << u"ßa"_s << plain << u"A"_s;
    QTest::newRow("blank never") << u"a b"_s << plain << u"AB"_s;
    // The en dash is accepted as a range sign, as the row with "7.5–13" shows, but the longer em
    // dash is dropped.
    QTest::newRow("em dash never") << u"7—13"_s << plain << u"713"_s;
    QTest::newRow("other symbols never") << u"7/1+3_é"_s << plain << u"713"_s;
    // The flags type is spelled out because the bare enum value would not match the column type.
    // The null QString expected here compares equal to an empty one.
    QTest::newRow("control with a letter") << u"nd"_s << Qt::KeyboardModifiers(Qt::ControlModifier) << QString();
    QTest::newRow("meta with a letter") << u"nd"_s << Qt::KeyboardModifiers(Qt::MetaModifier) << QString();
    QTest::newRow("alt with a letter") << u"nd"_s << Qt::KeyboardModifiers(Qt::AltModifier) << QString();
    QTest::newRow("shift types") << u"N"_s << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"N"_s;
    // AltGr on Linux comes as the character without Control.
    QTest::newRow("altgr-like ä") << u"ä"_s << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << u"Ä"_s;
    // Keypad digits carry their own modifier, which must not block typing the way Control, Alt and
    // Meta do.
    QTest::newRow("keypad digit") << u"7"_s << Qt::KeyboardModifiers(Qt::KeypadModifier) << u"7"_s;
}

void RosterKeyboardTest::typing()
{
    QFETCH(QString, keys);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, typed);

    QCOMPARE(typeAll(keys, modifiers), typed);
}

void RosterKeyboardTest::resolve_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<ShiftTypeDto>>("types");
    QTest::addColumn<std::optional<qint64>>("typeId");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("error");

    // The list holds both "nd" and "ND", plus a code that looks like an hour, so list order and
    // the choice between code and time can be tested.
    const QList<ShiftTypeDto> types{shiftType(10, u"HD"_s), shiftType(11, u"nd"_s), shiftType(12, u"ND"_s),
                                    shiftType(13, u"7"_s)};
    const std::optional<qint64> none;
    // The lower case entry 11 stands before 12 and matches without regard to case, so it wins over
    // the exact spelling.
    QTest::newRow("code stored in lower case") << u"ND"_s << types << std::optional<qint64>(11) << QString()
                                               << QString() << QString();
    // "HD" is not in this one-entry list, so the result is an error that quotes the typed code.
    QTest::newRow("code stored in upper case") << u"HD"_s << QList{shiftType(12, u"ND"_s)} << none << QString()
                                               << QString() << u"Unbekanntes Kürzel „HD“."_s;
    // With the order swapped, 12 comes first and wins, which shows that position decides between
    // codes differing in case alone.
    QTest::newRow("upper code, first wins") << u"ND"_s << QList{shiftType(12, u"ND"_s), shiftType(11, u"nd"_s)}
                                            << std::optional<qint64>(12) << QString() << QString() << QString();
    // "7" is also the code of type 13, and codes are matched before the text is read as a time.
    QTest::newRow("a code wins over a time") << u"7"_s << types << std::optional<qint64>(13) << QString()
                                             << QString() << QString();
    QTest::newRow("short range") << u"7-13"_s << types << none << u"07:00"_s << u"13:00"_s << QString();
    QTest::newRow("full range") << u"07:00-13:30"_s << types << none << u"07:00"_s << u"13:30"_s << QString();
    // "7X" gets the message about times with its examples, while "XY" below gets the one about
    // unknown codes.
    QTest::newRow("bad time") << u"7X"_s << types << none << QString() << QString()
                              << u"Ungültige Zeit „7X“ – z. B. „7-13“ oder „07:00-13:00“."_s;
    QTest::newRow("unknown code") << u"XY"_s << types << none << QString() << QString()
                                  << u"Unbekanntes Kürzel „XY“."_s;
    QTest::newRow("no types at all") << u"ND"_s << QList<ShiftTypeDto>() << none << QString() << QString()
                                     << u"Unbekanntes Kürzel „ND“."_s;
}

void RosterKeyboardTest::resolve()
{
    QFETCH(QString, typed);
    QFETCH(QList<ShiftTypeDto>, types);
    QFETCH(std::optional<qint64>, typeId);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, error);

    const TypedEntry entry = resolveTypedEntry(typed, types);
    QCOMPARE(entry.error, error);
    // An entry is valid exactly when its error text is empty.
    QCOMPARE(entry.isValid(), error.isEmpty());
    QCOMPARE(entry.shiftTypeId, typeId);
    // A missing time is shown as an empty string, so one text column covers both cases. Present
    // times are compared in padded form: "7-13" gives "07:00" and "13:00".
    QCOMPARE(entry.start ? entry.start->toString() : QString(), start);
    QCOMPARE(entry.end ? entry.end->toString() : QString(), end);
}

// The flag and note columns state what must survive the typing: the values already in Ben's cell
// on 4 March, or false and no note if it has no entry.
void RosterKeyboardTest::upsertKeepsTheCellsFlagAndNote_data()
{
    QTest::addColumn<QList<AssignmentDto>>("assignments");
    QTest::addColumn<bool>("additional");
    QTest::addColumn<std::optional<QString>>("note");

    const std::optional<QString> none;
    QTest::newRow("empty cell") << QList<AssignmentDto>() << false << none;
    QTest::newRow("additional duty with a note")
        << QList{assignment(kBen, march(4), true, u"Tausch mit Anna"_s)} << true << std::optional(u"Tausch mit Anna"_s);
    QTest::newRow("plain duty") << QList{assignment(kBen, march(4), false, none)} << false << none;
    // Only the cell's own entry counts, never a neighbour's.
    QTest::newRow("other person's duty") << QList{assignment(kAnna, march(4), true, u"x"_s)} << false << none;
    QTest::newRow("other day's duty") << QList{assignment(kBen, march(5), true, u"x"_s)} << false << none;
}

void RosterKeyboardTest::upsertKeepsTheCellsFlagAndNote()
{
    QFETCH(QList<AssignmentDto>, assignments);
    QFETCH(bool, additional);
    QFETCH(std::optional<QString>, note);

    const MonthPlanDto plan = planWith(assignments);
    // The table rows are built around this cell; changing it here means changing their dates and
    // people too.
    const CellRef cell(kBen, march(4));

    // Typed text is resolved against the plan's own shift types, so "ND" finds the stored "nd" and
    // yields id 11.
    const AssignmentUpsert byType = typedUpsert(plan, cell, resolveTypedEntry(u"ND"_s, plan.shiftTypes()));
    QCOMPARE(byType.userId, kBen);
    QCOMPARE(byType.date, march(4));
    QCOMPARE(byType.shiftTypeId, std::optional<qint64>(11));
    // An entry by code carries no times, and the one by time below carries no type, so a cell gets
    // one or the other.
    QVERIFY(!byType.startTime && !byType.endTime);
    QCOMPARE(byType.breakMinutes, std::optional<qint64>());
    QCOMPARE(byType.additional, additional);
    QCOMPARE(byType.note, note);

    const AssignmentUpsert byTime = typedUpsert(plan, cell, resolveTypedEntry(u"7-13"_s, plan.shiftTypes()));
    // The type is empty even where the cell held type 10 before: typing a time replaces the type
    // but keeps the flag and the note.
    QCOMPARE(byTime.shiftTypeId, std::optional<qint64>());
    QCOMPARE(byTime.startTime, std::optional(LocalTime(7, 0)));
    QCOMPARE(byTime.endTime, std::optional(LocalTime(13, 0)));
    QCOMPARE(byTime.breakMinutes, std::optional<qint64>());
    QCOMPARE(byTime.additional, additional);
    QCOMPARE(byTime.note, note);
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it, at the end; without it the meta-object code would be missing when linking.
VELMORANTHIX_TEST_APPLESS_MAIN(RosterKeyboardTest)

} // namespace roster_keyboard_test
#include "roster_keyboard_test.moc"
