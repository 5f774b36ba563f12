/*
 * Shows a member's own time-off requests below a header with the account's balance. Three watches
 * feed it: the requests provider fills m_view, which calls showList; the owner provider tells
 * m_balanceWatch whose accounts to follow; and a new balance rebuilds the header through
 * updateHeader. showList filters by account, splits the groups into open, upcoming and done, and
 * hands them to m_cards as keyed entries. Busy and highlight marks live in m_marks, and fieldsFor
 * turns them into what a card displays. Withdrawing and planning run as coroutines behind weak
 * pointers, so the screen may close while they wait.
 */
#include "features/time_off/my_time_off_screen.h"

#include "core/api/api_exception.h"
#include "core/format/formatters.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/shell/route_back_button.h"
#include "core/shell/shell_scaffold.h"
#include "core/state/family_watch.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/icons.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/accounts/accounts_providers.h"
#include "features/plan/plan_providers.h"
#include "features/time_off/time_off_actions.h"
#include "features/time_off/time_off_card_marks.h"
#include "features/time_off/time_off_providers.h"
#include "features/time_off/time_off_range_form.h"
#include "features/time_off/time_off_request_card.h"
#include "features/time_off/time_off_texts.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

// Puts a group into exactly one section, and the order of the tests decides which. One requested
// day is enough for open: a range with an approved day ahead and another day still requested lands
// in open, not in upcoming. A group with neither a requested day nor an approved one from today on
// falls through to done, whatever its status.
MyTimeOffSplit splitMyTimeOff(const QList<TimeOffRequestDto> &days, const QDate &today)
{
    MyTimeOffSplit split;
    for (const TimeOffGroup &group : groupTimeOffRequests(days)) {
        const QList<TimeOffRequestDto> &requests = group.requests();
        const bool waiting = std::any_of(requests.cbegin(), requests.cend(), [](const TimeOffRequestDto &r) {
            return r.status == TimeOffStatus::Requested;
        });
        const bool ahead = std::any_of(requests.cbegin(), requests.cend(), [&today](const TimeOffRequestDto &r) {
            // Today still counts as ahead: a day approved for the 14th stays in upcoming on the
            // 14th and is done from the 15th.
            return r.status == TimeOffStatus::Approved && r.date >= today;
        });
        if (waiting)
            split.open.append(group);
        else if (ahead)
            split.upcoming.append(group);
        else
            split.done.append(group);
    }
    // Turns round done alone, so the latest time off comes first there; open and upcoming keep the
    // order groupTimeOffRequests gave them.
    std::reverse(split.done.begin(), split.done.end());
    return split;
}

namespace {

constexpr int kScrollMs = 300;

// A white card with the standard border.
class PlainCard final : public QWidget {
public:
    explicit PlainCard(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        DesignTokens::of(this).cardDecoration(std::nullopt, std::nullopt, 12).paint(painter, QRectF(rect()));
    }
};

QString sectionTitle(const QString &title, qsizetype count)
{
    return title + u" ("_s + QString::number(count) + u")"_s;
}

// A free coroutine that takes its arguments by value: the frame owns them, so the withdrawal does
// not depend on the screen staying open. The run is shared because both this frame and the onStart
// closure hold it; the card's mark ends when the last of them lets go.
QCoro::Task<void> runWithdraw(QPointer<QWidget> screen, QPointer<ProviderScope> scope, TimeOffGroup group,
                              std::shared_ptr<CardActionTracker::Run> run)
{
    if (!screen || !scope)
        co_return;
    const TimeOffActions actions(screen, *scope);
    // Named: GCC 12 destroys a closure written inside the co_await twice.
    TimeOffActions::OnStart onStart = [run] { run->setBusy(int(TimeOffBusy::Withdraw)); };
    co_await actions.withdraw(std::move(group), std::move(onStart));
    // The mark ends with run, withdrawn, cancelled or failed.
}

} // namespace

