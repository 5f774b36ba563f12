/*
 * Checks the German texts of the change log, from small pieces such as day ranges, signed
 * durations and short names up to card titles, pills, history entries and open requests. Most
 * tests send a table of inputs through one wording function and compare the exact text. Builders
 * make a plain change, history entry or request, and wrappers such as rejected() or withTimeOff()
 * take a change by value, alter one thing and return it, so rows can nest them. Instants are built
 * in UTC but expected in Vienna time, so the zone has to be set before Qt first works out local
 * time. Person 12 is the viewer where a test needs one, and person 3 the usual actor.
 */
#include "features/activity/log_wording.h"
#include "features/activity/widgets/log_station_view.h"

#include "log_fixtures.h"

#include "support/test_main.h"

#include <QTest>

#include <ctime>

namespace log_wording_test {

using namespace Qt::StringLiterals;
using namespace log_fixtures;

namespace {

// Timestamps are written in local time: pinned before the application starts.
const bool kViennaTime = [] {
    // Runs while statics are initialised, ahead of main(). tzset() makes the C library take over
    // the new TZ value. Vienna is one hour ahead of UTC in winter and two in summer.
    qputenv("TZ", "Europe/Vienna");
    tzset();
    return true;
}();

// The base of most rows. 13:05 UTC on 3 March reads as 14:05 in Vienna. No title, comment, swap,
// sick or time-off record is set, so a row shows the fallback wording unless a wrapper adds one.
PlanChange change(PlanChangeKind kind, qint64 delta = 0)
{
    PlanChange c;
    c.id = u"1"_s;
    c.date = QDate(2025, 3, 5);
    c.kind = kind;
    c.deltaMinutes = delta;
    c.at = QDateTime(QDate(2025, 3, 3), QTime(13, 5), Qt::UTC);
    c.user = ActivityPerson{12, u"Maria Berger"_s};
    c.actor = ActivityActor{qint64(3), u"Eva Leitner"_s, ActivityActorRole::StationAdmin};
    return c;
}

// Leaves kind and delta as they are; the rows rely on this to show that the status wins over both.
PlanChange rejected(PlanChange c)
{
    c.status = PlanChangeStatus::Rejected;
    return c;
}

// Read as UTF-8, since titles hold umlauts.
PlanChange titled(PlanChange c, const char *title)
{
    c.title = QString::fromUtf8(title);
    return c;
}

// Days and minutes are set apart from each other because the pill reads one or the other: 3 days
// give "3 Tage" for a vacation, 150 minutes give "2:30 h" plus the label for time off.
PlanChange withTimeOff(PlanChange c, const char *label, qint64 days = 1, qint64 minutes = 0)
{
    PlanChangeTimeOff t;
    t.accountLabel = QString::fromUtf8(label);
    t.days = days;
    t.minutes = minutes;
    c.timeOff = t;
    return c;
}

// Id 20 differs from the person (12) and the actor (3) of the base change, so the three cannot be
// mixed up.
PlanChange withCounterpart(PlanChange c, const char *name)
{
    PlanChangeSwap swap;
    swap.counterpart = ActivityPerson{20, QString::fromUtf8(name)};
    c.swap = swap;
    return c;
}

PlanChange withSick(PlanChange c, qint64 days)
{
    PlanChangeSick sick;
    sick.days = days;
    c.sick = sick;
    return c;
}

// A missing before or after value stands for a free day. The actor is person 12, so an entry left
// as it is reads as the viewer's own. 18:40 UTC becomes 19:40 in Vienna. The delta is handed in
// and not worked out from the two values, so a row has to keep them in step.
PlanDayHistoryEntry entry(PlanChangeKind kind, std::optional<PlanCellValue> before, std::optional<PlanCellValue> after,
                          qint64 delta = 0)
{
    PlanDayHistoryEntry e;
    e.kind = kind;
    e.before = std::move(before);
    e.after = std::move(after);
    e.deltaMinutes = delta;
    e.at = QDateTime(QDate(2025, 2, 28), QTime(18, 40), Qt::UTC);
    e.actor = ActivityActor{qint64(12), u"Maria Berger"_s, ActivityActorRole::Employee};
    return e;
}

// Carries no swap or time-off record, so on its own it shows the fallback texts for its type and
// date.
PlanOpenRequest request(PlanOpenRequestType type)
{
    PlanOpenRequest r;
    r.id = u"r1"_s;
    r.type = type;
    r.date = QDate(2025, 3, 5);
    return r;
}

PlanOpenRequest timeOffRequest(PlanChangeTimeOff timeOff)
{
    PlanOpenRequest r = request(PlanOpenRequestType::TimeOff);
    r.timeOff = std::move(timeOff);
    return r;
}

} // namespace

// Where a slot has the same name as the wording function it tests, it hides that function inside
// the class; those calls therefore start with ::, and without it they would find the slot itself.
class LogWordingTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. The real work is done by the initialiser of the constant.
    void initTestCase() { QVERIFY(kViennaTime); }
    void logRange_data();
    void logRange();
    void logDaysAndCounts();
    void logDelta_data();
    void logDelta();
    void logShortName_data();
    void logShortName();
    void logMoment_data();
    void logMoment();
    void valueTexts_data();
    void valueTexts();
    void logCardTitle_data();
    void logCardTitle();
    void logPill_data();
    void logPill();
    void logActorName_data();
    void logActorName();
    void logActorLine_data();
    void logActorLine();
    void logCommentText_data();
    void logCommentText();
    void logHistoryTitle_data();
    void logHistoryTitle();
    void logHistoryMeta_data();
    void logHistoryMeta();
    void logOpenRequestTitle_data();
    void logOpenRequestTitle();
    void logOpenRequestSubline_data();
    void logOpenRequestSubline();
    void logKindShort_data();
    void logKindShort();
};

