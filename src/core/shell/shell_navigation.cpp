/*
 * Builds and paints the shell's navigation: a column for wide windows, a row for narrow ones, and
 * the items, icons and badges in both. setDestinations is the way in: it rebuilds the items when
 * the list differs, then hands each its selection and badge state. An item passes these on to its
 * icon and label, which paint themselves over the selection fill. A click travels back as
 * destinationSelected with the item's position in the list. Selection is not changed by the click
 * itself; it waits for the next setDestinations call.
 */
#include "core/shell/shell_navigation.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/pill.h"
#include "core/widgets/paint_helpers.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QScopeGuard>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Sizes of the shell's navigation in logical pixels.
constexpr int kRailWidth = 88;
constexpr int kRailPaddingV = 16;
constexpr int kRailLogoSize = 44;
constexpr int kRailLogoRadius = 10;
constexpr int kRailLogoGap = 20;
// The 88 px rail leaves 8 px on either side of a 72 px item.
constexpr int kRailItemWidth = 72;
constexpr int kRailItemGap = 6;
constexpr int kRailIconSize = 22;
constexpr int kRailLabelGap = 4;
constexpr int kRailItemPaddingV = 8;
constexpr int kBarPaddingTop = 6;
constexpr int kBarPaddingBottom = 10;
constexpr int kBarPaddingSide = 4;
constexpr int kBarPaddingSideCompact = 2;
// Five destinations still get the regular bar; the sixth makes it compact.
constexpr int kBarCompactAbove = 5;
constexpr QSize kBarPill(52, 28);
constexpr QSize kBarPillCompact(46, 28);
constexpr int kBarIconSize = 20;
constexpr int kBarLabelGap = 3;
constexpr qreal kBarLabelSize = 10;
constexpr qreal kBarLabelSizeCompact = 9.5;
constexpr qreal kBarLabelSpacingCompact = -0.15;
constexpr int kBarLabelBox = 13;
constexpr qreal kNavLineHeight = 1.3;
constexpr int kBadgeMin = 16;
constexpr int kBadgeMinSmall = 14;
constexpr int kBadgePaddingH = 4;
constexpr qreal kBadgeRing = 1.5;
constexpr qreal kBadgeText = 10;
constexpr qreal kBadgeTextSmall = 9;
constexpr QPoint kBadgeOffset(10, 6);      // beyond the icon's right, above its top
constexpr QPoint kBadgeOffsetSmall(9, 5);
constexpr int kDotSize = 9;
constexpr QPoint kDotOffset(4, 2);
// These must not be smaller than the badge and dot offsets above. The regular badge uses them up
// exactly, so a larger offset would push it over the widget's edge, where it is clipped.
constexpr int kBadgeRoom = 10;  // room beside and above the icon for badge and dot
constexpr int kBadgeRoomV = 6;

QColor selectedNavColor()
{
    return DesignTokens::of().scheme().onPrimaryContainer;
}

QColor navColor()
{
    return DesignTokens::of().textSecondary();
}

QColor selectedNavFill()
{
    return DesignTokens::of().scheme().primaryContainer;
}

// Rail and bar are a list of page tabs for assistive technology: an item is
// selected when its branch is shown, and its one action, press, switches to
// it as a click does. (A checkable button would offer "toggle", which checks
// the item without switching.)
class ShellNavItemAccessible final : public QAccessibleWidget {
public:
    // The role makes each item a tab within the PageTabList that the factory below gives to rail
    // and bar.
    explicit ShellNavItemAccessible(ShellNavItem *item) : QAccessibleWidget(item, QAccessible::PageTab) {}

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        // Read live from the item, so setSelected must store the new value before it announces the
        // change.
        s.selected = item()->isSelected();
        return s;
    }
    [[nodiscard]] QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    // click() emits clicked, which addItem turns into destinationSelected, so assistive technology
    // and the mouse take the same path. Other actions, such as setting the focus, stay with the
    // base class.
    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && widget()->isEnabled())
            item()->click();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    // The cast holds because the factory creates this interface for objects of class ShellNavItem
    // alone.
    [[nodiscard]] ShellNavItem *item() const { return static_cast<ShellNavItem *>(widget()); }
};

