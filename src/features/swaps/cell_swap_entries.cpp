#include "features/swaps/cell_swap_entries.h"

#include "core/models/swap_enums.h"
#include "core/models/swap_models.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/state/provider.h"
#include "core/widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr QRgb kAppliedFill = 0xFFEEF1F4;
constexpr QRgb kAppliedIcon = 0xFF1666C2;
constexpr QRgb kAppliedText = 0xFF33414F;
constexpr QRgb kOpenFill = 0xFFEEF5FD;
constexpr QRgb kOpenIcon = 0xFF1E7FE6;
constexpr QRgb kOpenText = 0xFF0E4A86;

// A rounded row: the swap symbol, the text (plain, it names people) and, when it opens, a chevron.
class SwapRow final : public QWidget {
public:
    SwapRow(const QString &key, const QString &text, QColor fill, QColor icon, QColor ink, std::function<void()> onOpen,
            QWidget *parent)
        : QWidget(parent), m_fill(fill), m_onOpen(std::move(onOpen))
    {
        setObjectName(key);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 7, 10, 7);
        row->setSpacing(8);
        auto *symbol = new QLabel(this);
        symbol->setPixmap(tintedIcon(Icon::SwapHoriz, icon).pixmap(16, 16));
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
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
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QWidget::mouseReleaseEvent(event);
        if (m_onOpen && rect().contains(event->position().toPoint()))
            m_onOpen();
    }

private:
    QColor m_fill;
    std::function<void()> m_onOpen;
};

std::function<void()> openSwap(ProviderScope &scope, qint64 swapId)
{
    QPointer<ProviderScope> guard(&scope);
    return [guard, swapId] {
        if (guard)
            guard->read(appRouterProvider)->go(AppRoutes::swapDetail(swapId));
    };
}

QVBoxLayout *noteColumn(QWidget *note)
{
    auto *column = new QVBoxLayout(note);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return column;
}

} // namespace

QString swapCounterpartName(const MonthPlanDto &plan, const OpenSwapDto &swap, qint64 cellUserId)
{
    const qint64 other = swap.requesterId == cellUserId ? swap.targetId : swap.requesterId;
    for (const PlanEmployeeDto &employee : plan.employees()) {
        if (employee.userId == other)
            return employee.displayName;
    }
    return QStringLiteral("Kollege");
}

AppliedSwapsNote::AppliedSwapsNote(ProviderScope &scope, const MonthPlanDto &plan, const CellRef &cell, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("applied-swaps-note"));
    QVBoxLayout *column = noteColumn(this);
    const std::optional<Session> session = scope.read(sessionProvider);
    const QList<OpenSwapDto> swaps = plan.appliedSwapsFor(cell.userId, cell.date);
    for (const OpenSwapDto &swap : swaps) {
        const bool opens = session
            && (session->canAdministerStation() || session->user.id == swap.requesterId || session->user.id == swap.targetId);
        column->addWidget(new SwapRow(QStringLiteral("applied-swap-%1").arg(swap.id),
                                      QStringLiteral("Getauscht mit ") + swapCounterpartName(plan, swap, cell.userId),
                                      QColor::fromRgba(kAppliedFill), QColor::fromRgba(kAppliedIcon),
                                      QColor::fromRgba(kAppliedText), opens ? openSwap(scope, swap.id) : nullptr, this));
    }
    setVisible(!swaps.isEmpty());
}

OpenSwapsNote::OpenSwapsNote(ProviderScope &scope, const MonthPlanDto &plan, const CellRef &cell, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("open-swaps-note"));
    QVBoxLayout *column = noteColumn(this);
    const QList<OpenSwapDto> swaps = plan.openSwapsFor(cell.userId, cell.date);
    for (const OpenSwapDto &swap : swaps) {
        const QString text = swap.status == SwapStatus::AwaitingApproval
            ? QStringLiteral("Tausch in Prüfung – wird erst mit Bestätigung der Stationsleitung übernommen")
            : QStringLiteral("Offener Tausch mit ") + swapCounterpartName(plan, swap, cell.userId);
        column->addWidget(new SwapRow(QStringLiteral("open-swap-%1").arg(swap.id), text, QColor::fromRgba(kOpenFill),
                                      QColor::fromRgba(kOpenIcon), QColor::fromRgba(kOpenText), openSwap(scope, swap.id), this));
    }
    setVisible(!swaps.isEmpty());
}
