#pragma once

// The tooltip of painted controls: its own timer with a delay per kind
// (QToolTip has one delay for everything) and plain text only, since names
// and notes come from users.
//
//   m_tip.schedule(text, TipKind::Cell, globalPos, cellRect);  // shows after the kind's delay
//   m_tip.hide();                                              // on leave, press, scroll, new content

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

#include <chrono>

class QWidget;

// How long the pointer rests before a tip shows.
enum class TipKind {
    Header,   // day headers and summary cells: 400 ms
    Label,    // names and figures beside them: 500 ms
    Control,  // cells that act when tapped: 600 ms
    Cell,     // the content cells: 700 ms
};

class HoverTip final : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] static std::chrono::milliseconds delay(TipKind kind);
    // Tests shorten the delays.
    static void setDelay(TipKind kind, std::chrono::milliseconds delay);

    // The tip belongs to widget; rectangles are in its coordinates.
    explicit HoverTip(QWidget *widget);
    ~HoverTip() override;

    // After the kind's delay shows text at globalPos while the pointer stays
    // in rect. The same text over the same rectangle keeps a shown or pending
    // tip as it is; empty text hides.
    void schedule(const QString &text, TipKind kind, const QPoint &globalPos, const QRect &rect);
    void hide();

    [[nodiscard]] bool isPending() const { return m_timer.isActive(); }
    // Whether our tip is on screen (QToolTip also hides it by itself).
    [[nodiscard]] bool isShown() const;
    // The plain text pending or shown; empty when neither.
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] TipKind kind() const { return m_kind; }

private:
    void show();

    QPointer<QWidget> m_widget;
    QTimer m_timer;
    QString m_text;
    TipKind m_kind = TipKind::Cell;
    QPoint m_globalPos;
    QRect m_rect;
    bool m_shown = false;
};
