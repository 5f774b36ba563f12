#pragma once

// "/settings/notifications": per notification type, whether it also comes as
// a push message and by e-mail; the e-mail switch; the reset to the server's
// recommendation; and the system notifications of this device.

#include <QWidget>

class ProviderScope;
class QVBoxLayout;
class SwitchRow;

class NotificationSettingsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit NotificationSettingsScreen(ProviderScope &scope, QWidget *parent = nullptr);

private:
    ProviderScope &m_scope;
};
