/*
 * Builds the title texts and flat buttons that panels, sheets and pages share, taking fonts,
 * colours and spacing from the design tokens when each widget is created. The labels set their
 * look through font and palette. PanelHeading puts an eyebrow, a title and an optional close
 * button in one row, and its later text changes go through setLabelText to avoid needless
 * measuring. The two button factories differ in what a click does: the close button goes through
 * ModalOverlay::discardThen, the back button runs its callback at once.
 */
#include "core/widgets/panel_titles.h"

#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/icons.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/paint_helpers.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A style without a colour of its own falls back to the primary text colour. The palette is
// changed on a copy, so it has to be set on the label again to take effect.
QLabel *panelLabel(const QString &text, const TextStyle &style, const QString &name, QWidget *parent)
{
    auto *label = new MeasuredLabel(text, parent);
    label->setObjectName(name);
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color.value_or(DesignTokens::of().textPrimary()));
    label->setPalette(palette);
    return label;
}

} // namespace

// The button is both sender and context of the connection, so the stored callback goes away with
// it. It is also handed to discardThen together with onClose, which is not called here directly.
QToolButton *panelCloseButton(const QString &objectName, std::function<void()> onClose, QWidget *parent)
{
    auto *close = new QToolButton(parent);
    close->setObjectName(objectName);
    close->setIcon(tintedIcon(Icon::Close, DesignTokens::of(parent).textSecondary()));
    close->setIconSize(QSize(20, 20));
    close->setToolTip(QStringLiteral("Schließen"));
    close->setAccessibleName(QStringLiteral("Schließen"));
    close->setAutoRaise(true);
    // Closing a panel that holds typed input asks first.
    QObject::connect(close, &QToolButton::clicked, close,
                     [close, onClose = std::move(onClose)] { ModalOverlay::discardThen(close, onClose); });
    return close;
}

// Asks nothing before leaving: a page with unsaved input has to deal with that in onBack. An empty
// onBack is allowed and makes the click do nothing.
QToolButton *pageBackButton(const QString &objectName, const QString &tooltip, std::function<void()> onBack, QWidget *parent)
{
    auto *back = new QToolButton(parent);
    back->setObjectName(objectName);
    back->setIcon(tintedIcon(Icon::ArrowBack, DesignTokens::of(parent).textPrimary()));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(DesignTokens::kControlHeight, DesignTokens::kControlHeight);
    back->setCursor(Qt::PointingHandCursor);
    setPlainToolTip(back, tooltip);
    back->setAccessibleName(tooltip);
    back->setAutoRaise(true);
    QObject::connect(back, &QToolButton::clicked, back, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    return back;
}

void setLabelText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// The space around the caption is part of the label's own margins, so it disappears together with
// the label when that is hidden, and the layout around it needs no extra spacing for it.
DetailSectionTitle::DetailSectionTitle(const QString &text, QWidget *parent) : MeasuredLabel(text, parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    setObjectName(QStringLiteral("detail-section-title"));
    setFont(t.textStyle(TextRole::BodyMedium).withPixelSize(13).font(font()));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, t.textSecondary());
    setPalette(p);
    setContentsMargins(0, DesignTokens::kSpaceL, 0, DesignTokens::kSpaceS);
}

PanelEyebrow::PanelEyebrow(const QString &text, QWidget *parent) : MeasuredLabel(text, parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    setObjectName(QStringLiteral("panel-eyebrow"));
    setFont(t.textStyle(TextRole::BodySmall).font(font()));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, t.textSecondary());
    setPalette(p);
}

PanelHeading::PanelHeading(const QString &eyebrow, const QString &title, std::function<void()> onClose,
                           QWidget *parent)
    : QWidget(parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    setObjectName(QStringLiteral("panel-heading"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    // The eyebrow is created even for an empty text and merely hidden, so that setTexts can bring
    // it back later without touching the layout.
    m_eyebrow = new PanelEyebrow(eyebrow, this);
    m_title = panelLabel(title, t.textStyle(TextRole::TitleLarge).withPixelSize(17), QStringLiteral("panel-title"),
                         this);
    // A title without eyebrow starts at the top.
    m_eyebrow->setVisible(!eyebrow.isEmpty());
    texts->addWidget(m_eyebrow);
    texts->addWidget(m_title);
    // The stretch gives the texts all the width that the close button leaves.
    row->addLayout(texts, 1);
    // Tested before the move below empties it. A heading without a close action gets no button at
    // all, and none can be added later.
    if (onClose) {
        row->addWidget(panelCloseButton(QStringLiteral("panel-close"), std::move(onClose), this), 0, Qt::AlignTop);
    }
}

QString PanelHeading::eyebrow() const
{
    return m_eyebrow->text();
}

QString PanelHeading::title() const
{
    return m_title->text();
}

// Visibility must follow the text here as in the constructor, or an eyebrow set later would stay
// hidden and an emptied one would keep its line.
void PanelHeading::setTexts(const QString &eyebrow, const QString &title)
{
    setLabelText(m_eyebrow, eyebrow);
    m_eyebrow->setVisible(!eyebrow.isEmpty());
    setLabelText(m_title, title);
}

// The returned column has no parent yet: the caller must add it to a layout, while the labels
// already belong to parent.
QVBoxLayout *titleWithSubtitle(const QString &title, const QString &subtitle, TextRole role, int weight, QWidget *parent,
                               const QString &titleName)
{
    const DesignTokens &t = DesignTokens::of(parent);
    auto *column = new QVBoxLayout;
    column->setSpacing(DesignTokens::kSpaceXxs);
    auto *heading = new QLabel(title, parent);
    if (!titleName.isEmpty())
        heading->setObjectName(titleName);
    // Without this QLabel guesses the format, and a title that looks like markup would be rendered
    // as rich text.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setFont(t.textStyle(role).withWeight(weight).font(heading->font()));
    column->addWidget(heading);
    // An empty subtitle creates no label, so the column then holds the title alone. With a
    // titleName of "x" the subtitle is named "x-subtitle".
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, parent);
        if (!titleName.isEmpty())
            sub->setObjectName(titleName + QStringLiteral("-subtitle"));
        sub->setTextFormat(Qt::PlainText);
        sub->setWordWrap(true);
        sub->setFont(t.textStyle(TextRole::BodySmall).font(sub->font()));
        setTextColor(sub, t.textSecondary());
        column->addWidget(sub);
    }
    return column;
}
