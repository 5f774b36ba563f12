/*
 * Turns one entry of a plan's history into something visible: value chips, badges, milestone bars,
 * comments and whole timeline items. Chips, badges and bars are split in two. A look value works
 * out texts, colours and size and can paint itself with any QPainter, and a thin widget holds it
 * or is built from it. An entry's old and new values are parsed, become chip looks, and are lined
 * up by HistoryChange, which HistoryTimelineItem places between title and meta line. These widgets
 * take their data once, in the constructor, so a changed entry needs new widgets;
 * SwapPartiesBuilder does this when the parties of a swap arrive late.
 */
#include "features/plan/history/history_widgets.h"

#include "core/models/custom_time.h"
#include "core/models/shift_type_models.h"
#include "core/models/swap_models.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/dashed_rrect_painter.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "features/plan/widgets/editor_frame.h"
#include "features/swaps/swap_providers.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Moves the small panel node down beside the title. HistoryTimelineItem::paintEvent counts the
// same 3 pixels when it places the connecting line, so the two must change together.
constexpr int kTimelineNodeTopPadding = 3;
constexpr int kSheetEntryGap = 18;  // below an entry of the sheet's timeline
// A factor on the painter's current opacity, not an absolute value.
constexpr qreal kOldOpacity = 0.55;
// The node sizes fix the width of the node column and also where the connecting line starts.
constexpr int kSheetNode = 28;
constexpr int kPanelNode = 12;

// The sheet's node uses fill, icon and symbol; the panel's node uses only ring.
struct NodeLook {
    QColor fill;
    QColor icon;
    QColor ring;
    Icon symbol;
};

// Only edits and deletions have a separate look after the release; the other kinds return before
// afterRelease is read. A kind added to the enum without a case here would end up with the edit
// colours and the Remove symbol.
NodeLook nodeLook(HistoryKind kind, bool afterRelease)
{
    const HistoryColors &c = DesignTokens::of().history();
    switch (kind) {
    case HistoryKind::Swap:
        return {c.nodeSwapFill, c.nodeSwapIcon, c.ringSwap, Icon::SwapHoriz};
    case HistoryKind::Start:
        return {c.nodeQuietFill, c.nodeQuietIcon, c.ringQuiet, Icon::Add};
    case HistoryKind::Status:
        return {c.nodeStatusFill, c.nodeStatusIcon, c.ringStatus, Icon::Flag};
    case HistoryKind::Writing:
        return {c.nodeQuietFill, c.nodeQuietIcon, c.ringQuiet, Icon::DoneAll};
    case HistoryKind::Edit:
    case HistoryKind::Delete:
        break;
    }
    const Icon symbol = kind == HistoryKind::Edit ? Icon::Edit : Icon::Remove;
    if (afterRelease)
        return {c.nodeLateFill, c.nodeLateIcon, c.ringLate, symbol};
    return {c.nodeEditFill, c.nodeEditIcon, c.ringEdit, symbol};
}

// The round node at the left of a timeline item.
class TimelineNode final : public QWidget {
public:
    // The look is resolved here and kept, so the node paints with the colours that were current
    // when it was made.
    TimelineNode(HistoryKind kind, bool afterRelease, HistoryTimelineVariant variant, QWidget *parent)
        : QWidget(parent), m_look(nodeLook(kind, afterRelease)), m_variant(variant)
    {
        setObjectName(u"history-node-"_s + historyKindName(kind));
        const int side = variant == HistoryTimelineVariant::Sheet ? kSheetNode : kPanelNode;
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        if (m_variant == HistoryTimelineVariant::Sheet) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_look.fill);
            painter.drawEllipse(box);
            // The inset of 6 leaves a 16 pixel icon in the middle of the 28 pixel disc.
            paintIcon(painter, box.adjusted(6, 6, -6, -6), m_look.symbol, m_look.icon);
        } else {
            painter.setPen(QPen(m_look.ring, 3));
            painter.setBrush(Qt::white);
            // A pen is centred on its path, so the 3 pixel ring needs an inset of half its width.
            // In the 12 pixel node the path runs from 1.5 to 10.5 and the ring fills 0 to 12
            // without being cut off.
            painter.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
        }
    }

