// Feeds arbitrary JSON through the lenient readers of the plan-change log.
// They must never fail on a document's content: any exception at all, a
// crash or undefined behaviour is a finding.

#include "core/models/json_utils.h"
#include "core/models/plan_change_models.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json document = Json::parse(data, data + size, nullptr, false);
    if (document.is_discarded())
        return 0;

    const PlanChanges log = PlanChanges::fromJson(document, YearMonth(2025, 3));
    const Json written = log.toJson();
    (void)written.dump();
    // What this client wrote must read again, still without failing.
    (void)PlanChanges::fromJson(written, log.month);

    // The element readers also take any value on their own.
    (void)PlanChange::fromJsonOrNull(document);
    (void)PlanOpenRequest::fromJsonOrNull(document);
    (void)PlanCellValue::fromJsonOrNull(document);
    (void)PlanChangeRefs::fromJson(document).toJson();
    (void)PlanChangeStats::fromJson(document, log.changes).toJson();
    return 0;
}
