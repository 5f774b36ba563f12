/*
 * Shows the member's account balances, as a column of cards in the narrow layout and as a list
 * with one account's detail in the wide one. The owner decides which balances are followed; each
 * balance state then updates the kept list, the quota watches, the body and the header, in that
 * order. Selection, requests and quota figures are held by the screen, and a change to one of them
 * sends the current balance state through the view again. In the wide layout a click selects an
 * account in place, while the narrow cards lead to the detail page or the time-off form.
 */
#include "features/accounts/accounts_screen.h"

#include "core/format/formatters.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/settings/program_clock.h"
#include "core/shell/shell_scaffold.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/content_button.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/accounts/account_detail_screen.h"
#include "features/accounts/account_detail_view.h"
#include "features/accounts/accounts_providers.h"
#include "features/accounts/widgets/account_colors.h"
#include "features/accounts/widgets/account_tiles.h"
#include "features/time_off/time_off_providers.h"
#include "features/time_off/time_off_range_form.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNarrowColumn = 720;
constexpr int kWideColumn = 1320;
constexpr double kListShare = 0.34;
constexpr int kListMin = 340;
constexpr int kListMax = 420;
constexpr int kListGap = 20;
constexpr int kNarrowAttentions = 2;
constexpr int kSoonExpiryDays = 45;
constexpr int kTileIcon = 36;
constexpr int kDot = 8;
// The dot icon's circle fills 20 of its 24 units: this size draws it kDot wide.
constexpr qreal kDotIcon = kDot * 24.0 / 20.0;

QString hoursWithUnit(qint64 minutes)
{
    return formatMinutes(minutes, {.withUnit = true});
}

// A weight of 0 keeps the weight of the text role. Plain text format makes markup characters in an
// account's name appear as typed.
QLabel *lineLabel(const QString &text, TextRole role, const QColor &color, QWidget *parent, int weight = 0)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    TextStyle style = DesignTokens::of(parent).textStyle(role);
    if (weight > 0)
        style = style.withWeight(weight);
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QString openRequestsText(int n)
{
    return n == 1 ? u"1 Antrag offen"_s : QString::number(n) + u" Anträge offen"_s;
}

} // namespace

// Uses the same condition as AccountsScreen::attentionAction, so that the button's text names what
// the click does; change the two together.
QString accountAttentionActionLabel(const AccountAttention &attention)
{
    const AccountTypeDto &type = attention.balance.accountType;
    if (attention.kind == AccountAttentionKind::Expiry && type.timeOffUsable)
        return type.timeOffShortName() + u" planen"_s;
    return u"Details"_s;
}

// The facts under an account's name in the wide list.
QStringList accountListFacts(const AccountBalanceDto &b, const QDate &today, int openRequests)
{
    const AccountTypeDto &t = b.accountType;
    // The order is a ranking, because the list row shows the first two facts only. A holiday
    // account with a differing forecast and a cap shows the planned time and the forecast, and its
    // cap is left out.
    QStringList facts;
    if (isVacation(t) || t.timeOffUsable)
        facts << u"geplant "_s + hoursWithUnit(plannedUsageMinutes(b));
    if (b.projectedMinutes != b.balanceMinutes)
        facts << u"Prognose "_s + hoursWithUnit(b.projectedMinutes);
    if (t.capMinutes)
        facts << u"Obergrenze "_s + hoursWithUnit(*t.capMinutes);
    if (openRequests > 0)
        facts << openRequestsText(openRequests);
    // A later expiry is named only when none falls within 45 days, since the row already shows the
    // nearest soon one below the balance.
    if (expiriesWithin(b, today, kSoonExpiryDays).isEmpty()) {
        if (const std::optional<ExpiringCreditDto> next = nextExpiry(b, today))
            facts << u"nächster Verfall "_s + formatMonthNumeric(next->expiresOn);
    }
    return facts;
}

