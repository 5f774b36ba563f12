/*
 * Holds the fixed table of shell destinations and filters it for the rail or the bottom bar. The
 * table's order is the display order and differs from the branch numbers, so a branch is looked up
 * by its field and not by its position.
 */
#include "core/shell/shell_destinations.h"

namespace {

ShellDestination destination(int branch, const char *path, const char *label, Icon icon, bool adminOnly,
                             bool footer, bool inBar, bool inAdminBar)
{
    ShellDestination d;
    d.branch = branch;
    d.path = QString::fromLatin1(path);
    d.label = QString::fromUtf8(label);
    d.icon = icon;
    d.barLabel = d.label;
    d.barIcon = icon;
    d.adminOnly = adminOnly;
    d.footer = footer;
    d.inBar = inBar;
    d.inAdminBar = inAdminBar;
    return d;
}

} // namespace

const QList<ShellDestination> &shellDestinations()
{
    static const QList<ShellDestination> destinations = {
        destination(0, "/plan", "Dienstplan", Icon::CalendarMonth, false, false, true, true),
        destination(1, "/my-shifts", "Meine Dienste", Icon::Schedule, false, false, true, true),
        destination(7, "/market", "Forum", Icon::Forum, false, false, true, true),
        destination(2, "/accounts", "Konten", Icon::Inventory, false, false, true, true),
        destination(6, "/log", "Log", Icon::ReceiptLong, false, false, true, true),
        destination(3, "/admin", "Verwaltung", Icon::HowToReg, true, false, true, true),
        destination(5, "/notifications", "Mitteilungen", Icon::Notifications, false, true, false, true),
        destination(4, "/settings", "Einstellungen", Icon::Settings, false, true, false, false),
    };
    return destinations;
}

std::optional<ShellDestination> shellDestinationOfBranch(int branch)
{
    for (const ShellDestination &d : shellDestinations()) {
        if (d.branch == branch)
            return d;
    }
    return std::nullopt;
}

QList<ShellDestination> visibleShellDestinations(bool isAdmin, bool wide, std::optional<int> branchCount)
{
    QList<ShellDestination> visible;
    for (const ShellDestination &d : shellDestinations()) {
        // Branch numbers start at 0, so a count of 7 keeps branches 0 to 6 and drops \"/market\",
        // which is 7.
        if (branchCount && d.branch >= *branchCount)
            continue;
        if (d.adminOnly && !isAdmin)
            continue;
        // Wide windows skip this test. With the present table a narrow one keeps branches 0, 1, 7,
        // 2 and 6, and 3 as well for administrators; the two footer entries drop out.
        if (!wide && !(d.inBar && (!isAdmin || d.inAdminBar)))
            continue;
        visible.append(d);
    }
    return visible;
}

bool settingsInHeader(bool wide)
{
    return !wide;
}

QString shortStationName(const QString &name)
{
    static const QString separator = QStringLiteral(" – ");
    const qsizetype at = name.indexOf(separator);
    // In \"Interne 3 – Kardiologie\" the separator is at 9, so the first 9 characters remain.
    // Without a separator indexOf gives -1 and the name stays whole.
    return at > 0 ? name.left(at) : name;
}