private:
    NodeLook m_look;
    HistoryTimelineVariant m_variant;
};

// Shared by measure() and paint(), so that the dashed box drawn is as large as the size reported
// to the layout.
QSizeF emptyChipSize(bool compact)
{
    return compact ? QSizeF(24, 18) : QSizeF(30, 22);
}

} // namespace

void styleAsBox(QWidget *widget, const QColor &fill, const QColor &border)
{
    widget->setAttribute(Qt::WA_StyledBackground);
    setBoxLook(widget, DesignTokens::of(widget).cardDecoration(fill, border));
}

QLabel *historyLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel guesses the format by default and would render text that looks like markup. Names and
    // comments have to appear exactly as they were entered.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The order of the tests matters: empty first, then custom, and what is left counts as a shift.
// The shift branch relies on that, because it dereferences value.code when the plan has no
// matching type. Each branch also sets accessibleText, which starts with "vorher: " or "nachher: "
// since the faded look of an old value is lost on a screen reader.
HistoryValueChipLook HistoryValueChipLook::of(const HistoryValue &value, const MonthPlanDto &plan, bool before,
                                              bool compact)
{
    HistoryValueChipLook look;
    look.before = before;
    look.compact = compact;
    const QString prefix = before ? u"vorher: "_s : u"nachher: "_s;
    if (value.isEmpty()) {
        look.form = Form::Empty;
        look.accessibleText = prefix + u"leer"_s;
        return look;
    }
    if (value.isCustom) {
        look.form = Form::Custom;
        look.custom.start = value.start;
        look.custom.end = value.end;
        // Both ends must be set before they are dereferenced; a custom time with only one of them
        // is never marked as night.
        look.custom.night =
            value.start && value.end && CustomTime::category(*value.start, *value.end) == ShiftCategory::Night;
        look.custom.additional = value.additional;
        look.custom.layout = CustomTimeLayout::Inline;
        look.custom.strikethrough = before;
        // Only the compact chip overrides the font size; otherwise the default of the custom look
        // stays.
        if (compact)
            look.custom.fontSize = 11;
        look.accessibleText = prefix + value.describe(plan);
        return look;
    }
    look.form = Form::Shift;
    const ShiftChipSize size = compact ? ShiftChipSize::Small : ShiftChipSize::Regular;
    if (const ShiftTypeDto *type = value.typeIn(plan)) {
        look.shift = ShiftChipData::forType(
            *type, {.code = value.code, .additional = value.additional, .bold = true, .size = size, .strikethrough = before});
    } else {
        // The plan doesn't know this code, so the chip shows the bare code in the colour for
        // unknown codes instead of disappearing.
        look.shift = ShiftChipData::hex(*value.code, colorToHex(DesignTokens::of().history().unknownCode), size);
        look.shift.strikethrough = before;
    }
    look.accessibleText = prefix + value.name(plan);
    return look;
}

// The natural size of the chip for its form. The widget's sizeHint is derived from it.
QSizeF HistoryValueChipLook::measure() const
{
    switch (form) {
    case Form::Empty:
        return emptyChipSize(compact);
    case Form::Custom:
        return custom.measure();
    case Form::Shift:
        return shift.measure();
    }
    return {};
}

