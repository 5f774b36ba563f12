#include "features/admin/widgets/admin_card.h"

#include "core/theme/design_tokens.h"

#include <QVBoxLayout>

AdminCard::AdminCard(QWidget *child, int padding, QWidget *parent) : QFrame(parent), m_child(child)
{
    setObjectName(QStringLiteral("admin-card"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("AdminCard { %1 }").arg(DesignTokens::of(parent).cardDecoration().styleSheet()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    if (child)
        column->addWidget(child);
}
