#pragma once

// Every text of the plan-change log: days and ranges, durations, names, the
// card title and pill of a change, the actor and comment lines, the titles
// and meta lines of a day's history and the titles of open requests. Pure
// functions; timestamps are shown in local time, plan days as they are.
//
//   logDay(QDate(2025, 3, 5))                                   // "Mi 05.03."
//   logRange(QDate(2025, 3, 3), QDate(2025, 3, 5))              // "Mo 03.–Mi 05.03."
//   logDelta(-45)                                               // "−0:45 h" (U+2212)
//   const std::optional<LogPillContent> pill = logPill(change); // ("+1:30 h", LogTone::More)

#include "core/models/plan_change_models.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The tone of a pill; the colours are the log controls' (logToneColors).
enum class LogTone { More, Shortened, Deleted, Neutral, TimeOff, Vacation, Sick, Rejected };

struct LogPillContent {
    QString text;
    LogTone tone = LogTone::Neutral;
    friend bool operator==(const LogPillContent &, const LogPillContent &) = default;
};

[[nodiscard]] QString logDay(const QDate &day);
[[nodiscard]] QString logRange(const QDate &from, const std::optional<QDate> &to);
[[nodiscard]] QString logDays(qint64 count);
[[nodiscard]] QString logDelta(qint64 minutes);
[[nodiscard]] QString logShortName(const QString &displayName);
[[nodiscard]] QString logMoment(const QDateTime &at);
[[nodiscard]] QString logChangeCount(qint64 count, const QString &suffix);

// No value, or a free type with the code "X" (in any case).
[[nodiscard]] bool logIsFreeDash(const std::optional<PlanCellValue> &value);
// "07:00–15:30", or empty.
[[nodiscard]] QString logTimes(const std::optional<PlanCellValue> &value);
[[nodiscard]] QString logValueText(const std::optional<PlanCellValue> &value);
[[nodiscard]] QString logValueCode(const std::optional<PlanCellValue> &value);
[[nodiscard]] QString logWorkLine(const std::optional<PlanCellValue> &value);

[[nodiscard]] QString logCardTitle(const PlanChange &change);
[[nodiscard]] QString logDetailTitle(const PlanChange &change);
[[nodiscard]] std::optional<LogPillContent> logPill(const PlanChange &change);

struct LogActorNameOptions {
    std::optional<qint64> selfId{};
    bool withRole = true;
};
[[nodiscard]] QString logActorName(const ActivityActor &actor, const LogActorNameOptions &options = {});
[[nodiscard]] QString logActorLine(const PlanChange &change, std::optional<qint64> viewerId);
[[nodiscard]] std::optional<QString> logCommentText(const PlanChange &change, std::optional<qint64> viewerId);

[[nodiscard]] QString logHistoryTitle(const PlanDayHistoryEntry &entry);
[[nodiscard]] QString logHistoryMeta(const PlanDayHistoryEntry &entry, std::optional<qint64> viewerId);

[[nodiscard]] QString logOpenRequestTitle(const PlanOpenRequest &request);
[[nodiscard]] QString logOpenRequestSubline(const PlanOpenRequest &request);