void HistoryValueChipLook::paint(QPainter &painter, const QRectF &box) const
{
    painter.save();
    // Multiplying keeps a fade the caller has already set: at 0.8 an old value is drawn with 0.8 *
    // 0.55 = 0.44. The restore at the end gives the caller's opacity back.
    if (before)
        painter.setOpacity(painter.opacity() * kOldOpacity);
    switch (form) {
    case Form::Empty: {
        const QSizeF size = emptyChipSize(compact);
        // The empty chip keeps its own size and is centred, while the other forms receive the
        // whole box. Compact in a box of 40 by 30 at the origin, it starts at (20 - 12, 15 - 9) =
        // (8, 6).
        const QRectF chip(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
        const HistoryColors &c = DesignTokens::of().history();
        DashedRRectPainter::make(c.emptyOutline, DesignTokens::kRadiusSmall, 1, 3, 2).paint(painter, chip);
        drawCentredLine(painter, chip, u"–"_s, roleFont(TextRole::LabelMedium, compact ? 11 : 12, 600),
                        DesignTokens::of().textSecondary());
        break;
    }
    case Form::Custom:
        custom.paint(painter, box);
        break;
    case Form::Shift:
        shift.paint(painter, box);
        break;
    }
    painter.restore();
}

// A deletion counts as an empty new value whatever the entry's newValue holds. Code that shows the
// result of a change should come through here and not parse newValue directly, or a deletion could
// show up as a value.
HistoryValue historyNewValue(const PlanHistoryEntryDto &entry)
{
    if (entry.action == PlanHistoryAction::AssignmentDeleted || entry.action == PlanHistoryAction::PoolDeleted)
        return {};
    return HistoryValue::parse(entry.newValue);
}

// The words that go with the new chip. An empty result means that the chip says enough, and
// HistoryChange then adds no label.
QString historyChangeText(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan)
{
    const HistoryValue next = historyNewValue(entry);
    if (entry.action == PlanHistoryAction::PoolSet || entry.action == PlanHistoryAction::PoolDeleted) {
        // The person is read from the raw new value and then from the old one, not from next,
        // which is empty for a deleted pool entry. Without a person in either, the entry is
        // described like any other change.
        std::optional<QString> person = poolPersonOf(entry.newValue);
        if (!person)
            person = poolPersonOf(entry.oldValue);
        if (person)
            return next.isEmpty() ? *person + u" · entfernt"_s : *person;
    }
    if (next.isEmpty())
        return u"gelöscht"_s;
    // The chip of a custom value already carries its start and end, so repeating them as text
    // would add nothing.
    if (next.isCustom)
        return {};
    return next.describe(plan);
}

// After-release colours are the starting point and the two other tones replace them, so a new tone
// without a branch here would look like an after-release badge.
PillData HistoryBadgeLook::pill() const
{
    const HistoryColors &c = DesignTokens::of().history();
    PillTone colours{c.afterReleaseFill, c.afterReleaseText, c.afterReleaseBorder};
    if (tone == HistoryBadgeTone::Swap) {
        colours = {c.swapFill, c.swapText, c.swapBorder};
    } else if (tone == HistoryBadgeTone::TimeOff) {
        colours = {c.timeOffFill, c.timeOffText, c.timeOffBorder};
    }
    return {.text = label,
            .tone = colours,
            .style = PillStyle::Badge,
            .metrics = PillMetrics{.role = TextRole::LabelSmall,
                                   .fontSize = large ? 11.5 : 10.5,
                                   .weight = 700,
                                   .padX = large ? 8.0 : 6.0,
                                   .padY = large ? 3.0 : 2.0}};
}

QSizeF HistoryBadgeLook::measure() const
{
    return pill().measure();
}

void HistoryBadgeLook::paint(QPainter &painter, const QRectF &box) const
{
    // Centred on the box's line; a taller box leaves room above and below.
    const PillData data = pill();
    const QSizeF size = data.measure();
    // The pill keeps its measured size and starts at the left edge of the box. In a box 30 high
    // with its top at 0, a pill 18 high is drawn at 15 - 9 = 6.
    data.paint(painter, QRectF(box.left(), box.center().y() - size.height() / 2, size.width(), size.height()));
}

// Empty for the tones that need no explanation; historyBadge sets no tooltip then.
QString HistoryBadgeLook::toolTip() const
{
    return tone == HistoryBadgeTone::AfterRelease ? u"Nach der Freigabe geändert (R49)"_s : QString();
}

// Returns between zero and two badges: after-release can join either of the others, but an entry
// has one action, so swap and time-off exclude each other. The order here is the order on screen
// and in the accessible name.
QList<HistoryBadgeLook> historyBadges(const PlanHistoryEntryDto &entry, bool large)
{
    QList<HistoryBadgeLook> badges;
    if (entry.afterRelease)
        badges.append({u"nach Freigabe"_s, HistoryBadgeTone::AfterRelease, large, u"history-badge-after-release"_s});
    if (entry.action == PlanHistoryAction::SwapApplied)
        badges.append({u"Tausch"_s, HistoryBadgeTone::Swap, large, u"history-badge-swap"_s});
    if (entry.action == PlanHistoryAction::TimeOffApplied || entry.action == PlanHistoryAction::TimeOffReverted)
        badges.append({u"NG"_s, HistoryBadgeTone::TimeOff, large, u"history-badge-time-off"_s});
    return badges;
}

// The length of the name picks the colour, so a name keeps its colour without anything being
// stored, and names of equal length share one. Five characters give 5 % 4 = 1, an empty name gives
// 0. The palette must hold at least four colours.
QColor historyAvatarColor(const QString &name)
{
    return DesignTokens::of().history().avatars[name.size() % 4];
}

// Only a status change gets the status look; any other action passed in is drawn as a writing
// milestone.
HistoryMilestoneLook HistoryMilestoneLook::of(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan, bool wide)
{
    return {milestoneTitle(entry), milestoneMeta(entry, plan), entry.action == PlanHistoryAction::StatusChanged,
            wide};
}

qreal HistoryMilestoneLook::height() const
{
    return wide ? 38 : 34;
}

void HistoryMilestoneLook::paint(QPainter &painter, const QRectF &box) const
{
    const HistoryColors &c = DesignTokens::of().history();
    const QColor ink = status ? c.statusInk : c.writingInk;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(status ? c.statusBorder : c.writingBorder, 1));
    painter.setBrush(status ? c.statusFill : c.writingFill);
    // The half pixel inset puts the 1 pixel border on pixel centres, which keeps it sharp and
    // inside the box.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), DesignTokens::kRadius, DesignTokens::kRadius);
    const qreal iconSize = wide ? 18 : 16;
    const QRectF iconBox(box.left() + 12, box.center().y() - iconSize / 2, iconSize, iconSize);
    paintIcon(painter, iconBox, status ? Icon::Flag : Icon::DoneAll, ink);

    const qreal size = wide ? 13.5 : 12.5;
    const QFont bold = styleFont(DesignTokens::numeric(), size, 700);
    const QFont plain = styleFont(DesignTokens::numeric(), size, 400);
    const qreal left = iconBox.right() + 8;
    // The width shared by title and meta, with 12 pixels kept free at the right. In a wide bar of
    // 320 the icon ends at 12 + 18 = 30, the text starts at 38, and 320 - 12 - 38 = 270 remain.
    const qreal available = box.right() - 12 - left;
    const QFontMetricsF boldMetrics(bold);
    const QFontMetricsF plainMetrics(plain);
    // The title is fitted first and may take all the room; the meta text gets what is left over.
    const QString head = boldMetrics.elidedText(title, Qt::ElideRight, available);
    const qreal headWidth = boldMetrics.horizontalAdvance(head);
    // Centres the span from ascent to descent on the bar. With a centre of 19, an ascent of 14 and
    // a descent of 4 the baseline is 19 + 5 = 24, so the text covers 10 to 28. Both fonts use this
    // one baseline, or the two parts would not sit on the same line.
    const qreal baseline = box.center().y() + (boldMetrics.ascent() - boldMetrics.descent()) / 2;
    painter.setPen(ink);
    painter.setFont(bold);
    painter.drawText(QPointF(left, baseline), head);
    const qreal rest = available - headWidth;
    // No room is left when the title fills the width; the meta text is then dropped.
    if (rest > 0) {
        painter.setFont(plain);
        painter.drawText(QPointF(left + headWidth, baseline),
                         plainMetrics.elidedText(u" · "_s + meta, Qt::ElideRight, rest));
    }
    painter.restore();
}

