#include "features/admin/staffing/staffing_rule_editor.h"

#include "core/models/custom_time.h"
#include "core/models/wire_enum.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/number_stepper.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "features/admin/staffing/day_filter_editor.h"
#include "features/admin/staffing/staffing_load.h"
#include "features/admin/staffing/staffing_preview.h"
#include "features/admin/staffing/staffing_sentence.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStaffingStepperHeight = 38;
constexpr int kStaffingStepperTallHeight = DesignTokens::kTouchTarget;
constexpr int kStaffingStepperCompactButton = 30;
constexpr int kStaffingLabelLength = 150;
constexpr qreal kStaffingTypeIconMinWidth = 28;
constexpr qreal kStaffingEditorTitleSize = 16;
constexpr qreal kStaffingHeadingSize = 13;

const QString kWindowStartDefault = u"07:00"_s;
const QString kWindowEndDefault = u"19:30"_s;

// "atLeast" of "StaffingBound.atLeast": the member name the control keys end in.
QString staffingMemberName(const QString &debugText)
{
    return debugText.section(u'.', 1);
}

// A fixed word of the sentence, as high as the chips beside it so that it reads on their middle.
QLabel *staffingWord(const QString &text, QWidget *parent, bool tall, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setMinimumHeight(tall ? kStaffingStepperTallHeight : kStaffingStepperHeight);
    label->setFont(roleFont(TextRole::BodyLarge, 15, bold ? 700 : 400));
    return label;
}

QLabel *staffingHeading(const QString &text, qreal size, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(roleFont(TextRole::TitleSmall, size, 600));
    return label;
}

ErrorLine *staffingErrorLine(const QString &key, QWidget *parent)
{
    auto *line = new ErrorLine(ErrorLine::Look::Field, parent);
    line->setObjectName(key);
    return line;
}

bool isWindowRule(const StaffingRuleDraft &draft)
{
    return draft.target == StaffingTarget::Window;
}

// The whole number of a draft's text that the target phrase is counted with.
std::optional<qint64> targetNumber(const StaffingRuleDraft &draft)
{
    return draft.effectiveBound() == StaffingBound::Range ? draft.upper() : draft.count();
}

QList<StaffingMenuItem> boundItems(const StaffingRuleDraft &draft, const QString &keyPrefix)
{
    QList<StaffingMenuItem> items;
    for (const StaffingBound bound : StaffingBound::all()) {
        if (bound == StaffingBound::Range && !draft.offersRange)
            continue;
        const QString member = staffingMemberName(bound.debugText());
        items.append({.value = member, .label = bound.label(), .key = keyPrefix + member,
                      .current = bound == draft.effectiveBound()});
    }
    return items;
}

std::optional<StaffingBound> boundOf(const QString &member)
{
    for (const StaffingBound bound : StaffingBound::all()) {
        if (staffingMemberName(bound.debugText()) == member)
            return bound;
    }
    return std::nullopt;
}

void setStepperMetrics(NumberStepper *stepper, bool tall, bool compact)
{
    stepper->setMetrics(tall ? kStaffingStepperTallHeight : kStaffingStepperHeight,
                        compact ? kStaffingStepperCompactButton : 0);
}

NumberStepper *staffingStepper(const QString &key, const QString &name, qint64 floor, QWidget *parent)
{
    return new NumberStepper({.key = key, .floor = floor, .accessibleName = name}, parent);
}

// Qualifications in their order, without the unknown one.
QList<Qualification> knownQualifications()
{
    return {Qualification::Dgkp, Qualification::Pfa, Qualification::Pa, Qualification::Student, Qualification::Other};
}

QString qualificationEntry(Qualification qualification)
{
    const bool orHigher = qualification == Qualification::Pfa || qualification == Qualification::Pa;
    return u"nur "_s + enumLabel(qualification) + (orHigher ? u" oder höher"_s : QString());
}

} // namespace

QList<StaffingMenuItem> staffingTargetItems(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types,
                                            std::optional<qint64> n, bool offerWindow, bool codes)
{
    QString current;
    switch (draft.target) {
    case StaffingTarget::Window: current = u"window"_s; break;
    case StaffingTarget::Category: current = u"category-"_s + enumWire(draft.countCategory); break;
    case StaffingTarget::ShiftType:
        current = draft.shiftTypeId ? u"type-"_s + QString::number(*draft.shiftTypeId) : QString();
        break;
    }
    QList<StaffingMenuItem> items;
    const auto add = [&](const QString &value, const QString &label, const QString &key,
                         std::optional<ShiftTypeDto> type = std::nullopt) {
        items.append({.value = value, .label = label, .key = key, .type = std::move(type), .current = value == current});
    };
    for (const ShiftTypeDto &type : types) {
        const QString id = QString::number(type.id);
        add(u"type-"_s + id, codes ? type.name : staffingTypePhrase(type.name, n), u"staffing-target-type-"_s + id, type);
    }
    add(u"category-DAY"_s, codes ? u"Alle Tagdienste"_s : u"Personen im Tagdienst"_s, u"staffing-target-category"_s);
    if (draft.target == StaffingTarget::Category && draft.countCategory == ShiftCategory::Night) {
        add(u"category-NIGHT"_s, codes ? u"Alle Nachtdienste"_s : u"Personen im Nachtdienst"_s,
            u"staffing-target-category-night"_s);
    }
    if (offerWindow)
        add(u"window"_s, u"Zeitfenster …"_s, u"staffing-target-window"_s);
    return items;
}

void setStaffingTarget(QList<StaffingRuleDraftPtr> drafts, const QString &value,
                       const StaffingChangeReport &report)
{
    for (const StaffingRuleDraftPtr &draft : std::as_const(drafts)) {
        if (value == u"window"_s) {
            draft->target = StaffingTarget::Window;
            if (draft->startInput.trimmed().isEmpty())
                draft->startInput = kWindowStartDefault;
            if (draft->endInput.trimmed().isEmpty())
                draft->endInput = kWindowEndDefault;
        } else if (value.startsWith(u"category-"_s)) {
            draft->target = StaffingTarget::Category;
            draft->countCategory = value == u"category-NIGHT"_s ? ShiftCategory::Night : ShiftCategory::Day;
            draft->countCategoryWire.reset();
        } else {
            bool ok = false;
            const qint64 id = value.mid(5).toLongLong(&ok);
            draft->target = StaffingTarget::ShiftType;
            draft->shiftTypeId = ok ? std::optional<qint64>(id) : std::nullopt;
        }
        if (report)
            report(draft, u"shiftTypeId"_s);
    }
}

