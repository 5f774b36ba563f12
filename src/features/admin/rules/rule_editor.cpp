/*
 * Builds the form for one check rule and keeps it in step with a RuleDraft. Widgets hold no state
 * of record: a switch, segment, field or reset button reports its edit to RuleEditor::change,
 * which writes the draft, notifies the owner and then calls refresh, and refresh pushes the whole
 * draft back into the widgets. The constructor lays the sections out with mostly empty texts, so
 * it has to end with a refresh. Handlers listen to user signals or are guarded, which keeps the
 * write-back from being taken for another edit.
 */
#include "features/admin/rules/rule_editor.h"

#include "core/format/formatters.h"
#include "core/models/common_enums.h"
#include "core/models/wire_enum.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "features/admin/rules/rule_colors.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/toggle_switch.h"
#include "features/admin/rules/rule_draft.h"
#include "features/admin/rules/rule_list.h"
#include "features/admin/rules/rule_weakening.h"
#include "features/admin/widgets/admin_card.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Also sets the limit for the message under the field, which may be twice as wide, 300 px.
constexpr int kParamFieldWidth = 150;
constexpr int kHintWrapBelow = 420;  // narrower, the hint's button goes under its message
constexpr int kSegmentPadding = 10;
constexpr int kSegmentPaddingCompact = 4;
// Between the coloured square and its label; sizeHint and paintEvent both count it, so the two
// have to change together.
constexpr int kSegmentGap = 6;

// An empty suffix is meaningful: ParamField then creates no unit label, reserves no margin and
// installs no event filter. The switch has no default case, so a compiler that checks enum
// switches can report a unit that was added but not handled.
QString unitSuffix(ParamUnit unit)
{
    switch (unit) {
    case ParamUnit::Minutes:
        return u"h"_s;
    case ParamUnit::Days:
        return u"Tage"_s;
    case ParamUnit::Weeks:
        return u"Wochen"_s;
    case ParamUnit::Count:
        return {};
    case ParamUnit::Percent:
        return u"%"_s;
    case ParamUnit::Months:
        return u"Monate"_s;
    }
    return {};
}

} // namespace

// Describes the consequence for the plan, not the rule itself. refreshSeverity passes the draft's
// severity, so the text also appears when that severity has no segment to select.
QString ruleSeverityExplanation(RuleSeverity severity)
{
    switch (severity) {
    case RuleSeverity::Block:
        return u"Der Eintrag wird nicht gespeichert."_s;
    case RuleSeverity::Violation:
        return u"Wird im Plan rot markiert – freigeben nur mit Begründung."_s;
    case RuleSeverity::Warning:
        return u"Wird im Plan gelb markiert – der Plan kann trotzdem freigegeben werden."_s;
    case RuleSeverity::Unclear:
        return u"Wird im Plan als ungeklärt markiert und sollte geprüft werden."_s;
    case RuleSeverity::Info:
        return u"Erscheint nur als Info im Plan."_s;
    }
    return {};
}