// The partner is the party other than the person whose cell the entry changed. If that person has
// id 7 and made the request to id 9, the partner is 9; for the entry of 9 it is 7. An entry
// without a target user names the requester as partner.
SwapParties swapPartiesFromRequest(const PlanHistoryEntryDto &entry, const SwapRequestDto &request)
{
    SwapParties parties;
    const bool requesterIsOwn = entry.targetUser && entry.targetUser->id == request.requester.id;
    parties.partner = requesterIsOwn ? request.target : request.requester;
    parties.approver = request.decidedBy;
    return parties;
}

HistoryValueChip::HistoryValueChip(const HistoryValue &value, const MonthPlanDto &plan, bool before, bool compact,
                                   QWidget *parent)
    : QWidget(parent), m_look(HistoryValueChipLook::of(value, plan, before, compact))
{
    if (before)
        setObjectName(u"history-old-chip"_s);
    // The chip is painted and has no child label, so this name is the only text that assistive
    // tools get from it.
    setAccessibleName(m_look.accessibleText);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HistoryValueChip::sizeHint() const
{
    // toSize() rounds to the nearest integer and may lose up to half a pixel. The extra pixel
    // makes up for it: a width of 40.4 becomes 40 and then 41.
    return m_look.measure().toSize() + QSize(1, 1);
}

void HistoryValueChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_look.paint(painter, QRectF(rect()));
}