void setStaffingBound(const StaffingRuleDraftPtr &draft, StaffingBound bound, const StaffingChangeReport &report)
{
    if (bound == StaffingBound::Range && !draft->upper())
        draft->maxInput = QString::number(draft->count().value_or(1) + 1);
    if (bound == StaffingBound::AtLeast) {
        const std::optional<qint64> count = draft->count();
        if (!count || *count < 1)
            draft->countInput = u"1"_s;
    }
    draft->bound = bound;
    if (report)
        report(draft, u"maxCount"_s);
}

void changeAllStaffingDrafts(QList<StaffingRuleDraftPtr> drafts, const QString &key,
                             const std::function<void(StaffingRuleDraft &)> &change,
                             const StaffingChangeReport &report)
{
    for (const StaffingRuleDraftPtr &draft : std::as_const(drafts)) {
        change(*draft);
        if (report)
            report(draft, key);
    }
}

// ---------------------------------------------------------------------------
// The dependency group: the head line, one line per draft, "Zeile" and the helper.

class StaffingDependencyLine final : public QFrame {
public:
    StaffingDependencyLine(StaffingRuleEditor *editor, StaffingRuleDraftPtr draft, QWidget *parent);

    void refresh();
    [[nodiscard]] const StaffingRuleDraftPtr &draft() const { return m_draft; }

private:
    // A few controls as one row that never breaks.
    QWidget *unit(const QList<QWidget *> &widgets);
    [[nodiscard]] std::optional<QString> countError() const;

    StaffingRuleEditor *m_editor;
    StaffingRuleDraftPtr m_draft;
    QString m_key;
    NumberStepper *m_when = nullptr;
    QLabel *m_whenCode = nullptr;
    StaffingMenuChip *m_bound = nullptr;
    NumberStepper *m_count = nullptr;
    NumberStepper *m_upper = nullptr;
    QLabel *m_targetCode = nullptr;
    QToolButton *m_remove = nullptr;
    ErrorLine *m_whenError = nullptr;
    ErrorLine *m_countError = nullptr;
};

class StaffingDependencyView final : public QWidget {
public:
    StaffingDependencyView(StaffingRuleEditor *editor, QWidget *parent);

    void refresh();

private:
    StaffingRuleEditor *m_editor;
    StaffingMenuChip *m_target;
    StaffingMenuChip *m_when;
    StaffingMenuChip *m_days;
    ErrorLine *m_headError;
    QList<StaffingDependencyLine *> m_lines;
    QPushButton *m_add;
    QLabel *m_helper;
};

// ---------------------------------------------------------------------------

struct StaffingRuleEditor::Sentence {
    StaffingMenuChip *bound = nullptr;
    NumberStepper *count = nullptr;
    NumberStepper *upper = nullptr;
    StaffingMenuChip *target = nullptr;
    StaffingMenuChip *days = nullptr;
    ErrorLine *targetError = nullptr;
    ErrorLine *countError = nullptr;
    ErrorLine *upperError = nullptr;
    QLabel *helper = nullptr;
    ClockTimeField *start = nullptr;
    ClockTimeField *end = nullptr;
    QLabel *windowText = nullptr;
};

struct StaffingRuleEditor::Options {
    FieldFrame *qualificationField = nullptr;
    QComboBox *qualification = nullptr;
    QStringList qualificationLabels;
    DayFilterEditor *dayFilter = nullptr;
    QVBoxLayout *notesSlot = nullptr;
    std::optional<QList<StaffingHolidayNote>> notes;
    QWidget *conditionPart = nullptr;
    FieldFrame *conditionField = nullptr;
    QComboBox *condition = nullptr;
    QList<qint64> conditionTypes;
    FieldFrame *labelField = nullptr;
    QLineEdit *label = nullptr;
};

StaffingRuleEditor::StaffingRuleEditor(StaffingRuleEditorInputs inputs, QWidget *parent)
    : QFrame(parent), m_inputs(std::move(inputs))
{
    Q_ASSERT(!m_inputs.drafts.isEmpty());
    setObjectName(u"staffing-editor"_s);
    setStyleSheet(u"QFrame#staffing-editor { %1 }"_s.arg(DesignTokens::of(this).cardDecoration().styleSheet()));
    build();
}

StaffingRuleEditor::~StaffingRuleEditor() = default;

QString StaffingRuleEditor::identityOf(const QList<StaffingRuleDraftPtr> &drafts)
{
    return drafts.isEmpty() ? u"staffing-editor"_s : u"staffing-editor-"_s + QString::number(drafts.first()->key);
}

QString StaffingRuleEditor::identity() const
{
    return identityOf(m_inputs.drafts);
}

void StaffingRuleEditor::setInputs(StaffingRuleEditorInputs inputs)
{
    Q_ASSERT(!inputs.drafts.isEmpty());
    const bool narrowChanged = inputs.narrow != m_inputs.narrow;
    m_inputs = std::move(inputs);
    if (narrowChanged) {
        // Heights and the cards' arrangement: everything is made again.
        ContentSlot(layout()).clear();
        delete layout();
        m_sentence.reset();
        m_options.reset();
        m_dependency = nullptr;
        m_sentencePart = nullptr;
        build();
        return;
    }
    refresh();
}

std::optional<QString> StaffingRuleEditor::errorAt(const StaffingRuleDraft &draft, const QString &key) const
{
    if (!m_inputs.errorAt)
        return std::nullopt;
    std::optional<QString> message = m_inputs.errorAt(draft, key);
    if (message && message->isEmpty())
        return std::nullopt;
    return message;
}

bool StaffingRuleEditor::hasHiddenError() const
{
    QStringList keys{u"weekdays"_s, u"qualification"_s, u"label"_s};
    if (!m_inputs.dependency)
        keys << u"whenShiftTypeId"_s << u"whenCount"_s;
    for (const StaffingRuleDraftPtr &draft : std::as_const(m_inputs.drafts)) {
        for (const QString &key : std::as_const(keys)) {
            if (errorAt(*draft, key))
                return true;
        }
    }
    return false;
}

bool StaffingRuleEditor::moreOptionsOpen() const
{
    return m_expanded || hasHiddenError() || StaffingDayPreset::of(rule()->days) == StaffingDayPreset::Custom;
}

