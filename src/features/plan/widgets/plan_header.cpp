/*
 * Builds the two headers of the plan screen, a wide row and a narrow bar, with their month
 * switcher, status chip and menu, and paints the staffing badge. Both headers keep the plan handed
 * to setPlan, because a change in a watched provider makes rebuild replace their content, and the
 * new content is filled from that kept plan. The month runs in a loop: the arrows change
 * planMonthProvider, and a watch on it sets the switcher. Menu entries hold the key and plan of
 * the moment the menu was built, and check scope and screen again when triggered.
 */
#include "features/plan/widgets/plan_header.h"

#include "core/models/common_enums.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/settings/settings_controller.h"
#include "core/shell/shell_scaffold.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/content_button.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/month_switcher.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/plan_status_chip.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_legend.h"
#include "features/plan/plan_providers.h"
#include "features/plan/plan_status_flow.h"
#include "features/plan/widgets/editor_frame.h"
#include "features/plan/widgets/plan_export.h"
#include "features/plan/widgets/plan_sheets.h"
#include "features/plan/widgets/writing_order_banner.h"
#include "features/sick/sick_report_screen.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kPlanHeaderHeaderPaddingH = 24;
constexpr int kPlanHeaderHeaderPaddingTop = 16;
constexpr int kPlanHeaderHeaderPaddingBottom = 12;
constexpr int kPlanHeaderGroupGap = 12;
constexpr int kPlanHeaderGroupLineGap = 10;
constexpr int kPlanHeaderBadgeGap = 8;
constexpr int kPlanHeaderBarHeight = 56;
constexpr int kPlanHeaderCompactIcon = 22;
constexpr int kPlanHeaderCompactPad = 4;
constexpr int kPlanHeaderBoxSide = 36;
constexpr int kPlanHeaderBoxIcon = 20;
constexpr qreal kPlanHeaderBoxRadius = 6;
constexpr int kPlanHeaderPickWidth = 360;
constexpr int kPlanHeaderPickHeight = 420;
constexpr int kPlanHeaderPickAvatar = 32;


// One line, cut with an ellipsis when the bar is short; it asks for its whole text.
class ElidedTitle final : public QLabel {
public:
    ElidedTitle(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        // Plain text keeps a title containing markup characters from being read as rich text.
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // A QLabel without wrapping asks for its full text width as its minimum, which would stop the
    // bar from shrinking. Width 0 lets the layout squeeze the title, while sizeHint still asks for
    // the whole text.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const QRect box = contentsRect();
        // The cut is worked out from the current width at each paint, so a resize needs no
        // handling of its own and text() keeps the full title.
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }
};

