#pragma once
// The controls the onboarding and the pending page share: the three steps of
// joining, their indicators, the numbered list of next steps, the brand row,
// the header bar of wide windows and the round account button of phones.
#include "core/models/common_models.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class ProviderScope;

enum class OnboardingStep { Account = 0, Join = 1, Confirm = 2 };

[[nodiscard]] QString onboardingStepLabel(OnboardingStep step);
// "OnboardingStep." and the member's name.
[[nodiscard]] QString onboardingStepName(OnboardingStep step);
// "2. Station beitreten, erledigt" while the third step is current.
[[nodiscard]] QString onboardingStepAccessibleText(OnboardingStep step, OnboardingStep current);

// The three steps in a row, joined by short lines.
class OnboardingProgress final : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingProgress(OnboardingStep current, QWidget *parent = nullptr);
};

// "Schritt 3 von 3 · Bestätigung" over three bars.
class PhoneProgress final : public QWidget {
    Q_OBJECT
public:
    explicit PhoneProgress(OnboardingStep current, QWidget *parent = nullptr);
};

struct NextStepItem {
    QString title;
    std::optional<QString> detail;
};

class NextStepsList final : public QWidget {
    Q_OBJECT
public:
    NextStepsList(const QList<NextStepItem> &items, int highlighted, QWidget *parent = nullptr);
};

// The logo and "Velmoranthix".
class BrandTitle final : public QWidget {
    Q_OBJECT
public:
    explicit BrandTitle(QWidget *parent = nullptr);
};

// The wide header with the step "Bestätigung" and no back control.
class OnboardingWideHeader final : public QWidget {
    Q_OBJECT
public:
    OnboardingWideHeader(ProviderScope &scope, const std::optional<UserDto> &user, QWidget *parent = nullptr);
};

// The initials of the user in a round button that opens the account switcher.
class OnboardingAccountButton final : public QWidget {
    Q_OBJECT
public:
    OnboardingAccountButton(ProviderScope &scope, const QString &displayName, QWidget *parent = nullptr);
};
