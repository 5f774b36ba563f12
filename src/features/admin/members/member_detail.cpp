/*
 * Shows one member of an organisation, picked by user id out of the whole member list. showMember
 * builds the content and copies the role and name into m_role and m_name, which changeRole and
 * remove rely on later. Both of these ask first, send their command from a coroutine and report
 * the outcome in a snack bar. A QPointer to the widget is checked after each wait, since the
 * widget can be destroyed meanwhile. m_role is written from the list alone, so mirrorRole can
 * restore the choice after a cancelled or failed change.
 */
#include "features/admin/members/member_detail.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/members/members_section.h"
#include "features/admin/members/org_admin_follow.h"
#include "features/admin/widgets/tag_chip.h"

#include "core/format/formatters.h"
#include "core/models/organization_models.h"
#include "core/models/wire_enum.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_pane.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/theme/text_color.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Without a session the answer is false, so the question then speaks of the member by name.
bool isSignedInUser(ProviderScope &scope, qint64 userId)
{
    const std::optional<Session> session = scope.read(sessionProvider);
    return session && session->user.id == userId;
}

} // namespace

// Picks one of three texts. The promotion is tested first, so itself matters just for a
// withdrawal: OrgAdmin with itself true still gives the promotion text with destructive false,
// while both withdrawals set destructive.
RoleChangeQuestion roleChangeQuestion(const QString &displayName, OrgRole newRole, bool itself)
{
    if (newRole == OrgRole::OrgAdmin) {
        return {u"Zum Organisations-Admin machen?"_s,
                displayName + u" darf danach Stationen, Mitglieder, Kontoarten und das Regelwerk verwalten."_s,
                u"Zum Admin machen"_s, false};
    }
    if (itself) {
        return {u"Admin-Rechte entziehen?"_s,
                u"Du entziehst dir selbst die Rechte als Organisations-Admin. Das kann nur ein anderer Admin "
                "rückgängig machen."_s,
                u"Rechte entziehen"_s, true};
    }
    return {u"Admin-Rechte entziehen?"_s,
            displayName + u" verliert die Rechte als Organisations-Admin. Stationsrollen bleiben erhalten."_s,
            u"Rechte entziehen"_s, true};
}

