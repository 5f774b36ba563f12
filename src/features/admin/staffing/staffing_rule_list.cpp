/*
 * Turns the rule drafts into a grouped list of rows and keeps its widgets in step with each new
 * input. StaffingRuleList::setInput drives it: rows() groups and sorts the drafts, rowInput()
 * reduces each row to plain display values, and placeRow() puts a new or reused widget into
 * m_body. Row widgets are kept by id and headings by group, so they outlive a refresh; rows no
 * longer used are removed at the end. Tapping a rule or its switch only emits a signal with the
 * key of the row's first draft, and the list shows a change once setInput is called again.
 */
#include "features/admin/staffing/staffing_rule_list.h"

#include "features/admin/staffing/staffing_list_colors.h"
#include "features/admin/staffing/staffing_sentence.h"
#include "features/admin/widgets/admin_list.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/theme/text_color.h"
#include "core/widgets/color_transition.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/toggle_switch.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kInactiveOpacity = 0.45;
// Shared by the shift chips and the painted boxes, so that the narrowest of both kinds are equally
// wide.
constexpr int kChipMinWidth = 36;
constexpr int kAddButtonSide = DesignTokens::kTouchTarget;

struct GroupRow {
    const char16_t *member;
    const char16_t *label;
};

// Index order of StaffingRuleGroup.
constexpr GroupRow kGroupRows[] = {
    {u"day", u"Tagdienste"},
    {u"night", u"Nachtdienste"},
    {u"window", u"Zeitfenster"},
    {u"dependency", u"Abhängigkeiten"},
    {u"general", u"Allgemein"},
};
// memberName() and label() index the table with the group's value and no range check. This catches
// a missing or surplus row but not two rows in the wrong order.
static_assert(std::size(kGroupRows) == StaffingRuleGroup::kCount);

QLabel *plainText(const QString &objectName, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Markup characters in a title are shown as typed and not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    // Clicks pass through the text to the row beneath, which is the actual button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Opacity on a child only while it is dimmed, so that an active row paints directly.
void dim(QWidget *widget, bool dimmed)
{
    // The cast gives null on the first call, when the widget has no effect yet. After that the
    // same effect, owned by the widget, is only switched on and off.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(dimmed ? kInactiveOpacity : 1.0);
    effect->setEnabled(dimmed);
}

bool sameChip(const StaffingRowChipData &a, const StaffingRowChipData &b)
{
    // Compares whether both have a shift type before the next line dereferences both.
    if (a.text != b.text || a.icon != b.icon || bool(a.shiftType) != bool(b.shiftType))
        return false;
    // Types are compared by the chip they produce, so a change that the chip does not show counts
    // as none.
    return !a.shiftType || ShiftChipData::forType(*a.shiftType) == ShiftChipData::forType(*b.shiftType);
}

ShiftChipTypeOptions rowChipOptions()
{
    return {.minWidth = qreal(kChipMinWidth), .size = ShiftChipSize::Small};
}

PillData effectData(bool blocks)
{
    const StaffingListColors &c = staffingListColors();
    return {.text = blocks ? u"Sperrt"_s : u"Warnt"_s,
            .tone = blocks ? PillTone{c.blocksFill, c.blocksText, c.blocksBorder}
                           : PillTone{c.warnsFill, c.warnsText, c.warnsBorder},
            .style = PillStyle::Status};
}

// The circular add button of narrow windows.
class RoundAddButton final : public QAbstractButton {
public:
    explicit RoundAddButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(kAddButtonSide, kAddButtonSide);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    [[nodiscard]] QSize sizeHint() const override { return {kAddButtonSide, kAddButtonSide}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const DesignTokens &t = DesignTokens::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A disabled button takes the colour of disabled text. While pressed, the fill is darkened
        // by a factor of 1.15.
        QColor fill = isEnabled() ? t.primaryButton() : t.textDisabled();
        if (isDown())
            fill = fill.darker(115);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
        const qreal side = DesignTokens::kIconL;
        paintIcon(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), Icon::Add, t.textOnAccent());
        // Half the side as radius makes the focus ring follow the circle.
        paintFocusRing(painter, *this, std::min(width(), height()) / 2.0);
    }
};

} // namespace

// ---------------------------------------------------------------------------

StaffingRuleGroup StaffingRuleGroup::of(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types)
{
    // Tested before the target: a category or shift type rule with a condition belongs to the
    // dependencies, not to day or night. A time window keeps its own group even if a condition
    // type is set.
    if (draft.target != StaffingTarget::Window && draft.whenShiftTypeId)
        return Dependency;
    switch (draft.target) {
    case StaffingTarget::Window: return Window;
    // Each category other than Night counts as day.
    case StaffingTarget::Category: return draft.countCategory == ShiftCategory::Night ? Night : Day;
    case StaffingTarget::ShiftType: break;
    }
    const auto type = draft.shiftType(types);
    // A shift type missing from the list gives no category, and the rule goes to the day group.
    return type && type->category == ShiftCategory::Night ? Night : Day;
}

