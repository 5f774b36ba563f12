#include "features/sick/widgets/sick_top_cards.h"

SickTopCards::SickTopCards(ProviderScope &, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sick-top-cards"));
    hide();
}