namespace {

// Unclear takes its fill from the rule colours; the others are mapped to a finding severity first
// and use the fill of the design tokens.
QColor segmentFill(RuleSeverity severity)
{
    if (severity == RuleSeverity::Unclear)
        return ruleColors().unclearSelected;
    return DesignTokens::of().severityFill(ruleSeverityFinding(severity));
}

// One segment: the coloured square and the label, filled while selected.
class SeveritySegment final : public QAbstractButton {
public:
    SeveritySegment(RuleSeverity severity, QWidget *parent) : QAbstractButton(parent), m_severity(severity)
    {
        setCheckable(true);
        // Qt refuses to uncheck the checked button of an exclusive group. RuleSeveritySegments
        // must be able to leave all segments unchecked, when the draft's severity is not offered,
        // so it manages the checks itself.
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setText(enumLabel(severity));
        setAccessibleName(enumLabel(severity));
        setMinimumHeight(DesignTokens::kControlHeightM);
        // With the width hint ignored the row shares its width evenly among the segments, however
        // long their labels are. updateCompact relies on this when it divides the width by the
        // number of options, and paintEvent elides what does not fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        exposeAsSelectable(this, SelectableRole::Button);
    }
    // A repaint is enough here: the height is the same in both modes and the layout ignores the
    // hinted width.
    void setCompact(bool compact)
    {
        if (compact == m_compact)
            return;
        m_compact = compact;
        update();
    }
    // The one source of the font for measuring and painting. The weight depends on the checked
    // state, so a selected label is wider and may be elided where the same label unselected still
    // fits.
    [[nodiscard]] QFont labelFont() const
    {
        const DesignTokens &t = DesignTokens::of(this);
        TextStyle style = t.textStyle(m_compact ? TextRole::LabelSmall : TextRole::LabelMedium);
        return style.withWeight(isChecked() ? 700 : 500).font();
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        const int padding = m_compact ? kSegmentPaddingCompact : kSegmentPadding;
        return {2 * padding + RuleSeveritySquare::kSide + kSegmentGap + QFontMetrics(labelFont()).horizontalAdvance(text()),
                DesignTokens::kControlHeightM};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const DesignTokens &t = DesignTokens::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), isChecked() ? segmentFill(m_severity) : t.canvas());
        const int padding = m_compact ? kSegmentPaddingCompact : kSegmentPadding;
        const QFont font = labelFont();
        const QFontMetrics metrics(font);
        // What is left for the label after both paddings, the square and the gap, held at zero for
        // very narrow segments. Compact mode lowers the paddings from 20 to 8 px in total, which
        // gives the label 12 px more in addition to its smaller font.
        const int room = std::max(0, width() - 2 * padding - RuleSeveritySquare::kSide - kSegmentGap);
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
        const int content = RuleSeveritySquare::kSide + kSegmentGap + metrics.horizontalAdvance(shown);
        // Square and label are centred as one block. The lower bound keeps the block from starting
        // left of the padding when the segment is too narrow even for the square.
        const qreal left = std::max<qreal>(padding, (width() - content) / 2.0);
        RuleSeveritySquare::paint(painter, QRectF(left, 0, RuleSeveritySquare::kSide, height()), m_severity, true);
        painter.setFont(font);
        QColor color = isChecked() ? t.textPrimary() : t.textSecondary();
        // Checked after the selection, so a disabled segment has the disabled text colour even
        // while it is selected; its fill still shows the selection.
        if (!isEnabled())
            color = t.textDisabled();
        painter.setPen(color);
        painter.drawText(QRectF(left + RuleSeveritySquare::kSide + kSegmentGap, 0, room, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
        paintFocusRing(painter, *this, 0);
    }

private:
    // Fixed for the life of the button, which is why a changed list of options leads to new
    // segments instead of relabelled ones.
    RuleSeverity m_severity;
    bool m_compact = false;
};

} // namespace

// Date, name and summary are joined by dots, and a reason follows in German quotes after a dash.
// Empty parts are left out together with their separator, so a change with neither name nor
// summary is just its date. The day is that of the local time zone: 23:30 UTC counts as the next
// day at UTC+1.
QString ruleChangeLine(const RuleChangeDto &change)
{
    QStringList parts{formatDate(change.changedAt.toLocalTime().date())};
    if (change.changedBy && !change.changedBy->displayName.isEmpty())
        parts.append(change.changedBy->displayName);
    if (!change.summary.isEmpty())
        parts.append(change.summary);
    QString line = parts.join(u" · "_s);
    if (change.reason && !change.reason->isEmpty())
        line += u" – „"_s + *change.reason + u"“"_s;
    return line;
}

// Starts from the four regular severities and takes Block away for two custom templates. Then the
// draft's and the default severity are added if they lie outside the regular four, as Unclear
// does, so that a rule holding one can still show it.
QList<RuleSeverity> offeredRuleSeverities(const RuleDraft &draft)
{
    QList<RuleSeverity> offered{RuleSeverity::Info, RuleSeverity::Warning, RuleSeverity::Violation, RuleSeverity::Block};
    const std::optional<CustomRuleDto> &custom = draft.rule.custom;
    if (custom && (custom->ruleTemplate == CustomRuleTemplate::MinInRow
                   || custom->ruleTemplate == CustomRuleTemplate::WeekendTogether))
        offered.removeAll(RuleSeverity::Block);
    const QList<RuleSeverity> base{RuleSeverity::Info, RuleSeverity::Warning, RuleSeverity::Violation, RuleSeverity::Block};
    for (const RuleSeverity extra : {draft.severity, draft.rule.defaultSeverity}) {
        // The test against base keeps a removed Block removed: a MinInRow rule whose draft says
        // Block still gets Info, Warning and Violation, and refreshSeverity then selects nothing.
        // The test against offered keeps Unclear from appearing twice when it is both the draft's
        // severity and the default.
        if (!base.contains(extra) && !offered.contains(extra))
            offered.append(extra);
    }
    // An added severity sits at the end of the list until this puts it at the place its rank gives
    // it.
    std::sort(offered.begin(), offered.end(),
              [](RuleSeverity a, RuleSeverity b) { return ruleSeverityRank(a) < ruleSeverityRank(b); });
    return offered;
}

// ---- RuleCapsLabel

RuleCapsLabel::RuleCapsLabel(const QString &text, const QString &note, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"rule-caps-label"_s);
    const DesignTokens &t = DesignTokens::of(parent);
    const RuleColors &c = ruleColors();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_text = textLabel(text.toUpper(), t.textStyle(TextRole::LabelSmall).withWeight(700), this,
                       {.color = c.ruleId, .objectName = u"rule-caps-text"_s});
    m_text->setWordWrap(false);
    row->addWidget(m_text);
    if (!note.isEmpty()) {
        // The row has no spacing, so the leading blanks are the gap between caption and note.
        QLabel *trailing = textLabel(u"   "_s + note, t.textStyle(TextRole::LabelSmall), this,
                                     {.color = c.offLabel, .objectName = u"rule-caps-note"_s});
        trailing->setWordWrap(false);
        row->addWidget(trailing);
    }
    row->addStretch(1);
}

