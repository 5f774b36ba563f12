// The pure rules of the plan review's details and gap market: the duty line,
// the fact lines, the gap's market mode with its texts, the staffing
// difference, the popup's place and the planning deadline.

#include "core/models/plan_models.h"
#include "core/models/shift_type_models.h"
#include "core/models/validation_models.h"
#include "features/plan/cell_texts.h"
#include "features/plan/widgets/cell_details.h"
#include "features/plan/widgets/day_details.h"
#include "features/plan/widgets/gap_market.h"
#include "features/plan/widgets/plan_detail_panel.h"
#include "features/plan/widgets/staffing_gap_menu.h"

#include "support/test_main.h"

#include <QTest>

namespace plan_review_rules_test {

using namespace Qt::StringLiterals;

namespace {

// The day under test: offers are dated to it, the gap is asked for on it and the deadline falls on
// it. It lies in March 2025, the month that plan() writes into its fields, so the two have to
// change together.
const QDate kDay(2025, 3, 12);

// Both times are optional because several rules work from the name or category alone. The active
// flag stays at its default; a test that needs a retired type clears it afterwards.
ShiftTypeDto shiftType(qint64 id, const QString &code, const QString &name, ShiftCategory category,
                       std::optional<LocalTime> start = std::nullopt, std::optional<LocalTime> end = std::nullopt)
{
    ShiftTypeDto type;
    type.id = id;
    type.code = code;
    type.name = name;
    type.category = category;
    type.startTime = start;
    type.endTime = end;
    type.color = u"#1E7FE6"_s;
    return type;
}

// A duty that points to a shift type. The id 1 agrees with the types that the duty, fact and work
// entry tests build, while the code is what the texts fall back on when no type is at hand. Work
// is passed in rather than derived, so it may differ from the span between the times.
AssignmentDto typed(const QString &code, std::optional<LocalTime> start, std::optional<LocalTime> end, qint64 work)
{
    AssignmentDto a;
    a.shiftTypeId = 1;
    a.code = code;
    a.custom = false;
    a.startTime = start;
    a.endTime = end;
    a.workMinutes = work;
    return a;
}

// A duty with times of its own: custom is set, and neither a shift type id nor a code is filled
// in. The tests use this to reach the branches that have no type name to show.
AssignmentDto ownTime(std::optional<LocalTime> start, std::optional<LocalTime> end, qint64 work)
{
    AssignmentDto a;
    a.custom = true;
    a.startTime = start;
    a.endTime = end;
    a.workMinutes = work;
    return a;
}

// Without a code the rule stands for all day duties. Qualification, maximum and window are left
// unset, and the tests that need them add them afterwards.
StaffingStatusDto rule(std::optional<QString> code, qint64 required, qint64 actual)
{
    StaffingStatusDto s;
    s.label = code ? *code + u": %1"_s.arg(required) : u"Alle Tagdienste: %1"_s.arg(required);
    s.shiftCode = code;
    s.required = required;
    s.actual = actual;
    // Looks only at the head count: 4 required and 1 present gives false, 2 and 2 gives true. A
    // test that adds a maximum or a qualification therefore has to set ok by hand, or the rule
    // would still count as met.
    s.ok = actual >= required;
    return s;
}

// An offer with a code is a shift offer, one without is a custom offer. No times are set in either
// case, so a test that wants a time range in the text fills it in.
MarketOfferMarkerDto offer(qint64 id, std::optional<QString> code, qint64 applicants = 0)
{
    MarketOfferMarkerDto o;
    o.id = id;
    o.date = kDay;
    o.code = code;
    o.custom = !code;
    // The id 3 is that of the type F which plan() lists by default.
    o.shiftTypeId = code ? std::optional<qint64>(3) : std::nullopt;
    o.applicants = applicants;
    return o;
}

// Builds the smallest plan the market rules can read: a status, the shift types and the open
// offers. The DTO is constructed from a Fields value, which the deadline test takes out again to
// change one field.
MonthPlanDto plan(PlanStatus status, QList<MarketOfferMarkerDto> offers, QList<ShiftTypeDto> types = {})
{
    MonthPlanDto::Fields f;
    f.id = 901;
    f.stationId = 7;
    f.year = 2025;
    f.month = 3;
    f.status = status;
    // An empty list means "not given" and is replaced by one active day type F from 06:45 to
    // 13:15. The market rows count on this type for their subtitle, and on the absence of any
    // other for the form case.
    f.shiftTypes = types.isEmpty()
                       ? QList<ShiftTypeDto>{shiftType(3, u"F"_s, u"Frühdienst"_s, ShiftCategory::Day, LocalTime(6, 45),
                                                       LocalTime(13, 15))}
                       : types;
    f.openMarketOffers = std::move(offers);
    f.includesPoolAndMarket = true;
    return MonthPlanDto(std::move(f));
}

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. The class has Q_OBJECT inside a .cpp file, so the .moc include at the end must
// stay.
class PlanReviewRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void describeDuty_data()
    {
        QTest::addColumn<AssignmentDto>("assignment");
        // The table stores the type by value in an optional, since the function under test takes a
        // pointer and the local objects of this slot are gone when the row runs.
        QTest::addColumn<std::optional<ShiftTypeDto>>("type");
        QTest::addColumn<bool>("withTime");
        QTest::addColumn<QString>("expected");
        const ShiftTypeDto early = shiftType(1, u"F"_s, u"Frühdienst"_s, ShiftCategory::Day);
        // The hours come from the work minutes, not from the times: 06:45 to 13:15 spans 390
        // minutes, but 360 are passed and 360 / 60 gives 6:00 h.
        QTest::newRow("shift with times and work") << typed(u"F"_s, LocalTime(6, 45), LocalTime(13, 15), 360)
                                                   << std::optional(early) << false << u"Frühdienst 06:45–13:15 · 6:00 h"_s;
        QTest::newRow("shift without times or work") << typed(u"F"_s, std::nullopt, std::nullopt, 0) << std::optional(early)
                                                     << false << u"Frühdienst"_s;
        // With no type to take a name from, the code XY stands in its place; times and work still
        // follow, 420 minutes as 7:00 h.
        QTest::newRow("type the plan does not list: the label")
            << typed(u"XY"_s, LocalTime(7, 0), LocalTime(15, 0), 420) << std::optional<ShiftTypeDto>() << false
            << u"XY 07:00–15:00 · 7:00 h"_s;
        QTest::newRow("type without name: the label")
            << typed(u"F"_s, std::nullopt, std::nullopt, 0)
            << std::optional(shiftType(1, u"F"_s, QString(), ShiftCategory::Day)) << false << u"F"_s;
        // Times and 480 minutes are given on purpose here: the free category must win over them
        // and leave only the name and the "kein Dienst" remark.
        QTest::newRow("free category: no times, no work")
            << typed(u"U"_s, LocalTime(8, 0), LocalTime(16, 0), 480)
            << std::optional(shiftType(1, u"U"_s, u"Urlaub"_s, ShiftCategory::Free)) << false << u"Urlaub · kein Dienst"_s;
        // Own times have no name, so without withTime only the work is left: 450 minutes are 7
        // hours and 30 minutes. The next row asks for the range as well.
        QTest::newRow("own times 450 min") << ownTime(LocalTime(7, 0), LocalTime(15, 0), 450)
                                           << std::optional<ShiftTypeDto>() << false << u"7:30 h"_s;
        QTest::newRow("own times 450 min with time") << ownTime(LocalTime(7, 0), LocalTime(15, 0), 450)
                                                     << std::optional<ShiftTypeDto>() << true << u"07:00–15:00 · 7:30 h"_s;
        QTest::newRow("own times 330 min") << ownTime(LocalTime(7, 0), LocalTime(13, 0), 330)
                                           << std::optional<ShiftTypeDto>() << false << u"5:30 h"_s;
        // Neither work nor times leaves nothing to print, so a fixed wording takes over and the
        // line does not end up empty.
        QTest::newRow("own times of 0 min without times") << ownTime(std::nullopt, std::nullopt, 0)
                                                          << std::optional<ShiftTypeDto>() << false << u"Eigene Zeit"_s;
        // With no work to show, the range appears even though withTime is false. The end lies
        // before the start because the duty runs over midnight.
        QTest::newRow("own times of 0 min name their range") << ownTime(LocalTime(22, 0), LocalTime(6, 0), 0)
                                                             << std::optional<ShiftTypeDto>() << false << u"22:00–06:00"_s;
    }

