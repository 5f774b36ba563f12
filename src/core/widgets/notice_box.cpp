/*
 * Turns a tone into a finished panel: the constructor looks up fill, border, icon colour and
 * default symbol once, then builds a row of icon and text column. The theme colours are read only
 * there, so nothing here recolours an existing box. The message label is the sole store of the
 * message, which message() reads back and setMessage() replaces; title, tone and icon stay as
 * built.
 */
#include "core/widgets/notice_box.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct NoticeLook {
    QColor fill;
    QColor border;
    QColor icon;
    Icon symbol;
};

// Success leaves the switch and shares the return below it, so each path returns a look, even for
// a value outside the enum.
NoticeLook noticeLook(NoticeTone tone)
{
    const PanelColors &c = DesignTokens::of().panels();
    switch (tone) {
    case NoticeTone::Info:
        return {c.infoFill, c.infoBorder, c.infoIcon, Icon::Info};
    case NoticeTone::Warning:
        return {c.warningFill, c.warningBorder, c.warningIcon, Icon::Warning};
    case NoticeTone::Violation:
        return {c.violationFill, c.violationBorder, c.violationIcon, Icon::Error};
    case NoticeTone::Success:
        break;
    }
    return {c.successFill, c.successBorder, c.successIcon, Icon::CheckCircle};
}

QLabel *noticeLabel(const QString &text, const TextStyle &style, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Without this QLabel guesses the format, and a text such as "<b>x</b>" would be rendered
    // instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(style.font(label->font()));
    setTextColor(label, style.color.value_or(DesignTokens::of().textPrimary()));
    return label;
}

constexpr int kNoticeIconSize = 20;

} // namespace

NoticeBox::NoticeBox(const QString &message, NoticeTone tone, const QString &title, std::optional<Icon> icon,
                     QWidget *parent)
    : QFrame(parent), m_tone(tone)
{
    const DesignTokens &t = DesignTokens::of(this);
    const NoticeLook look = noticeLook(tone);
    setObjectName(QStringLiteral("notice-box"));
    setAttribute(Qt::WA_StyledBackground);
    // By class: the object name belongs to the caller's key.
    setBoxLook(this, DesignTokens::of().cardDecoration(look.fill, look.border));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                            DesignTokens::kSpaceSM);
    row->setSpacing(DesignTokens::kSpaceSM);
    // A caller's icon replaces just the symbol; its colour still comes from the tone.
    QLabel *symbol = iconLabel(icon.value_or(look.symbol), look.icon, kNoticeIconSize, this);
    symbol->setObjectName(QStringLiteral("notice-icon"));
    // Top alignment keeps the icon beside the first line when the message wraps to several.
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    // An empty title gets no label at all, since an empty one would still take up a line and the
    // spacing.
    if (!title.isEmpty()) {
        texts->addWidget(noticeLabel(title, t.textStyle(TextRole::TitleSmall).withColor(t.textPrimary()),
                                     QStringLiteral("notice-title"), this));
    }
    m_message = noticeLabel(message, t.textStyle(TextRole::BodyMedium).withPixelSize(13).withColor(t.textPrimary()),
                            QStringLiteral("notice-message"), this);
    texts->addWidget(m_message);
    row->addLayout(texts, 1);
}

QString NoticeBox::message() const
{
    return m_message->text();
}

void NoticeBox::setMessage(const QString &message)
{
    m_message->setText(message);
}