MemberDetail::MemberDetail(ProviderScope &scope, qint64 organizationId, qint64 userId,
                           std::function<void()> onRemoved, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_userId(userId),
      m_onRemoved(std::move(onRemoved))
{
    setObjectName(u"member-detail-"_s + QString::number(userId));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // showMember reads m_admin for its controls. The address of that field goes to
    // followWithOrgAdminRight below, so the flag has to live in the object and not in a local of
    // this constructor.
    auto *view = new AsyncValueView<QList<MemberDto>>(
        [this](const QList<MemberDto> &members, QWidget *) { return showMember(members); },
        [this, organizationId] {
            m_scope.invalidate(orgMembersProvider(organizationId));
        },
        this);
    view->setLoadingLabel(u"Mitglied wird geladen"_s);
    column->addWidget(view);
    // The right to change decides the controls, the list the member.
    followWithOrgAdminRight(this, scope, orgMembersProvider(organizationId), view, &m_admin);
}

QWidget *MemberDetail::showMember(const QList<MemberDto> &members)
{
    const auto found = std::find_if(members.cbegin(), members.cend(),
                                    [this](const MemberDto &member) { return member.userId == m_userId; });
    // A QPointer turns null only when its widget is destroyed, and the earlier content may still
    // exist here. Clearing it first keeps mirrorRole away from an old choice on the paths that
    // build none: the member is gone, or m_admin is false.
    m_roleChoice = nullptr;
    if (found == members.cend()) {
        // An empty m_role turns changeRole and remove into no-ops while the empty state is shown.
        m_role.reset();
        auto *gone = new EmptyState(Icon::PersonOff, u"Kein Mitglied (mehr)"_s);
        gone->setObjectName(u"member-gone"_s);
        return gone;
    }
    const MemberDto &member = *found;
    m_role = member.role;
    m_name = member.displayName;
    const DesignTokens &tokens = DesignTokens::of();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl,
                               DesignTokens::kSpaceXl);
    column->setSpacing(DesignTokens::kSpaceM);

    auto *header = new QHBoxLayout;
    header->setSpacing(DesignTokens::kSpaceL);
    header->addWidget(new AvatarInitials(member.displayName, 56, std::nullopt, false, content), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXs);
    QLabel *name = plainLabel(member.displayName, content);
    name->setObjectName(u"member-name"_s);
    name->setFont(tokens.textStyle(TextRole::TitleLarge).withWeight(700).font(name->font()));
    texts->addWidget(name);
    QLabel *email = plainLabel(member.email.value_or(u"Keine E-Mail-Adresse"_s), content);
    email->setObjectName(u"member-email"_s);
    // Only a real address can be selected for copying, not the text that stands in for a missing
    // one.
    if (member.email)
        email->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    texts->addWidget(email);
    // The date is taken after the conversion to local time: 31 March 23:30 UTC reads as 1 April in
    // a zone two hours ahead.
    QLabel *since = plainLabel(u"Mitglied seit "_s + formatDate(member.joinedAt.toLocalTime().date()), content);
    since->setObjectName(u"member-since"_s);
    since->setFont(DesignTokens::numeric(tokens.textStyle(TextRole::BodySmall)).font(since->font()));
    setTextColor(since, tokens.textSecondary());
    texts->addWidget(since);
    header->addLayout(texts, 1);
    column->addLayout(header);

    column->addWidget(new FormGroupTitle(u"Rolle in der Organisation"_s, {}, content));
    // With the admin right the role is a choice that leads to changeRole; otherwise it is a plain
    // chip, and m_roleChoice stays null.
    if (m_admin) {
        QList<SegmentedOption> options;
        for (const OrgRole role : {OrgRole::OrgAdmin, OrgRole::Member})
            options.append({.wire = enumWire(role), .label = enumLabel(role)});
        m_roleChoice = new SegmentedChoice(u"member-org-role"_s, options, enumWire(member.role),
                                           [this](const QString &wire) {
                                               // Every wire value other than that of OrgAdmin
                                               // counts as Member, which fits as long as the
                                               // options above are just these two roles.
                                               changeRole(wire == enumWire(OrgRole::OrgAdmin) ? OrgRole::OrgAdmin
                                                                                               : OrgRole::Member);
                                           },
                                           SegmentedChoice::Width::Compact, content);
        m_roleChoice->setAccessibleName(u"Rolle in der Organisation"_s);
        column->addWidget(m_roleChoice);
    } else if (member.role == OrgRole::OrgAdmin) {
        column->addWidget(OrgAdminChip::create(content), 0, Qt::AlignLeft);
    } else {
        column->addWidget(tagChip(enumLabel(member.role), std::nullopt, std::nullopt, content), 0, Qt::AlignLeft);
    }

    column->addWidget(new FormGroupTitle(
        u"Stationen"_s, u"Zuordnung, Rolle und Profil je Station werden im Stationsteam verwaltet."_s, content));
    if (member.stations.isEmpty()) {
        auto *notice = new NoticeBox(
            u"Noch keiner Station zugeordnet – ohne Station erscheint die Person in keinem Dienstplan."_s,
            NoticeTone::Warning, {}, std::nullopt, content);
        notice->setObjectName(u"member-no-station"_s);
        column->addWidget(notice);
    } else {
        auto *chips = new QWidget(content);
        chips->setObjectName(u"member-stations"_s);
        auto *flow = new FlowLayout(6, 6, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const StationRoleRef &station : member.stations)
            flow->addWidget(StationRoleChip::create(station, chips));
        column->addWidget(chips);
    }

    if (m_admin) {
        column->addSpacing(DesignTokens::kSpaceL);
        auto *remove = new QPushButton(u"Aus der Organisation entfernen"_s, content);
        remove->setObjectName(u"remove-member"_s);
        // One colour serves icon, text and border. In the style sheet %1 occurs twice and the
        // first arg() fills both places, so the second arg() reaches %2.
        const QColor error = tokens.scheme().error;
        remove->setIcon(tintedIcon(Icon::PersonRemove, error));
        // Own sheet: the red outlined button with its narrower padding.
        remove->setStyleSheet(
            u"QPushButton { color: %1; border: 1px solid %1; border-radius: %2px; padding: 6px 14px; background: white; }"_s
                .arg(error.name())
                .arg(DesignTokens::kRadius));
        connect(remove, &QPushButton::clicked, this, &MemberDetail::remove);
        column->addWidget(remove, 0, Qt::AlignLeft);
    }
    column->addStretch(1);
    return verticalScrollArea(content);
}

