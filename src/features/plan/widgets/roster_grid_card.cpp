/*
 * Draws a roster table as a bordered card that is only as large as its rows and days need, with a
 * small chip over it for the code being typed, and a sample cell for a staffing severity. New
 * inputs go through setInputs, which works out whether the rows overflow, builds a snapshot for
 * the grid and then lays out. A resize takes the same layout step and builds again only when
 * scrolling starts or stops. The card paints just the frame; the grid inside draws the rows and
 * takes the keys and the focus.
 */
#include "features/plan/widgets/roster_grid_card.h"

#include "core/models/common_enums.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "features/roster/grid_cell_painter.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kChipHeight = 30;
constexpr int kChipPadding = 10;
constexpr int kChipIcon = 16;
constexpr int kChipGap = 6;
constexpr int kChipOffset = 8;  // from the name column and from the footer
constexpr int kCardRadius = 6;

QFont chipFont(qreal size, int weight = QFont::Normal)
{
    return roleFont(TextRole::BodyMedium, size, weight);
}

const QString &enterHint()
{
    static const QString hint = u"Enter ↵"_s;
    return hint;
}

} // namespace

// --- TypedCodeChip

TypedCodeChip::TypedCodeChip(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"typed-code"_s);
    // The chip lies over the grid's cells, so clicks must pass through it to them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // An explicit hide keeps the chip hidden when its parent is shown; only setCode with a code
    // shows it.
    hide();
}

QString TypedCodeChip::leadOf(const QString &code)
{
    // "7-15" gets "Eigene Zeit ", "F" gets "Kürzel "; an empty code also takes the second branch,
    // so front() is never called on it.
    return !code.isEmpty() && code.front().isDigit() ? u"Eigene Zeit "_s : u"Kürzel "_s;
}

void TypedCodeChip::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    setAccessibleName(code.isEmpty() ? QString() : leadOf(code) + code);
    setVisible(!code.isEmpty());
    // Has to follow the assignment of m_code, from which sizeHint measures.
    resize(sizeHint());
    update();
}

// Adds up the same pieces, fonts and gaps that paintEvent walks through, so a change to one needs
// the same change in the other. Without the texts that is 10 + 16 + 6 + 6 + 10 = 48 px.
QSize TypedCodeChip::sizeHint() const
{
    const qreal width = kChipPadding + kChipIcon + kChipGap + textAdvance(chipFont(13), leadOf(m_code)) +
                        textAdvance(chipFont(13, QFont::DemiBold), m_code) + kChipGap +
                        textAdvance(chipFont(11), enterHint()) + kChipPadding;
    return {int(std::ceil(width)), kChipHeight};
}

void TypedCodeChip::paintEvent(QPaintEvent *)
{
    const RosterColors &c = DesignTokens::of().roster();
    QPainter painter(this);
    DesignTokens::of().cardDecoration(c.plainFill, c.selection, 6).paint(painter, rect());
    qreal x = kChipPadding;
    const qreal top = 0;
    paintIcon(painter, QRectF(x, (kChipHeight - kChipIcon) / 2.0, kChipIcon, kChipIcon), Icon::Keyboard, c.selection);
    x += kChipIcon + kChipGap;
    // Draws one piece of text and moves x to its end, so the order of the calls is the order on
    // screen.
    const auto run = [&](const QString &text, const QFont &font, const QColor &color) {
        const qreal width = textAdvance(font, text);
        drawCentredLine(painter, QRectF(x, top, width, kChipHeight), text, font, color);
        x += width;
    };
    run(leadOf(m_code), chipFont(13), c.nameText);
    run(m_code, chipFont(13, QFont::DemiBold), c.nameText);
    x += kChipGap;
    run(enterHint(), chipFont(11), c.subtitleText);
}

// --- StaffingSample

StaffingSample::StaffingSample(QString label, Severity severity, QWidget *parent)
    : QWidget(parent), m_label(std::move(label)), m_severity(severity)
{
    setAccessibleName(m_label);
}

QSize StaffingSample::sizeHint() const
{
    const RosterMetrics wide = RosterMetrics::wide();
    // As wide as a day column of the wide layout, or wider if the label needs it: a 40 px label
    // asks for at least 48.
    return {std::max(wide.dayWidth, int(std::ceil(textAdvance(chipFont(10, QFont::Bold), m_label))) + 8), 26};
}

void StaffingSample::paintEvent(QPaintEvent *)
{
    const DesignTokens &tokens = DesignTokens::of();
    QPainter painter(this);
    GridCellPainter look;
    look.fill = tokens.severityFill(m_severity);
    look.innerBorder = tokens.severityRing(m_severity);
    look.paint(painter, rect());
    drawCentredLine(painter, rect(), m_label, chipFont(10, QFont::Bold), tokens.severityText(m_severity));
}

// --- RosterGridCard

RosterGridCard::Geometry RosterGridCard::geometryFor(const RosterMetrics &metrics, int personRows, int headingRows,
                                                     int dayColumns, const QSize &space)
{
    Geometry g;
    g.contentHeight = metrics.contentHeight(personRows, headingRows);
    // The 2 is the card's border, one pixel above and one below. Content of 500 px fits a space of
    // 502 but scrolls in 501, where the height of 503 is then cut to 501.
    g.scrolls = g.contentHeight + 2 > space.height();
    const int width = metrics.nameWidth + metrics.diffWidth + dayColumns * metrics.dayWidth + 2;
    // While scrolling the footer's separating line takes one pixel more; the space still caps it.
    const int height = g.contentHeight + 2 + (g.scrolls ? 1 : 0);
    // A negative space counts as 0, since std::clamp needs an upper bound no lower than its lower
    // one.
    g.size = QSize(std::clamp(width, 0, std::max(0, space.width())), std::clamp(height, 0, std::max(0, space.height())));
    return g;
}

