#include "features/sick/sick_providers.h"

#include "core/repositories/sick_report_repository.h"

QCoro::Task<QList<SickReportDto>> loadStationSickReports(Ref ref, qint64 stationId)
{
    const std::shared_ptr<SickReportRepository> repository = ref.watch(sickReportRepositoryProvider);
    co_return co_await repository->getStationReports(stationId);
}

QCoro::Task<SickReportDto> loadSickReport(Ref ref, qint64 reportId)
{
    const std::shared_ptr<SickReportRepository> repository = ref.watch(sickReportRepositoryProvider);
    co_return co_await repository->getReport(reportId);
}

QCoro::Task<QList<CoverRequestDto>> loadMyCoverRequests(Ref ref)
{
    const std::shared_ptr<SickReportRepository> repository = ref.watch(sickReportRepositoryProvider);
    co_return co_await repository->getMyCoverRequests();
}

QCoro::Task<QList<SickReportDto>> loadMySickReports(Ref ref)
{
    const std::shared_ptr<SickReportRepository> repository = ref.watch(sickReportRepositoryProvider);
    co_return co_await repository->getMine();
}

const Provider<QHash<QString, qint64>> mySickDaysProvider(QStringLiteral("mySickDays"),
                                                          [](Ref &) { return QHash<QString, qint64>{}; },
                                                          ProviderBase::Lifetime::AutoDispose);

const ControllerProvider<SickReportFocusController> sickReportFocusProvider(QStringLiteral("sickReportFocus"));

const FutureProviderFamily<QList<SickReportDto>, qint64> stationSickReportsProvider(
    QStringLiteral("stationSickReports"), loadStationSickReports);

const FutureProviderFamily<SickReportDto, qint64> sickReportProvider(QStringLiteral("sickReport"), loadSickReport);

const FutureProvider<QList<CoverRequestDto>> myCoverRequestsProvider(QStringLiteral("myCoverRequests"),
                                                                     loadMyCoverRequests,
                                                                     ProviderBase::Lifetime::AutoDispose);

const FutureProvider<QList<SickReportDto>> mySickReportsProvider(QStringLiteral("mySickReports"),
                                                                 loadMySickReports,
                                                                 ProviderBase::Lifetime::AutoDispose);
