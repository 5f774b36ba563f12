/*
 * Edits one person's employment profile on a station, or picks an organisation member to add to
 * it. The controls never store a change themselves: they hand a changed copy of the profile to the
 * form, which keeps it and pushes it back into every control. The two duration fields are the
 * exception, as their text is read only when the request body is built. That same body, as JSON,
 * tells whether there are unsaved changes. Saving and removing share one guarded action, and the
 * watched station list refreshes header, panel, notice and candidates without touching the edits.
 */
#include "features/admin/team/member_profile_form.h"

#include "core/api/api_exception.h"
#include "core/format/formatters.h"
#include "core/models/json_utils.h"
#include "core/models/wire_enum.h"
#include "core/state/async_value.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/form_pane.h"
#include "core/widgets/gender_selector.h"
#include "core/widgets/icons.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/admin_commands.h"
#include "features/admin/admin_leave_guard.h"
#include "features/admin/admin_providers.h"
#include "features/admin/login_codes/member_login_code_actions.h"
#include "features/admin/team/account_panel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Minutes, as are the limits below: 2400 is 40 h and is the line between part time and full time
// in the hint. The weekly ceiling of 4800 is 80 h, and the daily limit runs from 1 h to 24 h.
constexpr qint64 kFullTimeWeeklyMinutes = 2400;
constexpr qint64 kWeeklyMaximum = 4800;
constexpr qint64 kDailyMinimum = 60;
constexpr qint64 kDailyMaximum = 1440;
constexpr int kWorkdaysPerWeek = 5;
constexpr int kProfileFormWidth = 640;
constexpr int kProfileAvatarSize = 48;
constexpr int kCandidateMenuRows = 10;  // about 400 px of entries

// One entry per protection switch, holding its key, its explanation, how to read the flag, its
// title and how to get a copy with the flag changed. The switches are built in this order and
// later found again by index, so the order here and in m_protections must stay the same. A new
// entry gets its switch, its updates and its change handler without further code in this file.
constexpr std::array kProtectionFlags{
    ProtectionFlag{
        u"pregnant",
        u"Mutterschutz (R104, MSchG): höchstens 9 h täglich und 40 h wöchentlich, keine Arbeit zwischen 22 und 6 Uhr, "
        u"Sonn- und Feiertage nur mit Ausnahme.",
        [](const StationMemberUpsert &p) { return p.pregnant; },
        [](std::optional<Gender>) { return u"Schwanger"_s; },
        [](const StationMemberUpsert &p, bool on) { return p.copyWith({.pregnant = on}); }},
    ProtectionFlag{
        u"nursing", u"Wie Schwangerschaft (R104): Tages- und Wochengrenzen, keine Nachtarbeit.",
        [](const StationMemberUpsert &p) { return p.nursing; }, [](std::optional<Gender>) { return u"Stillend"_s; },
        [](const StationMemberUpsert &p, bool on) { return p.copyWith({.nursing = on}); }},
    ProtectionFlag{
        u"youth",
        u"Es gilt das KJBG statt des Erwachsenenprofils (R105). Keine automatische Prüfung – die Zeile wird als "
        u"„ungeklärt“ markiert.",
        [](const StationMemberUpsert &p) { return p.youth; },
        [](std::optional<Gender> gender) {
            // The only title that depends on the gender; with none set the masculine form is used.
            return gender == Gender::Female ? u"Jugendliche (unter 18)"_s : u"Jugendlicher (unter 18)"_s;
        },
        [](const StationMemberUpsert &p, bool on) { return p.copyWith({.youth = on}); }},
    ProtectionFlag{
        u"partialRetirement", u"Keine Zusatzdienste bzw. Mehrdienstleistungen (R68, W-BedG § 59a).",
        [](const StationMemberUpsert &p) { return p.partialRetirement; },
        [](std::optional<Gender>) { return u"Altersteilzeit"_s; },
        [](const StationMemberUpsert &p, bool on) { return p.copyWith({.partialRetirement = on}); }},
    ProtectionFlag{
        u"protectedPartTime",
        u"Mehrstunden nur bei unverzüglicher Notwendigkeit, wenn keine ungeschützten Kräfte verfügbar sind (R67); "
        u"keine Rufbereitschaft.",
        [](const StationMemberUpsert &p) { return p.protectedPartTime; },
        [](std::optional<Gender>) { return u"Geschützte Teilzeit"_s; },
        [](const StationMemberUpsert &p, bool on) { return p.copyWith({.protectedPartTime = on}); }},
    ProtectionFlag{
        u"noNightShifts",
        u"Genehmigte (z. B. medizinische) Einschränkung: eingetragene Nachtdienste werden als Verstoß markiert (R106, "
        u"W-BedG § 58 Abs. 5).",
        [](const StationMemberUpsert &p) { return p.noNightShifts; },
        [](std::optional<Gender>) { return u"Keine Nachtdienste"_s; },
        [](const StationMemberUpsert &p, bool on) { return p.copyWith({.noNightShifts = on}); }},
};

// Unknown is left out on purpose: fillQualifications adds it only for a profile that already
// carries such a value.
constexpr std::array kKnownQualifications{Qualification::Dgkp, Qualification::Pfa, Qualification::Pa,
                                          Qualification::Student, Qualification::Other};
constexpr std::array kEmploymentLaws{EmploymentLaw::WBedG, EmploymentLaw::Vbo, EmploymentLaw::Dienstordnung,
                                     EmploymentLaw::Other};

// The key becomes the object name. The size policy ties the width to 16 characters instead of the
// longest entry, so a long qualification name cannot widen the form.
QComboBox *profileChoice(const QString &key, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(key);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(16);
    box->setMinimumHeight(DesignTokens::kControlHeight);
    return box;
}

