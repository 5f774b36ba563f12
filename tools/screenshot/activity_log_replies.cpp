/*
 * Builds a month of sample plan changes for March 2025, serves it to the activity log and drives
 * the log's window for the pictures. The station's list is generated by index, without chance, so
 * each run gives the same data; the member's list is a selection from it. One swap alone carries a
 * day history, and openActivityLogChange finds the change to open by that history. The served data
 * and the month set in showActivityLogMonth have to agree.
 */
#include "screenshot/activity_log_replies.h"

#include "core/models/json_utils.h"
#include "core/models/plan_change_models.h"
#include "core/session/month_cursor.h"
#include "features/activity/widgets/log_change_card.h"
#include "features/activity/widgets/log_station_view.h"
#include "support/app_fixture.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QListView>
#include <QTest>

#include <algorithm>

namespace {

using testing_support::AppFixture;

// The work minutes are passed in, not derived from the hours: 6 to 14 is 480 minutes, less the
// break of 30 gives 450. An end hour below the start, as in 20 to 7, means the next morning.
PlanCellValue duty(const char *code, int startHour, int endHour, qint64 work, const char *color = "#1E7FE6")
{
    PlanCellValue v;
    v.code = QString::fromLatin1(code);
    v.color = QString::fromLatin1(color);
    v.start = LocalTime(startHour, 0);
    v.end = LocalTime(endHour, 0);
    v.workMinutes = work;
    v.breakMinutes = 30;
    v.duty = true;
    return v;
}

// Has neither times nor work minutes, only the code and the category.
PlanCellValue freeDay()
{
    PlanCellValue v;
    v.code = QStringLiteral("X");
    v.category = ShiftCategory::Free;
    return v;
}

struct Person {
    qint64 id;
    const char *name;
};

// The code below refers to people by their index here and wraps at 6, so a change in length needs
// those places changed as well.
const Person kPeople[] = {{12, "Anna Gruber"}, {13, "Bernd Koller"}, {14, "Sophie Bauer"},
                          {15, "Lukas Hofer"}, {16, "Maria Steiner"}, {17, "Jakob Wimmer"}};

// The person is an index into kPeople, not a user id. The index spreads the times and the release
// flag over the list.
PlanChange changeOf(int index, int day, int person, PlanChangeKind kind)
{
    PlanChange c;
    c.id = QStringLiteral("c%1").arg(index);
    c.date = QDate(2025, 3, day);
    // Made two days before the day it concerns, but not before 1 March: day 3 gives 1 March, day
    // 14 gives 12 March. Index 10 gives 09:10.
    c.at = QDateTime(QDate(2025, 3, std::max(1, day - 2)), QTime(8 + index % 9, (index * 7) % 60), Qt::UTC);
    c.station = ActivityStation{7, QStringLiteral("Interne 3 – Kardiologie")};
    c.user = ActivityPerson{kPeople[person].id, QString::fromUtf8(kPeople[person].name)};
    c.kind = kind;
    c.actor = ActivityActor{14, QStringLiteral("Sophie Bauer"), ActivityActorRole::StationAdmin};
    // True for index 0, 3, 6 and so on, so the list shows both cases.
    c.afterRelease = index % 3 == 0;
    switch (kind) {
    case PlanChangeKind::Entered:
        c.title = QStringLiteral("Frühdienst eingetragen");
        c.after = duty("F", 6, 14, 450);
        c.deltaMinutes = 450;
        break;
    case PlanChangeKind::Shortened:
        c.title = QStringLiteral("Spätdienst verkürzt");
        c.before = duty("S", 13, 21, 450, "#F0A020");
        c.after = duty("S", 13, 19, 330, "#F0A020");
        // The difference of the work minutes above: 330 - 450.
        c.deltaMinutes = -120;
        break;
    case PlanChangeKind::Deleted:
        c.title = QStringLiteral("Nachtdienst gelöscht");
        c.before = duty("N", 20, 7, 600, "#34519A");
        c.after = freeDay();
        c.deltaMinutes = -600;
        break;
    case PlanChangeKind::Swapped:
        c.title = QStringLiteral("Dienst getauscht");
        c.before = duty("F", 6, 14, 450);
        c.after = duty("S", 13, 21, 450, "#F0A020");
        // The swap has to exist before its members can be set through the arrow; the same holds
        // for timeOff below.
        c.swap = PlanChangeSwap{};
        c.swap->counterpart = ActivityPerson{kPeople[(person + 1) % 6].id, QString::fromUtf8(kPeople[(person + 1) % 6].name)};
        // Stays within March only for days up to 29; stationChanges goes up to 14.
        c.swap->otherDate = QDate(2025, 3, day + 2);
        c.swap->otherBefore = duty("S", 13, 21, 450, "#F0A020");
        c.swap->otherAfter = duty("F", 6, 14, 450);
        c.comment = QStringLiteral("Kinderbetreuung am Nachmittag");
        c.commentBy = c.user;
        break;
    case PlanChangeKind::Vacation:
        c.title = QStringLiteral("Urlaub eingetragen");
        c.before = duty("T", 7, 15, 450);
        c.after = freeDay();
        c.timeOff = PlanChangeTimeOff{};
        c.timeOff->accountLabel = QStringLiteral("Urlaub");
        c.timeOff->vacation = true;
        c.timeOff->from = c.date;
        // Both ends count, so two days later makes the three days below.
        c.timeOff->to = c.date.addDays(2);
        c.timeOff->days = 3;
        break;
    // PlanChangeKind::Changed ends up here: the duty moves by an hour at the same length, so the
    // minutes' difference is left unset.
    default:
        c.title = QStringLiteral("Dienst geändert");
        c.before = duty("T", 7, 15, 450);
        c.after = duty("T", 8, 16, 450);
        break;
    }
    return c;
}

QList<PlanChange> stationChanges()
{
    const PlanChangeKind kinds[] = {PlanChangeKind::Entered, PlanChangeKind::Swapped, PlanChangeKind::Shortened,
                                    PlanChangeKind::Vacation, PlanChangeKind::Deleted, PlanChangeKind::Entered,
                                    PlanChangeKind::Changed};
    QList<PlanChange> changes;
    int index = 0;
    // One to three changes a day: day 3 has one, day 4 two, day 5 three, 24 in all. The index runs
    // on across the days, so kinds and people rotate independently of the date.
    for (int day = 3; day <= 14; day += 1) {
        for (int n = 0; n < 1 + day % 3; ++n, ++index)
            changes << changeOf(index, day, (index * 5) % 6, kinds[index % 7]);
    }
    // The history of the first swap's day, with the swap itself.
    for (PlanChange &change : changes) {
        // The first swap is index 1, on 4 March; the loop stops after it, so no other change gets
        // a history.
        if (change.kind != PlanChangeKind::Swapped)
            continue;
        PlanDayHistoryEntry entered;
        entered.at = QDateTime(QDate(2025, 2, 20), QTime(10, 0), Qt::UTC);
        entered.kind = PlanChangeKind::Entered;
        // The first entry ends with the duty the swap starts from, so the two entries form an
        // unbroken chain.
        entered.after = change.before;
        entered.actor = change.actor;
        entered.phase = PlanStatus::Writing;
        PlanDayHistoryEntry swapped;
        swapped.at = change.at;
        swapped.kind = PlanChangeKind::Swapped;
        swapped.before = change.before;
        swapped.after = change.after;
        swapped.actor = change.actor;
        swapped.afterRelease = change.afterRelease;
        // Links this history entry to the change it belongs to.
        swapped.changeId = change.id;
        change.history = {entered, swapped};
        change.note = QStringLiteral("Mit der Stationsleitung abgesprochen");
        break;
    }
    return changes;
}

Json monthJson(QList<PlanChange> changes, QList<PlanOpenRequest> requests)
{
    PlanChanges month;
    month.month = YearMonth(2025, 3);
    // The statistics have to be taken before the list is moved away in the next statement.
    month.stats = PlanChangeStats::of(changes);
    month.changes = std::move(changes);
    month.openRequests = std::move(requests);
    return month.toJson();
}

} // namespace