// Lays out old chip, old name, arrow, new chip and new text in a flow, so that a narrow parent
// wraps them instead of cutting them off. The names are optional, the chips and the arrow are
// always there.
HistoryChange::HistoryChange(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan, HistoryChangeOptions options,
                             QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"history-change"_s);
    const DesignTokens &t = DesignTokens::of(this);
    const HistoryColors &c = t.history();
    if (options.boxed) {
        styleAsBox(this, c.boxFill, c.boxBorder);
    }
    auto *flow = new FlowLayout(6, 4, this);
    flow->setContentsMargins(options.boxed ? QMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceS,
                                                      DesignTokens::kSpaceSM, DesignTokens::kSpaceS) : QMargins());

    const HistoryValue old = HistoryValue::parse(entry.oldValue);
    const HistoryValue next = historyNewValue(entry);
    const qreal small = options.compact ? 11.5 : 12.5;
    flow->addWidget(new HistoryValueChip(old, plan, true, options.compact, this));
    // A custom value already shows its times in the chip, so no name is put next to it.
    if (options.withOldName && !old.isCustom)
        flow->addWidget(historyLabel(old.name(plan), roleFont(TextRole::BodySmall, small, 400), t.textSecondary(), this));
    QLabel *arrow = iconLabel(Icon::ArrowForward, t.textSecondary(), options.compact ? 14 : 16, this);
    // The arrow is only an icon; the word lets the change be read as "old to new".
    arrow->setAccessibleName(u"zu"_s);
    flow->addWidget(arrow);
    flow->addWidget(new HistoryValueChip(next, plan, false, options.compact, this));
    const QString text = historyChangeText(entry, plan);
    if (options.withNewText && !text.isEmpty()) {
        QLabel *name = historyLabel(text, roleFont(TextRole::BodyMedium, options.compact ? 12.5 : 13.5, 500),
                                  t.textPrimary(), this);
        name->setObjectName(u"history-new-name"_s);
        flow->addWidget(name);
    }
}

