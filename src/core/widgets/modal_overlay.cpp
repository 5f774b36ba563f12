#include "core/widgets/modal_overlay.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/widget_palette.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

constexpr int kDialogInset = 24;       // space between a dialog and the window's edge
constexpr int kSheetHandleArea = 22;   // the drag handle with its space above and below
constexpr char kOverlayMarker[] = "velmoranthixModalOverlay";
constexpr char kTypingIgnored[] = "velmoranthixTypingIgnored";

// The white panel: a bordered rounded rectangle for dialogs, a sheet with
// rounded top corners and a drag handle for bottom sheets.
class OverlayPanel final : public QWidget {
public:
    OverlayPanel(ModalOverlay::Form form, QWidget *parent) : QWidget(parent), m_form(form)
    {
        switch (form) {
        case ModalOverlay::Form::Dialog:
            setObjectName(QStringLiteral("overlay-dialog"));
            break;
        case ModalOverlay::Form::BottomSheet:
            setObjectName(QStringLiteral("overlay-sheet"));
            break;
        case ModalOverlay::Form::Page:
            setObjectName(QStringLiteral("overlay-page"));
            break;
        case ModalOverlay::Form::Placed: {
            setObjectName(QStringLiteral("overlay-popup"));
            // Over a clear barrier the card needs its shadow to stand out.
            auto *shadow = new QGraphicsDropShadowEffect(this);
            shadow->setBlurRadius(18);
            shadow->setOffset(0, 4);
            shadow->setColor(widgetColors().popupShadow);
            setGraphicsEffect(shadow);
            break;
        }
        }
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const WidgetColors &c = widgetColors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_form == ModalOverlay::Form::Page) {
            painter.fillRect(rect(), DesignTokens::of().pageBackground());
            return;
        }
        if (m_form != ModalOverlay::Form::BottomSheet) {
            DesignTokens::of().cardDecoration().paint(painter, QRectF(rect()));
            return;
        }
        const qreal r = DesignTokens::kRadiusSheet;
        QPainterPath path;
        const QRectF box(rect());
        path.moveTo(box.left(), box.bottom());
        path.lineTo(box.left(), box.top() + r);
        path.quadTo(box.topLeft(), QPointF(box.left() + r, box.top()));
        path.lineTo(box.right() - r, box.top());
        path.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
        path.lineTo(box.bottomRight());
        path.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.white);
        painter.drawPath(path);
        painter.setBrush(c.handle);
        painter.drawRoundedRect(QRectF(box.center().x() - 20, 9, 40, 4), 2, 2);
    }

private:
    ModalOverlay::Form m_form;
};

// A dialog to assistive technology, named by its title; it sets the
// focus on its first control itself.
class OverlayAccessible final : public QAccessibleWidget {
public:
    explicit OverlayAccessible(ModalOverlay *overlay) : QAccessibleWidget(overlay, QAccessible::Dialog) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<ModalOverlay *>(widget())->titleText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = true;
        // The scrim is no control: Tab never stops on it.
        s.focusable = false;
        return s;
    }
};

bool isTabStop(const QWidget *w, const QWidget *within)
{
    return w->isVisibleTo(within) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

int naturalHeight(QWidget *content, int width)
{
    if (!content)
        return 0;
    if (content->hasHeightForWidth())
        return content->heightForWidth(width);
    if (QLayout *layout = content->layout(); layout && layout->hasHeightForWidth())
        return layout->totalHeightForWidth(width);
    return content->sizeHint().height();
}

// The text of a field the user types into; none for anything else.
std::optional<QString> typedText(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return line->isReadOnly() ? std::nullopt : std::optional<QString>(line->text());
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return plain->isReadOnly() ? std::nullopt : std::optional<QString>(plain->toPlainText());
    if (const auto *rich = qobject_cast<const QTextEdit *>(w))
        return rich->isReadOnly() ? std::nullopt : std::optional<QString>(rich->toPlainText());
    return std::nullopt;
}

bool typingIgnored(const QWidget *w, const QWidget *panel)
{
    for (; w && w != panel; w = w->parentWidget()) {
        if (w->property(kTypingIgnored).toBool())
            return true;
    }
    return false;
}

// Escape belongs to an open drop-down list, completer or menu first.
bool closeOpenPopup()
{
    QWidget *popup = QApplication::activePopupWidget();
    if (!popup)
        return false;
    for (QWidget *w = popup->parentWidget(); w; w = w->parentWidget()) {
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            combo->hidePopup();
            return true;
        }
    }
    popup->close();
    return true;
}

} // namespace

