#pragma once

// The destinations of the navigation shell and the rules that decide which
// of them the rail (wide) and the bottom bar (narrow) show.
//
//   visibleShellDestinations(isAdmin, isWide(this), kShellBranchCount);

#include "core/widgets/icons.h"

#include <QList>
#include <QString>

#include <optional>

struct ShellDestination {
    int branch = 0;
    QString path;
    QString label;
    Icon icon = Icon::CalendarMonth;
    QString barLabel;
    Icon barIcon = Icon::CalendarMonth;
    bool adminOnly = false;
    bool footer = false;     // at the bottom of the rail
    bool inBar = false;      // shown in the bottom bar
    bool inAdminBar = false; // kept in the bar also for administrators

    friend bool operator==(const ShellDestination &, const ShellDestination &) = default;
};

// The fixed list, in rail order.
[[nodiscard]] const QList<ShellDestination> &shellDestinations();
[[nodiscard]] std::optional<ShellDestination> shellDestinationOfBranch(int branch);

[[nodiscard]] QList<ShellDestination> visibleShellDestinations(bool isAdmin, bool wide,
                                                               std::optional<int> branchCount = std::nullopt);
// On narrow windows the settings are reached from the header, not the bar.
[[nodiscard]] bool settingsInHeader(bool wide);

// "Interne 3 – Kardiologie" gives "Interne 3"; a name that starts with the separator stays whole.
[[nodiscard]] QString shortStationName(const QString &name);
