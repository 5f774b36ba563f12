/*
 * Turns staffing rule drafts into sentence controls, effect cards and foldable options, and writes
 * the user's choices back into those drafts. Free helpers build menu entries from a draft and
 * apply a chosen entry to it. In the editor, a card click runs through edit(): the draft is
 * changed, the caller's report is called, then refresh() reads the drafts back into the widgets.
 * refresh() remakes the sentence part when its structure string differs and otherwise updates it
 * in place. build() has to create the parts before refresh() can fill them, so it calls refresh()
 * last.
 */
#include "features/admin/staffing/staffing_rule_editor.h"

#include "core/models/wire_enum.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/number_stepper.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "features/admin/staffing/staffing_dependency_view.h"
#include "features/admin/staffing/staffing_rule_editor_aids.h"
#include "features/admin/staffing/staffing_sentence.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kStaffingEditorTitleSize = 16;

const QString kWindowStartDefault = u"07:00"_s;
const QString kWindowEndDefault = u"19:30"_s;

} // namespace

QString staffingMemberName(const QString &debugText)
{
    // Keeps what follows the first dot: "StaffingBound.Range" gives "Range". Text without a dot
    // gives an empty string.
    return debugText.section(u'.', 1);
}

QLabel *staffingWord(const QString &text, QWidget *parent, bool tall, bool bold)
{
    auto *label = new QLabel(text, parent);
    // Shows a name that contains markup characters literally instead of as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Uses the same height constants as the steppers, so words and number fields in one row line
    // up on their centres.
    label->setMinimumHeight(tall ? kStaffingStepperTallHeight : kStaffingStepperHeight);
    label->setFont(roleFont(TextRole::BodyLarge, 15, bold ? 700 : 400));
    return label;
}

ErrorLine *staffingErrorLine(const QString &key, QWidget *parent)
{
    auto *line = new ErrorLine(ErrorLine::Look::Field, parent);
    // The field key doubles as the object name, so a line can be looked up by its key.
    line->setObjectName(key);
    return line;
}

bool isStaffingWindowRule(const StaffingRuleDraft &draft)
{
    return draft.target == StaffingTarget::Window;
}

QList<StaffingMenuItem> staffingBoundItems(const StaffingRuleDraft &draft, const QString &keyPrefix)
{
    QList<StaffingMenuItem> items;
    for (const StaffingBound bound : StaffingBound::all()) {
        if (bound == StaffingBound::Range && !draft.offersRange)
            continue;
        // The member name serves as the menu value; staffingBoundOf() turns it back into the
        // bound, so both must derive it the same way.
        const QString member = staffingMemberName(bound.debugText());
        items.append({.value = member, .label = bound.label(), .key = keyPrefix + member,
                      .current = bound == draft.effectiveBound()});
    }
    return items;
}

// Reverses the value made by staffingBoundItems(). A name that matches no bound gives nullopt,
// which the caller has to handle.
std::optional<StaffingBound> staffingBoundOf(const QString &member)
{
    for (const StaffingBound bound : StaffingBound::all()) {
        if (staffingMemberName(bound.debugText()) == member)
            return bound;
    }
    return std::nullopt;
}

void setStaffingStepperMetrics(NumberStepper *stepper, bool tall, bool compact)
{
    stepper->setMetrics(tall ? kStaffingStepperTallHeight : kStaffingStepperHeight,
                        compact ? kStaffingStepperCompactButton : 0);
}

NumberStepper *staffingStepper(const QString &key, const QString &name, qint64 floor, QWidget *parent)
{
    return new NumberStepper({.key = key, .floor = floor, .accessibleName = name}, parent);
}



QList<StaffingMenuItem> staffingTargetItems(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types,
                                            std::optional<qint64> n, bool offerWindow, bool codes)
{
    // Must be spelled like the values passed to add() below, since plain string equality marks the
    // current entry. Shift type 12 gives "type-12". A draft without a shift type id leaves this
    // empty and marks nothing, and a category is marked only if enumWire() yields the suffix used
    // below.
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
    // Listed so that a draft already counting night shifts has an entry to mark as current. Once
    // another target is chosen, the next menu built from the draft no longer offers it.
    if (draft.target == StaffingTarget::Category && draft.countCategory == ShiftCategory::Night) {
        add(u"category-NIGHT"_s, codes ? u"Alle Nachtdienste"_s : u"Personen im Nachtdienst"_s,
            u"staffing-target-category-night"_s);
    }
    if (offerWindow)
        add(u"window"_s, u"Zeitfenster …"_s, u"staffing-target-window"_s);
    return items;
}

