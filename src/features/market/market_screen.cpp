/*
 * Shows the Forum as one of four views: no station, a hub with two tiles, the swap requests or the
 * market's list. The choice lives in providers: tiles, back button and filter chip only set them,
 * and the watches lead to MarketScreen::update(), which rebuilds the content when view, station,
 * lead role or list key differ from what is shown. Offers then travel from the watch through
 * showList() to showOffers(), which fills the keyed cards. A pending focus first switches to the
 * market, then marks its offer and scrolls to it.
 */
#include "features/market/market_screen.h"

#include "core/session/session_controller.h"
#include "core/shell/shell_scaffold.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/pill.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "core/api/api_exception.h"
#include "features/market/market_colors.h"
#include "features/market/market_offer_card.h"
#include "features/market/market_offer_form.h"
#include "features/swaps/swap_providers.h"
#include "features/swaps/swaps_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTileIcon = 56;
constexpr int kBadge = 24;

// After the current frame, only while the screen is still shown.
void afterFrame(QWidget *screen, std::function<void()> step)
{
    // The screen is the timer's context, so Qt drops the call when the screen is destroyed first,
    // and a step may therefore capture the screen's this. A step that comes due while the screen
    // is hidden is dropped, not kept for later.
    QTimer::singleShot(0, screen, [screen = QPointer(screen), step = std::move(step)] {
        if (screen && screen->isVisible())
            step();
    });
}

// An app bar's icon button, its label as tool tip and name.
QToolButton *appBarButton(const QString &name, Icon icon, const QString &label)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(tintedIcon(icon, DesignTokens::of().textPrimary()));
    setPlainToolTip(button, label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// --- ForumTile -------------------------------------------------------------

ForumTile::ForumTile(const QString &title, Icon icon, QColor accent, int count, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_accent(accent), m_count(count)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Stacked tiles share the hub's height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(accessibleLabel(title, count));
    // The badge is made only here, so a tile keeps the count it was built with; ForumHub makes new
    // tiles for a new count. Without a positive count m_badge stays null, which resizeEvent()
    // checks.
    if (count > 0) {
        const MarketColors &c = marketColors();
        m_badge = new Pill({.text = QString::number(count),
                            .tone = {c.tileBadgeFill, c.tileBadgeText, QColor()},
                            .metrics = PillMetrics{.role = TextRole::LabelLarge,
                                                   .fontSize = 14,
                                                   .weight = 600,
                                                   .padX = 6,
                                                   .height = kBadge,
                                                   .minWidth = kBadge}},
                           this);
        m_badge->setObjectName(u"forum-badge-"_s + title);
        // No layout manages the badge, so it must take its own size here; resizeEvent() needs that
        // width to place it.
        m_badge->adjustSize();
    }
}

QString ForumTile::accessibleLabel(const QString &title, int count)
{
    // "Marktplatz" with 3 reads "Marktplatz, 3 neu"; with 0 it is the title alone. The painted
    // title and the separate badge are thus heard as one name.
    return count > 0 ? u"%1, %2 neu"_s.arg(title, QString::number(count)) : title;
}

// Two side by side fill the wide hub's area of at most 760 x 280.
QSize ForumTile::sizeHint() const
{
    return {372, 280};
}

QSize ForumTile::minimumSizeHint() const
{
    // The icon's square, one line of text and 40 px around them: a font height of 16 gives 56 + 16
    // + 40 = 112.
    return {140, kTileIcon + fontMetrics().height() + 40};
}

void ForumTile::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Keeps the badge 12 px from the top right corner: in a tile 372 wide, a badge 24 wide stands
    // at x = 336.
    if (m_badge)
        m_badge->move(width() - m_badge->width() - 12, 12);
}

