#include "features/admin/overview/admin_todo_card.h"

#include "core/settings/program_clock.h"
#include "core/shell/shell_navigation.h"
#include "core/widgets/pill.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/overview/clamped_label.h"
#include "features/admin/overview/todo_colors.h"
#include "features/admin/sick_reports/cover_suggestions.h"
#include "features/swaps/swap_actions.h"
#include "features/swaps/swap_parts.h"
#include "features/time_off/time_off_actions.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using Run = CardActionTracker::Run;

// Looked up at each call instead of being kept, so content built later takes the colours that
// DesignTokens::of() gives at that moment.
const OverviewColors &todoTones()
{
    return DesignTokens::of().overview();
}

// Starts from the body text style and replaces size and weight; numeric also passes the style
// through DesignTokens::numeric, which the subtitles use.
QFont todoFont(qreal pixelSize, int weight, bool numeric = false)
{
    TextStyle style = DesignTokens::of().textStyle(TextRole::BodyMedium).withPixelSize(pixelSize).withWeight(weight);
    return numeric ? DesignTokens::numeric(style).font() : style.font();
}

// Changes a copy of the widget's own palette, so its other colour roles stay as they were;
// WindowText is the role a QLabel draws its text with.
void paintTodoInk(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// Parameters are taken by value because a coroutine can outlive its caller's variables. The run
// goes into the busy mark given to SwapActions, so this function neither sets nor clears the busy
// state itself, unlike the time-off decision.
QCoro::Task<void> runSwapDecision(QPointer<AdminTodoRow> row, QPointer<ProviderScope> scope, SwapRequestDto swap,
                                  bool approve, std::shared_ptr<Run> run)
{
    // Both pointers have to be checked before *scope is formed, as the reference would otherwise
    // come from a null pointer.
    if (!row || !scope)
        co_return;
    const SwapActions actions(row, *scope);
    const SwapActions::Busy busy = SwapActions::busyMark(std::move(run));
    if (approve)
        (void)co_await actions.approve(std::move(swap), busy);
    else
        (void)co_await actions.reject(std::move(swap), busy);
}

// Decides the whole group at once. The busy state is set in the onStart callback, not on entry, so
// the row's buttons stay enabled until TimeOffActions reports the start.
QCoro::Task<void> runTimeOffDecision(QPointer<AdminTodoRow> row, QPointer<ProviderScope> scope, TimeOffGroup group,
                                     bool approve, std::shared_ptr<Run> run)
{
    if (!row || !scope)
        co_return;
    const TimeOffActions actions(row, *scope);
    // Captures the QPointer and a share of the run, not the bare row, so a callback that comes
    // after the row's destruction does nothing.
    const TimeOffActions::OnStart onStart = [row, run] {
        if (row)
            run->setBusy();
    };
    if (approve)
        co_await actions.approve(group, onStart);
    else
        co_await actions.reject(group, onStart);
    // The row may have been destroyed during the await, hence the second check. Clearing also
    // happens when onStart was never called.
    if (row)
        run->clearBusy();
}

// openAdminTodo takes the scope as a plain reference, so this wrapper checks the guarded pointers
// first and moves its own copy of the to-do on.
QCoro::Task<void> openTodo(QPointer<AdminTodoRow> row, QPointer<ProviderScope> scope, AdminTodo todo)
{
    if (row && scope)
        co_await openAdminTodo(row, *scope, std::move(todo));
}

// The requests a time-off decision is about: the open ones, or all when none is open.
QList<TimeOffRequestDto> consideredRequests(const TimeOffGroup &group)
{
    QList<TimeOffRequestDto> open = group.open();
    return open.isEmpty() ? group.requests() : open;
}

// What a click does. Labels differ by kind of to-do, so the click handler switches on this value
// and not on the text.
enum class RowAction { Open, Cover, Reject, Approve };

// Describes one button before any widget exists. The suffix follows the row's object name, for
// example "swap-5-approve", and is also part of the signature that rebuild compares.
struct RowButton {
    QString label;
    QString suffix; // of the object name
    bool filled = false;
    RowAction action = RowAction::Open;
};

// The wide row's decisions, as far as the server allows them.
QList<RowButton> rowButtons(const AdminTodo &todo)
{
    QList<RowButton> out;
    if (const auto *sick = todo.as<SickTodo>()) {
        out.append({u"Ansehen"_s, u"view"_s, false, RowAction::Open});
        // Asking for cover needs a day to cover as well as the permission; requestCover takes the
        // first open day and returns early when there is none.
        if (!sick->openDays.isEmpty() && sick->report.permissions.requestCover)
            out.append({u"Ersatz anfragen"_s, u"cover"_s, true, RowAction::Cover});
        return out;
    }
    bool reject = false;
    bool approve = false;
    if (const auto *swap = todo.as<SwapTodo>()) {
        reject = swap->swap.permissions.reject;
        approve = swap->swap.permissions.approve;
    } else {
        // One permitted request in the group is enough to offer a button. With three requests, of
        // which one allows approval and none rejection, the row gets "Genehmigen" alone.
        for (const TimeOffRequestDto &request : consideredRequests(std::get<TimeOffTodo>(todo.kind).group)) {
            reject = reject || request.permissions.reject;
            approve = approve || request.permissions.approve;
        }
    }
    if (reject)
        out.append({u"Ablehnen"_s, u"reject"_s, false, RowAction::Reject});
    if (approve)
        out.append({todo.as<SwapTodo>() ? u"Freigeben"_s : u"Genehmigen"_s, u"approve"_s, true, RowAction::Approve});
    return out;
}

} // namespace

