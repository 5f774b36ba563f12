/*
 * Builds the parts of the sign-in screen that deal with accounts stored on the device: the list to
 * choose from, a hint about the chosen server, and the links back to an account or to the list.
 * State comes in through the ProviderScope, and watched providers call back to redraw what depends
 * on them. Taps go the other way, to controllers in the scope, with the asynchronous steps run as
 * coroutines through runReported(). The widgets keep references or plain pointers to the scope, so
 * it has to outlive them.
 */
#include "features/auth/account_chooser.h"

#include "core/auth/auth_controller.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/divider.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/icons.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/widget_tasks.h"
#include "features/auth/account_switcher.h"
#include "features/auth/login_controls.h"
#include "features/auth/login_flow.h"
#include "features/auth/login_layout.h"
#include "features/auth/server_pill.h"
#include "features/auth/server_switcher.h"
#include "features/auth/sign_in_widgets_p.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Follows the window's width: the register prompt's divider and the height
// of the full-width button differ between wide and narrow windows.
class ChooserWidthFollower final : public QObject {
public:
    // A child of the page, so it is deleted along with it. follow() is called once directly, so
    // that divider and button height are right before the first event arrives.
    ChooserWidthFollower(QWidget *page, LoginRegisterPrompt *prompt, QPushButton *add)
        : QObject(page), m_page(page), m_prompt(prompt), m_add(add)
    {
        page->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_page && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            follow();
        // The filter only listens; false lets the page handle the event itself.
        return false;
    }

private:
    void follow()
    {
        m_prompt->setDivider(isWide(m_page));
        m_add->setFixedHeight(loginControlHeight(m_page));
    }
    QWidget *m_page;
    LoginRegisterPrompt *m_prompt;
    QPushButton *m_add;
};

} // namespace

// --- LoginAccountsView

LoginAccountsView::LoginAccountsView(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("loginAccountsView"));
    const DesignTokens &tokens = DesignTokens::of(this);

    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);
    column->addWidget(new LoginHeading(QStringLiteral("Willkommen zurück"),
                                       QStringLiteral("Wähle ein Konto auf diesem Gerät."), body));
    auto *card = new QFrame(body);
    card->setObjectName(QStringLiteral("storedAccounts"));
    card->setAccessibleName(QStringLiteral("Gespeicherte Konten"));
    setBoxLook(card, tokens.cardDecoration(tokens.canvas(), tokens.border(), DesignTokens::kRadius + 4));
    m_list = new QVBoxLayout(card);
    m_list->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kSpaceXs, DesignTokens::kLineWidth,
                               DesignTokens::kSpaceXs);
    m_list->setSpacing(0);
    column->addWidget(card);

    auto *add = new QPushButton(tintedIcon(Icon::Add, tokens.scheme().primary), QStringLiteral("Anderes Konto hinzufügen"),
                                body);
    add->setObjectName(QStringLiteral("addAccountButton"));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, [this] {
        ProviderScope *scopePtr = &m_scope;
        scopePtr->controller(accountChooserSkippedProvider).skip();
        // Read at the click, not when the view is built, so a server chosen in the meantime
        // counts. The coroutine works on copies and does not touch the view.
        const QString server = scopePtr->read(serverBaseUrlProvider);
        runReported(this, [scopePtr, server]() -> QCoro::Task<void> {
            co_await scopePtr->controller(authControllerProvider).addAccount(server);
        });
    });
    column->addWidget(add);

    // The register link depends on the scope alone, so that is what it guards: with the scope gone
    // or no router set, the tap does nothing.
    QPointer<ProviderScope> guard(&scope);
    auto *prompt = new LoginRegisterPrompt([guard] {
        if (guard)
            if (const auto router = guard->read(appRouterProvider))
                router->push(QStringLiteral("/register"));
    }, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new LoginLayout({.topLink = new ReturnToAccountButton(scope),
                                       .body = body,
                                       .registerPrompt = prompt,
                                       .serverPill = new ServerPill(scope)},
                                      this));
    // Needs no member, since the follower belongs to this view as a child and stays reachable
    // through its event filter.
    new ChooserWidthFollower(this, prompt, add);
    // Comes last because the callback fills m_list. The constructor does not call rebuildList()
    // itself, so the first filling hangs on this watch as well as the later ones. The list handed
    // over is ignored; rebuildList() reads the provider again.
    watchProvider(this, scope, loginServerAccountsProvider, [this](const QList<StoredAccount> &) { rebuildList(); });
}

