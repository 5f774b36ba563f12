/*
 * Collects optional details about a new person and turns them into a personal invitation code for
 * a station. The session and the list of available stations decide which stations can be chosen,
 * and a change to either refills the choice. On submit the form takes a snapshot of its fields,
 * requests the code through a guarded action and then opens the sheet with the result. Only after
 * that sheet has closed is the form emptied and its owner told, provided the form still exists.
 */
#include "features/admin/login_codes/personal_invite_form.h"

#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/shell/shell_destinations.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/form_pane.h"
#include "core/widgets/gender_selector.h"
#include "core/widgets/icons.h"
#include "core/widgets/plain_controls.h"
#include "features/admin/login_codes/login_code_actions.h"
#include "features/admin/login_codes/login_code_sheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kInviteFormWidth = 640;
constexpr qint64 kInviteValidDays = 30;
// The upper limit of the weekly hours field in minutes: 4800 / 60 = 80 hours.
constexpr qint64 kMaxWeeklyMinutes = 4800;
constexpr std::array kInviteQualifications{Qualification::Dgkp, Qualification::Pfa, Qualification::Pa,
                                           Qualification::Student, Qualification::Other};

QComboBox *inviteChoice(const QString &key, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(key);
    // The width follows the minimum length set below instead of the longest entry, so long station
    // names or qualification labels do not stretch the form.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(16);
    box->setMinimumHeight(DesignTokens::kControlHeight);
    return box;
}

// The sheet after the creation; the form empties once it is closed.
QCoro::Task<void> showInvitation(QPointer<PersonalInviteForm> form, QPointer<ProviderScope> scope,
                                 LoginCodeCreatedDto created, qint64 organizationId, QString title,
                                 std::function<void()> done)
{
    // The arguments are held by value, and form and scope as QPointer, because the coroutine
    // outlives the callback that starts it. If either is already gone it ends without calling
    // done.
    if (!form || !scope)
        co_return;
    QList<LoginCodeCreatedDto> codes{created};
    co_await showLoginCodeSheet(form, *scope, codes, organizationId, title);
    // The form may have been destroyed while the sheet was open, and done works on the form.
    if (form && done)
        done();
}

} // namespace

// Without a session there is nothing to choose. An organisation administrator gets the whole list,
// others only the stations they administer: with A as administrator and B as employee, only A
// remains. The order is kept, which matters because refreshStations() falls back to the first
// entry.
QList<StationChoice> inviteStations(const std::optional<Session> &session, const QList<StationChoice> &available)
{
    if (!session)
        return {};
    if (session->isOrgAdmin())
        return available;
    QList<StationChoice> result;
    for (const StationChoice &station : available) {
        if (station.role == StationRole::StationAdmin)
            result.append(station);
    }
    return result;
}