void tintText(QWidget *widget, const QColor &color)
{
    // Works on a copy of the widget's own palette, so that the other colour roles stay as they
    // are.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

Pill *statusChip(const MonthPlanDto &plan, bool compact, QWidget *parent)
{
    // A plan without a deadline text gives the chip an empty tool tip.
    auto *chip = planStatusChip(plan.status(), compact, deadlineTooltip(plan).value_or(QString()), parent);
    chip->setObjectName(QStringLiteral("plan-status"));
    return chip;
}

// The arrows of both headers step the plan month.
std::pair<std::function<void()>, std::function<void()>> monthSteps(ProviderScope &scope)
{
    // The closures are stored in a switcher and may be called after the scope is gone; the
    // QPointer is null by then and the click does nothing.
    QPointer<ProviderScope> guard(&scope);
    // The order is previous, then next. Both headers unpack the pair by position, so swapping the
    // two would reverse the arrows.
    return {[guard] {
                if (guard)
                    guard->controller(planMonthProvider).previous();
            },
            [guard] {
                if (guard)
                    guard->controller(planMonthProvider).next();
            }};
}

void followPlanMonth(MonthSwitcher *switcher, ProviderScope &scope)
{
    // An arrow does not set the switcher itself: it changes the provider, and the new month comes
    // back through this watch. A month changed elsewhere, such as by the menu's "Aktueller Monat",
    // therefore shows up too.
    watchProvider(switcher, scope, planMonthProvider,
                  [switcher](const CursorMonth &month) { switcher->setMonth(month); }, false);
}

// The roster also shows a day of each neighbour month: those reload with the plan.
void reloadPlan(ProviderScope &scope, const PlanKey &key)
{
    // For a key of March this drops the plans of February, March and April of the same station,
    // then the station's plan list, which is keyed by station alone, and the neighbours of the
    // March plan.
    scope.invalidate(planControllerProvider(key));
    scope.invalidate(planControllerProvider(PlanKey(key.stationId, key.month.previous())));
    scope.invalidate(planControllerProvider(PlanKey(key.stationId, key.month.next())));
    scope.invalidate(stationPlanListProvider(key.stationId));
    scope.invalidate(planNeighboursProvider(key));
}

QAction *addEntry(QMenu *menu, Icon icon, const QString &label, const QString &key)
{
    QAction *action = menu->addAction(tintedIcon(icon, DesignTokens::of().textSecondary()), label);
    // The key becomes the object name, which identifies the entry independently of its visible
    // label.
    action->setObjectName(key);
    return action;
}

// Screen, scope and plan are taken by value because the coroutine is suspended while the sheet is
// open. Its frame then holds the plan alive, and the two QPointers tell afterwards whether screen
// and scope still exist.
QCoro::Task<void> pickAndReport(QPointer<QWidget> screen, QPointer<ProviderScope> scope, MonthPlanPtr plan)
{
    // Named before the wait: GCC 12 destroys a closure made inside a co_await expression twice.
    SheetBuilder builder = [plan](ModalOverlay *sheet, std::function<void()>) {
            const DesignTokens &tokens = DesignTokens::of();
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("sick-pick-person"));
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(DesignTokens::kSpaceM);
            auto *title = textLabel(QStringLiteral("Wer ist krank?"),
                                    TextStyle{}, content,
                                    {.wrap = false, .objectName = QStringLiteral("sick-pick-title")});
            setThemeVariant(title, ThemeVariant::DialogTitle);
            column->addWidget(title);

            auto *list = new QWidget;
            auto *rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            for (const PlanEmployeeDto &person : plan->employees()) {
                auto *row = new ContentButton(list);
                // The user id in the name tells apart two colleagues who share a display name.
                row->setObjectName(QStringLiteral("sick-pick-") + QString::number(person.userId));
                row->setFlat(true);
                // The visible text sits in child labels and the button has none of its own, so a
                // screen reader needs the name set here.
                row->setAccessibleName(person.displayName);
                auto *line = new QHBoxLayout(row);
                line->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceXsS, DesignTokens::kSpaceS,
                                         DesignTokens::kSpaceXsS);
                line->setSpacing(DesignTokens::kSpaceM);
                line->addWidget(new AvatarInitials(person.displayName, kPlanHeaderPickAvatar, std::nullopt, false, row));
                auto *texts = new QVBoxLayout;
                texts->setSpacing(0);
                texts->addWidget(textLabel(person.displayName,
                                           TextStyle{}, row,
                                           {.wrap = false, .objectName = QStringLiteral("sick-pick-name")}));
                // A person without a qualification gets a row with the name alone.
                if (person.qualification) {
                    auto *qualification =
                        textLabel(enumLabel(*person.qualification),
                                  TextStyle{}, row,
                                  {.wrap = false, .objectName = QStringLiteral("sick-pick-qualification")});
                    tintText(qualification, tokens.textSecondary());
                    texts->addWidget(qualification);
                }
                line->addLayout(texts, 1);
                // The click comes long after this loop has ended, so the closure carries its own
                // copy of the three fields instead of referring to the loop variable.
                const UserRef ref{person.userId, person.displayName, person.gender};
                // The sheet is the context object, so the connection ends with it. The value given
                // to finish is a UserRef, the type that sheetResult reads back after the wait.
                QObject::connect(row, &QPushButton::clicked, sheet, [sheet, ref] { sheet->finish(ref); });
                rows->addWidget(row);
            }
            // With few people the stretch takes up the spare height, so that the rows stay
            // together at the top of the list.
            rows->addStretch(1);
            QScrollArea *scroll = verticalScrollArea(list, content);
            // The list has a fixed size and scrolls by itself, so the title above it stays in
            // view; that is why the sheet is opened with scrollable off.
            scroll->setFixedSize(kPlanHeaderPickWidth, kPlanHeaderPickHeight);
            column->addWidget(scroll);
            return content;
        };
    // The sheet may be at most 360 + 48 = 408 px wide, which leaves room around the 360 px list.
    const AdaptiveSheetOptions options{.maxWidth = kPlanHeaderPickWidth + 48, .scrollable = false};
    const std::any picked = co_await awaitAdaptiveSheet(screen, std::move(builder), options);
    // Empty when the sheet closed without a choice; the test below then ends the coroutine.
    const std::optional<UserRef> person = sheetResult<UserRef>(picked);
    // Left the plan meanwhile: nothing opens.
    if (!person || !screen || !scope || !screen->isVisible())
        co_return;
    // The report goes to the station of the plan the person was picked from, even if another
    // station has been selected in the meantime.
    openSickReport(screen, *scope, *person, plan->stationId());
}

} // namespace

