#pragma once

// A station member's personal login code: who may give one (the one place
// of that rule for the screens), the buttons to create and to revoke it, the
// question before a code is made, the status chip, the member's login-code
// card, and the wording of codes that the team, the account panel and the
// codes overview share. The writes are LoginCodeActions'; a created code
// shows once in the login-code sheet.
//
//   watchCanIssueLoginCode(this, m_scope, member, orgId, [this](bool can) { rebuildActions(can); });
//   for (QPushButton *button : loginCodeMemberActions(this, m_scope, member, orgId, stationId))
//       row->addWidget(button);

#include "core/models/auth_enums.h"
#include "core/models/login_code_models.h"
#include "core/models/station_models.h"
#include "core/state/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class Pill;
class QPushButton;

// Follows the signed-in user's rights and, for one who is no organisation
// administrator, the organisation's member list; onChange gets whether the
// screens offer this member a code, at once and on every change, while view lives.
void watchCanIssueLoginCode(QObject *view, ProviderScope &scope, const StationMemberDto &member,
                            qint64 organizationId, std::function<void(bool)> onChange);
// The answer now, as watchCanIssueLoginCode gives it.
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
    void watchMember();
    void rebuild(bool canIssue);

    ProviderScope &m_scope;
    qint64 m_organizationId;
    qint64 m_stationId;
    StationMemberDto m_member;
};
