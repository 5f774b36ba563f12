/*
 * Turns one staffing gap of a day into the market action that fits it, words that action for the
 * user and carries it out. gapMarketOf picks the mode from the plan status, the date and the
 * matching open offers, and subtitle puts the result into one line. runGapMarket works the mode
 * out again from the plan held in its scope, so it acts on that snapshot and not on a result
 * handed in. The form, withdraw and create branches reload the plan once their work is done, and a
 * failed create or cancel comes back as text.
 */
#include "features/plan/widgets/gap_market.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/market_models.h"
#include "core/repositories/market_repository.h"
#include "core/router/app_router.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/widgets/snack_bar.h"
#include "features/market/market_commands.h"
#include "features/market/market_offer_form.h"
#include "features/market/market_providers.h"
#include "features/market/market_texts.h"
#include "features/plan/held_plan.h"
#include "features/plan/plan_controller.h"
#include "features/roster/staffing_rules.h"

#include <QStringList>
#include <QWidget>

namespace {

QString meldungen(qint64 count)
{
    return count == 1 ? QStringLiteral("Meldung") : QStringLiteral("Meldungen");
}

// A reload that fails leaves the plan shown; the roster reports it.
QCoro::Task<void> reloadPlan(QPointer<ProviderScope> providers, PlanKey key)
{
    // The callers get here after an await, and the provider scope may have gone by then. The
    // pointer is empty in that case and there is nothing left to reload.
    if (!providers)
        co_return;
    try {
        co_await providers->controller(planControllerProvider(key)).reload();
    } catch (...) {
    }
}

} // namespace

qint64 GapMarket::applicants() const
{
    qint64 sum = 0;
    for (const MarketOfferMarkerDto &offer : offers)
        sum += offer.applicants;
    return sum;
}

QString GapMarket::subtitle(const StaffingStatusDto &status) const
{
    switch (mode) {
    case GapMarketMode::Closed:
        return QStringLiteral("Der Monat ist abgeschlossen.");
    case GapMarketMode::Past:
        return QStringLiteral("Vergangene Tage können nicht in den Marktplatz.");
    case GapMarketMode::Decide:
        return QStringLiteral("%1 %2 – im Marktplatz entscheiden").arg(applicants()).arg(meldungen(applicants()));
    case GapMarketMode::Withdraw:
        return QStringLiteral("Tippen nimmt das Angebot wieder heraus");
    case GapMarketMode::Create: {
        // Joins up to three parts. Code F from 06:00 to 14:00 with a count of 2 gives "F
        // 06:00–14:00 · 2 Dienste · alle der Station werden benachrichtigt"; a type without a time
        // label shows its code alone.
        QStringList parts;
        if (shiftType) {
            QString code = shiftType->code;
            const QString times = CustomTime::label(shiftType->startTime, shiftType->endTime);
            if (!times.isEmpty())
                code += QLatin1Char(' ') + times;
            parts.append(code);
        }
        parts.append(count == 1 ? QStringLiteral("1 Dienst") : QStringLiteral("%1 Dienste").arg(count));
        parts.append(QStringLiteral("alle der Station werden benachrichtigt"));
        return parts.join(QStringLiteral(" · "));
    }
    case GapMarketMode::Form:
        // Names the first gap only, which is also the one runGapMarket passes to the form, so the
        // text and the prefilled times agree. Keep both conditions the same.
        if (isWindowRequirement(status) && !status.gaps.isEmpty())
            return QStringLiteral("Formular mit Tag und Zeit %1 vorbelegt").arg(staffingGapRange(status.gaps.first()));
        return QStringLiteral("Formular mit dem Tag vorbelegt");
    }
    return {};
}

QList<StaffingStatusDto> staffingGapsOf(const MonthPlanDto &plan, const QDate &date)
{
    const DaySummaryDto *summary = plan.validation().daySummaryFor(date);
    return summary ? staffingGaps(summary->staffing) : QList<StaffingStatusDto>();
}

