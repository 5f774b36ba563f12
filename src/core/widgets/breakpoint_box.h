#pragma once

// Builds its content for a wide or a narrow layout and builds it again when
// the width available to it crosses the breakpoint. The width is the
// parent's (inside its layout's margins), read on every resize: a switch
// changes the content, never the width it was decided from. Without a
// parent the width is unbounded, which is wide.
//
//   auto *box = new BreakpointBox(760, [this](bool wide) { return wide ? buildRow() : buildList(); });

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The width a widget's parent offers it: the parent's inside its layout's
// margins; infinity without a parent.
[[nodiscard]] qreal availableWidthOf(const QWidget *widget);
// Calls changed whenever that width may have changed: the widget or its
// parent resized, or the widget moved to another parent. Ends with widget.
void watchAvailableWidth(QWidget *widget, std::function<void()> changed);

class BreakpointBox : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(bool wide)>;

    BreakpointBox(qreal breakpoint, Builder builder, QWidget *parent = nullptr);

    [[nodiscard]] qreal breakpoint() const { return m_breakpoint; }
    // The layout of the content shown; none before the first build.
    [[nodiscard]] std::optional<bool> wide() const { return m_wide; }
    [[nodiscard]] QWidget *content() const { return m_content; }
    // The width decided from: the parent's inside its layout's margins, or infinity.
    [[nodiscard]] qreal availableWidth() const;
    // Decides again now (also builds the first time).
    void decide();

Q_SIGNALS:
    void layoutChanged(bool wide);

private:
    qreal m_breakpoint;
    Builder m_builder;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    std::optional<bool> m_wide;
};