// Takes the value strings made by staffingTargetItems(); a new kind of entry there needs a branch
// here, because whatever is neither "window" nor "category-" is read as a shift type.
void setStaffingTarget(QList<StaffingRuleDraftPtr> drafts, const QString &value,
                       const StaffingChangeReport &report)
{
    for (const StaffingRuleDraftPtr &draft : std::as_const(drafts)) {
        if (value == u"window"_s) {
            draft->target = StaffingTarget::Window;
            // A time that was typed earlier is kept. The other branches leave both times alone, so
            // switching to a category and back to the window brings them back.
            if (draft->startInput.trimmed().isEmpty())
                draft->startInput = kWindowStartDefault;
            if (draft->endInput.trimmed().isEmpty())
                draft->endInput = kWindowEndDefault;
        } else if (value.startsWith(u"category-"_s)) {
            draft->target = StaffingTarget::Category;
            draft->countCategory = value == u"category-NIGHT"_s ? ShiftCategory::Night : ShiftCategory::Day;
            // Cleared so that no earlier wire value stays beside the category just chosen.
            draft->countCategoryWire.reset();
        } else {
            bool ok = false;
            // Skips the five characters of "type-", so "type-12" gives 12. If the rest is not a
            // number, ok stays false and the draft ends up without a shift type.
            const qint64 id = value.mid(5).toLongLong(&ok);
            draft->target = StaffingTarget::ShiftType;
            draft->shiftTypeId = ok ? std::optional<qint64>(id) : std::nullopt;
        }
        // Reported after the draft's fields are set, and under the same key for a window, a
        // category or a shift type. Later drafts in the list are still unchanged at this moment.
        if (report)
            report(draft, u"shiftTypeId"_s);
    }
}

void setStaffingBound(const StaffingRuleDraftPtr &draft, StaffingBound bound, const StaffingChangeReport &report)
{
    // A missing upper number becomes the count plus one: a count of 3 gives "4", and without a
    // count the fallback of 1 gives "2". An upper number already present is kept.
    if (bound == StaffingBound::Range && !draft->upper())
        draft->maxInput = QString::number(draft->count().value_or(1) + 1);
    // A minimum of zero would demand nobody, so a blank count or 0 becomes "1"; a count of 3 stays
    // as typed.
    if (bound == StaffingBound::AtLeast) {
        const std::optional<qint64> count = draft->count();
        if (!count || *count < 1)
            draft->countInput = u"1"_s;
    }
    // Set after the numbers are filled in and before the report, so the caller sees the bound
    // together with the numbers it needs.
    draft->bound = bound;
    if (report)
        report(draft, u"maxCount"_s);
}

void changeAllStaffingDrafts(QList<StaffingRuleDraftPtr> drafts, const QString &key,
                             const std::function<void(StaffingRuleDraft &)> &change,
                             const StaffingChangeReport &report)
{
    // Change and report alternate draft by draft, so the report for the first one runs while the
    // following drafts still hold their old values. The list is a parameter copy, so a report that
    // replaces the caller's list does not disturb the loop.
    for (const StaffingRuleDraftPtr &draft : std::as_const(drafts)) {
        change(*draft);
        if (report)
            report(draft, key);
    }
}
StaffingRuleEditor::StaffingRuleEditor(StaffingRuleEditorInputs inputs, QWidget *parent)
    : QFrame(parent), m_inputs(std::move(inputs))
{
    // rule() takes the first draft without checking, so an empty list is a caller error. Q_ASSERT
    // checks this in debug builds and does nothing in release builds.
    Q_ASSERT(!m_inputs.drafts.isEmpty());
    setObjectName(u"staffing-editor"_s);
    setThemeVariant(this, ThemeVariant::Card);
    build();
}

