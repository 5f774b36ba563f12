/*
 * Decides which check rules the list lets through and draws the ones that pass. The filter part is
 * plain state: status, origin, level and changed-only are separate tests that must all hold. The
 * square and the tag do their drawing in static functions, which their own paint events call too,
 * so widget and painted mark look the same. A row builds its child widgets from one input struct.
 * A later input either rebuilds those children or leaves them in place, while selection and hover
 * are painted by the row itself. Clicks and toggles go out through the callbacks held in the
 * current input.
 */
#include "features/admin/rules/rule_list.h"

#include "core/models/common_enums.h"
#include "core/models/wire_enum.h"
#include "core/theme/design_tokens.h"
#include "features/admin/rules/rule_colors.h"
#include "features/admin/rules/rule_weakening.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/toggle_switch.h"
#include "features/admin/overview/clamped_label.h"
#include "features/admin/widgets/admin_list.h"
#include "features/admin/widgets/tag_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kRuleSquareRadius = 2;
constexpr int kRuleTagGap = 6;
// The row's left margin contains this width whether or not the row is selected, so the contents
// stay where they are when the bar appears.
constexpr int kRuleRowBar = 3;            // the selected row's blue edge
constexpr int kRuleIdColumn = 52;
constexpr int kRuleTagBox = 76;
constexpr int kRuleTagBoxCompact = 72;
constexpr int kRuleUnsavedDot = 8;
constexpr int kRuleNameLines = 2;

// The amber dot behind the name of a rule with unsaved edits.
class UnsavedDot final : public QWidget {
public:
    explicit UnsavedDot(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"rule-unsaved"_s);
        setFixedSize(kRuleUnsavedDot, kRuleUnsavedDot);
        setPlainToolTip(this, u"Ungespeichert"_s);
        setAccessibleName(u"Ungespeichert"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ruleColors().unsavedDot);
        painter.drawEllipse(QRectF(rect()));
    }
};

// Styles a label the caller has already made and hands the same pointer back. Being transparent
// for the mouse lets a click on the text reach the row underneath, which is the actual button.
QLabel *rowText(QLabel *label, const QString &name, const TextStyle &style, const QColor &color)
{
    label->setObjectName(name);
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

bool RuleStatusFilter::matches(const RuleConfigDto &rule) const
{
    switch (m_value) {
    case Active: return rule.enabled;
    case Off: return !rule.enabled;
    case All: break;
    }
    return true;
}

// fromWire compares against these strings, so each value needs its own: "off" leads back to Off.
QString RuleStatusFilter::wire() const
{
    switch (m_value) {
    case Active: return u"active"_s;
    case Off: return u"off"_s;
    case All: break;
    }
    return u"all"_s;
}

QString RuleStatusFilter::label() const
{
    switch (m_value) {
    case Active: return u"Aktiv"_s;
    case Off: return u"Aus"_s;
    case All: break;
    }
    return u"Alle"_s;
}

QString RuleStatusFilter::summaryWord() const
{
    switch (m_value) {
    case Active: return u"nur aktive"_s;
    case Off: return u"nur ausgeschaltete"_s;
    case All: break;
    }
    return u"alle"_s;
}

RuleStatusFilter RuleStatusFilter::fromWire(const QString &wire)
{
    // Tries the values through wire() itself, so the strings stand in one place only. An empty or
    // unknown string matches none of them and ends at Active, the status a fresh RuleFilters has.
    for (const Value value : kAll) {
        if (RuleStatusFilter(value).wire() == wire)
            return value;
    }
    return Active;
}

QString ruleOriginWord(RuleCategory category)
{
    switch (category) {
    case RuleCategory::Legal: return u"Gesetz"_s;
    case RuleCategory::Employer: return u"Dienstgeber"_s;
    case RuleCategory::Local: return u"Örtlich"_s;
    case RuleCategory::Recommendation: return u"Empfehlung"_s;
    case RuleCategory::Process: return u"Prozess"_s;
    case RuleCategory::Custom: break;
    }
    return u"Eigene"_s;
}

bool RuleFilters::matchesOrigin(const RuleConfigDto &rule) const
{
    // An empty list means no restriction, not that nothing matches.
    return origins.isEmpty() || origins.contains(rule.category);
}

bool RuleFilters::matchesRest(const RuleConfigDto &rule) const
{
    // Both conditions must hold: with Block as the only level and changedOnly set, a Block rule
    // still at its defaults is left out.
    return (levels.isEmpty() || levels.contains(rule.severity)) && (!changedOnly || deviatesFromDefaults(rule));
}

bool RuleFilters::matches(const RuleConfigDto &rule) const
{
    return status.matches(rule) && matchesOrigin(rule) && matchesRest(rule);
}

int RuleFilters::extraCount() const
{
    // The status is not counted. Two origins, one level and changed-only give 2 + 1 + 1 = 4.
    return int(origins.size() + levels.size()) + (changedOnly ? 1 : 0);
}

bool RuleFilters::narrowed() const
{
    // Active is the starting status, so All counts as narrowed too, although it lets more rules
    // through.
    return status != RuleStatusFilter::Active || extraCount() > 0;
}

void RuleFilters::reset()
{
    *this = RuleFilters{};
}

void RuleFilters::setOrigin(RuleCategory category, bool chosen)
{
    // Removing first keeps a category from being listed twice, which would raise extraCount().
    // Choosing one again moves it to the end, so the list follows the order of choosing, not that
    // of kRuleOrigins.
    origins.removeAll(category);
    if (chosen)
        origins.append(category);
}

void RuleFilters::setLevel(RuleSeverity severity, bool chosen)
{
    levels.removeAll(severity);
    if (chosen)
        levels.append(severity);
}

QColor ruleSeverityColor(const DesignTokens &tokens, RuleSeverity severity)
{
    if (severity == RuleSeverity::Block)
        return ruleColors().block;
    return tokens.severityRing(ruleSeverityFinding(severity));
}

RuleSeveritySquare::RuleSeveritySquare(RuleSeverity severity, bool enabled, QWidget *parent)
    : QWidget(parent), m_severity(severity), m_enabled(enabled)
{
    setObjectName(u"rule-severity-square"_s);
    setFixedSize(kSide, kSide);
}

QColor RuleSeveritySquare::fillOf(RuleSeverity severity, bool enabled)
{
    return enabled ? ruleSeverityColor(DesignTokens::of(), severity) : ruleColors().squareOff;
}

void RuleSeveritySquare::paint(QPainter &painter, const QRectF &box, RuleSeverity severity, bool enabled)
{
    // Works from the centre, so the square keeps its side whatever the size of the box. In a box
    // 16 high starting at 0 the centre is at 8 and the square runs from 3 to 13.
    const QRectF square(box.center().x() - kSide / 2.0, box.center().y() - kSide / 2.0, kSide, kSide);
    // The painter belongs to the caller, which may go on drawing with it; save and restore give
    // back its pen, brush and render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillOf(severity, enabled));
    painter.drawRoundedRect(square, kRuleSquareRadius, kRuleSquareRadius);
    painter.restore();
}

void RuleSeveritySquare::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_severity, m_enabled);
}

