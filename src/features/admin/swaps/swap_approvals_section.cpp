/*
 * Shows a station's swap requests in three tabs and lets the lead approve or reject the ones
 * awaiting approval. Each loaded list goes to showData(), which sorts it by status into three
 * member lists, updates the tab counts and fills the body; selectTab() works on those same lists
 * without loading anew. rebuildBody() makes only the frame for the current tab, so fillBody() has
 * to follow it to bring in the swaps. The cards share one action tracker keyed by swap id, which
 * keeps a running decision marked even when a card rebuilds its content.
 */
#include "features/admin/swaps/swap_approvals_section.h"

#include "features/admin/swaps/swap_done_view.h"
#include "features/admin/widgets/section_header.h"

#include "core/format/formatters.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/theme/swap_colors.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/count_tab.h"
#include "core/widgets/icons.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/swaps/swap_actions.h"
#include "features/swaps/swap_card.h"
#include "features/swaps/swap_displays.h"
#include "features/swaps/swap_option_views.h"
#include "features/swaps/swap_parts.h"
#include "features/swaps/swap_providers.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString swapTabLabel(SwapTab tab)
{
    switch (tab) {
    case SwapTab::Review: return u"Zur Freigabe"_s;
    case SwapTab::Waiting: return u"Warten auf Kollegen"_s;
    case SwapTab::Done: return u"Erledigt"_s;
    }
    // The switch has no default, so a compiler can warn when an enumerator is added; this return
    // covers a value outside the enum.
    return {};
}

QString swapTabShortLabel(SwapTab tab)
{
    // Only the waiting tab has a shorter text; the other two use the same label in both widths.
    return tab == SwapTab::Waiting ? u"Warten"_s : swapTabLabel(tab);
}

// Builds object names such as "swap-tab-review" and "swap-tab-body-review". It is an identifier,
// not text for the user, so it stays apart from the labels.
QString swapTabName(SwapTab tab)
{
    switch (tab) {
    case SwapTab::Review: return u"review"_s;
    case SwapTab::Waiting: return u"waiting"_s;
    case SwapTab::Done: return u"done"_s;
    }
    return {};
}

namespace {

constexpr int kSwapTabHeight = 44;
constexpr int kSectionMaxWidth = 1320;

// The selected and unselected fonts differ only in weight, the narrow and wide ones in their text
// role.
QFont swapTabFont(bool bold, bool narrow = false)
{
    QFont font = DesignTokens::of().textStyle(narrow ? TextRole::LabelMedium : TextRole::LabelLarge).font();
    font.setWeight(bold ? QFont::Bold : QFont::Medium);
    return font;
}

} // namespace

// --- SwapTabs

SwapTabs::SwapTabs(SwapTab selected, QHash<SwapTab, int> counts, std::function<void(SwapTab)> onTap, QWidget *parent)
    : QWidget(parent), m_row(new QHBoxLayout(this)), m_selected(selected), m_counts(std::move(counts)),
      m_onTap(std::move(onTap))
{
    setObjectName(u"swap-tabs"_s);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    const DesignTokens &tokens = DesignTokens::of();
    const SwapColors &colors = swapColors();
    // One look serves all three tabs, with a font for each pairing of wide or narrow and selected
    // or not.
    const CountTabLook look{.font = swapTabFont(false),
                            .selectedFont = swapTabFont(true),
                            .narrowFont = swapTabFont(false, true),
                            .narrowSelectedFont = swapTabFont(true, true),
                            .text = tokens.textSecondary(),
                            .selectedText = tokens.textPrimary(),
                            .underline = colors.tabUnderline,
                            .badgeFill = colors.tabBadgeFill,
                            .badgeText = colors.tabBadgeText,
                            .alertFill = colors.tabBadgeAlertFill,
                            .alertText = colors.tabBadgeAlertText,
                            .height = kSwapTabHeight};
    // The order here has to match the numeric values of SwapTab, because button() and setState()
    // convert between a tab and its index in m_buttons.
    for (const SwapTab tab : {SwapTab::Review, SwapTab::Waiting, SwapTab::Done}) {
        auto *button = new CountTab(look, this);
        button->setObjectName(u"swap-tab-"_s + swapTabName(tab));
        button->setLabel(swapTabLabel(tab), swapTabShortLabel(tab));
        button->setCount(0);
        // A click only reports the tab. The checked mark and the counts change when the owner
        // answers with setState(), as selectTab() does.
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            if (m_onTap)
                m_onTap(tab);
        });
        m_buttons.append(button);
        m_row->addWidget(button);
    }
    // This spacer comes right after the buttons, so its layout index equals m_buttons.size();
    // decide() relies on that.
    m_row->addStretch(1);
    watchAvailableWidth(this, [this] { decide(); });
    // Besides choosing the width mode, this first call applies the initial selection and counts,
    // since decide() ends in setState().
    decide();
}

