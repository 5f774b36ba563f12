/*
 * Frames a page with a header that takes one of two forms, a page header in wide windows and an
 * app bar in narrow ones, and supplies the bell, the switcher and the user badge that sit in it.
 * ShellScaffold rebuilds the header when the width class or the options change; the page's own
 * controls are moved out first and reused, while bell, switcher and badge are created anew. These
 * three watch providers of the scope and update themselves. Their clicks go to the router, the
 * session selection or the account service. The helper classes measure, wrap and shorten what the
 * header has room for.
 */
#include "core/shell/shell_scaffold.h"

#include "core/router/app_router.h"
#include "core/shell/shell_navigation.h"
#include "core/shell/shell_services.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <QPointer>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Header sizes in logical pixels.
constexpr int kBellIconSize = 22;
constexpr int kHeaderPaddingH = 24;
constexpr int kHeaderPaddingTop = 20;
constexpr int kHeaderPaddingBottom = 14;
constexpr int kHeaderItemGap = 12;
constexpr int kHeaderLineGap = 10;
constexpr int kHeaderSwitcherGap = 16;
constexpr int kHeaderBadgeGap = 8;
constexpr qreal kHeaderTitleSize = 20;
constexpr int kAppBarHeight = 56;
constexpr int kAppBarStripHeight = 48;
constexpr int kAppBarStripPaddingH = 16;
constexpr int kAppBarStripPaddingBottom = 10;
constexpr int kAppBarPaddingStart = 8;
constexpr int kAppBarEndGap = 8;
constexpr int kAvatarBadgeGap = 4;
constexpr int kAvatarCompact = 32;
constexpr int kAvatarRegular = 34;
constexpr int kBadgeTextGap = 10;
constexpr int kBadgePadding = 6;
constexpr qreal kBadgeNameSize = 13;
constexpr qreal kSwitcherCompactSize = 13;
constexpr int kMenuMinWidth = 260;
constexpr int kMenuMaxWidth = 360;
constexpr int kMenuHeadingHeight = 32;
constexpr int kMenuEntryHeight = 48;
constexpr int kMenuCheckColumn = 28;
constexpr int kMenuCheckSize = 18;
constexpr int kMenuPaddingH = 12;
constexpr qreal kMenuHeadingSpacing = 0.6;

// The space around and between a switcher's text and its arrow. sizeHint and paintEvent must use
// the same values, or the text is cut although the hint promised it room. maxWidth caps the hint,
// not the widget.
struct SwitcherMetrics {
    int paddingH;
    int paddingV;
    int arrowGap;
    int arrowSize;
    int maxWidth;
};

// The values follow the order of the fields: Compact has 8 px at the sides, 6 above and below, a 4
// px gap, a 16 px arrow and at most 150 px in all.
SwitcherMetrics switcherMetrics(SwitcherStyle style)
{
    switch (style) {
    case SwitcherStyle::Outlined: return {12, 8, 8, 18, 360};
    case SwitcherStyle::Text: return {0, 4, 4, 16, 200};
    case SwitcherStyle::Compact: return {8, 6, 4, 16, 150};
    }
    // Reached only by a value outside the enumeration, which is then measured like Outlined.
    return {12, 8, 8, 18, 360};
}

TextStyle switcherTextStyle(SwitcherStyle style)
{
    const DesignTokens &tokens = DesignTokens::of();
    switch (style) {
    case SwitcherStyle::Outlined: {
        TextStyle s = tokens.textStyle(TextRole::TitleSmall);
        s.lineHeight = 1.25;
        return s;
    }
    case SwitcherStyle::Text: return tokens.textStyle(TextRole::TitleSmall).withWeight(QFont::Bold);
    case SwitcherStyle::Compact: return tokens.textStyle(TextRole::LabelLarge).withPixelSize(kSwitcherCompactSize);
    }
    return tokens.textStyle(TextRole::TitleSmall);
}

// Accepts null so that slots can pass a guarded pointer whose scope may be gone; callers test the
// result before using it.
AppRouter *routerOf(ProviderScope *scope)
{
    return scope ? scope->read(appRouterProvider).get() : nullptr;
}

// One row of the switcher's menu: a check column (or the row's icon), the
// name and an optional role line. Every row of the menu is one, so that
// icons, checks and names line up.
class SwitcherMenuEntry final : public QWidget {
public:
    SwitcherMenuEntry(QAction *action, const QString &name, const QString &role, bool current,
                      std::optional<Icon> icon, QMenu *menu)
        : QWidget(menu), m_action(action), m_menu(menu), m_name(name), m_role(role), m_current(current), m_icon(icon)
    {
        setMouseTracking(true);
        setFixedHeight(kMenuEntryHeight);
        setMinimumWidth(kMenuMinWidth);
        setMaximumWidth(kMenuMaxWidth);
        setCursor(Qt::PointingHandCursor);
        // The row paints its texts itself, so a screen reader needs them here, as "name, role" or
        // the name alone.
        setAccessibleName(role.isEmpty() ? name : name + QStringLiteral(", ") + role);
    }

