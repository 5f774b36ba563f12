#pragma once
// One line of user or server text, cut with an ellipsis instead of widening
// its page; the whole text stays in the tool tip and the accessible name.
#include "core/widgets/paint_helpers.h"

#include <QLabel>
#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>

class ElidedTextLabel final : public QLabel {
public:
    explicit ElidedTextLabel(const QString &text = {}, QWidget *parent = nullptr) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setFullText(text);
    }
    void setFullText(const QString &text)
    {
        m_full = text;
        setAccessibleName(text);
        elide();
    }
    [[nodiscard]] QString fullText() const { return m_full; }
    [[nodiscard]] QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height()};
    }
    // Shrinks to a few characters; the ellipsis shows what was cut.
    [[nodiscard]] QSize minimumSizeHint() const override { return {24, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(width(), 24));
        setText(shown);
        // The tool tip would render markup: the text is the server's or a user's.
        setPlainToolTip(this, shown == m_full ? QString() : m_full);
    }
    QString m_full;
};

// Server or user text wrapped to at most a number of lines, the last one cut
// with an ellipsis; the whole text stays in the tool tip and the accessible name.
class ElidedLinesLabel final : public QLabel {
public:
    explicit ElidedLinesLabel(const QString &text, int maxLines, QWidget *parent = nullptr)
        : QLabel(parent), m_maxLines(std::max(maxLines, 1))
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setFullText(text);
    }
    void setFullText(const QString &text)
    {
        m_full = text;
        setAccessibleName(text);
        elide();
    }
    [[nodiscard]] QString fullText() const { return m_full; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        return fontMetrics().lineSpacing() * int(linesAt(width).size()) + contentsMargins().top()
            + contentsMargins().bottom();
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(m_full) + 2, heightForWidth(std::max(width(), 24))};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {24, fontMetrics().lineSpacing()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // The lines of the text at the width, at most m_maxLines, the last one cut.
    [[nodiscard]] QStringList linesAt(int width) const
    {
        width = std::max(width, 24);
        QTextLayout layout(m_full, font());
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (int(lines.size()) == m_maxLines - 1) {
                const QString rest = m_full.mid(line.textStart()).simplified();
                lines.append(fontMetrics().elidedText(rest, Qt::ElideRight, width));
                break;
            }
            lines.append(m_full.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (lines.isEmpty())
            lines.append(QString());
        return lines;
    }
    void elide()
    {
        const QString shown = linesAt(contentsRect().width()).join(u'\n');
        if (text() != shown)
            setText(shown);
        setPlainToolTip(this, shown.simplified() == m_full.simplified() ? QString() : m_full);
    }

    QString m_full;
    int m_maxLines;
};
