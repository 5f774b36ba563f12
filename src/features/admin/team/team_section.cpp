/*
 * Shows a station's members as a list of tiles and opens a form for the one tapped, beside the
 * list when wide and on a pushed page when narrow. Changes of data or of the section's own state
 * end in refresh(), which has buildList make header, tiles and batch bar anew from m_opened,
 * m_highlighted and m_batch. The detail pane is not part of that rebuild: it is replaced when
 * something else is opened or detailKey() changes, so typed text outlives a reload. While m_batch
 * holds a set, taps select people for login codes instead.
 */
#include "features/admin/team/team_section.h"

#include "core/widgets/accessibility.h"
#include "core/format/formatters.h"
#include "core/models/organization_models.h"
#include "core/models/wire_enum.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/theme/text_color.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/admin_leave_guard.h"
#include "features/admin/admin_providers.h"
#include "features/admin/login_codes/login_code_actions.h"
#include "features/admin/login_codes/login_code_sheet.h"
#include "features/admin/login_codes/login_codes_overview.h"
#include "features/admin/login_codes/member_login_code_actions.h"
#include "features/admin/login_codes/personal_invite_form.h"
#include "features/admin/team/account_panel.h"
#include "features/admin/team/employee_create_form.h"
#include "features/admin/team/member_profile_form.h"
#include "features/admin/team/team_focus.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"
#include "features/admin/widgets/tag_chip.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMasterWidth = 380;
constexpr int kAvatarSize = 36;
constexpr int kMarkerSize = 18;
constexpr int kEmptyHeight = 260;
// Share of the viewport height left above a revealed tile: at 600 px its top comes to rest 180 px
// down, if the scroll range allows it.
constexpr qreal kRevealAlignment = 0.3;
// QColor::fromRgba reads the top byte of these colours as alpha, so the leading FF is needed: with
// 00 there, a fill would be invisible.
constexpr QRgb kTileBorder = 0xFFE4EAF0;
constexpr QRgb kTileSelected = 0xFFE6F0FC;
constexpr QRgb kPositionGrey = 0xFF5B6B7B;
constexpr QRgb kActivityGrey = 0xFF7C8FA3;
constexpr QRgb kMarkerAmber = 0xFFF0A020;

// One set for all sections; takeFocus and reveal read it when they need it, so a change also
// applies to the next retry of a reveal under way.
TeamFocusTimings g_timings;

QString codesCreatedTitle(qsizetype count)
{
    return count == 1 ? u"1 Login-Code erstellt"_s : QString::number(count) + u" Login-Codes erstellt"_s;
}

QString createCodesLabel(qsizetype count)
{
    return count == 1 ? u"1 Code erstellen"_s : QString::number(count) + u" Codes erstellen"_s;
}

// Requests the codes, reports the outcome through finish and then shows the sheet. The parameters
// are taken by value because the coroutine still uses them after it suspends; section and scope
// are weak pointers because either may be deleted while the request runs.
QCoro::Task<void> runBatch(QPointer<TeamSection> section, QPointer<ProviderScope> scope, qint64 organizationId,
                           qint64 stationId, QList<qint64> userIds, std::function<void(bool)> finish)
{
    if (!scope)
        co_return;
    const auto actions = scope->read(loginCodeActionsProvider);
    QList<LoginCodeCreatedDto> created;
    try {
        created = co_await actions->createBatch(organizationId, stationId, userIds);
    } catch (...) {
        // The codes may exist; a section that is gone shows nothing.
        if (section) {
            showErrorMessage(section, describeLoginCodeAdminError(std::current_exception()));
            finish(false);
        }
        co_return;
    }
    if (!section || !scope)
        co_return;
    // Called before the sheet is awaited, so that the batch bar does not stay busy during that
    // wait.
    finish(true);
    const QString title = codesCreatedTitle(created.size());
    co_await showLoginCodeSheet(section, *scope, created, organizationId, title);
}

} // namespace

// Collects the markers in a fixed order, which is also the order of the icons in the tile. A
// missing flag counts as not set, so a member without protection data gets an empty list and no
// icons.
QList<ProtectionMarker> protectionMarkers(const StationMemberDto &member)
{
    QList<ProtectionMarker> markers;
    if (member.pregnant.value_or(false))
        markers.append({Icon::PregnantWoman, u"Schwanger (R104)"_s});
    if (member.nursing.value_or(false))
        markers.append({Icon::Stroller, u"Stillend (R104)"_s});
    if (member.youth.value_or(false)) {
        markers.append({Icon::School, member.gender == Gender::Female ? u"Jugendliche (R105)"_s
                                                                        : u"Jugendlicher (R105)"_s});
    }
    if (member.partialRetirement.value_or(false))
        markers.append({Icon::Hourglass, u"Altersteilzeit (R68)"_s});
    if (member.protectedPartTime.value_or(false))
        markers.append({Icon::Shield, u"Geschützte Teilzeit (R67)"_s});
    if (member.noNightShifts.value_or(false))
        markers.append({Icon::Bedtime, u"Keine Nachtdienste (R106)"_s});
    return markers;
}

