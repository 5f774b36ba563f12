/*
 * Keeps a pushed page in step with state held by its owner. push() wraps the callbacks in a
 * widget, and refresh() asks them for content, swapping the shown widget only when a different one
 * comes back. A null answer empties the page and starts its dismissal, after which further
 * refreshes do nothing.
 */
#include "features/admin/widgets/live_detail_page.h"

#include <QTimer>
#include <QVBoxLayout>

#include <utility>

LiveDetailPage::LiveDetailPage(LiveDetailContent content) : m_source(std::move(content)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("live-detail-page"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

LiveDetailPage *LiveDetailPage::push(QWidget *context, LiveDetailContent content, DetailPlacement placement)
{
    // Title and onClosed are taken out first, since the builder below moves content away.
    const QString title = content.title ? content.title() : QString();
    std::function<void()> onClosed = content.onClosed;
    LiveDetailPage *live = nullptr;
    pushDetailPage(context, title, [&](DetailPage *page) {
        live = new LiveDetailPage(std::move(content));
        live->m_page = page;
        live->refresh();
        return live;
    }, placement, [onClosed](const std::any &) {
        if (onClosed)
            onClosed();
    });
    return live;
}

void LiveDetailPage::refresh()
{
    if (m_closing || !m_page || m_page->isFinished())
        return;
    QWidget *next = m_source.content ? m_source.content(m_content) : nullptr;
    if (next != m_content) {
        if (m_content) {
            m_column->removeWidget(m_content);
            m_content->hide();
            m_content->deleteLater();
        }
        m_content = next;
        if (next) {
            next->setParent(this);
            m_column->addWidget(next, 1);
            next->show();
        }
    }
    if (!next) {
        // Not while the owner's change is still being handled.
        m_closing = true;
        // The page is the timer's context, so the call is dropped if the page is destroyed before
        // the event loop gets to it.
        QTimer::singleShot(0, m_page, [page = m_page] {
            if (page)
                page->dismiss();
        });
        return;
    }
    if (m_source.title)
        m_page->setTitle(m_source.title());
}
