#pragma once
// The account chooser of the sign-in page ("Willkommen zurück"), the hint
// for a server without stored accounts and the two back links of the
// sign-in form. What they show follows the flow state in login_flow.h.
#include "core/auth/stored_accounts.h"

#include <QWidget>

class ProviderScope;
class QVBoxLayout;

// The stored accounts of the server in use, in the page frame of the sign-in page.
class LoginAccountsView final : public QWidget {
    Q_OBJECT
public:
    explicit LoginAccountsView(ProviderScope &scope, QWidget *parent = nullptr);

private:
    void rebuildList();
    void open(const StoredAccount &account);
    void confirmRemoval(const StoredAccount &account);
    QWidget *removeMenu(const StoredAccount &account, QWidget *parent);

    ProviderScope &m_scope;
    QVBoxLayout *m_list;
};

// Nothing unless the current server has no stored account while others have.
class NoAccountOnServerHint final : public QWidget {
    Q_OBJECT
public:
    explicit NoAccountOnServerHint(ProviderScope &scope, QWidget *parent = nullptr);

private:
    void refresh(const std::optional<QString> &hint);
    class QLabel *m_text;
};

// "Zurück zu <label>" while an account is being added and another stays signed in.
class ReturnToAccountButton final : public QWidget {
    Q_OBJECT
public:
    explicit ReturnToAccountButton(ProviderScope &scope, QWidget *parent = nullptr);

private:
    class QPushButton *m_link;
};

// "Zurück zur Kontoauswahl": clears the skip and, when needed, shows the server's accounts.
class BackToAccountsButton final : public QWidget {
    Q_OBJECT
public:
    explicit BackToAccountsButton(ProviderScope &scope, QWidget *parent = nullptr);
};