    void describeDuty()
    {
        QFETCH(AssignmentDto, assignment);
        QFETCH(std::optional<ShiftTypeDto>, type);
        QFETCH(bool, withTime);
        QFETCH(QString, expected);
        // The leading :: is needed: inside the class the plain name finds the slot, which takes no
        // arguments, and not the function under test. An empty optional becomes a null pointer,
        // the case of a type the plan does not list.
        QCOMPARE(::describeDuty(assignment, type ? &*type : nullptr, withTime), expected);
    }

    void assignmentFactsKeepTheirOrder_data()
    {
        QTest::addColumn<AssignmentDto>("assignment");
        QTest::addColumn<QStringList>("expected");
        // Turns on all four lines at once to fix their order: note, additional duty, changed
        // times, no shift type. The break is left untouched, and the two last lines word a zero
        // break differently, "Pause 0 min" and "keine Pause".
        AssignmentDto all = ownTime(LocalTime(7, 0), LocalTime(12, 0), 300);
        // The tags must come out as they went in: the fact line is plain text and neither strips
        // nor escapes markup.
        all.note = u"<b>Übergabe</b> 7:00"_s;
        all.additional = true;
        all.overridden = true;
        QTest::newRow("every line, break 0")
            << all
            << QStringList{u"Notiz: <b>Übergabe</b> 7:00"_s, u"Zusatzdienst (IST)"_s, u"Abweichende Zeiten · Pause 0 min"_s,
                           u"Ohne Dienstart · keine Pause"_s};
        // A shift with its type keeps the line "Ohne Dienstart" away, so only the changed times
        // remain.
        AssignmentDto overridden = typed(u"F"_s, LocalTime(6, 0), LocalTime(14, 0), 450);
        overridden.overridden = true;
        overridden.breakMinutes = 30;
        // An empty note has to count as no note, otherwise a bare "Notiz: " line would head the
        // list.
        overridden.note = QString();
        QTest::newRow("empty note, overridden shift") << overridden << QStringList{u"Abweichende Zeiten · Pause 30 min"_s};
        // The figures agree with each other: 07:00 to 13:00 is 360 minutes, less a break of 30
        // leaves 330.
        AssignmentDto custom = ownTime(LocalTime(7, 0), LocalTime(13, 0), 330);
        custom.breakMinutes = 30;
        QTest::newRow("own times with a break") << custom << QStringList{u"Ohne Dienstart · Pause 30 min"_s};
        QTest::newRow("plain shift") << typed(u"F"_s, std::nullopt, std::nullopt, 0) << QStringList();
    }

