/*
 * Checks e-mail and password input and shows messages in one label class with several looks. A
 * check returns a message or none, and that optional can go straight into setMessage(), which
 * stores it, shows or hides the widget and announces new text. The constructor picks the look
 * once: the looks with an icon lay out a child label in m_boxText, the plain one draws its own
 * text. Sizing, painting and font calls branch on whether m_boxText is set.
 */
#include "core/widgets/form_errors.h"

#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>

namespace {

constexpr int kFormErrorIconSize = 20;
constexpr int kInlineErrorIconSize = 16;

} // namespace

std::optional<QString> validateEmail(const std::optional<QString> &value)
{
    const QString text = value.value_or(QString()).trimmed();
    if (text.isEmpty())
        return QStringLiteral("Bitte E-Mail-Adresse eingeben.");
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!pattern.match(text).hasMatch())
        return QStringLiteral("Ungültige E-Mail-Adresse.");
    return std::nullopt;
}

std::optional<QString> validateNewPassword(const std::optional<QString> &value)
{
    const QString text = value.value_or(QString());
    if (text.isEmpty())
        return QStringLiteral("Bitte Passwort eingeben.");
    // Seven characters are refused, eight pass; blanks at either end count, as nothing is trimmed.
    if (text.size() < 8)
        return QStringLiteral("Mindestens 8 Zeichen.");
    return std::nullopt;
}

ErrorLine::ErrorLine(Look look, QWidget *parent, const std::optional<QString> &message) : QLabel(parent), m_look(look)
{
    setTextFormat(Qt::PlainText);
    if (look == Look::Form) {
        buildBox();
    } else if (look == Look::Inline) {
        buildInline();
    } else {
        const DesignTokens &t = DesignTokens::of(parent);
        setObjectName(QStringLiteral("field-error"));
        setWordWrap(true);
        setFont(t.textStyle(TextRole::BodySmall).font(font()));
        setTextColor(this, t.fieldErrorText());
        // Two lines of the font set above plus 2 px: a line spacing of 16 gives 34.
        setMaximumHeight(2 * fontMetrics().lineSpacing() + 2);
    }
    exposeAsAlert(this);
    hide();
    // The look has to be built by now, as setMessage() also writes to m_boxText; a message passed
    // in shows the line again.
    setMessage(message);
}

void ErrorLine::buildBox()
{
    setObjectName(QStringLiteral("formErrorText"));
    const DesignTokens &tokens = DesignTokens::of(this);
    // Own sheet: the box colours its labels too and keeps a gap below itself.
    setStyleSheet(QStringLiteral("#formErrorText { background: %1; border-radius: %2px; margin-bottom: %3px; }"
                                 " #formErrorText QLabel { color: %4; background: transparent; }")
                      .arg(tokens.scheme().errorContainer.name(QColor::HexArgb))
                      .arg(DesignTokens::kRadius)
                      .arg(DesignTokens::kSpaceM)
                      .arg(tokens.scheme().onErrorContainer.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(this);
    // The sheet's margin-bottom lies inside the widget, so the bottom gets a second kSpaceM for
    // it; with one, the text would stand on the box's lower edge.
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM,
                            DesignTokens::kSpaceM + DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceS);
    row->addWidget(iconLabel(Icon::Error, tokens.scheme().error, kFormErrorIconSize, this), 0, Qt::AlignTop);
    m_boxText = new QLabel(this);
    m_boxText->setObjectName(QStringLiteral("formErrorMessage"));
    m_boxText->setTextFormat(Qt::PlainText);
    m_boxText->setWordWrap(true);
    row->addWidget(m_boxText, 1);
}

void ErrorLine::buildInline()
{
    setObjectName(QStringLiteral("field-error"));
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS / 2);
    row->addWidget(iconLabel(Icon::Error, tokens.scheme().error, kInlineErrorIconSize, this), 0, Qt::AlignTop);
    m_boxText = new QLabel(this);
    m_boxText->setObjectName(QStringLiteral("fieldErrorMessage"));
    m_boxText->setTextFormat(Qt::PlainText);
    m_boxText->setWordWrap(true);
    m_boxText->setFont(tokens.textStyle(TextRole::BodySmall).font(font()));
    setTextColor(m_boxText, tokens.fieldErrorText());
    row->addWidget(m_boxText, 1);
}

void ErrorLine::setMessage(const std::optional<QString> &message)
{
    // An empty text becomes none here, so message() never returns an empty string.
    const std::optional<QString> shown = message && !message->isEmpty() ? message : std::nullopt;
    // Setting the same text twice announces it once; clearing it in between makes it news again.
    const bool news = shown && shown != m_message;
    m_message = shown;
    setText(shown.value_or(QString()));
    if (m_boxText)
        m_boxText->setText(shown.value_or(QString()));
    setVisible(bool(shown));
    if (news)
        announceAlert(this, *shown);
}

void ErrorLine::setMessageFont(const QFont &font)
{
    (m_boxText ? static_cast<QWidget *>(m_boxText) : this)->setFont(font);
}

QSize ErrorLine::sizeHint() const
{
    // QLabel would measure its own text and ignore the layout; QWidget asks the layout of icon and
    // message. The three overrides below choose the same way.
    return m_boxText ? QWidget::sizeHint() : QLabel::sizeHint();
}

QSize ErrorLine::minimumSizeHint() const
{
    return m_boxText ? QWidget::minimumSizeHint() : QLabel::minimumSizeHint();
}

bool ErrorLine::hasHeightForWidth() const
{
    return m_boxText ? QWidget::hasHeightForWidth() : QLabel::hasHeightForWidth();
}

int ErrorLine::heightForWidth(int width) const
{
    return m_boxText ? QWidget::heightForWidth(width) : QLabel::heightForWidth(width);
}

void ErrorLine::paintEvent(QPaintEvent *event)
{
    // The box's message is its child's to draw.
    if (m_boxText)
        QFrame::paintEvent(event);
    else
        QLabel::paintEvent(event);
}
