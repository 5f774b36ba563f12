/*
 * Puts a title block and optional actions into one box layout whose direction turns with the
 * available width. decide() runs once during construction and again from the width watcher;
 * without actions neither is set up and the row stays as built.
 */
#include "features/admin/widgets/section_header.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/panel_titles.h"

#include <QBoxLayout>
#include <QLabel>

SectionHeader::SectionHeader(const QString &title, const QString &subtitle, const QList<QWidget *> &actions,
                             QMargins spacing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("section-header"));
    m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_row->setContentsMargins(spacing);
    m_row->setSpacing(DesignTokens::kSpaceM);

    QVBoxLayout *texts = titleWithSubtitle(title, subtitle, TextRole::TitleMedium, 700, this,
                                           QStringLiteral("section-header-title"));
    m_row->addLayout(texts, 1);

    if (!actions.isEmpty()) {
        m_actions = new QWidget(this);
        m_actions->setObjectName(QStringLiteral("section-header-actions"));
        auto *flow = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, m_actions);
        flow->setContentsMargins(0, 0, 0, 0);
        for (QWidget *action : actions)
            flow->addWidget(action);
        m_row->addWidget(m_actions, 0, Qt::AlignTop);
        watchAvailableWidth(this, [this] { decide(); });
        decide();
    }
}

void SectionHeader::decide()
{
    if (!m_actions)
        return;
    const bool beside = reachesWidth(availableWidthOf(this), kBreakpoint);
    // The direction is compared as well as the flag, because m_beside starts false while the row
    // starts left to right: on the flag alone, a narrow first call would return here with the
    // actions still beside the title.
    if (beside == m_beside && m_row->direction() == (beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    m_beside = beside;
    m_row->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_row->setAlignment(m_actions, beside ? Qt::AlignTop | Qt::AlignRight : Qt::AlignTop | Qt::AlignLeft);
    // Item 0 is the title block; it takes the spare width when beside, but no spare height when
    // stacked.
    m_row->setStretch(0, beside ? 1 : 0);
}
