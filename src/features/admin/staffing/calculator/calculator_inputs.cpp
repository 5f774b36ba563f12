/*
 * Builds the calculator's input cards and keeps their widgets in step with one CalculatorDraft,
 * reached through the CalculatorInputContext that each card and row copies. Typing writes the raw
 * text to the draft and then reports the field key through changed; the two switches report
 * through switched and leave the draft alone. In the other direction refresh stores the new
 * context and sets the widgets from it, with guards so that a value set by code does not return as
 * an edit. A resize leads to arrange, which picks the wide or narrow form. The context needs a
 * draft before a card is constructed, because the constructors end with a refresh.
 */
#include "features/admin/staffing/calculator/calculator_inputs.h"

#include "core/widgets/content_slot.h"
#include "core/widgets/paint_helpers.h"
#include "features/admin/widgets/admin_card.h"
#include "features/admin/widgets/tag_chip.h"

#include "core/format/formatters.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/divider.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/icons.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/number_stepper.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/toggle_switch.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Serves twice: as the padding handed to AdminCard and as the amount innerWidth takes off on both
// sides. The two uses must stay equal, or the width limits below are compared with the wrong
// width.
constexpr int kCardPadding = 16;
// The kWide limits are compared with innerWidth, not with the card's outer width. With a padding
// of 16 the residents card turns wide at an outer width of 532, since 532 - 32 = 500.
constexpr int kWideResidents = 500;
constexpr int kWideAdditional = 440;
constexpr int kWideShares = 560;
constexpr int kStepperButton = 40;
constexpr int kResidentsWidth = 58;
constexpr int kRatioWidth = 76;
constexpr int kReductionWidth = 104;
constexpr int kResidentsCeiling = 10000;

// Besides labels and hints, the slider writes this form into the draft as if it had been typed.
// The format must therefore stay one that the draft's own number reading accepts.
QString compactNumber(double value)
{
    return formatDecimalCompact(value, 3);
}

void numericBold(QWidget *widget)
{
    const DesignTokens &tokens = DesignTokens::of(widget);
    QFont font = DesignTokens::numeric(tokens.textStyle(TextRole::BodyMedium)).font(widget->font());
    font.setBold(true);
    widget->setFont(font);
}

// Shows the draft's text without disturbing a field being typed into.
void showText(QLineEdit *edit, const QString &text)
{
    // QLineEdit::setText moves the cursor to the end and drops the undo history, even for an equal
    // text. As a refresh can follow a keystroke, setting it unconditionally would throw the cursor
    // out of the middle of a number.
    if (edit->text() != text)
        edit->setText(text);
}

void showText(LimitedTextEdit *edit, const QString &text)
{
    // As for the line edit, an equal text is left alone to keep cursor and undo history. A
    // differing text does fire textChanged here, so the handlers on these editors have to tell a
    // refresh from typing themselves.
    if (edit->text() != text)
        edit->setText(text);
}

// A labelled text input with its error text under it, full width.
QWidget *labelled(const QString &label, QWidget *input, ErrorLine *error, QWidget *parent)
{
    // Adding input and error to the layout makes them children of this box, whatever parent they
    // were created with. Hiding the returned box therefore hides label, input and error together,
    // which the reduction's reason relies on.
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS / 2);
    column->addWidget(textLabel(label, TextRole::BodySmall, box,
                                {.color = DesignTokens::of(box).textSecondary(), .weight = 700}));
    column->addWidget(input);
    column->addWidget(error);
    return box;
}

}  // namespace

// --- context and hints ---------------------------------------------------------------------------

std::optional<QString> CalculatorInputContext::error(const QString &key) const
{
    // Without an errorOf function every field counts as correct. Having no value differs from
    // having an empty text: the latter still marks a field as wrong, only without words.
    return errorOf ? errorOf(key) : std::nullopt;
}

QList<CalculatorHintDto> CalculatorInputContext::hints(const QString &key) const
{
    return hintsOf ? hintsOf(key) : QList<CalculatorHintDto>{};
}

// Chooses the colour tone of a hint from its severity. Unclear is shown like a warning, and Info
// leaves the switch to reach the last return, which also catches a value outside the listed cases.
NoticeTone hintTone(const CalculatorHintDto &hint)
{
    switch (hint.severity) {
    case Severity::Violation:
        return NoticeTone::Violation;
    case Severity::Warning:
        // One warning is raised by its id: a reduction beyond the limit looks like a violation
        // although its severity stays Warning. Code that reads the severity directly will not see
        // this difference.
        return hint.id == u"REDUCTION_BEYOND_LIMIT"_s ? NoticeTone::Violation : NoticeTone::Warning;
    case Severity::Unclear:
        return NoticeTone::Warning;
    case Severity::Info:
        break;
    }
    return NoticeTone::Info;
}

HintLine::HintLine(const CalculatorHintDto &hint, const QString &fieldKey, QWidget *parent)
    : QWidget(parent), m_notice(new NoticeBox(hint.message, hintTone(hint), {}, std::nullopt, this))
{
    // The name joins hint id and field key, so the same hint shown under two fields still gives
    // two distinct object names.
    setObjectName(u"calc-hint-"_s + hint.id + u"-"_s + fieldKey);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_notice);
}

// --- DecimalField --------------------------------------------------------------------------------