void MemberDetail::mirrorRole()
{
    // Does nothing without a choice (no admin right) or without a known role (member gone).
    if (m_roleChoice && m_role)
        m_roleChoice->setSelected(enumWire(*m_role));
}

void MemberDetail::changeRole(OrgRole role)
{
    // There is no role before a list containing the member was shown, nor after the member left
    // it; then there is nothing to compare or change.
    if (!m_role)
        return;
    // The role is already the one in the list: no question and no command, the choice is merely
    // aligned with it.
    if (role == *m_role) {
        mirrorRole();
        return;
    }
    // Name and ids are copied before the first wait. A reload can overwrite m_name while the
    // dialog is open, and the widget itself can go.
    const QString name = m_name;
    const RoleChangeQuestion question = roleChangeQuestion(name, role, isSignedInUser(m_scope, m_userId));
    QPointer<MemberDetail> self(this);
    const qint64 organizationId = m_organizationId;
    const qint64 userId = m_userId;
    runReported(this, [self, question, role, name, organizationId, userId]() -> QCoro::Task<void> {
        const bool confirmed = co_await awaitConfirmDialog(self, question.title, question.message,
                                                           question.confirmLabel, {.destructive = question.destructive});
        // Checked before the answer is looked at, because the cancel path also calls a method of
        // the widget.
        if (!self)
            co_return;
        if (!confirmed) {
            self->mirrorRole();
            co_return;
        }
        const auto commands = self->m_scope.read(adminCommandsProvider);
        // The exception is kept instead of being handled in the catch block, so that the one check
        // of self below covers success and failure alike.
        std::exception_ptr failure;
        try {
            (void)co_await commands->updateMemberRole(organizationId, userId, role);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            showErrorSnackBar(self, failure);
            self->mirrorRole();
            co_return;
        }
        // Success leaves m_role untouched; the new role shows when showMember next runs with a
        // list that carries it.
        showInfoSnackBar(self, name + u": "_s + enumLabel(role) + u'.');
    });
}

// Follows the same course as changeRole: copy the data, ask, send the command, report. On success
// it also tells the owner through m_onRemoved.
void MemberDetail::remove()
{
    if (!m_role)
        return;
    const QString name = m_name;
    QPointer<MemberDetail> self(this);
    const qint64 organizationId = m_organizationId;
    const qint64 userId = m_userId;
    runReported(this, [self, name, organizationId, userId]() -> QCoro::Task<void> {
        const bool confirmed = co_await awaitConfirmDialog(
            self, u"Aus der Organisation entfernen?"_s,
            name + u" verliert den Zugang zur Organisation und wird aus allen Stationen (und deren Rad) entfernt. "
                   "Bereits geplante Dienste und Kontobuchungen bleiben erhalten."_s,
            u"Entfernen"_s, {.destructive = true});
        // A cancel needs no further step here: unlike the role choice, the button has no state to
        // put back.
        if (!confirmed || !self)
            co_return;
        const auto commands = self->m_scope.read(adminCommandsProvider);
        std::exception_ptr failure;
        try {
            co_await commands->removeMember(organizationId, userId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // After a failure the owner isn't called, so the member stays selected or its page stays
        // open.
        if (failure) {
            showErrorSnackBar(self, failure);
            co_return;
        }
        // The message comes before the callback, since the owner may use the callback to close the
        // page or replace this widget. Nothing touches self after it.
        showInfoSnackBar(self, name + u" wurde entfernt."_s);
        if (self->m_onRemoved)
            self->m_onRemoved();
    });
}