// --- Station switcher ------------------------------------------------------------

bool showPlanStationSwitcher(Ref &ref)
{
    // Without a session the administrator test is skipped and the advanced option alone decides.
    const std::optional<Session> session = ref.watch(sessionProvider);
    if (session && session->canAdministerStation())
        return true;
    // Reached only by those who cannot administer the station. For an administrator the answer is
    // already true, so the option is not watched.
    return ref.watch(advancedOptionsProvider);
}

namespace {

// The rule as a value the headers follow.
const Provider<bool> stationSwitcherShownProvider(QStringLiteral("planStationSwitcherShown"), showPlanStationSwitcher,
                                                  ProviderBase::Lifetime::AutoDispose);

} // namespace

// --- PlanMenuButton --------------------------------------------------------------

PlanMenuButton::PlanMenuButton(ProviderScope &scope, bool compact, QWidget *parent)
    : QToolButton(parent), m_scope(scope), m_compact(compact)
{
    setObjectName(QStringLiteral("plan-menu"));
    setToolTip(QStringLiteral("Weitere Aktionen"));
    setAccessibleName(QStringLiteral("Weitere Aktionen"));
    setCursor(Qt::PointingHandCursor);
    // The button can be reached with the Tab key, but a mouse click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    // Asks for a repaint when the pointer enters or leaves. paintEvent picks the background by
    // underMouse, which would otherwise go stale.
    setAttribute(Qt::WA_Hover);
    connect(this, &QToolButton::clicked, this, &PlanMenuButton::openMenu);
}

void PlanMenuButton::setPlan(std::optional<PlanKey> key, MonthPlanPtr plan)
{
    // Key and plan are kept apart because a key can be set without a plan: reloading needs the key
    // alone, while printing needs the plan. Nothing is refreshed here, as openMenu builds a new
    // menu from these values each time.
    m_key = key;
    m_plan = std::move(plan);
}

QSize PlanMenuButton::sizeHint() const
{
    // Compact gives 22 + 2 * 4 = 30 px on each side, the boxed form 36 px.
    return m_compact ? QSize(kPlanHeaderCompactIcon + 2 * kPlanHeaderCompactPad, kPlanHeaderCompactIcon + 2 * kPlanHeaderCompactPad) : QSize(kPlanHeaderBoxSide, kPlanHeaderBoxSide);
}

