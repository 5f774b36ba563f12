/*
 * Brings the plan page into one of five states for a picture. openPlanReview needs the plan screen
 * to be there, then either calls the plan's own dialogs directly, clicks or hovers in the page, or
 * swaps the server's plan for one without groups and reloads. The branches after the plain order
 * also need a plan already held for the view's key. It returns false for an unknown name.
 */
#include "screenshot/plan_review_open.h"

#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "features/plan/held_plan.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_screen.h"
#include "features/plan/plan_view.h"
#include "features/plan/widgets/plan_export.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "features/plan/widgets/writing_order_banner.h"
#include "support/app_fixture.h"
#include "support/grid_helpers.h"
#include "support/roster_fixture.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QMetaObject>

using namespace testing_support;

namespace {

PlanView *planView(AppFixture &app)
{
    auto *screen = findWidget<PlanScreen>(app.window(), QStringLiteral("plan-screen"));
    return screen ? screen->view() : nullptr;
}

} // namespace

const QStringList &planReviewOpenings()
{
    static const QStringList openings{QStringLiteral("findings"), QStringLiteral("print-dialog"),
                                      QStringLiteral("staffing-card"), QStringLiteral("writing-order"),
                                      QStringLiteral("plain-order")};
    return openings;
}

bool openPlanReview(AppFixture &app, const QString &what)
{
    PlanView *view = planView(app);
    if (!view)
        return false;
    // The condition is never met, so this waits the full 500 ms for the window to come to rest.
    const auto settle = [] { (void)waitUntil([] { return false; }, 500); };
    if (what == QStringLiteral("plain-order")) {
        const MonthPlanPtr plain = rosterFixturePlan({.groups = 0});
        // The new reply has to be in place before the reload, which would otherwise fetch the
        // earlier plan.
        app.server().on("GET", QStringLiteral("/api/stations/7/plans/2025/3"), HttpTestServer::Reply::json(plain->toJson()));
        auto reload = app.scope().controller(planControllerProvider(view->key())).reload();
        Q_UNUSED(reload);
        // Waits for an ungrouped plan, since one held before the reload would pass a mere test for
        // null at once.
        const bool done = waitUntil([&] {
            const MonthPlanPtr held = app.scope().read(heldPlanProvider(view->key()));
            return held && !held->isGrouped();
        }, 5000);
        settle();
        return done;
    }
    const MonthPlanPtr plan = app.scope().read(heldPlanProvider(view->key()));
    if (!plan)
        return false;
    if (what == QStringLiteral("findings")) {
        for (const QString &name : {QStringLiteral("summary-WARNING"), QStringLiteral("summary-VIOLATION"),
                                    QStringLiteral("summary-UNCLEAR"), QStringLiteral("summary-INFO")}) {
            for (QWidget *chip : view->findChildren<QWidget *>(name)) {
                // findChildren also finds hidden chips, so the first visible one is clicked,
                // warnings before violations, unclear and info.
                if (chip->isVisible()) {
                    QMetaObject::invokeMethod(chip, "click");
                    settle();
                    return true;
                }
            }
        }
        return false;
    }
    if (what == QStringLiteral("print-dialog")) {
        showPlanPrintDialog(view, app.scope(), plan);
        settle();
        return true;
    }
    if (what == QStringLiteral("writing-order")) {
        const std::optional<Session> session = app.scope().read(sessionProvider);
        // Without a session the sheet gets no user id.
        showWritingOrder(view, app.scope(), plan, session ? std::optional<qint64>(session->user.id) : std::nullopt);
        settle();
        return true;
    }
    if (what == QStringLiteral("staffing-card")) {
        // The card follows a hover that rests; on a busy machine the first one may pass unseen.
        RosterGridView *grid = view->gridCard()->grid();
        // Tries again for up to 15 seconds; a hover that lands gets 3 seconds to bring up the
        // card.
        const bool shown = waitUntil([&] {
            return hoverKey(grid, QStringLiteral("staffing-4"))
                && waitForWidget(app.window(), QStringLiteral("staffing-card"), 3000);
        }, 15000);
        settle();
        return shown;
    }
    return false;
}
