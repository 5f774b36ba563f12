/*
 * Shows who is writing the month plan now, who comes next and where the viewer stands, as a wide
 * bar, a narrow bar and a sheet with the full order. The shared base holds the plan and watches
 * the session; a change of either throws the old content away and has the subclass build it anew,
 * and without a session or outside the Writing status the banner collapses to nothing. Finishing
 * and skipping run as coroutines against the plan controller and share one busy flag, which
 * disables the registered buttons. After their awaits they look at guarded pointers before
 * touching the widget again. The free functions turn a plan into sorted turns, status text and
 * sheet entries without any widget.
 */
#include "features/plan/widgets/writing_order_banner.h"

#include "core/format/formatters.h"
#include "core/models/validation_models.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/content_button.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_palette.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/held_plan.h"
#include "features/plan/plan_controller.h"
#include "features/plan/widgets/editor_frame.h"
#include "features/plan/widgets/writing_hours.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWritingOrderSheetWidth = 520;
// Fixed widths make the texts of all group lines start at the same x, whatever the length of the
// group's name.
constexpr int kGroupLabelWidth = 80;
constexpr int kNarrowGroupLabelWidth = 68;

// Escapes first and adds the tags afterwards, so a name such as "A<B" appears as typed instead of
// being read as markup.
QString bold(const QString &text)
{
    return u"<b>"_s + text.toHtmlEscaped() + u"</b>"_s;
}

// A label for rich text whose every server text went through toHtmlEscaped.
QLabel *richLabel(const QString &html, QWidget *parent, bool wrap = true)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    // Without text interaction QLabel ignores mouse events, so a click on a group line's text
    // travels up to the OrderArea around it.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(wrap);
    label->setText(html);
    return label;
}

// The group's label in its narrow column, cut with an ellipsis; the whole name as tooltip.
QLabel *groupLabel(const QString &text, int width, int weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(u"writing-group-label"_s);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setFixedWidth(width);
    // The font has to be set before this: a heavier weight is wider, and measuring with the
    // default font would cut the text too late. One pass is enough because the width is fixed and
    // no resize can change the result.
    label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
    setPlainToolTip(label, text);
    return label;
}

// A clickable area: the order text of the banners.
class OrderArea final : public QWidget {
public:
    OrderArea(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setObjectName(u"writing-order"_s);
        setCursor(Qt::PointingHandCursor);
        setToolTip(u"Reihenfolge anzeigen"_s);
        setAccessibleName(u"Reihenfolge anzeigen"_s);
    }

protected:
    // Acts on release, and only inside the area, so a press can still be called off by dragging
    // away before letting go. Other mouse buttons and an empty callback do nothing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Sets look and name only. The caller connects the click and passes the button to addActionButton;
// a button left out there would stay clickable while a request runs.
QPushButton *button(const QString &text, const QString &key, ThemeVariant variant, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(key);
    b->setCursor(Qt::PointingHandCursor);
    setThemeVariant(b, variant);
    return b;
}

QFrame *card(const QString &key, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(key);
    setThemeVariant(frame, ThemeVariant::Card);
    return frame;
}

// Counts finished turns over the whole plan, across all groups: with 5 turns of which 2 are
// finished the range is 0 to 5 and the value 2.
QProgressBar *progressBar(const MonthPlanDto &plan, QWidget *parent)
{
    const qsizetype total = plan.writingOrder().size();
    const qsizetype done = std::ranges::count_if(plan.writingOrder(), &WritingTurnDto::isFinished);
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(u"writing-progress"_s);
    bar->setTextVisible(false);
    // The upper end is at least 1, because QProgressBar takes the range 0 to 0 as "busy" and would
    // animate for a plan without turns.
    bar->setRange(0, int(std::max<qsizetype>(total, 1)));
    bar->setValue(total == 0 ? 0 : int(done));
    bar->setFixedSize(120, 6);
    bar->setAccessibleName(u"Schreibfortschritt: %1 von %2 fertig"_s.arg(done).arg(total));
    return bar;
}

QLabel *rotationIcon(const QColor &color, QWidget *parent)
{
    return iconLabel(Icon::Autorenew, color, 18, parent);
}

// The first of the current writers, the one the plain banner speaks of.
std::optional<WritingTurnDto> firstWriter(const MonthPlanDto &plan)
{
    // Empty when nobody writes any more, which the plain banners take as "all have written".
    // Grouped banners use each group's own current turn instead, since several people write at
    // once there.
    const QList<WritingTurnDto> writers = plan.currentWriters();
    return writers.isEmpty() ? std::nullopt : std::optional<WritingTurnDto>(writers.first());
}

// A row that begins with the rotation icon.
QHBoxLayout *iconRow(QWidget *rowWidget, Qt::Alignment iconAlignment)
{
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceM);
    // The alignment comes from the caller: centred beside the single text of the plain row, at the
    // top beside the several lines of the grouped one.
    row->addWidget(rotationIcon(DesignTokens::of().textSecondary(), rowWidget), 0, iconAlignment);
    return row;
}

