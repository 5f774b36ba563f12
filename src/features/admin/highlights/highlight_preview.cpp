/*
 * Turns a highlight rule into a line of German text and into small plan cells drawn with the
 * roster's own cell painter, chip and badges. Text and cells start from the same rule:
 * describeHighlight also supplies a rule cell's accessible name, and the static paint functions do
 * the drawing that the paintEvent handlers ask for. A cell keeps its rule, code and colour from
 * construction on, so a changed rule needs a new cell. The sample widget puts a finished cell into
 * a frame under a caption.
 */
#include "features/admin/highlights/highlight_preview.h"

#include "core/models/common_enums.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/severity_marks.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/sick_marks.h"
#include "features/admin/widgets/color_palette_picker.h"
#include "features/roster/grid_cell_painter.h"
#include "features/roster/roster_cell_style.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr qreal kBadgeSide = 10;
constexpr qreal kBadgeTextSize = 7.5;

// The base that rule cells and the violation cell share: a fill and grid lines at the right and
// bottom edges. Callers add stripes and outline to the returned look before they paint it.
GridCellPainter cellBackground(const QColor &fill)
{
    const RosterColors &c = DesignTokens::of().roster();
    GridCellPainter look{.fill = fill};
    look.rightEdge = c.line;
    look.bottomEdge = c.line;
    return look;
}

void paintChip(QPainter &painter, const QRectF &area, const QString &code, const QColor &color)
{
    ShiftChipData chip;
    chip.code = code;
    chip.color = color;
    chip.size = ShiftChipSize::Small;
    chip.paint(painter, area);
}

} // namespace

QString highlightColorName(const QString &color)
{
    if (const std::optional<QString> name = paletteColorName(color))
        return name->toLower();
    return color.toUpper();
}

// Collects the parts in the fixed order ring, hatch, badge and joins them with a middle dot. With
// red for both colours, a SickFree rule without a ring but with a dashed hatch gives "Streifen rot
// strichliert · „K“ rot".
QString describeHighlight(const HighlightRuleDto &rule)
{
    QStringList parts;
    if (rule.ringStyle != LineStyle::None)
        parts << QStringLiteral("Rahmen ") + highlightColorName(rule.ringColor)
                     + (rule.ringStyle == LineStyle::Dashed ? QStringLiteral(" strichliert") : QString());
    if (rule.hatchStyle != LineStyle::None)
        parts << QStringLiteral("Streifen ") + highlightColorName(rule.hatchColor)
                     + (rule.hatchStyle == LineStyle::Dashed ? QStringLiteral(" strichliert") : QString());
    // The "K" of a sick free day always takes the ring's colour, ring or not.
    if (rule.kind == HighlightKind::SickFree)
        parts << QStringLiteral("„K“ ") + highlightColorName(rule.ringColor);
    else if (rule.badge)
        parts << QStringLiteral("„") + highlightKindMarker(rule.kind) + QStringLiteral("“");
    if (parts.isEmpty())
        return QStringLiteral("Nur der Eintrag selbst");
    return parts.join(QStringLiteral(" · "));
}

HighlightPreviewCell::HighlightPreviewCell(HighlightRuleDto rule, QString code, std::optional<QColor> chipColor,
                                           QWidget *parent)
    : QWidget(parent), m_rule(std::move(rule)), m_code(std::move(code)), m_chipColor(std::move(chipColor))
{
    setObjectName(QStringLiteral("highlight-preview-cell"));
    setFixedSize(kHighlightPreviewSize);
    // Reads the member, because the parameter of the same meaning has already been moved from.
    setAccessibleName(describeHighlight(m_rule));
}

// Makes the same choice as paint: SickFree takes the ring's colour even if a chip colour was
// passed in, other kinds take the passed colour or else the scheme's primary. Change both
// together, or this no longer reports what is painted.
QColor HighlightPreviewCell::chipColor() const
{
    if (m_rule.kind == HighlightKind::SickFree)
        return parseHexColor(m_rule.ringColor);
    return m_chipColor ? *m_chipColor : DesignTokens::of(this).scheme().primary;
}

