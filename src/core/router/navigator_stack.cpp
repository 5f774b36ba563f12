#include "core/router/navigator_stack.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/painted_icons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QShortcut>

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
    refreshBack();
    Q_EMIT locationsChanged();
}

void NavigatorStack::setBack(Back back)
{
    const bool first = !m_back.go;
    m_back = std::move(back);
    if (first && m_back.go) {
        const auto add = [this](const QKeySequence &keys, bool leavesTextFields) {
            auto *shortcut = new QShortcut(keys, this);
            // The stack is visible only while it is the page shown, so the window is the right scope.
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, leavesTextFields] {
                if (!leavesTextFields && KeyboardDismiss::isTextField(QApplication::focusWidget()))
                    return;
                goBack();
            });
            m_backShortcuts.append(shortcut);
        };
        add(QKeySequence(Qt::Key_Escape), false);
        add(QKeySequence(Qt::Key_Backspace), false);
        add(QKeySequence(Qt::AltModifier | Qt::Key_Left), true);
        add(QKeySequence(Qt::Key_Back), true);
        // The mouse's back button reaches the widget under the pointer, never the stack itself.
        qApp->installEventFilter(this);
    }
    refreshBack();
}

bool NavigatorStack::canGoBack() const
{
    return m_back.go && (!m_back.available || m_back.available());
}

void NavigatorStack::goBack()
{
    if (canGoBack())
        m_back.go();
}

void NavigatorStack::refreshBack()
{
    // Without a way back the keys stay with the page.
    const bool available = canGoBack();
    for (QShortcut *shortcut : std::as_const(m_backShortcuts))
        shortcut->setEnabled(available);
}

NavigatorStack *NavigatorStack::of(const QWidget *widget)
{
    for (QWidget *parent = widget ? widget->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (auto *stack = qobject_cast<NavigatorStack *>(parent))
            return stack;
    }
    return nullptr;
}

bool NavigatorStack::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton || !isVisible() || !canGoBack())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (target != this && !isAncestorOf(target))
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
    setIcon(paintedIcon(PaintedIcon::ChevronLeft, DesignTokens::of(this).textPrimary()));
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
