#include "gallery/staffing_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/skeletons.h"
#include "features/admin/staffing/day_filter_editor.h"
#include "features/admin/widgets/admin_card.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

// An editor as its caller keeps it: every report is stored and shown again.
QWidget *staffingDayFilterCard(const QString &prefix, const StaffingDays &days,
                               const std::optional<QString> &error = std::nullopt)
{
    auto *editor = new DayFilterEditor(prefix, days, error);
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
    const int columns = isWideWidth(width) ? 3 : 1;
    for (int i = 0; i < sections.size(); ++i)
        grid->addWidget(sections.at(i), i / columns, i % columns, Qt::AlignTop);
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

} // namespace

QStringList staffingGalleryPages()
{
    return {QStringLiteral("staffing-day-filter")};
}

QImage renderStaffingGalleryPage(const QString &page, QSize windowSize)
{
    if (!staffingGalleryPages().contains(page))
        return {};
    ReducedMotion::setRequested(true);
    std::unique_ptr<QWidget> content(buildStaffingDayFilterPage(windowSize.width()));
    return renderGalleryContent(content.get(), windowSize);
}

void registerStaffingGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, staffingGalleryPages(), renderStaffingGalleryPage);
}
