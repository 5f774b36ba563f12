/*
 * Links the cells of the month plan with swaps, in both directions. For a cell, cellSwapAction()
 * decides whether a swap can start there and of which kind, and startCellSwap() turns that into
 * the wizard's inputs. For a swap, showSwapInPlan() sets station, month and focus before it goes
 * to the plan. The two notes list a cell's applied and open swaps as rows; a row with a callback
 * closes the sheet around it and goes to the swap.
 */
#include "features/swaps/cell_swap_entries.h"

#include "core/models/swap_enums.h"
#include "core/models/swap_models.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/session/month_cursor.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/swap_colors.h"
#include "core/theme/text_color.h"
#include "core/widgets/icons.h"
#include "core/widgets/modal_overlay.h"
#include "features/plan/plan_providers.h"
#include "features/swaps/swap_parts.h"
#include "features/swaps/swap_wizard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kCellSwapEntryPaddingV = 7;
// A rounded row: the swap symbol, the text (plain, it names people) and, when it opens, a chevron.
class SwapRow final : public QWidget {
public:
    // An empty callback makes a plain row: no chevron, no hand cursor, no accessible name, and a
    // click does nothing.
    SwapRow(const QString &key, const QString &text, QColor fill, QColor icon, QColor ink, std::function<void()> onOpen,
            QWidget *parent)
        : QWidget(parent), m_fill(fill), m_onOpen(std::move(onOpen))
    {
        setObjectName(key);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(DesignTokens::kSpaceSM, kCellSwapEntryPaddingV, DesignTokens::kSpaceSM,
                                kCellSwapEntryPaddingV);
        row->setSpacing(DesignTokens::kSpaceS);
        auto *symbol = new QLabel(this);
        symbol->setPixmap(tintedIcon(Icon::SwapHoriz, icon).pixmap(16, 16));
        // Keeps the symbol beside the first line when the text wraps.
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        setTextColor(label, ink);
        row->addWidget(label, 1);
        if (m_onOpen) {
            auto *chevron = new QLabel(this);
            chevron->setPixmap(tintedIcon(Icon::ChevronRight, ink).pixmap(16, 16));
            row->addWidget(chevron, 0, Qt::AlignVCenter);
            setCursor(Qt::PointingHandCursor);
            setAccessibleName(text);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override { paintSwapBlock(this, m_fill); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The base class comes first and the callback last: it may dismiss the sheet that holds
        // this row, so no member is touched after it.
        QWidget::mouseReleaseEvent(event);
        if (m_onOpen && rect().contains(event->position().toPoint()))
            m_onOpen();
    }

private:
    QColor m_fill;
    std::function<void()> m_onOpen;
};

// Goes to the swap (nothing pushed); a sheet around the note closes first.
std::function<void()> openSwap(ProviderScope &scope, QWidget *note, qint64 swapId)
{
    // The callback is stored in a row and may run when the scope or the note is gone, so both are
    // held as guarded pointers and the swap only by its id.
    QPointer<ProviderScope> guard(&scope);
    QPointer<QWidget> from(note);
    return [guard, from, swapId] {
        if (!guard)
            return;
        // Climbs from the note's parent to the nearest ModalOverlay and closes just that one. A
        // note that lies in no sheet finds none, and the way to the swap is the same.
        for (QWidget *up = from ? from->parentWidget() : nullptr; up; up = up->parentWidget()) {
            if (auto *sheet = qobject_cast<ModalOverlay *>(up)) {
                sheet->dismiss();
                break;
            }
        }
        guard->read(appRouterProvider)->go(AppRoutes::swapDetail(swapId));
    };
}

QVBoxLayout *noteColumn(QWidget *note)
{
    auto *column = new QVBoxLayout(note);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXsS);
    return column;
}

} // namespace

QString cellSwapActionLabel(CellSwapKind kind)
{
    return kind == CellSwapKind::Offer ? QStringLiteral("Dienst tauschen …") : QStringLiteral("Tausch anfragen");
}

// Gives no action without a session, in a closed plan or for a past day. Today still counts: with
// today on 10 May, a cell on 9 May gives nothing and one on 10 May does.
std::optional<CellSwapAction> cellSwapAction(const CellRef &cell, const MonthPlanDto &plan,
                                             const std::optional<Session> &session, const QDate &today)
{
    if (!session || plan.status() == PlanStatus::Closed || cell.date < today)
        return std::nullopt;
    // The member needs a row in this very plan, also when the cell belongs to somebody else, as
    // there would be no own duty here to give in return.
    if (!plan.employeeById(session->user.id))
        return std::nullopt;
    if (cell.userId == session->user.id)
        return CellSwapAction{CellSwapKind::Offer, cellSwapActionLabel(CellSwapKind::Offer)};
    // A cell whose user isn't among the plan's employees gets no action.
    if (plan.employeeById(cell.userId))
        return CellSwapAction{CellSwapKind::Request, cellSwapActionLabel(CellSwapKind::Request)};
    return std::nullopt;
}