RuleSeverityTag::RuleSeverityTag(RuleSeverity severity, bool enabled, QWidget *parent)
    : QWidget(parent), m_severity(severity), m_enabled(enabled)
{
    setObjectName(u"rule-severity-tag"_s);
    setAccessibleName(labelOf(severity, enabled));
    // Maximum makes sizeHint() the upper limit of the width: the tag may shrink down to
    // minimumSizeHint(), but does not stretch.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString RuleSeverityTag::labelOf(RuleSeverity severity, bool enabled)
{
    return enabled ? enumLabel(severity) : u"aus"_s;
}

QColor RuleSeverityTag::labelColorOf(bool enabled)
{
    return enabled ? ruleColors().severityLabel : ruleColors().offLabel;
}

QFont RuleSeverityTag::labelFont()
{
    return DesignTokens::of().textStyle(TextRole::LabelSmall).withWeight(500).font();
}

QSize RuleSeverityTag::measure(RuleSeverity severity, bool enabled)
{
    const QFontMetrics metrics(labelFont());
    // The added pixel gives the label slightly more room than it measures, so at this size it is
    // not cut. A label 40 wide gives 10 + 6 + 40 + 1 = 57, of which paint() leaves 41 for the
    // text.
    return {RuleSeveritySquare::kSide + kRuleTagGap + metrics.horizontalAdvance(labelOf(severity, enabled)) + 1,
            std::max(RuleSeveritySquare::kSide, metrics.height())};
}

void RuleSeverityTag::paint(QPainter &painter, const QRectF &box, RuleSeverity severity, bool enabled)
{
    const int side = RuleSeveritySquare::kSide;
    // The box handed on is exactly as wide as the square, so its centring only acts vertically and
    // the square stays at the left edge.
    RuleSeveritySquare::paint(painter, QRectF(box.left(), box.top(), side, box.height()), severity, enabled);
    const QRectF text = box.adjusted(side + kRuleTagGap, 0, 0, 0);
    const QFont font = labelFont();
    painter.save();
    painter.setFont(font);
    painter.setPen(labelColorOf(enabled));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(labelOf(severity, enabled), Qt::ElideRight, int(text.width())));
    painter.restore();
}

