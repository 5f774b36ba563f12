/*
 * Paints a menu chip, its menu entries and an option card by hand on top of Qt's button classes. A
 * chip keeps the text, entries and callback that setContent stored; a click runs openMenu, which
 * builds a new QMenu from the entries, and a triggered entry passes its value back through choose
 * to the callback. The chip does not take over the chosen value itself, so whoever owns it has to
 * call setContent again. Measuring and painting share the same fonts and paddings, and changing
 * one side alone makes text elide or overlap.
 */
#include "features/admin/staffing/staffing_editor_parts.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/shift_chips.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTextLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMenuChipHeight = 38;
constexpr int kMenuChipTallHeight = DesignTokens::kTouchTarget;
constexpr int kMenuChipPadding = DesignTokens::kSpaceM;
constexpr int kMenuChipArrow = DesignTokens::kIconM;
constexpr qreal kMenuChipTextSize = 14;
constexpr int kMenuChipErrorBorder = 2;
constexpr int kMenuEntryHeight = 40;
constexpr int kMenuEntryMinWidth = 200;
constexpr qreal kMenuEntryChipMinWidth = 32;
constexpr qreal kMenuEntryTextSize = 14;
constexpr qreal kEffectTitleSize = 14;
constexpr qreal kEffectTextSize = 12.5;
constexpr int kEffectRadio = 18;
constexpr int kEffectPadding = DesignTokens::kSpaceM;
constexpr int kEffectSelectedBorder = 2;

// Used by sizeHint and paintEvent alike: a chip measured with another font than it is painted with
// would cut off its own text.
QFont menuChipFont()
{
    return roleFont(TextRole::LabelLarge, kMenuChipTextSize, 600);
}

