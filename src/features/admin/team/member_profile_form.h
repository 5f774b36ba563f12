#pragma once

// A station member's profile: the fields of the working-time and protection
// profile that the employee form shares (memberProfileFields), and the form
// that edits a member, adds an organisation member to the station or removes
// one, through AdminCommands. The form reads its start values once; a reload
// of the station's members changes its header, panels and notices only.
//
//   auto *form = new MemberProfileForm(scope, orgId, stationId, member);
//   form->setOnSaved([this](const StationMemberDto &saved) { open(saved.userId); });

#include "core/models/common_enums.h"
#include "core/models/organization_models.h"
#include "core/models/station_models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

template<typename T>
class AsyncValue;
class AccountPanel;
class AdminLeaveGuard;
class DetailPage;
class LoginCodeMemberPanel;
class BusyButton;
class DurationFormField;
class ErrorLine;
class FieldFrame;
class GenderSelector;
class GuardedAction;
class NoticeBox;
class ProviderScope;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SegmentedChoice;
class SwitchRow;
class ValidateOnSubmit;

// One switch of the protection profile.
struct ProtectionFlag {
    QStringView key;  // the JSON key, and the switch's "member-" + key
    QStringView explanation;
    bool (*read)(const StationMemberUpsert &profile);
    QString (*title)(std::optional<Gender> gender);
    StationMemberUpsert (*with)(const StationMemberUpsert &profile, bool on);
};

// In the order the form shows them.
[[nodiscard]] std::span<const ProtectionFlag> protectionFlags();

// The weekly-hours hint: the daily target and part- or full-time, or how to type hours.
[[nodiscard]] QString weeklyHoursHint(const QString &typed);
[[nodiscard]] std::optional<QString> validateWeeklyHours(const QString &typed);
// Empty is valid: the rule set's legal limit applies.
[[nodiscard]] std::optional<QString> validateDailyLimit(const QString &typed);
// "Mitarbeiterin" for a female profile, else the role's label.
[[nodiscard]] QString stationRoleLabel(StationRole role, std::optional<Gender> gender);

// The profile fields. They keep no profile of their own: a change reports
// the whole new profile, and the caller hands it back with setProfile.
class MemberProfileFields final : public QWidget {
    Q_OBJECT
public:
    MemberProfileFields(const StationMemberUpsert &profile, std::function<void(const StationMemberUpsert &)> onChanged,
                        std::function<void()> onWeeklyChanged, QWidget *parent = nullptr);

    // Shows the profile (choices, switches, the gendered titles); the typed texts stay.
    void setProfile(const StationMemberUpsert &profile);
    [[nodiscard]] DurationFormField *weeklyField() const { return m_weekly; }
    [[nodiscard]] DurationFormField *dailyField() const { return m_daily; }
    [[nodiscard]] QComboBox *qualificationChoice() const { return m_qualification; }
    [[nodiscard]] SwitchRow *protectionSwitch(QStringView key) const;
    // The profile with the weekly minutes and the daily limit read from the typed texts.
    [[nodiscard]] StationMemberUpsert withTypedDurations(StationMemberUpsert profile) const;
    // The fields' checks, and where the server's messages of the fields' keys go.
    void addChecks(ValidateOnSubmit *validation) const;
    void bindFieldErrors(GuardedAction *action) const;

private:
    void fillQualifications();

    StationMemberUpsert m_profile;
    std::function<void(const StationMemberUpsert &)> m_onChanged;
    DurationFormField *m_weekly;
    DurationFormField *m_daily;
    QComboBox *m_qualification;
    FieldFrame *m_qualificationFrame;
    QComboBox *m_employmentLaw;
    FieldFrame *m_employmentLawFrame;
    SwitchRow *m_nschg;
    QList<SwitchRow *> m_protections;
};