// One row of the wide list: icon, name and facts, the balance and a soon expiry.
class AccountListTile final : public ContentButton {
public:
    AccountListTile(const AccountBalanceDto &b, const QDate &today, bool selected, int openRequests,
                    QWidget *parent)
        : ContentButton(parent)
    {
        const DesignTokens &tokens = DesignTokens::of(parent);
        const AccountTypeDto &t = b.accountType;
        setObjectName(u"account-row-"_s + t.code);
        // The checked state holds the selection, and paintEvent reads it to choose border and
        // fill.
        setCheckable(true);
        setChecked(selected);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        exposeAsSelectable(this, SelectableRole::Button);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM,
                                DesignTokens::kSpaceM);
        row->setSpacing(DesignTokens::kSpaceM);
        row->addWidget(new AccountTypeIcon(t, kTileIcon, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(DesignTokens::kSpaceXxs);
        auto *name = lineLabel(t.name, TextRole::BodyLarge, tokens.textPrimary(), this, QFont::DemiBold);
        texts->addWidget(name);
        const QStringList facts = accountListFacts(b, today, openRequests);
        // Without facts the forecast equals the balance, as a difference would have been a fact;
        // the line then states it instead of staying blank.
        const QString subtitle = facts.isEmpty() ? u"Prognose "_s + hoursWithUnit(b.projectedMinutes)
                                                 : facts.mid(0, 2).join(u" · "_s);
        auto *sub = new ElidingLine(subtitle, this);
        sub->setObjectName(u"account-row-subtitle"_s);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        auto *end = new QVBoxLayout;
        end->setSpacing(DesignTokens::kSpaceXxs);
        auto *balance = lineLabel(hoursWithUnit(b.balanceMinutes), TextRole::BodyLarge,
                                  b.balanceMinutes < 0 ? tokens.scheme().error : tokens.textPrimary(), this,
                                  QFont::Bold);
        // Replaces the font that lineLabel has just set, which is why the bold weight is given a
        // second time.
        balance->setFont(DesignTokens::numeric(tokens.textStyle(TextRole::BodyLarge)).withWeight(QFont::Bold).font());
        end->addWidget(balance, 0, Qt::AlignRight);
        // The list is sorted by date, so its first item is the nearest expiry; further ones within
        // the 45 days are not shown in the row.
        const QList<ExpiringCreditDto> soon = expiriesWithin(b, today, kSoonExpiryDays);
        if (!soon.isEmpty()) {
            auto *expiry = lineLabel(formatHoursShort(soon.first().minutes) + u" verfallen "_s +
                                         formatDayMonth(soon.first().expiresOn),
                                     TextRole::BodySmall, accountColors().warning.text, this);
            expiry->setObjectName(u"account-row-expiry"_s);
            end->addWidget(expiry, 0, Qt::AlignRight);
        }
        row->addLayout(end);
        setAccessibleName(t.name + u", "_s + hoursWithUnit(b.balanceMinutes) + u", "_s + subtitle);
        // Icon and labels let mouse events through, so a click anywhere in the row reaches the
        // button. The loop has to stay last, as it covers only children that exist by then.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Draws the whole look of the row without calling the base class, so a new visual state has to
    // be added here.
    void paintEvent(QPaintEvent *) override
    {
        const DesignTokens &tokens = DesignTokens::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const qreal w = selected ? 2 : 1;
        // A pen is centred on its path, so the box is inset by half the line: 1 for the selected
        // border of 2, and 0.5 for the normal border of 1. Otherwise the outer half would be cut
        // off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        painter.setPen(QPen(selected ? tokens.scheme().primary : tokens.border(), w));
        painter.setBrush(selected ? accountColors().info.fill : tokens.canvas());
        painter.drawRoundedRect(box, DesignTokens::kRadius * 2, DesignTokens::kRadius * 2);
        paintFocusRing(painter, *this, DesignTokens::kRadius * 2);
    }

private:
    // The subtitle on one line, cut with an ellipsis at the label's width.
    class ElidingLine final : public QLabel {
    public:
        ElidingLine(const QString &text, QWidget *parent) : QLabel(parent), m_full(text)
        {
            setTextFormat(Qt::PlainText);
            setFont(DesignTokens::of(parent).textStyle(TextRole::BodySmall).font(font()));
            QPalette palette = this->palette();
            palette.setColor(QPalette::WindowText, DesignTokens::of(parent).textSecondary());
            setPalette(palette);
            // Ignoring the width hint lets the row shrink below the length of the text; a long
            // subtitle would otherwise force the list wider instead of being cut.
            setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            setText(m_full);
            // The tooltip keeps the full text available when the visible line is cut.
            setPlainToolTip(this, m_full);
        }
        [[nodiscard]] QString fullText() const { return m_full; }

    protected:
        void resizeEvent(QResizeEvent *event) override
        {
            // Cuts from the full text and not from the one on display, so that letters come back
            // when the row grows wider.
            setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
            QLabel::resizeEvent(event);
        }

    private:
        QString m_full;
    };
};

// The first attention in the wide header: an amber pill with a dot and its
// title in the page's text colour; a click selects its account. The button paints only its focus ring.
class AttentionButton final : public ContentButton {
public:
    AttentionButton(const AccountAttention &attention, QWidget *parent = nullptr) : ContentButton(parent)
    {
        const AccountColors &colors = accountColors();
        setObjectName(u"accounts-attention-pill"_s);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setPlainToolTip(this, attention.hint);
        setAccessibleName(attention.title);
        setAccessibleDescription(attention.hint);
        PillMetrics metrics = pillMetrics(PillStyle::Chip);
        metrics.role = TextRole::LabelLarge;
        // The text role may have no pixel size; the chip's own font size then stays.
        metrics.fontSize = DesignTokens::of(this).textStyle(TextRole::LabelLarge).pixelSize.value_or(metrics.fontSize);
        metrics.padX = DesignTokens::kSpaceM;
        metrics.padY = DesignTokens::kSpaceXs;
        metrics.iconSize = kDotIcon;
        // The icon is 9.6 wide for a dot of 8, which leaves 0.8 of empty margin on each side.
        // Taking that off the gap here and off the leading padding below puts the visible dot at
        // the intended distances.
        metrics.gap = DesignTokens::kSpaceS - (kDotIcon - kDot) / 2;
        metrics.padStart = DesignTokens::kSpaceM - (kDotIcon - kDot) / 2;
        auto *pill = new Pill({.text = attention.title,
                               .tone = {.fill = colors.warning.fill,
                                        .text = DesignTokens::of(this).textPrimary(),
                                        .border = colors.warning.border,
                                        .icon = colors.chartExpiry},
                               .style = PillStyle::Chip,
                               .icon = Icon::Dot,
                               .metrics = metrics},
                              this);
        pill->setObjectName(u"accounts-attention-title"_s);
        // The pill covers the whole button, so it has to pass clicks on to it.
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        pill->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);  // as high as the header's buttons
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(pill);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half the current height as radius keeps the ring's ends round at whatever height the
        // header gives the button.
        paintFocusRing(painter, *this, height() / 2.0);
    }
};

// The wide layout: the list and the selected account's detail, side by side from 980 px, else stacked.
class WideAccounts final : public QWidget {
public:
    // What one build of the wide layout shows. It is not updated afterwards: after a change of
    // selection or data the screen makes a new view with new values.
    struct Data {
        AccountOwner owner;
        QList<AccountBalanceDto> balances;
        QDate today;
        QHash<qint64, int> openRequests;
        // Has to be the type id of one of the balances; with another id no row is marked and the
        // detail panel stays empty.
        qint64 selected = 0;
        std::function<void(qint64)> select;
    };

