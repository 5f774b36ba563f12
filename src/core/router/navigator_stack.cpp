#include "core/router/navigator_stack.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>

namespace {

// The guards of one kind, newest last; each goes with its owner.
template<class Guard>
struct GuardEntry {
    QPointer<QWidget> owner;
    Guard guard;
};

template<class Guard>
QList<GuardEntry<Guard>> &guardsOf()
{
    static QList<GuardEntry<Guard>> guards;
    return guards;
}

template<class Guard>
void setGuard(QWidget *owner, Guard guard)
{
    QList<GuardEntry<Guard>> &guards = guardsOf<Guard>();
    guards.removeIf([owner](const GuardEntry<Guard> &entry) { return !entry.owner || entry.owner == owner; });
    if (owner && guard)
        guards.append({owner, std::move(guard)});
}

// The first guard, newest first, of a widget in page that takes the step over.
template<class Guard, class Ask>
bool takenOver(const QWidget *page, const Ask &ask)
{
    if (!page)
        return false;
    // A copy: a guard may add or remove guards while it runs.
    const QList<GuardEntry<Guard>> guards = guardsOf<Guard>();
    for (auto entry = guards.crbegin(); entry != guards.crend(); ++entry) {
        if (entry->owner && (entry->owner == page || page->isAncestorOf(entry->owner)) && ask(entry->guard))
            return true;
    }
    return false;
}

} // namespace

NavigatorStack::NavigatorStack(PageBuilder builder, QWidget *parent) : QStackedWidget(parent), m_builder(std::move(builder))
{
}

NavigatorStack::~NavigatorStack()
{
    if (m_back.go)
        qApp->removeEventFilter(this);
}

void NavigatorStack::setLocations(const QStringList &locations)
{
    qsizetype keep = 0;
    while (keep < locations.size() && keep < m_locations.size() && locations.at(keep) == m_locations.at(keep))
        ++keep;
    while (count() > keep) {
        QWidget *gone = widget(count() - 1);
        removeWidget(gone);
        gone->deleteLater();
    }
    for (qsizetype i = keep; i < locations.size(); ++i) {
        QWidget *page = m_builder ? m_builder(matchRoute(locations.at(i))) : nullptr;
        if (!page)
            page = new QWidget;
        addWidget(page);
    }
    m_locations = locations;
    if (count() > 0)
        setCurrentIndex(count() - 1);
    Q_EMIT locationsChanged();
}

void NavigatorStack::setBack(Back back)
{
    // Keys and the mouse's back button are seen on their way through the
    // application: a key only once nothing in the window took it (so a
    // sheet's own Escape or a field's Backspace wins), the back button
    // wherever it is pressed in the stack.
    if (!m_back.go && back.go)
        qApp->installEventFilter(this);
    m_back = std::move(back);
}

bool NavigatorStack::canGoBack() const
{
    return m_back.go && (!m_back.available || m_back.available());
}

void NavigatorStack::goBack()
{
    if (canGoBack() && !backRefused())
        m_back.go();
}

void NavigatorStack::guardBack(QWidget *owner, BackGuard guard)
{
    setGuard(owner, std::move(guard));
}

void NavigatorStack::guardLeave(QWidget *owner, LeaveGuard guard)
{
    setGuard(owner, std::move(guard));
}

void NavigatorStack::leaveShownPage(std::function<void()> proceed) const
{
    if (!takenOver<LeaveGuard>(currentPage(), [&proceed](const LeaveGuard &guard) { return guard(proceed); }))
        proceed();
}

bool NavigatorStack::backRefused() const
{
    return takenOver<BackGuard>(currentPage(), [](const BackGuard &guard) { return guard(); });
}

NavigatorStack *NavigatorStack::of(const QWidget *widget)
{
    for (QWidget *parent = widget ? widget->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (auto *stack = qobject_cast<NavigatorStack *>(parent))
            return stack;
    }
    return nullptr;
}

NavigatorStack::BackKey NavigatorStack::backKeyOf(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Back: return BackKey::Navigation;
    case Qt::Key_Left: return modifiers == Qt::AltModifier ? BackKey::Navigation : BackKey::None;
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        // Not while typing: Escape must not throw away what is in the field.
        return modifiers == Qt::NoModifier && !KeyboardDismiss::isTextField(QApplication::focusWidget()) ? BackKey::Unhandled
                                                                                                          : BackKey::None;
    default: return BackKey::None;
    }
}

bool NavigatorStack::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::MouseButtonPress) || !watched->isWidgetType() || !isVisible())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (type == QEvent::KeyPress) {
        switch (backKeyOf(*static_cast<QKeyEvent *>(event))) {
        case BackKey::None: return false;
        case BackKey::Navigation:
            // Buttons take the arrow keys for themselves: Alt+Left is caught on
            // its way in, unless a sheet lies over the page.
            if (target->window() != window() || !ModalOverlay::openOverlays(this).isEmpty())
                return false;
            break;
        case BackKey::Unhandled:
            // The window is the last stop of a key that nothing handled.
            if (!m_back.unhandledKeys || target != window())
                return false;
            break;
        }
    } else if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton || (target != this && !isAncestorOf(target))) {
        return false;
    }
    if (!canGoBack())
        return false;
    goBack();
    return true;
}

// --- NavigatorBackButton

NavigatorBackButton::NavigatorBackButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("navigator-back"));
    setText(QStringLiteral("Zurück"));
    setToolTip(QStringLiteral("Zurück (Esc)"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIcon(tintedIcon(Icon::ChevronLeft, DesignTokens::of(this).textPrimary()));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setVisible(false);
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_stack)
            m_stack->goBack();
    });
    watchParent();
}

bool NavigatorBackButton::event(QEvent *event)
{
    if (event->type() == QEvent::ParentAboutToChange && m_parent)
        m_parent->removeEventFilter(this);
    else if (event->type() == QEvent::ParentChange)
        watchParent();
    return QToolButton::event(event);
}

bool NavigatorBackButton::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden button gets no show event of its own: the page around it does.
    if (watched == m_parent && event->type() == QEvent::Show)
        follow();
    return QToolButton::eventFilter(watched, event);
}

void NavigatorBackButton::watchParent()
{
    m_parent = parentWidget();
    if (m_parent)
        m_parent->installEventFilter(this);
}

void NavigatorBackButton::follow()
{
    NavigatorStack *stack = NavigatorStack::of(this);
    if (stack != m_stack) {
        if (m_stack)
            disconnect(m_stack, nullptr, this, nullptr);
        m_stack = stack;
        if (m_stack)
            connect(m_stack, &NavigatorStack::locationsChanged, this, &NavigatorBackButton::refresh);
    }
    refresh();
}

void NavigatorBackButton::refresh()
{
    setVisible(m_stack && m_stack->canGoBack());
}
