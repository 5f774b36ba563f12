/*
 * The form's outcome is either a trimmed, non-empty reason or nothing; saving the change is left
 * to the caller. RelaxLegalRuleDialog knows no overlay and only emits confirmed() or cancelled().
 * openRelaxLegalRuleDialog() turns these signals into finishing the overlay with the reason or
 * asking it to close, and showRelaxLegalRuleDialog() awaits the overlay and unpacks its result.
 * ready() is the single condition behind both the state of the confirm button and the emission of
 * confirmed().
 */
#include "features/admin/rules/relax_legal_rule_dialog.h"

#include "core/models/common_enums.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "features/admin/rules/rule_colors.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/icons.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/rules/rule_draft.h"
#include "features/admin/rules/rule_editor.h"
#include "features/admin/rules/rule_list.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <any>

using namespace Qt::StringLiterals;

namespace {

constexpr int kReasonMinLines = 3;
constexpr int kReasonMaxLines = 5;

// The text of a check box that wraps; a click on it ticks the box like a click on the box.
class CheckBoxText final : public QLabel {
public:
    CheckBoxText(const QString &text, QCheckBox *box, QWidget *parent) : QLabel(text, parent), m_box(box)
    {
        setObjectName(u"relax-covered-text"_s);
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        // The release can arrive with a position outside the label when the pointer was dragged
        // away, and then it does not count, as with a button. click() toggles the box as a user's
        // click does, so the dialog hears of it through stateChanged.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_box->isEnabled())
            m_box->click();
    }

private:
    // Not owned: the dialog is the parent of both the box and this text.
    QCheckBox *m_box;
};

} // namespace

RelaxStateBox::RelaxStateBox(const QString &caption, const RuleConfigDto &rule, bool highlight, QWidget *parent)
    : QFrame(parent)
{
    const QString name = highlight ? u"relax-state-after"_s : u"relax-state-before"_s;
    setObjectName(name);
    const RuleColors &c = ruleColors();
    const QColor border = highlight ? c.amberPanel.border : c.boxBorder;
    const QColor fill = highlight ? c.amberPanel.fill : c.boxFill;
    setAttribute(Qt::WA_StyledBackground);
    setBoxLook(this, DesignTokens::of().cardDecoration(fill, border));
    // Equal widths beside each other, whatever the texts need.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const DesignTokens &t = DesignTokens::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceS);
    column->addWidget(new RuleCapsLabel(caption, {}, this));
    // Without parameters ruleValueSummary() would fall back to a sentence, the source or the
    // category, none of which is a value to compare, so the line is left out.
    if (!rule.params.isEmpty())
        column->addWidget(textLabel(ruleValueSummary(rule),
                                    DesignTokens::numeric(t.textStyle(TextRole::BodyMedium)).withWeight(600), this,
                                    {.color = t.textPrimary(), .objectName = u"relax-state-values"_s}));
    // A rule that is switched off shows no severity. When the change is the switching off itself,
    // the left box shows the severity tag and the right one "ausgeschaltet".
    if (rule.enabled)
        column->addWidget(new RuleSeverityTag(rule.severity, true, this), 0, Qt::AlignLeft);
    else
        column->addWidget(textLabel(u"ausgeschaltet"_s, t.textStyle(TextRole::BodySmall), this,
                                    {.color = c.offLabel, .objectName = u"relax-state-off"_s}));
    // Keeps the content at the top when the other box is taller.
    column->addStretch(1);
}

