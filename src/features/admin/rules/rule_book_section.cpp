#include "features/admin/rules/rule_book_section.h"

using namespace Qt::StringLiterals;

RuleBookTab RuleBookTab::fromId(const std::optional<QString> &id)
{
    return id && *id == RuleBookTab(Accruals).id() ? Accruals : Rules;
}

QString RuleBookTab::id() const
{
    return m_value == Accruals ? u"gutschriften"_s : u"pruefregeln"_s;
}

QString RuleBookTab::label() const
{
    return m_value == Accruals ? u"Gutschrift-Regeln"_s : u"Prüfregeln"_s;
}