void StaffingRuleEditor::edit(const std::function<void(const StaffingChangeReport &)> &change)
{
    QPointer<StaffingRuleEditor> self(this);
    // A copy: the caller's report may hand this editor new inputs or replace it.
    const StaffingChangeReport report = m_inputs.changed;
    change(report);
    if (self)
        refresh();
}

QString StaffingRuleEditor::sentenceStructure() const
{
    if (m_inputs.dependency) {
        QString structure = u"dependency"_s;
        for (const StaffingRuleDraftPtr &draft : std::as_const(m_inputs.drafts))
            structure += u' ' + QString::number(draft->key) + (draft->effectiveBound() == StaffingBound::Range ? u"r"_s : u""_s);
        return structure;
    }
    const StaffingRuleDraft &draft = *rule();
    return QString::number(draft.key) + (isWindowRule(draft) ? u" window"_s : u""_s)
           + (draft.effectiveBound() == StaffingBound::Range ? u" range"_s : u""_s);
}

void StaffingRuleEditor::build()
{
    m_builtNarrow = m_inputs.narrow;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceM);

    column->addWidget(staffingHeading(u"Die Regel"_s, kStaffingEditorTitleSize, this));
    m_sentenceSlot = new QVBoxLayout;
    m_sentenceSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_sentenceSlot);
    // Made first, so that the focus chain follows the reading order.
    m_sentenceStructure = sentenceStructure();
    if (m_inputs.dependency) {
        m_dependency = new StaffingDependencyView(this, nullptr);
        m_sentencePart = ContentSlot(m_sentenceSlot).replace<QWidget>(m_dependency);
    } else {
        buildSentence();
    }
    m_generalErrors = new QVBoxLayout;
    m_generalErrors->setContentsMargins(0, 0, 0, 0);
    m_generalErrors->setSpacing(DesignTokens::kSpaceXs);
    column->addLayout(m_generalErrors);

    column->addWidget(divider(Qt::Horizontal));
    column->addWidget(staffingHeading(u"Wenn die Grenze erreicht ist"_s, kStaffingHeadingSize, this));
    m_effectNote = plainLabel(QString(), this, DesignTokens::of(this).textSecondary());
    m_effectNote->setObjectName(u"staffing-effect-note"_s);
    column->addWidget(m_effectNote);
    m_effectCards = new QWidget(this);
    QBoxLayout *cards = m_inputs.narrow ? static_cast<QBoxLayout *>(new QVBoxLayout(m_effectCards))
                                        : static_cast<QBoxLayout *>(new QHBoxLayout(m_effectCards));
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(DesignTokens::kSpaceS);
    m_blockCard = new StaffingEffectCard(u"staffing-effect-block"_s, u"Eintragen sperren"_s,
                                         u"Mitarbeiter sehen „voll“. Die Leitung darf trotzdem."_s, m_effectCards);
    m_warnCard = new StaffingEffectCard(u"staffing-effect-warn"_s, u"Nur warnen"_s,
                                        u"Eintrag möglich, der Tag wird im Plan markiert."_s, m_effectCards);
    for (StaffingEffectCard *card : {m_blockCard, m_warnCard}) {
        cards->addWidget(card, 1);
        const bool blocking = card == m_blockCard;
        connect(card, &QAbstractButton::clicked, this, [this, blocking] {
            edit([this, blocking](const StaffingChangeReport &report) {
                const StaffingRuleDraftPtr draft = rule();
                draft->blocking = blocking;
                if (report)
                    report(draft, u"blocking"_s);
            });
        });
    }
    column->addWidget(m_effectCards);

    column->addWidget(divider(Qt::Horizontal));
    auto *bar = new ContentButton(this);
    bar->setObjectName(u"staffing-more"_s);
    setThemeVariant(bar, ThemeVariant::TextButton);
    bar->setMinimumHeight(DesignTokens::kTouchTarget);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(DesignTokens::kSpaceS, 0, DesignTokens::kSpaceS, 0);
    barRow->setSpacing(DesignTokens::kSpaceXs);
    // The whole list, on two lines where one is too narrow.
    auto *barText = new QLabel(bar);
    barText->setTextFormat(Qt::PlainText);
    barText->setWordWrap(true);
    barText->setObjectName(u"staffing-more-text"_s);
    barText->setFont(roleFont(TextRole::LabelLarge, 14, 600));
    setTextColor(barText, DesignTokens::of(this).primaryButton());
    barText->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *barArrow = new QLabel(bar);
    barArrow->setObjectName(u"staffing-more-arrow"_s);
    barArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    barRow->addWidget(barText, 1);
    barRow->addWidget(barArrow);
    connect(bar, &QPushButton::clicked, this, [this] {
        m_expanded = !moreOptionsOpen();
        refresh();
    });
    m_moreBar = bar;
    column->addWidget(bar);

    m_optionsPart = new QWidget(this);
    m_optionsPart->setObjectName(u"staffing-more-options"_s);
    column->addWidget(m_optionsPart);
    buildOptions();
    column->addStretch(1);
    refresh();
}

void StaffingRuleEditor::refresh()
{
    const QString structure = sentenceStructure();
    if (!m_sentencePart || structure != m_sentenceStructure) {
        const QPointer<QWidget> anchor = tabStopBefore(m_sentencePart);
        const bool first = !m_sentencePart;
        m_sentenceStructure = structure;
        m_sentence.reset();
        m_dependency = nullptr;
        if (m_inputs.dependency) {
            m_dependency = new StaffingDependencyView(this, nullptr);
            m_sentencePart = ContentSlot(m_sentenceSlot).replace<QWidget>(m_dependency);
        } else {
            buildSentence();
        }
        // At once, not after the next event: the caller may read or focus it right away.
        m_sentencePart->show();
        if (!first)
            fixTabOrder(anchor);
    }
    if (m_dependency)
        m_dependency->refresh();
    else
        refreshSentence();
    refreshGeneralErrors();
    refreshEffect();

    const bool windowRule = !m_inputs.dependency && isWindowRule(*rule());
    const bool open = moreOptionsOpen();
    auto *barText = m_moreBar->findChild<QLabel *>(u"staffing-more-text"_s);
    const QString text = u"Mehr Optionen"_s
                         + (m_inputs.dependency || windowRule ? u": Qualifikation, Feiertage"_s
                                                              : u": Qualifikation, Feiertage, Bedingung"_s);
    barText->setText(text);
    m_moreBar->setAccessibleName(text);
    auto *barArrow = m_moreBar->findChild<QLabel *>(u"staffing-more-arrow"_s);
    barArrow->setPixmap(iconPixmap(open ? Icon::KeyboardArrowUp : Icon::KeyboardArrowDown,
                                   DesignTokens::of(this).primaryButton(), DesignTokens::kIconL, devicePixelRatioF()));
    m_optionsPart->setVisible(open);
    refreshOptions();
    applyEnabled();
}