PersonalInviteForm::PersonalInviteForm(ProviderScope &scope, qint64 organizationId, qint64 stationId,
                                       std::function<void()> onCreated, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_stationId(stationId),
      m_onCreated(std::move(onCreated))
{
    setObjectName(u"personal-invite-form"_s);
    m_validation = new ValidateOnSubmit(this);

    QWidget *heading = formHeading(
        u"Person ohne Erfassung einladen"_s,
        u"Eine persönliche Einladung mit QR-Code: Die Person scannt ihn, bestätigt ihren Namen und "
        u"ist sofort aktives Mitglied der Station – ohne Beitrittsanfrage und ohne vorherige "
        u"Registrierung. Alle Angaben sind optional und können beim Einlösen noch geändert werden."_s,
        this, TextRole::BodySmall);

    m_errorLine = new ErrorLine(ErrorLine::Look::Form, this);
    m_errorLine->setObjectName(u"personal-invite-error"_s);

    m_station = inviteChoice(u"personal-invite-station"_s, this);
    // Qt emits activated only for a choice made by the user, so refilling the box in code does not
    // change m_stationId through this slot.
    connect(m_station, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_stationId = m_station->itemData(index).toLongLong();
    });
    m_stationRow = new FieldFrame(u"Station"_s, m_station, {}, nullptr, this);

    m_firstName = new QLineEdit(this);
    m_firstName->setObjectName(u"personal-invite-first-name"_s);
    m_lastName = new QLineEdit(this);
    m_lastName->setObjectName(u"personal-invite-last-name"_s);
    connect(m_firstName, &QLineEdit::returnPressed, m_lastName, [this] { m_lastName->setFocus(Qt::TabFocusReason); });
    auto *names = new QWidget(this);
    auto *nameRow = new QHBoxLayout(names);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(DesignTokens::kSpaceM);
    nameRow->addWidget(new FieldFrame(u"Vorname (optional)"_s, m_firstName, {}, nullptr, names), 1);
    nameRow->addWidget(new FieldFrame(u"Nachname (optional)"_s, m_lastName, {}, nullptr, names), 1);

    m_genderChoice = new GenderSelector(
        std::nullopt, [this](std::optional<Gender> gender) { m_gender = gender; },
        u"Optional – bestimmt nur die Anrede in Texten über die Person."_s, this);
    m_genderChoice->setObjectName(u"personal-invite-gender"_s);

    auto *groupTitle = new FormGroupTitle(u"Dienstverhältnis"_s, u"Optional – kommt ins Profil auf der Station."_s, this);
    m_qualification = inviteChoice(u"personal-invite-qualification"_s, this);
    // Added without item data, so currentData() is invalid here and prefill() leaves the
    // qualification out. Testing validity rather than the number keeps an enumerator with the
    // value 0 usable.
    m_qualification->addItem(u"Keine Angabe"_s);
    for (const Qualification qualification : kInviteQualifications) {
        m_qualification->addItem(enumLabel(qualification) + u" – "_s + qualificationLongLabel(qualification),
                                 static_cast<int>(qualification));
    }
    auto *qualificationFrame = new FieldFrame(u"Qualifikation"_s, m_qualification, {}, nullptr, this);

    m_weekly = new DurationFormField(
        DurationFieldOptions{.label = u"Wochenstunden"_s, .required = false, .minimum = 0, .maximum = kMaxWeeklyMinutes},
        this);
    m_weekly->lineEdit()->setObjectName(u"personal-invite-weekly"_s);

    m_createButton = new BusyButton(u"Einladung erstellen"_s, Icon::QrCode, this);
    m_createButton->setObjectName(u"personal-invite-create"_s);
    m_createButton->setAction([this] { create(); });

    // The weekly hours are the only field registered for the check on submit, as the other details
    // may be left blank and have no format to break.
    m_validation->addField(m_weekly->frame(), [this]() { return m_weekly->validate(); });
    m_action = new GuardedAction(this, m_createButton, m_errorLine);
    m_action->setDescribe(&describeLoginCodeAdminError);

    auto *pane = new FormPane({heading, m_errorLine, m_stationRow, names, m_genderChoice, groupTitle,
                               qualificationFrame, m_weekly},
                              {m_createButton}, kInviteFormWidth, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pane);

    // Both providers feed inviteStations(), so each needs its own watch. The direct call
    // afterwards fills the box for the first time without depending on either of them firing.
    watchProvider(this, m_scope, sessionProvider, [this](const std::optional<Session> &) { refreshStations(); });
    watchProvider(this, m_scope, availableStationsProvider, [this](const QList<StationChoice> &) { refreshStations(); });
    refreshStations();
}

void PersonalInviteForm::refreshStations()
{
    m_stations = inviteStations(m_scope.read(sessionProvider), m_scope.read(availableStationsProvider));
    // A station the viewer may no longer invite to gives way to the first one left.
    const bool known = std::any_of(m_stations.cbegin(), m_stations.cend(),
                                   [this](const StationChoice &station) { return station.id == m_stationId; });
    // With no station left, m_stationId keeps its previous value and the box is simply empty.
    if (!m_stations.isEmpty() && !known)
        m_stationId = m_stations.first().id;
    // Keeps the box from emitting index changes while it is cleared and filled again.
    const QSignalBlocker blocker(m_station);
    m_station->clear();
    for (const StationChoice &station : std::as_const(m_stations))
        m_station->addItem(station.name, station.id);
    // findData() gives -1 when the id is not in the box, which is raised to 0.
    m_station->setCurrentIndex(std::max(0, m_station->findData(m_stationId)));
    // With a single station there is nothing to choose: the row is hidden and m_stationId already
    // names that station.
    m_stationRow->setVisible(m_stations.size() >= 2);
}

