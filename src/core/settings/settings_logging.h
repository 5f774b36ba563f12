#pragma once

// The debug output of the preferences and the settings built on them.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)
