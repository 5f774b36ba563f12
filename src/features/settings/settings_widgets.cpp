#include "features/settings/settings_widgets_p.h"

#include "core/widgets/accessibility.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>

QLabel *settingsText(const QString &text, TextRole role, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesignTokens::of().textStyle(role).font());
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

SettingsEntry::SettingsEntry(const QString &title, const QString &subtitle, bool opens, QWidget *leading, QWidget *parent)
    : ContentButton(parent)
{
    const DesignTokens &t = DesignTokens::of();
    setFlat(true);
    setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
    setStyleSheet(QStringLiteral("SettingsEntry { border: none; background: transparent; text-align: left; }"
                                 "SettingsEntry:hover { background: %1; }")
                      .arg(opens ? t.hoverOverlay().name(QColor::HexArgb) : QStringLiteral("transparent")));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceM);
    if (leading) {
        leading->setParent(this);
        leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = settingsText(title, TextRole::BodyLarge, t.textPrimary(), this);
    m_title->setObjectName(QStringLiteral("settings-entry-title"));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    m_subtitle = settingsText(subtitle, TextRole::BodySmall, t.textSecondary(), this);
    m_subtitle->setObjectName(QStringLiteral("settings-entry-subtitle"));
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    if (opens) {
        auto *chevron = iconLabel(Icon::ChevronRight, t.textSecondary(), 20, this);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chevron, 0, Qt::AlignVCenter);
        setCursor(Qt::PointingHandCursor);
    } else {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QString SettingsEntry::title() const
{
    return m_title->text();
}

QString SettingsEntry::subtitle() const
{
    return m_subtitle->text();
}

void SettingsEntry::setTitleColor(const QColor &color)
{
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
}

SettingsField settingsField(const QString &caption, const QString &objectName, QWidget *parent, const QString &help)
{
    const DesignTokens &t = DesignTokens::of();
    SettingsField field;
    field.box = new QWidget(parent);
    auto *column = new QVBoxLayout(field.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    auto *label = settingsText(caption, TextRole::LabelLarge, t.textSecondary(), field.box);
    column->addWidget(label);
    field.edit = new QLineEdit(field.box);
    field.edit->setObjectName(objectName);
    field.edit->setMinimumHeight(40);
    tieLabelToField(label, field.edit);
    column->addWidget(field.edit);
    if (!help.isEmpty())
        column->addWidget(settingsText(help, TextRole::BodySmall, t.textSecondary(), field.box));
    field.error = new ErrorLine(field.box);
    field.error->setObjectName(objectName + QStringLiteral("-error"));
    column->addWidget(field.error);
    return field;
}

QLabel *dialogTitle(const QString &text, QWidget *parent)
{
    auto *title = settingsText(text, TextRole::TitleLarge, DesignTokens::of().textPrimary(), parent);
    title->setObjectName(QStringLiteral("dialog-title"));
    return title;
}
