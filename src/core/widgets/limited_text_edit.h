#pragma once

// A plain-text input of several lines that takes at most maxLength
// characters (typed or pasted; the rest is cut off) and is between minLines
// and maxLines high, scrolling beyond that.
//
//   auto *description = new LimitedTextEdit(500, 2, 4);
//   description->setText(station.description.value_or(QString()));
//   column->addWidget(description->createCounter(form), 0, Qt::AlignRight);  // "0/500"

#include <QPlainTextEdit>
#include <QString>

class QLabel;

class LimitedTextEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    LimitedTextEdit(int maxLength, int minLines, int maxLines, QWidget *parent = nullptr);

    [[nodiscard]] int maxLength() const { return m_maxLength; }
    [[nodiscard]] QString text() const { return toPlainText(); }
    // Cut to maxLength like typed text.
    void setText(const QString &text);
    // The character counter ("12/500") that follows the text, for the caller to
    // place under the field; it goes with the field.
    [[nodiscard]] QLabel *createCounter(QWidget *parent);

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
