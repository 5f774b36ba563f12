/*
 * Builds the sample page of the shared widgets and provides the section, page and render helpers
 * for other gallery pages. The section functions create widgets without a parent, and the layouts
 * of row, column and gallerySection hand them on to their boxes, so the finished page owns the
 * whole tree. renderWidgetGallery grabs that page, opens each overlay in a short-lived window of
 * its own and paints the pictures into one image. Both render functions request reduced motion
 * before they show anything, so that no animation is caught halfway.
 */
#include "gallery/widget_gallery.h"

#include "core/models/shift_type_models.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/danger_zone.h"
#include "core/widgets/dashed_rrect_painter.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/gender_selector.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/month_switcher.h"
#include "core/widgets/pill.h"
#include "core/widgets/pill_tabs.h"
#include "core/widgets/plan_status_chip.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/severity_marks.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/sick_marks.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/writing_order_view.h"
#include "core/api/api_exception.h"
#include "core/api/server_address.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Adding a widget to the layout makes the box its parent, so the caller gives up ownership. The
// stretch at the end takes the spare width and keeps the widgets together on the left.
QWidget *row(const QList<QWidget *> &widgets, int spacing = 8)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *w : widgets)
        layout->addWidget(w, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return box;
}

// Without an alignment the widgets may take the full width of the box, unlike in row. There is no
// stretch at the end either; gallerySection adds one below its body.
QWidget *column(const QList<QWidget *> &widgets, int spacing = 8)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return box;
}

// Fields other than these three keep the defaults of the DTO.
ShiftTypeDto galleryType(const QString &code, const QString &color, ShiftCategory category = ShiftCategory::Day)
{
    ShiftTypeDto type;
    type.code = code;
    type.color = color;
    type.category = category;
    return type;
}

