/*
 * Data-driven Qt tests pin how plan-history entries are parsed, classified, paired into swaps, put
 * into German texts and filtered. Most tests come in two slots: the one ending in _data fills a
 * table, and its namesake runs once per row, fetches the inputs and compares the results with the
 * expected columns. The helpers in the unnamed namespace build the plan and the entries. Their
 * defaults, such as 3 February 2025 at 14:05 and the shift types F, X and U, reappear literally in
 * the expected strings, so changing a default means changing those strings too.
 */
#include "features/plan/history/history_entries.h"
#include "features/plan/history/history_filters.h"

#include "core/models/shift_type_models.h"

#include "support/test_main.h"

#include <QTest>
#include <QTimeZone>

namespace history_entries_test {

using namespace Qt::StringLiterals;

namespace {

// Gender and id both matter to the results. kLead and kCarl give the female and the male role word
// in titlesAndMeta, and the filter tests compare ids, so the four ids must stay distinct.
const UserRef kAnna{1, u"Anna Huber"_s, Gender::Female};
const UserRef kBen{2, u"Ben Graf"_s, Gender::Male};
const UserRef kLead{3, u"Lena Berg"_s, Gender::Female};
const UserRef kCarl{4, u"Carl Moser"_s, Gender::Male};

// Local times, so that the texts do not depend on the machine's zone.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    // Month and year are fixed to February 2025, the month of planFields(). So at(3, 14, 5) is a
    // Monday and shows as "Mo 03.02. · 14:05".
    return QDateTime(QDate(2025, 2, day), QTime(hour, minute, second));
}

// Both times are optional, so that a type can lack them altogether, which differs from a type that
// runs from 00:00 to 00:00.
ShiftTypeDto shiftType(const QString &code, const QString &name, ShiftCategory category,
                       std::optional<LocalTime> start, std::optional<LocalTime> end)
{
    ShiftTypeDto type;
    type.code = code;
    type.name = name;
    type.category = category;
    type.startTime = start;
    type.endTime = end;
    return type;
}

// The three types cover three cases for times: F has a real range to fall back on, X has 00:00 to
// 00:00, and U has none. The code S, which many entries use as their new value, is deliberately
// absent from this list. Each call returns a fresh copy that a row may alter.
MonthPlanDto::Fields planFields()
{
    MonthPlanDto::Fields f;
    f.id = 11;
    f.year = 2025;
    f.month = 2;
    // The status decides whether a writing turn that is still open counts; the row "open turn in
    // review" replaces it to show the difference.
    f.status = PlanStatus::Writing;
    f.shiftTypes = {shiftType(u"F"_s, u"Frühdienst"_s, ShiftCategory::Day, LocalTime(6, 45), LocalTime(13, 15)),
                    shiftType(u"X"_s, u"Frei"_s, ShiftCategory::Free, LocalTime(0, 0), LocalTime(0, 0)),
                    shiftType(u"U"_s, u"Urlaub"_s, ShiftCategory::Absence, std::nullopt, std::nullopt)};
    return f;
}

// The position counts from 0 while the texts count from 1, so position 2 is shown as "Position 3".
// Without a completion time the turn is open; without a group it belongs to a plan that has no
// groups.
WritingTurnDto turn(const UserRef &user, qint64 position, std::optional<QDateTime> completed = std::nullopt,
                    std::optional<qint64> group = std::nullopt)
{
    WritingTurnDto t;
    t.userId = user.id;
    t.displayName = user.displayName;
    t.position = position;
    t.completedAt = completed;
    t.group = group;
    return t;
}

// Builds an entry with both a moment of change and a day it is about. Role, comment and the
// after-release flag keep their defaults, so a test that depends on them sets them afterwards.
PlanHistoryEntryDto change(PlanHistoryAction action, std::optional<UserRef> author, std::optional<UserRef> target,
                           std::optional<QString> oldValue, std::optional<QString> newValue,
                           QDateTime when = at(3, 14, 5))
{
    PlanHistoryEntryDto e;
    // Every entry built here gets the same id. Tests that look entries up by id must overwrite it,
    // as swapHalf() does.
    e.id = 100;
    e.timestamp = when;
    e.user = author;
    e.action = action;
    e.targetUser = target;
    // This is the day of the changed duty and does not follow the parameter "when": an entry made
    // at(5, 9, 0) is still about 3 February unless the test changes the date.
    e.date = QDate(2025, 2, 3);
    e.oldValue = oldValue;
    e.newValue = newValue;
    return e;
}

// Builds one side of a swap: the target is the person whose duty changed, the author the one who
// applied it. The default time is shared, so two halves with equal comments fall into one group
// unless a test moves one of them.
PlanHistoryEntryDto swapHalf(qint64 id, std::optional<UserRef> author, std::optional<UserRef> target,
                             std::optional<QString> comment, QDateTime when = at(5, 9, 0))
{
    PlanHistoryEntryDto e = change(PlanHistoryAction::SwapApplied, author, target, u"F"_s, u"S"_s, when);
    e.id = id;
    e.comment = comment;
    return e;
}

} // namespace

// QtTest runs the private slots as tests and calls a slot named with the suffix _data first to get
// the rows. A renamed test therefore needs its data slot renamed as well. Since Q_OBJECT stands in
// a source file, the generated moc file has to be included after the class.
class HistoryEntriesTest : public QObject {
    Q_OBJECT

private slots:
    void parsesValues_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<std::optional<LocalTime>>("start");
        QTest::addColumn<std::optional<LocalTime>>("end");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<bool>("additional");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");

