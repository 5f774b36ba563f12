/*
 * Lets a station's writing order be edited as a draft and shows a preview of the months that
 * follow from it. Values from the rotation provider arrive in watched() and replace the draft only
 * while it has no unsaved changes. Drag, menu, group switch, month switcher and group dialog
 * change the draft through edit(), which marks it dirty and calls redraw(). That refreshes save
 * bar and preview and rebuilds the editor rows from the members' list order, so the widgets hold
 * no state that has to survive. save() sends the draft, and the server's answer becomes the new
 * clean state.
 */
#include "features/admin/rotation/rotation_section.h"

#include "features/admin/rotation/rotation_parts.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/rotation/rotation_logic.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/family_watch.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/admin_save_bar.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/draft_save.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/month_switcher.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/pill_tabs.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/widget_tasks.h"
#include "core/widgets/writing_order_view.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRotationAvatarSize = 36;
constexpr int kRotationPositionWidth = 28;      // room for "12." in tabular figures
constexpr int kRotationDropLineHeight = 2;      // the line that shows where a dragged row lands

// The handle a row is dragged by. It reports the press, every move and the
// release in global coordinates; the list decides where the row lands.
class RotationDragHandle final : public QWidget {
public:
    // One drag gives start on the press, moved for the mouse moves in between and dropped on the
    // release. A call may be left empty; the handlers test it first.
    struct Calls {
        std::function<void()> start;
        std::function<void(QPoint)> moved;
        std::function<void()> dropped;
    };

    RotationDragHandle(const QString &name, Calls calls, QWidget *parent) : QWidget(parent), m_calls(std::move(calls))
    {
        setObjectName(name);
        setToolTip(u"Ziehen zum Verschieben"_s);
        setAccessibleName(u"Ziehen zum Verschieben"_s);
        setCursor(Qt::OpenHandCursor);
        setFixedSize(DesignTokens::kControlHeightS, DesignTokens::kControlHeightS);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const DesignTokens &t = DesignTokens::of(this);
        const QRectF box((width() - DesignTokens::kIconL) / 2.0, (height() - DesignTokens::kIconL) / 2.0,
                         DesignTokens::kIconL, DesignTokens::kIconL);
        paintIcon(painter, box, Icon::DragIndicator, isEnabled() ? t.textSecondary() : t.textDisabled());
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Other buttons go to the base class, so a right click neither starts a drag nor changes
        // the cursor.
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
        if (m_calls.start)
            m_calls.start();
        event->accept();
    }
    // Qt keeps sending moves to the widget that took the press while the button is held, so the
    // drag goes on after the pointer has left this small square. The position is turned into
    // global coordinates because the receiver has its own origin.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A press of another button also leads to moves here; without the flag they would count as
        // a drag that never had a start.
        if (!m_dragging)
            return QWidget::mouseMoveEvent(event);
        if (m_calls.moved)
            m_calls.moved(mapToGlobal(event->position().toPoint()));
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Letting go of a second button in the middle of a drag must not drop the row; only the
        // left button ends it.
        if (!m_dragging || event->button() != Qt::LeftButton)
            return QWidget::mouseReleaseEvent(event);
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
        event->accept();
        // The drop comes last, after flag and cursor are reset, because it can lead to a rebuild
        // of the list that holds this handle. Nothing of the handle is used after the call.
        if (m_calls.dropped)
            m_calls.dropped();
    }

private:
    Calls m_calls;
    bool m_dragging = false;
};

// The rows of one list (the whole wheel or one group). A drag stays inside
// it: the line between two rows shows where the dragged row lands.
class RotationRowList final : public QWidget {
public:
    using Reorder = std::function<void(int from, int to)>;

    RotationRowList(const QString &name, Reorder reorder, QWidget *parent) : QWidget(parent), m_reorder(std::move(reorder))
    {
        setObjectName(name);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(DesignTokens::kSpaceXs);
        // The line is a child of the list but not part of the column layout, so showing it pushes
        // no rows apart. moveTo() places it by hand.
        m_line = new QWidget(this);
        m_line->setObjectName(u"rotation-drop-line"_s);
        m_line->setAutoFillBackground(true);
        QPalette palette = m_line->palette();
        palette.setColor(QPalette::Window, DesignTokens::of(this).scheme().primary);
        m_line->setPalette(palette);
        m_line->hide();
    }

    // The order of the calls decides the row's index: m_rows must match the column from top to
    // bottom, since gapAt() and drop() count in it. The index given to callsFor() has to be the
    // one the row gets here.
    void addRow(QWidget *row)
    {
        m_column->addWidget(row);
        m_rows.append(row);
    }

    // Ties one row's handle to this list. The closures keep a plain pointer to the list, so the
    // handle must not outlive it; rotationRow() ensures that by making the handle a descendant of
    // the list.
    RotationDragHandle::Calls callsFor(int index)
    {
        return {.start = [this, index] { start(index); },
                .moved = [this](QPoint global) { moveTo(global); },
                .dropped = [this] { drop(); }};
    }

