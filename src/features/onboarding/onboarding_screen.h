#pragma once
// "/onboarding": a signed-in user without an organisation signs in with a
// personal login code (a new account on the server of the settings) or
// founds an organisation; with an active organisation the page founds a
// further one. Wide and phone layouts at the 840 px breakpoint.
#include "core/models/me_models.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class ProviderScope;
class ProviderSubscription;
class QVBoxLayout;

// "Neue Organisation gründen" with an active organisation, else
// "Willkommen, <first name>!" or "Willkommen!".
[[nodiscard]] QString onboardingTitle(const std::optional<MeDto> &me);

class OnboardingScreen final : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingScreen(ProviderScope &scope, QWidget *parent = nullptr);
    ~OnboardingScreen() override;

    [[nodiscard]] bool isWideLayout() const { return m_wide; }
    [[nodiscard]] bool isFormOpen() const { return m_formOpen; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    [[nodiscard]] QWidget *buildWide(const std::optional<MeDto> &me);
    [[nodiscard]] QWidget *buildPhone(const std::optional<MeDto> &me);
    [[nodiscard]] QWidget *buildCodeCard(QWidget *parent);
    [[nodiscard]] QWidget *buildAside(QWidget *parent);
    [[nodiscard]] QWidget *buildBigTile(QWidget *parent);
    [[nodiscard]] bool hasBackAction(const std::optional<MeDto> &me) const;
    void back();
    void signInWithCode();

    ProviderScope &m_scope;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_content = nullptr;
    bool m_wide = false;
    bool m_formOpen = false;
};
