#pragma once

// The app bar's back arrow of a page: leaves it to the page below, or to
// fallback when the page was opened directly.
//
//   options.leading = routeBackButton(scope, u"/settings"_s, u"app-settings-back"_s);

#include <QString>

class ProviderScope;
class QToolButton;

[[nodiscard]] QToolButton *routeBackButton(ProviderScope &scope, const QString &fallback, const QString &objectName);
