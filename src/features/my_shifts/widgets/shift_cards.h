#pragma once

// The looks of the user's own entries: the coloured square of a shift, a
// colleague's avatar, a row of them and a chip with the common time, the card
// of one entry in the week list and the card of the next or running duty.
//
//   auto *card = new MyShiftCard(shift, {.isToday = true, .isPast = false}, [=] { openDay(shift.date); });
//   auto *next = new MyNextShiftCard(shift, highlightedShiftCaption(shift, month, now), now, onTap);

#include "core/models/me_models.h"
#include "features/my_shifts/widgets/my_shift_looks.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;

enum class CustomTimeLayout;
struct CustomTimeChipData;

// The chip of an own-time entry: its times, night and additional marks.
[[nodiscard]] CustomTimeChipData ownTimeChipOf(const MyShiftDto &shift, CustomTimeLayout layout);

// Fill and text of a square, own times aside.
struct ShiftSquareLook {
    QColor fill;
    QColor text;
    QString label;  // "–" for a free X, "+" after an additional duty
};

class ShiftSquare final : public QWidget {
    Q_OBJECT
public:
    ShiftSquare(const MyShiftDto &shift, int size, std::optional<qreal> fontSize = std::nullopt,
                QWidget *parent = nullptr);
    [[nodiscard]] static ShiftSquareLook lookOf(const MyShiftDto &shift);
    // "Dienst N", " (Zusatzdienst)", " · krank gemeldet".
    [[nodiscard]] static QString accessibleLabel(const MyShiftDto &shift);
    [[nodiscard]] QString text() const { return m_look.label; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QRectF squareRect() const;

    MyShiftDto m_shift;
    int m_size;
    qreal m_fontSize;
    qreal m_inset;  // room for the sick badge pushed out over the corner
    ShiftSquareLook m_look;
};

class ColleagueAvatar final : public QWidget {
    Q_OBJECT
public:
    ColleagueAvatar(const ColleagueDto &colleague, int size, bool ringed, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColleagueDto m_colleague;
    int m_size;
    bool m_ringed;
};

// At most three ringed avatars of 20 px, 14 px apart, and "+N" for the rest.
class ColleagueAvatarStack final : public QWidget {
    Q_OBJECT
public:
    ColleagueAvatarStack(const QList<ColleagueDto> &colleagues, bool showRest, QWidget *parent = nullptr);
    [[nodiscard]] int drawnCount() const { return m_drawn; }
    // Of the avatars alone: (n − 1) × 14 + 20, 0 for none.
    [[nodiscard]] int avatarsWidth() const;
    [[nodiscard]] QLabel *restLabel() const { return m_rest; }
    [[nodiscard]] QSize sizeHint() const override;

private:
    int m_drawn = 0;
    QLabel *m_rest = nullptr;
};

// Short name and the common time; solid for the same shift, dashed otherwise.
class ColleagueChip final : public QWidget {
    Q_OBJECT
public:
    ColleagueChip(const MyShiftDto &shift, const ColleagueDto &colleague, QWidget *parent = nullptr);
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] bool isDashed() const { return m_dashed; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_dashed;
};

struct MyShiftCardOptions {
    bool showStation = false;
    bool isToday = false;
    bool isPast = false;
    bool hasOpenSwap = false;
};

class MyShiftCard final : public CardButton {
    Q_OBJECT
public:
    MyShiftCard(const MyShiftDto &shift, MyShiftCardOptions options, std::function<void()> onTap,
                QWidget *parent = nullptr);
    // The severity the card is marked with: the worst finding above info; none when past.
    [[nodiscard]] static std::optional<Severity> markOf(const MyShiftDto &shift, bool past);
    [[nodiscard]] std::optional<Severity> mark() const { return m_mark; }

private:
    std::optional<Severity> m_mark;
};

class MyNextShiftCard final : public CardButton {
    Q_OBJECT
public:
    MyNextShiftCard(const MyShiftDto &shift, const QString &caption, const QDateTime &now, std::function<void()> onTap,
                    QWidget *parent = nullptr);
    [[nodiscard]] bool isRunning() const { return m_running; }
    // Whole minutes since the start over the shift's whole minutes; none unless running.
    [[nodiscard]] std::optional<double> progress() const { return m_progress; }

private:
    bool m_running = false;
    std::optional<double> m_progress;
};