void ForumTile::paintEvent(QPaintEvent *)
{
    const DesignTokens &t = DesignTokens::of();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1 px pen is centred on the outline, so half a pixel of inset keeps the border whole
    // inside the widget and on full pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(t.border(), 1));
    painter.setBrush(underMouse() || isDown() ? t.pageBackground() : t.canvas());
    painter.drawRoundedRect(box, 16, 16);
    paintFocusRing(painter, *this, 16);

    QFont titleFont = t.textStyle(TextRole::TitleMedium).font(font());
    titleFont.setWeight(QFont::DemiBold);
    const int titleHeight = QFontMetrics(titleFont).height();
    // Icon, gap and title are centred as one block: in a tile 280 high with a title 20 high the
    // block is 56 + 12 + 20 = 88 and starts at 96.
    const int block = kTileIcon + 12 + titleHeight;
    const int top = (height() - block) / 2;
    const QRectF square((width() - kTileIcon) / 2.0, top, kTileIcon, kTileIcon);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_accent);
    painter.drawRoundedRect(square, 14, 14);
    // The inset of 14 on each side leaves the icon 28 x 28 within its coloured square.
    paintIcon(painter, square.adjusted(14, 14, -14, -14), m_icon, Qt::white);
    painter.setFont(titleFont);
    painter.setPen(t.textPrimary());
    painter.drawText(QRectF(8, top + kTileIcon + 12, width() - 16, titleHeight), Qt::AlignCenter, text());
}

// --- ForumHub --------------------------------------------------------------

ForumHub::ForumHub(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(u"forum-hub"_s);
    new QVBoxLayout(this);
    // A count that arrives while the constructor still runs is only stored, because m_built is
    // false and m_wide is not yet known. The build() at the end of the constructor then uses both
    // counts; later changes rebuild the tiles.
    watchProvider(this, scope, incomingOpenSwapCountProvider, [this](const int &count) {
        m_swaps = count;
        if (m_built)
            build();
    });
    watchProvider(this, scope, marketBadgeCountProvider, [this](const int &count) {
        m_market = count;
        if (m_built)
            build();
    });
    // The hub has not been laid out yet, so its parent is measured where there is one.
    // resizeEvent() corrects the choice once the hub has its real size.
    m_wide = isWide(parent ? parent : this);
    build();
}

void ForumHub::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a change between wide and narrow rebuilds the tiles; for other sizes the layout
    // stretches them.
    if (isWide(this) != m_wide) {
        m_wide = isWide(this);
        build();
    }
}

void ForumHub::build()
{
    m_built = true;
    // The cast relies on the constructor having installed a QVBoxLayout. That layout stays for the
    // hub's lifetime; only its content is replaced.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    ContentSlot(outer).clear();
    outer->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                              DesignTokens::kSpaceL);
    const MarketColors &c = marketColors();
    auto *area = new QWidget(this);
    area->setObjectName(u"forum-tiles"_s);
    // Both branches are cast because the conditional operator needs one common type for the two
    // layout classes.
    QBoxLayout *tiles = m_wide ? static_cast<QBoxLayout *>(new QHBoxLayout(area))
                               : static_cast<QBoxLayout *>(new QVBoxLayout(area));
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(DesignTokens::kSpaceL);
    const auto addTile = [&](const QString &title, Icon icon, QColor accent, int count, const QString &key,
                             ForumTab tab) {
        auto *tile = new ForumTile(title, icon, accent, count, area);
        tile->setObjectName(key);
        connect(tile, &QAbstractButton::clicked, this, [this, tab] {
            m_scope.controller(forumTabProvider).set(tab);
        });
        tiles->addWidget(tile, 1);
    };
    addTile(u"Tauschanfrage"_s, Icon::SwapHoriz, c.swapsTileAccent, m_swaps, u"forum-tile-swaps"_s, ForumTab::Swaps);
    addTile(u"Marktplatz"_s, Icon::Storefront, c.marketTileAccent, m_market, u"forum-tile-market"_s, ForumTab::Market);
    if (m_wide) {
        // On wide windows the area is centred and between 200 and 280 high; on narrow ones it has
        // no such limits and fills the page.
        area->setMaximumSize(760, 280);
        outer->addWidget(area, 1, Qt::AlignCenter);
        area->setMinimumHeight(200);
    } else {
        outer->addWidget(area, 1);
    }
    // After a rebuild the hub may already be visible, and Qt does not show a child on its own when
    // it is created under a visible parent.
    area->show();
}

// --- MarketScreen ----------------------------------------------------------

