/*
 * Builds the page on which one swap request is examined and decided, and runs that decision.
 * SwapReview keeps the record, the layout mode and the busy flag; a change to one of them goes
 * through rebuild(), which replaces the whole content, so the helper functions merely turn a
 * record into widgets. The header is carried over and has to leave the old content before that is
 * retired. approve() and reject() set m_running and start SwapReviewRun::decide, which reports
 * back through a busy callback and checks a QPointer, because the page may be gone when the
 * command ends.
 */
#include "features/swaps/swap_review.h"

#include "core/format/formatters.h"
#include "core/models/swap_enums.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/swap_colors.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/pill.h"
#include "core/widgets/widget_tasks.h"
#include "features/swaps/swap_card.h"
#include "features/swaps/swap_actions.h"
#include "features/swaps/swap_displays.h"
#include "features/swaps/swap_option_views.h"
#include "features/swaps/swap_parts.h"

#include <QBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

constexpr int kReviewPartyTitleGap = 1;
constexpr int kSideWidth = 340;
constexpr int kWideMaxWidth = 1180;
constexpr qreal kPeopleBreakpoint = 520;

// Empty without a time, so callers can append it to a name without a test of their own.
QString atTime(const std::optional<QDateTime> &at)
{
    return at ? u" · "_s + formatTimestamp(*at) : QString();
}

// A card with a bold title above its content.
class SwapReviewPanel final : public QWidget {
public:
    // The title becomes the first item of the column and callers add their content below it
    // through column(). title() is exposed because reviewMain() moves the title into a row of its
    // own.
    SwapReviewPanel(const QString &title, QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
    {
        m_column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceML, DesignTokens::kSpaceL,
                                     DesignTokens::kSpaceL);
        m_column->setSpacing(DesignTokens::kSpaceSM);
        m_title = swapText(title, TextRole::TitleSmall, DesignTokens::of().textPrimary(), this, true);
        m_column->addWidget(m_title);
    }
    [[nodiscard]] QVBoxLayout *column() const { return m_column; }
    [[nodiscard]] QWidget *title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Qt paints a parent before its children, so the card lies behind the title and the
        // content.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        DesignTokens::of(this).cardDecoration(std::nullopt, std::nullopt, 10).paint(painter, QRectF(rect()));
    }

private:
    QVBoxLayout *m_column;
    QWidget *m_title;
};