RelaxLegalRuleDialog::RelaxLegalRuleDialog(const RuleConfigDto &before, const RuleConfigDto &after, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"relax-legal-rule-dialog"_s);
    const DesignTokens &t = DesignTokens::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);

    auto *title = new QHBoxLayout;
    title->setSpacing(DesignTokens::kSpaceS);
    QLabel *gavel = iconLabel(Icon::Gavel, t.severityRing(Severity::Violation), DesignTokens::kIconXxl, this);
    gavel->setObjectName(u"relax-icon"_s);
    title->addWidget(gavel, 0, Qt::AlignVCenter);
    QLabel *heading = textLabel(u"Gesetzliche Regel lockern?"_s, t.textStyle(TextRole::TitleLarge), this,
                                {.color = t.textPrimary(), .objectName = u"relax-title"_s});
    setThemeVariant(heading, ThemeVariant::DialogTitle);
    title->addWidget(heading, 1);
    column->addLayout(title);

    QStringList identity{before.ruleId, before.name};
    // A missing or empty source is skipped, as it would leave a separator with nothing behind it:
    // the line then reads "id · name".
    if (before.source && !before.source->isEmpty())
        identity.append(*before.source);
    column->addWidget(textLabel(identity.join(u" · "_s),
                                DesignTokens::numeric(t.textStyle(TextRole::BodyMedium)).withWeight(600), this,
                                {.color = t.textPrimary(), .objectName = u"relax-rule"_s}));

    auto *states = new QHBoxLayout;
    states->setSpacing(DesignTokens::kSpaceM);
    // The equal stretch factors work together with the ignored width hint of the boxes: each gets
    // half of the row, even if one summary is much longer than the other.
    states->addWidget(new RelaxStateBox(u"Bisher"_s, before, false, this), 1);
    states->addWidget(new RelaxStateBox(u"Neu"_s, after, true, this), 1);
    column->addLayout(states);

    column->addWidget(textLabel(u"Pläne werden danach weniger streng geprüft. Die Änderung steht mit deinem Namen und "
                                u"der Begründung im Verlauf der Regel."_s,
                                t.textStyle(TextRole::BodyMedium), this,
                                {.color = t.dialogContentText(), .objectName = u"relax-explanation"_s}));

    auto *reasonColumn = new QVBoxLayout;
    reasonColumn->setSpacing(DesignTokens::kSpaceXs);
    QLabel *reasonLabel = textLabel(u"Begründung *"_s, t.textStyle(TextRole::LabelLarge), this,
                                    {.color = t.textSecondary(), .objectName = u"relax-reason-label"_s});
    reasonColumn->addWidget(reasonLabel);
    m_reason = new LimitedTextEdit(kReasonLimit, kReasonMinLines, kReasonMaxLines, this);
    m_reason->setObjectName(u"relax-reason"_s);
    m_reason->setPlaceholderText(u"z. B. Betriebsvereinbarung vom 01.10.2026, Abschnitt 4"_s);
    // The name for screen readers leaves out the asterisk of the visible label.
    m_reason->setAccessibleName(u"Begründung"_s);
    reasonLabel->setBuddy(m_reason);
    reasonColumn->addWidget(m_reason);
    reasonColumn->addWidget(m_reason->createCounter(this), 0, Qt::AlignRight);
    column->addLayout(reasonColumn);

    // The box in front of a text that wraps in a narrow window; a click on the text ticks it too.
    const QString coveredText = u"Die Abweichung ist durch eine Vereinbarung gedeckt."_s;
    auto *covered = new QHBoxLayout;
    covered->setSpacing(DesignTokens::kSpaceS);
    m_covered = new QCheckBox(this);
    m_covered->setObjectName(u"relax-covered"_s);
    // The box has no text of its own, since QCheckBox does not wrap its label. Without this name a
    // screen reader would announce a box with no meaning.
    m_covered->setAccessibleName(coveredText);
    // Beside the first line when the text wraps, not centred against the whole paragraph.
    covered->addWidget(m_covered, 0, Qt::AlignTop);
    auto *coveredLabel = new CheckBoxText(coveredText, m_covered, this);
    coveredLabel->setFont(t.textStyle(TextRole::BodyMedium).font());
    covered->addWidget(coveredLabel, 1);
    column->addLayout(covered);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(DesignTokens::kSpaceS);
    buttons->addStretch(1);
    QPushButton *cancel = outlinedButton(u"Abbrechen"_s, DesignTokens::kControlHeight, this);
    cancel->setObjectName(u"relax-cancel"_s);
    buttons->addWidget(cancel);
    m_confirm = new QPushButton(u"Lockern und speichern"_s, this);
    m_confirm->setObjectName(u"relax-confirm"_s);
    setThemeVariant(m_confirm, ThemeVariant::FilledButton);
    applyDestructiveStyle(m_confirm);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    // Connected only once all three controls exist: updateReady() reads m_covered and m_reason and
    // writes m_confirm, and these pointers have no value before they are assigned above.
    connect(m_reason, &LimitedTextEdit::textChanged, this, &RelaxLegalRuleDialog::updateReady);
    // A partly checked box counts as not ticked.
    connect(m_covered, &QCheckBox::stateChanged, this, &RelaxLegalRuleDialog::updateReady);
    connect(cancel, &QPushButton::clicked, this, &RelaxLegalRuleDialog::cancelled);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Tested again at the click, so that confirmed() carries a non-empty reason even if the
        // button's state were out of date.
        if (ready())
            emit confirmed(reason());
    });
    // No signal has been emitted for the initial state, so the button is set once by hand. It
    // starts disabled, as the box is not ticked and the reason is empty.
    updateReady();
}

