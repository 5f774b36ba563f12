#pragma once

// A station's telephone contacts, which a member who reports sick is asked to
// call first, and the flag whether its leads hear of sick reports.

#include "core/models/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

struct StationContactDto {
    qint64 id = 0;
    QString label;
    QString phone;
    QString phoneDisplay; // falls back to phone
    std::optional<QString> availability;
    qint64 sortOrder = 0;

    [[nodiscard]] static StationContactDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // The line under the label: the display number, then " · " and the
    // availability when it holds more than blanks.
    [[nodiscard]] QString subtitle() const;
};

struct StationContactsDto {
    qint64 stationId = 0;
    QString stationName;
    bool notifyOnSickReport = true;
    QList<StationContactDto> contacts;

    [[nodiscard]] static StationContactsDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// One contact as a lead edits it; texts are kept as typed and trimmed on writing.
struct StationContactUpsert {
    QString label;
    QString phone;
    QString availability;

    [[nodiscard]] Json toJson() const;
};
