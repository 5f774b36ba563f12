#pragma once
// What the settings page shows of the self-update: the update controller's
// state, and its tiles through the settings hook (they are another feature's
// widgets).
#include <QList>
#include <QString>

#include <optional>

class ProviderScope;
class QWidget;

// Whether the update tiles follow the about entry (the update state's supported flag).
[[nodiscard]] bool settingsShowsUpdateTiles(ProviderScope &scope);
// The installed version with its build, when the installed application is known.
[[nodiscard]] std::optional<QString> installedVersionText(ProviderScope &scope);
// The update tiles shown in the "Über" section.
[[nodiscard]] QList<QWidget *> settingsUpdateTiles(ProviderScope &scope, QWidget *parent);