void selectProfileItem(QComboBox *box, const QVariant &value)
{
    // findData gives -1 for a value that is not in the list; the first entry is then selected
    // rather than none.
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

// Empty text and text that cannot be read both give no value, so a caller that must tell them
// apart has to validate first. "38:30" gives 2310.
std::optional<qint64> typedProfileMinutes(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<int> minutes = parseDurationInput(text);
    return minutes ? std::optional<qint64>(*minutes) : std::nullopt;
}

QString wheelPositionText(const StationMemberDto &member)
{
    if (!member.rotationPosition)
        return u"Nicht im Rad"_s;
    // The stored position counts from zero: 0 reads "Position 1 im Rad".
    return u"Position "_s + QString::number(*member.rotationPosition + 1) + u" im Rad"_s;
}

bool isPendingMember(const MemberDto &member)
{
    return member.status == MembershipStatus::Pending;
}

} // namespace

// The span points into a constant of this file, so it stays valid for the whole run of the
// program.
std::span<const ProtectionFlag> protectionFlags()
{
    return kProtectionFlags;
}

// Recomputed on each keystroke. "38:30" is 2310 minutes, which gives a daily target of 462 minutes
// (7 h 42 min) and part time; "40" is 2400, which gives 480 (8 h) and full time, since the
// comparison is strict. Text that cannot be read shows the input help instead.
QString weeklyHoursHint(const QString &typed)
{
    const std::optional<int> minutes = parseDurationInput(typed);
    if (!minutes)
        return u"h:mm oder Stunden, z. B. 40, 30 oder 38:30"_s;
    // Whole minutes of the daily target; the remainder is dropped.
    const qint64 daily = qint64(*minutes) / kWorkdaysPerWeek;
    return u"Tagessoll "_s + formatMinutes(daily, {.withUnit = true}) + u" · "_s
        + (*minutes < kFullTimeWeeklyMinutes ? u"Teilzeit"_s : u"Vollzeit"_s);
}

std::optional<QString> validateWeeklyHours(const QString &typed)
{
    return validateDurationInput(typed, kWeeklyMaximum);
}

std::optional<QString> validateDailyLimit(const QString &typed)
{
    // Not required, since an empty field means that no limit of the person's own applies. Typed
    // values must lie between 60 and 1440 minutes.
    return validateDurationInput(typed, kDailyMaximum, {.minMinutes = kDailyMinimum, .required = false});
}

QString stationRoleLabel(StationRole role, std::optional<Gender> gender)
{
    // Only the employee label has a feminine form here; the administrator label, and any role with
    // no gender or another one, use the general label.
    if (role == StationRole::Employee && gender == Gender::Female)
        return u"Mitarbeiterin"_s;
    return enumLabel(role);
}

// --- The profile fields

