#pragma once

// Small controls built the one way every page outside the shell uses them:
// a wrapping plain-text label, a card frame, the outlined and the flat text
// button of secondary actions.
//
//   auto *note = plainLabel(u"Anfrage gesendet"_s, parent, tokens.textPrimary(), 22, true);

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <optional>

// Plain text (never rich text), wrapping; a size of 0 keeps the font's.
[[nodiscard]] QLabel *plainLabel(const QString &text, QWidget *parent, const QColor &color = QColor(), int pixelSize = 0,
                                 bool bold = false);
// A card with its own object name, so that its look does not leak into children.
[[nodiscard]] QFrame *cardFrame(const QString &objectName, QWidget *parent, std::optional<QColor> fill = std::nullopt,
                                std::optional<QColor> border = std::nullopt);
// Outlined in the border colour with the text in the primary colour.
[[nodiscard]] QPushButton *outlinedButton(const QString &text, int minimumHeight, QWidget *parent);
// The style sheet of that look, for a button of another class.
[[nodiscard]] QString outlinedButtonStyle(const QWidget *context, int minimumHeight);
// Flat, in the primary colour unless another is given.
[[nodiscard]] QPushButton *linkButton(const QString &text, QWidget *parent, const QColor &color = QColor());
