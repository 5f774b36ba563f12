/*
 * Builds the widgets of the waiting view and wires their clicks; what to show at a given moment is
 * left to refresh(). buildWaitingView() stacks symbol, title, message, card, error line,
 * development hint and code entry in one column, then hands that column, a top link and the action
 * area to a LoginLayout. The helpers keep their widgets in members, so handlers and later updates
 * can reach them. Handlers read m_sentLink and m_linkExpired at the moment of the click, not when
 * the view is built. Codes go to submitCode(), mail requests to send(), and leaving the view to
 * otherAddress().
 */
#include "features/auth/magic_login_screen.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/api/server_address.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_timings.h"
#include "core/join/invite_code.h"
#include "core/router/app_router.h"
#include "core/join/deep_link_handler.h"
#include "core/settings/program_clock.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/layout_aids.h"
#include "features/auth/account_chooser.h"
#include "features/auth/login_code_form.h"
#include "features/auth/login_flow.h"
#include "features/auth/login_layout.h"
#include "features/auth/server_pill.h"
#include "features/auth/sign_in_widgets_p.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLineEdit>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <cmath>

// --- Waiting view: the mail is on its way; its link or its code signs in.

QWidget *MagicLoginScreen::buildWaitingView()
{
    // The top-level pieces (body, top, m_waitingActions) are created without a parent and passed
    // to the LoginLayout at the end, which itself gets m_views as parent. m_views therefore has to
    // exist before this runs.
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *body = new QWidget();
    body->setObjectName(QStringLiteral("magicWaitingBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);

    m_mailSymbol = new QLabel(body);
    m_mailSymbol->setFixedSize(64, 64);
    m_mailSymbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_mailSymbol);
    // Title and message start without text, since the address and the expired state belong to one
    // particular mail and are not known while building.
    m_waitingTitle = signInLabel(QString(), body, tokens.textPrimary());
    m_waitingTitle->setObjectName(QStringLiteral("magicWaitingTitle"));
    m_waitingTitle->setFont(tokens.textStyle(TextRole::HeadlineSmall).font(font()));
    column->addWidget(m_waitingTitle);
    m_waitingMessage = new QLabel(body);
    m_waitingMessage->setObjectName(QStringLiteral("magicWaitingMessage"));
    m_waitingMessage->setTextFormat(Qt::RichText); // the address is escaped; only the bold tag is ours
    m_waitingMessage->setWordWrap(true);
    setTextColor(m_waitingMessage, tokens.textSecondary());
    exposeAsAlert(m_waitingMessage);
    column->addWidget(m_waitingMessage);

    // The order of these calls is the order on screen from top to bottom, because each helper
    // returns a widget that is appended to the column.
    column->addWidget(buildWaitingCard(body));

    m_waitingError = new ErrorLine(ErrorLine::Look::Form, body);
    m_waitingError->setObjectName(QStringLiteral("magicWaitingError"));
    column->addWidget(m_waitingError);

    column->addWidget(buildDevHint(body));

    column->addWidget(buildCodeEntry(body));

    m_showCodeLink = new LoginTextLink(QStringLiteral("Code aus der E-Mail eingeben"), [this] {
        // The flag is set before refresh(), so the refresh already sees the code entry as wanted.
        // Focus is requested last, once the view has been updated; m_codeField was created by
        // buildCodeEntry() above.
        m_codeEntryShown = true;
        refresh();
        m_codeField->setFocus(Qt::OtherFocusReason);
    }, body);
    m_showCodeLink->setIcon(tintedIcon(Icon::Pin, tokens.scheme().primary));
    // The stretch behind the link takes up the spare width, so the link keeps its natural size at
    // the leading edge rather than spanning the column.
    auto *codeLinkRow = new QHBoxLayout();
    alignLinkStart(m_showCodeLink);
    codeLinkRow->addWidget(m_showCodeLink);
    codeLinkRow->addStretch(1);
    column->addLayout(codeLinkRow);

    // Returns nothing but leaves its result in m_waitingActions, which the LoginLayout below
    // reads. Moving this call after the return expression's inputs are gathered would pass a null
    // primary action.
    buildWaitingActions();

    auto *top = new QWidget();
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    m_waitingTopLink = new ReturnToAccountButton(m_scope, top);
    topColumn->addWidget(m_waitingTopLink);

    return new LoginLayout(LoginLayoutParts{.topLink = top, .body = body, .primaryAction = m_waitingActions}, m_views);
}

// "Warte auf Bestätigung …": the link may be opened on another device.
QWidget *MagicLoginScreen::buildWaitingCard(QWidget *body)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    m_waitingCard = signInCard(QStringLiteral("magicWaitingCard"), tokens.canvas(), tokens.border(), body);
    auto *cardRow = new QHBoxLayout(m_waitingCard);
    cardRow->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    cardRow->setSpacing(DesignTokens::kSpaceM);
    // Three dots fade from the primary colour to lighter shades. lighter(140) multiplies the HSV
    // value by 1.4 and lighter(175) by 1.75: a value of 150 becomes 210 and then about 262, which
    // is capped at 255 while the excess is taken off the saturation.
    auto *dots = new QLabel(QStringLiteral("<span style='color:%1'>●</span><span style='color:%2'>●</span>"
                                           "<span style='color:%3'>●</span>")
                                .arg(tokens.scheme().primary.name(), tokens.scheme().primary.lighter(140).name(),
                                     tokens.scheme().primary.lighter(175).name()),
                            m_waitingCard);
    dots->setTextFormat(Qt::RichText);
    dots->setAccessibleName(QString());
    cardRow->addWidget(dots, 0, Qt::AlignTop);
    auto *cardText = new QVBoxLayout();
    cardText->setSpacing(DesignTokens::kSpaceXxs);
    cardText->addWidget(signInLabel(QStringLiteral("Warte auf Bestätigung …"), m_waitingCard, tokens.textPrimary(), 0, true));
    cardText->addWidget(signInLabel(QStringLiteral("Öffnest du den Link am Handy, geht es hier automatisch weiter."),
                                    m_waitingCard, tokens.textSecondary()));
    cardRow->addLayout(cardText, 1);
    return m_waitingCard;
}