// The small circle of one step, drawn by its tone.
class StepDot final : public QWidget {
public:
    // The tone is fixed for the dot's life; a step that changes gets a new dot with the next
    // rebuild.
    StepDot(StepTone tone, QWidget *parent) : QWidget(parent), m_tone(tone)
    {
        setFixedSize(20, 20);
        setObjectName(u"swap-step-dot"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const SwapColors &c = swapColors();
        // There is no default case, so a compiler that warns about enums in switches points here
        // when a tone is added. Upcoming is the one tone without an icon: a white circle with a
        // ring.
        switch (m_tone) {
        case StepTone::Done:
            paintSwapStepMark(this, {c.stepDoneDark, std::nullopt, Icon::Check, Qt::white, {}});
            break;
        case StepTone::Waiting:
            paintSwapStepMark(this, {c.stepWaitingFill, c.stepWaitingRing, Icon::Schedule, c.stepWaitingMark, {}});
            break;
        case StepTone::Upcoming:
            paintSwapStepMark(this, {QColor(Qt::white), c.stepUpcomingRing, std::nullopt, QColor(), {}});
            break;
        case StepTone::Failed:
            paintSwapStepMark(this, {c.stepFailed, std::nullopt, Icon::Close, Qt::white, {}});
            break;
        }
    }

private:
    StepTone m_tone;
};

QWidget *reviewMain(const SwapRequestDto &swap, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of();
    auto *card = new SwapReviewPanel(swapPairTitle(swap), parent);
    card->setObjectName(u"swap-card-%1"_s.arg(swap.id));
    QVBoxLayout *column = card->column();
    // The panel's title is the pair; put avatars and pill on its line.
    column->removeWidget(card->title());
    // Removing the title from the column took it out of that layout only. It is still a child of
    // the card and can be placed in this row.
    auto *head = new QHBoxLayout;
    head->setSpacing(DesignTokens::kSpaceSM);
    head->addWidget(new SwapAvatarPair(swap.requester.displayName, swap.target.displayName, Qt::white, card), 0, Qt::AlignVCenter);
    head->addWidget(card->title(), 1, Qt::AlignVCenter);
    auto *pill = swapStatusPill(swap.status, std::nullopt,
                                    swap.status == SwapStatus::Applied || swap.status == SwapStatus::AwaitingApproval, card);
    // The limit keeps a long status text from squeezing the title, which has the stretch and gets
    // the remaining width.
    pill->setMaximumWidth(160);
    head->addWidget(pill, 0, Qt::AlignVCenter);
    column->addLayout(head);
    column->addWidget(swapRule(card));
    // Each side's gives are worked out once and handed to both tiles in opposite order, since what
    // one person gives the other receives.
    const SwapGives requester = requesterGives(swap.items);
    const SwapGives target = targetGives(swap.items);
    column->addWidget(new SwapPeople(
        new SwapPersonTile(swap.requester.displayName, requester, target, u"swap-requester-gives"_s),
        new SwapPersonTile(swap.target.displayName, target, requester, u"swap-target-gives"_s), kPeopleBreakpoint, card));
    // Without quote lines the loop adds nothing and the card ends with the people. The line's key
    // makes the object name.
    for (const SwapQuoteLine &line : swapQuoteLines(swap, std::nullopt)) {
        auto *quote = new SwapQuote(line.text, line.label, card);
        quote->setObjectName(u"swap-quote-"_s + line.key);
        column->addWidget(quote);
    }
    Q_UNUSED(t);
    return card;
}

QWidget *reviewSteps(const SwapRequestDto &swap, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of();
    auto *panel = new SwapReviewPanel(u"Ablauf"_s, parent);
    auto *list = new QWidget(panel);
    list->setObjectName(u"swap-review-steps"_s);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(DesignTokens::kSpaceS);
    // One row for each step: the dot at the top left, the texts beside it with the stretch, so
    // long details wrap next to the dot and not below it.
    for (const SwapReviewStep &step : swapReviewSteps(swap)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceSM);
        row->addWidget(new StepDot(step.tone, list), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(kReviewPartyTitleGap);
        QLabel *title = swapText(step.title, TextRole::BodyMedium,
                                 step.tone == StepTone::Upcoming ? swapColors().stepUpcomingText : t.textPrimary(), list);
        // Works on a copy of the font that swapText() has set, so family and size of the text role
        // stay and only the weight changes.
        QFont font = title->font();
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        title->setObjectName(u"swap-review-step-title"_s);
        texts->addWidget(title);
        // A step without detail gets no second label, which would leave an empty line. "Danach
        // sofort im Dienstplan" is such a step.
        if (!step.detail.isEmpty())
            texts->addWidget(swapText(step.detail, TextRole::BodySmall, t.textSecondary(), list, false, true));
        row->addLayout(texts, 1);
        rows->addLayout(row);
    }
    panel->column()->addWidget(list);
    return panel;
}

// Shows either the findings or one confirming row, never both: the early return below separates
// the two. rebuild() asks for this panel only while the request is open.
QWidget *ruleCheck(const SwapRequestDto &swap, QWidget *parent)
{
    auto *panel = new SwapReviewPanel(u"Regelprüfung nach dem Tausch"_s, parent);
    panel->setObjectName(u"swap-rule-check"_s);
    if (!swap.previewFindings.isEmpty()) {
        // The display names are handed over by user id, and the map holds the two parties and
        // nobody else.
        const QHash<qint64, QString> names{{swap.requester.id, swap.requester.displayName},
                                           {swap.target.id, swap.target.displayName}};
        panel->column()->addWidget(new SwapFindings(swap.previewFindings, names, panel));
        return panel;
    }
    auto *ok = new QWidget(panel);
    ok->setObjectName(u"swap-rules-ok"_s);
    auto *row = new QHBoxLayout(ok);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceXsS);
    row->addWidget(iconLabel(Icon::CheckCircle, swapColors().confirmedText, 16, ok), 0, Qt::AlignTop);
    row->addWidget(swapText(u"Keine neuen Regelverstöße für beide"_s, TextRole::BodyMedium, swapColors().confirmedText, ok),
                   1);
    panel->column()->addWidget(ok);
    return panel;
}

} // namespace