    void assignmentFactsKeepTheirOrder()
    {
        QFETCH(AssignmentDto, assignment);
        QFETCH(QStringList, expected);
        QCOMPARE(assignmentFacts(assignment), expected);
    }

    void isWorkEntryReadsTheEffectiveCategory()
    {
        const ShiftTypeDto day = shiftType(1, u"F"_s, u"Frühdienst"_s, ShiftCategory::Day);
        const ShiftTypeDto training = shiftType(1, u"S"_s, u"Schulung"_s, ShiftCategory::Training);
        const ShiftTypeDto free = shiftType(1, u"X"_s, u"Frei"_s, ShiftCategory::Free);
        // No assignment means no work, even where a type is passed.
        QVERIFY(!isWorkEntry(nullptr, &day));
        const AssignmentDto school = typed(u"S"_s, std::nullopt, std::nullopt, 0);
        QVERIFY(isWorkEntry(&school, &training));
        const AssignmentDto off = typed(u"X"_s, std::nullopt, std::nullopt, 0);
        QVERIFY(!isWorkEntry(&off, &free));
        // The same entry with an unknown type: a code alone does not prove work.
        QVERIFY(!isWorkEntry(&off, nullptr));
        // Own times over midnight are night work by their times alone.
        const AssignmentDto night = ownTime(LocalTime(20, 0), LocalTime(6, 0), 540);
        QVERIFY(isWorkEntry(&night, nullptr));
        AssignmentDto absence = typed(u"F"_s, std::nullopt, std::nullopt, 0);
        // The category on the assignment goes before that of its type. Without this precedence the
        // day type passed below would turn the absence into work.
        absence.category = ShiftCategory::Absence;
        QVERIFY(!isWorkEntry(&absence, &day));
    }

