/*
 * Builds the settings tiles of the self-update and keeps them in step with the provider state. The
 * two button tiles get their icon and text layout from buildFace and their style sheet from
 * tileLook, then watch updateControllerProvider, whose states reach their refresh methods. A click
 * on the check tile starts a coroutine that awaits a manual check and opens the update dialog if a
 * release is on offer; the available tile opens that dialog directly. The automatic check tile
 * works on updateAutoCheckProvider instead, reading and writing its switch value.
 */
#include "features/updates/update_tiles.h"

#include "core/format/formatters.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/updates/update_controller.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/icons.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/toggle_switch.h"
#include "features/updates/update_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace {


// Pointers into the layout buildFace has made, for the tile to update later. The row is handed out
// so that a tile can append a trailing widget, such as the chevron or the busy ring.
struct TileFace {
    QLabel *icon;
    QLabel *title;
    QLabel *subtitle;
    QHBoxLayout *row;
};

TileFace buildFace(QWidget *tile, Icon icon, const QString &title)
{
    const DesignTokens &tokens = DesignTokens::of(tile);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceL);
    QLabel *symbol = iconLabel(icon, tokens.textSecondary(), 22, tile);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    // The look of the settings page's switch rows.
    QLabel *titleLabel = plainLabel(title, tile, tokens.textPrimary());
    titleLabel->setFont(tokens.textStyle(TextRole::BodyMedium).withWeight(400).font(titleLabel->font()));
    QLabel *subtitleLabel = plainLabel(QString(), tile, tokens.textSecondary());
    subtitleLabel->setFont(tokens.textStyle(TextRole::BodySmall).font(subtitleLabel->font()));
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    // The texts take all the stretch, which pushes whatever a tile appends to the row to its right
    // edge.
    row->addLayout(texts, 1);
    // The labels lie over the button, so they let the mouse through and a click on icon or text
    // lands on the tile itself.
    for (QLabel *label : {symbol, titleLabel, subtitleLabel})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return {symbol, titleLabel, subtitleLabel, row};
}

// The sheet selects by object name, so the name is set here together with it and the rule stays
// off the tile's child labels. Without a tint the background is transparent.
void tileLook(QWidget *tile, const QString &name, const std::optional<QColor> &tint)
{
    tile->setObjectName(name);
    // Own sheet: a flat tile, tinted in the caller's colour.
    tile->setStyleSheet(QStringLiteral("#%1 { border: none; border-radius: 0; background: %2; text-align: left; }")
                            .arg(name, tint ? tint->name() : QStringLiteral("transparent")));
}

// Runs the manual check; a release found while the tile is still shown opens the dialog.
QCoro::Task<void> checkFromTile(QPointer<ProviderScope> scope, QPointer<QWidget> tile)
{
    // Both pointers are taken by value because they must live in the coroutine's frame: the click
    // handler has returned long before the check ends, and tile or scope may be destroyed
    // meanwhile.
    if (!scope)
        co_return;
    co_await scope->controller(updateControllerProvider).check(true);
    // Everything is tested again after the wait. The state is read afresh, since the release is a
    // result of the check just awaited, and a tile that is gone or hidden, for instance after a
    // page change, opens no dialog.
    if (scope && tile && tile->isVisible() && scope->read(updateControllerProvider).offeredRelease())
        showUpdateDialog(tile, *scope);
}

} // namespace

// The first match wins: a running check, then an error, then no check so far, and only then the
// results. An offered release therefore goes unmentioned while checking is set or an error stands.
QString updateCheckSubtitle(const UpdateState &state)
{
    if (state.checking)
        return QStringLiteral("Wird geprüft …");
    if (state.checkError)
        return *state.checkError;
    // Past this return lastCheckedAt holds a value, which the lines below dereference without
    // asking again.
    if (!state.lastCheckedAt)
        return QStringLiteral("Noch nicht geprüft");
    // Lower case because it follows a separator dot; the fallback without an installed version
    // starts a line and spells it with a capital.
    const QString t = QStringLiteral("zuletzt geprüft ") + formatTimestamp(*state.lastCheckedAt);
    const std::optional<QString> installed =
        state.installed ? std::optional<QString>(state.installed->version.display()) : std::nullopt;
    const QString noRelease = QStringLiteral("Keine Update-Informationen vom Server – bitte später erneut versuchen.");
    if (state.offeredRelease())
        return QStringLiteral("Update verfügbar · ") + t;
    // With version 1.4.0 installed this gives "Version 1.4.0 ist aktuell · zuletzt geprüft …";
    // without a known version it shortens to "Aktuell · zuletzt geprüft …".
    if (state.outcome == UpdateCheckOutcome::UpToDate)
        return installed ? QStringLiteral("Version %1 ist aktuell · %2").arg(*installed, t)
                         : QStringLiteral("Aktuell · ") + t;
    if (state.outcome == UpdateCheckOutcome::NoRelease)
        return installed ? noRelease + QStringLiteral(" Installiert: Version ") + *installed : noRelease;
    if (!installed)
        return QStringLiteral("Zuletzt geprüft ") + formatTimestamp(*state.lastCheckedAt);
    return QStringLiteral("Installiert: Version %1 · %2").arg(*installed, t);
}

QList<QWidget *> updateSettingsTiles(ProviderScope &scope, QWidget *parent)
{
    return {new UpdateAvailableTile(scope, parent), new UpdateCheckTile(scope, parent),
            new UpdateAutoCheckTile(scope, parent)};
}

