/*
 * Builds the panel that narrows a rule to certain minimum times, days, people and kinds of shift,
 * and turns the same conditions into one line of text. The controls start from m_draft, write each
 * edit straight back into it and then call changed(). Folding goes through setConditionsOpen,
 * whether the user clicks the header, buildConditions sets the first state or openConditionsFor
 * reacts to messages, so that header, arrow, summary and body agree. It needs the widgets made by
 * buildConditions and reads the summary from m_draft.
 */
#include "features/admin/accrual_rules/accrual_rule_editor.h"

#include "features/admin/accrual_rules/accrual_rule_editor_parts.h"

#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_button.h"
#include "core/widgets/divider.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "features/admin/staffing/day_filter_editor.h"
#include "features/admin/staffing/staffing_rule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Messages on these keys belong to the conditions section.
const QStringList kAccrualConditionKeys{u"minMinutes"_s, u"weekdays"_s, u"monthlyCapMinutes"_s};

// Blank text and text that does not parse both give none, so a half-typed duration drops out of
// the summary instead of showing a wrong value.
std::optional<qint64> typedConditionMinutes(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<int> minutes = parseDurationInput(text.trimmed());
    return minutes ? std::optional<qint64>(*minutes) : std::nullopt;
}

} // namespace

// Works on the draft as typed, not on a saved rule. A minimum of 6:00 and a cap of 20:00, with the
// rest unrestricted, give "mind. 6:00 h · höchstens 20:00 h im Monat". A condition adds a part
// only where it restricts something, so an empty list means the rule applies to everyone.
QString accrualConditionText(const AccrualRuleDraft &draft)
{
    QStringList parts;
    // A minimum of zero excludes no shift and is left out.
    if (const std::optional<qint64> min = typedConditionMinutes(draft.min); min && *min > 0)
        parts << u"mind. "_s + formatMinutes(*min, {.withUnit = true});
    if (!(draft.days == StaffingDays::everyDay()))
        parts << staffingDayLabel(draft.days);
    if (draft.nschgEligible == AnyYesNo::Yes)
        parts << u"mit NSchG-Anspruch"_s;
    else if (draft.nschgEligible == AnyYesNo::No)
        parts << u"ohne NSchG-Anspruch"_s;
    QStringList qualifications;
    // Walks the fixed list instead of the chosen set, because a QSet has no stable order and the
    // names would otherwise swap places.
    for (const Qualification q : AccrualRuleDraft::knownQualifications()) {
        if (draft.qualifications.contains(q))
            qualifications << enumLabel(q);
    }
    if (!qualifications.isEmpty())
        parts << (qualifications + draft.unknownQualifications).join(u'/');
    if (draft.additional == AnyYesNo::Yes)
        parts << u"nur Zusatzdienste"_s;
    else if (draft.additional == AnyYesNo::No)
        parts << u"ohne Zusatzdienste"_s;
    if (!draft.includeCustom)
        parts << u"ohne eigene Zeiten"_s;
    // Unlike the minimum, a cap that parses to zero is still listed.
    if (const std::optional<qint64> cap = typedConditionMinutes(draft.cap))
        parts << u"höchstens "_s + formatMinutes(*cap, {.withUnit = true}) + u" im Monat"_s;
    return parts.isEmpty() ? u"Keine – gilt für alle Personen und Tage"_s : parts.join(u" · "_s);
}