// --- Tile and texts ----------------------------------------------------------

TodoIconTile::TodoIconTile(const TodoLook &look, int edge, QWidget *parent) : QWidget(parent), m_look(look)
{
    setObjectName(u"todo-icon-tile"_s);
    setFixedSize(edge, edge);
    // Lets clicks on the tile fall through to the row behind it, which opens the matter.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TodoIconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.tile);
    painter.drawRoundedRect(QRectF(rect()), DesignTokens::kRadiusSmall, DesignTokens::kRadiusSmall);
    // The icon takes 56 % of the edge and is centred: a 32 px tile gives a 17.92 px icon with a
    // 7.04 px margin, a 30 px tile gives 16.8 px and 6.6 px.
    const qreal icon = width() * 0.56;
    const QRectF box((width() - icon) / 2, (height() - icon) / 2, icon, icon);
    paintIcon(painter, box, m_look.icon, m_look.accent);
}

// Texts, fonts and colours are set once here and there is no setter; when a title or subtitle
// changes, AdminTodoRow::rebuild creates a new instance.
TodoTexts::TodoTexts(const TodoLook &look, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"todo-texts"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXxs);
    auto *title = new ClampedLabel(look.title, 2, this);
    title->setObjectName(u"todo-title"_s);
    title->setFont(todoFont(14, 600));
    paintTodoInk(title, todoTones().ink);
    column->addWidget(title);
    auto *subtitle = new ClampedLabel(look.subtitle, 2, this);
    subtitle->setObjectName(u"todo-subtitle"_s);
    subtitle->setFont(todoFont(12, 400, true));
    paintTodoInk(subtitle, todoTones().quietText);
    column->addWidget(subtitle);
}

// --- One row ---------------------------------------------------------------

AdminTodoRow::AdminTodoRow(ProviderScope &scope, AdminTodo todo, QDate today, bool compact, CardActionTracker *tracker,
                           QWidget *parent)
    : QFrame(parent), m_scope(scope), m_todo(std::move(todo)), m_today(today), m_compact(compact), m_tracker(tracker)
{
    // The id doubles as the tracker's key and as the prefix of the button names. It is set once,
    // so setTodo must be given a to-do with the same id, which the keyed list in
    // AdminTodoList::show provides for.
    setObjectName(m_todo.id());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tracker reports changes for all rows of the card, so the row reacts to its own key
    // alone. Using this as context ends the connection with the row.
    if (m_tracker) {
        connect(m_tracker, &CardActionTracker::changed, this, [this](const QString &key) {
            if (key == objectName())
                applyBusy();
        });
    }
    rebuild();
}

// The date comes along because the title can say "heute" or "morgen": the same to-do may need a
// new text on the next day.
void AdminTodoRow::setTodo(AdminTodo todo, QDate today)
{
    m_todo = std::move(todo);
    m_today = today;
    rebuild();
}

void AdminTodoRow::setFirst(bool first)
{
    if (first == m_first)
        return;
    m_first = first;
    update();
}

bool AdminTodoRow::isBusy() const
{
    return m_tracker && m_tracker->busy(objectName()).has_value();
}

