#pragma once
// Pieces of the onboarding and pending pages that only this feature uses.
#include "features/onboarding/onboarding_controls.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <functional>

class QToolButton;

// The bar across the top of the wide pages: back, brand, optional step
// indicator, and the signed-in account with "Abmelden".
class OnboardingHeaderBar final : public QFrame {
    Q_OBJECT
public:
    OnboardingHeaderBar(ProviderScope &scope, const std::optional<UserDto> &user, std::optional<OnboardingStep> step,
                        std::function<void()> back, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_progress = nullptr;
};

// The round account button; a tap opens the account switcher.
class OnboardingAvatarButton final : public QPushButton {
    Q_OBJECT
public:
    OnboardingAvatarButton(ProviderScope &scope, const QString &displayName, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

// The round back icon button, tool tip "Zurück".
[[nodiscard]] QToolButton *onboardingBackButton(std::function<void()> back, QWidget *parent);
// The account switcher of the sign-in road, reached through the shell's hook.
void openAccountSwitcher(QWidget *context, ProviderScope &scope);
