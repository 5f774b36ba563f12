/*
 * Reads and writes a station's highlight rules and loads them for the grid with a fallback. The
 * repository methods let errors pass to the caller, whereas loadStationHighlights turns nearly
 * every failed fetch into the built-in rules plus the stored exception. An editor that saves must
 * therefore look at that exception first.
 */
#include "core/repositories/highlight_repository.h"

#include "core/api/api_exception.h"
#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHighlightRepository, "velmoranthix.repositories.highlights")

using namespace repository_detail;

QString HighlightRepository::highlightsPath(qint64 stationId)
{
    return QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/highlights");
}

QCoro::Task<HighlightRules> HighlightRepository::getHighlights(qint64 stationId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(highlightsPath(stationId));
    co_return decodeObject<HighlightRules>(reply);
}

QCoro::Task<HighlightRules> HighlightRepository::saveHighlights(qint64 stationId, QList<HighlightRuleDto> rules) const
{
    const auto client = m_client;
    // Created as an array up front, so an empty rule list is sent as [] and not as null.
    Json list = Json::array();
    for (const HighlightRuleDto &rule : rules)
        list.push_back(rule.toJson());
    Json body = Json::object();
    body["rules"] = std::move(list);
    const Json reply = co_await client->put(highlightsPath(stationId), std::move(body));
    co_return decodeObject<HighlightRules>(reply);
}

QCoro::Task<StationHighlights> loadStationHighlights(Ref ref, qint64 stationId)
{
    // Outside the try block, so an error from the watch itself is not turned into the fallback.
    const auto repository = ref.watch(highlightRepositoryProvider);
    StationHighlights out;
    try {
        out.rules = co_await repository->getHighlights(stationId);
    } catch (const StaleRefError &) {
        // This handler must stay ahead of the catch-all, which would otherwise present a stale ref
        // as a loaded result with built-in rules.
        throw;
    } catch (...) {
        // A request dropped because the account changed is no failure.
        if (!isAccountChanged(std::current_exception()))
            qCDebug(lcHighlightRepository).noquote()
                << QStringLiteral("Hervorhebungen der Station %1 nicht geladen, Standard wird verwendet: %2")
                       .arg(stationId)
                       .arg(describeError(std::current_exception()));
        // Reached after an account change too; only the log line is skipped then.
        out.rules = builtInHighlightRules();
        // Holding the exception pointer keeps the error alive after the handler ends and makes
        // isBuiltInFallback() true.
        out.loadFailure = std::current_exception();
    }
    co_return out;
}

const Provider<std::shared_ptr<HighlightRepository>> highlightRepositoryProvider(
    QStringLiteral("highlightRepository"),
    [](Ref &ref) { return std::make_shared<HighlightRepository>(ref.watch(apiClientProvider)); });

const FutureProviderFamily<StationHighlights, qint64> stationHighlightsProvider(QStringLiteral("stationHighlights"),
                                                                               loadStationHighlights);