bool RelaxLegalRuleDialog::ready() const
{
    return m_covered->checkState() == Qt::Checked && !reason().isEmpty();
}

QString RelaxLegalRuleDialog::reason() const
{
    // ready() tests this same trimmed text, so what it accepts is exactly what confirmed() hands
    // over. A reason of three blanks becomes empty and is refused.
    return m_reason->text().trimmed();
}

void RelaxLegalRuleDialog::updateReady()
{
    m_confirm->setEnabled(ready());
}

ModalOverlay *openRelaxLegalRuleDialog(QWidget *context, const RuleConfigDto &before, const RuleConfigDto &after)
{
    // Without a context nothing is built, and showRelaxLegalRuleDialog() reports the null overlay
    // as no reason.
    if (!context)
        return nullptr;
    auto *dialog = new RelaxLegalRuleDialog(before, after);
    ModalOverlay::Options options;
    // The limit covers the content and the padding on both sides, so that the form itself can
    // reach its 520 pixels.
    options.maxWidth = RelaxLegalRuleDialog::kContentWidth + 2 * DesignTokens::kSpaceXl;
    options.scrollable = true;
    auto *overlay = new ModalOverlay(context, options);
    overlay->setContent(dialog);
    // The overlay is also the context of the connection: Qt drops the connection when the overlay
    // is destroyed, so the lambda cannot run with a dangling pointer.
    QObject::connect(dialog, &RelaxLegalRuleDialog::confirmed, overlay,
                     [overlay](const QString &reason) { overlay->finish(reason); });
    // Cancelling goes through a dismissal request and passes no string, which is how the awaiting
    // side tells it from a confirmation.
    QObject::connect(dialog, &RelaxLegalRuleDialog::cancelled, overlay, [overlay] { overlay->requestDismiss(); });
    overlay->open();
    // After open(), so that the overlay is already up when the field takes the focus and the
    // reason can be typed at once.
    dialog->reasonField()->setFocus(Qt::OtherFocusReason);
    return overlay;
}

// The rules are taken by value, so the coroutine holds its own copies and does not rely on the
// caller's objects while it is suspended.
QCoro::Task<std::optional<QString>> showRelaxLegalRuleDialog(QWidget *context, RuleConfigDto before, RuleConfigDto after)
{
    ModalOverlay *overlay = openRelaxLegalRuleDialog(context, before, after);
    if (!overlay)
        co_return std::nullopt;
    const std::any result = co_await awaitModalOverlay(overlay);
    // The pointer form of any_cast gives null for an empty result or another type instead of
    // throwing, so a dismissed dialog falls through to none.
    if (const auto *reason = std::any_cast<QString>(&result))
        co_return *reason;
    co_return std::nullopt;
}
