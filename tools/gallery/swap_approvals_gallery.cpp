/*
 * Renders the swap approvals section into images, with a fixed set of sample swaps served by a
 * local HTTP server. Backend turns stationSwaps() into the server's reply and overrides the
 * client, the clock and the session in its scope. The render function fixes the time zone, shows
 * the section, waits for the first card, switches the tab and, for the detail page, clicks a row.
 * Each step relies on the one before: a tab is chosen only after loading, and a row can be clicked
 * only once it is laid out. A wait that times out gives a null image.
 */
#include "gallery/swap_approvals_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/me_models.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "features/admin/swaps/swap_approvals_section.h"
#include "features/admin/swaps/swap_done_view.h"

#include "support/http_test_server.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Monday 3 February 2025, 10:00 in Vienna.
const QDateTime kNow(QDate(2025, 2, 3), QTime(9, 0), Qt::UTC);

// The category is derived from the code: exactly "N" is a night duty, everything else counts as
// day. The work minutes are passed in and not computed from the times.
SwapShiftDto duty(const QString &code, const QString &name, LocalTime start, LocalTime end, qint64 minutes,
                  const QString &color)
{
    SwapShiftDto shift;
    shift.shiftTypeId = 1;
    shift.code = code;
    shift.custom = false;
    shift.name = name;
    shift.startTime = start;
    shift.endTime = end;
    shift.color = color;
    shift.category = code == u"N" ? ShiftCategory::Night : ShiftCategory::Day;
    shift.workMinutes = minutes;
    return shift;
}

SwapShiftDto early() { return duty(u"F"_s, u"Frühdienst"_s, LocalTime(6, 45), LocalTime(14, 45), 480, u"#1E7FE6"_s); }
SwapShiftDto late() { return duty(u"S"_s, u"Spätdienst"_s, LocalTime(12, 45), LocalTime(20, 45), 480, u"#F59E0B"_s); }
// The end is earlier than the start, so the duty runs into the next day: 20:30 to 7:00 is 630
// minutes, of which 600 count as work.
SwapShiftDto night() { return duty(u"N"_s, u"Nachtdienst"_s, LocalTime(20, 30), LocalTime(7, 0), 600, u"#5B4FC7"_s); }

UserRef person(qint64 id, const QString &name)
{
    UserRef ref;
    ref.id = id;
    ref.displayName = name;
    return ref;
}

// Sets what the sample swaps have in common. Answer, decision and application times as well as
// permissions keep their defaults; stationSwaps() adds those that fit the status.
SwapRequestDto swap(qint64 id, SwapStatus status, QDateTime created, UserRef requester, UserRef target,
                    QList<SwapItemDto> items)
{
    SwapRequestDto s;
    s.id = id;
    s.planId = 901;
    s.stationId = 7;
    s.stationName = u"Interne 3"_s;
    s.year = 2025;
    s.month = 2;
    s.type = SwapType::Swap;
    s.status = status;
    s.requester = std::move(requester);
    s.target = std::move(target);
    s.items = std::move(items);
    s.requiresApproval = true;
    s.createdAt = created;
    return s;
}

// All times are offsets from kNow, so they keep their distance to the overridden clock if kNow
// moves. The ids 61 and 64 are looked up by the render function through widget and row names.
QList<SwapRequestDto> stationSwaps()
{
    const UserRef anna = person(11, u"Anna Huber"_s);
    const UserRef bernd = person(12, u"Bernd Maier"_s);
    const UserRef clara = person(13, u"Clara Lechner"_s);
    const UserRef david = person(14, u"David Steiner"_s);
    const UserRef lead = person(9, u"Maria Leitner"_s);
    const QDate d(2025, 2, 10);
    QList<SwapRequestDto> list;

    // The second item has a shift on one side only. It falls on 11 February, the Tuesday that the
    // message speaks of.
    SwapRequestDto review = swap(61, SwapStatus::AwaitingApproval, kNow.addSecs(-26 * 3600), anna, bernd,
                                 {{d, early(), night()}, {d.addDays(1), early(), std::nullopt}});
    review.respondedAt = kNow.addSecs(-3 * 3600);
    review.message = u"Ich hätte am Dienstag einen Arzttermin – passt dir der Tausch?"_s;
    review.responseComment = u"Passt, gern."_s;
    review.permissions.approve = true;
    review.permissions.reject = true;
    list << review;

    // Carries a violation in its preview findings, so it shows a request that can be approved but
    // has a warning attached. The text fits the sample duties: late ends at 20:45 and early starts
    // at 6:45, which leaves 10 hours.
    SwapRequestDto clean = swap(62, SwapStatus::AwaitingApproval, kNow.addSecs(-5 * 3600), clara, david,
                                {{d.addDays(3), late(), early()}});
    clean.respondedAt = kNow.addSecs(-3600);
    clean.permissions.approve = true;
    clean.permissions.reject = true;
    Finding finding;
    finding.ruleId = u"REST_TIME"_s;
    finding.severity = Severity::Violation;
    finding.userId = 14;
    finding.date = d.addDays(3);
    finding.title = u"Ruhezeit unterschritten"_s;
    finding.message = u"Zwischen Spät- und Frühdienst liegen nur 10 Stunden."_s;
    clean.previewFindings = {finding};
    list << clean;

    // Still waits for the other person's answer, so it has neither a response time nor permissions
    // to approve or reject.
    SwapRequestDto waiting = swap(63, SwapStatus::Pending, kNow.addSecs(-7200), david, anna, {{d.addDays(5), night(), late()}});
    waiting.message = u"Würdest du tauschen?"_s;
    list << waiting;

    // The times run in order: created 30 minutes ago, answered 25 and decided and applied 20
    // minutes ago. This is the swap whose detail the last page opens.
    SwapRequestDto applied = swap(64, SwapStatus::Applied, kNow.addSecs(-1800), bernd, clara, {{d.addDays(2), early(), late()}});
    applied.respondedAt = kNow.addSecs(-1500);
    applied.decidedAt = kNow.addSecs(-1200);
    applied.decidedBy = lead;
    applied.appliedAt = kNow.addSecs(-1200);
    applied.message = u"Danke dir!"_s;
    applied.decisionComment = u"Freigegeben."_s;
    list << applied;

    SwapRequestDto declined = swap(65, SwapStatus::Declined, kNow.addSecs(-9 * 3600), anna, david, {{d.addDays(4), early(), night()}});
    declined.respondedAt = kNow.addSecs(-8 * 3600);
    declined.responseComment = u"Da bin ich leider auf Urlaub."_s;
    list << declined;

    // The two duties differ in length, 480 against 600 minutes, so this swap leaves a difference
    // of 120 minutes.
    SwapRequestDto uneven = swap(66, SwapStatus::Applied, kNow.addSecs(-30 * 3600), clara, anna, {{d.addDays(6), early(), night()}});
    uneven.respondedAt = kNow.addSecs(-29 * 3600);
    list << uneven;

    SwapRequestDto withdrawn = swap(67, SwapStatus::Cancelled, kNow.addDays(-4), david, bernd, {{d.addDays(8), late(), late()}});
    list << withdrawn;

    SwapRequestDto rejected = swap(68, SwapStatus::Rejected, kNow.addDays(-12), bernd, anna, {{d.addDays(-5), night(), early()}});
    rejected.respondedAt = kNow.addDays(-12).addSecs(3600);
    rejected.decidedAt = kNow.addDays(-11);
    rejected.decidedBy = lead;
    rejected.decisionComment = u"Die Nachtbesetzung wäre zu knapp."_s;
    list << rejected;
    return list;
}