// The list starts with the request itself as a done step, and the status decides what follows.
// Applied gives three done steps, Declined one done and one failed, Pending one done, one waiting
// and one upcoming.
QList<SwapReviewStep> swapReviewSteps(const SwapRequestDto &swap)
{
    const QString requester = swap.requester.displayName;
    const QString target = swap.target.displayName;
    // A decision without a recorded person falls back to the station lead in general, worded so
    // that it still reads correctly after "von ".
    const QString decider = swap.decidedBy ? swap.decidedBy->displayName : u"der Stationsleitung"_s;
    // Prepared once because four of the cases below use it: AwaitingApproval, Applied, Declined
    // and Rejected. Without an answer time it is just the name.
    const QString answered = u"von "_s + target + atTime(swap.respondedAt);
    QList<SwapReviewStep> steps{{StepTone::Done, u"Angefragt"_s, u"von "_s + requester + u" · "_s + formatTimestamp(swap.createdAt)}};
    switch (swap.status) {
    case SwapStatus::Pending:
        steps.append({StepTone::Waiting, u"Antwort"_s, u"wartet auf "_s + target});
        // Only a swap that needs the lead announces the approval.
        if (swap.requiresApproval)
            steps.append({StepTone::Upcoming, u"Freigabe"_s, u"durch die Stationsleitung"_s});
        else
            steps.append({StepTone::Upcoming, u"Danach sofort im Dienstplan"_s, QString()});
        break;
    case SwapStatus::AwaitingApproval:
        steps.append({StepTone::Done, u"Angenommen"_s, answered});
        steps.append({StepTone::Waiting, u"Deine Freigabe"_s, u"wartet – erst dann ist der Tausch bestätigt"_s});
        break;
    case SwapStatus::Applied:
        steps.append({StepTone::Done, u"Angenommen"_s, answered});
        steps.append({StepTone::Done, u"Freigegeben"_s, u"von "_s + decider + atTime(swap.decidedAt) + u" – bestätigt"_s});
        break;
    case SwapStatus::Declined:
        steps.append({StepTone::Failed, u"Abgelehnt"_s, answered});
        break;
    // The withdrawal is shown with the requester's name and the time in respondedAt; when that is
    // empty only the name appears.
    case SwapStatus::Cancelled:
        steps.append({StepTone::Failed, u"Zurückgezogen"_s, u"von "_s + requester + atTime(swap.respondedAt)});
        break;
    // Has the title "Abgelehnt" in common with Declined, but here the lead refused what the
    // colleague had accepted. The accepted step therefore stays done in front of the failed one.
    case SwapStatus::Rejected:
        steps.append({StepTone::Done, u"Angenommen"_s, answered});
        steps.append({StepTone::Failed, u"Abgelehnt"_s, u"von "_s + decider + atTime(swap.decidedAt)});
        break;
    // Stale and Expired carry fixed texts, with neither a person nor a time.
    case SwapStatus::Stale:
        steps.append({StepTone::Failed, u"Ungültig geworden"_s, u"der Dienstplan hat sich geändert"_s});
        break;
    case SwapStatus::Expired:
        steps.append({StepTone::Failed, u"Abgelaufen"_s, u"die Tage sind vorbei"_s});
        break;
    }
    return steps;
}

// m_layout holds one content widget at a time, which rebuild() replaces; the first call at the end
// of the constructor fills it.
SwapReview::SwapReview(ProviderScope &scope, SwapRequestDto swap, bool compact, QWidget *header, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_swap(std::move(swap)), m_compact(compact), m_header(header),
      m_layout(new QVBoxLayout(this))
{
    setObjectName(u"swap-review"_s);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // From here on the review is the header's parent, so the header goes with it unless rebuild()
    // has put it into a page inside.
    if (m_header)
        m_header->setParent(this);
    rebuild();
}

// Rebuilds on each call, even for an equal record. m_busy and m_running are left alone, so while a
// decision runs the new content again shows the progress line and locked buttons.
void SwapReview::setSwap(const SwapRequestDto &swap)
{
    m_swap = swap;
    rebuild();
}

// The early return matters because a rebuild creates a new scroll area and so loses the scroll
// position. Callers can report the same mode repeatedly at no cost.
void SwapReview::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    rebuild();
}