// Defined here rather than in the header because the unique_ptr members hold types that the header
// merely declares, and destroying them needs the full definitions.
StaffingRuleEditor::~StaffingRuleEditor() = default;

QString StaffingRuleEditor::identityOf(const QList<StaffingRuleDraftPtr> &drafts)
{
    // A first draft with key 7 gives "staffing-editor-7"; an empty list gives the bare prefix
    // instead of reading a missing element.
    return drafts.isEmpty() ? u"staffing-editor"_s : u"staffing-editor-"_s + QString::number(drafts.first()->key);
}

QString StaffingRuleEditor::identity() const
{
    return identityOf(m_inputs.drafts);
}

void StaffingRuleEditor::setInputs(StaffingRuleEditorInputs inputs)
{
    Q_ASSERT(!inputs.drafts.isEmpty());
    // Compared before the move below overwrites the old inputs.
    const bool narrowChanged = inputs.narrow != m_inputs.narrow;
    m_inputs = std::move(inputs);
    if (narrowChanged) {
        // Heights and the cards' arrangement: everything is made again.
        ContentSlot(layout()).clear();
        // A widget accepts no second layout while it still has one, so the old one must go before
        // build() installs its own.
        delete layout();
        // These refer to the parts just cleared. The remaining widget pointers are assigned anew
        // in build(), and m_expanded is left alone so that the options keep their open state.
        m_sentence.reset();
        m_options.reset();
        m_dependency = nullptr;
        m_sentencePart = nullptr;
        build();
        return;
    }
    // Switching to or from the dependency view needs no full rebuild: it changes the structure
    // string, so refresh() replaces the sentence part alone.
    refresh();
}

std::optional<QString> StaffingRuleEditor::errorAt(const StaffingRuleDraft &draft, const QString &key) const
{
    // Without a lookup no field has an error, so callers need no check of their own.
    if (!m_inputs.errorAt)
        return std::nullopt;
    std::optional<QString> message = m_inputs.errorAt(draft, key);
    // An empty message counts as no error; callers can then test the optional alone.
    if (message && message->isEmpty())
        return std::nullopt;
    return message;
}

bool StaffingRuleEditor::hasHiddenError() const
{
    // Errors under these keys belong to fields in the foldable part, and moreOptionsOpen() uses
    // the result to unfold it so that a message does not stay out of sight. With the dependency
    // view the condition keys are left out, as the condition is in the bar's text.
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
    // The user's flag is one of three reasons to be open. With the flag off, an error in the
    // options or a custom choice of days still keeps them shown.
    return m_expanded || hasHiddenError() || StaffingDayPreset::of(rule()->days) == StaffingDayPreset::Custom;
}

void StaffingRuleEditor::edit(const std::function<void(const StaffingChangeReport &)> &change)
{
    // Turns null if the report destroys this editor, so the refresh below is skipped instead of
    // running on a deleted object.
    QPointer<StaffingRuleEditor> self(this);
    // A copy: the caller's report may hand this editor new inputs or replace it.
    const StaffingChangeReport report = m_inputs.changed;
    // The report runs before the refresh, so errors the caller updates in it are already shown by
    // that refresh.
    change(report);
    if (self)
        refresh();
}

// Describes which controls the sentence needs and leaves out counts and texts, so typing a number
// does not remake the part. A plain window rule with key 7 and a range gives "7 window range"; a
// group with keys 4 and 5, the second a range, gives "dependency 4 5r".
QString StaffingRuleEditor::sentenceStructure() const
{
    if (m_inputs.dependency) {
        QString structure = u"dependency"_s;
        for (const StaffingRuleDraftPtr &draft : std::as_const(m_inputs.drafts))
            structure += u' ' + QString::number(draft->key) + (draft->effectiveBound() == StaffingBound::Range ? u"r"_s : u""_s);
        return structure;
    }
    const StaffingRuleDraft &draft = *rule();
    return QString::number(draft.key) + (isStaffingWindowRule(draft) ? u" window"_s : u""_s)
           + (draft.effectiveBound() == StaffingBound::Range ? u" range"_s : u""_s);
}

