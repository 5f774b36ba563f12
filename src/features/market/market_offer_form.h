#pragma once

// The market's offer form, prefilled with a day and, optionally, times.
// Until the market screens land the sheet holds the form's placeholder and
// keeps what it was opened with (properties "stationId", "date", "start",
// "end" of the panel "market-offer-form").

#include "core/models/calendar_types.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <optional>

class QWidget;

// In an adaptive sheet of at most 620 px; completes when it closes.
[[nodiscard]] QCoro::Task<void> openMarketOfferForm(QWidget *context, qint64 stationId, QDate date,
                                                    std::optional<LocalTime> start = std::nullopt,
                                                    std::optional<LocalTime> end = std::nullopt);
