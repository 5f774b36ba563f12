/*
 * Checks the wording and rules by which an approval card and the view of finished swaps describe a
 * swap: who decided it, how it ended, which steps it took and how uneven it is. The functions
 * under test are static and take a swap built by small helpers, so no window or server is
 * involved. Where a check has several cases, a slot ending in _data fills a table and Qt Test runs
 * the slot of the same name once per row. Inputs are fixed in UTC while the texts for the user are
 * in Vienna time, so initTestCase has to set the zone first.
 */
#include "features/admin/swaps/swap_approvals_section.h"
#include "features/admin/swaps/swap_done_view.h"

#include "core/theme/swap_colors.h"

#include "support/test_main.h"
#include "../../swaps/swap_samples.h"

#include <QTest>

#include <ctime>

namespace swap_done_rules_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;

namespace {

// Vienna: 2025-03-01 09:00 local is 08:00 UTC.
const QDateTime kCreated(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
// 14:15 in Vienna, on the same local day as kCreated; the row text of a refusal relies on that and
// shows the time without a date.
const QDateTime kResponded(QDate(2025, 3, 1), QTime(13, 15), Qt::UTC);
const QDateTime kDecided(QDate(2025, 3, 3), QTime(10, 30), Qt::UTC);

// Carries 480 minutes although it is no duty. A sum that ignored the category would count them: an
// absence against a duty of 450 minutes would then come out as 0:30 h for the target instead of
// 7:30 h for the requester.
SwapShiftDto absence()
{
    SwapShiftDto shift = typeShift(u"U"_s, 480, ShiftCategory::Absence);
    shift.name = u"Urlaub"_s;
    return shift;
}

SwapShiftDto freeDay()
{
    return typeShift(u"X"_s, 0, ShiftCategory::Free);
}

SwapRequestDto withItems(QList<SwapItemDto> items)
{
    SwapRequestDto swap = swapRequest(1, SwapStatus::AwaitingApproval, kCreated);
    swap.items = std::move(items);
    return swap;
}

// A finished swap of each kind, with the fields its history uses.
SwapRequestDto finished(SwapStatus status, bool responded, bool decided, bool decider)
{
    // The flags do not depend on the status, so a row can ask for combinations such as a rejection
    // with a time and a comment but no named decider.
    SwapRequestDto swap = swapRequest(5, status, kCreated);
    swap.message = u"Passt dir das?"_s;
    if (responded) {
        swap.respondedAt = kResponded;
        swap.responseComment = u"Gern"_s;
    }
    if (decided) {
        swap.decidedAt = kDecided;
        swap.decisionComment = u"Ok"_s;
    }
    if (decider)
        swap.decidedBy = person(9, u"Clara Lechner"_s);
    return swap;
}

// Flattens the history to one line per step, so a single string comparison covers number, order
// and content. The time is written in UTC, which is why kResponded reads 13:15 here and not 14:15;
// a missing time or comment becomes a dash.
QString describe(const QList<SwapDoneDetail::Step> &steps)
{
    QStringList lines;
    for (const SwapDoneDetail::Step &step : steps)
        lines << step.title + u" | "_s + step.who + u" | "_s
                + (step.at ? step.at->toUTC().toString(u"dd.MM. HH:mm"_s) : u"-"_s) + u" | "_s
                + step.comment.value_or(u"-"_s) + u" | "_s + step.dot.name();
    return lines.join(u"\n"_s);
}

} // namespace

class SwapDoneRulesTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test runs this slot before the first table is filled, so the zone is in force for the
        // conversions to local time. tzset makes the C library read TZ again. The constants above
        // were built earlier, but in UTC, so they do not depend on it.
        qputenv("TZ", "Europe/Vienna");
        tzset();
    }

    void unevenHint_data()
    {
        QTest::addColumn<QList<SwapItemDto>>("items");
        QTest::addColumn<QString>("hint");
        const QDate d1(2025, 3, 12);
        const QDate d2(2025, 3, 13);
        const QString anna = u"Anna H."_s;   // the target
        const QString bernd = u"Bernd M."_s;  // the requester
        // An item holds the day, then what the requester gives, then what the target gives, with
        // nullopt for nothing. Each side therefore receives what stands in the other's place.
        QTest::newRow("equal") << QList{item(d1, typeShift(u"F"_s, 450), typeShift(u"F"_s, 450))} << QString();
        // 600 minutes against 300 + 300: the sums agree, so the hint names the counts and leaves
        // the hours out.
        QTest::newRow("1 against 2, same minutes")
            << QList{item(d1, typeShift(u"N"_s, 600), typeShift(u"F"_s, 300)), item(d2, std::nullopt, typeShift(u"F"_s, 300))}
            << u"Ungleicher Tausch: 1 Dienst gegen 2."_s;
        QTest::newRow("takeover 0 against 1")
            << QList{item(d1, std::nullopt, typeShift(u"F"_s, 450))}
            << u"Ungleicher Tausch: 0 Dienste gegen 1 – "_s + bernd + u" bekommt 7:30 h mehr."_s;
        // 600 - 450 = 150 minutes, which is 2:30 h for the requester. With one duty on both sides
        // the part about the counts is dropped.
        QTest::newRow("equal counts, different minutes")
            << QList{item(d1, typeShift(u"F"_s, 450), typeShift(u"N"_s, 600))}
            << u"Ungleicher Tausch: "_s + bernd + u" bekommt 2:30 h mehr."_s;
        QTest::newRow("target receives more")
            << QList{item(d1, typeShift(u"N"_s, 600), typeShift(u"F"_s, 480))}
            << u"Ungleicher Tausch: "_s + anna + u" bekommt 2:00 h mehr."_s;
        // 240 + 240 = 480 minutes against 600, so the requester gains 2:00 h although he gives two
        // duties for one.
        QTest::newRow("2 against 1, both parts")
            << QList{item(d1, typeShift(u"F"_s, 240), typeShift(u"N"_s, 600)), item(d2, typeShift(u"F"_s, 240), std::nullopt)}
            << u"Ungleicher Tausch: 2 Dienste gegen 1 – "_s + bernd + u" bekommt 2:00 h mehr."_s;
        // The second day sets 480 minutes of absence against a free day. Neither the counts nor
        // the sums move, so the 450 against 450 of the first day stays even.
        QTest::newRow("absences and free days count as nothing")
            << QList{item(d1, typeShift(u"F"_s, 450), typeShift(u"F"_s, 450)), item(d2, absence(), freeDay())}
            << QString();
        QTest::newRow("an absence against a duty")
            << QList{item(d1, absence(), typeShift(u"F"_s, 450))}
            << u"Ungleicher Tausch: 0 Dienste gegen 1 – "_s + bernd + u" bekommt 7:30 h mehr."_s;
    }

    void unevenHint()
    {
        QFETCH(QList<SwapItemDto>, items);
        QFETCH(QString, hint);
        QCOMPARE(SwapApprovalCard::unevenHint(withItems(items)).value_or(QString()), hint);
    }

    void headerLine_data()
    {
        QTest::addColumn<bool>("responded");
        QTest::addColumn<QString>("line");
        QTest::newRow("asked only") << false << u"angefragt von Bernd M. · 01.03.2025, 09:00"_s;
        QTest::newRow("accepted")
            << true << u"angefragt von Bernd M. · 01.03.2025, 09:00 · angenommen von Anna H. · 01.03.2025, 14:15"_s;
    }

    void headerLine()
    {
        QFETCH(bool, responded);
        QFETCH(QString, line);
        SwapRequestDto swap = swapRequest(1, SwapStatus::AwaitingApproval, kCreated);
        // The status is AwaitingApproval in both rows; the response time alone adds the acceptance
        // to the line.
        if (responded)
            swap.respondedAt = kResponded;
        QCOMPARE(SwapApprovalCard::headerLine(swap), line);
    }

    // Who decided, the result's words and the row's decider text, by status.
    void deciderAndResult_data()
    {
        QTest::addColumn<SwapRequestDto>("swap");
        QTest::addColumn<QString>("decider");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("rowText");
        // The decider column holds the full name and UTC, the row text the short name and local
        // time: 10:30 and 11:30 are the same moment.
        QTest::newRow("applied by the lead") << finished(SwapStatus::Applied, true, true, true)
                                             << u"Clara Lechner @ 03.03. 10:30"_s << u"Bestätigt"_s
                                             << u"Clara L. · 03.03. 11:30"_s;
        QTest::newRow("applied without decider") << finished(SwapStatus::Applied, true, false, false) << u"-"_s
                                                 << u"Bestätigt"_s << u"ohne Freigabe"_s;
        // When the target refuses, respondedAt serves as the time of the decision. The result
        // already names the target, so the row text is the time alone, without a date because
        // request and answer share a local day.
        QTest::newRow("declined, answer on the same day")
            << finished(SwapStatus::Declined, true, false, false) << u"Anna Huber @ 01.03. 13:15"_s
            << u"Von Anna H. abgelehnt"_s << u"14:15"_s;
        QTest::newRow("declined without time") << finished(SwapStatus::Declined, false, false, false)
                                               << u"Anna Huber @ -"_s << u"Von Anna H. abgelehnt"_s << QString();
        // The requester counts as the one who decided a withdrawal. No time goes with it, so the
        // row text is just the short name.
        QTest::newRow("withdrawn") << finished(SwapStatus::Cancelled, false, false, false) << u"Bernd Maier @ -"_s
                                   << u"Zurückgezogen"_s << u"Bernd M."_s;
        // A decision time without a name gives no decider at all, and the row text stays empty
        // rather than showing a bare time.
        QTest::newRow("rejected, no decider named")
            << finished(SwapStatus::Rejected, true, true, false) << u"-"_s << u"Von der Leitung abgelehnt"_s << QString();
        QTest::newRow("stale") << finished(SwapStatus::Stale, false, false, false) << u"-"_s << u"Ungültig geworden"_s
                               << QString();
        QTest::newRow("expired") << finished(SwapStatus::Expired, false, false, false) << u"-"_s << u"Abgelaufen"_s
                                 << QString();
        QTest::newRow("open, should one come") << finished(SwapStatus::AwaitingApproval, true, false, false) << u"-"_s
                                               << u"In Prüfung"_s << QString();
    }

    void deciderAndResult()
    {
        QFETCH(SwapRequestDto, swap);
        QFETCH(QString, decider);
        QFETCH(QString, result);
        QFETCH(QString, rowText);
        // A lone dash means no decider, a name followed by a dash means a decider without a time,
        // so the two cases stay apart in the comparison.
        const std::optional<SwapDecider> d = swapDecider(swap);
        const QString described = d ? d->name + u" @ "_s + (d->at ? d->at->toUTC().toString(u"dd.MM. HH:mm"_s) : u"-"_s)
                                    : u"-"_s;
        QCOMPARE(described, decider);
        QCOMPARE(swapResultLabel(swap), result);
        QCOMPARE(SwapDoneRow::deciderText(swap), rowText);
    }

    void steps_data()
    {
        // The expected dots are read from the palette itself, so a changed colour value keeps the
        // rows valid, while a step that uses a differently coloured entry fails.
        const SwapColors &c = swapColors();
        const QString request = u" | "_s + c.historyRequest.name();
        QTest::addColumn<SwapRequestDto>("swap");
        QTest::addColumn<QString>("steps");
        QTest::newRow("applied by the lead")
            << finished(SwapStatus::Applied, true, true, true)
            << u"Angefragt | Bernd Maier | 01.03. 08:00 | Passt dir das?"_s + request + u"\n"_s
                   + u"Angenommen | Anna Huber | 01.03. 13:15 | Gern | "_s + c.historyAnswered.name() + u"\n"_s
                   + u"Freigegeben | Clara Lechner | 03.03. 10:30 | Ok | "_s + c.historyApproved.name();
        // The response time and comment that make an acceptance in other rows belong to the
        // refusal here, so there are two steps and not three.
        QTest::newRow("declined")
            << finished(SwapStatus::Declined, true, false, false)
            << u"Angefragt | Bernd Maier | 01.03. 08:00 | Passt dir das?"_s + request + u"\n"_s
                   + u"Abgelehnt | Anna Huber | 01.03. 13:15 | Gern | "_s + c.historyRefused.name();
        // Without a named decider the step falls back on a general word for the lead but keeps
        // time and comment, whereas swapDecider returns nothing for the same swap.
        QTest::newRow("rejected without decider")
            << finished(SwapStatus::Rejected, true, true, false)
            << u"Angefragt | Bernd Maier | 01.03. 08:00 | Passt dir das?"_s + request + u"\n"_s
                   + u"Angenommen | Anna Huber | 01.03. 13:15 | Gern | "_s + c.historyAnswered.name() + u"\n"_s
                   + u"Abgelehnt | Stationsleitung | 03.03. 10:30 | Ok | "_s + c.historyRefused.name();
        QTest::newRow("withdrawn")
            << finished(SwapStatus::Cancelled, false, false, false)
            << u"Angefragt | Bernd Maier | 01.03. 08:00 | Passt dir das?"_s + request + u"\n"_s
                   + u"Zurückgezogen | Bernd Maier | - | - | "_s + c.historyQuiet.name();
        // The response time stays an acceptance between request and withdrawal.
        QTest::newRow("withdrawn with a response time")
            << finished(SwapStatus::Cancelled, true, false, false)
            << u"Angefragt | Bernd Maier | 01.03. 08:00 | Passt dir das?"_s + request + u"\n"_s
                   + u"Angenommen | Anna Huber | 01.03. 13:15 | Gern | "_s + c.historyAnswered.name() + u"\n"_s
                   + u"Zurückgezogen | Bernd Maier | - | - | "_s + c.historyQuiet.name();
        // No person caused this end, so the reason stands in the person's place; an expired swap
        // is treated the same way.
        QTest::newRow("stale")
            << finished(SwapStatus::Stale, false, false, false)
            << u"Angefragt | Bernd Maier | 01.03. 08:00 | Passt dir das?"_s + request + u"\n"_s
                   + u"Ungültig geworden | der Plan hat sich geändert | - | - | "_s + c.historyQuiet.name();
        QTest::newRow("expired")
            << finished(SwapStatus::Expired, false, false, false)
            << u"Angefragt | Bernd Maier | 01.03. 08:00 | Passt dir das?"_s + request + u"\n"_s
                   + u"Abgelaufen | ein Tag lag schon in der Vergangenheit | - | - | "_s + c.historyQuiet.name();
    }

    void steps()
    {
        QFETCH(SwapRequestDto, swap);
        QFETCH(QString, steps);
        QCOMPARE(describe(SwapDoneDetail::steps(swap)), steps);
    }

    void outcome()
    {
        // decidedAt is set here and still no time is shown: the sentence takes its time from
        // appliedAt, which is filled in below.
        SwapRequestDto applied = finished(SwapStatus::Applied, true, true, true);
        QCOMPARE(SwapDoneDetail::outcome(applied), u"Im Dienstplan übernommen."_s);
        applied.appliedAt = kDecided;
        QCOMPARE(SwapDoneDetail::outcome(applied), u"Im Dienstplan übernommen · 03.03.2025, 11:30."_s);
        QCOMPARE(SwapDoneDetail::outcome(finished(SwapStatus::Rejected, true, true, false)),
                 u"Nicht übernommen – der Dienstplan blieb unverändert."_s);
    }

    void unevenBadge_data()
    {
        QTest::addColumn<QList<SwapItemDto>>("items");
        QTest::addColumn<QString>("badge");
        const QDate d1(2025, 3, 12);
        QTest::newRow("even") << QList{item(d1, typeShift(u"F"_s, 480), typeShift(u"F"_s, 480))} << QString();
        QTest::newRow("8 for 10 hours") << QList{item(d1, typeShift(u"F"_s, 480), typeShift(u"N"_s, 600))}
                                        << u"ungleich 8:00 ↔ 10:00 h"_s;
        // The badge appears although both sums are 600 minutes, because one duty is given for two.
        // Unlike the hint, it states the hours in this case and leaves the counts out.
        QTest::newRow("same minutes, other count")
            << QList{item(d1, typeShift(u"N"_s, 600), typeShift(u"F"_s, 300)), item(d1.addDays(1), std::nullopt, typeShift(u"F"_s, 300))}
            << u"ungleich 10:00 ↔ 10:00 h"_s;
    }

    void unevenBadge()
    {
        QFETCH(QList<SwapItemDto>, items);
        QFETCH(QString, badge);
        QCOMPARE(SwapDoneRow::unevenBadge(withItems(items)), badge);
    }

    void dayTitle_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("title");
        // The test passes Monday, 3 February 2025 as today, so the rows hold on whatever day it
        // runs.
        QTest::newRow("today") << QDate(2025, 2, 3) << u"HEUTE · MO 03.02."_s;
        QTest::newRow("yesterday") << QDate(2025, 2, 2) << u"GESTERN · SO 02.02."_s;
        QTest::newRow("earlier this year") << QDate(2025, 1, 31) << u"FR 31.01."_s;
        // Less than five weeks back, but in another year, and that alone brings the year into the
        // title.
        QTest::newRow("earlier year") << QDate(2024, 12, 31) << u"DI 31.12.2024"_s;
    }

    void dayTitle()
    {
        QFETCH(QDate, day);
        QFETCH(QString, title);
        QCOMPARE(SwapDoneView::dayTitle(day, QDate(2025, 2, 3)), title);
    }

    void when()
    {
        // 23:30 UTC is already the next day in Vienna, so this swap tells a comparison of local
        // days from one of UTC days.
        const SwapRequestDto swap = swapRequest(1, SwapStatus::Applied, QDateTime(QDate(2025, 3, 1), QTime(23, 30), Qt::UTC));
        // 00:30 local on 2 March: created then, so the same local day.
        QCOMPARE(SwapDoneRow::when(swap, QDateTime(QDate(2025, 3, 2), QTime(7, 0), Qt::UTC)), u"08:00"_s);
        // 23:00 local on 1 March, while the swap was created on 2 March local time, so the date is
        // added. In UTC both fall on 1 March, and a comparison there would drop it.
        QCOMPARE(SwapDoneRow::when(swap, QDateTime(QDate(2025, 3, 1), QTime(22, 0), Qt::UTC)), u"01.03. 23:00"_s);
    }

    void matchesSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("matches");
        // Bernd Maier gives Mi 12.03. F; Anna Huber gives Mi 12.03. N and Do 03.04. ND.
        QTest::newRow("empty") << u""_s << true;
        // Surrounding blanks are cut before matching, so blanks alone act like an empty search and
        // let the swap through.
        QTest::newRow("blanks only") << u"   "_s << true;
        QTest::newRow("part of a name") << u"maier"_s << true;
        QTest::newRow("capitals and blanks") << u"  BERND MA "_s << true;
        QTest::newRow("weekday") << u"mi 12"_s << true;
        QTest::newRow("weekday that is not there") << u"mo"_s << false;
        // The day of the second item is found although the requester gives nothing on it.
        QTest::newRow("date") << u"03.04."_s << true;
        QTest::newRow("code only the target gives") << u"nd"_s << true;
        QTest::newRow("no folding of umlauts") << u"maïer"_s << false;
        QTest::newRow("unknown") << u"zora"_s << false;
    }

    void matchesSearch()
    {
        QFETCH(QString, search);
        QFETCH(bool, matches);
        SwapRequestDto swap = swapRequest(1, SwapStatus::Applied, kCreated);
        swap.items = {item(QDate(2025, 3, 12), typeShift(u"F"_s, 450), typeShift(u"N"_s, 600)),
                      item(QDate(2025, 4, 3), std::nullopt, typeShift(u"ND"_s, 600))};
        QCOMPARE(SwapDoneView::matchesSearch(swap, search), matches);
    }
};

VELMORANTHIX_TEST_MAIN(SwapDoneRulesTest)

} // namespace swap_done_rules_test
#include "swap_done_rules_test.moc"
