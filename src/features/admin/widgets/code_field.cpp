/*
 * Corrects typed text from textEdited, a signal that setText() does not emit, so the correction
 * cannot trigger itself.
 */
#include "features/admin/widgets/code_field.h"

#include <QLineEdit>

QString upperLetters(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = c.toUpper();
    return result;
}

void typeInCapitals(QLineEdit *field, std::function<void()> edited)
{
    QObject::connect(field, &QLineEdit::textEdited, field, [field, edited = std::move(edited)](const QString &text) {
        const QString upper = upperLetters(text);
        if (upper != text) {
            // setText() moves the cursor to the end, so its place is noted first.
            const int cursor = field->cursorPosition();
            field->setText(upper);
            field->setCursorPosition(cursor);
        }
        if (edited)
            edited();
    });
}
