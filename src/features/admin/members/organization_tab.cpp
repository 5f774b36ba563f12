/*
 * Shows one organisation with its facts and, to an organisation administrator, the means to
 * rename, export and delete it. The tab watches the session and the details provider; each value
 * delivered builds a new page, and a changed right builds it again from the last one. The dialogs
 * and cards hold copies of the organisation and hand the work to the commands or the repository in
 * coroutines started from their button handlers. Since a widget may be destroyed while such a
 * coroutine waits, results come back through guarded pointers that are tested after the wait.
 * Deleting needs the name typed in and ends by closing the sheet, reporting in the window and
 * going to the plan.
 */
#include "features/admin/members/organization_tab.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/members/member_colors.h"
#include "features/admin/members/org_admin_follow.h"
#include "features/admin/widgets/admin_card.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/printing/export_download.h"
#include "core/repositories/organization_repository.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/danger_zone.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kColumnWidth = 720;
constexpr int kNameMaxLength = 120;

QString errorButtonStyle()
{
    const ColorScheme &scheme = DesignTokens::of().scheme();
    // The first call of arg fills %1 and %2 together. Each later call replaces the lowest
    // placeholders still open, so the radius lands in %3 and the last pair in %4 and %5.
    // Reordering the calls would put colours and radius in the wrong places.
    return u"QPushButton { background: %1; color: %2; border: none; border-radius: %3px; padding: 8px 16px; }"
           "QPushButton:disabled { background: %4; color: %5; }"_s.arg(scheme.error.name(), scheme.onError.name())
        .arg(DesignTokens::kRadius)
        .arg(scheme.errorContainer.name(), scheme.onErrorContainer.name());
}

// "12 Mitglieder · 3 Stationen · seit 01.02.2024"
QString organizationFacts(const OrganizationDto &organization)
{
    // Converted to local time before the date is taken, because the day can differ: 31.01.2024
    // 23:30 UTC is already 01.02.2024 in Germany.
    return formatCount(organization.memberCount) + u" Mitglieder · "_s + formatCount(organization.stationCount)
        + u" Stationen · seit "_s + formatDate(organization.createdAt.toLocalTime().date());
}

// The rename dialog's content; the overlay finishes with true once saved.
class RenameOrganizationForm final : public QWidget {
public:
    // The lambdas for Enter and the save button call save(), which uses m_validation and m_action.
    // Both are created further down, which works because the lambdas run only on later events,
    // after the constructor has finished.
    RenameOrganizationForm(ProviderScope &scope, const OrganizationDto &organization, ModalOverlay *overlay)
        : m_scope(&scope), m_id(organization.id), m_overlay(overlay)
    {
        setObjectName(u"rename-organization-dialog"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceM);
        auto *title = plainLabel(u"Organisation umbenennen"_s, this);
        setThemeVariant(title, ThemeVariant::DialogTitle);
        column->addWidget(title);
        m_errorLine = new ErrorLine(ErrorLine::Look::Form, this);
        column->addWidget(m_errorLine);
        m_name = new QLineEdit(organization.name, this);
        m_name->setObjectName(u"organization-name"_s);
        m_name->setMaxLength(kNameMaxLength);
        auto *nameFrame = new FieldFrame(u"Name"_s, m_name, {}, nullptr, this);
        column->addWidget(nameFrame);
        connect(m_name, &QLineEdit::returnPressed, this, [this] { save(); });

        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        auto *cancel = new QPushButton(u"Abbrechen"_s, this);
        cancel->setObjectName(u"rename-organization-cancel"_s);
        connect(cancel, &QPushButton::clicked, this, [this] {
            if (m_overlay)
                m_overlay->finish(false);
        });
        actions->addWidget(cancel);
        auto *saveButton = new BusyButton(u"Speichern"_s, std::nullopt, this);
        saveButton->setObjectName(u"rename-organization-save"_s);
        saveButton->setAction([this] { save(); });
        actions->addWidget(saveButton);
        column->addLayout(actions);

        m_validation = new ValidateOnSubmit(this);
        // Trimming is for this check only: a name of three blanks is refused, while save() passes
        // on the text exactly as typed, outer blanks included.
        m_validation->addField(nameFrame, [this]() -> std::optional<QString> {
            if (m_name->text().trimmed().isEmpty())
                return u"Bitte einen Namen eingeben."_s;
            return std::nullopt;
        });
        m_action = new GuardedAction(this, saveButton, m_errorLine, {cancel});
        m_action->bindField(u"name"_s, nameFrame);
        setFocusProxy(m_name);
    }