MemberProfileFields::MemberProfileFields(const StationMemberUpsert &profile,
                                         std::function<void(const StationMemberUpsert &)> onChanged,
                                         std::function<void()> onWeeklyChanged, QWidget *parent)
    : QWidget(parent), m_profile(profile), m_onChanged(std::move(onChanged))
{
    // m_profile is the state the change handlers below compare with and copy from. They never
    // write to it: the owner has to answer onChanged with setProfile, otherwise the next change
    // would be built on the old profile and undo the one before.
    setObjectName(u"member-profile-fields"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    column->addWidget(new FormGroupTitle(u"Dienstverhältnis"_s, {}, this));

    m_weekly = new DurationFormField({.label = u"Wochenstunden"_s,
                                      .hint = weeklyHoursHint(formatMinutes(profile.weeklyMinutes)),
                                      .maximum = kWeeklyMaximum,
                                      .validator = [](const QString &text) { return validateWeeklyHours(text); }},
                                     this);
    m_weekly->lineEdit()->setObjectName(u"member-weekly"_s);
    m_weekly->setText(formatMinutes(profile.weeklyMinutes));
    // Connected after the first setText, so filling the field does not count as a change. Typed
    // hours do not go through onChanged; only the hint follows here, and the owner collects the
    // value with withTypedDurations.
    connect(m_weekly->lineEdit(), &QLineEdit::textChanged, this,
            [this, onWeeklyChanged = std::move(onWeeklyChanged)](const QString &text) {
                m_weekly->setHint(weeklyHoursHint(text));
                if (onWeeklyChanged)
                    onWeeklyChanged();
            });
    column->addWidget(m_weekly);

    m_qualification = profileChoice(u"member-qualification"_s, this);
    m_qualificationFrame = new FieldFrame(u"Qualifikation"_s, m_qualification, {}, nullptr, this);
    fillQualifications();
    // activated comes from the user's choice only, not from setCurrentIndex, so setProfile can
    // select an entry without being called back through here.
    connect(m_qualification, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        const auto chosen = Qualification(m_qualification->itemData(index).toInt());
        // Choosing the entry that is already set reports nothing.
        if (chosen != m_profile.qualification && m_onChanged)
            m_onChanged(m_profile.copyWith({.qualification = chosen}));
    });
    column->addWidget(m_qualificationFrame);

    m_employmentLaw = profileChoice(u"member-employment-law"_s, this);
    for (const EmploymentLaw law : kEmploymentLaws)
        m_employmentLaw->addItem(enumLabel(law), int(law));
    selectProfileItem(m_employmentLaw, int(profile.employmentLaw));
    m_employmentLawFrame = new FieldFrame(u"Dienstrecht"_s, m_employmentLaw, {}, nullptr, this);
    connect(m_employmentLaw, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        const auto chosen = EmploymentLaw(m_employmentLaw->itemData(index).toInt());
        if (chosen != m_profile.employmentLaw && m_onChanged)
            m_onChanged(m_profile.copyWith({.employmentLaw = chosen}));
    });
    column->addWidget(m_employmentLawFrame);

    m_daily = new DurationFormField(
        {.label = u"Tageshöchstgrenze (optional)"_s,
         .hint = u"Leer = gesetzliche Grenze 13:00 h. Eine niedrigere Grenze geht vor (R28T)."_s,
         .required = false,
         .minimum = kDailyMinimum,
         .maximum = kDailyMaximum,
         .validator = [](const QString &text) { return validateDailyLimit(text); }},
        this);
    m_daily->lineEdit()->setObjectName(u"member-max-daily"_s);
    // The limit is optional: without one the field starts as durationInputText gives it for an
    // empty value, and the hint names the legal limit that applies then.
    m_daily->setText(durationInputText(profile.maxDailyMinutes));
    column->addWidget(m_daily);

    m_nschg = new SwitchRow(u"NSchG-Anspruch"_s,
                            u"Nachtdienste werden dem NSchG-Zeitguthaben gutgeschrieben (R96), sonst den "
                            u"Nachtdienst-Gutstunden (R97)."_s,
                            profile.nschgEligible, this);
    m_nschg->setObjectName(u"member-nschg"_s);
    connect(m_nschg, &SwitchRow::toggled, this, [this](bool on) {
        // The comparison ends the loop that setProfile could start: it stores the new profile
        // before it moves the switch, so a toggle caused by it finds both values equal and reports
        // nothing.
        if (on != m_profile.nschgEligible && m_onChanged)
            m_onChanged(m_profile.copyWith({.nschgEligible = on}));
    });
    column->addWidget(m_nschg);

    column->addWidget(new FormGroupTitle(
        u"Schutzprofil"_s,
        u"Nur für Admins sichtbar (R117). Die Regeln warnen bei Verstößen – sperren nur mit dem Schweregrad „Sperre“."_s,
        this));
    // Taking the flag by reference in the handler is sound because the table is a constant that
    // outlives every form; a reference to a temporary copy would dangle once the loop moves on.
    for (const ProtectionFlag &flag : kProtectionFlags) {
        auto *row = new SwitchRow(flag.title(profile.gender), flag.explanation.toString(), flag.read(profile), this);
        row->setObjectName(u"member-"_s + flag.key.toString());
        connect(row, &SwitchRow::toggled, this, [this, &flag](bool on) {
            if (on != flag.read(m_profile) && m_onChanged)
                m_onChanged(flag.with(m_profile, on));
        });
        // Appended in table order: setProfile and protectionSwitch use the index in this list as
        // the index in kProtectionFlags.
        m_protections.append(row);
        column->addWidget(row);
    }
}

// Each entry carries the enum value as its data, and that number is what selection and change
// handler go by, so the texts and their order can change freely.
void MemberProfileFields::fillQualifications()
{
    m_qualification->clear();
    for (const Qualification qualification : kKnownQualifications)
        m_qualification->addItem(enumLabel(qualification) + u" – "_s + qualificationLongLabel(qualification),
                                 int(qualification));
    // A value this program does not know stays choosable, and is sent back as received.
    if (m_profile.qualification == Qualification::Unknown)
        m_qualification->addItem(unknownWireLabel(m_profile.qualificationWire), int(Qualification::Unknown));
    // Selected last, when the entry for an unknown value is in the list too; before that, such a
    // value would fall back to the first entry.
    selectProfileItem(m_qualification, int(m_profile.qualification));
}

void MemberProfileFields::setProfile(const StationMemberUpsert &profile)
{
    // Must come first: the switches below may report their change while they are being set, and
    // their handlers compare with m_profile. The two duration fields are left alone, so a change
    // elsewhere in the form does not overwrite hours that are still being typed.
    m_profile = profile;
    selectProfileItem(m_qualification, int(profile.qualification));
    selectProfileItem(m_employmentLaw, int(profile.employmentLaw));
    if (m_nschg->isChecked() != profile.nschgEligible)
        m_nschg->setChecked(profile.nschgEligible);
    for (qsizetype i = 0; i < m_protections.size(); ++i) {
        const ProtectionFlag &flag = kProtectionFlags.at(size_t(i));
        SwitchRow *row = m_protections.at(i);
        // The titles follow the gender, so choosing another one in the form renames the youth
        // switch at once.
        row->setTitle(flag.title(profile.gender));
        if (row->isChecked() != flag.read(profile))
            row->setChecked(flag.read(profile));
    }
}

// Finds the switch by the key of its table entry, such as "youth"; an unlisted key gives nullptr.
SwitchRow *MemberProfileFields::protectionSwitch(QStringView key) const
{
    for (qsizetype i = 0; i < m_protections.size(); ++i) {
        if (kProtectionFlags.at(size_t(i)).key == key)
            return m_protections.at(i);
    }
    return nullptr;
}

// Works on its own copy, so neither the caller's profile nor m_profile changes. This is the one
// way typed hours get into a request.
StationMemberUpsert MemberProfileFields::withTypedDurations(StationMemberUpsert profile) const
{
    // Weekly hours are mandatory, so text that gives no value keeps the minutes already in the
    // profile. With 2400 stored, "38:30" sends 2310 and an empty field still sends 2400.
    if (const std::optional<qint64> weekly = typedProfileMinutes(m_weekly->text()))
        profile.weeklyMinutes = *weekly;
    // Assigned even without a value, unlike the weekly hours: emptying the field is how a limit is
    // removed.
    profile.maxDailyMinutes = typedProfileMinutes(m_daily->text());
    return profile;
}

