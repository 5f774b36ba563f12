/*
 * Shows the staffing gaps of one day and starts either a marketplace action or an external duty
 * entry for the chosen one. openStaffingGapMenu picks a placed popup or an adaptive sheet and
 * hands the menu a callback that closes its host. The menu replaces its whole body in rebuild()
 * whenever the held plan, the clock, the chosen gap or the busy state changes. Drawing and both
 * actions read the gaps through currentGaps() and index them with m_selected, so they follow the
 * same order. An action copies what it needs out of the menu before closing it, because the work
 * goes on without the menu.
 */
#include "features/plan/widgets/staffing_gap_menu.h"

#include "core/format/formatters.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/held_plan.h"
#include "features/plan/widgets/cell_details.h"
#include "features/plan/widgets/gap_market.h"
#include "features/plan/widgets/pool_duty_editor.h"
#include "features/roster/staffing_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kEdge = 16;
constexpr int kAboveFrom = 300;   // an anchor lower than this opens the popup above it
constexpr int kAboveGap = 22;
constexpr int kBelowGap = 6;
constexpr int kSheetWidth = 420;

} // namespace

// Shortens the popup to the room on its chosen side and never switches sides. The result can be
// lower than the requested height, down to 0, so the content has to be able to scroll.
QRect gapPopupRect(const QRect &anchor, const QSize &window, int height)
{
    // The outer max keeps the upper bound from falling below kEdge, which std::clamp requires. A
    // 1000 px window gives 624, so an anchor at x 900 and 24 px wide, which would centre at 732,
    // is pulled back to 624. A 380 px window would give 4 and uses 16 instead.
    const int maxLeft = std::max(kEdge, window.width() - kGapPopupWidth - kEdge);
    // QRect::center() rounds a 24 px wide anchor one pixel to the left.
    const int left = std::clamp(anchor.x() + anchor.width() / 2 - kGapPopupWidth / 2, kEdge, maxLeft);
    if (anchor.top() > kAboveFrom) {
        const int bottom = anchor.top() - kAboveGap;  // (window height − anchor top + 22) above the window's bottom
        // The lower edge stays fixed and the popup grows upwards. With the anchor top at 500 the
        // bottom is 478: a height of 300 starts at 178, while a height of 600 is cut to 462 and
        // starts at 16.
        const int h = std::min(height, std::max(0, bottom - kEdge));
        return QRect(left, bottom - h, kGapPopupWidth, h);
    }
    // Adds top and height because QRect::bottom() lies one pixel short of the real edge. An anchor
    // at 100 with height 24 puts the popup at 130, which leaves 654 px in a window 800 high.
    const int top = anchor.top() + anchor.height() + kBelowGap;
    const int h = std::min(height, std::max(0, window.height() - top - kEdge));
    return QRect(left, top, kGapPopupWidth, h);
}

// Returns nullptr without a context. An empty anchor leads to the sheet even on a wide window,
// since there is nothing to place a popup at.
ModalOverlay *openStaffingGapMenu(QWidget *context, ProviderScope &scope, const QRect &anchor, const QDate &date,
                                  const QList<StaffingStatusDto> &gaps, PlanKey key)
{
    if (!context)
        return nullptr;
    QPointer<QWidget> origin(context);
    QPointer<ProviderScope> providers(&scope);
    if (isWide(context) && !anchor.isEmpty()) {
        ModalOverlay::Options options;
        options.form = ModalOverlay::Form::Placed;
        options.maxWidth = kGapPopupWidth;
        options.padding = QMargins(0, 0, 0, 0);
        options.maxHeightFraction = 1.0;
        // The placed rectangle may be shorter than the menu, so the content must scroll for the
        // lower tiles to stay reachable.
        options.scrollable = true;
        options.place = [anchor](const QSize &window, const QSize &panel) {
            return gapPopupRect(anchor, window, panel.height());
        };
        auto *overlay = new ModalOverlay(context, options);
        overlay->setObjectName(QStringLiteral("gap-menu-popup"));
        // The menu sits inside the overlay and its callback refers back to it. The guarded pointer
        // makes a late call do nothing once the overlay is gone.
        QPointer<ModalOverlay> guard(overlay);
        overlay->setContent(new StaffingGapMenu(scope, key, date, gaps, origin, [guard] {
            if (guard)
                guard->dismiss();
        }, true));
        overlay->open();
        return overlay;
    }
    return showAdaptiveSheet(
        context,
        [providers, key, date, gaps, origin](ModalOverlay *, std::function<void()> close) -> QWidget * {
            // The builder holds the scope through a guarded pointer and must still return a
            // widget, so a vanished scope yields an empty one.
            if (!providers)
                return new QWidget;
            return new StaffingGapMenu(*providers, key, date, gaps, origin, std::move(close), false);
        },
        {.maxWidth = kSheetWidth});
}

