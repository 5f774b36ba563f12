#pragma once

// The page of one account ("/accounts/entries/<type id>"): the account's
// name in the app bar, the detail view, and for accounts usable for time off
// a bar at the bottom with "Meine Anträge" and "… planen". F5 and the
// header's "Neu laden" reload the account (pulling down, on a desktop).
//
//   pages.set(RouteId::AccountEntries, [](const RoutePage &page, ProviderScope &scope) -> QWidget * {
//       return new AccountDetailScreen(scope, *page.accountTypeId);
//   });

#include "core/models/account_models.h"
#include "core/repositories/account_providers.h"
#include "core/state/family_watch.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class ProviderScope;
class QToolButton;
class QVBoxLayout;
class RefreshAction;
class ShellScaffold;
template <typename T> class AsyncValueView;

// The reload of the account screens: invalidates the bookings (of one
// account type, or of all with none) and the member's time-off requests, and
// the daily target with all bookings, then reloads the owner's balances and
// completes with their new value; throws their failure. Nothing without an owner.
[[nodiscard]] QCoro::Task<void> refreshAccounts(QPointer<ProviderScope> scope, std::optional<AccountOwner> owner,
                                                std::optional<qint64> accountTypeId);

class AccountDetailScreen final : public QWidget {
    Q_OBJECT
public:
    AccountDetailScreen(ProviderScope &scope, qint64 accountTypeId, QWidget *parent = nullptr);
    ~AccountDetailScreen() override;

    [[nodiscard]] ShellScaffold *scaffold() const { return m_scaffold; }
    [[nodiscard]] RefreshAction *refreshAction() const { return m_refresh; }
    [[nodiscard]] QString title() const { return m_title; }

private:
    void followOwner(const std::optional<AccountOwner> &owner);
    void showBalances(const QList<AccountBalanceDto> &balances);
    [[nodiscard]] QWidget *build(const QList<AccountBalanceDto> &balances);
    void setTitle(const QString &title);

    ProviderScope &m_scope;
    qint64 m_typeId;
    std::optional<AccountOwner> m_owner;
    QString m_title;
    RefreshAction *m_refresh;
    QToolButton *m_back;
    ShellScaffold *m_scaffold;
    QVBoxLayout *m_bottom;
    AsyncValueView<QList<AccountBalanceDto>> *m_view;
    FamilyWatch<FutureProviderFamily<QList<AccountBalanceDto>, AccountOwner>> m_balances;
};
