#pragma once

// The administration's one door to the server's login codes.
//
// LoginCodeActions writes: personal login codes for members, invitation
// codes, codes for several members, revocations, the e-mail and the PDF of
// freshly made codes. Each call reads the repository of the account active
// then; after the server's success it invalidates the station teams (they
// show each member's code state) and every code list, after a failure
// nothing. The secret of a created code comes only in the creation's answer:
// the caller holds it while the result is shown and hands it back for the
// e-mail and the PDF.
//
//   const auto actions = scope.read(loginCodeActionsProvider);
//   const LoginCodeCreatedDto created = co_await actions->createForMember(orgId, stationId, member.userId);
//
// The organisation's login codes as the administration lists them: one
// entry per query (organisation, status, station, person), fetched with
// LoginCodeRepository::list in the server's order and released when no view
// watches it. An entry reloads only when invalidated or when the account or
// server changes; it does not follow the notifications or the resume tick.
//
//   const LoginCodeQuery query{.organizationId = 3, .status = LoginCodeStatus::Active, .stationId = 7};
//   watchProvider(this, scope, loginCodesProvider(query), [this](const auto &codes) { ... });

#include "core/models/auth_enums.h"
#include "core/models/login_code_models.h"
#include "core/state/provider.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

struct ErrorTexts;
struct MemberDto;
struct Session;
struct StationMemberDto;

struct LoginCodeQuery {
    qint64 organizationId = 0;
    std::optional<LoginCodeStatus> status;  // none: every status
    std::optional<qint64> stationId;        // none: every station of the organisation
    std::optional<qint64> userId;           // none: every person

    friend bool operator==(const LoginCodeQuery &, const LoginCodeQuery &) = default;
};

[[nodiscard]] size_t qHash(const LoginCodeQuery &query, size_t seed = 0) noexcept;

[[nodiscard]] QCoro::Task<QList<LoginCodeDto>> loadLoginCodes(Ref ref, LoginCodeQuery query);

extern const FutureProviderFamily<QList<LoginCodeDto>, LoginCodeQuery> loginCodesProvider;

class LoginCodeActions final {
public:
    // The validity the server is asked for with every member's code.
    static constexpr qint64 kMemberValidDays = 30;

    explicit LoginCodeActions(ProviderScope &scope) : m_scope(&scope) {}

    // A personal login code for a station member, valid for 30 days.
    [[nodiscard]] QCoro::Task<LoginCodeCreatedDto> createForMember(qint64 organizationId, qint64 stationId,
                                                                   qint64 userId) const;
    // A personal invitation for someone without an account; an empty prefill is not sent.
    [[nodiscard]] QCoro::Task<LoginCodeCreatedDto> createInvite(qint64 organizationId, LoginCodePrefill prefill,
                                                                qint64 stationId, qint64 validDays) const;
    // One code per member, in the server's order.
    [[nodiscard]] QCoro::Task<QList<LoginCodeCreatedDto>> createBatch(qint64 organizationId, qint64 stationId,
                                                                      QList<qint64> userIds) const;
    [[nodiscard]] QCoro::Task<LoginCodeDto> revoke(qint64 organizationId, qint64 codeId) const;
    // Revokes the person's active personal login codes one after another
    // (invitations stay) and answers how many. Every list reloads after the
    // walk, also when it revoked none; a failure stops it and reloads nothing.
    [[nodiscard]] QCoro::Task<int> revokeActiveOf(qint64 organizationId, qint64 userId) const;
    // Mails a freshly made code to the address (trimmed); only the code lists reload.
    [[nodiscard]] QCoro::Task<LoginCodeDto> sendEmail(qint64 organizationId, LoginCodeCreatedDto created,
                                                      QString email) const;
    // The server's printable sheet of the codes, in their order; reloads nothing.
    [[nodiscard]] QCoro::Task<QByteArray> pdf(QList<LoginCodeCreatedDto> codes) const;

private:
    QPointer<ProviderScope> m_scope;
};

// One for the life of the scope; it watches nothing.
extern const Provider<std::shared_ptr<LoginCodeActions>> loginCodeActionsProvider;

// Whether the screens offer the signed-in user to give this station member
// a login code. orgMember is the person's entry of the organisation's member
// list, when the caller has it. The server still decides every write.
[[nodiscard]] bool canIssueLoginCode(const Session &session, const StationMemberDto &member,
                                     const std::optional<MemberDto> &orgMember);

// The codes of the login-code screens that need words of their own; the rest
// reads as the server's message.
extern const ErrorTexts loginCodeAdminErrorTexts;
// The German text of a failed login-code operation of the administration.
[[nodiscard]] QString describeLoginCodeAdminError(std::exception_ptr failure);
