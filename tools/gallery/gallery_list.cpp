/*
 * Puts every page set of this build into one registry by handing over each set's register function
 * under a feature name. The first block belongs to every build, the second only to builds with the
 * tests. Several sets share a feature name such as "admin", so that name groups sets and doesn't
 * have to be unique, while page names do.
 */
#include "gallery/gallery_list.h"

#include "core/shell/feature_registry.h"

// Meant to run once per registry: a second run would claim the same page names again, which
// throws. The gallery's main() calls it before it sets up its options, because the help text lists
// the registered pages.
void registerGalleryPages(FeatureRegistry &registry)
{
    registry.registerFeature(QStringLiteral("widgets"), registerSmallControlsGalleryPages);
    registry.registerFeature(QStringLiteral("plan"), registerPlanGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerAdminGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerAdminHighlightsGalleryPages);
    registry.registerFeature(QStringLiteral("activity"), registerActivityGalleryPages);
    registry.registerFeature(QStringLiteral("swaps"), registerSwapGalleryPages);
    registry.registerFeature(QStringLiteral("swaps"), registerSwapOptionGalleryPages);
    registry.registerFeature(QStringLiteral("time_off"), registerTimeOffGalleryPages);
    registry.registerFeature(QStringLiteral("time_off"), registerTimeOffCardsGalleryPages);
    registry.registerFeature(QStringLiteral("market"), registerMarketGalleryPages);
    registry.registerFeature(QStringLiteral("sick"), registerSickGalleryPages);
    registry.registerFeature(QStringLiteral("sick"), registerSickReportGalleryPages);
    registry.registerFeature(QStringLiteral("sick"), registerSickCoverGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerStaffingGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerStaffingListGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerStaffingEditorGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerCalculatorInputsGalleryPages);
    registry.registerFeature(QStringLiteral("accounts"), registerAccountsGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerLoginCodesGalleryPages);
#ifdef VELMORANTHIX_GALLERY_WITH_TESTS
    // The header declares these sets in every build, so a call moved above the #ifdef still
    // compiles but fails to link where the tests aren't built. Without this block their page names
    // are unknown to --page, and the program answers with its error for an unknown page.
    registry.registerFeature(QStringLiteral("plan"), registerRosterGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerAdminSectionsGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerAdminOverviewGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerSwapApprovalsGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerTimeOffInboxGalleryPages);
    registry.registerFeature(QStringLiteral("time_off"), registerTimeOffCellGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerAdminSickReportsGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerAdminTodosGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerRulesGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerStationAccountsGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerAccrualRulesGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerQuickCodesGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerTeamGalleryPages);
    registry.registerFeature(QStringLiteral("admin"), registerAccrualRulesSectionGalleryPages);
#endif
}