// Called from the busy callback in SwapReviewRun. The rebuild is what puts in or removes the
// progress line and locks or frees the buttons.
void SwapReview::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    rebuild();
}

// Makes a button for each permission independently, so there may be one, two or none. As a bar,
// reject stands left of approve with shares of 10 to 14: 480 px without the gap become 200 and
// 280. Otherwise they are stacked, with approve on top.
QWidget *SwapReview::decisionButtons(QWidget *parent, bool bar)
{
    const SwapPermissionsDto &p = m_swap.permissions;
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    if (m_busy)
        column->addWidget(swapProgressLine(box));
    QPushButton *approve = nullptr;
    QPushButton *reject = nullptr;
    if (p.approve) {
        approve = new QPushButton(tintedIcon(Icon::Check, DesignTokens::of().textOnAccent()), u"Freigeben"_s, box);
        approve->setObjectName(u"swap-approve-%1"_s.arg(m_swap.id));
        setThemeVariant(approve, ThemeVariant::FilledButton);
        approve->setEnabled(!m_busy);
        approve->setMinimumHeight(DesignTokens::kControlHeight);
        // The explicit this-> is needed because the local button pointer has the same name as the
        // method; the same holds for reject below.
        connect(approve, &QPushButton::clicked, this, [this] { this->approve(); });
    }
    if (p.reject) {
        reject = new QPushButton(u"Ablehnen …"_s, box);
        reject->setObjectName(u"swap-reject-%1"_s.arg(m_swap.id));
        reject->setEnabled(!m_busy);
        reject->setMinimumHeight(DesignTokens::kControlHeight);
        connect(reject, &QPushButton::clicked, this, [this] { this->reject(); });
    }
    if (bar) {
        auto *row = new QHBoxLayout;
        row->setSpacing(approve && reject ? DesignTokens::kSpaceM : 0);
        if (reject)
            row->addWidget(reject, 10);
        if (approve)
            row->addWidget(approve, 14);
        column->addLayout(row);
    } else {
        if (approve)
            column->addWidget(approve);
        if (reject)
            column->addWidget(reject);
    }
    return box;
}

