/*
 * Pins the German texts of the time-off feature word for word: short hours, roster marker lines,
 * request descriptions, reasons, balances and error messages. The functions under test turn plain
 * values into text, so no server or window is started. Small builders make the requests, shifts,
 * markers and exceptions. Most slots come in pairs: the one ending in _data fills a table, and its
 * namesake runs once per row, while dayTexts and timeOffBalanceOf hold their cases inline. Several
 * slots share their name with the function they test, which is why those calls carry a leading
 * "::".
 */
#include "features/time_off/time_off_texts.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/models/plan_models.h"
#include "features/roster/roster_texts.h"
#include "features/time_off/time_off_commands.h"

#include "time_off_samples.h"

#include "support/test_main.h"

#include <QTest>

#include <functional>
#include <stdexcept>

namespace time_off_texts_test {

using namespace Qt::StringLiterals;
using namespace time_off_samples;

namespace {

// A request for one day in the given status; the change runs last, so it can overwrite whatever
// the sample set.
TimeOffRequestDto decided(TimeOffStatus status, std::function<void(TimeOffRequestDto &)> change = {})
{
    TimeOffRequestDto request = day({.status = status});
    // The default is an empty std::function, and calling that would throw std::bad_function_call.
    if (change)
        change(request);
    return request;
}

// The duty that the time off replaces. The times stay 07:00 to 15:00 whatever the category, so a
// text that differs between categories can't come from the hours; with timed false, start and end
// keep the DTO's defaults.
TimeOffShiftDto originalShift(ShiftCategory category, const QString &label, bool timed = true)
{
    TimeOffShiftDto shift;
    shift.label = label;
    shift.category = category;
    if (timed) {
        shift.start = LocalTime(7, 0);
        shift.end = LocalTime(15, 0);
    }
    return shift;
}

// An exception_ptr instead of a throw, so the error can sit in a table column until the row runs.
// With serverMessage false, the message counts as the client's own default and not as words from
// the server.
std::exception_ptr apiError(int status, const QString &code, const QString &message, FieldErrors fields = {},
                            bool serverMessage = true)
{
    return std::make_exception_ptr(
        ApiException(status, code, message, std::move(fields), std::nullopt, std::nullopt, nullptr, serverMessage));
}

// Without newEnd the marker has no end time, even for EarlyEnd; one row below relies on that.
TimeOffMarkerDto marker(TimeOffStatus status, TimeOffKind kind, qint64 minutes,
                        std::optional<LocalTime> newEnd = std::nullopt, const QString &label = QStringLiteral("NG"))
{
    TimeOffMarkerDto m;
    m.status = status;
    m.kind = kind;
    m.minutes = minutes;
    m.newEnd = newEnd;
    m.label = label;
    return m;
}

} // namespace

class TimeOffTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whole hours read "2h", others "1:30" without a unit. A negative value has one sign in front:
    // -90 is "-1:30", not "-2:30" or "-1:-30".
    void formatShortHours_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("expected");
        // The casts are needed: Qt Test compares the type of each streamed value with its column,
        // and a plain int doesn't match qint64.
        QTest::newRow("120") << qint64(120) << "2h";
        QTest::newRow("90") << qint64(90) << "1:30";
        QTest::newRow("0") << qint64(0) << "0h";
        QTest::newRow("-60") << qint64(-60) << "-1h";
        QTest::newRow("-90") << qint64(-90) << "-1:30";
    }
    void formatShortHours()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, expected);
        QCOMPARE(::formatShortHours(minutes), expected);
    }

    // The second column is the part in brackets, the third the whole line around it. 462 minutes
    // are 7 * 60 + 42, hence "7:42 h". Of the four statuses here, Requested is the one that names
    // who has to act next.
    void markerLine_data()
    {
        QTest::addColumn<TimeOffMarkerDto>("marker");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("line");
        QTest::newRow("requested full day")
            << marker(TimeOffStatus::Requested, TimeOffKind::FullDay, 462) << "ganzer Tag, 7:42 h"
            << "NG beantragt (ganzer Tag, 7:42 h) – wartet auf Stationsleitung";
        QTest::newRow("approved early end")
            << marker(TimeOffStatus::Approved, TimeOffKind::EarlyEnd, 120, LocalTime(13, 0))
            << "früher gehen bis 13:00, 2:00 h" << "NG genehmigt (früher gehen bis 13:00, 2:00 h)";
        // The kind alone doesn't decide the wording: with no end time to print, the text falls
        // back to the whole day and keeps the minutes.
        QTest::newRow("early end without its new end reads as a whole day")
            << marker(TimeOffStatus::Rejected, TimeOffKind::EarlyEnd, 60) << "ganzer Tag, 1:00 h"
            << "NG abgelehnt (ganzer Tag, 1:00 h)";
        // The marker's own label takes the place of "NG" at the start of the line.
        QTest::newRow("revoked vacation")
            << marker(TimeOffStatus::Revoked, TimeOffKind::Range, 480, std::nullopt, QStringLiteral("Urlaub"))
            << "ganzer Tag, 8:00 h" << "Urlaub widerrufen (ganzer Tag, 8:00 h)";
    }
    void markerLine()
    {
        // From here on the local name hides the marker() builder.
        QFETCH(TimeOffMarkerDto, marker);
        QFETCH(QString, what);
        QFETCH(QString, line);
        QCOMPARE(timeOffMarkerWhat(marker), what);
        QCOMPARE(timeOffMarkerLine(marker), line);
    }

    // "statt" and the label follow when the replaced duty has times and a label and isn't on call.
    // The last three rows each take away one of these conditions and expect the bare "ganzer Tag".
    void timeOffWhat_data()
    {
        QTest::addColumn<TimeOffRequestDto>("request");
        QTest::addColumn<QString>("expected");
        QTest::newRow("early end") << day({.kind = TimeOffKind::EarlyEnd, .newEnd = LocalTime(13, 30)})
                                   << u"früher gehen bis 13:30"_s;
        QTest::newRow("early end without new end") << day({.kind = TimeOffKind::EarlyEnd}) << u"ganzer Tag"_s;
        QTest::newRow("instead of a timed night duty")
            << decided(TimeOffStatus::Requested,
                       [](TimeOffRequestDto &r) { r.originalShift = originalShift(ShiftCategory::Night, u"N"_s); })
            << u"ganzer Tag statt N"_s;
        QTest::newRow("a duty without times")
            << decided(TimeOffStatus::Requested,
                       [](TimeOffRequestDto &r) { r.originalShift = originalShift(ShiftCategory::Day, u"F"_s, false); })
            << u"ganzer Tag"_s;
        // This duty has both times and a label, so the category by itself drops the addition.
        QTest::newRow("an on-call duty")
            << decided(TimeOffStatus::Requested,
                       [](TimeOffRequestDto &r) { r.originalShift = originalShift(ShiftCategory::OnCall, u"RB"_s); })
            << u"ganzer Tag"_s;
        QTest::newRow("a duty without label")
            << decided(TimeOffStatus::Requested,
                       [](TimeOffRequestDto &r) { r.originalShift = originalShift(ShiftCategory::Day, QString()); })
            << u"ganzer Tag"_s;
    }
    void timeOffWhat()
    {
        QFETCH(TimeOffRequestDto, request);
        QFETCH(QString, expected);
        QCOMPARE(::timeOffWhat(request), expected);
    }

    void dayTexts()
    {
        // 3 February 2025 is a Monday, which the expected "Mo" depends on.
        const QDate monday(2025, 2, 3);
        QCOMPARE(timeOffDays({day({.date = monday})}), u"Mo 03.02."_s);
        // Several days read as first to last with their count; a single day, as above, has neither
        // dash nor count.
        QCOMPARE(timeOffDays({day({.id = 1, .date = monday}), day({.id = 2, .date = monday.addDays(1)}),
                              day({.id = 3, .date = monday.addDays(2)})}),
                 u"Mo 03.02. – Mi 05.02. · 3 Tage"_s);
        // 750 minutes are 12 * 60 + 30. Unlike the short form, a balance keeps hours, minutes and
        // the unit, also below zero.
        QCOMPARE(timeOffBalanceLine(u"NG"_s, monday, 750), u"NG-Guthaben am 03.02.: 12:30 h (Prognose)"_s);
        QCOMPARE(timeOffBalanceLine(u"UR"_s, monday, -90), u"UR-Guthaben am 03.02.: -1:30 h (Prognose)"_s);
    }

    // Which field gives the reason depends on the status: the comment for approved and rejected,
    // the revocation's reason and person for revoked, and nothing for requested or withdrawn even
    // if a comment is there.
    void timeOffReason_data()
    {
        QTest::addColumn<TimeOffRequestDto>("request");
        QTest::addColumn<std::optional<QString>>("expected");
        // The blanks around the word are deliberate: the approved row expects them back unchanged
        // inside the quotes.
        const auto withComment = [](TimeOffRequestDto &r) { r.decisionComment = u" Passt "_s; };
        QTest::newRow("requested") << decided(TimeOffStatus::Requested, withComment) << std::optional<QString>();
        QTest::newRow("withdrawn") << decided(TimeOffStatus::Withdrawn, withComment) << std::optional<QString>();
        // Both fields are set, so the row shows which one wins.
        QTest::newRow("self-approved beats the comment")
            << decided(TimeOffStatus::Approved,
                       [](TimeOffRequestDto &r) {
                           r.selfApproved = true;
                           r.decisionComment = u"x"_s;
                       })
            << std::optional(u"Selbst genehmigt (einzige Leitung)"_s);
        QTest::newRow("approved, comment untrimmed")
            << decided(TimeOffStatus::Approved, withComment) << std::optional(u"Kommentar: „ Passt “"_s);
        QTest::newRow("approved, empty comment")
            << decided(TimeOffStatus::Approved, [](TimeOffRequestDto &r) { r.decisionComment = QString(); })
            << std::optional<QString>();
        QTest::newRow("rejected") << decided(TimeOffStatus::Rejected,
                                             [](TimeOffRequestDto &r) { r.decisionComment = u"Unterbesetzt"_s; })
                                  << std::optional(u"Begründung: „Unterbesetzt“"_s);
        QTest::newRow("rejected without comment") << decided(TimeOffStatus::Rejected) << std::optional<QString>();
        // Reason and person are joined by " · "; the next row shows that the separator goes when
        // one part is missing.
        QTest::newRow("revoked with reason and person")
            << decided(TimeOffStatus::Revoked,
                       [](TimeOffRequestDto &r) {
                           r.revokeReason = u"Ausfall"_s;
                           r.revokedBy = person(7, u"Bernd Maier"_s);
                       })
            << std::optional(u"Grund: „Ausfall“ · von Bernd Maier"_s);
        QTest::newRow("revoked by a person only")
            << decided(TimeOffStatus::Revoked, [](TimeOffRequestDto &r) { r.revokedBy = person(7, u"Bernd Maier"_s); })
            << std::optional(u"von Bernd Maier"_s);
        // A revoked request yields a present but empty text, unlike a rejected one without
        // comment, which yields nullopt. Callers that test has_value() see a difference here.
        QTest::newRow("revoked without either is empty, not none")
            << decided(TimeOffStatus::Revoked) << std::optional(QString());
    }
    void timeOffReason()
    {
        QFETCH(TimeOffRequestDto, request);
        QFETCH(std::optional<QString>, expected);
        const std::optional<QString> reason = ::timeOffReason(request);
        // Presence is compared by itself, since the "-" below would otherwise make a missing
        // reason equal to a real text "-".
        QCOMPARE(reason.has_value(), expected.has_value());
        QCOMPARE(reason.value_or(u"-"_s), expected.value_or(u"-"_s));
    }

    // Covers the choice of the account that pays for time off, and the label shown for it.
    void timeOffBalanceOf()
    {
        const AccountBalanceDto night = balance(u"NACHT_GUT"_s, false, true);
        const AccountBalanceDto inactive = balance(u"ALT"_s, true, false);
        const AccountBalanceDto usable = balance(u"UR"_s, true, true);
        // The usable account comes last in the list and still wins, so the order of the balances
        // doesn't decide. value_or turns a missing result into an empty code, which fails the
        // comparison instead of reading an empty optional.
        QCOMPARE(::timeOffBalanceOf({night, inactive, usable}).value_or(AccountBalanceDto{}).accountType.code, u"UR"_s);
        // Without a usable account the active night account steps in, although the inactive one
        // stands before it.
        QCOMPARE(::timeOffBalanceOf({inactive, night}).value_or(AccountBalanceDto{}).accountType.code,
                 u"NACHT_GUT"_s);
        QVERIFY(!::timeOffBalanceOf({inactive}));
        // "NG" is the fallback both for no account and for an account without a label of its own.
        QCOMPARE(timeOffLabelOf(std::nullopt), u"NG"_s);
        QCOMPARE(timeOffLabelOf(night), u"NG"_s);
        AccountBalanceDto labelled = usable;
        labelled.accountType.timeOffLabel = u"Urlaub"_s;
        QCOMPARE(timeOffLabelOf(labelled), u"Urlaub"_s);
    }

    // Covers which source wins for a message: a fixed text for the code, the server's sentence,
    // the field errors or the general description.
    void describeTimeOffError_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("expected");
        // The server's "exists" must not show through; the fixed text replaces it.
        QTest::newRow("time off exists")
            << apiError(409, u"TIME_OFF_EXISTS"_s, u"exists"_s)
            << u"Für diesen Tag gibt es schon einen offenen oder genehmigten NG-Antrag. Unter „Meine NG-Anträge“ "
               u"kannst du ihn ansehen oder zurückziehen."_s;
        QTest::newRow("sick day with the server's message")
            << apiError(409, u"SICK_DAY"_s, u"Anna ist am 10.03. krank gemeldet."_s)
            << u"Anna ist am 10.03. krank gemeldet."_s;
        // Same code as the row before, but the message is merely the default for status 409, so
        // the feature's own sentence is expected.
        QTest::newRow("sick day without one")
            << apiError(409, u"SICK_DAY"_s, ApiException::defaultMessage(409), {}, false)
            << u"An diesem Tag liegt eine Krankmeldung vor – ein NG-Antrag ist nicht möglich."_s;
        // One line per field, in the order given: newEnd stands before date, so sorting by name
        // would fail here.
        QTest::newRow("two field errors, server order")
            << apiError(400, u"VALIDATION_ERROR"_s, u"Ungültig"_s,
                        {{u"newEnd"_s, u"Zu spät."_s}, {u"date"_s, u"Kein Dienst."_s}})
            << u"Zu spät.\nKein Dienst."_s;
        // The expected text is taken from the general describeError, so the row checks that the
        // time-off texts leave such an error alone, whatever the general wording is.
        const std::exception_ptr bare = apiError(400, u"VALIDATION_ERROR"_s, u"Eingaben prüfen"_s);
        QTest::newRow("validation without field errors") << bare << describeError(bare);
        // throw_with_nested stores the exception being handled at that moment, so a nested error
        // has to be built by really throwing and catching it. The result is a runtime_error
        // "Laden" with the API error inside.
        std::exception_ptr wrapped;
        try {
            try {
                std::rethrow_exception(apiError(409, u"TIME_OFF_EXISTS"_s, u"exists"_s));
            } catch (...) {
                std::throw_with_nested(std::runtime_error("Laden"));
            }
        } catch (...) {
            wrapped = std::current_exception();
        }
        // The outer error says nothing about time off; the text has to come from the API error
        // inside it.
        QTest::newRow("wrapped")
            << wrapped
            << u"Für diesen Tag gibt es schon einen offenen oder genehmigten NG-Antrag. Unter „Meine NG-Anträge“ "
               u"kannst du ihn ansehen oder zurückziehen."_s;
        const std::exception_ptr other = std::make_exception_ptr(std::runtime_error("kaputt"));
        QTest::newRow("not from the server") << other << describeError(other);
    }
    // The second argument supplies the feature's texts; the one-argument form used in the table
    // works without them.
    void describeTimeOffError()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, expected);
        QCOMPARE(describeError(error, timeOffErrorTexts), expected);
    }
};

VELMORANTHIX_TEST_MAIN(TimeOffTextsTest)

} // namespace time_off_texts_test
#include "time_off_texts_test.moc"
