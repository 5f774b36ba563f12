/*
 * Shows one day out of the month's entries held by myShiftsProvider. The constructor builds the
 * fixed frame once: header, day view and two empty hosts for the edit button and the actions. Each
 * change of the month's provider runs follow(), which picks out the day, hands it to the view and
 * refills or empties the hosts. Retry and refresh both act on the whole month, so their result
 * comes back by the same path.
 */
#include "features/my_shifts/my_shift_day_screen.h"

#include "core/format/formatters.h"
#include "core/repositories/my_shifts_providers.h"
#include "core/router/app_router.h"
#include "core/shell/shell_scaffold.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/state_views.h"
#include "features/my_shifts/widgets/day_views.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using DayView = AsyncValueView<QList<MyShiftDto>>;

// Compares names, so two stations with the same name count as one here, while hasSeveralStations
// compares ids.
bool stationNamesDiffer(const QList<MyShiftDto> &shifts)
{
    QSet<QString> names;
    for (const MyShiftDto &shift : shifts)
        names.insert(shift.stationName);
    return names.size() > 1;
}

} // namespace

MyShiftDayScreen::MyShiftDayScreen(ProviderScope &scope, const QDate &date, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_date(date)
{
    setObjectName(u"my-shift-day-screen"_s);
    const DesignTokens &t = DesignTokens::of();
    const YearMonth month = YearMonth::fromDate(date);
    // The click and retry handlers hold this guarded pointer instead of the reference, as it turns
    // null if the scope is destroyed before they run.
    QPointer<ProviderScope> guard(&m_scope);

    auto *back = new QToolButton;
    back->setObjectName(u"my-shift-day-back"_s);
    back->setIcon(tintedIcon(Icon::ArrowBack, t.textPrimary()));
    back->setIconSize(QSize(22, 22));
    back->setToolTip(u"Zurück"_s);
    back->setAccessibleName(u"Zurück"_s);
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [guard] {
        if (!guard)
            return;
        if (const auto router = guard->read(appRouterProvider))
            router->pop();
    });
    // Stays in the header for the page's lifetime; follow() swaps only its content, so the
    // header's action list never has to be rebuilt.
    m_editHost = new QWidget;
    m_editHost->setLayout(new QHBoxLayout);
    m_editHost->layout()->setContentsMargins(0, 0, 0, 0);
    // Pull to refresh: F5 and the header's button reload the day's month.
    m_refresh = RefreshAction::forProvider(this, scope, myShiftsProvider(month));
    m_refresh->button()->setObjectName(u"my-shift-day-refresh"_s);

    ShellScaffoldOptions options;
    options.title = formatLongDay(date);
    options.leading = back;
    options.actions << m_editHost << m_refresh->button();

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    // The builder ignores the current widget and returns a new page for each value it is given, so
    // nothing in the cards needs updating in place.
    auto *view = new DayView(
        [this](const QList<MyShiftDto> &shifts, QWidget *) -> QWidget * {
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                       DesignTokens::kSpaceXl);
            column->addWidget(new MyShiftDayDetails(m_scope, m_date, shifts, stationNamesDiffer(shifts), content));
            column->addStretch(1);
            return verticalScrollArea(new ResponsiveCenter(content, 640));
        },
        [guard, month] {
            if (guard)
                guard->invalidate(myShiftsProvider(month));
        });
    view->setLoadingLabel(u"Dienst wird geladen …"_s);
    view->setKeepDataOnError(true);
    m_view = view;
    bodyColumn->addWidget(view, 1);
    m_actionsHost = new QWidget(body);
    m_actionsHost->setObjectName(u"my-shift-day-actions-bar"_s);
    auto *actionsColumn = new QVBoxLayout(m_actionsHost);
    actionsColumn->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL,
                                      DesignTokens::kSpaceL);
    bodyColumn->addWidget(m_actionsHost);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ShellScaffold(scope, options, body, this));

    // Watching comes last because follow() uses m_view and both hosts without a null check. The
    // value passed in is the whole month, so it is ignored and the day is read anew.
    watchProvider(this, scope, myShiftsProvider(month), [this](const auto &) { follow(); });
}

MyShiftDayScreen::~MyShiftDayScreen() = default;

void MyShiftDayScreen::follow()
{
    const AsyncValue<QList<MyShiftDto>> day = myShiftsOnDay(m_scope, m_date);
    // The header stores a plain QWidget because DayView is an alias local to this source file. The
    // cast holds as long as the constructor assigns nothing but a DayView to m_view.
    static_cast<DayView *>(m_view)->setValue(day);
    // The edit button and the actions only while the day's entries are known.
    const ContentSlot edit(m_editHost->layout());
    const ContentSlot actions(m_actionsHost->layout());
    // Button and actions are built with a copy or view of the day's entries, so they go as soon as
    // there are none to act on. Hiding the host also frees the space of its margins. A day that is
    // known but empty still has data and passes on to the lines below.
    if (!day.hasData()) {
        edit.clear();
        actions.clear();
        m_actionsHost->hide();
        return;
    }
    edit.replace(new MyShiftEditButton(m_scope, m_date, day.value(), m_editHost));
    actions.replace(new ResponsiveCenter(new MyShiftDayActions(m_scope, m_date, day.value(), false), 640));
    m_actionsHost->show();
}
