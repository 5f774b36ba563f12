#pragma once

// The body of every error reply of the server, and the health check's answer.

#include "core/models/json_utils.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct ApiErrorDto {
    qint64 status = 0;
    QString error;   // machine-readable code
    QString message; // German text for the user
    // Field name to message, in the server's order.
    QList<std::pair<QString, QString>> fieldErrors;
    std::optional<Json> summary; // kept unread; a validation summary

    // Reading fails only on a wrong kind; a value that is not a text in
    // "fieldErrors" is kept as its JSON text (5 becomes "5").
    [[nodiscard]] static ApiErrorDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // The message for one field, or absent.
    [[nodiscard]] std::optional<QString> fieldError(const QString &name) const;

    friend bool operator==(const ApiErrorDto &, const ApiErrorDto &) = default;
};

struct HealthDto {
    QString status = QStringLiteral("UNKNOWN");
    std::optional<QString> version;

    [[nodiscard]] static HealthDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // Case-sensitive: "up" is not up.
    [[nodiscard]] bool isUp() const { return status == QStringLiteral("UP"); }

    friend bool operator==(const HealthDto &, const HealthDto &) = default;
};