QString StaffingRuleGroup::memberName() const
{
    return QString::fromUtf16(kGroupRows[m_value].member);
}

QString StaffingRuleGroup::label() const
{
    return QString::fromUtf16(kGroupRows[m_value].label);
}

// ---------------------------------------------------------------------------

StaffingRowChip::StaffingRowChip(StaffingRowChipData data, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"staffing-row-chip"_s);
    // The slot has the same width whatever it shows, so the titles of all rows start at the same
    // place.
    setFixedWidth(kSlotWidth);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setData(std::move(data));
}

void StaffingRowChip::setData(StaffingRowChipData data)
{
    // The shortcut needs an existing ShiftChip; a row that has only ever shown a text or an icon
    // is simply set again.
    if (m_shiftChip && sameChip(m_data, data))
        return;
    m_data = std::move(data);
    if (m_data.shiftType) {
        const ShiftChipData chip = ShiftChipData::forType(*m_data.shiftType, rowChipOptions());
        // The child is made at the first shift type and then kept: a change to text or icon hides
        // it, and a later type reuses it.
        if (!m_shiftChip) {
            m_shiftChip = new ShiftChip(chip, this);
            m_shiftChip->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else {
            m_shiftChip->setData(chip);
        }
        placeShiftChip();
        m_shiftChip->show();
    } else if (m_shiftChip) {
        m_shiftChip->hide();
    }
    // The height hint depends on the content, so the layout has to ask again.
    updateGeometry();
    update();
}

QString StaffingRowChip::boxText() const
{
    // A shift type goes before an icon and an icon before a text, so a text is drawn only when it
    // stands alone.
    return m_data.shiftType || m_data.icon ? QString() : m_data.text.value_or(QString());
}

QSize StaffingRowChip::sizeHint() const
{
    if (m_data.shiftType && m_shiftChip)
        return {kSlotWidth, m_shiftChip->sizeHint().height()};
    // The same height as the box in paintEvent.
    return {kSlotWidth, DesignTokens::kControlHeightS - DesignTokens::kSpaceXs};
}

void StaffingRowChip::placeShiftChip()
{
    // At the left, in the vertical middle of the slot.
    const QSize size = m_shiftChip->sizeHint();
    // A chip wider than the slot is limited to the slot's width.
    m_shiftChip->setGeometry(0, (height() - size.height()) / 2, std::min(size.width(), kSlotWidth), size.height());
}

void StaffingRowChip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The middle depends on the height, so each resize places the chip again. Without a shift type
    // so far there is no child to place.
    if (m_shiftChip)
        placeShiftChip();
}

void StaffingRowChip::paintEvent(QPaintEvent *)
{
    // The ShiftChip child paints itself; only text and icon boxes are drawn here.
    if (m_data.shiftType)
        return;
    // A small grey pill: a short text, or an icon in the middle of the narrowest box.
    const StaffingListColors &c = staffingListColors();
    PillMetrics metrics = pillMetrics(PillStyle::Chip);
    metrics.padX = DesignTokens::kSpaceXsS;
    metrics.height = DesignTokens::kControlHeightS - DesignTokens::kSpaceXs;
    metrics.radius = DesignTokens::kRadiusSmall;
    metrics.iconSize = DesignTokens::kIconS;
    // Puts the icon in the middle of a box of the least width, which is the width used for icons
    // below.
    metrics.padStart = (kChipMinWidth - DesignTokens::kIconS) / 2.0;
    const PillData pill{.text = boxText(), .tone = {.fill = c.chipFill, .text = c.chipText}, .style = PillStyle::Chip,
                        .icon = m_data.icon, .metrics = metrics};
    // A text that measures 20 still gets a box of 36, and a long one stops at the slot's width.
    // std::clamp requires kSlotWidth to be no less than kChipMinWidth.
    const qreal boxWidth =
        m_data.icon ? kChipMinWidth : std::clamp<qreal>(pill.measure().width(), kChipMinWidth, kSlotWidth);
    const qreal boxHeight = *metrics.height;
    QPainter painter(this);
    pill.paint(painter, QRectF(0, (height() - boxHeight) / 2.0, boxWidth, boxHeight));
}

// ---------------------------------------------------------------------------

Pill *staffingEffectPill(bool blocks, QWidget *parent)
{
    return new Pill(effectData(blocks), parent);
}

void setStaffingEffect(Pill *pill, bool blocks)
{
    pill->setData(effectData(blocks));
}

