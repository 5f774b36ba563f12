/*
 * Keeps a multi-line input within a length limit and sizes it to its text. A text change first
 * runs enforceLimit and then updateHeight, so the height fits the text after the cut. Lengths are
 * counted in UTF-16 code units, and cuts are placed so that they do not split a surrogate pair.
 */
#include "core/widgets/limited_text_edit.h"

#include "core/theme/app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QEvent>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

// Bounds that make no sense are raised: -5, 0, 0 becomes a limit of 0 and one line at least and at
// most. m_maxLines reads m_minLines, so that member has to stay declared first.
LimitedTextEdit::LimitedTextEdit(int maxLength, int minLines, int maxLines, QWidget *parent)
    : QPlainTextEdit(parent), m_maxLength(std::max(0, maxLength)), m_minLines(std::max(1, minLines)),
      m_maxLines(std::max(m_minLines, maxLines))
{
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        enforceLimit();
        updateHeight();
    });
    updateHeight();
}

namespace {

// The length of text cut to at most limit code units without splitting a surrogate pair.
int cutPoint(const QString &text, int limit)
{
    if (text.size() <= limit)
        return int(text.size());
    // With limit 5 and a high surrogate at index 4 the cut falls at 4, dropping the whole pair.
    // The test for limit > 0 keeps at() from being asked for index -1.
    return limit > 0 && text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}

} // namespace

void LimitedTextEdit::setText(const QString &text)
{
    setPlainText(text.left(cutPoint(text, m_maxLength)));
}

QLabel *LimitedTextEdit::createCounter(QWidget *parent)
{
    auto *counter = new QLabel(parent);
    counter->setObjectName(QStringLiteral("limited-text-counter"));
    counter->setTextFormat(Qt::PlainText);
    counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setThemeVariant(counter, ThemeVariant::FieldHelp);
    const auto follow = [this, counter] {
        const qsizetype length = toPlainText().size();
        counter->setText(QStringLiteral("%1/%2").arg(length).arg(m_maxLength));
        counter->setAccessibleName(QStringLiteral("%1 von %2 Zeichen").arg(length).arg(m_maxLength));
    };
    // Slots run in the order they were connected, and the constructor connected the limit first,
    // so the counter reads the text after the cut.
    connect(this, &QPlainTextEdit::textChanged, counter, follow);
    // The counter goes with the field even when their parents differ.
    connect(this, &QObject::destroyed, counter, &QObject::deleteLater);
    follow();
    return counter;
}

void LimitedTextEdit::enforceLimit()
{
    // Removing text emits textChanged again; the flag makes that nested call return at once.
    if (m_cutting)
        return;
    const QString text = toPlainText();
    if (text.size() <= m_maxLength)
        return;
    // Keep what stands before the cursor where possible: cut the overflow at the cursor.
    m_cutting = true;
    QTextCursor cursor = textCursor();
    const int overflow = int(text.size()) - m_maxLength;
    const int position = cursor.position();
    // With limit 5, pasting XY after the b of abcde gives abXYcde with the cursor at 4. The
    // overflow is 2, so 2 to 4 goes and abcde is back. With fewer characters before the cursor
    // than overflow, the range starts at 0 and reaches past the cursor.
    int from = std::max(0, position - overflow);
    int to = std::min(int(text.size()), from + overflow);
    // A character outside the basic plane is two code units: cut before or after it, never through it.
    if (from > 0 && text.at(from).isLowSurrogate() && text.at(from - 1).isHighSurrogate())
        --from;
    if (to < text.size() && text.at(to).isLowSurrogate() && text.at(to - 1).isHighSurrogate())
        ++to;
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const QString rest = toPlainText();
    // Should the text still be too long after that, its end is cut as in setText.
    if (rest.size() > m_maxLength) {
        cursor.movePosition(QTextCursor::End);
        cursor.setPosition(cutPoint(rest, m_maxLength), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    setTextCursor(cursor);
    m_cutting = false;
}

int LimitedTextEdit::heightForLines(int lines) const
{
    const QMargins margins = contentsMargins();
    const int frame = 2 * frameWidth();
    const qreal documentMargin = document()->documentMargin();
    return int(lines * fontMetrics().lineSpacing() + 2 * documentMargin) + margins.top() + margins.bottom() + frame;
}

void LimitedTextEdit::updateHeight()
{
    int lines = 0;
    // Counts wrapped lines, not just paragraphs. A block that is not laid out yet reports no lines
    // and counts as one.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // With bounds 2 and 4, one line is shown as 2 and six as 4, the rest by scrolling.
    const int shown = std::clamp(lines, m_minLines, m_maxLines);
    setFixedHeight(heightForLines(shown));
}

bool LimitedTextEdit::event(QEvent *event)
{
    // The base class goes first, so that the height is worked out from the new font and margins.
    const bool handled = QPlainTextEdit::event(event);
    // The style sheet's border and padding and the font arrive with the
    // polish, after the constructor has fixed the height.
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::FontChange:
        updateHeight();
        break;
    default:
        break;
    }
    return handled;
}

QSize LimitedTextEdit::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), heightForLines(m_minLines)};
}

QSize LimitedTextEdit::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), heightForLines(m_minLines)};
}