void StaffingRuleEditor::build()
{
    m_builtNarrow = m_inputs.narrow;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceM);

    column->addWidget(textLabel(u"Die Regel"_s, TextRole::TitleSmall, this,
                                {.weight = 600, .pixelSize = kStaffingEditorTitleSize, .wrap = false}));
    // A layout of its own lets refresh() swap the sentence part without touching its neighbours in
    // the column.
    m_sentenceSlot = new QVBoxLayout;
    m_sentenceSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_sentenceSlot);
    // Made first, so that the focus chain follows the reading order.
    m_sentenceStructure = sentenceStructure();
    // The same choice is made again in refresh(). The structure was stored just above, so the
    // refresh at the end of build() finds it unchanged and keeps the part made here.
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
    column->addWidget(textLabel(u"Wenn die Grenze erreicht ist"_s, TextRole::TitleSmall, this,
                                {.weight = 600, .pixelSize = kStaffingHeadingSize, .wrap = false}));
    m_effectNote = plainLabel(QString(), this, DesignTokens::of(this).textSecondary());
    m_effectNote->setObjectName(u"staffing-effect-note"_s);
    column->addWidget(m_effectNote);
    m_effectCards = new QWidget(this);
    // The casts give both branches the common type QBoxLayout, which the conditional expression
    // needs.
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
                // A copy of the pointer, because rule() returns a reference into the input list,
                // and the report may replace that list.
                const StaffingRuleDraftPtr draft = rule();
                // Written to the first draft alone, the same one refreshEffect() reads for the
                // group.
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
    // Lets clicks on the text reach the button beneath it.
    barText->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *barArrow = new QLabel(bar);
    barArrow->setObjectName(u"staffing-more-arrow"_s);
    barArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    barRow->addWidget(barText, 1);
    barRow->addWidget(barArrow);
    connect(bar, &QPushButton::clicked, this, [this] {
        // Toggles what is shown rather than the stored flag. If an error holds the options open, a
        // click clears the flag but they stay open until the error is gone.
        m_expanded = !moreOptionsOpen();
        refresh();
    });
    m_moreBar = bar;
    column->addWidget(bar);

    m_optionsPart = new QWidget(this);
    m_optionsPart->setObjectName(u"staffing-more-options"_s);
    column->addWidget(m_optionsPart);
    // Must come before refresh(), which calls refreshOptions() on these controls.
    buildOptions();
    // Takes up spare height, so the parts stay together at the top of a tall editor.
    column->addStretch(1);
    refresh();
}