void LogWordingTest::logRange_data()
{
    // No end, or an end equal to the start, gives a single day. The year is not part of the text:
    // 3 March 2024 and 5 March 2025 read like a span within one month, and only the weekdays
    // differ from that.
    QTest::addColumn<QDate>("from");
    QTest::addColumn<std::optional<QDate>>("to");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one day") << QDate(2025, 3, 5) << std::optional<QDate>() << u"Mi 05.03."_s;
    QTest::newRow("same day twice") << QDate(2025, 3, 5) << std::optional<QDate>(QDate(2025, 3, 5)) << u"Mi 05.03."_s;
    QTest::newRow("same month") << QDate(2025, 3, 3) << std::optional<QDate>(QDate(2025, 3, 5))
                                << u"Mo 03.–Mi 05.03."_s;
    QTest::newRow("other month") << QDate(2025, 1, 31) << std::optional<QDate>(QDate(2025, 2, 2))
                                 << u"Fr 31.01.–So 02.02."_s;
    QTest::newRow("same month of another year") << QDate(2024, 3, 3) << std::optional<QDate>(QDate(2025, 3, 5))
                                                << u"So 03.03.–Mi 05.03."_s;
}

void LogWordingTest::logRange()
{
    QFETCH(QDate, from);
    QFETCH(std::optional<QDate>, to);
    QFETCH(QString, expected);
    QCOMPARE(::logRange(from, to), expected);
}

void LogWordingTest::logDaysAndCounts()
{
    // Only 1 takes the singular; 0 goes with the plural.
    QCOMPARE(logDays(0), u"0 Tage"_s);
    QCOMPARE(logDays(1), u"1 Tag"_s);
    QCOMPARE(logDays(3), u"3 Tage"_s);
    // The caller passes the end of the phrase, so only the number and the noun are chosen here.
    QCOMPARE(logChangeCount(1, u"an deinem Plan"_s), u"1 Änderung an deinem Plan"_s);
    QCOMPARE(logChangeCount(12, u"auf Chirurgie"_s), u"12 Änderungen auf Chirurgie"_s);
}

void LogWordingTest::logDelta_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("expected");
    // Zero gets its own sign, and less is written with U+2212 and not with a hyphen.
    QTest::newRow("zero") << qint64(0) << u"±0 h"_s;
    QTest::newRow("more") << qint64(90) << u"+1:30 h"_s;
    // The sign has to be set apart from the hours: -45 / 60 is 0 in whole numbers, which would
    // lose the minus.
    QTest::newRow("less than an hour") << qint64(-45) << u"\u22120:45 h"_s;
    QTest::newRow("a whole duty") << qint64(-450) << u"\u22127:30 h"_s;
}

void LogWordingTest::logDelta()
{
    QFETCH(qint64, minutes);
    QFETCH(QString, expected);
    QCOMPARE(::logDelta(minutes), expected);
}

void LogWordingTest::logShortName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The first word stays and the last is cut to its initial; words in between are dropped. Runs
    // of blanks count as one gap, and a name made of blanks gives an empty text.
    QTest::newRow("three words") << u"Vorname Zweitname Nachname"_s << u"Vorname N."_s;
    QTest::newRow("one word") << u"Maria"_s << u"Maria"_s;
    QTest::newRow("blanks around and between") << u"  Maria    Berger "_s << u"Maria B."_s;
    // This initial takes two UTF-16 units. Cutting after one QChar would leave half a character.
    QTest::newRow("surrogate pair") << u"Maria \U0001D4D1erger"_s << u"Maria \U0001D4D1."_s;
    QTest::newRow("empty") << u"   "_s << QString();
}

