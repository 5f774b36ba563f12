/*
 * Takes a person from the settings page through deleting their own account. The section first asks
 * the server which organisations block the deletion. If there are some, a dialog lists them and
 * can hand back the id of one to open; otherwise the confirmation sheet appears, which deletes
 * through the auth controller once the word is typed. Both requests are coroutines that can
 * outlive the widget that started them, so they hold it by guarded pointer and check it after the
 * wait before they touch it.
 */
#include "features/settings/account_deletion.h"

#include "core/api/api_exception.h"
#include "core/auth/auth_controller.h"
#include "core/auth/session_providers.h"
#include "core/auth/auth_repository.h"
#include "core/models/me_models.h"
#include "core/models/organization_enums.h"
#include "core/router/app_router.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/danger_zone.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/icons.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/settings/settings_widgets_p.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Has to stay in capitals: the typed text is put in capitals before it is compared with this.
const QString kWord = QStringLiteral("LÖSCHEN");

// Role and status must hold in the same membership, so an administrator whose membership is not
// active does not count. Without a loaded user the answer is false.
bool isActiveOrgAdmin(const std::optional<MeDto> &me, qint64 organizationId)
{
    if (!me)
        return false;
    for (const MeOrganization &membership : me->organizations) {
        if (membership.organizationId == organizationId && membership.role == OrgRole::OrgAdmin
            && membership.status == MembershipStatus::Active)
            return true;
    }
    return false;
}

// Finishes its overlay with the id of the chosen organisation as a qint64, or dismisses it without
// one. showAccountDeletionBlockedDialog casts the result back to exactly that type, so the two
// must change together.
class BlockedDialog final : public QWidget {
public:
    BlockedDialog(ProviderScope &scope, ModalOverlay *overlay, const QList<BlockingOrganizationDto> &organizations)
        : m_overlay(overlay)
    {
        setObjectName(QStringLiteral("deletion-blocked-dialog"));
        const DesignTokens &t = DesignTokens::of();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceM);
        column->addWidget(dialogTitle(QStringLiteral("Konto kann noch nicht gelöscht werden"), this));
        column->addWidget(textLabel(QStringLiteral("Jede Organisation braucht eine Verwaltung."), TextRole::BodyMedium,
                                    this, {.color = t.dialogContentText()}));
        // A layout of its own for the notices, so that rebuild() can clear them while the title
        // and the close row stay.
        m_body = new QVBoxLayout;
        m_body->setSpacing(DesignTokens::kSpaceS);
        column->addLayout(m_body);
        m_organizations = organizations;
        auto *close = new QPushButton(QStringLiteral("Schließen"), this);
        close->setObjectName(QStringLiteral("deletion-blocked-close"));
        connect(close, &QPushButton::clicked, this, [this] {
            if (m_overlay)
                m_overlay->dismiss();
        });
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(close);
        column->addLayout(row);
        // Registered last, because rebuild() uses m_body and m_organizations and both must be set
        // before the callback can run.
        watchProvider(this, scope, meProvider, [this](const std::optional<MeDto> &me) { rebuild(me); });
    }

