/*
 * Lists an organisation's e-mail invitations and sends new ones. InvitationsTab keeps the latest
 * invitations and stations in members and rebuilds its rows from them whenever either changes; a
 * wide layout puts InviteForm beside the list, a narrow one opens it as a page. InviteForm follows
 * the session and the stations: the session decides which fields exist, and both together decide
 * which stations are offered. Its choices live in members rather than in the widgets, so they
 * outlast a rebuild, and submit() copies them before the request starts. The free functions at the
 * top hold the rules for station names, offered stations and the preset.
 */
#include "features/admin/members/invitations.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/members/member_colors.h"
#include "features/admin/widgets/admin_list.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"
#include "features/admin/widgets/tag_chip.h"

#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/form_pane.h"
#include "core/widgets/icons.h"
#include "core/theme/text_color.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Given to MasterDetailRow with the list, so it matters in the wide layout only.
constexpr int kListWidth = 420;
// Given to the form's pane, whether the form stands beside the list or on its own page.
constexpr int kFormWidth = 520;

} // namespace

// With stations 3 and 5 loaded, id 5 gives its name and id 7 gives "Station #7". An id also reads
// that way while the station list is still empty; InvitationsTab refills its rows when the
// stations arrive, and the name then takes its place.
std::optional<QString> invitationStationName(std::optional<qint64> stationId, const QList<StationDto> &stations)
{
    if (!stationId)
        return std::nullopt;
    const auto found = std::find_if(stations.cbegin(), stations.cend(),
                                    [&](const StationDto &station) { return station.id == *stationId; });
    if (found != stations.cend())
        return found->name;
    return u"Station #"_s + QString::number(*stationId);
}

QList<AssignableStation> assignableStations(const Session &session, const QList<StationDto> &stations)
{
    QList<AssignableStation> assignable;
    // A session without an organisation counts as having no memberships, so a viewer who is not an
    // organisation administrator gets an empty result.
    const QList<StationRoleRef> own = session.organization ? session.organization->stations : QList<StationRoleRef>{};
    if (session.isOrgAdmin()) {
        if (!stations.isEmpty()) {
            for (const StationDto &station : stations)
                assignable.append({station.id, station.name});
            // The organisation's list replaces the memberships and is not merged with them, so no
            // station appears twice.
            return assignable;
        }
        for (const StationRoleRef &station : own)
            assignable.append({station.stationId, station.stationName});
        return assignable;
    }
    // The stations argument plays no part here: a membership with another role than StationAdmin
    // is skipped, even when the organisation's list contains that station.
    for (const StationRoleRef &station : own) {
        if (station.role == StationRole::StationAdmin)
            assignable.append({station.stationId, station.stationName});
    }
    return assignable;
}

// Example for a station-only viewer who administers 3 and 5: with 5 selected the result is 5, with
// 9 selected it is 3. An organisation administrator with 9 selected and not assignable gets none,
// which the form shows as "Ohne Station".
std::optional<qint64> presetStation(const Session &session, const QList<AssignableStation> &assignable)
{
    if (session.station) {
        const qint64 selected = session.station->id;
        if (std::any_of(assignable.cbegin(), assignable.cend(),
                        [&](const AssignableStation &station) { return station.id == selected; }))
            return selected;
    }
    if (!session.isOrgAdmin() && !assignable.isEmpty())
        return assignable.first().id;
    return std::nullopt;
}

// Without a station name only the organisation role remains, even if the invitation carries a
// station role. With a name but no station role, the brackets say "Mitarbeiter".
QString invitationRoleLine(const InvitationDto &invitation, const std::optional<QString> &stationName)
{
    QString line = enumLabel(invitation.role);
    if (stationName) {
        const QString role = invitation.stationRole ? enumLabel(*invitation.stationRole) : u"Mitarbeiter"_s;
        line += u" · "_s + *stationName + u" ("_s + role + u')';
    }
    return line;
}

// --- The row

