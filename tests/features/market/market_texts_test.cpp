// The market's pure rules and texts: the list order, what counts for the
// badge, the error wording and the one-line texts.

#include "features/market/market_commands.h"
#include "features/market/market_texts.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/models/shift_type_models.h"
#include "support/samples/market_samples.h"

#include "support/test_main.h"

#include <QTest>

#include <stdexcept>

namespace market_texts_test {

using namespace Qt::StringLiterals;
using namespace market_samples;

// Nearly every test is a pair: the _data method fills the rows, and the method of the same name
// runs once for each row. The methods are named after the free functions they test and hide them
// inside the class, which is why the calls need a leading "::".
class MarketTextsTest final : public QObject {
    Q_OBJECT

private slots:
    void sortMarketOffers_data();
    void sortMarketOffers();
    void marketOfferNeedsAttention_data();
    void marketOfferNeedsAttention();
    void isMarketShiftType_data();
    void isMarketShiftType();
    void describeMarketError_data();
    void describeMarketError();
    void marketCheckText_data();
    void marketCheckText();
    void marketShiftTimes_data();
    void marketShiftTimes();
    void marketMonthText();
    void marketCreatedText_data();
    void marketCreatedText();
    void marketApplicantsText();
};

void MarketTextsTest::sortMarketOffers_data()
{
    QTest::addColumn<QList<MarketOfferDto>>("offers");
    QTest::addColumn<QList<qint64>>("expected");
    const QDate day(2025, 3, 12);
    // With equal days the id decides, so 3 comes before 9 although it was sent second.
    QTest::newRow("same day by id") << QList{offer(9, day), offer(3, day)} << QList<qint64>{3, 9};
    // The status outweighs the day: the assigned offer goes last although its day is five days
    // earlier.
    QTest::newRow("open on a later day before assigned on an earlier one")
        << QList{offer(1, day, MarketOfferStatus::Assigned), offer(2, day.addDays(5))} << QList<qint64>{2, 1};
    // The open ones run upwards by day: 2 on 12 March, 1 on 15 March. The closed ones run
    // downwards: 4 and 5 on 14 March, then 3 on 8 March. Cancelled and assigned form one group, so
    // 4 and 5 share a day and are ordered by id.
    QTest::newRow("open nearest first, closed newest first")
        << QList{offer(1, day.addDays(3)), offer(2, day), offer(3, day.addDays(-4), MarketOfferStatus::Assigned),
                 offer(4, day.addDays(2), MarketOfferStatus::Cancelled),
                 offer(5, day.addDays(2), MarketOfferStatus::Assigned)}
        << QList<qint64>{2, 1, 4, 5, 3};
}

void MarketTextsTest::sortMarketOffers()
{
    QFETCH(QList<MarketOfferDto>, offers);
    QFETCH(QList<qint64>, expected);
    QList<qint64> ids;
    for (const MarketOfferDto &o : ::sortMarketOffers(offers))
        ids << o.id;
    QCOMPARE(ids, expected);
}

void MarketTextsTest::marketOfferNeedsAttention_data()
{
    QTest::addColumn<MarketOfferDto>("offer");
    QTest::addColumn<bool>("expected");
    QTest::newRow("managed, one pending")
        << leadOffer(1, {applicant(11, u"Anna Huber"_s, MarketApplicationStatus::Pending)}) << true;
    // Applicants alone are not enough; at least one has to be pending.
    QTest::newRow("managed, only withdrawn")
        << leadOffer(1, {applicant(11, u"Anna Huber"_s, MarketApplicationStatus::Withdrawn),
                         applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Withdrawn)})
        << false;
    // An applicant is still pending here, so it is the offer's status that turns the result to
    // false.
    MarketOfferDto assigned = leadOffer(1, {applicant(11, u"Anna Huber"_s, MarketApplicationStatus::Pending)});
    assigned.status = MarketOfferStatus::Assigned;
    QTest::newRow("managed, decided") << assigned << false;
    // A managed offer never counts by the member's part.
    MarketOfferDto managedMine = leadOffer(1);
    // Takes over the member's part of an offer that would count for a member. As the lead manages
    // this one and nobody waits, the result stays false.
    managedMine.mine = memberOffer(1).mine;
    QTest::newRow("managed, no one waits, may apply") << managedMine << false;

