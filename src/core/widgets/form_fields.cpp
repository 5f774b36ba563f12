/*
 * Turns typed durations and whole numbers into an error message or none, and builds form fields
 * around those checks. NumericFormField holds the input, its FieldFrame and an optional validator;
 * validate() prefers that validator, otherwise calls the subclass's check(), and hands the result
 * to the frame. Each check() passes the stored options to the matching free function. The duration
 * field also refreshes its hint on each text change, and the integer field filters its input down
 * to digits.
 */
#include "core/widgets/form_fields.h"

#include "core/format/formatters.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/form_kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>
#include <QVBoxLayout>

#include <limits>

QString durationInputText(std::optional<qint64> minutes)
{
    return minutes ? formatMinutes(*minutes) : QString();
}

std::optional<QString> validateIntegerInput(const std::optional<QString> &text, std::optional<qint64> maximum,
                                            std::optional<qint64> minimum, bool required)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        if (required)
            return QStringLiteral("Bitte eine Zahl eingeben.");
        return std::nullopt;
    }
    // An optional sign and ASCII digits only, so once this matches, a failed conversion below can
    // only mean that the number doesn't fit into 64 bits.
    static const QRegularExpression kWhole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!kWhole.match(trimmed).hasMatch())
        return QStringLiteral("Bitte eine ganze Zahl eingeben.");
    bool fits = false;
    const qint64 value = trimmed.toLongLong(&fits);
    // Both lambdas dereference their bound, so call them only where it is known to be set.
    const auto below = [&] { return QStringLiteral("Mindestens %1.").arg(formatCount(*minimum)); };
    const auto above = [&] { return QStringLiteral("Höchstens %1.").arg(formatCount(*maximum)); };
    if (!fits) {
        // Too long for 64 bits: beyond every bound, never wrapped into one.
        const bool negative = trimmed.startsWith(QLatin1Char('-'));
        // The sign tells which bound was passed: twenty nines with a maximum of 100 give the
        // maximum's message; without a maximum there is no bound to name and the general message
        // follows.
        if (negative && minimum)
            return below();
        if (!negative && maximum)
            return above();
        return QStringLiteral("Bitte eine ganze Zahl eingeben.");
    }
    // Both bounds are inclusive: with 1 to 10, the inputs 1 and 10 pass, 0 and 11 don't.
    if (minimum && value < *minimum)
        return below();
    if (maximum && value > *maximum)
        return above();
    return std::nullopt;
}

std::optional<QString> validateDurationInput(const std::optional<QString> &text, std::optional<qint64> maxMinutes,
                                             DurationCheck check)
{
    if (!text || text->trimmed().isEmpty()) {
        if (check.required)
            return QStringLiteral("Bitte eine Dauer eingeben.");
        return std::nullopt;
    }
    const std::optional<int> minutes = parseDurationInput(text);
    if (!minutes)
        return QStringLiteral("Bitte als h:mm oder in Stunden eingeben (z. B. 38:30 oder 38,5).");
    // The sign comes before the bounds, so "-1:30" in a field without negatives gets this message
    // even where a minimum is set.
    if (*minutes < 0 && !check.allowNegative)
        return QStringLiteral("Der Wert darf nicht negativ sein.");
    if (check.minMinutes && *minutes < *check.minMinutes)
        return QStringLiteral("Mindestens %1.").arg(formatMinutes(*check.minMinutes, {.withUnit = true}));
    // "38,5" is 2310 minutes, so a maximum of 2280 (38 hours) refuses it and one of 2310 lets it
    // through.
    if (maxMinutes && *minutes > *maxMinutes)
        return QStringLiteral("Höchstens %1.").arg(formatMinutes(*maxMinutes, {.withUnit = true}));
    return std::nullopt;
}

namespace {

QLineEdit *numericEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setFont(DesignTokens::numeric(DesignTokens::of(parent).textStyle(TextRole::BodyLarge)).font(edit->font()));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

QLabel *suffixLabel(const QString &text, QWidget *parent)
{
    if (text.isEmpty())
        return nullptr;
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("field-suffix"));
    label->setTextFormat(Qt::PlainText);
    setTextColor(label, DesignTokens::of(parent).textSecondary());
    return label;
}