DecimalField::DecimalField(DecimalFieldOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_edit(new QLineEdit(this)), m_error(new ErrorLine(ErrorLine::Look::Field, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS / 2);
    if (!m_options.label.isEmpty())
        column->addWidget(textLabel(m_options.label, TextRole::BodySmall, this,
                                    {.color = DesignTokens::of(this).textSecondary(), .weight = 700}));

    m_edit->setObjectName(m_options.key);
    // A field without a label is named after its hint. The ratio fields have neither when they are
    // built, so their row has to set an accessible name itself.
    m_edit->setAccessibleName(m_options.label.isEmpty() ? m_options.hint : m_options.label);
    // The pattern limits which characters can be typed, not their order: "1,,8" or "--" pass, and
    // so does an empty field. Whether the text is a number is decided later by the draft, which
    // keeps half-typed input possible.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.,\\-]*"_s), m_edit));
    m_edit->setMaxLength(9);
    m_edit->setPlaceholderText(m_options.hint);
    m_edit->setAlignment(m_options.alignment | Qt::AlignVCenter);
    m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    numericBold(m_edit);
    m_edit->setMinimumHeight(m_options.dense ? 34 : 40);
    if (m_options.width > 0)
        m_edit->setFixedWidth(m_options.width);
    // textEdited fires for user input only, not for setText. This is what lets refresh write into
    // the field without the draft being reported as changed again; textChanged would not have that
    // property.
    connect(m_edit, &QLineEdit::textEdited, this, &DecimalField::edited);

    auto *line = new QHBoxLayout;
    line->setSpacing(DesignTokens::kSpaceS);
    // With a fixed width the edit gets no stretch and a spacer after the suffix takes the rest, so
    // the suffix stays next to the number. Without one the edit itself fills the line.
    line->addWidget(m_edit, m_options.width > 0 ? 0 : 1);
    if (!m_options.suffix.isEmpty())
        line->addWidget(textLabel(m_options.suffix, TextRole::BodySmall, this,
                                  {.color = DesignTokens::of(this).textSecondary()}));
    if (m_options.width > 0)
        line->addStretch(1);
    column->addLayout(line);
    // The help label is created even for an empty text and merely hidden, because setHelp may fill
    // it later, as the shares card does on refresh.
    m_help = textLabel(m_options.help, TextRole::BodySmall, this, {.color = DesignTokens::of(this).textSecondary()});
    m_help->setMaximumHeight(2 * m_help->fontMetrics().lineSpacing() + 2);
    m_help->setVisible(!m_options.help.isEmpty());
    column->addWidget(m_help);
    // The height is capped at three text lines plus 2 pixels, so a long message cannot push the
    // card apart without bound.
    m_error->setMaximumHeight(3 * m_error->fontMetrics().lineSpacing() + 2);
    column->addWidget(m_error);
    applyLook();
}

void DecimalField::setText(const QString &text)
{
    showText(m_edit, text);
}

void DecimalField::setHint(const QString &hint)
{
    m_edit->setPlaceholderText(hint);
}

void DecimalField::setHelp(const QString &help)
{
    m_help->setText(help);
    m_help->setVisible(!help.isEmpty());
}

// The border follows whether there is an error at all, not whether it has text. Callers that show
// the message elsewhere pass an empty string to get the red border alone. The style sheet is
// rebuilt only when that state flips, since setting one makes Qt style the widget anew.
void DecimalField::setErrorText(const std::optional<QString> &error)
{
    const bool border = error.has_value();
    m_error->setMessage(error);
    if (border != m_errorBorder) {
        m_errorBorder = border;
        applyLook();
    }
}

void DecimalField::applyLook()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    // The colour goes into the sheet as #AARRGGBB, so a translucent border colour keeps its alpha;
    // the plain name() would drop it.
    const QColor border = m_errorBorder ? tokens.fieldError() : tokens.border();
    // Own sheet: the calculator's dense field, its border the error state's.
    m_edit->setStyleSheet(u"QLineEdit { border: %1px solid %2; border-radius: %3px; padding: 0 %4px; }"_s
                              .arg(m_errorBorder ? 2 : 1)
                              .arg(border.name(QColor::HexArgb))
                              .arg(DesignTokens::kRadius)
                              .arg(m_options.dense ? 4 : 8));
}

// --- OverrideMarker and FieldMessages ------------------------------------------------------------

OverrideMarker::OverrideMarker(const QString &fieldKey, QWidget *parent)
    : QWidget(parent), m_key(fieldKey), m_reset(new QToolButton(this))
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS / 2);
    auto *chip = tagChip(u"angepasst"_s, tokens.scheme().primary, std::nullopt, this);
    chip->setObjectName(u"calc-override-"_s + fieldKey);
    chip->setMinimumWidth(chip->sizeHint().width());  // the word, never an ellipsis
    row->addWidget(chip);
    m_reset->setObjectName(u"calc-reset-"_s + fieldKey);
    m_reset->setIcon(tintedIcon(Icon::RestartAlt, tokens.textSecondary()));
    m_reset->setIconSize(QSize(18, 18));
    m_reset->setAutoRaise(true);
    m_reset->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_reset);
    // The callback is the one stored by the last refresh, so a click before the first refresh does
    // nothing. The click passes on only the key; putting the default back into the draft is up to
    // the receiver.
    connect(m_reset, &QToolButton::clicked, this, [this] {
        if (m_onReset)
            m_onReset(m_key);
    });
    // Starts hidden, as nothing is known about overrides yet; refresh shows the marker once its
    // key is in the context's list.
    hide();
}

void OverrideMarker::refresh(const CalculatorInputContext &context, const QString &legalLabel)
{
    m_onReset = context.reset;
    const QString tip = u"Auf Gesetzeswert "_s + legalLabel + u" zurücksetzen"_s;
    setPlainToolTip(m_reset, tip);
    m_reset->setAccessibleName(tip);
    m_reset->setEnabled(context.enabled);
    // Chip and reset button appear and vanish together, decided only by the key's presence in
    // overrides. The marker does not compare values itself, so that list has to be up to date when
    // the context is passed in.
    setVisible(context.overrides.contains(m_key));
}