// Builds the parts in the order they need one another: the refresh action and the back button go
// into the scaffold's options, and the scaffold takes m_view. The watches come last, because their
// callbacks reach m_view, m_scaffold and the buttons.
MyTimeOffScreen::MyTimeOffScreen(ProviderScope &scope, std::optional<qint64> requestId,
                                 std::optional<qint64> accountTypeId, QWidget *parent)
    : QWidget(parent), m_scope(scope),
      m_marks(new TimeOffCardMarks([this](const TimeOffGroup &group) { return fieldsFor(group); }, this)),
      m_pendingFocus(requestId), m_accountTypeId(accountTypeId)
{
    setObjectName(u"my-time-off-screen"_s);

    // Pulling the list down becomes F5 and the top bar's button; a failure shows only in the notice.
    const QPointer<ProviderScope> guard(&scope);
    m_refresh = new RefreshAction(this, [guard] { return refreshProvider(guard, &myTimeOffRequestsProvider); });
    m_refresh->setReportsFailure(false);
    m_refresh->button()->setObjectName(u"my-time-off-refresh"_s);
    m_refresh->button()->setToolTip(u"Neu laden"_s);
    m_refresh->button()->setAccessibleName(u"Neu laden"_s);

    // The first function makes or updates the list page from loaded requests; the second
    // invalidates the requests provider, so that they are fetched anew.
    m_view = new AsyncValueView<QList<TimeOffRequestDto>>(
        [this](const QList<TimeOffRequestDto> &requests, QWidget *current) { return showList(requests, current); },
        [this] { m_scope.invalidate(myTimeOffRequestsProvider); });
    m_view->setLoadingLabel(u"Anträge werden geladen …"_s);
    // A failed reload keeps the list; the notice above the cards tells it.
    m_view->setKeepDataOnError(true);
    // When a loading or error view takes the list's place, the pointers into the old page are
    // cleared. m_cards and m_column are plain pointers and would dangle otherwise, while the
    // QPointer members clear themselves. With m_page null, the next showList builds a new page.
    connect(m_view, &AsyncValueViewBase::stateShown, this, [this](AsyncValueViewBase::Shown shown) {
        if (shown == AsyncValueViewBase::Shown::Data)
            return;
        if (shown == AsyncValueViewBase::Shown::Loading)
            m_view->currentWidget()->setObjectName(u"my-time-off-loading"_s);
        else if (shown == AsyncValueViewBase::Shown::Error)
            m_view->currentWidget()->setObjectName(u"my-time-off-error"_s);
        // The list went with its page.
        m_page = nullptr;
        m_cards = nullptr;
        m_column = nullptr;
        m_marks->show(nullptr, {});
    });
    m_back = routeBackButton(scope, u"/accounts"_s, u"my-time-off-back"_s);
    ShellScaffoldOptions options;
    options.title = u"Meine NG-Anträge"_s;
    options.leading = m_back;
    options.actions << m_refresh->button();
    m_scaffold = new ShellScaffold(scope, options, m_view, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);

    watchProvider(this, scope, myTimeOffRequestsProvider,
                  [this](const AsyncValue<QList<TimeOffRequestDto>> &requests) {
                      // Set before setValue, since showList reads it to decide on the notice. An
                      // error counts here only if there is a value to keep showing; a first load
                      // that fails has none and is left to the view's error state.
                      m_reloadError = requests.hasError() && requests.hasValue() ? requests.error() : nullptr;
                      m_view->setValue(requests);
                  });
    m_balanceWatch = std::make_unique<FamilyWatch<FutureProviderFamily<QList<AccountBalanceDto>, AccountOwner>>>(
        scope, userAccountsProvider, [this](const AsyncValue<QList<AccountBalanceDto>> &accounts) {
            // Kept through a reload or a failed one, as the time-off account is.
            if (!accounts.hasValue())
                return;
            m_balance = timeOffBalanceOf(accounts.value(), m_accountTypeId);
            updateHeader();
            // ofThisAccount also matches by the code of m_balance, which may arrive after the
            // requests. Feeding the current value in again filters the list anew. Without an
            // account id the filter lets everything through, so the balance changes nothing there.
            if (m_accountTypeId)
                m_view->setValue(m_scope.read(myTimeOffRequestsProvider)); // the list follows the account's code
        });
    watchProvider(this, scope, myAccountOwnerProvider, [this](const std::optional<AccountOwner> &owner) {
        // Compared with the key still being followed, so this has to run before follow() changes
        // it. A repeated report of the same owner keeps the balance on display.
        if (owner != m_balanceWatch->key())
            m_balance.reset(); // another member's accounts: none until they are loaded
        m_balanceWatch->follow(owner);
        if (!owner) {
            m_balance.reset();
            updateHeader();
        }
    });
}