// Returns the caption as displayed, in capitals: "REGEL" for a label built with "Regel".
QString RuleCapsLabel::text() const
{
    return m_text->text();
}

// ---- RuleSeveritySegments

RuleSeveritySegments::RuleSeveritySegments(const QString &id, QList<RuleSeverity> options,
                                           std::optional<RuleSeverity> selected,
                                           std::function<void(RuleSeverity)> onChange, QWidget *parent)
    : QWidget(parent), m_id(id), m_options(std::move(options)), m_selected(selected), m_onChange(std::move(onChange))
{
    setObjectName(u"rule-severity-"_s + id);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                            DesignTokens::kLineWidth);
    row->setSpacing(DesignTokens::kLineWidth);
    rebuild();
}

// Replaces all segments by new ones for m_options, in the same order, so that an index means the
// same severity in both lists. It can run during a segment's own click: leaving Unclear for
// Warning drops Unclear from the options unless it is the default, and the refresh after the click
// ends up here.
void RuleSeveritySegments::rebuild()
{
    ContentSlot(layout()).clear();
    m_segments.clear();
    for (const RuleSeverity severity : std::as_const(m_options)) {
        auto *segment = new SeveritySegment(severity, this);
        segment->setObjectName(u"rule-severity-"_s + m_id + u'-' + enumWire(severity));
        // A checkable button has already toggled itself when clicked arrives, so all checks are
        // first set back to m_selected. With Warning selected, a click on Block unchecks Block
        // again, then the callback writes Block to the draft, and the refresh that follows checks
        // it. A click on the selected segment likewise keeps it checked.
        connect(segment, &QAbstractButton::clicked, this, [this, severity] {
            // The selection stays the draft's: a click only asks, the editor selects when it refreshes.
            for (qsizetype i = 0; i < m_segments.size(); ++i)
                m_segments[i]->setChecked(m_selected == m_options.at(i));
            if (m_onChange) {
                // The editor's callback leads back to setState, which replaces m_onChange. Calling
                // a copy keeps the running function from being destroyed under itself.
                const auto change = m_onChange;
                change(severity);
            }
        });
        layout()->addWidget(segment);
        m_segments.append(segment);
    }
    // New segments still lack their checked and enabled state. The options are equal to themselves
    // here, so setState goes to its loop and does not call rebuild again.
    setState(m_options, m_selected, m_onChange);
    // New segments start out in the normal size, and no resize event need follow, so the current
    // mode is handed to them here.
    updateCompact();
}

// An empty onChange makes the segments read-only, and a selection of none matches no option and
// unchecks them all. Selection and callback are stored before the options are compared, because
// rebuild reads both from the members.
void RuleSeveritySegments::setState(QList<RuleSeverity> options, std::optional<RuleSeverity> selected,
                                    std::function<void(RuleSeverity)> onChange)
{
    m_selected = selected;
    m_onChange = std::move(onChange);
    if (options != m_options) {
        m_options = std::move(options);
        rebuild();
        return;
    }
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        m_segments[i]->setChecked(m_selected == m_options.at(i));
        m_segments[i]->setEnabled(bool(m_onChange));
    }
}

// Null when the severity is not among the current options. The pointer is valid only until the
// options change, since rebuild replaces the buttons.
QAbstractButton *RuleSeveritySegments::segment(RuleSeverity severity) const
{
    const qsizetype index = m_options.indexOf(severity);
    return index < 0 ? nullptr : m_segments.at(index);
}

// The mode is common to all segments, so their labels keep one size. It depends on the even share
// of each: 400 px give 100 px with four options but 80 px with five. The test for an empty list
// also prevents a division by zero.
void RuleSeveritySegments::updateCompact()
{
    const bool compact = !m_options.isEmpty() && width() / m_options.size() < kCompactBelow;
    m_compact = compact;
    for (QAbstractButton *button : std::as_const(m_segments))
        static_cast<SeveritySegment *>(button)->setCompact(compact);
}

void RuleSeveritySegments::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateCompact();
}

void RuleSeveritySegments::paintEvent(QPaintEvent *)
{
    // The frame and the dividers show through the one-pixel gaps around the segments.
    QPainter painter(this);
    painter.fillRect(rect(), ruleColors().segmentBorder);
}

// ---- the editor's private parts