// showErrors is false for fields whose DecimalField already prints its error text, so that the
// message does not appear twice. The error line is the first item of the column and the hints
// follow it, an order the rebuild in refresh depends on.
FieldMessages::FieldMessages(const QString &fieldKey, bool showErrors, QWidget *parent)
    : QWidget(parent), m_key(fieldKey), m_showErrors(showErrors), m_column(new QVBoxLayout(this)),
      m_error(new ErrorLine(ErrorLine::Look::Inline, this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(DesignTokens::kSpaceS / 2);
    m_error->setObjectName(u"calc-error-"_s + fieldKey);
    m_column->addWidget(m_error);
    hide();
}

void FieldMessages::refresh(const CalculatorInputContext &context)
{
    const std::optional<QString> error = m_showErrors ? context.error(m_key) : std::nullopt;
    m_error->setMessage(error);
    const QList<CalculatorHintDto> hints = context.hints(m_key);
    // Compares what a HintLine is built from: id, message and severity, position by position.
    // Unchanged hints keep their widgets across refreshes, which can come with each keystroke; the
    // same hints in another order count as changed. A further hint property that is to be shown
    // must be compared here too.
    const auto sameHints = [&] {
        if (hints.size() != m_shownHints.size())
            return false;
        for (qsizetype i = 0; i < hints.size(); ++i) {
            if (hints[i].id != m_shownHints[i].id || hints[i].message != m_shownHints[i].message
                || hints[i].severity != m_shownHints[i].severity)
                return false;
        }
        return true;
    };
    if (!sameHints()) {
        // Clearing starts at index 1 because index 0 holds the error line, which is reused and
        // must survive.
        ContentSlot(m_column).clearFrom(1);
        for (const CalculatorHintDto &hint : hints)
            m_column->addWidget(new HintLine(hint, m_key, this));
        m_shownHints = hints;
    }
    // With nothing to say the whole widget is hidden, so it takes no spacing in the card. An error
    // with an empty text counts as nothing, as it would only leave a blank line.
    setVisible((error && !error->isEmpty()) || !hints.isEmpty());
}

// --- CalculatorCard ------------------------------------------------------------------------------

CalculatorCard::CalculatorCard(const QString &title, const QString &subtitle, Icon cardIcon, QWidget *parent)
    : QWidget(parent)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    // Created without a parent because AdminCard receives it further down. Head and body layouts
    // have to be complete when this constructor ends, since the derived constructors start adding
    // to body() at once.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);

    auto *head = new QHBoxLayout;
    m_head = head;
    head->setSpacing(DesignTokens::kSpaceS);
    head->addWidget(iconLabel(cardIcon, tokens.scheme().primary, 20, content), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(plainLabel(title, content, tokens.textPrimary(), 15, true));
    if (!subtitle.isEmpty())
        titles->addWidget(textLabel(subtitle, TextRole::BodySmall, content,
                                    {.color = DesignTokens::of(content).textSecondary()}));
    head->addLayout(titles, 1);
    column->addLayout(head);

    m_body = new QVBoxLayout;
    m_body->setSpacing(DesignTokens::kSpaceS);
    column->addLayout(m_body);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdminCard(content, kCardPadding, this));
    // The card takes the width it is given and then picks its form for it:
    // the wide form's minimum must not keep a narrow window from the narrow one.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CalculatorCard::addTrailing(QWidget *widget)
{
    m_head->addWidget(widget, 0, Qt::AlignTop);
}

// Reads the current width on each call, so it is meaningful only once the card has been laid out.
int CalculatorCard::innerWidth() const
{
    return width() - 2 * kCardPadding;
}

void CalculatorCard::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first, then the derived card chooses its form. Qt delivers
    // the pending resize before a widget is first shown, so the form fits from the first display
    // and the constructors need not know a width.
    QWidget::resizeEvent(event);
    arrange(innerWidth());
}

// --- ResidentsCard -------------------------------------------------------------------------------

class CalculatorLevelRow final : public QWidget {
public:
    // One row of the residents card: count, ratio and resulting staffing of a single care level.
    // The level is fixed for the row's life and serves as index into the draft's arrays, so it
    // must lie between 0 and levelCount - 1.
    CalculatorLevelRow(int level, QWidget *parent);
    void refresh(const CalculatorInputContext &context);
    void setWide(bool wide);

private:
    void _step(const QString &text);

    int m_level;
    // Holds no usable draft until the first refresh, while the edit handlers use the draft without
    // checking. The owner must refresh the row before the user can reach it.
    CalculatorInputContext m_context;
    QLabel *m_label;
    OverrideMarker *m_marker;
    NumberStepper *m_stepper;
    DecimalField *m_ratio;
    QLabel *m_fte;
    QLabel *m_ratioCaption;
    FieldMessages *m_residentsMessages;
    FieldMessages *m_ratioMessages;
    QGridLayout *m_grid;
    // Empty until the first setWide, so that the call in the constructor is not mistaken for a
    // repeat and really places the widgets.
    std::optional<bool> m_wide;
};

