/*
 * Builds the body of the rule card as one column: a sentence whose words and input fields follow
 * the chosen template, then error lines, chips for days where the template needs them, and chips
 * for who the rule covers and where it applies. buildRuleBody runs the steps, and their call order
 * is the order on screen. The controls are filled from the builder's values and never write to
 * them directly: each user action hands a small change function to the builder's changed(). Input
 * fields and chips are created disabled while a save is running. The sentence helpers need the row
 * that addSentence creates, so they can only run from inside it.
 */
#include "features/admin/rules/custom_rule_builder.h"

#include "core/api/api_exception.h"
#include "core/format/formatters.h"
#include "core/models/common_enums.h"
#include "core/models/wire_enum.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/draft_save.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/admin_commands.h"
#include "features/admin/rules/rule_colors.h"
#include "features/admin/rules/rule_editor.h"
#include "features/admin/widgets/admin_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <functional>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

// The rule card's body of the custom rule builder: the sentence with its
// fields, their errors and the chips of days, people and stations.

namespace {

// Fixed width of the number fields, which take at most three digits.
constexpr int kAmountWidth = 64;
// Read by index alongside CustomRuleValues::weekdayWires() in addDays, so both lists must keep the
// same order and length.
const QStringList kDayLabels{u"Mo"_s, u"Di"_s, u"Mi"_s, u"Do"_s, u"Fr"_s, u"Sa"_s, u"So"_s};

// A shift selector of the drop-downs, keyed as the entry keys say.
QString shiftKey(const ShiftMatch &match)
{
    // A concrete code wins over the category, so a match that carries both is keyed by its code.
    if (match.code)
        return *match.code;
    if (match.category == ShiftCategory::Day)
        return u"DAY"_s;
    if (match.category == ShiftCategory::Night)
        return u"NIGHT"_s;
    // Reached when there is neither a code nor one of the two categories above.
    return u"ANY"_s;
}

// The grammatical form a template needs at the place where the shift stands. DutyOrPlural follows
// an hour count: it says "Dienst" for any duty and otherwise the plural.
enum class Wording { Plural, Singular, DativePlural, DutyOrPlural };

QString shiftWord(const ShiftMatch &match, Wording wording)
{
    switch (wording) {
    case Wording::Plural:
        return match.plural();
    case Wording::Singular:
        return match.singular();
    case Wording::DativePlural:
        return match.dativePlural();
    case Wording::DutyOrPlural:
        return match.isAnyDuty() ? u"Dienst"_s : match.plural();
    }
    // Needed for values outside the enum. As the switch has no default, compilers can warn when a
    // new wording is left unhandled.
    return {};
}

// Turns a wire name into its display label. A name the enum does not know comes back unchanged, so
// it can still be shown.
QString qualificationLabel(const QString &wire)
{
    // The comparison uses the explicit length, so the wire text needs no terminating null.
    for (const auto &member : WireEnumTraits<Qualification>::kMembers)
        if (QLatin1StringView(member.wire.data(), qsizetype(member.wire.size())) == wire)
            return enumLabel(member.value);
    return wire;
}

// Works on its own copy and returns it, so the caller must assign the result. Removing takes out
// duplicates too, and adding appends: A, B toggled with A gives B, and toggled with A again gives
// B, A.
QStringList toggledIn(QStringList list, const QString &value)
{
    if (list.contains(value))
        list.removeAll(value);
    else
        list << value;
    return list;
}

// The line is added even without an error, and an empty message is passed on as none rather than
// as an empty text.
void addErrorLine(QWidget *owner, QVBoxLayout *into, const QString &key, const QString &message)
{
    auto *line = new ErrorLine(ErrorLine::Look::Field, owner);
    line->setObjectName(key);
    line->setMessage(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
    into->addWidget(line);
}

} // namespace

// The rule card's body, made in steps: the sentence with its fields, the
// fields' errors, the weekdays, who the rule is for and where it applies.
class CustomRuleBuilder::RuleBody {
public:
    // The widget starts without a parent; whoever receives it from buildRuleBody has to put it
    // into a layout or own it otherwise.
    explicit RuleBody(CustomRuleBuilder *builder)
        : b(builder), v(builder->m_values), t(DesignTokens::of(builder)), widget(new QWidget)
    {
        column = new QVBoxLayout(widget);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceS);
    }