// The widget form of a badge. Its object name is the look's key, which makes the badge findable by
// kind.
Pill *historyBadge(const HistoryBadgeLook &look, QWidget *parent)
{
    auto *pill = new Pill(look.pill(), parent);
    pill->setObjectName(look.key);
    if (const QString tip = look.toolTip(); !tip.isEmpty())
        setPlainToolTip(pill, tip);
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

HistoryComment::HistoryComment(const QString &comment, bool boxed, QWidget *parent) : QFrame(parent)
{
    setObjectName(u"history-comment"_s);
    const HistoryColors &c = DesignTokens::of(this).history();
    if (boxed) {
        styleAsBox(this, c.boxFill, c.boxBorder);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(boxed ? QMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceS, DesignTokens::kSpaceSM,
                                                DesignTokens::kSpaceS) : QMargins());
    QLabel *text = historyLabel(u"„"_s + comment + u"“"_s, roleFont(TextRole::BodyMedium, 13, 400), c.commentText, this);
    // A comment can be of any length, so it wraps within the width it is given.
    text->setWordWrap(true);
    column->addWidget(text);
}

// The painted line may be elided in a narrow bar, so the look's text is also set as tooltip and
// accessible name.
HistoryMilestoneBar::HistoryMilestoneBar(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan, bool wide,
                                         QWidget *parent)
    : QWidget(parent), m_look(HistoryMilestoneLook::of(entry, plan, wide))
{
    setObjectName(u"history-milestone-"_s + QString::number(entry.id));
    setAccessibleName(m_look.text());
    setPlainToolTip(this, m_look.text());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize HistoryMilestoneBar::sizeHint() const
{
    // The width is only a preferred one, as the horizontal policy lets the bar grow; the height is
    // fixed to that of the look.
    return {320, int(m_look.height())};
}

void HistoryMilestoneBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_look.paint(painter, QRectF(rect()));
}

// Shows content that depends on the parties of a swap. If they are given, or the entry names no
// swap, the content is built once and nothing is watched. Otherwise it is first built without
// parties, so that something is visible while the request loads, and built again when the answer
// is there. The parameter entry has been moved from by the time the body runs; use m_entry.
SwapPartiesBuilder::SwapPartiesBuilder(ProviderScope &scope, PlanHistoryEntryDto entry,
                                       std::optional<SwapParties> parties, Builder builder, QWidget *parent)
    : QWidget(parent), m_entry(std::move(entry)), m_builder(std::move(builder))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Only an applied swap is looked up, and even that may carry no id, which leads to the single
    // build below.
    const std::optional<qint64> swapId =
        m_entry.action == PlanHistoryAction::SwapApplied ? swapIdOf(m_entry) : std::nullopt;
    if (parties || !swapId) {
        build(parties);
        return;
    }
    build(std::nullopt);
    // The subscription ends with this widget: an answer after it went changes nothing.
    watchProvider(this, scope, swapDetailProvider(*swapId), [this](const AsyncValue<SwapRequestDto> &swap) {
        const std::optional<SwapParties> found =
            swap.hasData() ? std::optional(swapPartiesFromRequest(m_entry, swap.value())) : std::nullopt;
        // Rebuilds only if the parties differ from those shown, so an update that leaves them
        // alone doesn't replace the content. A state without data gives no parties and returns the
        // content to its first form.
        if (found != m_parties)
            build(found);
    }, false);
    // Data that the provider already holds is used at once, without waiting for its next change.
    const auto &now = scope.read(swapDetailProvider(*swapId));
    if (now.hasData())
        build(swapPartiesFromRequest(m_entry, now.value()));
}

// Replaces the content as a whole. m_parties is updated with it because the subscription compares
// later answers against it. The constructor must have set the layout before the first call.
void SwapPartiesBuilder::build(std::optional<SwapParties> parties)
{
    m_parties = std::move(parties);
    retireContent(m_content);
    m_content = m_builder(m_parties, this);
    layout()->addWidget(m_content);
}

