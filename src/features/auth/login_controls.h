#pragma once
// The small controls and validators the sign-in pages share. The error line
// of forms and the e-mail check are core/widgets/form_errors.h.
#include "core/widgets/form_errors.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BusyRing;
class ProviderScope;
class QLabel;
class QMenu;
class QToolButton;

enum class LoginMode { Password, Link, Code };

// 48 on wide windows, 52 on narrow ones.
[[nodiscard]] int loginControlHeight(const QWidget *context);

class LoginHeading final : public QWidget {
    Q_OBJECT
public:
    explicit LoginHeading(const QString &title, const std::optional<QString> &subtitle = std::nullopt,
                          QWidget *parent = nullptr);
};

// The caption above a field; setField ties it to the field it names. A
// label itself, beside its field: assistive technology relates a field to
// the labels among its siblings.
class LoginFieldLabel final : public QLabel {
    Q_OBJECT
public:
    explicit LoginFieldLabel(const QString &label, QWidget *parent = nullptr);
    void setField(QWidget *field);
};

// Full width; while busy it is disabled and shows only its progress mark.
class LoginPrimaryButton final : public QPushButton {
    Q_OBJECT
public:
    explicit LoginPrimaryButton(const QString &label, QWidget *parent = nullptr);
    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateText();
    QString m_label;
    bool m_busy = false;
    BusyRing *m_ring;
};

// The note under the sign-in button while sign-ins cannot be stored (no
// keyring): they last only until the program ends. Takes no space otherwise.
class LoginStorageNote final : public QLabel {
    Q_OBJECT
public:
    explicit LoginStorageNote(ProviderScope &scope, QWidget *parent = nullptr);
};

// A text button in the link colour; disabled without an action.
class LoginTextLink final : public QPushButton {
    Q_OBJECT
public:
    LoginTextLink(const QString &label, std::function<void()> action, QWidget *parent = nullptr);
};

// The three-dot button at the end of a row that opens menu; tool tip and
// accessible name "Aktionen für " + name.
[[nodiscard]] QToolButton *rowMenuButton(const QString &name, QMenu *menu, QWidget *parent);

// "Neu bei Velmoranthix?" and the link "Konto erstellen".
class LoginRegisterPrompt final : public QWidget {
    Q_OBJECT
public:
    LoginRegisterPrompt(std::function<void()> onRegister, bool divider, QWidget *parent = nullptr);
    void setDivider(bool divider);

private:
    QWidget *m_divider;
};

// "E-Mail-Link", "Passwort", "Mit Code" in equal segments.
class LoginModeSwitch final : public QFrame {
    Q_OBJECT
public:
    explicit LoginModeSwitch(LoginMode selected, QWidget *parent = nullptr);
    void setSelected(LoginMode mode);
    [[nodiscard]] LoginMode selected() const { return m_selected; }
    // A disabled switch ignores every tap, also on unselected segments.
    void setSwitchEnabled(bool enabled) { m_enabled = enabled; }

signals:
    void modeChanged(LoginMode mode);

private:
    void restyle();
    LoginMode m_selected;
    bool m_enabled = true;
    QList<QPair<LoginMode, QPushButton *>> m_segments;
};

// Digits only, at most six; a pasted text keeps its first six digits.
// completed fires whenever the text changes to six digits and on Enter with six.
class VerificationCodeField final : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kCodeLength = 6;
    explicit VerificationCodeField(QWidget *parent = nullptr);

signals:
    void completed(const QString &code);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_focusedOnce = false;
};
