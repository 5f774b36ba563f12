// Feeds arbitrary bytes through everything that reads a server reply: the
// decoding of the body, the error reply of a refused request with its German
// text, the summary of a sick report that exists already, and the reader of
// every record kind of the model, as an object and as a list, each written
// again and read back.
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
#include "core/models/calendar_models.h"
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
#include "core/models/plan_change_models.h"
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
#include "core/models/validation_models.h"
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

// What this client writes of a record it read must read back the same way.
template<typename T>
void writeAndReadAgain(const T &record)
{
    if constexpr (requires { record.toJson(); }) {
        const Json written = record.toJson();
        (void)written.dump();
        (void)T::fromJson(written);
    }
}

// A reply as one record and as a list of them, the two ways the repositories
// read it; the records inside a reply read on their own, as they arrive in
// other replies.
template<typename T>
void readRecord(const Json &reply)
{
    try {
        writeAndReadAgain(decodeObject<T>(reply));
    } catch (const ModelError &) {
        // As the user would be told.
        (void)describeError(std::current_exception());
    }
    try {
        for (const T &record : decodeRecords<T>(reply))
            writeAndReadAgain(record);
    } catch (const ModelError &) {
    }
}

// Every record kind of the model that reads from one JSON value.
constexpr Reader kReaders[] = {
    readRecord<AccountBalanceDto>, readRecord<AccountDeletionCheckDto>, readRecord<AccountEntryDto>,
    readRecord<AccountTypeDto>, readRecord<AccrualPreviewDto>, readRecord<AccrualPreviewExampleDto>,
    readRecord<AccrualPreviewPersonDto>, readRecord<AccrualRuleDeleteResult>, readRecord<AccrualRuleDto>,
    readRecord<AccrualRuleRefDto>, readRecord<ActivityActor>, readRecord<ActivityItem>, readRecord<ActivityPage>,
    readRecord<ActivityPerson>, readRecord<ActivityRefs>, readRecord<ActivityStation>, readRecord<ActualGroupDto>,
    readRecord<ApiErrorDto>, readRecord<AssignmentChangeResponse>, readRecord<AssignmentDto>,
    readRecord<AuthResponse>, readRecord<BlockingOrganizationDto>, readRecord<CalculatorActualDto>,
    readRecord<CalculatorCheckDto>, readRecord<CalculatorDefaults>, readRecord<CalculatorHintDto>,
    readRecord<CalculatorInput>, readRecord<CalculatorLevelDto>, readRecord<CalculatorResultDto>,
    readRecord<CalendarDayDto>, readRecord<ColleagueDto>, readRecord<CoverCandidateDto>,
    readRecord<CoverRequestBriefDto>, readRecord<CoverRequestDto>, readRecord<CoverShiftDto>,
    readRecord<CoverSuggestionsDto>, readRecord<CustomRuleDto>, readRecord<CustomRuleHitDto>,
    readRecord<CustomRulePreviewDto>, readRecord<DaySummaryDto>, readRecord<EmployeeSummaryDto>,
    readRecord<ExpiringCreditDto>, readRecord<Finding>, readRecord<ForecastEffectDto>, readRecord<HealthDto>,
    readRecord<HighlightRuleDto>, readRecord<HighlightRules>, readRecord<InvitationDto>, readRecord<JoinRequestDto>,
    readRecord<LegalBasisDto>, readRecord<LegalSectionDto>, readRecord<LoginCodeCreatedDto>, readRecord<LoginCodeDto>,
    readRecord<LoginCodeNeedsProfile>, readRecord<LoginCodePrefill>, readRecord<LoginCodeRedeemResponse>,
    readRecord<LoginCodeSummary>, readRecord<LoginLinkResponse>, readRecord<MagicLinkPollResponse>,
    readRecord<MagicLinkStartResponse>, readRecord<MarketApplicantDto>, readRecord<MarketCheckDto>,
    readRecord<MarketMineDto>, readRecord<MarketOfferDto>, readRecord<MarketOfferMarkerDto>,
    readRecord<MarketShiftDto>, readRecord<MeDto>, readRecord<MeOrganization>, readRecord<MemberDto>,
    readRecord<MonthPlanDto>, readRecord<MyShiftDto>, readRecord<MyShiftStaffingDto>, readRecord<NotificationData>,
    readRecord<NotificationDto>, readRecord<NotificationPageDto>, readRecord<NotificationSettingsDto>,
    readRecord<NotificationTypeSettingDto>, readRecord<OpenSwapDto>, readRecord<OrganizationDto>,
    readRecord<PendingApprovalsDto>, readRecord<PlanChangeRefs>, readRecord<PlanEmployeeDto>,
    readRecord<PlanHistoryEntryDto>, readRecord<PlanSummaryDto>, readRecord<PoolDutyChangeResponse>,
    readRecord<PoolDutyDto>, readRecord<PoolPersonDto>, readRecord<RegisterResponse>,
    readRecord<ReleaseAcknowledgementDto>, readRecord<ResendResponse>, readRecord<RotationDto>,
    readRecord<RotationGroupDto>, readRecord<RotationMemberDto>, readRecord<RotationMonthDto>,
    readRecord<RotationMonthGroupDto>, readRecord<RotationWritingMonthDto>, readRecord<RuleChangeDto>,
    readRecord<RuleConfigDto>, readRecord<RuleParamDto>, readRecord<ShiftMatch>, readRecord<ShiftTypeDto>,
    readRecord<SickAttachmentDto>, readRecord<SickDayDto>, readRecord<SickDayMarkDto>, readRecord<SickMarkDto>,
    readRecord<SickPermissionsDto>, readRecord<SickReportDto>, readRecord<SickReportResultDto>,
    readRecord<SickStationRef>, readRecord<StaffingCalculatorDto>, readRecord<StaffingGapDto>,
    readRecord<StaffingInfoDto>, readRecord<StaffingRequirementDto>, readRecord<StaffingSettingsDto>,
    readRecord<StaffingStatusDto>, readRecord<StationAccountBalanceDto>, readRecord<StationAccountRowDto>,
    readRecord<StationContactDto>, readRecord<StationContactsDto>, readRecord<StationDto>,
    readRecord<StationMemberDto>, readRecord<StationPendingTimeOffDto>, readRecord<StationRoleRef>,
    readRecord<SwapColleagueOptionsDto>, readRecord<SwapItemDto>, readRecord<SwapOptionDto>,
    readRecord<SwapOptionsDto>, readRecord<SwapPermissionsDto>, readRecord<SwapPreviewDto>,
    readRecord<SwapRequestDto>, readRecord<SwapShiftDto>, readRecord<TimeOffAccountRef>, readRecord<TimeOffMarkerDto>,
    readRecord<TimeOffPermissionsDto>, readRecord<TimeOffRequestDto>, readRecord<TimeOffResultDto>,
    readRecord<TimeOffShiftDto>, readRecord<TimeOffSkippedDayDto>, readRecord<TimeOffStationRef>,
    readRecord<UnmappedQualificationDto>, readRecord<UnreadCountDto>, readRecord<UserDto>, readRecord<UserRef>,
    readRecord<ValidationDto>, readRecord<ValidationSummaryDto>, readRecord<WeekSummaryDto>,
    readRecord<WritingTurnDto>,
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
    for (const int status : {400, 401, 403, 404, 409, 410, 422, 429, 500, 503})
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
