/*
 * Draws three staffing pages: the day filter in several settings, load cards that hold rules
 * against a sample month, and the template dialog over a window. The day filter needs no data. The
 * load cards read a plan from a provider, so their page overrides it with sampleLoadPlan() and
 * runs the event loop before drawing. The dialog is opened on a real, shown window and grabbed
 * from there. Station, month and shift type ids must agree between the plan, the provider key and
 * the rules.
 */
#include "gallery/staffing_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/skeletons.h"
#include "core/models/plan_models.h"
#include "core/widgets/modal_overlay.h"
#include "features/admin/staffing/day_filter_editor.h"
#include "features/admin/staffing/staffing_preview.h"
#include "features/admin/staffing/staffing_rule.h"
#include "features/admin/staffing/staffing_templates.h"
#include "features/admin/widgets/admin_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

// An editor as its caller keeps it: every report is stored and shown again.
QWidget *staffingDayFilterCard(const QString &prefix, const StaffingDays &days,
                               const std::optional<QString> &error = std::nullopt)
{
    auto *editor = new DayFilterEditor(prefix, days, error);
    // The editor's report goes straight back into its own setter, which plays the part of the
    // caller. setDays() must not report the same value again, or the two would call each other
    // without end.
    QObject::connect(editor, &DayFilterEditor::daysChanged, editor, &DayFilterEditor::setDays);
    auto *card = new AdminCard(editor, DesignTokens::kSpaceL);
    card->setMaximumWidth(DesignTokens::kSheetWidth);
    return card;
}

