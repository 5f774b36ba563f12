#pragma once
// The installation's server: the card of the application settings with its
// connection test, and the page at "/server" (reachable in every sign-in
// state) that hosts the server switcher.
#include "core/models/system_models.h"

#include <QString>
#include <QWidget>

#include <exception>
#include <optional>

class BusyButton;
class ProviderScope;
class QLabel;
class QVBoxLayout;

class ServerSettingsCard final : public QWidget {
    Q_OBJECT
public:
    explicit ServerSettingsCard(ProviderScope &scope, QWidget *parent = nullptr);
    [[nodiscard]] bool isTesting() const { return m_testing; }

private:
    void showServer();
    void showResult();
    void test();

    ProviderScope *m_scope;
    QString m_baseUrl;
    bool m_testing = false;
    std::optional<HealthDto> m_health;
    std::exception_ptr m_failure;
    QLabel *m_name;
    QLabel *m_details;
    QLabel *m_explanation;
    QVBoxLayout *m_resultSlot;
    BusyButton *m_test;
};

class ServerSettingsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ServerSettingsScreen(ProviderScope &scope, QWidget *parent = nullptr);

private:
    void close();
    ProviderScope &m_scope;
};