    // The gap (0 … rows) a drag at y of this list stands in.
    [[nodiscard]] int gapAt(int y) const
    {
        // Counts the rows whose middle lies above y, so a gap changes when the pointer passes the
        // middle of a row and not its edge. With four rows and y between the middles of the second
        // and third, the result is 2; above the first middle it is 0, below the last it is 4.
        int gap = 0;
        for (const QWidget *row : m_rows) {
            if (y > row->geometry().center().y())
                ++gap;
        }
        return gap;
    }

private:
    // The gap starts at the row's own index, so a press and release without a move gives the same
    // place in drop() and changes nothing.
    void start(int index)
    {
        m_from = index;
        m_gap = index;
    }
    void moveTo(QPoint global)
    {
        // Without a started drag there is no row to place, and the branch for the last gap below
        // needs at least one row.
        if (m_from < 0 || m_rows.isEmpty())
            return;
        m_gap = gapAt(mapFromGlobal(global).y());
        // A gap before a row puts the line in the middle of the spacing above that row. The gap
        // after the last row has no row below it, so there the line follows the last row's bottom
        // edge.
        const int y = m_gap < m_rows.size() ? m_rows.at(m_gap)->geometry().top() - m_column->spacing() / 2
                                            : m_rows.last()->geometry().bottom() + 1;
        // For gap 0 the first row's top minus half the spacing is negative; the lower bound of 0
        // keeps the line inside the list, where it can be seen.
        m_line->setGeometry(0, std::max(0, y - kRotationDropLineHeight / 2), width(), kRotationDropLineHeight);
        m_line->show();
        // Rows are added after the line was created and would be painted over it, so it has to be
        // raised.
        m_line->raise();
    }
    void drop()
    {
        m_line->hide();
        // Takes the start index and resets it in one step, before the callback runs: the drag is
        // over whatever the callback does, and a second drop finds -1 and stops.
        const int from = std::exchange(m_from, -1);
        if (from < 0)
            return;
        // Turns the gap into the index after the row has been taken out, which is what reorder()
        // expects. Dragging row 1 into gap 3 gives 2: A B C D becomes A C B D. Gaps 1 and 2 both
        // give 1, the old place, and report nothing.
        const int to = m_gap > from ? m_gap - 1 : m_gap;
        if (to != from && m_reorder)
            m_reorder(from, to);
    }

    Reorder m_reorder;
    QVBoxLayout *m_column;
    QWidget *m_line;
    QList<QWidget *> m_rows;
    // Index of the dragged row, or -1 while no drag runs.
    int m_from = -1;
    int m_gap = -1;
};

// One member of a list: position, avatar, name, when it writes first next,
// the move menu and the drag handle.
struct RotationRowInput {
    RotationMemberDto member;
    int index = 0;
    // Length of the list the row stands in: the group's members when groups are on, otherwise all
    // members. The next month and the enabled menu entries depend on it.
    int count = 0;
    YearMonth anchor;
    YearMonth current;
    bool editable = true;
};

// Builds one row as a child of the list. Object names end in the user id and not in the position,
// so fillEditor() can find the same member's control again after a move and give it back the
// focus.
QWidget *rotationRow(const RotationRowInput &in, const std::function<void(RotationMoveTarget)> &onMove,
                     RotationRowList *list)
{
    const DesignTokens &t = DesignTokens::of(list);
    const QString id = QString::number(in.member.userId);
    auto *row = new QWidget(list);
    row->setObjectName(u"rotation-row-"_s + id);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceXs, 0, DesignTokens::kSpaceXs);
    line->setSpacing(DesignTokens::kSpaceSM);

    QLabel *position = textLabel(QString::number(in.index + 1) + u'.',
                                 DesignTokens::numeric(t.textStyle(TextRole::TitleSmall)).withWeight(700), row,
                                 {.color = in.index == 0 ? t.scheme().primary : t.textSecondary(),
                                  .objectName = u"rotation-position-"_s + id});
    position->setWordWrap(false);
    position->setFixedWidth(kRotationPositionWidth);
    line->addWidget(position);
    line->addWidget(new AvatarInitials(in.member.displayName, kRotationAvatarSize, std::nullopt, false, row));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *name = new ElidedTextLabel(in.member.displayName, row);
    name->setObjectName(u"rotation-name-"_s + id);
    name->setFont(t.textStyle(TextRole::BodyLarge).withWeight(500).font());
    setTextColor(name, t.textPrimary());
    texts->addWidget(name);
    // A count of 0, the default of the input, is raised to 1 so that the wheel passed on has at
    // least one place. When the result equals the current month, the row says so in words and in
    // the primary colour instead of naming the month.
    const YearMonth next = nextFirstWriterMonth(in.index, std::max(1, in.count), in.anchor, in.current);
    const bool now = next == in.current;
    QLabel *when =
        textLabel(now ? u"schreibt diesen Monat zuerst"_s : u"zuerst im "_s + rotationMonthText(next),
                  t.textStyle(TextRole::BodySmall), row,
                  {.color = now ? t.scheme().primary : t.textSecondary(), .objectName = u"rotation-next-"_s + id});
    texts->addWidget(when);
    line->addLayout(texts, 1);

    auto *menuButton = new QToolButton(row);
    menuButton->setObjectName(u"rotation-move-"_s + id);
    menuButton->setToolTip(u"Verschieben"_s);
    menuButton->setAccessibleName(u"Verschieben: "_s + in.member.displayName);
    menuButton->setIcon(tintedIcon(Icon::MoreVert, t.textSecondary()));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setFixedSize(DesignTokens::kControlHeightS, DesignTokens::kControlHeightS);
    // The three dots say that a menu opens; no arrow beside them.
    hideMenuArrow(menuButton);
    // QToolButton::setMenu() does not take ownership, so the button is made the menu's parent here
    // and deletes it with itself.
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(u"rotation-move-menu-"_s + id);
    // Moves that would leave the row where it is are disabled: index 0 cannot go up, index count -
    // 1 cannot go down. In a list with one member all four are off.
    const struct {
        RotationMoveTarget target;
        const char16_t *key;
        QString label;
        bool enabled;
    } entries[] = {
        {RotationMoveTarget::Top, u"top", u"An den Anfang"_s, in.index > 0},
        {RotationMoveTarget::Up, u"up", u"Eins nach oben"_s, in.index > 0},
        {RotationMoveTarget::Down, u"down", u"Eins nach unten"_s, in.index < in.count - 1},
        {RotationMoveTarget::Bottom, u"bottom", u"Ans Ende"_s, in.index < in.count - 1},
    };
    for (const auto &entry : entries) {
        QAction *action = menu->addAction(entry.label);
        action->setObjectName(u"rotation-move-"_s + QString::fromUtf16(entry.key) + u'-' + id);
        action->setEnabled(entry.enabled);
        // The row is the context object, so the connection ends with it. The target is copied
        // because the table of entries is gone once this function returns.
        QObject::connect(action, &QAction::triggered, row, [onMove, target = entry.target] { onMove(target); });
    }
    menuButton->setMenu(menu);
    menuButton->setEnabled(in.editable);
    line->addWidget(menuButton);

    auto *handle = new RotationDragHandle(u"rotation-drag-"_s + id, list->callsFor(in.index), row);
    // A disabled widget gets no mouse events from Qt, so no drag can begin from a row that was
    // built as not editable.
    handle->setEnabled(in.editable);
    line->addWidget(handle);
    return row;
}

} // namespace