InvitationTile::InvitationTile(const InvitationDto &invitation, const std::optional<QString> &stationName,
                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"invitation-"_s + QString::number(invitation.id));
    const DesignTokens &tokens = DesignTokens::of(parent);
    // Decides the icon and the chip colour together. Every other status gets the open look; the
    // chip's text still names the exact status.
    const bool accepted = invitation.status == InvitationStatus::Accepted;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(iconLabel(accepted ? Icon::MarkEmailRead : Icon::ScheduleSend, tokens.textSecondary(), 24, this), 0,
                   Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *email = new ElidedTextLabel(invitation.email, this);
    email->setObjectName(u"invitation-email"_s);
    email->setFont(tokens.textStyle(TextRole::BodyMedium).withWeight(600).font(email->font()));
    texts->addWidget(email);
    QLabel *roles = plainLabel(invitationRoleLine(invitation, stationName), this);
    roles->setObjectName(u"invitation-roles"_s);
    texts->addWidget(roles);
    QString when = u"am "_s + formatTimestamp(invitation.createdAt);
    // The creator is optional; without one the line ends after the time.
    if (invitation.createdBy)
        when += u" von "_s + invitation.createdBy->displayName;
    QLabel *created = plainLabel(when, this);
    created->setObjectName(u"invitation-created"_s);
    created->setFont(DesignTokens::numeric(tokens.textStyle(TextRole::BodySmall)).font(created->font()));
    setTextColor(created, tokens.textSecondary());
    texts->addWidget(created);
    row->addLayout(texts, 1);
    auto *status = tagChip(enumLabel(invitation.status), accepted ? memberColors().accepted : memberColors().open,
                           std::nullopt, this);
    status->setObjectName(u"invitation-status"_s);
    row->addWidget(status, 0, Qt::AlignTop);
    setAccessibleName(invitation.email + u", "_s + enumLabel(invitation.status));
}

// --- The form

InviteForm::InviteForm(ProviderScope &scope, qint64 organizationId, std::function<void()> onDone, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_onDone(std::move(onDone))
{
    // The two watches below may report in either order: stations that come before a session are
    // only stored, and showFor() works out the assignable ones once a session is there.
    setObjectName(u"invite-form"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    watchProvider(this, scope, organizationStationsProvider, [this](const AsyncValue<QList<StationDto>> &value) {
        // A state without a value counts as no stations. For an organisation administrator
        // assignableStations() then falls back to the own memberships.
        m_orgStations = value.hasValue() ? value.value() : QList<StationDto>{};
        if (m_session) {
            m_assignable = assignableStations(*m_session, m_orgStations);
            fillStations();
        }
    });
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &session) { showFor(session); });
}

// Rebuilds the fields only when it has to and otherwise just refills the station choice, so an
// ordinary session update leaves a half-typed address and its editor alone.
void InviteForm::showFor(const std::optional<Session> &session)
{
    if (!session) {
        // Dropping the session also makes submit() return early, and it forces a rebuild when the
        // next session arrives.
        m_session.reset();
        if (m_content)
            ContentSlot(m_column).clear();
        return;
    }
    // Must be worked out before m_session is replaced, since it compares the old viewer with the
    // new one. The kind of viewer matters because build() fixes the role field, the station hint
    // and the "Ohne Station" entry by it.
    const bool rebuild = !m_content || !m_session || m_session->isOrgAdmin() != session->isOrgAdmin();
    m_session = std::make_shared<Session>(*session);
    m_admin = session->isOrgAdmin();
    m_assignable = assignableStations(*m_session, m_orgStations);
    // The preset is applied for the first session only; later updates must not overwrite what the
    // user chose. It needs m_assignable, so that is filled first.
    if (!m_presetDone) {
        m_presetDone = true;
        m_station = presetStation(*m_session, m_assignable);
    }
    if (rebuild)
        build();
    else
        fillStations();
}