// Joins the qualification, or a note that it is missing, with the weekly hours and the NSchG mark
// when present. The special cases come before the general label: a female student gets
// "Auszubildende", and an unknown qualification shows qualificationWire as it stands if that is
// set.
QString stationMemberSubtitle(const StationMemberDto &member)
{
    QStringList parts;
    if (!member.qualification)
        parts << u"Qualifikation fehlt"_s;
    else if (*member.qualification == Qualification::Student && member.gender == Gender::Female)
        parts << u"Auszubildende"_s;
    else if (*member.qualification == Qualification::Unknown && member.qualificationWire)
        parts << *member.qualificationWire;
    else
        parts << enumLabel(*member.qualification);
    if (member.weeklyMinutes)
        parts << formatMinutes(*member.weeklyMinutes, {.withUnit = true});
    if (member.nschgEligible.value_or(false))
        parts << u"NSchG"_s;
    return parts.join(u" · "_s);
}

// The stored position counts from 0 and the display from 1: position 0 shows "1", position 4 shows
// "5". Without a position there is a dash.
QString stationMemberWheelText(const StationMemberDto &member)
{
    return member.rotationPosition ? QString::number(*member.rotationPosition + 1) : u"–"_s;
}

// --- StationMemberTile

StationMemberTile::StationMemberTile(const StationMemberDto &member, std::function<void()> onTap, bool selected,
                                     std::optional<bool> chosen, bool issuable, QWidget *parent)
    : QWidget(parent), m_userId(member.userId), m_onTap(std::move(onTap)), m_selected(selected)
{
    // tileOf finds a tile by this exact name, so both places must build it in the same way.
    setObjectName(u"station-member-tile-"_s + QString::number(member.userId));
    setAccessibleName(member.displayName);
    setFocusPolicy(Qt::StrongFocus);
    exposeAsPressable(this);
    setCursor(Qt::PointingHandCursor);
    // The presence of chosen, not its value, tells whether the list is in batch mode; a present
    // false is an unticked box. Outside batch mode the tile is enabled whatever issuable says, in
    // batch mode only for a person who may receive a code.
    const bool enabled = !chosen || issuable;
    setEnabled(enabled);
    const DesignTokens &tokens = DesignTokens::of(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL, DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceM);
    if (chosen) {
        auto *box = new QCheckBox(this);
        box->setObjectName(u"login-code-select-"_s + QString::number(member.userId));
        box->setAccessibleName(u"Auswählen: "_s + member.displayName);
        box->setChecked(*chosen);
        box->setEnabled(issuable);
        // The click has already flipped the box on screen, but the section's set decides: tap()
        // reports the press there, and the rebuilt tile takes its tick from that set.
        connect(box, &QCheckBox::clicked, this, [this] { tap(); });
        row->addWidget(box);
    } else {
        TextStyle small = tokens.textStyle(TextRole::LabelSmall);
        small.tabularFigures = true;
        QLabel *position = plainLabel(stationMemberWheelText(member), this, QColor::fromRgba(kPositionGrey));
        position->setObjectName(u"station-member-position"_s);
        position->setFont(small.font(position->font()));
        position->setMinimumWidth(18);
        position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(position);
    }
    auto *avatar = new AvatarInitials(member.displayName, kAvatarSize, std::nullopt, false, this);
    avatar->setFixedSize(kAvatarSize, kAvatarSize);
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto *text = new QVBoxLayout;
    text->setSpacing(DesignTokens::kSpaceXxs);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(DesignTokens::kSpaceS);
    auto *name = new ElidedTextLabel(member.displayName, this);
    name->setFont(tokens.textStyle(TextRole::TitleSmall).font(name->font()));
    titleRow->addWidget(name, 1);
    if (member.role == StationRole::StationAdmin)
        titleRow->addWidget(tagChip(u"Admin"_s, tokens.scheme().primary, Icon::Shield, this));
    if (member.accountStatus)
        titleRow->addWidget(accountStatusPill(*member.accountStatus, this));
    text->addLayout(titleRow);
    TextStyle subtitleStyle = tokens.textStyle(TextRole::BodySmall);
    subtitleStyle.tabularFigures = true;
    QLabel *subtitle = plainLabel(stationMemberSubtitle(member), this);
    subtitle->setObjectName(u"station-member-subtitle"_s);
    subtitle->setFont(subtitleStyle.font(subtitle->font()));
    setTextColor(subtitle, tokens.textSecondary());
    text->addWidget(subtitle);
    if (member.accountStatus) {
        auto *activity = new ElidedTextLabel(accountActivity(member), this);
        QFont font = activity->font();
        font.setPixelSize(11);
        activity->setFont(font);
        setTextColor(activity, QColor::fromRgba(kActivityGrey));
        text->addWidget(activity);
    }
    if (member.loginCode) {
        text->addWidget(loginCodeStatusChip(member.loginCode->status, member.loginCode->expiresAt,
                                            member.loginCode->redeemedAt, this),
                        0, Qt::AlignLeft);
    }
    row->addLayout(text, 1);
    for (const ProtectionMarker &marker : protectionMarkers(member)) {
        QLabel *icon = iconLabel(marker.icon, QColor::fromRgba(kMarkerAmber), kMarkerSize, this);
        setPlainToolTip(icon, marker.label);
        icon->setAccessibleName(marker.label);
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }
}

