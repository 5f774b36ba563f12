/*
 * Builds one page of administration controls in fixed sample states and returns it as an image.
 * Each section function creates its own widgets and boxes them with the small layout helpers;
 * buildAdminKit gives the boxes titles and arranges them in one or two columns by width. The
 * render function checks the name, asks for reduced motion, shows the page, grows it to the height
 * its content needs and grabs it, running the event loop in between so that layouts settle. Qt
 * parents own the widgets, so the unique_ptr on the page frees the tree.
 */
#include "gallery/admin_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/skeletons.h"
#include "features/admin/widgets/admin_card.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "features/admin/widgets/color_palette_picker.h"
#include "core/widgets/form_pane.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"
#include "features/admin/widgets/tag_chip.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// The layout already belongs to box when the widgets are added, so each of them becomes a child of
// box. Callers pass fresh widgets without a parent and do not delete them.
QWidget *column(const QList<QWidget *> &widgets, int spacing = 10)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return box;
}

QWidget *flow(const QList<QWidget *> &widgets)
{
    auto *box = new QWidget;
    auto *layout = new FlowLayout(8, 8, box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return box;
}

// Puts the widget into a box of the given width instead of fixing the widget itself, so its own
// size limits stay as its class set them. The sections use it to show a control in a narrow place,
// such as a header in 320 px, on a page of any width.
QWidget *fixedWidth(QWidget *widget, int width)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setParent(box);
    layout->addWidget(widget);
    box->setFixedWidth(width);
    return box;
}

// Only the presence of a handler matters for the picture, so the one set here is empty. With
// action false none is set, which shows the button with nothing to do. Busy is set last and can be
// combined with either case.
BusyButton *busyButton(const QString &label, std::optional<Icon> icon, bool action, bool busy)
{
    auto *button = new BusyButton(label, icon);
    if (action)
        button->setAction([] {});
    button->setBusy(busy);
    return button;
}

QWidget *headersSection()
{
    auto *plus = new QPushButton(QStringLiteral("Neue Station"));
    auto *wide = new SectionHeader(QStringLiteral("Stationen"), QStringLiteral("Stationen anlegen, umbenennen und löschen"),
                                   {busyButton(QStringLiteral("Neue Station"), Icon::Add, true, false)});
    auto *narrow = new SectionHeader(QStringLiteral("Dienstarten"), QStringLiteral("Kürzel, Zeiten, Farben und Abwesenheiten"),
                                     {plus, new QPushButton(QStringLiteral("Sortieren"))});
    // The box keeps the second header at 320 px even on a wide page, so one image shows the roomy
    // and the tight form together.
    return column({wide, fixedWidth(narrow, 320), new FormGroupTitle(QStringLiteral("Arbeitszeit"),
                                                                      QStringLiteral("Wochenstunden und Tageslimit"))});
}

QWidget *noticesSection()
{
    return column({new NoticeBox(QStringLiteral("Die Änderungen gelten ab dem nächsten Plan."), NoticeTone::Info),
                   new NoticeBox(QStringLiteral("Zwei Personen haben noch kein Geschlecht angegeben."), NoticeTone::Warning,
                                 QStringLiteral("Profil unvollständig")),
                   new NoticeBox(QStringLiteral("Die Buchungen konnten nicht geladen werden."), NoticeTone::Violation),
                   new NoticeBox(QStringLiteral("Code per E-Mail verschickt."), NoticeTone::Success, {}, Icon::Mail)});
}

QWidget *tagsAndButtonsSection()
{
    // The last chip has 130 px for a label much longer than that, to show what a chip does when
    // its text does not fit.
    auto *tags = flow({tagChip(QStringLiteral("Eingeladen")),
                      tagChip(QStringLiteral("Stations-Admin"), QColor(0x1E7FE6), Icon::Verified),
                      outlinedTagChip(QStringLiteral("Aktiv"), QColor(0x1B6A3C)),
                      fixedWidth(tagChip(QStringLiteral("Diplomierte Gesundheits- und Krankenpflege"), QColor(0x7B4FC9)), 130)});
    auto *buttons = flow({busyButton(QStringLiteral("Speichern"), std::nullopt, true, false),
                         busyButton(QStringLiteral("Speichern"), std::nullopt, false, false),
                         busyButton(QStringLiteral("Speichern"), std::nullopt, true, true),
                         busyButton(QStringLiteral("Einladen"), Icon::Mail, true, true)});
    auto *text = new QLabel(QStringLiteral("Karte: Inhalt mit innerem Abstand auf der Kartenfläche."));
    text->setWordWrap(true);
    auto *card = new AdminCard(text);
    return column({tags, buttons, card});
}

