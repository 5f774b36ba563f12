#include "features/plan/widgets/writing_order_banner.h"

#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/writing_order_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr int kWritingOrderSheetWidth = 520;

// "Schreibphase: Anna Huber, Bernd Koller schreibt gerade"; empty when nobody writes.
QString writersLine(const MonthPlanPtr &plan)
{
    if (!plan)
        return {};
    QStringList names;
    for (const WritingTurnDto &turn : plan->currentWriters())
        names.push_back(turn.displayName);
    if (names.isEmpty())
        return {};
    return QStringLiteral("Schreibphase: ") + names.join(QStringLiteral(", ")) + QStringLiteral(" schreibt gerade");
}

QLabel *writersLabel(const QString &name, QWidget *parent, int horizontal, int vertical)
{
    auto *row = new QHBoxLayout(parent);
    row->setContentsMargins(horizontal, vertical, horizontal, vertical);
    auto *line = new QLabel(parent);
    line->setObjectName(name);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, DesignTokens::of().textSecondary());
    line->setPalette(palette);
    row->addWidget(line, 1);
    return line;
}

void showLine(QWidget *bar, QLabel *line, const MonthPlanPtr &plan)
{
    const QString text = writersLine(plan);
    line->setText(text);
    bar->setVisible(!text.isEmpty());
}

WritingOrderState stateOf(const MonthPlanDto &plan, const WritingTurnDto &turn)
{
    if (turn.skipped)
        return WritingOrderState::Skipped;
    if (turn.completedAt)
        return WritingOrderState::Done;
    if (plan.hasOpenTurn(turn.userId))
        return WritingOrderState::Current;
    return WritingOrderState::Waiting;
}

} // namespace

WritingOrderBar::WritingOrderBar(ProviderScope &, PlanKey, MonthPlanPtr plan, QWidget *parent)
    : QWidget(parent), m_line(writersLabel(QStringLiteral("writing-order-bar"), this, 0, 4))
{
    setPlan(std::move(plan));
}

void WritingOrderBar::setPlan(MonthPlanPtr plan)
{
    showLine(this, m_line, plan);
}

NarrowWritingBar::NarrowWritingBar(ProviderScope &, PlanKey, MonthPlanPtr plan, QWidget *parent)
    : QWidget(parent), m_line(writersLabel(QStringLiteral("narrow-writing-bar"), this, 12, 6))
{
    setPlan(std::move(plan));
}

void NarrowWritingBar::setPlan(MonthPlanPtr plan)
{
    showLine(this, m_line, plan);
}

void showWritingOrder(QWidget *screen, ProviderScope &, MonthPlanPtr plan, std::optional<qint64> highlightUserId)
{
    if (!screen || !plan)
        return;
    QList<WritingOrderEntry> entries;
    for (const WritingTurnDto &turn : plan->writingOrder())
        entries.push_back({turn.userId, turn.displayName, stateOf(*plan, turn), turn.completedAt});
    const qint64 viewer = highlightUserId.value_or(-1);
    showAdaptiveSheet(
        screen,
        [entries, viewer](ModalOverlay *, std::function<void()> close) {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("writing-order-sheet"));
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(12);
            column->addWidget(new PanelHeading(QStringLiteral("Dienstplan"), QStringLiteral("Schreibreihenfolge"),
                                               std::move(close), content));
            column->addWidget(new WritingOrderView(entries, viewer, std::nullopt, false, 300, content));
            return content;
        },
        {.maxWidth = kWritingOrderSheetWidth});
}