    [[nodiscard]] QString name() const { return m_name; }
    [[nodiscard]] QSize sizeHint() const override { return {kMenuMinWidth, kMenuEntryHeight}; }

protected:
    void enterEvent(QEnterEvent *) override
    {
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hover = false;
        update();
    }
    // A press that is dragged off the row and released elsewhere does nothing. trigger() only
    // emits the action's signal; closing the menu is left to the slots connected in buildMenu.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action->trigger();
    }
    void paintEvent(QPaintEvent *) override
    {
        const DesignTokens &tokens = DesignTokens::of(this);
        QPainter painter(this);
        // The keyboard's row is marked like the pointer's.
        if (m_hover || (m_menu && m_menu->activeAction() == m_action))
            painter.fillRect(rect(), tokens.hoverOverlay());
        // An 18 px icon centred in the 28 px column after 12 px of padding: x = 12 + 5 = 17, y =
        // (48 - 18) / 2 = 15. A row's own icon takes precedence over the check mark.
        const QRect check(kMenuPaddingH + (kMenuCheckColumn - kMenuCheckSize) / 2, (height() - kMenuCheckSize) / 2,
                          kMenuCheckSize, kMenuCheckSize);
        if (m_icon)
            paintIcon(painter, check, *m_icon, tokens.textSecondary());
        else if (m_current)
            paintIcon(painter, check, Icon::Check, tokens.scheme().onPrimaryContainer);
        // The column is reserved even when it stays empty, so names start at x = 40 in every row.
        const int textLeft = kMenuPaddingH + kMenuCheckColumn;
        const QRect textRect(textLeft, 0, width() - textLeft - kMenuPaddingH, height());
        TextStyle nameStyle = tokens.textStyle(TextRole::BodyMedium).withWeight(m_current ? QFont::DemiBold : QFont::Normal);
        const QFont nameFont = nameStyle.font(font());
        const QFont roleFont = tokens.textStyle(TextRole::BodySmall).font(font());
        const QFontMetrics nameMetrics(nameFont);
        const QFontMetrics roleMetrics(roleFont);
        const int total = nameMetrics.height() + (m_role.isEmpty() ? 0 : roleMetrics.height());
        // Name and role are centred as one block. With line heights of 18 and 16, y is (48 - 34) /
        // 2 = 7 and the role starts at 25; without a role the name is centred alone.
        int y = (height() - total) / 2;
        painter.setFont(nameFont);
        painter.setPen(tokens.textPrimary());
        painter.drawText(QRect(textRect.left(), y, textRect.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         nameMetrics.elidedText(m_name, Qt::ElideRight, textRect.width()));
        if (!m_role.isEmpty()) {
            y += nameMetrics.height();
            painter.setFont(roleFont);
            painter.setPen(tokens.textSecondary());
            painter.drawText(QRect(textRect.left(), y, textRect.width(), roleMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, roleMetrics.elidedText(m_role, Qt::ElideRight, textRect.width()));
        }
    }

private:
    // Not owned here. It is the other way round: the QWidgetAction owns this row as its default
    // widget.
    QAction *m_action;
    QPointer<QMenu> m_menu;
    QString m_name;
    QString m_role;
    bool m_current;
    std::optional<Icon> m_icon;
    bool m_hover = false;
};

QLabel *menuHeading(const QString &text, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of();
    auto *label = new QLabel(text.toUpper(), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFixedHeight(kMenuHeadingHeight);
    label->setContentsMargins(kMenuPaddingH, 0, kMenuPaddingH, 0);
    TextStyle style = tokens.textStyle(TextRole::LabelSmall);
    style.letterSpacing = kMenuHeadingSpacing;
    label->setFont(style.font(label->font()));
    QPalette pal = label->palette();
    // Set without a colour group, so it also holds for the disabled state that the label is given
    // below.
    pal.setColor(QPalette::WindowText, tokens.textDisabled());
    label->setPalette(pal);
    label->setEnabled(false);
    return label;
}

void addHeading(QMenu *menu, const QString &text)
{
    auto *action = new QWidgetAction(menu);
    // The menu's item to assistive technology reads the action's text.
    action->setText(text);
    action->setDefaultWidget(menuHeading(text, menu));
    action->setEnabled(false);
    // The widget has to be set before this: the menu asks the action for it when the action is
    // added.
    menu->addAction(action);
}

// Returns the action so that the caller can connect its triggered signal; a click on the row fires
// that same action.
QAction *addEntry(QMenu *menu, const QString &name, const QString &role, bool current,
                  std::optional<Icon> icon = std::nullopt)
{
    auto *action = new QWidgetAction(menu);
    // The row does not paint this text; it gives the menu's accessible item its name, as in
    // addHeading.
    action->setText(name);
    auto *entry = new SwitcherMenuEntry(action, name, role, current, icon, menu);
    action->setDefaultWidget(entry);
    // The active row changes with the arrow keys too.
    QObject::connect(menu, &QMenu::hovered, entry, qOverload<>(&QWidget::update));
    menu->addAction(action);
    return action;
}

} // namespace

// --- NotificationBell

NotificationBell::NotificationBell(ProviderScope &scope, QWidget *parent) : QToolButton(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("notification-bell"));
    setToolTip(QStringLiteral("Benachrichtigungen"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    m_icon = new BadgedIcon(Icon::Notifications, kBellIconSize, 0, false, false, this);
    // Follows the creation of m_icon, on which sizeHint depends: 42 by 34 plus 2 by 6 gives 44 by
    // 40. The icon is then placed by hand at (1, 3), since the button has no layout.
    setFixedSize(sizeHint());
    m_icon->move((width() - m_icon->width()) / 2, (height() - m_icon->height()) / 2);
    setCount(0);
    connect(this, &QToolButton::clicked, this, [this] {
        if (AppRouter *router = routerOf(&m_scope))
            router->go(QStringLiteral("/notifications"));
    });
    // Later changes of the unread count arrive here and go through setCount, which ignores
    // repeated values.
    watchProvider(this, scope, shellUnreadCountProvider, [this](const int &count) { setCount(count); }, true);
}

QSize NotificationBell::sizeHint() const
{
    return m_icon->sizeHint() + QSize(2, 6);
}

// The count is spoken in full, also where the badge shows "99+".
QString NotificationBell::accessibleLabel(int count)
{
    if (count != 0)
        return QStringLiteral("Benachrichtigungen, ") + QString::number(count) + QStringLiteral(" ungelesen");
    return QStringLiteral("Benachrichtigungen");
}

void NotificationBell::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    const DesignTokens &tokens = DesignTokens::of(this);
    // One or more unread entries switch three things together: the filled bell, the stronger
    // colour and the badge. Back at 0 all three return, and the dot is never used here.
    const bool unread = count >= 1;
    m_icon->setIcon(unread ? Icon::NotificationsFilled : Icon::Notifications);
    m_icon->setColor(unread ? tokens.textPrimary() : tokens.textSecondary());
    m_icon->setState(count, false);
    setAccessibleName(accessibleLabel(count));
}

// --- OrgStationSwitcher

OrgStationSwitcher::OrgStationSwitcher(ProviderScope &scope, SwitcherStyle style, QWidget *parent)
    : QPushButton(parent), m_scope(scope), m_style(style)
{
    setObjectName(QStringLiteral("station-switcher"));
    setToolTip(QStringLiteral("Station und Organisation wechseln"));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setFont(switcherTextStyle(style).font(font()));
    connect(this, &QPushButton::clicked, this, &OrgStationSwitcher::openMenu);
    watchProvider(this, scope, shellSessionProvider, [this](const ShellSession &session) { setSession(session); }, true);
}

void OrgStationSwitcher::setSession(const ShellSession &session)
{
    m_session = session;
    const QString name = session.station ? session.station->name : QStringLiteral("Keine Station");
    // The outlined switcher of the wide header shows the full name; the other two styles have less
    // room and use the short one. m_text is what gets measured, painted and announced.
    m_text = m_style == SwitcherStyle::Outlined ? name : shortStationName(name);
    setText(m_text);
    // Says what it switches: the same name stands on station pages too.
    setAccessibleName(QStringLiteral("Station: ") + m_text);
    // Nothing to switch without a user record or an organisation.
    setVisible(session.hasUser && session.organizationId.has_value());
    // The size hint follows the name. In the wide header a longer one may leave too little room
    // for both groups, so the layout has to hear about it.
    updateGeometry();
    update();
}

QSize OrgStationSwitcher::sizeHint() const
{
    // The style sheet may change the font on polish; measure with the final one.
    ensurePolished();
    const SwitcherMetrics m = switcherMetrics(m_style);
    // Rounded up: the elision measures in fractions and must find the whole text room.
    const int textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))) + 1;
    const QFontMetrics metrics(font());
    // In the compact style a text 100 px wide needs 16 + 101 + 4 + 16 = 137 px. One of 120 px
    // would need 157, is held at 150, and paintEvent shortens it.
    const int width = std::min(m.maxWidth, m.paddingH * 2 + textWidth + m.arrowGap + m.arrowSize);
    return {width, std::max(metrics.height(), m.arrowSize) + 2 * m.paddingV};
}

