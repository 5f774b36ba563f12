#pragma once
// Small building blocks shared by the sign-in form, the login-code form, the
// welcome screen and the e-mail waiting view.
#include "core/widgets/icons.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>

// Plain text (never rich text), wrapping.
[[nodiscard]] QLabel *signInLabel(const QString &text, QWidget *parent, const QColor &color = QColor(),
                                  int pixelSize = 0, bool bold = false);
// A card frame with its own object name so that its look does not leak into children.
[[nodiscard]] QFrame *signInCard(const QString &objectName, const QColor &fill, const QColor &border, QWidget *parent);
// The outlined full-width button of the sign-in pages (secondary actions).
[[nodiscard]] QPushButton *signInOutlinedButton(const QString &text, QWidget *parent);
// A text link that starts exactly at the edge of the fields above it.
void alignLinkStart(QPushButton *link);
// A flat text button in the link colour, as the cards use them.
[[nodiscard]] QPushButton *signInTextButton(const QString &text, QWidget *parent);