QWidget *buildStaffingDayFilterPage(int width)
{
    using W = StaffingWeekday;
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(QStringLiteral("Personalbedarf: Tage"), &layout);
    // The cases are a common setting, a rare combination and an empty weekday choice together with
    // its error text.
    const QList<QWidget *> sections{
        gallerySection(QStringLiteral("Werktags, Feiertage ausgenommen"),
                       staffingDayFilterCard(QStringLiteral("staffing"), StaffingDays::workingDays())),
        gallerySection(QStringLiteral("Nur an Feiertagen, gerade Tage"),
                       staffingDayFilterCard(QStringLiteral("staffing"),
                                             StaffingDays({W::Mon, W::Tue, W::Wed}, StaffingMonthDays::Even,
                                                          StaffingHolidays::Only))),
        gallerySection(QStringLiteral("Keine Wochentage (Gutschriften)"),
                       staffingDayFilterCard(QStringLiteral("accrual"),
                                             StaffingDays({}, StaffingMonthDays::All, StaffingHolidays::Ignore),
                                             QStringLiteral("Mindestens einen Wochentag wählen."))),
    };
    auto *grid = new QGridLayout;
    grid->setSpacing(DesignTokens::kSpaceL);
    // Index arithmetic fills the grid row by row: with 3 columns the sections land in row 0,
    // columns 0 to 2; with 1 column i / 1 is the row and i % 1 is 0, so they stack.
    const int columns = isWideWidth(width) ? 3 : 1;
    for (int i = 0; i < sections.size(); ++i)
        grid->addWidget(sections.at(i), i / columns, i % columns, Qt::AlignTop);
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

// March 2026 of station 7: one to three on the early duty F each day, two
// on the night duty N, nobody on Sundays.
constexpr qint64 kLoadStation = 7;
// Station and month go into the plan, the provider key and the cards. Taking them from the same
// constants keeps the cards from asking for a plan that was not overridden.
const YearMonth kLoadMonth(2026, 3);

// Builds the month in a mutable Fields value and freezes it at the end in a shared const plan. The
// load varies by day in a fixed pattern, so one plan can show rules that are broken, just met and
// easily met.
StaffingPreviewPlan sampleLoadPlan()
{
    MonthPlanDto::Fields plan;
    plan.id = 503;
    plan.stationId = kLoadStation;
    plan.year = kLoadMonth.year();
    plan.month = kLoadMonth.month();
    ShiftTypeDto early;
    early.id = 1;
    early.code = QStringLiteral("F");
    early.name = QStringLiteral("Frühdienst");
    early.category = ShiftCategory::Day;
    // Starts as a copy of the early type, so any field added above must be set again here if the
    // two should differ.
    ShiftTypeDto night = early;
    night.id = 3;
    night.code = QStringLiteral("N");
    night.name = QStringLiteral("Nachtdienst");
    night.category = ShiftCategory::Night;
    plan.shiftTypes = {early, night};
    for (qint64 person = 201; person <= 205; ++person) {
        PlanEmployeeDto employee;
        employee.userId = person;
        // Persons 201 and 202 get the first qualification, 203 to 205 the second. The rules from
        // loadRule() name no qualification.
        employee.qualification = person <= 202 ? Qualification::Dgkp : Qualification::Pa;
        plan.employees << employee;
    }
    for (QDate day = kLoadMonth.firstDay(); day <= kLoadMonth.lastDay(); day = day.addDays(1)) {
        if (day.dayOfWeek() == Qt::Sunday)
            continue;
        // Gives 3 people on the 2nd (14 % 3 = 2), 1 on the 3rd and 2 on the 4th.
        const int people = 1 + (day.day() * 7) % 3;  // 1, 2 or 3
        for (int i = 0; i < people; ++i) {
            AssignmentDto duty;
            // With at most three people a day the last digit keeps the ids unique: the 2nd has 20,
            // 21 and 22.
            duty.id = day.day() * 10 + i;
            // Moves through the five people by day, so nobody appears twice on one date: the 2nd
            // gets 203, 204 and 205, the 4th gets 205 and 201.
            duty.userId = 201 + (day.day() + i) % 5;
            duty.date = day;
            duty.shiftTypeId = early.id;
            duty.code = early.code;
            duty.category = ShiftCategory::Day;
            duty.custom = false;
            plan.assignments << duty;
        }
    }
    return std::make_shared<const MonthPlanDto>(std::move(plan));
}

// A rule on shift type 1, the early duty that the plan's assignments use. Minimum rules do not
// block, the other bounds do. The key is 1 every time, which works because each card holds a
// single rule.
StaffingRuleDraftPtr loadRule(StaffingBound bound, qint64 count, const StaffingDays &days = StaffingDays::everyDay())
{
    StaffingRuleDraftOptions options;
    options.bound = bound;
    options.blocking = bound != StaffingBound::AtLeast;
    return std::make_shared<StaffingRuleDraft>(days, 1, QString(), count, std::nullopt, std::optional<qint64>(1),
                                               StaffingTarget::ShiftType, std::nullopt, std::nullopt, options);
}

QWidget *buildStaffingLoadPage(ProviderScope &scope, int width)
{
    using W = StaffingWeekday;
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(QStringLiteral("Personalbedarf: So wirkt es"), &layout);
    // The minimum rules leave out Sunday, when the plan has nobody; with every day included, even
    // "at least 1" would not be met.
    const StaffingDays monToSat({W::Mon, W::Tue, W::Wed, W::Thu, W::Fri, W::Sat}, StaffingMonthDays::All,
                                StaffingHolidays::AsSunday);
    const bool wide = isWideWidth(width);
    const auto card = [&](StaffingRuleDraftPtr rule, bool compact) {
        auto *widget = new StaffingLoadCard(scope, kLoadStation, kLoadMonth, {std::move(rule)}, {}, compact);
        widget->setMaximumWidth(DesignTokens::kListColumnWidth);
        return widget;
    };
    // Against 1 to 3 people a day, "at most 2" is exceeded on the 2nd, full on the 4th and has
    // room on the 3rd. "At least 2" falls short on the 3rd, while "at least 1" and "at most 3"
    // hold on all the days they cover.
    const QList<QWidget *> sections{
        gallerySection(QStringLiteral("Höchstens 2 (zu viele, voll, frei)"), card(loadRule(StaffingBound::AtMost, 2), false)),
        gallerySection(QStringLiteral("Mindestens 2, Mo–Sa (zu wenige)"),
                       card(loadRule(StaffingBound::AtLeast, 2, monToSat), false)),
        gallerySection(QStringLiteral("Mindestens 1, Mo–Sa (erfüllt), kompakt"),
                       card(loadRule(StaffingBound::AtLeast, 1, monToSat), true)),
        gallerySection(QStringLiteral("Höchstens 3, kompakt"), card(loadRule(StaffingBound::AtMost, 3), true)),
    };
    auto *grid = new QGridLayout;
    grid->setSpacing(DesignTokens::kSpaceL);
    const int columns = wide ? 2 : 1;
    for (int i = 0; i < sections.size(); ++i)
        grid->addWidget(sections.at(i), i / columns, i % columns, Qt::AlignTop);
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

QImage renderStaffingLoadPage(QSize windowSize)
{
    // Declared before the content, so the cards that were given this scope are destroyed first.
    ProviderScope scope;
    const StaffingPreviewPlan plan = sampleLoadPlan();
    // The lambda holds its own shared pointer to the plan, so the plan lives as long as the
    // override does.
    scope.overrideWith(staffingPreviewPlanProvider(PlanKey(kLoadStation, kLoadMonth)),
                       [plan](Ref) -> QCoro::Task<StaffingPreviewPlan> { co_return plan; });
    std::unique_ptr<QWidget> content(buildStaffingLoadPage(scope, windowSize.width()));
    // The provider answers through a coroutine. These rounds let the plan reach the cards, which
    // would otherwise be drawn before they have it.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    return renderGalleryContent(content.get(), windowSize);
}

// The dialog over an empty window, the minimum card selected.
QImage renderStaffingTemplatesPage(QSize windowSize)
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("gallery-window"));
    window->resize(windowSize);
    window->show();
    ModalOverlay *overlay = openStaffingTemplateDialog(window.get());
    // Selecting works by object name; if no such button is found, the dialog is drawn with nothing
    // selected.
    if (auto *card = overlay->findChild<QAbstractButton *>(QStringLiteral("staffing-template-minimum")))
        card->click();
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    // The picture must be taken before dismiss(), which takes the dialog away, and the overlay is
    // dismissed while its window still exists.
    QImage image = window->grab().toImage();
    overlay->dismiss();
    return image;
}

} // namespace

QStringList staffingGalleryPages()
{
    return {QStringLiteral("staffing-day-filter"), QStringLiteral("staffing-load-card"),
            QStringLiteral("staffing-templates")};
}

QImage renderStaffingGalleryPage(const QString &page, QSize windowSize)
{
    if (!staffingGalleryPages().contains(page))
        return {};
    // Set before any page is built, so that the dialog and its click are not caught in the middle
    // of a movement.
    ReducedMotion::setRequested(true);
    if (page == QStringLiteral("staffing-load-card"))
        return renderStaffingLoadPage(windowSize);
    if (page == QStringLiteral("staffing-templates"))
        return renderStaffingTemplatesPage(windowSize);
    // The day filter has no branch of its own: it is what remains of the list, so a name newly
    // added to staffingGalleryPages() needs a branch above.
    std::unique_ptr<QWidget> content(buildStaffingDayFilterPage(windowSize.width()));
    return renderGalleryContent(content.get(), windowSize);
}

// Registers the same list that the renderer checks against, so a registered name is not turned
// away there.
void registerStaffingGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, staffingGalleryPages(), renderStaffingGalleryPage);
}
