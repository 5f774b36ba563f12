#pragma once

// A station's writing-order rotation: a wheel of members counted from an
// anchor month, optionally one wheel per writing group of qualifications.

#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Writing groups as lists of qualifications, the first list being group 1.
// Groups are formed from Dgkp, Pfa, Pa, Student and Other, in that order.
using QualificationGroups = QList<QList<Qualification>>;

class WritingGroups final {
public:
    WritingGroups() = delete;

    // [Dgkp] and [Pfa, Pa, Student, Other].
    [[nodiscard]] static QualificationGroups defaults();
    // The five qualifications groups are formed from, in their order.
    [[nodiscard]] static QList<Qualification> groupable();
    // "DGKP", "PFA / PA", or "Auszubildende" / "Sonstige" for groups without
    // any of the three nursing grades; empty for an empty group.
    [[nodiscard]] static QString nameOf(const QList<Qualification> &qualifications);
    // The 1-based number of the first group holding the qualification; the
    // last group (0 without groups) when none holds it or it is absent.
    [[nodiscard]] static int groupOf(const QualificationGroups &groups, std::optional<Qualification> qualification);
    // Groups from a chosen number per qualification; the numbers only order
    // the groups, and unchosen qualifications join the last group.
    [[nodiscard]] static QualificationGroups fromChoice(const QMap<Qualification, int> &choice);
};

struct RotationMemberDto {
    qint64 userId = 0;
    QString displayName;
    qint64 position = 0;
    qint64 group = 2;

    [[nodiscard]] static RotationMemberDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct RotationGroupDto {
    qint64 group = 0;
    QString name;
    QList<Qualification> qualifications;

    [[nodiscard]] static RotationGroupDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // Numbered from 1 and named by WritingGroups::nameOf, in list order.
    [[nodiscard]] static QList<RotationGroupDto> of(const QualificationGroups &groups);
};

struct RotationWritingMonthDto {
    qint64 year = 0;
    qint64 month = 0;
    bool fixed = false; // writing has begun: the month keeps its order

    [[nodiscard]] static RotationWritingMonthDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct RotationDto {
    qint64 stationId = 0;
    qint64 anchorYear = 0;
    qint64 anchorMonth = 0;
    QList<RotationMemberDto> members;
    bool groupsEnabled = true;
    QList<RotationGroupDto> groups; // absent on the wire: the two default groups
    QList<RotationWritingMonthDto> writingMonths;

    // The groups named as the group editor names them, by their
    // qualifications (a group without any keeps the name sent); the two
    // default groups when the list is empty. Every place names a group so.
    [[nodiscard]] QList<RotationGroupDto> namedGroups() const;

    [[nodiscard]] static RotationDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct RotationMonthGroupDto {
    qint64 group = 0;
    QString name;
    std::optional<UserRef> firstWriter;
    QList<UserRef> order;

    [[nodiscard]] static RotationMonthGroupDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct RotationMonthDto {
    qint64 year = 0;
    qint64 month = 0;
    std::optional<UserRef> firstWriter;
    QList<UserRef> order;
    bool fixed = false;
    QList<RotationMonthGroupDto> groups;

    [[nodiscard]] static RotationMonthDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};
