// Feeds arbitrary bytes through everything that reads a server reply: the
// decoding of the body, the error reply of a refused request with its German
// text, the summary of a sick report that exists already, and the reader of
// every record kind the repositories decode, as an object and as a list.
// A reader may refuse with ModelError or ApiException only; any other
// exception, a crash or undefined behaviour is a finding.

#include "fuzz_support.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/models/account_models.h"
#include "core/models/accrual_models.h"
#include "core/models/activity_models.h"
#include "core/models/auth_models.h"
#include "core/models/common_models.h"
#include "core/models/cover_models.h"
#include "core/models/deletion_models.h"
#include "core/models/highlight_models.h"
#include "core/models/json_utils.h"
#include "core/models/login_code_models.h"
#include "core/models/market_models.h"
#include "core/models/me_models.h"
#include "core/models/notification_models.h"
#include "core/models/organization_models.h"
#include "core/models/plan_models.h"
#include "core/models/pool_models.h"
#include "core/models/rotation_models.h"
#include "core/models/rule_models.h"
#include "core/models/shift_type_models.h"
#include "core/models/sick_models.h"
#include "core/models/staffing_calculator_models.h"
#include "core/models/station_contact_models.h"
#include "core/models/station_models.h"
#include "core/models/swap_models.h"
#include "core/models/swap_option_models.h"
#include "core/models/system_models.h"
#include "core/models/time_off_models.h"
#include "core/repositories/repository_p.h"
#include "core/repositories/sick_report_repository.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

using repository_detail::decodeObject;
using repository_detail::decodeRecords;

using Reader = void (*)(const Json &);

// A reply as one record and as a list of them, the two ways the repositories read it.
template<typename T>
void readRecord(const Json &reply)
{
    try {
        (void)decodeObject<T>(reply);
    } catch (const ModelError &) {
    }
    try {
        (void)decodeRecords<T>(reply);
    } catch (const ModelError &) {
    }
}

constexpr Reader kReaders[] = {
    readRecord<AccountBalanceDto>, readRecord<AccountEntryDto>, readRecord<AccountTypeDto>,
    readRecord<StationAccountRowDto>, readRecord<AccrualPreviewDto>, readRecord<AccrualRuleDeleteResult>,
    readRecord<AccrualRuleDto>, readRecord<ActivityPage>, readRecord<AuthResponse>, readRecord<LoginLinkResponse>,
    readRecord<MagicLinkPollResponse>, readRecord<MagicLinkStartResponse>, readRecord<RegisterResponse>,
    readRecord<ResendResponse>, readRecord<UserDto>, readRecord<CoverRequestDto>, readRecord<CoverSuggestionsDto>,
    readRecord<AccountDeletionCheckDto>, readRecord<HighlightRules>, readRecord<LoginCodeCreatedDto>,
    readRecord<LoginCodeDto>, readRecord<LoginCodeRedeemResponse>, readRecord<MarketOfferDto>, readRecord<MeDto>,
    readRecord<MyShiftDto>, readRecord<NotificationDto>, readRecord<NotificationPageDto>,
    readRecord<NotificationSettingsDto>, readRecord<UnreadCountDto>, readRecord<InvitationDto>, readRecord<MemberDto>,
    readRecord<OrganizationDto>, readRecord<AssignmentChangeResponse>, readRecord<MonthPlanDto>,
    readRecord<PlanHistoryEntryDto>, readRecord<PlanSummaryDto>, readRecord<PoolDutyChangeResponse>,
    readRecord<PoolPersonDto>, readRecord<RotationDto>, readRecord<RotationMonthDto>, readRecord<CustomRulePreviewDto>,
    readRecord<RuleConfigDto>, readRecord<ShiftTypeDto>, readRecord<StaffingRequirementDto>,
    readRecord<StaffingSettingsDto>, readRecord<SickAttachmentDto>, readRecord<SickReportDto>,
    readRecord<SickReportResultDto>, readRecord<StaffingCalculatorDto>, readRecord<StationContactsDto>,
    readRecord<StationDto>, readRecord<StationMemberDto>, readRecord<SwapRequestDto>, readRecord<SwapOptionsDto>,
    readRecord<SwapPreviewDto>, readRecord<HealthDto>, readRecord<PendingApprovalsDto>,
    readRecord<TimeOffRequestDto>, readRecord<TimeOffResultDto>,
};

// What a refused request makes of the body: the error, its text for the
// user, its fields, and the summary of a sick report that exists already.
void readRefusal(int status, const QString &body)
{
    const ApiException error = ApiException::fromResponse(status, body);
    (void)error.toString();
    (void)error.fieldError(QStringLiteral("name"));
    (void)error.requiresViolationAck();
    const std::exception_ptr thrown = std::make_exception_ptr(error);
    (void)describeError(thrown);
    (void)existingSickReportId(thrown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz_support::silenceLogs();
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    // The status decides only the defaults of a refusal; the body is read for each kind.
    for (const int status : {400, 401, 403, 404, 409, 422, 429, 500, 503})
        readRefusal(status, QString::fromUtf8(body));

    Json reply;
    try {
        reply = decodeReplyJson(200, body);
    } catch (const ApiException &) {
        return 0;
    }
    for (const Reader read : kReaders)
        read(reply);
    return 0;
}