// A painted sample of the dashed outline, with and without fill.
class DashedSample final : public QWidget {
public:
    // Holds the two outlines painted below: 56 px, a gap of 8 and another 56 make 120.
    DashedSample() { setFixedSize(120, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const DesignTokens &t = DesignTokens::of();
        DashedRRectPainter::make(t.textDisabled(), 6, 1, 3, 2).paint(painter, QRectF(0, 0, 56, 40));
        // The colour at the end is the fill; the first outline leaves it out.
        DashedRRectPainter::make(t.scheme().primary, 8, 2, 4, 3, t.severityFill(Severity::Info))
            .paint(painter, QRectF(64, 0, 56, 40));
    }
};

QWidget *chipsSection()
{
    QList<QWidget *> sizes;
    for (const ShiftChipSize size :
         {ShiftChipSize::Dense, ShiftChipSize::Small, ShiftChipSize::Regular, ShiftChipSize::Large}) {
        ShiftChipTypeOptions options;
        options.size = size;
        sizes << ShiftChip::forType(galleryType(QStringLiteral("HD"), QStringLiteral("#1E7FE6")), options);
    }
    // Each of these options objects changes a single field, so a chip's difference from the plain
    // ones can be put down to that option.
    ShiftChipTypeOptions additional;
    additional.additional = true;
    ShiftChipTypeOptions struck;
    struck.strikethrough = true;
    ShiftChipTypeOptions wide;
    wide.minWidth = 48;
    // "nicht hex" is no colour value, so the Z chip shows what is drawn when the colour string
    // cannot be read. U and X differ in nothing but the code, with the same colour and the Free
    // category.
    const QList<QWidget *> kinds{
        ShiftChip::forType(galleryType(QStringLiteral("F"), QStringLiteral("#5AA9F0"))),
        ShiftChip::forType(galleryType(QStringLiteral("S"), QStringLiteral("#F0A020"))),
        ShiftChip::forType(galleryType(QStringLiteral("ND"), QStringLiteral("#2F4253")), additional),
        ShiftChip::forType(galleryType(QStringLiteral("K"), QStringLiteral("#E8343A")), struck),
        ShiftChip::forType(galleryType(QStringLiteral("U"), QStringLiteral("#34A65F"), ShiftCategory::Free)),
        ShiftChip::forType(galleryType(QStringLiteral("X"), QStringLiteral("#34A65F"), ShiftCategory::Free)),
        ShiftChip::hex(QStringLiteral("Z"), QStringLiteral("nicht hex"), ShiftChipSize::Regular),
        ShiftChip::forType(galleryType(QStringLiteral("T"), QStringLiteral("#8E44AD")), wide),
    };
    QList<QWidget *> times;
    for (const CustomTimeLayout layout : {CustomTimeLayout::Inline, CustomTimeLayout::Compact, CustomTimeLayout::Stacked}) {
        CustomTimeChipData data;
        data.start = LocalTime(7, 0);
        data.end = LocalTime(13, 30);
        data.layout = layout;
        times << new CustomTimeChip(data);
    }
    // Runs past midnight, so the end is smaller than the start; the night flag is set by hand
    // here.
    CustomTimeChipData night;
    night.start = LocalTime(22, 0);
    night.end = LocalTime(6, 0);
    night.night = true;
    night.additional = true;
    times << new CustomTimeChip(night);
    // The end is left unset to show a chip that knows just its start.
    CustomTimeChipData missing;
    missing.start = LocalTime(7, 0);
    times << new CustomTimeChip(missing);
    return column({row(sizes), row(kinds), row(times), row({new DashedSample})});
}

QWidget *severitySection()
{
    QList<QWidget *> badges;
    QList<QWidget *> pills;
    QList<QWidget *> frames;
    int count = 0;
    for (const Severity severity : {Severity::Violation, Severity::Warning, Severity::Unclear, Severity::Info}) {
        // Raises the counter that the pill in the next statement reads, so this has to come first.
        // The badges get 1, 2, 0 and 1; the pills get R01, no text, R03 and no text.
        badges << new SeverityBadge(severity, ++count % 3);
        pills << severityPill(severity, count % 2 ? QStringLiteral("R0%1").arg(count) : QString());
        auto *cell = new QLabel(QStringLiteral("F"));
        cell->setAlignment(Qt::AlignCenter);
        auto *frame = new SeverityFrame(severity, cell);
        frame->setFixedSize(40, 32);
        frames << frame;
    }
    badges << new SeverityBadge(Severity::Warning, 1, true);
    frames << new ViolationBadge(12) << new InfoDot(7) << new SickCornerBadge(14) << sickDayPill()
           << sickDayPill(true);
    Finding violation;
    violation.ruleId = QStringLiteral("R03");
    violation.severity = Severity::Violation;
    violation.title = QStringLiteral("Ruhezeit unterschritten");
    violation.message = QStringLiteral("Zwischen zwei Diensten liegen nur 9 Stunden.");
    violation.source = QStringLiteral("KA-AZG § 4");
    violation.date = QDate(2026, 3, 5);
    // Message and source stay unset, so the tile shows a finding with little more than a title,
    // beside the card above with its fields filled.
    Finding info;
    info.ruleId = QStringLiteral("R11");
    info.severity = Severity::Info;
    info.title = QStringLiteral("Wunschdienst nicht erfüllt");
    info.date = QDate(2026, 3, 6);
    auto *card = new FindingCard(violation);
    auto *tile = new FindingTile(info, QStringLiteral("Anna Huber"), true, [] {});
    return column({row(badges), row(pills), row(frames, 12), card, tile});
}

QWidget *writingOrderSection()
{
    // The one finished entry carries a time; the others have none. Exactly one entry is Current,
    // with Done and Skipped before it and Waiting after it.
    const QList<WritingOrderEntry> entries{
        {1, QStringLiteral("Anna Huber"), WritingOrderState::Done, QDateTime(QDate(2026, 3, 2), QTime(9, 15))},
        {2, QStringLiteral("Bernd Maier"), WritingOrderState::Skipped, std::nullopt},
        {3, QStringLiteral("Clara Berger"), WritingOrderState::Current, std::nullopt},
        {4, QStringLiteral("David Gruber"), WritingOrderState::Waiting, std::nullopt},
        {5, QStringLiteral("Eva Pichler"), WritingOrderState::Waiting, std::nullopt},
        {6, QStringLiteral("Franz Steiner"), WritingOrderState::Waiting, std::nullopt},
        {7, QStringLiteral("Gerda Moser"), WritingOrderState::Waiting, std::nullopt},
        {8, QStringLiteral("Hannes Wimmer"), WritingOrderState::Waiting, std::nullopt},
    };
    auto *wheel = new WritingOrderView(entries, 3, QStringLiteral("Gruppe A"), true, 300);
    wheel->setFixedSize(300, 300);
    // The first four entries are enough to show the states Done, Skipped, Current and Waiting once
    // each.
    auto *list = new WritingOrderView(entries.mid(0, 4), 4, std::nullopt, false);
    list->setFixedWidth(360);
    return row({wheel, list}, 16);
}

QWidget *smallControlsSection()
{
    const QList<PillTab> tabs{{0, QStringLiteral("Monat"), Icon::CalendarMonth, QStringLiteral("tab-month")},
                              {1, QStringLiteral("Woche"), std::nullopt, QStringLiteral("tab-week")},
                              {2, QStringLiteral("Tag"), std::nullopt, QStringLiteral("tab-day")}};
    QList<QWidget *> statuses;
    for (const PlanStatus status : {PlanStatus::Writing, PlanStatus::InReview, PlanStatus::Released, PlanStatus::Closed})
        statuses << planStatusChip(status);
    statuses << planStatusChip(PlanStatus::Writing, true);
    // The names test how initials are formed: three words, a single word with an accented first
    // letter, a non-ASCII letter inside a word, and an empty name.
    QList<QWidget *> avatars{new AvatarInitials(QStringLiteral("Anna Maria Huber"), 36),
                             new AvatarInitials(QStringLiteral("Élodie"), 36, DesignTokens::of().colleagueAvatar(1)),
                             new AvatarInitials(QStringLiteral("Zoë Brandl"), 36, std::nullopt, true),
                             new AvatarInitials(QString(), 28), new AppLogo(36)};
    // Minus 90 minutes are 1:30 h below zero and 605 minutes are 10:05 h; zero is the edge case
    // for sign and colour. Designated initialisers must follow the order in which the fields are
    // declared.
    auto *minutes = row({new MinutesText(-90, {.withUnit = true, .coloured = true}),
                         new MinutesText(605, {.withUnit = true, .signedValue = true, .coloured = true}),
                         new MinutesText(0, {.signedValue = true, .coloured = true})},
                        16);
    auto *danger = new DangerZone(QStringLiteral("Gefahrenbereich"),
                                  {new DangerTile(Icon::Warning, QStringLiteral("Konto löschen"),
                                                  QStringLiteral("Alle Daten werden entfernt."), [] {}),
                                   new DangerTile(Icon::Warning, QStringLiteral("Organisation löschen"),
                                                  QStringLiteral("Läuft …"), [] {}, true)});
    danger->setFixedWidth(380);
    auto *consequences = new ConsequenceList({QStringLiteral("Alle Dienstpläne"), QStringLiteral("Alle Zeitkonten")});
    // The tabs and the gender selector get empty callbacks: the page is a picture, and nothing in
    // it has to react to input.
    return column({row({new PillTabs(tabs, 0, {}), new PillTabs(tabs, 1, {}, true)}), row(statuses), row(avatars),
                   minutes, new GenderSelector(std::nullopt, {}, QStringLiteral("Wird nur für Auswertungen genutzt.")),
                   row({danger, consequences}, 16)});
}

QWidget *skeletonSection()
{
    // The first three variants share one fixed size so that they can be compared side by side; the
    // roster gets more width and four rows.
    auto *list = new LoadingView(QString(), SkeletonVariant::List, 2);
    list->setFixedSize(320, 170);
    auto *cards = new LoadingView(QString(), SkeletonVariant::Cards, 2);
    cards->setFixedSize(320, 170);
    auto *form = new LoadingView(QString(), SkeletonVariant::Form, 2);
    form->setFixedSize(320, 170);
    auto *roster = new LoadingView(QString(), SkeletonVariant::Roster, 4);
    roster->setFixedSize(500, 170);
    auto *rows = new SkeletonRows(2, true, 0);
    rows->setFixedWidth(320);
    auto *chips = new SkeletonChips;
    chips->setFixedWidth(320);
    return column({row({list, cards, form}), row({roster, column({rows, chips})})});
}

QWidget *statesSection()
{
    auto *empty = new EmptyState(Icon::Inbox, QStringLiteral("Noch keine Tauschanfragen"),
                                 QStringLiteral("Sobald jemand tauschen möchte, steht es hier."));
    empty->setFixedSize(320, 230);
    // make_exception_ptr wraps the error without throwing it, so the view receives the type it
    // takes after a real failure. The empty lambda serves as the retry handler.
    auto *offline = new ErrorView(std::make_exception_ptr(ApiException::network(nullptr)), [] {});
    offline->setFixedSize(320, 260);
    auto *forbidden = new ErrorView(std::make_exception_ptr(ApiException::fromResponse(403, QString())), [] {});
    forbidden->setFixedSize(320, 260);
    // Reached, but not to be used: neither reads as a missing connection.
    auto *untrusted = new ErrorView(std::make_exception_ptr(ApiException::insecureConnection(nullptr)), [] {});
    untrusted->setFixedSize(320, 260);
    auto *unencrypted = new ErrorView(
        std::make_exception_ptr(ApiException(0, QStringLiteral("INSECURE_SERVER"), httpsRequiredMessage())), [] {});
    unencrypted->setFixedSize(320, 260);
    auto *month = new MonthBar(YearMonth(2026, 1), [] {}, [] {});
    month->setFixedWidth(480);
    // One callback is empty, so this shows a switcher that can step in one direction, next to the
    // bar above that can go both ways.
    auto *first = new MonthSwitcher(YearMonth(2026, 2), {}, [] {});
    auto *formError =
        new ErrorLine(ErrorLine::Look::Form, nullptr, QStringLiteral("Diese E-Mail-Adresse ist schon vergeben."));
    formError->setFixedWidth(380);
    auto *refreshHost = new QWidget;
    // The coroutine finishes at once. Its lambda captures nothing, and should stay so: captures
    // live in the lambda object, not in the coroutine frame, and would dangle if the coroutine
    // resumed after the lambda was gone.
    auto *refresh = new RefreshAction(refreshHost, []() -> QCoro::Task<void> { co_return; });
    auto *refreshRow = new QHBoxLayout(refreshHost);
    refreshRow->setContentsMargins(0, 0, 0, 0);
    refreshRow->addWidget(refresh->button());
    return column({row({empty, offline, forbidden}), row({untrusted, unencrypted}), row({month, first}, 16),
                   row({formError, refreshHost}, 16)});
}

// Every icon of the catalogue at its common size, with the name it is filed under.
QWidget *iconsSection()
{
    constexpr int kGalleryIconColumns = 12;
    const DesignTokens &t = DesignTokens::of();
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    const QList<Icon> &icons = catalogueIcons();
    // With 12 columns, icon 12 starts row 1 at column 0 and icon 25 stands in row 2, column 1. The
    // grid takes int positions, hence the casts from qsizetype.
    for (qsizetype i = 0; i < icons.size(); ++i) {
        auto *cell = new QWidget;
        auto *layout = new QVBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        layout->addWidget(iconLabel(icons[i], t.textPrimary(), 24, cell), 0, Qt::AlignHCenter);
        auto *name = new QLabel(iconName(icons[i]), cell);
        name->setFont(t.textStyle(TextRole::BodySmall).font());
        name->setAlignment(Qt::AlignHCenter);
        // A copy: changing it has no effect on the label until it is set again below.
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, t.textSecondary());
        name->setPalette(palette);
        layout->addWidget(name);
        grid->addWidget(cell, int(i / kGalleryIconColumns), int(i % kGalleryIconColumns));
    }
    return box;
}