ModalOverlay::ModalOverlay(QWidget *context, Options options)
    : QWidget(context ? context->window() : nullptr), m_options(options), m_window(context ? context->window() : nullptr)
{
    setProperty(kOverlayMarker, true);
    setObjectName(QStringLiteral("modal-overlay"));
    letEnterPressButtons(); // a sheet's buttons take Enter as a dialog's do
    setAttribute(Qt::WA_NoSystemBackground);
    // Holds the focus only while its content has no control to take it.
    setFocusPolicy(Qt::ClickFocus);
    hide();
    replaceAccessibleInterface(this, new OverlayAccessible(this));
    markAsModalLayer(this);

    m_panel = new OverlayPanel(options.form, this);
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setSpacing(0);
    QMargins margins = options.padding;
    if (options.form == Form::BottomSheet)
        margins.setTop(margins.top() + kSheetHandleArea);
    m_panelLayout->setContentsMargins(margins);

    if (m_window)
        m_window->installEventFilter(this);
    m_context = context;
    // QPointer still holds a widget while it emits destroyed(): remember it is going.
    if (context)
        m_contextWatch = connect(context, &QObject::destroyed, this, [this] {
            m_contextGone = true;
            dismiss();
        });
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget *, QWidget *now) { keepFocusInside(now); });

    // The shortcut also matches while a popup of the content is open.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (std::exchange(m_popupTookEscape, false) || closeOpenPopup() || !isTopmost() || m_finished)
            return;
        if (m_cancelHandler)
            m_cancelHandler();
        else if (m_options.dismissible)
            requestDismiss();
    });
}

ModalOverlay::~ModalOverlay()
{
    qApp->removeEventFilter(this);
    disconnect(m_focusWatch);
    disconnect(m_contextWatch);
}

void ModalOverlay::setContent(QWidget *content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (!content)
        return;
    if (m_options.scrollable) {
        if (!m_scroll) {
            m_scroll = verticalScrollArea(nullptr, m_panel);
            m_scroll->setObjectName(QStringLiteral("overlay-scroll"));
            m_panelLayout->addWidget(m_scroll);
        }
        m_scroll->setWidget(content);
        content->setAutoFillBackground(false);
    } else {
        m_panelLayout->addWidget(content);
    }
    // The panel is placed by hand, not by a layout above it: when the content
    // grows or shrinks (a form revealed) or the scroll area gives it another
    // height than it was placed for, place it again.
    content->installEventFilter(this);
}

void ModalOverlay::open()
{
    if (!m_window || m_finished)
        return;
    if (QWidget *focused = QApplication::focusWidget(); focused && !isAncestorOf(focused))
        m_focusBefore = focused;
    relayout();
    // Sees the keys typed into its fields and the Escape an open popup takes.
    qApp->installEventFilter(this);
    show();
    // Placed again once shown and polished: where it opens is the top edge it keeps.
    relayout();
    raise();
    activateWindow();
    QAccessibleEvent opened(this, QAccessible::DialogStart);
    QAccessible::updateAccessibility(&opened);
    focusFirst();
}

void ModalOverlay::finish(std::any result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_result = std::move(result);
    const bool hadFocus = QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget());
    hide();
    qApp->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    QAccessibleEvent closed(this, QAccessible::DialogEnd);
    QAccessible::updateAccessibility(&closed);
    // The focus goes back where it was, unless it has moved on meanwhile (an
    // overlay above took it, or the page it came from went).
    if (hadFocus || !QApplication::focusWidget()) {
        ModalOverlay *below = topmostOverlay(m_window);
        if (below == this)
            below = nullptr;
        const bool backInto = m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled();
        if (below && !(backInto && below->isAncestorOf(m_focusBefore)))
            below->focusFirst();
        else if (m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled())
            m_focusBefore->setFocus(Qt::OtherFocusReason);
    }
    emit finished();
    deleteLater();
}

