#include "features/plan/cell_texts.h"

#include "core/format/formatters.h"

QString cellTitle(const QString &name, const QDate &date)
{
    return name + QStringLiteral(" · ") + marketDay(date);
}
