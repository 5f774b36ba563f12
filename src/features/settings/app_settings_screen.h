#pragma once
// "/settings/app": the way into the notification settings, the current
// organisation and station, founding another organisation, and the switch of
// the advanced options that reveals the server card.
#include <QWidget>

class ProviderScope;
class QVBoxLayout;

class AppSettingsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit AppSettingsScreen(ProviderScope &scope, QWidget *parent = nullptr);

private:
    void rebuild();

    ProviderScope &m_scope;
    QVBoxLayout *m_content;
    QWidget *m_body = nullptr;
};