void LogWordingTest::logShortName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(::logShortName(name), expected);
}

void LogWordingTest::logMoment_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("expected");
    // Winter adds one hour and summer two. 23:30 on the 3rd becomes 00:30 on the 4th, so the date
    // has to be read after the change to local time, not before.
    QTest::newRow("winter") << QDateTime(QDate(2025, 3, 3), QTime(13, 5), Qt::UTC) << u"03.03. 14:05"_s;
    QTest::newRow("summer") << QDateTime(QDate(2025, 7, 1), QTime(12, 0), Qt::UTC) << u"01.07. 14:00"_s;
    QTest::newRow("day changes") << QDateTime(QDate(2025, 3, 3), QTime(23, 30), Qt::UTC) << u"04.03. 00:30"_s;
}

void LogWordingTest::logMoment()
{
    QFETCH(QDateTime, at);
    QFETCH(QString, expected);
    QCOMPARE(::logMoment(at), expected);
}

void LogWordingTest::valueTexts_data()
{
    // One row goes through five functions, so it shows side by side how the same value reads as
    // times, full text, code and work line.
    QTest::addColumn<std::optional<PlanCellValue>>("value");
    QTest::addColumn<bool>("freeDash");
    QTest::addColumn<QString>("times");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("work");
    using V = std::optional<PlanCellValue>;
    // From 7:00 to 15:30 are 510 minutes; less the break of 30 that leaves the 450 given as work,
    // shown as 7:30 h.
    PlanCellValue early = shift("F", t(7), t(15, 30), 450);
    early.breakMinutes = 30;
    // Code and name differ on purpose: text and code show U, while the work line, with neither
    // times nor minutes to show, falls back to the name.
    PlanCellValue vacation = shift("U");
    vacation.name = u"Urlaub"_s;
    // No value and a free value with the code x read alike in every column.
    QTest::newRow("none") << V() << true << QString() << u"frei"_s << u"frei"_s << u"frei"_s;
    QTest::newRow("free x") << V(freeValue("x")) << true << QString() << u"frei"_s << u"frei"_s << u"frei"_s;
    // Being free is not enough for the dash: another code such as FR is shown as it stands.
    QTest::newRow("free FR") << V(freeValue("FR")) << false << QString() << u"FR"_s << u"FR"_s << u"FR"_s;
    QTest::newRow("duty with times") << V(early) << false << u"07:00–15:30"_s << u"F 07:00–15:30"_s << u"F"_s
                                     << u"7:30 h · Pause 30 min"_s;
    // Without a code the times take its place, both in the text and in the code column.
    QTest::newRow("own time") << V(ownTime(t(7), t(13), 360)) << false << u"07:00–13:00"_s << u"07:00–13:00"_s
                              << u"07:00–13:00"_s << u"6:00 h"_s;
    // With neither code nor times one fixed phrase fills all three text columns, so none of them
    // is left blank.
    QTest::newRow("own time without times") << V(ownTime(std::nullopt, std::nullopt)) << false << QString()
                                            << u"Eigene Zeit"_s << u"Eigene Zeit"_s << u"Eigene Zeit"_s;
    QTest::newRow("named without times") << V(vacation) << false << QString() << u"U"_s << u"U"_s << u"Urlaub"_s;
}

void LogWordingTest::valueTexts()
{
    QFETCH(std::optional<PlanCellValue>, value);
    QFETCH(bool, freeDash);
    QFETCH(QString, times);
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(QString, work);
    QCOMPARE(logIsFreeDash(value), freeDash);
    QCOMPARE(logTimes(value), times);
    QCOMPARE(logValueText(value), text);
    QCOMPARE(logValueCode(value), code);
    QCOMPARE(logWorkLine(value), work);
}

