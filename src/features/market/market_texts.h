#pragma once

// The market's rules and texts: the order of the offer list, what counts
// for the badge, which shift types may be offered, and the one-line texts
// of offers, applications and the server's checks.
//
//   const QList<MarketOfferDto> shown = sortMarketOffers(offers);
//   label->setText(marketCheckText(*offer.mine->check));   // "Nicht möglich: …"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct MarketCheckDto;
struct MarketOfferDto;
struct MarketShiftDto;
struct ShiftTypeDto;

// Active and of a working category (day, night, on call, training).
[[nodiscard]] bool isMarketShiftType(const ShiftTypeDto &type);

// Open offers first, nearest day first; then the decided and withdrawn
// ones, newest day first; ties by id.
[[nodiscard]] QList<MarketOfferDto> sortMarketOffers(QList<MarketOfferDto> offers);

// For the one who decides: open with someone waiting. For everyone else:
// open and the server lets them apply, with no application of theirs waiting.
[[nodiscard]] bool marketOfferNeedsAttention(const MarketOfferDto &offer);

// "Mo 01.12. um 14:05", in local time.
[[nodiscard]] QString marketMoment(const QDateTime &instant);
// "gemeldet am Mo 01.12. um 14:05".
[[nodiscard]] QString marketAppliedAt(const QDateTime &instant);
// "eingestellt von Anna Berger am Mo 01.12.", each part only when known.
[[nodiscard]] QString marketCreatedText(const MarketOfferDto &offer);
// "07:00–13:30 · 6:00 h"; empty when neither the times nor the hours apply.
[[nodiscard]] QString marketShiftTimes(const MarketShiftDto &shift);
// "Gemeldet: Anna, Bernd"; none while nobody waits.
[[nodiscard]] std::optional<QString> marketApplicantsText(const MarketOfferDto &offer);
// The check in one line: the first blocker, else the summary, else the result's wording.
[[nodiscard]] QString marketCheckText(const MarketCheckDto &check);
// "Monat danach: 150:00 h von 160:00 h (-10:00 h)".
[[nodiscard]] QString marketMonthText(const MarketCheckDto &check);
