/*
 * Draws the roster grid as images from the test fixture's plan, either alone in its card or below
 * the plan header. Both renderers fill the card through rosterInputs, which sets what differs
 * between the wide and the narrow form. The header also needs a session, an organisation and shell
 * data, which headerScope supplies and keeps for later calls. The grid pictures have fixed sizes,
 * while the header pictures take the size they are asked for.
 */
#include "gallery/roster_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/models/me_models.h"
#include "core/models/plan_models.h"
#include "core/session/month_cursor.h"
#include "core/settings/preferences_store.h"
#include "core/session/session_controller.h"
#include "core/shell/shell_session.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "features/plan/plan_status_flow.h"
#include "features/plan/widgets/plan_header.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "features/roster/plan_keys.h"
#include "support/roster_fixture.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

// The month is taken from the fixture's first day, so the key follows when the fixture moves to
// another month.
const PlanKey kFixtureKey(kRosterFixtureStation, YearMonth(kRosterFixtureFirstDay.year(), kRosterFixtureFirstDay.month()));

// The wide form shows pools and allows actions on them and on gaps; the narrow one has these off
// and no footer.
RosterSnapshotInputs rosterInputs(const MonthPlanPtr &plan, bool wide)
{
    const PlanKey &key = kFixtureKey;
    RosterSnapshotInputs inputs;
    inputs.plan = plan;
    // The same plan also stands in for the months before and after, so the days at the edges have
    // data without a second fixture.
    inputs.days = rosterDaysOf(key, plan, PlanNeighbours{plan, plan, true, true});
    inputs.metrics = wide ? RosterMetrics::wide() : RosterMetrics::month().withoutFooter();
    // The third person of the fixture. headerScope signs in the same id, so the highlighted row
    // and the header belong to one user.
    inputs.currentUserId = kRosterFixtureFirstUser + 2;
    // A fixed day, nine after the first, keeps the mark for today in the same place whenever the
    // picture is drawn.
    inputs.today = kRosterFixtureFirstDay.addDays(9);
    inputs.poolsShown = wide;
    inputs.poolTaps = wide;
    inputs.gapActions = wide;
    return inputs;
}

// Changes only the window colour and leaves the rest of the palette alone. It shows because the
// callers also turn on the automatic background fill.
QPalette pagePalette(const QPalette &base)
{
    QPalette palette = base;
    palette.setColor(QPalette::Window, DesignTokens::of().pageBackground());
    return palette;
}

// A station administrator of the fixture's station in an organisation.
ProviderScope &headerScope()
{
    // Built on the first call and owned by qApp, so the application object has to exist by then.
    static ProviderScope *scope = [] {
        auto *s = new ProviderScope(qApp);
        // The settings of a fresh install.
        s->overrideWithValue(sharedPreferencesProvider,
                             PreferencesStore::openAt(QDir::temp().filePath(QStringLiteral("velmoranthix-gallery.ini"))));
        // The organisation, station and role are given to several providers below, each overridden
        // on its own. They have to tell the same story, or parts of the header would show
        // different memberships.
        MeOrganization organization;
        organization.organizationId = 3;
        organization.organizationName = QStringLiteral("Klinikum Nord");
        organization.status = MembershipStatus::Active;
        organization.role = OrgRole::Member;
        Session session;
        session.user.id = kRosterFixtureFirstUser + 2;
        session.user.displayName = QStringLiteral("Clara Berger");
        session.organization = organization;
        session.station = StationChoice{kRosterFixtureStation, QStringLiteral("Innere Medizin 3"), StationRole::StationAdmin};
        s->overrideWithValue(sessionProvider, std::optional<Session>(session));
        s->overrideWithValue(currentOrganizationProvider, std::optional<MeOrganization>(organization));
        ShellSession shell;
        shell.hasUser = true;
        shell.hasSession = true;
        shell.displayName = session.user.displayName;
        shell.organizations = {{3, organization.organizationName, OrgRole::Member}};
        shell.organizationId = 3;
        // Takes the name from the session's station, so the two cannot drift apart.
        const ShellStationEntry station{kRosterFixtureStation, session.station->name, StationRole::StationAdmin};
        shell.stations = {station};
        shell.station = station;
        shell.roleLabel = QStringLiteral("Stationsleitung");
        s->overrideWithValue(shellSessionProvider, shell);
        s->overrideWithValue(storedAccountCountProvider, 1);
        // Puts the month cursor on the fixture's month, so the header names the month of the plan
        // it is given.
        s->controller(planMonthProvider).set(kFixtureKey.month);
        return s;
    }();
    return *scope;
}

} // namespace

