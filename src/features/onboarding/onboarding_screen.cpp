/*
 * Builds the page on which a user signs in with a login code or founds an organisation, in a wide
 * or a phone version. rebuild() reads the current account from meProvider, builds a whole new
 * widget tree, retires the old one and puts the new one into m_layout. The first show or resize
 * event triggers it, later a crossed breakpoint, a changed account or the form toggle. What must
 * outlast a rebuild therefore sits in the screen itself, as m_wide and m_formOpen do. With an
 * active organisation the code part is left out and the founding form takes its place.
 */
#include "features/onboarding/onboarding_screen.h"

#include "core/auth/auth_controller.h"
#include "core/router/app_router.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/content_button.h"
#include "core/widgets/divider.h"
#include "core/widgets/icons.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/widget_tasks.h"
#include "features/onboarding/found_organization_form.h"
#include "features/onboarding/onboarding_controls_p.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace {

// Shared by the code card of the wide page and by the phone page, so both explain the situation in
// the same words.
const QString kExplanation = QStringLiteral(
    "Du bist noch keiner Station zugeordnet. Deine Stationsleitung gibt dir einen persönlichen Login-Code – als Brief, "
    "PDF oder E-Mail. Damit meldest du dich an und siehst gleich deinen Dienstplan.");
// Title of the card, its button and the phone tile, and also the tile's accessible name.
const QString kCodeTitle = QStringLiteral("Mit Login-Code anmelden");

constexpr int kWideMaxWidth = 1080;
// Passed to the BreakpointBox around code card and aside; separate from the isWide() check that
// picks the wide or the phone page.
constexpr qreal kAsideBreakpoint = 860;

// False without an account as well as for an account without an active organisation, so callers
// need no null check of their own.
bool hasActive(const std::optional<MeDto> &me)
{
    return me && me->hasActiveOrganization();
}

bool hasPending(const std::optional<MeDto> &me)
{
    return me && !me->pendingOrganizations().isEmpty();
}

// Both layouts get their title here, so it has the same object name whichever page is built.
QLabel *titleLabel(const QString &text, QWidget *parent, int size)
{
    auto *title = plainLabel(text, parent, DesignTokens::of(parent).textPrimary(), size, true);
    title->setObjectName(QStringLiteral("onboarding-title"));
    return title;
}

} // namespace

QString onboardingTitle(const std::optional<MeDto> &me)
{
    if (hasActive(me))
        return QStringLiteral("Neue Organisation gründen");
    // Trimmed, so a first name made of blanks counts as missing: "  " gives "Willkommen!", while "
    // Anna " gives "Willkommen, Anna!".
    const QString first = me ? me->user.firstName.trimmed() : QString();
    if (first.isEmpty())
        return QStringLiteral("Willkommen!");
    return QStringLiteral("Willkommen, ") + first + QStringLiteral("!");
}

OnboardingScreen::OnboardingScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("onboarding-screen"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Changes before the first build are skipped, because that build reads meProvider itself and
    // gets the latest value anyway.
    watchProvider(this, scope, meProvider, [this](const std::optional<MeDto> &) {
        if (m_content)
            rebuild();
    }, false);
}

OnboardingScreen::~OnboardingScreen() = default;

void OnboardingScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Whichever of the show and resize events comes first builds the page; the other then finds
    // m_content set. m_wide has to be set before rebuild(), which picks the layout by it.
    if (!m_content) {
        m_wide = isWide(this);
        rebuild();
    }
}

void OnboardingScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The first build waits for the first size: the page is made before it is placed.
    const bool wide = isWide(this);
    // After the first build only a change of layout rebuilds. A resize within one layout keeps the
    // widgets and the state they hold.
    if (!m_content || wide != m_wide) {
        m_wide = wide;
        rebuild();
    }
}

bool OnboardingScreen::hasBackAction(const std::optional<MeDto> &me) const
{
    // A user with neither gets no back button. This keeps the fallback in back() fitting: if no
    // organisation is active, a request is pending, so "/pending" is the right target.
    return hasActive(me) || hasPending(me);
}

