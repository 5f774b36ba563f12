// The organisation's account types at /admin/account-types and its accrual
// rules at /admin/accrual-rules, on sample types and rules; --open
// account-type:ID opens a type (its form beside the list when wide, its page
// when narrow).

#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "core/shell/feature_registry.h"
#include "support/samples/admin_samples.h"
#include "support/app_fixture.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

using namespace Qt::StringLiterals;

void registerAccountTypesScreenshots(FeatureRegistry &registry)
{
    registry.add(u"account-types"_s, ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     if (run.state == u"admin"_s
                         && (run.location.startsWith(u"/admin/account-types"_s)
                             || run.location.startsWith(u"/admin/accrual-rules"_s)))
                         testing_support::serveAccountTypeSamples(run.app.server());
                     return true;
                 }});
    registry.add(u"account-type:"_s,
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       const QString tile = u"account-type-"_s + run.open.section(u':', 1);
                                       if (!testing_support::waitForWidget(run.app.window(), tile)
                                           || !testing_support::waitUntil(
                                               [&] { return testing_support::clickNamed(run.app.window(), tile); }))
                                           return false;
                                       screenshotSettle(800);
                                       return true;
                                   },
                                   .failure = u"Keine Kontoart %1 in der Liste."_s});
}