void ModalOverlay::requestFinish(std::any result)
{
    askThen([this, result = std::move(result)] { finish(result); });
}

void ModalOverlay::askThen(std::function<void()> action)
{
    if (m_finished)
        return;
    if (!m_options.askBeforeDiscard || !holdsTypedInput()) {
        action();
        return;
    }
    if (m_asking)
        return;
    m_asking = true;
    QPointer<ModalOverlay> self(this);
    showDiscardQuestion(this, [self, action = std::move(action)](bool discard) {
        if (!self)
            return;
        self->m_asking = false;
        if (discard && !self->m_finished)
            action();
    });
}

void ModalOverlay::discardThen(const QWidget *widget, std::function<void()> action)
{
    if (!action)
        return;
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *overlay = qobject_cast<ModalOverlay *>(w)) {
            overlay->askThen(std::move(action));
            return;
        }
    }
    action();
}

bool ModalOverlay::holdsTypedInput() const
{
    if (m_unsavedChanges)
        return true;
    // A field hidden or gone with its step no longer shows what it held.
    for (const WatchedField &watched : m_fields) {
        if (watched.field && watched.field->isVisibleTo(m_panel)
            && typedText(watched.field).value_or(watched.baseline) != watched.baseline)
            return true;
    }
    return false;
}

void ModalOverlay::setUnsavedChanges(bool changed)
{
    m_unsavedChanges = changed;
    if (changed)
        return;
    for (WatchedField &watched : m_fields) {
        if (watched.field)
            watched.baseline = typedText(watched.field).value_or(QString());
    }
}

void ModalOverlay::ignoreTyping(QWidget *field)
{
    if (field)
        field->setProperty(kTypingIgnored, true);
}

void ModalOverlay::watchTyping(QWidget *target)
{
    // Seen before the field handles the key: what it holds now is what it held
    // before the user typed, whatever the dialog put there itself.
    if (m_finished || !target || !m_panel->isAncestorOf(target))
        return;
    QList<QWidget *> fields{target};
    // A spin box or an editable drop-down takes the keys itself and types into its line.
    for (QLineEdit *line : target->findChildren<QLineEdit *>())
        fields << line;
    m_fields.removeIf([](const WatchedField &watched) { return !watched.field; });
    for (QWidget *field : fields) {
        const std::optional<QString> text = typedText(field);
        if (!text || typingIgnored(field, m_panel))
            continue;
        const bool known = std::any_of(m_fields.cbegin(), m_fields.cend(),
                                       [field](const WatchedField &watched) { return watched.field == field; });
        if (!known)
            m_fields.append({field, *text});
    }
}

QList<ModalOverlay *> ModalOverlay::openOverlays(const QWidget *widget)
{
    QList<ModalOverlay *> result;
    const QWidget *window = widget ? widget->window() : nullptr;
    if (!window)
        return result;
    for (QObject *child : window->children()) {
        auto *overlay = qobject_cast<ModalOverlay *>(child);
        if (overlay && !overlay->isFinished() && overlay->isVisible())
            result.append(overlay);
    }
    return result;
}

ModalOverlay *ModalOverlay::topmostOverlay(const QWidget *widget)
{
    const QList<ModalOverlay *> overlays = openOverlays(widget);
    return overlays.isEmpty() ? nullptr : overlays.last();
}

bool ModalOverlay::isTopmost() const
{
    return topmostOverlay(this) == this;
}

QString ModalOverlay::titleText() const
{
    if (!accessibleName().isEmpty())
        return accessibleName();
    for (const QLabel *label : m_panel->findChildren<QLabel *>()) {
        if (label->isVisibleTo(m_panel) && !label->text().isEmpty())
            return label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())
                       ? label->text()
                       : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    }
    return {};
}

// In reading order, as the layouts place them: parts a sheet builds again
// later would otherwise come last.
QList<QWidget *> ModalOverlay::tabStops() const
{
    QList<QWidget *> stops;
    for (QWidget *w : tabTakersInLayoutOrder(m_panel)) {
        if (w != m_panel && isTabStop(w, this))
            stops << w;
    }
    return stops;
}