void OnboardingScreen::back()
{
    const std::shared_ptr<AppRouter> router = m_scope.read(appRouterProvider);
    // The page may lie on top of another one, as when PendingScreen pushes it, or be the only one.
    // In the second case there is nothing to pop and the account decides the target.
    if (router->canPop())
        router->pop();
    else
        router->go(hasActive(m_scope.read(meProvider)) ? QStringLiteral("/plan") : QStringLiteral("/pending"));
}

void OnboardingScreen::signInWithCode()
{
    // The coroutine holds the scope and not this, because the page can be destroyed during the
    // await. The scope is not owned here either, hence the QPointer and the check at the start.
    QPointer<ProviderScope> scope(&m_scope);
    // A failure is told in a snack bar and nothing navigates. The window
    // tells it: the signed-out state takes this page away before the end.
    runReported(window(), [scope]() -> QCoro::Task<void> {
        if (!scope)
            co_return;
        // Fetched before the await: the shared pointer is a local of the coroutine and keeps the
        // router usable afterwards, when the page may be gone and the scope is no longer asked.
        const std::shared_ptr<AppRouter> router = scope->read(appRouterProvider);
        co_await scope->controller(authControllerProvider).addAccount();
        router->go(QStringLiteral("/login?tab=code"));
    });
}

// Replaces the whole content instead of updating it, so the build methods depend only on the
// account passed in and on the screen's members, not on what was shown before.
void OnboardingScreen::rebuild()
{
    const std::optional<MeDto> me = m_scope.read(meProvider);
    QWidget *next = m_wide ? buildWide(me) : buildPhone(me);
    // The toggle button calls rebuild() from its own click handler and sits inside the content
    // retired here, so that content has to outlive the running handler.
    retireContent(m_content);
    m_content = next;
    m_layout->addWidget(next);
    // A child added to a parent that is already on screen starts hidden, hence the explicit
    // show().
    next->show();
}

QWidget *OnboardingScreen::buildCodeCard(QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *card = cardFrame(QStringLiteral("onboarding-code-card"), parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl);
    column->setSpacing(DesignTokens::kSpaceM);
    column->addWidget(iconLabel(Icon::QrCodeScanner, tokens.scheme().primary, 36, card));
    column->addWidget(plainLabel(kCodeTitle, card, tokens.textPrimary(), 18, true));
    column->addWidget(plainLabel(kExplanation, card, tokens.textSecondary(), 14));
    column->addSpacing(DesignTokens::kSpaceS);
    auto *button = new BusyButton(kCodeTitle, Icon::QrCodeScanner, card);
    button->setObjectName(QStringLiteral("onboarding-code-button"));
    button->setAction([this] { signInWithCode(); });
    // The stretch after the button keeps it at its natural width instead of letting it fill the
    // card.
    auto *buttonRow = new QHBoxLayout();
    buttonRow->addWidget(button);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    // Takes up spare height, so the contents stay at the top when the card is made taller than
    // they need.
    column->addStretch(1);
    return card;
}

QWidget *OnboardingScreen::buildAside(QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *aside = cardFrame(QStringLiteral("onboarding-aside"), parent, tokens.pageBackground());
    auto *column = new QVBoxLayout(aside);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceM);
    column->addWidget(plainLabel(QStringLiteral("So geht es weiter"), aside, tokens.textPrimary(), 15, true));
    column->addWidget(new NextStepsList(
        {
            {QStringLiteral("Login-Code bekommen"), QStringLiteral("von deiner Stationsleitung")},
            {QStringLiteral("Mit Code anmelden"), QStringLiteral("QR-Code scannen oder eintippen")},
            {QStringLiteral("Dienstplan öffnen"), QStringLiteral("Dienste eintragen und tauschen")},
        },
        0, aside));
    column->addStretch(1);
    return aside;
}