CalculatorLevelRow::CalculatorLevelRow(int level, QWidget *parent)
    : QWidget(parent), m_level(level), m_grid(new QGridLayout)
{
    const QString number = QString::number(level);
    m_label = plainLabel(u"Stufe "_s + number, this, DesignTokens::of(this).textPrimary());
    // The marker is tied to the ratio key: a ratio has a default to return to, a number of
    // residents has none.
    m_marker = new OverrideMarker(CalculatorField::ratios(level), this);
    m_stepper = new NumberStepper({.key = u"calc-residents-"_s + number,
                                   .floor = 0,
                                   .ceiling = kResidentsCeiling,
                                   .maxDigits = 5,
                                   .fieldWidth = kResidentsWidth,
                                   .height = kStepperButton,
                                   .buttonWidth = kStepperButton,
                                   .clampPress = false,
                                   .accessibleName = u"Bewohner Stufe "_s + number,
                                   .minusToolTip = u"Ein Bewohner weniger"_s,
                                   .plusToolTip = u"Ein Bewohner mehr"_s},
                                  this);
    m_stepper->minusButton()->setObjectName(u"calc-residents-"_s + number + u"-minus"_s);
    m_stepper->plusButton()->setObjectName(u"calc-residents-"_s + number + u"-plus"_s);
    m_stepper->minusButton()->setAccessibleName(u"Ein Bewohner weniger, Stufe "_s + number);
    m_stepper->plusButton()->setAccessibleName(u"Ein Bewohner mehr, Stufe "_s + number);
    m_stepper->lineEdit()->setAlignment(Qt::AlignCenter);
    numericBold(m_stepper->lineEdit());
    m_stepper->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_stepper, &NumberStepper::edited, this, &CalculatorLevelRow::_step);

    m_ratio = new DecimalField({.key = u"calc-ratio-"_s + number, .dense = true, .alignment = Qt::AlignHCenter,
                                .width = kRatioWidth},
                               this);
    m_ratio->lineEdit()->setAccessibleName(u"1 VZ je … Bewohner, Stufe "_s + number);
    // The draft is written before changed is called, so a receiver that validates or recalculates
    // at once sees the new text. The other text handlers keep this order too.
    connect(m_ratio, &DecimalField::edited, this, [this](const QString &text) {
        m_context.draft->ratios[m_level] = text;
        m_context.changed(CalculatorField::ratios(m_level), false);
    });
    m_fte = new QLabel(this);
    m_fte->setObjectName(u"calc-fte-"_s + number);
    m_fte->setTextFormat(Qt::PlainText);
    m_fte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fte->setMinimumWidth(64);
    numericBold(m_fte);
    m_ratioCaption = textLabel(u"1 VZ je"_s, TextRole::BodySmall, this,
                               {.color = DesignTokens::of(this).textSecondary()});
    // Both message areas print errors themselves, because the stepper is only told whether there
    // is one and the ratio field gets an empty text. In this narrow row the words need the full
    // width below.
    m_residentsMessages = new FieldMessages(CalculatorField::residents(level), true, this);
    m_ratioMessages = new FieldMessages(CalculatorField::ratios(level), true, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, DesignTokens::kSpaceS / 2, 0, DesignTokens::kSpaceS / 2);
    column->setSpacing(DesignTokens::kSpaceS / 2);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(DesignTokens::kSpaceS);
    m_grid->setVerticalSpacing(DesignTokens::kSpaceS / 2);
    column->addLayout(m_grid);
    column->addWidget(m_residentsMessages);
    column->addWidget(m_ratioMessages);
    // Only a starting arrangement, as the real width is not known yet. There is no draft at this
    // point, so setWide places the widgets and skips its refresh.
    setWide(true);
}

// The stepper has already kept the count within 0 and 10000 (a typed 12345
// steps down from itself); the text goes to the draft as typing does.
void CalculatorLevelRow::_step(const QString &text)
{
    m_context.draft->residents[m_level] = text;
    m_context.changed(CalculatorField::residents(m_level), false);
}

void CalculatorLevelRow::setWide(bool wide)
{
    // An empty m_wide equals neither true nor false, so the first call passes. Later calls come
    // with each resize step and mostly stop here instead of rebuilding the grid.
    if (m_wide == wide)
        return;
    m_wide = wide;
    // removeWidget only takes the widgets out of the layout; they stay children of the row with
    // their text and focus handling intact. Each must leave its old cell before it is added to a
    // new one.
    for (QWidget *widget : {static_cast<QWidget *>(m_label), static_cast<QWidget *>(m_marker),
                            static_cast<QWidget *>(m_stepper), static_cast<QWidget *>(m_ratio),
                            static_cast<QWidget *>(m_fte), static_cast<QWidget *>(m_ratioCaption)})
        m_grid->removeWidget(widget);
    // A grid layout remembers stretch and minimum width of a column even after its widgets are
    // gone. Without this reset the wide form's column widths would stay in force in the narrow
    // form.
    for (int column = 0; column < 6; ++column) {
        m_grid->setColumnStretch(column, 0);
        m_grid->setColumnMinimumWidth(column, 0);
    }
    if (wide) {
        // The columns of the header: 132, 160, the rest, 64.
        m_grid->setColumnMinimumWidth(0, 132 - DesignTokens::kSpaceS);
        // The grid puts a gap of kSpaceS after each column while the header row has none, so the
        // gap is taken off the width. The ratio then starts at 132 + 160 = 292 under its heading,
        // provided the content fits its column.
        m_grid->setColumnMinimumWidth(1, 160 - DesignTokens::kSpaceS);
        m_grid->addWidget(m_label, 0, 0);
        m_grid->addWidget(m_stepper, 0, 1, Qt::AlignLeft);
        m_grid->addWidget(m_ratio, 0, 2, Qt::AlignLeft);
        m_grid->addWidget(m_marker, 0, 3, Qt::AlignLeft);
        m_grid->setColumnStretch(3, 1);
        m_grid->addWidget(m_fte, 0, 4);
        m_ratioCaption->hide();
    } else {
        // The narrow form uses two lines: name, marker and staffing above, stepper, caption and
        // ratio below. The caption is needed because the card hides the header that otherwise
        // explains the ratio.
        m_grid->addWidget(m_label, 0, 0);
        m_grid->addWidget(m_marker, 0, 1, Qt::AlignLeft);
        m_grid->setColumnStretch(1, 1);
        m_grid->addWidget(m_fte, 0, 2, 1, 2);
        m_grid->addWidget(m_stepper, 1, 0, 1, 2, Qt::AlignLeft);
        m_grid->addWidget(m_ratioCaption, 1, 2, Qt::AlignRight);
        m_grid->addWidget(m_ratio, 1, 3);
        m_ratioCaption->show();
    }
    // The staffing text depends on the form, as only the narrow one carries the unit, so it has to
    // be written again after a switch. Before the first refresh there is no draft to read.
    if (m_context.draft)
        refresh(m_context);
}

