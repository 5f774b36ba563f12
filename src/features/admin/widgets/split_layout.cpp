/*
 * Places a fixed-width master, a divider and a stretching detail side by side without gaps, and
 * offers an empty state for a pane with nothing to show. The detail can be swapped later while
 * master and divider stay in place.
 */
#include "features/admin/widgets/split_layout.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/divider.h"
#include "core/widgets/state_views.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

MasterDetailRow::MasterDetailRow(QWidget *master, QWidget *detail, int masterWidth, QWidget *parent)
    : QWidget(parent), m_master(master), m_detail(detail)
{
    setObjectName(QStringLiteral("master-detail-row"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    master->setParent(this);
    master->setFixedWidth(masterWidth);
    row->addWidget(master);
    auto *line = divider(Qt::Vertical, {}, this);
    line->setObjectName(QStringLiteral("master-detail-divider"));
    row->addWidget(line);
    row->addWidget(detail, 1);
}

void MasterDetailRow::setDetail(QWidget *detail)
{
    // The current detail passed again has to stop here, or it would be scheduled for deletion
    // while still in use; null leaves the present one standing.
    if (!detail || detail == m_detail)
        return;
    auto *row = static_cast<QHBoxLayout *>(layout());
    delete row->replaceWidget(m_detail, detail); // the old widget's layout item is ours to delete
    row->setStretchFactor(detail, 1);
    // Deferred, so a swap started from one of the old detail's own signals can finish.
    m_detail->deleteLater();
    m_detail = detail;
}

DetailPlaceholder::DetailPlaceholder(Icon icon, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("detail-placeholder"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl);
    column->addWidget(new EmptyState(icon, title, message, std::nullopt, this));
}
