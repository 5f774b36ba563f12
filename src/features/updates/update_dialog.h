#pragma once

// The update dialog: without an offered release a plain alert; with one the
// versions, the release notes, where download and installation stand, and
// the actions of the phase. It follows the controller's state while open.
//
//   showUpdateDialog(bannerOrTile, scope);

#include "core/state/provider.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;
struct UpdateState;

// The development mode of simulated installs is never offered here.
extern const Provider<bool> updateSimulationAllowedProvider;

// Opens the dialog over the window of context.
void showUpdateDialog(QWidget *context, ProviderScope &scope);

class UpdateDialog final : public QWidget {
    Q_OBJECT
public:
    // close ends the dialog around it.
    UpdateDialog(ProviderScope &scope, std::function<void()> close, QWidget *parent = nullptr);

    static constexpr int kMaxWidth = 560;

private:
    void refresh(const UpdateState &state);
    void buildAlert(const UpdateState &state);
    void buildRelease(const UpdateState &state);
    [[nodiscard]] QWidget *statusPanel(const UpdateState &state);
    [[nodiscard]] QWidget *actions(const UpdateState &state);
    void closeThen(std::function<void(ProviderScope &)> then);

    QPointer<ProviderScope> m_scope;
    std::function<void()> m_close;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_live = nullptr;
    QWidget *m_status = nullptr;
    QWidget *m_actions = nullptr;
    // What the fixed part was built for: the release's key, empty for the alert.
    QString m_builtFor;
    bool m_built = false;
};