// Qt asks with the class name from the meta-object, so renaming one of these classes means
// changing the string here too; otherwise the widget silently falls back to a generic role.
// Returning null leaves the object to other factories.
QAccessibleInterface *shellNavigationAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("ShellNavItem"))
        return new ShellNavItemAccessible(static_cast<ShellNavItem *>(object));
    if (className == QLatin1String("AppNavigationRail") || className == QLatin1String("AppNavigationBar"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::PageTabList);
    return nullptr;
}

void installShellNavigationAccessible()
{
    // The static local runs the lambda once per process, however many items and bars call this.
    // Without it each constructor would register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(shellNavigationAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

// --- Count badge

QString countBadgeText(int count)
{
    // 99 still reads "99"; 100 is the first count to read "99+". Zero and negative numbers come
    // out as they are, so callers hide the badge for them.
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

// The minimum width equals the height, so a single digit does not make the pill narrower than it
// is high. The colours are read once here; setBadgeCount later changes text and size but not the
// tone. Without a parent the caller owns the badge.
Pill *countBadge(int count, bool small, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    const qreal side = small ? kBadgeMinSmall : kBadgeMin;
    auto *badge = new Pill({.text = countBadgeText(count),
                            .tone = {.fill = tokens.fieldError(), .text = tokens.textOnAccent(), .border = tokens.canvas()},
                            .style = PillStyle::Badge,
                            .metrics = PillMetrics{.role = TextRole::LabelSmall,
                                                   .fontSize = small ? kBadgeTextSmall : kBadgeText,
                                                   .weight = 700,
                                                   .padX = kBadgePaddingH,
                                                   .height = side,
                                                   .borderWidth = kBadgeRing,
                                                   .minWidth = side}},
                           parent);
    badge->setObjectName(QStringLiteral("count-badge"));
    // Clicks pass through to the button under the badge.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    badge->resize(badge->sizeHint());
    return badge;
}

// The top left corner stays where it is. A badge anchored by its right edge has to be moved again
// afterwards, as BadgedIcon::setState does with place().
void setBadgeCount(Pill *badge, int count)
{
    badge->setText(countBadgeText(count));
    // Placed by hand on an icon: the badge grows with its text.
    badge->resize(badge->sizeHint());
}

// --- BadgedIcon

BadgedIcon::BadgedIcon(Icon icon, int iconSize, int count, bool small, bool dot, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_iconSize(iconSize), m_small(small), m_color(navColor())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge = countBadge(count, small, this);
    // An empty child that holds the dot's position and whether it is shown; paintEvent draws the
    // dot at its geometry.
    m_dot = new QWidget(this);
    m_dot->setObjectName(QStringLiteral("badge-dot"));
    m_dot->setFixedSize(kDotSize, kDotSize);
    // The size has to be fixed before setState, because place() works out the icon's position from
    // width() and height(). Badge and dot must exist by then as well.
    setFixedSize(sizeHint());
    setState(count, dot);
}

QSize BadgedIcon::sizeHint() const
{
    // A 22 px icon gives a widget of 42 by 34, a 20 px icon one of 40 by 32.
    return {m_iconSize + 2 * kBadgeRoom, m_iconSize + 2 * kBadgeRoomV};
}

QRect BadgedIcon::iconRect() const
{
    return {(width() - m_iconSize) / 2, (height() - m_iconSize) / 2, m_iconSize, m_iconSize};
}

void BadgedIcon::setState(int count, bool dot)
{
    // A negative count is stored as 0. It shows no badge and leaves room for the dot, just as 0
    // does.
    m_count = std::max(0, count);
    setBadgeCount(m_badge, count);
    m_badge->setVisible(count >= 1);
    // A count wins over the dot.
    m_dot->setVisible(count < 1 && dot);
    // The new text may have changed the badge's width, and its left edge depends on that.
    place();
    update();
}

void BadgedIcon::setIcon(Icon icon)
{
    m_icon = icon;
    update();
}

void BadgedIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void BadgedIcon::place()
{
    const QRect icon = iconRect();
    const QPoint offset = m_small ? kBadgeOffsetSmall : kBadgeOffset;
    // QRect::right() is the last pixel inside, hence the + 1. For a 22 px icon in its 42 px
    // widget, right() is 31, so a badge 16 px wide lands at x = 31 + 1 + 10 - 16 = 26 and ends at
    // 42. A wider text grows to the left, over the icon.
    m_badge->move(icon.right() + 1 + offset.x() - m_badge->width(), icon.top() - offset.y());
    m_dot->move(icon.right() + 1 + kDotOffset.x() - kDotSize, icon.top() - kDotOffset.y());
}

void BadgedIcon::resizeEvent(QResizeEvent *)
{
    place();
}

void BadgedIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintIcon(painter, iconRect(), m_icon, m_color);
    if (m_dot->isVisible()) {
        // The dot is drawn here so that its white ring overlaps the icon.
        const DesignTokens &tokens = DesignTokens::of(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(tokens.canvas(), kBadgeRing));
        painter.setBrush(tokens.scheme().primary);
        // The 1.5 px pen is centred on the outline, so the 8 px circle left by the inset shows 6.5
        // px of blue inside its ring.
        painter.drawEllipse(QRectF(m_dot->geometry()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// --- FittedLabel

FittedLabel::FittedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
}

QSize FittedLabel::minimumSizeHint() const
{
    // No minimum width: a layout may squeeze the label below its text, and paintEvent then shrinks
    // the font. QLabel's own hint would hold the layout open at the full text width.
    return {0, QLabel::minimumSizeHint().height()};
}

void FittedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A copy is scaled, never the label's own font, so repeated paints start from the same size
    // and the text grows back when there is room again.
    QFont fitted = font();
    const int available = contentsRect().width();
    const int needed = QFontMetrics(fitted).horizontalAdvance(text());
    if (needed > available && needed > 0) {
        const qreal size = fitted.pixelSize() > 0 ? fitted.pixelSize() : fitted.pointSizeF();
        // A 10 px font whose text needs 80 px in a width of 60 becomes 10 * 60 / 80 = 7.5, cut to
        // 7 below because pixel sizes are whole numbers. The lower bound of 1 keeps the size valid
        // when the width is 0.
        const qreal scaled = std::max<qreal>(1, size * available / needed);
        if (fitted.pixelSize() > 0)
            fitted.setPixelSize(std::max(1, int(scaled)));
        else
            fitted.setPointSizeF(scaled);
    }
    painter.setFont(fitted);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, text());
}

// --- ShellNavItem

ShellNavItem::ShellNavItem(const ShellDestination &destination, Kind kind, QWidget *parent)
    : QAbstractButton(parent), m_destination(destination), m_kind(kind)
{
    installShellNavigationAccessible();
    setObjectName(QStringLiteral("nav-") + destination.path);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the item but a mouse click does not focus it, so clicking leaves no focus ring
    // behind.
    setFocusPolicy(Qt::TabFocus);
    // The text also becomes the base of the accessible name in refreshLook and setBadge, so a bar
    // item is announced by its bar label.
    setText(kind == Kind::Rail ? destination.label : destination.barLabel);
    const bool rail = kind == Kind::Rail;
    m_icon = new BadgedIcon(rail ? destination.icon : destination.barIcon, rail ? kRailIconSize : kBarIconSize, 0,
                            !rail, false, this);
    m_label = new FittedLabel(text(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const DesignTokens &tokens = DesignTokens::of(this);
    TextStyle labelStyle = tokens.textStyle(TextRole::LabelSmall);
    if (rail) {
        // The icon widget brings 6 px of its own room above the icon, so a margin of 2 puts the
        // visible icon 8 px below the item's top.
        layout->setContentsMargins(0, kRailItemPaddingV - kBadgeRoomV, 0, kRailItemPaddingV);
        layout->setSpacing(kRailLabelGap - kBadgeRoomV);
        labelStyle.lineHeight = kNavLineHeight;
        setFixedWidth(kRailItemWidth);
    } else {
        const bool compact = kind == Kind::CompactBar;
        const QSize pill = compact ? kBarPillCompact : kBarPill;
        layout->setContentsMargins(0, (pill.height() - m_icon->height()) / 2, 0, 0);
        // The gap counts from the pill, not from the icon widget, which is 32 px high and sticks
        // out 2 px below the 28 px pill: 3 - 2 = 1.
        layout->setSpacing(kBarLabelGap + (pill.height() - m_icon->height()) / 2);
        labelStyle.pixelSize = compact ? kBarLabelSizeCompact : kBarLabelSize;
        labelStyle.lineHeight = kNavLineHeight;
        if (compact)
            labelStyle.letterSpacing = kBarLabelSpacingCompact;
        // The same box for both label sizes keeps regular and compact items equally high.
        m_label->setFixedHeight(kBarLabelBox);
    }
    m_label->setFont(labelStyle.font(font()));
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_label);
    // Needed here because setSelected(false) on a new item returns early; without this call the
    // item would have neither its colours nor its accessible name.
    refreshLook();
}

// The count wins over the dot, as on the icon, but is given in full: 120 is announced as 120
// although the badge reads "99+".
QString ShellNavItem::accessibleLabel(const QString &label, int count, bool dot)
{
    if (count >= 1)
        return label + QStringLiteral(", ") + QString::number(count) + QStringLiteral(" neu");
    if (dot)
        return label + QStringLiteral(", neue Einträge");
    return label;
}

void ShellNavItem::setSelected(bool selected)
{
    // setDestinations calls this for every item on each update; the check keeps unchanged items
    // from repainting and from sending a state change to screen readers.
    if (selected == m_selected)
        return;
    m_selected = selected;
    refreshLook();
    QAccessible::State changed;
    // The event names the flag that changed, not its new value; the reader then asks
    // ShellNavItemAccessible::state().
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ShellNavItem::setBadge(int count, bool dot)
{
    m_count = count;
    m_dot = dot;
    m_icon->setState(count, dot);
    setAccessibleName(accessibleLabel(text(), m_count, m_dot));
}

void ShellNavItem::refreshLook()
{
    const QColor color = m_selected ? selectedNavColor() : navColor();
    m_icon->setColor(color);
    QFont labelFont = m_label->font();
    labelFont.setWeight(m_selected ? QFont::DemiBold : QFont::Medium);
    m_label->setFont(labelFont);
    QPalette pal = m_label->palette();
    // FittedLabel::paintEvent takes its pen from this palette role.
    pal.setColor(QPalette::WindowText, color);
    m_label->setPalette(pal);
    setAccessibleName(accessibleLabel(text(), m_count, m_dot));
    update();
}

QSize ShellNavItem::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void ShellNavItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Focus is a ring of its own: a fill like the selection's made two destinations look selected.
    const auto focusRing = qScopeGuard([&] {
        // Runs on every return from paintEvent, so the ring lies above the fill. The guard is
        // declared after the painter and therefore destroyed first, while the painter is still
        // active.
        if (hasFocus())
            paintFocusRing(painter, QRectF(rect()), DesignTokens::kRadius);
    });
    if (!m_selected)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(selectedNavFill());
    if (m_kind == Kind::Rail) {
        painter.drawRoundedRect(QRectF(rect()), DesignTokens::kRadius, DesignTokens::kRadius);
        return;
    }
    const QSize pill = m_kind == Kind::CompactBar ? kBarPillCompact : kBarPill;
    const QRect iconArea = m_icon->geometry();
    // center() rounds down for even sizes, hence the + 1. An icon widget 40 px wide at x = 16 has
    // center().x() = 35, so the 52 px pill starts at 36 - 26 = 10.
    const QRectF pillRect(iconArea.center().x() + 1 - pill.width() / 2.0, iconArea.center().y() + 1 - pill.height() / 2.0,
                          pill.width(), pill.height());
    painter.drawRoundedRect(pillRect, pill.height() / 2.0, pill.height() / 2.0);
}

// --- ShellNavigationBase

ShellNavigationBase::ShellNavigationBase(QWidget *parent) : QWidget(parent)
{
    installShellNavigationAccessible();
    setAccessibleName(QStringLiteral("Hauptnavigation"));
}

// selectedIndex is a position in the list, while badges and dots are looked up by branch. An index
// that matches no item, such as -1, leaves nothing selected. With an unchanged list the items
// survive, and with them the keyboard focus.
void ShellNavigationBase::setDestinations(const QList<ShellDestination> &destinations, int selectedIndex,
                                          const ShellBadges &badges, const ShellDots &dots)
{
    if (destinations != m_destinations) {
        // The old items must go first, since addItem numbers new ones by the current length of
        // m_items.
        clearItems();
        m_destinations = destinations;
        rebuild(destinations);
    }
    m_selected = selectedIndex;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        ShellNavItem *item = m_items.at(i);
        const int branch = item->destination().branch;
        item->setSelected(i == selectedIndex);
        item->setBadge(badges.value(branch, 0), dots.contains(branch));
    }
}

ShellNavItem *ShellNavigationBase::addItem(const ShellDestination &destination, ShellNavItem::Kind kind,
                                           QBoxLayout *layout)
{
    auto *item = new ShellNavItem(destination, kind, this);
    // The index is fixed for the item's life. That holds because items are appended and cleared as
    // a whole, never removed singly or reordered.
    const int index = int(m_items.size());
    connect(item, &QAbstractButton::clicked, this, [this, index] { Q_EMIT destinationSelected(index); });
    m_items.append(item);
    layout->addWidget(item, 0, Qt::AlignHCenter);
    return item;
}

void ShellNavigationBase::clearItems()
{
    // Deleted at once, so pointers obtained from items() are dangling after setDestinations with a
    // different list. Qt takes deleted widgets out of their layouts.
    for (ShellNavItem *item : std::as_const(m_items))
        delete item;
    m_items.clear();
}

// --- AppNavigationRail

AppNavigationRail::AppNavigationRail(QWidget *parent) : ShellNavigationBase(parent)
{
    setObjectName(QStringLiteral("navigation-rail"));
    setFixedWidth(kRailWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, kRailPaddingV, 0, kRailPaddingV);
    outer->setSpacing(0);
    outer->addWidget(new AppLogo(kRailLogoSize, kRailLogoRadius), 0, Qt::AlignHCenter);
    outer->addSpacing(kRailLogoGap);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("navigation-rail-scroll"));
    // A container: Tab goes to the items, never to the area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *mainHolder = new QWidget(scroll);
    m_main = new QVBoxLayout(mainHolder);
    m_main->setContentsMargins(0, 0, 0, 0);
    m_main->setSpacing(kRailItemGap);
    m_main->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    scroll->setWidget(mainHolder);
    // setWidget fills the holder with the page background; the rail's own
    // white and its dividing line must show through the whole column.
    mainHolder->setAutoFillBackground(false);
    // The scroll area takes all spare height. In a low window the main items scroll while logo and
    // footer stay in view.
    outer->addWidget(scroll, 1);

    auto *footerHolder = new QWidget(this);
    m_footer = new QVBoxLayout(footerHolder);
    m_footer->setContentsMargins(0, kRailItemGap, 0, 0);
    m_footer->setSpacing(kRailItemGap);
    outer->addWidget(footerHolder);
}

void AppNavigationRail::rebuild(const QList<ShellDestination> &destinations)
{
    for (const ShellDestination &destination : destinations) {
        // Items keep their position in the list whichever column they land in, so the reported
        // index does not depend on the footer flag.
        QBoxLayout *target = destination.footer ? m_footer : m_main;
        addItem(destination, ShellNavItem::Kind::Rail, target);
    }
}

void AppNavigationRail::paintEvent(QPaintEvent *)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), tokens.canvas());
    painter.fillRect(QRect(width() - 1, 0, 1, height()), tokens.border());
}