void LogWordingTest::logCardTitle_data()
{
    QTest::addColumn<PlanChange>("change");
    QTest::addColumn<QString>("title");
    // The two titles agree in all rows but one, the extension that carries a title of its own.
    QTest::addColumn<QString>("detailTitle");
    using K = PlanChangeKind;
    // The rejected status is looked at first; the kind then only picks the noun in front of
    // "abgelehnt".
    QTest::newRow("rejected swap") << rejected(change(K::Swapped)) << u"Tausch abgelehnt"_s << u"Tausch abgelehnt"_s;
    QTest::newRow("rejected vacation") << rejected(change(K::Vacation)) << u"Urlaub abgelehnt"_s
                                       << u"Urlaub abgelehnt"_s;
    // The label of the time-off record names the account here. Where there is no record, NG stands
    // in, as in the approved row below.
    QTest::newRow("rejected time off with label") << rejected(withTimeOff(change(K::TimeOff), "ZA"))
                                                  << u"ZA abgelehnt"_s << u"ZA abgelehnt"_s;
    QTest::newRow("rejected other") << rejected(change(K::Entered)) << u"Abgelehnt"_s << u"Abgelehnt"_s;
    // A rejected kind without a noun of its own shows its title if it has one, and otherwise the
    // bare word from the row above.
    QTest::newRow("rejected other with title") << rejected(titled(change(K::Entered), "Dienst abgelehnt"))
                                               << u"Dienst abgelehnt"_s << u"Dienst abgelehnt"_s;
    // The counterpart is shortened as in logShortName, so a single name stays whole.
    QTest::newRow("swap") << withCounterpart(change(K::Swapped), "Jonas Maier") << u"Getauscht mit Jonas M."_s
                          << u"Getauscht mit Jonas M."_s;
    QTest::newRow("swap single name") << withCounterpart(change(K::Swapped), "Jonas") << u"Getauscht mit Jonas"_s
                                      << u"Getauscht mit Jonas"_s;
    QTest::newRow("swap without counterpart") << change(K::Swapped) << u"Getauscht"_s << u"Getauscht"_s;
    QTest::newRow("time off") << change(K::TimeOff) << u"NG genehmigt"_s << u"NG genehmigt"_s;
    QTest::newRow("vacation") << change(K::Vacation) << u"Urlaub genehmigt"_s << u"Urlaub genehmigt"_s;
    QTest::newRow("revoked") << change(K::TimeOffRevoked) << u"NG widerrufen"_s << u"NG widerrufen"_s;
    QTest::newRow("sick") << change(K::Sick) << u"Krank gemeldet"_s << u"Krank gemeldet"_s;
    // Unlike the extension below, a sick note lets its own title win on the card as well.
    QTest::newRow("sick with title") << titled(change(K::Sick), "Krank (Kind)") << u"Krank (Kind)"_s
                                     << u"Krank (Kind)"_s;
    QTest::newRow("unknown") << change(K::Unknown) << u"Geändert"_s << u"Geändert"_s;
    // The kind's label wins over the title on the card, not in the detail.
    QTest::newRow("extended with title") << titled(change(K::Extended), "Länger geblieben") << u"Verlängert"_s
                                         << u"Länger geblieben"_s;
    QTest::newRow("cover") << change(K::Cover) << u"Eingesprungen"_s << u"Eingesprungen"_s;
    QTest::newRow("release") << change(K::PlanReleased) << u"Plan freigegeben"_s << u"Plan freigegeben"_s;
}

void LogWordingTest::logCardTitle()
{
    QFETCH(PlanChange, change);
    QFETCH(QString, title);
    QFETCH(QString, detailTitle);
    QCOMPARE(::logCardTitle(change), title);
    QCOMPARE(::logDetailTitle(change), detailTitle);
}

void LogWordingTest::logPill_data()
{
    QTest::addColumn<PlanChange>("change");
    QTest::addColumn<std::optional<LogPillContent>>("pill");
    using K = PlanChangeKind;
    using P = std::optional<LogPillContent>;
    // The minus sign as logDelta writes it, built from its code point because by eye it is hard to
    // tell from a hyphen.
    const QString minus = QString(QChar(0x2212));
    // The 60 minutes do not show: a rejected change gets the word and not its delta.
    QTest::newRow("rejected swap") << rejected(change(K::Swapped, 60)) << P({u"Abgelehnt"_s, LogTone::Rejected});
    QTest::newRow("zero") << change(K::Changed, 0) << P({u"±0 h"_s, LogTone::Neutral});
    QTest::newRow("more") << change(K::Extended, 90) << P({u"+1:30 h"_s, LogTone::More});
    // The tone follows the kind and not just the sign. A loss of time is Deleted or Shortened
    // depending on the kind, while a swap stays Neutral whether it gains or loses an hour.
    QTest::newRow("deleted") << change(K::Deleted, -450) << P({minus + u"7:30 h"_s, LogTone::Deleted});
    QTest::newRow("shortened") << change(K::Shortened, -60) << P({minus + u"1:00 h"_s, LogTone::Shortened});
    QTest::newRow("swap less") << change(K::Swapped, -60) << P({minus + u"1:00 h"_s, LogTone::Neutral});
    QTest::newRow("swap more") << change(K::Swapped, 60) << P({u"+1:00 h"_s, LogTone::Neutral});
    // 150 minutes come from the time-off record and not from the delta, which is 0 here.
    QTest::newRow("time off with minutes") << withTimeOff(change(K::TimeOff), "ZA", 1, 150)
                                           << P({u"2:30 h ZA"_s, LogTone::TimeOff});
    QTest::newRow("time off without record") << change(K::TimeOff) << P({u"NG"_s, LogTone::TimeOff});
    QTest::newRow("vacation") << withTimeOff(change(K::Vacation), "Urlaub", 3) << P({u"3 Tage"_s, LogTone::Vacation});
    // Without a record a vacation counts as one day.
    QTest::newRow("vacation without record") << change(K::Vacation) << P({u"1 Tag"_s, LogTone::Vacation});
    QTest::newRow("sick") << withSick(change(K::Sick), 2) << P({u"2 Tage"_s, LogTone::Sick});
    // The delta of -60 shows that it is the kind that leaves the pill out, not a missing
    // difference in time.
    QTest::newRow("revoked") << change(K::TimeOffRevoked, -60) << P();
    QTest::newRow("sick ended") << change(K::SickEnded) << P();
    QTest::newRow("release") << change(K::PlanReleased) << P();
}