    QTest::newRow("member may apply") << memberOffer(2) << true;
    MarketOfferDto withdrawn = memberOffer(2);
    // The sample's permission to apply is left as it is, so a withdrawn application counts like
    // none at all.
    withdrawn.mine->status = MarketApplicationStatus::Withdrawn;
    QTest::newRow("member withdrew and may apply again") << withdrawn << true;
    MarketOfferDto pending = memberOffer(2);
    // The next step is the lead's, so the member has nothing to do.
    pending.mine->status = MarketApplicationStatus::Pending;
    QTest::newRow("member's application waits") << pending << false;
    MarketOfferDto refused = memberOffer(2);
    // One flag differs from the row where the member may apply, so the flag alone decides.
    refused.mine->canApply = false;
    QTest::newRow("member may not apply") << refused << false;
    MarketOfferDto noMine = memberOffer(2);
    // Without this part there is nothing to read a permission from, and the offer must not count.
    noMine.mine.reset();
    QTest::newRow("no part of the member") << noMine << false;
    MarketOfferDto cancelled = memberOffer(2);
    // The member's part still allows an application, but an offer that is no longer open never
    // counts.
    cancelled.status = MarketOfferStatus::Cancelled;
    QTest::newRow("member, withdrawn offer") << cancelled << false;
}

void MarketTextsTest::marketOfferNeedsAttention()
{
    QFETCH(MarketOfferDto, offer);
    QFETCH(bool, expected);
    QCOMPARE(::marketOfferNeedsAttention(offer), expected);
}

void MarketTextsTest::isMarketShiftType_data()
{
    // The category travels through the table as an int and is cast back to ShiftCategory in the
    // test.
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("expected");
    QTest::newRow("day") << int(ShiftCategory::Day) << true << true;
    QTest::newRow("night") << int(ShiftCategory::Night) << true << true;
    QTest::newRow("on call") << int(ShiftCategory::OnCall) << true << true;
    QTest::newRow("training") << int(ShiftCategory::Training) << true << true;
    // Day passes in the first row, so being inactive is enough to rule a type out.
    QTest::newRow("inactive day") << int(ShiftCategory::Day) << false << false;
    // Active, but a free day is no duty that could be offered.
    QTest::newRow("free") << int(ShiftCategory::Free) << true << false;
}

void MarketTextsTest::isMarketShiftType()
{
    QFETCH(int, category);
    QFETCH(bool, active);
    QFETCH(bool, expected);
    ShiftTypeDto type;
    type.category = ShiftCategory(category);
    type.active = active;
    QCOMPARE(::isMarketShiftType(type), expected);
}

