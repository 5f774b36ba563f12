#pragma once
// The first page, shown while the session is restored. A brand page with the
// loading mark, or on narrow windows for a signed-in account the skeleton of
// the plan page. After a wait (5 s) it adds a hint with retry and a way to
// change the server. While the stored accounts are not read yet it stays
// empty; when their read from the keyring is still pending after a moment
// (a locked keyring asks for its password), it says so and what to do. It
// never navigates by itself.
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
    enum class Shown { Blank, KeyringWait, Brand, PlanSkeleton };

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
    QWidget *buildKeyringWait();
    QWidget *buildPlanSkeleton(const class StoredAccount &account);

    ProviderScope &m_scope;
    QTimer m_slowTimer;
    QTimer m_keyringTimer;
    bool m_slow = false;
    bool m_keyringWait = false;
    Shown m_shown = Shown::Blank;
    bool m_builtWide = false;
    QWidget *m_page = nullptr;
};