// The section starts without a parent; buildForm adds it to the form's layout, which takes it
// over. The initial fold is applied last, since setConditionsOpen touches the header, summary,
// arrow and body without null checks.
QWidget *AccrualRuleEditor::buildConditions()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *section = cardFrame(u"accrual-conditions"_s, nullptr, tokens.canvas(), tokens.border());
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header: title, the conditions in one line and the arrow; a click folds the panel.
    m_conditionsHeader = new ContentButton(section);
    m_conditionsHeader->setObjectName(u"accrual-conditions-toggle"_s);
    m_conditionsHeader->setCheckable(true);
    m_conditionsHeader->setFlat(true);
    m_conditionsHeader->setCursor(Qt::PointingHandCursor);
    m_conditionsHeader->setAccessibleName(u"Bedingungen"_s);
    m_conditionsHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *headerRow = new QHBoxLayout(m_conditionsHeader);
    headerRow->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM,
                                  DesignTokens::kSpaceS);
    headerRow->setSpacing(DesignTokens::kSpaceM);
    auto *headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(DesignTokens::kSpaceXxs);
    headerTexts->addWidget(plainLabel(u"Bedingungen"_s, m_conditionsHeader, tokens.textPrimary(), 14, true));
    m_conditionsSummary = plainLabel(QString(), m_conditionsHeader, tokens.textSecondary(), 12);
    m_conditionsSummary->setObjectName(u"accrual-conditions-summary"_s);
    headerTexts->addWidget(m_conditionsSummary);
    headerRow->addLayout(headerTexts, 1);
    m_conditionsChevron = new QLabel(m_conditionsHeader);
    m_conditionsChevron->setFixedSize(22, 22);
    headerRow->addWidget(m_conditionsChevron, 0, Qt::AlignVCenter);
    // Lets clicks on the texts and the arrow reach the button beneath. It has to follow the
    // creation of the last label, as findChildren sees only those that already exist.
    for (QLabel *label : m_conditionsHeader->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // toggled also fires when code changes the check state, which is why the setChecked calls on
    // this header run under a signal blocker.
    connect(m_conditionsHeader, &QPushButton::toggled, this, [this](bool open) { setConditionsOpen(open); });
    column->addWidget(m_conditionsHeader);

    // Collapsed, the content stays alive and keeps what was typed.
    m_conditionsBody = new QWidget(section);
    auto *body = new QVBoxLayout(m_conditionsBody);
    body->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    body->setSpacing(DesignTokens::kSpaceM);
    body->addWidget(divider(Qt::Horizontal));
    // The cast gives both branches of the conditional one common type.
    auto *limits = m_wide ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    limits->setSpacing(DesignTokens::kSpaceM);
    // Label and hint follow the trigger chosen at this moment; the section is built after the
    // trigger, so the draft is the only source needed.
    DurationFieldOptions minimum = accrualMinimumOptions(m_draft.trigger == AccrualTrigger::TimeWindow);
    minimum.onChanged = [this](const QString &text) {
        m_draft.min = text;
        changed(u"minMinutes"_s);
    };
    m_min = new DurationFormField(std::move(minimum), m_conditionsBody);
    m_min->lineEdit()->setObjectName(u"accrual-min"_s);
    m_min->setText(m_draft.min);
    m_cap = new DurationFormField({.label = u"Monatsobergrenze je Person"_s, .hint = u"Leer = keine"_s, .required = false,
                                   .validator = accrualNoCheck,
                                   .onChanged = [this](const QString &text) {
                                       m_draft.cap = text;
                                       changed(u"monthlyCapMinutes"_s);
                                   }},
                                  m_conditionsBody);
    m_cap->lineEdit()->setObjectName(u"accrual-cap"_s);
    m_cap->setText(m_draft.cap);
    limits->addWidget(m_min, 1);
    limits->addWidget(m_cap, 1);
    body->addLayout(limits);

    m_days = new DayFilterEditor(u"accrual"_s, m_draft.days, std::nullopt, m_conditionsBody);
    connect(m_days, &DayFilterEditor::daysChanged, this, [this](const StaffingDays &days) {
        m_draft.days = days;
        changed(u"weekdays"_s);
    });
    QWidget *choices = buildConditionChoices(m_conditionsBody);
    if (m_wide) {
        // Two columns: the days, and the other choices beside them.
        auto *columns = new QHBoxLayout;
        columns->setSpacing(DesignTokens::kSpaceL);
        columns->addWidget(m_days, 1, Qt::AlignTop);
        columns->addWidget(choices, 1, Qt::AlignTop);
        body->addLayout(columns);
    } else {
        body->addWidget(m_days);
        body->addWidget(choices);
    }
    column->addWidget(m_conditionsBody);

    {
        const QSignalBlocker blocker(m_conditionsHeader);
        m_conditionsHeader->setChecked(m_state.conditionsOpen);
    }
    // Called explicitly because an unchecked button emits nothing on setChecked(false), and a
    // closed section would then keep its body visible and its summary empty.
    setConditionsOpen(m_state.conditionsOpen);
    return section;
}