    void save()
    {
        // Enter in the name field comes here without passing through the save button, so a running
        // save is checked here too. The order matters: while busy the form is not validated again.
        if (m_action->isBusy() || !m_validation->validateForm() || !m_scope)
            return;
        // The task gets copies of what it needs, so it does not reach back into the form while the
        // rename is under way.
        const auto commands = m_scope->read(adminCommandsProvider);
        const QString name = m_name->text();
        const qint64 id = m_id;
        QPointer<ModalOverlay> overlay = m_overlay;
        m_action->run([commands, id, name]() -> QCoro::Task<void> { (void)co_await commands->renameOrganization(id, name); },
                      [overlay] {
                          // The overlay can be gone by the time the rename succeeds, hence the
                          // guarded pointer. Finishing with true is what makes
                          // showRenameOrganizationDialog report a saved name.
                          if (overlay)
                              overlay->finish(true);
                      });
    }

private:
    // Scope and overlay are not owned by the form and are guarded, so they read as null once
    // destroyed. The plain pointers further down are to objects created in the constructor with
    // this form as parent or owner.
    QPointer<ProviderScope> m_scope;
    qint64 m_id;
    QPointer<ModalOverlay> m_overlay;
    ErrorLine *m_errorLine;
    QLineEdit *m_name;
    ValidateOnSubmit *m_validation;
    GuardedAction *m_action;
};

} // namespace

// Compares without regard to case and to blanks at either end: " nordwache " confirms "Nordwache".
// Blanks inside the name count, so "Nord  wache" with two does not confirm "Nord wache". It
// decides both whether the delete button has an action and whether submit() goes on.
bool deletionConfirmed(const QString &typed, const QString &name)
{
    return typed.trimmed().toLower() == name.trimmed().toLower();
}

// Opens the dialog and waits until its overlay finishes. The scope reference is used only before
// the wait, to build the form, which then keeps a guarded pointer of its own.
QCoro::Task<bool> showRenameOrganizationDialog(QWidget *context, ProviderScope &scope, OrganizationDto organization)
{
    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog, .maxWidth = 400});
    overlay->setContent(new RenameOrganizationForm(scope, organization, overlay));
    overlay->open();
    const std::any result = co_await awaitModalOverlay(overlay);
    // The overlay's result is untyped. One that holds no bool, as when the dialog ends without an
    // answer, counts as not saved.
    co_return sheetResult<bool>(result).value_or(false);
}

// Shared by the export card and the delete sheet. The request fetches the link only when it is
// called, and it carries its own copy of the repository handle and the id. Both callers ignore the
// returned bool and just end their busy state after the wait.
QCoro::Task<bool> exportOrganizationData(QWidget *context, ProviderScope &scope, qint64 organizationId)
{
    const auto repository = scope.read(organizationRepositoryProvider);
    // Named before the wait: GCC 12 destroys a closure made inside a co_await
    // expression twice, which released the repository once too often.
    ExportLinkRequest request = [repository, organizationId]() { return repository->exportLink(organizationId); };
    co_return co_await downloadViaExportLink(context, scope, std::move(request),
                                             u"Kein Browser gefunden, um den Export herunterzuladen."_s,
                                             u"Der Export (ZIP) wird im Browser heruntergeladen."_s);
}

// --- Export card