private:
    // The list of organisations is fixed, but the user's memberships decide which of them get a
    // button, so the notices are built anew when the user data changes. Clearing first keeps the
    // old ones from piling up.
    void rebuild(const std::optional<MeDto> &me)
    {
        ContentSlot(m_body).clear();
        const bool single = m_organizations.size() == 1;
        for (const BlockingOrganizationDto &organization : m_organizations) {
            // With no other members nobody could take over, so only deleting the organisation is
            // suggested. With 3 others, naming a new administrator is offered as well.
            const QString text = organization.otherMembers <= 0
                                     ? QStringLiteral("Du bist dort das einzige Mitglied. Lösche zuerst die Organisation.")
                                     : QStringLiteral("Du bist die einzige Verwaltung. Ernenne zuerst jemand anderen zur "
                                                      "Verwaltung oder lösche die Organisation.");
            auto *notice = new NoticeBox(text, NoticeTone::Warning, organization.name, std::nullopt, this);
            notice->setObjectName(QStringLiteral("deletion-blocking-organization"));
            m_body->addWidget(notice);
            // The button leads to the administration of the organisation, so it is left out unless
            // the person is an active administrator there; the notice alone remains.
            if (!isActiveOrgAdmin(me, organization.id))
                continue;
            // With one blocking organisation the general label is enough; with two or more the
            // name tells the buttons apart.
            auto *open = linkButton(single ? QStringLiteral("Zur Organisation")
                                           : QStringLiteral("Zu „") + organization.name + QStringLiteral("“"),
                                    this);
            open->setObjectName(QStringLiteral("deletion-open-organization"));
            open->setIcon(tintedIcon(Icon::Domain, DesignTokens::of().scheme().primary));
            // The handler keeps just the id, in the type that the result is later cast to.
            const qint64 id = organization.id;
            connect(open, &QPushButton::clicked, this, [this, id] {
                if (m_overlay)
                    m_overlay->finish(id);
            });
            m_body->addWidget(open, 0, Qt::AlignLeft);
        }
    }

    QPointer<ModalOverlay> m_overlay;
    QVBoxLayout *m_body;
    QList<BlockingOrganizationDto> m_organizations;
};

} // namespace

// " löschen " is trimmed and put in capitals and so matches. Spaces inside the word are kept, so
// "LÖ SCHEN" does not.
bool deletionWordMatches(const QString &typed)
{
    return typed.trimmed().toUpper() == kWord;
}

DeleteAccountSection::DeleteAccountSection(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(&scope)
{
    setObjectName(QStringLiteral("delete-account-section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_tile = new DangerTile(Icon::Delete, QStringLiteral("Konto löschen"),
                            QStringLiteral("Entfernt dein Konto und deine persönlichen Daten endgültig."), [this] { start(); },
                            false);
    m_tile->setObjectName(QStringLiteral("delete-account-entry"));
    column->addWidget(new DangerZone(QStringLiteral("Konto löschen"), {m_tile}, this));
}

// Keeps the flag that start() checks and the state that the tile shows in step; change m_busy
// through this method.
void DeleteAccountSection::setBusy(bool busy)
{
    m_busy = busy;
    m_tile->setBusy(busy);
}

// Deletes nothing: it runs the check and then opens either the dialog with the blocking
// organisations or the confirmation sheet.
void DeleteAccountSection::start()
{
    // A second click during the check would send a second request and could open two dialogs on
    // top of each other.
    if (m_busy)
        return;
    setBusy(true);
    QPointer<DeleteAccountSection> self(this);
    ProviderScope *scope = m_scope;
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine frame, while captures would live in the temporary lambda object, which is gone
    // once this statement ends.
    runReported(this, [](QPointer<DeleteAccountSection> self, ProviderScope *scope) -> QCoro::Task<void> {
        std::optional<AccountDeletionCheckDto> check;
        std::exception_ptr failure;
        // A failure is just stored here, so that both outcomes pass the same check for a destroyed
        // section and both release the tile.
        try {
            const auto repository = scope->read(authRepositoryProvider);
            check = co_await repository->getDeletionCheck();
        } catch (...) {
            failure = std::current_exception();
        }
        // The section can be destroyed during the wait; then there is no widget left to show an
        // error or a dialog on.
        if (!self)
            co_return;
        // Released before the outcomes part, so the entry can be used again after an error, after
        // the dialog and after the sheet.
        self->setBusy(false);
        if (failure) {
            showErrorSnackBar(self, failure);
            co_return;
        }
        // check has a value here, since a failed request has already returned above.
        if (!check->blockingOrganizations.isEmpty()) {
            showAccountDeletionBlockedDialog(self, *scope, check->blockingOrganizations,
                                             [self, scope](std::optional<qint64> organizationId) {
                                                 // No id means that the dialog ended without a
                                                 // choice, so the person stays on the settings page.
                                                 if (!self || !organizationId)
                                                     return;
                                                 // The organisation is selected before the route
                                                 // changes, so that the administration page is opened
                                                 // with the selection already made. Selecting can
                                                 // affect the widgets on screen, hence the second
                                                 // look at self before the route changes.
                                                 scope->controller(sessionControllerProvider).selectOrganization(*organizationId);
                                                 if (self)
                                                     scope->read(appRouterProvider)
                                                         ->go(QStringLiteral("/admin/members?tab=organization"));
                                             });
            co_return;
        }
        // The sheet gets a function to close itself instead of the overlay, and it reports no
        // result.
        showAdaptiveSheet(self, [scope](ModalOverlay *, std::function<void()> close) -> QWidget * {
            return new DeleteAccountSheet(*scope, std::move(close));
        }, {.maxWidth = 520});
    }(self, scope));
}

// Returns the overlay already opened and translates its untyped result into an optional id for
// onResult.
ModalOverlay *showAccountDeletionBlockedDialog(QWidget *context, ProviderScope &scope,
                                               const QList<BlockingOrganizationDto> &organizations,
                                               std::function<void(std::optional<qint64>)> onResult)
{
    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog, .maxWidth = 520});
    overlay->setObjectName(QStringLiteral("deletion-blocked-overlay"));
    overlay->setContent(new BlockedDialog(scope, overlay, organizations));
    QPointer<QWidget> guard(context);
    // With context as the receiver, the connection ends when context is destroyed. The overlay can
    // be captured as a plain pointer because it is the sender and exists while it emits.
    QObject::connect(overlay, &ModalOverlay::finished, context, [overlay, guard, onResult = std::move(onResult)] {
        if (!guard || !onResult)
            return;
        const std::any &result = overlay->result();
        // A result without a value becomes no organisation. The cast needs the exact type: a value
        // stored as int would throw std::bad_any_cast.
        onResult(result.has_value() ? std::optional<qint64>(std::any_cast<qint64>(result)) : std::nullopt);
    });
    // Opened after the content and the connection are in place, so the handler cannot miss the end
    // of the dialog.
    overlay->open();
    return overlay;
}