// Phone counterpart of buildCodeCard(), with the whole tile as the button. For the hover state
// darker(110) divides the brightness of the primary colour by 1.1, so a value of 220 becomes 200.
QWidget *OnboardingScreen::buildBigTile(QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *tile = new ContentButton(parent);
    tile->setObjectName(QStringLiteral("onboarding-code-tile"));
    // The visible title belongs to a child label and not to the button, so assistive tools need
    // the name set here.
    tile->setAccessibleName(kCodeTitle);
    tile->setCursor(Qt::PointingHandCursor);
    // Own sheet: a tile filled in the primary colour, darker under the pointer.
    tile->setStyleSheet(QStringLiteral("QPushButton#onboarding-code-tile { background: %1; border: none; border-radius: 12px; }"
                                       " QPushButton#onboarding-code-tile:hover { background: %2; }"
                                       " QPushButton#onboarding-code-tile QLabel { background: transparent; }")
                            .arg(tokens.scheme().primary.name(), tokens.scheme().primary.darker(110).name()));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    row->setSpacing(DesignTokens::kSpaceM);
    auto *icon = iconLabel(Icon::QrCodeScanner, tokens.textOnAccent(), 32, tile);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(DesignTokens::kSpaceXxs);
    texts->addWidget(plainLabel(kCodeTitle, tile, tokens.textOnAccent(), 16, true));
    texts->addWidget(plainLabel(QStringLiteral("QR-Code scannen oder Code eintippen"), tile, tokens.textOnAccent(), 13));
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(Icon::ChevronRight, tokens.textOnAccent(), 24, tile));
    // Clicks on the labels go through to the tile, so the whole area acts as one button. The loop
    // sees only labels that exist by now and has to stay after the last one is added.
    for (QLabel *label : tile->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(tile, &QPushButton::clicked, this, [this] { signInWithCode(); });
    return tile;
}

QWidget *OnboardingScreen::buildWide(const std::optional<MeDto> &me)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const bool active = hasActive(me);
    auto *page = new QWidget(this);
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    // Stays empty for a user with neither an active nor a pending organisation; the header bar
    // then receives no back action.
    std::function<void()> backAction;
    if (hasBackAction(me))
        backAction = [this] { back(); };
    pageColumn->addWidget(new OnboardingHeaderBar(m_scope, me ? std::optional<UserDto>(me->user) : std::nullopt,
                                                  std::nullopt, backAction, page));

    auto *inner = new QWidget();
    inner->setObjectName(QStringLiteral("onboarding-wide-column"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);
    column->addWidget(titleLabel(onboardingTitle(me), inner, 26));

    // Code card, aside and toggle are for users without an active organisation. With one, the form
    // further down is all that follows the title.
    if (!active) {
        // The builder captures only this and none of the method's locals, so it can also run after
        // buildWide() has returned. Each call makes a fresh box.
        column->addWidget(new BreakpointBox(kAsideBreakpoint, [this](bool wide) -> QWidget * {
            auto *box = new QWidget();
            box->setObjectName(wide ? QStringLiteral("onboarding-code-row") : QStringLiteral("onboarding-code-stack"));
            QBoxLayout *layout = wide ? static_cast<QBoxLayout *>(new QHBoxLayout(box)) : new QVBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(DesignTokens::kSpaceL);
            // Stretch 1 gives the card the width the aside leaves: in a row of 860 px with the
            // aside at 260 that is 600 px less the spacing.
            layout->addWidget(buildCodeCard(box), 1);
            QWidget *aside = buildAside(box);
            // The fixed width only suits the row; in the stack the aside may take the full width.
            if (wide)
                aside->setFixedWidth(260);
            layout->addWidget(aside);
            return box;
        }));
        column->addSpacing(DesignTokens::kSpaceS);
        column->addWidget(divider(Qt::Horizontal, {}, inner));
        auto *row = new QHBoxLayout();
        row->setSpacing(DesignTokens::kSpaceL);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(DesignTokens::kSpaceXxs);
        texts->addWidget(plainLabel(QStringLiteral("Du leitest eine Station oder Pflegedirektion?"), inner,
                                         tokens.textPrimary(), 15, true));
        texts->addWidget(plainLabel(
            QStringLiteral("Lege eine neue Organisation an, erstelle Stationen und gib deinem Team Login-Codes."), inner,
            tokens.textSecondary(), 13));
        row->addLayout(texts, 1);
        auto *toggle = outlinedButton(m_formOpen ? QStringLiteral("Abbrechen") : QStringLiteral("Organisation gründen"), 40,
                                      inner);
        toggle->setObjectName(QStringLiteral("onboarding-found-toggle"));
        // m_formOpen belongs to the screen, so the choice survives the rebuild it causes, and also
        // a switch to the phone layout and back. The phone layout does not read it.
        connect(toggle, &QPushButton::clicked, this, [this] {
            m_formOpen = !m_formOpen;
            rebuild();
        });
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        column->addLayout(row);
    }
    // With an active organisation there is no toggle, so the form is shown whatever m_formOpen
    // says. Each rebuild creates a new form object.
    if (active || m_formOpen) {
        auto *card = cardFrame(QStringLiteral("onboarding-found-card"), inner);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl,
                                       DesignTokens::kSpaceXl);
        cardColumn->addWidget(new FoundOrganizationForm(m_scope, true, card));
        column->addWidget(card);
    }
    column->addStretch(1);

    auto *centre = new CentredColumn(inner, kWideMaxWidth,
                                     QMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXxl, DesignTokens::kSpaceXl,
                                              DesignTokens::kSpaceXxl));
    pageColumn->addWidget(verticalScrollArea(centre, page), 1);
    return page;
}