void CalculatorLevelRow::refresh(const CalculatorInputContext &context)
{
    // setWide passes m_context itself, so this can be a self-assignment. Everything below reads
    // from the parameter, which is valid in both cases.
    m_context = context;
    const CalculatorDraft &draft = *context.draft;
    const DesignTokens &tokens = DesignTokens::of(this);
    const QString legal = compactNumber(draft.defaultRatio(m_level));
    m_marker->refresh(context, legal);
    m_stepper->setText(draft.residents[m_level]);
    m_stepper->setError(context.error(CalculatorField::residents(m_level)).has_value());
    m_stepper->setEnabled(context.enabled);
    m_ratio->setText(draft.ratios[m_level]);
    m_ratio->setHint(legal);
    // The empty text asks for the red border only; the message itself is printed by
    // m_ratioMessages below the row.
    m_ratio->setErrorText(context.error(CalculatorField::ratios(m_level)) ? std::optional<QString>(QString())
                                                                          : std::nullopt);
    m_ratio->setEnabled(context.enabled);

    const std::optional<qint64> residents = draft.residentsAt(m_level);
    const std::optional<double> fte = draft.levelFte(m_level);
    // Nine residents at a ratio of 1.8 give 9 / 1.8 = 5, shown with two decimals. A dash stands in
    // when count or ratio cannot be read or the ratio is not above 0, so that it is not confused
    // with a real zero.
    QString text = fte ? formatDecimal(*fte, 2) : u"–"_s;
    if (!m_wide.value_or(true))
        text += u" VZÄ"_s;
    m_fte->setText(text);
    // Greys the figure for a count of 0, an empty field and an unreadable one alike, so that
    // levels with residents stand out.
    setTextColor(m_fte, residents.value_or(0) == 0 ? tokens.textSecondary() : tokens.textPrimary());
    m_residentsMessages->refresh(context);
    m_ratioMessages->refresh(context);
}

ResidentsCard::ResidentsCard(const CalculatorInputContext &context, QWidget *parent)
    : CalculatorCard(u"Bewohner nach Pflegegeldstufe"_s,
                     u"§ 4 Abs. 1: Bewohner je vollzeitbeschäftigter Betreuungs- und Pflegeperson (VZ). "
                     u"Verhältnisse sind die Gesetzeswerte – änderbar."_s,
                     Icon::Group, parent),
      m_context(context), m_header(new QWidget(this))
{
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    const TextLabelLook head{.color = DesignTokens::of(m_header).textSecondary(), .weight = 700};
    QLabel *levelHead = textLabel(u"Pflegegeldstufe"_s, TextRole::BodySmall, m_header, head);
    levelHead->setFixedWidth(132);
    QLabel *residentsHead = textLabel(u"Bewohner"_s, TextRole::BodySmall, m_header, head);
    residentsHead->setFixedWidth(160);
    QLabel *fteHead = textLabel(u"VZÄ"_s, TextRole::BodySmall, m_header, head);
    fteHead->setFixedWidth(64);
    fteHead->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(levelHead);
    header->addWidget(residentsHead);
    header->addWidget(textLabel(u"1 VZ je … Bewohner"_s, TextRole::BodySmall, m_header,
                                {.color = DesignTokens::of(m_header).textSecondary(), .weight = 700}), 1);
    header->addWidget(fteHead);
    body()->addWidget(m_header);

    // The loop puts a divider before each row and the line after it closes the last one. The rows
    // are kept by level in m_rows, which refresh and arrange go through.
    for (int level = 0; level < CalculatorDraft::levelCount; ++level) {
        body()->addWidget(divider(Qt::Horizontal));
        m_rows[level] = new CalculatorLevelRow(level, this);
        body()->addWidget(m_rows[level]);
    }
    body()->addWidget(divider(Qt::Horizontal));
    auto *sum = new QHBoxLayout;
    sum->addWidget(plainLabel(u"Summe"_s, this, DesignTokens::of(this).textPrimary(), 0, true));
    sum->addStretch(1);
    m_totalResidents = new QLabel(this);
    m_totalResidents->setObjectName(u"calc-total-residents"_s);
    m_totalFte = new QLabel(this);
    m_totalFte->setObjectName(u"calc-total-fte"_s);
    for (QLabel *label : {m_totalResidents, m_totalFte}) {
        label->setTextFormat(Qt::PlainText);
        numericBold(label);
        sum->addWidget(label);
    }
    sum->setSpacing(DesignTokens::kSpaceL);
    body()->addLayout(sum);
    refresh(context);
}

void ResidentsCard::arrange(int innerWidth)
{
    // The limit itself counts as wide: 500 gives the table with its header, 499 the two-line rows.
    // Header and rows must switch together, since the rows show their own caption and unit only
    // when the header is gone.
    m_wide = innerWidth >= kWideResidents;
    m_header->setVisible(m_wide);
    for (CalculatorLevelRow *row : m_rows)
        row->setWide(m_wide);
}

void ResidentsCard::refresh(const CalculatorInputContext &context)
{
    m_context = context;
    for (CalculatorLevelRow *row : m_rows)
        row->refresh(context);
    // Both totals come from the draft's numbers, not from the row texts, so the rounding to two
    // decimals in the rows does not add up in the sum.
    m_totalResidents->setText(formatCount(context.draft->totalResidents()) + u" Bewohner"_s);
    m_totalFte->setText(formatFte(context.draft->minFte()));
}

// --- AdjustmentsCard -----------------------------------------------------------------------------

