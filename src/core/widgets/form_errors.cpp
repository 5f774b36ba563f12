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
    if (text.size() < 8)
        return QStringLiteral("Mindestens 8 Zeichen.");
    return std::nullopt;
}

FormErrorText::FormErrorText(const std::optional<QString> &message, QWidget *parent)
    : QFrame(parent), m_text(nullptr)
{
    setObjectName(QStringLiteral("formErrorText"));
    const DesignTokens &tokens = DesignTokens::of(this);
    setStyleSheet(QStringLiteral("#formErrorText { background: %1; border-radius: %2px; margin-bottom: %3px; }"
                                 " #formErrorText QLabel { color: %4; background: transparent; }")
                      .arg(tokens.scheme().errorContainer.name(QColor::HexArgb))
                      .arg(DesignTokens::kRadius)
                      .arg(DesignTokens::kSpaceM)
                      .arg(tokens.scheme().onErrorContainer.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM,
                            DesignTokens::kSpaceM + DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceS);
    row->addWidget(iconLabel(Icon::Error, tokens.scheme().error, kFormErrorIconSize, this), 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("formErrorMessage"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    exposeAsAlert(this);
    setMessage(message);
}

void FormErrorText::setMessage(const std::optional<QString> &message)
{
    const bool news = message && message != m_message;
    m_message = message;
    m_text->setText(message.value_or(QString()));
    setVisible(message.has_value());
    if (news)
        announceAlert(this, *message);
}

ErrorLine::ErrorLine(QWidget *parent) : QLabel(parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    setObjectName(QStringLiteral("field-error"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(t.textStyle(TextRole::BodySmall).font(font()));
    setTextColor(this, t.fieldErrorText());
    setMaximumHeight(2 * fontMetrics().lineSpacing() + 2);
    exposeAsAlert(this);
    hide();
}

void ErrorLine::setMessage(const std::optional<QString> &message)
{
    const std::optional<QString> shown = message && !message->isEmpty() ? message : std::nullopt;
    const bool news = shown && shown != m_message;
    m_message = shown;
    setText(shown.value_or(QString()));
    setVisible(bool(shown));
    if (news)
        announceAlert(this, *shown);
}
