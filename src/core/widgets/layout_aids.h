#pragma once

// Layout aids that many screens use the same way: the wide/narrow rule, the
// text of a minute count, a centred column of limited width, and the rule
// that a tap outside a text field ends text entry.

#include "core/theme/design_tokens.h"

#include <QLabel>
#include <QMargins>
#include <QPointer>
#include <QList>
#include <QWidget>

#include <optional>

class QScrollArea;

// Wide layouts start at this window width in logical pixels.
inline constexpr qreal kWideLayoutMinWidth = 840;

[[nodiscard]] bool isWideWidth(qreal width);
// The one rule of every width switch: wide from the breakpoint on; an
// unbounded width (infinity) is wide.
[[nodiscard]] bool reachesWidth(qreal available, qreal breakpoint);
// True when the window of context is at least 840 logical pixels wide.
[[nodiscard]] bool isWide(const QWidget *context);

// Puts the Tab order of everything under root into the order of its layouts
// (a scroll area's content where the area stands; widgets outside every
// layout last): for screens that build parts later than their neighbours.
void setTabOrderByLayout(QWidget *root);
// The widgets under root that take Tab, in that order; root itself too when it takes Tab.
[[nodiscard]] QList<QWidget *> tabTakersInLayoutOrder(QWidget *root);

// A frameless, transparent area that scrolls content vertically and fits it
// to its width. It takes no keyboard focus itself: Tab goes to the controls
// inside, and the area follows the focus.
[[nodiscard]] QScrollArea *verticalScrollArea(QWidget *content, QWidget *parent = nullptr);
// The text field focused inside area stays in its view: on focus, on each key
// and when the area is resized. verticalScrollArea does this for its areas.
void keepFocusInView(QScrollArea *area);

// Holds one column as wide as it is, at most maxWidth, centred inside margins.
class CentredColumn final : public QWidget {
    Q_OBJECT
public:
    CentredColumn(QWidget *column, int maxWidth, QMargins margins, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_maxWidth;
    QMargins m_margins;
};

// The content a page or panel replaces goes once the event that rebuilds it
// is done (a tap inside it may be that event); until then it is out of the tree.
void retireContent(QWidget *content);

struct MinutesTextOptions {
    bool withUnit = false;
    bool signedValue = false;
    bool coloured = false;
    std::optional<TextStyle> style{};  // else the label's own font and colour
};

// formatMinutes in tabular figures; with coloured, negative values in the
// error colour and positive ones in green, zero in the style's colour.
class MinutesText final : public QLabel {
    Q_OBJECT
public:
    explicit MinutesText(qint64 minutes, MinutesTextOptions options = {}, QWidget *parent = nullptr);

    void setMinutes(qint64 minutes);
    [[nodiscard]] qint64 minutes() const { return m_minutes; }
    // The colour the text is painted in, when it differs from the style's.
    [[nodiscard]] std::optional<QColor> valueColor() const;

private:
    void refresh();

    qint64 m_minutes;
    MinutesTextOptions m_options;
};

// Holds its child at most maxWidth wide (spacing included), aligned as given.
class ResponsiveCenter final : public QWidget {
    Q_OBJECT
public:
    ResponsiveCenter(QWidget *child, int maxWidth, QMargins padding = {}, Qt::Alignment alignment = Qt::AlignTop | Qt::AlignHCenter,
                     QWidget *parent = nullptr);

    [[nodiscard]] QWidget *child() const { return m_child; }
    void setAlignment(Qt::Alignment alignment);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_child;
    int m_maxWidth;
    QMargins m_padding;
    Qt::Alignment m_alignment;
};

// A press anywhere inside area (also on controls that handle it themselves)
// takes the keyboard focus from a text field outside the press; any other
// focused control keeps its focus.
class KeyboardDismiss final : public QObject {
    Q_OBJECT
public:
    explicit KeyboardDismiss(QWidget *area);

    [[nodiscard]] static bool isTextField(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_area;
};