// A small window showing one overlay; returns its picture.
QImage overlaySample(int width, int height, const std::function<void(QWidget *)> &open)
{
    // Lives on the stack, so whatever the callback adds as a child is destroyed on return; the
    // picture is a value and survives it.
    QWidget window;
    galleryPageBackground(&window);
    window.resize(width, height);
    auto *title = new QLabel(QStringLiteral("Seite"), &window);
    title->move(16, 12);
    window.show();
    // Runs after show, so the overlay opens over a visible window that already has its size.
    open(&window);
    // The second round picks up events that were posted while the first one was handled.
    QApplication::processEvents();
    QApplication::processEvents();
    return window.grab().toImage();
}

// Returns a widget without a parent; whoever puts it into a sheet takes it over.
QWidget *sheetContent(const QString &text)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(text);
    title->setFont(DesignTokens::of().textStyle(TextRole::TitleLarge).font());
    layout->addWidget(title);
    layout->addWidget(new SkeletonForm(2, 0));
    return content;
}

} // namespace

// Takes over the body through the layout. The stretch at the bottom keeps title and body at the
// top when a taller neighbour stretches the grid row.
QWidget *gallerySection(const QString &title, QWidget *body)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto *label = new QLabel(title);
    label->setFont(DesignTokens::of().textStyle(TextRole::TitleMedium).font());
    layout->addWidget(label);
    layout->addWidget(body);
    layout->addStretch(1);
    return box;
}