void serveActivityLogReplies(AppFixture &app)
{
    const QList<PlanChange> station = stationChanges();
    QList<PlanChange> mine;
    for (const PlanChange &change : station) {
        // The change with the history belongs to neither of the two chosen people. It is added so
        // that openActivityLogChange has something to open in this list too.
        if (change.user.id == kPeople[0].id || change.user.id == kPeople[2].id || !change.history.isEmpty())
            mine << change;
    }
    // An open request that waits for the member's own answer; only the member's reply carries it,
    // the station's has none.
    PlanOpenRequest swap;
    swap.id = QStringLiteral("r1");
    swap.type = PlanOpenRequestType::Swap;
    swap.status = PlanOpenRequestStatus::AwaitingMyAnswer;
    swap.date = QDate(2025, 3, 18);
    swap.swap = PlanOpenSwap{};
    swap.swap->swapId = 31;
    swap.swap->counterpart = ActivityPerson{13, QStringLiteral("Bernd Koller")};
    swap.swap->days = {PlanOpenSwapDay{QDate(2025, 3, 18), duty("F", 6, 14, 450), duty("S", 13, 21, 450, "#F0A020")}};
    app.server().on("GET", QStringLiteral("/api/me/plan-changes"), HttpTestServer::Reply::json(monthJson(mine, {swap})));
    app.server().on("GET", QStringLiteral("/api/stations/:id/plan-changes"),
                    HttpTestServer::Reply::json(monthJson(station, {})));
}

// Switches to the month of the sample data and waits for the screen. The second wait has a
// condition that is never true, so it simply lets 600 ms pass.
void showActivityLogMonth(AppFixture &app)
{
    app.scope().controller(logMonthProvider).set(YearMonth(2025, 3));
    (void)testing_support::waitForWidget(app.window(), QStringLiteral("activity-screen"), 10000);
    (void)testing_support::waitUntil([] { return false; }, 600);
}

// Works on the station table when that is visible, otherwise on the change cards. True only if the
// detail appears within 5 seconds; when no entry has a history nothing is clicked, and that wait
// decides.
bool openActivityLogChange(AppFixture &app)
{
    // The change with a history of its day: the swap.
    if (auto *table = testing_support::findWidget<LogStationTable>(app.window(), QStringLiteral("log-station-table"));
        table && table->isVisible()) {
        QListView *view = table->view();
        const LogStationTableModel *model = table->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const LogStationTableModel::Row &entry = model->row(row);
            // The kind is tested first, because the index into the changes is meant for change
            // rows only.
            if (entry.kind != LogStationTableModel::RowKind::Change || model->changes().at(entry.change).history.isEmpty())
                continue;
            // The row has to be scrolled into view first, as the click goes to its position inside
            // the viewport.
            view->scrollTo(model->index(row));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(row)).center());
            break;
        }
    } else {
        for (LogChangeCard *card : app.window()->findChildren<LogChangeCard *>()) {
            if (card->isVisible() && !card->data().change.history.isEmpty()) {
                // A failed click ends here instead of waiting for a detail that will not come.
                if (!testing_support::click(card))
                    return false;
                break;
            }
        }
    }
    return testing_support::waitForWidget(app.window(), QStringLiteral("log-change-detail"), 5000) != nullptr;
}