    void addSentence();
    void addFieldErrors();
    void addDays();
    void addWho();
    void addWhere();

    // Signal handlers copy this pointer instead of capturing the RuleBody, which is destroyed when
    // buildRuleBody returns, long before a click arrives.
    CustomRuleBuilder *b;
    // A reference to the builder's live values, not a snapshot. Handlers must not capture it; they
    // get the values as the argument of their change function.
    const CustomRuleValues &v;
    const DesignTokens &t;
    QWidget *widget;
    QVBoxLayout *column = nullptr;

private:
    void word(const QString &text);
    // The member pointer names the text that typing writes to, which lets both amounts share one
    // implementation.
    void amountField(const QString &key, const QString &text, const QString &accessible,
                     QString CustomRuleValues::*member);
    void shiftBox(const QString &key, const ShiftMatch &current, Wording wording, bool isNext);
    void periodBox();
    void amount() { amountField(u"custom-amount"_s, v.amountText, u"Anzahl"_s, &CustomRuleValues::amountText); }
    void amount2()
    {
        amountField(u"custom-amount2"_s, v.amount2Text, u"Zweite Anzahl"_s, &CustomRuleValues::amount2Text);
    }
    void shift(Wording wording) { shiftBox(u"custom-shift"_s, v.shift, wording, false); }
    void qualificationChips();
    // A chip; the filter form toggles on its own, the plain form picks one of a row.
    ChoiceChip *chip(QWidget *owner, QLayout *row, const QString &key, const QString &label, bool selected,
                     ChoiceChip::Form form, std::function<void()> toggle);
    // A captioned group of chips in a flowing row, added to the column.
    std::tuple<QWidget *, QVBoxLayout *, QWidget *, FlowLayout *> chipGroup(const QString &caption);

    // Both stay null until addSentence creates them; every helper that adds a word, field or box
    // to the sentence relies on them.
    QWidget *m_sentenceBox = nullptr;
    FlowLayout *m_sentence = nullptr;
};

void CustomRuleBuilder::RuleBody::word(const QString &text)
{
    QLabel *label = plainLabel(text, m_sentenceBox, t.textPrimary());
    label->setFont(t.textStyle(TextRole::BodyLarge).font());
    // Gives plain words at least the height of a control, so that they line up with the fields
    // beside them in the flowing row.
    label->setMinimumHeight(DesignTokens::kControlHeightM);
    m_sentence->addWidget(label);
}

// Stores what was typed as text, not as a number, so an empty field stays distinct from a zero.
// The numeric reading happens later through amountValue() and amount2Value().
void CustomRuleBuilder::RuleBody::amountField(const QString &key, const QString &text, const QString &accessible,
                                              QString CustomRuleValues::*member)
{
    auto *field = new QLineEdit(text, m_sentenceBox);
    field->setObjectName(key);
    field->setAccessibleName(accessible);
    field->setFixedWidth(kAmountWidth);
    field->setAlignment(Qt::AlignCenter);
    field->setFont(DesignTokens::numeric(t.textStyle(TextRole::BodyLarge)).font());
    // Zero digits are accepted as well, so the field can be cleared while typing. The validator
    // belongs to the field and is deleted with it.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,3}"_s), field));
    field->setMaxLength(3);
    field->setEnabled(!b->m_save->isSaving());
    CustomRuleBuilder *builder = b;
    // textEdited fires for user input only, not when text is set by code, so filling the field
    // cannot report a change.
    connect(field, &QLineEdit::textEdited, builder, [builder, member](const QString &typed) {
        builder->changed([member, typed](CustomRuleValues &values) { values.*member = typed; });
    });
    m_sentence->addWidget(field);
}

