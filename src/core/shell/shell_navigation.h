#pragma once

// The rail (wide windows) and the bottom bar (narrow windows) of the shell,
// with the count badges and the dot of their items.
//
// Both show a list of destinations with one selected (or none) and report
// the position a user picked; the shell decides what that means.

#include "core/shell/shell_destinations.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QSet>
#include <QWidget>

class Pill;
class QBoxLayout;
class QVBoxLayout;

// Counts of waiting things by branch, and the branches with unseen entries.
using ShellBadges = QHash<int, int>;
using ShellDots = QSet<int>;

// The red pill with a count, ringed in the canvas colour so that it stands
// off the icon it sits on; 100 and more read "99+". A count is never cut.
[[nodiscard]] QString countBadgeText(int count);
[[nodiscard]] Pill *countBadge(int count, bool small, QWidget *parent = nullptr);
void setBadgeCount(Pill *badge, int count);

// An icon with a count badge at its top right, or a blue dot when there is no count.
class BadgedIcon final : public QWidget {
    Q_OBJECT
public:
    BadgedIcon(Icon icon, int iconSize, int count, bool small, bool dot, QWidget *parent = nullptr);

    void setState(int count, bool dot);
    void setIcon(Icon icon);
    [[nodiscard]] Icon icon() const { return m_icon; }
    void setColor(const QColor &color);
    [[nodiscard]] Pill *badge() const { return m_badge; }
    // The count the badge shows (0: none).
    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] QWidget *dot() const { return m_dot; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    [[nodiscard]] QRect iconRect() const;

    Icon m_icon;
    int m_iconSize;
    bool m_small;
    QColor m_color;
    Pill *m_badge;
    int m_count = 0;
    QWidget *m_dot;
};

// A one-line label whose text shrinks to fit its width instead of being cut.
class FittedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit FittedLabel(const QString &text, QWidget *parent = nullptr);
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One item of the rail or the bar. Key "nav-" and the destination's path.
class ShellNavItem final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Rail, Bar, CompactBar };

    ShellNavItem(const ShellDestination &destination, Kind kind, QWidget *parent = nullptr);

    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setBadge(int count, bool dot);
    [[nodiscard]] const ShellDestination &destination() const { return m_destination; }
    [[nodiscard]] BadgedIcon *badgedIcon() const { return m_icon; }
    [[nodiscard]] QSize sizeHint() const override;

    // "Dienstplan, 3 neu", "Log, neue Einträge" or the label alone.
    [[nodiscard]] static QString accessibleLabel(const QString &label, int count, bool dot);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshLook();

    ShellDestination m_destination;
    Kind m_kind;
    bool m_selected = false;
    int m_count = 0;
    bool m_dot = false;
    BadgedIcon *m_icon;
    FittedLabel *m_label;
};

// The part rail and bar share: items for a list of destinations.
class ShellNavigationBase : public QWidget {
    Q_OBJECT
public:
    void setDestinations(const QList<ShellDestination> &destinations, int selectedIndex, const ShellBadges &badges,
                         const ShellDots &dots);
    [[nodiscard]] QList<ShellNavItem *> items() const { return m_items; }
    [[nodiscard]] int selectedIndex() const { return m_selected; }

Q_SIGNALS:
    void destinationSelected(int index);

protected:
    explicit ShellNavigationBase(QWidget *parent);
    virtual void rebuild(const QList<ShellDestination> &destinations) = 0;
    ShellNavItem *addItem(const ShellDestination &destination, ShellNavItem::Kind kind, QBoxLayout *layout);
    void clearItems();

private:
    QList<ShellDestination> m_destinations;
    QList<ShellNavItem *> m_items;
    int m_selected = -1;
};

class AppNavigationRail final : public ShellNavigationBase {
    Q_OBJECT
public:
    explicit AppNavigationRail(QWidget *parent = nullptr);

protected:
    void rebuild(const QList<ShellDestination> &destinations) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_main;
    QVBoxLayout *m_footer;
};

class AppNavigationBar final : public ShellNavigationBase {
    Q_OBJECT
public:
    explicit AppNavigationBar(QWidget *parent = nullptr);
    [[nodiscard]] bool isCompact() const { return m_compact; }

protected:
    void rebuild(const QList<ShellDestination> &destinations) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QBoxLayout *m_row;
    bool m_compact = false;
};
