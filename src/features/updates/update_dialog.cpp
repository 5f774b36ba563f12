/*
 * Opens a modal dialog about an update and keeps it in step with the update controller.
 * showUpdateDialog puts an UpdateDialog into an overlay and hands it a callback for closing; the
 * dialog's watch then feeds states to refresh. Without an offered release refresh builds a short
 * alert, with one the full view, in which later states of the same release swap only the status
 * panel and the button row. Buttons act on the controller, open the browser or close the dialog.
 * Handlers use guarded scope pointers, since the scope can end before a click comes.
 */
#include "features/updates/update_dialog.h"

#include "core/format/formatters.h"
#include "core/printing/external_links.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/updates/update_controller.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "features/updates/release_notes.h"

#include <QLoggingCategory>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

// Takes the reasons why the browser did not open, at debug level; the user sees only the short
// message.
Q_LOGGING_CATEGORY(lcUpdateDialog, "velmoranthix.updates.dialog")

namespace {

const QString kBrowserFailed = QStringLiteral("Der Browser konnte nicht geöffnet werden.");

// An unknown installed version counts as not packaged, so such a state gets the browser route and
// not the installer.
bool packaged(const UpdateState &state)
{
    return state.installed && state.installed->packaged;
}

// filled marks the main action and also picks the icon tint that goes with it; other buttons keep
// their default look. An empty icon leaves the button with text alone.
QPushButton *actionButton(const QString &label, const QString &name, bool filled, std::optional<Icon> icon,
                          QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setObjectName(name);
    if (filled)
        setThemeVariant(button, ThemeVariant::FilledButton);
    if (icon) {
        const DesignTokens &tokens = DesignTokens::of(parent);
        button->setIcon(tintedIcon(*icon, filled ? tokens.textOnAccent() : tokens.scheme().primary));
    }
    return button;
}

// Opens the release in the browser; a refusal or failure becomes a short message.
QCoro::Task<void> openInBrowser(QPointer<QWidget> context, QPointer<ProviderScope> scope, QUrl url)
{
    // The parameters come by value so that they live in the coroutine's frame while it is
    // suspended; references could end with the click handler that started it.
    if (!scope)
        co_return;
    // Stays false after a refusal and after an exception, so both end in the same message.
    bool opened = false;
    try {
        // Holding the shared pointer keeps the service alive until the awaited call has returned.
        const std::shared_ptr<ExternalLinks> links = scope->read(externalLinksProvider);
        opened = co_await links->openUrl(url);
    } catch (const std::exception &e) {
        qCDebug(lcUpdateDialog).noquote() << QStringLiteral("Download-Link nicht geöffnet: ") + QString::fromUtf8(e.what());
    } catch (...) {
        // Everything is caught because the caller drops the task, so nobody would receive an
        // exception from it.
        qCDebug(lcUpdateDialog).noquote() << QStringLiteral("Download-Link nicht geöffnet: unbekannter Fehler");
    }
    // The dialog may have been closed during the wait, and then there is no widget left to show
    // the message on.
    if (!opened && context)
        showInfoSnackBar(context, kBrowserFailed);
}

} // namespace

// Creates the overlay over context, gives it the dialog and opens it only then. A null context
// does nothing.
void showUpdateDialog(QWidget *context, ProviderScope &scope)
{
    if (!context)
        return;
    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog,
                                               .maxWidth = UpdateDialog::kMaxWidth,
                                               .scrollable = true,
                                               .padding = QMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceLXl,
                                                                   DesignTokens::kSpaceXl, DesignTokens::kSpaceLXl)});
    // The close callback goes through this guard, so calling it after the overlay has gone has no
    // effect.
    QPointer<ModalOverlay> guard(overlay);
    overlay->setContent(new UpdateDialog(scope, [guard] {
        if (guard)
            guard->dismiss();
    }));
    overlay->open();
}