QWidget *StaffingRuleEditor::tabStopBefore(QWidget *part) const
{
    if (!part)
        return nullptr;
    QWidget *first = nullptr;
    for (QWidget *w : part->findChildren<QWidget *>()) {
        if (w->focusPolicy() & Qt::TabFocus) {
            first = w;
            break;
        }
    }
    if (!first)
        return nullptr;
    for (QWidget *w = first->previousInFocusChain(); w && w != first; w = w->previousInFocusChain()) {
        if (w->isWindow())
            return nullptr;  // the part starts the window
        if (!part->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

void StaffingRuleEditor::fixTabOrder(QWidget *anchor)
{
    // A part made again joins the focus chain at the window's end; this puts it
    // back after the tab stop that preceded the old part, and the rest after it.
    QList<QWidget *> chain;
    if (anchor)
        chain << anchor;
    const auto focusable = [&chain](QWidget *root) {
        if (!root)
            return;
        for (QWidget *w : root->findChildren<QWidget *>()) {
            if (w->focusPolicy() & Qt::TabFocus && !qobject_cast<QLabel *>(w))
                chain << w;
        }
    };
    focusable(m_sentencePart);
    focusable(m_effectCards);
    chain << m_moreBar;
    focusable(m_optionsPart);
    for (qsizetype i = 1; i < chain.size(); ++i) {
        if (chain.at(i - 1) && chain.at(i) && chain.at(i - 1)->window() == chain.at(i)->window())
            QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    }
}

void StaffingRuleEditor::applyEnabled()
{
    const bool enabled = m_inputs.enabled;
    for (QWidget *part : {m_sentencePart, m_effectCards, m_optionsPart}) {
        if (part)
            part->setEnabled(enabled);
    }
}

void StaffingRuleEditor::buildSentence()
{
    auto sentence = std::make_unique<Sentence>();
    auto *part = new QWidget;
    part->setObjectName(u"staffing-sentence"_s);
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    const StaffingRuleDraft &draft = *rule();

    auto *line = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS);
    sentence->bound = new StaffingMenuChip(u"staffing-bound"_s, part);
    line->addWidget(sentence->bound);
    sentence->count = staffingStepper(u"staffing-count"_s, u"Anzahl"_s, draft.countFloor(), part);
    connect(sentence->count, &NumberStepper::edited, this, [this](const QString &text) {
        edit([this, text](const StaffingChangeReport &report) {
            rule()->countInput = text;
            if (report)
                report(rule(), u"minCount"_s);
        });
    });
    line->addWidget(sentence->count);
    if (draft.effectiveBound() == StaffingBound::Range) {
        line->addWidget(staffingWord(u"bis"_s, part, m_inputs.narrow));
        sentence->upper = staffingStepper(u"staffing-upper"_s, u"Höchstanzahl"_s, 1, part);
        connect(sentence->upper, &NumberStepper::edited, this, [this](const QString &text) {
            edit([this, text](const StaffingChangeReport &report) {
                rule()->maxInput = text;
                if (report)
                    report(rule(), u"maxCount"_s);
            });
        });
        line->addWidget(sentence->upper);
    }
    sentence->target = new StaffingMenuChip(u"staffing-target"_s, part);
    line->addWidget(sentence->target);
    line->addWidget(staffingWord(u"an"_s, part, m_inputs.narrow));
    sentence->days = new StaffingMenuChip(u"staffing-days"_s, part);
    line->addWidget(sentence->days);
    column->addLayout(line);

    sentence->targetError = staffingErrorLine(u"staffing-target-error"_s, part);
    sentence->countError = staffingErrorLine(u"staffing-count-error"_s, part);
    column->addWidget(sentence->targetError);
    column->addWidget(sentence->countError);
    if (sentence->upper) {
        sentence->upperError = staffingErrorLine(u"staffing-upper-error"_s, part);
        column->addWidget(sentence->upperError);
    }
    sentence->helper = plainLabel(QString(), part, DesignTokens::of(this).textSecondary());
    sentence->helper->setObjectName(u"staffing-helper"_s);
    column->addSpacing(DesignTokens::kSpaceXs);
    column->addWidget(sentence->helper);

    if (isWindowRule(draft)) {
        auto *times = new QHBoxLayout;
        times->setSpacing(DesignTokens::kSpaceM);
        sentence->start = new ClockTimeField(u"staffing-start"_s, u"Beginn"_s, {}, part);
        sentence->end = new ClockTimeField(u"staffing-end"_s, u"Ende"_s, {}, part);
        times->addWidget(sentence->start, 1);
        times->addWidget(sentence->end, 1);
        column->addSpacing(DesignTokens::kSpaceXs);
        column->addLayout(times);
        sentence->windowText = new QLabel(part);
        sentence->windowText->setObjectName(u"staffing-window-text"_s);
        sentence->windowText->setTextFormat(Qt::PlainText);
        sentence->windowText->setFont(DesignTokens::of(this).textStyle(TextRole::BodyMedium).font());
        setTextColor(sentence->windowText, DesignTokens::of(this).textSecondary());
        column->addWidget(sentence->windowText);
    }
    m_sentencePart = ContentSlot(m_sentenceSlot).replace(part);
    m_sentence = std::move(sentence);
    // The fields' text is the draft's: an edit, and a typed time the field
    // rewrites ("730" to "07:30"), reports; showing the draft's text does not.
    if (m_sentence->start) {
        for (const bool start : {true, false}) {
            ClockTimeField *field = start ? m_sentence->start : m_sentence->end;
            connect(field->lineEdit(), &QLineEdit::textChanged, this, [this, start](const QString &text) {
                if ((start ? rule()->startInput : rule()->endInput) == text)
                    return;
                edit([this, start, text](const StaffingChangeReport &report) {
                    (start ? rule()->startInput : rule()->endInput) = text;
                    if (report)
                        report(rule(), start ? u"windowStart"_s : u"windowEnd"_s);
                });
            });
        }
    }
}

void StaffingRuleEditor::refreshSentence()
{
    if (!m_sentence)
        return;
    Sentence &s = *m_sentence;
    const StaffingRuleDraftPtr &draft = rule();
    const QList<ShiftTypeDto> &types = m_inputs.shiftTypes;
    const bool tall = m_inputs.narrow;
    const StaffingBound bound = draft->effectiveBound();

    if (isWindowRule(*draft)) {
        s.bound->setContent(StaffingBound(StaffingBound::AtLeast).label(), {}, {});
    } else {
        s.bound->setContent(bound.label(), boundItems(*draft, u"staffing-bound-"_s), [this](const QString &member) {
            const std::optional<StaffingBound> chosen = boundOf(member);
            if (!chosen)
                return;
            edit([this, chosen](const StaffingChangeReport &report) { setStaffingBound(rule(), *chosen, report); });
        });
    }
    s.bound->setTall(tall);

    const std::optional<QString> targetError = errorAt(*draft, u"shiftTypeId"_s) ? errorAt(*draft, u"shiftTypeId"_s)
                                                                                 : errorAt(*draft, u"countCategory"_s);
    std::optional<QString> countError = errorAt(*draft, u"minCount"_s);
    if (!countError && (bound == StaffingBound::AtMost || bound == StaffingBound::Exactly))
        countError = errorAt(*draft, u"maxCount"_s);
    const std::optional<QString> upperError =
        bound == StaffingBound::Range ? errorAt(*draft, u"maxCount"_s) : std::nullopt;

    s.count->setFloor(draft->countFloor());
    s.count->setText(draft->countInput);
    s.count->setError(countError.has_value());
    setStepperMetrics(s.count, tall, false);
    if (s.upper) {
        s.upper->setText(draft->maxInput);
        s.upper->setError(upperError.has_value());
        setStepperMetrics(s.upper, tall, false);
    }

    s.target->setContent(staffingTargetPhrase(*draft, types, targetNumber(*draft)),
                         staffingTargetItems(*draft, types, targetNumber(*draft), true),
                         [this](const QString &value) {
                             edit([this, value](const StaffingChangeReport &report) {
                                 setStaffingTarget({rule()}, value, report);
                             });
                         });
    s.target->setError(targetError.has_value());
    s.target->setTall(tall);
    refreshDaysChip(s.days);

    s.targetError->setMessage(targetError);
    s.countError->setMessage(countError);
    if (s.upperError)
        s.upperError->setMessage(upperError);
    s.helper->setText(staffingHelperText(*draft, types));

    if (s.start) {
        const auto showTime = [this, &draft](ClockTimeField *field, const QString &input, const QString &key) {
            if (field->text() != input)
                field->setText(input);
            field->setError(errorAt(*draft, key));
        };
        showTime(s.start, draft->startInput, u"windowStart"_s);
        showTime(s.end, draft->endInput, u"windowEnd"_s);
        const std::optional<LocalTime> start = CustomTime::parseTime(draft->startInput);
        const std::optional<LocalTime> end = CustomTime::parseTime(draft->endInput);
        s.windowText->setVisible(start && end);
        s.windowText->setText(start && end ? staffingWindowText(*start, *end) : QString());
    }
}

void StaffingRuleEditor::refreshDaysChip(StaffingMenuChip *chip)
{
    const StaffingDays &days = rule()->days;
    const StaffingDayPreset current = StaffingDayPreset::of(days);
    QList<StaffingMenuItem> items;
    for (const StaffingDayPreset preset : StaffingDayPreset::all()) {
        const QString member = staffingMemberName(preset.debugText());
        items.append({.value = member, .label = preset.label(), .key = u"staffing-days-"_s + member,
                      .current = preset == current});
    }
    chip->setContent(staffingDayChoiceText(days), items, [this](const QString &value) { chooseDays(value); });
    bool error = false;
    for (const StaffingRuleDraftPtr &draft : std::as_const(m_inputs.drafts))
        error = error || errorAt(*draft, u"weekdays"_s).has_value();
    chip->setError(error);
    chip->setTall(m_inputs.narrow);
}

void StaffingRuleEditor::chooseDays(const QString &value)
{
    for (const StaffingDayPreset preset : StaffingDayPreset::all()) {
        if (staffingMemberName(preset.debugText()) != value)
            continue;
        if (preset == StaffingDayPreset::Custom) {
            // The day filter in the more options is where a custom choice is made.
            m_expanded = true;
            refresh();
            return;
        }
        edit([this, preset](const StaffingChangeReport &report) {
            changeAllStaffingDrafts(m_inputs.drafts, u"weekdays"_s,
                                    [preset](StaffingRuleDraft &draft) { draft.days = preset.apply(draft.days); },
                                    report);
        });
        return;
    }
}

void StaffingRuleEditor::refreshGeneralErrors()
{
    QStringList messages;
    for (const StaffingRuleDraftPtr &draft : std::as_const(m_inputs.drafts)) {
        if (const std::optional<QString> message = errorAt(*draft, QString()))
            messages.append(*message);
    }
    const QStringList shown = [this] {
        QStringList texts;
        for (int i = 0; i < m_generalErrors->count(); ++i) {
            if (auto *line = qobject_cast<ErrorLine *>(m_generalErrors->itemAt(i)->widget()))
                texts.append(line->message().value_or(QString()));
        }
        return texts;
    }();
    if (shown == messages)
        return;
    ContentSlot(m_generalErrors).clear();
    for (const QString &message : std::as_const(messages)) {
        auto *line = staffingErrorLine(u"staffing-error-general"_s, this);
        line->setMessage(message);
        m_generalErrors->addWidget(line);
    }
}

void StaffingRuleEditor::refreshEffect()
{
    const StaffingRuleDraft &draft = *rule();
    std::optional<QString> note;
    if (m_inputs.dependency || (!isWindowRule(draft) && draft.hasCondition()))
        note = u"Regeln mit Bedingung warnen nur – der Tag wird im Plan markiert."_s;
    else if (isWindowRule(draft) || draft.effectiveBound() == StaffingBound::AtLeast)
        note = u"Mindestens-Regeln warnen nur – zu wenige markiert der Plan."_s;
    m_effectNote->setVisible(note.has_value());
    m_effectNote->setText(note.value_or(QString()));
    m_effectCards->setVisible(!note);
    // The stored mark stays when the cards are hidden; canBlock decides whether it counts.
    (draft.blocking ? m_blockCard : m_warnCard)->setChecked(true);
}

void StaffingRuleEditor::buildOptions()
{
    auto options = std::make_unique<Options>();
    auto *column = new QVBoxLayout(m_optionsPart);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);

    options->qualification = new QComboBox;
    options->qualification->setObjectName(u"staffing-qualification"_s);
    options->qualificationField = new FieldFrame(u"Qualifikation"_s, options->qualification, {}, nullptr, m_optionsPart);
    connect(options->qualification, &QComboBox::activated, this, [this](int index) {
        const int known = int(knownQualifications().size());
        if (index < 0 || index > known)
            return;  // the unknown value's entry: nothing to change
        const std::optional<Qualification> chosen =
            index == 0 ? std::nullopt : std::optional<Qualification>(knownQualifications().at(index - 1));
        edit([this, chosen](const StaffingChangeReport &report) {
            changeAllStaffingDrafts(m_inputs.drafts, u"qualification"_s,
                                    [chosen](StaffingRuleDraft &draft) {
                                        draft.qualification = chosen;
                                        draft.qualificationWire.reset();
                                    },
                                    report);
        });
    });
    column->addWidget(options->qualificationField);

    options->dayFilter = new DayFilterEditor(u"staffing"_s, rule()->days, std::nullopt, m_optionsPart);
    connect(options->dayFilter, &DayFilterEditor::daysChanged, this, [this](const StaffingDays &days) {
        edit([this, days](const StaffingChangeReport &report) {
            changeAllStaffingDrafts(m_inputs.drafts, u"weekdays"_s, [days](StaffingRuleDraft &draft) { draft.days = days; },
                                    report);
        });
    });
    column->addWidget(options->dayFilter);
    options->notesSlot = new QVBoxLayout;
    options->notesSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(options->notesSlot);

    options->conditionPart = new QWidget(m_optionsPart);
    auto *conditionColumn = new QVBoxLayout(options->conditionPart);
    conditionColumn->setContentsMargins(0, 0, 0, 0);
    conditionColumn->setSpacing(DesignTokens::kSpaceS);
    conditionColumn->addWidget(staffingHeading(u"Bedingung"_s, kStaffingHeadingSize, options->conditionPart));
    options->condition = new QComboBox;
    options->condition->setObjectName(u"staffing-condition"_s);
    options->conditionField =
        new FieldFrame(u"Nur an Tagen mit"_s, options->condition, {}, nullptr, options->conditionPart);
    conditionColumn->addWidget(options->conditionField);
    connect(options->condition, &QComboBox::activated, this, [this](int index) {
        if (!m_options || index < 0 || index > m_options->conditionTypes.size())
            return;
        const std::optional<qint64> id =
            index == 0 ? std::nullopt : std::optional<qint64>(m_options->conditionTypes.at(index - 1));
        std::optional<QString> code;
        for (const ShiftTypeDto &type : std::as_const(m_inputs.shiftTypes)) {
            if (id && type.id == *id)
                code = type.code;
        }
        edit([this, id, code](const StaffingChangeReport &report) {
            const StaffingRuleDraftPtr draft = rule();
            draft->whenShiftTypeId = id;
            draft->whenShiftCode = code;
            if (id && draft->whenCountInput.trimmed().isEmpty())
                draft->whenCountInput = u"1"_s;
            if (report)
                report(draft, u"whenShiftTypeId"_s);
        });
    });
    column->addWidget(options->conditionPart);

    options->label = new QLineEdit;
    options->label->setObjectName(u"staffing-label"_s);
    options->label->setMaxLength(kStaffingLabelLength);
    options->labelField =
        new FieldFrame(u"Bezeichnung im Plan (optional)"_s, options->label, u"Leer = automatisch"_s, nullptr, m_optionsPart);
    connect(options->label, &QLineEdit::textEdited, this, [this](const QString &text) {
        edit([this, text](const StaffingChangeReport &report) {
            rule()->labelInput = text;
            if (report)
                report(rule(), u"label"_s);
        });
    });
    column->addWidget(options->labelField);
    m_options = std::move(options);
}

void StaffingRuleEditor::refreshOptions()
{
    Options &o = *m_options;
    const StaffingRuleDraft &draft = *rule();
    const QList<ShiftTypeDto> &types = m_inputs.shiftTypes;

    QStringList labels{u"alle zählen"_s};
    for (const Qualification qualification : knownQualifications())
        labels.append(qualificationEntry(qualification));
    const bool unknown = draft.qualification == Qualification::Unknown;
    if (unknown)
        labels.append(unknownWireLabel(draft.qualificationWire));
    {
        const QSignalBlocker blocker(o.qualification);
        if (labels != o.qualificationLabels) {
            o.qualification->clear();
            o.qualification->addItems(labels);
            o.qualificationLabels = labels;
        }
        int index = 0;
        if (unknown)
            index = int(labels.size()) - 1;
        else if (draft.qualification)
            index = int(knownQualifications().indexOf(*draft.qualification)) + 1;
        o.qualification->setCurrentIndex(index);
    }
    o.qualificationField->setError(errorAt(draft, u"qualification"_s));

    if (o.dayFilter->days() != draft.days)
        o.dayFilter->setDays(draft.days);
    o.dayFilter->setErrorText(errorAt(draft, u"weekdays"_s));

    const QList<StaffingHolidayNote> notes = StaffingDayPreview::of(draft.days, m_inputs.month).notes;
    if (!o.notes || *o.notes != notes) {
        o.notes = notes;
        ContentSlot(o.notesSlot).clear();
        if (!notes.isEmpty()) {
            auto *shown = new StaffingHolidayNotes(notes, m_optionsPart);
            shown->setObjectName(u"staffing-holiday-notes"_s);
            o.notesSlot->addWidget(shown);
            shown->show();
        }
    }

    const bool conditionShown = !m_inputs.dependency && !isWindowRule(draft);
    o.conditionPart->setVisible(conditionShown);
    if (conditionShown) {
        QList<qint64> ids;
        for (const ShiftTypeDto &type : types)
            ids.append(type.id);
        const QSignalBlocker blocker(o.condition);
        if (ids != o.conditionTypes || o.condition->count() == 0) {
            o.condition->clear();
            o.condition->addItem(u"immer (keine Bedingung)"_s);
            QSize iconSize;
            for (const ShiftTypeDto &type : types) {
                QSize size;
                o.condition->addItem(staffingTypeChipIcon(type, kStaffingTypeIconMinWidth, &size), type.name);
                iconSize = iconSize.expandedTo(size);
            }
            if (iconSize.isValid())
                o.condition->setIconSize(iconSize);
            o.conditionTypes = ids;
        }
        int index = 0;
        if (draft.whenShiftTypeId) {
            const qsizetype found = ids.indexOf(*draft.whenShiftTypeId);
            index = found < 0 ? -1 : int(found) + 1;
        }
        o.condition->setCurrentIndex(index);
        o.conditionField->setError(errorAt(draft, u"whenShiftTypeId"_s));
    }

    o.labelField->setVisible(!m_inputs.dependency);
    if (o.label->text() != draft.labelInput)
        o.label->setText(draft.labelInput);
    o.label->setPlaceholderText(draft.defaultLabel(types));
    o.labelField->setError(errorAt(draft, u"label"_s));
}

// ---------------------------------------------------------------------------

StaffingDependencyView::StaffingDependencyView(StaffingRuleEditor *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(u"staffing-dependency"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);

    auto *head = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS);
    m_target = new StaffingMenuChip(u"staffing-target"_s, this);
    m_when = new StaffingMenuChip(u"staffing-when"_s, this);
    m_days = new StaffingMenuChip(u"staffing-days"_s, this);
    head->addWidget(m_target);
    head->addWidget(staffingWord(u"richtet sich nach"_s, this, editor->inputs().narrow));
    head->addWidget(m_when);
    head->addWidget(staffingWord(u"an"_s, this, editor->inputs().narrow));
    head->addWidget(m_days);
    column->addLayout(head);
    m_headError = staffingErrorLine(u"staffing-head-error"_s, this);
    column->addWidget(m_headError);

    for (const StaffingRuleDraftPtr &draft : editor->inputs().drafts) {
        auto *line = new StaffingDependencyLine(editor, draft, this);
        column->addWidget(line);
        m_lines.append(line);
    }

    m_add = new QPushButton(u"Zeile"_s, this);
    m_add->setObjectName(u"staffing-dep-add"_s);
    setThemeVariant(m_add, ThemeVariant::TextButton);
    m_add->setIcon(tintedIcon(Icon::Add, DesignTokens::of(this).primaryButton()));
    connect(m_add, &QPushButton::clicked, this, [editor] {
        // A copy: adding a line hands the editor new inputs.
        const std::function<void()> add = editor->inputs().addLine;
        if (add)
            add();
    });
    column->addWidget(m_add, 0, Qt::AlignLeft);
    m_helper = plainLabel(QString(), this, DesignTokens::of(this).textSecondary());
    m_helper->setObjectName(u"staffing-helper"_s);
    column->addWidget(m_helper);
}