// One parameter: its label, a field of 150 px with the unit inside, and its message.
class RuleEditor::ParamField final : public QWidget {
public:
    // onEdited receives the raw text on each change that showDraft did not make itself. The
    // validator only limits which characters can be typed; whether the text is an acceptable value
    // is decided by the draft's validate.
    ParamField(const QString &ruleId, const RuleParamDto &param, std::function<void(const QString &)> onEdited,
               QWidget *parent)
        : QWidget(parent), m_param(param)
    {
        setObjectName(u"param-row-"_s + ruleId + u'-' + param.key);
        const DesignTokens &t = DesignTokens::of(parent);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(DesignTokens::kSpaceM);
        QLabel *label = textLabel(param.label, t.textStyle(TextRole::BodyMedium), this,
                                  {.color = t.textPrimary(), .objectName = u"param-label"_s});
        row->addWidget(label, 1, Qt::AlignTop);

        auto *column = new QVBoxLayout;
        column->setSpacing(DesignTokens::kSpaceXxs);
        m_edit = new QLineEdit(this);
        m_edit->setObjectName(u"param-"_s + ruleId + u'-' + param.key);
        m_edit->setFixedWidth(kParamFieldWidth);
        m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_edit->setFont(DesignTokens::numeric(t.textStyle(TextRole::BodyMedium)).font());
        m_edit->setAccessibleName(param.label);
        label->setBuddy(m_edit);
        // Minutes take h:mm or decimal hours; every other unit digits only.
        const QString pattern = param.unit == ParamUnit::Minutes ? u"[0-9]*([:.,][0-9]*)?"_s : u"[0-9]*"_s;
        // Half-typed input has to pass, otherwise nobody could get to the final text: "", "11:"
        // and "10," all match. A second separator, as in "1:2:3", or a minus sign does not.
        m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), m_edit));
        m_edit->setInputMethodHints(param.unit == ParamUnit::Minutes ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
        const QString suffix = unitSuffix(param.unit);
        if (!suffix.isEmpty()) {
            auto *unit = new QLabel(suffix, m_edit);
            unit->setObjectName(u"param-suffix"_s);
            unit->setTextFormat(Qt::PlainText);
            // The label lies on top of the field, so a click on the unit has to go through to it.
            unit->setAttribute(Qt::WA_TransparentForMouseEvents);
            QPalette palette = unit->palette();
            palette.setColor(QPalette::WindowText, t.textSecondary());
            unit->setPalette(palette);
            m_suffix = unit;
            // Reserves exactly the strip that eventFilter gives the unit, the label's width plus
            // kSpaceS, so typed digits do not run under it.
            m_edit->setTextMargins(0, 0, unit->sizeHint().width() + DesignTokens::kSpaceS, 0);
            m_edit->installEventFilter(this);
        }
        column->addWidget(m_edit, 0, Qt::AlignRight);
        m_error = new ErrorLine(ErrorLine::Look::Field, this);
        m_error->setObjectName(u"param-error-"_s + param.key);
        m_error->setMaximumWidth(kParamFieldWidth * 2);
        column->addWidget(m_error, 0, Qt::AlignRight);
        row->addLayout(column);
        // Every change but the draft's own: typing, and text that assistive
        // technology sets (which never counts as edited).
        connect(m_edit, &QLineEdit::textChanged, this, [this, onEdited = std::move(onEdited)](const QString &text) {
            // The setText in showDraft emits textChanged as well. Without this test a mere refresh
            // would count as user input, write to the draft and start another refresh.
            if (m_showing)
                return;
            // Has to be set before the callback: onEdited runs RuleEditor::change, whose refresh
            // comes back to showDraft, and that reads the flag to decide whether this very edit
            // may show an error.
            m_interacted = true;
            onEdited(text);
        });
    }

    [[nodiscard]] const RuleParamDto &param() const { return m_param; }
    [[nodiscard]] QLineEdit *edit() const { return m_edit; }

    // Brings text, enabled state and message in line with the draft. A key without a text shows as
    // an empty field.
    void showDraft(const RuleDraft &draft, bool editable, bool showAllErrors)
    {
        const QString text = draft.paramTexts.value(m_param.key);
        // Only a text that differs is written, so a field being typed into keeps its cursor.
        if (m_edit->text() != text) {
            const QScopedValueRollback showing(m_showing, true);
            m_edit->setText(text);
        }
        m_edit->setEnabled(editable);
        std::optional<QString> message;
        // An untouched field stays free of validation messages until the editor is told to show
        // all errors. The check of the current text comes before the server's message, which is
        // shown even for an untouched field, but only while the text itself has nothing to
        // complain about.
        if (showAllErrors || m_interacted)
            message = draft.validate(m_param);
        if (!message) {
            const auto server = draft.fieldErrors.constFind(u"params."_s + m_param.key);
            if (server != draft.fieldErrors.cend())
                message = *server;
        }
        m_error->setMessage(message);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The unit is no part of a layout, so it is placed by hand at the right edge and centred
        // vertically each time the field is resized. The event is only observed and still reaches
        // the field.
        if (watched == m_edit && event->type() == QEvent::Resize && m_suffix) {
            const QSize hint = m_suffix->sizeHint();
            m_suffix->setGeometry(m_edit->width() - hint.width() - DesignTokens::kSpaceS,
                                  (m_edit->height() - hint.height()) / 2, hint.width(), hint.height());
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // A copy, so the row does not depend on the draft's parameter list staying in place when newer
    // data replaces it.
    RuleParamDto m_param;
    QLineEdit *m_edit = nullptr;
    QLabel *m_suffix = nullptr;
    ErrorLine *m_error = nullptr;
    // Not reset once set: a field that was edited keeps showing its validation message for as long
    // as the row exists.
    bool m_interacted = false;
    bool m_showing = false;
};

// The amber panel under a value that differs from its default, with the button that puts it back.
class RuleEditor::DefaultHint final : public QFrame {
public:
    DefaultHint(const QString &key, const QString &buttonKey, std::function<void()> onReset, QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(key);
        const AmberPanelColors &c = ruleColors().amberPanel;
        setAttribute(Qt::WA_StyledBackground);
        setBoxLook(this, DesignTokens::of().cardDecoration(c.fill, c.border));
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceS,
                                     DesignTokens::kSpaceS);
        m_layout->setSpacing(DesignTokens::kSpaceS);
        m_message = textLabel({}, DesignTokens::numeric(DesignTokens::of(parent).textStyle(TextRole::BodySmall)), this,
                              {.color = c.text, .objectName = key + u"-text"_s});
        m_layout->addWidget(m_message, 1);
        m_button = linkButton({}, this);
        m_button->setObjectName(buttonKey);
        connect(m_button, &QPushButton::clicked, this, [onReset = std::move(onReset)] { onReset(); });
        m_layout->addWidget(m_button, 0, Qt::AlignRight | Qt::AlignVCenter);
    }

    // Without a message the panel hides and keeps its old contents, so message() of a hidden hint
    // returns the last text shown.
    void showHint(const std::optional<QString> &message, const QString &buttonLabel, bool editable)
    {
        setVisible(message.has_value());
        if (!message)
            return;
        m_message->setText(*message);
        m_button->setText(buttonLabel);
        m_button->setEnabled(editable);
    }
    [[nodiscard]] QString message() const { return m_message->text(); }
    [[nodiscard]] QPushButton *button() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        // At 419 px the button goes below the message, at 420 px it stays beside it. The direction
        // is only set when it differs, which spares a new layout on each step of a resize.
        const auto direction = event->size().width() < kHintWrapBelow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        if (m_layout->direction() != direction)
            m_layout->setDirection(direction);
    }

