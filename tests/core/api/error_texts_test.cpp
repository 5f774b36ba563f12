/*
 * Checks how a table of rows chooses the user's text for a failed call, and how the field messages
 * of a reply are spread over the fields of a form. Failures are built by refusal with one fixed
 * server message, so the expected text shows whether a row or the server supplied it. They then go
 * through describeError or spreadFieldErrors, both using the feature table with the base table
 * behind it.
 */
#include "core/api/error_texts.h"

#include "core/api/api_exception.h"

#include "support/test_main.h"

#include <QTest>

#include <stdexcept>

namespace error_texts_test {

using namespace Qt::StringLiterals;

namespace {

// A feature's table over a narrower one, with every kind of row the describer knows.
constexpr ErrorText kBaseRows[] = {
    {.status = 409, .text = u"Konflikt."},
    {.code = u"PLAN_CLOSED", .text = u"Vom Grundtext."},
};
// Its PLAN_CLOSED row has to lose against the feature's row for the same code, so "Vom Grundtext."
// must not appear in any result.
const ErrorTexts kBaseTexts{kBaseRows};

// A LOGIN failure with status 400 fits two rows and has to get the one that also names the status.
// With 404 just the row without a status fits.
constexpr ErrorText kFeatureRows[] = {
    {.code = u"PLAN_CLOSED", .text = u"Monat zu."},
    {.code = u"LOGIN", .status = 400, .text = u"Falsch geschrieben."},
    {.code = u"LOGIN", .text = u"Gibt es nicht."},
    {.status = 429, .text = u"Zu viele Versuche."},
    {.code = u"SICK_DAY", .text = u"Krank gemeldet.", .wording = ErrorWording::ServerMessageFirst},
    {.code = u"VALIDATION_ERROR", .wording = ErrorWording::FieldLines},
    {.code = u"SWAP", .wording = ErrorWording::FieldSentence},
    {.code = u"ADMIN", .wording = ErrorWording::SummaryAndFields},
};
// Holds a pointer to the narrower table, which is asked when no row here fits, so kBaseTexts has
// to live as long as this table.
const ErrorTexts kFeatureTexts{kFeatureRows, &kBaseTexts};

using FieldMap = QHash<QString, QString>;

// Deliberately not in alphabetical order, so sorting the messages would change the joined text.
const FieldErrors kTwoFields{{u"zeta"_s, u"Zuerst."_s}, {u"alpha"_s, u"Dann."_s}};

// serverMessage = false marks the text as not coming from the reply, though it still reads "Vom
// Server.". Rows that prefer the server's message then have to use their own.
std::exception_ptr refusal(int status, const QString &code, FieldErrors fields = {}, bool serverMessage = true)
{
    return std::make_exception_ptr(ApiException(status, code, u"Vom Server."_s, std::move(fields), std::nullopt,
                                                std::nullopt, nullptr, serverMessage));
}

// Adds one runtime_error around the failure. inner must not be null, since it is rethrown to
// become the current exception that throw_with_nested stores.
std::exception_ptr wrapped(std::exception_ptr inner)
{
    try {
        try {
            std::rethrow_exception(inner);
        } catch (...) {
            std::throw_with_nested(std::runtime_error("provider"));
        }
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

class ErrorTextsTest : public QObject {
    Q_OBJECT

private slots:
    void describesByTheTable_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a code") << refusal(409, u"PLAN_CLOSED"_s) << u"Monat zu."_s;
        QTest::newRow("code and status") << refusal(400, u"LOGIN"_s) << u"Falsch geschrieben."_s;
        QTest::newRow("the same code with another status") << refusal(404, u"LOGIN"_s) << u"Gibt es nicht."_s;
        QTest::newRow("a status alone") << refusal(429, u"TOO_MANY_REQUESTS"_s) << u"Zu viele Versuche."_s;
        QTest::newRow("the server's own message first") << refusal(409, u"SICK_DAY"_s) << u"Vom Server."_s;
        QTest::newRow("the row's text without one") << refusal(409, u"SICK_DAY"_s, {}, false) << u"Krank gemeldet."_s;
        QTest::newRow("field messages one per line, in the server's order")
            << refusal(400, u"VALIDATION_ERROR"_s, kTwoFields) << u"Zuerst.\nDann."_s;
        // The FieldLines row has no text and there are no fields, so it is passed over. No other
        // row in either table fits 400 with this code, which leaves the server's message.
        QTest::newRow("a field row without fields fits no reply")
            << refusal(400, u"VALIDATION_ERROR"_s) << u"Vom Server."_s;
        QTest::newRow("field messages on one line") << refusal(400, u"SWAP"_s, kTwoFields) << u"Zuerst. Dann."_s;
        QTest::newRow("the summary, then the field messages")
            << refusal(422, u"ADMIN"_s, kTwoFields) << u"Vom Server. Zuerst. Dann."_s;
        // Neither the code nor 409 has a row in the feature table, so the base table's row for 409
        // answers.
        QTest::newRow("the narrower table when no own row fits") << refusal(409, u"CONFLICT"_s) << u"Konflikt."_s;
        QTest::newRow("no row fits: the server's message") << refusal(404, u"NOT_FOUND"_s) << u"Vom Server."_s;
        QTest::newRow("wrapped by a provider") << wrapped(refusal(409, u"PLAN_CLOSED"_s)) << u"Monat zu."_s;
        QTest::newRow("not from the server") << std::make_exception_ptr(std::runtime_error("kaputt"))
                                             << u"Ein unerwarteter Fehler ist aufgetreten."_s;
        QTest::newRow("written for the user") << wrapped(std::make_exception_ptr(UserFacingError("Plan fehlt.")))
                                              << u"Plan fehlt."_s;
    }

    void describesByTheTable()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, expected);
        QCOMPARE(describeError(error, kFeatureTexts), expected);
    }