StaffingGroupHeading::StaffingGroupHeading(const QString &label, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Only the visible text is in capitals; the accessible name keeps the label as written.
    setText(label.toUpper());
    setAccessibleName(label);
    setFont(DesignTokens::of(parent).textStyle(TextRole::LabelSmall).withWeight(700).font(font()));
    setTextColor(this, staffingListColors().heading);
    setContentsMargins(DesignTokens::kSpaceXs, DesignTokens::kSpaceM, 0, DesignTokens::kSpaceXs);
}

// ---------------------------------------------------------------------------

StaffingRuleRow::StaffingRuleRow(StaffingRuleRowInput input, QWidget *parent) : QAbstractButton(parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the row when the pointer enters or leaves, which paintEvent relies on when
    // it asks underMouse().
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(kMinHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_background = new ColorTransition(this, std::chrono::milliseconds(200));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The function is copied before the call: it may lead to setInput, which replaces m_input
        // and would destroy the function while it runs. The switch below does the same.
        if (const auto tap = m_input.onTap)
            tap();
    });

    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
    line->setSpacing(DesignTokens::kSpaceM);
    m_chip = new StaffingRowChip(input.chip, this);
    line->addWidget(m_chip, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    m_title = plainText({}, DesignTokens::numeric(t.textStyle(TextRole::BodyMedium)).withWeight(600).font(font()), this);
    m_subtitle = plainText({}, DesignTokens::numeric(t.textStyle(TextRole::BodySmall)).font(font()), this);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    line->addLayout(texts, 1);

    m_pill = staffingEffectPill(input.blocks, this);
    m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(m_pill, 0, Qt::AlignVCenter);

    m_switch = new ToggleSwitch(this, ToggleSwitch::Size::ThreeQuarter);
    // By the time of clicked the switch has already flipped. With no action to take the change, it
    // is set back to the state of the input.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        if (const auto action = m_input.onSwitch)
            action(on);
        else
            m_switch->setChecked(m_input.active);
    });
    line->addWidget(m_switch, 0, Qt::AlignVCenter);

    // Moved only here, because the chip and the pill above are still made from input. From now on
    // apply() reads m_input alone.
    m_input = std::move(input);
    apply();
    m_background->moveTo(backgroundTarget(), Qt::transparent);
}

void StaffingRuleRow::setInput(StaffingRuleRowInput input)
{
    m_input = std::move(input);
    apply();
}

void StaffingRuleRow::apply()
{
    const StaffingListColors &c = staffingListColors();
    // The names follow the id: 12 gives "staffing-row-12", with "-title", "-days" and "-effect"
    // for the parts.
    const QString key = u"staffing-row-"_s + m_input.id;
    setObjectName(key);
    m_title->setObjectName(key + u"-title"_s);
    m_subtitle->setObjectName(key + u"-days"_s);
    m_pill->setObjectName(key + u"-effect"_s);

    m_chip->setData(m_input.chip);
    // An unchanged text is not set again, which spares the layout work.
    if (m_title->text() != m_input.title)
        m_title->setText(m_input.title);
    const QString subtitle = shownSubtitle();
    if (m_subtitle->text() != subtitle)
        m_subtitle->setText(subtitle);
    setTextColor(m_title, m_input.active ? c.title : c.muted);
    setTextColor(m_subtitle, m_input.active ? c.subtitle : c.muted);
    setStaffingEffect(m_pill, m_input.blocks);
    // In compact rows the pill gives way, and shownSubtitle() names the effect in words instead.
    m_pill->setVisible(!m_input.compact);
    // An inactive row fades its chip and pill, while the texts take the muted colour. The switch
    // stays at full strength, as it is the way to turn the rule on again.
    dim(m_chip, !m_input.active);
    dim(m_pill, !m_input.active);

    m_switch->setObjectName(m_input.switchKey);
    // setChecked does not emit clicked, so showing the state never calls onSwitch.
    m_switch->setChecked(m_input.active);
    // An input without onSwitch gives a disabled switch; the list leaves it out for rule rows
    // while saving.
    m_switch->setEnabled(bool(m_input.onSwitch));
    m_switch->setToolTip(m_input.active ? u"Ausschalten"_s : u"Einschalten"_s);
    m_switch->setAccessibleName(m_input.title + u" aktiv"_s);

    setAccessibleName(m_input.title);
    setAccessibleDescription(subtitle);
    m_background->moveTo(backgroundTarget(), Qt::transparent);
    update();
}

StaffingRuleRow::Outline StaffingRuleRow::outline() const
{
    // Only one outline is drawn: an error goes before the selection and the selection before a
    // duplicate. A selected row with an error can still be told by its fill.
    if (m_input.error)
        return Outline::Error;
    if (m_input.selected)
        return Outline::Selected;
    if (m_input.duplicate)
        return Outline::Duplicate;
    return Outline::None;
}