// Leaves room for about four characters beside padding and arrow, so a tight row shortens the name
// before it touches the arrow.
QSize OrgStationSwitcher::minimumSizeHint() const
{
    ensurePolished();
    const SwitcherMetrics m = switcherMetrics(m_style);
    return {m.paddingH * 2 + m.arrowGap + m.arrowSize + QFontMetrics(font()).averageCharWidth() * 4, sizeHint().height()};
}

void OrgStationSwitcher::paintEvent(QPaintEvent *)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const SwitcherMetrics m = switcherMetrics(m_style);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_style == SwitcherStyle::Outlined) {
        painter.setPen(QPen(tokens.border(), 1));
        painter.setBrush(tokens.canvas());
        // Half a pixel inwards, so the 1 px line falls on whole pixels and is not clipped at the
        // edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DesignTokens::kRadius, DesignTokens::kRadius);
    }
    if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.hoverOverlay());
        painter.drawRoundedRect(QRectF(rect()), DesignTokens::kRadius, DesignTokens::kRadius);
    }
    paintFocusRing(painter, *this, DesignTokens::kRadius);
    const QRect content = rect().adjusted(m.paddingH, m.paddingV, -m.paddingH, -m.paddingV);
    // The arrow's room is taken off first, so a long name never runs into it: at 150 px the
    // compact style has 134 px of content and 114 for the text.
    const int textWidth = std::max(0, content.width() - m.arrowGap - m.arrowSize);
    const QFontMetrics metrics(font());
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, textWidth);
    painter.setPen(tokens.textPrimary());
    painter.setFont(font());
    painter.drawText(QRect(content.left(), content.top(), textWidth, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
    // The arrow follows the text as shown instead of sticking to the right edge, so a short name
    // in a wide button keeps its arrow beside it.
    const int arrowLeft = content.left() + std::min(textWidth, metrics.horizontalAdvance(shown)) + m.arrowGap;
    paintIcon(painter, QRectF(arrowLeft, content.center().y() + 1 - m.arrowSize / 2.0, m.arrowSize, m.arrowSize),
              Icon::ArrowDropDown, tokens.textPrimary());
}

// The menu is a snapshot of the session at the time of the call. Its slots capture the menu, a
// guarded scope and an id by value, but neither the switcher nor an entry of the session, so a
// session that changes while the menu is open leaves nothing dangling.
QMenu *OrgStationSwitcher::buildMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("station-switcher-menu"));
    menu->setMinimumWidth(kMenuMinWidth);
    menu->setMaximumWidth(kMenuMaxWidth);
    QPointer<ProviderScope> scope(&m_scope);
    const ShellSession &session = m_session;
    // With a single organisation there is nothing to choose, so the menu starts with the stations.
    if (session.organizations.size() >= 2) {
        addHeading(menu, QStringLiteral("Organisation"));
        for (const ShellOrganizationEntry &organization : session.organizations) {
            QAction *action = addEntry(menu, organization.name, enumLabel(organization.role),
                                       session.organizationId == organization.id);
            // Copied because the slot runs long after the loop's reference is gone.
            const qint64 id = organization.id;
            connect(action, &QAction::triggered, menu, [menu, scope, id] {
                // Under openMenu's WA_DeleteOnClose, closing only schedules the deletion, so the
                // captured values can still be used in the rest of the slot.
                menu->close();
                if (scope)
                    selectShellOrganization(*scope, id);
            });
        }
        menu->addSeparator();
    }
    addHeading(menu, QStringLiteral("Station"));
    if (session.stations.isEmpty()) {
        // Stands in for the list so that the heading is not left without a row; it is disabled
        // because it leads nowhere.
        QAction *none = menu->addAction(QStringLiteral("Noch keine Station zugeordnet"));
        none->setEnabled(false);
    }
    for (const ShellStationEntry &station : session.stations) {
        // The role is optional. Without one the row shows the name alone, centred.
        const QString role = station.role ? stationRoleLabelFor(*station.role, session.gender) : QString();
        QAction *action = addEntry(menu, station.name, role, session.station && session.station->id == station.id);
        const qint64 id = station.id;
        connect(action, &QAction::triggered, menu, [menu, scope, id] {
            menu->close();
            if (scope)
                selectShellStation(*scope, id);
        });
    }
    menu->addSeparator();
    // Offered whatever the session holds, so the menu has at least one usable row. Its icon takes
    // the place of the check mark.
    QAction *found = addEntry(menu, QStringLiteral("Neue Organisation gründen …"), QString(), false, Icon::GroupAdd);
    connect(found, &QAction::triggered, menu, [menu, scope] {
        menu->close();
        if (AppRouter *router = routerOf(scope))
            router->push(QStringLiteral("/onboarding"));
    });
    return menu;
}

