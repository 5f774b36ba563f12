/*
 * Builds the form that adds an employee to a station and carries out the creation. The controls
 * pass profile edits through changeProfile, which keeps m_profile as the one copy and hands it
 * back to the other controls, while names and address stay in their line edits until request()
 * reads them. What the link switch and the login-code box show is worked out in refreshConditions
 * from the user's stored wishes, the address, the role and the session. save() checks the input,
 * sends a snapshot of it, reports the result and hands over to finishEmployeeCreation, which ends
 * with the caller's callback. The constructor has to create the controls before it binds checks or
 * watches the session, because both reach into them.
 */
#include "features/admin/team/employee_create_form.h"

#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/form_pane.h"
#include "core/widgets/gender_selector.h"
#include "core/widgets/icons.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/admin_commands.h"
#include "features/admin/login_codes/member_login_code_actions.h"
#include "features/admin/team/account_panel.h"
#include "features/admin/team/member_profile_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEmployeeFormWidth = 640;
// Goes to createLoginCodeForMember as the validity. The hint in refreshConditions spells out "30
// Tage" by itself, so a new value has to be entered there too.
constexpr qint64 kEmployeeCodeValidDays = 30;

// The gender in the server's record wins and the one chosen in the form only fills a gap. With no
// gender in the record and Female chosen, the text starts with "Mitarbeiterin"; with neither set,
// it starts with "Mitarbeiter". A link address replaces the sentence about the wheel.
QString employeeCreatedMessage(const StationMemberDto &created, std::optional<Gender> chosenGender,
                       const std::optional<QString> &linkSentTo)
{
    const std::optional<Gender> gender = created.gender ? created.gender : chosenGender;
    QString text = (gender == Gender::Female ? u"Mitarbeiterin "_s : u"Mitarbeiter "_s) + created.displayName;
    if (linkSentTo)
        return text + u" angelegt – Anmeldelink an "_s + *linkSentTo + u" gesendet."_s;
    return text + u" angelegt und ans Ende des Rads gesetzt."_s;
}

// After the creation: the login code, if one was asked for, then the caller's step.
QCoro::Task<void> finishEmployeeCreation(QPointer<EmployeeCreateForm> form, QPointer<ProviderScope> scope, StationMemberDto created,
                                 std::optional<qint64> codeOrganizationId, qint64 stationId,
                                 std::function<void(const StationMemberDto &)> onCreated)
{
    // Without an organisation id no code is made and control goes straight to the callback. The
    // pointers are tested first because the scope is dereferenced for the call.
    if (codeOrganizationId && form && scope) {
        // Reports its own failure; the person exists either way.
        (void)co_await createLoginCodeForMember(form, *scope, created, *codeOrganizationId, stationId,
                                                kEmployeeCodeValidDays);
        // The form can be destroyed while the coroutine is suspended, so the pointer has to be
        // tested again after the co_await.
        if (!form)
            co_return;
    }
    // The code step's result is discarded above, so the callback follows whether or not a code
    // came of it. An empty onCreated is allowed.
    if (form && onCreated)
        onCreated(created);
}

} // namespace

