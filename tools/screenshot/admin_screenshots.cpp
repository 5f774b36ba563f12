#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "screenshot/admin_overview_replies.h"

#include "core/models/common_enums.h"
#include "core/models/highlight_models.h"
#include "core/models/json_utils.h"
#include "core/models/me_models.h"
#include "core/models/shift_type_models.h"
#include "support/admin_samples.h"
#include "support/app_fixture.h"
#include "support/widget_helpers.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using testing_support::AppFixture;

namespace {

// The highlight rules of station 7: the standards and one exception for
// the night type of the administration's sample shift types.
void serveHighlights(AppFixture &app)
{
    std::optional<ShiftTypeDto> night;
    for (const Json &json : testing_support::sampleShiftTypes()) {
        const ShiftTypeDto type = ShiftTypeDto::fromJson(json);
        if (type.category == ShiftCategory::Night && type.active) {
            night = type;
            break;
        }
    }
    Json rules = Json::array();
    if (night) {
        HighlightRuleDto exception = builtInHighlightRules().standardOf(HighlightKind::TimeOffRequested);
        exception.shiftTypeId = night->id;
        exception.ringStyle = LineStyle::Solid;
        exception.ringColor = QStringLiteral("#7B4FC9");
        exception.hatchStyle = LineStyle::Dashed;
        exception.hatchColor = QStringLiteral("#7B4FC9");
        Json json = exception.toJson();
        json["shiftTypeCode"] = night->code.toStdString();
        rules.push_back(json);
    }
    app.server().on("GET", QStringLiteral("/api/stations/7/highlights"), HttpTestServer::Reply::json({{"rules", rules}}));
}

// The narrow menu lies under the compact overview: scroll it up to its search field.
bool openAdminMenu(QWidget *window, const QString &query)
{
    QLineEdit *search = nullptr;
    for (QLineEdit *field : window->findChildren<QLineEdit *>(QStringLiteral("admin-menu-search"))) {
        if (field->isVisible())
            search = field;
    }
    if (!search)
        return false;
    if (!query.isEmpty())
        (void)testing_support::typeInto(search, query);
    screenshotSettle(300);
    for (QWidget *parent = search->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(parent)) {
            scroll->verticalScrollBar()->setValue(search->mapTo(scroll->widget(), QPoint()).y() - 12);
            break;
        }
    }
    search->clearFocus();
    screenshotSettle(300);
    return true;
}

} // namespace

void registerAdminScreenshots(FeatureRegistry &registry)
{
    // The administration's sections: shift types of station 7, the
    // organisation's stations, the highlight rules.
    registry.add(QStringLiteral("admin-sections"), ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     if (run.state == QStringLiteral("admin")) {
                         testing_support::serveAdminSamples(run.app.server());
                         serveHighlights(run.app);
                     }
                     return true;
                 }});
    // The overview with a to-do of each kind (and their badges beside a section).
    registry.add(QStringLiteral("admin-overview"), ScreenshotStep{ScreenshotStage::BeforeStart, [](ScreenshotRun &run) {
                     if (run.state != QStringLiteral("admin") || !run.location.startsWith(QStringLiteral("/admin")))
                         return true;
                     serveAdminOverviewReplies(run.app);
                     // The greeting names the user by first name.
                     MeDto me = run.user.me();
                     me.user.firstName = QStringLiteral("Sophie");
                     me.user.lastName = QStringLiteral("Bauer");
                     run.app.server().on("GET", QStringLiteral("/api/me"), HttpTestServer::Reply::json(me.toJson()));
                     return true;
                 }});
    // The join requests of organisation 3; --open join-station-sheet opens Lena Wagner's station choice.
    registry.add(QStringLiteral("join-requests"), ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     if (run.state == QStringLiteral("admin") && run.location.startsWith(QStringLiteral("/admin/requests")))
                         testing_support::serveJoinRequestSamples(run.app.server());
                     return true;
                 }});
    registry.add(QStringLiteral("join-station-sheet"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       const QString name = QStringLiteral("join-request-station-")
                                           + QString::number(testing_support::kJoinNearby);
                                       QWidget *field = testing_support::waitForWidget(run.app.window(), name);
                                       if (!field || !testing_support::click(field))
                                           return false;
                                       screenshotSettle(400);
                                       return true;
                                   },
                                   .failure = QStringLiteral("Keine Stationswahl einer Beitrittsanfrage gefunden.")});
    // --open admin-menu scrolls the narrow menu to its search field; admin-search:TEXT also searches.
    const ScreenshotOpening menu{.open = [](ScreenshotRun &run) {
                                     return openAdminMenu(run.app.window(), run.open.section(QLatin1Char(':'), 1));
                                 },
                                 .failure = QStringLiteral("Kein Verwaltungsmenü gefunden.")};
    registry.add(QStringLiteral("admin-menu"), menu);
    registry.add(QStringLiteral("admin-search:"), menu);
}
