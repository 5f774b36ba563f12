#pragma once

// The route table: every location of the program, its parameters and query
// keys, the shell branch it belongs to, and the builders of the paths other
// screens navigate to.
//
//   const RoutePage page = matchRoute(QStringLiteral("/my-shifts/day/2025-03-01"));
//   page.id;      // RouteId::MyShiftDay
//   page.date;    // 1 March 2025
//   AppRoutes::planHistory(7, 2025, 3);   // "/plan/7/2025/3/history"
//
// Matching never fails: a location without a route, or with a malformed
// parameter, gives RouteId::NotFound.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <optional>

enum class RouteId {
    Splash,
    Offline,
    Server,
    Login,
    PasswordLogin,
    Register,
    Verify,
    LoginCodeWelcome,
    Onboarding,
    Pending,
    Plan,
    PlanHistory,
    MyShifts,
    SwapDetail,
    MyShiftDay,
    Accounts,
    AccountEntries,
    MyTimeOff,
    Admin,
    AdminSection,
    StaffingCalculator,
    Settings,
    NotificationSettings,
    AppSettings,
    Notifications,
    Log,
    Market,
    NotFound,
};

// The sign-in page's modes chosen by the query "tab".
enum class LoginTab { Link, Password, Code };
// The tab of my shifts chosen by the query "tab".
enum class MyShiftsTab { Shifts, Swaps };

inline constexpr int kShellBranchCount = 8;
inline constexpr auto kInitialLocation = "/plan";

// One matched location with its parameters read.
struct RoutePage {
    RouteId id = RouteId::NotFound;
    QString location;           // as asked for, query included
    QString path;               // without the query
    int branch = -1;            // the shell branch, -1 for pages outside the shell
    QHash<QString, QString> params;
    QUrlQuery query;

    // Read parameters; each is set only for the routes that carry it.
    std::optional<qint64> stationId;
    std::optional<int> year;
    std::optional<int> month;
    std::optional<qint64> swapId;
    std::optional<QDate> date;
    std::optional<qint64> accountTypeId;
    std::optional<qint64> requestId;
    QString section;
    std::optional<QString> tab;
    LoginTab loginTab = LoginTab::Link;
    std::optional<MyShiftsTab> myShiftsTab;

    [[nodiscard]] bool isShellPage() const { return branch >= 0; }
    // The page key of the navigator: equal keys show the same page.
    [[nodiscard]] QString key() const { return location; }
};

[[nodiscard]] RoutePage matchRoute(const QString &location);

// The header of a route's page while it has no screen of its own: its title
// and whether the header carries the station switcher.
struct RouteTitle {
    QString text;
    bool stationSwitcher = false;
};
// From the table beside the routes; none for the pages without a header
// (the sign-in road).
[[nodiscard]] std::optional<RouteTitle> routeTitle(RouteId id);
// The location's path without its query and fragment.
[[nodiscard]] QString locationPath(const QString &location);

// The page stack that going to the location builds: the location's parent
// routes first (e.g. "/admin", "/admin/staffing", "/admin/staffing/calculator").
[[nodiscard]] QStringList routeStack(const QString &location);

// The first page of each shell branch.
[[nodiscard]] QString branchRootPath(int branch);

// A path parameter read as a whole number; absent or malformed gives none.
[[nodiscard]] std::optional<qint64> intParameter(const QHash<QString, QString> &params, const QString &name);
// "YYYY-MM-DD" exactly, and a real calendar day; otherwise none.
[[nodiscard]] std::optional<QDate> parseRouteDate(const QString &text);

namespace AppRoutes {
[[nodiscard]] QString planHistory(qint64 stationId, int year, int month);
[[nodiscard]] QString myShiftsDay(const QDate &date);
[[nodiscard]] QString myShiftDay(const QDate &date);
[[nodiscard]] QString swapDetail(qint64 swapId);
[[nodiscard]] QString accountEntries(qint64 accountTypeId);
[[nodiscard]] QString myTimeOffRequest(qint64 requestId);
// The member's time-off requests of one account: "/accounts/time-off?account=<id>".
[[nodiscard]] QString myTimeOffOfAccount(qint64 accountTypeId);
[[nodiscard]] QString adminSection(const QString &sectionId);
} // namespace AppRoutes