        // QtTest checks the type of each streamed value against its column, so the empty time
        // needs the full optional type; a bare std::nullopt would not match.
        const std::optional<LocalTime> none;
        // The range in the text wins over the plan's 06:45–13:15 for F. The suffix in brackets
        // sets the additional flag and does not appear in the description.
        QTest::newRow("typed with range and additional")
            << std::optional(u"F 07:00–13:30 (Zusatzdienst)"_s) << std::optional(u"F"_s)
            << std::optional(LocalTime(7, 0)) << std::optional(LocalTime(13, 30)) << false << true << u"Frühdienst"_s
            << u"Frühdienst 07:00–13:30"_s;
        // The parsed value keeps empty times. The type's own range comes in only when describe()
        // is given the plan.
        QTest::newRow("typed falls back to the type's times")
            << std::optional(u"F"_s) << std::optional(u"F"_s) << none << none << false << false << u"Frühdienst"_s
            << u"Frühdienst 06:45–13:15"_s;
        // X is stored with 00:00 to 00:00, but the description must be the bare name, not a range
        // from midnight to midnight.
        QTest::newRow("free type has no times") << std::optional(u"X"_s) << std::optional(u"X"_s) << none << none
                                                << false << false << u"Frei"_s << u"Frei"_s;
        QTest::newRow("absence without times") << std::optional(u"U"_s) << std::optional(u"U"_s) << none << none
                                               << false << false << u"Urlaub"_s << u"Urlaub"_s;
        // A bare range yields no code and sets the custom flag. With no type to name, the range
        // serves as both name and description.
        QTest::newRow("own times") << std::optional(u"07:00–13:30"_s) << std::optional<QString>() << std::optional(LocalTime(7, 0))
                                   << std::optional(LocalTime(13, 30)) << true << false << u"07:00–13:30"_s
                                   << u"07:00–13:30"_s;
        // The words before the range are dropped, so this text gives the same result as the bare
        // range.
        QTest::newRow("own times after the name")
            << std::optional(u"Eigene Zeit 07:00–13:30"_s) << std::optional<QString>()
            << std::optional(LocalTime(7, 0)) << std::optional(LocalTime(13, 30)) << true << false
            << u"07:00–13:30"_s << u"07:00–13:30"_s;
        // The hour needs two digits to be read as a time. With one digit the whole text, dash
        // included, becomes a code that the plan does not know.
        QTest::newRow("one-digit hour is a code")
            << std::optional(u"7:00–13:30"_s) << std::optional(u"7:00–13:30"_s) << none << none << false << false
            << u"7:00–13:30"_s << QString();
        // For a code missing from the plan, name() returns the code itself and describe() returns
        // an empty string, so a caller cannot count on a description.
        QTest::newRow("unknown code") << std::optional(u"ZZ"_s) << std::optional(u"ZZ"_s) << none << none << false
                                      << false << u"ZZ"_s << QString();
        QTest::newRow("codes are case-sensitive") << std::optional(u"f"_s) << std::optional(u"f"_s) << none << none
                                                  << false << false << u"f"_s << QString();
        // Text of spaces alone counts as no value and gives the same result as an absent one: no
        // code, and a name that says empty.
        QTest::newRow("blank") << std::optional(u"   "_s) << std::optional<QString>() << none << none << false << false
                               << u"leer"_s << QString();
        QTest::newRow("absent") << std::optional<QString>() << std::optional<QString>() << none << none << false
                                << false << u"leer"_s << QString();
    }

    // Parsing works without a plan. Only name() and describe() take it, because they look up the
    // shift type behind the code.
    void parsesValues()
    {
        QFETCH(std::optional<QString>, text);
        const MonthPlanDto plan(planFields());
        const HistoryValue value = HistoryValue::parse(text);
        QTEST(value.code, "code");
        QTEST(value.start, "start");
        QTEST(value.end, "end");
        QTEST(value.isCustom, "custom");
        QTEST(value.additional, "additional");
        QTEST(value.name(plan), "name");
        QTEST(value.describe(plan), "description");
    }

    // For set, cover and pool entries the presence of an old value decides the kind: none means
    // Start, one means Edit. The last column groups the kinds more coarsely for the filter.
    void classifiesActions_data()
    {
        QTest::addColumn<PlanHistoryAction>("action");
        QTest::addColumn<bool>("hasOld");
        QTest::addColumn<HistoryKind>("kind");
        QTest::addColumn<QString>("kindFilter");

        QTest::newRow("set, new") << PlanHistoryAction::AssignmentSet << false << HistoryKind::Start << u"duties"_s;
        QTest::newRow("set, changed") << PlanHistoryAction::AssignmentSet << true << HistoryKind::Edit << u"duties"_s;
        QTest::newRow("cover, new") << PlanHistoryAction::CoverApplied << false << HistoryKind::Start << u"duties"_s;
        QTest::newRow("pool, changed") << PlanHistoryAction::PoolSet << true << HistoryKind::Edit << u"duties"_s;
        QTest::newRow("deleted") << PlanHistoryAction::AssignmentDeleted << true << HistoryKind::Delete << u"duties"_s;
        QTest::newRow("pool deleted") << PlanHistoryAction::PoolDeleted << true << HistoryKind::Delete << u"duties"_s;
        // Time off stays an Edit even without an old value, unlike a set or cover entry. Sick
        // marks and unknown actions behave the same way.
        QTest::newRow("time off, new") << PlanHistoryAction::TimeOffApplied << false << HistoryKind::Edit
                                       << u"duties"_s;
        QTest::newRow("sick marked") << PlanHistoryAction::SickMarked << false << HistoryKind::Edit << u"duties"_s;
        QTest::newRow("unknown, new") << PlanHistoryAction::Unknown << false << HistoryKind::Edit << u"duties"_s;
        QTest::newRow("swap") << PlanHistoryAction::SwapApplied << true << HistoryKind::Swap << u"swaps"_s;
        QTest::newRow("status") << PlanHistoryAction::StatusChanged << true << HistoryKind::Status << u"process"_s;
        QTest::newRow("completed") << PlanHistoryAction::WritingCompleted << false << HistoryKind::Writing
                                   << u"process"_s;
        QTest::newRow("skipped") << PlanHistoryAction::WritingSkipped << false << HistoryKind::Writing
                                 << u"process"_s;
    }

    void classifiesActions()
    {
        QFETCH(PlanHistoryAction, action);
        QFETCH(bool, hasOld);
        QFETCH(HistoryKind, kind);
        // The new value is always present here, even for deletions, so the old value and the
        // action are what vary between the rows.
        const auto entry = change(action, kAnna, kBen, hasOld ? std::optional(u"F"_s) : std::nullopt, u"S"_s);
        QCOMPARE(historyKindOf(entry), kind);
        // The expression on the right defines a milestone in full: status changes and writing
        // turns, nothing else.
        QCOMPARE(isMilestone(kind), kind == HistoryKind::Status || kind == HistoryKind::Writing);
        QTEST(historyKindFilterName(historyKindFilterOf(entry)), "kindFilter");
    }

    // The result is keyed by entry id and holds the approver first and the partner second. In the
    // first group, entry 1 is about kAnna and gets kBen, entry 2 gets kAnna, and entry 3, about
    // kAnna again, also gets kBen. An entry is never paired with one about the same person.
    void pairsSwapHalves()
    {
        const QList<PlanHistoryEntryDto> entries{
            swapHalf(1, kLead, kAnna, u"Tausch #12"_s),
            swapHalf(2, kLead, kBen, u"Tausch #12"_s),
            // A third entry of the group, again about Anna: pairs with Ben.
            swapHalf(3, kLead, kAnna, u"Tausch #12"_s),
            // Alone in its group: no parties.
            swapHalf(4, kLead, kCarl, u"Tausch #13"_s),
            // Approved by one of its sides: no approver.
            swapHalf(5, kAnna, kAnna, std::nullopt, at(6, 8, 0)),
            swapHalf(6, kAnna, kCarl, std::nullopt, at(6, 8, 0)),
        };
        const QHash<qint64, SwapParties> parties = pairSwaps(entries);
        QCOMPARE(parties.value(1), (SwapParties{kLead, kBen}));
        QCOMPARE(parties.value(2), (SwapParties{kLead, kAnna}));
        QCOMPARE(parties.value(3), (SwapParties{kLead, kBen}));
        QVERIFY(!parties.contains(4));
        // kAnna is the author of both halves and the target of entry 5. The approver is therefore
        // empty on entry 6 too, although that entry's own target is kCarl.
        QCOMPARE(parties.value(5), (SwapParties{std::nullopt, kCarl}));
        QCOMPARE(parties.value(6), (SwapParties{std::nullopt, kAnna}));
    }

    // Two halves belong together only if both timestamp and comment agree. Each row varies the
    // second half against a first one made at 09:00 on 5 February without a comment.
    void swapGroupsNeedTheSameInstantAndComment_data()
    {
        QTest::addColumn<std::optional<QString>>("secondComment");
        QTest::addColumn<QDateTime>("secondTime");
        QTest::addColumn<bool>("paired");

        QTest::newRow("both without comment") << std::optional<QString>() << at(5, 9, 0) << true;
        // An absent comment and an empty one are different keys, so these halves stay apart.
        QTest::newRow("absent and empty comment") << std::optional(u""_s) << at(5, 9, 0) << false;
        // Timestamps are compared to the millisecond, although the texts show only minutes.
        QTest::newRow("one millisecond apart") << std::optional<QString>() << at(5, 9, 0).addMSecs(1) << false;
        // The clock reading may differ, but the moment is the same, so grouping must compare
        // instants rather than displayed times.
        QTest::newRow("same instant in another zone")
            << std::optional<QString>() << at(5, 9, 0).toTimeZone(QTimeZone(u"America/New_York"_s.toLatin1()))
            << true;
    }

    void swapGroupsNeedTheSameInstantAndComment()
    {
        QFETCH(std::optional<QString>, secondComment);
        QFETCH(QDateTime, secondTime);
        const QList<PlanHistoryEntryDto> entries{swapHalf(1, kLead, kAnna, std::nullopt),
                                                 swapHalf(2, kLead, kBen, secondComment, secondTime)};
        QTEST(pairSwaps(entries).contains(1), "paired");
        // A pair counts as one swap, while two halves that found no partner count as two.
        QCOMPARE(historySummary(entries).swaps, pairSwaps(entries).contains(1) ? 1 : 2);
    }

    // The id is the number after "Tausch #" in the comment. The last column asks whether the
    // comment counts as a generated one, which also depends on the action.
    void readsSwapIds_data()
    {
        QTest::addColumn<PlanHistoryAction>("action");
        QTest::addColumn<std::optional<QString>>("comment");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<bool>("generated");

        // The marker may stand anywhere in the comment; text before and after it is ignored.
        QTest::newRow("swap id") << PlanHistoryAction::SwapApplied << std::optional(u"Angewendet: Tausch #12 (Anna)"_s)
                                 << std::optional<qint64>(12) << true;
        // With several markers the first one wins, here 7 and not 8.
        QTest::newRow("first of two") << PlanHistoryAction::SwapApplied << std::optional(u"Tausch #7, Tausch #8"_s)
                                      << std::optional<qint64>(7) << true;
        QTest::newRow("no digits") << PlanHistoryAction::SwapApplied << std::optional(u"Tausch #x"_s)
                                   << std::optional<qint64>() << false;
        QTest::newRow("lower case") << PlanHistoryAction::SwapApplied << std::optional(u"tausch #12"_s)
                                    << std::optional<qint64>() << false;
        // A number too large for 64 bits gives no id at all rather than a shortened or wrapped
        // one.
        QTest::newRow("25 digits") << PlanHistoryAction::SwapApplied
                                   << std::optional(u"Tausch #1234567890123456789012345"_s) << std::optional<qint64>()
                                   << false;
        // The largest qint64 still has to be read, which sets the upper limit of valid ids.
        QTest::newRow("largest 64-bit") << PlanHistoryAction::SwapApplied
                                        << std::optional(u"Tausch #9223372036854775807"_s)
                                        << std::optional<qint64>(std::numeric_limits<qint64>::max()) << true;
        QTest::newRow("absent") << PlanHistoryAction::SwapApplied << std::optional<QString>()
                                << std::optional<qint64>() << false;
        // The two functions part here: swapIdOf() reads 12 whatever the action, but the comment
        // counts as generated only on a swap entry.
        QTest::newRow("other action") << PlanHistoryAction::AssignmentSet << std::optional(u"Tausch #12"_s)
                                      << std::optional<qint64>(12) << false;
    }

    void readsSwapIds()
    {
        QFETCH(PlanHistoryAction, action);
        QFETCH(std::optional<QString>, comment);
        auto entry = change(action, kLead, kAnna, u"F"_s, u"S"_s);
        entry.comment = comment;
        QTEST(swapIdOf(entry), "id");
        QTEST(isGeneratedSwapComment(entry), "generated");
    }

    // Each row gives an entry, a plan and four texts. The title begins with a capital where the
    // row author has a small letter, and the long row author may add the writing phase.
    void titlesAndMeta_data()
    {
        QTest::addColumn<PlanHistoryEntryDto>("entry");
        QTest::addColumn<MonthPlanDto::Fields>("plan");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("meta");
        QTest::addColumn<QString>("rowAuthor");
        QTest::addColumn<QString>("rowAuthorLong");

        MonthPlanDto::Fields writing = planFields();
        // kAnna's turn has position 2 in group 1, which has three turns, hence "Position 3 von 3";
        // kLead's turn in group 2 is not counted. The turn was completed at 18:00 on 3 February,
        // so an entry made at 14:05 that day falls within it.
        writing.writingOrder = {turn(kBen, 0, at(2, 10, 0), 1), turn(kCarl, 1, std::nullopt, 1),
                                turn(kAnna, 2, at(3, 18, 0), 1), turn(kLead, 0, std::nullopt, 2)};

        // Author and target are the same person, which turns the wording into "selbst" instead of
        // a name.
        auto own = change(PlanHistoryAction::AssignmentSet, kAnna, kAnna, std::nullopt, u"F"_s, at(3, 14, 5));
        own.userRole = HistoryUserRole::Employee;
        QTest::newRow("own entry in the turn") << own << writing << u"Selbst eingetragen"_s
                                               << u"Mo 03.02. · 14:05 · Schreibphase DGKP, Position 3 von 3"_s
                                               << u"selbst eingetragen"_s << u"selbst eingetragen (Schreibphase)"_s;

        // At 09:00 on 4 February the turn has been over since 18:00 the day before, so the writing
        // phase drops out of the texts. The old value changes the verb from entered to changed.
        auto late = own;
        late.timestamp = at(4, 9, 0);
        late.oldValue = u"F"_s;
        QTest::newRow("own entry after completion") << late << writing << u"Selbst geändert"_s
                                                    << u"Di 04.02. · 09:00"_s << u"selbst geändert"_s
                                                    << u"selbst geändert"_s;

        // The time still lies within the turn, but the after-release flag overrides that and
        // removes the writing phase.
        auto afterRelease = own;
        afterRelease.afterRelease = true;
        QTest::newRow("own entry after release") << afterRelease << writing << u"Selbst eingetragen"_s
                                                 << u"Mo 03.02. · 14:05"_s << u"selbst eingetragen"_s
                                                 << u"selbst eingetragen"_s;

        // A turn without completion time counts as running while the plan is in Writing. Without
        // groups the text names none, and all turns are counted together: position 1 of two turns
        // gives "Position 2 von 2".
        MonthPlanDto::Fields ungrouped = planFields();
        ungrouped.writingOrder = {turn(kBen, 0), turn(kAnna, 1)};
        QTest::newRow("open turn while writing, no groups")
            << own << ungrouped << u"Selbst eingetragen"_s << u"Mo 03.02. · 14:05 · Schreibphase, Position 2 von 2"_s
            << u"selbst eingetragen"_s << u"selbst eingetragen (Schreibphase)"_s;

        // Once the plan has left Writing, an open turn no longer marks the entry as part of the
        // writing phase. Entry and turns are the same as in the row before.
        MonthPlanDto::Fields review = ungrouped;
        review.status = PlanStatus::InReview;
        QTest::newRow("open turn in review") << own << review << u"Selbst eingetragen"_s << u"Mo 03.02. · 14:05"_s
                                             << u"selbst eingetragen"_s << u"selbst eingetragen"_s;

        // A missing author is shown as the system, not as an unknown person.
        auto system = change(PlanHistoryAction::AssignmentDeleted, std::nullopt, kBen, u"F"_s, std::nullopt);
        QTest::newRow("system") << system << planFields() << u"Gelöscht (System)"_s << u"Mo 03.02. · 14:05"_s
                                << u"System"_s << u"gelöscht (System)"_s;

        // The role goes into the meta line, not into the title or the row author. Its form follows
        // the author's gender: the target here is male, yet the word is the female one.
        auto lead = change(PlanHistoryAction::AssignmentSet, kLead, kBen, u"F"_s, u"X"_s);
        lead.userRole = HistoryUserRole::StationAdmin;
        QTest::newRow("female station lead") << lead << planFields() << u"Geändert von Lena Berg"_s
                                             << u"Mo 03.02. · 14:05 · Stationsleiterin"_s << u"Lena Berg"_s
                                             << u"geändert von Lena Berg"_s;

        auto male = lead;
        male.user = kCarl;
        QTest::newRow("male station lead") << male << planFields() << u"Geändert von Carl Moser"_s
                                           << u"Mo 03.02. · 14:05 · Stationsleiter"_s << u"Carl Moser"_s
                                           << u"geändert von Carl Moser"_s;

        // Time off has its own wording. It is not called a change, although both an old and a new
        // value are set.
        auto timeOff = change(PlanHistoryAction::TimeOffApplied, std::nullopt, kBen, u"F"_s, u"U"_s);
        QTest::newRow("time off by the system") << timeOff << planFields() << u"NG genehmigt (System)"_s
                                                << u"Mo 03.02. · 14:05"_s << u"System"_s
                                                << u"NG genehmigt (System)"_s;

        // Without known parties the texts stay neutral: neither partner nor approver is named,
        // even though the entry has an author.
        auto swap = swapHalf(1, kLead, kAnna, u"Tausch #4"_s, at(3, 14, 5));
        QTest::newRow("swap without parties") << swap << planFields() << u"Diensttausch"_s << u"Mo 03.02. · 14:05"_s
                                              << u"Diensttausch"_s << u"Diensttausch"_s;
    }

    // No swap parties are passed to any of the calls, so this covers the texts as they are before
    // pairing; swapTextsNameTheParties() covers the rest.
    void titlesAndMeta()
    {
        QFETCH(PlanHistoryEntryDto, entry);
        QFETCH(MonthPlanDto::Fields, plan);
        const MonthPlanDto held(plan);
        QTEST(historyEntryTitle(entry), "title");
        QTEST(historyEntryMeta(entry, held, std::nullopt), "meta");
        QTEST(historyRowAuthor(entry, std::nullopt), "rowAuthor");
        QTEST(historyRowAuthorLong(entry, held, std::nullopt), "rowAuthorLong");
    }

    // With the parties given, the title names the partner and the meta line the approver, while
    // the long row author joins both.
    void swapTextsNameTheParties()
    {
        const MonthPlanDto plan(planFields());
        const auto entry = swapHalf(1, kLead, kAnna, u"Tausch #4"_s, at(3, 14, 5));
        const SwapParties parties{kLead, kBen};
        QCOMPARE(historyEntryTitle(entry, parties), u"Tausch mit Ben Graf"_s);
        QCOMPARE(historyEntryMeta(entry, plan, parties), u"Mo 03.02. · 14:05 · freigegeben von Lena Berg"_s);
        QCOMPARE(historyRowAuthorLong(entry, plan, parties), u"Tausch mit Ben Graf · freigegeben von Lena Berg"_s);
        // The description gets neither plan nor parties. It names the entry's target and the raw
        // codes, so S appears although the plan has no such type.
        QCOMPARE(describeHistoryEntry(entry), u"Anna Huber · 03.02.: F → S (Tausch)"_s);
    }

    // The violation count and the time of acknowledgement go into the plan, not into the entry;
    // milestoneMeta() has to bring the two together by time.
    void milestones_data()
    {
        QTest::addColumn<PlanHistoryEntryDto>("entry");
        QTest::addColumn<qint64>("violations");
        QTest::addColumn<QDateTime>("acknowledged");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("meta");
        QTest::addColumn<QString>("description");

        // The release happens at 12:00:30. The next rows move the acknowledgement around this
        // moment, and the comment set below is the text shown when none applies.
        auto release = change(PlanHistoryAction::StatusChanged, kLead, std::nullopt, u"IN_REVIEW"_s, u"RELEASED"_s,
                              at(10, 12, 0, 30));
        release.comment = u"Passt so"_s;
        // The acknowledgement comes 50 seconds after the release and counts as belonging to it, so
        // the violations take the place of the comment.
        QTest::newRow("two violations in the same minute")
            << release << qint64(2) << at(10, 12, 1, 20) << u"Plan freigegeben"_s
            << u"Lena Berg, 12:00 – 2 Verstöße mit Begründung bestätigt"_s << u"Status: In Prüfung → Freigegeben"_s;
        // Here it lies 90 seconds before the release and still belongs to it, so the order of the
        // two does not matter. One violation needs the singular.
        QTest::newRow("one violation a minute before")
            << release << qint64(1) << at(10, 11, 59, 0) << u"Plan freigegeben"_s
            << u"Lena Berg, 12:00 – 1 Verstoß mit Begründung bestätigt"_s << u"Status: In Prüfung → Freigegeben"_s;
        // At 180 seconds apart the acknowledgement is no longer tied to this release, and the
        // comment appears instead.
        QTest::newRow("three minutes away shows the comment")
            << release << qint64(2) << at(10, 12, 3, 30) << u"Plan freigegeben"_s << u"Lena Berg, 12:00 – „Passt so“"_s
            << u"Status: In Prüfung → Freigegeben"_s;
        // The times match exactly, but zero violations leave nothing to report, so the comment is
        // used.
        QTest::newRow("no violations") << release << qint64(0) << at(10, 12, 0, 30) << u"Plan freigegeben"_s
                                       << u"Lena Berg, 12:00 – „Passt so“"_s << u"Status: In Prüfung → Freigegeben"_s;

        // Without an author the meta line is the bare time, with no name or comma before it. The
        // missing old status shows as a dash.
        auto start = change(PlanHistoryAction::StatusChanged, std::nullopt, std::nullopt, std::nullopt, u"WRITING"_s,
                            at(1, 8, 0));
        QTest::newRow("writing started by the system") << start << qint64(0) << QDateTime() << u"Schreibphase gestartet"_s
                                                       << u"08:00"_s << u"Status: – → Schreibphase"_s;
        // The new status is the same as before; the old one alone turns "started" into "back to
        // writing".
        auto back = start;
        back.oldValue = u"IN_REVIEW"_s;
        QTest::newRow("back to writing") << back << qint64(0) << QDateTime() << u"Zurück in die Schreibphase"_s
                                         << u"08:00"_s << u"Status: In Prüfung → Schreibphase"_s;
        // Status values that are not known are printed as they are, in title and description,
        // instead of being dropped.
        auto odd = start;
        odd.oldValue = u"ARCHIVED"_s;
        odd.newValue = u"PAUSED"_s;
        QTest::newRow("no such status") << odd << qint64(0) << QDateTime() << u"Status: PAUSED"_s << u"08:00"_s
                                        << u"Status: ARCHIVED → PAUSED"_s;
        auto closed = start;
        closed.newValue = u"CLOSED"_s;
        closed.user = kLead;
        QTest::newRow("closed") << closed << qint64(0) << QDateTime() << u"Monat abgeschlossen"_s
                                << u"Lena Berg, 08:00"_s << u"Status: – → Abgeschlossen"_s;

        // The person shown is the target whose turn ended, not the author. The comment must not
        // reach the meta line, unlike for a status change.
        auto done = change(PlanHistoryAction::WritingCompleted, kLead, kBen, std::nullopt, std::nullopt, at(2, 10, 0));
        done.comment = u"ignored for turns"_s;
        QTest::newRow("turn completed, person is the target")
            << done << qint64(0) << QDateTime() << u"Schreiben abgeschlossen"_s << u"Ben Graf, 10:00"_s
            << u"Ben Graf hat das Schreiben abgeschlossen"_s;
        // With no target the author takes that place in both the meta line and the description.
        auto skipped = change(PlanHistoryAction::WritingSkipped, kLead, std::nullopt, std::nullopt, std::nullopt,
                              at(2, 10, 0));
        QTest::newRow("turn skipped without target") << skipped << qint64(0) << QDateTime()
                                                     << u"Beim Schreiben übersprungen"_s << u"Lena Berg, 10:00"_s
                                                     << u"Lena Berg wurde beim Schreiben übersprungen"_s;
    }

    void milestones()
    {
        QFETCH(PlanHistoryEntryDto, entry);
        QFETCH(qint64, violations);
        QFETCH(QDateTime, acknowledged);
        MonthPlanDto::Fields fields = planFields();
        // An invalid time in the row stands for a plan without acknowledgement, so the field is
        // then left unset.
        if (acknowledged.isValid())
            fields.releaseAcknowledgement = ReleaseAcknowledgementDto{u"Begründung"_s, violations, kLead, acknowledged};
        const MonthPlanDto plan(fields);
        QTEST(milestoneTitle(entry), "title");
        QTEST(milestoneMeta(entry, plan), "meta");
        QTEST(describeHistoryEntry(entry), "description");
    }

    // The description starts with the person, the day and the old and new value; some actions add
    // or replace wording. The subject is the name alone.
    void describesChanges_data()
    {
        QTest::addColumn<PlanHistoryEntryDto>("entry");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("subject");

        // The words before the range are removed, as in HistoryValue::parse(), and the missing old
        // value becomes a dash.
        QTest::newRow("set") << change(PlanHistoryAction::AssignmentSet, kLead, kAnna, std::nullopt,
                                       u"Eigene Zeit 07:00–13:30"_s)
                             << u"Anna Huber · 03.02.: – → 07:00–13:30"_s << u"Anna Huber"_s;
        QTest::newRow("unknown like set")
            << change(PlanHistoryAction::Unknown, kLead, kAnna, u"F"_s, u"X"_s) << u"Anna Huber · 03.02.: F → X"_s
            << u"Anna Huber"_s;
        // Without an old value there is no duty to name, so a general phrase takes its place.
        QTest::newRow("deleted without value")
            << change(PlanHistoryAction::AssignmentDeleted, kLead, kAnna, std::nullopt, std::nullopt)
            << u"Anna Huber · 03.02.: Dienst gelöscht"_s << u"Anna Huber"_s;
        QTest::newRow("cover") << change(PlanHistoryAction::CoverApplied, kLead, kAnna, u"X"_s, u"F"_s)
                               << u"Anna Huber · 03.02.: X → F (eingesprungen)"_s << u"Anna Huber"_s;
        // Sick notes show a single value and no arrow. With neither value set, the person counts
        // as free.
        QTest::newRow("sick marked, free")
            << change(PlanHistoryAction::SickMarked, kLead, kAnna, std::nullopt, std::nullopt)
            << u"Anna Huber · 03.02.: frei · krank gemeldet"_s << u"Anna Huber"_s;
        // The entry has no target, so the author becomes the subject; the new value F is the one
        // shown.
        QTest::newRow("no target: the author") << change(PlanHistoryAction::SickUnmarked, kLead, std::nullopt,
                                                         std::nullopt, u"F"_s)
                                               << u"Lena Berg · 03.02.: F · gesund gemeldet"_s << u"Lena Berg"_s;
        // With neither target nor author the subject is "Unbekannt". This differs from the author
        // texts, where a missing author means the system.
        QTest::newRow("nobody") << change(PlanHistoryAction::SickReverted, std::nullopt, std::nullopt, u"K"_s, u"F"_s)
                                << u"Unbekannt · 03.02.: K → F (Krankmeldung zurückgenommen)"_s << u"Unbekannt"_s;
        // Pool values are not shortened: the words before the range stay, as does the person after
        // the separator. The day also carries its weekday here, and the subject is a fixed word
        // instead of the author's name.
        QTest::newRow("pool set keeps raw values")
            << change(PlanHistoryAction::PoolSet, kLead, std::nullopt, std::nullopt, u"Eigene Zeit 07:00–13:00 · Eva Pool"_s)
            << u"Pool · Mo 03.02.: – → Eigene Zeit 07:00–13:00 · Eva Pool"_s << u"Pool-Dienst"_s;
        // With the day removed as well, the text must close up without leaving an empty date or a
        // stray separator.
        auto poolGone = change(PlanHistoryAction::PoolDeleted, kLead, std::nullopt, std::nullopt, std::nullopt);
        poolGone.date.reset();
        QTest::newRow("pool deleted without day") << poolGone << u"Pool: Pool-Dienst entfernt"_s << u"Pool-Dienst"_s;
    }

    void describesChanges()
    {
        QFETCH(PlanHistoryEntryDto, entry);
        QTEST(describeHistoryEntry(entry), "description");
        QTEST(historyRowSubject(entry), "subject");
    }

    void appliesTheFilters_data()
    {
        QTest::addColumn<HistoryFilterState>("filters");
        QTest::addColumn<std::optional<qint64>>("me");
        QTest::addColumn<QList<qint64>>("visible");

        // Entries: 1 Anna's own entry on Mon 03.02. (after release), 2 the lead's change to Ben's cell
        // on Tue 04.02., 3 a swap of Carl, 4 a status change (no target).
        const auto wide = [](auto change) {
            // Starts from the default filters and applies the row's changes. The default is the
            // wide mode, so rows for the narrow mode must switch it off. Inside this lambda
            // "change" is the parameter, not the helper of that name.
            HistoryFilterState f;
            change(f);
            return f;
        };
        const std::optional<qint64> nobody;
        QTest::newRow("wide, everything") << HistoryFilterState{} << nobody << QList<qint64>{1, 2, 3, 4};
        // An empty set of kinds hides everything; it does not mean that no filter is set.
        QTest::newRow("no kinds") << wide([](HistoryFilterState &f) { f.kinds.clear(); }) << nobody << QList<qint64>{};
        QTest::newRow("swaps only") << wide([](HistoryFilterState &f) { f.kinds = {HistoryKindFilter::Swaps}; })
                                    << nobody << QList<qint64>{3};
        QTest::newRow("process only") << wide([](HistoryFilterState &f) { f.kinds = {HistoryKindFilter::Process}; })
                                      << nobody << QList<qint64>{4};
        QTest::newRow("only after release") << wide([](HistoryFilterState &f) { f.onlyAfterRelease = true; })
                                            << nobody << QList<qint64>{1};
        // Hiding the lead changes nothing: the lead is the target of none.
        QTest::newRow("lead hidden") << wide([](HistoryFilterState &f) { f.hiddenPersons = {kLead.id}; }) << nobody
                                     << QList<qint64>{1, 2, 3, 4};
        // Hiding works on the target. Entry 4 has none and therefore stays visible.
        QTest::newRow("Ben hidden") << wide([](HistoryFilterState &f) { f.hiddenPersons = {kBen.id}; }) << nobody
                                    << QList<qint64>{1, 3, 4};
        // Case is ignored. Entry 1 matches through the weekday of 3 February, entry 3 through the
        // surname of kCarl, since its own day, 12 February, is a Wednesday.
        QTest::newRow("query mo") << wide([](HistoryFilterState &f) { f.query = u"MO"_s; }) << nobody
                                  << QList<qint64>{1, 3};
        // The spaces around the query must be trimmed, because in the date text the digits are
        // followed by a full stop.
        QTest::newRow("query day") << wide([](HistoryFilterState &f) { f.query = u" 03.02 "_s; }) << nobody
                                   << QList<qint64>{1};
        // Entry 3 is about kCarl and matches only through its partner, so the search text has to
        // include the swap parties.
        QTest::newRow("query partner") << wide([](HistoryFilterState &f) { f.query = u"anna"_s; }) << nobody
                                       << QList<qint64>{1, 3};
        // In the narrow mode neither the empty set of kinds nor the query applies; either one
        // alone would otherwise hide all four entries.
        QTest::newRow("narrow ignores the wide filters") << wide([](HistoryFilterState &f) {
            f.wide = false;
            f.kinds.clear();
            f.query = u"niemand"_s;
        }) << nobody << QList<qint64>{1, 2, 3, 4};
        // Without a current user nothing can be "mine", so the list is empty rather than
        // unfiltered.
        QTest::newRow("mine without session") << wide([](HistoryFilterState &f) {
            f.wide = false;
            f.quick = HistoryQuickFilter::Mine;
        }) << nobody << QList<qint64>{};
        // Entry 2 was made by kLead but concerns kBen's duty, so being the target is enough.
        QTest::newRow("mine, also by others") << wide([](HistoryFilterState &f) {
            f.wide = false;
            f.quick = HistoryQuickFilter::Mine;
        }) << std::optional<qint64>(kBen.id) << QList<qint64>{2};
        QTest::newRow("quick after release") << wide([](HistoryFilterState &f) {
            f.wide = false;
            f.quick = HistoryQuickFilter::AfterRelease;
        }) << nobody << QList<qint64>{1};
        QTest::newRow("quick status") << wide([](HistoryFilterState &f) {
            f.wide = false;
            f.quick = HistoryQuickFilter::Status;
        }) << nobody << QList<qint64>{4};
    }

    // Builds the four entries that the table refers to by id. Their dates, targets and flags
    // decide the expected lists, so the two slots must be changed together.
    void appliesTheFilters()
    {
        QFETCH(HistoryFilterState, filters);
        QFETCH(std::optional<qint64>, me);
        auto own = change(PlanHistoryAction::AssignmentSet, kAnna, kAnna, std::nullopt, u"F"_s, at(3, 14, 5));
        own.id = 1;
        own.afterRelease = true;
        auto lead = change(PlanHistoryAction::AssignmentSet, kLead, kBen, u"F"_s, u"X"_s, at(4, 9, 0));
        lead.id = 2;
        lead.date = QDate(2025, 2, 4);
        auto swap = swapHalf(3, kLead, kCarl, u"Tausch #3"_s, at(11, 9, 0));
        swap.date = QDate(2025, 2, 12);
        // The parties are given by hand: entry 3 is the sole half here, and pairSwaps() leaves a
        // lone half without parties.
        const QHash<qint64, SwapParties> parties{{3, SwapParties{kLead, kAnna}}};
        auto status = change(PlanHistoryAction::StatusChanged, kLead, std::nullopt, u"WRITING"_s, u"IN_REVIEW"_s,
                             at(11, 10, 0));
        status.id = 4;
        // A status change concerns no single day, so the date that change() sets by default is
        // removed.
        status.date.reset();

        QList<qint64> visible;
        for (const PlanHistoryEntryDto &entry : {own, lead, swap, status}) {
            const std::optional<SwapParties> found =
                parties.contains(entry.id) ? std::optional(parties.value(entry.id)) : std::nullopt;
            // The search text is built beforehand and handed in, so the visibility check sees the
            // parties through that text alone.
            const bool shown = historyEntryVisible(entry, historySearchText(entry, found), filters, me);
            // Checks one direction: a visible entry must match the query. The reverse need not
            // hold, since another filter may hide a match. The narrow mode is left out because it
            // ignores the query.
            if (filters.wide)
                QCOMPARE(historyMatchesQuery(entry, filters.query, found) || !shown, true);
            if (shown)
                visible << entry.id;
        }
        QTEST(visible, "visible");
    }

    // The summary holds changes, changes after release, and swaps, in that order. Two paired
    // halves are two changes but one swap, hence 2, 0, 1.
    void summarisesAndListsPersons()
    {
        QList<PlanHistoryEntryDto> entries{swapHalf(1, kLead, kAnna, u"Tausch #1"_s), swapHalf(2, kLead, kBen, u"Tausch #1"_s)};
        QCOMPARE(historySummary(entries), (HistorySummary{2, 0, 1}));
        QCOMPARE(historySwapsLabel(1), u"Tausch"_s);
        // Zero takes the plural; only exactly one gives the singular.
        QCOMPARE(historySwapsLabel(0), u"Tausche"_s);
        QCOMPARE(historySwapsLabel(2), u"Tausche"_s);
        auto extra = change(PlanHistoryAction::AssignmentSet, kCarl, kBen, std::nullopt, u"F"_s);
        extra.id = 3;
        extra.afterRelease = true;
        entries << extra;
        // The status entry adds nothing to the summary, which stays at three changes. Nor does it
        // count for kCarl, though he is its target. In the list below, kBen has 2 from one swap
        // half and the extra entry, and kAnna 1. kCarl precedes kLead at 0 despite his larger id,
        // so ties do not follow the id.
        auto status = change(PlanHistoryAction::StatusChanged, kCarl, kCarl, u"WRITING"_s, u"IN_REVIEW"_s);
        status.id = 4;
        entries << status;
        QCOMPARE(historySummary(entries), (HistorySummary{3, 1, 1}));
        // Milestones count for nobody; authors of changes follow with 0.
        QCOMPARE(historyPersons(entries),
                 (QList<HistoryPerson>{{kBen.id, kBen.displayName, 2}, {kAnna.id, kAnna.displayName, 1},
                                       {kCarl.id, kCarl.displayName, 0}, {kLead.id, kLead.displayName, 0}}));
    }

    // The person is whatever follows the first separator, with surrounding spaces removed.
    void readsPoolPeople_data()
    {
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<std::optional<QString>>("person");
        QTest::newRow("person") << std::optional(u"F ·  Eva Pool "_s) << std::optional(u"Eva Pool"_s);
        // Only the first separator splits the text; a later one remains part of the person.
        QTest::newRow("first separator") << std::optional(u"F · Eva · Pool"_s) << std::optional(u"Eva · Pool"_s);
        // Without a separator the result is absent, not an empty string.
        QTest::newRow("none") << std::optional(u"F"_s) << std::optional<QString>();
        QTest::newRow("absent") << std::optional<QString>() << std::optional<QString>();
    }

    void readsPoolPeople()
    {
        QFETCH(std::optional<QString>, value);
        QTEST(poolPersonOf(value), "person");
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(HistoryEntriesTest)

} // namespace history_entries_test
#include "history_entries_test.moc"