// -- GapActionTile --------------------------------------------------------------

GapActionTile::GapActionTile(Icon icon, const QColor &accent, const QString &title, const QString &subtitle,
                             std::function<void()> onTap, bool busy, QWidget *parent)
    : ContentButton(parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    // Has to be worked out before onTap is moved into the click handler below, as a moved-from
    // function can no longer be tested.
    const bool enabled = onTap && !busy;
    setEnabled(enabled);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    const QColor grey = t.panels().tileDisabled;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                            DesignTokens::kSpaceSM);
    row->setSpacing(DesignTokens::kSpaceM);
    auto *mark = new QLabel(this);
    mark->setObjectName(busy ? QStringLiteral("tile-progress") : QStringLiteral("tile-icon"));
    mark->setPixmap(iconPixmap(busy ? Icon::Hourglass : icon, enabled || busy ? accent : grey, 22, devicePixelRatioF()));
    // The labels cover most of the button. Letting mouse events through makes a press on the icon
    // or the texts count as a press on the tile.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    m_title = detailText(title, 14, enabled ? t.textPrimary() : grey, this, QStringLiteral("tile-title"), 600);
    m_subtitle = detailText(subtitle, 12, t.textSecondary(), this, QStringLiteral("tile-subtitle"));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    // The handler is connected even while busy; the disabled state set above is what keeps clicks
    // from arriving.
    if (onTap)
        connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

QString GapActionTile::title() const
{
    return m_title->text();
}

QString GapActionTile::subtitle() const
{
    return m_subtitle->text();
}

void GapActionTile::paintEvent(QPaintEvent *)
{
    const DesignTokens &t = DesignTokens::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = underMouse() && isEnabled() ? t.panels().optionSelectedFill : t.canvas();
    const CardDecoration card = t.cardDecoration(fill, t.border());
    // The half-pixel inset keeps a one-pixel outline inside the widget, where an outline centred
    // on the outer edge would lose half its width.
    card.paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    paintFocusRing(painter, *this, card.radius);
}

// -- StaffingGapMenu --------------------------------------------------------------