// Empties the card and makes one tile per account, with dividers only between them: three accounts
// get two dividers. The trailing part shows whether a tap enters directly (chevron) or leads to
// signing in (the word), followed by the removal menu.
void LoginAccountsView::rebuildList()
{
    ContentSlot(m_list).clear();
    const DesignTokens &tokens = DesignTokens::of(this);
    const QList<StoredAccount> accounts = m_scope.read(loginServerAccountsProvider);
    for (int i = 0; i < accounts.size(); ++i) {
        const StoredAccount &account = accounts[i];
        if (i > 0) {
            m_list->addWidget(divider(Qt::Horizontal));
        }
        auto *trailing = new QWidget();
        auto *row = new QHBoxLayout(trailing);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(DesignTokens::kSpaceXs);
        if (account.isSignedIn()) {
            auto *chevron = new QLabel(trailing);
            chevron->setPixmap(iconPixmap(Icon::ChevronRight, tokens.textSecondary(), 20, chevron->devicePixelRatioF()));
            // Mouse events fall through to what lies beneath, which keeps the chevron part of the
            // tile's tap area; the same holds for the word below.
            chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(chevron);
        } else {
            auto *word = plainLabel(QStringLiteral("Anmelden"), trailing);
            word->setObjectName(QStringLiteral("accountSignInWord"));
            word->setWordWrap(false);
            setTextColor(word, tokens.scheme().primary);
            setTextWeight(word, QFont::DemiBold);
            word->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(word);
        }
        row->addWidget(removeMenu(account, trailing));
        // Every row is passed as inactive, even the one whose id is the controller's active id.
        auto *tile = new AccountTile(account, {.active = false, .large = true, .trailing = trailing});
        // The handler holds its own copy, as account refers into a list that is gone when this
        // method returns.
        connect(tile, &QPushButton::clicked, this, [this, account] { open(account); });
        m_list->addWidget(tile);
    }
}

// Opens the tapped account; what happens depends on its sign-in state and on the active id. With
// "a" active and signed out, a tap on "a" only skips the chooser. A tap on a signed-out "b" skips
// the chooser and then switches, and a tap on a signed-in "b" switches without skipping.
void LoginAccountsView::open(const StoredAccount &account)
{
    ProviderScope *scopePtr = &m_scope;
    // The coroutine takes the id by value: account refers to data of the tile's handler, and the
    // list may be rebuilt while the switch is still running.
    const QString id = account.id;
    if (!account.isSignedIn()) {
        scopePtr->controller(accountChooserSkippedProvider).skip();
        // The active account's form is shown at once, its e-mail filled in.
        if (scopePtr->read(accountsControllerProvider).activeId == id)
            return;
    }
    runReported(this, [scopePtr, id]() -> QCoro::Task<void> {
        co_await scopePtr->controller(authControllerProvider).switchAccount(id);
    });
}

QWidget *LoginAccountsView::removeMenu(const StoredAccount &account, QWidget *parent)
{
    // The menu is a child of the row's trailing widget and goes with it on a rebuild. Its action
    // is tied to the view and carries a copy of the account.
    auto *menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Von diesem Gerät entfernen"), this, [this, account] { confirmRemoval(account); });
    QToolButton *button = rowMenuButton(account.label(), menu, parent);
    button->setObjectName(QStringLiteral("removeAccountMenu"));
    return button;
}

// Asks before anything is removed. Only the id goes into the dialog's callback, because the
// account passed in need not last until the answer.
void LoginAccountsView::confirmRemoval(const StoredAccount &account)
{
    ProviderScope *scopePtr = &m_scope;
    QPointer<LoginAccountsView> self(this);
    const QString id = account.id;
    showConfirmDialog(this, QStringLiteral("Konto entfernen?"),
                      accountConfirmName(account)
                          + QStringLiteral(" wird von diesem Gerät entfernt. Du kannst dich jederzeit wieder anmelden."),
                      QStringLiteral("Entfernen"), {.destructive = true}, [self, scopePtr, id](bool confirmed) {
                          // The view may be gone by the time the dialog is answered. Then no
                          // widget is left to run the task on, and the account stays, as it does
                          // after a refusal.
                          if (!confirmed || !self)
                              return;
                          runReported(self, [scopePtr, id]() -> QCoro::Task<void> {
                              co_await scopePtr->controller(authControllerProvider).forgetAccount(id);
                          });
                      });
}

// --- NoAccountOnServerHint