QImage renderPlanHeaderGallery(bool wide, QSize size)
{
    ProviderScope &scope = headerScope();
    // A small plan of 12 people without groups is enough below a header. The status is set to in
    // review, and the header and its actions are drawn for that state.
    const MonthPlanPtr plan = rosterFixturePlan({.people = 12, .groups = 0, .poolPeople = 1, .status = PlanStatus::InReview});
    QWidget window;
    window.setAutoFillBackground(true);
    window.setPalette(pagePalette(window.palette()));
    window.resize(size);
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (wide) {
        // Where the shell's rail stands.
        auto *rail = new QWidget(&window);
        // Takes the rail's width away from the page, so the header is laid out in the space it
        // really gets: 1192 px in a window of 1280.
        rail->setFixedWidth(88);
        rail->setAutoFillBackground(true);
        QPalette railPalette = rail->palette();
        railPalette.setColor(QPalette::Window, DesignTokens::of().canvas());
        rail->setPalette(railPalette);
        row->addWidget(rail);
    }
    auto *page = new QWidget(&window);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row->addWidget(page, 1);
    auto *card = new RosterGridCard(page);
    // The wide form has a header row and a separate row of actions inside the body's margins; the
    // narrow form has one header, which is also told the plan's key. In both the card takes the
    // height that is left.
    if (wide) {
        auto *header = new PlanHeaderRow(scope, page);
        header->setPlan(plan);
        column->addWidget(header);
        auto *body = new QVBoxLayout;
        body->setContentsMargins(16, 0, 16, 16);
        body->setSpacing(12);
        auto *actions = new PlanActionRow(scope, kFixtureKey, plan, {}, {}, page);
        body->addWidget(actions);
        body->addWidget(card, 1);
        column->addLayout(body, 1);
    } else {
        auto *header = new NarrowPlanHeader(scope, page);
        header->setPlan(kFixtureKey, plan);
        column->addWidget(header);
        auto *body = new QVBoxLayout;
        body->setContentsMargins(8, 8, 8, 8);
        body->addWidget(card, 1);
        column->addLayout(body, 1);
    }
    card->setInputs(rosterInputs(plan, wide));
    window.show();
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    return window.grab().toImage();
}

QImage renderRosterGallery(RosterGalleryPage page)
{
    const bool wide = page == RosterGalleryPage::Wide;
    // The size follows from the page and is not a parameter, so pictures of the same page stay
    // comparable.
    const QSize size = wide ? QSize(1280, 820) : QSize(400, 700);
    const MonthPlanPtr plan = rosterFixturePlan();
    const RosterSnapshotInputs inputs = rosterInputs(plan, wide);

    QWidget window;
    window.setAutoFillBackground(true);
    window.setPalette(pagePalette(window.palette()));
    window.resize(size);
    auto *layout = new QVBoxLayout(&window);
    const int margin = wide ? 16 : 8;
    layout->setContentsMargins(margin, margin, margin, margin);
    auto *card = new RosterGridCard(&window);
    layout->addWidget(card);
    card->setInputs(inputs);
    window.show();
    // Gives the grid its real size first. The scroll range used below is known only after that.
    QApplication::processEvents();

    RosterGridView *grid = card->grid();
    // A cell in view selected: a person of the last group in the wide picture.
    const qint64 selected = kRosterFixtureFirstUser + (wide ? 62 : 3);
    // The wide picture picks the person 62 places after the first, so the fixture must have at
    // least 63 people. The narrow one stays near the top left, at the fourth person and fourth
    // day.
    grid->setSelectedCellRef(CellRef(selected, kRosterFixtureFirstDay.addDays(wide ? 11 : 3)));
    if (wide) {
        // The last group, the pool rows and the footer in one view; a code being typed.
        grid->setFocusDay(kRosterFixtureFirstDay.addDays(4));
        // Scrolls to the very bottom. This has to follow the first pass of events, since the
        // maximum depends on the laid-out height.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        card->setTypedCode(QStringLiteral("F"));
    }
    // Lets the selection, the scrolling and the typed code be laid out and painted before the
    // picture.
    QApplication::processEvents();
    QApplication::processEvents();
    return window.grab().toImage();
}

void registerRosterGalleryPages(FeatureRegistry &registry)
{
    // The two grid pages are registered as a type whose function takes no size, since
    // renderRosterGallery sets its own. The header pages below pass the window size on.
    registry.add(QStringLiteral("wide"), GalleryRosterPage{[] { return renderRosterGallery(RosterGalleryPage::Wide); }});
    registry.add(QStringLiteral("month"), GalleryRosterPage{[] { return renderRosterGallery(RosterGalleryPage::Month); }});
    registry.add(QStringLiteral("plan-header"),
                 GalleryPage{[](QSize windowSize) { return renderPlanHeaderGallery(true, windowSize); }});
    registry.add(QStringLiteral("plan-header-narrow"),
                 GalleryPage{[](QSize windowSize) { return renderPlanHeaderGallery(false, windowSize); }});
}
