#pragma once

// The snapshot a home-screen widget reads: one JSON document of format
// version 1 with the coming shifts, the month's figures, the unread and swap
// counts and the writing turn. Another program reads it, so every key, its
// order and the form of every value are fixed.
//
//   const HomeWidgetSnapshot snapshot = buildHomeWidgetSnapshot(figures, now, swaps, entries, unread, turn, label);
//   adapter->save(QString::fromLatin1(kHomeWidgetSnapshotKey), snapshot.encode());
//
// Dates are local calendar days; calendar days are added on the date, never
// as multiples of 24 hours.

#include "core/models/json_fwd.h"
#include "core/models/me_models.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

inline constexpr char kHomeWidgetSnapshotKey[] = "velmoranthix_widget_snapshot";

using HomeWidgetRange = std::pair<QDate, QDate>;

// The member's month from the station plan, in whole minutes.
struct HomeWidgetMonthFigures {
    qint64 targetMinutes = 0;
    qint64 actualMinutes = 0; // planned work plus absence credit

    friend bool operator==(const HomeWidgetMonthFigures &, const HomeWidgetMonthFigures &) = default;
};

// The links the widget opens.
struct HomeWidgetLinks {
    static constexpr char kMyShifts[] = "velmoranthix://my-shifts";
    static constexpr char kNotifications[] = "velmoranthix://notifications";
    static constexpr char kSwaps[] = "velmoranthix://my-shifts?tab=swaps";
    static constexpr char kPlan[] = "velmoranthix://plan";

    // "velmoranthix://my-shifts?date=2025-03-10"
    [[nodiscard]] static QString day(const QDate &date);
    [[nodiscard]] static Json toJson();
};

struct HomeWidgetShift {
    QString date;
    QString weekday;
    QString dateLabel;
    QString code;
    QString label;
    bool custom = false;
    QString name;
    QString start;
    QString end;
    QString times;
    QString color;
    QString chipFill;
    QString chipText;
    QString station;
    bool hasViolation = false;
    bool isToday = false;
    QString link;
    bool sick = false;
    QString day;
    QString detail;

    [[nodiscard]] Json toJson() const;
};

// A coming duty with both times.
struct HomeWidgetUpcoming {
    QString date;
    QString weekday;
    QString day;
    QString code;
    QString chipFill;
    QString chipText;
    QString times;
    qint64 startMillis = 0;
    qint64 endMillis = 0;
    QString startLabel;
    QString endLabel;
    QString subtitle;
    QString monthName;
    QString colleagues;
    QString link;

    [[nodiscard]] Json toJson() const;
};

struct HomeWidgetWeek {
    QString from;
    QString to;
    QString label;
    QString hours;
    bool current = false;
    QList<HomeWidgetShift> shifts;

    [[nodiscard]] Json toJson() const;
};

struct HomeWidgetMonth {
    QString label;
    qint64 duties = 0;
    QString actual;
    QString target;
    QString difference;
    QString differenceTone; // "positive", "negative" or "neutral"
    QString caption;
    QList<HomeWidgetWeek> weeks;
    QString link;

    [[nodiscard]] Json toJson() const;
};

struct HomeWidgetSnapshot {
    static constexpr int kVersion = 1;

    bool loggedIn = false;
    QDateTime updatedAt;
    QString updatedLabel;
    QList<HomeWidgetShift> shifts;
    qint64 unreadNotifications = 0;
    qint64 openSwapRequests = 0;
    bool writingTurn = false;
    QString writingTurnLabel;
    std::optional<HomeWidgetMonth> month; // null when signed out
    QList<HomeWidgetUpcoming> upcoming;

    // What the widget shows after a sign-out.
    [[nodiscard]] static HomeWidgetSnapshot signedOut(const QDateTime &now);
    [[nodiscard]] Json toJson() const;
    // Compact, keys in order, non-ASCII characters as UTF-8.
    [[nodiscard]] QString encode() const;
};

// (today, today + 6 days)
[[nodiscard]] HomeWidgetRange homeWidgetWindow(const QDateTime &now);
// (first day of now's month, the later of its last day and the window's end)
[[nodiscard]] HomeWidgetRange homeWidgetMonthRange(const QDateTime &now);
// The entries the synchroniser keeps: from the earlier of yesterday and the
// month's start to the later of today + 31 days and the month range's end.
[[nodiscard]] HomeWidgetRange homeWidgetLoadRange(const QDateTime &now);

[[nodiscard]] HomeWidgetSnapshot buildHomeWidgetSnapshot(const std::optional<HomeWidgetMonthFigures> &figures,
                                                         const QDateTime &now, qint64 openSwapRequests,
                                                         const QList<MyShiftDto> &entries, qint64 unreadNotifications,
                                                         bool writingTurn, const QString &writingTurnLabel);
// Duties with both times that have not ended, by start; no limit.
[[nodiscard]] QList<HomeWidgetUpcoming> buildHomeWidgetUpcoming(const QDateTime &now, const QList<MyShiftDto> &entries);
// The month of now; without figures the actual hours are the entries' own.
[[nodiscard]] HomeWidgetMonth buildHomeWidgetMonth(const std::optional<HomeWidgetMonthFigures> &figures,
                                                   const QDateTime &now, const QList<MyShiftDto> &entries);

namespace home_widget_detail {
[[nodiscard]] HomeWidgetShift widgetShift(const MyShiftDto &entry, const QDate &today);
[[nodiscard]] HomeWidgetUpcoming upcoming(const MyShiftDto &entry, const QDateTime &startsAt, const QDateTime &endsAt,
                                          const HomeWidgetShift &shift);
// Times, duration and "Zusatzdienst"; the entry's name when none applies.
[[nodiscard]] QString detailLine(const MyShiftDto &entry);
// The name, with " · krank gemeldet" for a sick day.
[[nodiscard]] QString name(const MyShiftDto &entry);
} // namespace home_widget_detail