EmployeeCreateForm::EmployeeCreateForm(ProviderScope &scope, qint64 stationId,
                                       std::function<void(const StationMemberDto &)> onCreated, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_stationId(stationId), m_onCreated(std::move(onCreated))
{
    setObjectName(u"create-employee-form"_s);
    const DesignTokens &tokens = DesignTokens::of(this);
    // Has to exist before bindChecks, which registers the fields with it.
    m_validation = new ValidateOnSubmit(this);

    QWidget *heading = formHeading(u"Mitarbeiter anlegen"_s,
                                   u"Die Person kommt ans Ende des Rads. Ohne E-Mail-Adresse planst du für sie; mit "
                                   u"Adresse meldet sie sich per E-Mail-Link an."_s,
                                   this);

    m_errorLine = new ErrorLine(ErrorLine::Look::Form, this);
    m_errorLine->setObjectName(u"employee-form-error"_s);

    QWidget *names = buildNames();

    m_gender = new GenderSelector(
        std::nullopt, [this](std::optional<Gender> gender) { changeProfile(m_profile.copyWith({.gender = gender})); },
        u"Optional – bestimmt nur die Anrede in Texten über die Person."_s, this);
    m_gender->setObjectName(u"employee-gender"_s);

    FieldFrame *emailFrame = buildEmail();

    QWidget *codeBox = buildLoginCode(tokens);

    auto *roleTitle = new FormGroupTitle(u"Rolle auf der Station"_s, {}, this);
    m_role = new StationRoleChoice(u"employee-station-role"_s, m_profile.role, m_profile.gender,
                                   [this](StationRole role) { changeProfile(m_profile.copyWith({.role = role})); }, this);
    // The group title names the choice already.
    if (auto *label = m_role->findChild<QLabel *>())
        label->hide();

    m_fields = memberProfileFields(
        m_profile, [this](const StationMemberUpsert &changed) { changeProfile(changed); }, {}, this);

    m_saveButton = new BusyButton(u"Mitarbeiter anlegen"_s, Icon::PersonAdd, this);
    m_saveButton->setObjectName(u"save-employee"_s);
    m_saveButton->setAction([this] { save(); });

    // Comes after all controls are made: it registers checks on the name frames and m_fields, and
    // builds the guarded action from m_saveButton and m_errorLine.
    bindChecks(emailFrame);

    auto *pane = new FormPane({heading, m_errorLine, names, m_gender, emailFrame, m_sendLink, codeBox, roleTitle, m_role,
                               m_fields},
                              {m_saveButton}, kEmployeeFormWidth, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pane);

    // Rights and organisation follow the session while the form is open. Without a session the
    // user counts as no organisation admin and there is no organisation id, so save() asks for no
    // code.
    watchProvider(this, m_scope, sessionProvider, [this](const std::optional<Session> &session) {
        m_orgAdmin = session && session->isOrgAdmin();
        m_organizationId = session && session->organization ? std::optional(session->organization->organizationId)
                                                            : std::nullopt;
        refreshConditions();
    });
    // Sets the switch, the check box and their texts for the empty form, without relying on when
    // the watcher first reports.
    refreshConditions();
}

// First and last name side by side; Return moves on to the next field.
QWidget *EmployeeCreateForm::buildNames()
{
    m_firstName = new QLineEdit(this);
    m_firstName->setObjectName(u"employee-first-name"_s);
    m_lastName = new QLineEdit(this);
    m_lastName->setObjectName(u"employee-last-name"_s);
    m_firstFrame = new FieldFrame(u"Vorname"_s, m_firstName, {}, nullptr, this);
    m_lastFrame = new FieldFrame(u"Nachname"_s, m_lastName, {}, nullptr, this);
    connect(m_firstName, &QLineEdit::returnPressed, m_lastName, [this] { m_lastName->setFocus(Qt::TabFocusReason); });
    // m_email is created only later, in buildEmail. That works because the lambda reads the member
    // when Return is pressed, not when the connection is made.
    connect(m_lastName, &QLineEdit::returnPressed, this, [this] { m_email->setFocus(Qt::TabFocusReason); });
    auto *names = new QWidget(this);
    auto *nameRow = new QHBoxLayout(names);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(DesignTokens::kSpaceM);
    nameRow->addWidget(m_firstFrame, 1);
    nameRow->addWidget(m_lastFrame, 1);
    return names;
}

// The optional address and the switch that sends the sign-in link at once.
FieldFrame *EmployeeCreateForm::buildEmail()
{
    m_email = new QLineEdit(this);
    m_email->setObjectName(u"employee-email"_s);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    auto *emailFrame =
        new FieldFrame(u"E-Mail-Adresse (optional)"_s, m_email, u"Für die Anmeldung per E-Mail-Link"_s, nullptr, this);
    // Every edit can turn "no address" into "address" or back, and the link switch depends on
    // that.
    connect(m_email, &QLineEdit::textChanged, this, [this] { refreshConditions(); });

    m_sendLink = new SwitchRow(u"Anmeldelink sofort senden"_s, u"Nur mit E-Mail-Adresse möglich."_s, false, this);
    m_sendLink->setObjectName(u"employee-send-link"_s);
    connect(m_sendLink, &SwitchRow::toggled, this, [this](bool on) {
        // The flag is the user's choice; without an address the switch only shows it off.
        if (hasEmail())
            m_sendLoginLink = on;
    });
    return emailFrame;
}

// The check box for a login code, its explanation set under the box's text.
QWidget *EmployeeCreateForm::buildLoginCode(const DesignTokens &tokens)
{
    auto *codeBox = new QWidget(this);
    auto *codeColumn = new QVBoxLayout(codeBox);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(DesignTokens::kSpaceXxs);
    m_loginCode = new QCheckBox(u"Gleich einen Login-Code erstellen"_s, codeBox);
    m_loginCode->setObjectName(u"employee-login-code"_s);
    // The wish is stored only while a code is allowed, so a box shown unchecked because of the
    // role does not overwrite what the user chose.
    connect(m_loginCode, &QCheckBox::toggled, this, [this](bool on) {
        if (loginCodeAllowed())
            m_createLoginCode = on;
    });
    codeColumn->addWidget(m_loginCode, 0, Qt::AlignLeft);
    m_loginCodeText = plainLabel(QString(), codeBox);
    m_loginCodeText->setObjectName(u"employee-login-code-text"_s);
    m_loginCodeText->setFont(tokens.textStyle(TextRole::BodySmall).font(m_loginCodeText->font()));
    setTextColor(m_loginCodeText, tokens.textSecondary());
    auto *codeTextRow = new QHBoxLayout;
    // Under the text of the check box, not under its box.
    codeTextRow->setContentsMargins(m_loginCode->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_loginCode)
                                        + m_loginCode->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr,
                                                                            m_loginCode),
                                    0, 0, 0);
    codeTextRow->addWidget(m_loginCodeText);
    codeColumn->addLayout(codeTextRow);
    return codeBox;
}