    void gapMarketOfPicksTheMode_data()
    {
        QTest::addColumn<PlanStatus>("status");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<StaffingStatusDto>("gap");
        QTest::addColumn<QList<MarketOfferMarkerDto>>("offers");
        QTest::addColumn<GapMarketMode>("mode");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("subtitle");
        // Three people are missing, 4 - 1, which the first three rows share.
        const StaffingStatusDto f3 = rule(u"F"_s, 4, 1);
        QTest::newRow("closed plan") << PlanStatus::Closed << kDay << f3 << QList<MarketOfferMarkerDto>()
                                     << GapMarketMode::Closed << qint64(0) << u"Der Monat ist abgeschlossen."_s;
        // The gap's day stays fixed and today moves one day on, so the gap lies in the past. No
        // count is offered although three people are missing.
        QTest::newRow("a day before today") << PlanStatus::Writing << kDay.addDays(1) << f3 << QList<MarketOfferMarkerDto>()
                                            << GapMarketMode::Past << qint64(0)
                                            << u"Vergangene Tage können nicht in den Marktplatz."_s;
        // Open offers of the same code are taken off the shortfall: 4 - 1 = 3 missing, less one
        // offer for F leaves 2. With today equal to the gap's day the plan still accepts offers.
        QTest::newRow("today is not past: create with count 2")
            << PlanStatus::Writing << kDay << f3 << QList<MarketOfferMarkerDto>{offer(1, u"F"_s)} << GapMarketMode::Create
            << qint64(2) << u"F 06:45–13:15 · 2 Dienste · alle der Station werden benachrichtigt"_s;
        // The code is matched trimmed and without regard to case, and the subtitle shows the
        // type's own F. One missing person also checks the singular "Dienst".
        QTest::newRow("create one, code in other case and blanks")
            << PlanStatus::Released << kDay << rule(u" f "_s, 2, 1) << QList<MarketOfferMarkerDto>() << GapMarketMode::Create
            << qint64(1) << u"F 06:45–13:15 · 1 Dienst · alle der Station werden benachrichtigt"_s;
        // Two missing and two offers leave nothing to create. One applicant on either offer is
        // enough to switch from withdrawing to deciding; applicants are added up over the matching
        // offers, here 0 + 1.
        QTest::newRow("covered, one applicant: decide")
            << PlanStatus::Writing << kDay << rule(u"F"_s, 3, 1)
            << QList<MarketOfferMarkerDto>{offer(1, u"F"_s), offer(2, u"F"_s, 1)} << GapMarketMode::Decide << qint64(0)
            << u"1 Meldung – im Marktplatz entscheiden"_s;
        QTest::newRow("covered, three applicants")
            << PlanStatus::Writing << kDay << rule(u"F"_s, 2, 1)
            << QList<MarketOfferMarkerDto>{offer(1, u"F"_s, 3)} << GapMarketMode::Decide << qint64(0)
            << u"3 Meldungen – im Marktplatz entscheiden"_s;
        // The same shortfall and number of offers as in the decide row, but with no applicants, so
        // the offers can still be taken back.
        QTest::newRow("covered, nobody applied: withdraw")
            << PlanStatus::Writing << kDay << rule(u"F"_s, 3, 1)
            << QList<MarketOfferMarkerDto>{offer(1, u"F"_s), offer(2, u"F"_s)} << GapMarketMode::Withdraw << qint64(0)
            << u"Tippen nimmt das Angebot wieder heraus"_s;
        // The ND offer leaves the F shortfall at 2 - 1 = 1. Counting it would give 0 and wrongly
        // hide the create action.
        QTest::newRow("offers of another code do not count")
            << PlanStatus::Writing << kDay << rule(u"F"_s, 2, 1) << QList<MarketOfferMarkerDto>{offer(1, u"ND"_s)}
            << GapMarketMode::Create << qint64(1) << u"F 06:45–13:15 · 1 Dienst · alle der Station werden benachrichtigt"_s;
        // Without a code there is no shift type to offer directly, so the user gets the form, with
        // the shortfall as its count.
        QTest::newRow("no shift code: form with the day")
            << PlanStatus::Writing << kDay << rule(std::nullopt, 2, 1) << QList<MarketOfferMarkerDto>()
            << GapMarketMode::Form << qint64(1) << u"Formular mit dem Tag vorbelegt"_s;
        // K is not among the plan's types, so it goes the same way as a missing code; the count is
        // 2 - 0.
        QTest::newRow("code without a market type: form")
            << PlanStatus::Writing << kDay << rule(u"K"_s, 2, 0) << QList<MarketOfferMarkerDto>() << GapMarketMode::Form
            << qint64(2) << u"Formular mit dem Tag vorbelegt"_s;
        // A rule over a time window with two separate gaps. Only the first, 06:00 to 07:30, goes
        // into the subtitle; the later one is there to show that the ranges are not merged.
        StaffingStatusDto window = rule(std::nullopt, 2, 1);
        window.windowStart = LocalTime(6, 0);
        window.windowEnd = LocalTime(14, 0);
        window.gaps = {StaffingGapDto{LocalTime(6, 0), LocalTime(7, 30), 1, 1},
                       StaffingGapDto{LocalTime(12, 0), LocalTime(13, 0), 1, 1}};
        QTest::newRow("window rule: form with the first gap")
            << PlanStatus::Writing << kDay << window << QList<MarketOfferMarkerDto>() << GapMarketMode::Form << qint64(1)
            << u"Formular mit Tag und Zeit 06:00–07:30 vorbelegt"_s;
    }