// Replaces the whole content from m_swap, m_compact and m_busy. The steps are ordered: rescue the
// header, retire the old content, build the new one, then remember it in m_content.
void SwapReview::rebuild()
{
    // After an earlier rebuild the header is a child of the old page and would be retired with it,
    // so it is taken back first. Changing the parent hides a widget, which is why show() follows
    // once the header is in the new page.
    if (m_header)
        m_header->setParent(this);
    // Null on the first call from the constructor. The old content is retired instead of deleted
    // here, because this can run from the click of a button inside it.
    if (m_content) {
        m_layout->removeWidget(m_content);
        retireContent(m_content);
    }
    const SwapRequestDto &s = m_swap;
    const bool mayDecide = s.permissions.approve || s.permissions.reject;
    const bool open = swapStatusIsOpen(s.status);

    auto *content = new QWidget(this);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Starts without a parent and is handed on below: straight to the scroll area when compact,
    // through SwapPageColumn when wide.
    auto *page = new QWidget;
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(m_compact ? DesignTokens::kSpaceM : DesignTokens::kSpaceXl,
                                   m_compact ? DesignTokens::kSpaceM : DesignTokens::kSpaceLXl,
                                   m_compact ? DesignTokens::kSpaceM : DesignTokens::kSpaceXl, DesignTokens::kSpaceXl);
    pageColumn->setSpacing(DesignTokens::kSpaceL);
    if (m_header)
        pageColumn->addWidget(m_header);
    if (m_header)
        m_header->show();

    // Built once for both modes: it goes below the request when compact and stands as the right
    // column when wide.
    auto *side = new QWidget(page);
    auto *sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(DesignTokens::kSpaceL);
    sideColumn->addWidget(reviewSteps(s, side));
    // A closed request can no longer change the plan, so the check is left out for it.
    if (open)
        sideColumn->addWidget(ruleCheck(s, side));

    if (m_compact) {
        pageColumn->addWidget(reviewMain(s, page));
        pageColumn->addWidget(side);
        pageColumn->addStretch(1);
        outer->addWidget(verticalScrollArea(page, content), 1);
        // The bar is added to outer and not to the page, so it stays at the bottom while the page
        // scrolls. The scroll area has the stretch and the bar takes just its own height. Without
        // a permitted decision there is no bar.
        if (mayDecide) {
            auto *bar = new QWidget(content);
            bar->setObjectName(u"swap-review-bar"_s);
            // Auto-fill paints the palette's Window colour, so both settings are needed for a
            // white bar.
            bar->setAutoFillBackground(true);
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Window, Qt::white);
            bar->setPalette(palette);
            auto *barColumn = new QVBoxLayout(bar);
            barColumn->setContentsMargins(0, 0, 0, 0);
            barColumn->setSpacing(0);
            barColumn->addWidget(swapRule(bar));
            auto *inner = new QVBoxLayout;
            inner->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                                      DesignTokens::kSpaceM);
            inner->addWidget(decisionButtons(bar, true));
            barColumn->addLayout(inner);
            outer->addWidget(bar);
        }
    } else {
        if (mayDecide) {
            auto *decision = new SwapReviewPanel(u"Deine Entscheidung"_s, side);
            decision->setObjectName(u"swap-review-decision"_s);
            decision->column()->addWidget(decisionButtons(decision, false));
            sideColumn->addWidget(decision);
        }
        // Keeps the panels at their own height at the top of the column instead of spreading them.
        sideColumn->addStretch(1);
        // The side keeps its 340 px at each window width and the request card, with stretch 1,
        // takes up the rest. On a page of 1180 px that is 840 px less the gap and the page
        // margins.
        side->setFixedWidth(kSideWidth);
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceL);
        row->addWidget(reviewMain(s, page), 1, Qt::AlignTop);
        row->addWidget(side, 0, Qt::AlignTop);
        pageColumn->addLayout(row);
        pageColumn->addStretch(1);
        // SwapPageColumn limits the page to 1180 px and passes its height on, which the scroll
        // area needs in order to know how far to scroll.
        outer->addWidget(verticalScrollArea(new SwapPageColumn(page, kWideMaxWidth, QMargins()), content), 1);
    }
    m_content = content;
    m_layout->addWidget(content);
}

// A friend, so that the coroutine reaches the private state. It is static and works through a
// QPointer because it may still be suspended when the review is destroyed.
struct SwapReviewRun {
    // Busy for the command only, and free for another decision once it ended;
    // nothing shown once the review is gone.
    static QCoro::Task<void> decide(QPointer<SwapReview> review, bool approving)
    {
        const SwapActions actions(review, review->m_scope);
        // Copies the QPointer, since the command may call it after the review has gone. Switching
        // off also clears m_running, so the buttons that setBusy(false) has just enabled work
        // again.
        const SwapActions::Busy busy = [review](bool on) {
            if (!review)
                return;
            review->setBusy(on);
            if (!on)
                review->m_running = false;
        };
        if (approving)
            (void)co_await actions.approve(review->m_swap, busy);
        else
            (void)co_await actions.reject(review->m_swap, busy);
        // Covers a decision that ends without the callback having been called with false.
        // Otherwise m_running would stay set and both buttons would do nothing from then on.
        if (review)
            review->m_running = false;
    }
};

void SwapReview::approve()
{
    // m_running is set at once, m_busy only when the callback reports it. Testing both closes the
    // time in between, when the buttons are still enabled and a second click could start another
    // run.
    if (m_running || m_busy)
        return;
    m_running = true;
    runReported(this, SwapReviewRun::decide(QPointer<SwapReview>(this), true));
}

void SwapReview::reject()
{
    // The same two flags guard both methods, so a running approval blocks a rejection and the
    // other way round.
    if (m_running || m_busy)
        return;
    m_running = true;
    runReported(this, SwapReviewRun::decide(QPointer<SwapReview>(this), false));
}