// Keeps the digits of whatever is typed or pasted and drops the rest.
class DigitsOnly final : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the input in place and moves the cursor by the digits kept before it: "1a2b" with
    // the cursor at 3 becomes "12" with the cursor at 2.
    State validate(QString &input, int &pos) const override
    {
        QString digits;
        int newPos = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                digits += c;
                if (i < pos)
                    ++newPos;
            }
        }
        input = digits;
        pos = newPos;
        // Accepts even an empty result, leaving required and bounds to check(). Invalid would make
        // the line edit refuse a paste such as "12 min" whole instead of keeping 12.
        return Acceptable;
    }
};

const QString kDurationHint = QStringLiteral("h:mm oder Stunden, z. B. 38:30 oder 38,5");

} // namespace

// The input is created in the initialiser list because the frame takes it over in the body.
// onChanged hangs on textChanged, so setText() calls it too, whereas the frame's edited() follows
// the user's edits only.
NumericFormField::NumericFormField(const QString &label, const QString &hint, const QString &suffix, TextValidator validator,
                               std::function<void(const QString &)> onChanged, QWidget *parent)
    : QWidget(parent), m_edit(numericEdit(this)), m_validator(std::move(validator))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_frame = new FieldFrame(label, m_edit, hint, suffixLabel(suffix, this), this);
    column->addWidget(m_frame);
    if (onChanged)
        connect(m_edit, &QLineEdit::textChanged, this, std::move(onChanged));
}

QString NumericFormField::text() const
{
    return m_edit->text();
}

void NumericFormField::setText(const QString &text)
{
    m_edit->setText(text);
}

void NumericFormField::setErrorText(const std::optional<QString> &error)
{
    m_frame->setOutsideError(error);
}

std::optional<QString> NumericFormField::validate()
{
    // A validator given by the caller replaces check() completely, including required and bounds.
    const std::optional<QString> error = m_validator ? m_validator(text()) : check(text());
    m_frame->setError(error);
    return error;
}

// The base takes its values from options before they are moved into m_options, as a base is
// initialised first. Its hint starts empty, and refreshHint() fills it in.
DurationFormField::DurationFormField(DurationFieldOptions options, QWidget *parent)
    : NumericFormField(options.label, {}, QStringLiteral("h"), options.validator, options.onChanged, parent),
      m_options(std::move(options))
{
    setObjectName(QStringLiteral("duration-field"));
    lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { refreshHint(); });
    refreshHint();
}

std::optional<QString> DurationFormField::check(const QString &text) const
{
    return validateDurationInput(text, m_options.maximum,
                                 {.allowNegative = m_options.allowNegative, .minMinutes = m_options.minimum,
                                  .required = m_options.required});
}

QString DurationFormField::hintText() const
{
    return frame()->hint();
}

void DurationFormField::setOptions(DurationFieldOptions options)
{
    // The input stays connected to the callback given at construction, so the stored options keep
    // that one too.
    options.onChanged = m_options.onChanged;
    m_options = std::move(options);
    // The base holds its own validator; an empty one returns the field to check() with the new
    // options. An error already shown stays until the next validate().
    setValidator(m_options.validator);
    frame()->setLabel(m_options.label);
    refreshHint();
}

void DurationFormField::setHint(const QString &hint)
{
    m_options.hint = hint;
    refreshHint();
}

void DurationFormField::refreshHint()
{
    const QString typed = text();
    // "38,5" is echoed as "= " and 38:30 with its unit; "38:30" needs no echo and keeps the normal
    // hint, as does text that can't be parsed.
    const std::optional<int> minutes = parseDurationInput(typed);
    // Decimal hours read back as h:mm while typing.
    if (minutes && !typed.contains(QLatin1Char(':'))) {
        frame()->setHint(QStringLiteral("= ")
                         + formatMinutes(*minutes, {.signedValue = m_options.allowNegative, .withUnit = true}));
        return;
    }
    frame()->setHint(m_options.hint.isEmpty() ? kDurationHint : m_options.hint);
}

IntegerFormField::IntegerFormField(IntegerFieldOptions options, QWidget *parent)
    : NumericFormField(options.label, options.hint, options.suffix, options.validator, options.onChanged, parent),
      m_options(std::move(options))
{
    setObjectName(QStringLiteral("integer-field"));
    lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    lineEdit()->setValidator(new DigitsOnly(lineEdit()));
}

std::optional<QString> IntegerFormField::check(const QString &text) const
{
    return validateIntegerInput(text, m_options.maximum, m_options.minimum, m_options.required);
}