// Builds the profile fields for a profile.
[[nodiscard]] MemberProfileFields *memberProfileFields(const StationMemberUpsert &profile,
                                                       std::function<void(const StationMemberUpsert &)> onChanged,
                                                       std::function<void()> onWeeklyChanged, QWidget *parent = nullptr);

// The label and segments of the station role, "Mitarbeiterin" while the gender is female.
class StationRoleChoice final : public QWidget {
    Q_OBJECT
public:
    StationRoleChoice(QString key, StationRole role, std::optional<Gender> gender,
                      std::function<void(StationRole)> onChosen, QWidget *parent = nullptr);

    void setProfile(StationRole role, std::optional<Gender> gender);
    [[nodiscard]] SegmentedChoice *segments() const { return m_choice; }

private:
    SegmentedChoice *m_choice;
};

class MemberProfileForm final : public QWidget {
    Q_OBJECT
public:
    // Without a member the form adds one of the organisation's members to the station.
    MemberProfileForm(ProviderScope &scope, qint64 organizationId, qint64 stationId,
                      std::optional<StationMemberDto> member, QWidget *parent = nullptr);

    void setOnSaved(std::function<void(const StationMemberDto &)> onSaved) { m_onSaved = std::move(onSaved); }
    void setOnRemoved(std::function<void()> onRemoved) { m_onRemoved = std::move(onRemoved); }

    [[nodiscard]] const StationMemberUpsert &profile() const { return m_profile; }
    [[nodiscard]] std::optional<qint64> chosenUserId() const { return m_chosenUserId; }
    [[nodiscard]] MemberProfileFields *fields() const { return m_fields; }
    // The body a save sends now.
    [[nodiscard]] StationMemberUpsert request() const;
    void save();
    void remove();
    // Whether the form holds changes that a save would send.
    [[nodiscard]] bool isDirty() const;
    // The page's back step asks "Änderungen verwerfen?" while the form is dirty.
    void guardPage(DetailPage *page);

private:
    void refreshDirty();
    void markSaved();
    [[nodiscard]] bool isNew() const { return !m_member.has_value(); }
    [[nodiscard]] QList<StationMemberDto> otherAdmins() const;
    void changeProfile(const StationMemberUpsert &profile);
    QWidget *buildHeader();
    void refreshHeader();
    void refreshPanel();
    void queueTabOrder();
    void fixTabOrder();
    void refreshNotice();
    void refreshCandidates();
    void showOrgMembers(const AsyncValue<QList<MemberDto>> &members);

    ProviderScope &m_scope;
    qint64 m_organizationId;
    qint64 m_stationId;
    std::optional<StationMemberDto> m_member;  // as loaded, then as reloaded
    std::function<void(const StationMemberDto &)> m_onSaved;
    std::function<void()> m_onRemoved;

    StationMemberUpsert m_profile;
    std::optional<qint64> m_chosenUserId;
    std::shared_ptr<AdminLeaveGuard> m_guard;
    std::string m_savedBody;  // what a save sent last, or the start
    QList<StationMemberDto> m_stationMembers;
    std::optional<QList<MemberDto>> m_orgMembers;

    ValidateOnSubmit *m_validation = nullptr;
    GuardedAction *m_action = nullptr;
    ErrorLine *m_errorLine = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_subline = nullptr;
    QVBoxLayout *m_panelSlot = nullptr;
    // One of the two, kept across reloads: a login code's sheet goes with the panel that opened it.
    AccountPanel *m_accountPanel = nullptr;
    LoginCodeMemberPanel *m_codePanel = nullptr;
    QVBoxLayout *m_candidateSlot = nullptr;
    FieldFrame *m_candidateFrame = nullptr;
    QComboBox *m_candidates = nullptr;
    GenderSelector *m_gender = nullptr;
    StationRoleChoice *m_role = nullptr;
    QVBoxLayout *m_noticeSlot = nullptr;
    MemberProfileFields *m_fields = nullptr;
    QPushButton *m_removeButton = nullptr;
    BusyButton *m_saveButton = nullptr;
};
