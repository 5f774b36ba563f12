#pragma once

// The sign-in side of an employee account: the account card of a member's
// profile (status, e-mail, activity, phone, the sign-in link and its
// development aids, the contact and phone dialogs, the login-code actions),
// the status pill and activity line that the team's rows share, and the
// wording of every account write.
//
//   auto *panel = new AccountPanel(scope, orgId, stationId, member);
//   panel->setMember(reloaded);   // the last sign-in link's reply stays
//   showErrorMessage(this, describeAccountError(std::current_exception()));

#include "core/models/auth_models.h"
#include "core/models/organization_enums.h"
#include "core/models/station_models.h"
#include "features/admin/login_codes/member_login_code_actions.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

class BusyButton;
class Pill;
class ProviderScope;
class QVBoxLayout;
struct ErrorTexts;

// The codes of account writes; every other refusal reads as the server's message.
extern const ErrorTexts accountErrorTexts;
[[nodiscard]] QString describeAccountError(std::exception_ptr error);

// (first name, last name): the last word is the last name, the words before
// it, joined by single blanks, the first name; one word is a first name alone.
[[nodiscard]] std::pair<QString, QString> splitDisplayName(const QString &displayName);

// "Zuletzt angemeldet …", "Anmeldelink gesendet …", "Kann sich ohne E-Mail
// nicht anmelden" or "Noch nie angemeldet".
[[nodiscard]] QString accountActivity(const StationMemberDto &member);

// The account's state as a small outlined pill, named "account-status-" and
// the status's wire value; read as "Konto: " and the label.
[[nodiscard]] Pill *accountStatusPill(AccountStatus status, QWidget *parent = nullptr);

// Name and e-mail of an account that has never signed in; the saved member,
// or none when cancelled.
[[nodiscard]] QCoro::Task<std::optional<StationMemberDto>> showContactDialog(QWidget *context, ProviderScope &scope,
                                                                             StationMemberDto member, qint64 stationId);
// The typed number without surrounding blanks (empty removes it), or none when cancelled.
[[nodiscard]] QCoro::Task<std::optional<QString>> showPhoneDialog(QWidget *context, StationMemberDto member);

// The account card of a member with an employee account; empty and hidden
// for a member without account status.
class AccountPanel final : public QWidget {
    Q_OBJECT
public:
    AccountPanel(ProviderScope &scope, qint64 organizationId, qint64 stationId, StationMemberDto member,
                 QWidget *parent = nullptr);

    // A reloaded record of the same member; the last sign-in link's reply stays.
    void setMember(StationMemberDto member);
    [[nodiscard]] const StationMemberDto &member() const { return m_member; }
    [[nodiscard]] const std::optional<LoginLinkResponse> &lastLinkReply() const { return m_lastReply; }

    void sendLoginLink();
    void editContact();
    void editPhone();

Q_SIGNALS:
    // The card was built anew (its controls are new ones).
    void rebuilt();

private:
    void rebuild();
    QWidget *buildDevelopmentBox(const LoginLinkResponse &reply, QWidget *parent);

    ProviderScope &m_scope;
    qint64 m_organizationId;
    qint64 m_stationId;
    StationMemberDto m_member;
    bool m_sending = false;
    // Another person's working sign-in secret in development mode: kept only
    // here while the panel lives, never logged or stored.
    std::optional<LoginLinkResponse> m_lastReply;
    QVBoxLayout *m_layout;
    // Who may give the member a code follows the rights and the organisation's list.
    FamilyWatch<ProviderFamily<bool, LoginCodeIssueKey>> m_canIssue;
};