private:
    QBoxLayout *m_layout;
    QLabel *m_message;
    QPushButton *m_button;
};

// ---- RuleEditor

RuleEditor::RuleEditor(RuleDraft &draft, RuleEditorOptions options, QWidget *parent)
    : QWidget(parent), m_draft(draft), m_options(std::move(options))
{
    const RuleConfigDto &rule = m_draft.rule;
    const DesignTokens &t = DesignTokens::of(parent);
    setObjectName(u"rule-editor-"_s + rule.ruleId);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);

    // 1. The header: meta line and name; "Aktiv" and the switch.
    auto *header = new QHBoxLayout;
    header->setSpacing(DesignTokens::kSpaceM);
    auto *identity = new QVBoxLayout;
    identity->setSpacing(DesignTokens::kSpaceXs);
    m_meta = textLabel({}, DesignTokens::numeric(t.textStyle(TextRole::LabelSmall)).withWeight(600), this,
                       {.color = t.textSecondary(), .objectName = u"rule-editor-meta"_s});
    identity->addWidget(m_meta);
    m_name = textLabel({}, t.textStyle(TextRole::TitleLarge).withWeight(700), this,
                       {.color = t.textPrimary(), .objectName = u"rule-editor-name"_s});
    identity->addWidget(m_name);
    header->addLayout(identity, 1);
    QLabel *active = textLabel(u"Aktiv"_s, t.textStyle(TextRole::BodyMedium), this,
                               {.color = t.textPrimary(), .objectName = u"rule-enabled-label"_s});
    active->setWordWrap(false);
    header->addWidget(active, 0, Qt::AlignTop);
    m_switch = new ToggleSwitch(this);
    m_switch->setObjectName(u"rule-enabled-"_s + rule.ruleId);
    m_switch->setAccessibleName(u"Aktiv"_s);
    active->setBuddy(m_switch);
    // Connected to clicked, not toggled: the setChecked in refresh emits toggled too and would
    // come back as an edit.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { change([on](RuleDraft &d) { d.enabled = on; }); });
    header->addWidget(m_switch, 0, Qt::AlignTop);
    column->addLayout(header);

    // 2. What the rule is about.
    m_about = textLabel({}, t.textStyle(TextRole::BodyMedium), this,
                        {.color = t.textSecondary(), .objectName = u"rule-editor-description"_s});
    column->addWidget(m_about);

    // 3. The failure of the last save.
    m_error = new NoticeBox({}, NoticeTone::Violation, {}, std::nullopt, this);
    m_error->setObjectName(u"rule-error"_s);
    column->addWidget(m_error);

    // 4. The rule: parameters, or a custom rule's sentence.
    auto *ruleCardBody = new QWidget;
    m_ruleBody = new QVBoxLayout(ruleCardBody);
    m_ruleBody->setContentsMargins(0, 0, 0, 0);
    m_ruleBody->setSpacing(DesignTokens::kSpaceM);
    m_ruleBody->addWidget(new RuleCapsLabel(u"Regel"_s, {}, ruleCardBody));
    // The choice is made once, while refresh asks isCustom again and uses the widgets of that kind
    // without testing them. The rule in the draft therefore has to stay custom or not custom for
    // the life of the editor.
    if (rule.isCustom())
        buildCustomView(m_ruleBody);
    else
        buildParams(m_ruleBody);
    column->addWidget(new AdminCard(ruleCardBody, DesignTokens::kSpaceL, this));

    // 5. The severity.
    auto *severityBody = new QWidget;
    auto *severityColumn = new QVBoxLayout(severityBody);
    severityColumn->setContentsMargins(0, 0, 0, 0);
    severityColumn->setSpacing(DesignTokens::kSpaceM);
    severityColumn->addWidget(new RuleCapsLabel(u"Wenn verletzt"_s, {}, severityBody));
    // Starts without selection and callback, hence disabled; the refresh at the end of the
    // constructor supplies both.
    m_segments = new RuleSeveritySegments(rule.ruleId, offeredRuleSeverities(m_draft), std::nullopt, {}, severityBody);
    severityColumn->addWidget(m_segments);
    m_explanation = textLabel({}, t.textStyle(TextRole::BodySmall), severityBody,
                              {.color = t.textSecondary(), .objectName = u"rule-severity-explanation"_s});
    severityColumn->addWidget(m_explanation);
    // The default is read from the draft at the time of the click, so newer rule data is taken
    // into account.
    m_severityHint = new DefaultHint(u"rule-severity-hint"_s, u"rule-severity-reset"_s, [this] {
        change([](RuleDraft &d) { d.severity = d.rule.defaultSeverity; });
    }, severityBody);
    severityColumn->addWidget(m_severityHint);
    column->addWidget(new AdminCard(severityBody, DesignTokens::kSpaceL, this));

    // 6. The history.
    column->addWidget(new RuleCapsLabel(u"Verlauf"_s, {}, this));
    m_history = new QVBoxLayout;
    m_history->setSpacing(DesignTokens::kSpaceXs);
    column->addLayout(m_history);
    column->addStretch(1);

    // Has to come last, as it writes to the widgets of every section above.
    refresh();
}