UpdateDialog::UpdateDialog(ProviderScope &scope, std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_close(std::move(close))
{
    setObjectName(QStringLiteral("update-dialog"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Comes after m_layout is set, because refresh adds the body to it. The constructor itself
    // adds no content; that is left to refresh.
    watchProvider(this, scope, updateControllerProvider, [this](const UpdateState &state) { refresh(state); });
}

// Closes the dialog and then runs then, which may be empty. Once close() has run, neither this nor
// a member may be touched, so the rest works on locals and the parameter. For Später that means:
// copy scope and callback, close, then snooze through the copied scope.
void UpdateDialog::closeThen(std::function<void(ProviderScope &)> then)
{
    QPointer<ProviderScope> scope = m_scope;
    // Closing deletes this dialog: keep what is needed first.
    const std::function<void()> close = m_close;
    if (close)
        close();
    if (then && scope)
        then(*scope);
}

// Chooses between a full and a partial rebuild. When one release goes from Downloading to
// Verifying, only status and buttons are replaced, so the release notes keep their scroll
// position; a release with another key gets a whole new body.
void UpdateDialog::refresh(const UpdateState &state)
{
    const UpdateRelease *release = state.offeredRelease();
    const QString key = release ? release->key() : QString();
    // Without a release the body is rebuilt for each state: its text follows the outcome, and it
    // has no status panel or button row that could be swapped.
    if (!m_built || key != m_builtFor || !release) {
        m_built = true;
        m_builtFor = key;
        // The old body can contain the button whose click led here, so it is handed to
        // retireContent and not deleted on the spot.
        if (m_body)
            retireContent(m_body);
        m_body = new QWidget(this);
        m_layout->addWidget(m_body);
        // Both belonged to the old body. buildRelease sets them again; after buildAlert they stay
        // null, which the partial path never meets because it needs an unchanged release.
        m_status = nullptr;
        m_actions = nullptr;
        if (release)
            buildRelease(state);
        else
            buildAlert(state);
        // A child added to a parent that is already visible starts hidden, so it is shown here and
        // does not wait for the layout.
        m_body->show();
        return;
    }
    // Only the parts that follow the phase.
    QWidget *status = statusPanel(state);
    delete m_live->replaceWidget(m_status, status); // the old widgets' layout items are ours to delete
    // Retired only after the swap, since replaceWidget finds the old widget only while it is still
    // in the layout.
    retireContent(m_status);
    m_status = status;
    QWidget *buttons = actions(state);
    delete m_live->replaceWidget(m_actions, buttons);
    retireContent(m_actions);
    m_actions = buttons;
    // Usable at once, not only after the layout's next turn.
    status->show();
    buttons->show();
}

// The view for a state without an offered release. Only the outcome UpToDate claims that the
// program is current; every other value reads as missing information, with the advice to try again
// later.
void UpdateDialog::buildAlert(const UpdateState &state)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);
    const bool upToDate = state.outcome == UpdateCheckOutcome::UpToDate;
    QLabel *title = plainLabel(upToDate ? QStringLiteral("Kein Update verfügbar") : QStringLiteral("Keine Update-Informationen"),
                               m_body, tokens.textPrimary(), 20, true);
    title->setObjectName(QStringLiteral("update-dialog-title"));
    column->addWidget(title);
    QString text;
    if (upToDate) {
        text = QStringLiteral("Velmoranthix ist auf dem neuesten Stand");
        if (state.installed)
            text += QStringLiteral(" (Version %1)").arg(state.installed->version.display());
        // The full stop comes last so that it follows the optional version: the text ends in
        // "Stand (Version 1.4)." or just in "Stand."
        text += QLatin1Char('.');
    } else {
        text = QStringLiteral("Keine Update-Informationen vom Server – bitte später erneut versuchen.");
        if (state.installed)
            text += QStringLiteral(" Installiert ist Version %1.").arg(state.installed->version.display());
    }
    QLabel *message = plainLabel(text, m_body, tokens.dialogContentText());
    message->setObjectName(QStringLiteral("update-dialog-message"));
    column->addWidget(message);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *ok = actionButton(QStringLiteral("OK"), QStringLiteral("update-dialog-ok"), true, std::nullopt, m_body);
    // An empty function means closing and nothing more.
    connect(ok, &QPushButton::clicked, this, [this] { closeThen({}); });
    row->addWidget(ok);
    column->addLayout(row);
}

// Builds the parts that stay as long as this body does and, at the end, m_live with the two that
// change. It reads the offered release unchecked, so refresh calls it only when there is one.
void UpdateDialog::buildRelease(const UpdateState &state)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const UpdateRelease &release = *state.offeredRelease();
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(DesignTokens::kSpaceS);
    header->addWidget(iconLabel(Icon::Update, tokens.scheme().primary, 24, m_body));
    QLabel *title = plainLabel(state.mandatory() ? QStringLiteral("Update erforderlich") : QStringLiteral("Update verfügbar"),
                               m_body, tokens.textPrimary(), 20, true);
    title->setObjectName(QStringLiteral("update-dialog-title"));
    header->addWidget(title, 1);
    auto *close = new QToolButton(m_body);
    close->setObjectName(QStringLiteral("update-dialog-close"));
    close->setIcon(tintedIcon(Icon::Close, tokens.textSecondary()));
    close->setToolTip(QStringLiteral("Schließen"));
    close->setAccessibleName(QStringLiteral("Schließen"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { closeThen({}); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    // Versions, size and date.
    auto *versions = new QHBoxLayout;
    versions->setSpacing(DesignTokens::kSpaceM);
    // Hands back a layout without a parent, which addLayout at the call takes over. The labels in
    // it belong to m_body from the start.
    const auto versionBox = [this, &tokens](const QString &label, const QString &value, const QString &name) {
        auto *box = new QVBoxLayout;
        box->setSpacing(0);
        box->addWidget(textLabel(label, TextStyle {}.withPixelSize(12).withWeight(QFont::Normal), m_body,
                                 {.color = DesignTokens::of(m_body).textSecondary(), .wrap = false}));
        QLabel *text = plainLabel(value, m_body, tokens.textPrimary(), 16, true);
        // Without wrapping, a version stays on one line however narrow the row gets.
        text->setWordWrap(false);
        text->setObjectName(name);
        box->addWidget(text);
        return box;
    };
    versions->addLayout(versionBox(QStringLiteral("Installiert"),
                                   state.installed ? state.installed->version.display() : QStringLiteral("–"),
                                   QStringLiteral("update-dialog-installed")));
    versions->addWidget(iconLabel(Icon::ArrowForward, tokens.textSecondary(), 20, m_body));
    versions->addLayout(versionBox(QStringLiteral("Neu"), release.version.display(), QStringLiteral("update-dialog-new")));
    versions->addStretch(1);
    auto *facts = new QVBoxLayout;
    facts->setSpacing(0);
    QLabel *size = textLabel(formatBytes(release.size), TextStyle {}.withPixelSize(12).withWeight(QFont::Normal),
                             m_body, {.color = DesignTokens::of(m_body).textSecondary(), .wrap = false});
    size->setAlignment(Qt::AlignRight);
    facts->addWidget(size);
    // The date is optional and shown in local time: a release published at 23:30 UTC bears the
    // next day's date at UTC+2.
    if (release.publishedAt) {
        QLabel *date = textLabel(QStringLiteral("vom %1").arg(formatDate(release.publishedAt->toLocalTime().date())),
                                 TextStyle {}.withPixelSize(12).withWeight(QFont::Normal), m_body,
                                 {.color = DesignTokens::of(m_body).textSecondary(), .wrap = false});
        date->setAlignment(Qt::AlignRight);
        facts->addWidget(date);
    }
    versions->addLayout(facts);
    column->addLayout(versions);

    if (state.mandatory()) {
        auto *notice = new NoticeBox(
            QStringLiteral("Diese Version wird nicht mehr unterstützt – bitte aktualisiere Velmoranthix."),
            NoticeTone::Warning, {}, std::nullopt, m_body);
        notice->setObjectName(QStringLiteral("update-dialog-mandatory"));
        column->addWidget(notice);
    }

    QLabel *notesLabel = plainLabel(QStringLiteral("Neuerungen"), m_body, tokens.textPrimary(), 0, true);
    column->addWidget(notesLabel);
    column->addWidget(new ReleaseNotesPanel(release.releaseNotes, m_body));

    // A layout of its own for the two changing widgets, so that refresh can replace them in place
    // and leave header, versions and notes alone.
    m_live = new QVBoxLayout;
    m_live->setSpacing(DesignTokens::kSpaceM);
    m_status = statusPanel(state);
    m_actions = actions(state);
    m_live->addWidget(m_status);
    m_live->addWidget(m_actions);
    column->addLayout(m_live);
}

// Makes a new panel on each call, as a child of m_body; the caller puts it into m_live. The order
// from top to bottom is fixed: failed earlier installation, progress, error, then the notice for
// the phase.
QWidget *UpdateDialog::statusPanel(const UpdateState &state)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *panel = new QWidget(m_body);
    panel->setObjectName(QStringLiteral("update-dialog-status"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    const UpdatePhase phase = state.phase;
    const bool loading = phase == UpdatePhase::Downloading || phase == UpdatePhase::Verifying;
    // Counts the blocks added by notice and by the progress part; if it is still zero at the end,
    // the hint fills the panel.
    int shown = 0;
    const auto notice = [&](const QString &text, NoticeTone tone, const QString &name) {
        auto *box = new NoticeBox(text, tone, {}, std::nullopt, panel);
        box->setObjectName(name);
        column->addWidget(box);
        ++shown;
    };

    // An earlier failure is not mentioned while a new attempt is loading, being checked or
    // installing. The text reads notInstalled unchecked and so depends on lastInstallFailed()
    // being true only while that value is set.
    if (state.lastInstallFailed() && !loading && phase != UpdatePhase::Installing)
        notice(QStringLiteral("Version %1 wurde beim letzten Versuch nicht installiert. Bestätige im App Installer "
                              "‚Aktualisieren‘. Klappt es wieder nicht, installiere Velmoranthix neu von der Website.")
                   .arg(state.notInstalled->display()),
               NoticeTone::Warning, QStringLiteral("update-dialog-not-installed"));

    if (loading) {
        // Progress counts only once bytes have arrived. Before that, and during the check, the bar
        // runs without a value and the percent label is left out; this test also guards the later
        // reads of state.progress.
        const bool started = phase == UpdatePhase::Downloading && state.progress && state.progress->received > 0;
        auto *bar = new QProgressBar(panel);
        bar->setObjectName(QStringLiteral("update-dialog-progress"));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        if (started) {
            bar->setRange(0, 1000);
            // A fraction of 0.2508 gives 250 of 1000, as int() cuts off the remainder.
            bar->setValue(int(state.progress->fraction() * 1000.0));
        } else {
            bar->setRange(0, 0);
        }
        column->addWidget(bar);
        auto *row = new QHBoxLayout;
        QString text = phase == UpdatePhase::Verifying ? QStringLiteral("Download wird geprüft …")
                       : started                       ? formatDownloadProgress(*state.progress)
                                                       : QStringLiteral("Download startet …");
        QLabel *line = plainLabel(text, panel, tokens.textSecondary(), 13);
        line->setObjectName(QStringLiteral("update-dialog-progress-text"));
        row->addWidget(line, 1);
        if (started) {
            QLabel *percent = textLabel(formatPercent(state.progress->fraction()),
                                        TextStyle {}.withPixelSize(12).withWeight(QFont::Normal), panel,
                                        {.color = DesignTokens::of(panel).textSecondary(), .wrap = false});
            percent->setObjectName(QStringLiteral("update-dialog-percent"));
            row->addWidget(percent, 0, Qt::AlignTop);
        }
        column->addLayout(row);
        ++shown;
    }

    // Not tied to a phase: an error message in the state is shown whatever the phase is.
    if (state.errorMessage)
        notice(*state.errorMessage, NoticeTone::Violation, QStringLiteral("update-dialog-error"));

    // At most one of these notices appears. In Ready the packaged test decides between the
    // installer text and the browser text; an unpackaged program gets the browser text in Idle as
    // well. Downloading, Verifying and Failed match none of them.
    if (phase == UpdatePhase::Installing)
        notice(QStringLiteral("Der App Installer von Windows wird geöffnet – bestätige dort ‚Aktualisieren‘. "
                              "Velmoranthix wird jetzt beendet."),
               NoticeTone::Info, QStringLiteral("update-dialog-installing"));
    else if (phase == UpdatePhase::Ready && packaged(state))
        notice(QStringLiteral("Download geprüft. Der App Installer von Windows öffnet sich – bestätige dort "
                              "‚Aktualisieren‘. Velmoranthix wird dafür beendet."),
               NoticeTone::Success, QStringLiteral("update-dialog-ready"));
    else if ((phase == UpdatePhase::Idle || phase == UpdatePhase::Ready) && !packaged(state))
        notice(QStringLiteral("Automatisch installieren geht nur in der installierten App. Lade das Paket im "
                              "Browser und öffne es per Doppelklick."),
               NoticeTone::Info, QStringLiteral("update-dialog-not-packaged"));

    // Reached in Idle for a packaged program with no earlier failure or error to report, and in
    // Failed when the state has neither of these. It tells what the main button will set off.
    if (shown == 0) {
        QLabel *hint = plainLabel(QStringLiteral("Die Datei wird geladen und geprüft; danach öffnet sich der App "
                                                 "Installer von Windows."),
                                  panel, tokens.textSecondary(), 12);
        hint->setObjectName(QStringLiteral("update-dialog-hint"));
        column->addWidget(hint);
    }
    return panel;
}

// Builds a new row for the phase, pushed to the right by the leading stretch. Where there is a
// filled main action, it stands last. Like the status panel, the row becomes a child of m_body,
// and the caller places it.
QWidget *UpdateDialog::actions(const UpdateState &state)
{
    auto *bar = new QWidget(m_body);
    bar->setObjectName(QStringLiteral("update-dialog-actions"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, DesignTokens::kSpaceXs, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    row->addStretch(1);
    const UpdatePhase phase = state.phase;
    // Looks the controller up at the moment of the click and keeps no reference to it. It captures
    // nothing, so the handlers can copy it and outlive this call.
    const auto controller = [](ProviderScope &scope) -> UpdateController & {
        return scope.controller(updateControllerProvider);
    };
    // The leading button in Idle, Ready and Failed. A mandatory update can only be closed, not
    // postponed; an optional one is snoozed once the dialog has closed. The helper may capture by
    // reference because it runs only within this call, while the handlers in it capture by value.
    const auto first = [&] {
        if (state.mandatory()) {
            QPushButton *close = actionButton(QStringLiteral("Schließen"), QStringLiteral("update-dialog-dismiss"), false,
                                              std::nullopt, bar);
            connect(close, &QPushButton::clicked, this, [this] { closeThen({}); });
            row->addWidget(close);
        } else {
            QPushButton *later = actionButton(QStringLiteral("Später"), QStringLiteral("update-dialog-later"), false,
                                              std::nullopt, bar);
            connect(later, &QPushButton::clicked, this, [this, controller] {
                closeThen([controller](ProviderScope &scope) { (void)controller(scope).snooze(); });
            });
            row->addWidget(later);
        }
    };
    // For handlers that leave the dialog open: they copy this pointer and do nothing if the scope
    // has ended.
    QPointer<ProviderScope> scope = m_scope;
    switch (phase) {
    case UpdatePhase::Downloading:
    case UpdatePhase::Verifying: {
        QPushButton *cancel = actionButton(QStringLiteral("Abbrechen"), QStringLiteral("update-dialog-cancel"), false,
                                           std::nullopt, bar);
        // Cancelling works only while bytes are being loaded. During the check the button keeps
        // its place but is disabled, so the row does not jump.
        cancel->setEnabled(phase == UpdatePhase::Downloading);
        connect(cancel, &QPushButton::clicked, this, [scope, controller] {
            if (scope)
                controller(*scope).cancelDownload();
        });
        row->addWidget(cancel);
        QPushButton *background = actionButton(QStringLiteral("Im Hintergrund"), QStringLiteral("update-dialog-background"),
                                               true, std::nullopt, bar);
        // Closes the dialog and tells the controller nothing, so the download is not cancelled.
        connect(background, &QPushButton::clicked, this, [this] { closeThen({}); });
        row->addWidget(background);
        break;
    }
    case UpdatePhase::Failed: {
        first();
        QPushButton *retry = actionButton(QStringLiteral("Erneut versuchen"), QStringLiteral("update-dialog-retry"), true,
                                          Icon::Refresh, bar);
        // The dialog stays open; the next state makes refresh swap this row and the status panel.
        connect(retry, &QPushButton::clicked, this, [scope, controller] {
            if (scope)
                (void)controller(*scope).download();
        });
        row->addWidget(retry);
        break;
    }
    case UpdatePhase::Ready:
        first();
        // An unpackaged program gets only the leading button here, in line with the notice that
        // sends it to the browser.
        if (packaged(state)) {
            QPushButton *install = actionButton(QStringLiteral("Installieren und neu starten"),
                                                QStringLiteral("update-dialog-install"), true, Icon::RestartAlt, bar);
            connect(install, &QPushButton::clicked, this, [scope, controller] {
                if (scope)
                    (void)controller(*scope).install();
            });
            row->addWidget(install);
        }
        break;
    case UpdatePhase::Installing: {
        QPushButton *opening = actionButton(QStringLiteral("App Installer wird geöffnet …"),
                                            QStringLiteral("update-dialog-opening"), true, std::nullopt, bar);
        // Disabled and without a handler: it only states what is going on.
        opening->setEnabled(false);
        row->addWidget(opening);
        break;
    }
    case UpdatePhase::Idle:
        first();
        // The packaged route starts with the download, whatever its label says; install() is a
        // separate call, made by the button under Ready.
        if (packaged(state)) {
            QPushButton *now = actionButton(QStringLiteral("Jetzt installieren"), QStringLiteral("update-dialog-download"),
                                            true, Icon::Download, bar);
            connect(now, &QPushButton::clicked, this, [scope, controller] {
                if (scope)
                    (void)controller(*scope).download();
            });
            row->addWidget(now);
        } else {
            QPushButton *browser = actionButton(QStringLiteral("Im Browser laden"), QStringLiteral("update-dialog-browser"),
                                                true, Icon::OpenInNew, bar);
            // Copied for the handler, because the state is only borrowed for this call. The
            // release can be read unchecked since refresh builds this row only for an offered one.
            const QUrl url = state.offeredRelease()->downloadUrl;
            connect(browser, &QPushButton::clicked, this, [this, scope, url] {
                (void)openInBrowser(QPointer<QWidget>(this), scope, url);
            });
            row->addWidget(browser);
        }
        break;
    }
    return bar;
}

// The creator ignores its Ref and returns false, so by default the simulation is not allowed. As a
// const at namespace scope, the provider can be reached from other sources only if an extern
// declaration comes before this definition.
const Provider<bool> updateSimulationAllowedProvider(QStringLiteral("updateSimulationAllowed"),
                                                     [](Ref &) { return false; });
