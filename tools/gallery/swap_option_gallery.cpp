/*
 * Draws one page of swap option widgets from fixed sample data, with no server or session behind
 * it. The renderer checks the page name, builds the widget tree for the window's width, hands it
 * to renderGalleryContent and frees it once the image is done. The small builders at the top make
 * shifts, findings and options; buildPage feeds them to the widgets and stacks these in titled
 * sections.
 */
#include "gallery/swap_option_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/widgets/choice_chip.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/pill.h"
#include "features/swaps/swap_option_views.h"

#include <QBoxLayout>

#include <memory>

namespace {

// The code doubles as the name, and each duty made here gets shift type 1, so the samples cannot
// be told apart by that id.
SwapShiftDto duty(const QString &code, const QString &color, ShiftCategory category, LocalTime start, LocalTime end)
{
    SwapShiftDto s;
    s.shiftTypeId = 1;
    s.code = code;
    s.custom = false;
    s.name = code;
    s.color = color;
    s.category = category;
    s.startTime = start;
    s.endTime = end;
    return s;
}

SwapShiftDto early()
{
    return duty(QStringLiteral("F"), QStringLiteral("#5AA9F0"), ShiftCategory::Day, LocalTime(6, 45), LocalTime(14, 15));
}

// The end lies before the start because the duty runs past midnight: 19:00 to 07:00 is twelve
// hours.
SwapShiftDto night()
{
    return duty(QStringLiteral("ND"), QStringLiteral("#2F4253"), ShiftCategory::Night, LocalTime(19, 0), LocalTime(7, 0));
}

// A shift with free times instead of a shift type: custom is set, and type id, code and name keep
// their defaults.
SwapShiftDto ownTime()
{
    SwapShiftDto s;
    s.custom = true;
    s.startTime = LocalTime(8, 0);
    s.endTime = LocalTime(12, 30);
    s.color = QStringLiteral("#9E9E9E");
    s.category = ShiftCategory::Day;
    return s;
}

Finding finding(const QString &rule, Severity severity, const QString &title)
{
    Finding f;
    f.ruleId = rule;
    f.severity = severity;
    f.title = title;
    return f;
}

// Takes two dates and derives the rest: option(mon, wed) lists 10 and 12 March, option(wed, wed)
// sets sameDay and lists 12 March once. findings has two empty forms that must stay apart: an
// empty list and no value at all.
SwapOptionDto option(QDate mine, QDate theirs, std::optional<QList<Finding>> findings,
                     std::optional<SwapShiftDto> myShift = early(), std::optional<SwapShiftDto> theirShift = night())
{
    SwapOptionDto o;
    o.myDate = mine;
    o.theirDate = theirs;
    o.sameDay = mine == theirs;
    // The own date comes first even when it is the later one, so option(wed, mon) lists 12 March
    // before 10 March.
    o.dates = {mine};
    if (!o.sameDay)
        o.dates.append(theirs);
    o.myShift = std::move(myShift);
    o.theirShift = std::move(theirShift);
    o.findings = std::move(findings);
    return o;
}

QWidget *flowOf(const QList<QWidget *> &widgets)
{
    auto *box = new QWidget;
    auto *flow = new FlowLayout(12, 10, box);
    for (QWidget *widget : widgets)
        flow->addWidget(widget);
    return box;
}

QWidget *columnOfWidgets(const QList<QWidget *> &widgets, int maxWidth)
{
    auto *box = new QWidget;
    box->setMaximumWidth(maxWidth);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (QWidget *widget : widgets)
        column->addWidget(widget);
    return box;
}

QWidget *buildPage(int width)
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(QStringLiteral("Tausch: Optionen"), &layout);
    // Wide windows stop at 560 pixels, narrow ones lose 48: a width of 1000 gives 560, a width of
    // 400 gives 352.
    const int column = std::min(width - 48, 560);
    const QDate mon(2025, 3, 10);
    const QDate wed(2025, 3, 12);
    // The gravest finding stands second, so a tag that went by the first entry would look
    // different from one that goes by severity.
    const QList<Finding> three{finding(QStringLiteral("R07"), Severity::Warning, QStringLiteral("Wenig Ruhe vor dem Dienst")),
                               finding(QStringLiteral("R03"), Severity::Violation, QStringLiteral("Ruhezeit unterschritten")),
                               finding(QStringLiteral("R12"), Severity::Info, QStringLiteral("Wochenende"))};