// Common end of mouse, keyboard and checkbox presses. The callback may rebuild the list this tile
// belongs to, so the callers do nothing more with the tile afterwards.
void StationMemberTile::tap()
{
    if (isEnabled() && m_onTap)
        m_onTap();
}

void StationMemberTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Painted from back to front: selection fill, separator in the bottom pixel row, then the
    // focus ring, which a later fill would cover.
    if (m_selected)
        painter.fillRect(rect(), QColor::fromRgba(kTileSelected));
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(kTileBorder));
    paintFocusRing(painter, *this, 0);
}

void StationMemberTile::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // A press that is dragged off the tile and released outside does nothing.
    if (rect().contains(event->position().toPoint()))
        tap();
}

void StationMemberTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- TeamSection

void TeamSection::setFocusTimings(TeamFocusTimings timings)
{
    g_timings = timings;
}

TeamSection::TeamSection(ProviderScope &scope, qint64 organizationId, qint64 stationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_stationId(stationId)
{
    setObjectName(u"team-section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_split = new SplitBuilder([this](bool wide) { return build(wide); }, this);
    column->addWidget(m_split);

    // The issuing rule reads the rights and, for a lead, the organisation's members.
    watchProvider(this, m_scope, sessionProvider, [this](const std::optional<Session> &) { refresh(); });
    watchProvider(this, m_scope, orgMembersProvider(m_organizationId),
                  [this](const AsyncValue<QList<MemberDto>> &) { refresh(); });
    // Before the first show a request stays in the provider, and showEvent picks it up.
    watchProvider(this, m_scope, teamMemberFocusProvider, [this](const std::optional<TeamMemberFocus> &) {
        if (m_firstFrameSeen)
            takeFocus();
    });
}

// Looks for a waiting focus request after the first show only. The zero timer runs once control is
// back in the event loop; if the watcher has taken the request by then, takeFocus finds nothing
// and returns.
void TeamSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    QPointer<TeamSection> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->takeFocus();
    });
}

// Remembers the width class, since open() and the tile selection depend on it. The view is made
// before the pane because buildDetail looks members up in m_members, which buildList fills. If the
// members arrive later, buildList sees that detailKey() has changed and has the pane rebuilt.
QWidget *TeamSection::build(bool wide)
{
    m_wide = wide;
    using View = AsyncValueView<QList<StationMemberDto>>;
    auto *view = View::watching(
        m_scope, stationMembersProvider(m_stationId),
        [this](const QList<StationMemberDto> &members, QWidget *current) { return buildList(members, current); },
        nullptr, u"Stationsteam wird geladen …"_s);
    view->setKeepDataOnError(true);
    m_listView = view;
    if (!wide)
        return view;
    m_row = new MasterDetailRow(view, buildDetail(), kMasterWidth);
    return m_row;
}

// Searches the members of the last list build. The pointer leads into m_members and is valid only
// until buildList assigns a new list, so copy the member before anything that may refresh or wait.
const StationMemberDto *TeamSection::memberOf(qint64 userId) const
{
    for (const StationMemberDto &member : m_members) {
        if (member.userId == userId)
            return &member;
    }
    return nullptr;
}