LoginCodePrefill PersonalInviteForm::prefill() const
{
    LoginCodePrefill prefill;
    // Names are trimmed, and blank ones stay unset rather than being sent as empty text. "  Anna "
    // becomes "Anna", and a field of spaces counts as not given.
    if (const QString first = m_firstName->text().trimmed(); !first.isEmpty())
        prefill.firstName = first;
    if (const QString last = m_lastName->text().trimmed(); !last.isEmpty())
        prefill.lastName = last;
    prefill.gender = m_gender;
    if (const QVariant chosen = m_qualification->currentData(); chosen.isValid())
        prefill.qualification = static_cast<Qualification>(chosen.toInt());
    if (const QString weekly = m_weekly->text().trimmed(); !weekly.isEmpty()) {
        // Text that cannot be parsed leaves the minutes unset; create() validates the field before
        // it gets here.
        if (const std::optional<int> minutes = parseDurationInput(weekly))
            prefill.weeklyMinutes = *minutes;
    }
    return prefill;
}

void PersonalInviteForm::create()
{
    // A request still running blocks another one, so a repeated trigger does not create a second
    // invitation.
    if (m_action->isBusy() || !m_validation->validateForm())
        return;
    // Brings the station in line with the current rights before its id is copied for the request.
    refreshStations();
    const LoginCodePrefill proposal = prefill();
    const qint64 stationId = m_stationId;
    QString chosenName = u"Station"_s;
    for (const StationChoice &station : std::as_const(m_stations)) {
        if (station.id == stationId)
            chosenName = station.name;
    }
    const auto actions = m_scope.read(loginCodeActionsProvider);
    // Shared by the request, which writes the result, and the completion callback, which reads it.
    // Both run after create() may have returned, so a local variable would not do.
    auto created = std::make_shared<LoginCodeCreatedDto>();
    QPointer<PersonalInviteForm> self(this);
    m_action->run(
        [actions, organizationId = m_organizationId, proposal, stationId, created]() -> QCoro::Task<void> {
            *created = co_await actions->createInvite(organizationId, proposal, stationId, kInviteValidDays);
        },
        [self, created, proposal, chosenName] {
            if (!self)
                return;
            // The station name in the reply takes precedence; the name from the list is used only
            // when the reply has none.
            const QString stationName = created->code.stationName.value_or(chosenName);
            QString title = u"Persönliche Einladung · "_s + shortStationName(stationName);
            if (const std::optional<QString> name = proposal.displayName())
                title += u" · "_s + *name;
            // Started without awaiting it, as this callback is no coroutine. The scope goes in as
            // a QPointer so that showInvitation() can tell whether it still exists.
            auto showing = showInvitation(self, QPointer<ProviderScope>(&self->m_scope), *created,
                                          self->m_organizationId, title, [self] {
                                              // No check of self is needed here, because
                                              // showInvitation() calls this only while the same
                                              // form exists. The form is emptied first, so
                                              // m_onCreated finds it ready for the next person.
                                              self->reset();
                                              if (self->m_onCreated)
                                                  self->m_onCreated();
                                          });
            Q_UNUSED(showing);
        });
}

// The chosen station is left as it is, so several people can be invited to the same one in a row.
void PersonalInviteForm::reset()
{
    m_firstName->clear();
    m_lastName->clear();
    m_weekly->setText(QString());
    // The stored value is cleared directly as well as in the selector, so the next prefill does
    // not depend on the selector calling back.
    m_gender.reset();
    m_genderChoice->setCurrent(std::nullopt);
    // Index 0 is "Keine Angabe", the entry without data.
    m_qualification->setCurrentIndex(0);
    m_weekly->setErrorText(std::nullopt);
    m_errorLine->setMessage(std::nullopt);
}