void PlanMenuButton::paintEvent(QPaintEvent *)
{
    // The whole button is drawn here without calling the base class, so the style adds no frame or
    // menu arrow of its own.
    const DesignTokens &tokens = DesignTokens::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_compact) {
        if (underMouse())
            painter.fillRect(rect(), tokens.divider());
        // Centres the icon: in a 30 px button it starts at (30 - 22) / 2 = 4.
        const QRect box((width() - kPlanHeaderCompactIcon) / 2, (height() - kPlanHeaderCompactIcon) / 2, kPlanHeaderCompactIcon, kPlanHeaderCompactIcon);
        paintIcon(painter, box, Icon::MoreVert, tokens.textSecondary());
        paintFocusRing(painter, *this, DesignTokens::kRadiusSmall);
        return;
    }
    // Half a pixel inwards on each side puts the 1 px pen on pixel centres, so the border is crisp
    // and not clipped. A 36 px button gets a frame from 0.5 to 35.5.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, kPlanHeaderBoxRadius, kPlanHeaderBoxRadius);
    painter.fillPath(path, underMouse() ? tokens.divider() : tokens.canvas());
    painter.setPen(QPen(tokens.border(), 1));
    painter.drawPath(path);
    const QRect box((width() - kPlanHeaderBoxIcon) / 2, (height() - kPlanHeaderBoxIcon) / 2, kPlanHeaderBoxIcon, kPlanHeaderBoxIcon);
    paintIcon(painter, box, Icon::MoreHoriz, tokens.textPrimary());
    paintFocusRing(painter, *this, kPlanHeaderBoxRadius);
}

void PlanMenuButton::openMenu()
{
    QMenu *menu = buildMenu(this);
    if (!menu)
        return;
    // popup returns at once, so the menu has to delete itself on closing. Without this each
    // opening would leave another menu behind as a child of the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
}

QMenu *PlanMenuButton::buildMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("plan-menu-list"));
    // Own sheet: the plan menu's taller entries.
    menu->setStyleSheet(QStringLiteral("QMenu::item { padding: 14px 24px 14px 10px; }"
                                       "QMenu::icon { padding-left: 12px; }"));
    // From here on the entries work with local copies. A plan set while the menu is open does not
    // change what its entries act on, and the shared pointer keeps the captured plan alive until
    // the menu goes.
    ProviderScope &scope = m_scope;
    QPointer<ProviderScope> guard(&scope);
    QPointer<QWidget> screen(window());
    const std::optional<Session> session = scope.read(sessionProvider);
    const bool admin = session && session->canAdministerStation();
    const std::optional<PlanKey> key = m_key;
    const MonthPlanPtr plan = m_plan;
    const YearMonth shown = scope.read(planMonthProvider);
    const QDate today = programNow(scope).date();

    // The separator depends on entries having been added; otherwise the menu of the wide form
    // would begin with a line.
    if (addCompactEntries(menu, session))
        menu->addSeparator();

    QAction *order = addEntry(menu, Icon::FormatListNumbered, QStringLiteral("Schreibreihenfolge"),
                              QStringLiteral("menu-writing-order"));
    // Without a plan the entry stays visible but disabled, so the menu keeps its shape while a
    // plan loads.
    order->setEnabled(bool(plan));
    const std::optional<qint64> me = session ? std::optional<qint64>(session->user.id) : std::nullopt;
    connect(order, &QAction::triggered, menu, [guard, plan, screen, me] {
        if (guard && plan && screen)
            showWritingOrder(screen, *guard, plan, me);
    });

    QAction *legend = addEntry(menu, Icon::Palette, QStringLiteral("Legende"), QStringLiteral("menu-legend"));
    connect(legend, &QAction::triggered, menu, [guard, screen] {
        if (guard && screen)
            showPlanLegend(screen, *guard);
    });

    // Compares year and month only. On 15 March the entry is left out while March is shown and
    // offered for April, or for March of another year.
    if (shown != YearMonth(today.year(), today.month())) {
        QAction *current = addEntry(menu, Icon::Today, QStringLiteral("Aktueller Monat"), QStringLiteral("month-today"));
        connect(current, &QAction::triggered, menu, [guard] {
            if (guard)
                guard->controller(planMonthProvider).showToday();
        });
    }

    QAction *reload = addEntry(menu, Icon::Refresh, QStringLiteral("Neu laden"), QStringLiteral("menu-reload"));
    // Needs the key but not the plan, so a month whose plan is not there can still be loaded
    // again.
    reload->setEnabled(key.has_value());
    connect(reload, &QAction::triggered, menu, [guard, key] {
        if (guard && key)
            reloadPlan(*guard, *key);
    });

    // The closures in this block do not test the plan, because the block is entered only with one
    // and they hold it by value.
    if (admin && plan) {
        menu->addSeparator();
        QAction *print = addEntry(menu, Icon::Print, QStringLiteral("Drucken / PDF …"), QStringLiteral("menu-print"));
        connect(print, &QAction::triggered, menu, [guard, plan, screen] {
            if (guard && screen)
                showPlanPrintDialog(screen, *guard, plan);
        });
        QAction *csv = addEntry(menu, Icon::Table, QStringLiteral("Als CSV exportieren"), QStringLiteral("menu-csv"));
        connect(csv, &QAction::triggered, menu, [guard, plan, screen] {
            if (guard && screen)
                exportPlanCsv(screen, *guard, plan);
        });
    }

    addSickEntries(menu, session);
    return menu;
}