OrganizationExportCard::OrganizationExportCard(ProviderScope &scope, qint64 organizationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId)
{
    setObjectName(u"organization-export-card"_s);
    auto *inner = new QWidget;
    auto *layout = new QBoxLayout(QBoxLayout::LeftToRight, inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DesignTokens::kSpaceL);
    m_texts = new QWidget(inner);
    auto *texts = new QVBoxLayout(m_texts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(DesignTokens::kSpaceXs);
    texts->addWidget(textLabel(u"Daten exportieren"_s, TextRole::TitleSmall, m_texts, {.weight = 700}));
    QLabel *text = plainLabel(
        u"Alle Daten als ZIP mit CSV-Dateien für Excel: Organisation, Mitglieder, Stationsteams, Dienstarten, Dienste, "
        "Planverlauf, NG/Urlaub-Anträge, Tausch, Krankmeldungen (ohne Nachricht und Anhänge) und Stundenkonten."_s,
        m_texts, DesignTokens::of().textSecondary());
    texts->addWidget(text);
    layout->addWidget(m_texts, 1);
    m_button = new QPushButton(u"Exportieren"_s, inner);
    m_button->setObjectName(u"organization-export"_s);
    m_button->setIcon(tintedIcon(Icon::Download, DesignTokens::of().scheme().primary));
    connect(m_button, &QPushButton::clicked, this, &OrganizationExportCard::run);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    // A child of the button, so its position is in the button's coordinates and it moves along
    // when the layout changes.
    m_ring = new BusyRing({.size = 18, .inset = 2}, m_button);
    m_ring->hide();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AdminCard(inner, DesignTokens::kSpaceL, this));
    // Has to come after the texts, the button and the inner layout exist, since arrange() uses all
    // three.
    arrange();
}

void OrganizationExportCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Puts the button beside the texts from kBreakpoint pixels of width on, and below them when
// narrower. It works on the existing layout, so no widget is rebuilt when the window changes size.
void OrganizationExportCard::arrange()
{
    const bool beside = width() >= kBreakpoint;
    // Most resizes do not cross the breakpoint. Leaving here spares them a new layout pass, and
    // also ends the round when a change of direction itself causes another resize.
    if (m_beside == beside)
        return;
    m_beside = beside;
    // The cast is unchecked and relies on the constructor having given the parent of m_texts a
    // QBoxLayout. Giving that widget another kind of layout means changing this line as well.
    auto *layout = static_cast<QBoxLayout *>(m_texts->parentWidget()->layout());
    layout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Below the texts the button is aligned left, which keeps it at its natural width; without an
    // alignment the vertical layout could stretch it across the card.
    layout->setAlignment(m_button, beside ? Qt::AlignVCenter : Qt::AlignLeft);
}

// Swaps the download icon for the ring and back, and keeps m_busy, which run() tests, in step with
// what the button shows.
void OrganizationExportCard::setBusy(bool busy)
{
    m_busy = busy;
    m_button->setEnabled(!busy);
    m_button->setIcon(busy ? QIcon() : tintedIcon(Icon::Download, DesignTokens::of().scheme().primary));
    // Worked out on each call because the button's height is settled only by the layout. At a
    // height of 36 the 18 pixel ring sits at y = (36 - 18) / 2 = 9.
    m_ring->move(12, (m_button->height() - 18) / 2);
    m_ring->setVisible(busy);
    m_ring->setBusy(busy);
}

void OrganizationExportCard::run()
{
    if (m_busy)
        return;
    setBusy(true);
    // The card may be destroyed during the download, for instance when the page is built anew. The
    // coroutine therefore holds guarded pointers and a copy of the id, and tests self again before
    // it touches the button.
    QPointer<OrganizationExportCard> self(this);
    QPointer<ProviderScope> scope(&m_scope);
    const qint64 organizationId = m_organizationId;
    runReported(this, [self, scope, organizationId]() -> QCoro::Task<void> {
        if (scope)
            (void)co_await exportOrganizationData(self, *scope, organizationId);
        if (self)
            self->setBusy(false);
    });
}