QWidget *fieldsSection()
{
    auto *name = new QLineEdit(QStringLiteral("Chirurgie 2"));
    auto *nameField = new FieldFrame(QStringLiteral("Name"), name, QStringLiteral("So erscheint die Station im Plan."));
    auto *emailField = new FieldFrame(QStringLiteral("E-Mail"), new QLineEdit(QStringLiteral("anna@")));
    // Set directly on the frame, so the message shows without any check having run on the
    // incomplete address.
    emailField->setError(QStringLiteral("Ungültige E-Mail-Adresse."));
    auto *weekly = new DurationFormField({.label = QStringLiteral("Wochenstunden"), .maximum = 60 * 60});
    weekly->setText(QStringLiteral("38,5"));
    auto *balance = new DurationFormField({.label = QStringLiteral("Saldo"), .allowNegative = true});
    // A negative sample needs allowNegative in the field's options. The text comes from
    // durationInputText, so it follows the program's own notation instead of one written out here.
    balance->setText(durationInputText(-90));
    auto *minutes = new IntegerFormField({.label = QStringLiteral("Pause"), .maximum = 120, .suffix = QStringLiteral("min")});
    // 150 lies above the maximum of 120, so the validation that follows fails on purpose. Its
    // result is dropped because the call is made for its effect on the field.
    minutes->setText(QStringLiteral("150"));
    (void)minutes->validate();
    auto *error = new ErrorLine(ErrorLine::Look::Form, nullptr, QStringLiteral("Bitte Eingaben prüfen."));
    auto *switches = column({new SwitchRow(QStringLiteral("Nachtdienste"), QStringLiteral("Darf Nachtdienste übernehmen"), true),
                             new SwitchRow(QStringLiteral("Schwanger"), {}, false)},
                            4);
    auto *save = busyButton(QStringLiteral("Speichern"), std::nullopt, true, false);
    auto *pane = new FormPane({error, nameField, emailField, weekly, balance, minutes, switches},
                              {new QPushButton(QStringLiteral("Abbrechen")), save}, 520);
    // Gives the form a floor of 660 px, whatever smaller height the pane would get from the column
    // around it.
    pane->setMinimumHeight(660);
    return pane;
}

// Makes new widgets on each call. The builder in splitSection relies on this, since one list could
// not have a place in both the wide and the narrow form.
QWidget *stationList()
{
    auto *list = column({new QLabel(QStringLiteral("Chirurgie 1")), new QLabel(QStringLiteral("Chirurgie 2")),
                         new QLabel(QStringLiteral("Innere Medizin"))});
    list->layout()->setContentsMargins(12, 12, 12, 12);
    // The stretch takes the spare height, so the labels stay together at the top. The cast holds
    // because column installs a QVBoxLayout.
    qobject_cast<QVBoxLayout *>(list->layout())->addStretch(1);
    return list;
}

QWidget *splitSection()
{
    // Wide the list beside the placeholder, narrow the list alone; built anew on every switch.
    auto *card = new AdminCard(nullptr, 0);
    // The card exists first, without content, because the split takes it as its parent; the split
    // then goes into the card's layout. The builder captures nothing, so it can run again long
    // after this function has returned.
    auto *split = new SplitBuilder(
        [](bool wide) -> QWidget * {
            if (!wide)
                return stationList();
            return new MasterDetailRow(stationList(),
                                       new DetailPlaceholder(Icon::Domain, QStringLiteral("Keine Station gewählt"),
                                                             QStringLiteral("Wähle links eine Station.")),
                                       200);
        },
        card);
    card->layout()->addWidget(split);
    // With a fixed height the section takes the same room in the wide and the narrow form.
    card->setFixedHeight(230);
    return card;
}

