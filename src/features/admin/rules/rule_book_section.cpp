#include "features/admin/rules/regelwerk_section.h"

using namespace Qt::StringLiterals;

RegelwerkTab RegelwerkTab::fromId(const std::optional<QString> &id)
{
    return id && *id == RegelwerkTab(Accruals).id() ? Accruals : Rules;
}

QString RegelwerkTab::id() const
{
    return m_value == Accruals ? u"gutschriften"_s : u"pruefregeln"_s;
}

QString RegelwerkTab::label() const
{
    return m_value == Accruals ? u"Gutschrift-Regeln"_s : u"Prüfregeln"_s;
}
