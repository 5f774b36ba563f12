#include "features/swaps/swaps_tab.h"

#include "core/widgets/icons.h"
#include "core/widgets/state_views.h"

#include <QVBoxLayout>

SwapsTab::SwapsTab(ProviderScope &, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("swaps-tab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new EmptyState(Icon::SwapHoriz, QStringLiteral("Tauschanfragen"),
                                     QStringLiteral("Hier erscheinen bald deine Tauschanfragen."), std::nullopt, this));
    column->addStretch(1);
}
