#pragma once

// The card "Zu erledigen": wide with the decisions on each row, compact as a
// list that opens each matter. Rows carry the to-do's id as object name and
// keep their widget (and a running decision) through the reload that the
// decision causes.
//
//   auto *todos = new AdminTodoCard(scope);      // "Ablehnen", "Freigeben", "Genehmigen", …
//   auto *list = new AdminTodoCompact(scope);    // rows with a chevron

#include "features/admin/overview/admin_todos.h"
#include "features/admin/overview/overview_cards.h"

#include <QDate>
#include <QFrame>
#include <QPointer>
#include <QWidget>

class CardActionTracker;
class Pill;
class KeyedCardList;
class QPushButton;

// A rounded square in the tile colour with the kind's icon in the accent colour.
class TodoIconTile final : public QWidget {
    Q_OBJECT
public:
    TodoIconTile(const TodoLook &look, int edge, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TodoLook m_look;
};

// Title above subtitle, each at most two lines.
class TodoTexts final : public QWidget {
    Q_OBJECT
public:
    explicit TodoTexts(const TodoLook &look, QWidget *parent = nullptr);
};

// One row of either card; the wide one's decisions are kept by the card's tracker.
class AdminTodoRow final : public QFrame {
    Q_OBJECT
public:
    AdminTodoRow(ProviderScope &scope, AdminTodo todo, QDate today, bool compact, CardActionTracker *tracker,
                 QWidget *parent = nullptr);

    void setTodo(AdminTodo todo, QDate today);
    void setFirst(bool first);
    [[nodiscard]] const AdminTodo &todo() const { return m_todo; }
    [[nodiscard]] bool isBusy() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Decision { Approve, Reject };

    void rebuild();
    void applyBusy();
    void open();
    void requestCover();
    void decide(Decision decision);

    ProviderScope &m_scope;
    AdminTodo m_todo;
    QDate m_today;
    bool m_compact;
    bool m_first = true;
    QPointer<CardActionTracker> m_tracker;
    QWidget *m_content = nullptr;
    QWidget *m_progress = nullptr;
    QList<QPointer<QPushButton>> m_buttons;
    QStringList m_signature;
};

// What both cards share: the badge, the loading and empty states, the rows.
class AdminTodoList : public OverviewCard {
    Q_OBJECT
public:
    // The ids of the rows shown, in order.
    [[nodiscard]] QStringList rowIds() const;

protected:
    AdminTodoList(ProviderScope &scope, bool compact, QWidget *parent);

private:
    void show(const AdminTodos &todos);

    ProviderScope &m_scope;
    bool m_compact;
    CardActionTracker *m_tracker;
    Pill *m_badge;
    QWidget *m_loading;
    QWidget *m_empty;
    KeyedCardList *m_rows;
};

class AdminTodoCard final : public AdminTodoList {
    Q_OBJECT
public:
    explicit AdminTodoCard(ProviderScope &scope, QWidget *parent = nullptr) : AdminTodoList(scope, false, parent) {}
};

class AdminTodoCompact final : public AdminTodoList {
    Q_OBJECT
public:
    explicit AdminTodoCompact(ProviderScope &scope, QWidget *parent = nullptr) : AdminTodoList(scope, true, parent) {}
};