// --- Delete sheet

DeleteOrganizationSheet::DeleteOrganizationSheet(ProviderScope &scope, OrganizationDto organization,
                                                 std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_organization(std::move(organization)), m_close(std::move(close))
{
    setObjectName(u"delete-organization-sheet"_s);
    const DesignTokens &tokens = DesignTokens::of();
    const MemberColors &colors = memberColors();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    QLabel *title = textLabel(u"Organisation „"_s + m_organization.name + u"“ löschen?"_s, TextRole::TitleMedium, this,
                              {.weight = 700});
    title->setObjectName(u"delete-organization-title"_s);
    column->addWidget(title);
    m_errorLine = new ErrorLine(ErrorLine::Look::Form, this);
    column->addWidget(m_errorLine);

    QFrame *hint = cardFrame(u"delete-organization-hint"_s, this, colors.exportHintFill, colors.exportHintBorder);
    auto *hintColumn = new QVBoxLayout(hint);
    hintColumn->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM,
                                   DesignTokens::kSpaceS);
    hintColumn->setSpacing(DesignTokens::kSpaceXs);
    QLabel *hintTitle = textLabel(u"Exportiere die Daten vorher"_s, TextRole::BodyMedium, hint,
                                  {.color = colors.exportHintText, .weight = 700});
    hintColumn->addWidget(hintTitle);
    hintColumn->addWidget(plainLabel(u"Nach dem Löschen gibt es keine Kopie mehr. Der Export enthält alle Pläne, "
                                     "Anträge und Stundenkonten als CSV-Dateien."_s,
                                     hint));
    m_export = new QPushButton(u"Daten exportieren"_s, hint);
    m_export->setObjectName(u"delete-organization-export"_s);
    setThemeVariant(m_export, ThemeVariant::TextButton);
    m_export->setIcon(tintedIcon(Icon::Download, tokens.scheme().primary));
    connect(m_export, &QPushButton::clicked, this, &DeleteOrganizationSheet::exportData);
    // Sits inside the button like the ring of the export card; exportData() places and starts it.
    m_exportRing = new BusyRing({.size = 18, .inset = 2}, m_export);
    m_exportRing->hide();
    hintColumn->addWidget(m_export, 0, Qt::AlignLeft);
    column->addWidget(hint);

    column->addWidget(plainLabel(u"Endgültig gelöscht werden:"_s, this));
    column->addWidget(new ConsequenceList({u"Alle Stationen, Mitglieder und Stationsteams"_s,
                                           u"Dienstarten, Besetzung, Rad, Regelwerk und Hervorhebungen"_s,
                                           u"Alle Dienstpläne mit Diensten, Verlauf und Freigaben"_s,
                                           u"Tausch- und NG/Urlaubs-Anträge, Krankmeldungen samt Anhängen, Marktplatz"_s,
                                           u"Stundenkonten, Gutschrift-Regeln, Einladungen und Login-Codes"_s},
                                          this));
    column->addWidget(textLabel(u"Die Konten der Mitglieder bleiben – sie können anderen Organisationen beitreten. "
                                "Personen ohne E-Mail-Adresse, die nur hier Mitglied sind, werden mitgelöscht."_s,
                                TextRole::BodySmall, this,
                                {.color = DesignTokens::of().textSecondary(), .tabular = true}));
    column->addWidget(new NoticeBox(u"Das kann nicht rückgängig gemacht werden."_s, NoticeTone::Violation, {},
                                    std::nullopt, this));

    m_name = new QLineEdit(this);
    m_name->setObjectName(u"delete-organization-name"_s);
    // A check of the name, nothing to keep: closing the sheet asks no question for it.
    ModalOverlay::ignoreTyping(m_name);
    // Shows the name to be typed as a hint only. A placeholder is not part of text(), so the field
    // still counts as empty.
    m_name->setPlaceholderText(m_organization.name);
    // Keeps an on-screen keyboard from completing or capitalising the input and asks it not to
    // remember what was typed.
    m_name->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
    m_nameFrame = new FieldFrame(u"Zur Bestätigung den Namen eingeben"_s, m_name, {}, nullptr, this);
    // An error from an earlier attempt belongs to the old text, so any edit removes it. refresh()
    // then gives the delete button its action or takes it away, as the new text requires.
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        m_nameFrame->setError(std::nullopt);
        refresh();
    });
    // Enter reaches submit() even while the delete button has no action, which is why submit()
    // checks the name itself.
    connect(m_name, &QLineEdit::returnPressed, this, &DeleteOrganizationSheet::submit);
    column->addWidget(m_nameFrame);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(u"Abbrechen"_s, this);
    m_cancel->setObjectName(u"delete-organization-cancel"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a sheet made without a close callback must be
        // caught here.
        if (m_close)
            m_close();
    });
    buttons->addWidget(m_cancel);
    m_delete = new BusyButton(u"Organisation löschen"_s, Icon::DeleteForever, this);
    m_delete->setObjectName(u"delete-organization-submit"_s);
    // Own sheet: the red filled button of the deletion with its own busy and disabled colours.
    m_delete->setStyleSheet(errorButtonStyle());
    buttons->addWidget(m_delete);
    column->addLayout(buttons);
    setFocusProxy(m_name);
    // Last, because it touches the export, cancel and delete buttons and the name field. With the
    // field still empty, the delete button starts without an action.
    refresh();
}

