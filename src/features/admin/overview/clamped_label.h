#pragma once

// Word-wrapped plain text of at most so many lines; the last one shown ends
// in an ellipsis, and the whole text stays in the tool tip and the
// accessible name.

#include "core/widgets/paint_helpers.h"

#include <QLabel>
#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>

class ClampedLabel final : public QLabel {
public:
    ClampedLabel(QString text, int maxLines, QWidget *parent = nullptr)
        : QLabel(parent), m_full(std::move(text)), m_maxLines(maxLines)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAccessibleName(m_full);
        QLabel::setText(m_full);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    [[nodiscard]] QString fullText() const { return m_full; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        return std::min(QLabel::heightForWidth(width), fontMetrics().lineSpacing() * m_maxLines);
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {24, fontMetrics().lineSpacing()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const QString shown = clamp(width());
        if (shown != text())
            QLabel::setText(shown);
        // A tool tip would render markup: the text is the server's or a user's.
        setPlainToolTip(this, shown == m_full ? QString() : m_full);
    }

private:
    [[nodiscard]] QString clamp(int width) const
    {
        if (width <= 0)
            return m_full;
        QTextLayout layout(m_full, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QTextLine> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << line;
        }
        layout.endLayout();
        if (lines.size() <= m_maxLines)
            return m_full;
        const int lastStart = lines.at(m_maxLines - 1).textStart();
        const QString rest = m_full.mid(lastStart).simplified();
        return m_full.left(lastStart) + fontMetrics().elidedText(rest, Qt::ElideRight, width);
    }

    QString m_full;
    int m_maxLines;
};