    // With an empty table the field messages are left out as well.
    void withoutATableTheServersMessage()
    {
        const ErrorTexts none;
        QCOMPARE(describeError(refusal(409, u"PLAN_CLOSED"_s, kTwoFields), none), u"Vom Server."_s);
    }

    void spreadsOverTheFormsFields_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QStringList>("formFields");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<FieldMap>("fields");
        QTest::addColumn<QString>("general"); // empty: none

        // "rules[0]" is a form field with its index, and there is no plain "rules". A message for
        // rules[1] therefore has no field above it.
        const QStringList form{u"date"_s, u"note"_s, u"contacts"_s, u"rules[0]"_s};
        // Once every message has its place there is no general text, even though the table has a
        // row for this code.
        QTest::newRow("every message on its field")
            << refusal(400, u"VALIDATION_ERROR"_s, {{u"date"_s, u"Kein Tag."_s}, {u"note"_s, u"Zu lang."_s}}) << form
            << false << FieldMap{{u"date"_s, u"Kein Tag."_s}, {u"note"_s, u"Zu lang."_s}} << QString();
        QTest::newRow("unknown fields go to the general line, one per line")
            << refusal(400, u"VALIDATION_ERROR"_s,
                       {{u"station"_s, u"Station gesperrt."_s}, {u"note"_s, u"Zu lang."_s}, {u"captcha"_s, u"Nicht gelöst."_s}})
            << form << false << FieldMap{{u"note"_s, u"Zu lang."_s}}
            << u"Station gesperrt.\nNicht gelöst."_s;
        // contacts[0].phone and contacts[1].label both climb up to contacts, where their messages
        // are joined by a line break in the reply's order. rules[0].ringColor stops at rules[0],
        // and rules[1].ringColor ends in the general line.
        QTest::newRow("nested fields go to the nearest field above them")
            << refusal(422, u"VALIDATION"_s,
                       {{u"contacts[0].phone"_s, u"Ungültige Nummer."_s},
                        {u"contacts[1].label"_s, u"Zu lang."_s},
                        {u"rules[0].ringColor"_s, u"Farbe fehlt."_s},
                        {u"rules[1].ringColor"_s, u"Auch."_s},
                        {u"date.day"_s, u"Kein Tag."_s}})
            << form << false
            << FieldMap{{u"contacts"_s, u"Ungültige Nummer.\nZu lang."_s},
                                       {u"rules[0]"_s, u"Farbe fehlt."_s},
                                       {u"date"_s, u"Kein Tag."_s}}
            << u"Auch."_s;
        // "dates" begins with "date", but a parent field has to end at a dot or a bracket, as in
        // date.day.
        QTest::newRow("a name that only begins like a field is unknown")
            << refusal(400, u"VALIDATION_ERROR"_s, {{u"dates"_s, u"Kein Tag gewählt."_s}}) << form << false
            << FieldMap{} << u"Kein Tag gewählt."_s;
        QTest::newRow("no field named: the describer's text")
            << refusal(409, u"PLAN_CLOSED"_s) << form << false << FieldMap{} << u"Monat zu."_s;
        QTest::newRow("not from the server") << std::make_exception_ptr(std::runtime_error("kaputt")) << form << false
                                             << FieldMap{} << u"Ein unerwarteter Fehler ist aufgetreten."_s;
        // Here the general line is filled although note found its field. No row fits 422
        // VALIDATION, so it shows the server's message, and the captcha message is dropped.
        QTest::newRow("hidden: the describer's text stays, unknown fields go unshown")
            << refusal(422, u"VALIDATION"_s, {{u"note"_s, u"Zu lang."_s}, {u"captcha"_s, u"Nicht gelöst."_s}}) << form
            << true << FieldMap{{u"note"_s, u"Zu lang."_s}} << u"Vom Server."_s;
        QTest::newRow("wrapped by a provider")
            << wrapped(refusal(400, u"VALIDATION_ERROR"_s, {{u"note"_s, u"Zu lang."_s}})) << form << false
            << FieldMap{{u"note"_s, u"Zu lang."_s}} << QString();
    }

    void spreadsOverTheFormsFields()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QStringList, formFields);
        QFETCH(bool, hidden);
        QFETCH(FieldMap, fields);
        QFETCH(QString, general);
        const FormErrors errors = spreadFieldErrors(
            error, formFields,
            {.texts = &kFeatureTexts, .unplaced = hidden ? UnplacedFields::Hidden : UnplacedFields::General});
        QCOMPARE(errors.fields, fields);
        QCOMPARE(errors.general.value_or(QString()), general);
        // value_or turns a missing text into an empty one, so the line above cannot tell them
        // apart. This check demands that no text means no value.
        QCOMPARE(errors.general.has_value(), !general.isEmpty());
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(ErrorTextsTest)

} // namespace error_texts_test

#include "error_texts_test.moc"