StaffingGapMenu::StaffingGapMenu(ProviderScope &scope, PlanKey key, QDate date, QList<StaffingStatusDto> gaps,
                                 QPointer<QWidget> origin, std::function<void()> onClose, bool popup, QWidget *parent)
    : QWidget(parent),
      m_scope(&scope),
      m_key(key),
      m_date(date),
      m_given(std::move(gaps)),
      m_origin(std::move(origin)),
      m_onClose(std::move(onClose)),
      m_popup(popup)
{
    setObjectName(QStringLiteral("gap-menu"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    watchProvider(this, scope, heldPlanProvider(key), [this](const MonthPlanPtr &) { rebuild(); }, false);
    // The market state depends on today's date, so a clock change can turn a gap into a past one
    // while the menu is open.
    watchProvider(this, scope, clockProvider, [this](const ProgramClock &) { rebuild(); }, false);
    rebuild();
}

// Prefers the gaps of the held plan, so the menu follows edits made while it is open. Without a
// plan, or when the plan reports no gaps for the day, it falls back to the list given at opening.
QList<StaffingStatusDto> StaffingGapMenu::currentGaps() const
{
    const MonthPlanPtr plan = m_scope ? m_scope->read(heldPlanProvider(m_key)) : MonthPlanPtr();
    if (plan) {
        QList<StaffingStatusDto> gaps = staffingGapsOf(*plan, m_date);
        if (!gaps.isEmpty()) {
            // The clicked gap stays first, as it was opened.
            if (!m_given.isEmpty()) {
                const StaffingStatusDto &first = m_given.first();
                for (qsizetype i = 0; i < gaps.size(); ++i) {
                    // Label and duty code together identify the clicked gap in the fresh list. If
                    // the plan lists A, B, C and C was clicked, the result is C, A, B; if the
                    // clicked gap is gone, the plan's order stays.
                    if (gaps[i].label == first.label && gaps[i].shiftCode == first.shiftCode) {
                        gaps.move(i, 0);
                        break;
                    }
                }
            }
            return gaps;
        }
    }
    return m_given;
}

// Builds everything anew from the current plan instead of updating widgets. State that must
// outlive a rebuild, such as the selection, the busy flag and the error, therefore lives in
// members.
void StaffingGapMenu::rebuild()
{
    if (!m_scope)
        return;
    // A gap chip's click ends up here while that chip is still emitting its signal, so the old
    // body must survive until the signal has returned.
    retireBody(m_column, m_body);
    const QList<StaffingStatusDto> gaps = currentGaps();
    if (gaps.isEmpty())
        return;
    // The selection is a position, not a gap, and the list may have shrunk: index 2 of three gaps
    // becomes 1 when two are left. The empty check above must come first, because a size of 0
    // would give clamp an upper bound of -1.
    m_selected = std::clamp(m_selected, 0, int(gaps.size()) - 1);
    const StaffingStatusDto &gap = gaps[m_selected];
    const MonthPlanPtr plan = m_scope->read(heldPlanProvider(m_key));
    const QDate today = programNow(*m_scope).date();
    const GapMarket market = plan ? gapMarketOf(*plan, m_date, gap, today) : GapMarket{};
    const DesignTokens &t = DesignTokens::of(this);
    // The popup is opened without padding, so the menu insets its own content and the divider can
    // run the full width. The sheet gets no inset from here.
    const int inset = m_popup ? DesignTokens::kSpaceL : 0;

    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(gapHeader(gap, plan.get(), inset));
    if (m_popup)
        column->addWidget(detailDivider(m_body));

    auto *content = new QWidget(m_body);
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(inset, m_popup ? DesignTokens::kSpaceM : DesignTokens::kSpaceXs, inset, inset);
    inner->setSpacing(DesignTokens::kSpaceS);
    if (gaps.size() >= 2)
        inner->addWidget(gapChips(gaps, content));
    const bool inMarket = market.mode == GapMarketMode::Withdraw || market.mode == GapMarketMode::Decide;
    // A past or closed gap gets an empty tap function, which disables the tile while its subtitle
    // still shows. In the tap handler, this-> is needed because the local variable market hides
    // the method of that name.
    const bool blocked = market.mode == GapMarketMode::Past || market.mode == GapMarketMode::Closed;
    auto *marketTile = new GapActionTile(
        Icon::Storefront, t.panels().marketAccent,
        inMarket ? QStringLiteral("Steht schon im Marktplatz") : QStringLiteral("Auf den Marktplatz stellen"),
        market.subtitle(gap), blocked ? std::function<void()>() : [this] { this->market(); }, m_busy, content);
    marketTile->setObjectName(QStringLiteral("gap-menu-market"));
    if (m_busy && !blocked)
        marketTile->setEnabled(false);
    inner->addWidget(marketTile);
    auto *poolTile = new GapActionTile(Icon::PersonAdd, t.panels().poolAccent, QStringLiteral("Pool-Dienst eintragen"),
                                       QStringLiteral("Externe Kraft mit Name, Qualifikation und Zeit"),
                                       [this] { pool(); }, false, content);
    poolTile->setObjectName(QStringLiteral("gap-menu-pool"));
    // Disabled here rather than through the busy argument, so the hourglass appears on the market
    // tile alone while a market action runs.
    poolTile->setEnabled(!m_busy);
    inner->addWidget(poolTile);
    // The message stays through rebuilds, including a switch to another gap, until the next
    // attempt to create an offer clears it.
    if (m_error) {
        auto *notice = new NoticeBox(*m_error, NoticeTone::Violation, {}, std::nullopt, content);
        notice->setObjectName(QStringLiteral("gap-menu-error"));
        inner->addWidget(notice);
    }
    // Describes the open offers of the whole day, not those of the chosen gap, and gets an empty
    // list when no plan is held.
    inner->addWidget(detailText(gapMarketNote(plan ? plan->openOffersOn(m_date) : QList<MarketOfferMarkerDto>()), 12,
                                t.textSecondary(), content, QStringLiteral("gap-menu-market-note")));
    column->addWidget(content);
    m_column->addWidget(m_body);
}
// The day, the duty's chip with the count, the rule and the close button.
QWidget *StaffingGapMenu::gapHeader(const StaffingStatusDto &gap, const MonthPlanDto *plan, int inset)
{
    const DesignTokens &t = DesignTokens::of(this);
    auto *header = new QWidget(m_body);
    auto *headerRow = new QHBoxLayout(header);
    // The right margin is 4 px smaller than the left but never negative: an inset of 16 gives 12,
    // and the sheet's 0 stays 0.
    headerRow->setContentsMargins(inset, inset, inset - 4 > 0 ? inset - 4 : 0,
                                  m_popup ? DesignTokens::kSpaceM : DesignTokens::kSpaceS);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXs);
    texts->addWidget(detailText(QStringLiteral("Besetzung · ") + formatWeekdayDayMonth(m_date), 12, t.textSecondary(), header,
                                QStringLiteral("gap-menu-day")));
    auto *countRow = new QHBoxLayout;
    countRow->setSpacing(DesignTokens::kSpaceS);
    // The plan's duty type supplies code and colour. If it can't be found, the gap's own code
    // appears in the neutral colour, and a missing or blank code leaves the chip out.
    if (const std::optional<ShiftTypeDto> type = plan ? gapShiftType(*plan, gap) : std::nullopt) {
        countRow->addWidget(ShiftChip::hex(type->code, type->color, ShiftChipSize::Small, {}, header));
    } else if (gap.shiftCode && !gap.shiftCode->trimmed().isEmpty()) {
        countRow->addWidget(ShiftChip::hex(*gap.shiftCode, colorToHex(t.panels().unknownTypeChip), ShiftChipSize::Small,
                                           {}, header));
    }
    countRow->addWidget(detailText(gapCountText(gap), 16, t.textPrimary(), header, QStringLiteral("gap-menu-count"), 600), 1);
    texts->addLayout(countRow);
    texts->addWidget(detailText(QStringLiteral("Regel: ") + gap.label, 12, t.panels().gapHeading, header,
                                QStringLiteral("gap-menu-rule")));
    headerRow->addLayout(texts, 1);
    auto *closeButton = new QToolButton(header);
    closeButton->setObjectName(QStringLiteral("gap-menu-close"));
    closeButton->setIcon(tintedIcon(Icon::Close, t.textSecondary()));
    closeButton->setIconSize(QSize(20, 20));
    closeButton->setToolTip(QStringLiteral("Schließen"));
    closeButton->setAccessibleName(QStringLiteral("Schließen"));
    closeButton->setAutoRaise(true);
    connect(closeButton, &QToolButton::clicked, this, [this] { close(); });
    headerRow->addWidget(closeButton, 0, Qt::AlignTop);
    return header;
}

// One chip per gap of the day; the chosen one is checked.
QWidget *StaffingGapMenu::gapChips(const QList<StaffingStatusDto> &gaps, QWidget *parent)
{
    auto *chips = new QWidget(parent);
    auto *flow = new FlowLayout(6, 6, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < gaps.size(); ++i) {
        auto *chip = new QPushButton(staffingShortLabel(gaps[i]), chips);
        chip->setObjectName(QStringLiteral("gap-menu-gap-%1").arg(i));
        setThemeVariant(chip, ThemeVariant::ChipButton);
        chip->setCheckable(true);
        // A click toggles a checkable button by itself. Setting the state from m_selected on each
        // rebuild keeps the chosen chip checked even when it is clicked again.
        chip->setChecked(i == m_selected);
        chip->setEnabled(!m_busy);
        // The captured index belongs to the list these chips were built from, which holds because
        // a rebuild replaces the chips together with the list.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            m_selected = i;
            rebuild();
        });
        flow->addWidget(chip);
    }
    return chips;
}