CountTab *SwapTabs::button(SwapTab tab) const
{
    // value() gives null for an index outside the list instead of asserting.
    return m_buttons.value(int(tab));
}

// The counts come by value, so decide() can pass m_counts itself: the call works on a copy, and
// moving that back into the member is harmless.
void SwapTabs::setState(SwapTab selected, QHash<SwapTab, int> counts)
{
    m_selected = selected;
    m_counts = std::move(counts);
    for (int i = 0; i < m_buttons.size(); ++i) {
        const auto tab = SwapTab(i);
        // A tab missing from the hash counts as 0, so an empty hash is a valid start.
        const int count = m_counts.value(tab);
        CountTab *button = m_buttons[i];
        button->setNarrow(m_narrow);
        // Only the review tab asks for the alert colours, and only with something to decide: with
        // 3 to review and 2 waiting, the 3 is highlighted and the 2 is not.
        button->setCount(count, tab == SwapTab::Review && count > 0);
        button->setChecked(tab == m_selected);
    }
}

// Picks between the wide and the narrow tab row. It returns early while the mode stays the same,
// so width changes on one side of the breakpoint cost no relayout; m_decided lets the very first
// call through whatever m_narrow holds.
void SwapTabs::decide()
{
    const bool narrow = !reachesWidth(availableWidthOf(this), kBreakpoint);
    if (m_decided && narrow == m_narrow)
        return;
    m_decided = true;
    m_narrow = narrow;
    for (int i = 0; i < m_buttons.size(); ++i) {
        // In narrow mode the Ignored policy drops the size hints and equal stretch splits the row
        // evenly; in wide mode each tab keeps its own width.
        m_buttons[i]->setSizePolicy(narrow ? QSizePolicy::Ignored : QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_row->setStretch(i, narrow ? 1 : 0);
    }
    // The spacer works the other way round: it takes the remaining width in wide mode and gives it
    // up to the tabs in narrow mode.
    m_row->setStretch(int(m_buttons.size()), narrow ? 0 : 1);
    setState(m_selected, m_counts);
}

// --- SwapApprovalCard

std::optional<QString> SwapApprovalCard::unevenHint(const SwapRequestDto &swap)
{
    // Compares what both sides give, by number of duties and by total minutes, and returns nothing
    // when both agree. If the requester gives 2 duties with 960 minutes and the target 1 with 480,
    // the first part reads "2 Dienste gegen 1" and the second says that the target gets 480
    // minutes more, in formatted form. With equal numbers but different minutes only the second
    // part appears.
    const SwapGives mine = requesterGives(swap.items);
    const SwapGives theirs = targetGives(swap.items);
    const qint64 r = swapGiveMinutes(mine);
    const qint64 t = swapGiveMinutes(theirs);
    if (mine.size() == theirs.size() && r == t)
        return std::nullopt;
    QStringList parts;
    if (mine.size() != theirs.size())
        parts << (mine.size() == 1 ? u"1 Dienst"_s : QString::number(mine.size()) + u" Dienste"_s) + u" gegen "_s
                + QString::number(theirs.size());
    if (r != t) {
        // Each side receives what the other gives, so when the target gives more minutes (t > r),
        // the requester is the one who gains.
        const QString receiver = t > r ? swap.requester.displayName : swap.target.displayName;
        parts << shortNameOf(receiver) + u" bekommt "_s + formatMinutes(qAbs(t - r), {.withUnit = true}) + u" mehr"_s;
    }
    return u"Ungleicher Tausch: "_s + parts.join(u" – "_s) + u"."_s;
}

QString SwapApprovalCard::headerLine(const SwapRequestDto &swap)
{
    QString line = u"angefragt von "_s + shortNameOf(swap.requester.displayName) + u" · "_s
        + formatTimestamp(swap.createdAt);
    // The answer is added once respondedAt is set. The wording takes it for an acceptance, which
    // fits the review tab, where the cards hold swaps with status AwaitingApproval.
    if (swap.respondedAt)
        line += u" · angenommen von "_s + shortNameOf(swap.target.displayName) + u" · "_s
            + formatTimestamp(*swap.respondedAt);
    return line;
}

namespace {

// The amber note of an uneven swap.
class UnevenNote final : public QWidget {
public:
    UnevenNote(const QString &text, QWidget *parent) : QWidget(parent)
    {
        const SwapColors &colors = swapColors();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM,
                                DesignTokens::kSpaceS);
        row->setSpacing(DesignTokens::kSpaceS);
        row->addWidget(iconLabel(Icon::Warning, colors.unevenIcon, 18, this), 0, Qt::AlignTop);
        row->addWidget(swapText(text, TextRole::BodySmall, colors.unevenText, this), 1);
    }

protected:
    void paintEvent(QPaintEvent *) override { paintSwapBlock(this, swapColors().unevenFill); }
};

// The lead's decision from an approval card; the busy mark holds the card's run until it ends.
QCoro::Task<void> decideOnCard(QPointer<QWidget> card, QPointer<ProviderScope> scope, SwapRequestDto swap, bool approve,
                               SwapActions::Busy busy)
{
    // The parameters are values and guarded pointers because the coroutine can outlive the click
    // that started it: its frame keeps its own copies, and a destroyed card or scope reads as null
    // here.
    if (!card || !scope)
        co_return;
    const SwapActions actions(card, *scope);
    if (approve)
        (void)co_await actions.approve(std::move(swap), std::move(busy));
    else
        (void)co_await actions.reject(std::move(swap), std::move(busy));
}

} // namespace