    void gapMarketOfPicksTheMode()
    {
        QFETCH(PlanStatus, status);
        QFETCH(QDate, today);
        QFETCH(StaffingStatusDto, gap);
        QFETCH(QList<MarketOfferMarkerDto>, offers);
        QFETCH(GapMarketMode, mode);
        QFETCH(qint64, count);
        QFETCH(QString, subtitle);
        const GapMarket market = gapMarketOf(plan(status, offers), kDay, gap, today);
        QCOMPARE(market.mode, mode);
        QCOMPARE(market.count, count);
        QCOMPARE(market.subtitle(gap), subtitle);
        // Ties the type to the mode: it is present when an offer can be created directly and
        // absent in the other modes, so callers may read it only after checking for Create.
        QCOMPARE(market.shiftType.has_value(), mode == GapMarketMode::Create);
    }

    void gapShiftTypeTakesTheFirstMarketType()
    {
        // Four candidates with the same code apart from case. Id 1 is skipped as inactive and id 2
        // as free, id 3 matches in lower case, and id 4 would match too but comes later in the
        // list.
        ShiftTypeDto inactive = shiftType(1, u"F"_s, u"Alt"_s, ShiftCategory::Day);
        inactive.active = false;
        const QList<ShiftTypeDto> types{inactive, shiftType(2, u"F"_s, u"Frei"_s, ShiftCategory::Free),
                                        shiftType(3, u"f"_s, u"Früh"_s, ShiftCategory::Day),
                                        shiftType(4, u"F"_s, u"Früh 2"_s, ShiftCategory::Day)};
        const MonthPlanDto p = plan(PlanStatus::Writing, {}, types);
        QCOMPARE(gapShiftType(p, rule(u"F"_s, 2, 1))->id, qint64(3));
        // A code of blanks is trimmed to nothing and must be treated like no code at all.
        QVERIFY(!gapShiftType(p, rule(u"  "_s, 2, 1)));
        QVERIFY(!gapShiftType(p, rule(std::nullopt, 2, 1)));
    }

