#pragma once
// "/settings": the profile entries, the stored accounts grouped by server,
// the way into the application settings, the about entry, the sign-out
// button and the account deletion. It writes nothing itself: its entries open
// dialogs, navigate or hand an account action to sign-in.
#include <QString>
#include <QWidget>

#include <optional>

#include <vector>

class ModalOverlay;
class ProviderScope;
class SettingsEntry;
struct UserDto;
class QVBoxLayout;
class QResizeEvent;

class SettingsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(ProviderScope &scope, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *profileSection();
    SettingsEntry *emailEntry(const UserDto &user);
    QWidget *accountsSection();
    QWidget *aboutSection();

    ProviderScope &m_scope;
    QVBoxLayout *m_content;
    QWidget *m_body = nullptr;
    QWidget *m_back = nullptr;
    bool m_updateSupported = false;
    std::optional<QString> m_installedVersion;
};

// "Über Velmoranthix": logo, version and what the program does; "Lizenzen" lists the registered licences.
ModalOverlay *showAboutDialog(QWidget *context, const QString &versionText);

// The version text of the about entry: the installed version, else this build's.
[[nodiscard]] QString settingsVersionText(ProviderScope &scope);