// Walks m_members and not the set, because a QSet has no fixed order: the ids come out in list
// order. With 1, 2 and 3 ticked and only 2 and 3 issuable the result is 2, 3. Outside batch mode
// it is empty.
QList<qint64> TeamSection::batchSelection() const
{
    QList<qint64> chosen;
    if (!m_batch)
        return chosen;
    for (const StationMemberDto &member : m_members) {
        if (m_batch->contains(member.userId) && m_issuable.contains(member.userId))
            chosen.append(member.userId);
    }
    return chosen;
}

QScrollArea *TeamSection::listScrollArea() const
{
    return m_scroll;
}

// Searches below the current scroll area, which each list build replaces, so a tile of an earlier
// list is not found. Null while there is no list or the person is not in it.
StationMemberTile *TeamSection::tileOf(qint64 userId) const
{
    if (!m_scroll)
        return nullptr;
    return m_scroll->findChild<StationMemberTile *>(u"station-member-tile-"_s + QString::number(userId));
}

// Reads m_issuable for the batch entry of the menu, so buildList must have filled it first. In
// batch mode the header carries instructions only and no buttons.
QWidget *TeamSection::buildHeader(const QList<StationMemberDto> &members, QWidget *parent)
{
    if (m_batch) {
        return new SectionHeader(u"Login-Codes für mehrere"_s,
                                 u"Wähle die Personen – vorausgewählt sind alle ohne aktiven Code, die sich noch nie "
                                 u"angemeldet haben. Ein neuer Code ersetzt einen aktiven. Danach gibt es ein PDF für alle."_s,
                                 {}, QMargins(), parent);
    }
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *create = new BusyButton(u"Mitarbeiter anlegen"_s, Icon::PersonAdd, parent);
    create->setObjectName(u"create-employee"_s);
    create->setAction([this] { open(CreatingEmployee{}); });
    QPushButton *add = outlinedButton(u"Hinzufügen"_s, DesignTokens::kControlHeightM, parent);
    add->setIcon(tintedIcon(Icon::GroupAdd, tokens.scheme().primary));
    add->setObjectName(u"add-station-member"_s);
    connect(add, &QPushButton::clicked, this, [this] { open(AddingMember{}); });

    QPushButton *codes = outlinedButton(u"Login-Codes"_s, DesignTokens::kControlHeightM, parent);
    codes->setIcon(tintedIcon(Icon::Key, tokens.scheme().primary));
    codes->setObjectName(u"team-login-codes"_s);
    auto *menu = new QMenu(codes);
    menu->setObjectName(u"team-login-codes-menu"_s);
    QAction *batch = menu->addAction(tintedIcon(Icon::Checklist, tokens.textPrimary()), u"Login-Codes für mehrere …"_s);
    batch->setObjectName(u"team-login-codes-batch"_s);
    batch->setEnabled(!m_issuable.isEmpty());
    connect(batch, &QAction::triggered, this, [this] { startBatch(); });
    QAction *invite = menu->addAction(tintedIcon(Icon::MarkEmailRead, tokens.textPrimary()),
                                      u"Person ohne Erfassung einladen …"_s);
    invite->setObjectName(u"team-personal-invite"_s);
    connect(invite, &QAction::triggered, this, [this] { open(PersonalInvite{}); });
    QAction *overview = menu->addAction(tintedIcon(Icon::List, tokens.textPrimary()), u"Alle Login-Codes"_s);
    overview->setObjectName(u"team-login-codes-overview"_s);
    connect(overview, &QAction::triggered, this,
            [this] { openLoginCodesOverview(this, m_scope, m_organizationId, m_stationId); });
    // A press while the menu is open closes it: the menu takes that press itself.
    connect(codes, &QPushButton::clicked, menu, [codes, menu] {
        if (menu->isVisible())
            menu->close();
        else
            menu->popup(codes->mapToGlobal(QPoint(0, codes->height())));
    });

    return new SectionHeader(u"Stationsteam ("_s + QString::number(members.size()) + u")"_s,
                             u"Reihenfolge wie im Rad. Neue Kollegen legst du direkt an – mit E-Mail melden sie sich per "
                             u"Link an, ohne E-Mail mit einem Login-Code. Schutzdaten sind nur für Admins sichtbar (R117)."_s,
                             {create, add, codes}, QMargins(), parent);
}

