/*
 * Fakes the market of station 7 for the pictures and drives the window to it. serveMarketReplies
 * answers the station's market request with two offers, 71 and 72, in the lead's or the member's
 * form depending on the state. openMarketView then reaches the market through its tile and, if
 * asked, opens the offer form. It recognises the loaded list by offer 71, so the two functions
 * share that id.
 */
#include "screenshot/market_replies.h"

#include "core/models/json_utils.h"
#include "core/models/market_models.h"
#include "support/samples/market_samples.h"
#include "support/app_fixture.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>

using namespace Qt::StringLiterals;
using testing_support::AppFixture;
using Reply = HttpTestServer::Reply;

namespace {

QList<MarketOfferDto> offersFor(bool lead)
{
    using namespace market_samples;
    MarketCheckDto ok = check(MarketCheckResult::Ok, u"Passt"_s);
    ok.qualificationOk = true;
    MarketCheckDto warned = check(MarketCheckResult::Warning, u"Zwei Nachtdienste in Folge"_s);
    warned.qualificationOk = true;
    QList<MarketOfferDto> list;
    if (lead) {
        // Offer 71 carries two pending applicants, one whose check is Ok and one with a warning;
        // 72 has none, so both kinds of offer appear.
        MarketOfferDto first = leadOffer(
            71, {applicant(11, u"Lena Gruber"_s, MarketApplicationStatus::Pending, ok),
                 applicant(12, u"Paul Steiner"_s, MarketApplicationStatus::Pending, warned)},
            QDate(2025, 3, 12));
        first.note = u"Bitte DGKP"_s;
        list << first << leadOffer(72, {}, QDate(2025, 3, 18));
    } else {
        MarketOfferDto open = memberOffer(71, QDate(2025, 3, 12));
        open.note = u"Bitte DGKP"_s;
        // Relies on memberOffer having filled mine, here and for the status below.
        open.mine->check = ok;
        MarketOfferDto applied = memberOffer(72, QDate(2025, 3, 18));
        applied.mine->status = MarketApplicationStatus::Pending;
        list << open << applied;
    }
    return list;
}

} // namespace

void serveMarketReplies(AppFixture &app, const QString &state)
{
    Json list = Json::array();
    for (const MarketOfferDto &offer : offersFor(state == u"admin"_s))
        list.push_back(offer.toJson());
    app.server().on("GET", u"/api/stations/7/market"_s, Reply::json(list));
}

const QStringList &marketOpenings()
{
    // forum-market-failed: the market whose list could not be loaded (with --fail).
    static const QStringList openings{u"forum-market"_s, u"market-form"_s, u"forum-market-failed"_s};
    return openings;
}

bool openMarketView(AppFixture &app, const QString &what)
{
    auto *tile = qobject_cast<QAbstractButton *>(testing_support::waitForWidget(app.window(), u"forum-tile-market"_s));
    if (!tile)
        return false;
    tile->click();
    // With the failed opening no offer appears, so the error widget is what shows that loading has
    // ended.
    const QString shown = what == u"forum-market-failed"_s ? u"market-error"_s : u"market-offer-71"_s;
    if (!testing_support::waitForWidget(app.window(), shown, 10000))
        return false;
    if (what == u"market-form"_s) {
        auto *create = qobject_cast<QAbstractButton *>(testing_support::waitForWidget(app.window(), u"market-create"_s));
        if (!create)
            return false;
        create->click();
        QWidget *form = testing_support::waitForWidget(app.window(), u"market-form"_s, 10000);
        if (!form)
            return false;
        // Let the shift types arrive.
        (void)testing_support::waitUntil(
            [form] { return testing_support::findWidget(form, u"market-form-types"_s) != nullptr; });
    }
    (void)testing_support::waitUntil([] { return false; }, 300);
    // The wait above cannot succeed, so it is simply a pause of 300 ms; neither it nor the wait
    // for the shift types can turn the result to false.
    return true;
}