// Each check is tied to the frame of its field. Nothing is validated here; the checks run when the
// form asks the validation for a result.
void MemberProfileFields::addChecks(ValidateOnSubmit *validation) const
{
    validation->addField(m_weekly->frame(), [weekly = m_weekly] { return weekly->validate(); });
    validation->addField(m_daily->frame(), [daily = m_daily] { return daily->validate(); });
}

void MemberProfileFields::bindFieldErrors(GuardedAction *action) const
{
    // The names on the left are those of the request's fields, so an error reported for one of
    // them can be shown at the matching frame.
    action->bindField(u"weeklyMinutes"_s, m_weekly->frame());
    action->bindField(u"qualification"_s, m_qualificationFrame);
    action->bindField(u"employmentLaw"_s, m_employmentLawFrame);
    action->bindField(u"maxDailyMinutes"_s, m_daily->frame());
}

MemberProfileFields *memberProfileFields(const StationMemberUpsert &profile,
                                         std::function<void(const StationMemberUpsert &)> onChanged,
                                         std::function<void()> onWeeklyChanged, QWidget *parent)
{
    return new MemberProfileFields(profile, std::move(onChanged), std::move(onWeeklyChanged), parent);
}

// --- The role choice

StationRoleChoice::StationRoleChoice(QString key, StationRole role, std::optional<Gender> gender,
                                     std::function<void(StationRole)> onChosen, QWidget *parent)
    : QWidget(parent)
{
    // The choice shows a role and reports the one picked; keeping it is up to the owner, which
    // answers with setProfile.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    // Labelled as the gender choice above it is.
    QLabel *label = plainLabel(u"Rolle auf der Station"_s, this, DesignTokens::of(this).textPrimary());
    label->setFont(DesignTokens::of(this).textStyle(TextRole::LabelLarge).font(label->font()));
    column->addWidget(label);
    m_choice = new SegmentedChoice(
        std::move(key),
        {{enumWire(StationRole::StationAdmin), stationRoleLabel(StationRole::StationAdmin, gender), Icon::Shield},
         {enumWire(StationRole::Employee), stationRoleLabel(StationRole::Employee, gender), Icon::Person}},
        enumWire(role),
        [onChosen = std::move(onChosen)](const QString &wire) {
            // The segments speak in wire strings. Whatever is not the administrator's string
            // becomes Employee, so a third segment would need its own case here.
            if (onChosen)
                onChosen(wire == enumWire(StationRole::StationAdmin) ? StationRole::StationAdmin : StationRole::Employee);
        },
        SegmentedChoice::Width::Compact, this);
    m_choice->setAccessibleName(u"Rolle auf der Station"_s);
    column->addWidget(m_choice);
}

// Shows the given state after any change of the profile. The gender matters because it changes the
// text of the employee segment.
void StationRoleChoice::setProfile(StationRole role, std::optional<Gender> gender)
{
    m_choice->setSelected(enumWire(role));
    if (QAbstractButton *employee = m_choice->segment(enumWire(StationRole::Employee)))
        employee->setText(stationRoleLabel(StationRole::Employee, gender));
}

// --- The form