std::optional<ShiftTypeDto> gapShiftType(const MonthPlanDto &plan, const StaffingStatusDto &status)
{
    const QString code = status.shiftCode.value_or(QString()).trimmed().toLower();
    // A blank shift code has to stop here, otherwise it would match a shift type whose own code is
    // blank. Both sides are trimmed and lowercased, so " f " finds "F".
    if (code.isEmpty())
        return std::nullopt;
    for (const ShiftTypeDto &type : plan.shiftTypes()) {
        if (isMarketShiftType(type) && type.code.trimmed().toLower() == code)
            return type;
    }
    return std::nullopt;
}

GapMarket gapMarketOf(const MonthPlanDto &plan, const QDate &date, const StaffingStatusDto &status, const QDate &today)
{
    GapMarket market;
    // The offers are filled in before the mode is chosen, so a closed or past day carries them as
    // well.
    market.offers = offersForGap(status, plan.openOffersOn(date));
    // Closed is tested before the date, so a past day in a closed plan reports the closed month.
    if (plan.status() == PlanStatus::Closed) {
        market.mode = GapMarketMode::Closed;
        return market;
    }
    if (date < today) {
        market.mode = GapMarketMode::Past;
        return market;
    }
    // Open offers count as if they were already filled. With 3 people missing and 1 matching
    // offer, 2 remain to be created; with 2 missing and 2 offers, 0 remain and the applicants
    // decide between Decide and Withdraw. More offers than missing people makes this negative,
    // hence the test for less than 1.
    const qint64 remaining = missingStaff(status) - market.offers.size();
    if (remaining < 1) {
        market.mode = market.applicants() > 0 ? GapMarketMode::Decide : GapMarketMode::Withdraw;
        return market;
    }
    market.shiftType = gapShiftType(plan, status);
    market.mode = market.shiftType ? GapMarketMode::Create : GapMarketMode::Form;
    market.count = remaining;
    return market;
}

QString gapCountText(const StaffingStatusDto &status)
{
    const qint64 missing = missingStaff(status);
    return QStringLiteral("%1 von %2 · %3")
        .arg(countedStaff(status))
        .arg(status.required)
        .arg(missing == 1 ? QStringLiteral("es fehlt 1") : QStringLiteral("es fehlen %1").arg(missing));
}

QString gapMarketNote(const QList<MarketOfferMarkerDto> &offers)
{
    if (offers.isEmpty())
        return QStringLiteral("Schon im Marktplatz: keiner für diesen Tag.");
    struct Group {
        QString key;
        qint64 count = 0;
        qint64 applicants = 0;
    };
    // A list with a linear search keeps the groups in the order in which their first offer
    // appears. The label is the key, so offers with the same label share a group even if one has
    // custom times and the other a code.
    QList<Group> groups;
    for (const MarketOfferMarkerDto &offer : offers) {
        QString key;
        if (offer.custom) {
            key = CustomTime::label(offer.startTime, offer.endTime);
            if (key.isEmpty())
                key = QStringLiteral("Eigene Zeit");
        } else {
            key = offer.code.value_or(QString());
            if (key.isEmpty())
                key = QStringLiteral("Dienst");
        }
        auto it = std::find_if(groups.begin(), groups.end(), [&key](const Group &g) { return g.key == key; });
        // The insertion invalidates the iterator from the search, so it is replaced by the one for
        // the new group. That group starts at zero and is counted by the lines below like a found
        // one.
        if (it == groups.end())
            it = groups.insert(groups.end(), Group{key});
        ++it->count;
        it->applicants += offer.applicants;
    }
    QStringList parts;
    for (const Group &group : groups) {
        QString part = QStringLiteral("%1 × %2").arg(group.count).arg(group.key);
        if (group.applicants > 0)
            part += QStringLiteral(" (%1 %2)").arg(group.applicants).arg(meldungen(group.applicants));
        parts.append(part);
    }
    return QStringLiteral("Schon im Marktplatz: ") + parts.join(QStringLiteral(", "));
}

QString ruleQualificationLabel(const StaffingStatusDto &status)
{
    return status.qualification ? enumLabel(*status.qualification) : QString();
}

qint64 qualifiedShortfall(const StaffingStatusDto &status)
{
    // With 3 required and 1 qualified person counted the result is 2. A surplus is cut to 0, and a
    // rule without a qualification gives 0 too.
    return status.qualification ? std::max<qint64>(0, status.required - status.qualifiedActual) : 0;
}