// Places the node in a column at the left and stacks title with badges, change, meta line and
// comment beside it. Sheet and panel differ in sizes, spacing and in which parts are boxed; a
// milestone has neither change nor comment.
HistoryTimelineItem::HistoryTimelineItem(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan,
                                         const std::optional<SwapParties> &parties, bool last,
                                         HistoryTimelineVariant variant, QWidget *parent)
    : QWidget(parent), m_kind(historyKindOf(entry)), m_afterRelease(entry.afterRelease), m_last(last),
      m_variant(variant)
{
    setObjectName(u"history-timeline-item"_s);
    const DesignTokens &t = DesignTokens::of(this);
    const bool sheet = variant == HistoryTimelineVariant::Sheet;
    const bool milestone = isMilestone(m_kind);
    const int node = sheet ? kSheetNode : kPanelNode;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(sheet ? DesignTokens::kSpaceM : DesignTokens::kSpaceSM);
    auto *nodeColumn = new QVBoxLayout;
    nodeColumn->setContentsMargins(0, sheet ? 0 : kTimelineNodeTopPadding, 0, 0);
    nodeColumn->addWidget(new TimelineNode(m_kind, entry.afterRelease, variant, this));
    // The stretch keeps the node at the top when the body is taller, which is where paintEvent
    // expects it.
    nodeColumn->addStretch(1);
    row->addLayout(nodeColumn);

    auto *body = new QVBoxLayout;
    // The gap to the next entry is a bottom margin inside the item and not spacing between items,
    // so the connecting line can be painted across it. The last item has no successor and needs no
    // gap.
    body->setContentsMargins(0, sheet ? DesignTokens::kSpaceXs : 0, 0,
                             last ? 0 : (sheet ? kSheetEntryGap : DesignTokens::kSpaceML));
    body->setSpacing(DesignTokens::kSpaceXsS);
    row->addLayout(body, 1);

    auto *titleRow = new FlowLayout(6, 4);
    const QString title = milestone ? milestoneTitle(entry) : historyEntryTitle(entry, parties);
    QLabel *titleLabel = historyLabel(title, roleFont(TextRole::TitleSmall, sheet ? 14 : 13, 700), t.textPrimary(), this);
    titleLabel->setObjectName(u"history-title"_s);
    titleLabel->setWordWrap(true);
    titleRow->addWidget(titleLabel);
    QStringList badgeTexts;
    for (const HistoryBadgeLook &badge : historyBadges(entry)) {
        titleRow->addWidget(historyBadge(badge, this));
        badgeTexts << badge.label;
    }
    body->addLayout(titleRow);

    if (!milestone) {
        // The panel boxes the change and adds the old name; in the sheet the change stays plain
        // and the comment gets the box.
        body->addWidget(new HistoryChange(
            entry, plan, {.withNewText = true, .withOldName = !sheet, .boxed = !sheet}, this));
    }
    QString meta;
    if (milestone) {
        meta = historyWhen(entry);
        // A milestone can lack a user; its meta line is then only the time.
        if (entry.user)
            meta += u" · "_s + entry.user->displayName;
    } else {
        meta = historyEntryMeta(entry, plan, parties);
    }
    QLabel *metaLabel = historyLabel(meta, styleFont(DesignTokens::numeric(), 12, 400), t.textSecondary(), this);
    metaLabel->setObjectName(u"history-meta"_s);
    metaLabel->setWordWrap(true);
    body->addWidget(metaLabel);
    // hasShownComment has to come first, since the comment is dereferenced here.
    if (!milestone && hasShownComment(entry))
        body->addWidget(new HistoryComment(*entry.comment, sheet, this));

    // Read as one group: the title, the badges, what changed and when.
    QStringList parts{title};
    parts << badgeTexts;
    if (!milestone)
        parts << describeHistoryEntry(entry);
    parts << meta;
    setAccessibleName(parts.join(u", "_s));
    setMinimumHeight(node);
}

// Draws the line from this item's node towards the next one; the last item has none. It starts 2
// pixels below the node and runs to the bottom edge, centred under the node. In the sheet that is
// x = 14 from y = 0 + 28 + 2 = 30, in the panel x = 6 from y = 3 + 12 + 2 = 17. These numbers rest
// on the item's layout having no left or top margin.
void HistoryTimelineItem::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_last)
        return;
    const bool sheet = m_variant == HistoryTimelineVariant::Sheet;
    const int node = sheet ? kSheetNode : kPanelNode;
    const qreal x = node / 2.0;
    const qreal top = (sheet ? 0 : 3) + node + 2;
    QPainter painter(this);
    painter.fillRect(QRectF(x - 1, top, 2, height() - top), DesignTokens::of(this).history().line);
}
