#pragma once

// Records that many others embed: a person as other records name one, the
// signed-in user's own account, and one result of the rule checks.

#include "core/models/common_enums.h"
#include "core/models/json_fwd.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// A person named by another record.
struct UserRef {
    qint64 id = 0;
    QString displayName;
    std::optional<Gender> gender; // an unknown text fails to read

    [[nodiscard]] static UserRef fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // "UserRef(42, Anna Berger)", for diagnostics.
    [[nodiscard]] QString toString() const;

    friend bool operator==(const UserRef &, const UserRef &) = default;
};

[[nodiscard]] size_t qHash(const UserRef &ref, size_t seed = 0) noexcept;

// The signed-in user's own account.
struct UserDto {
    qint64 id = 0;
    std::optional<QString> email;
    std::optional<QString> pendingEmail; // a new address still awaiting confirmation
    QString firstName;
    QString lastName;
    QString displayName;
    bool emailVerified = false;
    QDateTime createdAt;
    bool hasPassword = true;
    std::optional<Gender> gender;
    std::optional<QString> phone;
    std::optional<QString> phoneDisplay; // formatted for display

    [[nodiscard]] static UserDto fromJson(const Json &json);
    // "phone", "phoneDisplay" and "pendingEmail" only when present.
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const UserDto &, const UserDto &) = default;
};

// One result of the rule checks of a plan, swap, offer, time-off request or sick report.
struct Finding {
    QString ruleId;
    Severity severity = Severity::Info;
    std::optional<qint64> userId; // the person concerned
    std::optional<QDate> date;    // the day concerned
    QString title;
    QString message;
    std::optional<QString> source; // the rule's legal or local source

    [[nodiscard]] static Finding fromJson(const Json &json);
    // All seven keys, nulls included.
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const Finding &, const Finding &) = default;
};