// What the form checks before it sends, and where the server's messages go.
void EmployeeCreateForm::bindChecks(FieldFrame *emailFrame)
{
    // Tested after trimming, as request() sends it, so a name made only of blanks is refused.
    m_validation->addField(m_firstFrame, [this]() -> std::optional<QString> {
        if (m_firstName->text().trimmed().isEmpty())
            return u"Bitte Vorname eingeben."_s;
        return std::nullopt;
    });
    m_validation->addField(m_lastFrame, [this]() -> std::optional<QString> {
        if (m_lastName->text().trimmed().isEmpty())
            return u"Bitte Nachname eingeben."_s;
        return std::nullopt;
    });
    // The address is optional: an empty field passes, and only typed text is checked for its form.
    m_validation->addField(emailFrame, [this]() -> std::optional<QString> {
        if (!hasEmail())
            return std::nullopt;
        return validateEmail(m_email->text());
    });
    m_fields->addChecks(m_validation);
    m_action = new GuardedAction(this, m_saveButton, m_errorLine);
    m_action->setDescribe(&describeAccountError);
    // The keys are the field names under which the server's messages arrive; each one leads a
    // message to the frame of its input.
    m_action->bindField(u"firstName"_s, m_firstFrame);
    m_action->bindField(u"lastName"_s, m_lastFrame);
    m_action->bindField(u"email"_s, emailFrame);
    m_fields->bindFieldErrors(m_action);
}

bool EmployeeCreateForm::hasEmail() const
{
    // Blanks alone count as no address. request() trims in the same way, so the switch and the
    // sent body agree on whether there is one.
    return !m_email->text().trimmed().isEmpty();
}

bool EmployeeCreateForm::loginCodeAllowed() const
{
    // An organisation admin may have a code made for any role, everyone else for any role but
    // StationAdmin. The answer changes with the session and with the role, so both paths end in
    // refreshConditions.
    return m_orgAdmin || m_profile.role != StationRole::StationAdmin;
}

// The single way into m_profile for the gender, role and profile controls. Each caller passes a
// complete profile, which replaces the old one and is then shown by the others: a gender picked in
// the selector also reaches m_fields and m_role.
void EmployeeCreateForm::changeProfile(const StationMemberUpsert &profile)
{
    m_profile = profile;
    m_fields->setProfile(profile);
    m_role->setProfile(profile.role, profile.gender);
    // Leaves the selector alone when it already shows this gender.
    if (m_gender->current() != profile.gender)
        m_gender->setCurrent(profile.gender);
    refreshConditions();
}