// The first turn after the current one that is not done.
std::optional<WritingTurnDto> nextTurn(const QList<WritingTurnDto> &turns, const WritingTurnDto &current)
{
    // Relies on the turns being sorted by position, as the first match wins. With positions 0 to
    // 3, current at 1 and 2 already finished, it returns 3. There is no wrap-around: after the
    // last position the result is empty even if an earlier turn is still open.
    for (const WritingTurnDto &turn : turns) {
        if (!turn.isFinished() && turn.position > current.position)
            return turn;
    }
    return std::nullopt;
}

} // namespace

// --- Pure parts

QList<WritingTurnDto> sortedWritingTurns(const MonthPlanDto &plan)
{
    QList<WritingTurnDto> turns = plan.writingOrder();
    // Sorts a copy, so the plan keeps its own order. Turns with the same position stay in the
    // order in which the plan lists them.
    std::ranges::stable_sort(turns, {}, &WritingTurnDto::position);
    return turns;
}

QString writingGroupLabel(const WritingGroupTurns &group)
{
    // Without spaces more of the name fits the narrow column: "Team A 2" becomes "TeamA2". The
    // sheet shows group.name unchanged.
    QString label = group.name;
    label.remove(u' ');
    return label;
}

// Looks at the user's group if there is one, otherwise at the whole order. An empty result means
// that there is nothing to add, either because the user has no turn or because it is open right
// now and the banner says so itself; callers then leave out the separator too.
QString ownTurnStatus(const MonthPlanDto &plan, qint64 userId)
{
    const std::optional<WritingGroupTurns> group = plan.writingGroupOf(userId);
    const QList<WritingTurnDto> turns = group ? group->turns : sortedWritingTurns(plan);
    const auto own = std::ranges::find(turns, userId, &WritingTurnDto::userId);
    if (own == turns.end())
        return {};
    // The open turn, not the raw list of ids: a writer who finished but is still listed is done.
    if (plan.hasOpenTurn(userId))
        return {};
    // Must come before the counting below, or a finished writer would be told a place in the
    // queue.
    if (own->isFinished())
        return u"du bist fertig"_s;
    // Finished turns ahead do not count. For a user at position 3 with the turns 0, 1 and 2 ahead,
    // of which 0 is finished, this gives 2 and the text "du bist Position 4 (noch 2 vor dir)".
    const qsizetype before = std::ranges::count_if(
        turns, [&](const WritingTurnDto &turn) { return !turn.isFinished() && turn.position < own->position; });
    // Turn positions start at 0, hence the added 1 for display. In a group the place comes from
    // positionOf, which counts within the group and is shown as it is.
    const qint64 place = group ? group->positionOf(userId) : own->position + 1;
    return u"du bist Position %1 (noch %2 vor dir)"_s.arg(place).arg(before);
}

// Gives one entry per turn, in order. Without a group it covers the whole plan, which is what the
// sheet uses for an ungrouped one.
QList<WritingOrderEntry> writingOrderEntries(const MonthPlanDto &plan, const std::optional<WritingGroupTurns> &group)
{
    const QList<WritingTurnDto> turns = group ? group->turns : sortedWritingTurns(plan);
    // Outside the Writing status nobody is marked as current, even if the plan still lists writer
    // ids.
    const bool writing = plan.status() == PlanStatus::Writing;
    QList<WritingOrderEntry> entries;
    for (const WritingTurnDto &turn : turns) {
        WritingOrderState state = WritingOrderState::Waiting;
        // The order of the checks decides. A skipped turn that also has a completion time counts
        // as skipped, and a completed one whose user is still listed as a writer counts as done,
        // not current.
        if (turn.skipped)
            state = WritingOrderState::Skipped;
        else if (turn.completedAt)
            state = WritingOrderState::Done;
        else if (writing && plan.currentWriterUserIds().contains(turn.userId))
            state = WritingOrderState::Current;
        entries.append({turn.userId, turn.displayName, state, turn.completedAt});
    }
    return entries;
}

// --- Shared banner

WritingBanner::WritingBanner(ProviderScope &scope, PlanKey key, MonthPlanPtr plan, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_key(key), m_plan(std::move(plan)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The forms build themselves once constructed; here only the later changes.
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &) { rebuild(); }, false);
}