// Built anew with each refresh in batch mode, so count, label and enabled states need no updates
// of their own. With 2 of 5 issuable people ticked it shows "2 von 5 ausgewählt" and "2 Codes
// erstellen".
QWidget *TeamSection::buildBatchBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(u"login-code-batch-bar"_s);
    // Two rows: the list is 380 px wide in the wide layout.
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    rows->setSpacing(DesignTokens::kSpaceS);
    auto *row = new QHBoxLayout;
    row->setSpacing(DesignTokens::kSpaceS);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(DesignTokens::kSpaceS);
    rows->addWidget(divider(Qt::Horizontal, {}, bar));
    rows->addLayout(row);
    rows->addLayout(actions);
    const qsizetype chosen = batchSelection().size();
    QLabel *count = plainLabel(QString::number(chosen) + u" von "_s + QString::number(m_issuable.size())
                                   + u" ausgewählt"_s,
                               bar);
    count->setObjectName(u"login-code-batch-count"_s);
    row->addWidget(count, 1);
    QPushButton *all = linkButton(u"Alle"_s, bar);
    all->setObjectName(u"login-code-batch-all"_s);
    connect(all, &QPushButton::clicked, this, [this] {
        if (m_batch)
            *m_batch |= m_issuable;
        refresh();
    });
    QPushButton *none = linkButton(u"Keine"_s, bar);
    none->setObjectName(u"login-code-batch-none"_s);
    connect(none, &QPushButton::clicked, this, [this] {
        if (m_batch)
            m_batch->clear();
        refresh();
    });
    QPushButton *cancel = outlinedButton(u"Abbrechen"_s, DesignTokens::kControlHeightM, bar);
    cancel->setObjectName(u"login-code-batch-cancel"_s);
    connect(cancel, &QPushButton::clicked, this, [this] { leaveBatch(); });
    auto *create = new BusyButton(createCodesLabel(chosen), Icon::QrCode, bar);
    create->setObjectName(u"login-code-batch-create"_s);
    create->setAction([this] { createBatch(); });
    create->setEnabled(chosen > 0);
    create->setBusy(m_batchBusy);
    // While the request runs the selection is fixed and the batch cannot be left, as the outcome
    // still decides whether m_batch is reset.
    for (QPushButton *button : {all, none, cancel})
        button->setEnabled(!m_batchBusy);
    row->addWidget(all);
    row->addWidget(none);
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(create);
    return bar;
}

// Turns the loaded members and the section's state into a complete new page. The order counts:
// m_members and m_issuable are filled first and the batch is cut down to them, because header,
// bar, tiles and detailKey() read these.
QWidget *TeamSection::buildList(const QList<StationMemberDto> &members, QWidget *current)
{
    m_members = members;
    // Who may receive a code, once per build.
    m_issuable.clear();
    for (const StationMemberDto &member : members) {
        if (readCanIssueLoginCode(m_scope, member, m_organizationId))
            m_issuable.insert(member.userId);
    }
    // A reload may take people away or their right to a code: the batch keeps only who may receive one now.
    if (m_batch)
        m_batch->intersect(m_issuable);
    int keptScroll = 0;
    // The old position is read only if the current page holds m_scroll; otherwise the new list
    // starts at the top.
    if (current && m_scroll && current->isAncestorOf(m_scroll))
        keptScroll = m_scroll->verticalScrollBar()->value();

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, DesignTokens::kSpaceL, 0, DesignTokens::kSpaceXl);
    rows->setSpacing(0);
    auto *header = buildHeader(members, content);
    header->setContentsMargins(DesignTokens::kSpaceL, 0, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    rows->addWidget(header);
    const bool hasAdmin = std::any_of(members.cbegin(), members.cend(),
                                      [](const StationMemberDto &m) { return m.role == StationRole::StationAdmin; });
    if (!m_batch && !members.isEmpty() && !hasAdmin) {
        auto *warning = new NoticeBox(u"Die Station hat keinen Stations-Admin. Pro Station ist ein Admin vorgesehen."_s,
                                      NoticeTone::Warning, {}, std::nullopt, content);
        warning->setObjectName(u"team-no-admin-warning"_s);
        auto *inset = new QHBoxLayout;
        inset->setContentsMargins(DesignTokens::kSpaceL, 0, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
        inset->addWidget(warning);
        rows->addLayout(inset);
    }
    if (members.isEmpty()) {
        auto *empty = new EmptyState(Icon::GroupAdd, u"Noch niemand auf der Station"_s,
                                     u"Füge aktive Mitglieder der Organisation hinzu – sie kommen ans Ende des Rads."_s,
                                     std::nullopt, content);
        empty->setFixedHeight(kEmptyHeight);
        rows->addWidget(empty);
    }
    const qint64 *shownProfile = std::get_if<qint64>(&m_opened);
    for (const StationMemberDto &member : members) {
        const bool issuable = m_issuable.contains(member.userId);
        // A focus highlight marks its tile in both layouts, an opened profile only in the wide
        // one, where the form stands beside the list. An empty m_highlighted equals no id.
        const bool selected = member.userId == m_highlighted
                              || (m_wide && !m_batch && shownProfile && *shownProfile == member.userId);
        const std::optional<bool> chosen = m_batch ? std::optional(m_batch->contains(member.userId)) : std::nullopt;
        const qint64 userId = member.userId;
        auto *tile = new StationMemberTile(member, [this, userId] { tapped(userId); }, selected, chosen, issuable,
                                           content);
        auto *holder = new QWidget(content);
        holder->setObjectName(u"station-member-"_s + QString::number(userId));
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holderLayout->addWidget(tile);
        rows->addWidget(holder);
    }
    rows->addStretch(1);
    QScrollArea *scroll = verticalScrollArea(content, page);
    scroll->setObjectName(u"team-member-list"_s);
    m_scroll = scroll;
    column->addWidget(scroll, 1);
    if (m_batch)
        column->addWidget(buildBatchBar(page));
    // The new content may not be laid out yet, and the scroll bar would cut the value off at its
    // present range, so it is set one turn of the event loop later. With the scroll area as
    // context the call lapses if that is deleted first.
    QTimer::singleShot(0, scroll, [scroll, keptScroll] { scroll->verticalScrollBar()->setValue(keptScroll); });
    // A member that arrived or left changes what the detail pane shows.
    if (m_row && detailKey() != m_detailKey) {
        // Deferred, so the pane is not replaced in the middle of a list build. The key is compared
        // again because open() or takeFocus() may have rebuilt the pane by then, and another
        // rebuild would drop what was typed into it.
        QPointer<TeamSection> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->detailKey() != self->m_detailKey)
                self->refreshDetail();
        });
    }
    return page;
}