MarketScreen::MarketScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(u"market-screen"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    ShellScaffoldOptions options;
    options.title = u"Forum"_s;
    m_scaffold = new ShellScaffold(scope, options, body, this);
    layout->addWidget(m_scaffold);
    m_wide = isWide(parent ? parent : this);

    // The handler ignores the value it gets, since update() reads the providers itself; this lets
    // one handler serve all five watches. The update() called here is the screen's own method, not
    // QWidget's repaint.
    const auto changed = [this](const auto &) { update(); };
    watchProvider(this, scope, sessionProvider, std::function<void(const std::optional<Session> &)>(changed), false);
    watchProvider(this, scope, currentStationIdProvider,
                  std::function<void(const std::optional<qint64> &)>(changed), false);
    watchProvider(this, scope, forumTabProvider, std::function<void(const std::optional<ForumTab> &)>(changed), false);
    watchProvider(this, scope, marketIncludeClosedProvider, std::function<void(const bool &)>(changed), false);
    watchProvider(this, scope, marketFocusProvider, std::function<void(const std::optional<qint64> &)>(changed), false);
    update();
}

QString MarketScreen::keyFor(qint64 offerId)
{
    // Offer 42 gets the key "offer-42". The string is stored, so consumeFocus() and the card list
    // look up a card under the same key, and nothing here removes an entry again.
    auto it = m_keys.find(offerId);
    if (it == m_keys.end())
        it = m_keys.insert(offerId, u"offer-%1"_s.arg(offerId));
    return *it;
}

QCoro::Task<void> MarketScreen::reload(MarketOffersKey key)
{
    try {
        co_await refreshProvider(QPointer<ProviderScope>(&m_scope), &marketOffersProvider(key));
    } catch (...) {
        // The list shows the failure.
    }
}

void MarketScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The header and the list's filter chip change their place with the width, so both are renewed
    // without replacing the content. The hub handles its own resize.
    if (isWide(this) != m_wide) {
        m_wide = isWide(this);
        updateHeader();
        if (m_offers)
            showList();
    }
}

// Brings the screen in line with the providers. It may be called at any change: when nothing that
// decides the content differs, the content stays and only a pending focus is looked at.
void MarketScreen::update()
{
    ProviderScope &scope = m_scope;
    const std::optional<Session> session = scope.read(sessionProvider);
    // Without a session the station counts as none, whatever the station provider holds, so the
    // view becomes NoStation and a chosen tab has no effect.
    const std::optional<qint64> station = session ? scope.read(currentStationIdProvider) : std::nullopt;
    const std::optional<ForumTab> tab = scope.read(forumTabProvider);
    const std::optional<qint64> focus = scope.read(marketFocusProvider);
    View view = View::NoStation;
    if (station)
        view = !tab ? View::Hub : *tab == ForumTab::Swaps ? View::Swaps : View::Market;
    const bool lead = session && session->canAdministerStation();
    // The filter applies to the lead alone: if it is still on when the role is not that of a lead,
    // the key says false and only the open list is loaded. Without a station the key carries 0,
    // and no list is loaded in that view.
    const MarketOffersKey key{lead && scope.read(marketIncludeClosedProvider), station.value_or(0)};

    // m_built forces the first build, when the members could already equal the values read. The
    // key is part of the comparison because the market view's watch, retry and refresh are bound
    // to the key they were created with.
    if (!m_built || view != m_view || station != m_stationId || lead != m_lead || key != m_key) {
        m_built = true;
        m_view = view;
        m_stationId = station;
        m_lead = lead;
        m_key = key;
        if (m_content)
            retireContent(m_content);
        // These pointers lead into the content just retired. They are cleared before the new view
        // is built, because its first offers can arrive during the build and must not meet widgets
        // of the old one.
        m_content = nullptr;
        m_list = nullptr;
        m_cards = nullptr;
        m_refreshError = nullptr;
        m_empty = nullptr;
        m_refresh = nullptr;
        m_offers.reset();
        switch (view) {
        case View::NoStation:
            m_content = new EmptyState(Icon::Storefront, u"Keine Station gewählt"_s,
                                       u"Wähl im Dienstplan eine Station, um ihre Dienste im Marktplatz zu sehen."_s);
            m_content->setObjectName(u"market-no-station"_s);
            break;
        case View::Hub:
            m_content = new ForumHub(scope, m_scaffold->body());
            break;
        case View::Swaps:
            m_content = new SwapsTab(scope);
            break;
        case View::Market:
            m_content = buildMarketView();
            break;
        }
        m_body->addWidget(m_content, 1);
        m_content->show();
        // Must follow the build, since the header takes its refresh button from the m_refresh that
        // buildMarketView() creates.
        updateHeader();
        if (view == View::Market && m_offers && m_offers->hasValue())
            consumeFocus(m_offers->value(), m_offers->isLoading());
    } else if (view == View::Market && m_offers && m_offers->hasValue()) {
        // Without a rebuild the offers do not arrive anew, so a focus set while the list is
        // already on screen is picked up here.
        consumeFocus(m_offers->value(), m_offers->isLoading());
    }

    // A pending focus opens the market.
    if (focus && station && view != View::Market && !m_switchQueued) {
        m_switchQueued = true;
        afterFrame(this, [this] {
            m_switchQueued = false;
            if (m_scope.read(marketFocusProvider))
                m_scope.controller(forumTabProvider).set(ForumTab::Market);
        });
    }
}

