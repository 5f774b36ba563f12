/*
 * Gathers small layout helpers: width tests, centring containers, Tab order, a coloured minutes
 * label and focus handling for text fields. Two of them work through event filters on the whole
 * application: one scrolls marked areas so that the focused field stays visible, the other clears
 * the focus when a press lands outside the field. Both ask KeyboardDismiss::isTextField what
 * counts as a field and let the event travel on. The containers recompute their geometry on
 * resize, and ResponsiveCenter also when its child asks for a new layout.
 */
#include "core/widgets/layout_aids.h"

#include "core/format/formatters.h"
#include "core/widgets/widget_palette.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>

#include <functional>
#include <QTextEdit>
#include <QtNumeric>

#include <algorithm>

bool reachesWidth(qreal available, qreal breakpoint)
{
    return qIsInf(available) || available >= breakpoint;
}

bool isWideWidth(qreal width)
{
    return reachesWidth(width, kWideLayoutMinWidth);
}

bool isWide(const QWidget *context)
{
    // The width that counts is that of the top-level window, not of context itself; a null context
    // is not wide.
    const QWidget *window = context ? context->window() : nullptr;
    return window && isWideWidth(window->width());
}

CentredColumn::CentredColumn(QWidget *column, int maxWidth, QMargins margins, QWidget *parent)
    : QWidget(parent), m_maxWidth(maxWidth), m_margins(margins)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(margins);
    row->addWidget(column);
}

void CentredColumn::resizeEvent(QResizeEvent *event)
{
    // The width beyond the column's limit goes into the side margins. At width 1000 with margins
    // of 16 and a limit of 600, spare is 368 and both sides become 200. For an odd spare the right
    // side takes the extra pixel, so no pixel is lost to rounding.
    const int spare = std::max(0, width() - m_margins.left() - m_margins.right() - m_maxWidth);
    layout()->setContentsMargins(m_margins.left() + spare / 2, m_margins.top(), m_margins.right() + spare - spare / 2,
                                 m_margins.bottom());
    QWidget::resizeEvent(event);
}

void retireContent(QWidget *content)
{
    if (!content)
        return;
    // Hidden before it loses its parent, because a widget without a parent is a window of its own.
    content->hide();
    content->setParent(nullptr);
    content->deleteLater();
}

namespace {

// Declared ahead because the two collectors call each other: a widget leads to its layout, and a
// layout to the widgets in it.
void collectInLayoutOrder(QWidget *widget, QList<QWidget *> &chain, QSet<QWidget *> &seen);

void collectLayout(QLayout *layout, QList<QWidget *> &chain, QSet<QWidget *> &seen)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // A spacer has neither widget nor layout and is passed over.
        if (QWidget *widget = item->widget())
            collectInLayoutOrder(widget, chain, seen);
        else if (QLayout *inner = item->layout())
            collectLayout(inner, chain, seen);
    }
}

// Appends widget and then its descendants, depth first. The order of the steps decides the Tab
// order: the widget itself, a scroll area's content, the layout's items, and last the children
// that no earlier step reached. seen keeps a widget from entering the chain twice, since the last
// step meets the laid-out children again. A window is skipped with all that is in it.
void collectInLayoutOrder(QWidget *widget, QList<QWidget *> &chain, QSet<QWidget *> &seen)
{
    if (seen.contains(widget) || widget->isWindow())
        return;
    seen.insert(widget);
    // A bit test, so StrongFocus and WheelFocus count too, while ClickFocus alone does not. Hidden
    // and disabled widgets are not left out.
    if (widget->focusPolicy() & Qt::TabFocus)
        chain.append(widget);
    // The content hangs below the area's viewport; going to it directly puts it ahead of the
    // area's other children.
    if (auto *scroll = qobject_cast<QScrollArea *>(widget); scroll && scroll->widget())
        collectInLayoutOrder(scroll->widget(), chain, seen);
    if (widget->layout())
        collectLayout(widget->layout(), chain, seen);
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        collectInLayoutOrder(child, chain, seen);
}

} // namespace

