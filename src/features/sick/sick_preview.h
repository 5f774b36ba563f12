#pragma once

// The duties a sick report would mark, one row per duty and one per day
// without duty, for the report-sick screen's preview.
//
//   watchProvider(this, scope, sickPreviewProvider(SickPreviewKey{from, to}), ...);            // own report
//   watchProvider(this, scope, sickPreviewProvider(SickPreviewKey{from, to, station, user}), ...); // a member

#include "core/state/provider.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

struct MonthPlanDto;
struct MyShiftDto;

struct SickPreviewDay {
    QDate day;
    std::optional<QString> code = std::nullopt;
    std::optional<QString> label = std::nullopt;
    std::optional<QString> color = std::nullopt; // as the server writes colours, "#9E9E9E"
    std::optional<QString> text = std::nullopt;  // name and times
    bool duty = false;            // false: a day without duty

    friend bool operator==(const SickPreviewDay &, const SickPreviewDay &) = default;
};

struct SickPreviewKey {
    QDate from;
    QDate to;
    // Both none for one's own report.
    std::optional<qint64> stationId = std::nullopt;
    std::optional<qint64> userId = std::nullopt;

    friend bool operator==(const SickPreviewKey &, const SickPreviewKey &) = default;
};
[[nodiscard]] size_t qHash(const SickPreviewKey &key, size_t seed = 0);

// Own report: waits on the own shifts of every month, whose failure fails
// the preview. A member's: the station's plan of every month; a month whose
// plan fails gives days without duty.
extern const FutureProviderFamily<QList<SickPreviewDay>, SickPreviewKey> sickPreviewProvider;

// The rows of the days from..to out of the own shifts (day, night and training duties count).
[[nodiscard]] QList<SickPreviewDay> sickPreviewFromShifts(QDate from, QDate to, const QList<MyShiftDto> &shifts);
// The rows of one member's days from..to out of the plans held (null for a month that failed).
[[nodiscard]] QList<SickPreviewDay> sickPreviewFromPlans(QDate from, QDate to, qint64 userId,
                                                         const QList<std::shared_ptr<const MonthPlanDto>> &plans);
