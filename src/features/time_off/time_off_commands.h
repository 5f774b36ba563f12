#pragma once

// The one write path of time-off requests, and the German text of their
// failures. Every write reloads what it may have changed (the request
// lists, plans, own shifts, change logs and account balances) and asks for
// a new home-widget snapshot; a refusal that shows the screen to be stale
// (404, 409, "INVALID_STATUS_TRANSITION") reloads them too before the same
// failure reaches the caller.
//
//   const auto commands = scope.read(timeOffCommandsProvider);
//   try { co_await commands->approve(day); }
//   catch (...) { showErrorMessage(this, describeError(std::current_exception(), timeOffErrorTexts)); }

#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

class TimeOffGroup;
struct ErrorTexts;
struct TimeOffCreate;
struct TimeOffRequestDto;
struct TimeOffResultDto;

class TimeOffCommands final {
public:
    // The repository is read at every call, so a write goes to the active account's server.
    explicit TimeOffCommands(ProviderScope &scope) : m_scope(&scope) {}

    [[nodiscard]] QCoro::Task<TimeOffResultDto> create(qint64 stationId, TimeOffCreate request) const;
    // The station is the day's own.
    [[nodiscard]] QCoro::Task<TimeOffRequestDto> withdraw(TimeOffRequestDto day) const;
    [[nodiscard]] QCoro::Task<TimeOffRequestDto> approve(TimeOffRequestDto day) const;
    [[nodiscard]] QCoro::Task<TimeOffRequestDto> reject(TimeOffRequestDto day, QString comment) const;
    [[nodiscard]] QCoro::Task<TimeOffRequestDto> revoke(TimeOffRequestDto day, QString reason,
                                                        std::optional<qint64> replacementShiftTypeId) const;
    // Only for a range: the group's first day carries the group id and the station.
    [[nodiscard]] QCoro::Task<TimeOffResultDto> approveGroup(TimeOffGroup group) const;
    [[nodiscard]] QCoro::Task<TimeOffResultDto> rejectGroup(TimeOffGroup group, QString comment) const;

private:
    QPointer<ProviderScope> m_scope;
};

extern const Provider<std::shared_ptr<TimeOffCommands>> timeOffCommandsProvider;

// The German texts of the failures of time-off commands and loads, for describeError.
extern const ErrorTexts timeOffErrorTexts;
