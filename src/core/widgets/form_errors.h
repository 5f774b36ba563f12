#pragma once

// The one error line of forms, in its two looks, and the shared field checks
// that feed it.
//
//   auto *formError = new ErrorLine(ErrorLine::Look::Form, form);   // the red box above the fields
//   auto *emailError = new ErrorLine(ErrorLine::Look::Field, form); // the red line under one input
//   emailError->setMessage(validateEmail(m_email->text()));         // hidden again for none

#include <QLabel>
#include <QString>

#include <optional>

// Trimmed; empty gives "Bitte E-Mail-Adresse eingeben.", a malformed address "Ungültige E-Mail-Adresse.".
[[nodiscard]] std::optional<QString> validateEmail(const std::optional<QString> &value);

// Not trimmed: empty gives "Bitte Passwort eingeben.", fewer than 8 characters "Mindestens 8 Zeichen.".
[[nodiscard]] std::optional<QString> validateNewPassword(const std::optional<QString> &value);

// A form's error message as plain text; takes no space while there is none
// (an empty text is none). A new message is read out by assistive technology.
// text() is the message in both looks.
class ErrorLine final : public QLabel {
    Q_OBJECT
public:
    enum class Look {
        Field,  // the red small text under one input, at most two lines
        Form,   // a red box with an error icon: the form's own message, above its fields
        Inline, // a 16 px error icon and the small red text beside it, under one input
    };
    Q_ENUM(Look)

    explicit ErrorLine(Look look = Look::Field, QWidget *parent = nullptr,
                       const std::optional<QString> &message = std::nullopt);

    void setMessage(const std::optional<QString> &message);
    [[nodiscard]] std::optional<QString> message() const { return m_message; }
    [[nodiscard]] Look look() const { return m_look; }
    // The message in a form's own font (the sign-in page's body text).
    void setMessageFont(const QFont &font);

    // The box is laid out by its icon and message, not drawn as a label.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildBox();
    void buildInline();

    Look m_look;
    QLabel *m_boxText = nullptr;
    std::optional<QString> m_message;
};