    void gapCountText_data()
    {
        QTest::addColumn<StaffingStatusDto>("gap");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two missing") << rule(u"F"_s, 3, 1) << u"1 von 3 · es fehlen 2"_s;
        QTest::newRow("one missing") << rule(u"F"_s, 3, 2) << u"2 von 3 · es fehlt 1"_s;
        // Four people are present but none with the required qualification, so the text counts 0
        // and reports 2 - 0 = 2 missing. rule() would have called this met, as 4 >= 2, hence the
        // ok set by hand.
        StaffingStatusDto qualified = rule(u"F"_s, 2, 4);
        qualified.qualification = Qualification::Dgkp;
        qualified.qualifiedActual = 0;
        qualified.ok = false;
        QTest::newRow("qualified people are counted") << qualified << u"0 von 2 · es fehlen 2"_s;
        // Not met although 2 - 2 leaves nobody missing. The text then still says one, since "es
        // fehlt 0" would contradict the open rule.
        StaffingStatusDto enough = rule(u"F"_s, 2, 2);
        enough.ok = false;
        QTest::newRow("never below one missing") << enough << u"2 von 2 · es fehlt 1"_s;
    }

    void gapCountText()
    {
        QFETCH(StaffingStatusDto, gap);
        QFETCH(QString, expected);
        QCOMPARE(::gapCountText(gap), expected);
    }

    void gapMarketNote_data()
    {
        QTest::addColumn<QList<MarketOfferMarkerDto>>("offers");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QList<MarketOfferMarkerDto>() << u"Schon im Marktplatz: keiner für diesen Tag."_s;
        // A custom offer is labelled by its times, as it has no code.
        MarketOfferMarkerDto own = offer(3, std::nullopt);
        own.startTime = LocalTime(7, 0);
        own.endTime = LocalTime(12, 0);
        // The two F offers are apart in the list but share one group at the place of the first,
        // with applicants added up, 0 + 2. Groups without applicants get no bracket.
        QTest::newRow("grouped in first-seen order")
            << QList<MarketOfferMarkerDto>{offer(1, u"F"_s), own, offer(2, u"F"_s, 2)}
            << u"Schon im Marktplatz: 2 × F (2 Meldungen), 1 × 07:00–12:00"_s;
        // No code, no times and not custom either: the last fallback, "Dienst". The custom offer
        // beside it without times reads "Eigene Zeit" instead.
        MarketOfferMarkerDto noCode = offer(4, std::nullopt);
        noCode.custom = false;
        QTest::newRow("no times, no code, one applicant")
            << QList<MarketOfferMarkerDto>{offer(5, std::nullopt, 1), noCode}
            << u"Schon im Marktplatz: 1 × Eigene Zeit (1 Meldung), 1 × Dienst"_s;
    }

    void gapMarketNote()
    {
        QFETCH(QList<MarketOfferMarkerDto>, offers);
        QFETCH(QString, expected);
        QCOMPARE(::gapMarketNote(offers), expected);
    }

    void staffingDifferenceText_data()
    {
        QTest::addColumn<StaffingStatusDto>("status");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("met") << rule(u"F"_s, 2, 2) << std::optional<QString>();
        // The sign is U+2212, the real minus, not the hyphen on the keyboard; a comparison with
        // "-2" would fail.
        QTest::newRow("two short") << rule(u"F"_s, 4, 2) << std::optional(u"\u22122"_s);
        // The minimum of 2 is reached, so the surplus is what counts: 3 present less the maximum
        // of 2 gives +1.
        StaffingStatusDto over = rule(u"ND"_s, 2, 3);
        over.maximum = 2;
        over.ok = false;
        QTest::newRow("only over the maximum") << over << std::optional(u"+1"_s);
        // Both limits are broken: 3 required with 2 qualified is one short, and 6 present is one
        // above the maximum of 5. The shortfall has to win, so the sign is minus.
        StaffingStatusDto both = rule(u"F"_s, 3, 6);
        both.maximum = 5;
        both.qualification = Qualification::Dgkp;
        both.qualifiedActual = 2;
        both.ok = false;
        QTest::newRow("qualified shortfall before the maximum") << both << std::optional(u"\u22121"_s);
        StaffingStatusDto enough = rule(u"F"_s, 2, 2);
        enough.ok = false;
        QTest::newRow("never below one") << enough << std::optional(u"\u22121"_s);
        // Reaching the maximum is not exceeding it. The surplus branch must not answer "+0"; the
        // rule falls through to the shortfall, which is at least one.
        StaffingStatusDto atMaximum = rule(u"F"_s, 2, 2);
        atMaximum.maximum = 2;
        atMaximum.ok = false;
        QTest::newRow("at the maximum, not ok") << atMaximum << std::optional(u"\u22121"_s);
    }