QString StaffingRuleRow::shownSubtitle() const
{
    if (!m_input.compact)
        return m_input.subtitle;
    // For a compact row that warns, "Mo–Fr" becomes "Mo–Fr · warnt"; an empty subtitle leaves just
    // "warnt".
    const QString effect = m_input.blocks ? u"sperrt"_s : u"warnt"_s;
    return m_input.subtitle.isEmpty() ? effect : m_input.subtitle + u" · "_s + effect;
}

QColor StaffingRuleRow::backgroundTarget() const
{
    return m_input.selected ? staffingListColors().selectedFill : QColor(Qt::transparent);
}

QSize StaffingRuleRow::sizeHint() const
{
    const QSize hint = layout() ? layout()->sizeHint() : QSize();
    // Wrapped texts may make the row taller, but it never asks for less than kMinHeight.
    return {hint.width(), std::max(kMinHeight, hint.height())};
}

bool StaffingRuleRow::hitButton(const QPoint &pos) const
{
    // The switch takes its own clicks; the rest of the row selects.
    return rect().contains(pos) && !m_switch->geometry().contains(pos);
}

void StaffingRuleRow::paintEvent(QPaintEvent *)
{
    const StaffingListColors &c = staffingListColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel outline on whole pixels: a row 200 wide is outlined
    // from 0.5 to 199.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = DesignTokens::kRadius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background->fill());
    painter.drawRoundedRect(box, radius, radius);
    // Hovering is not shown on a selected row, whose fill already sets it apart.
    paintRowFeedback(painter, this, QRectF(rect()), radius, underMouse() && !m_input.selected);
    QColor pen;
    switch (outline()) {
    case Outline::Error: pen = c.outlineError; break;
    case Outline::Selected: pen = c.outlineSelected; break;
    case Outline::Duplicate: pen = c.outlineDuplicate; break;
    case Outline::None: return;
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(pen, 1));
    painter.drawRoundedRect(box, radius, radius);
    // Over the outline: a selected row may have the focus too.
    paintFocusRing(painter, *this, radius);
}

// ---------------------------------------------------------------------------

bool StaffingRuleList::Row::active() const
{
    // A row of several drafts counts as active as soon as one of them is; it is off only when all
    // are.
    return std::any_of(drafts.begin(), drafts.end(), [](const StaffingRuleDraftPtr &draft) { return draft->active; });
}

bool StaffingRuleList::Row::contains(qint64 key) const
{
    // Any draft of the row matches, so a dependency is found by the key of each of its parts and
    // not just the first.
    return std::any_of(drafts.begin(), drafts.end(), [key](const StaffingRuleDraftPtr &draft) { return draft->key == key; });
}

void StaffingRuleList::Row::setActive(bool active) const
{
    // Const applies to the row only: the drafts are shared pointers, so the change reaches
    // everyone who holds them.
    for (const StaffingRuleDraftPtr &draft : drafts) {
        draft->active = active;
        // The server's objection to the old active state no longer applies; errors on other fields
        // stay.
        draft->serverErrors.removeIf([](const std::pair<QString, QString> &error) { return error.first == u"active"_s; });
    }
}

QList<StaffingRuleList::Row> StaffingRuleList::rows(const QList<StaffingRuleDraftPtr> &drafts,
                                                    const QList<ShiftTypeDto> &types)
{
    QList<Row> inOrder;
    // Holds positions and not pointers, because appending to inOrder may move its rows.
    QHash<QString, qsizetype> byDependencyKey;
    for (const StaffingRuleDraftPtr &draft : drafts) {
        const StaffingRuleGroup group = StaffingRuleGroup::of(*draft, types);
        if (group == StaffingRuleGroup::Dependency) {
            const QString key = staffingDependencyKey(*draft);
            if (const auto found = byDependencyKey.constFind(key); found != byDependencyKey.cend()) {
                // A dependency draft with a known key joins the existing row, which keeps the
                // place of its first draft.
                inOrder[*found].drafts.append(draft);
                continue;
            }
            // The size before the append below is the position that the new row will get.
            byDependencyKey.insert(key, inOrder.size());
        }
        inOrder.append(Row{group, {draft}});
    }
    // The groups come in the order of StaffingRuleGroup, and being stable the sort keeps the
    // drafts' order within each. Example: dependency A, day rule B and dependency C with A's key
    // give the rows A with C, then B, and after sorting B stands first.
    std::stable_sort(inOrder.begin(), inOrder.end(),
                     [](const Row &a, const Row &b) { return int(a.group) < int(b.group); });
    return inOrder;
}

