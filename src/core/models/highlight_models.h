#pragma once

// How the cells of a station's plan mark sickness and pending time off: a
// ring, a hatching and a badge per highlight kind, as the station's standard
// or as an exception for one shift type. Kinds the station has not set come
// from the built-in rules.

#include "core/models/json_fwd.h"
#include "core/models/plan_enums.h"

#include <QList>
#include <QString>

#include <optional>

struct HighlightRuleDto {
    HighlightKind kind = HighlightKind::SickDuty;
    std::optional<qint64> shiftTypeId; // none: the standard of its kind
    std::optional<QString> shiftTypeCode; // for display only; never written
    LineStyle ringStyle = LineStyle::None;
    QString ringColor = QStringLiteral("#E8343A");
    LineStyle hatchStyle = LineStyle::None;
    QString hatchColor = QStringLiteral("#E8343A");
    bool badge = false;

    [[nodiscard]] static HighlightRuleDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;

    // A given shift-type replacement may itself be none, which turns an
    // exception into a standard; `kind` stays.
    struct Changes {
        std::optional<std::optional<qint64>> shiftTypeId;
        std::optional<std::optional<QString>> shiftTypeCode;
        std::optional<LineStyle> ringStyle;
        std::optional<QString> ringColor;
        std::optional<LineStyle> hatchStyle;
        std::optional<QString> hatchColor;
        std::optional<bool> badge;
    };
    [[nodiscard]] HighlightRuleDto copyWith(const Changes &changes) const;

    // Colours compare without regard to case; the shift-type code plays no part.
    friend bool operator==(const HighlightRuleDto &a, const HighlightRuleDto &b);
};

[[nodiscard]] size_t qHash(const HighlightRuleDto &rule, size_t seed = 0) noexcept;

struct HighlightRules {
    QList<HighlightRuleDto> rules; // the server's order: the first match wins

    [[nodiscard]] static HighlightRules fromJson(const Json &json);

    // The station's standard of the kind, else the built-in one.
    [[nodiscard]] HighlightRuleDto standardOf(HighlightKind kind) const;
    [[nodiscard]] QList<HighlightRuleDto> exceptionsOf(HighlightKind kind) const;
    // The exception for the shift type, else standardOf(kind).
    [[nodiscard]] HighlightRuleDto resolve(HighlightKind kind, std::optional<qint64> shiftTypeId) const;
};

[[nodiscard]] const HighlightRules &builtInHighlightRules();