    WideAccounts(ProviderScope &scope, Data data, QWidget *parent = nullptr)
        : QWidget(parent), m_scope(scope), m_data(std::move(data))
    {
        setObjectName(u"accounts-wide"_s);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The box calls build() for the arrangement it needs, and build() reads m_data, so the
        // data must be in place before the box is created.
        m_box = new BreakpointBox(kAccountsBesideWidth, [this](bool beside) { return build(beside); }, this);
        layout->addWidget(m_box);
    }

    [[nodiscard]] qint64 selected() const { return m_data.selected; }

private:
    // Makes a new list and a new detail on each call, and returns the outermost widget for the box
    // to show: the bare content when the parts stand side by side, a scroll area around it when
    // they are stacked.
    QWidget *build(bool beside)
    {
        auto *content = new QWidget;
        auto *list = new QWidget(content);
        list->setObjectName(u"accounts-list"_s);
        list->setAccessibleName(u"Konten"_s);
        auto *listColumn = new QVBoxLayout(list);
        listColumn->setContentsMargins(0, 0, 0, 0);
        listColumn->setSpacing(DesignTokens::kSpaceS);
        for (const AccountBalanceDto &b : m_data.balances) {
            const qint64 id = b.accountType.id;
            // Types that take no time off have no entry in openRequests, and value() then yields
            // 0.
            auto *tile = new AccountListTile(b, m_data.today, id == m_data.selected,
                                             m_data.openRequests.value(id), list);
            connect(tile, &QPushButton::clicked, this, [this, id] { m_data.select(id); });
            listColumn->addWidget(tile);
        }
        listColumn->addStretch(1);
        auto *panel = new QWidget(content);
        panel->setObjectName(u"accounts-detail-panel"_s);
        panel->setAccessibleName(u"Details"_s);
        auto *panelColumn = new QVBoxLayout(panel);
        panelColumn->setContentsMargins(0, 0, 0, 0);
        const auto it = std::find_if(m_data.balances.cbegin(), m_data.balances.cend(),
                                     [this](const AccountBalanceDto &b) { return b.accountType.id == m_data.selected; });
        if (it != m_data.balances.cend()) {
            // A new view for each selected type: nothing of the last account's stays.
            panelColumn->addWidget(new AccountDetailView(
                m_scope, {.owner = m_data.owner, .balance = *it, .own = true, .heading = true}, panel));
        }
        panelColumn->addStretch(1);

        auto *layout = new QBoxLayout(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, content);
        layout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                   DesignTokens::kSpaceXl);
        layout->setSpacing(beside ? kListGap : DesignTokens::kSpaceL);
        // Side by side, list and detail each scroll on their own, so the list stays in place while
        // a long detail is read. Stacked, they share one scroll area around both.
        if (beside) {
            auto *listScroll = verticalScrollArea(list, content);
            m_listScroll = listScroll;
            placeList();
            layout->addWidget(listScroll);
            layout->addWidget(verticalScrollArea(panel, content), 1);
            return content;
        }
        layout->addWidget(list);
        layout->addWidget(panel);
        // Forgets the scroll area of an earlier side-by-side build, so that a later resize does
        // not set a width on it.
        m_listScroll.clear();
        return verticalScrollArea(content);
    }

