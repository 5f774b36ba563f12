#pragma once

// The error line of forms and the shared field checks that feed it.
//
//   auto *error = new FormErrorText(std::nullopt, form);
//   error->setMessage(validateEmail(m_email->text()));   // hidden again for none

#include <QFrame>
#include <QLabel>
#include <QString>

#include <optional>


// Trimmed; empty gives "Bitte E-Mail-Adresse eingeben.", a malformed address "Ungültige E-Mail-Adresse.".
[[nodiscard]] std::optional<QString> validateEmail(const std::optional<QString> &value);

// A red box with an error icon and the message as plain text; takes no space
// while there is no message. A new message is read out by assistive technology.
// Not trimmed: empty gives "Bitte Passwort eingeben.", fewer than 8 characters "Mindestens 8 Zeichen.".
[[nodiscard]] std::optional<QString> validateNewPassword(const std::optional<QString> &value);

class FormErrorText final : public QFrame {
    Q_OBJECT
public:
    explicit FormErrorText(const std::optional<QString> &message = std::nullopt, QWidget *parent = nullptr);
    void setMessage(const std::optional<QString> &message);
    [[nodiscard]] std::optional<QString> message() const { return m_message; }

private:
    QLabel *m_text;
    std::optional<QString> m_message;
};

// The red message under one input; takes no space while empty. Plain text,
// at most two lines; a new message is read out.
class ErrorLine final : public QLabel {
    Q_OBJECT
public:
    explicit ErrorLine(QWidget *parent = nullptr);
    void setMessage(const std::optional<QString> &message);
    [[nodiscard]] std::optional<QString> message() const { return m_message; }

private:
    std::optional<QString> m_message;
};