QString RuleSeverityTag::shownText() const
{
    // The same subtraction as in paint(), so the result is the text drawn at the current width: 60
    // wide leaves 60 - 10 - 6 = 44 for the label.
    const int room = width() - RuleSeveritySquare::kSide - kRuleTagGap;
    return QFontMetrics(labelFont()).elidedText(labelOf(m_severity, m_enabled), Qt::ElideRight, room);
}

QSize RuleSeverityTag::sizeHint() const
{
    return measure(m_severity, m_enabled);
}

QSize RuleSeverityTag::minimumSizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // Leaves room for the square, the gap and a lone ellipsis, the shortest form of a cut label.
    return {RuleSeveritySquare::kSide + kRuleTagGap + metrics.horizontalAdvance(u"…"_s), sizeHint().height()};
}

void RuleSeverityTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, QRectF(rect()), m_severity, m_enabled);
}

RuleListRow::RuleListRow(RuleListRowInput input, QWidget *parent) : QAbstractButton(parent), m_input(std::move(input))
{
    setObjectName(u"rule-row-"_s + m_input.rule.ruleId);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the row when the mouse enters or leaves; paintEvent() reads underMouse()
    // for its feedback.
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(kMinHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Connected once: setInput may bring the action later.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Runs a copy, because the callback may lead to setInput(), which replaces m_input and
        // with it the function being run.
        if (const auto tap = m_input.onTap)
            tap();
    });
    build();
}

// Compares what build() turns into child widgets, so anything new shown there must be added here,
// or the row keeps its old look. Selection is missing because paintEvent() draws it, and the
// callbacks because they are read from m_input when they are needed.
bool RuleListRow::looksAlike(const RuleListRowInput &a, const RuleListRowInput &b)
{
    return a.rule.ruleId == b.rule.ruleId && a.rule.name == b.rule.name && a.rule.enabled == b.rule.enabled
        && a.rule.severity == b.rule.severity && a.rule.isCustom() == b.rule.isCustom() && a.summary == b.summary
        && a.changed == b.changed && a.unsaved == b.unsaved && a.compact == b.compact;
}

void RuleListRow::setInput(RuleListRowInput input)
{
    // Both comparisons need the old input and must come before the move.
    const bool rebuild = !looksAlike(m_input, input);
    const bool selectedChanged = m_input.selected != input.selected;
    m_input = std::move(input);
    if (rebuild) {
        // The old parts go after this event: the switch may be the one reporting the change.
        const bool switchFocused = m_switch && m_switch->hasFocus();
        for (QObject *gone : findChildren<QObject *>())
            gone->setObjectName(QString());  // no key of the old parts in the way of the new
        // Only direct children are deleted; nested ones go with their parents. Hiding them at once
        // keeps them from showing beside the new parts until the event loop deletes them.
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            child->hide();
            child->deleteLater();
        }
        // A widget holds only one layout, so the old one must be gone before build() installs
        // another. Deleting it leaves the widgets it arranged alive.
        delete layout();
        // A compact row gets no new switch, and the pointer must not keep referring to the one
        // about to be deleted.
        m_switch = nullptr;
        build();
        if (switchFocused && m_switch)
            m_switch->setFocus(Qt::OtherFocusReason);
    } else if (m_switch) {
        // looksAlike() ignores the callbacks, so a toggle action that came or went is applied here
        // without a rebuild.
        m_switch->setEnabled(bool(m_input.onToggle));
    }
    if (selectedChanged)
        update();
}