QSet<qint64> StaffingRuleList::duplicateKeys(const QList<StaffingRuleDraftPtr> &drafts)
{
    QSet<qint64> keys;
    QHash<QString, qint64> firstByIdentity;
    for (const StaffingRuleDraftPtr &draft : drafts) {
        // Inactive rules are left out, so switching off one of two equal rules clears the mark on
        // both.
        if (!draft->active)
            continue;
        const QString identity = draft->identity();
        if (const auto found = firstByIdentity.constFind(identity); found != firstByIdentity.cend()) {
            // The first rule is marked along with each later one; the set absorbs the repeats.
            // Keys 4, 7 and 9 with one identity are all returned, while a rule on its own never
            // is.
            keys.insert(*found);
            keys.insert(draft->key);
        } else {
            firstByIdentity.insert(identity, draft->key);
        }
    }
    return keys;
}

std::optional<QString> StaffingRuleList::countedAlso(const StaffingRuleDraft &draft,
                                                     const QList<StaffingRuleDraftPtr> &drafts,
                                                     const QList<ShiftTypeDto> &types)
{
    // Only a category rule can take in the shift types that other rules name.
    if (draft.target != StaffingTarget::Category)
        return std::nullopt;
    QStringList codes;
    for (const StaffingRuleDraftPtr &other : drafts) {
        if (other.get() == &draft || other->target != StaffingTarget::ShiftType)
            continue;
        const auto type = other->shiftType(types);
        // Each code is listed once, however many rules name its type, and rules whose type is not
        // in the list are passed over. Types N1 and N2 of the same category read "N1, N2
        // mitgezählt".
        if (type && type->category == draft.countCategory && !codes.contains(type->code))
            codes.append(type->code);
    }
    if (codes.isEmpty())
        return std::nullopt;
    return codes.join(u", "_s) + u" mitgezählt"_s;
}

StaffingRuleRowInput StaffingRuleList::rowInput(const Row &row, const StaffingRuleListInput &input,
                                                const QSet<qint64> &duplicates)
{
    // Needs a row with at least one draft, which rows() guarantees.
    const StaffingRuleDraft &first = *row.first();
    const QList<ShiftTypeDto> &types = input.shiftTypes;
    const bool dependency = row.group == StaffingRuleGroup::Dependency;
    StaffingRuleRowInput out;
    // The first draft's key becomes the widget's id, so a row keeps its widget as long as the same
    // draft leads it.
    out.id = QString::number(first.key);

    if (dependency) {
        out.chip.text = u"⇄"_s;
    } else {
        switch (first.target) {
        case StaffingTarget::ShiftType:
            // A type that cannot be found shows "?" rather than an empty slot.
            if (const auto type = first.shiftType(types))
                out.chip.shiftType = *type;
            else
                out.chip.text = u"?"_s;
            break;
        case StaffingTarget::Category:
            out.chip.text = first.countCategory == ShiftCategory::Night ? u"Nacht"_s : u"Tag"_s;
            break;
        case StaffingTarget::Window: out.chip.icon = Icon::Schedule; break;
        }
    }

    QStringList parts;
    if (dependency) {
        out.title = staffingDependencyTitle(first, types);
        for (const StaffingRuleDraftPtr &draft : row.drafts)
            parts.append(staffingDependencyPart(*draft, types));
        // A dependency names its days once, after its parts, if all drafts share them. Otherwise
        // it says only that they differ, and if the shared days have an empty label it adds
        // nothing.
        const bool sameDays = std::all_of(row.drafts.begin(), row.drafts.end(),
                                          [&first](const StaffingRuleDraftPtr &draft) { return draft->days == first.days; });
        if (!sameDays)
            parts.append(u"unterschiedliche Tage"_s);
        else if (!staffingDayLabel(first.days).isEmpty())
            parts.append(staffingDaysText(first.days));
    } else {
        out.title = staffingSentence(first, types);
        parts.append(staffingDaysText(first.days));
        // Looks through the drafts of the whole list, not just those of this row.
        if (const auto counted = countedAlso(first, input.drafts, types))
            parts.append(*counted);
    }
    out.subtitle = parts.join(u" · "_s);

    // A dependency is always shown as warning. Other rules block only if that is both chosen and
    // possible for them.
    out.blocks = !dependency && first.blocking && first.canBlock();
    out.active = row.active();
    out.switchKey = u"staffing-active-"_s + out.id;
    // Narrow windows mark no row as selected, even if a key is set.
    out.selected = input.wide && input.selectedKey && row.contains(*input.selectedKey);
    out.compact = !input.wide;
    // Errors from the server show at once. The draft's own validation counts only once
    // validationShown is set, so a rule just begun is not marked too early.
    out.error = std::any_of(row.drafts.begin(), row.drafts.end(), [&input](const StaffingRuleDraftPtr &draft) {
        return !draft->serverErrors.isEmpty() || (input.validationShown && !draft->validate().isEmpty());
    });
    out.duplicate = std::any_of(row.drafts.begin(), row.drafts.end(),
                                [&duplicates](const StaffingRuleDraftPtr &draft) { return duplicates.contains(draft->key); });
    return out;
}

