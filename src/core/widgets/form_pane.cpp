/*
 * Builds a pane of two stacked parts: form fields in a vertical scroll area that takes the spare
 * height, and an action bar below it that stays in place. Both parts put their content in the same
 * kind of left-aligned column, with the same width cap and side padding, so that their right edges
 * match once the cap applies. A small heading widget for groups of fields is built here too.
 */
#include "core/widgets/form_pane.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/panel_titles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Holds its child at most maxWidth wide, aligned left.
class LeftColumn final : public QWidget {
public:
    LeftColumn(QWidget *child, int maxWidth, QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        child->setMaximumWidth(maxWidth);
        // The factor of 1 against 0 lets the child grow first, up to its maximum; only then does
        // the empty stretch take width. With maxWidth 560 in a space of 700, the child gets 560
        // and 140 stay empty on the right.
        row->addWidget(child, 1);
        row->addStretch(0);
    }
};

} // namespace

FormPane::FormPane(const QList<QWidget *> &fields, const QList<QWidget *> &actions, int maxWidth, QWidget *parent)
    : QWidget(parent), m_maxWidth(maxWidth)
{
    setObjectName(QStringLiteral("form-pane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Has no parent yet; the row layout in LeftColumn adopts it below, just as fieldLayout adopts
    // the caller's fields.
    m_fields = new QWidget;
    m_fields->setObjectName(QStringLiteral("form-pane-fields"));
    auto *fieldLayout = new QVBoxLayout(m_fields);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->setSpacing(DesignTokens::kSpaceL);
    for (QWidget *field : fields)
        fieldLayout->addWidget(field);
    // Takes the height left over, so a short form keeps its fields packed at the top instead of
    // spread out.
    fieldLayout->addStretch(1);
    auto *scrolled = new QWidget;
    auto *padding = new QVBoxLayout(scrolled);
    padding->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl);
    padding->addWidget(new LeftColumn(m_fields, maxWidth, scrolled));
    m_scroll = verticalScrollArea(scrolled, this);
    column->addWidget(m_scroll, 1);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("form-pane-actions"));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    setThemeVariant(m_bar, ThemeVariant::BottomBar);
    auto *barLayout = new QVBoxLayout(m_bar);
    barLayout->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceM, DesignTokens::kSpaceXl, DesignTokens::kSpaceM);
    auto *strip = new QWidget;
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    // Pushes the actions to the right end of the strip, whose width is capped like that of the
    // field column.
    stripRow->addStretch(1);
    auto *flowHolder = new QWidget(strip);
    auto *flow = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, flowHolder);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget *action : actions)
        flow->addWidget(action);
    stripRow->addWidget(flowHolder, 0, Qt::AlignVCenter);
    barLayout->addWidget(new LeftColumn(strip, maxWidth, m_bar));
    column->addWidget(m_bar);
}

FormGroupTitle::FormGroupTitle(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("form-group-title"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
    column->addLayout(titleWithSubtitle(title, subtitle, TextRole::TitleSmall, 700, this));
}
