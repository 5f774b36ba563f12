#pragma once

// The titled group of every settings page: the title as a small grey label
// above a bordered card whose entries stand one below the other, separated by
// thin lines; the group keeps a gap below itself.
//
//   auto *section = new SettingsSection(u"Dieses Gerät"_s, {switchRow}, this);
//   section->addEntry(hint);   // later entries, e.g. shown only in some states

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

class SettingsSection final : public QWidget {
    Q_OBJECT
public:
    SettingsSection(const QString &title, const QList<QWidget *> &entries = {}, QWidget *parent = nullptr);

    void addEntry(QWidget *entry);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QList<QWidget *> entries() const;

private:
    QLabel *m_title;
    QWidget *m_card;
    QVBoxLayout *m_entries;
};
