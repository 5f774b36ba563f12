/*
 * Shows one finished swap in full: who gave what, the history step by step, the outcome and two
 * buttons that lead to the roster or the request. The constructor lays everything out once from
 * the swap it is given, with steps() supplying the history, doneStepWidget() turning each step
 * into a row, and outcome() wording the closing block. Both button handlers first copy what they
 * need into locals, then run the close callback and navigate last. That order matters, because the
 * detail may no longer exist once the callback returns.
 */
#include "features/admin/swaps/swap_done_view.h"

#include "core/format/formatters.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/swap_colors.h"
#include "core/theme/text_color.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "features/swaps/cell_swap_entries.h"
#include "features/swaps/swap_display_rules.h"
#include "features/swaps/swap_displays.h"
#include "features/swaps/swap_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Both tiles get the same two lists in swapped order, and each gets the balance from its own
// person's side, so the two balances cancel out. If the requester gives 480 minutes and the target
// 600, the requester's tile gets t - r = 120 and the target's r - t = -120.
QWidget *swapPeopleTiles(const SwapRequestDto &swap, const QString &keyPrefix, int sideBySideFrom, QWidget *parent)
{
    const SwapGives mine = requesterGives(swap.items);
    const SwapGives theirs = targetGives(swap.items);
    const qint64 r = swapGiveMinutes(mine);
    const qint64 t = swapGiveMinutes(theirs);
    return new SwapPeople(
        new SwapPersonTile(swap.requester.displayName, mine, theirs, keyPrefix + u"-requester-gives"_s, t - r),
        new SwapPersonTile(swap.target.displayName, theirs, mine, keyPrefix + u"-target-gives"_s, r - t),
        sideBySideFrom, parent);
}

// --- SwapDoneDetail

QList<SwapDoneDetail::Step> SwapDoneDetail::steps(const SwapRequestDto &swap)
{
    // The order of the blocks below is the order on screen. An applied swap with both an answer
    // and a decision gives three steps: Angefragt, Angenommen, Freigegeben.
    const SwapColors &c = swapColors();
    QList<Step> list;
    list.append({u"Angefragt"_s, swap.requester.displayName, swap.createdAt, swap.message, c.historyRequest});
    // The answer depends on respondedAt, and every status except Declined reads as accepted. A
    // swap withdrawn after the colleague agreed therefore shows Angenommen and then Zurückgezogen.
    if (swap.respondedAt) {
        const bool declined = swap.status == SwapStatus::Declined;
        list.append({declined ? u"Abgelehnt"_s : u"Angenommen"_s, swap.target.displayName, swap.respondedAt,
                     swap.responseComment, declined ? c.historyRefused : c.historyAnswered});
    }
    // This step carries neither time nor comment, and doneStepWidget() leaves out whatever is
    // missing.
    if (swap.status == SwapStatus::Cancelled)
        list.append({u"Zurückgezogen"_s, swap.requester.displayName, std::nullopt, std::nullopt, c.historyQuiet});
    // Only the status Rejected reads as a refusal here; a decided swap that went stale afterwards
    // shows Freigegeben followed by Ungültig geworden. When no decider is recorded, the general
    // word Stationsleitung stands in for the name.
    if (swap.decidedAt) {
        const bool rejected = swap.status == SwapStatus::Rejected;
        list.append({rejected ? u"Abgelehnt"_s : u"Freigegeben"_s,
                     swap.decidedBy ? swap.decidedBy->displayName : u"Stationsleitung"_s, swap.decidedAt,
                     swap.decisionComment, rejected ? c.historyRefused : c.historyApproved});
    }
    if (swap.status == SwapStatus::Stale)
        list.append({u"Ungültig geworden"_s, u"der Plan hat sich geändert"_s, std::nullopt, std::nullopt, c.historyQuiet});
    if (swap.status == SwapStatus::Expired)
        list.append({u"Abgelaufen"_s, u"ein Tag lag schon in der Vergangenheit"_s, std::nullopt, std::nullopt,
                     c.historyQuiet});
    return list;
}

QString SwapDoneDetail::outcome(const SwapRequestDto &swap)
{
    // Every status but Applied means the roster was not touched, whatever the reason. An applied
    // swap without appliedAt still gets its sentence, just without the time.
    if (swap.status != SwapStatus::Applied)
        return u"Nicht übernommen – der Dienstplan blieb unverändert."_s;
    QString text = u"Im Dienstplan übernommen"_s;
    if (swap.appliedAt)
        text += u" · "_s + formatTimestamp(*swap.appliedAt);
    return text + u"."_s;
}