QWidget *MarketScreen::createButton(const QString &name)
{
    auto *button = new QPushButton(tintedIcon(Icon::Add, DesignTokens::of().textOnAccent()), u"Dienst einstellen"_s);
    button->setObjectName(name);
    setThemeVariant(button, ThemeVariant::FilledButton);
    connect(button, &QPushButton::clicked, this, [this] { openForm(); });
    return button;
}

QWidget *MarketScreen::includeClosedChip(QWidget *parent)
{
    auto *chip = new ChoiceChip(u"Auch vergebene/zurückgezogene"_s, parent);
    chip->setObjectName(u"market-include-closed"_s);
    chip->setChecked(m_key.includeClosed);
    // A click only sets the provider. The watch then leads to update(), where the changed key
    // rebuilds the view with a chip in the new state. Unlike toggled, clicked is not emitted by
    // setChecked().
    connect(chip, &QAbstractButton::clicked, this, [this](bool checked) {
        m_scope.controller(marketIncludeClosedProvider).set(checked);
    });
    return chip;
}

// Composes the whole header anew from m_view, m_lead, m_wide and m_refresh, so these must be
// current before the call. For a lead in the market, a wide window gets labelled buttons, with the
// filter left to showOffers(); a narrow one gets icons and the filter in a strip below.
void MarketScreen::updateHeader()
{
    ShellScaffoldOptions options;
    options.showStationSwitcher = false;
    switch (m_view) {
    case View::NoStation:
    case View::Hub:
        options.title = u"Forum"_s;
        break;
    case View::Swaps:
        options.title = u"Tauschanfragen"_s;
        break;
    case View::Market:
        options.title = u"Marktplatz"_s;
        break;
    }
    if (m_view == View::Swaps || m_view == View::Market) {
        const auto back = [this] {
            // An empty tab makes update() choose the hub again, provided a station is still set.
            m_scope.controller(forumTabProvider).set(std::nullopt);
        };
        if (m_wide) {
            auto *button = new QPushButton(tintedIcon(Icon::ArrowBack, DesignTokens::of().scheme().primary), u"Zum Forum"_s);
            button->setFlat(true);
            button->setObjectName(u"forum-back"_s);
            connect(button, &QPushButton::clicked, this, back);
            options.leading = button;
        } else {
            QToolButton *button = appBarButton(u"forum-back"_s, Icon::ArrowBack, u"Zum Forum"_s);
            connect(button, &QToolButton::clicked, this, back);
            options.leading = button;
        }
    }
    if (m_view == View::Market) {
        if (m_lead) {
            options.subtitle = u"Dienste einstellen und vergeben"_s;
            if (m_wide) {
                options.actions << createButton(u"market-create"_s);
            } else {
                // Beside the chip the labelled button would not fit: the app bar takes it as an icon.
                auto *strip = new QWidget;
                auto *row = new QHBoxLayout(strip);
                row->setContentsMargins(0, 0, 0, 0);
                row->addWidget(includeClosedChip(strip));
                row->addStretch(1);
                QToolButton *create = appBarButton(u"market-create"_s, Icon::Add, u"Dienst einstellen"_s);
                connect(create, &QToolButton::clicked, this, [this] { openForm(); });
                options.actions << create;
                options.bottom = strip;
            }
        }
        if (m_refresh)
            options.actions << m_refresh->button();
    }
    m_scaffold->setOptions(std::move(options));
}

