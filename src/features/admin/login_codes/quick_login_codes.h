#pragma once

// Quick login codes for new colleagues of a station: opened from the
// administration overview. Until the view exists the page holds the
// placeholder.

#include <QString>

class QWidget;
class ProviderScope;

void showQuickLoginCodes(QWidget *context, ProviderScope &scope, qint64 organizationId, qint64 stationId,
                         const QString &stationName);