// On a compact header the history and the status moves join the menu; true when any did.
bool PlanMenuButton::addCompactEntries(QMenu *menu, const std::optional<Session> &session)
{
    // The wide form adds nothing here, and the false result tells buildMenu to leave out the
    // separator.
    if (!m_compact)
        return false;
    QPointer<ProviderScope> guard(&m_scope);
    QPointer<QWidget> screen(window());
    const std::optional<PlanKey> key = m_key;
    const MonthPlanPtr plan = m_plan;
    const bool admin = session && session->canAdministerStation();
    bool top = false;
    // The history depends on its own provider and not on the administrator right, unlike the
    // status moves below.
    if (m_scope.read(planShowsHistoryProvider)) {
        top = true;
        QAction *history = addEntry(menu, Icon::History, QStringLiteral("Verlauf"), QStringLiteral("menu-history"));
        connect(history, &QAction::triggered, menu, [guard, key] {
            if (guard && key)
                openPlanHistory(*guard, *key);
        });
    }
    if (plan && admin) {
        // Reading the session without a test is fine here, because admin can be true only when a
        // session exists. The moves offered depend on the plan's current status and on whether the
        // user is an organization administrator.
        for (const StatusTransition &move : availableTransitions(plan->status(), session->isOrgAdmin())) {
            top = true;
            QAction *entry = addEntry(menu, move.icon, move.label, QStringLiteral("status-") + wireValue(move.status));
            // The move is captured by value, since the loop variable is gone by the time the entry
            // is triggered.
            connect(entry, &QAction::triggered, menu, [guard, key, move, screen] {
                if (guard && key && screen) {
                    runReported(screen, runStatusTransition(screen, *guard, *key, move));
                }
            });
        }
    }
    return top;
}

// "Krank melden" for a member of the station, a colleague's report for its lead.
void PlanMenuButton::addSickEntries(QMenu *menu, const std::optional<Session> &session)
{
    QPointer<ProviderScope> guard(&m_scope);
    QPointer<QWidget> screen(window());
    const MonthPlanPtr plan = m_plan;
    const bool admin = session && session->canAdministerStation();
    // Membership means having a role at the session's station. An administrator without such a
    // role gets no entry for an own report, but may still get the one for a colleague.
    const bool member = session && session->station && session->station->role.has_value();
    // The plan is required because the people to choose from are its employees.
    const bool forColleague = admin && plan;
    // One separator serves both entries, and none is added when neither follows.
    if (member || forColleague)
        menu->addSeparator();
    if (member) {
        QAction *own = addEntry(menu, Icon::Sick, QStringLiteral("Krank melden"), QStringLiteral("menu-sick-report"));
        const std::optional<qint64> stationId = session->station ? std::optional<qint64>(session->station->id) : std::nullopt;
        // No person is passed for the own report, whereas pickAndReport passes the chosen
        // colleague.
        connect(own, &QAction::triggered, menu, [guard, screen, stationId] {
            if (guard && screen)
                openSickReport(screen, *guard, std::nullopt, stationId);
        });
    }
    if (forColleague) {
        QAction *other = addEntry(menu, Icon::ContactPhone, QStringLiteral("Mitarbeiter krank melden …"),
                                  QStringLiteral("menu-sick-report-for"));
        connect(other, &QAction::triggered, menu, [guard, screen, plan] {
            if (guard && screen)
                reportSomebodySick(screen, *guard, plan);
        });
    }
}