QWidget *MarketScreen::buildMarketView()
{
    auto *view = new QWidget(m_scaffold->body());
    view->setObjectName(u"market-view"_s);
    m_content = view; // the list's first state arrives below
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A failed reload keeps the list under a notice; a failed first load offers to try again.
    m_list = new AsyncValueView<QList<MarketOfferDto>>(
        [this](const QList<MarketOfferDto> &offers, QWidget *current) { return showOffers(offers, current); },
        [this, key = m_key] {
            // The key is captured by value, so a retry loads the list this view was built for. The
            // QPointer covers the case that the screen is gone when the task starts.
            runReported(this, [self = QPointer(this), key]() -> QCoro::Task<void> {
                if (self)
                    co_await self->reload(key);
            });
        },
        view);
    m_list->setLoadingLabel(u"Marktplatz wird geladen …"_s);
    m_list->setStateNames(u"market-loading"_s, u"market-error"_s);
    m_list->setObjectName(u"market-offers"_s);
    m_list->setKeepDataOnError(true);
    m_list->setShowsRefreshLine(true);
    layout->addWidget(m_list, 1);
    // Pull to refresh: F5 and the header's button.
    m_refresh = new RefreshAction(view, [this, key = m_key] { return reload(key); });
    // reload() swallows the exception and the list shows the failure itself, so the action has
    // none to report.
    m_refresh->setReportsFailure(false);
    watchProvider(view, m_scope, marketOffersProvider(m_key),
                  [this, view](const AsyncValue<QList<MarketOfferDto>> &offers) {
                      // A view that was replaced but not yet deleted can still receive offers;
                      // they must not overwrite those of its successor. The check also requires
                      // m_content to be set before this watch begins, as the first offers may come
                      // at once.
                      if (view != m_content)
                          return;
                      m_offers = offers;
                      showList();
                      if (offers.hasValue())
                          consumeFocus(offers.value(), offers.isLoading());
                  });
    return view;
}

void MarketScreen::showList()
{
    // m_offers is reset with each rebuild, so before the first state there is nothing to show.
    // Passing the same offers again is also how a new width or highlight reaches showOffers().
    if (!m_offers || !m_content || m_view != View::Market)
        return;
    m_list->setValue(*m_offers);
}

QWidget *MarketScreen::showOffers(const QList<MarketOfferDto> &list, QWidget *current)
{
    // Without a current page the frame is built once: scroll area, centred column and card list.
    // Later calls get that page back and change only what stands in its column, so m_cards must
    // still belong to it.
    if (!current) {
        auto *page = new QWidget;
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL,
                                DesignTokens::kSpaceXl);
        auto *column = new QWidget(page);
        column->setMaximumWidth(760);
        auto *col = new QVBoxLayout(column);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(DesignTokens::kSpaceM);
        // The column takes all the width up to its 760 px, and the outer stretches share the rest:
        // with 1000 px available, 120 stay free on each side.
        row->addStretch(0);
        row->addWidget(column, 1);
        row->addStretch(0);
        m_cards = new KeyedCardList(12, column);
        m_cards->setObjectName(u"market-cards"_s);
        col->addWidget(m_cards);
        col->addStretch(1);
        // Earlier pointers belong to a former page, so they are dropped here instead of being
        // retired further down.
        m_refreshError = nullptr;
        m_empty = nullptr;
        current = verticalScrollArea(page);
        current->setObjectName(u"market-list"_s);
    }
    auto *column = m_cards->parentWidget();
    auto *col = static_cast<QVBoxLayout *>(column->layout());

    // The lead's filter stands above the list on wide windows.
    if (auto *old = column->findChild<QWidget *>(u"market-include-closed"_s, Qt::FindDirectChildrenOnly)) {
        // The chip is made anew on each pass, as role and width decide whether it appears.
        // deleteLater() takes effect only in the event loop, so the old chip leaves the layout
        // first and takes up no place until then.
        col->removeWidget(old);
        old->deleteLater();
    }
    if (m_lead && m_wide) {
        col->insertWidget(0, includeClosedChip(column), 0, Qt::AlignLeft);
    }

    if (m_refreshError) {
        retireContent(m_refreshError);
        m_refreshError = nullptr;
    }
    // A list together with an error means that a reload failed, so the offers below are the
    // earlier ones.
    if (m_offers->hasError()) {
        m_refreshError = new NoticeBox(u"Nicht aktualisiert – "_s + describeError(m_offers->error()), NoticeTone::Warning,
                                       {}, Icon::CloudOff, column);
        m_refreshError->setObjectName(u"market-refresh-error"_s);
        // On a lead's wide window the chip holds index 0 and the notice goes below it at 1;
        // otherwise the notice comes first.
        col->insertWidget(m_lead && m_wide ? 1 : 0, m_refreshError);
    }
    if (m_empty) {
        retireContent(m_empty);
        m_empty = nullptr;
    }
    if (list.isEmpty()) {
        std::optional<EmptyState::Action> action;
        if (m_lead)
            action = EmptyState::Action{u"Dienst einstellen"_s, [this] { openForm(); }, Icon::Add};
        auto *empty = new EmptyState(
            Icon::Storefront, u"Gerade sind keine Dienste zu haben"_s,
            m_lead ? u"Stell einen Dienst ein, den jemand übernehmen kann – die Mitarbeiter der Station werden "
                     u"benachrichtigt und melden sich, du entscheidest."_s
                   : u"Wenn die Stationsleitung einen Dienst einstellt, findest du ihn hier und kannst dich dafür "
                     u"melden."_s,
            action, column);
        empty->setObjectName(u"market-empty"_s);
        if (empty->actionButton())
            empty->actionButton()->setObjectName(u"market-empty-create"_s);
        m_empty = empty;
        // The index is looked up because chip and notice may stand above: with both, the cards are
        // at 2, so the empty state takes 2 and the cards move to 3.
        col->insertWidget(col->indexOf(m_cards), empty);
    }
    ProviderScope *scope = &m_scope;
    const std::optional<qint64> highlighted = m_highlighted;
    // The key ties a card to its offer's id: one function makes a card for a new key, the other
    // feeds a kept card the changed offer. With no highlight the comparison with the empty
    // optional is false for each offer, so no card is marked.
    m_cards->setItems<MarketOfferDto>(
        list, [this](const MarketOfferDto &offer) { return keyFor(offer.id); },
        [scope, highlighted](const MarketOfferDto &offer) -> QWidget * {
            return new MarketOfferCard(*scope, offer, offer.id == highlighted);
        },
        [highlighted](QWidget *card, const MarketOfferDto &offer) {
            static_cast<MarketOfferCard *>(card)->setOffer(offer, offer.id == highlighted);
        });
    return current;
}