// Replaces the content widget as a whole when the visible texts or the set of buttons changed. The
// row itself survives, and with it its focus, its tracker key and its place in the list.
void AdminTodoRow::rebuild()
{
    const TodoLook look = todoLook(m_todo, m_today);
    const QList<RowButton> buttons = m_compact ? QList<RowButton>() : rowButtons(m_todo);
    // A reload that changes nothing keeps the widgets, so a tap under way still lands.
    QStringList signature{look.title, look.subtitle};
    // The suffixes stand for the buttons, so a changed permission forces a rebuild even when both
    // texts are the same.
    for (const RowButton &button : buttons)
        signature << button.suffix;
    // Keeping the old buttons is possible because their handlers read m_todo at the click, and
    // setTodo has already replaced it by then.
    if (m_content && signature == m_signature)
        return;
    m_signature = signature;
    if (m_content)
        retireContent(m_content);
    // These point into the content just retired. The compact layout creates neither buttons nor a
    // ring, so the cleared values are what applyBusy then relies on.
    m_buttons.clear();
    m_progress = nullptr;
    setAccessibleName(look.title);
    m_content = new QWidget(this);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, m_compact ? DesignTokens::kSpaceS : DesignTokens::kSpaceSM, 0,
                            m_compact ? DesignTokens::kSpaceS : DesignTokens::kSpaceSM);
    row->setSpacing(m_compact ? DesignTokens::kSpaceSM : DesignTokens::kSpaceM);
    row->addWidget(new TodoIconTile(look, m_compact ? 30 : 32, m_content), 0, Qt::AlignTop);
    row->addWidget(new TodoTexts(look, m_content), 1);
    if (m_compact) {
        row->addWidget(iconLabel(Icon::ChevronRight, todoTones().quietText, 20, m_content), 0, Qt::AlignVCenter);
    } else {
        m_progress = swapBusyRing(m_content);
        m_progress->setObjectName(u"todo-busy"_s);
        row->addWidget(m_progress, 0, Qt::AlignVCenter);
        auto *actions = new QHBoxLayout;
        actions->setSpacing(DesignTokens::kSpaceS);
        row->addLayout(actions);
        for (const RowButton &spec : buttons) {
            QPushButton *button = spec.filled ? new QPushButton(spec.label, m_content) : outlinedButton(spec.label, 32, m_content);
            button->setObjectName(objectName() + u'-' + spec.suffix);
            if (spec.filled) {
                setThemeVariant(button, ThemeVariant::FilledButton);
                button->setMinimumHeight(DesignTokens::kControlHeightS);
            }
            // Copied out because spec refers to an element of a local list that is gone when the
            // click arrives.
            const RowAction action = spec.action;
            connect(button, &QPushButton::clicked, this, [this, action] {
                switch (action) {
                case RowAction::Open: open(); break;
                case RowAction::Cover: requestCover(); break;
                case RowAction::Reject: decide(Decision::Reject); break;
                case RowAction::Approve: decide(Decision::Approve); break;
                }
            });
            actions->addWidget(button, 0, Qt::AlignVCenter);
            m_buttons.append(button);
        }
    }
    layout()->addWidget(m_content);
    // New buttons start enabled and the tracker sends no signal for a rebuild, so a decision still
    // running has to be applied to them here.
    applyBusy();
}

void AdminTodoRow::applyBusy()
{
    const bool busy = isBusy();
    for (const QPointer<QPushButton> &button : std::as_const(m_buttons)) {
        if (button)
            button->setEnabled(!busy);
    }
    if (m_progress)
        m_progress->setVisible(busy);
}

// Copies the to-do and guards both pointers, since the task may still run after this row has been
// updated or destroyed. The lambda calls a coroutine with by-value parameters instead of being one
// itself, so nothing depends on its captures after the call.
void AdminTodoRow::open()
{
    const QPointer<AdminTodoRow> row(this);
    const QPointer<ProviderScope> scope(&m_scope);
    const AdminTodo todo = m_todo;
    runReported(this, [row, scope, todo] { return openTodo(row, scope, todo); });
}

void AdminTodoRow::requestCover()
{
    const auto *sick = m_todo.as<SickTodo>();
    if (!sick || sick->openDays.isEmpty())
        return;
    // The first open day is the earliest one, because sickTodoOpenDays sorts by date.
    showCoverSuggestions(this, m_scope, sick->report, sick->openDays.first());
}

// Starts at most one decision per row: when tryStart yields no run, the click is dropped and
// nothing is sent.
void AdminTodoRow::decide(Decision decision)
{
    if (!m_tracker)
        return;
    std::unique_ptr<Run> started = m_tracker->tryStart(objectName());
    if (!started)
        return;
    // Shared because the lambda and the coroutine it starts each hold the run.
    std::shared_ptr<Run> run(std::move(started));
    const QPointer<AdminTodoRow> row(this);
    const QPointer<ProviderScope> scope(&m_scope);
    const bool approve = decision == Decision::Approve;
    if (const auto *swap = m_todo.as<SwapTodo>()) {
        const SwapRequestDto item = swap->swap;
        runReported(this, [row, scope, item, approve, run] { return runSwapDecision(row, scope, item, approve, run); });
        return;
    }
    if (const auto *timeOff = m_todo.as<TimeOffTodo>()) {
        const TimeOffGroup group = timeOff->group;
        runReported(this, [row, scope, group, approve, run] { return runTimeOffDecision(row, scope, group, approve, run); });
    }
}

void AdminTodoRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_first) {
        painter.setPen(QPen(DesignTokens::of().divider(), 1));
        // The half-pixel offset puts the 1 px line onto exactly one pixel row at the top edge
        // instead of spreading it over two.
        painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }
    paintFocusRing(painter, *this, DesignTokens::kRadiusSmall);
}

void AdminTodoRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Opens on release and only inside the row, so pressing and then dragging off the row cancels
    // the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    QFrame::mouseReleaseEvent(event);
}

void AdminTodoRow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        // Returning before the base class call keeps the key from travelling on to the parent
        // widget.
        return;
    }
    QFrame::keyPressEvent(event);
}

// --- The cards ---------------------------------------------------------------

AdminTodoList::AdminTodoList(ProviderScope &scope, bool compact, QWidget *parent)
    : OverviewCard(u"Zu erledigen"_s, nullptr, Options{.compact = compact, .spacing = compact ? 4 : 8}, parent),
      m_scope(scope), m_compact(compact), m_tracker(new CardActionTracker(this)), m_badge(countBadge(0, compact))
{
    setObjectName(compact ? u"admin-todos-compact"_s : u"admin-todos"_s);
    m_badge->setObjectName(u"admin-todos-count"_s);
    m_badge->hide();
    addTrailing(m_badge);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_loading = new OverviewLoading(body);
    column->addWidget(m_loading);

    m_empty = new QWidget(body);
    m_empty->setObjectName(u"admin-todos-empty"_s);
    auto *empty = new QHBoxLayout(m_empty);
    empty->setContentsMargins(0, DesignTokens::kSpaceXs, 0, DesignTokens::kSpaceXs);
    empty->setSpacing(DesignTokens::kSpaceS);
    empty->addWidget(iconLabel(Icon::CheckCircle, todoColors().done, 20, m_empty));
    auto *done = new QLabel(u"Nichts zu erledigen"_s, m_empty);
    done->setObjectName(u"admin-todos-empty-text"_s);
    done->setFont(todoFont(14, 600));
    paintTodoInk(done, todoColors().done);
    empty->addWidget(done, 1);
    column->addWidget(m_empty);

    m_rows = new KeyedCardList(0, body);
    m_rows->setObjectName(u"admin-todos-rows"_s);
    column->addWidget(m_rows);
    setBody(body);

    // Comes last because show uses the badge, the loading and empty widgets and the row list,
    // which must all exist by then.
    watchProvider(this, scope, adminTodosProvider, [this](const AdminTodos &todos) { show(todos); });
}

// Asks isHidden, not isVisible: show sets that flag on the list itself, so the answer is right
// even while the card or its window is not on screen.
QStringList AdminTodoList::rowIds() const
{
    return m_rows->isHidden() ? QStringList() : m_rows->keys();
}

// Shows exactly one of three states. Any item brings up the rows, even if another source is still
// loading; without items the loading view stays until no source is waiting, and then the empty
// message appears.
void AdminTodoList::show(const AdminTodos &todos)
{
    const QDate today = programNow(m_scope).date();
    const qsizetype count = todos.items.size();
    setBadgeCount(m_badge, int(count));
    m_badge->setVisible(count > 0);
    m_loading->setVisible(count == 0 && todos.loading);
    m_empty->setVisible(count == 0 && !todos.loading);
    m_rows->setVisible(count > 0);

    QList<KeyedCardList::Entry> entries;
    entries.reserve(count);
    ProviderScope *scope = &m_scope;
    const bool compact = m_compact;
    CardActionTracker *tracker = m_tracker;
    for (const AdminTodo &todo : todos.items) {
        entries.append(KeyedCardList::Entry{
            todo.id(), [scope, todo, today, compact, tracker] { return new AdminTodoRow(*scope, todo, today, compact, tracker); },
            [todo, today](QWidget *row) { static_cast<AdminTodoRow *>(row)->setTodo(todo, today); }});
    }
    m_rows->setEntries(entries);
    const QStringList keys = m_rows->keys();
    // Set anew for all rows after each update, since a new to-do on top or a finished first one
    // changes which row goes without its divider.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (auto *row = static_cast<AdminTodoRow *>(m_rows->widgetFor(keys.at(i))))
            row->setFirst(i == 0);
    }
}