// Creates the card for a code or link that came with the server's answer. Both labels start empty,
// and the two buttons look the data up in m_sentLink when clicked, so after a resend they use the
// newest answer.
QWidget *MagicLoginScreen::buildDevHint(QWidget *body)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    // Only a development server sends a code or link along; nothing of it is stored.
    m_devHint = signInCard(QStringLiteral("magicDevHint"), tokens.severityFill(Severity::Info),
                           tokens.severityRing(Severity::Info), body);
    auto *devRow = new QHBoxLayout(m_devHint);
    devRow->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceS);
    devRow->addWidget(iconLabel(Icon::Code, tokens.scheme().primary, 20, m_devHint), 0, Qt::AlignTop);
    auto *devColumn = new QVBoxLayout();
    m_devCodeText = new QLabel(m_devHint);
    m_devCodeText->setTextFormat(Qt::RichText);
    m_devLinkText = signInLabel(QString(), m_devHint, tokens.textSecondary(), 12);
    // A link stays on one line instead of being broken up, and mouse selection lets it be copied
    // by hand as well as with the button.
    m_devLinkText->setWordWrap(false);
    m_devLinkText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    devColumn->addWidget(m_devCodeText);
    devColumn->addWidget(m_devLinkText);
    devRow->addLayout(devColumn, 1);
    m_devCopy = new QPushButton(m_devHint);
    m_devCopy->setFlat(true);
    m_devCopy->setIcon(tintedIcon(Icon::ContentCopy, tokens.textSecondary()));
    m_devCopy->setToolTip(QStringLiteral("Link kopieren"));
    m_devCopy->setAccessibleName(QStringLiteral("Link kopieren"));
    connect(m_devCopy, &QPushButton::clicked, this, [this] {
        // Both levels are optional: there may be no sent link at all, or one without a devLink. In
        // either case the clipboard keeps its content.
        if (m_sentLink && m_sentLink->devLink)
            QApplication::clipboard()->setText(*m_sentLink->devLink);
    });
    devRow->addWidget(m_devCopy, 0, Qt::AlignTop);
    m_devApply = signInTextButton(QStringLiteral("Übernehmen"), m_devHint);
    connect(m_devApply, &QPushButton::clicked, this, [this] {
        // Nothing happens without a sent link, without a code in it, or once the link has expired,
        // so the dereference below is reached only with a code present.
        if (!m_sentLink || !m_sentLink->devCode || m_linkExpired)
            return;
        m_codeEntryShown = true;
        // The field is filled before submitCode(), which takes no argument and so has to find the
        // code in the screen's own state.
        m_codeField->setText(*m_sentLink->devCode);
        submitCode();
    });
    devRow->addWidget(m_devApply, 0, Qt::AlignTop);
    return m_devHint;
}