    // The list takes 34 % of the page's width, 340 … 420.
    void placeList()
    {
        // With 1,100 px between the margins the list gets 374. Up to 1,000 px the minimum of 340
        // holds, and from 1,236 px the maximum of 420.
        if (m_listScroll)
            m_listScroll->setFixedWidth(
                std::clamp(int((width() - 2 * DesignTokens::kSpaceL) * kListShare), kListMin, kListMax));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The list's width is fixed and not managed by the layout, so it has to be worked out
        // again for each new page width.
        placeList();
    }

private:
    ProviderScope &m_scope;
    Data m_data;
    BreakpointBox *m_box = nullptr;
    // Null in the stacked arrangement and once the scroll area has been destroyed, hence the test
    // in placeList().
    QPointer<QWidget> m_listScroll;
};

AccountsScreen::AccountsScreen(ProviderScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope),
      m_balances(scope, userAccountsProvider,
                 [this](const AsyncValue<QList<AccountBalanceDto>> &state) { balancesChanged(state); })
{
    setObjectName(u"accounts-screen"_s);
    const QPointer<ProviderScope> guard(&scope);
    // Pulling down becomes F5 and the header's button, in both layouts.
    m_refresh = new RefreshAction(this, [this, guard] { return refreshAccounts(guard, m_owner, std::nullopt); });
    m_refresh->button()->setObjectName(u"accounts-refresh"_s);
    m_refresh->button()->setToolTip(u"Neu laden"_s);
    m_refresh->button()->setAccessibleName(u"Neu laden"_s);

    // The first callback builds the body from loaded balances; the second asks for them anew.
    m_view = new AsyncValueView<QList<AccountBalanceDto>>(
        [this](const QList<AccountBalanceDto> &balances, QWidget *) { return build(balances); },
        [this] { m_balances.invalidate(); });
    m_view->setLoadingLabel(u"Konten werden geladen …"_s);
    m_view->setKeepDataOnError(true);
    ShellScaffoldOptions options;
    options.title = u"Konten"_s;
    options.actions << m_refresh->button();
    m_scaffold = new ShellScaffold(scope, options, m_view, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);

    // The watches come last because their callbacks use the refresh button, the view and the
    // scaffold, which must exist by then.
    watchProvider(this, scope, myAccountOwnerProvider,
                  [this](const std::optional<AccountOwner> &owner) { followOwner(owner); });
    watchProvider(this, scope, myTimeOffRequestsProvider, [this](const AsyncValue<QList<TimeOffRequestDto>> &v) {
        // Requests that are still loading or failed to load count as none, so the accounts appear
        // without open requests instead of waiting for them.
        const QList<TimeOffRequestDto> requests = v.hasValue() ? v.value() : QList<TimeOffRequestDto>{};
        m_requests = requests;
        rebuildBody();
    });
}