void StaffingDependencyView::refresh()
{
    StaffingRuleEditor *editor = m_editor;
    const StaffingRuleEditorInputs &inputs = editor->inputs();
    const StaffingRuleDraft &rule = *inputs.drafts.first();
    const QList<ShiftTypeDto> &types = inputs.shiftTypes;
    const bool tall = inputs.narrow;
    const auto error = [&inputs, &rule](const QString &key) -> std::optional<QString> {
        if (!inputs.errorAt)
            return std::nullopt;
        std::optional<QString> message = inputs.errorAt(rule, key);
        return message && !message->isEmpty() ? message : std::nullopt;
    };

    m_target->setContent(staffingTargetCode(rule, types), staffingTargetItems(rule, types, std::nullopt, false, true),
                         [editor](const QString &value) {
                             editor->edit([editor, value](const StaffingChangeReport &report) {
                                 setStaffingTarget(editor->inputs().drafts, value, report);
                             });
                         });
    m_target->setError(error(u"shiftTypeId"_s).has_value());
    m_target->setTall(tall);

    QString whenText = rule.conditionCode(types).value_or(u"?"_s);
    QList<StaffingMenuItem> whenItems;
    for (const ShiftTypeDto &type : types) {
        if (rule.whenShiftTypeId && type.id == *rule.whenShiftTypeId)
            whenText = type.code;
        whenItems.append({.value = QString::number(type.id), .label = type.name,
                          .key = u"staffing-when-"_s + QString::number(type.id), .type = type,
                          .current = rule.whenShiftTypeId && type.id == *rule.whenShiftTypeId});
    }
    m_when->setContent(whenText, whenItems, [editor](const QString &value) {
        const qint64 id = value.toLongLong();
        std::optional<QString> code;
        for (const ShiftTypeDto &type : editor->inputs().shiftTypes) {
            if (type.id == id)
                code = type.code;
        }
        editor->edit([editor, id, code](const StaffingChangeReport &report) {
            changeAllStaffingDrafts(editor->inputs().drafts, u"whenShiftTypeId"_s,
                                    [id, code](StaffingRuleDraft &draft) {
                                        draft.whenShiftTypeId = id;
                                        draft.whenShiftCode = code;
                                    },
                                    report);
        });
    });
    m_when->setError(error(u"whenShiftTypeId"_s).has_value());
    m_when->setTall(tall);
    editor->refreshDaysChip(m_days);
    m_headError->setMessage(error(u"shiftTypeId"_s) ? error(u"shiftTypeId"_s) : error(u"whenShiftTypeId"_s));

    for (StaffingDependencyLine *line : std::as_const(m_lines))
        line->refresh();
    m_add->setEnabled(bool(inputs.addLine));
    const std::optional<QString> code = rule.conditionCode(types);
    m_helper->setText(staffingHelperText(rule, types, false) + u" Jede Zeile gilt nur an Tagen mit genau dieser Anzahl "_s
                      + code.value_or(QString()) + u'.');
}

