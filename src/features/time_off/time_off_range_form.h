#pragma once

// The sheet in which the signed-in member asks for whole days off from the
// time-off account over a span of days ("wie Urlaub"). The server makes one
// request per day that has a duty or a daily target and skips the rest; the
// lead decides on all of them together.
//
//   co_await openTimeOffRange(this, scope);                 // the time-off account
//   co_await openTimeOffRange(this, scope, accountTypeId);  // the account it was opened from

#include "core/models/time_off_models.h"
#include "core/repositories/account_providers.h"
#include "features/time_off/date_range_picker_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ProviderScope;
class TimeOffCommentBox;
class TimeOffSlot;

class TimeOffRangeForm final : public QWidget {
    Q_OBJECT
public:
    // With an account type id the sheet pays from that account when it is
    // usable for time off, else from the member's time-off account.
    TimeOffRangeForm(ProviderScope &scope, std::function<void()> onClose,
                     std::optional<qint64> accountTypeId = std::nullopt, QWidget *parent = nullptr);
    ~TimeOffRangeForm() override;

    [[nodiscard]] const std::optional<DateRange> &range() const { return m_range; }
    // A span the picker confirmed: stored by its days, the error cleared.
    void setRange(const DateRange &range);
    // Opens the day-span picker; its confirmed span replaces the range.
    void pickRange();

private:
    void watchOwner();
    void refresh();
    [[nodiscard]] std::optional<AccountBalanceDto> balance(const std::optional<AccountOwner> &owner) const;
    void submit(qint64 stationId, std::optional<QString> accountTypeCode);
    QCoro::Task<void> send(qint64 stationId, TimeOffCreate body);
    QCoro::Task<void> runPicker();

    QPointer<ProviderScope> m_scope;
    std::function<void()> m_onClose;
    std::optional<qint64> m_accountTypeId;
    std::optional<DateRange> m_range;
    bool m_busy = false;
    bool m_picking = false;
    std::optional<QString> m_error;
    std::optional<TimeOffResultDto> m_result;

    QObject *m_ownerWatch = nullptr;
    std::optional<AccountOwner> m_watchedOwner;
    TimeOffSlot *m_top;
    TimeOffCommentBox *m_comment;
    TimeOffSlot *m_bottom;
};

// Without a selected station it says so in a snack bar and opens nothing;
// else an adaptive sheet of at most 520 px. Completes when the sheet closes.
QCoro::Task<void> openTimeOffRange(QWidget *context, ProviderScope &scope,
                                   std::optional<qint64> accountTypeId = std::nullopt);
