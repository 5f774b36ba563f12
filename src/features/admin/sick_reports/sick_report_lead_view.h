#pragma once

// The lead's page of one sick report: the person, the duties and their
// cover, the certificate and the history.

#include "core/models/sick_models.h"

#include <QWidget>

#include <functional>
#include <optional>

class ProviderScope;

class SickReportLeadView final : public QWidget {
    Q_OBJECT
public:
    // known shows until the fresh report is loaded; wide: beside a list.
    SickReportLeadView(ProviderScope &scope, qint64 reportId, const std::optional<SickReportDto> &known, bool wide,
                       QWidget *parent = nullptr);
};

// The view as a page of its own over the page of context; onClosed runs when
// it is left.
void openSickReportLeadScreen(QWidget *context, ProviderScope &scope, qint64 reportId,
                              const std::optional<SickReportDto> &known = std::nullopt,
                              std::function<void()> onClosed = {});
