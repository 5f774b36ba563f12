/*
 * Shows a single account of the current owner, found by its type in the owner's list of balances.
 * followOwner receives the owner and points m_balances at it; each state of the balances goes to
 * m_view, which builds the page through build(), and a state with a value also updates the title
 * and bottom actions through showBalances. The header button reloads through refreshAccounts and
 * is disabled while there is no owner.
 */
#include "features/accounts/account_detail_screen.h"

#include "core/shell/route_back_button.h"
#include "core/shell/shell_scaffold.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/icons.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/state_views.h"
#include "features/accounts/account_detail_view.h"
#include "features/accounts/accounts_providers.h"
#include "features/time_off/time_off_providers.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDetailColumnWidth = 840;

// Returns a copy, so the result does not depend on the list staying alive. If a type occurs twice,
// the first balance is taken.
std::optional<AccountBalanceDto> balanceOfType(const QList<AccountBalanceDto> &balances, qint64 typeId)
{
    const auto it = std::find_if(balances.cbegin(), balances.cend(),
                                 [typeId](const AccountBalanceDto &b) { return b.accountType.id == typeId; });
    if (it == balances.cend())
        return std::nullopt;
    return *it;
}

} // namespace

QCoro::Task<void> refreshAccounts(QPointer<ProviderScope> scope, std::optional<AccountOwner> owner,
                                  std::optional<qint64> accountTypeId)
{
    // The scope may be gone by the time a refresh runs, and without an owner there is nothing to
    // reload.
    if (!scope || !owner)
        co_return;
    // With a type only that account's entries are invalidated; without one, the entries of all
    // accounts and the daily target are.
    if (accountTypeId) {
        scope->invalidate(accountEntriesProvider(AccountRef{*owner, *accountTypeId}));
    } else {
        scope->invalidateFamily(accountEntriesProvider);
        scope->invalidate(myDailyTargetMinutesProvider);
    }
    scope->invalidate(myTimeOffRequestsProvider);
    // Only the balances are awaited. The invalidations stand before this point, so they do not
    // need the scope to survive the suspension.
    co_await refreshProvider(scope, &userAccountsProvider(*owner));
}

// The m_balances callback uses m_view, which is created further down. An owner is followed only
// once watchProvider is set up at the end.
AccountDetailScreen::AccountDetailScreen(ProviderScope &scope, qint64 accountTypeId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_typeId(accountTypeId), m_title(u"Konto"_s),
      m_balances(scope, userAccountsProvider, [this](const AsyncValue<QList<AccountBalanceDto>> &state) {
          m_view->setValue(state);
          if (state.hasValue())
              showBalances(state.value());
      })
{
    setObjectName(u"account-detail-screen"_s);
    const QPointer<ProviderScope> guard(&scope);
    // Pulling down becomes F5 and the header's button.
    m_refresh = new RefreshAction(this, [this, guard] { return refreshAccounts(guard, m_owner, m_typeId); });
    m_refresh->button()->setObjectName(u"account-detail-refresh"_s);
    m_refresh->button()->setToolTip(u"Neu laden"_s);
    m_refresh->button()->setAccessibleName(u"Neu laden"_s);
    m_back = routeBackButton(scope, u"/accounts"_s, u"account-detail-back"_s);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_view = new AsyncValueView<QList<AccountBalanceDto>>(
        [this](const QList<AccountBalanceDto> &balances, QWidget *) { return build(balances); },
        [this] { m_balances.invalidate(); }, body);
    m_view->setLoadingLabel(u"Konto wird geladen …"_s);
    m_view->setKeepDataOnError(true);
    column->addWidget(m_view, 1);
    // The actions sit outside m_view, which alone stretches, so they keep their height at the
    // bottom edge.
    m_bottom = new QVBoxLayout;
    m_bottom->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL,
                                 DesignTokens::kSpaceL);
    column->addLayout(m_bottom);

    ShellScaffoldOptions options;
    options.title = m_title;
    options.leading = m_back;
    options.actions << m_refresh->button();
    m_scaffold = new ShellScaffold(scope, options, body, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);

    // Has to stay last: followOwner uses the button, view, bottom layout and scaffold, which must
    // exist if it is called at once.
    watchProvider(this, scope, myAccountOwnerProvider,
                  [this](const std::optional<AccountOwner> &owner) { followOwner(owner); });
}

AccountDetailScreen::~AccountDetailScreen() = default;

void AccountDetailScreen::followOwner(const std::optional<AccountOwner> &owner)
{
    // Set before the balances are followed, because build() reads it and would report the account
    // as not found without it.
    m_owner = owner;
    m_refresh->button()->setEnabled(owner.has_value());
    // Without an owner, everything shown for the previous one is replaced: balances, actions,
    // title and page.
    if (!owner) {
        m_balances.follow(std::nullopt);
        ContentSlot(m_bottom).clear();
        setTitle(u"Konto"_s);
        m_view->showEmpty(new EmptyState(Icon::AccountBalanceWallet, u"Keine Organisation"_s));
        return;
    }
    m_balances.follow(owner);
}

void AccountDetailScreen::showBalances(const QList<AccountBalanceDto> &balances)
{
    const std::optional<AccountBalanceDto> balance = balanceOfType(balances, m_typeId);
    setTitle(balance ? balance->accountType.name : u"Konto"_s);
    // This runs for each state with a value, so without clearing, every reload would add another
    // set of actions.
    ContentSlot(m_bottom).clear();
    if (balance && balance->accountType.timeOffUsable)
        m_bottom->addWidget(new AccountTimeOffActions(m_scope, *balance, true));
}

QWidget *AccountDetailScreen::build(const QList<AccountBalanceDto> &balances)
{
    const std::optional<AccountBalanceDto> balance = balanceOfType(balances, m_typeId);
    // Reached when the owner has no account of this type, for example after a reload whose list no
    // longer contains it.
    if (!balance || !m_owner) {
        return new EmptyState(Icon::AccountBalanceWallet, u"Konto nicht gefunden"_s,
                              u"Diese Kontoart gibt es in deiner Organisation nicht (mehr)."_s);
    }
    auto *page = new PageFrame(PageFrame::Options{.columnWidth = kDetailColumnWidth});
    page->columnLayout()->addWidget(
        new AccountDetailView(m_scope, {.owner = *m_owner, .balance = *balance, .own = true, .heading = false}));
    page->columnLayout()->addStretch(1);
    return page;
}

void AccountDetailScreen::setTitle(const QString &title)
{
    // Reloads usually bring the same name; the scaffold is then left alone.
    if (title == m_title)
        return;
    m_title = title;
    // The options are built afresh, so the back and refresh buttons must be passed again along
    // with the title.
    ShellScaffoldOptions options;
    options.title = title;
    options.leading = m_back;
    options.actions << m_refresh->button();
    m_scaffold->setOptions(std::move(options));
}