// Offers any duty, day, night and the station's shift codes, and writes the choice to the
// following shift when isNext is set, otherwise to the main one.
void CustomRuleBuilder::RuleBody::shiftBox(const QString &key, const ShiftMatch &current, Wording wording, bool isNext)
{
    QList<ShiftMatch> entries{ShiftMatch::anyDuty(), ShiftMatch::ofCategory(ShiftCategory::Day),
                              ShiftMatch::ofCategory(ShiftCategory::Night)};
    for (const QString &code : b->m_inputs.shiftCodes)
        entries << ShiftMatch::ofCode(code);
    // Keeps the present value selectable even if its code is no longer among the inputs; the loop
    // below drops it again when it is already listed. With codes F and N and current F, the six
    // entries shrink to five and F is selected at index 3; with current X, X stays as the sixth at
    // index 5.
    entries << current;
    QList<ShiftMatch> unique;
    for (const ShiftMatch &entry : std::as_const(entries))
        if (!unique.contains(entry))
            unique << entry;
    auto *box = new QComboBox(m_sentenceBox);
    box->setObjectName(key);
    box->setAccessibleName(isNext ? u"Folgender Dienst"_s : u"Dienst"_s);
    for (const ShiftMatch &entry : std::as_const(unique)) {
        box->addItem(shiftWord(entry, wording));
        // Gives each entry a stable key independent of its wording, for example
        // "custom-shift-NIGHT".
        box->setItemData(box->count() - 1, key + u"-"_s + shiftKey(entry), Qt::UserRole);
    }
    box->setCurrentIndex(int(unique.indexOf(current)));
    box->setEnabled(!b->m_save->isSaving());
    CustomRuleBuilder *builder = b;
    // activated fires only on a user's choice, so setting the index above reports nothing. The
    // handler holds its own copy of the list, which keeps the box's indexes valid even if the
    // inputs change later.
    connect(box, &QComboBox::activated, builder, [builder, unique, isNext](int index) {
        if (index < 0 || index >= unique.size())
            return;
        const ShiftMatch chosen = unique.at(index);
        builder->changed([chosen, isNext](CustomRuleValues &values) { (isNext ? values.next : values.shift) = chosen; });
    });
    m_sentence->addWidget(box);
}

void CustomRuleBuilder::RuleBody::periodBox()
{
    auto *box = new QComboBox(m_sentenceBox);
    box->setObjectName(u"custom-period"_s);
    box->setAccessibleName(u"Zeitraum"_s);
    // The handler maps the box index back through this list, and the initial selection below
    // assumes week at 0 and month at 1, so a change of order has to be made in both places.
    const QList<CustomRulePeriod> periods{CustomRulePeriod::Week, CustomRulePeriod::Month};
    for (CustomRulePeriod period : periods) {
        box->addItem(enumLabel(period));
        box->setItemData(box->count() - 1, u"custom-period-"_s + enumWire(period), Qt::UserRole);
    }
    box->setCurrentIndex(v.period == CustomRulePeriod::Week ? 0 : 1);
    box->setEnabled(!b->m_save->isSaving());
    CustomRuleBuilder *builder = b;
    connect(box, &QComboBox::activated, builder, [builder, periods](int index) {
        if (index < 0 || index >= periods.size())
            return;
        const CustomRulePeriod chosen = periods.at(index);
        builder->changed([chosen](CustomRuleValues &values) { values.period = chosen; });
    });
    m_sentence->addWidget(box);
}

// The chip does not decide what its click means: selected sets the initial state, and toggle
// carries out the change. A null toggle produces a chip that is shown but cannot be used.
ChoiceChip *CustomRuleBuilder::RuleBody::chip(QWidget *owner, QLayout *row, const QString &key, const QString &label,
                                              bool selected, ChoiceChip::Form form, std::function<void()> toggle)
{
    auto *c = new ChoiceChip(label, owner, form);
    c->setObjectName(key);
    c->setAccessibleName(label);
    c->setChecked(selected);
    c->setEnabled(!b->m_save->isSaving() && toggle != nullptr);
    CustomRuleBuilder *builder = b;
    connect(c, &QAbstractButton::clicked, builder, [builder, toggle] {
        // The enabled state dates from when the chip was made; this asks for the save state at the
        // moment of the click.
        if (builder->m_save->isSaving() || !toggle)
            return;
        toggle();
    });
    row->addWidget(c);
    return c;
}

