#pragma once
// The first page, shown while the session is restored. A brand page with the
// loading mark, or on narrow windows for a signed-in account the skeleton of
// the plan page. After a wait (5 s) it adds a hint with retry and a way to
// change the server. It never navigates by itself.
#include <QFrame>
#include <QTimer>
#include <QWidget>

#include <functional>

class ProviderScope;
class QLabel;

class SlowStartHint final : public QFrame {
    Q_OBJECT
public:
    SlowStartHint(ProviderScope &scope, std::function<void()> retry, QWidget *parent = nullptr);

private:
    QLabel *m_server;
};

class SplashScreen final : public QWidget {
    Q_OBJECT
public:
    enum class Shown { Blank, Brand, PlanSkeleton };

    explicit SplashScreen(ProviderScope &scope, QWidget *parent = nullptr);

    [[nodiscard]] bool isSlow() const { return m_slow; }
    [[nodiscard]] Shown shown() const { return m_shown; }
    void retry();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void startWait();
    void rebuild();
    QWidget *buildBrandPage();
    QWidget *buildPlanSkeleton(const class StoredAccount &account);

    ProviderScope &m_scope;
    QTimer m_slowTimer;
    bool m_slow = false;
    Shown m_shown = Shown::Blank;
    bool m_builtWide = false;
    QWidget *m_page = nullptr;
};
