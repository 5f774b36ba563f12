#pragma once

// A page stack that mirrors a list of locations: pages whose location is
// unchanged at their position are kept (with their state), the others are
// built anew, and the last one is shown.
//
// A stack given a way back (setBack) also takes the desktop's back gestures
// while it is shown: Alt+Left, the Back key and the mouse's back button
// (not under an open sheet), and Escape and Backspace when nothing in the
// window handled them and no text field has the focus.
//
// A page may refuse a back step and run its own (ask first, then leave by
// itself): guardBack asks the guards of the shown page before every step.
//
//   NavigatorStack::guardBack(this, [this] {
//       if (!dirty())
//           return false;   // the step goes ahead
//       confirmPop();       // asks, then leaves itself
//       return true;
//   });
//
// Moves that drop the shown page without a back step (the shell's current
// branch chosen again) ask guardLeave's guards; a guard that takes the move
// over runs proceed once leaving was confirmed.
//
//   NavigatorStack::guardLeave(this, [this](std::function<void()> proceed) {
//       if (!dirty())
//           return false;   // the move goes ahead
//       askThen(std::move(proceed));
//       return true;
//   });

#include "core/router/app_routes.h"

#include <QPointer>
#include <QStackedWidget>
#include <QStringList>
#include <QToolButton>

#include <functional>

class QKeyEvent;

class NavigatorStack final : public QStackedWidget {
    Q_OBJECT
public:
    using PageBuilder = std::function<QWidget *(const RoutePage &page)>;

    struct Back {
        std::function<bool()> available;
        std::function<void()> go;
        // Escape and Backspace that nothing took go back too; off: only
        // Alt+Left, the Back key and the mouse's back button.
        bool unhandledKeys = true;
    };

    // True when the guard's page takes the back step over.
    using BackGuard = std::function<bool()>;
    // True when the guard's page takes the move over; it runs proceed when it may go ahead.
    using LeaveGuard = std::function<bool(std::function<void()> proceed)>;

    explicit NavigatorStack(PageBuilder builder, QWidget *parent = nullptr);
    ~NavigatorStack() override;

    void setLocations(const QStringList &locations);
    [[nodiscard]] QStringList locations() const { return m_locations; }
    [[nodiscard]] QWidget *page(int index) const { return widget(index); }
    [[nodiscard]] QWidget *currentPage() const { return currentWidget(); }

    void setBack(Back back);
    [[nodiscard]] bool canGoBack() const;
    void goBack();

    // Asks guard before every back step of any stack (a gesture or goBack)
    // while owner lies in that stack's shown page; the newest guard first,
    // the first that refuses ends the step. The guard goes with owner; an
    // empty guard removes owner's.
    static void guardBack(QWidget *owner, BackGuard guard);
    // Asks guard before a move drops the shown page while owner lies in it,
    // the newest guard first; the guard goes with owner.
    static void guardLeave(QWidget *owner, LeaveGuard guard);
    // Runs proceed at once, or leaves it to the guard of the shown page that took the move over.
    void leaveShownPage(std::function<void()> proceed) const;

    // The innermost stack that holds widget, or null.
    [[nodiscard]] static NavigatorStack *of(const QWidget *widget);

Q_SIGNALS:
    // After every setLocations: what the way back leads to may have changed.
    void locationsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Navigation keys go back wherever the focus is; the others only when nothing took them.
    enum class BackKey { None, Navigation, Unhandled };
    [[nodiscard]] static BackKey backKeyOf(const QKeyEvent &event);
    // Whether a guard in the shown page took the step over.
    [[nodiscard]] bool backRefused() const;

    PageBuilder m_builder;
    QStringList m_locations;
    Back m_back;
};

// "Zurück" for a page in a stack with a way back; hidden while there is none.
class NavigatorBackButton final : public QToolButton {
    Q_OBJECT
public:
    explicit NavigatorBackButton(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchParent();
    void follow();
    void refresh();

    QPointer<QWidget> m_parent;
    QPointer<NavigatorStack> m_stack;
};