// Without an account id the list passes unfiltered. With one, a request stays if its account type
// has that id or shares the code of the loaded balance: for id 7 with code NG, a request with id 9
// and code NG stays as well. Until a balance is there, the id alone decides; an empty code matches
// nothing.
QList<TimeOffRequestDto> MyTimeOffScreen::ofThisAccount(const QList<TimeOffRequestDto> &requests) const
{
    if (!m_accountTypeId)
        return requests;
    QList<TimeOffRequestDto> mine;
    for (const TimeOffRequestDto &request : requests) {
        const bool sameCode = m_balance && !request.accountType.code.isEmpty()
                              && request.accountType.code == m_balance->accountType.code;
        if (request.accountType.id == *m_accountTypeId || sameCode)
            mine.append(request);
    }
    return mine;
}

// Defined here and not in the header because m_balanceWatch is a unique_ptr to a class the header
// merely declares; deleting it needs the full type.
MyTimeOffScreen::~MyTimeOffScreen() = default;

void MyTimeOffScreen::keyPressEvent(QKeyEvent *event)
{
    // Escape that nothing on the page took leaves it, as the arrow does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_back->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Wraps the value in a one-entry query, so that a test or caller gets the same reading as from a
// real address. A missing value gives none.
std::optional<qint64> MyTimeOffScreen::requestFromQuery(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    // The router's own reading of a whole number.
    return intParameter({{u"request"_s, *value}}, u"request"_s);
}

// Brings title and header in line with m_balance. The options are passed as a complete new set, so
// the back arrow and the refresh button have to be named again beside the title. The header widget
// is built anew and swapped in at the same place in the column; before the first list, or while a
// loading or error view is up, there is none to swap and the title alone changes.
void MyTimeOffScreen::updateHeader()
{
    const QString label = timeOffLabelOf(m_balance);
    ShellScaffoldOptions options;
    options.title = u"Meine "_s + label + u"-Anträge"_s;
    options.leading = m_back;
    options.actions << m_refresh->button();
    m_scaffold->setOptions(std::move(options));
    if (m_header && m_column) {
        QWidget *header = balanceHeader(m_header->parentWidget());
        delete m_column->replaceWidget(m_header, header); // the old widget's layout item is ours to delete
        retireContent(m_header);
        m_header = header;
    }
}

// Reads m_balance once while building and does not follow it later, which is why updateHeader
// replaces the whole card. With no balance the caption falls back to a fixed name, the amount is a
// dash and the forecast line is left out.
QWidget *MyTimeOffScreen::balanceHeader(QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of();
    const QString label = timeOffLabelOf(m_balance);
    auto *card = new PlainCard(parent);
    card->setObjectName(u"my-time-off-header"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceML, DesignTokens::kSpaceL,
                               DesignTokens::kSpaceML);
    column->setSpacing(DesignTokens::kSpaceSM);

    auto *row = new QHBoxLayout;
    row->setSpacing(DesignTokens::kSpaceM);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    texts->addWidget(textLabel(m_balance ? m_balance->accountType.name : u"Nachtdienst-Gutstunden"_s,
                               TextRole::LabelLarge, card,
                               {.color = t.textSecondary(), .objectName = u"my-time-off-caption"_s}));
    QLabel *amount = textLabel(m_balance ? formatMinutes(m_balance->balanceMinutes, {.withUnit = true}) : u"–"_s,
                               TextRole::HeadlineMedium, card,
                               {.color = t.textPrimary(), .objectName = u"my-time-off-balance"_s});
    amount->setFont(styleFont(DesignTokens::numeric(t.textStyle(TextRole::HeadlineMedium)), 28, QFont::Bold));
    amount->setWordWrap(false);
    texts->addWidget(amount);
    if (m_balance)
        texts->addWidget(textLabel(u"Prognose "_s + formatMinutes(m_balance->projectedMinutes, {.withUnit = true})
                                       + u" – inkl. genehmigter "_s + label,
                                   TextRole::BodySmall, card,
                                   {.color = t.textSecondary(), .objectName = u"my-time-off-forecast"_s}));
    row->addLayout(texts, 1);
    auto *plan = new QPushButton(tintedIcon(Icon::DateRange, QColor(Qt::white)), label + u" planen"_s, card);
    plan->setObjectName(u"my-time-off-plan"_s);
    setThemeVariant(plan, ThemeVariant::FilledButton);
    plan->setMinimumHeight(40);
    const QPointer<MyTimeOffScreen> screen(this);
    // The card is the context object, so the connection goes when a new balance replaces the
    // header. The click's task can outlast both card and screen, hence the weak pointer, tested
    // here and again when the task starts.
    connect(plan, &QPushButton::clicked, card, [screen] {
        if (!screen)
            return;
        runReported(screen, [screen]() -> QCoro::Task<void> {
            if (screen)
                co_await openTimeOffRange(screen, screen->m_scope, screen->m_accountTypeId);
        });
    });
    row->addWidget(plan, 0, Qt::AlignTop);
    column->addLayout(row);
    column->addWidget(textLabel(u"Früher gehen oder einen einzelnen Tag beantragst du direkt im Dienstplan: deinen "
                                u"Dienst antippen › „Früher gehen“ bzw. „Ganzer Tag mit "_s
                                    + label + u"\u201C."_s,
                                TextRole::BodySmall, card,
                                {.color = t.textSecondary(), .objectName = u"my-time-off-hint"_s}));
    return card;
}

// Called for each value the view shows. The page is made once and then reused as long as the view
// still holds it, so a reload updates the existing cards instead of starting a new page; notice
// and empty card are thrown away and made again every time.
QWidget *MyTimeOffScreen::showList(const QList<TimeOffRequestDto> &all, QWidget *current)
{
    const QList<TimeOffRequestDto> requests = ofThisAccount(all);
    const DesignTokens &t = DesignTokens::of();
    // A current widget other than m_page is a loading or error view, or there is none yet; either
    // way the column, header and card list have to be created.
    if (!current || current != m_page) {
        auto *page = new PageFrame;
        page->scrollArea()->setObjectName(u"my-time-off"_s);
        m_column = page->columnLayout();
        m_column->setSpacing(DesignTokens::kSpaceM);
        m_header = balanceHeader(page->column());
        m_column->addWidget(m_header);
        m_cards = new KeyedCardList(12, page->column());
        m_cards->setObjectName(u"my-time-off-cards"_s);
        m_column->addWidget(m_cards);
        m_column->addStretch(1);
        m_page = page;
    }
    QWidget *column = m_cards->parentWidget();

    // Taken out of the layout first and then retired. If m_reloadError is null by now, no new
    // notice follows and the old message is gone.
    if (m_notice) {
        m_column->removeWidget(m_notice);
        retireContent(m_notice);
    }
    if (m_reloadError) {
        m_notice = new NoticeBox(u"Aktualisieren fehlgeschlagen: "_s + describeError(m_reloadError), NoticeTone::Violation,
                                 {}, std::nullopt, column);
        m_notice->setObjectName(u"my-time-off-refresh-error"_s);
        // The place is looked up from the header, so the notice sits right below it, also after
        // updateHeader has put in another header widget.
        m_column->insertWidget(m_column->indexOf(m_header) + 1, m_notice);
    }
    if (m_empty) {
        m_column->removeWidget(m_empty);
        retireContent(m_empty);
    }
    // Tests the filtered list: a member with requests on other accounts still sees the empty card
    // here.
    if (requests.isEmpty()) {
        auto *empty = new PlainCard(column);
        empty->setObjectName(u"my-time-off-empty"_s);
        auto *box = new QVBoxLayout(empty);
        box->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceXl, DesignTokens::kSpaceL,
                                DesignTokens::kSpaceXl);
        box->addWidget(new EmptyState(Icon::DarkMode, u"Noch keine Anträge"_s,
                                      u"Plane NG wie Urlaub mit „NG planen“ – oder tippe im Dienstplan auf deinen Dienst, "
                                      u"um früher zu gehen oder einen ganzen Tag frei zu nehmen."_s,
                                      std::nullopt, empty));
        m_empty = empty;
        m_column->insertWidget(m_column->indexOf(m_cards), empty);
    }

    // The program's own clock decides what today is, so the split follows it and not the system
    // date.
    const QDate today = programNow(m_scope).date();
    const MyTimeOffSplit split = splitMyTimeOff(requests, today);
    // The marks have to know the card list and its groups before the entries are made, because
    // fieldsFor asks m_marks for busy and highlighted. The groups go in the order of the sections.
    m_marks->show(m_cards, split.open + split.upcoming + split.done);
    QList<KeyedCardList::Entry> entries;
    // Adds a heading and its cards, or nothing for an empty section. An entry has a key, a
    // function that makes the widget and one that updates an existing one. The update casts
    // without a check, so a key must keep standing for the same kind of widget: section keys for
    // labels, group keys for cards.
    const auto section = [&](const QString &key, const QString &title, const QList<TimeOffGroup> &groups) {
        if (groups.isEmpty())
            return;
        const QString text = sectionTitle(title, groups.size());
        const QColor color = t.textPrimary();
        entries.append({key,
                        [key, text, color]() -> QWidget * {
                            QLabel *heading = textLabel(text, TextRole::TitleSmall, nullptr,
                                                        {.color = color, .weight = 700, .objectName = key});
                            heading->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
                            return heading;
                        },
                        [text](QWidget *heading) { static_cast<QLabel *>(heading)->setText(text); }});
        for (const TimeOffGroup &group : groups) {
            entries.append({group.key(),
                            [this, group]() -> QWidget * { return new TimeOffRequestCard(group, fieldsFor(group)); },
                            [this, group](QWidget *card) {
                                static_cast<TimeOffRequestCard *>(card)->setGroup(group, fieldsFor(group));
                            }});
        }
    };
    section(u"my-time-off-open"_s, u"Offen – wartet auf die Stationsleitung"_s, split.open);
    section(u"my-time-off-upcoming"_s, u"Genehmigt – kommende Tage"_s, split.upcoming);
    section(u"my-time-off-done"_s, u"Erledigt"_s, split.done);
    m_cards->setEntries(entries);

    // Comes after setEntries, because scrolling needs the card of the wanted request to be in the
    // list.
    runFocusStep(split.open + split.upcoming + split.done);
    return m_page;
}