QList<QWidget *> tabTakersInLayoutOrder(QWidget *root)
{
    QList<QWidget *> chain;
    if (!root)
        return chain;
    QSet<QWidget *> seen;
    collectInLayoutOrder(root, chain, seen);
    return chain;
}

void setTabOrderByLayout(QWidget *root)
{
    const QList<QWidget *> chain = tabTakersInLayoutOrder(root);
    // Links neighbours pair by pair: for a, b, c it sets a to b, then b to c. A chain of none or
    // one has no pair and changes nothing.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

namespace {

// Name of the dynamic property that marks an area as taking part; the filter ignores areas without
// it.
constexpr char kKeepsFocusInView[] = "velmoranthixKeepsFocusInView";

// The text field being typed in stays in view of its scroll area, whose
// viewport ends above the page's fixed bars: when it takes the focus, on
// every key, and when the area changes size (a narrower window reflows the
// page and moves the field down).
class FocusStaysInView final : public QObject {
public:
    using QObject::QObject;

    // Queues the scrolling instead of doing it at once. Area and field may be deleted before the
    // queued call runs, hence the two QPointers, and the focus may have moved on, hence the checks
    // at its start.
    static void show(QScrollArea *area, QWidget *field)
    {
        QPointer<QScrollArea> guard(area);
        QPointer<QWidget> shown(field);
        // After the layout has settled on the new size.
        QMetaObject::invokeMethod(
            area,
            [guard, shown] {
                if (!guard || !shown || !shown->hasFocus() || !guard->widget() || !guard->widget()->isAncestorOf(shown))
                    return;
                // A text box taller than the view shows the line being written, not its top.
                QRect caret;
                // cursorRect is relative to the text's viewport; adding the viewport's position
                // turns it into the field's own coordinates. For a line edit or spin box caret
                // stays null, which selects the whole-field case below.
                if (const auto *text = qobject_cast<const QTextEdit *>(shown.data()))
                    caret = text->cursorRect().translated(text->viewport()->pos());
                else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(shown.data()))
                    caret = plain->cursorRect().translated(plain->viewport()->pos());
                if (caret.isNull() || shown->height() <= guard->viewport()->height() - 2 * DesignTokens::kSpaceM) {
                    // The whole field: ensureWidgetVisible would settle for
                    // its cursor and leave the field's lower edge cut off.
                    const QPoint centre = shown->mapTo(guard->widget(), shown->rect().center());
                    // The vertical margin is half the field plus the spacing, measured from its
                    // centre: a field 40 high centred at 300 asks for 280 to 320 and the spacing
                    // on both sides.
                    guard->ensureVisible(centre.x(), centre.y(), 0, shown->height() / 2 + DesignTokens::kSpaceM);
                    return;
                }
                const QPoint at = shown->mapTo(guard->widget(), caret.center());
                guard->ensureVisible(at.x(), at.y(), 0, caret.height() / 2 + DesignTokens::kSpaceM);
            },
            Qt::QueuedConnection);
    }

    static QScrollArea *areaOf(QWidget *field)
    {
        // Starts at the parent and climbs past unmarked scroll areas to the nearest marked one.
        for (QWidget *w = field ? field->parentWidget() : nullptr; w; w = w->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(w); area && area->property(kKeepsFocusInView).toBool())
                return area;
        }
        return nullptr;
    }

    static QWidget *focusedFieldIn(QScrollArea *area)
    {
        // focusWidget may be null; isTextField answers false for that, so the later checks are not
        // reached.
        QWidget *focused = QApplication::focusWidget();
        return KeyboardDismiss::isTextField(focused) && area->widget() && area->widget()->isAncestorOf(focused)
                   ? focused
                   : nullptr;
    }

    // Sees the events of all the application's objects, so it sorts by type first, and it returns
    // false throughout so that the receiver still gets the event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
            if (auto *area = qobject_cast<QScrollArea *>(watched); area && area->property(kKeepsFocusInView).toBool()) {
                if (QWidget *field = focusedFieldIn(area))
                    show(area, field);
            }
            break;
        case QEvent::FocusIn:
            // An activated window gives the focus back where it was: the view
            // stays where the user left it.
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason)
                break;
            [[fallthrough]];
        // The filter runs before the field handles the key, so the caret has not moved yet. The
        // queued call in show reads it afterwards.
        case QEvent::KeyPress:
            if (watched->isWidgetType()) {
                auto *field = static_cast<QWidget *>(watched);
                if (KeyboardDismiss::isTextField(field))
                    if (QScrollArea *area = areaOf(field))
                        show(area, field);
            }
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void keepFocusInView(QScrollArea *area)
{
    // One filter serves all areas. The static is set up on the first call, which needs the
    // QApplication to exist already; later calls just mark their area.
    static FocusStaysInView *const filter = [] {
        auto *made = new FocusStaysInView(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    Q_UNUSED(filter);
    if (area)
        area->setProperty(kKeepsFocusInView, true);
}

QScrollArea *verticalScrollArea(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    keepFocusInView(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    if (content) {
        // setWidget turns the content's background filling on, so it has to be switched off after
        // this call, not before.
        scroll->setWidget(content);
        content->setAutoFillBackground(false);
    }
    return scroll;
}

MinutesText::MinutesText(qint64 minutes, MinutesTextOptions options, QWidget *parent)
    : QLabel(parent), m_minutes(minutes), m_options(std::move(options))
{
    setTextFormat(Qt::PlainText);
    // Called directly, since setMinutes returns early when the value is unchanged.
    refresh();
}

void MinutesText::setMinutes(qint64 minutes)
{
    if (minutes == m_minutes)
        return;
    m_minutes = minutes;
    refresh();
}

std::optional<QColor> MinutesText::valueColor() const
{
    if (!m_options.coloured || m_minutes == 0)
        return std::nullopt;
    return m_minutes < 0 ? widgetColors().error : widgetColors().greenText;
}

void MinutesText::refresh()
{
    setText(formatMinutes(m_minutes, {.signedValue = m_options.signedValue, .withUnit = m_options.withUnit}));
    TextStyle style = DesignTokens::numeric(m_options.style);
    setFont(style.font(font()));
    // The colour is chosen in steps: the sign's colour if there is one, else the style's, else the
    // application's own.
    std::optional<QColor> color = valueColor();
    if (!color)
        color = style.color;
    QPalette p = palette();
    // The else branch matters when a label changes: after -30 in the error colour, 0 without a
    // style colour must get the default back, or the old colour would stay in the palette.
    if (color)
        p.setColor(QPalette::WindowText, *color);
    else
        p.setColor(QPalette::WindowText, QApplication::palette(this).color(QPalette::WindowText));
    setPalette(p);
    // Own sheet as well as the palette: a parent's sheet that names QLabel colours would win over the palette.
    setStyleSheet(color ? QStringLiteral("color: %1;").arg(color->name(QColor::HexArgb)) : QString());
}

namespace {

// Calls back when the watched widget gets a LayoutRequest, then lets the event go on to that
// widget.
class LayoutRequestWatcher final : public QObject {
public:
    LayoutRequestWatcher(QObject *parent, std::function<void()> onRequest)
        : QObject(parent), m_onRequest(std::move(onRequest)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest && m_onRequest)
            m_onRequest();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onRequest;
};

} // namespace

ResponsiveCenter::ResponsiveCenter(QWidget *child, int maxWidth, QMargins padding, Qt::Alignment alignment,
                                   QWidget *parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth), m_padding(padding), m_alignment(alignment)
{
    if (m_child) {
        m_child->setParent(this);
        // The child's content changed its size (a card came or grew): ask the
        // parent for room again and place the child anew.
        m_child->installEventFilter(new LayoutRequestWatcher(this, [this] {
            // Both steps are needed: updateGeometry makes the parent's layout read the hints
            // again, and place fits the child even if this widget's own size does not change.
            updateGeometry();
            place();
        }));
    }
}

void ResponsiveCenter::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    place();
}

QSize ResponsiveCenter::sizeHint() const
{
    if (!m_child)
        return {};
    const QSize hint = m_child->sizeHint();
    // The height is asked for the width the child will really get. With a limit of 600, a child
    // hint of 700 and padding of 20 on each side, width is 600 and inner 560, where wrapped text
    // may need more lines than at 700.
    const int width = qMin(m_maxWidth, hint.width() + m_padding.left() + m_padding.right());
    const int inner = qMax(0, width - m_padding.left() - m_padding.right());
    const int height = m_child->hasHeightForWidth() ? m_child->heightForWidth(inner) : hint.height();
    return {width, height + m_padding.top() + m_padding.bottom()};
}

QSize ResponsiveCenter::minimumSizeHint() const
{
    if (!m_child)
        return {};
    const QSize min = m_child->minimumSizeHint();
    return {min.width() + m_padding.left() + m_padding.right(), min.height() + m_padding.top() + m_padding.bottom()};
}

void ResponsiveCenter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Sets the child's geometry by hand, as this widget has no layout. At width 1000 and a limit of
// 600 the outer box starts at 200 when centred, at 400 when right-aligned and at 0 otherwise; the
// padding lies inside that box.
void ResponsiveCenter::place()
{
    if (!m_child)
        return;
    const int outerWidth = qMin(m_maxWidth, width());
    int x = 0;
    if (m_alignment & Qt::AlignHCenter)
        x = (width() - outerWidth) / 2;
    else if (m_alignment & Qt::AlignRight)
        x = width() - outerWidth;
    const int innerWidth = qMax(0, outerWidth - m_padding.left() - m_padding.right());
    const int available = qMax(0, height() - m_padding.top() - m_padding.bottom());
    int innerHeight = available;
    int y = m_padding.top();
    // A top-aligned child fills the available height unless its vertical policy is Fixed. In the
    // other cases it gets its natural height, cut to what is there: with 500 available and 200
    // natural, centring moves it down by 150 and bottom alignment by 300.
    if (!(m_alignment & Qt::AlignTop) || m_child->sizePolicy().verticalPolicy() == QSizePolicy::Fixed) {
        const int natural = m_child->hasHeightForWidth() ? m_child->heightForWidth(innerWidth) : m_child->sizeHint().height();
        innerHeight = qMin(available, natural);
        if (m_alignment & Qt::AlignVCenter)
            y += (available - innerHeight) / 2;
        else if (m_alignment & Qt::AlignBottom)
            y += available - innerHeight;
    }
    m_child->setGeometry(x + m_padding.left(), y, innerWidth, innerHeight);
}

KeyboardDismiss::KeyboardDismiss(QWidget *area) : QObject(area), m_area(area)
{
    // Installed on the application because a press on a control inside the area goes to that
    // control, not to the area. As a child of the area the filter goes with it.
    qApp->installEventFilter(this);
}

// Read-only text boxes do not count, as nothing is typed there; line edits and spin boxes count in
// any state.
bool KeyboardDismiss::isTextField(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return false;
}

bool KeyboardDismiss::eventFilter(QObject *watched, QEvent *event)
{
    // The filter also sees presses sent to objects that are not widgets, such as window handles;
    // the cast below needs a widget.
    if (event->type() != QEvent::MouseButtonPress || !m_area || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (target != m_area && !m_area->isAncestorOf(target))
        return false;
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !(focused == m_area || m_area->isAncestorOf(focused)))
        return false;
    // The focused widget may be the inner line edit of a spin box or combo box.
    QWidget *field = focused;
    while (field && !isTextField(field) && field->focusProxy() == nullptr && field->parentWidget()
           && isTextField(field->parentWidget()))
        field = field->parentWidget();
    if (!isTextField(focused) && !isTextField(field))
        return false;
    // A press on the field or one of its inner parts, such as a text box's viewport, leaves the
    // focus alone.
    if (target == focused || focused->isAncestorOf(target) || (field && (target == field || field->isAncestorOf(target))))
        return false;
    // Only the focus changes here; the press itself still reaches its target.
    focused->clearFocus();
    return false;
}