NoAccountOnServerHint::NoAccountOnServerHint(ProviderScope &scope, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noAccountOnServerHint"));
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("noAccountOnServerCard"));
    setBoxLook(card, tokens.cardDecoration(tokens.severityFill(Severity::Info), tokens.severityRing(Severity::Info)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceM);
    auto *icon = new QLabel(card);
    icon->setPixmap(iconPixmap(Icon::Dns, tokens.severityText(Severity::Info), 20, icon->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(DesignTokens::kSpaceXs);
    // Empty until refresh() writes the provider's hint into it.
    m_text = plainLabel(QString(), card);
    m_text->setObjectName(QStringLiteral("noAccountOnServerText"));
    setTextWeight(m_text, QFont::Bold);
    texts->addWidget(m_text);
    texts->addWidget(
        plainLabel(QStringLiteral("Melde dich hier an – deine Konten auf anderen Servern bleiben gespeichert."), card));
    QPointer<QWidget> self(this);
    ProviderScope *scopePtr = &scope;
    // The guarded pointer turns a late tap into nothing, as the switcher is opened on this widget.
    auto *link = new LoginTextLink(QStringLiteral("Anderen Server wählen"), [self, scopePtr] {
        if (self)
            showServerSwitcher(self, *scopePtr);
    }, card);
    alignLinkStart(link);
    texts->addWidget(link, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    outer->addWidget(card);
    // Set up after m_text exists, since refresh() writes to it.
    watchProvider(this, scope, noAccountOnServerHintProvider, [this](const std::optional<QString> &hint) { refresh(hint); });
}

void NoAccountOnServerHint::refresh(const std::optional<QString> &hint)
{
    // Text and visibility change together: without a hint the text is cleared and the whole widget
    // hides, so a layout gives it no space.
    m_text->setText(hint.value_or(QString()));
    setVisible(hint.has_value());
}

// --- ReturnToAccountButton

ReturnToAccountButton::ReturnToAccountButton(ProviderScope &scope, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("returnToAccountButton"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ProviderScope *scopePtr = &scope;
    QPointer<QWidget> self(this);
    // Made without a text; the watch below supplies it together with the visibility.
    m_link = new LoginTextLink(QString(), [self, scopePtr] {
        // runReported() is given this widget, so the tap ends here once it is gone.
        if (!self)
            return;
        runReported(self, [scopePtr]() -> QCoro::Task<void> {
            co_await scopePtr->controller(authControllerProvider).cancelAddAccount();
        });
    }, this);
    m_link->setIcon(tintedIcon(Icon::ChevronLeft, DesignTokens::of(this).scheme().primary));
    layout->addWidget(m_link, 0, Qt::AlignLeft);
    // An account to return to gives the link its label and shows the button; none clears the text
    // and hides it. The text follows the provider, so another account changes the label in place.
    watchProvider(this, scope, addingAccountReturnToProvider, [this](const std::optional<StoredAccount> &account) {
        m_link->setText(account ? QStringLiteral("Zurück zu ") + account->label() : QString());
        setVisible(account.has_value());
    });
}

// --- BackToAccountsButton

BackToAccountsButton::BackToAccountsButton(ProviderScope &scope, QWidget *parent) : QWidget(parent)
{
    // No provider is watched here, so unlike ReturnToAccountButton this one does not show or hide
    // itself.
    setObjectName(QStringLiteral("backToAccountsButton"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ProviderScope *scopePtr = &scope;
    QPointer<QWidget> self(this);
    auto *link = new LoginTextLink(QStringLiteral("Zurück zur Kontoauswahl"), [self, scopePtr] {
        if (!self)
            return;
        // Takes back the skip first; the state read below is the one after this reset.
        scopePtr->controller(accountChooserSkippedProvider).reset();
        const AccountsState accounts = scopePtr->read(accountsControllerProvider);
        const auto active = accounts.active();
        // The reset is enough when the chooser is available. Without an active account, or with a
        // signed-in one, there is nothing to set inactive. Only a signed-out active account with
        // no chooser available goes on to showServerAccounts().
        if (scopePtr->read(accountChooserAvailableProvider) || !active || active->isSignedIn())
            return;
        // The active account is signed out and alone on its server: leave it
        // inactive so that the chooser can offer it.
        runReported(self, [scopePtr]() -> QCoro::Task<void> {
            co_await scopePtr->controller(authControllerProvider).showServerAccounts();
        });
    }, this);
    link->setIcon(tintedIcon(Icon::ChevronLeft, DesignTokens::of(this).scheme().primary));
    layout->addWidget(link, 0, Qt::AlignLeft);
}