void LogWordingTest::logPill()
{
    QFETCH(PlanChange, change);
    QFETCH(std::optional<LogPillContent>, pill);
    const auto actual = ::logPill(change);
    // Presence is compared first: a failed QCOMPARE returns from the slot, so the code below never
    // reads an empty optional.
    QCOMPARE(actual.has_value(), pill.has_value());
    if (pill) {
        QCOMPARE(actual->text, pill->text);
        QCOMPARE(actual->tone, pill->tone);
    }
}

void LogWordingTest::logActorName_data()
{
    QTest::addColumn<ActivityActor>("actor");
    QTest::addColumn<std::optional<qint64>>("selfId");
    QTest::addColumn<bool>("withRole");
    QTest::addColumn<QString>("expected");
    using R = ActivityActorRole;
    using Id = std::optional<qint64>;
    const ActivityActor lead{qint64(3), u"Eva Leitner"_s, R::StationAdmin};
    // The viewer's id wins over name and role: actor 3 seen by person 3 is "du".
    QTest::newRow("self before everything") << lead << Id(3) << true << u"du"_s;
    // The system role wins over a given name; an actor without a name gets the same text whatever
    // the other role says.
    QTest::newRow("system") << ActivityActor{qint64(3), u"Eva"_s, R::System} << Id() << true << u"Velmoranthix"_s;
    QTest::newRow("empty name") << ActivityActor{qint64(5), QString(), R::StationAdmin} << Id() << true
                                << u"Velmoranthix"_s;
    // Only station and organisation admins get a role behind the name, and only if it is asked
    // for. An employee stays without one even then.
    QTest::newRow("lead") << lead << Id(4) << true << u"Eva Leitner, Stationsleitung"_s;
    QTest::newRow("org admin") << ActivityActor{qint64(8), u"Otto"_s, R::OrgAdmin} << Id() << true
                               << u"Otto, Organisationsadmin"_s;
    QTest::newRow("lead without role") << lead << Id() << false << u"Eva Leitner"_s;
    QTest::newRow("employee") << ActivityActor{qint64(9), u"Jonas"_s, R::Employee} << Id() << true << u"Jonas"_s;
}

void LogWordingTest::logActorName()
{
    QFETCH(ActivityActor, actor);
    QFETCH(std::optional<qint64>, selfId);
    QFETCH(bool, withRole);
    QFETCH(QString, expected);
    QCOMPARE(::logActorName(actor, {.selfId = selfId, .withRole = withRole}), expected);
}

void LogWordingTest::logActorLine_data()
{
    QTest::addColumn<PlanChange>("change");
    QTest::addColumn<std::optional<qint64>>("viewer");
    QTest::addColumn<QString>("expected");
    using K = PlanChangeKind;
    // A release has no pill, so the line ends after the time. The actor is the viewer, which gives
    // "Du" with a capital, as it opens the line. 08:12 UTC reads as 09:12.
    PlanChange own = change(K::PlanReleased);
    own.actor = ActivityActor{qint64(12), u"Maria Berger"_s, ActivityActorRole::Employee};
    own.at = QDateTime(QDate(2025, 3, 3), QTime(8, 12), Qt::UTC);
    QTest::newRow("lead's extension") << change(K::Extended, 90) << std::optional<qint64>(12)
                                      << u"Eva Leitner, Stationsleitung · 03.03. um 14:05 · +1:30 h"_s;
    QTest::newRow("own change without pill") << own << std::optional<qint64>(12) << u"Du · 03.03. um 09:12"_s;
    // The pill of this change says "Abgelehnt". The line leaves that out, and the 60 minutes as
    // well.
    QTest::newRow("rejected: no pill text") << rejected(change(K::Swapped, 60)) << std::optional<qint64>()
                                            << u"Eva Leitner, Stationsleitung · 03.03. um 14:05"_s;
}