QString StaffingRuleList::suggestionText(const StaffingSuggestion &suggestion, int count)
{
    // One reads "Neue Regel", three read "3 neue Regeln".
    const QString added = count == 1 ? u"Neue Regel"_s : QString::number(count) + u" neue Regeln"_s;
    return added + u" aus dem Rechner: "_s + suggestion.description()
           + u". Grober Richtwert – bitte prüfen; gespeichert wird erst mit „Speichern“."_s;
}

// ---------------------------------------------------------------------------

StaffingRuleList::StaffingRuleList(QWidget *parent) : QWidget(parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    setObjectName(u"staffing-list"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceS);

    auto *header = new QHBoxLayout;
    header->setSpacing(DesignTokens::kSpaceS);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(DesignTokens::kSpaceXxs);
    auto *title = plainLabel(u"Regeln der Station"_s, this, t.textPrimary());
    title->setObjectName(u"staffing-title"_s);
    title->setFont(t.textStyle(TextRole::TitleMedium).withWeight(600).font(title->font()));
    m_summary = plainLabel({}, this, t.textSecondary());
    m_summary->setObjectName(u"staffing-summary"_s);
    m_summary->setFont(DesignTokens::numeric(t.textStyle(TextRole::BodySmall)).font(m_summary->font()));
    titles->addWidget(title);
    titles->addWidget(m_summary);
    header->addLayout(titles, 1);

    m_calculator = outlinedButton(QString(), DesignTokens::kControlHeight, this);
    m_calculator->setObjectName(u"open-staffing-calculator"_s);
    m_calculator->setIcon(tintedIcon(Icon::Calculate, t.scheme().primary));
    m_calculator->setIconSize(QSize(DesignTokens::kIconL, DesignTokens::kIconL));
    m_calculator->setToolTip(u"Besetzungsvorgaben-Rechner"_s);
    m_calculator->setAccessibleName(u"Besetzungsvorgaben-Rechner"_s);
    m_calculator->setFixedWidth(DesignTokens::kControlHeight);
    connect(m_calculator, &QPushButton::clicked, this, &StaffingRuleList::calculatorRequested);
    header->addWidget(m_calculator, 0, Qt::AlignTop);

    m_addWide = new QPushButton(u"Neue Regel"_s, this);
    m_addWide->setIcon(tintedIcon(Icon::Add, t.textOnAccent()));
    setThemeVariant(m_addWide, ThemeVariant::FilledButton);
    connect(m_addWide, &QPushButton::clicked, this, &StaffingRuleList::addRequested);
    header->addWidget(m_addWide, 0, Qt::AlignTop);
    // Both add buttons exist from the start and emit the same signal; setInput shows the one that
    // fits the width.
    m_addNarrow = new RoundAddButton(this);
    m_addNarrow->setToolTip(u"Neue Regel"_s);
    m_addNarrow->setAccessibleName(u"Neue Regel"_s);
    connect(m_addNarrow, &QAbstractButton::clicked, this, &StaffingRuleList::addRequested);
    header->addWidget(m_addNarrow, 0, Qt::AlignTop);
    column->addLayout(header);

    // The boxes from here on are made without a place in the layout; setInput adds those that
    // apply to m_body.
    m_suggestion = new NoticeBox({}, NoticeTone::Info, {}, Icon::Calculate, this);
    m_suggestion->setObjectName(u"staffing-suggestion"_s);
    m_duplicates = new NoticeBox(u"Einige Regeln gelten doppelt – im Plan wird jede einzeln geprüft."_s,
                                 NoticeTone::Warning, {}, std::nullopt, this);
    m_duplicates->setObjectName(u"staffing-duplicates"_s);
    m_empty = plainLabel(u"Noch keine Regeln – ohne Regeln prüft der Plan keine Besetzung."_s, this, t.textSecondary());
    m_empty->setObjectName(u"staffing-empty"_s);

    m_failure = new QWidget(this);
    m_failure->setObjectName(u"staffing-settings-failure"_s);
    auto *failureLine = new QVBoxLayout(m_failure);
    failureLine->setContentsMargins(DesignTokens::kSpaceXs, 0, 0, 0);
    failureLine->setSpacing(DesignTokens::kSpaceXs);
    m_failureText = plainLabel({}, m_failure, t.textSecondary());
    auto *retry = linkButton(u"Erneut laden"_s, m_failure);
    retry->setObjectName(u"staffing-settings-retry"_s);
    connect(retry, &QPushButton::clicked, this, [this] {
        // Copied before the call, since loading again may replace m_input while the function runs.
        if (const auto again = m_input.settings.retry)
            again();
    });
    failureLine->addWidget(m_failureText);
    failureLine->addWidget(retry, 0, Qt::AlignLeft);

    m_body = new QVBoxLayout;
    m_body->setSpacing(DesignTokens::kSpaceXs);
    column->addLayout(m_body);
    column->addStretch(1);
    // Comes last because it uses all the controls made above. With no setting rows yet, it starts
    // with the failure part in place.
    setInput({});
}