// "… nur für": the qualifications the rule is limited to, unknown ones first (they can only be removed).
void CustomRuleBuilder::RuleBody::qualificationChips()
{
    CustomRuleBuilder *builder = b;
    // Names outside the known list are shown as their raw wire text and always checked. Their
    // click removes the name instead of toggling it, so once gone they are not offered again.
    for (const QString &value : v.allowed) {
        if (CustomRuleValues::knownQualifications().contains(value))
            continue;
        chip(m_sentenceBox, m_sentence, u"custom-only-"_s + value, value, true, ChoiceChip::Form::Filter,
             [builder, value] {
                 builder->changed([value](CustomRuleValues &values) { values.allowed.removeAll(value); });
             });
    }
    for (const QString &wire : CustomRuleValues::knownQualifications()) {
        chip(m_sentenceBox, m_sentence, u"custom-only-"_s + wire, qualificationLabel(wire), v.allowed.contains(wire),
             ChoiceChip::Form::Filter, [builder, wire] {
                 builder->changed([wire](CustomRuleValues &values) { values.allowed = toggledIn(values.allowed, wire); });
             });
    }
}

void CustomRuleBuilder::RuleBody::addSentence()
{
    m_sentenceBox = new QWidget(widget);
    m_sentenceBox->setObjectName(u"custom-sentence"_s);
    m_sentence = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, m_sentenceBox);
    m_sentence->setContentsMargins(0, 0, 0, 0);
    // A missing number counts as 0, which selects the plural: an empty field reads "freie Tage",
    // and only exactly 1 reads "freier Tag".
    const qint64 amountNumber = v.amountValue().value_or(0);
    const qint64 amount2Number = v.amount2Value().value_or(0);

    switch (v.ruleTemplate) {
    case CustomRuleTemplate::InRow:
        // The comma operator evaluates from left to right, so the parts enter the row in reading
        // order. Rearranging the calls rearranges the sentence.
        word(u"Höchstens"_s), amount(), shift(Wording::Plural), word(u"in Folge"_s);
        break;
    case CustomRuleTemplate::MinInRow:
        word(u"Mindestens"_s), amount(), shift(Wording::Plural), word(u"am Stück"_s);
        break;
    case CustomRuleTemplate::FreeAfterBlock:
        // The case after "Nach" depends on the count: 1 takes the singular, while 3 or an empty
        // field takes the dative plural.
        word(u"Nach"_s), amount(), shift(amountNumber == 1 ? Wording::Singular : Wording::DativePlural);
        word(u"in Folge mindestens"_s), amount2(), word(amount2Number == 1 ? u"freier Tag"_s : u"freie Tage"_s);
        break;
    case CustomRuleTemplate::NotAfter:
        // The box named first holds the shift that is ruled out (next); the main shift is the one
        // before it. Swapping the two would reverse the rule's meaning.
        word(u"Kein"_s), shiftBox(u"custom-next"_s, v.next, Wording::Singular, true);
        word(u"direkt nach"_s), shift(Wording::Singular);
        break;
    case CustomRuleTemplate::RestAfter:
        word(u"Nach"_s), shift(Wording::Singular), word(u"mindestens"_s), amount(), word(u"h frei"_s);
        break;
    case CustomRuleTemplate::PerPeriod:
        word(u"Höchstens"_s), amount(), shift(Wording::Plural), word(u"pro"_s), periodBox();
        break;
    case CustomRuleTemplate::MinPerPeriod:
        word(u"Mindestens"_s), amount(), shift(Wording::Plural), word(u"pro"_s), periodBox();
        break;
    case CustomRuleTemplate::MaxHoursPerPeriod:
        word(u"Höchstens"_s), amount(), word(u"h"_s), shift(Wording::DutyOrPlural), word(u"pro"_s), periodBox();
        break;
    case CustomRuleTemplate::FreeWeekends:
        word(u"Mindestens"_s), amount(), word(u"freie Wochenenden pro Monat"_s);
        break;
    case CustomRuleTemplate::MinFreeDaysPerPeriod:
        word(u"Mindestens"_s), amount(), word(amountNumber == 1 ? u"freier Tag"_s : u"freie Tage"_s);
        word(u"pro"_s), periodBox();
        break;
    case CustomRuleTemplate::NoSingleFreeDay:
    case CustomRuleTemplate::WeekendTogether:
        // These two templates have no values to fill in, so the finished sentence of the spec is
        // shown as a single label.
        word(v.spec().sentence());
        break;
    case CustomRuleTemplate::NotOnDays:
        // The sentence stops here because the days follow as chips below it, which buildRuleBody
        // adds for this template.
        word(u"Kein"_s), shift(Wording::Singular);
        break;
    case CustomRuleTemplate::OnlyQualified:
        shift(Wording::Plural), word(u"nur für"_s);
        qualificationChips();
        break;
    }
    column->addWidget(m_sentenceBox);
}

