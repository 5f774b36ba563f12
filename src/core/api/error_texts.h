#pragma once

// The one describer of failures for the user. A table names the server's
// codes and the German text each stands for; every refusal no row fits reads
// as the server's own message, every other failure as describeError(error).
// A feature with codes of its own keeps its table beside its commands.
//
//   constexpr ErrorText kSwapErrorRows[] = {
//       {.code = u"PLAN_CLOSED", .text = u"Der Monat ist bereits abgeschlossen – …"},
//       {.code = u"SICK_DAY", .text = u"An einem der Tage …", .wording = ErrorWording::ServerMessageFirst},
//       {.wording = ErrorWording::FieldSentence},
//   };
//   const ErrorTexts swapErrorTexts{kSwapErrorRows};
//   showErrorMessage(this, describeError(std::current_exception(), swapErrorTexts));
//
// A refused form spreads the reply over its fields with spreadFieldErrors:
//
//   const FormErrors errors = spreadFieldErrors(failure, {u"date"_s, u"note"_s}, {.texts = &marketErrorTexts});
//   m_fieldErrors = errors.fields;  // "date" → "Kein Tag."
//   m_errorText = errors.general;   // the messages of the fields the form lacks

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <exception>
#include <optional>
#include <span>

enum class ErrorWording {
    Text,               // the row's text
    ServerMessageFirst, // the server's own message when it sent one, else the row's text
    // The reply's field messages in the server's order; the row fits only a reply with some.
    FieldLines,         // one per line (an error line or notice of a form)
    FieldSentence,      // one after the other on one line
    SummaryAndFields,   // the server's summary, then the field messages, on one line
};

// One row of a table; the first row that fits a refusal gives its text.
struct ErrorText {
    QStringView code{}; // the server's error code; empty fits any code
    int status = 0;     // the HTTP status; 0 fits any
    QStringView text{};
    ErrorWording wording = ErrorWording::Text;
};

struct ErrorTexts {
    std::span<const ErrorText> rows{};
    // Asked when no row fits: a narrower table over a feature's own.
    const ErrorTexts *fallback = nullptr;
};

// The German text of any failure; a server's refusal by the first row of texts
// (then of its fallbacks) that fits, else its own message. Unwraps first.
[[nodiscard]] QString describeError(std::exception_ptr error, const ErrorTexts &texts);

// A refused form's messages, spread over it.
struct FormErrors {
    QHash<QString, QString> fields; // the form's field name → its messages
    std::optional<QString> general; // the form's general error line
};

enum class UnplacedFields {
    General, // the messages of fields the form lacks make its general line
    Hidden,  // the general line is always the describer's text; fields the form lacks go unshown
};

struct FormErrorOptions {
    const ErrorTexts *texts = nullptr; // the describer's table for the general line
    UnplacedFields unplaced = UnplacedFields::General;
};

// Spreads a failure's field errors over the form's fields. A message goes to
// the form's field of its name, or of the nearest name above it
// ("contacts[0].phone" to "contacts[0]" or "contacts", "address.street" to
// "address"). Several messages on one field, and those of fields the form
// lacks, are joined one per line. The general line: with UnplacedFields::General
// the messages of fields the form lacks, none when every message found its
// field, and the describer's text when the reply named no field; with Hidden
// always the describer's text.
[[nodiscard]] FormErrors spreadFieldErrors(std::exception_ptr error, const QStringList &formFields,
                                           FormErrorOptions options = {});
