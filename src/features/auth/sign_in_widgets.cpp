/*
 * Thin wrappers that hand the sign-in pages' labels, cards and buttons to the shared control
 * factories, so those pages take their look from there.
 */
#include "features/auth/sign_in_widgets_p.h"

#include "core/widgets/plain_controls.h"
#include "features/auth/login_controls.h"

QLabel *signInLabel(const QString &text, QWidget *parent, const QColor &color, int pixelSize, bool bold)
{
    return plainLabel(text, parent, color, pixelSize, bold);
}

QFrame *signInCard(const QString &objectName, const QColor &fill, const QColor &border, QWidget *parent)
{
    return cardFrame(objectName, parent, fill, border);
}

QPushButton *signInOutlinedButton(const QString &text, QWidget *parent)
{
    return outlinedButton(text, loginControlHeight(parent), parent);
}

QPushButton *signInTextButton(const QString &text, QWidget *parent)
{
    return linkButton(text, parent);
}

// Call it once per link and after its last setStyleSheet(), which would replace the appended rule.
void alignLinkStart(QPushButton *link)
{
    // Adds to the link's own sheet, the only place its padding is set.
    link->setStyleSheet(link->styleSheet() + QStringLiteral(" QPushButton { padding-left: 0px; }"));
}