// Adds a line only for the fields the current template has, below the whole sentence rather than
// beside each field.
void CustomRuleBuilder::RuleBody::addFieldErrors()
{
    const CustomRuleTemplate tmpl = v.ruleTemplate;
    if (customRuleTemplateHasAmount(tmpl))
        addErrorLine(widget, column, u"custom-amount-error"_s,
                     b->fieldMessage(v.amountError(), b->m_submitted || !v.amountText.isEmpty(), u"amount"_s));
    if (customRuleTemplateHasAmount2(tmpl))
        addErrorLine(widget, column, u"custom-amount2-error"_s,
                     b->fieldMessage(v.amount2Error(), b->m_submitted || !v.amount2Text.isEmpty(), u"amount2"_s));
    // Here the flag is true from the start, unlike for the amounts.
    if (v.onlyQualified())
        addErrorLine(widget, column, u"custom-qualifications-error"_s,
                     b->fieldMessage(v.qualificationsError(), true, u"qualifications"_s));
}

// Weekdays and holidays are kept apart: the seven days toggle wire names in a list, while the
// holiday chip flips a flag of its own.
void CustomRuleBuilder::RuleBody::addDays()
{
    CustomRuleBuilder *builder = b;
    auto *days = new QWidget(widget);
    auto *dayRow = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, days);
    dayRow->setContentsMargins(0, 0, 0, 0);
    const QStringList &wires = CustomRuleValues::weekdayWires();
    for (int i = 0; i < wires.size(); ++i) {
        const QString wire = wires.at(i);
        chip(days, dayRow, u"custom-day-"_s + wire, kDayLabels.at(i), v.weekdays.contains(wire),
             ChoiceChip::Form::Filter, [builder, wire] {
                 builder->changed([wire](CustomRuleValues &values) { values.weekdays = toggledIn(values.weekdays, wire); });
             });
    }
    chip(days, dayRow, u"custom-day-HOLIDAY"_s, u"Feiertage"_s, v.holidays, ChoiceChip::Form::Filter, [builder] {
        builder->changed([](CustomRuleValues &values) { values.holidays = !values.holidays; });
    });
    column->addWidget(days);
    // With no text to go by, the flag depends on the submit alone.
    addErrorLine(widget, column, u"custom-days-error"_s, b->fieldMessage(v.daysError(), b->m_submitted, u"weekdays"_s));
}

// Returns the group, its column, the box that parents the chips and the row that arranges them.
// Callers put chips into the row and their error line into the column, so that it ends up beneath
// the chips.
std::tuple<QWidget *, QVBoxLayout *, QWidget *, FlowLayout *>
CustomRuleBuilder::RuleBody::chipGroup(const QString &caption)
{
    auto *group = new QWidget(widget);
    auto *groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(0, DesignTokens::kSpaceXs, 0, 0);
    groupColumn->setSpacing(DesignTokens::kSpaceXs);
    QLabel *captionLabel = plainLabel(caption, group, t.textSecondary());
    captionLabel->setFont(t.textStyle(TextRole::LabelMedium).withWeight(600).font());
    groupColumn->addWidget(captionLabel);
    auto *rowBox = new QWidget(group);
    auto *row = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, rowBox);
    row->setContentsMargins(0, 0, 0, 0);
    groupColumn->addWidget(rowBox);
    // The still empty group joins the body at once; whatever the caller adds later appears inside
    // it at this position.
    column->addWidget(group);
    return std::tuple{group, groupColumn, rowBox, row};
}

