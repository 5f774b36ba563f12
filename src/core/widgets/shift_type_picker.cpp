/*
 * Builds a wrapping set of checkable buttons, one for each shift type, and paints each by hand
 * with a chip, the name, an optional detail line and a check mark. The picker's constructor orders
 * the types, creates the options and ends in setSelection(), the same path the form uses later. A
 * click only passes the option's type to the callback and leaves the checked state alone, so the
 * form has to answer with setSelection() for the mark to move.
 */
#include "core/widgets/shift_type_picker.h"

#include "core/format/formatters.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/color_transition.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// orderedShiftTypes() collects types by walking this list, so a category that is not in it would
// vanish from the picker. A new enumerator needs an entry here.
constexpr std::array kPickerCategoryOrder{ShiftCategory::Day,     ShiftCategory::Night,  ShiftCategory::OnCall,
                                          ShiftCategory::Training, ShiftCategory::Absence, ShiftCategory::Free,
                                          ShiftCategory::Unknown};
constexpr int kOptionMinWidth = 148;
constexpr int kOptionMaxWidth = 240;
constexpr int kOptionMinHeight = 48;
constexpr int kOptionPadX = 10;
constexpr int kOptionPadY = 7;
constexpr int kOptionGap = 8;
constexpr int kOptionCheck = 18;
constexpr qreal kOptionRadius = 6;
constexpr qreal kChipMinWidth = 30;

QFont optionNameFont()
{
    return DesignTokens::of().textStyle(TextRole::BodyMedium).withPixelSize(13).font();
}

QFont optionDetailFont()
{
    return DesignTokens::of().textStyle(TextRole::BodySmall).font();
}

} // namespace

std::optional<QString> shiftTypeOptionDetail(const ShiftTypeDto &type)
{
    // Training is decided before the times are looked at, so it shows the prompt even when the
    // type has times.
    if (type.category == ShiftCategory::Training)
        return QStringLiteral("Zeit selbst eintragen");
    const QString times = formatShiftTimes(type.startTime, type.endTime);
    if (times.isEmpty())
        return std::nullopt;
    if (type.workMinutes < 1)
        return times;
    return times + QStringLiteral(" · ") + formatMinutes(type.workMinutes, {.withUnit = true});
}

QList<ShiftTypeDto> orderedShiftTypes(QList<ShiftTypeDto> types)
{
    // The stable sort keeps types with equal sort order in the order they came in.
    std::ranges::stable_sort(types, {}, &ShiftTypeDto::sortOrder);
    QList<ShiftTypeDto> ordered;
    ordered.reserve(types.size());
    // One pass for each category keeps the sorted order inside it. Night with order 1, Day with 2
    // and Day with 3 come out as Day 2, Day 3, Night 1.
    for (const ShiftCategory category : kPickerCategoryOrder) {
        for (const ShiftTypeDto &type : std::as_const(types)) {
            if (type.category == category)
                ordered.append(type);
        }
    }
    return ordered;
}

// The detail and the chip are computed from m_type, not from the moved-from parameter. This relies
// on m_type being declared before them in the class, because members are initialised in that
// order.
ShiftTypeOption::ShiftTypeOption(ShiftTypeDto type, QWidget *parent)
    : QAbstractButton(parent), m_type(std::move(type)), m_detail(shiftTypeOptionDetail(m_type)),
      m_chip(ShiftChipData::forType(m_type, {.minWidth = kChipMinWidth})), m_colors(new ColorTransition(this))
{
    setObjectName(QStringLiteral("shift-option-") + m_type.code);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumWidth(kOptionMinWidth);
    setMaximumWidth(kOptionMaxWidth);
    // The button's text property stays unset as everything is painted, so screen readers need this
    // name.
    QString name = m_type.code + u' ' + m_type.name;
    if (m_detail)
        name += QStringLiteral(", ") + *m_detail;
    setAccessibleName(name);
    // The painted name may be shortened with an ellipsis; the tooltip gives it in full.
    setPlainToolTip(this, m_type.name);
    exposeAsSelectable(this, SelectableRole::Button);
    setSelected(false);
}

void ShiftTypeOption::setSelected(bool selected)
{
    // Setting the state directly still works although nextCheckState() is empty, because that hook
    // is only consulted for clicks.
    setChecked(selected);
    const PanelColors &c = DesignTokens::of(this).panels();
    m_colors->moveTo(selected ? c.optionSelectedFill : c.optionFill,
                     selected ? c.optionSelectedBorder : c.optionBorder);
    update();
}

QSize ShiftTypeOption::sizeHint() const
{
    // Measured as painted (fractional metrics), rounded up.
    const QFontMetricsF name(optionNameFont());
    const QFontMetricsF detail(optionDetailFont());
    qreal textWidthF = name.horizontalAdvance(m_type.name);
    qreal textHeightF = name.height();
    if (m_detail) {
        textWidthF = std::max(textWidthF, detail.horizontalAdvance(*m_detail));
        textHeightF += detail.height();
    }
    // The spare pixel on top of rounding up leaves the name room, so that it is not shortened at
    // the hinted width.
    const int textWidth = qCeil(textWidthF) + 1;
    const int textHeight = qCeil(textHeightF);
    const QSizeF chip = m_chip.measure();
    // Room for the check mark is counted even when unselected, so selecting an option does not
    // change its width. A chip of 30 with a text width of 91 gives 10 + 30 + 8 + 91 + 8 + 18 + 10
    // = 175; longer names stop at 240 and are shortened when painted.
    const int width = kOptionPadX + qCeil(chip.width()) + kOptionGap + textWidth + kOptionGap + kOptionCheck + kOptionPadX;
    const int height = std::max({kOptionMinHeight, textHeight + 2 * kOptionPadY, qCeil(chip.height()) + 2 * kOptionPadY});
    return QSize(std::clamp(width, kOptionMinWidth, kOptionMaxWidth), height);
}

