#pragma once

// Grey placeholder shapes in the layout of what is loading. They take no data;
// their shapes vary by position only, so a page does not look striped. Every
// layout pulses and tells assistive technology its loading label, which is
// never drawn.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;
class QSequentialAnimationGroup;

// The layouts of the shared loading view, in this order.
enum class SkeletonVariant { List, Cards, Form, Roster };

// Whether animations are to be reduced. Qt 6.4 has no platform query for it,
// so the host (or a test) sets it; pulses follow every change.
class ReducedMotion final : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static ReducedMotion &instance();
    [[nodiscard]] static bool requested() { return instance().m_requested; }
    static void setRequested(bool requested);

signals:
    void changed(bool requested);

private:
    ReducedMotion() = default;
    bool m_requested = false;
};

// Fades its child between full and 45 % opacity, 900 ms each way, while shown.
class SkeletonPulse final : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonPulse(QWidget *child, const QString &label = {}, QWidget *parent = nullptr);
    ~SkeletonPulse() override;

    [[nodiscard]] QString label() const { return accessibleName(); }
    [[nodiscard]] bool isPulsing() const;
    [[nodiscard]] qreal childOpacity() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followMotionSetting();

    QPointer<QGraphicsOpacityEffect> m_effect;
    QSequentialAnimationGroup *m_animation = nullptr;
};

// A filled rectangle, or with circle a circle whose diameter is the height.
class SkeletonBox final : public QWidget {
    Q_OBJECT
public:
    SkeletonBox(qreal width, qreal height, qreal radius = 4, bool circle = false, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    bool m_circle;
};

// A bar as wide as a fraction of the available width, at the start of the line.
class SkeletonLine final : public QWidget {
    Q_OBJECT
public:
    SkeletonLine(qreal widthFraction, qreal height, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_fraction;
};

// Rows of avatar, two lines and a small box, 14 apart; screens use one to four.
class SkeletonRows final : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonRows(int rows = 3, bool avatar = true, int padding = 0, QWidget *parent = nullptr);
};

class SkeletonList final : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonList(int rows = 6, const QString &label = {}, QWidget *parent = nullptr);
};

class SkeletonCards final : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonCards(int cards = 3, int padding = 16, const QString &label = {}, QWidget *parent = nullptr);
};

class SkeletonForm final : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonForm(int fields = 4, int padding = 16, const QString &label = {}, QWidget *parent = nullptr);
};

// The roster grid's shape: a name column and as many day columns as fit.
class SkeletonRoster final : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonRoster(int rows = 10, int padding = 12, const QString &label = {}, QWidget *parent = nullptr);

    // floor((width − 120) / 38), at least 4 and at most 31.
    [[nodiscard]] static int columnsForWidth(qreal width);
    // The columns shown now, from the width inside the outer spacing.
    [[nodiscard]] int columnCount() const;

private:
    int m_padding;
};

// Five chip-shaped boxes that flow over as many lines as needed.
class SkeletonChips final : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonChips(QWidget *parent = nullptr);
};
