#pragma once

// One time account of the signed-in member in depth: the booked balance, the
// forecast and a third figure, the month chart, the credits that expire soon,
// the planned and requested effects and the bookings by month. The detail
// page shows it alone; the accounts screen's wide layout as its panel, with
// the account's name above it. It writes nothing.
//
//   auto *view = new AccountDetailView(scope, {.owner = owner, .balance = b, .own = true, .heading = true});

#include "core/repositories/account_providers.h"
#include "features/accounts/account_insights.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class ProviderScope;
class QPushButton;
class QVBoxLayout;

// A label with its value, as the figures show them.
struct AccountFigure {
    QString label;
    QString value;
    friend bool operator==(const AccountFigure &, const AccountFigure &) = default;
};

// The third figure beside balance and forecast: the yearly quota, the cap,
// what expires up to the forecast's end, the next expiry; none when nothing applies.
[[nodiscard]] std::optional<AccountFigure> accountThirdFigure(const AccountBalanceDto &balance,
                                                              const std::optional<QuotaFigures> &quota,
                                                              const QList<ExpiringCreditDto> &soon,
                                                              const std::optional<ExpiringCreditDto> &next);

// The balance at each month's end as bars on one baseline, the minutes above
// and the month beneath. Painted; assistive technology reads it as one
// element with the chart's spoken description.
class AccountMonthChart final : public QWidget {
    Q_OBJECT
public:
    AccountMonthChart(QList<AccountMonthValue> months, int maxBarHeight, QWidget *parent = nullptr);

    // The height of each bar: |minutes| over the largest |minutes| (at least 1) times the maximum, at least 6.
    [[nodiscard]] static QList<int> barHeights(const QList<AccountMonthValue> &months, int maxBarHeight);
    // "account-chart-2026-03" per month, in the months' order.
    [[nodiscard]] QStringList barKeys() const;
    [[nodiscard]] const QList<int> &heights() const { return m_heights; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<AccountMonthValue> m_months;
    QList<int> m_heights;
    QStringList m_values;  // the minutes above each bar
    int m_maxBarHeight;
    int m_valueHeight = 0; // measured once, not while painting
    int m_monthHeight = 0;
};

// "Meine Anträge" (the member's requests) and "… planen" (the range sheet).
class AccountTimeOffActions final : public QWidget {
    Q_OBJECT
public:
    AccountTimeOffActions(ProviderScope &scope, const AccountBalanceDto &balance, bool fillWidth,
                          QWidget *parent = nullptr);

    [[nodiscard]] QPushButton *requestsButton() const { return m_requests; }
    [[nodiscard]] QPushButton *planButton() const { return m_plan; }

private:
    ProviderScope &m_scope;
    QPushButton *m_requests;
    QPushButton *m_plan;
};

struct AccountDetailViewOptions {
    AccountOwner owner{};
    AccountBalanceDto balance{};
    bool own = true;      // the member's own account: time-off requests and daily target
    bool heading = false; // the account's name (and the time-off buttons) on top of the card
};

class AccountDetailView final : public QWidget {
    Q_OBJECT
public:
    AccountDetailView(ProviderScope &scope, AccountDetailViewOptions options, QWidget *parent = nullptr);
    ~AccountDetailView() override;

    [[nodiscard]] const AccountBalanceDto &balance() const { return m_options.balance; }

private:
    struct Watches;
    void rebuild();
    [[nodiscard]] QWidget *mainCard(const QDate &today, const std::optional<QList<AccountEntryDto>> &entries,
                                    const QList<AccountMonthValue> &months, const QList<ExpiringCreditDto> &soon);

    ProviderScope &m_scope;
    AccountDetailViewOptions m_options;
    QVBoxLayout *m_column;
    std::unique_ptr<Watches> m_watches;
};
