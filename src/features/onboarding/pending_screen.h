#pragma once
// "/pending": the join request awaits a station lead. The page shows the
// three steps with the request, looks again silently every 30 s and on each
// new notification revision, and offers the manual check, another station
// and the withdrawal. The router leaves it once the user is a member.
#include "core/models/me_models.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

class ProviderScope;
class ProviderSubscription;
class QTimer;
class QVBoxLayout;

// Station name (or organisation), the way of joining and the time, joined
// by " · "; "gesendet" when nothing is known.
[[nodiscard]] QString joinRequestSummary(const std::optional<MeOrganization> &pending);

class PendingScreen final : public QWidget {
    Q_OBJECT
public:
    explicit PendingScreen(ProviderScope &scope, QWidget *parent = nullptr);
    ~PendingScreen() override;

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QTimer *refreshTimer() const { return m_timer; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    [[nodiscard]] QWidget *buildBody(const std::optional<MeDto> &me, bool wide);
    void refresh(bool silent);
    QCoro::Task<void> refreshTask(bool silent);
    void withdraw();
    QCoro::Task<void> withdrawTask(MeOrganization organization);
    void setBusy(bool busy);

    ProviderScope &m_scope;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_content = nullptr;
    QTimer *m_timer = nullptr;
    bool m_wide = false;
    bool m_busy = false;
};