// Shows each wish combined with its condition and never changes the wish. If the switch is on and
// the address is cleared, m_sendLoginLink stays true but true && false shows it off and disabled;
// typing an address again gives true && true and it comes back on.
void EmployeeCreateForm::refreshConditions()
{
    const bool withEmail = hasEmail();
    {
        // Keeps this derived state from reaching the toggled handler, which is meant for the
        // user's own choice.
        const QSignalBlocker blocker(m_sendLink);
        m_sendLink->setChecked(m_sendLoginLink && withEmail);
    }
    m_sendLink->setEnabled(withEmail);
    m_sendLink->toggle()->setEnabled(withEmail);
    m_sendLink->setSubtitle(withEmail ? u"Willkommensmail mit Anmeldelink (7 Tage gültig)."_s
                                      : u"Nur mit E-Mail-Adresse möglich."_s);
    const bool allowed = loginCodeAllowed();
    {
        const QSignalBlocker blocker(m_loginCode);
        m_loginCode->setChecked(m_createLoginCode && allowed);
    }
    m_loginCode->setEnabled(allowed);
    m_loginCodeText->setText(allowed ? u"QR-Code zum Ausdrucken, als PDF oder per E-Mail – die Person meldet sich damit "
                                       u"direkt an, auch ohne E-Mail-Adresse (30 Tage gültig)."_s
                                     : u"Für Stations-Admins erstellt nur ein Organisations-Admin einen Login-Code."_s);
}

// A blank address leaves body.email unset, and then sendLoginLink is false even if the stored wish
// is true.
EmployeeCreate EmployeeCreateForm::request() const
{
    EmployeeCreate body;
    body.firstName = m_firstName->text().trimmed();
    body.lastName = m_lastName->text().trimmed();
    const QString email = m_email->text().trimmed();
    if (!email.isEmpty())
        body.email = email;
    body.profile = m_fields->withTypedDurations(m_profile);
    body.sendLoginLink = body.email.has_value() && m_sendLoginLink;
    return body;
}

void EmployeeCreateForm::save()
{
    // A second trigger during a running request ends here, before validation, so one submission
    // cannot create two people.
    if (m_action->isBusy() || !m_validation->validateForm())
        return;
    // Taken once, so the request, the message and the code step describe the same input even if
    // the fields change meanwhile.
    const EmployeeCreate body = request();
    const std::optional<QString> linkSentTo = body.sendLoginLink ? body.email : std::nullopt;
    // Holds an id only if a code is allowed, wanted and the session has an organisation; with id 7
    // and both conditions true it is 7, otherwise empty, which makes finishEmployeeCreation skip
    // the code.
    const std::optional<qint64> codeOrganizationId =
        loginCodeAllowed() && m_createLoginCode ? m_organizationId : std::nullopt;
    const auto commands = m_scope.read(adminCommandsProvider);
    // Shared by both lambdas below: the first writes the server's record into it, the second reads
    // it. Shared ownership keeps it alive independently of this function and the form.
    auto created = std::make_shared<StationMemberDto>();
    QPointer<EmployeeCreateForm> self(this);
    m_action->run(
        [commands, stationId = m_stationId, body, created]() -> QCoro::Task<void> {
            *created = co_await commands->createEmployee(stationId, body);
        },
        [self, created, linkSentTo, codeOrganizationId, gender = body.profile.gender] {
            // With the form gone there is no message, no code and no callback, though the employee
            // has been created.
            if (!self)
                return;
            showInfoSnackBar(self, employeeCreatedMessage(*created, gender, linkSentTo));
            // Busy is over already: the button is usable while the code's sheet is open.
            runReported(self, [self, scope = QPointer<ProviderScope>(&self->m_scope), member = *created,
                               codeOrganizationId, stationId = self->m_stationId, onCreated = self->m_onCreated] {
                // This lambda is no coroutine itself; it passes its captures by value, so the
                // coroutine owns its copies and does not depend on the lambda's lifetime.
                return finishEmployeeCreation(self, scope, member, codeOrganizationId, stationId, onCreated);
            });
        });
}
