/*
 * Chooses the wording of a failure from a screen's own table of rows and spreads a server's field
 * messages over the fields of a form. describeError walks the table and its fallbacks until a
 * matching row yields a text, and otherwise uses the exception's message. spreadFieldErrors places
 * each field message first and then decides what the general line says, using describeError where
 * no field messages take its place.
 */
#include "core/api/error_texts.h"

#include "core/api/api_exception.h"

#include <algorithm>

namespace {

// The one separator of field messages that stand in one line of a form.
constexpr QChar kFieldMessageSeparator = u'\n';

QStringList fieldMessagesOf(const ApiException &api)
{
    QStringList messages;
    for (const auto &[field, message] : api.fieldErrors())
        messages.append(message);
    return messages;
}

bool rowFits(const ErrorText &row, const ApiException &api)
{
    // An empty code and a status of 0 each match everything, so failures without a reply can only
    // be singled out by their code.
    return (row.code.isEmpty() || api.code() == row.code) && (row.status == 0 || api.statusCode() == row.status);
}

std::optional<QString> rowWording(const ErrorText &row, const ApiException &api)
{
    switch (row.wording) {
    case ErrorWording::Text:
        return row.text.toString();
    case ErrorWording::ServerMessageFirst:
        if (api.hasServerMessage() && !api.message().isEmpty())
            return api.message();
        return row.text.toString();
    case ErrorWording::FieldLines:
    case ErrorWording::FieldSentence:
    case ErrorWording::SummaryAndFields:
        break;
    }
    QStringList messages = fieldMessagesOf(api);
    // Without field messages the row yields nothing, and describeError goes on to the next row.
    if (messages.isEmpty())
        return std::nullopt;
    if (row.wording == ErrorWording::FieldLines)
        return messages.join(kFieldMessageSeparator);
    // Message "A" with field messages "B" and "C" becomes "A B C".
    if (row.wording == ErrorWording::SummaryAndFields)
        messages.prepend(api.message());
    return messages.join(u' ');
}

// The form's field a server's field name belongs to: itself, or the nearest
// name above it, cutting at "." and "[".
std::optional<QString> placedField(QString name, const QStringList &formFields)
{
    while (!name.isEmpty()) {
        if (formFields.contains(name))
            return name;
        // Cuts at whichever separator stands last: "items[0].name" is tried as "items[0]", then as
        // "items". A cut of -1 means no separator, and 0 would leave an empty name.
        const qsizetype cut = std::max(name.lastIndexOf(u'.'), name.lastIndexOf(u'['));
        if (cut <= 0)
            break;
        name.truncate(cut);
    }
    return std::nullopt;
}

} // namespace

QString describeError(std::exception_ptr error, const ErrorTexts &texts)
{
    const std::optional<ApiException> api = asApiException(error);
    if (!api)
        return describeError(std::move(error));
    // The first matching row with a text wins, so specific rows belong before general ones. The
    // fallback chain has to end in null.
    for (const ErrorTexts *table = &texts; table; table = table->fallback) {
        for (const ErrorText &row : table->rows) {
            if (!rowFits(row, *api))
                continue;
            if (std::optional<QString> text = rowWording(row, *api))
                return *text;
        }
    }
    return api->message();
}

FormErrors spreadFieldErrors(std::exception_ptr error, const QStringList &formFields, FormErrorOptions options)
{
    static const ErrorTexts kNoTexts;
    const ErrorTexts &texts = options.texts ? *options.texts : kNoTexts;
    FormErrors errors;
    const std::optional<ApiException> api = asApiException(error);
    QStringList unplaced;
    if (api) {
        for (const auto &[name, message] : api->fieldErrors()) {
            if (const std::optional<QString> field = placedField(name, formFields)) {
                const auto held = errors.fields.find(*field);
                if (held == errors.fields.end())
                    errors.fields.insert(*field, message);
                else
                    *held += kFieldMessageSeparator + message;
            } else {
                unplaced.append(message);
            }
        }
    }
    const bool named = api && !api->fieldErrors().isEmpty();
    // Unless unplaced fields are Hidden, a general text appears only when there are no field
    // messages at all or some found no field. If all were placed, it stays unset.
    if (options.unplaced == UnplacedFields::Hidden || !named)
        errors.general = describeError(error, texts);
    else if (!unplaced.isEmpty())
        errors.general = unplaced.join(kFieldMessageSeparator);
    return errors;
}