// --- PlanHeaderRow -----------------------------------------------------------------

PlanHeaderRow::PlanHeaderRow(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("plan-header"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPlanHeaderHeaderPaddingH, kPlanHeaderHeaderPaddingTop, kPlanHeaderHeaderPaddingH, kPlanHeaderHeaderPaddingBottom);
    row->setSpacing(0);
    // Gap, bell and badge are created once and stay. rebuild puts the group in front of them at
    // index 0, so this gap ends up between the group and the bell.
    row->addSpacing(kPlanHeaderGroupGap);
    row->addWidget(new NotificationBell(scope, this), 0, Qt::AlignVCenter);
    row->addSpacing(kPlanHeaderBadgeGap);
    row->addWidget(new UserBadge(scope, false, this), 0, Qt::AlignVCenter);
    // The new value is ignored because rebuild reads the providers itself; the generic parameter
    // lets one closure serve watches of different types.
    const auto rebuildNow = [this](const auto &) { rebuild(); };
    watchProvider(this, scope, stationSwitcherShownProvider, rebuildNow, false);
    watchProvider(this, scope, currentOrganizationProvider, rebuildNow, false);
    rebuild();
}

void PlanStatusSlot::show(const MonthPlanPtr &plan, bool compact)
{
    // There is nowhere to put a chip until a header has built its content and assigned a holder.
    if (!holder)
        return;
    std::optional<std::pair<PlanStatus, QString>> next;
    if (plan)
        next.emplace(plan->status(), deadlineTooltip(*plan).value_or(QString()));
    // The chip is replaced only when the status or the deadline text differs. A reloaded plan with
    // other shifts but the same pair keeps its chip, so it does not flicker. The compact flag is
    // not compared, as each header passes the same value every time.
    if (next != shown) {
        // The old chip is deleted at once, which also takes it out of the layout before its
        // successor is added. With no plan, this leaves the holder empty.
        qDeleteAll(holder->findChildren<Pill *>(QString(), Qt::FindDirectChildrenOnly));
        if (plan)
            static_cast<QBoxLayout *>(holder->layout())->addWidget(statusChip(*plan, compact, holder), 0, Qt::AlignVCenter);
        shown = std::move(next);
    }
    // Without a plan the holder is hidden, so that its margins and minimum height do not stand
    // there as an empty box.
    holder->setVisible(shown.has_value());
}

void PlanHeaderRow::setPlan(MonthPlanPtr plan)
{
    // Compares the pointers, not the contents: the same plan object handed in again needs no work.
    if (plan == m_plan)
        return;
    m_plan = std::move(plan);
    m_status.show(m_plan, false);
}