void InviteForm::build()
{
    // Carries a typed address over into the new editor. The roles and the station need no such
    // step, as their controls write to members at once.
    if (m_emailEdit)
        m_email = m_emailEdit->text();
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *title = new QLabel(u"Per E-Mail einladen"_s);
    title->setObjectName(u"invite-title"_s);
    title->setFont(tokens.textStyle(TextRole::TitleMedium).withWeight(600).font(title->font()));
    m_errorLine = new ErrorLine(ErrorLine::Look::Form);

    m_emailEdit = new QLineEdit(m_email);
    m_emailEdit->setObjectName(u"invite-email"_s);
    m_emailEdit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_emailEdit->setPlaceholderText(u"name@beispiel.at"_s);
    m_emailFrame = new FieldFrame(u"E-Mail-Adresse"_s, m_emailEdit.data());
    connect(m_emailEdit, &QLineEdit::returnPressed, this, &InviteForm::submit);

    QList<QWidget *> fields{title, m_errorLine.data(), m_emailFrame.data()};
    if (m_admin) {
        QList<SegmentedOption> roles;
        for (const OrgRole role : {OrgRole::OrgAdmin, OrgRole::Member})
            roles.append({.wire = enumWire(role), .label = enumLabel(role)});
        auto *roleChoice = new SegmentedChoice(u"invite-org-role"_s, roles, enumWire(m_role), [this](const QString &wire) {
            // Any wire value other than the administrator's becomes Member, so an unexpected one
            // gives the lesser role.
            m_role = wire == enumWire(OrgRole::OrgAdmin) ? OrgRole::OrgAdmin : OrgRole::Member;
        });
        fields.append(new FieldFrame(u"Rolle in der Organisation"_s, roleChoice));
    }

    m_stationChoice = new QComboBox;
    m_stationChoice->setObjectName(u"invite-station"_s);
    m_stationChoice->setPlaceholderText(u"Station wählen"_s);
    m_stationFrame = new FieldFrame(u"Station"_s, m_stationChoice.data(),
                                    m_admin ? QString() : u"Du kannst nur in deine eigenen Stationen einladen."_s);
    // The activated signal comes from a choice by the user, not from setCurrentIndex().
    // fillStations() can therefore clear and refill the box without this handler changing
    // m_station.
    connect(m_stationChoice, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_stationChoice->itemData(index);
        // "Ohne Station" is added without item data, so its variant is invalid and becomes no
        // station.
        m_station = data.isValid() ? std::optional<qint64>(data.toLongLong()) : std::nullopt;
        refreshStationRole();
    });
    fields.append(m_stationFrame.data());

    QList<SegmentedOption> stationRoles;
    for (const StationRole role : {StationRole::StationAdmin, StationRole::Employee})
        stationRoles.append({.wire = enumWire(role), .label = enumLabel(role)});
    auto *stationRoleChoice = new SegmentedChoice(u"invite-station-role"_s, stationRoles, enumWire(m_stationRole),
                                                  [this](const QString &wire) {
                                                      m_stationRole = wire == enumWire(StationRole::StationAdmin)
                                                          ? StationRole::StationAdmin
                                                          : StationRole::Employee;
                                                  });
    m_stationRoleFrame = new FieldFrame(u"Rolle auf der Station"_s, stationRoleChoice);
    fields.append(m_stationRoleFrame.data());

    m_send = new BusyButton(u"Einladung senden"_s, Icon::Send);
    m_send->setObjectName(u"send-invitation"_s);
    auto *pane = new FormPane(fields, {m_send.data()}, kFormWidth);
    m_action = new GuardedAction(pane, m_send, m_errorLine);
    m_action->bindField(u"email"_s, m_emailFrame);
    m_action->bindField(u"stationId"_s, m_stationFrame);
    // Comes after the new frames exist, because the validator is bound to them.
    resetValidation();
    m_content = ContentSlot(m_column).replace(pane);
    // Last, because it ends in refreshStationRole(), which sets the role frame's visibility and
    // the send button's action; both widgets must exist by then.
    fillStations();
}

// Swaps in a new validator that knows nothing of earlier submissions. Used by build() for new
// fields and by submit() after a sent invitation.
void InviteForm::resetValidation()
{
    // The old validator goes once control is back in the event loop, while m_validation is
    // replaced right away, so submit() never asks the old one.
    if (m_validation)
        m_validation->deleteLater();
    QWidget *pane = m_emailFrame ? m_emailFrame->parentWidget() : this;
    m_validation = new ValidateOnSubmit(pane ? pane : this);
    m_validation->addField(m_emailFrame, [this]() -> std::optional<QString> {
        return validateEmail(m_emailEdit ? m_emailEdit->text() : QString());
    });
    m_validation->addField(m_stationFrame, [this]() -> std::optional<QString> {
        // Only a station-only viewer must name a station; an organisation administrator may invite
        // into the organisation alone.
        if (!m_admin && !m_station)
            return u"Bitte eine Station wählen."_s;
        return std::nullopt;
    });
}

