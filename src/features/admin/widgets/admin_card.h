#pragma once

// A card surface of the administration: the child with its inner spacing
// on the shared card decoration.

#include <QFrame>

class AdminCard final : public QFrame {
    Q_OBJECT
public:
    explicit AdminCard(QWidget *child, int padding = 16, QWidget *parent = nullptr);

    [[nodiscard]] QWidget *child() const { return m_child; }

private:
    QWidget *m_child;
};