UpdateAvailableTile::UpdateAvailableTile(ProviderScope &scope, QWidget *parent) : ContentButton(parent), m_scope(scope)
{
    const TileFace face = buildFace(this, Icon::Update, QString());
    m_icon = face.icon;
    m_title = face.title;
    m_subtitle = face.subtitle;
    face.row->addWidget(iconLabel(Icon::ChevronRight, DesignTokens::of(this).textSecondary(), 20, this), 0,
                        Qt::AlignVCenter);
    connect(this, &QPushButton::clicked, this, [this] {
        showUpdateDialog(this, m_scope);
    });
    tileLook(this, QStringLiteral("update-available-tile"), std::nullopt);
    // Comes after the label members are set, as refresh writes to them.
    watchProvider(this, scope, updateControllerProvider, [this](const UpdateState &state) { refresh(state); });
}

void UpdateAvailableTile::refresh(const UpdateState &state)
{
    const UpdateRelease *release = state.offeredRelease();
    // Without a release the tile hides and keeps its old texts; they are written anew before they
    // matter again, because each state with a release runs through the rest of this method.
    setVisible(release != nullptr);
    if (!release)
        return;
    const PanelColors &panels = DesignTokens::of(this).panels();
    const bool mandatory = state.mandatory();
    // Passing the present object name back keeps the sheet's selector matching while only the tint
    // changes.
    tileLook(this, objectName(), mandatory ? panels.warningFill : panels.infoFill);
    m_icon->setPixmap(iconPixmap(Icon::Update, mandatory ? panels.warningIcon : panels.infoIcon, 22, devicePixelRatioF()));
    m_title->setText(QStringLiteral("Version %1 ist verfügbar").arg(release->version.display()));
    QString subtitle;
    switch (state.phase) {
    case UpdatePhase::Downloading:
    case UpdatePhase::Verifying:
        subtitle = QStringLiteral("Update wird geladen …");
        break;
    case UpdatePhase::Ready:
        subtitle = QStringLiteral("Bereit zur Installation");
        break;
    case UpdatePhase::Failed:
        subtitle = QStringLiteral("Download fehlgeschlagen – Details ansehen");
        break;
    // Every other phase counts as not yet started, and here alone the wording depends on whether
    // the update is mandatory.
    default:
        subtitle = mandatory ? QStringLiteral("Bitte aktualisieren – diese Version wird nicht mehr unterstützt")
                             : QStringLiteral("Update verfügbar – Details und Installation");
    }
    m_subtitle->setText(subtitle);
    // The visible text sits in child labels and not in the button's own text, so a screen reader
    // needs it put together here.
    setAccessibleName(m_title->text() + QStringLiteral(", ") + subtitle);
}

UpdateCheckTile::UpdateCheckTile(ProviderScope &scope, QWidget *parent) : ContentButton(parent), m_scope(scope)
{
    const TileFace face = buildFace(this, Icon::Sync, QStringLiteral("Nach Updates suchen"));
    m_subtitle = face.subtitle;
    m_subtitle->setObjectName(QStringLiteral("update-check-subtitle"));
    m_spinner = new BusyRing({.size = 20, .inset = 3}, this);  // while the check runs
    face.row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle,
    // and the guarded pointers cover the time after that.
    connect(this, &QPushButton::clicked, this, [this] { (void)checkFromTile(QPointer<ProviderScope>(&m_scope), QPointer<QWidget>(this)); });
    tileLook(this, QStringLiteral("update-check-tile"), std::nullopt);
    watchProvider(this, scope, updateControllerProvider, [this](const UpdateState &state) { refresh(state); });
}

void UpdateCheckTile::refresh(const UpdateState &state)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const QString subtitle = updateCheckSubtitle(state);
    m_subtitle->setText(subtitle);
    const QColor color = state.checkError ? tokens.scheme().error : tokens.textSecondary();
    setTextColor(m_subtitle, color);
    m_spinner->setVisible(state.checking);
    // Disabled while a check runs, so that a second click cannot start another one from this tile.
    setEnabled(!state.checking);
    setAccessibleName(QStringLiteral("Nach Updates suchen, ") + subtitle);
}

UpdateAutoCheckTile::UpdateAutoCheckTile(ProviderScope &scope, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("update-auto-check-tile"));
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceXs, DesignTokens::kSpaceL, DesignTokens::kSpaceXs);
    row->setSpacing(DesignTokens::kSpaceL);
    row->addWidget(iconLabel(Icon::Update, tokens.textSecondary(), 22, this), 0, Qt::AlignVCenter);
    m_row = new SwitchRow(QStringLiteral("Automatisch nach Updates suchen"),
                          QStringLiteral("Kurz nach dem Start und alle 6 Stunden"),
                          scope.read(updateAutoCheckProvider), this);
    row->addWidget(m_row, 1);
    // Guarded, unlike the reference the other tiles keep, so a toggle after the scope has gone
    // does nothing.
    QPointer<ProviderScope> guard(&scope);
    connect(m_row, &SwitchRow::toggled, this, [guard](bool on) {
        if (guard)
            guard->controller(updateAutoCheckProvider).set(on);
    });
    watchProvider(this, scope, updateAutoCheckProvider, [this](const bool &on) {
        // A toggle by the user comes back through the provider with the value the switch already
        // shows; the comparison ends the round trip there.
        if (m_row->isChecked() != on)
            m_row->setChecked(on);
    });
}