void PlanHeaderRow::rebuild()
{
    ProviderScope &scope = m_scope;
    auto *row = static_cast<QHBoxLayout *>(layout());
    // The old group takes the switcher, month and chip holder with it, so each of them is created
    // anew below and m_status is pointed at the new holder.
    retireContent(m_group);
    m_group = new QWidget(this);
    m_group->setObjectName(QStringLiteral("plan-header-group"));
    auto *flow = new FlowLayout(kPlanHeaderGroupGap, kPlanHeaderGroupLineGap, m_group);
    flow->setContentsMargins(0, 0, 0, 0);
    if (scope.read(stationSwitcherShownProvider)) {
        flow->addWidget(new OrgStationSwitcher(scope, SwitcherStyle::Outlined, m_group));
        // The organization name appears only beside the station switcher, and only when there is a
        // current organization.
        if (const std::optional<MeOrganization> organization = scope.read(currentOrganizationProvider)) {
            auto *name = textLabel(organization->organizationName,
                                   TextStyle{}, m_group,
                                   {.wrap = false, .objectName = QStringLiteral("plan-header-organization")});
            name->setFont(DesignTokens::of().textStyle(TextRole::BodySmall).withPixelSize(13).font(name->font()));
            tintText(name, DesignTokens::of().textSecondary());
            name->setMinimumHeight(32);
            flow->addWidget(name);
        }
    }
    auto *month = new QWidget(m_group);
    auto *monthRow = new QHBoxLayout(month);
    monthRow->setContentsMargins(DesignTokens::kSpaceS, 0, 0, 0);
    auto [previous, next] = monthSteps(scope);
    // The month is read afresh, so a rebuild keeps the month the user has stepped to.
    auto *switcher = new MonthSwitcher(scope.read(planMonthProvider), std::move(previous), std::move(next), month);
    followPlanMonth(switcher, scope);
    monthRow->addWidget(switcher);
    flow->addWidget(month);
    auto *chipHolder = new QWidget(m_group);
    auto *chipRow = new QHBoxLayout(chipHolder);
    chipRow->setContentsMargins(0, 0, 0, 0);
    // At least as tall as the month switcher, so that the chip, centred in its holder, lines up
    // with the month beside it.
    chipHolder->setMinimumHeight(month->sizeHint().height());
    flow->addWidget(chipHolder);
    // The record of what is shown has to be cleared with the holder. If it still held the old
    // pair, show would find nothing changed and leave the new holder without a chip.
    m_status = {chipHolder, std::nullopt};
    m_status.show(m_plan, false);
    // Stretch 1 gives the group all the spare width, which pushes bell and badge to the right
    // edge.
    row->insertWidget(0, m_group, 1);
}

// --- NarrowPlanHeader -------------------------------------------------------------

