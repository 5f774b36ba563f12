#pragma once

// The gallery's page sets, by feature: each set's entry is defined in its
// own file (<set>_gallery.cpp) and adds its pages (gallery_registry.h). A
// new set is its file, a line in the gallery's sources in CMakeLists.txt and
// a line here plus its call in registerGalleryPages().

class FeatureRegistry;

void registerSmallControlsGalleryPages(FeatureRegistry &registry);
void registerPlanGalleryPages(FeatureRegistry &registry);
void registerAdminGalleryPages(FeatureRegistry &registry);
void registerAdminHighlightsGalleryPages(FeatureRegistry &registry);
void registerActivityGalleryPages(FeatureRegistry &registry);
void registerSwapGalleryPages(FeatureRegistry &registry);
void registerSwapOptionGalleryPages(FeatureRegistry &registry);
void registerTimeOffGalleryPages(FeatureRegistry &registry);
void registerTimeOffCardsGalleryPages(FeatureRegistry &registry);
void registerMarketGalleryPages(FeatureRegistry &registry);
void registerSickGalleryPages(FeatureRegistry &registry);
void registerSickReportGalleryPages(FeatureRegistry &registry);
void registerSickCoverGalleryPages(FeatureRegistry &registry);
void registerStaffingGalleryPages(FeatureRegistry &registry);
void registerStaffingListGalleryPages(FeatureRegistry &registry);
void registerStaffingEditorGalleryPages(FeatureRegistry &registry);
void registerCalculatorInputsGalleryPages(FeatureRegistry &registry);
void registerAccountsGalleryPages(FeatureRegistry &registry);
void registerLoginCodesGalleryPages(FeatureRegistry &registry);
// Built with the tests only: these borrow the test harness's fixtures.
void registerRosterGalleryPages(FeatureRegistry &registry);
void registerAdminSectionsGalleryPages(FeatureRegistry &registry);
void registerAdminOverviewGalleryPages(FeatureRegistry &registry);
void registerSwapApprovalsGalleryPages(FeatureRegistry &registry);
void registerTimeOffInboxGalleryPages(FeatureRegistry &registry);
void registerTimeOffCellGalleryPages(FeatureRegistry &registry);
void registerAdminSickReportsGalleryPages(FeatureRegistry &registry);
void registerAdminTodosGalleryPages(FeatureRegistry &registry);
void registerRulesGalleryPages(FeatureRegistry &registry);
void registerStationAccountsGalleryPages(FeatureRegistry &registry);
void registerAccrualRulesGalleryPages(FeatureRegistry &registry);
void registerQuickCodesGalleryPages(FeatureRegistry &registry);
void registerTeamGalleryPages(FeatureRegistry &registry);
void registerAccrualRulesSectionGalleryPages(FeatureRegistry &registry);

// Every set above that this build has.
void registerGalleryPages(FeatureRegistry &registry);