// The errors are stored as exception pointers, so a row can hold any type of exception, a nested
// one included.
void MarketTextsTest::describeMarketError_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("expected");
    // Builds the error from a raw reply body, as the client would receive it. 409 is the default
    // for the status conflicts; the validation rows pass 400.
    const auto api = [](const char *body, int status = 409) {
        return std::make_exception_ptr(ApiException::fromResponse(status, QString::fromUtf8(body)));
    };
    // zeta comes before alpha on purpose: a JSON object that sorts its keys would swap the two
    // lines.
    QTest::newRow("two field errors on two lines, in the server's order")
        << api(R"({"error":"VALIDATION_ERROR","message":"Bitte prüfen.","fieldErrors":{"zeta":"Zuerst.","alpha":"Dann."}})",
               400)
        << u"Zuerst.\nDann."_s;
    // With no field errors to list, the server's general message is used.
    QTest::newRow("validation without field errors")
        << api(R"({"error":"VALIDATION_ERROR","message":"Bitte prüfen."})", 400) << u"Bitte prüfen."_s;
    QTest::newRow("invalid transition with the server's message")
        << api(R"({"error":"INVALID_STATUS_TRANSITION","message":"Schon vergeben."})") << u"Schon vergeben."_s;
    // Without a message from the server, the market's own wording for this code steps in.
    QTest::newRow("invalid transition without a message")
        << api(R"({"error":"INVALID_STATUS_TRANSITION"})") << u"Der Dienst ist nicht mehr zu haben."_s;
    QTest::newRow("network") << std::make_exception_ptr(ApiException::network(nullptr))
                             << u"Server nicht erreichbar. Bitte Netzwerkverbindung und Server-Adresse prüfen."_s;
    // The text "boom" must not reach the user; a general sentence takes its place.
    QTest::newRow("not an api failure") << std::make_exception_ptr(std::runtime_error("boom"))
                                        << u"Ein unerwarteter Fehler ist aufgetreten."_s;
    std::exception_ptr wrapped;
    try {
        try {
            throw ApiException::fromResponse(409, uR"({"error":"INVALID_STATUS_TRANSITION"})"_s);
        } catch (...) {
            // throw_with_nested() attaches the exception being handled, so it has to be called
            // inside this catch block. The result is a runtime_error that carries the
            // ApiException.
            std::throw_with_nested(std::runtime_error("provider"));
        }
    } catch (...) {
        wrapped = std::current_exception();
    }
    // The same text as for the bare error, so describeError() has to look through the wrapper for
    // the code.
    QTest::newRow("wrapped invalid transition") << wrapped << u"Der Dienst ist nicht mehr zu haben."_s;
}

void MarketTextsTest::describeMarketError()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, expected);
    QCOMPARE(describeError(error, marketErrorTexts), expected);
}

void MarketTextsTest::marketCheckText_data()
{
    QTest::addColumn<MarketCheckDto>("check");
    QTest::addColumn<QString>("expected");
    // The blocker keeps its leading blank, hence the two blanks after the colon. The summary and
    // the second blocker are left out.
    QTest::newRow("blocked: the first blocker as sent")
        << check(MarketCheckResult::Blocked, u"Zusammenfassung"_s, {u" Krank gemeldet"_s, u"Urlaub"_s})
        << u"Nicht möglich:  Krank gemeldet"_s;
    // Unlike a blocker, the summary loses its outer blanks.
    QTest::newRow("blocked: the trimmed summary without blockers")
        << check(MarketCheckResult::Blocked, u"  Ruhezeit  "_s) << u"Nicht möglich: Ruhezeit"_s;
    // Trimming leaves nothing, so the colon goes as well.
    QTest::newRow("blocked: a summary of blanks only") << check(MarketCheckResult::Blocked, u"   "_s)
                                                       << u"Nicht möglich"_s;
    QTest::newRow("ok with a summary") << check(MarketCheckResult::Ok, u" Passt "_s) << u"Passt"_s;
    QTest::newRow("ok without") << check(MarketCheckResult::Ok) << u"Nichts spricht dagegen"_s;
    // A summary of one blank counts as missing, so the name of the result is shown.
    QTest::newRow("warning without") << check(MarketCheckResult::Warning, u" "_s) << u"Warnung"_s;
    QTest::newRow("violation without") << check(MarketCheckResult::Violation) << u"Verstoß"_s;
    QTest::newRow("violation with a summary") << check(MarketCheckResult::Violation, u"11 h Ruhezeit fehlen"_s)
                                              << u"11 h Ruhezeit fehlen"_s;
}

void MarketTextsTest::marketCheckText()
{
    // The fetched variable hides the sample function check() in this method, so no sample can be
    // built here by that name.
    QFETCH(MarketCheckDto, check);
    QFETCH(QString, expected);
    QCOMPARE(::marketCheckText(check), expected);
}