void InviteForm::fillStations()
{
    if (!m_stationChoice)
        return;
    m_stationChoice->clear();
    if (m_admin)
        m_stationChoice->addItem(u"Ohne Station"_s);
    // Row 0 is "Ohne Station" for an organisation administrator; -1 selects nothing for anyone
    // else, so the placeholder shows.
    int current = m_admin ? 0 : -1;
    bool found = false;
    for (const AssignableStation &station : std::as_const(m_assignable)) {
        if (m_station == station.id) {
            // Read before the item is added, so the count is the index it will get. For an
            // administrator with stations 3 and 5 and m_station 5, "Ohne Station" is 0, station 3
            // is 1, and the count is 2 when station 5 is reached.
            current = m_stationChoice->count();
            found = true;
        }
        // The id travels as item data, which the activated handler reads back.
        m_stationChoice->addItem(station.name, station.id);
    }
    // A station that is no longer offered is not sent either.
    if (!found)
        m_station.reset();
    m_stationChoice->setCurrentIndex(current);
    refreshStationRole();
}

// Must run after each change of m_station: a station role makes sense only with a station, and a
// station-only viewer may send only with one.
void InviteForm::refreshStationRole()
{
    if (m_stationRoleFrame)
        m_stationRoleFrame->setVisible(m_station.has_value());
    if (!m_send)
        return;
    // Taking the action from the button does not cover the Enter key in the address field, which
    // calls submit() directly; submit() therefore checks the same condition itself.
    if (!m_admin && !m_station)
        m_send->setAction({});
    else
        m_send->setAction([this] { submit(); });
}

void InviteForm::submit()
{
    // Enter can arrive while an invitation is still being sent; the busy check keeps it from being
    // sent twice.
    if (!m_action || m_action->isBusy() || !m_session)
        return;
    if (!m_validation->validateForm())
        return;
    if (!m_admin && !m_station)
        return;
    // From here on the request works with copies and does not touch the form, which may be closed
    // while the request is under way.
    const auto commands = m_scope.read(adminCommandsProvider);
    const qint64 organizationId = m_organizationId;
    const QString email = m_emailEdit->text();
    // A station-only viewer invites members only: the role choice is not shown.
    const OrgRole role = m_admin ? m_role : OrgRole::Member;
    const std::optional<qint64> station = m_station;
    const StationRole stationRole = m_stationRole;
    // Shared by the two functions below: the first stores the reply in it, the second reads it for
    // the message.
    auto invited = std::make_shared<InvitationDto>();
    QPointer<InviteForm> self(this);
    m_action->run(
        [commands, organizationId, email, role, station, stationRole, invited]() -> QCoro::Task<void> {
            // Named first: GCC 12 gives a conditional's value in an awaited call back twice.
            const std::optional<StationRole> roleAtStation = station ? std::optional(stationRole) : std::nullopt;
            *invited = co_await commands->invite(organizationId, email, role, station, roleAtStation);
        },
        [self, invited] {
            // The form may be gone by the time the reply is there; then no message is shown and
            // onDone is not called.
            if (!self)
                return;
            // An accepted status in the reply means the person was already registered and joined
            // at once; otherwise an e-mail is on its way.
            showInfoSnackBar(self, invited->status == InvitationStatus::Accepted
                                       ? invited->email + u" war bereits registriert und ist jetzt Mitglied."_s
                                       : u"Einladung an "_s + invited->email + u" gesendet."_s);
            // The field is emptied before the validator is renewed, so the new one does not see
            // this change. Roles and station stay as chosen for the next invitation.
            if (self->m_emailEdit)
                self->m_emailEdit->clear();
            self->resetValidation();
            // Kept last because onDone may dismiss the page that holds this form.
            if (self->m_onDone)
                self->m_onDone();
        });
}

// --- The tab

