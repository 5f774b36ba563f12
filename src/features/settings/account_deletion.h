#pragma once
// Deleting the own account: the check for organisations that would be left
// without administration, the dialog that lists them, and the confirmation
// sheet that asks for the typed word before the server deletes the account.
#include "core/models/deletion_models.h"

#include <QWidget>

#include <functional>
#include <optional>

class DangerTile;
class BusyButton;
class ErrorLine;
class ModalOverlay;
class ProviderScope;
class QLineEdit;
class QPushButton;

// The danger zone at the end of the settings page; its entry runs the check.
class DeleteAccountSection final : public QWidget {
    Q_OBJECT
public:
    explicit DeleteAccountSection(ProviderScope &scope, QWidget *parent = nullptr);
    [[nodiscard]] bool isBusy() const { return m_busy; }

private:
    void start();
    void setBusy(bool busy);

    ProviderScope *m_scope;
    DangerTile *m_tile;
    bool m_busy = false;
};

// onResult gets the organisation the person chose to open, or none; only while context exists.
ModalOverlay *showAccountDeletionBlockedDialog(QWidget *context, ProviderScope &scope,
                                               const QList<BlockingOrganizationDto> &organizations,
                                               std::function<void(std::optional<qint64>)> onResult = {});

// True when the typed word, trimmed and in capitals, is "LÖSCHEN".
[[nodiscard]] bool deletionWordMatches(const QString &typed);

class DeleteAccountSheet final : public QWidget {
    Q_OBJECT
public:
    DeleteAccountSheet(ProviderScope &scope, std::function<void()> close, QWidget *parent = nullptr);

private:
    void refresh();
    void submit();

    ProviderScope *m_scope;
    std::function<void()> m_close;
    ErrorLine *m_formError;
    QLineEdit *m_word;
    ErrorLine *m_wordError;
    QPushButton *m_cancel;
    BusyButton *m_delete;
    bool m_busy = false;
};
