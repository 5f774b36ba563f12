#pragma once

// A page stack that mirrors a list of locations: pages whose location is
// unchanged at their position are kept (with their state), the others are
// built anew, and the last one is shown.
//
// A stack given a way back (setBack) also takes the desktop's back gestures
// while it is shown: Alt+Left, the Back key and the mouse's back button
// (not under an open sheet), and Escape and Backspace when nothing in the
// window handled them and no text field has the focus.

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
    };

    explicit NavigatorStack(PageBuilder builder, QWidget *parent = nullptr);
    ~NavigatorStack() override;

    void setLocations(const QStringList &locations);
    [[nodiscard]] QStringList locations() const { return m_locations; }
    [[nodiscard]] QWidget *page(int index) const { return widget(index); }
    [[nodiscard]] QWidget *currentPage() const { return currentWidget(); }

    void setBack(Back back);
    [[nodiscard]] bool canGoBack() const;
    void goBack();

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