// Expects a row without a layout and with m_switch null, as the constructor and setInput()
// provide.
void RuleListRow::build()
{
    const RuleConfigDto &rule = m_input.rule;
    const DesignTokens &t = DesignTokens::of(parentWidget());
    const RuleColors &c = ruleColors();
    setAccessibleName(rule.ruleId + u' ' + rule.name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kRuleRowBar + DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM,
                            DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceM);

    if (!m_input.compact) {
        m_switch = new ToggleSwitch(this, ToggleSwitch::Size::ThreeQuarter);
        m_switch->setObjectName(u"rule-row-enabled-"_s + rule.ruleId);
        m_switch->setAccessibleName(rule.name + u" aktiv"_s);
        m_switch->setChecked(rule.enabled);
        m_switch->setEnabled(bool(m_input.onToggle));
        // Connected after setChecked(), so setting the initial state is not reported as a toggle.
        connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
            if (m_input.onToggle) {
                // Copied for the same reason as the tap: the call may replace m_input.
                const auto toggle = m_input.onToggle;
                toggle(on);
            }
        });
        row->addWidget(m_switch, 0, Qt::AlignVCenter);
    }

    auto *id = rowText(new QLabel(rule.ruleId, this), u"rule-row-id"_s,
                       DesignTokens::numeric(t.textStyle(TextRole::LabelSmall)).withWeight(700), c.ruleId);
    // Keeps QLabel from reading an id that looks like markup as rich text.
    id->setTextFormat(Qt::PlainText);
    id->setFixedWidth(kRuleIdColumn);
    row->addWidget(id, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(DesignTokens::kSpaceXsS);
    auto *name = new ClampedLabel(rule.name, kRuleNameLines, this);
    rowText(name, u"rule-row-name"_s, t.textStyle(TextRole::BodyMedium).withWeight(600),
            rule.enabled ? c.name : c.offLabel);
    nameLine->addWidget(name);
    if (m_input.unsaved)
        nameLine->addWidget(new UnsavedDot(this), 0, Qt::AlignVCenter);
    // Takes up the spare width, so the dot stays next to the name instead of drifting to the
    // right.
    nameLine->addStretch(1);
    texts->addLayout(nameLine);

    auto *summaryLine = new QHBoxLayout;
    summaryLine->setSpacing(DesignTokens::kSpaceXsS);
    auto *summary = new ElidedTextLabel(m_input.summary, this);
    rowText(summary, u"rule-row-summary"_s, DesignTokens::numeric(t.textStyle(TextRole::BodySmall)),
            rule.enabled ? c.summary : c.offLabel);
    // Ignored keeps a long summary from widening the row; it gets the space the chips leave over
    // and is elided to fit.
    summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    summaryLine->addWidget(summary, 1);
    if (m_input.changed) {
        auto *tag = tagChip(u"geändert"_s, c.unsavedDot, std::nullopt, this);
        tag->setObjectName(u"rule-row-changed"_s);
        tag->setAttribute(Qt::WA_TransparentForMouseEvents);
        summaryLine->addWidget(tag);
    }
    if (rule.isCustom()) {
        auto *tag = tagChip(u"eigene"_s, c.customTag, std::nullopt, this);
        tag->setObjectName(u"rule-row-custom"_s);
        tag->setAttribute(Qt::WA_TransparentForMouseEvents);
        summaryLine->addWidget(tag);
    }
    texts->addLayout(summaryLine);
    row->addLayout(texts, 1);

    auto *tagBox = new QWidget(this);
    // A fixed width starts the tags at the same place in rows of the same mode, however long the
    // label. Of 76 pixels, 60 remain for the text after square and gap; of 72 in a compact row,
    // 56.
    tagBox->setFixedWidth(m_input.compact ? kRuleTagBoxCompact : kRuleTagBox);
    tagBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *tagLayout = new QHBoxLayout(tagBox);
    tagLayout->setContentsMargins(0, 0, 0, 0);
    tagLayout->addWidget(new RuleSeverityTag(rule.severity, rule.enabled, tagBox), 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(tagBox, 0, Qt::AlignVCenter);

    if (m_input.compact) {
        QLabel *chevron = iconLabel(Icon::ChevronRight, t.textSecondary(), DesignTokens::kIconL, this);
        chevron->setObjectName(u"rule-row-chevron"_s);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chevron, 0, Qt::AlignVCenter);
    }
}

QSize RuleListRow::sizeHint() const
{
    const QSize hint = layout() ? layout()->sizeHint() : QSize();
    // Rows with little text still get 56 pixels of height, while a name wrapping to a second line
    // can make the row taller.
    return {hint.width(), std::max(kMinHeight, hint.height())};
}

// QAbstractButton asks this for mouse presses and releases. Without a switch, as in a compact row,
// the whole area counts.
bool RuleListRow::hitButton(const QPoint &pos) const
{
    // The switch takes its own clicks; the rest of the row opens the rule.
    return rect().contains(pos) && !(m_switch && m_switch->geometry().contains(pos));
}

void RuleListRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const RuleColors &c = ruleColors();
    if (m_input.selected) {
        painter.fillRect(rect(), c.rowSelectedFill);
        // Drawn after the fill, which covers the full row and would otherwise hide the bar.
        painter.fillRect(QRect(0, 0, kRuleRowBar, height()), c.rowSelectedBar);
    }
    // A selected row passes false even under the mouse, so hovering does not change its look.
    paintRowFeedback(painter, this, QRectF(rect()), 0, underMouse() && !m_input.selected);
}
