/*
 * Turns Markdown-like release notes into a list of typed lines and shows them as plain labels in a
 * framed, scrolling panel. The panel's constructor runs the parser once and builds a label, a
 * bullet row or a gap for each line, so other notes need a new panel. After that only the height
 * moves: the event filter on the scroll viewport calls fitHeight on each resize, as a new width
 * changes the wrapping.
 */
#include "features/updates/release_notes.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/plain_controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

// Absent notes and notes of nothing but blank lines both give an empty list, which the panel
// answers with its fallback text. "## Neu", a blank line and "- **Schnell**er" give Heading "Neu",
// Gap and Bullet "Schneller".
QList<ReleaseNoteLine> parseReleaseNotes(const std::optional<QString> &notes)
{
    // ASCII white space only, as the service writes it.
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    static const QRegularExpression trailing(QStringLiteral("\\s+$"));
    // White space after the marks is required, so "#5 behoben" and a line with seven hashes stay
    // ordinary text. The heading level is not kept.
    static const QRegularExpression heading(QStringLiteral("^\\s*#{1,6}\\s+(.*)$"));
    static const QRegularExpression bullet(QStringLiteral("^\\s*[-*•]\\s+(.*)$"));
    QList<ReleaseNoteLine> lines;
    if (!notes)
        return lines;
    for (QString line : notes->split(lineBreak)) {
        line.remove(trailing);
        // Bold marks go before the blank test and the patterns: a line of only "**" then counts as
        // blank, and "**- Neu**" is still seen as a bullet.
        line.remove(QStringLiteral("**"));
        line.remove(QStringLiteral("__"));
        if (line.trimmed().isEmpty()) {
            // Blank lines before the first content are dropped; later ones each add a Gap, so two
            // in a row double the space.
            if (!lines.isEmpty())
                lines.append({ReleaseNoteLine::Kind::Gap, {}});
            continue;
        }
        if (const QRegularExpressionMatch match = heading.match(line); match.hasMatch()) {
            lines.append({ReleaseNoteLine::Kind::Heading, match.captured(1)});
            continue;
        }
        if (const QRegularExpressionMatch match = bullet.match(line); match.hasMatch()) {
            lines.append({ReleaseNoteLine::Kind::Bullet, match.captured(1)});
            continue;
        }
        lines.append({ReleaseNoteLine::Kind::Text, line.trimmed()});
    }
    return lines;
}

ReleaseNotesPanel::ReleaseNotesPanel(const std::optional<QString> &notes, QWidget *parent) : QWidget(parent)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame *frame = cardFrame(QStringLiteral("release-notes"), this, tokens.scheme().surfaceContainerLow, tokens.border());
    outer->addWidget(frame);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                                    DesignTokens::kLineWidth);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
    column->setSpacing(DesignTokens::kSpaceXs);
    const QList<ReleaseNoteLine> lines = parseReleaseNotes(notes);
    if (lines.isEmpty()) {
        QLabel *none = plainLabel(QStringLiteral("Keine Angaben."), body, tokens.textSecondary());
        none->setObjectName(QStringLiteral("release-notes-empty"));
        column->addWidget(none);
    }
    for (const ReleaseNoteLine &line : lines) {
        switch (line.kind) {
        case ReleaseNoteLine::Kind::Gap:
            column->addSpacing(DesignTokens::kSpaceS);
            break;
        case ReleaseNoteLine::Kind::Heading: {
            QLabel *label = plainLabel(line.text, body, tokens.textPrimary(), 0, true);
            label->setObjectName(QStringLiteral("release-note-heading"));
            column->addWidget(label);
            break;
        }
        case ReleaseNoteLine::Kind::Bullet: {
            // The dot gets a fixed column of 14 pixels and the text the rest, so wrapped lines
            // align under the text and not under the dot.
            auto *row = new QHBoxLayout;
            row->setSpacing(DesignTokens::kSpaceXs);
            QLabel *dot = plainLabel(QStringLiteral("•"), body, tokens.textSecondary());
            dot->setWordWrap(false);
            dot->setFixedWidth(14);
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            QLabel *label = plainLabel(line.text, body, tokens.textPrimary());
            label->setObjectName(QStringLiteral("release-note-bullet"));
            row->addWidget(dot, 0, Qt::AlignTop);
            row->addWidget(label, 1);
            column->addLayout(row);
            break;
        }
        case ReleaseNoteLine::Kind::Text: {
            QLabel *label = plainLabel(line.text, body, tokens.textPrimary());
            label->setObjectName(QStringLiteral("release-note-text"));
            column->addWidget(label);
            break;
        }
        }
    }

    QScrollArea *scroll = verticalScrollArea(body, frame);
    scroll->setObjectName(QStringLiteral("release-notes-scroll"));
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    frameLayout->addWidget(scroll);
    // Both must be set before the filter goes in, as eventFilter and fitHeight use them unchecked.
    m_body = body;
    m_scroll = scroll;
    m_scroll->viewport()->installEventFilter(this);
    setMaximumHeight(kMaxHeight);
    fitHeight();
}

bool ReleaseNotesPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport's width decides how the lines wrap.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitHeight();
    return QWidget::eventFilter(watched, event);
}

void ReleaseNotesPanel::fitHeight()
{
    // The frame's border and margins around the scrolling part.
    constexpr int kChrome = 4;
    const int width = std::max(1, m_scroll->viewport()->width());
    // A negative value means that the body's layout gives no height for a width; the size hint
    // then decides.
    int wanted = m_body->hasHeightForWidth() ? m_body->heightForWidth(width) : -1;
    if (wanted < 0)
        wanted = m_body->sizeHint().height();
    // With 220 allowed and 4 for the chrome, notes that want 300 get 216 and scroll, while notes
    // that want 90 get 90.
    const int height = std::min(wanted, kMaxHeight - kChrome);
    // Setting the height resizes the viewport, which leads back here through the filter; skipping
    // an unchanged height ends that round.
    if (m_scroll->height() != height || m_scroll->minimumHeight() != height)
        m_scroll->setFixedHeight(height);
}
