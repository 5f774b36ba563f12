#pragma once
// One line of user or server text, cut with an ellipsis instead of widening
// its page; the whole text stays in the tool tip and the accessible name.
#include "core/widgets/paint_helpers.h"

#include <QLabel>
#include <QResizeEvent>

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
        setToolTip(shown == m_full ? QString() : plainToolTip(m_full));
    }
    QString m_full;
};