StaffingDependencyLine::StaffingDependencyLine(StaffingRuleEditor *editor, StaffingRuleDraftPtr draft, QWidget *parent)
    : QFrame(parent), m_editor(editor), m_draft(std::move(draft)), m_key(u"staffing-dep-"_s + QString::number(m_draft->key))
{
    setObjectName(m_key);
    const DesignTokens &tokens = DesignTokens::of(this);
    setStyleSheet(u"QFrame#%1 { %2 }"_s.arg(
        m_key, tokens.cardDecoration(tokens.scheme().surfaceContainerLow, tokens.scheme().outlineVariant).styleSheet()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceS, DesignTokens::kSpaceSM, DesignTokens::kSpaceS);
    column->setSpacing(DesignTokens::kSpaceXs);

    const StaffingRuleDraftPtr lineDraft = m_draft;
    const auto reportText = [editor, lineDraft](QString StaffingRuleDraft::*input, const QString &key) {
        return [editor, lineDraft, input, key](const QString &text) {
            editor->edit([lineDraft, input, key, text](const StaffingChangeReport &report) {
                (*lineDraft).*input = text;
                if (report)
                    report(lineDraft, key);
            });
        };
    };

    m_when = staffingStepper(m_key + u"-when"_s, u"Anzahl der Bedingung"_s, 0, this);
    connect(m_when, &NumberStepper::edited, this, reportText(&StaffingRuleDraft::whenCountInput, u"whenCount"_s));
    const bool tall = editor->inputs().narrow;
    m_whenCode = staffingWord(QString(), this, tall, true);
    m_bound = new StaffingMenuChip(m_key + u"-bound"_s, this);
    m_count = staffingStepper(m_key + u"-count"_s, u"Anzahl"_s, m_draft->countFloor(), this);
    connect(m_count, &NumberStepper::edited, this, reportText(&StaffingRuleDraft::countInput, u"minCount"_s));
    m_targetCode = staffingWord(QString(), this, tall, true);
    // Units that wrap as wholes: the condition, the bound with its count, and
    // for a range the upper number (the narrow page has no room for both on one line).
    auto *units = new FlowLayout(DesignTokens::kSpaceM, DesignTokens::kSpaceXs);
    units->addWidget(unit({staffingWord(u"Bei"_s, this, tall), m_when, m_whenCode}));
    if (m_draft->effectiveBound() == StaffingBound::Range) {
        m_upper = staffingStepper(m_key + u"-upper"_s, u"Höchstanzahl"_s, 1, this);
        connect(m_upper, &NumberStepper::edited, this, reportText(&StaffingRuleDraft::maxInput, u"maxCount"_s));
        units->addWidget(unit({staffingWord(u"→"_s, this, tall), m_bound, m_count}));
        units->addWidget(unit({staffingWord(u"bis"_s, this, tall), m_upper, m_targetCode}));
    } else {
        units->addWidget(unit({staffingWord(u"→"_s, this, tall), m_bound, m_count, m_targetCode}));
    }
    m_remove = new QToolButton(this);
    m_remove->setObjectName(m_key + u"-remove"_s);
    m_remove->setIcon(tintedIcon(Icon::Close, tokens.textSecondary()));
    m_remove->setIconSize(QSize(DesignTokens::kIconM, DesignTokens::kIconM));
    m_remove->setToolTip(u"Zeile entfernen"_s);
    m_remove->setAccessibleName(u"Zeile entfernen"_s);
    m_remove->setFixedSize(DesignTokens::kControlHeightM, DesignTokens::kControlHeightM);
    connect(m_remove, &QToolButton::clicked, this, [editor, lineDraft] {
        const auto remove = editor->inputs().removeLine;
        if (remove)
            remove(lineDraft);
    });

    // At the end of the line, wrapping with it: a flow nested in a row would lose its height.
    units->addWidget(m_remove);
    column->addLayout(units);

    m_whenError = staffingErrorLine(m_key + u"-when-error"_s, this);
    m_countError = staffingErrorLine(m_key + u"-count-error"_s, this);
    column->addWidget(m_whenError);
    column->addWidget(m_countError);
}

QWidget *StaffingDependencyLine::unit(const QList<QWidget *> &widgets)
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceXsS);
    for (QWidget *widget : widgets) {
        widget->setParent(box);
        row->addWidget(widget, 0, Qt::AlignVCenter);
    }
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