// In the order of the rule. refreshParams compares this list with the one last built, so a mere
// change of order also leads to new rows.
QStringList RuleEditor::paramKeys() const
{
    QStringList keys;
    for (const RuleParamDto &param : m_draft.rule.params)
        keys.append(param.key);
    return keys;
}

// Adds one field and one hint per parameter, all fields first and the hints below them. Both lists
// follow the order of rule.params, and refreshParams relies on that when it pairs hints with
// parameters by index. It runs again, on the same column, when the keys change.
void RuleEditor::buildParams(QVBoxLayout *column)
{
    m_builtKeys = paramKeys();
    const RuleConfigDto &rule = m_draft.rule;
    if (rule.params.isEmpty()) {
        const DesignTokens &t = DesignTokens::of(this);
        m_noParams = textLabel(u"Diese Regel hat keine einstellbaren Werte."_s, t.textStyle(TextRole::BodyMedium), this,
                               {.color = t.textSecondary(), .objectName = u"rule-no-params"_s});
        column->addWidget(m_noParams);
        return;
    }
    for (const RuleParamDto &param : rule.params) {
        const QString key = param.key;
        // The key is captured by value because the loop's param refers into the draft's list,
        // which newer data may replace while the field lives on.
        auto *field = new ParamField(rule.ruleId, param, [this, key](const QString &text) {
            change([key, text](RuleDraft &d) { d.paramTexts[key] = text; });
        }, this);
        column->addWidget(field);
        m_fields.append(field);
    }
    for (const RuleParamDto &param : rule.params) {
        const RuleParamDto copy = param;
        auto *hint = new DefaultHint(u"rule-param-hint-"_s + param.key, u"rule-param-reset-"_s + param.key, [this, copy] {
            // setParam writes the default as input text, "11:00" for 660 minutes, and the refresh
            // after the edit puts that text into the field and hides the hint.
            change([copy](RuleDraft &d) { d.setParam(copy, copy.defaultValue); });
        }, this);
        column->addWidget(hint);
        m_paramHints.append(hint);
    }
}

