#pragma once

// A plain-text input of several lines that takes at most maxLength
// characters (typed or pasted; the rest is cut off) and is between minLines
// and maxLines high, scrolling beyond that.
//
//   auto *description = new LimitedTextEdit(500, 2, 4);
//   description->setText(station.description.value_or(QString()));

#include <QPlainTextEdit>
#include <QString>

class LimitedTextEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    LimitedTextEdit(int maxLength, int minLines, int maxLines, QWidget *parent = nullptr);

    [[nodiscard]] int maxLength() const { return m_maxLength; }
    [[nodiscard]] QString text() const { return toPlainText(); }
    // Cut to maxLength like typed text.
    void setText(const QString &text);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    void enforceLimit();
    void updateHeight();
    [[nodiscard]] int heightForLines(int lines) const;

    int m_maxLength;
    int m_minLines;
    int m_maxLines;
    bool m_cutting = false;
};
