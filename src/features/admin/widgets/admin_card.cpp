/*
 * Builds a padded card: a frame with the shared card look and one column for the child.
 */
#include "features/admin/widgets/admin_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"

#include <QVBoxLayout>

AdminCard::AdminCard(QWidget *child, int padding, QWidget *parent) : QFrame(parent), m_child(child)
{
    setObjectName(QStringLiteral("admin-card"));
    setAttribute(Qt::WA_StyledBackground);
    setThemeVariant(this, ThemeVariant::Card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    // Without a child the card stays empty and child() returns null.
    if (child)
        column->addWidget(child);
}
