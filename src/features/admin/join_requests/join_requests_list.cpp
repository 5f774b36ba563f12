/*
 * Shows the open join requests of one organisation, keeps them fresh and runs the decisions taken
 * on them. Watched providers store their value or simply call render, which hands the members to
 * the view; showMembers then picks the open requests and updates the tiles. A press on a tile goes
 * through decide into the coroutine runDecision, while a station picked in the sheet is kept in
 * m_choices and enters the next target. A focus set by another feature is taken up after a render
 * with loaded members and ends in a highlighted tile or a notice. Callbacks and coroutines hold
 * guarded pointers, since the list can be gone before they continue.
 */
#include "features/admin/join_requests/join_requests_list.h"

#include "features/admin/admin_providers.h"
#include "features/admin/join_requests/join_request_tile.h"
#include "features/admin/widgets/section_header.h"

#include "core/api/api_exception.h"
#include "core/models/common_enums.h"
#include "core/settings/program_clock.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/foreground_gate.h"
#include "core/widgets/icons.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kListMaxWidth = 880;
constexpr int kEmptyHeightLess = 160;
constexpr int kEmptyMinHeight = 280;
constexpr qreal kScrollFraction = 0.1;
constexpr qreal kSheetHeightShare = 0.8;

// The tile list and the decision tracker both use this key, so a running decision is found again
// for the right tile.
QString keyOf(qint64 userId)
{
    return QString::number(userId);
}

// Points into the given list, so the result holds only while that list lives unchanged. Null means
// that the id is not among the options.
const StationChoice *optionWith(const QList<StationChoice> &options, qint64 id)
{
    const auto found = std::find_if(options.cbegin(), options.cend(), [id](const StationChoice &s) { return s.id == id; });
    return found == options.cend() ? nullptr : &*found;
}

// Shown before an active member is declined, because that ends the whole membership and not just
// the wish for a further station.
QString removalQuestion(const MemberDto &member)
{
    return member.displayName
        + u" ist bereits Mitglied und fragt eine weitere Station an. Ablehnen geht nur, indem die Person aus der "
          u"Organisation entfernt wird: Sie verliert den Zugang und wird aus allen Stationen (und deren Rad) entfernt. "
          u"Bereits geplante Dienste und Kontobuchungen bleiben erhalten."_s;
}