// Compares the pointers, not the contents: a newly loaded plan rebuilds the banner even if nothing
// in it differs.
void WritingBanner::setPlan(MonthPlanPtr plan)
{
    // A rebuild of the view for something else hands on the same plan; the session is watched here.
    if (plan == m_plan)
        return;
    m_plan = std::move(plan);
    rebuild();
}

// Replaces the content as a whole instead of updating it in place, so buildContent may assume a
// fresh start. It runs at the end of each subclass constructor, on a new plan and on a session
// change.
void WritingBanner::rebuild()
{
    if (m_content) {
        // Taken out of the layout and hidden first, so the old content no longer takes up room
        // beside the new one, whenever retireContent disposes of it.
        m_layout->removeWidget(m_content);
        m_content->hide();
        retireContent(m_content);
    }
    m_content = nullptr;
    // Has to happen before buildContent, which registers the new buttons in this same list.
    m_buttons.clear();
    const std::optional<Session> session = m_scope.read(sessionProvider);
    if (!m_plan || !session || m_plan->status() != PlanStatus::Writing) {
        // Collapses the banner instead of hiding it, so its visibility stays in the hands of
        // whoever placed it.
        setFixedHeight(0);
        return;
    }
    // setFixedHeight(0) set both the minimum and the maximum, so both must be undone; otherwise
    // the banner would stay flat once the plan returns to Writing.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    // The right to administer the station arrives in the subclasses as "lead" and decides whether
    // skip buttons appear.
    m_content = buildContent(*m_plan, session->user.id, session->canAdministerStation());
    m_layout->addWidget(m_content);
    // New buttons start out enabled. If a plan or session change comes in while a request runs,
    // this disables them again.
    setBusy(m_busy);
}

// Remembers the state as well as applying it, because complete, skip and rebuild read it later.
// The guarded pointers turn null when a button is destroyed, so such entries are passed over.
void WritingBanner::setBusy(bool busy)
{
    m_busy = busy;
    for (const QPointer<QWidget> &button : std::as_const(m_buttons)) {
        if (button)
            button->setEnabled(!busy);
    }
}

QPushButton *WritingBanner::skipButton(const WritingTurnDto &turn, bool grouped, ThemeVariant variant, QWidget *parent)
{
    // Several groups can each show a skip button at the same time, so the group number keeps the
    // names apart: group 3 gives "writing-skip-3".
    const QString key = grouped ? u"writing-skip-%1"_s.arg(turn.group.value_or(0)) : u"writing-skip"_s;
    QPushButton *b = button(u"Überspringen"_s, key, variant, parent);
    // One per group: each names the turn it skips.
    b->setAccessibleName(turn.displayName + u" überspringen"_s);
    // The lambda keeps its own copy of the turn, so a click concerns exactly the person the button
    // named when it was built.
    connect(b, &QPushButton::clicked, this, [this, turn, grouped] { skip(turn, grouped); });
    addActionButton(b);
    return b;
}

void WritingBanner::openOrder()
{
    const std::optional<Session> session = m_scope.read(sessionProvider);
    // Without a session the sheet still opens, only with nobody highlighted.
    showWritingOrder(this, m_scope, m_plan, session ? std::optional<qint64>(session->user.id) : std::nullopt);
}