// The code from the mail, typed in place of opening the link.
QWidget *MagicLoginScreen::buildCodeEntry(QWidget *body)
{
    m_codeEntry = new QWidget(body);
    auto *codeColumn = new QVBoxLayout(m_codeEntry);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(DesignTokens::kSpaceS);
    auto *codeLabel = new LoginFieldLabel(QStringLiteral("6-stelliger Code aus der E-Mail"), m_codeEntry);
    codeColumn->addWidget(codeLabel);
    m_codeField = new VerificationCodeField(m_codeEntry);
    // The label is created first to sit above the field, so the two can only be tied together
    // here, once the field exists.
    codeLabel->setField(m_codeField);
    m_codeField->setObjectName(QStringLiteral("magicCodeField"));
    // A completed code submits by itself; the button below leads to the same submitCode(), for
    // instance to try again with the code still in the field.
    connect(m_codeField, &VerificationCodeField::completed, this, [this] { submitCode(); });
    codeColumn->addWidget(m_codeField);
    m_codeSubmit = signInOutlinedButton(QStringLiteral("Mit Code anmelden"), m_codeEntry);
    m_codeSubmit->setObjectName(QStringLiteral("magicCodeSubmit"));
    connect(m_codeSubmit, &QPushButton::clicked, this, &MagicLoginScreen::submitCode);
    codeColumn->addWidget(m_codeSubmit);
    return m_codeEntry;
}

// Fills m_waitingActions with the controls for both states, a valid link and an expired one. They
// are all created once, so a change of state needs no rebuilding, just a different choice of what
// is visible.
void MagicLoginScreen::buildWaitingActions()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    // Primary slot: resend and change of address, or a new link once expired.
    m_waitingActions = new QWidget();
    auto *actions = new QVBoxLayout(m_waitingActions);
    actions->setContentsMargins(0, DesignTokens::kSpaceM, 0, 0);
    actions->setSpacing(DesignTokens::kSpaceM);
    m_newLinkButton = new LoginPrimaryButton(QStringLiteral("Neuen Link senden"), m_waitingActions);
    m_newLinkButton->setObjectName(QStringLiteral("magicNewLink"));
    m_newLinkButton->setIcon(tintedIcon(Icon::Refresh, tokens.textOnAccent()));
    // Shares send() with the resend button below, so a new link after expiry and a resend before
    // it take the same path.
    connect(m_newLinkButton, &QPushButton::clicked, this, &MagicLoginScreen::send);
    actions->addWidget(m_newLinkButton);
    // Kept as a member with a direction of its own, since a QBoxLayout can be switched between
    // side by side and stacked at run time.
    m_resendRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_resendRow->setSpacing(DesignTokens::kSpaceM);
    m_resendButton = signInOutlinedButton(resendLabel(0), m_waitingActions);
    m_resendButton->setObjectName(QStringLiteral("magicResend"));
    // The theme's font has tabular figures, so the countdown does not jitter.
    m_resendButton->setFont(DesignTokens::numeric().font(m_resendButton->font()));
    connect(m_resendButton, &QPushButton::clicked, this, &MagicLoginScreen::send);
    m_otherAddressButton = signInOutlinedButton(QStringLiteral("Andere E-Mail-Adresse"), m_waitingActions);
    m_otherAddressButton->setObjectName(QStringLiteral("magicOtherAddress"));
    // The lambda drops the bool that clicked() carries and lets otherAddress() use its default of
    // no mode. A plain member pointer would not compile here, as default arguments are lost
    // through it.
    connect(m_otherAddressButton, &QPushButton::clicked, this, [this] { otherAddress(); });
    m_otherAddressLink = new LoginTextLink(QStringLiteral("Andere E-Mail-Adresse"), [this] { otherAddress(); },
                                           m_waitingActions);
    m_otherAddressLink->setObjectName(QStringLiteral("magicOtherAddressLink"));
    // Equal stretch gives the two buttons the same width; the link variant has none and takes just
    // the room it needs.
    m_resendRow->addWidget(m_resendButton, 1);
    m_resendRow->addWidget(m_otherAddressButton, 1);
    m_resendRow->addWidget(m_otherAddressLink, 0, Qt::AlignHCenter);
    actions->addLayout(m_resendRow);
    m_spamLine = new QWidget(m_waitingActions);
    // Text and link each on their own line, so the sentence never gets cut.
    auto *spamRow = new QVBoxLayout(m_spamLine);
    spamRow->setContentsMargins(0, 0, 0, 0);
    spamRow->setSpacing(0);
    m_spamText = signInLabel(QStringLiteral("Keine E-Mail? Schau im Spam-Ordner nach oder"), m_spamLine,
                             tokens.textSecondary(), 13);
    // Unlike the other two ways back, this one names a mode, so the form opens for password
    // sign-in.
    m_spamLink = new LoginTextLink(QStringLiteral("melde dich mit Passwort an"),
                                   [this] { otherAddress(LoginMode::Password); }, m_spamLine);
    m_spamLink->setObjectName(QStringLiteral("magicPasswordInstead"));
    alignLinkStart(m_spamLink);
    spamRow->addWidget(m_spamText);
    spamRow->addWidget(m_spamLink, 0, Qt::AlignLeft);
    actions->addWidget(m_spamLine);
}
