/*
 * Builds the block of destructive actions and the list of their consequences. DangerZone stacks a
 * heading over a card and moves the given tiles into that card, which draws its frame and the
 * lines between them. A tile paints its own icon, texts and chevron, and runs its action on a
 * click unless it is busy, when a spinner takes the chevron's place. The card's lines depend on
 * the gap that DangerZone sets between the tiles.
 */
#include "core/widgets/danger_zone.h"

#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/widget_palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QLabel *dangerLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps characters such as "<" in a title or consequence from being taken as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

// The card that holds the tiles, with hairlines between them.
class DangerCard final : public QWidget {
public:
    explicit DangerCard(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const WidgetColors &c = widgetColors();
        QPainter painter(this);
        DesignTokens::of().cardDecoration(c.white, c.roseBorder).paint(painter, QRectF(rect()));
        // Direct children come in the order they were parented, which is the order of the tiles
        // from top to bottom. The loop starts at the second, since the first has no line above it.
        const auto tiles = findChildren<DangerTile *>(Qt::FindDirectChildrenOnly);
        for (int i = 1; i < tiles.size(); ++i)
            painter.fillRect(QRect(1, tiles.at(i)->geometry().top() - 1, width() - 2, 1), c.divider);
    }
};

// A dot of 5 pixels at x = 2 in a box 17 wide leaves 10 pixels before the text; its offset of 8
// from the top sets it lower, beside the first line of text.
class ConsequenceDot final : public QWidget {
public:
    explicit ConsequenceDot(QWidget *parent) : QWidget(parent) { setFixedSize(17, 13); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(widgetColors().slate);
        painter.drawEllipse(QRectF(2, 8, 5, 5));
    }
};

} // namespace

DangerTile::DangerTile(Icon icon, const QString &title, const QString &subtitle, std::function<void()> onTap,
                       bool busy, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_subtitle(subtitle), m_onTap(std::move(onTap)), m_busy(busy),
      m_spinner(new BusyRing({.size = 20}, this))
{
    setObjectName(QStringLiteral("danger-tile"));
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button stays enabled while busy and still emits clicked(), so the state is checked at
    // the moment of the click. An empty action is allowed and does nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_busy && m_onTap)
            m_onTap();
    });
    // m_busy is already set; this call brings the cursor and the spinner's visibility in line with
    // it.
    setBusy(busy);
}

void DangerTile::setBusy(bool busy)
{
    m_busy = busy;
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_spinner->setVisible(busy);
    update();
}

void DangerTile::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Where the chevron stands while idle.
    m_spinner->move(width() - 16 - 20, qRound(height() / 2.0 - 10));
}

QSize DangerTile::sizeHint() const
{
    // With the fixed vertical size policy this is the height a layout gives the tile: 48 for a
    // title alone, 64 with a subtitle.
    return {320, m_subtitle.isEmpty() ? 48 : 64};
}

void DangerTile::paintEvent(QPaintEvent *)
{
    const WidgetColors &c = widgetColors();
    const DesignTokens &t = DesignTokens::of();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_busy && underMouse())
        painter.fillRect(rect().adjusted(1, 1, -1, -1), t.hoverOverlay());
    if (!m_busy)
        paintFocusRing(painter, *this, DesignTokens::kRadius);
    const qreal mid = height() / 2.0;
    paintIcon(painter, QRectF(16, mid - 12, 24, 24), m_icon, c.darkRed);

    // The text starts after the icon and its margins at 56 and ends 52 before the right edge,
    // which leaves 212 pixels in a tile 320 wide.
    const qreal textLeft = 16 + 24 + 16;
    const qreal textRight = width() - 16 - 24 - 12;
    const QFont titleFont = roleFont(TextRole::BodyMedium, 14, 600);
    const QFont subtitleFont = t.textStyle(TextRole::BodySmall).font();
    painter.setFont(titleFont);
    painter.setPen(c.darkRed);
    // With a subtitle the two lines meet in the middle: at a height of 64 the title takes 12 to 32
    // and the subtitle 32 to 52. Alone, the title is centred in the full height.
    const QRectF titleBox(textLeft, m_subtitle.isEmpty() ? 0 : mid - 20, textRight - textLeft,
                          m_subtitle.isEmpty() ? height() : 20);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(titleBox.width())));
    if (!m_subtitle.isEmpty()) {
        painter.setFont(subtitleFont);
        painter.setPen(c.slate);
        const QRectF subtitleBox(textLeft, mid, textRight - textLeft, 20);
        painter.drawText(subtitleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(m_subtitle, Qt::ElideRight, int(subtitleBox.width())));
    }
    const QRectF end(width() - 16 - 20, mid - 10, 20, 20);
    if (!m_busy)
        paintIcon(painter, end, Icon::ChevronRight, c.slate);
}

DangerZone::DangerZone(const QString &title, const QList<DangerTile *> &tiles, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("danger-zone"));
    const WidgetColors &c = widgetColors();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *heading = dangerLabel(title, roleFont(TextRole::LabelLarge, 13, 600), c.darkRed, this);
    heading->setObjectName(QStringLiteral("danger-zone-title"));
    heading->setAccessibleName(title);
    heading->setContentsMargins(DesignTokens::kSpaceXxs, 0, 0, 0);
    layout->addWidget(heading);
    layout->addSpacing(DesignTokens::kSpaceS);
    auto *card = new DangerCard(this);
    auto *cardLayout = new QVBoxLayout(card);
    // The margin keeps the tiles off the card's border, which they would otherwise paint over as
    // its children.
    cardLayout->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                                   DesignTokens::kLineWidth);
    cardLayout->setSpacing(DesignTokens::kLineWidth);  // the card shows through as lines
    for (DangerTile *tile : tiles) {
        // The card owns the tiles from here on, and its paintEvent() finds them as direct
        // children. No entry of the list may be null.
        tile->setParent(card);
        cardLayout->addWidget(tile);
    }
    layout->addWidget(card);
}

ConsequenceList::ConsequenceList(const QStringList &texts, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("consequence-list"));
    const WidgetColors &c = widgetColors();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DesignTokens::kSpaceXsS);
    for (const QString &text : texts) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        // Aligned to the top, so the dot stays at the first line when a long text wraps.
        row->addWidget(new ConsequenceDot(this), 0, Qt::AlignTop);
        // The stretch gives the label all the width the dot leaves, and the text wraps within it.
        row->addWidget(dangerLabel(text, DesignTokens::of().textStyle(TextRole::BodyMedium).font(), c.inkSoft, this), 1);
        layout->addLayout(row);
    }
}