AdjustmentsCard::AdjustmentsCard(const CalculatorInputContext &context, QWidget *parent)
    : CalculatorCard(u"Zu- und Abschläge"_s,
                     u"Mehrbedarf bei besonderem Betreuungs- oder Pflegebedarf, Unterschreitung nur mit Begründung."_s,
                     Icon::Tune, parent),
      m_context(context)
{
    body()->addWidget(plainLabel(u"§ 5 Mehrbedarf"_s, this, DesignTokens::of(this).textPrimary(), 0, true));

    m_additional = new DecimalField({.key = u"calc-additional-fte"_s, .label = u"Zusätzliches Personal"_s,
                                     .suffix = u"VZÄ"_s, .hint = u"0"_s},
                                    this);
    connect(m_additional, &DecimalField::edited, this, [this](const QString &text) {
        m_context.draft->additionalFte = text;
        m_context.changed(CalculatorField::additionalFte, false);
    });
    m_additionalNote = new QLineEdit(this);
    m_additionalNote->setObjectName(u"calc-additional-note"_s);
    m_additionalNote->setAccessibleName(u"Begründung (optional)"_s);
    m_additionalNote->setPlaceholderText(u"z. B. Demenzstation, Beatmung"_s);
    m_additionalNote->setMaxLength(500);
    m_additionalNote->setMinimumHeight(40);
    connect(m_additionalNote, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_context.draft->additionalFteNote = text;
        m_context.changed(CalculatorField::additionalFteNote, false);
    });
    m_additionalNoteError = new ErrorLine(ErrorLine::Look::Field, this);
    auto *additionalLine = new QWidget(this);
    // A QBoxLayout instead of a horizontal layout, because arrange changes its direction at run
    // time. Side by side, the number and its reason share the width 2 to 3.
    m_additionalLine = new QBoxLayout(QBoxLayout::LeftToRight, additionalLine);
    m_additionalLine->setContentsMargins(0, 0, 0, 0);
    m_additionalLine->setSpacing(DesignTokens::kSpaceM);
    m_additionalLine->addWidget(m_additional, 2, Qt::AlignTop);
    m_additionalLine->addWidget(labelled(u"Begründung (optional)"_s, m_additionalNote, m_additionalNoteError, this), 3,
                                Qt::AlignTop);
    body()->addWidget(additionalLine);
    // Shows hints only; the error text of this field is printed by the DecimalField itself.
    m_additionalMessages = new FieldMessages(CalculatorField::additionalFte, false, this);
    body()->addWidget(m_additionalMessages);

    auto *reductionHead = new QHBoxLayout;
    reductionHead->addWidget(
        plainLabel(u"§ 4 Abs. 2 Unterschreitung"_s, this, DesignTokens::of(this).textPrimary(), 0, true), 1);
    m_reductionMarker = new OverrideMarker(CalculatorField::reductionPercent, this);
    reductionHead->addWidget(m_reductionMarker);
    body()->addLayout(reductionHead);
    m_maximumText = textLabel({}, TextRole::BodySmall, this, {.color = DesignTokens::of(this).textSecondary()});
    body()->addWidget(m_maximumText);

    auto *sliderLine = new QHBoxLayout;
    sliderLine->setSpacing(DesignTokens::kSpaceM);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(u"calc-reduction-slider"_s);
    m_slider->setAccessibleName(u"Unterschreitung"_s);
    // valueChanged also fires when refresh sets range and value, unlike textEdited on the line
    // edits. sliderMoved therefore has to check m_refreshing, or each refresh would overwrite the
    // typed percentage with the slider's rounded one.
    connect(m_slider, &QSlider::valueChanged, this, &AdjustmentsCard::sliderMoved);
    m_sliderLabel = textLabel({}, TextRole::BodySmall, this,
                              {.color = DesignTokens::of(this).textSecondary(), .weight = 700});
    m_sliderLabel->setMinimumWidth(48);
    m_reduction = new DecimalField({.key = u"calc-reduction"_s, .suffix = u"%"_s, .hint = u"0"_s, .dense = true,
                                    .width = kReductionWidth - 24},
                                   this);
    m_reduction->lineEdit()->setAccessibleName(u"Unterschreitung in Prozent"_s);
    connect(m_reduction, &DecimalField::edited, this, [this](const QString &text) {
        m_context.draft->reductionPercent = text;
        m_context.changed(CalculatorField::reductionPercent, false);
    });
    sliderLine->addWidget(m_slider, 1);
    sliderLine->addWidget(m_sliderLabel);
    sliderLine->addWidget(m_reduction);
    body()->addLayout(sliderLine);
    m_reductionMessages = new FieldMessages(CalculatorField::reductionPercent, true, this);
    body()->addWidget(m_reductionMessages);

    m_reason = new LimitedTextEdit(500, 1, 3, this);
    m_reason->setObjectName(u"calc-reduction-reason"_s);
    m_reason->setAccessibleName(u"Begründung (Pflicht)"_s);
    m_reason->setPlaceholderText(u"z. B. Arbeitsmarktsituation – Stellen ausgeschrieben seit …"_s);
    m_reason->setTabChangesFocus(true);
    // textChanged also fires when refresh sets the text and when only formatting changes. The flag
    // covers the first case, the comparison with the draft the second, so changed is called for a
    // real difference only.
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] {
        if (m_refreshing || m_context.draft->reductionReason == m_reason->text())
            return;
        m_context.draft->reductionReason = m_reason->text();
        m_context.changed(CalculatorField::reductionReason, false);
    });
    m_reasonError = new ErrorLine(ErrorLine::Look::Field, this);
    m_reasonError->setMaximumHeight(3 * m_reasonError->fontMetrics().lineSpacing() + 2);
    m_reasonBox = labelled(u"Begründung (Pflicht)"_s, m_reason, m_reasonError, this);
    body()->addWidget(m_reasonBox);

    m_overrideLimits = new SwitchRow(u"Grenzen überschreiben"_s, {}, false, this);
    m_overrideLimits->toggle()->setObjectName(u"calc-override-limits"_s);
    m_overrideLimits->toggle()->setAccessibleName(u"Grenzen überschreiben"_s);
    // Unlike the text fields, the draft is not written here. The receiver of switched has to store
    // the flag, otherwise the next refresh puts the switch back to the draft's old state.
    connect(m_overrideLimits, &SwitchRow::toggled, this, [this](bool on) {
        if (!m_refreshing)
            m_context.switched(CalculatorField::overrideLimits, on);
    });
    body()->addWidget(m_overrideLimits);
    refresh(context);
}