// Hides QWidget::close() inside this class: it runs the host's callback and does not close the
// widget itself. Callers should treat the menu as possibly gone afterwards.
void StaffingGapMenu::close()
{
    if (m_onClose)
        m_onClose();
}

// Creating an offer keeps the menu open, so a failure can be shown in it and tried again. The mode
// is worked out afresh here, as the plan may have changed since the tile was drawn.
void StaffingGapMenu::market()
{
    if (m_busy || !m_scope)
        return;
    const QList<StaffingStatusDto> gaps = currentGaps();
    if (gaps.isEmpty())
        return;
    // A copy, since the coroutines below use the gap after this function and its list are gone.
    const StaffingStatusDto gap = gaps[std::clamp(m_selected, 0, int(gaps.size()) - 1)];
    const GapMarketScope scope = GapMarketScope::read(*m_scope, m_key);
    const GapMarket market = scope.plan ? gapMarketOf(*scope.plan, m_date, gap, scope.today) : GapMarket{};
    QPointer<StaffingGapMenu> self(this);
    QPointer<QWidget> origin = m_origin;
    const QDate date = m_date;
    QWidget *reporter = origin ? origin.data() : window();
    if (market.mode == GapMarketMode::Create) {
        // Set before the rebuild so that the new tiles and chips come up disabled, which together
        // with the check at the top prevents a second start.
        m_busy = true;
        m_error.reset();
        rebuild();
        // The coroutine reads its captures after it resumes, and they live in the lambda object,
        // so runReported has to keep that object alive until the task ends.
        runReported(reporter, [self, origin, scope, date, gap]() -> QCoro::Task<void> {
            const std::optional<QString> error = co_await runGapMarket(origin, scope, date, gap);
            // The user may have closed the menu during the wait, so no member may be touched
            // before this check.
            if (!self)
                co_return;
            // On success the busy flag stays set, so no further action can start while the menu is
            // going away.
            if (!error) {
                self->close();
                co_return;
            }
            self->m_busy = false;
            self->m_error = error;
            self->rebuild();
        });
        return;
    }
    // Every other action leaves the menu first and reports from the plan view.
    close();
    if (!origin)
        return;
    runReported(reporter, [origin, scope, date, gap]() -> QCoro::Task<void> {
        const std::optional<QString> error = co_await runGapMarket(origin, scope, date, gap);
        // The menu can no longer show the error, so it goes to the originating widget, provided
        // that one still exists after the wait.
        if (error && origin)
            showErrorMessage(origin, *error);
    });
}

// Offers the duty editor with the chosen gap as its preset, whatever the market state of the gap
// is.
void StaffingGapMenu::pool()
{
    if (m_busy || !m_scope)
        return;
    const QList<StaffingStatusDto> gaps = currentGaps();
    if (gaps.isEmpty())
        return;
    const StaffingStatusDto gap = gaps[std::clamp(m_selected, 0, int(gaps.size()) - 1)];
    // Everything the editor needs is copied into locals before close(), since the members may not
    // outlive that call. Scope and origin are guarded and checked again because closing may also
    // take them down.
    QPointer<ProviderScope> scope = m_scope;
    QPointer<QWidget> origin = m_origin;
    const PlanKey key = m_key;
    const QDate date = m_date;
    close();
    if (!origin || !scope)
        return;
    PoolDutyEditorOptions options;
    options.preset = gap;
    openPoolDutyEditor(origin, *scope, key, date, std::move(options));
}