QWidget *detailPageSection()
{
    // A page of a stack, with a detail page laid over it.
    auto *stack = new QStackedWidget;
    auto *branch = new QWidget;
    auto *branchColumn = new QVBoxLayout(branch);
    branchColumn->addWidget(new QLabel(QStringLiteral("Liste der Stationen")));
    stack->addWidget(branch);
    stack->setFixedHeight(200);
    // The branch is already in the stack at this point, because the call receives only the branch
    // and not the stack. The builder returns just the body; the title is passed separately and the
    // page handed to the builder is not needed.
    pushDetailPage(branch, QStringLiteral("Neue Station"), [](DetailPage *) {
        auto *body = column({new FieldFrame(QStringLiteral("Name"), new QLineEdit(QStringLiteral("Chirurgie 3")))});
        qobject_cast<QVBoxLayout *>(body->layout())->addStretch(1);
        return body;
    });
    return new AdminCard(stack, 0);
}

// Three starting values: a colour of the palette, a readable colour outside it and a text that is
// no colour at all. The last one shows what the picker does with a bad stored value.
QWidget *pickersSection()
{
    return column({new ColorPalettePicker(QStringLiteral("#e8343a"), QStringLiteral("Farbe (17 Felder)")),
                   new ColorPalettePicker(QStringLiteral("#123ABC"), QStringLiteral("Farbe außerhalb der Palette")),
                   new ColorPalettePicker(QStringLiteral("kein"), QStringLiteral("Unlesbare Farbe"))});
}

// The width decides the arrangement once, while the page is built. Resizing the finished page to
// the other side of the limit does not rearrange its grid, so the caller must pass the width it
// will draw at.
QWidget *buildAdminKit(int width)
{
    auto *page = new QWidget;
    galleryPageBackground(page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *title = new QLabel(QStringLiteral("Verwaltung: Bausteine"));
    title->setFont(DesignTokens::of().textStyle(TextRole::HeadlineSmall).font());
    layout->addWidget(title);
    const bool wide = isWideWidth(width);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    // The sections are created once, before the arrangement is chosen; the two branches below
    // differ only in where they place them.
    const QList<QWidget *> left{gallerySection(QStringLiteral("Kopf, Gruppentitel"), headersSection()),
                                gallerySection(QStringLiteral("Hinweise"), noticesSection()),
                                gallerySection(QStringLiteral("Markierungen, Knöpfe, Karte"), tagsAndButtonsSection()),
                                gallerySection(QStringLiteral("Detailseite"), detailPageSection())};
    const QList<QWidget *> right{gallerySection(QStringLiteral("Formular"), fieldsSection()),
                                 gallerySection(QStringLiteral("Farbpalette"), pickersSection())};
    // The split decides from its own width: across the page it shows the wide form.
    QWidget *split = gallerySection(QStringLiteral("Liste und Detail"), splitSection());
    if (wide) {
        // Top alignment keeps the shorter column at its own height; otherwise it would be
        // stretched to match the taller one and its sections pulled apart.
        grid->addWidget(column(left, 0), 0, 0, Qt::AlignTop);
        grid->addWidget(column(right, 0), 0, 1, Qt::AlignTop);
        grid->addWidget(split, 1, 0, 1, 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    } else {
        // On a narrow page everything goes into a single cell: the left sections, then the right
        // ones, then the split at the end.
        grid->addWidget(column(left + right + QList<QWidget *>{split}, 0), 0, 0);
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

} // namespace

QStringList adminGalleryPages()
{
    return {QStringLiteral("admin-kit")};
}

QImage renderAdminGalleryPage(const QString &page, QSize windowSize)
{
    if (!adminGalleryPages().contains(page))
        return {};
    // Asked for before any widget exists, so the image does not catch an animation halfway.
    ReducedMotion::setRequested(true);
    std::unique_ptr<QWidget> content(buildAdminKit(windowSize.width()));
    content->resize(windowSize);
    content->show();
    // Handling one round of events can post further layout requests, so a single pass may leave
    // nested layouts unfinished.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    // Wrapped text gets taller as the page gets narrower, so the height is asked for at this very
    // width where the layout supports it. The image can be taller than the window but not shorter:
    // a need of 1500 in a window of 900 gives 1500, a need of 600 gives 900.
    const int needed = content->hasHeightForWidth() ? content->heightForWidth(windowSize.width())
                                                    : std::max(content->sizeHint().height(), content->minimumSizeHint().height());
    content->resize(windowSize.width(), std::max(windowSize.height(), needed));
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    return content->grab().toImage();
}

// Registers the same list of names that the render function checks, so a registered page is not
// turned away as unknown.
void registerAdminGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, adminGalleryPages(), renderAdminGalleryPage);
}
