/*
 * Lays a titled page with a back button over a host widget and reports one value when it closes.
 * pushDetailPage finds the host, builds the body, raises and shows the page, hides what lies
 * beneath and takes the focus. Back, Escape and dismissal all end in finish, which undoes this: it
 * shows the hidden widgets, gives the focus back, emits the value and schedules the deletion. The
 * page is not in a layout of its host, so it follows the host's size through an event filter.
 */
#include "core/widgets/detail_page.h"

#include "core/theme/app_theme.h"
#include "core/theme/text_color.h"
#include "core/widgets/elided_label.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

DetailPage::DetailPage(QWidget *host, const QString &title) : QWidget(host), m_column(new QVBoxLayout(this))
{
    const DesignTokens &t = DesignTokens::of(host);
    setObjectName(QStringLiteral("detail-page"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setFillLook(this, t.pageBackground(), 0);
    // Holds the focus when pushed (Escape closes it) but is no Tab stop of its own.
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(title);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("detail-page-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    setThemeVariant(bar, ThemeVariant::TopBar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceL, DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceS);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("detail-page-back"));
    back->setText(QStringLiteral("Zurück"));
    back->setToolTip(QStringLiteral("Zurück (Esc)"));
    back->setAccessibleName(QStringLiteral("Zurück"));
    back->setIcon(tintedIcon(Icon::ArrowBack, t.textPrimary()));
    back->setIconSize(QSize(20, 20));
    back->setCursor(Qt::PointingHandCursor);
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &DetailPage::goBack);
    row->addWidget(back);
    // A file or person name can be long: one line, cut, never widening the window.
    m_title = new ElidedTextLabel(title, bar);
    m_title->setObjectName(QStringLiteral("detail-page-title"));
    m_title->setFont(t.textStyle(TextRole::TitleLarge).font(m_title->font()));
    setTextColor(m_title, t.textPrimary());
    row->addWidget(m_title, 1);
    m_column->addWidget(bar);

    // The filter only reports later resizes, so the present size is taken over by hand. The host
    // must not be null here.
    host->installEventFilter(this);
    setGeometry(host->rect());
}

DetailPage::~DetailPage() = default;

// A null body is ignored and leaves room for a later call. Once a body is set, another one is
// ignored and not taken over, so it stays with the caller.
void DetailPage::setBody(QWidget *body)
{
    if (m_body || !body)
        return;
    m_body = body;
    auto *safe = new QWidget(this);
    auto *inside = new QVBoxLayout(safe);
    // Clear of the window edges; the bar above keeps its own.
    inside->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    inside->addWidget(body);
    m_column->addWidget(safe, 1);
}

QString DetailPage::title() const
{
    // The cast holds because the constructor makes m_title an ElidedTextLabel; keep the two in
    // step. The full text is returned, not the cut one on screen.
    return static_cast<ElidedTextLabel *>(m_title)->fullText();
}

void DetailPage::setTitle(const QString &title)
{
    static_cast<ElidedTextLabel *>(m_title)->setFullText(title);
    setAccessibleName(title);
}

void DetailPage::finish(std::any value)
{
    if (m_finished)
        return;
    // Set before anything else happens, so a slot that calls finish or dismiss again during the
    // steps below returns at once and the value is emitted only once.
    m_finished = true;
    // Asked before hide(), which would move the focus out of the page and lose the answer.
    const bool hadFocus = QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget());
    for (const QPointer<QWidget> &covered : std::as_const(m_covered)) {
        if (covered)
            covered->show();
    }
    m_covered.clear();
    hide();
    // The covered widgets have to be shown by now, or isVisible() would be false. If the user has
    // meanwhile put the focus somewhere outside the page, it is left there.
    if ((hadFocus || !QApplication::focusWidget()) && m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    Q_EMIT finished(value);
    // finish often runs inside a signal of the page's own child, such as the back button, so the
    // page must survive until control returns to the event loop.
    deleteLater();
}

void DetailPage::goBack()
{
    // Only this path asks the guard; finish and dismiss close without asking.
    if (m_finished || (m_backGuard && m_backGuard()))
        return;
    dismiss();
}

void DetailPage::coverHost()
{
    QWidget *host = parentWidget();
    if (!host || m_finished || !m_covered.isEmpty())
        return;
    // Noted before the loop hides anything, since hiding the focused widget moves the focus.
    if (QWidget *focused = QApplication::focusWidget(); focused && !isAncestorOf(focused))
        m_focusBefore = focused;
    // What lies beneath in the stacking order; an overlay raised above stays.
    for (QObject *child : host->children()) {
        // children() follows the stacking order, so the page must be raised first. With the
        // children list, bar, this page, sheet, the loop hides list and bar and leaves sheet
        // alone.
        if (child == this)
            break;
        auto *widget = qobject_cast<QWidget *>(child);
        // Widgets that were already hidden are not recorded, so finish does not show them by
        // mistake. isVisibleTo also works while the host itself is not on screen.
        if (widget && !widget->isWindow() && widget->isVisibleTo(host)) {
            m_covered << widget;
            widget->hide();
        }
    }
}

bool DetailPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void DetailPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The key counts as handled even when the guard holds the page open, so a parent does not
        // act on the same Escape.
        goBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Walks up from the widget, so the innermost page stack wins. From inside a detail page the result
// is that page's host, which makes stacked detail pages siblings rather than nested.
QWidget *detailHostOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // A detail page's context lies on its host: lay the next one there too.
        if (auto *page = qobject_cast<DetailPage *>(w))
            return page->host();
        if (qobject_cast<QStackedWidget *>(w->parentWidget()))
            return w;
    }
    return widget ? widget->window() : nullptr;
}

QList<DetailPage *> detailPagesOver(const QWidget *page)
{
    QList<DetailPage *> pages;
    if (!page)
        return pages;
    for (QObject *child : page->children()) {
        auto *detail = qobject_cast<DetailPage *>(child);
        // A finished page stays a child until its deferred deletion runs, so it has to be left
        // out.
        if (detail && !detail->isFinished())
            pages << detail;
    }
    return pages;
}

void closeDetailPages(QWidget *page)
{
    const QList<DetailPage *> pages = detailPagesOver(page);
    // Top first, as a user going back would.
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        (*it)->dismiss();
}

DetailPage *pushDetailPage(QWidget *context, const QString &title, const DetailPageBuilder &builder,
                           DetailPlacement placement, std::function<void(const std::any &)> onClosed)
{
    if (!context)
        return nullptr;
    QWidget *host = placement == DetailPlacement::Window ? context->window() : detailHostOf(context);
    auto *page = new DetailPage(host, title);
    // Without a builder, or when it returns null, the page opens with its bar only.
    if (builder)
        page->setBody(builder(page));
    const QPointer<QWidget> watched = context;
    QObject::connect(page, &DetailPage::finished, page, [watched, onClosed = std::move(onClosed)](const std::any &value) {
        if (watched && onClosed)
            onClosed(value);
    });
    // The order matters: raise puts the page last among the children, which coverHost relies on,
    // and coverHost notes the old focus before setFocus replaces it.
    page->raise();
    page->show();
    page->coverHost();
    page->setFocus(Qt::OtherFocusReason);
    return page;
}