// A custom rule is shown as text and not edited in place; its two buttons hand over to the owner's
// callbacks. The labels stay empty until refresh fills them.
void RuleEditor::buildCustomView(QVBoxLayout *column)
{
    const DesignTokens &t = DesignTokens::of(this);
    const QString id = m_draft.rule.ruleId;
    m_sentence = textLabel({}, t.textStyle(TextRole::BodyLarge).withWeight(700), this,
                           {.color = t.textPrimary(), .objectName = u"custom-sentence-"_s + id});
    column->addWidget(m_sentence);
    m_who = textLabel({}, t.textStyle(TextRole::BodyMedium), this,
                      {.color = t.textSecondary(), .objectName = u"custom-who-"_s + id});
    column->addWidget(m_who);
    m_where = textLabel({}, t.textStyle(TextRole::BodyMedium), this,
                        {.color = t.textSecondary(), .objectName = u"custom-where-"_s + id});
    column->addWidget(m_where);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(DesignTokens::kSpaceS);
    QPushButton *edit = outlinedButton(u"Bearbeiten …"_s, DesignTokens::kControlHeightM, this);
    edit->setObjectName(u"custom-edit-"_s + id);
    edit->setIcon(tintedIcon(Icon::Edit, t.scheme().primary));
    connect(edit, &QPushButton::clicked, this, [this] {
        if (m_options.onEdit) {
            // Run from a copy, so the function outlives its call even if it replaces the options
            // or deletes the editor. The delete button does the same.
            const auto run = m_options.onEdit;
            run();
        }
    });
    actions->addWidget(edit);
    QPushButton *remove = linkButton(u"Regel löschen …"_s, this, t.scheme().error);
    remove->setObjectName(u"custom-delete-"_s + id);
    remove->setIcon(tintedIcon(Icon::Delete, t.scheme().error));
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_options.onDelete) {
            const auto run = m_options.onDelete;
            run();
        }
    });
    actions->addWidget(remove);
    actions->addStretch(1);
    column->addLayout(actions);
    m_customButtons = {edit, remove};
}

// The path of every edit. Typing "10,5" for a rest time stores that text, informs the owner and
// refreshes: the field already shows the text and keeps its cursor, while the hint compares the
// 630 minutes read from it with the default. The draft is changed before the callback, so the
// owner sees the new state.
void RuleEditor::change(const std::function<void(RuleDraft &)> &apply)
{
    apply(m_draft);
    // The callback may delete the editor, for instance by rebuilding the page around it; the
    // guarded pointer is then null and the refresh is skipped.
    const QPointer<RuleEditor> self(this);
    if (m_options.onChange) {
        const auto callback = m_options.onChange;
        callback();
    }
    if (self)
        refresh();
}

// Reading remains possible: fields, switch, segments and buttons are disabled, while texts, hints
// and messages stay visible.
void RuleEditor::setEditable(bool enabled)
{
    if (m_options.enabled == enabled)
        return;
    m_options.enabled = enabled;
    refresh();
}

void RuleEditor::setShowAllErrors(bool show)
{
    if (m_options.showAllErrors == show)
        return;
    m_options.showAllErrors = show;
    refresh();
}

// Can be called at any time and any number of times, also from within a widget's handler, since it
// only copies from the draft to the widgets. Whoever changes the draft from outside has to call it
// to make the change visible.
void RuleEditor::refresh()
{
    const RuleConfigDto &rule = m_draft.rule;
    QStringList meta{rule.ruleId, enumLabel(rule.category)};
    if (rule.source && !rule.source->isEmpty())
        meta.append(*rule.source);
    m_meta->setText(meta.join(u" · "_s));
    m_name->setText(rule.name);
    QString about;
    // A custom rule gets this fixed sentence even if it has a description.
    if (rule.isCustom())
        about = u"Eigene Regel der Organisation – du kannst sie jederzeit ändern oder löschen."_s;
    else if (rule.description)
        about = *rule.description;
    m_about->setText(about);
    m_about->setVisible(!about.isEmpty());
    m_switch->setChecked(m_draft.enabled);
    m_switch->setEnabled(m_options.enabled);
    m_error->setMessage(m_draft.error.value_or(QString()));
    m_error->setVisible(m_draft.error.has_value());
    if (rule.isCustom()) {
        const CustomRuleDto &custom = *rule.custom;
        m_sentence->setText(custom.sentence());
        // Qualifications normally narrow down whom the rule applies to. With the OnlyQualified
        // template they do not, so the line names all employees even when the list is filled.
        const bool everyone = custom.qualifications.isEmpty() || custom.ruleTemplate == CustomRuleTemplate::OnlyQualified;
        m_who->setText(u"Gilt für: "_s + (everyone ? u"alle Mitarbeiter"_s : custom.qualifications.join(u", "_s)));
        // The station's id decides, not its name: an id without a name reads "Gilt in: nur eine
        // Station".
        m_where->setText(u"Gilt in: "_s + (!custom.stationId ? u"alle Stationen"_s
                                                             : u"nur "_s + custom.stationName.value_or(u"eine Station"_s)));
        for (QAbstractButton *button : std::as_const(m_customButtons))
            button->setEnabled(m_options.enabled);
    } else {
        refreshParams();
    }
    refreshSeverity();
    refreshHistory();
}