// Finishes the user's own turn. The group is not sent along: completeWriting takes no argument,
// and the number only picks the right message afterwards.
void WritingBanner::complete(std::optional<qint64> group)
{
    if (m_busy)
        return;
    // Widget and scope may both be destroyed while the request is under way. Guarded pointers and
    // a copied key let the coroutine notice that and go on without reading members.
    QPointer<WritingBanner> self(this);
    QPointer<ProviderScope> scope(&m_scope);
    const PlanKey key = m_key;
    setBusy(true);
    runReported(this, [self, scope, key, group]() -> QCoro::Task<void> {
        MonthPlanPtr plan;
        std::exception_ptr failure;
        if (!scope)
            co_return;
        try {
            plan = co_await scope->controller(planControllerProvider(key)).completeWriting();
        } catch (...) {
            // Kept for later instead of being reported here, so success and failure pass the same
            // check for the widget and the same release of the buttons.
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        self->setBusy(false);
        if (failure) {
            showErrorSnackBar(self, failure);
            co_return;
        }
        // Who follows is read from the plan the request returned, not from m_plan, which may still
        // hold the state before it.
        std::optional<WritingTurnDto> next;
        if (!group) {
            const QList<WritingTurnDto> writers = plan->currentWriters();
            if (!writers.isEmpty())
                next = writers.first();
        } else {
            // Only the user's own group counts here. If it has no current turn left, next stays
            // empty although other groups may still be writing.
            for (const WritingGroupTurns &turns : plan->writingGroups()) {
                if (turns.group == *group)
                    next = turns.current;
            }
        }
        // Three outcomes: someone follows, only this group is finished, or everybody is. The
        // middle one arises only with groups, as in a plain order any remaining writer has already
        // been taken as next.
        if (next)
            showInfoSnackBar(self, u"Danke! Jetzt ist "_s + next->displayName + u" dran."_s);
        else if (!plan->currentWriters().isEmpty())
            showInfoSnackBar(self, u"Danke! Deine Gruppe ist fertig – die anderen schreiben noch."_s);
        else
            showInfoSnackBar(self, u"Danke! Alle haben geschrieben – der Plan ist jetzt zur Prüfung bei der Stationsleitung."_s);
    });
}

// Takes the turn by value because the coroutine uses it long after the call. Busy is set only
// after the confirmation, so cancelling the dialog leaves nothing to reset.
void WritingBanner::skip(WritingTurnDto turn, bool grouped)
{
    if (m_busy)
        return;
    QPointer<WritingBanner> self(this);
    QPointer<ProviderScope> scope(&m_scope);
    const PlanKey key = m_key;
    runReported(this, [self, scope, key, turn, grouped]() -> QCoro::Task<void> {
        const QString message = (grouped ? u"Die nächste Person der Gruppe"_s : u"Die nächste Person in der Reihenfolge"_s)
            + u" ist dann dran. Bereits eingetragene Dienste bleiben erhalten."_s;
        const bool confirmed = co_await awaitConfirmDialog(self, turn.displayName + u" überspringen?"_s, message,
                                                           u"Überspringen"_s);
        // The dialog can stay open for any length of time, so everything is checked again,
        // including whether another action has started in the meantime.
        if (!confirmed || !self || !scope || self->m_busy)
            co_return;
        self->setBusy(true);
        std::exception_ptr failure;
        bool stale = false;
        try {
            if (!grouped) {
                // The plain skip names nobody: the server skips whoever writes then. Only
                // go ahead while the fresh plan's writer is still the one confirmed.
                co_await scope->controller(planControllerProvider(key)).reload();
                if (!self || !scope)
                    co_return;
                const MonthPlanPtr fresh = scope->read(heldPlanProvider(key));
                const QList<WritingTurnDto> writers = fresh ? fresh->currentWriters() : QList<WritingTurnDto>();
                // If the dialog asked about user 7 and the reloaded plan has user 9 as its first
                // writer, the skip is not sent. A missing plan or an empty list of writers counts
                // as stale as well.
                stale = writers.isEmpty() || writers.first().userId != turn.userId;
            }
            if (!stale) {
                // Named first: GCC 12 gives a conditional's value in an awaited call back twice.
                const std::optional<qint64> skipped = grouped ? std::optional<qint64>(turn.userId) : std::nullopt;
                MonthPlanPtr plan = co_await scope->controller(planControllerProvider(key)).skipWriting(skipped);
                Q_UNUSED(plan);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        self->setBusy(false);
        // The failure is checked first: a reload that throws leaves stale at false, and the last
        // branch would then report a skip that never took place.
        if (failure)
            showErrorSnackBar(self, failure);
        else if (stale)
            showInfoSnackBar(self, turn.displayName + u" ist nicht mehr dran – niemand wurde übersprungen."_s);
        else
            showInfoSnackBar(self, turn.displayName + u" wurde übersprungen."_s);
    });
}

// --- Wide

WritingOrderBar::WritingOrderBar(ProviderScope &scope, PlanKey key, MonthPlanPtr plan, QWidget *parent)
    : WritingBanner(scope, key, std::move(plan), parent), m_key(key)
{
    setObjectName(u"writing-order-bar"_s);
    // Called here and not in the base constructor, because while the base is being constructed a
    // virtual call does not yet reach this class's buildContent.
    rebuild();
}

QWidget *WritingOrderBar::buildContent(const MonthPlanDto &plan, qint64 me, bool lead)
{
    QFrame *frame = card(u"writing-banner"_s, this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(DesignTokens::kSpaceML, DesignTokens::kSpaceSM, DesignTokens::kSpaceML,
                               DesignTokens::kSpaceSM);
    column->setSpacing(DesignTokens::kSpaceS);
    column->addWidget(plan.isGrouped() ? groupedRow(plan, me, lead, frame) : plainRow(plan, me, lead, frame));
    const EmployeeSummaryDto *own = plan.validation().summaryFor(me);
    // The hours line needs a target to measure against, so viewers without a summary or with a
    // target of 0 see only the order.
    if (own && own->targetMinutes > 0) {
        column->addWidget(divider(Qt::Horizontal, {}, frame));
        // The indicator takes a shared plan while only a reference is at hand here, so it receives
        // its own copy.
        column->addWidget(new WritingHoursIndicator(scope(), m_key, std::make_shared<const MonthPlanDto>(plan), me,
                                                    false, frame));
    }
    return frame;
}

// Shared by both wide rows. The plain one passes no group, the grouped one the number of the group
// whose turn is being finished, which complete needs for its message.
void WritingOrderBar::addOwnTurn(QHBoxLayout *row, QWidget *parent, std::optional<qint64> group)
{
    auto *yours = new QLabel(u"Du bist dran"_s, parent);
    yours->setObjectName(u"your-turn"_s);
    setTextWeight(yours, QFont::Bold);
    row->addWidget(yours);
    QPushButton *finish = button(u"Ich bin fertig"_s, u"writing-complete"_s, ThemeVariant::FilledButton, parent);
    connect(finish, &QPushButton::clicked, this, [this, group] { complete(group); });
    addActionButton(finish);
    row->addWidget(finish);
}

// Builds one sentence, for example "A beginnt · jetzt schreibt B (2/5) · danach C · du bist
// Position 4 (noch 2 vor dir)", with each part left out when it has nothing to say.
QWidget *WritingOrderBar::plainRow(const MonthPlanDto &plan, qint64 me, bool lead, QWidget *parent)
{
    auto *rowWidget = new QWidget(parent);
    QHBoxLayout *row = iconRow(rowWidget, Qt::AlignVCenter);

    const QList<WritingTurnDto> turns = sortedWritingTurns(plan);
    const std::optional<WritingTurnDto> current = firstWriter(plan);
    const bool own = current && current->userId == me;
    const QString status = ownTurnStatus(plan, me);
    // The label shows rich text, so each name and status added below must go through bold or
    // toHtmlEscaped.
    QString text = (u"Schreibreihenfolge "_s + monthName(plan.month()) + u": "_s).toHtmlEscaped();
    if (!current) {
        text += u"alle haben geschrieben – die Stationsleitung prüft den Plan."_s.toHtmlEscaped();
    } else {
        if (!turns.isEmpty())
            text += bold(turns.first().displayName) + u" beginnt · "_s;
        // The arg calls bind to the last literal only, so a "%1" inside a name is never taken for
        // a placeholder.
        text += u"jetzt schreibt "_s + bold(current->displayName)
            + u" (%1/%2)"_s.arg(current->position + 1).arg(turns.size());
        if (const std::optional<WritingTurnDto> next = nextTurn(turns, *current))
            text += u" · danach "_s + next->displayName.toHtmlEscaped();
        if (!status.isEmpty())
            text += u" · "_s + status.toHtmlEscaped();
    }
    auto *area = new OrderArea([this] { openOrder(); }, rowWidget);
    auto *areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    QLabel *label = richLabel(text, area);
    label->setObjectName(u"writing-order-text"_s);
    // Lets clicks fall through to the OrderArea, whose release handler opens the sheet.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    areaLayout->addWidget(label);
    row->addWidget(area, 1);
    row->addWidget(progressBar(plan, rowWidget), 0, Qt::AlignVCenter);
    // One's own turn wins over the lead role: a lead who is writing gets the finish button and no
    // skip button.
    if (own) {
        addOwnTurn(row, rowWidget, std::nullopt);
    } else if (lead && current) {
        row->addWidget(skipButton(*current, false, ThemeVariant::None, rowWidget));
    }
    return rowWidget;
}

QWidget *WritingOrderBar::groupedRow(const MonthPlanDto &plan, qint64 me, bool lead, QWidget *parent)
{
    auto *rowWidget = new QWidget(parent);
    QHBoxLayout *row = iconRow(rowWidget, Qt::AlignTop);

    const QList<WritingGroupTurns> groups = plan.writingGroups();
    // Two different questions: mine is the group in which the user is writing now and brings the
    // finish button, while myGroup is the one the user belongs to and decides which line carries
    // the status.
    std::optional<WritingGroupTurns> mine;
    for (const WritingGroupTurns &group : groups) {
        if (group.current && group.current->userId == me) {
            mine = group;
            break;
        }
    }
    const std::optional<WritingGroupTurns> myGroup = plan.writingGroupOf(me);
    const QString status = ownTurnStatus(plan, me);

    auto *area = new OrderArea([this] { openOrder(); }, rowWidget);
    auto *lines = new QVBoxLayout(area);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(DesignTokens::kSpaceXs);
    auto *heading = new QLabel(u"Schreibreihenfolge "_s + monthName(plan.month()) + u" – nach Gruppen, gleichzeitig"_s, area);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(DesignTokens::of().textStyle(TextRole::LabelSmall).font());
    setTextColor(heading, widgetColors().slate);
    lines->addWidget(heading);
    for (const WritingGroupTurns &group : groups) {
        auto *line = new QWidget(area);
        line->setObjectName(u"writing-group-%1"_s.arg(group.group));
        auto *lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 0, 0, 0);
        lineRow->setSpacing(DesignTokens::kSpaceS);
        lineRow->addWidget(groupLabel(writingGroupLabel(group), kGroupLabelWidth, 600, line));
        QString text;
        if (!group.current) {
            text = u"alle fertig"_s;
        } else {
            text = u"jetzt schreibt "_s + bold(group.current->displayName)
                + (group.current->userId == me ? u" (du)"_s : QString())
                + u" (%1/%2)"_s.arg(group.positionOf(group.current->userId)).arg(group.turns.size());
            if (const std::optional<WritingTurnDto> next = nextTurn(group.turns, *group.current))
                text += u" · danach "_s + next->displayName.toHtmlEscaped();
        }
        // The status counts within the user's own group, so it would be wrong on any other line.
        if (myGroup && myGroup->group == group.group && !status.isEmpty())
            text += u" · "_s + status.toHtmlEscaped();
        QLabel *textLabel = richLabel(text, line, false);
        textLabel->setObjectName(u"writing-group-text"_s);
        // The text does not wrap, and its width hint is ignored, so a long line is cut off instead
        // of forcing the whole window wider.
        textLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        lineRow->addWidget(textLabel, 1);
        // Each group has its own skip button. The lead's own turn is left out because the finish
        // button at the end of the row covers it.
        if (lead && group.current && group.current->userId != me) {
            lineRow->addWidget(skipButton(*group.current, true, ThemeVariant::None, line));
        }
        lines->addWidget(line);
    }
    row->addWidget(area, 1);
    row->addWidget(progressBar(plan, rowWidget), 0, Qt::AlignVCenter);
    if (mine) {
        addOwnTurn(row, rowWidget, mine->group);
    }
    return rowWidget;
}

// --- Narrow

NarrowWritingBar::NarrowWritingBar(ProviderScope &scope, PlanKey key, MonthPlanPtr plan, QWidget *parent)
    : WritingBanner(scope, key, std::move(plan), parent)
{
    setObjectName(u"narrow-writing-bar"_s);
    rebuild();
}

QWidget *NarrowWritingBar::buildContent(const MonthPlanDto &plan, qint64 me, bool lead)
{
    // Unlike the wide bar this one adds no hours line; both forms keep to the order alone.
    return plan.isGrouped() ? groupedBar(plan, me, lead) : plainBar(plan, me, lead);
}

QWidget *NarrowWritingBar::plainBar(const MonthPlanDto &plan, qint64 me, bool lead)
{
    const qsizetype total = plan.writingOrder().size();
    const std::optional<WritingTurnDto> current = firstWriter(plan);
    const ReviewColors &c = DesignTokens::of().review();
    // The user's own turn gets a coloured strip instead of the card and returns early, so
    // everything below it deals with somebody else's turn or with nobody's.
    if (current && current->userId == me) {
        auto *strip = new QFrame(this);
        strip->setObjectName(u"your-turn"_s);
        const QColor onStrip = DesignTokens::of().textOnAccent();
        QColor faded = onStrip;
        // Used for the disabled button only. Its colour is written with HexArgb there, since a
        // plain name() drops the alpha and the button would look enabled.
        faded.setAlphaF(0.7f);
        // Own sheet: the strip colours its labels too.
        strip->setStyleSheet(u"QFrame#your-turn { background: %1; border-radius: 6px; } QLabel { color: %2; }"_s.arg(
            c.ownTurnStrip.name(), onStrip.name()));
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceXsS, DesignTokens::kSpaceS,
                                DesignTokens::kSpaceXsS);
        row->setSpacing(DesignTokens::kSpaceS);
        row->addWidget(iconLabel(Icon::Edit, onStrip, 16, strip));
        auto *area = new OrderArea([this] { openOrder(); }, strip);
        auto *areaRow = new QHBoxLayout(area);
        areaRow->setContentsMargins(0, 0, 0, 0);
        QLabel *text = richLabel(u"<b>Du bist dran</b> · Position %1 von %2"_s.arg(current->position + 1).arg(total), area);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        areaRow->addWidget(text);
        row->addWidget(area, 1);
        QPushButton *finish = button(u"Fertig"_s, u"writing-complete"_s, ThemeVariant::None, strip);
        // Own sheet: the button outlined in the strip's text colour.
        finish->setStyleSheet(u"QPushButton { color: %1; border: 1px solid %1; background: transparent; "
                              "border-radius: 6px; padding: 3px 12px; } QPushButton:disabled { color: %2; "
                              "border-color: %2; }"_s.arg(onStrip.name(), faded.name(QColor::HexArgb)));
        connect(finish, &QPushButton::clicked, this, [this] { complete(std::nullopt); });
        addActionButton(finish);
        row->addWidget(finish);
        return strip;
    }
    QFrame *frame = card(u"writing-banner"_s, this);
    frame->setMinimumHeight(38);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceXs, DesignTokens::kSpaceXsS,
                            DesignTokens::kSpaceXs);
    row->setSpacing(DesignTokens::kSpaceS);
    row->addWidget(rotationIcon(DesignTokens::of().textSecondary(), frame));
    // Goes into a plain text label, so unlike in the wide row nothing is escaped; escaping would
    // show a name's "&" as "&amp;".
    QString text;
    if (!current) {
        text = u"Alle haben geschrieben – die Stationsleitung prüft den Plan."_s;
    } else {
        text = u"Jetzt schreibt "_s + shortNameOf(current->displayName)
            + u" (%1/%2)"_s.arg(current->position + 1).arg(total);
        const QString status = ownTurnStatus(plan, me);
        if (!status.isEmpty())
            text += u" · "_s + status;
    }
    auto *area = new OrderArea([this] { openOrder(); }, frame);
    auto *areaRow = new QHBoxLayout(area);
    areaRow->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(text, area);
    label->setObjectName(u"writing-order-text"_s);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    areaRow->addWidget(label);
    row->addWidget(area, 1);
    // No comparison with the user is needed, because the strip above has already returned for
    // one's own turn.
    if (lead && current) {
        row->addWidget(skipButton(*current, false, ThemeVariant::TextButton, frame));
    }
    return frame;
}

QWidget *NarrowWritingBar::groupedBar(const MonthPlanDto &plan, qint64 me, bool lead)
{
    const ReviewColors &c = DesignTokens::of().review();
    QFrame *frame = card(u"writing-banner"_s, this);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceXs, DesignTokens::kSpaceXsS,
                            DesignTokens::kSpaceXs);
    row->setSpacing(DesignTokens::kSpaceS);
    row->addWidget(rotationIcon(DesignTokens::of().textSecondary(), frame), 0, Qt::AlignTop);
    auto *area = new OrderArea([this] { openOrder(); }, frame);
    auto *lines = new QVBoxLayout(area);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    for (const WritingGroupTurns &group : plan.writingGroups()) {
        // Decides the line's name, fill, wording and button together. A group with nobody left to
        // write is never the user's own line.
        const bool own = group.current && group.current->userId == me;
        auto *line = new QFrame(area);
        line->setObjectName(own ? u"your-turn"_s : u"writing-group-%1"_s.arg(group.group));
        line->setMinimumHeight(32);
        if (own)
            setFillLook(line, c.ownGroupFill, 4);
        auto *lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(DesignTokens::kSpaceXs, 0, 0, 0);
        lineRow->setSpacing(DesignTokens::kSpaceS);
        lineRow->addWidget(groupLabel(writingGroupLabel(group), kNarrowGroupLabelWidth, 700, line));
        // The name gives way with an ellipsis, so "schreibt" and the count always show.
        auto *textBox = new QWidget(line);
        textBox->setObjectName(u"writing-group-text"_s);
        // With its width hint ignored the box takes only the room left between the group label and
        // the count, which makes the name inside shrink.
        textBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *textRow = new QHBoxLayout(textBox);
        textRow->setContentsMargins(0, 0, 0, 0);
        textRow->setSpacing(0);
        if (!group.current) {
            auto *done = new QLabel(u"alle fertig"_s, textBox);
            done->setTextFormat(Qt::PlainText);
            textRow->addWidget(done);
        } else {
            auto *name = new ElidedTextLabel(shortNameOf(group.current->displayName), textBox);
            QFont font = name->font();
            font.setWeight(QFont::DemiBold);
            name->setFont(font);
            auto *verb = new QLabel(own ? u" schreibt (du)"_s : u" schreibt"_s, textBox);
            verb->setTextFormat(Qt::PlainText);
            textRow->addWidget(name);
            textRow->addWidget(verb);
        }
        // Takes up the spare width, so the verb stays right behind a short name instead of
        // drifting to the right.
        textRow->addStretch(1);
        lineRow->addWidget(textBox, 1);
        if (group.current) {
            auto *count = new QLabel(u"%1/%2"_s.arg(group.positionOf(group.current->userId)).arg(group.turns.size()), line);
            count->setObjectName(u"writing-group-count"_s);
            count->setFont(DesignTokens::numeric(DesignTokens::of().textStyle(TextRole::LabelSmall)).font());
            setTextColor(count, widgetColors().slate);
            lineRow->addWidget(count);
            if (own) {
                QPushButton *finish = button(u"Fertig"_s, u"writing-complete"_s, ThemeVariant::FilledButton, line);
                // Copies the number, because the loop's group is gone long before the button is
                // clicked.
                connect(finish, &QPushButton::clicked, this, [this, number = group.group] { complete(number); });
                addActionButton(finish);
                lineRow->addWidget(finish);
            } else if (lead) {
                lineRow->addWidget(skipButton(*group.current, true, ThemeVariant::TextButton, line));
            }
        }
        lines->addWidget(line);
    }
    row->addWidget(area, 1);
    return frame;
}

