#pragma once

// What other screens show of sick reports, and what they set before they
// open the sick-report section.
//
//   const QHash<QString, qint64> days = scope.read(mySickDaysProvider);   // "2025-03-07" -> report id
//   scope.controller(sickReportFocusProvider).set(reportId);

#include "core/models/cover_models.h"
#include "core/models/sick_models.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Day text to report id of the user's marked or skipped sick days of reports
// not withdrawn. Empty until the sick reports land.
extern const Provider<QHash<QString, qint64>> mySickDaysProvider;

// The report the administration's sick-report section opens next; none by default.
class SickReportFocusController final : public Controller<std::optional<qint64>> {
public:
    std::optional<qint64> build(Ref &) override { return std::nullopt; }
    void set(std::optional<qint64> reportId) { setState(reportId); }
    void clear() { setState(std::nullopt); }
};

extern const ControllerProvider<SickReportFocusController> sickReportFocusProvider;

[[nodiscard]] QCoro::Task<QList<SickReportDto>> loadStationSickReports(Ref ref, qint64 stationId);
[[nodiscard]] QCoro::Task<SickReportDto> loadSickReport(Ref ref, qint64 reportId);
[[nodiscard]] QCoro::Task<QList<CoverRequestDto>> loadMyCoverRequests(Ref ref);
[[nodiscard]] QCoro::Task<QList<SickReportDto>> loadMySickReports(Ref ref);

// A station's reports, by station id.
extern const FutureProviderFamily<QList<SickReportDto>, qint64> stationSickReportsProvider;
// One report, by id.
extern const FutureProviderFamily<SickReportDto, qint64> sickReportProvider;
extern const FutureProvider<QList<CoverRequestDto>> myCoverRequestsProvider;
extern const FutureProvider<QList<SickReportDto>> mySickReportsProvider;