AccountsScreen::~AccountsScreen() = default;

QDate AccountsScreen::today() const
{
    // Read from the program's clock on each call. The builders take it once per pass, so that rows
    // and cards built together agree on the day.
    return programNow(m_scope).date();
}

std::optional<qint64> AccountsScreen::shownAccountType() const
{
    // Asks the wide view and not m_selected, because the view falls back to the first account when
    // nothing, or an id no longer listed, is selected.
    if (m_wide)
        return m_wide->selected();
    return std::nullopt;
}

void AccountsScreen::select(qint64 accountTypeId)
{
    // The id is not checked here. It is kept even when the balances lack it, and build() then
    // shows the first account until that id turns up again.
    m_selected = accountTypeId;
    rebuildBody();
}

void AccountsScreen::followOwner(const std::optional<AccountOwner> &owner)
{
    // Set before the balances are followed, since the handling of their state reads the owner for
    // the quota watches.
    m_owner = owner;
    m_refresh->button()->setEnabled(owner.has_value());
    if (!owner) {
        // Following stops first and the kept balances are dropped before the header is updated, so
        // no attention of the former owner remains there. The empty state is set last, so that
        // nothing reported by the steps before can replace it.
        m_balances.follow(std::nullopt);
        m_shown.reset();
        updateHeader();
        m_view->showEmpty(new EmptyState(Icon::AccountBalanceWallet, u"Keine Organisation"_s,
                                         u"Stundenkonten gibt es, sobald du Mitglied einer Organisation bist."_s));
        return;
    }
    m_balances.follow(owner);
}

void AccountsScreen::balancesChanged(const AsyncValue<QList<AccountBalanceDto>> &state)
{
    // A state without a value, such as the first loading, leaves the last list in place, and the
    // header goes on showing its attention.
    if (state.hasValue())
        m_shown = state.value();
    // Comes before the view gets the state, because the narrow cards take their figures from
    // m_quota while they are built.
    watchQuotaEntries();
    m_view->setValue(state);
    updateHeader();
}

