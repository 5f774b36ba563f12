#pragma once

// The writing-order wheel of station 7 on the loopback server: seven members
// in two groups from the anchor January 2026, the preview the server gives
// for it (every group turning by one a month) and the station's members
// with their qualifications.
//
//   testing_support::serveRotationSamples(server);              // GET rotation, preview, members
//   testing_support::serveRotationSamples(server, {.fixed = {{2026, 3}}});

#include "support/http_test_server.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

#include <utility>

namespace testing_support {

struct RotationSampleMember {
    qint64 userId;
    const char *name;
    qint64 group;
    const char *qualification;  // nullptr: none
};

inline const QList<RotationSampleMember> &rotationSampleMembers()
{
    static const QList<RotationSampleMember> members{
        {201, "Eva Berger", 1, "DGKP"},   {204, "Paul Gruber", 1, "DGKP"}, {206, "Julia Steiner", 1, "DGKP"},
        {202, "Max Moser", 2, "PFA"},     {203, "Lena Auer", 2, "PA"},     {205, "Sara Wolf", 2, "PFA"},
        {207, "Tobias Lang", 2, nullptr},
    };
    return members;
}

struct RotationSampleOptions {
    bool groupsEnabled = true;
    QList<std::pair<int, int>> fixed{};  // year and month of writing phases that have begun
    int anchorYear = 2026;
    int anchorMonth = 1;
};

inline Json rotationSampleJson(const RotationSampleOptions &options = {})
{
    Json members = Json::array();
    qint64 position = 1;
    for (const RotationSampleMember &m : rotationSampleMembers())
        members.push_back({{"userId", m.userId}, {"displayName", m.name}, {"position", position++}, {"group", m.group}});
    Json months = Json::array();
    for (const auto &[year, month] : options.fixed)
        months.push_back({{"year", year}, {"month", month}, {"fixed", true}});
    return {{"stationId", 7},
            {"anchorYear", options.anchorYear},
            {"anchorMonth", options.anchorMonth},
            {"members", members},
            {"groupsEnabled", options.groupsEnabled},
            {"groups", Json::array({{{"group", 1}, {"name", "DGKP"}, {"qualifications", Json::array({"DGKP"})}},
                                    {{"group", 2}, {"name", "PFA / PA"},
                                     {"qualifications", Json::array({"PFA", "PA", "STUDENT", "OTHER"})}}})},
            {"writingMonths", months}};
}

// The server's preview of the sample wheel from fromYear-fromMonth on.
inline Json rotationSamplePreviewJson(int fromYear, int fromMonth, int count, const RotationSampleOptions &options = {})
{
    const auto person = [](const RotationSampleMember &m) { return Json{{"id", m.userId}, {"displayName", m.name}}; };
    const auto turned = [](const QList<RotationSampleMember> &wheel, qint64 distance) {
        QList<RotationSampleMember> order;
        const qint64 n = wheel.size();
        for (qint64 i = 0; i < n; ++i)
            order.append(wheel.at(((distance % n + n) % n + i) % n));
        return order;
    };
    Json months = Json::array();
    const qint64 anchor = qint64(options.anchorYear) * 12 + options.anchorMonth;
    for (int i = 0; i < count; ++i) {
        const qint64 number = qint64(fromYear) * 12 + fromMonth + i;
        const qint64 year = (number - 1) / 12;
        const qint64 month = (number - 1) % 12 + 1;
        bool fixed = false;
        for (const auto &[y, m] : options.fixed)
            fixed = fixed || (y == year && m == month);
        Json order = Json::array();
        Json groups = Json::array();
        if (options.groupsEnabled) {
            for (const auto &[group, name] : {std::pair<qint64, const char *>{1, "DGKP"}, {2, "PFA / PA"}}) {
                QList<RotationSampleMember> wheel;
                for (const RotationSampleMember &m : rotationSampleMembers()) {
                    if (m.group == group)
                        wheel.append(m);
                }
                Json groupOrder = Json::array();
                for (const RotationSampleMember &m : turned(wheel, number - anchor)) {
                    groupOrder.push_back(person(m));
                    order.push_back(person(m));
                }
                groups.push_back({{"group", group}, {"name", name}, {"firstWriter", groupOrder.front()},
                                  {"order", groupOrder}});
            }
        } else {
            for (const RotationSampleMember &m : turned(rotationSampleMembers(), number - anchor))
                order.push_back(person(m));
        }
        months.push_back({{"year", year}, {"month", month}, {"firstWriter", order.front()}, {"order", order},
                          {"fixed", fixed}, {"groups", groups}});
    }
    return months;
}

inline Json rotationSampleStationMembersJson()
{
    Json members = Json::array();
    for (const RotationSampleMember &m : rotationSampleMembers()) {
        Json member = {{"userId", m.userId}, {"displayName", m.name}, {"role", "EMPLOYEE"}};
        if (m.qualification)
            member["qualification"] = m.qualification;
        members.push_back(member);
    }
    return members;
}

inline void serveRotationSamples(HttpTestServer &server, const RotationSampleOptions &options = {})
{
    using Reply = HttpTestServer::Reply;
    server.on("GET", QStringLiteral("/api/stations/7/rotation"), Reply::json(rotationSampleJson(options)));
    server.on("GET", QStringLiteral("/api/stations/7/rotation/preview"), [options](const HttpTestServer::Request &r) {
        return Reply::json(rotationSamplePreviewJson(r.queryValue(QStringLiteral("fromYear")).toInt(),
                                                     r.queryValue(QStringLiteral("fromMonth")).toInt(),
                                                     r.queryValue(QStringLiteral("months")).toInt(), options));
    });
    server.on("GET", QStringLiteral("/api/stations/7/members"), Reply::json(rotationSampleStationMembersJson()));
}

} // namespace testing_support