    layout->addWidget(gallerySection(
        QStringLiteral("Regel-Tags und Auswahl"),
        flowOf({swapRuleTag(QList<Finding>(), true), swapRuleTag(QList<Finding>(), false),
                swapRuleTag(three, true), swapRuleTag(three, false),
                swapRuleTag(QList<Finding>{three[0]}, false), swapRuleTag(QList<Finding>{three[2]}, false),
                new SwapRadio(false), new SwapRadio(true), new SwapCapsLabel(QStringLiteral("Am selben Tag")),
                new SwapAvatarPair(QStringLiteral("Anna Huber"), QStringLiteral("Bernd Maier"), Qt::white)})));

    // Between them the cards cover an empty findings list, three findings and no findings value,
    // the three views, a shift with free times and a same-day option.
    layout->addWidget(gallerySection(
        QStringLiteral("Optionen"),
        columnOfWidgets({new SwapOptionCard(option(mon, wed, QList<Finding>()), SwapOptionView::Both,
                                            QStringLiteral("Bernd Maier"), {}),
                         new SwapOptionCard(option(mon, wed, three), SwapOptionView::Give, QStringLiteral("Bernd Maier"), {}),
                         new SwapOptionCard(option(wed, mon, std::nullopt, early(), ownTime()), SwapOptionView::Take,
                                            QStringLiteral("Bernd Maier"), {}),
                         new SwapOptionCard(option(wed, wed, std::nullopt), SwapOptionView::Both,
                                            QStringLiteral("Bernd Maier"), {})},
                        column)));

    const QList<SwapOptionDto> mixed{option(mon, wed, QList<Finding>()), option(mon, mon, QList<Finding>())};
    const QList<SwapOptionDto> sameOnly{option(mon, mon, QList<Finding>())};
    layout->addWidget(gallerySection(
        QStringLiteral("Kollegen"),
        columnOfWidgets({new SwapColleagueRow(QStringLiteral("Bernd Maier"), QStringLiteral("DGKP · Praxisanleitung"), mixed, {}, mon),
                         new SwapColleagueRow(QStringLiteral("Clara Berg"), QStringLiteral("PFA"), sameOnly, {}, mon),
                         new SwapColleagueRow(QStringLiteral("Dora Lenz-Oberhuber"), QString(), mixed, {}),
                         new SwapNoOptionRow(QStringLiteral("Emil Sommer"), QStringLiteral("im Urlaub"))},
                        column)));

    auto *sides = new QWidget;
    sides->setMaximumWidth(column);
    auto *row = new QHBoxLayout(sides);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new SwapSideCard(QStringLiteral("Du gibst ab"), mon, early(), QStringLiteral("übernimmt Bernd M."), false), 1);
    row->addWidget(new SwapSideCard(QStringLiteral("Du bekommst"), wed, ownTime(), QStringLiteral("von Bernd M."), true), 1);
    layout->addWidget(gallerySection(QStringLiteral("Seiten"), sides));

    auto *alle = new ChoiceChip(QStringLiteral("Alle 5"));
    alle->setChecked(true);
    auto *edit = new LimitedTextEdit(500, 2, 4);
    edit->setPlainText(QStringLiteral("Ich hätte am Mittwoch einen Termin – magst du tauschen?"));
    edit->setMaximumWidth(column);
    layout->addWidget(gallerySection(
        QStringLiteral("Filter und Nachricht"),
        columnOfWidgets({flowOf({alle, new ChoiceChip(QStringLiteral("Ohne Auffälligkeiten 2"))}), edit}, column)));
    // Takes up the spare height, so the sections stay together at the top of a tall window.
    layout->addStretch(1);
    return page;
}

} // namespace

// Both the name check and the registration read this list. buildPage gets no page name, so a
// second entry would draw the same page until the renderer branches.
QStringList swapOptionGalleryPages()
{
    return {QStringLiteral("swap-options")};
}

QImage renderSwapOptionGalleryPage(const QString &page, QSize windowSize)
{
    if (!swapOptionGalleryPages().contains(page))
        return {};
    // Owns the page and, through Qt's parent links, the widgets laid out in it; the image is
    // finished before they go.
    const std::unique_ptr<QWidget> content(buildPage(windowSize.width()));
    return renderGalleryContent(content.get(), windowSize);
}

void registerSwapOptionGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, swapOptionGalleryPages(), renderSwapOptionGalleryPage);
}