// close may be empty; both places that call it check for that first.
DeleteAccountSheet::DeleteAccountSheet(ProviderScope &scope, std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_close(std::move(close))
{
    setObjectName(QStringLiteral("delete-account-sheet"));
    const DesignTokens &t = DesignTokens::of();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    column->addWidget(dialogTitle(QStringLiteral("Konto endgültig löschen?"), this));
    m_formError = new ErrorLine(ErrorLine::Look::Form, this);
    m_formError->setObjectName(QStringLiteral("delete-account-error"));
    column->addWidget(m_formError);
    column->addWidget(textLabel(QStringLiteral("Das passiert sofort:"), TextRole::TitleSmall, this, {.color = t.textPrimary()}));
    column->addWidget(new ConsequenceList(
        {QStringLiteral("Deine persönlichen Daten werden entfernt: Name, E-Mail, Telefonnummer und Passwort."),
         QStringLiteral("Deine Mitgliedschaften in allen Organisationen und Stationen enden."),
         QStringLiteral("Deine offenen Anträge (Tausch, NG/Urlaub, Marktplatz) werden zurückgezogen."),
         QStringLiteral("Deine Dienste ab heute werden aus den Plänen entfernt."),
         QStringLiteral("Vergangene Dienste und Stundenkonten bleiben für die Station erhalten – als „Gelöschtes Konto“.")},
        this));
    column->addWidget(new NoticeBox(QStringLiteral("Das kann nicht rückgängig gemacht werden."), NoticeTone::Violation, {},
                                    std::nullopt, this));
    // Taken as typed: the comparison puts it in capitals.
    SettingsField word = settingsField(QStringLiteral("Zur Bestätigung LÖSCHEN eingeben"),
                                       QStringLiteral("delete-account-word"), this);
    m_word = word.edit;
    m_word->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
    // A check word, nothing to keep: closing the sheet asks no question for it.
    ModalOverlay::ignoreTyping(m_word);
    m_wordError = word.error;
    // The message under the field spoke of the earlier text, so a change removes it. refresh()
    // then decides anew whether the button has an action.
    connect(m_word, &QLineEdit::textChanged, this, [this] {
        m_wordError->setMessage(std::nullopt);
        refresh();
    });
    // Return does not go through the button, which is why submit() checks the busy flag and the
    // word itself.
    connect(m_word, &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(word.box);
    auto *row = new QHBoxLayout;
    row->setSpacing(DesignTokens::kSpaceS);
    row->addStretch(1);
    m_cancel = linkButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("delete-account-cancel"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_busy && m_close)
            m_close();
    });
    row->addWidget(m_cancel);
    m_delete = new BusyButton(QStringLiteral("Konto löschen"), Icon::Delete, this);
    m_delete->setObjectName(QStringLiteral("delete-account-confirm"));
    applyDestructiveStyle(m_delete);
    row->addWidget(m_delete);
    column->addLayout(row);
    setFocusProxy(m_word);
    // Sets the starting state, with no action on the delete button. It needs the word field and
    // both buttons to exist, so it stays at the end.
    refresh();
}