// One decision from the press to its message. The running mark ends with run.
QCoro::Task<void> runDecision(QPointer<JoinRequestsList> self, QPointer<ProviderScope> scope, MemberDto member,
                              JoinDecision decision, JoinRequestTarget target,
                              std::shared_ptr<CardActionTracker::Run> run)
{
    // Held by the frame: the mark ends when the decision does. It keeps a second
    // press from starting another decision; the busy look waits for the answer to the question.
    MemberRemoval removal = MemberRemoval::NotConfirmed;
    if (decision == JoinDecision::Decline && member.status == MembershipStatus::Active) {
        // Declining a member's further station removes the whole membership: never without asking.
        const bool confirmed = co_await awaitConfirmDialog(self.data(), u"Aus der Organisation entfernen?"_s,
                                                           removalQuestion(member), u"Entfernen"_s,
                                                           {.destructive = true});
        // The list may have been closed while the question was open. Leaving here sends nothing
        // and lets go of the run, so the person can be decided on again.
        if (!confirmed || !self)
            co_return;
        removal = MemberRemoval::Confirmed;
    }
    // Approving and declining a pending person come here without a question; both objects are
    // still checked, because the scope is read and the list used right below.
    if (!scope || !self)
        co_return;
    // The number travels through the tracker and becomes a JoinDecision again in fieldsFor, which
    // makes the right button look busy.
    run->setBusy(int(decision));
    // Taken before the wait: while the request runs the list can vanish, and the coroutine must
    // not read from it then.
    const qint64 organizationId = self->organizationId();
    const auto actions = scope->read(joinRequestActionsProvider);
    // The outcome is gathered in three variables, of which at most one is set. A single check of
    // self after the wait then covers all the messages.
    std::optional<QString> done;
    std::optional<QString> notOpen;
    std::exception_ptr failure;
    try {
        if (decision == JoinDecision::Approve)
            done = co_await actions->approve(organizationId, member, target.stationId, target.name);
        else
            done = co_await actions->decline(organizationId, member, removal);
    } catch (const JoinRequestNotOpen &gone) {
        // A request that somebody else has already settled is news and not a failure, so its
        // message appears as information.
        notOpen = gone.message();
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the message is dropped when the list has gone; the request has already been sent and
    // answered.
    if (!self)
        co_return;
    if (done)
        showInfoSnackBar(self, *done);
    else if (notOpen)
        showInfoSnackBar(self, *notOpen);
    else if (failure)
        showErrorSnackBar(self, failure);
}

// A wrapping label whose least height is one line: a wrapped label's own least
// height is that of its narrowest form, which made the sheet taller than it
// measured and cut its last entry.
QLabel *sheetLine(const QString &text, QWidget *parent, const QColor &color, int size, bool bold = false)
{
    QLabel *label = plainLabel(text, parent, color, size, bold);
    label->setMinimumHeight(label->fontMetrics().lineSpacing());
    return label;
}

// Makes one line of the sheet, a ContentButton returned as QWidget; the callers cast it back to
// connect the press. The name also goes into the style sheet's selector. A selected entry keeps
// its fill under the mouse, while the others get the overlay colour written with its alpha part,
// which the plain colour name would drop.
QWidget *sheetEntry(const QString &name, const QString &title, const std::optional<QString> &subtitle, Icon icon,
                    bool selected, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    const JoinRequestColors &c = joinRequestColors();
    auto *entry = new ContentButton(parent);
    entry->setObjectName(name);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setCheckable(true);
    entry->setChecked(selected);
    exposeAsSelectable(entry, SelectableRole::Button);
    // At least 48 high, in the style sheet: the theme's button rule would set the least height otherwise.
    entry->setStyleSheet(u"QPushButton#%1 { text-align: left; border: none; border-radius: %2px; padding: 0; "
                         "min-height: 48px; background: %3; } QPushButton#%1:hover { background: %4; }"_s
                             .arg(name)
                             .arg(DesignTokens::kRadius)
                             .arg(selected ? c.selectedFill.name() : u"transparent"_s,
                                  selected ? c.selectedFill.name() : t.hoverOverlay().name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(iconLabel(icon, selected ? c.selectedMark : t.textSecondary(), DesignTokens::kIconXl, entry), 0,
                   Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel *titleLabel = sheetLine(title, entry, t.textPrimary(), 15, selected);
    // A long station name gets two lines at most, plus two pixels to spare.
    titleLabel->setMaximumHeight(2 * titleLabel->fontMetrics().lineSpacing() + 2);
    texts->addWidget(titleLabel);
    if (subtitle)
        texts->addWidget(sheetLine(*subtitle, entry, t.textSecondary(), 12));
    row->addLayout(texts, 1);
    if (selected)
        row->addWidget(iconLabel(Icon::Check, c.selectedMark, DesignTokens::kIconL, entry), 0, Qt::AlignVCenter);
    // After the last label, including the check mark, so that none is missed: presses then reach
    // the button wherever they land.
    for (QLabel *label : entry->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Joined for screen readers, because the button itself has no text: "Nord, angefragt", or the
    // title alone without a subtitle.
    entry->setAccessibleName(subtitle ? title + u", "_s + *subtitle : title);
    return entry;
}

} // namespace

// An organisation admin may assign to each available station, others only to those they lead. The
// order of the available list is kept, which matters because joinRequestTarget may take the first
// entry as its default. A led station that is not available drops out, so the result can be empty.
QList<StationChoice> joinStationOptions(const Session &session, const QList<StationChoice> &available)
{
    if (session.isOrgAdmin())
        return available;
    const QSet<qint64> led = adminStationIdsOf(session);
    QList<StationChoice> options;
    for (const StationChoice &station : available) {
        if (led.contains(station.id))
            options.append(station);
    }
    return options;
}

// Works out where approving would put the person. A pick made in the sheet comes first, then the
// requested station, then the session's own station if it is among the options. After that, only
// someone who is no organisation admin gets the first option; for an organisation admin the target
// stays empty. With 7 requested the target is 7, and after picking 3 it is 3 and differs.
JoinRequestTarget joinRequestTarget(const Session &session, const MemberDto &member,
                                    const QList<StationChoice> &options, const std::optional<JoinStationPick> &chosen)
{
    JoinRequestTarget target;
    const std::optional<qint64> requested = member.joinRequest ? member.joinRequest->stationId : std::nullopt;
    // An outer value means that a pick was made, even if the pick is no station at all. That empty
    // pick wins over the requested station and must not fall through to the cases below.
    if (chosen)
        target.stationId = *chosen;
    else if (requested)
        target.stationId = requested;
    else if (session.station && optionWith(options, session.station->id))
        target.stationId = session.station->id;
    else if (!session.isOrgAdmin() && !options.isEmpty())
        target.stationId = options.first().id;

    // The requested station need not be among the options, for instance when the session does not
    // lead it. Its name then comes from the request itself, and failing that the id serves, as in
    // "Station #12". In the middle case the target equals the requested id, so joinRequest is
    // present.
    if (target.stationId) {
        if (const StationChoice *option = optionWith(options, *target.stationId))
            target.name = option->name;
        else if (requested == target.stationId && member.joinRequest->stationName)
            target.name = member.joinRequest->stationName;
        else
            target.name = u"Station #"_s + QString::number(*target.stationId);
    }
    // An organisation admin may choose as soon as there is one option, since no station is a
    // choice too. Others may choose only when the request names no station and they have at least
    // two options.
    target.mayChooseStation = session.isOrgAdmin() ? !options.isEmpty() : (!requested && options.size() > 1);
    // Two empty values count as equal. Without a requested station a default target of 5 therefore
    // differs, and no target does not.
    target.differs = target.stationId != requested;
    target.requestedName = member.joinRequest ? member.joinRequest->stationName : std::nullopt;
    target.requestTime = joinRequestTime(member);
    return target;
}

// Opens the sheet at once and returns it without waiting. onPicked runs only after an entry was
// pressed; closing the sheet in another way reports nothing, so the earlier choice stands.
ModalOverlay *showJoinStationSheet(QWidget *context, const MemberDto &member, const QList<StationChoice> &options,
                                   bool offerNone, std::optional<qint64> target,
                                   std::function<void(JoinStationPick)> onPicked)
{
    const DesignTokens &t = DesignTokens::of(context);
    auto *sheet = new ModalOverlay(context, {.form = ModalOverlay::Form::BottomSheet,
                                             .maxHeightFraction = kSheetHeightShare,
                                             .scrollable = true});
    sheet->setObjectName(u"join-station-sheet"_s);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    // One line: a wrapped title measures taller than it draws, and the sheet would cut its last entry.
    auto *title = new ElidedTextLabel(u"Station für "_s + member.displayName, content);
    title->setObjectName(u"join-station-sheet-title"_s);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(title);
    const bool female = member.gender == Gender::Female;
    column->addWidget(sheetLine(u"Beim Bestätigen wird die Person dieser Station als "_s
                                    + (female ? u"Mitarbeiterin"_s : u"Mitarbeiter"_s) + u" zugeordnet."_s,
                                content, t.textSecondary(), 13));
    column->addSpacing(DesignTokens::kSpaceS);
    // Station ids start at 1.
    const qint64 requested = member.joinRequest ? member.joinRequest->stationId.value_or(0) : 0;
    // Also explains the 0 for a request without a station: no entry has that id, so none is marked
    // as requested. The guard lets a press that comes after the sheet is gone do nothing.
    const QPointer<ModalOverlay> guard(sheet);
    // The parameter's type matters: a plain id or nullopt is turned into a JoinStationPick before
    // it goes into std::any. The any_cast below asks for exactly that type and would find nothing
    // otherwise.
    const auto pick = [guard](JoinStationPick value) {
        if (guard)
            guard->finish(std::any(value));
    };
    // The note for the requested station and the mark for the target are independent. With 7
    // requested and 3 picked earlier, entry 7 reads "angefragt" and entry 3 carries the check
    // mark.
    for (const StationChoice &station : options) {
        QWidget *entry = sheetEntry(u"join-station-"_s + QString::number(station.id), station.name,
                                    requested == station.id ? std::optional<QString>(u"angefragt"_s) : std::nullopt,
                                    Icon::Domain, target == station.id, content);
        QObject::connect(static_cast<ContentButton *>(entry), &QPushButton::clicked, sheet,
                         [pick, id = station.id] { pick(id); });
        column->addWidget(entry);
    }
    // This entry is the marked one when there is no target, so the sheet always shows what
    // approving would do now, provided the target is among the entries.
    if (offerNone) {
        QWidget *entry = sheetEntry(u"join-station-none"_s, u"Noch keiner Station zuordnen"_s,
                                    u"Später im Stationsteam zuordnen"_s, Icon::Block, !target, content);
        QObject::connect(static_cast<ContentButton *>(entry), &QPushButton::clicked, sheet,
                         [pick] { pick(std::nullopt); });
        column->addWidget(entry);
    }
    sheet->setContent(content);
    // Connected before open, so that no end of the sheet is missed. The context is the receiver,
    // which drops the connection when it is destroyed. A pick of no station still arrives here as
    // a value, while a sheet closed without a pick holds no JoinStationPick.
    QObject::connect(sheet, &ModalOverlay::finished, context, [sheet, onPicked = std::move(onPicked)] {
        if (!sheet->hasContext())
            return;
        if (const auto *value = std::any_cast<JoinStationPick>(&sheet->result()))
            onPicked(*value);
    });
    sheet->open();
    return sheet;
}

// --- JoinRequestsList

JoinRequestsList::JoinRequestsList(ProviderScope &scope, qint64 organizationId,
                                   std::chrono::milliseconds refreshPeriod, JoinRequestTimings timings,
                                   QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_timings(timings),
      m_decisions(new CardActionTracker(this)), m_gate(new ForegroundGate(this)), m_refreshTimer(new QTimer(this)),
      m_highlightTimer(new QTimer(this))
{
    setObjectName(u"join-requests-list"_s);
    // Asked before this list starts watching the provider; afterwards the answer could no longer
    // tell members held from earlier from those loaded for this visit.
    const bool alreadyHeld = scope.exists(orgMembersProvider(organizationId));

    // Pulling down becomes F5 and the header's button; a failure shows only in the notice.
    const QPointer<JoinRequestsList> self(this);
    m_refresh = new RefreshAction(this, [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->refreshNow();
    });
    m_refresh->setReportsFailure(false);
    m_refresh->button()->setObjectName(u"join-requests-refresh"_s);

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(DesignTokens::kSpaceM);
    columnLayout->addWidget(new SectionHeader(u"Beitrittsanfragen"_s, {}, QList<QWidget *>{m_refresh->button()},
                                              QMargins(), column));
    // The first function draws loaded members into the content, reusing the current widget where
    // it can; the second asks for the members again.
    m_view = new AsyncValueView<QList<MemberDto>>(
        [this](const QList<MemberDto> &members, QWidget *current) { return showMembers(members, current); },
        [this] {
            m_scope.invalidate(orgMembersProvider(m_organizationId));
        },
        column);
    // A failed refresh leaves the last members on screen. The view then does not replace them with
    // an error, so showMembers adds the notice itself.
    m_view->setKeepDataOnError(true);
    m_view->setLoadingLabel(u"Anfragen werden geladen …"_s);
    m_view->setSkeleton(SkeletonVariant::List);
    columnLayout->addWidget(m_view);
    columnLayout->addStretch(1);
    const QMargins margins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceXl);
    QScrollArea *area = verticalScrollArea(new CentredColumn(column, kListMaxWidth, margins), this);
    area->setObjectName(u"join-requests-scroll"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);

    // Starting, marking or ending a decision shows on the tile only through new fields, hence the
    // render.
    connect(m_decisions, &CardActionTracker::changed, this, [this] { render(); });
    m_highlightTimer->setSingleShot(true);
    // When the time is up the tile gets fields without the highlight, and its colours move back.
    connect(m_highlightTimer, &QTimer::timeout, this, [this] {
        m_highlighted.reset();
        render();
    });

    // The values may arrive in any order: render draws no requests until there is a session, and
    // without stations the options are simply empty.
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &session) {
        m_session = session;
        render();
    });
    watchProvider(this, scope, availableStationsProvider, [this](const QList<StationChoice> &stations) {
        m_stations = stations;
        render();
    });
    // A changed program clock alters the ages on the tiles although the members stay the same.
    watchProvider(this, scope, clockProvider, [this](const ProgramClock &) { render(); }, false);
    // The value is ignored here because queueFocus reads the focus from the scope at the end of
    // each render that has a session.
    watchProvider(this, scope, joinRequestFocusProvider, [this](const auto &) { render(); }, false);
    watchProvider(this, scope, orgMembersProvider(organizationId), [this](const AsyncValue<QList<MemberDto>> &members) {
        m_members = members;
        render();
    });

    // Every visit asks afresh for a list the scope already held.
    QTimer::singleShot(0, this, [this, alreadyHeld] {
        // A load already under way brings fresh members anyway, so it is not started over. The
        // question is put one turn of the event loop later, outside the constructor.
        if (alreadyHeld && !m_scope.read(orgMembersProvider(m_organizationId)).isLoading())
            m_scope.invalidate(orgMembersProvider(m_organizationId));
    });
    m_refreshTimer->setInterval(refreshPeriod);
    connect(m_refreshTimer, &QTimer::timeout, this, &JoinRequestsList::tick);
    m_refreshTimer->start();
}

JoinRequestsList::~JoinRequestsList() = default;

// With the gate closed the tick is dropped and not made up for; the timer keeps running and the
// next tick checks again.
void JoinRequestsList::tick()
{
    if (m_gate->isOpen())
        m_scope.invalidate(orgMembersProvider(m_organizationId));
}

// Backs the refresh button. After the wait it touches no member of the list, which may be gone by
// then.
QCoro::Task<void> JoinRequestsList::refreshNow()
{
    const QPointer<ProviderScope> scope(&m_scope);
    if (!scope)
        co_return;
    try {
        co_await refreshProvider(scope, &orgMembersProvider(m_organizationId));
    } catch (...) {
        // The list shows its failure in the notice.
    }
}

// Gives null when there are no tiles yet as well as when none has this person's key, so callers
// have to check.
JoinRequestTile *JoinRequestsList::tileFor(qint64 userId) const
{
    return tiles() ? qobject_cast<JoinRequestTile *>(m_tiles->widgetFor(keyOf(userId))) : nullptr;
}

QList<StationChoice> JoinRequestsList::options() const
{
    return m_session ? joinStationOptions(*m_session, m_stations) : QList<StationChoice>();
}

// Needs a session and does not check for one: decide and chooseStation test it first, and render
// stops before drawing members without it.
JoinRequestTarget JoinRequestsList::targetOf(const MemberDto &member) const
{
    // Whether the map has an entry is what counts: an entry holding no station is a real pick,
    // while a missing entry leaves the default to joinRequestTarget.
    const auto chosen = m_choices.constFind(member.userId);
    return joinRequestTarget(*m_session, member, options(),
                             chosen == m_choices.cend() ? std::nullopt : std::optional<JoinStationPick>(*chosen));
}

// Each change ends up here, and the screen is drawn from the stored session, stations and members
// as a whole. That makes it harmless to call often or twice in a row.
void JoinRequestsList::render()
{
    // Without a session it cannot be said which requests this person may decide. The check of what
    // is shown keeps repeated calls from making a new empty widget each time.
    if (!m_session) {
        if (m_view->shown() != AsyncValueViewBase::Shown::Empty)
            m_view->showEmpty(new QWidget);
        return;
    }
    m_view->setValue(m_members);
    queueFocus();
}

// Builds the frame once and fills it anew on each call. When the view hands back the same content,
// the widgets stay, so tiles keep their place and their running colour transitions.
QWidget *JoinRequestsList::showMembers(const QList<MemberDto> &members, QWidget *current)
{
    if (!m_content || current != m_content) {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceM);
        m_notices = new QVBoxLayout;
        m_notices->setSpacing(DesignTokens::kSpaceM);
        column->addLayout(m_notices);
        m_emptyBox = new QWidget(content);
        auto *emptyLayout = new QVBoxLayout(m_emptyBox);
        emptyLayout->setContentsMargins(0, 0, 0, 0);
        auto *empty = new EmptyState(Icon::MarkEmailRead, u"Keine offenen Anfragen"_s,
                                     u"Neue Kollegen treten per QR-Code, Einladungscode oder „In der Nähe“ bei (unter "
                                     u"„Mitarbeiter einladen“). Ihre Anfragen erscheinen hier von selbst."_s,
                                     std::nullopt, m_emptyBox);
        empty->setObjectName(u"join-requests-empty"_s);
        emptyLayout->addWidget(empty);
        column->addWidget(m_emptyBox);
        m_count = plainLabel(QString(), content, DesignTokens::of(this).textSecondary(), 13);
        m_count->setObjectName(u"join-requests-count"_s);
        column->addWidget(m_count);
        m_tiles = new KeyedCardList(DesignTokens::kSpaceM, content);
        m_tiles->setObjectName(u"join-requests-tiles"_s);
        column->addWidget(m_tiles);
        m_content = content;
    }

    // Notices are made afresh each time, so one whose cause has passed disappears with the next
    // render.
    ContentSlot(m_notices).clear();
    if (m_gone) {
        auto *gone = new NoticeBox(*m_gone, NoticeTone::Warning);
        gone->setObjectName(u"join-requests-gone"_s);
        m_notices->addWidget(gone);
    }
    // Members can be present together with an error, because the view keeps the last data. The old
    // requests then stay below this notice.
    if (m_members.hasError()) {
        auto *failed = new NoticeBox(u"Aktualisieren fehlgeschlagen: "_s + describeError(m_members.error()),
                                     NoticeTone::Violation);
        failed->setObjectName(u"join-requests-refresh-failed"_s);
        m_notices->addWidget(failed);
    }

    // Only the requests open for this session become tiles, and the count and the empty state go
    // by them. A list full of members can thus still show as empty.
    const QList<MemberDto> open = openJoinRequests(*m_session, members);
    m_emptyBox->setVisible(open.isEmpty());
    // Lets the empty state fill most of the page without vanishing in a low window: a height of
    // 700 gives 540, while 400 would give 240 and is raised to 280.
    m_emptyBox->setMinimumHeight(std::max(kEmptyMinHeight, height() - kEmptyHeightLess));
    m_count->setVisible(!open.isEmpty());
    m_tiles->setVisible(!open.isEmpty());
    m_count->setText(open.size() == 1 ? u"1 offene Anfrage"_s
                                      : QString::number(open.size()) + u" offene Anfragen"_s);
    // A known key keeps its tile and gets new fields, and a new key gets a new tile. Keeping the
    // tile is what lets a highlight fade in instead of jumping. The cast in the last function
    // holds because the function before it makes nothing but JoinRequestTile.
    m_tiles->setItems<MemberDto>(
        open, [](const MemberDto &member) { return keyOf(member.userId); },
        [this](const MemberDto &member) -> QWidget * { return new JoinRequestTile(fieldsFor(member), m_timings.colour); },
        [this](QWidget *tile, const MemberDto &member) { static_cast<JoinRequestTile *>(tile)->setFields(fieldsFor(member)); });
    return m_content;
}

// Describes one tile for this moment. The callbacks carry a copy of the member as it is now, so a
// press acts on what the tile showed, and they check the list before calling into it.
JoinRequestTileFields JoinRequestsList::fieldsFor(const MemberDto &member)
{
    const JoinRequestTarget target = targetOf(member);
    JoinRequestTileFields fields;
    fields.member = member;
    fields.now = programNow(m_scope);
    fields.targetName = target.name;
    fields.targetDiffers = target.differs;
    const QPointer<JoinRequestsList> self(this);
    // Leaving the callback empty is how the tile learns that there is no choice; its layout limits
    // depend on it too.
    if (target.mayChooseStation) {
        fields.onChooseStation = [self, member] {
            if (self)
                self->chooseStation(member);
        };
    }
    // Stays empty while the question before a removal is open, since runDecision marks the run
    // busy only afterwards. The tile looks idle during that time, but tryStart already turns
    // further presses away.
    if (const std::optional<int> busy = m_decisions->busy(keyOf(member.userId)))
        fields.decision = JoinDecision(*busy);
    fields.highlighted = m_highlighted == member.userId;
    fields.onApprove = [self, member] {
        if (self)
            self->decide(member, JoinDecision::Approve);
    };
    fields.onDecline = [self, member] {
        if (self)
            self->decide(member, JoinDecision::Decline);
    };
    return fields;
}

// Starts a decision and returns at once; the rest happens in runDecision.
void JoinRequestsList::decide(const MemberDto &member, JoinDecision decision)
{
    if (!m_session)
        return;
    // Null means that a decision for this person is already running, and the press is ignored. The
    // key is the person's, so decisions on different people can run side by side.
    std::unique_ptr<CardActionTracker::Run> run = m_decisions->tryStart(keyOf(member.userId));
    if (!run)
        return;
    // Running at once, before any question: a second press meanwhile does nothing.
    runReported(this, [self = QPointer<JoinRequestsList>(this), scope = QPointer<ProviderScope>(&m_scope), member, decision,
                       target = targetOf(member), run = std::shared_ptr<CardActionTracker::Run>(std::move(run))] {
        // The target was worked out at the press, so a later render or refresh does not change the
        // station of this decision. The run is shared because the captures are constant here and
        // it has to be passed on as a copy.
        return runDecision(self, scope, member, decision, target, run);
    });
}

// Asks the tracker itself whether a decision is running, which also covers the time of the removal
// question, when the button still looks enabled. Only an organisation admin is offered the entry
// for no station.
void JoinRequestsList::chooseStation(const MemberDto &member)
{
    if (!m_session || m_decisions->isRunning(keyOf(member.userId)))
        return;
    const JoinRequestTarget target = targetOf(member);
    const QPointer<JoinRequestsList> self(this);
    showJoinStationSheet(this, member, options(), m_session->isOrgAdmin(), target.stationId,
                         [self, userId = member.userId](JoinStationPick pick) {
                             if (!self)
                                 return;
                             // Replaces an earlier pick for the same person. Nothing is sent yet:
                             // the pick only changes the target, which approving then uses, and it
                             // survives a refresh of the members.
                             self->m_choices.insert(userId, pick);
                             self->render();
                         });
}

// Runs after each render, so several copies for one focus can be queued; applyFocus sorts out the
// surplus ones.
void JoinRequestsList::queueFocus()
{
    const std::optional<JoinRequestFocus> focus = m_scope.read(joinRequestFocusProvider);
    // Waits for a load under way, so that whether the request is still open is judged by the fresh
    // members. The render that follows the load comes back here.
    if (!focus || !m_members.hasValue() || m_members.isLoading())
        return;
    // A focus for another organisation is left in place and not cleared, so the list of that
    // organisation can still take it up.
    if (focus->organizationId && *focus->organizationId != m_organizationId)
        return;
    // After the frame: the tiles are laid out by then.
    QTimer::singleShot(0, this, [this, focus = *focus] { applyFocus(focus); });
}

void JoinRequestsList::applyFocus(const JoinRequestFocus &focus)
{
    // This very focus: a cleared or replaced one stops here, so queued copies act once.
    if (m_scope.read(joinRequestFocusProvider) != std::optional<JoinRequestFocus>(focus) || !m_session)
        return;
    // Cleared before anything is rendered, because each render looks for a focus and would queue
    // this one again.
    m_scope.controller(joinRequestFocusProvider).clear();
    // A focus without a person only leads to this list, so there is nothing to mark or scroll to.
    if (!focus.userId)
        return;
    const qint64 userId = *focus.userId;
    const QList<MemberDto> members = m_members.hasValue() ? m_members.value() : QList<MemberDto>();
    const QList<MemberDto> open = openJoinRequests(*m_session, members);
    const bool isOpen = std::any_of(open.cbegin(), open.cend(), [userId](const MemberDto &m) { return m.userId == userId; });
    // Both ways the request may have ended get their own notice. A person who is missing or still
    // pending was handled or withdrew; with another status the membership was confirmed, and the
    // notice can give the name. Here the render shows the notice, and no tile is highlighted.
    if (!isOpen) {
        const auto found = std::find_if(members.cbegin(), members.cend(),
                                        [userId](const MemberDto &m) { return m.userId == userId; });
        if (found == members.cend() || found->status == MembershipStatus::Pending) {
            m_gone = u"Diese Beitrittsanfrage ist nicht mehr offen – sie wurde bereits von jemand anderem bearbeitet "
                     u"oder zurückgezogen."_s;
        } else {
            m_gone = u"Die Anfrage von "_s + found->displayName + u" ist nicht mehr offen – "_s + found->displayName
                + u" wurde bereits bestätigt."_s;
        }
        render();
        return;
    }
    // Stops the time of an earlier highlight, which would otherwise count against the new one.
    m_highlightTimer->stop();
    // A focus that finds its request removes the notice left by an earlier one that did not.
    m_gone.reset();
    m_highlighted = userId;
    m_highlightTimer->start(m_timings.highlight);
    render();
    // The scroll waits one more turn, so that the tiles have been laid out after the render. The
    // tile is looked up again because the members may have changed meanwhile, and the timer does
    // not fire once the list is destroyed.
    QTimer::singleShot(0, this, [this, userId] {
        if (tiles() && m_tiles->widgetFor(keyOf(userId)))
            m_tiles->scrollToKey(keyOf(userId), kScrollFraction, int(m_timings.scroll.count()));
    });
}