// One row of a chip's menu. It takes no mouse events, so the menu keeps its
// own hover, click and keyboard handling; it only paints the entry.
class StaffingMenuEntry final : public QWidget {
public:
    // The chip data is built once here because the item never changes afterwards; an entry without
    // a type leaves m_chip empty and its label starts at the left padding.
    StaffingMenuEntry(StaffingMenuItem item, QMenu *menu, QAction *action)
        : QWidget(menu), m_item(std::move(item)), m_menu(menu), m_action(action)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        if (m_item.type)
            m_chip = ShiftChipData::forType(*m_item.type, {.minWidth = kMenuEntryChipMinWidth, .size = ShiftChipSize::Small});
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        // Room for the check mark is reserved even when the entry is not current. The label is
        // measured in the weight it is painted in, bold for the current entry.
        qreal width = 2 * DesignTokens::kSpaceM + textAdvance(font(m_item.current), m_item.label) + DesignTokens::kSpaceM
                      + DesignTokens::kIconM;
        if (m_chip)
            width += m_chip->measure().width() + DesignTokens::kSpaceS;
        // Rounded up, because a width cut down to whole pixels could be a fraction too small for
        // the label. Short labels still get the 200 px minimum.
        return {std::max(kMenuEntryMinWidth, int(std::ceil(width))), kMenuEntryHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const DesignTokens &tokens = DesignTokens::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The highlight follows the menu's active action, not the mouse, since this widget gets no
        // mouse events. That way it also moves with the arrow keys.
        if (m_menu->activeAction() == m_action)
            painter.fillRect(rect(), tokens.hoverOverlay());
        qreal x = DesignTokens::kSpaceM;
        if (m_chip) {
            const QSizeF size = m_chip->measure();
            m_chip->paint(painter, QRectF(x, (height() - size.height()) / 2, size.width(), size.height()));
            x += size.width() + DesignTokens::kSpaceS;
        }
        // The check column is counted from the right edge, so the marks line up in all rows and a
        // long label is elided before it reaches them.
        const qreal checkLeft = width() - DesignTokens::kSpaceM - DesignTokens::kIconM;
        const QFont textFont = font(m_item.current);
        const QFontMetricsF metrics(textFont);
        const QString shown = metrics.elidedText(m_item.label, Qt::ElideRight, checkLeft - DesignTokens::kSpaceS - x);
        painter.setFont(textFont);
        painter.setPen(tokens.textPrimary());
        painter.drawText(QRectF(x, 0, checkLeft - x, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        if (m_item.current) {
            paintIcon(painter, QRectF(checkLeft, (height() - DesignTokens::kIconM) / 2.0, DesignTokens::kIconM,
                                      DesignTokens::kIconM),
                      Icon::Check, tokens.scheme().primary);
        }
    }

private:
    [[nodiscard]] static QFont font(bool current)
    {
        return roleFont(TextRole::BodyLarge, kMenuEntryTextSize, current ? 700 : 400);
    }

    StaffingMenuItem m_item;
    QMenu *m_menu;
    // Only compared with the menu's active action, to tell whether this row is the highlighted
    // one.
    QAction *m_action;
    std::optional<ShiftChipData> m_chip;
};

} // namespace

QString staffingMenuText(const QString &text)
{
    QString escaped = text;
    // Qt takes a single ampersand in an action's text as a shortcut marker and hides it: "A & B"
    // goes in as "A && B" and shows as "A & B".
    escaped.replace(u'&', u"&&"_s);
    return escaped;
}

QIcon staffingTypeChipIcon(const ShiftTypeDto &type, qreal minWidth, QSize *size)
{
    const ShiftChipData chip = ShiftChipData::forType(type, {.minWidth = minWidth, .size = ShiftChipSize::Small});
    const QSizeF chipSize = chip.measure();
    const QSize logical(int(std::ceil(chipSize.width())), int(std::ceil(chipSize.height())));
    // The pixmap is made in device pixels so that the chip stays sharp: a 32 x 20 chip at ratio 2
    // needs 64 x 40 pixels. Without an application object or a screen the ratio is 1.
    const qreal ratio = qGuiApp && QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    QPixmap pixmap(logical * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so it must be cleared before the chip, which need not
    // cover every pixel, is painted on it.
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the icon.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        chip.paint(painter, QRectF(QPointF(0, 0), chipSize));
    }
    // Reports the size in logical pixels, not in the scaled ones of the pixmap; callers that don't
    // need it pass nullptr.
    if (size)
        *size = logical;
    return QIcon(pixmap);
}

StaffingMenuChip::StaffingMenuChip(const QString &key, QWidget *parent) : QToolButton(parent)
{
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the chip when the mouse enters or leaves, which the hover tint in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    // Fixed in both directions, so the chip gets just its sizeHint and each change of that hint
    // has to be announced with updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QToolButton::clicked, this, [this] { openMenu(); });
}

// An already open menu keeps the entries it was built from, while a choice made in it runs the
// callback set here last.
void StaffingMenuChip::setContent(const QString &text, QList<StaffingMenuItem> items, Choose choose)
{
    // Compared before the members are overwritten. Only the text and the presence of the arrow
    // affect the width, so other changes to the entries get by with a repaint.
    const bool sizeChanged = text != m_text || items.isEmpty() != m_items.isEmpty();
    m_text = text;
    m_items = std::move(items);
    m_choose = std::move(choose);
    setAccessibleName(text);
    setPlainToolTip(this, text);
    // Inert without entries: nothing to choose, so nothing to reach either.
    setEnabled(!m_items.isEmpty());
    setFocusPolicy(m_items.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    if (sizeChanged)
        updateGeometry();
    update();
}

void StaffingMenuChip::setTall(bool tall)
{
    if (m_tall == tall)
        return;
    m_tall = tall;
    // Only the height in sizeHint depends on this flag, so the layout has to ask for it again.
    updateGeometry();
}

void StaffingMenuChip::setError(bool error)
{
    if (m_error == error)
        return;
    m_error = error;
    // A repaint is enough: the thicker border is drawn inside the chip and leaves its size alone.
    update();
}

QMenu *StaffingMenuChip::menu() const
{
    // A QPointer, which turns null by itself when the menu is destroyed after closing, so no stale
    // pointer is left behind.
    return m_menu;
}

QMenu *StaffingMenuChip::openMenu()
{
    if (m_items.isEmpty() || !isEnabled())
        return nullptr;
    // Closes a menu that is still up before m_menu is pointed at the new one, so that one chip
    // shows one menu at a time.
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(this);
    menu->setObjectName(objectName() + u"-menu"_s);
    // Each opening builds a new menu as a child of the chip; without this flag the closed ones
    // would pile up until the chip is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const StaffingMenuItem &item : std::as_const(m_items)) {
        auto *action = new QWidgetAction(menu);
        action->setObjectName(item.key);
        action->setText(staffingMenuText(item.label));
        action->setCheckable(true);
        action->setChecked(item.current);
        action->setDefaultWidget(new StaffingMenuEntry(item, menu, action));
        // Held by value in the lambda, because the trigger comes after this loop, when setContent
        // may already have replaced m_items.
        const QString value = item.value;
        // The menu is closed before the choice runs: the callback may destroy this chip, and the
        // menu is its child.
        connect(action, &QAction::triggered, this, [this, menu, value] {
            menu->close();
            choose(value);
        });
        menu->addAction(action);
    }
    // Each entry is a widget of its own, so a change of the active action must repaint them all:
    // the old row has to lose the highlight that the new one gains.
    connect(menu, &QMenu::hovered, menu, [menu] {
        for (QAction *action : menu->actions()) {
            if (auto *widgetAction = qobject_cast<QWidgetAction *>(action); widgetAction && widgetAction->defaultWidget())
                widgetAction->defaultWidget()->update();
        }
    });
    m_menu = menu;
    menu->popup(mapToGlobal(QPoint(0, height())));
    return menu;
}

void StaffingMenuChip::choose(const QString &value)
{
    // A copy: the choice may rebuild the editor that holds this chip.
    const Choose chosen = m_choose;
    // Has to stay the last step, since the chip may no longer exist when the callback returns.
    // Without a callback a choice does nothing.
    if (chosen)
        chosen(value);
}

QSize StaffingMenuChip::sizeHint() const
{
    const int height = m_tall ? kMenuChipTallHeight : kMenuChipHeight;
    qreal width = 2 * kMenuChipPadding + textAdvance(menuChipFont(), m_text);
    // The gap before the arrow and the stretch by which the arrow reaches into the right padding
    // are equal and cancel out, so the arrow adds just its own width. paintEvent places arrow and
    // text by the same sum.
    if (!m_items.isEmpty())
        width += DesignTokens::kSpaceXs + kMenuChipArrow - DesignTokens::kSpaceXs;
    return {int(std::ceil(width)), height};
}

QSize StaffingMenuChip::minimumSizeHint() const
{
    // The minimum equals the preferred size, so a tight layout cannot squeeze the chip and elide
    // its text.
    return sizeHint();
}

void StaffingMenuChip::paintEvent(QPaintEvent *)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const ColorScheme &scheme = tokens.scheme();
    const bool inert = m_items.isEmpty();
    QColor fill = inert ? scheme.surfaceContainerHigh : scheme.primaryContainer;
    QColor ink = inert ? tokens.textSecondary() : scheme.onPrimaryContainer;
    QColor border = inert ? tokens.divider() : scheme.primaryContainer.darker(112);
    // setContent enables a chip that has entries, so this case is for one disabled afterwards or
    // through its parent; it looks grey but keeps its arrow.
    if (!inert && !isEnabled()) {
        fill = scheme.surfaceContainerHigh;
        ink = tokens.textDisabled();
        border = tokens.divider();
    }
    int borderWidth = DesignTokens::kLineWidth;
    // Comes after the other colour choices, so the error border wins in each state, inert and
    // disabled included.
    if (m_error) {
        border = tokens.fieldError();
        borderWidth = kMenuChipErrorBorder;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt centres a stroke on its path. Moving the box in by half the pen width, 1 px for the 2 px
    // error border, keeps the whole line within the widget.
    const qreal inset = borderWidth / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, DesignTokens::kRadius, DesignTokens::kRadius);
    if (!inert && isEnabled() && (underMouse() || isDown())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? tokens.splashOverlay() : tokens.hoverOverlay());
        painter.drawRoundedRect(box, DesignTokens::kRadius, DesignTokens::kRadius);
    }
    paintFocusRing(painter, *this, DesignTokens::kRadius);
    qreal right = width() - kMenuChipPadding;
    if (!inert) {
        const qreal arrowLeft = width() - kMenuChipPadding + DesignTokens::kSpaceXs - kMenuChipArrow;
        paintIcon(painter, QRectF(arrowLeft, (height() - kMenuChipArrow) / 2.0, kMenuChipArrow, kMenuChipArrow),
                  Icon::ArrowDropDown, ink);
        right = arrowLeft - DesignTokens::kSpaceXs;
    }
    const QFont font = menuChipFont();
    // Clamped at 0, since a chip narrower than its paddings and arrow would otherwise get a box of
    // negative width.
    const QRectF textBox(kMenuChipPadding, 0, std::max<qreal>(0, right - kMenuChipPadding), height());
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, textBox.width()));
}