// Derives the state of the controls from m_exporting, m_deleting and the typed name, so whoever
// changes one of these calls it afterwards. An export blocks only a second export; a deletion also
// locks the name field and the cancel button.
void DeleteOrganizationSheet::refresh()
{
    m_export->setEnabled(!m_exporting && !m_deleting);
    m_name->setEnabled(!m_deleting);
    m_cancel->setEnabled(!m_deleting);
    m_delete->setBusy(m_deleting);
    // For "Nordwache" the action appears with "nordwache" and is gone again after one more letter.
    // During a deletion there is none, whatever the field holds.
    if (!m_deleting && deletionConfirmed(m_name->text(), m_organization.name))
        m_delete->setAction([this] { submit(); });
    else
        m_delete->setAction({});
}

void DeleteOrganizationSheet::exportData()
{
    if (m_exporting || m_deleting || !m_scope)
        return;
    // Set before the coroutine starts, so that a second click finds the flag and returns at the
    // top.
    m_exporting = true;
    m_export->setIcon(QIcon());
    m_exportRing->move(8, (m_export->height() - 18) / 2);
    m_exportRing->setVisible(true);
    m_exportRing->setBusy(true);
    refresh();
    QPointer<DeleteOrganizationSheet> self(this);
    QPointer<ProviderScope> scope = m_scope;
    const qint64 id = m_organization.id;
    runReported(this, [self, scope, id]() -> QCoro::Task<void> {
        if (scope)
            (void)co_await exportOrganizationData(self, *scope, id);
        // The sheet can be closed while the export runs, as the cancel button stays enabled. Then
        // there is no button left to restore.
        if (!self)
            co_return;
        // Reset before refresh(), which would otherwise leave the export button disabled.
        self->m_exporting = false;
        self->m_exportRing->setBusy(false);
        self->m_exportRing->hide();
        self->m_export->setIcon(tintedIcon(Icon::Download, DesignTokens::of().scheme().primary));
        self->refresh();
    });
}

