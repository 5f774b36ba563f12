/*
 * Offers a gender choice as a row of checkable buttons under a label, with an optional hint below.
 * A button group keeps one of them checked and knows each by an id computed from its value, which
 * the click handler turns back into a gender. The chosen value lives in m_current: a click updates
 * it and then calls the callback, while setCurrent changes it silently.
 */
#include "core/widgets/gender_selector.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/widget_palette.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Button ids of the group: 0 for no gender, then the enum's members from 1.
int genderButtonId(std::optional<Gender> gender)
{
    // Must stay the inverse of Gender(id - 1) in the click handler: index 0 gets id 1 and comes
    // back as Gender(0), which leaves id 0 free for no gender.
    return gender ? enumIndex(*gender) + 1 : 0;
}

} // namespace

GenderSelector::GenderSelector(std::optional<Gender> current, std::function<void(std::optional<Gender>)> onChanged,
                               const QString &hint, QWidget *parent)
    : QWidget(parent), m_current(current), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("gender-selector"));
    const DesignTokens &t = DesignTokens::of();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(QStringLiteral("Geschlecht"), this);
    setAccessibleName(label->text());
    label->setFont(t.textStyle(TextRole::LabelLarge).font());
    layout->addWidget(label);
    layout->addSpacing(DesignTokens::kSpaceS);

    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    const QList<std::pair<std::optional<Gender>, QString>> choices{
        {std::nullopt, QStringLiteral("Keine Angabe")},
        {Gender::Female, enumLabel(Gender::Female)},
        {Gender::Male, enumLabel(Gender::Male)},
    };
    m_group->setExclusive(true);
    for (const auto &[gender, text] : choices) {
        auto *button = new QPushButton(text, this);
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("gender-%1").arg(gender ? enumWire(*gender).toLower() : QStringLiteral("none")));
        setThemeVariant(button, ThemeVariant::SegmentButton);
        // One choice of three: a radio group, not three check boxes.
        exposeAsSelectable(button, SelectableRole::Radio);
        m_group->addButton(button, genderButtonId(gender));
        segments->addWidget(button);
    }
    segments->addStretch(1);
    layout->addLayout(segments);
    if (!hint.isEmpty()) {
        layout->addSpacing(DesignTokens::kSpaceXs);
        auto *hintLabel = new QLabel(hint, this);
        hintLabel->setObjectName(QStringLiteral("gender-hint"));
        // Shows any markup in the caller's hint literally instead of interpreting it.
        hintLabel->setTextFormat(Qt::PlainText);
        hintLabel->setWordWrap(true);
        const TextStyle small = t.textStyle(TextRole::BodySmall);
        hintLabel->setFont(small.font());
        setTextColor(hintLabel, widgetColors().slate);
        layout->addWidget(hintLabel);
    }
    // Checks the starting button. The group's idClicked answers clicks, not setChecked, so neither
    // this call nor a later setCurrent reaches onChanged.
    setCurrent(current);
    connect(m_group, &QButtonGroup::idClicked, this, [this, onChanged = std::move(onChanged)](int id) {
        const std::optional<Gender> chosen = id == 0 ? std::nullopt : std::optional<Gender>(Gender(id - 1));
        // Stored before the callback runs, so current() already gives the new value inside it. A
        // click on the button that is already checked arrives here too, with the same value.
        m_current = chosen;
        if (onChanged)
            onChanged(chosen);
    });
}

void GenderSelector::setCurrent(std::optional<Gender> gender)
{
    m_current = gender;
    // The exclusive group unchecks the previous button by itself. button() gives null for an id
    // that was never added.
    if (QAbstractButton *button = m_group->button(genderButtonId(gender)))
        button->setChecked(true);
}