void AdjustmentsCard::arrange(int innerWidth)
{
    m_additionalLine->setDirection(innerWidth >= kWideAdditional ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void AdjustmentsCard::sliderMoved(int position)
{
    if (m_refreshing)
        return;
    // Turns the slider position into a percentage. With a maximum of 20 the slider has 40 steps,
    // so position 15 gives 20 * 15 / 40 = 7.5. The multiplication is done in double first, so no
    // half percent is lost to integer division.
    const double maximum = m_context.draft->defaults().maxReductionPercent;
    const double value = m_slider->maximum() > 0 ? maximum * position / m_slider->maximum() : 0;
    m_context.draft->reductionPercent = compactNumber(value);
    m_context.changed(CalculatorField::reductionPercent, false);
}

void AdjustmentsCard::refresh(const CalculatorInputContext &context)
{
    m_context = context;
    // Stays set while the widgets are filled and silences the handlers of slider, reason and
    // switch. It is cleared in the last line only, so an early return added in between would leave
    // these inputs dead.
    m_refreshing = true;
    CalculatorDraft &draft = *context.draft;
    const CalculatorDefaults &defaults = draft.defaults();
    const QString maximum = compactNumber(defaults.maxReductionPercent);

    m_additional->setText(draft.additionalFte);
    m_additional->setErrorText(context.error(CalculatorField::additionalFte));
    m_additional->setEnabled(context.enabled);
    showText(m_additionalNote, draft.additionalFteNote);
    m_additionalNoteError->setMessage(context.error(CalculatorField::additionalFteNote));
    m_additionalNote->setEnabled(context.enabled);
    m_additionalMessages->refresh(context);

    // The default reduction, which the reset puts back; the server may send one other than 0.
    m_reductionMarker->refresh(context, compactNumber(defaults.reductionPercent) + u" %"_s);
    m_maximumText->setText(u"Bis "_s + maximum
                           + u" % aus Gründen der Arbeitsmarkt- oder Ausbildungssituation oder aus besonders "
                             u"berücksichtigungswürdigen Gründen im Personalkonzept – sofern der Schutzzweck nicht "
                             u"beeinträchtigt wird."_s);

    const double reduction = draft.reductionValue().value_or(0);
    const double top = std::max(0.0, defaults.maxReductionPercent);
    // Two steps per percent: a maximum of 12.5 gives 25 steps of half a percent. A maximum of 0
    // still gets one step, so the range is not empty and the division in sliderMoved holds; above
    // 100 the count stays at 200 and the steps grow coarser.
    const int steps = std::clamp(int(std::lround(2 * top)), 1, 200);
    // The slider and its label stop at the maximum, while the number field keeps the typed value.
    // With a maximum of 20 and a typed 25, the slider stands at its end, the label shows 20 and
    // the field 25. An unreadable text counts as 0 here.
    const double within = std::clamp(reduction, 0.0, top);
    m_slider->setRange(0, steps);
    m_slider->setPageStep(std::max(1, steps / 10));
    // The range has to be set first, because a slider forces its value into the range in force. A
    // typed 7.3 out of 20 gives 14.6 of 40 steps and rounds to 15; the handle then stands at 7.5,
    // but the draft keeps 7.3.
    m_slider->setValue(top > 0 ? int(std::lround(within / top * steps)) : 0);
    m_slider->setEnabled(context.enabled);
    m_sliderLabel->setText(compactNumber(within) + u" %"_s);
    m_reduction->setText(draft.reductionPercent);
    m_reduction->setErrorText(context.error(CalculatorField::reductionPercent) ? std::optional<QString>(QString())
                                                                               : std::nullopt);
    m_reduction->setEnabled(context.enabled);
    m_reductionMessages->refresh(context);

    // A reason already written stays visible when the reduction returns to 0, so the user can
    // still see and delete text that remains in the draft.
    m_reasonBox->setVisible(reduction > 0 || !draft.reductionReason.isEmpty());
    showText(m_reason, draft.reductionReason);
    m_reasonError->setMessage(context.error(CalculatorField::reductionReason));
    m_reason->setEnabled(context.enabled);

    // Set on refresh and not at construction, because the maximum comes from the defaults, which a
    // later load may replace.
    m_overrideLimits->setSubtitle(u"Erlaubt mehr als "_s + maximum
                                  + u" % – über § 4 Abs. 2 hinaus, wird als Warnung gekennzeichnet."_s);
    m_overrideLimits->setChecked(draft.overrideLimits);
    m_overrideLimits->setEnabled(context.enabled);
    m_refreshing = false;
}

// --- SharesCard ----------------------------------------------------------------------------------

SharesCard::SharesCard(const CalculatorInputContext &context, QWidget *parent)
    : CalculatorCard(u"Anteile (§ 6)"_s, u"Bezogen auf den berechneten Bedarf inkl. § 5-Mehrbedarf."_s,
                     Icon::StackedBarChart, parent),
      m_context(context)
{
    auto *line = new QWidget(this);
    // Must exist before the first call of field, which adds its box to this layout.
    m_line = new QBoxLayout(QBoxLayout::LeftToRight, line);
    m_line->setContentsMargins(0, 0, 0, 0);
    m_line->setSpacing(DesignTokens::kSpaceM);
    body()->addWidget(line);
    field(CalculatorField::dgkpMinShare, u"calc-dgkp-share"_s, u"DGKP mindestens"_s, u"%"_s, u"§ 6 Abs. 1"_s);
    field(CalculatorField::supportMaxShare, u"calc-support-share"_s, u"Betreuung/Hilfe höchstens"_s, u"%"_s,
          u"§ 6 Abs. 2"_s);
    field(CalculatorField::fullTimeHoursPerWeek, u"calc-full-time"_s, u"Vollzeit"_s, u"h/Woche"_s, u"1 VZÄ"_s);
    refresh(context);
}

// Builds one input with marker and messages and records them as a Share, which refresh then fills.
// The order of the calls is the order on screen. fieldKey must be a key for which the draft's
// text() returns a string, since the result is used without a null check.
void SharesCard::field(const QString &fieldKey, const QString &keyName, const QString &label, const QString &suffix,
                       const QString &helper)
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS / 2);
    auto *line = new QHBoxLayout;
    line->setSpacing(DesignTokens::kSpaceS);
    // The help text and hint carry the legal value; they are set at refresh.
    auto *decimal = new DecimalField({.key = keyName, .label = label, .suffix = suffix}, box);
    auto *marker = new OverrideMarker(fieldKey, box);
    line->addWidget(decimal, 1);
    line->addWidget(marker, 0, Qt::AlignVCenter);
    column->addLayout(line);
    auto *messages = new FieldMessages(fieldKey, false, box);
    column->addWidget(messages);
    // Keeps the input at the top of its box when a neighbour in the same line grows taller through
    // hints or an error.
    column->addStretch(1);
    m_line->addWidget(box, 1);
    // The key is captured by value because the reference parameter no longer exists when the user
    // types. The draft is looked up anew for each edit, so the handler follows the context of the
    // latest refresh.
    connect(decimal, &DecimalField::edited, this, [this, fieldKey](const QString &text) {
        *m_context.draft->text(fieldKey) = text;
        m_context.changed(fieldKey, false);
    });
    m_shares.append({fieldKey, helper, decimal, marker, messages});
}

