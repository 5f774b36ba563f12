#pragma once

// Creates a person directly on a station, with or without e-mail, and on
// request issues a personal login code right after: the server creates the
// account and the membership in one request and puts the person at the end
// of the wheel.
//
//   auto *form = new EmployeeCreateForm(scope, stationId, [this](const StationMemberDto &created) {
//       open(created.userId);
//   });

#include "core/models/station_models.h"

#include <QWidget>

#include <functional>
#include <optional>

class BusyButton;
class DesignTokens;
class ErrorLine;
class FieldFrame;
class GenderSelector;
class GuardedAction;
class MemberProfileFields;
class ProviderScope;
class QCheckBox;
class QLabel;
class QLineEdit;
class StationRoleChoice;
class SwitchRow;
class ValidateOnSubmit;

class EmployeeCreateForm final : public QWidget {
    Q_OBJECT
public:
    // onCreated: after everything a creation does, the login code included.
    EmployeeCreateForm(ProviderScope &scope, qint64 stationId, std::function<void(const StationMemberDto &)> onCreated,
                       QWidget *parent = nullptr);

    // The trimmed e-mail is not empty.
    [[nodiscard]] bool hasEmail() const;
    // An organisation administrator may give anyone a code, a station administrator no new station administrator.
    [[nodiscard]] bool loginCodeAllowed() const;
    [[nodiscard]] const StationMemberUpsert &profile() const { return m_profile; }
    // The body a save sends now.
    [[nodiscard]] EmployeeCreate request() const;
    void save();

private:
    [[nodiscard]] QWidget *buildNames();
    [[nodiscard]] FieldFrame *buildEmail();
    [[nodiscard]] QWidget *buildLoginCode(const DesignTokens &tokens);
    void bindChecks(FieldFrame *emailFrame);
    void changeProfile(const StationMemberUpsert &profile);
    void refreshConditions();

    ProviderScope &m_scope;
    qint64 m_stationId;
    std::function<void(const StationMemberDto &)> m_onCreated;
    bool m_orgAdmin = false;
    std::optional<qint64> m_organizationId;  // the current organisation

    StationMemberUpsert m_profile;
    bool m_sendLoginLink = true;
    bool m_createLoginCode = false;

    ValidateOnSubmit *m_validation = nullptr;
    GuardedAction *m_action = nullptr;
    ErrorLine *m_errorLine = nullptr;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_lastName = nullptr;
    FieldFrame *m_firstFrame = nullptr;
    FieldFrame *m_lastFrame = nullptr;
    QLineEdit *m_email = nullptr;
    GenderSelector *m_gender = nullptr;
    SwitchRow *m_sendLink = nullptr;
    QCheckBox *m_loginCode = nullptr;
    QLabel *m_loginCodeText = nullptr;
    StationRoleChoice *m_role = nullptr;
    MemberProfileFields *m_fields = nullptr;
    BusyButton *m_saveButton = nullptr;
};