MemberProfileForm::MemberProfileForm(ProviderScope &scope, qint64 organizationId, qint64 stationId,
                                     std::optional<StationMemberDto> member, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_stationId(stationId),
      m_member(std::move(member))
{
    setObjectName(m_member ? u"member-form-"_s + QString::number(m_member->userId) : u"add-member-form"_s);
    // A new member starts from the defaults of the request type, an existing one from the values
    // last loaded.
    m_profile = m_member ? StationMemberUpsert::fromMember(*m_member) : StationMemberUpsert{};
    // An existing member counts as chosen from the start, so request and save read the user id
    // from the same field in both modes.
    if (m_member)
        m_chosenUserId = m_member->userId;

    m_validation = new ValidateOnSubmit(this);
    m_errorLine = new ErrorLine(ErrorLine::Look::Form, this);
    m_errorLine->setObjectName(u"member-form-error"_s);

    // buildHeader creates the candidate box and its frame for a new member, or name and subline
    // for an existing one. The pointers of the other mode stay null, and later code relies on that
    // to tell which controls there are. It reads m_member, so that must be set by now.
    QList<QWidget *> parts{buildHeader()};
    auto *panel = new QWidget(this);
    m_panelSlot = new QVBoxLayout(panel);
    m_panelSlot->setContentsMargins(0, 0, 0, 0);
    // The account or login code panel is about an existing person, so the form for a new one does
    // not lay it out. The same goes for the gender and the remove button.
    if (!isNew())
        parts.append(panel);
    parts.append(m_errorLine);
    if (!isNew()) {
        m_gender = new GenderSelector(
            m_profile.gender,
            [this](std::optional<Gender> gender) { changeProfile(m_profile.copyWith({.gender = gender})); },
            u"Optional – bestimmt nur die Anrede in Texten über die Person."_s, this);
        m_gender->setObjectName(u"member-gender"_s);
        parts.append(m_gender);
    }
    m_role = new StationRoleChoice(u"member-station-role"_s, m_profile.role, m_profile.gender,
                                   [this](StationRole role) { changeProfile(m_profile.copyWith({.role = role})); }, this);
    parts.append(m_role);
    auto *notice = new QWidget(this);
    m_noticeSlot = new QVBoxLayout(notice);
    m_noticeSlot->setContentsMargins(0, 0, 0, 0);
    parts.append(notice);
    // No weekly callback is needed: the form listens to the field's text itself further down, to
    // keep the unsaved state up to date.
    m_fields = memberProfileFields(
        m_profile, [this](const StationMemberUpsert &changed) { changeProfile(changed); }, {}, this);
    parts.append(m_fields);

    QList<QWidget *> actions;
    if (!isNew()) {
        const DesignTokens &tokens = DesignTokens::of(this);
        m_removeButton = linkButton(u"Von der Station entfernen"_s, this, tokens.scheme().error);
        m_removeButton->setObjectName(u"remove-station-member"_s);
        m_removeButton->setMinimumHeight(DesignTokens::kControlHeight);
        m_removeButton->setIcon(tintedIcon(Icon::PersonRemove, tokens.scheme().error, tokens.textDisabled()));
        connect(m_removeButton, &QPushButton::clicked, this, &MemberProfileForm::remove);
        actions.append(m_removeButton);
    }
    m_saveButton = new BusyButton(isNew() ? u"Hinzufügen"_s : u"Speichern"_s, std::nullopt, this);
    m_saveButton->setObjectName(u"save-station-member"_s);
    m_saveButton->setAction([this] { save(); });
    actions.append(m_saveButton);

    // Comes after the buttons and the error line because it takes them. The remove button is
    // handed over too, since saving and removing run through this one action and must not overlap.
    m_action = new GuardedAction(this, m_saveButton, m_errorLine, m_removeButton ? QList<QWidget *>{m_removeButton}
                                                                                 : QList<QWidget *>{});
    if (m_candidateFrame) {
        m_action->bindField(u"userId"_s, m_candidateFrame);
        // Needed only when a person has to be picked. The check reads m_chosenUserId and not the
        // box, so it also fails when a chosen person has since dropped out of the candidates.
        m_validation->addField(m_candidateFrame, [this]() -> std::optional<QString> {
            if (!m_chosenUserId)
                return u"Bitte eine Person auswählen."_s;
            return std::nullopt;
        });
    }
    m_fields->bindFieldErrors(m_action);
    m_fields->addChecks(m_validation);

    auto *pane = new FormPane(parts, actions, kProfileFormWidth, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pane);

    // Each new state of the station list refreshes what depends on it. m_profile is left out on
    // purpose, so a reload does not undo unsaved edits.
    watchProvider(this, m_scope, stationMembersProvider(m_stationId),
                  [this](const AsyncValue<QList<StationMemberDto>> &members) {
                      // A state without a value counts as an empty list.
                      m_stationMembers = members.hasValue() ? members.value() : QList<StationMemberDto>{};
                      if (m_member) {
                          const auto found = std::find_if(m_stationMembers.cbegin(), m_stationMembers.cend(),
                                                          [this](const StationMemberDto &m) {
                                                              return m.userId == m_member->userId;
                                                          });
                          // If the member is no longer in the list, the last known data stay, so
                          // header and panel never lose the person they show.
                          if (found != m_stationMembers.cend())
                              m_member = *found;
                      }
                      refreshHeader();
                      refreshPanel();
                      refreshNotice();
                      refreshCandidates();
                  });
    if (isNew()) {
        // The candidates come from two lists, the organisation's members minus the station's. The
        // two can arrive in any order, and each arrival computes the candidates anew.
        watchProvider(this, m_scope, orgMembersProvider(m_organizationId),
                      [this](const AsyncValue<QList<MemberDto>> &members) { showOrgMembers(members); });
    }
    refreshNotice();

    // Unsaved changes are held in the one leave guard, so every way out asks.
    m_guard = m_scope.read(adminLeaveGuardProvider);
    // The baseline is built by request() like every later comparison, after the fields hold their
    // first texts. Anything request() sets by itself, such as active, is therefore in both and
    // does not make a freshly opened form look changed.
    m_savedBody = request().toJson().dump();
    // Typed hours bypass changeProfile, so the two fields have to report their changes on their
    // own.
    for (DurationFormField *field : {m_fields->weeklyField(), m_fields->dailyField()})
        connect(field->lineEdit(), &QLineEdit::textChanged, this, &MemberProfileForm::refreshDirty);
}

// Compares what would be sent, not what is on screen. Writing "40" where "40:00" stood gives 2400
// minutes both times and is no change, and setting a switch back to its old state clears the mark
// again.
bool MemberProfileForm::isDirty() const
{
    return request().toJson().dump() != m_savedBody;
}

void MemberProfileForm::refreshDirty()
{
    // The guard is fetched at the end of the constructor; a refresh that happens earlier is
    // skipped here, when there is no baseline to compare with yet.
    if (m_guard)
        m_guard->markObject(this, isDirty());
}

void MemberProfileForm::markSaved()
{
    m_savedBody = request().toJson().dump();
    refreshDirty();
}

// Lets the page ask before it goes back while this form has unsaved changes. The page keeps the
// callback and may outlive the form, or be gone itself once the question is answered, hence the
// two guarded pointers.
void MemberProfileForm::guardPage(DetailPage *page)
{
    if (!page)
        return;
    const QPointer<MemberProfileForm> self(this);
    const QPointer<DetailPage> shown(page);
    page->setBackGuard([self, shown] {
        // False lets the page go back as usual: there is no form any more, or nothing in it is
        // marked as unsaved.
        if (!self || !self->m_guard || !self->m_guard->isMarked(self))
            return false;
        runReported(self, [self, shown]() -> QCoro::Task<void> {
            // The local copy keeps the guard alive while the dialog is open, even if the form is
            // destroyed meanwhile. After the wait only the page is used, and only if it still
            // exists.
            const std::shared_ptr<AdminLeaveGuard> guard = self->m_guard;
            const bool leave = co_await guard->confirmLeave(shown, self);
            if (leave && shown)
                shown->dismiss();
        });
        // True holds the page back for now, since the answer comes later; on a yes, the task above
        // closes the page itself.
        return true;
    });
}

QWidget *MemberProfileForm::buildHeader()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *box = new QWidget(this);
    if (isNew()) {
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceM);
        QLabel *heading = plainLabel(u"Mitglied hinzufügen"_s, box, tokens.textPrimary());
        heading->setFont(tokens.textStyle(TextRole::TitleMedium).withWeight(QFont::Bold).font(heading->font()));
        column->addWidget(heading);
        m_candidates = profileChoice(u"member-candidate"_s, box);
        m_candidates->setPlaceholderText(u"Person auswählen"_s);
        m_candidates->setMaxVisibleItems(kCandidateMenuRows);
        m_candidateFrame = new FieldFrame(u"Person"_s, m_candidates,
                                          u"Aktive Mitglieder der Organisation, die noch nicht auf der Station sind."_s,
                                          nullptr, box);
        // Only a pick by the user gets here. When refreshCandidates refills the box, it sets
        // m_chosenUserId itself.
        connect(m_candidates, &QComboBox::activated, this, [this](int index) {
            if (index >= 0)
                m_chosenUserId = m_candidates->itemData(index).toLongLong();
            refreshDirty();
        });
        column->addWidget(m_candidateFrame);
        auto *states = new QWidget(box);
        m_candidateSlot = new QVBoxLayout(states);
        m_candidateSlot->setContentsMargins(0, 0, 0, 0);
        column->addWidget(states);
        // The box stays hidden behind a placeholder until the organisation's members have loaded;
        // showOrgMembers or refreshCandidates then replaces the placeholder.
        m_candidateFrame->hide();
        ContentSlot(m_candidateSlot).replace(new SkeletonForm(1, 0, {}, states));
        return box;
    }
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(new AvatarInitials(m_member->displayName, kProfileAvatarSize, std::nullopt, false, box), 0,
                   Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    m_name = plainLabel(QString(), box, tokens.textPrimary());
    m_name->setObjectName(u"member-form-name"_s);
    m_name->setFont(tokens.textStyle(TextRole::TitleMedium).withWeight(QFont::Bold).font(m_name->font()));
    texts->addWidget(m_name);
    m_subline = plainLabel(QString(), box, DesignTokens::of(box).textSecondary());
    m_subline->setObjectName(u"member-form-subline"_s);
    texts->addWidget(m_subline);
    row->addLayout(texts, 1);
    // Fills name and subline from the member handed in, so they are not empty until the station
    // list arrives.
    refreshHeader();
    return box;
}