void OrgStationSwitcher::openMenu()
{
    QMenu *menu = buildMenu(this);
    // Each opening builds a new menu as a child of the switcher; without this attribute the old
    // ones would pile up until the switcher is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's corner is placed at the button's lower left. popup() returns at once, so the
    // choice arrives through the slots.
    menu->popup(mapToGlobal(QPoint(0, height())));
}

// --- UserBadge

UserBadge::UserBadge(ProviderScope &scope, bool compact, QWidget *parent)
    : QPushButton(parent), m_scope(scope), m_compact(compact)
{
    setObjectName(QStringLiteral("user-badge"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // The tool tip and the accessible name combine session and account count, so a change of
    // either provider reads both again.
    auto refresh = [this] {
        setState(m_scope.read(shellSessionProvider), m_scope.read(storedAccountCountProvider));
    };
    watchProvider(this, scope, shellSessionProvider, [refresh](const ShellSession &) { refresh(); }, false);
    watchProvider(this, scope, storedAccountCountProvider, [refresh](const int &) { refresh(); }, false);
    // The first fill; the two watches above then cover later changes.
    refresh();
    connect(this, &QPushButton::clicked, this, [this] {
        const ShellServices services = m_scope.read(shellServicesProvider);
        // The service may leave this function unset, and calling an empty one would throw; a click
        // then does nothing.
        if (services.showAccountSwitcher)
            services.showAccountSwitcher(this, m_scope);
    });
}

void UserBadge::setState(const ShellSession &session, int accountCount)
{
    m_session = session;
    setVisible(session.hasSession);
    // Reads "name · role", and from two stored accounts on also says that a click changes the
    // account. In the compact badge, which paints just the avatar, this is where name and role can
    // be read.
    QString tip = session.displayName + QStringLiteral(" · ") + session.roleLabel;
    if (accountCount >= 2)
        tip += QStringLiteral(" – Konto wechseln");
    setPlainToolTip(this, tip);
    setAccessibleName(tip);
    updateGeometry();
    update();
}

QFont UserBadge::nameFont() const
{
    return DesignTokens::of(this).textStyle(TextRole::LabelLarge).withPixelSize(kBadgeNameSize).font(font());
}

QFont UserBadge::roleFont() const
{
    return DesignTokens::of(this).textStyle(TextRole::BodySmall).font(font());
}

// Inverse of the regular sizeHint, and the two must change together. At 200 px wide, 200 - (6 + 34
// + 10) - 6 leaves 144 for the text; a text width of 144 in turn asks for 200. Not meant for the
// compact form, which has no text.
int UserBadge::textWidth() const
{
    return width() - (kBadgePadding + kAvatarRegular + kBadgeTextGap) - kBadgePadding;
}

// Shortened for the current width, and the very string paintEvent draws.
QString UserBadge::shownName() const
{
    return QFontMetrics(nameFont()).elidedText(m_session.displayName, Qt::ElideRight, textWidth());
}

QSize UserBadge::sizeHint() const
{
    // The style sheet may change the font on polish; measure with the final one.
    ensurePolished();
    // A 32 px avatar with 4 px around it: 40 by 40, whatever the name.
    if (m_compact)
        return {kAvatarCompact + 8, kAvatarCompact + 8};
    const QFontMetricsF name(nameFont());
    const QFontMetricsF role(roleFont());
    // Rounded up: the elision measures in fractions and must find the whole text room.
    const qreal widest = std::max(name.horizontalAdvance(m_session.displayName), role.horizontalAdvance(m_session.roleLabel));
    // The wider of name and role decides, so neither is cut at the hinted size.
    const int textWidth = int(std::ceil(widest)) + 1;
    return {kBadgePadding * 2 + kAvatarRegular + kBadgeTextGap + textWidth,
            std::max(kAvatarRegular, int(std::ceil(name.height() + role.height()))) + kBadgePadding * 2};
}

void UserBadge::paintEvent(QPaintEvent *)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.hoverOverlay());
        if (m_compact)
            painter.drawEllipse(QRectF(rect()));
        else
            painter.drawRoundedRect(QRectF(rect()), DesignTokens::kRadius, DesignTokens::kRadius);
    }
    // Half the shorter side turns the ring into a circle that matches the compact hover ellipse.
    paintFocusRing(painter, *this, m_compact ? std::min(width(), height()) / 2.0 : DesignTokens::kRadius);
    if (m_compact) {
        const QRectF avatar((width() - kAvatarCompact) / 2.0, (height() - kAvatarCompact) / 2.0, kAvatarCompact, kAvatarCompact);
        AvatarInitials::paint(painter, avatar, m_session.displayName);
        return;
    }
    const QRectF avatar(kBadgePadding, (height() - kAvatarRegular) / 2.0, kAvatarRegular, kAvatarRegular);
    AvatarInitials::paint(painter, avatar, m_session.displayName);
    const QFont name = nameFont();
    const QFont role = roleFont();
    const QFontMetrics nameMetrics(name);
    const QFontMetrics roleMetrics(role);
    const int left = kBadgePadding + kAvatarRegular + kBadgeTextGap;
    const int available = textWidth();
    // Both lines are centred as one block beside the avatar; the role follows directly under the
    // name.
    int y = (height() - nameMetrics.height() - roleMetrics.height()) / 2;
    painter.setFont(name);
    painter.setPen(tokens.textPrimary());
    painter.drawText(QRect(left, y, available, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shownName());
    y += nameMetrics.height();
    painter.setFont(role);
    painter.setPen(tokens.textSecondary());
    painter.drawText(QRect(left, y, available, roleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     roleMetrics.elidedText(m_session.roleLabel, Qt::ElideRight, available));
}

// --- ShellScaffold

namespace {

// Places two groups in one row pushed apart, or in two lines when the row is too short.
class WrappingHeader final : public QWidget {
public:
    // Both groups become children and are destroyed with the header. They are placed by hand in
    // place(), since no layout is installed.
    WrappingHeader(QWidget *left, QWidget *right, QWidget *parent) : QWidget(parent), m_left(left), m_right(right)
    {
        m_left->setParent(this);
        m_right->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Compares wished widths, not current ones, so the answer does not depend on how the groups
    // are placed now. At 800 px there are 752 between the paddings: 400 + 12 + 340 just fits, and
    // one pixel more wraps.
    [[nodiscard]] bool wraps(int width) const
    {
        const int available = width - 2 * kHeaderPaddingH;
        return m_left->sizeHint().width() + kHeaderItemGap + m_right->sizeHint().width() > available;
    }
    // Groups 40 and 44 px high need 20 + 44 + 14 = 78 px in one row and 20 + 40 + 10 + 44 + 14 =
    // 128 px in two.
    [[nodiscard]] int heightFor(int width) const
    {
        const int left = m_left->sizeHint().height();
        const int right = m_right->sizeHint().height();
        const int content = wraps(width) ? left + kHeaderLineGap + right : std::max(left, right);
        return kHeaderPaddingTop + content + kHeaderPaddingBottom;
    }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return heightFor(width); }
    [[nodiscard]] QSize sizeHint() const override
    {
        // Asks for the width at which both groups fit side by side, while the height answers for
        // the width the header has now.
        const int w = std::max(width(), 2 * kHeaderPaddingH + m_left->sizeHint().width() + kHeaderItemGap
                                            + m_right->sizeHint().width());
        return {w, heightFor(std::max(width(), 1))};
    }
    // A minimum width of 0 lets the window become narrower than one row; the header then wraps
    // instead of holding it open.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, heightFor(std::max(width(), 1))}; }

protected:
    bool event(QEvent *event) override
    {
        // A group's size hint changed (its fonts are final only after polish):
        // place both groups again and let the page know the height may differ.
        if (event->type() == QEvent::LayoutRequest) {
            place();
            updateGeometry();
        }
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent *) override
    {
        place();
        // Asks for a new layout only when the height no longer suits the width. Asking on every
        // resize would keep starting further layout passes.
        if (height() != heightFor(width()))
            updateGeometry();
    }

private:
    void place()
    {
        const int available = width() - 2 * kHeaderPaddingH;
        const QSize left = m_left->sizeHint();
        const QSize right = m_right->sizeHint();
        if (wraps(width())) {
            // Each group gets at most the available width, so a wrapped group wider than the
            // header is squeezed, not pushed over the edge.
            m_left->setGeometry(kHeaderPaddingH, kHeaderPaddingTop, std::min(available, left.width()), left.height());
            m_right->setGeometry(kHeaderPaddingH, kHeaderPaddingTop + left.height() + kHeaderLineGap,
                                 std::min(available, right.width()), right.height());
        } else {
            // The lower group is centred on the higher one: at heights of 30 and 44 the left group
            // starts at y = 20 + 7 = 27 and the right one at 20.
            const int line = std::max(left.height(), right.height());
            m_left->setGeometry(kHeaderPaddingH, kHeaderPaddingTop + (line - left.height()) / 2, left.width(), left.height());
            m_right->setGeometry(width() - kHeaderPaddingH - right.width(), kHeaderPaddingTop + (line - right.height()) / 2,
                                 right.width(), right.height());
        }
    }

    QWidget *m_left;
    QWidget *m_right;
};

constexpr qreal kTwoLineTitleSize = 16;

// The narrow bar's title without a subtitle: one line in the bar's size
// while it fits, else two lines in a smaller one; only what even they cannot
// hold is cut, and the whole title is then the tool tip.
class AppBarTitle final : public QLabel {
public:
    AppBarTitle(const QString &text, const QFont &large, const QFont &small, QWidget *parent)
        : QLabel(parent), m_full(text), m_large(large), m_small(small)
    {
        setTextFormat(Qt::PlainText);
        // Stays the whole title even when the visible text is broken or shortened.
        setAccessibleName(text);
        // The row decides the width, so a long title never widens the bar.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setFont(m_large);
        fit();
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        // Measured from the whole title in the large font, not from the text now shown. Otherwise
        // each refit would change the hint and could set off another layout.
        return {QFontMetrics(m_large).horizontalAdvance(m_full) + 2, QFontMetrics(m_large).lineSpacing()};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {24, QFontMetrics(m_large).lineSpacing()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        // The same 24 px as the minimum hint, so the fitting never works with an empty or tiny
        // line.
        const int room = std::max(width(), 24);
        if (QFontMetrics(m_large).horizontalAdvance(m_full) <= room) {
            showLines(m_large, m_full, false);
            return;
        }
        const QFontMetrics small(m_small);
        // Used to find where the first line breaks in the small font; the lines are not drawn from
        // this layout.
        QTextLayout layout(m_full, m_small);
        layout.beginLayout();
        QStringList lines;
        bool cut = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            if (lines.size() == 1) {
                // The second line takes the whole rest of the title, not just what the layout
                // would put there, so the ellipsis shows that text is left over. If "Gamma Delta"
                // remains and fits, nothing counts as cut; if it is shortened, the tool tip gets
                // the full title.
                const QString rest = m_full.mid(line.textStart()).simplified();
                const QString shown = small.elidedText(rest, Qt::ElideRight, room);
                cut = shown != rest;
                lines.append(shown);
                break;
            }
            lines.append(m_full.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        showLines(m_small, lines.join(u'\n'), cut);
    }
    void showLines(const QFont &font, const QString &text, bool cut)
    {
        // Font and text are set only when they differ. Setting them tells the layout to look
        // again, which may resize the label and lead back to fit(); an unchanged result ends that
        // circle.
        if (this->font() != font)
            setFont(font);
        if (this->text() != text)
            setText(text);
        // The empty string removes a tip left from a narrower width once the title fits again.
        setPlainToolTip(this, cut ? m_full : QString());
    }

    QString m_full;
    QFont m_large;
    QFont m_small;
};

// The narrow bar fits long titles into its height (it also holds the
// switcher and the badge, and must not widen the window); the wide header
// shows them whole.
QWidget *titleBlock(const QString &title, const std::optional<QString> &subtitle, qreal titleSize, QWidget *parent,
                    bool elide = false)
{
    const auto label = [elide](const QString &text, QWidget *owner) -> QLabel * {
        if (elide)
            return new ElidedTextLabel(text, owner);
        auto *plain = new QLabel(text, owner);
        plain->setTextFormat(Qt::PlainText);
        return plain;
    };
    const DesignTokens &tokens = DesignTokens::of();
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const TextStyle titleStyle = tokens.textStyle(TextRole::HeadlineSmall);
    QLabel *titleLabel = nullptr;
    // With a subtitle the block already has two lines, so the title may not take a second one and
    // is elided instead.
    if (elide && !subtitle) {
        const QFont base = block->font();
        titleLabel = new AppBarTitle(title, titleStyle.withPixelSize(titleSize).font(base),
                                     titleStyle.withPixelSize(kTwoLineTitleSize).font(base), block);
    } else {
        titleLabel = label(title, block);
        titleLabel->setFont(titleStyle.withPixelSize(titleSize).font(titleLabel->font()));
    }
    // Set for whichever kind of label was made, so the title can be found under one name in both
    // headers.
    titleLabel->setObjectName(QStringLiteral("page-title"));
    column->addWidget(titleLabel);
    if (subtitle) {
        QLabel *sub = label(*subtitle, block);
        sub->setObjectName(QStringLiteral("page-subtitle"));
        sub->setFont(tokens.textStyle(TextRole::BodySmall).font(sub->font()));
        QPalette pal = sub->palette();
        pal.setColor(QPalette::WindowText, tokens.textSecondary());
        sub->setPalette(pal);
        column->addWidget(sub);
    }
    return block;
}

// Paints the app bar's background with a 1 px line along its bottom edge; the strip below the bar
// lies outside it.
class AppBarFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const DesignTokens &tokens = DesignTokens::of(this);
        QPainter painter(this);
        painter.fillRect(rect(), tokens.canvas());
        painter.fillRect(QRect(0, height() - 1, width(), 1), tokens.border());
    }
};

} // namespace

// Body and controls handed over in the options become children of the scaffold and are destroyed
// with it. The header is built here already, so the page is complete before it is first shown.
ShellScaffold::ShellScaffold(ProviderScope &scope, ShellScaffoldOptions options, QWidget *body, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_options(std::move(options)), m_body(body)
{
    setObjectName(QStringLiteral("shell-scaffold"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!m_body)
        m_body = new QWidget(this);
    // The body takes all height the header leaves over.
    layout->addWidget(m_body, 1);
    // The page's own controls stay alive while the header around them is replaced.
    for (QWidget *w : m_options.actions)
        w->setParent(this);
    if (m_options.leading)
        m_options.leading->setParent(this);
    if (m_options.bottom)
        m_options.bottom->setParent(this);
    // Nothing has laid this widget out yet, so the parent is asked for the width class. showEvent
    // and resizeEvent ask again with the real size.
    rebuildHeader(isWide(parent ? parent : this));
}

// Replaces the options as a whole. Controls found in both old and new options are kept alive;
// those missing from the new ones are destroyed, so callers must not hold on to them.
void ShellScaffold::setOptions(ShellScaffoldOptions options)
{
    QList<QWidget *> kept = options.actions;
    kept << options.leading << options.bottom;
    QList<QWidget *> old = m_options.actions;
    old << m_options.leading << m_options.bottom;
    for (QWidget *w : std::as_const(old)) {
        // leading and bottom may be null, which puts null entries into both lists.
        if (w && !kept.contains(w)) {
            w->hide();
            // A dropped control that sits in the old header goes with it in rebuildHeader. This
            // covers one parked on the scaffold itself, such as a leading control kept out of the
            // wide header.
            w->deleteLater();
        }
    }
    m_options = std::move(options);
    for (QWidget *w : std::as_const(kept))
        if (w)
            w->setParent(this);
    // Forces the rebuild below even though the width class is unchanged.
    m_built = false;
    rebuildHeader(isWide(this));
}

void ShellScaffold::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    rebuildHeader(isWide(this));
}

void ShellScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuildHeader(isWide(this));
}

void ShellScaffold::rebuildHeader(bool wide)
{
    // Resizing within one width class ends here, so the header and any state in it last until the
    // class changes.
    if (m_built && wide == m_wide)
        return;
    m_built = true;
    m_wide = wide;
    // Keep the page's controls: move them out before the old header goes.
    for (QWidget *w : m_options.actions)
        w->setParent(this);
    if (m_options.leading)
        m_options.leading->setParent(this);
    if (m_options.bottom)
        m_options.bottom->setParent(this);
    // Must come after the controls were moved out, since a deleted widget takes its children
    // along. Bell, switcher and badge go with the header and are made afresh by the build
    // functions.
    delete m_header;
    m_header = wide ? buildPageHeader() : buildAppBar();
    // Position 0 is above the body. The cast relies on the QVBoxLayout installed by the
    // constructor.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_header);
    // Reparenting hid the page's controls.
    for (QWidget *w : m_options.actions)
        w->show();
    if (m_options.leading)
        m_options.leading->setVisible(!wide || !m_options.leadingNarrowOnly);
    if (m_options.bottom)
        m_options.bottom->show();
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_header->show();
}

QWidget *ShellScaffold::buildPageHeader()
{
    // Created without a parent; WrappingHeader takes both groups over at the end.
    auto *left = new QWidget;
    auto *leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(kHeaderItemGap);
    if (m_options.leading && !m_options.leadingNarrowOnly)
        leftRow->addWidget(m_options.leading);
    // Not elided: a long title makes the left group wider, and the header wraps to two lines
    // instead.
    leftRow->addWidget(titleBlock(m_options.title, m_options.subtitle, kHeaderTitleSize, left));
    if (m_options.bottom)
        leftRow->addWidget(m_options.bottom);
    for (QWidget *w : m_options.actions)
        leftRow->addWidget(w);

    auto *right = new QWidget;
    auto *rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(0);
    if (m_options.showStationSwitcher) {
        rightRow->addWidget(new OrgStationSwitcher(m_scope, SwitcherStyle::Outlined, right));
        rightRow->addSpacing(kHeaderSwitcherGap);
    }
    rightRow->addWidget(new NotificationBell(m_scope, right));
    rightRow->addSpacing(kHeaderBadgeGap);
    rightRow->addWidget(new UserBadge(m_scope, false, right));

    // The groups wrap as wholes: page controls stay with the title, and switcher, bell and badge
    // stay together.
    auto *header = new WrappingHeader(left, right, this);
    header->setObjectName(QStringLiteral("page-header"));
    return header;
}

QWidget *ShellScaffold::buildAppBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("shell-app-bar"));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new AppBarFrame(bar);
    top->setFixedHeight(kAppBarHeight);
    auto *row = new QHBoxLayout(top);
    // The bottom margin keeps the controls off the line that AppBarFrame paints there.
    row->setContentsMargins(kAppBarPaddingStart, 0, kAppBarEndGap, DesignTokens::kLineWidth);
    row->setSpacing(kAvatarBadgeGap);
    AppRouter *router = routerOf(&m_scope);
    // Decided when the bar is built. A later change in the router's history shows only after the
    // next rebuild.
    if (m_options.impliedBackButton && router && router->canPop()) {
        auto *back = new QToolButton(top);
        back->setObjectName(QStringLiteral("app-bar-back"));
        back->setAutoRaise(true);
        back->setToolTip(QStringLiteral("Zurück"));
        back->setIcon(tintedIcon(Icon::ChevronLeft, DesignTokens::of().textPrimary()));
        // The router is looked up again on each click through a guarded pointer, so nothing stale
        // is kept with the button.
        QPointer<ProviderScope> scope(&m_scope);
        connect(back, &QToolButton::clicked, back, [scope] {
            if (AppRouter *r = routerOf(scope))
                r->pop();
        });
        row->addWidget(back);
    }
    if (m_options.leading)
        row->addWidget(m_options.leading);
    row->addSpacing(kAppBarEndGap);
    // Falls back to the wide header's 20 px if the text style sets no pixel size.
    const qreal barTitleSize = DesignTokens::of().textStyle(TextRole::TitleLarge).pixelSize.value_or(kHeaderTitleSize);
    // The title is the one stretching part of the row: it takes what the controls leave and fits
    // or shortens itself to that.
    row->addWidget(titleBlock(m_options.narrowTitle.value_or(m_options.title), m_options.subtitle, barTitleSize, top, true), 1);
    for (QWidget *w : m_options.actions)
        row->addWidget(w);
    if (m_options.showStationSwitcher)
        row->addWidget(new OrgStationSwitcher(m_scope, SwitcherStyle::Compact, top));
    row->addWidget(new NotificationBell(m_scope, top));
    // HeaderSettingsAvatar: the compact user badge, the settings' way in on narrow windows.
    row->addSpacing(kAvatarBadgeGap);
    row->addWidget(new UserBadge(m_scope, true, top));
    column->addWidget(top);

    if (m_options.bottom) {
        // The page's bottom control scrolls sideways when it is wider than the window, so it
        // cannot force a minimum width on the page. rebuildHeader has to take it out of here
        // before the bar is deleted.
        auto *strip = new QScrollArea(bar);
        strip->setObjectName(QStringLiteral("app-bar-strip"));
        strip->setFocusPolicy(Qt::NoFocus);
        strip->setFrameShape(QFrame::NoFrame);
        strip->setFixedHeight(kAppBarStripHeight);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto *holder = new QWidget(strip);
        auto *stripRow = new QHBoxLayout(holder);
        // Of the strip's 48 px, the 10 at the bottom stay free, which leaves 38 for the control
        // and any scroll bar.
        stripRow->setContentsMargins(kAppBarStripPaddingH, 0, kAppBarStripPaddingH, kAppBarStripPaddingBottom);
        stripRow->addWidget(m_options.bottom, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // Takes the spare width, so a narrow control stays at the left.
        stripRow->addStretch(1);
        strip->setWidget(holder);
        // The holder fills the strip when there is room and scrolls once its minimum width is
        // larger.
        strip->setWidgetResizable(true);
        column->addWidget(strip);
    }
    return bar;
}