// With a tracker from outside, the running state is shared with the other cards and outlives this
// one; without one the card creates and owns its own.
SwapApprovalCard::SwapApprovalCard(ProviderScope &scope, SwapRequestDto swap, CardActionTracker *tracker,
                                   QWidget *parent)
    : QWidget(parent), m_scope(scope), m_swap(std::move(swap)),
      m_tracker(tracker ? tracker : new CardActionTracker(this)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceML, DesignTokens::kSpaceL,
                                 DesignTokens::kSpaceML);
    // A shared tracker also reports the runs of other swaps, so the card reacts only to its own
    // key.
    connect(m_tracker, &CardActionTracker::changed, this, [this](const QString &changed) {
        if (changed == key())
            applyBusy();
    });
    rebuild();
}

// Must give the same text as keyOf in fillBody(), the swap's id in decimal, so that list and
// tracker mean the same swap.
QString SwapApprovalCard::key() const
{
    return QString::number(m_swap.id);
}

// Asks the tracker each time instead of keeping a flag, so a card built during a run shows the
// right state at once. Without a tracker it counts as idle.
bool SwapApprovalCard::busy() const
{
    return m_tracker && m_tracker->busy(key()).has_value();
}

bool SwapApprovalCard::hasViolation() const
{
    return std::any_of(m_swap.previewFindings.cbegin(), m_swap.previewFindings.cend(),
                       [](const Finding &f) { return f.severity == Severity::Violation; });
}

// Takes over the reloaded swap and builds the content anew, since texts, findings and permissions
// may all have changed.
void SwapApprovalCard::setSwap(const SwapRequestDto &swap)
{
    m_swap = swap;
    rebuild();
}