void MemberProfileForm::refreshHeader()
{
    // m_name exists only in the form for an existing member.
    if (!m_member || !m_name)
        return;
    m_name->setText(m_member->displayName);
    QStringList parts;
    // The e-mail stands in the subline only for a member without an account status. Such a member
    // in the first place of the wheel reads as the address, a dot and "Position 1 im Rad".
    if (m_member->email && !m_member->email->isEmpty() && !m_member->accountStatus)
        parts << *m_member->email;
    parts << wheelPositionText(*m_member);
    m_subline->setText(parts.join(u" · "_s));
}

void MemberProfileForm::refreshPanel()
{
    // The account status decides between two panels in one slot: the account panel if there is
    // one, else the login code panel. At most one of the two pointers is set, and a panel of the
    // right kind is updated in place instead of being rebuilt.
    if (!m_member)
        return;
    // An employee account keeps its panel (and its last sign-in link) across reloads.
    if (m_member->accountStatus) {
        if (m_accountPanel) {
            m_accountPanel->setMember(*m_member);
            return;
        }
        // The other panel leaves the slot with the replace below, so its pointer must not be used
        // again. If the account status goes away later, a new login code panel is built.
        m_codePanel = nullptr;
        m_accountPanel = new AccountPanel(m_scope, m_organizationId, m_stationId, *m_member);
        // The panel can rebuild its content by itself; its new widgets then have to be put in
        // their place in the Tab order again.
        connect(m_accountPanel, &AccountPanel::rebuilt, this, &MemberProfileForm::queueTabOrder);
        ContentSlot(m_panelSlot).replace(m_accountPanel);
        queueTabOrder();
        return;
    }
    m_accountPanel = nullptr;
    if (m_codePanel) {
        m_codePanel->setMember(*m_member);
    } else {
        m_codePanel = new LoginCodeMemberPanel(m_scope, m_organizationId, m_stationId, *m_member);
        ContentSlot(m_panelSlot).replace(m_codePanel);
    }
    queueTabOrder();
}

void MemberProfileForm::queueTabOrder()
{
    // Queued, so the order is set after the current change has finished and the panel's widgets
    // exist. A call still waiting when the form is destroyed is dropped by Qt.
    QMetaObject::invokeMethod(this, &MemberProfileForm::fixTabOrder, Qt::QueuedConnection);
}