void LogWordingTest::logActorLine()
{
    QFETCH(PlanChange, change);
    QFETCH(std::optional<qint64>, viewer);
    QFETCH(QString, expected);
    QCOMPARE(::logActorLine(change, viewer), expected);
}

void LogWordingTest::logCommentText_data()
{
    QTest::addColumn<std::optional<QString>>("comment");
    QTest::addColumn<std::optional<qint64>>("author");
    QTest::addColumn<std::optional<QString>>("expected");
    using S = std::optional<QString>;
    using Id = std::optional<qint64>;
    // Without a comment there is no text at all, even if an author is known.
    QTest::newRow("none") << S() << Id(3) << S();
    QTest::newRow("by someone") << S(u"Bitte tauschen"_s) << Id(3) << S(u"\u201EBitte tauschen\u201C – Eva"_s);
    QTest::newRow("by the viewer") << S(u"Passt"_s) << Id(12) << S(u"\u201EPasst\u201C – du"_s);
    // Without an author the dash goes too, and the quoted text stands alone.
    QTest::newRow("without author") << S(u"Passt"_s) << Id() << S(u"\u201EPasst\u201C"_s);
}

void LogWordingTest::logCommentText()
{
    QFETCH(std::optional<QString>, comment);
    QFETCH(std::optional<qint64>, author);
    QFETCH(std::optional<QString>, expected);
    // The author has the same name in each row that has one, so "du" can only come from the id
    // matching viewer 12.
    PlanChange c = change(PlanChangeKind::Changed);
    c.comment = comment;
    if (author)
        c.commentBy = ActivityPerson{*author, u"Eva"_s};
    QCOMPARE(::logCommentText(c, qint64(12)), expected);
}

void LogWordingTest::logHistoryTitle_data()
{
    QTest::addColumn<PlanDayHistoryEntry>("entry");
    QTest::addColumn<QString>("expected");
    using K = PlanChangeKind;
    using V = std::optional<PlanCellValue>;
    const QString minus = QString(QChar(0x2212));
    // Only the edge that moved is named. The start stays at 07:00 and the end goes from 13:00 to
    // 15:00, which gives "bis 15:00" and +2:00 h.
    QTest::newRow("extended at the end") << entry(K::Extended, V(ownTime(t(7), t(13))), V(ownTime(t(7), t(15))), 120)
                                         << u"Verlängert · bis 15:00 +2:00 h"_s;
    // Here the start moves from 07:00 to 09:00 and the end stays, hence "ab" in place of "bis".
    QTest::newRow("shortened at the start") << entry(K::Shortened, V(shift("F", t(7), t(15))), V(shift("F", t(9), t(15))), -120)
                                            << u"Verkürzt · ab 09:00 "_s + minus + u"2:00 h"_s;
    // With both edges moved there is no single one to name, so the whole new value is shown. 8
    // hours become 10, which is the delta of 120.
    QTest::newRow("extended, both ends") << entry(K::Extended, V(shift("F", t(7), t(15))), V(shift("F", t(6), t(16))), 120)
                                         << u"Verlängert · F 06:00–16:00 +2:00 h"_s;
    // The duty runs over midnight, from 19:00 to 07:00; the entry brings the 720 minutes along.
    QTest::newRow("entered over free") << entry(K::Entered, V(), V(shift("N", t(19), t(7))), 720)
                                       << u"Eingetragen · N 19:00–07:00 +12:00 h"_s;
    // A delta of 0 is left out of the title, whereas the pill writes it as ±0 h.
    QTest::newRow("entered without delta") << entry(K::Cover, V(), V(shift("F")))
                                           << u"Eingesprungen · F"_s;
    // After a deletion only the value before is left to show.
    QTest::newRow("deleted") << entry(K::Deleted, V(shift("F", t(7), t(15))), V(), -480)
                             << u"Gelöscht · F 07:00–15:00 "_s + minus + u"8:00 h"_s;
    // A swap joins the two values with a double arrow, a change with a single one.
    QTest::newRow("swapped") << entry(K::Swapped, V(shift("F")), V(shift("N"))) << u"Getauscht · F ⇄ N"_s;
    // The capital X reads as free just like the small x in valueTexts, so case does not matter for
    // this code.
    QTest::newRow("changed") << entry(K::Changed, V(shift("F")), V(freeValue("X"))) << u"Geändert · F → frei"_s;
    // An unknown kind is worded like a plain change and still shows both values.
    QTest::newRow("unknown") << entry(K::Unknown, V(shift("F")), V(shift("S"))) << u"Geändert · F → S"_s;
    QTest::newRow("vacation") << entry(K::Vacation, V(shift("F")), V(shift("U"))) << u"Urlaub genehmigt · U"_s;
    QTest::newRow("time off") << entry(K::TimeOff, V(shift("F")), V(shift("ZA"))) << u"NG genehmigt · ZA"_s;
    // Shows the duty that comes back and not the vacation that was taken away.
    QTest::newRow("revoked") << entry(K::TimeOffRevoked, V(shift("U")), V(shift("F"))) << u"Widerrufen · F"_s;
    // Both values are set, yet neither shows: the title of a sick note is the bare label.
    QTest::newRow("sick") << entry(K::Sick, V(shift("F")), V(shift("K"))) << u"Krank gemeldet"_s;
    QTest::newRow("sick ended") << entry(K::SickEnded, V(), V()) << u"Gesund gemeldet"_s;
    QTest::newRow("release") << entry(K::PlanReleased, V(), V()) << u"Plan freigegeben"_s;
}