void SwapApprovalCard::rebuild()
{
    setObjectName(u"swap-card-%1"_s.arg(m_swap.id));
    if (m_content) {
        m_layout->removeWidget(m_content);
        retireContent(m_content);
    }
    // The new content has to exist before the build methods run, because they use m_content as the
    // parent of their widgets.
    m_content = new QWidget(this);
    // The old buttons belong to the retired content; buildActions() fills the list again with the
    // new ones.
    m_buttons.clear();
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);

    column->addLayout(buildHead());
    column->addWidget(swapPeopleTiles(m_swap, u"swap"_s, 600, m_content));
    if (const std::optional<QString> hint = unevenHint(m_swap)) {
        auto *note = new UnevenNote(*hint, m_content);
        note->setObjectName(u"swap-uneven-%1"_s.arg(m_swap.id));
        column->addWidget(note);
    }
    addWords(column);
    column->addWidget(buildRules());
    column->addLayout(buildActions());
    m_layout->addWidget(m_content);
    // New buttons start out enabled, so a decision still running for this swap has to be applied
    // to them again.
    applyBusy();
    // The card paints its own border, whose colour depends on the findings, so it needs a repaint
    // along with the new content.
    update();
}

// Who asks whom, when, and the status.
QLayout *SwapApprovalCard::buildHead()
{
    const DesignTokens &tokens = DesignTokens::of();
    auto *head = new QHBoxLayout;
    head->setSpacing(DesignTokens::kSpaceM);
    head->addWidget(new SwapAvatarPair(m_swap.requester.displayName, m_swap.target.displayName,
                                       swapColors().cardAwaitingFill, m_content),
                    0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(DesignTokens::kSpaceXxs);
    titles->addWidget(swapText(swapPairTitle(m_swap), TextRole::TitleSmall, tokens.textPrimary(), m_content, true));
    QLabel *line = swapText(headerLine(m_swap), TextRole::BodySmall, tokens.textSecondary(), m_content);
    line->setObjectName(u"swap-header-line"_s);
    titles->addWidget(line);
    head->addLayout(titles, 1);
    head->addWidget(swapStatusPill(m_swap.status, std::nullopt, true, m_content), 0, Qt::AlignTop);
    return head;
}

// The two people's words: the request's message and the colleague's answer.
void SwapApprovalCard::addWords(QVBoxLayout *column)
{
    // A text of blanks only counts as no message; any other is shown as written, untrimmed.
    if (m_swap.message && !m_swap.message->trimmed().isEmpty())
        column->addWidget(new SwapQuote(*m_swap.message, shortNameOf(m_swap.requester.displayName), m_content));
    if (m_swap.responseComment && !m_swap.responseComment->trimmed().isEmpty())
        column->addWidget(new SwapQuote(*m_swap.responseComment,
                                        u"Antwort von "_s + shortNameOf(m_swap.target.displayName), m_content));
}

// The rules the swap would break, or that it breaks none.
QWidget *SwapApprovalCard::buildRules()
{
    if (!m_swap.previewFindings.isEmpty()) {
        // The findings get both people's names by id, so they can be shown with a name.
        QHash<qint64, QString> names;
        names.insert(m_swap.requester.id, m_swap.requester.displayName);
        names.insert(m_swap.target.id, m_swap.target.displayName);
        return new SwapFindings(m_swap.previewFindings, names, m_content);
    }
    const SwapColors &colors = swapColors();
    auto *ok = new QWidget(m_content);
    ok->setObjectName(u"swap-rules-ok"_s);
    auto *okRow = new QHBoxLayout(ok);
    okRow->setContentsMargins(0, 0, 0, 0);
    okRow->setSpacing(DesignTokens::kSpaceXsS);
    okRow->addWidget(iconLabel(Icon::CheckCircle, colors.confirmedText, 18, ok));
    okRow->addWidget(swapText(u"Keine neuen Regelverstöße für beide"_s, TextRole::BodySmall, colors.confirmedText, ok), 1);
    return ok;
}

// The way to the swap's page, the progress ring, and the decisions the lead may take.
QLayout *SwapApprovalCard::buildActions()
{
    auto *actions = new QHBoxLayout;
    actions->setSpacing(DesignTokens::kSpaceS);
    auto *details = new QPushButton(u"Details"_s, m_content);
    details->setObjectName(u"swap-open-%1"_s.arg(m_swap.id));
    setThemeVariant(details, ThemeVariant::TextButton);
    // The handler holds a guarded scope and a copy of the id, so it does nothing once the scope is
    // gone.
    const QPointer<ProviderScope> scope(&m_scope);
    const qint64 id = m_swap.id;
    connect(details, &QPushButton::clicked, this, [scope, id] {
        if (scope)
            scope->read(appRouterProvider)->go(AppRoutes::swapDetail(id));
    });
    // This button is not added to m_buttons, so the details stay reachable while a decision runs.
    actions->addWidget(details);
    m_progress = swapBusyRing(m_content);
    actions->addWidget(m_progress, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    // The swap's own permissions decide which buttons exist. A decision that is not allowed gets
    // no button at all, so m_buttons holds from none to two entries.
    if (m_swap.permissions.reject) {
        QPushButton *reject = outlinedButton(u"Ablehnen …"_s, 36, m_content);
        reject->setObjectName(u"swap-reject-%1"_s.arg(m_swap.id));
        connect(reject, &QPushButton::clicked, this, [this] { start(Decision::Reject); });
        actions->addWidget(reject);
        m_buttons.append(reject);
    }
    if (m_swap.permissions.approve) {
        auto *approve = new QPushButton(u"Freigeben"_s, m_content);
        approve->setObjectName(u"swap-approve-%1"_s.arg(m_swap.id));
        setThemeVariant(approve, ThemeVariant::FilledButton);
        approve->setIcon(tintedIcon(Icon::Check, QColor(Qt::white)));
        approve->setMinimumHeight(DesignTokens::kControlHeightM);
        connect(approve, &QPushButton::clicked, this, [this] { start(Decision::Approve); });
        actions->addWidget(approve);
        m_buttons.append(approve);
    }
    return actions;
}

// Brings buttons and ring in line with the tracker. It runs after each rebuild and on each change
// reported for this swap; the guarded pointers let it skip buttons already destroyed.
void SwapApprovalCard::applyBusy()
{
    const bool isBusy = busy();
    for (const QPointer<QWidget> &button : std::as_const(m_buttons))
        if (button)
            button->setEnabled(!isBusy);
    if (m_progress)
        m_progress->setVisible(isBusy);
}

void SwapApprovalCard::start(Decision decision)
{
    if (!m_tracker)
        return;
    // The run is what keeps decisions on one swap apart: without one from the tracker, the click
    // ends here and nothing is sent.
    std::unique_ptr<CardActionTracker::Run> run = m_tracker->tryStart(key());
    if (!run)
        return;
    // The swap is copied into the task, so a reload that calls setSwap() meanwhile does not change
    // what is being decided. The run moves into the busy mark and from there into the task, so it
    // lasts beyond this method.
    runReported(this, decideOnCard(QPointer<QWidget>(this), QPointer<ProviderScope>(&m_scope), m_swap, decision == Decision::Approve,
                                   SwapActions::busyMark(std::move(run))));
}

void SwapApprovalCard::paintEvent(QPaintEvent *)
{
    const SwapColors &colors = swapColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill is the same for all approval cards; only a finding of severity Violation changes
    // the border, other findings do not.
    CardDecoration decoration{colors.cardAwaitingFill,
                              hasViolation() ? colors.cardViolationBorder : colors.cardAwaitingBorder, 1, 10};
    decoration.paint(painter, QRectF(rect()));
}

// --- SwapApprovalsSection

SwapApprovalsSection::SwapApprovalsSection(ProviderScope &scope, qint64 stationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_stationId(stationId), m_tracker(new CardActionTracker(this))
{
    setObjectName(u"swap-approvals-section"_s);
    // Pulling the list down becomes F5 and the refresh button.
    m_refresh = RefreshAction::forProvider(this, scope, stationSwapsProvider(stationId));
    // The header below takes this button, so the refresh action has to be created before it.
    m_refresh->button()->setObjectName(u"swap-approvals-refresh"_s);

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(DesignTokens::kSpaceL);
    columnLayout->addWidget(new SectionHeader(
        u"Tauschfreigaben"_s,
        u"Ein angenommener Tausch gilt erst, wenn du ihn freigibst. Regeln sperren nicht – neue Verstöße siehst du vorher."_s,
        {m_refresh->button()}));

    using View = AsyncValueView<QList<SwapRequestDto>>;
    // The callback gets the widget shown so far and may return it again, which lets showData()
    // update in place instead of building everything for each load.
    auto *view = View::watching(
        scope, stationSwapsProvider(stationId),
        [this](const QList<SwapRequestDto> &swaps, QWidget *current) { return showData(swaps, current); }, column,
        u"Tauschanfragen werden geladen …"_s);
    view->setKeepDataOnError(true);
    columnLayout->addWidget(view, 1);

    auto *page = new SwapPageColumn(column, kSectionMaxWidth,
                                    QMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                             DesignTokens::kSpaceXl));
    page->setAtStart(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *scroll = verticalScrollArea(page, this);
    scroll->setObjectName(u"swap-approvals"_s);
    layout->addWidget(scroll);
}

SwapApprovalsSection::~SwapApprovalsSection() = default;

SwapTabs *SwapApprovalsSection::tabs() const
{
    return m_tabs;
}

// Null while the done tab is open, because rebuildBody() creates the card list only for the other
// two tabs. Each tab change replaces it, so callers should not keep the pointer.
KeyedCardList *SwapApprovalsSection::cards() const
{
    return m_cards;
}

// Null unless the done tab is open; it is replaced on each tab change too.
SwapDoneView *SwapApprovalsSection::doneView() const
{
    return m_done;
}

QWidget *SwapApprovalsSection::showData(const QList<SwapRequestDto> &swaps, QWidget *current)
{
    // The lists are members so that selectTab() can fill another tab later from the same load.
    m_review.clear();
    m_waiting.clear();
    m_doneSwaps.clear();
    for (const SwapRequestDto &swap : swaps) {
        if (swap.status == SwapStatus::AwaitingApproval)
            m_review.append(swap);
        else if (swap.status == SwapStatus::Pending)
            m_waiting.append(swap);
        // This test stands apart from the chain above and asks swapStatusIsOpen(), so a swap that
        // is open in some further status would appear in no tab and no count.
        if (!swapStatusIsOpen(swap.status))
            m_doneSwaps.append(swap);
    }
    // Builds the frame only when the view does not currently show it. On later loads the same
    // widgets stay, and with them the selected tab and the existing cards.
    if (!current || current != m_content) {
        m_content = new QWidget;
        auto *column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceL);
        // The counts can be empty here because setState() below supplies them in the same call.
        m_tabs = new SwapTabs(m_tab, {}, [this](SwapTab tab) { selectTab(tab); }, m_content);
        column->addWidget(m_tabs);
        m_bodyLayout = new QVBoxLayout;
        m_bodyLayout->setContentsMargins(0, 0, 0, 0);
        column->addLayout(m_bodyLayout);
        column->addStretch(1);
        // Needs m_content and m_bodyLayout from the lines above, and has to come before
        // fillBody(), which fills the widgets made here.
        rebuildBody();
    }
    // Five swaps, of which two await approval, one is pending and two are no longer open, give the
    // counts 2, 1 and 2.
    m_tabs->setState(m_tab, {{SwapTab::Review, int(m_review.size())},
                             {SwapTab::Waiting, int(m_waiting.size())},
                             {SwapTab::Done, int(m_doneSwaps.size())}});
    fillBody();
    return m_content;
}

void SwapApprovalsSection::selectTab(SwapTab tab)
{
    // Stored before the check below, so a tab chosen before any data has arrived is the one the
    // first showData() opens.
    m_tab = tab;
    if (!m_content)
        return;
    m_tabs->setState(m_tab, {{SwapTab::Review, int(m_review.size())},
                             {SwapTab::Waiting, int(m_waiting.size())},
                             {SwapTab::Done, int(m_doneSwaps.size())}});
    rebuildBody();
    fillBody();
}

void SwapApprovalsSection::rebuildBody()
{
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        retireContent(m_body);
    }
    // These pointers lead into the retired body. Clearing them keeps fillBody() and the accessors
    // away from it, and leaves null those the new tab does not use.
    m_cards = nullptr;
    m_notice = nullptr;
    m_done = nullptr;
    m_body = new QWidget(m_content);
    m_body->setObjectName(u"swap-tab-body-"_s + swapTabName(m_tab));
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    if (m_tab == SwapTab::Done) {
        m_done = new SwapDoneView(m_scope, m_doneSwaps, m_body);
        column->addWidget(m_done);
    } else {
        const bool review = m_tab == SwapTab::Review;
        // Notice and card list are both created, whether or not there are swaps; fillBody() only
        // switches the notice's visibility, so a list can become empty or fill up without a new
        // body.
        auto *notice = review
            ? new NoticeBox(u"Nichts zu tun – kein Tausch wartet auf deine Freigabe."_s, NoticeTone::Success, {}, std::nullopt, m_body)
            : new NoticeBox(u"Keine offenen Anfragen – sobald ein Kollege annimmt, steht der Tausch unter „Zur Freigabe“."_s,
                            NoticeTone::Info, {}, std::nullopt, m_body);
        notice->setObjectName(review ? u"swap-approvals-empty"_s : u"swap-waiting-empty"_s);
        m_notice = notice;
        column->addWidget(notice);
        m_cards = new KeyedCardList(12, m_body);
        column->addWidget(m_cards);
    }
    m_bodyLayout->addWidget(m_body);
}

void SwapApprovalsSection::fillBody()
{
    if (m_tab == SwapTab::Done) {
        if (m_done)
            m_done->setSwaps(m_doneSwaps);
        return;
    }
    if (!m_cards)
        return;
    // The callbacks below are handed to the card list, so they hold guarded pointers rather than
    // this section or plain references.
    const QPointer<ProviderScope> scope(&m_scope);
    const QPointer<CardActionTracker> tracker = m_tracker;
    // Keying by id ties a card to its swap rather than to its position, so a reload in another
    // order can still find it.
    const auto keyOf = [](const SwapRequestDto &swap) { return QString::number(swap.id); };
    if (m_tab == SwapTab::Review) {
        m_notice->setVisible(m_review.isEmpty());
        // The update callback casts without a check. That holds because rebuildBody() makes a new
        // KeyedCardList per tab, so this one contains only SwapApprovalCard widgets built here,
        // and the waiting list only SwapCard widgets.
        m_cards->setItems<SwapRequestDto>(
            m_review, keyOf,
            [scope, tracker](const SwapRequestDto &swap) -> QWidget * {
                return scope ? new SwapApprovalCard(*scope, swap, tracker) : nullptr;
            },
            [](QWidget *card, const SwapRequestDto &swap) { static_cast<SwapApprovalCard *>(card)->setSwap(swap); });
        return;
    }
    m_notice->setVisible(m_waiting.isEmpty());
    m_cards->setItems<SwapRequestDto>(
        m_waiting, keyOf,
        [scope, tracker](const SwapRequestDto &swap) -> QWidget * {
            // With the scope destroyed there is nothing to build a card from, so the builder
            // returns null, as in the review list.
            if (!scope)
                return nullptr;
            const qint64 id = swap.id;
            const auto open = [scope, id] {
                if (scope)
                    scope->read(appRouterProvider)->go(AppRoutes::swapDetail(id));
            };
            return new SwapCard(*scope, swap, {.onOpen = open, .showStation = false, .detailed = false}, tracker);
        },
        [](QWidget *card, const SwapRequestDto &swap) { static_cast<SwapCard *>(card)->setSwap(swap); });
}