// --- The sheet

void showWritingOrder(QWidget *screen, ProviderScope &, MonthPlanPtr plan, std::optional<qint64> highlightUserId)
{
    // Without a parent widget or a plan there is nothing to show, so the call simply does nothing.
    if (!screen || !plan)
        return;
    // The view takes a plain id, so -1 stands for "highlight nobody".
    const qint64 viewer = highlightUserId.value_or(-1);
    // The builder shares ownership of the plan, which keeps it alive even if the banner moves on
    // to a newer one. The open sheet goes on showing the order as it was when it was opened.
    showAdaptiveSheet(
        screen,
        [plan, viewer](ModalOverlay *, std::function<void()> close) {
            const DesignTokens &t = DesignTokens::of();
            auto *content = new QWidget;
            content->setObjectName(u"writing-order-sheet"_s);
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(DesignTokens::kSpaceM);
            auto *head = new QHBoxLayout;
            auto *title = new QLabel(u"Schreibreihenfolge "_s + formatYearMonth(plan->yearMonth()), content);
            title->setFont(t.textStyle(TextRole::TitleLarge).font());
            head->addWidget(title, 1);
            auto *closeButton = new QToolButton(content);
            closeButton->setObjectName(u"writing-order-close"_s);
            closeButton->setIcon(tintedIcon(Icon::Close, t.textSecondary()));
            closeButton->setToolTip(u"Schließen"_s);
            closeButton->setAccessibleName(u"Schließen"_s);
            // With content as the context object the connection ends together with the sheet's
            // content.
            QObject::connect(closeButton, &QToolButton::clicked, content, close);
            head->addWidget(closeButton);
            column->addLayout(head);
            auto *explanation = new QLabel(plan->isGrouped()
                                               ? u"Jede Gruppe hat ihr eigenes Rad und schreibt gleichzeitig – jedes Monat "
                                                 "beginnt in jeder Gruppe jemand anderer."_s
                                               : u"Jedes Monat beginnt jemand anderer – das Rad rückt um eine Position weiter."_s,
                                           content);
            explanation->setWordWrap(true);
            explanation->setFont(t.textStyle(TextRole::BodySmall).font());
            column->addWidget(explanation);
            // Captures by reference, which holds only because it is called while the builder is
            // still running; it must not be stored or connected to a signal.
            auto orderCard = [&](const QList<WritingOrderEntry> &entries) {
                auto *frame = card(u"order-card"_s, content);
                auto *inner = new QVBoxLayout(frame);
                // A margin of one line width keeps the rows from painting over the card's border.
                inner->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                                          DesignTokens::kLineWidth);
                inner->addWidget(new WritingOrderView(entries, viewer, std::nullopt, false, 300, frame));
                column->addWidget(frame);
            };
            if (plan->isGrouped()) {
                for (const WritingGroupTurns &group : plan->writingGroups()) {
                    auto *name = new QLabel(group.name, content);
                    name->setTextFormat(Qt::PlainText);
                    name->setObjectName(u"order-group-%1"_s.arg(group.group));
                    name->setFont(t.textStyle(TextRole::TitleSmall).font());
                    column->addWidget(name);
                    // Passing the group limits the entries to its own turns; without it each card
                    // would list the whole plan.
                    orderCard(writingOrderEntries(*plan, group));
                }
            } else {
                orderCard(writingOrderEntries(*plan));
            }
            return content;
        },
        {.maxWidth = kWritingOrderSheetWidth});
}
