#pragma once

// Where the home widget's four parts come from: the member's entries of a
// range, the open incoming swap requests, the writing turn and the month's
// figures of a station. Failures pass to the caller unchanged.

#include "core/home_widget/home_widget_snapshot.h"
#include "core/models/calendar_types.h"
#include "core/models/me_models.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class AuthRepository;
class PlanRepository;
class SwapRepository;

class HomeWidgetDataSource {
public:
    virtual ~HomeWidgetDataSource() = default;

    [[nodiscard]] virtual QCoro::Task<QList<MyShiftDto>> myShifts(QDate from, QDate to) = 0;
    [[nodiscard]] virtual QCoro::Task<qint64> openIncomingSwapCount() = 0;
    // "Dienstplan März 2025 · Station" while the member has an open turn; none otherwise.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> writingTurn(MeDto member) = 0;
    // None when the station has no plan of the month or the plan no summary of the member.
    [[nodiscard]] virtual QCoro::Task<std::optional<HomeWidgetMonthFigures>> monthFigures(MeDto member, qint64 stationId,
                                                                                        YearMonth month) = 0;
};

class ApiHomeWidgetDataSource final : public HomeWidgetDataSource {
public:
    // Only this many stations are asked for a writing turn, one after another.
    static constexpr int kWritingTurnStations = 4;

    ApiHomeWidgetDataSource(std::shared_ptr<AuthRepository> auth, std::shared_ptr<SwapRepository> swaps,
                            std::shared_ptr<PlanRepository> plans);

    [[nodiscard]] QCoro::Task<QList<MyShiftDto>> myShifts(QDate from, QDate to) override;
    [[nodiscard]] QCoro::Task<qint64> openIncomingSwapCount() override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> writingTurn(MeDto member) override;
    [[nodiscard]] QCoro::Task<std::optional<HomeWidgetMonthFigures>> monthFigures(MeDto member, qint64 stationId,
                                                                                YearMonth month) override;

private:
    std::shared_ptr<AuthRepository> m_auth;
    std::shared_ptr<SwapRepository> m_swaps;
    std::shared_ptr<PlanRepository> m_plans;
};

// The active account's source; rebuilt with its repositories.
[[nodiscard]] std::shared_ptr<HomeWidgetDataSource> buildHomeWidgetDataSource(Ref &ref);
extern const Provider<std::shared_ptr<HomeWidgetDataSource>> homeWidgetDataSourceProvider;