std::optional<QString> StaffingDependencyLine::countError() const
{
    const StaffingErrorLookup &lookup = m_editor->inputs().errorAt;
    if (!lookup)
        return std::nullopt;
    const auto at = [&](const QString &key) -> std::optional<QString> {
        std::optional<QString> message = lookup(*m_draft, key);
        return message && !message->isEmpty() ? message : std::nullopt;
    };
    if (auto message = at(u"minCount"_s))
        return message;
    if (m_draft->effectiveBound() != StaffingBound::AtLeast)
        return at(u"maxCount"_s);
    return std::nullopt;
}

void StaffingDependencyLine::refresh()
{
    const StaffingRuleEditorInputs &inputs = m_editor->inputs();
    const QList<ShiftTypeDto> &types = inputs.shiftTypes;
    const bool tall = inputs.narrow;
    const bool compact = !inputs.narrow;
    const auto at = [&](const QString &key) -> std::optional<QString> {
        if (!inputs.errorAt)
            return std::nullopt;
        std::optional<QString> message = inputs.errorAt(*m_draft, key);
        return message && !message->isEmpty() ? message : std::nullopt;
    };

    const std::optional<QString> whenError = at(u"whenCount"_s);
    m_when->setText(m_draft->whenCountInput);
    m_when->setError(whenError.has_value());
    setStepperMetrics(m_when, tall, compact);
    m_whenCode->setText(m_draft->conditionCode(types).value_or(u"?"_s));

    StaffingRuleEditor *editor = m_editor;
    const StaffingRuleDraftPtr draft = m_draft;
    QList<StaffingMenuItem> items = boundItems(*m_draft, m_key + u"-bound-"_s);
    m_bound->setContent(m_draft->effectiveBound().label().toLower(), items, [editor, draft](const QString &member) {
        const std::optional<StaffingBound> chosen = boundOf(member);
        if (!chosen)
            return;
        editor->edit([draft, chosen](const StaffingChangeReport &report) { setStaffingBound(draft, *chosen, report); });
    });
    m_bound->setTall(tall);

    const std::optional<QString> countError = this->countError();
    m_count->setFloor(m_draft->countFloor());
    m_count->setText(m_draft->countInput);
    m_count->setError(countError.has_value());
    setStepperMetrics(m_count, tall, compact);
    if (m_upper) {
        m_upper->setText(m_draft->maxInput);
        m_upper->setError(at(u"maxCount"_s).has_value());
        setStepperMetrics(m_upper, tall, compact);
    }
    m_targetCode->setText(staffingTargetCode(*m_draft, types));
    m_remove->setEnabled(bool(inputs.removeLine));
    m_whenError->setMessage(whenError);
    m_countError->setMessage(countError);
}