QWidget *AccrualRuleEditor::buildConditionChoices(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    // Serves both three-way choices; the member pointer says which draft field a choice writes.
    // labels must hold three texts in the order any, yes, no. Picking "nur Zusatzdienste", for
    // example, stores AnyYesNo::Yes in additional. The inner handler captures by value because it
    // runs long after this function has returned.
    const auto anyYesNo = [this, box, column](const QString &prefix, const QString &title, AnyYesNo selected,
                                              const QStringList &labels, AnyYesNo AccrualRuleDraft::*field) {
        column->addWidget(accrualSectionTitle(title, box));
        column->addWidget(new SegmentedChoice(prefix,
                                              {{enumWire(AnyYesNo::Any), labels[0]},
                                               {enumWire(AnyYesNo::Yes), labels[1]},
                                               {enumWire(AnyYesNo::No), labels[2]}},
                                              enumWire(selected),
                                              [this, field](const QString &wire) {
                                                  m_draft.*field = accrualChosenValue<AnyYesNo>(wire);
                                                  changed();
                                              },
                                              SegmentedChoice::Width::Full, box));
    };
    anyYesNo(u"accrual-nschg"_s, u"NSchG-Anspruch"_s, m_draft.nschgEligible, {u"egal"_s, u"mit"_s, u"ohne"_s},
             &AccrualRuleDraft::nschgEligible);

    column->addWidget(accrualSectionTitle(u"Qualifikationen (keine Auswahl = alle)"_s, box));
    auto *quals = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS);
    // Only known qualifications get a chip; the draft's unknownQualifications are not touched
    // here.
    for (const Qualification q : AccrualRuleDraft::knownQualifications()) {
        auto *chip = new ChoiceChip(enumLabel(q), box, ChoiceChip::Form::Filter);
        chip->setObjectName(u"accrual-qualification-"_s + enumWire(q));
        chip->setChecked(m_draft.qualifications.contains(q));
        // clicked reports the user's clicks but not the setChecked above, so filling the chip does
        // not count as a change. The void casts give both arms one type, as insert and remove
        // return different ones.
        connect(chip, &QAbstractButton::clicked, this, [this, q](bool on) {
            QSet<Qualification> next = m_draft.qualifications;
            on ? (void)next.insert(q) : (void)next.remove(q);
            m_draft.qualifications = next;
            changed();
        });
        quals->addWidget(chip);
    }
    column->addLayout(quals);
    anyYesNo(u"accrual-additional"_s, u"Zusatzdienste"_s, m_draft.additional,
             {u"egal"_s, u"nur Zusatzdienste"_s, u"keine"_s}, &AccrualRuleDraft::additional);
    auto *custom = new SwitchRow(u"Eigene Zeiten zählen mit"_s, u"Einträge ohne Dienstart, z. B. 19:00–07:30."_s,
                                 m_draft.includeCustom, box);
    custom->setObjectName(u"accrual-custom"_s);
    connect(custom, &SwitchRow::toggled, this, [this](bool on) {
        m_draft.includeCustom = on;
        changed();
    });
    column->addWidget(custom);
    return box;
}

void AccrualRuleEditor::setConditionsOpen(bool open)
{
    m_state.conditionsOpen = open;
    // After a click the button already has the new state. When code opens the section it does not,
    // and the blocker keeps toggled from running this method a second time.
    if (m_conditionsHeader->isChecked() != open) {
        const QSignalBlocker blocker(m_conditionsHeader);
        m_conditionsHeader->setChecked(open);
    }
    m_conditionsChevron->setPixmap(
        iconPixmap(open ? Icon::KeyboardArrowUp : Icon::KeyboardArrowDown, DesignTokens::of(this).textSecondary(), 22,
                   devicePixelRatioF()));
    // The summary is read afresh at each fold, and the same text becomes the header's accessible
    // description, so a screen reader can announce the conditions of a closed section.
    m_conditionsSummary->setText(accrualConditionText(m_draft));
    m_conditionsHeader->setAccessibleDescription(m_conditionsSummary->text());
    m_conditionsBody->setVisible(open);
}

// Brings messages into view that would otherwise sit in a folded section. It only opens: {"name",
// "weekdays"} unfolds the panel, while {"name"} leaves it as it is.
void AccrualRuleEditor::openConditionsFor(const QStringList &keys)
{
    if (std::any_of(keys.cbegin(), keys.cend(), [](const QString &key) { return kAccrualConditionKeys.contains(key); }))
        setConditionsOpen(true);
}
