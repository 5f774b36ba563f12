#pragma once
// The page at "/server", reachable in every sign-in state: the server
// switcher as a page. A pick closes the page first and is then applied.
#include <QWidget>

class ProviderScope;

class ServerSettingsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ServerSettingsScreen(ProviderScope &scope, QWidget *parent = nullptr);

private:
    void close();
    ProviderScope &m_scope;
};