QSize ShiftTypeOption::minimumSizeHint() const
{
    // The width may drop to the minimum without a change in height, since text is shortened and
    // not wrapped.
    return QSize(kOptionMinWidth, sizeHint().height());
}

void ShiftTypeOption::paintEvent(QPaintEvent *)
{
    const DesignTokens &t = DesignTokens::of(this);
    const PanelColors &c = t.panels();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border width follows the checked state at once, while fill and border colour are read
    // from m_colors, which setSelected() directs.
    const qreal borderWidth = isChecked() ? 1.5 : 1.0;
    CardDecoration card = t.cardDecoration(m_colors->fill(), m_colors->border(), kOptionRadius);
    card.borderWidth = borderWidth;
    card.paint(painter, QRectF(rect()));
    paintFocusRing(painter, *this, kOptionRadius);

    const QSizeF chipSize = m_chip.measure();
    const QRectF chipBox(kOptionPadX, (height() - chipSize.height()) / 2, chipSize.width(), chipSize.height());
    m_chip.paint(painter, chipBox);

    // Uses the same spacing as sizeHint(), and the two must change together. At a width of 148
    // with a chip of 30 the text runs from 48 to 112, so 64 remain. The lower bound of 0 covers a
    // widget too narrow for any text.
    const qreal textLeft = chipBox.right() + kOptionGap;
    const qreal textRight = width() - kOptionPadX - kOptionCheck - kOptionGap;
    const qreal textWidth = std::max<qreal>(0, textRight - textLeft);
    const QFont nameFont = optionNameFont();
    const QFont detailFont = optionDetailFont();
    const QFontMetricsF name(nameFont);
    const QFontMetricsF detail(detailFont);
    // Name and detail are centred as one block, so a name without detail sits in the middle. At a
    // height of 48 with lines of 18 and 15 the name starts at 7.5.
    const qreal block = name.height() + (m_detail ? detail.height() : 0);
    qreal y = (height() - block) / 2;
    painter.setFont(nameFont);
    painter.setPen(t.textPrimary());
    painter.drawText(QRectF(textLeft, y, textWidth, name.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     name.elidedText(m_type.name, Qt::ElideRight, textWidth));
    y += name.height();
    if (m_detail) {
        painter.setFont(detailFont);
        painter.setPen(t.textSecondary());
        painter.drawText(QRectF(textLeft, y, textWidth, detail.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         detail.elidedText(*m_detail, Qt::ElideRight, textWidth));
    }
    if (isChecked()) {
        paintIcon(painter, QRectF(width() - kOptionPadX - kOptionCheck, (height() - kOptionCheck) / 2.0, kOptionCheck,
                                  kOptionCheck),
                  Icon::Check, c.optionCheck);
    }
}

ShiftTypePicker::ShiftTypePicker(QList<ShiftTypeDto> types, std::optional<qint64> selectedId,
                                 std::function<void(const ShiftTypeDto &)> onSelect, bool ownTimes, QWidget *parent)
    : QWidget(parent), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("shift-type-picker"));
    const QList<ShiftTypeDto> ordered = orderedShiftTypes(std::move(types));
    // Without types there are no options, so skipping setSelection() is fine here and later calls
    // loop over nothing.
    if (ordered.isEmpty()) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto *empty = new QLabel(QStringLiteral("Für diese Station sind noch keine Dienstarten angelegt."), this);
        empty->setObjectName(QStringLiteral("shift-picker-empty"));
        empty->setWordWrap(true);
        QPalette palette = empty->palette();
        palette.setColor(QPalette::WindowText, DesignTokens::of(this).textSecondary());
        empty->setPalette(palette);
        column->addWidget(empty);
        return;
    }
    auto *flow = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, this);
    for (const ShiftTypeDto &type : ordered) {
        auto *option = new ShiftTypeOption(type, this);
        // The picker is the connection's context object and the option's parent, so the captured
        // pointers are not used after either is destroyed.
        connect(option, &QAbstractButton::clicked, this, [this, option] {
            // Calling an empty std::function throws, so a picker without a callback ignores
            // clicks.
            if (m_onSelect)
                m_onSelect(option->type());
        });
        flow->addWidget(option);
        m_options.append(option);
    }
    setSelection(selectedId, ownTimes);
}

void ShiftTypePicker::setSelection(std::optional<qint64> selectedId, bool ownTimes)
{
    // Visits each option, so the former choice is cleared in the same pass. Own times, no id or an
    // id that matches no type leave all options unselected; the id is tested before it is
    // dereferenced.
    for (ShiftTypeOption *option : std::as_const(m_options))
        option->setSelected(!ownTimes && selectedId && option->type().id == *selectedId);
}