// ---------------------------------------------------------------- section

struct RotationSection::PreviewWatch {
    using Months = FamilyWatch<FutureProviderFamily<QList<RotationMonthDto>, RotationPreviewKey>>;
    PreviewWatch(ProviderScope &scope, Months::Callback callback)
        : months(scope, rotationPreviewProvider, std::move(callback))
    {
    }
    Months months;
};

// Starts with the default groups and no members until the provider delivers. The draft helper gets
// redraw() as its callback, because the controls and the save bar are drawn from its saving state.
RotationSection::RotationSection(ProviderScope &scope, qint64 stationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_stationId(stationId),
      m_groups(RotationGroupDto::of(WritingGroups::defaults())),
      m_save(new DraftSave(this, [this] { redraw(); }))
{
    setObjectName(u"rotation-section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An existing body is returned as it is, so new data does not replace the widgets and redraw()
    // brings them up to date instead. The second callback drops the provider's value so that it
    // loads again.
    m_view = new AsyncValueView<RotationDto>(
        [this](const RotationDto &, QWidget *current) { return current ? current : body(); },
        [this] { m_scope.invalidate(rotationProvider(m_stationId)); }, this);
    m_view->setSkeleton(SkeletonVariant::List);
    m_view->setKeepDataOnError(true);
    column->addWidget(m_view);
    m_previewWatch = std::make_unique<PreviewWatch>(scope, [this](const AsyncValue<QList<RotationMonthDto>> &months) {
        // The months from before a reload count too; a failure leaves none.
        if (months.hasValue())
            m_serverMonths = months.value();
        else if (months.hasError())
            m_serverMonths.clear();
        // A clean draft has no local months to show; localMonths() would be empty then. With
        // unsaved changes, the months computed here build on the server's and must be computed
        // again when those arrive.
        if (m_dirty && m_preview) {
            m_preview->setGroupNames(groupNames());
            m_preview->showMonths(currentMonth(), localMonths());
        }
    });
    // Registered last because watched() uses m_view and, by way of redraw(), m_previewWatch; both
    // have to exist before the first value comes in.
    watchProvider(this, scope, rotationProvider(stationId), [this](const AsyncValue<RotationDto> &value) { watched(value); });
}

// Defined here because PreviewWatch is a complete type at this point, which deleting it through a
// unique_ptr requires.
RotationSection::~RotationSection() = default;

bool RotationSection::isSaving() const
{
    return m_save->isSaving();
}

// Runs for each state of the provider, also for loading and failure. Only a state with data counts
// up the stamp; the others leave the last delivered rotation in place.
void RotationSection::watched(const AsyncValue<RotationDto> &value)
{
    if (value.hasData()) {
        m_latest = value.value();
        ++m_latestStamp;
    }
    // The draft is filled before the view gets the value, because the view may build the body
    // inside setValue() and the body reads the draft. The redraw afterwards covers a body that was
    // already there and is kept.
    takeOverIfNew();
    m_view->setValue(value);
    redraw();
}

void RotationSection::takeOverIfNew()
{
    // The stamp tells a new delivery from one already used, without comparing contents. If
    // delivery 2 arrives while the draft is dirty and 1 was taken, it waits in m_latest; the
    // user's changes stay, and discard() goes to 2.
    if (m_latest && m_latestStamp != m_takenStamp && !m_dirty) {
        m_takenStamp = m_latestStamp;
        sync(*m_latest);
    }
}

// Replaces the whole draft by the given rotation and marks it clean, so unsaved changes are lost.
// Callers either check m_dirty first or mean to drop the changes.
void RotationSection::sync(const RotationDto &rotation)
{
    m_taken = rotation;
    m_members = rotation.members;
    // From here on the place in m_members is the order; moves do not update the position field of
    // a member. The stable sort leaves members with equal positions in the order they were
    // delivered.
    std::stable_sort(m_members.begin(), m_members.end(),
                     [](const RotationMemberDto &a, const RotationMemberDto &b) { return a.position < b.position; });
    m_anchor = YearMonth(int(rotation.anchorYear), int(rotation.anchorMonth));
    m_groupsEnabled = rotation.groupsEnabled;
    m_groups = rotation.namedGroups();
    m_groupsEdited = false;
    m_dirty = false;
}

// The way by which the controls change the draft. The change runs at once, before the function
// returns, so it may capture locals by reference. The redraw then rebuilds the editor, including
// the control that asked for the change. An error from an earlier save disappears because it
// belonged to the older draft.
void RotationSection::edit(const std::function<void()> &change)
{
    change();
    m_dirty = true;
    m_error.reset();
    redraw();
}

// Read anew on each call and not stored, so a section left open past the end of a month moves on
// with its next redraw.
YearMonth RotationSection::currentMonth() const
{
    return YearMonth::fromDate(programNow(m_scope));
}

// Returns copies in the order of m_members. Changing them has no effect on the draft until the
// list is written back, as reorder() does.
QList<RotationMemberDto> RotationSection::membersOf(qint64 group) const
{
    QList<RotationMemberDto> members;
    for (const RotationMemberDto &member : m_members) {
        if (member.group == group)
            members.append(member);
    }
    return members;
}

// The order as one list, as it is saved and previewed. With groups on, members are collected group
// by group in the order of m_groups. For groups 1 and 2, the members A(2), B(1), C(9), D(1) give
// B, D, A, C.
QList<RotationMemberDto> RotationSection::wheel() const
{
    if (!m_groupsEnabled)
        return m_members;
    QList<RotationMemberDto> wheel;
    for (const RotationGroupDto &group : m_groups)
        wheel.append(membersOf(group.group));
    // Members whose group number is not among m_groups follow at the end in their old order;
    // without this step they would be missing from the ids that save() sends.
    for (const RotationMemberDto &member : m_members) {
        const bool inGroup = std::any_of(m_groups.cbegin(), m_groups.cend(),
                                         [&](const RotationGroupDto &g) { return g.group == member.group; });
        if (!inGroup)
            wheel.append(member);
    }
    return wheel;
}

std::optional<QList<RotationMonthDto>> RotationSection::localMonths() const
{
    // Empty for an unchanged draft, so the preview is told that there are no local months. Without
    // an anchor month there is nothing to count from.
    if (!m_dirty || !m_anchor)
        return std::nullopt;
    return localRotationPreview(wheel(), *m_anchor, currentMonth(), m_serverMonths, m_groups, m_groupsEnabled);
}

QMap<qint64, QString> RotationSection::groupNames() const
{
    QMap<qint64, QString> names;
    for (const RotationGroupDto &group : m_groups)
        names.insert(group.group, group.name);
    return names;
}

// Moves one member within a group, or within the whole wheel when no group is given. Both indexes
// count in that list, and the target is the index after the member has been taken out.
void RotationSection::reorder(std::optional<qint64> group, int from, int to)
{
    QList<RotationMemberDto> working = group ? membersOf(*group) : m_members;
    // Checked before edit(), so an index that fits no row leaves the draft clean.
    if (from < 0 || from >= working.size())
        return;
    edit([&] {
        const RotationMemberDto moved = working.takeAt(from);
        // The size is read after the removal, so the upper bound means the end of the list: with
        // four members, three are left, and a target of 3 or more appends.
        working.insert(std::clamp<qsizetype>(to, 0, working.size()), moved);
        if (!group) {
            m_members = working;
            return;
        }
        // Puts the full list together again with the changed group in its place. This also lines
        // up m_members by group: A(2), B(1), D(1) with B moved behind D becomes D, B, A, and that
        // order remains if the groups are switched off later.
        QList<RotationMemberDto> rebuilt;
        for (const RotationGroupDto &g : std::as_const(m_groups))
            rebuilt.append(g.group == *group ? working : membersOf(g.group));
        for (const RotationMemberDto &member : std::as_const(m_members)) {
            const bool inGroup = std::any_of(m_groups.cbegin(), m_groups.cend(),
                                             [&](const RotationGroupDto &g) { return g.group == member.group; });
            if (!inGroup)
                rebuilt.append(member);
        }
        m_members = rebuilt;
    });
}

// Turns a menu choice into a target index for reorder(). For index 2 of 4, Top gives 0, Up gives
// 1, and Down and Bottom both give 3.
void RotationSection::move(std::optional<qint64> group, int index, RotationMoveTarget target)
{
    const int count = int(group ? membersOf(*group).size() : m_members.size());
    int to = index;
    switch (target) {
    case RotationMoveTarget::Top:
        to = 0;
        break;
    case RotationMoveTarget::Up:
        to = index - 1;
        break;
    case RotationMoveTarget::Down:
        to = index + 1;
        break;
    case RotationMoveTarget::Bottom:
        to = count - 1;
        break;
    }
    // Up from the first row gives -1 and Down from the last gives the count; both are dropped
    // here, as is a target equal to the present place, so the draft does not become dirty without
    // a change.
    if (to >= 0 && to < count && to != index)
        reorder(group, index, to);
}

// Goes back to the newest delivered rotation, which can be newer than the one the changes began
// from. Before the first delivery it does nothing.
void RotationSection::discard()
{
    if (!m_latest)
        return;
    // Marks that delivery as used, so the next call of watched() without new data does not take it
    // over a second time.
    m_takenStamp = m_latestStamp;
    sync(*m_latest);
    redraw();
}

void RotationSection::editGroups()
{
    if (m_save->isSaving())
        return;
    runReported(this, [self = QPointer<RotationSection>(this)] { return editGroupsFlow(self); });
}

// Asks for the groups, loads the members' qualifications and then regroups the draft. The pointer
// is passed by value because a coroutine keeps its parameters in its own frame; there it becomes
// null if the section is deleted while the flow waits.
QCoro::Task<void> RotationSection::editGroupsFlow(QPointer<RotationSection> self)
{
    QualificationGroups current;
    for (const RotationGroupDto &group : self->m_groups)
        current.append(group.qualifications);
    QCoro::Task<std::optional<QualificationGroups>> asking = askRotationGroups(self, std::move(current));
    const std::optional<QualificationGroups> chosen = co_await std::move(asking);
    // No choice means that the draft stays as it is. The pointer has to be tested after each wait,
    // before the section is used again.
    if (!chosen || !self)
        co_return;
    MemberQualifications qualifications;
    try {
        QCoro::Task<QList<StationMemberDto>> loading = self->m_scope.future(stationMembersProvider(self->m_stationId));
        const QList<StationMemberDto> members = co_await std::move(loading);
        for (const StationMemberDto &member : members)
            qualifications.insert(member.userId, member.qualification);
    } catch (...) {
        // Without the members the old groups place everyone.
        qualifications.clear();
    }
    if (!self)
        co_return;
    // Holds copies of all it needs, since it can run after this coroutine has ended. That is also
    // why it tests the pointer once more.
    auto regroup = [self, groups = *chosen, qualifications] {
        if (!self)
            return;
        self->edit([&] {
            // Has to come before the new groups are stored: regroupMembers() gets both the old
            // groups and the new ones, and m_groups still holds the old ones here.
            self->m_members = regroupMembers(self->m_members, self->m_groups, groups, qualifications);
            self->m_groups = RotationGroupDto::of(groups);
            // Tells save() to send the qualification lists; otherwise it leaves them out.
            self->m_groupsEdited = true;
        });
    };
    // A save that started while the members loaded would take over its answer
    // after the regrouping and drop it: the regrouping follows the save.
    self->m_save->afterSave(std::move(regroup));
}

// Hands the steps of a save to the draft helper: check the anchor, ask from when the order
// applies, write, then take over the answer or keep the error.
void RotationSection::save()
{
    // What the questions and the write share: the month the order applies from, the answer.
    struct Pending {
        std::optional<YearMonth> from;
        std::shared_ptr<AdminCommands> commands;
        std::optional<RotationDto> saved;
    };
    // Shared because the steps run at different times, some after a wait, when the locals of
    // save() are long gone. Each step that needs it holds its own reference.
    const auto pending = std::make_shared<Pending>();
    const QPointer<RotationSection> self(this);
    m_save->run({
        .check = [this] { return m_anchor.has_value(); },
        .ask = [this, self, pending]() -> QCoro::Task<bool> {
            QList<YearMonth> fixed;
            // The months come from the rotation last taken over, not from the draft. If none of
            // them is fixed, no question is asked, and the save goes on without a start month.
            if (m_taken) {
                for (const RotationWritingMonthDto &month : m_taken->writingMonths) {
                    if (month.fixed)
                        fixed.append(YearMonth(int(month.year), int(month.month)));
                }
            }
            if (fixed.isEmpty())
                co_return true;
            QCoro::Task<RotationApplyFrom> asking = askRotationApplyFrom(this, fixed);
            const RotationApplyFrom answer = co_await std::move(asking);
            // An empty answer ends the save. Section and anchor are tested again because the event
            // loop ran while the question was open, and the write step reads the anchor without a
            // test of its own.
            if (!answer || !self || !self->m_anchor)
                co_return false;
            pending->from = *answer;
            co_return true;
        },
        .begin = [this, pending] {
            // Kept in the shared state so that the command object lives until the write has
            // finished.
            pending->commands = m_scope.read(adminCommandsProvider);
            m_error.reset();
        },
        .write = [this, pending]() -> QCoro::Task<bool> {
            // Stays empty when the groups were not edited. An empty optional and an empty list are
            // different values here: the first means that no groups are sent.
            std::optional<QualificationGroups> groups;
            if (m_groupsEdited) {
                QualificationGroups lists;
                for (const RotationGroupDto &group : std::as_const(m_groups))
                    lists.append(group.qualifications);
                groups = lists;
            }
            // The ids carry the order by their sequence alone; no positions are sent. They come
            // from wheel(), so members outside the groups are included.
            QList<qint64> userIds;
            for (const RotationMemberDto &member : wheel())
                userIds.append(member.userId);
            QCoro::Task<RotationDto> work =
                pending->commands->saveRotation(m_stationId, *m_anchor, pending->from, groups, m_groupsEnabled,
                                                userIds);
            pending->saved = co_await std::move(work);
            co_return true;
        },
        .saved = [this, pending] {
            // What the provider holds now counts as taken: only its reload replaces the answer.
            m_takenStamp = m_latestStamp;
            // Takes the order from the answer and not from the draft, and clears the flags for
            // unsaved changes and edited groups.
            sync(*pending->saved);
            const std::optional<YearMonth> &from = pending->from;
            return from ? u"Schreibreihenfolge gespeichert – gilt ab "_s + rotationMonthText(*from) + u'.'
                        : u"Schreibreihenfolge gespeichert. Monate, deren Schreibphase begonnen hat, "
                          u"behalten ihre Reihenfolge."_s;
        },
        .failed = [this](std::exception_ptr failure) { m_error = describeError(failure, summaryAndFieldErrorTexts); },
    });
}

// ---------------------------------------------------------------- the section's widgets

QWidget *RotationSection::body()
{
    auto *body = new QWidget;
    body->setObjectName(u"rotation-body"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_split = new SplitBuilder([this](bool wide) { return layoutFor(wide); }, body);
    column->addWidget(m_split, 1);
    m_saveBar = new AdminSaveBar({.bar = u"rotation-save-bar"_s, .state = u"rotation-save-state"_s,
                                  .discard = u"rotation-discard"_s, .save = u"rotation-save"_s},
                                 [this] { save(); }, [this] { discard(); }, body);
    column->addWidget(m_saveBar);
    // Set after the save bar exists: redraw() takes a body as the sign that it can use the bar,
    // and returns early until then.
    m_body = body;
    return body;
}

// Builds the panes anew for the given width: side by side when wide, as two tabs when narrow.
// Preview and editor members are replaced by the new widgets, while unsaved changes stay because
// they are kept in the section.
QWidget *RotationSection::layoutFor(bool wide)
{
    m_wide = wide;
    const YearMonth current = currentMonth();
    m_preview = new RotationPreview(m_scope, m_stationId, current, localMonths());
    m_preview->setGroupNames(groupNames());
    QWidget *editor = editorPane();
    QWidget *result = nullptr;
    if (wide) {
        result = new MasterDetailRow(editor, m_preview, kEditorWidth);
    } else {
        auto *tabsPage = new QWidget;
        auto *column = new QVBoxLayout(tabsPage);
        column->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
        column->setSpacing(0);
        auto *stack = new QStackedWidget(tabsPage);
        stack->setObjectName(u"rotation-tab-pages"_s);
        // The tab values 0 and 1 are also the page indexes of the stack, so editor and preview
        // must be added to it in this order. The chosen tab is kept in m_narrowTab and returns
        // after a change to wide and back.
        auto *tabs = new PillTabs({{0, u"Reihenfolge"_s, Icon::FormatListNumbered, u"rotation-tab-order"_s},
                                   {1, u"Vorschau"_s, Icon::CalendarMonth, u"rotation-tab-preview"_s}},
                                  m_narrowTab, {}, false, tabsPage);
        tabs->setObjectName(u"rotation-tabs"_s);
        connect(tabs, &PillTabs::tabActivated, stack, [this, stack, tabs](const QVariant &tab) {
            m_narrowTab = tab.toInt();
            tabs->setSelected(tab);
            stack->setCurrentIndex(m_narrowTab);
        });
        auto *tabsLine = new QHBoxLayout;
        tabsLine->setContentsMargins(DesignTokens::kSpaceL, 0, DesignTokens::kSpaceL, 0);
        tabsLine->addWidget(tabs);
        column->addLayout(tabsLine);
        stack->addWidget(editor);
        stack->addWidget(m_preview);
        stack->setCurrentIndex(m_narrowTab);
        column->addWidget(stack, 1);
        result = tabsPage;
    }
    // Needs the column that editorPane() has just set, and gives the empty pane its contents.
    fillEditor();
    return result;
}

QWidget *RotationSection::editorPane()
{
    auto *content = new QWidget;
    content->setObjectName(u"rotation-editor"_s);
    m_editorColumn = new QVBoxLayout(content);
    m_editorColumn->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                       DesignTokens::kSpaceXl);
    m_editorColumn->setSpacing(DesignTokens::kSpaceM);
    m_editorScroll = verticalScrollArea(content);
    m_editorScroll->setObjectName(u"rotation-editor-scroll"_s);
    return m_editorScroll;
}

// Brings the whole section in line with the draft. It is safe to call before the body exists; then
// nothing happens, and the body is built from the same draft later.
void RotationSection::redraw()
{
    if (!m_body)
        return;
    // Discarding is off while a save runs, so the draft being written cannot be swapped for the
    // provider's rotation through this button.
    m_saveBar->setState({.text = m_dirty ? u"Ungespeicherte Änderungen"_s : u"Gespeichert"_s,
                         .tone = m_dirty ? AdminSaveBar::Tone::Amber : AdminSaveBar::Tone::Quiet,
                         .canDiscard = m_dirty && !m_save->isSaving(),
                         .canSave = m_dirty,
                         .saving = m_save->isSaving()});
    const YearMonth current = currentMonth();
    // The current month is part of the key, so the watch moves to other preview data when the
    // month has changed since the last redraw.
    m_previewWatch->months.follow(RotationPreviewKey{m_stationId, current, kRotationPreviewMonths});
    if (m_preview) {
        m_preview->setGroupNames(groupNames());
        m_preview->showMonths(current, localMonths());
    }
    fillEditor();
}

// Clears the editor and builds it again from the draft. Indexes captured by the rows stay right
// because each change of the order leads through here and makes new rows.
void RotationSection::fillEditor()
{
    if (!m_editorColumn)
        return;
    // The control that had the focus gets it back after the rebuild.
    QWidget *focused = QApplication::focusWidget();
    // Read before the clearing, and only for focus inside the editor; a control elsewhere, such as
    // in the save bar, keeps its focus. The name is kept instead of the pointer because the widget
    // itself is replaced.
    const QString focusName = focused && m_editorScroll && m_editorScroll->isAncestorOf(focused) ? focused->objectName()
                                                                                                  : QString();
    // Also read first, since removing the contents changes how far the area can scroll.
    const int scrolled = m_editorScroll ? m_editorScroll->verticalScrollBar()->value() : 0;
    ContentSlot(m_editorColumn).clear();
    QWidget *host = m_editorColumn->parentWidget();
    const QString count = QString::number(m_members.size());
    const QString subtitle = m_groupsEnabled
        ? u"Jedes Monat rückt in jeder Gruppe der Nächste an die Spitze; der bisher Erste wandert ans Ende."_s
        : u"Jedes Monat rückt der Nächste an die Spitze; der bisher Erste wandert ans Ende. Nach "_s + count
            + u" Monaten ist das Rad einmal durch."_s;
    auto *header = new SectionHeader(u"Schreibreihenfolge ("_s + count + u" im Rad)"_s, subtitle, {}, {}, host);
    header->setObjectName(u"rotation-header"_s);
    m_editorColumn->addWidget(header);
    m_editorColumn->addWidget(groupsSwitch());
    m_editorColumn->addWidget(anchorLine());
    if (m_error) {
        auto *notice = new NoticeBox(*m_error, NoticeTone::Violation, {}, std::nullopt, host);
        notice->setObjectName(u"rotation-error"_s);
        m_editorColumn->addWidget(notice);
    }
    if (m_members.isEmpty()) {
        auto *empty = new EmptyState(Icon::Autorenew, u"Noch niemand im Rad"_s,
                                     u"Stationsmitglieder kommen automatisch ans Ende des Rads."_s, std::nullopt, host);
        empty->setObjectName(u"rotation-empty"_s);
        m_editorColumn->addWidget(empty);
    } else if (m_groupsEnabled) {
        for (const RotationGroupDto &group : std::as_const(m_groups))
            m_editorColumn->addWidget(groupBlock(group));
    } else {
        m_editorColumn->addWidget(rowList(m_members, std::nullopt));
    }
    m_editorColumn->addStretch(1);
    rotationOrderTabs(host);
    if (m_editorScroll)
        m_editorScroll->verticalScrollBar()->setValue(scrolled);
    if (!focusName.isEmpty()) {
        // A control that is gone or switched off after the rebuild, for instance during a save,
        // does not get the focus.
        if (auto *again = host->findChild<QWidget *>(focusName); again && again->isEnabled())
            again->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *RotationSection::groupsSwitch()
{
    QWidget *host = m_editorColumn->parentWidget();
    const DesignTokens &t = DesignTokens::of(host);
    QFrame *card = cardFrame(u"rotation-groups-card"_s, host);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceS);
    auto *top = new QHBoxLayout;
    top->setSpacing(DesignTokens::kSpaceM);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXs);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(DesignTokens::kSpaceS);
    QLabel *title = textLabel(u"Nach Gruppen getrennt"_s, t.textStyle(TextRole::TitleSmall).withWeight(600), card,
                              {.color = t.textPrimary(), .objectName = u"rotation-groups-switch-title"_s});
    title->setWordWrap(false);
    titleLine->addWidget(title);
    titleLine->addWidget(rotationBlueChip(u"Standard"_s, u"rotation-groups-standard"_s, card));
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    texts->addWidget(textLabel(u"Jede Gruppe hat ihr eigenes Rad und schreibt gleichzeitig. Ausgeschaltet: ein Rad "
                               u"für alle."_s,
                               t.textStyle(TextRole::BodySmall), card,
                               {.color = t.textSecondary(), .objectName = u"rotation-groups-switch-text"_s}));
    top->addLayout(texts, 1);
    auto *toggle = new ToggleSwitch(card);
    toggle->setObjectName(u"rotation-groups-switch"_s);
    toggle->setAccessibleName(u"Nach Gruppen getrennt"_s);
    // Set before the signal is connected. The other way round, building a switch that is on would
    // emit toggled, mark the draft dirty and start another rebuild from within this one.
    toggle->setChecked(m_groupsEnabled);
    toggle->setEnabled(!m_save->isSaving());
    // Only the flag changes. Groups and the members' group numbers stay, so switching off and on
    // again brings back the same groups.
    connect(toggle, &QAbstractButton::toggled, this, [this](bool on) { edit([this, on] { m_groupsEnabled = on; }); });
    top->addWidget(toggle, 0, Qt::AlignTop);
    column->addLayout(top);
    // The groups are listed and can be edited only while they are in use.
    if (m_groupsEnabled) {
        auto *line = new QWidget(card);
        line->setObjectName(u"rotation-groups-line"_s);
        auto *flow = new FlowLayout(DesignTokens::kSpaceXs, DesignTokens::kSpaceXs, line);
        flow->setContentsMargins(0, 0, 0, 0);
        QLabel *label = textLabel(u"Gruppen:"_s, t.textStyle(TextRole::BodySmall), line,
                                  {.color = t.textSecondary(), .objectName = u"rotation-groups-label"_s});
        label->setWordWrap(false);
        flow->addWidget(label);
        for (const RotationGroupDto &group : std::as_const(m_groups)) {
            auto *chip = new Pill({.text = QString::number(group.group) + u" · "_s + group.name,
                                   .tone = PillTone::outlined(t.textSecondary()), .style = PillStyle::Chip},
                                  line);
            chip->setObjectName(u"rotation-group-chip-"_s + QString::number(group.group));
            flow->addWidget(chip);
        }
        auto *editButton = new QPushButton(tintedIcon(Icon::Tune, t.scheme().primary), u"Gruppen bearbeiten"_s, line);
        editButton->setObjectName(u"rotation-edit-groups"_s);
        setThemeVariant(editButton, ThemeVariant::TextButton);
        editButton->setEnabled(!m_save->isSaving());
        connect(editButton, &QPushButton::clicked, this, &RotationSection::editGroups);
        flow->addWidget(editButton);
        column->addWidget(line);
    }
    return card;
}

QWidget *RotationSection::anchorLine()
{
    QWidget *host = m_editorColumn->parentWidget();
    const DesignTokens &t = DesignTokens::of(host);
    auto *row = new QWidget(host);
    row->setObjectName(u"rotation-anchor-line"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(DesignTokens::kSpaceS);
    QLabel *label = textLabel(u"Position 1 schreibt zuerst im"_s, t.textStyle(TextRole::BodyMedium), row,
                              {.color = t.textPrimary(), .objectName = u"rotation-anchor-label"_s});
    line->addWidget(label, 1);
    const YearMonth anchor = m_anchor.value_or(currentMonth());
    auto *switcher = new MonthSwitcher(anchor, {}, {}, row);
    switcher->setObjectName(u"rotation-anchor"_s);
    // The switcher gets its actions only when an anchor exists, because both lambdas dereference
    // it, and only outside a save, so the month cannot change under the write.
    if (!m_save->isSaving() && m_anchor) {
        switcher->setActions([this] { edit([this] { m_anchor = m_anchor->previous(); }); },
                             [this] { edit([this] { m_anchor = m_anchor->next(); }); });
    }
    line->addWidget(switcher);
    return row;
}

// Builds the rows of one wheel and ties drag and menu to the same group. The object name tells the
// lists apart: group 2 gives rotation-rows-2, the common wheel rotation-rows.
QWidget *RotationSection::rowList(const QList<RotationMemberDto> &members, std::optional<qint64> group)
{
    QWidget *host = m_editorColumn->parentWidget();
    const QString name = group ? u"rotation-rows-"_s + QString::number(*group) : u"rotation-rows"_s;
    auto *list = new RotationRowList(name, [this, group](int from, int to) { reorder(group, from, to); }, host);
    const YearMonth current = currentMonth();
    const YearMonth anchor = m_anchor.value_or(current);
    for (int i = 0; i < members.size(); ++i) {
        const RotationRowInput in{.member = members.at(i), .index = i, .count = int(members.size()), .anchor = anchor,
                                  .current = current, .editable = !m_save->isSaving()};
        // Row and handle both get index i, which is the place addRow() gives the row, as the loop
        // adds them in order.
        list->addRow(rotationRow(in, [this, group, i](RotationMoveTarget target) { move(group, i, target); }, list));
    }
    return list;
}

// Shows one group as a wheel of its own: its rows count from 1 and use the group's size, so two
// groups with 3 and 5 members come round at different times although they share the anchor.
QWidget *RotationSection::groupBlock(const RotationGroupDto &group)
{
    QWidget *host = m_editorColumn->parentWidget();
    const DesignTokens &t = DesignTokens::of(host);
    const QList<RotationMemberDto> members = membersOf(group.group);
    auto *block = new QWidget(host);
    block->setObjectName(u"rotation-group-"_s + QString::number(group.group));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    QString heading = u" – "_s + QString::number(members.size()) + u" im Rad"_s;
    // The month is named only when someone stands at position 1 and an anchor is set.
    if (!members.isEmpty() && m_anchor)
        heading += u" · Position 1 schreibt zuerst im "_s + rotationMonthText(*m_anchor);
    auto *headingLine = new QHBoxLayout;
    headingLine->setSpacing(0);
    QLabel *name =
        textLabel(group.name, t.textStyle(TextRole::TitleSmall).withWeight(700), block,
                  {.color = t.textPrimary(), .objectName = u"rotation-group-name-"_s + QString::number(group.group)});
    name->setWordWrap(false);
    headingLine->addWidget(name, 0, Qt::AlignTop);
    QLabel *rest = textLabel(heading, t.textStyle(TextRole::BodyMedium), block,
                             {.color = t.textSecondary(),
                              .objectName = u"rotation-group-heading-"_s + QString::number(group.group)});
    headingLine->addWidget(rest, 1);
    column->addLayout(headingLine);
    if (members.isEmpty()) {
        column->addWidget(textLabel(u"Niemand in dieser Gruppe."_s, t.textStyle(TextRole::BodyMedium), block,
                                    {.color = t.textSecondary(),
                                     .objectName = u"rotation-group-empty-"_s + QString::number(group.group)}));
    } else {
        column->addWidget(rowList(members, group.group));
    }
    return block;
}