// Uses up the pending focus once the list can answer it. With focus 12 and offers 5 and 9 it is
// kept while a reload runs, since 12 may still arrive, and cleared when none does. If 12 is
// listed, it is marked and scrolled to.
void MarketScreen::consumeFocus(const QList<MarketOfferDto> &offers, bool reloading)
{
    const std::optional<qint64> focus = m_scope.read(marketFocusProvider);
    if (!focus)
        return;
    const qint64 id = *focus;
    const bool listed = std::any_of(offers.begin(), offers.end(), [id](const auto &o) { return o.id == id; });
    if (listed) {
        afterFrame(this, [this, id] {
            // Both update() and the offers' watch can queue this step for the same focus. The
            // first run clears it, so later ones stop here, as does a step whose focus has
            // meanwhile changed to another offer.
            if (m_scope.read(marketFocusProvider) != id)
                return;
            m_scope.controller(marketFocusProvider).clear();
            m_highlighted = id;
            showList();
            // The scroll waits for another turn of the event loop so that the cards changed by
            // showList() can be laid out first. The view may be replaced in between, hence the
            // check of m_cards and of the card itself.
            afterFrame(this, [this, id] {
                const QString key = keyFor(id);
                if (m_cards && m_cards->widgetFor(key))
                    m_cards->scrollToKey(key, 0.1, 250);
            });
        });
    } else if (!reloading) {
        afterFrame(this, [this, id] {
            // The comparison with the id keeps a newer focus, set after this step was queued, from
            // being thrown away.
            if (m_scope.read(marketFocusProvider) == id)
                m_scope.controller(marketFocusProvider).clear();
        });
    }
}

void MarketScreen::openForm()
{
    if (!m_stationId)
        return;
    // The station is copied at the click, so a later switch does not change where the form puts
    // its offer. Screen and scope are held as QPointer, and the form opens only if both still
    // exist when the task starts.
    runReported(this, [self = QPointer(this), scope = QPointer<ProviderScope>(&m_scope), station = *m_stationId]() -> QCoro::Task<void> {
        if (self && scope)
            co_await openMarketOfferForm(self, scope, station);
    });
}