RosterGridCard::RosterGridCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"roster-grid-card"_s);
    m_grid = new RosterGridView(this);
    m_chip = new TypedCodeChip(this);
    // Focus given to the card goes to the grid. Not as a focus proxy: a proxy makes the card a Tab stop
    // where the card stands in the focus chain, and Tab would jump from there to the grid, past every
    // row laid out above it.
    setFocusPolicy(Qt::NoFocus);
    updateCornerWedges();
}

namespace {

// Takes the rows as an argument so that setInputs can measure a plan before the grid has a
// snapshot of it.
RosterGridCard::Geometry geometryOfRows(const RosterSnapshotInputs &inputs, const QList<RosterRow> &rows,
                                        const QSize &space)
{
    int headings = 0;
    int people = 0;
    for (const RosterRow &row : rows)
        (row.isHeading() ? headings : people) += 1;
    return RosterGridCard::geometryFor(inputs.metrics, people, headings, int(inputs.days.size()), space);
}

} // namespace

RosterGridCard::Geometry RosterGridCard::geometryIn(const QSize &space) const
{
    // Without a plan the grid's snapshot is not touched, and the card is measured with no rows.
    return geometryOfRows(m_inputs, m_inputs.plan ? m_grid->snapshot()->rows() : QList<RosterRow>(), space);
}

void RosterGridCard::setInputs(RosterSnapshotInputs inputs)
{
    // The overflow in the card's present space, worked out from the rows
    // before the build, so that the layout after it does not build again.
    if (inputs.plan)
        inputs.overflowing = geometryOfRows(inputs, rosterLayout(*inputs.plan, inputs.poolsShown), size()).scrolls;
    // One build per change of what the grid shows: a rebuild of the view
    // for something else (the clock, a focus, a session refresh) keeps it.
    if (m_inputs.plan && inputs == m_inputs)
        return;
    m_inputs = std::move(inputs);
    // Before relayout, which counts the rows of the grid's current snapshot.
    m_grid->setSnapshot(RosterSnapshotBuilder::build(m_inputs));
    relayout();
}

void RosterGridCard::setTypedCode(const QString &code)
{
    // The code goes first: it shows or hides the chip, and placeChip skips a hidden one.
    m_chip->setCode(code);
    placeChip();
}

void RosterGridCard::setKeyHandler(PinnedGridView::KeyHandler handler)
{
    m_grid->setKeyHandler(std::move(handler));
}

QSize RosterGridCard::sizeHint() const
{
    // Measured in practically unlimited space, so the hint is the full table and not the size the
    // card has now.
    return geometryIn(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)).size;
}

void RosterGridCard::relayout()
{
    // The geometry depends on metrics and counts, not on the overflow flag, so one further build
    // below is enough and cannot set off another.
    m_geometry = geometryIn(size());
    // The footer's extra pixel and its separating line belong to the snapshot.
    if (m_inputs.plan && m_geometry.scrolls != m_inputs.overflowing) {
        m_inputs.overflowing = m_geometry.scrolls;
        m_grid->setSnapshot(RosterSnapshotBuilder::build(m_inputs));
    }
    m_cardRect = QRect(QPoint(0, 0), m_geometry.size);
    // Leaves one pixel on each side for the border that the card paints itself.
    m_grid->setGeometry(m_cardRect.adjusted(1, 1, -1, -1));
    placeChip();
    updateGeometry();
    update();
}

void RosterGridCard::placeChip()
{
    // isHidden, unlike !isVisible, is false for a chip that merely waits for its window to be
    // shown, so it is placed in time.
    if (m_chip->isHidden())
        return;
    const QSize chip = m_chip->sizeHint();
    const QRect grid = m_grid->geometry();
    const int x = grid.left() + m_inputs.metrics.nameWidth + kChipOffset;
    // Measured from the end of the rows if they are shorter than the grid. With top 1, height 400,
    // content 300 and a footer of 40, y is 1 + 300 - 40 - 8 - 30 = 223, so the chip ends 8 px
    // above the footer. In a very low grid it stops at the top edge.
    const int y = grid.top() + std::min(grid.height(), m_grid->contentHeight()) - m_grid->footerBand() - kChipOffset -
                  chip.height();
    m_chip->setGeometry(QRect(QPoint(x, std::max(grid.top(), y)), chip));
    m_chip->raise();
}

void RosterGridCard::updateCornerWedges()
{
    const CardDecoration decoration = DesignTokens::of().cardDecoration();
    // The grid sits one pixel inside the border, so its corners have a radius of 5 where the card
    // has 6. The window colour is handed over as a value, which is why changeEvent calls this
    // again for a new palette.
    m_grid->setCornerWedges(kCardRadius - 1, decoration.borderColor, palette().color(QPalette::Window));
}

void RosterGridCard::paintEvent(QPaintEvent *)
{
    if (m_cardRect.isEmpty())
        return;
    QPainter painter(this);
    // Paints m_cardRect and not rect(), as the widget may be larger than the table.
    DesignTokens::of().cardDecoration(std::nullopt, std::nullopt, kCardRadius).paint(painter, m_cardRect);
}

void RosterGridCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void RosterGridCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateCornerWedges();
}

void RosterGridCard::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Passing the reason on lets the grid still tell Tab from a click or a shortcut.
    m_grid->setFocus(event->reason());
}