// An opened id is returned even when the person has left the list, so that the pane can say so. A
// highlight counts only while nothing is opened and the person is in the list.
std::optional<qint64> TeamSection::detailMember() const
{
    if (std::holds_alternative<qint64>(m_opened))
        return std::get<qint64>(m_opened);
    if (std::holds_alternative<std::monostate>(m_opened) && m_highlighted && memberOf(*m_highlighted))
        return m_highlighted;
    return std::nullopt;
}

// Names what the pane should show; a difference from m_detailKey means the pane is out of date.
// When member 42 leaves the station the key goes from "member-form-42" to "gone-42"; for an opened
// person who is not listed yet it goes the other way once a reload brings them. A reload that
// changes only a member's data leaves the key, and with it the form, alone.
QString TeamSection::detailKey() const
{
    if (const std::optional<qint64> memberId = detailMember())
        return (memberOf(*memberId) ? u"member-form-"_s : u"gone-"_s) + QString::number(*memberId);
    if (std::holds_alternative<AddingMember>(m_opened))
        return u"add-member-form"_s;
    if (std::holds_alternative<CreatingEmployee>(m_opened))
        return u"create-employee-form"_s;
    if (std::holds_alternative<PersonalInvite>(m_opened))
        return u"personal-invite-form"_s;
    return u"placeholder"_s;
}

// Sets m_detailKey together with the widget it describes, so that buildList compares against what
// is really shown. The callbacks hold the section weakly and do nothing once it is gone.
QWidget *TeamSection::buildDetail()
{
    QPointer<TeamSection> self(this);
    m_detailKey = detailKey();
    const std::optional<qint64> memberId = detailMember();
    if (memberId) {
        const StationMemberDto *member = memberOf(*memberId);
        if (!member) {
            return new DetailPlaceholder(Icon::PersonOff, u"Nicht mehr auf der Station"_s);
        }
        auto *form = new MemberProfileForm(m_scope, m_organizationId, m_stationId, *member);
        form->setObjectName(m_detailKey);
        form->setOnRemoved([self] {
            if (self)
                self->open(std::monostate{});
        });
        return form;
    }
    if (std::holds_alternative<AddingMember>(m_opened)) {
        auto *form = new MemberProfileForm(m_scope, m_organizationId, m_stationId, std::nullopt);
        form->setObjectName(m_detailKey);
        form->setOnSaved([self](const StationMemberDto &added) {
            if (self)
                self->open(added.userId);
        });
        return form;
    }
    if (std::holds_alternative<CreatingEmployee>(m_opened)) {
        return new EmployeeCreateForm(m_scope, m_stationId, [self](const StationMemberDto &created) {
            if (self)
                self->open(created.userId);
        });
    }
    if (std::holds_alternative<PersonalInvite>(m_opened)) {
        return new PersonalInviteForm(m_scope, m_organizationId, m_stationId);
    }
    return new DetailPlaceholder(Icon::Badge, u"Mitglied auswählen"_s,
                                 u"Wochenstunden, Qualifikation, Rolle und Schutzprofil bearbeiten."_s);
}

