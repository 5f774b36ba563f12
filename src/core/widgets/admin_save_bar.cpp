/*
 * Builds a divider with a row below it: the state text takes the free width, then come the
 * optional discard button and the save button. setState stores what the owner passes, and refresh
 * turns it into fonts, colours and enabled flags. A click changes nothing in the bar itself; it
 * runs the owner's callback, and the look follows once the owner passes a new state.
 */
#include "core/widgets/admin_save_bar.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

AdminSaveBar::AdminSaveBar(AdminSaveBarKeys keys, std::function<void()> onSave, std::function<void()> onDiscard,
                           QWidget *parent)
    : QWidget(parent), m_onSave(std::move(onSave))
{
    setObjectName(keys.bar);
    // The automatic fill paints the palette's Window role, which is why the canvas colour is put
    // there.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, DesignTokens::of(parent).canvas());
    setPalette(background);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(divider(Qt::Horizontal, {}, this));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL, DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceS);
    column->addLayout(row);

    m_text = new QLabel(this);
    m_text->setObjectName(keys.state);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    // Ignored keeps a long text from widening the bar: the label gets the width that its stretch
    // of 1 leaves it and wraps inside that.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_textColumn = new QVBoxLayout;
    m_textColumn->setSpacing(0);
    m_textColumn->addWidget(m_text);
    row->addLayout(m_textColumn, 1);

    if (!keys.discard.isEmpty()) {
        m_discard = new QPushButton(u"Verwerfen"_s, this);
        m_discard->setObjectName(keys.discard);
        setThemeVariant(m_discard, ThemeVariant::TextButton);
        m_discard->setCursor(Qt::PointingHandCursor);
        connect(m_discard, &QPushButton::clicked, this, [this, onDiscard = std::move(onDiscard)] {
            // m_state is read at the click, so the guard follows the latest setState; with an
            // empty onDiscard the click does nothing.
            if (m_state.canDiscard && !m_state.saving && onDiscard)
                onDiscard();
        });
        row->addWidget(m_discard, 0, Qt::AlignVCenter);
    }

    m_save = new BusyButton(u"Speichern"_s, std::nullopt, this);
    m_save->setObjectName(keys.save);
    row->addWidget(m_save, 0, Qt::AlignVCenter);
    // Shows the default state now, because setState returns early for a state equal to it.
    refresh();
}

void AdminSaveBar::setState(const State &state)
{
    if (state == m_state)
        return;
    m_state = state;
    refresh();
}

void AdminSaveBar::addAboveState(QWidget *widget)
{
    // The state label stays last in the column, so count - 1 is its index: the first added widget
    // goes in at 0, the second at 1, below the first and still above the text.
    m_textColumn->insertWidget(m_textColumn->count() - 1, widget);
}

void AdminSaveBar::refresh()
{
    const DesignTokens &t = DesignTokens::of(this);
    m_text->setText(m_state.text);
    m_text->setAccessibleName(m_state.text);
    const TextStyle body = t.textStyle(TextRole::BodyMedium);
    switch (m_state.tone) {
    case Tone::Quiet:
        m_text->setFont(body.font());
        setTextColor(m_text, t.textSecondary());
        break;
    case Tone::Emphasised:
        m_text->setFont(body.withWeight(600).font());
        setTextColor(m_text, t.textPrimary());
        break;
    case Tone::Amber:
        m_text->setFont(body.withWeight(600).font());
        setTextColor(m_text, t.panels().adminAmber);
        break;
    }
    if (m_discard)
        m_discard->setEnabled(m_state.canDiscard && !m_state.saving);
    m_save->setBusy(m_state.saving);
    // While saving, the action stays as it was and setBusy alone disables the button; otherwise an
    // empty action is what disables it.
    if (m_state.canSave && !m_state.saving)
        m_save->setAction([this] {
            if (m_onSave)
                m_onSave();
        });
    else if (!m_state.saving)
        m_save->setAction({});
}
