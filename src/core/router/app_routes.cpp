/*
 * Resolves a location string to a typed page by scanning one constant table of patterns, and
 * builds such strings for callers. The location is cut into path and query, the decoded path is
 * split into segments, and the first pattern that fits supplies the id, the shell branch and the
 * captured texts. Those texts and the query keys are then converted into typed fields, and a path
 * parameter that does not convert turns the page into the not-found page. The same table yields
 * the parent pages beneath a location and the root of a branch. The tables are constant, so calls
 * may come in any order.
 */
#include "core/router/app_routes.h"

#include <QRegularExpression>
#include <QUrl>

#include <array>
#include <limits>

namespace {

// A pattern segment that starts with ':' captures whatever stands in its place under that name;
// the others must be equal to the location's segment, case included.
struct RouteDef {
    const char *pattern;
    RouteId id;
    // Index of the shell branch, or -1 for a page outside the shell.
    int branch;
    // Must repeat the parent's pattern text exactly, because routeByPattern finds it by comparing
    // strings. Its parameter names must also occur in this pattern, since fillPattern takes their
    // values from the child's captures.
    const char *parent; // the pattern of the route this one is declared under, or null
};

// Declaration order is match order; children follow their parent.
constexpr std::array<RouteDef, 27> kRouteDefs = {{
    {"/splash", RouteId::Splash, -1, nullptr},
    {"/offline", RouteId::Offline, -1, nullptr},
    {"/server", RouteId::Server, -1, nullptr},
    {"/login", RouteId::Login, -1, nullptr},
    {"/password-login", RouteId::PasswordLogin, -1, nullptr},
    {"/register", RouteId::Register, -1, nullptr},
    {"/verify", RouteId::Verify, -1, nullptr},
    {"/login-code/welcome", RouteId::LoginCodeWelcome, -1, nullptr},
    {"/onboarding", RouteId::Onboarding, -1, nullptr},
    {"/pending", RouteId::Pending, -1, nullptr},
    {"/plan", RouteId::Plan, 0, nullptr},
    {"/plan/:stationId/:year/:month/history", RouteId::PlanHistory, 0, "/plan"},
    {"/my-shifts", RouteId::MyShifts, 1, nullptr},
    {"/my-shifts/swaps/:swapId", RouteId::SwapDetail, 1, "/my-shifts"},
    {"/my-shifts/day/:date", RouteId::MyShiftDay, 1, "/my-shifts"},
    {"/accounts", RouteId::Accounts, 2, nullptr},
    {"/accounts/entries/:accountTypeId", RouteId::AccountEntries, 2, "/accounts"},
    {"/accounts/time-off", RouteId::MyTimeOff, 2, "/accounts"},
    {"/admin", RouteId::Admin, 3, nullptr},
    {"/admin/:section", RouteId::AdminSection, 3, "/admin"},
    {"/admin/:section/calculator", RouteId::StaffingCalculator, 3, "/admin/:section"},
    {"/settings", RouteId::Settings, 4, nullptr},
    {"/settings/notifications", RouteId::NotificationSettings, 4, "/settings"},
    {"/settings/app", RouteId::AppSettings, 4, "/settings"},
    {"/notifications", RouteId::Notifications, 5, nullptr},
    {"/log", RouteId::Log, 6, nullptr},
    {"/market", RouteId::Market, 7, nullptr},
}};

struct RouteTitleDef {
    RouteId id;
    const char *title; // UTF-8
    bool stationSwitcher;
};

// The headers of the pages inside the shell, for the placeholder of a route
// whose screen is not registered.
constexpr RouteTitleDef kRouteTitleDefs[] = {
    {RouteId::Plan, "Dienstplan", true},
    {RouteId::PlanHistory, "Verlauf", true},
    {RouteId::MyShifts, "Meine Dienste", true},
    {RouteId::SwapDetail, "Tausch", false},
    {RouteId::MyShiftDay, "Mein Tag", false},
    {RouteId::Accounts, "Konten", true},
    {RouteId::AccountEntries, "Konto", false},
    {RouteId::MyTimeOff, "Meine Anträge", false},
    {RouteId::Admin, "Verwaltung", true},
    {RouteId::AdminSection, "Verwaltung", true},
    {RouteId::StaffingCalculator, "Besetzungsrechner", true},
    {RouteId::Settings, "Einstellungen", false},
    {RouteId::NotificationSettings, "Benachrichtigungen", false},
    {RouteId::AppSettings, "App-Einstellungen", false},
    {RouteId::Notifications, "Mitteilungen", false},
    {RouteId::Log, "Log", true},
    {RouteId::Market, "Forum", true},
};

// Runs at compile time: a route with a branch of 0 or more but no row in kRouteTitleDefs stops the
// build. Routes with branch -1 count as titled from the start and need no row.
constexpr bool everyShellRouteHasATitle()
{
    for (const RouteDef &route : kRouteDefs) {
        bool titled = route.branch < 0;
        for (const RouteTitleDef &title : kRouteTitleDefs)
            titled = titled || title.id == route.id;
        if (!titled)
            return false;
    }
    return true;
}
static_assert(everyShellRouteHasATitle(), "a page inside the shell needs a title for its placeholder");

// Segments of a path; a single trailing slash is ignored, other empty segments are kept
// so that they match nothing.
QStringList pathSegments(const QString &path)
{
    QString trimmed = path;
    // Exactly one slash goes: "/plan/" becomes "/plan", while "/plan//" keeps an empty last
    // segment and so finds no route. The size check leaves a bare "/" whole for the test below.
    if (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    // The root and a text without a leading slash give no segments, which findRoute answers with
    // no route.
    if (!trimmed.startsWith(QLatin1Char('/')) || trimmed == QStringLiteral("/"))
        return {};
    return trimmed.mid(1).split(QLatin1Char('/'));
}

// Compares segment by segment and needs equal counts, so a pattern never matches just the
// beginning of a longer path. "/my-shifts/swaps/:swapId" against my-shifts, swaps, 12 captures
// swapId = "12".
bool matchPattern(const QString &pattern, const QStringList &segments, QHash<QString, QString> *params)
{
    const QStringList parts = pattern.mid(1).split(QLatin1Char('/'));
    if (parts.size() != segments.size())
        return false;
    // Collected apart from params, so a pattern that fails halfway leaves the caller's hash
    // untouched.
    QHash<QString, QString> captured;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        const QString &segment = segments.at(i);
        // Checked before the parameter case, or "/admin//calculator" would capture an empty
        // section.
        if (segment.isEmpty())
            return false;
        if (part.startsWith(QLatin1Char(':')))
            captured.insert(part.mid(1), segment);
        else if (part != segment)
            return false;
    }
    if (params)
        *params = captured;
    return true;
}

// The first fit wins, so a fixed path has to be declared before a parameter pattern of the same
// length: an "/admin/export" placed after "/admin/:section" would be read as a section.
const RouteDef *findRoute(const QStringList &segments, QHash<QString, QString> *params)
{
    if (segments.isEmpty())
        return nullptr;
    for (const RouteDef &def : kRouteDefs) {
        if (matchPattern(QString::fromLatin1(def.pattern), segments, params))
            return &def;
    }
    return nullptr;
}

const RouteDef *routeByPattern(const char *pattern)
{
    // Compares the text, not the pointers: equal string literals need not share an address.
    for (const RouteDef &def : kRouteDefs) {
        if (qstrcmp(def.pattern, pattern) == 0)
            return &def;
    }
    return nullptr;
}

// The pattern with its parameters filled in.
QString fillPattern(const char *pattern, const QHash<QString, QString> &params)
{
    // Dropping the leading slash first avoids an empty first part; it is put back when the parts
    // are joined. With section = "staffing", "/admin/:section" becomes "/admin/staffing".
    QStringList parts = QString::fromLatin1(pattern).mid(1).split(QLatin1Char('/'));
    for (QString &part : parts) {
        if (part.startsWith(QLatin1Char(':')))
            part = params.value(part.mid(1));
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// An absent key gives an empty string, the same as a key without a value; where the difference
// matters, ask hasQueryItem first.
QString queryValue(const QUrlQuery &query, const QString &key)
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

std::optional<qint64> parseWholeNumber(const QString &text)
{
    // Stricter than toLongLong, which also accepts leading spaces.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!wholeNumber.match(text).hasMatch())
        return std::nullopt;
    // Digits alone are not enough: 9223372036854775808 passes the pattern but exceeds qint64, and
    // ok turns it into none.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Zero-padded to the form parseRouteDate demands: 1 March 2025 gives "2025-03-01", where
// "2025-3-1" would be refused on the way back.
QString paddedDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Reads the parameters of a matched route; false when the page is the not-found page.
bool readParameters(RoutePage &page)
{
    switch (page.id) {
    case RouteId::Login: {
        const QString tab = queryValue(page.query, QStringLiteral("tab"));
        // A missing or unknown tab falls back to the link mode rather than failing the page.
        page.loginTab = tab == QStringLiteral("password") ? LoginTab::Password
                        : tab == QStringLiteral("code")   ? LoginTab::Code
                                                          : LoginTab::Link;
        return true;
    }
    case RouteId::PlanHistory: {
        page.stationId = intParameter(page.params, QStringLiteral("stationId"));
        const auto year = intParameter(page.params, QStringLiteral("year"));
        const auto month = intParameter(page.params, QStringLiteral("month"));
        // All three path parameters are required, so "/plan/7/2025/13/history" is refused for its
        // month. The optionals are tested before they are dereferenced.
        if (!page.stationId || !year || !month || *month < 1 || *month > 12)
            return false;
        // The value is still 64 bits wide here; without this range check the cast to int could
        // change the year.
        if (*year < std::numeric_limits<int>::min() || *year > std::numeric_limits<int>::max())
            return false;
        page.year = int(*year);
        page.month = int(*month);
        return true;
    }
    case RouteId::MyShifts: {
        const QString tab = queryValue(page.query, QStringLiteral("tab"));
        // Any other value leaves myShiftsTab unset, which keeps "no tab asked for" apart from an
        // explicit "shifts".
        if (tab == QStringLiteral("swaps"))
            page.myShiftsTab = MyShiftsTab::Swaps;
        else if (tab == QStringLiteral("shifts"))
            page.myShiftsTab = MyShiftsTab::Shifts;
        // From the query, so a malformed date only leaves the field empty; the same text in the
        // day route's path refuses the page.
        page.date = parseRouteDate(queryValue(page.query, QStringLiteral("date")));
        return true;
    }
    case RouteId::SwapDetail:
        page.swapId = intParameter(page.params, QStringLiteral("swapId"));
        return page.swapId.has_value();
    case RouteId::MyShiftDay:
        page.date = parseRouteDate(page.params.value(QStringLiteral("date")));
        return page.date.has_value();
    case RouteId::AccountEntries:
        page.accountTypeId = intParameter(page.params, QStringLiteral("accountTypeId"));
        return page.accountTypeId.has_value();
    // Both keys are optional and read independently; a malformed number counts as absent.
    case RouteId::MyTimeOff:
        page.requestId = parseWholeNumber(queryValue(page.query, QStringLiteral("request")));
        page.accountTypeId = parseWholeNumber(queryValue(page.query, QStringLiteral("account")));
        return true;
    case RouteId::AdminSection: {
        // Which ids name a section is the administration's to say: its page
        // shows the not-found page for any other.
        page.section = page.params.value(QStringLiteral("section"));
        // This section has a fixed tab, and a tab in the query is ignored.
        if (page.section == QStringLiteral("accrual-rules"))
            page.tab = QStringLiteral("gutschriften");
        else if (page.query.hasQueryItem(QStringLiteral("tab")))
            page.tab = queryValue(page.query, QStringLiteral("tab"));
        return true;
    }
    // The pattern accepts any section, but only "/admin/staffing/calculator" is a page.
    case RouteId::StaffingCalculator:
        page.section = page.params.value(QStringLiteral("section"));
        return page.section == QStringLiteral("staffing");
    default:
        return true;
    }
}

} // namespace

// Cuts at whichever of '?' and '#' comes first: in "/plan#a?b" the '?' belongs to the fragment,
// and the result is "/plan".
QString locationPath(const QString &location)
{
    qsizetype end = location.size();
    const qsizetype query = location.indexOf(QLatin1Char('?'));
    const qsizetype fragment = location.indexOf(QLatin1Char('#'));
    if (query >= 0)
        end = query;
    if (fragment >= 0 && fragment < end)
        end = fragment;
    return location.left(end);
}

RoutePage matchRoute(const QString &location)
{
    RoutePage page;
    page.location = location;
    page.path = locationPath(location);
    const qsizetype queryStart = location.indexOf(QLatin1Char('?'));
    if (queryStart >= 0) {
        QString query = location.mid(queryStart + 1);
        const qsizetype fragment = query.indexOf(QLatin1Char('#'));
        if (fragment >= 0)
            query.truncate(fragment);
        page.query = QUrlQuery(query);
    }
    // Matching and the captured parameters use the decoded path, while page.path keeps the text as
    // it was given.
    const RouteDef *def = findRoute(pathSegments(QUrl::fromPercentEncoding(page.path.toUtf8())), &page.params);
    // The page still has its defaults here: NotFound and branch -1.
    if (!def)
        return page;
    page.id = def->id;
    page.branch = def->branch;
    // Only the id is replaced. The branch stays, so a malformed history path is a not-found page
    // inside the shell, in branch 0.
    if (!readParameters(page))
        page.id = RouteId::NotFound;
    return page;
}

std::optional<RouteTitle> routeTitle(RouteId id)
{
    for (const RouteTitleDef &def : kRouteTitleDefs) {
        if (def.id == id)
            return RouteTitle{QString::fromUtf8(def.title), def.stationSwitcher};
    }
    return std::nullopt;
}

QStringList routeStack(const QString &location)
{
    QHash<QString, QString> params;
    const RouteDef *def = findRoute(pathSegments(QUrl::fromPercentEncoding(locationPath(location).toUtf8())), &params);
    // The location itself stays on top unchanged, query included; an unknown one forms a stack of
    // its own.
    QStringList stack{location};
    if (!def)
        return stack;
    // Climbs from child to root, prepending at each step, so the root ends up first. The captures
    // of the child fill every ancestor, and the query is not passed down to them.
    for (const char *parent = def->parent; parent; ) {
        stack.prepend(fillPattern(parent, params));
        const RouteDef *parentDef = routeByPattern(parent);
        parent = parentDef ? parentDef->parent : nullptr;
    }
    return stack;
}

// Picks the first route of the branch without a parent, e.g. "/accounts" for 2; a branch the table
// lacks, such as 8, gives the initial location.
QString branchRootPath(int branch)
{
    for (const RouteDef &def : kRouteDefs) {
        if (def.branch == branch && !def.parent)
            return QString::fromLatin1(def.pattern);
    }
    return QString::fromLatin1(kInitialLocation);
}

std::optional<qint64> intParameter(const QHash<QString, QString> &params, const QString &name)
{
    // A missing name yields an empty string, which fails the pattern because it asks for at least
    // one digit.
    return parseWholeNumber(params.value(name));
}

std::optional<QDate> parseRouteDate(const QString &text)
{
    static const QRegularExpression dayForm(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const auto match = dayForm.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // An impossible day of the right form (2025-02-30) is refused, not rolled over.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

namespace AppRoutes {

// The month goes in unpadded, as matchRoute reads it as a number: 3 and 03 are the same month.
QString planHistory(qint64 stationId, int year, int month)
{
    return QStringLiteral("/plan/%1/%2/%3/history").arg(stationId).arg(year).arg(month);
}

// Opens the list with the day as a query key, whereas myShiftDay names the day's own page.
QString myShiftsDay(const QDate &date)
{
    return QStringLiteral("/my-shifts?date=") + paddedDate(date);
}

QString myShiftDay(const QDate &date)
{
    return QStringLiteral("/my-shifts/day/") + paddedDate(date);
}

QString swapDetail(qint64 swapId)
{
    return QStringLiteral("/my-shifts/swaps/%1").arg(swapId);
}

QString accountEntries(qint64 accountTypeId)
{
    return QStringLiteral("/accounts/entries/%1").arg(accountTypeId);
}

// The key "request" must stay the one readParameters looks up for this route, as must "account"
// below.
QString myTimeOffRequest(qint64 requestId)
{
    return QStringLiteral("/accounts/time-off?request=%1").arg(requestId);
}

QString myTimeOffOfAccount(qint64 accountTypeId)
{
    return QStringLiteral("/accounts/time-off?account=%1").arg(accountTypeId);
}

// The id is inserted as it is and must be a single segment: a slash in it would change the segment
// count and with it the route.
QString adminSection(const QString &sectionId)
{
    return QStringLiteral("/admin/") + sectionId;
}

} // namespace AppRoutes