namespace {

constexpr int kDoneDetailTopPadding = 18;

// A plain-text label on a rounded block of one fill.
class DoneOutcomeBlock final : public QLabel {
public:
    DoneOutcomeBlock(const QString &text, const QColor &fill, const QColor &ink, QWidget *parent)
        : QLabel(text, parent), m_fill(fill)
    {
        // Plain text keeps Qt from guessing at markup in the string.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
        setFont(DesignTokens::of().textStyle(TextRole::BodySmall).font());
        setTextColor(this, ink);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The block goes first, since the label then draws its text over it.
        paintSwapBlock(this, m_fill);
        QLabel::paintEvent(event);
    }

private:
    QColor m_fill;
};

class DoneStepDot final : public QWidget {
public:
    // The widget is 20 px high and the circle 10, drawn from y = 5 to 15, so the dot sits in the
    // middle of that height while the row aligns it to the top.
    DoneStepDot(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color) { setFixedSize(10, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(0, 5, 10, 10));
    }

private:
    QColor m_color;
};

QWidget *doneStepWidget(const SwapDoneDetail::Step &step, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of();
    auto *widget = new QWidget(parent);
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceSM);
    row->addWidget(new DoneStepDot(step.dot, widget), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(DesignTokens::kSpaceXxs);
    auto *line = new QHBoxLayout;
    // No spacing here, because the second label brings its own " · " separator. Title and rest are
    // two labels so that they can differ in weight and colour.
    line->setSpacing(0);
    line->addWidget(swapText(step.title, TextRole::BodyMedium, tokens.textPrimary(), widget, true), 0, Qt::AlignTop);
    QString rest = u" · "_s + step.who;
    if (step.at)
        rest += u" · "_s + formatTimestamp(*step.at);
    line->addWidget(swapText(rest, TextRole::BodyMedium, tokens.textSecondary(), widget), 1, Qt::AlignTop);
    column->addLayout(line);
    // A comment that is present but empty is skipped too; otherwise an empty pair of quotation
    // marks would appear.
    if (step.comment && !step.comment->isEmpty())
        column->addWidget(swapText(germanQuoted(*step.comment), TextRole::BodySmall, tokens.textSecondary(), widget));
    row->addLayout(column, 1);
    return widget;
}

} // namespace

SwapDoneDetail::SwapDoneDetail(ProviderScope &scope, SwapRequestDto swap, std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_swap(std::move(swap)), m_close(std::move(close))
{
    const DesignTokens &tokens = DesignTokens::of();
    const SwapColors &colors = swapColors();
    setObjectName(u"swap-done-detail-%1"_s.arg(m_swap.id));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceLXl, kDoneDetailTopPadding, DesignTokens::kSpaceLXl,
                               DesignTokens::kSpaceLXl);
    column->setSpacing(DesignTokens::kSpaceML);

    auto *head = new QHBoxLayout;
    head->setSpacing(DesignTokens::kSpaceSM);
    head->addWidget(swapText(swapPairTitle(m_swap), TextRole::TitleMedium, tokens.textPrimary(), this, true), 1);
    head->addWidget(swapStatusPill(m_swap.status, swapResultLabel(m_swap), m_swap.status == SwapStatus::Applied, this),
                    0, Qt::AlignTop);
    column->addLayout(head);

    // The "swap-done" prefix becomes the start of both tile keys, for example
    // swap-done-requester-gives.
    column->addWidget(swapPeopleTiles(m_swap, u"swap-done"_s, 520, this));

    QLabel *history = swapText(u"VERLAUF"_s, TextRole::LabelSmall, colors.capsLabel, this, true);
    column->addWidget(history);
    for (const Step &step : steps(m_swap))
        column->addWidget(doneStepWidget(step, this));

    // Fill and ink are chosen by the same test that outcome() uses for its wording, so colour and
    // text agree.
    const bool applied = m_swap.status == SwapStatus::Applied;
    auto *outcomeLabel = new DoneOutcomeBlock(outcome(m_swap), applied ? colors.outcomeAppliedFill : colors.outcomeOtherFill,
                                        applied ? colors.outcomeAppliedText : colors.outcomeOtherText, this);
    outcomeLabel->setObjectName(u"swap-done-outcome-%1"_s.arg(m_swap.id));
    column->addWidget(outcomeLabel);

    // The two buttons wrap in a narrow sheet.
    auto *buttonRow = new QWidget(this);
    auto *buttons = new FlowLayout(DesignTokens::kSpaceSM, DesignTokens::kSpaceS, buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    QPushButton *plan = outlinedButton(u"Im Dienstplan zeigen"_s, 36, buttonRow);
    plan->setObjectName(u"swap-show-plan-%1"_s.arg(m_swap.id));
    plan->setIcon(tintedIcon(Icon::CalendarMonth, tokens.scheme().primary));
    QPushButton *open = outlinedButton(u"Anfrage öffnen"_s, 36, buttonRow);
    open->setObjectName(u"swap-open-%1"_s.arg(m_swap.id));
    open->setIcon(tintedIcon(Icon::OpenInNew, tokens.scheme().primary));
    buttons->addWidget(plan);
    buttons->addWidget(open);
    column->addWidget(buttonRow);
    // Takes up spare height in a tall sheet, so the content stays together at the top.
    column->addStretch(1);

    // Take scope and router first: closing the sheet deletes this detail.
    connect(plan, &QPushButton::clicked, this, [this] {
        // A guarded pointer, because the scope is used again after the close callback and has to
        // be checked a second time there.
        const QPointer<ProviderScope> scope = m_scope;
        if (!scope)
            return;
        const std::shared_ptr<AppRouter> router = scope->read(appRouterProvider);
        const SwapRequestDto swap = m_swap;
        // Runs from a local copy, so the function object stays alive even if the detail and its
        // members go away during the call.
        const std::function<void()> close = m_close;
        if (close)
            close();
        if (scope && router)
            showSwapInPlanWith(*scope, *router, swap);
    });
    connect(open, &QPushButton::clicked, this, [this] {
        if (!m_scope)
            return;
        // The shared pointer keeps the router alive across the close. The scope is not needed
        // after that, so unlike above it is not checked again.
        const std::shared_ptr<AppRouter> router = m_scope->read(appRouterProvider);
        const qint64 id = m_swap.id;
        const std::function<void()> close = m_close;
        if (close)
            close();
        if (router)
            router->go(AppRoutes::swapDetail(id));
    });
}
