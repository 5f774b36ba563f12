/*
 * Builds the shared parts of the settings pages: the list entry, the page frame, the exchangeable
 * body, the labelled input and the dialog title. A page calls settingsScreenFrame once and keeps
 * the returned column layout. It passes that layout to replaceSettingsBody for each rebuild, along
 * with its own body pointer, and fills the layout it gets back. Object names set here identify the
 * parts, and colours are read from the design tokens when a widget is built.
 */
#include "features/settings/settings_widgets_p.h"

#include "core/shell/shell_scaffold.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/paint_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int kSettingsLeadingWidth = 40;
} // namespace

SettingsEntry::SettingsEntry(const QString &title, const QString &subtitle, bool opens, QWidget *leading, QWidget *parent)
    : ContentButton(parent)
{
    const DesignTokens &t = DesignTokens::of();
    setFlat(true);
    // The subtitle joins the spoken name only when there is one: "Konto" with "Aktiv" gives
    // "Konto, Aktiv", without it just "Konto".
    setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
    // Own sheet: a flat list entry that shows the pointer by a fill when it opens a page.
    setStyleSheet(QStringLiteral("SettingsEntry { border: none; background: transparent; text-align: left; }"
                                 "SettingsEntry:hover { background: %1; }")
                      .arg(opens ? t.hoverOverlay().name(QColor::HexArgb) : QStringLiteral("transparent")));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceM);
    if (leading) {
        // One column for every row's icon (22 px icons and the 40 px avatar alike), so the texts line up.
        auto *slot = new QWidget(this);
        slot->setObjectName(QStringLiteral("settings-entry-leading"));
        // Centred in 40 px, a 22 px icon keeps 9 px on either side, while a 40 px avatar fills the
        // slot.
        slot->setFixedWidth(kSettingsLeadingWidth);
        // Mouse events skip the slot and land on the button, so a click on the icon counts as a
        // click on the entry; the labels and the chevron do the same.
        slot->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *centre = new QHBoxLayout(slot);
        centre->setContentsMargins(0, 0, 0, 0);
        leading->setParent(slot);
        leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        centre->addWidget(leading, 0, Qt::AlignCenter);
        row->addWidget(slot, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    m_title = textLabel(title, TextRole::BodyLarge, this, {.color = t.textPrimary()});
    m_title->setObjectName(QStringLiteral("settings-entry-title"));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    m_subtitle = textLabel(subtitle, TextRole::BodySmall, this, {.color = t.textSecondary()});
    m_subtitle->setObjectName(QStringLiteral("settings-entry-subtitle"));
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label exists even when empty, so subtitle() needs no null check; hidden, it takes no
    // room in the row.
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
        // An entry that opens nothing takes neither focus nor clicks; mouse events go to the
        // widget beneath it.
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
    setTextColor(m_title, color);
}

QVBoxLayout *settingsScreenFrame(QWidget *screen, ProviderScope &scope, const QString &columnName, QWidget *leading)
{
    // The margins sit inside the column, so a narrow window gives it the whole width.
    auto *page = new PageFrame({.placement = PageFrame::Placement::StartWhenWide, .margins = QMargins()});
    page->column()->setObjectName(columnName);
    QVBoxLayout *content = page->columnLayout();
    content->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceXl);
    // This stretch takes the spare height, so content inserted before it stays at the top;
    // anything appended after it is pushed to the bottom.
    content->addStretch(1);

    ShellScaffoldOptions options;
    options.title = QStringLiteral("Einstellungen");
    options.leading = leading;
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ShellScaffold(scope, options, page));
    return content;
}

// Swaps the page body: the old one, if any, leaves the layout before it is retired. The caller's
// pointer then refers to the new body, which has no parent and is not yet in content, so the
// caller must insert it, ahead of the trailing stretch.
QVBoxLayout *replaceSettingsBody(QVBoxLayout *content, QWidget *&body)
{
    if (body) {
        content->removeWidget(body);
        retireContent(body);
    }
    body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

SettingsField settingsField(const QString &caption, const QString &objectName, QWidget *parent, const QString &help)
{
    SettingsField field;
    field.edit = new QLineEdit;
    field.edit->setObjectName(objectName);
    field.edit->setMinimumHeight(40);
    field.box = new FieldFrame(caption, field.edit, help, nullptr, parent);
    field.box->setLabelStyle(TextRole::LabelLarge, DesignTokens::of().textSecondary());
    // The error line belongs to the frame, so the frame has to be built first; its name derives
    // from the input's, as "email" gives "email-error".
    field.error = field.box->errorLine();
    field.error->setObjectName(objectName + QStringLiteral("-error"));
    return field;
}

QLabel *dialogTitle(const QString &text, QWidget *parent)
{
    auto *title = textLabel(text, TextRole::TitleLarge, parent, {.color = DesignTokens::of().textPrimary()});
    title->setObjectName(QStringLiteral("dialog-title"));
    return title;
}
