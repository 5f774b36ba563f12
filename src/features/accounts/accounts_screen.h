#pragma once

// The member's own time accounts ("/accounts"). Narrow windows list the
// first two attentions and one card per account; wide ones the accounts
// beside (from 980 px) or above the detail of the selected account, with the
// first attention as a pill in the header. F5 and "Neu laden" reload every
// account with its bookings and the time-off requests (pulling down, on a
// desktop).
//
//   pages.set(RouteId::Accounts, [](const RoutePage &, ProviderScope &scope) -> QWidget * {
//       return new AccountsScreen(scope);
//   });

#include "core/models/account_models.h"
#include "core/models/time_off_models.h"
#include "core/repositories/account_providers.h"
#include "core/state/family_watch.h"
#include "features/accounts/account_insights.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class ProviderScope;
class RefreshAction;
class ShellScaffold;
class WideAccounts;
template <typename T> class AsyncValueView;

// The breakpoints of the accounts screen.
inline constexpr int kAccountsWideWidth = 840;     // list and detail instead of cards
inline constexpr int kAccountsBesideWidth = 980;   // the list beside the detail instead of above it

// "NG planen" for an expiry of an account usable for time off, else "Details".
[[nodiscard]] QString accountAttentionActionLabel(const AccountAttention &attention);
// The facts of an account's row in the wide list, in their order; the row shows the first two.
[[nodiscard]] QStringList accountListFacts(const AccountBalanceDto &balance, const QDate &today, int openRequests);

class AccountsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit AccountsScreen(ProviderScope &scope, QWidget *parent = nullptr);
    ~AccountsScreen() override;

    [[nodiscard]] ShellScaffold *scaffold() const { return m_scaffold; }
    [[nodiscard]] RefreshAction *refreshAction() const { return m_refresh; }
    // The account type shown in the wide panel; the first account's when none was chosen.
    [[nodiscard]] std::optional<qint64> shownAccountType() const;
    void select(qint64 accountTypeId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void followOwner(const std::optional<AccountOwner> &owner);
    void balancesChanged(const AsyncValue<QList<AccountBalanceDto>> &state);
    void watchQuotaEntries();
    void rebuildBody();
    void updateHeader();
    [[nodiscard]] QWidget *build(const QList<AccountBalanceDto> &balances);
    [[nodiscard]] QWidget *narrow(const QList<AccountBalanceDto> &balances);
    [[nodiscard]] QList<AccountAttention> attentions() const;
    [[nodiscard]] QDate today() const;
    void attentionAction(const AccountAttention &attention);
    void openDetail(qint64 accountTypeId);

    ProviderScope &m_scope;
    std::optional<AccountOwner> m_owner;
    std::optional<qint64> m_selected; // the wide layout's choice; survives reloads
    std::optional<QList<AccountBalanceDto>> m_shown;
    QList<TimeOffRequestDto> m_requests;
    QHash<qint64, std::optional<QuotaFigures>> m_quota; // by account type id
    QObject *m_entryWatches = nullptr;
    bool m_wideHeader = false;
    RefreshAction *m_refresh;
    ShellScaffold *m_scaffold;
    AsyncValueView<QList<AccountBalanceDto>> *m_view;
    QPointer<WideAccounts> m_wide;
    FamilyWatch<FutureProviderFamily<QList<AccountBalanceDto>, AccountOwner>> m_balances;
};
