#include "gallery/roster_gallery.h"

#include "core/models/plan_models.h"
#include "core/theme/design_tokens.h"
#include "features/plan/plan_keys.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "support/roster_fixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

QImage renderRosterGallery(RosterGalleryPage page)
{
    const bool wide = page == RosterGalleryPage::Wide;
    const QSize size = wide ? QSize(1280, 820) : QSize(400, 700);
    const MonthPlanPtr plan = rosterFixturePlan();
    const PlanKey key(kRosterFixtureStation, YearMonth(kRosterFixtureFirstDay.year(), kRosterFixtureFirstDay.month()));

    RosterSnapshotInputs inputs;
    inputs.plan = plan;
    inputs.days = rosterDaysOf(key, plan, PlanNeighbours{plan, plan, true, true});
    inputs.metrics = wide ? RosterMetrics::wide() : RosterMetrics::month().withoutFooter();
    inputs.currentUserId = kRosterFixtureFirstUser + 2;
    inputs.today = kRosterFixtureFirstDay.addDays(9);
    inputs.poolsShown = wide;
    inputs.poolTaps = wide;
    inputs.gapActions = wide;

    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesignTokens::of().pageBackground());
    window.setPalette(palette);
    window.resize(size);
    auto *layout = new QVBoxLayout(&window);
    const int margin = wide ? 16 : 8;
    layout->setContentsMargins(margin, margin, margin, margin);
    auto *card = new RosterGridCard(&window);
    layout->addWidget(card);
    card->setInputs(inputs);
    window.show();
    QApplication::processEvents();

    RosterGridView *grid = card->grid();
    // A cell in view selected: a person of the last group in the wide picture.
    const qint64 selected = kRosterFixtureFirstUser + (wide ? 62 : 3);
    grid->setSelectedCellRef(CellRef(selected, kRosterFixtureFirstDay.addDays(wide ? 11 : 3)));
    if (wide) {
        // The last group, the pool rows and the footer in one view; a code being typed.
        grid->setFocusDay(kRosterFixtureFirstDay.addDays(4));
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        card->setTypedCode(QStringLiteral("F"));
    }
    QApplication::processEvents();
    QApplication::processEvents();
    return window.grab().toImage();
}