void MarketTextsTest::marketShiftTimes_data()
{
    QTest::addColumn<MarketShiftDto>("shift");
    QTest::addColumn<QString>("expected");
    // From 07:00 to 13:30 is six and a half hours, yet 6:00 h is shown: the hours are the shift's
    // work minutes, not the span between its times.
    QTest::newRow("type with times and hours") << earlyShift() << u"07:00–13:30 · 6:00 h"_s;
    MarketShiftDto night = earlyShift();
    // The end lies before the start, so the shift runs into the next day and gets the (+1).
    night.start = LocalTime(21, 0);
    night.end = LocalTime(7, 0);
    // With 0 work minutes the hours are dropped together with the dot before them.
    night.workMinutes = 0;
    QTest::newRow("over midnight, no hours") << night << u"21:00–07:00 (+1)"_s;
    // 180 minutes are 3:00 h; without a start and an end there is nothing to put in front.
    QTest::newRow("own time shows only its hours") << ownTime(180) << u"3:00 h"_s;
    // Neither times nor hours remain, so the text is empty and not "0:00 h".
    QTest::newRow("own time with 0 minutes") << ownTime(0) << QString();
}

void MarketTextsTest::marketShiftTimes()
{
    QFETCH(MarketShiftDto, shift);
    QFETCH(QString, expected);
    QCOMPARE(::marketShiftTimes(shift), expected);
}

void MarketTextsTest::marketMonthText()
{
    MarketCheckDto c = check(MarketCheckResult::Ok);
    // 9000 minutes are 150 hours, 9600 are 160, and -600 gives -10:00.
    c.plannedMinutes = 9000;
    c.targetMinutes = 9600;
    c.differenceMinutes = -600;
    QCOMPARE(::marketMonthText(c), u"Monat danach: 150:00 h von 160:00 h (-10:00 h)"_s);
    // Planned and target stay the same, yet the text now says +1:30. The difference is taken from
    // its own field and not worked out from the other two.
    c.differenceMinutes = 90;
    QCOMPARE(::marketMonthText(c), u"Monat danach: 150:00 h von 160:00 h (+1:30 h)"_s);
}

void MarketTextsTest::marketCreatedText_data()
{
    QTest::addColumn<MarketOfferDto>("offer");
    QTest::addColumn<QString>("expected");
    // The text uses the creation time from the sample, 1 March, and not the duty's day, 12 March.
    QTest::newRow("by and on") << offer(1, QDate(2025, 3, 12)) << u"eingestellt von Petra Lang am Sa 01.03."_s;
    MarketOfferDto anonymous = offer(1, QDate(2025, 3, 12));
    anonymous.createdBy.reset();
    QTest::newRow("no creator") << anonymous << u"eingestellt am Sa 01.03."_s;
    // Copied from the offer that has already lost its creator, so after the next line both parts
    // are missing.
    MarketOfferDto bare = anonymous;
    bare.createdAt.reset();
    QTest::newRow("neither") << bare << u"eingestellt"_s;
}

void MarketTextsTest::marketCreatedText()
{
    QFETCH(MarketOfferDto, offer);
    QFETCH(QString, expected);
    QCOMPARE(::marketCreatedText(offer), expected);
}

void MarketTextsTest::marketApplicantsText()
{
    // No applicants gives nullopt and not an empty text, so the caller can leave the line out.
    QCOMPARE(::marketApplicantsText(leadOffer(1)), std::nullopt);
    const MarketOfferDto o = leadOffer(1, {applicant(11, u"Anna Huber"_s, MarketApplicationStatus::Pending),
                                           applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Withdrawn),
                                           applicant(13, u"Chris Ober"_s, MarketApplicationStatus::Pending)});
    // Bernd Maier has withdrawn and is skipped; the other two keep the order of the list.
    QCOMPARE(::marketApplicantsText(o), std::optional(u"Gemeldet: Anna Huber, Chris Ober"_s));
    // The time is given as local time, so 14:05 stays 14:05 in whatever time zone the test runs.
    QCOMPARE(marketAppliedAt(QDateTime(QDate(2025, 12, 1), QTime(14, 5), Qt::LocalTime)),
             u"gemeldet am Mo 01.12. um 14:05"_s);
}

VELMORANTHIX_TEST_GUILESS_MAIN(MarketTextsTest)

} // namespace market_texts_test
#include "market_texts_test.moc"