// The id is spent on the first list shown, found or not, so a later reload does not scroll the
// reader away again. The match is by group: if the id belongs to the second day of a range, the
// card of the whole range is the target.
void MyTimeOffScreen::runFocusStep(const QList<TimeOffGroup> &groups)
{
    if (!m_pendingFocus)
        return;
    const qint64 id = *m_pendingFocus;
    m_pendingFocus.reset();
    const auto found = std::find_if(groups.cbegin(), groups.cend(), [id](const TimeOffGroup &g) { return g.contains(id); });
    if (found == groups.cend())
        return;
    // A copy, because the list passed in is a temporary that is gone when the timer fires.
    const TimeOffGroup group = *found;
    // After this frame, so the card is laid out before it is scrolled to.
    QTimer::singleShot(0, this, [this, group] {
        m_marks->highlight(group);
        // The page may have given way to a loading or error view before the timer fires, which
        // sets m_cards to null, or a newer list may lack this card.
        if (m_cards && m_cards->widgetFor(group.key()))
            m_cards->scrollToKey(group.key(), 0.1, kScrollMs);
    });
}

std::optional<qint64> MyTimeOffScreen::highlightedRequest() const
{
    return m_marks->highlighted();
}

// Used for cards built or updated in showList and by m_marks through the callback given in the
// constructor, so both see the same state. The callbacks hold a copy of the group as it is now; an
// update of the card has to bring new ones.
TimeOffRequestCardFields MyTimeOffScreen::fieldsFor(const TimeOffGroup &group)
{
    TimeOffRequestCardFields fields;
    fields.forLead = false;
    fields.busy = m_marks->busyOf(group);
    fields.highlighted = m_marks->isHighlighted(group);
    const QPointer<MyTimeOffScreen> self(this);
    fields.onWithdraw = [self, group] {
        if (self)
            self->withdraw(group);
    };
    // A card for a range opens the plan at its first day.
    const TimeOffRequestDto first = group.first();
    fields.onOpenPlan = [self, first] {
        if (self)
            self->openPlan(first);
    };
    return fields;
}

// The run is keyed by the group, like the card. When the tracker gives none, the tap is dropped
// and no dialog opens. Otherwise the run passes to the task, which marks the card as busy once the
// member has confirmed.
void MyTimeOffScreen::withdraw(const TimeOffGroup &group)
{
    std::unique_ptr<CardActionTracker::Run> run = m_marks->tracker()->tryStart(group.key());
    if (!run)
        return;
    runReported(this, runWithdraw(QPointer<QWidget>(this), QPointer<ProviderScope>(&m_scope), group, std::shared_ptr<CardActionTracker::Run>(std::move(run))));
}

void MyTimeOffScreen::openPlan(const TimeOffRequestDto &day)
{
    // The station first: the plan shows the selected station's month.
    m_scope.controller(sessionControllerProvider).selectStation(day.station.id);
    // The day and member to show are set before the route changes, so the plan finds them when it
    // opens.
    m_scope.controller(planFocusProvider).show(day.date, day.user.id);
    m_scope.read(appRouterProvider)->go(u"/plan"_s);
}
