/*
 * Lays out checkable push buttons in a row as one exclusive choice and hands a user's change to a
 * callback. The options, the buttons and the group's ids share one index, which leads from a wire
 * text to its button and from a clicked id back to its wire text. Clicks arrive through the
 * group's idClicked signal; a selection set from code checks the button without calling back.
 */
#include "core/widgets/segmented_choice.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/paint_helpers.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

#include <utility>

SegmentedChoice::SegmentedChoice(QString keyPrefix, QList<SegmentedOption> options, QString selected,
                                 std::function<void(const QString &)> onChosen, Width width, QWidget *parent)
    : QWidget(parent), m_prefix(std::move(keyPrefix)), m_options(std::move(options)), m_selected(std::move(selected)),
      m_group(new QButtonGroup(this))
{
    setObjectName(m_prefix);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group->setExclusive(true);
    const QColor iconColor = DesignTokens::of().textSecondary();
    for (int i = 0; i < m_options.size(); ++i) {
        const SegmentedOption &option = m_options.at(i);
        auto *button = new QPushButton(option.label, this);
        button->setObjectName(m_prefix + u'-' + option.wire);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        setThemeVariant(button, ThemeVariant::SegmentButton);
        if (option.icon) {
            button->setIcon(tintedIcon(*option.icon, iconColor));
            button->setIconSize(QSize(16, 16));
        }
        // Exactly one is chosen: radio buttons, which screen readers read as
        // chosen or not (a selected push button is read without its state).
        exposeAsSelectable(button, SelectableRole::Radio);
        m_group->addButton(button, i);
        m_buttons.append(button);
        row->addWidget(button, width == Width::Full ? 1 : 0);
        // Comes after the append: segment() finds the option's index and reads m_buttons at it.
        setSegmentEnabled(option.wire, option.enabled, option.disabledTooltip);
    }
    // The stretch takes the spare width, so compact segments keep their own size.
    if (width == Width::Compact)
        row->addStretch(1);
    setSelected(m_selected);
    connect(m_group, &QButtonGroup::idClicked, this, [this, onChosen = std::move(onChosen)](int id) {
        const QString wire = m_options.at(id).wire;
        // idClicked fires for a click on the checked segment too.
        if (wire == m_selected)
            return;
        // Stored before the callback, so selected() already gives the new value there.
        m_selected = wire;
        if (onChosen)
            onChosen(wire);
    });
}

void SegmentedChoice::setSelected(const QString &wire)
{
    // A wire text without a segment is stored as well; the checked button then stays as it is.
    m_selected = wire;
    if (QAbstractButton *button = segment(wire))
        button->setChecked(true);
}

void SegmentedChoice::setSegmentEnabled(const QString &wire, bool enabled, const QString &tooltip)
{
    QAbstractButton *button = segment(wire);
    if (!button)
        return;
    button->setEnabled(enabled);
    setPlainToolTip(button, enabled ? QString() : tooltip);
}

QAbstractButton *SegmentedChoice::segment(const QString &wire) const
{
    // With duplicate wire texts the first option wins.
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i).wire == wire)
            return m_buttons.at(i);
    }
    return nullptr;
}

void SegmentedChoice::setIconSize(int size)
{
    for (QAbstractButton *button : m_buttons)
        button->setIconSize(QSize(size, size));
}
