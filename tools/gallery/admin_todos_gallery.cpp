/*
 * Draws one page with three to-do cards: one with rows, one empty and one still loading. Each card
 * has its own loopback server and provider scope, because the three request the same paths and
 * need different answers. The render function starts the backends, builds the window, waits for
 * the replies to show, and at wide sizes clicks one approval that never finishes before it takes
 * the picture.
 */
#include "gallery/admin_todos_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/router/app_router.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"
#include "features/admin/overview/admin_todo_card.h"

#include "support/samples/admin_todo_samples.h"
#include "support/http_test_server.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace admin_todo_samples;
using Reply = HttpTestServer::Reply;

namespace {

enum class Content { Rows, Empty, Loading };

// One card's world: the server with its canned answers and the scope that leads the API client
// there. The scope is declared second, so it is destroyed before the server it points to.
struct Backend {
    HttpTestServer server;
    ProviderScope scope;

    explicit Backend(Content content)
    {
        scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
        // A fixed time rather than the real clock, so that the picture doesn't change with the day
        // it is drawn on.
        scope.overrideWithValue(clockProvider, ProgramClock([] { return kNow; }));
        scope.overrideWithValue(sessionProvider, std::optional<Session>(viewer(Viewer::Lead, kLedStation, true)));
        scope.overrideWith(appRouterProvider, [](Ref &) { return std::make_shared<AppRouter>(); });
        Reply stall;
        stall.stall = true;
        if (content == Content::Loading) {
            // The stalled reply covers every method and path under /api, and the early return
            // leaves out the real answers, so the card stays in its loading state.
            server.on("*", u"/api/*"_s, stall);
            return;
        }
        // Empty answers the same requests as Rows, with empty lists and a count of zero, because
        // without an answer the card would go on loading.
        const bool rows = content == Content::Rows;
        server.on("GET", u"/api/stations/7/sick-reports"_s,
                  Reply::json(listJson(rows ? QList<SickReportDto>{sickReport(31, u"Eva Berger"_s, false, {sickDay(kToday.addDays(1))}),
                                                                   sickReport(32, u"Paul Gruber"_s, false, {})}
                                            : QList<SickReportDto>{})));
        server.on("GET", u"/api/stations/7/swaps"_s,
                  Reply::json(listJson(rows ? QList<SwapRequestDto>{swap(41, SwapStatus::AwaitingApproval, 2)} : QList<SwapRequestDto>{})));
        server.on("GET", u"/api/me/time-off-approvals"_s, Reply::json(approvalsJson(rows ? 2 : 0, {{7, 1}, {8, 1}})));
        server.on("GET", u"/api/stations/7/time-off-requests"_s,
                  Reply::json(listJson(QList<TimeOffRequestDto>{request(51, kLedStation, kToday.addDays(3))})));
        // Both requests carry the same "g", and the pair for station 8 in the approvals above
        // holds 1, not 2. The render function waits for ng-61 only.
        server.on("GET", u"/api/stations/8/time-off-requests"_s,
                  Reply::json(listJson(QList<TimeOffRequestDto>{request(61, kOtherStation, kToday.addDays(5), u"g"_s),
                                                                request(62, kOtherStation, kToday.addDays(6), u"g"_s)})));
        // The decision on station 7's request stays under way: its row shows as busy.
        server.on("POST", u"/api/stations/7/time-off-requests/51/approve"_s, stall);
    }
};

QWidget *card(Backend &backend, bool compact)
{
    // The cast gives both branches one pointer type, which the conditional operator needs. The
    // card has no parent until a layout takes it.
    return compact ? static_cast<QWidget *>(new AdminTodoCompact(backend.scope)) : new AdminTodoCard(backend.scope);
}

} // namespace

QStringList adminTodosGalleryPages()
{
    return {u"admin-todos"_s};
}

QImage renderAdminTodosGalleryPage(const QString &page, QSize windowSize)
{
    using namespace testing_support;
    if (!adminTodosGalleryPages().contains(page))
        return {};
    // Declared before the window, so the cards are destroyed while their scopes still exist.
    Backend rows(Content::Rows);
    Backend empty(Content::Empty);
    Backend loading(Content::Loading);
    const bool compact = !isWideWidth(windowSize.width());
    QWidget window;
    window.resize(windowSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesignTokens::of().pageBackground());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(compact ? 12 : 24, compact ? 12 : 24, compact ? 12 : 24, compact ? 12 : 24);
    column->setSpacing(16);
    column->addWidget(card(rows, compact));
    auto *line = new QHBoxLayout;
    line->setSpacing(16);
    line->addWidget(card(empty, compact), 1);
    line->addWidget(card(loading, compact), 1);
    column->addLayout(line);
    column->addStretch(1);
    window.show();
    // The replies come in through the event loop, so the picture has to wait for them. On a
    // timeout the null image makes the gallery end with code 2.
    if (!waitForWidget(&window, u"ng-61"_s, 10000) || !waitForWidget(&window, u"admin-todos-empty-text"_s, 10000)) {
        qWarning("admin-todos: the rows did not appear");
        return {};
    }
    if (!compact) {
        // Request 51's POST is the stalled one, so the busy row is still there when the window is
        // grabbed.
        QWidget *approve = waitForWidget(&window, u"ng-51-approve"_s);
        if (!approve || !click(approve) || !waitForWidget(&window, u"todo-busy"_s)) {
            qWarning("admin-todos: the decision did not start");
            return {};
        }
    }
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    // The condition is never true, so this waits out its full 300 ms and gives late layout and
    // painting time to finish.
    Q_UNUSED(waitUntil([] { return false; }, 300));
    return window.grab().toImage();
}

void registerAdminTodosGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, adminTodosGalleryPages(), renderAdminTodosGalleryPage);
}
