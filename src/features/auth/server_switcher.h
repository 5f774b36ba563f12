#pragma once
// The server switcher: the known servers with a live reachability check, and
// a new address probed while it is typed. The panel reports a ServerPick;
// ServerPickRunner applies it.
#include "core/auth/server_profiles.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

struct ServerPick {
    QString baseUrl;
    [[nodiscard]] QString toString() const { return QStringLiteral("ServerPick(") + baseUrl + QLatin1Char(')'); }
    friend bool operator==(const ServerPick &, const ServerPick &) = default;
};

class ServerPickRunner final {
public:
    [[nodiscard]] static ServerPickRunner of(ProviderScope &scope) { return ServerPickRunner(scope); }
    // Failures of the controllers pass to the caller.
    [[nodiscard]] QCoro::Task<void> run(ServerPick pick) const;

private:
    explicit ServerPickRunner(ProviderScope &scope) : m_scope(&scope) {}
    ProviderScope *m_scope;
};

enum class Reachability { Checking, Reachable, Unreachable };

class ServerSwitcherPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ServerSwitcherPanel(ProviderScope &scope, QWidget *parent = nullptr);

    [[nodiscard]] std::optional<Reachability> reachabilityOf(const QString &baseUrl) const;
    [[nodiscard]] int probeGeneration() const { return m_generation; }

signals:
    void picked(const ServerPick &pick);

private:
    void rebuildList();
    void onAddressChanged(const QString &text);
    void probeNewAddress();
    void submitNewAddress();
    void showNewAddressBadge();
    // Opens the form with a stored address that is not used, and why.
    void correctAddress(const QString &address);
    QCoro::Task<void> probeKnown(QString baseUrl);
    QCoro::Task<void> probeAddress(QString address, int generation);
    QWidget *rowFor(const ServerEntry &entry);

    ProviderScope &m_scope;
    QHash<QString, Reachability> m_reachability;
    QVBoxLayout *m_list;
    QWidget *m_addButton;
    QWidget *m_form;
    QLineEdit *m_address;
    QLabel *m_addressBadge;
    QLabel *m_addressError;
    QTimer m_probeTimer;
    int m_generation = 0;
    bool m_addressChecking = false;
    std::optional<bool> m_addressResult;
};

// Opens the panel (dialog on wide windows, bottom sheet on narrow ones) and
// runs the pick; a failure is shown as an error snack bar on context.
void showServerSwitcher(QWidget *context, ProviderScope &scope);

// "Server umbenennen": the trimmed name on "Speichern" or Enter, none when cancelled.
class ModalOverlay;
ModalOverlay *showServerRenameDialog(QWidget *context, const ServerEntry &entry,
                                     std::function<void(std::optional<QString>)> onResult);

// "prüfe …", "erreichbar" or "nicht erreichbar".
[[nodiscard]] QString reachabilityText(std::optional<Reachability> state);