void LogWordingTest::logHistoryTitle()
{
    QFETCH(PlanDayHistoryEntry, entry);
    QFETCH(QString, expected);
    QCOMPARE(::logHistoryTitle(entry), expected);
}

void LogWordingTest::logHistoryMeta_data()
{
    QTest::addColumn<PlanDayHistoryEntry>("entry");
    QTest::addColumn<QString>("expected");
    using K = PlanChangeKind;
    // Entered by the viewer while the plan was still being written, so both "von dir" and the
    // phase appear.
    PlanDayHistoryEntry writing = entry(K::Entered, std::nullopt, shift("F"));
    writing.phase = PlanStatus::Writing;
    // The actor is a station admin, but this line leaves the role out to stay short of the wording
    // in logActorName with roles.
    PlanDayHistoryEntry late = entry(K::Deleted, shift("F"), std::nullopt);
    late.actor = ActivityActor{qint64(3), u"Eva Leitner"_s, ActivityActorRole::StationAdmin};
    late.afterRelease = true;
    late.phase = PlanStatus::Released;
    // The phase is set here too but does not show, because a release gets no phase text. The
    // system role supplies the name, so the empty actor record is enough.
    PlanDayHistoryEntry release = entry(K::PlanReleased, std::nullopt, std::nullopt);
    release.actor = ActivityActor{};
    release.actor.role = ActivityActorRole::System;
    release.phase = PlanStatus::Writing;
    QTest::newRow("own, writing") << writing << u"von dir in der Schreibphase · 28.02. 19:40"_s;
    QTest::newRow("lead after release, no role") << late << u"Eva Leitner · nach der Freigabe · 28.02. 19:40"_s;
    QTest::newRow("release") << release << u"Velmoranthix · 28.02. 19:40"_s;
}

void LogWordingTest::logHistoryMeta()
{
    QFETCH(PlanDayHistoryEntry, entry);
    QFETCH(QString, expected);
    QCOMPARE(::logHistoryMeta(entry, qint64(12)), expected);
}

void LogWordingTest::logOpenRequestTitle_data()
{
    QTest::addColumn<PlanOpenRequest>("request");
    QTest::addColumn<QString>("expected");
    PlanOpenRequest swap = request(PlanOpenRequestType::Swap);
    // The record has to be there before its counterpart is set, since -> on an empty optional is
    // undefined behaviour.
    swap.swap = PlanOpenSwap{};
    swap.swap->counterpart = ActivityPerson{20, u"Jonas Maier"_s};
    PlanChangeTimeOff za;
    za.accountLabel = u"ZA"_s;
    QTest::newRow("swap") << swap << u"Tausch mit Jonas M."_s;
    // Without a record the title falls back to the bare noun; time off falls back to NG in the
    // same way.
    QTest::newRow("swap without counterpart") << request(PlanOpenRequestType::Swap) << u"Tausch"_s;
    QTest::newRow("time off") << timeOffRequest(za) << u"ZA beantragt"_s;
    QTest::newRow("time off without record") << request(PlanOpenRequestType::TimeOff) << u"NG beantragt"_s;
    QTest::newRow("unknown") << request(PlanOpenRequestType::Unknown) << u"Anfrage"_s;
}