void AccountsScreen::watchQuotaEntries()
{
    // The watches hang on this object and go with it. Each callback holds a copy of its balance,
    // so those for an earlier list must end before new ones start; deleting null on the first call
    // does nothing.
    delete m_entryWatches;
    m_entryWatches = new QObject(this);
    m_quota.clear();
    if (!m_owner || !m_shown)
        return;
    // The holiday accounts' quota figures need their bookings; until they load the cards go without.
    for (const AccountBalanceDto &b : *m_shown) {
        if (!isVacation(b.accountType))
            continue;
        const qint64 id = b.accountType.id;
        watchProvider(m_entryWatches, m_scope, accountEntriesProvider(AccountRef{*m_owner, id}),
                      [this, id, b](const AsyncValue<QList<AccountEntryDto>> &entries) {
                          const std::optional<QuotaFigures> quota =
                              entries.hasValue() ? quotaFigures(b, entries.value(), today()) : std::nullopt;
                          // The test with contains() is needed because value() also yields an
                          // empty quota for an id not yet stored. Equal figures end here, so
                          // reloaded bookings that change nothing in the quota do not rebuild the
                          // body.
                          if (m_quota.contains(id) && m_quota.value(id) == quota)
                              return;
                          m_quota.insert(id, quota);
                          rebuildBody();
                      },
                      false);
        // Bookings that are already loaded are used at once. No rebuild is asked for here, because
        // balancesChanged passes the state to the view right after this method.
        const auto entries = m_scope.read(accountEntriesProvider(AccountRef{*m_owner, id}));
        m_quota.insert(id, entries.hasValue() ? quotaFigures(b, entries.value(), today()) : std::nullopt);
    }
}

void AccountsScreen::rebuildBody()
{
    // Without an owner the empty state of followOwner has to stay, and before the first balances
    // there is nothing to rebuild. The current state is passed rather than m_shown, so a loading
    // or error state is not hidden by old data.
    if (m_owner && m_shown)
        m_view->setValue(m_balances.state());
}

QList<AccountAttention> AccountsScreen::attentions() const
{
    return m_shown ? accountAttentions(*m_shown, today()) : QList<AccountAttention>{};
}

void AccountsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Compares with the width class of the last header, so dragging the window rebuilds the header
    // only when the class changes and not at each step.
    if (isWide(this) != m_wideHeader)
        updateHeader();
}

void AccountsScreen::updateHeader()
{
    m_wideHeader = isWide(this);
    ShellScaffoldOptions options;
    options.title = u"Konten"_s;
    const QList<AccountAttention> items = attentions();
    if (m_wideHeader && !items.isEmpty()) {
        // The attentions are ranked, with expiries within 14 days in front, so the first is the
        // most pressing. Only its id goes into the click handler, as the list ends with this
        // method.
        const AccountAttention first = items.first();
        auto *pill = new AttentionButton(first);
        connect(pill, &QPushButton::clicked, this,
                [this, id = first.balance.accountType.id] { select(id); });
        options.actions << pill;
    }
    // The same refresh button is passed in every set of options and stays the last action, with or
    // without the pill.
    options.actions << m_refresh->button();
    m_scaffold->setOptions(std::move(options));
}