// The panel is built after the fields below it: Tab goes through the form top to bottom.
void MemberProfileForm::fixTabOrder()
{
    // First collects the widgets that take Tab focus, part by part from top to bottom, then links
    // them in that order. Suppose the window goes search, role, fields, save, panel: the list is
    // panel, role, fields, save. The first of them met in the window is role, the widget before it
    // is search, so panel is moved behind search and the rest follow it.
    QList<QWidget *> chain;
    const auto add = [&chain](QWidget *root) {
        if (!root)
            return;
        if (root->focusPolicy() & Qt::TabFocus)
            chain << root;
        // A popup among the children (a combo box's list) is a window of its own: no Tab stop of the form.
        for (QWidget *widget : root->findChildren<QWidget *>()) {
            // Labels are left out too, although one with selectable text or links can take focus.
            if ((widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<QLabel *>(widget)
                && widget->window() == root->window())
                chain << widget;
        }
    };
    add(m_candidateFrame);
    add(m_panelSlot->parentWidget());
    add(m_gender);
    add(m_role);
    add(m_fields);
    add(m_removeButton);
    add(m_saveButton);
    if (chain.isEmpty())
        return;
    // The chain starts where the first of its widgets stands now, after the
    // focusable widget before it (setTabOrder moves only the second, and
    // only between widgets that take focus).
    QWidget *head = nextInFocusChain();
    // The focus chain is a ring, so coming back to the form means that none of the collected
    // widgets was found.
    while (head != this && !chain.contains(head))
        head = head->nextInFocusChain();
    if (head != this && head != chain.first()) {
        QWidget *before = head->previousInFocusChain();
        // Walks backwards past widgets that take no focus and past those about to be moved, to
        // find a fixed point outside the list. Coming round to head again means there is none, and
        // the start is left where it is.
        while (before != head && (before->focusPolicy() == Qt::NoFocus || chain.contains(before)))
            before = before->previousInFocusChain();
        if (before != head)
            QWidget::setTabOrder(before, chain.first());
    }
    // Has to run from front to back: each call places the second widget right behind the first, so
    // the first must already stand where it belongs.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// The station's administrators as loaded, without the person being edited; for a new member nobody
// is left out.
QList<StationMemberDto> MemberProfileForm::otherAdmins() const
{
    QList<StationMemberDto> admins;
    for (const StationMemberDto &member : m_stationMembers) {
        if (member.role == StationRole::StationAdmin && (!m_member || member.userId != m_member->userId))
            admins.append(member);
    }
    return admins;
}

void MemberProfileForm::refreshNotice()
{
    // Compares the role chosen in the form with the list as loaded. If the only administrator is
    // switched to employee, others is 0 and the warning appears; if administrator is chosen while
    // two others exist, the info speaks of "2 Admins". Both only inform and do not block saving.
    const qsizetype others = otherAdmins().size();
    // The member's role as loaded decides, not the one being chosen.
    const bool isAdminNow = m_member && m_member->role == StationRole::StationAdmin;
    ContentSlot slot(m_noticeSlot);
    // All three conditions are needed: without isAdminNow, a plain employee on a station that has
    // no administrator would get the warning although saving changes nothing about that.
    if (m_profile.role == StationRole::Employee && others == 0 && isAdminNow) {
        auto *warning = new NoticeBox(u"Die Station hätte danach keinen Stations-Admin. Pro Station ist ein Admin "
                                      u"vorgesehen – du kannst trotzdem speichern."_s,
                                      NoticeTone::Warning);
        warning->setObjectName(u"no-admin-warning"_s);
        slot.replace(warning);
        return;
    }
    if (m_profile.role == StationRole::StationAdmin && others > 0) {
        const QString count = others == 1 ? u"einen Admin"_s : QString::number(others) + u" Admins"_s;
        auto *info = new NoticeBox(u"Die Station hat bereits "_s + count
                                       + u". Vorgesehen ist einer pro Station; mehrere sind möglich."_s,
                                   NoticeTone::Info);
        info->setObjectName(u"admin-count-info"_s);
        slot.replace(info);
        return;
    }
    // Neither case applies, so a notice from an earlier choice has to go.
    slot.clear();
}

void MemberProfileForm::showOrgMembers(const AsyncValue<QList<MemberDto>> &members)
{
    if (members.hasValue()) {
        m_orgMembers = members.value();
    } else if (members.hasError()) {
        // Forgets the old list, so a later change of the station list cannot put candidates in
        // place of the error: refreshCandidates stops without a list.
        m_orgMembers.reset();
        m_candidateFrame->hide();
        auto *failure = new NoticeBox(describeError(members.error()), NoticeTone::Violation);
        failure->setObjectName(u"member-candidates-error"_s);
        ContentSlot(m_candidateSlot).replace(failure);
        return;
    }
    // Reached with a new list, and also while loading. In that case the list from before is used,
    // or, if there is none yet, the placeholder stays.
    refreshCandidates();
}

void MemberProfileForm::refreshCandidates()
{
    if (!isNew() || !m_orgMembers)
        return;
    QList<MemberDto> candidates;
    // A candidate is a member of the organisation who is not pending and not yet on this station.
    // The user id decides, not the name.
    for (const MemberDto &member : *m_orgMembers) {
        const bool onStation = std::any_of(m_stationMembers.cbegin(), m_stationMembers.cend(),
                                           [&](const StationMemberDto &m) { return m.userId == member.userId; });
        if (!isPendingMember(member) && !onStation)
            candidates.append(member);
    }
    if (candidates.isEmpty()) {
        m_candidateFrame->hide();
        auto *none = new NoticeBox(u"Alle aktiven Mitglieder der Organisation sind bereits auf dieser Station. Neue "
                                   u"Kollegen bekommen einen persönlichen Login-Code (Stationsteam › Login-Codes)."_s,
                                   NoticeTone::Warning);
        none->setObjectName(u"member-no-candidates"_s);
        ContentSlot(m_candidateSlot).replace(none);
        return;
    }
    ContentSlot(m_candidateSlot).clear();
    // The chosen person stays chosen while still a candidate.
    const std::optional<qint64> chosen = m_chosenUserId;
    // Clearing drops the box's selection but does not touch m_chosenUserId, as only a pick by the
    // user writes that; the selection is restored below.
    m_candidates->clear();
    for (const MemberDto &member : candidates) {
        QString text = member.displayName;
        if (member.email && !member.email->isEmpty())
            text += u" · "_s + *member.email;
        m_candidates->addItem(text, member.userId);
    }
    const int index = chosen ? m_candidates->findData(*chosen) : -1;
    // Set in any case, also to -1: then the box shows its placeholder text and no person is
    // selected without the user having picked one.
    m_candidates->setCurrentIndex(index);
    // A person who is no longer a candidate is also dropped as the choice, so that the form asks
    // for a person again instead of sending an id the box does not show.
    m_chosenUserId = index >= 0 ? chosen : std::nullopt;
    m_candidateFrame->show();
    refreshDirty();
}

// Every change except typed hours comes through here, whichever control it began in. The profile
// is stored first because the notice and the unsaved check read it; then all controls are brought
// in line, the one that reported the change included.
void MemberProfileForm::changeProfile(const StationMemberUpsert &profile)
{
    m_profile = profile;
    m_fields->setProfile(profile);
    m_role->setProfile(profile.role, profile.gender);
    // A new member has no gender control. The comparison avoids setting a value already shown,
    // which is the case when the change came from that very control.
    if (m_gender && m_gender->current() != profile.gender)
        m_gender->setCurrent(profile.gender);
    refreshNotice();
    refreshDirty();
}

// Joins the three places the data live in: the profile, the two duration texts and the chosen
// person. Saving and the unsaved check both use it, so whatever is added here counts for both.
StationMemberUpsert MemberProfileForm::request() const
{
    StationMemberUpsert body = m_fields->withTypedDurations(m_profile);
    body.userId = m_chosenUserId;
    // Saving puts the member on duty: an inactive one is made active again.
    body.active = true;
    return body;
}

void MemberProfileForm::save()
{
    // The order matters: while an action runs, a second click does not even start the checks. The
    // last condition guards the id that goes into the body.
    if (m_action->isBusy() || !m_validation->validateForm() || !m_chosenUserId)
        return;
    // Everything the task needs is copied before it starts. It holds no pointer to the form and
    // can finish after the form has been closed.
    const StationMemberUpsert body = request();
    const auto commands = m_scope.read(adminCommandsProvider);
    const qint64 stationId = m_stationId;
    const std::optional<qint64> memberId = m_member ? std::optional(m_member->userId) : std::nullopt;
    // Carries the server's answer from the task to the success callback; both share it, since the
    // task itself returns nothing.
    auto saved = std::make_shared<StationMemberDto>();
    QPointer<MemberProfileForm> self(this);
    m_action->run(
        [commands, stationId, memberId, body, saved]() -> QCoro::Task<void> {
            // An existing member is updated under the id from when save was called; without one,
            // the person is added to the station.
            if (memberId)
                *saved = co_await commands->updateStationMember(stationId, *memberId, body);
            else
                *saved = co_await commands->addStationMember(stationId, body);
        },
        [self, saved, added = !memberId] {
            if (!self)
                return;
            // Before m_onSaved, so that a handler which leaves the page finds no unsaved mark and
            // no question is asked.
            self->markSaved();
            showInfoSnackBar(self, added ? saved->displayName + u" ist jetzt auf der Station (Ende des Rads)."_s
                                         : u"Profil von "_s + saved->displayName + u" gespeichert."_s);
            if (self->m_onSaved)
                self->m_onSaved(*saved);
        });
}

void MemberProfileForm::remove()
{
    if (!m_member || m_action->isBusy())
        return;
    // A copy, because a reload can replace m_member while the dialog is open; question, request
    // and message then all speak of the same person.
    const StationMemberDto member = *m_member;
    // The role as loaded counts, not one chosen but not saved: it is the station's present
    // administrator who would go.
    const bool lastAdmin = member.role == StationRole::StationAdmin && otherAdmins().isEmpty();
    QString message = u"Die Person verschwindet aus dem Rad und aus künftigen Plänen dieser Station. Sie bleibt Mitglied "
                      u"der Organisation; bestehende Einträge und Konten bleiben erhalten."_s;
    if (lastAdmin)
        message += u"\n\nAchtung: Die Station hat danach keinen Stations-Admin mehr."_s;
    QPointer<MemberProfileForm> self(this);
    runReported(this, [self, member, message]() -> QCoro::Task<void> {
        const bool confirmed = co_await awaitConfirmDialog(self, member.displayName + u" von der Station entfernen?"_s,
                                                           message, u"Entfernen"_s, {.destructive = true});
        // The form may have been closed while the dialog was waiting, so it is checked again
        // before it is used.
        if (!confirmed || !self)
            co_return;
        const auto commands = self->m_scope.read(adminCommandsProvider);
        self->m_action->run(
            [commands, stationId = self->m_stationId, userId = member.userId]() -> QCoro::Task<void> {
                co_await commands->removeStationMember(stationId, userId);
            },
            [self, name = member.displayName] {
                if (!self)
                    return;
                // Edits to a removed member have no further use. The mark is cleared directly,
                // since the fields still differ from the baseline, and before m_onRemoved, so that
                // leaving the page then asks nothing.
                if (self->m_guard)
                    self->m_guard->markObject(self, false);
                showInfoSnackBar(self, name + u" wurde von der Station entfernt."_s);
                if (self->m_onRemoved)
                    self->m_onRemoved();
            });
    });
}
