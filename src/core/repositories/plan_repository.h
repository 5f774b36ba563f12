#pragma once

// A station's month plan: reading it and the list of plans, its history,
// single assignments, the status flow, the writing order and the exports.
// Failures reach the caller as the client made them.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/plan_enums.h"
#include "core/models/plan_models.h"
#include "core/state/provider.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class PlanRepository final {
public:
    explicit PlanRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<std::shared_ptr<const MonthPlanDto>> getMonthPlan(qint64 stationId, int year, int month) const;
    [[nodiscard]] QCoro::Task<QList<PlanSummaryDto>> getPlans(qint64 stationId) const;
    // The whole plan's history, or one person's, one day's or one cell's.
    [[nodiscard]] QCoro::Task<QList<PlanHistoryEntryDto>> getHistory(qint64 planId, std::optional<qint64> userId = std::nullopt,
                                                                     std::optional<QDate> date = std::nullopt) const;
    [[nodiscard]] QCoro::Task<AssignmentChangeResponse> upsertAssignment(qint64 planId, AssignmentUpsert upsert) const;
    [[nodiscard]] QCoro::Task<AssignmentChangeResponse> deleteAssignment(qint64 planId, QDate date, qint64 userId) const;
    // comment and acknowledgement are always sent, absent ones as null.
    [[nodiscard]] QCoro::Task<std::shared_ptr<const MonthPlanDto>> changeStatus(
        qint64 planId, PlanStatus status, std::optional<QString> comment = std::nullopt,
        std::optional<bool> acknowledgeViolations = std::nullopt) const;
    [[nodiscard]] QCoro::Task<std::shared_ptr<const MonthPlanDto>> completeWriting(qint64 planId) const;
    [[nodiscard]] QCoro::Task<std::shared_ptr<const MonthPlanDto>> skipWriting(qint64 planId,
                                                                               std::optional<qint64> userId = std::nullopt) const;
    // A CSV download link for the browser: https, or http only when the
    // account's server is http; anything else is an invalid response.
    [[nodiscard]] QCoro::Task<QUrl> exportLink(qint64 planId) const;
    // The server-rendered PDF; an empty body gives empty bytes.
    [[nodiscard]] QCoro::Task<QByteArray> exportPdf(qint64 planId, bool landscape) const;

private:
    [[nodiscard]] static QString planPath(qint64 planId, const QString &rest = {});

    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<PlanRepository>> planRepositoryProvider;