QWidget *AccountsScreen::build(const QList<AccountBalanceDto> &balances)
{
    // Forgets the previous wide view before the new body exists, so that shownAccountType() does
    // not report an account from a view about to be replaced.
    m_wide.clear();
    if (balances.isEmpty()) {
        return new EmptyState(Icon::AccountBalanceWallet, u"Noch keine Konten"_s,
                              u"Die Organisation hat noch keine Kontoarten angelegt."_s);
    }
    // The balances are captured by value because the box can call this again later, when the width
    // crosses the threshold. Selection, requests and quota are read from the screen at that moment
    // and are therefore current.
    return new BreakpointBox(kAccountsWideWidth, [this, balances](bool wide) -> QWidget * {
        if (!wide)
            return narrow(balances);
        const bool known = m_selected && std::any_of(balances.cbegin(), balances.cend(), [this](const auto &b) {
            return b.accountType.id == *m_selected;
        });
        WideAccounts::Data data;
        data.owner = *m_owner;
        data.balances = balances;
        data.today = today();
        for (const AccountBalanceDto &b : balances) {
            if (b.accountType.timeOffUsable)
                data.openRequests.insert(b.accountType.id, openRequestCount(b.accountType, m_requests));
        }
        // With nothing selected, or with a selected type that is missing from the balances, the
        // first account is shown. The list is not empty here, as that case has returned above.
        data.selected = known ? *m_selected : balances.first().accountType.id;
        data.select = [this](qint64 id) { select(id); };
        auto *wideView = new WideAccounts(m_scope, std::move(data));
        m_wide = wideView;
        auto *centred = new CentredColumn(wideView, kWideColumn, {});
        centred->setObjectName(u"accounts-wide-column"_s);
        return centred;
    });
}

QWidget *AccountsScreen::narrow(const QList<AccountBalanceDto> &balances)
{
    const QDate day = today();
    auto *column = new QWidget;
    column->setObjectName(u"accounts-narrow"_s);
    column->setMaximumWidth(kNarrowColumn);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                               DesignTokens::kSpaceXl);
    layout->setSpacing(DesignTokens::kSpaceM);
    const QList<AccountAttention> items = accountAttentions(balances, day);
    // Shows at most two cards: none for an empty list, one for a single attention, and two for
    // five.
    for (qsizetype i = 0; i < std::min<qsizetype>(kNarrowAttentions, items.size()); ++i) {
        const AccountAttention attention = items.at(i);
        // The card's action holds its own copy of the attention, since the list it comes from ends
        // with this method.
        layout->addWidget(new AccountAttentionCard(attention, accountAttentionActionLabel(attention),
                                                   [this, attention] { attentionAction(attention); }));
    }
    for (const AccountBalanceDto &b : balances) {
        const qint64 id = b.accountType.id;
        AccountOverviewCardOptions options;
        options.balance = b;
        options.today = day;
        options.action = [this, id] { openDetail(id); };
        // Only holiday accounts have an entry; for other types value() yields an empty quota.
        options.quota = m_quota.value(id);
        options.openRequests = b.accountType.timeOffUsable ? openRequestCount(b.accountType, m_requests) : 0;
        layout->addWidget(new AccountOverviewCard(std::move(options)));
    }
    layout->addStretch(1);
    auto *outer = new QWidget;
    auto *centre = new QHBoxLayout(outer);
    centre->setContentsMargins(0, 0, 0, 0);
    // The outer widget fills the scroll area, while the column stays at 720 px or less, centred
    // and aligned to the top.
    centre->addWidget(column, 1, Qt::AlignHCenter | Qt::AlignTop);
    return verticalScrollArea(outer);
}

void AccountsScreen::attentionAction(const AccountAttention &attention)
{
    // Expiring credit that can be taken as time off leads to the range form with the type preset;
    // negatives, exceeded caps and other expiries lead to the account's detail.
    if (attention.kind == AccountAttentionKind::Expiry && attention.balance.accountType.timeOffUsable) {
        // The sheet says itself when the member has no station yet.
        const qint64 typeId = attention.balance.accountType.id;
        // The task may outlast the screen, so it holds a guarded pointer and tests it before use.
        // The type id is copied because the attention belongs to a card that a rebuild can remove
        // while the form is open.
        runReported(this, [self = QPointer<AccountsScreen>(this), typeId]() -> QCoro::Task<void> {
            if (self)
                co_await openTimeOffRange(self, self->m_scope, typeId);
        });
        return;
    }
    openDetail(attention.balance.accountType.id);
}

void AccountsScreen::openDetail(qint64 accountTypeId)
{
    // The detail is pushed on top of the current page, so going back returns to the accounts.
    m_scope.read(appRouterProvider)->push(AppRoutes::accountEntries(accountTypeId));
}