// "Gilt für": everyone, or the chosen qualifications.
void CustomRuleBuilder::RuleBody::addWho()
{
    CustomRuleBuilder *builder = b;
    auto [group, groupColumn, rowBox, row] = chipGroup(u"Gilt für"_s);
    // An empty list means everyone, so there is no separate flag. Taking away the last chosen
    // qualification therefore has the same effect as clicking "Alle".
    chip(rowBox, row, u"custom-who-all"_s, u"Alle"_s, v.who.isEmpty(), ChoiceChip::Form::Choice,
         [builder] { builder->changed([](CustomRuleValues &values) { values.who.clear(); }); });
    for (const QString &wire : CustomRuleValues::knownQualifications()) {
        chip(rowBox, row, u"custom-who-"_s + wire, qualificationLabel(wire), v.who.contains(wire),
             ChoiceChip::Form::Filter, [builder, wire] {
                 builder->changed([wire](CustomRuleValues &values) { values.who = toggledIn(values.who, wire); });
             });
    }
    // The same server key also feeds the error line of the sentence's own qualification chips.
    // buildRuleBody leaves this group out for that template, so the message does not appear twice.
    addErrorLine(group, groupColumn, u"custom-who-error"_s, b->serverError(u"qualifications"_s));
}

// "Gilt in": every station, the session's station, or (kept as it is) another one.
void CustomRuleBuilder::RuleBody::addWhere()
{
    CustomRuleBuilder *builder = b;
    auto [group, groupColumn, rowBox, row] = chipGroup(u"Gilt in"_s);
    // No station id stands for all stations. The name is cleared together with the id, so that no
    // name is left behind without its station.
    chip(rowBox, row, u"custom-where-all"_s, u"Alle Stationen"_s, !v.ruleStationId, ChoiceChip::Form::Choice, [builder] {
        builder->changed([](CustomRuleValues &values) {
            values.ruleStationId.reset();
            values.ruleStationName.reset();
        });
    });
    // Without a session station there is nothing to restrict the rule to, and the chip is left
    // out.
    if (b->m_inputs.stationId) {
        const qint64 id = *b->m_inputs.stationId;
        const std::optional<QString> name = b->m_inputs.stationName;
        chip(rowBox, row, u"custom-where-station"_s, u"Nur "_s + name.value_or(u"diese Station"_s),
             v.ruleStationId == id, ChoiceChip::Form::Choice, [builder, id, name] {
                 builder->changed([id, name](CustomRuleValues &values) {
                     values.ruleStationId = id;
                     values.ruleStationName = name;
                 });
             });
    }
    // Also true when the session has no station but the rule does, since an empty optional differs
    // from any id. A rule for station 7 in a session of station 3 gets this third chip, while in a
    // session of station 7 the chip above is checked instead.
    if (v.ruleStationId && v.ruleStationId != b->m_inputs.stationId) {
        // A rule bound to another station: shown, but never chosen again once left.
        const QString name = v.ruleStationName && !v.ruleStationName->isEmpty() ? *v.ruleStationName
                                                                                 : u"eine andere Station"_s;
        // The null toggle disables the chip: it shows the present binding, and the rule can only
        // leave it through one of the other chips.
        chip(rowBox, row, u"custom-where-other"_s, u"Nur "_s + name, true, ChoiceChip::Form::Choice, nullptr);
    }
    addErrorLine(group, groupColumn, u"custom-where-error"_s, b->serverError(u"stationId"_s));
}

// The RuleBody lives on the stack just for the assembly; only its widget outlives the call.
QWidget *CustomRuleBuilder::buildRuleBody()
{
    RuleBody body(this);
    body.addSentence();
    body.addFieldErrors();
    if (m_values.ruleTemplate == CustomRuleTemplate::NotOnDays)
        body.addDays();
    // A rule of the qualified-only template already names its qualifications in the sentence, so
    // asking whom it covers is skipped.
    if (!m_values.onlyQualified())
        body.addWho();
    body.addWhere();
    return body.widget;
}
