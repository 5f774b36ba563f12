#pragma once

// The tabs of the organisation's rule set: the check rules and the accrual
// rules of the time accounts. Links name a tab by its id.
//
//   RuleBookTab::fromId(u"gutschriften"_s);   // RuleBookTab::Accruals
//   RuleBookTab::fromId(std::nullopt);        // RuleBookTab::Rules

#include <QString>

#include <optional>

class RuleBookTab final {
public:
    enum Value : quint8 { Rules, Accruals };

    // Converts both ways, so that a tab compares and switches like an enum.
    constexpr RuleBookTab(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // The tab with that id; the rules tab for any other text and for none.
    [[nodiscard]] static RuleBookTab fromId(const std::optional<QString> &id);

    [[nodiscard]] QString id() const;     // "pruefregeln", "gutschriften"
    [[nodiscard]] QString label() const;  // "Prüfregeln", "Gutschrift-Regeln"

private:
    Value m_value;
};
