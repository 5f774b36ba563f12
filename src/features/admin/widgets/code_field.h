#pragma once

// A short code typed in capitals (a shift type's or an account type's):
// every edit comes back upper-cased with the cursor where it was.
//
//   typeInCapitals(m_code, [this] { refreshHeading(); });

#include <QString>

#include <functional>

class QLineEdit;

// Letters upper-cased one by one, so that a letter without a single upper
// form (ß) stays what it is and the code's check refuses it.
[[nodiscard]] QString upperLetters(const QString &text);

// Upper-cases what the user types into field; edited runs after every edit.
void typeInCapitals(QLineEdit *field, std::function<void()> edited);