StaffingRuleRow *StaffingRuleList::row(const QString &id) const
{
    // An id without a row gives null, and constFind adds no entry for it as operator[] would.
    const auto found = m_rows.constFind(id);
    return found == m_rows.cend() ? nullptr : found->row.data();
}

StaffingRuleRow *StaffingRuleList::placeRow(const StaffingRuleRowInput &input, bool requirement, QSet<QString> &used)
{
    // Marks the id as in use, which keeps its row when setInput clears away the rest.
    used.insert(input.id);
    // Adds an empty entry for a new id, and the missing row below then tells that it has to be
    // made.
    Shown &shown = m_rows[input.id];
    if (!shown.row) {
        // A rule's row sits in a holder named "rule-row-" and its id; restoreTabOrder() knows it
        // by that prefix.
        if (requirement) {
            auto *holder = new QWidget(this);
            holder->setObjectName(u"rule-row-"_s + input.id);
            auto *inside = new QVBoxLayout(holder);
            inside->setContentsMargins(0, 0, 0, 0);
            shown.row = new StaffingRuleRow(input, holder);
            inside->addWidget(shown.row);
            shown.holder = holder;
        } else {
            shown.row = new StaffingRuleRow(input, this);
            // Without a wrapper the row is its own holder, so placing and removing work the same
            // for both kinds.
            shown.holder = shown.row;
        }
    } else {
        shown.row->setInput(input);
    }
    m_body->addWidget(shown.holder);
    // A child made after its parent became visible stays hidden until it is shown.
    shown.holder->show();
    return shown.row;
}