void LogWordingTest::logOpenRequestTitle()
{
    QFETCH(PlanOpenRequest, request);
    QFETCH(QString, expected);
    QCOMPARE(::logOpenRequestTitle(request), expected);
}

void LogWordingTest::logOpenRequestSubline_data()
{
    QTest::addColumn<PlanOpenRequest>("request");
    QTest::addColumn<QString>("expected");
    PlanOpenRequest swap = request(PlanOpenRequestType::Swap);
    swap.swap = PlanOpenSwap{};
    // The first value of a day is what the person gives and the second what they get: F goes on
    // the 3rd, N comes on the 5th.
    swap.swap->days = {PlanOpenSwapDay{QDate(2025, 3, 3), shift("F"), std::nullopt},
                       PlanOpenSwapDay{QDate(2025, 3, 5), std::nullopt, shift("N")}};
    // Works on a copy, so the full swap keeps both days. With the receiving day gone, the arrow
    // and the second half of the text go as well.
    PlanOpenRequest givesOnly = swap;
    givesOnly.swap->days.removeLast();
    PlanChangeTimeOff vacation;
    vacation.vacation = true;
    vacation.from = QDate(2025, 3, 3);
    vacation.to = QDate(2025, 3, 7);
    vacation.days = 5;
    // No start date is set, so the day in the text comes from the request itself, 5 March. 150
    // minutes read as 2:30 h.
    PlanChangeTimeOff early;
    early.kind = TimeOffKind::EarlyEnd;
    early.newEnd = LocalTime(13, 0);
    early.minutes = 150;
    // Only a start date: the text shows one day, followed by the minutes (450 gives 7:30 h).
    PlanChangeTimeOff oneDay;
    oneDay.from = QDate(2025, 3, 5);
    oneDay.minutes = 450;
    // The day count is taken from the record and not from the dates: 27 February to 3 March spans
    // five calendar days, but the text says 3.
    PlanChangeTimeOff range;
    range.from = QDate(2025, 2, 27);
    range.to = QDate(2025, 3, 3);
    range.days = 3;
    QTest::newRow("swap") << swap << u"gibst F Mo 03.03. ⇄ bekommst N Mi 05.03."_s;
    QTest::newRow("swap gives only") << givesOnly << u"gibst F Mo 03.03."_s;
    // Without a record there is nothing to describe, so the date of the request stands alone.
    QTest::newRow("swap without details") << request(PlanOpenRequestType::Swap) << u"Mi 05.03."_s;
    QTest::newRow("no time-off record") << request(PlanOpenRequestType::TimeOff) << u"Mi 05.03."_s;
    QTest::newRow("vacation") << timeOffRequest(vacation) << u"Mo 03.03.–Fr 07.03. · 5 Tage"_s;
    QTest::newRow("early end") << timeOffRequest(early) << u"Mi 05.03. · früher gehen ab 13:00 · 2:30 h"_s;
    QTest::newRow("one day with minutes") << timeOffRequest(oneDay) << u"Mi 05.03. · 7:30 h"_s;
    QTest::newRow("range over months") << timeOffRequest(range) << u"Do 27.02.–Mo 03.03. · 3 Tage"_s;
}

void LogWordingTest::logOpenRequestSubline()
{
    QFETCH(PlanOpenRequest, request);
    QFETCH(QString, expected);
    QCOMPARE(::logOpenRequestSubline(request), expected);
}

void LogWordingTest::logKindShort_data()
{
    QTest::addColumn<PlanChange>("change");
    QTest::addColumn<QString>("expected");
    using K = PlanChangeKind;
    // The status wins here as well, so the word "Urlaub" does not appear.
    QTest::newRow("rejected") << rejected(change(K::Vacation)) << u"Abgelehnt"_s;
    // The short form is the bare account label without "genehmigt"; the next two rows show what
    // stands in when there is no record.
    QTest::newRow("time off") << withTimeOff(change(K::TimeOff), "ZA") << u"ZA"_s;
    QTest::newRow("time off without record") << change(K::TimeOff) << u"NG"_s;
    QTest::newRow("vacation without record") << change(K::Vacation) << u"Urlaub"_s;
    // Kinds other than time off and vacation use the same label as in the history title.
    QTest::newRow("other") << change(K::SickEnded) << u"Gesund gemeldet"_s;
}

void LogWordingTest::logKindShort()
{
    QFETCH(PlanChange, change);
    QFETCH(QString, expected);
    QCOMPARE(::logKindShort(change), expected);
}

// As this class with Q_OBJECT is defined in a source file, the .moc include below has to stay;
// linking fails without it.
VELMORANTHIX_TEST_MAIN(LogWordingTest)

} // namespace log_wording_test
#include "log_wording_test.moc"
