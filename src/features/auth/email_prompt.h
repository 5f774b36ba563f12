#pragma once
// The invitation to give an account without e-mail address one, shown above
// the plan, and the dialog that adds, changes or withdraws the own address.
// The address counts once the person opens the link the server mails.
//
//   showOwnEmailDialog(this, scope, user.email, user.pendingEmail, [](std::optional<QString> sentTo) { ... });

#include "core/state/provider.h"

#include <QMargins>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class ModalOverlay;
struct ErrorTexts;

// "Später" of the active account, stored under its preference key.
class EmailPromptDismissed final : public Controller<bool> {
public:
    bool build(Ref &ref) override;
    // Hidden at once; a store that refuses the write is only logged.
    void dismiss();
};

extern const ControllerProvider<EmailPromptDismissed> emailPromptDismissedProvider;

[[nodiscard]] bool buildEmailPromptVisible(Ref &ref);
// A signed-in user without (or with an empty) address who did not dismiss it.
extern const Provider<bool> emailPromptVisibleProvider;

// "Bestätigungslink an <address> gesendet"
[[nodiscard]] QString pendingEmailText(const QString &address);
[[nodiscard]] QString pendingChangeText(const QString &current, const QString &pending);
// The German texts of the failures of the own address, for describeError.
extern const ErrorTexts ownEmailErrorTexts;

// Takes no space while the prompt is not visible.
class EmailPromptCard final : public QWidget {
    Q_OBJECT
public:
    EmailPromptCard(ProviderScope &scope, QMargins margin, QWidget *parent = nullptr);
    ~EmailPromptCard() override;

private:
    void rebuild();

    ProviderScope &m_scope;
    QWidget *m_card = nullptr;
};

// onResult gets the address a link was sent to, or none when cancelled;
// only while context exists.
ModalOverlay *showOwnEmailDialog(QWidget *context, ProviderScope &scope, std::optional<QString> current = std::nullopt,
                                 std::optional<QString> pending = std::nullopt,
                                 std::function<void(std::optional<QString>)> onResult = {});
