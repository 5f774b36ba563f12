#pragma once

// One person's time accounts for the administrator: a header with the
// initials, the name, "Buchung" (the booking dialog for this person) and an
// optional close button; the accounts as a row of choice chips with their
// balances; the overview card of the shown account and its bookings, each
// manual one with a delete button, the automatic ones locked. The whole view
// scrolls. Bookings and deletions go through AdminCommands, whose reloads
// bring the new lists; the view has no refresh of its own.
//
//   auto *view = new PersonAccountsView(scope, {.organizationId = org, .userId = id, .displayName = name,
//                                               .onClose = [this] { closePerson(); }});

#include "core/models/account_models.h"
#include "core/repositories/account_providers.h"
#include "core/state/family_watch.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

template<typename T>
class AsyncValueView;
class BusyButton;
class QPushButton;

struct PersonAccountsInputs {
    qint64 organizationId = 0;
    qint64 userId = 0;
    QString displayName{};
    std::function<void()> onClose{};  // given: a close button in the header
};

// The account shown of the balances: the chosen type when a balance has it,
// else the first balance's; none without balances.
[[nodiscard]] std::optional<qint64> shownAccountTypeId(const QList<AccountBalanceDto> &balances,
                                                       std::optional<qint64> chosen);
// "Korrektur vom 03.03.2025 über -8:00 h wird entfernt."
[[nodiscard]] QString entryDeletionQuestion(const AccountEntryDto &entry);

class PersonAccountsView final : public QWidget {
    Q_OBJECT
public:
    PersonAccountsView(ProviderScope &scope, PersonAccountsInputs inputs, QWidget *parent = nullptr);
    ~PersonAccountsView() override;

    // The type tapped last; none until a chip was tapped.
    [[nodiscard]] std::optional<qint64> chosenAccountTypeId() const { return m_state.chosenAccountTypeId; }
    [[nodiscard]] std::optional<qint64> shownAccountTypeId() const { return m_shownTypeId; }
    // Opens the booking dialog for this person.
    QCoro::Task<void> book();
    // Asks, then deletes the booking.
    QCoro::Task<void> deleteEntry(AccountEntryDto entry);

private:
    class SelectedAccount;
    class EntriesList;
    class AccountsBody;

    struct State {
        std::optional<qint64> chosenAccountTypeId;
    };

    [[nodiscard]] QWidget *showBalances(const QList<AccountBalanceDto> &balances, QWidget *current);
    void choose(qint64 accountTypeId);
    void refreshBookButton();
    void setDeleting(qint64 entryId, bool deleting);

    ProviderScope &m_scope;
    PersonAccountsInputs m_inputs;
    State m_state;
    std::optional<qint64> m_shownTypeId;
    QList<AccountTypeDto> m_types;
    QSet<qint64> m_deleting;
    QPushButton *m_book = nullptr;
    AsyncValueView<QList<AccountBalanceDto>> *m_view = nullptr;
    FamilyWatch<FutureProviderFamily<QList<AccountBalanceDto>, AccountOwner>> m_balances;
};