// Paints in layers: background with stripes and outline, then the chip, then the badge. The badge
// has to come last, or the chip could cover it.
void HighlightPreviewCell::paint(QPainter &painter, const QRectF &cell, const HighlightRuleDto &rule,
                                 const QString &code, const std::optional<QColor> &chipColor)
{
    const DesignTokens &tokens = DesignTokens::of();
    GridCellPainter look = cellBackground(tokens.roster().plainFill);
    const HighlightMarks marks = HighlightMarks::of(rule);
    look.stripes = marks.stripes;
    look.dashedStripes = marks.dashedStripes;
    look.outline = marks.ring;
    look.dashedOutline = marks.dashedRing;
    look.paint(painter, cell);

    const QRectF inner = look.innerRect(cell);
    const QColor ringColor = parseHexColor(rule.ringColor);
    const bool sickFree = rule.kind == HighlightKind::SickFree;
    paintChip(painter, inner, code,
              sickFree ? ringColor : chipColor ? *chipColor : tokens.scheme().primary);

    // SickFree stops here even with badge set: its chip, already painted in the ring's colour, is
    // the mark.
    if (!rule.badge || sickFree)
        return;
    if (rule.kind == HighlightKind::SickDuty) {
        // A square of 10 by 10, set in by 2 from the inner corner: with that corner at (1, 1) it
        // spans 3 to 13 both ways.
        SickCornerBadge::paint(painter, QRectF(inner.left() + 2, inner.top() + 2, kBadgeSide, kBadgeSide), ringColor);
        return;
    }
    // Line height 1: the line is exactly as high as the font's size.
    const QRectF line(inner.left(), inner.top() + 1, inner.width(), kBadgeTextSize);
    drawCentredLine(painter, line, highlightKindMarker(rule.kind), roleFont(TextRole::LabelSmall, kBadgeTextSize, 800),
                    ringColor);
}

void HighlightPreviewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(rect()), m_rule, m_code, m_rule.kind == HighlightKind::SickFree ? std::nullopt : m_chipColor);
}

ViolationPreviewCell::ViolationPreviewCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("highlight-violation-cell"));
    setFixedSize(kHighlightPreviewSize);
    setAccessibleName(QStringLiteral("Regelverstoß"));
}

// The counterpart of HighlightPreviewCell::paint without a rule: fill and ring come from the
// theme's Violation severity, with the plain roster fill where the theme names none.
void ViolationPreviewCell::paint(QPainter &painter, const QRectF &cell)
{
    const DesignTokens &tokens = DesignTokens::of();
    GridCellPainter look = cellBackground(tokens.cellFill(Severity::Violation).value_or(tokens.roster().plainFill));
    look.outline = tokens.cellRing(Severity::Violation);
    look.paint(painter, cell);
    const QRectF inner = look.innerRect(cell);
    paintChip(painter, inner, QStringLiteral("HD"), tokens.scheme().primary);
    // QRectF::right() is left plus width, so an inner rectangle from x 0 to 44 puts the badge at
    // 32 to 42.
    ViolationBadge::paint(painter, QRectF(inner.right() - 2 - kBadgeSide, inner.top() + 1, kBadgeSide, kBadgeSide));
}

void ViolationPreviewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(rect()));
}

// The cell must not be null and becomes a child of the box, which deletes it; the caller only
// keeps a borrowed pointer.
HighlightPreviewSample::HighlightPreviewSample(const QString &caption, QWidget *cell, QWidget *parent)
    : QWidget(parent), m_caption(caption), m_cell(cell)
{
    setObjectName(QStringLiteral("highlight-preview-sample"));
    const DesignTokens &t = DesignTokens::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    auto *label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("highlight-preview-caption"));
    label->setTextFormat(Qt::PlainText);  // a shift type's code
    label->setFont(t.textStyle(TextRole::LabelSmall).font(label->font()));
    setTextColor(label, t.textSecondary());
    column->addWidget(label);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("highlight-preview-box"));
    setBoxLook(box, t.cardDecoration(t.canvas(), t.border(), DesignTokens::kRadiusSmall));
    auto *inside = new QVBoxLayout(box);
    inside->setContentsMargins(DesignTokens::kSpaceXsS, DesignTokens::kSpaceXsS, DesignTokens::kSpaceXsS,
                               DesignTokens::kSpaceXsS);
    cell->setParent(box);
    inside->addWidget(cell, 0, Qt::AlignCenter);
    // Aligned left, so the box stays as wide as its cell needs instead of filling the column.
    column->addWidget(box, 0, Qt::AlignLeft);
}
