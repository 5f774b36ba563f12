#pragma once

// Sample data of the administration sections for tools and end-to-end
// pictures: the shift types of station 7 (day, early, a night type with two
// catalogue warnings, vacation, training, free and a deactivated late
// type), the stations of organisation 3 (one admin, two admins, none) and
// the organisation's account types.
//
//   serveAdminSamples(app.server());   // after signIn(), whose station list it replaces

#include "core/models/json_fwd.h"

class HttpTestServer;

namespace testing_support {

[[nodiscard]] Json sampleShiftTypes();
[[nodiscard]] Json sampleStations();
[[nodiscard]] Json sampleAccountTypes();
// GET routes of the three lists.
void serveAdminSamples(HttpTestServer &server);

} // namespace testing_support
