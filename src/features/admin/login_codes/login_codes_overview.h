#pragma once

// The overview of an organisation's login codes, opened as a page of its
// own ("Login-Codes"). Until the list exists the page holds the placeholder.

#include <QtGlobal>

class QWidget;
class ProviderScope;

void openLoginCodesOverview(QWidget *context, ProviderScope &scope, qint64 organizationId, qint64 stationId);