void TeamSection::refreshDetail()
{
    if (!m_row)
        return;
    m_row->setDetail(buildDetail());
}

// Rebuilds the list from the value the provider holds now, which also brings a change of the
// section's own state to the screen. Before there is a list view the cast gives null and nothing
// happens.
void TeamSection::refresh()
{
    if (auto *view = dynamic_cast<AsyncValueView<QList<StationMemberDto>> *>(m_listView.data()))
        view->setValue(m_scope.read(stationMembersProvider(m_stationId)));
}

// Shows the request in the pane or, in the narrow layout, on a page of its own; m_opened changes
// here only when wide. The pane is rebuilt before the list, so buildList finds m_detailKey current
// and schedules nothing.
void TeamSection::open(Opened opened)
{
    if (!m_wide) {
        openNarrow(opened);
        return;
    }
    // What replaces a profile with unsaved changes waits for "Verwerfen".
    const QPointer<MemberProfileForm> shown = m_row ? m_row->findChild<MemberProfileForm *>() : nullptr;
    if (shown && shown->isDirty()) {
        const QPointer<TeamSection> self(this);
        // m_opened and the pane change only after the answer. The section may be deleted while the
        // question is open, so self is tested again before it is used.
        runReported(this, [self, shown, opened = std::move(opened)]() -> QCoro::Task<void> {
            const std::shared_ptr<AdminLeaveGuard> guard = self->m_scope.read(adminLeaveGuardProvider);
            const bool leave = co_await guard->confirmLeave(self, shown.data());
            if (!leave || !self)
                co_return;
            self->m_opened = opened;
            self->refreshDetail();
            self->refresh();
        });
        return;
    }
    m_opened = std::move(opened);
    refreshDetail();
    refresh();
}

// Pushes a page and leaves m_opened alone. The page builders capture the ids, a copy of the member
// and a pointer to the scope, but not the section, so a page does not depend on the section's
// later state.
void TeamSection::openNarrow(const Opened &opened)
{
    QPointer<ProviderScope> scope(&m_scope);
    const qint64 organizationId = m_organizationId;
    const qint64 stationId = m_stationId;
    if (std::holds_alternative<qint64>(opened)) {
        const StationMemberDto *found = memberOf(std::get<qint64>(opened));
        if (!found)
            return;
        // A copy, because found points into m_members, which the next list build replaces while
        // the page may still be open.
        const StationMemberDto member = *found;
        pushDetailPage(this, member.displayName, [scope, organizationId, stationId, member](DetailPage *page) -> QWidget * {
            auto *form = new MemberProfileForm(*scope, organizationId, stationId, member);
            form->setObjectName(u"member-form-"_s + QString::number(member.userId));
            form->setOnSaved([page](const StationMemberDto &) { page->dismiss(); });
            form->setOnRemoved([page] { page->dismiss(); });
            form->guardPage(page);
            return form;
        });
    } else if (std::holds_alternative<AddingMember>(opened)) {
        pushDetailPage(this, u"Mitglied hinzufügen"_s, [scope, organizationId, stationId](DetailPage *page) -> QWidget * {
            auto *form = new MemberProfileForm(*scope, organizationId, stationId, std::nullopt);
            form->setObjectName(u"add-member-form"_s);
            form->setOnSaved([page](const StationMemberDto &) { page->dismiss(); });
            form->guardPage(page);
            return form;
        });
    } else if (std::holds_alternative<CreatingEmployee>(opened)) {
        pushDetailPage(this, u"Mitarbeiter anlegen"_s, [scope, stationId](DetailPage *page) -> QWidget * {
            return new EmployeeCreateForm(*scope, stationId, [page](const StationMemberDto &) { page->dismiss(); });
        });
    } else if (std::holds_alternative<PersonalInvite>(opened)) {
        pushDetailPage(this, u"Persönliche Einladung"_s,
                       [scope, organizationId, stationId](DetailPage *page) -> QWidget * {
                           return new PersonalInviteForm(*scope, organizationId, stationId, [page] { page->dismiss(); });
                       });
    }
}

