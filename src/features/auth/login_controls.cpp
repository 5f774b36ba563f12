/*
 * Supplies the building blocks the sign-in pages are put together from: headings and labels, a
 * submit button with a busy ring, text links, a mode switch, a code field and a few small helpers.
 * Colours, spacing and fonts come mostly from DesignTokens, and several controls carry their own
 * style sheet built from them. The controls report to their owner through signals or callbacks and
 * leave decisions there; the mode switch, for instance, announces a tap but changes its selection
 * only through setSelected.
 */
#include "features/auth/login_controls.h"

#include "core/auth/stored_accounts.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/divider.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/icons.h"
#include "core/widgets/plain_controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowMenuDotsSize = 18;  // the "⋮" of a row's menu button

// Writes the colour as #AARRGGBB so that transparency survives in the style sheet: black at alpha
// 128 gives #80000000, where the plain name() would give #000000.
QString colourCss(const QColor &colour)
{
    return colour.name(QColor::HexArgb);
}

} // namespace

int loginControlHeight(const QWidget *context)
{
    return isWide(context) ? 48 : 52;
}

// --- LoginHeading

LoginHeading::LoginHeading(const QString &title, const std::optional<QString> &subtitle, QWidget *parent)
    : QWidget(parent)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceXs);
    auto *titleLabel = textLabel(title, TextRole::HeadlineSmall, this, {.objectName = QStringLiteral("loginHeadingTitle")});
    titleLabel->setAccessibleName(title);
    column->addWidget(titleLabel);
    if (subtitle) {
        auto *sub = textLabel(*subtitle, TextRole::BodyMedium, this, {.color = tokens.textSecondary()});
        column->addWidget(sub);
    }
}

// --- LoginFieldLabel

LoginFieldLabel::LoginFieldLabel(const QString &label, QWidget *parent) : QLabel(label, parent)
{
    // Plain text keeps characters such as "<" in a label from being read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setContentsMargins(0, 0, 0, DesignTokens::kSpaceXs);
    setFont(DesignTokens::of(this).textStyle(TextRole::LabelLarge).font(font()));
}

void LoginFieldLabel::setField(QWidget *field)
{
    tieLabelToField(this, field);
}

// --- LoginPrimaryButton

LoginPrimaryButton::LoginPrimaryButton(const QString &label, QWidget *parent)
    : QPushButton(label, parent), m_label(label),
      m_ring(new BusyRing({.size = 22, .lineWidth = 2.5, .color = DesignTokens::of(this).textOnAccent()}, this))
{
    const DesignTokens &tokens = DesignTokens::of(this);
    m_ring->hide();
    setMinimumHeight(DesignTokens::kControlHeightL);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    // Own sheet: the sign-in's own filled button, its height and corners the sign-in's.
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
                                 " font-weight: 600; padding: 0 %4px; }"
                                 " QPushButton:disabled { background: %5; }")
                      .arg(colourCss(tokens.primaryButton()), colourCss(tokens.textOnAccent()))
                      .arg(DesignTokens::kRadius)
                      .arg(DesignTokens::kSpaceL)
                      .arg(colourCss(tokens.primaryButton().lighter(130))));
}

// Disables the button along with showing the ring, so clicks are ignored while busy. Leaving the
// busy state enables it again, whatever disabled it before. Repeated calls with the same value do
// nothing.
void LoginPrimaryButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    m_ring->setVisible(busy);
    updateText();
}

// Shortens from m_label rather than from the current text, so a button that grows wider gets its
// full label back. The available width leaves out the padding of the style sheet on both sides and
// is held at zero or more for very narrow buttons.
void LoginPrimaryButton::updateText()
{
    if (m_busy) {
        setText(QString());
        return;
    }
    const QFontMetrics metrics(font());
    setText(metrics.elidedText(m_label, Qt::ElideRight, qMax(0, width() - 2 * DesignTokens::kSpaceL)));
}

void LoginPrimaryButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // The height is picked again on each resize, since it depends on whether the context counts as
    // wide: 48 if so, otherwise 52. Setting the same height again causes no further resize, so
    // this settles.
    setFixedHeight(loginControlHeight(this));
    updateText();
    // Centres the ring of size 22 by taking off half of it, 11. On a button of 300 by 48 it lands
    // at 139, 13.
    m_ring->move(QPointF(width() / 2.0 - 11, height() / 2.0 - 11).toPoint());
}

