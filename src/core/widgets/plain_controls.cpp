/*
 * Builds labels, card frames and buttons as ordinary Qt widgets, styled once at creation and
 * handed to their Qt parent. Both textLabel overloads end in plainLabel: the one taking a role
 * looks up its style and forwards to the other, which sets the final font. Theme colours come from
 * the tokens of the parent or context widget. The button sheets hold them as fixed text, so a
 * change of theme needs a new sheet.
 */
#include "core/widgets/plain_controls.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"

#include <algorithm>
#include <cmath>

QLabel *plainLabel(const QString &text, QWidget *parent, const QColor &color, int pixelSize, bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (color.isValid())
        setTextColor(label, color);
    // With neither a size nor bold asked for, no font is set and the label goes on following its
    // parent's. A size alone also sets bold to false.
    if (pixelSize > 0 || bold) {
        QFont font = label->font();
        if (pixelSize > 0)
            font.setPixelSize(pixelSize);
        font.setBold(bold);
        label->setFont(font);
    }
    return label;
}

QLabel *textLabel(const QString &text, const TextStyle &style, QWidget *parent, const TextLabelLook &look)
{
    TextStyle applied = look.tabular ? DesignTokens::numeric(style) : style;
    if (look.weight > 0)
        applied = applied.withWeight(look.weight);
    if (look.pixelSize > 0)
        applied = applied.withPixelSize(look.pixelSize);
    // No size or bold is passed, so plainLabel leaves the font alone and applied.font() below
    // starts from the inherited one.
    auto *label = plainLabel(text, parent, look.color);
    label->setWordWrap(look.wrap);
    if (!look.objectName.isEmpty())
        label->setObjectName(look.objectName);
    // A look size of 12.5 is 0.5 from a whole number and becomes 12.5 * 72 / 96 = 9.375 points; 13
    // stays in pixels, and 0 leaves the style's size.
    QFont font = applied.font(label->font());
    // QFont keeps pixel sizes whole; a fractional size goes in as points at 96 dpi.
    if (std::abs(look.pixelSize - std::round(look.pixelSize)) > 0.01)
        font.setPointSizeF(look.pixelSize * 72.0 / 96.0);
    label->setFont(font);
    return label;
}

QLabel *textLabel(const QString &text, TextRole role, QWidget *parent, const TextLabelLook &look)
{
    return textLabel(text, DesignTokens::of(parent).textStyle(role), parent, look);
}

QFrame *cardFrame(const QString &objectName, QWidget *parent, std::optional<QColor> fill, std::optional<QColor> border)
{
    auto *card = new QFrame(parent);
    card->setObjectName(objectName);
    setBoxLook(card, DesignTokens::of(parent).cardDecoration(fill, border));
    return card;
}

QString outlinedButtonStyle(const QWidget *context, int minimumHeight)
{
    const DesignTokens &tokens = DesignTokens::of(context);
    // Each arg() call fills the lowest-numbered places left, so the calls must follow the order of
    // %1 to %8. A sheet's min-height excludes the 1 px border above and below: a minimumHeight of
    // 36 gives 34, and anything below 2 gives 0.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                          " font-weight: 600; padding: 0 %5px; min-height: %8px; }"
                          " QPushButton:disabled { color: %6; border-color: %7; }")
        .arg(tokens.canvas().name(), tokens.scheme().primary.name(), tokens.border().name())
        .arg(DesignTokens::kRadius)
        .arg(DesignTokens::kSpaceL)
        .arg(tokens.textDisabled().name(), tokens.divider().name())
        // The theme's button rule would otherwise set the height.
        .arg(std::max(0, minimumHeight - 2));
}

QPushButton *outlinedButton(const QString &text, int minimumHeight, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setMinimumHeight(minimumHeight);
    button->setCursor(Qt::PointingHandCursor);
    // Own sheet: the height is the caller's (see outlinedButtonStyle).
    button->setStyleSheet(outlinedButtonStyle(parent, minimumHeight));
    return button;
}

QPushButton *linkButton(const QString &text, QWidget *parent, const QColor &color)
{
    // The caller's colour holds only while the button is enabled; disabled text takes the theme's.
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Own sheet: the link's colour is the caller's, and a button's colour only follows a sheet.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: %2px %3px;"
                                         " font-weight: 600; } QPushButton:disabled { color: %4; }")
                              .arg((color.isValid() ? color : tokens.scheme().primary).name())
                              .arg(DesignTokens::kSpaceXs)
                              .arg(DesignTokens::kSpaceS)
                              .arg(tokens.textDisabled().name()));
    return button;
}