// The texts are painted by the card and not set as the button's text, so a screen reader gets them
// through the accessible name and description.
StaffingEffectCard::StaffingEffectCard(const QString &key, const QString &title, const QString &description,
                                       QWidget *parent)
    : QRadioButton(parent), m_title(title), m_description(description)
{
    setObjectName(key);
    setAccessibleName(title);
    setAccessibleDescription(description);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

namespace {

// Where the text column starts, right of the radio mark. Height calculation and painting both use
// it, so that lines wrap at the same width in both.
int effectTextLeft()
{
    return kEffectPadding + kEffectRadio + DesignTokens::kSpaceSM;
}

// Lays the text out line by line at the given width and adds up the line heights: three lines of
// 17 px give 51.
qreal effectParagraphHeight(const QString &text, const QFont &font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line needs its width before its height is read and the next line is created, as the
        // width decides where it breaks. At least 1 keeps a very narrow card from passing zero or
        // less.
        line.setLineWidth(std::max<qreal>(1, width));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

QFont effectTitleFont()
{
    return roleFont(TextRole::TitleSmall, kEffectTitleSize, 600);
}

QFont effectTextFont()
{
    return roleFont(TextRole::BodySmall, kEffectTextSize, 400);
}

} // namespace

QSize StaffingEffectCard::sizeHint() const
{
    const int width = 260;
    return {width, heightForWidth(width)};
}

QSize StaffingEffectCard::minimumSizeHint() const
{
    const int width = 160;
    // Height for the narrower width, where the text may wrap into more lines, so this can be
    // taller than the height in sizeHint.
    return {width, heightForWidth(width)};
}

int StaffingEffectCard::heightForWidth(int width) const
{
    const qreal textWidth = width - effectTextLeft() - kEffectPadding;
    const qreal height = 2 * kEffectPadding + effectParagraphHeight(m_title, effectTitleFont(), textWidth)
                         + DesignTokens::kSpaceXxs + effectParagraphHeight(m_description, effectTextFont(), textWidth);
    // Rounded up and never below the touch target of 44 px: 39.2 gives 44, 61.3 gives 62.
    return std::max(DesignTokens::kTouchTarget, int(std::ceil(height)));
}

bool StaffingEffectCard::hitButton(const QPoint &pos) const
{
    // The whole card reacts to a click, not just the area QRadioButton would use for its indicator
    // and label.
    return rect().contains(pos);
}

void StaffingEffectCard::paintEvent(QPaintEvent *)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const PanelColors &panels = tokens.panels();
    const bool selected = isChecked();
    const bool enabled = isEnabled();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int borderWidth = selected ? kEffectSelectedBorder : DesignTokens::kLineWidth;
    QColor border = selected ? panels.optionSelectedBorder : panels.optionBorder;
    // A disabled card loses the selected colour and fill but keeps the thicker border and the
    // filled mark, so the choice can still be seen.
    if (!enabled)
        border = tokens.divider();
    const qreal inset = borderWidth / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(selected && enabled ? panels.optionSelectedFill : panels.optionFill);
    painter.drawRoundedRect(box, DesignTokens::kRadius, DesignTokens::kRadius);
    if (enabled && underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.hoverOverlay());
        painter.drawRoundedRect(box, DesignTokens::kRadius, DesignTokens::kRadius);
    }
    paintFocusRing(painter, *this, DesignTokens::kRadius);

    // The radio mark: a ring, filled in the middle when selected.
    const QColor mark = !enabled ? tokens.textDisabled() : selected ? panels.optionCheck : tokens.textSecondary();
    // Inset by 1 px for the 2 px pen: the path is 18 - 2 = 16 wide, and half the pen on each side
    // brings the ring back to 18.
    const QRectF ring(kEffectPadding + 1, kEffectPadding + 1, kEffectRadio - 2, kEffectRadio - 2);
    painter.setPen(QPen(mark, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark);
        // Leaves a dot of 16 - 8 = 8 px, with 3 px of space to the inner edge of the ring.
        painter.drawEllipse(ring.adjusted(4, 4, -4, -4));
    }

    const qreal left = effectTextLeft();
    const qreal textWidth = width() - left - kEffectPadding;
    const QColor titleInk = enabled ? tokens.textPrimary() : tokens.textDisabled();
    const QColor textInk = enabled ? tokens.textSecondary() : tokens.textDisabled();
    // The title may wrap, so its measured height decides where the description starts.
    const qreal titleHeight = effectParagraphHeight(m_title, effectTitleFont(), textWidth);
    painter.setFont(effectTitleFont());
    painter.setPen(titleInk);
    painter.drawText(QRectF(left, kEffectPadding, textWidth, titleHeight), Qt::TextWordWrap, m_title);
    painter.setFont(effectTextFont());
    painter.setPen(textInk);
    painter.drawText(QRectF(left, kEffectPadding + titleHeight + DesignTokens::kSpaceXxs, textWidth,
                            height() - kEffectPadding - titleHeight),
                     Qt::TextWordWrap, m_description);
}