// Checks and locks the sheet, then deletes in a coroutine. A failure keeps the sheet open with the
// message and the typed name, ready for another try; success closes it.
void DeleteOrganizationSheet::submit()
{
    if (m_deleting || !m_scope || !deletionConfirmed(m_name->text(), m_organization.name))
        return;
    m_deleting = true;
    m_errorLine->setMessage(std::nullopt);
    m_nameFrame->setError(std::nullopt);
    refresh();
    // Taken now: the sheet, and with it this view, may be gone when the answer comes.
    QPointer<QWidget> host(window());
    // Router and commands are read while the scope is known to exist; after the wait the coroutine
    // does not ask the scope for anything.
    const std::shared_ptr<AppRouter> router = m_scope->read(appRouterProvider);
    const auto commands = m_scope->read(adminCommandsProvider);
    // The stored name is for the message at the end, while the command receives the text as typed,
    // which may differ in case and outer blanks.
    const QString name = m_organization.name;
    const qint64 id = m_organization.id;
    const QString typed = m_name->text();
    QPointer<DeleteOrganizationSheet> self(this);
    runReported(this, [self, host, router, commands, name, id, typed]() -> QCoro::Task<void> {
        // Keeps the exception past the catch block, so that it is shown inside the sheet instead
        // of leaving the coroutine. If the sheet is gone by then, the failure is dropped without a
        // message.
        std::exception_ptr failure;
        try {
            co_await commands->deleteOrganization(id, typed);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!self)
                co_return;
            self->m_deleting = false;
            const FormErrors errors = spreadFieldErrors(failure, {u"name"_s}, {.unplaced = UnplacedFields::Hidden});
            const auto nameError = errors.fields.constFind(u"name"_s);
            // The error shows in one place only: at the name field if it concerns "name",
            // otherwise in the line at the top. The branch for the field clears that line so that
            // no older text remains.
            if (nameError != errors.fields.cend()) {
                self->m_nameFrame->setError(*nameError);
                self->m_errorLine->setMessage(std::nullopt);
            } else {
                self->m_errorLine->setMessage(describeError(unwrapError(failure)));
            }
            // Unlocks the controls again. It changes no text, so the textChanged handler does not
            // run and the error just set stays visible.
            self->refresh();
            co_return;
        }
        // From here on the sheet may be destroyed, for closing can end it. What follows uses only
        // the copies and the guarded window pointer, so message and navigation happen even when
        // the sheet went away during the wait.
        if (self && self->m_close)
            self->m_close();
        if (host) {
            hideCurrentSnackBar(host);
            SnackBarMessage message;
            message.text = u"Organisation „"_s + name + u"“ wurde gelöscht."_s;
            showSnackBar(host, message);
        }
        if (router)
            router->go(u"/plan"_s);
    });
}

// --- Danger zone

OrganizationDangerZone::OrganizationDangerZone(ProviderScope &scope, OrganizationDto organization, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"organization-danger-zone"_s);
    // The scope is needed only at a later click, so it is held by a guarded pointer. The
    // organisation is captured by value and outlives the page data it came from.
    QPointer<ProviderScope> guard(&scope);
    auto *tile = new DangerTile(
        Icon::DeleteForever, u"Organisation löschen"_s,
        u"Löscht „"_s + organization.name + u"“ mit allen Stationen, Plänen und Mitgliedschaften endgültig."_s,
        [this, guard, organization] {
            if (!guard)
                return;
            // The close function made for the sheet is moved into it and serves two ends there:
            // the cancel button and a successful deletion.
            showAdaptiveSheet(
                this,
                [guard, organization](ModalOverlay *, std::function<void()> close) -> QWidget * {
                    return new DeleteOrganizationSheet(*guard, organization, std::move(close));
                },
                {.maxWidth = 560});
        });
    tile->setObjectName(u"organization-delete"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new DangerZone(u"Organisation löschen"_s, {tile}, this));
}

// --- The tab

