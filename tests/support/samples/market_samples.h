#pragma once

// Small market records for the market tests and the screenshot tool: offers
// of a shift type or an own time, applicants with a check, the member's own
// part.

#include "core/models/market_models.h"
#include "core/models/me_models.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace market_samples {

inline constexpr qint64 kStation = 7;

inline MarketShiftDto earlyShift()
{
    MarketShiftDto shift;
    shift.shiftTypeId = 1;
    shift.code = QStringLiteral("F");
    shift.name = QStringLiteral("Frühdienst");
    shift.description = QStringLiteral("Frühdienst 07:00–13:30");
    shift.color = QStringLiteral("#1E7FE6");
    shift.category = ShiftCategory::Day;
    shift.start = LocalTime(7, 0);
    shift.end = LocalTime(13, 30);
    shift.breakMinutes = 30;
    shift.workMinutes = 360;
    return shift;
}

inline MarketShiftDto ownTime(qint64 workMinutes)
{
    MarketShiftDto shift;
    shift.custom = true;
    shift.name = QStringLiteral("Eigene Zeit");
    shift.description = QStringLiteral("Eigene Zeit 09:00–12:00");
    shift.category = ShiftCategory::Day;
    shift.start = LocalTime(9, 0);
    shift.end = LocalTime(12, 0);
    shift.workMinutes = workMinutes;
    return shift;
}

inline UserRef person(qint64 id, const QString &name, std::optional<Gender> gender = std::nullopt)
{
    UserRef ref;
    ref.id = id;
    ref.displayName = name;
    ref.gender = gender;
    return ref;
}

inline MarketCheckDto check(MarketCheckResult result, const QString &summary = {}, QStringList blockers = {})
{
    MarketCheckDto c;
    c.result = result;
    c.summary = summary;
    c.blockers = std::move(blockers);
    return c;
}

inline MarketApplicantDto applicant(qint64 userId, const QString &name, MarketApplicationStatus status,
                                    std::optional<MarketCheckDto> check = std::nullopt)
{
    MarketApplicantDto a;
    a.applicationId = 500 + userId;
    a.user = person(userId, name);
    a.status = status;
    a.appliedAt = QDateTime(QDate(2025, 3, 3), QTime(9, 15), Qt::LocalTime);
    a.check = std::move(check);
    return a;
}

inline MarketOfferDto offer(qint64 id, QDate date, MarketOfferStatus status = MarketOfferStatus::Open)
{
    MarketOfferDto o;
    o.id = id;
    o.stationId = kStation;
    o.stationName = QStringLiteral("Chirurgie 2");
    o.date = date;
    o.status = status;
    o.shift = earlyShift();
    o.createdBy = person(1, QStringLiteral("Petra Lang"));
    o.createdAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::LocalTime);
    return o;
}

// An open offer for a member: may apply, no application yet.
inline MarketOfferDto memberOffer(qint64 id, QDate date = QDate(2025, 3, 12))
{
    MarketOfferDto o = offer(id, date);
    MarketMineDto mine;
    mine.canApply = true;
    o.mine = mine;
    return o;
}

// An open offer the viewer decides on.
inline MarketOfferDto leadOffer(qint64 id, QList<MarketApplicantDto> applicants = {},
                                QDate date = QDate(2025, 3, 12))
{
    MarketOfferDto o = offer(id, date);
    o.canManage = true;
    o.applicants = std::move(applicants);
    return o;
}

// A signed-in member (or the station's lead) of the station.
inline Session session(bool lead = false, qint64 station = kStation, const QString &stationName = QStringLiteral("Chirurgie 2"))
{
    Session s;
    s.user.id = 100;
    s.user.displayName = QStringLiteral("Anna Huber");
    MeOrganization organization;
    organization.organizationId = 3;
    organization.status = MembershipStatus::Active;
    organization.role = OrgRole::Member;
    s.organization = organization;
    s.station = StationChoice{station, stationName, lead ? StationRole::StationAdmin : StationRole::Employee};
    return s;
}

// The session a test sets and changes; the session and the station providers are overridden to follow it.
class TestSession final : public Controller<std::optional<Session>> {
public:
    std::optional<Session> build(Ref &) override { return session(); }
    void set(std::optional<Session> value) { setState(std::move(value)); }
};
inline const ControllerProvider<TestSession> testSessionProvider(QStringLiteral("testSession"));

} // namespace market_samples
