#pragma once

// Small pieces the swap card and the review share: a plain-text label in a
// text role, a thin rule, the 2 px progress line and the small busy ring.

#include "core/widgets/icons.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
enum class TextRole;

// Plain text (names and comments come from users), word-wrapped.
[[nodiscard]] QLabel *swapText(const QString &text, TextRole role, const QColor &color, QWidget *parent,
                               bool bold = false, bool tabular = false);
[[nodiscard]] QWidget *swapRule(QWidget *parent);
// The thin running line above buttons whose answer is being sent ("swap-progress").
[[nodiscard]] QWidget *swapProgressLine(QWidget *parent);

// Holds a page's column at most maxWidth wide inside margins, centred or at
// the start. Unlike a free-placed child it passes the column's height on, so
// a scroll area around it grows with content that arrives later.
class SwapPageColumn final : public QWidget {
    Q_OBJECT
public:
    SwapPageColumn(QWidget *column, int maxWidth, QMargins margins, QWidget *parent = nullptr);
    void setAtStart(bool atStart);
    // The column takes the page's whole height (a state view centred in the page).
    void setFillsHeight(bool fills);

private:
    class QHBoxLayout *m_row;
    QWidget *m_column;
};

// A rounded block of one fill behind a widget's content (hints, note rows).
void paintSwapBlock(QWidget *widget, const QColor &fill);

// One round step marker: the circle (no fill or ring when none) and a centred
// icon, a number or nothing.
struct SwapStepMark {
    std::optional<QColor> fill;
    std::optional<QColor> ring;
    std::optional<Icon> icon;
    QColor ink;
    QString number;
};
void paintSwapStepMark(QWidget *widget, const SwapStepMark &mark);

// A small turning ring ("swap-busy") beside the compact card's buttons.
[[nodiscard]] QWidget *swapBusyRing(QWidget *parent);