// Any key other than the two shares gets the weekly full-time hours. A further field therefore
// needs its own branch here, or it would show those hours as its legal value.
double SharesCard::legalOf(const QString &key) const
{
    const CalculatorDefaults &defaults = m_context.draft->defaults();
    if (key == CalculatorField::dgkpMinShare)
        return defaults.dgkpMinShare;
    if (key == CalculatorField::supportMaxShare)
        return defaults.supportMaxShare;
    return defaults.fullTimeHoursPerWeek;
}

void SharesCard::arrange(int innerWidth)
{
    m_line->setDirection(innerWidth >= kWideShares ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void SharesCard::refresh(const CalculatorInputContext &context)
{
    // Has to come first, because legalOf reads the defaults through m_context and not through the
    // parameter.
    m_context = context;
    for (const Share &share : std::as_const(m_shares)) {
        const double legal = legalOf(share.key);
        // Every field except the weekly hours is a percentage. The label built from this appears
        // both in the help text and in the marker's tooltip; a legal value of 40 reads "40 %" for
        // a share and "40 h" for the hours.
        const bool percent = share.key != CalculatorField::fullTimeHoursPerWeek;
        const QString legalLabel = compactNumber(legal) + (percent ? u" %"_s : u" h"_s);
        share.field->setText(*context.draft->text(share.key));
        share.field->setHint(compactNumber(legal));
        share.field->setErrorText(context.error(share.key));
        share.field->setEnabled(context.enabled);
        share.field->setHelp(share.helper + u" · Gesetz: "_s + legalLabel);
        share.marker->refresh(context, legalLabel);
        share.messages->refresh(context);
    }
}

// --- NotesCard -----------------------------------------------------------------------------------

NotesCard::NotesCard(const CalculatorInputContext &context, QWidget *parent)
    : CalculatorCard(u"Notiz und Dienstplan"_s, {}, Icon::StickyNote, parent), m_context(context)
{
    m_notes = new LimitedTextEdit(2000, 2, 5, this);
    m_notes->setObjectName(u"calc-notes"_s);
    m_notes->setAccessibleName(u"Notiz (optional)"_s);
    m_notes->setPlaceholderText(u"z. B. Stand Oktober, Belegung laut Heimleitung"_s);
    m_notes->setTabChangesFocus(true);
    // There is no refreshing flag in this card; the comparison does its work. After a refresh the
    // editor holds the draft's text, so the handler returns without reporting a change.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (m_context.draft->notes == m_notes->text())
            return;
        m_context.draft->notes = m_notes->text();
        m_context.changed(CalculatorField::notes, false);
    });
    m_notesError = new ErrorLine(ErrorLine::Look::Field, this);
    m_notesError->setMaximumHeight(3 * m_notesError->fontMetrics().lineSpacing() + 2);
    body()->addWidget(labelled(u"Notiz (optional)"_s, m_notes, m_notesError, this));

    m_planCheck = new SwitchRow(u"Im Dienstplan prüfen"_s,
                                u"Fehlt laut Stationsteam Personal, zeigt jeder Plan der Station den Hinweis P05 – nur "
                                u"für Leitungen sichtbar, sperrt nichts. Wirkt nach dem Speichern."_s,
                                false, this);
    m_planCheck->toggle()->setObjectName(u"calc-plan-check"_s);
    m_planCheck->toggle()->setAccessibleName(u"Im Dienstplan prüfen"_s);
    // setChecked in refresh brings the switch to the draft's own value, which this comparison
    // recognises as no change. Only a click differs from the draft and is passed on; storing the
    // flag is left to the receiver.
    connect(m_planCheck, &SwitchRow::toggled, this, [this](bool on) {
        if (m_context.draft->planCheck != on)
            m_context.switched(CalculatorField::planCheck, on);
    });
    body()->addWidget(m_planCheck);
    refresh(context);
}

void NotesCard::refresh(const CalculatorInputContext &context)
{
    // The handlers compare with the draft in m_context, so it must be replaced before the widgets
    // are set. In the opposite order, text from a new draft would be written into the previous one
    // and reported as an edit.
    m_context = context;
    showText(m_notes, context.draft->notes);
    m_notesError->setMessage(context.error(CalculatorField::notes));
    m_notes->setEnabled(context.enabled);
    m_planCheck->setChecked(context.draft->planCheck);
    m_planCheck->setEnabled(context.enabled);
}