void StaffingRuleEditor::refresh()
{
    const QString structure = sentenceStructure();
    if (!m_sentencePart || structure != m_sentenceStructure) {
        // Found before the old part is replaced, since its place in the focus chain is lost with
        // it. The QPointer turns null should the anchor itself be destroyed meanwhile.
        const QPointer<QWidget> anchor = tabStopBefore(m_sentencePart);
        const bool first = !m_sentencePart;
        m_sentenceStructure = structure;
        m_sentence.reset();
        // Has to be null for a plain sentence, because the choice between the two kinds of refresh
        // further down depends on it.
        m_dependency = nullptr;
        if (m_inputs.dependency) {
            m_dependency = new StaffingDependencyView(this, nullptr);
            m_sentencePart = ContentSlot(m_sentenceSlot).replace<QWidget>(m_dependency);
        } else {
            // Must leave m_sentencePart set, as it is used right after this.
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

    const bool windowRule = !m_inputs.dependency && isStaffingWindowRule(*rule());
    const bool open = moreOptionsOpen();
    auto *barText = m_moreBar->findChild<QLabel *>(u"staffing-more-text"_s);
    // The condition is named just for plain rules that are not time windows; a window rule or a
    // group shows the shorter list.
    const QString text = u"Mehr Optionen"_s
                         + (m_inputs.dependency || windowRule ? u": Qualifikation, Feiertage"_s
                                                              : u": Qualifikation, Feiertage, Bedingung"_s);
    barText->setText(text);
    // The visible text sits in a child label, so the button needs the name itself for screen
    // readers.
    m_moreBar->setAccessibleName(text);
    auto *barArrow = m_moreBar->findChild<QLabel *>(u"staffing-more-arrow"_s);
    barArrow->setPixmap(iconPixmap(open ? Icon::KeyboardArrowUp : Icon::KeyboardArrowDown,
                                   DesignTokens::of(this).primaryButton(), DesignTokens::kIconL, devicePixelRatioF()));
    m_optionsPart->setVisible(open);
    refreshOptions();
    // Comes last so that a part made again during this refresh also takes on the disabled state.
    applyEnabled();
}

// Finds the widget that Tab leaves just before entering the part: it takes the part's first tab
// stop and walks backwards to the nearest tab stop outside the part. The result is null if there
// is no part, it has no tab stop, or nothing precedes it.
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
    // The focus chain is a ring, so coming back to the starting widget means that nothing was
    // found.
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
    // Without an anchor the chain starts with the sentence part itself.
    if (anchor)
        chain << anchor;
    const auto focusable = [&chain](QWidget *root) {
        if (!root)
            return;
        // findChildren() follows the order of the child lists, so the controls must be created in
        // reading order for Tab to follow it.
        for (QWidget *w : root->findChildren<QWidget *>()) {
            // A label can have a tab focus policy too, for instance with selectable text; such
            // labels are kept out of the chain.
            if (w->focusPolicy() & Qt::TabFocus && !qobject_cast<QLabel *>(w))
                chain << w;
        }
    };
    focusable(m_sentencePart);
    focusable(m_effectCards);
    chain << m_moreBar;
    focusable(m_optionsPart);
    // Links neighbours pair by pair from the front: A, B, C becomes A to B, then B to C.
    // setTabOrder() works within one window, so a pair that spans two windows is skipped.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        if (chain.at(i - 1) && chain.at(i) && chain.at(i - 1)->window() == chain.at(i)->window())
            QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    }
}

void StaffingRuleEditor::applyEnabled()
{
    const bool enabled = m_inputs.enabled;
    // The bar is left out on purpose of this list's effect: the options can still be unfolded and
    // read while their controls are disabled.
    for (QWidget *part : {m_sentencePart, m_effectCards, m_optionsPart}) {
        if (part)
            part->setEnabled(enabled);
    }
}

void StaffingRuleEditor::refreshGeneralErrors()
{
    QStringList messages;
    for (const StaffingRuleDraftPtr &draft : std::as_const(m_inputs.drafts)) {
        if (const std::optional<QString> message = errorAt(*draft, QString()))
            messages.append(*message);
    }
    // Reads the messages back from the lines on display, so no separate copy of them has to be
    // kept in step.
    const QStringList shown = [this] {
        QStringList texts;
        for (int i = 0; i < m_generalErrors->count(); ++i) {
            if (auto *line = qobject_cast<ErrorLine *>(m_generalErrors->itemAt(i)->widget()))
                texts.append(line->message().value_or(QString()));
        }
        return texts;
    }();
    // Unchanged messages, including none before and none now, leave the lines in place instead of
    // remaking them at each refresh.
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
    // The condition is tested first, so a conditional minimum rule gets the note about conditions.
    // For a window rule hasCondition() is not considered, and it gets the note about minimum rules
    // whatever its bound.
    if (m_inputs.dependency || (!isStaffingWindowRule(draft) && draft.hasCondition()))
        note = u"Regeln mit Bedingung warnen nur – der Tag wird im Plan markiert."_s;
    else if (isStaffingWindowRule(draft) || draft.effectiveBound() == StaffingBound::AtLeast)
        note = u"Mindestens-Regeln warnen nur – zu wenige markiert der Plan."_s;
    // Either the note or the cards are visible: where a rule can merely warn, there is nothing to
    // choose.
    m_effectNote->setVisible(note.has_value());
    m_effectNote->setText(note.value_or(QString()));
    m_effectCards->setVisible(!note);
    // The stored mark stays when the cards are hidden; canBlock decides whether it counts.
    (draft.blocking ? m_blockCard : m_warnCard)->setChecked(true);
}
