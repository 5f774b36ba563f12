/*
 * Draws the cards of the administration overview as they look with real requests, answered by a
 * local test server. A Backend supplies the server, a fixed clock and a signed-in user through
 * provider overrides, and the cards read everything from its scope. The render function picks the
 * wide or the compact arrangement by width, waits until named widgets prove that the data has
 * arrived, and grabs the window. If one of them does not appear, it returns a null image rather
 * than a half-filled page.
 */
#include "gallery/admin_overview_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"
#include "features/admin/overview/overview_cards.h"

#include "support/samples/admin_samples.h"
#include "support/http_test_server.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Must outlive the widgets that use its scope. The server is declared first and so destroyed last,
// after the scope with the client that talks to it.
struct Backend {
    HttpTestServer server;
    ProviderScope scope;

    Backend()
    {
        testing_support::serveOverviewSamples(server);
        scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
        // The clock stands at 9:30 on the day the samples are made for, so the cards for today
        // find their data and the image does not depend on the date of the run.
        scope.overrideWithValue(clockProvider, ProgramClock([] {
                                    return QDateTime(testing_support::kOverviewToday, QTime(9, 30));
                                }));
        Session session;
        session.user.id = 202;
        session.user.displayName = u"Max Moser"_s;
        scope.overrideWithValue(sessionProvider, std::optional<Session>(session));
    }
};

// The new line belongs to the column's layout; the caller only fills it.
QHBoxLayout *row(QVBoxLayout *column, int gap)
{
    auto *line = new QHBoxLayout;
    line->setSpacing(gap);
    column->addLayout(line);
    return line;
}

QWidget *wideCards(ProviderScope &scope)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // Card and stretch share the row with equal factors, so the card takes about half the width.
    QHBoxLayout *first = row(column, 16);
    first->addWidget(new TodayOnDutyCard(scope, 7, false), 1);
    first->addStretch(1);
    column->addWidget(new OverviewPlansRow(scope, 7));
    QHBoxLayout *third = row(column, 16);
    // The factors 3 and 2 divide the row: of 1000 px without the gap, about 600 go to the staffing
    // days and 400 to the new colleagues.
    third->addWidget(new StaffingDaysCard(scope, 7, {}), 3);
    third->addWidget(new NewColleaguesCard(scope, 3, 7, u"Interne 3 – Kardiologie"_s, {}, false), 2);
    column->addStretch(1);
    return page;
}

QWidget *compactCards(ProviderScope &scope)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addWidget(new TodayOnDutyCard(scope, 7, true));
    // The compact months, one under the other, follow the provider like the row does.
    auto *months = new QWidget;
    auto *line = new QVBoxLayout(months);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The callback can run more than once, while loading and after a refresh. It waits for a value
    // and fills the column only while that is empty, otherwise the months would appear twice. It
    // holds the scope by reference, so the scope must outlive the months widget.
    watchProvider(months, scope, overviewPlansProvider(7),
                  [months, line, &scope](const AsyncValue<QList<OverviewPlanMonth>> &value) {
                      if (!value.hasValue() || !line->isEmpty())
                          return;
                      for (const OverviewPlanMonth &month : value.value()) {
                          line->addWidget(new PlanMonthCard(scope, 7, month, true, months));
                      }
                  });
    column->addWidget(months);
    column->addWidget(new StaffingStripCompact(scope, 7, {}));
    column->addWidget(new NewColleaguesCard(scope, 3, 7, u"Interne 3 – Kardiologie"_s, {}, true));
    column->addStretch(1);
    return page;
}

} // namespace

QStringList adminOverviewGalleryPages()
{
    return {u"admin-overview-cards"_s};
}

QImage renderAdminOverviewGalleryPage(const QString &page, QSize windowSize)
{
    using namespace testing_support;
    if (!adminOverviewGalleryPages().contains(page))
        return {};
    // Declared before the window, so the cards are gone before their scope and server are.
    Backend backend;
    QWidget window;
    window.resize(windowSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesignTokens::of().pageBackground());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool wide = isWideWidth(windowSize.width());
    layout->addWidget(verticalScrollArea(wide ? wideCards(backend.scope) : compactCards(backend.scope)));
    window.show();
    // The names are waited for in turn, each with its own limit, because the cards load
    // independently and one being ready says nothing about the others. The warning names the one
    // that is lacking.
    for (const QString &name : {u"open-code-1"_s, u"staffing-row"_s, u"new-colleagues-hint"_s, u"first-writer"_s}) {
        if (!waitForWidget(&window, name, 10000)) {
            qWarning("admin-overview-cards: %s did not appear", qPrintable(name));
            return {};
        }
    }
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    // The condition is never true, so this waits the full 300 while events keep running, which
    // gives late repaints time to finish. The result carries no information and is dropped.
    Q_UNUSED(waitUntil([] { return false; }, 300));
    return window.grab().toImage();
}

void registerAdminOverviewGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, adminOverviewGalleryPages(), renderAdminOverviewGalleryPage);
}