// --- AppNavigationBar

AppNavigationBar::AppNavigationBar(QWidget *parent) : ShellNavigationBase(parent)
{
    setObjectName(QStringLiteral("navigation-bar"));
    m_row = new QHBoxLayout(this);
    // The extra pixel at the top is for the dividing line that paintEvent draws there.
    m_row->setContentsMargins(kBarPaddingSide, kBarPaddingTop + 1, kBarPaddingSide, kBarPaddingBottom);
    m_row->setSpacing(0);
}

void AppNavigationBar::rebuild(const QList<ShellDestination> &destinations)
{
    m_compact = destinations.size() > kBarCompactAbove;
    const int side = m_compact ? kBarPaddingSideCompact : kBarPaddingSide;
    m_row->setContentsMargins(side, kBarPaddingTop + 1, side, kBarPaddingBottom);
    for (const ShellDestination &destination : destinations) {
        ShellNavItem *item =
            addItem(destination, m_compact ? ShellNavItem::Kind::CompactBar : ShellNavItem::Kind::Bar, m_row);
        item->setMinimumWidth(0);
        // Without a width wish of its own, an item gets just its equal share: six items in a 360
        // px bar have (360 - 2 * 2) / 6, about 59 px each.
        item->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Equal widths: every item gets the same stretch.
        m_row->setStretchFactor(item, 1);
        // Clears the centring set by addItem, which would hold the item at its hint width. Now it
        // fills its cell, and the whole cell can be clicked.
        m_row->setAlignment(item, Qt::Alignment());
    }
}

void AppNavigationBar::paintEvent(QPaintEvent *)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), tokens.canvas());
    painter.fillRect(QRect(0, 0, width(), 1), tokens.border());
}
