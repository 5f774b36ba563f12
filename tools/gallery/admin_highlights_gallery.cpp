/*
 * Draws the highlights section of the administration with sample data in place of a server. Two
 * providers are overridden with coroutines that return the samples, and the section loads through
 * them as usual. The render function runs the event loop until the editor exists, clicks its way
 * to the exception if that page was asked for, lets replaced widgets be deleted and then grabs the
 * window.
 */
#include "gallery/admin_highlights_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/models/common_enums.h"
#include "core/models/highlight_models.h"
#include "core/models/shift_type_models.h"
#include "core/state/provider.h"
#include "core/widgets/skeletons.h"
#include "features/admin/admin_providers.h"
#include "features/admin/highlights/highlight_editor.h"
#include "features/admin/highlights/highlights_section.h"

#include <QAbstractButton>
#include <QApplication>
#include <QVBoxLayout>

#include <memory>

namespace {

// The provider overrides and the section must use the same station; for another id the section
// would not get the samples.
constexpr qint64 kStation = 7;

// The texts arrive as UTF-8 bytes because names such as "Frühdienst" contain umlauts. The id
// doubles as the sort order, so the types sort as they are numbered.
ShiftTypeDto sampleType(qint64 id, const char *code, const char *name, ShiftCategory category, const char *color,
                        bool active = true)
{
    ShiftTypeDto type;
    type.id = id;
    type.stationId = kStation;
    type.code = QString::fromUtf8(code);
    type.name = QString::fromUtf8(name);
    type.category = category;
    type.color = QString::fromUtf8(color);
    type.sortOrder = id;
    type.active = active;
    return type;
}

QList<ShiftTypeDto> sampleTypes()
{
    return {sampleType(1, "F", "Frühdienst", ShiftCategory::Day, "#1E7FE6"),
            sampleType(2, "N", "Nachtdienst", ShiftCategory::Night, "#2F4253"),
            sampleType(3, "FB", "Fortbildung", ShiftCategory::Training, "#7B4FC9"),
            sampleType(4, "X", "Frei", ShiftCategory::Free, "#7C8FA3"),
            sampleType(5, "S", "Spätdienst alt", ShiftCategory::Day, "#F0A020", false)};
}

// Takes the built-in standard for requested time off and ties it to shift type 2, which turns it
// into an exception for that type. Id and code must match the night type in sampleTypes.
HighlightRules sampleRules()
{
    HighlightRules rules;
    HighlightRuleDto night = builtInHighlightRules().standardOf(HighlightKind::TimeOffRequested);
    night.shiftTypeId = 2;
    night.shiftTypeCode = QStringLiteral("N");
    night.ringStyle = LineStyle::Solid;
    night.ringColor = QStringLiteral("#7B4FC9");
    night.hatchStyle = LineStyle::Dashed;
    night.hatchColor = QStringLiteral("#7B4FC9");
    rules.rules = {night};
    return rules;
}

} // namespace

QStringList adminHighlightsGalleryPages()
{
    return {QStringLiteral("admin-highlights"), QStringLiteral("admin-highlights-exception")};
}

QImage renderAdminHighlightsGalleryPage(const QString &page, QSize windowSize)
{
    if (!adminHighlightsGalleryPages().contains(page))
        return {};
    ReducedMotion::setRequested(true);
    // Declared before the window, so it is destroyed after it; the section holds on to the scope
    // while it lives.
    ProviderScope scope;
    scope.overrideWith(adminHighlightsProvider(kStation), [](Ref) -> QCoro::Task<HighlightRules> { co_return sampleRules(); });
    scope.overrideWith(shiftTypesProvider(kStation), [](Ref) -> QCoro::Task<QList<ShiftTypeDto>> { co_return sampleTypes(); });
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("gallery-window"));
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto *section = new HighlightsSection(scope, kStation, window.get());
    column->addWidget(section);
    window->resize(windowSize);
    window->show();
    // The editor appears only once the data has come in through the event loop. The limit of 8
    // rounds ends the wait if it never does.
    for (int i = 0; i < 8 && !section->editor(); ++i)
        QApplication::processEvents();
    if (page == QStringLiteral("admin-highlights-exception")) {
        // The clicks build on each other: kind, then chip, then target. The editor is fetched
        // again after the event rounds because the clicks may have changed it. A button that is
        // not found is skipped, and the page is drawn as it stands.
        if (auto *tile = section->findChild<QAbstractButton *>(QStringLiteral("highlight-kind-time-off-requested")))
            tile->click();
        if (auto *chip = section->findChild<QAbstractButton *>(QStringLiteral("highlight-chip-time-off-requested")))
            chip->click();
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        if (section->editor()) {
            if (auto *target = section->editor()->findChild<QAbstractButton *>(QStringLiteral("highlight-target-2")))
                target->click();
        }
    }
    // processEvents alone does not carry out deleteLater at this level, so the deletions are sent
    // explicitly. Without this, widgets already replaced could still show in the image.
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    return window->grab().toImage();
}

void registerAdminHighlightsGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, adminHighlightsGalleryPages(), renderAdminHighlightsGalleryPage);
}