NarrowPlanHeader::NarrowPlanHeader(ProviderScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_bar(new QWidget(this))
{
    setObjectName(QStringLiteral("narrow-plan-header"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar->setObjectName(QStringLiteral("narrow-plan-bar"));
    // Lets the plain widget paint a background that comes from a style sheet.
    m_bar->setAttribute(Qt::WA_StyledBackground);
    setThemeVariant(m_bar, ThemeVariant::AppBar);
    m_bar->setFixedHeight(kPlanHeaderBarHeight);
    auto *barRow = new QHBoxLayout(m_bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bar);

    auto [previous, next] = monthSteps(scope);
    // The month bar lies outside the part that rebuild replaces, so unlike the wide header's
    // switcher it is created once and watched once.
    auto *monthBar = new MonthBar(scope.read(planMonthProvider), std::move(previous), std::move(next), this);
    followPlanMonth(monthBar->switcher(), scope);
    column->addWidget(monthBar);

    const auto rebuildNow = [this](const auto &) { rebuild(); };
    watchProvider(this, scope, stationSwitcherShownProvider, rebuildNow, false);
    // The menu is offered to those who may administer the station.
    watchProvider(this, scope, sessionProvider, rebuildNow, false);
    rebuild();
}

void NarrowPlanHeader::setPlan(std::optional<PlanKey> key, MonthPlanPtr plan)
{
    // There is no early return for an equal plan as in the wide header, because the key can change
    // while the plan stays null. The chip slot does its own comparison.
    m_key = key;
    m_plan = std::move(plan);
    m_status.show(m_plan, true);
    // Without the right to administer the station there is no menu button to update.
    if (m_menu)
        m_menu->setPlan(m_key, m_plan);
}

void NarrowPlanHeader::rebuild()
{
    ProviderScope &scope = m_scope;
    // Only the content of the bar is replaced; the bar itself and the month bar below it stay.
    retireContent(m_barContent);
    m_barContent = new QWidget(m_bar);
    m_bar->layout()->addWidget(m_barContent);
    auto *row = new QHBoxLayout(m_barContent);
    row->setContentsMargins(DesignTokens::kSpaceL, 0, DesignTokens::kSpaceS, DesignTokens::kLineWidth);
    row->setSpacing(DesignTokens::kSpaceXs);
    // The switcher and the fixed title share one place, so exactly one of them is created.
    if (scope.read(stationSwitcherShownProvider)) {
        row->addWidget(new OrgStationSwitcher(scope, SwitcherStyle::Text, m_barContent), 0, Qt::AlignVCenter);
    } else {
        auto *title = new ElidedTitle(QStringLiteral("Dienstplan"), m_barContent);
        title->setObjectName(QStringLiteral("plan-title"));
        setThemeVariant(title, ThemeVariant::AppBarTitle);
        row->addWidget(title, 0, Qt::AlignVCenter);
    }
    auto *chipHolder = new QWidget(m_barContent);
    auto *chipRow = new QHBoxLayout(chipHolder);
    chipRow->setContentsMargins(DesignTokens::kSpaceXs, 0, 0, 0);
    row->addWidget(chipHolder, 0, Qt::AlignVCenter);
    // Starts with an empty record for the new holder, so that the next line creates the chip even
    // for an unchanged plan.
    m_status = {chipHolder, std::nullopt};
    m_status.show(m_plan, true);
    row->addStretch(1);
    const std::optional<Session> session = scope.read(sessionProvider);
    // The old button belonged to the retired content. Clearing the pointer keeps a later setPlan
    // from reaching it when no new button is created.
    m_menu = nullptr;
    if (session && session->canAdministerStation()) {
        m_menu = new PlanMenuButton(scope, true, m_barContent);
        // A new button knows neither key nor plan, so it gets the kept ones; otherwise its entries
        // would stay disabled or missing until the next setPlan.
        m_menu->setPlan(m_key, m_plan);
        row->addWidget(m_menu, 0, Qt::AlignVCenter);
    }
    row->addWidget(new NotificationBell(scope, m_barContent), 0, Qt::AlignVCenter);
    row->addWidget(new UserBadge(scope, true, m_barContent), 0, Qt::AlignVCenter);
    // A child added to a parent that is already visible starts out hidden, which is the case when
    // a watch triggers the rebuild. Showing it last brings it up fully filled.
    m_barContent->show();
}

// --- StaffingBadgeView --------------------------------------------------------------

StaffingBadgeView::StaffingBadgeView(StaffingBadge badge, QWidget *parent) : QWidget(parent), m_badge(badge)
{
    setObjectName(QStringLiteral("staffing-badge"));
    // The badge is painted and has no label, so its text has to be given separately to screen
    // readers and as the tool tip.
    setAccessibleName(m_badge.text());
    setPlainToolTip(this, m_badge.text());
    // A fixed policy holds the widget to the measured size, so a layout does not stretch the
    // badge, which is painted over the whole widget.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StaffingBadgeView::sizeHint() const
{
    // toSize rounds to the nearest pixel, so a measured width of 41.4 becomes 41.
    return m_badge.measure().toSize();
}

void StaffingBadgeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_badge.paint(painter, QRectF(rect()));
}

// --- Sick report of a colleague -------------------------------------------------------

void reportSomebodySick(QWidget *screen, ProviderScope &scope, MonthPlanPtr plan)
{
    // Without a screen or a plan no sheet is opened; pickAndReport relies on the plan being set.
    if (!screen || !plan)
        return;
    // The raw pointers are wrapped before the coroutine starts, so that it can notice after the
    // wait if either object has been destroyed.
    runReported(screen, pickAndReport(QPointer<QWidget>(screen), QPointer<ProviderScope>(&scope), std::move(plan)));
}