// The server is declared first, so the scope with its client is destroyed before it. The
// constructor registers the reply and all overrides before a widget can ask for them.
struct Backend {
    HttpTestServer server;
    ProviderScope scope;

    Backend()
    {
        Json array = Json::array();
        for (const SwapRequestDto &s : stationSwaps())
            array.push_back(s.toJson());
        server.on("GET", u"/api/stations/:id/swaps"_s, HttpTestServer::Reply::json(array));
        scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
        scope.overrideWithValue(clockProvider, ProgramClock([] { return kNow; }));
        // The user is an ordinary member of the organization but administrator of station 7, the
        // station that the section is opened for. Id 9 is also the person who decided the finished
        // swaps.
        Session session;
        session.user.id = 9;
        session.user.displayName = u"Maria Leitner"_s;
        MeOrganization organization;
        organization.organizationId = 3;
        organization.status = MembershipStatus::Active;
        organization.role = OrgRole::Member;
        session.organization = organization;
        session.station = StationChoice{7, u"Interne 3"_s, StationRole::StationAdmin};
        scope.overrideWithValue(sessionProvider, std::optional<Session>(session));
    }
};

// Runs the event loop for at least 300 ms: the condition never becomes true, so the wait always
// lasts its full time.
void settle()
{
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    Q_UNUSED(testing_support::waitUntil([] { return false; }, 300));
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
}

} // namespace

QStringList swapApprovalsGalleryPages()
{
    return {u"admin-swaps-review"_s, u"admin-swaps-waiting"_s, u"admin-swaps-done"_s, u"admin-swaps-done-detail"_s};
}

QImage renderSwapApprovalsGalleryPage(const QString &page, QSize windowSize)
{
    using namespace testing_support;
    if (!swapApprovalsGalleryPages().contains(page))
        return {};
    // Set before the section is built, so local times do not depend on the machine's zone; tzset()
    // makes the C library read the variable again. The 9:00 UTC of kNow then reads as 10:00.
    qputenv("TZ", "Europe/Vienna");
    tzset();
    Backend backend;
    QWidget window;
    window.resize(windowSize);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *section = new SwapApprovalsSection(backend.scope, 7);
    column->addWidget(section);
    window.show();
    // The card belongs to the tab that is open at the start, so the wait has to come before a tab
    // is switched.
    if (!waitForWidget(&window, u"swap-card-61"_s, 10000))
        return {};
    if (page == u"admin-swaps-waiting"_s)
        section->selectTab(SwapTab::Waiting);
    else if (page.startsWith(u"admin-swaps-done"_s))
        section->selectTab(SwapTab::Done);
    settle();
    if (page == u"admin-swaps-done-detail"_s) {
        SwapDoneView *done = section->doneView();
        if (!done)
            return {};
        // The rectangle is empty if the row is not there or not laid out, hence the settle()
        // before. The row is no widget of its own, so the click goes to the list's viewport at the
        // row's centre.
        const QRect row = done->rectForKey(u"swap-done-64"_s);
        if (row.isEmpty())
            return {};
        QTest::mouseClick(done->listView()->viewport(), Qt::LeftButton, {}, row.center());
        // Only the narrow layout opens a separate detail widget that has to be waited for; the
        // wide one just needs the settle() below.
        if (!done->isWide() && !waitForWidget(&window, u"swap-done-detail-64"_s, 5000))
            return {};
        settle();
    }
    return window.grab().toImage();
}

void registerSwapApprovalsGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, swapApprovalsGalleryPages(), renderSwapApprovalsGalleryPage);
}