void RuleEditor::refreshParams()
{
    if (paramKeys() != m_builtKeys) {
        // Newer data brought other parameters: the rows are made again.
        for (ParamField *field : std::as_const(m_fields))
            retireContent(field);
        for (DefaultHint *hint : std::as_const(m_paramHints))
            retireContent(hint);
        if (m_noParams)
            retireContent(m_noParams);
        // The lists must be empty before buildParams, which only appends; otherwise retired rows
        // would remain in them and shift the pairing by index.
        m_fields.clear();
        m_paramHints.clear();
        m_noParams = nullptr;
        buildParams(m_ruleBody);
    }
    const QList<RuleParamDto> &params = m_draft.rule.params;
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_fields[i]->showDraft(m_draft, m_options.enabled, m_options.showAllErrors);
    // Matching keys guarantee as many hints as parameters, so the index is within range of both
    // lists.
    for (qsizetype i = 0; i < m_paramHints.size(); ++i) {
        const RuleParamDto &param = params.at(i);
        std::optional<QString> message;
        // Text that cannot be read gives no hint, as there is no value to compare; the field's own
        // message covers that case.
        if (const std::optional<qint64> value = parseParamInput(m_draft.paramTexts.value(param.key), param.unit))
            message = paramDefaultHint(param, *value);
        // All hints stand together below the fields, so with two or more parameters each has to
        // name its own: "Ruhezeit: Lockerer als der Standard (11:00 h)."
        if (message && params.size() >= 2)
            message = param.label + u": "_s + *message;
        m_paramHints[i]->showHint(message, u"Auf "_s + formatParamValue(param.defaultValue, param.unit) + u" zurücksetzen"_s,
                                  m_options.enabled);
    }
}

void RuleEditor::refreshSeverity()
{
    const RuleConfigDto &rule = m_draft.rule;
    const QList<RuleSeverity> offered = offeredRuleSeverities(m_draft);
    // None when the draft holds a severity that is not offered, such as Block on a WeekendTogether
    // rule. No segment is checked then, but the explanation below still describes the draft's
    // severity.
    const std::optional<RuleSeverity> selected =
        offered.contains(m_draft.severity) ? std::optional<RuleSeverity>(m_draft.severity) : std::nullopt;
    std::function<void(RuleSeverity)> onChange;
    if (m_options.enabled)
        onChange = [this](RuleSeverity severity) { change([severity](RuleDraft &d) { d.severity = severity; }); };
    m_segments->setState(offered, selected, std::move(onChange));
    m_explanation->setText(ruleSeverityExplanation(m_draft.severity));

    std::optional<QString> hint;
    const QString defaultLabel = enumLabel(rule.defaultSeverity);
    // Custom rules get no comparison with a default, so their hint and its reset button stay
    // hidden.
    if (!rule.isCustom() && m_draft.severity != rule.defaultSeverity) {
        // A lower rank counts as looser; it is the same ranking that orders the segments.
        const bool looser = ruleSeverityRank(m_draft.severity) < ruleSeverityRank(rule.defaultSeverity);
        hint = (looser ? u"Lockerer als der Standard ("_s : u"Strenger als der Standard ("_s) + defaultLabel + u")."_s;
    }
    m_severityHint->showHint(hint, u"Auf "_s + defaultLabel + u" zurücksetzen"_s, m_options.enabled);
}

// Made anew on each refresh, so also with each character typed. The entries keep the order they
// have in the draft, and their object names count from zero in that order.
void RuleEditor::refreshHistory()
{
    const DesignTokens &t = DesignTokens::of(this);
    ContentSlot(m_history).clear();
    const QList<RuleChangeDto> &history = m_draft.rule.history;
    const TextStyle style = DesignTokens::numeric(t.textStyle(TextRole::BodySmall));
    if (history.isEmpty()) {
        m_history->addWidget(textLabel(u"Noch keine Änderungen"_s, style, this,
                                       {.color = t.textSecondary(), .objectName = u"rule-history-empty"_s}));
        return;
    }
    for (qsizetype i = 0; i < history.size(); ++i)
        m_history->addWidget(
            textLabel(ruleChangeLine(history.at(i)), style, this,
                      {.color = t.textSecondary(), .objectName = u"rule-history-"_s + QString::number(i)}));
}