// --- LoginStorageNote

LoginStorageNote::LoginStorageNote(ProviderScope &scope, QWidget *parent)
    : QLabel(QStringLiteral("Die Anmeldung bleibt nur erhalten, bis das Programm beendet wird, weil kein Schlüsselbund "
                            "verfügbar ist."),
             parent)
{
    setObjectName(QStringLiteral("loginStorageNote"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter);
    const DesignTokens &tokens = DesignTokens::of(this);
    setFont(tokens.textStyle(TextRole::BodySmall).font(font()));
    setTextColor(this, tokens.textSecondary());
    // Hidden until the provider has delivered a value. This comes before the watch, so it cannot
    // overwrite what the callback sets.
    hide();
    watchProvider(this, scope, secureStoragePersistentProvider, [this](const AsyncValue<bool> &persistent) {
        // Only a definite false shows the note; while the value is loading or has failed, it stays
        // hidden.
        setVisible(persistent.hasValue() && !persistent.value());
    });
}

// --- rowMenuButton

QToolButton *rowMenuButton(const QString &name, QMenu *menu, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(QStringLiteral("⋮"));
    const QString actions = QStringLiteral("Aktionen für ") + name;
    setPlainToolTip(button, actions);
    button->setAccessibleName(actions);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(DesignTokens::kControlHeightM, DesignTokens::kControlHeightM);
    setTextPixelSize(button, kRowMenuDotsSize);
    // The dots say it opens a menu; the style's arrow beside them would only crowd them.
    hideMenuArrow(button);
    if (menu) {
        // QToolButton does not take ownership of its menu, so the button is made its parent and
        // deletes it. The window flags are passed along because setParent without them would reset
        // them, and the menu would no longer be a popup.
        menu->setParent(button, menu->windowFlags());
        button->setMenu(menu);
    }
    return button;
}

// --- LoginTextLink

LoginTextLink::LoginTextLink(const QString &label, std::function<void()> action, QWidget *parent)
    : QPushButton(label, parent)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Own sheet: the sign-in's text link in the primary colour.
    setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: %2px %3px;"
                                 " font-weight: 600; text-align: left; }"
                                 " QPushButton:disabled { color: %4; }")
                      .arg(colourCss(tokens.scheme().primary))
                      .arg(DesignTokens::kSpaceXs)
                      .arg(DesignTokens::kSpaceS)
                      .arg(colourCss(tokens.textDisabled())));
    // A link without an action is shown disabled instead of clickable without effect. Both checks
    // come before the action is moved into the connection.
    setEnabled(static_cast<bool>(action));
    if (action)
        connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
}

// --- LoginRegisterPrompt

LoginRegisterPrompt::LoginRegisterPrompt(std::function<void()> onRegister, bool divider, QWidget *parent)
    : QWidget(parent), m_divider(new Divider(Qt::Horizontal, {}, this))
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, DesignTokens::kSpaceL, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    column->addWidget(m_divider);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    auto *question = new QLabel(QStringLiteral("Neu bei Velmoranthix?"), this);
    setTextColor(question, tokens.textSecondary());
    row->addWidget(question);
    row->addWidget(new LoginTextLink(QStringLiteral("Konto erstellen"), std::move(onRegister), this));
    row->addStretch(1);
    column->addLayout(row);
    setDivider(divider);
}

void LoginRegisterPrompt::setDivider(bool divider)
{
    m_divider->setVisible(divider);
}

// --- LoginModeSwitch