// Fills one side only: an offer carries the own day, a request the colleague and their day. The
// other fields stay empty for the wizard to ask.
CellSwapInputs cellSwapInputs(const CellRef &cell, CellSwapKind kind)
{
    if (kind == CellSwapKind::Offer)
        return {cell.date, std::nullopt, std::nullopt};
    return {std::nullopt, cell.userId, cell.date};
}

// Key, cell and action are copied into the coroutine, but context and scope are not, so both must
// stay alive while the wizard is open. A day that isn't known goes in as an invalid QDate.
QCoro::Task<void> startCellSwap(QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell, CellSwapAction action)
{
    const CellSwapInputs inputs = cellSwapInputs(cell, action.kind);
    // A colleague's cell asks for their day; one's own cell offers one's day.
    co_await openSwapWizard(context, scope, key, inputs.myDate.value_or(QDate()), inputs.targetUserId,
                            inputs.theirDate.value_or(QDate()));
}

// The route comes last, so that the plan opens with station, month and focus already set.
void showSwapInPlanWith(ProviderScope &scope, AppRouter &router, const SwapRequestDto &swap)
{
    scope.controller(sessionControllerProvider).selectStation(swap.stationId);
    scope.controller(planMonthProvider).set(swap.yearMonth());
    // Focuses the day of the first item. With requester 3 and target 7, member 7 lands in their
    // own row, while member 9, who is not part of the swap, lands in row 3. A swap without items
    // leaves the focus as it was.
    if (!swap.items.isEmpty()) {
        const std::optional<Session> session = scope.read(sessionProvider);
        const bool party = session && (session->user.id == swap.requester.id || session->user.id == swap.target.id);
        scope.controller(planFocusProvider).show(swap.items.first().date, party ? session->user.id : swap.requester.id);
    }
    router.go(QStringLiteral("/plan"));
}

// Does nothing without a router. The local shared pointer keeps the router alive during the call.
void showSwapInPlan(ProviderScope &scope, const SwapRequestDto &swap)
{
    const std::shared_ptr<AppRouter> router = scope.read(appRouterProvider);
    if (router)
        showSwapInPlanWith(scope, *router, swap);
}

// Picks the side that isn't the cell's user: with requester 7 and target 3, cell user 7 gives the
// name of 3 and cell user 3 that of 7. If the other person isn't in this plan, a general word
// takes the place of the name.
QString swapCounterpartName(const MonthPlanDto &plan, const OpenSwapDto &swap, qint64 cellUserId)
{
    const qint64 other = swap.requesterId == cellUserId ? swap.targetId : swap.requesterId;
    for (const PlanEmployeeDto &employee : plan.employees()) {
        if (employee.userId == other)
            return employee.displayName;
    }
    return QStringLiteral("Kollege");
}

// Reads plan and session once and watches neither, so a changed plan needs a new note.
AppliedSwapsNote::AppliedSwapsNote(ProviderScope &scope, const MonthPlanDto &plan, const CellRef &cell, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("applied-swaps-note"));
    QVBoxLayout *column = noteColumn(this);
    const std::optional<Session> session = scope.read(sessionProvider);
    const QList<OpenSwapDto> swaps = plan.appliedSwapsFor(cell.userId, cell.date);
    for (const OpenSwapDto &swap : swaps) {
        // Only the two people of the swap and those who administer the station can open it. For
        // others the row is built with a null callback and stays plain text.
        const bool opens = session
            && (session->canAdministerStation() || session->user.id == swap.requesterId || session->user.id == swap.targetId);
        column->addWidget(new SwapRow(QStringLiteral("applied-swap-%1").arg(swap.id),
                                      QStringLiteral("Getauscht mit ") + swapCounterpartName(plan, swap, cell.userId),
                                      swapColors().noteAppliedFill, swapColors().noteAppliedIcon,
                                      swapColors().noteAppliedText, opens ? openSwap(scope, this, swap.id) : nullptr, this));
    }
    // Without swaps the note hides itself, so the caller can add it to a layout unasked.
    setVisible(!swaps.isEmpty());
}

// Built once like the applied note, but every row opens its swap, whoever is looking.
OpenSwapsNote::OpenSwapsNote(ProviderScope &scope, const MonthPlanDto &plan, const CellRef &cell, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("open-swaps-note"));
    QVBoxLayout *column = noteColumn(this);
    const QList<OpenSwapDto> swaps = plan.openSwapsFor(cell.userId, cell.date);
    for (const OpenSwapDto &swap : swaps) {
        // While approval is pending the text tells what is still needed and names nobody; in other
        // states it names the counterpart.
        const QString text = swap.status == SwapStatus::AwaitingApproval
            ? QStringLiteral("Tausch in Prüfung – wird erst mit Bestätigung der Stationsleitung übernommen")
            : QStringLiteral("Offener Tausch mit ") + swapCounterpartName(plan, swap, cell.userId);
        column->addWidget(new SwapRow(QStringLiteral("open-swap-%1").arg(swap.id), text, swapColors().noteOpenFill,
                                      swapColors().noteOpenIcon, swapColors().noteOpenText,
                                      openSwap(scope, this, swap.id), this));
    }
    setVisible(!swaps.isEmpty());
}
