#pragma once

// The member's own time-off requests ("/accounts/time-off"): the balance of
// the time-off account with "… planen", then the requests in three sections,
// waiting for the lead, approved and still ahead, and done. A card withdraws
// its request or shows its day in the plan. "?request=<id>" names a request
// the screen scrolls to and highlights for two seconds; "?account=<id>", the
// account an account's page opened it for: then title, balance, "… planen"
// and the list are that account's.
//
//   pages.set(RouteId::MyTimeOff, [](const RoutePage &page, ProviderScope &scope) -> QWidget * {
//       return new MyTimeOffScreen(scope, page.requestId, page.accountTypeId);
//   });

#include "core/models/account_models.h"
#include "core/models/time_off_models.h"
#include "core/repositories/account_providers.h"
#include "features/time_off/time_off_groups.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

template<typename T>
class AsyncValueView;
template<typename Family>
class FamilyWatch;
class KeyedCardList;
template<typename T, typename Key>
class ProviderFamily;
template<typename T, typename Key>
class FutureProviderFamily;
class ProviderScope;
class QKeyEvent;
class QLabel;
class QToolButton;
class TimeOffCardMarks;
class QVBoxLayout;
class RefreshAction;
class ShellScaffold;
struct TimeOffRequestCardFields;

struct MyTimeOffSplit {
    QList<TimeOffGroup> done;     // newest first
    QList<TimeOffGroup> open;     // oldest first: any day still requested
    QList<TimeOffGroup> upcoming; // oldest first: an approved day from today on
};

[[nodiscard]] MyTimeOffSplit splitMyTimeOff(const QList<TimeOffRequestDto> &days, const QDate &today);

class MyTimeOffScreen final : public QWidget {
    Q_OBJECT
public:
    MyTimeOffScreen(ProviderScope &scope, std::optional<qint64> requestId,
                    std::optional<qint64> accountTypeId = std::nullopt, QWidget *parent = nullptr);
    ~MyTimeOffScreen() override;

    // The query value "request" as the router reads it: a whole number, else none.
    [[nodiscard]] static std::optional<qint64> requestFromQuery(const std::optional<QString> &value);

    [[nodiscard]] ShellScaffold *scaffold() const { return m_scaffold; }
    [[nodiscard]] RefreshAction *refreshAction() const { return m_refresh; }
    [[nodiscard]] KeyedCardList *cards() const { return m_cards; }
    // The first day's id of the highlighted card.
    [[nodiscard]] std::optional<qint64> highlightedRequest() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateHeader();
    [[nodiscard]] QWidget *showList(const QList<TimeOffRequestDto> &requests, QWidget *current);
    void runFocusStep(const QList<TimeOffGroup> &groups);
    [[nodiscard]] TimeOffRequestCardFields fieldsFor(const TimeOffGroup &group);
    void withdraw(const TimeOffGroup &group);
    void openPlan(const TimeOffRequestDto &day);
    [[nodiscard]] QWidget *balanceHeader(QWidget *parent);

    ProviderScope &m_scope;
    ShellScaffold *m_scaffold;
    RefreshAction *m_refresh;
    QToolButton *m_back;
    TimeOffCardMarks *m_marks;
    AsyncValueView<QList<TimeOffRequestDto>> *m_view;

    std::optional<qint64> m_pendingFocus; // taken by the first list shown

    // The balance of the account the screen is for, from the member's accounts.
    std::optional<qint64> m_accountTypeId;
    std::unique_ptr<FamilyWatch<FutureProviderFamily<QList<AccountBalanceDto>, AccountOwner>>> m_balanceWatch;
    std::optional<AccountBalanceDto> m_balance;
    [[nodiscard]] QList<TimeOffRequestDto> ofThisAccount(const QList<TimeOffRequestDto> &requests) const;

    std::exception_ptr m_reloadError; // a failed reload behind the list
    QPointer<QWidget> m_page;         // the page of the list once there is one
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_notice;
    QPointer<QWidget> m_empty;
    KeyedCardList *m_cards = nullptr; // inside m_page
};
