/*
 * Shows one swap request and keeps the page in step with its provider. Each loaded record reaches
 * the view's builder, which decides from the session whether the viewer is a party to the swap. It
 * then either updates the existing body or builds a new one, holding a SwapCard for a party and a
 * SwapReview for anybody else. The body forwards later records to whichever of the two it holds
 * and adapts the layout to its width.
 */
#include "features/swaps/swap_detail_screen.h"

#include "core/router/app_router.h"
#include "core/session/session_controller.h"
#include "core/shell/route_back_button.h"
#include "core/shell/shell_scaffold.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/state_views.h"
#include "features/swaps/cell_swap_entries.h"
#include "features/swaps/swap_card.h"
#include "features/swaps/swap_parts.h"
#include "features/swaps/swap_providers.h"
#include "features/swaps/swap_review.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCardColumnMaxWidth = 720;

// Takes a function instead of a record, so a click opens the plan for the swap as last reloaded,
// not as it was when the button was built. The button has no parent yet; the layout it is added to
// provides one.
QPushButton *showInPlanButton(ProviderScope &scope, std::function<SwapRequestDto()> current)
{
    auto *button = new QPushButton(tintedIcon(Icon::CalendarMonth, DesignTokens::of().textPrimary()),
                                   u"Im Dienstplan zeigen"_s);
    button->setObjectName(u"swap-show-in-plan"_s);
    const QPointer<ProviderScope> guard(&scope);
    QObject::connect(button, &QPushButton::clicked, button, [guard, current] {
        if (guard)
            showSwapInPlan(*guard, current());
    });
    return button;
}

// The body for one viewer: the card for a party, else the review; updated in
// place while the viewer's part stays.
class SwapDetailBody final : public QWidget {
public:
    // Sets exactly one of m_card and m_review, and the other methods rely on that. The choice is
    // final for this body.
    SwapDetailBody(ProviderScope &scope, const SwapRequestDto &swap, bool party, QWidget *parent)
        : QWidget(parent), m_party(party)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Evaluated only on a click. That matters for the review: its header button is built
        // before m_review is assigned, so calling this during construction would dereference null.
        const auto current = [this] { return m_card ? m_card->swap() : m_review->swap(); };
        if (party) {
            auto *column = new QWidget;
            auto *columnLayout = new QVBoxLayout(column);
            columnLayout->setContentsMargins(0, 0, 0, 0);
            columnLayout->setSpacing(DesignTokens::kSpaceM);
            m_card = new SwapCard(scope, swap, {.onOpen = {}, .showStation = true, .detailed = true}, nullptr, column);
            columnLayout->addWidget(m_card);
            columnLayout->addWidget(showInPlanButton(scope, current), 0, Qt::AlignLeft);
            // Takes up the spare height, so card and button stay at the top.
            columnLayout->addStretch(1);
            m_center = new SwapPageColumn(column, kCardColumnMaxWidth,
                                          QMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                                   DesignTokens::kSpaceXl));
            layout->addWidget(verticalScrollArea(m_center, this));
        } else {
            auto *header = new QWidget;
            auto *row = new QHBoxLayout(header);
            row->setContentsMargins(0, 0, 0, 0);
            row->addStretch(1);
            row->addWidget(showInPlanButton(scope, current));
            m_review = new SwapReview(scope, swap, true, header, this);
            layout->addWidget(m_review);
        }
    }

    [[nodiscard]] bool party() const { return m_party; }

    void setSwap(const SwapRequestDto &swap)
    {
        if (m_card)
            m_card->setSwap(swap);
        else
            m_review->setSwap(swap);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Runs on each size change, so the layout follows the current width. The null checks are
        // needed because a body has either the centred column or the review, never both.
        QWidget::resizeEvent(event);
        const bool wide = isWide(this);
        if (m_center)
            m_center->setAtStart(wide);
        if (m_review)
            m_review->setCompact(!wide);
    }

private:
    // Compared by the screen's builder: a record that changes the viewer's part leads to a new
    // body.
    bool m_party;
    SwapCard *m_card = nullptr;
    SwapReview *m_review = nullptr;
    SwapPageColumn *m_center = nullptr;
};

} // namespace

SwapDetailScreen::SwapDetailScreen(ProviderScope &scope, qint64 swapId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_swapId(swapId)
{
    setObjectName(u"swap-detail-screen"_s);
    // The builder below can run again later, so it captures this guard instead of the reference,
    // which it could not test for a vanished scope.
    const QPointer<ProviderScope> guard(&scope);

    QToolButton *back = routeBackButton(scope, u"/my-shifts?tab=swaps"_s, u"swap-detail-back"_s);

    auto *view = AsyncValueView<SwapRequestDto>::watching(
        scope, swapDetailProvider(swapId),
        [guard](const SwapRequestDto &swap, QWidget *current) -> QWidget * {
            if (!guard)
                return current;
            // Read afresh for each record, not watched: a session change alone does not run this
            // builder.
            const std::optional<Session> session = guard->read(sessionProvider);
            // With requester 7 and target 9, viewer 7 or 9 gets the card and viewer 3 the review.
            // Without a session it is the review too.
            const bool party = session && (session->user.id == swap.requester.id || session->user.id == swap.target.id);
            // On the first record there is no body of this type to reuse, so the cast gives null
            // and a new one is built. Reuse keeps the state of a running answer, which a fresh
            // body would lose.
            if (auto *body = dynamic_cast<SwapDetailBody *>(current); body && body->party() == party) {
                body->setSwap(swap);
                return body;
            }
            return new SwapDetailBody(*guard, swap, party, nullptr);
        },
        nullptr, u"Tauschanfrage wird geladen …"_s);

    ShellScaffoldOptions options;
    options.title = u"Tauschanfrage"_s;
    options.leading = back;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ShellScaffold(scope, options, view, this));
}