QWidget *StaffingRuleList::placeNotices(const QList<StaffingListNotice> &notices)
{
    const bool same = notices.size() == m_shownNotices.size()
                      && std::equal(notices.begin(), notices.end(), m_shownNotices.begin(),
                                    [](const StaffingListNotice &a, const StaffingListNotice &b) {
                                        return a.message == b.message && a.tone == b.tone && a.key == b.key;
                                    });
    // Equal notices keep their widget. Two empty lists are equal as well, but there is no widget
    // then, and the code below returns null.
    if (same && m_notices)
        return m_notices;
    delete m_notices;
    // Cleared before the return for an empty list, so that no later call hands out the deleted
    // widget.
    m_notices = nullptr;
    m_shownNotices = notices;
    if (notices.isEmpty())
        return nullptr;
    m_notices = new QWidget(this);
    auto *column = new QVBoxLayout(m_notices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    for (const StaffingListNotice &notice : notices) {
        auto *box = new NoticeBox(notice.message, notice.tone, {}, std::nullopt, m_notices);
        if (!notice.key.isEmpty())
            box->setObjectName(notice.key);
        column->addWidget(box);
    }
    return m_notices;
}

void StaffingRuleList::setInput(StaffingRuleListInput input)
{
    // Stored first, because the rest of the method reads the new input through this member.
    m_input = std::move(input);
    const StaffingRuleListInput &in = m_input;

    const auto activeCount = std::count_if(in.drafts.begin(), in.drafts.end(),
                                           [](const StaffingRuleDraftPtr &draft) { return draft->active; });
    QString summary = QString::number(activeCount) + u" aktiv"_s;
    if (in.stationName)
        summary += u" · gilt nur für "_s + *in.stationName;
    m_summary->setText(summary);
    m_calculator->setVisible(in.canAdminister);
    m_addWide->setVisible(in.wide);
    m_addNarrow->setVisible(!in.wide);
    // No rules can be added while saving.
    m_addWide->setEnabled(!in.saving);
    m_addNarrow->setEnabled(!in.saving);
    // The name moves to the button that is visible, so a search for it finds exactly one.
    m_addWide->setObjectName(in.wide ? u"staffing-new"_s : QString());
    m_addNarrow->setObjectName(in.wide ? QString() : u"staffing-new"_s);

    // The body is laid out anew in order; its widgets stay where they can.
    ContentSlot(m_body).releaseItems();

    // Only narrow windows show the notices within the list; for wide ones the empty list removes
    // them.
    if (QWidget *notices = placeNotices(in.wide ? QList<StaffingListNotice>() : in.notices))
        m_body->addWidget(notices);

    m_suggestion->setVisible(bool(in.appliedSuggestion));
    if (in.appliedSuggestion) {
        m_suggestion->setMessage(suggestionText(*in.appliedSuggestion, in.appliedCount));
        m_body->addWidget(m_suggestion);
    }
    // Worked out once for all drafts, then used for the notice here and for the mark on each row.
    const QSet<qint64> duplicates = duplicateKeys(in.drafts);
    m_duplicates->setVisible(!duplicates.isEmpty());
    if (!duplicates.isEmpty())
        m_body->addWidget(m_duplicates);
    m_empty->setVisible(in.drafts.isEmpty());
    if (in.drafts.isEmpty())
        m_body->addWidget(m_empty);

    const QList<Row> listRows = rows(in.drafts, in.shiftTypes);
    QSet<QString> used;
    QSet<int> shownGroups;
    auto heading = [this, &shownGroups](StaffingRuleGroup group) {
        // A group seen for the first time gets an empty entry, and its label is made below. Later
        // passes reuse the label.
        QPointer<StaffingGroupHeading> &label = m_headings[int(group)];
        if (!label) {
            label = new StaffingGroupHeading(group.label(), this);
            label->setObjectName(u"staffing-group-"_s + group.memberName());
        }
        m_body->addWidget(label);
        label->show();
        shownGroups.insert(int(group));
    };
    for (qsizetype i = 0; i < listRows.size(); ++i) {
        const Row &listRow = listRows[i];
        // Relies on the rows being sorted by group: each group then gets its one heading, ahead of
        // its first row.
        if (i == 0 || listRows[i - 1].group != listRow.group)
            heading(listRow.group);
        StaffingRuleRowInput rowIn = rowInput(listRow, in, duplicates);
        // The handlers carry the key and not the draft, so they do not depend on the drafts of
        // this input living on.
        const qint64 key = listRow.first()->key;
        rowIn.onTap = [this, key] { emit rowTapped(key); };
        // Without onSwitch the row disables its switch, so rules cannot be toggled while saving;
        // tapping still works.
        if (!in.saving)
            rowIn.onSwitch = [this, key](bool on) { emit activeToggled(key, on); };
        placeRow(rowIn, true, used);
    }

    // Shown in any case, since it heads the settings and not the rules: StaffingRuleGroup::of()
    // never returns General.
    heading(StaffingRuleGroup::General);
    // Without any setting rows, the failure text and its retry link take their place.
    const bool failed = in.settings.rows.isEmpty();
    m_failure->setVisible(failed);
    if (failed) {
        m_failureText->setText(in.settings.failureText);
        m_body->addWidget(m_failure);
    }
    for (const StaffingRuleRowInput &settingRow : in.settings.rows)
        placeRow(settingRow, false, used);

    // Headings without rows are only hidden, ready for the group's return.
    for (auto it = m_headings.begin(); it != m_headings.end(); ++it)
        if (*it && !shownGroups.contains(it.key()))
            (*it)->hide();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (used.contains(it.key())) {
            ++it;
            continue;
        }
        // A row of this frame may be the sender of the call that dropped it.
        if (it->holder) {
            // deleteLater takes effect back in the event loop, so the holder is hidden at once and
            // does not linger on screen.
            it->holder->hide();
            it->holder->deleteLater();
        }
        // The entry goes now, before the widget does: if the id returns in the meantime, it gets a
        // new row. erase() gives the next position, so the loop must not advance as well.
        it = m_rows.erase(it);
    }
    // Needs the finished layout, so it comes after all placing and removing.
    restoreTabOrder();
}

void StaffingRuleList::restoreTabOrder()
{
    // Rows made later may stand higher up: Tab follows the layout, not the creation.
    QList<QWidget *> chain{m_calculator, m_addWide, m_addNarrow};
    for (int i = 0; i < m_body->count(); ++i) {
        // Layout items that are not widgets have none to give and are skipped.
        QWidget *widget = m_body->itemAt(i)->widget();
        if (!widget)
            continue;
        if (auto *row = qobject_cast<StaffingRuleRow *>(widget); row || widget->objectName().startsWith(u"rule-row-"_s)) {
            // A holder is not focusable itself; the row inside it is what Tab should reach.
            if (!row)
                row = widget->findChild<StaffingRuleRow *>();
            // Within a row Tab goes from the row to its switch.
            chain << row << row->toggle();
        } else if (widget == m_failure) {
            // Found by the name set in the constructor. Headings and notices take no part in the
            // chain.
            chain << m_failure->findChild<QPushButton *>(u"staffing-settings-retry"_s);
        }
    }
    // Links each widget to the one before it: A, B, C is set as A to B, then B to C. Hidden ones
    // may stay in the chain, as Qt passes over them.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}
