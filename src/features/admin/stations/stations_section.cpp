/*
 * Lists an organization's stations and lets an admin create, edit or delete one, either beside the
 * list or on a page of its own. Provider data is kept in m_stations, from which the section fills
 * the tiles and finds the station for the form. The form serves new and existing stations alike,
 * runs its writes through one guarded action and reports success through callbacks. Beside the
 * list these callbacks change the selection; on a page they dismiss it. When new data arrives,
 * refreshDetail keeps a fitting form in place so that typed text survives.
 */
#include "features/admin/stations/stations_section.h"

#include "core/theme/text_color.h"
#include "features/admin/admin_commands.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/form_pane.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"
#include "features/admin/widgets/tag_chip.h"

#include "core/format/formatters.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/session/session_controller.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/icons.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStationNameMaxLength = 120;
constexpr int kStationDescriptionMaxLength = 500;

QString memberCountText(const StationDto &station)
{
    return formatCount(station.memberCount) + u" Mitglieder"_s;
}

} // namespace

StationTile::StationTile(const StationDto &station, std::function<void()> onTap, bool selected, QWidget *parent)
    : AdminListTile(std::move(onTap), selected, false, parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    setObjectName(u"station-%1"_s.arg(station.id));
    setAccessibleName(station.name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(iconLabel(Icon::Domain, t.textSecondary(), 24, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXs);
    auto *name = new ElidedTextLabel(station.name, this);
    name->setObjectName(u"station-tile-name"_s);
    name->setFont(t.textStyle(TextRole::BodyMedium).withWeight(600).font(name->font()));
    texts->addWidget(name);
    // Trimming comes before the first line is taken, so a text that starts with empty lines still
    // shows its first words. A missing description and one of spaces alone both leave the line
    // out.
    const QString description = station.description.value_or(QString()).trimmed();
    if (!description.isEmpty()) {
        // One line: the first line of the text, cut at the tile's edge.
        auto *line = new ElidedTextLabel(description.section(QLatin1Char('\n'), 0, 0), this);
        line->setObjectName(u"station-tile-description"_s);
        setTextColor(line, t.textSecondary());
        texts->addWidget(line);
    }
    // The chips sit in a widget of their own so that their flow layout can wrap them within the
    // text column.
    auto *chips = new QWidget(this);
    auto *flow = new FlowLayout(6, 6, chips);
    flow->setContentsMargins(0, DesignTokens::kSpaceXxs, 0, 0);
    flow->addWidget(tagChip(memberCountText(station), std::nullopt, Icon::Group, chips));
    // The warning and the admin chips exclude each other: with no admins the loop below adds
    // nothing.
    if (station.admins.isEmpty()) {
        auto *missing = tagChip(u"Kein Stations-Admin"_s, t.panels().adminAmber, Icon::Warning, chips);
        missing->setObjectName(u"station-no-admin"_s);
        flow->addWidget(missing);
    }
    for (const UserRef &admin : station.admins)
        flow->addWidget(tagChip(admin.displayName, t.scheme().primary, Icon::Shield, chips));
    texts->addWidget(chips);
    row->addLayout(texts, 1);
}

// ---------------------------------------------------------------------------

StationForm::StationForm(ProviderScope &scope, qint64 organizationId, std::optional<StationDto> station, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_station(std::move(station))
{
    // An empty m_station means a station yet to be created. That choice decides the object name,
    // the button text, the admin group and whether there is a delete button.
    setObjectName(m_station ? u"station-form-%1"_s.arg(m_station->id) : u"new-station-form"_s);
    const DesignTokens &t = DesignTokens::of(parent);
    m_title = new QLabel(this);
    m_title->setObjectName(u"station-form-title"_s);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(t.textStyle(TextRole::TitleMedium).withWeight(600).font(m_title->font()));
    m_errorLine = new ErrorLine(ErrorLine::Look::Form, this);
    m_name = new QLineEdit(m_station ? m_station->name : QString(), this);
    m_name->setObjectName(u"station-name"_s);
    // The limit applies to a loaded name as well, because QLineEdit cuts text that is already set.
    m_name->setMaxLength(kStationNameMaxLength);
    m_name->setPlaceholderText(u"z. B. Station 4B – Innere Medizin"_s);
    auto *nameFrame = new FieldFrame(u"Name"_s, m_name, {}, nullptr, this);
    m_description = new LimitedTextEdit(kStationDescriptionMaxLength, 2, 4, this);
    m_description->setObjectName(u"station-description"_s);
    m_description->setText(m_station ? m_station->description.value_or(QString()) : QString());
    auto *descriptionFrame = new FieldFrame(u"Beschreibung (optional)"_s, m_description, {}, nullptr, this);

    m_adminsGroup = new QWidget(this);
    auto *group = new QVBoxLayout(m_adminsGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(DesignTokens::kSpaceS);
    group->addWidget(new FormGroupTitle(u"Stations-Admins"_s, u"Pro Station ist ein Stations-Admin vorgesehen."_s));
    // This box holds only the part that changes with the admins, so refreshStation can clear it
    // without touching the group's title and button.
    auto *adminsBox = new QWidget(m_adminsGroup);
    m_admins = new QVBoxLayout(adminsBox);
    m_admins->setContentsMargins(0, 0, 0, 0);
    m_admins->setSpacing(DesignTokens::kSpaceS);
    group->addWidget(adminsBox);
    m_manageTeam = new QPushButton(m_adminsGroup);
    m_manageTeam->setObjectName(u"manage-team"_s);
    m_manageTeam->setIcon(tintedIcon(Icon::Group, t.scheme().primary));
    connect(m_manageTeam, &QPushButton::clicked, this, &StationForm::manageTeam);
    group->addWidget(m_manageTeam, 0, Qt::AlignLeft);
    // A new station has no id and therefore no team to show or manage.
    m_adminsGroup->setVisible(m_station.has_value());

    m_saveButton = new BusyButton(m_station ? u"Speichern"_s : u"Station anlegen"_s, std::nullopt, this);
    m_saveButton->setObjectName(u"save-station"_s);
    m_saveButton->setAction([this] { save(); });
    QList<QWidget *> actions;
    // The delete button is made before the guarded action below, which takes it into its list of
    // further widgets when it exists.
    if (m_station) {
        m_delete = new QPushButton(u"Löschen"_s, this);
        m_delete->setObjectName(u"delete-station"_s);
        setThemeVariant(m_delete, ThemeVariant::TextButton);
        setButtonTone(m_delete, ButtonTone::ErrorText);
        connect(m_delete, &QPushButton::clicked, this, &StationForm::remove);
        actions << m_delete;
    }
    actions << m_saveButton;

    m_validation = new ValidateOnSubmit(this);
    m_validation->addField(nameFrame, [this]() -> std::optional<QString> {
        // A name of spaces alone counts as missing.
        if (m_name->text().trimmed().isEmpty())
            return u"Bitte einen Namen eingeben."_s;
        return std::nullopt;
    });
    m_action = new GuardedAction(this, m_saveButton, m_errorLine, m_delete ? QList<QWidget *>{m_delete} : QList<QWidget *>{});
    connect(m_action, &GuardedAction::completed, this, &StationForm::writeFinished);
    // Ties the field names of the write to the frames that show those fields.
    m_action->bindField(u"name"_s, nameFrame);
    m_action->bindField(u"description"_s, descriptionFrame);

    auto *pane = new FormPane({m_title, m_errorLine, nameFrame, descriptionFrame, m_adminsGroup}, actions, 560, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pane);
    // Needs the title, the admin box and the team button, so it comes after all of them are made.
    refreshStation();
    // Only an empty form takes the focus by itself. The call waits for the next turn of the event
    // loop, because the caller has not yet placed the form while the constructor runs; the pointer
    // covers the input being gone by then.
    if (!m_station) {
        QPointer<QLineEdit> name(m_name);
        QTimer::singleShot(0, this, [name] {
            if (name)
                name->setFocus(Qt::OtherFocusReason);
        });
    }
}

// Takes newer data for the station being edited. Title, admins and member count follow it, while
// the name and description inputs are left alone so that nothing typed is lost.
void StationForm::setStation(const StationDto &station)
{
    m_station = station;
    refreshStation();
}

void StationForm::refreshStation()
{
    m_title->setText(m_station ? m_station->name : u"Neue Station"_s);
    if (!m_station)
        return;
    // This method runs again with each new version of the station, so the previous notice or chips
    // have to go first.
    ContentSlot(m_admins).clear();
    QWidget *box = m_admins->parentWidget();
    if (m_station->admins.isEmpty()) {
        auto *notice = new NoticeBox(u"Diese Station hat keinen Stations-Admin. Vergib die Rolle im Stationsteam."_s,
                                     NoticeTone::Warning, {}, std::nullopt, box);
        notice->setObjectName(u"station-no-admin-notice"_s);
        m_admins->addWidget(notice);
    } else {
        auto *chips = new QWidget(box);
        auto *flow = new FlowLayout(8, 8, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const UserRef &admin : m_station->admins) {
            auto *chip = new QWidget(chips);
            chip->setObjectName(u"station-admin-%1"_s.arg(admin.id));
            auto *row = new QHBoxLayout(chip);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(DesignTokens::kSpaceXsS);
            row->addWidget(new AvatarInitials(admin.displayName, 28, std::nullopt, chip));
            auto *name = new QLabel(admin.displayName, chip);
            name->setTextFormat(Qt::PlainText);
            row->addWidget(name);
            flow->addWidget(chip);
        }
        m_admins->addWidget(chips);
    }
    // The count comes from the station's data and is not the number of chips above, which stand
    // for admins only.
    m_manageTeam->setText(u"Stationsteam verwalten (%1)"_s.arg(formatCount(m_station->memberCount)));
}

// The section asks this before it exchanges the form, so that a running write can finish its
// success step.
bool StationForm::isBusy() const
{
    return m_action->isBusy();
}

void StationForm::save()
{
    // The busy test comes first, so a second click during a write neither validates nor sends
    // again.
    if (m_action->isBusy() || !m_validation->validateForm())
        return;
    const auto commands = m_scope.read(adminCommandsProvider);
    // The texts are copied before the write starts; the coroutine reads no widgets and what is
    // typed later does not get into it.
    const QString name = m_name->text();
    const QString description = m_description->text();
    // The id decides between the two commands: with one the station is updated, without one it is
    // created in the organization.
    const std::optional<qint64> id = m_station ? std::optional(m_station->id) : std::nullopt;
    const qint64 organizationId = m_organizationId;
    // Shared because the write fills it in and the success step reads it later.
    auto stored = std::make_shared<StationDto>();
    QPointer<StationForm> self(this);
    m_action->run(
        [commands, id, organizationId, name, description, stored]() -> QCoro::Task<void> {
            if (id)
                *stored = co_await commands->updateStation(*id, name, description);
            else
                *stored = co_await commands->createStation(organizationId, name, description);
        },
        [self, stored, created = !id] {
            // The form can be gone by the time the write completes, so it is tested before any
            // use.
            if (!self)
                return;
            showInfoSnackBar(self, created ? u"Station „%1“ angelegt."_s.arg(stored->name) : u"Station gespeichert."_s);
            // The callback comes last because it may replace the form or dismiss its page.
            if (self->m_onSaved)
                self->m_onSaved(*stored);
        });
}

void StationForm::remove()
{
    if (m_action->isBusy() || !m_station)
        return;
    // A copy, since setStation may replace m_station while the dialog is open. The name and count
    // in the texts and the deleted id then belong to the same station the user was asked about.
    const StationDto station = *m_station;
    QPointer<StationForm> self(this);
    runReported(this, [self, station]() -> QCoro::Task<void> {
        // The question is asked before the guarded action starts, so the form does not count as
        // busy while the dialog is open.
        const bool confirmed = co_await awaitConfirmDialog(
            self, u"Station „%1“ löschen?"_s.arg(station.name),
            u"Die Station verschwindet aus allen Listen; ihre %1 Mitglieder bleiben in der Organisation. Bestehende "
            "Pläne und Kontobuchungen bleiben gespeichert."_s.arg(formatCount(station.memberCount)),
            u"Löschen"_s, {.destructive = true});
        // Waiting for the dialog gives the form time to disappear, so it is tested again along
        // with the answer.
        if (!confirmed || !self)
            co_return;
        const auto commands = self->m_scope.read(adminCommandsProvider);
        // The deletion runs through the same action as saving, so isBusy covers both. Only the id
        // goes into the coroutine.
        self->m_action->run([commands, id = station.id]() -> QCoro::Task<void> { co_await commands->deleteStation(id); },
                            [self, name = station.name] {
                                if (!self)
                                    return;
                                showInfoSnackBar(self, u"Station „%1“ gelöscht."_s.arg(name));
                                // As with saving, the callback is the last step: it may take the
                                // form away.
                                if (self->m_onDeleted)
                                    self->m_onDeleted();
                            });
    });
}

void StationForm::manageTeam()
{
    // The button is hidden in the form for a new station; this keeps the method harmless without
    // an id too.
    if (!m_station)
        return;
    // The team section shows the selected station: select it first.
    m_scope.controller(sessionControllerProvider).selectStation(m_station->id);
    m_scope.read(appRouterProvider)->go(AppRoutes::adminSection(u"team"_s));
}

// ---------------------------------------------------------------------------

StationsSection::StationsSection(ProviderScope &scope, qint64 organizationId, QWidget *parent)
    : AdminSplitSection(parent), m_scope(scope), m_organizationId(organizationId)
{
    setObjectName(u"stations-section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(AsyncValueView<QList<StationDto>>::watching(
        scope, organizationStationsProvider,
        [this](const QList<StationDto> &stations, QWidget *current) {
            // Stored before showData, because the list and the detail are both built from
            // m_stations.
            m_stations = stations;
            return showData(current);
        },
        this, u"Stationen werden geladen"_s));
}

void StationsSection::fillList(QVBoxLayout *column, QWidget *host)
{
    auto *add = new QPushButton(u"Neue Station"_s);
    add->setObjectName(u"new-station"_s);
    setThemeVariant(add, ThemeVariant::FilledButton);
    connect(add, &QPushButton::clicked, this, [this] { open(std::nullopt); });
    column->addWidget(new SectionHeader(u"Stationen"_s,
                                        u"Neue Stationen erhalten die Standard-Dienstarten (T, F, S, N, U, K …)."_s, {add},
                                        {}, host));
    if (m_stations.isEmpty()) {
        column->addWidget(new EmptyState(
            Icon::Domain, u"Noch keine Station"_s,
            u"Lege die erste Station an – danach Mitglieder zuordnen und das Rad festlegen."_s, std::nullopt, host));
    }
    for (const StationDto &station : std::as_const(m_stations)) {
        // The tile's handler captures the id and no reference to the station, as the list it comes
        // from is replaced with each load.
        const qint64 id = station.id;
        // A tile is marked only in the wide layout, where the selected station's form stands
        // beside the list.
        column->addWidget(new StationTile(station, [this, id] { open(id); }, isWide() && selection().isExisting(id), host));
    }
}

QWidget *StationsSection::detailFor(const AdminSelection &selection)
{
    if (selection.kind == AdminSelection::Kind::Nothing)
        return new DetailPlaceholder(Icon::Domain, u"Station auswählen"_s,
                                     u"Name und Beschreibung bearbeiten, Admins einsehen oder die Station löschen."_s);
    if (selection.kind == AdminSelection::Kind::New) {
        auto *form = new StationForm(m_scope, m_organizationId, std::nullopt);
        // Once created, the station is selected by its new id, so the form for a new station gives
        // way to the one for an existing station.
        form->setOnSaved([this](const StationDto &stored) { select(AdminSelection::existing(stored.id)); });
        return form;
    }
    // The station is looked up by id in the latest list. It may no longer be there, for example
    // after a deletion elsewhere, and then a placeholder takes the form's place.
    const auto found = std::find_if(m_stations.cbegin(), m_stations.cend(),
                                    [&](const StationDto &station) { return station.id == selection.id; });
    if (found == m_stations.cend())
        return new DetailPlaceholder(Icon::Domain, u"Station nicht gefunden"_s);
    auto *form = new StationForm(m_scope, m_organizationId, *found);
    // An existing station needs no callback for saving: the form stays and gets new data through
    // setStation. The connection below is queued so that the selection is applied after the form's
    // signal has returned, since it may exchange the form.
    form->setOnDeleted([this] { select(AdminSelection::nothing()); });
    // What arrived while it was busy.
    connect(form, &StationForm::writeFinished, this, [this] { select(this->selection()); }, Qt::QueuedConnection);
    return form;
}

void StationsSection::refreshDetail()
{
    // Without a split row there is no detail to refresh.
    if (!row())
        return;
    const AdminSelection &selected = selection();
    // The form of the selected station stays (with what was typed) while the station does.
    auto *current = qobject_cast<StationForm *>(row()->detail());
    // A deletion's reload can come before the deletion completes: the form
    // stays until its own success step has spoken.
    if (current && current->isBusy())
        return;
    // A form without a station already fits the selection of a new one, so reloading the list
    // leaves the half-filled form alone.
    if (current && selected.kind == AdminSelection::Kind::New && !current->station())
        return;
    if (current && selected.kind == AdminSelection::Kind::Existing && current->station()
        && current->station()->id == selected.id) {
        const auto found = std::find_if(m_stations.cbegin(), m_stations.cend(),
                                        [&](const StationDto &station) { return station.id == selected.id; });
        // With station 7 selected and its form shown, a list that contains 7 only updates the
        // form. If 7 is missing, the code falls through and detailFor shows the placeholder.
        if (found != m_stations.cend()) {
            current->setStation(*found);
            return;
        }
    }
    // Reached when the shown detail does not fit the selection, such as a form for station 5 while
    // 7 is selected, or a placeholder.
    row()->setDetail(detailFor(selected));
}

void StationsSection::open(std::optional<qint64> id)
{
    // If the detail beside the list takes the request, no page is needed.
    if (openInDetail(id))
        return;
    // The page works on a copy of the station taken now; later changes to m_stations do not reach
    // its form.
    std::optional<StationDto> station;
    if (id) {
        const auto found = std::find_if(m_stations.cbegin(), m_stations.cend(),
                                        [&](const StationDto &s) { return s.id == *id; });
        if (found != m_stations.cend())
            station = *found;
    }
    QPointer<ProviderScope> scope(&m_scope);
    // The page's builder captures values and not the section, so it does not depend on the
    // section's lifetime for them.
    const qint64 organizationId = m_organizationId;
    pushDetailPage(this, station ? station->name : u"Neue Station"_s, [scope, organizationId, station](DetailPage *page) -> QWidget * {
        auto *form = new StationForm(*scope, organizationId, station);
        // The page may already be closed when a write completes, so both callbacks test it before
        // dismissing.
        QPointer<DetailPage> guard(page);
        form->setOnSaved([guard](const StationDto &) {
            if (guard)
                guard->dismiss();
        });
        form->setOnDeleted([guard] {
            if (guard)
                guard->dismiss();
        });
        return form;
    });
}
