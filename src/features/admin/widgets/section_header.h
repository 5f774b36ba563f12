#pragma once

// The head of an administration section: the title, an optional grey
// subtitle and the section's actions. From 520 logical pixels of available
// width the actions stand right of the title block, top-aligned; narrower
// they stand below it. Either way they wrap.
//
//   auto *header = new SectionHeader(u"Stationen"_s, u"Stationen anlegen …"_s, {addButton});

#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;

class SectionHeader final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBreakpoint = 520;

    SectionHeader(const QString &title, const QString &subtitle = {}, const QList<QWidget *> &actions = {},
                  QMargins spacing = {}, QWidget *parent = nullptr);

    // True while the actions stand beside the title block.
    [[nodiscard]] bool actionsBeside() const { return m_beside; }
    [[nodiscard]] QWidget *actions() const { return m_actions; }

private:
    void decide();

    QBoxLayout *m_row;
    QWidget *m_actions = nullptr;
    bool m_beside = false;
};
