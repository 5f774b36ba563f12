#pragma once

// The red zone of destructive actions: a heading and a card of tiles, and
// the list of what such an action takes with it.

#include "core/widgets/icons.h"

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class BusyRing;

class DangerTile final : public QAbstractButton {
    Q_OBJECT
public:
    DangerTile(Icon icon, const QString &title, const QString &subtitle, std::function<void()> onTap,
               bool busy = false, QWidget *parent = nullptr);

    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Icon m_icon;
    QString m_subtitle;
    std::function<void()> m_onTap;
    bool m_busy;
    BusyRing *m_spinner;
};

class DangerZone final : public QWidget {
    Q_OBJECT
public:
    DangerZone(const QString &title, const QList<DangerTile *> &tiles, QWidget *parent = nullptr);
};

// One dotted row per consequence.
class ConsequenceList final : public QWidget {
    Q_OBJECT
public:
    explicit ConsequenceList(const QStringList &texts, QWidget *parent = nullptr);
};
