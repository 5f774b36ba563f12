/*
 * Turns a key press, the text typed so far and the selection into one outcome, without touching a
 * widget or the plan. Typed text grows by one SetTyped outcome per character; on Enter it comes
 * back with Apply, resolveTypedEntry() reads it as a code or a time range, and typedUpsert() makes
 * the write from that. Arrow steps become a cell in rosterMoveTarget(). Nothing is kept between
 * calls, so the caller stores the typed text and passes it in again with the next key.
 */
#include "features/plan/roster_keyboard.h"

#include "core/models/custom_time.h"

#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace {

// Letters, digits, the umlauts in both cases, colon, full stop, hyphen-minus
// and en dash; ß, blanks and the em dash are never part of a code or a time.
bool isTypeable(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
        return true;
    switch (u) {
    case u'Ä': case u'Ö': case u'Ü': case u'ä': case u'ö': case u'ü':
    case u':': case u'.': case u'-': case u'–':
        return true;
    default:
        return false;
    }
}

RosterKeyOutcome outcomeOf(RosterKeyCommand command, QString typed = {})
{
    return {.command = command, .typed = std::move(typed)};
}

RosterKeyOutcome moveBy(int rowStep, int dayStep)
{
    return {.command = RosterKeyCommand::Move, .rowStep = rowStep, .dayStep = dayStep};
}

}  // namespace

RosterKeyOutcome rosterKeyOutcome(const RosterKeyPress &press, const RosterKeyContext &context)
{
    if (press.release)
        return {};

    switch (press.key) {
    case Qt::Key_Left: return moveBy(0, -1);
    case Qt::Key_Right: return moveBy(0, +1);
    case Qt::Key_Up: return moveBy(-1, 0);
    case Qt::Key_Down: return moveBy(+1, 0);
    case Qt::Key_Escape:
        return outcomeOf(context.typed.isEmpty() ? RosterKeyCommand::ClearSelection : RosterKeyCommand::ClearTyped);
    default: break;
    }

    // Arrows and Escape are settled above and work without a selection; from here on a key acts on
    // the selected cell.
    if (!context.hasSelection || context.selectionOnNeighbourDay)
        return {};

    switch (press.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (context.typed.isEmpty())
            return outcomeOf(RosterKeyCommand::OpenEditor);
        return outcomeOf(RosterKeyCommand::Apply, context.typed);
    case Qt::Key_Backspace:
        if (!context.typed.isEmpty())
            return outcomeOf(RosterKeyCommand::SetTyped, context.typed.chopped(1));
        // With nothing typed, Backspace goes on to the checks below, where its text is not
        // typeable, and so stays unhandled.
        break;
    case Qt::Key_Delete: return outcomeOf(RosterKeyCommand::ClearCell);
    default: break;
    }

    // AltGr arrives without Control on Linux, so its characters pass on the
    // class alone; the keypad modifier is no reason to refuse a digit.
    constexpr Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier;
    // The size test must come first, as front() needs a non-empty text. A full text refuses the
    // next key and is not cut; "07:00-13:00" has exactly 11 characters and still fits.
    if (press.text.size() != 1 || (press.modifiers & chords) || !isTypeable(press.text.front())
        || context.typed.size() >= kRosterTypedMax)
        return {};
    return outcomeOf(RosterKeyCommand::SetTyped, context.typed + press.text.toUpper());
}

std::optional<CellRef> rosterMoveTarget(const QList<qint64> &members, const QList<QDate> &ownDays,
                                        const std::optional<CellRef> &selected, int rowStep, int dayStep)
{
    if (members.isEmpty() || ownDays.isEmpty())
        return std::nullopt;
    const CellRef first(members.front(), ownDays.front());
    if (!selected)
        return first;

    const qsizetype row = members.indexOf(selected->userId);
    const QDate &date = selected->date;
    qsizetype day = ownDays.indexOf(date);
    // May leave the range: day 0 with step -1 gives -1, which the clamp below turns back into 0.
    if (day >= 0)
        day += dayStep;
    else if (date.isValid() && date < ownDays.front())
        day = 0;  // a neighbour day: the nearest own day, no day step
    else if (date.isValid() && date > ownDays.back())
        day = ownDays.size() - 1;
    else
        return first;
    if (row < 0)
        return first;

    // With 5 members, row 4 and step +1 give 5, clamped to 4, so the selection stays on the last
    // row.
    const qsizetype newRow = qBound<qsizetype>(0, row + rowStep, members.size() - 1);
    const qsizetype newDay = qBound<qsizetype>(0, day, ownDays.size() - 1);
    return CellRef(members.at(newRow), ownDays.at(newDay));
}

TypedEntry resolveTypedEntry(const QString &typed, const QList<ShiftTypeDto> &shiftTypes)
{
    const QString text = typed.toUpper();
    // Codes come before times: a shift type with the code "7-13" wins over the range. Of two equal
    // codes the first in the list counts.
    for (const ShiftTypeDto &type : shiftTypes) {
        if (type.code.toUpper() == text)
            return {.shiftTypeId = type.id};
    }
    if (const auto range = CustomTime::parseRange(text))
        return {.start = range->first, .end = range->second};

    // The first character only picks the message: "8A" is reported as a bad time, "A8" as an
    // unknown code.
    const bool startsWithDigit = !text.isEmpty() && text.front() >= u'0' && text.front() <= u'9';
    if (startsWithDigit)
        return {.error = u"Ungültige Zeit „%1“ – z. B. „7-13“ oder „07:00-13:00“."_s.arg(text)};
    return {.error = u"Unbekanntes Kürzel „%1“."_s.arg(text)};
}

AssignmentUpsert typedUpsert(const MonthPlanDto &plan, const CellRef &cell, const TypedEntry &entry)
{
    const AssignmentDto *current = plan.assignmentFor(cell.userId, cell.date);
    AssignmentUpsert upsert;
    upsert.userId = cell.userId;
    upsert.date = cell.date;
    upsert.shiftTypeId = entry.shiftTypeId;
    if (!entry.shiftTypeId) {
        upsert.startTime = entry.start;
        upsert.endTime = entry.end;
    }
    // An empty cell has nothing to carry over: additional becomes false and the note stays unset.
    upsert.additional = current && current->additional;
    upsert.note = current ? current->note : std::nullopt;
    return upsert;
}