QWidget *OnboardingScreen::buildPhone(const std::optional<MeDto> &me)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const bool active = hasActive(me);
    // Has no parent yet; it is handed to verticalScrollArea() at the end, and the scroll area is
    // the page that rebuild() inserts.
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceM);

    auto *header = new QHBoxLayout();
    header->setSpacing(DesignTokens::kSpaceS);
    if (hasBackAction(me))
        header->addWidget(onboardingBackButton([this] { back(); }, content));
    header->addWidget(new AppLogo(28, std::nullopt, appLogoPicturePath(), content));
    auto *brand = plainLabel(QStringLiteral("Velmoranthix"), content, tokens.textPrimary(), 17, true);
    brand->setWordWrap(false);
    // Stretch 1 lets the brand take the free width, which moves the account button to the right
    // edge.
    header->addWidget(brand, 1);
    if (me)
        header->addWidget(new OnboardingAvatarButton(m_scope, me->user.displayName, content));
    column->addLayout(header);
    column->addSpacing(DesignTokens::kSpaceS);

    column->addWidget(titleLabel(onboardingTitle(me), content, 24));
    if (!active) {
        column->addWidget(plainLabel(kExplanation, content, tokens.textSecondary(), 14));
        column->addSpacing(DesignTokens::kSpaceS);
        column->addWidget(buildBigTile(content));
    } else {
        // Here founding is the purpose of the page, so the form stands inline. Without an active
        // organisation the footer link opens a sheet instead.
        column->addWidget(new FoundOrganizationForm(m_scope, true, content));
    }
    // Takes the spare height, so that the footer sits at the lower edge of the content.
    column->addStretch(1);
    if (!active) {
        column->addWidget(divider(Qt::Horizontal, {}, content));
        auto *footer = new QHBoxLayout();
        footer->setSpacing(DesignTokens::kSpaceXs);
        auto *question = plainLabel(QStringLiteral("Du leitest eine Station?"), content, tokens.textSecondary(), 13);
        question->setWordWrap(false);
        footer->addWidget(question);
        auto *found = linkButton(QStringLiteral("Neue Organisation gründen"), content);
        found->setObjectName(QStringLiteral("onboarding-found-sheet"));
        connect(found, &QPushButton::clicked, this, [this] { (void)showFoundOrganizationSheet(this, m_scope); });
        footer->addWidget(found);
        footer->addStretch(1);
        column->addLayout(footer);
    }
    return verticalScrollArea(content, this);
}
