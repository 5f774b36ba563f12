#pragma once

// What the sick-report screens load, and what other screens show of sick
// reports or set before they open the administration's sick-report section.
//
//   const QHash<QString, qint64> days = scope.read(mySickDaysProvider);   // "2025-03-07" -> report id
//   scope.controller(sickReportFocusProvider).set(reportId);
//
// The lists are released when no screen watches them: an account switch
// drops every page, so the next account never sees the last one's data.

#include "core/models/cover_models.h"
#include "core/models/sick_models.h"
#include "core/models/station_contact_models.h"
#include "core/state/provider.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The report the administration's sick-report section opens next; none by
// default and again after every change of the active account.
class SickReportFocusController final : public Controller<std::optional<qint64>> {
public:
    std::optional<qint64> build(Ref &ref) override;
    void set(std::optional<qint64> reportId) { setState(reportId); }
    void clear() { setState(std::nullopt); }
};

extern const ControllerProvider<SickReportFocusController> sickReportFocusProvider;

// One report, by id.
extern const FutureProviderFamily<SickReportDto, qint64> sickReportProvider;
// A station's reports of every status, by station id.
extern const FutureProviderFamily<QList<SickReportDto>, qint64> stationSickReportsProvider;
// The signed-in user's reports and the cover requests addressed to them;
// empty without a user, nothing asked.
extern const FutureProvider<QList<SickReportDto>> mySickReportsProvider;
extern const FutureProvider<QList<CoverRequestDto>> myCoverRequestsProvider;
extern const FutureProviderFamily<QList<SickAttachmentDto>, qint64> sickAttachmentsProvider;
// A file's content, by attachment id; writes leave it alone.
extern const FutureProviderFamily<QByteArray, qint64> sickAttachmentBytesProvider;

struct CoverSuggestionsKey {
    QDate date;
    qint64 reportId = 0;
    qint64 stationId = 0;
    friend bool operator==(const CoverSuggestionsKey &, const CoverSuggestionsKey &) = default;
};
[[nodiscard]] size_t qHash(const CoverSuggestionsKey &key, size_t seed = 0);

extern const FutureProviderFamily<CoverSuggestionsDto, CoverSuggestionsKey> coverSuggestionsProvider;

// A station's phone contacts, by station id.
extern const FutureProviderFamily<StationContactsDto, qint64> stationContactsProvider;
// The contacts of the member's stations, the selected one first; a station
// that fails to load is left out.
extern const FutureProvider<QList<StationContactsDto>> mySickContactsProvider;

// From the last loaded lists (empty before):
// pending requests the member may still answer, in the server's order.
extern const Provider<QList<CoverRequestDto>> openCoverRequestsProvider;
// The first active own report.
extern const Provider<std::optional<SickReportDto>> myActiveSickReportProvider;
// Day text to report id of the user's marked or skipped sick days of reports
// not withdrawn; a day of two reports goes to the later one of the list.
extern const Provider<QHash<QString, qint64>> mySickDaysProvider;
// Active unacknowledged reports of the selected station; 0, nothing asked,
// without a station or the right to administer it.
extern const Provider<int> unacknowledgedSickReportCountProvider;
