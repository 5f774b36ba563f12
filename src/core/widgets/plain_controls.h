#pragma once

// Small controls built the one way every page outside the shell uses them:
// a wrapping plain-text label, the same in one of the theme's text roles, a
// card frame, the outlined and the flat text button of secondary actions.
//
//   auto *note = plainLabel(u"Anfrage gesendet"_s, parent, tokens.textPrimary(), 22, true);
//   auto *hint = textLabel(u"Optional"_s, TextRole::BodySmall, parent, {.color = tokens.textSecondary()});

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <optional>

struct TextStyle;
enum class TextRole;

// Plain text (never rich text), wrapping; a size of 0 keeps the font's.
[[nodiscard]] QLabel *plainLabel(const QString &text, QWidget *parent, const QColor &color = QColor(), int pixelSize = 0,
                                 bool bold = false);
// What a role label changes from its role; each left at its default keeps the role's (or the label's) own.
struct TextLabelLook {
    QColor color {}; // invalid: the inherited text colour
    int weight = 0; // 0: the role's weight
    qreal pixelSize = 0; // 0: the role's size
    bool wrap = true;
    bool tabular = false; // tabular figures, for numbers set in columns
    QString objectName {};
};
// Plain text (never rich text) in a theme text role, the role's own colour left aside.
[[nodiscard]] QLabel *textLabel(const QString &text, TextRole role, QWidget *parent, const TextLabelLook &look = {});
// The same in a text style of the caller's (a feature's own scale).
[[nodiscard]] QLabel *textLabel(const QString &text, const TextStyle &style, QWidget *parent,
                                const TextLabelLook &look = {});
// A card with its own object name, so that its look does not leak into children.
[[nodiscard]] QFrame *cardFrame(const QString &objectName, QWidget *parent, std::optional<QColor> fill = std::nullopt,
                                std::optional<QColor> border = std::nullopt);
// Outlined in the border colour with the text in the primary colour.
[[nodiscard]] QPushButton *outlinedButton(const QString &text, int minimumHeight, QWidget *parent);
// The style sheet of that look, for a button of another class.
[[nodiscard]] QString outlinedButtonStyle(const QWidget *context, int minimumHeight);
// Flat, in the primary colour unless another is given.
[[nodiscard]] QPushButton *linkButton(const QString &text, QWidget *parent, const QColor &color = QColor());