// In batch mode a tap toggles the person in the set, except while a request runs or when they may
// not receive a code. Otherwise it drops the focus highlight and opens the profile.
void TeamSection::tapped(qint64 userId)
{
    if (m_batch) {
        if (m_batchBusy || !m_issuable.contains(userId))
            return;
        if (m_batch->contains(userId))
            m_batch->remove(userId);
        else
            m_batch->insert(userId);
        refresh();
        return;
    }
    m_highlighted.reset();
    open(userId);
    // In the narrow layout open() does not refresh the list, so the dropped highlight would stay
    // painted.
    if (!m_wide)
        refresh();
}

// Preselects those who may receive a code and have neither an active account nor an active code. A
// code with any other status does not count, so its owner is ticked; a person with an active code
// starts unticked but can be added by hand.
void TeamSection::startBatch()
{
    m_highlighted.reset();
    QSet<qint64> preselected;
    for (const StationMemberDto &member : std::as_const(m_members)) {
        const bool activeAccount = member.accountStatus == AccountStatus::Active;
        const bool activeCode = member.loginCode && member.loginCode->status == LoginCodeStatus::Active;
        if (m_issuable.contains(member.userId) && !activeAccount && !activeCode)
            preselected.insert(member.userId);
    }
    m_batch = preselected;
    refresh();
}

void TeamSection::leaveBatch()
{
    // Resets the optional, because an empty set, as "Keine" leaves it, is still batch mode with
    // nobody chosen.
    m_batch.reset();
    refresh();
}

// Takes a snapshot of the selection, so a reload during the request does not change what is sent.
// m_batchBusy is set before the refresh, which then draws the bar locked, and it also stops a
// second request.
void TeamSection::createBatch()
{
    const QList<qint64> chosen = batchSelection();
    if (chosen.isEmpty() || m_batchBusy)
        return;
    m_batchBusy = true;
    refresh();
    QPointer<TeamSection> self(this);
    const auto finished = [self](bool succeeded) {
        if (!self)
            return;
        self->m_batchBusy = false;
        // A failure keeps the set, so those who may still receive a code stay ticked for another
        // try.
        if (succeeded)
            self->m_batch.reset();
        self->refresh();
    };
    runReported(this, [self, scope = QPointer<ProviderScope>(&m_scope), organizationId = m_organizationId,
                       stationId = m_stationId, chosen, finished] {
        return runBatch(self, scope, organizationId, stationId, chosen, finished);
    });
}

// Consumes a waiting request: leaves batch mode, closes what was opened and highlights the person.
// m_opened has to be empty, since detailMember() falls back to the highlight only then.
void TeamSection::takeFocus()
{
    const std::optional<TeamMemberFocus> focus = m_scope.read(teamMemberFocusProvider);
    if (!focus)
        return;
    // Cleared before the state changes, so a call set off by the clearing finds no request and
    // returns at the test above.
    m_scope.controller(teamMemberFocusProvider).clear();
    m_batch.reset();
    m_opened = std::monostate{};
    m_highlighted = focus->userId;
    refreshDetail();
    refresh();
    QPointer<TeamSection> self(this);
    const qint64 userId = focus->userId;
    QTimer::singleShot(0, this, [self, userId] {
        if (self)
            self->reveal(userId, g_timings.retries);
    });
}

// Scrolls to the person's tile, or looks again later while there is none, as during loading. With
// triesLeft 2 it looks up to three times, retryMs apart, and then gives up silently. Each try
// finds the tile anew, because a list build in between replaces it.
void TeamSection::reveal(qint64 userId, int triesLeft)
{
    StationMemberTile *tile = tileOf(userId);
    if (!tile || !m_scroll) {
        if (triesLeft <= 0)
            return;
        QPointer<TeamSection> self(this);
        QTimer::singleShot(g_timings.retryMs, this, [self, userId, triesLeft] {
            if (self)
                self->reveal(userId, triesLeft - 1);
        });
        return;
    }
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // The position is measured within the scrolled content, so the current scroll value does not
    // matter. A tile top at 1000 in a 600 px viewport gives 1000 - 180 = 820; if the bar ends at
    // 700 the target is 700, and a negative result near the top becomes the minimum.
    const int tileTop = tile->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    const int target = std::clamp(tileTop - int(m_scroll->viewport()->height() * kRevealAlignment), bar->minimum(),
                                  bar->maximum());
    // A child of the scroll bar it moves: if a list build deletes the bar in mid-scroll, the
    // animation goes with it.
    auto *animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(g_timings.scrollMs);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