LoginModeSwitch::LoginModeSwitch(LoginMode selected, QWidget *parent) : QFrame(parent), m_selected(selected)
{
    setObjectName(QStringLiteral("loginModeSwitch"));
    setAccessibleName(QStringLiteral("Anmeldeart"));
    // The list of its tabs; as a frame, screen readers took it for an inactive window and dropped its tabs' focus.
    replaceAccessibleInterface(this, new QAccessibleWidget(this, QAccessible::PageTabList));
    // One step darker than the page, so white stands out.
    setFillLook(this, QColor(0xE6ECF2), DesignTokens::kRadius + 2);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceXs, DesignTokens::kSpaceXs, DesignTokens::kSpaceXs,
                            DesignTokens::kSpaceXs);
    row->setSpacing(DesignTokens::kSpaceXs);
    const QList<QPair<LoginMode, QString>> segments = {
        {LoginMode::Link, QStringLiteral("E-Mail-Link")},
        {LoginMode::Password, QStringLiteral("Passwort")},
        {LoginMode::Code, QStringLiteral("Mit Code")},
    };
    for (const auto &[mode, label] : segments) {
        auto *segment = new QPushButton(label, this);
        segment->setCheckable(true);
        segment->setAccessibleName(label);
        segment->setMinimumHeight(DesignTokens::kControlHeightM);
        // Ignoring the size hints and giving equal stretch makes the segments equally wide,
        // however long their labels are.
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        exposeAsSelectable(segment, SelectableRole::PageTab);
        row->addWidget(segment, 1);
        m_segments.append({mode, segment});
        // A click on a checkable button toggles it by itself, so restyle follows each one to put
        // the checked state back to m_selected. If a listener calls setSelected during
        // modeChanged, restyle already sees the new mode. Tapping the current segment emits
        // nothing.
        connect(segment, &QPushButton::clicked, this, [this, mode = mode] {
            if (m_enabled && mode != m_selected)
                emit modeChanged(mode);
            restyle(); // a tap never changes the selection by itself
        });
    }
    restyle();
}

// Changes the selection without emitting modeChanged, so an owner can call it in answer to that
// signal without causing a loop.
void LoginModeSwitch::setSelected(LoginMode mode)
{
    if (m_selected == mode)
        return;
    m_selected = mode;
    restyle();
}

// Brings the checked state and look of each segment in line with m_selected. The placeholders are
// filled by number, not by position, so the border colour %5 comes first in the sheet but is the
// last argument. Unselected segments keep a transparent border of the same width, so the label
// does not shift when the selection changes.
void LoginModeSwitch::restyle()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    for (const auto &[mode, segment] : std::as_const(m_segments)) {
        const bool on = mode == m_selected;
        segment->setChecked(on);
        // The selected segment stands out white and edged on the grey track.
        segment->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %5; border-radius: %1px; background: %2;"
                                              " color: %3; font-weight: %4; }")
                                   .arg(DesignTokens::kRadius)
                                   .arg(on ? QStringLiteral("#FFFFFF") : QStringLiteral("transparent"))
                                   .arg(colourCss(on ? tokens.textPrimary() : tokens.textSecondary()))
                                   .arg(on ? 600 : 500)
                                   .arg(on ? colourCss(tokens.border()) : QStringLiteral("transparent")));
    }
}

// --- VerificationCodeField

VerificationCodeField::VerificationCodeField(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("verificationCodeField"));
    setMaxLength(kCodeLength);
    // Allows partial input from nothing up to six digits, so the field can be filled digit by
    // digit; whether the code is complete is decided by the length checks below.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), this));
    setPlaceholderText(QString(kCodeLength, QChar(0x2022)));
    setAlignment(Qt::AlignCenter);
    setInputMethodHints(Qt::ImhDigitsOnly);
    QFont big = font();
    big.setPixelSize(28);
    big.setBold(true);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    setFont(big);
    setMinimumHeight(56);
    // Announces the code as soon as the last digit is in, whether typed, pasted or set by code.
    // Return announces it again, which allows another try with an unchanged code, so a listener
    // has to expect the same code more than once.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.size() == kCodeLength)
            emit completed(text);
    });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (text().size() == kCodeLength)
            emit completed(text());
    });
}

// Handles the paste shortcut itself, because the validator would refuse text with blanks in it.
// "123 456" is reduced to 123456 and inserted, which triggers completed through textChanged.
void VerificationCodeField::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        // Pasted codes often come with blanks or a longer text: keep the digits that fit.
        QString digits;
        for (const QChar c : QApplication::clipboard()->text()) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits.append(c);
        }
        // Selected digits are replaced by the insertion, so they count as free room. With a length
        // of six, two digits present and none selected leave room for four; six present and all
        // selected leave room for six.
        const int room = kCodeLength - int(text().size()) + int(selectedText().size());
        // A clipboard without digits changes nothing and in particular does not delete the
        // selection.
        if (!digits.isEmpty() && room > 0)
            insert(digits.left(room));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Takes the focus only the first time the field appears, so showing it again later does not pull
// the focus away from another control.
void VerificationCodeField::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        setFocus(Qt::OtherFocusReason);
    }
}