// Derives the state of the controls from m_busy and the typed word. Whoever changes m_busy has to
// call it afterwards.
void DeleteAccountSheet::refresh()
{
    m_word->setEnabled(!m_busy);
    m_cancel->setEnabled(!m_busy);
    m_delete->setBusy(m_busy);
    // The button has an action only while the word matches: at "LÖSCHE" it has none, at "LÖSCHEN"
    // it gets submit(), and one more letter takes it away again.
    if (!m_busy && deletionWordMatches(m_word->text()))
        m_delete->setAction([this] { submit(); });
    else
        m_delete->setAction({});
}

// Sends the deletion once. After a success m_busy stays true, so a sheet that is still open for a
// moment cannot send it again.
void DeleteAccountSheet::submit()
{
    if (m_busy || !deletionWordMatches(m_word->text()))
        return;
    m_busy = true;
    m_formError->setMessage(std::nullopt);
    m_wordError->setMessage(std::nullopt);
    refresh();
    // The window outlives the change of page that the sign-out brings.
    QPointer<QWidget> window = this->window();
    QPointer<DeleteAccountSheet> self(this);
    ProviderScope *scope = m_scope;
    // Values are passed as parameters for the same reason as in start().
    runReported(this, [](QPointer<DeleteAccountSheet> self, QPointer<QWidget> window, ProviderScope *scope) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await scope->controller(authControllerProvider).deleteAccount();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The failure is told inside the sheet, so without the sheet there is no place for it.
            if (!self)
                co_return;
            const std::exception_ptr error = unwrapError(failure);
            const std::optional<ApiException> api = asApiException(error);
            // A server message about "confirm" goes under the word field and leaves the form line
            // empty; any other failure goes to the form line. So a failure is told in one place,
            // and the sheet can be used again.
            const std::optional<QString> onField = api ? api->fieldError(QStringLiteral("confirm")) : std::nullopt;
            self->m_busy = false;
            self->m_wordError->setMessage(onField);
            self->m_formError->setMessage(onField ? std::nullopt : std::optional(describeError(error)));
            self->refresh();
            co_return;
        }
        // The success message hangs on the window and not on the sheet, which may already be gone.
        // An older message is hidden first to make room for it.
        if (window) {
            hideCurrentSnackBar(window);
            showInfoSnackBar(window, QStringLiteral("Dein Konto wurde gelöscht."));
        }
        if (self && self->m_close)
            self->m_close();
    }(self, window, scope));
}