bool ModalOverlay::focusNextPrevChild(bool next)
{
    const QList<QWidget *> stops = tabStops();
    if (stops.isEmpty())
        return true;
    QWidget *focused = QApplication::focusWidget();
    while (focused && !stops.contains(focused) && focused->focusProxy())
        focused = focused->focusProxy();
    const qsizetype at = focused ? stops.indexOf(focused) : -1;
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : stops.size() - 1;
    else
        to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        if (watched->isWidgetType())
            watchTyping(static_cast<QWidget *>(watched));
        break;
    case QEvent::ShortcutOverride:
        // An open drop-down list closes itself on this Escape before the shortcut
        // is matched; the dialog under it stays.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && QApplication::activePopupWidget()
            && !m_popupTookEscape) {
            m_popupTookEscape = true;
            QTimer::singleShot(0, this, [this] { m_popupTookEscape = false; });
        }
        break;
    default:
        break;
    }
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        relayout();
    else if (watched == m_content && isVisible()
             && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        relayout();
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::relayout()
{
    if (!m_window)
        return;
    const QRect area = m_window->rect();
    setGeometry(area);
    int maxHeight = int(std::floor(area.height() * m_options.maxHeightFraction));
    if (m_options.maxHeight)
        maxHeight = qMin(maxHeight, *m_options.maxHeight);
    // A dialog keeps its inset from the window's edges above and below too.
    if (m_options.form == Form::Dialog)
        maxHeight = qMin(maxHeight, qMax(0, area.height() - 2 * kDialogInset));
    const QMargins margins = m_panelLayout->contentsMargins();

    int width = area.width();
    if (m_options.form == Form::Dialog)
        width = qMax(0, qMin(m_options.maxWidth, area.width() - 2 * kDialogInset));
    else if (m_options.form == Form::Placed)
        width = qMax(0, qMin(m_options.maxWidth, area.width()));
    const int innerWidth = qMax(0, width - margins.left() - margins.right());
    const int wanted = naturalHeight(m_content, innerWidth) + margins.top() + margins.bottom();
    const int height = m_options.form == Form::Page ? area.height() : qMax(0, qMin(maxHeight, wanted));
    // A scroll bar once shown narrows the content, which then wraps taller
    // and keeps the bar with a few pixels to scroll: when all fits, nothing scrolls.
    if (m_scroll)
        m_scroll->setVerticalScrollBarPolicy(wanted <= maxHeight ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);

    if (m_options.form == Form::Placed && m_options.place) {
        const QRect placed = m_options.place(area.size(), QSize(width, height));
        if (m_scroll)
            m_scroll->setVerticalScrollBarPolicy(placed.height() >= wanted ? Qt::ScrollBarAlwaysOff
                                                                           : Qt::ScrollBarAsNeeded);
        m_panel->setGeometry(placed);
    } else if (m_options.form == Form::Dialog) {
        int top = (area.height() - height) / 2;
        // A dialog that grows while it is shown keeps its top edge and grows
        // downward, as far as the window lets it; a new window size centres it again.
        if (isVisible() && m_panelTop && m_placedIn == area.size())
            top = qMax(0, qMin(*m_panelTop, area.height() - kDialogInset - height));
        if (isVisible()) {
            m_panelTop = top;
            m_placedIn = area.size();
        }
        m_panel->setGeometry((area.width() - width) / 2, top, width, height);
    } else if (m_options.form == Form::Placed)
        m_panel->setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width, height);
    else
        m_panel->setGeometry(0, area.height() - height, width, height);
}

void ModalOverlay::keepFocusInside(QWidget *now)
{
    if (m_finished || !isVisible() || !now || !isTopmost())
        return;
    if (now->window() != m_window || isAncestorOf(now) || now == this)
        return;
    // Focus left the topmost overlay for the page beneath: bring it back.
    focusFirst();
}

void ModalOverlay::focusFirst()
{
    const QList<QWidget *> stops = tabStops();
    if (!stops.isEmpty())
        stops.constFirst()->setFocus(Qt::TabFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    if (m_options.form == Form::Placed)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), widgetColors().scrim);
}

void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    // Presses inside the panel never reach here; this is a tap on the scrim.
    if (m_options.dismissible && !m_finished && !m_panel->geometry().contains(event->position().toPoint())) {
        if (m_cancelHandler)
            m_cancelHandler();
        else
            requestDismiss();
    }
    event->accept();
}