GapMarketScope GapMarketScope::read(ProviderScope &scope, const PlanKey &key)
{
    return GapMarketScope{key, scope.read(heldPlanProvider(key)), programNow(scope).date(), &scope,
                          scope.read(marketRepositoryProvider), scope.read(marketCommandsProvider)};
}

QCoro::Task<std::optional<QString>> runGapMarket(QPointer<QWidget> origin, GapMarketScope scope, QDate date,
                                                 StaffingStatusDto status)
{
    if (!scope.plan)
        co_return std::nullopt;
    // The market is a local copy in the coroutine, so its offers and shift type stay valid across
    // the awaits below, even when the plan is reloaded.
    const GapMarket market = gapMarketOf(*scope.plan, date, status, scope.today);
    const QString day = formatWeekdayDayMonth(date);
    switch (market.mode) {
    case GapMarketMode::Past:
    case GapMarketMode::Closed:
        co_return std::nullopt;

    case GapMarketMode::Form: {
        if (!origin)
            co_return std::nullopt;
        std::optional<LocalTime> start;
        std::optional<LocalTime> end;
        if (isWindowRequirement(status) && !status.gaps.isEmpty()) {
            start = status.gaps.first().from;
            end = status.gaps.first().to;
        }
        co_await openMarketOfferForm(origin, scope.providers.data(), scope.key.stationId, date, start, end);
        co_await reloadPlan(scope.providers, scope.key);
        co_return std::nullopt;
    }

    case GapMarketMode::Decide:
        // The tab is chosen before the navigation, so the market tab is already set when the route
        // changes.
        if (scope.providers)
            scope.providers->controller(forumTabProvider).set(ForumTab::Market);
        if (origin && scope.providers)
            scope.providers->read(appRouterProvider)->go(QStringLiteral("/market"));
        co_return std::nullopt;

    case GapMarketMode::Withdraw: {
        std::optional<QString> error;
        for (const MarketOfferMarkerDto &offer : market.offers) {
            if (offer.applicants != 0)
                continue;
            try {
                co_await scope.repository->cancel(offer.id);
            } catch (...) {
                // The first failure ends the loop and leaves the remaining offers open. The text
                // is only stored here because a coroutine cannot await inside a catch block; the
                // reload follows after the loop.
                error = describeError(std::current_exception(), marketErrorTexts);
                break;
            }
        }
        // This and the reload also run after a failure, since earlier offers of the loop may
        // already be cancelled.
        scope.commands->changed(false);
        co_await reloadPlan(scope.providers, scope.key);
        if (!error && origin)
            showInfoSnackBar(origin, QStringLiteral("Angebot für %1 zurückgezogen").arg(day));
        co_return error;
    }

    case GapMarketMode::Create: {
        // The first offers, as many as qualified people are short, carry the note asking for the
        // qualification. With a shortfall of 1 and a count of 2, the first offer has the note and
        // the second has none. Without a qualification the shortfall is 0 and the incomplete note
        // text is not used.
        const qint64 shortfall = qualifiedShortfall(status);
        const QString note = QStringLiteral("Bitte ") + ruleQualificationLabel(status);
        qint64 created = 0;
        std::optional<QString> error;
        for (qint64 i = 0; i < market.count; ++i) {
            MarketOfferCreate offer;
            offer.date = date;
            offer.shiftTypeId = market.shiftType->id;
            if (i < shortfall)
                offer.note = note;
            try {
                co_await scope.commands->create(scope.key.stationId, std::move(offer));
                ++created;
            } catch (...) {
                error = describeError(std::current_exception(), marketErrorTexts);
                break;
            }
        }
        co_await reloadPlan(scope.providers, scope.key);
        // A partial success gives both results: if the third of three creates fails, the message
        // reports 2 offers and the error text is returned as well. The origin is checked only now
        // because it may have vanished during the awaits; the creates do not depend on it.
        if (created > 0 && origin) {
            const QString &code = market.shiftType->code;
            showInfoSnackBar(origin, created == 1
                                         ? QStringLiteral("%1 am %2 steht im Marktplatz").arg(code, day)
                                         : QStringLiteral("%1 × %2 am %3 stehen im Marktplatz").arg(created).arg(code, day));
        }
        co_return error;
    }
    }
    co_return std::nullopt;
}
