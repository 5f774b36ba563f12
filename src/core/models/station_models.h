#pragma once

// Stations, their members with working-time profile, protections and sign-in
// state, and the bodies that create and change them.
//
// Enumerations that go back to the server keep the raw text they were read
// from: an unknown qualification (`qualificationWire`) and an unknown station
// role or employment law (`roleWire`, `employmentLawWire`). A profile read
// from a member and saved again therefore never turns a value this client
// does not know into a fallback, which would silently change the person's
// rights. The station's invite code is a secret: text forms show "***".

#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"
#include "core/models/login_code_models.h"
#include "core/models/organization_enums.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QDebug;

struct StationDto {
    qint64 id = 0;
    qint64 organizationId = 0;
    QString name;
    std::optional<QString> description;
    qint64 memberCount = 0;
    QList<UserRef> admins;
    std::optional<QString> inviteCode;
    std::optional<QDateTime> inviteCodeExpiresAt;
    qint64 inviteCodeUses = 0;

    [[nodiscard]] static StationDto fromJson(const Json &json);
    // The invite keys only when there is a code (the expiry only when known).
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct StationMemberDto {
    qint64 userId = 0;
    QString displayName;
    std::optional<QString> email;
    StationRole role = StationRole::Employee;
    std::optional<QString> roleWire; // the text read when it named no role
    std::optional<qint64> weeklyMinutes;
    std::optional<Qualification> qualification;
    std::optional<QString> qualificationWire; // any text read under "qualification"
    std::optional<EmploymentLaw> employmentLaw;
    std::optional<QString> employmentLawWire; // the text read when it named no law
    std::optional<bool> pregnant;
    std::optional<bool> nursing;
    std::optional<bool> youth;
    std::optional<bool> partialRetirement;
    std::optional<bool> protectedPartTime;
    std::optional<bool> noNightShifts;
    std::optional<qint64> maxDailyMinutes; // absent: the legal limit applies
    std::optional<bool> nschgEligible;
    std::optional<qint64> rotationPosition; // absent: not in the rotation
    bool active = true;
    std::optional<QDateTime> joinedAt;
    std::optional<AccountStatus> accountStatus;
    std::optional<QDateTime> lastLoginAt;
    std::optional<QDateTime> loginLinkSentAt;
    std::optional<bool> emailEditable;
    std::optional<Gender> gender;
    std::optional<LoginCodeSummary> loginCode;
    std::optional<QString> phone;
    std::optional<QString> phoneDisplay;

    [[nodiscard]] static StationMemberDto fromJson(const Json &json);
    // "loginCode", "phone" and "phoneDisplay" only when present.
    [[nodiscard]] Json toJson() const;
};

// Changes for StationMemberUpsert::copyWith; an absent entry keeps the field.
// maxDailyMinutes and gender can be cleared: give them an empty inner value.
struct StationMemberUpsertChanges {
    std::optional<qint64> userId = {};
    std::optional<StationRole> role = {};
    std::optional<qint64> weeklyMinutes = {};
    std::optional<Qualification> qualification = {};
    std::optional<EmploymentLaw> employmentLaw = {};
    std::optional<bool> pregnant = {};
    std::optional<bool> nursing = {};
    std::optional<bool> youth = {};
    std::optional<bool> partialRetirement = {};
    std::optional<bool> protectedPartTime = {};
    std::optional<bool> noNightShifts = {};
    std::optional<std::optional<qint64>> maxDailyMinutes = {};
    std::optional<bool> nschgEligible = {};
    std::optional<bool> active = {};
    std::optional<std::optional<Gender>> gender = {};
};

// A member's station profile as the body that adds or changes it. A
// default-built value is the blank profile of a person not yet a member.
struct StationMemberUpsert {
    std::optional<qint64> userId;
    StationRole role = StationRole::Employee;
    std::optional<QString> roleWire;
    qint64 weeklyMinutes = 2400;
    Qualification qualification = Qualification::Dgkp;
    std::optional<QString> qualificationWire;
    EmploymentLaw employmentLaw = EmploymentLaw::WBedG;
    std::optional<QString> employmentLawWire;
    bool pregnant = false;
    bool nursing = false;
    bool youth = false;
    bool partialRetirement = false;
    bool protectedPartTime = false;
    bool noNightShifts = false;
    std::optional<qint64> maxDailyMinutes;
    bool nschgEligible = false;
    bool active = true;
    std::optional<Gender> gender;

    // The profile of an existing member; absent values take the profile's
    // defaults (2400 minutes, Other, Other, no protections), raw texts are kept.
    [[nodiscard]] static StationMemberUpsert fromMember(const StationMemberDto &member);
    // qualificationWire always stays; a raw role or law stays unless that
    // field is changed to another member.
    [[nodiscard]] StationMemberUpsert copyWith(const StationMemberUpsertChanges &changes) const;
    // "userId" only when present; "maxDailyMinutes" and "gender" always.
    [[nodiscard]] Json toJson() const;
};

// A new person with contact data and a station profile.
struct EmployeeCreate {
    QString firstName;
    QString lastName;
    std::optional<QString> email;
    StationMemberUpsert profile; // written without "userId" and "active"
    bool sendLoginLink = false;

    [[nodiscard]] Json toJson() const;
};

struct ContactUpdate {
    QString firstName;
    QString lastName;
    std::optional<QString> email;
    std::optional<Gender> gender;

    [[nodiscard]] Json toJson() const;
};

QDebug operator<<(QDebug debug, const StationDto &station);
