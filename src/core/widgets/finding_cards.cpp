/*
 * Builds the views of a finding from one shared block, FindingContent, which stacks the pill and
 * title, meta line, message and source. FindingCard frames that block without person or date,
 * while FindingTile makes it a button with hover, focus ring and a line below. FindingCardList
 * sorts its findings and adds a card for each. Texts and layout are set once in the constructors,
 * so a changed finding needs a new widget; the paint methods draw only the background and marks.
 */
#include "core/widgets/finding_cards.h"

#include "core/format/formatters.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/theme/text_color.h"
#include "core/widgets/measured_label.h"
#include "core/widgets/pill.h"
#include "core/widgets/severity_marks.h"
#include "core/widgets/widget_palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Leaves room at the tile's lower edge, where its paintEvent draws the one-pixel line.
constexpr int kFindingCardBottomPadding = 11;

QLabel *findingLabel(const QString &text, const QFont &font, const QColor &color, const QString &name, QWidget *parent)
{
    auto *label = new MeasuredLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

} // namespace

// Optional parts add their spacing together with their label, so a missing one leaves no gap.
// dense takes one pixel off two fonts: title 14 to 13, message 13 to 12.
FindingContent::FindingContent(const Finding &finding, const std::optional<QString> &personName, bool showDate,
                               bool dense, QWidget *parent)
    : QWidget(parent)
{
    const DesignTokens &t = DesignTokens::of();
    const WidgetColors &c = widgetColors();
    // Lets presses fall through the block and its labels to the parent, so a click on the text of
    // a FindingTile reaches the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(DesignTokens::kSpaceS);
    // Top alignment keeps the pill at the first line when the title is taller; the title's stretch
    // of 1 gives it the remaining width.
    row->addWidget(severityPill(finding.severity, finding.ruleId, this), 0, Qt::AlignTop);
    const TextStyle titleStyle = t.textStyle(TextRole::TitleSmall).withPixelSize(dense ? 13 : 14).withWeight(700);
    row->addWidget(findingLabel(finding.title, titleStyle.font(), c.ink, QStringLiteral("finding-title"), this), 1);
    layout->addLayout(row);

    const TextStyle small = t.textStyle(TextRole::BodySmall);
    const QString meta = metaLine(finding, personName, showDate);
    if (!meta.isEmpty()) {
        layout->addSpacing(DesignTokens::kSpaceXs);
        // The colour is an optional read without a check: the BodySmall style has to carry one,
        // here and for the source below.
        layout->addWidget(findingLabel(meta, small.font(), *small.color, QStringLiteral("finding-meta"), this));
    }
    if (!finding.message.isEmpty()) {
        layout->addSpacing(DesignTokens::kSpaceXsS);
        const QFont font = t.textStyle(TextRole::BodyMedium).withPixelSize(dense ? 12 : 13).font();
        layout->addWidget(findingLabel(finding.message, font, c.inkSoft, QStringLiteral("finding-message"), this));
    }
    if (finding.source && !finding.source->isEmpty()) {
        layout->addSpacing(DesignTokens::kSpaceXsS);
        layout->addWidget(findingLabel(QStringLiteral("Quelle: ") + *finding.source, small.font(), *small.color,
                                       QStringLiteral("finding-source"), this));
    }
}

// Joining a list puts the separator only between parts that exist: a name alone gives "Anna Huber"
// with no trailing dot. An empty name counts as none, and a finding without a date is skipped even
// when showDate is set.
QString FindingContent::metaLine(const Finding &finding, const std::optional<QString> &personName, bool showDate)
{
    QStringList parts;
    if (personName && !personName->isEmpty())
        parts << *personName;
    if (showDate && finding.date)
        parts << formatDateWithWeekday(*finding.date);
    return parts.join(QStringLiteral(" · "));
}

FindingCard::FindingCard(const Finding &finding, bool dense, QWidget *parent)
    : QWidget(parent), m_severity(finding.severity)
{
    setObjectName(QStringLiteral("finding-card"));
    setAccessibleName(enumLabel(finding.severity));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM,
                               DesignTokens::kSpaceM);
    layout->addWidget(new FindingContent(finding, std::nullopt, false, dense, this));
}

// Only a violation gets the rose fill and border; the other severities share the white card, so
// there the pill alone tells them apart.
void FindingCard::paintEvent(QPaintEvent *)
{
    const WidgetColors &c = widgetColors();
    QPainter painter(this);
    const bool violation = m_severity == Severity::Violation;
    DesignTokens::of()
        .cardDecoration(violation ? c.roseTint : c.white, violation ? c.roseBorder : c.divider)
        .paint(painter, QRectF(rect()));
}

FindingTile::FindingTile(const Finding &finding, const std::optional<QString> &personName, bool showDate,
                         std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("finding-tile"));
    setAccessibleName(enumLabel(finding.severity) + QStringLiteral(": ") + finding.title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceSM, DesignTokens::kSpaceL,
                               kFindingCardBottomPadding);
    layout->addWidget(new FindingContent(finding, personName, showDate, true, this));
    // Without a handler nothing is connected, because calling an empty std::function would throw
    // on the first click.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

QSize FindingTile::sizeHint() const
{
    return layout()->sizeHint();
}

QSize FindingTile::minimumSizeHint() const
{
    return layout()->minimumSize();
}

// The layout's answer already contains the tile's paddings, so nothing is added here.
int FindingTile::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void FindingTile::paintEvent(QPaintEvent *)
{
    const WidgetColors &c = widgetColors();
    QPainter painter(this);
    // The overlay goes first, so the line and the focus ring stay visible on top of it. isDown
    // keeps it while the tile is pressed.
    if (underMouse() || isDown())
        painter.fillRect(rect(), DesignTokens::of().hoverOverlay());
    // The last pixel row: a tile 60 high draws it at y 59, inside the bottom padding and clear of
    // the text.
    painter.fillRect(QRect(0, height() - 1, width(), 1), c.divider);
    paintFocusRing(painter, *this, DesignTokens::kRadiusSmall);
}

// Sorts its own copy, so the caller's list keeps its order. A higher rank comes first: ranks 1, 3,
// 2, 3 become 3, 3, 2, 1, the two 3s in their former order.
QList<Finding> sortedBySeverity(QList<Finding> findings)
{
    std::ranges::stable_sort(findings, std::greater<>(), [](const Finding &f) { return severityRank(f.severity); });
    return findings;
}

FindingCardList::FindingCardList(const QList<Finding> &findings, const QString &emptyText, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("finding-card-list"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceSM);
    if (findings.isEmpty()) {
        const QFont font = DesignTokens::of().textStyle(TextRole::BodyMedium).withPixelSize(13).font();
        column->addWidget(findingLabel(emptyText, font, widgetColors().greenText, QStringLiteral("findings-empty"), this));
        // Leaves the column with just the text, which took the place of the cards.
        return;
    }
    for (const Finding &finding : sortedBySeverity(findings))
        column->addWidget(new FindingCard(finding, false, this));
}