OrganizationTab::OrganizationTab(ProviderScope &scope, qint64 organizationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId)
{
    setObjectName(u"organization-tab"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *view = new AsyncValueView<OrganizationDto>(
        [this](const OrganizationDto &organization, QWidget *) { return showOrganization(organization); },
        [this, organizationId] {
            // Loads nothing itself: it invalidates the provider, and whatever that delivers next
            // arrives through the watch set up at the end of this constructor.
            m_scope.invalidate(organizationDetailsProvider(organizationId));
        },
        this);
    view->setLoadingLabel(u"Organisation wird geladen"_s);
    column->addWidget(view);
    // Needs the finished view, since it passes values to it. The watch on the session writes to
    // m_admin through the pointer before it has the view show the last value again, so
    // showOrganization() finds the new right there.
    followWithOrgAdminRight(this, scope, organizationDetailsProvider(organizationId), view, &m_admin);
}

// Builds a complete page for one value and returns it in a scroll area. Nothing is updated in
// place: a new name, new counts or a changed right all mean another call, and state held by the
// old page's cards does not carry over.
QWidget *OrganizationTab::showOrganization(const OrganizationDto &organization)
{
    // Kept for rename(), which runs on a click long after the reference passed in may have ended.
    m_organization = organization;
    const DesignTokens &tokens = DesignTokens::of();
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    auto *columnWidget = new QWidget(page);
    columnWidget->setMaximumWidth(kColumnWidth);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);
    // Centred within at most the column's width; the stretches take the rest.
    columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // With 1600 pixels between the margins the column stops at 720 and each stretch takes 440.
    // With 500 the factors 1:100:1 give the column about 490, provided its content fits.
    row->addStretch(1);
    row->addWidget(columnWidget, 100);
    row->addStretch(1);

    auto *card = new QWidget;
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(DesignTokens::kSpaceL);
    cardRow->addWidget(iconLabel(Icon::Domain, tokens.textSecondary(), 32, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXs);
    QLabel *name = textLabel(organization.name, TextRole::TitleLarge, card, {.weight = 700});
    name->setObjectName(u"organization-title"_s);
    texts->addWidget(name);
    QLabel *facts = textLabel(organizationFacts(organization), TextRole::BodySmall, card,
                              {.color = DesignTokens::of().textSecondary(), .tabular = true});
    facts->setObjectName(u"organization-facts"_s);
    texts->addWidget(facts);
    if (m_admin) {
        // Under the texts, so that a long name keeps the card's width on a narrow window.
        auto *rename = new QPushButton(u"Umbenennen"_s, card);
        rename->setObjectName(u"rename-organization"_s);
        rename->setIcon(tintedIcon(Icon::Edit, tokens.scheme().primary));
        connect(rename, &QPushButton::clicked, this, &OrganizationTab::rename);
        texts->addSpacing(DesignTokens::kSpaceS);
        texts->addWidget(rename, 0, Qt::AlignLeft);
    }
    cardRow->addLayout(texts, 1);
    column->addWidget(new AdminCard(card, DesignTokens::kSpaceL));
    // Like the rename button above, these two are not created at all without the right, rather
    // than shown disabled.
    if (m_admin) {
        column->addWidget(new OrganizationExportCard(m_scope, organization.id));
        // The layout already puts kSpaceL between the two cards. Only the difference is added, so
        // the gap comes to kSpaceXxl in total.
        column->addSpacing(DesignTokens::kSpaceXxl - DesignTokens::kSpaceL);
        column->addWidget(new OrganizationDangerZone(m_scope, organization));
    }
    // Takes the spare height, so the cards stay together at the top of a tall window.
    column->addStretch(1);
    return verticalScrollArea(page);
}

void OrganizationTab::rename()
{
    // Empty until the first value has been shown.
    if (!m_organization)
        return;
    QPointer<OrganizationTab> self(this);
    QPointer<ProviderScope> scope(&m_scope);
    // A copy, because m_organization may be replaced by a newer value while the dialog is open.
    const OrganizationDto organization = *m_organization;
    runReported(this, [self, scope, organization]() -> QCoro::Task<void> {
        if (!scope)
            co_return;
        const bool saved = co_await showRenameOrganizationDialog(self, *scope, organization);
        // Only the message is shown here, and only after a save. The title on the page changes
        // when the details provider delivers a new value.
        if (saved && self)
            showInfoSnackBar(self, u"Organisation umbenannt."_s);
    });
}