InvitationsTab::InvitationsTab(ProviderScope &scope, qint64 organizationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId)
{
    setObjectName(u"invitations-tab"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    watchProvider(this, scope, organizationStationsProvider, [this](const AsyncValue<QList<StationDto>> &value) {
        m_stations = value.hasValue() ? value.value() : QList<StationDto>{};
        // Station names appear in the rows, so they are made again; before the invitations are
        // loaded fillList() does nothing.
        fillList();
    });
    column->addWidget(AsyncValueView<QList<InvitationDto>>::watching(
        scope, invitationsProvider(organizationId),
        [this](const QList<InvitationDto> &invitations, QWidget *current) -> QWidget * {
            // Kept in a member because build() and the station watch also fill the rows, without
            // being handed the list.
            m_invitations = invitations;
            m_loaded = true;
            // On a reload the existing view stays and only its rows change, so a form next to the
            // list keeps its input.
            if (current) {
                fillList();
                return current;
            }
            return new SplitBuilder([this](bool wide) { return build(wide); });
        },
        this, u"Einladungen werden geladen"_s));
}

// Makes the content for one layout. The narrow one returns the list alone, with a button that
// opens the form; the wide one needs no button, as the form stands beside the list.
QWidget *InvitationsTab::build(bool wide)
{
    m_wide = wide;
    QVBoxLayout *column = nullptr;
    QWidget *list = adminListColumn(&column);
    list->setObjectName(u"invitations-list"_s);
    column->setSpacing(0);
    QList<QWidget *> actions;
    if (!wide) {
        auto *invite = new QPushButton(u"Einladen"_s);
        invite->setObjectName(u"open-invite-form"_s);
        invite->setIcon(tintedIcon(Icon::Inbox, DesignTokens::of().textOnAccent()));
        setThemeVariant(invite, ThemeVariant::FilledButton);
        QPointer<ProviderScope> scope(&m_scope);
        const qint64 organizationId = m_organizationId;
        connect(invite, &QPushButton::clicked, this, [this, scope, organizationId] {
            if (!scope)
                return;
            pushDetailPage(this, u"Per E-Mail einladen"_s, [scope, organizationId](DetailPage *page) -> QWidget * {
                // The page can be closed before the invitation is through, so the callback checks
                // that it still exists before dismissing it.
                QPointer<DetailPage> guard(page);
                return new InviteForm(*scope, organizationId, [guard] {
                    if (guard)
                        guard->dismiss();
                });
            });
        });
        actions.append(invite);
    }
    column->addWidget(new SectionHeader(
        u"Einladungen"_s,
        u"Bereits registrierte Personen werden sofort Mitglied, neue erhalten eine E-Mail und werden nach der "
        "Bestätigung ihrer Adresse aufgenommen."_s,
        actions, QMargins(0, 0, 0, DesignTokens::kSpaceM)));
    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    column->addLayout(rows);
    column->addStretch(1);
    // Must be set before fillList(), which writes to the layout m_rows points to.
    m_rows = rows;
    fillList();
    if (!wide)
        return list;
    // No onDone here: the form stays open, ready for the next address.
    return new MasterDetailRow(list, new InviteForm(m_scope, m_organizationId), kListWidth);
}

void InvitationsTab::fillList()
{
    // Both the layout and the first invitations are needed. Without the second check, stations
    // arriving first could show the empty state before anything is known.
    if (!m_rows || !m_loaded)
        return;
    // The rows are made anew each time instead of being compared with the old ones, so they must
    // not hold state of their own.
    ContentSlot(m_rows).clear();
    if (m_invitations.isEmpty()) {
        auto *empty = new EmptyState(Icon::OutgoingMail, u"Noch keine Einladungen"_s);
        empty->setObjectName(u"invitations-empty"_s);
        empty->setFixedHeight(220);
        m_rows->addWidget(empty);
    }
    for (const InvitationDto &invitation : std::as_const(m_invitations)) {
        m_rows->addWidget(new InvitationTile(invitation, invitationStationName(invitation.stationId, m_stations)));
        m_rows->addWidget(divider(Qt::Horizontal));
    }
    // Also added below the empty state, not only after the last row.
    m_rows->addSpacing(88);
}
