#pragma once

// The short messages at the bottom of the window. One is shown at a time: a
// new one replaces the current one at once instead of queueing behind it. A
// failure that only reports an account switch is never shown.
//
//   showInfoSnackBar(this, QStringLiteral("Gespeichert"));
//   showErrorSnackBar(this, std::current_exception());

#include "core/widgets/icons.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

struct SnackBarMessage {
    QString text;
    std::optional<QColor> background;  // else the theme's snack bar colour
    std::optional<QColor> textColor;   // else the snack bar text colour
    std::optional<Icon> icon;   // drawn before the text in the text colour
    QString actionLabel;               // no action when empty
    std::function<void()> action;      // runs after the snack bar closed
    bool persistent = false;           // stays until dismissed or replaced
    std::optional<std::chrono::milliseconds> duration{}; // else SnackBar::displayTime()
};

class SnackBar final : public QFrame {
    Q_OBJECT
public:
    // How long a transient message stays; tests shorten it.
    [[nodiscard]] static std::chrono::milliseconds displayTime();
    static void setDisplayTime(std::chrono::milliseconds time);

    // The message shown in the window of widget now, or nullptr.
    [[nodiscard]] static SnackBar *current(const QWidget *widget);

    SnackBar(QWidget *window, SnackBarMessage message);

    [[nodiscard]] QString text() const { return m_message.text; }
    [[nodiscard]] const SnackBarMessage &message() const { return m_message; }
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    SnackBarMessage m_message;
    QPointer<QWidget> m_window;
    QTimer m_timer;
    bool m_closing = false;
};

// Hides the current message of the window of context and shows the message; returns the new one.
SnackBar *showSnackBar(QWidget *context, SnackBarMessage message);
void hideCurrentSnackBar(QWidget *context);

void showInfoSnackBar(QWidget *context, const QString &text);
// A red message with a white exclamation mark.
void showErrorMessage(QWidget *context, const QString &text);
// describeError of the failure in the red message; silent for the account-change
// failure (isAccountChanged), however it is wrapped.
void showErrorSnackBar(QWidget *context, std::exception_ptr error);