// A plain child widget does not paint its own Window colour unless auto fill is on, so both
// settings are needed. Returns the same pointer and takes no ownership.
QWidget *galleryPageBackground(QWidget *content)
{
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, DesignTokens::of().pageBackground());
    content->setPalette(palette);
    return content;
}

// Writes the page's column to the given pointer without a check, so it must not be null. The
// heading is already in place; callers append their content below it and add a closing stretch
// themselves.
QWidget *galleryPage(const QString &title, QVBoxLayout **layout)
{
    auto *page = new QWidget;
    galleryPageBackground(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    auto *heading = new QLabel(title);
    heading->setFont(DesignTokens::of().textStyle(TextRole::HeadlineSmall).font());
    column->addWidget(heading);
    *layout = column;
    return page;
}

// The picture has the window's width and at least its height, and grows when the content needs
// more: a 400 by 600 window with content 900 high gives 400 by 900. The caller keeps ownership of
// the content. Reduced motion is still requested on return.
QImage renderGalleryContent(QWidget *content, QSize windowSize)
{
    ReducedMotion::setRequested(true);
    content->resize(windowSize);
    content->show();
    QApplication::processEvents();
    // Measured after the first show and event round, when the layouts are active. Content with
    // wrapping text needs more height the narrower it is, so its height is asked for at this
    // width; other content reports its size hint.
    const int needed = content->hasHeightForWidth() ? content->heightForWidth(windowSize.width())
                                                    : content->sizeHint().height();
    content->resize(windowSize.width(), std::max(windowSize.height(), needed));
    QApplication::processEvents();
    // A focused field would put its cursor or focus frame into the picture. The result is null
    // when nothing has the focus.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    return content->grab().toImage();
}

// The returned page has no parent, so the caller has to delete it.
QWidget *buildWidgetGallery()
{
    auto *page = new QWidget;
    galleryPageBackground(page);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(8);
    grid->addWidget(gallerySection(QStringLiteral("Dienst-Chips"), chipsSection()), 0, 0);
    grid->addWidget(gallerySection(QStringLiteral("Schweregrade und Befunde"), severitySection()), 0, 1);
    grid->addWidget(gallerySection(QStringLiteral("Schreibreihenfolge"), writingOrderSection()), 1, 0);
    grid->addWidget(gallerySection(QStringLiteral("Kleine Bausteine"), smallControlsSection()), 1, 1);
    grid->addWidget(gallerySection(QStringLiteral("Platzhalter"), skeletonSection()), 2, 0);
    grid->addWidget(gallerySection(QStringLiteral("Zustände und Monat"), statesSection()), 2, 1);
    // Spans both columns, as the icon grid is 12 cells wide.
    grid->addWidget(gallerySection(QStringLiteral("Symbole"), iconsSection()), 3, 0, 1, 2);
    return page;
}

QImage renderWidgetGallery()
{
    ReducedMotion::setRequested(true);  // a still picture: the pulse at full opacity
    std::unique_ptr<QWidget> page(buildWidgetGallery());
    // No window size is given here, so the page takes the size its layout asks for.
    page->resize(page->sizeHint());
    page->show();
    QApplication::processEvents();
    const QImage controls = page->grab().toImage();

    // Each overlay gets its own window, because in a shared one a dialog or sheet would lie over
    // the others.
    QList<QImage> overlays;
    overlays << overlaySample(860, 360, [](QWidget *w) {
        showConfirmDialog(w, QStringLiteral("Plan freigeben?"), QStringLiteral("Danach sehen alle den Plan."),
                          QStringLiteral("Freigeben"), {}, {});
    });
    overlays << overlaySample(560, 400, [](QWidget *w) {
        showCommentDialog(w, QStringLiteral("Antrag ablehnen"), QStringLiteral("Bitte gib einen Grund an."),
                          QStringLiteral("Ablehnen"), QStringLiteral("Begründung"), {.destructive = true}, {});
    });
    // Sheet and error message share a window to show how a message appears while a sheet is open.
    overlays << overlaySample(480, 400, [](QWidget *w) {
        showAdaptiveSheet(w, [](ModalOverlay *, std::function<void()>) { return sheetContent(QStringLiteral("Blatt")); });
        showErrorMessage(w, QStringLiteral("Speichern fehlgeschlagen."));
    });
    overlays << overlaySample(480, 400, [](QWidget *w) {
        SnackBarMessage data;
        data.text = QStringLiteral("Gespeichert – 2 Verstöße, 1 Warnung");
        data.background = DesignTokens::of().scheme().onErrorContainer;
        // The background must be set first: the text colour is derived from it, and reading the
        // empty optional would be undefined.
        data.textColor = contrastingTextColor(*data.background);
        data.actionLabel = QStringLiteral("Details");
        data.persistent = true;
        // Followed at once by a second message. Its text means "will be replaced", so the picture
        // should show the later one.
        showInfoSnackBar(w, QStringLiteral("Wird ersetzt"));
        showSnackBar(w, data);
    });

    // Measured in logical pixels: image sizes are device pixels and are divided by their ratio.
    // Each width includes a gap of 12, so windows of 860, 560, 480 and 480 add up to 2428, with a
    // greatest height of 400.
    int overlayWidth = 0;
    int overlayHeight = 0;
    for (const QImage &image : std::as_const(overlays)) {
        overlayWidth += image.width() / image.devicePixelRatio() + 12;
        overlayHeight = qMax(overlayHeight, int(image.height() / image.devicePixelRatio()));
    }
    const qreal ratio = controls.devicePixelRatio();
    // The 12 added here is the left margin, which makes 2440 for the widths above; the wider of
    // the two parts wins. The 24 in the height is 12 above and 12 below the row of overlays.
    const int width = qMax(int(controls.width() / ratio), overlayWidth + 12);
    const int height = int(controls.height() / ratio) + overlayHeight + 24;
    // Allocated in device pixels: at a ratio of 2, a logical width of 2440 needs 4880. The ratio
    // is set before the painter starts, so drawing below uses logical coordinates and the grabs
    // keep their sharpness.
    QImage result(QSize(width, height) * ratio, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(ratio);
    result.fill(DesignTokens::of().pageBackground());
    QPainter painter(&result);
    painter.drawImage(QPointF(0, 0), controls);
    qreal x = 12;
    const qreal y = controls.height() / ratio + 12;
    // as_const keeps the loop from detaching the shared list, which would copy it.
    for (const QImage &image : std::as_const(overlays)) {
        painter.drawImage(QPointF(x, y), image);
        x += image.width() / image.devicePixelRatio() + 12;
    }
    // Ended by hand because the painter's destructor would run only after the return value is
    // formed, with the image still being painted on.
    painter.end();
    // The request is global, so it is withdrawn here for whatever is shown next.
    ReducedMotion::setRequested(false);
    return result;
}
