#pragma once

// The frame of an editor form: the fields scroll in a column aligned
// top-left, as wide as the pane but never wider than maxWidth; below them a
// fixed white action bar with a thin top border whose actions end at the
// right edge of that column and wrap when they do not fit.
//
//   auto *pane = new FormPane({nameField, descriptionField}, {cancel, save}, 560);

#include <QList>
#include <QString>
#include <QWidget>

class QScrollArea;

class FormPane final : public QWidget {
    Q_OBJECT
public:
    FormPane(const QList<QWidget *> &fields, const QList<QWidget *> &actions, int maxWidth, QWidget *parent = nullptr);

    [[nodiscard]] int maxWidth() const { return m_maxWidth; }
    [[nodiscard]] QWidget *fieldColumn() const { return m_fields; }
    [[nodiscard]] QWidget *actionBar() const { return m_bar; }
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }

private:
    int m_maxWidth;
    QWidget *m_fields;
    QWidget *m_bar;
    QScrollArea *m_scroll;
};

// The title of a group of fields, with an optional grey subtitle; stands apart from the fields above.
class FormGroupTitle final : public QWidget {
    Q_OBJECT
public:
    explicit FormGroupTitle(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);
};
