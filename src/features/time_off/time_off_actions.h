#pragma once

// The decisions on time-off requests a user takes from a screen: a member
// withdraws own days, a lead approves, rejects or revokes. Made for one press;
// each operation asks what must be asked, calls onStart right before the
// server call (never after a cancel), runs the command and reports the
// outcome in a snack bar. They answer true when the change was made and never
// throw. The operations copy the value, so it may go with the press's scope;
// once the calling widget is gone they stop and show nothing.
//
//   TimeOffActions actions(this, scope);
//   if (co_await actions.approve(group, [this] { markBusy(); }))
//       ...

#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class TimeOffGroup;
struct Finding;
struct ShiftTypeDto;
struct TimeOffRequestDto;
struct TimeOffResultDto;

class TimeOffActions final {
public:
    using OnStart = std::function<void()>;

    TimeOffActions(QWidget *context, ProviderScope &scope);

    [[nodiscard]] QCoro::Task<bool> withdraw(TimeOffGroup group, OnStart onStart = {}) const;
    [[nodiscard]] QCoro::Task<bool> approve(TimeOffGroup group, OnStart onStart = {}) const;
    [[nodiscard]] QCoro::Task<bool> reject(TimeOffGroup group, OnStart onStart = {}) const;
    // shiftTypes: the station's or the plan's; the dialog offers the fitting ones.
    [[nodiscard]] QCoro::Task<bool> revoke(TimeOffRequestDto day, QList<ShiftTypeDto> shiftTypes,
                                           OnStart onStart = {}) const;

private:
    static QCoro::Task<bool> runWithdraw(TimeOffActions self, TimeOffGroup group, OnStart onStart);
    static QCoro::Task<bool> runApprove(TimeOffActions self, TimeOffGroup group, OnStart onStart);
    static QCoro::Task<bool> runReject(TimeOffActions self, TimeOffGroup group, OnStart onStart);
    static QCoro::Task<bool> runRevoke(TimeOffActions self, TimeOffRequestDto day, QList<ShiftTypeDto> shiftTypes,
                                       OnStart onStart);

    [[nodiscard]] bool alive() const { return m_context && m_scope; }
    void fail(std::exception_ptr error) const;
    void info(const QString &text) const;
    [[nodiscard]] static QString approvedText(const QString &displayName, const QList<Finding> &findings);

    QPointer<QWidget> m_context;
    QPointer<ProviderScope> m_scope;
};

// The confirmation before withdrawing; true only when confirmed.
[[nodiscard]] QCoro::Task<bool> confirmWithdraw(QWidget *context, bool anyApproved, QString description);
// The required reason of a rejection, trimmed; none when cancelled.
[[nodiscard]] QCoro::Task<std::optional<QString>> askRejectReason(QWidget *context, QString description,
                                                                  QString displayName);

struct RevokeDecision {
    QString reason;                               // trimmed, never empty
    std::optional<qint64> replacementShiftTypeId; // only where the day had no timed duty
};

// The revocation dialog; none when cancelled or gone with its context.
[[nodiscard]] QCoro::Task<std::optional<RevokeDecision>> showRevokeDialog(QWidget *context, TimeOffRequestDto day,
                                                                          QList<ShiftTypeDto> shiftTypes);

// The active shift types that may fill a revoked free day: no absence, no free day.
[[nodiscard]] QList<ShiftTypeDto> replacementShiftTypes(const QList<ShiftTypeDto> &shiftTypes);
// A revoked full day without a timed duty leaves the day empty unless a duty is chosen.
[[nodiscard]] bool revokeNeedsReplacement(const TimeOffRequestDto &day);
// The message of a group approval that skipped days.
[[nodiscard]] QString timeOffSkippedText(const TimeOffResultDto &result);

