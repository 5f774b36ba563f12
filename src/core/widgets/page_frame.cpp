/*
 * Nests three widgets: the frame, a host that fills it directly or through a scroll area, and the
 * column that callers fill through its own layout. A private layout on the host works out the
 * column's rectangle from the available width, the margins, the greatest width and the placement.
 * Size hints, height for width and the final geometry all rest on the same margins, so the height
 * asked for matches the column that is placed.
 */
#include "core/widgets/page_frame.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"

#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Places its one item, the column, by the frame's rule. A layout rather than
// margins set on resize, so the column's height for its width is right in
// the same pass.
class PageColumnLayout final : public QLayout {
public:
    PageColumnLayout(QWidget *host, PageFrame::Placement placement, QMargins margins, int columnWidth)
        : QLayout(host), m_placement(placement), m_margins(margins), m_columnWidth(columnWidth)
    {
        // The page margins are kept in m_margins and worked in by grown() and columnRect(); the
        // layout's own stay zero.
        setContentsMargins(0, 0, 0, 0);
    }
    // Frees the layout item only; the column widget belongs to the host.
    ~PageColumnLayout() override { delete m_item; }

    // There is a single slot: a second item replaces the first and deletes it.
    void addItem(QLayoutItem *item) override
    {
        delete m_item;
        m_item = item;
    }
    [[nodiscard]] int count() const override { return m_item ? 1 : 0; }
    [[nodiscard]] QLayoutItem *itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    [[nodiscard]] QLayoutItem *takeAt(int index) override
    {
        if (index != 0 || !m_item)
            return nullptr;
        // Empties the slot and passes ownership to the caller, so the destructor will not delete
        // the item again.
        return std::exchange(m_item, nullptr);
    }

    [[nodiscard]] QSize sizeHint() const override { return grown(m_item ? m_item->sizeHint() : QSize()); }
    [[nodiscard]] QSize minimumSize() const override { return grown(m_item ? m_item->minimumSize() : QSize()); }
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    [[nodiscard]] bool hasHeightForWidth() const override { return m_item && m_item->hasHeightForWidth(); }
    // Needs an item, which hasHeightForWidth() reports first. The height is asked for the column's
    // width, not the host's, as wrapped text grows taller in the narrower column.
    [[nodiscard]] int heightForWidth(int width) const override
    {
        return m_item->heightForWidth(columnRect(QRect(0, 0, width, 0)).width()) + m_margins.top() + m_margins.bottom();
    }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        if (m_item)
            m_item->setGeometry(columnRect(rect));
    }

private:
    [[nodiscard]] QSize grown(QSize size) const
    {
        // An invalid QSize is -1 by -1; raising it to zero first makes an empty layout exactly as
        // large as its margins.
        return size.expandedTo(QSize(0, 0)).grownBy(m_margins);
    }

    // With margins of 16 at the sides and a column width of 600, a 1000 px host has room for 968:
    // centred, the column starts at 16 + 184 = 200, at the start it begins at 16. In a 400 px host
    // it takes all 368. Wideness is asked on each call, so the placement can change with the
    // window.
    [[nodiscard]] QRect columnRect(const QRect &rect) const
    {
        const int room = std::max(0, rect.width() - m_margins.left() - m_margins.right());
        const int width = std::min(room, m_columnWidth);
        const bool atStart = m_placement == PageFrame::Placement::StartWhenWide && isWide(parentWidget());
        const int left = rect.x() + m_margins.left() + (atStart ? 0 : (room - width) / 2);
        return {left, rect.y() + m_margins.top(), width,
                std::max(0, rect.height() - m_margins.top() - m_margins.bottom())};
    }

    PageFrame::Placement m_placement;
    QMargins m_margins;
    int m_columnWidth;
    QLayoutItem *m_item = nullptr;
};

} // namespace

PageFrame::PageFrame(QWidget *parent) : PageFrame(Options{}, parent) {}

PageFrame::PageFrame(Options options, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page-frame"));
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("page-frame-host"));
    m_column = new QWidget(host);
    m_column->setObjectName(QStringLiteral("page-column"));
    const int columnWidth = options.columnWidth > 0 ? options.columnWidth : DesignTokens::kPageColumnWidth;
    m_column->setMaximumWidth(columnWidth);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    auto *placing = new PageColumnLayout(host, options.placement, options.margins, columnWidth);
    placing->addWidget(m_column);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The host was created without a parent; it goes to the scroll area helper or becomes a child
    // of this frame.
    if (options.scrolls) {
        m_scroll = verticalScrollArea(host, this);
        outer->addWidget(m_scroll);
    } else {
        host->setParent(this);
        outer->addWidget(host);
    }
}

QMargins PageFrame::pageMargins()
{
    return {DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceXl};
}
