#pragma once

// A station member's personal login code: who may give one (the one place
// of that rule for the screens), the buttons to create and to revoke it, the
// question before a code is made, the status chip, the member's login-code
// card, and the wording of codes that the team, the account panel and the
// codes overview share. The writes are LoginCodeActions'; a created code
// shows once in the login-code sheet.
//
//   FamilyWatch<ProviderFamily<bool, LoginCodeIssueKey>> m_canIssue{
//       m_scope, canIssueLoginCodeProvider, [this](bool can) { rebuildActions(can); }};
//   m_canIssue.follow(loginCodeIssueKey(member, orgId));
//   for (QPushButton *button : loginCodeMemberActions(this, m_scope, member, orgId, stationId))
//       row->addWidget(button);

#include "core/models/auth_enums.h"
#include "core/models/login_code_models.h"
#include "core/models/station_models.h"
#include "core/state/family_watch.h"
#include "core/state/provider.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class Pill;
class QPushButton;

// What the issuing rule reads of a station member.
struct LoginCodeIssueKey {
    qint64 organizationId = 0;
    qint64 userId = 0;
    bool stationAdmin = false;

    friend bool operator==(const LoginCodeIssueKey &, const LoginCodeIssueKey &) = default;
    friend size_t qHash(const LoginCodeIssueKey &key, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, key.organizationId, key.userId, key.stationAdmin);
    }
};
[[nodiscard]] LoginCodeIssueKey loginCodeIssueKey(const StationMemberDto &member, qint64 organizationId);

// Whether the screens offer the member a code: follows the signed-in user's
// rights and, for one who is no organisation administrator, the
// organisation's member list. A panel whose member record is reloaded
// follows it with a FamilyWatch (the role may have changed).
extern const ProviderFamily<bool, LoginCodeIssueKey> canIssueLoginCodeProvider;
// The answer now.
[[nodiscard]] bool readCanIssueLoginCode(ProviderScope &scope, const StationMemberDto &member, qint64 organizationId);

// "Login-Code erstellen" or "Neuen Code erstellen", and "Code widerrufen" for
// an active code; none when the user may not give the member a code.
[[nodiscard]] QList<QPushButton *> loginCodeMemberActions(QWidget *context, ProviderScope &scope,
                                                          const StationMemberDto &member, qint64 organizationId,
                                                          qint64 stationId);

// Asks (unless validDays is given: the employee form asked already), creates a
// 30-day personal code and shows it once; true once a code was created.
[[nodiscard]] QCoro::Task<bool> createLoginCodeForMember(QWidget *view, ProviderScope &scope, StationMemberDto member,
                                                         qint64 organizationId, qint64 stationId,
                                                         std::optional<qint64> validDays = std::nullopt);
// Asks, revokes the member's active personal login codes and reports.
[[nodiscard]] QCoro::Task<void> revokeLoginCodeOf(QWidget *view, ProviderScope &scope, StationMemberDto member,
                                                  qint64 organizationId);
// True only for "Code erstellen".
[[nodiscard]] QCoro::Task<bool> showCreateLoginCodeDialog(QWidget *view, StationMemberDto member);

// "Code aktiv bis 05.03.", "Eingelöst 02.03.", "Widerrufen", "Abgelaufen", …
[[nodiscard]] QString loginCodeStatusText(LoginCodeStatus status, const std::optional<QDateTime> &expiresAt,
                                          const std::optional<QDateTime> &redeemedAt);
// Who revoked the code, "automatisch widerrufen", or none.
[[nodiscard]] std::optional<QString> loginCodeRevocationText(const LoginCodeDto &code);
// The code's person: its display name, the prefill's name, else "Persönliche Einladung".
[[nodiscard]] QString loginCodeName(const LoginCodeDto &code);

// The state of a member's code as a rounded pill with a QR mark, named
// "login-code-status-" and the status's wire value; read as "Login-Code: "
// and the status text.
[[nodiscard]] Pill *loginCodeStatusChip(LoginCodeStatus status, const std::optional<QDateTime> &expiresAt,
                                        const std::optional<QDateTime> &redeemedAt, QWidget *parent = nullptr);

// The login-code card of a member's profile; empty and hidden when the user
// may not give the member a code.
class LoginCodeMemberPanel final : public QWidget {
    Q_OBJECT
public:
    LoginCodeMemberPanel(ProviderScope &scope, qint64 organizationId, qint64 stationId, StationMemberDto member,
                         QWidget *parent = nullptr);

    // A reloaded record of the same member. The panel stays, and with it a
    // code's sheet that it opened.
    void setMember(StationMemberDto member);

private:
    void followMember();
    void rebuild(bool canIssue);

    ProviderScope &m_scope;
    qint64 m_organizationId;
    qint64 m_stationId;
    StationMemberDto m_member;
    FamilyWatch<ProviderFamily<bool, LoginCodeIssueKey>> m_canIssue;
};
