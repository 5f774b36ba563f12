/*
 * Draws one page with the pill styles, the busy rings and the dividers. Small builder functions
 * each return a widget for one section, and renderPage() stacks these sections and turns the whole
 * into an image. The controls take their colours from the current theme when they are built, so
 * the page shows the theme in force at that moment. No providers or sample data are involved.
 */
#include "gallery/small_controls_gallery.h"

#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/divider.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/pill.h"
#include "core/widgets/widget_palette.h"

#include <QBoxLayout>
#include <QLabel>

#include <memory>

namespace {

// Puts the widgets in a wrapping row, so that they break onto a new line on a narrow page. The
// margins are zeroed to line the row up with its caption.
QWidget *flowOf(const QList<QWidget *> &widgets)
{
    auto *box = new QWidget;
    auto *flow = new FlowLayout(8, 8, box);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        flow->addWidget(widget);
    return box;
}

// Pairs a tone with the word shown on its pill, so the rows can be compared across styles by the
// same text.
struct NamedTone {
    QString text;
    PillTone tone;
};

// Mixes the ready-made soft and outlined tones with ones written out as fill, text and border. A
// default QColor() is invalid and marks a part that is left out: "Freigegeben" has no border
// colour and "Abgeschlossen" no fill.
QList<NamedTone> tones()
{
    const WidgetColors &c = widgetColors();
    const DesignTokens &t = DesignTokens::of();
    return {
        {QStringLiteral("Schreibt"), PillTone::soft(c.brandBlue)},
        {QStringLiteral("In Prüfung"), PillTone::outlined(c.amber)},
        {QStringLiteral("Freigegeben"), {c.green, t.textOnAccent(), QColor()}},
        {QStringLiteral("Abgeschlossen"), {QColor(), c.closedText, c.grey}},
        {QStringLiteral("Krank"), {c.sickPillFill, c.sickPillText, c.sickPillBorder}},
        {QStringLiteral("Verstoß"), PillTone::soft(c.red)},
    };
}

// Builds one new pill per tone in the given style, six in a row. The widgets are made afresh on
// each call because a widget can sit in one place only.
QWidget *pillRow(PillStyle style, std::optional<Icon> icon = std::nullopt, PillOutline outline = PillOutline::Solid)
{
    QList<QWidget *> pills;
    // Designated initialisers must follow the order in which the fields are declared, so a new
    // option has to go in at its place.
    for (const NamedTone &tone : tones())
        pills << new Pill({.text = tone.text, .tone = tone.tone, .style = style, .icon = icon, .outline = outline});
    return flowOf(pills);
}

// Sets a small caption above the body. The returned box carries both, so the caller has a single
// widget to place.
QWidget *labelled(const QString &label, QWidget *body)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new QLabel(label);
    caption->setFont(DesignTokens::of().textStyle(TextRole::LabelMedium).font());
    column->addWidget(caption);
    column->addWidget(body);
    return box;
}

QWidget *stylesSection()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(labelled(QStringLiteral("Chip"), pillRow(PillStyle::Chip)));
    column->addWidget(labelled(QStringLiteral("Tag, mit Symbol"), pillRow(PillStyle::Tag, Icon::Warning)));
    column->addWidget(labelled(QStringLiteral("Badge"), pillRow(PillStyle::Badge)));
    column->addWidget(labelled(QStringLiteral("Status"), pillRow(PillStyle::Status)));
    // The outline is the third parameter, so the icon before it must be passed as empty.
    column->addWidget(
        labelled(QStringLiteral("Status, gestrichelt"), pillRow(PillStyle::Status, std::nullopt, PillOutline::Dashed)));
    // A pill with too little room ends in an ellipsis.
    auto *cut = new Pill({.text = QStringLiteral("Station 3B Innere Medizin und Kardiologie"),
                          .tone = PillTone::soft(widgetColors().slate),
                          .style = PillStyle::Tag,
                          .icon = Icon::Info});
    // The limit has to stay below the natural width of icon and text; with more room nothing would
    // be cut and the sample would show an ordinary pill.
    cut->setMaximumWidth(160);
    column->addWidget(labelled(QStringLiteral("Gekürzt"), cut));
    return body;
}

// The last ring repeats size and inset of the second and changes only the colour, so the two can
// be compared directly; the third shows a larger ring with its own line width.
QWidget *ringsSection()
{
    QList<QWidget *> rings{new BusyRing({.size = 16}), new BusyRing({.size = 20, .inset = 3}),
                           new BusyRing({.size = 34, .inset = 3, .lineWidth = 3.5}),
                           new BusyRing({.size = 20, .inset = 3, .color = widgetColors().slate})};
    return flowOf(rings);
}

QWidget *dividersSection()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new QLabel(QStringLiteral("Oben")));
    column->addWidget(divider(Qt::Horizontal));
    // A vertical divider needs neighbours to its left and right, hence the inner row. The stretch
    // at its end keeps the three widgets together at the left.
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("Links")));
    row->addWidget(divider(Qt::Vertical));
    row->addWidget(new QLabel(QStringLiteral("Rechts")));
    row->addStretch(1);
    column->addLayout(row);
    // The same divider with a given colour in place of its default.
    column->addWidget(divider(Qt::Horizontal, {.color = widgetColors().border}));
    column->addWidget(new QLabel(QStringLiteral("Unten")));
    return body;
}

QImage renderPage(const QString &page, QSize windowSize)
{
    // This name must equal the one in registerSmallControlsGalleryPages(). If only one of them is
    // changed, the registered page yields a null image.
    if (page != QStringLiteral("small-controls"))
        return {};
    QVBoxLayout *layout = nullptr;
    const std::unique_ptr<QWidget> content(galleryPage(QStringLiteral("Pills, Ring und Trennlinie"), &layout));
    layout->addWidget(gallerySection(QStringLiteral("Pills"), stylesSection()));
    layout->addWidget(gallerySection(QStringLiteral("Ladering"), ringsSection()));
    layout->addWidget(gallerySection(QStringLiteral("Trennlinien"), dividersSection()));
    layout->addStretch(1);
    return renderGalleryContent(content.get(), windowSize);  // still: the rings at rest
}

} // namespace

void registerSmallControlsGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, {QStringLiteral("small-controls")}, renderPage);
}