    void staffingDifferenceText()
    {
        QFETCH(StaffingStatusDto, status);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(::staffingDifferenceText(status), expected);
    }

    void gapPopupRect_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("height");
        QTest::addColumn<QRect>("expected");
        const QSize wide(1280, 820);
        // The popup is 360 wide and centred on the anchor: 600 + 12 - 180 = 432. Above, its top is
        // 700 - 22 - 200 = 478.
        QTest::newRow("low anchor: above, 22 px over it") << QRect(600, 700, 24, 20) << wide << 200
                                                          << QRect(432, 478, 360, 200);
        // Below, the gap is 6 px: 300 + 20 + 6 = 326.
        QTest::newRow("anchor at 300 px: below") << QRect(600, 300, 24, 20) << wide << 200 << QRect(432, 326, 360, 200);
        // Centring would push it out of the window, so x is held at 1280 - 16 - 360 = 904.
        QTest::newRow("near the right edge: 16 px inside") << QRect(1250, 100, 24, 20) << wide << 200
                                                           << QRect(904, 126, 360, 200);
        QTest::newRow("near the left edge") << QRect(0, 100, 24, 20) << wide << 200 << QRect(16, 126, 360, 200);
        // The limit on the right would be 300 - 16 - 360 = -76. The left margin of 16 wins, and
        // the width is not reduced.
        QTest::newRow("window narrower than the popup") << QRect(100, 100, 24, 20) << QSize(300, 820) << 200
                                                        << QRect(16, 126, 360, 200);
        // It opens above although 400 px would fit below, so the side does not depend on the
        // better fit. The height shrinks instead: 320 - 22 - 16 = 282.
        QTest::newRow("little room above") << QRect(600, 320, 24, 20) << wide << 400 << QRect(432, 16, 360, 282);
        // Here the lower margin limits the height: 400 - 16 - 126 = 258.
        QTest::newRow("little room below") << QRect(600, 100, 24, 20) << QSize(1280, 400) << 400
                                           << QRect(432, 126, 360, 258);
    }

    void gapPopupRect()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, window);
        QFETCH(int, height);
        QFETCH(QRect, expected);
        QCOMPARE(::gapPopupRect(anchor, window, height), expected);
    }

    void deadlineIsOverdueOnlyAfterItsDay_data()
    {
        QTest::addColumn<PlanStatus>("status");
        QTest::addColumn<int>("daysAfter");
        QTest::addColumn<bool>("overdue");
        // The deadline day itself still belongs to the planning time.
        QTest::newRow("on the day") << PlanStatus::Writing << 0 << false;
        QTest::newRow("writing, the day after") << PlanStatus::Writing << 1 << true;
        QTest::newRow("in review, the day after") << PlanStatus::InReview << 1 << true;
        // Once the plan is released or closed, planning is over and a passed deadline no longer
        // matters.
        QTest::newRow("released") << PlanStatus::Released << 1 << false;
        QTest::newRow("closed") << PlanStatus::Closed << 5 << false;
    }

    void deadlineIsOverdueOnlyAfterItsDay()
    {
        QFETCH(PlanStatus, status);
        QFETCH(int, daysAfter);
        QFETCH(bool, overdue);
        // Takes the fields out of a finished plan, since the deadline is not a parameter of
        // plan(), and builds a new plan for each of the two checks.
        MonthPlanDto::Fields f = plan(status, {}).fields();
        f.deadline = kDay;
        QCOMPARE(isDeadlineOverdue(MonthPlanDto(f), kDay.addDays(daysAfter)), overdue);
        // Without a deadline nothing can be overdue, whatever the status and day of the row.
        f.deadline.reset();
        QVERIFY(!isDeadlineOverdue(MonthPlanDto(f), kDay.addDays(daysAfter)));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(PlanReviewRulesTest)

} // namespace plan_review_rules_test
#include "plan_review_rules_test.moc"
